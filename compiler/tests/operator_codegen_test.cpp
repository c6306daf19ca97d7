// Operator handlers on hand-made triples, for the forms no C fixture reaches while the
// conversion handlers are still to come: the multiply shortcut of a widened char shifted left,
// the DJNZ that a decrement and its zero test become, the stores the language forbids, and the
// stores of values pushed for them or read through a pointer register, and the routines of
// loads through generic pointers, and the single-bit tests of an and.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asmdump_format.h"
#include "base/diagnostics.h"
#include "codegen/asm_builder.h"
#include "codegen/asm_gen.h"
#include "codegen/codegen_dispatch.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "optimiser/back_end.h"
#include "optimiser/func_rec.h"
#include "peephole/peephole_release.h"
#include "tests/codegen_harness.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

using namespace codegen_harness;

class OperatorCodegenTest : public CodegenHarness {};

// (int)c << 3 in R6/R7: MUL AB is right only when the high byte is zero. For a signed char the
// high byte is the sign ((int)(signed char)-1 << 3 is 0FFF8H), so the shift loop runs instead.
TEST_F(OperatorCodegenTest, TheMultiplyShortcutNeedsAZeroHighByte) {
    struct Case {
        uint8_t from;
        bool multiplies;
    };
    for (const Case c : {Case{TC_UCHAR, true}, Case{TC_CHAR, false}}) {
        SCOPED_TRACE(static_cast<int>(c.from));
        Released.clear();
        Triple widened = Operation(TO_CONV, TC_INT, LOC_R6R7);
        widened.rdata = TC_INT | (c.from << 8);
        Triple count = Constant(TC_INT, 3);
        Triple shift = Operation(TO_SHL, TC_INT, LOC_R6R7);
        shift.left = &widened;
        shift.right = &count;
        Gen().current = shift;
        Gen().address = &shift;
        GenIntShl();
        const std::vector<std::string> code = Flush();
        if (c.multiplies) {
            EXPECT_EQ(code, (std::vector<std::string>{"MOV A,R7", "MOV B,#08H", "MUL AB", "MOV R7,A", "MOV R6,B"}));
        } else {
            ASSERT_GE(code.size(), 3u);
            ASSERT_EQ(code[2].substr(0, 6), "LAB ?C");
            const std::string label = code[2].substr(4);
            EXPECT_EQ(code, (std::vector<std::string>{"MOV R0,#03H", "MOV A,R7", "LAB " + label, "CLR C", "RLC A",
                                                      "XCH A,R6", "RLC A", "XCH A,R6", "xDJNZ R0," + label, "MOV R7,A",
                                                      "MOV A,R6", "MOV R6,A"}));
        }
    }
}

// --n followed by a test for not zero, above level 5: one span-dependent DJNZ, whatever the
// distance to the label (the object output chooses the short or the long form); the compare
// emits nothing and takes the jump along.
TEST_F(OperatorCodegenTest, ADecrementTestedForZeroIsOneSpanDependentDjnz) {
    Opt.optimizeLevel = 8;
    OpenFunction();
    Triple n = Variable("n", TC_UCHAR, MS_DATA);
    Triple minusOne = Constant(TC_UCHAR, 0xFF), zero = Constant(TC_UCHAR, 0);
    Triple load = Operation(TO_LOAD, TC_UCHAR, LOC_R7);
    load.space = MS_DATA | kSpacePreAdd;
    load.left = &n;
    load.right = &minusOne;
    Triple cmp = Operation(TO_CMP, TC_UCHAR, LOC_NO_VALUE);
    cmp.left = &load;
    cmp.right = &zero;
    Triple jump = Operation(TO_JNE, TC_VOID, LOC_NO_VALUE);
    jump.value = 7;
    const Triple *ops[] = {&load, &cmp, &jump};
    SetCodegenFunction(ops, 3);
    EXPECT_EQ(AsmGenTriple(&load, &cmp), 1);
    EXPECT_EQ(AsmGenTriple(&cmp, &jump), 2);
    EXPECT_EQ(CloseFunction(), (std::vector<std::string>{"ENTER ", "xDJNZ n,?C0007", "LEAVE "}));
}

