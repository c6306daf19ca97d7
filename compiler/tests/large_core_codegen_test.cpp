// The 80C251 and 80C51MX handlers on hand-made triples: the forms with the larger cores' registers
// and instructions where they apply, the plain handler's code where they do not, and which
// compares the MOD_MX51P word compare takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asmdump_format.h"
#include "codegen/asm_builder.h"
#include "codegen/codegen_dispatch.h"
#include "codegen/gen_mx.h"
#include "codegen/gen_operands.h"
#include "codegen/gen_stepped_wide.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "optimiser/back_end.h"
#include "optimiser/func_rec.h"
#include "optimiser/register_rounds.h"
#include "peephole/peephole_release.h"
#include "tests/codegen_harness.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

using namespace codegen_harness;

class LargeCoreCodegenTest : public CodegenHarness {
  protected:
    // A store of a value held in `valueLoc` (or a constant) into the variable x of `space`.
    static std::vector<std::string> Store(void (*handler)(), uint8_t column, uint8_t space, uint8_t valueLoc) {
        Released.clear();
        Triple var = Variable("x", column, space);
        Triple value = Operation(TO_VALUE, column, valueLoc);
        Triple store = Operation(TO_STORE, column, LOC_NO_VALUE);
        store.space = space;
        store.left = &var;
        store.right = &value;
        Gen().current = store;
        Gen().address = &store;
        handler();
        return Flush();
    }
};

