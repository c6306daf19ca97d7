// The parse pass's reader of the expanded text (work file 1): delivers one line of C text at a
// time to the lexer and consumes the control lines the preprocessor left (line marks,
// diagnostic lines, pragmas), keeping the current line and file for diagnostics.
#pragma once
#include <cstddef>

constexpr size_t kExpandedLineSize = 65524;

extern char ExpandedLine[kExpandedLineSize + 2];   // the current line, ending in '\n'
extern size_t ExpandedLineLen;
extern bool EndOfInput;

// Reads the next line of C text into ExpandedLine, or sets EndOfInput.
void ReadExpandedLine();
