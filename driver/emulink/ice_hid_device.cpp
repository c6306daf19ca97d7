#include "emulink/ice_hid_device.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "emulink/board_constants.h"

void HID_COLLECTION::Close() {
    handle.reset();
    lock.reset();
    inputReport.clear();
    outputReport.clear();
    open = false;
}

namespace {

bool IdMatches(uint16_t wanted, uint16_t actual) { return wanted == kAnyHidId || wanted == actual; }

bool IsCollection(const platform::HidCollectionInfo &info, uint16_t vendorId, uint16_t productId, uint16_t usagePage,
                  uint16_t usage) {
    return IdMatches(vendorId, info.vendorId) && IdMatches(productId, info.productId) && info.usagePage == usagePage &&
           info.usage == usage;
}

} // namespace

bool CIceHidDevice::OpenCollection(const platform::HidCollectionInfo &info, HID_COLLECTION &rec, uint16_t usagePage,
                                   uint16_t usage, uint16_t productId, uint16_t vendorId) {
    if (!IsCollection(info, vendorId, productId, usagePage, usage)) return false;
    rec.path = info.path;
    // A device node another process holds (its session) is left alone, and named.
    if (platform::IsDeviceNode(info.path)) {
        std::string error;
        rec.lock = platform::BoardLock::Acquire(info.path, false, error);
        if (!rec.lock && platform::IsBoardInUse(error) && inUse_.empty()) inUse_ = error;
        if (!rec.lock) return false;
    }
    rec.handle = transport_.Open(info.path);
    if (!rec.handle) return false;
    rec.vendorId = info.vendorId;
    rec.productId = info.productId;
    rec.usagePage = info.usagePage;
    rec.usage = info.usage;
    rec.inputReportLength = kHidReportLength;
    rec.outputReportLength = kHidReportLength;
    rec.inputReport.assign(rec.inputReportLength, 0);
    rec.outputReport.assign(rec.outputReportLength, 0);
    rec.open = true;
    return true;
}

// A board's collections are taken together: for each listed collection of either kind, in the
// system's order, the other kind is looked for among the collections of the same USB device, so
// that one board's command collection is never paired with another board's data collection.
bool CIceHidDevice::Find(uint16_t vendorId, uint16_t productId, uint16_t dataUsagePage, uint16_t dataUsage,
                         uint16_t commandUsagePage, uint16_t commandUsage) {
    if (connected_) Close();
    inUse_.clear();
    const std::vector<platform::HidCollectionInfo> list = transport_.Enumerate();
    for (const auto &first : list) {
        bool isCommand = IsCollection(first, vendorId, productId, commandUsagePage, commandUsage);
        bool isData = IsCollection(first, vendorId, productId, dataUsagePage, dataUsage);
        if (!isCommand && !isData) continue;
        for (const auto &second : list) {
            if (&second == &first || second.parent != first.parent) continue;
            const auto &cmd = isCommand ? first : second;
            const auto &dat = isCommand ? second : first;
            if (!OpenCollection(cmd, command_, commandUsagePage, commandUsage, productId, vendorId)) continue;
            if (OpenCollection(dat, data_, dataUsagePage, dataUsage, productId, vendorId)) {
                connected_ = true;
                return true;
            }
            command_.Close();
        }
    }
    return false;
}

int CIceHidDevice::WriteReports(HID_COLLECTION &c, const uint8_t *data, size_t length, int timeoutMs) {
    const size_t payload = c.outputReportLength - 1;
    for (size_t sent = 0; sent < length; sent += payload) {
        size_t n = length - sent < payload ? length - sent : payload;
        std::fill(c.outputReport.begin(), c.outputReport.end(), 0);
        std::memcpy(c.outputReport.data() + 1, data + sent, n);
        int r = c.handle->WriteReport(c.outputReport.data(), c.outputReportLength, timeoutMs);
        if (r != platform::kHidTransferDone) return r;
    }
    return platform::kHidTransferDone;
}

int CIceHidDevice::ReadReports(HID_COLLECTION &c, uint8_t *buffer, size_t length, int timeoutMs) {
    const size_t payload = c.inputReportLength - 1;
    for (size_t got = 0; got < length; got += payload) {
        int r = c.handle->ReadReport(c.inputReport.data(), c.inputReportLength, timeoutMs);
        if (r != platform::kHidTransferDone) return r;
        size_t n = length - got < payload ? length - got : payload;
        std::memcpy(buffer + got, c.inputReport.data() + 1, n);
    }
    return platform::kHidTransferDone;
}

void CIceHidDevice::Pause() const {
    int ms = transport_.PauseAfterTransferMs();
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int CIceHidDevice::SendCommand(const uint8_t block[]) {
    if (!connected_) return 0;
    int r = WriteReports(command_, block, kUsbBlockBytes, kHidTransferTimeoutMs);
    Pause();
    return r;
}

int CIceHidDevice::SendCommandWithData(const uint8_t block[], const uint8_t *data, size_t length) {
    if (!connected_) return 0;
    int r = SendCommand(block);
    if (r != platform::kHidTransferDone) return r;
    r = WriteReports(data_, data, length, kHidTransferTimeoutMs);
    Pause();
    return r;
}

int CIceHidDevice::SendCommandReadData(const uint8_t block[], uint8_t *buffer, size_t length) {
    if (!connected_) return 0;
    trace_.Before("", TraceArgs().Number("Read FW Length", length), TraceEnd::None);
    int r = SendCommand(block);
    if (r != platform::kHidTransferDone) return r;
    r = ReadReports(data_, buffer, length, kHidTransferTimeoutMs);
    Pause();
    return r;
}

void CIceHidDevice::Close() {
    connected_ = false;
    command_.Close();
    data_.Close();
}
