// The engineering pages' rules without windows: the switches and where they go, the flow-step
// boxes, the test-image generator and the HEX to burn-file conversion.
#include <gtest/gtest.h>

#include "chipdb/ini_file.h"
#include "dialogs/core/debug_pages.h"
#include "tests/driver_test_support.h"

namespace {

// A driver context on a chip of data/driver whose project "<temp>/proj" has no settings file yet.
struct DebugFixture {
    // The driver folder is loaded before the chip. The project base is set last and names a
    // project of which no file exists yet, so a file found in the folder later was made by the
    // test or by the code it calls.
    explicit DebugFixture(const std::string &chip = "RQ36F64") {
        std::string error;
        EXPECT_EQ(f.ctx.LoadDriverFolder(DataDriverFolder(), error), LoadStatus::Loaded) << error;
        EXPECT_EQ(f.ctx.LoadChip(chip, error), LoadStatus::Loaded) << error;
        f.ctx.Project().m_strProjectBase = dir.File("proj");
        f.ctx.Project().m_strProjectBaseFolder = dir.path() + "/";
    }
    std::string Key(const char *section, const char *key) const {
        std::string value;
        if (!ReadIniValue(dir.File("proj_.tin"), section, key, value)) return "<none>";
        return value;
    }
    testsupport::TempDir dir;
    ContextFixture f;
    // Refers into f, so it has to be declared after it: members are initialised in the order they
    // are declared.
    CJorvInfo &ctx = f.ctx;
};

// The fixed time behind the expected names. tm_year counts from 1900 and tm_mon from 0, so month
// 11 is December and the stamp reads 20261215120309. The single-digit minute and second show that
// the stamp pads with zeros.
std::tm Noon() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_min = 3;
    t.tm_sec = 9;
    return t;
}

// A switch, the state asked for, and the section, key and text that must then stand in the
// settings file.
struct KeyedSwitchCase {
    DebugSwitch which;
    const char *section, *key;
    bool on;
    const char *written;
};

TEST(DebugSwitches, SwitchesKeptInTheProjectFileCreateItAndWriteTheirKey) {
    const KeyedSwitchCase cases[] = {
        {DebugSwitch::LogFile, "Project Debug state", "DBG_LOG", true, "1"},
        {DebugSwitch::LogDriver, "Project Debug state", "DBG_LOG_DRIVER", true, "1"},
        {DebugSwitch::MakeAllJorv, "Project Debug state", "DBG_JORV_COPY_FILE", true, "1"},
        {DebugSwitch::SkipReadId, "Project Debug state", "DBG_SKIP_READ_ID", false, "0"},
        {DebugSwitch::PageLockEnable, "Project Function Enable Section", "FUNC_PAGE_LOCK", true, "1"},
        // The 12K key holds the inverse of the lock.
        {DebugSwitch::PageLock12K, "Project Function Enable Section", "FUNC_PAGE_LOCK_WITH_12K", true, "0"},
        {DebugSwitch::PageLock12K, "Project Function Enable Section", "FUNC_PAGE_LOCK_WITH_12K", false, "1"},
    };
    for (const KeyedSwitchCase &c : cases) {
        // A new fixture for every row, so the settings file is missing before the call, and both
        // the file and the key come from this one switch.
        DebugFixture fx;
        SetDebugSwitch(fx.ctx, c.which, c.on);
        EXPECT_EQ(fx.Key(c.section, c.key), c.written) << c.key;
    }
}

