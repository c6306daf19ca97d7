// The 80C51MX steps that other stages call (the MOD_MX51P compare pattern test), and the steps the
// 80C251 and 80C51MX handlers share.
#pragma once
#include "base/records.h"

// Which MOD_MX51P word compare fits the compare triple and the jump after it: 0 none, 1 a
// compare with @DPTR (the left variable in XDATA), 2 a compare of two direct operands. With
// `apply`, single-use loads of the pattern are marked to be read in place (register code 24).
// Always 0 without MOD_MX51P.
int MatchCompareMx(Triple *compare, const Triple *next, bool apply);
// With AREGS, an operation not read in place qualifies only in a pointer register; without AREGS
// every operand does.
bool IsDirectOperandMx(const Triple *t);

// A symbol leaf at a fixed address (not a reentrant-stack slot, not an SFR).
bool IsFixedVariable(const Triple *t);
// MOV DPTR,#var
void PointDptrAt(const Triple *var);
