#include "peephole/instruction_masks.h"

#include "base/records.h"
#include "target/core.h"

namespace {

constexpr RegMask kReadMulDivAB = kRegFlags | kRegA | kRegB;

// The call part of a call record: the register-use operand's masks, everything
// without one.
bool CallMasks(const AsmRec &rec, RegMask &read, RegMask &modify) {
    if (!IsCallMnemonic(rec.mnemonic)) return false;
    const AsmOperand &use = rec.op[1];
    if (IsRegisterUseKind(use.kind)) {
        read = use.value & kRegEverything;
        modify = static_cast<uint16_t>(use.offset) & kRegEverything;
    } else {
        read = modify = kRegEverything;
    }
    return true;
}

// A NOP that stands for a routine's register use (kind 247 in its first
// operand).
bool RegisterUseNop(const AsmRec &rec) { return rec.mnemonic == MN_NOP && rec.op[0].kind == OK_REG_USE_GPTR; }

// Operands of the given slots ORed through fn.
template <typename Fn> RegMask OverSlots(const AsmRec &rec, uint8_t slots, Fn fn) {
    RegMask mask = 0;
    if (slots & kOpFirst) mask |= fn(rec.op[0]);
    if (slots & kOpSecond) mask |= fn(rec.op[1]);
    return mask;
}

bool NotMovable(const AsmRec &rec) {
    const uint8_t m = rec.mnemonic;
    const uint8_t first = rec.op[0].kind;
    if (HasInstructionFlag(m, kInsFixed)) return true;
    switch (m) {
    case MN_ANL:
    case MN_DEC:
    case MN_INC:
    case MN_MOV:
    case MN_ORL:
    case MN_XRL:
    case MN_ADDW:
    case MN_SUBW:
        return !(first == OK_A || first == OK_DPTR || first == OK_B || IsPlainRegister(first) ||
                 IsAbsoluteRegister(first));
    case MN_XCH: return !IsPlainRegister(rec.op[1].kind);
    case MN_CLR:
    case MN_CPL: return first != OK_A && first != OK_C;
    case MN_SETB: return first != OK_C;
    case MN_MOVX:
    case MN_MOVX_X: return first != OK_A;
    case MN_EMOV: return first != OK_A && first != OK_AB;
    case MN_MOVXW: return first != OK_AB;
    default: return false;
    }
}

bool SequenceBoundary(uint8_t m) { return HasInstructionFlag(m, kInsSequenceEnd); }

constexpr uint16_t kPswAddress = 0xD0, kAccAddress = 0xE0, kBAddress = 0xF0;
constexpr uint16_t kBitByteMask = 0xF8; // a bit address of a special-function register: its byte

// The register at a direct address (or holding a bit address): PSW, A or B, else none.
RegMask SfrMaskAt(uint16_t address, bool bitAddress) {
    switch (bitAddress ? address & kBitByteMask : address) {
    case kPswAddress: return kRegCY | kRegF0;
    case kAccAddress: return kRegA;
    case kBAddress: return kRegB;
    default: return 0;
    }
}

// An instruction that writes its first operand as a bit (SETB, CLR, CPL, JBC of a bit; MOV bit,C).
bool WritesBit(const AsmRec &rec) {
    switch (rec.mnemonic) {
    case MN_SETB:
    case MN_CLR:
    case MN_CPL: return rec.op[0].kind != OK_A && rec.op[0].kind != OK_C;
    case MN_JBC:
    case MN_XJBC: return true;
    case MN_MOV: return rec.op[1].kind == OK_C;
    default: return false;
    }
}

// A written operand that names PSW, or a bit of PSW, A or B, by its address (an sfr or sbit of
// the program): the registers it changes, which its kind does not tell.
RegMask SfrWriteMask(const AsmRec &rec, const AsmOperand &op) {
    if (op.kind != OK_ABS_DIRECT && !(op.kind == OK_SYM_DIRECT && op.reference == 0)) return 0;
    return SfrMaskAt(static_cast<uint16_t>(op.value + op.offset), WritesBit(rec));
}

} // namespace

