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
#include "peephole/push_pop.h"
#include "peephole/reg_values.h"
#include "tests/asm_operands.h"

namespace {

using namespace asmtest;

// Text of the instructions that left the window, in order. Nothing empties it between the cases of
// a loop, so a looping test has to clear it itself.
std::vector<std::string> WindowOut;
// The function whose records pass the window: without an instruction list of its own.
FunctionCode WindowCode;

void CaptureWindowOut(const AsmRec &rec) {
    // ENTER and LEAVE frame a run; leaving them out lets the expected lists name just the code
    // between them.
    if (rec.mnemonic == MN_ENTER || rec.mnemonic == MN_LEAVE) return;
    std::string line = FormatAsmRec(rec);
    line.pop_back();
    WindowOut.push_back(line);
}

AsmOperand Sfr(uint16_t a) { return Opnd(OK_SYM_DIRECT, a); } // an absolute address >= 80H
AsmOperand Sym(uint8_t kind, const char *name, int16_t offset = 0) {
    AsmOperand op = Opnd(kind, 0, offset);
    op.name = name;
    return op;
}
// @DPTR of a read that must happen (the operand carries its triple's mark).
AsmOperand MarkedAtDptr() {
    AsmOperand op = Opnd(OK_AT_DPTR);
    // The mark sits on the operand and does not show in the printed text. Two marked MOVX reads of
    // one address both stay, while the second of two unmarked ones goes.
    op.flags = kOpndTripleBit1;
    return op;
}
// A direct address of a location read and written for its own sake (marked by its triple).
AsmOperand MarkedDir(uint16_t a) {
    AsmOperand op = Dir(a);
    // With the mark, a value stored back where it was just read from keeps its store: MOV A,030H
    // and MOV 030H,A both leave the window. Without it the second one goes.
    op.flags = kOpndTripleBit1;
    return op;
}
// Sends instruction sequences through a window of its own and collects what comes out as text.
// Feed adds one record and passes on whatever that pushed out; Run feeds a list, then LEAVE, and
// returns the collected lines. The window state is a member and starts new with the test object,
// but the options, the release hook and the output list are globals: SetUp saves the options
// before changing them, and TearDown puts the options back and removes the hook so that later
// tests are not affected.
class PeepholeWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = Opt;
        Opt.optimizeLevel = 8;
        WindowOut.clear();
        ObserveRelease = CaptureWindowOut;
        // The window starts with ENTER in it. It takes up one place, which matters to a test that
        // counts records.
        Feed(Instr(MN_ENTER));
    }
    void TearDown() override {
        ObserveRelease = nullptr;
        Opt = saved_;
    }
    void Feed(const AsmRec &rec, bool accTransferAllowed = false) {
        // The new record may push older ones into WindowCode.released, and the intake then empties
        // that list. A record still in the window can be changed or removed by later ones, so its
        // text is captured after it has left.
        PeepholeAdd(peephole_, WindowCode.released, rec, false, accTransferAllowed);
        TakeReleasedCode(WindowCode);
    }
    // Every instruction through the window, then LEAVE empties it.
    std::vector<std::string> Run(const std::vector<AsmRec> &code) {
        for (const AsmRec &r : code) Feed(r);
        Feed(Instr(MN_LEAVE));
        // The result holds everything captured since WindowOut was last cleared, not just this
        // call's code. That is why a test can feed records by hand and then call Run({}) to flush
        // the window and compare the lot.
        return WindowOut;
    }
    OptionSettings saved_;
    // The function's window and register tracking.
    PeepholeState peephole_;
};

// One sequence and the text expected from it. The name becomes part of the test's name, so it must
// be unique in the table and made of letters, digits or underscores.
struct RuleCase {
    const char *name;
    std::vector<AsmRec> code;
    // Registers may be written differently from how they were fed: R(5) stored through @R0 is
    // expected as AR5, the register's direct address, since the 8051 has no MOV @R0,R5.
    std::vector<std::string> released;
};

class PeepholeRules : public PeepholeWindow, public ::testing::WithParamInterface<RuleCase> {};

// The lists are compared whole, so an instruction that is missing, added or moved fails the case.
// A rule that goes too far is caught as well as one that does not apply, because a number of cases
// expect their input back unchanged.
TEST_P(PeepholeRules, LeaveTheWindowInTheirShortestForm) { EXPECT_EQ(Run(GetParam().code), GetParam().released); }

// The second load must stay: a call without register masks may change R7, so the value 1 is no
// longer known to be there.
const std::vector<std::string> kR7Twice = {"MOV R7,#01H", "LCALL f", "MOV R7,#01H"};

// PUSH ACC, `pairs` nested PUSH AR7 .. POP AR7 pairs, POP ACC: the push stack that tracks the pushed
// values holds 16 depths, so with 16 pairs the seventeenth push takes the place of PUSH ACC's value.
std::vector<AsmRec> NestedPushes(int pairs) {
    std::vector<AsmRec> code = {Instr(MN_PUSH, Opnd(OK_ACC))};
    for (int k = 0; k < pairs; ++k) code.push_back(Instr(MN_PUSH, AR(7)));
    for (int k = 0; k < pairs; ++k) code.push_back(Instr(MN_POP, AR(7)));
    // With 15 pairs there are 16 pushes, which fit, and the whole sequence is expected to vanish.
    // With 16 pairs the last push overwrites the entry of PUSH ACC: the inner pairs still go, but
    // the outer push and pop stay, as their values can no longer be matched.
    code.push_back(Instr(MN_POP, Opnd(OK_ACC)));
    return code;
}

