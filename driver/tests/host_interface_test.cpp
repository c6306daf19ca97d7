// The host interface against the in-process simulated board: the capability calls and the
// project hand-over, AG_Init's codes, the driver context's session load, the project settings
// exchange, the one-time notes, and what the library's host sink sends to a host.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "chipdb/ini_file.h"
#include "host/ag_init.h"
#include "host/capability.h"
#include "host/library_sink.h"
#include "host/reporting.h"
#include "paths.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"
#include "user_folders.h"

namespace {

using linktest::kProgramHex;
using testsupport::TempDir;

// The path the rigs give as the driver's own location. The session load takes RQ36Dll.ini from the
// folder of this path, as the message in AFailedLoadStaysFailedUntilUnload shows, so a test can
// point a session at another data folder by changing the path alone.
const std::string kDriverPath = std::string(DRIVER_DATA_DIR) + "/RQ36Dll.so";

// What the host's window and callback received.
struct HostRecord {
    // The text is copied out of lparam while the call runs, so a test can still compare it after
    // the driver has released its buffer.
    std::vector<std::pair<uintptr_t, std::string>> sent; // wparam, text
    std::vector<uintptr_t> posted;
    std::vector<uint32_t> callbacks;
    std::vector<RQ36Progress> progress;
    std::vector<std::string> commands;
};
// The host callback has no context argument, unlike Send and Post, so it finds its record through
// this pointer. The rigs set it when built and clear it when destroyed; two rigs alive at once
// would share the later one's record, which is why the loops below build a new rig in each pass.
HostRecord *g_record = nullptr;

// Stands for the host's synchronous window call. lparam is taken as the address of a
// zero-terminated text, and a null one is recorded as an empty text rather than read.
intptr_t Send(void *context, uint32_t, uintptr_t wparam, intptr_t lparam) {
    auto *r = static_cast<HostRecord *>(context);
    r->sent.push_back({wparam, lparam ? reinterpret_cast<const char *>(lparam) : ""});
    return 0;
}
// Stands for the host's queued window call. It keeps wparam alone and answers 1, so the driver
// sees the message as accepted.
int Post(void *context, uint32_t, uintptr_t wparam, intptr_t) {
    static_cast<HostRecord *>(context)->posted.push_back(wparam);
    return 1;
}
// What `record` points to depends on `code`: a progress record for RQ36_CB_PROGRESS, a text for
// RQ36_CB_COMMAND. For other codes only the code is kept and the pointer is left untouched. Both
// kinds are copied, since the caller's record need not outlive the call.
uintptr_t Callback(uint32_t code, void *record) {
    if (!g_record) return 0;
    g_record->callbacks.push_back(code);
    if (code == RQ36_CB_PROGRESS) g_record->progress.push_back(*static_cast<RQ36Progress *>(record));
    if (code == RQ36_CB_COMMAND) g_record->commands.push_back(static_cast<const char *>(record));
    return 0;
}

// Fills a fixed field of the host's records. snprintf cuts a text that is too long at size - 1
// characters and still ends it with a zero, so a test of unterminated fields has to fill them by
// memset instead.
void Copy(char *field, size_t size, const std::string &text) { std::snprintf(field, size, "%s", text.c_str()); }

// A host of the driver over the in-process board: its project folder, IDE block and window.
struct HostRig {
    // Sets up what a host has before its first call, but calls nothing in the driver: the tests
    // make the hand-over themselves, so they can first write a settings file or change the IDE
    // block.
    explicit HostRig(const std::string &chip = "RQ36F16") : rig(chip, SimKind::Hid) {
        g_record = &record;
        window = {&record, Send, Post};
        Copy(ide.driverPath, sizeof ide.driverPath, kDriverPath);
        // The project base has no extension. The driver's files are named from it: prog.log,
        // prog_Driver.log, prog_.tin and its prog_.tin.bak.
        base = dir.File("prog");
        projectPath = base + ".lmproj";
        // The IDE block holds a bare pointer into projectPath's buffer. The string must not be
        // reassigned or grown while the block is in use, and the rig must not be copied or moved.
        ide.projectPath = &projectPath[0];
        Copy(ide.projectBase, sizeof ide.projectBase, base);
        Copy(ide.device, sizeof ide.device, chip);
    }
    // Cleared so that a late callback finds no record and returns 0 instead of writing into a
    // destroyed rig.
    ~HostRig() { g_record = nullptr; }
    CJorvInfo &Ctx() { return rig.Ctx(); }
    // What vp carries depends on the code: an address, a plain number or nothing. The code is a
    // main code combined by OR with an item or feature number.
    uint32_t Init(uint16_t code, void *vp = nullptr) { return AgInitCall(session, code, vp); }
    // The IDE's items before AG_INITFEATURES.
    void SendItems() {
        Init(RQ36_AG_INITITEM | RQ36_ITEM_HOST_WINDOW, &window);
        // The message number travels in the pointer argument itself; no variable holds it, and
        // nothing may read through this pointer.
        Init(RQ36_AG_INITITEM | RQ36_ITEM_MESSAGE, reinterpret_cast<void *>(uintptr_t{RQ36_TOOL_MESSAGE_NUMBER}));
        Init(RQ36_AG_INITITEM | RQ36_ITEM_CALLBACK, reinterpret_cast<void *>(&Callback));
    }

