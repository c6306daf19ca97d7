/*
 * Reads a description line by line and appends framed records to the output. A record line opens a
 * pending record with its head fields encoded; indented lines add entries to it, and the next
 * record line or the end of the text writes it out. Framing has to wait that long because length
 * and checksum cover the whole content. Helpers report problems as FormatError without a line, and
 * MakeFromDescription turns these into DescriptionError with the line number.
 */
#include "omf_make.h"

#include <memory>
#include <optional>
#include <vector>

#include "omf_codec.h"
#include "omf_text.h"

namespace omf {
namespace {

// Record-line options.
constexpr std::string_view kLengthOption = "!len";
constexpr std::string_view kSumOption = "!sum";
constexpr std::string_view kTailOption = "!tail";
constexpr std::string_view kCutOption = "!cut";

// A record being described: its content grows by the record line's fields and then by each entry
// line, so that a value that does not fit is reported on its own line.
struct PendingRecord {
    // Kept because the record is framed only when a later line is reached, while its errors belong
    // to this line.
    size_t line = 0;
    uint8_t type = 0;
    const Layout *layout = nullptr; // null for a raw record
    Fields entry;                   // fields of its entry lines
    std::string content;
    // Held apart from the content, since entry lines still to come must go before it.
    std::string tail;
    // An unset length or sum is computed by the framing; an unset cut writes the whole record.
    std::optional<uint32_t> length, cut;
    std::optional<uint8_t> sum;
};

std::string_view RecordName(const PendingRecord &r) { return r.layout ? r.layout->name : kRawRecordName; }

// The values of the tokens' fields (others 0 or empty); every field at most once.
Values ParseFields(Fields fields, const std::vector<Token> &tokens, std::string_view where) {
    Values values(fields.size());
    std::vector<bool> seen(fields.size());
    for (const Token &t : tokens) {
        if (t.key.empty()) throw FormatError{0, SingleQuoted(t.value) + " is not key=value"};
        // The value is stored before the duplicate test, which does no harm because a duplicate
        // throws. A text field given once by its own key and once as longtext yields the same
        // index, so it also counts as given twice.
        int i = ParseFieldToken(fields, t, values);
        if (i < 0) throw FormatError{0, "no field '" + t.key + "' in " + std::string(where)};
        if (seen[i]) throw FormatError{0, "field '" + t.key + "' given twice"};
        seen[i] = true;
    }
    return values;
}

// The limit itself is allowed.
uint32_t OptionNumber(const Token &t, uint32_t limit) {
    uint32_t n = ParseNumber(t.value, t.key);
    if (n > limit) throw FormatError{0, SingleQuoted(t.key) + " is too large"};
    return n;
}

// Parses a record line: name, options and head fields.
PendingRecord ParseRecordLine(const std::vector<Token> &tokens, size_t lineNumber) {
    PendingRecord r;
    r.line = lineNumber;
    const Token &name = tokens[0];
    if (!name.key.empty()) throw FormatError{0, "a record line starts with the record's name"};
    if (name.value != kRawRecordName) {
        r.layout = FindLayout(name.value);
        if (!r.layout) throw FormatError{0, "unknown record name '" + name.value + "'"};
    }
    std::vector<Token> fields;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        // Options are picked out wherever they stand on the line, and a repeated one replaces the
        // earlier value. What is left must match the layout's fields.
        if (t.key == kLengthOption)
            r.length = OptionNumber(t, kMaxRecordLength);
        else if (t.key == kSumOption)
            r.sum = uint8_t(OptionNumber(t, UINT8_MAX));
        else if (t.key == kCutOption)
            r.cut = OptionNumber(t, UINT32_MAX);
        else if (t.key == kTailOption)
            r.tail = ParseHexBytes(t.value, t.key);
        else
            fields.push_back(t);
    }
    if (!r.layout) {
        Values raw = ParseFields(kRawRecordFields, fields, kRawRecordName);
        if (fields.empty() || fields[0].key != kRawRecordFields[0].key)
            throw FormatError{0, "RECORD needs its type first (type=...)"};
        // The parser accepts 32-bit numbers, and the cast below would silently turn 0x102 into
        // 0x02.
        if (raw[0].number > UINT8_MAX) throw FormatError{0, "value of 'type' does not fit 1 byte(s)"};
        r.type = uint8_t(raw[0].number);
        r.content = raw[1].text;
        // Raw content is taken as it stands, and the entry fields stay empty, so AddEntry refuses
        // entry lines after it.
        return r;
    }
    Values head = ParseFields(r.layout->head, fields, r.layout->name);
    EncodeFields(r.layout->head, r.layout->wide, head, r.content);
    r.type = r.layout->type;
    // The first head value can decide the shape of the entries, so the head must be parsed before
    // any entry line. An omitted field counts as 0.
    r.entry = EntryFields(*r.layout, head.empty() ? 0 : head[0].number);
    return r;
}

// Takes the tokens by value because the leading kind word is removed before the rest is parsed as
// fields.
void AddEntry(PendingRecord &r, std::vector<Token> tokens) {
    std::string where = "an entry of " + std::string(RecordName(r));
    if (r.layout && !r.layout->variants.empty()) {
        const Variant *v = tokens[0].key.empty() ? FindVariant(*r.layout, tokens[0].value) : nullptr;
        if (!v) throw FormatError{0, "an entry of " + std::string(RecordName(r)) + " starts with its kind"};
        tokens.erase(tokens.begin());
        EncodeVariant(*v, ParseFields(v->fields, tokens, where + " " + std::string(v->name)), r.content);
        return;
    }
    // This also stops raw records, whose null layout would be dereferenced below.
    if (r.entry.empty()) throw FormatError{0, "record " + std::string(RecordName(r)) + " has no entries"};
    EncodeFields(r.entry, r.layout->wide, ParseFields(r.entry, tokens, where), r.content);
}

void WriteRecord(const PendingRecord &r, std::string &out) {
    std::string content = r.content + r.tail;
    // The length field counts the checksum as well as the content. An explicit !len lifts the
    // limit, so that a record with a deliberately wrong length can be made.
    if (!r.length && content.size() + kChecksumSize > kMaxRecordLength)
        throw FormatError{0, "content of " + std::to_string(content.size()) + " bytes does not fit one record"};
    std::string record = FrameRecord(r.type, content, r.length, r.sum);
    // Resizing to a larger size would pad with zero bytes, hence the comparison: for a 10-byte
    // record !cut=4 leaves 4 bytes and !cut=20 leaves all 10.
    if (r.cut && *r.cut < record.size()) record.resize(*r.cut);
    out += record;
}

// A lone colon is not a label, but any longer bare word ending in one is; the digits are not
// checked.
bool IsOffsetLabel(const Token &t) { return t.key.empty() && t.value.size() > 1 && t.value.back() == ':'; }

} // namespace

