/*
 * Formats into a string of exactly the needed size by running vsnprintf twice; a failed or empty
 * result gives an empty string.
 */
#include "core/checked_format.h"

#include <cstdarg>
#include <cstdio>

namespace touchtool {

std::string StrFormat(const char *format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so the first run gets a copy.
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

} // namespace touchtool
