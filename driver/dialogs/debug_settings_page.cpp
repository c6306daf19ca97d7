/*
 * Builds the debug settings page: switches and retry numbers that take effect as they are edited,
 * an editor for the flow-control steps, and buttons for board and ROM actions. The step list and
 * its check boxes are only a view of the context's FlowControl().edit. A click changes that data
 * through EditFlowStep, and ShowSelectedStep then reads the boxes back from it. Edited steps reach
 * a file only through a save, which also runs when the page receives a close event.
 */
#include "dialogs/debug_settings_page.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "context/board_session.h"
#include "context/jorv_info.h"
#include "dialogs/dialog_support.h"
#include "dialogs/more_dialogs.h"

namespace {

constexpr int kDebugSettingsPage = 5146;
constexpr int kLogFile = 5107, kLogDriver = 5111, kMakeAll = 5108, kPageLockEnable = 5109, kShowFrcf = 5125,
              kMsgBeforeDownload = 5126, kWriteCodeMsgBox = 5128, kMsgBeforeReadCode = 5129, kUnlockPlusErase = 5110,
              kForceErase = 5134, kWriteOneByte = 5130, kSkipReadId = 5136, kShowUpdater = 5132;
constexpr int kRetryCount = 5085, kRetryDelay = 5086, kStepList = 5119;
constexpr int kDebugSaveButton = 5124, kSaveNewFile = 5099, kResetButton = 5120, kDownloadButton = 5096,
              kUpdateBoard = 5051, kDebugReadRom = 5135, kWriteRom = 5137, kOpenOrlesk = 5133;

// Ties a step property to its check box. The position in kStepBoxes is also the index into
// stepBoxes_, so the constructor and ShowSelectedStep agree on which box is which.
struct STEP_BOX {
    FlowBox box;
    int id;
    const char *text;
};
// In the page's order, one per FlowBox.
const STEP_BOX kStepBoxes[kFlowBoxCount] = {
    {FlowBox::Enable, 5114, "Enable"},
    {FlowBox::SetIceType, 5116, "Set ICE Type"},
    {FlowBox::EnterWriterMode, 5115, "Enter Writer Mode"},
    {FlowBox::HardwareReset, 5117, "Hardware Reset"},
    {FlowBox::SoftwareReset, 5118, "Software Reset"},
    {FlowBox::ForceIceMode, 5122, "Force ICE Mode"},
    {FlowBox::DelayHardwareReset, 5127, "DelayTime\nHardware Reset"},
};
// Index of the DelayHardwareReset entry in kStepBoxes; it has to move with that entry, or the
// constructor would hide a different box.
constexpr int kDelayBox = 6;

QPushButton *Button(int id, const char *text) { return Named(new QPushButton(text), id); }

} // namespace

