// The driver's debugger output ("ADGI===..." lines): on stderr when RQ36_DEBUG_OUTPUT=1, else
// dropped.
#pragma once

constexpr const char *kDebugOutputVariable = "RQ36_DEBUG_OUTPUT";

void DebugOutput(const char *format, ...) __attribute__((format(printf, 1, 2)));
