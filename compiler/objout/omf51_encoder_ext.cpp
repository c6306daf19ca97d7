// The larger cores' instruction forms on the extended object path: the 80C251 register forms
// (opcode, register byte, operand), the 80C51MX forms behind the prefix byte 0xA5, the MODE2
// core's escape-byte forms (F1, C1, D1, E1), the word compares and word adds of MOD_MX51P, and
// the far, page and relative-16 calls and jumps. Register numbers in register bytes are the
// four-bit numbers of the operand kinds: R0..R15 0..15, WRj j/2, DRk k/4 (PR0 0, PR1 1, DR0 5,
// DR4 6 in the 80C51MX names).
#include "base/diagnostics.h"
#include "base/records.h"
#include "objout/encoder_forms.h"
#include "objout/omf51_encoder.h"
#include "target/registers.h"

namespace {

constexpr uint8_t kPrefix = 0xA5; // the 80C51MX and 80C251 escape byte
// Mode nibbles of the 80C251 register byte with a direct address or an immediate.
constexpr uint8_t kModeImm8 = 0x0, kModeDir8 = 0x1, kModeDir16 = 0x3, kModeImm16 = 0x4, kModeWordDir8 = 0x5,
                  kModeWordDir16 = 0x7, kModeDwordImm = 0x8, kModeDwordImmExt = 0xC, kModeDwordDir8 = 0xD,
                  kModeDwordDir16 = 0xF;
// Mode nibbles of the indirect forms: pointer register in the high nibble.
constexpr uint8_t kModeAtWordByte = 0x9, kModeAtDwordByte = 0xB, kModeAtWordWord = 0x8, kModeAtDwordWord = 0xA;
// Mode nibbles of the 80C251's PUSH and POP of a register.
constexpr uint8_t kStackByteReg = 0x8, kStackWordReg = 0x9, kStackDwordReg = 0xB;
// The 80C251's INC and DEC of a register by a short constant (1, 2 or 4): the opcode, then the
// register and, in the low nibble, the width's mode (bits 2..3) and the constant's code (bits 0..1).
constexpr uint8_t kIncShort = 0x0B, kDecShort = 0x1B;
constexpr uint8_t kShortByte = 0x0, kShortWord = 0x4, kShortDword = 0xC;
// Mode nibbles of the 80C251's shifts of a byte and a word register.
constexpr uint8_t kShiftByte = 0x0, kShiftWord = 0x4;
constexpr uint8_t kMultiplyWords = 0x01;  // MUL and DIV of word registers: the bytes' opcode + 1
constexpr uint8_t kDptrOffsetMask = 0x3F; // offset of the second @DPTR kind
constexpr uint8_t kDr56 = 14;             // register number of DR56 (@DR56+d in the 80C251 names)
// MOVE (MOVX under SDATA) A,@Ri and @Ri,A after the prefix, plus i.
constexpr uint8_t kMoveFromSdata = 0xC6, kMoveToSdata = 0xB6;
// MODE2PP's pointer moves (EMOV through @PR0+d, listed MOVG): the opcode (that of AJMP on page 1),
// then the displacement in the low six bits with the form in the top two.
constexpr uint8_t kMode2ppEmov = 0x21;
constexpr uint8_t kMode2ppMaxDisp = 0x3F;
constexpr uint8_t kMode2ppLoadA = 0x00, kMode2ppLoadAB = 0x40, kMode2ppStoreA = 0x80;

uint8_t Nibbles(uint8_t high, uint8_t low) { return static_cast<uint8_t>((high << 4) | (low & 0x0F)); }

// An address that needs the 16-bit direct form: EDATA, or an absolute address above 0FFH.
bool IsDirect16(const AsmOperand &op) {
    if (op.mspace == MS_EDATA) return true;
    return op.kind == OK_ABS_DIRECT && (op.value > 0xFF || op.highWord != 0);
}

constexpr uint16_t kFirstExtendedSfr = 0x180; // the 80C51MX's SFRs behind the prefix byte

uint16_t DirectAddress(const AsmOperand &op) { return static_cast<uint16_t>(op.value + op.offset); }

bool IsExtendedSfr(const AsmOperand &op) {
    return (op.flags & kOpndSfrByAddress) && op.reference == 0 && DirectAddress(op) >= kFirstExtendedSfr;
}

bool IsAbsoluteZero(const AsmOperand &op) {
    return op.kind == OK_IMMEDIATE && !op.reference && !op.name && op.value + op.offset == 0;
}

// The post-increment EMOV opcodes of MOD_MX51P by pointer and sub-code; 0 when none.
uint8_t PostIncrementOpcode(uint8_t pointerKind, uint8_t subCode, bool store) {
    struct Row {
        uint8_t kind, subCode, load;
    };
    static constexpr Row kRows[] = {{OK_AT_PR0 + 2, 0x42, 0xCE}, {OK_AT_PR0 + 2, 0x43, 0xCF},
                                    {OK_AT_PR0 + 2, 0x50, 0xC9}, {OK_AT_PR0 + 2, 0x55, 0xCC},
                                    {OK_AT_PR0 + 2, 0x57, 0xCD}, {OK_AT_PR0 + 3, 0x50, 0xCB}};
    constexpr uint8_t kStoreOffset = 0x10; // the stores are the loads' opcodes + 10H
    for (const Row &r : kRows)
        if (r.kind == pointerKind && r.subCode == subCode)
            return static_cast<uint8_t>(r.load + (store ? kStoreOffset : 0));
    return 0;
}

} // namespace

