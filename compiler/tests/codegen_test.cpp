// The code generator's parts on hand-made triples and records: relation jumps for every compare
// code, the interrupt epilogue as the mirror of its prologue, run-time routines and their
// externals, the canonical forms on the way to the object output, the function's modification
// mask, and the dispatch tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "asmdump_format.h"
#include "base/diagnostics.h"
#include "codegen/asm_builder.h"
#include "codegen/asm_gen.h"
#include "codegen/codegen_dispatch.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "module/segments.h"
#include "optimiser/func_rec.h"
#include "peephole/peephole_release.h"
#include "tests/codegen_harness.h"

namespace {

using namespace codegen_harness;

// The harness sets level 2, where instructions do not wait in the peephole window, so a test can
// compare the lines right after Flush.
class CodegenTest : public CodegenHarness {};

// ------------------------------------------------------------------------------------------------
// Relation jumps: the operators JLE 29, JGE 30, JGT 31, JLT 32 take the jump of their own relation
// under every compare code the compare handlers leave.
// ------------------------------------------------------------------------------------------------
struct RelationCase {
    // The form in which the compare left its outcome; it decides how the jump has to read that
    // outcome.
    uint8_t compareCode;
    uint8_t op;
    // The expected dump line. The label is current.value in four digits, so 7 gives ?C0007.
    const char *jump;
};

class RelationJumpTest : public CodegenTest, public ::testing::WithParamInterface<RelationCase> {};

// The state that a compare would leave is set by hand and no compare is generated, so the jump is
// the whole output.
TEST_P(RelationJumpTest, EachRelationBranchesOnItsOwnCondition) {
    const RelationCase &c = GetParam();
    Gen().previousCompareCode = c.compareCode;
    Gen().current.op = c.op;
    Gen().current.value = 7;
    GenJumpCond();
    // The jump is still under construction when GenJumpCond returns; Flush closes it so that it
    // reaches Released.
    EXPECT_EQ(Flush(), std::vector<std::string>{c.jump});
}

// Under code 1, a = b = 4 gives 4 - 4 - 1 = -1, which borrows, so JLE is taken by xJLT. Code 3
// mirrors the relation, JLT to JGT and JLE to JGE, because b - a was formed. Code 4 takes the
// opposite relation instead, JLT to JGE and JLE to JGT. Mixing up the two goes wrong for equal
// operands.
INSTANTIATE_TEST_SUITE_P(Codes, RelationJumpTest,
                         ::testing::Values(
                             // Outcome of a - b in the carry (and A): the relation itself.
                             RelationCase{0, TO_JLT, "xJLT ?C0007"}, RelationCase{0, TO_JLE, "xJLE ?C0007"},
                             RelationCase{0, TO_JGE, "xJGE ?C0007"}, RelationCase{0, TO_JGT, "xJGT ?C0007"},
                             // a - b - 1: a <= b is a - b - 1 < 0.
                             RelationCase{1, TO_JLT, "xJLT ?C0007"}, RelationCase{1, TO_JLE, "xJLT ?C0007"},
                             RelationCase{1, TO_JGE, "xJGE ?C0007"}, RelationCase{1, TO_JGT, "xJGE ?C0007"},
                             // The sign of A.
                             RelationCase{2, TO_JLE, "xJB ACC.7,?C0007"}, RelationCase{2, TO_JGT, "xJNB ACC.7,?C0007"},
                             RelationCase{2, TO_JGE, "xJGE ?C0007"},
                             // Operands exchanged: a >= b is b <= a.
                             RelationCase{3, TO_JLT, "xJGT ?C0007"}, RelationCase{3, TO_JLE, "xJGE ?C0007"},
                             RelationCase{3, TO_JGE, "xJLE ?C0007"}, RelationCase{3, TO_JGT, "xJLT ?C0007"},
                             RelationCase{4, TO_JLT, "xJGE ?C0007"}, RelationCase{4, TO_JLE, "xJGT ?C0007"},
                             RelationCase{4, TO_JGE, "xJLT ?C0007"}, RelationCase{4, TO_JGT, "xJLE ?C0007"},
                             // 80C251 signed branches.
                             RelationCase{5, TO_JLT, "BSL ?C0007"}, RelationCase{5, TO_JLE, "BSLE ?C0007"},
                             RelationCase{5, TO_JGE, "BSGE ?C0007"}, RelationCase{5, TO_JGT, "BSG ?C0007"},
                             RelationCase{6, TO_JLE, "BLE ?C0007"}, RelationCase{6, TO_JGT, "BG ?C0007"}));

// No compare code is set here: equality is read from A being zero, not from the carry. Both jumps
// go to the same label, and starting the second one releases the first.
TEST_F(CodegenTest, EqualityJumpsTestTheAccumulator) {
    Gen().current.value = 3;
    GenJumpEq();
    GenJumpNe();
    EXPECT_EQ(Flush(), (std::vector<std::string>{"xJZ ?C0003", "xJNZ ?C0003"}));
}

// The triples read goto 5, label 5, a line mark, function exit. Nothing but the line mark stands
// between the label and the exit, so at level 7 the jump becomes the RET itself, while level 8
// keeps the xJMP.
TEST_F(CodegenTest, AJumpToThePlainExitIsTheExitUpToLevel7) {
    Triple jump{}, label{}, line{}, exit{};
    jump.kind = label.kind = line.kind = exit.kind = kTripleKindOp;
    jump.op = TO_GOTO;
    label.op = TO_LABEL;
    line.op = TO_LINE;
    exit.op = TO_FEXIT;
    jump.value = label.value = 5;
    const Triple *ops[] = {&jump, &label, &line, &exit};
    // The generator is given a local array of pointers to local triples, so the list has to be
    // withdrawn before this test returns.
    SetCodegenFunction(ops, 4);
    Gen().current.rdata = 255u << 16; // not an interrupt function
    // The entry runs first so that the exit code knows what kind of function it closes. Its last
    // instruction, USING 0, is still under construction when Released is cleared, which is why it
    // heads the expected lines.
    GenFunctionEntry();
    Released.clear();
    for (uint8_t level : {7, 8}) {
        Opt.optimizeLevel = level;
        // The jump replaces the entry triple as the current one, and is set anew for each level.
        Gen().current = jump;
        GenJump();
    }
    SetCodegenFunction(nullptr, 0);
    StartOp(MN_LEAVE); // empties the peephole window of the higher levels
    EXPECT_EQ(Flush(), (std::vector<std::string>{"USING 0", "RET", "xJMP ?C0005", "LEAVE "}));
}

// ------------------------------------------------------------------------------------------------
// Interrupt functions: whatever the data-pointer and bank options, the epilogue undoes the
// prologue in exactly the reverse order.
// ------------------------------------------------------------------------------------------------
struct InterruptCase {
    const char *what;
    // Bit 0x10 says that the function has a bank of its own, and the low two bits give its number:
    // 0x12 is bank 2, while 0x00 stays in the bank of the caller.
    uint8_t bank;       // bank byte of the entry triple
    uint8_t flags;      // function flag byte (value of the entry triple)
    uint8_t contiguous; // ROM(D512K)
    uint8_t disable;
};

class InterruptMirrorTest : public CodegenTest, public ::testing::WithParamInterface<InterruptCase> {};

// The instruction that undoes one prologue step, or "" for a step that needs none.
std::string Undo(const std::string &step) {
    // The prefix is five characters long with its blank, so substr(5) leaves the operand alone:
    // PUSH AR0 becomes POP AR0.
    if (step.rfind("PUSH ", 0) == 0) return "POP " + step.substr(5);
    if (step == "CLR EA") return "SETB EA";
    // Exclusive-or with the same mask twice gives back the first value, so the step is its own
    // inverse.
    if (step.rfind("XRL ", 0) == 0) return step;
    // Whatever is not recognised above counts as needing no undo. A new kind of prologue step that
    // the epilogue reverses has to be added here, or the comparison fails.
    return "";
}

// Entry and exit are generated back to back with no body. The lines before USING are turned into
// the expected undo list, and what follows USING, without the bank switch, has to equal it up to
// RETI.
TEST_P(InterruptMirrorTest, EpilogueRestoresInReverseOrder) {
    const InterruptCase &c = GetParam();
    Opt.contiguousRom = c.contiguous;
    Opt.disable = c.disable;
    Gen().current.op = TO_FENTRY;
    // The shift binds tighter than the OR, so the bank byte lies in the low bits and the interrupt
    // number 5 starts at bit 16, from where it comes out as INT 5.
    Gen().current.rdata = c.bank | 5u << 16;
    Gen().current.value = c.flags;
    GenFunctionEntry();
    GenFunctionExit();
    const std::vector<std::string> code = Flush();
    size_t i = 0;
    // Reading with at() makes output that is too short fail by an exception instead of reading
    // past the end.
    ASSERT_EQ(code.at(i++), "ENTER ");
    ASSERT_EQ(code.at(i++), "INT 5");
    std::vector<std::string> undo;
    // USING ends the saving part of the prologue. Each undo goes in at the front, so PUSH x, PUSH
    // y is expected back as POP y, POP x.
    for (; i < code.size() && code[i].rfind("USING", 0) != 0; ++i)
        if (!Undo(code[i]).empty()) undo.insert(undo.begin(), Undo(code[i]));
    // Without a USING line the index would stand at the end and the accesses below would run past
    // it, so the test stops here.
    ASSERT_LT(i, code.size());
    ++i; // USING
    // A function with its own bank switches to it right after USING. For bank byte 0x12 this is
    // (0x12 & 3) * 8 = 16, printed as MOV PSW,#010H. The line is stepped over because it is not
    // part of the mirrored steps.
    if (c.bank & 0x10) {
        char bankSwitch[20];
        std::snprintf(bankSwitch, sizeof bankSwitch, "MOV PSW,#0%XH", (c.bank & 3) * 8);
        ASSERT_EQ(code.at(i++), bankSwitch);
    }
    // The last two lines, RETI and the one that closes the function, are cut off; RETI is checked
    // by itself below.
    const std::vector<std::string> epilogue(code.begin() + static_cast<long>(i), code.end() - 2);
    EXPECT_EQ(epilogue, undo) << c.what;
    EXPECT_EQ(code[code.size() - 2], "RETI");
}

// The bank byte is varied together with the data-pointer flags, because each adds prologue steps
// of its own and the order has to hold for the combination too.
INSTANTIATE_TEST_SUITE_P(Options, InterruptMirrorTest,
                         ::testing::Values(InterruptCase{"own bank", 0x12, 0, 0, 0},
                                           InterruptCase{"bank of the caller", 0x00, 0, 0, 0},
                                           InterruptCase{"contiguous ROM", 0x12, 0, 1, 0},
                                           InterruptCase{"second data pointer saved", 0x11, 4, 0, 0},
                                           InterruptCase{"second data pointer, contiguous ROM", 0x00, 4, 1, 0},
                                           InterruptCase{"multiple data pointers, own bank", 0x13, 1, 0, 0},
                                           InterruptCase{"multiple data pointers, bank of the caller", 0x00, 1, 0, 0},
                                           InterruptCase{"multiple data pointers, contiguous ROM", 0x00, 1, 1, 1},
                                           InterruptCase{"DISABLE", 0x12, 0, 0, 1}));

// Without a bank switch the handler works in the registers of the interrupted code, so R0 to R7
// are pushed. The pushes use the direct addresses AR0 to AR7, as PUSH takes no register operand.
TEST_F(CodegenTest, InterruptInTheCallersBankSavesEveryBankRegister) {
    Gen().current.rdata = 0 | 2u << 16;
    GenFunctionEntry();
    const std::vector<std::string> code = Flush();
    // The last nine lines are compared, eight pushes and USING, so that the steps before them can
    // change without touching this test.
    const std::vector<std::string> tail(code.end() - 9, code.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"PUSH AR0", "PUSH AR1", "PUSH AR2", "PUSH AR3", "PUSH AR4", "PUSH AR5",
                                              "PUSH AR6", "PUSH AR7", "USING 0"}));
}

