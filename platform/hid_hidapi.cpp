#include <hidapi.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "hid_transport.h"
#include "paths.h"

namespace platform {
namespace {

// The pause the real board needs after each command and each data phase.
constexpr int kBoardPauseMs = 2;

// The USB device a hidraw node belongs to: /sys/class/hidraw/NODE/device is the HID device below
// the USB interface, whose parent is the USB device itself.
std::string ParentOf(const std::string &path) {
    std::string node = BaseName(path);
    std::string link = "/sys/class/hidraw/" + node + "/device";
    char resolved[PATH_MAX];
    if (!realpath(link.c_str(), resolved)) return path;
    std::string device = resolved;
    for (int up = 0; up < 2; ++up) {
        size_t slash = device.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return path;
        device.erase(slash);
    }
    return device;
}

int SystemError() { return errno != 0 ? errno : EIO; }

class HidapiCollection : public HidCollection {
  public:
    explicit HidapiCollection(hid_device *device) : device_(device) {}
    ~HidapiCollection() override { hid_close(device_); }

    // hidraw takes a whole report at once; the kernel's write has no time-out of its own.
    int WriteReport(const uint8_t *report, size_t length, int) override {
        errno = 0;
        return Written(hid_write(device_, report, length), length);
    }

    // hidraw hands reports of unnumbered devices without their ID byte.
    int ReadReport(uint8_t *report, size_t length, int timeoutMs) override {
        if (length == 0) return kHidTransferDone;
        std::memset(report, 0, length);
        errno = 0;
        int n = hid_read_timeout(device_, report + 1, length - 1, timeoutMs);
        if (n < 0) return SystemError();
        if (n == 0) return kHidTransferTimeout;
        return kHidTransferDone;
    }

    int SendFeatureReport(const uint8_t *report, size_t length) override {
        errno = 0;
        return Written(hid_send_feature_report(device_, report, length), length);
    }

  private:
    // A report is sent whole or not at all.
    static int Written(int n, size_t length) {
        if (n < 0) return SystemError();
        return static_cast<size_t>(n) == length ? kHidTransferDone : EIO;
    }

    hid_device *device_;
};

class HidapiTransport : public HidTransport {
  public:
    HidapiTransport() { ready_ = hid_init() == 0; }
    ~HidapiTransport() override {
        if (ready_) hid_exit();
    }

    std::vector<HidCollectionInfo> Enumerate() override {
        std::vector<HidCollectionInfo> out;
        if (!ready_) return out;
        hid_device_info *list = hid_enumerate(0, 0);
        for (hid_device_info *d = list; d; d = d->next) {
            HidCollectionInfo info;
            info.path = d->path ? d->path : "";
            info.vendorId = d->vendor_id;
            info.productId = d->product_id;
            info.usagePage = d->usage_page;
            info.usage = d->usage;
            info.version = d->release_number;
            info.parent = ParentOf(info.path);
            out.push_back(info);
        }
        hid_free_enumeration(list);
        return out;
    }

    std::unique_ptr<HidCollection> Open(const std::string &path) override {
        if (!ready_) return nullptr;
        hid_device *device = hid_open_path(path.c_str());
        if (!device) return nullptr;
        return std::make_unique<HidapiCollection>(device);
    }

    int PauseAfterTransferMs() const override { return kBoardPauseMs; }

  private:
    bool ready_ = false;
};

} // namespace

std::unique_ptr<HidTransport> MakeHidapiTransport() { return std::make_unique<HidapiTransport>(); }

} // namespace platform
