// The package list download, the HTTP client, and the update check with the updater start,
// against an HTTP server on 127.0.0.1 that the tests start.
#include "core/chip_database.h"
#include "core/http_client.h"
#include "core/main_frame.h"
#include "core/package_list.h"
#include "core/update_check.h"
#include "tests/chip_fixture.h"
#include "tests/test_http_server.h"
#include "tests/test_support.h"
#include "tkcore/updater_kit.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace touchtool {
namespace {

using test::TempFolder;
using test::TestHttpServer;
using test::WriteFile;

// The list's path as the server receives it.
const std::string kListPath = "//AppUpdate//USB//Senspad//Palmora//SoftPackage//SoftPackage.cfg.zip";
// Both lists are valid JSON but differ in content, so reading the file back tells which of them is
// on disk.
const std::string kOldList = "{\"Chips\": []}";
const std::string kNewList = "{\"Chips\": [ {\"IC_Name\": \"NEW\"} ]}";

// The bytes of a zip archive of these entries.
std::string Zip(const std::vector<test::ZipEntrySpec> &entries) {
    // The archive is written to a scratch folder and read back as bytes, because the server's
    // replies are held as strings.
    TempFolder dir;
    test::WriteZip(dir / "a.zip", entries);
    return test::ReadFile(dir / "a.zip");
}

using Framing = TestHttpServer::Framing;
using Routes = std::map<std::string, TestHttpServer::Reply>;

// A redirect to `target`.
TestHttpServer::Reply MovedTo(const std::string &target, int status = 302) {
    // The body is no archive and no update entry, so a client that took it instead of following
    // the target would be noticed.
    return {status, "moved", Framing::kLength, 0, target};
}
// The routes PREFIX1 .. PREFIXn, each redirecting to the next, the last to `target`.
Routes RedirectChain(const std::string &prefix, int count, const std::string &target) {
    // With the prefix "/r", a count of 4 and the target "/list" this gives /r1 to /r2, /r2 to /r3,
    // /r3 to /r4 and /r4 to /list: four redirects, not counting one that leads to /r1.
    Routes routes;
    for (int i = 1; i <= count; ++i)
        routes[prefix + std::to_string(i)] = MovedTo(i < count ? prefix + std::to_string(i + 1) : target);
    return routes;
}

// One download: what the server answers, and whether the new list must be in place afterwards.
// When `fetched` is false, the old list must have survived unchanged.
struct ListCase {
    const char *name;
    TestHttpServer::Reply reply; // at the list's path
    bool readOnlyOldList;
    bool fetched;
    Routes elsewhere = {}; // the server's other paths (where redirects lead)
};

class PackageListTest : public ::testing::TestWithParam<ListCase> {};

// Each case starts with the old list on disk and checks the return value, the content of the list,
// the requests the server saw and what remains in the data folder. The same checks run for success
// and failure, so a failed download has to clean up as thoroughly as a good one.
TEST_P(PackageListTest, ReplacesTheListOnlyWhenAWholeOneArrived) {
    const ListCase &c = GetParam();
    TempFolder app;
    WriteFile(app / "data/SoftPackage.cfg", kOldList);
    // Mode 0444 takes the write permission from the old file. The case still expects the new list,
    // so the replacement must not depend on the old file being writable.
    if (c.readOnlyOldList) ::chmod((app / "data/SoftPackage.cfg").c_str(), 0444);
    Routes routes = c.elsewhere;
    // Set after the copy of `elsewhere`, so the case's own reply is the one at the list's path.
    routes[kListPath] = c.reply;
    TestHttpServer server(routes);
    std::string error;
    EXPECT_EQ(DownloadPackageList(app.path(), server.Url(), error), c.fetched) << error;
    EXPECT_EQ(test::ReadFile(app / "data/SoftPackage.cfg"), c.fetched ? kNewList : kOldList);
    // The archive is only a step on the way, and must be gone whether or not its content was
    // taken.
    EXPECT_FALSE(IsRegularFile(app / "data/SoftPackage.cfg.zip"));
    const std::vector<std::string> requests = server.Requests();
    // An assertion, not an expectation, because the next line reads the first element.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], kListPath + " TorWendle");
    // A redirected request has to carry the same mark as the first one, so every request is
    // checked.
    for (const std::string &request : requests) EXPECT_TRUE(request.ends_with(" TorWendle")) << request;
    // The data folder may hold the list and nothing else, which also finds temporary files under
    // names the test does not know.
    std::vector<FolderEntry> left = ListFolder(app / "data", "*");
    EXPECT_EQ(left.size(), 1u) << "something was left beside the list";
}

// Most refused cases spoil one thing about an otherwise usable reply. NotFound and
// RedirectToNowhere carry a good archive, so only their status or their lacking target can cause
// the refusal. WithoutItsLength sends the whole archive too, but its end is marked by nothing
// except the closed connection, so it can't be told from a cut one. The size cases exceed the
// limits by a single byte, once with the length announced, once without it and once in chunks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageListTest,
    ::testing::Values(
        ListCase{"Served", {200, Zip({{"SoftPackage.cfg", kNewList}})}, false, true},
        ListCase{"ReadOnlyOldList", {200, Zip({{"SoftPackage.cfg", kNewList}})}, true, true},
        ListCase{"Chunked", {200, Zip({{"SoftPackage.cfg", kNewList}}), Framing::kChunked}, false, true},
        ListCase{"MovedPermanently",
                 MovedTo("/moved/SoftPackage.cfg.zip", 301),
                 false,
                 true,
                 {{"/moved/SoftPackage.cfg.zip", {200, Zip({{"SoftPackage.cfg", kNewList}})}}}},
        ListCase{"FoundThenChunked",
                 MovedTo("/front/list"),
                 false,
                 true,
                 {{"/front/list", {200, Zip({{"SoftPackage.cfg", kNewList}}), Framing::kChunked}}}},
        // The list's path and four more redirect: five in all.
        ListCase{"FiveRedirects", MovedTo("/r1"), false, true,
                 [] {
                     Routes routes = RedirectChain("/r", 4, "/list");
                     routes["/list"] = {200, Zip({{"SoftPackage.cfg", kNewList}})};
                     return routes;
                 }()},
        ListCase{"SixRedirects", MovedTo("/r1"), false, false,
                 [] {
                     // The list's path redirects to /r1, and /r1 to /r5 redirect in turn: six
                     // redirects, one more than are followed. The good archive at the end must
                     // therefore stay unread.
                     Routes routes = RedirectChain("/r", 5, "/list");
                     routes["/list"] = {200, Zip({{"SoftPackage.cfg", kNewList}})};
                     return routes;
                 }()},
        ListCase{"RedirectToNowhere", {302, Zip({{"SoftPackage.cfg", kNewList}})}, false, false},
        ListCase{"RedirectToAnError", MovedTo("/gone"), false, false, {{"/gone", {404, "gone"}}}},
        ListCase{"NotFound", {404, Zip({{"SoftPackage.cfg", kNewList}})}, false, false},
        ListCase{"ServerError", {500, "busy"}, false, false}, ListCase{"NoContent", {204, ""}, false, false},
        ListCase{"CutByTheServer", {200, Zip({{"SoftPackage.cfg", kNewList}}), Framing::kLength, 20}, false, false},
        ListCase{"ChunkedWithoutItsLastChunk",
                 {200, Zip({{"SoftPackage.cfg", kNewList}}), Framing::kChunkedCut},
                 false,
                 false},
        ListCase{"WithoutItsLength", {200, Zip({{"SoftPackage.cfg", kNewList}}), Framing::kUntilClose}, false, false},
        ListCase{"NotAnArchive", {200, "<html>maintenance</html>"}, false, false},
        ListCase{"TwoFiles", {200, Zip({{"SoftPackage.cfg", kNewList}, {"x", "y"}})}, false, false},
        ListCase{"CutShort", {200, Zip({{"SoftPackage.cfg", kNewList}}).substr(0, 40)}, false, false},
        ListCase{"ListNotJson", {200, Zip({{"SoftPackage.cfg", "<html>maintenance</html>"}})}, false, false},
        ListCase{
            "ListNestedTooDeep",
            {200, Zip({{"SoftPackage.cfg", "{\"Chips\": " + std::string(1200, '[') + std::string(1200, ']') + "}"}})},
            false,
            false},
        ListCase{"ListInflatesBeyondItsLimit",
                 {200, Zip({{"SoftPackage.cfg", std::string(kPackageListLimit + 1, ' ')}})},
                 false,
                 false},
        ListCase{"ArchiveBeyondItsLimit", {200, std::string(kPackageListArchiveLimit + 1, 'z')}, false, false},
        ListCase{"ArchiveBeyondItsLimitUnannounced",
                 {200, std::string(kPackageListArchiveLimit + 1, 'z'), Framing::kUntilClose},
                 false,
                 false},
        ListCase{"ArchiveBeyondItsLimitChunked",
                 {200, std::string(kPackageListArchiveLimit + 1, 'z'), Framing::kChunked},
                 false,
                 false}),
    [](const auto &param) { return std::string(param.param.name); });

