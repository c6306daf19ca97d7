#include "objout/omf51_encoder.h"

#include <cstdio>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "parser/segments.h"
#include "target/registers.h"

namespace {

constexpr int kInternalError = 253;
constexpr int kAsmNeedsSrc = 272;
constexpr char kBadOperand[] = "SCLASS - BAD OPERAND"; // internal errors
constexpr char kOutOfRange[] = "BRANCH TARGET OUT OF RANGE";
constexpr char kAddressSync[] = "ADDRESS SYNC ERROR";
constexpr char kUndefinedLabel[] = "INTERNAL ERROR (UNDEFINED LABEL)";
constexpr char kTooBig[] = "FUNCTION EXCEEDS 64K CODE SIZE";
constexpr char kAsmText[] = "'__asm' requires src-control to be active";

constexpr uint32_t kMaxFunctionSize = 65536;
constexpr uint32_t kForwardReach = 127;  // relative jump: bytes ahead of the next instruction
constexpr uint32_t kBackwardReach = 128; // and behind it
constexpr int kShrinkingRounds = 32;     // sizing rounds after which jumps only grow
constexpr uint8_t kAccAddress = 0xE0;    // A taken as a direct address (DJNZ A)
constexpr uint8_t kTasmPlaceholder = 3;
constexpr uint8_t kSyncOpcode = 0xA5;

constexpr uint8_t kOpAjmp = 0x01, kOpLjmp = 0x02, kOpAcall = 0x11, kOpLcall = 0x12;

// Fixed addresses of the named special-function registers and bits, kinds 178..214.
constexpr uint8_t kSfrAddress[OK_DPTC - OK_ACC + 1] = {
    0xE0, 0xF0, 0xD0, 0x83, 0x82, 0xD2, 0xD5, 0xF7, 0xF7, 0xEF,              // ACC .. ARCON
    0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0x92,                                // MD0 .. MD5, DPSEL
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,                          // ACC.0 .. ACC.7
    0xAF, 0x84, 0x85, 0x86, 0xD1, 0xAF, 0xA2, 0x96, 0x93, 0xA7, 0x95, 0x85}; // EA .. DPTC

bool InRange(uint8_t v, uint8_t lo, uint8_t hi) { return v >= lo && v <= hi; }

bool IsLabelKind(uint8_t kind) {
    return kind == OK_LABEL || kind == OK_LABEL_TRANSPARENT || kind == OK_LABEL_IMMEDIATE;
}

// Records that carry bookkeeping and encode to nothing.
bool IsPseudo(uint8_t m) {
    switch (m) {
    case MN_INT:
    case MN_USING:
    case MN_BLOCK:
    case MN_LINE:
    case MN_ENTER:
    case MN_LEAVE:
    case MN_LAB:
    case MN_RASN: return true;
    default: return false;
    }
}

bool IsNegatedBit(uint8_t kind) { return kind == OK_NOT_B7 || kind == OK_NOT_BIT || kind == OK_NOT_BIT2; }

// The operand that names a jump's target.
const AsmOperand &JumpTarget(const AsmRec &rec) {
    switch (rec.mnemonic & ~kMnemonicDeleted) {
    case MN_XJB:
    case MN_XJNB:
    case MN_XJBC:
    case MN_XDJNZ:
    case MN_DJNZ:
    case MN_JB:
    case MN_JNB:
    case MN_JBC: return rec.op[1];
    case MN_XJNE:
    case MN_CJNE: return rec.op[2];
    default: return rec.op[0];
    }
}

// The plain conditional jump of a two-byte jump macro, and back.
uint8_t ShortJumpOf(uint8_t macro) {
    switch (macro) {
    case MN_XJC:
    case MN_XJLT: return MN_JC;
    case MN_XJNC:
    case MN_XJGE: return MN_JNC;
    case MN_XJZ: return MN_JZ;
    case MN_XJNZ: return MN_JNZ;
    case MN_XJB: return MN_JB;
    case MN_XJNB: return MN_JNB;
    case MN_XJBC: return MN_JBC;
    case MN_XJNE: return MN_CJNE;
    case MN_XDJNZ: return MN_DJNZ;
    default: return kMnemonicNone;
    }
}

uint8_t MacroOfShortJump(uint8_t mnemonic) {
    switch (mnemonic) {
    case MN_JC: return MN_XJC;
    case MN_JNC: return MN_XJNC;
    case MN_JZ: return MN_XJZ;
    case MN_JNZ: return MN_XJNZ;
    default: return kMnemonicNone;
    }
}

// The reversed jump that skips the long jump of a far form.
uint8_t ReversedJumpOf(uint8_t macro) {
    switch (macro) {
    case MN_XJC:
    case MN_XJLT: return MN_JNC;
    case MN_XJNC:
    case MN_XJGE: return MN_JC;
    case MN_XJZ: return MN_JNZ;
    case MN_XJNZ: return MN_JZ;
    case MN_XJB: return MN_JNB;
    case MN_XJNB: return MN_JB;
    default: return kMnemonicNone;
    }
}

AsmOperand Relative(uint8_t displacement) {
    AsmOperand op{};
    op.kind = OK_RELATIVE;
    op.value = displacement;
    return op;
}

void ReportLabelError(uint16_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "?L%04d", number);
    ReportNameError(kInternalError, name, kUndefinedLabel);
}

} // namespace

