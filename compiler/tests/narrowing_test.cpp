// Operand-width narrowing: byte arithmetic stays in bytes where the consumer allows it, and is
// widened where C's promotions make a difference.
#include "base/diagnostics.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/narrowing.h"
#include "tests/expr_test_support.h"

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
    ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(i), BinaryOp(EO_ADD, StaticVar(c2), StaticVar(c3))));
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
    ExprNode *e =
        NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(i), BinaryOp(EO_AND, StaticVar(c), Const(0xFF, IntType))));
    ASSERT_EQ(e->right->op, EO_CONV);
    EXPECT_EQ(e->right->left->op, EO_VALUE);
    EXPECT_EQ(e->right->left->type, UCharType);
}

// A remainder of a char sum is the int sum's: widened, but for an unsigned sum by a power of two
// up to 256, whose low bits are the int's (a signed byte sum's are not: 100 + 30 is -126).
TEST_F(NarrowingTest, RemainderOfPromotedByteArithmetic) {
    const struct {
        const char *what;
        TypeRec **operand;
        uint32_t divisor;
        TypeRec **computed;
    } cases[] = {
        {"(x + y) % 512, signed", &CharType, 512, &IntType},
        {"(x + y) % 8, signed", &CharType, 8, &IntType},
        {"(x + y) % 8, unsigned", &UCharType, 8, &UCharType},
        {"(x + y) % 7, unsigned", &UCharType, 7, &UIntType},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        Symbol *x = Var("x", *c.operand), *y = Var("y", *c.operand), *r = Var("r", *c.operand);
        ExprNode *sum = BinaryOp(EO_ADD, StaticVar(x), StaticVar(y));
        TypeRec *divisorType = c.divisor > 255 ? IntType : *c.operand;
        ExprNode *e =
            NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(r), BinaryOp(EO_MOD, sum, Const(c.divisor, divisorType))));
        const ExprNode *mod = e->right->op == EO_CONV ? e->right->left : e->right;
        ASSERT_TRUE(mod->op == EO_MOD || mod->op == EO_AND); // an unsigned % 8 may become & 7
        EXPECT_EQ(mod->type, *c.computed);
    }
}

TEST_F(NarrowingTest, ByteProductIntoAnIntIsUnsignedInt) {
    Symbol *a = Var("a", UCharType), *b = Var("b", UCharType), *i = Var("i", IntType);
    ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(i), BinaryOp(EO_MUL, StaticVar(a), StaticVar(b))));
    const ExprNode *mul = e->right->op == EO_CONV ? e->right->left : e->right;
    ASSERT_EQ(mul->op, EO_MUL);
    EXPECT_EQ(mul->type, UIntType);
    EXPECT_EQ(mul->left->type, UCharType);
}

// A char sum, difference, product or shift as an operand of a product is C's int (u + 1 is 256
// for u = 255): a product wider than a byte takes it in 16 or 32 bits, a byte result keeps the
// byte product (its low byte is the same).
TEST_F(NarrowingTest, ProductOfACharArithmeticOperand) {
    const struct {
        const char *what;
        uint8_t op;
        TypeRec **operand, **target;
        uint8_t productKind, operandKind;
    } cases[] = {
        {"(u + v) * 2 into an int", EO_ADD, &UCharType, &IntType, TK_UINT, TK_UINT},
        {"(k - m) * 2 into an int", EO_SUB, &CharType, &IntType, TK_INT, TK_INT},
        {"(u << v) * 2 into an int", EO_SHL, &UCharType, &IntType, TK_UINT, TK_UINT},
        {"(u * v) * 2 into an int", EO_MUL, &UCharType, &IntType, TK_UINT, TK_UINT},
        {"(u - v) * 2 into a long", EO_SUB, &UCharType, &LongType, TK_LONG, TK_LONG},
        {"(u + v) * 2 into an unsigned char", EO_ADD, &UCharType, &UCharType, TK_UCHAR, TK_UCHAR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        Symbol *x = Var("x", *c.target), *u = Var("u", *c.operand), *v = Var("v", *c.operand);
        ExprNode *arith = BinaryOp(c.op, StaticVar(u), StaticVar(v));
        ExprNode *e =
            NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(x), BinaryOp(EO_MUL, arith, Const(2, *c.operand))));
        ASSERT_FALSE(ExprErrorFlag);
        const ExprNode *mul = e->right->op == EO_CONV ? e->right->left : e->right;
        ASSERT_EQ(mul->op, EO_MUL);
        EXPECT_EQ(mul->type->kind, c.productKind);
        const ExprNode *operand = mul->left->op == EO_CONV ? mul->left->left : mul->left;
        EXPECT_EQ(operand->op, c.op);
        EXPECT_EQ(operand->type->kind, c.operandKind);
    }
}

