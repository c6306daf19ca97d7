// The code-generation loop: one function's operations, in order, through the triple generator of
// its target, with the operands' use counts, the reentrant-stack depths and the early stores of
// incoming register parameters kept up on the way.
#pragma once
#include <cstdint>

#include "triples/back_end_function.h"

struct CodegenWork;

// Whether a generic pointer (the address of a variable, or read from a DATA variable) is made
// again where it is used instead of being pushed when its registers are taken.
bool IsMadeAgainWhereUsed(const Triple &t);
// Generates the function's code with the builder's work `work` into its code (through the peephole
// into the object output's intake); returns its operation count.
uint16_t AsmGenFunction(BackEndFunction &fn, CodegenWork &work);
// The function whose operations the reloads look through (set by AsmGenFunction; tests).
void SetCodegenFunction(const Triple *const *ops, uint16_t count);
