// Hand-built instruction records for the tests of the instruction masks, the peephole window and
// the block optimiser: operands by kind, and instructions of up to three operands.
#pragma once

#include <cstdint>
#include <vector>

#include "base/records.h"
#include "target/registers.h"

namespace asmtest {

inline AsmOperand Opnd(uint8_t kind, uint16_t value = 0, int16_t offset = 0) {
    AsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.offset = offset;
    return op;
}

inline AsmRec Instr(uint8_t mnemonic, AsmOperand a = {}, AsmOperand b = {}, AsmOperand c = {}, uint32_t flags = 0) {
    AsmRec rec{};
    rec.mnemonic = mnemonic;
    rec.op[0] = a;
    rec.op[1] = b;
    rec.op[2] = c;
    rec.flags = flags;
    return rec;
}

inline const AsmOperand A = Opnd(OK_A), C = Opnd(OK_C), DPTR = Opnd(OK_DPTR);
inline AsmOperand R(int n) { return Opnd(static_cast<uint8_t>(OK_R0 + n)); }
inline AsmOperand AR(int n) { return Opnd(static_cast<uint8_t>(OK_AR0 + n)); }
inline AsmOperand Imm(uint16_t v) { return Opnd(OK_IMMEDIATE, v); }
inline AsmOperand Dir(uint16_t a) { return Opnd(OK_ABS_DIRECT, a); }
inline AsmOperand Lab(uint16_t n) { return Opnd(OK_LABEL, n); }
inline AsmOperand Named(const char *name) {
    AsmOperand op = Opnd(OK_NAMED_LABEL);
    op.name = name;
    return op;
}
// The registers a called function reads and modifies.
inline AsmOperand Callee(RegMask read, RegMask modify) { return Opnd(OK_REG_USE, read, static_cast<int16_t>(modify)); }

// The instructions of a, then those of b.
inline std::vector<AsmRec> Join(std::vector<AsmRec> a, const std::vector<AsmRec> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace asmtest
