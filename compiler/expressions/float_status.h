// Floating-point conditions raised while folding constants: sub-codes, their texts and the
// report of error 246 "floating point error (%s)".
#pragma once

enum FloatCondition {
    FPE_INVALID_OP,
    FPE_DENORMAL,
    FPE_DIV_ZERO,
    FPE_OVERFLOW_,
    FPE_UNDERFLOW_,
    FPE_INEXACT,
    FPE_UNEMULATED,
    FPE_SQRT_NEG,
    FPE_STACK_OVERFLOW,
    FPE_STACK_UNDERFLOW,
    FPE_EXPLICIT
};
const char *FloatConditionText(int subCode);
void FloatErrorHandler(int signal, int subCode);
// Reports the floating-point conditions raised since the last call (after constant folding).
void CheckFloatStatus();