std::string MakeFromDescription(std::string_view description) {
    std::string out;
    std::unique_ptr<PendingRecord> pending; // the record whose entry lines may follow
    size_t lineNumber = 0;
    auto flush = [&] {
        if (!pending) return;
        try {
            WriteRecord(*pending, out);
        } catch (const FormatError &e) {
            // The handler in the loop below catches FormatError only, so this error passes through
            // it and keeps the record's own line number.
            throw DescriptionError{pending->line, e.message};
        }
        pending.reset();
    };
    while (!description.empty()) {
        size_t end = description.find('\n');
        std::string_view line = description.substr(0, end);
        description = end == std::string_view::npos ? std::string_view() : description.substr(end + 1);
        ++lineNumber;
        try {
            std::vector<Token> tokens = TokenizeLine(line);
            if (!tokens.empty() && IsOffsetLabel(tokens[0])) tokens.erase(tokens.begin());
            // Blank and comment lines leave the pending record open, so they may stand between its
            // entries.
            if (tokens.empty()) continue;
            // Indentation is judged on the raw line, before any label, so a label in the first
            // column makes it a record line. The line cannot be empty here, as it gave at least
            // one token.
            if (line[0] == ' ' || line[0] == '\t') {
                if (!pending) throw FormatError{0, "an entry line (indented) must follow a record line"};
                AddEntry(*pending, std::move(tokens));
                continue;
            }
            flush();
            pending = std::make_unique<PendingRecord>(ParseRecordLine(tokens, lineNumber));
        } catch (const FormatError &e) {
            throw DescriptionError{lineNumber, e.message};
        }
    }
    // No further record line follows the last record, so it is written here.
    flush();
    return out;
}

} // namespace omf
