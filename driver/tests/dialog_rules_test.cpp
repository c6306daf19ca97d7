// The settings dialogs' rules without windows: the sheet's tab set, the insert-code numbers, the
// page-lock choice, the Smart Option window's coupling rules and validation, and the board session
// the pages reach the board through.
#include <gtest/gtest.h>

#include "chipdb/ini_file.h"
#include "context/board_session.h"
#include "dialogs/core/project_keys.h"
#include "dialogs/core/sheet_pages.h"
#include "dialogs/core/smart_option.h"
#include "tests/driver_test_support.h"

namespace {

using S = SheetSlot;

// The three conditions that decide the tabs, and the slots expected from left to right.
struct TabCase {
    bool pageLock, customization, showDebug;
    std::vector<SheetSlot> order;
};

TEST(SheetTabs, SetAndOrderFollowTheChipAndTheDriverFolder) {
    // General, Lcd and InsertCode are in every row. The page lock goes directly after General, a
    // customized driver folder drops Version, and the three debug pages come last. The order is
    // compared as well as the set, so a tab in the wrong place fails too.
    const TabCase cases[] = {
        {false, true, false, {S::General, S::Lcd, S::InsertCode}},
        {true,
         false,
         true,
         {S::General, S::PageLock, S::Lcd, S::InsertCode, S::Version, S::Debug1, S::Debug2, S::Debug3}},
        {false, false, false, {S::General, S::Lcd, S::InsertCode, S::Version}},
        {true, true, true, {S::General, S::PageLock, S::Lcd, S::InsertCode, S::Debug1, S::Debug2, S::Debug3}},
    };
    for (const TabCase &c : cases) {
        SHEET_CONDITIONS conditions;
        conditions.pageLock = c.pageLock;
        conditions.customization = c.customization;
        conditions.showDebug = c.showDebug;
        EXPECT_EQ(SheetTabOrder(conditions), c.order) << c.pageLock << c.customization << c.showDebug;
    }
}

TEST(SheetTabs, LcdTitleNamesTheChipsLcdRamAndDebugTitlesAreLiterals) {
    ContextFixture f;
    std::string error;
    ASSERT_EQ(f.ctx.LoadDriverFolder(DataDriverFolder(), error), LoadStatus::Loaded) << error;
    // hasLcdRam is false in a new SHEET_CONDITIONS, so the first title checked is that of a chip
    // without LCD RAM.
    SHEET_CONDITIONS c;
    EXPECT_EQ(SheetTabTitle(f.ctx, S::Lcd, c), "No LCD");
    c.hasLcdRam = true;
    EXPECT_EQ(SheetTabTitle(f.ctx, S::Lcd, c), "Edit LCD");
    EXPECT_EQ(SheetTabTitle(f.ctx, S::Debug2, c), "Debug2");
    // Tab title and caption are separate texts: the slot Debug3 has the caption "Debug 2", so one
    // cannot be derived from the other.
    EXPECT_EQ(SheetCaption(f.ctx, S::Debug3), "Debug 2");
    EXPECT_EQ(SheetCaption(f.ctx, S::InsertCode), "Insert Code");
    EXPECT_EQ(SheetCaption(f.ctx, S::General), "RQ36Dll Setting V1.00");
}

TEST(SheetOk, StoresTheConfigurationBytesInANewProject) {
    ContextFixture f;
    testsupport::TempDir dir;
    f.ctx.Project().m_strProjectBase = dir.File("p");
    // The size decides how many bytes of byCfg are written: with 2 the line holds E4 and 7F, each
    // followed by a blank.
    f.global.unOPT_SIZE = 2;
    f.global.byCfg[0] = 0xE4;
    f.global.byCfg[1] = 0x7F;
    SheetOkStep(f.ctx);
    EXPECT_EQ(dir.Read("p_.tin"), "[Project Data state]\r\nSYSCFG = E4 7F \r\n");
}

struct HexCase {
    const char *text;
    uint32_t value;
};

TEST(InsertCodeNumbers, HexReadUpToTheFirstOtherCharacter) {
    // A prefix 0x or 0X is skipped, and digits are taken up to the first character that is none:
    // "12G4" gives 0x12. Without a digit the value is 0, as for "0x" and "G". In "x12" the x does
    // not follow a 0, so it is no prefix and ends the number at once.
    const HexCase cases[] = {{"0x1F0", 0x1F0}, {"0x1", 1},     {"0x1FF", 0x1FF}, {"", 0},  {"1f", 0x1F},
                             {"0X2a", 0x2A},   {"12G4", 0x12}, {"0x", 0},        {"G", 0}, {"x12", 0}};
    for (const HexCase &c : cases) EXPECT_EQ(ParseHexField(c.text), c.value) << c.text;
}

TEST(PageLock, ChoiceCreatesTheSettingsFileAndWritesBothKeys) {
    ContextFixture f;
    testsupport::TempDir dir;
    f.ctx.Project().m_strProjectBase = dir.File("p");
    ChoosePageLock(f.ctx, false); // "12K Mode" in a project without a settings file
    EXPECT_TRUE(f.ctx.Project().settings.pageLock12K);
    EXPECT_FALSE(f.ctx.Project().settings.pageLockEnd4K);
    // The two keys have opposite senses. pageLock12K is true and its key is 0, while pageLockEnd4K
    // is false and its key is 0 as well.
    EXPECT_EQ(dir.Read("p_.tin"), "[Project Function Enable Section]\r\nFUNC_PAGE_LOCK_WITH_12K = 0\r\n"
                                  "FUNC_PAGE_LOCK_WITH_END_4K = 0\r\n");
    // The second choice replaces both values in the existing section; it adds no second section or
    // key.
    ChoosePageLock(f.ctx, true);
    EXPECT_EQ(dir.Read("p_.tin"), "[Project Function Enable Section]\r\nFUNC_PAGE_LOCK_WITH_12K = 1\r\n"
                                  "FUNC_PAGE_LOCK_WITH_END_4K = 1\r\n");
}

// A chip of the wire-mode family (ID 36B1A0) with the rows the rules look at.
class SmartOptionRules : public ::testing::Test {
  protected:
    // The family list is filled by hand, so the wire rule works without a driver folder. The chip
    // ID 36B1A0 belongs to the entry 36B100.
    SmartOptionRules() { f.ctx.Folder().setting.families.entries = {{ChipRole::WireMode, 0x36B100}}; }
    // Writes an option file and loads it into f.global. The order of the menu gives the row
    // numbers used in the tests: 0 ICE Mode, 1 Operating Voltage, 2 LVR, 3 IAP range, 4 On Chip
    // CRC16 and 5 BOOTV. Inserting a menu line would shift them all.
    IC_INFO &Load(const std::string &xml = "") {
        // In the item lists a line break ends a row and \x01 separates its choices. The literals
        // are split after \x01 because a hexadecimal escape takes in all hexadecimal digits that
        // follow: joined with "4-Wire" it would become \x014.
        ChipText t;
        t.Set("[CHIP_ID]", "36B1A0")
            .Set("[OPT_SIZE]", "03")
            .Set("[OPT_MASK_A]", "FF FF FF")
            .Set("[OPT_HEX_A]", "FF FF FF")
            .Set("[OPT_CKS_A]", "FF FF FF")
            .Set("[OPT_ICE_A]", "FF FF FF")
            .Set("[MENU]", "ICE Mode\nOperating Voltage\nLVR (1:1-0)\nIAP data reserve range\nOn Chip CRC16\nBOOTV\n.")
            .Set("[ITEM]", "5-Wire\x01"
                           "4-Wire\n3V mode\x01"
                           "5V mode\nLow Voltage Reset Disable\x01LVR 2V\nNo reserve range\x01"
                           "1K\nDisable\x01"
                           "Enable\n0x0000\x01"
                           "0x3800")
            .Set("[DIPSWITCH]", "00 10 00 10\n00 20 00 20\n01 03 00 01\n02 01 00 01\n02 02 00 02\n02 04 00 04")
            .Set("[OPT_ICE]", "00 01 00");
        t.xml = xml;
        dir.Write("chip.tin", t.Text());
        EXPECT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
        return f.global;
    }
    // Every row shown with its list at the choice.
    std::vector<SMART_ROW> Rows(const std::vector<int> &chosen) {
        // Needs a loaded option table, no more entries than the table has rows, and numbers that
        // exist in each row's list. The text is copied here, so a choice has to be renamed before
        // Rows is called.
        std::vector<SMART_ROW> rows;
        for (size_t r = 0; r < chosen.size(); ++r)
            rows.push_back({true, chosen[r], f.global.optionTable[r].choices[static_cast<size_t>(chosen[r])]});
        return rows;
    }
    // Plays the user picking choice k of a row and returns what the other rows should do. Nothing
    // is applied to them here, so the caller can check the actions; warnings are added to
    // messages.
    PENDING_ACTIONS Change(size_t row, int k, std::vector<std::string> &messages) {
        PENDING_ACTIONS p;
        const OPTION_ROW &r = f.global.optionTable[row];
        ApplyRowRules(f.ctx, r, r.choices[static_cast<size_t>(k)], r.nValue[k], true, p, messages);
        return p;
    }
    testsupport::TempDir dir;
    ContextFixture f;
};

// The row changed, its new choice, and the first action expected in full. Of the second action the
// table holds just the caption. A select of -1 asks for no particular choice.
struct ChangeCase {
    size_t row;
    int choice;
    const char *captionA;
    bool enableA;
    int selectA;
    const char *captionB;
};

TEST_F(SmartOptionRules, ChangeRulesCoupleTheRows) {
    Load();
    // Set after Load, because loading fills the same f.global. The two BOOTV rows below expect an
    // action on On Chip CRC16 as well.
    f.global.sysCfg.nBOOTVAutoEnableOnChipCRC16 = 1;
    f.global.nCRC16EnableMsgSkip = 1;
    const ChangeCase cases[] = {
        {0, 1, "Operating Voltage", false, 1, ""}, // 4-Wire: the second voltage, fixed
        {0, 0, "Operating Voltage", true, -1, ""}, // 5-Wire: free again
        {3, 1, "On Chip CRC16", false, -1, ""},    // a reserve range (CompatibleIAP 0)
        {3, 0, "On Chip CRC16", true, -1, ""},     // "No reserve range"
        {4, 1, "IAP data reserve range", false, -1, ""},
        {4, 0, "IAP data reserve range", true, -1, ""},
        {5, 1, "IAP data reserve range", false, 0, "On Chip CRC16"},
        {5, 0, "IAP data reserve range", true, -1, "On Chip CRC16"},
    };
    for (const ChangeCase &c : cases) {
        std::vector<std::string> messages;
        PENDING_ACTIONS p = Change(c.row, c.choice, messages);
        EXPECT_EQ(p.a.caption, c.captionA) << c.row << "/" << c.choice;
        EXPECT_EQ(p.a.enable, c.enableA) << c.row << "/" << c.choice;
        EXPECT_EQ(p.a.select, c.selectA) << c.row << "/" << c.choice;
        EXPECT_EQ(p.b.caption, c.captionB) << c.row << "/" << c.choice;
    }
    // The table compares just the caption of the second action. Here its content is checked:
    // enabling BOOTV sets On Chip CRC16 to choice 1, "Enable", and locks it there.
    std::vector<std::string> messages;
    PENDING_ACTIONS p = Change(5, 1, messages);
    EXPECT_FALSE(p.b.enable);
    EXPECT_EQ(p.b.select, 1);
}

TEST_F(SmartOptionRules, WireRuleOnlyForTheWireModeFamily) {
    Load();
    // The family of 3616A0 is 361600, which is not in the list. The same change to 4-Wire then
    // asks for nothing, and the caption stays empty.
    f.global.unCHIP_ID = 0x3616A0;
    std::vector<std::string> messages;
    EXPECT_EQ(Change(0, 1, messages).a.caption, "");
}

TEST_F(SmartOptionRules, LvrChangeAwayFromTheDefaultWarns) {
    std::string error;
    // The warning text comes from the driver folder. The option file is loaded after it, so the
    // fixture's chip is the one being changed.
    ASSERT_EQ(f.ctx.LoadDriverFolder(DataDriverFolder(), error), LoadStatus::Loaded) << error;
    Load();
    std::vector<std::string> messages;
    Change(2, 1, messages); // the default byte 1 AND 3 is 1: no warning
    EXPECT_TRUE(messages.empty());
    Change(2, 0, messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], f.ctx.MessageText("LVRWarning000B1")); // the key of ID bits 8-15
    // Without this check the line above would also pass if both texts were empty.
    EXPECT_FALSE(messages[0].empty());
}

