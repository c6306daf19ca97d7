// Records that work files refer to by number: a record written to a work file holds a 32-bit
// index in place of a Symbol or string-literal pointer, and the reader of the same run turns the
// index back into the record. Indices start at 1; 0 stands for none.
#pragma once
#include <cstdint>

#include "base/records.h"

uint32_t SymbolStoreIndex(Symbol *symbol);
Symbol *SymbolFromIndex(uint32_t index);
uint32_t StringStoreIndex(StringLit *string);
StringLit *StringFromIndex(uint32_t index);
// Forgets every index (start of a module, tests).
void ResetRecordStore();
