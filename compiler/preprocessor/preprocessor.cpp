// The preprocessor pass: the reader plug-in, the expanded-text work file, the main source.
#include "preprocessor/preprocessor.h"

#include <cstdio>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/run_info.h"
#include "dynlib.h"

#include "base/records.h"
#include "base/work_files.h"
#include "paths.h"
#include "preprocessor/preprocessor_state.h"

bool ReaderPluginUsed = false;

namespace {

platform::DynamicLibrary Plugin;

// The plug-in is named after the compiler's own file, its extension replaced by "_RD.so". A
// missing library, or one without all three entry points, leaves reading to the disk.
void LoadReaderPlugin() {
    std::string path = CompilerPath;
    size_t dot = path.rfind('.');
    size_t sep = path.find_last_of("/\\");
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) path.erase(dot);
    path += "_RD.so";
    if (!Plugin.Open(path)) return;
    PluginOpen = reinterpret_cast<RdrOpenFn>(Plugin.Symbol("RdrOpen"));
    PluginLine = reinterpret_cast<RdrLineFn>(Plugin.Symbol("RdrLine"));
    PluginClose = reinterpret_cast<RdrCloseFn>(Plugin.Symbol("RdrClose"));
    if (!PluginOpen || !PluginLine || !PluginClose) {
        Plugin.Close();
        return;
    }
    PluginActive = true;
    ReaderPluginUsed = true;
}

void UnloadReaderPlugin() {
    Plugin.Close();
    PluginActive = false;
}

} // namespace

void PreprocessPass() {
    std::string source = platform::ResolveCaseBlind(SourceName);
    if (Opt.noPreprocess) {
        // The source is read as it stands, as if it were expanded text.
        ExpandedSourceFile = std::fopen(source.c_str(), "r");
        if (!ExpandedSourceFile) ReportFatal(SourceName.c_str(), 0, FT_NO_INPUT);
        if (Opt.browse) RegisterBrowseFile(source.c_str(), 1);
        return;
    }
    LoadReaderPlugin();
    StartExpandedText();
    ExpandedSourceFile = OpenWorkFile(WorkFileNames[WF_EXPANDED]);
    MainSourceName = source;
    InitPreprocessor();
    ResetConditionals();
    if (!OpenSourceFile(source, true)) PreprocessText();
    EndExpandedText();
    ResetMacroTable();
    ArenaFree(POOL_PASS);
    std::rewind(ExpandedSourceFile);
    UnloadReaderPlugin();
}

void ResetPreprocessor() {
    ResetInput();
    ResetMacroTable();
    ResetConditionals();
    UnloadReaderPlugin();
    ReaderPluginUsed = false;
    MainSourceName.clear();
    EnvIncludeDirs.clear();
    ArenaFree(POOL_PASS);
}
