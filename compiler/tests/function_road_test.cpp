// Whole functions through the triple generator into the intermediate work file, read back with
// the test dump. Expected dumps are written from the record layout and the generation rules.
#include "base/diagnostics.h"
#include "expressions/const_fold.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/type_columns.h"
#include "parser/statements.h"
#include "symbols/open_function.h"
#include "tests/expr_test_support.h"
#include "tripdump_format.h"
#include "triples/function_entry.h"
#include "triples/triple_gen.h"
#include "triples/triple_store.h"

namespace {

// Builds symbols and expression trees by hand, runs them through the generator and compares the
// work file as text, so these tests need no parser.
class FunctionRoadTest : public ExprLayerTest {
  protected:
    // int name(int a) as the declarations leave it: a PARAM in DATA at offset 0.
    Symbol *IntFunctionOfInt(const char *name, Symbol **param) {
        // The parameter becomes the head of the function type's member list, the place where the
        // generator finds it. The function starts as SC_EXTERN, and a test below checks that
        // finishing its body turns it into SC_PUBLIC.
        Symbol *a = MakeTestSymbol("a", IntType, SC_PARAM, MS_DATA);
        a->srcLine = 1;
        TypeRec *ft = NewType(TK_PROC, 2, IntType);
        ft->members = a;
        Symbol *f = MakeTestSymbol(name, ft, SC_EXTERN, MS_CODE);
        f->srcLine = 1;
        *param = a;
        // The function is returned and the parameter handed out through param, since the tests
        // need both symbols.
        return f;
    }
    // The value of a parameter, as the name reference builds it.
    ExprNode *ParamValue(Symbol *a) {
        // Two nodes: an address node typed as pointer to the parameter's type, and an EO_VALUE
        // node that reads through it. Kind and memory space are set by hand on both, since no name
        // lookup fills them here.
        ExprNode *addr = NewExprNode(EO_AUTOADDR);
        addr->sym = a;
        addr->type = NewType(TK_PTR, 3, a->type);
        addr->vkind = TK_PTR;
        addr->vspace = a->mspace;
        ExprNode *v = MakeUnary(EO_VALUE, addr);
        v->type = a->type;
        v->vkind = a->type->kind;
        v->vspace = a->mspace;
        return v;
    }
    // Formats the whole work file, so the dump shows all functions finished so far, in order.
    std::string Dump() { return FormatIntermediate(WorkFileBytes()); }
};

// int f(int a) { return a + 1; }
// Every function begins with its entry, the line of its head and eight NOPs kept for the code
// generator's prologue.
const std::string kEntryAtLineOne = "  0000 FENTRY    VOID  bank=0 int=255 value=0\n"
                                    "  0001 LINE      VOID  line=1 file=0\n"
                                    "  0002 NOP       VOID\n"
                                    "  0003 NOP       VOID\n"
                                    "  0004 NOP       VOID\n"
                                    "  0005 NOP       VOID\n"
                                    "  0006 NOP       VOID\n"
                                    "  0007 NOP       VOID\n"
                                    "  0008 NOP       VOID\n"
                                    "  0009 NOP       VOID\n";

// Triples count from 0000 and leaves from 8000, both in hex, and operands use these numbers:
// L=000C in RETV is the ADD. T and L in the header are decimal totals, here 0000 to 0010 = 17
// triples and 2 leaves. REGPARM and STORE first move the register argument to the parameter's
// home.
const std::string ReturnOfParameterPlusOne =
    "FUNCTION sym#1 T=17 L=2 bank=0 int=255 reentrant=0 locals=0 typesize=2 bits=0 opt=8\n" + kEntryAtLineOne +
    "  000A REGPARM   INT   L=8000 no=1 reg=22 flags=20 space=DATA\n"
    "  000B STORE     INT   L=8000 R=000A space=DATA\n"
    "  000C ADD       INT   L=8000 R=8001\n"
    "  000D RETV      INT   L=000C\n"
    "  000E GOTO      VOID  L1\n"
    "  000F LABEL     VOID  L1 special\n"
    "  0010 FEXIT     VOID  bank=0 int=255 value=0\n"
    "  8000 SYMADDR   INT   sym#2 off=0 seg=0000 x=0 space=DATA flags=01\n"
    "  8001 CONST     INT   0x1\n";

TEST_F(FunctionRoadTest, ReturnOfAParameterPlusOne) {
    Symbol *a;
    Symbol *f = IntFunctionOfInt("f", &a);
    BeginFunctionTriples(f);
    Func.statementLine = 1;
    EmitLineTriple();
    ExprNode *e = Bin(EO_ADD, ParamValue(a), Const(1, IntType), IntType);
    FoldExpression(&e, false);
    e = AssignColumns(e);
    GenReturnValue(e, TC_INT);
    EmitGoto(FunctionReturnLabel());
    EndFunctionTriples(f);
    EXPECT_EQ(f->sclass, SC_PUBLIC);
    EXPECT_EQ(Dump(), ReturnOfParameterPlusOne);
}

// The same function through the statement operations: the same code between the marks of the
// function's own block.
const std::string ReturnStatementInItsBlock =
    "FUNCTION sym#1 T=19 L=2 bank=0 int=255 reentrant=0 locals=0 typesize=2 bits=0 opt=8\n" + kEntryAtLineOne +
    "  000A REGPARM   INT   L=8000 no=1 reg=22 flags=20 space=DATA\n"
    "  000B STORE     INT   L=8000 R=000A space=DATA\n"
    "  000C BLOCK     VOID  value=0\n"
    "  000D ADD       INT   L=8000 R=8001\n"
    "  000E RETV      INT   L=000D\n"
    "  000F GOTO      VOID  L1\n"
    "  0010 BLOCK     VOID  value=0\n"
    "  0011 LABEL     VOID  L1 special\n"
    "  0012 FEXIT     VOID  bank=0 int=255 value=0\n"
    "  8000 SYMADDR   INT   sym#2 off=0 seg=0000 x=0 space=DATA flags=01\n"
    "  8001 CONST     INT   0x1\n";

// BeginFunctionTriples is not called directly; the dump still opens with header and entry, so the
// statement operations start the function. Func.function, the return type and an empty statement
// stack must be set before BeginStatement. ReturnStatement yields RETV and the GOTO together, and
// the two BLOCK marks raise T from 17 to 19.
TEST_F(FunctionRoadTest, ReturnStatementGivesTheSameCode) {
    Symbol *a;
    Symbol *f = IntFunctionOfInt("f", &a);
    Func.function = f;
    SetReturnType(f->type);
    ResetStatementStack();
    BeginStatement(SK_BLOCK);
    Func.statementLine = 1;
    ReturnStatement(BinaryOp(EO_ADD, ParamValue(a), MakeIntConstant(1, nullptr)));
    EndStatement();
    EndFunctionTriples(f);
    EXPECT_EQ(Dump(), ReturnStatementInItsBlock);
}

TEST_F(FunctionRoadTest, EmptyBodiesAndConsecutiveFunctions) {
    Symbol *a, *b;
    Symbol *f = IntFunctionOfInt("f", &a);
    Symbol *g = IntFunctionOfInt("g", &b);
    Opt.regparms = 0;
    BeginFunctionTriples(f);
    EndFunctionTriples(f);
    BeginFunctionTriples(g);
    Func.statementLine = 3;
    EmitLineTriple();
    EndFunctionTriples(g);
    EXPECT_EQ(Dump(), "FUNCTION sym#1 T=12 L=0 bank=0 int=255 reentrant=0 locals=0 typesize=2 bits=0 opt=8\n" +
                          kEntryAtLineOne +
                          "  000A LABEL     VOID  L1 special\n"
                          "  000B FEXIT     VOID  bank=0 int=255 value=0\n"
                          "FUNCTION sym#2 T=13 L=0 bank=0 int=255 reentrant=0 locals=0 typesize=2 bits=0 opt=8\n" +
                          kEntryAtLineOne +
                          "  000A LINE      VOID  line=3 file=0\n"
                          "  000B LABEL     VOID  L2 special\n"
                          "  000C FEXIT     VOID  bank=0 int=255 value=3\n");
}

// The error is reported between begin and end, so the header is already in the file when the
// function fails. Capturing keeps the message out of the test's output. Besides an empty file, the
// triple lists must be closed, ready for the next function.
TEST_F(FunctionRoadTest, AFunctionWithErrorsLeavesNothing) {
    Symbol *a;
    Symbol *f = IntFunctionOfInt("f", &a);
    BeginFunctionTriples(f);
    StartCapture();
    ReportError(1, "test");
    EndCapture();
    EndFunctionTriples(f);
    // The header written at its start is taken back too.
    EXPECT_EQ(WorkFileBytes().size(), 0u);
    EXPECT_FALSE(TripleListsOpen());
}

} // namespace

