/*
 * Drives the link device over two HID interfaces: commands and data requests go out on one,
 * channel data comes back on the other. Connect finds and opens both among the listed interfaces,
 * and transfers are refused until it has. The public transfers take the lock and cut their bytes
 * into reports through ReadReports and WriteReports; these private helpers expect the lock to be
 * held and must not call back into the public methods, as the mutex is not recursive.
 * MakeLinkTransport chooses what lies underneath.
 */
#include "core/link_device.h"

#include "core/simulated_link.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace touchtool {

// The prefix of PALMORA_LINK that chooses the simulated link device.
constexpr const char *kSimulatedLinkPrefix = "sim:";

// The link device's result of a report transfer of the transport.
static TransferResult ResultOf(int transfer) {
    if (transfer == platform::kHidTransferDone) return TransferResult::kDone;
    if (transfer == platform::kHidTransferTimeout) return TransferResult::kTimedOut;
    return TransferResult::kFailed;
}

// The transport is held by reference and has to outlive the device, whose destructor still closes
// its handles.
CHidDevice::CHidDevice(HidTransport &transport, LinkDeviceSettings settings)
    : transport_(transport), settings_(settings) {}

CHidDevice::~CHidDevice() { Disconnect(); }

bool CHidDevice::OpenInterface(const platform::HidCollectionInfo &info, HidInterface &hid, uint16_t usagePage,
                               uint16_t usage) {
    if (info.vendorId != settings_.vendorId) {
        isStreamModel = 0;
        isRequestModel = 0;
        return false;
    }
    // The model flags are set from each interface looked at, before the usage is compared, so they
    // change even when nothing is opened.
    isStreamModel = info.productId == settings_.streamProductId ? 1 : 0;
    isRequestModel = info.productId == settings_.requestProductId ? 1 : 0;
    if (!HasModel() || info.usagePage != usagePage || info.usage != usage) return false;
    const size_t reportLength = info.reportLength != 0 ? info.reportLength : kLinkReportLength;
    // A report needs at least one data byte behind its number; with none, the read and write loops
    // would never advance.
    if (reportLength < 2) return false;
    std::unique_ptr<platform::HidCollection> handle = transport_.Open(info.path);
    if (!handle) return false;
    // The fields are filled only after the open succeeded, so a failed attempt leaves the
    // interface as it was.
    hid.path = info.path;
    hid.vendorId = info.vendorId;
    hid.productId = info.productId;
    hid.version = info.version;
    hid.usagePage = info.usagePage;
    hid.usage = info.usage;
    hid.inputReport.assign(reportLength, 0);
    hid.outputReport.assign(reportLength, 0);
    hid.handle = std::move(handle);
    hid.opened = true;
    return true;
}

void CHidDevice::CloseInterface(HidInterface &hid) {
    if (!hid.opened) return;
    hid.opened = false;
    hid.path.clear();
    hid.handle.reset();
    hid.inputReport.clear();
    hid.outputReport.clear();
}

bool CHidDevice::Connect() {
    std::lock_guard<std::mutex> hold(lock);
    for (const platform::HidCollectionInfo &info : transport_.Enumerate()) {
        if (!commandInterface.opened) {
            // An interface is tried as the command interface first and then as the data interface,
            // so the two may be listed in either order.
            if (!OpenInterface(info, commandInterface, kCommandUsagePage, kCommandUsage) && !dataInterface.opened)
                OpenInterface(info, dataInterface, kDataUsagePage, kDataUsage);
        } else if (!dataInterface.opened) {
            OpenInterface(info, dataInterface, kDataUsagePage, kDataUsage);
        }
        if (commandInterface.opened && dataInterface.opened) {
            connected = 1;
            break;
        }
    }
    return connected != 0;
}

void CHidDevice::Disconnect() {
    std::lock_guard<std::mutex> hold(lock);
    connected = 0;
    CloseInterface(commandInterface);
    CloseInterface(dataInterface);
}

