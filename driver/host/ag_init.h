// AG_Init: the host's feature, item and execute codes, and the target initialisation that starts
// debugging; the peripheral menu table the IDE gets with item 7.
#pragma once
#include <cstdint>

#include "host/driver_session.h"

uint32_t AgInitCall(DriverSession &s, uint16_t code, void *vp);

// The text line AG_Init sends the host's window when a call fails.
constexpr const char *kAgInitFailedText = "FAIL : the driver could not do it: the messages before say why\n";

// The target initialisation of AG_INITFEATURES: 0 ready, else the failing step's result.
uint32_t InitTargetForDebug(DriverSession &s);

// The views of the peripheral menu table: each update function, then each open view closed.
void UpdatePeripheralViews();
void ClosePeripheralViews();
