// The checks a chip's option file must pass when it is loaded: every configuration-byte index and
// bit number inside the eight bytes, every address that the burn-file maker and the program
// buffers use inside its buffer, the emulator memory (AllocateEVMemorySize) the size of the flash
// and the information area together, and the board's breakpoint slots of a chip with the
// breakpoint limit on from 1 to 0xFF.
#pragma once
#include <string>

struct IC_INFO;
class CTinText;

// The information area's fixed entries (chip ID, checksum, IAP byte, code end) reach this offset.
constexpr unsigned kInfoAreaFixedBytes = 16;

// True when the record read from the file fits; else false with "FILE:LINE: what" in `error`, the
// line of the text section or XML element at fault.
bool CheckChipRecord(const IC_INFO &rec, const CTinText &text, std::string &error);
