// Fuzz target: a chip's option file (both readings), the rules over what it gives, and the burn
// file made for the chip and loaded back.
#include "context/jorv_info.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    SilentSink sink;
    IC_INFO global;
    CJorvInfo ctx(global, sink);
    if (!global.LoadOptionFile(file.Name())) return 0;
    global.LoadDefaultConfig();
    ctx.RunSystemConfig(global);
    uint8_t bytes[kConfigByteCount] = {0xFF, 0x5A, 0x01, 0x80, 0, 0, 0, 0};
    global.DecodeOptionSelections(bytes, global.nOptSel);
    for (uint32_t r = 0; r <= global.GetOptionCount(); ++r) {
        std::string line;
        global.FormatOptionLine(static_cast<int>(r), line);
    }
    global.ParseIapReserveRange();
    global.ParseBootVector();
    global.ReadCrcAndMovcFlags(ctx.Selection().switches);
    std::vector<uint8_t> image(global.unFlashSize + global.unINFO_SIZE, 0);
    ApplyConfigBytes(image.data(), image.size(), global, global.byOPT_HEX_A, global.byOPT_HEX_O, kConfigImageMode);
    MakeAndReload(ctx, global, false);
    return 0;
}
