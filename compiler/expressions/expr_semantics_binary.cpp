// Two-operand operators, assignments, comparisons and the conditional operator.
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "expressions/const_fold.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/type_columns.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"

namespace {

bool IsPtr(const ExprNode *n) { return IsPointerType(n->type) || IsArrayType(n->type); }
bool IsStruct(const ExprNode *n) { return IsStructOrUnion(n->type); }
bool IsConstOne(const ExprNode *n) { return n->op == EO_CONST && KindOf(n) < TK_FLOAT && ConstValueOf(n) == 1; }

// Constants 0 and 1 that are bits for bitwise operators, bit values, and ?: of such.
bool BitLike(ExprNode *n) {
    if (n->op == EO_CONST) return KindOf(n) != TK_FLOAT && !(n->qual & kQualFixed) && (ConstValueOf(n) & ~1LL) == 0;
    if (IsBitTyped(n)) return true;
    if (n->op == EO_COND && n->right && n->right->op == EO_SEQ)
        return BitLike(n->right->left) && BitLike(n->right->right);
    return false;
}

void MakeBit(ExprNode *n) {
    if (n->op == EO_CONST) ConvertConstant(n, BitType);
}

void BitConstToUChar(ExprNode *n) {
    if (n->op == EO_CONST && KindOf(n) == TK_BIT) ConvertConstant(n, UCharType);
}

bool RequireLvalue(ExprNode *target) {
    if (IsLvalue(target, false)) return true;
    ExprError(213, "left side of asn-op not an lvalue");
    return false;
}

void SetType(ExprNode *n, TypeRec *t) {
    n->type = t;
    n->vkind = t ? t->kind : uint8_t{TK_VOID};
}

// Answers whether the operation became a bit operation.
bool BitwiseCheck(ExprNode *node, uint8_t op) {
    if (RequireBitOrInteger(op, node->left) || RequireBitOrInteger(op, node->right)) return false;
    if (node->left->op == EO_CONST && !FoldSuppressed) std::swap(node->left, node->right);
    if ((op == EO_AND || op == EO_OR || op == EO_XOR) && BitLike(node->left) && BitLike(node->right)) {
        MakeBit(node->left);
        MakeBit(node->right);
        SetType(node, BitType);
        return true;
    }
    return false;
}

void ShiftCheck(ExprNode *node, uint8_t op) {
    BitConstToUChar(node->left);
    BitConstToUChar(node->right);
    if (RequireInteger(op, node->left)) return;
    RequireInteger(op, node->right);
}

void LogicalCheck(ExprNode *node, uint8_t op) {
    // A function operand is tested as its address, as a condition tests it.
    node->left = FunctionToPointer(node->left);
    node->right = FunctionToPointer(node->right);
    if (!IsPtr(node->left) && RequireScalarNumber(op, node->left)) return;
    if (!IsPtr(node->right) && RequireScalarNumber(op, node->right)) return;
    SetType(node, IntType);
}

// The address node that a pointer operand names: the node itself, or the operand of an address-of
// (&a[i] with a constant i is an address-of over the folded address of the element); else null.
const ExprNode *SymbolAddressOf(const ExprNode *n) {
    if (n && n->op == EO_ADDROF) n = n->left;
    return IsAddressNode(n) ? n : nullptr;
}

void PointerArith(ExprNode *node, uint8_t op) {
    const TypeRec *pt = node->left->type;
    const uint32_t size = pt->kind == TK_VOIDPTR ? 1 : ElementSize(pt);
    if (size == 0) {
        ExprError(188, "unknown object size");
        return;
    }
    ExprNode *r = node->right;
    if (IsPtr(r) && op != EO_SUB) {
        OperandTypeError(op, "two pointers");
        return;
    }
    const uint8_t rk = KindOf(r);
    if (rk >= TK_CHAR && rk <= TK_ULONG) {
        if (size > 1) {
            ExprNode *scaled = MakeBinary(EO_MUL, r, MakeIntConstant(size, IntType));
            LargerOperandType(scaled);
            node->right = FoldNodeUnlessSuppressed(scaled);
        }
        // The sum points where the pointer points: the space of its pointer class, not the space
        // the pointer variable itself is kept in (a generic pointer's target is known at run time).
        node->vspace = PointerClassOfAddress(node->left).space;
        if (Opt.farWarning && IsHdataPointer(pt) && rk != TK_LONG && rk != TK_ULONG)
            ReportWarning(287, "address calculation uses 16-bit offset", 1);
        return;
    }
    if (IsPtr(r) && op == EO_SUB) {
        // Same symbol at constant offsets (&a[10] - &a[4] as well as (a + 10) - (a + 4)): the
        // difference in elements is a constant.
        const ExprNode *a = SymbolAddressOf(node->left), *b = SymbolAddressOf(r);
        if (a && b && a->sym && a->sym == b->sym) {
            const int32_t diff = static_cast<int32_t>(a->value - b->value) / static_cast<int32_t>(size);
            const bool far = IsHdataPointer(node->left->type) && IsHdataPointer(r->type);
            ExprNode *c = MakeIntConstant(static_cast<uint32_t>(diff), far ? LongType : IntType);
            ConvertConstant(c, far ? LongType : IntType);
            *node = *c;
            return;
        }
        TypeRec *resultType = IsHdataPointer(node->left->type) && IsHdataPointer(r->type) ? LongType : IntType;
        if (resultType == IntType) {
            node->left = ConvertByColumns(node->left, IntType, ColumnOfType(node->left->type), TC_INT);
            node->right = ConvertByColumns(node->right, IntType, ColumnOfType(node->right->type), TC_INT);
        }
        SetType(node, resultType);
        if (size >= 2) {
            ExprNode *copy = MakeBinary(EO_SUB, node->left, node->right);
            SetType(copy, resultType);
            ExprNode *div = MakeBinary(EO_DIV, copy, MakeIntConstant(size, resultType));
            SetType(div, resultType);
            *node = *div;
        }
        return;
    }
    OperandTypeError(op, "illegal add/sub on ptr");
}

void AddSubCheck(ExprNode *node, uint8_t op) {
    if (op == EO_ADD && IsPtr(node->right) && !IsPtr(node->left)) std::swap(node->left, node->right);
    BitConstToUChar(node->left);
    BitConstToUChar(node->right);
    if (IsPtr(node->left)) {
        SetType(node, node->left->type);
        PointerArith(node, op);
    } else if (IsPtr(node->right)) {
        OperandTypeError(op, "illegal op-type(s)");
    } else if (!RequireArithmetic(op, node->left) && !RequireArithmetic(op, node->right)) {
        if (op == EO_ADD || op == EO_SUB) LargerOperandType(node);
    }
}

void AssignCheck(ExprNode *node) {
    ExprNode *target = node->left, *value = node->right;
    const TypeRec *tt = target->type;
    if (IsPointerType(tt) || (tt && tt->kind == TK_VOIDPTR)) {
        if (IsStruct(value)) {
            OperandTypeError(EO_ASSIGN, "incompatible operand");
            return;
        }
        CheckPointerValue(tt, value);
    } else if (IsStructOrUnion(tt)) {
        CheckStructOperands(target, value, EO_ASSIGN);
    } else {
        if (tt && IsForeignEnumConstant(tt, value)) ReportNameWarning(259, "=", "different enumeration types", 1);
        if (IsPtr(value) && tt && value->type->size > tt->size) ReportNameWarning(260, "=", "pointer truncation", 2);
        if (IsStruct(value)) {
            OperandTypeError(EO_ASSIGN, "incompatible operand");
            return;
        }
        if (value->type && IsFunctionKind(value->type->kind))
            node->right = Cast(value, target->type, false);
        else if ((value->qual & kQualFixed) && ColumnOfType(value->type) != ColumnOfType(tt))
            node->right = ConvertTo(value, target->type);
    }
    node->vspace = target->vspace;
}

void CompareCheck(ExprNode *node, uint8_t op) {
    node->left = WrapBitFieldStore(FunctionToPointer(node->left));
    node->right = WrapBitFieldStore(FunctionToPointer(node->right));
    if (IsStruct(node->left) || IsStruct(node->right)) {
        ExprError(178, "struct/union comparison illegal");
        return;
    }
    if ((op == EO_EQ || op == EO_NE) && IsPtr(node->right) && !IsPtr(node->left)) std::swap(node->left, node->right);
    if (op != EO_EQ && op != EO_NE && IsBitTyped(node->left) && IsBitTyped(node->right)) {
        OperandTypeError(op, "bad operand type");
        return;
    }
    ExprNode *l = node->left, *r = node->right;
    if (!IsPtr(l)) {
        const bool bad = (op == EO_EQ || op == EO_NE) ? (RequireScalarNumber(op, l) || RequireScalarNumber(op, r))
                                                      : (RequireArithmetic(op, l) || RequireArithmetic(op, r));
        if (bad) return;
        LargerOperandType(node);
        node->SetOperandKind(KindOf(node));
    } else if (IsPtr(r)) {
        if (IsHdataPointer(l->type)) node->right = ConvertTo(r, l->type);
        node->SetOperandKind(KindOf(l));
    } else {
        if (IsHdataPointer(l->type)) node->right = ConvertTo(r, l->type);
        node->SetOperandKind(TK_PTR);
        SetType(node, l->type);
    }
    // A long variable against an unsigned long constant decides nothing.
    if (op >= EO_LE && op <= EO_LT) {
        const bool lr = KindOf(l) == TK_LONG && l->op != EO_CONST && r->op == EO_CONST && KindOf(r) == TK_ULONG;
        const bool rl = KindOf(r) == TK_LONG && r->op != EO_CONST && l->op == EO_CONST && KindOf(l) == TK_ULONG;
        if (lr || rl) {
            ExprNameError(292, ExprOpName(op), "meaningless use of an expression");
            return;
        }
    }
    SetType(node, CharType);
}

void FloatAssignOp(ExprNode *node, uint8_t op, bool &rewritten) {
    rewritten = false;
    if (!RequireLvalue(node->left)) return;
    const uint8_t tk = KindOf(node->left);
    if (KindOf(node->right) == TK_FLOAT && tk >= TK_BIT && tk < TK_FLOAT) {
        static const uint8_t inner[] = {EO_ADD, EO_SUB, EO_MUL, EO_DIV};
        ExprNode *value = MakeBinary(inner[op - EO_ADDASN], CopyTree(node->left), node->right);
        LargerOperandType(value);
        node->op = EO_ASSIGN;
        node->right = value;
        rewritten = true;
    }
}

} // namespace

