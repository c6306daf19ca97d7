/*
 * Makes the shared records of the basic types with their sizes in bytes; the global pointers are
 * null until InitPredefinedTypes has run.
 */
#include "base/arena.h"
#include "base/records.h"
#include "base/shared_param_lists.h"

TypeRec *IntType, *UIntType, *CharType, *UCharType, *LongType, *ULongType, *FloatType, *BitType, *ShortType,
    *GenericPtrType, *VoidType, *StringLitType;
Symbol *NoProtoParams;
Symbol *VoidParams;

void InitPredefinedTypes() {
    IntType = NewType(TK_INT, 2, nullptr);
    UIntType = NewType(TK_UINT, 2, nullptr);
    CharType = NewType(TK_CHAR, 1, nullptr);
    UCharType = NewType(TK_UCHAR, 1, nullptr);
    ShortType = NewType(TK_SHORT, 2, nullptr);
    LongType = NewType(TK_LONG, 4, nullptr);
    ULongType = NewType(TK_ULONG, 4, nullptr);
    FloatType = NewType(TK_FLOAT, 4, nullptr);
    BitType = NewType(TK_BIT, 1, nullptr);
    VoidType = NewType(TK_VOID, 0, nullptr);
    GenericPtrType = NewType(TK_VOIDPTR, 3, nullptr);
    StringLitType = NewType(TK_PTR, 3, CharType);
    // The const mark goes on the pointer record, because CharType is shared and marking it would
    // make each plain char const.
    StringLitType->qual = kQualConst;
    StringLitType->space = MS_CODE;
}
