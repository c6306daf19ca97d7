/*
 * Keeps the names of a module: module-level symbols in hash buckets and a global index,
 * block-level ones in a chain for each open scope. A lookup goes from the innermost scope outwards
 * to level 0. Module-level declarations pass through DeclareGlobal, which merges a redeclaration
 * into the record already entered, so pointers to that record stay good. The scopes also lay out
 * automatic storage: an opened block continues at its parent's size, and closing it raises the
 * function's maximum. Names are compared by pointer and therefore must be interned.
 */
#include "symbols/symbol_table.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "module/segments.h"
#include "symbols/intrinsics.h"
#include "symbols/open_function.h"
#include "symbols/types.h"
#include "target/core.h"

int ScopeLevel = 0;
ScopeRecord Scopes[kScopeLevels];
// The largest automatic size that a scope of the function reached; CloseScope and
// ExpressionObjects::Declare raise it.
uint32_t FunctionAutoMax = 0;
uint16_t FunctionBitMax = 0;
uint8_t CurrentFunctionModel = 0;
bool ParamCompareOn = true;
Symbol *PendingFirst = nullptr;
Symbol *PendingLast = nullptr;
Symbol *MemberCursor = nullptr;

namespace {

// Chains linked through Symbol::next with the newest symbol first.
Symbol *Buckets[kGlobalBuckets];
unsigned CurHash = 0;
// Under ORDER the module-level symbols are still hashed for lookups; this list keeps their
// declaration order for GlobalSymbolList.
std::vector<Symbol *> OrderList;
// Blocks opened beyond the scope limit; CloseScope lets as many closing braces pass before it
// closes a real scope again.
int IgnoredBraces = 0;
// Nesting of CompatibleTypes calls: its outermost level is more lenient than the levels below.
int CompareDepth = 0;

void NameError(int number, const char *name, const char *text) { ReportNameError(number, name, text); }
void NameWarning(int number, const char *name, const char *text) { ReportNameWarning(number, name, text, 0); }
// Pointer comparison: a name with equal text that was not interned does not match.
bool Matches(const Symbol *s, const char *name) { return s->name == name || s->plainName == name; }

Symbol *LookupModuleLevel(const char *name, int mode) {
    if (!name) return nullptr;
    HashName(name);
    return FindGlobal(name, mode);
}

bool IsBitType(const TypeRec *t) { return t && t->kind == TK_BIT; }

// The low five bits of a descriptor are the number of parameters. An old list with an ellipsis
// accepts a new one with at least as many, so (int, ...) goes with two parameters but not with
// none. A wrong length is an error in a definition and a warning in a declaration.
void CheckParameterLists(Symbol *oldSym, Symbol *newSym, bool newIsDefinition) {
    TypeRec *ot = oldSym->type, *nt = newSym->type;
    uint8_t od = ParamDescriptor(ot), nd = ParamDescriptor(nt);
    bool match;
    if (od == kNoProtoDescriptor)
        match = true;
    else if (od == kVoidDescriptor)
        // An empty list without a prototype (void f() {...}) has no parameters either; its
        // descriptor, 32, is no variadic list of none.
        match = nd == kNoProtoDescriptor || ((nd & 0x1F) == 0 && !(nd & kEllipsisFlag));
    else if (od & kEllipsisFlag)
        match = (nd & 0x1F) >= (od & 0x1F);
    else
        match = od == nd || (nd == kNoProtoDescriptor);
    if (!match) {
        if (newIsDefinition)
            NameError(236, NameOf(newSym), "different length of parameter lists");
        else
            NameWarning(236, NameOf(newSym), "different length of parameter lists");
    } else if (ParamCompareOn && od < kNoProtoDescriptor && od == nd) {
        // Types are compared pair by pair when both lists are prototypes with equal descriptors; a
        // difference is a warning, and the merge goes on.
        Symbol *a = ot->members, *b = nt->members;
        for (int n = 1; n <= (od & 0x1F) && a && b; ++n, a = a->next, b = b->next) {
            if (!CompatibleTypes(a->type, b->type)) {
                char text[64];
                std::snprintf(text, sizeof text, "parameter %d: different types", n);
                NameWarning(235, NameOf(newSym), text);
            }
        }
    }
    // A function first declared static stays static when a later declaration leaves the word out.
    if (oldSym->sclass == SC_STATIC) newSym->sclass = SC_STATIC;
}

bool HasBody(const Symbol *s) { return s->Has(SATTR_HAS_BODY); }

// Answers true to keep the old record, false to copy the new one over it.
bool MergeFunctionRedeclaration(Symbol *o, Symbol *n) {
    if (o == n) return true;
    if (o->type && n->type) {
        // Whichever declaration has `parm251` hands it to the other, so the result is the same
        // whichever record is kept; when both have it, the old one wins.
        if (o->type->parm251) n->type->parm251 = o->type->parm251;
        if (n->type->parm251) o->type->parm251 = n->type->parm251;
    }
    bool oSys = o->Has(SATTR_SYSCALL), nSys = n->Has(SATTR_SYSCALL);
    bool oAcc = o->Has(SATTR_ACC), nAcc = n->Has(SATTR_ACC);
    if (oSys && nSys && o->sysVector != n->sysVector) {
        NameError(256, NameOf(n), "different _syscall_ attributes");
        n->sysVector = o->sysVector;
        return true;
    }
    // When one declaration has `_acc_` and the other has not, the value is copied across, so both
    // records agree before one of them is chosen.
    if (oAcc != nAcc) {
        Symbol *without = oAcc ? n : o, *with = oAcc ? o : n;
        without->Set(SATTR_ACC);
        without->accValue = with->accValue;
    } else {
        if (nSys && !oSys) {
            o->Set(SATTR_SYSCALL);
            o->sysVector = n->sysVector;
        } else if (oSys != nSys || o->sysVector != n->sysVector) {
            NameError(256, NameOf(n), "different _syscall_ attributes");
        }
        if (oAcc && o->accValue != n->accValue) {
            if (HasBody(o) || HasBody(n))
                ReportNameWarning(256, NameOf(n), "_acc_ value ignored", 1);
            else {
                NameError(256, NameOf(n), "different _acc_ value");
                return true;
            }
        }
    }
    if (!CompatibleTypes(o->type, n->type)) {
        // The types differ, but bit 0x80 of the models agrees and the low seven bits do not:
        // models 0x80 and 0x82 give 0x02, hence the message about the memory model. Other
        // differences are plain redefinitions.
        if (o->type && n->type && IsFunctionKind(o->type->kind) && IsFunctionKind(n->type->kind) &&
            ((o->type->model ^ n->type->model) & 0x80) == 0 && ((o->type->model ^ n->type->model) & 0x7F) != 0)
            NameError(256, NameOf(n), "conflicting memory model");
        else
            NameError(231, NameOf(n), "redefinition");
        return true;
    }
    // With no body so far, a new record with a body answers false, and DeclareModuleLevel copies
    // it over the old one.
    if (!HasBody(o)) {
        CheckParameterLists(o, n, HasBody(n));
        return !HasBody(n);
    }
    // After a body, a further declaration is accepted as long as it has no body itself and is
    // extern or public.
    if (!HasBody(n) && (n->sclass == SC_EXTERN || n->sclass == SC_PUBLIC)) {
        CheckParameterLists(o, n, false);
        return true;
    }
    NameError(237, NameOf(n), "function already has a body");
    return true;
}

// Folds the new declaration of an object into the old record, which stays the one in the table.
// What is allowed depends on the old class; after an error the function mostly returns before
// taking over the definition.
void MergeRedeclaration(Symbol *o, Symbol *n) {
    const char *name = NameOf(n);
    if (o->Has(SA_AT)) {
        if (!n->Has(SA_AT) || n->absAddr != o->absAddr) NameError(231, name, "redefinition");
    } else if (n->Has(SA_AT)) {
        // An address given in a later declaration is taken over by the old record, which had none.
        o->Set(SA_AT);
        o->offset = n->offset;
        o->absAddr = n->absAddr;
    }
    const bool bdata = n->Has(SK_BIT_ADDRESSABLE);
    // An old extern is left out here because its case below compares the spaces itself, with error
    // 185 and an exception for bits.
    if (o->mspace && n->mspace && o->mspace != n->mspace && !(o->sclass == SC_EXTERN)) {
        n->mspace = o->mspace;
        NameError(231, name, "redefinition");
        return;
    }
    // Arrays of different size conflict when both sizes are known: `a[]` followed by `a[5]`
    // passes, `a[4]` followed by `a[5]` does not.
    bool compatible =
        CompatibleTypes(o->type, n->type) && !(IsArrayType(o->type) && IsArrayType(n->type) && o->type->size &&
                                               n->type->size && o->type->size != n->type->size);
    switch (o->sclass) {
    case SC_STATIC:
        // A static object may be declared again, but not by another static declaration once it has
        // a definition.
        if (!compatible || (o->HasDefinition() && n->sclass == SC_STATIC)) {
            NameError(231, name, "redefinition");
            return;
        }
        if (bdata) o->Set(SK_BIT_ADDRESSABLE);
        break;
    case SC_PUBLIC:
        if (!compatible || n->sclass == SC_STATIC) {
            NameError(231, name, "redefinition");
            return;
        }
        if (bdata) o->Set(SK_BIT_ADDRESSABLE);
        // An existing definition is kept; the new one fills the gap when there is none.
        if (!o->HasDefinition()) {
            o->CopyDefinition(n);
            o->initSize = n->initSize;
        }
        if (IsBitType(o->type)) o->bitOffset = n->bitOffset;
        return;
    case SC_EXTERN:
        if (!compatible) NameWarning(231, name, "redefinition");
        if (o->mspace && n->mspace && o->mspace != n->mspace && !IsBitType(o->type) && !IsBitType(n->type))
            NameError(185, name, "different memory space");
        if (o->type && n->type && ((o->type->qual ^ n->type->qual) & 3) && !o->HasDefinition() && o->mspace == MS_HDATA)
            NameError(185, name, "different const/volatile specifiers");
        // Must come before the type is taken over below: the old type then replaces the new one,
        // so the const or volatile of the extern declaration is kept.
        if (o->type && (o->type->qual & 3)) n->type = o->type;
        // The record takes the new class, so an extern object that is then defined as public
        // becomes public.
        o->sclass = n->sclass;
        // An array declared without size takes the size of its definition.
        if (compatible || !o->type) o->type = n->type;
        if (n->mspace) o->mspace = n->mspace;
        if (n->declSpace) o->declSpace = n->declSpace;
        if (bdata) o->Set(SK_BIT_ADDRESSABLE);
        break;
    default: NameError(231, name, "redefinition"); return;
    }
    // Reached by the static and extern cases; the public case has done its own copying and
    // returned.
    if (!o->HasDefinition()) o->CopyDefinition(n);
    if (!o->initSize) o->initSize = n->initSize;
    if (IsBitType(o->type)) {
        o->bitOffset = n->bitOffset;
        o->bitBase = n->bitBase;
    }
}

// Chooses a space by size for an object without a declared one. With limits 4, 0 and 100 a 2-byte
// object goes to DATA, a 50-byte one to XDATA and a 200-byte one to HDATA. A limit of 0 skips its
// space, and with all three at 0 the space stays as it was. Objects of unknown size are left
// alone.
void HoldPlacement(Symbol *s) {
    if (!TargetCore().HasWordRegisters() || s->declSpace || s->sclass == SC_SFR || s->mspace < 1 || s->mspace > 4)
        return;
    uint32_t size = SizeOfType(s->type);
    if (size == 0) return;
    const uint8_t spaces[3] = {MS_DATA, MS_EDATA, MS_XDATA};
    bool anySet = false;
    for (int i = 0; i < 3; ++i) {
        if (Opt.hold[i] == 0) continue;
        anySet = true;
        if (size <= Opt.hold[i]) {
            s->mspace = spaces[i];
            return;
        }
    }
    if (anySet) s->mspace = MS_HDATA;
}

} // namespace

