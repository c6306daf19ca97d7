// Names' values, sizeof, members, subscripts, unary operators, decay and casts.
#include <cstring>
#include <utility>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/source_position.h"
#include "expressions/const_fold.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/type_columns.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"

// Builds and types the expression nodes for values, sizeof, members, subscripts, unary operators
// and casts. An object is held as an address node under a node that reads it: a value node or
// EO_FIELD for scalars, EO_DEREF for structures, while an array stays a bare address with the
// array's type. MemberAccess, Subscript and Indirection make that address and let MakeValueOf wrap
// it; AddressOf goes the other way. PointerClassOfAddress finds the memory space and pointer width
// of an address, and PointerOfClass turns the pair into a pointer type. While ExprErrorFlag is
// set, the operators hand their operand back unchanged, so one error does not set off others in
// the same expression.
bool InStaticInitialiser = false;
// DecayOperand reads both flags: it wraps an array address as a structure only while this one is
// set and InStaticInitialiser is clear.
bool CallResultFlag = false;

namespace {

// Gives the pointer width in bytes that reaches a space. A space of 0 or one not listed gets 3,
// the generic width, so the result is never 0, the value PointerClassOfAddress uses for "no
// class".
uint8_t SizeClassOfSpace(uint8_t space) {
    switch (space) {
    case MS_IDATA:
    case MS_DATA:
    case MS_PDATA: return 1;
    case MS_XDATA:
    case MS_CODE:
    case MS_EDATA: return 2;
    default: return 3;
    }
}

} // namespace

// A width of 0 is taken as 3. Pointers of one or two bytes keep their space, but a three-byte one
// keeps it only for MS_CODE and MS_HDATA: {MS_XDATA, 2} gives a two-byte xdata pointer, {MS_XDATA,
// 3} a three-byte pointer with space 0.
TypeRec *PointerOfClass(TypeRec *target, AddressClass cls) {
    const uint8_t size = cls.sizeClass ? cls.sizeClass : 3;
    TypeRec *p = NewTempType(TK_PTR, size, target);
    p->space = size < 3 ? cls.space : (cls.space == MS_CODE || cls.space == MS_HDATA ? cls.space : uint8_t{0});
    return p;
}

// Walks down the address expression until a node settles the space and width. A case that ends in
// break falls through to the tests on the node's own type, and {0, 0} means that no class was
// found.
AddressClass PointerClassOfAddress(const ExprNode *node) {
    if (!node) return {0, 0};
    const TypeRec *t = node->type;
    switch (node->op) {
    case EO_CONST:
        if (IsMspacePointer(t)) return {t->space, static_cast<uint8_t>(t->size)};
        // Only the spaces 1 to 5 are taken from the node; a constant with another value there gets
        // the three-byte default below.
        if (node->vspace >= 1 && node->vspace <= 5) return {node->vspace, SizeClassOfSpace(node->vspace)};
        return {MS_DATA, 3};
    case EO_ABSADDR: return {MS_DATA, 1};
    case EO_STRING: return {node->vspace ? node->vspace : uint8_t{MS_CODE}, 2};
    case EO_AUTOADDR:
    case EO_STATICADDR: {
        const uint8_t space = node->sym ? node->sym->mspace : node->vspace;
        return {space, SizeClassOfSpace(space)};
    }
    case EO_POSTINC:
    case EO_POSTDEC:
    case EO_ADDROF:
    case EO_DEREF:
    case EO_PREINC:
    case EO_PREDEC: return PointerClassOfAddress(node->left);
    case EO_ADD:
    case EO_SUB: {
        // A sizeClass of 0 marks an operand that is no address. In i + p with an int variable i,
        // the left side gives {0, 0} and the class comes from p.
        AddressClass c = PointerClassOfAddress(node->left);
        return c.sizeClass ? c : PointerClassOfAddress(node->right);
    }
    case EO_COND: {
        // Branches of one class give theirs; branches of two classes meet in the node's pointer.
        const ExprNode *branches = node->right;
        if (branches->op != EO_SEQ) return PointerClassOfAddress(branches);
        const AddressClass a = PointerClassOfAddress(branches->left), b = PointerClassOfAddress(branches->right);
        if (a.space == b.space && a.sizeClass == b.sizeClass) return b;
        break;
    }
    case EO_SEQ: return PointerClassOfAddress(node->right);
    default: break;
    }
    // An array type gives its space but always width 3, so PointerOfClass drops the space again
    // unless it is MS_CODE or MS_HDATA. The narrower classes of arrays come from the address nodes
    // handled above.
    if (IsArrayType(t)) return {t->space, 3};
    if (IsPointerType(t)) {
        if (IsMspacePointer(t) && t->size < 3) return {t->space, static_cast<uint8_t>(t->size)};
        return {t->space, 3};
    }
    return {0, 0};
}

