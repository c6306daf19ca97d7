// The engineering pages offscreen: their tabs and texts, the step boxes, the switches, when the
// steps are saved, the fill boxes and the test-image generator.
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

#include "chipdb/ini_file.h"
#include "dialogs/debug2_page.h"
#include "dialogs/debug_settings_page.h"
#include "dialogs/setting_sheet.h"
#include "dialogs/tests/dialogs_test_support.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"

namespace {

// Two steps for the editor: the first disabled, the second enabled with "Set ICE Type" cleared.
void GiveSteps(CJorvInfo &ctx) {
    // All three lists start out equal, so a later difference between edit and steps can only come
    // from the page under test.
    FLOW_ITEM off, on;
    off.name = "Test_ReadRom";
    on.name = "InitialTarget_ReadID";
    on.enable = true;
    ctx.FlowControl().defaults = {off, on};
    ctx.FlowControl().steps = ctx.FlowControl().defaults;
    ctx.FlowControl().edit = ctx.FlowControl().defaults;
}

// The driver folder's option file of the chip copied into the test's own driver folder.
void OwnDriverFolder(DialogFixture &fx, const std::string &chip) {
    // Call this after the fixture has loaded the driver folder: it redirects the path alone, so
    // that saves go to the copy and leave the shared data as it is. The copy is made in binary to
    // keep its line ends byte for byte. A failed ASSERT leaves this helper but not the calling
    // test.
    const std::string folder = fx.dir.path() + "/drv/";
    ASSERT_EQ(system(("mkdir -p " + folder + "tin/Option").c_str()), 0);
    std::ifstream in(DataDriverFolder() + "/tin/Option/" + chip + ".tin", std::ios::binary);
    std::ofstream out(folder + "tin/Option/" + chip + ".tin", std::ios::binary);
    out << in.rdbuf();
    // The path keeps its trailing slash, like the project folder path the fixture sets.
    fx.ctx.Folder().folder = folder;
}

// The path is relative to the fixture's temporary folder and has to match the "drv/" that
// OwnDriverFolder builds.
std::string OptionFile(const DialogFixture &fx, const std::string &chip) {
    return fx.dir.Read("drv/tin/Option/" + chip + ".tin");
}

TEST(DebugPages, TabsCaptionsAndTextsOfBothPages) {
    DialogFixture fx;
    // Both tests that fetch Debug1 from the sheet set this switch before they build the sheet.
    fx.ctx.Folder().m_bShowDbgDlg = true;
    GiveSteps(fx.ctx);
    BoxAnswerer boxes;
    CSettingSheet sheet(fx.ctx);
    QTabWidget *tabs = sheet.Tabs();
    const struct {
        const char *title, *caption, *shot;
    } pages[] = {{"Debug1", "Debug Only", "page_debug1"}, {"Debug2", "Risc-V Only", "page_debug2"}};
    for (const auto &p : pages) {
        // The index stays -1 when no tab has the title, and the ASSERT below then stops the test
        // before an invalid index reaches the tab widget.
        int index = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == p.title) index = i;
        ASSERT_GE(index, 0) << p.title;
        tabs->setCurrentIndex(index);
        // The window caption follows the current tab and differs from the tab's own title, so it
        // is read after the switch.
        EXPECT_EQ(sheet.windowTitle().toStdString(), p.caption);
        SaveShot(sheet, p.shot);
    }
    QWidget &debug1 = *sheet.Page(SheetSlot::Debug1);
    QWidget &debug2 = *sheet.Page(SheetSlot::Debug2);
    EXPECT_EQ(debug1.objectName(), "dlg5146");
    EXPECT_EQ(debug2.objectName(), "dlg5148");
    QStringList labels;
    // The search runs through the whole sheet, so the checks below prove that a text is somewhere
    // on it, not on which page.
    for (QLabel *label : sheet.findChildren<QLabel *>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("讀ID重複次數")));
    EXPECT_TRUE(labels.contains(QString::fromUtf8("讀ID延遲時間")));
    EXPECT_TRUE(labels.contains(QString::fromUtf8("可搭配Skip 33 To 3A Check以及Skip Code End check")));
    // Debug2 is the current tab by now, so isVisible() would be false for every box of Debug1.
    // isVisibleTo() asks whether the box would show if its page did, which singles out the boxes
    // hidden on purpose.
    EXPECT_FALSE(Control<QCheckBox>(debug1, 5109)->isVisibleTo(&debug1));          // "Enable PageLock" hidden
    EXPECT_FALSE(Control<QCheckBox>(debug1, 5125)->isVisibleTo(&debug1));          // "Show FRCF" hidden
    EXPECT_EQ(Control<QLineEdit>(debug2, 5085)->text().toStdString(), "0x36B1A0"); // [CHIP_ID] 36B1A0
}

