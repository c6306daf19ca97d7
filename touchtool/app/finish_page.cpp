/*
 * Runs the closing step of the tool: OnFinish() checks the configuration, reads the checked radio
 * button and hands the work to the core, which reports back through two adapters over the page's
 * widgets. The core holds plain pointers to these adapters: outputWindow is registered from
 * construction on, downloadProgress just around one download, and the destructor withdraws
 * whichever is still set. An empty folder answer ends the command before anything is written.
 * CSaveProjectDlg builds the project folder's path from a name and a parent path.
 */
#include "app/finish_page.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/main_frame_wnd.h"
#include "core/acquisition.h"
#include "core/download_road.h"

namespace palmora {

using touchtool::NoticeIcon;

namespace {
// The page's template size and its controls' design rectangles (template units).
constexpr QSize kFinishTemplateSize(473, 265);
constexpr QRect kGroupRect(7, 4, 459, 44);
// The order matches FinishOutput, since the constructor uses one index for both the rectangle and
// the button.
constexpr QRect kRadioRects[3] = {QRect(20, 20, 130, 14), QRect(165, 20, 130, 14), QRect(310, 20, 150, 14)};
constexpr QRect kOutputRect(7, 54, 459, 178);
constexpr QRect kFinishBackRect(7, 240, 70, 18);
constexpr QRect kFinishStatusRect(85, 228, 200, 10);
constexpr QRect kFinishProgressRect(85, 243, 200, 12);
constexpr QRect kSaveRect(300, 240, 80, 18);
constexpr QRect kFinishRect(388, 240, 78, 18);
// The output window's line height: 182 twips.
constexpr double kOutputPointSize = 9.1;
// The download's progress range.
constexpr int kFinishProgressMaximum = 100;
// Progress jobs of the driver.
constexpr int kJobStart = 1, kJobStop = 2, kJobPosition = 3;
// The folder browser of the header output and the project-folder dialog's title.
constexpr const char *kHeaderFolderTitle = "Save Header File";
constexpr const char *kSaveProjectTitle = "Save Project";
// The output colours by level (0x00BBGGRR): progress, command, done, warning, error, fatal,
// reserved.
constexpr uint32_t kLevelColours[] = {0x000000, 0xB400B4, 0x008200, 0x404000, 0x0000A0, 0x0000C8, 0xC80000};
} // namespace

// Valid levels are 0 to 6, one per table entry; anything else ends the program through qFatal, so
// a new level needs a colour in the table first.
uint32_t OutputLevelColour(int level) {
    if (level < 0 || level >= static_cast<int>(std::size(kLevelColours)))
        qFatal("internal error: output level %d has no colour", level);
    return kLevelColours[level];
}

void OutputWindow::AppendLine(int level, const std::string &line) {
    QTextCharFormat format;
    format.setForeground(FromColorRef(OutputLevelColour(level)));
    format.setFontPointSize(kOutputPointSize);
    format.setFontWeight(QFont::Normal);
    QTextCursor cursor(edit_.document());
    cursor.movePosition(QTextCursor::End);
    // The block is opened before the text and not after it, so the first line uses the document's
    // initial block and no blank line trails the output.
    if (!edit_.document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(line), format);
    edit_.verticalScrollBar()->setValue(edit_.verticalScrollBar()->maximum());
}

// The text is replaced on every call, while percent counts only for a position job. An unknown job
// changes just the label.
void ProgressDisplay::Update(int job, int percent, const std::string &text) {
    label_.setText(QString::fromStdString(text));
    if (job == kJobStart) {
        bar_.setRange(0, kFinishProgressMaximum);
        bar_.setValue(0);
        bar_.show();
    } else if (job == kJobStop) {
        bar_.hide();
    } else if (job == kJobPosition) {
        bar_.setValue(percent);
    }
    // repaint() paints at once instead of queuing, so the bar moves even while a long download
    // keeps the event loop from running.
    bar_.repaint();
}

// The line edits are members that the layouts also make children of the dialog. Members are
// destroyed before the QDialog base, so the edits have left the child list when the base deletes
// its children.
CSaveProjectDlg::CSaveProjectDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(kSaveProjectTitle);
    auto *form = new QFormLayout(this);
    auto *browse = new QPushButton("浏览", this);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(&path_);
    pathRow->addWidget(browse);
    folderPath_.setReadOnly(true);
    form->addRow("工程文件夹名称：", &name_);
    form->addRow("工程路径：", pathRow);
    form->addRow("工程文件夹路径：", &folderPath_);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton("确定", this);
    auto *cancel = new QPushButton("取消", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(browse, &QPushButton::clicked, this, [this] {
        QString chosen = QFileDialog::getExistingDirectory(this, kSaveProjectTitle);
        if (!chosen.isEmpty() && !chosen.endsWith('/')) chosen += '/';
        path_.setText(chosen);
        Recompute();
    });
    connect(&name_, &QLineEdit::textChanged, this, [this] { Recompute(); });
    connect(&path_, &QLineEdit::textChanged, this, [this] { Recompute(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Adds a missing slash before joining: path "/work" and name "demo" give "/work/demo/", and
// "/work/" gives the same. With no path the preview is empty.
void CSaveProjectDlg::Recompute() {
    QString path = path_.text();
    if (!path.isEmpty() && !path.endsWith('/')) path += '/';
    folderPath_.setText(path.isEmpty() ? QString() : path + name_.text() + "/");
}

// An empty path keeps the dialog open, because the base accept() is not reached. folder_ is set
// only here, so ProjectFolder() stays empty after a cancel.
void CSaveProjectDlg::accept() {
    if (path_.text().isEmpty()) {
        QMessageBox::information(this, QString(), "请选择工程路径!");
        return;
    }
    Recompute();
    folder_ = folderPath_.text();
    QDialog::accept();
}

// The order matters: widgets get their design rectangles before RecordChildRects(), the adapters
// need output_, progress_ and status_ to exist, and Watch() covers only the children present when
// it runs.
CPannelFinish::CPannelFinish(CViewMain *view, CMainFrameWnd &frame)
    : CPannelBase(kFinishTemplateSize, view), frame_(frame) {
    group_ = new QGroupBox(this);
    group_->setGeometry(kGroupRect);
    for (int i = 0; i < 3; ++i) {
        outputs_[i] = new QRadioButton(this);
        outputs_[i]->setGeometry(kRadioRects[i]);
    }
    outputs_[kOutputIdeProject]->setChecked(true);
    output_ = new QTextEdit(this);
    output_->setGeometry(kOutputRect);
    output_->setReadOnly(true);
    back_ = new QPushButton(this);
    back_->setGeometry(kFinishBackRect);
    status_ = new QLabel(this);
    status_->setGeometry(kFinishStatusRect);
    status_->hide();
    progress_ = new QProgressBar(this);
    progress_->setGeometry(kFinishProgressRect);
    progress_->setRange(0, kFinishProgressMaximum);
    progress_->setValue(0);
    save_ = new QPushButton(this);
    save_->setGeometry(kSaveRect);
    finish_ = new QPushButton(this);
    finish_->setGeometry(kFinishRect);
    outputWindow_ = std::make_unique<OutputWindow>(*output_);
    progressDisplay_ = std::make_unique<ProgressDisplay>(*progress_, *status_);
    frame_.Frame().outputWindow = outputWindow_.get();
    UpdateTexts();
    RecordChildRects();
    hint_ = new CHintWnd(this);
    hint_->AddTool(outputs_[kOutputHeaders], Text("T_INFO_RDOEXPORT"));
    hint_->AddTool(outputs_[kOutputIdeProject], Text("T_INFO_RADIO2"));
    hint_->AddTool(outputs_[kOutputDownload], Text("T_INFO_RADIO3"));
    hint_->Watch(this);
    connect(finish_, &QPushButton::clicked, this, [this] { OnFinish(); });
    connect(save_, &QPushButton::clicked, this, [this] { OnSaveSolution(); });
    connect(back_, &QPushButton::clicked, this, [this] { OnBack(); });
}

// A pointer is cleared only if it is still this page's, because a newer finish page may have
// registered its own window before this one is destroyed.
CPannelFinish::~CPannelFinish() {
    touchtool::CMainFrame &core = frame_.Frame();
    if (core.outputWindow == outputWindow_.get()) core.outputWindow = nullptr;
    if (core.downloadProgress == progressDisplay_.get()) core.downloadProgress = nullptr;
}

QString CPannelFinish::Text(const char *id) const { return frame_.Text(id); }

void CPannelFinish::UpdateTexts() {
    setWindowTitle(Text("ID_WIN_TITLE"));
    group_->setTitle(Text("IDC_STCEXPORT"));
    outputs_[kOutputHeaders]->setText(Text("IDC_RDOEXPORT"));
    outputs_[kOutputIdeProject]->setText(Text("IDC_RADIO2"));
    const touchtool::CChipType *type = frame_.Frame().CurrentType();
    outputs_[kOutputDownload]->setText(
        Text(!type || type->projectKind == touchtool::kProjectC ? "IDC_RADIO4" : "IDC_RADIO4ASM"));
    finish_->setText(Text("IDC_BTDONEFN"));
    save_->setText(Text("IDC_BTSAVESLN"));
    back_->setText(Text("T_BTBACK"));
}

// Refreshes the texts on every show because the download caption depends on the current chip type,
// which can differ from the one at construction.
void CPannelFinish::showEvent(QShowEvent *event) {
    CPannelBase::showEvent(event);
    UpdateTexts();
}

int CPannelFinish::ChosenOutput() const {
    for (int i = 0; i < 3; ++i)
        if (outputs_[i]->isChecked()) return i;
    return -1;
}

// Stays on the page when the save succeeds, and also when it fails with a chip type still set.
// Only a failed save without a type leads to the base setting page.
void CPannelFinish::OnSaveSolution() {
    touchtool::CMainFrame &core = frame_.Frame();
    if (core.SaveSolutionCommand() || core.CurrentType()) return;
    CloseLater();
    frame_.ShowBaseSettingPage();
}

void CPannelFinish::OnBack() {
    touchtool::CMainFrame &core = frame_.Frame();
    // frame_ is still used after CloseLater(), so the page has to outlive that call.
    CloseLater();
    touchtool::ResumeLinkStream(core, frame_.LinkDevice());
    frame_.ShowTuningPage();
}

// A ready answer from AnsweredDialog() wins over the dialog. While Recording() is true no dialog
// opens, and the empty result makes OnFinish() stop as it does after a cancel.
std::string CPannelFinish::AskProjectFolder() {
    std::string answer;
    if (frame_.Objects().ui.AnsweredDialog(kSaveProjectTitle, answer)) return answer;
    if (frame_.Objects().ui.Recording()) return std::string();
    CSaveProjectDlg dialog(this);
    return dialog.exec() == QDialog::Accepted ? dialog.ProjectFolder().toStdString() : std::string();
}

void CPannelFinish::OnFinish() {
    touchtool::CMainFrame &core = frame_.Frame();
    // A rejected configuration leads to the mapping page before the old output text is cleared or
    // a folder is asked for.
    if (!core.CheckConfiguration()) {
        CloseLater();
        frame_.ShowIoMappingPage();
        return;
    }
    outputWindow_->Clear();
    const std::string caption = core.Text("ID_WIN_TITLE");
    switch (ChosenOutput()) {
    case kOutputHeaders: {
        std::string folder = frame_.Objects().ui.AskFolder(kHeaderFolderTitle);
        if (folder.empty()) return;
        core.AskKeyOutput();
        if (core.WriteHeaderFiles(touchtool::WithSlash(folder)) == touchtool::kHeadersWritten)
            core.ui.Notify("T_EXPHEADEROK", core.Text("T_EXPHEADEROK"), caption, NoticeIcon::Information);
        return;
    }
    case kOutputIdeProject: {
        core.projectFolderText = AskProjectFolder();
        if (core.projectFolderText.empty()) return;
        // The dialog names a new folder under the chosen path: it is made here, so that the
        // archive has a folder to unpack into (an existing one is used as it is).
        QDir().mkdir(QString::fromStdString(core.projectFolderText));
        core.AskKeyOutput();
        if (core.PrepareProjectFolder(core.projectFolderText))
            core.ui.Notify("T_EXPPROJECTOK", core.Text("T_EXPPROJECTOK"), caption, NoticeIcon::Information);
        return;
    }
    case kOutputDownload:
        // The pointer is set just around the call, so progress sent outside it does not reach this
        // page's bar.
        core.downloadProgress = progressDisplay_.get();
        touchtool::RunDownloadRoad(core, touchtool::DownloadRoadPage::Finish, {});
        core.downloadProgress = nullptr;
        return;
    default: return;
    }
}

} // namespace palmora
