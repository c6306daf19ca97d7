/*
 * Builds the Debug 2 page and connects its buttons to the board and image functions of the dialog
 * core. The constructor fills the fields from the selected chip once; later clicks read the
 * widgets again, so what the user typed counts. Chip-ID actions talk to the board through the
 * context and then end the board session, whatever their outcome. The two configuration fields are
 * derived from the chip record and are rewritten each time the page is shown or the Set Config
 * Word box is clicked.
 */
#include "dialogs/debug2_page.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include <ctime>

#include "context/board_session.h"
#include "context/jorv_info.h"
#include "dialogs/core/option_list.h"
#include "dialogs/core/project_keys.h"
#include "dialogs/dialog_support.h"

namespace {

constexpr int kDebug2Page = 5148;
// Control ids repeat between pages: 5128 is Erase Flash here but a different check box on the
// debug settings page. An id therefore identifies a control only together with its page.
constexpr int kHexPath = 5129, kBrowseHex = 5130, kEraseFlash = 5128, kDownloadHex = 5127;
constexpr int kChipId = 5085, kWriteId = 5160, kReadId = 5161, kIdDump = 5087;
constexpr int kSkipReadSfr = 5131, kSkipReadXram = 5132, kSkipReadPc = 5133, kSkip33To3A = 5134, kSkipCodeEnd = 5136,
              kPageLock12K = 5135;
constexpr int kCodeEnd = 5086, kRandom = 5183, kFull0xFF = 5180, kFull0 = 5182, kCreateJorvHex = 5179, kHex2Jorv = 5181;
constexpr int kSetConfigWord = 5193, kConfig1 = 5088, kConfig2 = 5089, kPosButton = 5191, kPosStatic = 5190,
              kReadJorv = 5137;

std::tm LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    // localtime_r fills the caller's buffer, whereas localtime returns a shared static one that
    // another call could overwrite.
    localtime_r(&t, &now);
    return now;
}

} // namespace

