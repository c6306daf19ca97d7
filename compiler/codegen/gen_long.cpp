// Long, float and generic-pointer operators: inline byte chains for add, subtract and the
// logic operators, the long and float routines with their argument placement, the long and
// float compares, pointer subtraction and the OFFS copies and loads.
#include "codegen/arith_units.h"
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "module/segments.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

// Compare codes read by the conditional jump that follows (GenJumpCond): the routine computed
// left - right - C (0: C cleared, 1: C set) or right - left - C (3, 4).
constexpr uint8_t kDefaultFloatFuzzy = 3;

// A constant operand: the leaf itself or a VALUE of it.
bool IsZeroConstOperand(const Triple *t) {
    if (IsOperation(t) && t->op == TO_VALUE) t = t->left;
    return IsLeaf(t) && t->op == LC_CONST && t->ConstBits() == 0 && t->value == 0;
}

uint8_t ResultGroup() {
    const uint8_t code = Gen().current.loc;
    return code == kGroupR4 || code == kGroupR0 ? code : 0;
}

bool ResultUnused() {
    const uint8_t code = Gen().current.loc;
    return code == 0 || code == LOC_UNUSED || code == LOC_NO_VALUE;
}

// The variable of the STORE that takes the current value straight from its computation
// (location code 25), else null.
const Triple *InPlaceTarget() {
    if (Gen().current.loc != LOC_IN_PLACE) return nullptr;
    if (Gen().next.op != TO_STORE || Gen().next.right != Gen().address || !IsLeaf(Gen().next.left)) return nullptr;
    return Gen().next.left;
}

// The register group in which the STORE taken along keeps the stored value for a later use
// (c = (a -= 5)), else 0.
uint8_t StoreCopyGroup() {
    const uint8_t code = RegCode(Gen().next);
    return code == kGroupR4 || code == kGroupR0 ? code : 0;
}

// The STORE that follows has been done here; a stored value that waits on the stack for a later
// use (an argument while the next ones are made) is still pushed from its copy, which the
// register rounds give such a store: without a four-byte copy there is nothing to push.
void ConsumeStore() {
    Gen().resultCount = 2;
    const uint8_t mode = StackingMode(Gen().next);
    if (mode == kStackNone) {
        Gen().resultPlaced = true;
        return;
    }
    if (mode == kStackPushedBit || !StoreCopyGroup()) {
        ReportAsmGenError();
        Gen().resultPlaced = true;
    }
}

// Byte k (0 most significant) of a four-byte result register group.
uint8_t GroupByte(uint8_t group, int k) { return OperandCodeMap[group + k]; }

// MOV A,byte k of L; m A,byte k of R; the result byte stored, least significant byte first.
void LongInline(uint8_t mnemonic) {
    const Triple &t = Gen().current;
    const Triple *target = InPlaceTarget();
    uint8_t group = ResultGroup();
    if (!group && !target) {
        if (!ResultUnused()) return ReportAsmGenError();
        group = kGroupR4;
    }
    const uint8_t copy = target ? StoreCopyGroup() : 0;
    for (int k = 3; k >= 0; --k) {
        StartMov();
        SetOperandA();
        LoadLongByte(t.left, k);
        StartOp(mnemonic == MN_ADD && k != 3 ? static_cast<uint8_t>(MN_ADDC) : mnemonic);
        SetOperandA();
        LoadLongByte(t.right, k);
        if (target) {
            StartMov();
            LoadLongByte(target, k);
            SetOperandA();
            if (copy) EmitOp(MN_MOV, GroupByte(copy, k), OK_A);
        } else {
            EmitOp(MN_MOV, GroupByte(group, k), OK_A);
        }
    }
    if (target) ConsumeStore();
}

bool InlineLong() { return Opt.optimizeSpeed || !IsOperation(Gen().current.left) || !IsOperation(Gen().current.right); }

void LongRoutine(bool commutative, uint16_t plain, RoutineVariants variants = {}) {
    PlaceLongArgs(commutative);
    CallRoutineVariant(plain, variants);
    FinishLongResult(kGroupR4);
}

