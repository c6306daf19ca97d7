/*
 * Starts child programs and collects their ends on one background thread, which the first Start
 * creates. A child is filed in running_ by Start and moved to ended_ with its status by Watch,
 * where Ended finds it. mutex_ guards both maps and the stop flag. The destructor sets that flag,
 * wakes the thread and joins it, so it waits for a handler that is still running.
 */
#include "child_reaper.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>

extern char **environ;

namespace platform {

namespace {
constexpr std::chrono::milliseconds kPollInterval{50}; // between two looks at the running children
} // namespace

ChildReaper::~ChildReaper() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

pid_t ChildReaper::Start(const std::string &program, const std::vector<std::string> &argv, EndHandler onEnd,
                         const std::vector<std::string> &environment) {
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char *> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t equals = entry.find('=');
        // The name keeps its "=", so a given "PATH=/x" replaces "PATH=/bin" but leaves "PATHEXT=y"
        // alone.
        const std::string name = equals == std::string::npos ? entry : entry.substr(0, equals + 1);
        bool replaced = false;
        for (const std::string &given : environment) replaced = replaced || given.compare(0, name.size(), name) == 0;
        if (!replaced) env.push_back(*e);
    }
    for (const std::string &given : environment) env.push_back(const_cast<char *>(given.c_str()));
    env.push_back(nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    pid_t child = -1;
    // posix_spawn returns its error code, which is put into errno for the caller.
    if (const int error = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, args.data(), env.data())) {
        errno = error;
        return -1;
    }
    running_[child] = std::move(onEnd);
    if (!thread_.joinable()) thread_ = std::thread(&ChildReaper::Watch, this);
    wake_.notify_all();
    return child;
}

bool ChildReaper::Ended(pid_t child, int &status) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = ended_.find(child);
    if (it == ended_.end()) return false;
    status = it->second;
    return true;
}

void ChildReaper::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        std::vector<std::pair<pid_t, int>> gone;
        for (const auto &child : running_) {
            int status = 0;
            const pid_t r = ::waitpid(child.first, &status, WNOHANG);
            // A process that ignores SIGCHLD has its children reaped by the system: ended, status unknown.
            if (r == child.first || (r < 0 && errno == ECHILD))
                gone.emplace_back(child.first, r == child.first ? status : kStatusUnknown);
        }
        std::vector<std::pair<EndHandler, std::pair<pid_t, int>>> told;
        // A second pass, because erasing from running_ inside the loop above would invalidate its
        // iterator. The end is recorded before the handler runs, so the handler can already query
        // it with Ended.
        for (const auto &g : gone) {
            told.emplace_back(std::move(running_[g.first]), g);
            running_.erase(g.first);
            ended_[g.first] = g.second;
        }
        if (!told.empty()) {
            // Handlers run unlocked, since Start and Ended take the same mutex and would deadlock
            // if called from one.
            lock.unlock();
            for (const auto &t : told)
                if (t.first) t.first(t.second.first, t.second.second);
            lock.lock();
            // Children may have been added or a stop requested while the lock was released, so
            // both are checked again before any wait.
            continue;
        }
        // With no children the thread sleeps until Start or the destructor wakes it; otherwise it
        // polls, noticing an end up to about 50 ms late.
        if (running_.empty())
            wake_.wait(lock, [this] { return stopping_ || !running_.empty(); });
        else
            wake_.wait_for(lock, kPollInterval, [this] { return stopping_; });
    }
}

} // namespace platform