// With a null type, the value picks the smallest that holds it: 0x7FFF is int, 0x8000 unsigned
// int, 0x10000 long and 0x80000000 unsigned long.
ExprNode *MakeIntConstant(uint32_t value, TypeRec *type) {
    if (!type)
        type = value <= 0x7FFF ? IntType : value <= 0xFFFF ? UIntType : (value & 0x80000000u) ? ULongType : LongType;
    // Relies on the order of the kinds, with those up to TK_USHORT holding no more than 16 bits:
    // 0x12345 given as an int is stored as 0x2345.
    if (type->kind <= TK_USHORT) value &= 0xFFFF;
    return MakeConstNode(value, type);
}

// Wraps an address in the node that reads an object of the given type. When the type can't be
// read, it reports the error and returns the address itself, so a caller that goes on to change
// the result must first check what it got, as Indirection does.
ExprNode *MakeValueOf(ExprNode *address, TypeRec *type) {
    if (ExprErrorFlag) return address;
    if (type->kind == TK_FIELD) {
        ExprNode *f = MakeUnary(EO_FIELD, address);
        f->code = type->size;
        // A bit-field's size is a packed word: its top four bits choose the unit that is read and
        // the whole word travels on in code. A size of 0x1234 has unit 1 and is read as an
        // unsigned int.
        const uint8_t unit = static_cast<uint8_t>(type->size >> 12);
        f->type = unit == 0 ? UCharType : unit == 1 ? UIntType : ULongType;
        f->vkind = f->type->kind;
        f->vspace = address->vspace;
        return f;
    }
    const uint8_t kind = type->kind;
    if ((kind == TK_VOID || kind > TK_FLOAT) && !IsPointerKind(kind) && kind != TK_DOUBLE) {
        ExprError(186, "invalid dereference");
        return address;
    }
    ExprNode *v = MakeUnary(EO_VALUE, address);
    // Double has no representation of its own here: its value is typed as float.
    v->type = kind == TK_DOUBLE ? FloatType : type;
    v->vkind = v->type->kind;
    v->vspace = address->vspace;
    // Const and volatile are rebuilt from the type and the address, so a qualifier on either one
    // reaches the value.
    v->qual = (v->qual & ~(kQualConst | kQualVolatile)) | (type->qual & (kQualConst | kQualVolatile)) |
              (address->qual & (kQualConst | kQualVolatile));
    if (IsPointerType(type) && type->size < 3) {
        // The op tells the width of the pointer that was read: EO_VALUE1 for one byte, EO_VALUE2
        // for two, plain EO_VALUE for the rest. The space set below is the one the pointer points
        // into, and it replaces the space the pointer is stored in.
        switch (type->space) {
        case MS_IDATA:
        case MS_DATA: v->op = EO_VALUE1; break;
        case MS_PDATA:
            v->op = EO_VALUE1;
            // Pdata pointers share EO_VALUE1 with data and idata ones, so this bit marks them.
            v->access |= 0x08;
            break;
        case MS_XDATA:
        case MS_CODE:
        case MS_EDATA: v->op = EO_VALUE2; break;
        default: break;
        }
        v->vspace = type->space;
    }
    return v;
}

