// The module's symbol table: one global hash of 127 buckets for module-level names (or the
// declaration-order list under ORDER), block scopes 0..31, the pending member list, and the
// rules for redeclarations, prototypes and function definitions.
#pragma once
#include <cstdint>
#include <vector>

#include "base/records.h"
#include "module/global_symbols.h"

constexpr int kScopeLevels = 32;
constexpr int kMaxScopeLevel = 31;
constexpr int kGlobalBuckets = 127;

struct ScopeRecord {
    Symbol *first;
    Symbol *last;
    uint32_t autoSize;
    uint16_t bitCount;
    bool hasSymbols;
    // Module-level names declared in this block (extern objects, functions): they hide the
    // enclosing blocks' names of the same spelling while the block is open.
    std::vector<Symbol *> externs;
};

extern int ScopeLevel; // 0 at module level
extern ScopeRecord Scopes[kScopeLevels];
extern uint32_t FunctionAutoMax; // largest automatic size seen in the function
extern uint16_t FunctionBitMax;
extern uint8_t CurrentFunctionModel; // model byte of the function being defined
extern bool ParamCompareOn;

unsigned HashName(const char *name);
Symbol *FindInChain(Symbol *chain, const char *name, int mode);
Symbol *LookupName(const char *name, int mode);
// The symbol of the name declared at one block level (0: at module level), or null.
Symbol *LookupAtLevel(int level, const char *name, int mode);
// The name a message gives a symbol: its written name, or "<unnamed>".
const char *NameOf(const Symbol *s);
void InsertSymbol(Symbol *sym);
void DeclareTag(Symbol *tag);
TypeRec *LookupTag(const char *name, uint8_t kind);
void DeclareName(Symbol *sym);
void DefineLabel(Symbol *label);
Symbol *LookupLabel(const char *name);
void CheckLabels(Symbol *list);
void OpenScope();
Symbol *CloseScope();
Symbol *GlobalSymbolList();
void AllocateAuto(Symbol *sym);
void PlaceAuto(Symbol *sym);
Symbol *DeclareGlobal(Symbol *sym);
// Declares an undeclared callee as an external function returning int, with warning 206.
Symbol *DeclareImplicitFunction(const char *name);
bool CompatibleTypes(TypeRec *a, TypeRec *b);
// Parameter descriptor of a function type: the first parameter's list byte, 32 when none.
uint8_t ParamDescriptor(const TypeRec *fn);
void CheckAbsoluteRange(Symbol *sym);
void CheckIntrinsicRedefinition(Symbol *sym);
void MarkConstPlacement(Symbol *sym);
TypeRec *ResolveIncompleteTags(TypeRec *type, bool report);

// Pending member or parameter list.
extern Symbol *PendingFirst;
extern Symbol *PendingLast;
extern Symbol *MemberCursor; // parameter list of an identifier-list function head
void AddPendingMember(Symbol *sym);
Symbol *FindInList(const char *name, Symbol *list);
Symbol *CopySymbolList(Symbol *list);

// Symbol table back to its start state (start of the parse pass and tests).
void ResetSymbolTable();