CDebug2Page::CDebug2Page(CJorvInfo &context, QWidget *parent) : QWidget(parent), context_(context) {
    NameDialog(this, kDebug2Page);
    const IC_INFO &chip = *context_.Selection().chip;

    // The group boxes are created without a parent; adding them to the page's layout further down
    // makes them children of the page, which then deletes them.
    auto *download = new QGroupBox;
    auto *downloadGrid = new QGridLayout(download);
    hexPath_ = Named(new QLineEdit, kHexPath);
    auto *browse = Named(new QPushButton("..."), kBrowseHex);
    eraseFlash_ = Named(new QCheckBox("Erase Flash"), kEraseFlash);
    auto *downloadHex = Named(new QPushButton("Download Hex"), kDownloadHex);
    downloadGrid->addWidget(hexPath_, 0, 0, 1, 2);
    downloadGrid->addWidget(browse, 0, 2);
    downloadGrid->addWidget(eraseFlash_, 1, 0);
    downloadGrid->addWidget(downloadHex, 1, 1, 1, 2);

    chipId_ = Named(new QLineEdit(Hex(chip.unCHIP_ID)), kChipId);
    writeId_ = Named(new QPushButton("Write ID"), kWriteId);
    readId_ = Named(new QPushButton("Read ID"), kReadId);
    idDump_ = Named(new QPlainTextEdit, kIdDump);
    idDump_->setReadOnly(true);
    // Without wrapping, each line of the dump stays on one line and its columns remain aligned;
    // long lines scroll sideways.
    idDump_->setLineWrapMode(QPlainTextEdit::NoWrap);
    downloadGrid->addWidget(chipId_, 2, 0);
    downloadGrid->addWidget(writeId_, 2, 1);
    downloadGrid->addWidget(readId_, 2, 2);
    downloadGrid->addWidget(idDump_, 3, 0, 1, 3);

    auto *skips = new QGroupBox;
    auto *skipLayout = new QVBoxLayout(skips);
    // Each box takes its state while this list is built and writes its switch as soon as it is
    // clicked, so the page needs no save step for them.
    for (QCheckBox *box : {SwitchBox(kSkipReadSfr, "Skip Read SFR", DebugSwitch::SkipReadSfr),
                           SwitchBox(kSkipReadXram, "Skip Read XRam", DebugSwitch::SkipReadXram),
                           SwitchBox(kSkipReadPc, "Skip Read PC", DebugSwitch::SkipReadPc),
                           SwitchBox(kSkip33To3A, "Skip 33 To 3A Check", DebugSwitch::Skip33To3ACheck),
                           SwitchBox(kSkipCodeEnd, "Skip Code End check", DebugSwitch::SkipCodeEndCheck),
                           SwitchBox(kPageLock12K, "Page Lock With 12K", DebugSwitch::PageLock12K)})
        skipLayout->addWidget(box);
    skipLayout->addStretch();

    auto *generator = new QGroupBox;
    auto *generatorGrid = new QGridLayout(generator);
    codeEnd_ = Named(new QLineEdit(Hex(chip.unCodeEndAddr)), kCodeEnd);
    random_ = Named(new QCheckBox("Random"), kRandom);
    full0xFF_ = Named(new QCheckBox("Full 0xFF"), kFull0xFF);
    full0_ = Named(new QCheckBox("Full 0"), kFull0);
    // One fill has to be on from the start, since ChooseFill keeps exactly one on only after a
    // click. Random is also what CreateJorvHex falls back to.
    random_->setChecked(true);
    auto *create = Named(new QPushButton("Create Jorv+Hex"), kCreateJorvHex);
    auto *hex2Jorv = Named(new QPushButton("Hex 2 Jorv"), kHex2Jorv);
    setConfigWord_ = Named(new QCheckBox("Set Config Word"), kSetConfigWord);
    config1_ = Named(new QLineEdit, kConfig1);
    config2_ = Named(new QLineEdit, kConfig2);
    generatorGrid->addWidget(new QLabel("Code End"), 0, 0);
    generatorGrid->addWidget(codeEnd_, 0, 1);
    generatorGrid->addWidget(random_, 1, 0);
    generatorGrid->addWidget(full0xFF_, 1, 1);
    generatorGrid->addWidget(full0_, 1, 2);
    generatorGrid->addWidget(create, 2, 0);
    generatorGrid->addWidget(hex2Jorv, 2, 1);
    generatorGrid->addWidget(new QLabel(QString::fromUtf8("可搭配Skip 33 To 3A Check以及Skip Code End check")), 3, 0, 1,
                             3);
    generatorGrid->addWidget(setConfigWord_, 4, 0);
    generatorGrid->addWidget(config1_, 4, 1);
    generatorGrid->addWidget(config2_, 4, 2);

    auto *posButton = Named(new QPushButton("Pos"), kPosButton);
    pos_ = Named(new QLabel("pos = (...)"), kPosStatic);
    auto *readJorv = Named(new QPushButton("Read Jorv"), kReadJorv);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(posButton);
    bottom->addWidget(pos_, 1);
    bottom->addWidget(readJorv);

    auto *layout = new QGridLayout(this);
    layout->addWidget(download, 0, 0);
    layout->addWidget(skips, 0, 1);
    layout->addWidget(generator, 1, 0, 1, 2);
    layout->addLayout(bottom, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);

    // The handlers are connected last, when the widgets they use exist. A cancelled file choice
    // returns an empty name and keeps the path already in the field.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), "(*.hex)");
        if (!file.isEmpty()) hexPath_->setText(file);
    });
    connect(downloadHex, &QPushButton::clicked, this, [this] { DownloadHex(); });
    connect(writeId_, &QPushButton::clicked, this, [this] { WriteId(); });
    connect(readId_, &QPushButton::clicked, this, [this] { ReadId(); });
    // clicked is sent for user clicks but not for setChecked, so ChooseFill can change the boxes
    // without calling itself again. With toggled it would recurse.
    for (QCheckBox *fill : {random_, full0xFF_, full0_})
        connect(fill, &QCheckBox::clicked, this, [this, fill] { ChooseFill(fill); });
    connect(create, &QPushButton::clicked, this, [this] { CreateJorvHex(); });
    connect(hex2Jorv, &QPushButton::clicked, this, [this] { Hex2Jorv(); });
    connect(setConfigWord_, &QCheckBox::clicked, this, [this] { ApplySetConfigWord(); });
    // The label changes only on this click; moves and resizes merely refresh posText_, so the
    // label may show an older position until then.
    connect(posButton, &QPushButton::clicked, this, [this] { pos_->setText(posText_); });
    connect(readJorv, &QPushButton::clicked, this, [this] { ReadJorv(); });
}

// Creates a check box tied to one debug switch. It opens with the state DebugSwitchOnOpen reports
// and passes each click straight to SetDebugSwitch; the box itself keeps no other copy.
QCheckBox *CDebug2Page::SwitchBox(int id, const char *text, DebugSwitch which) {
    auto *box = Named(new QCheckBox(text), id);
    box->setChecked(DebugSwitchOnOpen(context_, which));
    connect(box, &QCheckBox::clicked, this, [this, which](bool on) { SetDebugSwitch(context_, which, on); });
    return box;
}

// The text lists the edges in another order than the parameters: (1, 2, 11, 22) gives "top =
// 2,bottom = 22,left = 1,right = 11".
void CDebug2Page::SetPosText(int left, int top, int right, int bottom) {
    posText_ = QString("top = %1,bottom = %2,left = %3,right = %4").arg(top).arg(bottom).arg(left).arg(right);
}

