// Fuzz target: XML documents through CXmlReader, the message table and the chip list readers.
#include "context/jorv_info.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    SilentSink sink;
    IC_INFO global;
    CJorvInfo ctx(global, sink);
    if (ctx.m_ChipDb.Load(file.Name()) != XML_LOADED) return 0;
    ctx.chipName = "RQ36F16";
    global.LoadCustomization(ctx.m_ChipDb);
    global.LoadSetting(ctx.m_ChipDb);
    if (global.LoadChipList(ctx.m_ChipDb)) {
        const uint8_t ids[][3] = {{0x36, 0x16, 0xA0}, {0, 0, 0}, {0xFF, 0xFF, 0xFF}, {0x36, 0xB1, 0xC0}};
        std::string name, text;
        CHIP_ENTRY entry;
        for (const auto &id : ids) {
            global.MatchChipId("RQ36F16", id, false, name, entry);
            global.GetIdSpecialMessage(IdValue(id), true, text);
        }
    }
    if (ctx.m_MessageTable.Load(file.Name())) {
        std::string text;
        ctx.m_MessageTable.GetMessageText("A", text);
    }
    return 0;
}
