// Byte operators of the columns CHAR, UCHAR and OFFS1: arithmetic, shifts, logic, negation,
// complement and the compares that leave their outcome for the following jump.
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "triples/location_codes.h"

namespace {

// MOV result,#value.
void StoreConst(uint8_t value) {
    StartMov();
    if (!LoadResultPart(Part::Only)) {
        // The MOV is already open when the result's place is asked for. If LoadResultPart finds
        // none, blanking the mnemonic keeps a MOV with no destination out of the output.
        BuiltRec().mnemonic = kMnemonicNone;
        return;
    }
    SetImmOperand(value);
}

// A is the left operand, the divisor goes to B; the quotient is left in A, the remainder in B. A
// divisor read through A (MOVX, MOVC) goes to B first.
void Divide(bool isSigned) {
    // Reading such a divisor passes through A, so loading the dividend first would lose it.
    if (IsThroughPointerIntoA(RightOperand())) {
        MovePartTo(OK_B, RightOperand(), Part::Only);
        LoadAccPart(LeftOperand(), Part::Only);
    } else {
        LoadAccPart(LeftOperand(), Part::Only);
        MovePartTo(OK_B, RightOperand(), Part::Only);
    }
    // DIV AB works on unsigned bytes only, so signed operands need the runtime routine. Both ways
    // leave the results in the same registers, which lets the callers pick A or B without knowing
    // which was used.
    if (isSigned)
        CallRuntimeRoutine(RT_SCDIV);
    else
        EmitOp(MN_DIV, OK_AB);
}

// Stores the remainder straight from B; the quotient in A is dropped.
void StoreB() {
    StartMov();
    if (!LoadResultPart(Part::Only)) {
        BuiltRec().mnemonic = kMnemonicNone;
        return;
    }
    SetOperand(OK_B);
}

// The shift loop on A: a count in R0 (a variable count is incremented and the loop entered at
// its test, so that a count of 0 shifts nothing).
void ShiftLoop(void (*step)(), bool constantCount, uint8_t count) {
    if (constantCount) {
        // Only the signed shift passes a constant here, after handling 0 to 2 itself and capping
        // at 7, so the count is 3 to 7 and never 0.
        EmitImm(MN_MOV, OK_R0, count);
    } else if (IsThroughPointerIntoA(RightOperand())) {
        // The count is read through A: the value waits in B.
        EmitOp(MN_MOV, OK_B, OK_A);
        MovePartTo(OK_R0, RightOperand(), Part::Only);
        EmitOp(MN_MOV, OK_A, OK_B);
    } else {
        MovePartTo(OK_R0, RightOperand(), Part::Only);
    }
    CountedLoopOnR0(constantCount, step);
}

// RLC moves the carry into bit 0, so it must be cleared before each step, not once before the
// loop: the bit shifted out last time is still in it.
void StepShl() {
    EmitOp(MN_CLR, OK_C);
    EmitOp(MN_RLC, OK_A);
}
void StepShr() {
    EmitOp(MN_CLR, OK_C);
    EmitOp(MN_RRC, OK_A);
}
void StepSar() {
    // The sign bit is copied to the carry and comes back in as bit 7, so the sign is kept: 0x84
    // (-124) becomes 0xC2 (-62).
    EmitOp(MN_MOV, OK_C, OK_ACC0 + 7);
    EmitOp(MN_RRC, OK_A);
}

// The value already sits in the result register (a shift by 0).
bool InResult() {
    const Triple *l = LeftOperand();
    return IsOperation(l) && RegCode(*l) == RegCode(Gen().current);
}

void GenShift(Shift kind) {
    uint16_t c = 0;
    const bool constant = ConstOf(RightOperand(), c);
    if (constant && c == 0 && InResult()) return;
    // All bits are shifted out, so the left operand is not even loaded. A signed right shift is
    // excluded because it ends as 0 or 0xFF, depending on the sign.
    if (constant && c >= kByteBits && kind != Shift::RightSigned) return StoreConst(0);
    LoadAccPart(LeftOperand(), Part::Only);
    if (kind == Shift::RightSigned) {
        if (constant && c <= 2) {
            for (uint16_t k = 0; k < c; ++k) StepSar();
        } else {
            // Beyond 7 every bit is the sign already.
            ShiftLoop(StepSar, constant, static_cast<uint8_t>(constant ? (c > 7 ? 7 : c) : 0));
        }
        return StoreAccPart(Part::Only);
    }
    const bool left = kind == Shift::Left;
    const uint8_t rotate = left ? MN_RLC : MN_RRC;
    if (!constant) {
        ShiftLoop(left ? StepShl : StepShr, false, 0);
    } else if (c >= 1 && c <= 2) {
        for (uint16_t k = 0; k < c; ++k) {
            if (left) {
                // Adding A to itself shifts left by one and, unlike RLC, needs no cleared carry.
                EmitOp(MN_ADD, OK_A, OK_ACC);
            } else {
                StepShr();
            }
        }
    } else if (c >= 3) {
        // Bits rotated in through the carry are masked off afterwards.
        const uint16_t rotations = c == 3 ? 3 : c - 4;
        // SWAP does the work of four rotations, so at most three remain. For 0x0B << 5, SWAP gives
        // 0xB0, one RLC gives 0x60 plus an unknown bit 0, and the mask 0xE0 leaves 0x60.
        if (c >= 4) EmitOp(MN_SWAP, OK_A);
        for (uint16_t k = 0; k < rotations; ++k) EmitOp(rotate, OK_A);
        const uint8_t mask = left ? static_cast<uint8_t>(0xFF << c) : static_cast<uint8_t>(0xFF >> c);
        EmitImm(MN_ANL, OK_A, mask);
    }
    StoreAccPart(Part::Only);
}

void GenCharLogic(uint8_t mnemonic) {
    uint16_t c = 0;
    if (IsInPlaceDirect()) {
        const bool constant = ConstOf(RightOperand(), c);
        // The in-place form changes the result byte directly and takes only a constant or A as its
        // source. Any other operand is loaded before StartOp, since the load emits instructions of
        // its own.
        if (!constant) LoadAccPart(RightOperand(), Part::Only);
        StartOp(mnemonic);
        LoadResultPart(Part::Only);
        if (constant)
            SetImmOperand(static_cast<uint8_t>(c));
        else
            SetOperandA();
        return;
    }
    LoadAccPart(LeftOperand(), Part::Only);
    AccOpPart(mnemonic, RightOperand(), Part::Only);
    StoreAccPart(Part::Only);
}

} // namespace

