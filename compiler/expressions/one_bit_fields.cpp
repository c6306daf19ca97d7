/*
 * Two rewrites of expression trees, done in place where possible. One walks a tree and moves
 * byte-wide sums and differences used as array indexes to int. The other looks at the root of an
 * expression and replaces a one-bit field by a bit reference or by a masked byte access. The
 * root's operator and the use of its value decide which form fits. OneBitInfo carries the request
 * (test or assign) down to the field rewrite and the outcome back, where kind 0 means the field
 * was left alone.
 */
#include "expressions/one_bit_fields.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "base/arena.h"
#include "expressions/expr_nodes.h"
#include "expressions/target_arith.h"
#include "symbols/bit_symbols.h"

namespace {

bool IsByteKind(uint8_t k) { return k == TK_CHAR || k == TK_UCHAR; }

// An index operand in int. A byte constant keeps its 16 bits: folding leaves x - k as x + (-k)
// with the negation in 16 bits, which must stay negative.
void ToInt(ExprNode *&n) {
    if (n->op != EO_CONST) {
        n = ConvertTo(n, IntType);
        return;
    }
    // A signed byte held as 0xFB becomes 0xFFFB, still -5 in int. A value of 0x100 or more, such
    // as 0xFFFF, already has its 16-bit form and must not be extended again.
    if (KindOf(n) == TK_CHAR && n->value < 0x100) n->value = static_cast<uint32_t>(Sext8(n->value)) & 0xFFFF;
    n->value &= 0xFFFF;
    n->type = IntType;
    n->vkind = TK_INT;
}

// The index rule on one address: base[(i - k) * size] with a byte subtraction (or the addition
// folding makes of it) goes to int, so that the index cannot wrap within the byte.
void WidenIndexOf(ExprNode *addr) {
    if (!addr || addr->op != EO_ADD || addr->arrayCount == 0 || !IsAddressNode(addr->left)) return;
    // An array in a space with one-byte pointers keeps its byte index.
    if (addr->left->type && IsArrayType(addr->left->type) && PointerSizeOfSpace(addr->vspace) == 1) return;
    ExprNode *index = addr->right, *scale = nullptr;
    // The byte multiplication by the element size has to be widened along with the index below it,
    // or the product would still wrap.
    if (index->op == EO_MUL && KindOf(index) < TK_INT) {
        scale = index;
        index = index->left;
    }
    while (index->op == EO_CONV && !(index->qual & kQualFixed)) index = index->left;
    // With i = 0 in an unsigned char, i - 1 would give index 255 in byte arithmetic; in int it is
    // -1.
    if ((index->op != EO_SUB && index->op != EO_ADD) || !IsByteKind(KindOf(index))) return;
    ToInt(index->left);
    ToInt(index->right);
    index->type = IntType;
    index->vkind = TK_INT;
    if (scale) {
        scale->left = index;
        ToInt(scale->right);
        scale->type = IntType;
        scale->vkind = TK_INT;
    } else {
        // This also drops the implicit conversions skipped above, which would have applied to the
        // byte result.
        addr->right = index;
    }
}

// The address is widened before its operands are walked, so indexes nested inside an index get the
// same treatment.
void WidenWalk(ExprNode *n) {
    if (!n) return;
    switch (n->op) {
    case EO_VALUE1:
    case EO_VALUE2: return;
    case EO_VALUE:
    case EO_FIELD:
    case EO_ADDROF:
    case EO_DEREF: WidenIndexOf(n->left); break;
    default: break;
    }
    const int arity = NodeArity(n);
    if (arity >= 1) WidenWalk(n->left);
    if (arity == 2) WidenWalk(n->right);
}

// Builds the tree for reading or writing a bit symbol: a bit value over its absolute address.
ExprNode *BitReference(Symbol *bit) {
    ExprNode *abs = NewExprNode(EO_ABSADDR);
    abs->sym = bit;
    abs->value = bit->offset;
    abs->vspace = MS_DATA;
    abs->type = BitType;
    ExprNode *v = MakeUnary(EO_VALUE, abs);
    v->type = BitType;
    v->vkind = TK_BIT;
    v->vspace = MS_DATA;
    return v;
}

// Stops at a conversion marked kQualFixed, which has to stay in the tree. Null gives null.
ExprNode *BelowImplicitConversions(ExprNode *n) {
    while (n && n->op == EO_CONV && !(n->qual & kQualFixed)) n = n->left;
    return n;
}

ExprNode *Not(ExprNode *operand) {
    ExprNode *n = MakeUnary(EO_NOT, operand);
    n->type = operand->type && operand->type->kind == TK_BIT ? BitType : UCharType;
    n->vkind = n->type->kind;
    return n;
}

ExprNode *TestOf(ExprNode *field, OneBitInfo &info) {
    info.test = true;
    return RewriteOneBitField(field, info);
}

} // namespace

ExprNode *WidenByteIndexes(ExprNode *expression) {
    WidenWalk(expression);
    return expression;
}