const char *NameOf(const Symbol *s) {
    const char *name = WrittenName(s);
    return name ? name : "<unnamed>";
}

// The externs of a block are module-level symbols whose `next` already serves the hash chain, so
// they sit in a separate list, searched after the block's own symbols.
Symbol *LookupAtLevel(int level, const char *name, int mode) {
    if (level == 0) return FindGlobal(name, mode);
    if (Symbol *s = FindInChain(Scopes[level].first, name, mode)) return s;
    for (Symbol *s : Scopes[level].externs)
        if (ModeAccepts(s->sclass, mode) && Matches(s, name)) return s;
    return nullptr;
}

// Parameter descriptor of a function type: the first parameter's list byte, 32 when none.
uint8_t ParamDescriptor(const TypeRec *fn) {
    if (!fn || !fn->members) return kNoProtoDescriptor;
    return fn->members->intOrArgs;
}

// The sum wraps at 16 bits and characters count as signed, so the remainder can be negative;
// adding the bucket count brings it back into range. The name must not be null.
unsigned HashName(const char *name) {
    int16_t sum = 0;
    for (const char *p = name; *p; ++p) sum = static_cast<int16_t>(sum + static_cast<signed char>(*p));
    int h = sum % kGlobalBuckets;
    if (h < 0) h += kGlobalBuckets;
    CurHash = static_cast<unsigned>(h);
    return CurHash;
}

