// Loads that step their variable (x++, --x) of long, float and generic-pointer values, for the
// load handlers of those widths.
#pragma once

void GenSteppedLongLoad();
void GenSteppedFloatLoad();
void GenSteppedPointerLoad();