// Fills the buffer from as many whole reports as the count needs. A count of 100 with 64 data
// bytes per report takes two: the buffer gets 100 bytes, the last 28 are dropped and done ends at
// 128. The time-out applies to each report, so a long read can hold the lock for several of them.
// After a time-out or failure the buffer may be partly filled.
TransferResult CHidDevice::ReadReports(HidInterface &hid, uint8_t *buffer, int count, int &done) {
    done = 0;
    if (count <= 0) return TransferResult::kDone;
    const int payload = static_cast<int>(hid.inputReport.size()) - 1;
    int position = 0;
    while (done < count) {
        TransferResult r =
            ResultOf(hid.handle->ReadReport(hid.inputReport.data(), hid.inputReport.size(), settings_.readTimeoutMs));
        if (r != TransferResult::kDone) return r;
        for (int i = 1; i <= payload && position < count; ++i)
            buffer[position++] = hid.inputReport[static_cast<size_t>(i)];
        done += payload;
    }
    return TransferResult::kDone;
}

bool CHidDevice::WriteReports(HidInterface &hid, const uint8_t *data, int count, int &done) {
    done = 0;
    if (count <= 0) return true;
    const int payload = static_cast<int>(hid.outputReport.size()) - 1;
    while (done < count) {
        // The buffer is reused, so it is cleared for each report; the 8 bytes of a data request
        // then go out followed by zeros instead of remains of the last command.
        std::fill(hid.outputReport.begin(), hid.outputReport.end(), 0);
        hid.outputReport[0] = kReportNumber;
        for (int i = 0; i < payload && done + i < count; ++i)
            hid.outputReport[static_cast<size_t>(i) + 1] = data[done + i];
        if (hid.handle->WriteReport(hid.outputReport.data(), hid.outputReport.size(), settings_.readTimeoutMs) !=
            platform::kHidTransferDone)
            return false;
        done += payload;
    }
    return true;
}

static void PutBigEndian32(uint8_t *at, uint32_t value) {
    // The shifts run 24, 16, 8, 0, so 0xD1 is stored as 00 00 00 D1.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void CHidDevice::SendCommand(int first, int second, int code) {
    std::lock_guard<std::mutex> hold(lock);
    if (!connected) return;
    uint8_t block[kCommandBlockSize] = {};
    // Copies the four letters without their terminator; the fields follow directly at offset 4,
    // and what is not set stays zero.
    std::memcpy(block, kCommandSignature, 4);
    PutBigEndian32(block + kCommandFirstOffset, static_cast<uint32_t>(first));
    PutBigEndian32(block + kCommandSecondOffset, static_cast<uint32_t>(second));
    PutBigEndian32(block + kCommandCodeOffset, static_cast<uint32_t>(code));
    int done = 0;
    WriteReports(commandInterface, block, kCommandBlockSize, done);
}

TransferResult CHidDevice::RequestReports(uint8_t *buffer, int count, bool asFeature) {
    // Held from the request to the end of its reply, so no command or other read comes between
    // them.
    std::lock_guard<std::mutex> hold(lock);
    if (!connected) return TransferResult::kFailed;
    uint8_t request[kDataRequestSize] = {kReportNumber};
    std::memcpy(request + 1, kCommandSignature, 4);
    // The count has 16 bits here, so it must not exceed 65535; 300 goes out as 01 2C.
    request[5] = static_cast<uint8_t>(count >> 8);
    request[6] = static_cast<uint8_t>(count);
    request[7] = 0;
    request[8] = kDataRequestCode;
    int done = 0;
    // The feature form sends all 9 bytes, report number included. The output form passes on the 8
    // behind it, because WriteReports puts the number in front itself.
    bool sent = asFeature
                    ? commandInterface.handle->SendFeatureReport(request, sizeof request) == platform::kHidTransferDone
                    : WriteReports(commandInterface, request + 1, kDataRequestSize - 1, done);
    if (!sent) return TransferResult::kFailed;
    return ReadReports(dataInterface, buffer, count, done);
}

TransferResult CHidDevice::ReadData(uint8_t *buffer, int count) {
    std::lock_guard<std::mutex> hold(lock);
    if (!connected) return TransferResult::kFailed;
    int done = 0;
    return ReadReports(dataInterface, buffer, count, done);
}

std::unique_ptr<HidTransport> MakeLinkTransport(const LinkDeviceSettings &settings, std::string &error) {
    const char *link = std::getenv("PALMORA_LINK");
    // What follows the prefix is the scenario's path: "sim:demo.json" opens "demo.json". An unset
    // variable or another value leads to the real devices.
    if (link && std::strncmp(link, kSimulatedLinkPrefix, std::strlen(kSimulatedLinkPrefix)) == 0)
        return SimulatedLink::FromFile(link + std::strlen(kSimulatedLinkPrefix), settings, error);
    return platform::MakeHidapiTransport();
}

} // namespace touchtool