bool Omf51Encoder::ClassifyExtended(AsmOperand &op, uint8_t &code) const {
    const uint8_t kind = op.kind, low = kind & 0x0F;
    uint8_t cls = SCLASS_NONE;
    code = low;
    if (InRange(kind, OK_R0, OK_R0 + 15)) {
        cls = SCLASS_REGISTER;
        code = static_cast<uint8_t>(RC_R0 + (kind - OK_R0));
    } else if (kind == OK_AB || kind == OK_AT_DPTR8 || kind == OK_AT_DPTR16) {
        cls = SCLASS_REGISTER;
        code = kind == OK_AB ? RC_AB : kind == OK_AT_DPTR8 ? RC_AT_DPTR8 : RC_AT_DPTR16;
    } else if (InRange(kind, OK_WR0, OK_WR0 + 15)) {
        cls = SCLASS_WORD_REG;
    } else if (InRange(kind, OK_AT_WR0, OK_AT_WR0 + 15)) {
        cls = SCLASS_AT_WORD;
    } else if (InRange(kind, OK_AT_WR0_DISP, OK_AT_WR0_DISP + 15)) {
        cls = SCLASS_AT_WORD_DISP;
    } else if (kind == OK_R21 && !target_.core.HasWordRegisters()) {
        cls = SCLASS_R21;
    } else if (InRange(kind, OK_PR0, OK_PR0 + 15)) {
        cls = SCLASS_DWORD_REG;
    } else if (target_.core.Mode2pp() && (kind == OK_AT_PR0 || kind == OK_AT_PR0_DISP)) {
        cls = SCLASS_MODE2PP_POINTER;
    } else if (InRange(kind, OK_AT_PR0, OK_AT_PR0 + 15)) {
        // The post-increment names of the 80C51MX set are pointer operands of MOD_MX51P.
        const bool postIncrement = target_.core.Mx51p() && !target_.core.HasWordRegisters() && InRange(low, 2, 9);
        cls = postIncrement ? SCLASS_POST_INC : SCLASS_AT_DWORD;
    } else if (InRange(kind, OK_AT_PR0_DISP, OK_AT_PR0_DISP + 15)) {
        // Kind 174 is @DR56+d in the 80C251 names and the second @DPTR kind elsewhere.
        cls = kind == OK_AT_DPTR_X && !target_.core.HasWordRegisters() ? SCLASS_AT_DPTR_OFFSET : SCLASS_AT_DWORD_DISP;
    } else if (InRange(kind, OK_WORD0, OK_MBYTE)) {
        cls = SCLASS_IMMEDIATE; // a byte select of an address
    } else {
        return false;
    }
    op.sclass = cls;
    return true;
}

bool Omf51Encoder::SelectExtended(AsmRec &rec, const Operands &o, Form &f) const {
    const uint8_t m = rec.mnemonic;
    const WideForms &w = WideFormsOf(m);
    switch (w.form) {
    case kWideNone: return false;
    case kWideMove: return SelectExtendedMove(rec, o, f);
    case kWideAccumulator:
    case kWideRegister:
    case kWideShift:
    case kWideMultiply: return SelectExtendedArithmetic(rec, o, f);
    case kWideWord: return SelectWordCompare(rec, o, f);
    case kWideStack:
    case kWideExtend:
    case kWideMemory: return SelectExtendedMemory(rec, o, f);
    case kWideEscaped: f.Set(w.escape, 2).Byte(w.escaped); return true;
    case kWideRelative: f.Set(BaseOpcode(m), 2).Add(0, FieldKind::Rel); return true;
    case kWidePrefixedRelative: f.SetPrefixed(kPrefix, BaseOpcode(m), 3).Add(0, FieldKind::Rel); return true;
    case kWideRelative16: f.Set(BaseOpcode(m), 3).Add(0, FieldKind::Rel16); return true;
    case kWideAlone: f.Set(BaseOpcode(m), 1); return true;
    case kWidePrefixedLong: f.SetPrefixed(kPrefix, BaseOpcode(m), 4).Add(0, FieldKind::Addr16); return true;
    case kWideJump: return SelectExtendedJump(rec, o, f);
    }
    ReportInternalError("WIDE FORM");
    return false;
}

