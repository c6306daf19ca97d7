// The invocation: command text from the arguments or an '@' command file, the scanner, the input
// list and the echo text that the listing header and command-line errors show.
#pragma once
#include <cstdint>
#include <string>

#include "fennic.h"

constexpr size_t kCommandTextSize = 64000; // command text and command-file bytes
constexpr size_t kEchoTextLimit = 63910;   // characters of the echo text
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

// Reads and parses the invocation of a run (Ctrl-Z and command-file errors end the process with
// exit code 3 through CommandFileError); checks that no output is the same file as an input.
void ReadInvocation(int argc, char **argv);

// Parses a complete command text (ending with a line feed).
void ParseInvocation();

// Scanner operations used by the control parser.
void ScanToken();
void ReadToken();
void ReadFileName();
std::string ParseParenFileName();
uint32_t ParseNumber();
uint32_t ParseParenNumber(uint32_t low, uint32_t high);
void CheckName();
bool CheckSegmentName();
void CheckFileName();
void ExpectOpenParen();
void ExpectCloseParen();
void ExpectEndOfControl();
std::string TokenText();

// The name with the extension cut after its last '.', then '.' and `extension` appended when
// that is not empty.
std::string MakeDefaultName(const std::string &name, const char *extension);

// Device names: ":CI:" and ":CO:" become "CON", ":LP:" "PRN", ":BB:" "NUL"; otherwise a
// trailing ':' is removed.
std::string MapDeviceName(const std::string &name);

// A file name that stands for the console ("CON") or for nothing ("NUL"), any letter case.
bool IsConsoleName(const std::string &name);
bool IsNullName(const std::string &name);

// Error that a command file could not be read: printed, then the run ends with exit code 3.
struct CommandFileError {
    std::string text;
};