TEST_F(SmartOptionRules, LowVoltageResetDisableIsRefusedToTheFirstChoiceAndStored) {
    Load();
    // Row 2 stands at choice 0, "Low Voltage Reset Disable", which the validation has to object
    // to.
    std::vector<SMART_ROW> rows = Rows({0, 0, 0, 0, 0, 0});
    SMART_VALIDATION v = ValidateOptions(f.ctx, rows);
    ASSERT_TRUE(v.accepted);
    ASSERT_EQ(v.messages.size(), 1u);
    EXPECT_EQ(v.messages[0], "LVR must be Enable!!");
    // Selections are counted from 1 in both ways: entry 3 belongs to row 2, and the value 1 is its
    // first choice.
    EXPECT_EQ(v.selections[3], 1);
    AcceptOptions(f.ctx, v);
    EXPECT_EQ(f.global.nOptSel[3], 1);
    EXPECT_EQ(f.global.byCfg[1], 0x00);
}

TEST_F(SmartOptionRules, FiveVoltsWithFourWiresMovesTheWireRowToItsSecondChoice) {
    Load();
    std::vector<SMART_ROW> rows = Rows({1, 1, 1, 0, 0, 0}); // 4-Wire, 5V mode
    // The validation writes the configuration bytes itself: byte 0 is checked below although
    // AcceptOptions is not called. Row 2 stands at "LVR 2V" so that the low-voltage message stays
    // away and one message is left.
    SMART_VALIDATION v = ValidateOptions(f.ctx, rows);
    ASSERT_TRUE(v.accepted);
    ASSERT_EQ(v.messages.size(), 1u);
    EXPECT_EQ(v.messages[0], "In 5V mode, must use 5-Wire!!");
    EXPECT_EQ(v.selections[1], 2);
    // Byte 0: bit 4 (4-Wire) cleared, then 5V mode's 0x20.
    EXPECT_EQ(f.global.byCfg[0], 0x20);
}

