// Register masks (RegMask): which registers an instruction or a call reads and modifies.
#pragma once
#include <cstdint>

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
constexpr RegMask RegR(int n) {
    return static_cast<RegMask>(0x0080 >> n);
}

// The registers of a register-location code (R7, the pairs, R4..R7, R1..R3, DPTR, the pointer
// forms of R0 and R1, ...); 0 for codes that name no register (0, 14, 15, 24, 25, 34, 35,
// 37..39, 41..43 and above). Code 44, the second data pointer of the parameter sets, counts as
// DPTR.
RegMask RegisterCodeMask(uint8_t code);

// The register sets given to the parameters of one call, in order: a set is taken only when it
// names registers and shares none with the sets taken before it. The second data pointer
// (code 44, DPL1/DPH1) is a pair of its own beside DPTR: the EEPROM-write routines of MODE2 take
// one pointer in each.
class ParamRegisterSets {
  public:
    bool Take(uint16_t code);

  private:
    uint32_t used_ = 0;
};
