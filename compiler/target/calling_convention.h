// The calling convention: the register a parameter travels in, and whether a function needs a
// parameter block in memory.
#pragma once
#include <cstdint>

#include "base/records.h"

// Register code (RegCode) of parameter n (0..) of a type: REG_NONE when it cannot go in a
// register, REG_NEVER when its type never does. The first three char parameters travel in R7,
// R5, R3; int and 2-byte pointers in R6/R7, R4/R5, R2/R3; long and float in R4..R7; a generic
// pointer in R1..R3.
uint16_t RegisterForParam(int n, const TypeRec *type);
// Bit 0: some parameter (or the variable-argument part) goes to the memory block; bit 1: a bit
// parameter goes to the bit block.
uint8_t ParamBlockFlags(const Symbol *fn);
