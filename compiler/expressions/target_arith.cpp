/*
 * Truncates floats to 32-bit words; the unsigned conversion hands negatives to the signed one, so
 * -1.0f gives 0xFFFFFFFF.
 */
#include "expressions/target_arith.h"

#include <cfenv>

uint32_t FloatToSigned32(float f) {
    if (!(f > -2147483649.0f && f < 2147483648.0f)) {
        std::feraiseexcept(FE_INVALID);
        return 0x80000000u;
    }
    return ToBits(static_cast<int64_t>(f));
}

uint32_t FloatToUnsigned32(float f) {
    if (f < 0.0f) return FloatToSigned32(f);
    // The test is negated so that NaN, which fails both comparisons, enters too.
    if (!(f < 4294967296.0f)) {
        std::feraiseexcept(FE_INVALID);
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(f);
}
