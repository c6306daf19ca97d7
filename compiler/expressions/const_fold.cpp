#include "expressions/const_fold.h"

#include <cmath>
#include <initializer_list>

#include "base/diagnostics.h"
#include "expressions/address_simplify.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/float_status.h"
#include "expressions/narrowing.h"
#include "expressions/target_arith.h"
#include "symbols/open_function.h"
#include "target/core.h"

uint8_t FoldPass = FP_BUILD;
bool InitConstFlag = false;
bool FoldSuppressed = false;

namespace {

bool IsFloatKind(uint8_t k) { return k == TK_FLOAT || k == TK_DOUBLE; }
bool IsConst(const ExprNode *n) { return n && n->op == EO_CONST; }

// Bytes of an integer kind's values (bit and char kinds 1, int kinds 2, long kinds 4; others 0).
uint8_t IntegerBytes(uint8_t kind) {
    const int rank = KindRank(kind);
    if (rank > 3) return 0;
    return rank == 0 ? 1 : static_cast<uint8_t>(1u << (rank - 1));
}

// The node becomes a constant of its type holding `bits`, cut to the type's width.
void BecomeConstant(ExprNode *node, uint32_t bits, uint8_t qual) {
    node->op = EO_CONST;
    node->cflags = 1;
    node->qual = qual;
    node->left = node->right = nullptr;
    const uint8_t kind = KindOf(node);
    switch (IntegerBytes(kind)) {
    case 1: node->value = kind == TK_BIT ? bits & 1 : bits & 0xFF; break;
    case 2: node->value = bits & 0xFFFF; break;
    default: node->value = bits; break;
    }
}

// A constant of `value` that replaces x, keeping x's side effects in a sequence.
ExprNode *ConstantKeepingEffects(ExprNode *x, ExprNode *node, uint32_t value) {
    ExprNode *c = MakeConstNode(value, node->type);
    if (!HasSideEffects(x)) return c;
    ExprNode *seq = MakeBinary(EO_SEQ, x, c);
    seq->type = c->type;
    seq->vkind = c->vkind;
    seq->cflags = 0;
    return seq;
}

// While the expression is built, a char operation (IsCharOperation) of constants is left as it
// is: it folds once the narrowing has typed it as it types the same operation of variables (in
// its byte, or as C's int where its consumer needs that value: widened, divided, compared), so
// that a constant computes what a variable holding its value computes.
bool WidthLeftToNarrowing(const ExprNode *node) { return FoldPass == FP_BUILD && IsCharOperation(node); }

// Whether a regrouping of constants between node and its operand x ((x op c1) op c2, (-y) + c)
// keeps C's value: both computed in one width, so that x's result is not cut or widened between
// the two operations, and neither left to the narrowing.
bool RegroupsInOneWidth(const ExprNode *x, const ExprNode *node) {
    if (WidthLeftToNarrowing(node) || WidthLeftToNarrowing(x)) return false;
    const uint8_t kx = KindOf(x), kn = KindOf(node);
    if (IsFloatKind(kx) || IsFloatKind(kn)) return kx == kn;
    return IntegerBytes(kx) != 0 && IntegerBytes(kx) == IntegerBytes(kn);
}

// A folded - of an unsigned char (its 16 bits in an unsigned char constant, x - 'A' being x +
// 0FFBFH): the generated code adds its low byte, an address its 16 bits.
bool IsWideByteConstant(const ExprNode *c) { return IsConst(c) && KindOf(c) == TK_UCHAR && c->value > 0xFF; }

// Negation of constant bits in the width of a kind.
uint32_t NegateBits(uint32_t v, uint8_t kind) {
    if (IsFloatKind(kind)) return FloatToBits(-BitsToFloat(v));
    if (IsLongKind(kind) || TargetCore().HasMxInstructions()) return ToBits(-static_cast<int64_t>(v));
    return ToBits(-static_cast<int64_t>(v & 0xFFFF)) & 0xFFFF;
}

TypeRec *ComparisonResultType(uint8_t kind) { return kind == TK_BIT ? UCharType : PredefinedTypeOfKind(kind); }

// Compares two constants of an operand kind: -1, 0, 1.
int CompareConstants(uint32_t a, uint32_t b, uint8_t kind) {
    auto order = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    switch (kind) {
    case TK_UINT:
    case TK_USHORT: return order(a & 0xFFFF, b & 0xFFFF);
    case TK_LONG: return order(AsSigned32(a), AsSigned32(b));
    case TK_ULONG: return order(a, b);
    case TK_FLOAT:
    case TK_DOUBLE: return order(BitsToFloat(a), BitsToFloat(b));
    default: return order(Sext16(a), Sext16(b));
    }
}

void DivisionByZeroWarning() { ReportWarning(222, "div by zero", 1); }

// Integer / and % of two constants in the width and signedness of a kind: a quotient of two
// signed chars is an 8-bit one, as the generated code divides them (-128 / -1 is -128).
uint32_t DivideConstants(uint32_t a, uint32_t b, uint8_t kind, bool remainder) {
    int64_t x, y;
    switch (kind) {
    case TK_CHAR:
        x = Sext8(a);
        y = Sext8(b);
        break;
    case TK_UCHAR:
        x = a & 0xFF;
        y = b & 0xFF;
        break;
    case TK_UINT:
    case TK_USHORT:
        x = a & 0xFFFF;
        y = b & 0xFFFF;
        break;
    case TK_LONG:
        x = AsSigned32(a);
        y = AsSigned32(b);
        break;
    case TK_ULONG:
        x = a;
        y = b;
        break;
    default:
        x = Sext16(a);
        y = Sext16(b);
        break;
    }
    return ToBits(remainder ? x % y : x / y);
}

bool IsZeroDivisor(uint32_t b, uint8_t kind) {
    if (IsLongKind(kind)) return b == 0;
    if (IntegerBytes(kind) == 1) return (b & 0xFF) == 0;
    return (b & 0xFFFF) == 0;
}

uint32_t ShiftRight(uint32_t v, uint32_t count, uint8_t kind) {
    count &= 31;
    switch (kind) {
    case TK_CHAR: return ToBits(Sext8(v) >> count);
    case TK_INT:
    case TK_SHORT: return ToBits(Sext16(v) >> count);
    case TK_LONG: return ToBits(AsSigned32(v) >> count);
    default: return v >> count;
    }
}

bool RelationHolds(uint8_t op, int cmp) {
    switch (op) {
    case EO_EQ: return cmp == 0;
    case EO_NE: return cmp != 0;
    case EO_LE: return cmp <= 0;
    case EO_GE: return cmp >= 0;
    case EO_GT: return cmp > 0;
    default: return cmp < 0;
    }
}

void FoldAddSub(ExprNode **slot);
void FoldNode(ExprNode **slot);
void FoldPowerOfTwo(ExprNode **slot);

} // namespace

int Log2Exact(uint32_t value) {
    for (int n = 1; n <= 15; ++n)
        if (value == (1u << n)) return n;
    return -1;
}

