/*
 * Plays script lines against the driver's dialogs from a repeating timer in Qt's event loop. Each
 * tick first answers a visible message box or file dialog and otherwise runs one line; a line
 * whose window is not there yet is put back for the next tick. A line that opens a modal dialog
 * blocks until it closes, while the dialog's own loop keeps the ticks coming, so steps nest and
 * share the line index, the wait clock and the count of open dialogs. A failed line does not stop
 * the script; it only turns the exit status to 1.
 */
#include "uidrive/ui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <cstring>

#include "hostapp/host_tool.h"

namespace {

// Set by the constructor and not reset, so CurrentUiDriver() may be used only while that CUiDriver
// lives; a second one would take its place.
CUiDriver *g_driver = nullptr;
// Object names of the buttons that "ok" and "cancel" look for before they fall back on accepting
// or rejecting the dialog.
constexpr const char *kOkControl = "1", *kCancelControl = "2";
constexpr int kViewCount = 2;

// The line's text after its first n words and the one blank after them, as typed (a text may end
// in blanks).
std::string TextAfter(const std::string &line, int n) {
    // For "set 101  a " and n = 2 the walk stops at index 7, the blank after 101, and the text
    // from index 8, " a ", keeps its other blanks. A line that ends with its nth word, or has
    // fewer, gives an empty text.
    size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at != std::string::npos) at = line.find_first_of(" \t", at);
    }
    return at == std::string::npos ? std::string() : line.substr(at + 1);
}

std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
        const size_t end = line.find_first_of(" \t\r", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // After the last word this is npos, from which the next search finds nothing, and the loop
        // ends.
        at = end;
    }
    return words;
}

// The text a control shows ("0"/"1" for a check box or radio button asked with one of these).
std::string ControlText(QWidget *w, const std::string &wanted) {
    // A checkable button asked with any other text falls through to its caption further down.
    if (auto *check = qobject_cast<QAbstractButton *>(w))
        if (check->isCheckable() && (wanted == "0" || wanted == "1")) return check->isChecked() ? "1" : "0";
    if (auto *edit = qobject_cast<QLineEdit *>(w)) return edit->text().toStdString();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) return edit->toPlainText().toStdString();
    if (auto *label = qobject_cast<QLabel *>(w)) return label->text().toStdString();
    if (auto *button = qobject_cast<QAbstractButton *>(w)) return button->text().toStdString();
    if (auto *combo = qobject_cast<QComboBox *>(w)) return combo->currentText().toStdString();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) return spin->text().toStdString();
    return std::string();
}

// Types the text into a control as a user does (the pages react to edits, not to set texts).
bool SetText(QWidget *w, const QString &text) {
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setFocus();
        edit->selectAll();
        // An empty text clears the field: everything is selected, and del() removes the selection.
        if (text.isEmpty())
            edit->del();
        else
            edit->insert(text);
        return true;
    }
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
        edit->setFocus();
        edit->selectAll();
        edit->insertPlainText(text);
        return true;
    }
    if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        bool ok = false;
        // The text is read in the base the box shows: "1F" is 31 in a hexadecimal box and a
        // failure in a decimal one. A number outside the box's range is clamped by setValue and
        // still counts as set.
        const int value = text.toInt(&ok, spin->displayIntegerBase());
        if (ok) spin->setValue(value);
        return ok;
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // This changes only the edit text; "choose" is the verb that picks an item of the list.
        combo->setEditText(text);
        return true;
    }
    return false;
}

} // namespace

CUiDriver *CurrentUiDriver() { return g_driver; }

CUiDriver::CUiDriver(HostTool &tool, std::vector<std::string> lines) : tool_(tool), lines_(std::move(lines)) {
    g_driver = this;
}

int CUiDriver::Exec() {
    // Queued before exec() starts the loop, so the first step runs inside it.
    QTimer::singleShot(0, [this] { Step(); });
    const int status = QApplication::exec();
    // Only Finish sets finished_; if something else ended the loop, the status would say nothing
    // about the script and the run counts as failed.
    if (finished_) return status;
    std::fprintf(stderr, "rq36ui-drive: the event loop ended before the script\n");
    return 1;
}

// Step has already queued the next tick when it calls this; finished_ makes that tick return at
// once.
void CUiDriver::Finish(bool ok) {
    finished_ = true;
    // Views closed by the last lines are deleted before the loop ends.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::exit(ok ? 0 : 1);
}

