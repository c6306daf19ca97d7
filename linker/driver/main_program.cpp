/*
 * Runs one link from the command line to the exit code. FennicMain sets up the break handler,
 * answers information requests, then resets the run-wide state and calls RunPhases. The phases
 * share their data through globals such as Ctl, P1 and Core, so their order is part of the design:
 * each relies on what earlier ones left there. Outputs stay under temporary names until the commit
 * at the end of RunPhases. A fatal stop in any phase comes back to FennicMain as an exception, and
 * the cleanup there removes the temporary files.
 */
#include "driver/main_program.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "banking/interbank.h"
#include "base/controls.h"
#include "base/listing.h"
#include "base/messages.h"
#include "base/output_files.h"
#include "base/work_file.h"
#include "break_signals.h"
#include "driver/control_parser.h"
#include "driver/invocation.h"
#include "fennic_version.h"
#include "info_request.h"
#include "kernel/tasks.h"
#include "maplist/map_sections.h"
#include "maplist/symbol_table.h"
#include "objio/record_writer.h"
#include "overlay/call_tree.h"
#include "pass1/pass1.h"
#include "pass2/pass2.h"
#include "paths.h"
#include "placement/placement.h"
#include "tables/core_tables.h"
#include "tables/symbol_dictionary.h"

namespace {

// Ctrl-C: only async-signal-safe work. No partial output is left: the temporary files go.
void AbortHandler() {
    // _exit runs no destructors or atexit functions, so both removals have to happen here, before
    // it.
    DiscardOutputsOnSignal();
    RemoveWorkFileOnSignal();
    platform::WriteInSignal("\n*** JOB ABORTED ***\n");
    ::_exit(kExitFatal);
}

// An output that cannot be put in place: its fatal error, naming the file.
[[noreturn]] void OutputFailed(OutputKind kind) {
    // FatalError takes only the message number; the cause and the file name reach it through
    // MsgContext and must be set first.
    MsgContext.ioError = kIoCannotCreate;
    MsgContext.currentName = OutputName(kind);
    switch (kind) {
    case OutputKind::Absolute: FatalError(kFatalOutputIo);
    case OutputKind::Listing: FatalError(kFatalListingIo);
    case OutputKind::RegFile:
    case OutputKind::SymbolFile: FatalError(kFatalWorkFileIo);
    }
    FatalError(kFatalInternal);
}

void PrintUsage(const std::string &libraryFolder) {
    std::printf("\nusage: fennic INPUT[, INPUT ...] [TO OUTPUT] [CONTROL ...]\n"
                "       fennic @COMMANDFILE\n"
                "  Links object modules and libraries into the absolute module OUTPUT (default: the\n"
                "  first input's name without its extension) and its map OUTPUT.M51; jvHexo OUTPUT\n"
                "  makes Intel HEX of it. Controls with parentheses need quotes in a shell:\n"
                "  fennic main.OBJ, io.OBJ TO prog 'CODE(0100H)'\n"
                "  The run-time libraries come from TAMSKLIB, else from %s\n"
                "  Every control and message: docs/linker.md\n",
                libraryFolder.c_str());
}

void PrintBanner() {
    std::printf("\n%s\nCOPYRIGHT %s\n", BannerText.c_str(), FENNIC_COPYRIGHT);
    // The flush matters for Ctrl-C: _exit in AbortHandler would drop a banner still in the stdio
    // buffer.
    std::fflush(stdout);
}

int RunPhases(int argc, char **argv) {
    DefaultLibraryFolder = LibraryFolderOf(platform::OwnExecutablePath(argc > 0 ? argv[0] : "fennic"));
    ReadInvocation(argc, argv);
    OpenListing(Scan.echo);
    // The echo is in the listing now; clear() alone would keep its memory for the whole run.
    Scan.echo.clear();
    Scan.echo.shrink_to_fit();
    // Decided from the controls alone. Overlaying may still be turned off after pass 1, in which
    // case the file stays unused until CloseWorkFile removes it.
    if (Ctl.overlay || Ctl.banking) OpenWorkFile();
    OpenAbsoluteOutput();
    Pass1();
    // Overlaying needs at least one C or PL/M module. Clearing the control here turns off each
    // later step that tests it; with banking on, the call tree is still analyzed.
    if (!P1.cModule && !P1.plmModule) Ctl.overlay = false;
    // The kernel setup resizes, copies and removes segments, so it must come before the call-tree
    // analysis and placement.
    if (P1.taskFlag) SetupKernel();
    RemovePatternSegments();
    if (Ctl.overlay || Ctl.banking) AnalyzeCallTree();
    // Task entries get their interbank numbers before the table is sized, so that they are counted
    // in it.
    if (P1.taskFlag && Ctl.banking) NumberTaskFunctions();
    if (Ctl.banking) SizeInterbankTable();
    LocateSegments();
    if (Ctl.overlay) RelocateOverlayGroups();
    DefineXdataExtent();
    RelocatePublics();
    PrintInputModules();
    PrintTaskTable();
    PrintLinkMap();
    PrintOverlayMap();
    if (Ctl.banking) IndexInterbankTable();
    PrintInterbankTable();
    PrintUnresolvedExternals();
    PrintIgnoredNames();
    CheckMemoryOverlaps();
    AllocateCrossReference();
    Pass2();
    if (Ctl.amake) PrintRegisterMasks();
    if (Ctl.ixref) PrintCrossReference();
    if (!Ctl.regFileName.empty()) WriteRegFile();
    if (!Ctl.gdFileName.empty()) WriteGdFile();
    PrintMessages();

    int code = WarningCount ? kExitWarnings : kExitClean;
    // An overflowing PDATA page is one warning in place of the errors of its unpatched address
    // bytes: the module could not run, so the run ends as after an error, without it.
    if (ErrorCount || Core.pdataPageOverflow) code = kExitErrors;
    // Only the absolute module is dropped; the listing and the side files still go on to the
    // commit.
    if (code == kExitErrors) DiscardOutput(OutputKind::Absolute);
    // Every output goes in place at the end, all together: a final name that cannot take its
    // file (a folder of that name) ends the run before the summary, with nothing replaced.
    if (const auto blocked = FirstBlockedOutput()) OutputFailed(*blocked);
    PrintRunSummary();
    CloseListing();
    CloseWorkFile();
    if (const auto failed = CommitAllOutputs()) OutputFailed(*failed);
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
    ResetPass2();
    ResetSymbolTable();
    ResetCallTree();
    ResetInterbank();
    ResetKernel();
    Scan = ScannerState{};
    std::memset(BankFlags, 0, sizeof BankFlags);
}

// Drops the program's name and its last folder, then adds "lib/": the folder "/opt/fennic/bin/"
// becomes "/opt/fennic/lib/", and a bare "bin/" becomes "lib/". A folder of at most one character,
// such as "/", is returned unchanged.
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
    platform::OnBreakSignals(AbortHandler);
    BannerText = std::string("FENNIC BANKED LINKER/LOCATER V") + FENNIC_FILE_VERSION;
    PrintBanner();
    if (const platform::InfoRequest info = platform::InfoRequestOf(argc, argv); info != platform::InfoRequest::None) {
        if (info == platform::InfoRequest::Usage)
            PrintUsage(LibraryFolderOf(platform::OwnExecutablePath(argc > 0 ? argv[0] : "fennic")));
        return kExitClean;
    }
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
    // RunPhases itself never returns this code, so it comes from one of the handlers above. The
    // stop may have struck before any file was opened; CloseWorkFile does nothing then.
    if (code == kExitFatal) {
        DiscardAllOutputs();
        CloseWorkFile();
    }
    std::fflush(stdout);
    return code;
}
