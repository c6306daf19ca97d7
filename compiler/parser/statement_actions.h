// The parser's side of statements: blocks open and close a scope of the symbol table around the
// statement stage's block, and goto and labels use the function's label names.
#pragma once

#include "base/records.h"
#include "parser/statements.h"

// Symbols of the block closed last (kept for tests of the local layout).
extern Symbol *LastClosedBlock;

void OpenBlock();
void CloseBlock();
void GotoStatement(const char *name);
void LabelStatement(const char *name);

void ResetStatementActions();