// Two passes, so that an exact match on `name` anywhere in the chain wins over an earlier symbol
// that matches by its plain name.
Symbol *FindInChain(Symbol *chain, const char *name, int mode) {
    for (Symbol *s = chain; s; s = s->next)
        if (ModeAccepts(s->sclass, mode) && s->name == name) return s;
    for (Symbol *s = chain; s; s = s->next)
        if (ModeAccepts(s->sclass, mode) && Matches(s, name)) return s;
    return nullptr;
}

Symbol *LookupName(const char *name, int mode) {
    if (!name) return nullptr;
    HashName(name);
    for (int level = ScopeLevel; level >= 0; --level) {
        if (Symbol *s = LookupAtLevel(level, name, mode)) return s;
        // Between the outermost block and the module level comes the chain of scope record 0,
        // which LookupAtLevel(0) does not search because it asks the global index.
        if (level == 1)
            if (Symbol *s = FindInChain(Scopes[0].first, name, mode)) return s;
    }
    return nullptr;
}

// Enters a symbol at the current level without looking for duplicates; callers do that first. A
// caller that wants another level sets ScopeLevel around the call.
void InsertSymbol(Symbol *sym) {
    if (sym->sclass == SC_EXTERN && !(sym->type && IsFunctionKind(sym->type->kind)) && !sym->Has(SA_AT))
        sym->offset = 0;
    if (ScopeLevel > 0) {
        ScopeRecord &r = Scopes[ScopeLevel];
        sym->next = nullptr;
        sym->level = static_cast<uint8_t>(ScopeLevel);
        // Appending keeps a block's symbols in declaration order, the order of the list that
        // CloseScope answers.
        if (r.last)
            r.last->next = sym;
        else
            r.first = sym;
        r.last = sym;
        r.hasSymbols = true;
        return;
    }
    // Hashes the name again, since an earlier lookup may have left the bucket of a different name
    // in CurHash.
    HashName(WrittenName(sym));
    sym->next = Buckets[CurHash];
    Buckets[CurHash] = sym;
    IndexGlobal(sym);
    if (Opt.orderKept) OrderList.push_back(sym);
}

