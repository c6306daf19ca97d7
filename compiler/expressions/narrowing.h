// Operand-width narrowing: each operator is computed in the narrowest type that gives the value
// its consumer needs; implicit conversions are rebuilt and constants converted in place.
#pragma once
#include "tamsk.h"

ExprNode *NarrowExpression(ExprNode *root);
ExprNode *NarrowTo(ExprNode *node, TypeRec *required, bool impose, bool condition);
ExprNode *ChooseOperandType(ExprNode *node, TypeRec *required);
TypeRec *ComparisonOperandType(const ExprNode *relation);
