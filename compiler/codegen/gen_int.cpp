// Word operators of the columns INT, UINT and OFFS2: high byte at the lower address and in the
// lower register of a pair; every byte passes through A, the low byte first where a carry runs.
#include <initializer_list>

#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "triples/location_codes.h"

namespace {

uint8_t High(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v); }

// MOV result part,<source kind> (an immediate when kind is OK_IMMEDIATE).
void StoreResult(Part part, uint8_t kind, uint8_t value = 0) {
    if (IsIntoStoreLocation(RegCode(Gen().current))) {
        // Into the STORE's variable the byte goes through A.
        if (kind == OK_IMMEDIATE)
            EmitImm(MN_MOV, OK_A, value);
        else
            EmitOp(MN_MOV, OK_A, kind);
        return StoreAccPart(part);
    }
    StartMov();
    if (!LoadResultPart(part)) {
        BuiltRec().mnemonic = kMnemonicNone;
        return;
    }
    if (kind == OK_IMMEDIATE)
        SetImmOperand(value);
    else
        SetOperand(kind);
}

// The register code of an operation operand (0 for a leaf).
uint8_t CodeOf(const Triple *v) { return IsOperation(v) ? RegCode(*v) : 0; }

// The value already sits where the result goes.
bool InResult(const Triple *v) { return IsOperation(v) && RegCode(*v) == RegCode(Gen().current); }

// The result := the left operand, unchanged.
void CopyLeft() {
    if (InResult(LeftOperand())) return;
    for (Part part : {Part::Low, Part::High}) {
        LoadAccPart(LeftOperand(), part);
        StoreAccPart(part);
    }
}

} // namespace

bool IsByteSizedOperand(const Triple *v) {
    uint16_t c = 0;
    if (ConstOf(v, c)) return c < 0x100;
    if (!IsOperation(v) || v->op != TO_CONV) return false;
    const uint8_t from = static_cast<uint8_t>(v->rdata >> 8);
    return from == TC_UCHAR || from == TC_OFFS1;
}

// MOV Rhi,hi(v); MOV Rlo,lo(v) into the pair R(first), R(first + 1).
void MoveToPair(const Triple *v, uint8_t first) {
    if (CodeOf(v) == first) return;
    for (Part part : {Part::High, Part::Low})
        MovePartTo(static_cast<uint8_t>(OperandCodeMap[first] + (part == Part::Low ? 1 : 0)), v, part);
}

// The dividend (first operand) into R6/R7, the divisor into R4/R5.
void PlaceIntArgs(const Triple *first, const Triple *second) {
    const uint8_t a = CodeOf(first), b = CodeOf(second);
    if (a == LOC_R4R5 && b == LOC_R6R7) {
        for (int k = 0; k < 2; ++k) {
            EmitOp(MN_MOV, OK_A, static_cast<uint8_t>(OK_R0 + 4 + k));
            EmitOp(MN_XCH, OK_A, static_cast<uint8_t>(OK_R0 + 6 + k));
            EmitOp(MN_MOV, static_cast<uint8_t>(OK_R0 + 4 + k), OK_A);
        }
        return;
    }
    if (b == LOC_R6R7) {
        MoveToPair(second, LOC_R4R5);
        return MoveToPair(first, LOC_R6R7);
    }
    MoveToPair(first, LOC_R6R7);
    MoveToPair(second, LOC_R4R5);
}

// The word in the pair R(first) into the result, unless it is there.
void StorePair(uint8_t first) {
    if (RegCode(Gen().current) == first) return;
    const uint8_t hi = OperandCodeMap[first];
    StoreResult(Part::High, hi);
    StoreResult(Part::Low, static_cast<uint8_t>(hi + 1));
}

