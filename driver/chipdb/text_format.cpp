#include "chipdb/text_format.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One conversion of a format: its text ("%04X") and the kind of value it takes.
struct Conversion {
    size_t start = 0, end = 0;
    FormatArg::Kind kind = FormatArg::Number;
};

// Splits the format into conversions; false for a conversion this formatter does not accept
// ('*' widths, '%n', floating point, unknown letters, a '%' at the end).
bool ParseConversions(const std::string &format, std::vector<Conversion> &out) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t start = i++;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        while (i < format.size() && std::strchr("hlLqjzt", format[i])) ++i;
        if (i >= format.size()) return false;
        char conv = format[i];
        Conversion c;
        c.start = start;
        c.end = i + 1;
        if (std::strchr("diuxXoc", conv))
            c.kind = FormatArg::Number;
        else if (conv == 's')
            c.kind = FormatArg::Text;
        else
            return false;
        out.push_back(c);
    }
    return true;
}

// Formats one value with one conversion, the length modifiers replaced by "ll" (numbers) or
// dropped (texts).
std::string FormatOne(const std::string &conversion, const FormatArg &arg) {
    std::string flags = conversion.substr(0, conversion.size() - 1);
    while (!flags.empty() && std::strchr("hlLqjzt", flags.back())) flags.pop_back();
    char conv = conversion.back();
    std::vector<char> buf(64 + arg.text.size() + conversion.size());
    if (arg.kind == FormatArg::Text) {
        std::string f = flags + "s";
        int n = std::snprintf(nullptr, 0, f.c_str(), arg.text.c_str());
        buf.resize(static_cast<size_t>(n) + 1);
        std::snprintf(buf.data(), buf.size(), f.c_str(), arg.text.c_str());
    } else if (conv == 'c') {
        std::string f = flags + "c";
        std::snprintf(buf.data(), buf.size(), f.c_str(), static_cast<int>(arg.number));
    } else {
        std::string f = flags + "ll" + conv;
        int n = std::snprintf(nullptr, 0, f.c_str(), arg.number);
        buf.resize(static_cast<size_t>(n) + 1);
        std::snprintf(buf.data(), buf.size(), f.c_str(), arg.number);
    }
    return buf.data();
}

std::string Unformatted(const std::string &format, std::initializer_list<FormatArg> args) {
    if (args.size() == 0) return format;
    std::string out = format + " [";
    bool first = true;
    for (const FormatArg &a : args) {
        if (!first) out += ", ";
        first = false;
        out += a.kind == FormatArg::Text ? a.text : std::to_string(a.number);
    }
    return out + "]";
}

} // namespace

std::string FormatChecked(const std::string &format, std::initializer_list<FormatArg> args) {
    std::vector<Conversion> convs;
    if (!ParseConversions(format, convs) || convs.size() != args.size()) return Unformatted(format, args);
    const FormatArg *arg = args.begin();
    for (const Conversion &c : convs)
        if (c.kind != arg++->kind) return Unformatted(format, args);
    std::string out;
    size_t pos = 0;
    arg = args.begin();
    for (const Conversion &c : convs) {
        for (size_t i = pos; i < c.start; ++i) {
            out += format[i];
            if (format[i] == '%') ++i; // "%%" outside a conversion stands for one '%'
        }
        out += FormatOne(format.substr(c.start, c.end - c.start), *arg++);
        pos = c.end;
    }
    for (size_t i = pos; i < format.size(); ++i) {
        out += format[i];
        if (format[i] == '%') ++i;
    }
    return out;
}
