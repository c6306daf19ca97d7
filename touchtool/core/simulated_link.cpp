/*
 * Plays a scripted HID device from a JSON scenario, without hardware. FromText checks the scenario
 * and expands it into a flat list of reports; Enumerate and Open then present a command and a data
 * interface, and each SimulatedConnection passes its transfers back to the link. Requests arriving
 * on the command interface go through TakeRequest, which starts or stops the stream or adds
 * pending reports, and wakes a Read waiting on the data interface. One mutex guards the shared
 * state, and a generation number cuts off connections opened before an unplug.
 */
#include "core/simulated_link.h"

#include "core/files.h"
#include "core/json_file.h"
#include "core/touch_data_store.h"

#include <cerrno>
#include <chrono>
#include <cstring>

namespace touchtool {

// Paths of the simulated device's two interfaces.
constexpr const char *kSimCommandPath = "sim:command";
constexpr const char *kSimDataPath = "sim:data";
// The USB device both interfaces belong to, and its release number.
constexpr const char *kSimDevicePath = "sim:device";
constexpr uint16_t kSimRelease = 1;
// Bounds of the scenario's numbers.
constexpr int kMaxScenarioChannels = 31;
constexpr int kMinReportLength = 2;
constexpr int kMaxReportLength = 1024;
constexpr int kMaxRepeat = 1000000;

// Copies the marker without its terminating zero and without a bounds check, so offset and marker
// must fit the report.
static void PutMarker(ChannelReport &r, int offset, const char *marker) {
    std::memcpy(r.data() + offset, marker, std::strlen(marker));
}

// Builds one report in the given layout; any layout other than 1 or 2 is treated as 3. The report
// starts zeroed and missing values read as 0, so a short `values` list is allowed.
ChannelReport BuildChannelReport(int layout, int channels, bool doubleByte, const std::vector<int> &values) {
    ChannelReport r{};
    auto value = [&](int j) { return j < static_cast<int>(values.size()) ? values[static_cast<size_t>(j)] : 0; };
    auto put16 = [&](int at, int v) {
        // High byte first: 300 is stored as 1, 44. A pair that would cross the end of the report
        // is dropped whole, which bounds layout 3 with many channels.
        if (at + 1 >= kReportBytes) return;
        r[static_cast<size_t>(at)] = static_cast<uint8_t>(v >> 8);
        r[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(v);
    };
    uint8_t countMask = doubleByte ? kDoubleByteCountMask : kSingleByteCountMask;
    r[kModeByteOffset] = static_cast<uint8_t>((channels & countMask) | (doubleByte ? kDoubleByteBit : 0));
    if (layout == 1) {
        PutMarker(r, kLayout1MarkerOffset, kLayout1Marker);
        r[kLayout1CountOffset] = static_cast<uint8_t>(channels & kSingleByteCountMask);
        for (int j = 0; j < kLayout1ValueCount; ++j)
            r[static_cast<size_t>(kLayout1ValueOffset + j)] = static_cast<uint8_t>(value(j));
    } else if (layout == 2) {
        PutMarker(r, kLayout2MarkerOffset, kLayout2Marker);
        for (int j = 0; j < kRecordChannels; ++j) {
            put16(kLayout3ReadingOffset + 2 * j, value(j));
            // Only the low byte fits here: 300 becomes 44, while the 16-bit reading above keeps
            // the full value.
            r[static_cast<size_t>(kLayout2ValueOffset + j)] = static_cast<uint8_t>(value(j));
        }
    } else {
        // The second block follows the readings of all channels, so its place depends on the
        // channel count. With 4 channels, channel 1 has its reading at offset 2 from the start of
        // the readings, and its second value at 10 in double-byte mode or at 9 in single-byte
        // mode.
        for (int j = 0; j < channels; ++j) {
            put16(kLayout3ReadingOffset + 2 * j, value(j));
            if (doubleByte) {
                put16(kLayout3ReadingOffset + 2 * (channels + j), value(j));
            } else if (kLayout3ReadingOffset + 2 * channels + j < kReportBytes) {
                r[static_cast<size_t>(kLayout3ReadingOffset + 2 * channels + j)] = static_cast<uint8_t>(value(j));
            }
        }
    }
    return r;
}

// One opened interface of the simulated device: the data interface only sends, the command
// interface only receives.
class SimulatedConnection : public platform::HidCollection {
  public:
    // Keeps a reference to the link, which must therefore outlive the connection, and the
    // generation in which it was opened.
    SimulatedConnection(SimulatedLink &link, bool data, int generation)
        : link_(link), data_(data), generation_(generation) {}
    int ReadReport(uint8_t *report, size_t length, int timeoutMs) override {
        if (!data_) return EBADF;
        // Read fills in from the second byte, so this leaves the report number as 0 and clears
        // whatever a shorter report does not cover.
        std::memset(report, 0, length);
        return link_.Read(generation_, report, length, timeoutMs);
    }
    int WriteReport(const uint8_t *report, size_t length, int) override {
        return data_ ? EBADF : link_.Write(generation_, report, length);
    }
    int SendFeatureReport(const uint8_t *report, size_t length) override {
        return data_ ? EBADF : link_.Feature(generation_, report, length);
    }

  private:
    SimulatedLink &link_;
    bool data_;
    int generation_;
};

SimulatedLink::SimulatedLink(Scenario scenario, const LinkDeviceSettings &settings)
    : scenario_(std::move(scenario)), settings_(settings) {}

std::unique_ptr<SimulatedLink> SimulatedLink::FromFile(const std::string &path, const LinkDeviceSettings &settings,
                                                       std::string &error) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        error = path + ": the scenario cannot be read";
        return nullptr;
    }
    return FromText(text, path, settings, error);
}

