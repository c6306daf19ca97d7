/*
 * Runs a whole compilation, from signal handlers and work files through the passes to the
 * completion line and exit status. TamskMain fixes the order: variant and compiler path first,
 * then the invocation, the work files, the preprocessor and parse passes, and the back end if no
 * error was counted. The passes communicate through globals such as Opt, ErrorCount, GlobalSymbols
 * and the label tables. WorkFileNames is shared with the signal handlers, which unlink whatever
 * names it holds when a run is broken off.
 */
#include "main_program.h"

#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <unistd.h>

#include "arena.h"
#include "back_end.h"
#include "browse.h"
#include "control_scanner.h"
#include "controls.h"
#include "debug_types.h"
#include "diagnostics.h"
#include "expanded_reader.h"
#include "invocation.h"
#include "listing.h"
#include "object_output.h"
#include "parse_pass.h"
#include "paths.h"
#include "source_position.h"
#include "preprocessor.h"
#include "segments.h"
#include "symbol_table.h"
#include "symbol_listing.h"
#include "tamsk.h"
#include "tamsk_version.h"
#include "work_files.h"
#include "workfile.h"

OptionSettings Opt;
bool InFunctionBody = false;

char ProductLine[16] = "TAMSK COMPILER";
const char *FileVersion = TAMSK_FILE_VERSION;
const char *LegalCopyright = TAMSK_COPYRIGHT;
char RunDate[13];
char RunTime[9];
char WorkDir[262];
char WorkFileNames[WF_COUNT][4096];
// Both label tables stay null until CreateWorkFiles allocates them.
uint16_t *LabelSegments = nullptr;
uint16_t *LabelAddresses = nullptr;
Symbol *GlobalSymbols = nullptr;

namespace {

void WriteRaw(const char *text) {
    ssize_t r = ::write(STDOUT_FILENO, text, std::strlen(text));
    (void)r;
}

// Ctrl-C and termination: only async-signal-safe work (write, unlink, _exit).
void AbortOnBreak(int) {
    // Ignoring SIGINT first keeps a second Ctrl-C from interrupting the removal of the work files.
    std::signal(SIGINT, SIG_IGN);
    WriteRaw("\n*** COMPILATION ABORTED.\n\n");
    static const int order[] = {WF_CONSTINIT, WF_RAMINIT, WF_INTERMEDIATE, WF_EXPANDED};
    for (int i : order)
        if (WorkFileNames[i][0]) ::unlink(WorkFileNames[i]);
    ::_exit(3);
}

// A hardware arithmetic trap cannot be resumed: report it, remove the work files and stop.
void ArithmeticTrap(int) {
    // AbortOnBreak then adds its own message, so a trap prints both texts and ends with status 3.
    WriteRaw("\n*** ERROR C246: floating point error (explicitly generated)\n");
    AbortOnBreak(SIGFPE);
}

// One structure serves both handlers: the three break signals are registered first, then the
// handler field is changed for SIGFPE.
void InstallHandlers() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = AbortOnBreak;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sa.sa_handler = ArithmeticTrap;
    sigaction(SIGFPE, &sa, nullptr);
}

// Both formats fit their buffers: the time takes 8 characters and a NUL in 9 bytes, the date 10
// and a NUL in 13.
void TakeRunTime() {
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(RunTime, sizeof RunTime, "%H:%M:%S", &local);
    std::strftime(RunDate, sizeof RunDate, "%m/%d/%Y", &local);
}

} // namespace

// Takes TMP up to its first ';', so "/tmp;/var/tmp" gives "/tmp/". The current folder is used only
// when TMP is not set; if that cannot be read either, WorkDir is left empty.
void SetWorkDir() {
    std::string dir;
    if (const char *tmp = std::getenv("TMP")) {
        dir = tmp;
        size_t semi = dir.find(';');
        if (semi != std::string::npos) dir.erase(semi);
    } else {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) dir = cwd;
    }
    // Cutting at 260 leaves room for the added '/' and the NUL, which together fill the 262 bytes
    // of WorkDir exactly.
    dir = platform::NormalizeSeparators(dir).substr(0, 260);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::memcpy(WorkDir, dir.c_str(), dir.size() + 1);
}

