/*
 * Drives the debugging driver from a command line in the place of an IDE. Options are parsed
 * first, the HostTool constructor then takes them and reads the project's map, and Identify hands
 * the driver its project and chip. Run splits a text line into words and passes them to the
 * matching entry of a table that other code fills through RegisterCommands. The driver answers
 * through WindowSend and HostCallback, which print lines or keep the driver's records in the tool;
 * the callback finds the tool through g_host. Signals and the time limit share atomic flags and
 * stop a run through gRunStop, which RunWatch sets and clears.
 */
#include "hostapp/host_tool.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "board_lock.h"
#include "break_signals.h"
#include "chipdb/file_utils.h"
#include "context/jorv_info.h"
#include "emulink/board_constants.h"
#include "info_request.h"
#include "paths.h"
#include "user_folders.h"

namespace {

constexpr const char *kDriverFile = "RQ36Dll.so";
constexpr const char *kSimulatorFile = "rq36sim";
constexpr const char *kSimulatorReady = "ready";
constexpr const char *kMapExtension = ".M51";
constexpr const char *kSymbolTable = "SYMBOL TABLE OF MODULE:";
constexpr const char *kPublicKind = "PUBLIC";
constexpr const char *kSymbolKind = "SYMBOL";
constexpr const char *kModuleKind = "MODULE";
// The rows that open and close a procedure or a block of a module: its SYMBOL rows are locals.
constexpr const char *kScopeOpenKinds[] = {"PROC", "DO"};
constexpr const char *kScopeCloseKinds[] = {"ENDPROC", "ENDDO"};
// The bound for strnlen on the driver's texts: a text without a terminator is cut here instead of
// being read on into foreign memory.
constexpr size_t kHostTextLimit = RQ36_TEXT_BUFFER_SIZE;
// Without --project: the driver's logs beside this project base in the user's state folder.
constexpr const char *kNoProjectFolder = "rq36host";
constexpr const char *kNoProjectName = "no-project";

// The tool that HostCallback works on, since the driver's callback carries no context pointer. The
// constructor sets it and the destructor clears it, so one HostTool at a time can be served.
HostTool *g_host = nullptr;

// The table is a local static so that it is built on first use. RegisterCommands objects with
// static lifetime in other source files may be constructed before this file's own globals, and
// they still find a usable vector.
std::vector<HostCommand> &Table() {
    static std::vector<HostCommand> table;
    return table;
}

std::string UpperCase(std::string text) {
    // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
    // char gives for bytes above 0x7F.
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The map's name of a public as the lookups use it: upper case, without a leading '_'.
std::string PublicKey(const std::string &name) {
    std::string key = UpperCase(name);
    // One underscore goes, not all of them: "_putchar" gives "PUTCHAR", while "__x" gives "_X".
    // Both the stored names and the looked-up names pass through here, so the two spellings meet.
    if (!key.empty() && key[0] == '_') key.erase(0, 1);
    return key;
}

// A text line of the driver without its line end.
std::string WithoutLineEnd(const char *text) {
    std::string line(text, strnlen(text, kHostTextLimit));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// The kind of message is in wparam; the message number itself is ignored. For texts and serial
// records lparam carries a pointer, so a zero lparam is dropped before it is read.
intptr_t WindowSend(void *context, uint32_t, uintptr_t wparam, intptr_t lparam) {
    auto *tool = static_cast<HostTool *>(context);
    if ((wparam == RQ36_MSG_TEXT || wparam == RQ36_MSG_DOWNLOAD_TEXT) && lparam)
        tool->Line("TEXT %s", WithoutLineEnd(reinterpret_cast<const char *>(lparam)).c_str());
    else if (wparam == RQ36_MSG_SERIAL && lparam) {
        const auto *serial = reinterpret_cast<const RQ36SerialRecord *>(lparam);
        tool->Line("SERIAL 0x%X 0x%X 0x%X", serial->a, serial->b, serial->c);
    } else if (wparam == RQ36_MSG_CONNECTION_LOST) {
        // The driver ends every session with this message: uninit's is the normal end.
        tool->linkLost = true;
        // `ending` has to be set before the driver is told to end the session, or the normal end
        // is printed as LOST.
        tool->Line(tool->ending ? "END" : "LOST");
    }
    return 0;
}

// Delivers at once in the caller's thread instead of queueing. The record behind lparam therefore
// needs to live no longer than this call. The 1 reports the message as posted.
int WindowPost(void *context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    WindowSend(context, message, wparam, lparam);
    return 1;
}

// The address part of a map symbol row's value ("C:0021H", "D:22H", " C0:1234H").
bool ParseMapValue(const std::string &value, MapPublic &out) {
    // Splits at the colon: "C:0021H" gives space 'C' and address 0x21. Just the first letter
    // before the colon is kept, so "C0:1234H" gives 'C' and 0x1234 without the bank digit. A colon
    // in first place is refused because there would be no letter to take.
    size_t colon = value.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    out.space = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    std::string digits = value.substr(colon + 1);
    if (!digits.empty() && (digits.back() == 'H' || digits.back() == 'h')) digits.pop_back();
    char *end = nullptr;
    unsigned long address = std::strtoul(digits.c_str(), &end, 16);
    // Empty digits need their own test, because strtoul then stops at the terminator and looks
    // successful. A value with something behind the H, such as "B:20H.3", keeps its H, stops
    // strtoul there and is refused.
    if (digits.empty() || *end != '\0') return false;
    out.address = static_cast<uint32_t>(address);
    return true;
}

// A time limit: a number of seconds above 0 (a fraction allowed); false for anything else.
bool ParseSeconds(const std::string &text, double &seconds) {
    // The test of the first character keeps out what strtod would otherwise take: leading blanks,
    // signs, "inf" and "nan". A number too large for a double, such as 1e999, becomes infinite and
    // fails isfinite below.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return false;
    char *end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(seconds) && seconds > 0;
}

} // namespace

// Fills the options while it walks the words, so after a false result they are partly filled and
// `why` holds the reason. A flag given twice keeps its last value. Words that are no option are
// collected as commands in their order.
bool ParseHostArguments(int argc, char **argv, HostOptions &options, std::string &why) {
    struct Valued {
        const char *flag;
        std::string HostOptions::*field;
    };
    // Each flag is paired with the string member it fills, so a new text option needs one row here
    // and no further branch.
    static const Valued kValued[] = {{"--driver", &HostOptions::driver},   {"--chip", &HostOptions::chip},
                                     {"--project", &HostOptions::project}, {"--map", &HostOptions::map},
                                     {"--options", &HostOptions::options}, {"--script", &HostOptions::script},
                                     {"--shots", &HostOptions::shots}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sim") {
            options.sim = true;
            continue;
        }
        if (arg == "--keep-going") {
            options.keepGoing = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            continue;
        }
        // All flags with a value are recognised before any value is fetched, so the one test below
        // guards each argv[++i] that follows. The next word is taken whatever it looks like:
        // "--chip --sim" makes "--sim" the chip name.
        const bool valued = arg == "--time-limit" || std::any_of(std::begin(kValued), std::end(kValued),
                                                                 [&arg](const Valued &v) { return arg == v.flag; });
        if (valued && i + 1 >= argc) {
            why = arg + " needs a value";
            return false;
        }
        if (arg == "--time-limit") {
            const std::string value = argv[++i];
            if (!ParseSeconds(value, options.timeLimit)) {
                why = "--time-limit takes a number of seconds above 0, not \"" + value + "\"";
                return false;
            }
            continue;
        }
        if (valued) {
            // The flags in the table differ, so one row matches and i advances once. `arg` is a
            // copy and does not change when i moves on.
            for (const Valued &v : kValued)
                if (arg == v.flag) options.*v.field = argv[++i];
            continue;
        }
        // Two dashes make an unknown option an error; a word with a single dash falls through and
        // becomes a command.
        if (arg.compare(0, 2, "--") == 0) {
            why = arg + " is no option";
            return false;
        }
        options.commands.push_back(arg);
    }
    if (options.sim && options.chip.empty()) {
        why = "--sim needs --chip NAME: the simulated board plays one chip";
        return false;
    }
    return true;
}

// Returns an exit code when the program should end now, or kHostGoOn when the options are ready.
// The information request is looked at before the parse, so a request found there is answered even
// if another argument would be refused. Usage goes to stdout when asked for and to stderr after an
// error.
int TakeHostCommandLine(const char *program, const char *version, void (*usage)(std::FILE *out), int argc, char **argv,
                        HostOptions &options) {
    switch (platform::InfoRequestOf(argc, argv)) {
    case platform::InfoRequest::Usage: usage(stdout); return kHostExitDone;
    case platform::InfoRequest::Version: std::printf("%s %s\n", program, version); return kHostExitDone;
    case platform::InfoRequest::None: break;
    }
    std::string why;
    if (!ParseHostArguments(argc, argv, options, why)) {
        std::fprintf(stderr, "%s: %s\n", program, why.c_str());
        usage(stderr);
        return kHostExitUsage;
    }
    if (options.help) {
        usage(stdout);
        return kHostExitDone;
    }
    platform::KeepRunningPastFileSizeLimit();
    return kHostGoOn;
}

// An empty script name means no script and succeeds without lines; "-" reads standard input. Lines
// are appended as they stand, blank ones and comments too, since Run skips those itself.
bool ReadScriptLines(const std::string &script, std::vector<std::string> &lines) {
    if (script.empty()) return true;
    std::ifstream file;
    std::istream *in = &std::cin;
    if (script != "-") {
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "%s cannot be read\n", script.c_str());
            return false;
        }
        in = &file;
    }
    for (std::string line; std::getline(*in, line);) lines.push_back(line);
    return true;
}