void FoldConstantNode(ExprNode *node) {
    if (ExprErrorFlag) return;
    const int arity = NodeArity(node);
    if (arity == 0) return;
    if (!IsConst(node->left) || (arity == 2 && !IsConst(node->right) && node->op != EO_SEQ)) return;
    if (node->op == EO_SEQ) {
        if (!IsConst(node->right)) return;
        ExprNode *r = node->right;
        *node = *r;
        return;
    }
    if (WidthLeftToNarrowing(node)) return;
    const uint8_t op = node->op;
    // Operands of arithmetic, bitwise operators and shifts are taken in the node's type (a shift's
    // count as it is); relations convert theirs to the recorded operand kind below. The node's
    // type is the one its operation is computed in: C's type while the expression is built, the
    // narrowing's once it has chosen one (a char operation then in its byte, or in the int that
    // the same operation of variables is widened to).
    TypeRec *t = node->type;
    const bool numberNode = t && !IsFunctionKind(t->kind) && !IsPointerKind(t->kind) && !IsStructOrUnion(t);
    if (numberNode && ((op >= EO_AND && op <= EO_XOR) || (op >= EO_ADD && op <= EO_MUL))) {
        ConvertConstant(node->left, t);
        ConvertConstant(node->right, t);
    } else if (numberNode && (op == EO_SHL || op == EO_SHR || op == EO_NEG || op == EO_CPL)) {
        ConvertConstant(node->left, t);
    }
    uint8_t kind = IsRelationOp(op) ? node->OperandKind() : KindOf(node);
    if (IsStructOrUnion(kind)) kind = TK_PTR;
    const uint32_t a = node->left->value;
    const uint32_t b = arity == 2 ? node->right->value : 0;
    // The result takes its qualifiers from the left constant; a type that a cast fixed on either
    // side stays fixed, so that the folded value is typed as the same operation of a variable
    // would be ((s16)32767 | -275 is an int beside a char, not a constant fitted to the char).
    const uint8_t qual = node->left->qual | (arity == 2 ? node->right->qual & kQualFixed : 0);
    const bool isFloat = IsFloatKind(kind);
    uint32_t r = 0;
    switch (op) {
    case EO_CONV: {
        ExprNode *c = node->left;
        TypeRec *target = node->type;
        if (target && IsPointerType(target))
            ConstantToPointer(c, target);
        else
            ConvertConstant(c, target);
        *node = *c;
        node->cflags = 1;
        CheckFloatStatus();
        return;
    }
    case EO_NEG: r = NegateBits(a, kind); break;
    case EO_NOT:
        // The unsigned char 0 or 1, as ! of a variable gives it.
        r = ConstIsZero(node->left) ? (isFloat ? 0x3F800000u : 1u) : 0u;
        break;
    case EO_CPL: r = ~a; break;
    case EO_UPLUS: r = a; break;
    case EO_ANDAND: r = !ConstIsZero(node->left) && !ConstIsZero(node->right); break;
    case EO_OROR: r = !ConstIsZero(node->left) || !ConstIsZero(node->right); break;
    case EO_AND: r = a & b; break;
    case EO_OR: r = a | b; break;
    case EO_XOR: r = a ^ b; break;
    case EO_EQ:
    case EO_NE:
    case EO_LE:
    case EO_GE:
    case EO_GT:
    case EO_LT: {
        // Both constants in the operand kind, then the result 0 or 1 of the node's kind. Bytes
        // and bits are compared as the ints they promote to: (unsigned char)0 > (signed char)-2
        // holds, though its operand kind (the larger operand type) is unsigned char.
        const bool byteKind = kind == TK_BIT || kind == TK_CHAR || kind == TK_UCHAR;
        TypeRec *operandType = byteKind ? IntType : PredefinedTypeOfKind(kind);
        ConvertConstant(node->left, operandType);
        ConvertConstant(node->right, operandType);
        const bool holds =
            RelationHolds(op, CompareConstants(node->left->value, node->right->value, operandType->kind));
        node->type = ComparisonResultType(kind);
        node->vkind = node->type->kind;
        r = holds ? (IsFloatKind(kind) ? 0x3F800000u : 1u) : 0u;
        break;
    }
    case EO_SHL: r = a << (b & 31); break;
    case EO_SHR: r = ShiftRight(a, b, kind); break;
    case EO_ADD:
    case EO_SUB:
        if (isFloat) {
            const float x = BitsToFloat(a), y = BitsToFloat(b);
            r = FloatToBits(op == EO_ADD ? x + y : x - y);
        } else if (IsPointerKind(kind)) {
            const uint32_t addend = node->vspace == MS_HDATA ? b : (b & 0xFFFF);
            r = op == EO_ADD ? a + addend : a - addend;
        } else {
            r = op == EO_ADD ? a + b : a - b;
        }
        break;
    case EO_MOD:
    case EO_DIV:
        if (isFloat) {
            const float x = BitsToFloat(a), y = BitsToFloat(b);
            if (y == 0.0f) {
                if (op == EO_MOD) {
                    ExprError(223, "mod by zero");
                    r = a;
                } else {
                    DivisionByZeroWarning();
                    r = 0x3F800000u;
                }
            } else {
                r = FloatToBits(op == EO_MOD ? std::fmod(x, y) : x / y);
            }
        } else if (IsZeroDivisor(b, kind)) {
            DivisionByZeroWarning();
            r = 1;
        } else {
            r = DivideConstants(a, b, kind, op == EO_MOD);
        }
        break;
    case EO_MUL:
        if (isFloat)
            r = FloatToBits(BitsToFloat(a) * BitsToFloat(b));
        else
            r = a * b;
        break;
    default: return;
    }
    BecomeConstant(node, r, qual);
    if (isFloat) CheckFloatStatus();
}

ExprNode *FoldOperatorOnConstants(uint8_t op, ExprNode *left, ExprNode *right, TypeRec *type) {
    ExprNode *n = MakeBinary(op, left, right);
    n->type = type;
    n->vkind = type->kind;
    FoldConstantNode(n);
    return n;
}

ExprNode *FoldNodeUnlessSuppressed(ExprNode *node) {
    if (FoldSuppressed || !node || ExprErrorFlag) return node;
    // The builders fold each node as it is made, so its operands are folded already.
    ExprNode *slot = node;
    FoldNode(&slot);
    return slot;
}

ExprNode *IdentityOperand(ExprNode *x, ExprNode *node) {
    TypeRec *t = node->type;
    if (!t || !IsNumberKind(t->kind) || !IsNumberKind(KindOf(x))) return x;
    // A byte operation of a signed and an unsigned char is computed in the width its consumer
    // asks for (unsigned int where divided, int where widened): the node stays until the
    // narrowing has given it that type (sx * (unsigned char)1 is sx * uy with uy = 1).
    if (Opt.intPromote && IsCharKind(t) && IsCharKind(x->type) && x->type->kind != t->kind) return node;
    ExprNode *converted = x->type == t ? x : ConvertTo(x, t);
    // A signed value made unsigned (here, or by the narrowing before) keeps its conversion as a
    // cast does: a consumer that widens the value widens the unsigned one.
    if (converted->op == EO_CONV && IsSignedKind(KindOf(converted->left)) && IsUnsignedKind(t->kind))
        converted->qual |= kQualFixed;
    return converted;
}

