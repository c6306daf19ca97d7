// The public-symbol dictionary: every public, external and linker-defined name has one symbol
// record, found through an array of pointers kept sorted by name.
#pragma once
#include <cstddef>
#include <cstdint>

#include "fennic.h"

constexpr int kDictionarySize = 15000;
constexpr int kInitialLongestName = 10;

struct SymbolDictionaryState {
    SymbolRec **entries = nullptr; // sorted ascending by name (unsigned bytes, shorter first)
    int count = 0;
    int longestName = kInitialLongestName;
    SymbolRec *current = nullptr; // found or created by the last lookup
    int insertionIndex = 0;
};
extern SymbolDictionaryState SymbolDictionary;

// Allocates the entries; no memory is fatal error 216.
void InitSymbolDictionary();
// Finds the name (true) or, given `newRecord`, makes its record as a copy of it (false); the record
// becomes the current symbol and its reference count rises. A 15001st name is fatal error 216.
bool LookupSymbol(const char *name, size_t length, const SymbolRec *newRecord);

// Cross-reference slots (IXREF): each symbol owns reference count + 1 slots, the defining module's
// and one per referring module. A link needing this many slots or more gets no cross reference.
constexpr uint32_t kCrossReferenceSlotLimit = 0x3FFD;
extern ModuleRec **CrossReferenceSlots;

// Sizes and allocates the slots after pass 1; clears the IXREF control when none are needed or
// too many would be.
void AllocateCrossReference();
// The current symbol's defining module (the first definer wins) and a module referring to it. A
// referring module beyond the symbol's slots is fatal error 216, never a write past them.
void RecordDefiningModule(ModuleRec *module);
void RecordReferringModule(ModuleRec *module);