// A char sum shifted right or divided into a byte is the int sum's (an average (a + b) >> 1 is
// 150 for a = 200, b = 100), also under a cast to the byte, whose conversion then truncates.
TEST_F(NarrowingTest, CharSumShiftedOrDividedIntoAByte) {
    const struct {
        const char *what;
        uint8_t op;
        bool cast;
    } cases[] = {
        {"x = (u + v) >> 1", EO_SHR, false},
        {"x = (unsigned char)((u + v) >> 1)", EO_SHR, true},
        {"x = (u + v) / 3", EO_DIV, false},
        {"x = (unsigned char)((u + v) / 3)", EO_DIV, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        Symbol *x = Var("x", UCharType), *u = Var("u", UCharType), *v = Var("v", UCharType);
        ExprNode *sum = BinaryOp(EO_ADD, StaticVar(u), StaticVar(v));
        ExprNode *value = BinaryOp(c.op, sum, Const(c.op == EO_SHR ? 1 : 3, UCharType));
        if (c.cast) value = Cast(value, UCharType, true);
        ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(x), value));
        ASSERT_FALSE(ExprErrorFlag);
        const ExprNode *conv = e->right;
        ASSERT_EQ(conv->op, EO_CONV);
        EXPECT_EQ(conv->type->kind, TK_UCHAR);
        EXPECT_EQ(conv->left->op, c.op);
        EXPECT_EQ(conv->left->type->kind, TK_UINT);
        EXPECT_EQ(conv->left->left->type->kind, TK_UINT); // the sum
    }
}

// Which char results C gives as an int wider than their byte: arithmetic, a bitwise operation or
// complement over it, and |, ^, / and % of a signed and an unsigned char (the signed operand's
// sign extends); plain bytes of one sign and their bitwise operations are not, nor & of both signs.
TEST_F(NarrowingTest, CharArithmeticThroughBitwiseOperators) {
    Symbol *u = Var("u", UCharType), *v = Var("v", UCharType), *s = Var("s", CharType), *t = Var("t", CharType);
    auto sum = [&] { return BinaryOp(EO_ADD, StaticVar(u), StaticVar(v)); };
    auto shift = [&] { return BinaryOp(EO_SHL, StaticVar(v), Const(4, UCharType)); };
    const struct {
        const char *what;
        ExprNode *node;
        bool arithmetic;
    } cases[] = {
        {"u + v", sum(), true},
        {"u | v", BinaryOp(EO_OR, StaticVar(u), StaticVar(v)), false},
        {"u | (v << 4)", BinaryOp(EO_OR, StaticVar(u), shift()), true},
        {"(u + v) & v", BinaryOp(EO_AND, sum(), StaticVar(v)), true},
        {"u ^ (u + v)", BinaryOp(EO_XOR, StaticVar(u), sum()), true},
        {"~u", UnaryOp(EO_CPL, StaticVar(u)), false},
        {"~(u + v)", UnaryOp(EO_CPL, sum()), true},
        {"(unsigned char)(u + v)", Cast(sum(), UCharType, true), false},
        {"u | s", BinaryOp(EO_OR, StaticVar(u), StaticVar(s)), true},
        {"s ^ u", BinaryOp(EO_XOR, StaticVar(s), StaticVar(u)), true},
        {"u & s", BinaryOp(EO_AND, StaticVar(u), StaticVar(s)), false},
        {"s | t", BinaryOp(EO_OR, StaticVar(s), StaticVar(t)), false},
        {"u / s", BinaryOp(EO_DIV, StaticVar(u), StaticVar(s)), true},
        {"s % u", BinaryOp(EO_MOD, StaticVar(s), StaticVar(u)), true},
        {"u / v", BinaryOp(EO_DIV, StaticVar(u), StaticVar(v)), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(ExprErrorFlag);
        EXPECT_EQ(IsCharArith(c.node), c.arithmetic);
    }
}

// Converted to float, char arithmetic is its int value, computed in a long that holds it whole;
// a plain char converts as it is.
TEST_F(NarrowingTest, CharArithmeticConvertedToFloat) {
    Symbol *f = Var("f", FloatType), *u = Var("u", UCharType), *v = Var("v", UCharType);
    ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(f), BinaryOp(EO_ADD, StaticVar(u), StaticVar(v))));
    ASSERT_EQ(e->right->op, EO_CONV);
    EXPECT_EQ(e->right->left->op, EO_ADD);
    EXPECT_EQ(e->right->left->type->kind, TK_LONG);
    ResetExprPool();
    e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(f), StaticVar(u)));
    ASSERT_EQ(e->right->op, EO_CONV);
    EXPECT_EQ(e->right->left->type->kind, TK_UCHAR);
}

