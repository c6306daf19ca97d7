// How the core reaches its user: questions and notices by text id, the build output window,
// the download progress display and the paths the user chooses. The window program answers with
// dialogs, tkcore from its command line, tests from tables.
#pragma once
#include <string>

namespace touchtool {

// The icon of a notice or question, as the message boxes show it.
enum class NoticeIcon { Information, Warning, Error, Question };

class UserInterface {
  public:
    virtual ~UserInterface() = default;
    // A yes/no question. `textId` names it (the language text id, or a fixed id for texts that
    // have none); `text` and `caption` are what a dialog shows. True for Yes.
    virtual bool AskYesNo(const std::string &textId, const std::string &text, const std::string &caption) = 0;
    // A notice with an OK button.
    virtual void Notify(const std::string &textId, const std::string &text, const std::string &caption,
                        NoticeIcon icon) = 0;
    // A path to save a file to, for the purpose named by `purposeId`; empty when cancelled.
    virtual std::string AskSavePath(const std::string &purposeId, const std::string &defaultExtension) = 0;
};

// The build output window: one coloured line per call (levels 0 to 6, Part of LogOutput).
class BuildOutput {
  public:
    virtual ~BuildOutput() = default;
    virtual void AppendLine(int level, const std::string &line) = 0;
    virtual void Clear() = 0;
    // The whole text shown so far (the tuning page's build error box quotes it).
    virtual std::string Text() const = 0;
};

// The progress bar and label of the page that started a download (host callback code 2).
class DownloadProgress {
  public:
    virtual ~DownloadProgress() = default;
    // job 1 start (range 0..100, shown), 2 stop (hidden), 3 position; `text` is the record's text.
    virtual void Update(int job, int percent, const std::string &text) = 0;
};

} // namespace touchtool
