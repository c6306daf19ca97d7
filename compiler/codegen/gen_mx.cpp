// The 80C51MX handlers of the extended variant's table: words and longs through the universal
// pointer PR0 (EMOV), far (HDATA) words through PR0 pointed at them, and under MOD_MX51P the word
// instructions on memory (ADDW, SUBW, CMPW, CMPWX) and the double-word moves (MOV var,DRk,
// MOVX @DPTR,DRk, MOV PR0,@PR0). Each falls back to the plain handler of its cell when its
// 80C51MX form does not apply. Also the EMOV steps the plain handlers take through PR0 in the
// 80C51MX variants and under MODE2PP.
#include "codegen/gen_mx.h"

#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/memory_access.h"
#include "codegen/runtime_helpers.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

constexpr int kMxWordStep = 4; // ADDW and SUBW add 1..4

// A generic pointer value in R1..R3 (PR0).
bool IsPointerValue(const Triple *t) { return IsOperation(t) && t->column == TC_PTR; }

// The double-word register of a long held in R4..R7 or R0..R3; 0 elsewhere.
uint8_t DwordRegister(uint8_t code) { return code == LOC_R4TO7 ? OK_DR4 : code == LOC_R0TO3 ? OK_DR0 : 0; }

// A store without a copy of the value left in registers.
bool StoresOnly(const Triple &t) {
    const uint8_t own = RegCode(t);
    return (own == 0 || own >= kOperandCodes) && StackingMode(t) == kStackNone;
}

// The operand @PR0+d.
void SetAtPr0(uint16_t d) {
    if (d == 0) return SetOperand(OK_AT_PR0);
    SetOperand(OK_AT_PR0_DISP);
    SlotBeforeCursor().value = d;
}

// EMOV A,@PR0+d / EMOV @PR0+d,A
void EmovLoad(uint16_t d) {
    StartOp(MN_EMOV);
    SetOperandA();
    SetAtPr0(d);
}

void EmovStore(uint16_t d) {
    StartOp(MN_EMOV);
    SetAtPr0(d);
    SetOperandA();
}

// A word of memory at @PR0+d plus a constant k; the sum stays in memory.
void AddToWordAtPr0(uint16_t d, uint16_t k) {
    if (k == 1 || k == 0xFFFF) {
        const uint16_t done = NewCodeLabel();
        EmovLoad(d + 1);
        EmitOp(k == 1 ? MN_INC : MN_DEC, OK_A);
        EmovStore(d + 1);
        if (k == 0xFFFF) EmitOp(MN_INC, OK_A); // the borrow shows as A = 0FFH
        JumpTo(MN_XJNZ, done);
        EmovLoad(d);
        EmitOp(k == 1 ? MN_INC : MN_DEC, OK_A);
        EmovStore(d);
        return DefineLabel(done);
    }
    EmovLoad(d + 1);
    EmitImm(MN_ADD, OK_A, k & 0xFF);
    EmovStore(d + 1);
    EmovLoad(d);
    EmitImm(MN_ADDC, OK_A, k >> 8);
    EmovStore(d);
}

// Whether a register location shares a register with the generic pointer R1..R3, which the
// address of a far variable takes.
bool OverlapsPointer(uint8_t code) {
    return code != 0 && code < kOperandCodes && (LocationMask(code) & (RegR(1) | RegR(2) | RegR(3))) != 0;
}

// A word read through @PR0 goes into a register pair, or straight into the variable of the triple
// after it; any other result is left to the plain handler.
bool IsWordResultAtPr0(uint8_t code) {
    return code == LOC_R2R3 || code == LOC_R4R5 || code == LOC_R6R7 || code == LOC_IN_PLACE;
}

// The word at @PR0+d into the current triple's result, high byte first. A result in the pointer's
// registers (R2R3) is written once both bytes are read: the low byte waits in B.
void LoadWordAtPr0(uint16_t d) {
    if (OverlapsPointer(RegCode(Gen().current))) {
        EmovLoad(static_cast<uint16_t>(d + 1));
        EmitOp(MN_MOV, OK_B, OK_A);
        EmovLoad(d);
        return TakeRoutineResult(2);
    }
    EmovLoad(d);
    StoreAccPart(Part::High);
    EmovLoad(static_cast<uint16_t>(d + 1));
    StoreAccPart(Part::Low);
}