void CheckPointerValue(const TypeRec *target, const ExprNode *value) {
    if (value->type && IsFunctionKind(value->type->kind) && target->kind != TK_VOIDPTR) {
        CheckPointerTargets(target, value->type);
        return;
    }
    if (IsPtr(value)) CheckPointerTargets(target, value->type);
    if (IsMspacePointer(target) && value->op == EO_VALUE && KindOf(value) >= TK_CHAR && KindOf(value) <= TK_UINT) {
        ReportNameWarning(289, "=", "converting non-pointer to pointer", 1);
    } else {
        CheckAssignedMspace(target, ValueSpace(value));
    }
}

void LargerOperandType(ExprNode *node) {
    const uint8_t lk = KindOf(node->left), rk = KindOf(node->right);
    SetType(node, rk > lk ? node->right->type : node->left->type);
}

void BalanceCharOperand(ExprNode *node) {
    ExprNode *l = node->left, *r = node->right;
    const bool lChar = IsCharKind(l->type), rChar = IsCharKind(r->type);
    // A constant that is itself a char (a cast) is a byte operand as a variable is: the node keeps
    // the larger operand type, so that u * (signed char)-3 computes as u * s does.
    if (lChar == rChar) return;
    if (KindOf(l) > TK_USHORT || KindOf(r) > TK_USHORT) return;
    // The constant beside the char operand is fitted to the char's type, so that constants fold
    // as the same expression of variables computes. A char constant beside a wider variable
    // narrows nothing: (unsigned char)5 - i is C's int operation, as 5 - i is.
    ExprNode *charSide = lChar ? l : r, *other = lChar ? r : l;
    if (other->op != EO_CONST) return;
    if (TypeRec *t = FitConstantToType(other, charSide->type)) SetType(node, t);
}

