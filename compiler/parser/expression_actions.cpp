/*
 * Builds expression nodes for names and string literals, and reads folded trees back for
 * declarations as initialiser values, sbit bases or negative constants. NameReference finds or
 * makes a symbol, picks the node operator from its storage class and wraps scalar objects in a
 * value-of node; the Describe functions later strip such wrappers and conversions to reach the
 * symbol again. DescribeInitValue expects a tree that is already folded, while DescribeBitBase
 * folds its operands itself. ResetExpressionActions builds the UndefinedType that marks unresolved
 * names, so it has to run before names are read.
 */
#include "parser/expression_actions.h"

#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "module/segments.h"
#include "parser/declarations.h"
#include "parser/lexer.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"

namespace {

// Kinds above TK_ULONG fail the test, as does a constant without a type or with bit 0 of cflags
// clear.
bool IsIntConstant(const ExprNode *n) {
    return n && n->op == EO_CONST && (n->cflags & 1) && n->type && n->type->kind <= TK_ULONG;
}

// Value of a constant as a signed number by its type.
int32_t SignedValue(const ExprNode *n) {
    // Unsigned kinds take the default and keep their stored bits: 0xFF is -1 as TK_CHAR but 255 as
    // TK_UCHAR. A node without a type is read as int.
    switch (n->type ? n->type->kind : uint8_t{TK_INT}) {
    case TK_CHAR: return static_cast<int8_t>(n->value);
    case TK_INT:
    case TK_SHORT: return static_cast<int16_t>(n->value);
    default: return static_cast<int32_t>(n->value);
    }
}

// The module-level symbol of a name with a leading "_" or "_?" (functions with register
// parameters or reentrant ones are known under those).
Symbol *LookupDecorated(const char *name) {
    // "_" is tried first, so _f is preferred when both _f and _?f exist.
    for (const char *prefix : {"_", "_?"}) {
        std::string decorated = std::string(prefix) + name;
        if (Symbol *s = LookupName(InternName(decorated.c_str(), decorated.size()), kFindOrdinary)) return s;
    }
    return nullptr;
}

// An address node stripped of value-of and conversion wrappers.
const ExprNode *AddressUnder(const ExprNode *n) {
    while (n && (n->op == EO_VALUE || n->op == EO_CONV || n->op == EO_ADDROF)) n = n->left;
    return n;
}

} // namespace

// Looks the name up as written, then, for a callee, under its decorated forms, and at last makes a
// symbol so that tree building can go on. An unknown callee is declared implicitly; another
// unknown name gets an extern of UndefinedType without an error, which UndefinedIdentifierCheck
// reports later.
ExprNode *NameReference(const char *name, bool implicit) {
    if (!name) implicit = true;
    Symbol *s = name ? LookupName(name, kFindOrdinary) : nullptr;
    if (!s && implicit && name) {
        s = LookupDecorated(name);
        // A decorated match counts only if it is a function. A variable _f is no callee f, so this
        // is reported and the name goes on to the implicit declaration.
        if (s && !(s->type && IsFunctionKind(s->type->kind))) {
            ExprNameError(202, name, "undefined identifier");
            s = nullptr;
        }
    }
    if (!s) {
        if (implicit && name) {
            s = DeclareImplicitFunction(name);
        } else {
            s = MakeSymbol(SC_EXTERN, name ? name : "", UndefinedType);
            s->mspace = MS_CODE;
        }
    }
    s->Set(SU_REFERENCED);
    TypeRec *t = s->type ? s->type : IntType;
    ExprNode *n = NewExprNode(EO_NAME);
    n->sym = s;
    n->type = t;
    n->vkind = t->kind;
    n->vspace = s->mspace;
    n->qual = static_cast<uint8_t>(t->qual & 3);
    // An object in code space counts as const even if its type does not say so.
    if (s->mspace == MS_CODE) n->qual |= kQualConst;
    switch (s->sclass) {
    case SC_STATIC:
    case SC_PUBLIC:
    case SC_EXTERN:
    case SC_ALIEN: n->op = EO_STATICADDR; break;
    case SC_AUTO:
    case SC_PARAM: n->op = EO_AUTOADDR; break;
    // An enumerator has no address: its value is kept in the symbol's offset and comes back as a
    // constant node instead of the one made above.
    case SC_ECONST: return MakeIntConstant(s->offset, t);
    case SC_SFR:
    case SC_ABSBIT:
        // The node holds the register's address as a pointer into data space; the value-of node
        // around it stands for the content.
        n->op = EO_ABSADDR;
        n->value = s->offset;
        n->vspace = MS_DATA;
        n->type = NewTempType(TK_PTR, 1, t);
        n->vkind = TK_PTR;
        return MakeValueOf(n, t);
    default: ExprNameError(203, name, "bad storage class (nameref)"); return n;
    }
    // The bare node keeps its own type, so UndefinedIdentifierCheck still finds both UndefinedType
    // and the symbol on it.
    if (IsFunctionKind(t->kind) || t == UndefinedType) return n;
    // Structures and unions are used through their address.
    if (IsStructOrUnion(t)) return n;
    n->vkind = TK_PTR;
    // An array stays an address node of pointer kind but keeps the array type; only scalars go on
    // to get a pointer type and a value-of node.
    if (IsArrayType(t)) return n;
    n->type = NewTempType(TK_PTR, 3, t);
    return MakeValueOf(n, t);
}

