/*
 * Turns number texts into values and keeps the first fault met. Unsigned and Dec trim a field, let
 * ReadDigits judge it whole against a limit, and report through Fail, which hands the message to
 * Fault and returns 0. A bad field therefore looks like a real 0, and the caller has to ask
 * Failed() after reading. ParseHexText stands apart: it stops at the first character that does not
 * fit and reports nothing.
 */
#include "chipdb/numbers.h"

#include <cstdio>
#include <cstdlib>

#include "chipdb/file_utils.h"

uint32_t ParseHexText(const std::string &text) {
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

std::string XmlField(std::initializer_list<const char *> path, const char *attribute) {
    std::string field;
    for (const char *name : path) field += std::string("<") + name + ">";
    return attribute ? field + " attribute " + attribute : field;
}

namespace {

// The field without the blanks around it.
std::string Trimmed(const std::string &text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The value of a digit in the base, -1 when it is none.
int DigitValue(char c, int base) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : -1;
    // In base 10 the letter 'A' has the value 10, which is not below the base, and so gives -1.
    return v < base ? v : -1;
}

enum class Digits { Number, NoNumber, TooLarge };

// The digits of `text` from `at` to its end as one number of at most `most`.
Digits ReadDigits(const std::string &text, size_t at, int base, uint64_t most, uint64_t &value) {
    value = 0;
    if (at >= text.size()) return Digits::NoNumber;
    bool tooLarge = false;
    for (; at < text.size(); ++at) {
        int d = DigitValue(text[at], base);
        if (d < 0) return Digits::NoNumber;
        // Adding stops once the limit is passed, which keeps the 64-bit value from overflowing.
        // The scan still goes on, so that a stray character later in the text is reported as no
        // number rather than as too large.
        if (!tooLarge) value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        tooLarge = tooLarge || value > most;
    }
    return tooLarge ? Digits::TooLarge : Digits::Number;
}

// How an error says that a field of the base is no number.
const char *NoNumber(int base) { return base == 16 ? "is not a hexadecimal number" : "is not a decimal number"; }

std::string Bound(uint64_t most, int base) {
    char text[32];
    std::snprintf(text, sizeof text, base == 16 ? "0x%llX" : "%llu", static_cast<unsigned long long>(most));
    return text;
}

} // namespace

uint32_t CNumberFields::Fail(int line, const std::string &field, const std::string &text, const std::string &what) {
    Fault(line, field + " \"" + text + "\" " + what);
    return 0;
}

void CNumberFields::Fault(int line, const std::string &what) {
    // Later faults are dropped, because one bad field can cause others after it.
    if (error_.empty()) error_ = file_ + ":" + std::to_string(line) + ": " + what;
}

uint32_t CNumberFields::Unsigned(const std::string &text, int line, const std::string &field, int base, uint32_t most) {
    const std::string t = Trimmed(text);
    if (t.empty()) return 0;
    // Skips the prefix. For "0x" alone, `at` equals the length and ReadDigits answers NoNumber.
    const size_t at = base == 16 && t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') ? 2 : 0;
    uint64_t value = 0;
    switch (ReadDigits(t, at, base, most, value)) {
    case Digits::Number: return static_cast<uint32_t>(value);
    case Digits::NoNumber: return Fail(line, field, t, NoNumber(base));
    case Digits::TooLarge: break;
    }
    return Fail(line, field, t, "is larger than " + Bound(most, base));
}

uint32_t CNumberFields::Stated(const std::string &text, int line, const std::string &field, int base, uint32_t most) {
    // Unsigned takes an empty field for 0, so emptiness has to be refused before it is called.
    if (Trimmed(text).empty()) return Fail(line, field, text, NoNumber(base));
    return Unsigned(text, line, field, base, most);
}

int CNumberFields::Dec(const std::string &text, int line, const std::string &field) {
    const std::string t = Trimmed(text);
    if (t.empty()) return 0;
    const bool negative = t[0] == '-';
    const size_t at = negative || t[0] == '+' ? 1 : 0;
    // The magnitude of the most negative value is one more than that of the most positive.
    const uint64_t most = static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
    uint64_t value = 0;
    switch (ReadDigits(t, at, 10, most, value)) {
    // The sign is applied in 64 bits, since 2147483648 has no positive 32-bit form although its
    // negative fits.
    case Digits::Number: return static_cast<int>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
    case Digits::NoNumber: return static_cast<int>(Fail(line, field, t, NoNumber(10)));
    case Digits::TooLarge: break;
    }
    return static_cast<int>(Fail(line, field, t, "does not fit 32 bits"));
}
