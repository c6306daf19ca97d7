// rq36host [--driver SO] [--chip NAME] [--project BASE] [--map M51] [--options TEXT] [--sim]
//          [--time-limit SECONDS] [--keep-going] [--script FILE|-] [COMMAND...]
// Loads RQ36Dll.so as an IDE does and runs the commands of its command line (one an argument, its
// own arguments after blanks: "break bump"), then those of the script, one a line. A failing
// command says why on stderr and ends the run there, as a debugger's batch mode stops a command
// file (a go after a refused break would run to the time limit); --keep-going runs the commands
// after it. The exit status is 0 when every command succeeded, else 1 (a command failed, the time
// limit was reached, or SIGINT or SIGTERM ended the run), 2 for a bad command line or a driver
// that cannot be loaded. The time limit stops a go or step as the IDE's stop button does; the
// commands go on and the run ends with exit 1.
#include <cstdio>
#include <cstring>

#include "hostapp/host_tool.h"

namespace {

void Usage(std::FILE *out) {
    std::fprintf(out, "usage: rq36host [--driver SO] [--chip NAME] [--project BASE] [--map M51] [--options TEXT]"
                      " [--sim] [--time-limit SECONDS] [--keep-going] [--script FILE|-] [COMMAND...]\n"
                      "Loads RQ36Dll.so as an IDE does and runs the commands, then the script's lines.\n"
                      "A failing command says why on stderr and ends the run (--keep-going: the commands\n"
                      "  after it run too); exit 0 when every command succeeded, else 1.\n"
                      "--time-limit: a go or step that runs longer than SECONDS (a number above 0) gets the\n"
                      "  stop request; the commands go on, and the run ends with exit 1.\n"
                      "--sim needs --chip, as does init.\n"
                      "SIGINT or SIGTERM stops a go or step and ends the run (exit 1).\n"
                      "commands:\n");
    for (const HostCommand &command : CommandTable()) std::fprintf(out, "  %s\n", command.usage);
}

} // namespace

int main(int argc, char **argv) {
    HostOptions options;
    if (int exit = TakeHostCommandLine("rq36host", TOOLCHAIN_TOOL_VERSION, Usage, argc, argv, options);
        exit != kHostGoOn)
        return exit;
    StartEndSignalThread();
    HostTool tool(options);
    if (!tool.LoadDriver()) return kHostExitUsage;
    if (tool.options.sim && !tool.StartSimulator()) return kHostExitFailed;
    bool allDone = true, stopped = false;
    const auto run = [&tool, &allDone, &stopped](const std::string &line) {
        if (EndRequested() || stopped) return;
        allDone = tool.Run(line) && allDone;
        if (allDone || tool.options.keepGoing) return;
        stopped = true;
        std::fprintf(stderr,
                     "rq36host: the run ends at the failed command (--keep-going runs the commands after it)\n");
    };
    for (const std::string &line : tool.options.commands) run(line);
    std::vector<std::string> lines;
    if (!EndRequested() && !ReadScriptLines(tool.options.script, lines)) return kHostExitUsage;
    for (const std::string &line : lines) run(line);
    return allDone && !EndRequested() && !TimeLimitReached() ? kHostExitDone : kHostExitFailed;
}