namespace {

TEST_F(FunctionRoadTest, BlocksJoinIntoTheLocalListWithUnreferencedWarnings) {
    Symbol *a;
    Symbol *f = IntFunctionOfInt("f", &a);
    // The warnings print declLine, so a gets 1 and idle gets 4 to tell the two messages apart.
    a->declLine = 1;
    BeginFunctionTriples(f);
    Symbol *used = MakeTestSymbol("used", IntType, SC_AUTO, MS_DATA);
    used->Set(SU_REFERENCED);
    Symbol *idle = MakeTestSymbol("idle", IntType, SC_AUTO, MS_DATA);
    idle->declLine = 4;
    // used and idle form one block's list, recorded as a whole through its head at level 1; the
    // parameter is recorded first, at level 0. Collecting must chain the blocks in the order they
    // were recorded: a, used, idle.
    used->next = idle;
    RecordBlockSymbols(a, 0);
    RecordBlockSymbols(used, 1);
    StartCapture();
    Symbol *list = CollectFunctionLocals();
    const std::string out = EndCapture();
    EXPECT_EQ(list, a);
    EXPECT_EQ(a->next, used);
    EXPECT_EQ(used->next, idle);
    // The level given for the head of the block must reach the last symbol of its list as well.
    EXPECT_EQ(idle->level, 1);
    EXPECT_NE(out.find("WARNING C280 IN LINE 1 OF test.c: 'a': unreferenced parameter"), std::string::npos) << out;
    EXPECT_NE(out.find("IN LINE 4 OF test.c: 'idle': unreferenced local variable"), std::string::npos) << out;
    EXPECT_EQ(out.find("'used'"), std::string::npos);
    // Closes the function opened above; the collecting call does not do that.
    EndFunctionTriples(f);
}

} // namespace