TEST(DebugSettingsPage, StepBoxesFollowEnableAndSetIceType) {
    DialogFixture fx;
    GiveSteps(fx.ctx);
    CDebugSettingsPage page(fx.ctx);
    page.show();
    auto *list = Control<QListWidget>(page, 5119);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 0);
    // Every box that depends on Enable. 5127 depends on 5116 as well, which is why it is singled
    // out below.
    const int others[] = {5116, 5115, 5117, 5118, 5122, 5127};
    // The first step is disabled: only Enable can be clicked.
    for (int id : others) EXPECT_FALSE(Control<QCheckBox>(page, id)->isEnabled()) << id;
    Click(Control<QCheckBox>(page, 5114));
    // A click changes the edit list alone; steps keeps its old value until the page saves, as the
    // save test further down shows.
    EXPECT_TRUE(fx.ctx.FlowControl().edit[0].enable);
    EXPECT_FALSE(fx.ctx.FlowControl().steps[0].enable);
    // With Enable on and 5116 still off, the other five boxes open up and 5127 stays grey.
    for (int id : others) EXPECT_EQ(Control<QCheckBox>(page, id)->isEnabled(), id != 5127) << id;
    Click(Control<QCheckBox>(page, 5116));
    EXPECT_TRUE(Control<QCheckBox>(page, 5127)->isEnabled());
    SaveShot(page, "debug1_step_enabled");
    // The second step shows its own fields.
    list->setCurrentRow(1);
    // Changing the row reloads the boxes from that step: 5127 was enabled for the first step and
    // is grey again here because the second has 5116 off.
    EXPECT_TRUE(Control<QCheckBox>(page, 5114)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(page, 5116)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(page, 5127)->isEnabled());
}

TEST(DebugSettingsPage, DelayBoxIsHiddenWhenTheDatabaseDisablesIt) {
    DialogFixture fx;
    GiveSteps(fx.ctx);
    // Set before the page is built, so that the page finds it while it sets up its boxes.
    fx.ctx.Folder().setting.DisableFlow_DelayTime_HardwareReset = 1;
    CDebugSettingsPage page(fx.ctx);
    page.show();
    // The page itself is shown, so isVisible() is false here because of the box and not because of
    // a hidden parent.
    EXPECT_FALSE(Control<QCheckBox>(page, 5127)->isVisible());
    // The second step is already enabled, so its boxes take a click at once. The result must land
    // in edit[1], the entry of the chosen row, and must work with the delay box hidden.
    Control<QListWidget>(page, 5119)->setCurrentRow(1);
    Click(Control<QCheckBox>(page, 5117));
    EXPECT_TRUE(fx.ctx.FlowControl().edit[1].hardwareReset);
}

