/*
 * Moves frames, each a fixed header and an optional payload, through a connected socket with
 * blocking calls. Sending and receiving both loop until the full byte count has passed, because a
 * stream may split a frame at any point. A failure can leave a frame half transferred, and nothing
 * here looks for the start of the next one, so the link cannot be used after it.
 */
#include "board_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace platform::boardlink {
namespace {

// A peer that has gone makes the write fail (no SIGPIPE).
bool WriteAll(int fd, const uint8_t *bytes, size_t n) {
    while (n > 0) {
        ssize_t w = send(fd, bytes, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads exactly n bytes; once a frame has begun its rest is waited for without a time-out.
bool ReadAll(int fd, uint8_t *bytes, size_t n) {
    while (n > 0) {
        ssize_t r = read(fd, bytes, n);
        if (r < 0 && errno == EINTR) continue;
        // End of stream (0) counts as a failure even when part of the n bytes has arrived.
        if (r <= 0) return false;
        bytes += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

} // namespace

bool WriteFrame(int fd, const FrameHeader &header, const uint8_t *payload) {
    if (!WriteAll(fd, reinterpret_cast<const uint8_t *>(&header), sizeof header)) return false;
    return header.payloadBytes == 0 || WriteAll(fd, payload, header.payloadBytes);
}

FrameResult ReadFrame(int fd, FrameHeader &header, std::vector<uint8_t> &payload, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a signal that interrupts poll does not extend the wait: with
    // 200 ms given and a signal after 150, the next poll gets about 50.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return FrameResult::Closed;
        if (ready == 0) return FrameResult::TimedOut;
        break;
    }
    if (!ReadAll(fd, reinterpret_cast<uint8_t *>(&header), sizeof header)) return FrameResult::Closed;
    // The size is checked before the resize below, so a bad length field cannot demand a huge
    // buffer.
    if (header.magic != kFrameMagic || header.payloadBytes > kMaxPayloadBytes) return FrameResult::Closed;
    payload.resize(header.payloadBytes);
    if (header.payloadBytes > 0 && !ReadAll(fd, payload.data(), header.payloadBytes)) return FrameResult::Closed;
    return FrameResult::Received;
}

std::string SimCollectionLine(const std::string &path, uint16_t vendorId, uint16_t productId, uint16_t usagePage,
                              uint16_t usage, const std::string &parent) {
    char numbers[64];
    // Numbers carry no leading zeros: 0x00A1 becomes "A1". Four 16-bit values and five tabs take
    // at most 21 characters.
    std::snprintf(numbers, sizeof numbers, "\t%X\t%X\t%X\t%X\t", vendorId, productId, usagePage, usage);
    return path + numbers + parent + "\n";
}

} // namespace platform::boardlink