TEST_F(LargeCoreCodegenTest, TheIncomingParameterStoresOfThe80C251UseItsRegisters) {
    struct Case {
        const char *what;
        uint8_t mode251;
        void (*handler)();
        uint8_t column, space, valueLoc;
        std::vector<std::string> code;
    };
    const Case cases[] = {
        {"int in R6/R7 into XDATA", 1, GenStoreWord251, TC_INT, MS_XDATA, LOC_R6R7, {"MOV DPTR,#x", "MOV @DR56,WR6"}},
        {"int in R4/R5 into DATA, source mode", 1, GenStoreWord251, TC_INT, MS_DATA, LOC_R4R5, {"MOV x,WR4"}},
        {"int into DATA, binary mode: the 8051 bytes",
         2,
         GenStoreWord251,
         TC_INT,
         MS_DATA,
         LOC_R6R7,
         {"MOV x,R6", "MOV x+01H,R7"}},
        {"long in R4..R7 into DATA", 1, GenStoreLong251, TC_LONG, MS_DATA, LOC_R4TO7, {"MOV x,DR4"}},
        {"long in R0..R3 into XDATA",
         2,
         GenStoreLong251,
         TC_LONG,
         MS_XDATA,
         LOC_R0TO3,
         {"MOV DPTR,#x", "MOV @DR56,WR0", "MOV @DR56+02H,WR2"}},
        {"generic pointer into DATA, source mode",
         1,
         GenStorePtr251,
         TC_PTR,
         MS_DATA,
         LOC_R1R2R3,
         {"MOV x,R1", "MOV x+01H,WR2"}},
        {"generic pointer into EDATA, binary mode: its 16-bit direct address",
         2,
         GenStorePtr251,
         TC_PTR,
         MS_EDATA,
         LOC_R1R2R3,
         {"MOV x,R1", "MOV x+01H,WR2"}},
        // A far variable through R1:WR2 pointed at it: its memory type, the low word of its address.
        // A generic pointer waits in R0 and WR10 meanwhile.
        {"generic pointer into HDATA",
         1,
         GenStorePtr251,
         TC_PTR,
         MS_HDATA,
         LOC_R1R2R3,
         {"MOV R0,R1", "MOV WR10,WR2", "MOV R1,#MBYTE x", "MOV WR2,#WORD0 x", "MOV @DR0,R0", "MOV @DR0+01H,WR10"}},
        {"int in R6/R7 into HDATA",
         1,
         GenStoreWord251,
         TC_INT,
         MS_HDATA,
         LOC_R6R7,
         {"MOV R1,#MBYTE x", "MOV WR2,#WORD0 x", "MOV @DR0,WR6"}},
        {"long in R4..R7 into HDATA",
         1,
         GenStoreLong251,
         TC_LONG,
         MS_HDATA,
         LOC_R4TO7,
         {"MOV R1,#MBYTE x", "MOV WR2,#WORD0 x", "MOV @DR0,WR4", "MOV @DR0+02H,WR6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Opt.mode251 = c.mode251;
        EXPECT_EQ(Store(c.handler, c.column, c.space, c.valueLoc), c.code);
    }
}

// A float stepped in place through a generic pointer, with or without an offset in DPTR: the
// 80C251 modes call the routines that take the pointer in R1:WR2, the plain modes the 8051 ones.
TEST_F(LargeCoreCodegenTest, FloatStepsThroughAGenericPointerTakeThe80C251Routines) {
    struct Case {
        const char *what;
        uint8_t mode251, pointerColumn, step;
        const char *routine;
    };
    const Case cases[] = {
        {"++*p, source mode", 1, TC_PTR, kSpacePreAdd, "CALL ?C?FILDPTR2"},
        {"(*p)++, binary mode", 2, TC_PTR, kSpacePostAdd, "CALL ?C?FLDIPTR2"},
        {"++p[i], source mode", 1, TC_OFFS, kSpacePreAdd, "CALL ?C?FILDOPTR2"},
        {"p[i]++, binary mode", 2, TC_OFFS, kSpacePostAdd, "CALL ?C?FLDIOPTR2"},
        {"++*p, 8051", 0, TC_PTR, kSpacePreAdd, "CALL ?C?FILDPTR"},
        {"p[i]++, 8051", 0, TC_OFFS, kSpacePostAdd, "CALL ?C?FLDIOPTR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Opt.mode251 = c.mode251;
        Released.clear();
        Triple pointer = Operation(TO_VALUE, c.pointerColumn, c.pointerColumn == TC_PTR ? LOC_R1R2R3 : LOC_DPTR);
        Triple one = Constant(TC_FLOAT, 0x3F800000); // 1.0
        Triple load = Operation(TO_LOAD, TC_FLOAT, LOC_R4TO7);
        load.space = static_cast<uint8_t>(MS_GENERIC | c.step);
        load.left = &pointer;
        load.right = &one;
        Gen().current = load;
        Gen().address = &load;
        GenSteppedFloatLoad();
        // The step 1.0 goes to R4..R7 first (its zero bytes cleared as the mode clears a register).
        const std::vector<std::string> code = Flush();
        ASSERT_EQ(code.size(), 5u);
        EXPECT_EQ(code[3], "MOV R4,#03FH");
        EXPECT_EQ(code[4], c.routine);
    }
}

// The 80C251 driver steps: a stacked value comes back, and is pushed, as its word or double-word
// registers; a generic pointer as R1 (memory type) and WR2 (address), pushed again while uses
// remain; a result moves between word or double-word registers in one move. Anything else takes
// the plain step.
TEST_F(LargeCoreCodegenTest, The80C251DriverStepsMoveWordsAndDoubleWords) {
    Opt.mode251 = 1;
    struct Case {
        const char *what;
        bool reload;
        uint8_t column, loc, loc2, mode;
        uint16_t uses;
        std::vector<std::string> code;
    };
    const Case cases[] = {
        {"generic pointer, uses left",
         true,
         TC_PTR,
         LOC_R1R2R3,
         0,
         kStackPushed,
         1,
         {"POP WR2", "POP R1", "PUSH R1", "PUSH WR2"}},
        {"generic pointer, last use", true, TC_PTR, LOC_R1R2R3, 0, kStackPushed, 0, {"POP WR2", "POP R1"}},
        {"int in R6/R7", true, TC_INT, LOC_R6R7, 0, kStackPushed, 0, {"POP WR6"}},
        {"long in R4..R7, uses left", true, TC_LONG, LOC_R4TO7, 0, kStackPushed, 1, {"POP DR4", "PUSH DR4"}},
        {"generic pointer pushed", false, TC_PTR, LOC_R1R2R3, 0, kStackPushed, 1, {"PUSH R1", "PUSH WR2"}},
        {"int pushed", false, TC_INT, LOC_R6R7, 0, kStackPushed, 1, {"PUSH WR6"}},
        {"long in R0..R3 pushed", false, TC_LONG, LOC_R0TO3, 0, kStackPushed, 1, {"PUSH DR0"}},
        {"int moved to its second pair", false, TC_INT, LOC_R6R7, LOC_R4R5, kStackNone, 1, {"MOV WR4,WR6"}},
        {"long moved to R0..R3", false, TC_LONG, LOC_R4TO7, LOC_R0TO3, kStackNone, 1, {"MOV DR0,DR4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Released.clear();
        Triple t = Operation(TO_LOAD, c.column, c.loc);
        t.loc2 = c.loc2;
        t.stackMode = c.mode;
        t.uses = c.uses;
        Gen().lastGenerated = nullptr;
        if (c.reload)
            ReloadOperand251(&t);
        else
            PlaceResult251(t);
        EXPECT_EQ(Flush(), c.code);
    }
    // A byte, and a word pushed for its consumer, take the plain steps.
    auto plainAnd251 = [&](void (*plain)(Triple &), void (*wide)(Triple &), Triple t) {
        Released.clear();
        Triple a = t;
        plain(a);
        const std::vector<std::string> expected = Flush();
        Released.clear();
        Triple b = t;
        wide(b);
        EXPECT_EQ(Flush(), expected);
    };
    Triple byte = Operation(TO_LOAD, TC_CHAR, LOC_R7);
    byte.stackMode = kStackPushed;
    plainAnd251([](Triple &t) { ReloadOperand(&t); }, [](Triple &t) { ReloadOperand251(&t); }, byte);
    Triple forUse = Operation(TO_LOAD, TC_INT, LOC_R6R7);
    forUse.stackMode = kStackPushedForUse;
    plainAnd251([](Triple &t) { PlaceResult(t); }, [](Triple &t) { PlaceResult251(t); }, forUse);
}

TEST_F(LargeCoreCodegenTest, Mx51pAddsSmallConstantsToWordsInMemory) {
    struct Case {
        uint8_t space;
        uint32_t addend;
        std::vector<std::string> code;
    };
    const Case cases[] = {
        {MS_XDATA, 2, {"MOV DPTR,#x", "ADDW @DPTR,#02H"}},
        {MS_XDATA, 0xFFFD, {"MOV DPTR,#x", "SUBW @DPTR,#03H"}},
        {MS_DATA, 4, {"ADDW x,#04H"}},
    };
    Opt.tamskX = 2;
    for (const Case &c : cases) {
        Released.clear();
        Triple var = Variable("x", TC_INT, c.space);
        Triple k = Constant(TC_INT, c.addend);
        Triple add = Operation(TO_ADDTO, TC_INT, LOC_NO_VALUE);
        add.space = c.space;
        add.left = &var;
        add.right = &k;
        Gen().current = add;
        Gen().address = &add;
        GenAddToWordMx();
        EXPECT_EQ(Flush(), c.code) << c.addend;
    }
    // 5 is out of the instructions' reach, and without MOD_MX51P they are not used at all.
    for (uint8_t variant : {2, 1}) {
        Opt.tamskX = variant;
        Released.clear();
        Triple var = Variable("x", TC_INT, MS_XDATA);
        Triple k = Constant(TC_INT, variant == 2 ? 5 : 2);
        Triple add = Operation(TO_ADDTO, TC_INT, LOC_NO_VALUE);
        add.space = MS_XDATA;
        add.left = &var;
        add.right = &k;
        Gen().current = add;
        Gen().address = &add;
        GenAddToWordMx();
        for (const std::string &line : Flush()) EXPECT_EQ(line.find("ADDW"), std::string::npos) << line;
    }
}

TEST_F(LargeCoreCodegenTest, Mx51pMovesLongsAsDoubleWords) {
    Opt.tamskX = 2;
    EXPECT_EQ(Store(GenStoreLongMx, TC_LONG, MS_DATA, LOC_R4TO7), std::vector<std::string>{"MOV x,DR4"});
    EXPECT_EQ(Store(GenStoreLongMx, TC_LONG, MS_XDATA, LOC_R0TO3),
              (std::vector<std::string>{"MOV DPTR,#x", "MOVX @DPTR,DR0"}));
}

// MOD_MX51P word compares with an operand computed into a register pair: against @DPTR (the left
// XDATA word read in place) the right one's word register; a left word in registers compares from
// its word register with a direct, immediate or word-register right operand. An equality leaves
// comparison code 6 for the jump; a signed order, or a pushed operand, takes the plain compare.
TEST_F(LargeCoreCodegenTest, Mx51pComparesWordsHeldInRegisterPairs) {
    struct Case {
        const char *what;
        uint8_t column, jump;
        uint8_t leftSpace, leftLoc; // the left load; kHeld: read in place
        uint8_t rightLoc;           // 0: the IDATA variable y, kConst: the constant 7
        uint8_t rightStack;
        bool aregs;                    // with AREGS a register operand takes part only against @DPTR
        std::vector<std::string> code; // empty: no word compare
    };
    constexpr uint8_t kConst = 0xFF;
    constexpr uint8_t kHeld = kCodeHeldByOperand;
    const Case cases[] = {
        {"u ==, WR6,dir", TC_UINT, TO_JEQ, MS_IDATA, LOC_R6R7, 0, kStackNone, true, {"CMPW WR6,y"}},
        {"u !=, WR6,#k", TC_UINT, TO_JNE, MS_IDATA, LOC_R6R7, kConst, kStackNone, true, {"CMPW WR6,#07H"}},
        {"u >=, WR6,WR4", TC_UINT, TO_JGE, MS_IDATA, LOC_R6R7, LOC_R4R5, kStackNone, false, {"CMPW WR6,WR4"}},
        {"u <, @DPTR,WR2",
         TC_UINT,
         TO_JLT,
         MS_XDATA,
         kHeld,
         LOC_R2R3,
         kStackNone,
         true,
         {"MOV DPTR,#x", "CMPW @DPTR,WR2"}},
        {"s ==, @DPTR,WR4",
         TC_INT,
         TO_JEQ,
         MS_XDATA,
         kHeld,
         LOC_R4R5,
         kStackNone,
         true,
         {"MOV DPTR,#x", "CMPW @DPTR,WR4"}},
        {"s !=, WR4,WR6", TC_INT, TO_JNE, MS_IDATA, LOC_R4R5, LOC_R6R7, kStackNone, false, {"CMPW WR4,WR6"}},
        {"s >=: the signed compare", TC_INT, TO_JGE, MS_IDATA, LOC_R6R7, LOC_R4R5, kStackNone, false, {}},
        {"a pushed right operand", TC_UINT, TO_JEQ, MS_IDATA, LOC_R6R7, LOC_R4R5, kStackPushed, false, {}},
    };
    Opt.tamskX = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Released.clear();
        Opt.aregs = c.aregs;
        Triple x = Variable("x", c.column, c.leftSpace);
        Triple left = Operation(TO_LOAD, c.column, c.leftLoc);
        left.space = c.leftSpace;
        left.left = &x;
        left.uses = 2; // not a single use: the left word stays in its registers
        Triple y = Variable("y", c.column, MS_IDATA);
        Triple k = Constant(c.column, 7);
        Triple value = Operation(TO_VALUE, c.column, c.rightLoc);
        value.stackMode = c.rightStack;
        Triple compare = Operation(TO_CMP, c.column, 0);
        compare.left = &left;
        compare.right = c.rightLoc == 0 ? &y : c.rightLoc == kConst ? &k : &value;
        Gen().current = compare;
        Gen().address = &compare;
        Gen().next = Operation(c.jump, TC_VOID, 0);
        Gen().compareCode = 0;
        (c.column == TC_INT ? GenCmpIntMx : GenCmpUintMx)();
        const std::vector<std::string> code = Flush();
        if (c.code.empty()) {
            for (const std::string &line : code) EXPECT_EQ(line.find("CMPW"), std::string::npos) << line;
            continue;
        }
        EXPECT_EQ(code, c.code);
        const bool equality = c.jump == TO_JEQ || c.jump == TO_JNE;
        EXPECT_EQ(Gen().compareCode == kCompareWordEqual, equality);
    }
}

// A far (HDATA) variable is reached as a generic pointer set up to point at it (memory type, high
// and low byte of its address) after the value is in place: through PR0 (EMOV) where the 80C51MX
// table has a word form, else through the generic-pointer routines.
TEST_F(LargeCoreCodegenTest, FarVariablesAreReachedThroughAGenericPointerToThem) {
    Opt.tamskX = 1;
    const std::vector<std::string> setUp = {"MOV R3,#BYTE2 x", "MOV R2,#HIGH x", "MOV R1,#LOW x"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> code = setUp;
        code.insert(code.end(), tail.begin(), tail.end());
        return code;
    };
    EXPECT_EQ(Store(GenStoreWordMx, TC_INT, MS_HDATA, LOC_R6R7),
              with({"MOV A,R6", "EMOV @PR0,A", "MOV A,R7", "EMOV @PR0+01H,A"}));
    // A value in R2/R3 would be overwritten by the address: the routine form takes it in A and B first.
    EXPECT_EQ(Store(GenStoreWordMx, TC_INT, MS_HDATA, LOC_R2R3),
              (std::vector<std::string>{"MOV A,R2", "MOV B,R3", setUp[0], setUp[1], setUp[2], "CALL ?C?ISTPTR"}));
    EXPECT_EQ(Store(GenStoreByte, TC_CHAR, MS_HDATA, LOC_R7),
              (std::vector<std::string>{"MOV A,R7", setUp[0], setUp[1], setUp[2], "EMOV @PR0,A"}));
    struct Case {
        const char *what;
        uint8_t op, column, loc;
        void (*handler)();
        std::vector<std::string> code;
    };
    const Case cases[] = {
        {"word load into R6/R7", TO_LOAD, TC_INT, LOC_R6R7, GenLoadWordMx,
         with({"EMOV A,@PR0", "MOV R6,A", "EMOV A,@PR0+01H", "MOV R7,A"})},
        {"word load into R2/R3: the low byte waits in B", TO_LOAD, TC_INT, LOC_R2R3, GenLoadWordMx,
         with({"EMOV A,@PR0+01H", "MOV B,A", "EMOV A,@PR0", "MOV R2,A", "MOV R3,B"})},
        {"byte load", TO_LOAD, TC_CHAR, LOC_R7, GenLoadByte, with({"EMOV A,@PR0", "MOV R7,A"})},
        {"byte plus 3 in place", TO_ADDTO, TC_CHAR, LOC_NO_VALUE, GenAddToByte,
         with({"EMOV A,@PR0", "ADD A,#03H", "EMOV @PR0,A"})},
        {"long load", TO_LOAD, TC_LONG, LOC_R4TO7, GenLoadLong, with({"CALL ?C?LLDPTR"})},
        {"word plus 3 in place", TO_ADDTO, TC_INT, LOC_NO_VALUE, GenAddToWordMx,
         with({"EMOV A,@PR0+01H", "ADD A,#03H", "EMOV @PR0+01H,A", "EMOV A,@PR0", "ADDC A,#00H", "EMOV @PR0,A"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Released.clear();
        Triple var = Variable("x", c.column, MS_HDATA);
        Triple k = Constant(c.column, 3);
        Triple t = Operation(c.op, c.column, c.loc);
        t.space = MS_HDATA;
        t.left = &var;
        t.right = c.op == TO_ADDTO ? &k : nullptr;
        Gen().current = t;
        Gen().address = &t;
        c.handler();
        EXPECT_EQ(Flush(), c.code);
    }
}

// Through a generic pointer (R1..R3 as PR0) the 80C51MX and MODE2PP move bytes, and words of the
// plain table, by EMOV instead of calling the generic-pointer routines; under MODE2PP a word is
// read as A (high byte) and B (low byte) at once. Other targets call the routines.
TEST_F(LargeCoreCodegenTest, GenericPointersAreReadAndWrittenThroughPr0) {
    enum Target : uint8_t { kPlain, kMx, kMode2pp };
    struct Case {
        const char *what;
        Target target;
        uint8_t op, column, space, loc;
        uint32_t right; // the value's location (stores) or the constant (additions, steps)
        void (*handler)();
        std::vector<std::string> code;
    };
    const Case cases[] = {
        {"byte store", kMx, TO_STORE, TC_CHAR, 0, LOC_NO_VALUE, LOC_R7, GenStoreByte, {"MOV A,R7", "EMOV @PR0,A"}},
        {"byte store", kMode2pp, TO_STORE, TC_CHAR, 0, LOC_NO_VALUE, LOC_R7, GenStoreByte, {"MOV A,R7", "EMOV @GP0,A"}},
        {"byte store",
         kPlain,
         TO_STORE,
         TC_CHAR,
         0,
         LOC_NO_VALUE,
         LOC_R7,
         GenStoreByte,
         {"MOV A,R7", "CALL ?C?CSTPTR"}},
        {"word store, high byte first",
         kMode2pp,
         TO_STORE,
         TC_INT,
         0,
         LOC_NO_VALUE,
         LOC_R4R5,
         GenStoreWord,
         {"MOV A,R4", "EMOV @GP0,A", "MOV A,R5", "EMOV @GP0+01H,A"}},
        {"word store of the extended table",
         kMx,
         TO_STORE,
         TC_INT,
         0,
         LOC_NO_VALUE,
         LOC_R6R7,
         GenStoreWordMx,
         {"MOV A,R6", "EMOV @PR0,A", "MOV A,R7", "EMOV @PR0+01H,A"}},
        {"word store with a copy in its own registers",
         kMode2pp,
         TO_STORE,
         TC_INT,
         0,
         LOC_R4R5,
         LOC_R6R7,
         GenStoreWord,
         {"MOV A,R6", "MOV R4,A", "EMOV @GP0,A", "MOV A,R7", "MOV R5,A", "EMOV @GP0+01H,A"}},
        {"byte load", kMode2pp, TO_LOAD, TC_UCHAR, 0, LOC_R7, 0, GenLoadByte, {"EMOV A,@GP0", "MOV R7,A"}},
        {"byte load", kMx, TO_LOAD, TC_UCHAR, 0, LOC_R7, 0, GenLoadByte, {"EMOV A,@PR0", "MOV R7,A"}},
        {"word load: A high, B low",
         kMode2pp,
         TO_LOAD,
         TC_INT,
         0,
         LOC_R6R7,
         0,
         GenLoadWord,
         {"EMOV AB,@GP0", "MOV R6,A", "MOV R7,B"}},
        // The 80C51MX has no AB form: its own table reads words byte by byte (GenLoadWordMx).
        {"word load of the plain table",
         kMx,
         TO_LOAD,
         TC_INT,
         0,
         LOC_R6R7,
         0,
         GenLoadWord,
         {"CALL ?C?ILDPTR", "MOV R6,A", "MOV R7,B"}},
        {"byte plus 1 in place",
         kMode2pp,
         TO_ADDTO,
         TC_UCHAR,
         0,
         LOC_NO_VALUE,
         1,
         GenAddToByte,
         {"EMOV A,@GP0", "INC A", "EMOV @GP0,A"}},
        {"byte minus 1 in place",
         kMx,
         TO_ADDTO,
         TC_UCHAR,
         0,
         LOC_NO_VALUE,
         0xFF,
         GenAddToByte,
         {"EMOV A,@PR0", "DEC A", "EMOV @PR0,A"}},
        {"byte plus 5 in place",
         kMode2pp,
         TO_ADDTO,
         TC_UCHAR,
         0,
         LOC_NO_VALUE,
         5,
         GenAddToByte,
         {"EMOV A,@GP0", "ADD A,#05H", "EMOV @GP0,A"}},
        {"byte plus 5, the sum wanted",
         kMx,
         TO_ADDTO,
         TC_UCHAR,
         0,
         LOC_R7,
         5,
         GenAddToByte,
         {"EMOV A,@PR0", "ADD A,#05H", "EMOV @PR0,A", "MOV R7,A"}},
        {"byte read, then stepped",
         kMode2pp,
         TO_LOAD,
         TC_UCHAR,
         kSpacePostAdd,
         LOC_R7,
         1,
         GenLoadByte,
         {"EMOV A,@GP0", "MOV R7,A", "INC A", "EMOV @GP0,A"}},
        {"byte stepped, then read",
         kMx,
         TO_LOAD,
         TC_UCHAR,
         kSpacePreAdd,
         LOC_R7,
         3,
         GenLoadByte,
         {"EMOV A,@PR0", "ADD A,#03H", "EMOV @PR0,A", "MOV R7,A"}},
        {"word into R2/R3 through B",
         kMx,
         TO_LOAD,
         TC_INT,
         0,
         LOC_R2R3,
         0,
         GenLoadWordMx,
         {"EMOV A,@PR0+01H", "MOV B,A", "EMOV A,@PR0", "MOV R2,A", "MOV R3,B"}},
        {"word read, then stepped",
         kMx,
         TO_LOAD,
         TC_INT,
         kSpacePostAdd,
         LOC_R6R7,
         2,
         GenLoadWordMx,
         {"EMOV A,@PR0+01H", "MOV R7,A", "ADD A,#02H", "EMOV @PR0+01H,A", "EMOV A,@PR0", "MOV R6,A", "ADDC A,#00H",
          "EMOV @PR0,A"}},
        // A result in the pointer's registers waits in R0 and DPH until the word is written back.
        {"word stepped, then read into R2/R3",
         kMx,
         TO_LOAD,
         TC_INT,
         kSpacePreAdd,
         LOC_R2R3,
         1,
         GenLoadWordMx,
         {"EMOV A,@PR0+01H", "ADD A,#01H", "MOV R0,A", "EMOV @PR0+01H,A", "EMOV A,@PR0", "ADDC A,#00H", "MOV DPH,A",
          "EMOV @PR0,A", "MOV R2,DPH", "MOV R3,AR0"}}, // MOV Rn,Rm: R0 by its address
        // The old value would take a register of the pointer before the byte is written back.
        {"byte read into R1, then stepped",
         kMx,
         TO_LOAD,
         TC_UCHAR,
         kSpacePostAdd,
         LOC_R1,
         1,
         GenLoadByte,
         {"MOV A,#01H", "CALL ?C?CLDIPTR", "MOV R1,A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.target == kMx ? " (80C51MX)" : c.target == kMode2pp ? " (MODE2PP)" : ""));
        Opt.tamskX = c.target == kMx ? 1 : 0;
        Opt.mode2 = c.target == kMode2pp ? 2 : 0;
        Released.clear();
        ResetRuntimeHelpers();
        Triple pointer = Operation(TO_VALUE, TC_PTR, kCodeFirstByteR3);
        Triple value = Operation(TO_VALUE, c.column, static_cast<uint8_t>(c.right));
        Triple k = Constant(c.column, c.right);
        Triple t = Operation(c.op, c.column, c.loc);
        t.space = static_cast<uint8_t>(MS_GENERIC | c.space);
        t.left = &pointer;
        t.right = c.op == TO_STORE ? &value : c.op == TO_ADDTO || c.space != 0 ? &k : nullptr;
        Gen().current = t;
        Gen().address = &t;
        c.handler();
        EXPECT_EQ(Flush(), c.code);
    }
}

struct MatchCase {
    const char *what;
    uint8_t variant;
    uint8_t column, leftSpace, jump;
    bool rightLeaf;
    int answer;
    bool leftInPlace; // the left load was marked to be read in place
};

TEST(MatchCompareMx, TakesTheSingleUseLoadsOfAnEqualityOrUnsignedCompare) {
    const MatchCase cases[] = {
        {"XDATA word against a constant, JEQ", 2, TC_UINT, MS_XDATA, TO_JEQ, true, 1, true},
        {"signed word with JGE: not an equality", 2, TC_INT, MS_XDATA, TO_JGE, true, 0, false},
        {"unsigned word with JGE", 2, TC_UINT, MS_XDATA, TO_JGE, true, 1, true},
        {"IDATA word against a constant", 2, TC_UINT, MS_IDATA, TO_JNE, true, 2, true},
        {"DATA word: no pattern", 2, TC_UINT, MS_DATA, TO_JNE, true, 0, false},
        {"without MOD_MX51P", 1, TC_UINT, MS_XDATA, TO_JEQ, true, 0, false},
    };
    const OptionSettings saved = Opt;
    for (const MatchCase &c : cases) {
        SCOPED_TRACE(c.what);
        Opt.tamskX = c.variant;
        Triple var = Variable("x", c.column, c.leftSpace);
        Triple load = Operation(TO_LOAD, c.column, 0);
        load.space = c.leftSpace;
        load.left = &var;
        Triple k = Constant(c.column, 7);
        Triple compare = Operation(TO_CMP, c.column, 0);
        compare.left = &load;
        compare.right = &k;
        Triple jump = Operation(c.jump, TC_VOID, 0);
        EXPECT_EQ(MatchCompareMx(&compare, &jump, true), c.answer);
        EXPECT_EQ(load.loc == kCodeHeldByOperand, c.leftInPlace);
    }
    Opt = saved;
}

// The larger cores' forms destroy registers the plain code leaves alone: B under the 80C251 stores
// (WR10 carries a leaf value). The carry goes under the 80C51MX's word steps through PR0 as under
// the plain code's ?C?IILDPTR, which changes A, B, C, F0, R0 and DPTR.
TEST(VariantClobbers, TheRegisterRoundsKnowWhatTheLargerCoresFormsDestroy) {
    const OptionSettings saved = Opt;
    Triple var = Variable("x", TC_INT, MS_DATA);
    Triple value = Operation(TO_VALUE, TC_INT, LOC_R6R7);
    Triple store = Operation(TO_STORE, TC_INT, LOC_NO_VALUE);
    store.space = MS_DATA;
    store.left = &var;
    store.right = &value;
    Triple pointer = Operation(TO_VALUE, TC_PTR, LOC_R1R2R3);
    Triple one = Constant(TC_INT, 1);
    Triple step = Operation(TO_ADDTO, TC_INT, LOC_NO_VALUE);
    step.left = &pointer;
    step.right = &one;
    for (uint8_t mode251 : {0, 1}) {
        Opt.mode251 = mode251;
        EXPECT_EQ((RegistersClobbered(store) & kRegB) != 0, mode251 != 0);
    }
    Opt.mode251 = 0;
    for (uint8_t variant : {0, 1}) {
        Opt.tamskX = variant;
        EXPECT_NE(RegistersClobbered(step) & kRegCY, 0);
    }
    Opt = saved;
}

// A long, float or generic pointer stepped in memory (x++ whose value is used) is loaded and
// stepped by a run-time routine: the register rounds count what its contract destroys, wherever
// the variable lies.
TEST(SteppedLoadClobbers, TheRegisterRoundsKnowWhatTheStepRoutinesDestroy) {
    constexpr uint16_t kLong = RegR(4) | RegR(5) | RegR(6) | RegR(7);
    constexpr uint16_t kBank = 0x00FF;
    constexpr uint16_t kPointer = RegR(0) | RegR(1) | RegR(2) | RegR(3);
    struct Case {
        uint8_t column, space;
        uint16_t destroyed;
    } cases[] = {
        {TC_LONG, MS_DATA, kRegCY | kLong | RegR(0)},
        {TC_ULONG, MS_IDATA, kRegCY | kLong | RegR(0)},
        {TC_LONG, MS_PDATA, kRegCY | kLong | RegR(0)},
        {TC_LONG, MS_XDATA, kRegCY | kLong | kRegDPTR},
        {TC_FLOAT, MS_DATA, kRegB | kRegCY | kRegDPTR | kBank},
        {TC_FLOAT, MS_XDATA, kRegB | kRegCY | kRegDPTR | kBank},
        {TC_PTR, MS_DATA, kRegB | kRegCY | kRegDPTR | kPointer},
        {TC_PTR, MS_PDATA, kRegB | kRegCY | kRegDPTR | kPointer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.column) * 16 + c.space);
        Triple var = Variable("x", c.column, c.space);
        Triple one = Constant(c.column == TC_PTR ? uint8_t{TC_INT} : c.column, 1);
        Triple step = Operation(TO_LOAD, c.column, c.column == TC_PTR ? uint8_t{LOC_R1R2R3} : uint8_t{LOC_R4TO7});
        step.space = static_cast<uint8_t>(c.space | kSpacePostAdd);
        step.left = &var;
        step.right = &one;
        EXPECT_EQ(RegistersClobbered(step) & c.destroyed, c.destroyed);
    }
}

} // namespace
