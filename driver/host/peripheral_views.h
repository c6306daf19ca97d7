// The open and close functions of the peripheral menu's two views (the touch-key watch and the
// external RAM display). The views are windows of the dialog library; the menu table's entries
// reach the loaded driver through the session that handed the table to the host.
#pragma once
#include "rq36_host_abi.h"

struct DriverSession;

// The session whose dialog library and driver context the views use (set when the host takes the
// menu table).
void BindPeripheralViews(DriverSession &s);

// Menu entry functions: open the view when it is closed, close it when it is open.
void OpenTouchWatchView(RQ36MenuEntry *entry);
void OpenXramView(RQ36MenuEntry *entry);
// Descriptor close functions.
void CloseTouchWatchView(RQ36PeripheralView *view);
void CloseXramView(RQ36PeripheralView *view);
