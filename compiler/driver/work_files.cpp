#include "work_files.h"

#include "diagnostics.h"
#include "invocation.h"
#include "main_program.h"
#include "tamsk.h"

FILE *IntermediateFile = nullptr;
FILE *ConstInitFile = nullptr;
FILE *RamInitFile = nullptr;
FILE *PreprintFile = nullptr;

FILE *OpenWorkFile(const char *name, bool isListing) {
    FILE *f = std::fopen(name, "w+b");
    if (!f) {
        if (isListing) ReportFatal(name, 0, 3);
        ReportFatal(nullptr, 0, 8);
    }
    return f;
}

void OpenWorkFiles() {
    if (Opt.prePrint) PreprintFile = OpenWorkFile(PreprintName.c_str(), true);
    IntermediateFile = OpenWorkFile(WorkFileNames[WF_INTERMEDIATE], false);
    ConstInitFile = OpenWorkFile(WorkFileNames[WF_CONSTINIT], false);
    RamInitFile = OpenWorkFile(WorkFileNames[WF_RAMINIT], false);
}

void CloseWorkStreams() {
    for (FILE **f : {&IntermediateFile, &ConstInitFile, &RamInitFile, &PreprintFile}) {
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
}