TEST(DebugSettingsPage, DebugSwitchesTurnTheLogsOnAndReachTheDriverContext) {
    DialogFixture fx;
    CDebugSettingsPage page(fx.ctx);
    page.show();
    Click(Control<QCheckBox>(page, 5107));
    Click(Control<QCheckBox>(page, 5111));
    EXPECT_TRUE(fx.ctx.Log(kMainLog).IsEnabled());
    EXPECT_TRUE(fx.ctx.Log(kDriverLog).IsEnabled());
    std::string value;
    // The fixture starts without a settings file, so the key can only have been written since the
    // page was built.
    ASSERT_TRUE(ReadIniValue(fx.SettingsFile(), "Project Debug state", "DBG_LOG", value));
    EXPECT_EQ(value, "1");
    Click(Control<QCheckBox>(page, 5108));
    EXPECT_TRUE(fx.ctx.Project().m_bMakeAllChips);
    Click(Control<QCheckBox>(page, 5134));
    EXPECT_TRUE(fx.ctx.Project().settings.FORCE_ERASE);
    // "WirteCodeMsgBox" leaves Skip Read ID alone.
    Click(Control<QCheckBox>(page, 5128));
    EXPECT_EQ(fx.ctx.Project().settings.DBG_SKIP_READ_ID, 0);
    // Typed keys make the line edit emit textEdited as a user's typing does, which setText() would
    // not. The box is emptied first so that the 3 does not join digits already there.
    Control<QLineEdit>(page, 5085)->clear();
    QTest::keyClicks(Control<QLineEdit>(page, 5085), "3");
    EXPECT_EQ(fx.ctx.Folder().setting.ReadIDRetryCount, 3);
}

// A switch whose key cannot be written (a full disk) is told, naming the settings file and why,
// once while the writes keep failing; the file stays as it was. A write that succeeds ends the
// run of failures: the next failure is told again.
TEST(DebugSettingsPage, ASwitchWhoseKeyCannotBeWrittenIsTold) {
    DialogFixture fx;
    // The file has content beforehand, so a write that truncated it before failing would show up
    // in the comparison.
    const std::string before = "[Project Debug state]\r\nDBG_LOG = 0\r\n";
    fx.dir.Write("proj_.tin", before);
    // "File too large" is the system's text for EFBIG, the error of a write that runs into the
    // file size limit, which plays the part of the full disk here.
    const std::string told = "The project settings file " + fx.SettingsFile() + " cannot be written: File too large";
    CDebugSettingsPage page(fx.ctx);
    page.show();
    QCheckBox *logFile = Control<QCheckBox>(page, 5107);
    {
        // The limit lasts as long as this block; the click after it can write again.
        testsupport::InProcessFileLimit full(0);
        // Two clicks are two failing writes, yet one message is expected below. They also leave
        // the switch off again, so the third click turns it on and stores "1".
        Click(logFile);
        Click(logFile);
    }
    EXPECT_EQ(fx.f.sink.messages, std::vector<std::string>{told});
    EXPECT_EQ(fx.dir.Read("proj_.tin"), before);
    // This write succeeds and so ends the run of failures; without it the failure in the next
    // block would stay silent.
    Click(logFile);
    std::string value;
    ASSERT_TRUE(ReadIniValue(fx.SettingsFile(), "Project Debug state", "DBG_LOG", value));
    EXPECT_EQ(value, "1");
    {
        testsupport::InProcessFileLimit full(0);
        Click(logFile);
    }
    // The list holds one message for the first two failures and one for the last.
    EXPECT_EQ(fx.f.sink.messages, (std::vector<std::string>{told, told}));
}

