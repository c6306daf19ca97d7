// rq36host: a host of RQ36Dll.so for tests and the demo. It loads the driver as an IDE does,
// answers its callbacks and window messages with output lines, and runs commands from its
// command line or a script. Commands are registered per file (RegisterCommands) and joined in one
// table, so a file adds commands without touching the others.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chipdb/ic_info.h"
#include "dynlib.h"
#include "rq36_host_abi.h"

struct HostOptions {
    std::string driver;     // the driver library (default: RQ36Dll.so beside rq36host)
    std::string chip;       // the chip name
    std::string project;    // the project base (folder and name without extension)
    std::string map;        // the map listing (default: the project base + ".M51")
    std::string options;    // the target option text
    bool sim = false;       // start rq36sim and use it as the board
    bool keepGoing = false; // rq36host: run the commands after a failed one (else the run stops there)
    std::string script;     // a script file, "-" for stdin
    std::string shots;      // rq36ui-drive: the folder of its screenshots
    double timeLimit = 0;   // seconds a go or step may run before the stop request (0: no limit)
    bool help = false;      // -h, --help
    std::vector<std::string> commands;
};

// A public of the map listing: its space letter ('C', 'D', 'I', 'X', 'B') and address.
struct MapPublic {
    char space = 'C';
    uint32_t address = 0;
};

// A module symbol of the map listing: a SYMBOL row of a module outside its procedures and blocks
// (a static function or variable, as a program linked with DEBUG lists them), the module that
// gives it, and whether another module gives the name another address (the name then names none).
struct MapSymbol {
    MapPublic at;
    std::string modules; // "A", or "A, B" when ambiguous
    bool ambiguous = false;
};

// The memory spaces a location names ("c:", "d:", "i:", "x:", "sfr:"): d: and sfr: are the two
// halves of the host's DATA space.
enum class MemorySpace { Code, Data, Idata, Xdata, Sfr };

// A location: the host address (its space in the top byte) and the space it was named in.
struct Location {
    uint32_t address = 0;
    MemorySpace space = MemorySpace::Code;
};
// The prefix that names a space ("c:", "sfr:", ...).
const char *SpacePrefix(MemorySpace space);

class HostTool {
  public:
    explicit HostTool(HostOptions options);
    ~HostTool();

    // Loads the driver library; false (with a line on stderr) when it cannot be loaded.
    bool LoadDriver();
    // Starts rq36sim for the chip and sets RQ36_BOARD; false when it does not come up.
    bool StartSimulator();
    // Runs one command line; true when it succeeded.
    bool Run(const std::string &line);

    // An export of the driver (null, with a line on stderr, when it is missing).
    void *Export(const char *name);
    template <typename T> T Fn(const char *name) { return reinterpret_cast<T>(Export(name)); }

