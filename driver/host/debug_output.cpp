/*
 * Prints printf-style debug text to stderr, testing the environment variable afresh at each call;
 * "01" counts as off.
 */
#include "host/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void DebugOutput(const char *format, ...) {
    const char *on = std::getenv(kDebugOutputVariable);
    if (!on || std::strcmp(on, "1") != 0) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