TEST(DebugSwitches, DriverContextSwitchesReachTheContextAndWriteNoKey) {
    struct Case {
        DebugSwitch which;
        // The pointer to member lets one loop check a different flag of PROJECT_SETTINGS in every
        // row. A new switch of this kind needs just one more row.
        bool PROJECT_SETTINGS::*member;
    };
    const Case cases[] = {
        {DebugSwitch::MsgBeforeDownload, &PROJECT_SETTINGS::SHOWMSGBOX_BEFOREDOWNLOAD},
        {DebugSwitch::MsgBeforeReadCode, &PROJECT_SETTINGS::SHOWMSGBOX_BEFOREREADCODE},
        {DebugSwitch::UnlockPlusErase, &PROJECT_SETTINGS::UNLOCK_PROTECT_PLUS_ERASE},
        {DebugSwitch::ForceErase, &PROJECT_SETTINGS::FORCE_ERASE},
        {DebugSwitch::WriteOneByte, &PROJECT_SETTINGS::WRITE_ONE_BYTE},
        {DebugSwitch::ShowFrcf, &PROJECT_SETTINGS::SHOW_IRCF},
        {DebugSwitch::SkipReadSfr, &PROJECT_SETTINGS::SKIP_READ_SFR},
        {DebugSwitch::SkipReadXram, &PROJECT_SETTINGS::SKIP_READ_XRAM},
        {DebugSwitch::SkipReadPc, &PROJECT_SETTINGS::SKIP_READ_PC},
        {DebugSwitch::Skip33To3ACheck, &PROJECT_SETTINGS::SKIP_33TO3A_CHECK},
        {DebugSwitch::SkipCodeEndCheck, &PROJECT_SETTINGS::SKIP_CODEEND_CHECK},
    };
    for (const Case &c : cases) {
        DebugFixture fx;
        SetDebugSwitch(fx.ctx, c.which, true);
        // Member access binds tighter than the pointer-to-member operator, so this reads the flag
        // that c.member points to, without parentheses.
        EXPECT_TRUE(fx.ctx.Project().settings.*c.member);
        // "Show FRCF" opens cleared every time.
        EXPECT_EQ(DebugSwitchOnOpen(fx.ctx, c.which), c.which != DebugSwitch::ShowFrcf);
        // Has to be checked before SaveProjectState, which writes the project's state.
        EXPECT_FALSE(fx.dir.Exists("proj_.tin"));
        // The driver context saves it with its project state.
        fx.ctx.SaveProjectState();
        // The settings go back to their defaults first, so a flag that is true after loading can
        // only come from what was saved.
        fx.ctx.Project().settings = PROJECT_SETTINGS();
        fx.ctx.LoadProjectState();
        EXPECT_TRUE(fx.ctx.Project().settings.*c.member) << static_cast<int>(c.which);
    }
}

TEST(DebugSwitches, LogSwitchesTurnTheLogsOnAndOff) {
    DebugFixture fx;
    // Both passes use the same context, so the second one turns off logs that are really on.
    for (bool on : {true, false}) {
        SetDebugSwitch(fx.ctx, DebugSwitch::LogFile, on);
        SetDebugSwitch(fx.ctx, DebugSwitch::LogDriver, on);
        EXPECT_EQ(fx.ctx.Log(kMainLog).IsEnabled(), on);
        EXPECT_EQ(fx.ctx.Log(kDriverLog).IsEnabled(), on);
    }
}

TEST(DebugSwitches, TheMakeAllSwitchIsReadBackByTheNextSession) {
    DebugFixture fx;
    SetDebugSwitch(fx.ctx, DebugSwitch::MakeAllJorv, true);
    EXPECT_TRUE(fx.ctx.Project().m_bMakeAllChips);
    // The flag is cleared by hand to stand for a new session; LoadProjectState has to bring it
    // back from the file that SetDebugSwitch wrote.
    fx.ctx.Project().m_bMakeAllChips = false;
    fx.ctx.LoadProjectState();
    EXPECT_TRUE(fx.ctx.Project().m_bMakeAllChips);
}

TEST(DebugSwitches, OpeningTakesSkipReadIdFromTheProjectFile) {
    DebugFixture fx;
    fx.dir.Write("proj_.tin", "[Project Debug state]\r\nDBG_SKIP_READ_ID = 1\r\nDBG_LOG = 1\r\n");
    // The memory says 0 and the file says 1, so the check shows that the file wins and that its
    // value is both returned and stored.
    fx.ctx.Project().settings.DBG_SKIP_READ_ID = 0;
    EXPECT_EQ(TakeSkipReadId(fx.ctx), 1);
    EXPECT_EQ(fx.ctx.Project().settings.DBG_SKIP_READ_ID, 1);
    EXPECT_TRUE(DebugSwitchOnOpen(fx.ctx, DebugSwitch::LogFile));
    EXPECT_FALSE(DebugSwitchOnOpen(fx.ctx, DebugSwitch::LogDriver)); // a missing key reads 0
}

// The two inputs of a flow step and the state expected for its boxes. A box added to FlowBox needs
// a column here, because the loop runs to kFlowBoxCount and entries left out count as false.
struct BoxCase {
    bool enable, setIceType;
    bool enabled[kFlowBoxCount]; // in FlowBox order
};