// Looks at the current level alone, so a block may reuse an outer tag. A duplicate is reported and
// not entered; the first tag stays.
void DeclareTag(Symbol *tag) {
    HashName(tag->name);
    if (LookupAtLevel(ScopeLevel, tag->name, kFindTags)) {
        ReportNameError(226, tag->name, "duplicate struct/union/enum tag");
        return;
    }
    InsertSymbol(tag);
}

// Gives a type even after an error, so callers can go on: int for an unknown tag, the tag's own
// type for one of the wrong kind.
TypeRec *LookupTag(const char *name, uint8_t kind) {
    Symbol *tag = LookupName(name, kFindTags);
    if (Opt.browse && tag) BrowseTag(name, CurLine, false);
    if (!tag || !tag->type) {
        ReportNameError(230, name, "unknown struct/union/enum tag");
        return IntType;
    }
    TypeRec *t = tag->type;
    if (t->kind != kind) {
        const char *text = kind == TK_UNION    ? "not a union tag"
                           : kind == TK_STRUCT ? "not a struct tag"
                                               : "not an enum tag";
        ReportNameError(kind == TK_UNION ? 227 : kind == TK_STRUCT ? 228 : 229, name, text);
    }
    if (t->kind == TK_ENUM && t->members) {
        // An enum is represented by its member's integer type. The copy keeps the flag and the
        // link to the enum off the shared type record.
        TypeRec *copy = CopyType(t->members->type);
        copy->extraFlags |= 2;
        copy->base = t;
        return copy;
    }
    return t;
}

// An inner block may hide an outer name; a second use at the same level is reported and the first
// symbol stays.
void DeclareName(Symbol *sym) {
    HashName(sym->name);
    if (Symbol *old = LookupAtLevel(ScopeLevel, sym->name, kFindOrdinary)) {
        (void)old;
        ReportNameError(231, sym->name, "redefinition");
        return;
    }
    InsertSymbol(sym);
}

// Labels belong to the whole function, so one in a nested block is entered at level 1, where
// LookupLabel searches.
void DefineLabel(Symbol *label) {
    int saved = ScopeLevel;
    ScopeLevel = ScopeLevel > 0 ? 1 : 0;
    InsertSymbol(label);
    ScopeLevel = saved;
}

Symbol *LookupLabel(const char *name) {
    if (ScopeLevel < 1) return nullptr;
    return FindInChain(Scopes[1].first, name, kFindLabels);
}

// A symbol still of class SC_LABELREF when the function closes is a reference without its label.
void CheckLabels(Symbol *list) {
    for (Symbol *s = list; s; s = s->next)
        if (s->sclass == SC_LABELREF) ReportNameError(233, s->name, "undefined label");
}