    // The order of the members matters: session is built from rig's context and from link, so both
    // must stand before it. Destruction runs backwards, so the folder goes last, after whatever
    // may still have files open in it.
    TempDir dir;
    linktest::SimRig rig;
    HOST_LINK link;
    // The router is asked for at each use through the lambda, so the session follows the rig's
    // current router instead of the one that was there when the session was built.
    DriverSession session{rig.Ctx(), link, [this] { return rig.router.get(); }, {}};
    HostRecord record;
    RQ36HostWindow window = {};
    RQ36IdeBlock ide = {};
    std::string base, projectPath;
};

// ---- The target option text ----

struct OptionCase {
    const char *text;
    uint32_t port, baud, flags;
};

class TargetOptionText : public testing::TestWithParam<OptionCase> {};

// The fields start at 9, a value no case expects. If the parser left a field untouched instead of
// giving it its default, the 9 would show.
TEST_P(TargetOptionText, ParsesOnTopOfTheDefaults) {
    RQ36TargetOptions options = {9, 9, 9};
    ParseTargetOptions(options, GetParam().text);
    EXPECT_EQ(options.port, GetParam().port);
    EXPECT_EQ(options.baud, GetParam().baud);
    EXPECT_EQ(options.flags, GetParam().flags);
}

// The defaults are port 1, 115200 baud and flags 0x700. An option that is absent, or has no number
// as in "-S -B", keeps its default; the unknown "-X7" is passed over and the "-B4800" after it
// still counts. The flags are decimal in the text: "-O1792" is 0x700.
INSTANTIATE_TEST_SUITE_P(Texts, TargetOptionText,
                         testing::Values(OptionCase{"-B9600 -O1", 1, 9600, 1},
                                         OptionCase{"-S3 -X7 -B4800", 3, 4800, 0x700}, OptionCase{"", 1, 115200, 0x700},
                                         OptionCase{"-S -B", 1, 115200, 0x700},
                                         OptionCase{"-S2 -B19200 -O1792", 2, 19200, 0x700},
                                         OptionCase{"-", 1, 115200, 0x700}));

// The text has a fixed order of port, baud and flags and names all three, also those at their
// defaults, with the flags in decimal.
TEST(TargetOptionText, FormatsAsTheHostReadsIt) { EXPECT_EQ(FormatTargetOptions({1, 9600, 1}), "-S1 -B9600 -O1"); }

// ---- Identification and the project hand-over ----

TEST(ProjectHandOver, LoadsTheDriverAndAnswers8051) {
    // The good case against which the failures below are read: the hand-over answers with the
    // device family and leaves initFailed clear. The family code is also the answer when the load
    // fails, so a test has to look at initFailed to tell the two apart.
    HostRig h;
    EXPECT_EQ(EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER), RQ36_DEVICE_FAMILY_8051);
    EXPECT_FALSE(h.Ctx().Host().initFailed);
    EXPECT_EQ(h.Ctx().Selection().name, "RQ36F16");
    EXPECT_EQ(h.Ctx().Project().m_strProjectBase, h.base);
    EXPECT_TRUE(platform::PathExists(h.base + ".log"));
}

TEST(ProjectHandOver, AnUnknownCodeChangesNothing) {
    HostRig h;
    // A marker the hand-over would overwrite with the device name from the IDE block. That it
    // survives shows the unknown code did not reach the session load.
    h.Ctx().Selection().name = "before";
    EXPECT_EQ(EnumLm351Call(h.session, &h.ide, 5), 0u);
    EXPECT_EQ(h.Ctx().Selection().name, "before");
    EXPECT_EQ(DllLm3CapCall(h.session, 4711, &h.ide), 0u);
}

TEST(ProjectHandOver, NullRecordsGiveANoticeAndNoSession) {
    HostRig h;
    // Without an IDE block the family is still answered, because that part needs no project. The
    // failure is told by the notice and by initFailed, not by the return value.
    EXPECT_EQ(EnumLm351Call(h.session, nullptr, RQ36_ENUM_HAND_OVER), RQ36_DEVICE_FAMILY_8051);
    EXPECT_TRUE(h.rig.Sink().Shown("no IDE block"));
    EXPECT_TRUE(h.Ctx().Host().initFailed);
    // The capability calls behave otherwise: a null record gives 0 as the result, and for the
    // settings sheet also a notice that names the code, 110.
    EXPECT_EQ(DllLm3CapCall(h.session, RQ36_CAP_PROJECT_LOOKUP, nullptr), 0u);
    EXPECT_EQ(DllLm3CapCall(h.session, RQ36_CAP_SETTINGS_SHEET, nullptr), 0u);
    EXPECT_TRUE(h.rig.Sink().Shown("DllLm3Cap 110: the host gave no parameter record"));
}

TEST(ProjectHandOver, UnterminatedTextsAreReadUpToTheirFieldsEnd) {
    HostRig h;
    // memset leaves no terminating zero in these three fields, so a reader that looked for one
    // would run on into the next field. The sizes expected below are the full field sizes: the
    // reading stops at the field's end and loses no character.
    std::memset(h.ide.device, 'A', sizeof h.ide.device);
    std::memset(h.ide.targetOptions, '-', sizeof h.ide.targetOptions);
    std::memset(h.ide.secondProjectPath, 'B', sizeof h.ide.secondProjectPath);
    EXPECT_EQ(EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER), RQ36_DEVICE_FAMILY_8051);
    EXPECT_EQ(h.Ctx().Selection().name, std::string(sizeof h.ide.device, 'A'));
    // The second project path of the IDE block arrives in the session as ideStrings.FncFile.
    EXPECT_EQ(h.Ctx().Host().ideStrings.FncFile.size(), sizeof h.ide.secondProjectPath);
    EXPECT_TRUE(h.Ctx().Host().initFailed); // no such chip: its option file is missing
}

// Palmora's road: the slot record of code 110 with its texts, answered as the confirmed sheet.
TEST(CapabilityCalls, TheSettingsSheetIsConfirmedUnchangedWithoutDialogs) {
    HostRig h;
    char tool[RQ36_CAP_OPTIONS_MIN], options[RQ36_CAP_OPTIONS_MIN] = "", project[RQ36_CAP_OPTIONS_MIN];
    Copy(tool, sizeof tool, kDriverPath);
    Copy(project, sizeof project, h.dir.File("prog_Target.cfg"));
    // Slots that are not set stay null, and the record is cleared first for that reason. The three
    // texts belong to the caller and must stay alive until the calls return.
    RQ36CapabilityRecord slots = {};
    slots.slot[RQ36_CAP_SLOT_TOOL_PATH] = tool;
    slots.slot[RQ36_CAP_SLOT_OPTIONS] = options;
    slots.slot[RQ36_CAP_SLOT_PROJECT] = project;
    // The order is the tool host's own: it makes itself known first, then hands over the project,
    // and only then opens the sheet. The sheet needs the project base from the second call to know
    // which settings file to write.
    EXPECT_EQ(DllLm3CapCall(h.session, RQ36_CAP_TOOL_HOST, nullptr), 0u);
    EXPECT_EQ(DllLm3CapCall(h.session, RQ36_CAP_PROJECT_LOOKUP, &h.ide), 0u);
    // 1 is the answer of a sheet closed with OK; a refused call answers 0.
    EXPECT_EQ(DllLm3CapCall(h.session, RQ36_CAP_SETTINGS_SHEET, &slots), 1u);
    EXPECT_TRUE(h.Ctx().Host().m_bToolHost);
    EXPECT_TRUE(h.Ctx().Host().settingsEntry);
    // The sheet's OK step wrote the project state.
    std::string flashP;
    EXPECT_TRUE(ReadIniValue(h.base + "_.tin", "Project Data state", "Flash_P", flashP));
    EXPECT_EQ(flashP, "1");
}

