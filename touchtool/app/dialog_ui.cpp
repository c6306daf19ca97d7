/*
 * Puts questions, notices, path requests and documents before the user through Qt, or works from
 * prepared answers and a record file named in the environment. Questions and path requests first
 * try AnswerBook, and an answer found there is used whether or not recording is on. With recording
 * on and no answer left, no dialog appears and the reply is No or an empty path. Only when neither
 * applies does a dialog open. Record appends one tab-separated line per event.
 */
#include "app/dialog_ui.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "output_file.h"

namespace palmora {

using touchtool::NoticeIcon;

void AnswerBook::Load(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // A trailing carriage return would otherwise become part of the answer. Only the first tab
        // splits the line, so an answer may itself hold tabs; lines without a tab are skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        answers_[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
}

// A failed call leaves answer untouched, which is why AnsweredPath returns an empty path in that
// case.
bool AnswerBook::Take(const std::string &key, std::string &answer) {
    auto it = answers_.find(key);
    if (it == answers_.end() || it->second.empty()) return false;
    answer = it->second.front();
    it->second.pop_front();
    return true;
}

DialogUserInterface::DialogUserInterface() {
    if (const char *notices = std::getenv("PALMORA_NOTICES")) noticesPath_ = notices;
    if (const char *answers = std::getenv("PALMORA_ANSWERS")) answers_.Load(answers);
}

// The record is what a test reads in place of the box: a line that cannot be appended whole (a
// full disk, a file-size limit, a folder that is not there) is taken back off the file and goes to
// the standard error with the reason, so that no notice is lost unseen.
void DialogUserInterface::Record(const std::string &kind, const std::string &id, const std::string &text) {
    const std::string line = kind + '\t' + id + '\t' + text + '\n';
    int failure = 0;
    const int fd = ::open(noticesPath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        failure = errno;
    } else {
        struct stat before {};
        const bool sized = ::fstat(fd, &before) == 0;
        failure = platform::WriteAll(fd, line);
        // Without a successful fstat, before.st_size may still be its initial 0, and truncating to
        // that would empty the whole file, so the rollback is skipped.
        if (failure != 0 && sized && ::ftruncate(fd, before.st_size) != 0) failure = errno;
        // close can report a late write error; it counts only if nothing failed earlier, so the
        // first cause is kept.
        if (::close(fd) != 0 && failure == 0) failure = errno;
    }
    if (failure != 0)
        std::fprintf(stderr, "Palmora: %s: cannot be written: %s; the record: %s", noticesPath_.c_str(),
                     std::strerror(failure), line.c_str());
}

bool DialogUserInterface::AskYesNo(const std::string &textId, const std::string &text, const std::string &caption) {
    std::string answer;
    if (answers_.Take(textId, answer)) {
        if (Recording()) Record("question", textId, text);
        // Only the exact text "yes" agrees; any other answer, such as "YES", means No.
        return answer == "yes";
    }
    if (Recording()) {
        Record("question", textId, text);
        return false;
    }
    return QMessageBox::question(owner_, QString::fromStdString(caption), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void DialogUserInterface::Notify(const std::string &textId, const std::string &text, const std::string &caption,
                                 NoticeIcon icon) {
    if (Recording()) {
        Record("notice", textId, text);
        return;
    }
    QMessageBox::Icon boxIcon = icon == NoticeIcon::Error      ? QMessageBox::Critical
                                : icon == NoticeIcon::Warning  ? QMessageBox::Warning
                                : icon == NoticeIcon::Question ? QMessageBox::Question
                                                               : QMessageBox::Information;
    QMessageBox box(boxIcon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, owner_);
    box.exec();
}

// The record holds the title and the answer given; a dialog without an answer leaves no line.
bool DialogUserInterface::AnsweredDialog(const std::string &title, std::string &answer) {
    if (!answers_.Take(title, answer)) return false;
    if (Recording()) Record("dialog", title, answer);
    return true;
}

// answered is kept apart from the path because an answer may itself be empty: a title followed by
// a tab and nothing else acts as a cancelled dialog.
std::string DialogUserInterface::AnsweredPath(const std::string &title, bool &answered) {
    std::string path;
    answered = AnsweredDialog(title, path);
    return path;
}

std::string DialogUserInterface::AskSavePath(const std::string &purposeId, const std::string &defaultExtension) {
    bool answered = false;
    // purposeId serves both as the key of the answer and as the title of the real dialog.
    std::string path = AnsweredPath(purposeId, answered);
    if (answered || Recording()) return path;
    const QString filter = QString("*.%1").arg(QString::fromStdString(defaultExtension));
    return QFileDialog::getSaveFileName(owner_, QString::fromStdString(purposeId), QString(), filter).toStdString();
}

std::string DialogUserInterface::AskOpenPath(const std::string &title, const std::string &filter) {
    bool answered = false;
    std::string path = AnsweredPath(title, answered);
    if (answered || Recording()) return path;
    return QFileDialog::getOpenFileName(owner_, QString::fromStdString(title), QString(),
                                        QString::fromStdString(filter))
        .toStdString();
}

std::string DialogUserInterface::AskFolder(const std::string &title) {
    bool answered = false;
    std::string path = AnsweredPath(title, answered);
    if (answered || Recording()) return path;
    return QFileDialog::getExistingDirectory(owner_, QString::fromStdString(title)).toStdString();
}

int DialogUserInterface::OpenDocument(const std::string &target) {
    const QString text = QString::fromStdString(target);
    const bool web = text.contains("://");
    // A missing file in an existing folder gives 2, a missing folder gives 3. This check comes
    // before the recording branch, so a recorded run gets the same codes, and a missing file
    // leaves no line.
    if (!web && !QFileInfo::exists(text))
        return QFileInfo(text).absoluteDir().exists() ? kShellFileNotFound : kShellPathNotFound;
    if (Recording()) {
        Record("open", "", target);
        return 0;
    }
    // Plain paths go through fromLocalFile because characters such as # or ? in a file name would
    // otherwise be read as parts of a URL.
    return QDesktopServices::openUrl(web ? QUrl(text) : QUrl::fromLocalFile(text)) ? 0 : kShellNoAssociation;
}

} // namespace palmora