// The word at @PR0+d stepped by the constant right operand, low byte first; the result is the old
// value (post-step) or the new one. A result in the pointer's registers (R2R3) waits in R0 (low
// byte) and DPH (high byte) until the word is written back.
void SteppedWordAtPr0(uint16_t d) {
    const Triple &t = Gen().current;
    const bool pre = (t.space & kSpacePreAdd) != 0, saved = OverlapsPointer(RegCode(t));
    for (int k = 1; k >= 0; --k) {
        const Part part = k == 1 ? Part::Low : Part::High;
        const uint16_t at = static_cast<uint16_t>(d + k);
        auto keep = [&] {
            if (saved)
                EmitOp(MN_MOV, k == 1 ? OK_R0 : OK_DPH, OK_A);
            else
                StoreAccPart(part);
        };
        EmovLoad(at);
        if (!pre) keep();
        AccOpPart(k == 1 ? MN_ADD : MN_ADDC, t.right, part);
        if (pre) keep();
        EmovStore(at);
    }
    if (!saved) return;
    StartMov();
    LoadResultPart(Part::High);
    SetOperand(OK_DPH);
    StartMov();
    LoadResultPart(Part::Low);
    SetOperand(OK_R0);
}

// A variable whose address is in R1..R3 when it is accessed: through a generic pointer, or a far
// variable once its address is set up there.
bool ReachedThroughPr0(const Triple *var) { return IsGenericPointer(var) || IsHdataVariable(var); }

// A word stored through @PR0, high byte first, each byte through A (with a copy of the value
// into the store's own registers when it wants one); false when the value lies in the registers
// the address takes or the store wants its copy elsewhere than in R4R5 or R6R7.
bool StoreWordThroughPr0(const Triple &t) {
    const Triple *var = t.left, *v = t.right;
    if (!ReachedThroughPr0(var) || (IsOperation(v) && OverlapsPointer(RegCode(*v)))) return false;
    const uint8_t own = RegCode(t);
    const bool none = own == 0 || own == kCodeNoValue || own == LOC_UNUSED || own == LOC_NO_VALUE;
    const bool pair = own == LOC_R4R5 || own == LOC_R6R7;
    if (!none && !pair) return false;
    const bool copy = pair && !(IsOperation(v) && RegCode(*v) == own);
    if (IsHdataVariable(var)) PointAtHdata(var);
    for (int k = 0; k < 2; ++k) {
        LoadAccPart(v, k == 0 ? Part::High : Part::Low);
        if (copy) EmitOp(MN_MOV, OperandCodeMap[own + k], OK_A);
        EmovStore(static_cast<uint16_t>(k));
    }
    if (copy && StackingMode(t) == kStackNone) Gen().resultPlaced = true;
    return true;
}

// ADDW/SUBW of a constant -4..4 other than 0 (MOD_MX51P): true when emitted.
bool AddWordInMemory(const Triple *var, const Triple *v, uint8_t space) {
    if (!TargetCore().Mx51p() || !GetLeafConst(v) || !IsFixedVariable(var) || IsRegisterVariable(var)) return false;
    const int16_t k = static_cast<int16_t>(Gen().smallConst);
    if (k == 0 || k < -kMxWordStep || k > kMxWordStep) return false;
    const uint8_t mnemonic = k > 0 ? MN_ADDW : MN_SUBW;
    const uint16_t step = static_cast<uint16_t>(k > 0 ? k : -k);
    if (space == MS_DATA || space == MS_IDATA) {
        StartOp(mnemonic);
        LoadByte(var);
        SetImmOperand(step);
        return true;
    }
    if (space != MS_XDATA) return false;
    PointDptrAt(var);
    StartOp(mnemonic);
    SetOperand(OK_AT_DPTR);
    SetImmOperand(step);
    return true;
}

bool StoreLongMx() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    const uint8_t space = SpaceOf(t);
    if (!TargetCore().Mx51p() || AddsInPlace(t) || !IsFixedVariable(var) || !IsOperation(v) || !StoresOnly(t) ||
        StackingMode(*v) != kStackNone)
        return false;
    const uint8_t reg = DwordRegister(RegCode(*v));
    if (!reg) return false;
    if (space == MS_DATA || space == MS_IDATA) {
        StartMov();
        LoadByte(var);
        SetOperand(reg);
    } else if (space == MS_XDATA) {
        PointDptrAt(var);
        EmitOp(MN_MOVX, OK_AT_DPTR, reg);
    } else {
        return false;
    }
    Gen().resultPlaced = true;
    return true;
}

