// Fuzz target: Intel HEX and burn files through the code image's readers.
#include "context/jorv_info.h"
#include "emulink/intel_hex.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    SilentSink sink;
    IC_INFO global;
    // The chip is set by hand, with no option file: 0x4000 bytes of flash and a 0x40-byte INFO
    // area right behind it at 0x4000.
    global.unFlashSize = 0x4000;
    global.unINFO_SADDR = 0x4000;
    global.unINFO_SIZE = 0x40;
    global.unCodeEndAddr = 0x3FEF;
    global.unOPT_SADDR = 0x3FFE;
    global.byPageLockEnable = 1;
    global.checksum2.CodeErrStart = 0x1000;
    global.checksum2.CodeErrEnd = 0x10FF;
    CJorvInfo ctx(global, sink);
    // The low bit of the first input byte turns code insertion on, so inputs reach both settings;
    // 0x3F00 + 0x200 = 0x4100 puts the end of the range past the 0x4000 bytes allocated.
    ctx.Project().settings.INSERT_CODE_ENABLE = size > 0 && (data[0] & 1);
    ctx.Project().settings.insertCodeAddress = 0x3F00;
    ctx.Project().settings.insertCodeLength = 0x200;
    CCodeImage &image = ctx.CodeImage();
    image.Allocate(0x4000);
    image.LoadHexFile(file.Name(), 0x4000);
    image.OverlayHexFile(file.Name(), 0x4000);
    image.Allocate(0x4000);
    image.LoadBurnFile(file.Name(), 0x4000, true, false);
    image.CheckBurnFileId(file.Name());
    return 0;
}