// One operand field of an encoded instruction, after its opcode byte.
enum class FieldKind : uint8_t { Direct, Bit, Imm8, Imm16, Rel, Addr16, InBlock };

struct Omf51Encoder::Field {
    uint8_t slot;
    FieldKind kind;
};

// An instruction's encoding: opcode, size and the operand fields in emission order. A form with
// size 0 matched nothing.
struct Omf51Encoder::Form {
    uint8_t opcode = 0;
    uint8_t size = 0;
    uint8_t count = 0;
    bool noOpcode = false; // data (DB, DW): the fields alone
    Field fields[2] = {};

    Form &Set(uint8_t op, uint8_t bytes) {
        opcode = op;
        size = bytes;
        return *this;
    }
    Form &Add(uint8_t slot, FieldKind kind) {
        fields[count++] = Field{slot, kind};
        return *this;
    }
};

EncodeTarget51 EncodeTargetFromControls() {
    EncodeTarget51 target;
    target.romModel = Opt.romModel;
    target.src = Opt.src != 0;
    target.fixPop = Opt.fixPop != 0;
    return target;
}

Omf51Encoder::Omf51Encoder(const EncodeTarget51 &target) : target_(target) {}

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

Omf51Encoder::LabelSlot *Omf51Encoder::FindLabel(const AsmOperand &op) {
    LabelSlot *slot = nullptr;
    if (IsLabelKind(op.kind)) {
        if (op.value < labels_.size()) slot = &labels_[op.value];
    } else if (op.kind == OK_NAMED_LABEL && op.symbol) {
        auto it = named_.find(op.symbol);
        if (it != named_.end()) slot = &it->second;
    }
    return slot && slot->function >= 0 ? slot : nullptr;
}

void Omf51Encoder::DefineLabel(const AsmRec &rec, int fn_index) {
    const AsmOperand &op = rec.op[0];
    LabelSlot *slot = nullptr;
    if (op.kind == OK_NAMED_LABEL && op.symbol) {
        slot = &named_[op.symbol];
        op.symbol->offset = static_cast<uint16_t>(location_);
        // A label of the source keeps its number, by which any jump may still reach it.
        if (op.value) {
            if (op.value >= labels_.size()) labels_.resize(op.value + 1u);
            labels_[op.value] = LabelSlot{fn_index, location_, stamp_};
        }
    } else {
        if (op.value >= labels_.size()) labels_.resize(op.value + 1u);
        slot = &labels_[op.value];
    }
    *slot = LabelSlot{fn_index, location_, stamp_};
}

// Distance of the target from the end of a short jump: a label of this function ahead of the
// location keeps its last address moved by the size changes made so far in this round.
int32_t Omf51Encoder::LabelDistance(const AsmOperand &target, uint32_t end) {
    const LabelSlot *slot = FindLabel(target);
    const uint32_t address = slot->stamp == stamp_ ? slot->address : slot->address + delta_;
    return static_cast<int32_t>(address + target.offset) - static_cast<int32_t>(end);
}

bool Omf51Encoder::TargetIsFar(const AsmOperand &target, int fn_index, uint32_t end) {
    const LabelSlot *slot = FindLabel(target);
    if (!slot || slot->function != fn_index) return true;
    const int32_t distance = LabelDistance(target, end);
    return distance >= 0 ? distance > static_cast<int32_t>(kForwardReach)
                         : -distance > static_cast<int32_t>(kBackwardReach);
}

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

void Omf51Encoder::ClassifyOperand(AsmOperand &op, uint8_t &code) {
    code = 0;
    uint8_t cls = SCLASS_REGISTER;
    switch (op.kind) {
    case OK_A: code = RC_A; break;
    case OK_C: code = RC_C; break;
    case OK_DPTR: code = RC_DPTR; break;
    case OK_AT_R0: code = RC_AT_R0; break;
    case OK_AT_R1: code = RC_AT_R1; break;
    case OK_AT_DPTR: code = RC_AT_DPTR; break;
    case OK_AT_A_DPTR: code = RC_AT_A_DPTR; break;
    case OK_AT_A_PC: code = RC_AT_A_PC; break;
    case OK_SYM_DIRECT:
    case OK_ABS_DIRECT:
    case OK_NOT_BIT:
    case OK_NOT_BIT2: cls = SCLASS_DIRECT; break;
    case OK_SYM_IMMEDIATE:
    case OK_IMMEDIATE:
    case OK_HIGH:
    case OK_LOW:
    case OK_LABEL_IMMEDIATE: cls = SCLASS_IMMEDIATE; break;
    default:
        if (InRange(op.kind, OK_R0, OK_R0 + 7)) {
            code = RC_R0 + (op.kind - OK_R0);
        } else if (InRange(op.kind, OK_AR0, OK_AR0 + 7)) {
            cls = SCLASS_DIRECT;
            absRegisters_ = true;
        } else if (InRange(op.kind, OK_ACC, OK_DPTC)) {
            cls = SCLASS_DIRECT;
        } else {
            cls = SCLASS_BAD;
        }
    }
    op.sclass = cls;
}