// A word compare operand read in place: a constant, a variable at a direct address, or a load
// of one whose value is read where it lies (code 24). False, emitting nothing, for any other.
bool CanLoadWordInPlace(const Triple *v) {
    if (IsLeaf(v)) return v->op == LC_CONST || IsFixedVariable(v);
    return IsOperation(v) && v->op == TO_LOAD && RegCode(*v) == kCodeHeldByOperand && IsFixedVariable(v->left);
}

void LoadWordInPlace(const Triple *v) {
    if (GetLeafConst(v)) return SetImmOperand(Gen().smallConst);
    LoadByte(IsLeaf(v) ? v : v->left);
}

// The word register of a compare operand computed into a register pair (and not pushed); 0 for
// any other operand.
uint8_t WordRegisterOf(const Triple *v) {
    return IsOperation(v) && StackingMode(*v) == kStackNone ? WordRegister(RegCode(*v)) : 0;
}

// A word compare operand: read in place, or its word register.
bool IsWordCompareOperand(const Triple *v) { return CanLoadWordInPlace(v) || WordRegisterOf(v) != 0; }

void LoadWordCompareOperand(const Triple *v) {
    if (const uint8_t reg = WordRegisterOf(v)) return SetOperand(reg);
    LoadWordInPlace(v);
}

} // namespace

bool IsFixedVariable(const Triple *t) { return IsLeaf(t) && t->op == LC_SYMADDR; }

uint8_t WordRegister(uint8_t code) {
    switch (code) {
    case LOC_R2R3: return OK_WR0 + 1;
    case LOC_R4R5: return OK_WR0 + 2;
    case LOC_R6R7: return OK_WR0 + 3;
    default: return 0;
    }
}

bool MovesThroughPr0() { return TargetCore().MovesThroughPr0(); }

bool LoadThroughPr0(int width) {
    const Triple &t = Gen().current;
    const bool word = width == 2 && TargetCore().Mode2pp();
    if (!MovesThroughPr0() || !ReachedThroughPr0(t.left) || (width != 1 && !word)) return false;
    if (IsHdataVariable(t.left)) PointAtHdata(t.left);
    StartOp(MN_EMOV);
    SetOperand(word ? OK_AB : OK_A);
    SetAtPr0(0);
    TakeRoutineResult(width);
    return true;
}

// The old value goes to the result before the byte is written back, so the result must not
// take the pointer's registers.
bool SteppedByteLoadThroughPr0() {
    const Triple &t = Gen().current;
    const bool pre = (t.space & kSpacePreAdd) != 0;
    if (!MovesThroughPr0() || !ReachedThroughPr0(t.left) || !GetLeafConst(t.right) ||
        (!pre && OverlapsPointer(RegCode(t))))
        return false;
    const uint16_t step = static_cast<uint8_t>(Gen().smallConst);
    if (IsHdataVariable(t.left)) PointAtHdata(t.left);
    EmovLoad(0);
    if (!pre) StoreAccPart(Part::Only);
    EmitImm(MN_ADD8, OK_A, step);
    EmovStore(0);
    if (pre) StoreAccPart(Part::Only);
    return true;
}

bool StoreThroughPr0(int width) {
    const Triple &t = Gen().current;
    if (!MovesThroughPr0() || !ReachedThroughPr0(t.left)) return false;
    if (width == 2) return StoreWordThroughPr0(t);
    // The byte is in A before the address of a far variable takes R1..R3.
    LoadAccPart(t.right, Part::Only);
    if (IsHdataVariable(t.left)) PointAtHdata(t.left);
    EmovStore(0);
    return true;
}

