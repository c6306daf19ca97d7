// Address simplification: constants added to an address move into the address's offset, zero
// offsets disappear, and conversions over an address are looked through.
#pragma once
#include "base/records.h"

// The address node (absolute, automatic or static address) at the bottom of a chain of "+"
// left operands, or nullptr.
ExprNode *AddressNodeUnder(ExprNode *node);
// Constants added through "+" to an address node move into its offset. Answers true when an
// offset was folded; *slot may be replaced by the address node itself.
bool FoldOffsetIntoAddress(ExprNode **slot);
// "+" and "-" of a constant 0 of a small kind are removed down the left chain; the remaining
// node keeps an EDATA or HDATA space and the member pointer type of a structure address.
ExprNode *RemoveZeroOffsets(ExprNode *node);
// Whether `kept`, left in place of the pointer sum `sum` of a zero offset, is a row of an array
// (m[i] in m[i] + 0): the sum is the address of the row's first element (&m[i][0]), of the sum's
// pointer type, not the row.
bool IsRowAsElementAddress(const ExprNode *kept, const ExprNode *sum);
// The operand of a conversion node, or the node itself.
ExprNode *StripConversion(ExprNode *node);
