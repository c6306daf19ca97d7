// The real-time touch data store and the acquisition worker: report layouts and their decoding,
// the layout stability count, the byte mode, overflow, the bars' statistics and thresholds around
// the reference channel, an unplugged link device and stopping the worker.
#include "core/acquisition.h"
#include "core/chip_model.h"
#include "core/main_frame.h"
#include "core/simulated_link.h"
#include "tests/test_support.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace touchtool {
namespace {

using test::TempFolder;
using test::WriteFile;

// A report of 64 bytes with the given bytes placed at their offsets.
ChannelReport Bytes(std::initializer_list<std::pair<int, std::vector<int>>> parts) {
    // Value-initialising sets the bytes that no part covers to zero, so a case has to name just
    // the bytes that matter to it.
    ChannelReport r{};
    // Parts are laid down in order, so a later one overwrites an earlier one where they overlap.
    // Neither offset nor length is checked against the 64 bytes: "double" at 58 takes bytes 58 to
    // 63 and just fits.
    for (const auto &[offset, bytes] : parts)
        for (size_t i = 0; i < bytes.size(); ++i) r[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(bytes[i]);
    return r;
}
// The range stops before the terminating null, so "LEN" places three bytes and leaves the byte
// behind them alone.
std::vector<int> Text(const char *text) { return std::vector<int>(text, text + std::strlen(text)); }
std::vector<int> Run(int first, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i);
    return v;
}
ChannelReport AllBytes(int value) {
    ChannelReport r;
    r.fill(static_cast<uint8_t>(value));
    return r;
}

// One report with what DecodeRecord should make of it. A case may list more values than it has
// channels: Layout3SingleByte announces 3 channels, has a 10 behind the last one and expects 0 in
// channel 3.
struct DecodeCase {
    const char *name;
    ChannelReport report;
    bool singleByte;
    int result;
    int channelCount;        // after decoding (16 when nothing was decoded)
    std::vector<int> values; // channel values 0.. after decoding
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// A fresh store needs a run of equal layouts before it decodes, so the test sets up the end of
// such a run by hand and then stores a single report.
TEST_P(DecodeTest, GivesTheLayoutCountAndValues) {
    const DecodeCase &c = GetParam();
    CTouchDataStore store;
    ASSERT_TRUE(store.Allocate(4));
    // Presets the layout the case expects, so that the report continues the run. Cases that decode
    // nothing have no such layout and start from a run of layout 2.
    store.lastLayout = c.result > 0 ? c.result : 2;
    store.sameLayoutCount = kStableLayoutCount; // the next report of that layout is decoded
    store.StoreReport(c.report.data());
    EXPECT_EQ(store.DecodeRecord(c.singleByte), c.result);
    EXPECT_EQ(store.channelCount, c.channelCount);
    for (size_t j = 0; j < c.values.size(); ++j)
        EXPECT_EQ(store.GetChannelValue(0, static_cast<int>(j)), c.values[j]) << "channel " << j;
    // An invalid report must neither lengthen nor break the run.
    if (c.result < 0) {
        EXPECT_EQ(store.sameLayoutCount, kStableLayoutCount); // stability untouched
    }
}

// The mode byte at offset 2 holds the count in its low seven bits, plus 0x80 for double-byte
// values: 0x8F is 15 double-byte channels. Layout 3 values start at 3 + 2 * count, so 3 channels
// start at 9 and 15 at 33, the last double-byte one at 61. Sixteen double-byte values would run
// from 35 to 66, past the report, and are invalid. These values are signed, high byte first, and
// stored plus 0x8000: 0xFF9C is -100 and gives 0x7F9C. Layout 2 has one byte per channel from 35
// in both modes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    ::testing::Values(
        DecodeCase{"Layout1", Bytes({{29, Text("LEN")}, {34, {0x2D}}, {49, Run(1, 13)}, {62, {99}}}), true, 1, 13,
                   Run(1, 13)},
        DecodeCase{"Layout2DoubleByte", Bytes({{2, {0x88}}, {35, Run(10, 16)}, {58, Text("double")}}), false, 2, 8,
                   Run(10, 16)},
        DecodeCase{"Layout2SingleByte", Bytes({{2, {0x0C}}, {35, Run(10, 16)}, {58, Text("double")}}), true, 2, 12,
                   Run(10, 16)},
        DecodeCase{"Layout3SingleByte",
                   Bytes({{2, {0x03}}, {3, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 7, 8, 9, 10}}}),
                   true,
                   3,
                   3,
                   {7, 8, 9, 0}},
        DecodeCase{"Layout3DoubleByte",
                   Bytes({{2, {0x82}}, {7, {0x00, 0x64, 0xFF, 0x9C}}}),
                   false,
                   3,
                   2,
                   {0x8064, 0x7F9C, 0}},
        DecodeCase{"Layout3FifteenDoubleByteChannels",
                   Bytes({{2, {0x8F}}, {61, {0x80, 0x05}}}),
                   false,
                   3,
                   15,
                   {0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000,
                    0x8000, 0x8000, 5}},
        DecodeCase{"Layout3SixteenSingleByteChannels", Bytes({{2, {0x90}}, {35, Run(1, 16)}}), true, 3, 16, Run(1, 16)},
        DecodeCase{"AllZero", ChannelReport{}, true, kDecodeNotYet, 16, {0}},
        DecodeCase{
            "Layout1CountFF", Bytes({{29, Text("LEN")}, {34, {0xFF}}, {49, {5}}}), true, kDecodeInvalid, 16, {0}},
        DecodeCase{
            "Layout2ModeFF", Bytes({{2, {0xFF}}, {35, {5}}, {58, Text("double")}}), false, kDecodeInvalid, 16, {0}},
        DecodeCase{"Layout3AllFF", AllBytes(0xFF), true, kDecodeInvalid, 16, {0}},
        DecodeCase{"Layout2SeventeenChannels",
                   Bytes({{2, {0x91}}, {35, {5}}, {58, Text("double")}}),
                   false,
                   kDecodeInvalid,
                   16,
                   {0}},
        DecodeCase{
            "Layout3SixteenDoubleByteChannels", Bytes({{2, {0x90}}, {35, {5}}}), false, kDecodeInvalid, 16, {0}}),
    [](const auto &param) { return std::string(param.param.name); });