TEST(CapabilityCalls, TheOptionsButtonWritesTheOptionTextBack) {
    HostRig h;
    DllLm3CapCall(h.session, RQ36_CAP_PROJECT_LOOKUP, &h.ide);
    // The option text is read from this buffer and the new text is written back into it, so it is
    // a writable array of the minimum size and not a literal.
    char options[RQ36_CAP_OPTIONS_MIN] = "-B9600 -O1";
    RQ36CapabilityRecord slots = {};
    slots.slot[RQ36_CAP_SLOT_OPTIONS] = options; // the tool path and project slots stay null: empty texts
    h.Ctx().Host().driverPath = kDriverPath;
    // Worked through: "-O1" is 0x001, and the save sets 0x200 and 0x400, which makes 0x601, or
    // 1537. The baud rate given is kept, and the port that was missing comes back as its default,
    // "-S1".
    EXPECT_EQ(DllLm3CapCall(h.session, RQ36_CAP_OPTIONS, &slots), 1u);
    // The confirmed sheet saves the project state, which sets the program and verify bits.
    EXPECT_STREQ(options, "-S1 -B9600 -O1537");
}

// ---- The session load ----

TEST(SessionLoad, AFailedLoadStaysFailedUntilUnload) {
    HostRig h;
    TempDir broken;
    // The file can be read but holds nothing beyond a version, so the load fails on its content,
    // not on a missing file.
    broken.Write("RQ36Dll.ini", "[SETTING]\r\nVERSION = 1.00\r\n");
    h.Ctx().Host().driverPath = broken.File("RQ36Dll.so");
    h.Ctx().Project().m_strProjectBase = h.base;
    h.Ctx().Selection().name = "RQ36F16";
    h.Ctx().Init();
    EXPECT_TRUE(h.Ctx().Host().initFailed);
    EXPECT_TRUE(h.rig.Sink().Shown("File error.Please check!\n\n" + broken.File("RQ36Dll.ini")));
    // The path is now good, yet the second Init must not succeed: initFailed is held from the
    // first attempt, and a corrected path does not clear it by itself.
    h.Ctx().Host().driverPath = kDriverPath;
    h.Ctx().Init();
    EXPECT_TRUE(h.Ctx().Host().initFailed);
}

TEST(SessionLoad, EachLoadRemovesThePreviousTemporaryFolder) {
    HostRig h;
    EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
    // A copy, not a reference: the second hand-over puts a new folder name into the same member,
    // and the old name is needed to see that its folder is gone.
    const std::string first = h.Ctx().Host().tempFolder;
    ASSERT_TRUE(platform::PathExists(first));
    EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
    EXPECT_FALSE(platform::PathExists(first));
    EXPECT_TRUE(platform::PathExists(h.Ctx().Host().tempFolder));
}

TEST(SessionLoad, TheBoardTracesGoToTheDriverLogWhileItsSwitchIsOn) {
    // The session load opens "<project>_Driver.log"; the router's traces of board operations go
    // there while the project's driver-log switch is on, and nowhere while it is off.
    for (const char *on : {"0", "1"}) {
        SCOPED_TRACE(on);
        HostRig h;
        // Written before the hand-over, because the session load is what reads the switch.
        h.dir.Write("prog_.tin", std::string("[Project Debug state]\r\nDBG_LOG_DRIVER = ") + on + "\r\n");
        EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
        ASSERT_FALSE(h.Ctx().Host().initFailed);
        ASSERT_EQ(h.rig.Connect(), 0);
        h.rig.router->Call(API_JV4410_EnterICEMode);
        // The log is closed before its file is read, so that no line still held in a buffer is
        // missed.
        h.Ctx().Log(kDriverLog).Close();
        const std::string log = testsupport::ReadFile(h.base + "_Driver.log");
        // One comparison covers both passes: the trace line must be found with the switch at 1 and
        // must be absent with it at 0.
        EXPECT_EQ(log.find("API_JV4410_EnterICEMode In\r\n") != std::string::npos, *on == '1') << log;
    }
}

TEST(SessionLoad, ANewProjectShowsTheConfigurationResetOnceButNotToTheToolHost) {
    for (bool toolHost : {false, true}) {
        HostRig h;
        h.Ctx().Host().m_bToolHost = toolHost;
        // The notices are counted from here, so that one given while the rig was set up is not
        // taken for the hand-over's.
        const size_t before = h.rig.Sink().messages.size();
        EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
        EXPECT_EQ(h.rig.Sink().messages.size() - before, toolHost ? 0u : 1u) << toolHost;
        EXPECT_TRUE(h.Ctx().Project().m_bNewProject);
    }
}

