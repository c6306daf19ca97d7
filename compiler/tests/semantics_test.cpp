// Expression semantics: sizeof, subscripts, address-of, bit operands, identities of the
// builders, pointer differences, assignment checks and comparison types.
#include "base/diagnostics.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/target_arith.h"
#include "symbols/types.h"
#include "tests/expr_test_support.h"

namespace {

// The tests build small trees by hand and check either the returned node or the captured
// diagnostic text. Symbols and types stay in use across ResetExprPool, but nodes do not: after a
// reset, each operand is built anew from its symbol.
class SemanticsTest : public ExprLayerTest {
  protected:
    // An array is a TK_PTR type with isArray set. The second argument of NewType is then the
    // element count, so an array and a pointer to the same element differ only in the flag and in
    // what that number means.
    TypeRec *ArrayOf(TypeRec *elem, uint16_t n, uint8_t space = 0) {
        TypeRec *t = NewType(TK_PTR, n, elem);
        t->isArray = 1;
        t->space = space;
        return t;
    }
    // An array or structure variable is its address node.
    ExprNode *AddressVar(Symbol *s) {
        // The node keeps the array type itself, not a pointer to it, and takes its memory space
        // from the symbol rather than from the type.
        ExprNode *a = NewExprNode(EO_STATICADDR);
        a->sym = s;
        a->type = s->type;
        a->vkind = s->type->kind;
        a->vspace = s->mspace;
        return a;
    }
};

TEST_F(SemanticsTest, SizeofOfConditionsAndArrays) {
    Symbol *a = MakeTestSymbol("a", IntType, SC_STATIC, MS_DATA);
    Symbol *b = MakeTestSymbol("b", IntType, SC_STATIC, MS_DATA);
    ExprNode *cmp = BinaryOp(EO_EQ, StaticVar(a), StaticVar(b));
    // The result is the size of an int, although a comparison node itself can have type char, as
    // ComparisonsHaveTypeChar shows for '<'.
    EXPECT_EQ(SizeofExpr(cmp)->value, 2u);
    // 10 rows of 20 ints of 2 bytes: 10 * 20 * 2 = 400.
    EXPECT_EQ(SizeOfType(ArrayOf(ArrayOf(IntType, 20), 10)), 400u);
    StartCapture();
    // A structure type of size 0 has nothing to measure, so sizeof must report C198.
    SizeofTypeName(NewType(TK_STRUCT, 0, nullptr));
    EXPECT_NE(EndCapture().find("C198"), std::string::npos);
}

TEST_F(SemanticsTest, AddressOfBitsIsRefused) {
    Symbol *flag = MakeTestSymbol("flag", BitType, SC_STATIC, MS_DATA);
    StartCapture();
    AddressOf(StaticVar(flag));
    EXPECT_NE(EndCapture().find("'&' on bit/sfr illegal"), std::string::npos);
    ResetExprPool();
    Symbol *s = MakeTestSymbol("s", UIntType, SC_STATIC, MS_DATA);
    TypeRec *field = NewType(TK_FIELD, 1 << 12 | 4 << 5 | 1, nullptr);
    // StaticVar gives a value node whose left is the address. Reading that address with a TK_FIELD
    // type must yield EO_FIELD instead of an ordinary value, and it is this node that the address
    // operator refuses.
    ExprNode *f = MakeValueOf(StaticVar(s)->left, field);
    EXPECT_EQ(f->op, EO_FIELD);
    StartCapture();
    AddressOf(f);
    EXPECT_NE(EndCapture().find("C189"), std::string::npos);
}

TEST_F(SemanticsTest, SubscriptIsCommutative) {
    Symbol *arr = MakeTestSymbol("arr", ArrayOf(IntType, 10), SC_STATIC, MS_XDATA);
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    ExprNode *ai = Subscript(AddressVar(arr), StaticVar(i));
    ExprNode *ia = Subscript(StaticVar(i), AddressVar(arr));
    ASSERT_EQ(ai->op, EO_VALUE);
    ASSERT_EQ(ia->op, EO_VALUE);
    // Both spellings must give the same shape: a value node over an addition with the array
    // address on the left and the scaled index on the right. For i[arr] the operands therefore
    // have to be swapped, since later code can then look for the array on one side only.
    ExprNode *sumA = ai->left, *sumB = ia->left;
    ASSERT_EQ(sumA->op, EO_ADD);
    EXPECT_EQ(sumB->op, EO_ADD);
    EXPECT_EQ(sumA->left->sym, arr);
    EXPECT_EQ(sumB->left->sym, arr);
    EXPECT_EQ(sumA->right->op, EO_MUL);
    EXPECT_EQ(sumB->right->op, EO_MUL);
    // The addition remembers the array bound and the element size, 10 and 2 here, which can no
    // longer be read from the int type of the result.
    EXPECT_EQ(sumA->arrayCount, 10);
    EXPECT_EQ(sumA->elemSize, 2);
    EXPECT_EQ(ai->type, IntType);
}

TEST_F(SemanticsTest, FarIndexWarnsUnderFarWarning) {
    Opt.farWarning = 1;
    Symbol *arr = MakeTestSymbol("far", ArrayOf(CharType, 10, MS_HDATA), SC_STATIC, MS_HDATA);
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    Symbol *l = MakeTestSymbol("l", LongType, SC_STATIC, MS_DATA);
    StartCapture();
    Subscript(AddressVar(arr), StaticVar(i));
    EXPECT_NE(EndCapture().find("C287"), std::string::npos);
    // Clears the warning counted for the int index, so that the zero below speaks for the long
    // index alone.
    ResetDiagnostics();
    Subscript(AddressVar(arr), StaticVar(l));
    EXPECT_EQ(WarningCount, 0);
}

TEST_F(SemanticsTest, BitOperandsStayBits) {
    Symbol *b1 = MakeTestSymbol("b1", BitType, SC_STATIC, MS_DATA);
    Symbol *b2 = MakeTestSymbol("b2", BitType, SC_STATIC, MS_DATA);
    EXPECT_EQ(BinaryOp(EO_AND, StaticVar(b1), StaticVar(b2))->type, BitType);
    // The constant 1 fits in a bit and keeps the result a bit; 2 does not, so the operation leaves
    // the bit type.
    EXPECT_EQ(BinaryOp(EO_AND, StaticVar(b1), Const(1, IntType))->type, BitType);
    EXPECT_NE(BinaryOp(EO_AND, StaticVar(b1), Const(2, IntType))->type, BitType);
}

// A relation takes no bit, and a bitwise operation of the constants 0 and 1 is a bit: x < (1 ^ 0)
// is refused, x < 1 and x == (1 ^ 0) are not.
TEST_F(SemanticsTest, RelationsRefuseBitOperations) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    StartCapture();
    // The inner operation is built first and comes back as a bit, which is what makes the relation
    // fail although both constants were ints.
    BinaryOp(EO_LT, StaticVar(x), BinaryOp(EO_XOR, Const(1, IntType), Const(0, IntType)));
    EXPECT_NE(EndCapture().find("'<': bad operand type"), std::string::npos);
    ResetExprPool();
    StartCapture();
    BinaryOp(EO_LT, StaticVar(x), Const(1, IntType));
    BinaryOp(EO_EQ, StaticVar(x), BinaryOp(EO_XOR, Const(1, IntType), Const(0, IntType)));
    EXPECT_EQ(EndCapture().find("C193"), std::string::npos);
}