Omf51Encoder::Form Omf51Encoder::SelectForm(AsmRec &rec) {
    Form f;
    // Storage classes and register codes of the first two operands; jump targets have none.
    uint8_t k1 = 0, k2 = 0;
    auto cls = [&](int slot, uint8_t &code) {
        AsmOperand &op = rec.op[slot];
        code = 0;
        if (op.kind == OK_NONE || op.kind == OK_RELATIVE || op.kind == OK_LABEL || op.kind == OK_LABEL_TRANSPARENT ||
            op.kind == OK_NAMED_LABEL)
            return static_cast<uint8_t>(SCLASS_NONE);
        ClassifyOperand(op, code);
        return op.sclass;
    };
    const uint8_t c1 = cls(0, k1), c2 = cls(1, k2);
    auto isReg = [](uint8_t c, uint8_t code, uint8_t want) { return c == SCLASS_REGISTER && code == want; };
    auto isRn = [](uint8_t c, uint8_t code) { return c == SCLASS_REGISTER && code >= RC_R0; };
    auto isRi = [](uint8_t c, uint8_t code) { return c == SCLASS_REGISTER && code <= RC_AT_R1; };

    // A,Rn / A,@Ri / A,direct / A,#data with the opcode offsets of the arithmetic family.
    auto arithmetic = [&](uint8_t base, bool immediate) {
        if (isRn(c2, k2))
            f.Set(base + 8 + (k2 - RC_R0), 1);
        else if (isRi(c2, k2))
            f.Set(base + 6 + k2, 1);
        else if (c2 == SCLASS_DIRECT)
            f.Set(base + 5, 2).Add(1, FieldKind::Direct);
        else if (c2 == SCLASS_IMMEDIATE && immediate)
            f.Set(base + 4, 2).Add(1, FieldKind::Imm8);
    };

    const uint8_t m = rec.mnemonic;
    switch (m) {
    case MN_ACALL: f.Set(kOpAcall, 2).Add(0, FieldKind::InBlock); break;
    case MN_AJMP: f.Set(kOpAjmp, 2).Add(0, FieldKind::InBlock); break;
    case MN_LCALL: f.Set(kOpLcall, 3).Add(0, FieldKind::Addr16); break;
    case MN_LJMP: f.Set(kOpLjmp, 3).Add(0, FieldKind::Addr16); break;
    case MN_CALL:
        if (target_.romModel == ROM_SMALL && rec.op[0].kind != OK_ABS_DIRECT)
            f.Set(kOpAcall, 2).Add(0, FieldKind::InBlock);
        else
            f.Set(kOpLcall, 3).Add(0, FieldKind::Addr16);
        break;
    case MN_ADD:
    case MN_ADDC:
    case MN_SUBB:
    case MN_XCH: {
        const uint8_t base = m == MN_ADD ? 0x20 : m == MN_ADDC ? 0x30 : m == MN_SUBB ? 0x90 : 0xC0;
        if (isReg(c1, k1, RC_A)) arithmetic(base, m != MN_XCH);
        break;
    }
    case MN_ANL:
    case MN_ORL:
    case MN_XRL: {
        const uint8_t base = m == MN_ANL ? 0x50 : m == MN_ORL ? 0x40 : 0x60;
        if (isReg(c1, k1, RC_C) && m != MN_XRL) {
            if (c2 == SCLASS_DIRECT)
                f.Set(base + (IsNegatedBit(rec.op[1].kind) ? 0x60 : 0x32), 2).Add(1, FieldKind::Bit);
        } else if (isReg(c1, k1, RC_A)) {
            arithmetic(base, true);
        } else if (c1 == SCLASS_DIRECT) {
            if (isReg(c2, k2, RC_A))
                f.Set(base + 2, 2).Add(0, FieldKind::Direct);
            else if (c2 == SCLASS_IMMEDIATE)
                f.Set(base + 3, 3).Add(0, FieldKind::Direct).Add(1, FieldKind::Imm8);
        }
        break;
    }
    case MN_CJNE: {
        if (isReg(c1, k1, RC_A) && c2 == SCLASS_DIRECT)
            f.Set(0xB5, 3).Add(1, FieldKind::Direct);
        else if (c2 != SCLASS_IMMEDIATE)
            break;
        else if (isReg(c1, k1, RC_A))
            f.Set(0xB4, 3).Add(1, FieldKind::Imm8);
        else if (isRn(c1, k1))
            f.Set(0xB8 + (k1 - RC_R0), 3).Add(1, FieldKind::Imm8);
        else if (isRi(c1, k1))
            f.Set(0xB6 + k1, 3).Add(1, FieldKind::Imm8);
        if (f.size) f.Add(2, FieldKind::Rel);
        break;
    }
    case MN_CLR:
    case MN_CPL:
    case MN_SETB: {
        const uint8_t onA = m == MN_CLR ? 0xE4 : 0xF4, onC = m == MN_CLR ? 0xC3 : m == MN_CPL ? 0xB3 : 0xD3;
        if (isReg(c1, k1, RC_A) && m != MN_SETB)
            f.Set(onA, 1);
        else if (isReg(c1, k1, RC_C))
            f.Set(onC, 1);
        else if (c1 == SCLASS_DIRECT)
            f.Set(onC - 1, 2).Add(0, FieldKind::Bit);
        break;
    }
    case MN_DA: f.Set(0xD4, 1); break;
    case MN_DIV: f.Set(0x84, 1); break;
    case MN_MUL: f.Set(0xA4, 1); break;
    case MN_NOP: f.Set(0x00, 1); break;
    case MN_RET: f.Set(0x22, 1); break;
    case MN_RETI: f.Set(0x32, 1); break;
    case MN_RL: f.Set(0x23, 1); break;
    case MN_RLC: f.Set(0x33, 1); break;
    case MN_RR: f.Set(0x03, 1); break;
    case MN_RRC: f.Set(0x13, 1); break;
    case MN_SWAP: f.Set(0xC4, 1); break;
    case MN_SYNC: f.Set(kSyncOpcode, 1); break;
    case MN_DB: f.Set(0, 1).Add(0, FieldKind::Imm8).noOpcode = true; break;
    case MN_DW: f.Set(0, 2).Add(0, FieldKind::Imm16).noOpcode = true; break;
    case MN_DEC:
    case MN_INC: {
        const uint8_t base = m == MN_INC ? 0x00 : 0x10;
        if (isReg(c1, k1, RC_A))
            f.Set(base + 4, 1);
        else if (isRn(c1, k1))
            f.Set(base + 8 + (k1 - RC_R0), 1);
        else if (isRi(c1, k1))
            f.Set(base + 6 + k1, 1);
        else if (c1 == SCLASS_DIRECT)
            f.Set(base + 5, 2).Add(0, FieldKind::Direct);
        else if (isReg(c1, k1, RC_DPTR) && m == MN_INC)
            f.Set(0xA3, 1);
        break;
    }
    case MN_DJNZ: {
        if (isRn(c1, k1))
            f.Set(0xD8 + (k1 - RC_R0), 2).Add(1, FieldKind::Rel);
        else if (c1 == SCLASS_DIRECT || isReg(c1, k1, RC_A))
            f.Set(0xD5, 3).Add(0, FieldKind::Direct).Add(1, FieldKind::Rel);
        break;
    }
    case MN_JB:
    case MN_JBC:
    case MN_JNB:
        if (c1 == SCLASS_DIRECT)
            f.Set(m == MN_JB ? 0x20 : m == MN_JBC ? 0x10 : 0x30, 3).Add(0, FieldKind::Bit).Add(1, FieldKind::Rel);
        break;
    case MN_JC: f.Set(0x40, 2).Add(0, FieldKind::Rel); break;
    case MN_JNC: f.Set(0x50, 2).Add(0, FieldKind::Rel); break;
    case MN_JZ: f.Set(0x60, 2).Add(0, FieldKind::Rel); break;
    case MN_JNZ: f.Set(0x70, 2).Add(0, FieldKind::Rel); break;
    case MN_SJMP: f.Set(0x80, 2).Add(0, FieldKind::Rel); break;
    case MN_JMP:
        if (isReg(c1, k1, RC_AT_A_DPTR)) f.Set(0x73, 1);
        break;
    case MN_MOV: {
        if (isReg(c1, k1, RC_A)) {
            if (isRn(c2, k2))
                f.Set(0xE8 + (k2 - RC_R0), 1);
            else if (isRi(c2, k2))
                f.Set(0xE6 + k2, 1);
            else if (c2 == SCLASS_DIRECT)
                f.Set(0xE5, 2).Add(1, FieldKind::Direct);
            else if (c2 == SCLASS_IMMEDIATE)
                f.Set(0x74, 2).Add(1, FieldKind::Imm8);
        } else if (isReg(c1, k1, RC_C)) {
            if (c2 == SCLASS_DIRECT) f.Set(0xA2, 2).Add(1, FieldKind::Bit);
        } else if (isReg(c1, k1, RC_DPTR)) {
            if (c2 == SCLASS_IMMEDIATE) f.Set(0x90, 3).Add(1, FieldKind::Imm16);
        } else if (isRn(c1, k1) || isRi(c1, k1)) {
            const uint8_t reg = isRn(c1, k1) ? 8 + (k1 - RC_R0) : 6 + k1; // offset in the 0x?0 row
            if (isReg(c2, k2, RC_A))
                f.Set(0xF0 + reg, 1);
            else if (c2 == SCLASS_DIRECT)
                f.Set(0xA0 + reg, 2).Add(1, FieldKind::Direct);
            else if (c2 == SCLASS_IMMEDIATE)
                f.Set(0x70 + reg, 2).Add(1, FieldKind::Imm8);
        } else if (c1 == SCLASS_DIRECT) {
            if (isReg(c2, k2, RC_A))
                f.Set(0xF5, 2).Add(0, FieldKind::Direct);
            else if (isReg(c2, k2, RC_C))
                f.Set(0x92, 2).Add(0, FieldKind::Bit);
            else if (isRn(c2, k2))
                f.Set(0x88 + (k2 - RC_R0), 2).Add(0, FieldKind::Direct);
            else if (isRi(c2, k2))
                f.Set(0x86 + k2, 2).Add(0, FieldKind::Direct);
            else if (c2 == SCLASS_DIRECT)
                f.Set(0x85, 3).Add(1, FieldKind::Direct).Add(0, FieldKind::Direct);
            else if (c2 == SCLASS_IMMEDIATE)
                f.Set(0x75, 3).Add(0, FieldKind::Direct).Add(1, FieldKind::Imm8);
        }
        break;
    }
    case MN_MOVC: {
        if (isReg(c1, k1, RC_A)) {
            if (isReg(c2, k2, RC_AT_A_DPTR))
                f.Set(0x93, 1);
            else if (isReg(c2, k2, RC_AT_A_PC))
                f.Set(0x83, 1);
        }
        break;
    }
    case MN_MOVX: {
        if (isReg(c1, k1, RC_A)) {
            if (isReg(c2, k2, RC_AT_DPTR))
                f.Set(0xE0, 1);
            else if (isRi(c2, k2))
                f.Set(0xE2 + k2, 1);
        } else if (isReg(c2, k2, RC_A)) {
            if (isReg(c1, k1, RC_AT_DPTR))
                f.Set(0xF0, 1);
            else if (isRi(c1, k1))
                f.Set(0xF2 + k1, 1);
        }
        break;
    }
    case MN_POP:
    case MN_PUSH:
        if (c1 == SCLASS_DIRECT) f.Set(m == MN_POP ? 0xD0 : 0xC0, 2).Add(0, FieldKind::Direct);
        break;
    case MN_XCHD:
        if (isReg(c1, k1, RC_A) && isRi(c2, k2)) f.Set(0xD6 + k2, 1);
        break;
    default: break;
    }
    if (f.size == 0 && report_) ReportInternalError(kBadOperand);
    return f;
}

