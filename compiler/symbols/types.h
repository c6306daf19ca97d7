// Types that only the declarations use beside the predefined types of tamsk.h, the type
// predicates the declarations add, and copying of type records.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "base/shared_param_lists.h"

extern TypeRec *ConstIntType;
extern TypeRec *DoubleType;
extern TypeRec *EnumeratorType;   // INT, 2, isArray 1
extern TypeRec *CharPtrType;      // generic PTR to char
extern TypeRec *ImplicitFuncType; // function returning int, no prototype
// Type of an identifier that names nothing (an error when used other than as a callee); the
// parser's expression actions make it anew at each start (ResetExpressionActions).
extern TypeRec *UndefinedType;

constexpr uint8_t kNoProtoDescriptor = 32;
constexpr uint8_t kVoidDescriptor = 192;
constexpr uint8_t kEllipsisFlag = 0x20;
constexpr uint8_t kParamCountMask = 0x1F;   // descriptor bits 0-4: the declared parameters
constexpr uint8_t kArrayTypedefMark = 0x80; // qual bit 7
constexpr uint8_t kModelReentrant = 0x80;   // model byte bit 7
constexpr uint8_t kBdataBit = 0x40;         // declaration space byte and kindFlags bit 6

// The declarations' own predefined records (after InitPredefinedTypes).
void InitDeclarationTypes();

Symbol *MakeSymbol(uint8_t sclass, const char *name, TypeRec *type);

// Size in bytes of a pointer into a memory space (generic 3, IDATA 1, XDATA 2, PDATA 1,
// DATA 1, CODE 2, EDATA 2, HDATA 3).
inline uint8_t PointerSizeForSpace(uint8_t space) { return PointerSizeOfSpace(space); }
// Default memory space of a memory model (DATA, PDATA, XDATA).
uint8_t DefaultSpaceOfModel(uint8_t model);
inline bool IsStructOrUnionKind(uint8_t kind) { return IsStructOrUnion(kind); }
// Memory space that a typedef fixed on the innermost non-array type, else 0.
uint8_t MspaceOfType(const TypeRec *t);
// Copy of a type record in the permanent pool.
TypeRec *CopyType(const TypeRec *t);
// Column of the intermediate code by type kind (symbol leaves, parameter columns, case
// constants, node kinds).
extern const uint8_t KindToColumn[24];
// Column of an expression type: pointers by size, arrays and functions PTR, structures STRU.
uint8_t ColumnOfType(const TypeRec *type);
// Size in bytes of an object of the type (an array's elements times their size; a struct or union
// read before its body, its tag's); error 184 for a function type.
uint32_t SizeOfType(const TypeRec *type);
// Size of the object a pointer type points at (1 for other types); error 188 for a function.
uint32_t ElementSize(const TypeRec *pointerType);
