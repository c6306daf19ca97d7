/*
 * Holds four pages of the settings sheet that work directly on the driver context. Constructors
 * fill the controls from the project settings, the driver folder or the project state file, and
 * handlers write most changes back at once rather than waiting for the sheet's OK. The insert code
 * page keeps two copies of each value, the project key and the live setting, which must change
 * together. The version page asks the board when it is shown or hidden, and the LCD page hands its
 * file paths to the LCD editor.
 */
#include "dialogs/small_pages.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QVBoxLayout>

#include <unistd.h>

#include "chipdb/ini_file.h"
#include "context/board_session.h"
#include "context/jorv_info.h"
#include "dialogs/core/project_keys.h"
#include "dialogs/dialog_support.h"

namespace {

constexpr int kInsertCodePage = 5152, kInsertEnable = 5114, kInsertAddress = 5085, kInsertLength = 5086,
              kInsertData = 5087;
constexpr int kPageLockPage = 5154, kEnd4KBox = 5175, k12KBox = 5176;
constexpr int kVersionPage = 5114, kVersionTitle = 5081, kDriverVersion = 5080, kVersionLine = 5083,
              kFirmwareTitle = 5082, kFirmwareVersion = 5032, kUpdateButton = 5051;
constexpr int kLcdPage = 5125, kEditLcdButton = 5025, kShowLcdBox = 5029, kLcdFileLabel = 5047, kLcdFileEdit = 5048,
              kLcdFileBrowse = 5049, kPatFileLabel = 5137, kPatFileEdit = 5045, kPatFileBrowse = 5046,
              kTimerLabel = 5027, kTimerEdit = 5026;
constexpr int kTimerTextMax = 4;
// The insert value is one byte; the mask is used both when showing it and when storing it.
constexpr uint32_t kValueMask = 0xFF;

} // namespace

CInsertCodePage::CInsertCodePage(CJorvInfo &context, QWidget *parent) : QWidget(parent), context_(context) {
    NameDialog(this, kInsertCodePage);
    PROJECT_SETTINGS &p = context_.Project().settings;
    enable_ = Named(new QCheckBox("Enable"), kInsertEnable);
    address_ = Named(new QLineEdit(Hex(p.insertCodeAddress)), kInsertAddress);
    length_ = Named(new QLineEdit(Hex(p.insertCodeLength)), kInsertLength);
    data_ = Named(new QLineEdit(Hex(p.insertCodeValue & kValueMask)), kInsertData);
    enable_->setChecked(p.INSERT_CODE_ENABLE);
    // The fields follow the enable box from the start; the click handler below keeps this up.
    for (QLineEdit *edit : {address_, length_, data_}) edit->setEnabled(p.INSERT_CODE_ENABLE);
    auto *grid = new QGridLayout(this);
    grid->addWidget(enable_, 0, 0, 1, 3);
    const char *labels[] = {"Address", "Length", "Data"};
    const char *hints[] = {"(ex: 0x1F0)", "(ex: 0x1)", "(ex:0xFF max:0xFF)"};
    QLineEdit *edits[] = {address_, length_, data_};
    for (int i = 0; i < 3; ++i) {
        // Row 0 holds the enable box, so field i goes to row i + 1.
        grid->addWidget(new QLabel(labels[i]), i + 1, 0);
        grid->addWidget(edits[i], i + 1, 1);
        grid->addWidget(new QLabel(hints[i]), i + 1, 2);
    }
    grid->setRowStretch(4, 1);
    // Switching off greys the fields but leaves their texts and stored values, so switching on
    // again brings the same pattern back.
    connect(enable_, &QCheckBox::clicked, this, [this](bool on) {
        context_.Project().settings.INSERT_CODE_ENABLE = on;
        WriteProjectKey(context_, ProjectKey::InsertCodeEnable, on ? "1" : "0");
        for (QLineEdit *edit : {address_, length_, data_}) edit->setEnabled(on);
    });
    // Every keystroke stores the text as typed and its number in the driver context.
    connect(address_, &QLineEdit::textEdited, this, [this](const QString &text) {
        WriteProjectKey(context_, ProjectKey::InsertCodeAddress, text.toStdString());
        context_.Project().settings.insertCodeAddress = ParseHexField(text.toStdString());
    });
    connect(length_, &QLineEdit::textEdited, this, [this](const QString &text) {
        WriteProjectKey(context_, ProjectKey::InsertCodeLength, text.toStdString());
        context_.Project().settings.insertCodeLength = ParseHexField(text.toStdString());
    });
    // The key keeps the full text while the setting takes the low byte: a parsed value of 0x1FF is
    // stored as 0xFF.
    connect(data_, &QLineEdit::textEdited, this, [this](const QString &text) {
        WriteProjectKey(context_, ProjectKey::InsertCodeValue, text.toStdString());
        context_.Project().settings.insertCodeValue =
            static_cast<uint8_t>(ParseHexField(text.toStdString()) & kValueMask);
    });
}

