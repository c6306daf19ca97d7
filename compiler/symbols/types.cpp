/*
 * Builds the extra type records that declarations rely on and answers questions about a type's
 * size, memory space and intermediate-code column. InitDeclarationTypes has to run before the
 * shared records are used, and after CharType and IntType exist, because it stores those pointers
 * in the new records. The query functions walk the base chain of a TypeRec, and ElementSize builds
 * on SizeOfType. Sizing can also consult the symbol table, so its result may depend on the tags
 * visible at that moment.
 */
#include "symbols/types.h"

#include "base/arena.h"
#include "base/diagnostics.h"
#include "symbols/symbol_table.h"

TypeRec *ConstIntType, *DoubleType, *EnumeratorType, *CharPtrType, *ImplicitFuncType;
TypeRec *UndefinedType = nullptr;

void InitDeclarationTypes() {
    ConstIntType = NewType(TK_INT, 2, nullptr);
    ConstIntType->qual = 1;
    DoubleType = NewType(TK_DOUBLE, 4, nullptr);
    EnumeratorType = NewType(TK_INT, 2, nullptr);
    // On a non-pointer kind this flag does not mean an array, since IsArrayType also requires
    // TK_PTR; it sets the record apart from a plain int.
    EnumeratorType->isArray = 1;
    CharPtrType = NewType(TK_PTR, 3, CharType);
    NoProtoParams = NewSymbol();
    NoProtoParams->intOrArgs = kNoProtoDescriptor;
    VoidParams = NewSymbol();
    VoidParams->intOrArgs = kVoidDescriptor;
    ImplicitFuncType = NewType(TK_PROC, 0, IntType);
    ImplicitFuncType->isArray = 1;
    // NoProtoParams must already be assigned here, as its descriptor is what marks the function as
    // having no prototype.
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

uint8_t DefaultSpaceOfModel(uint8_t model) {
    // The mask drops the reentrant bit, so model byte 0x82 selects case 2, XDATA.
    switch (model & 7) {
    case 1: return MS_PDATA;
    case 2: return MS_XDATA;
    default: return MS_DATA;
    }
}

uint8_t MspaceOfType(const TypeRec *t) {
    while (IsArrayType(t)) t = t->base;
    if (!t || IsPointerKind(t->kind) || !t->fromTypedef) return 0;
    return t->space;
}

// The copy is shallow: base, members and tagName still point to the original's records.
TypeRec *CopyType(const TypeRec *t) {
    TypeRec *c = NewType(t->kind, t->size, t->base);
    *c = *t;
    return c;
}

// Indexed by TypeKind; unlike ColumnOfType, it gives pointers TC_PTR whatever their size.
const uint8_t KindToColumn[24] = {TC_VOID, TC_BIT,   TC_CHAR,  TC_UCHAR, TC_INT,   TC_UINT, TC_INT,  TC_UINT,
                                  TC_LONG, TC_ULONG, TC_FLOAT, TC_FLOAT, TC_VOID,  TC_VOID, TC_PTR,  TC_PTR,
                                  TC_PTR,  TC_STRU,  TC_STRU,  TC_OFFS1, TC_OFFS2, TC_VOID, TC_VOID, TC_VOID};

uint8_t ColumnOfType(const TypeRec *type) {
    if (!type) return TC_VOID;
    switch (type->kind) {
    case TK_BIT: return TC_BIT;
    case TK_CHAR: return TC_CHAR;
    case TK_UCHAR: return TC_UCHAR;
    case TK_INT:
    case TK_SHORT: return TC_INT;
    case TK_UINT:
    case TK_USHORT: return TC_UINT;
    case TK_LONG: return TC_LONG;
    case TK_ULONG: return TC_ULONG;
    case TK_FLOAT:
    case TK_DOUBLE: return TC_FLOAT;
    case TK_PROC:
    case TK_PROC2: return TC_PTR;
    case TK_STRUCT:
    case TK_UNION: return TC_STRU;
    case TK_PTR:
    case TK_VOIDPTR:
        if (type->isArray) return TC_PTR;
        return type->size == 1 ? TC_OFFS1 : type->size == 2 ? TC_OFFS2 : type->size == 3 ? TC_PTR : TC_VOID;
    default: return TC_VOID;
    }
}

uint32_t SizeOfType(const TypeRec *type) {
    if (!type) return 0;
    if (IsArrayType(type)) {
        // For arrays, size holds the element count, so a 3 by 4 array of 2-byte ints gives 3 * (4
        // * 2) = 24.
        if (type->base && !IsFunctionKind(type->base->kind)) return SizeOfType(type->base) * type->size;
        return type->size;
    }
    if (IsFunctionKind(type->kind)) ExprError(184, "sizeof: illegal operand");
    // A struct or union named before its body was read takes the size of its tag's type.
    if (IsStructOrUnion(type) && type->size == 0 && !type->members && type->tagName)
        if (Symbol *tag = LookupName(type->tagName, kFindTags); tag && tag->type) return tag->type->size;
    return type->size;
}

uint32_t ElementSize(const TypeRec *pointerType) {
    if (!pointerType || !IsPointerKind(pointerType->kind)) return 1;
    if (pointerType->base && IsFunctionKind(pointerType->base->kind)) {
        ExprError(188, "unknown object size");
        return 1;
    }
    // A null base yields 0 here, whereas a null or non-pointer argument yields 1 above.
    return SizeOfType(pointerType->base);
}