bool Omf51Encoder::SelectExtendedMove(const AsmRec &rec, const Operands &o, Form &f) const {
    const uint8_t d = o.cls[0], s = o.cls[1], dn = o.code[0], sn = o.code[1];
    const bool is251 = target_.core.HasWordRegisters(), source = target_.core.Mcs251Source(),
               mx51p = target_.core.Mx51p();
    auto byteReg = [&](int slot) { return o.cls[slot] == SCLASS_REGISTER && InRange(o.code[slot], RC_R0, RC_R0 + 15); };
    auto number = [&](int slot) { return static_cast<uint8_t>(o.code[slot] - RC_R0); };
    // The register-direct forms: register byte with the 8-bit or 16-bit address mode.
    auto regDirect = [&](uint8_t opcode, uint8_t reg, uint8_t mode8, uint8_t mode16, int addrSlot) {
        if (IsDirect16(rec.op[addrSlot]))
            f.Set(opcode, 4).Byte(Nibbles(reg, mode16)).Add(addrSlot, FieldKind::Dir16);
        else
            f.Set(opcode, 3).Byte(Nibbles(reg, mode8)).Add(addrSlot, FieldKind::Direct);
        return true;
    };
    const uint8_t offset0 = static_cast<uint8_t>(rec.op[0].value & kDptrOffsetMask);
    const uint8_t offset1 = static_cast<uint8_t>(rec.op[1].value & kDptrOffsetMask);

    if (d == SCLASS_REGISTER && dn == RC_A && s == SCLASS_AT_DPTR_OFFSET) {
        f.Set(kEscF1, 2).Byte(0x80 + offset1);
        return true;
    }
    if (byteReg(0)) {
        const uint8_t m = number(0);
        const bool wide = m >= 8; // R8..R15 exist only in the 80C251 forms
        if (byteReg(1)) return is251 && (f.Set(0x7C, 2).Byte(Nibbles(m, number(1))), true);
        switch (s) {
        case SCLASS_IMMEDIATE:
            if (!source && !wide) return false;
            if (is251) f.Set(0x7E, 3).Byte(Nibbles(m, kModeImm8)).Add(1, FieldKind::Imm8);
            return true;
        case SCLASS_DIRECT:
            if (!IsDirect16(rec.op[1]) && !source && !wide) return false;
            return is251 && regDirect(0x7E, m, kModeDir8, kModeDir16, 1);
        case SCLASS_AT_WORD:
            if (is251) f.Set(0x7E, 3).Byte(Nibbles(sn, kModeAtWordByte)).Byte(Nibbles(m, 0));
            return true;
        case SCLASS_AT_DWORD:
            if (is251) f.Set(0x7E, 3).Byte(Nibbles(sn, kModeAtDwordByte)).Byte(Nibbles(m, 0));
            return true;
        case SCLASS_AT_WORD_DISP:
        case SCLASS_AT_DWORD_DISP:
            if (is251) f.Set(s == SCLASS_AT_WORD_DISP ? 0x09 : 0x29, 4).Byte(Nibbles(m, sn)).Add(1, FieldKind::Disp16);
            return true;
        default: return wide; // the 8051 forms refuse R8..R15
        }
    }
    switch (d) {
    case SCLASS_DIRECT:
        if (byteReg(1)) {
            const uint8_t n = number(1);
            if (!IsDirect16(rec.op[0]) && !source && n < 8) return false;
            return is251 && regDirect(0x7A, n, kModeDir8, kModeDir16, 0);
        }
        switch (s) {
        case SCLASS_WORD_REG:
            if (mx51p) {
                // WR2, WR4, WR6 only: no opcode is defined for WR0.
                if (InRange(sn, 1, 3)) f.SetPrefixed(kPrefix, 0xBC + sn, 3).Add(0, FieldKind::Direct);
                return true;
            }
            return is251 && regDirect(0x7A, sn, kModeWordDir8, kModeWordDir16, 0);
        case SCLASS_DWORD_REG:
            if (mx51p) {
                const uint8_t op = rec.op[1].kind == OK_DR0 ? 0xF6 : rec.op[1].kind == OK_DR4 ? 0xF7 : 0x13;
                f.SetPrefixed(kPrefix, op, 3).Add(0, FieldKind::Direct);
                return true;
            }
            return is251 && regDirect(0x7A, sn, kModeDwordDir8, kModeDwordDir16, 0);
        case SCLASS_AT_DPTR_OFFSET: f.Set(kEscE1, 3).Byte(offset1).Add(0, FieldKind::Direct); return true;
        case SCLASS_REGISTER:
            if (sn != RC_AT_DPTR) return false;
            f.Set(kEscE1, 3).Byte(0).Add(0, FieldKind::Direct);
            return true;
        case SCLASS_R21: f.SetPrefixed(kPrefix, 0xBC, 3).Add(0, FieldKind::Direct); return true;
        default: return false;
        }
    case SCLASS_WORD_REG:
        if (!is251 && !(mx51p && s == SCLASS_DIRECT)) return true; // refused
        switch (s) {
        case SCLASS_WORD_REG: f.Set(0x7D, 2).Byte(Nibbles(dn, sn)); break;
        case SCLASS_IMMEDIATE: f.Set(0x7E, 4).Byte(Nibbles(dn, kModeImm16)).Add(1, FieldKind::Imm16); break;
        case SCLASS_DIRECT:
            if (mx51p) {
                if (InRange(dn, 1, 3)) f.SetPrefixed(kPrefix, 0xB8 + dn, 3).Add(1, FieldKind::Direct);
                return true;
            }
            return regDirect(0x7E, dn, kModeWordDir8, kModeWordDir16, 1);
        case SCLASS_AT_WORD_DISP: f.Set(0x49, 4).Byte(Nibbles(dn, sn)).Add(1, FieldKind::Disp16); break;
        case SCLASS_AT_DWORD_DISP: f.Set(0x69, 4).Byte(Nibbles(dn, sn)).Add(1, FieldKind::Disp16); break;
        case SCLASS_AT_WORD: f.Set(0x0B, 3).Byte(Nibbles(sn, kModeAtWordWord)).Byte(Nibbles(dn, 0)); break;
        case SCLASS_AT_DWORD: f.Set(0x0B, 3).Byte(Nibbles(sn, kModeAtDwordWord)).Byte(Nibbles(dn, 0)); break;
        default: break;
        }
        return true;
    case SCLASS_AT_WORD_DISP:
    case SCLASS_AT_DWORD_DISP: {
        if (!is251) return true;
        const bool word = d == SCLASS_AT_WORD_DISP;
        if (byteReg(1))
            f.Set(word ? 0x19 : 0x39, 4).Byte(Nibbles(number(1), dn)).Add(0, FieldKind::Disp16);
        else if (s == SCLASS_WORD_REG)
            f.Set(word ? 0x59 : 0x79, 4).Byte(Nibbles(sn, dn)).Add(0, FieldKind::Disp16);
        return true;
    }
    case SCLASS_AT_WORD:
    case SCLASS_AT_DWORD: {
        if (!is251) return true;
        const bool word = d == SCLASS_AT_WORD;
        if (byteReg(1))
            f.Set(0x7A, 3).Byte(Nibbles(dn, word ? kModeAtWordByte : kModeAtDwordByte)).Byte(Nibbles(number(1), 0));
        else if (s == SCLASS_WORD_REG)
            f.Set(0x1B, 3).Byte(Nibbles(dn, word ? kModeAtWordWord : kModeAtDwordWord)).Byte(Nibbles(sn, 0));
        return true;
    }
    case SCLASS_DWORD_REG:
        switch (s) {
        case SCLASS_DWORD_REG:
            if (mx51p) {
                const uint8_t from = rec.op[1].kind;
                const uint8_t op = from == OK_DR0 ? 0xF6 : from == OK_DR4 ? 0xF7 : 0x7F;
                f.SetPrefixed(kPrefix, op, 3).Byte(DwordRegAddress(rec.op[0].kind));
            } else if (is251) {
                f.Set(0x7F, 2).Byte(Nibbles(dn, sn));
            }
            return true;
        case SCLASS_IMMEDIATE:
            if (is251) {
                const uint8_t mode = rec.op[1].mode == 1 ? kModeDwordImmExt : kModeDwordImm;
                f.Set(0x7E, 4).Add(1, FieldKind::DwordImm, Nibbles(dn, mode));
            }
            return true;
        case SCLASS_DIRECT:
            if (mx51p) {
                const uint8_t to = rec.op[0].kind;
                f.SetPrefixed(kPrefix, to == OK_DR0 ? 0xFE : to == OK_DR4 ? 0xFF : 0x03, 3).Add(1, FieldKind::Direct);
                return true;
            }
            return is251 && regDirect(0x7E, dn, kModeDwordDir8, kModeDwordDir16, 1);
        case SCLASS_AT_DWORD: f.SetPrefixed(kPrefix, rec.op[0].kind == OK_PR0 ? 0x96 : 0x97, 2); return true;
        default: return true;
        }
    case SCLASS_AT_DPTR_OFFSET:
        if (s == SCLASS_REGISTER && sn == RC_A)
            f.Set(kEscF1, 2).Byte(0xC0 + offset0);
        else if (s == SCLASS_IMMEDIATE)
            f.Set(kEscD1, 3).Byte(0xC0 + offset0).Add(1, FieldKind::Imm8);
        else if (s == SCLASS_DIRECT)
            f.Set(kEscE1, 3).Byte(0x80 + offset0).Add(1, FieldKind::Direct);
        return true;
    case SCLASS_R21:
        if (s == SCLASS_DIRECT) f.SetPrefixed(kPrefix, 0xB8, 3).Add(1, FieldKind::Direct);
        return true;
    case SCLASS_REGISTER:
        if (dn != RC_DPTR) return false;
        // The contiguous ROM modes load DPTR with a 24-bit address.
        if (s == SCLASS_IMMEDIATE && target_.contiguous)
            return f.Set(kMoveRows.dptrImmediate, 4).Add(1, FieldKind::Imm24), true;
        if (s == SCLASS_REGISTER && sn == RC_AT_DPTR16) return f.Set(kEscF1, 2).Byte(0x67), true;
        if (s == SCLASS_REGISTER && sn == RC_AB) return f.Set(kEscF1, 2).Byte(0x54), true;
        if (s == SCLASS_DIRECT) return f.SetPrefixed(kPrefix, 0x9C, 3).Add(1, FieldKind::Direct), true;
        return false;
    default: return false;
    }
}

