/*
 * Builds small expression trees for the parser and evaluates integer constant expressions on them.
 * The builders take nodes from one fixed pool, FoldExpression replaces a tree from the leaves up
 * by its value where it can, and the ConstantValue and Describe functions read the result. They
 * share an error flag: the first error sets it, and folding and value reading then give up until
 * ResetExprPool clears it. Nodes are not freed one by one, so a tree must be read out before the
 * pool is reset.
 */
#include "expression_seam.h"

#include <cstring>

#include "arena.h"
#include "diagnostics.h"
#include "lexer.h"
#include "segments.h"
#include "symbol_table.h"
#include "types.h"

// Stand-in node: only what constant evaluation needs.
struct ExprNode {
    uint8_t op; // operator codes of the expression trees (1 constant, 2 absolute, 5 address, ...)
    bool constant;
    bool isFloat;
    TypeRec *type;
    // Its meaning depends on op: the bits of a constant (single-precision bits for a float), the
    // operator number of an OP_UNARY node, an SC_ECONST result, or the size of a string with its
    // closing zero.
    uint32_t value;
    // Null in an OP_NAME node marks an undeclared name.
    Symbol *sym;
    StringLit *string;
    ExprNode *left;
    ExprNode *right;
    // Used by OP_COND, where left is the condition, right the value if true and third the value if
    // false.
    ExprNode *third;
};