void LongRemainder(uint16_t plain, RoutineVariants variants) {
    PlaceLongArgs(false);
    CallRoutineVariant(plain, variants);
    FinishLongResult(kGroupR0);
}

void LongUnary(uint16_t routine) {
    PlaceLongArg();
    CallRoutineVariant(routine);
    FinishLongResult(kGroupR4);
}

// The shift count (a byte, or the low byte of a wider value) into R0 (or another register).
void LoadShiftCount(const Triple *count, uint8_t into = OK_R0) {
    StartMov();
    SetOperand(into);
    if (IsOperation(count) && (count->column == TC_LONG || count->column == TC_ULONG))
        LoadLongByte(count, 3);
    else if (count && (count->column == TC_INT || count->column == TC_UINT || count->column == TC_OFFS2))
        LoadLowByte(count);
    else
        LoadByte(count);
}

bool InGroupR4(const Triple *t) {
    if (!IsOperation(t)) return false;
    const uint8_t code = RegCode(*t);
    return (code >= 4 && code <= 7) || code == LOC_R4R5 || code == LOC_R6R7 || code == LOC_R4 ||
           code == LOC_R6_OF_PAIR || code == kGroupR4;
}

void LongShift(uint16_t plain, RoutineVariants variants) {
    const Triple *count = Gen().current.right;
    const bool countFirst = InGroupR4(count);
    if (countFirst && LongGroupOf(Gen().current.left) == kGroupR0) {
        // The count in R4..R7 and the value in R0..R3: the count waits in A while the value moves.
        LoadShiftCount(count, OK_A);
        PlaceLongArg();
        EmitOp(MN_MOV, OK_R0, OK_A);
    } else {
        if (countFirst) LoadShiftCount(count);
        PlaceLongArg();
        if (!countFirst) LoadShiftCount(count);
    }
    CallRoutineVariant(plain, variants);
    FinishLongResult(kGroupR4);
}

// MOV A,byte 0; ORL A,byte 1 .. byte 3: A is 0 exactly when the value is. A float ignores its
// sign bit there, so that -0.0 equals 0.0.
void ZeroTest(const Triple *v, bool isFloat) {
    StartMov();
    SetOperandA();
    LoadLongByte(v, 0);
    if (isFloat) {
        StartOp(MN_ANL);
        SetOperandA();
        SetImmOperand(0x7F);
    }
    for (int k = 1; k < 4; ++k) {
        StartOp(MN_ORL);
        SetOperandA();
        LoadLongByte(v, k);
    }
}

void LongCompare(bool isSigned) {
    const Triple &t = Gen().current;
    const uint8_t next = Gen().next.op;
    Gen().resultPlaced = true;
    if (IsZeroConstOperand(t.right) && IsEqualityJump(next)) return ZeroTest(t.left, false);
    if (isSigned && IsZeroConstOperand(t.right) && (next == TO_JLT || next == TO_JGE)) {
        StartMov();
        SetOperandA();
        LoadLongByte(t.left, 0);
        EmitOp(MN_RLC, OK_A);
        Gen().compareCode = kCompareBorrowClear;
        return;
    }
    const bool direct = PlaceLongArgs(true);
    // With C set the routine's carry answers "left <= right" (direct) or "left >= right".
    const bool setCarry = direct ? next == TO_JLE || next == TO_JGT : next == TO_JGE || next == TO_JLT;
    EmitOp(setCarry ? MN_SETB : MN_CLR, OK_C);
    Gen().compareCode = direct ? (setCarry ? kCompareBorrowSet : kCompareBorrowClear)
                               : (setCarry ? kCompareSwappedSet : kCompareSwappedClear);
    CallRoutineVariant(isSigned ? RT_SLCMP : RT_ULCMP);
}

void FloatRoutine(bool commutative, uint16_t routine, uint16_t form517) {
    MarkFloatUsed();
    LongRoutine(commutative, routine, {0, 0, 0, form517});
}

} // namespace

uint8_t LongGroupOf(const Triple *t) {
    if (!IsOperation(t)) return 0;
    const uint8_t code = RegCode(*t);
    return code == kGroupR4 || code == kGroupR0 ? code : 0;
}

