// The checks a chip's option file must pass when it is loaded: every configuration-byte index and
// bit number inside the eight bytes, and every address that the burn-file maker and the program
// buffers use inside its buffer.
#pragma once
#include <string>

struct IC_INFO;
class CTinText;

// The information area's fixed entries (chip ID, checksum, IAP byte, code end) reach this offset.
constexpr unsigned kInfoAreaFixedBytes = 16;

// True when the record read from the file fits; else false with "FILE:LINE: what" in `error`.
bool CheckChipRecord(const IC_INFO &rec, const CTinText &text, std::string &error);
