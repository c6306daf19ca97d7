/*
 * Carries the driver's notices, text lines, progress and notifications to stderr, the log, the
 * host window and the host callback. The constructor queues preset answers, which notices then use
 * up. Window and callback are fetched through the attached link block at each call, so without
 * Attach nothing reaches the host, though notices still go to stderr.
 */
#include "host/library_sink.h"

#include <cstdio>
#include <cstdlib>

#include "emulink/driver_log.h"

namespace {

// The answer of one item of RQ36_NOTICE_ANSWERS; false for an item that is neither.
bool ParseAnswer(const std::string &item, bool &answer) {
    // The match is exact: "Yes" or " no" with a blank is refused.
    if (item == "yes" || item == "y" || item == "ok")
        answer = true;
    else if (item == "no" || item == "n" || item == "cancel")
        answer = false;
    else
        return false;
    return true;
}

} // namespace

LibraryHostSink::LibraryHostSink() {
    const char *answers = std::getenv(kNoticeAnswersVariable);
    std::string list = answers ? answers : "";
    size_t at = 0;
    while (at < list.size()) {
        size_t comma = list.find(',', at);
        // The last item has no comma, so the end of the list closes it. In "yes,,no" the empty
        // middle item is reported and skipped, leaving two answers queued.
        if (comma == std::string::npos) comma = list.size();
        bool answer = false;
        if (ParseAnswer(list.substr(at, comma - at), answer))
            answers_.push_back(answer);
        else
            std::fprintf(stderr, "%s%s: \"%s\" is neither yes nor no\n", kNoticePrefix, kNoticeAnswersVariable,
                         list.substr(at, comma - at).c_str());
        at = comma + 1;
    }
}

bool LibraryHostSink::Notice(const std::string &text, bool defaultAnswer) {
    std::fprintf(stderr, "%s%s\n", kNoticePrefix, text.c_str());
    std::fflush(stderr);
    if (log_) log_->Write(kNoticePrefix + text + "\n");
    // Queued answers are taken oldest first; the default applies once they run out.
    if (answers_.empty()) return defaultAnswer;
    bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

// A message box has one button: its answer is not asked for.
void LibraryHostSink::ShowMessage(const std::string &text) { Notice(text, true); }

// OK is the default button of the driver's questions.
bool LibraryHostSink::AskOkCancel(const std::string &text) { return Notice(text, true); }

// The note's check box starts unchecked: by default the note shows again next time; an answer
// "yes" checks it.
bool LibraryHostSink::ShowNote(const NOTE_BOX &note) { return Notice(note.title + note.message, false); }

void LibraryHostSink::IdeText(const std::string &text) {
    // Leaves room for the closing NUL, so text and terminator together fit RQ36_TEXT_BUFFER_SIZE.
    // The log gets the same cut line.
    std::string line = text.size() >= RQ36_TEXT_BUFFER_SIZE ? text.substr(0, RQ36_TEXT_BUFFER_SIZE - 1) : text;
    if (log_) log_->Write(line + "\n");
    RQ36HostWindow *window = link_ ? link_->Window() : nullptr;
    if (!window || !window->send) return;
    uintptr_t wparam = link_->DownloadTextOn() ? RQ36_MSG_DOWNLOAD_TEXT : RQ36_MSG_TEXT;
    window->send(window->context, link_->Message(), wparam, reinterpret_cast<intptr_t>(line.c_str()));
}

void LibraryHostSink::Progress(ProgressEvent event, int percent, const std::string &text) {
    RQ36HostCallback callback = link_ ? link_->Callback() : nullptr;
    if (event == ProgressEvent::Start) {
        // Kept in a member because the text given with Start is the one that later Percent and
        // Stop records point to.
        progressText_ = text;
        if (log_) log_->Write(text + "\n");
    } else if (event == ProgressEvent::Percent && log_) {
        log_->Printf("SetProgress = %d %% \n", percent);
    }
    if (!callback) return;
    record_.job = event == ProgressEvent::Start     ? RQ36_PROGRESS_START
                  : event == ProgressEvent::Percent ? RQ36_PROGRESS_PERCENT
                                                    : RQ36_PROGRESS_STOP;
    // Stop leaves the last value in place: a job stopped after 70 reports 70 again.
    if (event != ProgressEvent::Stop) record_.percent = percent;
    record_.lower = RQ36_PROGRESS_LOWER;
    record_.upper = RQ36_PROGRESS_UPPER;
    // Set again at each call, since a new Start text may move the string's storage.
    record_.text = progressText_.c_str();
    callback(RQ36_CB_PROGRESS, &record_);
}

void LibraryHostSink::Notify(unsigned code, int count, bool post) {
    RQ36HostWindow *window = link_ ? link_->Window() : nullptr;
    if (!window) return;
    // A zero or negative count sends nothing. If the window lacks the chosen function, the
    // notification is dropped without trying the other one.
    for (int i = 0; i < count; ++i) {
        if (post && window->post)
            window->post(window->context, link_->Message(), code, 0);
        else if (!post && window->send)
            window->send(window->context, link_->Message(), code, 0);
    }
}
