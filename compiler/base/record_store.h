// Records that work files refer to by number: a record written to a work file (a Symbol, a
// string literal, a text, a block's symbol list) holds a 32-bit handle in place of its pointer,
// and the reader of the same run turns the handle back into the record. One table serves every
// work file; handles start at 1, 0 stands for none.
#pragma once
#include <cstdint>

#include "base/records.h"

// The handle of a record, made on first use; 0 for none.
uint32_t RecordHandle(const void *record);
// The record of a handle (nullptr for 0 or a handle this run never gave).
const void *RecordOfHandle(uint32_t handle);
// Forgets every handle (start of a module, tests).
void ResetRecordStore();

inline uint32_t SymbolStoreIndex(Symbol *symbol) { return RecordHandle(symbol); }
inline Symbol *SymbolFromIndex(uint32_t index) {
    return static_cast<Symbol *>(const_cast<void *>(RecordOfHandle(index)));
}
inline uint32_t StringStoreIndex(StringLit *string) { return RecordHandle(string); }
inline StringLit *StringFromIndex(uint32_t index) {
    return static_cast<StringLit *>(const_cast<void *>(RecordOfHandle(index)));
}
