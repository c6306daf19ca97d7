#include "parse_pass.h"

#include "call_checks.h"
#include "debug_types.h"
#include "declarations.h"
#include "expression_actions.h"
#include "function_decl.h"
#include "function_entry.h"
#include "grammar.hpp"
#include "initialiser.h"
#include "lexer.h"
#include "segments.h"
#include "statement_actions.h"
#include "statements.h"
#include "struct_enum.h"
#include "symbol_table.h"
#include "types.h"

void ResetParser() {
    InitPredefinedTypes();
    InitDeclarationTypes();
    ResetExpressionActions();
    ResetSymbolTable();
    ResetDeclarations();
    ResetStructEnum();
    ResetFunctionDecl();
    ResetStatementActions();
    ResetStatementStack();
    ResetCallStack();
    ResetLexer();
    ResetSegments();
    ResetFunctionEntry();
    ResetInitialisers();
    ResetDebugTypes();
    InFunctionBody = false;
}

int ParseModule() {
    ResetParser();
    InitKeywords();
    AllocExprNodes();
    int result = yyparse();
    FreeExprNodes();
    return result;
}
