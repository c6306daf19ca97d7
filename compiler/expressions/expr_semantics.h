// Expression semantics called by the parser while it reduces an expression: names, sizeof,
// members, subscripts, unary and two-operand operators, assignments, comparisons and casts.
#pragma once
#include <cstdint>

#include "base/records.h"

// Parser states that decide how operands decay (static initialisers, call results).
extern bool InStaticInitialiser;
extern bool CallResultFlag;

struct AddressClass {
    uint8_t space;
    uint8_t sizeClass; // 1 one-byte, 2 two-byte, 3 generic pointer
};
AddressClass PointerClassOfAddress(const ExprNode *node);
// A pointer type to `target` of the size of an address class (a generic one for class 0 or 3).
TypeRec *PointerOfClass(TypeRec *target, AddressClass cls);
inline constexpr AddressClass kGenericAddressClass = {0, 3};

ExprNode *MakeIntConstant(uint32_t value, TypeRec *type);
ExprNode *MakeValueOf(ExprNode *address, TypeRec *type);
ExprNode *SizeofExpr(ExprNode *node);
ExprNode *SizeofTypeName(TypeRec *type);
ExprNode *MemberAccess(ExprNode *left, const char *member, bool arrow);
ExprNode *Subscript(ExprNode *array, ExprNode *index);
ExprNode *UnaryOp(uint8_t op, ExprNode *operand);
ExprNode *AddressOf(ExprNode *node);
ExprNode *Indirection(ExprNode *node);
ExprNode *IncDec(ExprNode *node, uint8_t op);
ExprNode *DecayOperand(ExprNode *node);
ExprNode *FunctionToPointer(ExprNode *node);
ExprNode *Cast(ExprNode *node, TypeRec *type, bool explicitCast);
// The address of a returned structure, checked against the function's return type.
ExprNode *StructReturnValue(ExprNode *node, TypeRec *returnType);

ExprNode *BinaryOp(uint8_t op, ExprNode *left, ExprNode *right);
ExprNode *Conditional(ExprNode *condition, ExprNode *thenPart, ExprNode *elsePart);
void LargerOperandType(ExprNode *node);
void BalanceCharOperand(ExprNode *node);
bool CheckStructOperands(const ExprNode *a, const ExprNode *b, uint8_t op);
