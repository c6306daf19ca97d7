// The framed protocol between the simulated board (rq36sim) and the driver's transports: the
// driver side sends a request frame and receives at most one reply frame with the same sequence
// number. The simulated board answers over a private Unix socket or, in unit tests, in the same
// process. Both sides use this header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scsi_transport.h"

namespace platform::boardlink {

constexpr uint32_t kFrameMagic = 0x36335152; // "RQ36" in the byte order of the host
constexpr uint32_t kMaxPayloadBytes = 1u << 20;

enum FrameType : uint8_t {
    kFrameHidList = 1,     // reply: one line per collection (SimCollectionLine)
    kFrameHidWrite = 2,    // target: collection index; payload: one report; reply status
    kFrameHidRead = 3,     // target: collection index; wantedBytes: report length; reply: status, report
    kFrameScsiList = 4,    // reply: one device name per line
    kFrameScsiExecute = 5, // target: device index; cdb, direction; payload (out) or wantedBytes (in)
};

struct FrameHeader {
    uint32_t magic = kFrameMagic;
    uint32_t sequence = 0; // a reply carries the sequence number of its request
    uint8_t type = 0;
    uint8_t target = 0;
    uint8_t direction = 0; // ScsiDataDirection of an execute frame
    uint8_t reserved = 0;
    int32_t status = 0;        // replies: the transfer's result code
    uint32_t payloadBytes = 0; // bytes that follow the header
    uint32_t wantedBytes = 0;  // bytes a read or an in-command asks for
    uint8_t cdb[kScsiCdbBytes] = {};
};
static_assert(sizeof(FrameHeader) == 40, "the frame header is shared by both sides");

// Results of waiting for a frame.
enum class FrameResult { Received, TimedOut, Closed };

// Writes a whole frame; false when the peer is gone.
bool WriteFrame(int fd, const FrameHeader &header, const uint8_t *payload);
// Reads one frame, waiting at most `timeoutMs` for its start (a negative value waits for ever).
// A frame with a wrong magic number or an oversized payload counts as a closed link.
FrameResult ReadFrame(int fd, FrameHeader &header, std::vector<uint8_t> &payload, int timeoutMs);

// One collection of a simulated HID board as a list line: "PATH\tVID\tPID\tPAGE\tUSAGE\tPARENT"
// (numbers in hexadecimal).
std::string SimCollectionLine(const std::string &path, uint16_t vendorId, uint16_t productId, uint16_t usagePage,
                              uint16_t usage, const std::string &parent);

} // namespace platform::boardlink
