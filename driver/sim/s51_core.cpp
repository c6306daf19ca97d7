/*
 * Runs an s51 simulator as a child process and drives its text console over two pipes. Memory
 * writes, resets, breakpoints and program counter changes are queued, and Command sends what is
 * queued ahead of its own text, so call order is kept. Command ends its text with a marker
 * expression, and Exchange reads until the marker's value comes back, which cuts the console's
 * stream into one output per command. LoadCode, Read, GetPc and Run build on Command. Start hands
 * out a core once the console has answered; the destructor ends the child and removes the
 * temporary folder.
 */
#include "sim/s51_core.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char **environ;

namespace {

// Added to the running marker_ count, so successive markers differ and a late answer is not taken
// for a newer one. With marker_ at 0 the next value is 700000001, sent as `expr 700000000+1`.
constexpr unsigned kMarkerBase = 700000000;
constexpr size_t kBytesPerLine = 16; // dump lines and HEX records
constexpr int kStopWaitMs = 2000;
// s51's stop reasons as it prints them.
constexpr const char *kStopBreakpoint = "(104)";
constexpr const char *kStopStepped = "(109)";
constexpr const char *kCodeFile = "code.hex";

const char *SpaceName(CpuSpace space) {
    switch (space) {
    case CpuSpace::Iram: return "iram";
    case CpuSpace::Xram: return "xram";
    case CpuSpace::Sfr: return "sfr";
    }
    return "iram";
}

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// The console echoes every command as it reads it, and the echo may be cut by other commands'
// output: a marker is an expression whose echo never holds its value, so the value's line is the
// marker's alone.
std::string MarkerCommand(const std::string &value) { return "expr " + std::to_string(std::stoul(value) - 1) + "+1\n"; }

// A line of "dump /h": the address, then `count` bytes of two digits, each after one blank.
bool DumpLine(const std::string &line, uint32_t &address, size_t count, uint8_t *out) {
    if (line.compare(0, 2, "0x") != 0) return false;
    size_t at = 2;
    while (at < line.size() && std::isxdigit(static_cast<unsigned char>(line[at]))) ++at;
    if (at == 2) return false;
    address = static_cast<uint32_t>(std::strtoul(line.c_str() + 2, nullptr, 16));
    // Each byte takes three characters. For `0x30 0A FF` and a count of 2, `at` goes from 4 to 7
    // to 10, the line's end, and out gets 0A and FF.
    for (size_t i = 0; i < count; ++i, at += 3) {
        if (at + 2 >= line.size() || line[at] != ' ' || !std::isxdigit(static_cast<unsigned char>(line[at + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(line[at + 2])))
            return false;
        out[i] = static_cast<uint8_t>(std::strtoul(line.substr(at + 1, 2).c_str(), nullptr, 16));
    }
    return at >= line.size() || line[at] == ' ';
}

// Goes on after a signal or a short write. The console pipe is non-blocking, so a full pipe gives
// false; the destructor ignores that, as it can fall back on SIGKILL.
bool WriteAll(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// One Intel HEX data record.
std::string HexRecord(uint32_t address, const uint8_t *bytes, size_t count) {
    char text[16];
    // The checksum covers the count, both address bytes, the record type (0, so it adds nothing)
    // and the data. One byte 02 at 0x0010 sums to 0x13 and gives `:0100100002ED`.
    unsigned sum = static_cast<unsigned>(count) + ((address >> 8) & 0xFF) + (address & 0xFF);
    std::snprintf(text, sizeof text, ":%02X%04X00", static_cast<unsigned>(count & 0xFF), address & 0xFFFF);
    std::string line = text;
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%02X", bytes[i]);
        line += text;
        sum += bytes[i];
    }
    // The outer mask turns 0x100 into 00 when the sum's low byte is zero; without it three digits
    // would be printed.
    std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + text + "\n";
}

} // namespace

std::unique_ptr<S51Core> S51Core::Start(std::string &error) {
    // A console write to an s51 that has gone must fail, not end this process.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    // Close-on-exec keeps the child from inheriting these descriptors; the copies adddup2 makes on
    // 0, 1 and 2 stay open in it.
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return nullptr;
    }
    const char *program = std::getenv(kS51Variable);
    if (!program || !*program) program = kS51Program;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<std::string> args = {program, "-t", "8052", "-q", "-b", "-c", "-"};
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, hence strerror(rc) below. argv points into
    // args, which must stay unchanged until this call is done.
    int rc = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here: while this process held out[1], a read would not report
    // the end of output after s51 exits.
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        error = std::string("cannot start ") + program + ": " + std::strerror(rc);
        close(in[1]);
        close(out[0]);
        return nullptr;
    }
    // With a full pipe a write now returns EAGAIN instead of blocking, so Exchange can go back to
    // reading the output that s51 is waiting to get rid of.
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/rq36sim.XXXXXX";
    if (!mkdtemp(folder.data())) folder.clear();
    // Made before the folder check, so that each failure return from here on destroys the core,
    // which ends the child and closes both pipes.
    std::unique_ptr<S51Core> core(new S51Core(pid, in[1], out[0], folder));
    if (folder.empty()) {
        error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return nullptr;
    }
    std::string banner;
    // The empty command sends just a marker. Its answer shows that s51 is up, and the start-up
    // text lands in banner instead of in the first real command's output.
    if (!core->Command("", banner)) {
        error = std::string(program) + " does not answer on its console";
        return nullptr;
    }
    return core;
}