ConstClassNo ConstantClass(const ExprNode *node) {
    if (!IsConst(node)) return CC_NONE;
    const uint8_t kind = KindOf(node);
    uint32_t v = node->value;
    if (kind == TK_BIT)
        v &= 1;
    else if (kind >= TK_CHAR && kind <= TK_UINT)
        v &= 0xFFFF;
    else if (IsFloatKind(kind))
        return v == 0 ? CC_ZERO : v == 0x3F800000u ? CC_ONE : CC_OTHER;
    else if (!IsLongKind(kind))
        return CC_OTHER;
    return v == 0 ? CC_ZERO : v == 1 ? CC_ONE : CC_OTHER;
}

namespace {

// Operations on an x whose other operand is a constant c.
void FoldBitwise(ExprNode **slot) {
    ExprNode *node = *slot;
    ExprNode *x = node->left, *c = node->right;
    if (!IsConst(c) || IsConst(x)) return;
    const uint8_t op = node->op;
    // (x op c1) op c2 becomes x op (c1 op c2).
    if (x->op == op && IsConst(x->right) && RegroupsInOneWidth(x, node)) {
        node->right = FoldOperatorOnConstants(op, x->right, c, node->type);
        node->left = x->left;
        return;
    }
    const ConstClassNo cls = ConstantClass(c);
    const bool bit = KindOf(node) == TK_BIT;
    if (op == EO_AND && cls == CC_ZERO)
        *slot = ConstantKeepingEffects(x, node, 0);
    else if (op == EO_AND && bit && cls == CC_ONE)
        *slot = x;
    else if (op == EO_OR && cls == CC_ZERO)
        *slot = IdentityOperand(x, node);
    else if (op == EO_OR && bit && cls == CC_ONE)
        *slot = ConstantKeepingEffects(x, node, 1);
    else if (op == EO_XOR && cls == CC_ZERO)
        *slot = IdentityOperand(x, node);
}

// Whether x, looked at without its implicit conversions, has the width of kind.
bool OfOneWidth(const ExprNode *x, uint8_t kind) {
    while (x->op == EO_CONV && !(x->qual & kQualFixed)) x = x->left;
    return IntegerBytes(KindOf(x)) == IntegerBytes(kind);
}

void FoldAddSub(ExprNode **slot) {
    ExprNode *node = *slot;
    ExprNode *l = node->left, *r = node->right;
    const bool plus = node->op == EO_ADD;
    const uint8_t kind = KindOf(node);
    if (IsConst(l) && !IsConst(r)) {
        if (!ConstIsZero(l)) {
            if (IsAddressNode(r)) {
                r->value = plus ? r->value + l->value : r->value - l->value;
                r->type = node->type;
                *slot = r;
            }
        } else if (plus) {
            *slot = IdentityOperand(r, node);
        } else if (!IsFloatKind(kind) && !WidthLeftToNarrowing(node) && OfOneWidth(r, kind)) {
            // Not for floats: 0.0 - a is +0.0 for a = +0.0, where -a is -0.0. Not for a char
            // difference before the narrowing: 0 - u is an unsigned char difference (unsigned
            // where divided or shifted right), -u its negation (its own byte there). Not for an
            // operand that C converts to a wider type: 0U - s is an unsigned int difference,
            // 65535 for s = 1 where a long takes it, while -s would be widened as a signed char.
            ExprNode *neg = MakeUnary(EO_NEG, r);
            neg->type = node->type;
            neg->vkind = node->vkind;
            *slot = neg;
        }
        return;
    }
    if (!IsConst(r) || IsConst(l)) return;
    if (ConstIsZero(r)) {
        if (ReadingInitialiser && plus && IsPointerKind(kind) && l->op != EO_ADDROF) {
            // In an initialiser, p + 0 stands for the address of the object it names.
            ExprNode *address = MakeUnary(EO_ADDROF, l);
            address->type = node->type;
            address->vkind = node->vkind;
            *slot = address;
            return;
        }
        // The sum keeps its own type, as with a non-zero offset below: the first member of a
        // structure is an array (st.arr, ps->arr), not the structure itself, and row 0 of a
        // two-dimensional array reached through a pointer (ps->map[0]) is a row, not the array,
        // and a row plus 0 (&m[i][0]) is the address of the row's first element, of the sum's
        // pointer class, not the row.
        if (IsAddressNode(l)) {
            l->type = node->type;
        } else if (IsArrayType(node->type)) {
            if (!IsArrayType(l->type)) return;
            l->type = node->type;
        } else if (IsRowAsElementAddress(l, node)) {
            l->type = node->type;
        }
        *slot = IdentityOperand(l, node);
        return;
    }
    if (IsAddressNode(l)) {
        l->value = plus ? l->value + r->value : l->value - r->value;
        l->type = node->type;
        *slot = l;
        return;
    }
    if (plus && l->op == EO_NEG && RegroupsInOneWidth(l, node)) { // (-y) + c becomes c - y
        node->op = EO_SUB;
        node->left = r;
        node->right = l->left;
        return;
    }
    if (!plus && l->op == EO_ADD && IsConst(l->right) && RegroupsInOneWidth(l, node)) {
        // (y + c1) - c2 becomes y + (c1 - c2)
        node->op = EO_ADD;
        node->right = FoldOperatorOnConstants(EO_SUB, l->right, r, node->type);
        node->left = l->left;
        return;
    }
    const bool explicitByteSub = kind == TK_UCHAR && (node->qual & kQualFixed);
    if (!plus && !explicitByteSub && !Opt.contiguousRom && !IsPointerKind(kind)) {
        node->op = EO_ADD;
        // A long or float difference negates its constant in its own type: l - 30U is l + (-30L),
        // not l + 0FFE2H.
        if ((IsLongKind(kind) || IsFloatKind(kind)) && KindOf(r) != kind) ConvertConstant(r, node->type);
        // A signed char constant holds its 8 bits: -(-128) is 128, which only an int holds (the
        // sum may still be computed in int: u - (signed char)-128 is u + 128, not u - 128).
        if (KindOf(r) == TK_CHAR && Sext8(r->value) == -128) ConvertConstant(r, IntType);
        r->value = NegateBits(r->value, KindOf(r));
    }
}

// Strength reductions of the last pass: shifts for multiplications and unsigned divisions,
// masks for unsigned remainders.
void FoldPowerOfTwo(ExprNode **slot) {
    ExprNode *node = *slot;
    if (!IsConst(node->right) || IsConst(node->left)) return;
    const uint8_t kind = KindOf(node);
    const int n = Log2Exact(static_cast<uint32_t>(ConstValueOf(node->right)));
    if (n < 0) return;
    const bool unsignedKind = kind == TK_UCHAR || kind == TK_UINT || kind == TK_USHORT;
    switch (node->op) {
    case EO_MOD:
    case EO_MODASN:
        if (unsignedKind) {
            node->op = node->op == EO_MOD ? EO_AND : EO_ANDASN;
            node->right->value = (1u << n) - 1;
        }
        return;
    default: break;
    }
    if (FoldPass != FP_LAST || TargetCore().HasWordRegisters()) return;
    switch (node->op) {
    case EO_DIV:
    case EO_DIVASN:
        // Only unsigned dividends: a signed division truncates toward zero, a shift does not.
        if ((kind == TK_UCHAR && n < 8) || ((kind == TK_UINT || kind == TK_USHORT) && n < 16)) {
            node->op = node->op == EO_DIV ? EO_SHR : EO_SHRASN;
            node->right = MakeConstNode(static_cast<uint32_t>(n), UCharType);
        }
        return;
    case EO_MUL:
    case EO_MULASN: {
        const uint8_t leftKind = KindOf(node->left);
        const bool wide = leftKind != TK_CHAR && leftKind != TK_UCHAR && leftKind != TK_BIT;
        if (wide &&
            (((kind == TK_INT || kind == TK_SHORT) && n < 15) || ((kind == TK_UINT || kind == TK_USHORT) && n < 16))) {
            node->op = node->op == EO_MUL ? EO_SHL : EO_SHLASN;
            node->right = MakeConstNode(static_cast<uint32_t>(n), UCharType);
        }
        return;
    }
    default: return;
    }
}

void FoldDivMulMod(ExprNode **slot) {
    ExprNode *node = *slot;
    ExprNode *x = node->left, *c = node->right;
    const uint8_t op = node->op;
    if (IsConst(c) && !IsConst(x) && ConstantClass(c) == CC_ZERO && op != EO_MUL) {
        if (op == EO_MOD)
            ExprError(223, "mod by zero");
        else
            ExprError(222, "div by zero");
        return;
    }
    // Zero times or divided by a float is not folded to +0.0: a negative operand gives -0.0.
    const bool floatKind = IsFloatKind(KindOf(node));
    if (op == EO_DIV && IsConst(x) && !IsConst(c) && ConstantClass(x) == CC_ZERO && !floatKind) {
        *slot = ConstantKeepingEffects(c, node, 0);
        return;
    }
    if (!IsConst(c) || IsConst(x)) return;
    const ConstClassNo cls = ConstantClass(c);
    if (op == EO_DIV && cls == CC_ONE) {
        *slot = IdentityOperand(x, node);
        return;
    }
    if (op == EO_MUL) {
        if (cls == CC_ZERO && !floatKind) {
            *slot = ConstantKeepingEffects(x, node, 0);
            return;
        }
        if (cls == CC_ONE) {
            *slot = IdentityOperand(x, node);
            return;
        }
        if (x->op == EO_MUL && IsConst(x->right) && RegroupsInOneWidth(x, node)) {
            // (y * c1) * c2 becomes y * (c1 * c2)
            ExprNode *product = FoldOperatorOnConstants(EO_MUL, x->right, c, node->type);
            ConvertConstant(product, node->type);
            node->right = product;
            node->left = x->left;
        }
    }
    FoldPowerOfTwo(slot);
}

void ClearInitConstOnAutoAddress(const ExprNode *n) {
    while (n && (n->op == EO_ADD || n->op == EO_SUB || n->op == EO_CONV)) n = n->left;
    if (n && n->op == EO_AUTOADDR) InitConstFlag = false;
}

} // namespace

