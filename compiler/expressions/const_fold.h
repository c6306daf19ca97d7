// Constant folding and tree simplification of full expressions, and the constant-expression
// evaluators for dimensions, case labels and initialisers.
#pragma once
#include <cstdint>

#include "base/records.h"

// The folding pass: while the expression is built (FP_BUILD), after the narrowing has chosen the
// type every operation is computed in (FP_NARROWED), and the last pass (FP_LAST, which makes the
// strength reductions).
enum FoldPassNo : uint8_t { FP_BUILD = 0, FP_NARROWED = 1, FP_LAST = 2 };
extern uint8_t FoldPass;
extern bool InitConstFlag;  // the expression reads no memory and calls nothing
extern bool FoldSuppressed; // set by the parser where nodes must not be folded one by one

enum ConstClassNo : uint8_t { CC_NONE = 0, CC_ZERO = 1, CC_ONE = 2, CC_OTHER = 3 };

void FoldExpression(ExprNode **slot, bool controlling);
void FoldTree(ExprNode **slot);
// Unsigned char divisions and comparisons of negated or "!" operands are computed in int.
void RetypeByteDivisions(ExprNode *node);
void FoldConstantNode(ExprNode *node);
ExprNode *FoldNodeUnlessSuppressed(ExprNode *node);
// The operation of two constants, computed in `type`.
ExprNode *FoldOperatorOnConstants(uint8_t op, ExprNode *left, ExprNode *right, TypeRec *type);
ConstClassNo ConstantClass(const ExprNode *node);
// X standing for an operation that leaves its value (x | 0, x + 0, x * 1, x / 1): x converted to
// the operation's type, so that the conversion the operation implied stays (i | 0U is unsigned);
// the node itself while that type is still to be chosen (a byte operation of mixed signedness).
ExprNode *IdentityOperand(ExprNode *x, ExprNode *node);
uint16_t ConstantValue16(const ExprNode *tree);
uint32_t ConstantValue24(const ExprNode *tree);
uint32_t ConstantValue32(const ExprNode *tree);
uint8_t InitialiserConstantTest(const ExprNode *tree);
bool RecognizeCompoundAssignment(ExprNode *node);
bool SameExpression(const ExprNode *a, const ExprNode *b);
// Outside contiguous ROM mode: constant parts of addresses move into their base's offset, constant
// parts of number sums join their constant side, and x = x op y becomes x op= y.
void FoldConstantSubtrees(ExprNode **slot);
// The constant parts of the address under an indirection, address-of or pointer conversion move
// into its base's offset; without a base they combine on the right of the address sum.
void FoldIndexIntoBase(ExprNode *node);
// Contiguous ROM mode: byte differences added to pointers, and (x - c1) + c2 with c2 >= c1.
void FoldPointerByteDifference(ExprNode **slot);
void NarrowBitOperation(ExprNode *root);
// n for 2^n from 2 to 32768, else -1.
int Log2Exact(uint32_t value);