ExprNode *SizeofExpr(ExprNode *node) {
    if (ExprErrorFlag) return node;
    while (node->op == EO_SEQ && node->right) node = node->right;
    // A comparison may sit under a unary plus node; it is unwrapped so that it is sized as a
    // comparison below.
    if (node->op == EO_UPLUS && node->left && IsRelationOp(node->left->op)) node = node->left;
    uint32_t size;
    if (node->op == EO_STRING && node->str)
        size = node->str->length + 1u; // the characters and the terminating zero
    else if (node->op == EO_NOT || node->op == EO_ANDAND || node->op == EO_OROR || IsRelationOp(node->op))
        size = 2;
    else
        size = SizeOfType(node->type);
    // Comparisons and logical operators count as an int of 2 bytes, although UnaryOp types '!' as
    // a bit or unsigned char. A string literal of length 3 gives 4.
    return MakeIntConstant(size, nullptr);
}

ExprNode *SizeofTypeName(TypeRec *type) {
    const uint8_t kind = type->kind;
    if (IsFunctionKind(kind) || kind == TK_STRING || kind == TK_FIELD) {
        ExprError(184, "sizeof: illegal operand");
        return MakeIntConstant(0, nullptr);
    }
    // The size field of an array type is its element count, which Subscript stores as arrayCount,
    // so the bytes must come from SizeOfType. For other types the field is used directly.
    const uint32_t size = IsArrayType(type) ? SizeOfType(type) : type->size;
    if (size == 0) ReportWarning(198, "sizeof returns zero", 1);
    return MakeIntConstant(size, nullptr);
}

// Finds the member, adds its offset to the structure's address and returns a node for the object
// there. A failed check reports the error and returns the left operand without the member applied.
ExprNode *MemberAccess(ExprNode *left, const char *member, bool arrow) {
    if (ExprErrorFlag) return left;
    // A structure object is an EO_DEREF over its address. Taking the address and treating '.' as
    // '->' makes (*p).m, s.m and p->m build the same tree.
    if (left->op == EO_DEREF) {
        left = left->left;
        arrow = true;
    }
    const TypeRec *t = left->type;
    // A call that returns a structure gives its address: a generic pointer to the structure, used
    // with '.' (getst().m).
    const bool callResult = IsCallNode(left) && IsStructOrUnion(t);
    const bool pointer = IsPointerType(t) || IsArrayType(t) || callResult;
    if (arrow && !pointer) {
        ExprError(199, "left side of '->' requires struct/union pointer");
        return left;
    }
    TypeRec *st = pointer && !callResult ? t->base : const_cast<TypeRec *>(t);
    if (!IsStructOrUnion(st)) {
        ExprError(arrow ? 199 : 200,
                  arrow ? "left side of '->' requires struct/union pointer" : "left side of '.' requires struct/union");
        return left;
    }
    // Structure objects under EO_DEREF were turned into '->' above, so a pointer that still
    // arrives here with '.' is a real mistake in the source, except for a call result.
    if (!arrow && pointer && !callResult) {
        ExprError(200, "left side of '.' requires struct/union");
        return left;
    }
    if (st->size == 0 && !st->members && st->tagName) {
        // A structure known only by its tag takes the tag's completed type.
        Symbol *tag = LookupName(st->tagName, kFindTags);
        if (!tag || !tag->type || !tag->type->members) {
            ExprNameError(201, st->tagName, "undefined struct/union tag");
            return left;
        }
        st = tag->type;
    }
    Symbol *m = st->members;
    while (m && !(m->name && std::strcmp(m->name, member) == 0)) m = m->next;
    if (!m) {
        ExprNameError(204, member, "undefined member");
        return left;
    }
    AddressClass cls = PointerClassOfAddress(left);
    // The type of a pointer says more than the expression it came from: a two-byte xdata pointer
    // gives {MS_XDATA, 2} wherever the pointer itself is stored. An array keeps the class of its
    // address.
    if (pointer && IsPointerType(t)) cls = {t->space, static_cast<uint8_t>(t->size < 3 ? t->size : 3)};
    if (callResult) cls = {0, 3};
    if (pointer && IsHdataPointer(t) && Opt.farWarning) ReportWarning(287, "address calculation uses 16-bit offset", 1);
    ExprNode *addr = MakeBinary(EO_ADD, left, MakeIntConstant(m->offset, IntType));
    addr->type = PointerOfClass(m->type, cls);
    addr->vkind = TK_PTR;
    addr->vspace = cls.space;
    // Volatile on the pointer, the structure or the member makes the access volatile.
    addr->qual |= (left->qual | st->qual | (m->type ? m->type->qual : uint8_t{0})) & kQualVolatile;
    // A structure at a constant address: its member's address is one constant, the sum. (Left
    // as a sum of two constants, the member's offset would be lost on the way to the code.)
    if (left->op == EO_CONST) addr = FoldNodeUnlessSuppressed(addr);
    ExprNode *result;
    // A structure member is again an EO_DEREF, so accesses chain: in s.a.b the second call strips
    // the node made for a and adds b's offset to its address. An array member stays an address
    // with the array's type, ready for Subscript.
    if (IsStructOrUnion(m->type)) {
        result = MakeUnary(EO_DEREF, addr);
        result->type = m->type;
        result->vkind = m->type->kind;
    } else if (IsArrayType(m->type)) {
        addr->type = m->type;
        result = addr;
    } else {
        result = MakeValueOf(addr, m->type);
    }
    result->qual |= addr->qual & kQualVolatile;
    if (Opt.browse) BrowseMemberUse(member, st, CurLine, 0);
    if ((m->type->qual & kQualConst) && (st->qual & kQualConst)) result->qual |= kQualConst;
    return FoldNodeUnlessSuppressed(result);
}