TEST_F(NarrowingTest, ByteProductTakesAConstantInTheOtherTypeOnlyWhenItFits) {
    Symbol *s = Var("s", CharType), *i = Var("i", IntType);
    auto product = [&](uint32_t c) {
        ExprNode *e =
            NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(i), BinaryOp(EO_MUL, StaticVar(s), Const(c, UCharType))));
        const ExprNode *mul = e->right->op == EO_CONV ? e->right->left : e->right;
        EXPECT_EQ(mul->op, EO_MUL);
        return mul;
    };
    const ExprNode *mul = product(100); // s * 100: a signed char holds 100
    EXPECT_EQ(mul->right->type, CharType);
    EXPECT_EQ(ConstValueOf(mul->right), 100);
    ResetExprPool();
    mul = product(250); // s * 250 is not s * -6: computed in 16 bits
    EXPECT_EQ(mul->type->size, 2);
    EXPECT_EQ(ConstValueOf(mul->right), 250);
}

TEST_F(NarrowingTest, ComparisonsOfBytesStayBytesOnlyWhenTheConstantFits) {
    Symbol *u = Var("u", UCharType);
    ExprNode *e = NarrowExpression(BinaryOp(EO_LT, StaticVar(u), Const(200, IntType)));
    ASSERT_EQ(e->op, EO_LT);
    EXPECT_EQ(e->OperandKind(), TK_UCHAR);
    ResetExprPool();
    e = NarrowExpression(BinaryOp(EO_LT, StaticVar(u), Const(300, IntType)));
    ASSERT_EQ(e->op, EO_LT);
    EXPECT_EQ(e->OperandKind(), TK_INT);
    ResetExprPool();
    e = NarrowExpression(BinaryOp(EO_LT, StaticVar(u), Const(0xFFFF, IntType))); // u < -1
    EXPECT_EQ(e->OperandKind(), TK_INT);
}

