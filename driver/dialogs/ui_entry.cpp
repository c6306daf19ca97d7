// RQ36Ui.so's one export: the dialog table of context/ui_abi.h. Every entry makes sure a Qt
// application exists: a host with windows (Palmora) has one; for a console host the library makes
// one, which lives as long as the process (the library is never unloaded).
#include <QApplication>

#include "context/ui_abi.h"
#include "dialogs/dialog_support.h"
#include "dialogs/more_dialogs.h"
#include "dialogs/setting_sheet.h"
#include "dialogs/small_dialogs.h"
#include "dialogs/smart_option_dlg.h"
#include "dialogs/touch_watch_dlg.h"

namespace {

void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "RQ36Dll";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

int Result(int code) { return code == QDialog::Accepted ? kDialogOk : kDialogCancel; }

int RunSelectModeDialog(CJorvInfo *context) {
    EnsureApplication();
    CSelectModeDlg dialog(*context);
    dialog.exec();
    return dialog.Result();
}

int RunTargetSetupDialog(CJorvInfo *context, int *port, int *baud, int *flags) {
    EnsureApplication();
    CTargetSetupDlg dialog(*context, *port, *baud, *flags);
    return Result(dialog.exec());
}

int RunSettingsSheet(CJorvInfo *context) {
    EnsureApplication();
    CSettingSheet sheet(*context);
    return Result(sheet.exec());
}

int RunSmartOptionDialog(CJorvInfo *context) {
    EnsureApplication();
    CSmartOptionDlg dialog(*context);
    return Result(dialog.exec());
}

int ShowNoteDialog(const char *title, const char *message, const char *checkText, int showCheck, int type) {
    EnsureApplication();
    CNoteDlg dialog(QString::fromUtf8(title), QString::fromUtf8(message), QString::fromUtf8(checkText), showCheck != 0,
                    type);
    dialog.exec();
    return dialog.Checked() ? 1 : 0;
}

void ShowMessage(const char *text) {
    EnsureApplication();
    DriverMessage(nullptr, QString::fromUtf8(text));
}

int AskYesNo(const char *text) {
    EnsureApplication();
    return DriverQuestion(nullptr, QString::fromUtf8(text)) ? 1 : 0;
}

// The XRAM view and the touch-key watch.
int ToggleView(CJorvInfo *context, int view, UI_VIEW_RECORD *record) {
    EnsureApplication();
    if (!record) return 0;
    if (view == kViewXram) return ToggleXramView(*context, *record) ? 1 : 0;
    if (view == kViewTouchWatch) return ToggleTouchWatch(*context, *record) ? 1 : 0;
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const RQ36_UI_TABLE *RQ36Ui_GetTable() {
    static const RQ36_UI_TABLE table = {
        sizeof(RQ36_UI_TABLE),
        kUiTableVersion,
        RunSelectModeDialog,
        RunTargetSetupDialog,
        RunSettingsSheet,
        RunSmartOptionDialog,
        ShowNoteDialog,
        ShowMessage,
        AskYesNo,
        ToggleView,
    };
    return &table;
}