void MoveLongTo(uint8_t group, const Triple *v) {
    for (int k = 3; k >= 0; --k) {
        StartMov();
        SetOperand(GroupByte(group, k));
        LoadLongByte(v, k);
    }
}

void CopyLongGroup(uint8_t to, uint8_t from) {
    for (int k = 0; k < 4; ++k) EmitOp(MN_MOV, GroupByte(to, k), GroupByte(from, k));
}

bool PlaceLongArgs(bool commutative) {
    const Triple *l = Gen().current.left, *r = Gen().current.right;
    const uint8_t gl = LongGroupOf(l), gr = LongGroupOf(r);
    if (gl == kGroupR4 && gr == kGroupR0) return true;
    if (gl == kGroupR0 && gr == kGroupR4) {
        if (commutative) return false;
        for (int k = 0; k < 4; ++k) {
            EmitOp(MN_MOV, OK_A, GroupByte(kGroupR4, k));
            EmitOp(MN_XCH, OK_A, GroupByte(kGroupR0, k));
            EmitOp(MN_MOV, GroupByte(kGroupR4, k), OK_A);
        }
        return true;
    }
    if (gl && gl == gr) { // the same value on both sides
        CopyLongGroup(gl == kGroupR4 ? kGroupR0 : kGroupR4, gl);
        return true;
    }
    if (gl == kGroupR4) {
        MoveLongTo(kGroupR0, r);
        return true;
    }
    if (gr == kGroupR0) {
        MoveLongTo(kGroupR4, l);
        return true;
    }
    if (gl == kGroupR0) {
        if (commutative) {
            MoveLongTo(kGroupR4, r);
            return false;
        }
        CopyLongGroup(kGroupR4, kGroupR0);
        MoveLongTo(kGroupR0, r);
        return true;
    }
    if (gr == kGroupR4) {
        if (commutative) {
            MoveLongTo(kGroupR0, l);
            return false;
        }
        CopyLongGroup(kGroupR0, kGroupR4);
        MoveLongTo(kGroupR4, l);
        return true;
    }
    MoveLongTo(kGroupR4, l);
    MoveLongTo(kGroupR0, r);
    return true;
}

void PlaceLongArg() {
    const Triple *v = Gen().current.left;
    const uint8_t g = LongGroupOf(v);
    if (g == kGroupR4) return;
    if (g == kGroupR0) return CopyLongGroup(kGroupR4, kGroupR0);
    MoveLongTo(kGroupR4, v);
}

void FinishLongResult(uint8_t from) {
    if (const Triple *target = InPlaceTarget()) {
        for (int k = 3; k >= 0; --k) {
            StartMov();
            LoadLongByte(target, k);
            SetOperand(GroupByte(from, k));
        }
        if (const uint8_t copy = StoreCopyGroup(); copy && copy != from) CopyLongGroup(copy, from);
        return ConsumeStore();
    }
    const uint8_t to = ResultGroup();
    if (!to) {
        if (!ResultUnused()) ReportAsmGenError();
        return;
    }
    if (to != from) CopyLongGroup(to, from);
}

void CallRoutineVariant(uint16_t plain, RoutineVariants variants) {
    uint16_t routine = plain;
    const bool f120 = TargetCore().HasMduF120() && variants.f120, r515 = TargetCore().HasMduR515() && variants.r515;
    if (TargetCore().HasMduDa() && variants.da)
        routine = variants.da;
    else if (r515 && (variants.r515First || !f120))
        routine = variants.r515;
    else if (f120)
        routine = variants.f120;
    else if (CodegenArithUnit517() && variants.m517)
        routine = variants.m517;
    CallRuntimeRoutine(routine);
}

void LoadPtrTag(const Triple *p) {
    if (IsLeaf(p) && p->op == LC_CONST) return SetImmOperand(static_cast<uint8_t>(p->ConstBits() >> 16));
    if (IsLeaf(p)) return LoadLeafTag(*p, p->sym ? p->sym->mspace : p->space);
    SetOperand(TargetCore().PointerInR1WR2() ? OK_R0 + 1 : OK_R0 + 3);
}

void GenLongAdd() {
    if (InlineLong()) return LongInline(MN_ADD);
    LongRoutine(true, RT_LADD);
}

