/*
 * Supplies looked-up texts and modal boxes, and keeps a modeless view in step with a record that
 * its caller owns. PlaceView and ShowView open the view, NoteViewActivation follows its focus, and
 * ReleaseViewRecord ends the link by nulling the caller's own pointer, so later activation calls
 * find no record and do nothing.
 */
#include "dialogs/dialog_support.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "context/jorv_info.h"
#include "context/ui_abi.h"

namespace {
constexpr const char *kBoxTitle = "RQ36Dll";
}

QString KeyText(const CJorvInfo &context, const char *key, const char *resourceText) {
    std::string text;
    if (!context.Folder().messages.GetMessageText(key, text)) return QString::fromUtf8(resourceText);
    return Qs(text);
}

void NameDialog(QWidget *dialog, int id) { dialog->setObjectName(QString("dlg%1").arg(id)); }

void DriverMessage(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Information, kBoxTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

bool DriverQuestion(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Question, kBoxTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void PlaceView(QWidget &view, const UI_VIEW_RECORD &record) {
    if (record.left != -1) {
        view.setGeometry(record.left, record.top, record.right - record.left, record.bottom - record.top);
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        view.move(screen->availableGeometry().center() - view.rect().center());
    }
}

void ShowView(QWidget &view, UI_VIEW_RECORD &record) {
    record.window = &view;
    if (record.hostWindow) *record.hostWindow = &view;
    view.show();
}

void NoteViewActivation(QWidget &view, UI_VIEW_RECORD *record) {
    if (record && record->currentDialog) *record->currentDialog = view.isActiveWindow() ? &view : nullptr;
}

void ReleaseViewRecord(QWidget &view, UI_VIEW_RECORD *&record) {
    if (!record) return;
    const QRect r = view.geometry();
    record->left = r.left();
    record->top = r.top();
    // Right and bottom are stored as left plus width and top plus height, because QRect::right()
    // is one less. Left 100 and width 400 store 500, which PlaceView turns back into 400.
    record->right = r.left() + r.width();
    record->bottom = r.top() + r.height();
    record->window = nullptr;
    if (record->hostWindow) *record->hostWindow = nullptr;
    // Another window may hold the slot by now, so it is cleared only while it still names this
    // view.
    if (record->currentDialog && *record->currentDialog == &view) *record->currentDialog = nullptr;
    record = nullptr;
}

// Upper-casing also raises the prefix, hence the replace: 31 goes through "0x1f" and "0X1F" to
// "0x1F".
QString Hex(uint32_t value) { return QString("0x%1").arg(value, 0, 16).toUpper().replace("0X", "0x"); }
