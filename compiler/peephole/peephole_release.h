// The road of every finished instruction record of a function's code to the object output:
// brought into canonical form on its way in and again on its way out, the function's
// register-modification mask (FunctionCode::modifyMask) and the label address estimates kept up,
// and handed to AppendOp51 (OMF-51) or AppendOp (extended).
#pragma once
#include <cstdint>

#include "base/asm_rec.h"
#include "target/registers.h"

struct FunctionCode;

// Called with every record handed to the object output (dump tools and tests).
using ReleaseObserver = void (*)(const AsmRec &rec);
extern ReleaseObserver ObserveRelease;

// Takes a finished record of the code generator. With releaseAtOnce the record leaves at once
// through the release-time rewrites; otherwise it is canonicalised and enters the peephole window.
void PeepholeAdd(FunctionCode &code, AsmRec rec, bool releaseAtOnce);
// The release-time rewrites of a record leaving the window, then PeepholeRelease.
void PeepholeReleasePhase(FunctionCode &code, AsmRec &rec);
// Hands a released record to the object output.
void PeepholeRelease(FunctionCode &code, AsmRec &rec);
// Rewrites one operand to its canonical register form; 1 when it was A by direct address 0E0H.
int NormalizeSfrOperand(AsmOperand &op);
// The current code offset plus the estimated size of the records still held back.
uint16_t EstimatePendingSize();
