/*
 * Runs rq36sim as a child process and publishes its socket through RQ36_BOARD. The constructor
 * starts the process with its output going to a file, and WaitUntilReady polls that file for the
 * ready line. End stops and reaps the child; pid_ is positive only while there is a child to end.
 */
#include "core/simulated_board.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "core/tool_process.h"

namespace touchtool {

namespace {
// How long rq36sim may take to report ready, and how often its output is looked at meanwhile.
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kPollStep = std::chrono::milliseconds(20);
} // namespace

SimulatedBoard::SimulatedBoard(const std::string &appFolder, const std::string &device)
    : folder_(GetTempFolder(), "rq36sim_") {
    if (!folder_.ok()) throw std::runtime_error("no private folder for rq36sim");
    std::string socket = JoinPath(folder_.path(), "board");
    std::string output = JoinPath(folder_.path(), "output");
    int spawnError = 0;
    // An interruption asks the board to end, so that it removes its CPU core's folder itself.
    pid_ = StartHeldChildGroup(
        [&] {
            return StartProcess(
                {JoinPath(appFolder, "rq36sim"), "--driver-dir", appFolder, "--chip", device, "--socket", socket}, {},
                spawnError, output);
        },
        ChildEnding::kTerminate);
    if (pid_ < 0) throw std::runtime_error("rq36sim cannot be started: " + std::string(std::strerror(spawnError)));
    // A throw from here skips the destructor, so WaitUntilReady must clean up the child itself.
    // The variable is set afterwards, so a failed start leaves it as it was.
    WaitUntilReady(output);
    ::setenv("RQ36_BOARD", ("sim:" + socket).c_str(), 1);
}

// Runs before folder_ is destroyed, so the board has ended while its socket folder still exists.
SimulatedBoard::~SimulatedBoard() { End(); }

void SimulatedBoard::WaitUntilReady(const std::string &output) {
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    for (;;) {
        std::string text;
        ReadWholeFile(output, text);
        // The added newline lets a first line match, and the closing one rejects a half-written
        // line or "not ready".
        if (("\n" + text).find("\nready\n") != std::string::npos) return;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            LetGoChildGroup(pid_);
            // The child is already reaped; clearing the number keeps End from signalling a process
            // that may since have received it.
            pid_ = -1;
            throw std::runtime_error("rq36sim ended before it was ready: " + text);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            End();
            throw std::runtime_error("rq36sim did not report ready");
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

void SimulatedBoard::End() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    LetGoChildGroup(pid_);
    pid_ = -1;
}

} // namespace touchtool