namespace {

// The address of an object, a function or a string literal (also taken with & or converted to
// another pointer form).
bool IsObjectAddress(const ExprNode *n) {
    while ((n->op == EO_CONV && IsPointerConversionCode(n->code)) || n->op == EO_ADDROF) n = n->left;
    return n->op == EO_STATICADDR || n->op == EO_AUTOADDR || n->op == EO_STRING;
}

// The operand of == or != that a null pointer constant is compared with; null when neither is one.
ExprNode *ComparedWithNull(const ExprNode *relation) {
    const auto isNull = [](const ExprNode *n) { return IsConst(n) && n->value == 0 && !IsFloatKind(KindOf(n)); };
    return isNull(relation->right) ? relation->left : isNull(relation->left) ? relation->right : nullptr;
}

// == or != of an object's address and a null pointer constant.
bool ComparesObjectWithNull(const ExprNode *relation) {
    const ExprNode *operand = ComparedWithNull(relation);
    return operand && IsObjectAddress(operand);
}

// `n` with its value, which is always an object's address, replaced by `value`, of `value`'s type:
// a comma expression whose last operand is such (its earlier operands kept for their effects), or
// a conditional whose arms are both objects' addresses (its test kept for its effects); null when
// `n` is neither (looked for through pointer conversions).
ExprNode *AddressValueReplaced(ExprNode *n, ExprNode *value) {
    while (n->op == EO_CONV && IsPointerConversionCode(n->code)) n = n->left;
    ExprNode *replaced = nullptr;
    if (n->op == EO_SEQ) {
        ExprNode *last = IsObjectAddress(n->right) ? value : AddressValueReplaced(n->right, value);
        if (!last) return nullptr;
        n->right = last;
        replaced = n;
    } else if (n->op == EO_COND && n->right && n->right->op == EO_SEQ && IsObjectAddress(n->right->left) &&
               IsObjectAddress(n->right->right)) {
        replaced = MakeBinary(EO_SEQ, n->left, value);
    } else {
        return nullptr;
    }
    replaced->type = value->type;
    replaced->vkind = value->vkind;
    replaced->vspace = 0;
    return replaced;
}

// `*slot`, a test of `operand` against null (== or != of it and a null pointer constant, or ! of
// it) whose operand's value is always an object's address (a comma expression, a conditional
// between two addresses), becomes that operand with the test's value `bits` in place of the
// address: the address is never null, even where the object lies at address 0 (the first
// variable of XDATA or of the PDATA page), which a one- or two-byte pointer cannot tell from null.
bool FoldAddressValueTest(ExprNode **slot, ExprNode *operand, uint32_t bits) {
    ExprNode *test = *slot;
    ExprNode *value = MakeConstNode(bits, test->type);
    value->vkind = test->vkind;
    ExprNode *replaced = AddressValueReplaced(operand, value);
    if (!replaced) return false;
    *slot = replaced;
    return true;
}

// Folds one node whose operands are folded already.
void FoldNode(ExprNode **slot) {
    ExprNode *node = *slot;
    const int arity = NodeArity(node);
    if (arity == 1) node->cflags = node->left->cflags & 3;
    if (arity == 2) node->cflags = node->left->cflags & node->right->cflags & 3;
    if (arity == 2 && IsCommutativeOp(node->op) && node->left->op < node->right->op) {
        ExprNode *t = node->left;
        node->left = node->right;
        node->right = t;
    }
    const uint8_t op = node->op;
    if (IsAssignmentOp(op)) {
        FoldConstantNode(node->right);
        FoldPowerOfTwo(slot); // *=, /= and %= by a power of two
        return;
    }
    switch (op) {
    case EO_VALUE:
    case EO_FIELD:
    case EO_VALUE1:
    case EO_VALUE2:
    case EO_DEREF:
        node->cflags = 0;
        InitConstFlag = false;
        return;
    case EO_CALL:
    case EO_ICALL: InitConstFlag = false; return;
    case EO_POSTINC:
    case EO_POSTDEC:
    case EO_UPLUS: return;
    case EO_CONV:
        if ((node->code >> 8) == (node->code & 0xFF) && !(node->qual & kQualFixed) && node->type &&
            !IsPointerKind(node->type->kind) && node->left->vspace == 0) {
            ExprNode *inner = node->left;
            inner->type = node->type;
            *slot = node = inner;
        }
        FoldConstantNode(node);
        return;
    case EO_ADDROF:
        if (IsConst(node->left)) {
            node->left->type = node->type;
            *slot = node->left;
        } else {
            ClearInitConstOnAutoAddress(node->left);
        }
        return;
    case EO_COND:
        if (IsConst(node->left) && node->right && node->right->op == EO_SEQ) {
            // The picked operand has the type of the whole ?: (`1 ? i : 60U` is unsigned).
            *slot = IdentityOperand(ConstIsZero(node->left) ? node->right->right : node->right->left, node);
        }
        return;
    case EO_ANDAND:
        if (IsConst(node->left) && ConstIsZero(node->left)) {
            node->left->type = node->type;
            *slot = node->left;
            return;
        }
        FoldConstantNode(node);
        return;
    case EO_AND:
    case EO_OR:
    case EO_XOR:
        FoldConstantNode(node);
        if (node->op == op) FoldBitwise(slot);
        return;
    case EO_ADD:
    case EO_SUB:
        if (BothConstants(node))
            FoldConstantNode(node);
        else
            FoldAddSub(slot);
        return;
    case EO_MOD:
    case EO_DIV:
    case EO_MUL:
        FoldConstantNode(node);
        if (node->op == op) FoldDivMulMod(slot);
        return;
    case EO_EQ:
    case EO_NE:
        if (ComparesObjectWithNull(node)) {
            // An object's address is never a null pointer, whatever address the object is given.
            node->type = IntType;
            node->vkind = TK_INT;
            BecomeConstant(node, op == EO_NE ? 1u : 0u, 0);
            return;
        }
        if (ExprNode *operand = ComparedWithNull(node))
            if (FoldAddressValueTest(slot, operand, op == EO_NE ? 1u : 0u)) return;
        FoldConstantNode(node);
        return;
    case EO_NOT:
        if (FoldAddressValueTest(slot, node->left, 0)) return;
        FoldConstantNode(node);
        return;
    default: FoldConstantNode(node); return;
    }
}

} // namespace

