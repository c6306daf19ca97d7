/*
 * Runs one parse of a module from a known start state. ResetParser comes first, so nothing from an
 * earlier module reaches the grammar, and the keyword table and expression nodes are set up before
 * yyparse needs them.
 */
#include "parser/parse_pass.h"

#include "expressions/call_checks.h"
#include "grammar.hpp"
#include "module/segments.h"
#include "parser/debug_types.h"
#include "parser/declarations.h"
#include "parser/expression_actions.h"
#include "parser/function_decl.h"
#include "parser/lexer.h"
#include "parser/statement_actions.h"
#include "parser/statements.h"
#include "parser/struct_enum.h"
#include "storage/initialiser.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "triples/function_entry.h"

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
    ResetSpecifierRuns();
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
    // The result is held back so that the expression nodes are released on a failed parse as well.
    int result = yyparse();
    FreeExprNodes();
    return result;
}
