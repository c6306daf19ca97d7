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

// The template a new symbol record is made from (LookupSymbol with create).
extern SymbolRec SymTemplate;

// Allocates the entries; no memory is fatal error 216.
void InitSymbolDictionary();
// Finds the name (true) or, with `create`, makes its record from SymTemplate (false); the record
// becomes the current symbol and its reference count rises. A 15001st name is fatal error 216.
bool LookupSymbol(const char *name, size_t length, bool create);
