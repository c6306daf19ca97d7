// Constant folding: target-width constant arithmetic, algebraic identities that keep side
// effects, strength reductions and the constant-expression evaluators.
#include <cstring>
#include <functional>
#include <initializer_list>

#include "base/diagnostics.h"
#include "expressions/const_fold.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/target_arith.h"
#include "tests/expr_test_support.h"

namespace {

using FoldTest = ExprLayerTest;

// One row describes a binary node over two constants and the constant it must fold to. The types
// are held as addresses of the global type pointers and dereferenced inside the test body, so the
// table does not depend on those pointers being set when it is statically initialised.
struct ArithCase {
    const char *what;
    uint8_t op;
    uint32_t a;
    TypeRec **ta;
    uint32_t b;
    TypeRec **tb;
    // The type the node is built with. In the relation rows this is CharType while the folded
    // constant is expected in the type of the operand kind, so the two type columns differ on
    // purpose there.
    TypeRec **node;
    uint8_t operandKind; // relations: the operand kind
    // The bit pattern with the bits above the type's width clear: 3 - 5 in int is 0xFFFE, not
    // 0xFFFFFFFE, and a long result uses the full 32 bits.
    uint32_t expect;
    TypeRec **expectType;
};

// Expected values computed by hand with C's rules on 8-, 16- and 32-bit two's complement values
// (division truncates toward zero, the remainder takes the dividend's sign).
const ArithCase ArithCases[] = {
    {"0x7FFF+1 wraps in int", EO_ADD, 0x7FFF, &IntType, 1, &IntType, &IntType, 0, 0x8000, &IntType},
    {"0xFFFF+1 wraps in uint", EO_ADD, 0xFFFF, &UIntType, 1, &UIntType, &UIntType, 0, 0, &UIntType},
    {"3-5 in int", EO_SUB, 3, &IntType, 5, &IntType, &IntType, 0, 0xFFFE, &IntType},
    {"200*300 in int", EO_MUL, 200, &IntType, 300, &IntType, &IntType, 0, 0xEA60, &IntType},
    {"-7/2 truncates", EO_DIV, 0xFFF9, &IntType, 2, &IntType, &IntType, 0, 0xFFFD, &IntType},
    {"-7%2 keeps sign", EO_MOD, 0xFFF9, &IntType, 2, &IntType, &IntType, 0, 0xFFFF, &IntType},
    {"7%-2", EO_MOD, 7, &IntType, 0xFFFE, &IntType, &IntType, 0, 1, &IntType},
    {"-32768/-1 wraps", EO_DIV, 0x8000, &IntType, 0xFFFF, &IntType, &IntType, 0, 0x8000, &IntType},
    {"0xFFFF/2 unsigned", EO_DIV, 0xFFFF, &UIntType, 2, &UIntType, &UIntType, 0, 0x7FFF, &UIntType},
    {"0xFFFF%10 unsigned", EO_MOD, 0xFFFF, &UIntType, 10, &UIntType, &UIntType, 0, 5, &UIntType},
    {"-8>>1 arithmetic", EO_SHR, 0xFFF8, &IntType, 1, &UCharType, &IntType, 0, 0xFFFC, &IntType},
    {"0x8000u>>15 logical", EO_SHR, 0x8000, &UIntType, 15, &UCharType, &UIntType, 0, 1, &UIntType},
    {"0x0F0F&0x00FF", EO_AND, 0x0F0F, &IntType, 0x00FF, &IntType, &IntType, 0, 0x000F, &IntType},
    {"0x0F00|0x00F0", EO_OR, 0x0F00, &UIntType, 0x00F0, &UIntType, &UIntType, 0, 0x0FF0, &UIntType},
    {"0xFFFF^0x0F0F", EO_XOR, 0xFFFF, &UIntType, 0x0F0F, &UIntType, &UIntType, 0, 0xF0F0, &UIntType},
    {"-1<1 as uint is false", EO_LT, 0xFFFF, &IntType, 1, &IntType, &CharType, TK_UINT, 0, &UIntType},
    {"-1<1 as int is true", EO_LT, 0xFFFF, &IntType, 1, &IntType, &CharType, TK_INT, 1, &IntType},
    {"3==3", EO_EQ, 3, &IntType, 3, &IntType, &CharType, TK_INT, 1, &IntType},
    // Byte constants compare as the ints they promote to, whatever their operand kind.
    {"char -1<0 is true", EO_LT, 0xFF, &CharType, 0, &CharType, &CharType, TK_CHAR, 1, &CharType},
    {"uchar 0>char -2 is true", EO_GT, 0, &UCharType, 0xFE, &CharType, &CharType, TK_UCHAR, 1, &UCharType},
    {"uchar 200==char -56 is false", EO_EQ, 200, &UCharType, 0xC8, &CharType, &CharType, TK_UCHAR, 0, &UCharType},
    {"70000L>65536L", EO_GT, 70000, &LongType, 65536, &LongType, &CharType, TK_LONG, 1, &LongType},
    {"0x7FFFFFFF+1 long", EO_ADD, 0x7FFFFFFF, &LongType, 1, &LongType, &LongType, 0, 0x80000000u, &LongType},
    {"-7L/2", EO_DIV, 0xFFFFFFF9u, &LongType, 2, &LongType, &LongType, 0, 0xFFFFFFFDu, &LongType},
    {"0xFFFFFFFF/16 ulong", EO_DIV, 0xFFFFFFFFu, &ULongType, 16, &ULongType, &ULongType, 0, 0x0FFFFFFF, &ULongType},
    {"-1L>>4 arithmetic", EO_SHR, 0xFFFFFFFFu, &LongType, 4, &UCharType, &LongType, 0, 0xFFFFFFFFu, &LongType},
    {"100000L*100000L wraps", EO_MUL, 100000, &LongType, 100000, &LongType, &LongType, 0, 0x540BE400u, &LongType},
};

// Builds the tree for each row by hand with Bin and Const, so the types and the operand kind are
// exactly those of the table, and checks operator, value, type and flag bit after FoldTree.
TEST_F(FoldTest, SixteenAndThirtyTwoBitConstantArithmetic) {
    for (const ArithCase &c : ArithCases) {
        ResetExprPool();
        ExprNode *n = Bin(c.op, Const(c.a, *c.ta), Const(c.b, *c.tb), *c.node);
        // For relations the operand kind decides the signedness: 0xFFFF < 1 compares 65535 with 1
        // under TK_UINT and gives 0, but -1 with 1 under TK_INT and gives 1. Rows for other
        // operators pass 0.
        n->SetOperandKind(c.operandKind);
        FoldTree(&n);
        // Asserted rather than expected, since the value and flags read below mean something else
        // on a node that is still an operator.
        ASSERT_EQ(n->op, EO_CONST) << c.what;
        EXPECT_EQ(n->value, c.expect) << c.what;
        EXPECT_EQ(n->type, *c.expectType) << c.what;
        // Bit 0 of cflags must be set on a constant that folding produced, whatever operator it
        // came from.
        EXPECT_EQ(n->cflags & 1, 1) << c.what;
    }
    // Wrapping is silent: rows such as 0x7FFF + 1 and -32768 / -1 overflow int and still raise no
    // error.
    EXPECT_EQ(ErrorCount, 0);
}

// The operators work at the width of the operand's type. In int, -0x8000 is 0x10000 - 0x8000,
// which is 0x8000 again, and ~0 is 0xFFFF rather than a 32-bit pattern of ones.
TEST_F(FoldTest, UnaryConstants) {
    ExprNode *n = MakeUnary(EO_NEG, Const(0x8000, IntType));
    FoldTree(&n);
    EXPECT_EQ(n->value, 0x8000u);
    n = MakeUnary(EO_CPL, Const(0, IntType));
    FoldTree(&n);
    EXPECT_EQ(n->value, 0xFFFFu);
    // ! of a constant is the unsigned char 0 or 1 that ! of a variable gives.
    n = MakeUnary(EO_NOT, Const(0, UCharType));
    FoldTree(&n);
    EXPECT_EQ(n->value, 1u);
    EXPECT_EQ(n->type, UCharType);
}

// A char operation of constants folds once the narrowing has typed it as it types the same
// operation of variables: C's int where its value is taken as it is (a constant expression) or
// widened, divided or compared; its byte where a byte takes it. Values worked out by hand from C
// and from README's rules for char arithmetic (an unsigned char operation divided by a byte is
// unsigned).
TEST_F(FoldTest, CharOperationsOfConstantsFoldInTheTypeTheNarrowingGivesThem) {
    // The one variable in this test. It is the target of the assignment row, where the byte takes
    // the sum.
    Symbol *uc = MakeTestSymbol("uc", UCharType, SC_STATIC, MS_DATA);
    auto u8 = [](uint32_t v) { return Cast(Const(v, IntType), UCharType, true); };
    // Int constants are stored with the upper 16 bits clear, so -128 goes in as 0xFF80 before the
    // cast to signed char.
    auto s8 = [](int v) { return Cast(Const(static_cast<uint32_t>(v) & 0xFFFF, IntType), CharType, true); };
    struct Case {
        const char *what;
        // A function instead of a finished tree, because the expression pool is reset before each
        // row and the nodes have to be allocated after that reset.
        std::function<ExprNode *()> tree;
        uint32_t value;
        // Null where the row checks the value alone, as the comparison row does.
        TypeRec **type;
    };
    // Several rows can tell a signed from an unsigned operation. 251 - 252 is 0xFFFF, and 100 /
    // 0xFFFF is 0 where a signed -1 would give -100. 0xE9 | (signed char)-17 is 0xFFEF, and half
    // of that unsigned is 0x7FF7, or 32759, where a signed -17 / 2 would give -8.
    const Case cases[] = {
        {"(unsigned char)255 + (unsigned char)1 is 256", [&] { return BinaryOp(EO_ADD, u8(255), u8(1)); }, 256,
         &IntType},
        {"(signed char)-128 >> 1 is -64", [&] { return BinaryOp(EO_SHR, s8(-128), Const(1, IntType)); }, 0xFFC0,
         &IntType},
        {"(signed char)1 << 7 is 128", [&] { return BinaryOp(EO_SHL, s8(1), Const(7, IntType)); }, 0x80, &IntType},
        {"(unsigned char)0x80 << 1 is 256", [&] { return BinaryOp(EO_SHL, u8(0x80), Const(1, IntType)); }, 0x100,
         &IntType},
        {"-(signed char)-128 is 128", [&] { return UnaryOp(EO_NEG, s8(-128)); }, 0x80, &IntType},
        {"(long)((unsigned char)250 - (unsigned char)251) is -1",
         [&] { return Cast(BinaryOp(EO_SUB, u8(250), u8(251)), LongType, true); }, 0xFFFFFFFFu, &LongType},
        {"100 / ((unsigned char)251 - (unsigned char)252) is 0, the difference unsigned",
         [&] { return BinaryOp(EO_DIV, Const(100, IntType), BinaryOp(EO_SUB, u8(251), u8(252))); }, 0, &IntType},
        {"(long)(((unsigned char)0xE9 | (signed char)-17) / 2) is 32759, the or unsigned",
         [&] { return Cast(BinaryOp(EO_DIV, BinaryOp(EO_OR, u8(0xE9), s8(-17)), Const(2, IntType)), LongType, true); },
         32759, &LongType},
        {"(0 - (unsigned char)1) >> 1 is 32767, a difference of unsigned chars shifted unsigned",
         [&] { return BinaryOp(EO_SHR, BinaryOp(EO_SUB, Const(0, IntType), u8(1)), Const(1, IntType)); }, 0x7FFF,
         &IntType},
        {"(long)((!5 - (unsigned char)0xE9) / 4) is 16325, the difference unsigned",
         [&] {
             // !5 is 0, and 0 - 0xE9 is 0xFF17, or 65303. Divided by 4 as unsigned that is 16325;
             // as a signed -233 it would be -58.
             return Cast(
                 BinaryOp(EO_DIV, BinaryOp(EO_SUB, UnaryOp(EO_NOT, Const(5, IntType)), u8(0xE9)), Const(4, IntType)),
                 LongType, true);
         },
         16325, &LongType},
        {"(unsigned char)1 - (unsigned char)1 - 1 < 0 holds, as C's int",
         [&] {
             // 1 - 1 - 1 is 0xFFFF. Compared as int it is -1 and below 0, so the result is 1; an
             // unsigned comparison would give 0.
             return BinaryOp(EO_LT, BinaryOp(EO_SUB, BinaryOp(EO_SUB, u8(1), u8(1)), Const(1, IntType)),
                             Const(0, IntType));
         },
         1, nullptr},
        {"uc = (unsigned char)255 + (unsigned char)1 stores 0",
         [&] { return BinaryOp(EO_ASSIGN, StaticVar(uc), BinaryOp(EO_ADD, u8(255), u8(1))); }, 0, &UCharType},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetExprPool();
        ExprNode *n = c.tree();
        // BinaryOp, UnaryOp and Cast must hand the operation back unfolded. Folding it while the
        // tree is being built would fix its type before FoldExpression has narrowed the tree.
        ASSERT_NE(n->op, EO_CONST) << "a char operation waits for the narrowing";
        FoldExpression(&n, false);
        // An assignment keeps its root node, so the constant to check is its right operand: 255 +
        // 1 is 256, of which the byte target keeps 0. Unary plus nodes around the result are
        // peeled off next.
        if (n->op == EO_ASSIGN) n = n->right;
        while (n->op == EO_UPLUS) n = n->left;
        ASSERT_EQ(n->op, EO_CONST);
        EXPECT_EQ(n->value, c.value);
        if (c.type) {
            EXPECT_EQ(n->type, *c.type);
        }
    }
    EXPECT_EQ(ErrorCount, 0);
}

// Checks when FoldConstantSubtrees may pull a constant out from under a conversion. Unsigned int
// to int keeps the 16 bits, so the constant may cross it; a conversion to a byte drops bits, so it
// may not.
TEST_F(FoldTest, ConstantPartsLeaveOnlyThroughSixteenBitConversions) {
    Symbol *w = MakeTestSymbol("w", UIntType, SC_STATIC, MS_DATA);
    // 87 - (unsigned int)(w + 3): the 3 leaves the sum (84 - w).
    ExprNode *n = Bin(EO_SUB, Const(87, IntType),
                      ConvertTo(Bin(EO_ADD, StaticVar(w), Const(3, UIntType), UIntType), IntType), IntType);
    FoldConstantSubtrees(&n);
    // 87 - (w + 3) is rewritten as (87 - 3) - w, and the left constant becomes 84.
    EXPECT_EQ(n->left->value, 84u);
    // 87 - (unsigned char)(w - 255): the byte conversion keeps the constant under it.
    n = Bin(EO_SUB, Const(87, IntType),
            ConvertTo(Bin(EO_ADD, StaticVar(w), Const(0xFF01, UIntType), UIntType), UCharType), IntType);
    FoldConstantSubtrees(&n);
    // Moving the constant across the byte conversion would change the value. For w = 256 the byte
    // is (unsigned char)1 and the result is 86, while 87 + 255 - (unsigned char)256 would be 342.
    EXPECT_EQ(n->left->value, 87u);
    ASSERT_EQ(n->right->op, EO_CONV);
    // The path goes through the conversion to the sum and then to its right operand, which must
    // still be the original constant.
    EXPECT_EQ(n->right->left->right->value, 0xFF01u);
}

TEST_F(FoldTest, FloatArithmetic) {
    // A float constant keeps its IEEE bit pattern in the node's integer value, hence the
    // conversions with FloatToBits here and BitsToFloat in the checks.
    ExprNode *n = Bin(EO_ADD, Const(FloatToBits(1.5f), FloatType), Const(FloatToBits(2.25f), FloatType), FloatType);
    FoldTree(&n);
    EXPECT_EQ(BitsToFloat(n->value), 3.75f);
    n = Bin(EO_DIV, Const(FloatToBits(1.0f), FloatType), Const(0, FloatType), FloatType);
    FoldTree(&n);
    // A float constant divided by zero folds to 1.0 instead of an infinity.
    EXPECT_EQ(BitsToFloat(n->value), 1.0f);
    // The division by zero accounts for this one warning; the addition before it must be silent.
    EXPECT_EQ(WarningCount, 1);
}

// With both operands constant, a zero divisor is a warning and the node still folds, to 1, so
// later code gets a usable constant. With a variable dividend the same divisor is an error, as the
// next test checks.
TEST_F(FoldTest, ConstantDivisionByZeroWarnsAndGivesOne) {
    // The message text is collected between StartCapture and EndCapture, so the fold has to run
    // inside that pair.
    StartCapture();
    ExprNode *n = Bin(EO_DIV, Const(10, IntType), Const(0, IntType), IntType);
    FoldTree(&n);
    std::string out = EndCapture();
    EXPECT_EQ(n->value, 1u);
    EXPECT_NE(out.find("WARNING C222"), std::string::npos) << out;
    EXPECT_NE(out.find("div by zero"), std::string::npos);
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(FoldTest, VariableDividedByZeroIsAnError) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    StartCapture();
    ExprNode *n = Bin(EO_DIV, StaticVar(x), Const(0, IntType), IntType);
    FoldTree(&n);
    EXPECT_NE(EndCapture().find("ERROR C222"), std::string::npos);
    ResetExprPool();
    StartCapture();
    n = Bin(EO_MOD, StaticVar(x), Const(0, IntType), IntType);
    FoldTree(&n);
    // The remainder has its own message number, C223 instead of C222. The full text is compared
    // here, including the position that precedes the message.
    EXPECT_NE(EndCapture().find("ERROR C223 IN LINE 1 OF test.c: mod by zero"), std::string::npos);
}

// Walks through the rewrites FoldTree does without a later pass. Several checks compare node
// pointers, because the fold is expected to return or update an existing node instead of a copy.
TEST_F(FoldTest, IdentitiesAndReassociation) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    ExprNode *v = StaticVar(x);
    ExprNode *n = Bin(EO_ADD, v, Const(0, IntType), IntType);
    FoldTree(&n);
    // x + 0 gives back the operand node itself; the addition node is dropped from the tree.
    EXPECT_EQ(n, v);

