// The driver's transports over the simulated board: HID and SCSI requests become frames of the
// board link (board_link.h), exchanged over a Unix socket with rq36sim or handed to a board in
// the same process (unit tests).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "board_link.h"
#include "hid_transport.h"
#include "scsi_transport.h"

namespace platform {

enum class ExchangeResult { Reply, TimedOut, Failed };

// Carries one request to the simulated board and brings back its reply.
class SimChannel {
  public:
    virtual ~SimChannel() = default;
    // Sends the request (its sequence number is set here) and waits at most `timeoutMs` for the
    // reply of the same sequence number.
    virtual ExchangeResult Exchange(boardlink::FrameHeader &request, const std::vector<uint8_t> &payload,
                                    boardlink::FrameHeader &reply, std::vector<uint8_t> &replyPayload,
                                    int timeoutMs) = 0;
};

// A channel to rq36sim listening on the Unix socket; nullptr (and `error`) when it cannot connect.
std::unique_ptr<SimChannel> ConnectSimChannel(const std::string &socketPath, std::string &error);

// Transports whose devices are the simulated board's; the channel must outlive them.
std::unique_ptr<HidTransport> MakeSimHidTransport(SimChannel &channel);
std::unique_ptr<ScsiTransport> MakeSimScsiTransport(SimChannel &channel);

// Names of the simulated board's collections and devices: the prefix and the index.
constexpr const char *kSimHidPathPrefix = "sim-hid:";
constexpr const char *kSimScsiNamePrefix = "sim-scsi:";

} // namespace platform