ExprNode *StringLiteral(const char *literal) {
    size_t length = StringLiteralLength(literal);
    ExprNode *n = NewExprNode(EO_STRING);
    n->str = InternString(static_cast<uint16_t>(length), StringLiteralChars(literal));
    TypeRec *t = NewTempType(TK_PTR, 3, CharType);
    t->space = MS_CODE;
    n->type = t;
    n->vkind = TK_PTR;
    n->vspace = MS_CODE;
    n->cflags = 1;
    return n;
}

ExprNode *UndefinedIdentifierCheck(ExprNode *node) {
    if (node && node->type == UndefinedType && node->sym) ExprNameError(202, node->sym->name, "undefined identifier");
    return node;
}

// The type decides: the bits 0xFFFF are -1 as int and 65535 as unsigned int, so only the first
// answers true.
bool ConstantIsNegative(const ExprNode *node) {
    return IsIntConstant(node) && IsSignedKind(node->type->kind) && SignedValue(node) < 0;
}

namespace {
const ExprNode *StripConversions(const ExprNode *e) {
    while (e && e->op == EO_CONV) e = e->left;
    return e;
}

// The static address that an address expression stands for, or null (the value of a pointer
// variable is no constant).
const ExprNode *StaticAddress(const ExprNode *e) {
    e = StripConversions(e);
    // Wrappers are removed only below an explicit address-of. A bare value-of node stays, fails
    // the operator test and gives null.
    if (e && e->op == EO_ADDROF) e = AddressUnder(e->left);
    return e && e->op == EO_STATICADDR && e->sym ? e : nullptr;
}

// The difference of two addresses within one object, in elements: "(a - b)", or
// "(a - b) / element size".
bool AddressDifference(const ExprNode *e, int32_t *value) {
    int32_t divisor = 1;
    // The node values are byte offsets, so the division by the element size is done here: for an
    // int array, &a[6] - &a[2] is (12 - 4) / 2 = 4.
    if (e && e->op == EO_DIV && e->right && e->right->op == EO_CONST) {
        divisor = static_cast<int32_t>(e->right->value);
        e = StripConversions(e->left);
    }
    if (!e || e->op != EO_SUB || divisor <= 0) return false;
    const ExprNode *a = StaticAddress(e->left), *b = StaticAddress(e->right);
    // Offsets can be subtracted only within one symbol; the distance between two symbols is not
    // known here.
    if (!a || !b || a->sym != b->sym) return false;
    *value = (static_cast<int32_t>(a->value) - static_cast<int32_t>(b->value)) / divisor;
    return true;
}
} // namespace

