// Runs a program of the tool chain as a child process (no shell), with its console output
// captured, for end-to-end tests.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ToolResult {
    int exitCode = -1;      // exit status, or 128 + signal number
    std::string output;     // stdout and stderr together
};

// The compiler's code generator does not yet have the handlers of every operator: a triple whose
// handler is still to come ends in "INTERNAL ERROR (ASMGEN - TRIPLE=...)". Tests that compile
// whole programs to check the front end skip (and say so) while their program meets one.
inline bool MeetsPendingCodegen(const ToolResult &r) {
    return r.output.find("INTERNAL ERROR (ASMGEN - TRIPLE=") != std::string::npos;
}

struct ToolRun {
    std::string program;                                 // path of the program
    std::vector<std::string> args;                       // arguments after argv[0]
    std::string argv0;                                   // argv[0]; the program path when empty
    std::string workDir;                                 // current folder of the child
    std::vector<std::pair<std::string, std::string>> env;   // variables set (value) for the child
    std::vector<std::string> unsetEnv;                   // variables removed for the child
};

// Starts the program and returns its pid; its output goes to `outputFd` (read end in *readFd).
pid_t StartTool(const ToolRun &run, int *readFd);
// Reads the child's output to its end and waits for it.
ToolResult FinishTool(pid_t pid, int readFd);
// StartTool + FinishTool.
ToolResult RunTool(const ToolRun &run);

// A fresh folder under the system temp folder, removed by the destructor.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }
    void Write(const std::string &name, const std::string &content) const;
    std::string Read(const std::string &name) const;
    bool Exists(const std::string &name) const;
    std::vector<std::string> List() const;

  private:
    std::string path_;
};

} // namespace testsupport
