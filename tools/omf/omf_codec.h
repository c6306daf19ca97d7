// Reading and writing record content through the record layouts: the one place that knows how
// each field kind is laid out in bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "omf_layout.h"

namespace omf {

// A violation found in the input: where (a file offset, or a position the caller turns into one)
// and what.
struct FormatError {
    uint64_t offset;
    std::string message;
};

// The value of one field: numbers in `number`; names, texts and byte strings in `text`.
struct Value {
    uint32_t number = 0;
    std::string text;
    bool longForm = false; // a text field held in the long form
};
using Values = std::vector<Value>;

struct DecodedEntry {
    size_t position;                  // in the content
    const Variant *variant = nullptr; // the entry's kind, for records whose entries differ in kind
    Fields fields;
    Values values;
};

struct DecodedRecord {
    Values head;
    std::vector<DecodedEntry> entries;
    std::string tail; // bytes after the fields of a record without entries
};

// Reads a record's content through its layout. Throws FormatError with the position within the
// content when a field runs past the end or an entry's kind is unknown or cut short.
DecodedRecord DecodeContent(const Layout &layout, std::span<const uint8_t> content);

// Appends an entry of the variant (its code byte, then its fields) to `out`; as EncodeFields.
void EncodeVariant(const Variant &variant, const Values &values, std::string &out);

// Appends the fields' values to `out`. Throws FormatError (offset 0) naming the field when a
// value does not fit its field.
void EncodeFields(Fields fields, bool wide, const Values &values, std::string &out);

// The framed record: type byte, u16 length, content, checksum byte. The length is content + 1
// and the checksum makes the record's bytes sum to 0, unless given.
std::string FrameRecord(uint8_t type, std::string_view content, std::optional<uint32_t> length = {},
                        std::optional<uint8_t> checksum = {});

} // namespace omf
