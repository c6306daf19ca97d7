// The touch-key link device over a recording transport and the simulated link device: which
// interfaces it opens, the bytes of its command blocks and data requests, how reads are framed,
// time-outs and an unplugged device.
#include "core/link_device.h"
#include "core/simulated_link.h"

#include <gtest/gtest.h>

#include <cstring>

namespace touchtool {
namespace {

// A transport whose interfaces record the reports written to them and return queued reports.
class RecordingTransport : public platform::HidTransport {
  public:
    // The log keeps output and feature reports in one list, in the order they were sent, so the
    // flag is what tells them apart. The bytes are the whole report, with the leading report
    // number byte still in front of the data.
    struct Written {
        bool feature;
        std::vector<uint8_t> bytes;
    };
    std::vector<platform::HidCollectionInfo> interfaces;
    std::vector<std::string> opened;
    std::vector<Written> written;
    std::vector<std::vector<uint8_t>> inputs; // input reports handed out in order
    // The default 65 is one report number byte and 64 data bytes. Enumerate hands out the value of
    // the moment, while Connection compares transfers with the current one, so a test that wants
    // another length sets it before it connects.
    size_t reportLength = 65;                 // what the interfaces tell when they are listed

    // The length is filled in on a copy, so the entries a test builds with Interface need not
    // carry one.
    std::vector<platform::HidCollectionInfo> Enumerate() override {
        std::vector<platform::HidCollectionInfo> listed = interfaces;
        for (platform::HidCollectionInfo &info : listed) info.reportLength = reportLength;
        return listed;
    }
    // Opening succeeds for any path, so a case in which a device stays unconnected comes from the
    // device's own choice of interfaces. The connections share one log and one input queue through
    // the reference they hold, which is why the transport has to outlive them.
    std::unique_ptr<platform::HidCollection> Open(const std::string &path) override {
        opened.push_back(path);
        return std::make_unique<Connection>(*this);
    }
    // No pause between transfers, so the tests run without waiting.
    int PauseAfterTransferMs() const override { return 0; }

  private:
    class Connection : public platform::HidCollection {
      public:
        explicit Connection(RecordingTransport &t) : t_(t) {}
        // An empty queue answers at once with a time-out instead of waiting, so a test queues the
        // reports before it reads. The copy takes `length` bytes from the front entry, so a queued
        // report must hold at least reportLength bytes.
        int ReadReport(uint8_t *report, size_t length, int) override {
            if (t_.inputs.empty()) return platform::kHidTransferTimeout;
            EXPECT_EQ(length, t_.reportLength);
            std::memcpy(report, t_.inputs.front().data(), length);
            t_.inputs.erase(t_.inputs.begin());
            return platform::kHidTransferDone;
        }
        int WriteReport(const uint8_t *report, size_t length, int) override {
            EXPECT_EQ(length, t_.reportLength);
            t_.written.push_back({false, std::vector<uint8_t>(report, report + length)});
            return platform::kHidTransferDone;
        }
        // The length is not compared with reportLength here: the feature form of a data request is
        // 9 bytes long even where the interface tells 65.
        int SendFeatureReport(const uint8_t *report, size_t length) override {
            t_.written.push_back({true, std::vector<uint8_t>(report, report + length)});
            return platform::kHidTransferDone;
        }

