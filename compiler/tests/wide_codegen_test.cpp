// Four-byte and generic-pointer handlers on hand-made triples, for the register placements that
// register assignment rarely chooses: the compare codes of a long compare by where its operands
// sit, conversions whose source and result share R0..R3, the routine variant of MODDA, and a
// signed char offset (the front end widens it today), and a conversion of a value read through
// its pointer register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asmdump_format.h"
#include "codegen/asm_builder.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "optimiser/func_rec.h"
#include "peephole/peephole_release.h"
#include "tests/codegen_harness.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

using namespace codegen_harness;

class WideCodegenTest : public CodegenHarness {};

// ?C?SLCMP computes R4..R7 - R0..R3 - C. With the left operand in R4..R7 the jump reads the
// relation as it stands (codes 0, 1); with the right one there the relation is read mirrored (3,
// 4). C is set where the borrow alone must tell "<=" from ">".
TEST_F(WideCodegenTest, LongCompareCodesFollowWhereTheOperandsSit) {
    struct Case {
        uint8_t leftLoc, rightLoc, jump;
        const char *carry;
        uint8_t code;
    };
    const Case cases[] = {
        {LOC_R4TO7, LOC_R0TO3, TO_JLE, "SETB C", 1}, {LOC_R4TO7, LOC_R0TO3, TO_JGT, "SETB C", 1},
        {LOC_R4TO7, LOC_R0TO3, TO_JLT, "CLR C", 0},  {LOC_R4TO7, LOC_R0TO3, TO_JGE, "CLR C", 0},
        {LOC_R0TO3, LOC_R4TO7, TO_JGE, "SETB C", 4}, {LOC_R0TO3, LOC_R4TO7, TO_JLT, "SETB C", 4},
        {LOC_R0TO3, LOC_R4TO7, TO_JLE, "CLR C", 3},  {LOC_R0TO3, LOC_R4TO7, TO_JGT, "CLR C", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.jump) * 100 + c.leftLoc);
        Released.clear();
        Gen() = TripleGenState{};
        Triple left = Operation(TO_LOAD, TC_LONG, c.leftLoc), right = Operation(TO_LOAD, TC_LONG, c.rightLoc);
        Triple compare = Operation(TO_CMP, TC_LONG, LOC_NO_VALUE);
        compare.left = &left;
        compare.right = &right;
        Gen().current = compare;
        Gen().address = &compare;
        Gen().next = Operation(c.jump, TC_VOID, LOC_NO_VALUE);
        GenLongCompareSigned();
        EXPECT_EQ(Flush(), (std::vector<std::string>{c.carry, "CALL ?C?SLCMP"}));
        EXPECT_EQ(Gen().compareCode, c.code);
    }
}

// A long in R0..R3 cast to a generic pointer: byte 3 goes to R1 and byte 1 to R3, so the two
// registers exchange their contents through A instead of one overwriting the other.
TEST_F(WideCodegenTest, LongInR0ToR3BecomesAPointerWithoutLosingAByte) {
    Triple value = Operation(TO_LOAD, TC_LONG, LOC_R0TO3);
    Triple cast = Operation(TO_CONV, TC_PTR, LOC_R1R2R3);
    cast.left = &value;
    Gen().current = cast;
    Gen().address = &cast;
    GenLongToPtr();
    EXPECT_EQ(Flush(), (std::vector<std::string>{"MOV A,R1", "MOV R1,AR3", "MOV R3,A"}));
}

// A generic pointer in R1..R3 widened to a long in R0..R3: R1 and R3 exchange, R0 becomes 0.
TEST_F(WideCodegenTest, PointerBecomesALongInR0ToR3) {
    Triple value = Operation(TO_LOAD, TC_PTR, LOC_R1R2R3);
    Triple cast = Operation(TO_CONV, TC_LONG, LOC_R0TO3);
    cast.left = &value;
    Gen().current = cast;
    Gen().address = &cast;
    GenPtrToLong();
    EXPECT_EQ(Flush(), (std::vector<std::string>{"MOV A,R1", "XCH A,R3", "MOV R1,A", "MOV R0,#00H"}));
}

// MODDA selects the routines' "DA" forms; a routine without one keeps its plain name.
TEST_F(WideCodegenTest, ModdaCallsTheDaVariants) {
    Opt.modDa = 1;
    Triple left = Operation(TO_LOAD, TC_LONG, LOC_R4TO7), right = Operation(TO_LOAD, TC_LONG, LOC_R0TO3);
    Triple product = Operation(TO_MUL, TC_LONG, LOC_R4TO7);
    product.left = &left;
    product.right = &right;
    Gen().current = product;
    Gen().address = &product;
    GenLongMul();
    Triple remainder = product;
    remainder.op = TO_MOD;
    Gen().current = remainder;
    GenLongModSigned();
    EXPECT_EQ(Flush(), (std::vector<std::string>{"CALL ?C?LMULDA", "CALL ?C?SLDIV", "MOV R4,AR0", "MOV R5,AR1",
                                                 "MOV R6,AR2", "MOV R7,AR3"}));
}