uint8_t Omf51Encoder::ShortSize(const AsmRec &rec) {
    switch (rec.mnemonic) {
    case MN_XJB:
    case MN_XJNB:
    case MN_XJBC:
    case MN_XJNE: return 3;
    case MN_XDJNZ: return InRange(rec.op[0].kind, OK_R0, OK_R0 + 7) ? 2 : 3;
    case MN_XJLE:
    case MN_XJGT: return 4;
    default: return 2;
    }
}

uint8_t Omf51Encoder::JumpMacroSize(AsmRec &rec, int fn_index, uint32_t location) {
    const uint8_t m = rec.mnemonic;
    const uint8_t shortSize = ShortSize(rec);
    const AsmOperand &target = JumpTarget(rec);
    // The short xJLE jumps to the target twice: its first jump must reach a target ahead too.
    bool far = TargetIsFar(target, fn_index, location + shortSize);
    if (m == MN_XJLE && !far) far = TargetIsFar(target, fn_index, location + 2);
    if (!far) {
        rec.jumpForm = kJumpShort;
        return shortSize;
    }
    const bool ljmp = target_.romModel == ROM_LARGE || target_.romModel == ROM_HUGE;
    const uint8_t longSize = ljmp ? 3 : 2;
    rec.jumpForm = ljmp ? kJumpFarLjmp : kJumpFarAjmp;
    switch (m) {
    case MN_XJMP: return longSize;
    case MN_XJB:
    case MN_XJNB: return shortSize + longSize; // reversed jump
    case MN_XJBC:
    case MN_XJNE:
    case MN_XDJNZ: return shortSize + 2 + longSize; // and an SJMP
    case MN_XJLE:
    case MN_XJGT: return 4 + longSize;
    default: return 2 + longSize;
    }
}