ExprNode *Subscript(ExprNode *array, ExprNode *index) {
    // Only an error in this expression stops it: an error earlier in the file must not turn
    // later subscripts into their bare arrays (and those into false errors).
    if (ExprErrorFlag) return array;
    if (array->op == EO_DEREF) array = array->left;
    if (index->op == EO_DEREF) index = index->left;
    auto pointerLike = [](const ExprNode *n) { return IsPointerType(n->type) || IsArrayType(n->type); };
    // C allows 3[a] for a[3]; after the swap the pointer is on the left.
    if (!pointerLike(array) && pointerLike(index)) std::swap(array, index);
    if (!pointerLike(array)) {
        ExprError(216, "subscript on non-array or too many dimensions");
        return array;
    }
    const uint8_t ik = KindOf(index);
    // Relies on the integer kinds lying together from TK_BIT to TK_ULONG.
    if (ik < TK_BIT || ik > TK_ULONG) {
        ExprError(217, "non-integral index");
        return array;
    }
    TypeRec *elem = array->type->base;
    const uint32_t size = SizeOfType(elem);
    const AddressClass cls = PointerClassOfAddress(array);
    if (size > 1) {
        // A constant index is brought to char for a one-byte address and to int otherwise, before
        // it is scaled.
        if (index->op == EO_CONST) ConvertConstant(index, cls.sizeClass == 1 ? CharType : IntType);
        // The sum below counts in bytes, so the index is multiplied by the element size: index 3
        // in an array of 2-byte ints gives 6. One-byte elements need no scaling.
        ExprNode *scaled = MakeBinary(EO_MUL, index, MakeIntConstant(size, IntType));
        scaled->type = index->type;
        scaled->vkind = index->vkind;
        LargerOperandType(scaled);
        index = FoldNodeUnlessSuppressed(scaled);
    }
    if (Opt.farWarning && cls.space == MS_HDATA && ik != TK_LONG && ik != TK_ULONG)
        ReportWarning(287, "address calculation uses 16-bit offset", 1);
    ExprNode *addr = MakeBinary(EO_ADD, array, index);
    addr->type = PointerOfClass(elem, cls);
    addr->vkind = TK_PTR;
    addr->vspace = cls.space;
    addr->qual |= (array->qual | index->qual) & kQualVolatile;
    if (IsArrayType(array->type)) {
        addr->arrayCount = array->type->size;
        addr->elemSize = static_cast<uint16_t>(size);
    }
    if (IsArrayType(elem)) {
        // An inner array is not read, only retyped, so the next subscript works on it. With int
        // a[3][4], a[1][2] first adds 1 * 8, then 2 * 2, which is 12 bytes in all.
        addr->type = elem;
        return FoldNodeUnlessSuppressed(addr);
    }
    if (IsStructOrUnion(elem)) {
        // A structure element is reached through its address, as a structure member is.
        ExprNode *element = MakeUnary(EO_DEREF, FoldNodeUnlessSuppressed(addr));
        element->type = elem;
        element->vkind = elem->kind;
        return element;
    }
    return FoldNodeUnlessSuppressed(MakeValueOf(FoldNodeUnlessSuppressed(addr), elem));
}

