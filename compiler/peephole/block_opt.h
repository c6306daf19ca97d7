// The basic-block optimiser: works on one function's finished instruction list (ENTER .. LEAVE)
// from OPTIMIZE 8 on. It removes dead instructions, code that no path reaches, merges the arms of
// two-way branches and the shared tails of blocks going to the same place, removes jumps to the
// next instruction, threads jumps to jumps, copies returns into the jumps that reach them and
// turns a call followed by a return into a jump.
#pragma once
#include <cstdint>

#include "target/asm_rec.h"
#include "target/registers.h"

constexpr uint8_t kFirstBlockLevel = 8;

// exitLive: the registers the caller reads after the return (ExitLiveMask).
void OptimizeBlocks(AsmRec *first, RegMask exitLive);

// The record after (before) r that is neither deleted nor bookkeeping (BLOCK, LINE, RASN ...); a
// label counts. Null at the end of the list.
AsmRec *NextCode(AsmRec *r);
AsmRec *PrevCode(AsmRec *r);

// The jump a call followed by a return becomes (also the call that ends a common-code piece).
// The generic CALL is an ACALL in the small ROM model (unless it names an absolute address) and an
// LCALL otherwise; its jump likewise. ECALL becomes EJMP.
uint8_t TailJump(const AsmRec &call);

// FIXXC800: the XC800 may read a wrong value in a MOV between two special-function registers.
// Every such MOV of the function's list (ENTER .. LEAVE) draws warning 253 "'name': MOV dir,dir
// may cause incorrect values" at the line of the LINE record before it; the moves of ACC or B
// into DPL or DPH are safe.
void CheckMovDirDir(const AsmRec *first, const char *functionName);
