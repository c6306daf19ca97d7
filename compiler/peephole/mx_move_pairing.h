// MX move pairing (MOD_MX51P): two byte moves between a register pair and two adjacent bytes of
// DATA become one word move of the 80C51MX (MOV WR4,dv; MOV du,WR6; MOV DPTR,dir), and the MOVX
// instructions that move a word's two bytes through A one two-byte MOVX.
#pragma once

#include "target/asm_rec.h"

// Over one function's list (ENTER .. LEAVE), after RemoveDeadInstructions, whose liveness (the
// registers live after each instruction, DPTR dying after a MOVX) decides what may go.
void PairMxMoves(AsmRec *first);