void Omf51Encoder::EnterPseudo(AsmRec &rec, CodeFunction51 &fn, int fn_index, bool final) {
    switch (rec.mnemonic) {
    case MN_LAB: DefineLabel(rec, fn_index); break;
    case MN_LINE:
        rec.op[0].encWords[0] = fn.segment;
        rec.op[0].encWords[1] = static_cast<uint16_t>(location_);
        break;
    case MN_ENTER: bank_ = fn.bank & 3; break;
    case MN_USING:
        bank_ = rec.op[0].value & 3;
        if (final) bankMask_ |= static_cast<uint8_t>(1u << bank_);
        break;
    case MN_LEAVE:
        if (final) fn.endBank = bank_;
        break;
    default: break;
    }
}

void Omf51Encoder::SelectRecord(AsmRec &rec, CodeFunction51 &fn, int fn_index) {
    const uint8_t m = rec.mnemonic;
    if (IsJumpMacro(m)) {
        rec.size = JumpMacroSize(rec, fn_index, location_);
        if (fn.optimizeLevel < 7 && rec.jumpForm == kJumpShort) {
            if (m == MN_XJMP)
                rec.mnemonic = MN_SJMP;
            else if (m == MN_XJNE)
                rec.mnemonic = MN_CJNE;
            if (rec.mnemonic != m) rec.opcode = SelectForm(rec).opcode;
        }
    } else if (m == MN_TASM) {
        rec.size = kTasmPlaceholder;
    } else if (IsPseudo(m)) {
        rec.size = 0;
        EnterPseudo(rec, fn, fn_index, false);
    } else {
        const Form f = SelectForm(rec);
        rec.opcode = f.opcode;
        rec.size = f.size;
    }
    rec.address = location_;
    if (m == MN_LEAVE && rec.op[0].value && location_) rec.address = location_ - 1;
    location_ += rec.size;
}

AsmRec *Omf51Encoder::Link(const AsmRec &work, CodeFunction51 &fn, int fn_index) {
    AsmRec *rec = ArenaNew<AsmRec>(POOL_INSTRUCTIONS);
    *rec = work;
    rec->next = nullptr;
    rec->prev = fn.last;
    if (fn.last)
        fn.last->next = rec;
    else
        fn.first = rec;
    fn.last = rec;
    report_ = true;
    SelectRecord(*rec, fn, fn_index);
    report_ = false;
    return rec;
}

// Inline assembler text can only go to the assembler source.
bool Omf51Encoder::DropsAsmText(const AsmRec &rec) const {
    if (rec.mnemonic != MN_TASM || target_.src) return false;
    ReportError(kAsmNeedsSrc, kAsmText);
    return true;
}

