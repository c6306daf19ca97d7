/*
 * Defines the parse registries: both lists start empty, the count at zero.
 */
#include "module/source_files.h"

SourceFileRec *SourceFiles = nullptr;
AsmBlockRec *AsmBlocks = nullptr;
uint32_t MainLineCount = 0;
