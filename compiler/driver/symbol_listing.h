// The symbol-table and module-information sections of the listing.
#pragma once

#include "base/records.h"

// The symbol-table section (SYMBOLS control): every symbol of the module's global list, with
// the parameters and locals of its functions and the members of its structs and unions.
void ListSymbols();
// One symbol (`single`), or the list that starts at it, at the current indent.
void ListSymbolEntry(Symbol *symbol, bool single);
// The module-information section: code, constant and data sizes by memory class.
void ListModuleInfo();
