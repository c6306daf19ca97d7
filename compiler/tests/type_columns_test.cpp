// Type-column assignment: columns of types and nodes, address forms and conversions that
// disappear, and chained assignments of constants.
#include "expr_nodes.h"
#include "expr_test_support.h"
#include "type_columns.h"

namespace {

using ColumnsTest = ExprLayerTest;

TEST_F(ColumnsTest, TypeColumnsOfTypes) {
    TypeRec *p1 = NewType(TK_PTR, 1, CharType), *p2 = NewType(TK_PTR, 2, CharType);
    TypeRec *arr = NewType(TK_PTR, 10, CharType);
    arr->isArray = 1;
    TypeRec *st = NewType(TK_STRUCT, 6, nullptr);
    struct Case {
        TypeRec *t;
        uint8_t column;
    };
    const Case cases[] = {
        {BitType, TC_BIT},   {CharType, TC_CHAR}, {UCharType, TC_UCHAR}, {ShortType, TC_INT},
        {UIntType, TC_UINT}, {LongType, TC_LONG}, {FloatType, TC_FLOAT}, {GenericPtrType, TC_PTR},
        {p1, TC_OFFS1},      {p2, TC_OFFS2},      {arr, TC_PTR},         {st, TC_STRU},
        {VoidType, TC_VOID}, {nullptr, TC_VOID}};
    for (const Case &c : cases)
        EXPECT_EQ(ColumnOfType(c.t), c.column) << (c.t ? c.t->kind : -1);
    EXPECT_EQ(KindToColumn[TK_USHORT], TC_UINT);
    EXPECT_EQ(KindToColumn[TK_DOUBLE], TC_FLOAT);
}

TEST_F(ColumnsTest, ConversionCodesThatChangeNothing) {
    EXPECT_EQ(SimplifyConversionCode(0x0405, false, 0), 0);
    EXPECT_EQ(SimplifyConversionCode(0x0203, false, 0), 0);
    EXPECT_EQ(SimplifyConversionCode(0x0909, false, 0), 0x0909);
    EXPECT_EQ(SimplifyConversionCode(0x0909, true, 0), 0);
    EXPECT_EQ(SimplifyConversionCode(0x0504, false, kQualFixed), 0x0504);
    EXPECT_EQ(SimplifyConversionCode(0x0204, false, 0), 0x0204);
}

TEST_F(ColumnsTest, ReadingPointerVariables) {
    TypeRec *xptr = NewType(TK_PTR, 2, CharType);
    xptr->space = MS_XDATA;
    Symbol *p = MakeTestSymbol("p", xptr, SC_STATIC, MS_DATA);
    ExprNode *v = StaticVar(p);
    v->op = EO_VALUE2;
    v = AssignColumns(v);
    EXPECT_EQ(v->vkind, TC_OFFS2);
    EXPECT_EQ(v->vspace, MS_XDATA);

    ResetExprPool();
    Symbol *g = MakeTestSymbol("g", NewType(TK_PTR, 3, CharType), SC_STATIC, MS_DATA);
    ExprNode *w = AssignColumns(StaticVar(g));
    EXPECT_EQ(w->op, EO_VALUE);
    EXPECT_EQ(w->vkind, TC_PTR);
}

TEST_F(ColumnsTest, ImplicitSameWidthConversionsAreDropped) {
    Symbol *u = MakeTestSymbol("u", UIntType, SC_STATIC, MS_DATA);
    ExprNode *conv = ConvertTo(StaticVar(u), IntType);
    ASSERT_EQ(conv->op, EO_CONV);
    ExprNode *r = AssignColumns(conv);
    EXPECT_EQ(r->op, EO_VALUE);

    ResetExprPool();
    ExprNode *cast = ConvertTo(StaticVar(u), IntType);
    cast->qual |= kQualFixed;
    r = AssignColumns(cast);
    EXPECT_EQ(r->op, EO_CONV);
    EXPECT_EQ(r->code, 0x0504);
}

TEST_F(ColumnsTest, ByteProductWidenedToIntIsA16BitProduct) {
    Symbol *a = MakeTestSymbol("a", UCharType, SC_STATIC, MS_DATA);
    Symbol *b = MakeTestSymbol("b", UCharType, SC_STATIC, MS_DATA);
    ExprNode *mul = Bin(EO_MUL, StaticVar(a), StaticVar(b), UCharType);
    ExprNode *conv = ConvertTo(mul, IntType);
    ASSERT_EQ(conv->code, 0x0304);
    conv->qual |= kQualFixed; // a cast, so that the conversion itself stays
    ExprNode *r = AssignColumns(conv);
    ASSERT_EQ(r->op, EO_CONV);
    EXPECT_EQ(r->code, 0x0504);
    EXPECT_EQ(r->left->vkind, TC_UINT);
    // An implicit one changes nothing on the target and goes: the product itself is the value.
    ResetExprPool();
    ExprNode *implicit = ConvertTo(Bin(EO_MUL, StaticVar(a), StaticVar(b), UCharType), IntType);
    r = AssignColumns(implicit);
    EXPECT_EQ(r->op, EO_MUL);
    EXPECT_EQ(r->vkind, TC_UINT);
}

TEST_F(ColumnsTest, TaggedGenericConstantUsedAsAddressBecomesAnOffset) {
    ExprNode *addr = Const(0x21234, GenericPtrType); // XDATA 0x1234
    addr->vkind = TK_VOIDPTR;
    ExprNode *v = MakeUnary(EO_VALUE, addr);
    v->type = CharType;
    v->vkind = TK_CHAR;
    v = AssignColumns(v);
    EXPECT_EQ(v->left->vkind, TC_OFFS);
    EXPECT_EQ(v->left->vspace, MS_XDATA);
    EXPECT_EQ(v->left->value, 0x1234u);
}

TEST_F(ColumnsTest, ChainedAssignmentStoresWhatTheInnerTargetHolds) {
    // y = x = 300 with a char x and an int y: x gets 44 and y the value stored in x, 44.
    Symbol *x = MakeTestSymbol("x", CharType, SC_STATIC, MS_DATA);
    Symbol *y = MakeTestSymbol("y", IntType, SC_STATIC, MS_DATA);
    ExprNode *inner = Bin(EO_ASSIGN, StaticVar(x), Const(300, IntType), CharType);
    ExprNode *outer = Bin(EO_ASSIGN, StaticVar(y), ConvertTo(inner, IntType), IntType);
    ExprNode *r = AssignColumns(outer);
    ASSERT_EQ(r->op, EO_SEQ);
    ExprNode *first = r->left, *second = r->right;
    ASSERT_EQ(first->op, EO_ASSIGN);
    ASSERT_EQ(second->op, EO_ASSIGN);
    EXPECT_EQ(first->left->left->sym, x);
    EXPECT_EQ(first->right->value, 44u);
    EXPECT_EQ(first->right->vkind, TC_CHAR);
    EXPECT_EQ(first->cflags, 1);
    EXPECT_EQ(second->left->left->sym, y);
    EXPECT_EQ(second->right->value, 44u);
    EXPECT_EQ(second->right->vkind, TC_INT);
}

TEST_F(ColumnsTest, ComparisonsRecordTheOperandColumn) {
    Symbol *x = MakeTestSymbol("x", UIntType, SC_STATIC, MS_DATA);
    ExprNode *cmp = Bin(EO_LT, StaticVar(x), Const(3, UIntType), CharType);
    cmp->vspace = TK_USHORT;
    cmp = AssignColumns(cmp);
    EXPECT_EQ(cmp->vkind, TC_CHAR);
    EXPECT_EQ(cmp->vspace, TC_UINT);
}

} // namespace
