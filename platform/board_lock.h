// One session per board: an advisory lock (flock) on the board's device node, or on the lock file
// beside the simulated board's socket, held while this process uses the board. A second process
// is refused with "board in use" and sends the board nothing. The lock follows the board, not the
// spelling of its path: a device node is locked itself (flock holds its inode), the simulated
// board's lock file sits beside its socket's resolved path, so a symlink or another spelling of
// either meets the same lock. Inside one process the locks of a board are shared (by the node's
// device and inode): a board's collections may be one node.
#pragma once
#include <memory>
#include <string>

namespace platform {

constexpr const char *kBoardInUse = "board in use";
constexpr const char *kSimBoardLockSuffix = ".lock"; // beside the simulated board's socket

// A system board's device node (under /dev/), which its session holds; the simulated board's
// collections and devices are none (its socket's lock file is held instead).
bool IsDeviceNode(const std::string &path);
// The refusal of Acquire when another process holds the lock.
bool IsBoardInUse(const std::string &error);
// The lock file of the simulated board listening at `socketPath`: the socket's resolved path (every
// symlink and "." or ".." taken out) with kSimBoardLockSuffix; false with `error` when the socket
// is not there.
bool SimBoardLockPath(const std::string &socketPath, std::string &lockPath, std::string &error);

class BoardLock {
  public:
    // The lock of `path` (opened read-only, or created mode 0600 when `create`), or null with
    // `error` ("board in use: PATH" when another process holds it).
    static std::shared_ptr<BoardLock> Acquire(const std::string &path, bool create, std::string &error);
    ~BoardLock();
    BoardLock(const BoardLock &) = delete;
    BoardLock &operator=(const BoardLock &) = delete;

  private:
    explicit BoardLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace platform
