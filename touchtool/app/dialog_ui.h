// How the core reaches the user through the windows: message boxes with the program's caption,
// file dialogs. Two test seams replace the dialogs: PALMORA_ANSWERS names a file of answers
// ("ID<TAB>yes|no" for questions by text id, "TITLE<TAB>PATH" for file and folder dialogs by title,
// each taken in order), and PALMORA_NOTICES names a file that records every message box
// ("notice|question<TAB>ID<TAB>TEXT") and every document or web page opened instead of showing
// them; a question then takes its answer from PALMORA_ANSWERS, else No.
#pragma once
#include <QString>
#include <QWidget>

#include <deque>
#include <map>
#include <string>

#include "core/user_interface.h"

namespace palmora {

// Test-seam answers read from a file, by key, each taken once in order.
class AnswerBook {
  public:
    // Reads "KEY<TAB>ANSWER" lines; a missing file gives no answers.
    void Load(const std::string &path);
    // The next answer for the key; false when there is none left.
    bool Take(const std::string &key, std::string &answer);

  private:
    std::map<std::string, std::deque<std::string>> answers_;
};

// Error codes of opening a document, as the shell reports them.
constexpr int kShellFileNotFound = 2;
constexpr int kShellPathNotFound = 3;
constexpr int kShellNoAssociation = 31;

class DialogUserInterface : public touchtool::UserInterface {
  public:
    // Reads the test seams from the environment.
    DialogUserInterface();
    // The window the dialogs belong to (none before the main window exists).
    void SetOwner(QWidget *owner) { owner_ = owner; }

    bool AskYesNo(const std::string &textId, const std::string &text, const std::string &caption) override;
    void Notify(const std::string &textId, const std::string &text, const std::string &caption,
                touchtool::NoticeIcon icon) override;
    std::string AskSavePath(const std::string &purposeId, const std::string &defaultExtension) override;
    // A file to open, for the dialog of that title; empty when cancelled.
    std::string AskOpenPath(const std::string &title, const std::string &filter);
    // A folder, for the dialog of that title; empty when cancelled.
    std::string AskFolder(const std::string &title);
    // Opens a document or a web page with the desktop's handler: 0, or the shell's error code
    // (kShellFileNotFound, kShellPathNotFound, kShellNoAssociation).
    int OpenDocument(const std::string &target);

    bool Recording() const { return !noticesPath_.empty(); }
    // The test seam's answer for a dialog of that title (recorded); false when there is none.
    bool AnsweredDialog(const std::string &title, std::string &answer);

  private:
    void Record(const std::string &kind, const std::string &id, const std::string &text);
    std::string AnsweredPath(const std::string &title, bool &answered);

    QWidget *owner_ = nullptr;
    std::string noticesPath_;
    AnswerBook answers_;
};

} // namespace palmora
