// Debug information of the OMF-51 module (DEBUG, DEBUGPUBLICS, OBJECTEXTEND): the type
// descriptors of a type-definitions record and the symbol items of debug-items records.
// WriteDebugSymbols51 and WriteDebugPublics51, the back-end driver's calls, are declared in
// object_output.h.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "objout/omf51_writer.h"

// The type index of a type: a fixed index (0..12) or that of the descriptor describing it, whose
// descriptors (and those of the types it is built from) are appended to the pending type
// definitions unless an equal type was described since the last type-definitions record.
uint16_t TypeIndex51(TypeRec *type);
// The debug items of a block's symbols: from `first` along the symbol chain while the scope level
// stays that of `first`, ending before `end` (the symbol that begins the next block of the
// function, whose locals follow in the same chain; null for none).
void WriteBlockSymbols51(const ContentPlace51 &content, Symbol *first, const Symbol *end);
// Writes the pending type definitions (under OBJECTEXTEND, when there are any), then the pending
// debug-items record (when it holds items).
void FlushDebugItems51();
// The debug item of a C label in a function's code: segment `segment` (object number), the
// label's address, memory type CODE.
void WriteLabelItem51(const ContentPlace51 &content, const Symbol *label, uint16_t segment, uint16_t address);
// The debug item of the common-code function of common-code factoring: segment `segment`, address
// 0, memory type CODE, type index 0.
void WriteCommonCodeItem51(const ContentPlace51 &content, const char *name, uint16_t segment);