void FoldTree(ExprNode **slot) {
    ExprNode *node = *slot;
    if (!node || ExprErrorFlag) return;
    const int arity = NodeArity(node);
    if (arity >= 1) FoldTree(&node->left);
    if (node->op == EO_COND && node->right && node->right->op == EO_SEQ) {
        // The branch pair of ?: is no comma expression: each branch is folded on its own.
        FoldTree(&node->right->left);
        FoldTree(&node->right->right);
    } else if (arity == 2) {
        FoldTree(&node->right);
    }
    if (ExprErrorFlag) return;
    FoldNode(slot);
}

bool SameExpression(const ExprNode *a, const ExprNode *b) {
    if (!a || !b) return a == b;
    if (a->op != b->op || a->vkind != b->vkind) return false;
    if (a->op == EO_POSTINC || a->op == EO_POSTDEC || a->op == EO_PREINC || a->op == EO_PREDEC || a->op == EO_CALL ||
        a->op == EO_ICALL)
        return false;
    const int arity = NodeArity(a);
    if (arity == 0) return a->value == b->value && a->sym == b->sym && a->str == b->str;
    if (a->op == EO_CONV && a->code != b->code) return false;
    if (a->op == EO_FIELD && a->code != b->code) return false;
    return SameExpression(a->left, b->left) && (arity < 2 || SameExpression(a->right, b->right));
}

bool RecognizeCompoundAssignment(ExprNode *node) {
    if (node->op != EO_ASSIGN) return false;
    ExprNode *x = node->left, *e = node->right;
    static const struct {
        uint8_t op, assignOp;
    } pairs[] = {{EO_AND, EO_ANDASN}, {EO_OR, EO_ORASN},   {EO_XOR, EO_XORASN}, {EO_SHL, EO_SHLASN},
                 {EO_SHR, EO_SHRASN}, {EO_ADD, EO_ADDASN}, {EO_SUB, EO_SUBASN}, {EO_MOD, EO_MODASN},
                 {EO_DIV, EO_DIVASN}, {EO_MUL, EO_MULASN}};
    if (!e || IsBitTyped(x)) return false;
    for (const auto &p : pairs) {
        if (e->op != p.op) continue;
        if ((p.op == EO_ADD || p.op == EO_SUB) && IsHdataPointer(x->type)) return false;
        if (!SameExpression(e->left, x)) return false;
        node->op = p.assignOp;
        node->right = e->right;
        return true;
    }
    return false;
}

