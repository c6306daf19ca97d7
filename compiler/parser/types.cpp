/*
 * Creates the predefined types once and answers questions about the kind, size and memory space of
 * type records. InitPredefinedTypes must run first, since the type pointers are null until then.
 * The predefined records are shared and are also compared by address, so code that wants a variant
 * takes a CopyType and changes that.
 */
#include "types.h"

#include "arena.h"
#include "symbol_table.h"

TypeRec *ConstIntType, *IntType, *CharType, *ShortType, *LongType, *FloatType, *DoubleType, *UIntType,
    *UCharType, *ULongType, *GenericPtrType, *EnumeratorType, *BitType, *StringLiteralType, *CharPtrType,
    *VoidType, *ImplicitFuncType;
Symbol *NoProtoParams;
Symbol *VoidParams;

void InitPredefinedTypes() {
    ConstIntType = NewType(TK_INT, 2, nullptr);
    ConstIntType->qual = 1;
    IntType = NewType(TK_INT, 2, nullptr);
    CharType = NewType(TK_CHAR, 1, nullptr);
    ShortType = NewType(TK_SHORT, 2, nullptr);
    LongType = NewType(TK_LONG, 4, nullptr);
    FloatType = NewType(TK_FLOAT, 4, nullptr);
    DoubleType = NewType(TK_DOUBLE, 4, nullptr);
    UIntType = NewType(TK_UINT, 2, nullptr);
    UCharType = NewType(TK_UCHAR, 1, nullptr);
    ULongType = NewType(TK_ULONG, 4, nullptr);
    // Created before GenericPtrType, which stores this pointer at once; CharType, IntType and
    // NoProtoParams likewise precede the records that refer to them.
    VoidType = NewType(TK_VOID, 0, nullptr);
    GenericPtrType = NewType(TK_VOIDPTR, 3, VoidType);
    EnumeratorType = NewType(TK_INT, 2, nullptr);
    EnumeratorType->isArray = 1;
    BitType = NewType(TK_BIT, 1, nullptr);
    StringLiteralType = NewType(TK_PTR, 3, CharType);
    StringLiteralType->qual = 1;
    StringLiteralType->space = MS_CODE;
    CharPtrType = NewType(TK_PTR, 3, CharType);
    NoProtoParams = NewSymbol();
    NoProtoParams->intOrArgs = kNoProtoDescriptor;
    VoidParams = NewSymbol();
    VoidParams->intOrArgs = kVoidDescriptor;
    ImplicitFuncType = NewType(TK_PROC, 0, IntType);
    ImplicitFuncType->isArray = 1;
    ImplicitFuncType->members = NoProtoParams;
}

Symbol *MakeSymbol(uint8_t sclass, const char *name, TypeRec *type) {
    Symbol *s = NewSymbol();
    s->sclass = sclass;
    s->name = name;
    s->plainName = name;
    s->type = type;
    return s;
}

uint8_t PointerSizeForSpace(uint8_t space) {
    static const uint8_t sizes[8] = {3, 1, 2, 1, 1, 2, 2, 3};
    return space < 8 ? sizes[space] : 3;
}

// The mask removes the reentrant bit: model byte 0x82 counts as 2 and gives XDATA.
uint8_t DefaultSpaceOfModel(uint8_t model) {
    switch (model & 7) {
    case 1:
        return MS_PDATA;
    case 2:
        return MS_XDATA;
    default:
        return MS_DATA;
    }
}

uint32_t SizeOfType(const TypeRec *t) {
    if (!t) return 0;
    if (IsArrayType(t)) {
        if (t->base && IsFunctionKind(t->base->kind)) return t->size;
        // For int a[3][4] this gives 3 * (4 * 2) = 24 bytes.
        return SizeOfType(t->base) * t->size;
    }
    if (IsStructOrUnion(t)) {
        // Size 0, no members and a tag name mean a bare reference, whose size comes from the tag
        // visible now; an unknown tag gives 0.
        if (t->size != 0 || t->members || !t->tagName) return t->size;
        Symbol *tag = LookupName(t->tagName, kFindTags);
        return tag && tag->type ? tag->type->size : 0;
    }
    return t->size;
}

bool IsPlainPointer(const TypeRec *t) {
    return t && t->kind == TK_PTR && !t->isArray;
}
bool IsPointerKind(uint8_t kind) {
    return kind == TK_PTR || kind == TK_VOIDPTR;
}
bool IsStructOrUnionKind(uint8_t kind) {
    return kind == TK_STRUCT || kind == TK_UNION;
}
bool IsFunctionPointer(const TypeRec *t) {
    return t && t->kind == TK_PTR && t->base && IsFunctionKind(t->base->kind);
}
bool IsHdataPointer(const TypeRec *t) {
    return t && IsPointerKind(t->kind) && t->space == MS_HDATA;
}

bool IsMspacePointer(const TypeRec *t, uint8_t *size) {
    if (!t || !IsPointerKind(t->kind) || t->isArray) return false;
    // The size is stored for a generic pointer too, although the answer is then false; for a
    // non-pointer it is left untouched.
    if (size) *size = static_cast<uint8_t>(t->size);
    if (t->size == 1 || t->size == 2) return true;
    return t->size == 3 && t->space >= 1 && t->space <= 7;
}

bool IsSmallIntKind(uint8_t kind) {
    // Relies on the order of the TK_ constants, as does IsCharIntKind.
    return kind >= TK_INT && kind <= TK_USHORT;
}
bool IsCharIntKind(const TypeRec *t) {
    return t && t->kind >= TK_CHAR && t->kind <= TK_UINT;
}
bool IsSignedKind(uint8_t kind) {
    return kind == TK_CHAR || kind == TK_INT || kind == TK_SHORT || kind == TK_LONG;
}
// Not the opposite of IsSignedKind: float, pointer and struct kinds are false in both.
bool IsUnsignedKind(uint8_t kind) {
    return kind == TK_BIT || kind == TK_UCHAR || kind == TK_UINT || kind == TK_USHORT || kind == TK_ULONG;
}

uint8_t MspaceOfType(const TypeRec *t) {
    while (IsArrayType(t))
        t = t->base;
    // A pointer's space tells where it points, not where it is stored, so pointers answer 0.
    if (!t || IsPointerKind(t->kind) || !t->fromTypedef) return 0;
    return t->space;
}

// The copy is shallow: base and members stay shared with the original.
TypeRec *CopyType(const TypeRec *t) {
    TypeRec *c = NewType(t->kind, t->size, t->base);
    *c = *t;
    return c;
}