// A bit with a char (README, "Where tamsk differs from standard C"): *, the bitwise operators and
// the equalities take the bit as 0 or 1; +, -, /, %, the shifts and the relations refuse it.
TEST_F(SemanticsTest, BitWithACharOperand) {
    const struct {
        uint8_t op;
        bool refused;
    } cases[] = {{EO_MUL, false}, {EO_AND, false}, {EO_OR, false}, {EO_XOR, false}, {EO_EQ, false},
                 {EO_NE, false},  {EO_ADD, true},  {EO_SUB, true}, {EO_DIV, true},  {EO_MOD, true},
                 {EO_SHL, true},  {EO_SHR, true},  {EO_LT, true},  {EO_GE, true}};
    Symbol *b = MakeTestSymbol("b", BitType, SC_STATIC, MS_DATA);
    Symbol *c = MakeTestSymbol("c", UCharType, SC_STATIC, MS_DATA);
    for (const auto &k : cases) {
        SCOPED_TRACE(static_cast<int>(k.op));
        ResetExprPool();
        StartCapture();
        // Only the wording of the error is searched for, so other diagnostics would not change the
        // outcome of a row.
        BinaryOp(k.op, StaticVar(b), StaticVar(c));
        EXPECT_EQ(EndCapture().find("bad operand type") != std::string::npos, k.refused);
    }
}

