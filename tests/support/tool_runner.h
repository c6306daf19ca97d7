// The test helpers shared by every test: runs a program of the tool chain as a child process
// (no shell) with its console output captured, temporary folders, reading files, listing the
// fixtures of a folder and collecting the diagnostics a run printed.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Exit codes a child gets from a sanitizer report (the runner sets them in the child's options).
// A child that ends with one makes FinishTool throw, so no test can pass over a report.
constexpr int kAddressSanitizerExit = 99;
constexpr int kUndefinedSanitizerExit = 98;

struct ToolResult {
    int exitCode = -1;  // exit status, or 128 + signal number
    std::string output; // stdout and stderr together
};

// The compiler's code generator does not yet have the handlers of every operator: a triple whose
// handler is still to come ends in "INTERNAL ERROR (ASMGEN - TRIPLE=...)". Tests that compile
// whole programs to check the front end skip (and say so) while their program meets one.
inline bool MeetsPendingCodegen(const ToolResult &r) {
    return r.output.find("INTERNAL ERROR (ASMGEN - TRIPLE=") != std::string::npos;
}

struct ToolRun {
    std::string program;                                  // path of the program
    std::vector<std::string> args;                        // arguments after argv[0]
    std::string argv0;                                    // argv[0]; the program path when empty
    std::string workDir;                                  // current folder of the child
    std::vector<std::pair<std::string, std::string>> env; // variables set (value) for the child
    std::vector<std::string> unsetEnv;                    // variables removed for the child
};

// Starts the program and returns its pid; its output goes to `outputFd` (read end in *readFd).
pid_t StartTool(const ToolRun &run, int *readFd);
// Reads the child's output to its end and waits for it; throws on a sanitizer exit code.
ToolResult FinishTool(pid_t pid, int readFd);
// StartTool + FinishTool.
ToolResult RunTool(const ToolRun &run);
// RunTool with the child's file-size limit at `bytes`: a full disk, as far as the child can tell
// (its writes past the limit fail; the limit is set in this process around the start, which the
// child inherits).
ToolResult RunToolWithFileLimit(const ToolRun &run, unsigned long bytes);
// The file-size limit the tests give a full disk: 8 KB, which their outputs are made to pass.
constexpr unsigned long kFullDiskBytes = 8192;

// A full disk for the code this test runs in its own process: while it lives, this process's
// file-size limit is `bytes` and the limit's signal is ignored (as the programs ignore it), so a
// write past the limit fails; both are restored when it ends.
class InProcessFileLimit {
  public:
    explicit InProcessFileLimit(unsigned long bytes);
    ~InProcessFileLimit();
    InProcessFileLimit(const InProcessFileLimit &) = delete;
    InProcessFileLimit &operator=(const InProcessFileLimit &) = delete;

  private:
    unsigned long savedCurrent_;
    void (*savedHandler_)(int);
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string &path);
// The names of the folder's files that end in `suffix`, without the suffix, sorted: fixture
// lists are read from their folders so that a new fixture is never left out.
std::vector<std::string> FixtureNames(const std::string &folder, const std::string &suffix);
// The console lines that are diagnostics (beginning with "***"), without a trailing CR.
std::vector<std::string> DiagnosticLines(const std::string &console);

// A numbered diagnostic as printed ("*** ERROR C141 IN LINE 3 OF T.C: text").
struct Diagnostic {
    std::string kind; // "ERROR", "WARNING", "MESSAGE"
    int number;
    int line;
    std::string text;
};
std::vector<Diagnostic> ParseDiagnostics(const std::string &console);
// "C141@3 W235@2 ...": W for a warning, C for an error or message.
std::string DiagnosticSummary(const std::vector<Diagnostic> &diagnostics);
// A fixture name as a test name: every character other than a letter or digit becomes '_'.
std::string TestNameOf(std::string name);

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

// Whether the folder holds a work file of tamsk ("__TAMSK_..."): every run removes its own.
bool HasWorkFile(const TempDir &dir);

} // namespace testsupport
