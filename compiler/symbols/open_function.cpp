/*
 * Holds the one copy of the open function's state.
 */
#include "symbols/open_function.h"

FunctionState Func;
bool FunctionReentrant = false;
