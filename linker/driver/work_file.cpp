/*
 * Manages the single scratch file of a run through two variables, its name and its descriptor.
 * They are tested separately when closing, because the file can exist without being open: if
 * open() fails after the creation, the name still leads to its removal.
 */
#include "work_file.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "messages.h"
#include "paths.h"
#include "workfile.h"

namespace {
// A fixed array lets the signal handler unlink the file without allocating.
constexpr size_t kPathRoom = 4096;
char WorkFileName[kPathRoom];
int WorkFd = -1;
} // namespace

std::string WorkFileFolder() {
    const char *dir = std::getenv("TAMSKTMP");
    // A variable set to an empty string counts as unset.
    if (!dir || !*dir) dir = std::getenv("TMP");
    if (!dir || !*dir) return std::string();
    std::string folder = platform::NormalizeSeparators(dir);
    if (folder.back() != '/') folder += '/';
    return folder;
}

void OpenWorkFile() {
    std::string folder = WorkFileFolder();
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
    WorkFileName[0] = '\0';
}

void RemoveWorkFileOnSignal() {
    if (WorkFileName[0]) ::unlink(WorkFileName);
}

