/*
 * Carries HID and SCSI calls to a simulated board as request frames and turns the reply frames
 * back into return values. ConnectSimChannel takes the board's lock, connects a stream socket and
 * hands both to a SocketChannel. The transports, and the collections and devices they open, keep a
 * reference to that channel, so they share its socket and its sequence counter. Each call that
 * needs the board fills a header, passes it to Exchange and maps the outcome to what its interface
 * returns.
 */
#include "sim_transport.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board_lock.h"

namespace platform {
namespace {

using boardlink::FrameHeader;
using boardlink::FrameResult;

// The least time the simulated board is given for a reply. The driver's time-outs are the real
// boards' (1 s for a USB transfer); rq36sim is a process of the same machine, which a loaded
// machine may not run for longer than that, so a reply it is late with is still waited for. A
// board that does not answer at all (hung, or a fault that drops replies) is given up after it.
constexpr int kSimReplyTimeoutMs = 5000;

// Owns the socket and shares the hold of the board. The destructor closes the socket before the
// members go, so this object lets go of the lock only after its connection has ended.
class SocketChannel : public SimChannel {
  public:
    SocketChannel(int fd, std::shared_ptr<BoardLock> lock) : fd_(fd), lock_(std::move(lock)) {}
    ~SocketChannel() override { close(fd_); }

    ExchangeResult Exchange(FrameHeader &request, const std::vector<uint8_t> &payload, FrameHeader &reply,
                            std::vector<uint8_t> &replyPayload, int timeoutMs) override {
        request.sequence = ++sequence_;
        request.payloadBytes = static_cast<uint32_t>(payload.size());
        if (!boardlink::WriteFrame(fd_, request, payload.data())) return ExchangeResult::Failed;
        using Clock = std::chrono::steady_clock;
        // Set once, so late replies that are dropped below do not prolong the wait. A caller's
        // 1000 ms becomes 5000, while 8000 stays 8000.
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, kSimReplyTimeoutMs));
        for (;;) {
            // Once the deadline has passed this can be negative, and the read is then given 0
            // instead.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            FrameResult r = boardlink::ReadFrame(fd_, reply, replyPayload, left > 0 ? static_cast<int>(left) : 0);
            if (r == FrameResult::TimedOut) return ExchangeResult::TimedOut;
            if (r == FrameResult::Closed) return ExchangeResult::Failed;
            // A reply that comes after its request timed out is dropped.
            if (reply.sequence == request.sequence) return ExchangeResult::Reply;
        }
    }

  private:
    int fd_;
    std::shared_ptr<BoardLock> lock_; // the session's hold of the board
    uint32_t sequence_ = 0;
};

// The index after a name's prefix; -1 when the name is not of that form.
int IndexAfter(const std::string &name, const char *prefix) {
    size_t n = std::strlen(prefix);
    // A bare prefix is refused here, because strtol would read the empty rest as 0.
    if (name.compare(0, n, prefix) != 0 || name.size() == n) return -1;
    char *end = nullptr;
    long v = std::strtol(name.c_str() + n, &end, 10);
    // The whole rest must be a number, so "sim-hid:3" gives 3 and "sim-hid:3x" gives -1. The limit
    // is 255 because the callers narrow the index to a uint8_t, where 256 would become 0.
    if (*end != '\0' || v < 0 || v > 255) return -1;
    return static_cast<int>(v);
}

