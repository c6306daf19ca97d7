// rq36probe: the driver core's developer CLI. Loads a driver folder (--driver-dir, else its own) and
// shows its chips, chip records, chip-ID matches, messages, settings files, HEX images, CRCs, burn
// files and make packages.
#include <cstdio>
#include <string>
#include <vector>

#include "break_signals.h"
#include "info_request.h"
#include "paths.h"
#include "probe/probe_commands.h"

// The stream tells two uses apart: text asked for through InfoRequest::Usage is a result and goes
// to stdout with kProbeDone, while Usage() sends it to stderr.
static void PrintUsage(std::FILE *out) {
    std::fprintf(out, "usage: rq36probe [--driver-dir DIR] [--set KEY=VALUE]... [--yes] COMMAND\n"
                      "commands: chips | chip NAME | match NAME IDHEX [--download] | msg KEY |\n"
                      "          ini get FILE SECTION KEY | ini set FILE SECTION KEY VALUE | hex NAME FILE |\n"
                      "          crc16 [--word] --text T | --file F | burn NAME BASE [--flags N] |\n"
                      "          check-burn NAME FILE | package NAME PROJECT |\n"
                      "          readid NAME | erase NAME | download NAME FILE.hex [--stats] |\n"
                      "          verify NAME FILE.hex | read NAME --out FILE [--area 0|1] |\n"
                      "          run NAME --break ADDR [--iram ADDR] | fwversion NAME | fwupdate FILE [--yes] |\n"
                      "          rawreports COUNT\n"
                      "the driver folder: --driver-dir, else the folder rq36probe lies in\n"
                      "the board: RQ36_BOARD=sim:SOCKET for rq36sim, unset for the USB and SCSI devices\n");
}

// Returns the exit code so that main can end with it directly: wrong use and bad input share code
// 2.
static int Usage() {
    PrintUsage(stderr);
    return kProbeBadInput;
}

int main(int argc, char **argv) {
    // Answered before the arguments are parsed, so neither request needs a command or a driver
    // folder.
    switch (platform::InfoRequestOf(argc, argv)) {
    case platform::InfoRequest::Usage: PrintUsage(stdout); return kProbeDone;
    case platform::InfoRequest::Version: std::printf("rq36probe %s\n", TOOLCHAIN_TOOL_VERSION); return kProbeDone;
    case platform::InfoRequest::None: break;
    }
    ProbeOptions options;
    // The driver folder it lies in, as installed and in the build, unless --driver-dir names another.
    options.driverDir = platform::DirName(platform::OwnExecutablePath("./rq36probe"));
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options count only while args is empty. From the command's name on, each word goes to
        // args untouched, so in `fwupdate FILE --yes` the flag reaches the command. An option that
        // needs a value but comes last fails the i + 1 test and becomes the command's name.
        if (args.empty() && a == "--driver-dir" && i + 1 < argc) {
            options.driverDir = argv[++i];
        } else if (args.empty() && a == "--set" && i + 1 < argc) {
            std::string setting = argv[++i];
            // Splits at the first '=', so the value may hold more of them: A=b=c gives key A and
            // value b=c.
            size_t eq = setting.find('=');
            if (eq == std::string::npos || !options.project.Set(setting.substr(0, eq), setting.substr(eq + 1))) {
                std::fprintf(stderr, "rq36probe: unknown setting or value: %s\n", setting.c_str());
                return kProbeBadInput;
            }
        } else if (args.empty() && a == "--yes") {
            options.answerYes = true;
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return Usage();
    platform::KeepRunningPastFileSizeLimit();
    int rc = RunProbeCommand(options, args);
    // A negative result asks for the usage text and exit code 2; other results become the exit
    // code as they are.
    return rc < 0 ? Usage() : rc;
}
