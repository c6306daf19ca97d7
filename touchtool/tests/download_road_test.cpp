// The download road of the finish page and the tuning page over fake tools and the fake driver:
// build, download, the driver's project state kept in the work folder, the burn-file offer and
// the messages of each page when a step fails; the private folders never stay.
#include "core/chip_database.h"
#include "core/download_road.h"
#include "core/main_frame.h"
#include "tests/chip_fixture.h"
#include "tests/test_support.h"

#include <cstdlib>

namespace touchtool {
namespace {

using test::TempFolder;
using test::WriteFile;
using test::ZipEntrySpec;

// The regular-file type bit with permissions 0755. The fake tools are shell scripts run by name,
// so their zip entries have to carry the execute bit.
constexpr unsigned kScriptMode = 0100755;
// The folder type bit with permissions 0755, used for entries whose names end in a slash.
constexpr unsigned kFolderMode = 040755;

// Reports a build step that ended well but writes no object file; the fake linker and hex
// converter below create their own files without reading any input.
const char *const kCompile = "echo 'TAMSK COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)'";
// Prints one error line and exits with 2. The lower case matters: a later test expects this text
// in capitals in the output window.
const char *const kCompileError = "echo '*** ERROR C100 IN LINE 1 OF main.c: bad'; exit 2";
// Creates an empty file named after the first argument plus ".hex", so the step leaves a result on
// disk as well as its completion line.
const char *const kHex = "touch \"$1.hex\"; echo 'HEX CONVERSION COMPLETE.  0 WARNING(S),  0 ERROR(S)'";

std::string Script(const std::string &body) { return "#!/bin/sh\n" + body + "\n"; }

// The output name "touch" has to agree with the names of the link, state and burn files that SetUp
// packs; outputDirectory tells where they lie, ".\" or ".\Objects\".
std::string IdeProject(const std::string &outputDirectory) {
    return "<?xml version=\"1.0\"?>\n<Project>\n<Target>\n<OutputDirectory>" + outputDirectory +
           "</OutputDirectory>\n<ListingPath>.\\Listings\\</ListingPath>\n<OutputName>touch</OutputName>\n"
           "<MemoryModel>0</MemoryModel>\n<RomSize>2</RomSize>\n<Files>\n</Files>\n</Target>\n</Project>\n";
}

// What stands under the burn file's name in the project zip. Folder puts a directory there, to
// show that a matching name alone brings no offer.
enum class Burn { None, File, Folder };

// The cases fill this aggregate by position, so a new field belongs at the end with a default, as
// kind has; otherwise each existing case shifts.
struct RoadCase {
    const char *name;
    DownloadRoadPage page;
    bool objectFolder; // objects, link file, state file and burn file in Objects/
    Burn burn;
    bool saveBurnFile;             // the answer to T_DOWNLOAD_SUCCESS
    const char *compiler;          // the fake compiler's body
    // Must match the text the fake driver builds for the call, with capital hex digits. "AG_Init
    // 0x314" makes the download step return 7 before it asks for any segment.
    const char *failingDriverCall; // FAKE_DRIVER_FAIL, or null
    bool downloads;                // the road's result
    // Message ids in the order asked; an empty list means the road must ask nothing.
    std::vector<std::string> questions;
    std::vector<std::string> notices;
    const char *line; // a level-0 line the road writes, or null
    ProjectKind kind = kProjectC;
};

// SetUp builds a complete program folder from the case: chip database, driver, project zip and
// tool zip. The suites derived from this one reuse it and differ in what they run and check.
class DownloadRoadTest : public ::testing::TestWithParam<RoadCase> {
  protected:
    void SetUp() override {
        const RoadCase &c = GetParam();
        // Copied into a string before setenv runs, because the pointer from getenv may no longer
        // hold the old value afterwards. Pointing TMPDIR at a folder of the test's own lets the
        // test see whether private folders are left.
        if (const char *tmp = std::getenv("TMPDIR")) oldTmp = tmp;
        ::setenv("TMPDIR", temp.path().c_str(), 1);
        ::setenv("FAKE_DRIVER_LOG", (app / "driver.log").c_str(), 1);
        ::setenv("FAKE_DRIVER_IMAGE_SIZE", "0x80", 1);
        if (c.failingDriverCall) ::setenv("FAKE_DRIVER_FAIL", c.failingDriverCall, 1);
        test::WriteChipDatabase(app.path(), test::SmallChipDatabase());
        std::string error;
        ASSERT_TRUE(LoadChipInfo(app.path(), chips, error)) << error;
        // The type has to be chosen before CurrentType() is used on the next line to set the
        // case's project kind.
        frame.ChooseType(0, 0);
        frame.CurrentType()->projectKind = c.kind;
        // The fake driver takes the real driver's file name in the program folder, so the road
        // loads it without knowing about the test.
        ASSERT_TRUE(CopyFileReplacing(FAKE_DRIVER_PATH, app / "RQ36Dll.so"));

        std::string objects = c.objectFolder ? "Objects/" : "";
        // The project zip. Entry names use forward slashes, while the project and link file texts
        // use backslashes and, in the link file, CR LF, so the road has to bring both forms
        // together.
        std::vector<ZipEntrySpec> media = {
            {"touch.lmproj", IdeProject(c.objectFolder ? ".\\Objects\\" : ".\\")},
            {"main.c", "void main(void) {}\n"},
            {objects + "touch.lnp", c.objectFolder ? "\".\\Objects\\main.obj\" TO \".\\Objects\\touch\"\r\n"
                                                   : "\"main.obj\" TO \"touch\"\r\n"},
            {objects + "touch_.tin", "[Project Data state]\r\nKEY = 1\r\n"}};
        // The fake linker touches a file in Listings/, and touch does not create folders. Objects/
        // needs no entry of its own, as files are packed inside it.
        if (c.objectFolder) media.push_back({"Listings/", "", kFolderMode});
        if (c.burn == Burn::File) media.push_back({objects + "touch.jorv", "JORV"});
        if (c.burn == Burn::Folder) media.push_back({objects + "touch.jorv/", "", kFolderMode});
        test::WriteZip(app / "tst.zip", media);
        // The linker's output and map file, made empty under the fixed name _output_, in the root
        // or split over Objects/ and Listings/ to suit the case.
        std::string link =
            c.objectFolder ? "touch Objects/_output_ Listings/_output_.m51" : "touch _output_ _output_.m51";
        // A zip in spite of its extension; it holds the four tools as executable scripts.
        test::WriteZip(
            app / "JorvChips.xml",
            {{"jvAsm", Script("echo 'ASSEMBLY COMPLETE.  0 WARNING(S),  0 ERROR(S)'"), kScriptMode},
             {"jvCmp", Script(c.compiler), kScriptMode},
             {"jvFen", Script(link + "; echo 'LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)'"), kScriptMode},
             {"jvHexo", Script(kHex), kScriptMode}});
        frame.outputWindow = &output;
        frame.workFolderPath = work.path();
        ui.answers = {{"T_DOWNLOAD_SUCCESS", c.saveBurnFile}};
        // The path the user "chooses" when the burn file is offered. It matters only after a yes
        // to T_DOWNLOAD_SUCCESS.
        ui.savePaths = {work / "burn.hex"};
    }
    void TearDown() override {
        // An empty oldTmp means there was nothing to restore, so the variable is removed instead
        // of being set to an empty path.
        if (oldTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", oldTmp.c_str(), 1);
        // The environment outlives a test case within the process: a FAKE_DRIVER_FAIL left behind
        // would break the downloads of the next case. Unsetting a variable that was never set does
        // no harm.
        for (const char *v : {"FAKE_DRIVER_LOG", "FAKE_DRIVER_IMAGE_SIZE", "FAKE_DRIVER_FAIL"}) ::unsetenv(v);
    }

    std::string oldTmp;
    TempFolder temp, app, work;
    CChipInfo chips;
    CTextTable texts;
    test::RecordingUi ui;
    test::RecordingOutput output;
    // Declared last because it is built from the members above, and members are constructed in
    // order of declaration. It holds the chip database before SetUp has loaded it.
    CMainFrame frame{chips, texts, ui, app.path()};
};

TEST_P(DownloadRoadTest, BuildsDownloadsKeepsTheStateAndOffersTheBurnFile) {
    const RoadCase &c = GetParam();
    std::string seenName;
    // The callback receives the private project folder, which must still exist at that moment, and
    // the output name. On a failed road the name must stay empty.
    bool downloaded = RunDownloadRoad(frame, c.page, [&](const std::string &project, const std::string &name) {
        seenName = name;
        EXPECT_TRUE(IsFolder(project));
    });
    EXPECT_EQ(downloaded, c.downloads) << output.Text();
    EXPECT_EQ(seenName, c.downloads ? "touch" : "");
    EXPECT_EQ(ui.questions, c.questions);
    EXPECT_EQ(ui.NoticeIds(), c.notices);
    if (c.line) {
        EXPECT_TRUE(output.Has(0, c.line)) << output.Text();
    }
    // The flag is cleared by a finished download alone: a build that succeeds followed by a failed
    // download still leaves it at 1.
    EXPECT_EQ(frame.CurrentType()->rebuildNeeded, c.downloads ? 0 : 1);
    // The state file goes to the root of the work folder, also when the project keeps it in
    // Objects/.
    EXPECT_EQ(IsRegularFile(work / "touch_.tin"), c.downloads);
    if (c.downloads) {
        EXPECT_EQ(test::ReadFile(work / "touch_.tin"), "[Project Data state]\r\nKEY = 1\r\n");
    }
    // Four conditions together. TuningPageOffersNothing has a burn file and a yes waiting, yet
    // nothing is saved because the page is not the finish page.
    bool saved = c.downloads && c.burn == Burn::File && c.saveBurnFile && c.page == DownloadRoadPage::Finish;
    EXPECT_EQ(IsRegularFile(work / "burn.hex"), saved);
    if (saved) {
        EXPECT_EQ(test::ReadFile(work / "burn.hex"), "JORV");
    }
    // Checked after success and failure alike, so an early return in the road must clean up too.
    EXPECT_TRUE(ListFolder(temp.path(), "*").empty()) << "a private folder stayed";
}

const std::vector<std::string> kOffer = {"T_DOWNLOAD_SUCCESS"};
const DownloadRoadPage kFinish = DownloadRoadPage::Finish, kTuning = DownloadRoadPage::Tuning;

// The failures come in pairs: the same broken step gives no notice on the finish page but one on
// the tuning page. The last argument turns the case name into the test name, so names must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadRoadTest,
    ::testing::Values(
        RoadCase{"BurnFileSaved",
                 kFinish,
                 false,
                 Burn::File,
                 true,
                 kCompile,
                 nullptr,
                 true,
                 kOffer,
                 {},
                 "download successfully!"},
        RoadCase{"BurnFileDeclined", kFinish, false, Burn::File, false, kCompile, nullptr, true, kOffer, {}, nullptr},
        RoadCase{"NoBurnFileNoQuestion", kFinish, false, Burn::None, true, kCompile, nullptr, true, {}, {}, nullptr},
        RoadCase{"BurnFileIsAFolder", kFinish, false, Burn::Folder, true, kCompile, nullptr, true, {}, {}, nullptr},
        RoadCase{"ObjectFolderForm", kFinish, true, Burn::File, true, kCompile, nullptr, true, kOffer, {}, nullptr},
        RoadCase{"TuningPageOffersNothing", kTuning, false, Burn::File, true, kCompile, nullptr, true, {}, {}, nullptr},
        RoadCase{"BuildFailsOnTheFinishPage",
                 kFinish,
                 false,
                 Burn::File,
                 true,
                 kCompileError,
                 nullptr,
                 false,
                 {},
                 {},
                 nullptr},
        RoadCase{"BuildFailsOnTheTuningPage",
                 kTuning,
                 false,
                 Burn::File,
                 true,
                 kCompileError,
                 nullptr,
                 false,
                 {},
                 {"T_COMPILE_ERROR"},
                 nullptr},
        RoadCase{"DownloadFailsOnTheFinishPage",
                 kFinish,
                 false,
                 Burn::File,
                 true,
                 kCompile,
                 "AG_Init 0x314",
                 false,
                 {},
                 {},
                 "download failed!"},
        RoadCase{"DownloadFailsOnTheTuningPage",
                 kTuning,
                 false,
                 Burn::File,
                 true,
                 kCompile,
                 "AG_Init 0x314",
                 false,
                 {},
                 {"T_DOWNLOAD_ERROR"},
                 nullptr}),
    [](const auto &param) { return std::string(param.param.name); });

// A suite of its own, because a TEST_P body runs for each parameter of its suite and the
// expectations above, such as the name "touch", do not hold for these kinds.
class DownloadRoadKinds : public DownloadRoadTest {};

// An assembler project is downloaded as unpacked, with the chip library and no build (the fake
// compiler would fail), its burn file looked for beside its sources; a type of no project kind
// stops once its project folder is prepared, before the driver is loaded.
TEST_P(DownloadRoadKinds, AssemblerProjectsAreNotBuiltAndOtherKindsDoNothing) {
    const RoadCase &c = GetParam();
    WriteFile(app / "Library/CHIPLIB/chip.inc", "; chip library\n");
    // Starts as "none" because an assembler project reports an empty name; this tells a callback
    // given "" from one that was never called.
    std::string seenName = "none";
    bool downloaded = RunDownloadRoad(frame, c.page, [&](const std::string &project, const std::string &name) {
        seenName = name;
        EXPECT_EQ(test::ReadFile(JoinPath(project, "chip.inc")), "; chip library\n");
    });
    EXPECT_EQ(downloaded, c.downloads) << output.Text();
    EXPECT_EQ(seenName, c.downloads ? "" : "none");
    EXPECT_EQ(output.Text().find("compiling"), std::string::npos) << output.Text();
    // The fake driver logs its calls to this file, so its absence shows that no driver call was
    // made for the type without a kind.
    EXPECT_EQ(IsRegularFile(app / "driver.log"), c.downloads);
    EXPECT_EQ(ui.questions, c.questions);
    EXPECT_EQ(ui.NoticeIds(), c.notices);
    EXPECT_EQ(IsRegularFile(work / "burn.hex"), c.downloads);
    EXPECT_TRUE(ListFolder(temp.path(), "*").empty()) << "a private folder stayed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadRoadKinds,
    ::testing::Values(
        RoadCase{"Assembler",
                 kFinish,
                 false,
                 Burn::File,
                 true,
                 kCompileError,
                 nullptr,
                 true,
                 kOffer,
                 {},
                 "download successfully!",
                 kProjectAsm},
        RoadCase{
            "NoKind", kFinish, false, Burn::File, true, kCompileError, nullptr, false, {}, {}, nullptr, kProjectNone}),
    [](const auto &param) { return std::string(param.param.name); });

class DownloadRoadMessages : public DownloadRoadTest {};

TEST_P(DownloadRoadMessages, FailedBuildOnTheTuningPageQuotesTheOutputWindow) {
    // An empty callback is accepted, here on a failing road and below on a successful one.
    EXPECT_FALSE(RunDownloadRoad(frame, DownloadRoadPage::Tuning, nullptr));
    ASSERT_EQ(ui.notices.size(), 1u);
    // The text table has no entries, so the id stands in place of the message. The whole output
    // window follows it after a CR LF.
    EXPECT_EQ(ui.notices[0].text, "T_COMPILE_ERROR\r\n" + output.Text());
    // The fake compiler printed "main.c: bad"; the capitals show that tool output is changed to
    // upper case on its way to the window.
    EXPECT_NE(ui.notices[0].text.find("*** ERROR C100 IN LINE 1 OF MAIN.C: BAD"), std::string::npos);
    EXPECT_EQ(ui.notices[0].icon, NoticeIcon::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadRoadMessages,
    ::testing::Values(RoadCase{
        "CompileError", kTuning, false, Burn::None, true, kCompileError, nullptr, false, {}, {}, nullptr}),
    [](const auto &param) { return std::string(param.param.name); });

class DownloadRoadCopies : public DownloadRoadTest {};

// A copy that fails (the driver's state into the work folder, the burn file to the chosen path:
// here into a folder that is gone) is told with the file and why; the download stays done.
TEST_P(DownloadRoadCopies, AFailedCopyNamesTheFileAndWhy) {
    // Replaces what SetUp stored, with a folder that is never created, so both copies fail for the
    // same reason.
    frame.workFolderPath = work / "gone";
    ui.savePaths = {work / "gone/burn.hex"};
    EXPECT_TRUE(RunDownloadRoad(frame, DownloadRoadPage::Finish, nullptr));
    const std::string why = ": No such file or directory";
    // An ASSERT, since the next lines index both notices. Their order is fixed: the driver's state
    // is copied before the burn file.
    ASSERT_EQ(ui.notices.size(), 2u);
    EXPECT_EQ(ui.notices[0].text, "T_COPY_FAILED\r\n" + work / "gone/touch_.tin" + why);
    EXPECT_EQ(ui.notices[1].text, "T_COPY_FAILED\r\n" + work / "gone/burn.hex" + why);
    // The road must report the missing folder, not create it.
    EXPECT_FALSE(IsFolder(work / "gone"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadRoadCopies,
    ::testing::Values(RoadCase{
        "BurnFileSaved", kFinish, false, Burn::File, true, kCompile, nullptr, true, kOffer, {}, nullptr}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace touchtool
