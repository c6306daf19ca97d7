// The invocation: command text from the arguments or an '@' command file, the scanner, the input
// list and the echo text that the listing header and command-line errors show.
#pragma once
#include <cstdint>
#include <string>

#include "base/run_info.h"
#include "fennic.h"

constexpr size_t kCommandTextSize = 64000; // command text and command-file bytes
constexpr size_t kEchoTextLimit = 63910;   // characters of the echo text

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

// Error that a command file could not be read: printed, then the run ends with exit code 3.
struct CommandFileError {
    std::string text;
};
