// Entry of the parser for the parse pass: prepares the lexer, the predefined types and the
// declaration state, then runs the grammar over the expanded text.
#pragma once

// Every module of the parser back to its start state (start of the pass; tests).
void ResetParser();
// Parses the module: keywords, expression nodes, yyparse. Returns yyparse's result (0 accepted).
int ParseModule();