AsmRec *Omf51Encoder::Append(const AsmRec &work, CodeFunction51 &fn, int fn_index) {
    if (IsDeleted(work)) return nullptr;
    const uint8_t m = work.mnemonic;
    if (DropsAsmText(work)) return nullptr;
    if (m == MN_ENTER) {
        ++stamp_;
        delta_ = 0;
        location_ = 0;
        bank_ = fn.bank & 3;
        afterPop_ = false;
    }
    if (!IsPseudo(m)) {
        const bool pop = m == MN_POP || m == MN_POPA;
        if (target_.fixPop && afterPop_ && !pop) {
            AsmRec nop{};
            nop.mnemonic = MN_NOP;
            nop.line = work.line;
            Link(nop, fn, fn_index);
        }
        afterPop_ = pop;
    }
    return Link(work, fn, fn_index);
}

// Sizing starts from the short form of every jump macro, so that jumps which are in reach only
// when the others are short end short; rounds then grow (and shrink) them until no size changes.
void Omf51Encoder::SizeJumps(CodeFunction51 &fn, int fn_index) {
    const RegMask fnRegisters = (fn.regMask & kRegKnown) ? fn.regMask : kRegAll;
    ++stamp_;
    location_ = 0;
    for (AsmRec *rec = fn.first; rec; rec = rec->next) {
        if (IsDeleted(*rec)) continue;
        if (IsJumpMacro(rec->mnemonic)) rec->size = ShortSize(*rec);
        if (rec->mnemonic == MN_LAB) DefineLabel(*rec, fn_index);
        location_ += rec->size;
    }
    bool changed = true;
    for (int round = 0; changed; ++round) {
        const bool growOnly = round >= kShrinkingRounds;
        changed = false;
        ++stamp_;
        delta_ = 0;
        location_ = 0;
        bank_ = fn.bank & 3;
        for (AsmRec *rec = fn.first; rec; rec = rec->next) {
            if (IsDeleted(*rec)) continue;
            const uint8_t oldSize = rec->size, oldForm = rec->jumpForm;
            uint8_t m = rec->mnemonic;
            if (m == MN_USING && rec->op[2].kind == OK_REG_MASK && !(rec->op[2].value & fnRegisters)) {
                MarkDeleted(*rec);
                continue;
            }
            if (fn.optimizeLevel >= 8 && MacroOfShortJump(m) != kMnemonicNone &&
                TargetIsFar(rec->op[0], fn_index, location_ + 2)) {
                rec->mnemonic = m = MacroOfShortJump(m);
            }
            if (IsJumpMacro(m)) {
                rec->size = JumpMacroSize(*rec, fn_index, location_);
                if (growOnly && rec->size < oldSize) {
                    rec->size = oldSize;
                    rec->jumpForm = oldForm;
                }
            } else if (IsPseudo(m)) {
                EnterPseudo(*rec, fn, fn_index, false);
            }
            if (rec->size != oldSize) {
                delta_ += rec->size - oldSize;
                changed = true;
            }
            rec->address = location_;
            if (m == MN_LEAVE && rec->op[0].value && location_) rec->address = location_ - 1;
            location_ += rec->size;
        }
    }
}

void Omf51Encoder::FinalAddressing(CodeFunction51 &fn, int fn_index) {
    ++stamp_;
    delta_ = 0;
    location_ = 0;
    bank_ = fn.bank & 3;
    for (AsmRec *rec = fn.first; rec; rec = rec->next) {
        if (IsDeleted(*rec)) continue;
        const uint8_t m = rec->mnemonic;
        if (m == MN_XJMP) {
            if (rec->size == 3)
                rec->mnemonic = MN_LJMP;
            else
                rec->mnemonic = TargetIsFar(rec->op[0], fn_index, location_ + 2) ? MN_AJMP : MN_SJMP;
        } else if (IsJumpMacro(m) && rec->jumpForm == kJumpShort && ShortJumpOf(m) != kMnemonicNone) {
            rec->mnemonic = ShortJumpOf(m);
        }
        if (rec->mnemonic != m) rec->opcode = SelectForm(*rec).opcode;
        if (IsPseudo(m)) EnterPseudo(*rec, fn, fn_index, true);
        rec->address = location_;
        if (m == MN_LEAVE && rec->op[0].value && location_) rec->address = location_ - 1;
        location_ += rec->size;
    }
    fn.size = location_;
    if (fn.size > kMaxFunctionSize) ReportNameError(kInternalError, fn.name, kTooBig);
}

void Omf51Encoder::SizeFunction(CodeFunction51 &fn, int fn_index) {
    if (fnSegments_.size() <= static_cast<size_t>(fn_index)) fnSegments_.resize(fn_index + 1);
    fnSegments_[fn_index] = fn.segment;
    ++stamp_;
    delta_ = 0;
    location_ = 0;
    bank_ = fn.bank & 3;
    absRegisters_ = false;
    report_ = true;
    for (AsmRec *rec = fn.first; rec; rec = rec->next) {
        if (IsDeleted(*rec)) continue;
        if (DropsAsmText(*rec)) {
            MarkDeleted(*rec);
            continue;
        }
        SelectRecord(*rec, fn, fn_index);
    }
    report_ = false;
    SizeJumps(fn, fn_index);
    FinalAddressing(fn, fn_index);
    fn.absRegisters = absRegisters_;
}

// ---------------------------------------------------------------------------------------------
// Emission
// ---------------------------------------------------------------------------------------------