// The buffer must be a row of WorkFileNames, since the length is checked against the size of such
// a row. A name as long as the row is refused because its NUL would not fit.
void CreateWorkFile(char *buffer) {
    std::string name = platform::CreateUniqueFile(WorkDir, "__TAMSK_");
    if (name.empty() || name.size() >= sizeof WorkFileNames[0]) ReportFatal(nullptr, 0, 8);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
}

// SetWorkDir must have run, as the files are made in WorkDir.
void CreateWorkFiles() {
    CreateWorkFile(WorkFileNames[WF_EXPANDED]);
    LabelSegments = static_cast<uint16_t *>(AllocOrFail(kLabelTableBytes));
    CreateWorkFile(WorkFileNames[WF_INTERMEDIATE]);
    LabelAddresses = static_cast<uint16_t *>(AllocOrFail(kLabelTableBytes));
    // Filling with 0xFF bytes makes each of the 16384 entries read 0xFFFF until an address is
    // stored.
    std::memset(LabelAddresses, 0xFF, kLabelTableBytes);
    CreateWorkFile(WorkFileNames[WF_CONSTINIT]);
    CreateWorkFile(WorkFileNames[WF_RAMINIT]);
}

// The streams are closed before their files are removed.
void RemoveWorkFiles() {
    CloseWorkStreams();
    static const int order[] = {WF_CONSTINIT, WF_RAMINIT, WF_INTERMEDIATE, WF_EXPANDED};
    for (int i : order)
        if (WorkFileNames[i][0]) {
            std::remove(WorkFileNames[i]);
            // An emptied name is skipped by a repeated call and by the break handler.
            WorkFileNames[i][0] = '\0';
        }
}

// Compares the name up to its first dot, ignoring case and looking at six characters only, so
// "tamskx.exe" and "TAMSKX-test" both select the variant. It must run before BuildInvocation,
// which reads Opt.tamskX.
void SelectVariant(const char *programPath) {
    std::string base = platform::BaseName(programPath);
    size_t dot = base.find('.');
    if (dot != std::string::npos) base.erase(dot);
    if (base.size() >= 6 && ::strncasecmp(base.c_str(), "TamskX", 6) == 0) {
        Opt.tamskX = 1;
        // This text has 15 characters and with its NUL fills ProductLine exactly; a longer one
        // would overrun it.
        std::strcpy(ProductLine, "TAMSKX COMPILER");
    }
}

void PrintBanner() {
    std::printf("\n%s V%s", ProductLine, FileVersion);
    std::printf("\nCOPYRIGHT %s\n", LegalCopyright);
}

void ReportCompletion() {
    char line[128];
    std::snprintf(line, sizeof line, "\nTAMSK%s COMPILATION COMPLETE.  %d WARNING(S),  %d ERROR(S)\n",
                  Opt.tamskX ? "X" : "", WarningCount, ErrorCount);
    SetListingClosing();
    ListingWrite(line);
    std::fputs(line, stdout);
    CloseListing();
}

// The texts stand in the order of the FloatCondition enumerators, so both lists must change
// together. A sub-code outside 0 to 10 gives "unknown".
const char *FloatConditionText(int subCode) {
    static const char *const texts[] = {"invalid",   "denormal",   "div by 0",          "overflow",
                                        "underflow", "inexact",    "unemulated",        "square root",
                                        "fp stack overflow", "fp stack underflow", "explicitly generated"};
    if (subCode < 0 || subCode > FPE_EXPLICIT) return "unknown";
    return texts[subCode];
}

void FloatErrorHandler(int, int subCode) {
    std::string text = std::string("floating point error (") + FloatConditionText(subCode) + ")";
    ReportError(246, text.c_str());
}

