// The road of every finished instruction record of a function's code out of the peephole:
// brought into canonical form on its way in and again on its way out, the function's
// register-modification mask kept up, and appended to the function's released records, which the
// caller hands on to the object output.
#pragma once
#include <cstdint>
#include <vector>

#include "target/asm_rec.h"
#include "target/registers.h"

// One function's hand-over from the peephole to the object output, passed to every call of the
// peephole: the records released and not yet taken, in the order they left (the caller hands them
// on to the object output's intake, which empties the list); the registers modified by the records
// released since ENTER; and the code offset reached by the records the object output has taken
// (the function's code size once it has taken LEAVE).
struct ReleasedCode {
    std::vector<AsmRec> records;
    RegMask modifyMask = 0;
    uint32_t codeOffset = 0;
};

// Called with every record released (dump tools and tests).
using ReleaseObserver = void (*)(const AsmRec &rec);
extern ReleaseObserver ObserveRelease;

struct PeepholeState;

// Takes a finished record of the code generator into the function's peephole `ph`. With
// releaseAtOnce the record leaves at once through the release-time rewrites; otherwise it is
// canonicalised and enters the peephole window, where the accumulator-transfer rule may rewrite it
// if accTransferAllowed (the code generator allows it while it generates the store of a word or
// pointer).
void PeepholeAdd(PeepholeState &ph, ReleasedCode &out, AsmRec rec, bool releaseAtOnce, bool accTransferAllowed);
// The release-time rewrites of a record leaving the window, then PeepholeRelease.
void PeepholeReleasePhase(PeepholeState &ph, ReleasedCode &out, AsmRec &rec);
// Appends a released record to the function's released records.
void PeepholeRelease(ReleasedCode &out, AsmRec &rec);
// Rewrites one operand to its canonical register form; 1 when it was A by direct address 0E0H.
int NormalizeSfrOperand(AsmOperand &op);
