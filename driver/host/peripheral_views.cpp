#include "host/peripheral_views.h"

#include "context/ui_link.h"
#include "host/driver_session.h"

namespace {

// The host calls the menu's functions without a context: the one driver's session.
DriverSession *g_viewSession = nullptr;
// The dialog library's records of the two views, by view number (the windows' rectangles live
// here between openings).
UI_VIEW_RECORD g_records[] = {{nullptr, -1, -1, -1, -1, nullptr, nullptr}, {nullptr, -1, -1, -1, -1, nullptr, nullptr}};

const RQ36_UI_TABLE *Dialogs(DriverSession &s) {
    std::string notice;
    const RQ36_UI_TABLE *table = s.ui ? s.ui->Table(notice) : nullptr;
    if (!notice.empty()) s.ctx.ShowMessage(notice);
    return table;
}

void Toggle(int uiView, RQ36PeripheralView *view) {
    if (!g_viewSession || !view) return;
    UI_VIEW_RECORD &record = g_records[uiView];
    record.currentDialog = static_cast<void **>(g_viewSession->link.activeWindowSlot);
    record.hostWindow = &view->window;
    if (const RQ36_UI_TABLE *table = Dialogs(*g_viewSession)) table->ToggleView(&g_viewSession->ctx, uiView, &record);
}

// Closes the view when its window is open, and clears the descriptor's first two words.
void Close(int uiView, RQ36PeripheralView *view) {
    if (!view) return;
    if (g_records[uiView].window) Toggle(uiView, view);
    view->reserved0 = 0;
    view->window = nullptr;
}

} // namespace

void BindPeripheralViews(DriverSession &s) { g_viewSession = &s; }

void OpenTouchWatchView(RQ36MenuEntry *entry) {
    if (entry) Toggle(kViewTouchWatch, entry->view);
}
void OpenXramView(RQ36MenuEntry *entry) {
    if (entry) Toggle(kViewXram, entry->view);
}
void CloseTouchWatchView(RQ36PeripheralView *view) { Close(kViewTouchWatch, view); }
void CloseXramView(RQ36PeripheralView *view) { Close(kViewXram, view); }