// ------------------------------------------------------------------------------------------------
// Run-time routines.
// ------------------------------------------------------------------------------------------------
TEST_F(CodegenTest, ARoutineCalledTwiceIsDeclaredOnce) {
    // The count is compared with its value before the calls, so the test does not depend on
    // externals declared earlier.
    const int before = ExternalCount;
    CallRuntimeRoutine(RT_IMUL);
    CallRuntimeRoutine(RT_IMUL);
    // The second call is still under construction; it has to be closed before Released is read.
    StartOp(kMnemonicNone);
    EXPECT_EQ(ExternalCount, before + 1);
    EXPECT_EQ(Released, (std::vector<std::string>{"CALL ?C?IMUL", "CALL ?C?IMUL"}));
}

// Two table rows carry the same routine name. The external goes by the name and not by the row,
// otherwise the object would declare ?C?ICALL2 twice.
TEST_F(CodegenTest, BothRowsOfTheSecondIndirectCallShareOneExternal) {
    const int before = ExternalCount;
    StartOp(MN_CALL);
    SetRuntimeOperand(RT_ICALL2);
    // The reference is copied now, because after the next StartOp BuiltRec stands for another
    // record.
    const uint16_t first = BuiltRec().op[0].reference;
    StartOp(MN_CALL);
    SetRuntimeOperand(RT_ICALL2_SECOND);
    EXPECT_EQ(BuiltRec().op[0].reference, first);
    EXPECT_EQ(ExternalCount, before + 1);
    EXPECT_STREQ(Externals[ExternalCount - 1]->name, "?C?ICALL2");
}