bool CheckStructOperands(const ExprNode *a, const ExprNode *b, uint8_t op) {
    const bool sa = IsStruct(a), sb = IsStruct(b);
    if (sa && sb) {
        if (!CompatibleTypes(a->type, b->type)) {
            if (op == 0)
                ExprError(177, "different struct/union");
            else
                OperandTypeError(op, "different struct/union");
        }
        return false;
    }
    if (sa || sb) {
        if (op == 0)
            ExprError(181, "incompatible operand");
        else
            OperandTypeError(op, "incompatible operand");
        return false;
    }
    return true;
}

ExprNode *BinaryOp(uint8_t op, ExprNode *left, ExprNode *right) {
    if (ExprErrorFlag) return left;
    left = DecayOperand(left);
    right = DecayOperand(right);
    ExprNode *node = MakeBinary(op, left, right);
    if (ExprErrorFlag) return left;
    if (op == EO_SEQ) {
        SetType(node, right->type);
        return FoldNodeUnlessSuppressed(node);
    }
    if (KindOf(left) == TK_VOID || KindOf(right) == TK_VOID) {
        OperandTypeError(op, "illegal type conversion from/to 'void'");
        return left;
    }
    bool bitResult = false;
    switch (op) {
    case EO_ASSIGN:
        // A structure or union object is named by its address: that address is the target.
        if ((IsStruct(left) && IsAddressNode(left)) || RequireLvalue(left)) AssignCheck(node);
        break;
    case EO_ORASN:
    case EO_XORASN:
    case EO_ANDASN:
        if (!RequireLvalue(left)) break;
        if (IsBitTyped(left)) {
            static const uint8_t plain[] = {EO_OR, EO_XOR, EO_AND};
            ExprNode *value = MakeBinary(plain[op - EO_ORASN], CopyTree(left), right);
            SetType(value, BitType);
            node->op = EO_ASSIGN;
            node->right = value;
        } else {
            BitwiseCheck(node, op);
        }
        break;
    case EO_SHLASN:
    case EO_SHRASN:
        if (RequireLvalue(left)) ShiftCheck(node, op);
        break;
    case EO_ADDASN:
    case EO_SUBASN: {
        bool rewritten;
        FloatAssignOp(node, op, rewritten);
        if (!rewritten && !ExprErrorFlag) AddSubCheck(node, op);
        SetType(node, left->type);
        break;
    }
    case EO_MULASN:
    case EO_DIVASN: {
        if (!RequireLvalue(left)) break;
        if (RequireArithmetic(op == EO_MULASN ? EO_MUL : EO_DIVASN, left) || RequireArithmetic(op, right)) break;
        bool rewritten;
        FloatAssignOp(node, op, rewritten);
        break;
    }
    case EO_MODASN:
        if (RequireLvalue(left) && !RequireInteger(op, left)) RequireInteger(op, right);
        break;
    case EO_ANDAND:
    case EO_OROR: LogicalCheck(node, op); break;
    case EO_AND:
    case EO_OR:
    case EO_XOR: bitResult = BitwiseCheck(node, op); break;
    case EO_EQ:
    case EO_NE:
    case EO_LE:
    case EO_GE:
    case EO_GT:
    case EO_LT: {
        CompareCheck(node, op);
        if (ExprErrorFlag) return left;
        ExprNode *folded = FoldNodeUnlessSuppressed(node);
        ExprNode *wrap = MakeUnary(EO_UPLUS, folded);
        SetType(wrap, CharType);
        return wrap;
    }
    case EO_SHL:
    case EO_SHR: ShiftCheck(node, op); break;
    case EO_ADD:
    case EO_SUB: AddSubCheck(node, op); break;
    case EO_MOD:
        if (!RequireInteger(op, left)) RequireInteger(op, right);
        break;
    case EO_DIV:
        if (IsConstOne(right)) {
            LargerOperandType(node);
            BalanceCharOperand(node);
            return IdentityOperand(left, node);
        }
        if (!RequireArithmetic(op, left)) RequireArithmetic(op, right);
        break;
    case EO_MUL:
        if (RequireScalarNumber(op, left) || RequireScalarNumber(op, right)) break;
        LargerOperandType(node);
        // Two constants fold as the operation of their values (below), in its own type.
        if ((IsConstOne(left) || IsConstOne(right)) && !BothConstants(node)) {
            BalanceCharOperand(node);
            return IdentityOperand(IsConstOne(right) ? left : right, node);
        }
        break;
    default: break;
    }
    if (ExprErrorFlag) return left;
    const bool pointerArith = (op == EO_ADD || op == EO_SUB) && (IsPtr(left) || IsPtr(right));
    if (((op == EO_ADD || op == EO_SUB)                  ? !pointerArith
         : (op == EO_AND || op == EO_OR || op == EO_XOR) ? !bitResult
                                                         : (op == EO_MOD || op == EO_DIV || op == EO_MUL))) {
        LargerOperandType(node);
        BalanceCharOperand(node);
    }
    return FoldNodeUnlessSuppressed(node);
}

