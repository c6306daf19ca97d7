// Programs a library starts and does not wait for. A thread of the reaper waits for each child,
// so no ended child stays behind as a zombie, and records its end (the wait status) for the
// starter, which may also be told at once. Children still running when the reaper goes are left
// to the process.
#pragma once
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class ChildReaper {
  public:
    using EndHandler = std::function<void(pid_t child, int status)>;
    static constexpr int kStatusUnknown = -1; // the system reaped the child (SIGCHLD ignored)

    ChildReaper() = default;
    ~ChildReaper();
    ChildReaper(const ChildReaper &) = delete;
    ChildReaper &operator=(const ChildReaper &) = delete;

    // Starts the program with the argument vector (its first element is the program's name, no
    // shell) and this process's environment, in which each "NAME=VALUE" of `environment` takes the
    // place of the variable NAME or is added. The child's id, or -1 (errno saying why) when it
    // cannot be started. `onEnd`, when given, is called on the reaper's thread once the child has
    // ended.
    pid_t Start(const std::string &program, const std::vector<std::string> &argv, EndHandler onEnd = nullptr,
                const std::vector<std::string> &environment = {});
    // True once the child has ended and was reaped; `status` then holds its wait status.
    bool Ended(pid_t child, int &status) const;

  private:
    void Watch();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<pid_t, EndHandler> running_;
    std::map<pid_t, int> ended_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace platform