bool Omf51Encoder::SelectExtendedArithmetic(const AsmRec &rec, const Operands &o, Form &f) const {
    const uint8_t m = rec.mnemonic;
    const uint8_t d = o.cls[0], s = o.cls[1], dn = o.code[0], sn = o.code[1];
    const bool is251 = target_.core.HasWordRegisters(), mx51p = target_.core.Mx51p();
    auto byteReg = [&](int slot) { return o.cls[slot] == SCLASS_REGISTER && InRange(o.code[slot], RC_R0, RC_R0 + 15); };
    auto number = [&](int slot) { return static_cast<uint8_t>(o.code[slot] - RC_R0); };
    const uint8_t offset0 = static_cast<uint8_t>(rec.op[0].value & kDptrOffsetMask);
    const uint8_t offset1 = static_cast<uint8_t>(rec.op[1].value & kDptrOffsetMask);
    const bool accFirst = d == SCLASS_REGISTER && dn == RC_A;
    const WideForms &w = WideFormsOf(m);

    // The MODE2 forms on @DPTR+offset: the offset of the only operand (INC, DEC) or of the second
    // after A, and CJNE's target after it; the others refuse the operand.
    if ((accFirst && s == SCLASS_AT_DPTR_OFFSET) || d == SCLASS_AT_DPTR_OFFSET) {
        const OperandShape &shape = ShapeOf(m);
        const bool onOnly = shape.count == 1;
        if (w.escape && (onOnly ? d == SCLASS_AT_DPTR_OFFSET : accFirst)) {
            f.Set(w.escape, shape.relativeSlot < 0 ? 2 : 3).Byte(w.escaped + (onOnly ? offset0 : offset1));
            if (shape.relativeSlot >= 0) f.Add(static_cast<uint8_t>(shape.relativeSlot), FieldKind::Rel);
        }
        return true;
    }
    if (m == MN_DEC && d == SCLASS_REGISTER && dn == RC_DPTR) return f.Set(kEscF1, 2).Byte(0x56), true;
    if (m == MN_ADD && d == SCLASS_REGISTER && dn == RC_DPTR) {
        if (s == SCLASS_IMMEDIATE) {
            if (!mx51p) return f.Set(kEscF1, 4).Byte(0x68).Add(1, FieldKind::Imm16), true;
            const AsmOperand &k = rec.op[1];
            const bool small = k.kind == OK_IMMEDIATE && !k.reference && !k.name && k.value + k.offset <= 0xFF;
            if (small) return f.SetPrefixed(kPrefix, 0x66, 3).Add(1, FieldKind::Imm8), true;
            return f.SetPrefixed(kPrefix, 0x76, 4).Add(1, FieldKind::Imm16), true;
        }
        if (s != SCLASS_REGISTER) return true;
        switch (sn) {
        case RC_AT_DPTR8: f.Set(kEscF1, 2).Byte(0x60); break;
        case RC_AT_DPTR16: f.Set(kEscF1, 2).Byte(0x61); break;
        case RC_AB:
            if (mx51p)
                f.SetPrefixed(kPrefix, 0x56, 2);
            else
                f.Set(kEscF1, 2).Byte(0x65);
            break;
        case RC_A: f.Set(kEscF1, 2).Byte(0x64); break;
        default: break;
        }
        return true;
    }
    if ((m == MN_INC || m == MN_DEC) && is251 && s == SCLASS_IMMEDIATE) {
        const AsmOperand &k = rec.op[1];
        const unsigned step = k.value + k.offset;
        const bool known = (step == 1 || step == 2 || step == 4) && !k.reference && !k.name;
        if (!known || (!byteReg(0) && d != SCLASS_WORD_REG && d != SCLASS_DWORD_REG)) return true; // refused
        const uint8_t code = step == 1 ? 0 : step == 2 ? 1 : 2; // the step's two bits
        const uint8_t width = byteReg(0) ? kShortByte : d == SCLASS_WORD_REG ? kShortWord : kShortDword;
        const uint8_t reg = byteReg(0) ? number(0) : dn;
        f.Set(m == MN_INC ? kIncShort : kDecShort, 2).Byte(Nibbles(reg, static_cast<uint8_t>(width | code)));
        return true;
    }
    if (w.form == kWideMultiply) {
        if (!is251 || o.cls[1] == SCLASS_NONE) return false; // the one-operand MUL AB, DIV AB
        if (byteReg(0) && byteReg(1))
            f.Set(w.opcode, 2).Byte(Nibbles(number(0), number(1)));
        else if (d == SCLASS_WORD_REG && s == SCLASS_WORD_REG)
            f.Set(w.opcode + kMultiplyWords, 2).Byte(Nibbles(dn, sn));
        return true;
    }
    if (w.form == kWideShift) {
        if (byteReg(0))
            f.Set(w.opcode, 2).Byte(Nibbles(number(0), kShiftByte));
        else if (d == SCLASS_WORD_REG)
            f.Set(w.opcode, 2).Byte(Nibbles(dn, kShiftWord));
        return true;
    }
    // The 80C51MX pointer add: ADD PRi,#k with k of 1..4 (4 written as 0).
    if (m == MN_ADD && d == SCLASS_DWORD_REG && s == SCLASS_IMMEDIATE && target_.core.HasMxInstructions() && dn <= 1) {
        const uint8_t k = static_cast<uint8_t>((rec.op[1].value + rec.op[1].offset) & 3);
        f.SetPrefixed(kPrefix, static_cast<uint8_t>(0x68 + dn * 4 + k), 2);
        return true;
    }
    // The 80C251 register families: the immediate/direct/indirect opcode, then register-register
    // by width (byte, word, double word) below and above it. The accumulator and direct forms of
    // ADD, ANL, ORL and XRL are the 8051's; SUB and CMP have no others.
    if (w.form != kWideRegister) return byteReg(0) && number(0) >= 8;
    const uint8_t base = w.opcode;
    const bool only251 = FormsOf(m) == kFormsNone, logic = IsLogicMnemonic(m);
    if (!is251) return only251;
    if (logic && d == SCLASS_DWORD_REG) return true; // no double-word logic
    auto regDirect = [&](uint8_t reg, uint8_t mode8, uint8_t mode16) {
        if (IsDirect16(rec.op[1]))
            f.Set(base, 4).Byte(Nibbles(reg, mode16)).Add(1, FieldKind::Dir16);
        else
            f.Set(base, 3).Byte(Nibbles(reg, mode8)).Add(1, FieldKind::Direct);
    };
    if (byteReg(0)) {
        const uint8_t r = number(0);
        if (byteReg(1))
            f.Set(base - 2, 2).Byte(Nibbles(r, number(1)));
        else if (s == SCLASS_IMMEDIATE)
            f.Set(base, 3).Byte(Nibbles(r, kModeImm8)).Add(1, FieldKind::Imm8);
        else if (s == SCLASS_DIRECT)
            regDirect(r, kModeDir8, kModeDir16);
        else if (s == SCLASS_AT_WORD)
            f.Set(base, 3).Byte(Nibbles(sn, kModeAtWordByte)).Byte(Nibbles(r, 0));
        else if (s == SCLASS_AT_DWORD)
            f.Set(base, 3).Byte(Nibbles(sn, kModeAtDwordByte)).Byte(Nibbles(r, 0));
        return true;
    }
    switch (d) {
    case SCLASS_WORD_REG:
        if (s == SCLASS_WORD_REG)
            f.Set(base - 1, 2).Byte(Nibbles(dn, sn));
        else if (s == SCLASS_IMMEDIATE)
            f.Set(base, 4).Byte(Nibbles(dn, kModeImm16)).Add(1, FieldKind::Imm16);
        else if (s == SCLASS_DIRECT)
            regDirect(dn, kModeWordDir8, kModeWordDir16);
        return true;
    case SCLASS_DWORD_REG:
        if (s == SCLASS_DWORD_REG)
            f.Set(base + 1, 2).Byte(Nibbles(dn, sn));
        else if (s == SCLASS_IMMEDIATE)
            f.Set(base, 4).Add(1, FieldKind::DwordImm, Nibbles(dn, kModeDwordImm));
        else if (s == SCLASS_DIRECT)
            regDirect(dn, kModeDwordDir8, kModeDwordDir16);
        return true;
    default: return only251; // ADD A,... and the logic on A or a direct address are the 8051's
    }
}