namespace {

// A ?: operand that is a number of C: a char, int, long or float (a bit is the dialect's own).
bool IsArithmeticBranch(const ExprNode *n) {
    const uint8_t k = KindOf(n);
    return k >= TK_CHAR && k <= TK_DOUBLE;
}

// The value of a constant that no cast fixes once converted to the integer type t, in `v`;
// false for any other operand.
bool ConstantValueIn(const ExprNode *c, const TypeRec *t, int64_t &v) {
    if (c->op != EO_CONST || (c->qual & kQualFixed) || KindOf(c) > TK_ULONG || t->kind > TK_ULONG) return false;
    const uint64_t bits = static_cast<uint64_t>(ConstValueOf(c)) & (t->size >= 4 ? 0xFFFFFFFFu : 0xFFFFu);
    const bool negative = IsSignedKind(t->kind) && (bits >> (t->size >= 4 ? 31 : 15)) != 0;
    v = static_cast<int64_t>(bits) - (negative ? (t->size >= 4 ? INT64_C(1) << 32 : INT64_C(1) << 16) : 0);
    return true;
}

// The operand holds, as a value of C's type t (int), only values of the char type `byte`: a
// constant whose converted value fits, or a value of that char type.
bool ByteHolds(const ExprNode *n, const TypeRec *t, uint8_t byte) {
    int64_t v;
    if (ConstantValueIn(n, t, v)) return byte == TK_UCHAR ? v >= 0 && v <= UINT8_MAX : v >= INT8_MIN && v <= INT8_MAX;
    return KindOf(n) == byte;
}

// The type of a ?: with two number operands: C's usual arithmetic conversions of their own
// types (a signed and an unsigned char meet in int). Where that type is int and both operands,
// as ints, are values of one char type, the ?: is that char, as a char operand and a small
// constant are: the value is C's either way and the byte is cheaper (`k ? c : 5`, `k ? 1 : 2`).
// An unsigned or long type stays (`k ? 1UL : 145UL`, `k ? c : 5U`): the operators around the ?:,
// an enclosing ?: among them, compute in it as C does (`(k ? 1U : 2U) - 3` is 65534, and
// `c ? u : (k ? 1UL : 145UL)` with an unsigned int u is an unsigned long).
TypeRec *ConditionalArithmeticType(const ExprNode *a, const ExprNode *b) {
    TypeRec *t;
    if (IsCharKind(a->type) && IsCharKind(b->type))
        t = KindOf(a) == KindOf(b) ? a->type : IntType;
    else if (IsSmallIntKind(KindOf(a)) && IsSmallIntKind(KindOf(b)))
        t = IsUnsignedKind(KindOf(b)) ? b->type : a->type; // int and short: the unsigned one holds either
    else
        t = KindOf(b) > KindOf(a) ? b->type : a->type;
    if (t->kind != TK_INT && t->kind != TK_SHORT) return t;
    for (TypeRec *byte : {CharType, UCharType})
        if (ByteHolds(a, t, byte->kind) && ByteHolds(b, t, byte->kind)) return byte;
    return t;
}

} // namespace