// A project's configuration word made for another chip is set to the chip's defaults: the notice
// names the chip the word was made for, or shows the word when the file does not name its chip
// (its byte count is not RQ36F16's two).
TEST(SessionLoad, TheConfigurationResetNamesTheChipTheWordWasMadeFor) {
    // The cases in order: no file at all; a word whose CONFIG_CHIP names another chip; a word of
    // three bytes with no chip named, where the chip has two; a word that names this chip; and a
    // two-byte word with no chip named, which is accepted because its length fits.
    const struct {
        const char *settings; // the project settings file, none when null
        const char *notice;   // none when null
    } cases[] = {
        {nullptr, "New project: the configuration word is set to the chip's defaults; check it under \"Setting...\"."},
        {"SYSCFG = 64 \r\nCONFIG_CHIP = RQ36F64\r\n",
         "The project was made for RQ36F64: the configuration word is set to the defaults of RQ36F16; check it under "
         "\"Setting...\"."},
        {"SYSCFG = 00 C3 00 \r\n", "The project's configuration word 00 C3 00 is another chip's: it is set to the "
                                   "defaults of RQ36F16; check it under \"Setting...\"."},
        {"SYSCFG = E4 7C \r\nCONFIG_CHIP = RQ36F16\r\n", nullptr},
        {"SYSCFG = E4 7C \r\n", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings file");
        HostRig h;
        if (c.settings) h.dir.Write("prog_.tin", std::string("[Project Data state]\r\n") + c.settings);
        EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
        ASSERT_FALSE(h.Ctx().Host().initFailed);
        std::vector<std::string> expected;
        if (c.notice) expected.push_back(c.notice);
        // The whole list is compared, so a second notice, or any notice in the last two cases,
        // fails the test as well.
        EXPECT_EQ(h.rig.Sink().messages, expected);
    }
}

// ---- The project settings exchange ----

TEST(ProjectState, TheFirstSaveWritesTheBytesAndTheFlags) {
    HostRig h;
    EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
    // The load alone must not create the settings file; otherwise the save below would not be the
    // first one.
    ASSERT_FALSE(platform::PathExists(h.base + "_.tin"));
    EXPECT_TRUE(h.Ctx().SaveProjectState());
    std::string syscfg, backup, flashV;
    EXPECT_TRUE(ReadIniValue(h.base + "_.tin", "Project Data state", "SYSCFG", syscfg));
    // The first save also leaves a .bak file, which already holds the same configuration word.
    EXPECT_TRUE(ReadIniValue(h.base + "_.tin.bak", "Project Data state", "SYSCFG", backup));
    EXPECT_TRUE(ReadIniValue(h.base + "_.tin", "Project Data state", "Flash_V", flashV));
    EXPECT_FALSE(syscfg.empty());
    EXPECT_EQ(syscfg, backup);
    EXPECT_EQ(flashV, "1");
}

TEST(ProjectState, AFileWithoutSyscfgKeepsTheChipsDefaultBytes) {
    HostRig h;
    h.dir.Write("prog_.tin", "[Project Data state]\r\nICE_MESS=1\r\n");
    EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
    const IC_INFO &chip = h.rig.Chip();
    // byCfg and byOPT_ICE have to agree after the load. Two arrays of zeros would agree too, so
    // the next check asks for at least one byte that is not zero.
    EXPECT_TRUE(std::equal(std::begin(chip.byCfg), std::end(chip.byCfg), std::begin(chip.byOPT_ICE)));
    EXPECT_TRUE(std::any_of(std::begin(chip.byCfg), std::end(chip.byCfg), [](uint8_t b) { return b != 0; }));
}

// The 12K key is stored inverted and the end-4K key is stored as it stands. An absent 12K key
// therefore means a set lock (true), while an absent end-4K key means false.
struct PageLockCase {
    const char *lines;
    bool lock12K, lockEnd4K;
};

class PageLockKeys : public testing::TestWithParam<PageLockCase> {};

// The first two cases show that a 12K key of 0 and no key at all give the same setting, true; only
// 1 clears it. The last case shows that the end-4K key does not disturb the 12K one.
TEST_P(PageLockKeys, HoldTheInverseOfThe12KLockAndTheEnd4KLock) {
    HostRig h;
    h.dir.Write("prog_.tin", std::string("[Project Function Enable Section]\r\n") + GetParam().lines);
    EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
    EXPECT_EQ(h.Ctx().Project().settings.pageLock12K, GetParam().lock12K);
    EXPECT_EQ(h.Ctx().Project().settings.pageLockEnd4K, GetParam().lockEnd4K);
}

INSTANTIATE_TEST_SUITE_P(Keys, PageLockKeys,
                         testing::Values(PageLockCase{"", true, false},
                                         PageLockCase{"FUNC_PAGE_LOCK_WITH_12K=0\r\n", true, false},
                                         PageLockCase{"FUNC_PAGE_LOCK_WITH_12K=1\r\n", false, false},
                                         PageLockCase{"FUNC_PAGE_LOCK_WITH_END_4K=1\r\n", true, true}));

// Every key of the project settings file, none at its default, in the form and order the save
// writes them (the rewritten sections end in an empty line): a session that loads it, with no
// notice, and saves it back leaves every byte as it was.
const char kFullSettings[] = "[Project Data state]\r\n"
                             "SYSCFG = E4 7C \r\n"
                             "SYSCFG_ATK_ENABLE = 1\r\n"
                             "MULTI_LANGUAGE = 1\r\n"
                             "FORCE_ERASE = 1\r\n"
                             "IRCF_O = 1\r\n"
                             "SHOW_IRCF = 1\r\n"
                             "ICE_MESS = 0\r\n"
                             "SHOWMSGBOX_BEFOREDOWNLOAD = 1\r\n"
                             "SHOWMSGBOX_BEFOREREADCODE = 1\r\n"
                             "UNLOCK_PROTECT_PLUS_ERASE = 1\r\n"
                             "FLASH_P = 1\r\n"
                             "FLASH_V = 1\r\n"
                             "READID_RETRY_COUNT = 4\r\n"
                             "READID_DELAY_TIME = 30\r\n"
                             "COMPILE_WITH_MAKEJORV = 1\r\n"
                             "CONFIG_CHIP = RQ36F16\r\n"
                             "IDATA_MESS = 0\r\n"
                             "AP_MESS = 0\r\n"
                             "CACHE_MEM = 1\r\n"
                             "CACHE_CODE = 1\r\n"
                             "\r\n"
                             "[Project Insert Code]\r\n"
                             "INSERT_CODE_ENABLE = 1\r\n"
                             "INSERT_CODE_ADDRESS = 0x1000\r\n"
                             "INSERT_CODE_LENGTH = 0x20\r\n"
                             "INSERT_CODE_VALUE = 0x5A\r\n"
                             "\r\n"
                             "[Project Debug state]\r\n"
                             "SKIP_READ_PC = 1\r\n"
                             "SKIP_READ_XRAM = 1\r\n"
                             "SKIP_READ_SFR = 1\r\n"
                             "SKIP_33TO3A_CHECK = 1\r\n"
                             "SKIP_CODEEND_CHECK = 1\r\n"
                             "WRITE_ONE_BYTE = 1\r\n"
                             "DBG_LOG = 0\r\n"
                             "DBG_LOG_DRIVER = 0\r\n"
                             "DBG_TINFILE_NO_ENCRYPT = 1\r\n"
                             "DBG_SKIP_READ_ID = 1\r\n"
                             "DBG_JORV_COPY_FILE = 1\r\n"
                             "[Project Function Enable Section]\r\n"
                             "FUNC_PAGE_LOCK = 1\r\n"
                             "FUNC_PAGE_LOCK_WITH_12K = 1\r\n"
                             "FUNC_PAGE_LOCK_WITH_END_4K = 1\r\n"
                             "[Project LCD state]\r\n"
                             "LCD_VIEW = 1\r\n"
                             "LCD_TIMER = 80\r\n"
                             "LCD LCD PATH = /tmp/x.lcd\r\n"
                             "LCD PAT PATH = /tmp/x.pat\r\n"
                             "LCD WIN HWND = 12\r\n"
                             "LCD TICK = 34\r\n"
                             "[Project Touch state]\r\n"
                             "TOUCH VAR NAME = keys\r\n"
                             "TOUCH VAR LEN = 4\r\n"
                             "TOUCH VAR BIT = 16\r\n"
                             "TOUCH VALVE = 200\r\n";

TEST(ProjectState, AFullSettingsFileIsSavedBackByteForByte) {
    HostRig h;
    h.dir.Write("prog_.tin", kFullSettings);
    EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
    ASSERT_FALSE(h.Ctx().Host().initFailed);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(h.rig.Sink().messages.empty()) << h.rig.Sink().messages.front();
    // What the load took, seen in the fields and members it fills.
    const PROJECT_SETTINGS &p = h.Ctx().Project().settings;
    EXPECT_TRUE(p.SYSCFG_ATK_ENABLE && p.FORCE_ERASE && p.SKIP_READ_XRAM && p.INSERT_CODE_ENABLE && p.pageLockEnd4K);
    // ICE_MESS and DBG_LOG are 0 in the file. pageLock12K is false although its key is 1, because
    // that key is stored inverted.
    EXPECT_FALSE(p.ICE_MESS || p.DBG_LOG || p.pageLock12K);
    EXPECT_EQ(p.DBG_SKIP_READ_ID, 1);
    EXPECT_EQ(p.insertCodeAddress, 0x1000u);
    EXPECT_EQ(p.insertCodeValue, 0x5A);
    // The read-ID delay does not go into the project settings but into the settings of the driver
    // folder, where it replaces the value held there.
    EXPECT_EQ(h.Ctx().Folder().setting.ReadIDRetryDelayTime_ms, 30);
    EXPECT_TRUE(h.Ctx().Project().m_bMakeAllChips && h.Ctx().Project().m_bCompileWithMakeJorv);
    // IDATA_MESS and AP_MESS at 0 mean that the user has turned the two notes off.
    EXPECT_FALSE(h.Ctx().Project().m_bIdataNote || h.Ctx().Project().m_bApNote);
    ASSERT_TRUE(h.Ctx().SaveProjectState());
    EXPECT_EQ(h.dir.Read("prog_.tin"), kFullSettings);
}

// A settings file with a malformed line fails the session's load at that line: its keys are neither
// read past nor saved over. The file stays as it was.
TEST(ProjectState, AMalformedSettingsFileFailsTheLoadAtItsLine) {
    using namespace std::string_literals;
    // The text is a std::string because one case has a NUL in the middle; with its s suffix the
    // literal keeps its full length, where a char pointer would end at the NUL. `says` follows the
    // file's path in the notice and starts with the line number, counted from 1. 2147483648 is one
    // more than a signed 32-bit field can hold.
    const struct {
        const char *name;
        std::string text;
        const char *says;
    } cases[] = {
        {"no closing bracket", "[Project Data state]\r\nSYSCFG = E4 7F\r\n[Project Debug state\r\nLOG = 1\r\n",
         ":3: section line without its closing bracket"},
        {"text after the bracket", "[Project Data state] x\r\nSYSCFG = E4 7F\r\n",
         ":1: section line with text after its closing bracket"},
        {"a NUL character", "[Project Data state]\r\nSYSCFG = E4\0 7F\r\n"s, ":2: NUL character in a line"},
        // The numbers the driver keeps itself are read whole: "3x" was taken as 3, "yes" as 0.
        {"a retry count with a letter", "[Project Data state]\r\nSYSCFG = E4 7F\r\nREADID_RETRY_COUNT = 3x\r\n",
         ":3: READID_RETRY_COUNT \"3x\" is not a decimal number"},
        {"a negative delay", "[Project Data state]\r\nREADID_DELAY_TIME = -5\r\n",
         ":2: READID_DELAY_TIME \"-5\" is not a decimal number"},
        {"a delay beyond its field", "[Project Data state]\r\nREADID_DELAY_TIME = 2147483648\r\n",
         ":2: READID_DELAY_TIME \"2147483648\" is larger than 2147483647"},
        {"a switch as a word",
         "[Project Data state]\r\nSYSCFG = E4 7F\r\n[Project Debug state]\r\nDBG_JORV_COPY_FILE = yes\r\n",
         ":4: DBG_JORV_COPY_FILE \"yes\" is not a decimal number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HostRig h;
        const std::string &text = c.text;
        h.dir.Write("prog_.tin", text);
        EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
        EXPECT_TRUE(h.Ctx().Host().initFailed);
        EXPECT_TRUE(h.rig.Sink().Shown(h.base + "_.tin" + c.says)) << ::testing::PrintToString(h.rig.Sink().messages);
        // After a failed load the session holds no complete set of settings, so the save must
        // refuse. Writing would replace the user's lines with defaults, and the next check
        // compares the file byte for byte.
        EXPECT_FALSE(h.Ctx().SaveProjectState());
        EXPECT_EQ(h.dir.Read("prog_.tin"), text);
    }
}

// A save that cannot be written (a full disk) says so with the reason and leaves the file as it
// was: every key or none, also when the disk fills part-way (a file of one key, which the save
// grows by every other key, with room for a few of them).
TEST(ProjectState, ASaveThatCannotBeWrittenIsToldAndKeepsTheFile) {
    // `room` is the size in bytes a file may reach during the save. The full file is already
    // longer than 64 bytes; the one-key file fits into 256 but outgrows it once the other keys are
    // added, so that write breaks off part-way.
    const struct {
        const char *text;
        unsigned long room;
    } cases[] = {{kFullSettings, 64}, {"[Project Data state]\r\nSYSCFG = E4 7C \r\n", 256}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.room);
        HostRig h;
        h.dir.Write("prog_.tin", c.text);
        EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
        ASSERT_FALSE(h.Ctx().Host().initFailed);
        // Changes one value, since both files load with DBG_LOG off. The saved content would then
        // differ from the file, and an unchanged file afterwards shows that nothing was written.
        h.Ctx().Project().settings.DBG_LOG = true;
        const std::string before = h.dir.Read("prog_.tin");
        bool saved = true;
        {
            // A limit on file size takes the place of a full disk, hence the reason "File too
            // large" in the notice. It ends with this block, so the checks and the next pass run
            // without it.
            testsupport::InProcessFileLimit full(c.room);
            saved = h.Ctx().SaveProjectState();
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(h.rig.Sink().Shown("The project settings file " + h.dir.File("prog_.tin") +
                                       " cannot be written: File too large"))
            << ::testing::PrintToString(h.rig.Sink().messages);
        EXPECT_EQ(h.dir.Read("prog_.tin"), before);
    }
}

TEST(ProjectState, AnAbsentRetryCountOverridesTheChipDatabase) {
    HostRig h;
    h.dir.Write("prog_.tin", "[Project Data state]\r\nSYSCFG=\r\n");
    // A value that stands for the chip database's own count. The settings file has no
    // READID_RETRY_COUNT, and the load takes that as 0 instead of leaving the 7.
    h.Ctx().Folder().setting.ReadIDRetryCount = 7;
    EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
    EXPECT_EQ(h.Ctx().Folder().setting.ReadIDRetryCount, 0);
}

TEST(ProjectPaths, ATarget1ConfigurationNamesTheIdeProjectBeforeIt) {
    HostRig h;
    CJorvInfo &ctx = h.Ctx();
    ctx.Host().driverPath = kDriverPath;
    ctx.Files().projectFolder = h.dir.path() + "/";
    // The tool configuration's name is the project's name with "_Target 1.cfg" after it. That
    // ending is replaced by ".lmproj", so "blink_Target 1.cfg" gives "blink.lmproj", in the same
    // folder.
    ctx.Project().m_strIdeProject = h.dir.File("blink_Target 1.cfg");
    ctx.ResolveProjectPaths();
    EXPECT_EQ(ctx.Project().m_strIdeProjectName, "blink.lmproj");
    EXPECT_EQ(ctx.Project().m_strIdeProjectFile, h.dir.File("blink.lmproj"));
}

// `judgement` says whether the project has a tkjudgement.c. The file is written empty, so its
// presence is what counts and not its content.
struct TouchCase {
    const char *setting; // nullptr: no setting.h
    bool judgement;
    uint32_t lowByte;
};

class TouchProjects : public testing::TestWithParam<TouchCase> {};

TEST_P(TouchProjects, SetTheChipIdsLowByteByTheirVersion) {
    // A loaded chip without a board is enough here: the check reads the project folder and changes
    // the chip's data in memory.
    linktest::LoadedChip loaded("RQ36KA1100");
    TempDir dir;
    if (GetParam().setting) dir.Write("setting.h", GetParam().setting);
    if (GetParam().judgement) dir.Write("tkjudgement.c", "");
    loaded.ctx.Files().projectFolder = dir.path() + "/";
    loaded.ctx.CheckTouchProjectFolder();
    EXPECT_EQ(loaded.chip.unCHIP_ID & 0xFF, GetParam().lowByte);
}

// 0x3F needs both conditions, version V225 and a tkjudgement.c. With V226, without the judgement
// file or without a setting.h the low byte is 0xBF.
INSTANTIATE_TEST_SUITE_P(Versions, TouchProjects,
                         testing::Values(TouchCase{"#define VERSION_NO \"PALMORA_V225_1\"\n", true, 0x3F},
                                         TouchCase{"#define VERSION_NO \"PALMORA_V226_1\"\n", true, 0xBF},
                                         TouchCase{"#define VERSION_NO \"PALMORA_V225_1\"\n", false, 0xBF},
                                         TouchCase{nullptr, false, 0xBF}));

// ---- The one-time notes ----

// A host sink whose note box answers with its check box.
class NoteSink : public RecordingSink {
  public:
    bool ShowNote(const NOTE_BOX &note) override {
        notes.push_back(note);
        return check;
    }
    std::vector<NOTE_BOX> notes;
    // Off by default, as with a user who closes the note without ticking the box, so the note may
    // be shown again.
    bool check = false;
};

// A session without a board or hand-over, in the IDE's usual folder layout: the project base lies
// in Objects and the linker's map in the Listings folder beside it, where ShowIDataNote looks for
// prog.M51.
struct NoteRig {
    NoteRig() {
        platform::MakeFolders(dir.File("Objects"));
        platform::MakeFolders(dir.File("Listings"));
        std::string error;
        ctx.LoadDriverFolder(DRIVER_DATA_DIR, error);
        ctx.LoadChip("RQ36F16", error);
        ctx.Project().m_strProjectBase = dir.File("Objects/prog");
    }
    TempDir dir;
    NoteSink sink;
    IC_INFO chip;
    // Built from chip and sink, and so declared after them.
    CJorvInfo ctx{chip, sink};
};

TEST(OneTimeNotes, TheIDataNoteShowsFor26FreeBytesAndNotFor27) {
    // The stack segment is one byte long and its start decides the free space in the 256 bytes of
    // internal RAM. At E5H (229) the first free address is 230, leaving 26 bytes; at E4H (228) it
    // is 229, leaving 27, and the note stays away.
    for (const char *base : {"00E5H", "00E4H"}) {
        NoteRig r;
        r.dir.Write("Listings/prog.M51",
                    "FENNIC BANKED LINKER/LOCATER V1.00\r\n\r\nFENNIC BANKED LINKER/LOCATER V1.00, INVOKED BY:\r\n"
                    "fennic prog.OBJ\r\n\r\nINPUT MODULES INCLUDED:\r\n  prog.OBJ (PROG)\r\n\r\n"
                    "LINK MAP OF MODULE:  prog (PROG)\r\n"
                    "            * * * * * * *   D A T A   M E M O R Y   * * * * * * *\r\n"
                    "            IDATA   " +
                        std::string(base) + "     0001H     UNIT         ?STACK\r\n\r\n");
        r.ctx.ShowIDataNote();
        EXPECT_EQ(r.sink.notes.size(), std::string(base) == "00E5H" ? 1u : 0u) << base;
        if (!r.sink.notes.empty()) {
            EXPECT_EQ(r.sink.notes[0].title, "IData Note : ");
        }
    }
}

TEST(OneTimeNotes, ACheckedApNoteIsNotShownAgain) {
    NoteRig r;
    r.chip.strOptionNoteKey = "CodeSizeOverRange";
    r.dir.Write("Objects/prog_.tin", "");
    // The user ticks the box. ShowApNote then writes AP_MESS = 0 to the project's settings file.
    r.sink.check = true;
    r.ctx.ShowApNote();
    ASSERT_EQ(r.sink.notes.size(), 1u);
    EXPECT_EQ(r.sink.notes[0].message.compare(0, 3, "1. "), 0);
    std::string flag;
    EXPECT_TRUE(ReadIniValue(r.dir.File("Objects/prog_.tin"), "Project Data state", "AP_MESS", flag));
    EXPECT_EQ(flag, "0");
    // The second call must not reach the sink: the count stays at the one note from before.
    r.ctx.ShowApNote();
    EXPECT_EQ(r.sink.notes.size(), 1u);
}

// ---- AG_Init ----

TEST(AgInit, StartsDebuggingOnTheBoard) {
    HostRig h;
    // The program image must lie beside the project base before AG_INITFEATURES, which prepares
    // it; AFailedStartSendsTheFailureLine runs the same steps without it.
    h.dir.Write("prog.hex", kProgramHex);
    ASSERT_EQ(EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER), RQ36_DEVICE_FAMILY_8051);
    // The window, message number and callback have to be known before AG_INITFEATURES, because the
    // start already reports through them.
    h.SendItems();
    EXPECT_EQ(h.Init(RQ36_AG_INITFEATURES), RQ36_AG_OK);
    ASSERT_FALSE(h.record.callbacks.empty());
    // The bank table is asked for before any other callback, and over the whole start a single
    // command goes to the host.
    EXPECT_EQ(h.record.callbacks.front(), RQ36_CB_BANK_TABLE);
    EXPECT_EQ(h.record.commands, std::vector<std::string>{"U $\n"});
    EXPECT_TRUE(h.Ctx().Work().targetReady);
    // The loop includes the last feature. These queries and the unused items below are answered
    // with 0 while a session is running, and must not disturb it.
    for (uint16_t feature = RQ36_AG_FEATURE_FIRST; feature <= RQ36_AG_FEATURE_LAST; ++feature)
        EXPECT_EQ(h.Init(RQ36_AG_GETFEATURE | feature), 0u);
    for (uint8_t item : {RQ36_ITEM_UNUSED_12, RQ36_ITEM_UNUSED_13, RQ36_ITEM_UNUSED_16})
        EXPECT_EQ(h.Init(RQ36_AG_INITITEM | item), 0u);
    // Checked before and after AG_UNINIT, to show that the connection-lost notice comes from
    // ending the session and not from the calls before it.
    EXPECT_FALSE(h.link.lostPosted);
    EXPECT_EQ(h.Init(RQ36_AG_UNINIT), 0u);
    EXPECT_TRUE(h.link.lostPosted);
    EXPECT_EQ(h.link.disconnected, 1);
    // After the end the link counts as busy, so that later calls do not start work on a board that
    // has been let go.
    EXPECT_TRUE(IsBusy(h.link));
    // The block came with an empty option text, and the driver has filled in its defaults; 1792 is
    // 0x700.
    EXPECT_EQ(FieldText(h.ide.targetOptions, sizeof h.ide.targetOptions), "-S1 -B115200 -O1792");
}

TEST(AgInit, TheCallTraceIsWrittenWhileTheProjectLogsTheDriver) {
    // This trace follows DBG_LOG and goes to TargetDllMess.txt in the project folder. The board
    // traces in prog_Driver.log have their own switch, DBG_LOG_DRIVER.
    for (const char *log : {"0", "1"}) {
        HostRig h;
        h.dir.Write("prog_.tin", std::string("[Project Debug state]\r\nDBG_LOG=") + log + "\r\n");
        EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
        h.SendItems();
        const std::string trace = h.dir.Read("TargetDllMess.txt");
        if (std::string(log) == "0") {
            EXPECT_FALSE(h.dir.Exists("TargetDllMess.txt"));
        } else {
            EXPECT_NE(trace.find("AG_Init : nCode = 0000030A ;; *vp = "), std::string::npos) << trace;
            EXPECT_NE(trace.find("AG_Init : end AG_INITITEM (nCode = 00000312 ;; *vp = "), std::string::npos) << trace;
        }
    }
}

TEST(AgInit, UninitialiseWithoutASessionDoesNothing) {
    HostRig h;
    // The items are sent but no project is handed over, so there is a host to tell and still no
    // session to end. AG_UNINIT must then neither post the notice nor mark the link as
    // disconnected.
    h.SendItems();
    EXPECT_EQ(h.Init(RQ36_AG_UNINIT), 0u);
    EXPECT_FALSE(h.link.lostPosted);
    EXPECT_EQ(h.link.disconnected, 0);
}

TEST(AgInit, AFailedStartSendsTheFailureLine) {
    HostRig h; // no prog.hex: the image cannot be prepared
    EnumLm351Call(h.session, &h.ide, RQ36_ENUM_HAND_OVER);
    h.SendItems();
    // The exact code is left open; what matters to the host is that it differs from RQ36_AG_OK.
    // The explanation goes out as text, and the "U $" command of a successful start must not
    // follow.
    EXPECT_NE(h.Init(RQ36_AG_INITFEATURES), RQ36_AG_OK);
    ASSERT_FALSE(h.rig.Sink().ideTexts.empty());
    EXPECT_EQ(h.rig.Sink().ideTexts.back(), "FAIL : the driver could not do it: the messages before say why\n");
    EXPECT_TRUE(h.record.commands.empty());
}

TEST(AgInit, ItemsOfTheIdeEndTheWriterSession) {
    HostRig h;
    RQ36MenuEntry *menu = nullptr;
    // The driver writes the address of its menu table through this pointer. The table has no
    // count: it ends at the entry whose kind is RQ36_MENU_END, here the third.
    h.Init(RQ36_AG_INITITEM | RQ36_ITEM_MENU_TABLE, &menu);
    EXPECT_FALSE(h.Ctx().Work().toolMode);
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu[0].caption, "Display Touch Key AP and Run ");
    EXPECT_STREQ(menu[1].caption, "Show XRam ");
    EXPECT_EQ(menu[2].kind, RQ36_MENU_END);
}

