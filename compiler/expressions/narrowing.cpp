#include "expressions/narrowing.h"

#include "base/diagnostics.h"
#include "expressions/address_simplify.h"
#include "expressions/call_checks.h"
#include "expressions/const_fold.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/type_columns.h"
#include "symbols/types.h"

namespace {

bool Fixed(const ExprNode *n) { return (n->qual & kQualFixed) != 0; }
bool IsPtr(const TypeRec *t) { return IsPointerType(t) || IsArrayType(t); }
bool IsImplicitConv(const ExprNode *n) { return n->op == EO_CONV && !Fixed(n); }

// Retypes a node; the type it had before narrowing is kept for the column walk.
void RetypeNarrowed(ExprNode *n, TypeRec *t) {
    if (!n->preNarrowType && n->type != t) n->preNarrowType = n->type;
    n->type = t;
    n->vkind = t->kind;
}

// The node delivered in type T: constants converted in place, others get a conversion node.
ExprNode *Deliver(ExprNode *n, TypeRec *t) {
    if (!t || !n->type || n->type == t || t->kind == TK_VOID) return n;
    if (n->op == EO_CONST) {
        if (IsPtr(t))
            ConstantToPointer(n, t);
        else if (IsNumberKind(t->kind))
            ConvertConstant(n, t);
        return n;
    }
    if (IsStructOrUnion(t) || IsFunctionKind(t->kind)) return n;
    if (n->op == EO_CONV && !Fixed(n) && n->left->type == t) return n->left;
    return FoldNodeUnlessSuppressed(MergeConversions(ConvertTo(n, t)));
}

// A byte operation whose C type is unsigned, the type it is computed in signed and no wider: a
// signed char beside an unsigned int or unsigned long constant that a byte holds (s ^ 7U is FF9EH
// and p * 100U is E9BCH for s = -103, p = -57). Its value reaches a wider consumer through that C
// type: the char's sign extends into 16 bits only (a long takes 0000FF9EH, not FFFFFF9EH), and a
// float takes the unsigned value. The conversion to the C type is fixed, so that the column walk
// does not drop a change of signedness alone (int to unsigned int).
ExprNode *DeliverThroughCType(ExprNode *node, TypeRec *cType, TypeRec *t) {
    const uint8_t computed = KindOf(node);
    if (cType && IsUnsignedKind(cType->kind) && IsSignedKind(computed) && KindRank(computed) <= KindRank(cType->kind) &&
        KindRank(t->kind) > KindRank(cType->kind)) {
        node = Deliver(node, cType);
        node->qual |= kQualFixed;
    }
    return Deliver(node, t);
}

// A conversion between a pointer and a number (as an operand of arithmetic: a pointer made a
// number).
bool IsFromPointer(const ExprNode *n) { return n->op == EO_CONV && IsPointerConversionCode(n->code); }

// The operand without an implicit conversion.
ExprNode *Unconverted(ExprNode *n) { return IsImplicitConv(n) && !IsPointerConversionCode(n->code) ? n->left : n; }

TypeRec *OperandCandidate(ExprNode *n) {
    n = Unconverted(n);
    if (n->op == EO_CONST) return SmallestTypeForConstant(n);
    return n->type;
}

TypeRec *Larger(TypeRec *a, TypeRec *b) {
    if (!a) return b;
    if (!b) return a;
    return a->kind > b->kind ? a : b;
}

} // namespace

// A char result of <<, +, - or * (or the negation of a signed char, 0 - x: -(-128) is the int
// 128, which no char holds), whose value C gives in int; so is a &, |, ^ or ~ over one, which
// keeps its high bits (a | (b << 8) is 0x3492 for a = 0x92, b = 0x34). So is a |, ^, / or % of
// a signed and an unsigned char, typed unsigned char: the signed operand's sign extends into the
// int, whose value then is negative (u | s is -17 for s = -17, u = 0xE9, not 0xEF; s % u is -2
// for s = -5, u = 3). An & of them is not: the unsigned operand clears the high bits.
bool IsCharArith(const ExprNode *n) {
    n = Unconverted(const_cast<ExprNode *>(n));
    if (!IsCharKind(n->type) || Fixed(n)) return false;
    switch (n->op) {
    case EO_SHL:
    case EO_ADD:
    case EO_SUB:
    case EO_MUL: return true;
    case EO_NEG: return KindOf(n) == TK_CHAR;
    case EO_CPL: return IsCharArith(n->left);
    case EO_DIV:
    case EO_MOD: return MixedSignBytes(const_cast<ExprNode *>(n));
    case EO_OR:
    case EO_XOR:
        if (MixedSignBytes(const_cast<ExprNode *>(n))) return true;
        [[fallthrough]];
    case EO_AND: return IsCharArith(n->left) || IsCharArith(n->right);
    default: return false;
    }
}

