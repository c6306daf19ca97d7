// rq36host's commands of the driver session: chips, version, init, uninit.
#include <cstring>

#include "hostapp/host_tool.h"

namespace {

// The memory spaces init maps, with their lengths.
struct MappedSpace {
    uint32_t space;
    uint32_t length;
};
constexpr MappedSpace kMappedSpaces[] = {
    {RQ36_SPACE_CODE, 0x10000}, {RQ36_SPACE_XDATA, 0x10000}, {RQ36_SPACE_DATA, 0x100}, {RQ36_SPACE_IDATA, 0x100}};
constexpr uint32_t kDefaultAccess = RQ36_ATTR_ACCESS;

void AppendChip(void *context, const char *name) { static_cast<HostTool *>(context)->Line("CHIP %s", name); }

bool Chips(HostTool &tool, const std::vector<std::string> &) {
    auto list = tool.Fn<RQ36GetChipList>("GetChipList");
    int result = list ? list(AppendChip, &tool) : RQ36_TOOL_FAILED;
    tool.Result("chips", result);
    return result == RQ36_TOOL_DONE;
}

// The version needs no chip: without --chip the driver is asked without the identification.
bool Version(HostTool &tool, const std::vector<std::string> &) {
    auto version = tool.Fn<RQ36GetDllVersion>("GetDllVersion");
    if (!version || (!tool.options.chip.empty() && !tool.Identify())) {
        tool.Result("version", -1);
        return false;
    }
    char text[RQ36_VERSION_TEXT_MIN] = {};
    version(text);
    tool.Line("RESULT version %s", text);
    return text[0] != '\0';
}

// The IDE's road into debugging: identification and hand-over, the items, the features and their
// queries, then the memory spaces mapped.
bool Init(HostTool &tool, const std::vector<std::string> &) {
    auto init = tool.Fn<RQ36AgInit>("AG_Init");
    if (!init || !tool.Identify()) {
        tool.Result("init", -1);
        return false;
    }
    static void (*updateViews)(void) = nullptr;
    struct Item {
        uint16_t code;
        void *vp;
    };
    const Item items[] = {
        {RQ36_AG_INITITEM | RQ36_ITEM_HOST_WINDOW, &tool.window},
        {RQ36_AG_INITITEM | RQ36_ITEM_INSTANCE, nullptr},
        {RQ36_AG_INITITEM | RQ36_ITEM_PC_SLOT, &tool.pc},
        {RQ36_AG_INITITEM | RQ36_ITEM_MESSAGE, reinterpret_cast<void *>(uintptr_t{RQ36_TOOL_MESSAGE_NUMBER})},
        {RQ36_AG_INITITEM | RQ36_ITEM_CALLBACK, reinterpret_cast<void *>(&HostCallback)},
        {RQ36_AG_INITITEM | RQ36_ITEM_MENU_TABLE, &tool.menu},
        {RQ36_AG_INITITEM | RQ36_ITEM_UPDATE_VIEWS, &updateViews},
        {RQ36_AG_INITITEM | RQ36_ITEM_ACTIVE_WINDOW, &tool.activeWindow},
        {RQ36_AG_INITITEM | RQ36_ITEM_BREAK_LIST, &tool.breakHead},
    };
    for (const Item &item : items) init(item.code, item.vp);
    uint32_t result = init(RQ36_AG_INITFEATURES, nullptr);
    for (uint16_t feature = RQ36_AG_FEATURE_FIRST; result == RQ36_AG_OK && feature <= RQ36_AG_FEATURE_LAST; ++feature)
        result = init(RQ36_AG_GETFEATURE | feature, nullptr);
    if (result == RQ36_AG_OK)
        if (auto memAtt = tool.Fn<RQ36AgMemAtt>("AG_MemAtt"))
            for (const MappedSpace &space : kMappedSpaces) {
                RQ36MemRange range = {};
                range.adr.address = RQ36_ADDRESS(space.space, 0);
                range.length = space.length;
                memAtt(RQ36_MEMATT_MAP, kDefaultAccess, &range);
            }
    tool.Result("init", result);
    return result == RQ36_AG_OK;
}

bool Uninit(HostTool &tool, const std::vector<std::string> &) {
    auto init = tool.Fn<RQ36AgInit>("AG_Init");
    uint32_t result = init ? init(RQ36_AG_UNINIT, nullptr) : RQ36_AG_BUSY;
    tool.Result("uninit", result);
    return init && result == RQ36_AG_OK;
}

const HostCommand kSessionCommands[] = {
    {"chips", Chips, "chips"},
    {"version", Version, "version"},
    {"init", Init, "init"},
    {"uninit", Uninit, "uninit"},
};
RegisterCommands registered(kSessionCommands, sizeof kSessionCommands / sizeof kSessionCommands[0]);

} // namespace