S51Core::~S51Core() {
    if (!folder_.empty()) {
        unlink((folder_ + "/" + kCodeFile).c_str());
        rmdir(folder_.c_str());
    }
    WriteAll(toChild_, "kill\n");
    close(toChild_);
    close(fromChild_);
    int status = 0;
    // Checks every 10 ms for about 2 s and reaps the child as soon as it has ended; past that,
    // SIGKILL lets the blocking waitpid return.
    for (int waited = 0; waited < kStopWaitMs; waited += 10) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
}

// Writes the text while reading the console's output (s51 echoes every line it reads, so a long
// text would otherwise fill both pipes), until the marker's line has come.
bool S51Core::Exchange(const std::string &text, const std::string &marker, std::string &output) {
    const std::string line = "\n" + marker + "\n";
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole exchange, so output that keeps trickling in does not extend
    // it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kS51ReplyTimeoutMs);
    size_t written = 0;
    for (;;) {
        // The added newline lets the marker match on the very first line and makes `at` an index
        // into pending_. With `A\n700000001\nB` pending, `at` is 2, the output is `A\n`, 12
        // characters are erased and B stays for the next exchange.
        size_t at = ("\n" + pending_).find(line);
        if (at != std::string::npos && written == text.size()) {
            output = pending_.substr(0, at);
            pending_.erase(0, at + line.size() - 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fds[2] = {{fromChild_, POLLIN, 0}, {toChild_, POLLOUT, 0}};
        // The write end is watched only while text is left; a writable pipe would otherwise make
        // poll return at once, again and again.
        const nfds_t count = written < text.size() ? 2 : 1;
        int ready = poll(fds, count, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[8192];
            ssize_t n = read(fromChild_, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<size_t>(n));
        }
        if (count == 2 && (fds[1].revents & (POLLERR | POLLHUP))) return false;
        if (count == 2 && (fds[1].revents & POLLOUT)) {
            ssize_t n = write(toChild_, text.data() + written, text.size() - written);
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (n > 0) written += static_cast<size_t>(n);
        }
    }
}

// Leaves the text it finds in pending_, so the next Command returns it as part of its output.
bool S51Core::WaitFor(const std::string &text) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kS51ReplyTimeoutMs);
    while (pending_.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fromChild_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[8192];
        ssize_t n = read(fromChild_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

bool S51Core::Command(const std::string &command, std::string &output) {
    // The queued commands print their own lines (a memory write shows the bytes written): a first
    // marker ends them, so that the output kept is the command's alone.
    std::string text, before;
    if (!queued_.empty()) {
        before = std::to_string(kMarkerBase + ++marker_);
        text = queued_ + MarkerCommand(before);
        // Cleared before the exchange, so queued commands are not sent again if it fails.
        queued_.clear();
    }
    const std::string marker = std::to_string(kMarkerBase + ++marker_);
    text += command.empty() ? "" : command + "\n";
    if (!Exchange(text + MarkerCommand(marker), marker, output)) return false;
    // Drops everything through the first marker's line. That line is digits alone, so GetPc would
    // take it for the program counter if it stayed.
    if (!before.empty()) {
        size_t at = ("\n" + output).find("\n" + before + "\n");
        if (at != std::string::npos) output.erase(0, at + before.size() + 1);
    }
    return true;
}

bool S51Core::LoadCode(const std::vector<uint8_t> &code) {
    const std::string file = folder_ + "/" + kCodeFile;
    std::string text;
    for (size_t at = 0; at < code.size(); at += kBytesPerLine)
        text += HexRecord(static_cast<uint32_t>(at), code.data() + at, std::min(kBytesPerLine, code.size() - at));
    text += ":00000001FF\n";
    FILE *f = std::fopen(file.c_str(), "w");
    if (!f) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a failed write, and its result counts because buffered bytes may
    // reach the file only then. The file must be complete before s51 is told to read it.
    written = std::fclose(f) == 0 && written;
    std::string output;
    return written && Command("file \"" + file + "\"", output);
}

// True means queued, not carried out. Twenty bytes at 0x100 become two commands, 16 bytes at 0x100
// and 4 at 0x110.
bool S51Core::WriteCode(uint32_t address, const uint8_t *bytes, size_t count) {
    for (size_t at = 0; at < count; at += kBytesPerLine) {
        std::string line = "set mem rom " + Hex(address + static_cast<uint32_t>(at));
        for (size_t i = at; i < count && i < at + kBytesPerLine; ++i) line += " " + Hex(bytes[i]);
        Queue(line);
    }
    return true;
}

bool S51Core::Reset() {
    Queue("reset");
    return true;
}

bool S51Core::Read(CpuSpace space, uint32_t address, uint8_t *out, size_t count) {
    // Without this, a count of 0 would put the inclusive end address one below the start.
    if (count == 0) return true;
    const uint32_t last = address + static_cast<uint32_t>(count) - 1;
    std::string output;
    if (!Command("dump /h " + std::string(SpaceName(space)) + " " + Hex(address) + " " + Hex(last) + " " +
                     std::to_string(kBytesPerLine),
                 output))
        return false;
    // Lines start at the address and at each multiple of the line length after it.
    std::vector<bool> got((count + kBytesPerLine - 1) / kBytesPerLine, false);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        for (size_t i = 0; i < got.size(); ++i) {
            // The last line may be shorter: 20 bytes make two lines, the second with from 16 and n
            // 4.
            const size_t from = i * kBytesPerLine, n = std::min(kBytesPerLine, count - from);
            uint32_t at = 0;
            uint8_t bytes[kBytesPerLine];
            // Lines are matched by form and address, so echoes and other console text are passed
            // over.
            if (DumpLine(line, at, n, bytes) && at == address + from) {
                std::copy(bytes, bytes + n, out + from);
                got[i] = true;
                break;
            }
        }
    }
    // False if any line is absent; out may then be partly filled.
    return std::find(got.begin(), got.end(), false) == got.end();
}

bool S51Core::Write(CpuSpace space, uint32_t address, const uint8_t *bytes, size_t count) {
    for (size_t at = 0; at < count; at += kBytesPerLine) {
        std::string line = std::string("set mem ") + SpaceName(space) + " " + Hex(address + static_cast<uint32_t>(at));
        for (size_t i = at; i < count && i < at + kBytesPerLine; ++i) line += " " + Hex(bytes[i]);
        Queue(line);
    }
    return true;
}

bool S51Core::GetPc(uint16_t &pc) {
    std::string output;
    if (!Command("expr PC", output)) return false;
    // The value is the one line of digits alone.
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // The echo of the command holds letters, so it is skipped here.
        if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) continue;
        pc = static_cast<uint16_t>(std::strtoul(line.c_str(), nullptr, 10));
        return true;
    }
    return false;
}