bool AddToByteThroughPr0(uint8_t step, int k, bool wanted) {
    const Triple *var = Gen().current.left, *v = Gen().current.right;
    const bool far = IsHdataVariable(var);
    // The addend is added after the byte is read (and after a far variable's address took R1..R3):
    // not one that waits on the stack or in those registers.
    const bool addendLate = k != 1 && IsOperation(v) && (IsPushedForUse(v) || (far && OverlapsPointer(RegCode(*v))));
    if (!MovesThroughPr0() || !ReachedThroughPr0(var) || addendLate) return false;
    if (far) PointAtHdata(var);
    EmovLoad(0);
    if (k == 1)
        EmitOp(step, OK_A);
    else
        AccOpPart(MN_ADD, v, Part::Only);
    EmovStore(0);
    if (wanted) StoreAccPart(Part::Only);
    return true;
}

void PointDptrAt(const Triple *var) {
    StartMov();
    SetOperand(OK_DPTR);
    LoadAddressImm(var, 0);
}

int MatchCompareMx(Triple *compare, const Triple *next, bool apply) {
    if (!TargetCore().Mx51p() || !compare || !next || !compare->left || !compare->right) return 0;
    const bool word = compare->column == TC_INT || compare->column == TC_UINT;
    const bool jumpFits = next->op == TO_JEQ || next->op == TO_JNE ||
                          (compare->column == TC_UINT && (next->op == TO_JGE || next->op == TO_JLT));
    if (!word || !jumpFits) return 0;
    Triple *left = compare->left, *right = compare->right;
    auto loadFrom = [](const Triple *t, uint8_t space) {
        return IsOperation(t) && t->op == TO_LOAD && t->space == space && IsFixedVariable(t->left);
    };
    auto readInPlace = [&](Triple *t, uint16_t maxUses) {
        if (apply && t->uses <= maxUses) t->loc = kCodeHeldByOperand;
    };
    const bool rightLoad = loadFrom(right, MS_IDATA) || loadFrom(right, MS_XDATA);
    if (loadFrom(left, MS_XDATA)) {
        if (IsLeaf(right)) {
            readInPlace(left, 1);
        } else if (rightLoad) {
            if (left->uses == 1 && right->uses == 1) {
                readInPlace(left, 1);
                readInPlace(right, 1);
            }
        } else if (!IsDirectOperandMx(right)) {
            readInPlace(left, 1);
        }
        return left->loc == kCodeHeldByOperand ? 1 : 0;
    }
    if (!apply && IsOperation(left) && RegCode(*left) == LOC_DPTR_XDATA && IsLeaf(right)) return 1;
    if (!loadFrom(left, MS_IDATA)) return 0;
    if (IsLeaf(right)) {
        readInPlace(left, 1);
        return 2;
    }
    if (rightLoad) {
        if (left->uses < 2 && right->uses < 2) {
            readInPlace(left, 1);
            readInPlace(right, 1);
        }
        return 2;
    }
    return IsDirectOperandMx(right) && IsDirectOperandMx(left) ? 2 : 0;
}

bool IsDirectOperandMx(const Triple *t) {
    if (!Opt.aregs || !IsOperation(t) || RegCode(*t) == kCodeHeldByOperand) return true;
    return IsPointerRegisterCode(RegCode(*t));
}

void GenAddToWordMx() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    if (IsPointerValue(var) && RegCode(*var) == LOC_R1R2R3 && StackingMode(*var) == kStackNone && GetLeafConst(v))
        return AddToWordAtPr0(0, Gen().smallConst);
    if (AddWordInMemory(var, v, SpaceOf(t))) return;
    // A far word: its address in PR0, then the word at @PR0.
    if (IsHdataVariable(var) && GetLeafConst(v)) {
        PointAtHdata(var);
        return AddToWordAtPr0(0, Gen().smallConst);
    }
    GenAddToWord();
}

void GenLoadWordMx() {
    const Triple &t = Gen().current;
    const Triple *var = t.left;
    // A word through a generic pointer, or a far word once its address is in PR0; a step takes a
    // constant.
    const bool stepped = AddsInPlace(t);
    const bool pointer = IsPointerValue(var) && RegCode(*var) == LOC_R1R2R3 && StackingMode(*var) == kStackNone;
    if ((pointer || IsHdataVariable(var)) && IsWordResultAtPr0(RegCode(t)) && (!stepped || GetLeafConst(t.right))) {
        if (!pointer) PointAtHdata(var);
        return stepped ? SteppedWordAtPr0(0) : LoadWordAtPr0(0);
    }
    // MOD_MX51P: a word of XDATA wanted in DPTR is read by MOVX DPTR,@DPTR.
    if (TargetCore().Mx51p() && SpaceOf(t) == MS_XDATA && t.loc == LOC_DPTR && !AddsInPlace(t) &&
        IsFixedVariable(var)) {
        PointDptrAt(var);
        return EmitOp(MN_MOVX, OK_DPTR, OK_AT_DPTR);
    }
    GenLoadWord();
}