// ---- The library's host sink ----

struct SinkRig {
    SinkRig() {
        g_record = &record;
        // The link holds the addresses of the rig's members, not their values. A test can
        // therefore change the callback, the window or the download flag after Attach and the sink
        // sees the change; the rig must stay where it is in memory.
        link = {&callback, &windowPtr, &message, &downloadText, &options};
        sink.Attach(&link, nullptr);
    }
    ~SinkRig() { g_record = nullptr; }
    HostRecord record;
    RQ36HostCallback callback = Callback;
    RQ36HostWindow window = {&record, Send, Post};
    // A pointer of its own, so that the link's entry can lead to a null window, as it does before
    // a host has given one.
    RQ36HostWindow *windowPtr = &window;
    uint32_t message = RQ36_TOOL_MESSAGE_NUMBER;
    uint8_t downloadText = 0;
    RQ36TargetOptions options = {};
    IDE_LINK link;
    LibraryHostSink sink;
};

TEST(LibrarySink, ProgressAbove100Reports100) {
    SinkRig r;
    CIdeReporter reporter(r.sink);
    reporter.StartProgress("Loading...");
    // 250 is above the range and must arrive as 100, the upper end in the same record. It is cut,
    // not dropped: three records are expected, for start, percent and stop.
    reporter.SetProgress(250);
    reporter.StopProgress();
    ASSERT_EQ(r.record.progress.size(), 3u);
    EXPECT_EQ(r.record.progress[0].job, RQ36_PROGRESS_START);
    EXPECT_STREQ(r.record.progress[0].text, "Loading...");
    EXPECT_EQ(r.record.progress[1].job, RQ36_PROGRESS_PERCENT);
    EXPECT_EQ(r.record.progress[1].percent, 100);
    EXPECT_EQ(r.record.progress[1].upper, 100);
    EXPECT_EQ(r.record.progress[2].job, RQ36_PROGRESS_STOP);
}

