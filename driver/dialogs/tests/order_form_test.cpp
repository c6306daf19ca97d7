// The production order form offscreen, and the general page's handlers that write files: the burn
// files of "Make *.jorv", the empty-chip burn file and the form of "QTP Form Generator", the make
// package of "Compile + Make Jorv".
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "chipdb/ini_file.h"
#include "dialogs/core/docx_form.h"
#include "dialogs/core/qtp_form.h"
#include "dialogs/general_page.h"
#include "dialogs/more_dialogs.h"
#include "dialogs/qtp_generator_dlg.h"
#include "dialogs/tests/dialogs_test_support.h"
#include "tool_runner.h"

namespace {

// Runs `act` on the first top-level window of type D once it is shown (a modal dialog that the
// code under test opens); `seen` tells whether it came.
template <typename D> struct WhenShown {
    // The timer's handler holds `this`, so the object must stay where it was built and outlive the
    // call that opens the dialog.
    explicit WhenShown(std::function<void(D *)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = dynamic_cast<D *>(w); d && d->isVisible() && !seen) {
                    // Set before `act` runs, since `act` may run events of its own and a later
                    // tick would otherwise act on the same dialog again.
                    seen = true;
                    act_(d);
                }
        });
        timer_.start(30);
    }
    bool seen = false;

  private:
    std::function<void(D *)> act_;
    QTimer timer_;
};

// A program of the project: a jump over the marker area to an endless loop.
std::string ProjectHex() { return HexLine(0, {0x02, 0x00, 0x40}) + HexLine(0x40, {0x80, 0xFE}) + ":00000001FF\n"; }

// The chip ID the read-back finds in a burn file.
uint32_t BurnFileId(const std::string &path) {
    // The ID is taken from the start of the last, incomplete block. The division rounds the size
    // down to a whole number of blocks: an image of two blocks and 3 bytes gives a base of two
    // blocks. An unreadable file, or an image with fewer than 3 bytes after its last whole block,
    // gives 0, which no test expects as an ID.
    std::vector<uint8_t> image;
    std::string error;
    if (!ReadBurnFileBack(path, image, error) || image.size() < 3) return 0;
    const size_t base = image.size() / kQtpIdBlockAlign * kQtpIdBlockAlign;
    return base + 3 <= image.size() ? IdValue(&image[base]) : 0;
}

// The form's fixture: the project's empty-chip burn file of RQ36KA1100 made, and a host program
// "<temp>/bin/host" with the template in "<temp>/ChipData".
struct FormFixture {
    FormFixture() {
        // The burn file must exist before a form is built, because the form reads it while
        // opening.
        IC_INFO &chip = *fx.ctx.Selection().chip;
        EXPECT_EQ(fx.ctx.BurnFileMaker().MakeBurnFile(chip, fx.dir.File("proj_Empty.jorv"), fx.dir.File("proj"),
                                                      kBurnBlankImage),
                  kBurnMade);
        ::mkdir(fx.dir.File("bin").c_str(), 0700);
        ::mkdir(fx.dir.File("ChipData").c_str(), 0700);
        // The template lies in ChipData beside bin, where the form looks for it starting from the
        // host program's path.
        CopyWholeFile(RQ36_QTP_TEMPLATE, fx.dir.File("ChipData/QTP form1.docx"), false);
    }
    // Just a path: no such program is made, since the form needs it only to find the template.
    std::string Host() const { return fx.dir.File("bin/host"); }
    DialogFixture fx;
};

void Type(QWidget &dialog, int id, const char *text) {
    // A line edit gets real key strokes, which add to the text it holds; any other id is taken to
    // be a multi-line box, whose text is replaced.
    if (auto *edit = Control<QLineEdit>(dialog, id))
        QTest::keyClicks(edit, QString::fromUtf8(text));
    else
        Control<QPlainTextEdit>(dialog, id)->setPlainText(QString::fromUtf8(text));
}

std::string Cell(const std::string &docx, int row, int column) {
    CDocxForm form;
    std::string text;
    // A marker that differs from "", so a cell that could not be read is not mistaken for an empty
    // one.
    if (!form.Open(docx) || !form.ReadCell(row, column, text)) return "<none>";
    return text;
}