CPageLockPage::CPageLockPage(CJorvInfo &context, QWidget *parent) : QWidget(parent), context_(context) {
    NameDialog(this, kPageLockPage);
    end4K_ = Named(new QCheckBox("End 4K Mode"), kEnd4KBox);
    mode12K_ = Named(new QCheckBox("12K Mode"), k12KBox);
    // The boxes show the two stored flags as they are; only a click goes through Choose and makes
    // them exclusive.
    mode12K_->setChecked(context_.Project().settings.pageLock12K);
    end4K_->setChecked(context_.Project().settings.pageLockEnd4K);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(end4K_);
    layout->addWidget(mode12K_);
    layout->addStretch();
    connect(end4K_, &QCheckBox::clicked, this, [this] { Choose(true); });
    connect(mode12K_, &QCheckBox::clicked, this, [this] { Choose(false); });
}

// A click always leaves the clicked mode on and the other off.
void CPageLockPage::Choose(bool end4K) {
    // The click has already toggled the box, so both are set again from the settings that
    // ChoosePageLock leaves. Clicking the active mode therefore does not switch it off.
    ChoosePageLock(context_, end4K);
    end4K_->setChecked(context_.Project().settings.pageLockEnd4K);
    mode12K_->setChecked(context_.Project().settings.pageLock12K);
}

