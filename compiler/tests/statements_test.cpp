// Statements: switch tables, enclosing-statement checks, returns, no-effect warnings and the
// statement stack limit.
#include "base/diagnostics.h"
#include "base/source_position.h"
#include "expressions/expr_nodes.h"
#include "parser/statements.h"
#include "symbols/open_function.h"
#include "tests/expr_test_support.h"
#include "tripdump_format.h"
#include "triples/function_entry.h"
#include "triples/triple_store.h"

#include <unistd.h>

namespace {

// Tests drive the statement layer directly, without a parser: OpenFunction sets up the function
// and its outer block, the test issues statement calls, and CloseFunction completes the work file
// that the dump is taken from. The calls communicate through globals such as Func, BreakLabel and
// ContinueLabel, so their order matters.
class StatementsTest : public ExprLayerTest {
  protected:
    void SetUp() override {
        ExprLayerTest::SetUp();
        // The statement stack is global; entries left by an earlier test would count as enclosing
        // statements here.
        ResetStatementStack();
    }
    // The symbol is named "h" whatever the test calls its variable. The return type decides which
    // return diagnostics apply, so it is set before any statement is issued.
    Symbol *OpenFunction(TypeRec *returnType) {
        TypeRec *ft = NewType(TK_PROC, 0, returnType);
        Symbol *f = MakeTestSymbol("h", ft, SC_PUBLIC, MS_CODE);
        f->srcLine = 1;
        Func.function = f;
        SetReturnType(ft);
        // The function's body block is itself a statement on the stack. Each test ends the
        // statements it opened, and CloseFunction ends this one.
        BeginStatement(SK_BLOCK);
        return f;
    }
    // Call this with only the body block still open, since it ends exactly one statement. Tests
    // that format the work file do so after this call, once EndFunctionTriples has run.
    void CloseFunction(Symbol *f) {
        EndStatement();
        WarnMissingReturn();
        EndFunctionTriples(f);
    }
};

TEST_F(StatementsTest, SwitchCasesAreListedInAscendingOrderAfterTheBody) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    Symbol *h = OpenFunction(VoidType);
    // This value reappears in the dump as the `line=2` of the LINE triple in front of the switch.
    Func.statementLine = 2;
    // The break label is numbered first, as L1; the case labels then follow in source order: L2
    // for 3, L3 for 1 and L4 for 2.
    BeginSwitch(StaticVar(x));
    CaseStatement(Const(3, IntType));
    BreakStatement();
    CaseStatement(Const(1, IntType));
    CaseStatement(Const(2, IntType));
    // Ending the switch appends the CASE entries sorted by value, then places L1. The n field
    // counts down to 0, and the entry with n=0 is the default: with no `default` in the body it
    // leads to L1, the end of the switch.
    EndStatement();
    CloseFunction(h);
    const std::string dump = FormatIntermediate(WorkFileBytes());
    // The function's block (BLOCK at 000A) holds the switch; its end follows the break label.
    const std::string expected = "  000A BLOCK     VOID  value=0\n"
                                 "  000B LINE      VOID  line=2 file=0\n"
                                 "  000C LOAD      INT   L=8000 space=DATA\n"
                                 "  000D SWITCH    INT   L=000C\n"
                                 "  000E LABEL     VOID  L2\n"
                                 "  000F GOTO      VOID  L1\n"
                                 "  0010 LABEL     VOID  L3\n"
                                 "  0011 LABEL     VOID  L4\n"
                                 "  0012 CASE      INT   L3 const=1 switch=000D n=3\n"
                                 "  0013 CASE      INT   L4 const=2 switch=000D n=2\n"
                                 "  0014 CASE      INT   L2 const=3 switch=000D n=1\n"
                                 "  0015 CASE      INT   L1 const=0 switch=000D n=0\n"
                                 "  0016 LABEL     VOID  L1\n";
    // Only this stretch has to match; triples before the block and after the break label are left
    // open.
    EXPECT_NE(dump.find(expected), std::string::npos) << dump;
}

