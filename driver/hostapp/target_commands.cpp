// rq36host's commands of the target: download and load, reset, breakpoints, go, step, stop,
// registers and memory.
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>

#include "emulink/intel_hex.h"
#include "hostapp/host_tool.h"

namespace {

// Turns the target commands into calls of the driver's AG_ exports and prints what comes back. The
// commands need the session that init starts, except break and kill, which also work before it.
// They share state in HostTool: download and load leave their outcome in downloadFailed, which go
// and step consult, while the stop address is read from pc and a lost board from linkLost.
// Breakpoints live in a list of this file and are chained from breakHead, whose address init
// handed to the driver, so the chain has to be rebuilt after each change.
constexpr uint32_t kMaxReadBytes = 0x10000;

// The project's HEX file as the host's segments: one per data record run; false with the reason.
bool LoadProjectImage(HostTool &tool, std::string &error) {
    std::vector<HexRecord> records;
    if (!ReadIntelHexFile(tool.options.project + ".hex", records, error)) return false;
    // The old image is dropped only once the file has been read, so an unreadable HEX file leaves
    // the previous image and ranges in place.
    tool.image.clear();
    tool.ranges.clear();
    uint32_t total = 0;
    for (const HexRecord &r : records) {
        if (r.type != HEX_DATA || r.data.empty()) continue;
        const uint32_t end = r.address + static_cast<uint32_t>(r.data.size());
        // The image is indexed by chip address from 0, so a gap between records becomes zero
        // bytes; the ranges tell real data from such filling.
        if (tool.image.size() < end) tool.image.resize(end, 0);
        std::copy(r.data.begin(), r.data.end(), tool.image.begin() + r.address);
        // A record that starts where the last range ends extends it, else it opens a new one.
        // Records of 16 bytes at 0x0000, 16 at 0x0010 and 4 at 0x0100 give the ranges {0x0000, 32}
        // and {0x0100, 4}, a total of 36 and an image of 0x104 bytes. Only the latest range is
        // compared, so records out of address order stay separate ranges.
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

// Runs one AG_Init item for download, load or reset and reports it under the command's name. With
// `image` set, the project's HEX file is read first, because the driver fetches the program
// through the segment state in HostTool, and the outcome goes into downloadFailed. Reset passes
// false, so it neither reads the file nor clears an earlier failure.
bool InitItem(HostTool &tool, const char *command, uint16_t code, bool image) {
    auto init = tool.Fn<RQ36AgInit>("AG_Init");
    if (!init) return tool.Fail(command, {}, "the driver has no AG_Init");
    std::string error;
    if (image && !LoadProjectImage(tool, error)) {
        tool.downloadFailed = true;
        return tool.Fail(command, {}, error);
    }
    uint32_t result = RQ36_AG_OK;
    if (code == RQ36_AG_ERASE) {
        // Erase stands for the pair erase and download; a failed erase skips the download and its
        // result is the one reported.
        result = init(RQ36_AG_ERASE, nullptr);
        if (result == RQ36_AG_OK) result = init(RQ36_AG_DOWNLOAD, nullptr);
    } else {
        result = init(code, nullptr);
    }
    if (image) tool.downloadFailed = result != RQ36_AG_OK;
    if (result == RQ36_AG_OK) {
        tool.Result(command, result);
        return true;
    }
    return tool.Fail(command, {}, "the driver failed it (its texts above say why)", result);
}

// The driver downloads into the board of a session that init started.
bool Download(HostTool &tool, const std::vector<std::string> &args) {
    return tool.NeedsInit("download", args) && InitItem(tool, "download", RQ36_AG_ERASE, true);
}
// Unlike download, this sends the program without the erase before it.
bool Load(HostTool &tool, const std::vector<std::string> &args) {
    return tool.NeedsInit("load", args) && InitItem(tool, "load", RQ36_AG_DOWNLOAD, true);
}

// The chip stops at its reset address: "STOP" only when it did.
bool Reset(HostTool &tool, const std::vector<std::string> &args) {
    if (!tool.NeedsInit("reset", args)) return false;
    const bool ok = InitItem(tool, "reset", RQ36_AG_RESET, false);
    // The mask keeps the 16-bit address and drops the space in the top byte.
    if (ok) tool.Line("STOP 0x%04X", tool.pc & 0xFFFF);
    return ok;
}

// A count: a positive number (decimal, or hex with 0x); false for anything else.
bool ParseCount(const std::string &text, unsigned long limit, unsigned long &n) {
    // Base 0 lets strtoul take the radix from the prefix: "16" and "0x10" are both 16, and "010"
    // is 8. The test for '-' is needed because strtoul accepts a negative number and wraps it to a
    // huge one; n > 0 also refuses text without digits.
    char *end = nullptr;
    n = std::strtoul(text.c_str(), &end, 0);
    return !text.empty() && text[0] != '-' && *end == '\0' && n > 0 && n <= limit;
}

// The host's breakpoints and their command texts.
struct HostBreakpoint {
    RQ36Breakpoint record = {};
    std::string command;
};
// A std::list, because the driver and the chain hold pointers to the records and to their command
// texts: adding or erasing one entry must not move the others, as a vector would.
std::list<HostBreakpoint> &Breakpoints() {
    static std::list<HostBreakpoint> list;
    return list;
}

// Rebuilds the chain from the back, so that it runs in the order the breakpoints were given: for
// A, B, C it links C to null, B to C and A to B, and breakHead ends at A. An empty list gives a
// null head.
void RelinkBreakpoints(HostTool &tool) {
    RQ36Breakpoint *head = nullptr;
    for (auto it = Breakpoints().rbegin(); it != Breakpoints().rend(); ++it) {
        it->record.next = head;
        head = &it->record;
    }
    tool.breakHead = head;
}

// Parses the whole command before adding anything, so a refused one leaves the list as it was. A
// second break at the same address adds a second entry.
bool Break(HostTool &tool, const std::vector<std::string> &args) {
    Location at;
    std::string why = "the location is missing";
    if (args.empty() || !tool.ParseLocation(args[0], at, why)) return tool.Fail("break", args, why);
    HostBreakpoint b;
    b.record.flags = RQ36_BP_ENABLED | RQ36_BP_EXEC;
    b.record.address = at.address;
    b.record.passCount = 1;
    // Options come in pairs, but cmd takes all the words left and ends the loop. "break bump count
    // 3 cmd a b" gives a pass count of 3 and the command text "a b".
    for (size_t i = 1; i < args.size(); i += 2) {
        unsigned long count = 0;
        if (args[i] == "count" && i + 1 < args.size() && ParseCount(args[i + 1], UINT32_MAX, count)) {
            b.record.passCount = static_cast<uint32_t>(count);
        } else if (args[i] == "cmd" && i + 1 < args.size()) {
            for (size_t j = i + 1; j < args.size(); ++j) b.command += (j > i + 1 ? " " : "") + args[j];
            break;
        } else {
            return tool.Fail("break", args, "after the location: count N (a positive number) or cmd TEXT");
        }
    }
    Breakpoints().push_back(b);
    // The text pointer must come from the stored copy: `b` and its string are gone when the
    // command returns.
    HostBreakpoint &added = Breakpoints().back();
    if (!added.command.empty()) added.record.command = added.command.c_str();
    // Linked before the call below, so the chain already holds the record when the driver is told
    // of it.
    RelinkBreakpoints(tool);
    RQ36Address set = {at.address, 0};
    if (auto breakFunc = tool.Fn<RQ36AgBreakFunc>("AG_BreakFunc")) breakFunc(RQ36_BRK_SET, 0, &set, &added.record);
    tool.Result("break", 0);
    return true;
}

// Removes every breakpoint at the address, so two breaks at one place go with one kill and the
// result is 2.
bool Kill(HostTool &tool, const std::vector<std::string> &args) {
    Location location;
    std::string why = "the location is missing";
    if (args.empty() || !tool.ParseLocation(args[0], location, why)) return tool.Fail("kill", args, why);
    const uint32_t address = location.address;
    size_t removed = 0;
    for (auto it = Breakpoints().begin(); it != Breakpoints().end();) {
        if (it->record.address != address) {
            ++it;
            continue;
        }
        RQ36Address at = {address, 0};
        // The driver gets a pointer to the record, so it is told before the erase destroys it.
        if (auto breakFunc = tool.Fn<RQ36AgBreakFunc>("AG_BreakFunc")) breakFunc(RQ36_BRK_KILL, 0, &at, &it->record);
        it = Breakpoints().erase(it);
        ++removed;
    }
    RelinkBreakpoints(tool);
    // Result 0 instead of the usual -1: the command was understood but removed nothing. It still
    // counts as failed and ends a run without --keep-going.
    if (removed == 0) return tool.Fail("kill", args, "no breakpoint there", 0);
    tool.Result("kill", static_cast<long long>(removed));
    return true;
}

// AG_GoStep's result tells nothing of a failure (a run ends with 0 however it ended): a run that
// lost the board link, or a session that has none, fails here, with no "STOP" line, as the chip
// stopped nowhere the host could see.
bool RunCode(HostTool &tool, const char *command, const std::vector<std::string> &args, uint16_t code, uint32_t steps,
             RQ36Address *target) {
    auto goStep = tool.Fn<RQ36AgGoStep>("AG_GoStep");
    if (!goStep) return tool.Fail(command, args, "the driver has no AG_GoStep");
    if (!tool.NeedsInit(command, args)) return false;
    // A stop passes even after a failed download, since it starts no code.
    if (code != RQ36_GO_STOP && tool.downloadFailed)
        return tool.Fail(command, args, "the last download failed: it waits for one that succeeds");
    // linkLost is tested twice: here for a session that had already ended, and after the call for
    // a link lost during the run. Init clears it.
    if (tool.linkLost)
        return tool.Fail(command, args, "no debugging session: the board link is lost or uninit ended it");
    // The inner block ends the watch as soon as the driver returns, before the results are judged
    // and printed. For a stop the watch is told that nothing runs.
    uint32_t result = 0;
    {
        // While it runs, SIGINT, SIGTERM or the time limit send the stop request from the stop watch.
        RunWatch watch(tool, goStep, code != RQ36_GO_STOP);
        result = goStep(code, steps, target);
    }
    if (tool.linkLost) return tool.Fail(command, args, "the board link is lost (the driver's texts above say why)");
    if (code != RQ36_GO_STOP) tool.Line("STOP 0x%04X", tool.pc & 0xFFFF);
    tool.Result(command, result);
    return true;
}

bool Go(HostTool &tool, const std::vector<std::string> &args) {
    if (args.empty()) return RunCode(tool, "go", args, RQ36_GO_RUN, 0, nullptr);
    Location location;
    std::string why;
    if (!tool.ParseLocation(args[0], location, why)) return tool.Fail("go", args, why);
    // The target may live on this stack frame, as RunCode returns only after the driver's call has
    // ended.
    RQ36Address target = {location.address, 0};
    return RunCode(tool, "go", args, RQ36_GO_UNTIL, 0, &target);
}

// Without an argument it makes one step; a count of 0 is refused.
bool Step(HostTool &tool, const std::vector<std::string> &args) {
    unsigned long n = 1;
    if (!args.empty() && !ParseCount(args[0], UINT32_MAX, n))
        return tool.Fail("step", args, args[0] + " is no count of steps");
    return RunCode(tool, "step", args, RQ36_GO_STEP, static_cast<uint32_t>(n), nullptr);
}

bool Stop(HostTool &tool, const std::vector<std::string> &args) {
    return RunCode(tool, "stop", args, RQ36_GO_STOP, 0, nullptr);
}

// The register view's rows, after AG_AllReg has read the registers of the stopped chip and the
// view's refresh has read them again: a session without a board, or a board lost during either
// read, shows nothing (the view's refresh returns nothing: the lost link tells).
bool Regs(HostTool &tool, const std::vector<std::string> &args) {
    const RQ36RegisterView *view = tool.registerView;
    if (!tool.NeedsInit("regs", args)) return false;
    if (!view || view->rowCount <= 0) return tool.Fail("regs", args, "no register view: init has not succeeded");
    auto allReg = tool.Fn<RQ36AgAllReg>("AG_AllReg");
    if (!allReg) return tool.Fail("regs", args, "the driver has no AG_AllReg");
    const uint32_t read = allReg(RQ36_REG_READ, nullptr);
    if (read != RQ36_AG_OK) return tool.Check("regs", args, read);
    // One call on the first row with the refresh flag reads the registers for the whole view; the
    // calls in the loop pass 0 and so ask for no further refresh.
    view->value(&view->rows[0], RQ36_REG_FLAGS_REFRESH_FIRST);
    if (tool.linkLost) return tool.Check("regs", args, RQ36_AG_BUSY);
    for (int i = 0; i < view->rowCount; ++i) {
        RQ36RegViewRow &row = view->rows[i];
        if (!row.real) continue;
        view->value(&row, 0);
        // The length is bounded by the field's size, so a name that fills it without a terminating
        // zero is still read correctly. Trailing blanks and '$' are cut from the name, and only
        // blanks from the value.
        std::string name(row.name, strnlen(row.name, sizeof row.name));
        while (!name.empty() && (name.back() == ' ' || name.back() == '$')) name.pop_back();
        std::string value(row.value, strnlen(row.value, sizeof row.value));
        while (!value.empty() && value.back() == ' ') value.pop_back();
        tool.Line("REG %s %s", name.c_str(), value.c_str());
    }
    tool.Result("regs", 0);
    return true;
}

// The location and the byte count of a read or a write, checked against the location's space;
// false with the reason in `why`.
bool ParseSpan(const HostTool &tool, const std::string &text, uint32_t count, Location &at, std::string &why) {
    return tool.ParseLocation(text, at, why) && tool.CheckSpan(at, count, why);
}

bool Read(HostTool &tool, const std::vector<std::string> &args) {
    auto memAcc = tool.Fn<RQ36AgMemAcc>("AG_MemAcc");
    if (!memAcc) return tool.Fail("read", args, "the driver has no AG_MemAcc");
    if (!tool.NeedsInit("read", args)) return false;
    if (args.size() != 2) return tool.Fail("read", args, "read takes a location and a length (read LOC LEN)");
    unsigned long n = 0;
    if (!ParseCount(args[1], kMaxReadBytes, n))
        return tool.Fail("read", args, args[1] + " is no length from 1 to " + std::to_string(kMaxReadBytes));
    Location location;
    std::string why;
    if (!ParseSpan(tool, args[0], static_cast<uint32_t>(n), location, why)) return tool.Fail("read", args, why);
    RQ36Address at = {location.address, 0};
    // Sized to the checked length before the call, since the driver writes straight into it. The
    // bytes are printed only after success: 0A and FF read at d:20 give "MEM d:0x0020 0A FF".
    std::vector<uint8_t> bytes(n, 0);
    const uint32_t result = memAcc(RQ36_MEM_READ, bytes.data(), &at, static_cast<uint32_t>(n));
    if (result == RQ36_AG_OK) {
        std::string text;
        char hex[4];
        for (uint8_t b : bytes) {
            std::snprintf(hex, sizeof hex, " %02X", b);
            text += hex;
        }
        tool.Line("MEM %s0x%04X%s", SpacePrefix(location.space), at.address & 0xFFFF, text.c_str());
    }
    return tool.Check("read", args, result);
}

bool Write(HostTool &tool, const std::vector<std::string> &args) {
    auto memAcc = tool.Fn<RQ36AgMemAcc>("AG_MemAcc");
    if (!memAcc) return tool.Fail("write", args, "the driver has no AG_MemAcc");
    if (!tool.NeedsInit("write", args)) return false;
    if (args.size() < 2) return tool.Fail("write", args, "write takes a location and hex bytes (write LOC BYTE...)");
    std::vector<uint8_t> bytes;
    // All bytes are parsed before the driver is called, so one bad byte leaves the target's memory
    // untouched. They are hex with or without 0x: "10" is 16, and "100" is refused as above 0xFF.
    for (size_t i = 1; i < args.size(); ++i) {
        char *end = nullptr;
        const unsigned long v = std::strtoul(args[i].c_str(), &end, 16);
        if (args[i].empty() || *end != '\0' || v > 0xFF) return tool.Fail("write", args, args[i] + " is no hex byte");
        bytes.push_back(static_cast<uint8_t>(v));
    }
    Location location;
    std::string why;
    if (!ParseSpan(tool, args[0], static_cast<uint32_t>(bytes.size()), location, why))
        return tool.Fail("write", args, why);
    RQ36Address at = {location.address, 0};
    const uint32_t result = memAcc(RQ36_MEM_WRITE, bytes.data(), &at, static_cast<uint32_t>(bytes.size()));
    return tool.Check("write", args, result);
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
// Constructed before main runs, which puts the commands in the table in time for the usage text
// and the first command. The count follows from the array's size, so a new row needs no other
// change.
RegisterCommands registered(kTargetCommands, sizeof kTargetCommands / sizeof kTargetCommands[0]);

} // namespace
