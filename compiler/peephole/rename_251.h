// The 80C251's register substitution at release: the accumulator and B written as the byte
// registers R11 and R10 where an instruction names them beside a register, so that the 80C251
// register forms encode it.
#pragma once
#include "target/asm_rec.h"

// The substitution of the 80C251 mode in force (MODSRC: accumulator beside registers in ADD,
// ANL, MOV, ORL, XRL, SUB, CMP; MODBIN: register with A or B in ANL, ORL, XRL; both: beside an
// indirect word or double-word register form or an EDATA operand). No change outside them.
void RenameRegisters251(AsmRec &rec);
