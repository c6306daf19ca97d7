// Where the target driver finds its boards: the real USB HID and SCSI devices, or the simulated
// board that the variable RQ36_BOARD names as "sim:SOCKET".
#pragma once
#include <memory>
#include <string>

#include "hid_transport.h"
#include "scsi_transport.h"
#include "sim_transport.h"

namespace platform {

constexpr const char *kBoardVariable = "RQ36_BOARD";
constexpr const char *kSimBoardPrefix = "sim:";

struct BoardTransports {
    std::unique_ptr<SimChannel> channel; // the simulated board's link, when one is used
    std::unique_ptr<HidTransport> hid;
    std::unique_ptr<ScsiTransport> scsi;
};

// Unset or empty: hidapi and SG_IO on the system's devices. "sim:SOCKET": only the simulated board
// at that Unix socket. False (and `error`) for another value or a socket that does not answer.
bool OpenBoardTransports(const char *selection, BoardTransports &out, std::string &error);

} // namespace platform
