// Where the compiler is in the source: the current line and file that every diagnostic prints,
// and the include depth, active-line state and block level that the listing shows.
#pragma once
#include <cstdint>

extern uint16_t CurLine;        // current source line
extern const char *CurFileName; // file the current line belongs to
extern int IncludeDepth;        // 1 for the main file, more inside include files
extern bool ActiveLine;         // false inside an inactive conditional group
extern int BlockLevel;          // block nesting level shown in the listing
