// rq36host's commands of the driver session: chips, version, the LCD view switch, init, uninit.
#include <cstdio>
#include <cstring>

#include "context/project_settings.h"
#include "context/project_state.h"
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

bool Chips(HostTool &tool, const std::vector<std::string> &args) {
    auto list = tool.Fn<RQ36GetChipList>("GetChipList");
    if (!list) return tool.Fail("chips", args, "the driver has no GetChipList");
    const int result = list(AppendChip, &tool);
    if (result != RQ36_TOOL_DONE) return tool.Fail("chips", args, "the driver could not read its chip list", result);
    tool.Result("chips", result);
    return true;
}

// The version needs no chip: without --chip the driver is asked without the identification.
bool Version(HostTool &tool, const std::vector<std::string> &args) {
    auto version = tool.Fn<RQ36GetDllVersion>("GetDllVersion");
    if (!version) return tool.Fail("version", args, "the driver has no GetDllVersion");
    if (!tool.options.chip.empty() && !tool.Identify())
        return tool.Fail("version", args, "the driver did not take the chip and project");
    char text[RQ36_VERSION_TEXT_MIN] = {};
    version(text);
    if (text[0] == '\0') return tool.Fail("version", args, "the driver gave no version text");
    tool.Line("RESULT version %s", text);
    return true;
}

// The LCD page's "show LCD in debug" switch: LCD_VIEW in the project's settings file (BASE_.tin),
// which the page writes. While it is on (a missing key reads as on), a go on a chip with LCD RAM
// resumes after each breakpoint so that the LCD editor follows the program, until a stop request
// or the editor's hold. The driver reads the switch when the project is handed over (the first
// init or version), so the command comes before those.
bool LcdView(HostTool &tool, const std::vector<std::string> &args) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
        return tool.Fail("lcd-view", args, "lcd-view takes on or off");
    if (tool.options.project.empty()) return tool.Fail("lcd-view", args, "no project: give --project BASE");
    if (tool.identified)
        return tool.Fail("lcd-view", args,
                         "the driver has read the project's settings already: give lcd-view before init and version");
    const std::string file = tool.options.project + kProjectStateSuffix;
    if (!WriteSettingsKeyCreating(file, ProjectKey::LcdView, args[0] == "on" ? "1" : "0"))
        return tool.Fail("lcd-view", args, file + " cannot be written");
    tool.Result("lcd-view", 0);
    return true;
}

// The IDE's road into debugging: identification and hand-over, the items, the features and their
// queries, then the memory spaces mapped.
bool Init(HostTool &tool, const std::vector<std::string> &args) {
    auto init = tool.Fn<RQ36AgInit>("AG_Init");
    if (!init) return tool.Fail("init", args, "the driver has no AG_Init");
    if (tool.options.chip.empty())
        return tool.Fail("init", args, "no chip was given: give --chip NAME (the command chips lists them)");
    if (tool.options.project.empty())
        return tool.Fail("init", args, "no project was given: give --project BASE (the driver debugs BASE.hex)");
    std::string why;
    if (!tool.ReadChipMemory(why)) return tool.Fail("init", args, "the chip cannot be read: " + why);
    if (!tool.Identify()) return tool.Fail("init", args, "the driver did not take the chip and project");
    tool.initTried = true;
    tool.linkLost = false;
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
    if (result == RQ36_AG_OK) {
        tool.Result("init", result);
        return true;
    }
    return tool.Fail("init", args, "the driver could not start debugging (its texts above say why)", result);
}

bool Uninit(HostTool &tool, const std::vector<std::string> &args) {
    auto init = tool.Fn<RQ36AgInit>("AG_Init");
    if (!init) return tool.Fail("uninit", args, "the driver has no AG_Init");
    const bool wasLost = tool.linkLost;
    tool.ending = true;
    const uint32_t result = init(RQ36_AG_UNINIT, nullptr);
    tool.ending = false;
    // The driver ends only a session that holds its program (END): a download lets the program go
    // as it stops the target (the IDE starts the session after it), so an uninit after a download
    // that no init followed has nothing of the driver's to end, whatever ran on the board since.
    if (result == RQ36_AG_OK && !wasLost && !tool.linkLost)
        std::fprintf(stderr, "rq36host: uninit: %s\n",
                     tool.initTried ? "the driver had no session to end: the download let its program go (an init "
                                      "after a download starts a session that uninit ends)"
                                    : "the driver had no session to end: give init first");
    return tool.Check("uninit", args, result);
}

const HostCommand kSessionCommands[] = {
    {"chips", Chips, "chips"},
    {"version", Version, "version"},
    {"lcd-view", LcdView, "lcd-view on|off   (before init: \"show LCD in debug\", LCD_VIEW of BASE_.tin)"},
    {"init", Init, "init"},
    {"uninit", Uninit, "uninit"},
};
RegisterCommands registered(kSessionCommands, sizeof kSessionCommands / sizeof kSessionCommands[0]);

} // namespace