namespace {

constexpr int kExprNodes = 16384;
// Allocated on first use or by AllocExprNodes; a reset keeps the block and only starts again at
// its first slot.
ExprNode *Nodes = nullptr;
int NodesUsed = 0;
bool ExprErrorFlag = false;

// Binary operators have no names here: BinaryOp stores the number it is given as op, and FoldNode
// evaluates 31 to 48.
enum : uint8_t {
    OP_NAME = 0,
    OP_CONST = 1,
    OP_ABS = 2,
    OP_STRING = 3,
    OP_ADDR = 5,
    OP_VALUE = 6,
    OP_CONV = 10,
    OP_COND = 30,
    OP_XOR = 35,
    OP_SEQ = 52,
    OP_CALL = 53,
    OP_UNARY = 56,
    OP_INDEX = 100,
    OP_MEMBER = 101
};

// Only the first error of an expression is reported; while the flag stands, later ones are
// dropped.
void ExprError(int number, const char *text) {
    if (ExprErrorFlag) return;
    ExprErrorFlag = true;
    ReportError(number, text);
}

ExprNode *NewNode(uint8_t op) {
    if (!Nodes) AllocExprNodes();
    // With the pool full, each further request gets the same static node, cleared again, so
    // builders need no null check. FoldExpression leaves such a tree alone because the error flag
    // is set.
    if (NodesUsed >= kExprNodes - 1) {
        ExprError(225, "expression too complex, simplify");
        static ExprNode overflow;
        overflow = ExprNode{};
        overflow.type = IntType;
        return &overflow;
    }
    ExprNode *n = &Nodes[NodesUsed++];
    *n = ExprNode{};
    n->op = op;
    n->type = IntType;
    return n;
}

bool IsLongKind(uint8_t k) {
    return k == TK_LONG || k == TK_ULONG;
}

// Integer result type of two operands after the usual conversions with a 16-bit int.
TypeRec *ArithmeticType(const TypeRec *a, const TypeRec *b) {
    // A missing type counts as int. Both char kinds end as int, since their values fit in it,
    // whereas unsigned short is as wide as int and makes the result unsigned.
    uint8_t ka = a ? a->kind : uint8_t{TK_INT}, kb = b ? b->kind : uint8_t{TK_INT};
    if (ka == TK_ULONG || kb == TK_ULONG) return ULongType;
    if (IsLongKind(ka) || IsLongKind(kb)) return LongType;
    if (ka == TK_UINT || kb == TK_UINT || ka == TK_USHORT || kb == TK_USHORT) return UIntType;
    return IntType;
}

// Value of a constant as a signed 32-bit number by its type.
int32_t SignedValue(const ExprNode *n) {
    // Sign-extends the stored bits: 0x80 is -128 as char, but stays 128 as unsigned char.
    switch (n->type ? n->type->kind : uint8_t{TK_INT}) {
    case TK_CHAR:
        return static_cast<int8_t>(n->value);
    case TK_INT:
    case TK_SHORT:
        return static_cast<int16_t>(n->value);
    case TK_LONG:
        return static_cast<int32_t>(n->value);
    default:
        return static_cast<int32_t>(n->value);
    }
}

// Cuts a value to the width of its type, so that results wrap as on the target: 300 as unsigned
// char becomes 44. A bit is a truth value, so 2 becomes 1, not 0.
uint32_t Truncate(uint32_t v, const TypeRec *t) {
    switch (t ? t->kind : uint8_t{TK_INT}) {
    case TK_BIT:
        return v ? 1 : 0;
    case TK_CHAR:
    case TK_UCHAR:
        return v & 0xFF;
    case TK_INT:
    case TK_UINT:
    case TK_SHORT:
    case TK_USHORT:
        return v & 0xFFFF;
    default:
        return v;
    }
}

// Folded results are made here so that no bits above the type's width remain; MakeConstNode stores
// its value uncut.
ExprNode *Constant(uint32_t v, TypeRec *t) {
    ExprNode *n = NewNode(OP_CONST);
    n->constant = true;
    n->type = t;
    n->value = Truncate(v, t);
    return n;
}

bool IsIntConstant(const ExprNode *n) {
    return n && n->op == OP_CONST && n->constant && !n->isFloat;
}

// Folds one node whose operands are folded already.
ExprNode *FoldNode(ExprNode *n) {
    if (!n) return n;
    if (n->op == OP_UNARY || n->op == OP_CONV) {
        ExprNode *a = n->left;
        // On a float, operator 15 keeps the value and 16 flips the sign; under any other unary
        // operator or a conversion a float is no integer constant and stays unfolded.
        if (a && a->op == OP_CONST && a->isFloat && n->op == OP_UNARY && (n->value == 15 || n->value == 16)) {
            // MakeConstNode is used because it sets isFloat from the type, which Constant does
            // not.
            ExprNode *f = MakeConstNode(a->value, a->type, 0);
            if (n->value == 16) f->value ^= 0x80000000u; // the sign bit of the IEEE single
            return f;
        }
        if (!IsIntConstant(a)) return n;
        if (n->op == OP_CONV) return Constant(a->value, n->type);
        // Passing the operand's type twice gives its promoted type, so a char operand yields an
        // int.
        TypeRec *t = ArithmeticType(a->type, a->type);
        int32_t v = SignedValue(a);
        switch (n->value) {
        case 15:
            return Constant(static_cast<uint32_t>(v), t);
        case 16:
            // Negating in 64 bits avoids an overflow for -2147483648, which wraps back to itself
            // when cut.
            return Constant(static_cast<uint32_t>(-static_cast<int64_t>(v)), t);
        case 17:
            return Constant(a->value == 0, IntType);
        case 18:
            return Constant(~static_cast<uint32_t>(v), t);
        default:
            return n;
        }
    }
    if (n->op == OP_COND) {
        if (!IsIntConstant(n->left)) return n;
        // Only the chosen branch is kept, with its own type, so the other one need not be
        // constant.
        return n->left->value ? n->right : n->third;
    }
    if (n->op < 31 || n->op > 48 || !IsIntConstant(n->left) || !IsIntConstant(n->right)) return n;
    ExprNode *a = n->left, *b = n->right;
    TypeRec *t = ArithmeticType(a->type, b->type);
    bool isUnsigned = t == UIntType || t == ULongType;
    uint32_t mask = IsLongKind(t->kind) ? 0xFFFFFFFFu : 0xFFFFu;
    // Operands are sign-extended by their own type, then cut to the common width. In -1 < 1u the
    // -1 becomes 0xFFFF, so the comparison is false.
    uint32_t x = static_cast<uint32_t>(SignedValue(a)) & mask,
             y = static_cast<uint32_t>(SignedValue(b)) & mask;
    // The cut bits are read again as signed or unsigned numbers of that width; 64 bits are needed
    // to hold an unsigned long as a positive number.
    int64_t sx = isUnsigned ? x : (mask == 0xFFFF ? static_cast<int16_t>(x) : static_cast<int32_t>(x));
    int64_t sy = isUnsigned ? y : (mask == 0xFFFF ? static_cast<int16_t>(y) : static_cast<int32_t>(y));
    switch (n->op) {
    case 31:
        return Constant(a->value && b->value, IntType);
    case 32:
        return Constant(a->value || b->value, IntType);
    case 33:
        return Constant(x & y, t);
    case 34:
        return Constant(x | y, t);
    case 35:
        return Constant(x ^ y, t);
    case 36:
        return Constant(sx == sy, IntType);
    case 37:
        return Constant(sx != sy, IntType);
    case 38:
        return Constant(sx <= sy, IntType);
    case 39:
        return Constant(sx >= sy, IntType);
    case 40:
        return Constant(sx > sy, IntType);
    case 41:
        return Constant(sx < sy, IntType);
    case 42: {
        TypeRec *lt = ArithmeticType(a->type, a->type);
        // The result has the promoted type of the left operand alone: 1 << 20L is an int and is
        // cut to 0. A negative count appears as a large y and also gives 0.
        return Constant(y >= 32 ? 0 : (static_cast<uint32_t>(SignedValue(a)) << y), lt);
    }
    case 43: {
        TypeRec *lt = ArithmeticType(a->type, a->type);
        bool lu = lt == UIntType || lt == ULongType;
        int64_t v =
            lu ? (static_cast<uint32_t>(SignedValue(a)) & (IsLongKind(lt->kind) ? 0xFFFFFFFFu : 0xFFFFu))
               : SignedValue(a);
        // A signed left operand shifts in copies of its sign: -8 >> 1 is -4, while 0xFFF8u >> 1 is
        // 0x7FFC. Counts from 32 up leave just the sign, -1 or 0.
        return Constant(static_cast<uint32_t>(y >= 32 ? (v < 0 ? -1 : 0) : (v >> y)), lt);
    }
    case 44:
        return Constant(static_cast<uint32_t>(sx + sy), t);
    case 45:
        return Constant(static_cast<uint32_t>(sx - sy), t);
    case 46:
    case 47:
        if (sy == 0) return n; // left for the expression stage to report
        return Constant(static_cast<uint32_t>(n->op == 47 ? sx / sy : sx % sy), t);
    case 48:
        return Constant(static_cast<uint32_t>(sx * sy), t);
    default:
        return n;
    }
}

ExprNode *FoldTree(ExprNode *n) {
    if (!n) return n;
    // Constants are leaves. In other nodes the operands are folded in place first, because
    // FoldNode looks only at direct operands.
    if (n->op != OP_CONST) {
        n->left = FoldTree(n->left);
        n->right = FoldTree(n->right);
        n->third = FoldTree(n->third);
    }
    return FoldNode(n);
}

// Reports a constant expression that is not an integer constant; answers 1.
uint32_t NotConstant(const ExprNode *n) {
    if (ExprErrorFlag) return 0;
    // Floats, absolute addresses, strings and static addresses get error 220; other trees, such as
    // one that reads a variable, get 221.
    if (n && (n->isFloat || n->op == OP_ABS || n->op == OP_STRING || n->op == OP_ADDR))
        ExprError(220, "illegal constant expression");
    else
        ExprError(221, "non-constant case/dim expression");
    return 1;
}

} // namespace

