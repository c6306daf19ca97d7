// Rewrites before type columns are assigned: byte-sized index subtractions inside array
// accesses are widened to int, and one-bit fields become bit or byte operations.
#pragma once
#include <cstdint>

#include "base/records.h"

struct OneBitInfo {
    uint8_t kind; // 0 unchanged, 1 byte operation, 2 bit symbol
    uint8_t width;
    uint8_t position;
    uint32_t mask; // 1 shifted to the position within the byte
    bool test;     // the caller wants a test of the bit
    bool assign;   // the caller is an assignment
};

ExprNode *WidenByteIndexes(ExprNode *expression);
// How a statement expression's value is used, which decides the rewrites of its root.
enum class RootUse : uint8_t {
    Dropped, // an expression statement: an assignment of 0 or 1 may become a byte AND or OR
    Tested,  // a condition: a field on its own becomes a test of its bit (the mask's value)
    Value,   // a returned value or a switch selector: the field, read as 0 or 1 in its own type
};
ExprNode *RewriteOneBitFields(ExprNode *expression, OneBitInfo &info, RootUse use);
ExprNode *RewriteOneBitField(ExprNode *field, OneBitInfo &info);
