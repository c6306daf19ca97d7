/*
 * Builds one record at a time. Begin sets the type and empties the content, the append calls add
 * values low byte first, and Finish puts type and length in front and the checksum behind. Finish
 * keeps the type, so a caller can go on with a further record of that type without another Begin.
 */
#include "objout/omf51_records.h"

#include <cctype>

namespace omf51 {

void RecordBuffer::Begin(uint8_t type) {
    type_ = type;
    content_.clear();
}

void RecordBuffer::Word(uint16_t value) {
    content_.push_back(static_cast<uint8_t>(value & 0xFF));
    content_.push_back(static_cast<uint8_t>(value >> 8));
}

void RecordBuffer::Dword(uint32_t value) {
    Word(static_cast<uint16_t>(value & 0xFFFF));
    Word(static_cast<uint16_t>(value >> 16));
}

void RecordBuffer::Name(const char *text, size_t length, bool upperCase) {
    if (length > kMaxNameLength) length = kMaxNameLength;
    content_.push_back(static_cast<uint8_t>(length));
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        content_.push_back(upperCase ? static_cast<uint8_t>(std::toupper(c)) : c);
    }
}

// Both bytes must already be in the content; the position counts from its start, without type and
// length.
void RecordBuffer::PatchWord(size_t position, uint16_t value) {
    content_[position] = static_cast<uint8_t>(value & 0xFF);
    content_[position + 1] = static_cast<uint8_t>(value >> 8);
}

// The returned reference shows the framed bytes only until the next Finish on this buffer.
const std::vector<uint8_t> &RecordBuffer::Finish() {
    const size_t length = content_.size() + 1; // the checksum counts
    framed_.clear();
    framed_.push_back(type_);
    framed_.push_back(static_cast<uint8_t>(length & 0xFF));
    framed_.push_back(static_cast<uint8_t>(length >> 8));
    framed_.insert(framed_.end(), content_.begin(), content_.end());
    uint8_t sum = 0;
    for (uint8_t b : framed_) sum = static_cast<uint8_t>(sum + b);
    // Bytes that add up to 0x1F4 leave 0xF4 in the sum and give the checksum 0x0C.
    framed_.push_back(static_cast<uint8_t>(-sum));
    content_.clear();
    return framed_;
}

} // namespace omf51