// Six reports of a layout give nothing and the seventh is decoded. An invalid or an all-zero
// report in between does not start the count again, while a change of layout does.
TEST(TouchDataStore, SevenReportsOfALayoutInARowAreNeededBeforeOneIsDecoded) {
    CTouchDataStore store;
    ASSERT_TRUE(store.Allocate(2));
    ChannelReport layout2 = Bytes({{2, {0x04}}, {35, {9}}, {58, Text("double")}});
    ChannelReport layout1 = Bytes({{29, Text("LEN")}, {34, {0x03}}, {49, {4}}});
    ChannelReport invalid = Bytes({{2, {0xFF}}, {58, Text("double")}});
    // Nothing here calls Advance, so the reports all go to the same record, and GetChannelValue(0,
    // 0) shows what the latest decoding left there.
    auto decode = [&](const ChannelReport &r) {
        store.StoreReport(r.data());
        return store.DecodeRecord(true);
    };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(decode(layout2), kDecodeNotYet) << i;
    EXPECT_EQ(decode(invalid), kDecodeInvalid);
    EXPECT_EQ(decode(ChannelReport{}), kDecodeNotYet);
    EXPECT_EQ(decode(layout2), 2);
    EXPECT_EQ(store.GetChannelValue(0, 0), 9);
    // The switch to layout 1 starts a new run: six more reports go by undecoded although layout 2
    // was already being decoded.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(decode(layout1), kDecodeNotYet) << i;
    EXPECT_EQ(store.GetChannelValue(0, 0), 9); // the record keeps its last decoded values
    EXPECT_EQ(decode(layout1), 1);
    EXPECT_EQ(store.channelCount, 3);
}

