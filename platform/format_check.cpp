#include "format_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Digits a width or a precision may have.
constexpr int kMaxFieldDigits = 3;
// Flags and length modifiers of a conversion.
constexpr const char *kFlags = "-+ #0";
constexpr const char *kLengthModifiers = "hlLqjzt";

// True when `c` is one of the characters of `set` (never the terminating NUL).
bool OneOf(const char *set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

// snprintf into a string of the size it needs.
template <typename Value> std::string Print(const std::string &conversion, Value value) {
    int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), conversion.c_str(), value);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Formats one argument with the flags, width and precision of its conversion (`head`, from '%'
// up to the letter, without length modifiers) and the conversion letter.
std::string FormatOne(const std::string &head, char letter, const FormatArg &arg) {
    switch (arg.kind) {
    case FormatArg::Kind::Integer:
        if (letter == 'c') return Print(head + 'c', static_cast<int>(arg.integer));
        return Print(head + "ll" + letter, arg.integer);
    case FormatArg::Kind::Text: return Print(head + 's', arg.text.c_str());
    case FormatArg::Kind::Real: return Print(head + letter, arg.real);
    }
    // Every kind is handled above: another value is a damaged argument record.
    std::fprintf(stderr, "internal error: a format argument of unknown kind %d\n", static_cast<int>(arg.kind));
    std::abort();
}

// Skips the digits at `at`; false when there are more than a field may have.
bool SkipDigits(const std::string &format, size_t &at) {
    int digits = 0;
    while (at < format.size() && format[at] >= '0' && format[at] <= '9') ++at, ++digits;
    return digits <= kMaxFieldDigits;
}

} // namespace

std::optional<std::string> CheckedFormat(const std::string &format, const std::vector<FormatArg> &args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && OneOf(kFlags, format[j])) ++j;
        if (!SkipDigits(format, j)) return std::nullopt;
        if (j < format.size() && format[j] == '.') {
            ++j;
            if (!SkipDigits(format, j)) return std::nullopt;
        }
        std::string head = format.substr(i, j - i);
        while (j < format.size() && OneOf(kLengthModifiers, format[j])) ++j;
        if (j >= format.size()) return std::nullopt;
        char letter = format[j];
        FormatArg::Kind want;
        if (OneOf("diuxXoc", letter))
            want = FormatArg::Kind::Integer;
        else if (letter == 's')
            want = FormatArg::Kind::Text;
        else if (OneOf("fFeEgG", letter))
            want = FormatArg::Kind::Real;
        else
            return std::nullopt;
        if (next >= args.size() || args[next].kind != want) return std::nullopt;
        out += FormatOne(head, letter, args[next++]);
        i = j;
    }
    if (next != args.size()) return std::nullopt;
    return out;
}

} // namespace platform
