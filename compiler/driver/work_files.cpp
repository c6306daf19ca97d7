/*
 * Opens the parse pass's temporary streams and the preprocessor listing, and closes them together
 * through shared global pointers that are null while closed.
 */
#include "work_files.h"

#include "diagnostics.h"
#include "invocation.h"
#include "main_program.h"
#include "preprocessor.h"
#include "tamsk.h"

FILE *IntermediateFile = nullptr;
FILE *ConstInitFile = nullptr;
FILE *RamInitFile = nullptr;
FILE *PreprintFile = nullptr;
FILE *ExpandedSourceFile = nullptr;

FILE *OpenWorkFile(const char *name, bool isListing) {
    FILE *f = std::fopen(name, "w+b");
    if (!f) {
        if (isListing) ReportFatal(name, 0, 3);
        ReportFatal(nullptr, 0, 8);
    }
    return f;
}

void OpenWorkFiles() {
    // Must come before the prePrint test below, so that no preprocessor listing is opened when a
    // reader plugin is used.
    if (ReaderPluginUsed) {
        Opt.prePrint = 0;
        Opt.listInclude = 0;
    }
    if (Opt.prePrint) PreprintFile = OpenWorkFile(PreprintName.c_str(), true);
    IntermediateFile = OpenWorkFile(WorkFileNames[WF_INTERMEDIATE], false);
    ConstInitFile = OpenWorkFile(WorkFileNames[WF_CONSTINIT], false);
    RamInitFile = OpenWorkFile(WorkFileNames[WF_RAMINIT], false);
}

void CloseWorkStreams() {
    // Holds the addresses of the globals so each can be reset to null, which makes a repeated call
    // harmless.
    for (FILE **f : {&ExpandedSourceFile, &IntermediateFile, &ConstInitFile, &RamInitFile, &PreprintFile}) {
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
}