namespace {

void Divide(uint16_t routine, RoutineVariants variants) {
    PlaceIntArgs(LeftOperand(), RightOperand());
    CallRoutineVariant(routine, variants);
    // The quotient comes back in R6/R7, the remainder in R4/R5.
    StorePair(Gen().current.op == TO_MOD ? LOC_R4R5 : LOC_R6R7);
}

// Char shifts of A by 1..7 within one byte (the bits shifted in are zeros).
void ShiftAccLeft(uint16_t c) {
    if (c <= 2) {
        for (uint16_t k = 0; k < c; ++k) EmitOp(MN_ADD, OK_A, OK_ACC);
        return;
    }
    if (c >= 4) EmitOp(MN_SWAP, OK_A);
    for (uint16_t k = 0; k < (c == 3 ? 3 : c - 4); ++k) EmitOp(MN_RLC, OK_A);
    EmitImm(MN_ANL, OK_A, static_cast<uint8_t>(0xFF << c));
}

void ShiftAccRight(uint16_t c) {
    if (c <= 2) {
        for (uint16_t k = 0; k < c; ++k) {
            EmitOp(MN_CLR, OK_C);
            EmitOp(MN_RRC, OK_A);
        }
        return;
    }
    if (c >= 4) EmitOp(MN_SWAP, OK_A);
    for (uint16_t k = 0; k < (c == 3 ? 3 : c - 4); ++k) EmitOp(MN_RRC, OK_A);
    EmitImm(MN_ANL, OK_A, static_cast<uint8_t>(0xFF >> c));
}

void LoopStep(Shift kind) {
    const uint8_t r6 = OK_R0 + 6;
    switch (kind) {
    case Shift::Left:
        EmitOp(MN_CLR, OK_C);
        EmitOp(MN_RLC, OK_A);
        EmitOp(MN_XCH, OK_A, r6);
        EmitOp(MN_RLC, OK_A);
        EmitOp(MN_XCH, OK_A, r6);
        break;
    case Shift::Right:
        EmitOp(MN_CLR, OK_C);
        EmitOp(MN_XCH, OK_A, r6);
        EmitOp(MN_RRC, OK_A);
        EmitOp(MN_XCH, OK_A, r6);
        EmitOp(MN_RRC, OK_A);
        break;
    case Shift::RightSigned:
        EmitOp(MN_XCH, OK_A, r6);
        EmitOp(MN_MOV, OK_C, OK_ACC0 + 7);
        EmitOp(MN_RRC, OK_A);
        EmitOp(MN_XCH, OK_A, r6);
        EmitOp(MN_RRC, OK_A);
        break;
    }
}

// The shift loop: count in R0, high byte in R6, low byte in A. A variable count is entered at
// its test after an increment, so that a count of 0 shifts nothing. A value read through R0
// (a[i] <<= n of an int in DATA or IDATA) is read before R0 takes the count; a variable count
// waits in B meanwhile (it may be held in R6).
void ShiftLoop(Shift kind, bool constant, uint16_t count) {
    const bool valueAtR0 = IsThroughR0(LeftOperand());
    const uint8_t countFirst = valueAtR0 ? uint8_t{OK_B} : uint8_t{OK_R0};
    if (constant && !valueAtR0)
        EmitImm(MN_MOV, OK_R0, count);
    else if (!constant)
        MovePartTo(countFirst, RightOperand(), Part::Only);
    if (CodeOf(LeftOperand()) != LOC_R6R7) {
        LoadAccPart(LeftOperand(), Part::High);
        EmitOp(MN_MOV, OK_R0 + 6, OK_A);
    }
    LoadAccPart(LeftOperand(), Part::Low);
    if (constant && valueAtR0)
        EmitImm(MN_MOV, OK_R0, count);
    else if (!constant && valueAtR0)
        EmitOp(MN_MOV, OK_R0, OK_B);
    CountedLoopOnR0(constant, [kind] { LoopStep(kind); });
    StoreAccPart(Part::Low);
    EmitOp(MN_MOV, OK_A, OK_R0 + 6);
    StoreAccPart(Part::High);
}

// The register that keeps the nibbles moving between the bytes of a shift by 4: R0, or B when
// the value is read through R0.
uint8_t NibbleScratch() { return IsThroughR0(LeftOperand()) ? uint8_t{OK_B} : uint8_t{OK_R0}; }

void ClearResult() {
    StoreResult(Part::High, OK_IMMEDIATE, 0);
    StoreResult(Part::Low, OK_IMMEDIATE, 0);
}

void GenShl() {
    uint16_t c = 0;
    const bool constant = ConstOf(RightOperand(), c);
    if (!constant) return ShiftLoop(Shift::Left, false, 0);
    if (c == 0) return CopyLeft();
    if (c >= kWordBits) return ClearResult();
    if (c >= 2 && c <= 7 && IsByteSizedOperand(LeftOperand())) {
        LoadAccPart(LeftOperand(), Part::Low);
        EmitImm(MN_MOV, OK_B, static_cast<uint8_t>(1u << c));
        EmitOp(MN_MUL, OK_AB);
        StoreAccPart(Part::Low);
        return StoreResult(Part::High, OK_B);
    }
    if (c == 4) {
        const uint8_t scratch = NibbleScratch();
        LoadAccPart(LeftOperand(), Part::Low);
        EmitOp(MN_SWAP, OK_A);
        EmitOp(MN_MOV, scratch, OK_A);
        EmitImm(MN_ANL, OK_A, 0x0F);
        EmitOp(MN_XCH, OK_A, scratch);
        EmitOp(MN_XRL, OK_A, scratch);
        StoreAccPart(Part::Low);
        LoadAccPart(LeftOperand(), Part::High);
        EmitOp(MN_SWAP, OK_A);
        EmitImm(MN_ANL, OK_A, 0xF0);
        EmitOp(MN_ORL, OK_A, scratch);
        return StoreAccPart(Part::High);
    }
    if (c >= kByteBits) {
        LoadAccPart(LeftOperand(), Part::Low);
        ShiftAccLeft(static_cast<uint16_t>(c - kByteBits));
        StoreAccPart(Part::High);
        return StoreResult(Part::Low, OK_IMMEDIATE, 0);
    }
    ShiftLoop(Shift::Left, true, c);
}

void GenShr(bool isSigned) {
    uint16_t c = 0;
    const bool constant = ConstOf(RightOperand(), c);
    const Shift kind = isSigned ? Shift::RightSigned : Shift::Right;
    if (!constant) return ShiftLoop(kind, false, 0);
    if (c == 0) return CopyLeft();
    if (isSigned) {
        if (c == kByteBits) {
            LoadAccPart(LeftOperand(), Part::High);
            StoreAccPart(Part::Low);
            EmitOp(MN_RLC, OK_A);
            EmitOp(MN_SUBB, OK_A, OK_ACC);
            return StoreAccPart(Part::High);
        }
        // Beyond 15 every bit is the sign already.
        return ShiftLoop(kind, true, c >= kWordBits ? kWordBits - 1 : c);
    }
    if (c >= kWordBits) return ClearResult();
    if (c == 4) {
        const uint8_t scratch = NibbleScratch();
        LoadAccPart(LeftOperand(), Part::High);
        EmitOp(MN_SWAP, OK_A);
        EmitOp(MN_MOV, scratch, OK_A);
        EmitImm(MN_ANL, OK_A, 0xF0);
        EmitOp(MN_XCH, OK_A, scratch);
        EmitOp(MN_XRL, OK_A, scratch);
        StoreAccPart(Part::High);
        LoadAccPart(LeftOperand(), Part::Low);
        EmitOp(MN_SWAP, OK_A);
        EmitImm(MN_ANL, OK_A, 0x0F);
        EmitOp(MN_ORL, OK_A, scratch);
        return StoreAccPart(Part::Low);
    }
    if (c >= kByteBits) {
        LoadAccPart(LeftOperand(), Part::High);
        ShiftAccRight(static_cast<uint16_t>(c - kByteBits));
        StoreAccPart(Part::Low);
        return StoreResult(Part::High, OK_IMMEDIATE, 0);
    }
    ShiftLoop(kind, true, c);
}

// A byte that the operation leaves as it is: copied when the result is elsewhere.
void KeepByte(Part part) {
    if (InResult(LeftOperand()) || IsInPlaceLeft()) return;
    LoadAccPart(LeftOperand(), part);
    StoreAccPart(part);
}

void GenIntLogic(uint8_t mnemonic) {
    uint16_t c = 0;
    if (!ConstOf(RightOperand(), c)) {
        for (Part part : {Part::Low, Part::High}) {
            LoadAccPart(LeftOperand(), part);
            AccOpPart(mnemonic, RightOperand(), part);
            StoreAccPart(part);
        }
        return;
    }
    if (IsInPlaceDirect()) {
        for (Part part : {Part::Low, Part::High}) {
            StartOp(mnemonic);
            LoadResultPart(part);
            SetImmOperand(part == Part::Low ? Low(c) : High(c));
        }
        return;
    }
    for (Part part : {Part::Low, Part::High}) {
        const uint8_t b = part == Part::Low ? Low(c) : High(c);
        const bool keeps = (mnemonic == MN_ANL && b == 0xFF) || (mnemonic != MN_ANL && b == 0);
        const bool sets = (mnemonic == MN_ANL && b == 0) || (mnemonic == MN_ORL && b == 0xFF);
        if (keeps) {
            KeepByte(part);
        } else if (sets) {
            StoreResult(part, OK_IMMEDIATE, b);
        } else {
            LoadAccPart(LeftOperand(), part);
            EmitImm(mnemonic, OK_A, b);
            StoreAccPart(part);
        }
    }
}

// A := 0 exactly when the two words are equal, for the equality jump that follows; a jump on
// not equal is taken here, byte by byte.
void CompareEqual() {
    uint16_t c = 0;
    const bool constant = ConstOf(RightOperand(), c);
    if (constant && c == 0) {
        LoadAccPart(LeftOperand(), Part::Low);
        return AccOpPart(MN_ORL, LeftOperand(), Part::High);
    }
    if (IsRegisterCompare(LeftOperand(), RightOperand()) && High(c) != 0 && Low(c) != 0) {
        JumpIfDiffers(LeftOperand(), Part::High, High(c));
        JumpIfDiffers(LeftOperand(), Part::Low, Low(c));
        return ConsumeJump();
    }
    if (Gen().next.op == TO_JNE && !IsThroughPointer(RightOperand())) {
        // Each byte jumps away as soon as it differs.
        if (constant && High(c) == 0) {
            LoadAccPart(LeftOperand(), Part::High);
            JumpTo(MN_XJNZ, Gen().next.value);
        } else {
            LoadAccPart(LeftOperand(), Part::Low);
            JumpIfAccDiffers(RightOperand(), Part::Low);
            LoadAccPart(LeftOperand(), Part::High);
            JumpIfAccDiffers(RightOperand(), Part::High);
            return ConsumeJump();
        }
        LoadAccPart(LeftOperand(), Part::Low);
        JumpIfAccDiffers(RightOperand(), Part::Low);
        return ConsumeJump();
    }
    const uint16_t done = NewCodeLabel();
    if (constant && High(c) == 0) {
        LoadAccPart(LeftOperand(), Part::High);
        JumpTo(MN_JNZ, done);
        LoadAccPart(LeftOperand(), Part::Low);
        EmitImm(MN_XRL, OK_A, Low(c));
    } else {
        LoadAccPart(LeftOperand(), Part::Low);
        AccOpPart(MN_XRL, RightOperand(), Part::Low);
        JumpTo(MN_JNZ, done);
        LoadAccPart(LeftOperand(), Part::High);
        AccOpPart(MN_XRL, RightOperand(), Part::High);
    }
    DefineLabel(done);
}

// The carry and the low-byte subtraction of an ordered compare.
void CompareLowBytes() {
    if (IsConditionalJump(Gen().next.op))
        SetCompareCarry();
    else
        EmitOp(MN_CLR, OK_C);
    uint16_t c = 0;
    const bool constant = ConstOf(RightOperand(), c);
    if (Gen().compareCode == kCompareBorrowClear && constant && Low(c) == 0) return;
    LoadAccPart(LeftOperand(), Part::Low);
    AccOpPart(MN_SUBB, RightOperand(), Part::Low);
}

} // namespace