bool Omf51Encoder::SelectExtendedMemory(const AsmRec &rec, const Operands &o, Form &f) const {
    const uint8_t m = rec.mnemonic;
    const uint8_t d = o.cls[0], s = o.cls[1], dn = o.code[0], sn = o.code[1];
    auto byteReg = [&](int slot) { return o.cls[slot] == SCLASS_REGISTER && InRange(o.code[slot], RC_R0, RC_R0 + 15); };
    auto number = [&](int slot) { return static_cast<uint8_t>(o.code[slot] - RC_R0); };
    auto isReg = [&](int slot, uint8_t code) { return o.cls[slot] == SCLASS_REGISTER && o.code[slot] == code; };
    const uint8_t offset0 = static_cast<uint8_t>(rec.op[0].value), offset1 = static_cast<uint8_t>(rec.op[1].value);

    const WideForms &w = WideFormsOf(m);
    if (w.form == kWideStack) {
        if (target_.core.HasWordRegisters()) {
            // The 80C251's own register stack forms; the escaped forms below are the MODE2 core's.
            const uint8_t op = w.opcode;
            if (byteReg(0))
                f.Set(op, 2).Byte(Nibbles(number(0), kStackByteReg));
            else if (d == SCLASS_WORD_REG)
                f.Set(op, 2).Byte(Nibbles(dn, kStackWordReg));
            else if (d == SCLASS_DWORD_REG)
                f.Set(op, 2).Byte(Nibbles(dn, kStackDwordReg));
            else
                return false;
            return true;
        }
        const uint8_t base = w.escaped;
        if (byteReg(0))
            f.Set(w.escape, 2).Byte(base + number(0));
        else if (d == SCLASS_WORD_REG)
            f.Set(w.escape, 2).Byte(base + 0x24 + dn);
        else if (d == SCLASS_DWORD_REG)
            f.Set(w.escape, 2).Byte(base + 0x21 + dn);
        else
            return false; // the 8051's PUSH and POP of a direct address
        return true;
    }
    if (w.form == kWideExtend) {
        if (d == SCLASS_WORD_REG && byteReg(1)) f.Set(w.opcode, 2).Byte(Nibbles(dn, number(1)));
        return true;
    }
    switch (m) {
    case MN_MOVH:
        if (d == SCLASS_DWORD_REG && s == SCLASS_IMMEDIATE)
            f.Set(0x7A, 4).Byte(Nibbles(dn, kModeDwordImmExt)).Add(1, FieldKind::Imm16);
        return true;
    case MN_MOVX_X: {
        // @DPTR,Rn,A and Rn,A,@DPTR.
        if (isReg(0, RC_AT_DPTR) && byteReg(1) && isReg(2, RC_A))
            f.SetPrefixed(kPrefix, static_cast<uint8_t>((number(1) & 7) + 0x08), 2);
        else if (byteReg(0) && isReg(1, RC_A) && isReg(2, RC_AT_DPTR))
            f.SetPrefixed(kPrefix, static_cast<uint8_t>((number(0) & 7) + 0x18), 2);
        return true;
    }
    case MN_MOVB: {
        const bool accLast = isReg(2, RC_A);
        if (s == SCLASS_DIRECT && accLast) {
            // @R0,dir,A / @R1,dir,A / @DPTR,dir,A
            if (isReg(0, RC_AT_R0) || isReg(0, RC_AT_R1))
                f.Set(kEscF1, 3).Byte(0x52 + dn).Add(1, FieldKind::Direct);
            else if (isReg(0, RC_AT_DPTR))
                f.Set(kEscF1, 3).Byte(0x50).Add(1, FieldKind::Direct);
        } else if (d == SCLASS_DIRECT && accLast) {
            if (isReg(1, RC_AT_DPTR))
                f.Set(kEscF1, 3).Byte(0x40).Add(0, FieldKind::Direct);
            else if (isReg(1, RC_AT_R0) || isReg(1, RC_AT_R1))
                f.Set(kEscF1, 3).Byte(0x42 + sn).Add(0, FieldKind::Direct);
        } else if (d == SCLASS_DIRECT && isReg(1, RC_AT_A_PC) && o.cls[2] == SCLASS_IMMEDIATE) {
            f.Set(kEscF1, 4).Byte(0x41).Add(0, FieldKind::Direct).Add(2, FieldKind::Imm8);
        }
        return true;
    }
    case MN_EMOV: {
        const bool store = s == SCLASS_REGISTER && sn == RC_A;
        const int pointerSlot = store ? 0 : 1;
        const uint8_t pc = o.cls[pointerSlot], pn = o.code[pointerSlot];
        if (pc == SCLASS_MODE2PP_POINTER) {
            // A, AB (A the first byte, B the second) or a store of A; a displacement beyond the
            // six bits has no form.
            const uint16_t disp = rec.op[pointerSlot].kind == OK_AT_PR0 ? 0 : rec.op[pointerSlot].value;
            const uint8_t form = store ? kMode2ppStoreA : isReg(0, RC_A) ? kMode2ppLoadA : kMode2ppLoadAB;
            if (disp <= kMode2ppMaxDisp && (store || isReg(0, RC_A) || isReg(0, RC_AB)))
                f.Set(kMode2ppEmov, 2).Byte(static_cast<uint8_t>(form | disp));
            return true;
        }
        if (!target_.core.HasMxInstructions() || (!store && !isReg(0, RC_A))) return true; // the 80C51MX's forms
        if (pc == SCLASS_POST_INC) {
            const AsmOperand &p = rec.op[pointerSlot];
            const uint8_t op = PostIncrementOpcode(p.kind, p.indexReg, store);
            if (op) f.SetPrefixed(kPrefix, op, 3).Byte(static_cast<uint8_t>(p.value));
            return true;
        }
        if ((pc != SCLASS_AT_DWORD && pc != SCLASS_AT_DWORD_DISP) || pn > 1) return true;
        const uint8_t disp = pc == SCLASS_AT_DWORD ? 0 : static_cast<uint8_t>(rec.op[pointerSlot].value);
        if (disp <= 3)
            f.SetPrefixed(kPrefix, static_cast<uint8_t>((store ? 0x58 : 0x48) + pn * 4 + disp), 2);
        else if (target_.core.Mx51p())
            f.SetPrefixed(kPrefix, static_cast<uint8_t>((store ? 0xD8 : 0xC8) + pn * 2), 3).Byte(disp);
        return true;
    }
    default: break; // MOVX
    }
    // MOVX: the 8051 forms, then the 80C51MX and MODE2 forms. Under MOD_MX51P with SDATA a move
    // through R0 or R1 reaches SDATA (listed MOVE).
    if (target_.core.Mx51p() && target_.sdata) {
        if (isReg(0, RC_A) && (isReg(1, RC_AT_R0) || isReg(1, RC_AT_R1)))
            return f.SetPrefixed(kPrefix, static_cast<uint8_t>(kMoveFromSdata + sn), 2), true;
        if ((isReg(0, RC_AT_R0) || isReg(0, RC_AT_R1)) && isReg(1, RC_A))
            return f.SetPrefixed(kPrefix, static_cast<uint8_t>(kMoveToSdata + dn), 2), true;
    }
    if (isReg(0, RC_A) && s == SCLASS_AT_DPTR_OFFSET) return f.SetPrefixed(kPrefix, 0x98, 3).Byte(offset1), true;
    if (s == SCLASS_AT_DPTR_OFFSET &&
        (isReg(0, RC_AT_DPTR) || isReg(0, RC_AT_R0) || isReg(0, RC_AT_R1) || d == SCLASS_AT_DPTR_OFFSET))
        return f.SetPrefixed(kPrefix, 0x99, 3).Byte(offset1), true;
    if (d == SCLASS_AT_DPTR_OFFSET && isReg(1, RC_A)) return f.SetPrefixed(kPrefix, 0x99, 3).Byte(offset0), true;
    if (isReg(0, RC_A) && s == SCLASS_POST_INC && rec.op[1].kind == OK_AT_PR0 + 6) {
        const uint8_t n = static_cast<uint8_t>(rec.op[1].indexReg - OK_R0);
        if (n <= 7) f.SetPrefixed(kPrefix, 0x38 + n, 3).Byte(offset1);
        return true;
    }
    if (d == SCLASS_POST_INC && rec.op[0].kind == OK_AT_PR0 + 6 && isReg(1, RC_A)) {
        const uint8_t n = static_cast<uint8_t>(rec.op[0].indexReg - OK_R0);
        if (n <= 7) f.SetPrefixed(kPrefix, 0x28 + n, 3).Byte(offset0);
        return true;
    }
    // The double-word moves name PR0, DR0 and DR4 only.
    auto dwordOpcode = [&](uint8_t kind, uint8_t pr0, uint8_t dr0, uint8_t dr4) -> uint8_t {
        return kind == OK_PR0 ? pr0 : kind == OK_DR0 ? dr0 : kind == OK_DR4 ? dr4 : 0;
    };
    if (d == SCLASS_DWORD_REG && isReg(1, RC_AT_DPTR)) {
        if (uint8_t op = dwordOpcode(rec.op[0].kind, 0x04, 0xEE, 0xEF)) f.SetPrefixed(kPrefix, op, 2);
        return true;
    }
    if (s == SCLASS_DWORD_REG && (isReg(0, RC_AT_DPTR) || isReg(0, RC_AT_R0) || isReg(0, RC_AT_R1))) {
        if (uint8_t op = dwordOpcode(rec.op[1].kind, 0x14, 0xE6, 0xE7)) f.SetPrefixed(kPrefix, op, 2);
        return true;
    }
    if (isReg(0, RC_DPTR)) {
        if (s == SCLASS_DIRECT) f.SetPrefixed(kPrefix, 0x9D, 4).Add(1, FieldKind::Imm16);
        if (isReg(1, RC_AT_DPTR)) f.SetPrefixed(kPrefix, 0x9F, 2);
        return true;
    }
    return false;
}

