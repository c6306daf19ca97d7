#include "base/work_files.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/diagnostics.h"
#include "paths.h"
#include "workfile.h"

char WorkFileNames[WF_COUNT][4096];
char WorkDir[262];
char OutputTempName[4096];

FILE *IntermediateFile = nullptr;
FILE *ConstInitFile = nullptr;
FILE *RamInitFile = nullptr;
FILE *PreprintFile = nullptr;
FILE *ExpandedSourceFile = nullptr;

FILE *OpenWorkFile(const char *name, bool isListing) {
    FILE *f = std::fopen(name, "w+b");
    if (!f) {
        if (isListing) ReportFatal(name, 0, FT_CREATE);
        ReportFatal(nullptr, 0, FT_WORK_FILE);
    }
    return f;
}

void CloseWorkStreams() {
    for (FILE **f : {&ExpandedSourceFile, &IntermediateFile, &ConstInitFile, &RamInitFile, &PreprintFile}) {
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
}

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
    // A folder that exists under its name keeps it: a Linux name may hold '\'.
    dir = platform::ExistingOrNormalized(dir).substr(0, 260);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::memcpy(WorkDir, dir.c_str(), dir.size() + 1);
}

void CreateWorkFile(char *buffer) {
    if (!platform::CreateUniqueFile(WorkDir, "__TAMSK_", buffer, sizeof WorkFileNames[0]))
        ReportFatal(nullptr, 0, FT_WORK_FILE);
}

void RemoveWorkFiles() {
    CloseWorkStreams();
    if (OutputTempName[0]) {
        std::remove(OutputTempName); // an output module that was not completed
        OutputTempName[0] = '\0';
    }
    static const int order[] = {WF_CONSTINIT, WF_RAMINIT, WF_INTERMEDIATE, WF_EXPANDED};
    for (int i : order)
        if (WorkFileNames[i][0]) {
            std::remove(WorkFileNames[i]);
            WorkFileNames[i][0] = '\0';
        }
}
