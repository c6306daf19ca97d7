// The tuning page over the simulated link device: the chart's layout and threshold drag worked
// out by hand, the download buttons after a change, the lock, the reference channel, the stream
// stopped and started around the page, the download road (a build error leaves no folder), and
// one overflow box at a time while the worker goes on.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "app/main_frame_wnd.h"
#include "app/tests/ui_test_support.h"
#include "app/tuning_page.h"
#include "core/chip_database.h"
#include "core/files.h"
#include "core/page_values.h"
#include "core/simulated_link.h"
#include "tests/chip_fixture.h"
#include "tests/test_support.h"

namespace palmora {
namespace {

// Checks the tuning page at three levels: the pure layout and drag functions with numbers worked
// out by hand, the page over a simulated link device, and a whole download with fake build tools
// and a fake driver. The window fixtures hand a device, its transport and a store to the main
// window, whose worker then reads reports while the test runs Qt's event loop. Because of that
// worker, results are mostly awaited with qWaitFor instead of being read at once. Skipping or
// finishing a download is what turns reading on, and leaving the page turns it off.
TEST(TuningChartLayout, BarsAreCentredAQuarterToThreeQuartersHigh) {
    struct Case {
        Rect chart;
        int count, index;
        Rect frame;
    };
    // At 400 pixels high a quarter is 100, so the bars stand between 100 and 300; each is 30 wide.
    const Rect chart{0, 0, 940, 400};
    const Case cases[] = {
        {chart, 4, 0, {350, 100, 380, 300}},             // (940 - 280 + 41) / 2 = 350.5
        {chart, 4, 3, {560, 100, 590, 300}},             // 70 pixels from one bar to the next
        {chart, 1, 0, {455, 100, 485, 300}},             // (940 - 70 + 41) / 2 = 455.5
        {chart, 20, 0, {-209, 100, -179, 300}},          // more bars than room: -209.5 toward zero
        {{0, 0, 940, 403}, 1, 0, {455, 100, 485, 300}},  // whole quarters: 403 / 4 = 100
        {{0, 10, 940, 410}, 1, 0, {455, 110, 485, 310}}, // from the chart's top
    };
    // The count and index are printed on failure, since the loop gives the cases the same source
    // line.
    for (const Case &c : cases) EXPECT_EQ(BarFrame(c.chart, c.count, c.index), c.frame) << c.count << " " << c.index;
}

TEST(TuningChartLayout, DraggedThresholdScalesFromTheBottomAndStaysInRange) {
    const Rect frame{100, 100, 130, 300}; // 200 pixels high
    // The double-byte case is written relative to the offset, so it holds whatever the constant
    // is: (300 - 150) / 200 * 100 + 0.5 = 75.5, cut to 75.
    const int d = touchtool::kDoubleByteOffset;
    struct Case {
        int y, maximum;
        bool singleByte;
        int threshold;
    };
    const Case cases[] = {
        {200, 100, true, 50},      // 100 / 200 * 100 + 0.5
        {100, 100, true, 100},     // the top is the maximum
        {50, 100, true, 100},      // above the bar: at most the maximum
        {320, 100, true, 0},       // below the bar: at least 0
        {151, 255, true, 190},     // 149 / 200 * 255 + 0.5 = 190.475
        {150, d + 100, false, 75}, // double-byte: the scale loses the offset
    };
    for (const Case &c : cases)
        EXPECT_EQ(DraggedThreshold(frame, c.y, c.maximum, c.singleByte), c.threshold) << c.y << " " << c.maximum;
}

// A stream of four channels (the RQ36KA1100 shows three of them), single-byte.
constexpr const char *kFourChannels = R"({"model": "stream", "intervalMs": 10, "reports": [
    {"layout": 3, "channels": 4, "byteMode": "single", "values": [10, 20, 30, 40], "repeat": 100000}]})";
// Scenarios of touchtool/tests/scenarios: moving keys, and a channel over V_MAX_VALUE.
const std::string kKeys = std::string(TOUCHTOOL_SCENARIO_DIR) + "/keys.json";
const std::string kOverflow = std::string(TOUCHTOOL_SCENARIO_DIR) + "/overflow.json";