namespace {

// What an implicit conversion asks of its operand. A char operation widened to int or long (a
// return value, an argument) is computed as wide as that type, as an assignment's value is: a
// char sum returned as long is C's int sum, not its low byte sign-extended; converted to float,
// char arithmetic is computed for the float (ChooseOperandType). Otherwise (an int operation
// wraps in 16 bits) the operand is computed in its own type.
TypeRec *ConvertedOperandNeed(const ExprNode *conversion) {
    const uint8_t to = KindOf(conversion), from = KindOf(conversion->left);
    const bool charWidening = IsNumberKind(to) && KindRank(to) >= 2 && KindRank(from) == 1 &&
                              (KindRank(to) <= 3 || IsCharArith(conversion->left));
    return charWidening ? conversion->type : conversion->left->type;
}

// Whether constant C's value lies in the range of byte type T (signed char or unsigned char).
bool FitsByteType(const ExprNode *c, const TypeRec *t) {
    const int64_t v = ConstValueOf(c);
    return t->kind == TK_CHAR ? v >= -128 && v <= 127 : v >= 0 && v <= 255;
}

// A two-operand byte operation with a constant operand that the byte type does not hold.
bool ConstantBeyondByte(const ExprNode *node, const TypeRec *byte) {
    if (NodeArity(node) != 2) return false;
    const ExprNode *l = Unconverted(node->left), *r = Unconverted(node->right);
    return (l->op == EO_CONST && !FitsByteType(l, byte)) || (r->op == EO_CONST && !FitsByteType(r, byte));
}

bool IsByteValue(const ExprNode *n) {
    n = Unconverted(const_cast<ExprNode *>(n));
    if (n->op == EO_CONST) return ConstValueOf(n) >= 0 && ConstValueOf(n) < 256;
    return IsCharKind(n->type);
}

ExprNode *NarrowRelation(ExprNode *node, bool condition);
ExprNode *BalancePointerOperands(ExprNode *node);

bool IsAddressSum(const ExprNode *n) { return n->op == EO_ADD || n->op == EO_SUB; }
bool IsGenericPointer(const TypeRec *t) { return IsPointerType(t) && t->size == 3; }

// The step of ++ and -- on a pointer: a byte in the 8-bit spaces, else 16 bits (a long under P24).
TypeRec *PointerStepType(const TypeRec *p) {
    if (p->space == MS_IDATA || p->space == MS_DATA || p->space == MS_PDATA) return UCharType;
    return Opt.p24 ? LongType : UIntType;
}

// The value added to a pointer by += and -=: a byte for 1-byte pointers, else 16 bits; a generic
// pointer under P24 takes 32 bits; a long value stays long on an HDATA pointer and under P24.
TypeRec *PointerIncrementType(const TypeRec *p, const ExprNode *value) {
    const bool longValue = IsLongKind(KindOf(value));
    if (IsMspacePointer(p)) {
        if (IsHdataPointer(p) && longValue) return value->type;
        return p->size == 1 ? UCharType : UIntType;
    }
    if (!Opt.p24) return UIntType;
    return longValue ? value->type : ULongType;
}

// Bytes of the addressed object from the address's constant offset on, or -1 when the object is
// not known: the object named by the base address, an array that is subscripted, or the
// structure whose member a pointer reaches. An object of size 0 (an array declared without its
// size, an incomplete structure) is not known.
int64_t ObjectBytesBeyondOffset(const ExprNode *sum) {
    int64_t size = 0, offset = 0;
    const TypeRec *bt = sum->left->type;
    if (const ExprNode *a = AddressNodeUnder(const_cast<ExprNode *>(sum));
        a && a->sym && a->sym->type && !IsFunctionKind(a->sym->type->kind) && a->op != EO_ABSADDR) {
        size = SizeOfType(a->sym->type);
        offset = a->value & 0xFFFF;
    } else if (sum->arrayCount) {
        size = static_cast<int64_t>(sum->arrayCount) * sum->elemSize;
    } else if (sum->op == EO_ADD && sum->right->op == EO_CONST && bt && IsPointerKind(bt->kind) &&
               IsStructOrUnion(bt->base) && sum->type && sum->type->base != bt->base) {
        size = SizeOfType(bt->base);
    }
    return size > 0 ? size - offset : -1;
}

// The type in which the index of an address sum is computed: the width of an offset in the
// memory space the address reaches.
TypeRec *OffsetType(const ExprNode *sum, uint8_t space, bool folded) {
    switch (space) {
    case MS_IDATA:
    case MS_PDATA:
    case MS_DATA: return UCharType;
    case MS_EDATA: return UIntType;
    default: break;
    }
    const ExprNode *index = sum->right;
    const uint8_t ik = KindOf(index);
    // A long index into HDATA keeps its 32 bits, also beside a folded offset.
    if (space == MS_HDATA && IsLongKind(ik)) return index->type;
    if (folded) return IntType;
    const int64_t beyond = ObjectBytesBeyondOffset(sum);
    if (beyond < 0 || beyond > 256) return UIntType;
    if (ik == TK_INT) return index->type;
    // A byte offset holds no sum computed in a wider kind.
    return IsAddressSum(index) && KindRank(ik) > 1 ? IntType : UCharType;
}

// A part of an address offset, delivered in the offset type. A call under a value's address was
// walked before the address was folded. An offset already in a pointer form (an index that the
// semantics turned into a pointer of its space) keeps it.
ExprNode *NarrowOffsetPart(ExprNode *part, TypeRec *offset, bool callsWalked) {
    if (IsPtr(part->type)) return NarrowTo(part, part->type, false, false);
    if (!(callsWalked && IsCallNode(part))) part = NarrowTo(part, offset, false, false);
    return Deliver(part, offset);
}

// Down the chain of an address sum: every right operand is an offset part; the base at the
// bottom keeps its own type (a structure becomes a generic pointer).
void NarrowAddressChain(ExprNode *sum, TypeRec *offset, bool callsWalked) {
    sum->right = NarrowOffsetPart(sum->right, offset, callsWalked);
    ExprNode *&base = sum->left;
    if (IsAddressSum(base) && (IsPtr(base->type) || IsStructOrUnion(base->type))) {
        NarrowAddressChain(base, offset, callsWalked);
    } else if (!IsPtr(base->type) && !IsStructOrUnion(base->type) && KindRank(offset->kind) > 1) {
        base = NarrowOffsetPart(base, offset, callsWalked); // a plain index
    } else {
        if (!(callsWalked && IsCallNode(base))) base = NarrowTo(base, base->type, false, false);
        if (IsStructOrUnion(base->type)) base = ToGenericPointer(base);
    }
    if (!IsPtr(sum->type)) RetypeNarrowed(sum, offset);
}

// The constant parts of an address's index move into its base's offset (or combine on the right
// of the sum), as for the address under an address-of.
void FoldIndexConstants(ExprNode **address) {
    ExprNode holder{};
    holder.op = EO_ADDROF;
    holder.left = *address;
    holder.type = (*address)->type;
    holder.vkind = (*address)->vkind;
    FoldIndexIntoBase(&holder);
    *address = holder.left;
}

bool IsGenericMspaceConversion(const ExprNode *n) {
    if (n->op != EO_CONV) return false;
    const uint8_t from = n->code >> 8, to = n->code & 0xFF;
    const auto mspace = [](uint8_t c) { return c == TC_OFFS1 || c == TC_OFFS2; };
    return (from == TC_PTR && mspace(to)) || (mspace(from) && to == TC_PTR);
}

} // namespace

