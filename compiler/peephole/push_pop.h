// Push/pop combining: a last pass over one function's finished instruction list, run when the
// function's register-modification mask is complete. Saves of registers the function never
// modifies are dropped, two constant ANLs and the two halves of a DPTR load are joined, and in
// MODE2 runs of single-register pushes and pops become group pushes and pops.
#pragma once
#include <cstdint>

#include "target/asm_rec.h"
#include "target/registers.h"

// The lowest OPTIMIZE level that combines.
constexpr uint8_t kFirstPushPopLevel = 5;

// first: the function's first record (its ENTER); modified: the function's modification mask.
void CombinePushPop(AsmRec *first, RegMask modified);