TEST(DebugSettingsPage, StepsAreSavedOnSaveAndOnACloseRequestButNotWhenTheSheetCloses) {
    DialogFixture fx;
    // The test saves for real, so it needs its own copy of the option file.
    OwnDriverFolder(fx, "RQ36KA1100");
    fx.ctx.Folder().m_bShowDbgDlg = true;
    GiveSteps(fx.ctx);
    const std::string before = OptionFile(fx, "RQ36KA1100");
    BoxAnswerer boxes;
    {
        // The sheet lives in its own block so that it is gone before the single page below is
        // built on the same context.
        CSettingSheet sheet(fx.ctx);
        sheet.show();
        QWidget &page = *sheet.Page(SheetSlot::Debug1);
        Click(Control<QPushButton>(page, 5120)); // Reset
        // Closing the sheet drops the pending edit: the option file must still equal its first
        // content.
        sheet.reject();
    }
    EXPECT_EQ(OptionFile(fx, "RQ36KA1100"), before);
    // The page stands alone here, without the sheet, so that close() sends the close request to
    // the page itself.
    CDebugSettingsPage page(fx.ctx);
    page.show();
    Click(Control<QCheckBox>(page, 5114));
    page.close();
    // Runs whatever the close left queued, before the file and the box text are looked at.
    QApplication::processEvents();
    EXPECT_NE(OptionFile(fx, "RQ36KA1100"), before);
    // Stops the test here when no box came, as back() on an empty vector is undefined.
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Save File OK!\n" + fx.dir.path() + "/drv/tin/Option/RQ36KA1100.tin");
    // A successful save also carries the edit list over into steps, which a click alone does not
    // do.
    EXPECT_TRUE(fx.ctx.FlowControl().steps[0].enable);
}

// Steps that cannot be saved (a full disk) keep the option file and say so with the file and why.
TEST(DebugSettingsPage, StepsThatCannotBeSavedAreToldWithTheReason) {
    DialogFixture fx;
    OwnDriverFolder(fx, "RQ36KA1100");
    GiveSteps(fx.ctx);
    const std::string before = OptionFile(fx, "RQ36KA1100");
    BoxAnswerer boxes;
    CDebugSettingsPage page(fx.ctx);
    page.show();
    Click(Control<QCheckBox>(page, 5114));
    {
        // The limit has to cover the event run as well as the close, so that a save done from a
        // queued event meets it too.
        testsupport::InProcessFileLimit full(0);
        page.close();
        QApplication::processEvents();
    }
    EXPECT_EQ(OptionFile(fx, "RQ36KA1100"), before);
    const std::string file = fx.dir.path() + "/drv/tin/Option/RQ36KA1100.tin";
    // Comparing the whole list shows that this was the one box, so no "Save File OK!" came before
    // or after it.
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"Save File Failed!\n" + file + " cannot be written: File too large"});
}

// The three check boxes behave like radio buttons. A plain check box would lose its mark on the
// second click, so the page has to keep the mark of the chosen one.
TEST(Debug2Page, AFillBoxClickClearsTheOtherTwo) {
    DialogFixture fx;
    CDebug2Page page(fx.ctx);
    page.show();
    auto *random = Control<QCheckBox>(page, 5183);
    auto *full0xFF = Control<QCheckBox>(page, 5180);
    auto *full0 = Control<QCheckBox>(page, 5182);
    EXPECT_TRUE(random->isChecked());
    Click(full0);
    EXPECT_TRUE(full0->isChecked());
    EXPECT_FALSE(random->isChecked());
    EXPECT_FALSE(full0xFF->isChecked());
    Click(full0); // clicking the chosen one keeps it
    EXPECT_TRUE(full0->isChecked());
}

// One row of the table: the image runs from address 0 to codeEnd inclusive, so binBytes is codeEnd
// + 1, for example 0x7FFF + 1 = 0x8000.
struct CreateCase {
    const char *codeEnd;
    size_t binBytes, hexLines; // data records and the end record
};

