/*
 * Converts record content to values and back by walking the field tables of a Layout.
 * DecodeContent reads the head fields through one ContentReader, then takes one of three paths:
 * entries of several kinds, one repeated entry shape, or a raw tail. EncodeFields and
 * EncodeVariant append the same byte forms to a string, and FrameRecord puts type, length and
 * checksum around finished content. ReadField and EncodeFields mirror each other case by case, so
 * a field kind's byte form must change in both.
 */
#include "omf_codec.h"

#include <cstdio>

namespace omf {
namespace {

// Bytes of a Reserved8 field.
constexpr size_t kReserved8Size = 8;

// Reads little-endian fields from a record's content; running past its end is a FormatError.
class ContentReader {
  public:
    explicit ContentReader(std::span<const uint8_t> content) : content_(content) {}
    size_t position() const { return pos_; }
    bool AtEnd() const { return pos_ == content_.size(); }

    uint32_t Byte(const Field &f) { return Take(f, 1)[0]; }
    uint32_t Word(const Field &f) {
        auto b = Take(f, 2);
        return b[0] | (uint32_t(b[1]) << 8);
    }
    uint32_t Long(const Field &f) {
        auto b = Take(f, 4);
        return b[0] | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
    std::string Chars(const Field &f, size_t n) {
        auto b = Take(f, n);
        return std::string(b.begin(), b.end());
    }
    std::string Rest() { return std::string(content_.begin() + pos_, content_.end()); }
    void SkipToEnd() { pos_ = content_.size(); }

  private:
    // Every bounded read passes through here. pos_ never exceeds the size, so the subtraction
    // cannot wrap, while pos_ + n could. pos_ moves only after the check, so the offset reported
    // is the start of the read that failed.
    std::span<const uint8_t> Take(const Field &f, size_t n) {
        if (content_.size() - pos_ < n)
            throw FormatError{pos_, "field '" + std::string(f.key) + "' runs past the end of the record content"};
        auto b = content_.subspan(pos_, n);
        pos_ += n;
        return b;
    }
    std::span<const uint8_t> content_;
    size_t pos_ = 0;
};

Value ReadField(ContentReader &r, const Field &f, bool wide) {
    Value v;
    switch (f.kind) {
    case FieldKind::U8: v.number = r.Byte(f); break;
    case FieldKind::U16: v.number = r.Word(f); break;
    case FieldKind::U32: v.number = r.Long(f); break;
    case FieldKind::Id: v.number = wide ? r.Word(f) : r.Byte(f); break;
    case FieldKind::Name: v.text = r.Chars(f, r.Byte(f)); break;
    case FieldKind::Text: {
        uint32_t n = r.Byte(f);
        // The form is kept with the value so that a short text stored in the long form is written
        // back in it.
        if (n == kLongTextMarker) {
            v.longForm = true;
            n = r.Word(f);
        }
        v.text = r.Chars(f, n);
        break;
    }
    case FieldKind::TypeIndex:
        v.number = r.Byte(f);
        // The two index bytes are read in separate statements because the operands of | have no
        // fixed order of evaluation. The escape byte, 01, 2C gives 0x012C, or 300.
        if (v.number == kTypeIndexEscape) { // high byte first
            uint32_t high = r.Byte(f);
            v.number = high << 8 | r.Byte(f);
        }
        break;
    case FieldKind::Reserved8: v.text = r.Chars(f, kReserved8Size); break;
    // Takes all that is left, so a field of this kind has to be the last one in its list.
    case FieldKind::Bytes:
        v.text = r.Rest();
        r.SkipToEnd();
        break;
    }
    return v;
}

Values ReadFields(ContentReader &r, Fields fields, bool wide) {
    Values values;
    values.reserve(fields.size());
    for (const Field &f : fields) values.push_back(ReadField(r, f, wide));
    return values;
}

[[noreturn]] void TooLarge(const Field &f, const std::string &what) {
    throw FormatError{0, "value of '" + std::string(f.key) + "' " + what};
}

void PutNumber(std::string &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

void PutChecked(std::string &out, const Field &f, uint32_t value, int bytes) {
    // Shifting a 32-bit value by 32 is undefined, hence the test for fewer than 4 bytes. For one
    // byte, 300 >> 8 leaves 1 and is refused.
    if (bytes < 4 && value >> (8 * bytes)) TooLarge(f, "does not fit " + std::to_string(bytes) + " byte(s)");
    PutNumber(out, value, bytes);
}

void PutName(std::string &out, const Field &f, const std::string &text) {
    if (text.size() > kMaxNameLength) TooLarge(f, "is longer than 255 characters");
    out.push_back(char(text.size()));
    out += text;
}

// Entries of several kinds: each starts with its kind's code byte, except the entries that a
// counted kind announces (and the one that follows them).
void DecodeVariants(ContentReader &r, const Layout &layout, DecodedRecord &d) {
    std::vector<const Variant *> announced; // in reverse order of reading
    while (!r.AtEnd()) {
        size_t position = r.position();
        const Variant *v = nullptr;
        if (!announced.empty()) {
            v = announced.back();
            announced.pop_back();
        } else {
            uint8_t code = uint8_t(r.Byte(Field{"code", FieldKind::U8}));
            // A kind without a code never compares equal here, so it can be read only when another
            // entry has announced it.
            for (const Variant *candidate : layout.variants)
                if (candidate->code == code) v = candidate;
            if (!v) {
                char text[48];
                std::snprintf(text, sizeof text, "unknown entry code 0x%02X", code);
                throw FormatError{position, text};
            }
        }
        Values values = ReadFields(r, v->fields, layout.wide);
        // The stack is read from its back, so `after` goes in first to come out last: an array
        // head with dims 2 leaves ELEMENT, DIM, DIM, and both dimensions are read before the
        // element. The count is taken from the first field, so a counting kind must put it first.
        if (v->after) announced.push_back(v->after);
        if (v->counted) announced.insert(announced.end(), values[0].number & v->countMask, v->counted);
        d.entries.push_back({position, v, v->fields, std::move(values)});
    }
    if (!announced.empty())
        throw FormatError{r.position(),
                          "the record ends before its " + std::string(announced.back()->name) + " entries"};
}

// A type index that reads back as written: not the escape byte, at most 16 bits.
bool IsWritableTypeIndex(uint32_t index) { return index != kTypeIndexEscape && index <= UINT16_MAX; }

} // namespace

std::string FrameRecord(uint8_t type, std::string_view content, std::optional<uint32_t> length,
                        std::optional<uint8_t> checksum) {
    uint32_t n = length ? *length : uint32_t(content.size() + kChecksumSize);
    std::string record;
    record.reserve(kFrameHeaderSize + content.size() + kChecksumSize);
    record.push_back(char(type));
    PutNumber(record, n, 2);
    record += content;
    // The sum covers type, length and content, so a given length is part of it. Bytes 10 02 00 05
    // add up to 0x17 and the checksum is 0xE9, the two making 0x100.
    uint8_t sum = 0;
    for (char c : record) sum = uint8_t(sum + static_cast<unsigned char>(c));
    record.push_back(char(checksum ? *checksum : uint8_t(-sum)));
    return record;
}

DecodedRecord DecodeContent(const Layout &layout, std::span<const uint8_t> content) {
    ContentReader r(content);
    DecodedRecord d;
    d.head = ReadFields(r, layout.head, layout.wide);
    if (!layout.variants.empty()) {
        DecodeVariants(r, layout, d);
        return d;
    }
    // The first head value can choose between two entry shapes; a layout without head fields
    // passes 0.
    Fields entry = EntryFields(layout, d.head.empty() ? 0 : d.head[0].number);
    if (entry.empty()) {
        d.tail = r.Rest();
        return d;
    }
    while (!r.AtEnd()) {
        size_t position = r.position();
        d.entries.push_back({position, nullptr, entry, ReadFields(r, entry, layout.wide)});
    }
    return d;
}

void EncodeVariant(const Variant &variant, const Values &values, std::string &out) {
    if (variant.code) out.push_back(char(*variant.code));
    // No field of the variants in the layout tables is an Id, so the narrow form passed here makes
    // no difference to them.
    EncodeFields(variant.fields, false, values, out);
}

// `values` must hold one value for each field, in the same order. A throw leaves the fields
// already appended in `out`.
void EncodeFields(Fields fields, bool wide, const Values &values, std::string &out) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        const Value &v = values[i];
        switch (f.kind) {
        case FieldKind::U8: PutChecked(out, f, v.number, 1); break;
        case FieldKind::U16: PutChecked(out, f, v.number, 2); break;
        case FieldKind::U32: PutChecked(out, f, v.number, 4); break;
        case FieldKind::Id: PutChecked(out, f, v.number, wide ? 2 : 1); break;
        case FieldKind::Name: PutName(out, f, v.text); break;
        case FieldKind::Text:
            if (!v.longForm && v.text.size() <= kMaxNameLength) {
                PutName(out, f, v.text);
            } else {
                if (v.text.size() > UINT16_MAX) TooLarge(f, "is longer than 65535 characters");
                out.push_back(char(kLongTextMarker));
                PutNumber(out, uint32_t(v.text.size()), 2);
                out += v.text;
            }
            break;
        case FieldKind::TypeIndex:
            // A one-byte index equal to the escape would be read back as the start of the
            // three-byte form.
            if (!IsWritableTypeIndex(v.number)) TooLarge(f, "cannot be written as a type index");
            if (v.number > UINT8_MAX) {
                out.push_back(char(kTypeIndexEscape));
                out.push_back(char(v.number >> 8));
            }
            out.push_back(char(v.number & 0xFF));
            break;
        case FieldKind::Reserved8:
            // No length is stored for this kind, so another size would shift the fields after it.
            if (v.text.size() != kReserved8Size) TooLarge(f, "must be exactly 8 bytes");
            out += v.text;
            break;
        case FieldKind::Bytes: out += v.text; break;
        }
    }
}

} // namespace omf