TEST(OrderForm, OpensOnTheProjectsEmptyChipBurnFile) {
    FormFixture form;
    BoxAnswerer boxes;
    // The name is given in lower case and the box must show "RQ36KA1100", so the form finds the
    // chip whatever the case.
    CQtpGeneratorDlg dialog(form.fx.ctx, "rq36ka1100", form.Host());
    SaveShot(dialog, "qtp_form");
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(Control<QComboBox>(dialog, 5044)->currentText(), "RQ36KA1100");
    EXPECT_FALSE(Control<QComboBox>(dialog, 5044)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(dialog, 5063)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(dialog, 5071)->text(), "Default");
    EXPECT_EQ(Control<QLineEdit>(dialog, 5067)->text().toStdString(), form.fx.dir.File("proj_Empty.jorv"));
    // The checksum is shown as exactly four upper-case hex digits.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{4}$").match(Control<QLineEdit>(dialog, 5072)->text()).hasMatch());
    EXPECT_GT(Control<QListWidget>(dialog, 5093)->count(), 0);
    // The labels take the table's texts once the burn file matched.
    EXPECT_EQ(Control<QLabel>(dialog, 5143)->text(), "Chip name");
    EXPECT_EQ(Control<QLabel>(dialog, 5144)->text(), "File name (jorv)");
}

TEST(OrderForm, ABurnFileOfAnotherChipKeepsTheResourceTexts) {
    FormFixture form;
    BoxAnswerer boxes;
    // The project's burn file was made for RQ36KA1100, so asking for RQ36F16 brings the mismatch
    // about.
    CQtpGeneratorDlg dialog(form.fx.ctx, "RQ36F16", form.Host());
    QApplication::processEvents();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "The burn file (.jorv) does not belong to the chosen chip.");
    // After a mismatch the option list stays empty, and the labels keep the texts they had before
    // any table was read.
    EXPECT_EQ(Control<QListWidget>(dialog, 5093)->count(), 0);
    EXPECT_EQ(Control<QLabel>(dialog, 5143)->text(), "Chip名稱");
    SaveShot(dialog, "qtp_form_resource_texts");
    // The programmed-chip file of the project does not exist yet.
    Click(Control<QRadioButton>(dialog, 5064));
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts.back(), "Can't Find the file:\n" + form.fx.dir.File("proj.jorv"));
}

TEST(OrderForm, OkFillsTheCopyAndYesOpensIt) {
    FormFixture form;
    const std::string log = form.fx.dir.File("opened");
    form.fx.dir.Write("open.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log + "'\n");
    ::chmod(form.fx.dir.File("open.sh").c_str(), 0700);
    setenv(kOpenCommandVariable, form.fx.dir.File("open.sh").c_str(), 1);
    BoxAnswerer boxes;
    CQtpGeneratorDlg dialog(form.fx.ctx, "RQ36KA1100", form.Host());
    dialog.show();
    Type(dialog, 5054, "Sample Co");
    Type(dialog, 5055, "030 1234");
    Type(dialog, 5066, "tray A\nlot 7");
    Type(dialog, 5069, "3.3V");
    Type(dialog, 5077, "兩盒");
    // The form's own values are noted before OK closes it and are compared with the cells of the
    // copy below.
    const std::string checksum = Control<QLineEdit>(dialog, 5072)->text().toStdString();
    const std::string firstOption = Control<QListWidget>(dialog, 5093)->item(0)->text().toStdString();
    // Armed before the click, because the question opens inside the click and holds it up until
    // answered.
    boxes.Arm(QMessageBox::Yes);
    Click(Control<QPushButton>(dialog, 1));
    const std::string copy = form.fx.dir.File("proj_Empty_QTP.docx");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Target(), copy);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "The order form was saved:\n" + copy + "\nOpen it now?");
    // Read straight after the click, so the command must have finished by the time OK returns.
    EXPECT_EQ(form.fx.dir.Read("opened"), copy + "\n");
    EXPECT_EQ(Cell(copy, 2, 2), "Sample Co");
    EXPECT_EQ(Cell(copy, 2, 4), "030 1234");
    // The cell keeps its printed heading and the typed lines follow below it; the "Other:" cell
    // works the same way.
    EXPECT_EQ(Cell(copy, 4, 1), "Label on dice tray:\ntray A\nlot 7");
    EXPECT_EQ(Cell(copy, 5, 2), form.fx.dir.File("proj_Empty.jorv"));
    EXPECT_EQ(Cell(copy, 6, 2), "3.3V");
    EXPECT_EQ(Cell(copy, 6, 4), "Default");
    EXPECT_EQ(Cell(copy, 7, 4), checksum);
    EXPECT_EQ(Cell(copy, 7, 5), "");
    // The cell goes on after the first option, so only its beginning is compared.
    EXPECT_EQ(Cell(copy, 9, 1).substr(0, firstOption.size()), firstOption);
    EXPECT_EQ(Cell(copy, 11, 1), "Other:\n兩盒");
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // script.
    unsetenv(kOpenCommandVariable);
}

