// The settings sheet and its pages: tabs, captions, the general page's list and option numbers,
// and what each page writes.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include "chipdb/ini_file.h"
#include "dialogs/general_page.h"
#include "dialogs/setting_sheet.h"
#include "dialogs/small_pages.h"
#include "dialogs/smart_option_dlg.h"
#include "dialogs/tests/dialogs_test_support.h"
#include "tests/fake_editor.h"

namespace {

// Each test builds a page or dialog over a DialogFixture, works its controls through their numeric
// ids as a user would, and then checks three places: the widgets, the driver context and the files
// in the fixture's folder. Fixtures are made anew per test, and per case where a loop needs a
// clean start, so no project state passes between them. Where message boxes matter, a BoxAnswerer
// set up before the page answers them and keeps their texts. Key reads an entry back from the
// settings file and gives a marker text when the read fails, so a missing entry cannot pass for an
// empty one.
std::string Key(const DialogFixture &fx, const char *section, const char *key) {
    std::string value;
    if (!ReadIniValue(fx.SettingsFile(), section, key, value)) return "<none>";
    return value;
}

TEST(SettingSheet, EveryPresentPageHasItsTabAndCaption) {
    DialogFixture fx;
    // Set before the sheet is built, because the five tabs expected below include Page Lock.
    fx.ctx.Selection().chip->byPageLockEnable = 1;
    BoxAnswerer boxes;
    CSettingSheet sheet(fx.ctx);
    QTabWidget *tabs = sheet.Tabs();
    // The loop indexes three arrays of five entries by tab number, so a larger count has to stop
    // the test here.
    ASSERT_EQ(tabs->count(), 5);
    const char *titles[] = {"General", "Page Lock", "Edit LCD", "Insert Code", "Online Check"};
    const char *shots[] = {"page_general", "page_page_lock", "page_lcd", "page_insert_code", "page_version"};
    const char *captions[] = {"RQ36Dll Setting V1.00", "Page Lock", "LCD Setting", "Insert Code", "Update"};
    for (int i = 0; i < tabs->count(); ++i) {
        // The sheet's caption follows the current tab, so the tab is selected before the title is
        // read. The two texts can differ: tab 4 reads "Online Check" while the caption is
        // "Update".
        tabs->setCurrentIndex(i);
        EXPECT_EQ(tabs->tabText(i).toStdString(), titles[i]);
        EXPECT_EQ(sheet.windowTitle().toStdString(), captions[i]);
        SaveShot(sheet, shots[i]);
    }
}

TEST(GeneralPage, NewProjectStartsWithDefaultOptionsAndWritesTheOptionFiles) {
    DialogFixture fx;
    IC_INFO &chip = *fx.ctx.Selection().chip;
    chip.byCfg[0] = 0x00;
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    ASSERT_TRUE(page.Opened());
    // Reset Option ran: the [OPT_ICE] defaults through the masks.
    uint8_t expected[kConfigByteCount];
    // The defaults are copied first, so the masks are applied to a local array and the result can
    // be compared with what the page left in byCfg.
    std::copy(std::begin(chip.byOPT_ICE), std::end(chip.byOPT_ICE), expected);
    ApplyConfigBytes(expected, kConfigByteCount, chip, chip.byOPT_MASK_A, chip.byOPT_MASK_O, kConfigBufferMode);
    EXPECT_EQ(chip.byCfg[0], expected[0]);
    EXPECT_EQ(chip.byCfg[1], expected[1]);
    EXPECT_TRUE(fx.dir.Exists("proj_CFG.xml"));
    EXPECT_TRUE(fx.dir.Exists("proj_CFGWText.txt"));
    char first[8];
    // Byte 1 is printed before byte 0, so bytes C1 and 00 show as "C100". Four digits and the
    // terminator fit in the buffer.
    std::snprintf(first, sizeof first, "%02X%02X", chip.byCfg[1], chip.byCfg[0]);
    EXPECT_EQ(Control<QLineEdit>(page, 5116)->text().toStdString(), first);
    auto *atk = Control<QCheckBox>(page, 5034);
    EXPECT_EQ(atk->text(), "ATK Disable only for RQ36KA1100");
}

TEST(GeneralPage, OnlyTheChangedChoiceIsRed) {
    DialogFixture fx;
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    page.show();
    auto *list = Control<QTableWidget>(page, 5117);
    // Without rows beyond the first, the loop below would have no black cell to check.
    ASSERT_GT(list->rowCount(), 3);
    // The editor changes the oscillator row's choice.
    IC_INFO &chip = *fx.ctx.Selection().chip;
    // Selections count from 1, and entry 1 belongs to list row 0. Switching between 1 and 2 makes
    // the choice differ whatever it was before: 1 becomes 2, and anything else becomes 1.
    chip.nOptSel[1] = chip.nOptSel[1] == 1 ? 2 : 1;
    std::fill(std::begin(chip.byCfg), std::end(chip.byCfg), 0);
    page.RefreshOptionList(false);
    SaveShot(page, "general_page_red_cell");
    for (int r = 0; r < list->rowCount(); ++r) {
        QColor colour = list->item(r, 1)->foreground().color();
        EXPECT_EQ(colour, r == 0 ? QColor(Qt::red) : QColor(Qt::black)) << r;
    }
}

// The ATK rule sets a bit of configuration byte 1 when the page opens; every row keeps a choice of
// its own, the oscillator row on byte 0 among them, before and after Reset Option.
TEST(GeneralPage, EveryRowKeepsItsChoiceAfterTheAtkRule) {
    DialogFixture fx;
    fx.dir.Write("proj_.tin", ""); // a saved project: no Reset Option at opening
    IC_INFO &chip = *fx.ctx.Selection().chip;
    chip.byCfg[0] = 0x02; // IRC 4MHz
    // Bit 0 starts clear, so the bit that the rule sets is visible: C0 becomes C1.
    chip.byCfg[1] = 0xC0;
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    ASSERT_TRUE(page.Opened());
    auto *list = Control<QTableWidget>(page, 5117);
    // The expected texts are nine, one for each row, and the loops below index them by row.
    ASSERT_EQ(list->rowCount(), 9);
    // A row without a choice cell gives an empty text, so the comparison fails with its row number
    // instead of dereferencing a null item.
    auto choice = [list](int row) { return list->item(row, 1) ? list->item(row, 1)->text().toStdString() : ""; };
    // Byte 1 = 0xC1 after the rule: LVR bits 0, ICE mode bit 0, CRC16 bit set, code-protect bit set.
    const char *opened[] = {"IRC 4MHz", "Disabled", "Unlocked",         "LVR 2.0V", "5-Wire",
                            "Enable",   "Off",      "No reserve range", "0x0000"};
    for (int r = 0; r < 9; ++r) EXPECT_EQ(choice(r), opened[r]) << r;
    EXPECT_EQ(chip.byCfg[1] & 0x01, 0x01); // the ATK-disable bit (project ATK setting clear)
    Control<QPushButton>(page, 5119)->click();
    SaveShot(page, "general_page_reset_option_atk");
    EXPECT_EQ(choice(0), "IRC 16MHz"); // [OPT_ICE] byte 0 is 00
    // Only row 0 may change through the reset. The other rows are compared with the texts from the
    // opening, which also shows that the ATK rule's bit did not disturb them.
    for (int r = 1; r < 9; ++r) EXPECT_EQ(choice(r), opened[r]) << r;
}

// The fixture starts without a settings file, so the first click has to create it. Each switch is
// checked in the file, and one of them is clicked twice to cover both directions.
TEST(GeneralPage, NoteSwitchesAreWrittenIntoANewSettingsFile) {
    DialogFixture fx;
    fx.ctx.Selection().chip->unW_APNOTE = 1;
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    page.show();
    Click(Control<QCheckBox>(page, 5038));
    EXPECT_EQ(Key(fx, "Project Data state", "AP_MESS"), "0");
    // The click has to reach the project in memory as well as the file.
    EXPECT_FALSE(fx.ctx.Project().m_bApNote);
    Click(Control<QCheckBox>(page, 5040));
    EXPECT_EQ(Key(fx, "Project Data state", "IDATA_MESS"), "0");
    Click(Control<QCheckBox>(page, 5040));
    EXPECT_EQ(Key(fx, "Project Data state", "IDATA_MESS"), "1");
    EXPECT_TRUE(fx.ctx.Project().m_bIdataNote);
}

// One edit: the field's id, the text typed, the settings key that must hold that same text, and
// the number the project must hold afterwards. An empty text stands for a field that the user
// empties.
struct InsertCase {
    int edit;
    const char *typed, *key;
    uint32_t value;
};

TEST(InsertCodePage, TypedTextsAreStoredAsTypedAndReadAsHex) {
    DialogFixture fx;
    CInsertCodePage page(fx.ctx);
    page.show();
    EXPECT_FALSE(Control<QLineEdit>(page, 5085)->isEnabled());
    // The fields stay disabled until this box is checked, so the click must come before any
    // typing.
    Click(Control<QCheckBox>(page, 5114));
    EXPECT_EQ(Key(fx, "Project Insert Code", "INSERT_CODE_ENABLE"), "1");
    EXPECT_TRUE(Control<QLineEdit>(page, 5085)->isEnabled());
    // The file keeps the text while the project gets a number read as hex. "12G4" stops at the G
    // and gives 0x12, "0x1FF" in the value field keeps only its low byte 0xFF, and an empty text
    // gives 0.
    const InsertCase cases[] = {
        {5085, "0x1F0", "INSERT_CODE_ADDRESS", 0x1F0}, {5086, "0x1", "INSERT_CODE_LENGTH", 1},
        {5087, "0x1FF", "INSERT_CODE_VALUE", 0xFF},    {5085, "12G4", "INSERT_CODE_ADDRESS", 0x12},
        {5086, "", "INSERT_CODE_LENGTH", 0},
    };
    for (const InsertCase &c : cases) {
        QLineEdit *edit = Control<QLineEdit>(page, c.edit);
        edit->clear();
        if (*c.typed) {
            QTest::keyClicks(edit, c.typed);
        } else { // an edit that the user empties
            // An empty text would send no key at all, and clear() does not count as a user's edit
            // in Qt (no textEdited signal). Typing a digit and deleting it ends in an empty field
            // through real key events.
            QTest::keyClick(edit, '7');
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        EXPECT_EQ(Key(fx, "Project Insert Code", c.key), c.typed) << c.typed;
        const PROJECT_SETTINGS &p = fx.ctx.Project().settings;
        uint32_t got = c.edit == 5085 ? p.insertCodeAddress : c.edit == 5086 ? p.insertCodeLength : p.insertCodeValue;
        EXPECT_EQ(got, c.value) << c.typed;
    }
}

TEST(PageLockPage, AClickLeavesExactlyTheClickedModeOn) {
    DialogFixture fx;
    // The starting modes are set before the page is built, so that its boxes open with End 4K
    // checked and 12K unchecked.
    fx.ctx.Project().settings.pageLock12K = false;
    fx.ctx.Project().settings.pageLockEnd4K = true;
    CPageLockPage page(fx.ctx);
    page.show();
    auto *end4K = Control<QCheckBox>(page, 5175);
    auto *mode12K = Control<QCheckBox>(page, 5176);
    // Clicking the checked "End 4K Mode" leaves it checked.
    Click(end4K);
    EXPECT_TRUE(end4K->isChecked());
    EXPECT_FALSE(mode12K->isChecked());
    EXPECT_EQ(Key(fx, "Project Function Enable Section", "FUNC_PAGE_LOCK_WITH_END_4K"), "1");
    // The two keys have opposite senses: the End 4K key is "1" when its mode is on, while the 12K
    // key is "0" when its mode is on. End 4K mode therefore stores 1 and 1, and 12K mode stores 0
    // and 0.
    EXPECT_EQ(Key(fx, "Project Function Enable Section", "FUNC_PAGE_LOCK_WITH_12K"), "1");
    Click(mode12K);
    EXPECT_TRUE(mode12K->isChecked());
    EXPECT_FALSE(end4K->isChecked());
    EXPECT_TRUE(fx.ctx.Project().settings.pageLock12K);
    EXPECT_FALSE(fx.ctx.Project().settings.pageLockEnd4K);
    EXPECT_EQ(Key(fx, "Project Function Enable Section", "FUNC_PAGE_LOCK_WITH_12K"), "0");
    EXPECT_EQ(Key(fx, "Project Function Enable Section", "FUNC_PAGE_LOCK_WITH_END_4K"), "0");
}

TEST(VersionPage, WithoutABoardShowsTheNoDeviceText) {
    DialogFixture fx;
    BoxAnswerer boxes;
    CVersionPage page(fx.ctx);
    page.show();
    EXPECT_EQ(Control<QLabel>(page, 5080)->text(), "V1.00");
    EXPECT_EQ(Control<QLabel>(page, 5032)->text(), "No device connected");
    // The missing device is told in the label alone; opening the page must not raise a box.
    EXPECT_TRUE(boxes.texts.empty());
}

// The update button: "No File!" only when the firmware file is missing; with the file and no board
// the page asks for the board.
TEST(VersionPage, TheUpdateSaysNoFileOnlyForAMissingFile) {
    for (const char *file : {"RQ36Board.hex", "missing.hex"}) {
        SCOPED_TRACE(file);
        DialogFixture fx;
        fx.ctx.Folder().setting.FirmwareFile = file;
        BoxAnswerer boxes;
        CVersionPage page(fx.ctx);
        page.show();
        Click(Control<QPushButton>(page, 5051));
        ASSERT_EQ(boxes.texts.size(), 1u);
        // No board is connected in either case, so the missing file has to be noticed before the
        // board is looked for. Otherwise both cases would ask for the writer.
        EXPECT_EQ(boxes.texts[0], std::string(file) == "missing.hex" ? "No File!" : "Please connect the writer.");
    }
}

TEST(SmartOption, OpensWithTheChipsRowsAndStoresTheChoiceOnOk) {
    DialogFixture fx;
    BoxAnswerer boxes;
    IC_INFO &chip = *fx.ctx.Selection().chip;
    // As the general page does before it opens the window.
    chip.DecodeOptionSelections(chip.byCfg, chip.nOptSel);
    CSmartOptionDlg dialog(fx.ctx);
    SaveShot(dialog, "smart_option");
    QComboBox *oscillator = dialog.RowList(0);
    ASSERT_NE(oscillator, nullptr);
    EXPECT_EQ(oscillator->objectName(), "1280");
    // The list counts from 0 and nOptSel from 1, hence the difference of one; list row 0 goes with
    // nOptSel[1].
    EXPECT_EQ(oscillator->currentIndex(), chip.nOptSel[1] - 1);
    oscillator->setCurrentIndex(2); // "IRC 4MHz": value 02 of byte 0's bits 1-0
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // List index 2 is stored as selection 3, and OK also encodes it into the configuration byte
    // checked next.
    EXPECT_EQ(chip.nOptSel[1], 3);
    EXPECT_EQ(chip.byCfg[0] & 0x03, 0x02);
}

// A refused OK keeps the window open and leaves the driver context's configuration and the
// project's files alone: No to the watchdog question, and any OK over an empty option table.
TEST(SmartOption, ARefusedOkKeepsTheWindowOpenAndChangesNothing) {
    const struct {
        QMessageBox::StandardButton answer;
        bool accepted;
    } cases[] = {{QMessageBox::No, false}, {QMessageBox::Yes, true}};
    for (const auto &c : cases) {
        DialogFixture fx;
        BoxAnswerer boxes;
        boxes.Arm(c.answer);
        IC_INFO &chip = *fx.ctx.Selection().chip;
        chip.DecodeOptionSelections(chip.byCfg, chip.nOptSel);
        chip.sysCfg.nWDTForceDisable = 1;
        // This switch, the force-disable flag above and the SFR choice picked below together make
        // OK ask the watchdog question.
        fx.ctx.Selection().switches.wdtEnabled = true; // the program enables the watchdog
        uint8_t before[kConfigByteCount];
        // The copy is taken before the dialog exists, so a change made while it opens would be
        // caught too.
        std::memcpy(before, fx.ctx.Selection().sysCfgBytes, sizeof before);
        CSmartOptionDlg dialog(fx.ctx);
        dialog.show();
        QComboBox *watchdog = nullptr;
        // The watchdog's row number is not assumed; the list is found by one of its texts. RowList
        // may give null for a row, and findText gives -1 when the text is absent.
        for (size_t r = 0; r < chip.unOptionCount; ++r)
            if (QComboBox *list = dialog.RowList(r); list && list->findText("Set SFR 0xF7 to enable/disable WDT") >= 0)
                watchdog = list;
        ASSERT_NE(watchdog, nullptr);
        watchdog->setCurrentIndex(watchdog->findText("Set SFR 0xF7 to enable/disable WDT"));
        dialog.accept();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], fx.ctx.MessageText("DlgOptionViewWDTDisable"));
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        // Rejected is also the result of a dialog that was never closed, so the visibility check
        // above is what tells a refused OK from a cancel.
        EXPECT_EQ(dialog.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        // Yes clears the program's watchdog switch, and No leaves it on.
        EXPECT_EQ(fx.ctx.Selection().switches.wdtEnabled, !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(std::memcmp(before, fx.ctx.Selection().sysCfgBytes, sizeof before), 0);
        }
        // An accepted OK writes no settings file either; the choice stays in the driver context.
        EXPECT_FALSE(fx.dir.Exists("proj_.tin"));
    }
    DialogFixture fx;
    BoxAnswerer boxes;
    fx.ctx.Selection().chip->unOptionCount = 0;
    CSmartOptionDlg dialog(fx.ctx);
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()); // only Cancel closes it
    EXPECT_TRUE(boxes.texts.empty());
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(fx.dir.Exists("proj_.tin"));
}

} // namespace

