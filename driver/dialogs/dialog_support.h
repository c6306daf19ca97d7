// What every dialog of RQ36Ui shares: texts by message key, control names and the modal results.
#pragma once
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class CJorvInfo;
struct UI_VIEW_RECORD;

inline QString Qs(const std::string &text) { return QString::fromStdString(text); }

// The key's text in the user's language; the control's resource text when the table lacks the key.
QString KeyText(const CJorvInfo &context, const char *key, const char *resourceText);

// The ids of every dialog's OK and Cancel buttons.
constexpr int kOkButton = 1, kCancelButton = 2;

// A number as the pages show it: "0x" and upper-case hexadecimal digits ("0x1F").
QString Hex(uint32_t value);

// Names a control by its dialog id (its objectName is the id) and returns it.
template <typename W> W *Named(W *widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// Names a dialog or page "dlg" followed by its dialog id.
void NameDialog(QWidget *dialog, int id);

// The driver's message box (OK) and Yes/No question (true for Yes), titled like every box of the
// driver.
void DriverMessage(QWidget *parent, const QString &text);
bool DriverQuestion(QWidget *parent, const QString &text);

// The two modeless views of the peripheral menu and their record (context/ui_abi.h): the window
// opens at the record's rectangle, or centred while its left is -1; while open, the host's
// current-dialog slot follows its activation; on closing, the record keeps the rectangle, both
// window words are cleared and the view lets go of the record (a closed view's object lives a
// little longer and must not touch the record or the host's slots).
void PlaceView(QWidget &view, const UI_VIEW_RECORD &record);
void ShowView(QWidget &view, UI_VIEW_RECORD &record);
void NoteViewActivation(QWidget &view, UI_VIEW_RECORD *record);
void ReleaseViewRecord(QWidget &view, UI_VIEW_RECORD *&record);