void NarrowAddressArithmetic(ExprNode **address, bool integerValue) {
    if (!*address || ExprErrorFlag) return;
    ExprNode **a = address;
    if (IsGenericMspaceConversion(*a)) a = &(*a)->left;
    ExprNode *sum = *a;
    if (!IsAddressSum(sum)) {
        *a = NarrowTo(sum, sum->type, false, false);
        return;
    }
    if (integerValue) {
        if (IsCallNode(sum->left)) sum->left = NarrowTo(sum->left, sum->left->type, false, false);
        if (IsCallNode(sum->right)) sum->right = NarrowTo(sum->right, sum->right->type, false, false);
    }
    ExprNode *base = AddressNodeUnder(sum);
    const uint32_t baseOffset = base ? base->value : 0;
    bool folded = FoldOffsetIntoAddress(a);
    if (IsAddressSum(*a)) FoldIndexConstants(a);
    *a = RemoveZeroOffsets(*a);
    folded = folded || (base && base->value != baseOffset);
    if (ExprErrorFlag) return;
    sum = *a;
    if (!IsAddressSum(sum)) {
        *a = NarrowTo(sum, sum->type, false, false);
        return;
    }
    NarrowAddressChain(sum, OffsetType(sum, PointerClassOf(sum).space, folded), integerValue);
}