RegMask OperandRegMask(uint8_t kind) {
    const bool mode2 = TargetCore().HasMode2();
    const bool mx51p = TargetCore().Mx51p();
    const bool words251 = TargetCore().HasWordRegisters();
    switch (kind) {
    case OK_A:
    case OK_R0 + 11:
    case OK_ACC: return kRegA;
    case OK_C: return kRegCY;
    case OK_AB:
    case OK_WR0 + 5: return kRegA | kRegB;
    case OK_DPTR:
    case OK_PR0 + 14: // DR56 of the 80C251 names
        return kRegDPTR;
    case OK_WR0: return RegR(0) | RegR(1);
    case OK_WR0 + 1: return RegR(2) | RegR(3);
    case OK_WR0 + 2: return RegR(4) | RegR(5);
    case OK_WR0 + 3: return RegR(6) | RegR(7);
    case OK_R0 + 10:
    case OK_B:
    case OK_B7:
    case OK_NOT_B7: return kRegB;
    // PR0 and PR1 of the 80C51MX (R1..R3, R5..R7); in the 80C251 names the double-word registers
    // DR0 and DR4, R0..R3 and R4..R7, as MODE2's PR0 and PR1.
    case OK_PR0: return mode2 || words251 ? RegR(0) | RegR(1) | RegR(2) | RegR(3) : RegR(1) | RegR(2) | RegR(3);
    case OK_PR1: return mode2 || words251 ? RegR(4) | RegR(5) | RegR(6) | RegR(7) : RegR(5) | RegR(6) | RegR(7);
    case OK_DR0: return mx51p ? RegR(0) | RegR(1) | RegR(2) | RegR(3) : 0;
    case OK_DR4: return mx51p ? RegR(4) | RegR(5) | RegR(6) | RegR(7) : 0;
    case OK_PSW:
    case OK_OV: return kRegCY | kRegF0;
    case OK_DPH: return kRegDPH;
    case OK_DPL: return kRegDPL;
    case OK_F0: return kRegF0;
    case OK_PSW1: return kRegFlags | kRegCY;
    default:
        if (InRange(kind, OK_ACC0, OK_ACC0 + 7)) return kRegA;
        if (IsPlainRegister(kind)) return RegR(kind - OK_R0);
        if (IsAbsoluteRegister(kind)) return RegR(kind - OK_AR0);
        return 0;
    }
}

RegMask AddressRegMask(const AsmOperand &op) {
    const uint8_t kind = op.kind;
    if (TargetCore().Mx51p()) {
        switch (kind) {
        case OK_AT_PR0_DISP + 2: return OperandRegMask(OK_PR0) | OperandRegMask(op.indexReg);
        case OK_AT_PR0_DISP + 3: return OperandRegMask(OK_PR1) | OperandRegMask(op.indexReg);
        case OK_AT_PR0_DISP + 6: return OperandRegMask(OK_DPTR) | OperandRegMask(op.indexReg);
        case OK_AT_PR0_DISP + 8: return 0;
        default: break;
        }
    }
    switch (kind) {
    case OK_AT_R0: return RegR(0);
    case OK_AT_R1: return RegR(1);
    case OK_AT_DPTR: return kRegDPTR;
    case OK_AT_A_DPTR: return kRegDPTR | kRegA;
    case OK_AT_A_PC: return kRegA;
    case OK_ABS_DIRECT: return op.value == kPswAddress ? kRegA : 0;
    default:
        if (InRange(kind, OK_AT_WR0, OK_AT_WR0_DISP + 15)) return OperandRegMask((kind & 0x0F) | 0x40);
        if (InRange(kind, OK_AT_PR0, OK_AT_PR0_DISP + 15)) return OperandRegMask((kind & 0x0F) | 0x80);
        return 0;
    }
}

RegMask OperandRegs(const AsmOperand &op) {
    const uint8_t kind = op.kind;
    const bool indirect = InRange(kind, OK_AT_R0, OK_AT_A_PC) || InRange(kind, OK_AT_WR0, OK_AT_WR0_DISP + 15) ||
                          InRange(kind, OK_AT_PR0, OK_AT_PR0_DISP + 15);
    return indirect ? AddressRegMask(op) : OperandRegMask(kind);
}

uint8_t CanonicalOperand(uint8_t kind) {
    if (IsAbsoluteRegister(kind)) return OK_R0 + (kind - OK_AR0);
    if (kind == OK_ACC) return OK_A;
    if (kind == OK_AT_R0) return OK_R0;
    if (kind == OK_AT_R1) return OK_R0 + 1;
    return kind;
}

bool ModuleCalleeModifies(const AsmRec &rec, RegMask &modify) {
    const Symbol *callee = rec.op[0].symbol;
    if (!IsCallMnemonic(rec.mnemonic) || (rec.flags & kAsmCalleeUnknown) || !(rec.flags & kAsmModuleCall) || !callee ||
        !callee->type || !(callee->type->regMask & kRegKnown))
        return false;
    modify = static_cast<RegMask>(callee->type->regMask & kRegEverything);
    return true;
}

