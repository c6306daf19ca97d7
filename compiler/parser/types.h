// Predefined types, type predicates and sizes shared by the declaration and expression code
// (the predicates that other stages share live in tamsk.h).
#pragma once
#include <cstdint>

#include "tamsk.h"

// Permanent predefined types (made by InitPredefinedTypes, never freed).
extern TypeRec *ConstIntType;
extern TypeRec *IntType;
extern TypeRec *CharType;
extern TypeRec *ShortType;
extern TypeRec *LongType;
extern TypeRec *FloatType;
extern TypeRec *DoubleType;
extern TypeRec *UIntType;
extern TypeRec *UCharType;
extern TypeRec *ULongType;
extern TypeRec *GenericPtrType; // VOID_PTR, 3 bytes
extern TypeRec *EnumeratorType; // INT, 2, isArray 1
extern TypeRec *BitType;
extern TypeRec *StringLiteralType; // const PTR into CODE, 3 bytes, base char
extern TypeRec *CharPtrType;       // generic PTR to char
extern TypeRec *VoidType;
extern TypeRec *ImplicitFuncType; // function returning int, no prototype
// Shared parameter lists: no prototype (descriptor 32) and (void) (descriptor 192).
extern Symbol *NoProtoParams;
extern Symbol *VoidParams;

constexpr uint8_t kNoProtoDescriptor = 32;
constexpr uint8_t kVoidDescriptor = 192;
constexpr uint8_t kEllipsisFlag = 0x20;
constexpr uint8_t kArrayTypedefMark = 0x80; // qual bit 7
constexpr uint8_t kModelReentrant = 0x80;   // model byte bit 7
constexpr uint8_t kBdataBit = 0x40;         // declaration space byte and kindFlags bit 6

void InitPredefinedTypes();

Symbol *MakeSymbol(uint8_t sclass, const char *name, TypeRec *type);

// Size in bytes of a pointer into a memory space (generic 3, IDATA 1, XDATA 2, PDATA 1,
// DATA 1, CODE 2, EDATA 2, HDATA 3).
uint8_t PointerSizeForSpace(uint8_t space);
// Default memory space of a memory model (DATA, PDATA, XDATA).
uint8_t DefaultSpaceOfModel(uint8_t model);
// Size in bytes of a type; 32 bits because arrays may exceed 16 bits. Null gives 0.
uint32_t SizeOfType(const TypeRec *type);

bool IsPlainPointer(const TypeRec *t);
bool IsPointerKind(uint8_t kind);
bool IsStructOrUnionKind(uint8_t kind);
bool IsFunctionPointer(const TypeRec *t);
bool IsHdataPointer(const TypeRec *t);
// A memory-specific pointer (1 or 2 bytes, or 3 bytes into a named space); its size in *size.
bool IsMspacePointer(const TypeRec *t, uint8_t *size);
bool IsSmallIntKind(uint8_t kind);
bool IsCharIntKind(const TypeRec *t);
bool IsSignedKind(uint8_t kind);
bool IsUnsignedKind(uint8_t kind);
// Memory space that a typedef fixed on the innermost non-array type, else 0.
uint8_t MspaceOfType(const TypeRec *t);
// Copy of a type record in the permanent pool.
TypeRec *CopyType(const TypeRec *t);
