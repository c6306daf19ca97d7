// The 8051's registers as the compiler names them: register codes (where a value travels or
// lives) and register masks (RegMask: which registers an instruction or a call reads and modifies).
#pragma once
#include <cstdint>
#include <span>

constexpr uint8_t kStackPointerAddress = 0x81; // SP, the 8051 stack pointer, as a direct address
constexpr uint16_t kFirstSfr = 0x80;           // the first special-function register's address
constexpr uint32_t kBitAreaBase = 0x20;        // the first bit-addressable byte
constexpr uint32_t kLowBitLimit = 0x7F;        // bit addresses up to here lie in the bit-addressable bytes

// Register codes: a register or register group that holds a value. The single registers R1..R7
// are their own numbers; a group is named by its first register code.
enum RegCode : uint16_t {
    REG_NONE = 0, // no register (a parameter that cannot go in one)
    REG_R1 = 1,
    REG_R2 = 2,
    REG_R3 = 3,
    REG_R4 = 4,
    REG_R5 = 5,
    REG_R6 = 6,
    REG_R7 = 7,
    REG_CY = 8,       // the carry flag
    REG_R1R2R3 = 9,   // a generic (3-byte) pointer
    REG_R0_DPTR = 10, // R0 and DPTR together
    REG_DPTR = 16,
    REG_R0 = 17,
    REG_R2R3 = 18,
    REG_R4R5 = 20,
    REG_R6R7 = 22,
    REG_R4TO7 = 36,
    REG_R0TO3 = 40,
    REG_DPTR1 = 44,    // the second data pointer (DPL1/DPH1) of MODE2
    REG_NEVER = 0xFFFF // a type that never travels in registers
};

using RegMask = uint16_t;

constexpr RegMask kRegKnown = 0x8000; // a function's stored mask is known
constexpr RegMask kRegFlags = 0x4000; // status flags other than carry
constexpr RegMask kRegA = 0x2000;
constexpr RegMask kRegCY = 0x1000;
constexpr RegMask kRegF0 = 0x0800;
constexpr RegMask kRegB = 0x0400;
constexpr RegMask kRegDPL = 0x0200;
constexpr RegMask kRegDPH = 0x0100;
constexpr RegMask kRegDPTR = kRegDPL | kRegDPH;
constexpr RegMask kRegAll = 0x3FFF; // every register (a callee without masks)
constexpr RegMask kRegEverything = 0x7FFF;
constexpr RegMask RegR(int n) { return static_cast<RegMask>(0x0080 >> n); }
// R1, R2 and R3: the registers of a generic pointer (REG_R1R2R3).
constexpr RegMask kPointerRegisters = RegR(1) | RegR(2) | RegR(3);

// The registers of a register-location code (R7, the pairs, R4..R7, R1..R3, DPTR, ...);
// 0 for codes that name no register group.
RegMask RegisterCodeMask(uint8_t code);

// The register groups of the same width as `code` (R7..R1, the pairs R6R7, R4R5, R2R3, the groups
// R4..R7 and R0..R3) in the order a value pushed to free its registers is brought back into
// them; empty for the other codes (a pointer, DPTR, the carry), which come back where they were.
std::span<const uint8_t> ReloadGroups(uint8_t code);

// The name of a register-location code in listings and notes ("R7", "R6/R7", "DPTR", ...; the
// 80C251 names "WR6", "DR4", ... when `mode251`); "--" for a code that names no register group.
const char *RegGroupName(uint8_t code, bool mode251);

// The register sets given to the parameters of one call, in order: a set is taken only when it
// names registers and shares none with the sets taken before it. The second data pointer
// (REG_DPTR1, DPL1/DPH1) is a pair of its own beside DPTR: the EEPROM-write routines of MODE2 take
// one pointer in each.
class ParamRegisterSets {
  public:
    bool Take(uint16_t code);

  private:
    uint32_t used_ = 0;
};
