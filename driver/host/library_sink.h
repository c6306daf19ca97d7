// The driver library's HostSink: progress jobs go to the host callback (code 2), text lines and
// notifications to the host window, and message boxes, questions and the note box to the user as
// dialogs of RQ36Ui.so. Headless (no window system, or RQ36_UI=none), a notice is the line
// "RQ36 NOTICE: <text>" on stderr and in the driver log, answered by the default button or by the
// next answer of RQ36_NOTICE_ANSWERS ("yes,no,..."); so is the notice naming a dialog library that
// cannot be loaded.
#pragma once
#include <deque>
#include <string>

#include "chipdb/host_sink.h"
#include "context/ide_link.h"
#include "rq36_host_abi.h"

class CDriverLog;
class CUiLink;
struct RQ36_UI_TABLE;

constexpr const char *kNoticePrefix = "RQ36 NOTICE: ";
constexpr const char *kNoticeAnswersVariable = "RQ36_NOTICE_ANSWERS";

class LibraryHostSink : public HostSink {
  public:
    // Reads the answers of RQ36_NOTICE_ANSWERS.
    LibraryHostSink();
    // The link block and the driver log of the driver context (CIdeReporter::Attach).
    void Attach(const IDE_LINK *link, CDriverLog *log, CUiLink *ui = nullptr) {
        link_ = link;
        log_ = log;
        ui_ = ui;
    }

    void ShowMessage(const std::string &text) override;
    bool AskOkCancel(const std::string &text) override;
    void IdeText(const std::string &text) override;
    void Progress(ProgressEvent event, int percent, const std::string &text) override;
    bool ShowNote(const NOTE_BOX &note) override;
    void Notify(unsigned code, int count, bool post) override;

  private:
    // Writes the notice line; the answer of a question (the default button when none is queued).
    bool Notice(const std::string &text, bool defaultAnswer);
    // The dialog library's table; null when headless or missing (a missing one gives its notice).
    const RQ36_UI_TABLE *Dialogs();

    const IDE_LINK *link_ = nullptr;
    CDriverLog *log_ = nullptr;
    CUiLink *ui_ = nullptr;
    std::deque<bool> answers_;
    RQ36Progress record_ = {};
    std::string progressText_;
};
