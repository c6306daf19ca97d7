// The finish page: the project saved as a solution file, and one of three outputs: the generated
// headers into a folder, a complete IDE project, or a build downloaded into the chip with the burn
// file offered afterwards; the build output window that the build and the download write into.
#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <memory>

#include "app/hint_wnd.h"
#include "app/pannel_base.h"
#include "core/user_interface.h"

namespace palmora {

class CMainFrameWnd;

// The colour of an output level (0x00BBGGRR).
uint32_t OutputLevelColour(int level);

// The build output window: one coloured line per call, scrolled into view.
class OutputWindow : public touchtool::BuildOutput {
  public:
    explicit OutputWindow(QTextEdit &edit) : edit_(edit) {}
    void AppendLine(int level, const std::string &line) override;
    void Clear() override { edit_.clear(); }
    std::string Text() const override { return edit_.toPlainText().toStdString(); }

  private:
    QTextEdit &edit_;
};

// The download's progress: the page's bar and its status text.
class ProgressDisplay : public touchtool::DownloadProgress {
  public:
    ProgressDisplay(QProgressBar &bar, QLabel &label) : bar_(bar), label_(label) {}
    void Update(int job, int percent, const std::string &text) override;

  private:
    QProgressBar &bar_;
    QLabel &label_;
};

// The project-folder dialog of the IDE project output: a folder name under a chosen path.
class CSaveProjectDlg : public QDialog {
  public:
    explicit CSaveProjectDlg(QWidget *parent);
    // The chosen project folder ("path/name/"), once accepted.
    const QString &ProjectFolder() const { return folder_; }
    QLineEdit &NameEdit() { return name_; }
    QLineEdit &PathEdit() { return path_; }

  private:
    void Recompute();
    void accept() override;

    QLineEdit name_, path_, folderPath_;
    QString folder_;
};

// The outputs of "Finish".
enum FinishOutput { kOutputHeaders = 0, kOutputIdeProject = 1, kOutputDownload = 2 };

class CPannelFinish : public CPannelBase {
  public:
    CPannelFinish(CViewMain *view, CMainFrameWnd &frame);
    ~CPannelFinish() override;

    void UpdateTexts();
    void OnSaveSolution();
    void OnBack();
    void OnFinish();

    QRadioButton &OutputChoice(FinishOutput output) { return *outputs_[output]; }
    QTextEdit &Output() { return *output_; }
    QPushButton &FinishButton() { return *finish_; }
    QPushButton &SaveButton() { return *save_; }

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    int ChosenOutput() const;
    std::string AskProjectFolder();
    QString Text(const char *id) const;

    CMainFrameWnd &frame_;
    QGroupBox *group_;
    QRadioButton *outputs_[3];
    QTextEdit *output_;
    QPushButton *back_, *save_, *finish_;
    QProgressBar *progress_;
    QLabel *status_;
    CHintWnd *hint_;
    std::unique_ptr<OutputWindow> outputWindow_;
    std::unique_ptr<ProgressDisplay> progressDisplay_;
};

} // namespace palmora
