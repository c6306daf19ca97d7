#include "parse_pass.h"

#include "debug_types.h"
#include "declarations.h"
#include "expression_seam.h"
#include "function_decl.h"
#include "grammar.hpp"
#include "initialiser.h"
#include "lexer.h"
#include "segments.h"
#include "statement_seam.h"
#include "struct_enum.h"
#include "symbol_table.h"
#include "types.h"

void ResetParser() {
    InitPredefinedTypes();
    ResetSymbolTable();
    ResetDeclarations();
    ResetStructEnum();
    ResetFunctionDecl();
    ResetStatementSeam();
    ResetLexer();
    ResetSegments();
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
