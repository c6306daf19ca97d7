// The function whose body is being read: its symbol, the source place of its current statement
// and whether it is reentrant. The function definition sets and clears the symbol, the lexer the
// statement's place, the function's entry in the triple generator whether it is reentrant; the
// expression code, the statements and the triple store read them.
#pragma once
#include <cstdint>

#include "base/records.h"

// The state of the function being compiled, shared by the passes that work on one function
// at a time.
struct FunctionState {
    Symbol *function = nullptr; // the function whose body is read and whose triples are made
    uint16_t statementLine = 0; // line of the token that starts the current statement
    uint16_t fileNumber = 0;    // source file number of that line
};
extern FunctionState Func;

extern bool FunctionReentrant; // the open function is reentrant