TEST(FlowSteps, BoxesFollowEnableAndSetIceType) {
    // The first box stays usable when the step is off, the next five follow enable, and the last
    // needs enable and setIceType together.
    const BoxCase cases[] = {
        {false, false, {true, false, false, false, false, false, false}},
        {false, true, {true, false, false, false, false, false, false}},
        {true, false, {true, true, true, true, true, true, false}},
        {true, true, {true, true, true, true, true, true, true}},
    };
    for (const BoxCase &c : cases) {
        FLOW_ITEM step;
        step.enable = c.enable;
        // setIceType of the table is the step's changeHardwareReset.
        step.changeHardwareReset = c.setIceType;
        for (int b = 0; b < kFlowBoxCount; ++b)
            EXPECT_EQ(FlowBoxState(step, static_cast<FlowBox>(b)).enabled, c.enabled[b])
                << c.enable << c.setIceType << b;
    }
}

TEST(FlowSteps, EditsChangeOnlyTheEditCopyAndResetRestoresTheDefaults) {
    CFlowControl flow;
    FLOW_ITEM a, b;
    a.name = "Test_ReadRom";
    b.name = "InitialTarget_ReadID";
    // Three lists are kept apart: the defaults, the steps in force and the copy being edited. They
    // start equal, so a later difference shows which list a call touched.
    flow.defaults = {a, b};
    flow.steps = flow.defaults;
    flow.edit = flow.defaults;
    EXPECT_TRUE(EditFlowStep(flow, 1, FlowBox::HardwareReset, true));
    EXPECT_TRUE(flow.edit[1].hardwareReset);
    EXPECT_FALSE(flow.steps[1].hardwareReset);
    // With two steps the last valid index is 1, so index 2 is refused by the return value.
    EXPECT_FALSE(EditFlowStep(flow, 2, FlowBox::Enable, true));
    // Set directly in the steps, past the edit copy, to show that the reset restores both lists
    // and not just the edited one.
    flow.steps[0].enable = true;
    ResetFlowSteps(flow);
    EXPECT_FALSE(flow.edit[1].hardwareReset);
    EXPECT_FALSE(flow.steps[0].enable);
}

// The binary holds codeEnd + 1 bytes, while the HEX file drops an odd last byte. For 0x7FFE that
// is 0x7FFF bytes of binary but 0x7FFE in the HEX file: 2047 full records and one of 14 bytes. For
// 0 nothing is left but the end record.
struct ImageCase {
    uint32_t codeEnd;
    TestFill fill;
    size_t binBytes, hexDataBytes, fullRecords;
};

// Counts the data bytes and the 16-byte records of an Intel HEX text, and checks its last line.
void CountHex(const std::string &hex, size_t &bytes, size_t &full, std::string &last) {
    bytes = full = 0;
    size_t at = 0;
    while (at < hex.size()) {
        size_t end = hex.find('\n', at);
        const std::string line = hex.substr(at, end - at);
        at = end + 1;
        // Taken before the filter below, so that the end record, which is no data record, is seen
        // too.
        last = line;
        // A record starts with a colon, two length digits, four address digits and two type
        // digits, which makes nine characters with the type at offset 7. Type 00 is data; other
        // records are not counted.
        if (line.size() < 9 || line.substr(7, 2) != "00") continue;
        // The number comes from the record's own length field, in hexadecimal; the digits after it
        // are not counted.
        const size_t n = std::stoul(line.substr(1, 2), nullptr, 16);
        bytes += n;
        full += n == 16;
    }
}

TEST(TestImage, CodeEndGivesTheBinaryAndAnEvenHexFile) {
    const ImageCase cases[] = {
        {0x7FFF, TestFill::Full0xFF, 0x8000, 0x8000, 2048},
        {0x7FFE, TestFill::Full0, 0x7FFF, 0x7FFE, 2047},
        {0, TestFill::Random, 1, 0, 0},
    };
    for (const ImageCase &c : cases) {
        DebugFixture fx;
        CreateTestImage(fx.ctx, c.codeEnd, c.fill, 7, Noon());
        const std::string bin = fx.dir.Read("_random.bin"), hex = fx.dir.Read("_random.hex");
        EXPECT_EQ(bin.size(), c.binBytes) << c.codeEnd;
        // For the random fill the sizes are checked and not the content.
        if (c.fill == TestFill::Full0xFF) {
            EXPECT_EQ(bin, std::string(c.binBytes, '\xFF'));
        } else if (c.fill == TestFill::Full0) {
            EXPECT_EQ(bin, std::string(c.binBytes, '\0'));
        }
        size_t bytes, full;
        std::string last;
        CountHex(hex, bytes, full, last);
        EXPECT_EQ(bytes, c.hexDataBytes) << c.codeEnd;
        EXPECT_EQ(full, c.fullRecords) << c.codeEnd;
        EXPECT_EQ(last, ":00000001FF");
        // The project's HEX file has to be the same text as the generated one.
        EXPECT_EQ(fx.dir.Read("proj.hex"), hex);
        EXPECT_EQ(fx.ctx.Project().m_strProjectBase, fx.dir.File("proj"));
    }
}

