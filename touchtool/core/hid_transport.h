// The HID transport under the touch-key link device: listing the present HID interfaces and
// moving whole reports over an opened one. The hidapi transport reaches real devices; the
// simulated link device stands in for the hardware in tests and on machines without it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace touchtool {

// One present HID interface as the enumeration lists it.
struct HidInterfaceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

// Results of a report transfer.
enum class TransferResult {
    kDone,
    kTimedOut, // nothing arrived within the time-out; the interface is still usable
    kFailed,   // the transfer failed (the device is gone or refused it)
};

// An opened HID interface. Reports include their report number in byte 0.
class HidConnection {
  public:
    virtual ~HidConnection() = default;
    // Report lengths, the report number included.
    virtual int InputReportLength() const = 0;
    virtual int OutputReportLength() const = 0;
    // Reads one input report of InputReportLength bytes, waiting at most `timeoutMs`.
    virtual TransferResult ReadReport(uint8_t *report, int timeoutMs) = 0;
    // Writes one output report of OutputReportLength bytes.
    virtual bool WriteReport(const uint8_t *report) = 0;
    // Sends a feature report (byte 0 the report number).
    virtual bool SendFeatureReport(const uint8_t *report, size_t length) = 0;
};

class HidTransport {
  public:
    virtual ~HidTransport() = default;
    // The HID interfaces present now, in the order the system lists them.
    virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
    // Opens an interface for reading and writing (shared); null when it cannot be opened.
    virtual std::unique_ptr<HidConnection> Open(const HidInterfaceInfo &info) = 0;
};

} // namespace touchtool
