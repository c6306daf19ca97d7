// The 80C51MX steps that other stages call (the MOD_MX51P compare pattern test, the EMOV steps
// through PR0 of the plain memory handlers), and the steps the 80C251 and 80C51MX handlers share.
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
// The word register (WR2, WR4, WR6) of a word held in a register pair; 0 for any other code.
uint8_t WordRegister(uint8_t code);
// MOV DPTR,#var
void PointDptrAt(const Triple *var);

// Bytes and words through the generic pointer R1..R3 used as the one register PR0 (EMOV), in place
// of the generic-pointer routines: in the 80C51MX variants and under MODE2PP, for a variable
// reached through a generic pointer or a far (HDATA) variable, whose address is then set up in
// R1..R3. Each answers false, emitting nothing, where its form does not apply (the routine is
// called then).
bool MovesThroughPr0();
// The current load of a byte (EMOV A,@PR0), or under MODE2PP of a word (EMOV AB,@PR0: A the high
// byte, B the low byte), into its result.
bool LoadThroughPr0(int width);
// The current byte load that also steps the byte by its right operand's constant.
bool SteppedByteLoadThroughPr0();
// The current store of a byte or word.
bool StoreThroughPr0(int width);
// The current in-place addition to a byte: one `step` (INC or DEC) of A when k is 1, else ADD of
// the right operand; the sum also goes to the result when it is `wanted`.
bool AddToByteThroughPr0(uint8_t step, int k, bool wanted);
