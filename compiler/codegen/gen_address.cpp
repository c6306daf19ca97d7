// Byte and word multiplication, the address arithmetic of the OFFS, OFFS2 and PTR columns
// (scaling, indexing, pointer addition) and the generic-pointer compare.
#include <initializer_list>
#include <utility>

#include "codegen/arith_units.h"
#include "codegen/codegen_dispatch.h"
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "module/segments.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

constexpr uint16_t kByteLimit = 256;

// A byte operand whose value is its unsigned byte. A constant of the CHAR column (a signed char
// variable's value that copy propagation put in the variable's place) is one only when it is
// not negative.
bool IsUnsignedByte(const Triple *v) {
    constexpr uint32_t kCharSign = 0x80;
    if (!v) return false;
    if (IsOperation(v) && v->op == TO_CONV && IsOperation(v->left) && (v->rdata >> 8 & 0xFF) == TC_UCHAR) return true;
    if (IsLeaf(v) && v->op == LC_CONST) return v->ConstBits() < (v->column == TC_CHAR ? kCharSign : kByteLimit);
    return v->column == TC_UCHAR || v->column == TC_OFFS1;
}

// The low byte of an operand of any width as the operand under the cursor.
void LoadLow(const Triple *v) {
    if (v && IsByteColumn(v->column)) return LoadByte(v);
    LoadLowByte(v);
}
void LoadHigh(const Triple *v) {
    if (v && IsByteColumn(v->column)) return SetImmOperand(0);
    LoadHighByte(v);
}

// A = the chosen byte of left times the chosen byte of right (high: the high byte of right's
// constant); a constant factor of 0, 1, 2, 4, 16 or 32 without MUL.
void MulByteBy(const Triple *left, const Triple *right, Part leftPart, bool rightHigh) {
    uint16_t k = 0;
    const bool constant = ConstOf(right, k);
    if (constant) k = rightHigh ? k >> 8 : k & 0xFF;
    if (constant && k == 0) return EmitOp(MN_CLR, OK_A);
    const Part rightPart = rightHigh ? Part::High : (IsByteColumn(right->column) ? Part::Only : Part::Low);
    if (!constant && IsThroughPointerIntoA(right)) {
        // A byte read by MOVX or MOVC (a reentrant frame in PDATA or XDATA, a table in CODE)
        // comes through A: it goes into B before the left factor takes A.
        MovePartTo(OK_B, right, rightPart);
        LoadAccPart(left, leftPart);
        return EmitOp(MN_MUL, OK_AB);
    }
    LoadAccPart(left, leftPart);
    if (constant) {
        switch (k) {
        case 1: return;
        case 2: return EmitOp(MN_ADD, OK_A, OK_ACC);
        case 4: EmitOp(MN_ADD, OK_A, OK_ACC); return EmitOp(MN_ADD, OK_A, OK_ACC);
        case 16: EmitOp(MN_SWAP, OK_A); return EmitImm(MN_ANL, OK_A, 0xF0);
        case 32:
            EmitOp(MN_SWAP, OK_A);
            EmitOp(MN_RLC, OK_A);
            return EmitImm(MN_ANL, OK_A, 0xE0);
        default: EmitImm(MN_MOV, OK_B, k); return EmitOp(MN_MUL, OK_AB);
        }
    }
    StartMov();
    SetOperand(OK_B);
    if (!LoadPart(right, rightPart)) {
        BuiltRec().mnemonic = kMnemonicNone;
        return ReportAsmGenError();
    }
    EmitOp(MN_MUL, OK_AB);
}

// A byte operand widened into the pair R(first), R(first + 1): zero or sign fill.
void WidenToPair(const Triple *v, uint8_t first) {
    const uint8_t hi = OperandCodeMap[first], lo = static_cast<uint8_t>(hi + 1);
    LoadAccPart(v, Part::Only);
    EmitOp(MN_MOV, lo, OK_A);
    if (v->column == TC_CHAR) {
        EmitOp(MN_RLC, OK_A);
        EmitOp(MN_SUBB, OK_A, OK_ACC);
        return EmitOp(MN_MOV, hi, OK_A);
    }
    EmitImm(MN_MOV, hi, 0);
}