// An unsigned long product of two values of at most 16 bits (marked so by register assignment,
// its widening conversions dropped): both zero-extended into R4..R7 and R0..R3 for ?C?LMUL, each
// moved so that no move overwrites an operand not yet read.
TEST_F(WideCodegenTest, UnsignedWordProductIsZeroExtendedForTheLongRoutine) {
    const std::vector<std::string> clearHighWords = {"CLR A",    "MOV R0,A", "MOV R1,A",
                                                     "MOV R4,A", "MOV R5,A", "CALL ?C?LMUL"};
    struct Case {
        const char *what;
        uint8_t leftColumn, leftLoc, rightColumn, rightLoc;
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"left in R6R7, right in R4R5", TC_UINT, LOC_R6R7, TC_UINT, LOC_R4R5, {"MOV R2,AR4", "MOV R3,AR5"}},
        {"right in R6R7: it stays, the left goes to R2R3",
         TC_UINT,
         LOC_R4R5,
         TC_UINT,
         LOC_R6R7,
         {"MOV R2,AR4", "MOV R3,AR5"}},
        {"left in R2R3, right in R6R7: nothing to move", TC_UINT, LOC_R2R3, TC_UINT, LOC_R6R7, {}},
        {"chars in R6 and R7: the one in R7 goes to R3 before R7 is written",
         TC_UCHAR,
         LOC_R6,
         TC_UCHAR,
         LOC_R7,
         {"MOV R3,AR7", "MOV R2,#00H", "MOV R7,AR6", "MOV R6,#00H"}},
        {"a char in R7 and a word in R2R3 stay where they are", TC_UCHAR, LOC_R7, TC_UINT, LOC_R2R3, {"MOV R6,#00H"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Released.clear();
        Triple left = Operation(TO_LOAD, c.leftColumn, c.leftLoc),
               right = Operation(TO_LOAD, c.rightColumn, c.rightLoc);
        Triple product = Operation(TO_MUL, TC_ULONG, LOC_R4TO7);
        product.flags2 = kFlags2Multiply16;
        product.left = &left;
        product.right = &right;
        Gen().current = product;
        Gen().address = &product;
        GenLongMul();
        std::vector<std::string> want = c.moves;
        want.insert(want.end(), clearHighWords.begin(), clearHighWords.end());
        EXPECT_EQ(Flush(), want);
    }
}

// A signed char added to a generic pointer carries its sign into the high byte: p + (-1) is one
// below p, not 255 above it.
TEST_F(WideCodegenTest, ASignedCharOffsetCarriesItsSign) {
    Triple pointer = Operation(TO_LOAD, TC_PTR, LOC_R1R2R3), offset = Operation(TO_LOAD, TC_CHAR, LOC_R7);
    Triple sum = Operation(TO_ADD, TC_PTR, LOC_R1R2R3);
    sum.left = &pointer;
    sum.right = &offset;
    Gen().current = sum;
    Gen().address = &sum;
    GenAddPtr();
    EXPECT_EQ(Flush(), (std::vector<std::string>{"MOV A,R7", "RLC A", "SUBB A,ACC", "MOV B,A", "MOV A,R1", "ADD A,R7",
                                                 "MOV R1,A", "MOV A,B", "ADDC A,R2", "MOV R2,A"}));
}

// A two-byte XDATA pointer read through DPTR and made the new DPTR: both bytes are read before
// DPTR changes.
TEST_F(WideCodegenTest, APointerReadThroughDptrBecomesDptr) {
    Triple address = Operation(TO_VALUE, TC_PTR, LOC_DPTR);
    Triple stored = Operation(TO_LOAD, TC_OFFS2, LOC_DPTR_XDATA);
    stored.left = &address;
    Triple cast = Operation(TO_CONV, TC_OFFS, LOC_DPTR);
    cast.space = MS_XDATA;
    cast.left = &stored;
    Gen().current = cast;
    Gen().address = &cast;
    GenIntToOffs();
    EXPECT_EQ(Flush(), (std::vector<std::string>{"MOVX A,@DPTR", "MOV B,A", "INC DPTR", "MOVX A,@DPTR", "MOV DPL,A",
                                                 "MOV DPH,B"}));
}

} // namespace