      private:
        RecordingTransport &t_;
    };
};

// reportLength is left for Enumerate to fill in.
platform::HidCollectionInfo Interface(const std::string &path, uint16_t vendor, uint16_t product, uint16_t page,
                                      uint16_t usage) {
    platform::HidCollectionInfo info;
    info.path = path;
    info.vendorId = vendor;
    info.productId = product;
    info.usagePage = page;
    info.usage = usage;
    return info;
}

// The vendor is 0x1111. Of the two products, 0x2222 is met as the stream model and 0x3333 as the
// request model in the cases below; the simulated link gets the same settings, so its ids match
// those the device looks for.
const LinkDeviceSettings kSettings{0x1111, 0x2222, 0x3333, 10};

// `opened` lists paths in the order they were opened, which follows the order of the listing and
// not the role of the interface.
struct ConnectCase {
    const char *name;
    std::vector<platform::HidCollectionInfo> interfaces;
    bool connected;
    int streamModel, requestModel;
    std::vector<std::string> opened;
};

class ConnectTest : public ::testing::TestWithParam<ConnectCase> {};

// The model flags are checked even when Connect fails, because they are set apart from the
// connection: a failed attempt can leave one of them at 1.
TEST_P(ConnectTest, OpensTheCommandAndDataInterfacesOfTheLinkDevice) {
    const ConnectCase &c = GetParam();
    RecordingTransport transport;
    transport.interfaces = c.interfaces;
    CHidDevice device(transport, kSettings);
    EXPECT_EQ(device.Connect(), c.connected);
    EXPECT_EQ(device.IsConnected(), c.connected);
    EXPECT_EQ(device.isStreamModel, c.streamModel);
    EXPECT_EQ(device.isRequestModel, c.requestModel);
    EXPECT_EQ(transport.opened, c.opened);
}

// Usage page 1 with usage 3 and page 0xFFA0 with usage 1 are the two interfaces a connection
// needs. The flags follow vendor and product alone, and the last interface listed decides: "kbd"
// comes first and does no harm, while "x" at the end sets the flag that "c" had raised back to 0,
// although "c" stays in the opened list. With usage 2 nothing is opened, yet the product still
// matches, so isStreamModel is 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectTest,
    ::testing::Values(ConnectCase{"StreamModel",
                                  {Interface("kbd", 0x9999, 0x2222, 1, 6), Interface("c", 0x1111, 0x2222, 1, 3),
                                   Interface("d", 0x1111, 0x2222, 0xFFA0, 1)},
                                  true,
                                  1,
                                  0,
                                  {"c", "d"}},
                      ConnectCase{"RequestModelDataInterfaceFirst",
                                  {Interface("d", 0x1111, 0x3333, 0xFFA0, 1), Interface("c", 0x1111, 0x3333, 1, 3)},
                                  true,
                                  0,
                                  1,
                                  {"d", "c"}},
                      ConnectCase{"ThirdProductIsNotOpened",
                                  {Interface("c", 0x1111, 0x4444, 1, 3), Interface("d", 0x1111, 0x4444, 0xFFA0, 1)},
                                  false,
                                  0,
                                  0,
                                  {}},
                      ConnectCase{"OtherVendorLastClearsTheFlags",
                                  {Interface("c", 0x1111, 0x2222, 1, 3), Interface("x", 0x9999, 0x2222, 0xFFA0, 1)},
                                  false,
                                  0,
                                  0,
                                  {"c"}},
                      ConnectCase{"WrongUsageIsNotOpened", {Interface("c", 0x1111, 0x2222, 1, 2)}, false, 1, 0, {}}),
    [](const auto &param) { return std::string(param.param.name); });

// The device is built from the transport, so the transport is declared first and destroyed last.
// SetUp fills in the interfaces after the device exists; that is early enough because the device
// looks for them in Connect.
class LinkTransfers : public ::testing::Test {
  protected:
    void SetUp() override {
        transport.interfaces = {Interface("c", 0x1111, 0x2222, 1, 3), Interface("d", 0x1111, 0x2222, 0xFFA0, 1)};
    }
    RecordingTransport transport;
    CHidDevice device{transport, kSettings};
};

// Both ways of being disconnected are covered: never connected, and connected and then closed.
// Commands are dropped silently in both, with no result for the caller to check.
TEST_F(LinkTransfers, CommandWhileDisconnectedSendsNothing) {
    device.SendCommand(0, 0, kCommandStartStream);
    device.StartStream();
    EXPECT_TRUE(transport.written.empty());
    ASSERT_TRUE(device.Connect());
    device.Disconnect();
    device.StopStream();
    EXPECT_TRUE(transport.written.empty());
}

TEST_F(LinkTransfers, CommandBlockCarriesItsArgumentsMostSignificantByteFirst) {
    ASSERT_TRUE(device.Connect());
    // 0x01020304 becomes 1, 2, 3, 4 at bytes 5 to 8 and the second argument becomes 0, 0, 0, 5 at
    // bytes 9 to 12. The command code 0xD1 stands at byte 16, after three zeros.
    device.SendCommand(0x01020304, 5, kCommandStartStream);
    ASSERT_EQ(transport.written.size(), 1u);
    // The comparison covers all 65 bytes, so whatever follows the command code must be zero and
    // not left over from an earlier block.
    std::vector<uint8_t> expected(65, 0);
    const uint8_t head[] = {0, 'U', 'S', 'B', 'C', 1, 2, 3, 4, 0, 0, 0, 5, 0, 0, 0, 0xD1};
    std::copy(std::begin(head), std::end(head), expected.begin());
    EXPECT_FALSE(transport.written[0].feature);
    EXPECT_EQ(transport.written[0].bytes, expected);
}

TEST_F(LinkTransfers, DataRequestInOutputAndFeatureForm) {
    ASSERT_TRUE(device.Connect());
    std::vector<uint8_t> input(65, 0);
    // Each data byte holds its own index, so buffer[0] == 1 shows that the report number byte was
    // left out and buffer[63] == 64 that nothing at the end was lost.
    for (int i = 1; i < 65; ++i) input[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    transport.inputs = {input, input};
    uint8_t buffer[64];
    ASSERT_EQ(device.RequestReports(buffer, 64, false), TransferResult::kDone);
    std::vector<uint8_t> output(65, 0);
    // The wanted length goes out as two bytes, high byte first: 64 is 0, 64. The rest of the
    // 65-byte report is zero.
    const uint8_t request[] = {0, 'U', 'S', 'B', 'C', 0, 64, 0, 0xF3};
    std::copy(std::begin(request), std::end(request), output.begin());
    ASSERT_EQ(transport.written.size(), 1u); // one output report
    EXPECT_EQ(transport.written[0].bytes, output);
    EXPECT_EQ(transport.inputs.size(), 1u); // one input report
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[63], 64);
    // 0x123 is 291 bytes, which takes five reports of 64. Only the second queued one is left, so
    // the read times out after it, but the request itself has gone out by then. The feature form
    // has the same nine leading bytes as the output form, here with 1, 0x23 as length, and no
    // padding.
    uint8_t large[0x123];
    ASSERT_EQ(device.RequestReports(large, 0x123, true), TransferResult::kTimedOut); // one report queued
    ASSERT_EQ(transport.written.size(), 2u);
    EXPECT_TRUE(transport.written[1].feature);
    EXPECT_EQ(transport.written[1].bytes, (std::vector<uint8_t>{0, 'U', 'S', 'B', 'C', 1, 0x23, 0, 0xF3}));
}

TEST_F(LinkTransfers, ReadTakesWholeReportsAndDropsTheRestOfTheLast) {
    transport.reportLength = 9; // 8 data bytes per report
    ASSERT_TRUE(device.Connect());
    // The data bytes count on from report to report: r = 0 holds 1 to 8, r = 1 holds 9 to 16 and r
    // = 2 holds 17 to 24. A byte lost or doubled at a border would shift the rest.
    for (int r = 0; r < 3; ++r) {
        std::vector<uint8_t> input(9, 0);
        for (int i = 1; i < 9; ++i) input[static_cast<size_t>(i)] = static_cast<uint8_t>(r * 8 + i);
        transport.inputs.push_back(input);
    }
    uint8_t buffer[20] = {};
    // 20 bytes are 8 + 8 + 4. The third report is taken from the queue whole, and its bytes 21 to
    // 24 are gone; a following read would not see them.
    ASSERT_EQ(device.ReadData(buffer, 20), TransferResult::kDone); // three reports for 20 bytes
    EXPECT_TRUE(transport.inputs.empty());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer[i], i + 1) << i;
    // A read of no bytes is done without asking for a report, even with an empty queue. A time-out
    // leaves the device connected, so the caller may read again; only after Disconnect does the
    // same read count as failed.
    EXPECT_EQ(device.ReadData(buffer, 0), TransferResult::kDone);
    EXPECT_EQ(device.ReadData(buffer, 8), TransferResult::kTimedOut);
    EXPECT_TRUE(device.IsConnected());
    device.Disconnect();
    EXPECT_EQ(device.ReadData(buffer, 8), TransferResult::kFailed);
}