// A block starts at its parent's size, so neighbouring blocks share storage: with 6 bytes in the
// parent, blocks of 4 and 10 bytes both start at offset 6, and the maximum becomes 16. Past the
// limit no scope is opened, and the names of that block go into the current one.
void OpenScope() {
    if (ScopeLevel >= kMaxScopeLevel) {
        ReportError(234, "'{', scope stack overflow(31)");
        ++IgnoredBraces;
        return;
    }
    ScopeRecord &parent = Scopes[ScopeLevel];
    ++ScopeLevel;
    ScopeRecord &r = Scopes[ScopeLevel];
    r.first = r.last = nullptr;
    r.hasSymbols = false;
    r.externs.clear();
    r.autoSize = parent.autoSize;
    r.bitCount = parent.bitCount;
}

// Answers the symbols of the closed scope, or null for a brace that OpenScope ignored. The maxima
// are taken first, because the next scope opened at this level overwrites the sizes.
Symbol *CloseScope() {
    if (IgnoredBraces > 0) {
        --IgnoredBraces;
        return nullptr;
    }
    if (ScopeLevel == 0) return PendingFirst;
    ScopeRecord &r = Scopes[ScopeLevel];
    Symbol *list = r.first;
    if (r.autoSize > FunctionAutoMax) FunctionAutoMax = r.autoSize;
    if (r.bitCount > FunctionBitMax) FunctionBitMax = r.bitCount;
    // Labels are checked at level 1, once the whole function has been read and forward jumps have
    // had their chance.
    if (ScopeLevel == 1) CheckLabels(list);
    r.first = r.last = nullptr;
    r.hasSymbols = false;
    r.externs.clear();
    --ScopeLevel;
    return list;
}

// Links the symbols through `next`, the field the buckets use, so afterwards the chain of one
// bucket can run on into the symbols of others. The order is that of declaration under ORDER,
// otherwise bucket by bucket.
Symbol *GlobalSymbolList() {
    Symbol *head = nullptr, *tail = nullptr;
    auto append = [&](Symbol *s) {
        if (tail)
            tail->next = s;
        else
            head = s;
        tail = s;
    };
    if (Opt.orderKept) {
        for (Symbol *s : OrderList) append(s);
    } else {
        for (int b = 0; b < kGlobalBuckets; ++b) {
            Symbol *s = Buckets[b];
            while (s) {
                Symbol *next = s->next;
                append(s);
                s = next;
            }
        }
    }
    if (tail) tail->next = nullptr;
    return head;
}

// Concerns const objects on cores with extended addressing. Filling in `declSpace` also makes
// HoldPlacement leave the object where it is, which is why DeclareModuleLevel calls this one
// first.
void MarkConstPlacement(Symbol *sym) {
    if (!TargetCore().ExtendedAddressing() || !sym->type || !(sym->type->qual & 1)) return;
    if (sym->sclass == SC_AUTO && sym->mspace == MS_XDATA) return;
    if (!sym->declSpace) sym->declSpace = sym->mspace;
    if (sym->declSpace == MS_XDATA && Opt.xcRom) sym->Set(SF_XCROM_CONST);
    if (sym->declSpace == MS_HDATA) sym->Set(SF_FAR_CONST);
}

// Completes a struct or union used before its members were known. Changed types are copied, along
// with the function, array and pointer types leading to them, so the caller must store the answer.
TypeRec *ResolveIncompleteTags(TypeRec *type, bool report) {
    if (!type) return nullptr;
    if (IsFunctionKind(type->kind) || IsPointerKind(type->kind)) {
        // Behind a real pointer an unknown tag is not reported, since a pointer to an incomplete
        // type is legal; arrays and functions pass `report` on.
        TypeRec *base = ResolveIncompleteTags(type->base, IsPointerKind(type->kind) && !type->isArray ? false : report);
        if (base != type->base) {
            TypeRec *copy = CopyType(type);
            copy->base = base;
            return copy;
        }
        return type;
    }
    if (IsStructOrUnion(type) && type->size == 0 && !type->members && type->tagName) {
        Symbol *tag = LookupName(type->tagName, kFindTags);
        if (tag && tag->type && tag->type->members) {
            TypeRec *copy = CopyType(type);
            copy->size = tag->type->size;
            copy->members = tag->type->members;
            return copy;
        }
        if (!tag && report) ReportNameError(230, type->tagName, "unknown struct/union/enum tag");
    }
    return type;
}

