// The module's source files and asm blocks as the parse pass's reader of the expanded text
// registers them, for the listing, the object module's records and the SRC file.
#pragma once
#include <cstdint>

#include "base/records.h"

extern SourceFileRec *SourceFiles; // registry of the module's files
extern AsmBlockRec *AsmBlocks;     // asm blocks outside function bodies
extern uint32_t MainLineCount;     // lines read while in the main file (the SRC writer uses it)