    n = Bin(EO_SUB, Const(0, IntType), StaticVar(x), IntType);
    FoldTree(&n);
    EXPECT_EQ(n->op, EO_NEG);

    // 0U - s of a signed char is an unsigned int difference (65535 for s = 1), which a negation
    // of s would lose where a long takes it: it stays a difference.
    Symbol *s = MakeTestSymbol("s", CharType, SC_STATIC, MS_DATA);
    n = Bin(EO_SUB, Const(0, UIntType), StaticVar(s), UIntType);
    FoldTree(&n);
    EXPECT_EQ(n->op, EO_SUB);

    // (x + 3) - 5 becomes x + (-2).
    n = Bin(EO_SUB, Bin(EO_ADD, StaticVar(x), Const(3, IntType), IntType), Const(5, IntType), IntType);
    FoldTree(&n);
    ASSERT_EQ(n->op, EO_ADD);
    EXPECT_EQ(n->left->op, EO_VALUE);
    // The two constants are combined in 16 bits: 3 - 5 is 0xFFFE. The subtraction turns into an
    // addition of the negated constant, so later folds meet a single form.
    EXPECT_EQ(n->right->value, 0xFFFEu);

    // x - 7 becomes x + (-7).
    n = Bin(EO_SUB, StaticVar(x), Const(7, IntType), IntType);
    FoldTree(&n);
    EXPECT_EQ(n->op, EO_ADD);
    EXPECT_EQ(n->right->value, 0xFFF9u);