// Without a modal dialog this gives the last visible QDialog in Qt's list, whatever its place on
// the screen; a visible window of another kind is passed over.
QWidget *CUiDriver::TopWindow() const {
    if (QWidget *modal = QApplication::activeModalWidget()) return modal;
    QWidget *top = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog *>(w)) top = w;
    return top;
}

// The control of that name: in the modal dialog first, then in the other open windows; in each,
// a visible one first (ids repeat across the pages of a sheet).
QWidget *CUiDriver::Find(const QString &name) const {
    std::vector<QWidget *> windows;
    if (QWidget *modal = QApplication::activeModalWidget()) windows.push_back(modal);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != QApplication::activeModalWidget()) windows.push_back(w);
    for (QWidget *window : windows) {
        const QList<QWidget *> found = window->findChildren<QWidget *>(name);
        for (QWidget *w : found)
            if (w->isVisibleTo(window)) return w;
        // No match is visible, so the first one is used: a control on a page that is not in front
        // can still be set or read. A hidden match in an earlier window also wins over a visible
        // one in a later window.
        if (!found.isEmpty()) return found.first();
    }
    return nullptr;
}

// Handles one dialog per call. True uses up the tick, even when a file dialog is not ready to be
// answered, so no script line runs while a box is up. "answer" and "file" therefore have to come
// before the line that makes the box appear.
bool CUiDriver::AnswerBoxes() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            tool_.Line("BOX %s", box->text().toStdString().c_str());
            // An armed answer the box has no button for gives null, and the default button takes
            // over: "answer yes" on a box with only OK presses OK.
            QAbstractButton *button = boxAnswer != QMessageBox::NoButton ? box->button(boxAnswer) : nullptr;
            if (!button) button = box->defaultButton();
            if (!button) button = box->escapeButton();
            if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
            // Used up before the click, because the click can lead straight to another box, which
            // must not get the same answer.
            boxAnswer = QMessageBox::NoButton;
            if (button)
                button->click();
            else
                box->reject();
            return true;
        }
        if (auto *files = qobject_cast<QFileDialog *>(w)) {
            if (fileArmed) {
                // Answered only once the armed name is the dialog's selection: the dialog fills
                // its folder view after it appears, and an early answer keeps its default name.
                // A shown dialog gives its name field the focus, and selectFile leaves a focused
                // name field as it is: the focus goes first, whenever the dialog took it.
                const QString wanted = QFileInfo(QString::fromStdString(fileAnswer)).absoluteFilePath();
                // Otherwise accepting the name of an existing file in a save dialog would raise a
                // further question.
                files->setOption(QFileDialog::DontConfirmOverwrite);
                if (QWidget *focused = files->focusWidget()) focused->clearFocus();
                files->selectFile(wanted);
                const QStringList chosen = files->selectedFiles();
                // The name is not selected yet: fileArmed stays set and the next tick tries again.
                // Both sides are absolute paths, since the script may give a relative one.
                if (chosen.isEmpty() || QFileInfo(chosen.first()).absoluteFilePath() != wanted) return true;
                tool_.Line("FILE %s", fileAnswer.c_str());
                fileArmed = false;
                static_cast<QDialog *>(files)->accept(); // its own accept, reached through QDialog
            } else {
                tool_.Line("FILE cancelled");
                files->reject();
            }
            return true;
        }
    }
    return false;
}

