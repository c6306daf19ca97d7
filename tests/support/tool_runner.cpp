/*
 * Runs a program as a child process with its console output captured, and handles the files and
 * console text around such runs. A run has two halves: StartTool builds arguments and environment,
 * spawns the child and hands back its pid and the read end of a pipe; FinishTool must then get
 * both once, as it drains and closes the pipe and reaps the child. RunToolWithFileLimit works
 * between the halves to put this process's limit back. TempDir owns a folder for its lifetime, and
 * the diagnostic functions work on captured text alone.
 */
#include "tool_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char **environ;

namespace testsupport {

namespace {

// The sanitizer options a child gets on top of any it inherits: a report ends it with its own
// exit code, never with the 1 that tamsk gives for warnings. Later options override earlier ones.
const std::pair<const char *, std::string> kSanitizerOptions[] = {
    {"ASAN_OPTIONS", "exitcode=" + std::to_string(kAddressSanitizerExit)},
    {"UBSAN_OPTIONS", "halt_on_error=1:exitcode=" + std::to_string(kUndefinedSanitizerExit)},
};

// Inherited entries that the run unsets or sets itself are dropped first, so no name the run sets
// appears twice. A name in both lists ends up set, because the run's own values are added after
// the dropping.
std::vector<std::string> BuildEnvironment(const ToolRun &run) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto &u : run.unsetEnv) drop |= (u == name);
        for (const auto &kv : run.env) drop |= (kv.first == name);
        if (!drop) env.push_back(entry);
    }
    for (const auto &kv : run.env) env.push_back(kv.first + "=" + kv.second);
    // This comes last so that the options also extend a value the run has set:
    // "ASAN_OPTIONS=detect_leaks=0" becomes "ASAN_OPTIONS=detect_leaks=0:exitcode=99". An entry
    // with an empty value gets no leading colon.
    for (const auto &[name, options] : kSanitizerOptions) {
        std::string prefix = std::string(name) + "=";
        auto it = std::find_if(env.begin(), env.end(), [&](const std::string &e) { return e.rfind(prefix, 0) == 0; });
        if (it == env.end())
            env.push_back(prefix + options);
        else
            *it += (it->size() > prefix.size() ? ":" : "") + options;
    }
    return env;
}

// Empties the folder before removing it, since rmdir refuses one that still has entries. Errors
// are ignored, so a path that does not exist is no failure.
void RemoveTree(const std::string &path) {
    if (DIR *d = ::opendir(path.c_str())) {
        while (struct dirent *e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string full = path + "/" + name;
            struct stat st;
            // lstat does not follow links: a symbolic link to a folder is unlinked itself, and the
            // folder it points to keeps its content.
            if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                RemoveTree(full);
            else
                ::unlink(full.c_str());
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

} // namespace

pid_t StartTool(const ToolRun &run, int *readFd) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams share one pipe, so the output keeps the order in which the child wrote it.
    // Standard input is /dev/null, so a child that reads it meets the end of file instead of
    // waiting.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!run.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workDir.c_str());

    // The pointer arrays below point into these strings, so the vectors must stay unchanged and
    // alive until posix_spawn returns. Both arrays end with a null pointer, as the call requires.
    std::vector<std::string> argStrings;
    argStrings.push_back(run.argv0.empty() ? run.program : run.argv0);
    argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
    std::vector<char *> argv;
    for (auto &a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = BuildEnvironment(run);
    std::vector<char *> envp;
    for (auto &e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid;
    int rc = posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent's copy of the write end is closed after the spawn, whether it worked or not;
    // while it stayed open, FinishTool would never read an end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns the error number itself instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + run.program + ": " + std::strerror(rc));
    }
    *readFd = fds[0];
    return pid;
}

// Reads to the end of file before waiting: a child with more output than the pipe holds would
// block in its write, and waiting first would then never end.
ToolResult FinishTool(pid_t pid, int readFd) {
    ToolResult result;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(readFd, buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
    ::close(readFd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by signal 11 gives 139, the way a shell reports it.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    if (result.exitCode == kAddressSanitizerExit || result.exitCode == kUndefinedSanitizerExit)
        throw std::runtime_error("sanitizer report in the child (exit " + std::to_string(result.exitCode) + "):\n" +
                                 result.output);
    return result;
}

ToolResult RunTool(const ToolRun &run) {
    int fd;
    pid_t pid = StartTool(run, &fd);
    return FinishTool(pid, fd);
}

ToolResult RunToolWithFileLimit(const ToolRun &run, unsigned long bytes) {
    struct rlimit saved;
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) throw std::runtime_error("getrlimit(RLIMIT_FSIZE) failed");
    struct rlimit limited = saved;
    // Only the soft limit is lowered; an unprivileged process may raise it again up to the hard
    // limit, which makes the restoring possible.
    limited.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
    int fd = -1;
    const pid_t pid = StartTool(run, &fd);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    return FinishTool(pid, fd);
}

InProcessFileLimit::InProcessFileLimit(unsigned long bytes) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("getrlimit(RLIMIT_FSIZE) failed");
    savedCurrent_ = limit.rlim_cur;
    // The default action of SIGXFSZ ends the process. Ignoring it before the limit drops makes a
    // write past the limit fail with an error instead.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
}

// Takes the hard limit as it is now and puts back only the soft one, before the signal gets its
// earlier handler again.
InProcessFileLimit::~InProcessFileLimit() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = savedCurrent_;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, savedHandler_);
}

