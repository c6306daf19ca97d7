// Common-code factoring inside one function (OPTIMIZE 9 and above): an instruction sequence that
// occurs twice becomes a local subroutine (a label, the sequence, RET) in front of the function's
// LEAVE, and both places call it.
#pragma once
#include <cstdint>

#include "base/asm_rec.h"

constexpr uint8_t kFirstLocalFactoringLevel = 9;

// Two instructions that do the same wherever they stand (mnemonic, flags, every operand). Parts
// of a switch dispatch, data and labels never count.
bool SameInstruction(const AsmRec &a, const AsmRec &b);
// Same kind and the same value, address or name.
bool SameOperand(const AsmOperand &a, const AsmOperand &b);

// Factors the function whose instruction list starts at first (ENTER .. LEAVE); returns the
// number of local subroutines made.
int FactorLocalCode(AsmRec *first);
