/*
 * Drives a compilation from start to exit status, and answers information requests without
 * compiling. TamskMain installs the signal handlers, then calls StartRun, FrontEndPasses and, if
 * no error was counted, BackEndPass, and finishes with the completion line and the clean-up.
 * Settings, error counts and symbols pass between the steps in globals, while the state of the
 * object module travels through the back end in one local ObjectModule51. The floating-point flag
 * found there is returned so that the source output can use it too. Work files and temporary
 * outputs are recorded by name so that a break can remove them.
 */
#include "driver/passes.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "backend/compile_function.h"
#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/listing.h"
#include "base/records.h"
#include "base/run_info.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "break_signals.h"
#include "controls/control_scanner.h"
#include "controls/controls.h"
#include "driver/banner.h"
#include "driver/invocation.h"
#include "driver/regfile.h"
#include "driver/symbol_listing.h"
#include "info_request.h"
#include "module/segments.h"
#include "objout/object_output.h"
#include "objout/omf51_records.h"
#include "parser/debug_types.h"
#include "parser/expanded_reader.h"
#include "parser/parse_pass.h"
#include "paths.h"
#include "preprocessor/preprocessor.h"
#include "storage/allocation.h"
#include "symbols/symbol_table.h"
#include "target/core.h"

namespace {

// Ctrl-C and termination: only async-signal-safe work (write, unlink, _exit).
void AbortOnBreak() {
    platform::WriteInSignal("\n*** COMPILATION ABORTED.\n\n");
    static const int order[] = {WF_CONSTINIT, WF_RAMINIT, WF_INTERMEDIATE, WF_EXPANDED};
    for (int i : order)
        if (WorkFileNames[i][0]) ::unlink(WorkFileNames[i]);
    // Outputs still being written under temporary names are removed too, so a break leaves no
    // partial one behind.
    for (const char *name : OutputTempNames)
        if (name[0]) ::unlink(name);
    ::_exit(3);
}

// A hardware arithmetic trap cannot be resumed: report it, remove the work files and stop.
void ArithmeticTrap(int) {
    // Breaks are ignored first so that a Ctrl-C cannot start the same clean-up a second time while
    // this one runs.
    platform::IgnoreBreaks();
    platform::WriteInSignal("\n*** ERROR C246: floating point error (explicitly generated)\n");
    AbortOnBreak();
}

void InstallHandlers() {
    platform::OnBreakSignals(AbortOnBreak);
    platform::OnSignal(SIGFPE, ArithmeticTrap);
    // A file-size limit makes a write fail (and be reported) instead of killing the run.
    std::signal(SIGXFSZ, SIG_IGN);
}

void TakeRunTime() {
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(RunTime, sizeof RunTime, "%H:%M:%S", &local);
    std::strftime(RunDate, sizeof RunDate, "%m/%d/%Y", &local);
}

} // namespace

void OpenWorkFiles() {
    // This has to come before the PREPRINT test below, so that a run with a reader plugin opens no
    // preprint file.
    if (ReaderPluginUsed) {
        Opt.prePrint = 0;
        Opt.listInclude = 0;
    }
    if (Opt.prePrint) {
        // The text goes to a file opened beside the final name; ParsePass commits it under
        // PreprintName once parsing is done.
        PreprintFile = OpenOutputBeside(OUT_PREPRINT, PreprintName, "w+b");
        if (!PreprintFile) ReportFatal(PreprintName.c_str(), 0, FT_CREATE);
    }
    IntermediateFile = OpenWorkFile(WorkFileNames[WF_INTERMEDIATE]);
    ConstInitFile = OpenWorkFile(WorkFileNames[WF_CONSTINIT]);
    RamInitFile = OpenWorkFile(WorkFileNames[WF_RAMINIT]);
}

