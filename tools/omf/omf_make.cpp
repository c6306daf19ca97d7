#include "omf_make.h"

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

// A record being described: its head line and the entry lines that follow it.
struct PendingRecord {
    size_t line = 0;
    const Layout *layout = nullptr;   // null for a raw record
    Values head;
    std::vector<Values> entries;
    std::string tail;
    std::optional<uint32_t> length, cut;
    std::optional<uint8_t> sum;
};

Fields HeadFields(const PendingRecord &r) { return r.layout ? r.layout->head : kRawRecordFields; }

Fields EntryFieldsOf(const PendingRecord &r) {
    if (!r.layout) return {};
    return EntryFields(*r.layout, r.head.empty() ? 0 : r.head[0].number);
}

std::string_view RecordName(const PendingRecord &r) { return r.layout ? r.layout->name : kRawRecordName; }

void SetFields(Fields fields, const std::vector<Token> &tokens, size_t first, Values &values,
               std::string_view where) {
    std::vector<bool> seen(fields.size());
    for (size_t i = first; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.key.empty()) throw FormatError{0, "'" + t.value + "' is not key=value"};
        if (!ParseFieldToken(fields, t, values))
            throw FormatError{0, "no field '" + t.key + "' in " + std::string(where)};
        for (size_t f = 0; f < fields.size(); ++f)
            if (fields[f].key == t.key || (t.key == kLongTextKey && fields[f].kind == FieldKind::Text)) {
                if (seen[f]) throw FormatError{0, "field '" + t.key + "' given twice"};
                seen[f] = true;
            }
    }
}

uint32_t OptionNumber(const Token &t, uint32_t limit) {
    uint32_t n = ParseNumber(t.value, t.key);
    if (n > limit) throw FormatError{0, "'" + t.key + "' is too large"};
    return n;
}

// Parses a record line: name, options and head fields.
PendingRecord ParseRecordLine(const std::vector<Token> &tokens, size_t first, size_t lineNumber) {
    PendingRecord r;
    r.line = lineNumber;
    const Token &name = tokens[first];
    if (!name.key.empty()) throw FormatError{0, "a record line starts with the record's name"};
    if (name.value != kRawRecordName) {
        r.layout = FindLayout(name.value);
        if (!r.layout) throw FormatError{0, "unknown record name '" + name.value + "'"};
    }
    std::vector<Token> fields;
    for (size_t i = first + 1; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.key == kLengthOption) r.length = OptionNumber(t, 0xFFFF);
        else if (t.key == kSumOption) r.sum = uint8_t(OptionNumber(t, 0xFF));
        else if (t.key == kCutOption) r.cut = OptionNumber(t, 0xFFFFFFFF);
        else if (t.key == kTailOption) r.tail = ParseHexBytes(t.value, t.key);
        else fields.push_back(t);
    }
    Fields head = HeadFields(r);
    r.head.resize(head.size());
    SetFields(head, fields, 0, r.head, RecordName(r));
    if (!r.layout && fields.empty()) throw FormatError{0, "RECORD needs type="};
    return r;
}

void WriteRecord(const PendingRecord &r, std::string &out) {
    std::string content;
    bool wide = r.layout && r.layout->wide;
    uint8_t type = r.layout ? r.layout->type : uint8_t(r.head[0].number);
    if (r.layout) {
        EncodeFields(r.layout->head, wide, r.head, content);
    } else {
        if (r.head[0].number > 0xFF) throw FormatError{0, "value of 'type' does not fit 1 byte(s)"};
        content = r.head[1].text;
    }
    for (const Values &e : r.entries) EncodeFields(EntryFieldsOf(r), wide, e, content);
    content += r.tail;
    if (!r.length && content.size() + kChecksumSize > 0xFFFF)
        throw FormatError{0, "content of " + std::to_string(content.size()) + " bytes does not fit one record"};

    std::string record = FrameRecord(type, content, r.length, r.sum);
    if (r.cut && *r.cut < record.size()) record.resize(*r.cut);
    out += record;
}

bool IsOffsetLabel(const Token &t) { return t.key.empty() && t.value.size() > 1 && t.value.back() == ':'; }

} // namespace

std::string MakeFromDescription(std::string_view description) {
    std::string out;
    std::optional<PendingRecord> pending;
    size_t lineNumber = 0;
    auto flush = [&] {
        if (!pending) return;
        try {
            WriteRecord(*pending, out);
        } catch (const FormatError &e) {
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
            size_t first = !tokens.empty() && IsOffsetLabel(tokens[0]) ? 1 : 0;
            if (tokens.size() == first) continue;
            bool entryLine = line[0] == ' ' || line[0] == '\t';
            if (!entryLine) {
                flush();
                pending = ParseRecordLine(tokens, first, lineNumber);
                continue;
            }
            if (!pending) throw FormatError{0, "an entry line (indented) must follow a record line"};
            Fields entry = EntryFieldsOf(*pending);
            if (entry.empty())
                throw FormatError{0, "record " + std::string(RecordName(*pending)) + " has no entries"};
            Values values(entry.size());
            SetFields(entry, tokens, first, values, "an entry of " + std::string(RecordName(*pending)));
            pending->entries.push_back(std::move(values));
        } catch (const FormatError &e) {
            throw DescriptionError{lineNumber, e.message};
        }
    }
    flush();
    return out;
}

} // namespace omf
