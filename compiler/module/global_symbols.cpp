/*
 * Keeps a hash index from names to module-level symbols and answers lookups from it, newest symbol
 * first. Keys and comparisons use the pointer, not the text, so names must be interned before they
 * are entered or looked up.
 */
#include "module/global_symbols.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/arena.h"

Symbol *GlobalSymbols = nullptr;

namespace {

// Module-level symbols by interned name (their `name` and their `plainName`), oldest first. The
// symbol table's buckets keep the module's symbol order; this index keeps lookups fast in large
// modules.
std::unordered_map<const char *, std::vector<Symbol *>> GlobalIndex;

} // namespace

bool ModeAccepts(uint8_t sclass, int mode) {
    switch (mode) {
    case kFindTags: return sclass == SC_TAG;
    case kFindLabels: return sclass == SC_LABEL || sclass == SC_LABELREF;
    case kFindOrdinary:
    case 3: return sclass != SC_TAG && sclass != SC_LABEL && sclass != SC_LABELREF;
    default: return true;
    }
}

void IndexGlobal(Symbol *sym) {
    if (sym->name) GlobalIndex[sym->name].push_back(sym);
    // The pointer test keeps a symbol whose two names are the same from being entered twice.
    if (sym->plainName && sym->plainName != sym->name) GlobalIndex[sym->plainName].push_back(sym);
}

Symbol *FindGlobal(const char *name, int mode) {
    auto it = GlobalIndex.find(name);
    if (it == GlobalIndex.end()) return nullptr;
    const std::vector<Symbol *> &v = it->second;
    for (auto s = v.rbegin(); s != v.rend(); ++s)
        if (ModeAccepts((*s)->sclass, mode) && (*s)->name == name) return *s;
    // Plain names count only after every exact name has failed, so an older exact match beats a
    // newer plain one.
    for (auto s = v.rbegin(); s != v.rend(); ++s)
        if (ModeAccepts((*s)->sclass, mode) && (*s)->plainName == name) return *s;
    return nullptr;
}

Symbol *FindGlobalSymbol(Symbol *sym) {
    const char *name = WrittenName(sym);
    Symbol *s = name ? FindGlobal(name, kFindOrdinary) : nullptr;
    if (s && s->sclass == SC_EXTERN && s->HasDefinition()) s->sclass = SC_PUBLIC;
    return s;
}

Symbol *LookupGlobalName(const char *name) {
    if (!name) return nullptr;
    if (Symbol *s = FindGlobal(name, kFindOrdinary)) return s;
    if (name[0] == '_') {
        const char *rest = name + 1;
        if (*rest == '?') ++rest;
        // A pointer into the middle of an interned name is not a key itself, so the rest is
        // interned first: "_?foo" is looked up as "foo".
        const char *interned = InternName(rest, std::strlen(rest));
        return FindGlobal(interned, kFindOrdinary);
    }
    return nullptr;
}

void ResetGlobalIndex() { GlobalIndex.clear(); }