// The record is examined while still under construction, before its release. Operand 0 names the
// routine, and operand 1 carries two register masks instead of a real operand.
TEST_F(CodegenTest, ACallCarriesTheRoutinesRegisterUse) {
    CallRuntimeRoutine(RT_IMUL);
    EXPECT_EQ(BuiltRec().op[0].kind, OK_SYM_DIRECT);
    EXPECT_STREQ(BuiltRec().op[0].name, "?C?IMUL");
    EXPECT_TRUE(BuiltRec().op[0].reference & 0x8000);
    EXPECT_EQ(BuiltRec().op[1].kind, OK_REG_USE);
    // The value holds the registers that the routine reads: 0x000F is R4 to R7, the two int
    // factors.
    EXPECT_EQ(BuiltRec().op[1].value, 0x000F);
    // The offset holds the registers that the routine changes, among them R6 and R7 (0x0003) for
    // the product. The cast compares the mask as 16 bits, whatever sign the field gives it.
    EXPECT_EQ(static_cast<uint16_t>(BuiltRec().op[1].offset), 0x3483);
}

// The changed mask of a routine covers the registers its results come back in (an address step's
// DPTR included) and spares those the library keeps, so that register tracking across the call
// neither keeps a stale value nor forgets a kept one.
TEST_F(CodegenTest, ARoutinesChangedMaskCoversItsResultsAndSparesWhatItKeeps) {
    constexpr RegMask kR0To3 = RegR(0) | RegR(1) | RegR(2) | RegR(3);
    constexpr RegMask kR4To7 = RegR(4) | RegR(5) | RegR(6) | RegR(7);
    struct Case {
        RuntimeRoutine routine;
        // Every result register has to be in the changed mask and no kept one may be. A register
        // in neither list is left unchecked.
        RegMask results, kept;
    };
    // A row follows the place of its result: RT_LLDCODE loads R4 to R7 and must spare R0 to R3,
    // while RT_LLDCODE0 does the reverse, so one long can be loaded while the other is held.
    const Case cases[] = {
        {RT_SCDIV, kRegA | kRegB, kR0To3 | kR4To7 | kRegDPTR},
        {RT_OFFXADD, kRegDPTR, kR0To3 | kR4To7},
        {RT_OFFX256, kRegDPTR, kR0To3 | kR4To7},
        {RT_OFFXADD1, kRegDPTR, kR0To3 | kR4To7 | kRegB},
        {RT_ADDXBP, kRegDPTR, kR0To3 | kR4To7 | kRegB},
        {RT_XBPOFF, kRegDPTR, kR0To3 | kR4To7 | kRegB},
        {RT_ULCMP, kRegA | kRegCY, kR0To3 | kR4To7 | kRegDPTR},
        {RT_SLCMP, kRegA | kRegCY, kR0To3 | kR4To7 | kRegDPTR},
        {RT_LLDCODE, kR4To7, kR0To3 | kRegDPTR | kRegB},
        {RT_LLDCODE0, kR0To3, kR4To7 | kRegDPTR | kRegB},
        {RT_IILDX, kRegA | kRegB, kRegDPTR | kR4To7},
        {RT_CLDPTR, kRegA, kR0To3 | kR4To7 | kRegB},
    };
    for (const Case &c : cases) {
        const RegMask changed = RuntimeHelperTable[c.routine].changed;
        // Comparing with the full result mask demands every bit; a test for nonzero would pass
        // with a single register of a long.
        EXPECT_EQ(changed & c.results, c.results) << RuntimeHelperTable[c.routine].name;
        EXPECT_EQ(changed & c.kept, 0) << RuntimeHelperTable[c.routine].name;
    }
}