TEST_F(NarrowingTest, EqualityOfAWidenedByteOperation) {
    Symbol *a = Var("a", UCharType), *b = Var("b", UCharType);
    // (a & b) == 5: compared in the byte.
    ExprNode *andNode = MakeBinary(EO_AND, StaticVar(a), StaticVar(b));
    andNode->type = UCharType;
    ExprNode *eq = Bin(EO_EQ, ConvertTo(andNode, IntType), Const(5, IntType), CharType);
    eq->SetOperandKind(TK_INT);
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
        {"one-byte against two-byte, both made generic", MS_IDATA, 1, MS_XDATA, 2, 0, 0x0C09, 0x0D09, 0, true},
        {"two-byte against one-byte, both made generic", MS_XDATA, 2, MS_DATA, 1, 0, 0x0D09, 0x0C09, 0, true},
        {"two two-byte spaces, both made generic", MS_CODE, 2, MS_XDATA, 2, 0, 0x0D09, 0x0D09, 0, true},
        {"DATA against IDATA, both made generic", MS_DATA, 1, MS_IDATA, 1, 0, 0x0C09, 0x0C09, 0, true},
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
        ExprNode *r = c.rightSize ? PointerVar("r", PointerInto(c.rightSpace, c.rightSize)) : Const(c.value, IntType);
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

namespace {

TypeRec *ArrayOf(TypeRec *element, uint16_t count) {
    TypeRec *t = NewType(TK_PTR, count, element);
    t->isArray = 1;
    return t;
}

// An array named in an expression: its address, typed by the array.
ExprNode *ArrayName(Symbol *s) {
    ExprNode *n = NewExprNode(EO_STATICADDR);
    n->sym = s;
    n->type = s->type;
    n->vkind = TK_PTR;
    n->vspace = s->mspace;
    return n;
}

// A pointer object read as the semantics read it (ops 8 and 9 for 1- and 2-byte pointers).
ExprNode *PointerObject(const char *name, TypeRec *type) {
    Symbol *s = MakeTestSymbol(name, type, SC_STATIC, MS_DATA);
    ExprNode *addr = NewExprNode(EO_STATICADDR);
    addr->sym = s;
    addr->type = NewType(TK_PTR, 3, type);
    addr->vkind = TK_PTR;
    addr->vspace = MS_DATA;
    return MakeValueOf(addr, type);
}

TypeRec *PointerTo(TypeRec *target, uint8_t space, uint16_t size) {
    TypeRec *t = NewType(TK_PTR, size, target);
    t->space = space;
    return t;
}

// The index of the address under a value: the right operand of its "+".
const ExprNode *IndexOf(const ExprNode *value) {
    const ExprNode *sum = value->left;
    return sum->op == EO_ADD ? sum->right : nullptr;
}

struct IndexCase {
    const char *what;
    uint8_t space; // of the char array
    uint16_t count;
    TypeRec **indexType;
    uint8_t indexKind; // kind the index is computed in
    uint16_t code;     // conversion put over the index, 0 for none
};

TEST_F(NarrowingTest, ArrayIndexTakesTheOffsetWidthOfItsSpace) {
    const IndexCase cases[] = {
        {"IDATA array, int index", MS_IDATA, 10, &IntType, TK_UCHAR, 0x0403},
        {"PDATA array, unsigned char index", MS_PDATA, 100, &UCharType, TK_UCHAR, 0},
        {"EDATA array", MS_EDATA, 10, &UCharType, TK_UINT, 0x0305},
        {"XDATA array of 300 bytes", MS_XDATA, 300, &UCharType, TK_UINT, 0x0305},
        {"XDATA array of 200 bytes", MS_XDATA, 200, &UCharType, TK_UCHAR, 0},
        {"XDATA array of 200 bytes, int index", MS_XDATA, 200, &IntType, TK_INT, 0},
        {"XDATA array of 200 bytes, unsigned int index", MS_XDATA, 200, &UIntType, TK_UCHAR, 0x0503},
        {"CODE array of 256 bytes", MS_CODE, 256, &UCharType, TK_UCHAR, 0},
        {"CODE array of 257 bytes", MS_CODE, 257, &UCharType, TK_UINT, 0x0305},
        {"HDATA array, long index", MS_HDATA, 300, &LongType, TK_LONG, 0},
        {"HDATA array, unsigned char index", MS_HDATA, 300, &UCharType, TK_UINT, 0x0305},
        {"XDATA array declared without its size", MS_XDATA, 0, &UCharType, TK_UINT, 0x0305},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        Symbol *a = MakeTestSymbol("a", ArrayOf(CharType, c.count), SC_STATIC, c.space);
        Symbol *x = Var("x", CharType), *k = Var("k", *c.indexType);
        ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(x), Subscript(ArrayName(a), StaticVar(k))));
        ASSERT_FALSE(ExprErrorFlag);
        ASSERT_EQ(e->right->op, EO_VALUE);
        const ExprNode *index = IndexOf(e->right);
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(index->type->kind, c.indexKind);
        EXPECT_EQ(index->op == EO_CONV ? index->code : 0, c.code);
    }
}