    // x - (signed char)-128 becomes x + 128, an int constant: a signed char cannot hold 128.
    n = Bin(EO_SUB, StaticVar(x), Const(0x80, CharType), IntType);
    FoldTree(&n);
    ASSERT_EQ(n->op, EO_ADD);
    // The byte 0x80 is sign-extended to 0xFF80 before it is negated, which gives 0x0080. If the
    // result kept the type char it would read as -128 again, so the constant has to be retyped as
    // int.
    EXPECT_EQ(n->right->value, 0x80u);
    EXPECT_EQ(n->right->type, IntType);

    // (x & 0xF0) & 0x3C becomes x & 0x30; constants go right.
    n = Bin(EO_AND, Const(0x3C, IntType), Bin(EO_AND, StaticVar(x), Const(0xF0, IntType), IntType), IntType);
    FoldTree(&n);
    ASSERT_EQ(n->op, EO_AND);
    EXPECT_EQ(n->left->op, EO_VALUE);
    EXPECT_EQ(n->right->value, 0x30u);

    // A constant added to an address moves into its offset.
    ExprNode *addr = StaticVar(x)->left;
    // The left child of a StaticVar node is the address node, whose value field holds the byte
    // offset from the symbol. Adding 4 to the address is therefore just a change of that field.
    n = Bin(EO_ADD, addr, Const(4, IntType), addr->type);
    FoldTree(&n);
    // The address node is changed in place and replaces the sum, so whoever already holds a
    // pointer to it sees the new offset too.
    EXPECT_EQ(n, addr);
    EXPECT_EQ(addr->value, 4u);
}

// Covers operators where one constant fixes the result whatever the other operand is. The variable
// operand may vanish when it has no effects; a call or a volatile read must survive.
TEST_F(FoldTest, ZeroResultsKeepTheSideEffectsOfTheDroppedOperand) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    struct Case {
        uint8_t op;
        // Set for 0 / x, where the constant is the dividend and the dropped operand is the
        // divisor.
        bool constLeft;
        uint32_t c;
        TypeRec **t;
        uint32_t result;
    };
    // The OR row uses a bit operand, because there 1 is the all-ones value and x | 1 is 1 for both
    // values of x. In an int, x | 1 would still depend on x.
    const Case cases[] = {{EO_MUL, false, 0, &IntType, 0},
                          {EO_AND, false, 0, &IntType, 0},
                          {EO_DIV, true, 0, &IntType, 0},
                          {EO_OR, false, 1, &BitType, 1}};
    for (const Case &c : cases) {
        ResetExprPool();
        // Without side effects: the plain constant.
        ExprNode *plain = c.constLeft ? Bin(c.op, Const(c.c, *c.t), StaticVar(x), *c.t)
                                      : Bin(c.op, StaticVar(x), Const(c.c, *c.t), *c.t);
        FoldTree(&plain);
        EXPECT_EQ(plain->op, EO_CONST) << ExprOpName(c.op);
        EXPECT_EQ(plain->value, c.result);
        // With a call: the call stays, in a sequence whose value is the constant.
        ExprNode *call = CallOf(*c.t);
        ExprNode *n = c.constLeft ? Bin(c.op, Const(c.c, *c.t), call, *c.t) : Bin(c.op, call, Const(c.c, *c.t), *c.t);
        FoldTree(&n);
        ASSERT_EQ(n->op, EO_SEQ) << ExprOpName(c.op);
        // The very same call node must be on the left of the sequence, where it is evaluated for
        // its effect; the right side supplies the value.
        EXPECT_EQ(n->left, call);
        EXPECT_EQ(n->right->op, EO_CONST);
        EXPECT_EQ(n->right->value, c.result);
    }
    // A volatile read is a side effect too.
    TypeRec *vint = NewType(TK_INT, 2, nullptr);
    // The qualifier goes onto a type record made for this test, since setting it on the shared
    // IntType would make every int in the program volatile.
    vint->qual = kQualVolatile;
    Symbol *port = MakeTestSymbol("port", vint, SC_STATIC, MS_XDATA);
    ExprNode *n = Bin(EO_MUL, StaticVar(port), Const(0, IntType), IntType);
    FoldTree(&n);
    // port * 0 is known to be 0, but the read of port must still take place, so the result is a
    // sequence and not a bare constant.
    EXPECT_EQ(n->op, EO_SEQ);
}

