#include "objout/object_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "base/diagnostics.h"
#include "base/work_files.h"
#include "paths.h"
#include "workfile.h"

namespace {

// FT_CREATE with this index reports "CREATING OBJECT-FILE" (index 0 is the listing).
constexpr int kCreateObjectIndex = 1;

FILE *Stream = nullptr;
std::string Target;

[[noreturn]] void Fail(FatalType type) {
    DiscardObjectFile();
    ReportFatal(Target.c_str(), type == FT_CREATE ? kCreateObjectIndex : 0, type);
}

// A file whose permission bits allow nobody to write it was protected on purpose: replacing it
// by rename would ignore that, so it is treated like a file that cannot be opened for writing.
bool IsWriteProtected(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

void CreateObjectFile(const std::string &target) {
    DiscardObjectFile();
    Target = target;
    if (IsWriteProtected(target)) Fail(FT_CREATE);
    if (!platform::CreateUniqueFile(platform::DirName(target), platform::BaseName(target) + ".", OutputTempName,
                                    sizeof OutputTempName))
        Fail(FT_CREATE);
    Stream = std::fopen(OutputTempName, "w+b");
    if (!Stream) Fail(FT_CREATE);
}

bool ObjectFileOpen() { return Stream != nullptr; }

void WriteObjectBytes(const uint8_t *data, size_t count) {
    if (std::fwrite(data, 1, count, Stream) != count) Fail(FT_WRITE);
}

uint32_t ObjectFileTime() {
    struct stat st;
    if (::fstat(::fileno(Stream), &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_mtime);
}

void CommitObjectFile() {
    // The temporary file was made private (mode 0600); the object file gets the usual mode.
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = std::fflush(Stream) == 0 && ::fchmod(::fileno(Stream), 0666 & ~mask) == 0;
    bool closed = std::fclose(Stream) == 0;
    Stream = nullptr;
    if (!written || !closed) Fail(FT_WRITE);
    if (IsWriteProtected(Target) || std::rename(OutputTempName, Target.c_str()) != 0) Fail(FT_CREATE);
    OutputTempName[0] = '\0';
}

void DiscardObjectFile() {
    if (Stream) {
        std::fclose(Stream);
        Stream = nullptr;
    }
    if (OutputTempName[0]) {
        std::remove(OutputTempName);
        OutputTempName[0] = '\0';
    }
}