bool ResultInDptr(const Triple &t) {
    const uint8_t code = RegCode(t);
    if (code == LOC_DPTR || code == LOC_LAST_REGISTER) return true;
    if (code == LOC_R0) return false;
    return IsDptrSpace(t.space);
}

// DPTR = the byte or word index times k (k below 256 through MUL AB or ?C?OFFX256).
void ScaleIntoDptr(const Triple *x, uint16_t k) {
    const bool byte = IsByteColumn(x->column);
    if (byte && k == 1) {
        MoveTo(OK_DPL, LoadByte, x);
        return EmitImm(MN_MOV, OK_DPH, 0);
    }
    if (byte && k < kByteLimit) {
        EmitImm(MN_MOV, OK_B, k);
        MoveTo(OK_A, LoadByte, x);
        EmitOp(MN_MUL, OK_AB);
        EmitOp(MN_MOV, OK_DPL, OK_A);
        return EmitOp(MN_MOV, OK_DPH, OK_B);
    }
    if (byte) {
        MoveTo(OK_A, LoadByte, x);
        EmitImm(MN_MOV, OK_DPTR, k);
        return CallRuntimeRoutine(RT_OFFX256);
    }
    MoveTo(OK_DPL, LoadLowByte, x);
    MoveTo(OK_DPH, LoadHighByte, x);
    if (k == 1) return;
    if (k >= kByteLimit) return ReportAsmGenError();
    EmitImm(MN_MOV, OK_A, k);
    CallRuntimeRoutine(RT_OFFX256);
}

// DPTR += x * k with the base already in DPTR (?C?OFFXADD1, ?C?OFFXADD and the high products).
void AddScaledToDptr(const Triple *x, uint16_t k) {
    const bool byte = IsByteColumn(x->column);
    const uint8_t kLow = static_cast<uint8_t>(k), kHigh = static_cast<uint8_t>(k >> 8);
    if (k == 1 && byte) {
        MoveTo(OK_A, LoadByte, x);
        return CallRuntimeRoutine(RT_OFFXADD1);
    }
    if (kLow) {
        EmitImm(MN_MOV, OK_B, kLow);
        MoveTo(OK_A, LoadLow, x);
        CallRuntimeRoutine(RT_OFFXADD);
    }
    Triple kConst{};
    kConst.kind = kTripleKindLeaf;
    kConst.op = LC_CONST;
    kConst.column = TC_UINT;
    kConst.SetConstBits(k);
    // The products that reach the high byte only: hi(x) * lo(k) and lo(x) * hi(k).
    if (!byte && kLow) {
        MulByteBy(x, &kConst, Part::High, false);
        EmitOp(MN_ADD, OK_A, OK_DPH);
        EmitOp(MN_MOV, OK_DPH, OK_A);
    }
    if (kHigh) {
        MulByteBy(x, &kConst, byte ? Part::Only : Part::Low, true);
        EmitOp(MN_ADD, OK_A, OK_DPH);
        EmitOp(MN_MOV, OK_DPH, OK_A);
    }
}

// The base of an address into DPTR: a symbol's address, a constant, or an operation's word.
void BaseIntoDptr(const Triple *base) {
    if (IsOperation(base) && (RegCode(*base) == LOC_DPTR || RegCode(*base) == LOC_LAST_REGISTER)) return;
    if (IsLeaf(base)) {
        StartMov();
        SetOperand(OK_DPTR);
        if (GetLeafConst(base)) return SetImmOperand(Gen().smallConst);
        return LoadAddressImm(base, 0);
    }
    MoveTo(OK_DPL, LoadLowByte, base);
    MoveTo(OK_DPH, LoadHighByte, base);
}

// The low address byte of a pointer side: #LOW of a symbol, a constant's byte, R0 or DPL.
void LoadPointerLow(const Triple *p) {
    if (IsLeaf(p)) return LoadAddrLow(p);
    LoadLowByte(p);
}
void LoadPointerHigh(const Triple *p) {
    if (IsLeaf(p)) return LoadAddrHigh(p);
    LoadHighByte(p);
}