CDebugSettingsPage::CDebugSettingsPage(CJorvInfo &context, QWidget *parent) : QWidget(parent), context_(context) {
    NameDialog(this, kDebugSettingsPage);
    // Called before the boxes are built, because the Skip Read ID box reads its state when
    // SwitchBox creates it.
    TakeSkipReadId(context_);

    auto *switches = new QGroupBox;
    auto *switchGrid = new QGridLayout(switches);
    QCheckBox *boxes[] = {
        SwitchBox(kLogFile, "Log File", DebugSwitch::LogFile),
        SwitchBox(kLogDriver, "Log Driver", DebugSwitch::LogDriver),
        SwitchBox(kMakeAll, "Make All *.Jorv File", DebugSwitch::MakeAllJorv),
        SwitchBox(kMsgBeforeDownload, "Download Show MsgBox ", DebugSwitch::MsgBeforeDownload),
        Named(new QCheckBox("WirteCodeMsgBox"), kWriteCodeMsgBox),
        SwitchBox(kMsgBeforeReadCode, "ReadCode Show MsgBox ", DebugSwitch::MsgBeforeReadCode),
        SwitchBox(kUnlockPlusErase, "Unlock Protect Plus Erase", DebugSwitch::UnlockPlusErase),
        SwitchBox(kForceErase, "Erase", DebugSwitch::ForceErase),
        SwitchBox(kWriteOneByte, "5858 wirte one byte", DebugSwitch::WriteOneByte),
        SwitchBox(kSkipReadId, "Skip Read ID", DebugSwitch::SkipReadId),
        SwitchBox(kShowUpdater, "ShowUpdater", DebugSwitch::ShowUpdater),
    };
    // Fills two columns row by row: box 5 goes to row 2, column 1. The eleven boxes take rows 0 to
    // 5.
    for (int i = 0; i < static_cast<int>(std::size(boxes)); ++i) switchGrid->addWidget(boxes[i], i / 2, i % 2);
    // Present but hidden.
    for (QCheckBox *hidden : {SwitchBox(kPageLockEnable, "Enable PageLock", DebugSwitch::PageLockEnable),
                              SwitchBox(kShowFrcf, "Show FRCF", DebugSwitch::ShowFrcf)}) {
        // These boxes are in no layout, so nothing else would give them a parent; the group box
        // now owns and deletes them.
        hidden->setParent(switches);
        hidden->hide();
    }

    auto *retryCount = Named(new QLineEdit(QString::number(context_.Folder().setting.ReadIDRetryCount)), kRetryCount);
    auto *retryDelay =
        Named(new QLineEdit(QString::number(context_.Folder().setting.ReadIDRetryDelayTime_ms)), kRetryDelay);
    // The validator blocks letters and numbers beyond its range while typing, but an emptied field
    // still counts as an intermediate state and can occur.
    for (QLineEdit *edit : {retryCount, retryDelay}) edit->setValidator(new QIntValidator(0, 1000000, edit));
    // Taken after the boxes are placed, so the retry rows follow them (rows 6 and 7) even if the
    // number of boxes changes.
    const int row = switchGrid->rowCount();
    switchGrid->addWidget(new QLabel(QString::fromUtf8("讀ID重複次數")), row, 0);
    switchGrid->addWidget(retryCount, row, 1);
    switchGrid->addWidget(new QLabel(QString::fromUtf8("讀ID延遲時間")), row + 1, 0);
    switchGrid->addWidget(retryDelay, row + 1, 1);
    // Connected after the initial text is set, so opening the page writes nothing back. Each
    // keystroke updates the setting, and an emptied field gives 0 because toInt returns 0 for it.
    connect(retryCount, &QLineEdit::textChanged, this,
            [this](const QString &text) { context_.Folder().setting.ReadIDRetryCount = text.toInt(); });
    connect(retryDelay, &QLineEdit::textChanged, this,
            [this](const QString &text) { context_.Folder().setting.ReadIDRetryDelayTime_ms = text.toInt(); });

    auto *flow = new QGroupBox;
    auto *flowGrid = new QGridLayout(flow);
    steps_ = Named(new QListWidget, kStepList);
    flowGrid->addWidget(steps_, 0, 0, kFlowBoxCount + 1, 1);
    for (int i = 0; i < kFlowBoxCount; ++i) {
        const STEP_BOX &s = kStepBoxes[i];
        stepBoxes_[i] = Named(new QCheckBox(s.text), s.id);
        flowGrid->addWidget(stepBoxes_[i], i, 1);
        // The lambda copies s, since the reference itself ends with this loop pass. clicked does
        // not fire for setChecked, so the refresh inside cannot trigger another edit.
        connect(stepBoxes_[i], &QCheckBox::clicked, this, [this, s](bool on) {
            // A row of -1 would turn into a huge index in this cast; ShowSelectedStep disables the
            // boxes when no row is selected, so a click cannot get here then.
            EditFlowStep(context_.FlowControl(), static_cast<size_t>(steps_->currentRow()), s.box, on);
            // All boxes are read back, not just the clicked one, because the edit may change what
            // the others show or whether they are enabled.
            ShowSelectedStep();
        });
    }
    auto *save = Button(kDebugSaveButton, "Save");
    auto *saveNew = Button(kSaveNewFile, "Save New File");
    auto *reset = Button(kResetButton, "Reset");
    auto *stepButtons = new QHBoxLayout;
    for (QPushButton *b : {save, saveNew, reset}) stepButtons->addWidget(b);
    flowGrid->addLayout(stepButtons, kFlowBoxCount + 1, 0, 1, 2);

    auto *download = Button(kDownloadButton, "Download");
    auto *update = Button(kUpdateBoard, "Update Corvel ICE Board");
    auto *readRom = Button(kDebugReadRom, "Read Rom");
    auto *writeRom = Button(kWriteRom, "Write Rom");
    auto *orlesk = Button(kOpenOrlesk, "Open Orlesk");
    auto *actions = new QHBoxLayout;
    for (QPushButton *b : {download, update, readRom, writeRom, orlesk}) actions->addWidget(b);

    auto *layout = new QGridLayout(this);
    layout->addWidget(switches, 0, 0);
    layout->addWidget(flow, 0, 1);
    layout->addLayout(actions, 1, 0, 1, 2);
    layout->setRowStretch(2, 1);

    // Runs before currentRowChanged is connected, which is why FillStepList calls ShowSelectedStep
    // itself instead of relying on the signal.
    FillStepList();
    // Only the widget is hidden; the box keeps its index and is still updated with the others.
    if (context_.Folder().setting.DisableFlow_DelayTime_HardwareReset) stepBoxes_[kDelayBox]->hide();
    connect(steps_, &QListWidget::currentRowChanged, this, [this] { ShowSelectedStep(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveSteps(); });
    connect(saveNew, &QPushButton::clicked, this, [this] {
        // The dialog lives on the stack and exec blocks until it is closed, so it is destroyed
        // when the handler returns.
        CParserTinXmlDlg dialog(context_, this);
        dialog.exec();
    });
    connect(reset, &QPushButton::clicked, this, [this] { ResetSteps(); });
    connect(download, &QPushButton::clicked, this,
            [this] { DriverMessage(this, context_.Download() ? "Download successful!" : "Download Failed!"); });
    connect(update, &QPushButton::clicked, this, [this] { UpdateBoardFirmware(); });
    connect(readRom, &QPushButton::clicked, this, [this] { ReadRom(); });
    connect(writeRom, &QPushButton::clicked, this, [this] { WriteRom(); });
}

// The state is set before the click handler is connected, and later clicks go directly to
// SetDebugSwitch, so a switch changes without pressing Save.
QCheckBox *CDebugSettingsPage::SwitchBox(int id, const char *text, DebugSwitch which) {
    auto *box = Named(new QCheckBox(text), id);
    box->setChecked(DebugSwitchOnOpen(context_, which));
    connect(box, &QCheckBox::clicked, this, [this, which](bool on) { SetDebugSwitch(context_, which, on); });
    return box;
}

// Rebuilds the list from the edited steps and selects the first one. With no steps the current row
// stays -1 and the boxes end up disabled.
void CDebugSettingsPage::FillStepList() {
    steps_->clear();
    for (const FLOW_ITEM &step : context_.FlowControl().edit) steps_->addItem(Qs(step.name));
    steps_->setCurrentRow(0);
    ShowSelectedStep();
}

void CDebugSettingsPage::ShowSelectedStep() {
    const int row = steps_->currentRow();
    const std::vector<FLOW_ITEM> &edit = context_.FlowControl().edit;
    // Stands in for a missing step. It is a named object, so the reference chosen below stays
    // valid for the whole function.
    const FLOW_ITEM empty;
    const FLOW_ITEM &step = row >= 0 && static_cast<size_t>(row) < edit.size() ? edit[static_cast<size_t>(row)] : empty;
    for (int i = 0; i < kFlowBoxCount; ++i) {
        const FLOW_BOX_STATE s = FlowBoxState(step, kStepBoxes[i].box);
        stepBoxes_[i]->setChecked(s.checked);
        stepBoxes_[i]->setEnabled(s.enabled && row >= 0);
    }
}

void CDebugSettingsPage::ResetSteps() {
    // The data is reset first, then the list is rebuilt from it; the selection returns to the
    // first step.
    ResetFlowSteps(context_.FlowControl());
    FillStepList();
}

void CDebugSettingsPage::SaveSteps() {
    std::string path, failure;
    const bool saved = SaveFlowSteps(context_, path, failure);
    // The headline follows the result, while the second line follows the failure text: the saved
    // path if it is empty, else the folder's message for that path and failure.
    DriverMessage(this, Qs((saved ? "Save File OK!\n" : "Save File Failed!\n") +
                           (failure.empty() ? path : context_.Folder().FileNotWrittenText(path, failure))));
}

// Saves without asking and shows the same message as the Save button. Qt sends this event when
// close() is called on the page itself, not when a parent window closes around it.
void CDebugSettingsPage::closeEvent(QCloseEvent *event) {
    SaveSteps();
    QWidget::closeEvent(event);
}

void CDebugSettingsPage::UpdateBoardFirmware() {
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), "Hex Files (*.hex);;All Files (*)",
                                                      nullptr, QFileDialog::ReadOnly);
    CBoardSession board(context_);
    // After a cancelled choice the board is not even asked for, because || stops at the empty
    // name.
    if (file.isEmpty() || !board.Present()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    board.UpdateFirmware(file.toStdString());
    QApplication::restoreOverrideCursor();
}

void CDebugSettingsPage::ReadRom() {
    // The session is opened before the file is chosen, so a board that cannot be opened ends the
    // action without a file dialog.
    if (!OpenRomSession(context_)) return;
    const QString file = QFileDialog::getSaveFileName(this, QString(), QString(), "All Files (*)");
    if (file.isEmpty()) {
        // Cancelling leaves a session that is already open, so the target has to be stopped here
        // before returning.
        context_.StopTarget();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BOARD_ACTION_RESULT result = ReadRomToFile(context_, file.toStdString());
    QApplication::restoreOverrideCursor();
    // The result text is shown in every case, unlike in WriteRom, which stays silent when the text
    // is empty.
    DriverMessage(this, Qs(result.text));
}

void CDebugSettingsPage::WriteRom() {
    // Here the file comes first and this method opens no session, so a cancel has nothing to undo.
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), "All Files (*)");
    if (file.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BOARD_ACTION_RESULT result = WriteRomFromFile(context_, file.toStdString());
    QApplication::restoreOverrideCursor();
    if (!result.text.empty()) DriverMessage(this, Qs(result.text));
}