bool Omf51Encoder::SelectWordCompare(AsmRec &rec, const Operands &o, Form &f) const {
    const uint8_t m = rec.mnemonic;
    const uint8_t d = o.cls[0], s = o.cls[1];
    const bool atDptr = d == SCLASS_REGISTER && o.code[0] == RC_AT_DPTR;
    auto wordAddress = [&](int slot) { return WordRegAddress(rec.op[slot].kind); };
    if (m == MN_ADDW || m == MN_SUBW) {
        if (s != SCLASS_IMMEDIATE) return true;
        const uint8_t k = static_cast<uint8_t>(rec.op[1].value + rec.op[1].offset);
        if (atDptr)
            f.SetPrefixed(kPrefix, static_cast<uint8_t>(k - (m == MN_ADDW ? 16 : 8)), 2);
        else if (d == SCLASS_DIRECT)
            f.SetPrefixed(kPrefix, static_cast<uint8_t>(k - (m == MN_ADDW ? 32 : 24)), 3).Add(0, FieldKind::Direct);
        return true;
    }
    const bool wide = m == MN_CMPWX;
    // A word register written as its byte address; marked so that the SRC file shows the address.
    auto byAddress = [&](int slot) {
        rec.op[slot].flags |= kOpndWordRegByAddress;
        return wordAddress(slot);
    };
    if (atDptr) {
        if (s == SCLASS_WORD_REG) {
            // CMPW takes the register's number (& 7) x 2 in the bank; CMPWX its byte address.
            const uint8_t r = wide ? byAddress(1) : static_cast<uint8_t>(((o.code[1] & 7) * 2) | (bank_ * 8));
            f.SetPrefixed(kPrefix, 0x7B, 3).Byte(r);
        } else if (s == SCLASS_DIRECT) {
            if (wide)
                f.SetPrefixed(kPrefix, 0x7D, 4).Add(1, FieldKind::Dir16);
            else
                f.SetPrefixed(kPrefix, 0x7B, 3).Add(1, FieldKind::Direct);
        } else if (s == SCLASS_IMMEDIATE && !wide) {
            if (IsAbsoluteZero(rec.op[1]))
                f.SetPrefixed(kPrefix, 0x7F, 2);
            else
                f.SetPrefixed(kPrefix, 0x79, 4).Add(1, FieldKind::Imm16);
        }
        return true;
    }
    if (d != SCLASS_DIRECT && d != SCLASS_WORD_REG) return true;
    // The first operand as its 8-bit address: a direct address, or a word register's byte address
    // (marked in the CMPW forms; CMPWX WRj,dir writes it as the direct address of dir,dir).
    auto first = [&](Form &form) -> Form & {
        if (d == SCLASS_DIRECT) return form.Add(0, FieldKind::Direct);
        return form.Byte(wide ? wordAddress(0) : byAddress(0));
    };
    if (wide) {
        if (s == SCLASS_DIRECT) first(f.SetPrefixed(kPrefix, 0x7C, 5)).Add(1, FieldKind::Dir16);
        if (s == SCLASS_WORD_REG && d == SCLASS_WORD_REG)
            f.SetPrefixed(kPrefix, 0x7A, 4).Byte(byAddress(0)).Byte(byAddress(1));
        return true;
    }
    switch (s) {
    case SCLASS_IMMEDIATE:
        if (IsAbsoluteZero(rec.op[1]))
            first(f.SetPrefixed(kPrefix, 0x7E, 3));
        else
            first(f.SetPrefixed(kPrefix, 0x78, 5)).Add(1, FieldKind::Imm16);
        break;
    case SCLASS_DIRECT: first(f.SetPrefixed(kPrefix, 0x7A, 4)).Add(1, FieldKind::Direct); break;
    case SCLASS_WORD_REG:
        if (d == SCLASS_DIRECT)
            f.SetPrefixed(kPrefix, 0x7A, 4)
                .Add(0, FieldKind::Direct)
                .Byte(static_cast<uint8_t>(((o.code[1] & 7) * 2) | (bank_ * 8)));
        else
            f.SetPrefixed(kPrefix, 0x7A, 4).Byte(byAddress(0)).Byte(byAddress(1));
        break;
    default: break;
    }
    return true;
}

