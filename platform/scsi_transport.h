// SCSI pass-through for the target driver: the SCSI generic devices of the system, and one
// 16-byte command block with an optional data phase run on a device. One implementation uses
// Linux SG_IO on /dev/sg*, another the simulated board (sim_transport.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr size_t kScsiCdbBytes = 16;

enum class ScsiDataDirection { None, In, Out };

class ScsiDevice {
  public:
    virtual ~ScsiDevice() = default;
    // Runs the command block with `length` data bytes in the given direction; true when the
    // transfer succeeded and the device reported good status.
    virtual bool Execute(const uint8_t cdb[kScsiCdbBytes], ScsiDataDirection direction, uint8_t *data, size_t length,
                         int timeoutMs) = 0;
};

class ScsiTransport {
  public:
    virtual ~ScsiTransport() = default;
    // The device names worth trying, in the system's order.
    virtual std::vector<std::string> ListDevices() = 0;
    // Opens a device for reading and writing; nullptr when that fails.
    virtual std::unique_ptr<ScsiDevice> Open(const std::string &name) = 0;
};

// Linux SCSI generic devices (/dev/sg*) through the SG_IO request.
std::unique_ptr<ScsiTransport> MakeSgioTransport();

} // namespace platform