TEST(OrderForm, NoLeavesTheCopyClosedAndAMissingTemplateIsNamed) {
    FormFixture form;
    setenv(kOpenCommandVariable, "/bin/false", 1); // would fail loudly if it ran
    BoxAnswerer boxes;
    {
        CQtpGeneratorDlg dialog(form.fx.ctx, "RQ36KA1100", form.Host());
        boxes.Arm(QMessageBox::No);
        Click(Control<QPushButton>(dialog, 1));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(form.fx.dir.Exists("proj_Empty_QTP.docx"));
    }
    // Removed so that the last Exists check speaks for the second dialog alone.
    std::remove(form.fx.dir.File("proj_Empty_QTP.docx").c_str());
    // The template is sought from the host's path, here in elsewhere/ChipData, which does not
    // exist.
    const std::string elsewhere = form.fx.dir.File("elsewhere/bin/host");
    CQtpGeneratorDlg dialog(form.fx.ctx, "RQ36KA1100", elsewhere);
    Click(Control<QPushButton>(dialog, 1));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], "Can't find the document:\n" + form.fx.dir.File("elsewhere/ChipData/QTP form1.docx"));
    // The form still closes as accepted when the template is missing; the box is the sign that no
    // copy was made.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(form.fx.dir.Exists("proj_Empty_QTP.docx"));
    unsetenv(kOpenCommandVariable);
}

// A copy that cannot be written (a full disk) is named with the reason; the old copy stays whole and
// no temporary file is left beside it.
TEST(OrderForm, ACopyThatCannotBeWrittenIsNamedWithTheReason) {
    FormFixture form;
    form.fx.dir.Write("proj_Empty_QTP.docx", "old copy");
    // The folder's list before the attempt; an equal list afterwards shows that no extra file
    // stayed behind.
    const std::vector<std::string> before = form.fx.dir.List();
    BoxAnswerer boxes;
    CQtpGeneratorDlg dialog(form.fx.ctx, "RQ36KA1100", form.Host());
    {
        // 64 bytes rather than 0, so that a write can begin and then fail part of the way, the
        // case in which a half-written file could be left.
        testsupport::InProcessFileLimit full(64);
        Click(Control<QPushButton>(dialog, 1));
    }
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              "Can't write the document:\n" + form.fx.dir.File("proj_Empty_QTP.docx") + ": File too large");
    EXPECT_EQ(form.fx.dir.Read("proj_Empty_QTP.docx"), "old copy");
    EXPECT_EQ(form.fx.dir.List(), before);
}