TEST_F(StatementsTest, CaseAndDefaultErrors) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    Symbol *h = OpenFunction(VoidType);
    // Only the function's block is open here, so neither statement has a switch to belong to.
    StartCapture();
    CaseStatement(Const(1, IntType));
    DefaultStatement();
    std::string out = EndCapture();
    EXPECT_NE(out.find("'case': missing enclosing switch"), std::string::npos) << out;
    EXPECT_NE(out.find("'default': missing enclosing switch"), std::string::npos) << out;
    BeginSwitch(StaticVar(x));
    BeginStatement(SK_WHILE); // a case inside a loop belongs to the switch
    StartCapture();
    CaseStatement(Const(1, IntType));
    // The first 1 is accepted and the second gives C175; likewise the second DefaultStatement
    // below gives C176.
    CaseStatement(Const(1, IntType));
    DefaultStatement();
    DefaultStatement();
    out = EndCapture();
    EXPECT_NE(out.find("ERROR C175"), std::string::npos) << out;
    EXPECT_NE(out.find("0x1: duplicate case value"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR C176"), std::string::npos) << out;
    EXPECT_NE(out.find("more than one 'default'"), std::string::npos) << out;
    // Two statements are open above the body block: this ends the loop, the next call the switch.
    EndStatement();
    EndStatement();
    CloseFunction(h);
}

TEST_F(StatementsTest, CharSelectorLabelsBeyondItsRangeMatchNothing) {
    // The selector is promoted to int, each label converted to int: 0x100 and -1 are no values
    // of an unsigned char, so no case of their own and no duplicate of 0 or 255.
    Symbol *x = MakeTestSymbol("x", UCharType, SC_STATIC, MS_DATA);
    Symbol *h = OpenFunction(VoidType);
    Func.statementLine = 2;
    BeginSwitch(StaticVar(x));
    StartCapture();
    CaseStatement(Const(0, IntType));
    CaseStatement(Const(0x100, IntType));
    // In a 16-bit int 0xFFFF is -1, which must not be cut down to 255; otherwise the next label
    // would be its duplicate.
    CaseStatement(Const(0xFFFF, IntType));
    CaseStatement(Const(255, IntType));
    const std::string out = EndCapture();
    EXPECT_EQ(out.find("ERROR C175"), std::string::npos) << out;
    EndStatement();
    CloseFunction(h);
    const std::string dump = FormatIntermediate(WorkFileBytes());
    // L1 ends the switch; the labels L2 to L5 are placed in order (fall-through reaches L3 and
    // L4), and only 0 and 255 are cases, before the default's.
    EXPECT_NE(dump.find("  000E LABEL     VOID  L2\n"
                        "  000F LABEL     VOID  L3\n"
                        "  0010 LABEL     VOID  L4\n"
                        "  0011 LABEL     VOID  L5\n"
                        "  0012 CASE      UCHAR L2 const=0 switch=000D n=2\n"
                        "  0013 CASE      UCHAR L5 const=255 switch=000D n=1\n"
                        "  0014 CASE      UCHAR L1 const=0 switch=000D n=0\n"),
              std::string::npos)
        << dump;
}

TEST_F(StatementsTest, CharSelectorLabelBeyondItsRangeRepeatedIsADuplicate) {
    Symbol *x = MakeTestSymbol("x", CharType, SC_STATIC, MS_DATA);
    Symbol *h = OpenFunction(VoidType);
    BeginSwitch(StaticVar(x));
    StartCapture();
    // 0x80 is 128, above the 127 a signed char can hold, so the label can never match. It is
    // compared as an int all the same, and its repetition is still reported.
    CaseStatement(Const(0x80, IntType));
    CaseStatement(Const(0x80, IntType));
    const std::string out = EndCapture();
    EXPECT_NE(out.find("0x80: duplicate case value"), std::string::npos) << out;
    EndStatement();
    CloseFunction(h);
}

TEST_F(StatementsTest, BreakAndContinueTargets) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    Symbol *h = OpenFunction(VoidType);
    StartCapture();
    // With just the function's block open, both statements must be refused: a block is no target
    // for either.
    BreakStatement();
    ContinueStatement();
    std::string out = EndCapture();
    EXPECT_NE(out.find("'break': missing enclosing loop"), std::string::npos);
    EXPECT_NE(out.find("'continue': missing enclosing loop"), std::string::npos);
    ResetDiagnostics();
    BeginStatement(SK_WHILE);
    // Saved because opening and closing the switch works on the same globals; the loop's label has
    // to be found there again afterwards.
    const int16_t loopContinue = ContinueLabel;
    BeginSwitch(StaticVar(x));
    const int16_t switchBreak = BreakLabel;
    // A switch brings a break label of its own, while `continue` inside it still has to reach the
    // loop.
    EXPECT_NE(switchBreak, loopContinue);
    EndStatement();
    // Ending the switch must bring back the loop's targets, or a later `continue` in the loop
    // would jump wrongly.
    EXPECT_EQ(ContinueLabel, loopContinue);
    EndStatement();
    // 0 stands for no target, which is the state once both the switch and the loop are closed.
    EXPECT_EQ(BreakLabel, 0);
    CloseFunction(h);
}