// The connection itself fails here, so there is no reply to judge. The old list must stay, and the
// caller must get an error text to show.
TEST(PackageList, UnreachableServerKeepsTheOldList) {
    TempFolder app;
    WriteFile(app / "data/SoftPackage.cfg", kOldList);
    std::string url;
    {
        TestHttpServer closed({}); // its port is free again once it stopped
        // The address is taken while the server runs, since the port belongs to it, and is used
        // after the block has ended and the server is gone.
        url = closed.Url();
    }
    std::string error;
    EXPECT_FALSE(DownloadPackageList(app.path(), url, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::ReadFile(app / "data/SoftPackage.cfg"), kOldList);
    EXPECT_FALSE(IsRegularFile(app / "data/SoftPackage.cfg.zip"));
}

// Only a whole reply of status 200 within the limit is taken, framed by its length or in chunks,
// also at the end of up to five redirects within http and https.
TEST(HttpGetter, TakesOnlyAWholeReplyOfStatus200) {
    // The refused replies below mostly carry this same entry as their body, so one that was
    // wrongly accepted would show up as the entry instead of the error text.
    const std::string entry = "PALMORA_STANDARD:0,9,9,x,";
    const std::string chunks = entry + std::string(2500, '.'); // three chunks
    TempFolder dir;
    WriteFile(dir / "reply.txt", entry);
    Routes routes = {{"/a", {200, entry}},
                     {"/missing", {404, entry}},
                     {"/nocontent", {204, ""}},
                     {"/nolength", {200, entry, Framing::kUntilClose}},
                     {"/moved", {302, entry}},
                     {"/short", {200, entry, Framing::kLength, 40}},
                     {"/big", {200, std::string(kHttpReplyLimit + 1, 'x')}},
                     {"/chunked", {200, chunks, Framing::kChunked}},
                     {"/chunked-cut", {200, chunks, Framing::kChunkedCut}},
                     {"/chunked-big", {200, std::string(kHttpReplyLimit + 1, 'x'), Framing::kChunked}},
                     {"/permanently", MovedTo("/a", 301)},
                     {"/to-chunked", MovedTo("/chunked")},
                     {"/to-missing", MovedTo("/missing")},
                     {"/to-file", MovedTo("file://" + (dir / "reply.txt"))}};
    // /five1 to /five5 lead to /a in exactly five redirects, the most that are followed; /six1
    // needs six and fails. The names of the two chains and of the routes above differ, so merge
    // leaves none behind.
    routes.merge(RedirectChain("/five", 5, "/a"));
    routes.merge(RedirectChain("/six", 6, "/a"));
    TestHttpServer server(routes);
    struct Case {
        const char *path;
        std::string reply;
    } cases[] = {{"/a", entry},
                 {"/missing", kHttpFileError},
                 {"/nocontent", kHttpFileError},
                 {"/nolength", kHttpFileError},
                 {"/moved", kHttpFileError},
                 {"/short", kHttpFileError},
                 {"/big", kHttpFileError},
                 {"/chunked", chunks},
                 {"/chunked-cut", kHttpFileError},
                 {"/chunked-big", kHttpFileError},
                 {"/permanently", entry},
                 {"/to-chunked", chunks},
                 {"/to-missing", kHttpFileError},
                 {"/to-file", kHttpFileError},
                 {"/five1", entry},
                 {"/six1", kHttpFileError}};
    // One getter serves all the cases in turn, so a refused or cut reply must not affect the
    // request after it.
    CHttpGetter http;
    for (const Case &c : cases) {
        const std::string reply = http.GetUrl(server.Url() + c.path);
        // The comparison is made outside the macro, so a failure prints the size and the first 40
        // bytes rather than a reply beyond the limit in full.
        EXPECT_TRUE(reply == c.reply) << c.path << ": " << reply.size() << " bytes, " << reply.substr(0, 40);
    }
    EXPECT_EQ(server.Requests()[0], "/a TorWendle");
}

// The key must be followed by an equals sign, with blanks allowed between them. Characters in
// front of the first digit are skipped, and the number ends at the next character that is no
// digit: "v7.1" gives 7 and "12a3" gives 12, unlike ParseLangValue, which would go on to 123. Nine
// digits are accepted, ten give 0, and so does a text without a number.
TEST(Versions, NumberBehindTheKeyAndItsEqualsSign) {
    struct Case {
        const char *text;
        int32_t version;
    } cases[] = {{"Current Version= 12a3", 12},     {"Current Version=226", 226},
                 {"Current Version 226", 0},        {"Version=5", 0},
                 {"Current Version=x", 0},          {"Current Version=123456789", 123456789},
                 {"Current Version=1234567890", 0}, {"Current Version  =  v7.1", 7}};
    for (const Case &c : cases) EXPECT_EQ(ParseVersionNumber(c.text, kCurrentVersionKey), c.version) << c.text;
}

TEST(Versions, LocalFilesOfTheProgramFolder) {
    TempFolder app;
    // Without the files the version is 0 and the text empty; neither is an error.
    EXPECT_EQ(ReadLocalVersion(app.path()), 0);
    EXPECT_EQ(ReadVersionText(app.path()), "");
    // The first of the two version lines counts, and the CR LF behind it does not disturb the
    // number. From curVer.txt only the first line is taken, without its line end.
    WriteFile(app / "appCheck", "Current Version=230\r\nCurrent Version=999\r\n");
    WriteFile(app / "curVer.txt", "Palmora 2.30\r\nbuilt today\r\n");
    EXPECT_EQ(ReadLocalVersion(app.path()), 230);
    EXPECT_EQ(ReadVersionText(app.path()), "Palmora 2.30");
}

// An entry is the key, a colon or an equals sign, then status, newest version, lowest supported
// version and text, each ended by a comma. In the first case the entry with status 1 is passed
// over and the later one with status 0 is used. A missing last comma or a version of ten or more
// digits spoils the entry, whereas empty fields are accepted: "0,301,,," gives 301, 0 and no text.
TEST(Versions, ReplyEntryWithStatusZero) {
    struct Case {
        const char *reply;
        int32_t newest, lowest;
        const char *text;
    } cases[] = {
        {"x PALMORA_STANDARD:1,9,1,old,PALMORA_STANDARD=0,300,200,new text,ignored", 300, 200, "new text"},
        {"PALMORA_STANDARD:0,300,200,no comma after the text", 0, -1, ""},
        {"OTHER:0,300,200,t,", 0, -1, ""},
        {"PALMORA_STANDARD:2,300,200,t,", 0, -1, ""},
        {"PALMORA_STANDARD:0,1234567890,1,t,", 0, -1, ""},
        {"PALMORA_STANDARD:0,300,12345678901,t,", 0, -1, ""},
        {"PALMORA_STANDARD:0,301,,,", 301, 0, ""},
        {"<FILE ERROR!>", 0, -1, ""},
    };
    for (const Case &c : cases) {
        std::string text;
        // -1 is a value none of the accepted replies gives, so it shows that a refused reply left
        // the variable alone, as opposed to setting it to 0.
        int32_t lowest = -1;
        EXPECT_EQ(ParseUpdateReply(c.reply, "PALMORA_STANDARD", text, lowest), c.newest) << c.reply;
        EXPECT_EQ(lowest, c.lowest) << c.reply;
        EXPECT_EQ(text, c.text) << c.reply;
    }
}

// The update check and the updater start of a frame whose project is modified.
class Update : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char *tmp = std::getenv("TMPDIR")) oldTmp = tmp;
        ::setenv("TMPDIR", temp.path().c_str(), 1);
        ::setenv("PALMORA_STANDIN_LOG", (app / "standin.log").c_str(), 1);
        WriteFile(app / "Palmora.xml",
                  "<text><SENTENSE id=\"ID_WIN_TITLE\"><VALUE Lang=\"en\">Palmora</VALUE></SENTENSE>"
                  "<SENTENSE id=\"T_UPDATETEXT\"><VALUE Lang=\"en\">New: %s</VALUE></SENTENSE>"
                  "<SENTENSE id=\"T_UPDATE_ENTRY\"><VALUE Lang=\"en\">/u/version.txt</VALUE></SENTENSE>"
                  "<SENTENSE id=\"T_UPDATE_APURL\"><VALUE Lang=\"en\">PALMORA_STANDARD</VALUE></SENTENSE>"
                  "</text>");
        // T_UPDATE_ENTRY and T_UPDATE_APURL supply the path on the server and the key of the
        // entry, so the check depends on these texts being loaded.
        texts.Load(app / "Palmora.xml");
        WriteFile(app / "appCheck", "Current Version=226\r\n");
        test::WriteChipDatabase(app.path(), test::SmallChipDatabase());
        std::string error;
        ASSERT_TRUE(LoadChipInfo(app.path(), chips, error)) << error;
        frame.ChooseType(0, 0);
        // The modified mark is what makes the save offer T_QSAVESLN appear in the tests below.
        frame.CurrentType()->modified = 1;
    }
    // The environment belongs to the whole test process, so both variables are put back for the
    // tests that follow. When there was no TMPDIR before, it is removed again instead of being set
    // to an empty path.
    void TearDown() override {
        if (oldTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", oldTmp.c_str(), 1);
        ::unsetenv("PALMORA_STANDIN_LOG");
    }
    // Runs the start-up check against a server giving `reply` and handles what it found.
    bool Check(const std::string &reply) {
        // The server exists only during this call, at the path T_UPDATE_ENTRY names. The worker is
        // joined before the function returns, so no request can come after the server has stopped.
        TestHttpServer server({{"/u/version.txt", {200, reply}}});
        // Kept in the fixture because a test compares it with the address passed to the updater.
        url = server.Url();
        CUpdateCheck check;
        if (!CheckForUpdate(frame, check, ProgramResources(), url, "/opt/palmora/Palmora")) return false;
        while (!check.Finished()) frame.PumpWorkerMessages(20);
        // The worker may post a last message just before it finishes. Joining first and then
        // pumping without waiting until nothing is handled makes sure that message is dealt with
        // too.
        check.Join();
        while (frame.PumpWorkerMessages(0)) {}
        return true;
    }
    // The stand-in updater's log once it has written it.
    std::string StandInLog() {
        // The updater is a separate process, so its log appears some time after the start. It is
        // read up to 200 times at intervals of 50 ms, about 10 seconds. "gundra=" begins its last
        // line, so finding it means the lines before it are there; after the time limit the
        // unfinished text is returned and the comparison fails.
        std::string log;
        for (int i = 0; i < 200 && log.find("gundra=") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ReadWholeFile(app / "standin.log", log);
        }
        return log;
    }

    std::string oldTmp;
    TempFolder temp;
    TempFolder app;
    std::string url;
    CTextTable texts;
    CChipInfo chips;
    test::RecordingUi ui;
    // The frame refers to the members above it, so it must stay declared after them: members are
    // built in this order and destroyed in reverse. The chips and texts are still empty at this
    // point and are filled by SetUp.
    CMainFrame frame{chips, texts, ui, app.path()};
};

