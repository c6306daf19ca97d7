// The peephole window and its rules on hand-built instruction sequences: what leaves the window
// for the object output, instruction by instruction, against the forms the rules promise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asmdump_format.h"
#include "base/records.h"
#include "codegen/asm_builder.h"
#include "objout/code_intake.h"
#include "peephole/peephole_release.h"
#include "peephole/peephole_ring.h"

namespace {

std::vector<std::string> Released;

void Capture(const AsmRec &rec) {
    if (rec.mnemonic == MN_ENTER || rec.mnemonic == MN_LEAVE) return;
    std::string line = FormatAsmRec(rec);
    line.pop_back();
    Released.push_back(line);
}

AsmOperand Opnd(uint8_t kind, uint16_t value = 0, int16_t offset = 0) {
    AsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.offset = offset;
    return op;
}

AsmRec Instr(uint8_t mnemonic, AsmOperand a = {}, AsmOperand b = {}, AsmOperand c = {}) {
    AsmRec rec{};
    rec.mnemonic = mnemonic;
    rec.op[0] = a;
    rec.op[1] = b;
    rec.op[2] = c;
    return rec;
}

const AsmOperand A = Opnd(OK_A), C = Opnd(OK_C);
AsmOperand R(int n) { return Opnd(static_cast<uint8_t>(OK_R0 + n)); }
AsmOperand AR(int n) { return Opnd(static_cast<uint8_t>(OK_AR0 + n)); }
AsmOperand Imm(uint16_t v) { return Opnd(OK_IMMEDIATE, v); }
AsmOperand Dir(uint16_t a) { return Opnd(OK_ABS_DIRECT, a); }
AsmOperand Sfr(uint16_t a) { return Opnd(OK_SYM_DIRECT, a); } // an absolute address >= 80H
AsmOperand Lab(uint16_t n) { return Opnd(OK_LABEL, n); }
AsmOperand Callee(RegMask read, RegMask modify) { return Opnd(OK_REG_USE, read, static_cast<int16_t>(modify)); }
AsmOperand Named(const char *name) {
    AsmOperand op = Opnd(OK_NAMED_LABEL);
    op.name = name;
    return op;
}

class PeepholeWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = Opt;
        Opt.optimizeLevel = 8;
        Released.clear();
        ObserveRelease = Capture;
        Feed(Instr(MN_ENTER));
    }
    void TearDown() override {
        ObserveRelease = nullptr;
        Opt = saved_;
    }
    static void Feed(const AsmRec &rec) {
        CurAsm = rec;
        PeepholeAdd(false);
        CurAsm = AsmRec{};
        CurAsm.mnemonic = kMnemonicNone;
    }
    // Every instruction through the window, then LEAVE empties it.
    static std::vector<std::string> Run(const std::vector<AsmRec> &code) {
        for (const AsmRec &r : code) Feed(r);
        Feed(Instr(MN_LEAVE));
        return Released;
    }
    OptionSettings saved_;
};

struct RuleCase {
    const char *name;
    std::vector<AsmRec> code;
    std::vector<std::string> released;
};

class PeepholeRules : public PeepholeWindow, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(PeepholeRules, LeaveTheWindowInTheirShortestForm) { EXPECT_EQ(Run(GetParam().code), GetParam().released); }

const std::vector<std::string> kR7Twice = {"MOV R7,#01H", "LCALL f", "MOV R7,#01H"};

