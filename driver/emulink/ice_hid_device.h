// CIceHidDevice: the USB board's two HID collections (commands, data) found among the system's
// collections and the command blocks and data phases moved over them as reports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board_lock.h"
#include "emulink/board_trace.h"
#include "hid_transport.h"

class CDriverLog;

// One opened collection.
struct HID_COLLECTION {
    std::string path;
    std::unique_ptr<platform::HidCollection> handle;
    std::shared_ptr<platform::BoardLock> lock; // the session's hold of a device node
    uint16_t vendorId = 0, productId = 0;
    uint16_t usagePage = 0, usage = 0;
    size_t inputReportLength = 0, outputReportLength = 0; // with the report ID byte
    std::vector<uint8_t> inputReport, outputReport;
    bool open = false;

    void Close();
};

// A vendor or product id that accepts any device.
constexpr uint16_t kAnyHidId = 0xFFFF;

class CIceHidDevice {
  public:
    explicit CIceHidDevice(platform::HidTransport &transport) : transport_(transport) {}
    // The log whose trace receives the data-phase lengths (the driver context's trace log).
    void BindTrace(CDriverLog *log) { trace_.Bind(log); }

    // Opens the command and the data collection of one board: both must belong to the same USB
    // device. True when connected.
    bool Find(uint16_t vendorId, uint16_t productId, uint16_t dataUsagePage, uint16_t dataUsage,
              uint16_t commandUsagePage, uint16_t commandUsage);
    // Opens the listed collection into `rec` when it is the wanted collection of the wanted device.
    bool OpenCollection(const platform::HidCollectionInfo &info, HID_COLLECTION &rec, uint16_t usagePage,
                        uint16_t usage, uint16_t productId, uint16_t vendorId);

    // Transfers; 0 without any I/O when not connected, else the result of WriteReports and
    // ReadReports (1, -1 time-out, -2 wait failed, or the system error code).
    int SendCommand(const uint8_t block[]);
    int SendCommandWithData(const uint8_t block[], const uint8_t *data, size_t length);
    int SendCommandReadData(const uint8_t block[], uint8_t *buffer, size_t length);

    int WriteReports(HID_COLLECTION &c, const uint8_t *data, size_t length, int timeoutMs);
    int ReadReports(HID_COLLECTION &c, uint8_t *buffer, size_t length, int timeoutMs);
    void Close();
    bool IsConnected() const { return connected_; }
    // "board in use: PATH" when the last Find met a board's node that another session holds.
    const std::string &InUse() const { return inUse_; }

  private:
    void Pause() const;

    platform::HidTransport &transport_;
    CBoardTrace trace_;
    HID_COLLECTION data_, command_;
    bool connected_ = false;
    std::string inUse_;
};