// Bits are numbered by their own counter and use no bytes. Other objects take the current size as
// offset: at size 4 a 2-byte object gets offset 4 and the size becomes 6.
void AllocateAuto(Symbol *sym) {
    if (sym->sclass != SC_AUTO) return;
    ScopeRecord &r = Scopes[ScopeLevel];
    // Runs before the offset is given: a reentrant function's automatic objects in DATA are moved
    // to IDATA.
    if ((CurrentFunctionModel & kModelReentrant) && sym->mspace == MS_DATA) sym->mspace = MS_IDATA;
    if (sym->type && sym->type->kind == TK_BIT) {
        sym->offset = r.bitCount++;
        return;
    }
    sym->offset = static_cast<uint16_t>(r.autoSize);
    r.autoSize += SizeOfType(sym->type);
}

// Remembers the size of the block, and the destructor puts it back, so the temporaries of the next
// expression use the same bytes again.
ExpressionObjects::ExpressionObjects() : level_(ScopeLevel), blockSize_(Scopes[ScopeLevel].autoSize) {}

ExpressionObjects::~ExpressionObjects() { Scopes[level_].autoSize = blockSize_; }

Symbol *ExpressionObjects::Declare(TypeRec *type, const char *name) {
    Symbol *sym = MakeSymbol(SC_AUTO, InternName(name, std::strlen(name)), type);
    sym->mspace = DefaultSpaceOfModel(CurrentFunctionModel);
    sym->Set(SU_REFERENCED);
    sym->declLine = CurLine;
    ScopeRecord &r = Scopes[level_];
    AllocateAuto(sym);
    // The maximum is raised at once, because the destructor has reset the size before CloseScope
    // could see it.
    FunctionAutoMax = std::max(FunctionAutoMax, r.autoSize);
    InsertSymbol(sym);
    return sym;
}

// Gives the next free offset without claiming it: the counters do not move, so the next object
// allocated gets the same offset.
void PlaceAuto(Symbol *sym) {
    ScopeRecord &r = Scopes[ScopeLevel];
    sym->offset = static_cast<uint16_t>(sym->type && sym->type->kind == TK_BIT ? r.bitCount : r.autoSize);
}

// Tests the address of the last byte against the limit of the space: in DATA one byte at 0x7F
// passes, two bytes end at 128 and fail. Functions, bits and objects with a definition cannot have
// an address at all.
void CheckAbsoluteRange(Symbol *sym) {
    const char *name = NameOf(sym);
    if (sym->HasDefinition() || (sym->type && (IsFunctionKind(sym->type->kind) || sym->type->kind == TK_BIT))) {
        ReportNameError(274, name, "absolute specifier illegal");
        return;
    }
    uint32_t addr = static_cast<uint32_t>(sym->absAddr);
    uint32_t size = SizeOfType(sym->type);
    // 64-bit arithmetic keeps a high address plus the size from wrapping round to a small number.
    // An unknown size counts as one byte.
    uint64_t last = static_cast<uint64_t>(addr) + (size ? size : 1) - 1;
    bool ok = true;
    switch (sym->mspace) {
    case MS_IDATA: ok = last < 256; break;
    case MS_DATA:
        ok = last < 128;
        // Bit-addressable data lives in the bit-addressable bytes 0x20..0x2F.
        if (sym->Has(SK_BIT_ADDRESSABLE)) ok = addr >= 0x20 && last <= 0x2F;
        break;
    // The object must lie within one 256-byte page: 0x20 bytes at 0x10F0 end at 0x110F, in the
    // next page, and fail.
    case MS_PDATA: ok = size <= 256 && (addr >> 8) == (last >> 8); break;
    case MS_XDATA:
    case MS_EDATA: ok = last <= 0xFFFF; break;
    case MS_CODE: ok = last <= (TargetCore().HasMxInstructions() ? 0xFFFFFFu : 0xFFFFu); break;
    case MS_HDATA: ok = last <= 0xFFFFFF; break;
    default: break;
    }
    if (!ok) ReportNameError(274, name, "absolute specifier illegal");
}

// A body for a function named as an intrinsic: the name as written, before the "_" or "_?" that
// register parameters or reentrancy put in front of it, is the intrinsic's. Told once, when the
// body starts: the registration at its end (body marker set) repeats the declaration.
void CheckIntrinsicRedefinition(Symbol *sym) {
    if (!sym->type || !IsFunctionKind(sym->type->kind) || !HasBody(sym) || sym->HasDefinition()) return;
    if (FindIntrinsic(NameOf(sym)) >= 0)
        ReportNameWarning(231, NameOf(sym), "attempt to redefine intrinsic function", 1);
}

