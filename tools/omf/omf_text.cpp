/*
 * Converts between record values and their text in both directions. For output, AppendFieldText
 * picks a notation by field kind; for input, TokenizeLine cuts a line into tokens and
 * ParseFieldToken stores each one in the value slot of its field. The two sides mirror each other,
 * so quoting, symbolic names and the long text key must change together or a dump can no longer be
 * read back. Errors are thrown as FormatError, with a column while tokenizing and 0 once a token
 * is being interpreted.
 */
#include "omf_text.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <strings.h>

namespace omf {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Digits to pad to, not a maximum. Ids and type indexes get four even when they are stored in one
// byte.
int HexWidth(FieldKind kind) {
    switch (kind) {
    case FieldKind::U8: return 2;
    case FieldKind::U32: return 8;
    default: return 4;
    }
}

std::string FormatNumber(const Field &f, uint32_t value) {
    // The symbol table may cover only the low values; those beyond its end are shown as numbers.
    if (value < f.symbols.size()) return std::string(f.symbols[value]);
    if (f.show == Show::Dec) return std::to_string(value);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", HexWidth(f.kind), value);
    return buf;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast matters: toupper is undefined for negative values, which a plain char above 0x7F
    // can have.
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void Bad(size_t column, std::string message) { throw FormatError{column, std::move(message)}; }

// Reads a quoted text starting at line[pos] == '"'; returns the position after the closing quote.
size_t ReadQuoted(std::string_view line, size_t pos, std::string &out) {
    // The opening quote's column is kept for the error about a missing closing quote.
    size_t start = pos++;
    while (pos < line.size() && line[pos] != '"') {
        char c = line[pos++];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last character leaves the loop and is reported as a missing closing
        // quote.
        if (pos >= line.size()) break;
        char e = line[pos++];
        if (e == '"' || e == '\\') {
            out.push_back(e);
        } else if (e == 'x' && pos + 1 < line.size() && HexValue(line[pos]) >= 0 && HexValue(line[pos + 1]) >= 0) {
            // For example, \x4F gives 4 * 16 + 15 = 79, the letter O.
            out.push_back(char(HexValue(line[pos]) * 16 + HexValue(line[pos + 1])));
            pos += 2;
        } else {
            // Two characters have been consumed, so this is the column of the backslash: at column
            // 5, pos is now 7.
            Bad(pos - 2, "bad escape in a quoted text (use \\\", \\\\ or \\xHH)");
        }
    }
    if (pos >= line.size()) Bad(start, "quoted text without its closing quote");
    return pos + 1;
}

// The carriage return counts as blank so that lines ending in CR LF read the same as those ending
// in LF.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

} // namespace

// Inverse of ReadQuoted: any byte outside 0x20 to 0x7E becomes \xHH, so 0xE9 is written \xE9 and
// the result is plain ASCII on one line.
std::string QuoteName(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Unsigned, so that the shift below gives a digit index from 0 to 15 and not a negative
        // one.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u < 0x20 || u >= 0x7F) {
            out += "\\x";
            out.push_back(kHexDigits[u >> 4]);
            out.push_back(kHexDigits[u & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string SingleQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    out += text;
    out += '\'';
    return out;
}

std::string HexBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        out.push_back(kHexDigits[u >> 4]);
        out.push_back(kHexDigits[u & 0xF]);
    }
    return out;
}

// Values run parallel to the fields, so there must be at least as many of them.
void AppendFieldText(std::string &line, Fields fields, const Values &values) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        const Value &v = values[i];
        line.push_back(' ');
        switch (f.kind) {
        case FieldKind::Name: line += std::string(f.key) + "=" + QuoteName(v.text); break;
        // The key alone records which form was used, so reading the line back restores longForm.
        case FieldKind::Text: line += std::string(v.longForm ? kLongTextKey : f.key) + "=" + QuoteName(v.text); break;
        case FieldKind::Reserved8:
        case FieldKind::Bytes: line += std::string(f.key) + "=" + HexBytes(v.text); break;
        default: line += std::string(f.key) + "=" + FormatNumber(f, v.number); break;
        }
    }
}

