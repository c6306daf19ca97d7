// Fuzz target: a burn file read for each shipped chip as the tool exports read it (the image alone,
// and the image under a HEX overlay), its chip check, and, when it reads, the burn file made again
// from the loaded image and loaded back.
#include <string>

#include "fuzz/fuzz_input.h"

namespace {

const char *const kChips[] = {"RQ36F16", "RQ36F64", "RQ36KA1100", "RQ36P16"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    const std::string chip = kChips[size % (sizeof kChips / sizeof kChips[0])];
    SilentSink sink;
    IC_INFO global;
    CJorvInfo ctx(global, sink);
    if (!global.LoadOptionFile(std::string(RQ36_DATA_DIR) + "/driver/tin/Option/" + chip + ".tin")) return 0;
    global.curChip.strName = chip;
    global.LoadDefaultConfig();
    const uint32_t image = global.unFlashSize + global.unINFO_SIZE;
    CCodeImage &code = ctx.CodeImage();
    code.Allocate(image);
    code.LoadBurnFile(file.Name(), global.unFlashSize, true, false);
    code.CheckBurnFileId(file.Name());
    code.Allocate(image);
    if (code.LoadBurnFile(file.Name(), global.unAllocateEVMemorySize != 0 ? global.unAllocateEVMemorySize : image,
                          false, false) != IMAGE_LOADED)
        return 0;
    MakeAndReload(ctx, global, true);
    return 0;
}
