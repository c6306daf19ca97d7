// Stores of a generic-pointer value through a generic pointer (p->next = q): the target pointer
// takes R1..R3 (with an offset in DPTR for ?C?PSTOPTR), so the value goes to the routine on the
// stack, pushed type byte first; the routine removes it.
#include "codegen/gen_generic_stores.h"

#include <initializer_list>

#include "codegen/memory_access.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"

namespace {

// The value's bytes through A onto the stack: type, high, low (the order PUSH R3, R2, R1 gives).
void PushPointerValue(const Triple *v) {
    for (int which : {0, 1, 2}) {
        StartMov();
        SetOperandA();
        LoadPtrByte(v, which);
        EmitOp(MN_PUSH, OK_ACC);
    }
}

// A second copy of the value pushed when it was made, which lies on top of the stack: R0 (which
// the routine destroys) reads its three bytes below SP.
void PushCopyOfTop() {
    EmitOp(MN_MOV, OK_R0, OK_ABS_DIRECT);
    BuiltRec().op[1].value = kStackPointerAddress;
    EmitOp(MN_DEC, OK_R0);
    EmitOp(MN_DEC, OK_R0);
    for (int which : {0, 1, 2}) {
        if (which) EmitOp(MN_INC, OK_R0);
        EmitOp(MN_MOV, OK_A, OK_AT_R0);
        EmitOp(MN_PUSH, OK_ACC);
    }
}

} // namespace

bool IsValueLeftOnStack(const Triple *v) { return IsOperation(v) && StackingMode(*v) == kStackPushed; }

void StorePointerThroughGeneric(bool withOffset) {
    const Triple *v = Gen().current.right;
    // The value of the assignment used again (a = (*p = q)) is the stored value, which the routine
    // destroys with R0..R3: a copy stays on the stack under the routine's and comes back into the
    // STORE's registers.
    const uint8_t code = RegCode(Gen().current);
    const bool kept = code != 0 && code != LOC_UNUSED && code != LOC_NO_VALUE;
    if (kept && code != kCodeFirstByteR3) return ReportAsmGenError();
    // A value pushed when it was made is on the stack already, as the routine wants it.
    if (IsValueLeftOnStack(v)) {
        if (kept) PushCopyOfTop();
    } else {
        if (kept) PushPointerValue(v);
        PushPointerValue(v);
    }
    // A far variable is reached as a generic pointer that points at it.
    if (IsHdataVariable(Gen().current.left)) PointAtHdata(Gen().current.left);
    CallRuntimeRoutine(withOffset ? RT_PSTOPTR : RT_PSTPTR);
    if (kept)
        for (uint8_t reg : {PtrLowReg(), uint8_t{OK_R0 + 2}, PtrTagReg()})
            EmitOp(MN_POP, static_cast<uint8_t>(OK_AR0 + (reg - OK_R0)));
}