INSTANTIATE_TEST_SUITE_P(
    Cases, PeepholeRules,
    ::testing::Values(
        RuleCase{"LoadOfTheValueInPlace", {Instr(MN_MOV, R(7), Imm(5)), Instr(MN_MOV, R(7), Imm(5))}, {"MOV R7,#05H"}},
        RuleCase{"LoadOfTheNextValue",
                 {Instr(MN_MOV, R(7), Imm(5)), Instr(MN_MOV, R(7), Imm(6))},
                 {"MOV R7,#05H", "INC R7"}},
        RuleCase{"LoadOfThePreviousValue",
                 {Instr(MN_MOV, R(7), Imm(5)), Instr(MN_MOV, R(7), Imm(4))},
                 {"MOV R7,#05H", "DEC R7"}},
        RuleCase{"DataPointerHalves",
                 {Instr(MN_MOV, Opnd(OK_DPH), Imm(0x12)), Instr(MN_MOV, Opnd(OK_DPL), Imm(0x34))},
                 {"MOV DPTR,#01234H"}},
        RuleCase{"DataPointerStep",
                 {Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1234)), Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1235)),
                  Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1235))},
                 {"MOV DPTR,#01234H", "INC DPTR"}},
        RuleCase{"RegisterBackIntoA", {Instr(MN_MOV, R(7), A), Instr(MN_MOV, A, R(7))}, {"MOV R7,A"}},
        RuleCase{"CopyFromA", {Instr(MN_MOV, R(7), A), Instr(MN_MOV, R(6), R(7))}, {"MOV R7,A", "MOV R6,A"}},
        RuleCase{"StoreFromA",
                 {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_MOV, Dir(0x31), Dir(0x30))},
                 {"MOV A,030H", "MOV 031H,A"}},
        RuleCase{"LogicThatChangesNothing",
                 {Instr(MN_ANL, A, Imm(0xFF)), Instr(MN_ORL, A, Imm(0)), Instr(MN_XRL, A, Imm(0))},
                 {}},
        RuleCase{"LogicThatGivesAConstant",
                 {Instr(MN_XRL, A, Imm(0xFF)), Instr(MN_ANL, A, Imm(0)), Instr(MN_ORL, R(3), Imm(0xFF))},
                 {"CPL A", "CLR A", "MOV R3,#0FFH"}},
        RuleCase{"LogicOnAKnownRegister",
                 {Instr(MN_MOV, R(3), Imm(0)), Instr(MN_ORL, AR(3), Dir(0x30)), Instr(MN_ANL, AR(3), Dir(0x31))},
                 {"MOV R3,#00H", "MOV R3,030H", "ANL AR3,031H"}},
        RuleCase{"AccumulatorClearedTwice", {Instr(MN_CLR, A), Instr(MN_CLR, A)}, {"CLR A"}},
        RuleCase{"CarryKnownAfterJumpNotTaken",
                 {Instr(MN_JNC, Lab(9)), Instr(MN_SETB, C), Instr(MN_JC, Lab(9)), Instr(MN_CLR, C)},
                 {"JNC ?C0009", "JC ?C0009"}},
        RuleCase{"AccumulatorBitMakesAOpaque",
                 {Instr(MN_MOV, A, Imm(1)), Instr(MN_SETB, Opnd(OK_ACC0 + 3)), Instr(MN_MOV, A, Imm(1))},
                 {"MOV A,#01H", "SETB ACC.3", "MOV A,#01H"}},
        RuleCase{"PushPopOfAnUntouchedRegister",
                 {Instr(MN_PUSH, Opnd(OK_ACC)), Instr(MN_MOV, R(7), Imm(1)), Instr(MN_POP, Opnd(OK_ACC))},
                 {"MOV R7,#01H"}},
        RuleCase{"PushPopAroundAChange",
                 {Instr(MN_PUSH, Opnd(OK_ACC)), Instr(MN_MOV, A, Imm(1)), Instr(MN_POP, Opnd(OK_ACC))},
                 {"PUSH ACC", "MOV A,#01H", "POP ACC"}},
        RuleCase{"CallWithoutMasksForgetsEverything",
                 {Instr(MN_MOV, R(7), Imm(1)), Instr(MN_LCALL, Named("f")), Instr(MN_MOV, R(7), Imm(1))},
                 kR7Twice},
        RuleCase{"CallForgetsOnlyWhatItModifies",
                 {Instr(MN_MOV, R(7), Imm(1)), Instr(MN_MOV, R(6), Imm(1)),
                  Instr(MN_LCALL, Named("f"), Callee(0, kRegA | RegR(6))), Instr(MN_MOV, R(7), Imm(1)),
                  Instr(MN_MOV, R(6), Imm(1))},
                 {"MOV R7,#01H", "MOV R6,#01H", "LCALL f", "MOV R6,#01H"}},
        RuleCase{"LabelForgetsEverything",
                 {Instr(MN_MOV, R(7), Imm(1)), Instr(MN_LAB, Lab(4)), Instr(MN_MOV, R(7), Imm(1))},
                 {"MOV R7,#01H", "LAB ?C0004", "MOV R7,#01H"}},
        RuleCase{"WriteForgetsOnlyThatAddress",
                 {Instr(MN_MOV, R(7), Dir(0x30)), Instr(MN_MOV, R(6), Dir(0x31)), Instr(MN_MOV, Dir(0x30), Imm(1)),
                  Instr(MN_MOV, R(7), Dir(0x30)), Instr(MN_MOV, R(6), Dir(0x31))},
                 {"MOV R7,030H", "MOV R6,031H", "MOV 030H,#01H", "MOV R7,030H"}},
        RuleCase{"WriteThroughAnUnknownPointer",
                 {Instr(MN_MOV, R(7), Dir(0x30)), Instr(MN_MOV, Opnd(OK_AT_R0), A), Instr(MN_MOV, R(7), Dir(0x30))},
                 {"MOV R7,030H", "MOV @R0,A", "MOV R7,030H"}},
        // Mended: a compare-and-jump also clears the carry, so it stays even when its operands
        // are known to be equal; and a special-function register may change by itself.
        RuleCase{"CompareOfEqualValuesStays",
                 {Instr(MN_MOV, A, R(7)), Instr(MN_CJNE, A, R(7), Lab(2))},
                 {"MOV A,R7", "CJNE A,AR7,?C0002"}},
        RuleCase{"PortReadTwice",
                 {Instr(MN_MOV, R(7), Sfr(0x90)), Instr(MN_MOV, R(7), Sfr(0x90))},
                 {"MOV R7,090H", "MOV R7,090H"}}),
    [](const ::testing::TestParamInfo<RuleCase> &p) { return std::string(p.param.name); });

TEST_F(PeepholeWindow, HoldsTheLast64Instructions) {
    for (int i = 1; i < 63; ++i) Feed(Instr(MN_NOP));
    EXPECT_TRUE(Released.empty()); // ENTER and 62 NOPs are held
    Feed(Instr(MN_NOP));
    EXPECT_TRUE(Released.empty()); // the 64th released the ENTER, which the capture leaves out
    Feed(Instr(MN_NOP));
    EXPECT_EQ(Released, std::vector<std::string>{"NOP"});
    Feed(Instr(MN_LEAVE));
    EXPECT_EQ(Released.size(), 64u);
}

TEST_F(PeepholeWindow, DeletedEntriesAddNothingToTheSizeEstimate) {
    const uint16_t start = EstimatePendingSize();
    Feed(Instr(MN_MOV, R(7), Imm(5)));
    Feed(Instr(MN_MOV, R(7), Imm(5)));
    Feed(Instr(MN_MOV, A, R(7)));
    Feed(Instr(MN_SJMP, Lab(3)));
    EXPECT_EQ(EstimatePendingSize(), start + 2 + 1 + 2);
    Run({});
}

} // namespace
