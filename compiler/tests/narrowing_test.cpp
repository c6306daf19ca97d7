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

namespace {

TypeRec *PointerInto(uint8_t space, uint16_t size) {
    TypeRec *t = NewType(TK_PTR, size, CharType);
    t->space = space;
    return t;
}

ExprNode *PointerVar(const char *name, TypeRec *type) {
    return StaticVar(MakeTestSymbol(name, type, SC_STATIC, MS_DATA));
}

struct BalanceCase {
    const char *what;
    uint8_t leftSpace; // pointer operands: space and size; size 0: the constant `value`
    uint16_t leftSize;
    uint8_t rightSpace;
    uint16_t rightSize;
    uint32_t value;
    uint16_t leftCode; // conversion put over the left operand, 0 for none
    uint16_t rightCode;
    uint8_t constantKind; // kind the constant ends with (0: no constant)
    bool warns185;
};

TEST_F(NarrowingTest, PointerComparisonsMeetInOneForm) {
    const BalanceCase cases[] = {
        {"one-byte against two-byte", MS_IDATA, 1, MS_XDATA, 2, 0, 0x0C0D, 0, 0, true},
        {"two-byte against one-byte", MS_XDATA, 2, MS_DATA, 1, 0, 0, 0x0C0D, 0, true},
        {"two-byte against generic", MS_XDATA, 2, 0, 3, 0, 0x0D09, 0, 0, false},
        {"same class, same space", MS_XDATA, 2, MS_XDATA, 2, 0, 0, 0, 0, false},
        {"generic against constant", 0, 3, 0, 0, 0, 0, 0, TK_PTR, false},
        {"one-byte against constant", MS_IDATA, 1, 0, 0, 5, 0, 0, TK_UCHAR, false},
    };
    for (const BalanceCase &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        TypeRec *lt = PointerInto(c.leftSpace, c.leftSize);
        ExprNode *l = PointerVar("l", lt);
        ExprNode *r =
            c.rightSize ? PointerVar("r", PointerInto(c.rightSpace, c.rightSize)) : Const(c.value, IntType);
        ExprNode *rel = Bin(EO_EQ, l, r, lt);
        rel->vkind = TK_CHAR;
        StartCapture();
        rel = NarrowExpression(rel);
        const std::string out = EndCapture();
        EXPECT_EQ(out.find("C185") != std::string::npos, c.warns185) << out;
        EXPECT_EQ(rel->left->op == EO_CONV ? rel->left->code : 0, c.leftCode);
        EXPECT_EQ(rel->right->op == EO_CONV ? rel->right->code : 0, c.rightCode);
        if (c.constantKind) {
            ASSERT_EQ(rel->right->op, EO_CONST);
            EXPECT_EQ(rel->right->type->kind, c.constantKind);
        }
    }
}

} // namespace