TEST_F(NarrowingTest, ConstantIndexMovesIntoTheBaseAddress) {
    Symbol *a = MakeTestSymbol("a", ArrayOf(CharType, 300), SC_STATIC, MS_XDATA);
    Symbol *x = Var("x", CharType), *u = Var("u", UCharType);
    // a[5]: the address itself, at offset 5.
    ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(x), Subscript(ArrayName(a), Const(5, IntType))));
    ASSERT_EQ(e->right->op, EO_VALUE);
    ASSERT_EQ(e->right->left->op, EO_STATICADDR);
    EXPECT_EQ(e->right->left->value, 5u);
    // a[u + 3]: the 3 moves into the base, and an index beside a folded offset is an int.
    ResetExprPool();
    ExprNode *index = BinaryOp(EO_ADD, StaticVar(u), Const(3, IntType));
    e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(x), Subscript(ArrayName(a), index)));
    const ExprNode *sum = e->right->left;
    ASSERT_EQ(sum->op, EO_ADD);
    EXPECT_EQ(sum->left->op, EO_STATICADDR);
    EXPECT_EQ(sum->left->value, 3u);
    EXPECT_EQ(sum->right->type->kind, TK_INT);
    EXPECT_EQ(sum->right->op == EO_CONV ? sum->right->code : 0, 0x0304);
    // A long index into HDATA stays long beside a folded offset.
    ResetExprPool();
    Symbol *h = MakeTestSymbol("h", ArrayOf(CharType, 300), SC_STATIC, MS_HDATA);
    index = BinaryOp(EO_ADD, StaticVar(Var("l", LongType)), Const(3, LongType));
    e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(x), Subscript(ArrayName(h), index)));
    sum = e->right->left;
    ASSERT_EQ(sum->op, EO_ADD);
    EXPECT_EQ(sum->left->value, 3u);
    EXPECT_EQ(sum->right->type->kind, TK_LONG);
}

// An index through a two-byte pointer to ints, scaled by 2: a char difference or sum is computed
// as C's int (wp[u - 1] with u = 0 is wp[-1], not wp[255]; wp[u + v] with u = v = 200 is wp[400]).
TEST_F(NarrowingTest, ScaledCharIndexSumThroughAPointerIsAnInt) {
    const struct {
        const char *what;
        uint8_t op;
        TypeRec **left;
        bool constantRight;
        uint8_t operandKind; // of the product's operand: the sum, or the index itself
    } cases[] = {
        {"u - 1", EO_SUB, &UCharType, true, TK_UINT},  {"u + 1", EO_ADD, &UCharType, true, TK_UINT},
        {"k + 1", EO_ADD, &CharType, true, TK_INT},    {"k - 1", EO_SUB, &CharType, true, TK_INT},
        {"u - v", EO_SUB, &UCharType, false, TK_UINT}, {"u + v", EO_ADD, &UCharType, false, TK_UINT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        Symbol *x = Var("x", IntType), *l = Var("l", *c.left), *v = Var("v", UCharType);
        ExprNode *index = BinaryOp(c.op, StaticVar(l), c.constantRight ? Const(1, *c.left) : StaticVar(v));
        ExprNode *wp = PointerObject("wp", PointerTo(IntType, MS_XDATA, 2));
        ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(x), Subscript(wp, index)));
        ASSERT_FALSE(ExprErrorFlag);
        ASSERT_EQ(e->right->op, EO_VALUE);
        const ExprNode *product = IndexOf(e->right);
        ASSERT_NE(product, nullptr);
        if (product->op == EO_CONV) product = product->left; // the product delivered in the offset type
        ASSERT_EQ(product->op, EO_MUL);
        const ExprNode *operand = product->left->op == EO_CONST ? product->right : product->left;
        if (operand->op == EO_CONV) operand = operand->left;
        EXPECT_EQ(operand->type->kind, c.operandKind);
    }
}

TEST_F(NarrowingTest, MemberThroughAPointer) {
    struct MemberCase {
        const char *what;
        uint16_t structSize;
        uint16_t memberOffset;
        uint8_t offsetKind; // 0: the offset 0 is removed
    } cases[] = {
        {"member of a small structure", 3, 1, TK_INT},
        {"member of a structure of 300 bytes", 300, 280, TK_UINT},
        {"first member", 3, 0, 0},
    };
    for (const MemberCase &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        TypeRec *st = NewType(TK_STRUCT, c.structSize, nullptr);
        Symbol *m = MakeTestSymbol("m", CharType, SC_MEMBER, 0);
        m->offset = c.memberOffset;
        st->members = m;
        ExprNode *sp = PointerObject("sp", PointerTo(st, MS_XDATA, 2));
        Symbol *x = Var("x", CharType);
        ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(x), MemberAccess(sp, "m", true)));
        ASSERT_FALSE(ExprErrorFlag);
        const ExprNode *value = e->right;
        ASSERT_EQ(value->op, EO_VALUE);
        if (c.offsetKind) {
            const ExprNode *index = IndexOf(value);
            ASSERT_NE(index, nullptr);
            ASSERT_EQ(index->op, EO_CONST);
            EXPECT_EQ(index->type->kind, c.offsetKind);
            EXPECT_EQ(index->value, c.memberOffset);
        } else {
            // The pointer read itself is the address, in the generic form of a 2-byte pointer.
            ASSERT_EQ(value->left->op, EO_CONV);
            EXPECT_EQ(value->left->code, 0x0D09);
            EXPECT_EQ(value->left->left->op, EO_VALUE2);
        }
    }
}

