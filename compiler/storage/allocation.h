// The module-level allocation pass at the end of parsing: every object of the module gets its
// segment and offset in the module's tables (module/segments.h), the functions without a body that
// are called get their externals, and the string literals and start-up tables their segments.
#pragma once

#include "base/records.h"

void AllocateVariable(Symbol *sym);
void PlaceConstObject(Symbol *sym);
// Whether a local of the space can lie in a per-function overlayable segment: DATA, IDATA, PDATA
// and XDATA, the RAM spaces whose local segments the linker overlays.
bool IsOverlayableSpace(uint8_t space);
// Offset of a local placed in a per-function class segment (space of the local, function name);
// the space is one that IsOverlayableSpace accepts.
uint32_t PlaceInClassSegment(Symbol *local, const char *function);
// A static local of the open function, placed when its block's homes are given.
void AllocateStaticLocal(Symbol *sym);
void AllocateSegments();
