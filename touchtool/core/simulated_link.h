// The simulated link device: a touch-key board that a scenario file describes, seen through the
// HID transport as the link device's two interfaces. It plays a list of channel reports (stream
// model: once the stream is started; request model: one per data request), can be unplugged
// after a number of reports and come back, and records the commands it received.
//
// Scenario (JSON):
//   "model": "stream" | "request"
//   "product": the product identifier it shows (default: that of its model)
//   "dataInterfaceFirst": true lists the data interface before the command interface
//   "reportLength": report length with the report number (default 65)
//   "intervalMs": the stream model's time between reports (default 0)
//   "reports": [ { "layout": 1..3, "channels": N, "byteMode": "single" | "double",
//                  "values": [ channel values ], "repeat": times (default 1) } ... ]
//   "unplugAfter": the device is gone after this many reports
//   "replugAfter": it is back after this many enumerations (default: never)
// After the last report the device sends nothing more.
#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/link_device.h"
#include "hid_transport.h"

namespace touchtool {

// The 64 data bytes of one channel report.
using ChannelReport = std::array<uint8_t, 64>;

// A report of the given layout (1 "LEN" marker, 2 "double" marker, 3 neither) with the channel
// count in its mode byte and the values where that layout carries them.
ChannelReport BuildChannelReport(int layout, int channels, bool doubleByte, const std::vector<int> &values);

class SimulatedLink : public platform::HidTransport {
  public:
    struct Scenario {
        bool requestModel = false;
        int productId = -1; // -1: that of the model
        bool dataInterfaceFirst = false;
        int reportLength = 65;
        int intervalMs = 0;
        std::vector<ChannelReport> reports;
        int unplugAfter = -1;
        int replugAfter = -1;
    };

    SimulatedLink(Scenario scenario, const LinkDeviceSettings &settings);
    // The scenario of a file; null with `error` naming the file and the JSON path of a bad value.
    static std::unique_ptr<SimulatedLink> FromFile(const std::string &path, const LinkDeviceSettings &settings,
                                                   std::string &error);
    static std::unique_ptr<SimulatedLink> FromText(const std::string &text, const std::string &name,
                                                   const LinkDeviceSettings &settings, std::string &error);

    std::vector<platform::HidCollectionInfo> Enumerate() override;
    std::unique_ptr<platform::HidCollection> Open(const std::string &path) override;
    // The simulated device needs no time between transfers.
    int PauseAfterTransferMs() const override { return 0; }

    // What the device received and sent, for tests.
    std::vector<int> Commands() const;
    int DataRequests() const;
    int ReportsSent() const;
    int OutputReportsReceived() const;

  private:
    friend class SimulatedConnection;
    // Report transfers of an interface opened in `generation`, with the transport's results.
    int Read(int generation, uint8_t *report, size_t length, int timeoutMs);
    int Write(int generation, const uint8_t *report, size_t length);
    int Feature(int generation, const uint8_t *report, size_t length);
    // Under lock_: true when a report is ready to be read.
    bool ReportReady() const;
    void TakeRequest(const uint8_t *data, size_t length);

    Scenario scenario_;
    LinkDeviceSettings settings_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    size_t next_ = 0;
    bool streaming_ = false;
    int pendingReports_ = 0;
    bool present_ = true;
    int generation_ = 0;
    int absentEnumerations_ = 0;
    std::vector<int> commands_;
    int dataRequests_ = 0;
    int outputReports_ = 0;
    std::chrono::steady_clock::time_point lastSent_{};
};

} // namespace touchtool
