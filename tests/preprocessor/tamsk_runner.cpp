#include "tamsk_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

FixtureFolder::FixtureFolder() {
    char pattern[] = "/tmp/tamsk_pp_XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    fs::copy(PREPROCESSOR_FIXTURES, path_, fs::copy_options::recursive);
}

FixtureFolder::~FixtureFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

TamskRun FixtureFolder::Run(const std::vector<std::string> &args, const std::string &subfolder,
                            const std::vector<std::pair<std::string, std::string>> &env,
                            const std::string &programPath) const {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::string dir = subfolder.empty() ? path_ : path_ + "/" + subfolder;
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        for (const auto &[name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char *> argv;
        std::string program = programPath;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string &a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    TamskRun run;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.console.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string &path, const std::string &content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

bool FileExists(const std::string &path) {
    return fs::exists(path);
}

std::vector<std::string> DiagnosticLines(const std::string &console) {
    std::vector<std::string> lines;
    std::istringstream in(console);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("***", 0) == 0) lines.push_back(line);
    return lines;
}