bool S51Core::SetPc(uint16_t pc) {
    Queue("pc " + Hex(pc));
    return true;
}

bool S51Core::SetBreakpoint(uint16_t address) {
    Queue("break " + Hex(address));
    return true;
}

bool S51Core::ClearBreakpoint(uint16_t address) {
    Queue("clear " + Hex(address));
    return true;
}

// A step command runs while the console goes on: its marker comes back at once and the stop report
// follows when the run ends. Once the report has begun, a second marker collects all of it.
CpuCore::Stop S51Core::Run(uint32_t count) {
    std::string first, rest;
    // Queued breakpoints, resets and program counter changes go out ahead of the step, so they
    // apply to this run.
    if (!Command("step " + std::to_string(count), first)) return Stop::Failed;
    // The report may already have come before the marker. It is then in first and gone from
    // pending_, where WaitFor would look for it in vain until its timeout. That timeout also
    // limits how long a run may take.
    if (first.find("Stop at ") == std::string::npos && !WaitFor("Stop at ")) return Stop::Failed;
    if (!Command("", rest)) return Stop::Failed;
    const std::string output = first + rest;
    size_t at = output.find("Stop at ");
    if (at == std::string::npos) return Stop::Failed;
    // Searched from the report on, so earlier text cannot supply the reason; a report with neither
    // code counts as Failed.
    if (output.find(kStopBreakpoint, at) != std::string::npos) return Stop::Breakpoint;
    if (output.find(kStopStepped, at) != std::string::npos) return Stop::Count;
    return Stop::Failed;
}