// The same SetRuntimeOperand call yields #?C?XDATASEG in one case and the plain address ?C_IBP in
// the other. The table row decides, so callers do not choose the addressing themselves.
TEST_F(CodegenTest, SymbolsAreImmediatesOrAddressesByTheirKind) {
    StartOp(MN_MOV);
    SetOperand(OK_DPX);
    SetRuntimeOperand(RT_XDATASEG);
    StartOp(MN_MOV);
    SetOperandR0();
    SetRuntimeOperand(RT_IBP);
    EXPECT_EQ(Flush(), (std::vector<std::string>{"MOV DPX,#?C?XDATASEG", "MOV R0,?C_IBP"}));
}

// The long addition comes first because the flag is expected to stay clear after it; once the
// floating-point call has set the flag, the order could no longer show this.
TEST_F(CodegenTest, FloatingPointRoutinesMarkTheFunctionsCode) {
    CallRuntimeRoutine(RT_LADD);
    EXPECT_FALSE(Code.floatUsed);
    CallRuntimeRoutine(RT_FPADD);
    EXPECT_TRUE(Code.floatUsed);
    EXPECT_EQ(RuntimeHelperTable[RT_FPADD].kind, RK_CODE);
}

// The caller still asks for RT_CLDPTR; the generic name is put in when the call is built, so
// handlers need not know about the mode.
TEST_F(CodegenTest, Mode2ppCallsTheGenericPointerForms) {
    Opt.mode2 = 2;
    CallRuntimeRoutine(RT_CLDPTR);
    EXPECT_EQ(Flush(), std::vector<std::string>{"CALL ?C?GCLDPTR"});
}

