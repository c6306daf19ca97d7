// The peephole rules: run on every instruction entering the window, they delete loads of values
// already in place, shorten loads and folds by the tracked register values, and update the
// tracked values for the instruction's effect.
#pragma once
#include "target/asm_rec.h"

struct PeepholeState;

// accTransferAllowed: the accumulator-transfer rule may rewrite the record (PeepholeAdd).
void ApplyPeepholeRules(PeepholeState &ph, AsmRec &rec, bool accTransferAllowed);
