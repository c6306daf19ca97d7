// The debug type table of the extended object format as the object writer reads it: the nodes the
// parser's debug types (parser/debug_types.h) made from the types of every symbol that reaches the
// object module, in creation order, and the index of a type in the table.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "omf2_format.h"

constexpr int16_t kVoidTypeIndex = 11;

// A node's kind is the code of the descriptor the object writer makes of it.
enum TypeNodeKind : uint8_t {
    TN_MEMBER = omf2::TD_MEMBER,     // a member or parameter Symbol
    TN_LIST = omf2::TD_LIST,         // an index list
    TN_POINTER = omf2::TD_POINTER,   // a pointer TypeRec; ref1 the pointed-to index
    TN_ARRAY = omf2::TD_ARRAY,       // an array TypeRec
    TN_FUNCTION = omf2::TD_FUNCTION, // a function TypeRec; ref1 return, ref2 parameter list (or 11)
    TN_STRUCT = omf2::TD_STRUCT,     // a struct or union TypeRec; ref1 the member list
    TN_FIELD = omf2::TD_BIT_FIELD    // a bit-field TypeRec
};

struct TypeNode {
    uint8_t kind;
    TypeNode *next;
    uint16_t index;
    uint16_t ref1;
    uint16_t ref2;
    void *pointer; // Symbol, TypeRec, or for a list: 16-bit count (omf2::kListOfLists), indexes
};

extern TypeNode *TypeNodes; // in creation order
extern int TypeNodeCount;

// Fixed index of a scalar kind (VOID 11, BIT 1, CHAR 2 ... FLOAT and DOUBLE 12), 0 for others.
int16_t ScalarTypeIndex(uint8_t kind);
// The index of a type in the table: a scalar's fixed index, void's for none, else the index the
// table gave it (0 when it has none).
uint16_t DebugTypeIndex(const TypeRec *t);