// Rows are reached by number, so a row put in or left out would shift the names behind it. Names
// at the start, within and at the end of the table catch that.
TEST_F(CodegenTest, TheTableNamesEveryRow) {
    EXPECT_STREQ(RuntimeHelperTable[0].name, "?C_STARTUP");
    EXPECT_STREQ(RuntimeHelperTable[RT_GD_JUMP0 + 9].name, "GD_JUMP9");
    EXPECT_STREQ(RuntimeHelperTable[kRuntimeHelperCount - 1].name, "?RDO_PAGE_OUT_REG");
    // The AND has to be exactly 1: bit 0 is set in both attributes, and they have no other bit in
    // common.
    for (int row : {60, 64, 99, 103, 108, 110, 267, 272, 292, 304, 305})
        EXPECT_EQ(RuntimeHelperTable[row].attrA & RuntimeHelperTable[row].attrB, 1) << row;
    // Row 59 lies just before row 60 of the list, so a shift by one row shows up here.
    EXPECT_EQ(RuntimeHelperTable[59].attrA, 0);
}

// ------------------------------------------------------------------------------------------------
// Canonical forms on the way to the object output (below OPTIMIZE level 3: released at once).
// ------------------------------------------------------------------------------------------------
struct FormCase {
    const char *what;
    uint8_t mnemonic;
    // Operand codes; 0 means that the operand is not set.
    uint8_t first, second;
    int imm; // immediate second operand, or -1
    // Whether a register may be addressed directly as AR0 to AR7. If not, moves, pushes and pops
    // have to go through A.
    bool aregs;
    // The lines expected in order; an empty list means that the instruction disappears.
    std::vector<std::string> released;
};

class CanonicalFormTest : public CodegenTest, public ::testing::WithParamInterface<FormCase> {};

// Operands are filled in the order of the calls, so an immediate after the first operand becomes
// the second one. The record is rewritten on its release, not while it is built.
TEST_P(CanonicalFormTest, RecordLeavesInCanonicalForm) {
    const FormCase &c = GetParam();
    Opt.aregs = c.aregs;
    StartOp(c.mnemonic);
    if (c.first) SetOperand(c.first);
    if (c.second) SetOperand(c.second);
    if (c.imm >= 0) SetImmOperand(static_cast<uint16_t>(c.imm));
    EXPECT_EQ(Flush(), c.released) << c.what;
}