namespace {

TEST(SettingSheet, ChineseTextsOfTheGeneralPage) {
    DialogFixture fx;
    // The language is chosen before the sheet is built, so its pages are created with the Chinese
    // texts.
    fx.ctx.Folder().messages.SelectLanguage(2052);
    BoxAnswerer boxes;
    CSettingSheet sheet(fx.ctx);
    EXPECT_EQ(sheet.Tabs()->tabText(0).toStdString(), "常规");
    EXPECT_EQ(Control<QPushButton>(sheet, 5119)->text().toStdString(), "恢复默认选项");
    SaveShot(sheet, "page_general_zh");
}

} // namespace

namespace {

TEST(LcdPage, EditLcdFileTellsTheEditorAndClosesTheSheet) {
    DialogFixture fx("RQ36KA1100");
    setenv("XDG_RUNTIME_DIR", fx.dir.path().c_str(), 1);
    char pid[16];
    // The settings file identifies the editor by this test's own process id, written in hex
    // without a prefix: 4660 becomes "1234". The tick beside it is decimal, and its 31 must come
    // back as the value of the first message.
    std::snprintf(pid, sizeof pid, "%x", getpid());
    fx.dir.Write("proj_.tin", std::string("[Project LCD state]\r\nLCD win hwnd = ") + pid + "\r\nLCD TicK = 31\r\n");
    fx.ctx.LcdLink().SetTiming({1, 2000});
    FakeEditor editor(fx.ctx.LcdLink().EditorFolder());
    BoxAnswerer boxes;
    CSettingSheet sheet(fx.ctx);
    sheet.show();
    sheet.Tabs()->setCurrentIndex(1);
    auto *page = sheet.Page(SheetSlot::Lcd);
    Click(Control<QPushButton>(*page, 5025));
    // The sheet is a local object and closing only hides it, so the page pointer stays valid for
    // the field read further down.
    EXPECT_FALSE(sheet.isVisible());
    std::vector<std::pair<uint32_t, uint64_t>> messages = editor.Messages();
    // The checks below read entries 0 and 5, so the count has to be right before they run.
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0], (std::pair<uint32_t, uint64_t>{0x408, 31}));
    EXPECT_EQ(messages[5].first, 0x404u);
    EXPECT_EQ(Key(fx, "Project LCD state", "LCD pat path"), Control<QLineEdit>(*page, 5045)->text().toStdString());
    EXPECT_EQ(fx.dir.Read("proj.LCD"), "RQ36KA1100\n");
}

} // namespace