// Four records fill the store. The fourth Advance would put the current index at 4, so records 2
// and 3, with the values 3 and 4, move down to 0 and 1 and filling goes on at 2.
TEST(TouchDataStore, CompactionKeepsTheNewerHalfAndValuesOutsideTheArrayAreZero) {
    CTouchDataStore store;
    ASSERT_TRUE(store.Allocate(4));
    store.lastLayout = 3;
    store.sameLayoutCount = kStableLayoutCount;
    for (int k = 1; k <= 4; ++k) {
        // With one single-byte channel the value lies at 3 + 2 * 1 = 5.
        ChannelReport r = Bytes({{2, {0x01}}, {5, {k}}});
        store.StoreReport(r.data());
        ASSERT_EQ(store.DecodeRecord(true), 3);
        store.Advance();
    }
    EXPECT_EQ(store.current, 2);
    EXPECT_EQ(store.GetChannelValue(0, 0), 3);
    EXPECT_EQ(store.GetChannelValue(1, 0), 4);
    // Records 2 and 3 are inside the array but were vacated by the move, so they must read as
    // zero. The checks after them use record and channel numbers outside the array.
    EXPECT_EQ(store.GetChannelValue(2, 0), 0);
    EXPECT_EQ(store.GetChannelValue(3, 0), 0);
    EXPECT_EQ(store.GetChannelValue(-1, 0), 0);
    EXPECT_EQ(store.GetChannelValue(4, 0), 0);
    EXPECT_EQ(store.GetChannelValue(1, -1), 0);
    EXPECT_EQ(store.GetChannelValue(1, 16), 0);
}

// A bar finds its key number in two steps: the rule's indexList gives a pin index, and that pin's
// channel is the number. Bar 0 goes to pin 2 and shows 9, bar 2 goes to pin 0 and shows 5, and bar
// 1, whose entry is not set, shows -1.
TEST(TuningBars, ChannelCountLabelsKeyNumbersAndTheReferenceChannel) {
    TempFolder dir;
    WriteFile(dir / "Palmora.xml", "<text><SENTENSE id=\"VT_CH\"><VALUE Lang=\"en\">CH</VALUE></SENTENSE>"
                                   "<SENTENSE id=\"VT_CHADDED\"><VALUE Lang=\"en\">1</VALUE></SENTENSE></text>");
    CTextTable texts;
    texts.Load(dir / "Palmora.xml");
    CChipType type;
    type.initialThreshold = 33;
    type.pins.resize(3);
    type.pins[0].channel = 5;
    type.pins[2].channel = 9;
    type.rules.resize(1);
    type.rules[0].indexList[0] = 2;
    type.rules[0].indexList[2] = 0;
    TuningBars page;
    page.TakeChipType(&type, texts);
    page.SetChannelCount(3, false);
    auto bars = page.Bars();
    // Captions count from one where bars count from zero, with VT_CHADDED given as 1 in the
    // language file above.
    EXPECT_EQ(bars[0].labelCaption, "CH 1");
    EXPECT_EQ(bars[2].labelCaption, "CH 3");
    EXPECT_EQ(bars[0].keyNumber, 9);
    EXPECT_EQ(bars[1].keyNumber, -1);
    EXPECT_EQ(bars[2].keyNumber, 5);
    EXPECT_EQ(bars[1].threshold, 33);
    EXPECT_EQ(bars[1].labelVisible, 1);
    EXPECT_EQ(bars[3].labelVisible, 0);

    int values[16] = {12, 7, 3};
    // The first values set both maximum and minimum, so bar 0 expects 12 for both. A minimum that
    // began at zero would stay there.
    page.TakeValues(values, 3, {1000, 8000});
    page.SetChannelCount(3, false); // unchanged: the statistics stay
    EXPECT_EQ(page.Bars()[0].maxValue, 12);
    EXPECT_EQ(page.Bars()[0].minValue, 12);

    // One bar at most is the reference. It is marked selected and has adjustEnabled 0, while the
    // bars that follow it have 1.
    page.ClickLabel(0);
    page.ClickLabel(2); // the reference moves: channel 0 is deselected and follows it
    // Taken again because the earlier `bars` holds the state from before the clicks.
    bars = page.Bars();
    EXPECT_EQ(bars[0].selected, 0);
    EXPECT_EQ(bars[0].labelSelected, 0);
    EXPECT_EQ(bars[0].adjustEnabled, 1);
    EXPECT_EQ(bars[2].selected, 1);
    EXPECT_EQ(bars[2].adjustEnabled, 0);
    page.ClickLabel(2); // clicked again: deselected and following
    EXPECT_EQ(page.Bars()[2].selected, 0);
    EXPECT_EQ(page.Bars()[2].adjustEnabled, 1);

    // Bar 1 is still among the three shown channels, so it is the lock that hides its label and
    // makes the click do nothing.
    page.SetLocked(true);
    page.ClickLabel(1); // hidden label: nothing
    EXPECT_EQ(page.Bars()[1].selected, 0);
    EXPECT_EQ(page.Bars()[1].labelVisible, 0);
    page.SetChannelCount(0, true);
    EXPECT_TRUE(page.ShownThresholds().empty());
}