CVersionPage::CVersionPage(CJorvInfo &context, QWidget *parent) : QWidget(parent), context_(context) {
    NameDialog(this, kVersionPage);
    // Left empty here; showEvent fills it, so building the page does not ask the board for its
    // version.
    firmware_ = Named(new QLabel, kFirmwareVersion);
    auto *update =
        Named(new QPushButton(KeyText(context_, "DlgPageUpdate_UpdateFirmwareVersion", "Update Corvel ICE Board")),
              kUpdateButton);
    auto *grid = new QGridLayout(this);
    grid->addWidget(
        Named(new QLabel(KeyText(context_, "DlgPageUpdate_VersionTitle", "Driver Version :")), kVersionTitle), 0, 0);
    grid->addWidget(Named(new QLabel(Qs("V" + context_.Folder().version)), kDriverVersion), 0, 1);
    grid->addWidget(Named(new QLabel, kVersionLine), 1, 0, 1, 2);
    grid->addWidget(Named(new QLabel(KeyText(context_, "DlgPageUpdate_FirmwareVersionTitle", "Firmware Version :")),
                          kFirmwareTitle),
                    2, 0);
    grid->addWidget(firmware_, 2, 1);
    grid->addWidget(update, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    connect(update, &QPushButton::clicked, this, [this] { UpdateFirmware(); });
}

// Reading on every show picks up a board that was connected or removed since the page was last
// seen.
void CVersionPage::showEvent(QShowEvent *event) {
    ReadFirmwareVersion();
    QWidget::showEvent(event);
}

void CVersionPage::hideEvent(QHideEvent *event) {
    ReadFirmwareVersion();
    QWidget::hideEvent(event);
}

void CVersionPage::ReadFirmwareVersion() {
    std::string version;
    // The temporary session ends with the condition, before the label is set, so the page holds no
    // session between reads. A failed read shows the "No device" text.
    if (CBoardSession(context_).FirmwareVersion(version))
        firmware_->setText(Qs("V" + version));
    else
        firmware_->setText(KeyText(context_, "DlgPageUpdate_NoDevice", "No device"));
}

// "No File!" only for a missing firmware file; without a board the page says what the emulator
// driver's update says then.
void CVersionPage::UpdateFirmware() {
    // The two parts are joined without a separator, so the data path has to bring its own.
    const std::string file = context_.ChipDataPath() + context_.Folder().setting.FirmwareFile;
    CBoardSession board(context_);
    // The empty name needs its own test: the joined path would then be just the data path, which
    // can exist and pass access. The file is checked before the board, so "No File!" wins when
    // both are missing.
    if (context_.Folder().setting.FirmwareFile.empty() || ::access(file.c_str(), F_OK) != 0) {
        DriverMessage(this, "No File!");
        return;
    }
    if (!board.Present()) {
        DriverMessage(this, KeyText(context_, "DlgPageUpdate_ConnectVardoWriter", "Vardo Writer is not connected!!"));
        return;
    }
    // Override cursors are stacked, so each set needs its restore; a return added between the two
    // would leave the wait cursor on the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    board.UpdateFirmware(file);
    QApplication::restoreOverrideCursor();
}

CLcdPage::CLcdPage(CJorvInfo &context, QWidget *parent) : QWidget(parent), context_(context) {
    NameDialog(this, kLcdPage);
    const std::string settings = context_.ProjectStateFile();
    std::string lcdPath, patPath, view, timer;
    ReadSettingsKeyEx(settings, ProjectKey::LcdFile, lcdPath);
    ReadSettingsKeyEx(settings, ProjectKey::LcdPattern, patPath);
    ReadSettingsKeyEx(settings, ProjectKey::LcdView, view);
    // An empty stored path falls back to the project's name plus an ending, so a project "demo"
    // gives "demo.LCD"; the pattern falls back to a file under the driver folder.
    if (lcdPath.empty()) lcdPath = context_.Project().m_strIdeProject + ".LCD";
    if (patPath.empty()) patPath = context_.Folder().folder + "lib/Pat/ICEBM.PAT";
    // Here the result of the read decides, not an empty text as for the paths.
    if (!ReadSettingsKey(settings, ProjectKey::LcdTimer, timer)) timer = "50";

    auto *edit = Named(new QPushButton(KeyText(context_, "DlgPageLCD_EditLCDFile", "Edit LCD File")), kEditLcdButton);
    show_ = Named(new QCheckBox(KeyText(context_, "DlgPageLCD_DisplayLCD", "show LCD in debug")), kShowLcdBox);
    // Only a text starting with '0' clears the box; a missing key counts as on. The empty test
    // must come first, since it guards the look at the first character.
    show_->setChecked(view.empty() || view[0] != '0');
    lcdFile_ = Named(new QLineEdit(Qs(lcdPath)), kLcdFileEdit);
    patFile_ = Named(new QLineEdit(Qs(patPath)), kPatFileEdit);
    timer_ = Named(new QLineEdit(Qs(timer)), kTimerEdit);
    timer_->setMaxLength(kTimerTextMax);
    // The timer field is disabled and hidden, yet it is still created and filled because its
    // handler and layout row use it.
    timer_->setEnabled(false);
    auto *timerLabel = Named(new QLabel("Free run timer set (ms): "), kTimerLabel);
    timerLabel->hide();
    timer_->hide();
    auto *lcdBrowse = Named(new QPushButton("..."), kLcdFileBrowse);
    auto *patBrowse = Named(new QPushButton("..."), kPatFileBrowse);
    // The selected chip must be set before this page is built. With an LCD size of 0 the page
    // still exists, with these four controls greyed. The casts give the list a single element
    // type.
    if (context_.Selection().chip->unLCD_SIZE == 0)
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(show_),
                           static_cast<QWidget *>(lcdFile_), static_cast<QWidget *>(patFile_)})
            w->setEnabled(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(edit, 0, 0);
    grid->addWidget(show_, 0, 1, 1, 2);
    grid->addWidget(Named(new QLabel(KeyText(context_, "DlgPageLCD_LCDFilePath", "LCD File Name : ")), kLcdFileLabel),
                    1, 0);
    grid->addWidget(lcdFile_, 1, 1);
    grid->addWidget(lcdBrowse, 1, 2);
    grid->addWidget(Named(new QLabel(KeyText(context_, "DlgPageLCD_PatFilePath", "PAT file path:")), kPatFileLabel), 2,
                    0);
    grid->addWidget(patFile_, 2, 1);
    grid->addWidget(patBrowse, 2, 2);
    grid->addWidget(timerLabel, 3, 0);
    grid->addWidget(timer_, 3, 1);
    grid->setRowStretch(4, 1);
    // The settings sheet builds this page even when it gets no tab, so this reset happens each
    // time the sheet is opened.
    context_.LcdLink().ResetFirstExchange();
    connect(edit, &QPushButton::clicked, this, [this] { EditLcdFile(); });
    connect(lcdBrowse, &QPushButton::clicked, this,
            [this] { Browse(lcdFile_, ProjectKey::LcdFile, "LCD Files (*.LCD *.lcd);;All Files (*)"); });
    connect(patBrowse, &QPushButton::clicked, this,
            [this] { Browse(patFile_, ProjectKey::LcdPattern, "PAT Files (*.pat);;All Files (*)"); });
    connect(show_, &QCheckBox::clicked, this, [this](bool on) {
        context_.Project().m_bLcdView = on;
        WriteProjectKey(context_, ProjectKey::LcdView, on ? "1" : "0");
    });
    connect(timer_, &QLineEdit::textEdited, this,
            [this](const QString &text) { WriteProjectKey(context_, ProjectKey::LcdTimer, text.toStdString()); });
}

void CLcdPage::Browse(QLineEdit *edit, ProjectKey key, const QString &filter) {
    // A cancelled file dialog returns an empty string, and the field then keeps its text.
    QString chosen = QFileDialog::getOpenFileName(this, QString(), edit->text(), filter);
    if (!chosen.isEmpty()) edit->setText(chosen);
    // Stored even after a cancel: the path fields have no edit handler, so this also saves a path
    // typed by hand.
    WriteProjectKey(context_, key, edit->text().toStdString());
}

// Publishes the page's files to the LCD editor (started when it is not running), then closes the
// settings sheet so that the editor is in front.
void CLcdPage::EditLcdFile() {
    const std::string pat = patFile_->text().toStdString(), lcd = lcdFile_->text().toStdString();
    // Saves a pattern path that was typed without using the browse button.
    WriteProjectKey(context_, ProjectKey::LcdPattern, pat);
    // A page standing alone is its own window and must not close itself. Closing the sheet this
    // way ends in reject, so its OK step does not run. If the editor cannot be opened, the sheet
    // stays.
    if (context_.LcdLink().OpenLcdEditor(pat, lcd) && window() != this) window()->close();
}