void AllocExprNodes() {
    // A second call keeps the block and only empties it; the error flag is not touched.
    if (!Nodes) Nodes = static_cast<ExprNode *>(AllocOrFail(sizeof(ExprNode) * kExprNodes));
    NodesUsed = 0;
}

void FreeExprNodes() {
    // The null pointer lets NewNode allocate again on demand; trees built before this call are
    // gone.
    FreeMem(Nodes);
    Nodes = nullptr;
    NodesUsed = 0;
}

void ResetExprPool() {
    // The next builder reuses these slots, so no node pointer may be kept across this call.
    NodesUsed = 0;
    ExprErrorFlag = false;
}

bool ExpressionErrorFlag() {
    return ExprErrorFlag;
}

ExprNode *MakeConstNode(uint32_t value, TypeRec *type, uint8_t suffix) {
    (void)suffix;
    ExprNode *n = NewNode(OP_CONST);
    n->constant = true;
    n->type = type;
    n->value = value;
    n->isFloat = type && (type->kind == TK_FLOAT || type->kind == TK_DOUBLE);
    return n;
}

// An enumerator becomes a constant, an SFR or absolute bit an OP_ABS node, and other symbols an
// address. An unknown name is no error yet: it stays an OP_NAME node without a symbol for
// UndefinedIdentifierCheck to report.
ExprNode *NameReference(const char *name, bool implicit) {
    (void)implicit;
    Symbol *s = LookupName(name, kFindOrdinary);
    ExprNode *n = NewNode(OP_NAME);
    n->sym = s;
    if (!s) return n;
    s->useFlags |= 1;
    n->type = s->type;
    switch (s->sclass) {
    case SC_ECONST:
        return Constant(s->offset, s->type ? s->type : IntType);
    case SC_SFR:
    case SC_ABSBIT:
        n->op = OP_ABS;
        break;
    default:
        n->op = OP_ADDR;
        break;
    }
    // Arrays, structures and functions stand for their address and get no value node;
    // DescribeInitValue relies on this to accept an array or function named alone.
    if (n->op == OP_ADDR && !IsArrayType(s->type) && !IsStructOrUnion(s->type) &&
        !(s->type && IsFunctionKind(s->type->kind))) {
        ExprNode *value = NewNode(OP_VALUE);
        value->left = n;
        value->type = s->type;
        value->sym = s;
        return value;
    }
    return n;
}

