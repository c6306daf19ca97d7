/*
 * Shows a modeless window whose four edits write each accepted keystroke straight into fields_, so
 * those strings, not the widgets, are what OK works on. The constructor loads them through the
 * context; accept() has them checked and starts the monitor from the result. OK, Cancel and the
 * toggle all go through close(), and closeEvent gives up the host's view record before Qt deletes
 * the object.
 */
#include "dialogs/touch_watch_dlg.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "context/jorv_info.h"
#include "context/ui_abi.h"
#include "dialogs/dialog_support.h"
#include "host/reporting.h"

namespace {

constexpr int kTouchWatchDialog = 5127, kNameField = 39502, kChannelField = 5039, kBitsField = 5040, kValueField = 5045;

constexpr const char *kNote = "Note:\n1. Any touch key channel on ICE pins(maybe P1.2/P1.3) cannot be enabled.\n"
                              "2. Press OK, user code will auto freerun and ignore any break point.";
constexpr const char *kExamples = "8-bit data: one byte {TKDL[7:0]} per channel\n"
                                  "11-bit data: two bytes per channel, {5'b00000, TKOVF, TKDH} then {TKDL[7:0]}";

// Puts the previous text back when the new one is refused.
void Filter(QLineEdit *edit, std::string &kept, bool (*accepts)(const std::string &)) {
    // textEdited fires for typing but not for setText, so putting the old text back does not run
    // this handler again. kept is held by reference and must live as long as the edit; here it is
    // a member of the dialog that owns the edit.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, &kept, accepts](const QString &text) {
        const std::string typed = text.toStdString();
        if (accepts(typed))
            kept = typed;
        else
            edit->setText(QString::fromStdString(kept));
    });
}

// The limit counts UTF-8 bytes, not characters: an "é" uses two.
bool NameFits(const std::string &text) { return text.size() <= kTouchNameMaxBytes; }
bool AnyText(const std::string &) { return true; }

} // namespace

CTouchWatchDlg::CTouchWatchDlg(CJorvInfo &context, UI_VIEW_RECORD &record, QWidget *parent)
    : QDialog(parent), context_(context), record_(&record), fields_(LoadTouchWatchFields(context)) {
    NameDialog(this, kTouchWatchDialog);
    setWindowTitle("Key-in symbol name for watch");
    setAttribute(Qt::WA_DeleteOnClose);
    name_ = Named(new QLineEdit, kNameField);
    channels_ = Named(new QLineEdit, kChannelField);
    bits_ = Named(new QLineEdit, kBitsField);
    value_ = Named(new QLineEdit, kValueField);
    name_->installEventFilter(this);
    Filter(name_, fields_.name, NameFits);
    Filter(channels_, fields_.channels, IsTouchChannelText);
    Filter(bits_, fields_.bits, AnyText);
    Filter(value_, fields_.value, AnyText);
    auto *buttons = new QDialogButtonBox;
    Named(buttons->addButton(QDialogButtonBox::Ok), kOkButton);
    Named(buttons->addButton(QDialogButtonBox::Cancel), kCancelButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Symbol name or address (ex: i:0x20, x:0xFF00) :"), 0, 0, 1, 2);
    grid->addWidget(name_, 1, 0, 1, 2);
    grid->addWidget(new QLabel("Total TK channels : 0x"), 2, 0);
    grid->addWidget(channels_, 2, 1);
    grid->addWidget(new QLabel("TK data bits(8 or 11) :"), 3, 0);
    grid->addWidget(bits_, 3, 1);
    grid->addWidget(new QLabel("TK Value:"), 4, 0);
    grid->addWidget(value_, 4, 1);
    grid->addWidget(new QLabel(kExamples), 5, 0, 1, 2);
    grid->addWidget(new QLabel(kNote), 6, 0, 1, 2);
    grid->addWidget(buttons, 7, 0, 1, 2);
    ShowFields();
    adjustSize();
    PlaceView(*this, record);
}

void CTouchWatchDlg::ShowFields() {
    name_->setText(Qs(fields_.name));
    channels_->setText(Qs(fields_.channels));
    bits_->setText(Qs(fields_.bits));
    value_->setText(Qs(fields_.value));
}

bool CTouchWatchDlg::eventFilter(QObject *watched, QEvent *event) {
    // The field may hold a notice instead of a name; it goes when the user enters the edit. Both
    // copies are cleared because clear() emits no textEdited and would leave the string behind.
    if (watched == name_ && event->type() == QEvent::FocusIn && IsTouchNameNotice(fields_.name)) {
        fields_.name.clear();
        name_->clear();
    }
    return QDialog::eventFilter(watched, event);
}

void CTouchWatchDlg::accept() {
    TOUCH_WATCH_START start;
    // After a refusal the window stays open and the edits are refilled, so they show what fields_
    // holds after the check.
    if (!AcceptTouchWatch(context_, fields_, start)) {
        ShowFields();
        return;
    }
    StartTouchMonitor(context_, start.address, start.channels, start.width, start.kind);
    close();
}

// Escape arrives here as well as Cancel.
void CTouchWatchDlg::reject() { close(); }

void CTouchWatchDlg::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ActivationChange) NoteViewActivation(*this, record_);
    QDialog::changeEvent(event);
}

// Every way of closing ends here; the dialog's own close handling would reject, which closes.
void CTouchWatchDlg::closeEvent(QCloseEvent *event) {
    ReleaseViewRecord(*this, record_);
    event->accept();
}

bool ToggleTouchWatch(CJorvInfo &context, UI_VIEW_RECORD &record) {
    // A set window pointer means open, and the cast needs it to be this view's own record.
    if (record.window) {
        static_cast<CTouchWatchDlg *>(record.window)->close();
        return false;
    }
    // Nothing here deletes the dialog: WA_DeleteOnClose does.
    ShowView(*new CTouchWatchDlg(context, record), record);
    return true;
}
