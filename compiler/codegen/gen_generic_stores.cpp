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

} // namespace

bool IsValueLeftOnStack(const Triple *v) { return IsOperation(v) && StackingMode(*v) == kStackPushed; }

void StorePointerThroughGeneric(bool withOffset) {
    const Triple *v = Gen.current.right;
    // A value pushed when it was made is on the stack already, as the routine wants it.
    if (!IsValueLeftOnStack(v)) PushPointerValue(v);
    // A far variable is reached as a generic pointer that points at it.
    if (IsHdataVariable(Gen.current.left)) PointAtHdata(Gen.current.left);
    CallRuntimeRoutine(withOffset ? RT_PSTOPTR : RT_PSTPTR);
}