TEST(Debug2Page, CreateJorvHexWritesTheImagesOfTheCodeEnd) {
    // 0x8000 bytes in records of 16 are 2048 data records, and the end record makes 2049 lines.
    // 0x7FFE leaves 15 bytes for the last data record, so the line count stays the same while the
    // binary is one byte shorter.
    const CreateCase cases[] = {{"0x7FFF", 0x8000, 2049}, {"0x7FFE", 0x7FFF, 2049}, {"0", 1, 1}};
    for (const CreateCase &c : cases) {
        // A new fixture for each row gives each its own folder, so files of the row before cannot
        // satisfy the checks.
        DialogFixture fx("RQ36F64");
        fx.ctx.Project().m_strProjectBaseFolder = fx.dir.path() + "/";
        BoxAnswerer boxes;
        CDebug2Page page(fx.ctx);
        page.show();
        // The page starts on the random fill, whose bytes could not be compared; 0xFF gives a
        // known image.
        Click(Control<QCheckBox>(page, 5180)); // Full 0xFF
        auto *codeEnd = Control<QLineEdit>(page, 5086);
        codeEnd->setText(c.codeEnd);
        Click(Control<QPushButton>(page, 5179));
        const std::string bin = fx.dir.Read("_random.bin"), hex = fx.dir.Read("_random.hex");
        EXPECT_EQ(bin, std::string(c.binBytes, '\xFF')) << c.codeEnd;
        EXPECT_EQ(static_cast<size_t>(std::count(hex.begin(), hex.end(), '\n')), c.hexLines) << c.codeEnd;
        // The generator must leave the project base naming the user's project, not the image it
        // has just made.
        EXPECT_EQ(fx.ctx.Project().m_strProjectBase, fx.dir.File("proj"));
    }
}

TEST(Debug2Page, ACodeEndPastTheChipIsRefusedWithItsMessage) {
    DialogFixture fx("RQ36KA1100");
    fx.ctx.Project().m_strProjectBaseFolder = fx.dir.path() + "/";
    BoxAnswerer boxes;
    CDebug2Page page(fx.ctx);
    page.show();
    // The first address past the end: the last one is 0x3FFF, so this is the smallest value that
    // must be refused.
    Control<QLineEdit>(page, 5086)->setText("0x4000");
    Click(Control<QPushButton>(page, 5179));
    QApplication::processEvents();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Code End 0x4000 is past the last address 0x3FFF");
    // The refusal comes before any output, so not even a partial image may exist.
    EXPECT_FALSE(fx.dir.Exists("_random.bin"));
}

TEST(Debug2Page, SetConfigWordTakesTheGeneralPagesOptionNumbers) {
    DialogFixture fx;
    // A reference to the context's own chip record, so the bytes set here are the ones the page
    // works with.
    IC_INFO &chip = *fx.ctx.Selection().chip;
    chip.byCfg[0] = 0x34;
    chip.byCfg[1] = 0x12;
    CDebug2Page page(fx.ctx);
    page.show();
    Click(Control<QCheckBox>(page, 5193));
    // The word is shown high byte first: byCfg[1] = 0x12 and byCfg[0] = 0x34 give "1234".
    EXPECT_EQ(Control<QLineEdit>(page, 5088)->text(), "1234");
    Click(Control<QCheckBox>(page, 5193));
    // Unchecking empties both word boxes instead of leaving the last numbers standing.
    EXPECT_EQ(Control<QLineEdit>(page, 5088)->text(), "");
    EXPECT_EQ(Control<QLineEdit>(page, 5089)->text(), "");
    Click(Control<QCheckBox>(page, 5131));
    EXPECT_TRUE(fx.ctx.Project().settings.SKIP_READ_SFR);
    Click(Control<QCheckBox>(page, 5135));
    // Compared with the box itself, so the test does not depend on whether the box started
    // checked.
    EXPECT_EQ(fx.ctx.Project().settings.pageLock12K, Control<QCheckBox>(page, 5135)->isChecked());
    Click(Control<QPushButton>(page, 5191));
    EXPECT_TRUE(Control<QLabel>(page, 5190)->text().startsWith("top = "))
        << Control<QLabel>(page, 5190)->text().toStdString();
}