// Tries constant, string, string plus something, address difference and address with addend, in
// this order. The difference must come before the address loop, which gives up on a subtraction
// whose right side is no constant. A tree that fits none keeps the default form, with expr set for
// the caller.
InitValue DescribeInitValue(const ExprNode *expr) {
    InitValue v;
    if (!expr || ExprErrorFlag) return v;
    v.expr = expr;
    if (expr->op == EO_CONST && expr->type) {
        if (expr->type->kind == TK_FLOAT || expr->type->kind == TK_DOUBLE) {
            float f;
            // The value field holds the bits of a single-precision number, so they are copied, not
            // converted.
            std::memcpy(&f, &expr->value, sizeof f);
            v.form = IV_FLOAT;
            v.floatValue = f;
            return v;
        }
        v.form = IV_CONSTANT;
        v.value = IsPointerKind(expr->type->kind) ? static_cast<int32_t>(expr->value) : SignedValue(expr);
        v.isUnsigned = IsUnsignedKind(expr->type->kind);
        if (IsPointerKind(expr->type->kind)) v.space = expr->type->space;
        return v;
    }
    const ExprNode *a = StripConversions(expr);
    if (a && a->op == EO_STRING) {
        v.form = IV_STRING;
        v.space = ValueSpace(expr);
        v.string = const_cast<StringLit *>(a->str);
        return v;
    }
    // A string added to something ("ab" + 1): marked by a nonzero addend.
    if (a && (a->op == EO_ADD || a->op == EO_SUB)) {
        const ExprNode *l = StripConversions(a->left), *r = StripConversions(a->right);
        const ExprNode *str = l && l->op == EO_STRING ? l : r && r->op == EO_STRING ? r : nullptr;
        if (str) {
            v.form = IV_STRING;
            v.string = const_cast<StringLit *>(str->str);
            // The 1 is only a mark: "ab" + 5 sets it too, so it must not be used as an offset.
            v.addend = 1;
            return v;
        }
    }
    if (AddressDifference(a, &v.value)) {
        v.form = IV_CONSTANT;
        return v;
    }
    // An address, through casts and plus or minus integer constants (already in bytes).
    int32_t addend = 0;
    // Takes one constant off per turn, from the outside in: (&x + 4) - 2 adds -2, then 4, and
    // leaves &x with addend 2. A constant on the left is accepted for addition only.
    while (a && (a->op == EO_ADD || a->op == EO_SUB)) {
        const ExprNode *l = StripConversions(a->left), *r = StripConversions(a->right);
        if (r && r->op == EO_CONST && IsIntConstant(r)) {
            addend += a->op == EO_ADD ? SignedValue(r) : -SignedValue(r);
            a = l;
        } else if (a->op == EO_ADD && l && l->op == EO_CONST && IsIntConstant(l)) {
            addend += SignedValue(l);
            a = r;
        } else {
            return v;
        }
    }
    if (a && a->op == EO_ADDROF) a = AddressUnder(a->left);
    if (a && (a->op == EO_STATICADDR || a->op == EO_ABSADDR) && a->sym) {
        uint8_t c = a->sym->sclass;
        if (c == SC_STATIC || c == SC_PUBLIC || c == SC_EXTERN || c == SC_ALIEN || c == SC_SFR) {
            v.form = IV_ADDRESS;
            v.space = ValueSpace(expr);
            v.symbol = a->sym;
            // A static address node has a byte offset of its own to add. In an absolute node the
            // value is the symbol's own address, which adding would count twice.
            v.addend = addend + (a->op == EO_STATICADDR ? static_cast<int32_t>(a->value) : 0);
        }
    }
    return v;
}

BitBase DescribeBitBase(ExprNode *expr) {
    BitBase b{};
    b.kind = BB_OTHER;
    ExprNode *base = expr;
    // The '^' is split before anything is folded, since 0x90^3 would otherwise become the single
    // constant 0x93 and lose its base and position.
    if (expr && expr->op == EO_XOR) {
        base = expr->left;
        ExprNode *pos = expr->right;
        FoldExpression(&pos, false);
        b.hasPos = true;
        b.posConstant = IsIntConstant(pos);
        b.pos = b.posConstant ? SignedValue(pos) : 0;
    }
    FoldExpression(&base, false);
    if (ExprErrorFlag) {
        b.kind = BB_ERROR;
        return b;
    }
    if (IsIntConstant(base)) {
        b.kind = BB_CONSTANT;
        b.value = base->value;
        return b;
    }
    const ExprNode *a = AddressUnder(base);
    if (a && a->op == EO_ABSADDR && a->sym && a->sym->sclass == SC_SFR) {
        b.kind = BB_SFR;
        b.sym = a->sym;
    } else if (a && a->op == EO_STATICADDR && a->sym) {
        b.kind = BB_VARIABLE;
        b.sym = a->sym;
        b.byteOffset = a->value;
    }
    return b;
}

void ResetExpressionActions() {
    // Unresolved names are recognised by comparing with this one pointer, so nodes made before a
    // reset no longer match after it.
    UndefinedType = NewType(TK_PROC, 0, IntType);
    UndefinedType->isArray = 1;
    UndefinedType->members = NoProtoParams;
}