// Splits a text reply at newlines. Blank lines are left out, and a last line without a newline
// still counts.
std::vector<std::string> Lines(const std::vector<uint8_t> &payload) {
    std::vector<std::string> out;
    std::istringstream in(std::string(payload.begin(), payload.end()));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

class SimHidCollection : public HidCollection {
  public:
    SimHidCollection(SimChannel &channel, uint8_t index) : channel_(channel), index_(index) {}

    int WriteReport(const uint8_t *report, size_t length, int timeoutMs) override {
        FrameHeader request, reply;
        request.type = boardlink::kFrameHidWrite;
        request.target = index_;
        std::vector<uint8_t> payload(report, report + length), answer;
        return Result(channel_.Exchange(request, payload, reply, answer, timeoutMs), reply);
    }

    // The buffer is written only when the transfer is done. A shorter answer is padded with zeros
    // and a longer one is cut: for a length of 64, an answer of 10 bytes leaves 54 zeros after it.
    int ReadReport(uint8_t *report, size_t length, int timeoutMs) override {
        FrameHeader request, reply;
        request.type = boardlink::kFrameHidRead;
        request.target = index_;
        request.wantedBytes = static_cast<uint32_t>(length);
        std::vector<uint8_t> answer;
        int r = Result(channel_.Exchange(request, {}, reply, answer, timeoutMs), reply);
        if (r != kHidTransferDone) return r;
        std::memset(report, 0, length);
        std::memcpy(report, answer.data(), answer.size() < length ? answer.size() : length);
        return r;
    }

  private:
    // Puts channel outcomes and board results into one int: a broken channel becomes EPIPE, and a
    // reply's status is passed on unchanged.
    static int Result(ExchangeResult r, const FrameHeader &reply) {
        if (r == ExchangeResult::TimedOut) return kHidTransferTimeout;
        if (r == ExchangeResult::Failed) return EPIPE;
        return reply.status;
    }

    SimChannel &channel_;
    uint8_t index_;
};

class SimHidTransport : public HidTransport {
  public:
    explicit SimHidTransport(SimChannel &channel) : channel_(channel) {}

    // The reply is text with one collection per line: path, vendor, product, usage page and usage,
    // each ended by a tab, then the parent. A failed exchange gives an empty list, just as a board
    // without collections does.
    std::vector<HidCollectionInfo> Enumerate() override {
        std::vector<HidCollectionInfo> out;
        FrameHeader request, reply;
        request.type = boardlink::kFrameHidList;
        std::vector<uint8_t> answer;
        if (channel_.Exchange(request, {}, reply, answer, kListTimeoutMs) != ExchangeResult::Reply) return out;
        for (const std::string &line : Lines(answer)) {
            std::istringstream fields(line);
            HidCollectionInfo info;
            std::string vid, pid, page, usage;
            // The last read takes the rest of the line. A line with fewer fields, or with nothing
            // after the fifth tab, fails one of these reads and is skipped.
            if (!std::getline(fields, info.path, '\t') || !std::getline(fields, vid, '\t') ||
                !std::getline(fields, pid, '\t') || !std::getline(fields, page, '\t') ||
                !std::getline(fields, usage, '\t') || !std::getline(fields, info.parent))
                continue;
            // The four numbers are read as hexadecimal, so "ff00" gives 0xFF00.
            info.vendorId = static_cast<uint16_t>(std::strtoul(vid.c_str(), nullptr, 16));
            info.productId = static_cast<uint16_t>(std::strtoul(pid.c_str(), nullptr, 16));
            info.usagePage = static_cast<uint16_t>(std::strtoul(page.c_str(), nullptr, 16));
            info.usage = static_cast<uint16_t>(std::strtoul(usage.c_str(), nullptr, 16));
            out.push_back(info);
        }
        return out;
    }

    std::unique_ptr<HidCollection> Open(const std::string &path) override {
        // Only the form of the name is checked and no frame is sent, so a collection is returned
        // even for an index the board does not list.
        int index = IndexAfter(path, kSimHidPathPrefix);
        if (index < 0) return nullptr;
        return std::make_unique<SimHidCollection>(channel_, static_cast<uint8_t>(index));
    }

    // The simulated board needs no time between transfers.
    int PauseAfterTransferMs() const override { return 0; }

  private:
    // Over a SocketChannel the minimum wait raises this to 5000 ms.
    static constexpr int kListTimeoutMs = 1000;
    SimChannel &channel_;
};

class SimScsiDevice : public ScsiDevice {
  public:
    SimScsiDevice(SimChannel &channel, uint8_t index) : channel_(channel), index_(index) {}

    bool Execute(const uint8_t cdb[kScsiCdbBytes], ScsiDataDirection direction, uint8_t *data, size_t length,
                 int timeoutMs) override {
        FrameHeader request, reply;
        request.type = boardlink::kFrameScsiExecute;
        request.target = index_;
        request.direction = static_cast<uint8_t>(direction);
        std::memcpy(request.cdb, cdb, kScsiCdbBytes);
        std::vector<uint8_t> payload, answer;
        // Outgoing data travels as the payload, while for incoming data only the wanted length is
        // sent.
        if (direction == ScsiDataDirection::Out) payload.assign(data, data + length);
        if (direction == ScsiDataDirection::In) request.wantedBytes = static_cast<uint32_t>(length);
        if (channel_.Exchange(request, payload, reply, answer, timeoutMs) != ExchangeResult::Reply) return false;
        // Filled for any reply, even one whose status makes the call return false; missing bytes
        // read as zero.
        if (direction == ScsiDataDirection::In) {
            std::memset(data, 0, length);
            std::memcpy(data, answer.data(), answer.size() < length ? answer.size() : length);
        }
        return reply.status == 1;
    }

  private:
    SimChannel &channel_;
    uint8_t index_;
};

class SimScsiTransport : public ScsiTransport {
  public:
    explicit SimScsiTransport(SimChannel &channel) : channel_(channel) {}

    std::vector<std::string> ListDevices() override {
        FrameHeader request, reply;
        request.type = boardlink::kFrameScsiList;
        std::vector<uint8_t> answer;
        if (channel_.Exchange(request, {}, reply, answer, kListTimeoutMs) != ExchangeResult::Reply) return {};
        return Lines(answer);
    }

    std::unique_ptr<ScsiDevice> Open(const std::string &name) override {
        int index = IndexAfter(name, kSimScsiNamePrefix);
        if (index < 0) return nullptr;
        return std::make_unique<SimScsiDevice>(channel_, static_cast<uint8_t>(index));
    }

  private:
    static constexpr int kListTimeoutMs = 1000;
    SimChannel &channel_;
};

} // namespace

std::unique_ptr<SimChannel> ConnectSimChannel(const std::string &socketPath, std::string &error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The size must stay below that of sun_path to leave room for the closing zero byte, which the
    // zeroed address supplies.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        error = "simulated board socket name is empty or too long: " + socketPath;
        return nullptr;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    // The board is held before anything is sent to it, by its socket's resolved path.
    std::string lockPath;
    if (!SimBoardLockPath(socketPath, lockPath, error)) return nullptr;
    std::shared_ptr<BoardLock> lock = BoardLock::Acquire(lockPath, true, error);
    if (!lock) return nullptr;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        // The message is built before close, which could change errno.
        error = "cannot connect to the simulated board at " + socketPath + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return nullptr;
    }
    return std::make_unique<SocketChannel>(fd, std::move(lock));
}

std::unique_ptr<HidTransport> MakeSimHidTransport(SimChannel &channel) {
    return std::make_unique<SimHidTransport>(channel);
}

std::unique_ptr<ScsiTransport> MakeSimScsiTransport(SimChannel &channel) {
    return std::make_unique<SimScsiTransport>(channel);
}

} // namespace platform