// B = the sign fill of a signed char addend (0 for the other byte addends).
bool SignFillToB(const Triple *x) {
    if (x->column != TC_CHAR) return false;
    MoveTo(OK_A, LoadByte, x);
    EmitOp(MN_RLC, OK_A);
    EmitOp(MN_SUBB, OK_A, OK_ACC);
    EmitOp(MN_MOV, OK_B, OK_A);
    return true;
}

// A = the high byte of addend x: 0 for an unsigned byte, the sign fill that SignFillToB left in
// B for a signed char, else x's own high byte.
void LoadAddendHigh(const Triple *x, bool signedByte) {
    if (signedByte)
        EmitOp(MN_MOV, OK_A, OK_B);
    else if (IsByteColumn(x->column))
        EmitOp(MN_CLR, OK_A);
    else
        MoveTo(OK_A, LoadHighByte, x);
}

// A 16-bit pointer p plus x, each byte of the sum put from A by `put(part)`: a byte x carries
// into the high byte, sign-extended when it is a signed char.
template <typename Put> void AddToPointerThrough(const Triple *p, const Triple *x, Put put) {
    const bool signedByte = SignFillToB(x);
    MoveTo(OK_A, LoadPointerLow, p);
    StartOp(MN_ADD);
    SetOperandA();
    LoadLow(x);
    put(Part::Low);
    LoadAddendHigh(x, signedByte);
    StartOp(MN_ADDC);
    SetOperandA();
    LoadPointerHigh(p);
    put(Part::High);
}

// The sum into the pair (high, low).
void AddToPointer(const Triple *p, const Triple *x, uint8_t high, uint8_t low) {
    AddToPointerThrough(p, x, [high, low](Part part) { EmitOp(MN_MOV, part == Part::Low ? low : high, OK_A); });
}

bool IsPointerSide(const Triple *v) {
    return (IsOperation(v) && v->column == TC_OFFS) || (IsLeaf(v) && v->op == LC_SYMADDR);
}

// A pointer operand's byte (0 type, 1 high, 2 low); a two-byte address has no type byte.
void PointerByte(const Triple *v, int which) {
    if (v->column != TC_PTR) {
        if (which == 0) return SetImmOperand(0);
        return which == 1 ? LoadHigh(v) : LoadLow(v);
    }
    LoadPtrByte(v, which);
}

const Triple *ConstantOf(const Triple *v) {
    if (IsOperation(v) && v->op == TO_VALUE) v = v->left;
    return IsLeaf(v) && v->op == LC_CONST ? v : nullptr;
}

bool IsStackedPointer(const Triple *v) { return IsOperation(v) && StackingMode(*v) == kStackPushedBit; }

// The right pointer taken from the stack: low byte to DPL, high to DPH, type to A or R0.
void PopPointer(bool far) {
    EmitOp(MN_POP, OK_DPL);
    EmitOp(MN_POP, OK_DPH);
    EmitOp(MN_POP, far ? OK_R0 : OK_ACC);
}

void Op(uint8_t mnemonic, const Triple *v, int which) {
    StartOp(mnemonic);
    SetOperandA();
    PointerByte(v, which);
}

