// The bit symbols that one-bit fields become: one SC_ABSBIT symbol per field bit of an object,
// made once and found again by its name. The segment allocation places those over a variable, and
// the SRC output writes them as bit equates.
#pragma once
#include <cstdint>

#include "base/records.h"

// The bit symbol of a one-bit field: the bit at `position` of the byte at `byteOffset` of
// `object` (`width` and `bit` complete its name); made once per name.
Symbol *MakeBitSymbol(uint16_t byteOffset, Symbol *object, uint8_t position, uint8_t width, uint8_t bit);
// Forgets the bit symbols made (a new module).
void ResetBitSymbols();
// Calls `place` for each bit symbol made over a variable (its bit base), whose offset is the bit's
// number within the variable until the segment allocation places it beside the variable.
void ForEachFieldBitOverVariable(void (*place)(Symbol *bit));
