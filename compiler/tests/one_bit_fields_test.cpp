// One-bit fields as bit symbols or byte masks, and byte index subtractions widened to int.
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/one_bit_fields.h"
#include "symbols/bit_symbols.h"
#include "tests/expr_test_support.h"

namespace {

class OneBitTest : public ExprLayerTest {
  protected:
    void SetUp() override {
        ExprLayerTest::SetUp();
        ResetBitSymbols();
    }
    // A one-bit field at a position of a char or int container of an object.
    ExprNode *Field(Symbol *object, uint16_t position, bool intContainer) {
        ExprNode *addr = NewExprNode(EO_STATICADDR);
        addr->sym = object;
        addr->type = NewType(TK_PTR, 3, object->type);
        addr->vspace = object->mspace;
        ExprNode *f = MakeUnary(EO_FIELD, addr);
        f->code = static_cast<uint16_t>((intContainer ? 1 << 12 : 0) | position << 5 | 1);
        f->type = intContainer ? UIntType : UCharType;
        f->vkind = f->type->kind;
        f->vspace = object->mspace;
        return f;
    }
};

TEST_F(OneBitTest, FieldOfABitAddressableObjectBecomesABitSymbol) {
    Symbol *flags = MakeTestSymbol("flags", UCharType, SC_STATIC, MS_DATA);
    flags->Set(SK_BIT_ADDRESSABLE);
    flags->offset = 0x20;
    OneBitInfo info{};
    ExprNode *e = RewriteOneBitFields(Bin(EO_ASSIGN, Field(flags, 3, false), Const(1, IntType), UCharType), info,
                                      RootUse::Dropped);
    EXPECT_EQ(info.kind, 2);
    ASSERT_EQ(e->op, EO_ASSIGN);
    EXPECT_EQ(e->type, BitType);
    ASSERT_EQ(e->left->op, EO_VALUE);
    Symbol *bit = e->left->left->sym;
    ASSERT_NE(bit, nullptr);
    EXPECT_STREQ(bit->name, "?flags_o0_f3_w1_b3");
    EXPECT_EQ(bit->sclass, SC_ABSBIT);
    // The bit's number within its variable: the segment allocation places it beside the variable.
    EXPECT_EQ(bit->BitBase(), flags);
    EXPECT_EQ(bit->offset, 3);
    EXPECT_EQ(MakeBitSymbol(0, flags, 3, 1, 3), bit);
}

TEST_F(OneBitTest, FieldElsewhereBecomesAByteMask) {
    Symbol *s = MakeTestSymbol("s", UCharType, SC_STATIC, MS_XDATA);
    OneBitInfo info{};
    ExprNode *e =
        RewriteOneBitFields(Bin(EO_ASSIGN, Field(s, 3, false), Const(0, IntType), UCharType), info, RootUse::Dropped);
    EXPECT_EQ(info.kind, 1);
    ASSERT_EQ(e->op, EO_ANDASN);
    EXPECT_EQ(e->right->value, 0xF7u);
    EXPECT_EQ(e->left->op, EO_VALUE);

    ResetExprPool();
    e = RewriteOneBitFields(Bin(EO_EQ, Field(s, 3, false), Const(0, IntType), CharType), info, RootUse::Tested);
    ASSERT_EQ(e->op, EO_NOT);
    ASSERT_EQ(e->left->op, EO_AND);
    EXPECT_EQ(e->left->right->value, 0x08u);

    // In an int container bits 0..7 are in the second byte.
    ResetExprPool();
    e = RewriteOneBitFields(Bin(EO_ASSIGN, Field(s, 2, true), Const(1, IntType), UIntType), info, RootUse::Dropped);
    ASSERT_EQ(e->op, EO_ORASN);
    EXPECT_EQ(e->left->left->value, 1u);
    EXPECT_EQ(e->right->value, 0x04u);
}

// The byte AND or OR, and the byte test, have the byte's value: where the value is used (a
// condition, a returned value, a switch selector) the field keeps its own 0 or 1.
TEST_F(OneBitTest, ByteMaskFormsOnlyWhereTheirValueServes) {
    Symbol *s = MakeTestSymbol("s", UCharType, SC_STATIC, MS_XDATA);
    OneBitInfo info{};
    for (RootUse use : {RootUse::Tested, RootUse::Value}) {
        ResetExprPool();
        ExprNode *e = RewriteOneBitFields(Bin(EO_ASSIGN, Field(s, 3, false), Const(0, IntType), UCharType), info, use);
        EXPECT_EQ(info.kind, 0);
        ASSERT_EQ(e->op, EO_ASSIGN);
        EXPECT_EQ(e->left->op, EO_FIELD);
    }
    ResetExprPool();
    ExprNode *e = RewriteOneBitFields(Field(s, 3, false), info, RootUse::Value);
    EXPECT_EQ(e->op, EO_FIELD);
    ResetExprPool();
    e = RewriteOneBitFields(Bin(EO_EQ, Field(s, 3, false), Const(1, IntType), CharType), info, RootUse::Value);
    ASSERT_EQ(e->op, EO_EQ);
    EXPECT_EQ(e->left->op, EO_FIELD);
    // == 0 is a ! of the test: 0 or 1 as a value too.
    ResetExprPool();
    e = RewriteOneBitFields(Bin(EO_EQ, Field(s, 3, false), Const(0, IntType), CharType), info, RootUse::Value);
    EXPECT_EQ(e->op, EO_NOT);
}

TEST_F(OneBitTest, ByteIndexSubtractionIsWidened) {
    TypeRec *arr = NewType(TK_PTR, 300, CharType);
    arr->isArray = 1;
    Symbol *a = MakeTestSymbol("a", arr, SC_STATIC, MS_XDATA);
    Symbol *c = MakeTestSymbol("c", UCharType, SC_STATIC, MS_DATA);
    ExprNode *base = NewExprNode(EO_STATICADDR);
    base->sym = a;
    base->type = arr;
    base->vspace = MS_XDATA;
    ExprNode *index = BinaryOp(EO_SUB, StaticVar(c), Const(1, UCharType));
    ASSERT_EQ(index->type, UCharType);
    ExprNode *v = Subscript(base, index);
    WidenByteIndexes(v);
    ASSERT_EQ(v->left->op, EO_ADD);
    // Folding made c - 1 into c + (-1); both forms are widened and the constant stays -1.
    const ExprNode *sum = v->left->right;
    ASSERT_EQ(sum->op, EO_ADD);
    EXPECT_EQ(sum->type, IntType);
    EXPECT_EQ(sum->left->op, EO_CONV);
    EXPECT_EQ(sum->right->type, IntType);
    EXPECT_EQ(ConstValueOf(sum->right), -1);
}

} // namespace