void CDebug2Page::UpdatePos() {
    const QRect r = geometry();
    // QRect's right and bottom are the last pixel inside, so 1 is added to get the edge just
    // outside: left 10 with width 100 has right() 109 and is reported as 110. The position is
    // relative to the parent widget.
    SetPosText(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void CDebug2Page::showEvent(QShowEvent *event) {
    // Refreshing here picks up options changed on another page while this one was hidden. It also
    // replaces values typed into the two fields.
    ApplySetConfigWord();
    UpdatePos();
    QWidget::showEvent(event);
}

void CDebug2Page::moveEvent(QMoveEvent *event) {
    UpdatePos();
    QWidget::moveEvent(event);
}

void CDebug2Page::resizeEvent(QResizeEvent *event) {
    UpdatePos();
    QWidget::resizeEvent(event);
}

// Checked: the general page's two option numbers; cleared: empty.
void CDebug2Page::ApplySetConfigWord() {
    // Both strings start empty, so a cleared box blanks the fields without a separate branch.
    std::string first, second;
    if (setConfigWord_->isChecked()) OptionNumberTexts(*context_.Selection().chip, first, second);
    config1_->setText(Qs(first));
    config2_->setText(Qs(second));
}

// Makes the three boxes act like radio buttons: the clicked one is set even if the click had just
// cleared it, so one fill stays chosen.
void CDebug2Page::ChooseFill(QCheckBox *chosen) {
    for (QCheckBox *fill : {random_, full0xFF_, full0_}) fill->setChecked(fill == chosen);
}

void CDebug2Page::DownloadHex() {
    // The board is looked for before the wait cursor and the transfer, so a missing board gives a
    // message at once.
    if (!CBoardSession(context_).Present()) {
        DriverMessage(this, "Download Failed!");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BOARD_ACTION_RESULT result =
        DownloadHexBare(context_, hexPath_->text().toStdString(), eraseFlash_->isChecked());
    // Override cursors are stacked, so each set needs one restore. It comes before the message,
    // which would otherwise open under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!result.text.empty()) DriverMessage(this, Qs(result.text));
}

// Back to emulator mode, a reset without break, and the driver's stop.
bool CDebug2Page::EndBoardSession() { return CBoardSession(context_).End(); }

void CDebug2Page::WriteId() {
    const uint32_t id = ParseHexField(chipId_->text().toStdString());
    // Both ID buttons stay off until the board session has ended and the message is closed, so a
    // second ID action cannot be started from them in between.
    writeId_->setEnabled(false);
    readId_->setEnabled(false);
    // Said only when the ID was written and the board ended the action: a write or a board that
    // failed has shown its own message.
    const bool written = context_.WriteID(id);
    // EndBoardSession stands first on purpose of order: with written first, && would skip it after
    // a failed write and leave the session open.
    if (EndBoardSession() && written) DriverMessage(this, "WriteID OK!");
    writeId_->setEnabled(true);
    readId_->setEnabled(true);
}

void CDebug2Page::ReadId() {
    writeId_->setEnabled(false);
    readId_->setEnabled(false);
    uint32_t id = 0;
    std::vector<uint8_t> info;
    // An ID the chip did not give (the board refused or was lost) is not shown.
    if (context_.ReadID(id, info)) {
        idDump_->setPlainText(Qs(IdDumpText(info)));
        DriverMessage(this, Hex(id));
    }
    // Runs after a failed read as well, since the session has to be ended in either case; its
    // result is not needed for a message.
    EndBoardSession();
    writeId_->setEnabled(true);
    readId_->setEnabled(true);
}

void CDebug2Page::CreateJorvHex() {
    // Full 0xFF is tested first, then Full 0; Random is the remaining case and needs no test of
    // its own.
    const TestFill fill = full0xFF_->isChecked() ? TestFill::Full0xFF
                          : full0_->isChecked()  ? TestFill::Full0
                                                 : TestFill::Random;
    const std::tm now = LocalNow();
    const BOARD_ACTION_RESULT result = CreateTestImage(context_, ParseHexField(codeEnd_->text().toStdString()), fill,
                                                       static_cast<unsigned>(std::time(nullptr)), now);
    if (!result.text.empty()) DriverMessage(this, Qs(result.text));
}

void CDebug2Page::Hex2Jorv() {
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), "(*.hex)");
    if (file.isEmpty()) return;
    CONFIG_WORDS words;
    // The box state travels with the words, so empty fields, which parse to some number, can be
    // told apart from words the user wants set.
    words.set = setConfigWord_->isChecked();
    // The cast keeps the low 16 bits: 12345 typed in the field becomes 0x2345.
    words.a = static_cast<uint16_t>(ParseHexField(config1_->text().toStdString()));
    words.b = static_cast<uint16_t>(ParseHexField(config2_->text().toStdString()));
    std::string made;
    ConvertHexToJorv(context_, file.toStdString(), words, LocalNow(), made);
}

void CDebug2Page::ReadJorv() {
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), "All Files (*.jorv)");
    if (file.isEmpty()) return;
    std::vector<uint8_t> image;
    ReadBurnFile(context_, file.toStdString(), image);
}
