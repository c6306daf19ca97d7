// The LCD editor link against a stand-in editor window in this process: the message order, the
// blocks' names, modes and contents, and the published file names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "chipdb/ini_file.h"
#include "context/lcd_link.h"
#include "tests/driver_test_support.h"
#include "tests/fake_editor.h"
#include "window_message.h"

namespace {

// A debugging session's driver context on an LCD chip, with its project in `project`.
void SetUpSession(ContextFixture &f, const testsupport::TempDir &project) {
    ChipText t;
    t.Set("[LCD_ADDR]", "F200").Set("[LCD_SIZE]", "C8").Set("[LCD_SEG]", "28").Set("[LCD_COM]", "08");
    t.Set("[LCD_ON]", "9B");
    project.Write("chip.tin", t.Text());
    ASSERT_TRUE(f.global.LoadOptionFile(project.File("chip.tin"))) << f.global.loadError;
    f.ctx.Selection().name = "RQ36L40";
    f.ctx.Project().m_strProjectBase = project.File("proj");
    f.ctx.Files().projectFolder = project.path() + "/";
    f.ctx.Project().m_strIdeProject = project.File("proj");
    f.ctx.Folder().folder = project.path() + "/";
}

std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// The editor counts as running: the project's settings file names this process and the tick.
void MarkRunning(const testsupport::TempDir &project, int tick) {
    project.Write("proj_.tin", "[Project LCD state]\r\nLCD win hwnd = " + Hex(getpid()) +
                                   "\r\nLCD TicK = " + std::to_string(tick) + "\r\n");
}

class LcdLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        SetUpSession(f, dir);
    }
    void MarkRunning(int tick) { ::MarkRunning(dir, tick); }
    static std::string Text(const platform::SharedBlock &block) {
        uint32_t length = 0;
        std::memcpy(&length, block.Data(), 4);
        return std::string(reinterpret_cast<const char *>(block.Data()) + 4, length);
    }
    testsupport::TempDir dir;
    ContextFixture f;
    LCD_LINK_TIMING fast{1, 2000};
};

TEST_F(LcdLinkTest, ChipInformationText) {
    CLcdEditorLink link(f.ctx, fast);
    EXPECT_EQ(link.ChipInfoText(), "RQ36L40;40;8;512;0;");
}

TEST_F(LcdLinkTest, FirstExchangeWithARunningEditorInOrder) {
    MarkRunning(4242);
    CLcdEditorLink link(f.ctx, fast);
    FakeEditor editor(link.EditorFolder());
    const std::string pat = dir.File("ICEBM.PAT"), lcd = dir.File("proj.LCD");
    ASSERT_TRUE(link.OpenLcdEditor(pat, lcd));
    const std::string folder = dir.path() + "/";
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", static_cast<unsigned>(getpid()));
    const std::vector<std::pair<uint32_t, uint64_t>> expected = {
        {0x408, 4242},
        {0x409, std::strlen(handle)},
        {0x405, std::strlen("RQ36L40;40;8;512;0;")},
        {0x406, folder.size() + 1},
        {0x40A, pat.size() + 1},
        {0x404, lcd.size()},
    };
    EXPECT_EQ(editor.Messages(), expected);
    // The blocks carry the saved tick, are private to the user, and hold their texts.
    struct stat st;
    ASSERT_EQ(stat(("/dev/shm" + platform::SharedBlock::SystemName("shareChipInfo_4242")).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Text(link.Block(kLcdChipBlock)), "RQ36L40;40;8;512;0;");
    EXPECT_EQ(Text(link.Block(kLcdPatBlock)), pat);
    EXPECT_EQ(Text(link.Block(kLcdHandleBlock)), handle);
    EXPECT_EQ(dir.Read("proj.LCD"), "RQ36L40\n"); // a missing LCD file is made first
    // A second start only rewrites the contents: no block message, no handle.
    ASSERT_TRUE(link.OpenLcdEditor(pat, lcd));
    std::vector<std::pair<uint32_t, uint64_t>> all = editor.Messages();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[6].first, 0x405u);
    EXPECT_EQ(all[9].first, 0x404u);
    EXPECT_EQ(link.FirstExchangeCount(), 2);
}