TEST_F(SmartOptionRules, FiveVoltsInTheFirstRowHasNoRowBefore) {
    Load();
    // The rule compares a row reading "5V mode" with the row before it. The first row has none, so
    // the search must not step in front of the table.
    std::vector<SMART_ROW> rows = Rows({0, 1, 1, 0, 0, 0});
    rows[0] = {true, 0, "5V mode"}; // a first row whose text is the 5V choice
    SMART_VALIDATION v = ValidateOptions(f.ctx, rows);
    EXPECT_TRUE(v.accepted);
    EXPECT_TRUE(v.messages.empty());
    // A row before without a list does not trigger the rule either.
    rows = Rows({1, 1, 1, 0, 0, 0});
    rows[0].hasList = false;
    // Without a list the row has no text either, so the rule finds no 4-Wire there.
    rows[0].text.clear();
    v = ValidateOptions(f.ctx, rows);
    EXPECT_FALSE(v.accepted); // the first row has no list: refused
}

TEST_F(SmartOptionRules, WdtChoiceAsksWhenTheProgramEnablesTheWatchdog) {
    Load();
    // The rule goes by the text of the choice, so the fixture's CRC row can stand in for a
    // watchdog row. The text has to be changed before Rows copies it.
    f.global.optionTable[4].choices[1] = "Set SFR 0xF7 to enable/disable WDT";
    f.global.sysCfg.nWDTForceDisable = 1;
    std::vector<SMART_ROW> rows = Rows({0, 0, 1, 0, 1, 0});
    // The same rows are validated twice, and the question depends on this switch alone. Asking
    // does not refuse the options: the second result is accepted and has askWdt set.
    f.ctx.Selection().switches.wdtEnabled = false;
    EXPECT_FALSE(ValidateOptions(f.ctx, rows).askWdt);
    f.ctx.Selection().switches.wdtEnabled = true;
    SMART_VALIDATION v = ValidateOptions(f.ctx, rows);
    EXPECT_TRUE(v.accepted);
    EXPECT_TRUE(v.askWdt);
}