ExprNode *AddressOf(ExprNode *node) {
    if (ExprErrorFlag) return node;
    // Looking at the operand's address node catches objects at an EO_ABSADDR, which have no
    // address a pointer could hold, as well as bits.
    const bool bitOrSfr = IsBitTyped(node) || (node->left && node->left->op == EO_ABSADDR);
    if (node->op == EO_FIELD || ((IsValueNode(node) || node->op == EO_DEREF) && bitOrSfr)) {
        ExprError(189, "'&' on bit/sfr illegal");
        return node;
    }
    TypeRec *target = node->type;
    ExprNode *result;
    if (IsValueNode(node)) {
        ExprNode *addr = node->left;
        if (addr->sym && (addr->op == EO_AUTOADDR || addr->op == EO_STATICADDR)) addr->access |= 0x01;
        result = MakeUnary(EO_ADDROF, addr);
    } else if (node->op == EO_DEREF) {
        result = MakeUnary(EO_ADDROF, node->left);
        // &*p cancels out: the result takes p's own type and space, so its pointer width is kept
        // and no new class is worked out.
        if (IsPointerType(node->left->type)) {
            result->type = node->left->type;
            result->vkind = TK_PTR;
            result->vspace = node->left->vspace;
            result->access |= 0x01;
            return result;
        }
    } else if (node->type && (IsFunctionKind(node->type->kind) || IsArrayType(node->type) ||
                              IsPointerType(node->type) || IsStructOrUnion(node->type))) {
        result = MakeUnary(EO_ADDROF, node);
    } else {
        ExprError(190, "'&': not an lvalue");
        return node;
    }
    const AddressClass cls = PointerClassOfAddress(node->op == EO_DEREF || IsValueNode(node) ? node->left : node);
    // The target is the operand's whole type, so '&' on an array gives a pointer to the array, not
    // to its first element.
    result->type = PointerOfClass(target, cls);
    result->vkind = TK_PTR;
    result->vspace = cls.space;
    result->access |= 0x01;
    return result;
}