TEST(LibrarySink, TextsOfADownloadGoWithWparam6) {
    SinkRig r;
    CIdeReporter reporter(r.sink);
    // The flag is read at each text and not once at Attach, so switching it between two prints
    // changes the wparam of the second one only.
    r.downloadText = 1;
    reporter.Print("during\n");
    r.downloadText = 0;
    reporter.Print("after\n");
    ASSERT_EQ(r.record.sent.size(), 2u);
    EXPECT_EQ(r.record.sent[0], std::make_pair(uintptr_t{RQ36_MSG_DOWNLOAD_TEXT}, std::string("during\n")));
    EXPECT_EQ(r.record.sent[1], std::make_pair(uintptr_t{RQ36_MSG_TEXT}, std::string("after\n")));
}

TEST(LibrarySink, TheConnectionLostNoticeIsPostedToTheWindow) {
    SinkRig r;
    CIdeReporter reporter(r.sink);
    // This notice takes the queued way through Post. The empty `sent` list below shows that it is
    // not also sent directly.
    reporter.Notify(RQ36_MSG_CONNECTION_LOST, 1, true);
    EXPECT_EQ(r.record.posted, std::vector<uintptr_t>{RQ36_MSG_CONNECTION_LOST});
    EXPECT_TRUE(r.record.sent.empty());
}