TEST_F(StatementsTest, ReturnWarningsAndErrors) {
    Symbol *h = OpenFunction(CharType);
    StartCapture();
    ReturnStatement(nullptr);
    // The steps of CloseFunction are written out here so that WarnMissingReturn runs while the
    // output is still captured and before the warnings are counted.
    EndStatement();
    WarnMissingReturn();
    std::string out = EndCapture();
    // The return reported the missing value; the end of the function does not repeat it.
    EXPECT_EQ(WarningCount, 1);
    EXPECT_NE(out.find("WARNING C173"), std::string::npos);
    EndFunctionTriples(h);

    ResetStatementStack();
    // Clears the warning of the char function, so that the count of 0 below speaks for the int
    // function alone.
    ResetDiagnostics();
    Symbol *i = OpenFunction(IntType);
    ReturnStatement(nullptr); // an int function may return without a value
    EXPECT_EQ(WarningCount, 0);
    EndStatement();
    EndFunctionTriples(i);

    ResetStatementStack();
    Symbol *v = OpenFunction(VoidType);
    StartCapture();
    ReturnStatement(Const(1, IntType));
    EXPECT_NE(EndCapture().find("C174"), std::string::npos);
    EndStatement();
    EndFunctionTriples(v);
}

TEST_F(StatementsTest, ExpressionsWithoutEffect) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    // A type record of its own is needed: setting the qualifier on the shared IntType would make x
    // volatile too, and the first check would then no longer stand for a plain read.
    TypeRec *vint = NewType(TK_INT, 2, nullptr);
    vint->qual = kQualVolatile;
    Symbol *port = MakeTestSymbol("port", vint, SC_STATIC, MS_DATA);
    StartCapture();
    // Reading a plain variable is the one case that warns. The volatile read, the assignment and
    // the call after it must leave the count at 1.
    CheckNoEffect(StaticVar(x));
    EXPECT_EQ(WarningCount, 1);
    CheckNoEffect(StaticVar(port));
    CheckNoEffect(Bin(EO_ASSIGN, StaticVar(x), Const(1, IntType), IntType));
    CheckNoEffect(CallOf(IntType));
    EXPECT_NE(EndCapture().find("expression with possibly no effect"), std::string::npos);
    EXPECT_EQ(WarningCount, 1);
}

TEST_F(StatementsTest, ForWithoutConditionHasNoTest) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    Symbol *h = OpenFunction(VoidType);
    Func.statementLine = 2;
    // Initialisation and condition are both null; the third argument is the step, `x += 1`.
    ForStatement(nullptr, nullptr, Bin(EO_ADDASN, StaticVar(x), Const(1, IntType), IntType));
    // Ends the `for` itself; CloseFunction then ends the function's block.
    EndStatement();
    CloseFunction(h);
    const std::string dump = FormatIntermediate(WorkFileBytes());
    // No comparison may appear anywhere in the function: without a condition the loop only jumps
    // back to its head label L1.
    EXPECT_EQ(dump.find("CMP"), std::string::npos) << dump;
    EXPECT_NE(dump.find("LABEL     VOID  L1 special"), std::string::npos) << dump; // the head label
    // Operands from 8000 up are leaves, numbered as they are entered: the constant 1 got 8000
    // before x got 8001.
    EXPECT_NE(dump.find("ADDTO     INT   L=8001 R=8000 space=DATA"), std::string::npos) << dump;
    EXPECT_NE(dump.find("GOTO      VOID  L1"), std::string::npos) << dump;
}

TEST_F(StatementsTest, SeventyNineNestedStatementsCompile) {
    Symbol *h = OpenFunction(VoidType);
    // Opens kStatementStackSize - 2 loops on top of the block from OpenFunction, which brings the
    // stack to the deepest nesting still accepted.
    for (int i = 1; i < kStatementStackSize - 1; ++i) BeginStatement(SK_WHILE);
    EXPECT_EQ(StatementDepth(), 79);
    for (int i = 1; i < kStatementStackSize - 1; ++i) EndStatement();
    CloseFunction(h);
    EXPECT_EQ(ErrorCount, 0);
}

using StatementsDeathTest = StatementsTest;

// gtest runs suites whose name ends in DeathTest before the others, which is why the fixture has
// an alias.
TEST_F(StatementsDeathTest, TheEightiethNestedStatementIsRefused) {
    // The block runs in a child process, and gtest matches the pattern against its stderr only.
    // The report goes to stdout, so dup2 points stdout at stderr; the flush before it keeps text
    // already buffered out of the match. No function is opened, so the loop alone fills the stack.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1);
            for (int i = 0; i < kStatementStackSize; ++i) BeginStatement(SK_BLOCK);
        },
        ::testing::ExitedWithCode(3), "PARSE STACK OVERFLOW");
}

} // namespace