std::vector<Token> TokenizeLine(std::string_view line) {
    std::vector<Token> tokens;
    size_t pos = 0;
    while (true) {
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] == '#') break;
        Token t;
        size_t start = pos;
        while (pos < line.size() && !IsSpace(line[pos]) && line[pos] != '=' && line[pos] != '"') ++pos;
        std::string word(line.substr(start, pos - start));
        if (pos < line.size() && line[pos] == '=') {
            t.key = word;
            ++pos;
            // The quoted flag lets ParseFieldToken tell "12" in quotes from the number 12.
            if (pos < line.size() && line[pos] == '"') {
                t.quoted = true;
                pos = ReadQuoted(line, pos, t.value);
            } else {
                start = pos;
                while (pos < line.size() && !IsSpace(line[pos]) && line[pos] != '#') ++pos;
                t.value = std::string(line.substr(start, pos - start));
            }
        } else {
            // An empty word here means the token begins with a quote, since blanks, '#', '=' and
            // the end of the line are ruled out above.
            if (word.empty()) Bad(pos, "a quoted text must follow 'key='");
            t.value = word;
        }
        // Catches text glued to a closing quote, as in a="x"b, and a quote inside a bare word.
        if (pos < line.size() && !IsSpace(line[pos]) && line[pos] != '#') Bad(pos, "blank expected after a value");
        tokens.push_back(std::move(t));
    }
    return tokens;
}

uint32_t ParseNumber(std::string_view text, std::string_view what) {
    int base = 10;
    std::string_view digits = text;
    // Needs a digit after the prefix, so a bare 0x is read as decimal and fails at the x. A
    // leading zero does not mean octal: 010 is ten.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text.substr(2);
    }
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars stops quietly at the first foreign character, so the end must be compared to
    // reject 12ab. A value above 32 bits, such as 4294967296, sets ec.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        Bad(0, SingleQuoted(text) + " is not a number for " + SingleQuoted(what));
    return value;
}

std::string ParseHexBytes(std::string_view text, std::string_view what) {
    // An even length keeps text[i + 1] within range in the loop. Empty text passes and gives no
    // bytes.
    if (text.size() % 2) Bad(0, SingleQuoted(what) + " needs pairs of hex digits");
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) Bad(0, SingleQuoted(what) + " needs pairs of hex digits");
        out.push_back(char(hi * 16 + lo));
    }
    return out;
}

int ParseFieldToken(Fields fields, const Token &token, Values &values) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        // The long key fits a text field whatever its own key is, so a layout's first text field
        // takes it.
        bool longText = f.kind == FieldKind::Text && token.key == kLongTextKey;
        if (f.key != token.key && !longText) continue;
        Value &v = values[i];
        switch (f.kind) {
        case FieldKind::Name:
        case FieldKind::Text:
            v.text = token.value;
            v.longForm = longText;
            break;
        case FieldKind::Reserved8:
        case FieldKind::Bytes:
            if (token.quoted) Bad(0, SingleQuoted(token.key) + " takes hex digits, not a quoted text");
            v.text = ParseHexBytes(token.value, f.key);
            break;
        default: {
            if (token.quoted) Bad(0, SingleQuoted(token.key) + " takes a number, not a quoted text");
            bool named = false;
            for (size_t s = 0; s < f.symbols.size(); ++s)
                if (strcasecmp(std::string(f.symbols[s]).c_str(), token.value.c_str()) == 0) {
                    v.number = uint32_t(s);
                    named = true;
                }
            // Only the 32-bit range is checked here, not the field's width: 300 for a one-byte
            // field is stored as 300.
            if (!named) v.number = ParseNumber(token.value, f.key);
        }
        }
        return int(i);
    }
    // An unknown key is not an error at this level; the caller decides and can name the record in
    // its message.
    return -1;
}

} // namespace omf