// Separates what FoldTree does alone from what FoldExpression adds in its later passes:
// multiplications, divisions and remainders by powers of two become shifts and masks where the
// kind allows it.
TEST_F(FoldTest, StrengthReductionsInTheLastPass) {
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    Symbol *u = MakeTestSymbol("u", UIntType, SC_STATIC, MS_DATA);
    Symbol *sc = MakeTestSymbol("sc", CharType, SC_STATIC, MS_DATA);
    Symbol *uc = MakeTestSymbol("uc", UCharType, SC_STATIC, MS_DATA);

    ExprNode *n = Bin(EO_MUL, StaticVar(i), Const(8, IntType), IntType);
    FoldTree(&n);
    EXPECT_EQ(n->op, EO_MUL) << "first pass keeps the multiplication";
    FoldExpression(&n, false);
    ASSERT_EQ(n->op, EO_SHL);
    // 8 is 2 to the power 3, so the multiplier turns into a shift count of 3.
    EXPECT_EQ(n->right->value, 3u);

    // With this option set the same tree must keep its multiplication. The option is cleared again
    // afterwards, because the division cases below expect the reductions to happen.
    Opt.mode251 = 1;
    n = Bin(EO_MUL, StaticVar(i), Const(8, IntType), IntType);
    FoldExpression(&n, false);
    EXPECT_EQ(n->op, EO_MUL) << "never in 80C251 modes";
    Opt.mode251 = 0;

    // Divisions and remainders by powers of two: shifts and masks for unsigned kinds only (a
    // signed division truncates toward zero: -3/2 is -1, no shift gives that).
    struct Case {
        uint8_t op;
        Symbol *var;
        uint32_t divisor;
        uint8_t folded;
        uint32_t right; // the shift count or the mask, when folded
    } cases[] = {
        {EO_DIV, uc, 4, EO_SHR, 2}, {EO_DIV, u, 0x100, EO_SHR, 8}, {EO_DIV, sc, 4, EO_DIV, 4},
        {EO_DIV, i, 2, EO_DIV, 2},  {EO_MOD, u, 16, EO_AND, 15},   {EO_MOD, i, 16, EO_MOD, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.var->name) + (c.op == EO_DIV ? " / " : " % ") + std::to_string(c.divisor));
        // The variable's own type is used for the read, the divisor and the node, so the
        // signedness that decides between shift and division comes from the symbol alone.
        TypeRec *t = c.var->type;
        n = Bin(c.op, StaticVar(c.var), Const(c.divisor, t), t);
        FoldExpression(&n, false);
        ASSERT_EQ(n->op, c.folded);
        // For u / 0x100 the right operand becomes the count 8, and for u % 16 the mask 15. The
        // rows that are not reduced must keep their divisor here.
        EXPECT_EQ(n->right->value, c.right);
        ResetExprPool();
    }
}

// x = x + y becomes x += y, which names the target once. The target has to be the left operand of
// the operation.
TEST_F(FoldTest, AssignmentOfAnOperationOnTheTargetBecomesCompound) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    Symbol *y = MakeTestSymbol("y", IntType, SC_STATIC, MS_DATA);
    ExprNode *n = Bin(EO_ASSIGN, StaticVar(x), Bin(EO_ADD, StaticVar(x), StaticVar(y), IntType), IntType);
    FoldExpression(&n, false);
    ASSERT_EQ(n->op, EO_ADDASN);
    // The right operand is the read of y and its left child the address node that carries the
    // symbol, so this shows that the read of x was the operand removed.
    EXPECT_EQ(n->right->left->sym, y);
    n = Bin(EO_ASSIGN, StaticVar(x), Bin(EO_ADD, StaticVar(y), StaticVar(x), IntType), IntType);
    FoldExpression(&n, false);
    // y + x equals x + y, yet the assignment keeps its form: the match does not try the operands
    // in swapped order.
    EXPECT_EQ(n->op, EO_ASSIGN);
}

// When one byte of the constant leaves its half of the int unchanged, the operation is done on the
// other byte alone. That neutral byte is 0x00 for OR and XOR and 0xFF for AND.
TEST_F(FoldTest, IntOperationsOnStaticsShrinkToOneByte) {
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    struct Case {
        uint8_t op;
        uint32_t c;
        // Ints are laid out with the high byte first, so offset 0 is the high byte and offset 1
        // the low byte. 0x0300 affects the high byte, giving offset 0 and part 0x03; 0xFFF0
        // affects the low byte, giving offset 1 and part 0xF0.
        uint32_t offset;
        uint32_t part;
    };
    const Case cases[] = {{EO_ORASN, 0x10, 1, 0x10},
                          {EO_XORASN, 0x0300, 0, 0x03},
                          {EO_ANDASN, 0xFFF0, 1, 0xF0},
                          {EO_ANDASN, 0x0FFF, 0, 0x0F}};
    for (const Case &c : cases) {
        ResetExprPool();
        ExprNode *n = Bin(c.op, StaticVar(i), Const(c.c, IntType), IntType);
        FoldExpression(&n, false);
        ASSERT_EQ(n->op, c.op);
        EXPECT_EQ(n->type, UCharType);
        // The offset sits in the address node under the read of the target. It must move along
        // with the type, or the byte operation would hit the wrong half of the int.
        EXPECT_EQ(n->left->left->value, c.offset);
        EXPECT_EQ(n->right->value, c.part);
    }
    // |= 0x1234 needs both bytes.
    ExprNode *n = Bin(EO_ORASN, StaticVar(i), Const(0x1234, IntType), IntType);
    FoldExpression(&n, false);
    // Neither 0x12 nor 0x34 is neutral for OR, so the operation must keep its int type.
    EXPECT_EQ(n->type, IntType);
}

TEST_F(FoldTest, ControllingExpressionMustNotBeVoid) {
    StartCapture();
    ExprNode *n = CallOf(VoidType);
    // The true argument marks the tree as a controlling expression, which adds the check that its
    // type is not void.
    FoldExpression(&n, true);
    EXPECT_NE(EndCapture().find("C218"), std::string::npos);
}

TEST_F(FoldTest, ConditionalAndLogicalWithConstantConditions) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    ExprNode *a = StaticVar(x), *b = Const(5, IntType);
    // A conditional keeps its condition on the left and both alternatives in an EO_SEQ on the
    // right, the true one first. Condition 0 therefore selects b, and the node itself takes the
    // place of the whole tree.
    ExprNode *n = Bin(EO_COND, Const(0, IntType), Bin(EO_SEQ, a, b, IntType), IntType);
    FoldTree(&n);
    EXPECT_EQ(n, b);
    n = Bin(EO_ANDAND, Const(0, IntType), StaticVar(x), IntType);
    FoldTree(&n);
    EXPECT_EQ(n->op, EO_CONST);
    // The left operand 0 settles the && without x being evaluated, so dropping the read of x loses
    // nothing.
    EXPECT_EQ(n->value, 0u);
}

// Checks the values the evaluators hand back as well as their messages. After an error they still
// return a number, so the caller needs no separate failure path.
TEST_F(FoldTest, ConstantValueEvaluators) {
    StartCapture();
    // The long constant is cut to its low 16 bits, 0x2345, and the loss of the leading 1 is what
    // triggers the warning.
    EXPECT_EQ(ConstantValue16(Const(0x12345, LongType)), 0x2345);
    std::string out = EndCapture();
    EXPECT_NE(out.find("WARNING C219"), std::string::npos);
    EXPECT_NE(out.find("long constant truncated"), std::string::npos);
    EXPECT_EQ(ConstantValue16(Const(0x1234, IntType)), 0x1234);
    // The int pattern 0xFFFF is -1, so widening it to 32 bits copies the sign: 0xFFFFFFFF, not
    // 0x0000FFFF.
    EXPECT_EQ(ConstantValue32(Const(0xFFFF, IntType)), 0xFFFFFFFFu);

    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    StartCapture();
    // A read of a variable is no constant: it is reported as C221 and 1 is returned. An address
    // and a float constant, tested next, get C220 and the same substitute value.
    EXPECT_EQ(ConstantValue16(StaticVar(x)), 1);
    EXPECT_NE(EndCapture().find("C221"), std::string::npos);
    StartCapture();
    EXPECT_EQ(ConstantValue32(StaticVar(x)->left), 1u);
    EXPECT_NE(EndCapture().find("C220"), std::string::npos);
    StartCapture();
    EXPECT_EQ(ConstantValue32(Const(FloatToBits(1.0f), FloatType)), 1u);
    EXPECT_NE(EndCapture().find("C220"), std::string::npos);
    // Once an expression error is already flagged, the substitute value for a non-constant is 0
    // instead of 1.
    ExprErrorFlag = true;
    EXPECT_EQ(ConstantValue16(StaticVar(x)), 0);
}