// Has no SetUp: the scenario, language and notice recording differ from test to test, so each one
// calls Start first. Most then call Acquire to get past the download buttons and have bars on the
// chart.
class TuningPage : public testing::Test {
  protected:
    // The window on the shipped data with the simulated link device of a scenario file.
    void Start(const std::string &scenario, bool recordNotices = true, int32_t language = touchtool::kLangEnglish) {
        // With the variable set, notices are recorded in a file. The overflow test leaves it unset
        // because it needs real message boxes.
        if (recordNotices) setenv("PALMORA_NOTICES", notices.c_str(), 1);
        objects = std::make_unique<ProgramObjects>();
        unsetenv("PALMORA_NOTICES");
        std::string error;
        ASSERT_TRUE(test::LoadShippedData(*objects, language, error)) << error;
        frame = test::ShowMainWindow(*objects);
        ASSERT_TRUE(frame);
        frame->Frame().ChooseType(0, 0);
        type = frame->Frame().CurrentType();
        page = static_cast<CPannelTuning *>(frame->Page(kTuningPage));

        touchtool::LinkDeviceSettings settings;
        auto transport = touchtool::SimulatedLink::FromFile(scenario, settings, error);
        ASSERT_TRUE(transport) << error;
        // The plain pointer is taken before ownership moves into the parts. Moving a unique_ptr
        // leaves the object where it is, so link stays usable for reading the sent commands.
        link = transport.get();
        AcquisitionParts parts;
        // The device is built on the transport before the next line moves it away; in the other
        // order this would dereference an empty pointer.
        parts.device = std::make_unique<touchtool::CHidDevice>(*transport, settings);
        parts.transport = std::move(transport);
        parts.store = std::make_unique<touchtool::CTouchDataStore>();
        frame->StartAcquisition(std::move(parts));
    }
    // A scenario file of the test's own.
    std::string Scenario(const char *json) {
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // and closed before its path is returned.
        std::ofstream(scratch.File("scenario.json")) << json;
        return scratch.File("scenario.json");
    }
    void TearDown() override {
        // There is no window when Start failed early or when the screenshot test has already taken
        // it down.
        if (!frame) return;
        // Cleared first, so that close() meets an unmodified type whatever the test has changed.
        type->modified = 0;
        frame->close();
    }
    // Shows the page, skips the download and waits for the bars.
    void Acquire(int bars) {
        frame->ShowTuningPage();
        QTest::mouseClick(&page->SkipButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->Bars().ShownChannels() == bars; }, 5000));
        // A few chart ticks let DrawChart give the bars their rectangles. Clicks are tested
        // against the rectangles of the last drawing, so clicking earlier could miss.
        QTest::qWait(3 * kChartIntervalMs);
    }
    // Returns a copy, so a bar kept by a test does not change while the worker goes on.
    touchtool::CChannelBar Bar(int index) { return page->Bars().Bars()[static_cast<size_t>(index)]; }
    QPoint LabelCentre(int index) { return LabelRectOf(page->BarRect(index)).ToQRect().center(); }
    // The height comes from the bar's present threshold, so a press at this point lands on the
    // line wherever it stands.
    QPoint LineAt(int index) {
        const Rect r = page->BarRect(index);
        return QPoint((r.left + r.right) / 2, PositionsOf(Bar(index), r, 0, true).lineY);
    }

    // Must stay above notices, whose initialiser already asks this folder for a path. Being first
    // also makes it the last to be destroyed, after the window and the objects.
    test::ScratchFolder scratch;
    std::string notices = scratch.File("notices.txt");
    std::unique_ptr<ProgramObjects> objects;
    std::unique_ptr<CMainFrameWnd> frame;
    CPannelTuning *page = nullptr;
    touchtool::CChipType *type = nullptr;
    touchtool::SimulatedLink *link = nullptr;
};

