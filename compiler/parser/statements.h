// Statements inside a function body: the stack of open statements, break and continue labels,
// conditions, switch tables, returns and inline assembler, each turned into triples.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "expressions/one_bit_fields.h"

enum StatementKind : uint16_t { SK_FOR = 2, SK_WHILE = 3, SK_SWITCH = 4, SK_DO = 6, SK_BLOCK = 14 };

struct CaseEntry {
    uint32_t value;
    uint16_t label;
    CaseEntry *next;
};

struct StatementContext {
    CaseEntry *cases;
    CaseEntry *unmatched;  // switch: labels no value of a char selector reaches (case 256)
    TypeRec *selectorType; // switch
    ExprNode *step;        // for: private copy of the third expression
    int16_t caseCount;
    uint16_t kind;
    int16_t savedBreak;
    int16_t savedContinue;
    int16_t anchor;        // top label (for, do), SWITCH index, BLOCK begin index
    uint16_t defaultFlag;  // switch: a default was seen; for: line of the first expression
    uint16_t defaultLabel; // switch; for: line of the condition
    uint16_t stepLine;     // for: line of the third expression
};

constexpr int kStatementStackSize = 80; // entry 0 is the base: 79 open statements

extern int16_t BreakLabel;
extern int16_t ContinueLabel;
extern bool ReturnValueSeen;

void ResetStatementStack();
int StatementDepth();
void SetReturnType(TypeRec *functionType);

void BeginStatement(uint16_t kind);
// Ends the innermost statement; a block's symbols (its closed scope) then get their homes.
void EndStatement(Symbol *blockSymbols = nullptr, uint8_t blockLevel = 0);
// Error 267 for an old-style definition whose parameters cannot be passed as the prototype says.
void CheckPrototypeStyle(const Symbol *function);
// Folds a full expression and rewrites it for triple generation; `use` says how its value is used,
// `controlling` that a void expression is error 218 (a condition or a switch selector).
ExprNode *PrepareExpression(ExprNode *expression, RootUse use, bool controlling);
void ExpressionStatement(ExprNode *expression, int depth);
void CheckNoEffect(const ExprNode *expression);
void GenCondJump(ExprNode *condition, uint16_t label, bool jumpIfTrue);

// if: the false label of the condition; else: the end label; both placed by the caller's end.
uint16_t IfCondition(ExprNode *condition);
uint16_t ElsePart(uint16_t falseLabel);
void EndIf(uint16_t label);
void WhileCondition(ExprNode *condition);
void DoWhileCondition(ExprNode *condition);
void ForStatement(ExprNode *first, ExprNode *second, ExprNode *third);
void BeginSwitch(ExprNode *selector);
void CaseStatement(ExprNode *expression);
void DefaultStatement();
void BreakStatement();
void ContinueStatement();
void ReturnStatement(ExprNode *expression);
// At the end of a function that owes a value: warning 173 unless a return gave one or a return
// without one reported it.
void WarnMissingReturn();
void AsmStatement(const char *text);
void InitialiserStatement(ExprNode *expression, uint16_t line);