// The path of a full update: 230 is newer than 226, the user agrees, the modified project is
// offered for saving, and the updater then runs from its own private folder.
TEST_F(Update, YesOffersSavingThenStartsTheUpdaterWithItsThreeArguments) {
    ui.answers = {{"T_UPDATETEXT", true}, {"T_QSAVESLN", true}};
    ui.savePaths = {app / "saved.jvtkpro"};
    ASSERT_TRUE(Check("PALMORA_STANDARD:0,230,100,Faster builds,"));
    // The order counts: the user agrees to the update first and is only then asked about saving.
    EXPECT_EQ(ui.questions, (std::vector<std::string>{"T_UPDATETEXT", "T_QSAVESLN"}));
    EXPECT_TRUE(IsRegularFile(app / "saved.jvtkpro"));
    EXPECT_EQ(frame.closeRequest, CloseRequest::kSaveOffered);
    // argc is 4 because the program's own name comes before the three arguments: the entry's key,
    // the address of the version file and the program to update.
    EXPECT_EQ(StandInLog(), "argc=4\narg1=PALMORA_STANDARD\narg2=" + url +
                                "/u/version.txt\narg3=/opt/palmora/Palmora\nlanguage=loaded\ngundra=loaded\n");
    struct stat st;
    ASSERT_EQ(::stat(frame.updaterKit.Program().c_str(), &st), 0);
    std::string folder = frame.updaterKit.Program().substr(0, frame.updaterKit.Program().rfind('/'));
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Only the owner may enter, read or change the folder the updater is started from.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // rfind from position 0 finds the path only at the very start, so this checks that the folder
    // lies inside the test's temporary folder.
    EXPECT_EQ(folder.rfind(temp.path(), 0), 0u);
}

