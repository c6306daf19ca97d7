// x++, x--, ++x and --x of long, float and generic-pointer variables: one runtime routine loads
// the value and steps the variable in memory (also p += n of a generic pointer that no in-line
// form reaches, its value unused). The routine is chosen by the way the variable is
// reached (through R0 for IDATA, PDATA and DATA, through DPTR for XDATA, through a generic
// pointer with or without an offset in DPTR) and by the step; the 80C251 modes take the forms
// that hold a generic pointer in R1:WR2 where the routine takes or returns one. A long or float
// register variable is stepped in its own registers instead.
#include "codegen/gen_stepped_wide.h"

#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/memory_access.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "target/core.h"
#include "triples/triple_sets.h"

namespace {

// Ways of reaching the variable, the index of the routine tables below.
enum StepWay : uint8_t { kWayIdata, kWayXdata, kWayPdata, kWayGeneric, kWayGenericOffs, kWayCount };

// The routines of one way: the old value (post-step) or the new one (pre-step) is the result.
struct StepRoutines {
    uint16_t post, pre;
};

constexpr StepRoutines kPointerStep[kWayCount] = {
    {RT_PLDIIDATA, RT_PILDIDATA}, {RT_PLDIXDATA, RT_PILDXDATA}, {RT_PLDIPDATA, RT_PILDPDATA},
    {RT_PLDIPTR, RT_PILDPTR},     {RT_PLDIOPTR, RT_PILDOPTR},
};
// The 80C251 modes keep a generic pointer in R1:WR2: the forms that return it there replace
// those of the spaces reached through R0 or DPTR (the generic ways have no such form).
constexpr StepRoutines kPointerStep251[kWayGeneric] = {
    {RT_PLDIIDATA2, RT_PILDIDATA2}, {RT_PLDIXDATA2, RT_PILDXDATA2}, {RT_PLDIPDATA2, RT_PILDPDATA2}};

// Long steps: the step in R4..R7 (every way), 1 without a step operand, and a signed byte in A
// (the spaces reached through R0 or DPTR only).
constexpr StepRoutines kLongStep[kWayCount] = {
    {RT_LLDIIDATA, RT_LILDIDATA}, {RT_LLDIXDATA, RT_LILDXDATA}, {RT_LLDIPDATA, RT_LILDPDATA},
    {RT_LLDIPTR, RT_LILDPTR},     {RT_LLDIOPTR, RT_LILDOPTR},
};
constexpr StepRoutines kLongStepOne[kWayGeneric] = {
    {RT_LLDIIDATA1, RT_LILDIDATA1}, {RT_LLDIXDATA1, RT_LILDXDATA1}, {RT_LLDIPDATA1, RT_LILDPDATA1}};
constexpr StepRoutines kLongStepByte[kWayGeneric] = {
    {RT_LLDIIDATA8, RT_LILDIDATA8}, {RT_LLDIXDATA8, RT_LILDXDATA8}, {RT_LLDIPDATA8, RT_LILDPDATA8}};

// Float steps: the step is a float in R4..R7, added with the float addition; with the function's
// MOD517 arithmetic unit, the forms that add with it.
constexpr StepRoutines kFloatStep[kWayCount] = {
    {RT_FLDIIDATA, RT_FILDIDATA}, {RT_FLDIXDATA, RT_FILDXDATA}, {RT_FLDIPDATA, RT_FILDPDATA},
    {RT_FLDIPTR, RT_FILDPTR},     {RT_FLDIOPTR, RT_FILDOPTR},
};
constexpr StepRoutines kFloatStep517[kWayCount] = {
    {RT_FLDIIDATA517, RT_FILDIDATA517}, {RT_FLDIXDATA517, RT_FILDXDATA517}, {RT_FLDIPDATA517, RT_FILDPDATA517},
    {RT_FLDIPTR517, RT_FILDPTR517},     {RT_FLDIOPTR517, RT_FILDOPTR517},
};
// In the 80C251 modes the float steps through a generic pointer (R1:WR2, with or without an
// offset) take their forms for that pointer; indexed by the way less kWayGeneric.
constexpr StepRoutines kFloatStep251[kWayCount - kWayGeneric] = {{RT_FLDIPTR2, RT_FILDPTR2},
                                                                 {RT_FLDIOPTR2, RT_FILDOPTR2}};

constexpr int32_t kByteStepMin = -128, kByteStepMax = 127;

// Sets up the address of the current triple's variable and names the way it is reached; false
// (after the report) for a variable no step routine reaches.
bool SetUpStepWay(StepWay &way) {
    const Triple *var = Gen().current.left;
    // A register variable is no address: no routine steps it.
    if (IsRegisterVariable(var)) {
        ReportAsmGenError();
        return false;
    }
    if (IsGenericPointer(var)) {
        way = kWayGeneric;
        return true;
    }
    // A far variable is reached as a generic pointer that points at it (the step is a constant).
    if (IsHdataVariable(var)) {
        PointAtHdata(var);
        way = kWayGeneric;
        return true;
    }
    uint8_t space = AccessSpace();
    if (space == MS_GENERIC && IsOffsetPointer(var)) {
        way = kWayGenericOffs;
        return true;
    }
    if (space == MS_CODE) {
        Unmodifiable();
        return false;
    }
    // A DATA variable is reached through R0 as the IDATA routines expect it.
    if (space == MS_DATA && !IsRegisterVariable(var)) space = MS_IDATA;
    if ((space != MS_IDATA && space != MS_XDATA && space != MS_PDATA) || !SetUpAddress(var, space)) {
        ReportAsmGenError();
        return false;
    }
    way = space == MS_IDATA ? kWayIdata : space == MS_XDATA ? kWayXdata : kWayPdata;
    return true;
}

uint16_t Pick(const StepRoutines &r) { return (Gen().current.space & kSpacePreAdd) ? r.pre : r.post; }

const StepRoutines &PointerStepRoutines(StepWay way) {
    return TargetCore().Uses251Routines() && way < kWayGeneric ? kPointerStep251[way] : kPointerStep[way];
}

const StepRoutines &FloatStepRoutines(StepWay way) {
    if (TargetCore().Uses251Routines() && way >= kWayGeneric) return kFloatStep251[way - kWayGeneric];
    return CodegenArithUnit517() ? kFloatStep517[way] : kFloatStep[way];
}

// A generic pointer variable in registers, stepped in place by the word addend: its low and high
// address bytes (the memory type stays).
void StepPointerInRegisters() {
    const Triple *v = Gen().current.right;
    const uint8_t addressByte[2] = {OK_R0 + 2, PtrLowReg()};
    for (int k = 1; k >= 0; --k) {
        ValueByteToA(v, 2, k);
        EmitOp(k == 1 ? MN_ADD : MN_ADDC, OK_A, addressByte[k]);
        EmitOp(MN_MOV, addressByte[k], OK_A);
    }
}

void SteppedPointerLoad() {
    if (SharesSteppedVariable()) {
        if (Gen().current.space & kSpacePreAdd) StepPointerInRegisters();
        return;
    }
    StepWay way;
    if (!SetUpStepWay(way)) return;
    AddendToAB(Gen().current.right);
    CallRuntimeRoutine(Pick(PointerStepRoutines(way)));
    TakeRoutineResult(3);
}

// The step of a long or float register variable in R4..R7, in place: an ADD chain of the
// constant's bytes, or ?C?FPADD with the float step in R0..R3.
void StepRegisterGroup(const Triple *step, bool isFloat) {
    if (isFloat) {
        MoveLongTo(kGroupR0, step);
        return CallRoutineVariant(RT_FPADD, {0, 0, 0, RT_FPADD517});
    }
    for (int k = 3; k >= 0; --k) {
        const uint8_t reg = OperandCodeMap[kGroupR4 + k];
        EmitOp(MN_MOV, OK_A, reg);
        StartOp(k == 3 ? MN_ADD : MN_ADDC);
        SetOperandA();
        LoadLongByte(step, k);
        EmitOp(MN_MOV, reg, OK_A);
    }
}

// A long or float register variable (always in R4..R7) stepped where its value is used. The new
// value is the variable stepped in place; the old one is moved out first, a float's onto the
// stack, as ?C?FPADD destroys every register. Where the variable's range ends here nothing
// reads the stepped variable: the register rounds may then give the value the variable's own
// registers, and the old value is the variable itself, unstepped.
void SteppedRegisterLoad(bool isFloat) {
    const Triple &t = Gen().current;
    const Triple *var = t.left;
    const bool pre = (t.space & kSpacePreAdd) != 0;
    const bool readAfter = var->value > Gen().address->index;
    if (LongGroupOf(var) != kGroupR4 || (readAfter && RegCode(t) == kGroupR4)) return ReportAsmGenError();
    if (pre) {
        StepRegisterGroup(t.right, isFloat);
        return FinishLongResult(kGroupR4);
    }
    if (!readAfter) return FinishLongResult(kGroupR4);
    if (!isFloat) {
        FinishLongResult(kGroupR4);
        return StepRegisterGroup(t.right, false);
    }
    for (int k = 0; k < 4; ++k) EmitOp(MN_PUSH, static_cast<uint8_t>(OK_AR0 + 4 + k));
    StepRegisterGroup(t.right, true);
    for (int k = 3; k >= 0; --k) EmitOp(MN_POP, static_cast<uint8_t>(OK_AR0 + k));
    FinishLongResult(kGroupR0);
}

void SteppedLongLoad(bool isFloat) {
    const Triple *step = Gen().current.right;
    if (!IsLeaf(step) || step->op != LC_CONST) return ReportAsmGenError();
    if (IsRegisterVariable(Gen().current.left)) return SteppedRegisterLoad(isFloat);
    StepWay way;
    if (!SetUpStepWay(way)) return;
    const auto c = static_cast<int32_t>(step->ConstBits());
    if (isFloat) {
        MoveLongTo(kGroupR4, step);
        CallRuntimeRoutine(Pick(FloatStepRoutines(way)));
    } else if (way < kWayGeneric && c == 1) {
        CallRuntimeRoutine(Pick(kLongStepOne[way]));
    } else if (way < kWayGeneric && c >= kByteStepMin && c <= kByteStepMax) {
        EmitImm(MN_MOV, OK_A, static_cast<uint8_t>(c));
        CallRuntimeRoutine(Pick(kLongStepByte[way]));
    } else {
        MoveLongTo(kGroupR4, step);
        CallRuntimeRoutine(Pick(kLongStep[way]));
    }
    FinishLongResult(kGroupR4);
}

} // namespace

void GenSteppedLongLoad() { SteppedLongLoad(false); }

void GenSteppedFloatLoad() { SteppedLongLoad(true); }

void GenSteppedPointerLoad() { SteppedPointerLoad(); }

void StepPointerVariable() {
    const Triple *addend = Gen().current.right;
    // An addend read through DPTR (an argument of a reentrant function in LARGE, on the XDATA
    // stack as the pointer is) is read before the pointer's address takes DPTR, and waits on the
    // stack meanwhile.
    const bool addendFirst = IsThroughDptr(addend);
    if (addendFirst) {
        AddendToAB(addend);
        EmitOp(MN_PUSH, OK_ACC);
        EmitOp(MN_PUSH, OK_B);
    }
    StepWay way;
    if (!SetUpStepWay(way)) return;
    if (addendFirst) {
        EmitOp(MN_POP, OK_B);
        EmitOp(MN_POP, OK_ACC);
    } else {
        AddendToAB(addend);
    }
    CallRuntimeRoutine(PointerStepRoutines(way).pre);
}