bool CUiDriver::Open(const std::vector<std::string> &args) {
    const std::string what = args.empty() ? "" : args[0];
    if (what == "view") {
        const int view = args.size() > 1 ? std::atoi(args[1].c_str()) : -1;
        // The menu is tested before it is indexed, and a missing view number has become -1, which
        // the range check refuses.
        if (!tool_.menu || view < 0 || view >= kViewCount || !tool_.menu[view].open) {
            tool_.Line("RESULT open -1");
            std::fprintf(stderr, "rq36ui-drive: open view needs init first and a view 0 or 1\n");
            return false;
        }
        tool_.menu[view].open(&tool_.menu[view]);
        tool_.Line("RESULT open %d", tool_.menu[view].view->window ? 1 : 0);
        return true;
    }
    auto cap = tool_.Fn<RQ36DllLm3Cap>("DllLm3Cap");
    if (!cap || !tool_.Identify() || (what != "settings" && what != "options")) {
        tool_.Line("RESULT open -1");
        return false;
    }
    // The slot holds the host's option text as far as the driver reads it (RQ36_CAP_OPTIONS_MIN).
    std::vector<char> optionText(RQ36_CAP_OPTIONS_MIN, '\0');
    std::snprintf(optionText.data(), optionText.size(), "%.*s", static_cast<int>(optionText.size() - 1),
                  tool_.ide.targetOptions);
    // Copies give the record writable pointers that stay valid until the call returns; unlike the
    // option text, they are not copied back to the host.
    std::string driverPath = tool_.options.driver, project = tool_.options.project;
    RQ36CapabilityRecord record = {};
    record.slot[RQ36_CAP_SLOT_TOOL_PATH] = &driverPath[0];
    record.slot[RQ36_CAP_SLOT_OPTIONS] = optionText.data();
    record.slot[RQ36_CAP_SLOT_PROJECT] = &project[0];
    // The calls below block while the dialog is open, and the steps nested in them see a depth
    // above 0: they hold back host commands and do not finish the script. It is a count because a
    // nested line may open another dialog.
    ++openDepth_;
    uint32_t result = 0;
    if (what == "settings") {
        cap(RQ36_CAP_PROJECT_LOOKUP, &tool_.ide);
        result = cap(RQ36_CAP_SETTINGS_SHEET, &record);
    } else {
        result = cap(RQ36_CAP_OPTIONS, &record);
    }
    --openDepth_;
    // The option text the driver wrote back goes into the host's record.
    std::snprintf(tool_.ide.targetOptions, sizeof tool_.ide.targetOptions, "%s", optionText.data());
    tool_.Line("RESULT open %u", result);
    tool_.Line("OPTIONS %s", tool_.ide.targetOptions);
    // The line succeeds whatever value the driver returned; that value is only reported in RESULT.
    return true;
}

bool CUiDriver::Act(const std::vector<std::string> &args, const std::string &text, bool &failed) {
    const std::string &verb = args[0];
    if (verb == "shot") {
        QWidget *window = TopWindow();
        if (!window || args.size() < 2) return false;
        const std::string path = tool_.options.shots + "/" + args[1] + ".png";
        // The folder is made when missing; a picture that is not written is a failure, no SHOT.
        failed = !QDir().mkpath(QString::fromStdString(tool_.options.shots)) ||
                 !window->grab().save(QString::fromStdString(path));
        if (failed)
            std::fprintf(stderr, "rq36ui-drive: cannot write %s\n", path.c_str());
        else
            tool_.Line("SHOT %s", path.c_str());
        return true;
    }
    if (verb == "ok" || verb == "cancel") {
        QWidget *window = TopWindow();
        auto *dialog = qobject_cast<QDialog *>(window);
        if (!dialog) return false;
        const QList<QAbstractButton *> buttons =
            dialog->findChildren<QAbstractButton *>(verb == "ok" ? kOkControl : kCancelControl);
        // Several pages of a sheet may have a button of this name; only one on the page in front
        // is pressed.
        for (QAbstractButton *button : buttons)
            if (button->isVisibleTo(dialog)) {
                // The click may close the dialog, so nothing touches it afterwards.
                button->click();
                return true;
            }
        if (verb == "ok")
            dialog->accept();
        else
            dialog->reject();
        return true;
    }
    // The verbs from here on need an id, and waiting cannot supply one, so the line fails at once
    // instead of being retried. "set ID" without a text passes and clears the control.
    if (args.size() < 2) {
        failed = true;
        return true;
    }
    if (verb == "tab") {
        const QString page = "dlg" + QString::fromStdString(args[1]);
        // A page is known by its object name: "tab 109" brings up the page "dlg109", and only in a
        // tab widget that is visible now.
        for (QWidget *w : QApplication::topLevelWidgets())
            for (QTabWidget *tabs : w->findChildren<QTabWidget *>())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->objectName() == page && tabs->isVisible()) {
                        tabs->setCurrentIndex(i);
                        return true;
                    }
        return false;
    }
    QWidget *control = Find(QString::fromStdString(args[1]));
    if (!control) return false;
    if (verb == "set") {
        failed = !SetText(control, QString::fromStdString(text));
    } else if (verb == "click") {
        auto *button = qobject_cast<QAbstractButton *>(control);
        if (button) button->click();
        failed = !button;
    } else if (verb == "check") {
        auto *button = qobject_cast<QAbstractButton *>(control);
        // Clicked only when the state differs, or "check ID 1" would turn off a box that is
        // already on. A click also runs the page's clicked handlers, which setChecked would not.
        if (button && button->isChecked() != (text == "1")) button->click();
        failed = !button;
    } else if (verb == "choose") {
        auto *combo = qobject_cast<QComboBox *>(control);
        // The whole item text must match, upper and lower case included.
        const int index = combo ? combo->findText(QString::fromStdString(text)) : -1;
        if (index >= 0) {
            combo->setCurrentIndex(index);
            // Qt sends activated only for a choice made by the user, so handlers that listen for
            // it would miss setCurrentIndex alone.
            emit combo->activated(index);
        }
        failed = index < 0;
    } else if (verb == "expect") {
        // Compared once: a missing control is waited for, but a control that shows another text
        // fails the line immediately.
        const std::string shown = ControlText(control, text);
        failed = shown != text;
        tool_.Line("EXPECT %s %s", args[1].c_str(), failed ? ("\"" + shown + "\"").c_str() : "ok");
    }
    return true;
}