TEST_F(NarrowingTest, ValueOverAGenericPointerSumLosesItsSpace) {
    const struct {
        const char *what;
        uint8_t space;
        uint8_t kept;
    } cases[] = {{"generic pointer", MS_XDATA, 0}, {"HDATA pointer", MS_HDATA, MS_HDATA}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        TypeRec *pt = PointerTo(CharType, c.space == MS_HDATA ? MS_HDATA : 0, 3);
        Symbol *u = Var("u", UCharType);
        ExprNode *sum = Bin(EO_ADD, PointerObject("p", pt), StaticVar(u), pt);
        ExprNode *value = MakeUnary(EO_VALUE, sum);
        value->type = CharType;
        value->vkind = TK_CHAR;
        value->vspace = c.space;
        value = NarrowExpression(value);
        EXPECT_EQ(value->vspace, c.kept);
        // The index of a generic pointer is a 16-bit offset.
        EXPECT_EQ(value->left->right->type->kind, TK_UINT);
    }
}

TEST_F(NarrowingTest, PointerSumIndexByPointerClass) {
    const struct {
        const char *what;
        uint8_t space;
        uint16_t size;
        TypeRec **indexType;
        uint8_t indexKind;
    } cases[] = {
        {"IDATA pointer, int index", MS_IDATA, 1, &IntType, TK_UCHAR},
        {"XDATA pointer, unsigned char index", MS_XDATA, 2, &UCharType, TK_UINT},
        {"generic pointer, unsigned char index", 0, 3, &UCharType, TK_UINT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        TypeRec *pt = PointerTo(CharType, c.space, c.size);
        Symbol *k = Var("k", *c.indexType);
        ExprNode *p = PointerObject("p", pt);
        ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, PointerObject("q", pt), BinaryOp(EO_ADD, p, StaticVar(k))));
        ASSERT_FALSE(ExprErrorFlag);
        ASSERT_EQ(e->right->op, EO_ADD);
        EXPECT_EQ(e->right->right->type->kind, c.indexKind);
    }
}

TEST_F(NarrowingTest, PointerStepsByClassAndP24) {
    const struct {
        const char *what;
        uint8_t op;
        uint8_t space;
        uint16_t size;
        bool p24;
        TypeRec **valueType; // += value
        uint8_t stepKind;
    } cases[] = {
        {"++ on an IDATA pointer", EO_PREINC, MS_IDATA, 1, false, nullptr, TK_UCHAR},
        {"++ on an XDATA pointer", EO_PREINC, MS_XDATA, 2, false, nullptr, TK_UINT},
        {"-- on a generic pointer", EO_POSTDEC, 0, 3, false, nullptr, TK_UINT},
        {"++ on a generic pointer under P24", EO_PREINC, 0, 3, true, nullptr, TK_LONG},
        {"+= on an IDATA pointer", EO_ADDASN, MS_IDATA, 1, false, &IntType, TK_UCHAR},
        {"+= on a generic pointer", EO_ADDASN, 0, 3, false, &UCharType, TK_UINT},
        {"+= on a generic pointer under P24", EO_ADDASN, 0, 3, true, &UCharType, TK_ULONG},
        {"+= of a long on a generic pointer under P24", EO_ADDASN, 0, 3, true, &LongType, TK_LONG},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        Opt.p24 = c.p24;
        ExprNode *p = PointerObject("p", PointerTo(CharType, c.space, c.size));
        ExprNode *e = c.valueType ? BinaryOp(c.op, p, StaticVar(Var("k", *c.valueType))) : IncDec(p, c.op);
        e = NarrowExpression(e);
        ASSERT_FALSE(ExprErrorFlag);
        EXPECT_EQ(e->right->type->kind, c.stepKind);
    }
    Opt.p24 = 0;
}

