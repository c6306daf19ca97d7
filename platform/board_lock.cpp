#include "board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// The locks this process holds, by the locked file's device and inode; an entry whose lock has
// ended is taken anew. A lock never touches this list when it ends: it may end with a static object
// (the loaded driver) after the list is gone.
using FileIdentity = std::pair<dev_t, ino_t>;
std::mutex gMutex;
std::map<FileIdentity, std::weak_ptr<BoardLock>> gHeld;

constexpr const char *kDeviceNodePrefix = "/dev/";

} // namespace

bool IsDeviceNode(const std::string &path) { return path.rfind(kDeviceNodePrefix, 0) == 0; }

bool IsBoardInUse(const std::string &error) { return error.rfind(kBoardInUse, 0) == 0; }

bool SimBoardLockPath(const std::string &socketPath, std::string &lockPath, std::string &error) {
    char resolved[PATH_MAX];
    if (!::realpath(socketPath.c_str(), resolved)) {
        error = "cannot connect to the simulated board at " + socketPath + ": " + std::strerror(errno);
        return false;
    }
    lockPath = std::string(resolved) + kSimBoardLockSuffix;
    return true;
}

std::shared_ptr<BoardLock> BoardLock::Acquire(const std::string &path, bool create, std::string &error) {
    std::lock_guard<std::mutex> guard(gMutex);
    const int fd = create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)
                          : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error = "cannot open " + path + " to hold the board: " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    std::weak_ptr<BoardLock> &entry = gHeld[{st.st_dev, st.st_ino}];
    if (std::shared_ptr<BoardLock> held = entry.lock()) {
        ::close(fd); // this process holds the board already, through another path or collection
        return held;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? std::string(kBoardInUse) + ": " + path
                                     : "cannot lock " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<BoardLock> lock(new BoardLock(fd));
    entry = lock;
    return lock;
}

BoardLock::~BoardLock() { ::close(fd_); } // closing the last descriptor releases the lock

} // namespace platform