// Returns null with `error` set when the text is not JSON or a value breaks its rule. Optional
// members that are absent keep the defaults of Scenario.
std::unique_ptr<SimulatedLink> SimulatedLink::FromText(const std::string &text, const std::string &name,
                                                       const LinkDeviceSettings &settings, std::string &error) {
    Json::Value root;
    std::string messages;
    if (!ParseJsonText(text, root, messages)) {
        error = name + ": " + messages;
        return nullptr;
    }
    JsonFile j(name);
    Scenario s;
    try {
        if (!root.isObject()) j.Fail("$", "an object is expected");
        std::string model = j.Text(root, "$", "model", 16);
        if (model != "stream" && model != "request") j.Fail("$.model", "\"stream\" or \"request\" is expected");
        s.requestModel = model == "request";
        if (j.Member(root, "product")) {
            s.productId = j.Int(root, "$", "product");
            if (s.productId < 0 || s.productId > 0xFFFF) j.Fail("$.product", "a product identifier is expected");
        }
        if (const Json::Value *first = j.Member(root, "dataInterfaceFirst")) {
            if (!first->isBool()) j.Fail("$.dataInterfaceFirst", "true or false is expected");
            s.dataInterfaceFirst = first->asBool();
        }
        if (j.Member(root, "intervalMs")) {
            s.intervalMs = j.Int(root, "$", "intervalMs");
            if (s.intervalMs < 0) j.Fail("$.intervalMs", "a time in milliseconds is expected");
        }
        if (j.Member(root, "reportLength")) {
            s.reportLength = j.Int(root, "$", "reportLength");
            // The length includes the report number byte. A minimum of 2 leaves at least one
            // payload byte, by which TakeRequest divides.
            if (s.reportLength < kMinReportLength || s.reportLength > kMaxReportLength)
                j.Fail("$.reportLength", "a report length of 2 to 1024 is expected");
        }
        j.Array(root, "$", "reports", kMaxRepeat, [&](const Json::Value &g, const std::string &path) {
            int layout = j.Int(g, path, "layout");
            if (layout < 1 || layout > 3) j.Fail(path + ".layout", "a layout of 1 to 3 is expected");
            int channels = j.Int(g, path, "channels");
            if (channels < 0 || channels > kMaxScenarioChannels)
                j.Fail(path + ".channels", "a channel count of 0 to 31 is expected");
            std::string byteMode = j.Text(g, path, "byteMode", 16);
            if (byteMode != "single" && byteMode != "double")
                j.Fail(path + ".byteMode", "\"single\" or \"double\" is expected");
            std::vector<int> values;
            j.Array(g, path, "values", kRecordChannels, [&](const Json::Value &v, const std::string &p) {
                if (!v.isInt()) j.Fail(p, "an integer is expected");
                values.push_back(v.asInt());
            });
            int repeat = j.Member(g, "repeat") ? j.Int(g, path, "repeat") : 1;
            if (repeat < 1 || repeat > kMaxRepeat) j.Fail(path + ".repeat", "a repeat count of 1 or more is expected");
            ChannelReport report = BuildChannelReport(layout, channels, byteMode == "double", values);
            // Repeats become separate copies in order: groups with repeat 3 and 1 give four
            // reports, and one index is enough to walk them.
            s.reports.insert(s.reports.end(), static_cast<size_t>(repeat), report);
        });
        if (j.Member(root, "unplugAfter")) {
            s.unplugAfter = j.Int(root, "$", "unplugAfter");
            if (s.unplugAfter < 0) j.Fail("$.unplugAfter", "a report count is expected");
        }
        if (j.Member(root, "replugAfter")) {
            s.replugAfter = j.Int(root, "$", "replugAfter");
            if (s.replugAfter < 0) j.Fail("$.replugAfter", "an enumeration count is expected");
        }
    } catch (const MalformedFile &e) {
        error = e.what();
        return nullptr;
    }
    return std::make_unique<SimulatedLink>(std::move(s), settings);
}