namespace {

// A conversion to or from a pointer form. Its operand keeps its own type; the result reaches T
// through the pointer form of T's size while T is a number narrower than long.
ExprNode *NarrowPointerConversion(ExprNode *node, TypeRec *t) {
    // A conditional of pointers converted to another pointer type converts each arm (its null
    // constant arm becomes that type's null).
    if (node->left->op == EO_COND && IsPtr(node->left->type) && IsPointerType(node->type))
        return Deliver(NarrowTo(node->left, node->type, false, false), t);
    const bool castOfMspacePointer = Fixed(node) && IsMspacePointer(node->left->type);
    node->left = NarrowTo(node->left, node->left->type, false, false);
    node = MergeConversions(node);
    const uint8_t to = node->code & 0xFF;
    if (castOfMspacePointer || to == TC_OFFS || t == node->type || ExprErrorFlag) return node;
    const bool mspaceTarget = to == TC_OFFS1 || to == TC_OFFS2;
    const bool pointerOperand = ColumnOfType(node->left->type) == TC_PTR;
    if ((!mspaceTarget || pointerOperand) && t->kind >= TK_CHAR && t->kind <= TK_USHORT) {
        ExprNode *result = ToPointerType(node->left, t);
        result->qual |= node->qual & kQualFixed;
        return result;
    }
    return Deliver(node, t);
}

// A value read: its address gets the offset width of its space; a pointer read through a 1- or
// 2-byte pointer is addressed in the generic pointer form.
ExprNode *NarrowValue(ExprNode *node, TypeRec *t) {
    const uint8_t k = KindOf(node);
    NarrowAddressArithmetic(&node->left, k >= TK_BIT && k <= TK_ULONG);
    ExprNode *address = node->left;
    if (node->op == EO_VALUE && (address->op == EO_VALUE1 || address->op == EO_VALUE2))
        node->left = ToPointerLike(address, GenericPtrType);
    // Where a generic pointer points is known at run time only.
    if (IsAddressSum(address) && IsGenericPointer(address->type) && node->vspace != MS_HDATA) node->vspace = 0;
    return IsPtr(t) ? node : Deliver(node, t);
}

// An and, or or xor of two simple byte operands: a char read on the left, and on the right a read
// of the same kind or a constant that kind holds. Done in that byte and extended afterwards, it
// gives the value it gives in int.
bool IsByteBitwise(const ExprNode *node) {
    const ExprNode *l = node->left, *r = node->right;
    if (l->op != EO_VALUE || !IsCharKind(l->type)) return false;
    if (r->op == EO_VALUE) return r->type && r->type->kind == l->type->kind;
    if (r->op != EO_CONST || KindOf(r) >= TK_FLOAT) return false;
    const int64_t v = ConstValueOf(r);
    return l->type->kind == TK_CHAR ? v >= -128 && v <= 127 : v >= 0 && v <= 255;
}

// A conversion of a 1- or 2-byte pointer object's value to a char or int column.
bool IsReadAsPointerObject(const ExprNode *n) {
    if (n->op != EO_CONV || (n->left->op != EO_VALUE1 && n->left->op != EO_VALUE2)) return false;
    const uint8_t to = n->code & 0xFF;
    return to >= TC_CHAR && to <= TC_UINT;
}

ExprNode *NarrowAssignment(ExprNode *node) {
    ExprNode *target = node->left;
    node->left = target = NarrowTo(target, target->type, false, false);
    if (IsReadAsPointerObject(target)) {
        // The pointer object is read directly as the char or int the conversion asks for.
        ExprNode *conv = target;
        node->left = target = StripConversion(conv);
        RetypeNarrowed(target, conv->type);
    }
    TypeRec *tt = target->type;
    TypeRec *valueType = tt;
    const uint8_t op = node->op;
    bool impose = false;
    if (op == EO_SHLASN || op == EO_SHRASN) valueType = UCharType;
    // x /= v and x %= v of a signed and an unsigned byte divide their int values, as C does (the
    // triple generator widens x for the operation and stores the quotient's low byte).
    if ((op == EO_DIVASN || op == EO_MODASN) && Opt.intPromote && IsCharKind(tt)) {
        const TypeRec *vt = Unconverted(node->right)->type;
        if (IsCharKind(vt) && vt->kind != tt->kind) valueType = IntType;
    }
    if ((op == EO_ADDASN || op == EO_SUBASN) && IsPointerType(tt)) {
        valueType = PointerIncrementType(tt, node->right);
        impose = true;
    }
    if (op == EO_ASSIGN && IsStructOrUnion(tt)) {
        node->aux = tt->size;
        // The value may itself be a structure assignment (a = b = c), a copy of its own.
        node->right = NarrowTo(node->right, tt, false, false);
        return MakeStructCopy(node);
    }
    ExprNode *value = node->right;
    if (IsPtr(tt) && value->op == EO_UPLUS && value->left && IsRelationOp(value->left->op)) {
        ExprNameError(260, ExprOpName(op), "result of comparison assigned to pointer");
        return node;
    }
    if (valueType->kind == TK_BIT) {
        value = Deliver(NarrowTo(value, value->type, false, false), BitType);
    } else {
        value = NarrowTo(value, valueType, impose, false);
        if (!IsPtr(value->type) && KindOf(value) != valueType->kind && KindOf(value) < TK_PROC)
            value = Deliver(value, valueType);
        else if (IsPtr(value->type) && IsPtr(valueType) && !IsHdataPointer(value->type) && value->type != valueType)
            value = ToPointerType(value, valueType);
        else if (IsPtr(value->type) && IsIntegerKind(valueType->kind))
            // An address stored into a number is converted as a cast converts it: an object's
            // address left as it is would be read as the object (u = &x storing x).
            value = ToPointerType(value, valueType);
    }
    node->right = value;
    node->vspace = target->vspace;
    RetypeNarrowed(node, tt);
    return node;
}

// An unsigned int operation wraps in 16 bits: asked for in a wider type, it is computed in its own
// and widened afterwards, as C computes it (((52781U - i) - 0xC1A3) - 116L is 64630 for i = 4000:
// the unsigned difference wraps to 64746 before the long takes it).
bool WrapsBeforeWidening(const ExprNode *node, const TypeRec *t) {
    const uint8_t k = KindOf(node);
    return (k == TK_UINT || k == TK_USHORT) && KindRank(t->kind) > KindRank(k);
}

ExprNode *NarrowAddSub(ExprNode *node, TypeRec *t, bool impose) {
    if (IsPtr(node->type) || IsStructOrUnion(node->type)) {
        // Address arithmetic: the index in the offset width of the space the sum points into.
        NarrowAddressArithmetic(&node, true);
        return IsIntegerKind(t->kind) ? ToPointerType(node, t) : node;
    }
    if (IsMspacePointer(t)) {
        // An integer sum that becomes a memory-specific pointer: computed in its offset width.
        TypeRec *ot = t->space == MS_IDATA || t->space == MS_PDATA || t->space == MS_DATA ? CharType
                      : t->space == MS_HDATA                                              ? ULongType
                                                                                          : UIntType;
        node->left = Deliver(NarrowTo(node->left, ot, true, false), ot);
        node->right = Deliver(NarrowTo(node->right, ot, true, false), ot);
        RetypeNarrowed(node, ot);
        return Deliver(node, t);
    }
    if (Fixed(node)) {
        node->left = NarrowTo(node->left, node->type, true, false);
        node->right = NarrowTo(node->right, node->type, true, false);
        return Deliver(node, t);
    }
    if ((impose && !WrapsBeforeWidening(node, t)) ||
        (IsNumberKind(t->kind) && t->kind != TK_BIT && KindRank(t->kind) < KindRank(KindOf(node)) &&
         KindOf(node) != TK_FLOAT)) {
        node->left = Deliver(NarrowTo(node->left, t, true, false), t);
        node->right = Deliver(NarrowTo(node->right, t, true, false), t);
        RetypeNarrowed(node, t);
        return node;
    }
    return Deliver(ChooseOperandType(node, t), t);
}

// A char operation computed wider than its type: a cast that fixed that type keeps it (the cast's
// conversion truncates the wider result) before the value goes on in T.
ExprNode *DeliverWidened(ExprNode *node, TypeRec *cast, TypeRec *t) {
    if (cast && node->type != cast) {
        node->qual &= ~kQualFixed;
        node = Deliver(node, cast);
        node->qual |= kQualFixed;
    }
    return Deliver(node, t);
}

ExprNode *NarrowShift(ExprNode *node, TypeRec *t) {
    node->right = Deliver(NarrowTo(node->right, UCharType, false, false), UCharType);
    const uint8_t nk = KindOf(node);
    const bool charNode = nk == TK_CHAR || nk == TK_UCHAR;
    // A left shift wider than a byte is C's int. A right shift of a char sum, difference, product
    // or shift is, into a byte and under a cast too: (a + b) >> 1 is 150 for a = 200, b = 100,
    // not the 22 of the sum's low byte.
    const bool promoted = node->op == EO_SHL ? KindRank(t->kind) > 1 && !Fixed(node) : IsCharArith(node->left);
    if (charNode && Opt.intPromote && promoted) {
        TypeRec *cast = Fixed(node) ? node->type : nullptr;
        TypeRec *w = nk == TK_UCHAR ? UIntType : IntType;
        // A char sum or difference shifted left is C's int, negative where its operands make it
        // so: widened to a long or a float it keeps its sign ((u - v) << 2 is -4 for u = 0,
        // v = 1). Shifted right it is unsigned, as the dialect has it.
        if (node->op == EO_SHL && KindRank(t->kind) > 2 && IsCharArith(node->left)) w = IntType;
        node->left = Deliver(NarrowTo(node->left, w, false, false), w);
        RetypeNarrowed(node, w);
        return DeliverWidened(node, cast, t);
    }
    node->left = NarrowTo(node->left, node->type, false, false);
    node->left = Deliver(node->left, node->type);
    return Deliver(node, t);
}

ExprNode *NarrowDivMod(ExprNode *node, TypeRec *t) {
    TypeRec *opType = node->type;
    TypeRec *cast = Fixed(node) ? node->type : nullptr;
    // A quotient or remainder of a signed and an unsigned byte is that of their int values, as C
    // promotes them: a byte division of either signedness gives another (253 / -3 is -84).
    if (Opt.intPromote && IsCharKind(node->type) && MixedSignBytes(node)) opType = IntType;
    const bool promotedOperand = Opt.intPromote && (IsCharArith(node->left) || IsCharArith(node->right));
    // A char quotient of a char sum is computed in the wider type asked for; an int or unsigned
    // int one is C's in its own type, an operand of char arithmetic converted to it
    // ((c - 32767) % (u - v) taken as an unsigned long is the int remainder -132 for c = 127,
    // u = 3, v = 255, not that of the unsigned long operands).
    if (KindRank(t->kind) >= 2 && KindRank(t->kind) <= 3 && promotedOperand && IsCharKind(node->type)) opType = t;
    // With a char sum, difference, product or shift as an operand the division is of its int
    // value, into a byte and under a cast too; only an unsigned remainder by a power of two up to
    // 256 keeps the byte (its low bits are the int's).
    if (IsCharKind(node->type) && promotedOperand) {
        const ExprNode *d = node->right;
        const bool smallPower =
            d->op == EO_CONST && Log2Exact(static_cast<uint32_t>(ConstValueOf(d))) > 0 && ConstValueOf(d) <= 256;
        if (node->op == EO_DIV || !smallPower || KindOf(node) == TK_CHAR)
            opType = KindOf(node) == TK_CHAR ? IntType : UIntType;
    }
    node->left = Deliver(NarrowTo(node->left, opType, false, false), opType);
    node->right = Deliver(NarrowTo(node->right, opType, false, false), opType);
    RetypeNarrowed(node, opType);
    return DeliverWidened(node, cast, t);
}

ExprNode *NarrowMultiply(ExprNode *node, TypeRec *t) {
    if (Fixed(node)) {
        node->left = Deliver(NarrowTo(node->left, node->type, false, false), node->type);
        node->right = Deliver(NarrowTo(node->right, node->type, false, false), node->type);
        return Deliver(node, t);
    }
    // A byte product takes a constant operand in the other operand's type: only a constant that
    // type holds (250 against a signed char would become -6; the product is then computed wider).
    auto constantFits = [](const ExprNode *c, const ExprNode *other) {
        c = Unconverted(const_cast<ExprNode *>(c));
        other = Unconverted(const_cast<ExprNode *>(other));
        return c->op != EO_CONST || other->op == EO_CONST || FitsByteType(c, other->type);
    };
    // A char sum, difference, product or shift as an operand is C's int (u + 1 is 256 for u = 255),
    // whose high bits a product of its low byte would lose: a product wider than a byte is then
    // computed in the int types.
    // So is the complement or negation of an unsigned char, a negative int (~u is -234 for u =
    // 0E9H, and 7 * ~u is -1638, not 7 * 16H).
    const auto promoted = [](const ExprNode *x) {
        const ExprNode *own = Unconverted(const_cast<ExprNode *>(x));
        return IsCharArith(x) || ((own->op == EO_CPL || own->op == EO_NEG) && KindOf(own) == TK_UCHAR);
    };
    const bool promotedOperand =
        Opt.intPromote && KindRank(t->kind) > 1 && (promoted(node->left) || promoted(node->right));
    if (IsByteValue(node->left) && IsByteValue(node->right) && KindOf(node) != TK_FLOAT && !promotedOperand &&
        constantFits(node->left, node->right) && constantFits(node->right, node->left)) {
        ExprNode *l = NarrowTo(Unconverted(node->left), Unconverted(node->left)->type, false, false);
        ExprNode *r = NarrowTo(Unconverted(node->right), Unconverted(node->right)->type, false, false);
        if (l->op == EO_CONST && r->op != EO_CONST) ConvertConstant(l, r->type);
        if (r->op == EO_CONST && l->op != EO_CONST) ConvertConstant(r, l->type);
        node->left = l;
        node->right = r;
        TypeRec *cType = node->type;
        const uint8_t tk = t->kind;
        // Widened further, a product with a signed char operand is an int (its sign extends).
        TypeRec *product = KindOf(l) == TK_CHAR || KindOf(r) == TK_CHAR ? IntType : UIntType;
        RetypeNarrowed(node, tk == TK_CHAR || tk == TK_UCHAR || tk == TK_UINT || tk == TK_USHORT ? t : product);
        if (KindRank(tk) == 1 && node->left->type != node->type) node->left = Deliver(node->left, node->type);
        if (KindRank(tk) == 1 && node->right->type != node->type) node->right = Deliver(node->right, node->type);
        return DeliverThroughCType(node, cType, t);
    }
    return Deliver(ChooseOperandType(node, t), t);
}

ExprNode *NarrowConditional(ExprNode *node, TypeRec *t) {
    node->left = NarrowTo(node->left, node->left->type, false, true);
    ExprNode *branches = node->right;
    if (IsStructOrUnion(t)) t = GenericPtrType;
    TypeRec *bt = IsPtr(node->type) || IsPtr(t) ? node->type : t;
    if (KindOf(branches->left) == TK_VOID || KindOf(branches->right) == TK_VOID) {
        branches->left = NarrowTo(branches->left, branches->left->type, false, false);
        branches->right = NarrowTo(branches->right, branches->right->type, false, false);
        return node;
    }
    if (IsStructOrUnion(node->type)) {
        // Structure branches are objects reached through their addresses; the ?: stays a
        // structure, whose address its consumer (a member access, a copy) uses.
        branches->left = NarrowTo(branches->left, branches->left->type, false, false);
        branches->right = NarrowTo(branches->right, branches->right->type, false, false);
        return node;
    }
    if (IsPtr(node->type) && IsPointerType(t)) {
        // Each arm is brought to the pointer type the value is used as: a null constant arm is
        // then that type's null (k ? &x : 0 made generic is null for k = 0, not XDATA 0000H).
        for (ExprNode **arm : {&branches->left, &branches->right})
            *arm = Deliver(NarrowTo(*arm, node->type, true, false), t);
        RetypeNarrowed(branches, t);
        RetypeNarrowed(node, t);
        return node;
    }
    const ExprNode *l = branches->left, *r = branches->right;
    if (!IsPtr(bt) && !(l->op == EO_CONST && r->op == EO_CONST)) {
        // Branches are narrowed to T only when both are simple and T is the narrower type.
        const auto simple = [](const ExprNode *n) {
            return n->op == EO_CONST || (n->op >= EO_VALUE && n->op <= EO_VALUE2) || IsCallNode(n);
        };
        if (KindRank(t->kind) >= KindRank(KindOf(node)) || !simple(l) || !simple(r)) {
            ChooseOperandType(branches, t);
            RetypeNarrowed(node, branches->type);
            return Deliver(node, t);
        }
    }
    branches->left = Deliver(NarrowTo(branches->left, bt, true, false), bt);
    branches->right = Deliver(NarrowTo(branches->right, bt, true, false), bt);
    RetypeNarrowed(branches, bt);
    RetypeNarrowed(node, bt);
    return Deliver(node, t);
}

// Pointer size class of a relation operand: 1 and 2 for memory-specific pointers, 3 for generic
// ones and addresses, 0 for non-pointers.
int PointerSizeClass(const ExprNode *n) {
    if (!IsPtr(n->type) && !IsAddressNode(n)) return 0;
    switch (PointerClassOf(n).column) {
    case TC_OFFS1: return 1;
    case TC_OFFS2: return 2;
    default: return 3;
    }
}

// A relation in the type its operands need: bytes stay bytes when both sides fit, else the
// larger operand type.
ExprNode *NarrowRelation(ExprNode *node, bool condition) {
    (void)condition;
    if (IsPtr(node->left->type) || IsPtr(node->right->type)) return BalancePointerOperands(node);
    TypeRec *ct = ComparisonOperandType(node);
    node->left = Deliver(NarrowTo(Unconverted(node->left), ct, false, false), ct);
    node->right = Deliver(NarrowTo(Unconverted(node->right), ct, false, false), ct);
    node->SetOperandKind(ct->kind);
    return node;
}

// A relation whose value, 0 or 1, its user takes in type T: a bit is made as a bit, a number
// is the relation's char converted to T (an operand of a long sum is a long 0 or 1, also where
// the sum's operands are not delivered again, as in a sum of a fixed type).
ExprNode *RelationValue(ExprNode *node, TypeRec *t, bool condition) {
    ExprNode *relation = NarrowRelation(node, condition);
    if (t->kind == TK_BIT) {
        RetypeNarrowed(relation, BitType);
        return relation;
    }
    return IsNumberKind(t->kind) ? Deliver(relation, t) : relation;
}

// Warning 214 for an argument that mixes pointers and non-pointers against its parameter. An
// implicit conversion is looked through; an explicit cast is taken at its word.
void ArgumentWarnings(const ExprNode *value, const TypeRec *param) {
    if (!param || IsArrayType(param)) return;
    while (value->op == EO_CONV && !Fixed(value)) value = value->left;
    if (IsRelationOp(value->op) || Fixed(value)) return;
    const TypeRec *vt = value->type;
    const bool pointerValue = IsPtr(vt) || (vt && IsFunctionKind(vt->kind));
    if (IsPointerType(param)) {
        if (!pointerValue) ReportNameWarning(214, "Argument", "conversion: non-pointer to pointer", 1);
    } else if (IsPtr(vt) && !IsStructOrUnion(param) && !IsStructOrUnion(vt)) {
        ReportNameWarning(214, "Argument", "conversion: pointer to non-pointer", 1);
    }
}

// A comparison of pointers is done in one pointer form: the narrower memory-specific pointer
// is widened to the other side's, a pointer meets a generic one as a generic pointer, and a
// constant takes the form of the pointer it is compared with.
ExprNode *BalancePointerOperands(ExprNode *node) {
    ExprNode *&l = node->left, *&r = node->right;
    l = NarrowTo(l, l->type, false, false);
    r = NarrowTo(r, r->type, false, false);
    if (ExprErrorFlag) return node;
    const int cl = PointerSizeClass(l), cr = PointerSizeClass(r);
    const uint8_t sl = cl ? PointerClassOf(l).space : uint8_t{0}, sr = cr ? PointerClassOf(r).space : uint8_t{0};
    MspaceMismatch(sl, sr, node->op);
    if (cl >= 1 && cl <= 2 && cr >= 1 && cr <= 2 && sl && sr && sl != sr) {
        // Two memory-specific pointers into different spaces: their offsets alone would make an
        // address in one space equal to the same offset in the other. Both are compared as the
        // generic pointers they convert to, whose memory-type bytes tell the spaces apart (DATA
        // and IDATA, one memory, share theirs).
        l = ToPointerType(l, GenericPtrType);
        r = ToPointerType(r, GenericPtrType);
        return node;
    }
    if (cl == cr) return node;
    ExprNode *&narrow = cl < cr ? l : r;
    ExprNode *&wide = cl < cr ? r : l;
    const int cn = cl < cr ? cl : cr, cw = cl < cr ? cr : cl;
    if (cn >= 1 && wide->op == EO_CONST && wide->value == 0) {
        // A null pointer constant against a one- or two-byte pointer ((void *)0 == xp): compared
        // in that pointer's form, where null is the address 0, as xp == 0 is.
        ConstantToPointer(wide, narrow->type);
    } else if (cn >= 1) {
        // Two pointers: the wider side's pointer type (one- against two-byte, or against generic).
        // The relation's own value stays the 0 or 1 of its type.
        narrow = ToPointerType(narrow, wide->type);
    } else if (narrow->op == EO_CONST && cw == 3) {
        ConstantToPointer(narrow, wide->type);
    } else if (narrow->op == EO_CONST && cw == 1) {
        ConvertConstant(narrow, UCharType);
    } else if (cw >= 2) {
        // A two-byte or generic pointer against a number: both compared as unsigned int. The
        // comparison's recorded operand kind is unsigned int (the value of the CODE space that
        // marks such a comparison).
        ExprNode *&pointer = cl < cr ? r : l;
        pointer = ConvertTo(pointer, UIntType);
        narrow = Deliver(narrow, UIntType);
        static_assert(static_cast<int>(TK_UINT) == static_cast<int>(MS_CODE));
        node->SetOperandKind(TK_UINT);
    }
    return node;
}

// The type in which a byte compares with a constant of its range: its own, but a signed char
// against an unsigned constant (1U) compares as unsigned char, since C converts a negative char to
// an unsigned value above every constant from 0 to 127.
TypeRec *ByteAgainstConstant(TypeRec *byteType, const ExprNode *constant) {
    return byteType->kind == TK_CHAR && IsUnsignedKind(KindOf(constant)) ? UCharType : byteType;
}

} // namespace

