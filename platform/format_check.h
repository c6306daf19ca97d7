// printf-style formatting of texts that come from data files (message tables, language files):
// the text is used as a format only when its conversions match the arguments given, so a text
// from outside can never read an argument that is not there, read one as the wrong kind or ask
// for a field wider than three digits.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One argument of a checked format.
struct FormatArg {
    enum class Kind { Integer, Text, Real };
    Kind kind;
    long long integer = 0;
    std::string text;
    double real = 0.0;

    FormatArg(int v) : kind(Kind::Integer), integer(v) {}
    FormatArg(unsigned v) : kind(Kind::Integer), integer(v) {}
    FormatArg(long v) : kind(Kind::Integer), integer(v) {}
    FormatArg(unsigned long v) : kind(Kind::Integer), integer(static_cast<long long>(v)) {}
    FormatArg(long long v) : kind(Kind::Integer), integer(v) {}
    FormatArg(const char *v) : kind(Kind::Text), text(v ? v : "") {}
    FormatArg(const std::string &v) : kind(Kind::Text), text(v) {}
    FormatArg(double v) : kind(Kind::Real), real(v) {}
};

// The formatted text, or nothing when a conversion of `format` does not fit the argument in its
// place, a conversion has no argument, or arguments are left over. A conversion is flags
// ("-+ #0"), a width and a precision of at most three digits each, length modifiers (ignored:
// every integer is formatted as long long) and one of "diuxXoc" (integer), "s" (text) or
// "fFeEgG" (real); '*' widths and "%n" are refused. "%%" is a literal percent sign.
std::optional<std::string> CheckedFormat(const std::string &format, const std::vector<FormatArg> &args);

} // namespace platform
