// Operand-width narrowing: byte arithmetic stays in bytes where the consumer allows it, and is
// widened where C's promotions make a difference.
#include "expr_nodes.h"
#include "expr_semantics.h"
#include "expr_test_support.h"
#include "narrowing.h"

namespace {

class NarrowingTest : public ExprLayerTest {
  protected:
    Symbol *Var(const char *name, TypeRec *t) { return MakeTestSymbol(name, t, SC_STATIC, MS_DATA); }
};

TEST_F(NarrowingTest, ByteSumIntoAByteStaysAByte) {
    Symbol *c1 = Var("c1", CharType), *c2 = Var("c2", CharType), *c3 = Var("c3", CharType);
    ExprNode *e = BinaryOp(EO_ASSIGN, StaticVar(c1), BinaryOp(EO_ADD, StaticVar(c2), StaticVar(c3)));
    e = NarrowExpression(e);
    ASSERT_EQ(e->op, EO_ASSIGN);
    ASSERT_EQ(e->right->op, EO_ADD);
    EXPECT_EQ(e->right->type, CharType);
    EXPECT_EQ(e->right->left->op, EO_VALUE);
}

TEST_F(NarrowingTest, ByteSumIntoAnIntIsComputedInInt) {
    Symbol *i = Var("i", IntType), *c2 = Var("c2", CharType), *c3 = Var("c3", CharType);
    ExprNode *e =
        NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(i), BinaryOp(EO_ADD, StaticVar(c2), StaticVar(c3))));
    ASSERT_EQ(e->right->op, EO_ADD);
    EXPECT_EQ(e->right->type, IntType);
    EXPECT_EQ(e->right->left->op, EO_CONV);
    EXPECT_EQ(e->right->left->code, 0x0204);
    // Without integer promotion the sum stays a char and is widened afterwards.
    ResetExprPool();
    Opt.intPromote = 0;
    e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(i), BinaryOp(EO_ADD, StaticVar(c2), StaticVar(c3))));
    ASSERT_EQ(e->right->op, EO_CONV);
    EXPECT_EQ(e->right->left->type, CharType);
}

TEST_F(NarrowingTest, MaskingACharWithFFReadsItUnsigned) {
    Symbol *c = Var("c", CharType), *i = Var("i", IntType);
    ExprNode *e = NarrowExpression(
        BinaryOp(EO_ASSIGN, StaticVar(i), BinaryOp(EO_AND, StaticVar(c), Const(0xFF, IntType))));
    ASSERT_EQ(e->right->op, EO_CONV);
    EXPECT_EQ(e->right->left->op, EO_VALUE);
    EXPECT_EQ(e->right->left->type, UCharType);
}

TEST_F(NarrowingTest, RemainderOfPromotedByteArithmetic) {
    Symbol *x = Var("x", CharType), *y = Var("y", CharType), *r = Var("r", CharType);
    ExprNode *sum = BinaryOp(EO_ADD, StaticVar(x), StaticVar(y));
    ExprNode *e =
        NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(r), BinaryOp(EO_MOD, sum, Const(512, IntType))));
    const ExprNode *mod = e->right->op == EO_CONV ? e->right->left : e->right;
    ASSERT_EQ(mod->op, EO_MOD);
    EXPECT_EQ(mod->type, IntType);
    ResetExprPool();
    sum = BinaryOp(EO_ADD, StaticVar(x), StaticVar(y));
    e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(r), BinaryOp(EO_MOD, sum, Const(8, CharType))));
    mod = e->right->op == EO_CONV ? e->right->left : e->right;
    ASSERT_EQ(mod->op, EO_MOD);
    EXPECT_EQ(mod->type, CharType);
}

TEST_F(NarrowingTest, ByteProductIntoAnIntIsUnsignedInt) {
    Symbol *a = Var("a", UCharType), *b = Var("b", UCharType), *i = Var("i", IntType);
    ExprNode *e =
        NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(i), BinaryOp(EO_MUL, StaticVar(a), StaticVar(b))));
    const ExprNode *mul = e->right->op == EO_CONV ? e->right->left : e->right;
    ASSERT_EQ(mul->op, EO_MUL);
    EXPECT_EQ(mul->type, UIntType);
    EXPECT_EQ(mul->left->type, UCharType);
}

TEST_F(NarrowingTest, ComparisonsOfBytesStayBytesOnlyWhenTheConstantFits) {
    Symbol *u = Var("u", UCharType);
    ExprNode *e = NarrowExpression(BinaryOp(EO_LT, StaticVar(u), Const(200, IntType)));
    ASSERT_EQ(e->op, EO_LT);
    EXPECT_EQ(e->vspace, TK_UCHAR);
    ResetExprPool();
    e = NarrowExpression(BinaryOp(EO_LT, StaticVar(u), Const(300, IntType)));
    ASSERT_EQ(e->op, EO_LT);
    EXPECT_EQ(e->vspace, TK_INT);
    ResetExprPool();
    e = NarrowExpression(BinaryOp(EO_LT, StaticVar(u), Const(0xFFFF, IntType))); // u < -1
    EXPECT_EQ(e->vspace, TK_INT);
}

TEST_F(NarrowingTest, EqualityOfAWidenedByteOperation) {
    Symbol *a = Var("a", UCharType), *b = Var("b", UCharType);
    // (a & b) == 5: compared in the byte.
    ExprNode *andNode = MakeBinary(EO_AND, StaticVar(a), StaticVar(b));
    andNode->type = UCharType;
    ExprNode *eq = Bin(EO_EQ, ConvertTo(andNode, IntType), Const(5, IntType), CharType);
    eq->vspace = TK_INT;
    ExprNode *e = NarrowExpression(eq);
    ASSERT_EQ(e->op, EO_EQ);
    EXPECT_EQ(e->left->op, EO_AND);
    EXPECT_EQ(e->right->type, UCharType);
    // (a & b) == 0x1234 can never hold.
    ResetExprPool();
    andNode = MakeBinary(EO_AND, StaticVar(a), StaticVar(b));
    andNode->type = UCharType;
    eq = Bin(EO_EQ, ConvertTo(andNode, IntType), Const(0x1234, IntType), CharType);
    e = NarrowExpression(eq);
    ASSERT_EQ(e->op, EO_CONST);
    EXPECT_EQ(e->value, 0u);
}

} // namespace