// On refusal the same node comes back with kind 0. Otherwise a new tree is returned and the field
// is left untouched, so a caller can still drop the result and keep its expression.
ExprNode *RewriteOneBitField(ExprNode *field, OneBitInfo &info) {
    info.kind = 0;
    if (!field || field->op != EO_FIELD || (field->code & 0x1F) != 1) return field;
    ExprNode *addr = field->left;
    if (!addr || !IsAddressNode(addr) || !addr->sym) return field;
    Symbol *object = addr->sym;
    // The code holds the width in bits 0-4, the position in bits 5-11 and the unit size above. For
    // example, 0x1061 is width 1, position 3, in a two-byte unit.
    uint8_t container = static_cast<uint8_t>(field->code >> 12); // unit size - 1
    uint8_t pos = static_cast<uint8_t>((field->code >> 5) & 0x7F);
    TypeRec *byteType;
    uint16_t offset = static_cast<uint16_t>(addr->value);
    if (container == 0) {
        byteType = KindOf(field) == TK_CHAR ? CharType : UCharType;
    } else if (container == 1) {
        if (info.assign && object->mspace == MS_DATA && !object->Has(SK_BIT_ADDRESSABLE)) return field;
        byteType = field->type && IsSignedKind(field->type->kind) ? CharType : UCharType;
        // Big-endian: bits 0..7 are in the second byte.
        if (pos < 8) offset = static_cast<uint16_t>(offset + 1);
        // Position 3 of a two-byte unit is bit 3 of the byte at offset + 1; position 10 is bit 2
        // of the byte at offset.
        pos = static_cast<uint8_t>(pos % 8);
    } else {
        return field;
    }
    info.width = 1;
    info.position = pos;
    info.mask = 1u << pos;
    const bool bitAddressable = object->mspace == MS_DATA && object->Has(SK_BIT_ADDRESSABLE);
    if (bitAddressable) {
        // Kind 2 is a bit reference, which serves as test and as assignment target alike, so no
        // mask is needed.
        info.kind = 2;
        return BitReference(MakeBitSymbol(offset, object, pos, 1, pos));
    }
    info.kind = 1;
    // The address is copied because its offset may change while the original field node can remain
    // in use.
    ExprNode *byteAddr = NewExprNode(addr->op);
    *byteAddr = *addr;
    byteAddr->value = offset;
    ExprNode *byte = MakeUnary(EO_VALUE, byteAddr);
    byte->type = byteType;
    byte->vkind = byteType->kind;
    byte->vspace = field->vspace;
    byte->qual = field->qual;
    // An assignment needs the bare byte as its target; a test gets the byte masked, nonzero when
    // the bit is set.
    if (!info.test) return byte;
    ExprNode *test = MakeBinary(EO_AND, byte, MakeConstNode(info.mask, byteType));
    test->type = byteType;
    test->vkind = byteType->kind;
    return test;
}

// Only the root and its direct operands are examined. After the call, kind alone tells whether
// anything was rewritten: mask and position may be filled in even where the rewrite was given up.
ExprNode *RewriteOneBitFields(ExprNode *e, OneBitInfo &info, RootUse use) {
    info = OneBitInfo{};
    if (!e) return e;
    switch (e->op) {
    // The masked byte for bit 3 is 8 and not 1, so a bare field is replaced only where its truth
    // is all that counts.
    case EO_FIELD: return use == RootUse::Tested ? TestOf(e, info) : e;
    case EO_NOT: {
        ExprNode *operand = TestOf(BelowImplicitConversions(e->left), info);
        if (info.kind) {
            e->left = operand;
            e->type = operand->type;
            e->vkind = operand->vkind;
        }
        return e;
    }
    case EO_ASSIGN: {
        ExprNode *field = e->left, *c = e->right ? BelowImplicitConversions(e->right) : nullptr;
        // Only the constants 0 and 1 qualify, as they map directly to clearing or setting the bit.
        if (!c || c->op != EO_CONST || (ConstValueOf(c) & ~1LL) != 0) return e;
        info.assign = true;
        ExprNode *target = RewriteOneBitField(field, info);
        // The byte AND or OR has the whole byte as its value: only where the value is dropped.
        if (info.kind == 1 && use != RootUse::Dropped) {
            info.kind = 0;
            return e;
        }
        if (info.kind == 1) {
            const bool set = ConstValueOf(c) == 1;
            e->op = set ? EO_ORASN : EO_ANDASN;
            e->left = target;
            // For bit 3, storing 1 becomes an OR with 0x08 and storing 0 an AND with 0xF7, which
            // keeps the other seven bits.
            e->right = MakeConstNode(set ? info.mask : (~info.mask & 0xFF), target->type);
            e->type = target->type;
            e->vkind = target->vkind;
        } else if (info.kind == 2) {
            e->left = target;
            e->right = MakeConstNode(static_cast<uint32_t>(ConstValueOf(c)), BitType);
            e->type = BitType;
            e->vkind = TK_BIT;
        }
        return e;
    }
    case EO_ANDAND:
    case EO_OROR: {
        // Each operand gets its own info, since both may be fields with different masks; the
        // caller receives just a kind, the left one first.
        OneBitInfo left{}, right{};
        if (BelowImplicitConversions(e->left)->op == EO_FIELD)
            e->left = TestOf(BelowImplicitConversions(e->left), left);
        if (BelowImplicitConversions(e->right)->op == EO_FIELD)
            e->right = TestOf(BelowImplicitConversions(e->right), right);
        info.kind = left.kind ? left.kind : right.kind;
        return e;
    }
    case EO_EQ:
    case EO_NE: {
        ExprNode *field = BelowImplicitConversions(e->left), *c = BelowImplicitConversions(e->right);
        if (field->op != EO_FIELD || c->op != EO_CONST || (ConstValueOf(c) & ~1LL) != 0) return e;
        // True for f == 1 and f != 0, where the test itself is the answer; f == 0 and f != 1 need
        // its negation.
        const bool wantSet = (ConstValueOf(c) == 1) == (e->op == EO_EQ);
        ExprNode *test = TestOf(field, info);
        if (!info.kind) return e;
        // The negation yields 0 or 1 even over a masked byte, so it is valid for every use,
        // including as a value.
        if (!wantSet) return Not(test);
        // A byte test is the mask's value, not 1: a value keeps the comparison.
        if (info.kind == 1 && use == RootUse::Value) {
            info.kind = 0;
            return e;
        }
        return test;
    }
    default: return e;
    }
}