// Passes of the worker against the simulated link device, with the main thread's messages shown.
class Acquisition : public ::testing::Test {
  protected:
    void SetUp() override { Fresh(); }
    // New tuning page, store and frame state (the table tests start each case anew).
    void Fresh() {
        page = std::make_unique<TuningBars>();
        store = std::make_unique<CTouchDataStore>();
        ui.notices.clear();
        // V_MAX_VALUE and V_WARNING repeat the numbers in `limits`: AcquisitionPass is given those
        // directly, whereas AcquisitionThread gets no limits as an argument.
        WriteFile(dir / "Palmora.xml",
                  "<text><SENTENSE id=\"ID_WIN_TITLE\"><VALUE Lang=\"en\">Palmora</VALUE></SENTENSE>"
                  "<SENTENSE id=\"T_OVERFLOW\"><VALUE Lang=\"en\">over</VALUE></SENTENSE>"
                  "<SENTENSE id=\"T_WARNING\"><VALUE Lang=\"en\">close</VALUE></SENTENSE>"
                  "<SENTENSE id=\"V_MAX_VALUE\"><VALUE Lang=\"en\">200</VALUE></SENTENSE>"
                  "<SENTENSE id=\"V_WARNING\"><VALUE Lang=\"en\">8000</VALUE></SENTENSE></text>");
        texts.Load(dir / "Palmora.xml");
        type.initialThreshold = 40;
        type.deviceName = "RQ36KA1101";
        page->TakeChipType(&type, texts);
        // The passes are handed the store but not the frame, so the owner set here ties the store
        // to the frame whose messages the tests pump.
        store->owner = &frame;
        store->thresholdsLocked = 0;
        store->mode = 1;
        // The frame holds a plain pointer, which has to be set again whenever Fresh replaces the
        // page.
        frame.tuningPage = page.get();
        frame.acquire = 1;
        frame.modeMessageCount = 0;
    }
    // Members are destroyed in reverse order of declaration, so the page goes before the frame.
    // Clearing the pointer keeps the frame from outliving a page it still points to.
    void TearDown() override { frame.tuningPage = nullptr; }
    void Link(const std::string &json, int readTimeoutMs = 10) {
        settings.readTimeoutMs = readTimeoutMs;
        std::string error;
        link = SimulatedLink::FromText(json, "scenario.json", settings, error);
        // On a bad scenario this returns from the helper before the null link would be
        // dereferenced below.
        ASSERT_TRUE(link) << error;
        device = std::make_unique<CHidDevice>(*link, settings);
    }
    // Runs passes on a worker thread while this thread handles the worker's messages.
    void Passes(int count) {
        // Written by the worker while the pumping loop reads it, hence atomic. State that tests
        // change between calls, such as `limits` or the selected label, needs no lock here because
        // starting and joining the thread orders those accesses.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 0; i < count; ++i) AcquisitionPass(*store, *device, limits);
            done = true;
        });
        while (!done) frame.PumpWorkerMessages(5);
        worker.join();
        // The worker may have left messages after the loop's last pump. Draining after the join
        // means that no more can arrive, so the checks behind Passes see the notices of all its
        // passes.
        while (frame.PumpWorkerMessages(0)) {}
    }
    int Threshold(int channel) const { return page->Bars()[static_cast<size_t>(channel)].threshold; }
    int Base(int channel) const { return page->Bars()[static_cast<size_t>(channel)].baseValue; }
    int Peak(int channel) const { return page->Bars()[static_cast<size_t>(channel)].peakValue; }

    TempFolder dir;
    CTextTable texts;
    CChipInfo chips;
    test::RecordingUi ui;
    // Built from members above it, which therefore have to stay declared before it.
    CMainFrame frame{chips, texts, ui, dir.path()};
    CChipType type;
    std::unique_ptr<TuningBars> page;
    std::unique_ptr<CTouchDataStore> store;
    AcquisitionLimits limits{200, 8000};
    LinkDeviceSettings settings;
    std::unique_ptr<SimulatedLink> link;
    // Declared last so that it is destroyed before the link and the settings it was built with.
    std::unique_ptr<CHidDevice> device;
};