// Several cases come in twos, one where a rule applies and one where it must hold back. After MOV
// R7,#05H a load of 6 becomes INC R7, a byte shorter. With 0 in R3, ORL AR3,030H becomes a plain
// load, since 0 OR x is x. If A held R6 before MOV A,030H, ADD A,R6 folds to ADD A,030H, as a sum
// does not depend on the order; SUBB in that place must not fold. A label ends what is known,
// because another path may arrive there, and a write through an unknown pointer may have hit the
// tracked address.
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
        RuleCase{"StoreThenReload",
                 {Instr(MN_ADD, A, R(7)), Instr(MN_MOV, Dir(0x30), A), Instr(MN_MOV, A, Dir(0x30)),
                  Instr(MN_MOV, Dir(0x31), A), Instr(MN_MOV, R(6), Dir(0x31))},
                 {"ADD A,R7", "MOV 030H,A", "MOV 031H,A", "MOV R6,A"}},
        RuleCase{"StoreThenReloadAfterAnotherStore",
                 {Instr(MN_ADD, A, R(7)), Instr(MN_MOV, Dir(0x30), A), Instr(MN_MOV, Opnd(OK_AT_R0), R(5)),
                  Instr(MN_MOV, A, Dir(0x30))},
                 {"ADD A,R7", "MOV 030H,A", "MOV @R0,AR5", "MOV A,030H"}},
        RuleCase{"LogicThatChangesNothing",
                 {Instr(MN_ANL, A, Imm(0xFF)), Instr(MN_ORL, A, Imm(0)), Instr(MN_XRL, A, Imm(0))},
                 {}},
        RuleCase{"LogicThatGivesAConstant",
                 {Instr(MN_XRL, A, Imm(0xFF)), Instr(MN_ANL, A, Imm(0)), Instr(MN_ORL, R(3), Imm(0xFF))},
                 {"CPL A", "CLR A", "MOV R3,#0FFH"}},
        RuleCase{
            "LoadOverwrittenByAConstantResult", {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_ANL, A, Imm(0))}, {"CLR A"}},
        RuleCase{"UsedLoadBeforeAConstantResult",
                 {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_MOV, R(7), A), Instr(MN_ANL, A, Imm(0))},
                 {"MOV A,030H", "MOV R7,A", "CLR A"}},
        RuleCase{"LoadReadByItsBitBeforeAConstantResult",
                 {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_MOV, C, Opnd(OK_ACC0 + 7)), Instr(MN_ANL, A, Imm(0))},
                 {"MOV A,030H", "MOV C,ACC.7", "CLR A"}},
        // Mended: a jump between the load and the constant result may lead where A is read.
        RuleCase{"LoadBeforeAJumpAndAConstantResult",
                 {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_JC, Lab(1)), Instr(MN_ANL, A, Imm(0))},
                 {"MOV A,030H", "JC ?C0001", "CLR A"}},
        RuleCase{"BitTestOfAReadsA",
                 {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_XJB, Opnd(OK_ACC0 + 7), Lab(5)), Instr(MN_ANL, A, Imm(0)),
                  Instr(MN_MOV, R(7), Imm(1)), Instr(MN_LAB, Lab(5)), Instr(MN_MOV, R(7), Imm(1))},
                 {"MOV A,030H", "xJB ACC.7,?C0005", "CLR A", "MOV R7,#01H", "LAB ?C0005", "MOV R7,#01H"}},
        RuleCase{"LogicOnAKnownRegister",
                 {Instr(MN_MOV, R(3), Imm(0)), Instr(MN_ORL, AR(3), Dir(0x30)), Instr(MN_ANL, AR(3), Dir(0x31))},
                 {"MOV R3,#00H", "MOV R3,030H", "ANL AR3,031H"}},
        RuleCase{"OperandHeldBeforeTheLoad",
                 {Instr(MN_MOV, A, R(6)), Instr(MN_MOV, A, Dir(0x30)), Instr(MN_ADD, A, R(6))},
                 {"MOV A,R6", "ADD A,030H"}},
        RuleCase{"ZeroTradesPlacesWithTheLoad",
                 {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_ADDC, A, Imm(0))},
                 {"CLR A", "ADDC A,030H"}},
        RuleCase{"SubtractionKeepsItsOrder",
                 {Instr(MN_MOV, A, R(6)), Instr(MN_MOV, A, Dir(0x30)), Instr(MN_SUBB, A, R(6))},
                 {"MOV A,R6", "MOV A,030H", "SUBB A,R6"}},
        RuleCase{"AccumulatorClearedTwice", {Instr(MN_CLR, A), Instr(MN_CLR, A)}, {"CLR A"}},
        RuleCase{"AddWithCarryOfTheAccumulatorItself",
                 {Instr(MN_MOV, A, R(7)), Instr(MN_ADDC, A, R(7))},
                 {"MOV A,R7", "RLC A"}},
        RuleCase{"AccumulatorZeroAfterJnzFallsThrough", {Instr(MN_JNZ, Lab(1)), Instr(MN_CLR, A)}, {"JNZ ?C0001"}},
        RuleCase{"ExchangeSwapsTheTrackedValues",
                 {Instr(MN_MOV, A, Imm(1)), Instr(MN_MOV, R(7), Imm(2)), Instr(MN_XCH, A, R(7)),
                  Instr(MN_MOV, A, Imm(2)), Instr(MN_MOV, R(7), Imm(1))},
                 {"MOV A,#01H", "MOV R7,#02H", "XCH A,R7"}},
        RuleCase{"CounterKnownAfterDjnzFallsThrough",
                 {Instr(MN_MOV, R(7), Imm(1)), Instr(MN_DJNZ, R(7), Lab(2)), Instr(MN_MOV, R(7), Imm(0))},
                 {"MOV R7,#01H", "DJNZ R7,?C0002"}},
        RuleCase{"CarryKnownAfterJumpNotTaken",
                 {Instr(MN_JNC, Lab(9)), Instr(MN_SETB, C), Instr(MN_JC, Lab(9)), Instr(MN_CLR, C)},
                 {"JNC ?C0009", "JC ?C0009"}},
        RuleCase{"AccumulatorBitMakesAOpaque",
                 {Instr(MN_MOV, A, Imm(1)), Instr(MN_SETB, Opnd(OK_ACC0 + 3)), Instr(MN_MOV, A, Imm(1))},
                 {"MOV A,#01H", "SETB ACC.3", "MOV A,#01H"}},
        RuleCase{"PushPopOfAnUntouchedRegister",
                 {Instr(MN_PUSH, Opnd(OK_ACC)), Instr(MN_MOV, R(7), Imm(1)), Instr(MN_POP, Opnd(OK_ACC))},
                 {"MOV R7,#01H"}},
        RuleCase{"PushedRegisterPoppedIntoAnother",
                 {Instr(MN_PUSH, AR(7)), Instr(MN_MOV, A, Imm(1)), Instr(MN_POP, AR(6))},
                 {"MOV R6,AR7", "MOV A,#01H"}},
        RuleCase{"PoppedRegisterReadByACall",
                 {Instr(MN_PUSH, AR(7)), Instr(MN_LCALL, Named("f"), Callee(RegR(6), kRegA)), Instr(MN_POP, AR(6))},
                 {"PUSH AR7", "LCALL f", "POP AR6"}},
        RuleCase{"PushPopAroundAJump",
                 {Instr(MN_PUSH, AR(7)), Instr(MN_JC, Lab(3)), Instr(MN_POP, AR(7))},
                 {"PUSH AR7", "JC ?C0003", "POP AR7"}},
        RuleCase{"PoppedRegisterTestedUnnamed",
                 {Instr(MN_PUSH, AR(7)), Instr(MN_JZ, Lab(3)), Instr(MN_POP, Opnd(OK_ACC))},
                 {"PUSH AR7", "JZ ?C0003", "POP ACC"}},
        RuleCase{"PushPopAroundFifteenNestedPairs", NestedPushes(15), {}},
        RuleCase{"PushStackWrapsAtTheSeventeenthPush", NestedPushes(16), {"PUSH ACC", "POP ACC"}},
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
        RuleCase{"CallForgetsMemoryValues",
                 {Instr(MN_MOV, R(7), Dir(0x30)), Instr(MN_LCALL, Named("f"), Callee(0, kRegA)),
                  Instr(MN_MOV, R(7), Dir(0x30))},
                 {"MOV R7,030H", "LCALL f", "MOV R7,030H"}},
        RuleCase{"BitWriteForgetsMemoryValues",
                 {Instr(MN_MOV, R(7), Dir(0x20)), Instr(MN_SETB, Dir(0x00)), Instr(MN_MOV, R(7), Dir(0x20))},
                 {"MOV R7,020H", "SETB 00H", "MOV R7,020H"}},
        RuleCase{"ComplementedBitIntoAClearCarry",
                 {Instr(MN_CLR, C), Instr(MN_ORL, C, Sym(OK_NOT_BIT, "flag")), Instr(MN_ORL, C, Dir(0x08))},
                 {"CLR C", "ORL C,/flag", "ORL C,08H"}},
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
        // Mended: a compare-and-jump of two equal values never jumps but clears the carry, which
        // the code after it may read: it becomes CLR C, which goes where C is known to be 0; a
        // special-function register may change by itself.
        RuleCase{"CompareOfEqualValuesClearsTheCarry",
                 {Instr(MN_MOV, A, R(7)), Instr(MN_CJNE, A, R(7), Lab(2))},
                 {"MOV A,R7", "CLR C"}},
        RuleCase{"CompareOfEqualValuesAfterTheCarryWasClearedGoes",
                 {Instr(MN_CLR, C), Instr(MN_MOV, A, Imm(5)), Instr(MN_CJNE, A, Imm(5), Lab(2))},
                 {"CLR C", "MOV A,#05H"}},
        // Mended: a compare-and-jump keeps the load before it even when A held its operand
        // before: folding would leave the other value in A for the code after it and reverse the
        // carry.
        RuleCase{"CompareKeepsTheLoadBeforeIt",
                 {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_MOV, A, Dir(0x31)), Instr(MN_CJNE, A, Dir(0x30), Lab(2))},
                 {"MOV A,030H", "MOV A,031H", "CJNE A,030H,?C0002"}},
        RuleCase{"PortReadTwice",
                 {Instr(MN_MOV, R(7), Sfr(0x90)), Instr(MN_MOV, R(7), Sfr(0x90))},
                 {"MOV R7,090H", "MOV R7,090H"}},
        // External data read by MOVX: a read of the byte A already holds goes.
        RuleCase{"ExternalByteReadTwice",
                 {Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1234)), Instr(MN_MOVX, A, Opnd(OK_AT_DPTR)),
                  Instr(MN_MOV, R(7), A), Instr(MN_MOVX, A, Opnd(OK_AT_DPTR))},
                 {"MOV DPTR,#01234H", "MOVX A,@DPTR", "MOV R7,A"}},
        RuleCase{"ExternalByteReadBackAfterItsWrite",
                 {Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1234)), Instr(MN_MOV, A, R(7)),
                  Instr(MN_MOVX, Opnd(OK_AT_DPTR), A), Instr(MN_MOVX, A, Opnd(OK_AT_DPTR))},
                 {"MOV DPTR,#01234H", "MOV A,R7", "MOVX @DPTR,A"}},
        RuleCase{"RegisterHoldsAnExternalByteReadAgain",
                 {Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1234)), Instr(MN_MOVX, A, Opnd(OK_AT_DPTR)),
                  Instr(MN_MOV, R(7), A), Instr(MN_INC, Opnd(OK_DPTR)), Instr(MN_MOVX, A, Opnd(OK_AT_DPTR)),
                  Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1234)), Instr(MN_MOVX, A, Opnd(OK_AT_DPTR)),
                  Instr(MN_MOV, R(7), A)},
                 {"MOV DPTR,#01234H", "MOVX A,@DPTR", "MOV R7,A", "INC DPTR", "MOVX A,@DPTR", "MOV DPTR,#01234H",
                  "MOVX A,@DPTR"}},
        RuleCase{"MarkedExternalReadsStay",
                 {Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1234)), Instr(MN_MOVX, A, MarkedAtDptr()),
                  Instr(MN_MOVX, A, MarkedAtDptr())},
                 {"MOV DPTR,#01234H", "MOVX A,@DPTR", "MOVX A,@DPTR"}},
        RuleCase{"ExternalReadsThroughAnUnknownAddressStay",
                 {Instr(MN_MOVX, A, Opnd(OK_AT_DPTR)), Instr(MN_MOV, R(7), A), Instr(MN_MOVX, A, Opnd(OK_AT_DPTR))},
                 {"MOVX A,@DPTR", "MOV R7,A", "MOVX A,@DPTR"}},
        RuleCase{"ExternalWriteThroughAnUnknownAddress",
                 {Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1234)), Instr(MN_MOVX, A, Opnd(OK_AT_DPTR)),
                  Instr(MN_MOVX, Opnd(OK_AT_R0), A), Instr(MN_MOVX, A, Opnd(OK_AT_DPTR))},
                 {"MOV DPTR,#01234H", "MOVX A,@DPTR", "MOVX @R0,A", "MOVX A,@DPTR"}},
        // A register stored into memory also holds what the memory holds, beside its own value.
        RuleCase{"ConstantStoredTwiceIsHeldByA",
                 {Instr(MN_MOV, A, Imm(5)), Instr(MN_MOV, Dir(0x30), A), Instr(MN_MOV, Dir(0x31), A),
                  Instr(MN_MOV, R(6), Dir(0x30)), Instr(MN_MOV, A, Dir(0x31)), Instr(MN_MOV, R(7), Imm(5))},
                 {"MOV A,#05H", "MOV 030H,A", "MOV 031H,A", "MOV R6,A", "MOV R7,A"}},
        RuleCase{"ValueStoredBackWhereItCameFrom",
                 {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_MOV, R(7), A), Instr(MN_MOV, Dir(0x30), A),
                  Instr(MN_MOV, Dir(0x30), R(7)), Instr(MN_MOV, Dir(0x31), A), Instr(MN_MOV, Dir(0x31), A)},
                 {"MOV A,030H", "MOV R7,A", "MOV 031H,A"}},
        RuleCase{"MarkedLocationStoredBackStays",
                 {Instr(MN_MOV, A, MarkedDir(0x30)), Instr(MN_MOV, MarkedDir(0x30), A)},
                 {"MOV A,030H", "MOV 030H,A"}},
        RuleCase{"StoredCopyEndsWithAWriteOfTheLocation",
                 {Instr(MN_CLR, A), Instr(MN_MOV, Dir(0x30), A), Instr(MN_MOV, Dir(0x30), R(7)),
                  Instr(MN_MOV, A, Dir(0x30))},
                 {"CLR A", "MOV 030H,A", "MOV 030H,R7", "MOV A,030H"}},
        RuleCase{"StoredCopyEndsWhenTheRegisterChanges",
                 {Instr(MN_CLR, A), Instr(MN_MOV, Dir(0x30), A), Instr(MN_INC, A), Instr(MN_MOV, A, Dir(0x30))},
                 {"CLR A", "MOV 030H,A", "INC A", "MOV A,030H"}},
        RuleCase{"StoredCopyEndsAtACall",
                 {Instr(MN_CLR, A), Instr(MN_MOV, Dir(0x30), A), Instr(MN_LCALL, Named("f"), Callee(0, kRegB)),
                  Instr(MN_MOV, A, Dir(0x30))},
                 {"CLR A", "MOV 030H,A", "LCALL f", "MOV A,030H"}},
        RuleCase{"StoredCopyEndsWithAWriteThroughAPointer",
                 {Instr(MN_CLR, A), Instr(MN_MOV, Dir(0x30), A), Instr(MN_MOV, Opnd(OK_AT_R0), R(5)),
                  Instr(MN_MOV, A, Dir(0x30))},
                 {"CLR A", "MOV 030H,A", "MOV @R0,AR5", "MOV A,030H"}},
        // The operand that A held before its load is a register whose value came from external
        // data: the load goes and the register becomes the operand.
        RuleCase{"OperandHeldBeforeTheLoadFromExternalData",
                 {Instr(MN_MOVX, A, Opnd(OK_AT_DPTR)), Instr(MN_MOV, R(7), A), Instr(MN_INC, Opnd(OK_DPTR)),
                  Instr(MN_MOVX, A, Opnd(OK_AT_DPTR)), Instr(MN_MOV, R(6), A), Instr(MN_MOV, A, R(7)),
                  Instr(MN_ANL, A, R(6))},
                 {"MOVX A,@DPTR", "MOV R7,A", "INC DPTR", "MOVX A,@DPTR", "MOV R6,A", "ANL A,R7"}}),
    [](const ::testing::TestParamInfo<RuleCase> &p) { return std::string(p.param.name); });