TEST(TestImage, ACodeEndPastTheChipOrTheBufferIsRefusedWithoutFiles) {
    // The RQ36F16 has 0x4000 bytes, so 0x4000 is the first code end past its last address 0x3FFF.
    // The two larger values do the same at 0x10000 and beyond.
    const struct {
        const char *chip;
        uint32_t codeEnd;
    } cases[] = {{"RQ36F16", 0x4000}, {"RQ36F64", 0x10000}, {"RQ36F64", 0x20000}};
    for (const auto &c : cases) {
        DebugFixture fx(c.chip);
        BOARD_ACTION_RESULT r = CreateTestImage(fx.ctx, c.codeEnd, TestFill::Full0, 1, Noon());
        EXPECT_FALSE(r.done);
        EXPECT_NE(r.text.find("past the last address"), std::string::npos) << r.text;
        // An empty folder shows that the refusal comes before the first file is written.
        EXPECT_TRUE(fx.dir.List().empty()) << c.chip;
    }
    DebugFixture edge("RQ36F16");
    // The highest code end allowed, one below the value refused above.
    EXPECT_EQ(TestImageLimit(edge.ctx), 0x3FFFu);
}

// A file the run cannot write (a full disk) stops it with the file and the reason: an older
// _random.hex, or the project's HEX file, is never converted in place of the one this run made.
TEST(TestImage, AFileThatCannotBeWrittenStopsTheRun) {
    DebugFixture fx;
    fx.ctx.Folder().messages.SelectLanguage(1033);
    // Both older files exist beforehand, so a run that went on after the failed write would have
    // something to convert, and the checks below would notice.
    fx.dir.Write("_random.hex", "older\n");
    fx.dir.Write("proj.hex", "older\n");
    // Declared outside the block so that the result outlives the file limit.
    BOARD_ACTION_RESULT r;
    {
        // The 1 KB binary fits; its HEX file of 64 records (2.9 KB) does not.
        testsupport::InProcessFileLimit full(2048);
        r = CreateTestImage(fx.ctx, 0x3FF, TestFill::Full0, 1, Noon());
    }
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.text, fx.dir.File("_random.hex") + " cannot be written: File too large");
    // The binary was complete before the HEX file failed, and it stays.
    EXPECT_EQ(fx.dir.Read("_random.bin"), std::string(0x400, '\0'));
    EXPECT_EQ(fx.dir.Read("_random.hex"), "older\n");
    EXPECT_EQ(fx.dir.Read("proj.hex"), "older\n");
    // The folder is searched for traces of further work: a burn file would mean that a conversion
    // ran, and a name starting with a dot is a temporary file left behind.
    for (const std::string &name : fx.dir.List()) {
        EXPECT_EQ(name.find(".jorv"), std::string::npos) << name << ": a conversion ran";
        EXPECT_NE(name[0], '.') << name << ": a temporary file is left";
    }
}

TEST(HexToJorv, OutputsAreNamedFromTheTimeStampAndTheProjectBaseComesBack) {
    DebugFixture fx;
    fx.dir.Write("prog.hex", HexLine(0, {0x02, 0x00, 0x40, 0x00}) + kHexEnd);
    std::string made;
    ConvertHexToJorv(fx.ctx, fx.dir.File("prog.hex"), CONFIG_WORDS(), Noon(), made);
    // The stamp goes between the name and the extension, as year, month, day, hour, minute and
    // second.
    EXPECT_EQ(made, fx.dir.File("prog_20261215120309.jorv"));
    EXPECT_TRUE(fx.dir.Exists("prog_20261215120309.jorv")) << (fx.f.sink.messages.empty() ? "" : fx.f.sink.messages[0]);
    // The outputs are named after prog and not after the project, so the base and the state file
    // have to point to proj again once the conversion is over.
    EXPECT_EQ(fx.ctx.Project().m_strProjectBase, fx.dir.File("proj"));
    EXPECT_EQ(fx.ctx.ProjectStateFile(), fx.dir.File("proj_.tin"));
    // The dot in the folder name a.b must not be taken for the start of an extension.
    EXPECT_EQ(TimeStampedBase("/a.b/noext", Noon()), "/a.b/noext_20261215120309");
}

