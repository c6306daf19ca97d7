// Expression nodes: the node store limit, the once-per-expression error, operand checks, pointer
// conversions and the conversion of constants.
#include "base/diagnostics.h"
#include "expressions/expr_nodes.h"
#include "expressions/target_arith.h"
#include "expressions/type_columns.h"
#include "tests/expr_test_support.h"

namespace {

using ExprNodesTest = ExprLayerTest;

// The store hands out kMaxExprNodes - 1 nodes without complaint. The two requests after that must
// produce a single C225 between them, and both still return to the caller. ResetExprPool then
// clears the error flag as well as the count, so the next expression starts afresh.
TEST_F(ExprNodesTest, NodeStoreLimitReportsOnceAndNeverRepeatsANode) {
    StartCapture();
    ExprNode *prev = nullptr;
    for (int i = 0; i < kMaxExprNodes - 1; ++i) {
        ExprNode *n = NewExprNode(EO_CONST);
        ASSERT_NE(n, prev);
        prev = n;
    }
    EXPECT_EQ(ErrorCount, 0);
    ExprNode *a = NewExprNode(EO_ADD);
    ExprNode *b = NewExprNode(EO_ADD);
    std::string out = EndCapture();
    EXPECT_EQ(ErrorCount, 1);
    EXPECT_NE(out.find("C225"), std::string::npos);
    EXPECT_NE(out.find("expression too complex, simplify"), std::string::npos);
    EXPECT_TRUE(ExprErrorFlag);
    (void)a;
    (void)b;
    ResetExprPool();
    EXPECT_FALSE(ExprErrorFlag);
    EXPECT_EQ(ExprNodesTaken(), 0);
}

TEST_F(ExprNodesTest, OnlyTheFirstErrorOfAnExpressionIsReported) {
    TypeRec *cint = NewType(TK_INT, 2, nullptr);
    // StaticVar copies the qualifier from the type to the value node, which is how IsLvalue comes
    // to refuse it.
    cint->qual = kQualConst;
    Symbol *k = MakeTestSymbol("k", cint, SC_STATIC, MS_DATA);
    StartCapture();
    ExprNode *target = StaticVar(k);
    EXPECT_FALSE(IsLvalue(target, false));
    // The C183 from IsLvalue has already set the error flag, so this second error stays silent and
    // the count remains 1.
    OperandTypeError(EO_ADD, "bad operand type");
    std::string out = EndCapture();
    EXPECT_EQ(ErrorCount, 1);
    EXPECT_NE(out.find("C183"), std::string::npos);
    EXPECT_NE(out.find("unmodifiable lvalue"), std::string::npos);
    // Builders pass their operand through while the flag is set.
    ExprNode *c = Const(1, IntType);
    EXPECT_EQ(MakeUnary(EO_NEG, c), c);
    EXPECT_EQ(MakeBinary(EO_ADD, c, c), c);
}

TEST_F(ExprNodesTest, OperandTypeFamilies) {
    struct Case {
        // Returns true when the operand is refused, so the result is compared directly with fails.
        // A bit is refused as arithmetic but accepted by RequireBitOrInteger; a float is refused
        // as an integer but accepted as a scalar number.
        bool (*check)(uint8_t, const ExprNode *);
        TypeRec **type;
        bool fails;
    };
    const Case cases[] = {{RequireArithmetic, &FloatType, false},      {RequireArithmetic, &BitType, true},
                          {RequireInteger, &ULongType, false},         {RequireInteger, &FloatType, true},
                          {RequireBitOrInteger, &BitType, false},      {RequireScalarNumber, &FloatType, false},
                          {RequireScalarNumber, &GenericPtrType, true}};
    for (const Case &c : cases) {
        // Clears the error flag left by a failing case; with it still set, the next failing case
        // would print no message to find.
        ResetExprPool();
        StartCapture();
        EXPECT_EQ(c.check(EO_MUL, Const(1, *c.type)), c.fails);
        std::string out = EndCapture();
        if (c.fails) {
            EXPECT_NE(out.find("'*': bad operand type"), std::string::npos) << out;
        }
    }
    ResetExprPool();
    StartCapture();
    // Void has a message of its own instead of the usual "bad operand type".
    RequireArithmetic(EO_ADD, Const(0, VoidType));
    EXPECT_NE(EndCapture().find("'+': illegal type conversion from/to 'void'"), std::string::npos);
}

TEST_F(ExprNodesTest, PointerConversionCodes) {
    struct Case {
        // The order of the two bytes matters: 0x0902 is legal and 0x0209 is not, and 0x0A09 is
        // legal while 0x090A is not.
        uint16_t code;
        bool legal;
    };
    const Case cases[] = {{0x020C, true},  {0x0D07, true},  {0x0902, true},  {0x0907, true},
                          {0x0C05, true},  {0x0C06, false}, {0x0D08, false}, {0x080D, false},
                          {0x0209, false}, {0x020A, false}, {0x090A, false}, {0x0A09, true}};
    for (const Case &c : cases) {
        ResetExprPool();
        StartCapture();
        EXPECT_EQ(CheckPointerConversion(c.code), c.legal) << std::hex << c.code;
        std::string out = EndCapture();
        // C214 must appear exactly when the conversion is refused, so a silent refusal fails as
        // surely as a needless report.
        EXPECT_EQ(out.find("C214") != std::string::npos, !c.legal) << std::hex << c.code;
    }
}

TEST_F(ExprNodesTest, ConvertConstantByKinds) {
    struct Case {
        uint32_t v;
        TypeRec **from;
        TypeRec **to;
        uint32_t expect;
    };
    // The source type decides the extension and the target type the width. A char 0xFF becomes
    // 0xFFFFFFFF as a long, while an unsigned char stays 0xFF. A char 0x80 becomes 0xFF80, cut to
    // the 16 bits of an int. 300 is 0x12C, whose low byte is 44. A bit receives 1 for a nonzero
    // value, not the low bit, which would be 0 for 2.
    const Case cases[] = {{0xFF, &CharType, &LongType, 0xFFFFFFFFu},
                          {0xFF, &UCharType, &LongType, 0xFF},
                          {0xFFFF, &IntType, &ULongType, 0xFFFFFFFFu},
                          {0xFFFF, &UIntType, &LongType, 0xFFFF},
                          {300, &IntType, &CharType, 44},
                          {0x12345, &LongType, &IntType, 0x2345},
                          {0x80, &CharType, &IntType, 0xFF80},
                          {2, &IntType, &BitType, 1},
                          {0x123456, &GenericPtrType, &LongType, 0x123456}};
    for (const Case &c : cases) {
        ExprNode *n = Const(c.v, *c.from);
        // Works in place: both the value and the type of the node change, so each case needs a new
        // node.
        ConvertConstant(n, *c.to);
        EXPECT_EQ(n->value, c.expect) << c.v;
        EXPECT_EQ(n->type, *c.to);
    }
    ExprNode *f = Const(FloatToBits(-2.75f), FloatType);
    ConvertConstant(f, IntType);
    // The fraction is cut towards zero, giving -2, which is 0xFFFE in 16 bits.
    EXPECT_EQ(f->value, 0xFFFEu);
    ExprNode *i = Const(0xFFFF, UIntType);
    ConvertConstant(i, FloatType);
    EXPECT_EQ(BitsToFloat(i->value), 65535.0f);
    // The same bits as in the unsigned case above, but read as signed, so the result is -1 instead
    // of 65535.
    ExprNode *s = Const(0xFFFF, IntType);
    ConvertConstant(s, FloatType);
    EXPECT_EQ(BitsToFloat(s->value), -1.0f);
}

TEST_F(ExprNodesTest, ConstantsBecomePointers) {
    TypeRec *idataPtr = NewType(TK_PTR, 1, CharType);
    idataPtr->space = MS_IDATA;
    StartCapture();
    // A one-byte pointer holds at most 255, so 300 draws the warning.
    ExprNode *n = Const(300, IntType);
    ConstantToPointer(n, idataPtr);
    EXPECT_NE(EndCapture().find("WARNING C260"), std::string::npos);

    TypeRec *generic = NewType(TK_PTR, 3, CharType);
    // A long constant already carries its space in the third byte: 1 selects MS_IDATA here, and
    // the value is left unchanged.
    n = Const(0x12345, LongType);
    ConstantToPointer(n, generic);
    EXPECT_EQ(n->vspace, MS_IDATA);
    EXPECT_EQ(n->value, 0x12345u);
    // An int has no third byte to name a space, so MS_DATA is assumed and its tag 4 is placed
    // above the offset: 0x1234 becomes 0x41234.
    n = Const(0x1234, IntType);
    ConstantToPointer(n, generic);
    EXPECT_EQ(n->vspace, MS_DATA);
    EXPECT_EQ(n->value, 0x41234u);
    // Zero gets no space tag, because a tagged zero would no longer be the null pointer.
    n = Const(0, IntType);
    ConstantToPointer(n, generic);
    EXPECT_EQ(n->value, 0u);
    StartCapture();
    // The third byte is 7 here, and the conversion is answered with C196.
    n = Const(0x70000, LongType);
    ConstantToPointer(n, generic);
    EXPECT_NE(EndCapture().find("C196"), std::string::npos);

    // A constant of a one- or two-byte pointer type made generic keeps that pointer's space; its
    // null stays the null pointer.
    const struct {
        uint8_t space;
        uint16_t size;
        uint32_t value, expect;
    } cases[] = {
        {MS_XDATA, 2, 0x300, 0x20300}, {MS_CODE, 2, 0x1234, 0x51234}, {MS_IDATA, 1, 0x12, 0x10012},
        {MS_PDATA, 1, 0x12, 0x30012},  {MS_XDATA, 2, 0, 0},
    };
    for (const auto &c : cases) {
        TypeRec *narrow = NewType(TK_PTR, c.size, CharType);
        narrow->space = c.space;
        n = Const(c.value, IntType);
        // The first conversion gives the node its narrow pointer type, and the second reads the
        // space from that type. For xdata, 0x300 becomes 0x20300, where a plain int would have
        // been tagged as MS_DATA.
        ConstantToPointer(n, narrow);
        ConstantToPointer(n, generic);
        EXPECT_EQ(n->value, c.expect) << int{c.space} << " " << c.value;
        EXPECT_EQ(n->vspace, c.value ? c.space : uint8_t{MS_GENERIC}) << int{c.space};
        // The node above is generic by now, so a new one is needed to look at the narrow pointer
        // by itself. Its size selects the column, and its space is kept even for the null value.
        n = Const(c.value, IntType);
        ConstantToPointer(n, narrow);
        EXPECT_EQ(PointerClassOf(n).column, c.size == 1 ? TC_OFFS1 : TC_OFFS2);
        EXPECT_EQ(PointerClassOf(n).space, c.space);
    }
}

TEST_F(ExprNodesTest, ConvertToPutsAConversionNodeWhereColumnsDiffer) {
    Symbol *c = MakeTestSymbol("c", CharType, SC_STATIC, MS_DATA);
    ExprNode *v = StaticVar(c);
    ExprNode *n = ConvertTo(v, IntType);
    ASSERT_EQ(n->op, EO_CONV);
    // The code joins the columns of both types, one in each byte, in the same form that
    // CheckPointerConversion takes.
    EXPECT_EQ(n->code, 0x0204);
    EXPECT_EQ(n->left, v);
    EXPECT_EQ(n->type, IntType);
    // Same column: only retyped.
    ExprNode *w = StaticVar(MakeTestSymbol("s", ShortType, SC_STATIC, MS_DATA));
    EXPECT_EQ(ConvertTo(w, IntType), w);
    // A 2-byte pointer never converts to float.
    TypeRec *xptr = NewType(TK_PTR, 2, CharType);
    xptr->space = MS_XDATA;
    ExprNode *p = StaticVar(MakeTestSymbol("p", xptr, SC_STATIC, MS_DATA));
    StartCapture();
    // A refused conversion hands back its operand after reporting, so callers still get a usable
    // node.
    EXPECT_EQ(ConvertTo(p, FloatType), p);
    EXPECT_NE(EndCapture().find("C214"), std::string::npos);
}

TEST_F(ExprNodesTest, SmallestTypesAndFits) {
    EXPECT_EQ(SmallestTypeForConstant(Const(200, UIntType)), UCharType);
    EXPECT_EQ(SmallestTypeForConstant(Const(0x1234, UIntType)), UIntType);
    // As an int, 0xFF80 is -128 and just fits a signed char; 0xFF00 is -256 and does not.
    EXPECT_EQ(SmallestTypeForConstant(Const(0xFF80, IntType)), CharType);
    EXPECT_EQ(SmallestTypeForConstant(Const(0xFF00, IntType)), IntType);
    EXPECT_EQ(FitConstantToType(Const(100, IntType), CharType), CharType);
    EXPECT_EQ(FitConstantToType(Const(300, IntType), CharType), IntType);
    // An unsigned char promotes to int: beside an int constant beyond a byte the operation is
    // int, beside an unsigned int constant unsigned int, as for a signed char.
    EXPECT_EQ(FitConstantToType(Const(300, IntType), UCharType), IntType);
    EXPECT_EQ(FitConstantToType(Const(300, UIntType), UCharType), UIntType);
    EXPECT_EQ(FitConstantToType(Const(5, UIntType), UCharType), UIntType);
    EXPECT_EQ(FitConstantToType(Const(5, UIntType), CharType), UIntType);
    EXPECT_EQ(FitConstantToType(Const(300, IntType), UIntType), UIntType);
    // As an int, 0xFFFF is -1, and unlike 300 it leaves the operation at unsigned char.
    EXPECT_EQ(FitConstantToType(Const(0xFFFF, IntType), UCharType), UCharType);
    // A null result means that no common type is offered; the long and the float constant both get
    // it beside an int.
    EXPECT_EQ(FitConstantToType(Const(0x12345, LongType), IntType), nullptr);
    EXPECT_EQ(FitConstantToType(Const(FloatToBits(1.0f), FloatType), IntType), nullptr);
}

TEST_F(ExprNodesTest, CopyTreeAndArity) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    ExprNode *t = Bin(EO_ADD, StaticVar(x), Const(1, IntType), IntType);
    ExprNode *c = CopyTree(t);
    ASSERT_NE(c, t);
    // The copy is deep for nodes but shares the symbol, which is reached through the value node
    // and the address node below it.
    EXPECT_NE(c->left, t->left);
    EXPECT_EQ(c->left->left->sym, x);
    EXPECT_EQ(NodeArity(c), 2);
    ExprNode *arg = NewExprNode(EO_ARG);
    arg->left = c;
    EXPECT_EQ(NodeArity(arg), 1);
    EXPECT_TRUE(IsCommutativeOp(EO_MUL));
    EXPECT_FALSE(IsCommutativeOp(EO_SUB));
}

TEST_F(ExprNodesTest, BitFieldStoreValue) {
    Symbol *s = MakeTestSymbol("s", UIntType, SC_STATIC, MS_DATA);
    // EO_FIELD is built on the address of the variable, so the value node that StaticVar puts on
    // top is skipped.
    ExprNode *field = MakeUnary(EO_FIELD, StaticVar(s)->left);
    field->code = 3 | (4 << 5); // width 3 at position 4
    field->type = UIntType;
    ExprNode *assign = Bin(EO_ASSIGN, field, Const(13, UIntType), UIntType);
    ExprNode *seq = WrapBitFieldStore(assign);
    ASSERT_EQ(seq->op, EO_SEQ);
    EXPECT_EQ(seq->left, assign);
    // The right side is the value of the whole assignment, cut to what the field can hold: 13 is
    // binary 1101, and its low three bits are 101, or 5.
    EXPECT_EQ(seq->right->value, 5u);
}

} // namespace