ExprNode *StringLiteral(const char *literal) {
    ExprNode *n = NewNode(OP_STRING);
    n->type = StringLiteralType;
    size_t length = StringLiteralLength(literal);
    // The closing zero is counted, as SizeofExpr answers with this value: sizeof "abc" is 4.
    n->value = static_cast<uint32_t>(length + 1);
    n->string = InternString(static_cast<uint16_t>(length), StringLiteralChars(literal));
    return n;
}

ExprNode *UndefinedIdentifierCheck(ExprNode *node) {
    if (node && node->op == OP_NAME && !node->sym && !ExprErrorFlag) ExprError(202, "undefined identifier");
    return node;
}

ExprNode *UnaryOp(int op, ExprNode *operand) {
    ExprNode *n = NewNode(OP_UNARY);
    n->value = static_cast<uint32_t>(op);
    n->left = operand;
    n->type = operand ? operand->type : IntType;
    return n;
}

ExprNode *BinaryOp(int op, ExprNode *left, ExprNode *right) {
    ExprNode *n = NewNode(static_cast<uint8_t>(op));
    n->left = left;
    n->right = right;
    // Only provisional: FoldNode works out the common type of both operands when it evaluates the
    // node.
    n->type = left ? left->type : IntType;
    return n;
}

ExprNode *Conditional(ExprNode *cond, ExprNode *a, ExprNode *b) {
    ExprNode *n = NewNode(OP_COND);
    n->left = cond;
    n->right = a;
    n->third = b;
    n->type = a ? a->type : IntType;
    return n;
}

ExprNode *Cast(ExprNode *node, TypeRec *type, bool explicitCast) {
    (void)explicitCast;
    // Nothing is converted yet; folding cuts a constant operand to the new type.
    ExprNode *n = NewNode(OP_CONV);
    n->left = node;
    n->type = type ? type : IntType;
    return n;
}

ExprNode *SizeofExpr(ExprNode *node) {
    // An OP_SEQ chain has the size of its rightmost operand.
    while (node && node->op == OP_SEQ)
        node = node->right;
    if (node && node->op == OP_STRING) return Constant(node->value, UIntType);
    return Constant(node ? SizeOfType(node->type) : 0, UIntType);
}

ExprNode *SizeofTypeName(TypeRec *type) {
    uint32_t size = SizeOfType(type);
    // The error does not stop the function; a constant still comes back so that parsing can go on.
    if (type && (IsFunctionKind(type->kind) || type->kind == TK_FIELD))
        ExprError(184, "sizeof: illegal operand");
    uint32_t v = size;
    // The result takes the first type that holds the size: 32767 is int, 32768 unsigned int, 65536
    // long.
    return Constant(v, v <= 0x7FFF ? IntType : (v <= 0xFFFF ? UIntType : LongType));
}

ExprNode *Subscript(ExprNode *array, ExprNode *index) {
    ExprNode *n = NewNode(OP_INDEX);
    n->left = array;
    n->right = index;
    n->type = array && array->type && array->type->base ? array->type->base : IntType;
    return n;
}

ExprNode *MemberAccess(ExprNode *node, const char *member, bool arrow) {
    (void)member;
    (void)arrow;
    ExprNode *n = NewNode(OP_MEMBER);
    n->left = node;
    return n;
}

ExprNode *BeginCall(ExprNode *firstArgument) {
    return firstArgument;
}

ExprNode *AppendArgument(ExprNode *list, ExprNode *argument) {
    // Arguments form a list that grows to the left, ((1, 2), 3) for f(1, 2, 3). Operator 51 lies
    // outside the range FoldNode evaluates, so the list survives folding.
    return BinaryOp(51, list, argument);
}

ExprNode *EndCall(ExprNode *callee, ExprNode *arguments) {
    ExprNode *n = NewNode(OP_CALL);
    n->left = callee;
    n->right = arguments;
    // The base of a function type is its return type; a callee of another type is taken to return
    // int.
    n->type = callee && callee->type && IsFunctionKind(callee->type->kind) ? callee->type->base : IntType;
    return n;
}

void FoldExpression(ExprNode **slot, bool controlling) {
    (void)controlling;
    if (ExprErrorFlag || !slot) return;
    *slot = FoldTree(*slot);
}