TEST_F(SemanticsTest, DivisionAndMultiplicationByOneReturnTheOperand) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    ExprNode *v = StaticVar(x);
    // The comparison is of node pointers: the operand itself must come back, not an equal copy.
    // The constant may stand on either side of a multiplication, but only on the right of a
    // division, as 1 / x is not x.
    EXPECT_EQ(BinaryOp(EO_DIV, v, Const(1, IntType)), v);
    EXPECT_EQ(BinaryOp(EO_MUL, v, Const(1, IntType)), v);
    EXPECT_EQ(BinaryOp(EO_MUL, Const(1, IntType), v), v);
}

TEST_F(SemanticsTest, DifferenceOfPointersIntoOneArray) {
    Symbol *arr = MakeTestSymbol("arr", ArrayOf(IntType, 20), SC_STATIC, MS_XDATA);
    ExprNode *p = AddressVar(arr);
    // The value of an address node is a byte offset, so the offsets 10 and 4 are 6 bytes apart,
    // which is 3 ints.
    p->value = 10;
    // Replaces the array type by a pointer type, shared by both operands, so that the subtraction
    // sees two pointers to int.
    p->type = NewType(TK_PTR, 3, IntType);
    ExprNode *q = AddressVar(arr);
    q->value = 4;
    q->type = p->type;
    ExprNode *d = BinaryOp(EO_SUB, p, q);
    ASSERT_EQ(d->op, EO_CONST);
    EXPECT_EQ(ConstValueOf(d), 3);
    EXPECT_EQ(d->type, IntType);
}

// &a[i] - &a[j] with constant indexes names one array at two constant offsets: the difference in
// elements is a constant, however the element addresses were written.
TEST_F(SemanticsTest, DifferenceOfElementAddressesIsAConstant) {
    struct Case {
        const char *what;
        TypeRec *element;
        uint32_t i, j;
        int32_t want;
    };
    const Case cases[] = {
        {"ints, later minus earlier", IntType, 10, 4, 6},
        {"ints, earlier minus later", IntType, 4, 10, -6},
        {"longs", LongType, 5, 1, 4},
        {"chars", CharType, 7, 7, 0},
    };
    for (const Case &c : cases) {
        // Both addresses must name the same symbol, as only then do the unknown base addresses
        // cancel out. For the second row the offsets are 8 and 20 bytes: (8 - 20) / 2 = -6.
        Symbol *arr = MakeTestSymbol("arr", ArrayOf(c.element, 20), SC_STATIC, MS_XDATA);
        ExprNode *p = AddressOf(Subscript(AddressVar(arr), Const(c.i, IntType)));
        ExprNode *q = AddressOf(Subscript(AddressVar(arr), Const(c.j, IntType)));
        ExprNode *d = BinaryOp(EO_SUB, p, q);
        ASSERT_EQ(d->op, EO_CONST) << c.what;
        // The cast reads the low 16 bits as a signed int, so a negative difference matches whether
        // or not the constant is held sign-extended.
        EXPECT_EQ(static_cast<int16_t>(ConstValueOf(d)), c.want) << c.what;
        EXPECT_EQ(d->type, IntType) << c.what;
    }
}

TEST_F(SemanticsTest, MemorySpecificPointerTargetWarnsForOtherSpaces) {
    TypeRec *ip = NewType(TK_PTR, 1, CharType);
    // The space in the pointer type is where the target lies; the MS_DATA given to the symbol is
    // where the pointer variable lies. Only the former differs between p and q, and it must cause
    // the warning.
    ip->space = MS_IDATA;
    Symbol *p = MakeTestSymbol("p", ip, SC_STATIC, MS_DATA);
    TypeRec *xp = NewType(TK_PTR, 2, CharType);
    xp->space = MS_XDATA;
    Symbol *q = MakeTestSymbol("q", xp, SC_STATIC, MS_DATA);
    StartCapture();
    BinaryOp(EO_ASSIGN, StaticVar(p), StaticVar(q));
    std::string out = EndCapture();
    EXPECT_NE(out.find("WARNING C259"), std::string::npos) << out;
    EXPECT_NE(out.find("pointer: different mspace"), std::string::npos);
}