void ComparePointerEqual() {
    const Triple &t = Gen().current;
    const Triple *l = t.left, *r = t.right;
    if (l == r) return EmitOp(MN_CLR, OK_A);
    // Equality is symmetric: a popped left operand is taken as the right one.
    if (IsStackedPointer(l)) std::swap(l, r);
    // Against a constant below 256: A = 0 exactly when every byte matches. The memory-type byte
    // counts against null too: an object at XDATA 0000H or at offset 0 of the PDATA page has the
    // generic address 01:0000 or FE:0000 (the first variable of a LARGE or COMPACT program is
    // there), and a pointer to an object never equals null.
    if (const Triple *c = ConstantOf(r); c && c->ConstBits() < kByteLimit) {
        StartMov();
        SetOperandA();
        PointerByte(l, c->ConstBits() ? 2 : 1);
        if (c->ConstBits()) EmitImm(MN_XRL, OK_A, static_cast<uint16_t>(c->ConstBits()));
        for (int which : {c->ConstBits() ? 1 : 2, 0}) Op(MN_ORL, l, which);
        return;
    }
    const uint16_t differ = NewCodeLabel();
    if (IsStackedPointer(r)) {
        PopPointer(false);
        Op(MN_XRL, l, 0);
        JumpTo(MN_JNZ, differ);
        EmitOp(MN_MOV, OK_A, OK_DPL);
        Op(MN_XRL, l, 2);
        JumpTo(MN_JNZ, differ);
        EmitOp(MN_MOV, OK_A, OK_DPH);
        Op(MN_XRL, l, 1);
        return DefineLabel(differ);
    }
    // The address bytes, then for two generic pointers the type bytes.
    const bool typed = r->column == TC_PTR && !ConstantOf(r);
    for (int which : {2, 1, 0}) {
        if (which == 0 && !typed) break;
        if (which != 2) JumpTo(MN_JNZ, differ);
        StartMov();
        SetOperandA();
        PointerByte(l, which);
        Op(MN_XRL, r, which);
    }
    DefineLabel(differ);
}

void ComparePointerOrder() {
    const Triple &t = Gen().current;
    const Triple *l = t.left, *r = t.right;
    const uint8_t n = Gen().next.op;
    const bool setCarry = n == TO_JLE || n == TO_JGT;
    EmitOp(setCarry ? MN_SETB : MN_CLR, OK_C);
    Gen().compareCode = setCarry ? kCompareBorrowSet : kCompareBorrowClear;
    if (l == r) return;
    const bool far = (t.flags4 & kFlags4FarPointer) != 0;
    const bool stacked = IsStackedPointer(r), leftStacked = IsStackedPointer(l);
    if (stacked || leftStacked) PopPointer(far);
    static constexpr uint8_t kPopped[3] = {OK_R0, OK_DPH, OK_DPL};
    for (int which : {2, 1, 0}) {
        if (which == 0 && !far) break;
        if (leftStacked) {
            EmitOp(MN_MOV, OK_A, kPopped[which]);
            Op(MN_SUBB, r, which);
            continue;
        }
        StartMov();
        SetOperandA();
        PointerByte(l, which);
        if (stacked)
            EmitOp(MN_SUBB, OK_A, kPopped[which]);
        else
            Op(MN_SUBB, r, which);
    }
}

} // namespace

void GenMulByte() {
    MulByteBy(Gen().current.left, Gen().current.right, Part::Only, false);
    StoreAccPart(Part::Only);
}

void GenMulWord() {
    const Triple &t = Gen().current;
    const Triple *l = t.left, *r = t.right;
    if (IsUnsignedByte(l) && IsUnsignedByte(r) && IsByteColumn(l->column) && IsByteColumn(r->column)) {
        LoadAccPart(l, Part::Only);
        StartMov();
        SetOperand(OK_B);
        LoadByte(r);
        EmitOp(MN_MUL, OK_AB);
        StoreAccPart(Part::Low);
        StartMov();
        if (!LoadResultPart(Part::High)) {
            BuiltRec().mnemonic = kMnemonicNone;
            return;
        }
        return SetOperand(OK_B);
    }
    // A signed char is widened with its sign: MUL AB alone would take it as unsigned.
    if (IsByteColumn(l->column) || IsByteColumn(r->column)) {
        // The low 16 bits of the product do not depend on the order: the operand that sits in
        // R4/R5 is widened into R4/R5 (and the other into R6/R7), so that neither overwrites
        // the other before it is read.
        auto inPair = [](const Triple *v, uint8_t pair) {
            return IsOperation(v) && (LocationMask(RegCode(*v)) & LocationMask(pair)) != 0;
        };
        if (inPair(l, LOC_R4R5) || inPair(r, LOC_R6R7)) std::swap(l, r);
        if (IsByteColumn(r->column) && !IsByteColumn(l->column) && IsOperation(l) && RegCode(*l) == LOC_R6R7) {
            WidenToPair(r, LOC_R4R5);
        } else {
            if (IsByteColumn(l->column))
                WidenToPair(l, LOC_R6R7);
            else
                MoveToPair(l, LOC_R6R7);
            if (IsByteColumn(r->column))
                WidenToPair(r, LOC_R4R5);
            else
                MoveToPair(r, LOC_R4R5);
        }
    } else {
        PlaceIntArgs(l, r);
    }
    MultiplyPlacedInts();
    StorePair(LOC_R6R7);
}

