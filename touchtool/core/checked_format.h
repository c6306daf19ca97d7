// printf-style formatting of texts that come from data files: the text is used as a format only
// when its conversions match the arguments given, so a text from outside can never read an
// argument that is not there or read one as the wrong kind.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace touchtool {

// One argument of a checked format.
struct FormatArg {
    enum class Kind { Integer, Text, Real };
    Kind kind;
    long long integer = 0;
    std::string text;
    double real = 0.0;

    FormatArg(int v) : kind(Kind::Integer), integer(v) {}
    FormatArg(long long v) : kind(Kind::Integer), integer(v) {}
    FormatArg(const char *v) : kind(Kind::Text), text(v ? v : "") {}
    FormatArg(const std::string &v) : kind(Kind::Text), text(v) {}
    FormatArg(double v) : kind(Kind::Real), real(v) {}
};

// The formatted text, or nothing when a conversion of `format` does not fit the argument in its
// place, a conversion has no argument, or arguments are left over. "%%" is a literal percent sign.
std::optional<std::string> CheckedFormat(const std::string &format, const std::vector<FormatArg> &args);

// Formats a text of the program's own (a constant format), as snprintf does.
std::string StrFormat(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace touchtool