ExprNode *Conditional(ExprNode *condition, ExprNode *thenPart, ExprNode *elsePart) {
    // A syntax error in place of the second operand leaves only the condition.
    if (ExprErrorFlag || !thenPart || !elsePart) return condition;
    if (KindOf(condition) == TK_VOID || IsStruct(condition)) {
        ExprError(215, "illegal type conversion");
        return condition;
    }
    condition = FunctionToPointer(condition);
    thenPart = FunctionToPointer(thenPart);
    elsePart = FunctionToPointer(elsePart);
    const bool arithmetic = IsArithmeticBranch(thenPart) && IsArithmeticBranch(elsePart);
    // Two numbers meet in the type C's usual conversions give them, taken before a constant is
    // made small: `u ? -8L : u` is a long and `k ? i : 60U` an unsigned int.
    TypeRec *arithmeticType = arithmetic ? ConditionalArithmeticType(thenPart, elsePart) : nullptr;
    if (arithmetic) {
        for (ExprNode *branch : {thenPart, elsePart})
            if (branch->op == EO_CONST && branch->type != arithmeticType) ConvertConstant(branch, arithmeticType);
    } else {
        if (thenPart->op == EO_CONST && SmallestTypeForConstant(thenPart) != thenPart->type)
            ConvertConstant(thenPart, SmallestTypeForConstant(thenPart));
        if (elsePart->op == EO_CONST && SmallestTypeForConstant(elsePart) != elsePart->type)
            ConvertConstant(elsePart, SmallestTypeForConstant(elsePart));
    }
    ExprNode *branches = MakeBinary(EO_SEQ, thenPart, elsePart);
    ExprNode *node = MakeBinary(EO_COND, condition, branches);
    if (KindOf(thenPart) == TK_VOID || KindOf(elsePart) == TK_VOID) {
        SetType(branches, VoidType);
    } else if (IsStruct(thenPart) || IsStruct(elsePart)) {
        CheckStructOperands(thenPart, elsePart, EO_COND);
    } else if (IsPtr(thenPart) && elsePart->op == EO_CONST) {
        ConstantToPointer(elsePart, thenPart->type);
    } else if (IsPtr(elsePart) && thenPart->op == EO_CONST) {
        ConstantToPointer(thenPart, elsePart->type);
        SetType(branches, elsePart->type);
    } else if (IsPtr(thenPart) && IsPtr(elsePart)) {
        const AddressClass a = PointerClassOfAddress(thenPart), b = PointerClassOfAddress(elsePart);
        MspaceMismatch(a.space, b.space, EO_COND);
        // Pointers of different spaces or sizes meet in a generic pointer, which reaches the
        // object of either; the then-operand's own pointer would read the other's in its space.
        if (a.space != b.space || a.sizeClass != b.sizeClass)
            SetType(branches, PointerOfClass(thenPart->type->base, kGenericAddressClass));
    } else if (IsPtr(thenPart) || IsPtr(elsePart)) {
        OperandTypeError(EO_COND, "incompatible operand");
        return condition;
    } else if (arithmetic) {
        SetType(branches, arithmeticType);
    } else {
        LargerOperandType(branches);
    }
    SetType(node, branches->type);
    node->cflags = condition->cflags & thenPart->cflags & elsePart->cflags & 3;
    return FoldNodeUnlessSuppressed(node);
}