TempDir::TempDir() {
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/toolchain-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() { RemoveTree(path_); }

void TempDir::Write(const std::string &name, const std::string &content) const {
    std::ofstream out(File(name), std::ios::binary);
    out << content;
}

std::string TempDir::Read(const std::string &name) const { return ReadFile(File(name)); }

bool TempDir::Exists(const std::string &name) const {
    struct stat st;
    return ::stat(File(name).c_str(), &st) == 0;
}

namespace {

// Names come in the order readdir gives them, which is unspecified. A folder that cannot be opened
// looks like an empty one.
std::vector<std::string> FolderEntries(const std::string &path) {
    std::vector<std::string> names;
    if (DIR *d = ::opendir(path.c_str())) {
        while (struct dirent *e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

} // namespace

std::vector<std::string> TempDir::List() const { return FolderEntries(path_); }

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// With suffix ".c", "loop.c" gives "loop"; a file named just ".c" is left out, as its name would
// be empty.
std::vector<std::string> FixtureNames(const std::string &folder, const std::string &suffix) {
    std::vector<std::string> names;
    for (const std::string &n : FolderEntries(folder))
        if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(n.substr(0, n.size() - suffix.size()));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Diagnostic> ParseDiagnostics(const std::string &console) {
    std::vector<Diagnostic> out;
    // The file name runs to the first colon. The dot does not match a carriage return, so the text
    // comes without a trailing one. Diagnostics without a line number do not match;
    // DiagnosticLines keeps those too.
    static const std::regex re(R"(\*\*\* (ERROR|WARNING|MESSAGE) C(\d+) IN LINE (\d+) OF [^:]*: (.*))");
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, re)) out.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), m[4]});
    }
    return out;
}

std::string DiagnosticSummary(const std::vector<Diagnostic> &diagnostics) {
    std::string s;
    for (const Diagnostic &d : diagnostics) {
        if (!s.empty()) s += ' ';
        s += (d.kind == "WARNING" ? "W" : "C") + std::to_string(d.number) + "@" + std::to_string(d.line);
    }
    return s;
}

std::string TestNameOf(std::string name) {
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

std::vector<std::string> DiagnosticLines(const std::string &console) {
    std::vector<std::string> lines;
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("***", 0) == 0) lines.push_back(line);
    }
    return lines;
}

bool HasWorkFile(const TempDir &dir) {
    // Searching backwards from position 0 can match only at the start of the name.
    for (const std::string &name : dir.List())
        if (name.rfind("__TAMSK_", 0) == 0) return true;
    return false;
}

} // namespace testsupport