RegisterCommands::RegisterCommands(const HostCommand *commands, size_t count) {
    // Entries keep the order of registration, and Run takes the first one whose name matches, so a
    // second command of the same name is not reached.
    Table().insert(Table().end(), commands, commands + count);
}

const std::vector<HostCommand> &CommandTable() { return Table(); }

HostTool *CurrentHost() { return g_host; }

// The driver's window record gets `this` as its context, so the object must stay at its address
// while the driver can call back. The parameter is moved from, so the body reads the member
// `options`. LoadMap comes last because it needs the map path settled above it: given, or derived
// from the project base.
HostTool::HostTool(HostOptions o) : options(std::move(o)) {
    g_host = this;
    window = {this, WindowSend, WindowPost};
    if (options.driver.empty())
        options.driver = platform::DirName(platform::OwnExecutablePath("./rq36host")) + kDriverFile;
    if (options.map.empty() && !options.project.empty())
        options.map = platform::ResolveCaseBlind(options.project + kMapExtension);
    LoadMap();
}

// The order matters. The driver library is closed while the board still runs, because a board that
// goes first reads as a lost link. waitpid makes sure the simulator has ended before its files go,
// and rmdir succeeds only on an empty folder. g_host is cleared last, so callbacks made during the
// close still find the tool.
HostTool::~HostTool() {
    library_.Close();
    if (simPid_ > 0) {
        kill(simPid_, SIGTERM);
        waitpid(simPid_, nullptr, 0);
    }
    if (!simFolder_.empty()) {
        std::remove((simFolder_ + "/board").c_str());
        std::remove((simFolder_ + "/board" + platform::kSimBoardLockSuffix).c_str());
        rmdir(simFolder_.c_str());
    }
    g_host = nullptr;
}

