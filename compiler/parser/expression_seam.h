// Seam between the parser and the expression stage. The parser's expression actions call these
// operations with the names the expression stage uses. The implementation beside this header is
// a stand-in that builds small trees and evaluates integer constant expressions (what
// declarations need: dimensions, bit-field widths, enumerator values, addresses, sbit bases);
// it checks no expression semantics and generates no code. The expression stage replaces it.
#pragma once
#include <cstdint>

#include "initialiser.h"
#include "tamsk.h"

struct ExprNode;

void AllocExprNodes();
void FreeExprNodes();
void ResetExprPool();
bool ExpressionErrorFlag();

// A constant node (the lexer's numbers and character constants); `suffix` records a written
// suffix (integers 1; floats L 1, F 4).
ExprNode *MakeConstNode(uint32_t value, TypeRec *type, uint8_t suffix);

ExprNode *NameReference(const char *name, bool implicit);
ExprNode *StringLiteral(const char *literal);
ExprNode *UndefinedIdentifierCheck(ExprNode *node);
ExprNode *UnaryOp(int op, ExprNode *operand);
ExprNode *BinaryOp(int op, ExprNode *left, ExprNode *right);
ExprNode *Conditional(ExprNode *cond, ExprNode *a, ExprNode *b);
ExprNode *Cast(ExprNode *node, TypeRec *type, bool explicitCast);
ExprNode *SizeofExpr(ExprNode *node);
ExprNode *SizeofTypeName(TypeRec *type);
ExprNode *Subscript(ExprNode *array, ExprNode *index);
ExprNode *MemberAccess(ExprNode *node, const char *member, bool arrow);
ExprNode *BeginCall(ExprNode *firstArgument);
ExprNode *AppendArgument(ExprNode *list, ExprNode *argument);
ExprNode *EndCall(ExprNode *callee, ExprNode *arguments);

void FoldExpression(ExprNode **slot, bool controlling);
uint16_t ConstantValue16(ExprNode *node);
uint32_t ConstantValue24(ExprNode *node);
// A folded integer constant below zero (as its own type reads it).
bool ConstantIsNegative(ExprNode *node);

// What a folded initialiser expression is: a constant, an address, a string or anything else.
InitValue DescribeInitValue(ExprNode *expr);

// What an sbit expression names: a constant, an SFR, or a variable at a byte offset, with an
// optional '^' position.
enum BitBaseKind { BB_CONSTANT, BB_SFR, BB_VARIABLE, BB_OTHER, BB_ERROR };
struct BitBase {
    BitBaseKind kind;
    uint32_t value;      // constant base
    Symbol *sym;         // SFR or variable
    uint32_t byteOffset; // variable: byte offset written in the expression
    bool hasPos;
    bool posConstant;
    int32_t pos;
};
BitBase DescribeBitBase(ExprNode *expr);

// Type and raw value bits of a constant node (the lexer's tokens).
TypeRec *ConstantType(const ExprNode *node);
uint32_t ConstantBits(const ExprNode *node);