// At release the 80C251 clears a register by XRL r,r instead of moving 0 into it: word registers
// in both 80C251 modes, byte registers in the source mode only; an immediate that is not 0 (a
// value of 0 with an offset included) keeps its MOV.
TEST_F(PeepholeWindow, The80C251ClearsARegisterByXrl) {
    struct Case {
        const char *what;
        uint8_t mode251;
        AsmRec rec;
        const char *released;
    };
    // Word registers are counted in pairs of bytes, so the offset is half the number in the name:
    // 3 gives WR6, which covers R6 and R7.
    const AsmOperand wr6 = Opnd(static_cast<uint8_t>(OK_WR0 + 3));
    // Value and offset have to be looked at together: an immediate of value 0 with offset 5 is
    // really 5, and XRL R6,R6 would leave 0 in the register. The mode matters for byte registers
    // but not for word registers.
    const Case cases[] = {
        {"byte register, source mode", 1, Instr(MN_MOV, R(6), Imm(0)), "XRL R6,R6"},
        {"byte register, binary mode", 2, Instr(MN_MOV, R(6), Imm(0)), "MOV R6,#00H"},
        {"word register, binary mode", 2, Instr(MN_MOV, wr6, Imm(0)), "XRL WR6,WR6"},
        {"word register, source mode", 1, Instr(MN_MOV, wr6, Imm(0)), "XRL WR6,WR6"},
        {"not 0", 1, Instr(MN_MOV, R(6), Imm(1)), "MOV R6,#01H"},
        {"0 plus an offset", 1, Instr(MN_MOV, R(6), Opnd(OK_IMMEDIATE, 0, 5)), "MOV R6,#05H"},
        {"plain 8051", 0, Instr(MN_MOV, R(6), Imm(0)), "MOV R6,#00H"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Opt.mode251 = c.mode251;
        WindowOut.clear();
        // Passing true for the fourth argument lets the record out at once: the output is checked
        // right after, with no LEAVE fed. Feed passes false there, so the window is called
        // directly here.
        PeepholeAdd(peephole_, WindowCode.released, c.rec, true, false);
        TakeReleasedCode(WindowCode);
        EXPECT_EQ(WindowOut, std::vector<std::string>{c.released});
    }
}

// The wide forms of the 80C251 (binary mode) and the 80C51MX use the registers they read and forget
// those they modify, and invalidate the memory they write; every other value stays known. The
// 80C251's SUB never takes the load before it as its operand (x - y would become y - x), and its
// byte-register ADD forgets the register it adds to.
TEST_F(PeepholeWindow, WideFormsForgetOnlyWhatTheyChange) {
    struct Case {
        const char *what;
        uint8_t mode251, tamskX;
        std::vector<AsmRec> code;
        std::vector<std::string> released;
    };
    // Two byte registers lie in one word register: WR4 is R4 and R5, WR6 is R6 and R7. A word move
    // into WR6 must therefore end a known value in R7 but not one in R3.
    const AsmOperand wr4 = Opnd(static_cast<uint8_t>(OK_WR0 + 2)), wr6 = Opnd(static_cast<uint8_t>(OK_WR0 + 3));
    const AsmOperand atDptr = Opnd(OK_AT_DPTR), pr0 = Opnd(OK_PR0);
    // The store of WR6 at 031H writes 031H and 032H, yet the value read from 030H is expected to
    // be forgotten too, so a wide store is treated more coarsely than a byte store. The XDATA
    // store leaves such a value known, as DATA is a separate memory. For SUB take 3 at 030H and 5
    // at 031H: the kept code gives 5 - 3 = 2, while folding the load as for ADD would give 3 - 5,
    // which is 0FEH.
    const Case cases[] = {
        {"a word move keeps R3",
         2,
         0,
         {Instr(MN_MOV, R(3), Imm(5)), Instr(MN_MOV, wr6, wr4), Instr(MN_MOV, R(3), Imm(5))},
         {"MOV R3,#05H", "MOV WR6,WR4"}},
        {"a word move forgets R7",
         2,
         0,
         {Instr(MN_MOV, R(7), Imm(5)), Instr(MN_MOV, wr6, wr4), Instr(MN_MOV, R(7), Imm(5))},
         {"MOV R7,#05H", "MOV WR6,WR4", "MOV R7,#05H"}},
        {"MOVS forgets its word register",
         2,
         0,
         {Instr(MN_MOV, R(6), Imm(5)), Instr(MN_MOVS, wr6, R(5)), Instr(MN_MOV, R(6), Imm(5))},
         {"MOV R6,#05H", "MOVS WR6,R5", "MOV R6,#05H"}},
        {"a word store to DATA forgets what was read from DATA",
         2,
         0,
         {Instr(MN_MOV, R(3), Dir(0x30)), Instr(MN_MOV, Dir(0x31), wr6), Instr(MN_MOV, R(3), Dir(0x30))},
         {"MOV R3,030H", "MOV 031H,WR6", "MOV R3,030H"}},
        {"an XDATA store through DPTR keeps what was read from DATA",
         0,
         2,
         {Instr(MN_MOV, R(5), Dir(0x30)), Instr(MN_MOVX, atDptr, pr0), Instr(MN_MOV, R(5), Dir(0x30))},
         {"MOV R5,030H", "MOVX @DPTR,DR0"}},
        {"SUB keeps the load before it",
         2,
         0,
         {Instr(MN_MOV, A, Dir(0x30)), Instr(MN_MOV, A, Dir(0x31)), Instr(MN_SUB, A, Dir(0x30))},
         {"MOV A,030H", "MOV A,031H", "SUB A,030H"}},
        {"ADD R7,R6 forgets R7",
         2,
         0,
         {Instr(MN_MOV, R(7), Imm(5)), Instr(MN_ADD, R(7), R(6)), Instr(MN_MOV, R(7), Imm(5))},
         {"MOV R7,#05H", "ADD R7,R6", "MOV R7,#05H"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Opt.mode251 = c.mode251;
        Opt.tamskX = c.tamskX;
        WindowOut.clear();
        // A new state drops the ENTER that SetUp fed and any values tracked in the case before, so
        // this case needs an ENTER of its own.
        peephole_ = PeepholeState{};
        Feed(Instr(MN_ENTER));
        EXPECT_EQ(Run(c.code), c.released);
    }
}

// A call of a function of this module compiled earlier, which carries no register-use operand:
// the callee's stored mask tells which registers it changes; every other register keeps its
// value. Without a known mask (a callee compiled later, or outside the module) all are forgotten.
TEST_F(PeepholeWindow, ACallOfAModuleFunctionForgetsOnlyWhatItsMaskNames) {
    // The call reaches its mask through op[0].symbol and that symbol's type. Both objects live
    // outside the loop, so storing a new mask in the type changes what the next call record sees.
    TypeRec type{};
    Symbol callee{};
    callee.type = &type;
    struct Case {
        const char *what;
        // The mask kept with the callee's type. The kRegKnown bit tells a finished mask from one
        // whose register bits do not count yet.
        RegMask stored;
        uint32_t flags;
        std::vector<std::string> released;
    };
    // R6 is in the callee's mask and has to be loaded again; R7 is not, so its second load goes.
    const std::vector<std::string> kept = {"MOV R7,#01H", "MOV R6,#01H", "LCALL f", "MOV R6,#01H"};
    const std::vector<std::string> reloaded = {"MOV R7,#01H", "MOV R6,#01H", "LCALL f", "MOV R7,#01H", "MOV R6,#01H"};
    // The three masks name the same registers, A and R6; what differs is whether they may be used.
    // Without kRegKnown the bits are ignored, and kAsmCalleeUnknown overrides a mask even when
    // kRegKnown is set.
    const Case cases[] = {
        {"mask known", static_cast<RegMask>(kRegKnown | kRegA | RegR(6)), kAsmModuleCall, kept},
        {"mask not known yet", static_cast<RegMask>(kRegA | RegR(6)), kAsmModuleCall, reloaded},
        {"callee use not available", static_cast<RegMask>(kRegKnown | kRegA | RegR(6)),
         kAsmModuleCall | kAsmCalleeUnknown, reloaded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        type.regMask = c.stored;
        AsmRec call = Instr(MN_LCALL, Named("f"));
        call.op[0].symbol = &callee;
        call.flags = c.flags;
        WindowOut.clear();
        // The LEAVE of the previous case emptied the window, so a new ENTER is fed. In the first
        // case it follows the one from SetUp, and the capture hides both.
        Feed(Instr(MN_ENTER));
        EXPECT_EQ(Run({Instr(MN_MOV, R(7), Imm(1)), Instr(MN_MOV, R(6), Imm(1)), call, Instr(MN_MOV, R(7), Imm(1)),
                       Instr(MN_MOV, R(6), Imm(1))}),
                  c.released);
    }
}

TEST_F(PeepholeWindow, HoldsTheLast64Instructions) {
    // Counting starts at 1 because the ENTER from SetUp is the first record: with 62 NOPs that
    // makes 63, and nothing has left yet.
    for (int i = 1; i < 63; ++i) Feed(Instr(MN_NOP));
    EXPECT_TRUE(WindowOut.empty()); // ENTER and 62 NOPs are held
    Feed(Instr(MN_NOP));
    EXPECT_TRUE(WindowOut.empty()); // the 64th released the ENTER, which the capture leaves out
    Feed(Instr(MN_NOP));
    EXPECT_EQ(WindowOut, std::vector<std::string>{"NOP"});
    Feed(Instr(MN_LEAVE));
    // The test fed 62 + 1 + 1 NOPs, and LEAVE releases those still held. ENTER and LEAVE are not
    // captured, so 64 lines remain.
    EXPECT_EQ(WindowOut.size(), 64u);
}

// The code generator's records enter the window from level 3 on; below it they leave at once in
// their canonical form, and no rule runs.
TEST(PeepholeLevels, TheWindowAndItsRulesStartAtLevel3) {
    const OptionSettings saved = Opt;
    ObserveRelease = CaptureWindowOut;
    for (uint8_t level : {2, 3}) {
        Opt.optimizeLevel = level;
        WindowOut.clear();
        // The work lives for one pass of the loop, while the builder is pointed at it by
        // BuildInto. The builder must be detached before the pass ends, or it would be left with a
        // dangling pointer.
        CodegenWork work{&WindowCode};
        BuildInto(&work);
        EmitOp(MN_ENTER);
        for (int i = 0; i < 2; ++i) {
            EmitOp(MN_MOV, OK_R0 + 7);
            SetImmOperand(5);
        }
        EmitOp(MN_MOV, OK_A);
        SetImmOperand(0);
        EmitOp(MN_ADD8, OK_A);
        SetImmOperand(1);
        EmitOp(MN_LEAVE);
        // Operands are filled in after EmitOp, so a record is finished by the start of the next
        // one; this empty start does it for LEAVE.
        StartOp(kMnemonicNone);
        // A load of 0 becomes CLR A and an addition of 1 becomes INC A on both levels, so these
        // forms do not depend on the window. The repeated MOV R7,#05H shows whether the rules ran:
        // it is gone at level 3 and still there at level 2.
        const std::vector<std::string> expected =
            level == 2 ? std::vector<std::string>{"MOV R7,#05H", "MOV R7,#05H", "CLR A", "INC A"}
                       : std::vector<std::string>{"MOV R7,#05H", "CLR A", "INC A"};
        // EXPECT lets the loop and the restoring code after it go on after a mismatch. The cast
        // makes the level print as a number, since a uint8_t prints as a character.
        EXPECT_EQ(WindowOut, expected) << static_cast<int>(level);
        BuildInto(nullptr);
    }
    ObserveRelease = nullptr;
    Opt = saved;
}

// What leaves the window waits in the function's hand-over, in the order it left, until the
// object output's intake takes it, which empties the list.
TEST_F(PeepholeWindow, ReleasedRecordsWaitInTheirOrderForTheIntake) {
    // PeepholeAdd is called directly because Feed would take the released records at once and
    // leave nothing to look at.
    for (const AsmRec &r : {Instr(MN_MOV, R(7), Imm(5)), Instr(MN_MOV, R(6), Imm(1)), Instr(MN_LEAVE)})
        PeepholeAdd(peephole_, WindowCode.released, r, false, false);
    std::vector<std::string> handed;
    for (const AsmRec &r : WindowCode.released.records) {
        if (r.mnemonic == MN_ENTER || r.mnemonic == MN_LEAVE) continue;
        std::string line = FormatAsmRec(r);
        line.pop_back();
        handed.push_back(line);
    }
    EXPECT_EQ(handed, (std::vector<std::string>{"MOV R7,#05H", "MOV R6,#01H"}));
    // The window holds ENTER until LEAVE empties it.
    ASSERT_FALSE(WindowCode.released.records.empty());
    EXPECT_EQ(WindowCode.released.records.front().mnemonic, MN_ENTER);
    EXPECT_EQ(WindowCode.released.records.back().mnemonic, MN_LEAVE);
    TakeReleasedCode(WindowCode);
    EXPECT_TRUE(WindowCode.released.records.empty());
}

// The code generator's liveness calls: a register whose value dies unused loses its load.
TEST_F(PeepholeWindow, ALoadWhoseValueDiesUnusedIsDropped) {
    // The value 5 is read by MOV A,R7, so its load must stay. The value 1 is not read: once R7 is
    // declared dead its load goes, and the tracking has to fall back to the 5 that R7 then still
    // holds. If it went on believing in 1, the last load would stay as well.
    Feed(Instr(MN_MOV, R(7), Imm(5)));
    Feed(Instr(MN_MOV, A, R(7)));
    Feed(Instr(MN_MOV, R(7), Imm(1)));
    MarkRegsLive(peephole_, RegR(7), false);
    DropDeadLoads(peephole_, true);
    // R7 holds 5 again: loading it is redundant.
    Feed(Instr(MN_MOV, R(7), Imm(5)));
    EXPECT_EQ(Run({}), (std::vector<std::string>{"MOV R7,#05H", "MOV A,R7"}));
}

TEST_F(PeepholeWindow, ALoadBeforeAJumpStays) {
    Feed(Instr(MN_MOV, R(7), Imm(1)));
    Feed(Instr(MN_JZ, Lab(1)));
    // R7 is dead on the path that falls through, but the code at the jump's label may still read
    // it, so the load in front of the jump cannot go.
    MarkRegsLive(peephole_, RegR(7), false);
    DropDeadLoads(peephole_, true);
    EXPECT_EQ(Run({}), (std::vector<std::string>{"MOV R7,#01H", "JZ ?C0001"}));
}

// Two reasons to keep a load: R6 was read by MOV A,R6 before it was declared dead, and R5 is
// declared live again before the drop, so the later of its two MarkRegsLive calls decides.
TEST_F(PeepholeWindow, ALoadOfAUsedOrRevivedValueStays) {
    Feed(Instr(MN_MOV, R(6), Imm(1)));
    Feed(Instr(MN_MOV, A, R(6)));
    Feed(Instr(MN_MOV, R(5), Imm(2)));
    MarkRegsLive(peephole_, RegR(6) | RegR(5), false);
    MarkRegsLive(peephole_, RegR(5), true);
    DropDeadLoads(peephole_, true);
    EXPECT_EQ(Run({}), (std::vector<std::string>{"MOV R6,#01H", "MOV A,R6", "MOV R5,#02H"}));
}

TEST_F(PeepholeWindow, LoadsThatDoMoreThanLoadStay) {
    Feed(Instr(MN_MOV, Opnd(OK_DPTR), Imm(0x1234))); // sets DPL and DPH at once
    Feed(Instr(MN_POP, AR(6)));
    Feed(Instr(MN_XCH, A, R(5)));
    Feed(Instr(MN_LCALL, Named("f"), Callee(0, RegR(4))));
    // The registers that these four instructions load are declared dead, and still none of the
    // four may go. Without POP AR6 the stack pointer would be one too high, XCH changes A and R5
    // together, and the call runs code whose effects may go beyond the R4 it sets.
    MarkRegsLive(peephole_, kRegDPTR | kRegA | RegR(4) | RegR(5) | RegR(6), false);
    DropDeadLoads(peephole_, true);
    EXPECT_EQ(Run({}), (std::vector<std::string>{"MOV DPTR,#01234H", "POP AR6", "XCH A,R5", "LCALL f"}));
}

TEST_F(PeepholeWindow, WithoutDroppingTheValuesLiveAgain) {
    Feed(Instr(MN_MOV, R(7), Imm(1)));
    MarkRegsLive(peephole_, RegR(7), false);
    // Calling with false removes nothing and ends the pending deaths, so the call with true that
    // follows finds R7 live and keeps its load. A death therefore counts for one DropDeadLoads
    // call.
    DropDeadLoads(peephole_, false);
    DropDeadLoads(peephole_, true);
    EXPECT_EQ(Run({}), (std::vector<std::string>{"MOV R7,#01H"}));
}

// A register whose value the code generator declares dying (MarkRegsLive) before the
// instructions that read it: a read that may take what loaded the register does, and the load
// then goes when the dead loads are dropped.
struct DyingCase {
    const char *name;
    std::vector<AsmRec> before; // up to the liveness call
    RegMask dying;
    std::vector<AsmRec> after; // the reads, with the transfer rule allowed or not
    // Passed to Feed with the reads; it permits the exchange through A that the WordThroughA cases
    // test.
    bool transfer;
    std::vector<std::string> released;
};

class DyingRegisters : public PeepholeWindow, public ::testing::WithParamInterface<DyingCase> {};

TEST_P(DyingRegisters, ReadsTakeOverTheLoad) {
    const DyingCase &c = GetParam();
    for (const AsmRec &r : c.before) Feed(r);
    // The death is announced before the reads, which is what lets a read take the load's source in
    // place of the register: nothing after the reads needs the register's value. The load itself
    // disappears in DropDeadLoads, unless something still depends on it.
    MarkRegsLive(peephole_, c.dying, false);
    for (const AsmRec &r : c.after) Feed(r, c.transfer);
    DropDeadLoads(peephole_, true);
    EXPECT_EQ(Run({}), c.released);
}

const AsmRec kMovR6A = Instr(MN_MOV, R(6), A), kMovR7A = Instr(MN_MOV, R(7), A),
             kMovxDptrA = Instr(MN_MOVX, Opnd(OK_AT_DPTR), A);

// WordThroughA with 12H in A and 34H at 030H: the first byte is kept in R7 instead of R6, A
// becomes 34H, and XCH A,R7 gives A = 12H and R7 = 34H. MOVX then writes 12H, MOV A,R7 fetches
// 34H, and R6 is not used. If R7 is read in between, it still carries another value and cannot
// hold the first byte, so the code stays. In MemoryWrittenSinceTheLoad 030H already holds 1, so
// MOV A,030H would fetch the wrong byte. An unknown call may read R7, so the load before it stays.
const std::vector<DyingCase> kDyingCases = {
    {"DirectLoadIntoA", {Instr(MN_MOV, R(7), Dir(0x30))}, RegR(7), {Instr(MN_MOV, A, R(7))}, false, {"MOV A,030H"}},
    {"ConstantIntoAnAddition",
     {Instr(MN_MOV, R(7), Imm(3)), Instr(MN_MOV, A, Dir(0x30))},
     RegR(7),
     {Instr(MN_ADD, A, R(7))},
     false,
     {"MOV A,030H", "ADD A,#03H"}},
    // The load stays, as the jump's target may still read the register: the compare reads the
    // register again.
    {"ConstantIntoACompare",
     {Instr(MN_MOV, R(7), Imm(3))},
     RegR(7),
     {Instr(MN_CJNE, A, R(7), Lab(2))},
     false,
     {"MOV R7,#03H", "CJNE A,AR7,?C0002"}},
    {"ConstantIntoACall",
     {Instr(MN_MOV, R(7), Imm(3))},
     RegR(7),
     {Instr(MN_MOV, A, R(7)), Instr(MN_LCALL, Named("f"))},
     false,
     {"MOV R7,#03H", "MOV A,R7", "LCALL f"}},
    {"ReloadedSourceGivesItsConstant",
     {Instr(MN_MOV, A, Imm(5)), kMovR7A, Instr(MN_MOV, A, Imm(9))},
     RegR(7),
     {Instr(MN_SUBB, A, R(7))},
     false,
     {"MOV A,#05H", "MOV A,#09H", "SUBB A,#05H"}},
    {"ValueUsedBeforeItDies",
     {Instr(MN_MOV, R(7), Dir(0x30)), Instr(MN_MOV, Dir(0x31), R(7))},
     RegR(7),
     {Instr(MN_MOV, A, R(7))},
     false,
     {"MOV R7,030H", "MOV 031H,R7", "MOV A,R7"}},
    {"MemoryWrittenSinceTheLoad",
     {Instr(MN_MOV, R(7), Dir(0x30)), Instr(MN_MOV, Dir(0x30), Imm(1))},
     RegR(7),
     {Instr(MN_MOV, A, R(7))},
     false,
     {"MOV R7,030H", "MOV 030H,#01H", "MOV A,R7"}},
    {"IndirectOnlyIntoAOrMemory",
     {Instr(MN_MOV, R(7), Opnd(OK_AT_R0))},
     RegR(7),
     {Instr(MN_MOV, R(6), R(7))},
     false,
     {"MOV AR7,@R0", "MOV R6,AR7"}},
    {"IndirectIntoA", {Instr(MN_MOV, R(7), Opnd(OK_AT_R0))}, RegR(7), {Instr(MN_MOV, A, R(7))}, false, {"MOV A,@R0"}},
    {"WordThroughA",
     {kMovR6A, Instr(MN_MOV, A, Dir(0x30)), kMovR7A},
     RegR(6) | RegR(7),
     {Instr(MN_MOV, A, R(6)), kMovxDptrA, Instr(MN_MOV, A, R(7))},
     true,
     {"MOV R7,A", "MOV A,030H", "XCH A,R7", "MOVX @DPTR,A", "MOV A,R7"}},
    {"WordThroughAOnlyWhereAllowed",
     {kMovR6A, Instr(MN_MOV, A, Dir(0x30)), kMovR7A},
     RegR(6) | RegR(7),
     {Instr(MN_MOV, A, R(6)), kMovxDptrA, Instr(MN_MOV, A, R(7))},
     false,
     {"MOV R6,A", "MOV A,030H", "MOV R7,A", "MOV A,R6", "MOVX @DPTR,A", "MOV A,R7"}},
    {"WordThroughAWithTheOtherRegisterRead",
     {kMovR6A, Instr(MN_MOV, Dir(0x30), R(7)), Instr(MN_MOV, A, Dir(0x31)), kMovR7A},
     RegR(6) | RegR(7),
     {Instr(MN_MOV, A, R(6)), kMovxDptrA, Instr(MN_MOV, A, R(7))},
     true,
     {"MOV R6,A", "MOV 030H,R7", "MOV A,031H", "MOV R7,A", "MOV A,R6", "MOVX @DPTR,A", "MOV A,R7"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DyingRegisters, ::testing::ValuesIn(kDyingCases),
                         [](const ::testing::TestParamInfo<DyingCase> &p) { return std::string(p.param.name); });

// ------------------------------------------------------------------------------------------------
// Push/pop combining on a finished instruction list.
// ------------------------------------------------------------------------------------------------
AsmOperand Saves(RegMask m) { return Opnd(OK_REG_MASK, m); }

struct PushPopCase {
    const char *name;
    // mode2 permits the group forms PUSH WR2, PUSH DR4 and PUSHA; noFixPop in addition lets the
    // eight single pops become POPA.
    bool mode2, noFixPop;
    RegMask modified;
    std::vector<AsmRec> code;
    std::vector<std::string> left;
};

// Combining works on a finished list, not on the window, so there is no release hook and no ENTER
// here, just the global options to restore.
class PushPopCombining : public ::testing::TestWithParam<PushPopCase> {
  protected:
    void SetUp() override { saved_ = Opt; }
    void TearDown() override { Opt = saved_; }
    OptionSettings saved_;
};

TEST_P(PushPopCombining, LeavesTheShortestSaves) {
    const PushPopCase &c = GetParam();
    Opt.mode2 = c.mode2;
    Opt.noFixPop = c.noFixPop;
    // The parameter is const, while combining edits records in place, so the test works on a copy.
    std::vector<AsmRec> list = c.code;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The links point into this vector. It must not grow from here on, or the pointers would
        // dangle.
        list[i].next = i + 1 < list.size() ? &list[i + 1] : nullptr;
        list[i].prev = i ? &list[i - 1] : nullptr;
    }
    CombinePushPop(&list[0], c.modified);
    std::vector<std::string> left;
    for (const AsmRec &r : list) {
        // Removed records remain in the vector and carry a deletion mark, so they have to be
        // skipped here.
        if (IsDeleted(r)) continue;
        std::string line = FormatAsmRec(r);
        line.pop_back();
        left.push_back(line);
    }
    EXPECT_EQ(left, c.left);
}

// One instruction for each register, in the order given. For pops the caller has to list the
// registers in reverse, as the stack returns the last value first.
std::vector<AsmRec> Each(uint8_t mnemonic, std::initializer_list<int> regs) {
    std::vector<AsmRec> out;
    for (int n : regs) out.push_back(Instr(mnemonic, R(n)));
    return out;
}

// 0F0H AND 3CH is 30H, so two masks become one. HIGH and LOW of tab load DPTR together when the
// offsets agree; with an offset of 1 on one half they belong to different addresses and stay
// apart. In mode 2 the pushes of R4 to R7 become PUSH DR4 and those of R2 and R3 become PUSH WR2,
// and the pops mirror them. For eight registers PUSHA is used with either setting of noFixPop, but
// without it the pops stay single. Outside mode 2 even the neighbours R6 and R7 are pushed one by
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PushPopCombining,
    ::testing::Values(
        PushPopCase{"SaveOfAnUnmodifiedRegister",
                    false,
                    false,
                    RegR(6),
                    {Instr(MN_PUSH, AR(7), {}, Saves(RegR(7))), Instr(MN_MOV, R(6), A),
                     Instr(MN_POP, AR(7), {}, Saves(RegR(7)))},
                    {"MOV R6,A"}},
        PushPopCase{"SaveOfAModifiedRegister",
                    false,
                    false,
                    RegR(7),
                    {Instr(MN_PUSH, AR(7), {}, Saves(RegR(7))), Instr(MN_MOV, R(7), A),
                     Instr(MN_POP, AR(7), {}, Saves(RegR(7)))},
                    {"PUSH AR7", "MOV R7,A", "POP AR7"}},
        PushPopCase{"TwoConstantAnds",
                    false,
                    false,
                    0,
                    {Instr(MN_ANL, A, Imm(0xF0)), Instr(MN_ANL, A, Imm(0x3C))},
                    {"ANL A,#030H"}},
        PushPopCase{"DataPointerHalves",
                    false,
                    false,
                    0,
                    {Instr(MN_MOV, Opnd(OK_DPH), Sym(OK_HIGH, "tab")), Instr(MN_MOV, Opnd(OK_DPL), Sym(OK_LOW, "tab"))},
                    {"MOV DPTR,#tab"}},
        PushPopCase{
            "DataPointerHalvesOfDifferentOffsets",
            false,
            false,
            0,
            {Instr(MN_MOV, Opnd(OK_DPH), Sym(OK_HIGH, "tab")), Instr(MN_MOV, Opnd(OK_DPL), Sym(OK_LOW, "tab", 1))},
            {"MOV DPH,#HIGH tab", "MOV DPL,#LOW tab+01H"}},
        PushPopCase{"AllRegistersInMode2",
                    true,
                    false,
                    0x00FF,
                    Join(Each(MN_PUSH, {0, 1, 2, 3, 4, 5, 6, 7}), Each(MN_POP, {7, 6, 5, 4, 3, 2, 1, 0})),
                    {"PUSHA", "POP R7", "POP R6", "POP R5", "POP R4", "POP R3", "POP R2", "POP R1", "POP R0"}},
        PushPopCase{"AllRegistersInMode2WithNoFixPop",
                    true,
                    true,
                    0x00FF,
                    Join(Each(MN_PUSH, {0, 1, 2, 3, 4, 5, 6, 7}), Each(MN_POP, {7, 6, 5, 4, 3, 2, 1, 0})),
                    {"PUSHA", "POPA"}},
        PushPopCase{"GroupsInMode2",
                    true,
                    true,
                    0x00FF,
                    Join(Each(MN_PUSH, {4, 5, 6, 7, 2, 3}), Each(MN_POP, {3, 2, 7, 6, 5, 4})),
                    {"PUSH DR4", "PUSH WR2", "POP WR2", "POP DR4"}},
        PushPopCase{"NothingOutsideMode2", false, true, 0x00FF, Each(MN_PUSH, {6, 7}), {"PUSH R6", "PUSH R7"}}),
    [](const ::testing::TestParamInfo<PushPopCase> &p) { return std::string(p.param.name); });

} // namespace