// Only an enabled chip box reaches this: another chip's empty-chip burn file goes into the
// project's QTP_Form folder.
TEST(OrderForm, AnotherChipGetsItsEmptyChipFileInTheProjectsQtpFolder) {
    FormFixture form;
    BoxAnswerer boxes;
    CQtpGeneratorDlg dialog(form.fx.ctx, "RQ36KA1100", form.Host());
    auto *chips = Control<QComboBox>(dialog, 5044);
    // The form locks this box when it opens, as the first test shows, so the test unlocks it to
    // reach the handler.
    chips->setEnabled(true);
    chips->setCurrentText("RQ36F16");
    const std::string file = form.fx.dir.File("QTP_Form/RQ36F16_Empty.jorv");
    // The fixture makes no QTP_Form folder, so the form has to create it along with the file.
    EXPECT_EQ(BurnFileId(file), 0x3616A0u);
    EXPECT_EQ(Control<QLineEdit>(dialog, 5067)->text().toStdString(), file);
    EXPECT_EQ(Control<QListWidget>(dialog, 5093)->item(0)->text(), "01. Oscillator:IRC 16MHz");
    // The streamed front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

TEST(GeneralPageFiles, MakeJorvMakesTheProjectsFileAndWithMakeAllEveryChipsPair) {
    DialogFixture fx;
    // The program that goes into the burn files; it has to be there before the button is clicked.
    fx.dir.Write("proj.hex", ProjectHex());
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    page.show();
    Click(Control<QPushButton>(page, 5031));
    EXPECT_EQ(BurnFileId(fx.dir.File("proj.jorv")), 0x36B1A0u);
    // Without the switch, one click makes the project's own file and no file for another chip.
    EXPECT_FALSE(fx.dir.Exists("RQ36F16.jorv"));
    // Removed so that the last check proves the second click made it again.
    std::remove(fx.dir.File("proj.jorv").c_str());

    fx.ctx.Project().m_bMakeAllChips = true;
    Click(Control<QPushButton>(page, 5031));
    const std::pair<const char *, uint32_t> chips[] = {
        {"RQ36F16", 0x3616A0}, {"RQ36KA1100", 0x36B1A0}, {"RQ36F64", 0x3664A0}, {"RQ36K1139", 0x36B2A0}};
    for (const auto &[name, id] : chips) {
        // Each chip's pair, programmed and empty, must carry that chip's own ID and not the ID of
        // the project's chip.
        EXPECT_EQ(BurnFileId(fx.dir.File(std::string(name) + ".jorv")), id) << name;
        EXPECT_EQ(BurnFileId(fx.dir.File(std::string(name) + "_Empty.jorv")), id) << name;
    }
    EXPECT_EQ(BurnFileId(fx.dir.File("proj.jorv")), 0x36B1A0u);
}

TEST(GeneralPageFiles, QtpFormGeneratorMakesTheEmptyChipFileAndOpensTheForm) {
    DialogFixture fx;
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    page.show();
    // Filled from inside the dialog, which is gone by the time the click returns.
    std::string chipShown;
    WhenShown<CQtpGeneratorDlg> form([&](CQtpGeneratorDlg *d) {
        chipShown = Control<QComboBox>(*d, 5044)->currentText().toStdString();
        // Without this the click would not return, as it waits for the form to close; BoxAnswerer
        // answers message boxes alone.
        d->reject();
    });
    Click(Control<QPushButton>(page, 5076));
    EXPECT_TRUE(form.seen);
    EXPECT_EQ(chipShown, "RQ36KA1100");
    EXPECT_EQ(BurnFileId(fx.dir.File("proj_Empty.jorv")), 0x36B1A0u);
}

TEST(GeneralPageFiles, CompileAndMakeWritesThePackageAndShowsItsBatchPath) {
    DialogFixture fx;
    // The setting, the package switch and the project file name are in place before the page is
    // built and the box clicked.
    fx.ctx.Folder().setting.CompileWithMakeJorv = 1;
    fx.ctx.BurnFileMaker().makePackage = true;
    fx.ctx.Files().projectFileName = "proj.lmproj";
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    page.show();
    std::string batch;
    WhenShown<CPictureMsgDlg> picture([&](CPictureMsgDlg *d) {
        batch = Control<QLineEdit>(*d, 5085)->text().toStdString();
        d->accept();
    });
    Click(Control<QCheckBox>(page, 5039));
    EXPECT_TRUE(fx.ctx.Project().m_bCompileWithMakeJorv);
    EXPECT_TRUE(picture.seen);
    // The shown path is written the Windows way with backslashes; the file itself is read below
    // with the system's own separator.
    EXPECT_EQ(batch, ".\\_Make_proj\\run.bat");
    EXPECT_EQ(fx.dir.Read("_Make_proj/run.bat"), "\".\\_Make_proj\\Dorrin.exe\"\r\n");
    // Unchecking only clears the switch.
    Click(Control<QCheckBox>(page, 5039));
    // Nothing would answer a picture dialog opened by this second click, as `seen` is already set,
    // so a return from the click also shows that none came.
    EXPECT_FALSE(fx.ctx.Project().m_bCompileWithMakeJorv);
}

TEST(GeneralPageContext, ResetOptionHandsTheBytesAndChoicesToTheDriverContext) {
    DialogFixture fx;
    // Filler values in both arrays, so that a match below can come only from the page copying the
    // chip's values over them.
    std::fill(std::begin(fx.ctx.Selection().sysCfgBytes), std::end(fx.ctx.Selection().sysCfgBytes), 0xEE);
    std::fill(std::begin(fx.ctx.Selection().optionChoices), std::end(fx.ctx.Selection().optionChoices), -1);
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx); // a new project: Reset Option runs
    const IC_INFO &chip = *fx.ctx.Selection().chip;
    EXPECT_TRUE(std::equal(std::begin(chip.byCfg), std::end(chip.byCfg), fx.ctx.Selection().sysCfgBytes));
    // Shows that a real choice was made, so the comparison below is not one of two untouched
    // arrays.
    EXPECT_GE(chip.nOptSel[1], 1);
    EXPECT_TRUE(std::equal(std::begin(chip.nOptSel), std::end(chip.nOptSel), fx.ctx.Selection().optionChoices));
}

TEST(GeneralPageContext, OpeningOnItsChipReadsTheProjectsViewSwitches) {
    DialogFixture fx;
    // Both switches are 0 in the file and are set to true in the context below, so the false
    // values expected at the end must come from reading the file.
    fx.dir.Write("proj_.tin", "[Project LCD state]\r\nLCD_VIEW = 0\r\n[Project Data state]\r\nAP_MESS = 0\r\n");
    fx.ctx.Project().m_bLcdView = true;
    fx.ctx.Project().m_bApNote = true;
    BoxAnswerer boxes;
    CGeneralPage page(fx.ctx);
    EXPECT_FALSE(fx.ctx.Project().m_bLcdView);
    EXPECT_FALSE(fx.ctx.Project().m_bApNote);
}

} // namespace
