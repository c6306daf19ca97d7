/*
 * Passes serial output records to the host's window and launches the touch-key monitor as a
 * separate program. The launch first turns the chip selection, the address and the host window
 * into a list of text arguments. That one list is then echoed to the host, written to the command
 * file and used to start the program, so all three agree. The serial and history calls report
 * success whether or not anything was delivered.
 */
#include "host/reporting.h"

#include <cstdio>
#include <cstdlib>

#include "chipdb/file_utils.h"
#include "host/debug_output.h"

namespace {

constexpr uint32_t kTouchModelShift = 8;
constexpr uint32_t kTouchModelMask = 0xFFFF;
constexpr uint32_t kOffsetMask = 0xFFFFFF;
constexpr const char *kTouchMonitorLastArgument = "0x5";

} // namespace

uint32_t AgSerialCall(DriverSession &s, uint16_t code, uint32_t a, uint32_t b, uint32_t c) {
    DebugOutput("ADGI===AG_Serial\n");
    if (s.link.disconnected) return RQ36_AG_OK;
    RQ36HostWindow *window = s.link.window;
    if (code == RQ36_SERIAL_OUTPUT && window && window->send) {
        // The record lives on this stack frame and the host gets only its address, so it is valid
        // only until send returns.
        RQ36SerialRecord record = {a, b, c};
        window->send(window->context, s.link.message, RQ36_MSG_SERIAL, reinterpret_cast<intptr_t>(&record));
    }
    return RQ36_AG_OK;
}

uint32_t AgHistFuncCall() {
    DebugOutput("AADGI===G_HistFunc\n");
    return RQ36_AG_OK;
}

// Takes window and message from the given link; StartTouchMonitor uses the other overload with
// those of the IDE link.
std::vector<std::string> TouchMonitorArguments(const CJorvInfo &ctx, const HOST_LINK &link, uint32_t address,
                                               int channels, int width, int kind) {
    return TouchMonitorArguments(ctx, link.window, link.message, address, channels, width, kind);
}

std::vector<std::string> TouchMonitorArguments(const CJorvInfo &ctx, const void *window, uint32_t message,
                                               uint32_t address, int channels, int width, int kind) {
    char hex[16];
    // The model number is the hex text of ID bits 8 to 23 read as decimal: ID 0x123400 gives
    // "1234" and so 1234, not 0x1234 (4660).
    std::snprintf(hex, sizeof hex, "%X", (ctx.Selection().chip->unCHIP_ID >> kTouchModelShift) & kTouchModelMask);
    const int model = std::atoi(hex);
    const uint8_t space = static_cast<uint8_t>(address >> RQ36_SPACE_SHIFT);
    // An explicit kind wins over the address; only for other kinds does the space in the address's
    // upper bits decide.
    const bool xram = kind == kTouchKindXram || (kind != kTouchKindIram && space == RQ36_SPACE_XDATA);
    char text[32];
    // Each call returns its own string copy, so the shared buffer can be reused within the list
    // below.
    auto format = [&text](const char *f, unsigned long long v) {
        std::snprintf(text, sizeof text, f, v);
        return std::string(text);
    };
    return {std::to_string(model),
            format("0x%llx", address & kOffsetMask),
            std::to_string(channels),
            xram ? "XRAM" : "IRAM",
            std::to_string(width),
            format("0x%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window))),
            format("0x%llX", message),
            kTouchMonitorLastArgument};
}

void StartTouchMonitor(CJorvInfo &ctx, uint32_t address, int channels, int width, int kind) {
    const std::string folder = ctx.ChipDataPath();
    const std::string program = folder + kTouchMonitorProgram;
    std::vector<std::string> args = TouchMonitorArguments(ctx, ctx.Host().ideLink.Window(),
                                                          ctx.Host().ideLink.Message(), address, channels, width, kind);
    std::string line;
    for (const std::string &arg : args) line += (line.empty() ? "" : " ") + arg;
    ctx.SendIdeText(program);
    ctx.SendIdeText(line);
    // The command line's record is told when it cannot be written; the monitor starts all the same.
    std::string why;
    const std::string record = folder + kTouchMonitorCommandFile;
    if (!WriteWholeFile(record, program + " " + line, &why)) ctx.ShowMessage(record + " cannot be written: " + why);
    // The program goes in front only now, because the joined line above must hold the arguments
    // alone: the command file adds the program itself.
    args.insert(args.begin(), program);
    // The monitor runs on its own; the driver reaps it when it ends and says so in its debugger
    // output.
    ctx.TouchMonitors().Start(program, args, [](pid_t child, int status) {
        // This runs after StartTouchMonitor may have returned, so it captures none of its locals.
        DebugOutput("ADGI===Tapview %d ended, status 0x%X\n", static_cast<int>(child), static_cast<unsigned>(status));
    });
}
