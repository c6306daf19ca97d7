// The download's host sequence against a fake driver library that records it and fails each step
// on demand.
#include "core/chip_database.h"
#include "core/main_frame.h"
#include "core/target_download.h"
#include "tests/chip_fixture.h"
#include "tests/test_support.h"

#include <sys/stat.h>

#include <cstdlib>

namespace touchtool {
namespace {

// Keeps the (job, percent) pairs in the order reported and drops the text, so a whole run compares
// with one vector.
class RecordingProgress : public DownloadProgress {
  public:
    std::vector<std::pair<int, int>> updates;
    void Update(int job, int percent, const std::string &) override { updates.emplace_back(job, percent); }
};

// Builds the log line expected from the driver for one pass over an image of this length. The
// total is 0x1B less than the length, so 0x80 gives 0x65; a length below 0x1B would wrap around,
// as size_t is unsigned.
std::string Segments(const char *pass, size_t length) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s total=0x%zX", pass, length - 0x1B);
    std::string line = buffer;
    for (int i = 0; i <= 8; ++i) {
        // A count of zero ends the list early: 0x53 bytes yield eight segments, 0x80 bytes a ninth
        // from 0x53 with the remaining 0x2D.
        SegmentSpan s = SegmentOfImage(i, length);
        if (s.count == 0) break;
        std::snprintf(buffer, sizeof buffer, " 0x%X:0x%X=0x%X", s.start, s.count, s.start);
        line += buffer;
    }
    return line;
}

class Download : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteChipDatabase(app.path(), test::SmallChipDatabase());
        std::string error;
        ASSERT_TRUE(LoadChipInfo(app.path(), info, error)) << error;
        frame.ChooseType(0, 0);
        // The fake library stands in the application folder under the driver's file name; the
        // environment variables below steer it.
        ASSERT_TRUE(CopyFileReplacing(FAKE_DRIVER_PATH, app / "RQ36Dll.so"));
        ::setenv("FAKE_DRIVER_LOG", (app / "driver.log").c_str(), 1);
        ::setenv("FAKE_DRIVER_IMAGE_SIZE", "0x80", 1);
        ::unsetenv("FAKE_DRIVER_FAIL");
        frame.outputWindow = &output;
        frame.downloadProgress = &progress;
        ::mkdir(project.c_str(), 0700);
    }
    void TearDown() override {
        ::unsetenv("FAKE_DRIVER_LOG");
        ::unsetenv("FAKE_DRIVER_IMAGE_SIZE");
        ::unsetenv("FAKE_DRIVER_FAIL");
    }
    // Returns the log's lines and deletes the log, so a call yields only what was recorded since
    // the last one. A test that needs the lines twice must keep the vector.
    std::vector<std::string> Calls() {
        std::string log;
        ReadWholeFile(app / "driver.log", log);
        std::vector<std::string> lines;
        for (size_t start = 0; start < log.size();) {
            size_t end = log.find('\n', start);
            lines.push_back(log.substr(start, end - start));
            start = end + 1;
        }
        ::unlink((app / "driver.log").c_str());
        return lines;
    }
    test::TempFolder app;
    std::string project = app / "P";
    CChipInfo info;
    CTextTable texts;
    test::RecordingUi ui;
    test::RecordingOutput output;
    RecordingProgress progress;
    // Declared last because it is built from members above: info, texts and ui have to exist
    // before it and be destroyed after it.
    CMainFrame frame{info, texts, ui, app.path()};
};

TEST_F(Download, RunsTheHostSequenceAndHandsOutTheImage) {
    ASSERT_EQ(DownloadToTarget(frame, "touch", project), 1) << output.Text();
    std::string ide = "driver=" + app / "RQ36Dll.so" + " folder=" + project + " base=" + project +
                      "/touch vendor=jorv device=TST1 options=[] second=[]";
    std::vector<std::string> expected = {
        "DllLm3Cap 3841", "DllLm3Cap 3841",
        "DllLm3Cap 109",  "IDE109 " + ide,
        "DllLm3Cap 110",  "CAP110 tool=" + app / "RQ36Dll.so" + " options=[] project=" + project + "/touch_Target.cfg",
        "EnumLm351 3841", "EnumLm351 2",
        "IDE2 " + ide,    "AG_Init 0x30A",
        "AG_Init 0x30B",  "AG_Init 0x30F",
        "AG_Init 0x310",  "AG_Init 0x311 0x414",
        "AG_Init 0x312",  "AG_Init 0x100"};
    for (const char *feature : {"201", "202", "203", "204", "205", "206", "207"})
        expected.push_back(std::string("AG_Init 0x") + feature);
    expected.push_back("AG_Init 0x313");
    expected.push_back("AG_Init 0x314");
    expected.push_back(Segments("PROGRAM", 0x80));
    expected.push_back(Segments("VERIFY", 0x80));
    EXPECT_EQ(Calls(), expected);
    // Segments() relies on the program's own SegmentOfImage(), so this literal pins the table
    // itself; a wrong entry could otherwise appear on both sides of the comparison above.
    EXPECT_EQ(expected[expected.size() - 2],
              "PROGRAM total=0x65 0x0:0x12=0x0 0x13:0x7=0x13 0x1B:0x7=0x1B 0x23:0x6=0x23 0x2B:0x6=0x2B 0x3B:0x6=0x3B "
              "0x43:0x3=0x43 0x4B:0x3=0x4B 0x53:0x2D=0x53");
    EXPECT_TRUE(output.Has(0, "Programmed."));
    // The order counts: job 3 is reported ahead of job 2.
    std::vector<std::pair<int, int>> jobs = {{1, 0}, {3, 100}, {2, 100}};
    EXPECT_EQ(progress.updates, jobs);
}