// Several conditions raised together are each reported. Clearing every flag at the end stops the
// next call from reporting them again; underflow and inexact are dropped without a report.
void CheckFloatStatus() {
    if (std::fetestexcept(FE_INVALID)) FloatErrorHandler(SIGFPE, FPE_INVALID_OP);
    if (std::fetestexcept(FE_DIVBYZERO)) FloatErrorHandler(SIGFPE, FPE_DIV_ZERO);
    if (std::fetestexcept(FE_OVERFLOW)) FloatErrorHandler(SIGFPE, FPE_OVERFLOW_);
    std::feclearexcept(FE_ALL_EXCEPT);
}

void ParsePass() {
    ResetExpandedReader();
    OpenWorkFiles();
    RegisterSourceFile(ObjectName.c_str(), 0);
    RegisterSourceFile(SourceName.c_str(), 1);
    CurFileName = MainSourceFileName();
    ParseModule();
    CurFileName = MainSourceFileName();
    GlobalSymbols = GlobalSymbolList();
    // Segments are laid out only for a module that parsed without errors.
    if (ErrorCount == 0) AllocateSegments();
    if (PreprintFile) {
        // Closing flushes the buffered text, so a full disk may show up only here; that is why the
        // result is checked.
        bool failed = std::fclose(PreprintFile) != 0;
        PreprintFile = nullptr;
        if (failed) ReportFatal(PreprintName.c_str(), 0, 9);
    }
    // The back end still runs after this, so nothing it reads may live in pools 3 or 4.
    ArenaFree(4);
    ArenaFree(3);
    FlushListingFile();
    BuildDebugTypeTable();
}

// Runs only when no error was counted. A register-usage file that cannot be opened is passed over
// without a message.
void BackEndPass() {
    if (!RegFileName.empty()) {
        std::string name = platform::ResolveCaseBlind(RegFileName);
        if (FILE *f = std::fopen(name.c_str(), "r")) {
            ReadRegFile(f);
            std::fclose(f);
        }
    }
    if (Opt.objectAdvanced) AdvancedEncoding = true;
    CompileFunctions();
    bool extendedPath = Opt.mode251 != 0 || Opt.extObject != 0;
    if (extendedPath) {
        // Sizing also runs when a source output was asked for; only the object records are skipped
        // then.
        SizeCodeOmf2();
        if (!Opt.src) {
            OpenObjectOmf2();
            EmitConstSegsOmf2();
            EmitCodeOmf2();
            EndObjectOmf2();
        }
    } else {
        if (!Opt.src) OpenObject51();
        SizeCode51();
        // Sizing is over, so the address goes back to 0 before the records are written.
        CodeAddress = 0;
        if (!Opt.src) {
            WriteModuleDefs51();
            EmitConstSegs51();
            if (Opt.debugPublics) {
                WriteDebugPublics51();
            } else {
                WriteDebugSymbols51(nullptr);
                WriteDebugSymbols51(GlobalSymbols);
            }
            EmitCode51();
            EndObject51();
        }
    }
    ListSymbols();
    ListModuleInfo();
}

// Returns 2 when there were errors, 1 when there were only warnings and 0 otherwise; a broken-off
// run exits with 3.
int TamskMain(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    InstallHandlers();
    SetWorkDir();
    ResetBrowse();
    SelectVariant(argc > 0 ? argv[0] : "tamsk");
    CompilerPath = platform::OwnExecutablePath(argc > 0 ? argv[0] : "tamsk");
    BuildInvocation(argc, argv);
    PrintBanner();
    ProcessInvocation();
    CreateWorkFiles();
    TakeRunTime();
    if (Opt.print) std::remove(ListingName.c_str());
    PreprocessPass();
    ParsePass();
    if (ErrorCount == 0) {
        BackEndPass();
        // ErrorCount is tested again because the back end can add errors of its own.
        if (ErrorCount == 0 && Opt.src) WriteSrcFile();
    }
    ReportCompletion();
    // A failed compilation leaves no output module; a file this run did not write is kept.
    if (ErrorCount > 0) {
        if (Opt.src)
            std::remove(SrcName.c_str());
        else if (Opt.objectFile)
            std::remove(ObjectName.c_str());
    }
    RemoveWorkFiles();
    std::fflush(stdout);
    return ErrorCount ? 2 : (WarningCount ? 1 : 0);
}
