// The touch-key tool's own USB link to the touch-key hardware: a command interface taking 64-byte
// "USBC" command blocks and data requests, and a data interface delivering 64-byte channel
// reports, both of one HID device found by vendor and product identifier.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hid_transport.h"

namespace touchtool {

// The link device is reached through the platform's HID transport.
using platform::HidTransport;

// Results of a transfer of the link device.
enum class TransferResult {
    kDone,
    kTimedOut, // nothing arrived within the time-out; the interface is still usable
    kFailed,   // the transfer failed (the device is gone or refused it)
};

// Usages of the two interfaces.
constexpr uint16_t kCommandUsagePage = 0x0001;
constexpr uint16_t kCommandUsage = 3;
constexpr uint16_t kDataUsagePage = 0xFFA0;
constexpr uint16_t kDataUsage = 1;

// Command codes of the command block.
constexpr int kCommandStartStream = 0xD1;
constexpr int kCommandStopStream = 0xD0;
// The command block's size and its fields.
constexpr int kCommandBlockSize = 64;
constexpr int kCommandFirstOffset = 4;
constexpr int kCommandSecondOffset = 8;
constexpr int kCommandCodeOffset = 12;
// The data request: "USBC", the byte count (16 bits, most significant first), 0, this code.
constexpr uint8_t kDataRequestCode = 0xF3;
constexpr int kDataRequestSize = 9; // with the report number of the feature form
// Byte 0 of every report is this report number.
constexpr uint8_t kReportNumber = 0;
// Reports carry 64 data bytes behind the report number, unless the transport tells otherwise.
constexpr size_t kLinkReportLength = 65;
// The signature that opens command blocks and data requests.
constexpr char kCommandSignature[] = "USBC";

// Default identifiers of the link device and the read time-out.
constexpr uint16_t kLinkVendorId = 0x3A71;
constexpr uint16_t kLinkStreamProductId = 0x7001;
constexpr uint16_t kLinkRequestProductId = 0x7002;
constexpr int kLinkReadTimeoutMs = 200;

// Settings of the link device: its vendor identifier, the product identifiers of the stream model
// (sends reports once the stream is started) and of the request model (sends a report per data
// request), and how long a read waits.
struct LinkDeviceSettings {
    uint16_t vendorId = kLinkVendorId;
    uint16_t streamProductId = kLinkStreamProductId;
    uint16_t requestProductId = kLinkRequestProductId;
    int readTimeoutMs = kLinkReadTimeoutMs;
};

// One opened interface of the link device.
struct HidInterface {
    std::string path;
    std::unique_ptr<platform::HidCollection> handle;
    uint16_t vendorId = 0, productId = 0, version = 0;
    uint16_t usagePage = 0, usage = 0;
    std::vector<uint8_t> inputReport;  // one input report
    std::vector<uint8_t> outputReport; // one output report
    bool opened = false;
};

class CHidDevice {
  public:
    CHidDevice(HidTransport &transport, LinkDeviceSettings settings);
    virtual ~CHidDevice();
    CHidDevice(const CHidDevice &) = delete;
    CHidDevice &operator=(const CHidDevice &) = delete;

    // Opens the command and data interfaces of the link device among the present interfaces;
    // true when both are open.
    bool Connect();
    void Disconnect();
    bool IsConnected() const { return connected != 0; }
    // Writes one command block to the command interface; nothing while disconnected.
    void SendCommand(int first, int second, int code);
    void StartStream() { SendCommand(0, 0, kCommandStartStream); }
    void StopStream() { SendCommand(0, 0, kCommandStopStream); }
    // Sends a data request for `count` bytes (as a feature report, or as the data of an output
    // report) and reads `count` bytes from the data interface.
    TransferResult RequestReports(uint8_t *buffer, int count, bool asFeature);
    // Reads `count` bytes from the data interface.
    TransferResult ReadData(uint8_t *buffer, int count);
    bool HasModel() const { return isStreamModel != 0 || isRequestModel != 0; }

    // The connected device has the stream model's or the request model's product identifier.
    std::atomic<int> isStreamModel{0};
    std::atomic<int> isRequestModel{0};

  private:
    bool OpenInterface(const platform::HidCollectionInfo &info, HidInterface &hid, uint16_t usagePage, uint16_t usage);
    void CloseInterface(HidInterface &hid);
    TransferResult ReadReports(HidInterface &hid, uint8_t *buffer, int count, int &done);
    bool WriteReports(HidInterface &hid, const uint8_t *data, int count, int &done);

    HidTransport &transport_;
    const LinkDeviceSettings settings_;
    // Held by every transfer, connect and disconnect: the worker reads while the main thread
    // sends commands.
    std::mutex lock;
    HidInterface dataInterface;
    HidInterface commandInterface;
    std::atomic<int> connected{0};
};

// The transport that PALMORA_LINK chooses: "sim:SCENARIO" the simulated link device of the
// scenario file, otherwise the system's HID devices. Null with `error` when the scenario cannot
// be read.
std::unique_ptr<HidTransport> MakeLinkTransport(const LinkDeviceSettings &settings, std::string &error);

} // namespace touchtool