TEST_F(Acquisition, ModeByteGivesByteModeAndChannelCount) {
    struct Case {
        // Only names the case in a failure message; the simulated device gets `channels` and
        // `byteMode`. 0x88 is 0x80 plus 8 channels, and 0x0C is 12 single-byte ones.
        int modeByte;
        const char *byteMode;
        int channels;
        int single;
    } cases[] = {{0x88, "double", 8, 0}, {0x0C, "single", 12, 1}};
    for (const Case &c : cases) {
        // The cases share one fixture object, so without this the second would start with the
        // shown channels and the layout run of the first.
        Fresh();
        Link(std::string(R"({"model": "stream", "reports": [{"layout": 2, "channels": )") + std::to_string(c.channels) +
             R"(, "byteMode": ")" + c.byteMode + R"(", "repeat": 8}]})");
        Passes(1 + 6); // connect, then six reports that are not decoded
        EXPECT_EQ(link->Commands(), std::vector<int>{kCommandStartStream});
        EXPECT_EQ(page->ShownChannels(), 0) << c.modeByte;
        EXPECT_EQ(frame.modeMessageCount, 5);
        Passes(1);
        EXPECT_EQ(page->ShownChannels(), c.channels) << c.modeByte;
        EXPECT_EQ(page->singleByteMode, c.single) << c.modeByte;
        EXPECT_EQ(page->byteModeChoice, 1 - c.single) << c.modeByte;
        // The six undecoded reports left the record index at 0, and the seventh, decoded one moved
        // it on.
        EXPECT_EQ(store->current, 1);
    }
}

// The whole device name has to match: RQ36KA11000 merely begins with a listed name and keeps its 8
// channels.
TEST_F(Acquisition, ListedChipTypesShowOneChannelLess) {
    struct Case {
        const char *device;
        int shown;
    } cases[] = {{"RQ36KA1100", 7}, {"RQ36K4069Z", 7}, {"RQ36KA11000", 8}};
    for (const Case &c : cases) {
        Fresh();
        type.deviceName = c.device;
        // Fresh has already handed over the type under its default name, so the page must take it
        // again with the changed one.
        page->TakeChipType(&type, texts);
        Link(R"({"model": "request", "reports": [{"layout": 3, "channels": 8, "byteMode": "single", "repeat": 7}]})");
        // One pass connects and seven read a report, the last of which is decoded. Connecting asks
        // for no data, hence seven requests for eight passes.
        Passes(8);
        EXPECT_EQ(page->ShownChannels(), c.shown) << c.device;
        EXPECT_EQ(link->DataRequests(), 7);
    }
}