// Flushes after each line, because stdout is block-buffered on a pipe and a program reading the
// output would otherwise get it late. Driver text is passed as an argument to "%s", not as the
// format, so a percent sign in it does no harm.
void HostTool::Line(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

bool HostTool::LoadDriver() {
    if (library_.Open(options.driver)) return true;
    const char *reason = dlerror();
    std::fprintf(stderr, "rq36host: %s: %s\n", options.driver.c_str(), reason ? reason : "cannot be loaded");
    return false;
}

void *HostTool::Export(const char *name) {
    void *symbol = library_.Symbol(name);
    if (!symbol) std::fprintf(stderr, "rq36host: the driver has no export %s\n", name);
    return symbol;
}

// Starts the simulated board as a child, waits for its ready line on a pipe and then names its
// socket in RQ36_BOARD. Only a read of that variable after this call sees the simulated board, so
// the start belongs before the driver looks for one. After a failure the folder and process noted
// so far are left to the destructor.
bool HostTool::StartSimulator() {
    const std::string folder = platform::DirName(options.driver);
    std::string simulator = folder + kSimulatorFile;
    // A name without a slash makes execlp search PATH; with the folder in front it would run just
    // that one file.
    if (!platform::PathExists(simulator)) simulator = kSimulatorFile; // found on PATH
    std::string pattern = platform::SystemTempFolder() + "rq36host-XXXXXX";
    // mkdtemp writes the chosen name into `pattern` itself, and `tmp` points there, so the result
    // is copied into simFolder_ before the local string goes.
    const char *tmp = mkdtemp(pattern.data());
    if (!tmp) {
        std::perror("rq36host: mkdtemp");
        return false;
    }
    simFolder_ = tmp;
    const std::string socket = simFolder_ + "/board";
    int out[2];
    if (pipe(out) != 0) return false;
    // If fork fails, simPid_ is -1: the parent's branch runs, the pipe has no writer left after
    // the close below, and the wait ends at once as "did not start". The destructor signals only a
    // pid above 0, since kill with -1 would reach every process of the user.
    simPid_ = fork();
    if (simPid_ == 0) {
        // A group of its own: Ctrl-C on the terminal reaches the host, which stops and ends the
        // board itself, and not the board, whose sudden end would read as a lost board link.
        setpgid(0, 0);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execlp(simulator.c_str(), simulator.c_str(), "--driver-dir", folder.c_str(), "--chip", options.chip.c_str(),
               "--socket", socket.c_str(), static_cast<char *>(nullptr));
        // Reached only when execlp failed. _exit leaves out the exit handlers and the flushing of
        // stdio buffers copied from the parent, which would print pending text twice.
        _exit(127);
    }
    if (simPid_ > 0) setpgid(simPid_, simPid_); // also here: the group is set before the first Ctrl-C
    // The parent must drop its own write end. While it is open, fgets sees no end of file when the
    // simulator dies before its ready line, and the host would wait forever.
    close(out[1]);
    FILE *from = fdopen(out[0], "r");
    char line[256];
    bool ready = false;
    while (!ready && from && std::fgets(line, sizeof line, from)) ready = std::strncmp(line, kSimulatorReady, 5) == 0;
    if (from) std::fclose(from);
    if (!ready) {
        std::fprintf(stderr, "rq36host: %s did not start\n", simulator.c_str());
        return false;
    }
    setenv("RQ36_BOARD", ("sim:" + socket).c_str(), 1);
    return true;
}

// Fills publics_ and moduleSymbols_ from the rows behind the symbol table heading. A row is read
// from both ends: the first word is the value, the last two are kind and name, so "C:0021H PUBLIC
// MAIN" stores MAIN at code address 0x21. Rows of fewer than three words or without a readable
// value add no symbol.
void HostTool::LoadMap() {
    std::string text, reason;
    if (!platform::ReadWholeFileUpTo(options.map, kReadFileMaxBytes, text, reason)) {
        // A map that is not there gives no publics; one that cannot be read whole is said.
        if (reason != platform::kNotOpened)
            std::fprintf(stderr, "rq36host: %s:0: %s\n", options.map.c_str(), reason.c_str());
        return;
    }
    std::istringstream in(text);
    std::string line;
    bool symbols = false;
    std::string module; // the module whose rows these are
    int depth = 0;      // its procedures and blocks open around the row
    const auto isOne = [](const std::string &kind, const auto &kinds) {
        return std::any_of(std::begin(kinds), std::end(kinds), [&kind](const char *k) { return kind == k; });
    };
    while (std::getline(in, line)) {
        if (line.find(kSymbolTable) != std::string::npos) symbols = true;
        if (!symbols) continue;
        std::istringstream words(line);
        std::vector<std::string> word;
        std::string w;
        while (words >> w) word.push_back(w);
        if (word.size() < 3) continue;
        const std::string &kind = word[word.size() - 2], &name = word.back();
        // Module and scope rows are handled before the value test below, because they count even
        // when their first word is no address.
        if (kind == kModuleKind) {
            module = name;
            depth = 0;
        }
        if (isOne(kind, kScopeOpenKinds)) ++depth;
        // The guard keeps a closing row without its opening one from taking the depth below zero,
        // which would hide the module's later symbols.
        if (isOne(kind, kScopeCloseKinds) && depth > 0) --depth;
        MapPublic at;
        if (!ParseMapValue(word[0], at)) continue;
        if (kind == kPublicKind) publics_[PublicKey(name)] = at;
        if (kind != kSymbolKind || depth != 0) continue;
        // insert leaves an existing entry alone, so the first module's address stays. The same
        // name at the same address in a second module is no conflict; at a different address the
        // entry becomes ambiguous and the module's name is added, giving for example "A, B".
        auto [it, added] = moduleSymbols_.insert({PublicKey(name), MapSymbol{at, module, false}});
        MapSymbol &known = it->second;
        if (added || (known.at.space == at.space && known.at.address == at.address)) continue;
        known.ambiguous = true;
        known.modules += ", " + module;
    }
}

// A public wins over a module symbol of the same name. Null has two meanings: the name is unknown,
// and `modules` is left untouched, or it is ambiguous, and `modules` lists where it occurs.
// ParseLocation tells them apart by an empty string. The pointer leads into the tool's own maps.
const MapPublic *HostTool::FindSymbol(const std::string &name, std::string *modules) const {
    const std::string key = PublicKey(name);
    if (auto it = publics_.find(key); it != publics_.end()) return &it->second;
    auto it = moduleSymbols_.find(key);
    if (it == moduleSymbols_.end()) return nullptr;
    if (!it->second.ambiguous) return &it->second.at;
    if (modules) *modules = it->second.modules;
    return nullptr;
}

// Returns false in every case, so a command can report and leave with one return statement. The
// reason is flushed to stderr before the Result call.
bool HostTool::Fail(const std::string &command, const std::vector<std::string> &args, const std::string &reason,
                    long long result) {
    std::string line = command;
    for (const std::string &arg : args) line += " " + arg;
    std::fprintf(stderr, "rq36host: %s: %s\n", line.c_str(), reason.c_str());
    std::fflush(stderr);
    Result(command, result);
    return false;
}

bool HostTool::Check(const std::string &command, const std::vector<std::string> &args, uint32_t result) {
    if (result == RQ36_AG_OK) {
        Result(command, result);
        return true;
    }
    const char *why = "the driver failed it";
    switch (result) {
    case RQ36_AG_BUSY: why = "no debugging session: init has not succeeded, or the board link is lost"; break;
    case RQ36_AG_READ_FAILED: why = "the driver could not read it from the board"; break;
    case RQ36_AG_WRITE_FAILED: why = "the driver could not write it to the board"; break;
    case RQ36_AG_INVALID: why = "the driver does not know the request"; break;
    }
    return Fail(command, args, why, result);
}

namespace {

// The spaces of the locations: the prefix, the host's space, the addresses and what they hold. The
// code's last address is the chip's (HostTool::codeSize).
struct SpaceInfo {
    MemorySpace space;
    const char *prefix;
    uint32_t hostSpace;
    // Both ends are inclusive. For code and external memory they are just the limits of a 16-bit
    // offset; CheckSpan replaces them by what the chip has.
    uint32_t first, last;
    const char *what;
};
constexpr uint32_t kDirectLast = 0x7F; // direct addresses above it are the SFRs
constexpr uint32_t kSfrFirst = kDirectLast + 1, kSfrLast = 0xFF;
constexpr uint32_t kOffsetLast = 0xFFFF; // a location's offset in its space has 16 bits
// sfr: and d: share the host's data space and split it at 0x80, so the two rows differ in range
// and wording but not in the address sent to the driver.
constexpr SpaceInfo kSpaces[] = {
    {MemorySpace::Sfr, "sfr:", RQ36_SPACE_DATA, kSfrFirst, kSfrLast, "the special function registers"},
    {MemorySpace::Code, "c:", RQ36_SPACE_CODE, 0, kOffsetLast, "the chip's code memory"},
    {MemorySpace::Data, "d:", RQ36_SPACE_DATA, 0, kDirectLast, "the directly addressed internal RAM"},
    {MemorySpace::Idata, "i:", RQ36_SPACE_IDATA, 0, kIramBytes - 1, "the internal RAM"},
    {MemorySpace::Xdata, "x:", RQ36_SPACE_XDATA, 0, kOffsetLast, "the chip's external data memory"},
};

const SpaceInfo &InfoOf(MemorySpace space) {
    for (const SpaceInfo &info : kSpaces)
        if (info.space == space) return info;
    // The function returns a reference and has nothing to refer to for a space without a row, so a
    // new MemorySpace value needs its row in kSpaces.
    std::fprintf(stderr, "rq36host: internal error: memory space %d has no entry\n", static_cast<int>(space));
    std::abort();
}

// The space of a map public by its letter (C, and any other, is code).
MemorySpace SpaceOfPublic(char letter) {
    switch (letter) {
    case 'X': return MemorySpace::Xdata;
    case 'I': return MemorySpace::Idata;
    case 'D': return MemorySpace::Data;
    default: return MemorySpace::Code;
    }
}

// An address of a space as the MEM lines write it: two hex digits in the 256-byte spaces, else four.
std::string Hex(const SpaceInfo &space, uint32_t value) {
    char text[16];
    // The width follows the space and not the value: 5 is written 0x05 in an SFR address and
    // 0x0005 in a code address.
    std::snprintf(text, sizeof text, space.last > kSfrLast ? "0x%04X" : "0x%02X", value);
    return text;
}

// The notices of the chip read that init makes for the host's own use: the driver shows its own.
class QuietSink : public HostSink {
  public:
    void ShowMessage(const std::string &text) override { last = text; }
    bool AskOkCancel(const std::string &) override { return false; }
    void IdeText(const std::string &) override {}
    void Progress(ProgressEvent, int, const std::string &) override {}
    std::string last;
};

} // namespace

const char *SpacePrefix(MemorySpace space) { return InfoOf(space).prefix; }

// Tries the prefixes first and then the map. It checks the form alone, not whether the chip has
// the address: "d:90" is accepted here and refused by CheckSpan, as d: ends at 0x7F.
bool HostTool::ParseLocation(const std::string &text, Location &location, std::string &why) const {
    const std::string lower = [&text] {
        std::string l = text;
        for (char &c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return l;
    }();
    for (const SpaceInfo &space : kSpaces) {
        size_t n = std::strlen(space.prefix);
        if (lower.compare(0, n, space.prefix) != 0) continue;
        std::string digits = text.substr(n);
        // An optional 0x is dropped when something follows it. "c:0x" alone keeps it; strtoul then
        // stops at the x and the text is refused.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
        char *end = nullptr;
        unsigned long offset = std::strtoul(digits.c_str(), &end, 16);
        // A number too long for strtoul comes back as its largest value, so the range test catches
        // the overflow as well.
        if (digits.empty() || *end != '\0' || offset > kOffsetLast) {
            why = text + " is not " + space.prefix + " and a hex address from 0 to FFFF";
            return false;
        }
        location.address = RQ36_ADDRESS(space.hostSpace, offset);
        location.space = space.space;
        return true;
    }
    std::string modules;
    const MapPublic *pub = FindSymbol(text, &modules);
    if (!pub) {
        if (!modules.empty())
            why = text + " is a symbol of more than one module of " + options.map + " (" + modules +
                  "): give its address";
        else if (publics_.empty() && moduleSymbols_.empty())
            why = text + " is no c:, d:, i:, x: or sfr: address, and there is no map (" + options.map +
                  ") to look the name up in";
        else
            why = text + " is no c:, d:, i:, x: or sfr: address nor a public or module symbol of " + options.map;
        return false;
    }
    location.space = SpaceOfPublic(pub->space);
    location.address = RQ36_ADDRESS(InfoOf(location.space).hostSpace, pub->address);
    return true;
}

// Accepts a span that lies whole within one range; two ranges that touch are not joined. The count
// must be at least 1, since the last address is from + count - 1. With 0x4000 bytes of code, 0x20
// bytes at c:3FF0 end at 0x400F and give "c:0x3FF0-0x400F runs past the end of the chip's code
// memory (c:0x0000-0x3FFF)".
bool HostTool::CheckSpan(const Location &location, uint32_t count, std::string &why) const {
    const SpaceInfo &space = InfoOf(location.space);
    std::vector<ADDRESS_RANGE> spans = {{space.first, space.last}};
    if (location.space == MemorySpace::Code || location.space == MemorySpace::Xdata) {
        // Zero means that ReadChipMemory has not succeeded yet. The test also keeps codeSize - 1
        // below from wrapping around to the largest value.
        if (codeSize == 0) {
            why = std::string(space.what) + " is not known: init has not read the chip";
            return false;
        }
        spans = location.space == MemorySpace::Code
                    ? std::vector<ADDRESS_RANGE>{{0, std::min(codeSize - 1, space.last)}}
                    : xdataRanges;
    }
    const uint32_t from = location.address & kOffsetLast;
    const uint32_t to = from + count - 1;
    bool startsInside = false;
    std::string list;
    for (const ADDRESS_RANGE &r : spans) {
        if (from >= r.first && to <= r.last) return true;
        startsInside = startsInside || (from >= r.first && from <= r.last);
        list += (list.empty() ? "" : ", ") + (space.prefix + Hex(space, r.first)) + "-" + Hex(space, r.last);
    }
    std::string span = space.prefix + Hex(space, from);
    if (count > 1) span += '-' + Hex(space, to);
    why = span + (startsInside ? " runs past the end of " : " is outside ") + space.what + " (" +
          (list.empty() ? "none" : list) + ")";
    return false;
}

// Loads the chip record into a context of its own that is gone on return, so the two results are
// copied to the tool. They are set only after both loads succeeded. If a load gives no reason, the
// last notice caught by the quiet sink serves as one.
bool HostTool::ReadChipMemory(std::string &why) {
    QuietSink sink;
    IC_INFO chip;
    CJorvInfo context(chip, sink);
    context.Host().driverPath = options.driver;
    if (context.LoadLibraryFolder(why) != LoadStatus::Loaded ||
        context.LoadChip(options.chip, why) != LoadStatus::Loaded) {
        if (why.empty()) why = sink.last;
        return false;
    }
    codeSize = chip.CodeSize();
    xdataRanges = chip.ExternalDataRanges();
    return true;
}

// Hands the driver the project, options and chip once; later calls return at once. `identified` is
// set only after the driver has answered with the 8051 family, so a failed attempt can be
// repeated.
bool HostTool::Identify() {
    if (identified) return true;
    auto cap = Fn<RQ36DllLm3Cap>("DllLm3Cap");
    auto enumLm = Fn<RQ36EnumLm351>("EnumLm351");
    if (!cap || !enumLm) return false;
    // Without a project the driver still keeps its logs and the project's state beside a project
    // base: one in the user's state folder, never a nameless one in the working folder.
    std::string base = options.project;
    if (base.empty()) {
        const std::string state = platform::UserStateFolder();
        const std::string folder = state + "/" + kNoProjectFolder;
        if (state.empty() || !platform::MakeFolders(folder)) {
            std::fprintf(stderr, "rq36host: no project, and %s for the driver's logs: give --project BASE\n",
                         state.empty() ? "no home folder" : (folder + " cannot be made").c_str());
            return false;
        }
        base = folder + "/" + kNoProjectName;
    }
    std::memset(&ide, 0, sizeof ide);
    std::snprintf(ide.driverPath, sizeof ide.driverPath, "%s", options.driver.c_str());
    std::snprintf(ide.targetOptions, sizeof ide.targetOptions, "%s", options.options.c_str());
    projectPathText = base + ".lmproj";
    // The block holds a bare pointer into projectPathText. The string is a member so that it
    // outlives this call, and changing it later could leave the driver with a stale pointer.
    ide.projectPath = &projectPathText[0];
    std::snprintf(ide.projectBase, sizeof ide.projectBase, "%s", base.c_str());
    std::snprintf(ide.vendor, sizeof ide.vendor, "%s", "jorv");
    std::snprintf(ide.device, sizeof ide.device, "%s", options.chip.c_str());
    // The driver gets the block through both capability calls before it is asked for the device
    // family, so the fields must be complete by this line.
    cap(RQ36_CAP_IDE_BLOCK, &ide);
    cap(RQ36_CAP_PROJECT_LOOKUP, &ide);
    uint32_t family = enumLm(&ide, RQ36_ENUM_HAND_OVER);
    if (family != RQ36_DEVICE_FAMILY_8051) {
        std::fprintf(stderr, "rq36host: EnumLm351 2 returned %u, not 8051\n", family);
        return false;
    }
    identified = true;
    return true;
}

bool HostTool::Run(const std::string &line) {
    std::istringstream words(line);
    std::vector<std::string> args;
    std::string word;
    while (words >> word) args.push_back(word);
    // Blank lines and lines starting with '#' count as done. Words are split at white space
    // without any quoting, so an argument cannot contain a blank.
    if (args.empty() || args[0][0] == '#') return true;
    const std::string name = args[0];
    args.erase(args.begin());
    for (const HostCommand &command : CommandTable())
        if (name == command.name) return command.run(*this, args);
    return Fail(name, args, "unknown command (rq36host -h lists them)");
}

uintptr_t HostCallback(uint32_t code, void *record) {
    HostTool *tool = CurrentHost();
    if (!tool) return 0;
    switch (code) {
    case RQ36_CB_PROGRESS: {
        const auto *p = static_cast<const RQ36Progress *>(record);
        if (!p) return 0;
        if (p->job == RQ36_PROGRESS_START)
            tool->Line("PROGRESS START %s", p->text ? p->text : "");
        else if (p->job == RQ36_PROGRESS_PERCENT)
            tool->Line("PROGRESS %d", p->percent);
        else
            tool->Line("PROGRESS STOP");
        return 0;
    }
    // Only the pointer is kept, as for the bank table below, so later readers see the driver's own
    // record.
    case RQ36_CB_REGISTER_VIEW: tool->registerView = static_cast<const RQ36RegisterView *>(record); return 0;
    case RQ36_CB_COMMAND:
        if (record) tool->Line("HOSTCMD %s", WithoutLineEnd(static_cast<const char *>(record)).c_str());
        return 0;
    case RQ36_CB_SYMBOL: {
        auto *query = static_cast<RQ36SymbolQuery *>(record);
        if (!query) return 0;
        // The name may fill its field without a terminator, hence the bounded length. No `modules`
        // string is passed, so an ambiguous module symbol is reported as not found, and the value
        // fields then stay as they were.
        const MapPublic *pub = tool->FindSymbol(std::string(query->name, strnlen(query->name, sizeof query->name)));
        query->found = pub != nullptr;
        if (pub) query->valueLow = pub->address, query->valueHigh = 0;
        return 0;
    }
    case RQ36_CB_BANK_TABLE: tool->bankTable = static_cast<RQ36MemoryBank *>(record); return 0;
    case RQ36_CB_SEGMENT: {
        // Hands out the loaded image range by range. A null record asks for the first range, any
        // other for the next; its contents are not looked at, as segmentIndex holds the place.
        // Ranges {0, 0x100} and {0x400, 0x20} give these two and then a count of 0 as the end
        // mark. The same segment record is reused, so each answer overwrites the one before.
        if (tool->ranges.empty()) return 0;
        tool->segmentIndex = record ? tool->segmentIndex + 1 : 0;
        if (tool->segmentIndex >= tool->ranges.size()) {
            tool->segment.count = 0;
            return reinterpret_cast<uintptr_t>(&tool->segment);
        }
        const auto &range = tool->ranges[tool->segmentIndex];
        tool->segment.start = range.first;
        tool->segment.count = range.second;
        tool->segment.bytes = tool->image.data() + range.first;
        return reinterpret_cast<uintptr_t>(&tool->segment);
    }
    }
    return 0;
}

// ---- The end of a run ----

namespace {

// The longest wait of the time limit: about 31 years, well inside the clock's range.
constexpr double kLongestWaitSeconds = 1e9;

// Atomics, because these are shared between the signal handler, the signal thread, the timer
// thread and the thread that runs the commands.
std::atomic<bool> gEndRequested{false};
std::atomic<bool> gTimeLimitReached{false};
std::atomic<RQ36AgGoStep> gRunStop{nullptr}; // the running go or step's AG_GoStep, else null
int gSignalPipe[2] = {-1, -1};               // the handler's note to the thread that stops the run

void OnEndSignal(int) {
    // The flag is set before the note is written, so by the time the thread wakes EndRequested is
    // already true. write is one of the few calls allowed in a signal handler.
    gEndRequested = true;
    const char note = 1;
    [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &note, 1);
}

void RequestStop() {
    // The pointer is loaded once, so the test and the call use the same value even if RunWatch
    // clears gRunStop in between. With no run in progress nothing happens.
    if (RQ36AgGoStep stop = gRunStop.load()) stop(RQ36_GO_STOP, 0, nullptr);
}

} // namespace

// The handler only notes the signal (the driver is not called from a signal handler); a thread
// of its own sends the stop request. Handlers, unlike blocked masks, do not reach the programs
// the host or the driver starts.
void StartEndSignalThread() {
    // The pipe has to exist before the handlers are installed, as they write to it. If it cannot
    // be made, the signals keep their default effect and end the program. O_CLOEXEC keeps both
    // ends out of started programs.
    if (pipe2(gSignalPipe, O_CLOEXEC) != 0) return;
    struct sigaction end {};
    end.sa_handler = OnEndSignal;
    sigaction(SIGINT, &end, nullptr);
    sigaction(SIGTERM, &end, nullptr);
    std::thread([] {
        for (;;) {
            char note = 0;
            const ssize_t n = read(gSignalPipe[0], &note, 1);
            if (n == 1)
                RequestStop();
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }).detach();
}

bool EndRequested() { return gEndRequested.load(); }

bool TimeLimitReached() { return gTimeLimitReached.load(); }

// The mutex guards `finished`, and `done` wakes the waiting thread early when the run ends before
// its limit.
struct RunWatch::Timer {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

RunWatch::RunWatch(HostTool &tool, RQ36AgGoStep goStep, bool running) : running_(running) {
    if (!running_) return;
    // The stop function is stored before the flag is tested. A signal that came earlier found no
    // run to stop and is caught by the test; one that comes later finds the function itself. In
    // the other order a signal between the two steps would be lost.
    gRunStop = goStep;
    if (gEndRequested) RequestStop();
    const double seconds = tool.options.timeLimit;
    if (seconds <= 0) return;
    // The clock counts nanoseconds in 64 bits (about 292 years): a longer wait would overflow it
    // and end at once, so the wait is cut to a length no run reaches.
    const auto wait = std::chrono::duration<double>(std::min(seconds, kLongestWaitSeconds));
    timer_ = std::make_unique<Timer>();
    Timer &t = *timer_;
    // The thread refers to the Timer on the heap, which stays valid because the destructor joins
    // the thread before timer_ is released.
    t.thread = std::thread([&t, seconds, wait] {
        std::unique_lock<std::mutex> lock(t.mutex);
        // True means the run ended in time. The predicate also covers a notice given before the
        // wait began and a wake-up without cause.
        if (t.done.wait_for(lock, wait, [&t] { return t.finished; })) return;
        std::fprintf(stderr,
                     "rq36host: the time limit of %g s is reached: stop requested; the commands go on, the run "
                     "ends with exit 1\n",
                     seconds);
        // Set before the stop request, so code that continues once the run has stopped already
        // finds the limit marked as reached.
        gTimeLimitReached = true;
        RequestStop();
    });
}

// Withdraws the stop function first, so later requests find no run. `finished` is changed under
// the mutex, or the notice could fall between the thread's test and its wait and be missed until
// the limit passes. A watch made with running false set nothing and leaves gRunStop alone.
RunWatch::~RunWatch() {
    if (!running_) return;
    gRunStop = nullptr;
    if (!timer_) return;
    {
        std::lock_guard<std::mutex> lock(timer_->mutex);
        timer_->finished = true;
    }
    timer_->done.notify_all();
    timer_->thread.join();
}