TEST_F(NarrowingTest, TwoByteAndGenericPointersMeetNumbersAsUnsignedInt) {
    const struct {
        const char *what;
        uint8_t space;
        uint16_t size;
        uint16_t pointerCode;
    } cases[] = {{"two-byte pointer", MS_XDATA, 2, 0x0D05}, {"generic pointer", 0, 3, 0x0905}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        TypeRec *pt = PointerTo(CharType, c.space, c.size);
        ExprNode *rel = BinaryOp(EO_EQ, PointerObject("p", pt), StaticVar(Var("i", IntType)));
        rel = NarrowExpression(rel);
        ASSERT_FALSE(ExprErrorFlag);
        ASSERT_EQ(rel->left->op, EO_CONV);
        EXPECT_EQ(rel->left->code, c.pointerCode);
        EXPECT_EQ(rel->right->type, UIntType);
        // The recorded operand kind is unsigned int (the CODE space of the comparison).
        EXPECT_EQ(rel->OperandKind(), TK_UINT);
    }
    // A two-byte pointer against a constant: the constant is an unsigned int too.
    ResetExprPool();
    ExprNode *rel =
        NarrowExpression(BinaryOp(EO_NE, PointerObject("p", PointerTo(CharType, MS_XDATA, 2)), Const(0, IntType)));
    ASSERT_EQ(rel->right->op, EO_CONST);
    EXPECT_EQ(rel->right->type, UIntType);
    EXPECT_EQ(rel->OperandKind(), TK_UINT);
}

TEST_F(NarrowingTest, StructureAssignmentCopiesThroughGenericPointers) {
    TypeRec *st = NewType(TK_STRUCT, 12, nullptr);
    Symbol *s1 = MakeTestSymbol("s1", st, SC_STATIC, MS_DATA);
    ExprNode *target = ArrayName(s1);
    target->vkind = TK_STRUCT;
    ExprNode *source = Indirection(PointerObject("sp", PointerTo(st, MS_XDATA, 2)));
    ExprNode *e = NarrowExpression(BinaryOp(EO_ASSIGN, target, source));
    ASSERT_FALSE(ExprErrorFlag);
    ASSERT_EQ(e->op, EO_STRUCTCOPY);
    EXPECT_EQ(e->aux, 12);
    EXPECT_EQ(e->left, target); // an address stays as it is
    ASSERT_EQ(e->right->op, EO_ADDROF);
    EXPECT_EQ(e->right->type, GenericPtrType);
    EXPECT_EQ(e->right->left->op, EO_DEREF);
}

} // namespace

namespace {

TEST_F(NarrowingTest, ConditionalBranchesNarrowOnlyWhenSimple) {
    Symbol *f = Var("f", CharType), *a = Var("a", IntType), *b = Var("b", IntType), *c = Var("c", CharType);
    // c = f ? a : b: two values, a char consumer: both read as chars.
    ExprNode *e =
        NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(c), Conditional(StaticVar(f), StaticVar(a), StaticVar(b))));
    ASSERT_FALSE(ExprErrorFlag);
    const ExprNode *cond = e->right;
    ASSERT_EQ(cond->op, EO_COND);
    EXPECT_EQ(cond->type, CharType);
    EXPECT_EQ(cond->right->left->type, CharType);
    // l = f ? x : y with char branches and a long consumer: the operation type of the branches
    // is the long.
    ResetExprPool();
    Symbol *l = Var("l", LongType), *x = Var("x", CharType), *y = Var("y", CharType);
    e = NarrowExpression(BinaryOp(EO_ASSIGN, StaticVar(l), Conditional(StaticVar(f), StaticVar(x), StaticVar(y))));
    ASSERT_FALSE(ExprErrorFlag);
    cond = e->right;
    ASSERT_EQ(cond->op, EO_COND);
    EXPECT_EQ(cond->type, LongType);
    ASSERT_EQ(cond->right->left->op, EO_CONV);
    EXPECT_EQ(cond->right->left->code, 0x0206);
}

} // namespace