// A signed char and an unsigned char operand (a constant by its type, as cast or fitted).
bool MixedSignBytes(ExprNode *node) {
    const TypeRec *l = Unconverted(node->left)->type, *r = Unconverted(node->right)->type;
    return IsCharKind(l) && IsCharKind(r) && l->kind != r->kind;
}

TypeRec *ComparisonOperandType(const ExprNode *relation) {
    ExprNode *l = Unconverted(relation->left), *r = Unconverted(relation->right);
    TypeRec *lt = l->type, *rt = r->type;
    // A byte value against a constant of its range, or two bytes of one signedness. A constant
    // that a cast typed is a value of its type, as a variable is: (signed char)127 <= ~u compares
    // C's ints, as c <= ~u does.
    const auto fitted = [](const ExprNode *c) { return c->op == EO_CONST && KindOf(c) < TK_FLOAT && !Fixed(c); };
    if (IsCharKind(lt) && fitted(r) && FitsByteType(r, lt) && !IsCharArith(l)) return ByteAgainstConstant(lt, r);
    if (IsCharKind(rt) && fitted(l) && FitsByteType(l, rt) && !IsCharArith(r)) return ByteAgainstConstant(rt, l);
    if (IsCharKind(lt) && IsCharKind(rt) && lt->kind == rt->kind && !IsCharArith(l) && !IsCharArith(r)) return lt;
    if (IsBitTyped(l) && r->op == EO_CONST && (ConstValueOf(r) & ~1LL) == 0) return BitType;
    const uint8_t recorded = relation->OperandKind();
    TypeRec *t = recorded ? PredefinedTypeOfKind(recorded) : Larger(relation->left->type, relation->right->type);
    return KindRank(t->kind) < 2 ? IntType : t; // bytes of different signedness compare as int
}