bool Omf51Encoder::SelectExtendedJump(const AsmRec &rec, const Operands &o, Form &f) const {
    const uint8_t m = rec.mnemonic;
    const bool huge = target_.core.HasMxInstructions() && target_.romModel == ROM_HUGE;
    const bool far = huge && !(rec.flags & kAsmNearOnly);
    const uint8_t d = o.cls[0], dn = o.code[0];
    switch (m) {
    case MN_ERET:
        if (target_.core.HasMxInstructions())
            f.SetPrefixed(kPrefix, 0x22, 2);
        else
            f.Set(0xAA, 1);
        return true;
    case MN_RET:
        if (!huge) return false;
        f.SetPrefixed(kPrefix, 0x22, 2); // ERET
        return true;
    case MN_EJMP:
    case MN_ECALL: {
        const bool call = m == MN_ECALL;
        if (d == SCLASS_AT_DWORD) return f.Set(call ? 0x99 : 0x89, 2).Byte(Nibbles(dn, 8)), true;
        if (target_.core.HasMxInstructions())
            f.SetPrefixed(kPrefix, call ? 0x12 : 0x02, 5).Add(0, FieldKind::Addr24);
        else
            f.Set(call ? 0x9A : 0x8A, 4).Add(0, FieldKind::Addr24);
        return true;
    }
    case MN_LCALL:
    case MN_LJMP:
    case MN_CALL:
    case MN_JMP: {
        const bool call = m == MN_LCALL || m == MN_CALL;
        if (d == SCLASS_AT_WORD) return f.Set(call ? 0x99 : 0x89, 2).Byte(Nibbles(dn, 4)), true;
        if (d == SCLASS_REGISTER) return false; // JMP @A+DPTR
        const bool generic = m == MN_CALL || m == MN_JMP;
        const uint8_t page = BaseOpcode(call ? MN_ACALL : MN_AJMP), full = BaseOpcode(call ? MN_LCALL : MN_LJMP);
        if (generic && (target_.romModel == ROM_SMALL || target_.contiguous == 1)) {
            if (target_.contiguous)
                f.Set(page, 3).Add(0, FieldKind::Page19);
            else
                f.Set(page, 2).Add(0, FieldKind::InBlock);
            return true;
        }
        if (far) return f.SetPrefixed(kPrefix, full, 5).Add(0, FieldKind::CodeAddr24), true;
        if (target_.contiguous == 2) return f.Set(full, 4).Add(0, FieldKind::CodeAddr24), true;
        f.Set(full, 3).Add(0, FieldKind::Addr16);
        return true;
    }
    case MN_ACALL:
    case MN_AJMP:
        if (!target_.contiguous) return false;
        f.Set(BaseOpcode(m), 3).Add(0, FieldKind::Page19);
        return true;
    default: return false;
    }
}

