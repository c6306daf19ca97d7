/*
 * Defines the source position; the file name starts empty, not null.
 */
#include "base/source_position.h"

uint16_t CurLine = 0;
const char *CurFileName = "";
int IncludeDepth = 0;
bool ActiveLine = true;
int BlockLevel = 0;