// A store, an in-place addition or a stepped load of a CODE variable: error 183, no code.
TEST_F(OperatorCodegenTest, ACodeVariableIsNotModifiable) {
    using Handler = void (*)();
    for (Handler handler : {GenStoreByte, GenStoreWord, GenStoreLong, GenStorePtr, GenAddToByte, GenAddToWord,
                            GenAddToPtr, GenLoadByte}) {
        Released.clear();
        Triple var = Variable("k", TC_UCHAR, MS_CODE);
        Triple one = Constant(TC_UCHAR, 1);
        Triple t = Operation(TO_STORE, TC_UCHAR, LOC_NO_VALUE);
        t.space = MS_CODE | kSpacePreAdd;
        t.left = &var;
        t.right = &one;
        Gen().current = t;
        Gen().address = &t;
        const uint16_t before = ErrorCount;
        handler();
        EXPECT_EQ(ErrorCount, before + 1);
        EXPECT_EQ(Flush(), std::vector<std::string>{});
    }
}

// A value pushed for the store that uses it comes off the stack: POP ACC and a store of A, or
// straight into a DATA variable, the high byte first.
TEST_F(OperatorCodegenTest, AValuePushedForItsStoreIsPopped) {
    struct Case {
        const char *what;
        uint8_t column, space;
        std::vector<std::string> code;
    };
    const Case cases[] = {
        {"IDATA byte", TC_UCHAR, MS_IDATA, {"MOV R0,#LOW x", "POP ACC", "MOV @R0,A"}},
        {"XDATA byte", TC_UCHAR, MS_XDATA, {"MOV DPTR,#x", "POP ACC", "MOVX @DPTR,A"}},
        {"DATA word", TC_INT, MS_DATA, {"POP x", "POP x+01H"}},
        {"PDATA word", TC_INT, MS_PDATA, {"MOV R0,#LOW x", "POP ACC", "MOVX @R0,A", "INC R0", "POP ACC", "MOVX @R0,A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Released.clear();
        Triple var = Variable("x", c.column, c.space);
        Triple value = Operation(TO_ADD, c.column, c.column == TC_INT ? LOC_R6R7 : LOC_R7);
        value.stackMode = 3;
        Triple store = Operation(TO_STORE, c.column, LOC_NO_VALUE);
        store.space = c.space;
        store.left = &var;
        store.right = &value;
        Gen().current = store;
        Gen().address = &store;
        c.column == TC_INT ? GenStoreWord() : GenStoreByte();
        EXPECT_EQ(Flush(), c.code);
    }
}

// Loads through a generic pointer (R1..R3) or a generic pointer plus an offset in DPTR call the
// routine of their width and step; a byte comes back in A, a word in A (high) and B (low).
TEST_F(OperatorCodegenTest, LoadsThroughGenericPointersCallTheirRoutine) {
    struct Case {
        const char *what;
        uint8_t column, pointerColumn, step;
        std::vector<std::string> code;
    };
    const Case cases[] = {
        {"byte", TC_UCHAR, TC_PTR, 0, {"CALL ?C?CLDPTR", "MOV R7,A"}},
        {"word", TC_INT, TC_PTR, 0, {"CALL ?C?ILDPTR", "MOV R6,A", "MOV R7,B"}},
        {"byte plus offset", TC_UCHAR, TC_OFFS, 0, {"CALL ?C?CLDOPTR", "MOV R7,A"}},
        {"word plus offset", TC_INT, TC_OFFS, 0, {"CALL ?C?ILDOPTR", "MOV R6,A", "MOV R7,B"}},
        {"byte, old value", TC_UCHAR, TC_PTR, kSpacePostAdd, {"MOV A,#01H", "CALL ?C?CLDIPTR", "MOV R7,A"}},
        {"byte, new value", TC_UCHAR, TC_PTR, kSpacePreAdd, {"MOV A,#01H", "CALL ?C?CILDPTR", "MOV R7,A"}},
        {"word plus offset, new value",
         TC_INT,
         TC_OFFS,
         kSpacePreAdd,
         {"CLR A", "MOV B,#01H", "CALL ?C?IILDOPTR", "MOV R6,A", "MOV R7,B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Released.clear();
        ResetRuntimeHelpers();
        Triple pointer =
            Operation(TO_VALUE, c.pointerColumn, c.pointerColumn == TC_PTR ? kCodeFirstByteR3 : uint8_t{LOC_DPTR});
        Triple one = Constant(c.column, 1);
        Triple load = Operation(TO_LOAD, c.column, c.column == TC_INT ? LOC_R6R7 : LOC_R7);
        load.space = MS_GENERIC | c.step;
        load.left = &pointer;
        load.right = &one;
        Gen().current = load;
        Gen().address = &load;
        c.column == TC_INT ? GenLoadWord() : GenLoadByte();
        EXPECT_EQ(Flush(), c.code);
    }
}

// A word read from CODE through an address computed in DPTR and stored: both bytes are read
// (the low one through A's offset) before the target's address is set up.
TEST_F(OperatorCodegenTest, AWordReadThroughDptrIsReadBeforeTheStore) {
    struct Case {
        const char *what;
        uint8_t space;
        std::vector<std::string> stores;
    };
    const Case cases[] = {
        {"DATA", MS_DATA, {"MOV x,B", "MOV x+01H,A"}},
        {"XDATA", MS_XDATA, {"MOV DPTR,#x", "XCH A,B", "MOVX @DPTR,A", "INC DPTR", "MOV A,B", "MOVX @DPTR,A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Released.clear();
        Triple address = Operation(TO_ADD, TC_OFFS, LOC_DPTR);
        Triple value = Operation(TO_LOAD, TC_INT, LOC_DPTR_CODE);
        value.space = MS_CODE;
        value.left = &address;
        Triple var = Variable("x", TC_INT, c.space);
        Triple store = Operation(TO_STORE, TC_INT, LOC_NO_VALUE);
        store.space = c.space;
        store.left = &var;
        store.right = &value;
        Gen().current = store;
        Gen().address = &store;
        GenStoreWord();
        std::vector<std::string> expected = {"CLR A", "MOVC A,@A+DPTR", "MOV B,A", "MOV A,#01H", "MOVC A,@A+DPTR"};
        expected.insert(expected.end(), c.stores.begin(), c.stores.end());
        EXPECT_EQ(Flush(), expected);
    }
}

// A byte load that steps its variable by more than 1 gives the old value (post) or the new one
// (pre): the old value is taken before A is stepped, in every space.
TEST_F(OperatorCodegenTest, AByteLoadWithAStepGivesTheOldOrTheNewValue) {
    struct Case {
        const char *what;
        uint8_t space, step;
        std::vector<std::string> code;
    };
    const Case cases[] = {
        {"DATA, old value", MS_DATA, kSpacePostAdd, {"MOV A,x", "MOV R7,A", "ADD A,#03H", "MOV x,A"}},
        {"DATA, new value", MS_DATA, kSpacePreAdd, {"MOV A,x", "ADD A,#03H", "MOV R7,A", "MOV x,A"}},
        {"XDATA, old value",
         MS_XDATA,
         kSpacePostAdd,
         {"MOV DPTR,#x", "MOVX A,@DPTR", "MOV R7,A", "ADD A,#03H", "MOVX @DPTR,A"}},
        {"IDATA, old value",
         MS_IDATA,
         kSpacePostAdd,
         {"MOV R0,#LOW x", "MOV A,@R0", "MOV R7,A", "ADD A,#03H", "MOV @R0,A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Released.clear();
        Triple var = Variable("x", TC_UCHAR, c.space);
        Triple three = Constant(TC_UCHAR, 3);
        Triple load = Operation(TO_LOAD, TC_UCHAR, LOC_R7);
        load.space = c.space | c.step;
        load.left = &var;
        load.right = &three;
        Gen().current = load;
        Gen().address = &load;
        GenLoadByte();
        EXPECT_EQ(Flush(), c.code);
    }
}

// A compare of an and with a single-bit mask that only feeds the test (location 24): the and
// loads the byte that holds the bit, the compare jumps on that bit of A.
TEST_F(OperatorCodegenTest, ASingleBitTestJumpsOnTheBitOfA) {
    struct Case {
        const char *what;
        uint8_t column;
        uint16_t mask, against;
        uint8_t jump;
        std::vector<std::string> code;
    };
    const Case cases[] = {
        {"(c & 10H) == 0", TC_UCHAR, 0x10, 0, TO_JEQ, {"MOV A,x", "xJNB ACC.4,?C0009"}},
        {"(c & 10H) != 0", TC_UCHAR, 0x10, 0, TO_JNE, {"MOV A,x", "xJB ACC.4,?C0009"}},
        {"(c & 10H) == 10H", TC_UCHAR, 0x10, 0x10, TO_JEQ, {"MOV A,x", "xJB ACC.4,?C0009"}},
        {"(i & 0800H) != 0", TC_UINT, 0x800, 0, TO_JNE, {"MOV A,x", "xJB ACC.3,?C0009"}},
        {"(i & 0002H) == 0", TC_UINT, 0x2, 0, TO_JEQ, {"MOV A,x+01H", "xJNB ACC.1,?C0009"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Released.clear();
        Triple var = Variable("x", c.column, MS_DATA);
        Triple mask = Constant(c.column, c.mask), against = Constant(c.column, c.against);
        Triple bits = Operation(TO_AND, c.column, kCodeHeldByOperand);
        bits.left = &var;
        bits.right = &mask;
        Triple cmp = Operation(TO_CMP, c.column, LOC_NO_VALUE);
        cmp.left = &bits;
        cmp.right = &against;
        Triple jump = Operation(c.jump, TC_VOID, LOC_NO_VALUE);
        jump.value = 9;
        EXPECT_EQ(AsmGenTriple(&bits, &cmp), 1);
        EXPECT_EQ(AsmGenTriple(&cmp, &jump), 2);
        EXPECT_EQ(Flush(), c.code);
    }
}

// x += 1 on an int held in a register pair above level 5: the high byte is stepped only when
// the low byte wraps to 0; in DPTR above level 6, small steps are INC DPTR.
TEST_F(OperatorCodegenTest, AHeldIntStepsItsRegisters) {
    Opt.optimizeLevel = 8;
    OpenFunction();
    Triple held = Operation(TO_REGPARM, TC_INT, LOC_R6R7);
    Triple one = Constant(TC_INT, 1);
    Triple add = Operation(TO_ADDTO, TC_INT, LOC_NO_VALUE);
    add.space = MS_DATA;
    add.left = &held;
    add.right = &one;
    Gen().current = add;
    Gen().address = &add;
    GenAddToWord();
    std::vector<std::string> code = CloseFunction();
    ASSERT_EQ(code.size(), 6u);
    const std::string label = code[4].substr(4);
    EXPECT_EQ(code, (std::vector<std::string>{"ENTER ", "INC R7", "CJNE R7,#00H," + label, "INC R6", "LAB " + label,
                                              "LEAVE "}));

    Released.clear();
    OpenFunction();
    Triple pointer = Operation(TO_REGPARM, TC_INT, LOC_DPTR);
    Triple three = Constant(TC_INT, 3);
    add.left = &pointer;
    add.right = &three;
    Gen().current = add;
    GenAddToWord();
    EXPECT_EQ(CloseFunction(), (std::vector<std::string>{"ENTER ", "INC DPTR", "INC DPTR", "INC DPTR", "LEAVE "}));
}

// An XDATA char, int or generic pointer plus a value read through DPTR (x += buf[i] with buf in
// XDATA), at SIZE and at SPEED: the addend is read (a word into A and B) before DPTR is pointed at
// the variable.
TEST_F(OperatorCodegenTest, AnAddendReadThroughDptrIsReadBeforeDptrIsTaken) {
    using Handler = void (*)();
    struct Case {
        const char *what;
        uint8_t column, addendColumn;
        Handler handler;
        std::vector<std::string> code;
    };
    const std::vector<std::string> wordAddend = {"MOVX A,@DPTR", "MOV B,A", "INC DPTR", "MOVX A,@DPTR", "XCH A,B"};
    auto then = [&](std::vector<std::string> first, std::initializer_list<std::string> rest) {
        first.insert(first.end(), rest);
        return first;
    };
    const Case cases[] = {
        {"char",
         TC_UCHAR,
         TC_UCHAR,
         GenAddToByte,
         {"MOVX A,@DPTR", "MOV B,A", "MOV DPTR,#x", "MOVX A,@DPTR", "ADD A,B", "MOVX @DPTR,A"}},
        {"int", TC_INT, TC_INT, GenAddToWord, then(wordAddend, {"MOV DPTR,#x", "CALL ?C?IILDX"})},
        {"generic pointer", TC_PTR, TC_INT, GenAddToPtr, then(wordAddend, {"MOV DPTR,#x+01H", "CALL ?C?IILDX"})},
    };
    for (const Case &c : cases) {
        for (const uint8_t speed : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (speed ? ", SPEED" : ", SIZE"));
            Released.clear();
            ResetRuntimeHelpers();
            Opt.optimizeSpeed = speed;
            Triple address = Operation(TO_ADD, TC_OFFS, LOC_DPTR);
            Triple value = Operation(TO_LOAD, c.addendColumn, LOC_DPTR_XDATA);
            value.space = MS_XDATA;
            value.left = &address;
            Triple var = Variable("x", c.column, MS_XDATA);
            Triple add = Operation(TO_ADDTO, c.column, LOC_NO_VALUE);
            add.space = MS_XDATA;
            add.left = &var;
            add.right = &value;
            Gen().current = add;
            Gen().address = &add;
            c.handler();
            EXPECT_EQ(Flush(), c.code);
        }
    }
}

} // namespace