void GenIntAssign() {
    const Triple *var = LeftOperand(), *v = RightOperand();
    uint16_t c = 0;
    const bool fromA = Opt.optimizeLevel > 2 && ConstOf(v, c) && High(c) == Low(c);
    if (fromA) EmitImm(MN_MOV, OK_A, Low(c));
    for (Part part : {Part::High, Part::Low}) {
        StartMov();
        LoadPart(var, part);
        if (fromA)
            SetOperandA();
        else
            LoadPart(v, part);
    }
}

void GenIntAdd() {
    const bool twice = LeftOperand() == RightOperand();
    LoadAccPart(LeftOperand(), Part::Low);
    if (twice)
        EmitOp(MN_ADD, OK_A, OK_ACC);
    else
        AccOpPart(MN_ADD, RightOperand(), Part::Low);
    StoreAccPart(Part::Low);
    LoadAccPart(LeftOperand(), Part::High);
    if (twice)
        EmitOp(MN_RLC, OK_A);
    else
        AccOpPart(MN_ADDC, RightOperand(), Part::High);
    StoreAccPart(Part::High);
}

void GenIntSub() {
    if (LeftOperand() == RightOperand()) {
        EmitOp(MN_CLR, OK_A);
        StoreAccPart(Part::Low);
        return StoreAccPart(Part::High);
    }
    EmitOp(MN_CLR, OK_C);
    LoadAccPart(LeftOperand(), Part::Low);
    AccOpPart(MN_SUBB, RightOperand(), Part::Low);
    StoreAccPart(Part::Low);
    LoadAccPart(LeftOperand(), Part::High);
    AccOpPart(MN_SUBB, RightOperand(), Part::High);
    StoreAccPart(Part::High);
}

