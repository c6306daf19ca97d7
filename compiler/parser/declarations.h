// State and actions of the declaration being read: declaration levels (context, storage class,
// memory space), memory models, the declarator stack that builds each declarator's type from
// the inside out, and the checks that finish a declarator and hand it to the symbol table.
#pragma once
#include <cstdint>

#include "base/records.h"

struct ExprNode;

constexpr int kDeclLevels = 20; // levels 0..19
// Open declarator groups (19 usable); also the depth of each stack that nests with declarators
// (parentheses, parameter lists, member lists, declarators saved across struct bodies).
constexpr int kDeclaratorDepth = 20;
// Error 125 "declarator too complex (20)": one of those stacks is full.
void ReportDeclaratorTooComplex();
// Saves the pending member list (symbols/symbol_table.h) and starts an empty one; false (after
// error 125) when the save stack is full, in which case the caller must not pop.
bool PushMemberList();
void PopMemberList();
constexpr int kMaxParams = 31;

enum DeclContext : uint8_t { DC_ORDINARY = 0, DC_TYPEDEF = 1, DC_MEMBER = 2, DC_ALIEN = 3, DC_PARAM = 4 };

struct DeclLevel {
    uint8_t context;
    uint8_t sclass;
    uint8_t space; // low 4 bits the space, bit 6 BDATA
};

extern DeclLevel DeclLevels[kDeclLevels];
extern int DeclTop;
extern Symbol *CurDecl;        // declarator being read (null before its name)
extern uint8_t PendingQual;    // const 1, volatile 2, array-typedef mark 0x80
extern bool OldStyleFlag;      // after a function head whose parameters may be declared
extern uint8_t CurModel;       // model byte: bits 0..2 SMALL/COMPACT/LARGE, bit 7 reentrant
extern uint16_t DeclInterrupt; // 65535 when none was written
extern uint16_t DeclUsing;
extern bool Initialising;     // an array of unknown size is accepted
extern bool MissingSemicolon; // error 129 was reported

inline DeclLevel &CurLevel() { return DeclLevels[DeclTop]; }
// The default memory space of the model in force (the function's own inside its body).
uint8_t ModelDefaultSpace();

void ResetDeclaration();
void PushDeclLevel(uint8_t context);
void PopDeclLevel();
void SetStorageClass(uint8_t sclass);
void SetDefaultStorageClass();
void SetDeclMspace(uint8_t space, const char *name);
void PushModel(uint8_t model);
void PopModel();

// Declarator groups.
void BeginDeclaratorGroup(TypeRec *specifier);
void NextDeclarator();
// Qualifiers written after the storage class that follows a struct, enum or typedef name.
void QualifyGroupSpecifier(uint8_t qualifiers);
void PopDeclaratorGroup();
TypeRec *DeclaratorHead();  // type built so far for the current declarator
TypeRec **DeclaratorSlot(); // where the next derived type hangs
// After a suffix has replaced the "void" at the slot: the pointer holding the slot, marked as a
// void pointer when its parentheses closed over "void", points at the new type (void (*fp)(void)).
void RetargetPointerAtSlot();
TypeRec *GroupSpecifier(); // the group's copy of the specifier type
Symbol *NewDeclaratorName(const char *name);
void AddPointerDeclarator(uint8_t spaceByte);
void AddArrayDeclarator(ExprNode *dimension);
void OpenParenDeclarator();
void CloseParenDeclarator();

void FinishDeclarator(int validate);
void DeclareDeclarator();
// Enters a local of the open block in the symbol table and gives it its place: an xdata or far
// constant its constant segment, else (`allocate`) the next offset of the block's automatic
// data, or the offset reached without taking room.
Symbol *DeclareLocal(Symbol *sym, bool allocate);
void BeginInitialiser();
void EndInitialiser();
// An automatic scalar's initialiser becomes an assignment at the declaration's line.
void AssignInitialiser(ExprNode *value);
void InvalidStorageClass();
void CheckTypeValidity(TypeRec *type);
void CheckArraySizes(TypeRec *type);

// Reports with the current declarator's name ("'%s': %s").
void DeclError(int number, const char *text);
const char *DeclName();

void ResetDeclarations(); // whole declaration state, for the start of the pass and tests

// Lowers the declaration level without touching the declarator stack (end of a parameter list
// or a struct body, which push a level but no declarator group).
void LowerDeclLevel();
// Whether the next derived type hangs at the declarator's head (a function declarator proper,
// not one inside a pointer or array group).
bool SlotIsHead();
// Moves the slot (a function declarator's suffixes describe its return type).
void SetDeclaratorSlot(TypeRec **slot);