void GenLongSub() {
    if (InlineLong()) {
        EmitOp(MN_CLR, OK_C);
        return LongInline(MN_SUBB);
    }
    LongRoutine(false, RT_LSUB);
}

void GenLongAnd() {
    if (InlineLong()) return LongInline(MN_ANL);
    LongRoutine(true, RT_LAND);
}

void GenLongOr() {
    if (InlineLong()) return LongInline(MN_ORL);
    LongRoutine(true, RT_LOR);
}

void GenLongXor() {
    if (InlineLong()) return LongInline(MN_XRL);
    LongRoutine(true, RT_LXOR);
}

void GenLongMul() {
    if (MultiplyUnsignedWords() || MultiplyIntValuedLongs()) return FinishLongResult(kGroupR4);
    LongRoutine(true, RT_LMUL, {RT_LMULDA, RT_LMUL_F120, RT_LMULR515, RT_LMUL517});
}

void GenLongDivSigned() { LongRoutine(false, RT_SLDIV, {RT_SLDIVDA, 0, RT_SLDIVR515, RT_SLDIV517}); }

void GenLongDivUnsigned() { LongRoutine(false, RT_ULDIV, {RT_ULDIVDA, 0, RT_ULDIVR515, RT_ULDIV517}); }

void GenLongModSigned() { LongRemainder(RT_SLDIV, {0, 0, RT_SLDIVR515, RT_SLDIV517}); }

void GenLongModUnsigned() { LongRemainder(RT_ULDIV, {0, 0, RT_ULDIVR515, RT_ULDIV517}); }

void GenLongShrSigned() { LongShift(RT_SLSHR, {RT_SLSHRDA, RT_SLSHR_F120, 0, 0}); }

void GenLongShrUnsigned() { LongShift(RT_ULSHR, {RT_ULSHRDA, RT_ULSHR_F120, RT_ULSHRR515, RT_ULSHR517, true}); }

void GenLongShl() { LongShift(RT_LSHL, {RT_LSHLDA, RT_LSHL_F120, RT_LSHLR515, RT_LSHL517, true}); }

void GenLongNeg() { LongUnary(RT_LNEG); }

void GenLongCpl() { LongUnary(RT_LNOT); }

void GenLongCompareSigned() { LongCompare(true); }

void GenLongCompareUnsigned() { LongCompare(false); }

void GenFloatAdd() { FloatRoutine(true, RT_FPADD, RT_FPADD517); }

void GenFloatSub() { FloatRoutine(false, RT_FPSUB, RT_FPSUB517); }

void GenFloatMul() { FloatRoutine(true, RT_FPMUL, RT_FPMUL517); }

void GenFloatDiv() { FloatRoutine(false, RT_FPDIV, RT_FPDIV517); }

void GenFloatNeg() {
    MarkFloatUsed();
    LongUnary(RT_FPNEG);
}

void GenFloatCompare() {
    const Triple &t = Gen().current;
    MarkFloatUsed();
    Gen().resultPlaced = true;
    if (IsZeroConstOperand(t.right) && IsEqualityJump(Gen().next.op)) return ZeroTest(t.left, true);
    const bool direct = PlaceLongArgs(true);
    Gen().compareCode = direct ? kCompareBorrowClear : kCompareSwappedClear;
    if (Opt.floatFuzzy == kDefaultFloatFuzzy) return CallRuntimeRoutine(RT_FPCMP3);
    StartMov();
    SetOperandA();
    SetImmOperand(static_cast<uint8_t>(0xFF << Opt.floatFuzzy));
    CallRuntimeRoutine(RT_FPCMP);
}