TEST_F(TuningPage, AfterAChangeOnlyTheDownloadButtonsShowAndNothingIsRead) {
    Start(Scenario(kFourChannels));
    std::string error;
    // Assigning a rule changes the type, and showing a changed type is what brings up the download
    // buttons.
    ASSERT_TRUE(touchtool::AssignRule(*type, 0, 0, error)) << error;
    frame->ShowTuningPage();
    EXPECT_TRUE(page->DownloadButton().isVisible());
    EXPECT_TRUE(page->SkipButton().isVisible());
    EXPECT_FALSE(page->Chart().isVisible());
    EXPECT_FALSE(page->LockBox().isVisible());
    EXPECT_EQ(page->DownloadButton().text(), "Build and download");
    // At one report every 10 ms this would be time for about 30 reports, so the zero counts below
    // mean that reading is off and not merely slow.
    QTest::qWait(300);
    EXPECT_EQ(frame->Frame().acquire, 0);
    EXPECT_EQ(frame->Store()->reportsRead, 0);
    EXPECT_TRUE(link->Commands().empty());
    test::SaveShot(*frame, "tuning-download-en");

    QTest::mouseClick(&page->SkipButton(), Qt::LeftButton);
    // Skipping drops the need to rebuild; the chart and the acquire flag follow from that.
    EXPECT_EQ(type->rebuildNeeded, 0);
    EXPECT_FALSE(page->DownloadButton().isVisible());
    EXPECT_TRUE(page->Chart().isVisible());
    EXPECT_EQ(frame->Frame().acquire, 1);
    // The stream carries four channels, yet three bars appear, because the chip type limits them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Bars().ShownChannels() == 3; }, 5000));
    // The third channel repeats 30, so its maximum settles at exactly that.
    EXPECT_EQ(Bar(2).maxValue, 30);
}

TEST_F(TuningPage, LockedLabelsIgnoreClicksButTheLineStillDrags) {
    Start(Scenario(kFourChannels));
    Acquire(3);
    EXPECT_TRUE(page->ThresholdsLocked());
    EXPECT_EQ(page->LockBox().text(), "Unlock");
    // With the thresholds locked the labels are hidden, and a click where one would be must not
    // select the bar.
    EXPECT_EQ(Bar(0).labelVisible, 0);
    QTest::mouseClick(&page->Chart(), Qt::LeftButton, {}, LabelCentre(0));
    EXPECT_EQ(Bar(0).selected, 0);

    const QPoint line = LineAt(1);
    const Rect frame1 = page->BarRect(1);
    // A bar's height is twice a whole quarter, so the middle is exact and the result does not
    // depend on the window's scale.
    const int target = frame1.top + frame1.Height() / 2; // halfway up: half of the maximum 20
    QTest::mousePress(&page->Chart(), Qt::LeftButton, {}, line);
    // The move goes straight to the page with the button reported as down, the same call that the
    // chart widget makes from its own mouse event.
    page->OnChartMove(QPoint(line.x(), target), true);
    QTest::mouseRelease(&page->Chart(), Qt::LeftButton, {}, QPoint(line.x(), target));
    // Channel 1 has the maximum 20, so the drag gives 0.5 * 20 + 0.5 = 10.5, cut to 10.
    EXPECT_EQ(Bar(1).threshold, 10);
}

TEST_F(TuningPage, UnlockedALabelClickMakesTheReferenceChannel) {
    Start(Scenario(kFourChannels));
    Acquire(3);
    page->LockBox().click();
    EXPECT_FALSE(page->ThresholdsLocked());
    EXPECT_EQ(page->LockBox().text(), "Lock");
    // The lock is kept in the store as well as on the page, and both must follow the check box.
    EXPECT_EQ(frame->Store()->thresholdsLocked, 0);
    EXPECT_EQ(Bar(0).labelVisible, 1);
    EXPECT_EQ(Bar(0).labelCaption, "CH 0");
    // Gives the timer time to redraw with the labels now visible, before one of them is clicked.
    QTest::qWait(3 * kChartIntervalMs);
    QTest::mouseClick(&page->Chart(), Qt::LeftButton, {}, LabelCentre(0));
    EXPECT_EQ(Bar(0).selected, 1);
    // The reference channel's threshold: base 0 + (10 - 0) * 0.6.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Bar(0).threshold == 6; }, 3000));

    // The same channel count again keeps the bars' statistics.
    const touchtool::CChannelBar before = Bar(0);
    page->Bars().SetChannelCount(3, false);
    EXPECT_EQ(Bar(0).peakValue, before.peakValue);
    EXPECT_EQ(Bar(0).selected, 1);

    // A second label click moves the reference: channel 1 gains the selection and channel 0 loses
    // it.
    QTest::mouseClick(&page->Chart(), Qt::LeftButton, {}, LabelCentre(1));
    EXPECT_EQ(Bar(1).selected, 1);
    EXPECT_EQ(Bar(0).selected, 0);
    // Losing the reference role does not take back the bar's adjustment; the two flags are
    // separate.
    EXPECT_EQ(Bar(0).adjustEnabled, 1);
}