// The test returns the operator of the tree's root and leaves its verdict in InitConstFlag. The
// verdict goes from true to false and back to true here, so each call must set the flag afresh.
TEST_F(FoldTest, InitialiserConstantTestStopsAtMemoryReads) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    EXPECT_EQ(InitialiserConstantTest(Bin(EO_ADD, Const(1, IntType), Const(2, IntType), IntType)), EO_ADD);
    EXPECT_TRUE(InitConstFlag);
    InitialiserConstantTest(Bin(EO_ADD, StaticVar(x), Const(2, IntType), IntType));
    EXPECT_FALSE(InitConstFlag);
    // Taking the address of x reads no memory, so it qualifies as an initialiser constant although
    // the value of x does not.
    InitialiserConstantTest(MakeUnary(EO_ADDROF, StaticVar(x)->left));
    EXPECT_TRUE(InitConstFlag);
}

// In C, -c is an int that may be negative, so dividing it as an unsigned byte gives another
// result: for c = 1 and d = 2, -1 / 2 is 0, while 255 / 2 is 127. An explicit cast to int exposes
// the difference, so the division and its operands are retyped.
TEST_F(FoldTest, ByteDivisionOfANegationIsDoneInInt) {
    Symbol *c = MakeTestSymbol("c", UCharType, SC_STATIC, MS_DATA);
    Symbol *d = MakeTestSymbol("d", UCharType, SC_STATIC, MS_DATA);
    for (uint8_t op : {EO_DIV, EO_MOD}) {
        ExprNode *neg = MakeUnary(EO_NEG, StaticVar(c));
        ExprNode *div = Bin(op, neg, StaticVar(d), UCharType);
        ExprNode *cast = MakeUnary(EO_CONV, div);
        cast->type = IntType;
        cast->vkind = TK_INT;
        // The code packs the kind converted from into the high byte and the kind converted to into
        // the low byte, the same layout as TC_INT << 8 | TC_PTR further down.
        cast->code = 0x0304;
        // This qualifier marks the conversion as written in the source. Without it the division
        // under it is left in bytes, as the next test shows.
        cast->qual |= kQualFixed;
        RetypeByteDivisions(cast);
        // The source half has to follow the division's new type. Both halves are now equal, as int
        // is converted to int.
        EXPECT_EQ(cast->code, 0x0404);
        EXPECT_EQ(div->type, IntType);
        EXPECT_EQ(neg->type, IntType);
        // The widening goes below the negation, onto the variable itself. Negating in the byte
        // first and widening afterwards would already have lost the sign.
        ASSERT_EQ(neg->left->op, EO_CONV);
        EXPECT_EQ(neg->left->type, IntType);
        ASSERT_EQ(div->right->op, EO_CONV);
        EXPECT_EQ(div->right->type, IntType);
    }
}

// The counterpart of the previous test. Without a negation the byte quotient equals the int
// quotient, for instance 250 / 3 is 83 either way, so the cheaper byte division can stay.
TEST_F(FoldTest, ByteDivisionWithoutNegationOrCastStaysInBytes) {
    Symbol *c = MakeTestSymbol("c", UCharType, SC_STATIC, MS_DATA);
    ExprNode *div = Bin(EO_DIV, StaticVar(c), Const(3, UCharType), UCharType);
    ExprNode *cast = MakeUnary(EO_CONV, div);
    cast->type = IntType;
    cast->vkind = TK_INT;
    cast->code = 0x0304;
    cast->qual |= kQualFixed;
    RetypeByteDivisions(cast);
    EXPECT_EQ(cast->code, 0x0304);
    EXPECT_EQ(div->type, UCharType);
    // Implicit (not written) conversion over a negated division: left alone too.
    ExprNode *neg = MakeUnary(EO_NEG, StaticVar(c));
    ExprNode *div2 = Bin(EO_DIV, neg, Const(3, UCharType), UCharType);
    ExprNode *conv = MakeUnary(EO_CONV, div2);
    conv->type = IntType;
    conv->code = 0x0304;
    RetypeByteDivisions(conv);
    EXPECT_EQ(div2->type, UCharType);
}

// The comparison is passed as the root here, with no cast above it. For c = 0, !c is 1 and its
// negation is -1 in int but 255 in an unsigned char, so both the negation and the NOT under it
// have to be done in int.
TEST_F(FoldTest, ComparedByteNegationAndItsNotBecomeInt) {
    Symbol *c = MakeTestSymbol("c", UCharType, SC_STATIC, MS_DATA);
    ExprNode *no = MakeUnary(EO_NOT, StaticVar(c));
    no->type = UCharType;
    ExprNode *neg = MakeUnary(EO_NEG, no);
    neg->type = UCharType;
    ExprNode *eq = Bin(EO_EQ, neg, Const(1, UCharType), CharType);
    RetypeByteDivisions(eq);
    EXPECT_EQ(neg->type, IntType);
    EXPECT_EQ(no->type, IntType);
}

TEST_F(FoldTest, PointerPlusZeroInAnInitialiserIsAnAddress) {
    Symbol *p = MakeTestSymbol("p", GenericPtrType, SC_STATIC, MS_DATA);
    ExprNode *sum = Bin(EO_ADD, StaticVar(p), Const(0, IntType), GenericPtrType);
    // Remembered before the fold, because FoldTree may replace what sum points to.
    ExprNode *value = sum->left;
    // While this flag is set, p + 0 must become an EO_ADDROF node over the old operand with the
    // sum's pointer type. Clearing it right after the fold lets the second half show the ordinary
    // identity, which returns the operand itself.
    ReadingInitialiser = true;
    FoldTree(&sum);
    ReadingInitialiser = false;
    ASSERT_EQ(sum->op, EO_ADDROF);
    EXPECT_EQ(sum->left, value);
    EXPECT_EQ(sum->type, GenericPtrType);

    ExprNode *plain = Bin(EO_ADD, StaticVar(p), Const(0, IntType), GenericPtrType);
    value = plain->left;
    FoldTree(&plain);
    EXPECT_EQ(plain, value);
}

// An object's address is never null, so == and != against a null constant can be decided at
// compile time with the address on either side.
TEST_F(FoldTest, AnObjectsAddressComparedWithNullIsDecided) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_XDATA);
    Symbol *p = MakeTestSymbol("p", GenericPtrType, SC_STATIC, MS_DATA);
    auto address = [&] {
        // Each call makes a new EO_ADDROF over a new address node, so no tree shares nodes with
        // the one folded before it.
        ExprNode *a = MakeUnary(EO_ADDROF, StaticVar(x)->left);
        a->type = GenericPtrType;
        a->vkind = TK_PTR;
        return a;
    };
    const struct {
        const char *what;
        uint8_t op;
        bool addressLeft;
        uint32_t expect;
    } cases[] = {
        {"&x != 0", EO_NE, true, 1},
        {"0 != &x", EO_NE, false, 1},
        {"&x == 0", EO_EQ, true, 0},
        {"0 == &x", EO_EQ, false, 0},
    };
    for (const auto &c : cases) {
        ExprNode *null = Const(0, GenericPtrType);
        ExprNode *rel = c.addressLeft ? Bin(c.op, address(), null, CharType) : Bin(c.op, null, address(), CharType);
        FoldTree(&rel);
        ASSERT_EQ(rel->op, EO_CONST) << c.what;
        EXPECT_EQ(rel->value, c.expect) << c.what;
        // The relation was built with CharType, but the constant that replaces it is an int, as a
        // C comparison yields.
        EXPECT_EQ(rel->type, IntType) << c.what;
    }
    // A pointer variable may hold null: its comparison stays.
    ExprNode *rel = Bin(EO_EQ, StaticVar(p), Const(0, GenericPtrType), CharType);
    FoldTree(&rel);
    EXPECT_EQ(rel->op, EO_EQ);
}