TEST_F(Acquisition, OverflowIsReportedForEveryReportUntilTheValuesDrop) {
    Link(R"({"model": "stream", "reports": [
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [10, 20], "repeat": 7},
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [250, 20], "repeat": 3},
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [150, 20]}]})");
    Passes(1 + 7);
    for (int report = 0; report < 3 + 1; ++report) Passes(1); // each box is closed before the next report
    EXPECT_EQ(ui.NoticeIds(), (std::vector<std::string>{"T_OVERFLOW", "T_OVERFLOW", "T_OVERFLOW"}));
    EXPECT_EQ(ui.notices[0].icon, NoticeIcon::Error);
    EXPECT_EQ(ui.notices[0].text, "over");
    EXPECT_EQ(store->current, 2); // the reports over the limit were read again into one record
    EXPECT_EQ(store->GetChannelValue(1, 0), 150);
    // The three reports of 250 are over the limit of 200 and never reach the bars' statistics, so
    // the maximum is 150.
    EXPECT_EQ(page->Bars()[0].maxValue, 150);
}

// The worker never waits for a box: while the overflow box is open it goes on reading, raises no
// second box, and takes the values again once they drop.
TEST_F(Acquisition, OneOverflowBoxAtATimeWhileTheWorkerGoesOn) {
    Link(R"({"model": "stream", "reports": [
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [10, 20], "repeat": 7},
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [250, 20], "repeat": 5},
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [150, 20]}]})");
    // The passes run on the test's own thread with no pumping, so the first box stays pending
    // throughout. A pass that waited for it to be closed would hang here.
    for (int pass = 0; pass < 1 + 7 + 5 + 1; ++pass) AcquisitionPass(*store, *device, limits); // nobody shows boxes
    EXPECT_EQ(link->ReportsSent(), 7 + 5 + 1);
    EXPECT_EQ(store->current, 2);
    EXPECT_EQ(page->Bars()[0].maxValue, 150);
    while (frame.PumpWorkerMessages(0)) {}
    EXPECT_EQ(ui.NoticeIds(), std::vector<std::string>{"T_OVERFLOW"});
}

// The reference channel keeps its base and raises its peak; its threshold is base + 0.6 * (peak -
// base), rounded. A channel that was the reference and now follows takes its latest value as base,
// and its threshold lies about halfway between that and its old peak.
TEST_F(Acquisition, ThresholdsFollowTheReferenceChannel) {
    Link(R"({"model": "stream", "reports": [
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [30, 30], "repeat": 7},
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [100, 30]},
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [50, 80]},
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [85, 80]},
        {"layout": 3, "channels": 2, "byteMode": "single", "values": [60, 90]}]})");
    Passes(1 + 7);
    ASSERT_EQ(page->ShownChannels(), 2);
    EXPECT_EQ(Threshold(0), 40); // no reference channel: nothing moves
    EXPECT_EQ(Threshold(1), 40);
    page->ClickLabel(0);
    Passes(1); // 100, 30
    EXPECT_EQ(Peak(0), 100);
    EXPECT_EQ(Threshold(0), 60); // 0 + (100 - 0) * 0.6
    // Channel 1 follows without ever having had a peak: its base moves to 30 while its threshold
    // stays.
    EXPECT_EQ(Base(1), 30);
    EXPECT_EQ(Threshold(1), 40);
    // Channel 0 now follows but keeps its peak of 100, from which its threshold is worked out
    // below.
    page->ClickLabel(1);
    Passes(1); // 50, 80
    EXPECT_EQ(Peak(1), 80);
    EXPECT_EQ(Threshold(1), 60); // 30 + (80 - 30) * 0.6
    EXPECT_EQ(Base(0), 50);
    // 51 * -0.5 is -25.5, cut to -25, so the threshold is 50 + 25.
    EXPECT_EQ(Threshold(0), 75); // 50 - trunc((100 - 50 + 1) * -0.5)
    EXPECT_TRUE(ui.notices.empty());
    Passes(1); // 85, 80: channel 0 reaches 80 % of its peak of 100
    EXPECT_EQ(ui.NoticeIds(), std::vector<std::string>{"T_WARNING"});
    EXPECT_EQ(ui.notices[0].icon, NoticeIcon::Warning);
    // The value 85 is not taken as the new base: base and threshold hold while the warning
    // applies. They move again with the next report, whose 60 is below the mark of 80.
    EXPECT_EQ(Base(0), 50);
    EXPECT_EQ(Threshold(0), 75);
    Passes(1);                   // 60, 90
    EXPECT_EQ(Threshold(0), 80); // 60 - trunc(41 * -0.5)
    EXPECT_EQ(Base(0), 60);
    EXPECT_EQ(Peak(1), 90);
    EXPECT_EQ(Threshold(1), 66); // trunc(30 + 60 * 0.6 + 0.5)
}

