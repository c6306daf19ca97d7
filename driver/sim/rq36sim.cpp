// rq36sim: the emulator/writer board for one chip of a driver folder (--driver-dir, else its own),
// played over a private Unix socket (the board link of board_link.h). It prints "ready" once it
// listens, answers the driver's frames, runs the chip's program while it runs, and on SIGTERM (or
// when the process that started it ends) prints "reports=N" and ends. With RQ36_SIM_LOG naming a file, it appends a line for each
// emulator-side request, code write and code read it gets there (tests read what the driver asked).
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board_lock.h"
#include "break_signals.h"
#include "context/jorv_info.h"
#include "emulink/board_link.h"
#include "info_request.h"
#include "paths.h"
#include "sim/s51_core.h"
#include "sim/sim_endpoint.h"

namespace {

constexpr int kExitBadInput = 2;
constexpr int kExitFailed = 1;
constexpr int kMaxClients = 8;
constexpr const char *kRequestLogVariable = "RQ36_SIM_LOG";

volatile sig_atomic_t stopRequested = 0;
void OnStop(int) { stopRequested = 1; }

class StderrNotices : public HostSink {
  public:
    void ShowMessage(const std::string &text) override { std::fprintf(stderr, "rq36sim: %s\n", text.c_str()); }
    bool AskOkCancel(const std::string &) override { return false; }
    void IdeText(const std::string &) override {}
    void Progress(ProgressEvent, int, const std::string &) override {}
};

const char kUsage[] =
    "usage: rq36sim [--driver-dir DIR] --chip NAME --socket PATH [--kind hid|scsi] "
    "[--inject busy-timeout|writer-fail|set-control-fail|no-reply|lost-at-reset|lost-at-request:N|no-stop|"
    "xram-write-fail|stuck-bit:ADDR|flaky-read:N|"
    "config-clear:MASK[@N]|marker-clear:MASK[@N]|crc-clear:MASK[@N]]...\n"
    "the driver folder: --driver-dir, else the folder rq36sim lies in\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return kExitBadInput;
}