// An indirection through a static array's address plus an index expression, as the subscript
// semantics build it.
ExprNode *IndexedRead(ExprNode *base, ExprNode *index) {
    ExprNode *deref = MakeUnary(EO_DEREF, Bin(EO_ADD, base, index, base->type));
    // The element is a char, so the index needs no scaling and a constant in the index equals the
    // byte offset it adds.
    deref->type = CharType;
    deref->vkind = TK_CHAR;
    return deref;
}

// A constant inside an index can be added to the array's address at compile time, which leaves a
// simpler index to compute at run time. The rows show how it passes through sums, differences,
// negation and multiplication, and where it has to stay.
TEST_F(FoldTest, ConstantPartsOfAnIndexMoveIntoTheBaseOffset) {
    Symbol *a = MakeTestSymbol("a", CharType, SC_STATIC, MS_XDATA);
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    Symbol *l = MakeTestSymbol("l", LongType, SC_STATIC, MS_DATA);
    auto plus = [&](uint32_t c) { return Bin(EO_ADD, StaticVar(i), Const(c, IntType), IntType); };
    // The qualifier marks the byte subtraction as an explicit one, which must wrap within the
    // byte: for i = 0 it gives 255, an element after the base, while moving -1 into the offset
    // would address the byte before it.
    ExprNode *fixedByteSub = Bin(EO_SUB, StaticVar(i), Const(1, UCharType), UCharType);
    fixedByteSub->qual = kQualFixed;
    struct Case {
        const char *what;
        ExprNode *index;
        uint32_t offset; // the base's offset afterwards
        uint8_t indexOp; // the top operator of what stays of the index
    } cases[] = {
        {"a[i + 3]", plus(3), 3, EO_VALUE},
        {"a[i - 2]", Bin(EO_SUB, StaticVar(i), Const(2, IntType), IntType), 0xFFFE, EO_VALUE},
        {"a[(i + 3) * 2]", Bin(EO_MUL, plus(3), Const(2, IntType), IntType), 6, EO_MUL},
        {"a[-(i + 1)]", MakeUnary(EO_NEG, plus(1)), 0xFFFF, EO_NEG},
        {"a[(i + 1) + (i + 2)]", Bin(EO_ADD, plus(1), plus(2), IntType), 3, EO_ADD},
        {"a[5 - i]: a constant minuend stays", Bin(EO_SUB, Const(5, IntType), StaticVar(i), IntType), 0, EO_SUB},
        {"explicit unsigned char subtraction stays", fixedByteSub, 0, EO_SUB},
        {"a[l + 70000L] in 32 bits", Bin(EO_ADD, StaticVar(l), Const(70000, LongType), LongType), 70000, EO_VALUE},
    };
    // The offsets follow the operators the constant crosses: (i + 3) * 2 contributes 3 * 2 = 6,
    // -(i + 1) contributes -1 as 0xFFFF, and (i + 1) + (i + 2) contributes 1 + 2 = 3. The long
    // index keeps 70000 whole, where 16 bits would leave 4464.
    for (Case &c : cases) {
        // A new base for each row, as the fold adds to the offset in place and a shared node would
        // accumulate the constants of earlier rows.
        ExprNode *base = StaticVar(a)->left;
        ExprNode *n = IndexedRead(base, c.index);
        FoldConstantSubtrees(&n);
        ASSERT_EQ(n->op, EO_DEREF) << c.what;
        EXPECT_EQ(base->value, c.offset) << c.what;
        ASSERT_EQ(n->left->op, EO_ADD) << c.what;
        // The base node has to stay the left operand of the address sum, and what is left of the
        // index stays on its right.
        EXPECT_EQ(n->left->left, base) << c.what;
        EXPECT_EQ(n->left->right->op, c.indexOp) << c.what;
    }
    // What stays of (i + 3) * 2 is i * 2.
    ExprNode *base = StaticVar(a)->left;
    ExprNode *n = IndexedRead(base, Bin(EO_MUL, plus(3), Const(2, IntType), IntType));
    // Set beforehand so that the check at the end proves FoldConstantSubtrees cleared it for this
    // tree, which reads i from memory.
    InitConstFlag = true;
    FoldConstantSubtrees(&n);
    EXPECT_EQ(n->left->right->left->op, EO_VALUE);
    EXPECT_EQ(n->left->right->right->value, 2u);
    EXPECT_FALSE(InitConstFlag);
    EXPECT_EQ(ErrorCount, 0);
}

// A pointer variable has no static offset that could absorb constants. The constant of the left
// side therefore moves over to the right, where it is merged with the one already there.
TEST_F(FoldTest, WithoutABaseBothSidesOfTheAddressSumCombineOnTheRight) {
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    // A one-byte pointer into IDATA. Its combined constant is expected as an unsigned char,
    // whereas the generic pointer rows without a chain expect an int.
    TypeRec *idataPtr = NewType(TK_PTR, 1, CharType);
    idataPtr->space = MS_IDATA;
    struct Case {
        const char *what;
        TypeRec *pointer;
        uint8_t op;        // the address operator
        bool chain;        // the right is (7 - i) rather than (i + 3)
        uint8_t rightOp;   // afterwards
        // In (p + 2) - (i + 3) the right side becomes i - 0xFFFF, which is i + 1 in 16 bits, and p
        // - (i + 1) is the original value. In (p + 2) - (7 - i) it becomes 5 - i, because the 2 is
        // subtracted from the 7.
        uint32_t constant; // the combined constant
        TypeRec **constantType;
    } cases[] = {
        {"(p + 2) + (i + 3)", GenericPtrType, EO_ADD, false, EO_ADD, 5, &IntType},
        {"(p + 2) - (i + 3)", GenericPtrType, EO_SUB, false, EO_SUB, 0xFFFF, &IntType},
        {"idata (q + 2) + (i + 3)", idataPtr, EO_ADD, false, EO_ADD, 5, &UCharType},
        {"(p + 2) + (7 - i)", GenericPtrType, EO_ADD, true, EO_SUB, 9, &IntType},
        {"(p + 2) - (7 - i)", GenericPtrType, EO_SUB, true, EO_SUB, 5, &IntType},
    };
    for (const Case &c : cases) {
        Symbol *p = MakeTestSymbol("p", c.pointer, SC_STATIC, MS_DATA);
        ExprNode *pv = StaticVar(p);
        ExprNode *left = Bin(EO_ADD, pv, Const(2, IntType), c.pointer);
        ExprNode *right = c.chain ? Bin(EO_SUB, Const(7, IntType), StaticVar(i), IntType)
                                  : Bin(EO_ADD, StaticVar(i), Const(3, IntType), IntType);
        ExprNode *n = MakeUnary(EO_DEREF, Bin(c.op, left, right, c.pointer));
        n->type = CharType;
        FoldConstantSubtrees(&n);
        ExprNode *address = n->left;
        EXPECT_EQ(address->op, c.op) << c.what;
        // The left side must be the bare read of p again; a remaining + 2 would count that
        // constant twice.
        EXPECT_EQ(address->left, pv) << c.what;
        ASSERT_EQ(address->right->op, c.rightOp) << c.what;
        // In the chain rows the constant is the minuend and so the left operand of the difference;
        // in the other rows it is on the right.
        ExprNode *constant = c.chain ? address->right->left : address->right->right;
        ASSERT_EQ(constant->op, EO_CONST) << c.what;
        EXPECT_EQ(constant->value, c.constant) << c.what;
        if (!c.chain) {
            EXPECT_EQ(constant->type, *c.constantType) << c.what;
            // The right's own constant went into the combined one.
            EXPECT_EQ(address->right->left->op, EO_VALUE) << c.what;
        }
    }
}