TEST(Debug2Page, WriteIdAndReadIdOnTheSimulatedBoard) {
    linktest::SimRig rig("RQ36F16", SimKind::Hid);
    testsupport::TempDir dir;
    // Gives the context a project path inside a temporary folder, since SimRig is used here in
    // place of DialogFixture.
    rig.Ctx().Project().m_strProjectBase = dir.File("proj");
    BoxAnswerer boxes;
    CDebug2Page page(rig.Ctx());
    page.show();
    Control<QLineEdit>(page, 5085)->setText("0x3616A5");
    Click(Control<QPushButton>(page, 5160));
    QApplication::processEvents();
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "WriteID OK!");
    const std::vector<uint8_t> &info = rig.board->InfoArea();
    // The ID goes to the start of the info area with its high byte first: 0x3616A5 becomes 36 16
    // A5.
    EXPECT_EQ(std::vector<uint8_t>(info.begin(), info.begin() + 3), (std::vector<uint8_t>{0x36, 0x16, 0xA5}));
    // Reads back what the first button wrote, so the box text must equal the typed ID and the dump
    // must open with the same three bytes.
    Click(Control<QPushButton>(page, 5161));
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts.back(), "0x3616A5");
    EXPECT_TRUE(Control<QPlainTextEdit>(page, 5087)->toPlainText().startsWith("36 16 A5 "));
    // The write button must be usable again once the action has ended.
    EXPECT_TRUE(Control<QPushButton>(page, 5160)->isEnabled());
    SaveShot(page, "debug2_read_id");
}

// "WriteID OK!" and the ID are said only for what the board carried out: not for an ID write it
// refused, nor when it was lost at the action's final reset, nor when it does not answer (the
// ID read then gave no ID: "0x0" was shown as the chip's).
TEST(Debug2Page, WriteIdAndReadIdSayNothingTheBoardDidNotDo) {
    struct Case {
        const char *name;
        // A pointer to the member of SimFaults to switch on, so the table can name one fault per
        // row.
        bool SimFaults::*fault;
        int button;
    };
    const Case cases[] = {{"write refused", &SimFaults::busyTimeout, 5160},
                          {"lost at the reset", &SimFaults::lostAtReset, 5160},
                          {"no answer", &SimFaults::noReply, 5160},
                          {"no answer", &SimFaults::noReply, 5161}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.button));
        SimFaults faults;
        // Set before the rig is built, because the rig receives the faults in its constructor.
        faults.*c.fault = true;
        linktest::SimRig rig("RQ36F16", SimKind::Hid, faults);
        testsupport::TempDir dir;
        rig.Ctx().Project().m_strProjectBase = dir.File("proj");
        BoxAnswerer boxes;
        CDebug2Page page(rig.Ctx());
        page.show();
        Control<QLineEdit>(page, 5085)->setText("0x3616A5");
        Click(Control<QPushButton>(page, c.button));
        QApplication::processEvents();
        // This checks what must not be said; a run that opens no box passes as well. rfind("0x",
        // 0) looks at position 0 alone and returns 0 just when the text starts with "0x", the form
        // in which a read ID is shown.
        for (const std::string &text : boxes.texts) {
            EXPECT_NE(text, "WriteID OK!");
            EXPECT_NE(text.rfind("0x", 0), 0u) << text;
        }
        // A failed action must also give the button back, or the user could not try again.
        EXPECT_TRUE(Control<QPushButton>(page, 5160)->isEnabled());
    }
}

TEST(Debug2Page, DownloadHexWritesTheChosenFileIntoTheSimulatedBoard) {
    linktest::SimRig rig("RQ36F16", SimKind::Hid);
    testsupport::TempDir dir;
    rig.Ctx().Project().m_strProjectBase = dir.File("proj");
    // Three bytes at 0x0200, away from address 0, so that a download ignoring the record's address
    // would fail the flash check.
    dir.Write("prog.hex", linktest::HexText(0x0200, {9, 8, 7}));
    BoxAnswerer boxes;
    CDebug2Page page(rig.Ctx());
    page.show();
    Control<QLineEdit>(page, 5129)->setText(QString::fromStdString(dir.File("prog.hex")));
    // Ids belong to their page: 5127 is a push button here and a check box on the Debug1 page.
    Click(Control<QPushButton>(page, 5127));
    QApplication::processEvents();
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Download Successful!");
    const std::vector<uint8_t> &flash = rig.board->MainFlash();
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 0x200, flash.begin() + 0x203), (std::vector<uint8_t>{9, 8, 7}));
}

} // namespace