namespace {

// Answers the record that stands for the name, which may be an older one and not `sym`; callers
// must go on with the answer. After an error the old record is answered too, except for a
// duplicate static in a block, which comes back without being entered.
Symbol *DeclareModuleLevel(Symbol *sym) {
    MarkConstPlacement(sym);
    if (Opt.noCCode) sym->Set(SF2_NOCCODE);
    bool isFunction = sym->type && IsFunctionKind(sym->type->kind);
    // A static object inside a block is local to that block (it keeps its own storage).
    if (ScopeLevel > 0 && sym->sclass == SC_STATIC && !isFunction) {
        HashName(sym->name);
        if (LookupAtLevel(ScopeLevel, sym->name, kFindOrdinary)) {
            ReportNameError(231, NameOf(sym), "redefinition");
            return sym;
        }
        if (sym->Has(SA_AT)) CheckAbsoluteRange(sym);
        sym->type = ResolveIncompleteTags(sym->type, false);
        InsertSymbol(sym);
        return sym;
    }
    if (sym->Has(SA_AT)) {
        // The definition of an earlier declaration is copied in first, so CheckAbsoluteRange also
        // refuses an address for an object defined before.
        Symbol *namesake = LookupModuleLevel(sym->name, kFindOrdinary);
        if (namesake && !sym->HasDefinition()) sym->CopyDefinition(namesake);
        CheckAbsoluteRange(sym);
    }
    sym->type = ResolveIncompleteTags(sym->type, false);
    CheckIntrinsicRedefinition(sym);
    HoldPlacement(sym);
    Symbol *old = LookupModuleLevel(WrittenName(sym), kFindOrdinary);
    // An extern object that has a definition counts as public, so the merge below follows the
    // rules for public objects.
    if (old && old->sclass == SC_EXTERN && old->HasDefinition() && !(old->type && IsFunctionKind(old->type->kind)))
        old->sclass = SC_PUBLIC;
    if (old) {
        bool oldFunction = old->type && IsFunctionKind(old->type->kind);
        if (!oldFunction) {
            if (isFunction)
                ReportNameError(231, NameOf(sym), "redefinition");
            else if (old != sym)
                MergeRedeclaration(old, sym);
            return old;
        }
        if (!isFunction) {
            ReportNameError(231, NameOf(sym), "redefinition");
            return old;
        }
        if (!MergeFunctionRedeclaration(old, sym)) {
            // The record is overwritten in place, so pointers to it see the definition. Its own
            // `next` must survive, or the rest of the bucket would be lost, and it is indexed
            // again with its new contents.
            Symbol *keepNext = old->next;
            *old = *sym;
            old->next = keepNext;
            IndexGlobal(old);
        }
        return old;
    }
    // At level 0 InsertSymbol uses the buckets, even when the declaration stands inside a block.
    int saved = ScopeLevel;
    ScopeLevel = 0;
    if (sym->sclass == SC_AUTO) AllocateAuto(sym);
    InsertSymbol(sym);
    ScopeLevel = saved;
    if (Opt.browse && !sym->Has(SF_DEFINING)) {
        if (isFunction)
            BrowseFunction(sym, sym->declLine, false);
        else
            BrowseSymbol(sym, sym->declLine, sym->sclass != SC_EXTERN, 0);
    }
    return sym;
}

} // namespace

// A block's extern list gets the merged record, so every use in the block reaches the same symbol
// as the rest of the module.
Symbol *DeclareGlobal(Symbol *sym) {
    const bool blockStatic =
        ScopeLevel > 0 && sym->sclass == SC_STATIC && !(sym->type && IsFunctionKind(sym->type->kind));
    Symbol *entered = DeclareModuleLevel(sym);
    // An extern object or a function declared in a block names the module-level symbol there,
    // hiding an enclosing block's local of the same name (a static one lies in the block itself).
    if (ScopeLevel > 0 && !blockStatic) Scopes[ScopeLevel].externs.push_back(entered);
    return entered;
}

// A set option wins; otherwise the low three bits of the model decide: 0x82 gives 2 and so 40
// bytes, 0x81 gives 15.
uint16_t VariableArgumentRoom(uint8_t model) {
    constexpr uint16_t kRoomLarge = 40, kRoomSmallCompact = 15;
    return Opt.maxArgs ? Opt.maxArgs : (model & 7) == 2 ? kRoomLarge : kRoomSmallCompact;
}

Symbol *DeclareImplicitFunction(const char *name) {
    // An undeclared callee is declared as an external function returning int; it is no interrupt
    // function.
    Symbol *s = MakeSymbol(SC_EXTERN, name, ImplicitFuncType);
    s->mspace = MS_CODE;
    s->intOrArgs = 0xFF;
    // At level 0 DeclareGlobal adds nothing to the block's extern list, so the name is known to
    // the module and hides no local.
    int saved = ScopeLevel;
    ScopeLevel = 0;
    s = DeclareGlobal(s);
    ScopeLevel = saved;
    // Marks the record that DeclareGlobal answered, which need not be the one made above.
    MarkIntrinsic(s);
    ReportNameWarning(206, name, "missing function-prototype", 1);
    return s;
}