TEST(LibrarySink, WithoutACallbackOrWindowNothingIsCalled) {
    SinkRig r;
    // Cleared after Attach, which works because the link points at these members. Progress, text
    // and notice each find no receiver, and the calls must return without using the null pointers.
    r.callback = nullptr;
    r.windowPtr = nullptr;
    CIdeReporter reporter(r.sink);
    reporter.StartProgress("x");
    reporter.Print("y");
    reporter.Notify(RQ36_MSG_CONNECTION_LOST, 1, true);
    EXPECT_TRUE(r.record.callbacks.empty());
    EXPECT_TRUE(r.record.sent.empty());
    EXPECT_TRUE(r.record.posted.empty());
}

TEST(LibrarySink, NoticesAreAnsweredInOrderThenByTheDefaultButton) {
    testing::internal::CaptureStderr();
    // The sink takes the list of answers when it is built: the variable is removed right after and
    // the answers still come in order. Removing it keeps the list from sinks built by later tests.
    setenv(kNoticeAnswersVariable, "no,yes,maybe", 1);
    LibraryHostSink sink;
    unsetenv(kNoticeAnswersVariable);
    // The list is used up one entry per notice: "no" gives false, "yes" gives true, and "maybe" is
    // reported and replaced by the default button. The fourth notice finds the list empty and also
    // gets its default. That default is OK for a question and an unticked box for a note.
    EXPECT_FALSE(sink.AskOkCancel("first"));
    EXPECT_TRUE(sink.ShowNote({"AP Note : ", "second", "", 1}));
    EXPECT_TRUE(sink.AskOkCancel("third"));
    EXPECT_FALSE(sink.ShowNote({"AP Note : ", "fourth", "", 1}));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("RQ36 NOTICE: first\n"), std::string::npos);
    EXPECT_NE(err.find("RQ36 NOTICE: AP Note : second\n"), std::string::npos);
    EXPECT_NE(err.find("\"maybe\" is neither yes nor no"), std::string::npos);
}