void Omf51Encoder::PutByte(uint8_t b) {
    bytes_[byteCount_++] = b;
    sink_->EmitByte(b);
}

void Omf51Encoder::PutFixed(uint16_t value, const CodeFixup51 &fixup) {
    if (FixupIsWide(fixup.type)) bytes_[byteCount_++] = static_cast<uint8_t>(value >> 8);
    bytes_[byteCount_++] = static_cast<uint8_t>(value);
    sink_->EmitFixed(value, fixup);
}

void Omf51Encoder::ListAndAdvance(const AsmRec &rec) {
    sink_->ListInstruction(rec, bytes_, byteCount_, mark_);
    location_ += byteCount_;
    byteCount_ = 0;
    mark_ = ' ';
}

uint8_t Omf51Encoder::RelativeSpan(const AsmOperand &target, uint32_t end) {
    if (target.kind == OK_RELATIVE) return static_cast<uint8_t>(target.value);
    if (!FindLabel(target)) {
        ReportLabelError(target.value);
        return 0;
    }
    const int32_t distance = LabelDistance(target, end);
    if (distance > static_cast<int32_t>(kForwardReach) || -distance > static_cast<int32_t>(kBackwardReach)) {
        ReportInternalError(kOutOfRange);
        return 0;
    }
    return static_cast<uint8_t>(distance);
}

void Omf51Encoder::EmitField(const AsmRec &rec, const Field &field, uint8_t opcode, int fn_index) {
    const AsmOperand &op = rec.op[field.slot];
    if (field.kind == FieldKind::Rel) {
        PutByte(RelativeSpan(op, location_ + rec.size));
        return;
    }
    const bool wide =
        field.kind == FieldKind::Imm16 || field.kind == FieldKind::Addr16 || field.kind == FieldKind::InBlock;
    uint32_t value = 0;
    uint16_t reference = 0;
    const LabelSlot *label = FindLabel(op);
    if (IsLabelKind(op.kind) || label) {
        if (!label) ReportLabelError(op.value);
        value = (label ? label->address : 0) + op.offset;
        // A code address inside a relocatable segment moves with that segment.
        const size_t owner = label ? static_cast<size_t>(label->function) : static_cast<size_t>(fn_index);
        if (wide) reference = owner < fnSegments_.size() ? fnSegments_[owner] : segment_;
    } else if (op.kind == OK_NAMED_LABEL) {
        const Symbol *s = op.symbol;
        const bool unplaced = s && (s->sclass == SC_EXTERN || (s->sclass == SC_ALIEN && !s->link));
        value = (s ? (unplaced ? 0 : s->offset) : op.value) + op.offset;
        reference = op.reference;
    } else if (op.kind == OK_A) {
        value = kAccAddress;
    } else if (InRange(op.kind, OK_ACC, OK_DPTC)) {
        value = kSfrAddress[op.kind - OK_ACC];
    } else if (InRange(op.kind, OK_AR0, OK_AR0 + 7)) {
        value = bank_ * 8u + (op.kind - OK_AR0);
    } else {
        value = op.value + op.offset;
        reference = op.reference;
    }

    uint8_t type = FX_BYTE;
    switch (field.kind) {
    case FieldKind::Bit: type = FX_BIT; break;
    case FieldKind::Imm16:
    case FieldKind::Addr16: type = FX_WORD; break;
    case FieldKind::InBlock: type = FX_IN_BLOCK; break;
    default:
        if (op.kind == OK_HIGH)
            type = FX_HIGH_BYTE;
        else if (op.kind == OK_LOW)
            type = FX_LOW_BYTE;
        break;
    }
    if (field.kind == FieldKind::InBlock) {
        // The linker puts the target's bits 10..8 into the opcode; an absolute target is
        // fixed up against no segment so that its block is still checked.
        mark_ = reference & kExtRefBit ? 'E' : reference ? 'R' : ' ';
        PutFixed(static_cast<uint16_t>(opcode << 8), CodeFixup51{type, reference, static_cast<uint16_t>(value)});
        return;
    }
    if (!reference) {
        if (type == FX_HIGH_BYTE) value >>= 8;
        if (type == FX_WORD) PutByte(static_cast<uint8_t>(value >> 8));
        PutByte(static_cast<uint8_t>(value));
        return;
    }
    if (type == FX_BIT && (reference & kSegRefBit)) {
        const uint16_t number = reference & ~(kSegRefBit | kExtRefBit);
        const SegRec *seg = number < kMaxSegments ? SegmentTable[number] : nullptr;
        if (seg && seg->reloc == REL_BITADDRESSABLE) type = FX_CONVERTED_BIT;
    }
    mark_ = reference & kExtRefBit ? 'E' : 'R';
    PutFixed(0, CodeFixup51{type, reference, static_cast<uint16_t>(value)});
}

void Omf51Encoder::EmitForm(const AsmRec &rec, const Form &form, int fn_index) {
    if (form.size == 0) return;
    if (!form.noOpcode && (form.count == 0 || form.fields[0].kind != FieldKind::InBlock)) PutByte(form.opcode);
    for (int i = 0; i < form.count; ++i) EmitField(rec, form.fields[i], form.opcode, fn_index);
}