void GenScaleOffset() {
    const Triple &t = Gen().current;
    uint16_t k = 0;
    if (!ConstOf(t.right, k)) return ReportAsmGenError();
    if (ResultInDptr(t)) return ScaleIntoDptr(t.left, k);
    const Part part = IsByteColumn(t.left->column) ? Part::Only : Part::Low;
    if (k == 1) {
        StartMov();
        SetOperandR0();
        LoadPart(t.left, part);
        return;
    }
    MulByteBy(t.left, t.right, part, false);
    EmitOp(MN_MOV, OK_R0, OK_A);
}

void GenIndexAddress() {
    const Triple &t = Gen().current;
    const Triple &n = Gen().next;
    uint16_t k = 0;
    if (!ConstOf(t.right, k) || n.op != TO_ADD || n.column != TC_OFFS) return ReportAsmGenError();
    Triple *base = n.left == Gen().address ? n.right : n.left;
    const Triple *x = t.left;
    Gen().resultCount = 2;
    // The base is an operand of the ADD taken along: pushed while the index was made (an
    // address in DPTR that the index's own load took), it comes back here.
    ReloadOperand(base);
    if (ResultInDptr(n)) {
        BaseIntoDptr(base);
        return AddScaledToDptr(x, k);
    }
    const Part part = IsByteColumn(x->column) ? Part::Only : Part::Low;
    MulByteBy(x, t.right, part, false);
    StartOp(MN_ADD);
    SetOperandA();
    if (IsLeaf(base))
        LoadAddrLow(base);
    else
        LoadLow(base);
    EmitOp(MN_MOV, OK_R0, OK_A);
}

void GenAddOffset() {
    const Triple &t = Gen().current;
    const Triple *p = t.right, *x = t.left;
    if (IsPointerSide(t.left) &&
        !(IsLeaf(t.right) && t.right->op == LC_SYMADDR && IsOperation(t.left) && t.left->column != TC_OFFS)) {
        p = t.left;
        x = t.right;
    }
    // An offset added to a generic pointer: the offset goes to DPTR for the access routine.
    if (t.left->column == TC_PTR || t.right->column == TC_PTR) {
        const Triple *other = t.left->column == TC_PTR ? t.right : t.left;
        if (other->column == TC_OFFS) return;
        MoveTo(OK_DPL, LoadLow, other);
        return MoveTo(OK_DPH, LoadHigh, other);
    }
    if (!ResultInDptr(t)) {
        MoveTo(OK_A, LoadPointerLow, p);
        StartOp(MN_ADD8);
        SetOperandA();
        if (IsLeaf(x) && x->op == LC_SYMADDR)
            LoadAddrLow(x);
        else
            LoadLow(x);
        return EmitOp(MN_MOV, OK_R0, OK_A);
    }
    uint16_t k = 0;
    if (ConstOf(x, k) && k >= 1 && k <= 3 && !IsByteColumn(x->column)) {
        BaseIntoDptr(p);
        for (int i = 0; i < k; ++i) EmitOp(MN_INC, OK_DPTR);
        return;
    }
    AddToPointer(p, x, OK_DPH, OK_DPL);
}

namespace {

// Byte `which` (0 type, 1 high, 2 low) of the pointer that a generic-pointer add steps: a symbol
// leaf there is the object's own address (&a[1] + n), not a pointer variable to read.
void SteppedPointerByte(const Triple *p, int which) {
    if (!IsLeaf(p) || p->op != LC_SYMADDR) return LoadPtrByte(p, which);
    if (which == 0) return LoadPtrTag(p);
    return which == 1 ? LoadAddrHigh(p) : LoadAddrLow(p);
}

} // namespace