// The constant inside a sum or difference is merged with the constant outside it, and the merged
// one stays on the side given by constantLeft. No address is involved here.
TEST_F(FoldTest, ConstantPartsOfNumberSumsJoinTheConstantSide) {
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    Symbol *c = MakeTestSymbol("c", CharType, SC_STATIC, MS_DATA);
    auto iPlus3 = [&] { return Bin(EO_ADD, StaticVar(i), Const(3, IntType), IntType); };
    struct Case {
        const char *what;
        ExprNode *tree;
        uint8_t op;        // afterwards
        bool constantLeft; // where the constant is afterwards
        uint32_t constant;
    } cases[] = {
        {"(i + 3) + 5 is i + 8", Bin(EO_ADD, iPlus3(), Const(5, IntType), IntType), EO_ADD, false, 8},
        {"(i + 3) - 5 is i + (-2)", Bin(EO_SUB, iPlus3(), Const(5, IntType), IntType), EO_ADD, false, 0xFFFE},
        {"10 - (i + 3) is 7 - i", Bin(EO_SUB, Const(10, IntType), iPlus3(), IntType), EO_SUB, true, 7},
        {"10 + (i + 3) is 13 + i", Bin(EO_ADD, Const(10, IntType), iPlus3(), IntType), EO_ADD, true, 13},
        {"(2 + i) - 5 is (-3) + i",
         Bin(EO_SUB, Bin(EO_ADD, Const(2, IntType), StaticVar(i), IntType), Const(5, IntType), IntType), EO_ADD, true,
         0xFFFD},
        {"(2 - i) - 5 is (-3) - i",
         Bin(EO_SUB, Bin(EO_SUB, Const(2, IntType), StaticVar(i), IntType), Const(5, IntType), IntType), EO_SUB, true,
         0xFFFD},
        {"char (1 + c) - 2 in 8 bits",
         Bin(EO_SUB, Bin(EO_ADD, Const(1, CharType), StaticVar(c), CharType), Const(2, CharType), CharType), EO_ADD,
         true, 0xFF},
    };
    // The constant parts move after the narrowing has typed every operation.
    FoldPass = FP_NARROWED;
    // The merged constant is computed in the width of the operation: 10 - (i + 3) gives 10 - 3 =
    // 7, (2 - i) - 5 gives -3 as 0xFFFD, and the char row gives 1 - 2 = -1 as the byte 0xFF.
    for (const Case &k : cases) {
        ExprNode *n = k.tree;
        FoldConstantSubtrees(&n);
        ASSERT_EQ(n->op, k.op) << k.what;
        ExprNode *constant = k.constantLeft ? n->left : n->right;
        ExprNode *other = k.constantLeft ? n->right : n->left;
        ASSERT_EQ(constant->op, EO_CONST) << k.what;
        EXPECT_EQ(constant->value, k.constant) << k.what;
        // The other operand has to be the plain variable read, which shows that the inner
        // operation is gone and its constant was not left behind.
        EXPECT_EQ(other->op, EO_VALUE) << k.what;
    }
    // The float case below runs in the build pass again, not in the narrowed state the rows above
    // needed.
    FoldPass = FP_BUILD;
    // Float constants are no address parts: (f + 1.0) + 2.0 keeps both.
    Symbol *f = MakeTestSymbol("f", FloatType, SC_STATIC, MS_DATA);
    ExprNode *inner = Bin(EO_ADD, StaticVar(f), Const(0x3F800000u, FloatType), FloatType);
    ExprNode *n = Bin(EO_ADD, inner, Const(0x40000000u, FloatType), FloatType);
    FoldConstantSubtrees(&n);
    // Float sums must not be regrouped, since rounding happens after every step: with f = 16777216
    // in single precision, (f + 1) + 2 gives 16777218 but f + 3 gives 16777220.
    EXPECT_EQ(n->left, inner);
    EXPECT_EQ(inner->right->value, 0x3F800000u);
}

// With contiguousRom set, the index constant that would otherwise move into the base stays where
// it was written: the offset remains 0 and i + 3 is still added at run time.
TEST_F(FoldTest, ContiguousRomKeepsAddressParts) {
    Symbol *a = MakeTestSymbol("a", CharType, SC_STATIC, MS_XDATA);
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    Opt.contiguousRom = 1;
    ExprNode *base = StaticVar(a)->left;
    ExprNode *n = IndexedRead(base, Bin(EO_ADD, StaticVar(i), Const(3, IntType), IntType));
    FoldConstantSubtrees(&n);
    EXPECT_EQ(base->value, 0u);
    EXPECT_EQ(n->left->right->op, EO_ADD);
}

// Calls FoldPointerByteDifference directly, which handles byte differences added to an XDATA
// address and (x - c1) + c2 sums. The same rewrites are tested through FoldExpression further
// down.
TEST_F(FoldTest, PointerByteDifferencesInContiguousRom) {
    Symbol *a = MakeTestSymbol("a", CharType, SC_STATIC, MS_XDATA);
    Symbol *u = MakeTestSymbol("u", UCharType, SC_STATIC, MS_DATA);
    Symbol *w = MakeTestSymbol("w", UCharType, SC_STATIC, MS_DATA);
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    Symbol *c = MakeTestSymbol("c", CharType, SC_STATIC, MS_DATA);
    TypeRec *xdataGeneric = NewType(TK_PTR, 3, CharType);
    xdataGeneric->space = MS_XDATA;
    // Wraps a byte difference in the int-to-pointer conversion that an index into an XDATA array
    // carries, the shape the fold looks for.
    auto widened = [&](ExprNode *difference) {
        ExprNode *conv = MakeUnary(EO_CONV, difference);
        conv->type = xdataGeneric;
        conv->vkind = TK_PTR;
        conv->code = static_cast<uint16_t>(TC_INT << 8 | TC_PTR);
        return conv;
    };
    Opt.contiguousRom = 1;

    // a + (u - w): the byte difference is added as it is.
    ExprNode *difference = Bin(EO_SUB, StaticVar(u), StaticVar(w), UCharType);
    ExprNode *base = StaticVar(a)->left;
    ExprNode *n = Bin(EO_ADD, base, widened(difference), xdataGeneric);
    FoldPointerByteDifference(&n);
    // The conversion node is removed and the very same difference node becomes the right operand.
    // With two variables there is no constant to move, so the base keeps offset 0.
    EXPECT_EQ(n->right, difference);
    EXPECT_EQ(base->value, 0u);

    // a + (u - 3): the 3 moves into a's offset.
    ExprNode *uv = StaticVar(u);
    base = StaticVar(a)->left;
    n = Bin(EO_ADD, base, widened(Bin(EO_SUB, uv, Const(3, UCharType), UCharType)), xdataGeneric);
    FoldPointerByteDifference(&n);
    EXPECT_EQ(n->right, uv);
    // The offset is a full 32-bit -3, that is 0xFFFFFFFD, not the 16-bit pattern 0xFFFD.
    EXPECT_EQ(base->value, static_cast<uint32_t>(-3));

    struct Case {
        const char *what;
        Symbol *x;
        TypeRec *type;
        uint32_t subtracted, added;
        // The sum is combined when the added constant is at least as large as the subtracted one.
        // 5 against 5 still combines and leaves + 0 at this stage, whereas 5 subtracted and 3
        // added stays as it is.
        bool combined;
        // The right constant afterwards. In the char row it is 0x120 - 0x10 = 0x110, of which 8
        // bits leave 0x10; in the row that stays it is the untouched 3.
        uint32_t result;
    } cases[] = {
        {"(i - 3) + 5 is i + 2", i, IntType, 3, 5, true, 2},
        {"(i - 5) + 5 is i + 0", i, IntType, 5, 5, true, 0},
        {"(i - 5) + 3 stays", i, IntType, 5, 3, false, 3},
        {"char (c - 0x10) + 0x120 in 8 bits", c, CharType, 0x10, 0x120, true, 0x10},
    };
    for (const Case &k : cases) {
        ExprNode *xv = StaticVar(k.x);
        n = Bin(EO_ADD, Bin(EO_SUB, xv, Const(k.subtracted, k.type), k.type), Const(k.added, k.type), k.type);
        FoldPointerByteDifference(&n);
        // A combined sum has the variable read directly on its left. One that was left alone still
        // has the subtraction node there, so comparing the pointers tells the two apart.
        EXPECT_EQ(n->left == xv, k.combined) << k.what;
        EXPECT_EQ(n->right->value, k.result) << k.what;
    }

    // Outside contiguous ROM mode nothing changes.
    Opt.contiguousRom = 0;
    n = Bin(EO_ADD, Bin(EO_SUB, StaticVar(i), Const(3, IntType), IntType), Const(5, IntType), IntType);
    FoldPointerByteDifference(&n);
    EXPECT_EQ(n->left->op, EO_SUB);
}

} // namespace