// Each name is stored in WorkFileNames, where the break handler looks for files to unlink.
void CreateWorkFiles() {
    CreateWorkFile(WorkFileNames[WF_EXPANDED]);
    LabelSegments = static_cast<uint16_t *>(AllocOrFail(kLabelTableBytes));
    CreateWorkFile(WorkFileNames[WF_INTERMEDIATE]);
    CreateWorkFile(WorkFileNames[WF_CONSTINIT]);
    CreateWorkFile(WorkFileNames[WF_RAMINIT]);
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

// The reader is reset and the work files opened before ParseModule, which depends on both.
// Segments are allocated only if parsing left no errors, and the global symbol list is taken
// before the pools are freed.
void ParsePass() {
    ResetExpandedReader();
    OpenWorkFiles();
    RegisterSourceFile(ObjectName.c_str(), 0);
    RegisterSourceFile(SourceName.c_str(), 1);
    CurFileName = MainSourceFileName();
    ParseModule();
    CurFileName = MainSourceFileName();
    GlobalSymbols = GlobalSymbolList();
    if (ErrorCount == 0) AllocateSegments();
    if (PreprintFile) {
        // The commit tells a failed write from a failed rename, and each ends in its own fatal
        // error.
        OutputCommit done = CommitOutput(OUT_PREPRINT, PreprintFile, PreprintName);
        if (done == OutputCommit::WriteFailed) ReportFatal(PreprintName.c_str(), 0, FT_WRITE);
        if (done == OutputCommit::RenameFailed) ReportFatal(PreprintName.c_str(), 0, FT_CREATE);
    }
    // What the back end still needs, such as GlobalSymbols, must not live in these two pools.
    ArenaFree(POOL_FUNCTION);
    ArenaFree(POOL_PASS);
    FlushListingFile();
    BuildDebugTypeTable();
}

// The returned flags go to WriteSrcFile in TamskMain, so they are also worked out when no object
// is written.
uint8_t BackEndPass() {
    if (!RegFileName.empty()) {
        std::string name = platform::ResolveCaseBlind(RegFileName);
        if (FILE *f = std::fopen(name.c_str(), "r")) {
            ReadRegFile(f);
            std::fclose(f);
        }
    }
    ObjectModule51 module;
    module.advancedEncoding = Opt.objectAdvanced != 0;
    // Whether floating point was used is known only after all functions are compiled, so the flags
    // are set here, before either branch opens an object.
    const CompiledModule compiled = CompileFunctions();
    // The module header tells the linker to add the floating-point library.
    module.modelFlags = compiled.floatUsed ? omf51::kModelFloat : uint8_t{0};
    bool extendedPath = TargetCore().WritesExtendedObject();
    if (extendedPath) {
        // Factoring comes before sizing in both branches, because it may change the code whose
        // size is then taken.
        FactorModuleCode();
        SizeCodeOmf2(module);
        NumberSegments();
        if (!Opt.src) {
            OpenObjectOmf2(module);
            EmitConstSegsOmf2(module.content);
            EmitCodeOmf2(module);
            EndObjectOmf2(module.content);
        }
    } else {
        // Unlike the extended branch, this one opens the object before the code is factored and
        // sized.
        if (!Opt.src) OpenObject51(module);
        FactorModuleCode();
        SizeCode51(module);
        if (!Opt.src) {
            NumberSegments();
            WriteModuleDefs51(module.content);
            EmitConstSegs51(module.content);
            if (Opt.debugPublics) {
                WriteDebugPublics51(module.content);
            } else {
                WriteDebugSymbols51(module.content, nullptr);
                WriteDebugSymbols51(module.content, GlobalSymbols);
            }
            EmitCode51(module);
            EndObject51(module);
        }
    }
    ListSymbols();
    ListModuleInfo();
    return module.modelFlags;
}

// The order matters: SelectVariant sets Opt.tamskX and the next line sets CompilerPath, and
// BuildInvocation reads both. Work files are created only after the invocation has been processed,
// so a wrong command line stops the run before any exist.
void StartRun(int argc, char **argv) {
    SetWorkDir();
    ResetBrowse();
    SelectVariant(argc > 0 ? argv[0] : "tamsk");
    CompilerPath = platform::OwnExecutablePath(argc > 0 ? argv[0] : "tamsk");
    BuildInvocation(argc, argv);
    PrintBanner();
    ProcessInvocation();
    // A source that cannot be read as a disk file ends in error 318 (missing) or 319 (a device
    // such as /dev/zero, a folder, a FIFO): no listing is left beside it (nothere.LST,
    // /dev/zero.LST). PREPRINT's text of a missing source holds the error line; beside a device or
    // a folder nothing is written.
    if (!platform::IsRegularFile(SourceName)) {
        // Set after ProcessInvocation, so that a control on the command line cannot turn the
        // listing on again.
        Opt.print = 0;
        if (platform::IsDeviceOrFolder(SourceName)) Opt.prePrint = 0;
    }
    CreateWorkFiles();
    TakeRunTime();
}

// The parse pass runs even if preprocessing counted errors; the caller tests ErrorCount after
// both.
void FrontEndPasses() {
    PreprocessPass();
    ParsePass();
}

int TamskMain(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Answered before handlers, work files or listing exist, so returning here leaves nothing to
    // clean up. SelectVariant still runs first because the banner shows the product name it
    // chooses.
    if (const platform::InfoRequest info = platform::InfoRequestOf(argc, argv); info != platform::InfoRequest::None) {
        SelectVariant(argc > 0 ? argv[0] : "tamsk");
        PrintBanner();
        if (info == platform::InfoRequest::Usage)
            PrintUsage(argc > 0 ? argv[0] : "tamsk", platform::OwnExecutablePath(argc > 0 ? argv[0] : "tamsk"));
        return 0;
    }
    InstallHandlers();
    StartRun(argc, argv);
    FrontEndPasses();
    if (ErrorCount == 0) {
        const uint8_t modelFlags = BackEndPass();
        // The second test of ErrorCount catches errors raised by the back end itself.
        if (ErrorCount == 0 && Opt.src) WriteSrcFile(modelFlags);
    }
    ReportCompletion();
    // A failed compilation leaves no output module; a file this run did not write is kept.
    if (ErrorCount > 0) {
        if (Opt.src)
            ::unlink(SrcName.c_str());
        else if (Opt.objectFile)
            ::unlink(ObjectName.c_str());
    }
    RemoveWorkFiles();
    std::fflush(stdout);
    // Errors outrank warnings: 2 errors and 5 warnings give 2, 5 warnings alone give 1, and a run
    // with neither gives 0.
    return ErrorCount ? 2 : (WarningCount ? 1 : 0);
}
