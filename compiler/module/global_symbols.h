// The module's global symbols as the back end finds them: the index of module-level names that
// the parser's symbol table fills while it declares them, the lookups in it, and the list of the
// module's global symbols built at the end of the parse pass.
#pragma once
#include <cstdint>

#include "base/records.h"

// Lookup modes of FindInChain / LookupName.
enum FindMode { kFindOrdinary = 0, kFindTags = 1, kFindLabels = 2, kFindAll = 4 };

// The module's global symbol list, built from GlobalSymbolList at the end of the parse pass.
extern Symbol *GlobalSymbols;

// Whether a lookup of the mode finds a symbol of the storage class.
bool ModeAccepts(uint8_t sclass, int mode);
// Enters a module-level symbol under its interned name and its plain name.
void IndexGlobal(Symbol *sym);
// The newest module-level symbol of the mode named `name` (interned), or else whose plainName is
// `name`.
Symbol *FindGlobal(const char *name, int mode);
// The module-level symbol of the symbol's written name; an external one that has a definition
// becomes public.
Symbol *FindGlobalSymbol(Symbol *sym);
// The module-level symbol named `name`, or for a name with a leading '_' (or "_?") the one named
// without it.
Symbol *LookupGlobalName(const char *name);
// The index back to empty (with the symbol table).
void ResetGlobalIndex();
