// Stores of a generic-pointer value through a generic pointer, for the pointer store handler.
#pragma once

#include "codegen/asm_builder.h"

// True for a value pushed when it was made (stacking mode 1): a store through a generic pointer
// leaves it on the stack for the routine instead of taking it back into R1..R3.
bool IsValueLeftOnStack(const Triple *v);
// The current STORE of column PTR whose target is a generic pointer in R1..R3, or (withOffset)
// that pointer plus an offset in DPTR.
void StorePointerThroughGeneric(bool withOffset);
