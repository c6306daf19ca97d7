// Operand-width narrowing: each operator is computed in the narrowest type that gives the value
// its consumer needs; implicit conversions are rebuilt and constants converted in place.
#pragma once
#include "base/records.h"

// A controlling expression (if, while, for, do) is tested for truth.
ExprNode *NarrowExpression(ExprNode *root, bool controlling = false);
ExprNode *NarrowTo(ExprNode *node, TypeRec *required, bool impose, bool condition);
ExprNode *ChooseOperandType(ExprNode *node, TypeRec *required);
TypeRec *ComparisonOperandType(const ExprNode *relation);
// A char result of <<, +, - or * (or the negation of a signed char, or a &, |, ^ or ~ over such a
// result), whose value C gives in int: u + 1 is 256 for u = 255.
bool IsCharArith(const ExprNode *n);
// A signed char and an unsigned char operand (a constant by its type, as cast or fitted): their
// quotient and remainder are those of their int values.
bool MixedSignBytes(ExprNode *node);
// The address in *address (the operand of a value, "&" or "*", or a pointer sum itself) with its
// constant offsets folded into the base and its index in the offset width of its memory space.
// For the address of an integer value, calls under its sum are walked first.
void NarrowAddressArithmetic(ExprNode **address, bool integerValue);
