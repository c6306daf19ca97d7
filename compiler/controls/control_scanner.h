// Scanning control lines (invocation, command file, #pragma) into words and arguments, and the
// placement and conflict rules of controls.
#pragma once
#include <string>

#include "controls/controls.h"

constexpr size_t kControlTextLimit = 8096; // longest normalised control text
constexpr size_t kControlBufferSize = 8192;

// Scanner state.
extern const char *ScanCursor;
extern char CurWord[257];
extern int CurWordLen;
extern char Terminator; // '\n' stands for every line end
extern bool ControlGiven[kMaxControlId + 1];
extern bool InvocationFlag;
extern bool PragmaFlag;
extern bool BeforeFirstToken;
extern bool LineIgnored;
extern bool DefineReading; // DEFINE keeps the case of names and values

// The normalised control text scanned so far (shown in fatal reports).
const char *CurrentControlText();
// Restarts the normalised control text with `preset`.
void ResetControlText(const char *preset);
size_t ControlTextLength();

// Scans the next word at the cursor (file-name mode keeps case and allows more characters).
void ScanWord(bool fileMode);

// Applies the controls of the line at the cursor.
void ParseControlLine();
// Applies the controls of one #pragma line.
void PragmaControls(const char *text);
// The control row of the current word; null for an unknown word in a #pragma.
const ControlRow *FindControl();

// Argument readers.
void RequireOpenParen();
void RequireCloseParen();
std::string ReadFileArg();
// The file argument when the control word ended with '(', else `current`.
std::string OptionalFileArg(const std::string &current);
unsigned long ParseNumber();
unsigned long OptionalNumberArg();
unsigned long RangedNumberArg(unsigned long min, unsigned long max);
// One element of a parenthesised list; `more` tells whether another element follows.
std::string ReadListItem(bool &more);
void CheckIdentifier(char first);
void CheckGeneralControl();

// Fatal type 0 with a row of the control-error table.
[[noreturn]] void ControlFatal(int row);

// Scanner and given flags back to their start state (for tests).
void ResetControlScanner();