// Three keys whose values move, channel 1 the reference: the chart in both languages.
TEST_F(TuningPage, Screenshots) {
    // The fixture is started twice within one test, once per language, so each round must also
    // clear away its own window.
    for (const auto &[language, shot] :
         {std::pair{touchtool::kLangEnglish, "tuning-en"}, {touchtool::kLangChinese, "tuning-cn"}}) {
        Start(kKeys, true, language);
        std::string error;
        // A rule on each of three pins gives the moving channels keys, which is what the key
        // number check below relies on.
        for (int pin : {0, 1, 2}) ASSERT_TRUE(touchtool::AssignRule(*type, pin, 0, error)) << error;
        Acquire(3);
        page->LockBox().click();
        QTest::qWait(3 * kChartIntervalMs);
        QTest::mouseClick(&page->Chart(), Qt::LeftButton, {}, LabelCentre(1));
        // Waits for the moving values to reach their peak of 210, so that the picture does not
        // depend on when it is taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bar(1).peakValue == 210; }, 5000));
        EXPECT_NE(Bar(0).keyNumber, -1);
        QTest::qWait(3 * kChartIntervalMs);
        test::SaveShot(*frame, shot);
        // The window must be gone before the next Start replaces the program objects it refers to.
        // After the last round gtest calls TearDown again, which then finds no window and returns.
        TearDown();
        frame.reset();
    }
}

TEST_F(TuningPage, LeavingStopsTheStreamAndComingBackStartsIt) {
    Start(Scenario(kFourChannels));
    Acquire(3);
    // Exactly one start command so far, so the stop and start checked below come from changing
    // pages.
    ASSERT_EQ(link->Commands(), std::vector<int>{touchtool::kCommandStartStream});
    QTest::mouseClick(&page->NextButton(), Qt::LeftButton);
    // Runs the events that the page change has left in the queue before the stack is examined.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ViewMain().Stack().back(), frame->Page(kFinishPage));
    EXPECT_EQ(frame->Frame().acquire, 0);
    EXPECT_EQ(link->Commands().back(), touchtool::kCommandStopStream);

    // Calls the finish page's own handler, so the return to tuning takes the same path as its back
    // button.
    static_cast<CPannelFinish *>(frame->Page(kFinishPage))->OnBack();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ViewMain().Stack().back(), frame->Page(kTuningPage));
    EXPECT_EQ(link->Commands().back(), touchtool::kCommandStartStream);
    EXPECT_EQ(frame->Frame().acquire, 1);
}