void GenIntDivSigned() { Divide(RT_SIDIV, {RT_SIDIVDA, 0, RT_SIDIVR515, RT_SIDIV517}); }

void GenIntDivUnsigned() { Divide(RT_UIDIV, {RT_UIDIVDA, 0, RT_UIDIVR515, RT_UIDIV517}); }

void GenIntShl() { GenShl(); }
void GenIntShrSigned() { GenShr(true); }
void GenIntShrUnsigned() { GenShr(false); }

void GenIntAnd() {
    uint16_t c = 0;
    if (IsBitTestAnd(&Gen().current) && ConstOf(RightOperand(), c))
        return LoadAccPart(LeftOperand(), c < 0x100 ? Part::Low : Part::High);
    GenIntLogic(MN_ANL);
}
void GenIntOr() { GenIntLogic(MN_ORL); }
void GenIntExor() { GenIntLogic(MN_XRL); }

void GenIntNeg() {
    EmitOp(MN_CLR, OK_C);
    for (Part part : {Part::Low, Part::High}) {
        EmitOp(MN_CLR, OK_A);
        AccOpPart(MN_SUBB, LeftOperand(), part);
        StoreAccPart(part);
    }
}

void GenIntCpl() {
    if (IsInPlaceDirect()) {
        for (Part part : {Part::Low, Part::High}) {
            StartOp(MN_XRL);
            LoadResultPart(part);
            SetImmOperand(0xFF);
        }
        return;
    }
    for (Part part : {Part::Low, Part::High}) {
        LoadAccPart(LeftOperand(), part);
        EmitOp(MN_CPL, OK_A);
        StoreAccPart(part);
    }
}

