// Whole-file reading and writing for the object-module tools.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace omf {

// Reads the file; false (with errno's text in `error`) when it cannot be read.
bool ReadWholeFile(const std::string &path, std::vector<uint8_t> &bytes, std::string &error);

// Writes `bytes` to a new file beside `path` and renames it into place; an existing file of that
// name is only replaced once the new one is complete. False (with the reason in `error`) on
// failure, when nothing is left behind.
bool WriteFileReplacing(const std::string &path, std::string_view bytes, std::string &error);

} // namespace omf
