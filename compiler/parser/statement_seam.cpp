/*
 * Keeps scopes and labels in step with the parser and emits no code. Statements form a stack of
 * kinds, where a block (14) opens a scope on entry and closes it on exit. Actions that receive
 * expressions just reset the expression pool, and gotos and labels only enter names.
 */
#include "statement_seam.h"

#include "arena.h"
#include "expression_seam.h"
#include "lexer.h"
#include "source_position.h"
#include "symbol_table.h"
#include "types.h"

Symbol *LastClosedBlock = nullptr;

namespace {

constexpr int kStatementDepth = 256;
int StatementKinds[kStatementDepth];
int StatementTop = 0; // statements opened (may exceed the array; only kinds within it are kept)

void Push(int kind) {
    if (StatementTop < kStatementDepth) StatementKinds[StatementTop] = kind;
    ++StatementTop;
}

} // namespace

void BeginStatement(int kind) {
    Push(kind);
    if (kind == 14) {
        OpenScope();
        BlockLevel = ScopeLevel;
    }
}

void EndStatement() {
    // An unmatched end is ignored, so the count cannot go below zero.
    if (StatementTop == 0) return;
    // Decremented first, because the top entry is at count minus one: with one statement open, its
    // kind is at index 0.
    --StatementTop;
    if (StatementTop < kStatementDepth && StatementKinds[StatementTop] == 14) {
        LastClosedBlock = CloseScope();
        BlockLevel = ScopeLevel;
    }
}

void ExpressionStatement(ExprNode *, int) {
    ResetExprPool();
}
void ReturnStatement(ExprNode *) {
    ResetExprPool();
}
void BreakStatement() {}
void ContinueStatement() {}

void GotoStatement(const char *name) {
    if (!LookupLabel(name)) DefineLabel(MakeSymbol(SC_LABELREF, name, nullptr));
}

void LabelStatement(const char *name) {
    Symbol *label = LookupLabel(name);
    if (!label) {
        DefineLabel(MakeSymbol(SC_LABEL, name, nullptr));
    } else if (label->sclass == SC_LABELREF) {
        // The symbol entered by an earlier goto becomes the definition in place.
        label->sclass = SC_LABEL;
    }
}

void CaseStatement(ExprNode *) {
    ResetExprPool();
}
void DefaultStatement() {}
void IfCondition(ExprNode *) {
    ResetExprPool();
}
void ElseBranch() {}
void SwitchCondition(ExprNode *) {
    ResetExprPool();
}
void WhileCondition(ExprNode *) {
    ResetExprPool();
}
void DoCondition(ExprNode *) {
    ResetExprPool();
}
void ForStatement(ExprNode *, ExprNode *, ExprNode *) {
    // Pushes its own entry, so EndStatement closes the loop without a BeginStatement call.
    Push(7);
    ResetExprPool();
}
void AsmStatement(const char *) {}

void ResetStatementSeam() {
    LastClosedBlock = nullptr;
    StatementTop = 0;
}