// The first reply offers the installed version 226, the second has status 1 and the third has no
// entry; none may raise a question. The lowest version 300 in the first shows that it doesn't
// matter while there is nothing newer. The same frame then gets version 230 to show that a
// question would have been asked.
TEST_F(Update, NothingIsAskedWithoutANewerVersion) {
    for (const char *reply : {"PALMORA_STANDARD:0,226,300,same,", "PALMORA_STANDARD:1,300,300,off,", "nothing"}) {
        ASSERT_TRUE(Check(reply));
        EXPECT_TRUE(ui.questions.empty()) << reply;
        EXPECT_TRUE(ui.notices.empty()) << reply;
        EXPECT_EQ(frame.closeRequest, CloseRequest::kStay) << reply;
    }
    ui.answers = {{"T_UPDATETEXT", false}};
    ASSERT_TRUE(Check("PALMORA_STANDARD:0,230,100,x,"));
    ASSERT_EQ(ui.questions.size(), 1u); // No: the old version is still supported
    EXPECT_EQ(frame.closeRequest, CloseRequest::kStay);
    EXPECT_FALSE(IsRegularFile(app / "standin.log"));
}

// The installed 226 is below the lowest supported version 227, so refusing the update closes the
// program after a notice. With 100 as the lowest version, as in the test above, the program stays
// open.
TEST_F(Update, NoToAVersionNoLongerSupportedClosesTheProgram) {
    ui.answers = {{"T_UPDATETEXT", false}};
    ASSERT_TRUE(Check("PALMORA_STANDARD:0,230,227,x,"));
    EXPECT_EQ(ui.NoticeIds(), std::vector<std::string>{"T_VERSION_DEPRECATED"});
    EXPECT_EQ(frame.closeRequest, CloseRequest::kClose);
    EXPECT_FALSE(IsRegularFile(app / "standin.log"));
}