// Compares structure, not identity. Null is compatible with nothing. At the outermost level the
// character kinds are interchangeable, so char goes with unsigned char, but pointers to them do
// not go together.
bool CompatibleTypes(TypeRec *a, TypeRec *b) {
    if (!a || !b) return false;
    if (a == b) return true;
    if (a->kind != b->kind) {
        if (CompareDepth == 0 && IsCharKind(a) && IsCharKind(b)) return true;
        // For two different function kinds the return types alone decide.
        if (IsFunctionKind(a->kind) && IsFunctionKind(b->kind)) {
            ++CompareDepth;
            bool r = CompatibleTypes(a->base, b->base);
            --CompareDepth;
            return r;
        }
        return false;
    }
    if (a->isArray != b->isArray) return false;
    bool result = true;
    ++CompareDepth;
    if (IsFunctionKind(a->kind)) {
        result = ((a->model ^ b->model) & 0x80) == 0 && a->model == b->model && CompatibleTypes(a->base, b->base);
    } else if (a->kind == TK_PTR) {
        if (a->isArray) {
            result = CompatibleTypes(a->base, b->base);
        } else {
            if (a->size != b->size) {
                result = false;
            } else if (a->space && b->space && a->space != b->space) {
                // On the outermost pointer a different space is at most a warning and the
                // comparison goes on; deeper down it makes the types incompatible. CODE and HDATA
                // mix without a warning.
                if (CompareDepth == 1) {
                    bool bothRom =
                        (a->space == MS_CODE || a->space == MS_HDATA) && (b->space == MS_CODE || b->space == MS_HDATA);
                    if (!bothRom) ReportWarning(259, "pointer: different mspace", 0);
                } else {
                    result = false;
                }
            }
            if (result) result = CompatibleTypes(a->base, b->base);
        }
    } else if (IsStructOrUnion(a)) {
        // Two tagged types are compared by tag alone, and a tagged one never matches an untagged
        // one; members are compared when neither has a tag.
        if (a->tagName && b->tagName)
            result = a->tagName == b->tagName;
        else if (a->tagName || b->tagName)
            result = false;
        else if (!(a->walkFlags & kCompareMark)) {
            // The mark ends the recursion when a member leads back to this type: the inner visit
            // finds it set and answers compatible, leaving the decision to the outer one.
            a->walkFlags |= kCompareMark;
            Symbol *x = a->members, *y = b->members;
            for (; x && y; x = x->next, y = y->next)
                if (!CompatibleTypes(x->type, y->type)) break;
            // Both lists must end together; a mismatch or a longer list leaves one of the pointers
            // set.
            result = !x && !y;
            a->walkFlags &= static_cast<uint8_t>(~kCompareMark);
        }
    }
    --CompareDepth;
    return result;
}

// Clears `next` first, so a symbol taken from another list does not bring its followers along.
void AddPendingMember(Symbol *sym) {
    sym->next = nullptr;
    if (PendingLast)
        PendingLast->next = sym;
    else
        PendingFirst = sym;
    PendingLast = sym;
}

// Compares `name` alone; unlike FindInChain, a match on the plain name does not count.
Symbol *FindInList(const char *name, Symbol *list) {
    for (Symbol *s = list; s; s = s->next)
        if (s->name == name) return s;
    return nullptr;
}

// Copies the symbols but not what they point to, so types are shared with the original list. The
// original links stay as they are, and an empty list gives null.
Symbol *CopySymbolList(Symbol *list) {
    Symbol *head = nullptr, **tail = &head;
    for (Symbol *s = list; s; s = s->next) {
        Symbol *c = NewSymbol();
        *c = *s;
        c->next = nullptr;
        *tail = c;
        tail = &c->next;
    }
    return head;
}

// Buckets and global index are cleared together, since InsertSymbol enters module-level symbols in
// both; otherwise a lookup could find a symbol of the previous module.
void ResetSymbolTable() {
    for (Symbol *&b : Buckets) b = nullptr;
    for (ScopeRecord &r : Scopes) r = ScopeRecord{};
    OrderList.clear();
    ResetGlobalIndex();
    ScopeLevel = 0;
    IgnoredBraces = 0;
    CompareDepth = 0;
    FunctionAutoMax = 0;
    FunctionBitMax = 0;
    CurrentFunctionModel = 0;
    Func.function = nullptr;
    ParamCompareOn = true;
    PendingFirst = PendingLast = nullptr;
    MemberCursor = nullptr;
}
