// rq36host's commands of the target: download and load, reset, breakpoints, go, step, stop,
// registers and memory.
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>

#include "emulink/intel_hex.h"
#include "hostapp/host_tool.h"

namespace {

constexpr uint32_t kMaxReadBytes = 0x10000;

// The project's HEX file as the host's segments: one per data record run.
bool LoadProjectImage(HostTool &tool) {
    std::vector<HexRecord> records;
    std::string error;
    if (!ReadIntelHexFile(tool.options.project + ".hex", records, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    tool.image.clear();
    tool.ranges.clear();
    uint32_t total = 0;
    for (const HexRecord &r : records) {
        if (r.type != HEX_DATA || r.data.empty()) continue;
        const uint32_t end = r.address + static_cast<uint32_t>(r.data.size());
        if (tool.image.size() < end) tool.image.resize(end, 0);
        std::copy(r.data.begin(), r.data.end(), tool.image.begin() + r.address);
        if (!tool.ranges.empty() && tool.ranges.back().first + tool.ranges.back().second == r.address)
            tool.ranges.back().second += static_cast<uint32_t>(r.data.size());
        else
            tool.ranges.push_back({r.address, static_cast<uint32_t>(r.data.size())});
        total += static_cast<uint32_t>(r.data.size());
    }
    tool.segment = {};
    tool.segment.total = total;
    return true;
}

bool InitItem(HostTool &tool, const char *command, uint16_t code, bool image) {
    auto init = tool.Fn<RQ36AgInit>("AG_Init");
    if (!init || (image && !LoadProjectImage(tool))) {
        if (image) tool.downloadFailed = true;
        tool.Result(command, -1);
        return false;
    }
    uint32_t result = RQ36_AG_OK;
    if (code == RQ36_AG_ERASE) {
        result = init(RQ36_AG_ERASE, nullptr);
        if (result == RQ36_AG_OK) result = init(RQ36_AG_DOWNLOAD, nullptr);
    } else {
        result = init(code, nullptr);
    }
    tool.Result(command, result);
    if (image) tool.downloadFailed = result != RQ36_AG_OK;
    return result == RQ36_AG_OK;
}

bool Download(HostTool &tool, const std::vector<std::string> &) {
    return InitItem(tool, "download", RQ36_AG_ERASE, true);
}
bool Load(HostTool &tool, const std::vector<std::string> &) { return InitItem(tool, "load", RQ36_AG_DOWNLOAD, true); }

bool Reset(HostTool &tool, const std::vector<std::string> &) {
    const bool ok = InitItem(tool, "reset", RQ36_AG_RESET, false);
    tool.Line("STOP 0x%04X", tool.pc & 0xFFFF);
    return ok;
}

// The host's breakpoints and their command texts.
struct HostBreakpoint {
    RQ36Breakpoint record = {};
    std::string command;
};
std::list<HostBreakpoint> &Breakpoints() {
    static std::list<HostBreakpoint> list;
    return list;
}

void RelinkBreakpoints(HostTool &tool) {
    RQ36Breakpoint *head = nullptr;
    for (auto it = Breakpoints().rbegin(); it != Breakpoints().rend(); ++it) {
        it->record.next = head;
        head = &it->record;
    }
    tool.breakHead = head;
}

bool Break(HostTool &tool, const std::vector<std::string> &args) {
    uint32_t address = 0;
    if (args.empty() || !tool.ParseLocation(args[0], address)) {
        tool.Result("break", -1);
        return false;
    }
    HostBreakpoint b;
    b.record.flags = RQ36_BP_ENABLED | RQ36_BP_EXEC;
    b.record.address = address;
    b.record.passCount = 1;
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "count") {
            b.record.passCount = static_cast<uint32_t>(std::strtoul(args[i + 1].c_str(), nullptr, 0));
        } else if (args[i] == "cmd") {
            for (size_t j = i + 1; j < args.size(); ++j) b.command += (j > i + 1 ? " " : "") + args[j];
            break;
        }
    }
    Breakpoints().push_back(b);
    HostBreakpoint &added = Breakpoints().back();
    if (!added.command.empty()) added.record.command = added.command.c_str();
    RelinkBreakpoints(tool);
    RQ36Address at = {address, 0};
    if (auto breakFunc = tool.Fn<RQ36AgBreakFunc>("AG_BreakFunc")) breakFunc(RQ36_BRK_SET, 0, &at, &added.record);
    tool.Result("break", 0);
    return true;
}

bool Kill(HostTool &tool, const std::vector<std::string> &args) {
    uint32_t address = 0;
    if (args.empty() || !tool.ParseLocation(args[0], address)) {
        tool.Result("kill", -1);
        return false;
    }
    size_t removed = 0;
    for (auto it = Breakpoints().begin(); it != Breakpoints().end();) {
        if (it->record.address != address) {
            ++it;
            continue;
        }
        RQ36Address at = {address, 0};
        if (auto breakFunc = tool.Fn<RQ36AgBreakFunc>("AG_BreakFunc")) breakFunc(RQ36_BRK_KILL, 0, &at, &it->record);
        it = Breakpoints().erase(it);
        ++removed;
    }
    RelinkBreakpoints(tool);
    tool.Result("kill", static_cast<long long>(removed));
    return removed > 0;
}

bool RunCode(HostTool &tool, const char *command, uint16_t code, uint32_t steps, RQ36Address *target) {
    auto goStep = tool.Fn<RQ36AgGoStep>("AG_GoStep");
    if (!goStep) {
        tool.Result(command, -1);
        return false;
    }
    if (code != RQ36_GO_STOP && tool.downloadFailed) {
        std::fprintf(stderr, "rq36host: the last download failed: %s waits for one that succeeds\n", command);
        tool.Result(command, -1);
        return false;
    }
    // While it runs, SIGINT, SIGTERM or the time limit send the stop request from the stop watch.
    RunWatch watch(tool, goStep, code != RQ36_GO_STOP);
    const uint32_t result = goStep(code, steps, target);
    if (code != RQ36_GO_STOP) tool.Line("STOP 0x%04X", tool.pc & 0xFFFF);
    tool.Result(command, result);
    return true;
}

bool Go(HostTool &tool, const std::vector<std::string> &args) {
    if (args.empty()) return RunCode(tool, "go", RQ36_GO_RUN, 0, nullptr);
    RQ36Address target = {};
    if (!tool.ParseLocation(args[0], target.address)) {
        tool.Result("go", -1);
        return false;
    }
    return RunCode(tool, "go", RQ36_GO_UNTIL, 0, &target);
}

bool Step(HostTool &tool, const std::vector<std::string> &args) {
    const uint32_t n = args.empty() ? 1 : static_cast<uint32_t>(std::strtoul(args[0].c_str(), nullptr, 0));
    return RunCode(tool, "step", RQ36_GO_STEP, n, nullptr);
}

bool Stop(HostTool &tool, const std::vector<std::string> &) { return RunCode(tool, "stop", RQ36_GO_STOP, 0, nullptr); }

bool Regs(HostTool &tool, const std::vector<std::string> &) {
    const RQ36RegisterView *view = tool.registerView;
    if (!view || view->rowCount <= 0) {
        tool.Result("regs", -1);
        return false;
    }
    view->value(&view->rows[0], RQ36_REG_FLAGS_REFRESH_FIRST);
    for (int i = 0; i < view->rowCount; ++i) {
        RQ36RegViewRow &row = view->rows[i];
        if (!row.real) continue;
        view->value(&row, 0);
        std::string name(row.name, strnlen(row.name, sizeof row.name));
        while (!name.empty() && (name.back() == ' ' || name.back() == '$')) name.pop_back();
        std::string value(row.value, strnlen(row.value, sizeof row.value));
        while (!value.empty() && value.back() == ' ') value.pop_back();
        tool.Line("REG %s %s", name.c_str(), value.c_str());
    }
    tool.Result("regs", 0);
    return true;
}

const char *SpaceName(uint32_t address) {
    switch (address >> RQ36_SPACE_SHIFT) {
    case RQ36_SPACE_XDATA: return "x";
    case RQ36_SPACE_IDATA: return "i";
    case RQ36_SPACE_DATA: return (address & 0xFF) >= 0x80 ? "sfr" : "d";
    default: return "c";
    }
}

bool Read(HostTool &tool, const std::vector<std::string> &args) {
    auto memAcc = tool.Fn<RQ36AgMemAcc>("AG_MemAcc");
    RQ36Address at = {};
    const unsigned long n = args.size() == 2 ? std::strtoul(args[1].c_str(), nullptr, 0) : 0;
    if (!memAcc || args.size() != 2 || !tool.ParseLocation(args[0], at.address) || n == 0 || n > kMaxReadBytes) {
        tool.Result("read", -1);
        return false;
    }
    std::vector<uint8_t> bytes(n, 0);
    const uint32_t result = memAcc(RQ36_MEM_READ, bytes.data(), &at, static_cast<uint32_t>(n));
    if (result == RQ36_AG_OK) {
        std::string text;
        char hex[4];
        for (uint8_t b : bytes) {
            std::snprintf(hex, sizeof hex, " %02X", b);
            text += hex;
        }
        tool.Line("MEM %s:0x%04X%s", SpaceName(at.address), at.address & 0xFFFF, text.c_str());
    }
    tool.Result("read", result);
    return result == RQ36_AG_OK;
}

bool Write(HostTool &tool, const std::vector<std::string> &args) {
    auto memAcc = tool.Fn<RQ36AgMemAcc>("AG_MemAcc");
    RQ36Address at = {};
    if (!memAcc || args.size() < 2 || !tool.ParseLocation(args[0], at.address)) {
        tool.Result("write", -1);
        return false;
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i < args.size(); ++i) {
        char *end = nullptr;
        const unsigned long v = std::strtoul(args[i].c_str(), &end, 16);
        if (*end != '\0' || v > 0xFF) {
            tool.Result("write", -1);
            return false;
        }
        bytes.push_back(static_cast<uint8_t>(v));
    }
    const uint32_t result = memAcc(RQ36_MEM_WRITE, bytes.data(), &at, static_cast<uint32_t>(bytes.size()));
    tool.Result("write", result);
    return result == RQ36_AG_OK;
}

const HostCommand kTargetCommands[] = {
    {"download", Download, "download"},
    {"load", Load, "load"},
    {"reset", Reset, "reset"},
    {"break", Break, "break LOC [count N] [cmd TEXT]"},
    {"kill", Kill, "kill LOC"},
    {"go", Go, "go [LOC]"},
    {"step", Step, "step [N]"},
    {"stop", Stop, "stop"},
    {"regs", Regs, "regs"},
    {"read", Read, "read LOC LEN"},
    {"write", Write, "write LOC BYTE..."},
};
RegisterCommands registered(kTargetCommands, sizeof kTargetCommands / sizeof kTargetCommands[0]);

} // namespace