// Lists the two interfaces, or nothing while the device is unplugged. Calls made during the
// absence are what brings it back, so replugging depends on the caller enumerating again.
std::vector<platform::HidCollectionInfo> SimulatedLink::Enumerate() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!present_) {
        // With replugAfter 2, the first two calls find nothing and the third finds the device;
        // with 0 the first call does. A negative value keeps it away for good.
        if (scenario_.replugAfter < 0 || ++absentEnumerations_ <= scenario_.replugAfter) return {};
        present_ = true;
    }
    // A product identifier in the scenario wins; otherwise the model chooses between the two from
    // the settings.
    uint16_t product = scenario_.productId >= 0
                           ? static_cast<uint16_t>(scenario_.productId)
                           : (scenario_.requestModel ? settings_.requestProductId : settings_.streamProductId);
    auto collection = [&](const char *path, uint16_t usagePage, uint16_t usage) {
        platform::HidCollectionInfo info;
        info.path = path;
        info.vendorId = settings_.vendorId;
        info.productId = product;
        info.usagePage = usagePage;
        info.usage = usage;
        info.parent = kSimDevicePath;
        info.version = kSimRelease;
        info.reportLength = static_cast<size_t>(scenario_.reportLength);
        return info;
    };
    platform::HidCollectionInfo command = collection(kSimCommandPath, kCommandUsagePage, kCommandUsage);
    platform::HidCollectionInfo data = collection(kSimDataPath, kDataUsagePage, kDataUsage);
    if (scenario_.dataInterfaceFirst) return {data, command};
    return {command, data};
}

// The connection carries the current generation, so it stops working at the next unplug, and the
// caller must open the path again after the replug.
std::unique_ptr<platform::HidCollection> SimulatedLink::Open(const std::string &path) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!present_ || (path != kSimCommandPath && path != kSimDataPath)) return nullptr;
    return std::make_unique<SimulatedConnection>(*this, path == kSimDataPath, generation_);
}

// The caller holds lock_. The request model needs an outstanding request and ignores the stream
// switch; the stream model needs only the switch. Once the list is used up nothing is ready, and
// reads time out.
bool SimulatedLink::ReportReady() const {
    if (next_ >= scenario_.reports.size()) return false;
    return scenario_.requestModel ? pendingReports_ > 0 : streaming_;
}

