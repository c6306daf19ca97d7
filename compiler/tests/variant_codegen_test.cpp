// Handlers whose routine depends on the target's variant, on hand-made triples: the block
// routines in the form of the data pointers, the multiply and divide forms of the arithmetic
// units that no fixture of its own covers (MODDA, MDU_F120, MOD517 with ECO51), and the memory
// type of a pointer to far data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "asmdump_format.h"
#include "base/diagnostics.h"
#include "codegen/asm_builder.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "optimiser/back_end.h"
#include "optimiser/func_rec.h"
#include "peephole/peephole_release.h"
#include "symbols/intrinsics.h"
#include "tests/codegen_harness.h"
#include "triples/location_codes.h"

namespace {

using namespace codegen_harness;

class VariantCodegenTest : public CodegenHarness {
  protected:
    // A plain function entered with the data-pointer variant of its entry triple.
    static void Enter(uint16_t variant) {
        Triple entry = Operation(TO_FENTRY, TC_VOID, 0);
        entry.rdata = static_cast<uint32_t>(kNoInterruptNumber) << 16;
        entry.value = variant;
        Gen().current = entry;
        GenFunctionEntry();
        StartOp(kMnemonicNone);
        Released.clear();
    }
};

// The data-pointer variant of the target (a control, or the variant of the function) names the
// family of memcpy, memmove, memcmp, strcmp and strcpy routines.
TEST_F(VariantCodegenTest, BlockRoutinesFollowTheDataPointers) {
    struct Case {
        const char *what;
        uint8_t OptionSettings::*control; // set to 1, or none
        uint16_t variant;                 // of the function's entry
        bool bse;
        const char *copy, *strcmp;
    };
    const Case cases[] = {
        {"plain", nullptr, 0, false, "?C?COPY", "?C?STRCMP"},
        {"DPCON (MODAB2)", &OptionSettings::modAb2, 0, false, "?C?COPYAB2", "?C?STRCMPAB2"},
        {"WMCON (MODA2)", &OptionSettings::modA2, 0, false, "?C?COPYA2", "?C?STRCMPA2"},
        {"DPSEL (MODC2)", &OptionSettings::modC2, 0, false, "?C?COPYE2", "?C?STRCMPE2"},
        {"DPTC (MODH2)", &OptionSettings::modH2, 0, false, "?C?COPYH2", "?C?STRCMPH2"},
        {"AUXR1 (MODP2)", &OptionSettings::modP2, 0, false, "?C?COPYP2", "?C?STRCMPP2"},
        {"DPTR saved (MODAMD)", nullptr, 5, false, "?C?COPYAMD", "?C?STRCMPAMD"},
        {"eight pointers (MOD517)", nullptr, 3, false, "?C?COPY517", "?C?STRCMP517"},
        {"eight pointers with BSE", nullptr, 3, true, "?C?COPYX2", "?C?STRCMPX2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Opt = saved_;
        Opt.optimizeLevel = 2;
        if (c.control) Opt.*c.control = 1;
        Opt.bse = c.bse;
        ResetRuntimeHelpers();
        Enter(c.variant);
        Triple call = Operation(TO_INTRINSIC, TC_VOID, LOC_UNUSED);
        call.value = INTR_MEMCPY;
        Gen().current = call;
        GenIntrinsic();
        call.value = INTR_STRCMP;
        Gen().current = call;
        GenIntrinsic();
        // The first pointer, pushed by its PARM1, comes off the stack into B:DPH:DPL before each call.
        EXPECT_EQ(Flush(), (std::vector<std::string>{"POP DPL", "POP DPH", "POP B", std::string("CALL ") + c.copy,
                                                     "POP DPL", "POP DPH", "POP B", std::string("CALL ") + c.strcmp}));
    }
}

// An int product and quotient of R6/R7 and R4/R5 through the unit the controls choose.
TEST_F(VariantCodegenTest, IntMultiplyAndDivideUseTheArithmeticUnit) {
    struct Case {
        const char *what;
        uint8_t OptionSettings::*control;
        uint16_t variant;
        bool eco51;
        std::vector<std::string> multiply;
        const char *divide;
    };
    const Case cases[] = {
        {"plain", nullptr, 0, false, {"CALL ?C?IMUL"}, "CALL ?C?SIDIV"},
        {"MODDA", &OptionSettings::modDa, 0, false, {"CALL ?C?IMUL"}, "CALL ?C?SIDIVDA"},
        {"MDU_F120", &OptionSettings::mduF120, 0, false, {"CALL ?C?IMUL_F120"}, "CALL ?C?SIDIV"},
        {"MOD517 with ECO51",
         nullptr,
         3,
         true,
         {"MOV ?C?MD0,R5", "MOV ?C?MD4,R7", "MOV ?C?MD1,R4", "MOV ?C?MD5,R6", "CALL ?C?WAIT24", "MOV R7,?C?MD0",
          "MOV R6,?C?MD1", "LAB", "MOV A,?C?MD3"},
         "CALL ?C?SIDIV517"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Opt = saved_;
        Opt.optimizeLevel = 2;
        if (c.control) Opt.*c.control = 1;
        Opt.eco51 = c.eco51;
        ResetRuntimeHelpers();
        Enter(c.variant);
        Triple a = Operation(TO_LOAD, TC_INT, LOC_R6R7), b = Operation(TO_LOAD, TC_INT, LOC_R4R5);
        for (uint8_t op : {TO_MUL, TO_DIV}) {
            Released.clear();
            Triple t = Operation(op, TC_INT, LOC_R6R7);
            t.left = &a;
            t.right = &b;
            Gen().current = t;
            op == TO_MUL ? GenMulWord() : GenIntDivSigned();
            std::vector<std::string> code = Flush();
            for (std::string &line : code)
                if (line.rfind("LAB ", 0) == 0) line = "LAB"; // the label's number is the run's
            if (op == TO_MUL)
                EXPECT_EQ(code, c.multiply);
            else
                EXPECT_EQ(code, std::vector<std::string>{c.divide});
        }
    }
}

// The in-line 80C517 multiply reads MD3 only to end the unit's operation: that read is marked so
// that no later pass drops it as a dead load of A.
TEST_F(VariantCodegenTest, TheInlineUnitMultiplyKeepsItsEndingRead) {
    Enter(3);
    Triple a = Operation(TO_LOAD, TC_INT, LOC_R6R7), b = Operation(TO_LOAD, TC_INT, LOC_R4R5);
    Triple t = Operation(TO_MUL, TC_INT, LOC_R6R7);
    t.left = &a;
    t.right = &b;
    Gen().current = t;
    ReleasedRecs.clear();
    GenMulWord();
    std::vector<std::string> code = Flush();
    for (std::string &line : code)
        if (line.rfind("LAB ", 0) == 0) line = "LAB";
    EXPECT_EQ(code, (std::vector<std::string>{"MOV MD0,R5", "MOV MD4,R7", "MOV MD1,R4", "MOV MD5,R6", "NOP", "NOP",
                                              "NOP", "NOP", "LAB", "MOV R7,MD0", "MOV R6,MD1", "MOV A,MD3"}));
    ASSERT_FALSE(ReleasedRecs.empty());
    EXPECT_NE(ReleasedRecs.back().op[1].flags, 0) << "the read of MD3 stays";
    EXPECT_EQ(ReleasedRecs[ReleasedRecs.size() - 2].op[1].flags, 0) << "the read of MD1 is an ordinary load";
}

// With both units given, the long multiply takes the F120 form and the long shifts the R515 form,
// the order in which each routine tests the controls.
TEST_F(VariantCodegenTest, EachLongRoutineTestsTheUnitsInItsOwnOrder) {
    Opt.mduF120 = 1;
    Opt.mduR515 = 1;
    Enter(0);
    Triple a = Operation(TO_LOAD, TC_LONG, kGroupR4), b = Operation(TO_LOAD, TC_LONG, kGroupR0);
    Triple count = Operation(TO_LOAD, TC_UCHAR, LOC_R7);
    struct Case {
        uint8_t op;
        Triple *right;
        void (*handler)();
        const char *call;
    };
    const Case cases[] = {{TO_MUL, &b, GenLongMul, "CALL ?C?LMUL_F120"},
                          {TO_SHL, &count, GenLongShl, "CALL ?C?LSHLR515"},
                          {TO_SHR, &count, GenLongShrUnsigned, "CALL ?C?ULSHRR515"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        Released.clear();
        Triple t = Operation(c.op, TC_LONG, kGroupR4);
        t.left = &a;
        t.right = c.right;
        Gen().current = t;
        c.handler();
        std::vector<std::string> code = Flush();
        EXPECT_NE(std::find(code.begin(), code.end(), c.call), code.end()) << ::testing::PrintToString(code);
    }
}

// A pointer to far data takes the variable's own memory-type byte where addresses are 24 bits
// wide (a contiguous ROM mode, the extended variant); elsewhere far data has no memory type: the
// internal error.
TEST_F(VariantCodegenTest, FarDataHasAMemoryTypeOnlyWhereAddressesAre24BitsWide) {
    Triple far{};
    far.kind = kTripleKindLeaf;
    far.op = LC_SYMADDR;
    far.column = TC_PTR;
    far.space = MS_HDATA;
    far.lref = "fa";
    far.flags3 = kLeafNamedByText;
    for (uint8_t rom : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(static_cast<int>(rom));
        Released.clear();
        Opt.contiguousRom = rom;
        const uint16_t errors = ErrorCount;
        StartMov();
        SetOperand(OK_R0 + 3);
        LoadAddrTag(&far);
        const std::vector<std::string> code = Flush();
        if (rom) {
            EXPECT_EQ(code, std::vector<std::string>{"MOV R3,#MBYTE fa"});
            EXPECT_EQ(ErrorCount, errors);
        } else {
            EXPECT_EQ(ErrorCount, errors + 1);
        }
    }
    // The extended variant's memory-type byte is byte 2 of the 24-bit address.
    Released.clear();
    Opt.tamskX = 1;
    const uint16_t errors = ErrorCount;
    StartMov();
    SetOperand(OK_R0 + 3);
    LoadAddrTag(&far);
    EXPECT_EQ(Flush(), std::vector<std::string>{"MOV R3,#BYTE2 fa"});
    EXPECT_EQ(ErrorCount, errors);
}

} // namespace