// Binds the socket; a leftover socket that nothing answers on is replaced, anything else is kept.
int Listen(const std::string &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        std::fprintf(stderr, "rq36sim: socket name is empty or too long: %s\n", path.c_str());
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size());
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool live = S_ISSOCK(st.st_mode) && connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        close(probe);
        if (!S_ISSOCK(st.st_mode) || live) {
            std::fprintf(stderr, "rq36sim: %s exists already\n", path.c_str());
            return -1;
        }
        unlink(path.c_str());
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    mode_t old = umask(0077);
    bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    umask(old);
    if (!bound || listen(fd, kMaxClients) != 0) {
        std::fprintf(stderr, "rq36sim: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

int Serve(int listener, SimEndpoint &endpoint) {
    namespace link = platform::boardlink;
    std::vector<int> clients;
    sigset_t none;
    sigemptyset(&none);
    while (!stopRequested) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (int c : clients) fds.push_back({c, POLLIN, 0});
        const bool running = endpoint.Board().Running();
        timespec zero{0, 0};
        int ready = ppoll(fds.data(), fds.size(), running ? &zero : nullptr, &none);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return kExitFailed;
        if (ready == 0) {
            endpoint.Board().Advance();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) clients.push_back(c);
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            link::FrameHeader request, reply;
            std::vector<uint8_t> payload, answer;
            bool keep = link::ReadFrame(fds[i].fd, request, payload, 0) == link::FrameResult::Received;
            if (keep && endpoint.Handle(request, payload, reply, answer))
                keep = link::WriteFrame(fds[i].fd, reply, answer.data());
            if (!keep) {
                close(fds[i].fd);
                clients.erase(std::find(clients.begin(), clients.end(), fds[i].fd));
            }
        }
        // A board lost as it replied is gone, as one pulled out: its links close at once.
        if (endpoint.Board().Lost()) break;
    }
    for (int c : clients) close(c);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (platform::AnswerInfoRequest(argc, argv, "rq36sim", TOOLCHAIN_TOOL_VERSION, kUsage)) return 0;
    // The board goes when whoever started it goes: asked first, and the starter checked once, as
    // one that is already gone would never send the signal.
    const pid_t starter = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != starter || starter == 1) return kExitFailed;
    // A host under a file-size limit passes it on: the request log's writes fail, the board goes on.
    platform::KeepRunningPastFileSizeLimit();
    // The driver folder it lies in, as installed and in the build, unless --driver-dir names another.
    std::string driverDir = platform::DirName(platform::OwnExecutablePath("./rq36sim"));
    std::string chipName, socketPath, kind = "hid";
    SimFaults faults;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string v = argv[++i];
        if (a == "--driver-dir")
            driverDir = v;
        else if (a == "--chip")
            chipName = v;
        else if (a == "--socket")
            socketPath = v;
        else if (a == "--kind")
            kind = v;
        else if (a == "--inject") {
            if (!ParseSimFault(v, faults)) {
                std::fprintf(stderr, "rq36sim: unknown fault: %s\n", v.c_str());
                return Usage();
            }
        } else {
            return Usage();
        }
    }
    if (chipName.empty() || socketPath.empty() || (kind != "hid" && kind != "scsi")) return Usage();

    StderrNotices notices;
    IC_INFO global;
    CJorvInfo context(global, notices);
    std::string error;
    if (context.LoadDriverFolder(driverDir, error) != LoadStatus::Loaded) {
        std::fprintf(stderr, "rq36sim: %s\n", error.c_str());
        return kExitFailed;
    }
    // A chip the database does not list is named before the driver's own load would refuse it.
    CHIP_ENTRY entry;
    if (!global.ReadChipList(context.Folder().chipDb, global.chipList) || !global.FindChip(chipName, entry)) {
        std::fprintf(stderr, "rq36sim: %s is not a known chip.\n", chipName.c_str());
        return kExitFailed;
    }
    if (context.LoadChip(chipName, error) != LoadStatus::Loaded) {
        std::fprintf(stderr, "rq36sim: %s\n", error.c_str());
        return kExitFailed;
    }

    struct sigaction stop {};
    stop.sa_handler = OnStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // The CPU core starts now: a command that first needs it must still be answered in time.
    std::unique_ptr<CpuCore> core = S51Core::Start(error);
    if (!core) std::fprintf(stderr, "rq36sim: no CPU core, emulation commands will fail: %s\n", error.c_str());
    SimBoard board(SimChip::FromRecord(chipName, global), kind == "hid" ? SimKind::Hid : SimKind::Scsi, faults,
                   [&core](std::string &) { return std::move(core); });
    std::FILE *requestLog = nullptr;
    if (const char *logName = std::getenv(kRequestLogVariable); logName && *logName) {
        requestLog = std::fopen(logName, "a");
        if (!requestLog) std::fprintf(stderr, "rq36sim: cannot write %s: %s\n", logName, std::strerror(errno));
    }
    board.LogRequestsTo(requestLog);
    SimEndpoint endpoint(board, global.szICE_NAME);
    int listener = Listen(socketPath);
    if (listener < 0) return kExitFailed;
    // The lock file the board's sessions hold beside the socket goes with the board.
    std::string lockPath;
    if (!platform::SimBoardLockPath(socketPath, lockPath, error)) {
        std::fprintf(stderr, "rq36sim: %s\n", error.c_str());
        close(listener);
        unlink(socketPath.c_str());
        return kExitFailed;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int rc = Serve(listener, endpoint);
    close(listener);
    unlink(lockPath.c_str());
    unlink(socketPath.c_str());
    if (requestLog) std::fclose(requestLog);
    std::printf("reports=%llu\n", static_cast<unsigned long long>(board.reports));
    std::fflush(stdout);
    return rc;
}