namespace {

// base + (generic XDATA pointer)(int)(byte subtraction), as an index into an XDATA array.
ExprNode *XdataIndexSum(ExprNode *base, ExprNode *difference) {
    ExprNode *conv = MakeUnary(EO_CONV, difference);
    // Conversion from int to pointer, with the source kind in the high byte and the target kind in
    // the low byte.
    conv->code = TC_INT << 8 | TC_PTR;
    conv->type = GenericPtrType;
    conv->vkind = TK_PTR;
    // GenericPtrType is shared and names no memory space here, so XDATA is recorded on the
    // conversion node itself, and on the sum below as well.
    conv->vspace = MS_XDATA;
    ExprNode *sum = Bin(EO_ADD, base, conv, GenericPtrType);
    sum->vspace = MS_XDATA;
    return sum;
}

} // namespace

// Runs the whole FoldExpression instead of the single step, to check that the other passes keep
// the byte difference in the form the step needs and do not undo its result.
TEST_F(FoldTest, ContiguousRomByteIndexDifferenceMovesIntoTheStaticBase) {
    Symbol *a = MakeTestSymbol("a", CharType, SC_STATIC, MS_XDATA);
    Symbol *i = MakeTestSymbol("i", UCharType, SC_STATIC, MS_DATA);
    Symbol *j = MakeTestSymbol("j", UCharType, SC_STATIC, MS_DATA);
    Opt.contiguousRom = 1;
    ExprNode *base = StaticVar(a)->left;
    // A starting offset other than 0 shows that the constant is combined with the existing offset
    // rather than replacing it: 10 - 3 is 7.
    base->value = 10;
    ExprNode *n = XdataIndexSum(base, Bin(EO_SUB, StaticVar(i), Const(3, UCharType), UCharType));
    FoldExpression(&n, false);
    ASSERT_EQ(n->op, EO_ADD);
    EXPECT_EQ(n->left->op, EO_STATICADDR);
    EXPECT_EQ(n->left->value, 7u);
    // What remains on the right is the bare read of i, with neither the subtraction nor the
    // pointer conversion around it.
    EXPECT_EQ(n->right->op, EO_VALUE);
    EXPECT_EQ(n->right->left->sym, i);

    // A difference of two variables is used as the offset without its conversion.
    ResetExprPool();
    n = XdataIndexSum(StaticVar(a)->left, Bin(EO_SUB, StaticVar(i), StaticVar(j), UCharType));
    FoldExpression(&n, false);
    ASSERT_EQ(n->op, EO_ADD);
    EXPECT_EQ(n->left->value, 0u);
    EXPECT_EQ(n->right->op, EO_SUB);

    // Outside contiguous ROM mode the conversion stays and the base keeps its offset.
    ResetExprPool();
    Opt.contiguousRom = 0;
    base = StaticVar(a)->left;
    base->value = 10;
    n = XdataIndexSum(base, Bin(EO_SUB, StaticVar(i), Const(3, UCharType), UCharType));
    FoldExpression(&n, false);
    ASSERT_EQ(n->op, EO_ADD);
    EXPECT_EQ(n->left->value, 10u);
    EXPECT_EQ(n->right->op, EO_CONV);
}

// The same combination of (x - c1) + c2 as above, now through FoldExpression, where the
// surrounding passes must let the difference survive long enough to be combined.
TEST_F(FoldTest, ContiguousRomDifferencePlusALargerConstantCombines) {
    struct Case {
        const char *what;
        TypeRec **type;
        uint32_t c1, c2;
        bool combined;
        // Compared only when the row is combined, so the row that stays carries a 0 here and is
        // checked against its second constant instead.
        uint32_t result;
    };
    const Case cases[] = {
        {"int (x-3)+5", &IntType, 3, 5, true, 2},
        {"uint (x-7)+8", &UIntType, 7, 8, true, 1},
        {"uchar (x-0x10)+0xFF in 8 bits", &UCharType, 0x10, 0xFF, true, 0xEF},
        {"int (x-5)+3 stays", &IntType, 5, 3, false, 0},
    };
    for (const Case &c : cases) {
        ResetExprPool();
        Opt.contiguousRom = 1;
        Symbol *x = MakeTestSymbol("x", *c.type, SC_STATIC, MS_DATA);
        ExprNode *n =
            Bin(EO_ADD, Bin(EO_SUB, StaticVar(x), Const(c.c1, *c.type), *c.type), Const(c.c2, *c.type), *c.type);
        FoldExpression(&n, false);
        ASSERT_EQ(n->op, EO_ADD) << c.what;
        if (c.combined) {
            EXPECT_EQ(n->left->op, EO_VALUE) << c.what;
            // The smaller subtracted constant is taken from the added one in the width of the
            // type: 5 - 3 is 2, 8 - 7 is 1, and 0xFF - 0x10 is 0xEF in the unsigned char row.
            EXPECT_EQ(n->right->value, c.result) << c.what;
        } else {
            EXPECT_EQ(n->left->op, EO_SUB) << c.what;
            EXPECT_EQ(n->right->value, c.c2) << c.what;
        }
    }
    // Equal constants cancel: the sum is the variable itself.
    ResetExprPool();
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    // FoldPointerByteDifference alone would leave x + 0 here; in the full sequence the identity
    // for adding zero removes that as well.
    ExprNode *n = Bin(EO_ADD, Bin(EO_SUB, StaticVar(x), Const(7, IntType), IntType), Const(7, IntType), IntType);
    FoldExpression(&n, false);
    EXPECT_EQ(n->op, EO_VALUE);
}

namespace {

// An unsigned char subtraction that the first passes leave (an explicit one, or any in contiguous
// ROM mode) whose subtrahend folds to a negative 16-bit constant only late: at the root it becomes
// the addition of the negated constant, so that u - (-2) adds 2. A subtrahend that is no negative
// number stays.
TEST_F(FoldTest, RootByteSubtractionOfANegativeConstantAddsItsNegation) {
    Symbol *u = MakeTestSymbol("u", UCharType, SC_STATIC, MS_DATA);
    struct Case {
        const char *what;
        bool rom, fixed;
    };
    // The byte subtraction survives the first passes if it is explicit, if contiguous ROM mode is
    // on, or both. These are the three combinations the late rewrite has to handle.
    for (const Case &c : {Case{"explicit", false, true}, Case{"contiguous ROM", true, false},
                          Case{"explicit, contiguous ROM", true, true}}) {
        Opt.contiguousRom = c.rom;
        // The subtrahend is built as a negation and not as a finished constant, so that it turns
        // into a negative number only during the fold.
        ExprNode *n = Bin(EO_SUB, StaticVar(u), MakeUnary(EO_NEG, Const(2, UCharType)), UCharType);
        if (c.fixed) n->qual |= kQualFixed;
        FoldExpression(&n, false);
        EXPECT_EQ(n->op, EO_ADD) << c.what;
        ASSERT_EQ(n->right->op, EO_CONST) << c.what;
        EXPECT_EQ(n->right->value, 2u) << c.what;
        ResetExprPool();

        // 5 is no negative number, so the subtraction must stay in all three combinations and its
        // constant must not be negated.
        n = Bin(EO_SUB, StaticVar(u), Const(5, UCharType), UCharType);
        if (c.fixed) n->qual |= kQualFixed;
        FoldExpression(&n, false);
        EXPECT_EQ(n->op, EO_SUB) << c.what;
        EXPECT_EQ(n->right->value, 5u) << c.what;
        ResetExprPool();
    }
}

} // namespace