// An editor that does not answer, or that cannot be started, is named in plain words (never by
// the message key), in the user's language when the message file has the text.
TEST_F(LcdLinkTest, SilentEditorFailsTheFirstExchange) {
    MarkRunning(7);
    CLcdEditorLink link(f.ctx, {1, 200});
    FakeEditor editor(link.EditorFolder(), false);
    EXPECT_FALSE(link.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    const std::string program = f.ctx.ChipDataPath() + kLcdEditorProgram;
    EXPECT_EQ(f.sink.messages,
              std::vector<std::string>{"The LCD editor " + program +
                                       " did not answer within 1 seconds, so debugging did not start. Close the editor "
                                       "and start debugging again, or switch off \"show LCD in debug\" on the LCD page "
                                       "of the settings."});
    EXPECT_EQ(link.FirstExchangeCount(), 0);
}

TEST_F(LcdLinkTest, AMissingEditorIsNamedWithoutWaitingForIt) {
    CLcdEditorLink link(f.ctx, {1, 20000});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const std::string program = f.ctx.ChipDataPath() + kLcdEditorProgram;
    EXPECT_EQ(f.sink.messages,
              std::vector<std::string>{"The LCD editor " + program +
                                       " cannot be started (No such file or directory), so debugging did not start. "
                                       "Install the editor there, or switch off \"show LCD in debug\" on the LCD "
                                       "page of the settings."});
    EXPECT_EQ(link.FirstExchangeCount(), 0);
}

TEST_F(LcdLinkTest, TheMessageFileGivesTheFailuresInTheUsersLanguage) {
    ASSERT_TRUE(f.ctx.Folder().messages.Load(DataDriverFolder() + "/ChipData/RQ36Dll.tic"));
    f.ctx.Folder().messages.SelectLanguage(2052);
    CLcdEditorLink link(f.ctx, {1, 200});
    EXPECT_FALSE(link.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    ASSERT_EQ(f.sink.messages.size(), 1u);
    EXPECT_EQ(f.sink.messages[0].find("The LCD editor"), std::string::npos) << f.sink.messages[0];
    EXPECT_NE(f.sink.messages[0].find(f.ctx.ChipDataPath() + kLcdEditorProgram), std::string::npos)
        << f.sink.messages[0];
}

// Two sessions side by side (two hosts, or two driver contexts), even of projects that saved the
// same tick: each editor hears only its own session, and the sessions' blocks have names of their
// own.
TEST_F(LcdLinkTest, TwoSessionsNeverShareTheEditorOrTheBlocks) {
    testsupport::TempDir other;
    ContextFixture g;
    SetUpSession(g, other);
    MarkRunning(4242);
    ::MarkRunning(other, 4242);
    CLcdEditorLink first(f.ctx, fast), second(g.ctx, fast);
    ASSERT_NE(first.EditorFolder(), second.EditorFolder());
    FakeEditor firstEditor(first.EditorFolder()), secondEditor(second.EditorFolder());
    ASSERT_TRUE(first.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    ASSERT_TRUE(second.OpenLcdEditor(other.File("b.PAT"), other.File("b.LCD")));
    const std::vector<std::pair<uint32_t, uint64_t>> heardFirst = firstEditor.Messages(),
                                                     heardSecond = secondEditor.Messages();
    ASSERT_EQ(heardFirst.size(), 6u);
    ASSERT_EQ(heardSecond.size(), 6u);
    EXPECT_EQ(heardFirst[0], (std::pair<uint32_t, uint64_t>{kLcdBlocksMade, 4242}));
    EXPECT_EQ(heardSecond[0].first, kLcdBlocksMade);
    EXPECT_NE(heardSecond[0].second, 4242u) << "the first session's blocks have the saved tick's names";
    EXPECT_EQ(heardFirst[5], (std::pair<uint32_t, uint64_t>{kLcdFileWritten, dir.File("a.LCD").size()}));
    EXPECT_EQ(heardSecond[5], (std::pair<uint32_t, uint64_t>{kLcdFileWritten, other.File("b.LCD").size()}));
    EXPECT_EQ(Text(first.Block(kLcdPatBlock)), dir.File("a.PAT"));
    EXPECT_EQ(Text(second.Block(kLcdPatBlock)), other.File("b.PAT"));
    std::string savedTick;
    ReadIniValue(other.File("proj_.tin"), "Project LCD state", "LCD TicK", savedTick);
    EXPECT_EQ(savedTick, std::to_string(heardSecond[0].second));
}

// A session's folder of windows is private and goes with the session, and the folders that
// sessions of ended processes left are removed when a new session makes its own.
TEST_F(LcdLinkTest, TheSessionsFolderOfWindowsIsPrivateAndGoesWithIt) {
    const std::string windows = dir.File("rq36");
    std::string made;
    {
        CLcdEditorLink link(f.ctx, fast);
        made = link.EditorFolder();
        ASSERT_EQ(made.rfind(windows + "/session-" + std::to_string(getpid()) + "-", 0), 0u) << made;
        struct stat st;
        ASSERT_EQ(stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_FALSE(link.EditorOpen());
        platform::MessageWindow editor;
        ASSERT_TRUE(editor.Open(made, kLcdEditorTitle));
        EXPECT_TRUE(link.EditorOpen());
        EXPECT_FALSE(platform::WindowExists(windows, kLcdEditorTitle)) << "the window is the session's alone";
    }
    EXPECT_FALSE(dir.Exists("rq36/" + made.substr(windows.size() + 1)));
    // A session folder of a process that has ended (a child that was started and waited for).
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string left = windows + "/session-" + std::to_string(ended) + "-abcdef";
    ASSERT_EQ(mkdir(left.c_str(), 0700), 0);
    dir.Write("rq36/session-" + std::to_string(ended) + "-abcdef/LCD Editor", "");
    CLcdEditorLink link(f.ctx, fast);
    ASSERT_FALSE(link.EditorFolder().empty());
    struct stat st;
    EXPECT_NE(stat(left.c_str(), &st), 0) << "the ended session's folder stays";
}

TEST_F(LcdLinkTest, RamBlockCarriesTheLcdOnRegisterAtLcdSize) {
    MarkRunning(9);
    CLcdEditorLink link(f.ctx, fast);
    FakeEditor editor(link.EditorFolder());
    ASSERT_TRUE(link.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    size_t before = editor.Messages().size();
    uint8_t ram[kLcdRamBytes];
    for (size_t i = 0; i < kLcdRamBytes; ++i) ram[i] = static_cast<uint8_t>(i);
    link.LCDUpdateRamNotice(ram, 0x5A);
    std::vector<std::pair<uint32_t, uint64_t>> all = editor.Messages();
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_EQ(all.back(), (std::pair<uint32_t, uint64_t>{0x403, 256}));
    const uint8_t *block = link.Block(kLcdRamBlock).Data();
    uint32_t length = 0;
    std::memcpy(&length, block, 4);
    EXPECT_EQ(length, 256u);
    EXPECT_EQ(block[4 + 199], 199);
    EXPECT_EQ(block[4 + 200], 0x5A); // [LCD_SIZE] 200
    EXPECT_EQ(block[4 + 201], 201);
    f.global.unLCD_SIZE = 256;
    link.LCDUpdateRamNotice(ram, 0x5A);
    EXPECT_EQ(editor.Messages().size(), before + 1); // no RAM message at [LCD_SIZE] 256
}

struct NameCase {
    const char *given, *published;
};

TEST_F(LcdLinkTest, PublishedFileNamesEndInLcd) {
    MarkRunning(11);
    CLcdEditorLink link(f.ctx, fast);
    FakeEditor editor(link.EditorFolder());
    ASSERT_TRUE(link.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    const NameCase cases[] = {{"panel", "panel.LCD"}, {"panel.lcd", "panel.lcd"}, {"panel.Lcd", "panel.Lcd"}};
    for (const NameCase &c : cases) {
        link.RefreshLcdFileName(dir.File(c.given));
        EXPECT_EQ(Text(link.Block(kLcdFileBlock)), dir.File(c.published)) << c.given;
        EXPECT_TRUE(dir.Exists(c.published));
    }
    // No name: the saved one, else the IDE project's, which is then saved.
    link.RefreshLcdFileName("");
    EXPECT_EQ(Text(link.Block(kLcdFileBlock)), dir.File("proj.LCD"));
    std::string saved;
    ReadIniValue(dir.File("proj_.tin"), "Project LCD state", "LCD lcd path", saved);
    EXPECT_EQ(saved, dir.File("proj.LCD"));
}

// An LCD file that cannot be made (its folder is a file) is told with the reason; the editor still
// gets the name.
TEST_F(LcdLinkTest, AnLcdFileThatCannotBeMadeIsTold) {
    MarkRunning(14);
    CLcdEditorLink link(f.ctx, fast);
    FakeEditor editor(link.EditorFolder());
    ASSERT_TRUE(link.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    dir.Write("blocked", "");
    f.sink.messages.clear();
    link.RefreshLcdFileName(dir.File("blocked/panel"));
    EXPECT_EQ(Text(link.Block(kLcdFileBlock)), dir.File("blocked/panel.LCD"));
    ASSERT_EQ(f.sink.messages.size(), 1u);
    EXPECT_EQ(f.sink.messages[0], dir.File("blocked/panel.LCD") + " cannot be written: Not a directory");
}

TEST_F(LcdLinkTest, WithoutAProjectNothingIsWrittenIntoTheCurrentFolder) {
    MarkRunning(13);
    CLcdEditorLink link(f.ctx, fast);
    FakeEditor editor(link.EditorFolder());
    ASSERT_TRUE(link.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    f.ctx.Project().m_strProjectBase.clear();
    f.ctx.Project().m_strIdeProject.clear();
    testsupport::TempDir cwd;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    const bool published = link.RefreshLcdFileName("");
    const bool wroteSettings = cwd.Exists("_.tin"), wroteLcd = cwd.Exists(".LCD");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_FALSE(published);
    EXPECT_FALSE(wroteSettings);
    EXPECT_FALSE(wroteLcd);
    EXPECT_EQ(Text(link.Block(kLcdFileBlock)), dir.File("a.LCD"));
}

TEST_F(LcdLinkTest, PathLongerThanItsBlockIsNotPublished) {
    MarkRunning(12);
    CLcdEditorLink link(f.ctx, fast);
    FakeEditor editor(link.EditorFolder());
    ASSERT_TRUE(link.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    size_t before = editor.Messages().size();
    const std::string longName = dir.File(std::string(200, 'n') + "/" + std::string(60, 'm') + ".LCD");
    ASSERT_GT(longName.size(), kLcdTextRoom);
    f.sink.messages.clear();
    link.RefreshLcdFileName(longName);
    EXPECT_EQ(Text(link.Block(kLcdFileBlock)), dir.File("a.LCD"));
    EXPECT_EQ(editor.Messages().size(), before);
    ASSERT_EQ(f.sink.messages.size(), 1u);
    EXPECT_NE(f.sink.messages[0].find(longName), std::string::npos);
}

} // namespace

namespace {

// A session's stop tells the LCD editor (and names the project's LCD file) only when an editor is
// there: the socket that a killed editor left behind is no window.
TEST_F(LcdLinkTest, OnlyALiveEditorWindowExists) {
    const std::string folder = dir.path();
    EXPECT_FALSE(platform::WindowExists(folder, kLcdEditorTitle)); // no socket
    {
        platform::MessageWindow editor;
        ASSERT_TRUE(editor.Open(folder, kLcdEditorTitle));
        EXPECT_TRUE(platform::WindowExists(folder, kLcdEditorTitle));
    }
    // What a killed editor leaves: the socket file with nobody reading it.
    const std::string path = platform::WindowPath(folder, kLcdEditorTitle);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr), 0);
    close(fd);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(platform::WindowExists(folder, kLcdEditorTitle));
}

// A new block never takes the place of a block of its name, whoever made it: another session's
// block stays as it is.
TEST(NewBlock, ATakenNameIsRefusedAndTheBlockStays) {
    platform::SharedBlock held, fresh;
    ASSERT_TRUE(held.Create("lcdLinkTestTaken", kLcdBlockSize));
    held.Data()[0] = 0x77;
    EXPECT_FALSE(fresh.CreateNew("lcdLinkTestTaken", kLcdBlockSize));
    EXPECT_TRUE(fresh.NameTaken());
    EXPECT_EQ(fresh.Refusal(), "The shared block " + platform::SharedBlock::SystemName("lcdLinkTestTaken") +
                                   " cannot be used: its "
                                   "name is taken");
    platform::SharedBlock again;
    ASSERT_TRUE(again.Create("lcdLinkTestTaken", kLcdBlockSize));
    EXPECT_EQ(again.Data()[0], 0x77);
    held.Close();
    again.Close();
    ASSERT_TRUE(fresh.CreateNew("lcdLinkTestTaken", kLcdBlockSize)); // the name is free again
    EXPECT_FALSE(fresh.NameTaken());
    EXPECT_EQ(fresh.Data()[0], 0);
}

TEST(NewBlock, ABlockOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a block away needs root";
    const std::string sysName = platform::SharedBlock::SystemName("lcdLinkTestForeign");
    const int fd = ::shm_open(sysName.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const bool givenAway = ::fchown(fd, ::getuid() + 4242, static_cast<gid_t>(-1)) == 0;
    ::close(fd);
    ASSERT_TRUE(givenAway);
    platform::SharedBlock fresh;
    EXPECT_FALSE(fresh.CreateNew("lcdLinkTestForeign", kLcdBlockSize));
    EXPECT_TRUE(fresh.NameTaken());
    struct stat st;
    EXPECT_EQ(::stat(("/dev/shm" + sysName).c_str(), &st), 0) << "the other user's block stays";
    ::shm_unlink(sysName.c_str());
}

} // namespace