namespace {

bool IsPointerTyped(const ExprNode *n) {
    return n->type && (IsPointerKind(n->type->kind) || IsStructOrUnion(n->type->kind));
}

// The address leaf under pointer arithmetic: a pointer-typed constant, an automatic's address
// outside reentrant functions, an absolute or static address; reached through pointer-typed
// conversions, address-of and the left operands of "+" and "-".
ExprNode *FindAddressBase(ExprNode *n) {
    while (n) {
        switch (n->op) {
        case EO_CONST: return IsPointerTyped(n) ? n : nullptr;
        case EO_AUTOADDR: return FunctionReentrant ? nullptr : n;
        case EO_ABSADDR:
        case EO_STATICADDR: return n;
        case EO_CONV:
            if (!IsPointerTyped(n)) return nullptr;
            n = n->left;
            break;
        case EO_ADDROF:
        case EO_ADD:
        case EO_SUB: n = n->left; break;
        default: return nullptr;
        }
    }
    return nullptr;
}

struct AddressConstant {
    bool found = false;
    bool wide = false; // computed in 32 bits (a long part)
    uint32_t value = 0;
};

// Where a constant part is read. In an address, whose index C computes in int, a folded - or ~ of
// an unsigned char counts with its 16 bits (ch - 'A' is ch + 0FFBFH, an index of ch - 65). In an
// address of 16 bits or more, a signed char that stays alone in a sum whose constant moved out is
// widened to int (below).
enum class PartOf : uint8_t { Number, Address8, Address16 };

// Spaces whose addresses have 16 bits or more (the others are reached by an 8-bit offset).
bool HasWideOffsets(uint8_t space) {
    return space == MS_GENERIC || space == MS_XDATA || space == MS_CODE || space == MS_EDATA || space == MS_HDATA;
}

PartOf AddressPartIn(uint8_t space) { return HasWideOffsets(space) ? PartOf::Address16 : PartOf::Address8; }

// The rest of an index whose constant part moved out (into the base or a combined constant) must
// keep the index's int value: a signed char left alone in it can be negative while the whole is
// not (around[k + 4] with k = -2), and an index scaled as a byte adds it unsigned. Its operands
// that are signed chars are widened to int as casts do (the narrowing keeps them), and the sum
// becomes an int, so that the rest is (int)k.
void KeepIndexInt(ExprNode *sum) {
    const uint8_t kind = KindOf(sum);
    if (IsLongKind(kind) || IsFloatKind(kind)) return;
    bool widened = false;
    for (ExprNode **operand : {&sum->left, &sum->right}) {
        ExprNode *x = *operand;
        while (x->op == EO_CONV && !(x->qual & kQualFixed)) x = x->left;
        if (IsConst(x) || KindOf(x) != TK_CHAR) continue;
        *operand = ConvertTo(x, IntType);
        (*operand)->qual |= kQualFixed;
        widened = true;
    }
    if (widened && (kind == TK_CHAR || kind == TK_UCHAR)) {
        sum->type = IntType;
        sum->vkind = TK_INT;
    }
}

// A value cut to the width of `bytes` and extended by its sign (an address part's 16 bits).
uint32_t CutToWidth(uint32_t value, uint8_t bytes) {
    switch (bytes) {
    case 1: return static_cast<uint32_t>(Sext8(value));
    case 4: return value;
    default: return static_cast<uint32_t>(Sext16(value));
    }
}

// The constant part of an address expression, or of a number sum whose values have `bytes`
// bytes. With `take`, the constants counted are set to zero in the tree, so that the part can
// move elsewhere (a base's offset, a combined constant). A number sum's part is taken only from
// operations of its own width, computed in that width: C's value of (10L + k) * 10000 is 100000 +
// k * 10000, while the 16-bit difference in ((52781U - i) - 0xC1A3) - 116L wraps before the long
// takes it, so its constants stay where they are.
AddressConstant EvalAddressConstant(ExprNode *n, bool take, PartOf context, uint8_t bytes = 0) {
    AddressConstant none;
    if (!n) return none;
    const uint8_t kind = KindOf(n);
    const bool number = context == PartOf::Number;
    if (number && IntegerBytes(kind) != bytes) return none;
    // Address parts are 16-bit (32-bit where a long part makes them so), a number sum's of its width.
    const uint8_t width = number ? bytes : 2;
    switch (n->op) {
    case EO_CONST: {
        if (kind == TK_BIT || IsFloatKind(kind) || IsPointerTyped(n)) return none;
        const bool indexBits = !number && IsWideByteConstant(n);
        const int64_t v = indexBits ? Sext16(n->value) : ConstValueOf(n);
        AddressConstant c{true, IsLongKind(kind), static_cast<uint32_t>(v)};
        if (take) n->value = 0;
        return c;
    }
    case EO_CONV: {
        // Only a conversion between kinds of one width keeps a constant part's value: one to or
        // from a byte truncates or extends (87 - (unsigned char)(w - 255) is not 342 - (unsigned
        // char)w). An address part is 16-bit.
        const uint8_t from = KindOf(n->left);
        auto word = [](uint8_t k) { return k == TK_INT || k == TK_UINT || k == TK_SHORT || k == TK_USHORT; };
        if (number ? IntegerBytes(from) != bytes : !word(kind) || !word(from)) return none;
        return EvalAddressConstant(n->left, take, context, bytes);
    }
    case EO_NEG: {
        if (kind != TK_INT) return none;
        AddressConstant c = EvalAddressConstant(n->left, take, context, bytes);
        if (c.found) c.value = static_cast<uint32_t>(Sext16(-c.value));
        return c;
    }
    case EO_ADD:
    case EO_SUB: {
        const bool plus = n->op == EO_ADD;
        if (!plus) {
            const bool explicitByteSub = kind == TK_UCHAR && (n->qual & kQualFixed);
            const bool longKinds = IsLongKind(kind) || IsLongKind(KindOf(n->left)) || IsLongKind(KindOf(n->right));
            if (explicitByteSub || IsConst(n->left)) return none;
            if (longKinds && !(Opt.contiguousRom && !IsConst(n->right))) return none;
        }
        const AddressConstant l = EvalAddressConstant(n->left, take, context, bytes);
        const AddressConstant r = EvalAddressConstant(n->right, take, context, bytes);
        if (!l.found && !r.found) return none;
        if (take && context == PartOf::Address16) KeepIndexInt(n);
        AddressConstant c{true, l.wide || r.wide, plus ? l.value + r.value : l.value - r.value};
        if (!c.wide) c.value = CutToWidth(c.value, width);
        return c;
    }
    case EO_MUL: {
        ExprNode *factor = IsConst(n->left) ? n->left : IsConst(n->right) ? n->right : nullptr;
        if (!factor || KindOf(factor) == TK_BIT) return none;
        ExprNode *other = factor == n->left ? n->right : n->left;
        AddressConstant c = EvalAddressConstant(other, take, context, bytes);
        if (c.found) c.value = CutToWidth(c.value * factor->value, width);
        c.wide = number && width == 4;
        return c;
    }
    default: return none;
    }
}

// The constant part moved out of an address expression leaves zero constants behind: the
// identities x + 0, x - 0 and x * 0 remove them.
void TakeAddressConstant(ExprNode **slot, bool plus, AddressConstant &into, PartOf context, uint8_t bytes = 0) {
    const AddressConstant c = EvalAddressConstant(*slot, true, context, bytes);
    if (!c.found) return;
    into.wide = into.wide || c.wide;
    into.value = plus ? into.value + c.value : into.value - c.value;
    into.found = true;
    FoldTree(slot);
}

uint32_t AddToOffset(uint32_t offset, uint32_t delta, bool wide) {
    if (wide) return offset + delta;
    return (offset & 0xFFFF0000u) | ((offset + delta) & 0xFFFF);
}

// A constant of an address part, sized for the memory space it addresses: a 16-bit int where
// addresses have 16 bits or more, an unsigned char in the 8-bit spaces.
ExprNode *OffsetConstant(uint32_t value, uint8_t space) {
    const bool wideSpace = HasWideOffsets(space);
    return MakeConstNode(wideSpace ? value & 0xFFFF : value & 0xFF, wideSpace ? IntType : UCharType);
}

// The leftmost constant of a "-" chain ((c - a) - b ...), or nullptr.
ExprNode *ConstantHeadingSubtraction(ExprNode *n) {
    if (!n || n->op != EO_SUB) return nullptr;
    while (n->op == EO_SUB) n = n->left;
    return IsConst(n) && !IsPointerTyped(n) ? n : nullptr;
}

} // namespace

// The constant parts of an address (under an indirection, address-of or pointer conversion) move
// into its base's offset; without a base, the constant parts of both sides of the address sum are
// combined on its right.
void FoldIndexIntoBase(ExprNode *node) {
    ExprNode **address = &node->left;
    ExprNode *a = *address;
    if (!a) return;
    const uint8_t space = a->type ? a->type->space : a->vspace;
    const PartOf part = AddressPartIn(space);
    if (ExprNode *base = FindAddressBase(a)) {
        if (a == base) return;
        // The base takes the constant part before the zeros left behind are folded away: a
        // constant base folds with them into a node of its own (((T *)K)->m, offsetof).
        const AddressConstant c = EvalAddressConstant(a, false, part);
        if (!c.found) return;
        base->value = AddToOffset(base->value, c.value, c.wide);
        AddressConstant taken;
        TakeAddressConstant(address, true, taken, part);
        return;
    }
    if (a->op != EO_ADD && a->op != EO_SUB) return;
    const bool plus = a->op == EO_ADD;
    if (!EvalAddressConstant(a->left, false, part).found) return;
    AddressConstant left;
    if (EvalAddressConstant(a->right, false, part).found) {
        TakeAddressConstant(&a->left, true, left, part);
        AddressConstant right;
        TakeAddressConstant(&a->right, true, right, part);
        const uint32_t combined = plus ? left.value + right.value : left.value - right.value;
        ExprNode *sum = MakeBinary(a->op, a->right, OffsetConstant(combined, space));
        sum->type = a->right->type;
        sum->vkind = a->right->vkind;
        a->right = sum;
        return;
    }
    if (ExprNode *head = ConstantHeadingSubtraction(a->right)) {
        TakeAddressConstant(&a->left, true, left, part);
        head->value = plus ? head->value + left.value : head->value - left.value;
        ConvertConstant(head, head->type);
    }
}