// ---- Serial output and the touch monitor ----

TEST(Reporting, SerialOutputGoesToTheWindowWithItsThreeWords) {
    HostRig h;
    h.SendItems();
    EXPECT_EQ(AgSerialCall(h.session, RQ36_SERIAL_OUTPUT, 1, 2, 3), 0u);
    ASSERT_EQ(h.record.sent.size(), 1u);
    EXPECT_EQ(h.record.sent[0].first, RQ36_MSG_SERIAL);
    // With the link marked as disconnected, the same call sends nothing more and the count stays
    // at 1.
    h.link.disconnected = 1;
    AgSerialCall(h.session, RQ36_SERIAL_OUTPUT, 1, 2, 3);
    EXPECT_EQ(h.record.sent.size(), 1u);
}

// A chip-data folder with a stand-in touch monitor that writes its pid and exits 3.
struct MonitorFolder {
    testsupport::TempDir dir;
    linktest::LoadedChip loaded{"RQ36F16"};
    MonitorFolder() {
        EXPECT_EQ(::mkdir(dir.File("ChipData").c_str(), 0700), 0);
        // The script writes its own process number beside itself, so the test can ask for exactly
        // this process, and ends with a status that cannot be mistaken for success.
        dir.Write("ChipData/Tapview", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nexit 3\n");
        // The file has to be executable, or the driver could not start it as a program.
        EXPECT_EQ(::chmod(dir.File("ChipData/Tapview").c_str(), 0700), 0);
        loaded.ctx.Folder().folder = dir.path() + "/";
        loaded.ctx.Folder().chipDataFolder = "ChipData";
    }
    // The monitor's pid once the driver has seen it end (its status in `status`), else 0.
    pid_t WaitForEnd(int &status) {
        // Tries 500 times with 10 ms between them, about five seconds in all. The pid file may be
        // missing or still empty in the first rounds; both count as 0 and lead to another round.
        // On a timeout the result is 0, which the callers' check for a positive pid rejects.
        for (int wait = 0; wait < 500; ++wait) {
            const pid_t pid =
                static_cast<pid_t>(std::atoi(dir.Exists("ChipData/pid") ? dir.Read("ChipData/pid").c_str() : "0"));
            if (pid > 0 && loaded.ctx.TouchMonitors().Ended(pid, status)) return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
};

// The started monitor is waited for: its end is recorded and no zombie is left.
TEST(Reporting, TheTouchMonitorIsReapedWhenItEnds) {
    MonitorFolder m;
    StartTouchMonitor(m.loaded.ctx, 0xF0000040, 4, 1, kTouchKindIram);
    int status = 0;
    const pid_t pid = m.WaitForEnd(status);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // errno is set only by a call that fails, so it is cleared first. A zombie would make waitpid
    // return its pid; -1 with ECHILD means the driver has already collected the child.
    errno = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1); // reaped already: no zombie
    EXPECT_EQ(errno, ECHILD);
}

// The monitor's command-line record that cannot be written is told; the monitor starts all the same.
TEST(Reporting, ATouchMonitorRecordThatCannotBeWrittenIsTold) {
    MonitorFolder m;
    // A folder takes the name of the record file, so opening it for writing fails with "Is a
    // directory" whatever rights the user running the test has.
    ASSERT_EQ(::mkdir(m.dir.File("ChipData/$$tt.bat").c_str(), 0700), 0);
    StartTouchMonitor(m.loaded.ctx, 0xF0000040, 4, 1, kTouchKindIram);
    ASSERT_FALSE(m.loaded.sink.messages.empty());
    EXPECT_EQ(m.loaded.sink.messages.back(), m.dir.File("ChipData/$$tt.bat") + " cannot be written: Is a directory");
    int status = 0;
    EXPECT_GT(m.WaitForEnd(status), 0); // the monitor ran
}

TEST(Reporting, ATouchMonitorOfAnInternalRamAddressUsesIram) {
    linktest::LoadedChip loaded("RQ36F16");
    HOST_LINK link;
    link.message = 0x414;
    // The chip's identification is passed without its low byte: 0x123456 becomes "1234".
    loaded.chip.unCHIP_ID = 0x123456;
    // The top byte of the address tells the memory and only the offset is passed on: 0xF0000040
    // becomes "0x40" in IRAM, while 0x01000040 is in XRAM. The last call shows that kTouchKindIram
    // comes before the address: the same 0x01000040 is then given as IRAM.
    std::vector<std::string> args = TouchMonitorArguments(loaded.ctx, link, 0xF0000040, 12, 1, 0);
    std::vector<std::string> expected = {"1234", "0x40", "12", "IRAM", "1", "0x0", "0x414", "0x5"};
    EXPECT_EQ(args, expected);
    EXPECT_EQ(TouchMonitorArguments(loaded.ctx, link, 0x01000040, 12, 2, 0)[3], "XRAM");
    EXPECT_EQ(TouchMonitorArguments(loaded.ctx, link, 0x01000040, 12, 2, kTouchKindIram)[3], "IRAM");
}

} // namespace