void GenPtrSub() {
    const Triple &t = Gen().current;
    const Triple *p = t.left, *n = t.right;
    if (!n) return ReportAsmGenError();
    const bool byteN = n->column == TC_CHAR || n->column == TC_UCHAR || n->column == TC_OFFS1;
    const bool longN = n->column == TC_LONG || n->column == TC_ULONG;
    const uint8_t low = PtrLowReg(), tag = PtrTagReg();
    EmitOp(MN_CLR, OK_C);
    StartMov();
    SetOperandA();
    LoadAddrLow(p);
    StartOp(MN_SUBB);
    SetOperandA();
    if (byteN)
        LoadByte(n);
    else if (longN)
        LoadLongByte(n, 3);
    else
        LoadLowByte(n);
    EmitOp(MN_MOV, low, OK_A);
    StartMov();
    SetOperandA();
    LoadAddrHigh(p);
    StartOp(MN_SUBB);
    SetOperandA();
    if (byteN)
        SetImmOperand(0);
    else if (longN)
        LoadLongByte(n, 2);
    else
        LoadHighByte(n);
    EmitOp(MN_MOV, OK_R0 + 2, OK_A);
    if (longN) {
        StartMov();
        SetOperandA();
        LoadPtrTag(p);
        StartOp(MN_SUBB);
        SetOperandA();
        LoadLongByte(n, 1);
        EmitOp(MN_MOV, tag, OK_A);
        return;
    }
    if (IsOperation(p) && RegCode(*p) == kCodeFirstByteR3) return;
    StartMov();
    SetOperand(tag);
    LoadPtrTag(p);
}

void GenOffsCopy() {
    const Triple &t = Gen().current;
    if (RegCode(t) == kCodeHeldByOperand) return;
    const Triple *v = t.left;
    if (LoadFramePointer(v, t.space)) return;
    StartMov();
    SetOperand(IsDptrSpace(t.space) ? OK_DPTR : OK_R0);
    if (GetLeafConst(v)) return SetImmOperand(IsDptrSpace(t.space) ? Gen().smallConst : Gen().smallConst & 0xFF);
    LoadAddressImm(v, 0);
}

void GenOffsLoad() {
    const Triple &t = Gen().current;
    if (RegCode(t) == kCodeHeldByOperand) return;
    const Triple *v = t.left;
    if (!IsLeaf(v)) return ReportAsmGenError();
    if (!IsDptrSpace(t.space)) {
        StartMov();
        SetOperandR0();
        return LoadByte(v);
    }
    const bool byteSized = v->column == TC_CHAR || v->column == TC_UCHAR || v->column == TC_OFFS1;
    StartMov();
    SetOperand(OK_DPL);
    if (byteSized)
        LoadByte(v);
    else
        LoadLowByte(v);
    StartMov();
    SetOperand(OK_DPH);
    if (byteSized)
        SetImmOperand(0);
    else
        LoadHighByte(v);
}

// Byte `which` of a generic pointer operand (0 the memory type, 1 high, 2 low) as a MOV source:
// its registers, a constant's bytes, a variable's stored bytes, or the address of an object whose
// address the operand only holds.
void LoadPtrByte(const Triple *p, int which) {
    // A value that register assignment left in memory is read from its variable; a VALUE that
    // only holds an address gives that address.
    const bool spilled = IsOperation(p) && p->mark == kMarkSpilled && IsLeaf(p->left);
    if (spilled && p->op == TO_LOAD && SpaceOf(*p) == MS_DATA)
        return which == 0 ? LoadByte(p->left) : LoadLongByte(p->left, which);
    if ((spilled || (IsOperation(p) && RegCode(*p) == kCodeHeldByOperand)) && p->op == TO_VALUE && IsLeaf(p->left)) {
        if (which == 0) return LoadPtrTag(p->left);
        return which == 1 ? LoadAddrHigh(p->left) : LoadAddrLow(p->left);
    }
    if (IsOperation(p) && RegCode(*p) == kCodeFirstByteR3) {
        static constexpr uint8_t kBytes51[3] = {OK_R0 + 3, OK_R0 + 2, OK_R0 + 1};
        static constexpr uint8_t kBytes251[3] = {OK_R0 + 1, OK_R0 + 2, OK_R0 + 3};
        return SetOperand(TargetCore().PointerInR1WR2() ? kBytes251[which] : kBytes51[which]);
    }
    if (IsLeaf(p) && p->op == LC_CONST) return SetImmOperand(static_cast<uint8_t>(p->ConstBits() >> (8 * (2 - which))));
    if (which == 0) return LoadByte(p);
    LoadLongByte(p, which);
}