namespace {

// In (c1 + x) - c2 and (c1 - x) - c2 the two constants combine in place: (c1 - c2) + x and
// (c1 - c2) - x.
bool CombineLeadingConstants(ExprNode **slot) {
    ExprNode *node = *slot;
    ExprNode *l = node->left;
    if (node->op != EO_SUB || !IsConst(node->right) || !l || (l->op != EO_ADD && l->op != EO_SUB) ||
        !IsConst(l->left) || !RegroupsInOneWidth(l, node))
        return false;
    const uint8_t kind = KindOf(node);
    const uint32_t a = l->left->value, b = node->right->value;
    uint32_t r;
    if (IsFloatKind(kind))
        r = FloatToBits(BitsToFloat(a) - BitsToFloat(b));
    else if (kind == TK_CHAR || kind == TK_UCHAR || kind == TK_BIT)
        r = (a - b) & 0xFF;
    else if (IsLongKind(kind))
        r = a - b;
    else
        r = (a - b) & 0xFFFF;
    l->left->value = r;
    l->type = node->type;
    *slot = l;
    return true;
}

// "+" and "-" of numbers with one constant side: the constant parts of the other side join it.
void FoldConstantParts(ExprNode **slot) {
    ExprNode *node = *slot;
    if (IsPointerTyped(node) || IsConst(node->left) == IsConst(node->right)) return;
    if (CombineLeadingConstants(slot)) return;
    const bool constLeft = IsConst(node->left);
    ExprNode **other = constLeft ? &node->right : &node->left;
    ExprNode *c = constLeft ? node->left : node->right;
    const uint8_t bytes = IntegerBytes(KindOf(node));
    if (!bytes || !EvalAddressConstant(*other, false, PartOf::Number, bytes).found) return;
    AddressConstant part;
    TakeAddressConstant(other, true, part, PartOf::Number, bytes);
    TypeRec *t = node->type ? node->type : IntType;
    ExprNode *p = MakeConstNode(part.value, t);
    if (constLeft) {
        // c + (x + p) is (c + p) + x; c - (x + p) is (c - p) - x.
        node->left = FoldOperatorOnConstants(node->op, c, p, t);
    } else {
        // (x + p) + c is x + (p + c); (x + p) - c is x + (p - c).
        node->right = FoldOperatorOnConstants(node->op, p, c, t);
        node->op = EO_ADD;
    }
}

} // namespace

void FoldConstantSubtrees(ExprNode **slot) {
    ExprNode *node = *slot;
    if (!node || Opt.contiguousRom || ExprErrorFlag) return;
    const int arity = NodeArity(node);
    if (arity >= 1) FoldConstantSubtrees(&node->left);
    if (arity == 2) FoldConstantSubtrees(&node->right);
    switch (node->op) {
    case EO_VALUE:
    case EO_FIELD:
    case EO_VALUE1:
    case EO_VALUE2:
    case EO_CALL:
    case EO_ICALL: InitConstFlag = false; return;
    case EO_DEREF:
        InitConstFlag = false;
        FoldIndexIntoBase(node);
        return;
    case EO_ADDROF: FoldIndexIntoBase(node); return;
    case EO_CONV:
        if (IsPointerTyped(node)) FoldIndexIntoBase(node);
        return;
    case EO_ASSIGN: RecognizeCompoundAssignment(node); return;
    case EO_ADD:
    case EO_SUB: FoldConstantParts(slot); return;
    default: return;
    }
}

// A conversion into a generic pointer whose target lies in XDATA: the space is kept on the node
// (vspace) or fixed by the target type.
static bool IntoXdata(const ExprNode *conv) {
    return conv->vspace == MS_XDATA || (conv->type && conv->type->space == MS_XDATA);
}

void FoldPointerByteDifference(ExprNode **slot) {
    ExprNode *node = *slot;
    if (!node || !Opt.contiguousRom || ExprErrorFlag) return;
    const int arity = NodeArity(node);
    if (arity >= 1) FoldPointerByteDifference(&node->left);
    if (arity == 2) FoldPointerByteDifference(&node->right);
    if (node->op != EO_ADD) return;
    ExprNode *r = node->right;
    if (r->op == EO_CONV && r->code == (TC_INT << 8 | TC_PTR) && IntoXdata(r) && r->left->op == EO_SUB &&
        KindOf(r->left) == TK_UCHAR) {
        // p + (generic pointer)(int)(a - b): the byte difference is added as it is.
        ExprNode *difference = r->left;
        node->right = difference;
        if (node->left->op == EO_STATICADDR && IsConst(difference->right)) {
            node->left->value -= difference->right->value & 0xFF;
            node->right = difference->left;
        }
        return;
    }
    const uint8_t kind = KindOf(node);
    ExprNode *l = node->left;
    if ((kind < TK_CHAR || kind > TK_UINT) || l->op != EO_SUB || !IsConst(l->right) || !IsConst(r)) return;
    const bool byte = kind == TK_CHAR || kind == TK_UCHAR;
    const uint32_t mask = byte ? 0xFF : 0xFFFF;
    const uint32_t added = r->value & mask, subtracted = l->right->value & mask;
    if (added < subtracted) return;
    // (x - c1) + c2 with c2 >= c1 is x + (c2 - c1).
    r->value = (added - subtracted) & mask;
    node->left = l->left;
}

void NarrowBitOperation(ExprNode *root) {
    if (root->op != EO_ORASN && root->op != EO_XORASN && root->op != EO_ANDASN) return;
    const uint8_t kind = KindOf(root);
    if (kind != TK_INT && kind != TK_UINT) return;
    ExprNode *target = root->left;
    if (!target || target->op != EO_VALUE || !target->left || target->left->op != EO_STATICADDR) return;
    if (!IsConst(root->right)) return;
    const uint32_t c = root->right->value & 0xFFFF;
    int byte = -1; // 0 high byte (address + 0), 1 low byte (address + 1)
    uint32_t part = 0;
    bool nothing = false;
    switch (root->op) {
    case EO_ORASN:
        if (c <= 0xFF) byte = 1, part = c;
        break;
    case EO_XORASN:
        if (c == 0)
            nothing = true;
        else if (c <= 0xFF)
            byte = 1, part = c;
        else if ((c & 0xFF) == 0)
            byte = 0, part = c >> 8;
        break;
    default:
        if (c == 0xFFFF)
            nothing = true;
        else if (c >= 0xFF00)
            byte = 1, part = c & 0xFF;
        else if ((c & 0xFF) == 0xFF)
            byte = 0, part = c >> 8;
        break;
    }
    if (nothing) {
        // x op= neutral: the operation does nothing; the value is the object's.
        *root = *target;
        return;
    }
    if (byte < 0) return;
    target->left->value += static_cast<uint32_t>(byte);
    target->type = UCharType;
    target->vkind = TK_UCHAR;
    root->type = UCharType;
    root->vkind = TK_UCHAR;
    root->right = MakeConstNode(part, UCharType);
}