void GenCharAdd() {
    LoadAccPart(LeftOperand(), Part::Only);
    AccOpPart(MN_ADD8, RightOperand(), Part::Only);
    StoreAccPart(Part::Only);
}

void GenCharSub() {
    // SUBB also subtracts the carry, so a leftover one would make the difference too small by 1.
    EmitOp(MN_CLR, OK_C);
    LoadAccPart(LeftOperand(), Part::Only);
    AccOpPart(MN_SUBB, RightOperand(), Part::Only);
    StoreAccPart(Part::Only);
}

void GenCharModSigned() {
    Divide(true);
    StoreB();
}

void GenCharModUnsigned() {
    Divide(false);
    StoreB();
}

void GenCharDivSigned() {
    Divide(true);
    StoreAccPart(Part::Only);
}

void GenCharDivUnsigned() {
    Divide(false);
    StoreAccPart(Part::Only);
}

void GenCharShl() { GenShift(Shift::Left); }
void GenCharShrUnsigned() { GenShift(Shift::Right); }
void GenCharShrSigned() { GenShift(Shift::RightSigned); }

void GenCharAnd() {
    // No ANL and no store: the byte stays whole in A, and GenBitTestJump later tests the single
    // bit there.
    if (IsBitTestAnd(&Gen().current)) return LoadAccPart(LeftOperand(), Part::Only);
    GenCharLogic(MN_ANL);
}
void GenCharOr() { GenCharLogic(MN_ORL); }
void GenCharXor() { GenCharLogic(MN_XRL); }

void GenCharNeg() {
    // Two's complement negation: 5 becomes 0xFA, then 0xFB. 0x80 (-128) comes out unchanged.
    LoadAccPart(LeftOperand(), Part::Only);
    EmitOp(MN_CPL, OK_A);
    EmitOp(MN_INC, OK_A);
    StoreAccPart(Part::Only);
}

void GenCharCpl() {
    if (IsInPlaceDirect()) {
        // CPL complements a whole byte only in A; XRL with 0xFF does it in the direct byte without
        // using A.
        StartOp(MN_XRL);
        LoadResultPart(Part::Only);
        SetImmOperand(0xFF);
        return;
    }
    LoadAccPart(LeftOperand(), Part::Only);
    EmitOp(MN_CPL, OK_A);
    StoreAccPart(Part::Only);
}

bool IsBitTestAnd(const Triple *v) { return IsOperation(v) && v->op == TO_AND && RegCode(*v) == kCodeHeldByOperand; }

// Returns the bit's place within its byte, or -1 if the mask is not a constant with a single bit.
// Bit 10 of a 16-bit value gives 2, which is right only while A holds the high byte.
int TestedAccBit(const Triple *v, int width) {
    uint16_t mask = 0;
    if (!IsBitTestAnd(v) || !ConstOf(v->right, mask)) return -1;
    const int bit = SingleBitOf(mask, width);
    return bit < 0 ? -1 : bit % kByteBits;
}