// The download road of the tuning page over a small chip database, fake tools and the fake
// driver, with TMPDIR in the test's folder.
class TuningDownload : public testing::Test {
  protected:
    // Lays out a small program folder, opens the window on it and presses the download button. The
    // compiler argument is the shell body of the fake compiler, which decides whether the build
    // succeeds. With connectFirst the link device has already been read from before the download
    // starts.
    void Run(const char *compiler, bool connectFirst) {
        // Octal Unix mode of a regular file that may be executed, given to the scripts in the
        // archive so that they can run once unpacked.
        constexpr unsigned kScript = 0100755;
        const std::string app = scratch.File("app");
        touchtool::test::WriteChipDatabase(app, touchtool::test::SmallChipDatabase());
        ASSERT_TRUE(touchtool::CopyFileReplacing(FAKE_DRIVER_PATH, app + "/RQ36Dll.so"));
        // The project template that the build works on: a project file, one source, a linker file
        // and a settings file.
        touchtool::test::WriteZip(
            app + "/tst.zip",
            {{"touch.lmproj",
              "<?xml version=\"1.0\"?>\n<Project>\n<Target>\n<OutputDirectory>.\\</OutputDirectory>\n"
              "<ListingPath>.\\</ListingPath>\n<OutputName>touch</OutputName>\n<MemoryModel>0</MemoryModel>\n"
              "<RomSize>2</RomSize>\n<Files>\n</Files>\n</Target>\n</Project>\n"},
             {"main.c", "void main(void) {}\n"},
             {"touch.lnp", "\"main.obj\" TO \"touch\"\r\n"},
             {"touch_.tin", "[Project Data state]\r\nKEY = 1\r\n"}});
        auto script = [](const std::string &body) { return "#!/bin/sh\n" + body + "\n"; };
        // Each fake tool prints its closing line with zero errors and creates the files expected
        // of it: the third makes the linked output and its map, the fourth the hex file.
        touchtool::test::WriteZip(
            app + "/JorvChips.xml",
            {{"jvAsm", script("echo 'ASSEMBLY COMPLETE.  0 WARNING(S),  0 ERROR(S)'"), kScript},
             {"jvCmp", script(compiler), kScript},
             {"jvFen",
              script("touch _output_ _output_.m51; echo 'LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)'"),
              kScript},
             {"jvHexo", script("touch \"$1.hex\"; echo 'HEX CONVERSION COMPLETE.  0 WARNING(S),  0 ERROR(S)'"),
              kScript}});

        setenv("PALMORA_NOTICES", notices.c_str(), 1);
        objects = std::make_unique<ProgramObjects>();
        unsetenv("PALMORA_NOTICES");
        // The texts are the shipped ones, while the chips, driver and tools come from the test's
        // own folder.
        objects->texts.Load(test::ShippedDataFolder() + "Palmora.xml");
        std::string error;
        ASSERT_TRUE(touchtool::LoadChipInfo(app, objects->chips, error)) << error;
        objects->appFolder = app + "/";
        frame = test::ShowMainWindow(*objects);
        ASSERT_TRUE(frame);
        frame->Frame().ChooseType(0, 0);
        touchtool::LinkDeviceSettings settings;
        // A request-model device, unlike the streams in the tests above; the ready notice after a
        // download depends on this.
        auto transport = touchtool::SimulatedLink::FromText(
            R"({"model": "request", "reports": [{"layout": 3, "channels": 2, "byteMode": "single", "repeat": 100000}]})",
            "request.json", settings, error);
        ASSERT_TRUE(transport) << error;
        AcquisitionParts parts;
        parts.device = std::make_unique<touchtool::CHidDevice>(*transport, settings);
        parts.transport = std::move(transport);
        parts.store = std::make_unique<touchtool::CTouchDataStore>();
        frame->StartAcquisition(std::move(parts));
        frame->ShowTuningPage();
        page = static_cast<CPannelTuning *>(frame->Page(kTuningPage));
        if (connectFirst) {
            // Tuned once (the link device is connected), then changed: the page offers the download.
            QTest::mouseClick(&page->SkipButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->Bars().ShownChannels() == 2; }, 5000));
            ASSERT_TRUE(touchtool::AssignRule(*frame->Frame().CurrentType(), 0, 0, error)) << error;
            // Leaving and coming back makes the page look at the modified type again; the change
            // alone does not bring up the buttons.
            frame->ShowIoMappingPage();
            frame->ShowTuningPage();
        }
        ASSERT_TRUE(page->DownloadButton().isVisible());

        // The folder must exist before TMPDIR points to it. It starts out empty, so whatever a
        // test finds there afterwards was left by the download.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp)));
        // Copied into a string, because the pointer from getenv may not survive the setenv below.
        // A variable that was not set ends up unset again.
        const std::string keptTemp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", temp.c_str(), 1);
        setenv("FAKE_DRIVER_LOG", scratch.File("driver.log").c_str(), 1);
        setenv("FAKE_DRIVER_IMAGE_SIZE", "0x80", 1);
        // The click handler runs the whole download before mouseClick returns, so the variables
        // need to hold just for this call.
        QTest::mouseClick(&page->DownloadButton(), Qt::LeftButton);
        unsetenv("FAKE_DRIVER_LOG");
        unsetenv("FAKE_DRIVER_IMAGE_SIZE");
        if (keptTemp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", keptTemp.c_str(), 1);
    }
    void TearDown() override {
        // Run may have stopped at an assertion before the window existed.
        if (frame) frame->close();
    }

    // Comes before the two paths below, which are built from it during construction.
    test::ScratchFolder scratch;
    std::string notices = scratch.File("notices.txt");
    std::string temp = scratch.File("tmp");
    std::unique_ptr<ProgramObjects> objects;
    std::unique_ptr<CMainFrameWnd> frame;
    CPannelTuning *page = nullptr;
};

