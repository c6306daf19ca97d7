#include "board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace platform {

namespace {

// The locks this process holds, by path; an entry whose lock has ended is taken anew. A lock
// never touches this list when it ends: it may end with a static object (the loaded driver)
// after the list is gone.
std::mutex gMutex;
std::map<std::string, std::weak_ptr<BoardLock>> gHeld;

constexpr const char *kDeviceNodePrefix = "/dev/";

} // namespace

bool IsDeviceNode(const std::string &path) { return path.rfind(kDeviceNodePrefix, 0) == 0; }

bool IsBoardInUse(const std::string &error) { return error.rfind(kBoardInUse, 0) == 0; }

std::shared_ptr<BoardLock> BoardLock::Acquire(const std::string &path, bool create, std::string &error) {
    std::lock_guard<std::mutex> guard(gMutex);
    if (std::shared_ptr<BoardLock> held = gHeld[path].lock()) return held;
    const int fd = create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)
                          : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open " + path + " to hold the board: " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? std::string(kBoardInUse) + ": " + path
                                     : "cannot lock " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<BoardLock> lock(new BoardLock(fd));
    gHeld[path] = lock;
    return lock;
}

BoardLock::~BoardLock() { ::close(fd_); } // closing the last descriptor releases the lock

} // namespace platform