uint16_t ConstantValue16(ExprNode *node) {
    if (ExprErrorFlag) return 0;
    if (!IsIntConstant(node)) return static_cast<uint16_t>(NotConstant(node));
    // A long above 0xFFFF loses its upper half: 0x12345 warns and returns 0x2345.
    if (node->type && IsLongKind(node->type->kind) && node->value > 0xFFFF)
        ReportWarning(219, "long constant truncated", 1);
    return static_cast<uint16_t>(node->value);
}

uint32_t ConstantValue24(ExprNode *node) {
    // Without extObject the 16-bit reading applies, with its own truncation warning.
    if (!Opt.extObject) return ConstantValue16(node);
    if (ExprErrorFlag) return 0;
    if (!IsIntConstant(node)) return NotConstant(node);
    if (node->value > 0xFFFFFF) ReportWarning(219, "long constant truncated", 1);
    return node->value;
}

bool ConstantIsNegative(ExprNode *node) {
    return IsIntConstant(node) && IsSignedKind(node->type ? node->type->kind : uint8_t{TK_INT}) &&
           SignedValue(node) < 0;
}

BitBase DescribeBitBase(ExprNode *expr) {
    BitBase b{};
    b.kind = BB_OTHER;
    ExprNode *base = expr;
    // Both sides of the '^' are folded apart; folding the whole would turn 0xD0^7 into 0xD7 and
    // hide the position.
    if (expr && expr->op == OP_XOR) {
        base = FoldTree(expr->left);
        ExprNode *pos = FoldTree(expr->right);
        b.hasPos = true;
        b.posConstant = IsIntConstant(pos);
        b.pos = b.posConstant ? SignedValue(pos) : 0;
    } else {
        base = FoldTree(expr);
    }
    if (ExprErrorFlag) {
        b.kind = BB_ERROR;
        return b;
    }
    if (base && base->op == OP_VALUE && base->left) base = base->left;
    if (base && base->op == OP_INDEX && base->left && base->left->op == OP_ADDR) {
        ExprNode *index = FoldTree(base->right);
        if (IsIntConstant(index)) {
            // Subscript gave the node the element type, so index 3 into an int array is byte
            // offset 6. If the index is not constant the OP_INDEX node stays, and the kind remains
            // BB_OTHER.
            b.byteOffset = index->value * SizeOfType(base->type);
            base = base->left;
        }
    }
    if (IsIntConstant(base)) {
        b.kind = BB_CONSTANT;
        b.value = base->value;
    } else if (base && base->op == OP_ABS && base->sym && base->sym->sclass == SC_SFR) {
        b.kind = BB_SFR;
        b.sym = base->sym;
    } else if (base && base->op == OP_ADDR && base->sym &&
               (base->sym->sclass == SC_STATIC || base->sym->sclass == SC_PUBLIC ||
                base->sym->sclass == SC_EXTERN)) {
        b.kind = BB_VARIABLE;
        b.sym = base->sym;
    }
    return b;
}

TypeRec *ConstantType(const ExprNode *node) {
    return node ? node->type : nullptr;
}
uint32_t ConstantBits(const ExprNode *node) {
    return node ? node->value : 0;
}

InitValue DescribeInitValue(ExprNode *expr) {
    InitValue v;
    if (!expr || ExprErrorFlag) return v;
    if (IsIntConstant(expr)) {
        v.form = IV_CONSTANT;
        v.value = SignedValue(expr);
        v.isUnsigned = IsUnsignedKind(expr->type ? expr->type->kind : uint8_t{TK_INT});
        return v;
    }
    if (expr->op == OP_CONST && expr->isFloat) {
        float f;
        std::memcpy(&f, &expr->value, sizeof f);
        v.form = IV_FLOAT;
        v.floatValue = f;
        return v;
    }
    if (expr->op == OP_STRING) {
        v.form = IV_STRING;
        v.string = expr->string;
        return v;
    }
    // The address of a static object: &x, or an array or function named alone.
    ExprNode *a = expr;
    if (a->op == OP_UNARY && a->value == 13 && a->left) {
        a = a->left;
        // NameReference wrapped the variable in a value node, which the address-of cancels.
        // Without the operator the node stays, so a variable's content is not taken for an
        // address.
        if (a->op == OP_VALUE) a = a->left;
    }
    if (a && a->op == OP_ADDR && a->sym) {
        uint8_t c = a->sym->sclass;
        // Automatic objects are OP_ADDR nodes as well, so the storage class must decide: their
        // address is no constant.
        if (c == SC_STATIC || c == SC_PUBLIC || c == SC_EXTERN || c == SC_ALIEN) {
            v.form = IV_ADDRESS;
            v.symbol = a->sym;
        }
    }
    return v;
}