TEST_F(Update, KitThatCannotBeWrittenEndsTheStart) {
    CUpdateCheck check;
    ResourceList partial = ProgramResources();
    partial.pop_back(); // no updater program
    // The call must already fail while unpacking, so the address never needs to answer.
    EXPECT_FALSE(CheckForUpdate(frame, check, partial, "http://127.0.0.1:1", "/p"));
    EXPECT_EQ(ui.NoticeIds(), std::vector<std::string>{"T_FILEERROR"});
    EXPECT_TRUE(ListFolder(temp.path(), "*").empty()); // nothing of the kit stayed
}

// The menu item skips the version check: no T_UPDATETEXT is asked, and no reply from the server is
// needed. Answering No to the save offer only leaves the project unsaved; the updater starts all
// the same.
TEST_F(Update, UpdateItemStartsTheUpdaterAfterTheSaveOffer) {
    ui.answers = {{"T_QSAVESLN", false}};
    ASSERT_TRUE(RunUpdater(frame, ProgramResources(), "http://server", "/opt/palmora/Palmora"));
    EXPECT_EQ(ui.questions, std::vector<std::string>{"T_QSAVESLN"});
    EXPECT_EQ(frame.closeRequest, CloseRequest::kSaveOffered);
    EXPECT_EQ(StandInLog(), "argc=4\narg1=PALMORA_STANDARD\narg2=http://server/u/version.txt\n"
                            "arg3=/opt/palmora/Palmora\nlanguage=loaded\ngundra=loaded\n");
}

} // namespace
} // namespace touchtool
