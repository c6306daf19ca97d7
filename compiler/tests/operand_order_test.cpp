// Which operand of a two-operand operator is evaluated first: the cost rules for MODE2
// comparisons and subtractions against XDATA, LONG/FLOAT operands in HDATA, and scaled offsets;
// and the far-pointer mark of a comparison.
#include <string>

#include "expressions/expr_nodes.h"
#include "expressions/type_columns.h"
#include "tests/expr_test_support.h"
#include "tripdump_format.h"
#include "triples/function_entry.h"
#include "triples/triple_gen.h"
#include "triples/triple_store.h"

namespace {

// Builds two-operand expression trees over static variables in chosen memory spaces and checks the
// triples generated from them. Each test opens a function, passes its tree through AssignColumns
// and GenExprStatement, then closes the function. The order tests search the dumped text for the
// space loaded first, while the far-pointer test reads the compare triple directly. Opening must
// come before closing, because both work on the shared Function symbol.
class OperandOrderTest : public ExprLayerTest {
  protected:
    void OpenFunction() {
        Symbol *h = MakeTestSymbol("h", NewType(TK_PROC, 0, VoidType), SC_PUBLIC, MS_CODE);
        h->srcLine = 1;
        Function = h;
        BeginFunctionTriples(h);
    }
    std::string CloseAndDump() {
        EndFunctionTriples(Function);
        return FormatIntermediate(WorkFileBytes());
    }
    Symbol *Function = nullptr;
};

// The left operand is always a and the right one b. Their spaces differ in every case, so the
// space of the first load tells which operand was evaluated first.
struct OrderCase {
    const char *name;
    uint8_t mode2;
    uint8_t op;
    // Points at the global type variable, which is read in the test body and not while the case
    // table is built.
    TypeRec **type;
    uint8_t leftSpace;
    uint8_t rightSpace;
    const char *firstLoad; // space of the operand loaded first
};

class OperandOrder : public OperandOrderTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(OperandOrder, CostDecidesTheFirstOperand) {
    const OrderCase &c = GetParam();
    Opt.mode2 = c.mode2;
    Symbol *a = MakeTestSymbol("a", *c.type, SC_STATIC, c.leftSpace);
    Symbol *b = MakeTestSymbol("b", *c.type, SC_STATIC, c.rightSpace);
    OpenFunction();
    // A subtraction yields its operands' type, a relation yields int.
    ExprNode *e = Bin(c.op, StaticVar(a), StaticVar(b), c.op == EO_SUB ? *c.type : IntType);
    if (c.op != EO_SUB) e->SetOperandKind((*c.type)->kind); // a relation records its operands' kind
    GenExprStatement(AssignColumns(e), 1);
    const std::string dump = CloseAndDump();
    const size_t first = dump.find(" LOAD ");
    ASSERT_NE(first, std::string::npos) << dump;
    // The search stops at the end of the first load's line, otherwise the other operand's load
    // could satisfy it.
    const size_t end = dump.find('\n', first);
    EXPECT_NE(dump.substr(first, end - first).find(std::string("space=") + c.firstLoad), std::string::npos) << dump;
    Opt.mode2 = 0;
}

// With IDATA on the left and XDATA on the right, an int == loads XDATA first when mode2 is 0 and
// IDATA first when it is 1. A long == under mode2 1 still loads XDATA first.
INSTANTIATE_TEST_SUITE_P(
    Triples, OperandOrder,
    testing::Values(OrderCase{"EqualCostsRightFirst", 0, EO_EQ, &IntType, MS_IDATA, MS_XDATA, "XDATA"},
                    OrderCase{"Mode2EqualityAgainstXdataLeftFirst", 1, EO_EQ, &IntType, MS_IDATA, MS_XDATA, "IDATA"},
                    OrderCase{"Mode2SubtractionAgainstXdataLeftFirst", 1, EO_SUB, &IntType, MS_IDATA, MS_XDATA,
                              "IDATA"},
                    OrderCase{"Mode2LongsKeepTheirCosts", 1, EO_EQ, &LongType, MS_IDATA, MS_XDATA, "XDATA"},
                    OrderCase{"HdataLongMinuendFirst", 0, EO_SUB, &LongType, MS_HDATA, MS_XDATA, "HDATA"},
                    OrderCase{"XdataLongMinuendAfter", 0, EO_SUB, &LongType, MS_IDATA, MS_XDATA, "XDATA"}),
    [](const testing::TestParamInfo<OrderCase> &i) { return std::string(i.param.name); });

TEST_F(OperandOrderTest, ScaledOffsetInAnAdditionCostsNothing) {
    Symbol *i = MakeTestSymbol("i", UIntType, SC_STATIC, MS_IDATA);
    Symbol *j = MakeTestSymbol("j", UIntType, SC_STATIC, MS_XDATA);
    OpenFunction();
    ExprNode *product = Bin(EO_MUL, StaticVar(i), Const(2, UIntType), UIntType);
    ExprNode *sum = AssignColumns(Bin(EO_ADD, product, StaticVar(j), UIntType));
    // Set after AssignColumns, directly on the sum and its product, to give the scaled offset
    // form.
    sum->vkind = TC_OFFS;
    sum->left->vkind = TC_OFFS;
    GenExprStatement(sum, 1);
    const std::string dump = CloseAndDump();
    // The product would cost more than j; as a scaled offset it costs 0 and j comes first.
    const size_t xdata = dump.find("space=XDATA"), idata = dump.find("space=IDATA");
    ASSERT_NE(xdata, std::string::npos) << dump;
    EXPECT_LT(xdata, idata) << dump;
}

// Both pointer types are 3 bytes wide and point to char; only the HDATA space set on one separates
// them.
TEST_F(OperandOrderTest, ComparisonOfFarPointersIsMarked) {
    TypeRec *far = NewType(TK_PTR, 3, CharType);
    far->space = MS_HDATA;
    TypeRec *generic = NewType(TK_PTR, 3, CharType);
    struct Case {
        TypeRec *type;
        bool marked;
    } cases[] = {{far, true}, {generic, false}};
    for (const Case &c : cases) {
        Symbol *p = MakeTestSymbol("p", c.type, SC_STATIC, MS_DATA);
        Symbol *q = MakeTestSymbol("q", c.type, SC_STATIC, MS_DATA);
        OpenFunction();
        ExprNode *e = Bin(EO_EQ, StaticVar(p), StaticVar(q), IntType);
        e->SetOperandKind(TK_PTR);
        Triple *cmp = GenExprStatement(AssignColumns(e), 0);
        ASSERT_EQ(cmp->op, TO_CMP);
        EXPECT_EQ((cmp->flags4 & kFlags4FarPointer) != 0, c.marked);
        // Ends this function so the next case can open its own; the dump is dropped.
        CloseAndDump();
    }
}

} // namespace