// Adding 0xFF to a byte is subtracting one modulo 256, hence DEC A. The NOAREGS move must keep A:
// with A = 1, R2 = 2, R5 = 3 the first XCH gives A = 2, R2 = 1, the MOV gives A = 3, and the
// second XCH leaves A = 1, R2 = 3. The push and pop forms do overwrite A.
INSTANTIATE_TEST_SUITE_P(
    Forms, CanonicalFormTest,
    ::testing::Values(
        FormCase{"zero into A", MN_MOV, OK_A, 0, 0, true, {"CLR A"}},
        FormCase{"add one", MN_ADD8, OK_A, 0, 1, true, {"INC A"}},
        FormCase{"add nothing", MN_ADD8, OK_A, 0, 0, true, {}},
        FormCase{"add minus one", MN_ADD8, OK_A, 0, 0xFF, true, {"DEC A"}},
        FormCase{"add five", MN_ADD8, OK_A, 0, 5, true, {"ADD A,#05H"}},
        FormCase{"A into A", MN_MOV, OK_A, OK_ACC, -1, true, {}},
        FormCase{"A to itself", MN_ADD, OK_A, OK_A, -1, true, {"ADD A,ACC"}},
        FormCase{"register to register", MN_MOV, OK_R0 + 2, OK_R0 + 5, -1, true, {"MOV R2,AR5"}},
        FormCase{"a register onto itself", MN_MOV, OK_R0 + 2, OK_R0 + 2, -1, true, {}},
        FormCase{"logic into a register", MN_ANL, OK_R0 + 3, OK_A, -1, true, {"ANL AR3,A"}},
        FormCase{"push a register", MN_PUSH, OK_R0 + 7, 0, -1, true, {"PUSH AR7"}},
        FormCase{"push A", MN_PUSH, OK_A, 0, -1, true, {"PUSH ACC"}},
        FormCase{"NOAREGS move", MN_MOV, OK_R0 + 2, OK_R0 + 5, -1, false, {"XCH A,R2", "MOV A,R5", "XCH A,R2"}},
        FormCase{"NOAREGS push", MN_PUSH, OK_R0 + 4, 0, -1, false, {"MOV A,R4", "PUSH ACC"}},
        FormCase{"NOAREGS pop", MN_POP, OK_R0 + 4, 0, -1, false, {"POP ACC", "MOV R4,A"}}));

TEST_F(CodegenTest, TheAccumulatorByAddressIsNamedAndMarked) {
    // The usual observer drops the record's flags from the text, so this one appends a word for
    // the mark. It keeps the newline of the dump line, and SetUp puts Capture back for the next
    // test.
    ObserveRelease = [](const AsmRec &rec) {
        Released.push_back(FormatAsmRec(rec) + ((rec.flags & kAsmAccByAddress) ? "marked" : ""));
    };
    StartOp(MN_PUSH);
    // 0xE0 is the direct address of the accumulator on the 8051. A plain address has to be
    // recognised as ACC, otherwise a change of A through it would go unnoticed.
    BuiltRec().op[0].value = 0xE0;
    SetOperand(OK_SYM_DIRECT);
    EXPECT_EQ(Flush(), std::vector<std::string>{"PUSH ACC\nmarked"});
}

// ------------------------------------------------------------------------------------------------
// The function's register-modification mask: every released instruction's modify mask, from ENTER.
// ------------------------------------------------------------------------------------------------
TEST_F(CodegenTest, TheModificationMaskCollectsEveryReleasedInstruction) {
    struct Step {
        uint8_t mnemonic, first, second;
        RegMask after;
    };
    const Step steps[] = {
        {MN_ENTER, 0, 0, 0},
        {MN_MOV, OK_A, OK_R0 + 7, 0x2000}, // A
        {MN_INC, OK_R0, 0, 0x6080},        // R0 and the flags
        {MN_ADD, OK_A, OK_R0 + 1, 0x7080}, // carry
        {MN_MOV, OK_DPTR, 0, 0x7380},      // DPTR
        {MN_RET, 0, 0, 0x7380},
    };
    for (const Step &s : steps) {
        StartOp(s.mnemonic);
        if (s.first) SetOperand(s.first);
        if (s.second) SetOperand(s.second);
        // The mask is updated on release, so the record has to be closed before the mask is read.
        StartOp(kMnemonicNone);
        EXPECT_EQ(Code.released.modifyMask, s.after) << static_cast<int>(s.mnemonic);
    }
    StartOp(MN_CALL);
    SetRuntimeOperand(RT_IMUL);
    StartOp(kMnemonicNone);
    // A call adds the changed mask of its routine: 0x7380 | 0x3483 = 0x7783. The RET before it has
    // not reset the collection.
    EXPECT_EQ(Code.released.modifyMask, 0x7380 | 0x3483);
}