namespace {

bool IsNegOrNot(const ExprNode *n) { return n && (n->op == EO_NEG || n->op == EO_NOT); }

void RetypeInt(ExprNode *n) {
    n->type = IntType;
    n->vkind = TK_INT;
}

// The operand of an unsigned char negation or "!" computed in int: it is converted to int.
void RetypeNegation(ExprNode *n) {
    if (n->left && KindOf(n->left) < TK_INT) n->left = ConvertTo(n->left, IntType);
    RetypeInt(n);
}

} // namespace

void RetypeByteDivisions(ExprNode *n) {
    if (!n) return;
    const int arity = NodeArity(n);
    if (arity >= 1) RetypeByteDivisions(n->left);
    if (arity == 2) RetypeByteDivisions(n->right);
    if (n->op == EO_CONV && (n->qual & kQualFixed) && KindOf(n) == TK_INT && n->left &&
        (n->left->op == EO_DIV || n->left->op == EO_MOD) && KindOf(n->left) == TK_UCHAR &&
        (IsNegOrNot(n->left->left) || IsNegOrNot(n->left->right))) {
        // -x / y in unsigned char would divide the byte pattern of -x: the division is done in int.
        ExprNode *d = n->left;
        for (ExprNode **operand : {&d->left, &d->right}) {
            if (IsNegOrNot(*operand))
                RetypeNegation(*operand);
            else if (KindOf(*operand) < TK_INT)
                *operand = ConvertTo(*operand, IntType);
        }
        RetypeInt(d);
        n->code = static_cast<uint16_t>(TC_INT << 8 | TC_INT);
        return;
    }
    if (IsRelationOp(n->op)) {
        for (ExprNode *operand : {n->left, n->right}) {
            if (!operand || operand->op != EO_NEG || KindOf(operand) != TK_UCHAR) continue;
            if (operand->left && operand->left->op == EO_NOT) RetypeNegation(operand->left);
            RetypeNegation(operand);
        }
    }
}

namespace {

// A root unsigned char subtraction of a constant that is negative as a number of its width (a
// 16-bit one, or a byte that the narrowing cut from a negative one) becomes the addition of its
// negation: x - (-c) is x + c, in 16 bits and so in the byte the result keeps.
void AddNegatedByteSubtrahend(ExprNode *root) {
    if (root->op != EO_SUB || KindOf(root) != TK_UCHAR || !IsConst(root->right)) return;
    ExprNode *c = root->right;
    const uint32_t mask = IntegerBytes(KindOf(c)) == 1 ? 0xFF : 0xFFFF;
    if (!(c->value & (mask ^ (mask >> 1)))) return;
    root->op = EO_ADD;
    c->value = ToBits(-static_cast<int64_t>(c->value & mask)) & mask;
}

} // namespace

namespace {

// The folding after the narrowing, which has given every operation the type it is computed in.
void FoldNarrowedTree(ExprNode **slot) {
    FoldPass = FP_NARROWED;
    FoldTree(slot);
    if (ExprErrorFlag) return;
    FoldPointerByteDifference(slot);
    FoldConstantSubtrees(slot);
    AddNegatedByteSubtrahend(*slot);
    FoldTree(slot);
    if (ExprErrorFlag) return;
    FoldPass = FP_LAST;
    FoldTree(slot);
}

} // namespace

void FoldExpression(ExprNode **slot, bool controlling) {
    if (ExprErrorFlag || !*slot) return;
    // A function named as a statement's condition is tested as its address, a pointer.
    if (controlling) *slot = FunctionToPointer(*slot);
    InitConstFlag = true;
    RetypeByteDivisions(*slot);
    if (ExprErrorFlag) return;
    *slot = NarrowExpression(*slot, controlling);
    if (ExprErrorFlag) return;
    FoldNarrowedTree(slot);
    FoldPass = FP_BUILD;
    if (ExprErrorFlag) return;
    if (controlling && (!(*slot)->type || (*slot)->type->kind == TK_VOID)) {
        ExprError(218, "void-type in controlling expression");
        return;
    }
    NarrowBitOperation(*slot);
}

namespace {

bool NonConstantReport(const ExprNode *tree) {
    if (ExprErrorFlag) return true;
    if (tree->op >= EO_ABSADDR && tree->op <= EO_STATICADDR)
        ReportError(220, "illegal constant expression");
    else
        ReportError(221, "non-constant case/dim expression");
    return false;
}

} // namespace

uint16_t ConstantValue16(const ExprNode *tree) {
    if (ExprErrorFlag) return 0;
    if (!IsConst(tree)) return NonConstantReport(tree) ? 0 : 1;
    if (IsLongKind(KindOf(tree)) && tree->value > 0xFFFF) ReportWarning(219, "long constant truncated", 1);
    return static_cast<uint16_t>(tree->value);
}

uint32_t ConstantValue24(const ExprNode *tree) {
    if (!TargetCore().ExtendedAddressing()) return ConstantValue16(tree);
    if (ExprErrorFlag) return 0;
    if (!IsConst(tree)) return NonConstantReport(tree) ? 0 : 1;
    if (IsLongKind(KindOf(tree)) && tree->value > 0xFFFFFF) ReportWarning(219, "long constant truncated", 1);
    return tree->value;
}

uint32_t ConstantValue32(const ExprNode *tree) {
    if (ExprErrorFlag) return 0;
    if (!IsConst(tree)) return NonConstantReport(tree) ? 0 : 1;
    const uint8_t kind = KindOf(tree);
    if (kind < TK_BIT || kind > TK_ULONG) {
        ReportError(220, "illegal constant expression");
        return 1;
    }
    return static_cast<uint32_t>(ConstValueOf(tree));
}

uint8_t InitialiserConstantTest(const ExprNode *tree) {
    InitConstFlag = true;
    struct Walk {
        static void Run(const ExprNode *n) {
            if (!n) return;
            switch (n->op) {
            case EO_VALUE:
            case EO_FIELD:
            case EO_VALUE1:
            case EO_VALUE2:
            case EO_DEREF:
            case EO_ARG:
            case EO_CALL:
            case EO_ICALL: InitConstFlag = false; return;
            case EO_ADDROF: ClearInitConstOnAutoAddress(n->left); return;
            default: break;
            }
            const int arity = NodeArity(n);
            if (arity >= 1) Run(n->left);
            if (arity == 2) Run(n->right);
        }
    };
    Walk::Run(tree);
    return tree ? tree->op : 0;
}