ExprNode *Indirection(ExprNode *node) {
    if (ExprErrorFlag) return node;
    const TypeRec *t = node->type;
    // Applying '*' to a function leaves it as it is, so (*f)() and (**f)() mean f().
    if (t && IsFunctionKind(t->kind)) return node;
    if (t && t->kind == TK_VOIDPTR) {
        ExprError(194, "'*' indirection to object of unknown size");
        return node;
    }
    if (!t || !IsPointerKind(t->kind)) {
        ExprError(195, "'*' illegal indirection");
        return node;
    }
    TypeRec *base = t->base;
    uint8_t qual = t->qual & (kQualConst | kQualVolatile);
    if (!t->isArray) {
        // A pointer's own const makes the pointer unmodifiable, not what it points at
        // (char *const p; *p = 1;): the target's qualifiers come with its type. An array's
        // qualifiers are its elements'.
        qual &= ~kQualConst;
        // The node's own const has to go as well, because MakeValueOf merges the address's
        // qualifiers into the value and *p would otherwise be unmodifiable.
        node->qual &= ~kQualConst;
    }
    ExprNode *result;
    if (base && (IsStructOrUnion(base) || IsFunctionKind(base->kind))) {
        result = MakeUnary(EO_DEREF, node);
        result->type = base;
        result->vkind = base->kind;
        result->vspace = PointerClassOfAddress(node).space;
    } else if (IsArrayType(base)) {
        // Reaching an inner array reads nothing: the same address only takes the inner array's
        // type. This changes the node passed in.
        result = node;
        result->type = base;
    } else if (!base || (base->size == 0 && !IsArrayType(base))) {
        ExprError(194, "'*' indirection to object of unknown size");
        return node;
    } else {
        result = MakeValueOf(node, base);
        // MakeValueOf returned the address after an error; the qualifiers and space of a value
        // must not be put on it.
        if (!IsValueNode(result) && result->op != EO_FIELD) return result;
        if (t->size < 3 || IsMspacePointer(t)) result->vspace = result->vspace ? result->vspace : t->space;
    }
    result->qual |= qual;
    return result;
}

ExprNode *IncDec(ExprNode *node, uint8_t op) {
    if (ExprErrorFlag) return node;
    if (IsBitTyped(node)) {
        OperandTypeError(op, "illegal operation on bit(s)");
        return node;
    }
    if (!IsLvalue(node, false)) {
        ExprError(187, "not an lvalue");
        return node;
    }
    if (node->type && node->type->kind == TK_VOIDPTR) {
        ExprError(188, "unknown object size");
        return node;
    }
    if (IsStructOrUnion(node->type)) {
        OperandTypeError(op, "incompatible operand");
        return node;
    }
    // Pointers step by the size of what they point at: p++ on a pointer to 2-byte ints adds 2.
    uint32_t step = IsPointerType(node->type) ? ElementSize(node->type) : 1;
    if (op == EO_POSTDEC || op == EO_PREDEC) {
        // A decrement becomes an increment by the negative amount, so later stages see only
        // EO_POSTINC and EO_PREINC from here. For the same int pointer, p-- adds 0xFFFFFFFE, which
        // is -2 once converted to int.
        step = 0u - step;
        op = op == EO_POSTDEC ? EO_POSTINC : EO_PREINC;
    }
    TypeRec *stepType = IsPointerType(node->type) ? IntType : node->type;
    // A float steps by the float 1.0 or -1.0: the amount is made as a long and converted.
    const bool floatStep = node->type && (node->type->kind == TK_FLOAT || node->type->kind == TK_DOUBLE);
    ExprNode *amount = MakeConstNode(step, floatStep ? LongType : stepType);
    ConvertConstant(amount, stepType);
    ExprNode *n = MakeBinary(op, node, amount);
    n->vspace = node->vspace;
    if (Opt.farWarning && IsHdataPointer(node->type)) ReportWarning(287, "address calculation uses 16-bit offset", 1);
    return n;
}

