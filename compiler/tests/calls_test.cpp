// Calls: argument checks against declarations, the call stack limit, and the triples of
// parameter transfers, intrinsics and bit-fields.
#include <initializer_list>
#include <vector>

#include "base/diagnostics.h"
#include "expressions/call_checks.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/type_columns.h"
#include "parser/statements.h"
#include "symbols/intrinsics.h"
#include "tests/expr_test_support.h"
#include "tripdump_format.h"
#include "triples/function_entry.h"
#include "triples/triple_gen.h"
#include "triples/triple_store.h"

namespace {

// Builds callees and calls as expression trees and turns them into triples. A test that looks at
// triples calls OpenVoidFunction, passes its tree through AssignColumns to GenExprStatement, then
// reads the text from CloseAndDump; tests of argument checks need only Call and the captured
// messages.
class CallsTest : public ExprLayerTest {
  protected:
    void SetUp() override {
        // The override hides the base version, so the expression layer has to be set up by this
        // explicit call before the two stacks are cleared.
        ExprLayerTest::SetUp();
        ResetCallStack();
        ResetStatementStack();
    }
    // A function declared with a prototype; regs: it takes register parameters.
    Symbol *Function(const char *name, TypeRec *ret, std::initializer_list<TypeRec *> params, bool regs = true,
                     bool variadic = false) {
        // link points to the place where the next parameter is to be hooked in, first the head and
        // then the next field of the last one, so an empty list needs no special case.
        Symbol *first = nullptr, **link = &first;
        uint16_t offset = 0;
        int n = 0;
        for (TypeRec *t : params) {
            Symbol *p = MakeTestSymbol("p", t, SC_PARAM, MS_DATA);
            // Parameters lie one behind the other without gaps: a LONG and an INT get offsets 0
            // and 4, and the final offset, 6, becomes the size of the function type.
            p->offset = offset;
            offset = static_cast<uint16_t>(offset + t->size);
            *link = p;
            link = &p->next;
            ++n;
        }
        // The first parameter carries the count, with 0x20 added for a variable list. Without
        // parameters there is nowhere to put the mark, so variadic has no effect on an empty list.
        if (first) first->intOrArgs = static_cast<uint8_t>(n | (variadic ? 0x20 : 0));
        TypeRec *ft = NewType(TK_PROC, offset, ret);
        ft->members = first;
        // The count shares the byte with the flags: two parameters passed in registers give 0x42.
        // With regs false and no parameters the byte is 0, which is how an old-style callee is
        // made.
        ft->protoFlags = static_cast<uint8_t>((regs ? 0x40 : 0) | n);
        Symbol *f = MakeTestSymbol(name, ft, SC_EXTERN, MS_CODE);
        return f;
    }
    ExprNode *Designator(Symbol *f) {
        ExprNode *a = NewExprNode(EO_STATICADDR);
        a->sym = f;
        a->type = f->type;
        a->vkind = f->type->kind;
        return a;
    }
    // BeginCall and EndCall must pair up around the arguments. The argument nodes exist before
    // this function is entered, so a call nested as an argument has already begun and ended by
    // then and does not deepen the call stack.
    ExprNode *Call(Symbol *f, std::initializer_list<ExprNode *> args) {
        ExprNode *fn = Designator(f);
        BeginCall(fn);
        ExprNode *list = nullptr;
        for (ExprNode *a : args) list = AppendArgument(list, a);
        return EndCall(fn, list, false);
    }
    // Triples can only be generated into an open function. The symbol is kept in Caller because
    // CloseAndDump has to end the same one.
    void OpenVoidFunction() {
        Symbol *h = MakeTestSymbol("h", NewType(TK_PROC, 0, VoidType), SC_PUBLIC, MS_CODE);
        h->srcLine = 1;
        Caller = h;
        BeginFunctionTriples(h);
    }
    std::string CloseAndDump() {
        // The function must be ended before the work file is read for the dump.
        EndFunctionTriples(Caller);
        return FormatIntermediate(WorkFileBytes());
    }
    // Null until OpenVoidFunction has run, so CloseAndDump may only be called after it.
    Symbol *Caller = nullptr;
};

TEST_F(CallsTest, ArgumentCountsAgainstThePrototype) {
    // The messages name the function as written, not by its decorated register-parameter name.
    Symbol *f = Function("_f", IntType, {IntType});
    f->plainName = InternName("f", 1);
    StartCapture();
    Call(f, {Const(1, IntType), Const(2, IntType)});
    std::string out = EndCapture();
    EXPECT_NE(out.find("'f': too many actual parameters"), std::string::npos) << out;
    ResetExprPool();
    // Clears what the first call reported, so that the zero error count below speaks for the
    // missing argument alone: that one is a warning, not an error.
    ResetDiagnostics();
    StartCapture();
    Call(f, {});
    out = EndCapture();
    EXPECT_NE(out.find("WARNING C209"), std::string::npos) << out;
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(CallsTest, OldStyleCalleeNeedsAPrototypeOncePerCall) {
    Symbol *old = Function("old", IntType, {}, false);
    StartCapture();
    // Two arguments are passed, yet a single error is expected: the complaint is made per call,
    // not per argument.
    Call(old, {Const(1, IntType), Const(2, IntType)});
    std::string out = EndCapture();
    EXPECT_EQ(ErrorCount, 1);
    EXPECT_NE(out.find("'old': requires ANSI-style prototype"), std::string::npos) << out;
}

TEST_F(CallsTest, UnmatchedConstantsAreBytesWhenTheyFit) {
    Symbol *v = Function("v", IntType, {IntType}, true, true);
    ExprNode *call = Call(v, {Const(1, IntType), Const(10, IntType), Const(300, IntType)});
    ASSERT_EQ(call->op, EO_CALL);
    // Arguments hang in a chain through right, starting at the right side of the call node.
    const ExprNode *a2 = call->right->right, *a3 = a2->right;
    // The constant 10 was given as int but has no parameter to match and fits a byte, so it
    // shrinks to UCHAR; 300 is above 255 and stays int.
    EXPECT_EQ(a2->type, UCharType);
    EXPECT_EQ(a3->type, IntType);
    // aux is 0 for an argument that matches a parameter; the variable ones hold their position in
    // the call, here 2 and 3.
    EXPECT_EQ(call->right->aux, 0);
    EXPECT_EQ(a2->aux, 2);
    EXPECT_EQ(a3->aux, 3);
}

// A variadic function that is not reentrant takes its variable arguments in a room of its
// parameter block: MAXARGS bytes, or 15 (SMALL, COMPACT) and 40 (LARGE) without it. A call that
// passes more is refused, naming the bytes and the room; a reentrant callee has no such room.
TEST_F(CallsTest, VariableArgumentsBeyondTheirRoomAreRefused) {
    struct Case {
        uint8_t model;
        uint16_t maxArgs;
        bool reentrant;
        int longs, chars; // variable arguments: unsigned longs, then byte constants
        const char *refusal;
        int pointers = 0; // then addresses of a DATA variable, each a generic pointer of 3 bytes
    } cases[] = {
        {0, 0, false, 3, 3, nullptr},
        {0, 0, false, 4, 0, "'v': variable arguments of 16 bytes exceed MAXARGS(15)"},
        {1, 0, false, 5, 0, "'v': variable arguments of 20 bytes exceed MAXARGS(15)"},
        {2, 0, false, 10, 0, nullptr},
        {2, 0, false, 10, 1, "'v': variable arguments of 41 bytes exceed MAXARGS(40)"},
        {0, 20, false, 5, 0, nullptr},
        {2, 6, false, 1, 3, "'v': variable arguments of 7 bytes exceed MAXARGS(6)"},
        {0, 0, true, 5, 0, nullptr},
        {0, 0, false, 0, 0, nullptr, 5},
        {0, 0, false, 0, 0, "'v': variable arguments of 18 bytes exceed MAXARGS(15)", 6},
    };
    // An unsigned long counts 4 bytes, a small constant 1 and a pointer 3. Three longs and three
    // constants make 15 and just fit, four longs make 16 and do not; ten longs fill 40 and one
    // more constant is refused. The fixed first argument is not counted.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << int{c.model} << " MAXARGS " << c.maxArgs << " longs " << c.longs
                                        << " chars " << c.chars << " pointers " << c.pointers);
        ResetExprPool();
        ResetDiagnostics();
        ResetCallStack();
        // Set for each case, including 0 for no MAXARGS, so a value from the case before cannot
        // carry over.
        Opt.maxArgs = c.maxArgs;
        Symbol *v = Function("v", VoidType, {UCharType}, true, true);
        // The room follows the memory model stored in the callee's type, so the cases set it
        // there.
        v->type->model = c.model;
        if (c.reentrant) v->type->protoFlags |= 0x80;
        std::vector<ExprNode *> args{Const(1, UCharType)};
        for (int k = 0; k < c.longs; ++k) args.push_back(Const(0x11111111u * (k + 1), ULongType));
        // Typed int, but 7 fits a byte and so counts as one byte among the variable arguments.
        for (int k = 0; k < c.chars; ++k) args.push_back(Const(7, IntType));
        Symbol *cell = MakeTestSymbol("cell", UCharType, SC_STATIC, MS_DATA);
        for (int k = 0; k < c.pointers; ++k) args.push_back(AddressOf(StaticVar(cell)));
        ExprNode *fn = Designator(v);
        BeginCall(fn);
        ExprNode *list = nullptr;
        for (ExprNode *a : args) list = AppendArgument(list, a);
        // Capture begins only now, so the refusal has to come from EndCall, when all the arguments
        // are known. An accepted call must print nothing at this point.
        StartCapture();
        ExprNode *call = EndCall(fn, list, false);
        const std::string out = EndCapture();
        if (c.refusal) {
            EXPECT_NE(out.find("ERROR C208"), std::string::npos) << out;
            EXPECT_NE(out.find(c.refusal), std::string::npos) << out;
            EXPECT_TRUE(ExprErrorFlag);
        } else {
            EXPECT_EQ(out, "");
            EXPECT_EQ(call->op, EO_CALL);
        }
    }
}

