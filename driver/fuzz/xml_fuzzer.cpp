// Fuzz target: XML documents through CXmlReader, the message table, the Setting and FlowControl
// elements, the chip families and the chip list readers.
#include "chipdb/numbers.h"
#include "context/jorv_info.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    SilentSink sink;
    IC_INFO global;
    CJorvInfo ctx(global, sink);
    // Input that does not load ends the run; the readers from here to the message table share this
    // one document.
    if (ctx.Folder().chipDb.Load(file.Name()) != XML_LOADED) return 0;
    ctx.Folder().customization = ReadCustomization(ctx.Folder().chipDb);
    CNumberFields numbers;
    ctx.Folder().setting = ReadDriverSetting(ctx.Folder().chipDb, numbers);
    ReadFlowSteps(ctx.Folder().chipDb, ctx.Folder().flowSteps, numbers);
    ReadFlowAlignment(ctx.Folder().chipDb, numbers);
    std::string error;
    ReadChipFamilies(ctx.Folder().chipDb, ctx.Folder().setting.families, error);
    ChipListNumberError(ctx.Folder().chipDb);
    Notices notices;
    // Matching an ID needs a chip list, so it runs only when the document gives one for this name.
    // The three-byte ids include both extremes, 0x00 and 0xFF in every place.
    if (global.LoadChipList(ctx.Folder().chipDb, "RQ36F16", notices)) {
        const uint8_t ids[][3] = {{0x36, 0x16, 0xA0}, {0, 0, 0}, {0xFF, 0xFF, 0xFF}, {0x36, 0xB1, 0xC0}};
        std::string name, text;
        CHIP_ENTRY entry;
        for (const auto &id : ids) {
            global.MatchChipId("RQ36F16", id, false, name, entry, notices);
            global.GetIdSpecialMessage(IdValue(id), true, text);
        }
    }
    // The same file is loaded a second time, now into the message table's own object, whether or
    // not the chip list was accepted.
    if (ctx.Folder().messages.Load(file.Name())) {
        std::string text;
        ctx.Folder().messages.GetMessageText("A", text);
    }
    return 0;
}