bool IsUnsignedIntKind(uint8_t k) { return k == TK_UINT || k == TK_USHORT; }

ExprNode *ChooseOperandType(ExprNode *node, TypeRec *t) {
    const bool unary = NodeArity(node) == 1 || node->op == EO_SHL || node->op == EO_SHR;
    TypeRec *candidate = OperandCandidate(node->left);
    if (!unary) candidate = Larger(candidate, OperandCandidate(node->right));
    TypeRec *result = node->type;
    const uint8_t nk = KindOf(node);
    if (nk == TK_BIT) {
        result = node->type;
    } else if (KindRank(t->kind) >= 3 || KindRank(candidate->kind) >= 3) {
        // An integer operation converted to float is computed in its integer type first, as C
        // says: (float)(d & 0xFFFFFF) has no float AND, and (float)(ul + 1) wraps in 32 bits.
        const bool integerTarget = IsNumberKind(t->kind) && KindRank(t->kind) < KindRank(TK_FLOAT);
        result = KindRank(t->kind) >= KindRank(candidate->kind) && integerTarget ? t : candidate;
        // A char sum, difference, product or shift converted to float is its C int value, which
        // a long holds whole: (float)(a + b) is 300.0 for a = 200, b = 100, not the byte's 44.0.
        // So is a byte operation with a constant that its byte does not hold: (float)(u | -7) is
        // -7.0 for u = 0, not the 249.0 of the byte.
        if (!integerTarget && KindRank(result->kind) < 2 && Opt.intPromote &&
            (IsCharArith(node) || ConstantBeyondByte(node, result)))
            result = LongType;
        if (KindRank(nk) > KindRank(result->kind)) result = node->type;
        // An operation on an unsigned int operand wraps in 16 bits (or works on zero-extended
        // operands), so it is not computed in a wider type and converted afterwards.
        // So is the negation or complement of a signed value that C made unsigned int (0U - i,
        // folded into -i, is 65535 for i = 1, not -1).
        const auto unsignedIntOperand = [node](ExprNode *x) {
            const uint8_t own = KindOf(Unconverted(x));
            return IsUnsignedIntKind(own) || (NodeArity(node) == 1 && own != TK_UCHAR);
        };
        if (IsUnsignedIntKind(nk) && KindRank(result->kind) > KindRank(nk) &&
            (unsignedIntOperand(node->left) || (!unary && unsignedIntOperand(node->right))))
            result = node->type;
        // An operand made from a pointer (a pointer difference, (int)p + 1) is that pointer's
        // address in the operation's type: a pointer widened to long would bring its memory type
        // into the value. The operation stays in its type and its result is widened.
        if (KindRank(result->kind) > KindRank(nk) &&
            (IsFromPointer(Unconverted(node->left)) || (!unary && IsFromPointer(Unconverted(node->right)))))
            result = node->type;
    } else if (nk == TK_CHAR) {
        if (Opt.intPromote)
            result = KindRank(t->kind) > 1 ? IntType : (node->op == EO_MUL ? candidate : node->type);
        else if (node->op == EO_MUL)
            result = KindRank(t->kind) > 1 && KindRank(candidate->kind) < 2 ? t : candidate;
    } else if (nk == TK_UCHAR) {
        if (Opt.intPromote && KindRank(t->kind) > 1)
            result = UIntType;
        else if (node->op == EO_MUL)
            result = candidate;
        if (result->kind == TK_INT) result = UIntType;
    } else if (KindRank(nk) == 2 && IsNumberKind(t->kind) && t->kind != TK_BIT && KindRank(t->kind) < KindRank(nk)) {
        result = t;
    }
    node->left = Deliver(NarrowTo(Unconverted(node->left), result, false, false), result);
    if (!unary)
        node->right = Deliver(NarrowTo(Unconverted(node->right), result, false, false), result);
    else if (node->right)
        node->right = Deliver(NarrowTo(node->right, UCharType, false, false), UCharType);
    RetypeNarrowed(node, result);
    return node;
}

