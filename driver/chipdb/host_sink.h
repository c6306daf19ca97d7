// Where the driver's notices go: message boxes, OK/Cancel questions, the one-time note box, text
// lines for the host's window, progress jobs and window notifications. The driver library gives
// it the host's link and dialogs (or prints notices when headless); tests record; the developer
// CLI prints.
#pragma once
#include <string>

enum class ProgressEvent { Start, Percent, Stop };

// What a one-time note shows: its title, its text and the text of its "do not show" check box.
struct NOTE_BOX {
    std::string title, message, checkText;
    int type = 0; // 0 ICE-mode note, 1 application note, 2 internal-RAM note
};

class HostSink {
  public:
    virtual ~HostSink() = default;
    // A message box with the text (the driver waits until it is closed).
    virtual void ShowMessage(const std::string &text) = 0;
    // An OK/Cancel (or Yes/No) question; true for OK/Yes.
    virtual bool AskOkCancel(const std::string &text) = 0;
    // A text line for the host's output window.
    virtual void IdeText(const std::string &text) = 0;
    // A progress job: started with a text, a percentage (0-100), stopped.
    virtual void Progress(ProgressEvent event, int percent, const std::string &text) = 0;
    // A note box with a "do not show next time" check box; true when the user checked it.
    virtual bool ShowNote(const NOTE_BOX &note) {
        ShowMessage(note.title + note.message);
        return false;
    }
    // `count` window messages with wparam `code` to the host (posted or sent).
    virtual void Notify(unsigned, int, bool) {}
};

// The host reporter: progress jobs and text lines at the host.
class CIdeReporter {
  public:
    explicit CIdeReporter(HostSink &sink) : sink_(sink) {}
    void StartProgress(const std::string &text) { sink_.Progress(ProgressEvent::Start, 0, text); }
    void SetProgress(int percent) { sink_.Progress(ProgressEvent::Percent, percent > 100 ? 100 : percent, ""); }
    void StopProgress() { sink_.Progress(ProgressEvent::Stop, 100, ""); }
    void Print(const std::string &text) { sink_.IdeText(text); }
    void Error(const std::string &text) { sink_.IdeText("*** Error: " + text + "\n"); }
    void Notify(unsigned code, int count, bool post) { sink_.Notify(code, count, post); }

  private:
    HostSink &sink_;
};