// ------------------------------------------------------------------------------------------------
// Dispatch tables.
// ------------------------------------------------------------------------------------------------
TEST_F(CodegenTest, TablesHoldTheirOwnCells) {
    const CodegenTable &t3 = CodegenTable51(), &t2 = CodegenTableMx(), &t1 = CodegenTable251();
    // A table is one flat array with TC_COUNT columns to an operator, so a wrong column count
    // would read the cell of another operator.
    auto cell = [](const CodegenTable &t, int op, int column) { return t.handlers[op * TC_COUNT + column]; };
    // In the cast table the target type picks the row and the source type the column; exchanging
    // them reads the opposite conversion.
    auto cast = [](const CodegenTable &t, int to, int from) { return t.casts[to * TC_COUNT + from]; };
    for (int column = 0; column < TC_COUNT; ++column) {
        EXPECT_EQ(cell(t3, TO_NOP, column), DefaultCodegenHandler);
        EXPECT_EQ(cell(t3, TO_CONV, column), DefaultCodegenHandler);
        EXPECT_EQ(cell(t3, TO_PARM1, column), GenArgToParam);
    }
    EXPECT_EQ(cell(t3, TO_FENTRY, TC_VOID), GenFunctionEntry);
    // An operator has handlers just for the columns that can occur; the others hold the default
    // handler, which can be compared like any other entry.
    EXPECT_EQ(cell(t3, TO_FENTRY, TC_STRU), DefaultCodegenHandler);
    EXPECT_EQ(cell(t3, TO_RETV, TC_OFFS2), GenReturnInt);
    EXPECT_EQ(cell(t3, TO_CALL, TC_FLOAT), GenCallFloat);
    EXPECT_EQ(cell(t3, TO_CALL, TC_OFFS), DefaultCodegenHandler);
    EXPECT_EQ(cell(t2, TO_RETV, TC_INT), GenReturnInt);
    EXPECT_EQ(cell(t1, TO_LOAD, TC_CHAR), GenLoadByte);
    // The same cell may be filled in one table and empty in another: this one and the char to char
    // cast below have a handler for the 51 but none for the 251.
    EXPECT_EQ(cell(t1, TO_RDSFR, TC_OFFS1), DefaultCodegenHandler);
    EXPECT_NE(cell(t3, TO_RDSFR, TC_OFFS1), DefaultCodegenHandler);
    EXPECT_EQ(cast(t1, TC_CHAR, TC_CHAR), DefaultCodegenHandler);
    EXPECT_NE(cast(t3, TC_CHAR, TC_CHAR), DefaultCodegenHandler);
    EXPECT_EQ(cast(t3, TC_PTR, TC_BIT), DefaultCodegenHandler);
    EXPECT_EQ(cast(t3, TC_FLOAT, TC_FLOAT), DefaultCodegenHandler);
}

// An empty cell has to be reported and must not pass silently, as the triple would otherwise
// vanish from the code. The error is counted once, control comes back to the caller, and no
// instruction is released.
TEST_F(CodegenTest, ACellWithoutItsHandlerIsAnInternalError) {
    Triple t{};
    t.kind = kTripleKindOp;
    t.op = TO_MUL;
    t.column = TC_BIT; // an empty cell: no handler multiplies bits
    t.index = 0x12;
    // The counter is global, so the increase is checked and not the absolute number.
    const uint16_t before = ErrorCount;
    AsmGenTriple(&t, &t);
    EXPECT_EQ(ErrorCount, before + 1);
    EXPECT_TRUE(Released.empty());
}

} // namespace
