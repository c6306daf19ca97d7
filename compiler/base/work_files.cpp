#include "base/work_files.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/diagnostics.h"
#include "paths.h"
#include "workfile.h"

char WorkFileNames[WF_COUNT][4096];
char WorkDir[262];
char OutputTempNames[OUT_COUNT][4096];

FILE *IntermediateFile = nullptr;
FILE *ConstInitFile = nullptr;
FILE *RamInitFile = nullptr;
FILE *PreprintFile = nullptr;
FILE *ExpandedSourceFile = nullptr;

FILE *OpenWorkFile(const char *name) {
    FILE *f = std::fopen(name, "w+b");
    if (!f) ReportFatal(nullptr, 0, FT_WORK_FILE);
    return f;
}

namespace {

// A file whose permission bits allow nobody to write it was protected on purpose: replacing it
// by rename would ignore that, so it is treated like a file that cannot be opened for writing.
bool IsWriteProtected(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void RemoveOutputTemp(OutputIndex index) {
    if (!OutputTempNames[index][0]) return;
    std::remove(OutputTempNames[index]);
    OutputTempNames[index][0] = '\0';
}

} // namespace

FILE *OpenOutputBeside(OutputIndex index, const std::string &target, const char *mode) {
    RemoveOutputTemp(index);
    if (IsWriteProtected(target)) return nullptr;
    // A device or a pipe (/dev/null, a terminal) holds nothing to keep: it is written in place.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::fopen(target.c_str(), mode);
    if (!platform::CreateUniqueFile(platform::DirName(target), platform::BaseName(target) + ".", OutputTempNames[index],
                                    sizeof OutputTempNames[index]))
        return nullptr;
    FILE *stream = std::fopen(OutputTempNames[index], mode);
    if (!stream) RemoveOutputTemp(index);
    return stream;
}

OutputCommit CommitOutput(OutputIndex index, FILE *&stream, const std::string &target) {
    // The temporary file was made private (mode 0600); the output gets the usual mode.
    bool inPlace = !OutputTempNames[index][0];
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = std::fflush(stream) == 0 && (inPlace || ::fchmod(::fileno(stream), 0666 & ~mask) == 0);
    bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    if (!written || !closed) {
        RemoveOutputTemp(index);
        return OutputCommit::WriteFailed;
    }
    if (inPlace) return OutputCommit::Done;
    if (IsWriteProtected(target) || std::rename(OutputTempNames[index], target.c_str()) != 0) {
        RemoveOutputTemp(index);
        return OutputCommit::RenameFailed;
    }
    OutputTempNames[index][0] = '\0';
    return OutputCommit::Done;
}

void DiscardOutput(OutputIndex index, FILE *&stream) {
    if (stream) std::fclose(stream);
    stream = nullptr;
    RemoveOutputTemp(index);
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
    for (int i = 0; i < OUT_COUNT; ++i) RemoveOutputTemp(static_cast<OutputIndex>(i)); // outputs not completed
    static const int order[] = {WF_CONSTINIT, WF_RAMINIT, WF_INTERMEDIATE, WF_EXPANDED};
    for (int i : order)
        if (WorkFileNames[i][0]) {
            std::remove(WorkFileNames[i]);
            WorkFileNames[i][0] = '\0';
        }
}