void GenAddPtr() {
    const Triple &t = Gen().current;
    const Triple *p = t.left, *q = t.right;
    const bool leftIsPointer = t.left->column == TC_PTR || (IsLeaf(t.left) && t.left->op == LC_SYMADDR);
    if (!leftIsPointer) {
        p = t.right;
        q = t.left;
    }
    const uint8_t low = PtrLowReg(), tag = PtrTagReg();
    if (q->column == TC_PTR) return ReportAsmGenError();
    if (q->column == TC_LONG || q->column == TC_ULONG) {
        for (int k = 3; k >= 1; --k) {
            StartMov();
            SetOperandA();
            SteppedPointerByte(p, k - 1);
            StartOp(k == 3 ? MN_ADD : MN_ADDC);
            SetOperandA();
            LoadLongByte(q, k);
            EmitOp(MN_MOV, k == 3 ? low : k == 2 ? OK_R0 + 2 : tag, OK_A);
        }
        return;
    }
    const bool signedByte = SignFillToB(q);
    StartMov();
    SetOperandA();
    SteppedPointerByte(p, 2);
    StartOp(MN_ADD);
    SetOperandA();
    LoadLow(q);
    EmitOp(MN_MOV, low, OK_A);
    LoadAddendHigh(q, signedByte);
    StartOp(MN_ADDC);
    SetOperandA();
    SteppedPointerByte(p, 1);
    EmitOp(MN_MOV, OK_R0 + 2, OK_A);
    if (IsOperation(p) && RegCode(*p) == kCodeFirstByteR3) return;
    StartMov();
    SetOperand(tag);
    SteppedPointerByte(p, 0);
}

namespace {

// A two-byte address p (a variable's address or constant, or a computed address) minus the
// offset x, byte by byte through A: a byte offset borrows from the high byte with its sign fill
// when it is a signed char, else with 0.
void SubtractFromAddress(const Triple *p, const Triple *x) {
    const bool signedByte = SignFillToB(x);
    EmitOp(MN_CLR, OK_C);
    MoveTo(OK_A, LoadPointerLow, p);
    StartOp(MN_SUBB);
    SetOperandA();
    LoadLow(x);
    StoreAccPart(Part::Low);
    MoveTo(OK_A, LoadPointerHigh, p);
    if (signedByte) {
        EmitOp(MN_SUBB, OK_A, OK_B);
    } else {
        StartOp(MN_SUBB);
        SetOperandA();
        LoadHigh(x);
    }
    StoreAccPart(Part::High);
}

} // namespace

// A two-byte address plus an offset. A byte offset (an index into an object of at most 256
// bytes, which the front end leaves a byte) is widened into the high byte, on either side and
// whether the address is a variable's or computed; a computed address plus a word is the int
// addition.
void GenAddOffs2() {
    const Triple &t = Gen().current;
    const bool leftByte = IsByteColumn(t.left->column), rightByte = IsByteColumn(t.right->column);
    if (leftByte && rightByte) return ReportAsmGenError();
    if (!leftByte && !rightByte && !IsLeaf(t.left)) return GenIntAdd();
    if (leftByte) return AddToPointerThrough(t.right, t.left, StoreAccPart);
    AddToPointerThrough(t.left, t.right, StoreAccPart);
}

// A two-byte address minus an offset; a computed address minus a word is the int subtraction.
void GenSubOffs2() {
    const Triple &t = Gen().current;
    if (IsByteColumn(t.left->column)) return ReportAsmGenError();
    if (!IsLeaf(t.left) && !IsByteColumn(t.right->column)) return GenIntSub();
    SubtractFromAddress(t.left, t.right);
}

void GenComparePtr() {
    Gen().resultPlaced = true;
    const uint8_t n = Gen().next.op;
    if (n == TO_JEQ || n == TO_JNE) return ComparePointerEqual();
    ComparePointerOrder();
}