void GenStoreWordMx() {
    if (!StoreWordThroughPr0(Gen().current)) GenStoreWord();
}

void GenLoadLongMx() {
    const Triple &t = Gen().current;
    const Triple *var = t.left;
    const uint8_t reg = DwordRegister(t.loc);
    const uint8_t space = SpaceOf(t);
    if (TargetCore().Mx51p() && reg && !AddsInPlace(t) && IsFixedVariable(var) && !IsRegisterVariable(var)) {
        if (space == MS_DATA || space == MS_IDATA) {
            StartMov();
            SetOperand(reg);
            return LoadByte(var);
        }
        if (space == MS_XDATA) {
            PointDptrAt(var);
            return EmitOp(MN_MOVX, reg, OK_AT_DPTR);
        }
    }
    GenLoadLong();
}

void GenStoreLongMx() {
    if (!StoreLongMx()) GenStoreLong();
}

void GenStoreFloatMx() {
    MarkFloatUsed();
    GenStoreLongMx();
}

void GenLoadPtrMx() {
    const Triple &t = Gen().current;
    const Triple *var = t.left;
    if (TargetCore().Mx51p() && IsPointerValue(var) && RegCode(*var) == LOC_R1R2R3 && var->op != TO_REGPARM &&
        var->op != TO_REGVAR && !AddsInPlace(t) && t.loc == LOC_R1R2R3)
        return EmitOp(MN_MOV, OK_PR0, OK_AT_PR0);
    GenLoadPtr();
}

void GenAddPtrMx() {
    const Triple &t = Gen().current;
    uint16_t k = 0;
    const bool inPr0 = IsOperation(t.left) && RegCode(*t.left) == LOC_R1R2R3 && t.loc == LOC_R1R2R3;
    if (inPr0 && ConstOf(t.right, k) && k >= 1 && k <= kMxWordStep) {
        StartOp(MN_ADD);
        SetOperand(OK_PR0);
        return SetImmOperand(k);
    }
    GenAddPtr();
}

void GenAddOffsetMx() {
    const Triple &t = Gen().current;
    // The address stays in PR0.
    if (IsPointerValue(t.left) || IsPointerValue(t.right)) return;
    GenAddOffset();
}

void GenCmpUintMx() {
    const Triple &t = Gen().current;
    const uint8_t mnemonic =
        IsOperation(t.right) && t.right->space == MS_XDATA && RegCode(*t.right) == kCodeHeldByOperand ? MN_CMPWX
                                                                                                      : MN_CMPW;
    Triple compare = t;
    // Either operand may also be a word computed into a register pair: CMPW @DPTR,WRj, or the left
    // in its word register (CMPW WRj,v).
    const int match = IsWordCompareOperand(t.right) ? MatchCompareMx(&compare, &Gen().next, false) : 0;
    const bool leftInPlace = IsOperation(t.left) && RegCode(*t.left) == kCodeHeldByOperand;
    if (match == 1 && (leftInPlace || RegCode(*t.left) == LOC_DPTR_XDATA)) {
        if (leftInPlace) PointDptrAt(t.left->left);
        StartOp(mnemonic);
        SetOperand(OK_AT_DPTR);
        LoadWordCompareOperand(t.right);
    } else if (match == 2 && IsWordCompareOperand(t.left) && !IsLeaf(t.left)) {
        StartOp(mnemonic);
        LoadWordCompareOperand(t.left);
        LoadWordCompareOperand(t.right);
    } else {
        return GenIntCompareUnsigned();
    }
    if (Gen().next.op == TO_JEQ || Gen().next.op == TO_JNE) Gen().compareCode = kCompareWordEqual;
}

void GenCmpIntMx() {
    if (Gen().next.op == TO_JEQ || Gen().next.op == TO_JNE) return GenCmpUintMx();
    GenIntCompareSigned();
}
