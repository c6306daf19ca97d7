// USB HID access for the target driver's USB board and the touch-key tool's link device: the HID
// collections the system lists, and report transfers with a time-out. One implementation uses
// hidapi (its hidraw backend); the simulated board (sim_transport.h) and the touch-key tool's
// simulated link device are others.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One top-level HID collection, an openable node of its own.
struct HidCollectionInfo {
    std::string path; // what HidTransport::Open takes
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    std::string parent;      // the USB device it belongs to: equal for the collections of one board
    uint16_t version = 0;    // the device's release number
    size_t reportLength = 0; // input and output report length with the ID byte; 0: not told
};

// Results of one report transfer: done, time-out, the wait failed; any other value is the system
// error code (errno).
constexpr int kHidTransferDone = 1;
constexpr int kHidTransferTimeout = -1;
constexpr int kHidTransferWaitFailed = -2;

class HidCollection {
  public:
    virtual ~HidCollection() = default;
    // Writes one output report: `length` bytes, the report ID byte first.
    virtual int WriteReport(const uint8_t *report, size_t length, int timeoutMs) = 0;
    // Reads one input report into `length` bytes, the report ID byte first.
    virtual int ReadReport(uint8_t *report, size_t length, int timeoutMs) = 0;
    // Sends one feature report of `length` bytes, the report ID byte first; a collection that
    // has no feature reports refuses it.
    virtual int SendFeatureReport(const uint8_t *, size_t) { return ENOTSUP; }
};

class HidTransport {
  public:
    virtual ~HidTransport() = default;
    // The present collections in the system's order.
    virtual std::vector<HidCollectionInfo> Enumerate() = 0;
    // Opens a collection for reading and writing; nullptr when that fails.
    virtual std::unique_ptr<HidCollection> Open(const std::string &path) = 0;
    // The pause a board behind this transport needs after each command and each data phase.
    virtual int PauseAfterTransferMs() const = 0;
};

// USB HID through hidapi's hidraw backend (/dev/hidraw*).
std::unique_ptr<HidTransport> MakeHidapiTransport();

} // namespace platform