ExprNode *UnaryOp(uint8_t op, ExprNode *operand) {
    if (ExprErrorFlag) return operand;
    // After an earlier error an operand may have no type; it gets unsigned char so that the checks
    // below have something to work on.
    if (!operand->type && ErrorCount > 0) operand->type = UCharType;
    ExprNode *result;
    switch (op) {
    case EO_POSTINC:
    case EO_POSTDEC:
    case EO_PREINC:
    case EO_PREDEC: result = IncDec(operand, op); break;
    case EO_ADDROF: result = AddressOf(operand); break;
    case EO_DEREF: result = Indirection(operand); break;
    // Unary plus only checks its operand and adds no node.
    case EO_UPLUS: RequireArithmetic(op, operand); return operand;
    case EO_NEG:
        if (RequireArithmetic(op, operand)) return operand;
        // For an int i, !i is typed unsigned char; under a minus it is retyped to int first, so
        // that -!i is negated as an int.
        if (operand->op == EO_NOT && KindOf(operand) == TK_UCHAR && operand->left && KindOf(operand->left) == TK_INT) {
            operand->type = IntType;
            operand->vkind = TK_INT;
            operand->qual |= kQualFixed;
        }
        result = MakeUnary(op, operand);
        break;
    case EO_NOT: {
        operand = FunctionToPointer(operand);
        if (KindOf(operand) == TK_VOID) {
            OperandTypeError(op, "illegal type conversion from/to 'void'");
            return operand;
        }
        if (IsStructOrUnion(operand->type)) {
            OperandTypeError(op, "bad operand type");
            return operand;
        }
        result = MakeUnary(op, operand);
        const bool relation =
            operand->op == EO_UPLUS && operand->left && operand->left->op >= EO_EQ && operand->left->op <= EO_LT;
        // '!' on a bit or on a parenthesised comparison stays a bit; the range test relies on the
        // comparison ops lying together from EO_EQ to EO_LT.
        result->type = IsBitTyped(operand) || relation ? BitType : UCharType;
        break;
    }
    case EO_CPL:
        if (RequireBitOrInteger(op, operand)) return operand;
        result = MakeUnary(op, operand);
        break;
    default: return operand;
    }
    if (result->type) result->vkind = result->type->kind;
    result->cflags = operand->cflags & 3;
    return FoldNodeUnlessSuppressed(result);
}

ExprNode *DecayOperand(ExprNode *node) {
    if (ExprErrorFlag || !node) return node;
    const TypeRec *t = node->type;
    if (!InStaticInitialiser && CallResultFlag && IsArrayType(t) && IsAddressNode(node)) {
        ExprNode *d = MakeUnary(EO_DEREF, node);
        // The array is presented as a temporary structure of the same size in bytes, so it is
        // handled as one object and not as a pointer to its first element.
        d->type = NewTempType(TK_STRUCT, static_cast<uint16_t>(SizeOfType(t)), nullptr);
        d->vkind = TK_STRUCT;
        return d;
    }
    // Structures that arrive as a value, a sum or a conditional are put under EO_DEREF, the form
    // in which the other functions expect a structure object.
    if (IsStructOrUnion(t) && (IsValueNode(node) || node->op == EO_ADD || node->op == EO_COND)) {
        ExprNode *d = MakeUnary(EO_DEREF, node);
        d->type = node->type;
        d->vkind = node->vkind;
        return d;
    }
    return node;
}

ExprNode *FunctionToPointer(ExprNode *node) {
    if (ExprErrorFlag || !node->type || !IsFunctionKind(node->type->kind)) return node;
    ExprNode *p = MakeUnary(EO_ADDROF, node);
    p->type = NewTempType(TK_PTR, 3, node->type);
    p->vkind = TK_PTR;
    return p;
}