TEST(HexToJorv, SetConfigWordGivesTheFirstConfigurationBytes) {
    struct Case {
        uint32_t iapByte;
        uint8_t bytes[4];
    };
    // Words are stored low byte first. With 255 both are whole: 34 12, then 78 56. With 1 the
    // second word starts at byte 1, so the 12 does not appear, and byte 3 keeps its old EE.
    const Case cases[] = {{1, {0x34, 0x78, 0x56, 0xEE}}, {255, {0x34, 0x12, 0x78, 0x56}}};
    for (const Case &c : cases) {
        DebugFixture fx;
        fx.dir.Write("prog.hex", HexLine(0, {0x02, 0x00, 0x40}) + kHexEnd);
        // A reference to the selected chip, so the changes below reach the conversion, and its
        // result can be read from the same object.
        IC_INFO &chip = *fx.ctx.Selection().chip;
        chip.unIAPADDR = c.iapByte;
        chip.byCfg[3] = 0xEE;
        std::string made;
        ConvertHexToJorv(fx.ctx, fx.dir.File("prog.hex"), {true, 0x1234, 0x5678}, Noon(), made);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(chip.byCfg[i], c.bytes[i]) << c.iapByte << " " << i;
    }
}

TEST(HexToJorv, AnUnreadableHexFileIsReportedAndMakesNothing) {
    DebugFixture fx;
    std::string made;
    EXPECT_FALSE(ConvertHexToJorv(fx.ctx, fx.dir.File("missing.hex"), CONFIG_WORDS(), Noon(), made));
    EXPECT_FALSE(fx.f.sink.messages.empty());
    // Not even an empty output file may be left.
    EXPECT_TRUE(fx.dir.List().empty());
}

TEST(ReadJorv, TheBurnFileFillsFlashAndInformationAreaAndKeepsTheProjectBase) {
    DebugFixture fx;
    fx.dir.Write("prog.hex", HexLine(0, {0x02, 0x00, 0x40}) + kHexEnd);
    std::string made;
    // The burn file read below is made here by the conversion, so the test needs this step to
    // succeed and covers the way there and back.
    ASSERT_TRUE(ConvertHexToJorv(fx.ctx, fx.dir.File("prog.hex"), CONFIG_WORDS(), Noon(), made));
    const IC_INFO &chip = *fx.ctx.Selection().chip;
    std::vector<uint8_t> image;
    ASSERT_TRUE(ReadBurnFile(fx.ctx, made, image));
    // The image is the flash followed by the information area, with flash address 0 at its start.
    EXPECT_EQ(image.size(), chip.unFlashSize + chip.unINFO_SIZE);
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 3), (std::vector<uint8_t>{0x02, 0x00, 0x40}));
    // Reading a burn file leaves this switch on in the project settings.
    EXPECT_TRUE(fx.ctx.Project().settings.SKIP_33TO3A_CHECK);
    EXPECT_EQ(fx.ctx.Project().m_strProjectBase, fx.dir.File("proj"));
    EXPECT_FALSE(ReadBurnFile(fx.ctx, fx.dir.File("missing.jorv"), image));
    EXPECT_TRUE(fx.f.sink.Shown("Cannot read " + fx.dir.File("missing.jorv")));
}

TEST(ReadId, TheDumpShowsThirtyTwoBytesInTwoLines) {
    // 40 bytes are more than the dump shows: it stops after 32, so C0 to C7 do not appear.
    std::vector<uint8_t> info(40);
    for (size_t i = 0; i < info.size(); ++i) info[i] = static_cast<uint8_t>(0xA0 + i);
    // A blank follows every byte, the last of a line included. The line break stands between the
    // two lines and not after the second.
    EXPECT_EQ(IdDumpText(info), "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF \r\n"
                                "B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 BA BB BC BD BE BF ");
    EXPECT_EQ(IdDumpText({0x36, 0x16, 0x0A}), "36 16 0A ");
    EXPECT_EQ(IdDumpText({}), "");
}

} // namespace