    // Output lines on stdout.
    void Line(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // "RESULT <command> <value>".
    void Result(const std::string &command, long long value) { Line("RESULT %s %lld", command.c_str(), value); }
    // A command that failed: "rq36host: <command> <arguments>: <reason>" on stderr, then its
    // result line (-1: the host refused it or the board link is lost). False, for the command's.
    bool Fail(const std::string &command, const std::vector<std::string> &args, const std::string &reason,
              long long result = -1);
    // A driver call's result: true for RQ36_AG_OK, else Fail with what the result means.
    bool Check(const std::string &command, const std::vector<std::string> &args, uint32_t result);

    // The identification and project hand-over (DllLm3Cap, EnumLm351) once per driver load.
    bool Identify();
    // A location: "c:", "d:", "i:", "x:" or "sfr:" and a hex address, or a public or module symbol
    // of the map; false with the reason in `why`.
    bool ParseLocation(const std::string &text, Location &location, std::string &why) const;
    // Whether `count` bytes from the location lie in its space (c: the chip's code memory, x: one
    // range of the chip's external data, known once init has read the chip); false with the reason
    // in `why`.
    bool CheckSpan(const Location &location, uint32_t count, std::string &why) const;
    // The map's public of the name, else its module symbol (case-blind, the leading '_' optional);
    // null when it has neither, or when modules give the name different addresses (`modules` then
    // names them).
    const MapPublic *FindSymbol(const std::string &name, std::string *modules = nullptr) const;

    HostOptions options;
    RQ36IdeBlock ide = {};
    std::string projectPathText;
    RQ36HostWindow window = {};
    uint32_t pc = 0;
    RQ36Breakpoint *breakHead = nullptr;
    RQ36MemoryBank *bankTable = nullptr;
    const RQ36RegisterView *registerView = nullptr;
    bool identified = false;
    // What AG_Init's items 7 and 9 handed over: the peripheral menu and the active-window slot.
    RQ36MenuEntry *menu = nullptr;
    void *activeWindow = nullptr;
    // Segment callback state (for the commands that download).
    RQ36Segment segment = {};
    std::vector<uint8_t> image;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    size_t segmentIndex = 0;
    // A download or load that failed: go and step refuse until one succeeds (the flash does not
    // hold the program).
    bool downloadFailed = false;
    // An init was made: the driver has a host window and answers for a board. Before it, the
    // debugging commands refuse (the driver would answer without a board).
    bool initTried = false;
    // The driver posted the connection-lost message (the end of a session, or a board link that
    // failed); init clears it.
    bool linkLost = false;
    // An uninit is under way: the connection-lost message it brings is the session's normal end.
    bool ending = false;
    // The size of the chip's code memory (its flash) and the chip's external data (its windows),
    // read from the driver folder by init; 0 and none before.
    uint32_t codeSize = 0;
    std::vector<ADDRESS_RANGE> xdataRanges;
    // Fails the command when no init was made; true when one was.
    bool NeedsInit(const std::string &command, const std::vector<std::string> &args) {
        return initTried || Fail(command, args, "no debugging session: give init first");
    }
    // Reads the chip's code size and external data from the driver folder beside the driver
    // library; false with the reason in `why`.
    bool ReadChipMemory(std::string &why);

  private:
    void LoadMap();

    platform::DynamicLibrary library_;
    std::map<std::string, MapPublic> publics_;       // by upper-case name without a leading '_'
    std::map<std::string, MapSymbol> moduleSymbols_; // the same
    int simPid_ = 0;
    std::string simFolder_;
};

// The command line of rq36host and rq36ui-drive ("--shots DIR" is rq36ui-drive's); false for a bad
// one, with what does not fit in `why`.
bool ParseHostArguments(int argc, char **argv, HostOptions &options, std::string &why);
// Exit codes of rq36host and rq36ui-drive, and what TakeHostCommandLine gives to go on.
constexpr int kHostExitDone = 0, kHostExitFailed = 1, kHostExitUsage = 2, kHostGoOn = -1;
// The opening of rq36host's and rq36ui-drive's main: answers a usage or version request (and -h
// among the options) on stdout, refuses a bad command line with a line naming what does not fit
// and the usage on stderr. The exit code when the program ends there, else kHostGoOn with the
// options read.
int TakeHostCommandLine(const char *program, const char *version, void (*usage)(std::FILE *out), int argc, char **argv,
                        HostOptions &options);
// The script's lines (stdin for "-"; nothing for ""); false, with a line on stderr, when it cannot
// be read.
bool ReadScriptLines(const std::string &script, std::vector<std::string> &lines);

// A command: its name, its arguments after the name; true when it succeeded.
using HostCommandFn = bool (*)(HostTool &tool, const std::vector<std::string> &args);
struct HostCommand {
    const char *name;
    HostCommandFn run;
    const char *usage;
};

// Adds a file's commands to the table (called from a static object of that file).
struct RegisterCommands {
    RegisterCommands(const HostCommand *commands, size_t count);
};
const std::vector<HostCommand> &CommandTable();

// The one host a loaded driver calls back (its callback has no context).
HostTool *CurrentHost();
uintptr_t HostCallback(uint32_t code, void *record);

// The end of a run that the user asks for: SIGINT or SIGTERM, taken by a thread of their own
// (StartEndSignalThread blocks them in the calling thread, which must start every other), or the
// time limit of --time-limit. While a go or step runs, its watch sends the stop request as the
// IDE's stop button does; a signal also ends the run of commands, so the host exits the ordinary
// way (its private folder and the simulator go with it). A reached time limit lets the commands
// go on (uninit, reads of where the chip stopped) but fails the run: the go did not end by itself.
void StartEndSignalThread();
bool EndRequested();
bool TimeLimitReached();

class RunWatch {
  public:
    RunWatch(HostTool &tool, RQ36AgGoStep goStep, bool running);
    ~RunWatch();
    RunWatch(const RunWatch &) = delete;
    RunWatch &operator=(const RunWatch &) = delete;

  private:
    struct Timer;
    std::unique_ptr<Timer> timer_;
    bool running_;
};
