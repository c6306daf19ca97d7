// Builds the bytes of an object file from its text description (the text form of omf_text.h):
// lengths and checksums are computed unless a record line overrides them.
#pragma once
#include <string>
#include <string_view>

namespace omf {

// Options of a record line, beside its fields:
//   !len=N     write N as the length field
//   !sum=N     write N as the checksum byte
//   !tail=HEX  append these bytes to the content after the fields and entries
//   !cut=N     write only the first N bytes of the framed record (a truncated file)
// A line may begin with an offset label "HEX:", which is ignored, so a dump is a description.

struct DescriptionError {
    size_t line; // 1-based
    std::string message;
};

// Throws DescriptionError.
std::string MakeFromDescription(std::string_view description);

} // namespace omf
