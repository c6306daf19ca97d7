// rq36ui-drive's script runner: the lines run one at a time from the Qt event loop, so that a
// line may open a modal dialog of the driver (whose own loop then runs the next lines) and a
// window action waits for a window holding its control. Message boxes and file dialogs are
// answered as they appear: "BOX <text>" for each box, the armed answer or the default button.
#pragma once
#include <QElapsedTimer>
#include <QMessageBox>
#include <QWidget>

#include <string>
#include <vector>

class HostTool;

// How long a window action waits for a window holding its control, and the poll step.
constexpr int kUiWaitMs = 10000;
constexpr int kUiPollMs = 20;

class CUiDriver {
  public:
    CUiDriver(HostTool &tool, std::vector<std::string> lines);
    // Runs the lines in the application's loop; the exit status: 0 when every line succeeded.
    int Exec();

    // Window actions (the "ui" commands); each gives false when its window or control is not
    // there yet (the runner retries until the wait ends) and sets `failed` for a wrong result.
    // `text` is the line after the control's id, as typed.
    bool Act(const std::vector<std::string> &args, const std::string &text, bool &failed);
    // Opens a dialog of the driver (blocks while it is open): "open settings|options|view N".
    bool Open(const std::vector<std::string> &args);

    QMessageBox::StandardButton boxAnswer = QMessageBox::NoButton; // "answer": the next box
    std::string fileAnswer;                                        // "file": the next file dialog
    bool fileArmed = false;

  private:
    void Step();
    bool AnswerBoxes();
    QWidget *Find(const QString &name) const;
    QWidget *TopWindow() const;
    bool RunLine(const std::string &line, bool &retry);
    void Finish(bool ok);

    HostTool &tool_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    int openDepth_ = 0; // driver dialogs opened by lines that have not returned yet
    bool waiting_ = false;
    QElapsedTimer waited_;
    bool allDone_ = true;
    bool finished_ = false;
};

CUiDriver *CurrentUiDriver();