uint8_t WordRegisterAddress(uint8_t kind, uint8_t bank) {
    const uint8_t j = kind - OK_WR0; // WR2, WR4, WR6 are 1, 2, 3
    return static_cast<uint8_t>(bank * 8 + (InRange(j, 1, 3) ? 2 * j : 0));
}

uint8_t Omf51Encoder::WordRegAddress(uint8_t kind) const { return WordRegisterAddress(kind, bank_); }

uint8_t Omf51Encoder::DwordRegAddress(uint8_t kind) const {
    return static_cast<uint8_t>(bank_ * 8 + (kind == OK_DR4 ? 4 : 0));
}

// In the 80C51MX variants an 8051 form on an extended SFR is preceded by the prefix byte 0xA5,
// once also when both addresses of MOV dir,dir are extended SFRs; an extended SFR moved to or from
// another SFR has no encoding.
Omf51Encoder::Form Omf51Encoder::PrefixExtendedSfr(const AsmRec &rec, Form f) const {
    if (!target_.core.HasExtendedSfrs() || target_.core.HasWordRegisters() || f.size == 0 || f.prefix) return f;
    bool extended = false, otherSfr = false;
    for (int i = 0; i < f.count; ++i) {
        const Field &field = f.fields[i];
        if (field.kind != FieldKind::Direct && field.kind != FieldKind::Bit) continue;
        const AsmOperand &op = rec.op[field.slot];
        if (IsExtendedSfr(op))
            extended = true;
        else if (op.kind == OK_ABS_DIRECT || (op.flags & kOpndSfrByAddress) || InRange(op.kind, OK_ACC, OK_DPTC))
            otherSfr =
                otherSfr || (op.reference == 0 && DirectAddress(op) >= kFirstSfr) || InRange(op.kind, OK_ACC, OK_DPTC);
    }
    if (!extended) return f;
    if (otherSfr && rec.mnemonic == MN_MOV && report_) ReportInternalError("illegal MX instruction");
    f.prefix = kPrefix;
    ++f.size;
    return f;
}
