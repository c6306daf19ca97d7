/*
 * Turns a message text and its values into one string. FormatChecked tries the platform's checked
 * format and, when that yields nothing, falls back to Unformatted, so the values are still shown.
 */
#include "chipdb/text_format.h"

#include <optional>
#include <vector>

namespace {

// One value as the unformatted text shows it.
std::string ValueText(const FormatArg &arg) {
    switch (arg.kind) {
    case FormatArg::Kind::Integer: return std::to_string(arg.integer);
    case FormatArg::Kind::Text: return arg.text;
    case FormatArg::Kind::Real: return std::to_string(arg.real);
    }
    return std::string();
}

// "Size %s" with the integer 5 gives "Size %s [5]"; without values the text comes back bare, with
// no brackets.
std::string Unformatted(const std::string &format, std::initializer_list<FormatArg> args) {
    if (args.size() == 0) return format;
    std::string out = format + " [";
    bool first = true;
    for (const FormatArg &a : args) {
        if (!first) out += ", ";
        first = false;
        out += ValueText(a);
    }
    return out + "]";
}

} // namespace

std::string FormatChecked(const std::string &format, std::initializer_list<FormatArg> args) {
    std::optional<std::string> formatted = platform::CheckedFormat(format, std::vector<FormatArg>(args));
    return formatted ? *formatted : Unformatted(format, args);
}