namespace {

TEST(GeneralPage, ChipMissingFromTheChipListStopsTheOpening) {
    DialogFixture fx;
    fx.ctx.Selection().name = "RQ36NONE";
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    EXPECT_FALSE(page.Opened());
    // Pending events run first, so that a box the page has queued while opening is counted.
    QApplication::processEvents();
    ASSERT_EQ(boxes.texts.size(), 1u);
    // Finding the text at position 0 is a prefix test; the rest of the message is left open.
    EXPECT_EQ(boxes.texts[0].rfind("The Options are no match RQ36NONE ", 0), 0u) << boxes.texts[0];
    EXPECT_EQ(Control<QTableWidget>(page, 5117)->rowCount(), 0);
    EXPECT_FALSE(fx.dir.Exists("proj_CFG.xml"));
}

TEST(GeneralPage, MakeVersionInfoWritesTheVersionLineOnYes) {
    DialogFixture fx;
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    page.show();
    // The answer has to be armed before the click, because the question is answered while the
    // click is being handled.
    boxes.Arm(QMessageBox::No);
    Click(Control<QPushButton>(page, 5032));
    EXPECT_FALSE(fx.dir.Exists("proj.ver"));
    boxes.Arm(QMessageBox::Yes);
    Click(Control<QPushButton>(page, 5032));
    EXPECT_EQ(fx.dir.Read("proj.ver"), "1.00\n");
    EXPECT_EQ(boxes.texts.back(), "Write the version file " + fx.dir.File("proj.ver") + "?");
}

// On a full disk the general page's files are not written, and the page says so: no version file,
// no package cut short, no settings file of the package that would mark it as made.
TEST(GeneralPage, FilesThatCannotBeWrittenAreTold) {
    DialogFixture fx;
    fx.ctx.Files().projectFileName = "proj.lmproj";
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    page.show();
    {
        // The page was opened before the limit, so only the two clicks meet it. The limit ends
        // with this block, and the checks afterwards run without it.
        testsupport::InProcessFileLimit full(0);
        boxes.Arm(QMessageBox::Yes);
        Click(Control<QPushButton>(page, 5032));
        Click(Control<QCheckBox>(page, 5039));
    }
    QApplication::processEvents();
    // The first text is the question about the version file, the second its failure and the third
    // the failure of the package.
    ASSERT_EQ(boxes.texts.size(), 3u) << ::testing::PrintToString(boxes.texts);
    EXPECT_EQ(boxes.texts[1], fx.dir.File("proj.ver") + " cannot be written: File too large");
    EXPECT_FALSE(fx.dir.Exists("proj.ver"));
    EXPECT_EQ(boxes.texts[2], "The make package " + fx.dir.File("_Make_proj") + " is not complete: " +
                                  fx.dir.File("_Make_proj/Dorrin.exe") + " cannot be written: File too large");
    EXPECT_FALSE(fx.dir.Exists("_Make_proj/Dorrin.xml"));
}

// The option files written as the list is refreshed: on a full disk the old files stay whole and
// one box names both.
TEST(GeneralPage, OptionFilesThatCannotBeWrittenAreTold) {
    DialogFixture fx;
    // Known old contents let the test tell an untouched file from one that was emptied or cut
    // short.
    fx.dir.Write("proj_CFG.xml", "old description");
    fx.dir.Write("proj_CFGWText.txt", "old summary");
    BoxAnswerer boxes;
    {
        testsupport::InProcessFileLimit full(0);
        // Opening the page already refreshes the list and writes both files, so it has to happen
        // under the limit. The failed writes must not stop the opening.
        CGeneralPage page(fx.ctx);
        EXPECT_TRUE(page.Opened());
    }
    QApplication::processEvents();
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts[0], fx.dir.File("proj_CFG.xml") + " cannot be written: File too large\n" +
                                  fx.dir.File("proj_CFGWText.txt") + " cannot be written: File too large");
    EXPECT_EQ(fx.dir.Read("proj_CFG.xml"), "old description");
    EXPECT_EQ(fx.dir.Read("proj_CFGWText.txt"), "old summary");
}

} // namespace