ExprNode *NarrowTo(ExprNode *node, TypeRec *t, bool impose, bool condition) {
    if (!node || ExprErrorFlag) return node;
    if (!t) t = node->type ? node->type : IntType;
    // A char sum, difference, product or left shift tested for truth: C tests its int value
    // (uc + 0x80 is 256 for uc = 128, true), which its low byte alone does not give.
    if (condition && Opt.intPromote && IsCharArith(node)) return NarrowTo(Unconverted(node), IntType, false, false);
    if (IsAssignmentOp(node->op)) {
        node = NarrowAssignment(node);
        return node->op == EO_STRUCTCOPY || node->type == t ? node : Deliver(node, t);
    }
    switch (node->op) {
    case EO_CONST: return Deliver(node, t);
    case EO_VALUE:
    case EO_FIELD:
    case EO_VALUE1:
    case EO_VALUE2: return NarrowValue(node, t);
    case EO_CONV:
        if (IsPointerConversionCode(node->code)) return NarrowPointerConversion(node, t);
        if (Fixed(node)) {
            node->left = NarrowTo(node->left, node->type, false, false);
            return Deliver(node, t);
        }
        return Deliver(NarrowTo(node->left, ConvertedOperandNeed(node), false, condition), t);
    case EO_POSTINC:
    case EO_POSTDEC:
    case EO_PREINC:
    case EO_PREDEC: {
        node->left = NarrowTo(node->left, node->left->type, false, false);
        TypeRec *tt = node->left->type;
        if (IsPtr(tt))
            node->right = Deliver(node->right, PointerStepType(tt));
        else
            node->right = Deliver(NarrowTo(node->right, tt, false, false), tt);
        return Deliver(node, t);
    }
    case EO_ADDROF:
        NarrowAddressArithmetic(&node->left, false);
        return IsPtr(t) && t != node->type ? ToPointerType(node, t) : node;
    case EO_DEREF: NarrowAddressArithmetic(&node->left, false); return node;
    case EO_UPLUS:
        if (node->left->op == EO_CONST) return Deliver(node->left, t);
        if (IsRelationOp(node->left->op)) return RelationValue(node->left, t, condition);
        if (IsCallNode(node->left) || (node->left->op >= EO_VALUE && node->left->op <= EO_VALUE2))
            node->left = NarrowTo(node->left, node->left->type, false, condition);
        else
            NarrowAddressArithmetic(&node->left, false);
        return node;
    case EO_NEG:
    case EO_CPL: return Deliver(ChooseOperandType(node, t), t);
    case EO_NOT:
        node->left = NarrowTo(node->left, node->left->type, false, true);
        if (t->kind == TK_BIT) {
            node->left = Deliver(node->left, BitType);
            RetypeNarrowed(node, BitType);
            return node;
        }
        if (!Fixed(node)) RetypeNarrowed(node, UCharType);
        return condition ? node : Deliver(node, t);
    case EO_COND: return NarrowConditional(node, t);
    case EO_ANDAND:
    case EO_OROR:
        node->left = NarrowTo(node->left, node->left->type, false, true);
        node->right = NarrowTo(node->right, node->right->type, false, true);
        return condition ? node : Deliver(node, t);
    case EO_AND:
        if (IsCharKind(node->left->type) && node->right->op == EO_CONST && (node->right->value & 0xFFFF) == 0xFF &&
            !Fixed(node)) {
            ExprNode *v = NarrowTo(node->left, node->left->type, false, false);
            if (v->op == EO_VALUE) {
                RetypeNarrowed(v, UCharType);
                return Deliver(v, t);
            }
        }
        [[fallthrough]];
    case EO_OR:
    case EO_XOR:
        if (KindOf(node) == TK_BIT) {
            node->left = NarrowTo(node->left, BitType, false, false);
            node->right = NarrowTo(node->right, BitType, false, false);
            return Deliver(node, t);
        }
        if (IsByteBitwise(node)) {
            TypeRec *bt = node->left->type, *cType = node->type;
            node->left = NarrowTo(node->left, bt, false, false);
            node->right = Deliver(NarrowTo(node->right, bt, false, false), bt);
            RetypeNarrowed(node, bt);
            return DeliverThroughCType(node, cType, t);
        }
        if (impose && !WrapsBeforeWidening(node, t)) {
            node->left = Deliver(NarrowTo(node->left, t, true, false), t);
            node->right = Deliver(NarrowTo(node->right, t, true, false), t);
            RetypeNarrowed(node, t);
            return node;
        }
        return Deliver(ChooseOperandType(node, t), t);
    case EO_EQ:
    case EO_NE:
    case EO_LE:
    case EO_GE:
    case EO_GT:
    case EO_LT: return RelationValue(node, t, condition);
    case EO_SHL:
    case EO_SHR: return NarrowShift(node, t);
    case EO_ADD:
    case EO_SUB: return NarrowAddSub(node, t, impose);
    case EO_MOD:
    case EO_DIV: return NarrowDivMod(node, t);
    case EO_MUL: return NarrowMultiply(node, t);
    case EO_ARG: {
        TypeRec *pt = node->paramType ? node->paramType : node->left->type;
        node->left = NarrowTo(node->left, pt, false, false);
        if (IsStructOrUnion(pt))
            node->left = ToGenericPointer(node->left);
        else if (IsPtr(pt) && IsPtr(node->left->type))
            node->left = node->left->type == pt ? node->left : ToPointerType(node->left, pt);
        else
            node->left = Deliver(node->left, pt);
        ArgumentWarnings(node->left, node->paramType);
        if (node->right) node->right = NarrowTo(node->right, node->right->type, false, false);
        return node;
    }
    case EO_SEQ:
        node->left = NarrowTo(node->left, node->left->type, false, false);
        node->right = NarrowTo(node->right, node->type, false, false);
        return Deliver(node, t);
    case EO_CALL:
    case EO_ICALL:
        if (node->op == EO_CALL) CheckIntrinsicCall(node);
        if (node->right) node->right = NarrowTo(node->right, node->right->type, false, false);
        if (t->kind == TK_VOID) return node;
        if (IsPtr(t) || IsStructOrUnion(t)) return t == node->type ? node : ToPointerType(node, t);
        return Deliver(node, t);
    default: return node;
    }
}

