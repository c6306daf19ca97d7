/*
 * Turns the floating-point exception flags of the C++ runtime into compiler errors.
 * CheckFloatStatus reads the flags and passes a sub-code for each reported one to
 * FloatErrorHandler, which words the message through FloatConditionText.
 */
#include "expressions/float_status.h"

#include <cfenv>
#include <csignal>
#include <string>

#include "base/diagnostics.h"

const char *FloatConditionText(int subCode) {
    static const char *const texts[] = {
        "invalid",    "denormal",    "div by 0",          "overflow",           "underflow",           "inexact",
        "unemulated", "square root", "fp stack overflow", "fp stack underflow", "explicitly generated"};
    // The sub-code indexes the table directly, so the texts must keep the order of FloatCondition.
    if (subCode < 0 || subCode > FPE_EXPLICIT) return "unknown";
    return texts[subCode];
}

void FloatErrorHandler(int, int subCode) {
    std::string text = std::string("floating point error (") + FloatConditionText(subCode) + ")";
    ReportError(246, text.c_str());
}

void CheckFloatStatus() {
    if (std::fetestexcept(FE_INVALID)) FloatErrorHandler(SIGFPE, FPE_INVALID_OP);
    if (std::fetestexcept(FE_DIVBYZERO)) FloatErrorHandler(SIGFPE, FPE_DIV_ZERO);
    if (std::fetestexcept(FE_OVERFLOW)) FloatErrorHandler(SIGFPE, FPE_OVERFLOW_);
    // The flags are sticky: left set, they would be reported again by the next call.
    std::feclearexcept(FE_ALL_EXCEPT);
}
