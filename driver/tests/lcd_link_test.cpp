// The LCD editor link against a stand-in editor window in this process: the message order, the
// blocks' names, modes and contents, and the published file names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "chipdb/ini_file.h"
#include "context/lcd_link.h"
#include "tests/driver_test_support.h"
#include "tests/fake_editor.h"
#include "window_message.h"

namespace {

class LcdLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        ChipText t;
        t.Set("[LCD_ADDR]", "F200").Set("[LCD_SIZE]", "C8").Set("[LCD_SEG]", "28").Set("[LCD_COM]", "08");
        t.Set("[LCD_ON]", "9B");
        dir.Write("chip.tin", t.Text());
        ASSERT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
        f.ctx.Selection().name = "RQ36L40";
        f.ctx.Project().m_strProjectBase = dir.File("proj");
        f.ctx.Files().projectFolder = dir.path() + "/";
        f.ctx.Project().m_strIdeProject = dir.File("proj");
        f.ctx.Folder().folder = dir.path() + "/";
    }
    // The editor counts as running: the settings file names this process.
    void MarkRunning(int tick) {
        dir.Write("proj_.tin", "[Project LCD state]\r\nLCD win hwnd = " + Hex(getpid()) +
                                   "\r\nLCD TicK = " + std::to_string(tick) + "\r\n");
    }
    static std::string Hex(int value) {
        char text[16];
        std::snprintf(text, sizeof text, "%x", value);
        return text;
    }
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
    FakeEditor editor;
    CLcdEditorLink link(f.ctx, fast);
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

TEST_F(LcdLinkTest, SilentEditorFailsTheFirstExchange) {
    MarkRunning(7);
    FakeEditor editor(false);
    CLcdEditorLink link(f.ctx, {1, 200});
    EXPECT_FALSE(link.OpenLcdEditor(dir.File("a.PAT"), dir.File("a.LCD")));
    EXPECT_EQ(f.sink.messages, std::vector<std::string>{"Timeout_Msg_SetFileMapDate"});
    EXPECT_EQ(link.FirstExchangeCount(), 0);
}

TEST_F(LcdLinkTest, RamBlockCarriesTheLcdOnRegisterAtLcdSize) {
    MarkRunning(9);
    FakeEditor editor;
    CLcdEditorLink link(f.ctx, fast);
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
    FakeEditor editor;
    CLcdEditorLink link(f.ctx, fast);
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

TEST_F(LcdLinkTest, WithoutAProjectNothingIsWrittenIntoTheCurrentFolder) {
    MarkRunning(13);
    FakeEditor editor;
    CLcdEditorLink link(f.ctx, fast);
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
    FakeEditor editor;
    CLcdEditorLink link(f.ctx, fast);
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
    EXPECT_FALSE(platform::WindowExists(kLcdEditorTitle)); // no socket
    {
        platform::MessageWindow editor;
        ASSERT_TRUE(editor.Open(kLcdEditorTitle));
        EXPECT_TRUE(platform::WindowExists(kLcdEditorTitle));
    }
    // What a killed editor leaves: the socket file with nobody reading it.
    const std::string path = platform::WindowPath(kLcdEditorTitle);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr), 0);
    close(fd);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(platform::WindowExists(kLcdEditorTitle));
}

TEST(FreshBlock, StaleBlockOfTheSameUserIsReplaced) {
    platform::SharedBlock stale, fresh;
    ASSERT_TRUE(stale.Create("lcdLinkTestStale", kLcdBlockSize));
    stale.Data()[0] = 0x77;
    ASSERT_TRUE(fresh.CreateFresh("lcdLinkTestStale", kLcdBlockSize));
    EXPECT_EQ(fresh.Data()[0], 0); // a new block, not the stale one
}

TEST(FreshBlock, ABlockOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a block away needs root";
    const std::string sysName = platform::SharedBlock::SystemName("lcdLinkTestForeign");
    const int fd = ::shm_open(sysName.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const bool givenAway = ::fchown(fd, ::getuid() + 4242, static_cast<gid_t>(-1)) == 0;
    ::close(fd);
    ASSERT_TRUE(givenAway);
    platform::SharedBlock fresh;
    EXPECT_FALSE(fresh.CreateFresh("lcdLinkTestForeign", kLcdBlockSize));
    EXPECT_EQ(fresh.Refusal(), "The shared block " + sysName + " cannot be used: it belongs to user " +
                                   std::to_string(::getuid() + 4242));
    struct stat st;
    EXPECT_EQ(::stat(("/dev/shm" + sysName).c_str(), &st), 0) << "the other user's block stays";
    ::shm_unlink(sysName.c_str());
}

} // namespace
