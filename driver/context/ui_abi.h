// The one table through which the driver reaches its dialogs. The dialogs live in the Qt library
// RQ36Ui.so in the driver folder, which the driver loads on the first dialog (context/ui_link.h);
// the library exports one C function, kUiEntryName, that returns this table. Both sides include
// this header; a table of another version or size is refused at loading.
#pragma once
#include <cstdint>

class CJorvInfo;

constexpr const char *kUiLibraryName = "RQ36Ui.so";
constexpr const char *kUiEntryName = "RQ36Ui_GetTable";
constexpr uint32_t kUiTableVersion = 1;

// Modal results of the dialogs (the select-mode dialog returns its own two values).
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;
constexpr int kSelectModeTargetSetup = 1;   // "Debug Dlg" checked
constexpr int kSelectModeSettingsSheet = 2; // "Config Word Dlg" checked

// The note box's types: 0 the ICE-mode note, 1 the application note, 2 the internal-RAM note.
constexpr int kNoteTypeIceMode = 0;
constexpr int kNoteTypeApplication = 1;
constexpr int kNoteTypeInternalRam = 2;

// The two views of the debugger's peripheral menu; they live in the host's event loop.
constexpr int kViewXram = 0;
constexpr int kViewTouchWatch = 1;

// A peripheral menu entry's dialog record, kept by the host side: the open view (null while
// closed), the view's last rectangle (left -1 until the view has been closed once) and the host's
// current-dialog location, which holds the view while it is active (null when the host has none).
struct UI_VIEW_RECORD {
    void *window;
    int left, top, right, bottom;
    void **currentDialog;
    void **hostWindow; // the view descriptor's window word, kept in step with `window` (or null)
};

extern "C" {

struct RQ36_UI_TABLE {
    uint32_t size;    // sizeof(RQ36_UI_TABLE) of the library's build
    uint32_t version; // kUiTableVersion of the library's build

    // The select-mode dialog: kSelectModeTargetSetup or kSelectModeSettingsSheet (Escape keeps
    // the checked box's value).
    int (*RunSelectModeDialog)(CJorvInfo *context);
    // The Target Setup dialog on the target options record's three words (port, baud rate, option
    // flags), changed in place; kDialogOk or kDialogCancel.
    int (*RunTargetSetupDialog)(CJorvInfo *context, int *port, int *baud, int *flags);
    // The settings sheet with every page of the driver context; kDialogOk after its OK step, else
    // kDialogCancel.
    int (*RunSettingsSheet)(CJorvInfo *context);
    // The Smart Option window on the driver context's chip record; kDialogOk or kDialogCancel.
    int (*RunSmartOptionDialog)(CJorvInfo *context);
    // The note box (OK only, with an optional "do not show" check box); returns 1 when the check
    // box was checked at OK, else 0.
    int (*ShowNoteDialog)(const char *title, const char *message, const char *checkText, int showCheck, int type);
    // The HostSink's dialog form: a message box (OK), and a Yes/No question (1 for Yes).
    void (*ShowMessage)(const char *text);
    int (*AskYesNo)(const char *text);
    // Opens the view when it is closed, closes it when it is open; returns 1 when the view is open
    // afterwards.
    int (*ToggleView)(CJorvInfo *context, int view, UI_VIEW_RECORD *record);
};

// The library's one export.
typedef const RQ36_UI_TABLE *(*RQ36UiGetTableFn)(void);

} // extern "C"