// A refused scenario gives a null pointer, and the failed expectation prints the reason. The link
// is the transport of the device under test, so callers keep it alive longer than the device.
std::unique_ptr<SimulatedLink> Scenario(const std::string &json) {
    std::string error;
    auto link = SimulatedLink::FromText(json, "scenario.json", kSettings, error);
    EXPECT_TRUE(link) << error;
    return link;
}

TEST(SimulatedLinkDevice, StreamModelSendsOnlyWhileTheStreamRuns) {
    auto link = Scenario(R"({"model": "stream", "reports": [
        {"layout": 2, "channels": 8, "byteMode": "double", "values": [7, 9], "repeat": 2}]})");
    CHidDevice device(*link, kSettings);
    ASSERT_TRUE(device.Connect());
    uint8_t report[64];
    // A report is waiting in the scenario, but without a start command the read sees a time-out,
    // not a failure.
    EXPECT_EQ(device.ReadData(report, 64), TransferResult::kTimedOut);
    device.StartStream();
    ASSERT_EQ(device.ReadData(report, 64), TransferResult::kDone);
    EXPECT_EQ(report[2], 0x88);
    EXPECT_EQ(report[35], 7);
    EXPECT_EQ(report[36], 9);
    // The mode text fills the last six bytes, 58 to 63, with no room for a terminating zero, so
    // the string is built with its length.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(report) + 58, 6), "double");
    // The report repeats twice and one was read, so this time-out comes from the stop command and
    // not from a used-up scenario.
    device.StopStream();
    EXPECT_EQ(device.ReadData(report, 64), TransferResult::kTimedOut);
    EXPECT_EQ(link->Commands(), (std::vector<int>{0xD1, 0xD0}));
}