TEST_F(SmartOptionRules, EmptyTableIsRefused) {
    IC_INFO chip;
    // The selection points to a local chip, so it has to be put back before the function ends. The
    // check in between is an EXPECT, which does not leave the test early.
    f.ctx.Selection().chip = &chip;
    std::vector<SMART_ROW> rows;
    EXPECT_FALSE(ValidateOptions(f.ctx, rows).accepted);
    f.ctx.Selection().chip = &f.global;
}

TEST_F(SmartOptionRules, ForcedHiddenRowContributesItsBit) {
    // The forced item names byte 2, bit 2, which is the mask 04 of the BOOTV row in the option
    // file.
    Load("<SystemConfig><ForceBit><Item byte=\"2\" bit=\"2\" value=\"1\" offfunction=\"0\" visible=\"0\" "
         "name=\"BOOTV\"/></ForceBit></SystemConfig>\n");
    const OPTION_ROW &boot = f.global.optionTable[5];
    ASSERT_NE(ForcingItem(f.global, boot), nullptr);
    EXPECT_TRUE(RowStartsDisabled(f.global, false, boot));
    EXPECT_FALSE(RowStartsDisabled(f.global, true, boot));
    std::vector<SMART_ROW> rows = Rows({0, 0, 1, 0, 0, 0});
    // An empty SMART_ROW is a row without a list. In the 5V test such a row made the validation
    // refuse; here it is accepted, because a forced item supplies the value.
    rows[5] = {};
    SMART_VALIDATION v = ValidateOptions(f.ctx, rows);
    ASSERT_TRUE(v.accepted);
    EXPECT_EQ(f.global.byCfg[2], 0x04);
    // Entry 6 belongs to row 5, and 0 means that no choice was made. The 0x04 in byte 2 therefore
    // comes from the forced item, since rows 3 and 4 stand at their first choice and add 0.
    EXPECT_EQ(v.selections[6], 0);
}

