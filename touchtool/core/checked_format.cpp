#include "checked_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace touchtool {

std::string StrFormat(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

// Formats one conversion (flags, width, precision and letter, without a length modifier) with its argument.
static std::string FormatOne(const std::string &conversion, const FormatArg &arg) {
    char buffer[512];
    switch (arg.kind) {
    case FormatArg::Kind::Integer: {
        std::string withLong = conversion.substr(0, conversion.size() - 1) + "ll" + conversion.back();
        std::snprintf(buffer, sizeof buffer, withLong.c_str(), arg.integer);
        return buffer;
    }
    case FormatArg::Kind::Real: std::snprintf(buffer, sizeof buffer, conversion.c_str(), arg.real); return buffer;
    case FormatArg::Kind::Text: {
        int n = std::snprintf(nullptr, 0, conversion.c_str(), arg.text.c_str());
        std::string out(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
        std::snprintf(out.data(), out.size(), conversion.c_str(), arg.text.c_str());
        out.resize(out.size() - 1);
        return out;
    }
    }
    return std::string();
}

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
        while (j < format.size() && std::strchr("-+ #0", format[j])) ++j;
        int widthDigits = 0, precisionDigits = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j, ++widthDigits;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j, ++precisionDigits;
        }
        if (j >= format.size() || widthDigits > 3 || precisionDigits > 3) return std::nullopt;
        char conv = format[j];
        FormatArg::Kind want;
        if (std::strchr("diuxXoc", conv))
            want = FormatArg::Kind::Integer;
        else if (conv == 's')
            want = FormatArg::Kind::Text;
        else if (std::strchr("fFeEgG", conv))
            want = FormatArg::Kind::Real;
        else
            return std::nullopt;
        if (next >= args.size() || args[next].kind != want) return std::nullopt;
        out += FormatOne(format.substr(i, j - i + 1), args[next++]);
        i = j;
    }
    if (next != args.size()) return std::nullopt;
    return out;
}

} // namespace touchtool
