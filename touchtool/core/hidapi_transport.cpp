/*
 * Carries reports of a fixed 65 bytes between the tool and hidapi. The transport lists the
 * interfaces and opens one by its listed path; the connection it hands out owns the hidapi handle
 * and closes it when destroyed. The transport's lifetime brackets hidapi's own, so connections
 * have to be destroyed before it.
 */
#include "hidapi_transport.h"

#include <hidapi/hidapi.h>

namespace touchtool {

namespace {

class HidapiConnection : public HidConnection {
  public:
    explicit HidapiConnection(hid_device *device) : device_(device) {}
    ~HidapiConnection() override { hid_close(device_); }
    int InputReportLength() const override { return kHidapiReportLength; }
    int OutputReportLength() const override { return kHidapiReportLength; }
    // hidapi hands out the data of unnumbered reports without the report number.
    TransferResult ReadReport(uint8_t *report, int timeoutMs) override {
        report[0] = 0;
        // The data lands behind byte 0, so at most 64 bytes are asked for. With 8 bytes read,
        // bytes 1 to 8 hold data and the loop below zeroes 9 to 64, leaving nothing of an earlier
        // report in the caller's buffer.
        int n = hid_read_timeout(device_, report + 1, kHidapiReportLength - 1, timeoutMs);
        if (n < 0) return TransferResult::kFailed;
        if (n == 0) return TransferResult::kTimedOut;
        for (int i = n + 1; i < kHidapiReportLength; ++i) report[i] = 0;
        return TransferResult::kDone;
    }
    bool WriteReport(const uint8_t *report) override {
        return hid_write(device_, report, kHidapiReportLength) == kHidapiReportLength;
    }
    bool SendFeatureReport(const uint8_t *report, size_t length) override {
        return hid_send_feature_report(device_, report, length) == static_cast<int>(length);
    }

  private:
    hid_device *device_;
};

} // namespace

HidapiTransport::HidapiTransport() { hid_init(); }
HidapiTransport::~HidapiTransport() { hid_exit(); }

std::vector<HidInterfaceInfo> HidapiTransport::Enumerate() {
    std::vector<HidInterfaceInfo> list;
    hid_device_info *all = hid_enumerate(0, 0);
    for (hid_device_info *d = all; d; d = d->next)
        list.push_back(
            {d->path ? d->path : "", d->vendor_id, d->product_id, d->release_number, d->usage_page, d->usage});
    // The list holds its own copies of the paths, which are freed here with the nodes.
    hid_free_enumeration(all);
    return list;
}

std::unique_ptr<HidConnection> HidapiTransport::Open(const HidInterfaceInfo &info) {
    hid_device *device = hid_open_path(info.path.c_str());
    if (!device) return nullptr;
    return std::make_unique<HidapiConnection>(device);
}

} // namespace touchtool
