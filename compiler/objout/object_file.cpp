/*
 * Manages a single output stream and its target name from creation to commit or discard. Writing
 * and reading the time need the stream to be open; failures to create, write or commit end in
 * Fail, which does not return.
 */
#include "objout/object_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "base/diagnostics.h"
#include "base/work_files.h"

namespace {

// FT_CREATE with this index reports "CREATING OBJECT-FILE" (index 0 is the listing).
constexpr int kCreateObjectIndex = 1;

FILE *Stream = nullptr;
std::string Target;

[[noreturn]] void Fail(FatalType type) {
    // Discards first, because the fatal report does not come back to clean up.
    DiscardObjectFile();
    ReportFatal(Target.c_str(), type == FT_CREATE ? kCreateObjectIndex : 0, type);
}

} // namespace

void CreateObjectFile(const std::string &target) {
    // Drops the temporary file of an earlier, uncommitted module before its stream is replaced.
    DiscardObjectFile();
    Target = target;
    Stream = OpenOutputBeside(OUT_OBJECT, target, "w+b");
    if (!Stream) Fail(FT_CREATE);
}

bool ObjectFileOpen() { return Stream != nullptr; }

void WriteObjectBytes(const uint8_t *data, size_t count) {
    if (std::fwrite(data, 1, count, Stream) != count) Fail(FT_WRITE);
}

uint32_t ObjectFileTime() {
    struct stat st;
    // Falls back to time 0 instead of a fatal error.
    if (::fstat(::fileno(Stream), &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_mtime);
}

void CommitObjectFile() {
    switch (CommitOutput(OUT_OBJECT, Stream, Target)) {
    case OutputCommit::Done: return;
    // Fail never returns, so this case cannot run on into the next.
    case OutputCommit::WriteFailed: Fail(FT_WRITE);
    case OutputCommit::RenameFailed: Fail(FT_CREATE);
    }
    ReportInternalError("object file: unknown commit result");
}

void DiscardObjectFile() { DiscardOutput(OUT_OBJECT, Stream); }