// False means that this is no bit test and the caller must generate the compare itself. True ends
// the caller's work, also after a reported error.
bool GenBitTestJump(int width) {
    const Triple *l = LeftOperand();
    const uint8_t n = Gen().next.op;
    if (!IsEqualityJump(n) || !IsBitTestAnd(l)) return false;
    uint16_t mask = 0, r = 0;
    const int bit = TestedAccBit(l, width);
    // A value masked to one bit is either 0 or the mask, so no other constant is accepted on the
    // right.
    if (bit < 0 || !ConstOf(l->right, mask) || !ConstOf(RightOperand(), r) || (r != 0 && r != mask)) {
        ReportAsmGenError();
        return true;
    }
    // The and loaded the byte that holds the bit into A.
    const bool jumpOnSet = (r == mask) == (n == TO_JEQ);
    // With mask 0x10, both "== 0x10" under TO_JEQ and "!= 0" under TO_JNE jump when ACC.4 is set;
    // the other two pairings jump when it is clear.
    StartOp(jumpOnSet ? MN_XJB : MN_XJNB);
    SetOperand(static_cast<uint8_t>(OK_ACC0 + bit));
    SetLabelOperand(Gen().next.value);
    ConsumeJump();
    return true;
}

void GenCharCompareUnsigned() {
    if (TakeSkippedCompare() || GenBitTestJump(kByteBits)) return;
    const uint8_t n = Gen().next.op;
    uint16_t c = 0;
    const bool constant = ConstOf(RightOperand(), c);
    if (IsRegisterCompare(LeftOperand(), RightOperand())) {
        JumpIfDiffers(LeftOperand(), Part::Only, static_cast<uint8_t>(c));
        return ConsumeJump();
    }
    LoadAccPart(LeftOperand(), Part::Only);
    if (IsEqualityJump(n)) {
        // A is zero exactly when the operands are equal, so the loaded byte already is the
        // outcome, as the XRL below makes it for other operands.
        if (constant && static_cast<uint8_t>(c) == 0) return;
        if (n == TO_JNE && !IsThroughPointer(RightOperand())) {
            JumpIfAccDiffers(RightOperand(), Part::Only);
            return ConsumeJump();
        }
        return AccOpPart(MN_XRL, RightOperand(), Part::Only);
    }
    // SUBB takes the carry in, so its value here decides how equal operands come out: 5 - 5 leaves
    // no borrow with the carry clear and a borrow with it set. The operand loads that follow must
    // not change it.
    if (IsConditionalJump(n))
        SetCompareCarry();
    else
        EmitOp(MN_CLR, OK_C);
    AccOpPart(MN_SUBB, RightOperand(), Part::Only);
}

void GenCharCompareSigned() {
    const uint8_t n = Gen().next.op;
    // Equality does not depend on the sign, so the unsigned code serves, including its bit test
    // and register compare.
    if (IsEqualityJump(n)) return GenCharCompareUnsigned();
    if (IsConditionalJump(n))
        SetCompareCarry();
    else
        EmitOp(MN_CLR, OK_C);
    uint16_t c = 0;
    if (ConstOf(RightOperand(), c)) {
        LoadAccPart(LeftOperand(), Part::Only);
        // The constant's sign bit is flipped at compile time, the operand's at run time; XRL
        // leaves the prepared carry alone. For -1 < 1, 0xFF becomes 0x7F and 0x01 becomes 0x81,
        // and the subtraction borrows as it should.
        EmitImm(MN_XRL, OK_A, kSignFlip);
        EmitImm(MN_SUBB, OK_A, static_cast<uint8_t>(c ^ kSignFlip));
        return;
    }
    // Flipping both sign bits turns the unsigned borrow into the signed order.
    const Triple *l = LeftOperand();
    const uint8_t lc = IsOperation(l) ? RegCode(*l) : 0;
    const bool r0Busy = lc == LOC_R0 || lc == LOC_R0_PDATA || lc == LOC_R0_DATA || lc == LOC_R0_PDATA_LOADED ||
                        lc == LOC_R0_DATA_LOADED || IsThroughPointer(RightOperand());
    // The scratch register is written before the left operand is read, so R0 cannot serve while it
    // holds that operand or its address.
    const uint8_t scratch = r0Busy ? OK_B : OK_R0;
    // The right operand goes first because SUBB needs the left one in A, with the flipped right
    // one waiting elsewhere.
    LoadAccPart(RightOperand(), Part::Only);
    EmitImm(MN_XRL, OK_A, kSignFlip);
    EmitOp(MN_MOV, scratch, OK_A);
    LoadAccPart(l, Part::Only);
    EmitImm(MN_XRL, OK_A, kSignFlip);
    EmitOp(MN_SUBB, OK_A, scratch);
}
