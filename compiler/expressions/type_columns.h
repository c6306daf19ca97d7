// Type columns of the intermediate code, and the walk that rewrites an expression tree's kinds
// into the columns the code generator computes in, choosing the narrowest address forms.
#pragma once
#include <cstdint>

#include "base/records.h"

// A column of char, int or long values.
inline bool IsIntegerColumn(uint8_t column) { return column >= TC_CHAR && column <= TC_ULONG; }
// A column of addresses: generic pointers, offsets and one- and two-byte pointers.
inline bool IsAddressColumn(uint8_t column) {
    return column == TC_PTR || column == TC_OFFS || column == TC_OFFS1 || column == TC_OFFS2;
}

uint16_t SimplifyConversionCode(uint16_t code, bool final, uint8_t qual);
uint8_t PointerSpaceOf(const ExprNode *node, bool flag);
ExprNode *SplitChainedAssignment(ExprNode *node);
ExprNode *AssignColumns(ExprNode *tree);
