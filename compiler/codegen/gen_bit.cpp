// Bit operators: values in the carry flag, bit variables tested and set directly.
#include <utility>

#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "triples/location_codes.h"

namespace {

// A NOT held by its operand (code 24) is that operand complemented; a bit read held by its
// operand is read where it is used.
bool IsComplement(const Triple *t) { return IsOperation(t) && t->op == TO_CPL && RegCode(*t) == kCodeHeldByOperand; }
bool IsReadInPlace(const Triple *t) { return IsOperation(t) && t->op == TO_RDBIT && RegCode(*t) == kCodeHeldByOperand; }

bool IsInCarry(const Triple *t) {
    return IsOperation(t) && !IsComplement(t) && !IsReadInPlace(t) && StackingMode(*t) != kStackPushedBit;
}

uint8_t ComplementKind(uint8_t kind) {
    switch (kind) {
    case OK_B7: return OK_NOT_B7;
    case OK_ABS_DIRECT: return OK_NOT_BIT;
    default: return OK_NOT_BIT2;
    }
}

constexpr uint16_t kBitParamFirst = 0x8000; // number of a function's first bit parameter

// The bit operand: a bit variable, C, B.7 for a bit pushed and popped into B, or the complement
// of the operand of a value held there.

void LoadBitOperand(const Triple *t) {
    if (IsComplement(t)) {
        AsmOperand &slot = CursorSlot();
        LoadBitOperand(t->left);
        slot.kind = ComplementKind(slot.kind);
        return;
    }
    if (IsReadInPlace(t)) return LoadBitOperand(t->left);
    if (IsOperation(t)) return SetOperand(StackingMode(*t) == kStackPushedBit ? OK_B7 : OK_C);
    if (IsLeaf(t) && (t->op == LC_SBIT || t->op == LC_BITADDR)) return LoadByte(t);
    // A bit parameter of a called function: its slot in the callee's bit segment, numbered from
    // kBitParamFirst.
    if (IsLeaf(t) && t->op == LC_SYMADDR && t->column == TC_BIT) {
        Triple slot = *t;
        slot.value = static_cast<uint16_t>(slot.value & ~kBitParamFirst);
        return LoadByte(&slot);
    }
    ReportAsmGenError();
}

// The operand brought to C first: an operation (its value is in C already), else the left one.
void PickOperands(const Triple *&x, const Triple *&y) {
    x = Gen().current.left;
    y = Gen().current.right;
    if (IsInCarry(y) && !IsInCarry(x)) std::swap(x, y);
}

// ANL and ORL: a complemented operand (a NOT held by its operand) is read by the ANL C,/bit or
// ORL C,/bit itself, so the other operand goes to C first.
void GenBitLogic(uint8_t mnemonic) {
    const Triple *x, *y;
    PickOperands(x, y);
    if (IsComplement(x)) std::swap(x, y);
    uint16_t c = 0;
    if (ConstOf(x, c)) std::swap(x, y);
    if (ConstOf(y, c)) {
        const bool absorbs = mnemonic == MN_ANL ? (c & 1) == 0 : (c & 1) != 0;
        if (absorbs) return EmitOp(mnemonic == MN_ANL ? MN_CLR : MN_SETB, OK_C);
        return LoadCarry(x);
    }
    LoadCarry(x);
    StartOp(mnemonic);
    SetOperandC();
    LoadBitOperand(y);
}

// C := C xor y for a bit operand y: CPL C unless y is clear.
void XorCarryWith(const Triple *y) {
    const uint16_t skip = NewCodeLabel();
    StartOp(MN_JNB);
    LoadBitOperand(y);
    AsmOperand &bit = BuiltRec().op[0];
    if (bit.kind == OK_NOT_BIT || bit.kind == OK_NOT_BIT2 || bit.kind == OK_NOT_B7) {
        BuiltRec().mnemonic = MN_JB;
        bit.kind = bit.kind == OK_NOT_B7 ? OK_B7 : bit.kind == OK_NOT_BIT ? OK_ABS_DIRECT : OK_SYM_DIRECT;
    }
    SetLabelOperand(skip);
    EmitOp(MN_CPL, OK_C);
    DefineLabel(skip);
}

} // namespace

void LoadCarry(const Triple *t) {
    uint16_t c = 0;
    if (IsInCarry(t)) return;
    if (ConstOf(t, c)) return EmitOp(c & 1 ? MN_SETB : MN_CLR, OK_C);
    StartMov();
    SetOperandC();
    LoadBitOperand(t);
}

void GenBitLoad() {
    const Triple *l = Gen().current.left;
    uint16_t c = 0;
    if (IsInCarry(l)) return;
    if (ConstOf(l, c)) return EmitOp(c & 1 ? MN_SETB : MN_CLR, OK_C);
    if (RegCode(Gen().current) == kCodeHeldByOperand) return;
    LoadCarry(l);
}

// A bit assigned; its value, where it is used again (return b = x;), stays in C.
void GenBitAssign() {
    const Triple *var = Gen().current.left, *v = Gen().current.right;
    uint16_t c = 0;
    if (ConstOf(v, c)) {
        StartOp(c ? MN_SETB : MN_CLR);
        LoadBitOperand(var);
        if (RegCode(Gen().current) != LOC_NO_VALUE) LoadCarry(v);
        return;
    }
    LoadCarry(v);
    StartMov();
    LoadBitOperand(var);
    SetOperandC();
}

void GenBitAnd() { GenBitLogic(MN_ANL); }

void GenBitOr() { GenBitLogic(MN_ORL); }

void GenBitExor() {
    const Triple *x, *y;
    PickOperands(x, y);
    uint16_t c = 0;
    if (ConstOf(x, c)) std::swap(x, y);
    LoadCarry(x);
    if (ConstOf(y, c)) {
        if (c & 1) EmitOp(MN_CPL, OK_C);
        return;
    }
    XorCarryWith(y);
}

void GenBitNot() {
    if (RegCode(Gen().current) == kCodeHeldByOperand) return;
    LoadCarry(Gen().current.left);
    EmitOp(MN_CPL, OK_C);
}

void GenBitCompare() {
    const uint8_t n = Gen().next.op;
    if (n != TO_JEQ && n != TO_JNE) return ReportAsmGenError();
    const Triple *x, *y;
    PickOperands(x, y);
    uint16_t c = 0;
    if (ConstOf(x, c)) std::swap(x, y);
    // Equal to a set bit is the same jump as not equal to a clear one.
    bool jumpOnSet = n == TO_JNE;
    if (ConstOf(y, c)) {
        if (c & 1) jumpOnSet = !jumpOnSet;
        if (IsLeaf(x) && (x->op == LC_SBIT || x->op == LC_BITADDR)) {
            StartOp(jumpOnSet ? MN_XJB : MN_XJNB);
            LoadBitOperand(x);
        } else {
            LoadCarry(x);
            StartOp(jumpOnSet ? MN_XJC : MN_XJNC);
        }
    } else {
        // C := x xor y: set when the two differ.
        LoadCarry(x);
        XorCarryWith(y);
        StartOp(jumpOnSet ? MN_XJC : MN_XJNC);
    }
    SetLabelOperand(Gen().next.value);
    Gen().resultCount = 2;
    Gen().resultPlaced = true;
}
