/*
 * Starts child programs with posix_spawn, each in a process group of its own. RunTool creates a
 * pipe, spawns the tool, collects its output until end of file or the deadline, then reaps it and
 * fills a ToolRun. StartProcess returns the process id straight after the spawn and does not wait.
 * Both go through Spawn, which prepares the environment, the pointer arrays and the spawn
 * attributes.
 */
#include "core/tool_process.h"

#include "core/files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char **environ;

namespace touchtool {

// The pipe is read in pieces of this size.
constexpr size_t kReadPiece = 8192;

// The runner's environment with the given variables set.
static std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>> &vars) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        bool replaced = false;
        // strncmp matching the full name ensures that the character behind it can be read, and '='
        // there rules out longer names: "PATH" replaces "PATH=/bin" but not "PATHEXT=x". Dropping
        // the inherited entry avoids two definitions of one variable.
        for (const auto &[name, value] : vars)
            replaced = replaced || (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=');
        if (!replaced) env.emplace_back(*e);
    }
    for (const auto &[name, value] : vars) env.push_back(name + "=" + value);
    return env;
}

static std::vector<char *> Pointers(std::vector<std::string> &texts) {
    std::vector<char *> out;
    // The pointers lead into the strings' own buffers, so the strings must stay alive and
    // unchanged until the spawn has returned.
    for (std::string &t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Spawns with the given file actions; the child is the leader of its own process group, with no
// signal blocked.
static int Spawn(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>> &vars,
                 posix_spawn_file_actions_t *actions, pid_t &pid) {
    std::vector<std::string> env = ChildEnvironment(vars);
    std::vector<char *> argp = Pointers(argv), envp = Pointers(env);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child takes the signals the program may block for its own cleanup.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    // Group 0 makes the child's process id its group id as well, which is what lets RunTool kill
    // the tool and its descendants with a negative pid.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    // posix_spawn does not search PATH, so argv[0] must be a path. It returns the error number
    // instead of setting errno.
    int rc = posix_spawn(&pid, argp[0], actions, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    return rc;
}

ToolRun RunTool(const std::vector<std::string> &argv, const std::string &workFolder,
                const std::vector<std::pair<std::string, std::string>> &environment, int timeLimitSeconds) {
    ToolRun run;
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of child programs; a stray copy of the write
    // end would hold back the end of file that the read loop waits for. The dup2 copies on 1 and 2
    // stay open in the tool.
    if (argv.empty() || ::pipe2(fds, O_CLOEXEC) != 0) {
        run.spawnError = errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The folder changes before the program is executed, so a relative argv[0] is resolved from
    // the work folder.
    if (!workFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    pid_t pid = -1;
    int rc = 0;
    StartHeldChildGroup([&] {
        rc = Spawn(argv, environment, &actions, pid);
        return rc == 0 ? pid : -1;
    });
    // The parent's write end must be closed before reading starts, or read would never report end
    // of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        run.spawnError = rc;
        return run;
    }
    run.started = true;
    // One deadline covers both reading and waiting, and the steady clock is immune to changes of
    // the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    auto remainingMs = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait forever, hence the floor of 0.
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    };
    char piece[kReadPiece];
    for (;;) {
        struct pollfd p = {fds[0], POLLIN, 0};
        int ready = ::poll(&p, 1, remainingMs());
        if (ready < 0 && errno == EINTR) continue;
        // 0 means the deadline has passed; a poll error other than EINTR is handled in the same
        // way, so the tool is killed below.
        if (ready <= 0) {
            run.timedOut = true;
            break;
        }
        ssize_t n = ::read(fds[0], piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        // End of file comes only once every process holding the write end has closed it, including
        // children the tool left behind.
        if (n <= 0) break;
        run.output.append(piece, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (run.timedOut) ::kill(-pid, SIGKILL);
    for (;;) {
        // A tool may close its output and keep running, so the wait polls every 5 ms until the
        // deadline. After a kill the flag is set and waitpid may block.
        pid_t done = ::waitpid(pid, &status, run.timedOut ? 0 : WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        if (done != 0) continue;
        if (remainingMs() == 0) {
            run.timedOut = true;
            ::kill(-pid, SIGKILL);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    LetGoChildGroup(pid);
    if (WIFEXITED(status)) {
        // A run past the limit is not reported as exited, even if the tool ended by itself just
        // before the kill; exitCode is filled in all the same.
        run.exited = !run.timedOut;
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

int StartProcess(const std::vector<std::string> &argv,
                 const std::vector<std::pair<std::string, std::string>> &environment, int &spawnError,
                 const std::string &outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // O_NOFOLLOW makes the open, and with it the spawn, fail when the file name is a symbolic
    // link. Mode 0600 applies only when the file is created. Standard error stays the caller's.
    if (!outputFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW,
                                         0600);
    pid_t pid = -1;
    spawnError = argv.empty() ? EINVAL : Spawn(argv, environment, &actions, pid);
    posix_spawn_file_actions_destroy(&actions);
    return spawnError == 0 ? pid : -1;
}

} // namespace touchtool
