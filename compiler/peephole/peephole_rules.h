// The peephole rules: run on every instruction entering the window, they delete loads of values
// already in place, shorten loads and folds by the tracked register values, and update the
// tracked values for the instruction's effect.
#pragma once
#include "base/asm_rec.h"

struct ReleasedCode;

// The function's released records give the label address estimates their base.
void ApplyPeepholeRules(AsmRec &rec, const ReleasedCode &out);