TEST_F(TuningDownload, ABuildErrorQuotesTheOutputAndLeavesNoFolder) {
    // The compiler prints one error line and exits with 2, so the build fails before the driver is
    // needed.
    Run("echo '*** ERROR C100 IN LINE 1 OF main.c: bad'; exit 2", false);
    const std::string recorded = test::ReadFile(notices);
    // A record is the kind, the text's id and the text, parted by tabs. The position is kept so
    // that the compiler's line is searched for after the notice and not before it.
    const size_t at = recorded.find("notice\tT_COMPILE_ERROR\t" + frame->Frame().Text("T_COMPILE_ERROR") + "\r\n");
    ASSERT_NE(at, std::string::npos) << recorded;
    EXPECT_NE(recorded.find("ERROR C100 IN LINE 1", at), std::string::npos) << recorded;
    // The temporary build folder must be removed after a failure too.
    EXPECT_TRUE(touchtool::ListFolder(temp, "*").empty());
    EXPECT_TRUE(page->DownloadButton().isVisible());
    EXPECT_EQ(frame->Frame().acquire, 0);
}

TEST_F(TuningDownload, ADownloadStartsTheChartAndTellsTheRequestModelIsReady) {
    // The compiler reports success here, and the device was connected beforehand.
    Run("echo 'TAMSK COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)'", true);
    const std::string recorded = test::ReadFile(notices);
    EXPECT_NE(recorded.find("notice\tT_DEVICEREADY\t"), std::string::npos) << recorded;
    EXPECT_EQ(frame->Frame().CurrentType()->rebuildNeeded, 0);
    EXPECT_TRUE(touchtool::ListFolder(temp, "*").empty());
    EXPECT_FALSE(page->DownloadButton().isVisible());
    EXPECT_TRUE(page->Chart().isVisible());
    EXPECT_EQ(frame->Frame().acquire, 1);
    // The count is taken after the download, so a further rise proves that reading goes on now and
    // is not left over from the earlier connection.
    const int reads = frame->Store()->reportsRead;
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->Store()->reportsRead > reads; }, 5000));
}

// The worker is never held by a box: while one overflow box is open it goes on reading, and no
// second box opens.
TEST_F(TuningPage, OneOverflowBoxAtATimeWhileTheWorkerGoesOn) {
    Start(kOverflow, false);
    frame->ShowTuningPage();
    // -1 means that no box has been seen yet; 0 would be a possible report count.
    int mostBoxes = 0, readsAtOpen = -1;
    bool wentOn = false;
    // Watches the boxes from inside the box's own event loop; once the worker was seen going on,
    // every box is closed.
    QTimer watch;
    // A message box blocks its caller but runs an event loop of its own, so this timer still fires
    // and can look at the box from inside.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QList<QMessageBox *> boxes;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) boxes.push_back(box);
        // Keeps the highest number seen at once, so even a second box that is open for a single
        // tick is noticed.
        mostBoxes = std::max(mostBoxes, static_cast<int>(boxes.size()));
        if (!wentOn && boxes.size() == 1) {
            EXPECT_EQ(boxes.front()->text().toStdString(), frame->Frame().Text("T_OVERFLOW"));
            const int reads = frame->Store()->reportsRead;
            // Remembers the count at the first sight of the box. If that was 5, the worker has
            // gone on once the count reaches 16, as 16 > 5 + 10.
            if (readsAtOpen < 0) readsAtOpen = reads;
            wentOn = reads > readsAtOpen + 10;
        }
        // Repeated on each later tick, because the overflowing stream may open another box after
        // one is closed.
        if (wentOn)
            for (QMessageBox *box : boxes) box->accept();
    });
    watch.start(20);
    // Skipping starts the reading, so the watch must already be running when the first box opens.
    QTest::mouseClick(&page->SkipButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return wentOn; }, 8000));
    // Stops the reading first, then leaves the watch half a second to close what is still open.
    // Stopping the watch earlier could leave a box waiting for a user.
    frame->Frame().acquire = 0;
    QTest::qWait(500);
    watch.stop();
    EXPECT_EQ(mostBoxes, 1);
}

} // namespace
} // namespace palmora