TEST(SimulatedLinkDevice, RequestModelAnswersEachRequestWithOneReport) {
    auto link = Scenario(R"({"model": "request", "reports": [
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [5, 6], "repeat": 3}]})");
    CHidDevice device(*link, kSettings);
    ASSERT_TRUE(device.Connect());
    EXPECT_EQ(device.isRequestModel, 1);
    uint8_t report[64];
    // Reading without a request brings nothing and is not counted as a request: the counters below
    // are still 1 after the request that follows.
    EXPECT_EQ(device.ReadData(report, 64), TransferResult::kTimedOut);
    ASSERT_EQ(device.RequestReports(report, 64, false), TransferResult::kDone);
    EXPECT_EQ(report[2], 0x02);
    // With two channels the values begin at 3 + 2 * 2 = 7, so the second one is at 8.
    EXPECT_EQ(report[7], 5); // byte 3 + 2 * count + 0
    EXPECT_EQ(report[8], 6);
    EXPECT_EQ(link->DataRequests(), 1);
    EXPECT_EQ(link->OutputReportsReceived(), 1);
    EXPECT_EQ(link->ReportsSent(), 1);
}

TEST(SimulatedLinkDevice, UnpluggedDeviceFailsItsReadsAndComesBack) {
    // unplugAfter counts reports sent: the first arrives, the next read fails. replugAfter counts
    // attempts to connect: two are refused and the third succeeds.
    auto link = Scenario(R"({"model": "stream", "unplugAfter": 1, "replugAfter": 2, "reports": [
        {"layout": 1, "channels": 3, "byteMode": "single", "values": [1], "repeat": 3}]})");
    CHidDevice device(*link, kSettings);
    ASSERT_TRUE(device.Connect());
    device.StartStream();
    uint8_t report[64];
    ASSERT_EQ(device.ReadData(report, 64), TransferResult::kDone);
    EXPECT_EQ(report[34], 3);
    EXPECT_EQ(device.ReadData(report, 64), TransferResult::kFailed);
    device.Disconnect();
    EXPECT_FALSE(device.Connect());
    EXPECT_FALSE(device.Connect());
    ASSERT_TRUE(device.Connect());
    EXPECT_EQ(device.ReadData(report, 64), TransferResult::kTimedOut); // the stream starts anew
    device.StartStream();
    EXPECT_EQ(device.ReadData(report, 64), TransferResult::kDone);
    // The count runs on across the unplugging: one report before it and one after.
    EXPECT_EQ(link->ReportsSent(), 2);
}

TEST(SimulatedLinkDevice, BadScenarioNamesFileAndPlace) {
    struct Case {
        const char *json;
        const char *place;
    } cases[] = {
        {R"({"model": "push"})", "scenario.json: $.model:"},
        {R"({"model": "stream", "reports": [{"layout": 4}]})", "scenario.json: $.reports[0].layout:"},
        {R"({"model": "stream", "reports": [{"layout": 1, "channels": 40}]})", "scenario.json: $.reports[0].channels:"},
        {R"({"model": "stream", "reports": [{"layout": 1, "byteMode": "single", "values": ["x"]}]})",
         "scenario.json: $.reports[0].values[0]:"},
        {R"({"model": "stream", "unplugAfter": "soon"})", "scenario.json: $.unplugAfter:"},
        {R"({"model": )", "scenario.json: "}};
    // The error must begin with the file name and the path of the value, with indexes from 0;
    // rfind from position 0 matches only at the start. JSON that ends too early has no value to
    // point at, so only the file name is asked for there.
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(SimulatedLink::FromText(c.json, "scenario.json", kSettings, error)) << c.json;
        EXPECT_EQ(error.rfind(c.place, 0), 0u) << error;
    }
}

} // namespace
} // namespace touchtool