TEST(BoardSession, WithoutABoardEveryOperationFailsAndSendsNothing) {
    // A driver context whose library found no board link: the pages' operations report failure
    // (the pages show "No device" or their failure text) and touch nothing.
    ContextFixture f;
    CBoardSession board(f.ctx);
    uint8_t bytes[kBreakContextBytes] = {};
    // The text shows that a failed query leaves the caller's string as it was.
    std::string version = "unchanged";
    EXPECT_FALSE(board.Present());
    EXPECT_FALSE(board.FirmwareVersion(version));
    EXPECT_EQ(version, "unchanged");
    EXPECT_FALSE(board.UpdateFirmware("board.hex"));
    EXPECT_FALSE(board.Connect());
    EXPECT_FALSE(board.InWriterMode() || board.InEmulatorMode());
    // The operator || goes on as long as the results are false, so all of these calls are made
    // when they fail as expected. The first one to report success ends the chain and makes any
    // true.
    const bool any =
        board.EnterIceMode() || board.SetChipReset() || board.SetHwBreak() || board.ClearHwBreak() ||
        board.ResetNoBreak() || board.ReadPc(bytes) || board.SetBreakReturn(0, bytes) ||
        board.SetClearBreakpoint(0, 0) || board.SetRetroCode(0) || board.ReadCode(bytes, 0, sizeof bytes, kAreaMain) ||
        board.WriteCode(bytes, 0, sizeof bytes, 0x4000, kAreaMain) ||
        board.WriteCodeUnchecked(bytes, 0, sizeof bytes, 0x4000, kAreaMain) || board.ReadIram(bytes, 0, sizeof bytes) ||
        board.WriteIram(bytes, 0, sizeof bytes) || board.ReadXram(bytes, 0, sizeof bytes) ||
        board.WriteXramUnchecked(bytes, 0, sizeof bytes) || board.ReadE2prom(bytes, 0, sizeof bytes);
    EXPECT_FALSE(any);
    // The last four calls are made without looking at a result; the test is that they return when
    // there is no board.
    board.Stop();
    board.End();
    board.EraseAllPages(kAreaMain);
    board.ErasePage(kAreaMain, 0);
}

} // namespace