// The result counts only when retry stays false. Blank lines and lines starting with # succeed,
// and a word that is no window verb goes to the host tool.
bool CUiDriver::RunLine(const std::string &line, bool &retry) {
    static const char *const kActions[] = {"tab", "set", "click", "check", "choose", "expect", "shot", "ok", "cancel"};
    std::vector<std::string> args = Words(line);
    if (args.empty() || args[0][0] == '#') return true;
    const std::string &verb = args[0];
    if (verb == "answer") {
        const std::string a = args.size() > 1 ? args[1] : "";
        boxAnswer = a == "yes" ? QMessageBox::Yes : a == "no" ? QMessageBox::No : QMessageBox::Ok;
        return a == "yes" || a == "no" || a == "ok";
    }
    if (verb == "file") {
        fileAnswer = TextAfter(line, 1);
        fileArmed = true;
        return true;
    }
    if (verb == "open") return Open({args.begin() + 1, args.end()});
    for (const char *action : kActions)
        if (verb == action) {
            bool failed = false;
            retry = !Act(args, TextAfter(line, 2), failed);
            return !failed;
        }
    // The host's own commands wait until the dialogs that lines opened are closed.
    if (openDepth_ > 0) {
        // After an "ok" the blocked call may not have returned yet, so the line is tried again
        // until the depth is 0 or the wait runs out.
        retry = true;
        return true;
    }
    return tool_.Run(line);
}

void CUiDriver::Step() {
    if (finished_) return;
    // The next tick is queued before anything else: the line run below may block in a modal
    // dialog, whose loop needs this timer to go on with the script.
    QTimer::singleShot(kUiPollMs, [this] { Step(); });
    if (AnswerBoxes()) return;
    // The clock restarts only for a fresh line, so retries are measured from the first attempt.
    if (!waiting_) waited_.start();
    if (next_ >= lines_.size()) {
        if (openDepth_ == 0) return Finish(allDone_);
        // The script ended with a dialog open: it is closed after the wait, and the run fails.
        waiting_ = true;
        if (waited_.elapsed() < kUiWaitMs) return;
        std::fprintf(stderr, "rq36ui-drive: the script ended with a dialog open\n");
        allDone_ = false;
        if (auto *dialog = qobject_cast<QDialog *>(TopWindow())) dialog->reject();
        // A dialog still open after this one gets a full wait of its own.
        waiting_ = false;
        return;
    }
    // Read before the line runs, since steps nested in a blocking line restart the clock.
    const qint64 waitedMs = waited_.elapsed();
    waiting_ = false;
    // Moved on before the line runs, so that steps nested in a blocking line continue with the
    // following one instead of running this line again.
    const size_t index = next_++;
    bool retry = false;
    const bool ok = RunLine(lines_[index], retry);
    if (retry) {
        if (waitedMs < kUiWaitMs) {
            // Going back is sound because a line asks for a retry only when it has done nothing:
            // no nested step can have moved next_ in the meantime.
            next_ = index;
            waiting_ = true;
            return;
        }
        std::fprintf(stderr, "rq36ui-drive: no window for \"%s\"\n", lines_[index].c_str());
        allDone_ = false;
    } else if (!ok) {
        allDone_ = false;
    }
    // A nested step may have left this set while its line waited for a window; cleared, that line
    // starts a new wait.
    waiting_ = false;
}