TEST_F(CallsTest, CalleeRestrictions) {
    Symbol *r = Function("r", VoidType, {BitType});
    // A bit parameter in a reentrant function, marked by 0x80, is what provokes C261.
    r->type->protoFlags |= 0x80;
    StartCapture();
    Symbol *flag = MakeTestSymbol("flag", BitType, SC_STATIC, MS_DATA);
    Call(r, {StaticVar(flag)});
    EXPECT_NE(EndCapture().find("C261"), std::string::npos);
    ResetExprPool();
    Symbol *isr = Function("isr", VoidType, {});
    // On a function symbol a nonzero value here marks an interrupt function. The same field holds
    // the argument count when the symbol is a first parameter.
    isr->intOrArgs = 1;
    StartCapture();
    Call(isr, {});
    EXPECT_NE(EndCapture().find("can't call an interrupt function"), std::string::npos);
}

TEST_F(CallsTest, TheTenthNestedCallIsRefusedAndTheStackStaysBalanced) {
    Symbol *f = Function("f", IntType, {IntType});
    StartCapture();
    // Opens calls without closing them, which Call cannot do. Nine fit, and the tenth gives the
    // one error counted below.
    for (int i = 0; i < 10; ++i) BeginCall(Designator(f));
    std::string out = EndCapture();
    EXPECT_NE(out.find("too many nested calls (10)"), std::string::npos);
    EXPECT_EQ(ErrorCount, 1);
    // The refused call is ended as well, so there are as many EndCall as BeginCall. If the refusal
    // upset the balance, the ordinary call that follows would suffer.
    for (int i = 0; i < 10; ++i) EndCall(Designator(f), nullptr, false);
    ResetExprPool();
    ResetDiagnostics();
    ExprNode *call = Call(f, {Const(1, IntType)});
    EXPECT_EQ(call->op, EO_CALL);
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(CallsTest, ArgumentContainingACallIsEvaluatedFirst) {
    Symbol *f = Function("f", VoidType, {CharType, CharType});
    Symbol *g = Function("g", CharType, {CharType});
    Symbol *a = MakeTestSymbol("a", CharType, SC_STATIC, MS_DATA);
    Symbol *b = MakeTestSymbol("b", CharType, SC_STATIC, MS_DATA);
    OpenVoidFunction();
    // The inner call is complete before the outer one is begun; its node then serves as the second
    // argument.
    ExprNode *inner = Call(g, {StaticVar(b)});
    ExprNode *outer = Call(f, {StaticVar(a), inner});
    GenExprStatement(AssignColumns(outer), 0);
    const std::string dump = CloseAndDump();
    // g takes its argument in R7, the register that f needs for a. So g is called first, its
    // result 000B goes to R5, and only then is a put in R7. Loading a first would let the inner
    // call overwrite it. Each CALL names its last REGPARM as right operand, and that one names the
    // one before.
    const std::string expected = "  000A REGPARM   CHAR  L=8000 no=1 reg=7 flags=10\n"
                                 "  000B CALL      CHAR  L=8001 R=000A\n"
                                 "  000C REGPARM   CHAR  L=000B no=2 reg=5 flags=10\n"
                                 "  000D REGPARM   CHAR  L=8002 R=000C no=1 reg=7 flags=10\n"
                                 "  000E CALL      VOID  L=8003 R=000D\n";
    EXPECT_NE(dump.find(expected), std::string::npos) << dump;
}

TEST_F(CallsTest, OverlappingRegistersEndRegisterPassing) {
    Symbol *f = Function("f", VoidType, {LongType, IntType});
    Symbol *l = MakeTestSymbol("l", LongType, SC_STATIC, MS_DATA);
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    OpenVoidFunction();
    GenExprStatement(AssignColumns(Call(f, {StaticVar(l), StaticVar(i)})), 0);
    const std::string dump = CloseAndDump();
    EXPECT_NE(dump.find("REGPARM   LONG  L=000A no=1 reg=36 flags=10"), std::string::npos) << dump;
    // The int no longer finds free registers beside the long, so it is stored in the callee's
    // parameter block instead. Its slot has offset 4, right behind the four bytes of the long.
    EXPECT_NE(dump.find("STORE     INT   L=8001 R=8002 space=DATA"), std::string::npos) << dump;
    EXPECT_NE(dump.find("8001 PARAMSLOT UCHAR sym#3 off=4 seg=0000 x=4 space=DATA"), std::string::npos) << dump;
}

TEST_F(CallsTest, ThreeCharParametersTravelInR7R5R3) {
    Symbol *f = Function("f", VoidType, {CharType, CharType, CharType});
    OpenVoidFunction();
    GenExprStatement(AssignColumns(Call(f, {Const(1, CharType), Const(2, CharType), Const(3, CharType)})), 0);
    const std::string dump = CloseAndDump();
    // Each parameter is looked for on its own, so these checks fix the registers but not the order
    // in which they are loaded.
    EXPECT_NE(dump.find("no=3 reg=3"), std::string::npos) << dump;
    EXPECT_NE(dump.find("no=2 reg=5"), std::string::npos) << dump;
    EXPECT_NE(dump.find("no=1 reg=7"), std::string::npos) << dump;
}

TEST_F(CallsTest, NopIntrinsicHasNoOperands) {
    Symbol *nop = Function("_nop_", VoidType, {});
    // The mark is the intrinsic's number plus one, not the number itself.
    nop->SetIntrinsicMark(INTR_NOP + 1);
    OpenVoidFunction();
    GenExprStatement(AssignColumns(Call(nop, {})), 0);
    // The line break directly after VOID is part of the check: an operand would be printed before
    // it.
    EXPECT_NE(CloseAndDump().find("  000A INTRINSIC VOID\n"), std::string::npos);
}

TEST_F(CallsTest, BitFieldStores) {
    Symbol *s = MakeTestSymbol("s", UIntType, SC_STATIC, MS_XDATA);
    OpenVoidFunction();
    auto field = [&](uint16_t width, uint16_t pos) {
        ExprNode *f = MakeUnary(EO_FIELD, StaticVar(s)->left);
        // The width sits in the low five bits and the position above them: width 3 at bit 4 gives
        // 3 + 4 * 32 = 131.
        f->code = static_cast<uint16_t>(width | pos << 5);
        f->type = UIntType;
        f->vkind = TK_UINT;
        f->vspace = MS_XDATA;
        return f;
    };
    // A constant filling the whole field: no AND of the old word.
    GenExprStatement(AssignColumns(Bin(EO_ASSIGN, field(3, 4), Const(7, UIntType), UIntType)), 0);
    std::string dump = CloseAndDump();
    EXPECT_EQ(dump.find(" AND "), std::string::npos) << dump;
    EXPECT_NE(dump.find("OR        UINT  L=000A R=8000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("8000 CONST     UINT  0x70"), std::string::npos) << dump;
}

// The field's word is loaded once; the old value (shifted, masked) meets the operator, and the
// masked result goes back shifted into the cleared word.
TEST_F(CallsTest, BitFieldUpdatesReadShiftOperateAndMergeBack) {
    Symbol *s = MakeTestSymbol("s", UIntType, SC_STATIC, MS_XDATA);
    Symbol *t = MakeTestSymbol("t", UIntType, SC_STATIC, MS_XDATA);
    // Builds a new node per call, so the three expressions do not share a tree.
    auto field = [&]() {
        ExprNode *f = MakeUnary(EO_FIELD, StaticVar(s)->left);
        f->code = static_cast<uint16_t>(3 | 4 << 5); // width 3 at bit 4
        f->type = UIntType;
        f->vkind = TK_UINT;
        f->vspace = MS_XDATA;
        return f;
    };
    // Example for += 2 on the word 0x65: shifted by 4 and masked with 7 the field is 6, the sum 8
    // is masked to 0, and 0x65 AND 0xFF8F leaves 0x05. The mask after the operator keeps an
    // overflow out of the neighbouring bits.
    const std::string update = "  000A LOAD      UINT  L=8001 space=XDATA\n"
                               "  000B SHR       UINT  L=000A R=8002\n"
                               "  000C AND       UINT  L=000B R=8003\n"
                               "  000D %s       UINT  L=000C R=8000\n"
                               "  000E AND       UINT  L=000D R=8003\n"
                               "  000F SHL       UINT  L=000E R=8002\n"
                               "  0010 AND       UINT  L=000A R=8004\n"
                               "  0011 OR        UINT  L=0010 R=000F\n"
                               "  0012 STORE     UINT  L=8001 R=0011 space=XDATA\n";
    // The tail is the triple that follows the update and shows which value the expression yields:
    // none for +=, the old field 000C for the postfix form, the new masked one 000E for the prefix
    // form.
    auto expect = [&](const char *op, const char *tail) {
        std::string text = update;
        text.replace(text.find("%s"), 2, op);
        return text + tail;
    };
    struct Case {
        ExprNode *expression;
        std::string expected;
    } cases[] = {
        {Bin(EO_ADDASN, field(), Const(2, UIntType), UIntType), expect("ADD", "  0013 LABEL ")},
        {Bin(EO_ASSIGN, StaticVar(t), Bin(EO_POSTDEC, field(), Const(1, UIntType), UIntType), UIntType),
         expect("SUB", "  0013 STORE     UINT  L=8005 R=000C space=XDATA\n")},
        {Bin(EO_ASSIGN, StaticVar(t), Bin(EO_PREINC, field(), Const(1, UIntType), UIntType), UIntType),
         expect("ADD", "  0013 STORE     UINT  L=8005 R=000E space=XDATA\n")},
    };
    for (Case &c : cases) {
        // Each case gets a function of its own, so triple numbers start at 000A again and one
        // template serves all three.
        OpenVoidFunction();
        GenExprStatement(AssignColumns(c.expression), 0);
        const std::string dump = CloseAndDump();
        EXPECT_NE(dump.find(c.expected), std::string::npos) << dump;
        // The clearing mask is the complement of the field's bits: 7 << 4 is 0x70, and its 16-bit
        // complement is 0xFF8F.
        EXPECT_NE(dump.find("8004 CONST     UINT  0xFF8F"), std::string::npos) << dump;
    }
}

// The EEPROM-write routines of MODE2 take their registers from their own rule: the 2-byte pointer
// in DPTR, the 1-byte pointer in R0, the char in R2; an argument the rule refuses is error 264.
TEST_F(CallsTest, EepromWriteRoutinesUseTheirOwnRegisterRule) {
    Opt.mode2 = 1;
    // The two pointer types differ only in size, 2 bytes against 1, and that decides between DPTR
    // (code 16) and R0 (code 17).
    TypeRec *xptr = NewType(TK_PTR, 2, UCharType);
    TypeRec *iptr = NewType(TK_PTR, 1, UCharType);
    Symbol *w = Function("__EewriteI_", VoidType, {xptr, iptr, CharType});
    Symbol *x = MakeTestSymbol("x", xptr, SC_STATIC, MS_DATA);
    Symbol *i = MakeTestSymbol("i", iptr, SC_STATIC, MS_DATA);
    OpenVoidFunction();
    GenExprStatement(AssignColumns(Call(w, {StaticVar(x), StaticVar(i), Const(1, CharType)})), 0);
    const std::string dump = CloseAndDump();
    EXPECT_NE(dump.find("no=1 reg=16 flags=10"), std::string::npos) << dump;
    EXPECT_NE(dump.find("no=2 reg=17 flags=10"), std::string::npos) << dump;
    EXPECT_NE(dump.find("no=3 reg=2 flags=10"), std::string::npos) << dump;

    // The block-write routine takes its source in the second data pointer (code 44) and its
    // target in DPTR: two pairs, so both pointers and the count travel in registers.
    Symbol *block = Function("__EewriteX_", VoidType, {xptr, xptr, CharType});
    OpenVoidFunction();
    GenExprStatement(AssignColumns(Call(block, {StaticVar(x), StaticVar(x), Const(1, CharType)})), 0);
    const std::string blockDump = CloseAndDump();
    // The same pointer type now lands in different registers by position: the first parameter gets
    // code 44 and the second code 16, which the first parameter had in the routine above.
    EXPECT_NE(blockDump.find("no=1 reg=44 flags=10"), std::string::npos) << blockDump;
    EXPECT_NE(blockDump.find("no=2 reg=16 flags=10"), std::string::npos) << blockDump;
    EXPECT_NE(blockDump.find("no=3 reg=2 flags=10"), std::string::npos) << blockDump;

    // An int stands where a pointer or char would be accepted, which the register rule refuses.
    Symbol *bad = Function("__EewriteFF_", VoidType, {xptr, IntType});
    OpenVoidFunction();
    StartCapture();
    GenExprStatement(AssignColumns(Call(bad, {StaticVar(x), Const(1, IntType)})), 0);
    EXPECT_NE(EndCapture().find("intrinsic '__EewriteFF_': declaration/activation error"), std::string::npos);
    // Put back for the tests that follow. The checks above are EXPECTs, which do not leave the
    // test on failure, so a failed check still reaches this line.
    Opt.mode2 = 0;
}

} // namespace
