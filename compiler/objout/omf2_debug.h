// Type definitions and debug symbols of the extended object format: the front end's debug type
// table (parser/debug_types.h) as one type-definition record per descriptor, the SFR and absolute
// bit symbols, and the debug symbols of the module's statics and of each scope of a function.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "objout/omf51_writer.h"

// The memory class of a symbol (bits BIT, functions CODE, variables by their memory space), or of
// the memory or segment type of an entry without a symbol (omf2_writer.cpp).
uint16_t MemoryClassOmf2(const Symbol *s, uint8_t memType);
// The memory class of a memory space; MC_NONE for the generic space and any other (omf2_writer.cpp).
uint16_t MemoryClassOfSpaceOmf2(uint8_t space);
// Whether symbol names are written upper-cased (NOCASE).
bool UpperCaseSymbolsOmf2();

// The type index of a type in the debug type table: a scalar's fixed index, a described type's
// own; 0 for a type without a descriptor.
uint16_t TypeIndexOmf2(const TypeRec *type);
// One type-definition record per descriptor of the debug type table.
void WriteTypeDefsOmf2();
// With DEBUG: the SFR and absolute bit symbols the module refers to, and the debug symbols of its
// static variables and functions.
void WriteModuleSymbolsOmf2();
// With DEBUG: the debug symbols of one scope, from `first` along the chain while the scope level
// stays that of `first`, ending before `end` (null for none): statics, automatic variables,
// parameters and labels.
void WriteLocalSymbolsOmf2(const ContentPlace51 &content, Symbol *first, const Symbol *end);
// With DEBUG: the debug symbol of the common-code function, a CODE symbol at the start of its
// segment (object number `segment`).
void WriteCommonCodeSymbolOmf2(const ContentPlace51 &content, const char *name, uint16_t segment);
