// What the invocation gives the phases: the scanner's state (its position and echo text are what a
// command-line error shows), the names the make-information record takes, the bank groups of the
// input list and the folder of the default libraries.
#pragma once
#include <cstdint>
#include <string>

#include "fennic.h"

constexpr size_t kTokenLimit = 255;

// The scanner's state, read by the control parser and the command-line error details.
struct ScannerState {
    std::string text;    // the command text being parsed
    size_t position = 0; // next character of the text
    char token[kTokenLimit + 1] = {};
    int tokenLength = 0;
    char delimiter = 0; // the character that ended the last token
    bool fileNameMode = false;
    bool parenMode = false; // a file argument in parentheses: taken up to its ')'
    std::string echo;       // normalised copy of what was read
    char lastEchoDelimiter = 0;
};
extern ScannerState Scan;

// Values the make-information record of the absolute module takes from the invocation.
extern std::string ProgramName;     // program file name up to its first '.', upper case
extern std::string ArgumentText;    // the arguments joined, each followed by a blank
extern std::string CommandFileName; // the name after '@', as typed

// Bank groups of the input list: bit 0 used by a brace group, bit 1 given a bank control.
constexpr uint8_t kBankUsedByGroup = 0x01;
constexpr uint8_t kBankControlGiven = 0x02;
extern uint8_t BankFlags[kBankIndexCount];

// The folder of the default libraries: "lib/" beside the program's own folder.
extern std::string DefaultLibraryFolder;
