/*
 * Maps register codes to masks, listing names and reload orders, and decides which parameters of a
 * call get registers. Take relies on RegisterCodeMask and gathers the granted masks in used_, so
 * the order of its calls decides which of two overlapping sets wins.
 */
#include "target/registers.h"

RegMask RegisterCodeMask(uint8_t code) {
    // Code 0 passes this test too and yields R0's mask, 0x80, so Take turns REG_NONE away
    // beforehand.
    if (code <= REG_R7) return RegR(code);
    switch (code) {
    case REG_CY: return kRegCY;
    case REG_R1R2R3: return kPointerRegisters;
    case REG_DPTR:
    case REG_DPTR1: return kRegDPTR;
    case REG_R0: return RegR(0);
    case REG_R2R3: return RegR(2) | RegR(3);
    case REG_R4R5: return RegR(4) | RegR(5);
    case REG_R6R7: return RegR(6) | RegR(7);
    case REG_R4TO7: return RegR(4) | RegR(5) | RegR(6) | RegR(7);
    case REG_R0TO3: return RegR(0) | RegR(1) | RegR(2) | RegR(3);
    default: return 0;
    }
}

bool ParamRegisterSets::Take(uint16_t code) {
    constexpr uint32_t kSecondDptr = 0x10000; // beyond the 16 bits of a RegMask
    // The range check must precede the narrowing cast, which would turn 0x0107 into 7, the code of
    // R7.
    if (code == REG_NONE || code > 0xFF) return false;
    const uint32_t mask = code == REG_DPTR1 ? kSecondDptr : RegisterCodeMask(static_cast<uint8_t>(code));
    // Once REG_R6R7 has set 0x0003, REG_R7 (0x0001) overlaps it and is refused, leaving used_
    // unchanged.
    if (!mask || (mask & used_)) return false;
    used_ |= mask;
    return true;
}

const char *RegGroupName(uint8_t code, bool mode251) {
    static const char *const kSingle[] = {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "CY"};
    // Indexing needs kSingle in code order: REG_CY, 8, reads entry 7.
    if (code >= REG_R1 && code <= REG_CY) return kSingle[code - REG_R1];
    switch (code) {
    case REG_R1R2R3: return mode251 ? "R1/WR2" : "R1/R2/R3";
    case REG_R0_DPTR: return "DPTR/R0";
    case REG_DPTR: return "DPTR";
    case REG_R0: return "R0";
    case REG_R2R3: return mode251 ? "WR2" : "R2/R3";
    case REG_R4R5: return mode251 ? "WR4" : "R4/R5";
    case REG_R6R7: return mode251 ? "WR6" : "R6/R7";
    case REG_R4TO7: return mode251 ? "DR4" : "R4/R5/R6/R7";
    case REG_R0TO3: return mode251 ? "DR0" : "R0/R1/R2/R3";
    default: return "--";
    }
}

std::span<const uint8_t> ReloadGroups(uint8_t code) {
    static constexpr uint8_t kSingles[] = {REG_R7, REG_R6, REG_R5, REG_R4, REG_R3, REG_R2, REG_R1};
    static constexpr uint8_t kPairs[] = {REG_R6R7, REG_R4R5, REG_R2R3};
    static constexpr uint8_t kQuads[] = {REG_R4TO7, REG_R0TO3};
    for (const std::span<const uint8_t> groups :
         {std::span<const uint8_t>(kSingles), std::span<const uint8_t>(kPairs), std::span<const uint8_t>(kQuads)})
        for (const uint8_t c : groups)
            if (c == code) return groups;
    return {};
}