// Sends the next report of the list, waiting up to timeoutMs for it to be allowed. The waits
// release the lock, so a command from another thread can come in meanwhile.
int SimulatedLink::Read(int generation, uint8_t *report, size_t length, int timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!present_ || generation != generation_) return ENODEV;
    // With unplugAfter 3, three reports are sent and the next read finds the device gone. Setting
    // it to -1 makes this happen once; otherwise the reopened device would unplug again, since
    // next_ stays where it was. Raising the generation keeps old connections dead even after the
    // device is back, and the stream has to be started anew.
    if (scenario_.unplugAfter >= 0 && next_ == static_cast<size_t>(scenario_.unplugAfter)) {
        scenario_.unplugAfter = -1;
        present_ = false;
        ++generation_;
        streaming_ = false;
        pendingReports_ = 0;
        return ENODEV;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!changed_.wait_until(hold, deadline, [this] { return ReportReady(); })) return platform::kHidTransferTimeout;
    if (!scenario_.requestModel && scenario_.intervalMs > 0) {
        auto due = lastSent_ + std::chrono::milliseconds(scenario_.intervalMs);
        // A report not due in time stays in the list. With an interval of 100 ms, the last report
        // sent 30 ms ago and a timeout of 50 ms, it is due in 70 ms, so this read times out.
        if (due > deadline) {
            changed_.wait_until(hold, deadline);
            return platform::kHidTransferTimeout;
        }
        changed_.wait_until(hold, due);
        // The lock was released during the wait, so a stop command or an unplug may have come in;
        // without this check a report would still go out.
        if (!present_ || generation != generation_ || !ReportReady()) return platform::kHidTransferTimeout;
    }
    lastSent_ = std::chrono::steady_clock::now();
    const ChannelReport &r = scenario_.reports[next_++];
    // The first byte of the buffer is the report number, so a buffer of 65 bytes takes at most 64
    // bytes of the report. A length of 0 must not wrap around.
    size_t payload = length > 0 ? length - 1 : 0;
    std::memcpy(report + 1, r.data(), payload < r.size() ? payload : r.size());
    if (pendingReports_ > 0) --pendingReports_;
    return platform::kHidTransferDone;
}

// Expects the data after the report number, with lock_ held. Blocks that are too short or lack the
// signature are ignored, although the transfer itself still succeeds. The 8-byte minimum covers
// the signature, the byte count and the request code read below.
void SimulatedLink::TakeRequest(const uint8_t *data, size_t length) {
    if (length < 8 || std::memcmp(data, kCommandSignature, 4) != 0) return;
    if (data[7] == kDataRequestCode) {
        int bytes = data[4] << 8 | data[5];
        int payload = scenario_.reportLength - 1;
        // Rounds up to whole reports: with a report length of 65, a request for 100 bytes adds
        // (100 + 63) / 64 = 2. Requests add up when earlier ones are still unanswered.
        pendingReports_ += (bytes + payload - 1) / payload;
        ++dataRequests_;
    } else if (length >= kCommandBlockSize) {
        int code = data[kCommandCodeOffset] << 24 | data[kCommandCodeOffset + 1] << 16 |
                   data[kCommandCodeOffset + 2] << 8 | data[kCommandCodeOffset + 3];
        // Every code is recorded, including those that do not touch the stream, so Commands shows
        // the full sequence received.
        commands_.push_back(code);
        if (code == kCommandStartStream) streaming_ = true;
        if (code == kCommandStopStream) streaming_ = false;
    }
    // Wakes a waiting Read, which then tests ReportReady again.
    changed_.notify_all();
}

// Counts the output report before looking at its content, so ignored blocks count too. Feature
// handles requests the same way but leaves this count alone.
int SimulatedLink::Write(int generation, const uint8_t *report, size_t length) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!present_ || generation != generation_) return ENODEV;
    if (length < 1) return EINVAL;
    ++outputReports_;
    TakeRequest(report + 1, length - 1);
    return platform::kHidTransferDone;
}

int SimulatedLink::Feature(int generation, const uint8_t *report, size_t length) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!present_ || generation != generation_) return ENODEV;
    if (length < 1) return EINVAL;
    TakeRequest(report + 1, length - 1);
    return platform::kHidTransferDone;
}

// Returns a copy made under the lock, as other threads may still be adding commands.
std::vector<int> SimulatedLink::Commands() const {
    std::lock_guard<std::mutex> hold(lock_);
    return commands_;
}

int SimulatedLink::DataRequests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return dataRequests_;
}

// The index of the next report equals the number sent, because reports leave in order and an
// unplug does not reset it.
int SimulatedLink::ReportsSent() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(next_);
}

int SimulatedLink::OutputReportsReceived() const {
    std::lock_guard<std::mutex> hold(lock_);
    return outputReports_;
}

} // namespace touchtool