TEST_F(Download, ASecondDownloadReadsTheImageAgain) {
    ASSERT_EQ(DownloadToTarget(frame, "touch", project), 1);
    // Discards the first run's log, so the last line below belongs to the second run. With 0x60
    // bytes its total has to be 0x45; an image kept from the first run would give 0x65.
    Calls();
    ::setenv("FAKE_DRIVER_IMAGE_SIZE", "0x60", 1);
    ASSERT_EQ(DownloadToTarget(frame, "touch", project), 1) << output.Text();
    std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 1], Segments("VERIFY", 0x60));
}

// The ninth segment would start at 0x53, where this image ends, so the line stops with the entry
// at 0x4B.
TEST_F(Download, ImageOfExactlyTheTableEndsAtTheLastEntry) {
    ::setenv("FAKE_DRIVER_IMAGE_SIZE", "0x53", 1);
    ASSERT_EQ(DownloadToTarget(frame, "touch", project), 1);
    EXPECT_EQ(Calls().back(), "VERIFY total=0x38 0x0:0x12=0x0 0x13:0x7=0x13 0x1B:0x7=0x1B 0x23:0x6=0x23 0x2B:0x6=0x2B "
                              "0x3B:0x6=0x3B 0x43:0x3=0x43 0x4B:0x3=0x4B");
}

// With 0x52 bytes, one less than the previous test, the download fails in PROGRAM and VERIFY is
// never logged.
TEST_F(Download, ShortOrMissingImageGivesTheDriverNoRecord) {
    ::setenv("FAKE_DRIVER_IMAGE_SIZE", "0x52", 1);
    EXPECT_EQ(DownloadToTarget(frame, "touch", project), 0);
    EXPECT_EQ(Calls().back(), "PROGRAM no record");
    EXPECT_TRUE(output.Has(4, "download: AG_Init 0x314 returned 1"));
    ::unlink((project + "/touch_bin.bin").c_str());
    ::unsetenv("FAKE_DRIVER_IMAGE_SIZE");
    EXPECT_EQ(DownloadToTarget(frame, "touch", project), 0);
    // Both downloads share ui, so the single id also shows that the short image raised no notice.
    EXPECT_EQ(ui.NoticeIds(), std::vector<std::string>{"T_MEDIA_ERROR"});
}

class FailingStep : public Download, public ::testing::WithParamInterface<const char *> {};

TEST_P(FailingStep, StopsTheSequenceThereAndLogsIt) {
    ::setenv("FAKE_DRIVER_FAIL", GetParam(), 1);
    EXPECT_EQ(DownloadToTarget(frame, "touch", project), 0);
    std::vector<std::string> calls = Calls();
    std::string failed = GetParam();
    // Finds the failed call by prefix, since a logged line can carry more than the parameter:
    // "AG_Init 0x311" has to match "AG_Init 0x311 0x414".
    size_t at = 0;
    while (at < calls.size() && calls[at].rfind(failed, 0) != 0) ++at;
    ASSERT_LT(at, calls.size());
    // EnumLm351 2 leaves one more line after its own; in the full sequence that is the IDE2 line.
    EXPECT_EQ(at + (failed == "EnumLm351 2" ? 2 : 1), calls.size()); // nothing after the failed call
    // EnumLm351 2 has to answer 8051, so its message names both values; the AG_Init steps report
    // just the code returned.
    std::string shown =
        failed == "EnumLm351 2" ? "download: EnumLm351 2 returned 51, not 8051" : "download: " + failed + " returned 7";
    EXPECT_TRUE(output.Has(4, shown)) << output.Text();
}

// 0x201, 0x204 and 0x207 are the first, middle and last of the seven calls in that range.
INSTANTIATE_TEST_SUITE_P(Steps, FailingStep,
                         ::testing::Values("EnumLm351 2", "AG_Init 0x30A", "AG_Init 0x30B", "AG_Init 0x30F",
                                           "AG_Init 0x310", "AG_Init 0x311", "AG_Init 0x312", "AG_Init 0x100",
                                           "AG_Init 0x201", "AG_Init 0x204", "AG_Init 0x207", "AG_Init 0x313",
                                           "AG_Init 0x314"));

TEST_F(Download, MissingDriverIsAMediaError) {
    ::unlink((app / "RQ36Dll.so").c_str());
    EXPECT_EQ(DownloadToTarget(frame, "touch", project), 0);
    EXPECT_EQ(ui.NoticeIds(), std::vector<std::string>{"T_MEDIA_ERROR"});
}

TEST_F(Download, ObjectFolderFormUsesTheObjectFolderBase) {
    frame.objectsBesideSources = 0;
    frame.objectFolder = "/Objects/";
    ::mkdir((project + "/Objects").c_str(), 0700);
    ASSERT_EQ(DownloadToTarget(frame, "touch", project), 1) << output.Text();
    // Index 3 is the IDE109 line. The spaces around the text make the whole base field match, not
    // just its beginning.
    EXPECT_NE(Calls()[3].find(" base=" + project + "/Objects/touch "), std::string::npos);
}

TEST_F(Download, ReadBackThroughTheToolExports) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The length is passed because the second byte is zero, where a plain C string would end.
    test::WriteFile(app / "flash.bin", std::string("\x02\x00\x30", 3));
    ::setenv("FAKE_DRIVER_FLASH", (app / "flash.bin").c_str(), 1);
    ASSERT_TRUE(ReadBackFlash(frame, 3, bytes, error)) << error;
    ::unsetenv("FAKE_DRIVER_FLASH");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x02, 0x00, 0x30}));
    EXPECT_EQ(Calls().front(), "InitJorv_2 TST1");
}

} // namespace
} // namespace touchtool
