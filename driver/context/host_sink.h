// Where the driver's notices go: message boxes, OK/Cancel questions, text lines for the host's
// window and progress jobs. The driver library gives it the host's dialogs; tests record; the
// developer CLI prints.
#pragma once
#include <string>

enum class ProgressEvent { Start, Percent, Stop };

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
    // The connection to the target is lost (told once per loss; hosts without a window ignore it).
    virtual void ConnectionLost() {}
};

// The host reporter: progress jobs at the host.
class CIdeReporter {
  public:
    explicit CIdeReporter(HostSink &sink) : sink_(sink) {}
    void StartProgress(const std::string &text) { sink_.Progress(ProgressEvent::Start, 0, text); }
    void SetProgress(int percent) { sink_.Progress(ProgressEvent::Percent, percent > 100 ? 100 : percent, ""); }
    void StopProgress() { sink_.Progress(ProgressEvent::Stop, 100, ""); }
    // An error line of the host's output window.
    void Error(const std::string &text) { sink_.IdeText("*** Error: " + text + "\n"); }

  private:
    HostSink &sink_;
};