// The parts of a jump macro that did not become a single instruction. The skipping jumps land
// on the first byte after what they skip.
int Omf51Encoder::ExpandJumpMacro(const AsmRec &rec, AsmRec parts[kMaxJumpParts]) {
    const AsmOperand &target = JumpTarget(rec);
    const bool ljmp = rec.jumpForm == kJumpFarLjmp;
    const uint8_t longJump = ljmp ? MN_LJMP : MN_AJMP;
    const uint8_t k = ljmp ? 3 : 2; // size of the long jump
    const AsmOperand overLong = Relative(k), overSjmp = Relative(2);
    int count = 0;
    auto part = [&](uint8_t mnemonic, const AsmOperand *a, const AsmOperand *b = nullptr,
                    const AsmOperand *c = nullptr) {
        AsmRec &p = parts[count++];
        p = AsmRec{};
        p.mnemonic = mnemonic;
        p.line = rec.line;
        if (a) p.op[0] = *a;
        if (b) p.op[1] = *b;
        if (c) p.op[2] = *c;
        const Form form = SelectForm(p);
        p.opcode = form.opcode;
        p.size = form.size;
    };
    switch (rec.mnemonic) {
    case MN_XJLE:
        if (rec.jumpForm == kJumpShort) {
            part(MN_JZ, &target);
            part(MN_JC, &target);
            return count;
        }
        part(MN_JZ, &overSjmp);
        part(MN_JNC, &overLong);
        break;
    case MN_XJGT: {
        if (rec.jumpForm == kJumpShort) {
            part(MN_JZ, &overSjmp);
            part(MN_JNC, &target);
            return count;
        }
        const AsmOperand overBoth = Relative(2 + k);
        part(MN_JZ, &overBoth);
        part(MN_JC, &overLong);
        break;
    }
    case MN_XJBC:
        part(MN_JBC, &rec.op[0], &overSjmp);
        part(MN_SJMP, &overLong);
        break;
    case MN_XJNE:
        part(MN_CJNE, &rec.op[0], &rec.op[1], &overSjmp);
        part(MN_SJMP, &overLong);
        break;
    case MN_XDJNZ:
        part(MN_DJNZ, &rec.op[0], &overSjmp);
        part(MN_SJMP, &overLong);
        break;
    case MN_XJB:
    case MN_XJNB: part(ReversedJumpOf(rec.mnemonic), &rec.op[0], &overLong); break;
    default: // the xJC group
        part(ReversedJumpOf(rec.mnemonic), &overLong);
        break;
    }
    part(longJump, &target);
    return count;
}

// A jump macro's parts, each encoded and listed on its own.
void Omf51Encoder::EmitJumpMacro(const AsmRec &rec, int fn_index) {
    AsmRec parts[kMaxJumpParts];
    const int count = ExpandJumpMacro(rec, parts);
    for (int i = 0; i < count; ++i) {
        AsmRec &part = parts[i];
        part.address = location_;
        EmitForm(part, SelectForm(part), fn_index);
        ListAndAdvance(part);
    }
}

void Omf51Encoder::EmitRecord(AsmRec &rec, const CodeFunction51 &fn, int fn_index) {
    byteCount_ = 0;
    mark_ = ' ';
    const bool leaveBefore = rec.mnemonic == MN_LEAVE && rec.op[0].value && location_;
    if (rec.address != (leaveBefore ? location_ - 1 : location_)) ReportInternalError(kAddressSync);
    const uint8_t m = rec.mnemonic;
    switch (m) {
    case MN_ENTER:
        bank_ = fn.bank & 3;
        if (location_ != 0) {
            sink_->FlushContent();
            sink_->StartContent(segment_, static_cast<uint16_t>(location_));
        }
        break;
    case MN_USING: bank_ = rec.op[0].value & 3; break;
    case MN_LEAVE: sink_->FlushContent(); break;
    case MN_LAB:
    case MN_LINE:
    case MN_INT:
    case MN_BLOCK:
    case MN_RASN:
    case MN_TASM: break;
    default:
        if (IsJumpMacro(m)) {
            EmitJumpMacro(rec, fn_index);
            return;
        }
        EmitForm(rec, SelectForm(rec), fn_index);
        break;
    }
    ListAndAdvance(rec);
}

void Omf51Encoder::EmitVectorJump(const CodeFunction51 &fn, uint16_t address, ObjectSink51 &sink) {
    sink.StartContent(0, address);
    if (target_.romModel == ROM_SMALL) {
        sink.EmitFixed(static_cast<uint16_t>(kOpAjmp << 8), CodeFixup51{FX_IN_BLOCK, fn.segment, 0, true});
    } else {
        sink.EmitByte(kOpLjmp);
        sink.EmitFixed(0, CodeFixup51{FX_WORD, fn.segment, 0, true});
    }
    sink.FlushContent();
}

void Omf51Encoder::EmitFunction(const CodeFunction51 &fn, int fn_index, ObjectSink51 &sink) {
    if (fnSegments_.size() <= static_cast<size_t>(fn_index)) fnSegments_.resize(fn_index + 1);
    fnSegments_[fn_index] = fn.segment;
    sink_ = &sink;
    segment_ = fn.segment;
    delta_ = 0;
    location_ = 0;
    bank_ = fn.bank & 3;
    report_ = false;
    sink.StartContent(segment_, 0);
    for (AsmRec *rec = fn.first; rec; rec = rec->next)
        if (!IsDeleted(*rec)) EmitRecord(*rec, fn, fn_index);
    sink_ = nullptr;
}