void GenIntCompareUnsigned() {
    if (GenBitTestJump(kWordBits)) return;
    if (IsEqualityJump(Gen().next.op)) return CompareEqual();
    CompareLowBytes();
    LoadAccPart(LeftOperand(), Part::High);
    AccOpPart(MN_SUBB, RightOperand(), Part::High);
}

void GenIntCompareSigned() {
    if (IsEqualityJump(Gen().next.op)) return GenIntCompareUnsigned();
    CompareLowBytes();
    // Flipping both sign bits turns the unsigned borrow into the signed order.
    uint16_t c = 0;
    if (ConstOf(RightOperand(), c)) {
        LoadAccPart(LeftOperand(), Part::High);
        EmitImm(MN_XRL, OK_A, kSignFlip);
        EmitImm(MN_SUBB, OK_A, static_cast<uint8_t>(High(c) ^ kSignFlip));
        return;
    }
    const uint8_t lc = CodeOf(LeftOperand());
    const bool r0Busy = lc == LOC_R0 || lc == LOC_R0_PDATA || lc == LOC_R0_DATA || lc == LOC_R0_PDATA_LOADED ||
                        lc == LOC_R0_DATA_LOADED || IsThroughPointer(RightOperand());
    const uint8_t scratch = r0Busy ? OK_B : OK_R0;
    LoadAccPart(RightOperand(), Part::High);
    EmitImm(MN_XRL, OK_A, kSignFlip);
    EmitOp(MN_MOV, scratch, OK_A);
    LoadAccPart(LeftOperand(), Part::High);
    EmitImm(MN_XRL, OK_A, kSignFlip);
    EmitOp(MN_SUBB, OK_A, scratch);
}