ExprNode *NarrowExpression(ExprNode *root, bool controlling) {
    if (!root || ExprErrorFlag) return root;
    while (root->op == EO_UPLUS && root->left && !IsRelationOp(root->left->op)) root = root->left;
    if (root->op == EO_UPLUS && root->left) root = root->left;
    if (root->op == EO_CONV && Fixed(root) && KindOf(root) == TK_CHAR && root->left->op == EO_DIV &&
        KindOf(root->left) == TK_CHAR) {
        ExprNode *div = root->left;
        div->left = Deliver(div->left, root->type);
        div->right = Deliver(div->right, root->type);
        RetypeNarrowed(div, root->type);
        root = div;
    }
    // Equality of a widened byte &, | or ^ with a constant: in char when the constant is in the
    // byte's range, else the result is known. Not where C's int value is no value of the byte
    // (u | s of a signed s, (u + v) & w): that compares as the relation's operands say.
    if ((root->op == EO_EQ || root->op == EO_NE) && IsImplicitConv(root->left) && root->right->op == EO_CONST) {
        ExprNode *inner = root->left->left;
        if ((inner->op == EO_AND || inner->op == EO_OR || inner->op == EO_XOR) && IsCharKind(inner->type) &&
            !IsCharArith(inner)) {
            const int64_t c = ConstValueOf(root->right);
            const bool fits = inner->type->kind == TK_CHAR ? c >= -128 && c <= 127 : c >= 0 && c <= 255;
            if (fits) {
                ConvertConstant(root->right, inner->type);
                root->left = inner;
                root->SetOperandKind(inner->type->kind);
            } else {
                ExprNode *known = MakeIntConstant(root->op == EO_NE ? 1 : 0, root->type);
                if (!HasSideEffects(inner)) return known;
                ExprNode *seq = MakeBinary(EO_SEQ, inner, known);
                seq->type = known->type;
                seq->vkind = known->vkind;
                return seq;
            }
        }
    }
    const bool condition = controlling || root->op == EO_NOT || root->op == EO_ANDAND || root->op == EO_OROR;
    if (IsRelationOp(root->op)) return NarrowRelation(root, true);
    // A char operation of constants whose value is taken as it is (a case label, an array's
    // dimension, a static initialiser) is C's int value, as a char operation converted to int is:
    // (unsigned char)200 + 100 is 300, (unsigned char)1 - 2 is -1.
    if (Opt.intPromote && IsCharOperation(root) && !Fixed(root) && (root->cflags & 1))
        return NarrowTo(root, IntType, false, condition);
    // A conversion that the walk put on top of a root that was not one is removed again, but not
    // from a root whose type a cast or the semantics fixed: its value is taken in that type (a
    // return value: v ^ 0x80U of an unsigned char v, computed in its byte, is the unsigned int).
    const bool keepsType = root->op == EO_CONV || Fixed(root);
    ExprNode *result = NarrowTo(root, root->type, false, condition);
    if (!keepsType && result->op == EO_CONV && !Fixed(result)) result = result->left;
    return result;
}
