// The road of every finished instruction record to the object output: brought into canonical
// form on its way in and again on its way out, the function's register-modification mask and
// the label address estimates kept up, and handed to AppendOp51 (OMF-51) or AppendOp (extended).
#pragma once
#include <cstdint>

#include "base/asm_rec.h"
#include "target/registers.h"

// Registers modified by the instructions released since ENTER.
extern RegMask FunctionModifyMask;
// A released instruction named a bank register by its absolute address (AR0..AR7).
extern bool AbsoluteRegisterUsed;

// Called with every record handed to the object output (dump tools and tests).
using ReleaseObserver = void (*)(const AsmRec &rec);
extern ReleaseObserver ObserveRelease;

// Takes the builder's finished record. With releaseAtOnce the record leaves at once through the
// release-time rewrites; otherwise it is canonicalised and enters the peephole window.
void PeepholeAdd(bool releaseAtOnce);
// The release-time rewrites of the builder's current record, then PeepholeRelease.
void PeepholeReleasePhase();
// Hands the builder's current record to the object output.
void PeepholeRelease();
// Rewrites one operand to its canonical register form; 1 when it was A by direct address 0E0H.
int NormalizeSfrOperand(AsmOperand &op);
// The current code offset plus the estimated size of the records still held back.
uint16_t EstimatePendingSize();