TEST_F(SemanticsTest, FloatCompoundAssignmentOnACharIsSplit) {
    Symbol *c = MakeTestSymbol("c", CharType, SC_STATIC, MS_DATA);
    // c += 1.5 has to become c = c + 1.5, because the sum must be formed in float and not in the
    // type of c. The constant is passed as its bit pattern, since node values are integers.
    ExprNode *n = BinaryOp(EO_ADDASN, StaticVar(c), Const(FloatToBits(1.5f), FloatType));
    ASSERT_EQ(n->op, EO_ASSIGN);
    ASSERT_EQ(n->right->op, EO_ADD);
    EXPECT_EQ(n->right->type, FloatType);
    EXPECT_EQ(n->right->left->left->sym, c);
}

TEST_F(SemanticsTest, ComparisonsHaveTypeChar) {
    Symbol *a = MakeTestSymbol("a", LongType, SC_STATIC, MS_DATA);
    Symbol *b = MakeTestSymbol("b", IntType, SC_STATIC, MS_DATA);
    ExprNode *n = BinaryOp(EO_LT, StaticVar(a), StaticVar(b));
    // The relation comes back wrapped in a unary plus, so the comparison itself is one level down.
    // Its result is a char, while OperandKind tells the width the operands are compared in: the
    // int b is widened to long.
    ASSERT_EQ(n->op, EO_UPLUS);
    EXPECT_EQ(n->type, CharType);
    EXPECT_EQ(n->left->type, CharType);
    EXPECT_EQ(n->left->OperandKind(), TK_LONG);
    StartCapture();
    ResetExprPool();
    BinaryOp(EO_LT, StaticVar(a), Const(5, ULongType));
    EXPECT_NE(EndCapture().find("'<': meaningless use of an expression"), std::string::npos);
}

TEST_F(SemanticsTest, AssignmentNeedsAnLvalue) {
    StartCapture();
    BinaryOp(EO_ASSIGN, Const(1, IntType), Const(2, IntType));
    EXPECT_NE(EndCapture().find("C213"), std::string::npos);
}

TEST_F(SemanticsTest, CastsBuildConversionsOrRetype) {
    Symbol *c = MakeTestSymbol("c", CharType, SC_STATIC, MS_DATA);
    ExprNode *n = Cast(StaticVar(c), IntType, true);
    ASSERT_EQ(n->op, EO_CONV);
    EXPECT_EQ(n->code, 0x0204);
    EXPECT_TRUE(n->qual & kQualFixed);
    // A constant is converted at once, without a conversion node: 300 cut to 8 bits is 300 - 256 =
    // 44.
    ExprNode *k = Cast(Const(300, IntType), CharType, true);
    EXPECT_EQ(k->op, EO_CONST);
    EXPECT_EQ(k->value, 44u);
    StartCapture();
    Cast(StaticVar(c), NewType(TK_STRUCT, 2, nullptr), true);
    EXPECT_NE(EndCapture().find("C215"), std::string::npos);
}

TEST_F(SemanticsTest, IncrementOfPointersStepsByElementSize) {
    Symbol *p = MakeTestSymbol("p", NewType(TK_PTR, 3, LongType), SC_STATIC, MS_DATA);
    // A decrement is turned into an increment by a negative step, here -4 for one long, so code
    // that handles the result must read the sign of the step and not rely on the operator.
    ExprNode *n = IncDec(StaticVar(p), EO_POSTDEC);
    EXPECT_EQ(n->op, EO_POSTINC);
    EXPECT_EQ(ConstValueOf(n->right), -4);
    Symbol *flag = MakeTestSymbol("flag", BitType, SC_STATIC, MS_DATA);
    StartCapture();
    ResetExprPool();
    IncDec(StaticVar(flag), EO_PREINC);
    EXPECT_NE(EndCapture().find("'++': illegal operation on bit(s)"), std::string::npos);
}

} // namespace
