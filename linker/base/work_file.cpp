/*
 * Keeps a single temporary file that is written in sequence, rewound and read back through one
 * descriptor. OpenWorkFile must come first and CloseWorkFile removes the file; a failed write,
 * rewind or read ends in FatalError with the file's name in MsgContext.
 */
#include "base/work_file.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/messages.h"
#include "paths.h"
#include "workfile.h"

namespace {
using platform::kPathRoom;
char WorkFileName[kPathRoom];
int WorkFd = -1;
} // namespace

std::string WorkFileFolder() {
    const char *dir = std::getenv("TAMSKTMP");
    if (!dir || !*dir) dir = std::getenv("TMP");
    if (!dir || !*dir) return std::string();
    std::string folder = platform::ExistingOrNormalized(dir);
    if (folder.back() != '/') folder += '/';
    return folder;
}

void OpenWorkFile() {
    std::string folder = WorkFileFolder();
    // Set before the attempt, because FatalError does not return and its report takes the details
    // from MsgContext.
    MsgContext.ioError = kIoCannotCreate;
    MsgContext.currentName = folder;
    if (!platform::CreateUniqueFile(folder, "__FENNIC_", WorkFileName, kPathRoom)) FatalError(kFatalWorkFileIo);
    WorkFd = ::open(WorkFileName, O_RDWR);
    if (WorkFd < 0) {
        MsgContext.currentName = WorkFileName;
        FatalError(kFatalWorkFileIo);
    }
}

void CloseWorkFile() {
    if (WorkFd >= 0) ::close(WorkFd);
    WorkFd = -1;
    if (WorkFileName[0]) ::unlink(WorkFileName);
    // With the name and the descriptor cleared, a second call does nothing.
    WorkFileName[0] = '\0';
}

namespace {
[[noreturn]] void WorkFileFailed() {
    MsgContext.ioError = kIoWriteFailed;
    MsgContext.currentName = WorkFileName;
    FatalError(kFatalWorkFileIo);
}
} // namespace

void WriteWorkFile(const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        // write may accept only part of the data, so the loop goes on from there; a file that is
        // not open counts as a failure.
        ssize_t n = WorkFd < 0 ? -1 : ::write(WorkFd, p, size);
        if (n <= 0) WorkFileFailed();
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void RewindWorkFile() {
    if (WorkFd < 0 || ::lseek(WorkFd, 0, SEEK_SET) != 0) WorkFileFailed();
}

size_t ReadWorkFile(void *data, size_t size) {
    char *p = static_cast<char *>(data);
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(WorkFd, p + got, size - got);
        if (n < 0) WorkFileFailed();
        // End of the file: the caller sees a count below size.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

void RemoveWorkFileOnSignal() {
    if (WorkFileName[0]) ::unlink(WorkFileName);
}
