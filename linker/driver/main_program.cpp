#include "main_program.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "controls.h"
#include "core_tables.h"
#include "fennic_version.h"
#include "invocation.h"
#include "listing.h"
#include "map_sections.h"
#include "messages.h"
#include "output_files.h"
#include "pass1.h"
#include "paths.h"
#include "placement.h"
#include "symbol_dictionary.h"
#include "work_file.h"

std::string DefaultLibraryFolder;

namespace {

void WriteRaw(const char *text) {
    ssize_t r = ::write(STDOUT_FILENO, text, std::strlen(text));
    (void)r;
}

// Ctrl-C: only async-signal-safe work. No partial output is left: the temporary files go.
void AbortHandler(int) {
    std::signal(SIGINT, SIG_IGN);
    DiscardOutputsOnSignal();
    RemoveWorkFileOnSignal();
    WriteRaw("\n*** JOB ABORTED ***\n");
    ::_exit(kExitFatal);
}

void InstallAbortHandler() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = AbortHandler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

void PrintBanner() {
    std::printf("\n%s\nCOPYRIGHT %s\n", BannerText.c_str(), FENNIC_COPYRIGHT);
    std::fflush(stdout);
}

int RunPhases(int argc, char **argv) {
    DefaultLibraryFolder = LibraryFolderOf(platform::OwnExecutablePath(argc > 0 ? argv[0] : "fennic"));
    ReadInvocation(argc, argv);
    OpenListing(Scan.echo);
    Scan.echo.clear();
    Scan.echo.shrink_to_fit();
    if (Ctl.overlay || Ctl.banking) OpenWorkFile();
    Pass1();
    if (!P1.cModule && !P1.plmModule) Ctl.overlay = false;
    RemovePatternSegments();
    LocateSegments();
    RelocatePublics();
    PrintInputModules();
    PrintLinkMap();
    PrintUnresolvedExternals();
    PrintIgnoredNames();
    CheckMemoryOverlaps();
    AllocateCrossReference();
    PrintMessages();
    PrintRunSummary();
    CloseListing();
    CloseWorkFile();

    int code = WarningCount ? kExitWarnings : kExitClean;
    if (ErrorCount) code = kExitErrors;
    if (code == kExitErrors)
        DiscardOutput(kOutputAbsolute);
    else if (!CommitOutput(kOutputAbsolute)) {
        MsgContext.ioError = kIoCannotCreate;
        FatalError(kFatalOutputIo);
    }
    FinishListing(true);
    return code;
}

} // namespace

void ResetRun() {
    ResetControls();
    ResetMessages();
    ResetCoreTables();
    InitSymbolDictionary();
    ResetPass1();
    ResetPlacement();
    Scan = ScannerState{};
    std::memset(BankFlags, 0, sizeof BankFlags);
}

std::string LibraryFolderOf(const std::string &programPath) {
    std::string folder = platform::DirName(platform::NormalizeSeparators(programPath));
    if (folder.size() > 1) {
        folder.pop_back();
        size_t slash = folder.rfind('/');
        folder = (slash == std::string::npos ? std::string() : folder.substr(0, slash + 1)) + "lib/";
    }
    return folder;
}

int FennicMain(int argc, char **argv) {
    InstallAbortHandler();
    BannerText = std::string("FENNIC BANKED LINKER/LOCATER V") + FENNIC_FILE_VERSION;
    PrintBanner();
    int code;
    try {
        ResetRun();
        code = RunPhases(argc, argv);
    } catch (const FatalStop &) {
        code = kExitFatal;
    } catch (const CommandFileError &e) {
        std::fputs(e.text.c_str(), stdout);
        code = kExitFatal;
    }
    if (code == kExitFatal) {
        DiscardAllOutputs();
        CloseWorkFile();
    }
    std::fflush(stdout);
    return code;
}
