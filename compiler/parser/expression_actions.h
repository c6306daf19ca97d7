// The parser's side of expressions: names and string literals as expression nodes, the check for
// undefined identifiers, and the readings of folded trees that declarations need (sbit bases,
// initialiser values, negative dimensions). The builders themselves are the expression layer's.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "expressions/call_checks.h"
#include "expressions/const_fold.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "storage/initialiser.h"

// An identifier in an expression; `implicit` when it may be an undeclared function (callee).
ExprNode *NameReference(const char *name, bool implicit);
// A string literal value of the lexer (16-bit count, characters, zero).
ExprNode *StringLiteral(const char *literal);
ExprNode *UndefinedIdentifierCheck(ExprNode *node);

// A folded integer constant below zero (as its own type reads it).
bool ConstantIsNegative(const ExprNode *node);

// What a folded initialiser expression is: a constant, an address, a string or anything else.
InitValue DescribeInitValue(const ExprNode *expr);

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

void ResetExpressionActions();
