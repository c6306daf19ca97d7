/*
 * Translates register-location codes into bit masks and uses those masks to refuse a call's
 * parameter a register set that overlaps one already handed out.
 */
#include "register_masks.h"

RegMask RegisterCodeMask(uint8_t code) {
    if (code >= 1 && code <= 7) return RegR(code);
    switch (code) {
    case 8:
        return kRegCY;
    case 9:
        return RegR(1) | RegR(2) | RegR(3);
    case 10:
        return RegR(0) | kRegDPTR;
    case 11:
        return kRegA | kRegCY;
    case 12:
    case 13:
    case 16:
    case 44:
        return kRegDPTR;
    case 17:
    case 26:
    case 28:
    case 30:
    case 32:
        return RegR(0);
    case 27:
    case 29:
    case 31:
    case 33:
        return RegR(1);
    case 18:
        return RegR(2) | RegR(3);
    case 19:
        return RegR(2);
    case 20:
        return RegR(4) | RegR(5);
    case 21:
        return RegR(4);
    case 22:
        return RegR(6) | RegR(7);
    case 23:
        return RegR(6);
    case 36:
        return RegR(4) | RegR(5) | RegR(6) | RegR(7);
    case 40:
        return RegR(0) | RegR(1) | RegR(2) | RegR(3);
    default:
        return 0;
    }
}

bool ParamRegisterSets::Take(uint16_t code) {
    constexpr uint32_t kSecondDptr = 0x10000; // beyond the 16 bits of a RegMask
    // The range test must precede the narrowing cast, or 0x101 would pass as code 1.
    if (code == 0 || code > 0xFF) return false;
    const uint32_t mask = code == 44 ? kSecondDptr : RegisterCodeMask(static_cast<uint8_t>(code));
    // After code 18 (R2 and R3, 0x30), code 19 (R2, 0x20) is refused, and a refusal leaves used_
    // as it was.
    if (!mask || (mask & used_)) return false;
    used_ |= mask;
    return true;
}