// Constants are converted on the spot, some nodes are only retyped, and the rest get an EO_CONV
// node on top. The last lines then give the resulting node the target type, so a path that returns
// early must leave the node consistent by itself.
ExprNode *Cast(ExprNode *node, TypeRec *type, bool explicitCast) {
    if (ExprErrorFlag) return node;
    const uint8_t from = KindOf(node), to = type->kind;
    if (to == TK_VOID) {
        if (node->op == EO_CALL || node->op == EO_ICALL) {
            node->vkind = TK_VOID;
            return node;
        }
        return node;
    }
    // A structure or union value has no arithmetic value: it may only become a pointer to itself.
    const bool aggregateToArithmetic = IsStructOrUnion(node->type) && !IsPointerKind(to);
    if (IsStructOrUnion(to) || aggregateToArithmetic ||
        ((to == TK_FLOAT || to == TK_DOUBLE) && (from == TK_VOID || IsFunctionKind(from) || IsPointerKind(from)))) {
        ExprError(215, "illegal type conversion");
        return node;
    }
    if (node->type && IsFunctionKind(node->type->kind)) {
        TypeRec *fp = NewTempType(TK_PTR, 3, node->type);
        fp->space = MS_CODE;
        fp->isArray = 1;
        // The function becomes a three-byte code pointer before the tests below, which then treat
        // it like other pointers.
        node->type = fp;
    }
    if (node->op == EO_CONST) {
        if (IsPointerKind(to))
            ConstantToPointer(node, type);
        else
            ConvertConstant(node, type);
    } else if (node->op == EO_STATICADDR && !IsFunctionPointer(node->type) && !explicitCast && to != TK_LONG &&
               to != TK_ULONG) {
        // only retyped
    } else if (IsRelationOp(node->op)) {
        // A comparison changes only its value kind; its type stays as it was and no conversion
        // node is added.
        node->vkind = to;
        return node;
    } else if (IsMspacePointer(node->type) && IsMspacePointer(type) && node->type->space == type->space) {
        // only retyped
    } else {
        const uint8_t cf = ColumnOfType(node->type), ct = ColumnOfType(type);
        // Types in the same non-pointer column need no conversion. EO_CPL is the exception and
        // gets a conversion node even then.
        if (cf == ct && cf < TC_PTR && node->op != EO_CPL) {
            node->qual |= kQualFixed;
        } else if (cf == TC_FLOAT && ct > TC_FLOAT) {
            ExprError(215, "illegal type conversion");
            return node;
        } else {
            // The source column goes in the high byte and the target column in the low one: from 2
            // to 5 gives 0x0205.
            const uint16_t code = static_cast<uint16_t>(cf << 8 | ct);
            if (IsPointerConversionCode(code) && !CheckPointerConversion(code)) return node;
            ExprNode *conv = MakeUnary(EO_CONV, node);
            conv->code = code;
            conv->vspace = IsMspacePointer(type) ? type->space : node->vspace;
            node = conv;
        }
    }
    node->type = type;
    node->vkind = to;
    if (explicitCast) node->qual |= kQualFixed;
    return node;
}

namespace {

// A structure result goes back as a generic pointer to it: the address of a structure reached
// through a one- or two-byte pointer (`return *p;`, `return p[i];`, `return p->member;`) is
// converted to that form, with the memory type of its space.
ExprNode *ResultAddress(ExprNode *address) {
    const TypeRec *t = address->type;
    // Pointers that already have three bytes, and nodes that aren't pointers, pass through
    // unchanged.
    return IsPointerType(t) && t->size < 3 ? ToPointerOfSize(address, GenericPtrType) : address;
}

} // namespace

ExprNode *StructReturnValue(ExprNode *node, TypeRec *returnType) {
    if (ExprErrorFlag) return node;
    // A stand-alone node that carries only the return type lets CheckStructOperands compare the
    // result with it as if it were the other operand. It lives on the stack and must not be linked
    // into the tree.
    ExprNode expected{};
    expected.type = returnType;
    CheckStructOperands(node, &expected, 0);
    if (ExprErrorFlag) return node;
    switch (node->op) {
    case EO_ABSADDR:
    case EO_STRING:
    case EO_AUTOADDR:
    // These nodes are addresses already, so they only take the return type.
    case EO_STATICADDR: node->type = returnType; return node;
    case EO_ASSIGN:
    case EO_STRUCTCOPY:
    case EO_COND: return node;
    // The address under the EO_DEREF is the result itself, once widened if needed.
    case EO_DEREF: return ResultAddress(node->left);
    case EO_ADD:
    case EO_SUB: return ResultAddress(AddressOf(node));
    default: {
        ExprNode *p = MakeUnary(EO_ADDROF, node);
        p->type = NewTempType(TK_PTR, 3, returnType);
        p->vkind = TK_PTR;
        p->vspace = node->vspace;
        return p;
    }
    }
}