TEST_F(Acquisition, DoubleByteValuesAreTakenLessTheirOffset) {
    Link(R"({"model": "stream", "reports": [
        {"layout": 3, "channels": 1, "byteMode": "double", "values": [100], "repeat": 8}]})");
    // The value 100 is decoded as 0x8064, or 32868, which the usual limit of 200 would treat as an
    // overflow.
    limits.maxValue = 0xFFFF;
    Passes(1 + 7);
    ASSERT_EQ(page->singleByteMode, 0);
    page->ClickLabel(0);
    Passes(1);
    EXPECT_EQ(page->Bars()[0].maxValue, 0x8064); // the statistics keep the value as decoded
    // 0x8064 less 0x8000 is 100, and 60 % of that is the threshold below.
    EXPECT_EQ(Peak(0), 100);
    EXPECT_EQ(Threshold(0), 60);
}

TEST_F(Acquisition, UnpluggedDeviceIsConnectedAgain) {
    Link(R"({"model": "stream", "unplugAfter": 8, "replugAfter": 2, "reports": [
        {"layout": 2, "channels": 4, "byteMode": "single", "repeat": 20}]})");
    Passes(1 + 8 + 1); // connect, eight reports, the failed read
    EXPECT_FALSE(device->IsConnected());
    // The failed read drops the connection but leaves the bars as they were; the next pass clears
    // the page and the message count.
    EXPECT_EQ(page->ShownChannels(), 4);
    Passes(1);
    EXPECT_EQ(page->ShownChannels(), 0);
    EXPECT_EQ(frame.modeMessageCount, 0);
    Passes(2);
    EXPECT_TRUE(device->IsConnected());
    // The second start command belongs to the new connection, as the stream is started again after
    // the device returns.
    EXPECT_EQ(link->Commands(), (std::vector<int>{kCommandStartStream, kCommandStartStream}));
    Passes(1); // the stability count runs across connections: decoded at once
    EXPECT_EQ(page->ShownChannels(), 4);
    EXPECT_EQ(frame.modeMessageCount, 1);
}

TEST_F(Acquisition, StopEndsTheWorkerWithinASecond) {
    struct Case {
        const char *name;
        const char *scenario;
        int acquire;
    } cases[] = {
        {"SilentDevice", R"({"model": "stream", "reports": []})", 1},
        {"NotAcquiring", R"({"model": "stream", "reports": []})", 0},
        {"OverflowNotices",
         R"({"model": "stream", "reports": [{"layout": 3, "channels": 1, "byteMode": "single", "values": [250], "repeat": 100000}]})",
         1},
    };
    for (const Case &c : cases) {
        Fresh();
        // Uses the link's own timeout instead of the fixture's 10 ms, so that stopping is measured
        // with the usual wait for a silent device.
        Link(c.scenario, kLinkReadTimeoutMs);
        frame.acquire = c.acquire;
        std::thread worker([&] { AcquisitionThread(*store, *device); });
        // Gives the worker time to get going. No messages are pumped meanwhile, so in the overflow
        // case a box is still pending when the stop comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto start = std::chrono::steady_clock::now();
        // Called while the worker still runs and timed without the join, so the one-second limit
        // applies to the call itself.
        frame.StopAcquisition(*store, *device);
        auto took = std::chrono::steady_clock::now() - start;
        worker.join();
        EXPECT_LT(took, std::chrono::seconds(1)) << c.name;
        EXPECT_EQ(store->threadEnded, 1) << c.name;
        // A worker that was not acquiring is not expected to have sent a command, and back() needs
        // a list that is not empty.
        if (c.acquire) {
            EXPECT_EQ(link->Commands().back(), kCommandStopStream) << c.name;
        }
    }
}

} // namespace
} // namespace touchtool
