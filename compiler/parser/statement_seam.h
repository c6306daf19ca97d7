// Seam between the parser and the statement stage. The parser's statement actions call these
// operations. The implementation beside this header is a stand-in: it opens and closes block
// scopes and enters labels; it generates no code. The statement stage replaces it.
#pragma once
#include <cstdint>

#include "tamsk.h"

struct ExprNode;

// Statement kinds of BeginStatement: 3 while, 4 switch, 6 do, 14 block (for: ForStatement).
void BeginStatement(int kind);
// Symbols of the block closed last (kept for the function's local layout).
extern Symbol *LastClosedBlock;
void EndStatement();
void ExpressionStatement(ExprNode *expr, int mode);
void ReturnStatement(ExprNode *expr);
void BreakStatement();
void ContinueStatement();
void GotoStatement(const char *name);
void LabelStatement(const char *name);
void CaseStatement(ExprNode *expr);
void DefaultStatement();
void IfCondition(ExprNode *cond);
void ElseBranch();
void SwitchCondition(ExprNode *expr);
void WhileCondition(ExprNode *cond);
void DoCondition(ExprNode *cond);
void ForStatement(ExprNode *first, ExprNode *second, ExprNode *third);
void AsmStatement(const char *text);

void ResetStatementSeam();
