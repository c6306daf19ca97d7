// The parse pass's reader of the expanded text (work file 1): delivers one line of C text at a
// time to the lexer and consumes the control lines the preprocessor left (line marks,
// diagnostic lines, pragmas), keeping the current line and file for diagnostics.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/records.h"
#include "module/source_files.h"

constexpr size_t kAsmPrefixLength = 6; // "__asm "

extern char *ExpandedLine; // the current line (of any length), ending in '\n'
extern size_t ExpandedLineLen;
extern bool EndOfInput;
extern bool AsmStatementLine; // the line is an __asm statement of an asm block
extern uint32_t CurFileId;    // id of the file the current line belongs to

// Reads the next line of C text into ExpandedLine, or sets EndOfInput.
void ReadExpandedLine();

// Registers a file: kind 0 the object file, kind 1 a source file (made current, time-stamped).
SourceFileRec *RegisterSourceFile(const char *name, int kind);
// Handles the operand of a line mark: line number, quoted file name, optional "/skip state".
void ReadLineDirective(const char *text);
// Lists the source lines of the current file up to the current line.
void ListSourceUpTo();
void AddAsmBlock(uint16_t firstLine);
// The main source's name as the first line mark gave it (SourceName before any mark).
const char *MainSourceFileName();

// Reader state and registry back to their start (start of the parse pass, tests).
void ResetExpandedReader();