bool IsCallMnemonic(uint8_t mnemonic) { return HasInstructionFlag(mnemonic, kInsCall); }

RegMask BitWriteOwners(const AsmRec &rec) {
    if (!WritesBit(rec)) return 0;
    const uint8_t k = rec.op[0].kind;
    if (InRange(k, OK_ACC0, OK_ACC0 + 7)) return kRegA;
    if (k == OK_B7 || k == OK_NOT_B7) return kRegB;
    return SfrWriteMask(rec, rec.op[0]);
}

RegMask InstrModifyMask(const AsmRec &rec) {
    constexpr uint8_t kFirstUnlisted = 248;
    RegMask read = 0, modify = 0;
    // USING changes no register: its mask operand names the registers whose use
    // needs the bank.
    if (rec.mnemonic >= kFirstUnlisted || rec.mnemonic == MN_USING) return 0;
    if (CallMasks(rec, read, modify)) return modify;
    if (RegisterUseNop(rec)) return static_cast<uint16_t>(rec.op[0].offset) & kRegEverything;
    // A register save, a PUSH or POP carrying the registers it saves, changes nothing: what the
    // POP restores is what the PUSH saved, so the saves of registers that nothing else modifies
    // protect nothing. Any other record with such a mark (the MOV that selects the function's
    // register bank) modifies what its mark names.
    if (rec.op[2].kind == OK_REG_MASK)
        return rec.mnemonic == MN_PUSH || rec.mnemonic == MN_POP ? RegMask{0} : rec.op[2].value;
    if (rec.mnemonic >= kMnemonicCount) return 0;
    const InstructionRow &row = kInstructionTable[rec.mnemonic];
    RegMask mask = row.modify | OverSlots(rec, row.written, [&rec](const AsmOperand &op) {
                       return static_cast<RegMask>(OperandRegMask(op.kind) | SfrWriteMask(rec, op));
                   });
    const uint8_t first = rec.op[0].kind;
    if ((rec.mnemonic == MN_MUL || rec.mnemonic == MN_DIV) && InRange(first, OK_WR0, OK_R0 + 15))
        mask |= OperandRegMask(first ^ 1);
    return mask;
}

RegMask InstrReadMask(const AsmRec &rec) {
    RegMask read = 0, modify = 0;
    if (CallMasks(rec, read, modify)) return read;
    if (RegisterUseNop(rec)) return rec.op[0].value & kRegEverything;
    if (rec.mnemonic >= kMnemonicCount) return 0;
    const InstructionRow &row = kInstructionTable[rec.mnemonic];
    RegMask mask = row.read | AddressRegMask(rec.op[0]) | AddressRegMask(rec.op[1]);
    switch (rec.mnemonic) {
    case MN_DEC:
    case MN_INC:
        if (rec.op[0].kind == OK_DPSEL) mask |= kRegDPTR;
        break;
    case MN_DIV:
    case MN_MUL:
        if (rec.op[0].kind == OK_AB) return mask | kReadMulDivAB;
        return mask | OperandRegs(rec.op[0]) | OperandRegs(rec.op[1]);
    case MN_MOVB:
        for (const AsmOperand &op : rec.op)
            if (op.kind == OK_ABS_DIRECT && op.value == 0) mask |= RegR(0);
        break;
    default: break;
    }
    return mask | OverSlots(rec, row.readOps, OperandRegs);
}

void ClassifyInstruction(AsmRec &rec) {
    if (rec.mnemonic >= kMnemonicCount) return;
    if (NotMovable(rec)) rec.flags |= kAsmNotMovable;
    if (SequenceBoundary(rec.mnemonic)) rec.flags |= kAsmSequenceBoundary;
}

bool CanMoveBefore(AsmRec &rec, const AsmRec &branch) {
    ClassifyInstruction(rec);
    if (rec.flags & kAsmNotMovable) return false;
    // A branch that writes memory (JBC clears its bit, DJNZ of a direct address) may change what
    // rec reads.
    const InstructionRow &row = kInstructionTable[branch.mnemonic];
    if ((row.written & kOpFirst) && OperandRegMask(branch.op[0].kind) == 0) return false;
    const RegMask modified = InstrModifyMask(rec), theirs = InstrModifyMask(branch);
    return !(InstrReadMask(branch) & modified) && !(theirs & modified) && !(theirs & InstrReadMask(rec));
}
