// Loads that step their variable (x++, --x) of long, float and generic-pointer values, for the
// load handlers of those widths.
#pragma once

void GenSteppedLongLoad();
void GenSteppedFloatLoad();
void GenSteppedPointerLoad();
// The current ADDTO of a generic-pointer variable that no in-line form reaches (through a generic
// pointer, or in XDATA through an address register or at a frame place): the routine that steps
// it before the load, its result unused.
void StepPointerVariable();
