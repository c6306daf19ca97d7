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
int StatementTop = 0;   // statements opened (may exceed the array; only kinds within it are kept)

// Initialiser being read: brace depth and the number of elements at the outermost level.
Symbol *InitSymbol = nullptr;
int BraceDepth = 0;
uint32_t TopElements = 0;
uint32_t StringElements = 0;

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
    if (StatementTop == 0) return;
    --StatementTop;
    if (StatementTop < kStatementDepth && StatementKinds[StatementTop] == 14) {
        LastClosedBlock = CloseScope();
        BlockLevel = ScopeLevel;
    }
}

void ExpressionStatement(ExprNode *, int) { ResetExprPool(); }
void ReturnStatement(ExprNode *) { ResetExprPool(); }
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
        label->sclass = SC_LABEL;
    }
}

void CaseStatement(ExprNode *) { ResetExprPool(); }
void DefaultStatement() {}
void IfCondition(ExprNode *) { ResetExprPool(); }
void ElseBranch() {}
void SwitchCondition(ExprNode *) { ResetExprPool(); }
void WhileCondition(ExprNode *) { ResetExprPool(); }
void DoCondition(ExprNode *) { ResetExprPool(); }
void ForStatement(ExprNode *, ExprNode *, ExprNode *) {
    Push(7);
    ResetExprPool();
}
void AsmStatement(const char *) {}

void BeginInitialiserData(Symbol *sym) {
    InitSymbol = sym;
    BraceDepth = 0;
    TopElements = 0;
    StringElements = 0;
}

void InitBraceOpen() {
    if (BraceDepth == 1) ++TopElements;
    ++BraceDepth;
}

void InitBraceClose() {
    if (BraceDepth > 0) --BraceDepth;
}

void InitFromExpression(ExprNode *expr) {
    if (BraceDepth == 1) ++TopElements;
    // A string literal that initialises a char array directly sets its length.
    if (BraceDepth == 0 && expr) {
        StringElements = ConstantValue16(SizeofExpr(expr));
    }
}

void EndInitialiserData(Symbol *sym) {
    if (sym != InitSymbol) return;
    TypeRec *t = sym->type;
    if (IsArrayType(t) && t->size == 0) {
        uint32_t count = TopElements;
        if (count == 0 && StringElements && t->base && SizeOfType(t->base) == 1) count = StringElements;
        if (count > 0) t->size = static_cast<uint16_t>(count);
    }
    // The object now has its definition.
    if (!sym->link) sym->link = sym;
    uint32_t size = SizeOfType(sym->type);
    sym->initSize = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
    InitSymbol = nullptr;
}

void ResetStatementSeam() {
    LastClosedBlock = nullptr;
    StatementTop = 0;
    InitSymbol = nullptr;
    BraceDepth = 0;
}