namespace {

TEST_F(NarrowingTest, BitwiseOfTwoSimpleBytesStaysAByte) {
    const struct {
        const char *what;
        uint8_t op;
        TypeRec **leftType;
        TypeRec **rightType; // nullptr: the constant
        uint32_t constant;
        uint8_t kind; // the operation's kind, under an int consumer
    } cases[] = {
        {"char | char", EO_OR, &CharType, &CharType, 0, TK_CHAR},
        {"uchar & uchar", EO_AND, &UCharType, &UCharType, 0, TK_UCHAR},
        {"char | 0x70", EO_OR, &CharType, nullptr, 0x70, TK_CHAR},
        {"uchar ^ 0xF0", EO_XOR, &UCharType, nullptr, 0xF0, TK_UCHAR},
        // Computed in the byte, these would extend differently from the int operation.
        {"char | 0xF0", EO_OR, &CharType, nullptr, 0xF0, TK_INT},
        {"char ^ uchar", EO_XOR, &CharType, &UCharType, 0, TK_UINT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        ExprNode *r = c.rightType ? StaticVar(Var("b", *c.rightType)) : Const(c.constant, IntType);
        ExprNode *e = NarrowExpression(
            BinaryOp(EO_ASSIGN, StaticVar(Var("i", IntType)), BinaryOp(c.op, StaticVar(Var("a", *c.leftType)), r)));
        ASSERT_FALSE(ExprErrorFlag);
        const ExprNode *op = e->right->op == EO_CONV ? e->right->left : e->right;
        ASSERT_EQ(op->op, c.op);
        EXPECT_EQ(op->type->kind, c.kind);
    }
    // The byte read on the left still gets its address narrowed: an IDATA index in a byte.
    ResetExprPool();
    Symbol *a = MakeTestSymbol("ia", ArrayOf(CharType, 10), SC_STATIC, MS_IDATA);
    ExprNode *read = Subscript(ArrayName(a), StaticVar(Var("k", IntType)));
    ExprNode *e = NarrowExpression(
        BinaryOp(EO_ASSIGN, StaticVar(Var("i", IntType)), BinaryOp(EO_OR, read, StaticVar(Var("b", CharType)))));
    const ExprNode *op = e->right->op == EO_CONV ? e->right->left : e->right;
    ASSERT_EQ(op->op, EO_OR);
    EXPECT_EQ(IndexOf(op->left)->type->kind, TK_UCHAR);
}

} // namespace

namespace {

// A conditional of numbers has C's arithmetic type of its operands; a char stands in only where
// that type is int and both operands are values of the char, so an unsigned or long conditional
// keeps its type, also as an operand of another conditional.
TEST_F(NarrowingTest, ConditionalTakesCsTypeUnlessAnIntOfOneCharType) {
    Symbol *k = Var("k", UCharType), *c = Var("c", CharType), *u = Var("u", UIntType);
    auto ulongPair = [&] { return Conditional(StaticVar(k), Const(1, ULongType), Const(145, ULongType)); };
    const struct {
        const char *what;
        ExprNode *node;
        uint8_t kind;
    } cases[] = {
        {"k ? 1UL : 145UL", ulongPair(), TK_ULONG},
        {"k ? 1U : 2U", Conditional(StaticVar(k), Const(1, UIntType), Const(2, UIntType)), TK_UINT},
        {"k ? 1L : 2L", Conditional(StaticVar(k), Const(1, LongType), Const(2, LongType)), TK_LONG},
        {"k ? c : 5U", Conditional(StaticVar(k), StaticVar(c), Const(5, UIntType)), TK_UINT},
        {"k ? c : 5", Conditional(StaticVar(k), StaticVar(c), Const(5, IntType)), TK_CHAR},
        {"k ? c : -1", Conditional(StaticVar(k), StaticVar(c), Const(0xFFFF, IntType)), TK_CHAR},
        {"k ? u : (k ? 1UL : 145UL)", Conditional(StaticVar(k), StaticVar(u), ulongPair()), TK_ULONG},
        {"k ? (k ? 1UL : 145UL) : -66", Conditional(StaticVar(k), ulongPair(), Const(0xFFBE, IntType)), TK_ULONG},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(ExprErrorFlag);
        ASSERT_EQ(row.node->op, EO_COND);
        EXPECT_EQ(KindOf(row.node), row.kind);
    }
}

} // namespace
