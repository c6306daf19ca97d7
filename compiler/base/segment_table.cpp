/*
 * Defines the module's segment table, empty at start, and its totals.
 */
#include "base/records.h"

SegRec *SegmentTable[kMaxSegments];
uint16_t SegmentCount = 0;
uint32_t ModuleCodeSize = 0;
uint32_t ModuleConstSize = 0;
