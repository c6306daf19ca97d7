// Running a tool of the tool chain as a child process: an argument vector (no shell), a work
// folder, variables added to the child's environment only, standard output and standard error
// on one pipe, and a time limit.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace touchtool {

struct ToolRun {
    bool started = false;
    int spawnError = 0;  // errno of a failed start
    std::string output;  // everything the tool wrote
    bool exited = false; // ended by itself with exitCode
    int exitCode = 0;
    int signal = 0;        // the signal that ended it
    bool timedOut = false; // ended by the runner at the time limit
};

ToolRun RunTool(const std::vector<std::string> &argv, const std::string &workFolder,
                const std::vector<std::pair<std::string, std::string>> &environment, int timeLimitSeconds);

// Starts a program without waiting for it (standard input from /dev/null); its process id, or -1
// with `spawnError` set. With `outputFile` given, the program's standard output is written to that
// file (made anew, mode 0600); otherwise it keeps the caller's.
int StartProcess(const std::vector<std::string> &argv,
                 const std::vector<std::pair<std::string, std::string>> &environment, int &spawnError,
                 const std::string &outputFile = "");

} // namespace touchtool
