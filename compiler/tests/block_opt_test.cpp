// The basic-block optimiser and dead-instruction removal on hand-built function bodies: what is
// left of the list, instruction by instruction, against the forms the optimiser promises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asmdump_format.h"
#include "base/diagnostics.h"
#include "base/records.h"
#include "module/segments.h"
#include "peephole/block_opt.h"
#include "peephole/common_code.h"
#include "peephole/dead_instructions.h"
#include "tests/asm_operands.h"

namespace {

using namespace asmtest;

// Builds a LAB record, the pseudo-instruction that marks where label n stands. It is a list record
// like the others, so a label that survives a pass appears in the expected lines, for example
// Label(1) as "LAB ?C0001", and jumps name it through Lab(1).
AsmRec Label(uint16_t n) { return Instr(MN_LAB, Lab(n)); }

// ENTER, the body, LEAVE linked into a list; what is left of the list after `run` (records it
// inserted included), without ENTER and LEAVE.
template <typename Run> std::vector<std::string> Left(std::vector<AsmRec> body, Run run) {
    // The body is a by-value copy, so a pass can rewrite the records without touching the case
    // table. ENTER and LEAVE are added before linking because both insertions may move the records
    // to new storage, which would leave earlier next and prev pointers dangling.
    body.insert(body.begin(), Instr(MN_ENTER));
    body.push_back(Instr(MN_LEAVE));
    // Links each record to its neighbours in the vector, with null at both ends. For a body of two
    // instructions this gives four records: ENTER has no prev and LEAVE has no next.
    for (std::size_t i = 0; i < body.size(); ++i) {
        body[i].next = i + 1 < body.size() ? &body[i + 1] : nullptr;
        body[i].prev = i ? &body[i - 1] : nullptr;
    }
    // The pass gets the ENTER record as the head of the list. The list points into the vector's
    // storage, so the vector must not grow or shrink from here on.
    run(&body[0]);
    std::vector<std::string> left;
    // Walks the next links rather than the vector, because records a pass inserts do not lie in
    // the vector and would be missed by an index loop.
    for (const AsmRec *at = &body[0]; at; at = at->next) {
        const AsmRec &r = *at;
        // Removed instructions can remain linked and only carry a deleted mark, so they have to be
        // filtered out here. ENTER and LEAVE are framing that is the same for each case, and
        // leaving them out keeps the expected lists short.
        if (IsDeleted(r) || r.mnemonic == MN_ENTER || r.mnemonic == MN_LEAVE) continue;
        std::string line = FormatAsmRec(r);
        // Drops the last character of the formatted record, so the expected strings are written
        // without it. This relies on the formatter returning a non-empty string, since pop_back on
        // an empty one is undefined.
        line.pop_back();
        left.push_back(line);
    }
    return left;
}

struct DeadCase {
    // Becomes the last part of the test's name through the generator at the end of the table, so
    // it must be unique within the table and hold only characters that GoogleTest accepts there:
    // letters, digits and underscores.
    const char *name;
    // The registers whose values still matter when the function returns. Liveness runs backwards
    // from this mask, so a load that nobody reads inside the body stays only if its register is in
    // the mask.
    RegMask exitLive;
    std::vector<AsmRec> code;
    // The expected lines in list order, without ENTER and LEAVE. The comparison is exact, so a
    // surplus, missing or reordered instruction fails the case.
    std::vector<std::string> left;
};

class DeadInstructions : public ::testing::TestWithParam<DeadCase> {};

TEST_P(DeadInstructions, GoWhenNobodyReadsTheirResult) {
    const DeadCase &c = GetParam();
    // Left copies the case's code, so the const parameter stays as written. The lambda only adds
    // the exit mask that the pass needs besides the list head.
    EXPECT_EQ(Left(c.code, [&](AsmRec *first) { RemoveDeadInstructions(first, c.exitLive); }), c.left);
}

// The arguments are the result type, then whether the function is an alien one, then whether it is
// an interrupt function, as the rows passing true show. For an int result R6 and R7 are live at
// the exit, so in the first case the load of R5 goes and the other two stay.
const RegMask kIntResult = ExitLiveMask(TC_INT, false, false);
const RegMask kCharResult = ExitLiveMask(TC_CHAR, false, false);
const RegMask kNoResult = ExitLiveMask(TC_VOID, false, false);

// In the alien case A is live at RET, so MOV A,R7 stays while the copy into R6 goes. In the masked
// call R7 is what the callee reads, so the load of R5 goes. In the PSW case the sum that ADD
// leaves in A is overwritten by MOV A,#00H, yet ADD must stay because ADDC still reads its carry.
// The jump cases need liveness to follow both ways of a branch and the way back to a loop head.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeadInstructions,
    ::testing::Values(
        DeadCase{"AnIntResultNeedsR6AndR7Only",
                 kIntResult,
                 {Instr(MN_MOV, R(7), Imm(1)), Instr(MN_MOV, R(6), Imm(0)), Instr(MN_MOV, R(5), Imm(1)), Instr(MN_RET)},
                 {"MOV R7,#01H", "MOV R6,#00H", "RET"}},
        DeadCase{"AnInterruptFunctionKeepsEveryRegister",
                 ExitLiveMask(TC_VOID, false, true),
                 {Instr(MN_MOV, R(5), Imm(1)), Instr(MN_CLR, C), Instr(MN_RETI)},
                 {"MOV R5,#01H", "CLR C", "RETI"}},
        DeadCase{"AnAlienFunctionReturnsInA",
                 ExitLiveMask(TC_VOID, true, false),
                 {Instr(MN_MOV, A, R(7)), Instr(MN_MOV, R(6), A), Instr(MN_RET)},
                 {"MOV A,R7", "RET"}},
        DeadCase{"AValueReadAtALoopHeadSurvivesTheBackwardJump",
                 kNoResult,
                 {Label(1), Instr(MN_MOV, A, R(6)), Instr(MN_MOV, Dir(0x30), A), Instr(MN_MOV, R(6), Imm(2)),
                  Instr(MN_SJMP, Lab(1))},
                 {"LAB ?C0001", "MOV A,R6", "MOV 030H,A", "MOV R6,#02H", "SJMP ?C0001"}},
        DeadCase{"ARegisterReadOnlyOnTheJumpedPathSurvives",
                 kNoResult,
                 {Instr(MN_MOV, R(5), Imm(3)), Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_RET), Label(1),
                  Instr(MN_MOV, Dir(0x30), R(5)), Instr(MN_RET)},
                 {"MOV R5,#03H", "MOV A,R7", "JZ ?C0001", "RET", "LAB ?C0001", "MOV 030H,R5", "RET"}},
        DeadCase{"AStoreToMemoryAndACallStay",
                 kNoResult,
                 {Instr(MN_MOV, Dir(0x30), R(7)), Instr(MN_LCALL, Named("f")), Instr(MN_RET)},
                 {"MOV 030H,R7", "LCALL f", "RET"}},
        DeadCase{"ACallReadsOnlyWhatItsMasksSay",
                 kNoResult,
                 {Instr(MN_MOV, R(7), Imm(1)), Instr(MN_MOV, R(5), Imm(2)),
                  Instr(MN_LCALL, Named("g"), Callee(RegR(7), 0)), Instr(MN_RET)},
                 {"MOV R7,#01H", "LCALL g", "RET"}},
        DeadCase{"ACallThroughAPointerReadsEveryRegister",
                 kNoResult,
                 {Instr(MN_MOV, R(7), Imm(1)), Instr(MN_MOV, R(2), Imm(0)),
                  Instr(MN_LCALL, Named("?C?ICALL"), Callee(RegR(1) | RegR(2), kRegAll), {}, kAsmCalleeUnknown),
                  Instr(MN_RET)},
                 {"MOV R7,#01H", "MOV R2,#00H", "LCALL ?C?ICALL", "RET"}},
        // MOV ACC.7,C writes one bit of A: the other seven come from the load before it.
        DeadCase{"AWriteToOneBitOfAKeepsTheLoadOfA",
                 kCharResult,
                 {Instr(MN_MOV, A, R(6)), Instr(MN_MOV, Opnd(OK_ACC0 + 7), C), Instr(MN_MOV, R(7), A), Instr(MN_RET)},
                 {"MOV A,R6", "MOV ACC.7,C", "MOV R7,A", "RET"}},
        // The same for bits named by their addresses: bit 3 of A (0E3H) and RS0 of PSW (0D3H),
        // whose write keeps the carry that ADDC reads after it.
        DeadCase{"AWriteToABitOfAByItsAddressKeepsTheLoadOfA",
                 kCharResult,
                 {Instr(MN_MOV, A, R(6)), Instr(MN_SETB, Dir(0xE3)), Instr(MN_MOV, R(7), A), Instr(MN_RET)},
                 {"MOV A,R6", "SETB 0E3H", "MOV R7,A", "RET"}},
        DeadCase{"AWriteToABitOfPswByItsAddressKeepsTheCarry",
                 kCharResult,
                 {Instr(MN_MOV, A, R(6)), Instr(MN_ADD, A, Imm(1)), Instr(MN_SETB, Dir(0xD3)), Instr(MN_MOV, A, Imm(0)),
                  Instr(MN_ADDC, A, Imm(0)), Instr(MN_MOV, R(7), A), Instr(MN_RET)},
                 {"MOV A,R6", "ADD A,#01H", "SETB 0D3H", "MOV A,#00H", "ADDC A,#00H", "MOV R7,A", "RET"}}),
    [](const ::testing::TestParamInfo<DeadCase> &p) { return std::string(p.param.name); });

// Has the same shape as DeadCase, but its code runs through OptimizeBlocks, which also moves code,
// redirects jumps and makes labels. The expected list therefore may hold lines that the input does
// not.
struct BlockCase {
    const char *name;
    // Registers live at the function's exits. The optimiser needs them because it may drop or
    // hoist an instruction only if no register still wanted afterwards ends up with another value.
    RegMask exitLive;
    std::vector<AsmRec> code;
    std::vector<std::string> left;
};

class BlockOptimiser : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockOptimiser, LeavesTheShorterFlow) {
    const BlockCase &c = GetParam();
    // The counter is shared by the whole program, so it is set before each case to keep label
    // names independent of the tests that ran earlier. The first new label is then ?C0100, well
    // clear of the labels 1 to 5 that the bodies use.
    NextLabelNumber() = 100; // the labels the optimiser makes
    EXPECT_EQ(Left(c.code, [&](AsmRec *first) { OptimizeBlocks(first, c.exitLive); }), c.left);
}

// Short name for the flag on the indirect jump through a switch table and on the table's LJMP
// entries. In the jump-table case nothing but those flagged entries refers to the case labels 4
// and 5.
constexpr uint32_t kTable = kAsmSwitchDispatch;

// Added jumps to a shared tail are listed as xJMP and the redirected JZ as xJZ, while untouched
// jumps keep their mnemonics. With arms that differ in their first move, R7 = 0 gives A = 0, then
// R7 = 2, and JZ skips the other move, so 2 is returned; R7 = 5 falls through and returns 1. A
// tail must be longer than the jump replacing it: two 3-byte stores and RET are 7 bytes and are
// shared, but MOV 030H,A with RET is 3 bytes, no less than a long jump.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockOptimiser,
    ::testing::Values(
        BlockCase{"AJumpToTheNextInstructionGoes",
                  kCharResult,
                  {Instr(MN_MOV, R(7), Imm(1)), Instr(MN_SJMP, Lab(1)), Label(1), Instr(MN_RET)},
                  {"MOV R7,#01H", "LAB ?C0001", "RET"}},
        BlockCase{
            "ACallBeforeAReturnBecomesAJump", kNoResult, {Instr(MN_LCALL, Named("f")), Instr(MN_RET)}, {"LJMP f"}},
        BlockCase{"AGenericCallBeforeAReturnBecomesALongJump",
                  kNoResult,
                  {Instr(MN_CALL, Named("f")), Instr(MN_RET)},
                  {"LJMP f"}},
        BlockCase{"ARoutineReadingTheDataAfterItsCallKeepsItsReturnAddress",
                  kNoResult,
                  {Instr(MN_LCALL, Named("?C?CCASE"), {}, {}, kAsmRuntimeFlag2), Instr(MN_RET)},
                  {"LCALL ?C?CCASE", "RET"}},
        BlockCase{"CodeAfterAJumpThatNoLabelStartsGoes",
                  kCharResult,
                  {Label(1), Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(2)), Instr(MN_DEC, R(7)), Instr(MN_SJMP, Lab(1)),
                   Instr(MN_MOV, Dir(0x30), A), Label(2), Instr(MN_RET)},
                  {"LAB ?C0001", "MOV A,R7", "JZ ?C0002", "DEC R7", "SJMP ?C0001", "LAB ?C0002", "RET"}},
        BlockCase{"AJumpToAReturnBecomesTheReturn",
                  kIntResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, R(7), Imm(1)), Instr(MN_SJMP, Lab(2)),
                   Label(1), Instr(MN_MOV, R(6), Imm(2)), Label(2), Instr(MN_RET)},
                  {"MOV A,R7", "JZ ?C0001", "MOV R7,#01H", "RET", "LAB ?C0001", "MOV R6,#02H", "LAB ?C0002", "RET"}},
        // if (x) r = 1; else r = 2: the else's MOV runs before the branch, and the if's MOV falls
        // into what is left of the else.
        BlockCase{"ArmsDifferingInTheirFirstMoveShareTheRest",
                  kCharResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, R(7), Imm(1)), Instr(MN_SJMP, Lab(2)),
                   Label(1), Instr(MN_MOV, R(7), Imm(2)), Label(2), Instr(MN_RET)},
                  {"MOV A,R7", "MOV R7,#02H", "JZ ?C0001", "MOV R7,#01H", "LAB ?C0001", "LAB ?C0002", "RET"}},
        BlockCase{"ArmsDifferingInTheirFirstMoveShareTheirLongerRest",
                  kIntResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, R(6), Imm(1)),
                   Instr(MN_MOV, Dir(0x30), Imm(5)), Instr(MN_MOV, Dir(0x31), Imm(6)), Instr(MN_SJMP, Lab(2)), Label(1),
                   Instr(MN_MOV, R(6), Imm(2)), Instr(MN_MOV, Dir(0x30), Imm(5)), Instr(MN_MOV, Dir(0x31), Imm(6)),
                   Label(2), Instr(MN_RET)},
                  {"MOV A,R7", "MOV R6,#02H", "JZ ?C0001", "MOV R6,#01H", "LAB ?C0001", "MOV 030H,#05H",
                   "MOV 031H,#06H", "LAB ?C0002", "RET"}},
        // MOV A,#5 would change what JZ tests: the arms keep it.
        BlockCase{"ArmsDifferingInTheirFirstMoveOfWhatTheBranchReadsStay",
                  kCharResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, A, Imm(1)), Instr(MN_SJMP, Lab(2)),
                   Label(1), Instr(MN_MOV, A, Imm(2)), Label(2), Instr(MN_MOV, R(7), A), Instr(MN_RET)},
                  {"MOV A,R7", "JZ ?C0001", "MOV A,#01H", "SJMP ?C0002", "LAB ?C0001", "MOV A,#02H", "LAB ?C0002",
                   "MOV R7,A", "RET"}},
        BlockCase{"ArmsBeginningAlikeBeginBeforeTheBranch",
                  kIntResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, R(6), Imm(5)),
                   Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_SJMP, Lab(2)), Label(1), Instr(MN_MOV, R(6), Imm(5)),
                   Instr(MN_MOV, Dir(0x31), Imm(1)), Label(2), Instr(MN_RET)},
                  {"MOV A,R7", "MOV R6,#05H", "JZ ?C0001", "MOV 030H,#01H", "RET", "LAB ?C0001", "MOV 031H,#01H",
                   "LAB ?C0002", "RET"}},
        // A block that falls into the block both go to shares its tail with one that jumps there.
        BlockCase{"AnArmFallingIntoTheSharedBlockSharesItsTail",
                  kNoResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, Dir(0x32), Imm(3)),
                   Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Instr(MN_SJMP, Lab(2)), Label(1),
                   Instr(MN_MOV, Dir(0x33), Imm(4)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)),
                   Label(2), Instr(MN_MOV, Dir(0x34), A), Instr(MN_RET)},
                  {"MOV A,R7", "JZ ?C0001", "MOV 032H,#03H", "xJMP ?C0100", "LAB ?C0001", "MOV 033H,#04H", "LAB ?C0100",
                   "MOV 030H,#01H", "MOV 031H,#02H", "LAB ?C0002", "MOV 034H,A", "RET"}},
        // The later block, which jumps, gives its tail to the earlier one, which falls through: no
        // jump is added.
        BlockCase{"ABlockThatJumpsGivesItsTailToOneFallingThrough",
                  kNoResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, Dir(0x30), Imm(1)),
                   Instr(MN_MOV, Dir(0x31), Imm(2)), Label(5), Instr(MN_MOV, Dir(0x34), A), Instr(MN_RET), Label(1),
                   Instr(MN_MOV, Dir(0x35), Imm(7)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)),
                   Instr(MN_SJMP, Lab(5))},
                  {"MOV A,R7", "JZ ?C0001", "LAB ?C0100", "MOV 030H,#01H", "MOV 031H,#02H", "LAB ?C0005", "MOV 034H,A",
                   "RET", "LAB ?C0001", "MOV 035H,#07H", "xJMP ?C0100"}},
        BlockCase{"AJumpToAJumpGoesStraightToItsTarget",
                  kCharResult,
                  {Label(1), Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(2)), Instr(MN_DEC, R(7)), Instr(MN_SJMP, Lab(1)),
                   Label(2), Instr(MN_SJMP, Lab(1))},
                  {"LAB ?C0001", "MOV A,R7", "xJZ ?C0001", "DEC R7", "SJMP ?C0001", "LAB ?C0002"}},
        // Both ways of JZ lead to ?C0001: it goes; a bit test stays.
        BlockCase{
            "AConditionalJumpBeforeAJumpToItsLabelGoes",
            kNoResult,
            {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_SJMP, Lab(1)), Label(5),
             Instr(MN_MOV, Dir(0x30), A), Instr(MN_RET), Label(1), Instr(MN_MOV, Dir(0x31), A), Instr(MN_SJMP, Lab(5))},
            {"MOV A,R7", "SJMP ?C0001", "LAB ?C0005", "MOV 030H,A", "RET", "LAB ?C0001", "MOV 031H,A", "SJMP ?C0005"}},
        BlockCase{"ABitTestBeforeAJumpToItsLabelStays",
                  kNoResult,
                  {Instr(MN_JB, Dir(0x00), Lab(1)), Instr(MN_SJMP, Lab(1)), Label(5), Instr(MN_MOV, Dir(0x30), A),
                   Instr(MN_RET), Label(1), Instr(MN_MOV, Dir(0x31), A), Instr(MN_SJMP, Lab(5))},
                  {"JB 00H,?C0001", "SJMP ?C0001", "LAB ?C0005", "MOV 030H,A", "RET", "LAB ?C0001", "MOV 031H,A",
                   "SJMP ?C0005"}},
        BlockCase{"ADecrementingJumpToTheNextInstructionStays",
                  kNoResult,
                  {Instr(MN_DJNZ, Dir(0x30), Lab(1)), Label(1), Instr(MN_RET)},
                  {"DJNZ 030H,?C0001", "LAB ?C0001", "RET"}},
        BlockCase{"EqualArmsOfABranchLeaveOneArmAndNoBranch",
                  kNoResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, Dir(0x30), Imm(1)),
                   Instr(MN_SJMP, Lab(2)), Label(1), Instr(MN_MOV, Dir(0x30), Imm(1)), Label(2), Instr(MN_RET)},
                  {"MOV A,R7", "MOV 030H,#01H", "LAB ?C0002", "RET"}},
        // JBC also clears its bit: what is left of it is the CLR.
        BlockCase{"EqualArmsAfterAJbcLeaveTheClearOfItsBit",
                  kNoResult,
                  {Instr(MN_JBC, Dir(0x20), Lab(1)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_SJMP, Lab(2)), Label(1),
                   Instr(MN_MOV, Dir(0x30), Imm(1)), Label(2), Instr(MN_RET)},
                  {"CLR 020H", "MOV 030H,#01H", "LAB ?C0002", "RET"}},
        // CJNE also sets the carry: with the carry read after the arms the branch stays, and one
        // arm jumps into the other, whose label then follows the branch at once; with the carry
        // read nowhere it goes.
        BlockCase{
            "EqualArmsAfterACjneWhoseCarryIsReadKeepTheBranch",
            kCharResult,
            {Instr(MN_CJNE, A, Imm(3), Lab(1)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_SJMP, Lab(2)), Label(1),
             Instr(MN_MOV, Dir(0x30), Imm(1)), Label(2), Instr(MN_CLR, A), Instr(MN_RLC, A), Instr(MN_MOV, R(7), A),
             Instr(MN_RET)},
            {"CJNE A,#03H,?C0001", "LAB ?C0001", "MOV 030H,#01H", "LAB ?C0002", "CLR A", "RLC A", "MOV R7,A", "RET"}},
        BlockCase{"EqualArmsAfterACjneWhoseCarryIsReadNowhereLeaveNoBranch",
                  kNoResult,
                  {Instr(MN_CJNE, A, Imm(3), Lab(1)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_SJMP, Lab(2)),
                   Label(1), Instr(MN_MOV, Dir(0x30), Imm(1)), Label(2), Instr(MN_RET)},
                  {"MOV 030H,#01H", "LAB ?C0002", "RET"}},
        // The 80C251's CMP before the branch goes with it when nothing after reads its flags.
        BlockCase{"EqualArmsAfterACompareLeaveNeitherCompareNorBranch",
                  kNoResult,
                  {Instr(MN_CMP, R(7), Imm(5)), Instr(MN_JE, Lab(1)), Instr(MN_MOV, Dir(0x30), Imm(1)),
                   Instr(MN_SJMP, Lab(2)), Label(1), Instr(MN_MOV, Dir(0x30), Imm(1)), Label(2), Instr(MN_RET)},
                  {"MOV 030H,#01H", "LAB ?C0002", "RET"}},
        BlockCase{"EqualArmsAfterACompareWhoseCarryIsReadKeepTheCompare",
                  kCharResult,
                  {Instr(MN_CMP, R(7), Imm(5)), Instr(MN_JE, Lab(1)), Instr(MN_MOV, Dir(0x30), Imm(1)),
                   Instr(MN_SJMP, Lab(2)), Label(1), Instr(MN_MOV, Dir(0x30), Imm(1)), Label(2), Instr(MN_CLR, A),
                   Instr(MN_RLC, A), Instr(MN_MOV, R(7), A), Instr(MN_RET)},
                  {"CMP R7,#05H", "MOV 030H,#01H", "LAB ?C0002", "CLR A", "RLC A", "MOV R7,A", "RET"}},
        BlockCase{"TwoBlocksEndingAlikeShareTheirTail",
                  kNoResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, Dir(0x32), Imm(3)),
                   Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Instr(MN_RET), Label(1),
                   Instr(MN_MOV, Dir(0x33), Imm(4)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)),
                   Instr(MN_RET)},
                  {"MOV A,R7", "JZ ?C0001", "MOV 032H,#03H", "xJMP ?C0100", "LAB ?C0001", "MOV 033H,#04H", "LAB ?C0100",
                   "MOV 030H,#01H", "MOV 031H,#02H", "RET"}},
        BlockCase{"ASharedTailShorterThanAJumpStays",
                  kNoResult,
                  {Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1)), Instr(MN_MOV, Dir(0x32), Imm(3)),
                   Instr(MN_MOV, Dir(0x30), A), Instr(MN_RET), Label(1), Instr(MN_MOV, Dir(0x33), Imm(4)),
                   Instr(MN_MOV, Dir(0x30), A), Instr(MN_RET)},
                  {"MOV A,R7", "JZ ?C0001", "MOV 032H,#03H", "MOV 030H,A", "RET", "LAB ?C0001", "MOV 033H,#04H",
                   "MOV 030H,A", "RET"}},
        BlockCase{"CasesOnlyAJumpTableReachesStay",
                  kCharResult,
                  {Instr(MN_MOV, DPTR, Opnd(OK_LABEL_IMMEDIATE, 3)), Instr(MN_JMP, Opnd(OK_AT_A_DPTR), {}, {}, kTable),
                   Label(3), Instr(MN_LJMP, Lab(4), {}, {}, kTable), Instr(MN_LJMP, Lab(5), {}, {}, kTable), Label(4),
                   Instr(MN_MOV, R(7), Imm(1)), Instr(MN_RET), Label(5), Instr(MN_MOV, R(7), Imm(2)), Instr(MN_RET)},
                  {"MOV DPTR,#?C0003", "JMP @A+DPTR", "LAB ?C0003", "LJMP ?C0004", "LJMP ?C0005", "LAB ?C0004",
                   "MOV R7,#01H", "RET", "LAB ?C0005", "MOV R7,#02H", "RET"}}),
    [](const ::testing::TestParamInfo<BlockCase> &p) { return std::string(p.param.name); });

// A far call before a return becomes a far jump in the extended variant (before RET or ERET); the
// 80C251 keeps it, and MOD_MX51P under OBJECTADVANCED keeps every call.
TEST(BlockOptimiserTailCalls, FarCallsOfTheExtendedVariant) {
    // The option set is global to the test program, so the whole structure is saved and put back
    // at the end. The checks in between are EXPECT ones, which let the test run on to the restore;
    // a failing ASSERT would return before it and leak the settings into later tests.
    const OptionSettings saved = Opt;
    struct Case {
        const char *name;
        // The three options that select the processor. As the rows use them, tamskX is 1 for the
        // extended variant and 2 for MOD_MX51P, and mode251 is 1 for the 80C251.
        uint8_t tamskX, mode251, objectAdvanced;
        std::vector<AsmRec> code;
        std::vector<std::string> left;
    };
    // The call and the return behind it are judged as a pair. In the extended variant ECALL
    // becomes EJMP before either return, but LCALL before ERET stays, because the near call pushes
    // a shorter return address than ERET takes off the stack. The last two rows differ only in
    // objectAdvanced, which shows that this option alone holds the call back.
    const Case cases[] = {
        {"ECALL before RET", 1, 0, 0, {Instr(MN_ECALL, Named("f")), Instr(MN_RET)}, {"EJMP f"}},
        {"ECALL before ERET", 1, 0, 0, {Instr(MN_ECALL, Named("f")), Instr(MN_ERET)}, {"EJMP f"}},
        {"LCALL before ERET stays", 1, 0, 0, {Instr(MN_LCALL, Named("f")), Instr(MN_ERET)}, {"LCALL f", "ERET"}},
        {"ECALL of the 80C251", 0, 1, 0, {Instr(MN_ECALL, Named("f")), Instr(MN_RET)}, {"ECALL f", "RET"}},
        {"MOD_MX51P with OBJECTADVANCED", 2, 0, 1, {Instr(MN_LCALL, Named("f")), Instr(MN_RET)}, {"LCALL f", "RET"}},
        {"MOD_MX51P", 2, 0, 0, {Instr(MN_LCALL, Named("f")), Instr(MN_RET)}, {"LJMP f"}},
    };
    // Each row sets all three options, so nothing carries over from the row before. The row's name
    // is printed with a failure because the rows share one test and could not be told apart
    // otherwise.
    for (const Case &c : cases) {
        Opt.tamskX = c.tamskX;
        Opt.mode251 = c.mode251;
        Opt.objectAdvanced = c.objectAdvanced;
        EXPECT_EQ(Left(c.code, [](AsmRec *first) { OptimizeBlocks(first, kNoResult); }), c.left) << c.name;
    }
    // Puts the saved options back for the tests that run after this one in the same process.
    Opt = saved;
}

// MOD_MX51P: the word moves and two-byte MOVX of the 80C51MX in place of byte pairs, where the
// liveness that dead-instruction removal found allows them.
TEST(MxMovePairing, BytePairsBecomeWordMoves) {
    // Saved as a whole and restored after the loop, since the options outlive this test.
    const OptionSettings saved = Opt;
    // The value 2 selects MOD_MX51P, the setting under which the word moves are made; it holds for
    // all the rows below.
    Opt.tamskX = 2;
    const AsmOperand atDptr = Opnd(OK_AT_DPTR);
    // Gives a byte in DATA as a direct symbol operand with its address. The pass has to compare
    // addresses to see that two bytes are neighbours: 30H and 31H make a pair, whereas 7FH and 80H
    // are consecutive numbers but lie on either side of the end of directly addressed DATA.
    auto data = [](uint16_t address) { return Opnd(OK_SYM_DIRECT, address); };
    // The two records recur in several rows. Each use copies them into that row's vector, and Left
    // sets the links on its own copy, so sharing them is harmless to the lists.
    const AsmRec movxStore = Instr(MN_MOVX, atDptr, A), incDptr = Instr(MN_INC, DPTR);
    struct Case {
        const char *name;
        // This mask decides some of the pairings: two rows hold the same XCH sequence and differ
        // only in whether R6 is live at the exit.
        RegMask exitLive;
        std::vector<AsmRec> code;
        std::vector<std::string> left;
    };
    // XCH A,R6 followed by the two stores writes the old R6 and then the old A, which is just what
    // MOVX @DPTR,R6,A writes. Without the XCH, however, R6 keeps its old value instead of
    // receiving A, so the change is allowed only where R6 is dead. In the load row R6 comes from
    // 30H and R7 from 31H, high byte at the lower address, so both become MOV WR6,030H whatever
    // their order. The word store leaves DPTR where it was, so both INC DPTR remain when DPTR is
    // read later.
    const Case cases[] = {
        {"a load in the other order",
         kIntResult,
         {Instr(MN_MOV, R(7), data(0x31)), Instr(MN_MOV, R(6), data(0x30)), Instr(MN_RET)},
         {"MOV WR6,030H", "RET"}},
        {"two bytes across the end of DATA stay",
         kIntResult,
         {Instr(MN_MOV, R(6), data(0x7F)), Instr(MN_MOV, R(7), data(0x80)), Instr(MN_RET)},
         {"MOV R6,07FH", "MOV R7,080H", "RET"}},
        {"R3 and R2 are no pair",
         kNoResult,
         {Instr(MN_MOV, data(0x30), R(3)), Instr(MN_MOV, data(0x31), R(2)), Instr(MN_RET)},
         {"MOV 030H,R3", "MOV 031H,R2", "RET"}},
        {"XCH A,R6 before a store of R6 and then A: the XCH goes",
         kNoResult,
         {Instr(MN_XCH, A, R(6)), movxStore, incDptr, Instr(MN_MOV, A, R(6)), movxStore, Instr(MN_RET)},
         {"MOVX @DPTR,R6,A", "RET"}},
        {"the same while R6 is still read: nothing pairs",
         kIntResult,
         {Instr(MN_XCH, A, R(6)), movxStore, incDptr, Instr(MN_MOV, A, R(6)), movxStore, Instr(MN_RET)},
         {"XCH A,R6", "MOVX @DPTR,A", "INC DPTR", "MOV A,R6", "MOVX @DPTR,A", "RET"}},
        {"XCH A,R5 before a store of R5 and then R6",
         kNoResult,
         {Instr(MN_XCH, A, R(5)), movxStore, incDptr, Instr(MN_MOV, A, R(6)), movxStore, Instr(MN_RET)},
         {"MOV A,R6", "MOVX @DPTR,R5,A", "RET"}},
        {"DPTR read after the pair keeps its INC",
         kNoResult,
         {Instr(MN_MOV, A, R(6)), movxStore, incDptr, Instr(MN_MOV, A, R(7)), movxStore, incDptr, Instr(MN_CLR, A),
          movxStore, Instr(MN_RET)},
         {"MOV A,R7", "MOVX @DPTR,R6,A", "INC DPTR", "INC DPTR", "CLR A", "MOVX @DPTR,A", "RET"}},
        {"a pointer register moved into itself goes",
         kNoResult,
         {Instr(MN_MOV, Opnd(OK_PR0), Opnd(OK_PR0)), Instr(MN_RET)},
         {"RET"}},
    };
    // The options stay the same for all rows, and only the exit mask is handed over from the row.
    // The label counter is not reset because no expected list here contains a label.
    for (const Case &c : cases)
        EXPECT_EQ(Left(c.code, [&](AsmRec *first) { OptimizeBlocks(first, c.exitLive); }), c.left) << c.name;
    // Without this, later tests would run with MOD_MX51P selected and get other instructions.
    Opt = saved;
}

// There is no exit mask here: factoring only moves equal sequences into a subroutine and computes
// the same values, so it needs no knowledge of which registers are live.
struct FactorCase {
    const char *name;
    std::vector<AsmRec> code;
    std::vector<std::string> left;
};

class LocalFactoring : public ::testing::TestWithParam<FactorCase> {};

TEST_P(LocalFactoring, CallsOneCopyOfASequenceThatOccursTwice) {
    // Makes the first local subroutine's label ?C0100, whichever tests ran before.
    NextLabelNumber() = 100;
    EXPECT_EQ(Left(GetParam().code, [](AsmRec *first) { FactorLocalCode(first); }), GetParam().left);
}

// Three 3-byte stores: 9 bytes, which a subroutine of 10 bytes (with its RET) and two 3-byte calls
// shorten by 2.
std::vector<AsmRec> Stores(std::vector<AsmRec> before = {}) {
    // The stores are appended to the copy of what the caller passes. A differing load in front,
    // such as MOV A,R7 in one place and MOV A,R6 in another, ends the equal run there, so exactly
    // these three stores are common.
    before.push_back(Instr(MN_MOV, Dir(0x30), Imm(1)));
    before.push_back(Instr(MN_MOV, Dir(0x31), Imm(2)));
    before.push_back(Instr(MN_MOV, Dir(0x32), Imm(3)));
    return before;
}

// The copies become calls and the subroutine is put behind the function's last RET, where control
// reaches it only through LCALL. Two copies of 9 bytes take 18 and become 10 + 2 * 3 = 16; three
// copies take 27 and become 10 + 3 * 3 = 19. Two copies of 6 bytes take 12 but would become 7 + 2
// * 3 = 13, so they stay. In the first case the second copy starts right after a label, and the
// label remains in front of the call as a jump target.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalFactoring,
    ::testing::Values(
        FactorCase{"NineEqualBytesBecomeALocalSubroutine",
                   Join(Join(Stores({Instr(MN_MOV, A, R(7)), Instr(MN_JZ, Lab(1))}),
                             {Instr(MN_MOV, Dir(0x33), Imm(4)), Label(1)}),
                        Join(Stores(), {Instr(MN_RET)})),
                   {"MOV A,R7", "JZ ?C0001", "LCALL ?C0100", "MOV 033H,#04H", "LAB ?C0001",
                    "LCALL ?C0100", "RET", "LAB ?C0100", "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET"}},
        FactorCase{"AThirdOccurrenceCallsTheSameSubroutine",
                   Join(Join(Stores({Instr(MN_MOV, A, R(7))}), Stores({Instr(MN_MOV, A, R(6))})),
                        Join(Stores({Instr(MN_MOV, A, R(5))}), {Instr(MN_RET)})),
                   {"MOV A,R7", "LCALL ?C0100", "MOV A,R6", "LCALL ?C0100", "MOV A,R5", "LCALL ?C0100", "RET",
                    "LAB ?C0100", "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET"}},
        FactorCase{"SixEqualBytesAreNotWorthACall",
                   {Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Instr(MN_MOV, A, R(7)),
                    Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Instr(MN_RET)},
                   {"MOV 030H,#01H", "MOV 031H,#02H", "MOV A,R7", "MOV 030H,#01H", "MOV 031H,#02H", "RET"}},
        // A called routine would find its saved register two bytes further down the stack.
        FactorCase{"ASequenceThatUsesTheStackKeepsItsPushesAndPops",
                   Join(Join({Instr(MN_PUSH, Opnd(OK_AR0 + 7))}, Stores()),
                        Join(Join({Instr(MN_POP, Opnd(OK_AR0 + 7)), Instr(MN_PUSH, Opnd(OK_AR0 + 7))}, Stores()),
                             {Instr(MN_POP, Opnd(OK_AR0 + 7)), Instr(MN_RET)})),
                   {"PUSH AR7", "LCALL ?C0100", "POP AR7", "PUSH AR7", "LCALL ?C0100", "POP AR7", "RET", "LAB ?C0100",
                    "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET"}},
        // The case routine returns past the table after its call: that call keeps its place.
        FactorCase{"ACallOfARoutineReadingItsInlineDataStays",
                   {Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)),
                    Instr(MN_LCALL, Named("?C?CCASE"), {}, {}, kAsmRuntimeFlag2), Instr(MN_MOV, A, R(7)),
                    Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)),
                    Instr(MN_LCALL, Named("?C?CCASE"), {}, {}, kAsmRuntimeFlag2), Instr(MN_RET)},
                   {"MOV 030H,#01H", "MOV 031H,#02H", "LCALL ?C?CCASE", "MOV A,R7", "MOV 030H,#01H", "MOV 031H,#02H",
                    "LCALL ?C?CCASE", "RET"}}),
    [](const ::testing::TestParamInfo<FactorCase> &p) { return std::string(p.param.name); });

} // namespace

namespace {

// One function of a module for the module-wide factoring: its body, level and register bank.
struct ModuleFunction {
    // The instructions between ENTER and LEAVE; the test adds those two itself, with the
    // function's name on them.
    std::vector<AsmRec> body;
    // The optimisation level the function was compiled with. The default 9 is the level at which
    // the cases get a common-code function; at 8 they get only entry prologues, and functions of
    // unequal levels do not share.
    uint8_t level = 9;
    // The register bank in use. It matters to operands such as AR7, a direct address that is 07H
    // in bank 0 and 0FH in bank 1, so lines that read alike in two functions may touch different
    // bytes.
    uint8_t bank = 0;
};

// The two options come last and have defaults, so a row names them only when it tests them.
struct ModuleCase {
    const char *name;
    std::vector<ModuleFunction> functions;
    std::vector<std::string> left; // the common-code function (when made), then each function
    // The smallest sequence, in bytes, that may become a piece. The default 6 admits the two-store
    // sequences, and the row with 12 keeps a shared run of 9 bytes in place.
    uint8_t codePack = 6;
    // Bounds how many pieces are made: with 1 only the longest sequence gets one. The default 0 is
    // no such bound, since the other rows get their pieces with it.
    uint16_t optLimit = 0;
};

// A record as the encoder sized it: every instruction of these cases but RET takes 3 bytes.
AsmRec Sized(AsmRec rec) {
    // The module-wide pass weighs sequences by these sizes, so they must be set before it runs.
    // The flat 3 applies to MOV A,R7 and to a label in a body as well, although neither takes 3
    // bytes in real code; it keeps the sums in the cases simple.
    rec.size = rec.mnemonic == MN_RET ? 1 : 3;
    return rec;
}

// Differs from Left in keeping ENTER and LEAVE, because the lines of several functions are joined
// into one list and these two show where each function begins and ends. A null head gives an empty
// list.
std::vector<std::string> Listed(const AsmRec *first) {
    std::vector<std::string> lines;
    for (const AsmRec *r = first; r; r = r->next) {
        // Records replaced by a call may still be linked with a deleted mark, so they are skipped.
        if (IsDeleted(*r)) continue;
        std::string line = FormatAsmRec(*r);
        line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class ModuleFactoringCases : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleFactoringCases, SharedSequencesBecomePiecesOfTheCommonCodeFunction) {
    const ModuleCase &c = GetParam();
    // Only the two options that this test changes are saved. They are put back before the checks,
    // so a failing check cannot leave them altered.
    const uint8_t codePack = Opt.codePack;
    const uint16_t optLimit = Opt.optLimit;
    Opt.codePack = c.codePack;
    Opt.optLimit = c.optLimit;
    // The number 100 shows up in two notations: the common-code function is called Com0064, with
    // 100 in hexadecimal, and labels are written in decimal, so the first piece after it is
    // L?0101.
    NextLabelNumber() = 100;
    // Owns the records of all the functions. The pass works on pointers into these vectors, so
    // they have to live and keep their size until the results are listed.
    std::vector<std::vector<AsmRec>> lists;
    // Functions are named by position, so a case can hold at most three; a fourth would index past
    // the end of this array. The rows rely on the order too: the third function is the h that
    // their calls name.
    static const char *const kNames[] = {"f", "g", "h"};
    for (std::size_t f = 0; f < c.functions.size(); ++f) {
        // The name sits on ENTER and LEAVE, which ties a call of Named("h") to the body of h in
        // the entry-prologue case.
        std::vector<AsmRec> list{Instr(MN_ENTER, Named(kNames[f]))};
        for (const AsmRec &r : c.functions[f].body) list.push_back(Sized(r));
        list.push_back(Instr(MN_LEAVE, Named(kNames[f])));
        // This stores a copy, and the outer vector may still grow, so the links are not set yet;
        // pointers made now would aim at the local list that is about to be destroyed.
        lists.push_back(list);
    }
    std::vector<FactoredFunction> functions;
    // Runs only after all the lists are in place, when the addresses of the records no longer
    // change.
    for (std::size_t f = 0; f < lists.size(); ++f) {
        // Must be a reference: with a copy, the links and the head passed on would point into a
        // temporary vector.
        std::vector<AsmRec> &list = lists[f];
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].next = i + 1 < list.size() ? &list[i + 1] : nullptr;
            list[i].prev = i ? &list[i - 1] : nullptr;
        }
        // Hands over the address of the ENTER record with the function's level and bank. No
        // records are copied, so the pass edits the lists built above.
        functions.push_back(FactoredFunction{&list[0], c.functions[f].level, c.functions[f].bank});
    }
    // Receives the function made of the shared pieces. It is kept in scope until its records have
    // been listed, and it is read only when the pass reports success.
    CommonCodeFunction made;
    const bool factored = FactorCommonCode(functions, made);
    std::vector<std::string> left;
    // The common-code function is listed before the others, which fixes the order of the expected
    // lines and lets its ENTER line be looked for at index 0.
    if (factored) left = Listed(made.first);
    // Lists the functions even when the pass returns false, because the entry-prologue case
    // changes them without making a common-code function.
    for (const FactoredFunction &f : functions) {
        const std::vector<std::string> lines = Listed(f.first);
        left.insert(left.end(), lines.begin(), lines.end());
    }
    Opt.codePack = codePack;
    Opt.optLimit = optLimit;
    // The result says only whether a common-code function was made, not whether anything changed:
    // in the entry-prologue case the calls are rewritten, yet the list starts with "ENTER f" and
    // the result must be false. The test for an empty list comes first so that left[0] is never
    // read from one.
    EXPECT_EQ(factored, !left.empty() && left[0] == "ENTER Com0064");
    EXPECT_EQ(left, c.left);
}

const AsmRec Ret = Instr(MN_RET);
// A call flagged as going to a function of this module, which is what the entry-prologue case
// needs. The piece-ending case calls the same name without the flag, and there the call is taken
// into the piece and becomes its closing LJMP h.
const AsmRec CallH = Instr(MN_LCALL, Named("h"), {}, {}, kAsmModuleCall);

// Four 3-byte stores that differ from those of Stores.
std::vector<AsmRec> OtherStores(std::vector<AsmRec> before = {}) {
    // Makes MOV 034H,#04H up to MOV 037H,#07H, together 12 bytes in the sizes used here. That is
    // longer than the 9 bytes of Stores, so under a limit of one piece this sequence wins.
    for (uint16_t i = 4; i < 8; ++i) before.push_back(Instr(MN_MOV, Dir(static_cast<uint16_t>(0x30 + i)), Imm(i)));
    return before;
}

// In the prologue case f calls L?0101 behind the RET of h, runs the three stores there and jumps
// to L?0100, the former entry of h; the RET of h then returns to f. One call so replaces both the
// stores and the call. In the case with a shared end, h enters the 12-byte piece at L?0102, past
// its first store, and pays only for a call. In the OPTLIMIT case f and g hold the two runs in
// opposite order, so they cannot merge into one long run.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleFactoringCases,
    ::testing::Values(
        ModuleCase{"TwoFunctionsEndingAlikeCallOnePiece",
                   {{Join(Stores({Instr(MN_MOV, A, R(7))}), {Ret})}, {Join(Stores({Instr(MN_MOV, A, R(6))}), {Ret})}},
                   {"ENTER Com0064", "LAB L?0101", "USING 0", "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET",
                    "LEAVE Com0064", "ENTER f", "MOV A,R7", "LCALL L?0101", "RET", "LEAVE f", "ENTER g", "MOV A,R6",
                    "LCALL L?0101", "RET", "LEAVE g"}},
        // Six bytes in two places would save nothing; in three places the pairs' benefits add up.
        ModuleCase{
            "ASixByteSequenceInThreePlacesBecomesAPiece",
            {{{Instr(MN_MOV, A, R(7)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Ret}},
             {{Instr(MN_MOV, A, R(6)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Ret}},
             {{Instr(MN_MOV, A, R(5)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Ret}}},
            {"ENTER Com0064", "LAB L?0101",   "USING 0",      "MOV 030H,#01H", "MOV 031H,#02H", "RET",
             "LEAVE Com0064", "ENTER f",      "MOV A,R7",     "LCALL L?0101",  "RET",           "LEAVE f",
             "ENTER g",       "MOV A,R6",     "LCALL L?0101", "RET",           "LEAVE g",       "ENTER h",
             "MOV A,R5",      "LCALL L?0101", "RET",          "LEAVE h"}},
        // h shares the last nine bytes of the twelve that f and g share.
        ModuleCase{"APlaceSharingTheEndOfAPieceCallsIntoIt",
                   {{Join(Stores({Instr(MN_MOV, A, R(7)), Instr(MN_MOV, Dir(0x34), Imm(4))}), {Ret})},
                    {Join(Stores({Instr(MN_MOV, A, R(6)), Instr(MN_MOV, Dir(0x34), Imm(4))}), {Ret})},
                    {Join(Stores({Instr(MN_MOV, A, R(5))}), {Ret})}},
                   {"ENTER Com0064", "LAB L?0101",    "USING 0",       "MOV 034H,#04H", "LAB L?0102",
                    "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET",           "LEAVE Com0064",
                    "ENTER f",       "MOV A,R7",      "LCALL L?0101",  "RET",           "LEAVE f",
                    "ENTER g",       "MOV A,R6",      "LCALL L?0101",  "RET",           "LEAVE g",
                    "ENTER h",       "MOV A,R5",      "LCALL L?0102",  "RET",           "LEAVE h"}},
        ModuleCase{
            "ASixByteSequenceInTwoPlacesStays",
            {{{Instr(MN_MOV, A, R(7)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Ret}},
             {{Instr(MN_MOV, A, R(6)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Ret}}},
            {"ENTER f", "MOV A,R7", "MOV 030H,#01H", "MOV 031H,#02H", "RET", "LEAVE f", "ENTER g", "MOV A,R6",
             "MOV 030H,#01H", "MOV 031H,#02H", "RET", "LEAVE g"}},
        ModuleCase{
            "APieceEndingInACallEndsInAJump",
            {{{Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Instr(MN_LCALL, Named("h")), Ret}},
             {{Instr(MN_MOV, A, R(6)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)),
               Instr(MN_LCALL, Named("h")), Ret}}},
            {"ENTER Com0064", "LAB L?0101", "USING 0", "MOV 030H,#01H", "MOV 031H,#02H", "LJMP h", "LEAVE Com0064",
             "ENTER f", "LCALL L?0101", "RET", "LEAVE f", "ENTER g", "MOV A,R6", "LCALL L?0101", "RET", "LEAVE g"}},
        // The case routine returns past the table after its call: that call keeps its place.
        ModuleCase{"ACallOfARoutineReadingItsInlineDataStays",
                   {{{Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)),
                      Instr(MN_LCALL, Named("?C?CCASE"), {}, {}, kAsmRuntimeFlag2), Ret}},
                    {{Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)),
                      Instr(MN_LCALL, Named("?C?CCASE"), {}, {}, kAsmRuntimeFlag2), Ret}}},
                   {"ENTER f", "MOV 030H,#01H", "MOV 031H,#02H", "LCALL ?C?CCASE", "RET", "LEAVE f", "ENTER g",
                    "MOV 030H,#01H", "MOV 031H,#02H", "LCALL ?C?CCASE", "RET", "LEAVE g"}},
        // A piece calling f's local subroutine would make the common-code function a callee of f
        // that calls back into f's code: the linker's call tree would hold a recursion.
        ModuleCase{"ACallOfALocalSubroutineStays",
                   {{{Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)), Instr(MN_LCALL, Lab(1)),
                      Instr(MN_MOV, A, R(7)), Instr(MN_MOV, Dir(0x30), Imm(1)), Instr(MN_MOV, Dir(0x31), Imm(2)),
                      Instr(MN_LCALL, Lab(1)), Ret, Label(1), Instr(MN_MOV, Dir(0x32), Imm(3)), Ret}}},
                   {"ENTER f", "MOV 030H,#01H", "MOV 031H,#02H", "LCALL ?C0001", "MOV A,R7", "MOV 030H,#01H",
                    "MOV 031H,#02H", "LCALL ?C0001", "RET", "LAB ?C0001", "MOV 032H,#03H", "RET", "LEAVE f"}},
        // AR7 is another address in each bank.
        ModuleCase{"AbsoluteRegistersOfDifferentBanksDiffer",
                   {{{Instr(MN_MOV, Dir(0x30), Opnd(OK_AR0 + 7)), Instr(MN_MOV, Dir(0x31), Opnd(OK_AR0 + 6)),
                      Instr(MN_MOV, Dir(0x32), Opnd(OK_AR0 + 5)), Ret},
                     9,
                     0},
                    {{Instr(MN_MOV, Dir(0x30), Opnd(OK_AR0 + 7)), Instr(MN_MOV, Dir(0x31), Opnd(OK_AR0 + 6)),
                      Instr(MN_MOV, Dir(0x32), Opnd(OK_AR0 + 5)), Ret},
                     9,
                     1}},
                   {"ENTER f", "MOV 030H,AR7", "MOV 031H,AR6", "MOV 032H,AR5", "RET", "LEAVE f", "ENTER g",
                    "MOV 030H,AR7", "MOV 031H,AR6", "MOV 032H,AR5", "RET", "LEAVE g"}},
        ModuleCase{"ASequenceBeforeACallOfAModuleFunctionBecomesItsEntryPrologue",
                   {{Join(Stores(), {CallH, Instr(MN_MOV, A, R(7)), Ret}), 8},
                    {Join(Stores({Instr(MN_MOV, A, R(6))}), {CallH, Ret}), 8},
                    {{Instr(MN_MOV, A, R(5)), Ret}, 8}},
                   {"ENTER f",       "LCALL L?0101",  "MOV A,R7",      "RET",         "LEAVE f",
                    "ENTER g",       "MOV A,R6",      "LCALL L?0101",  "RET",         "LEAVE g",
                    "ENTER h",       "LAB L?0100",    "MOV A,R5",      "RET",         "LAB L?0101",
                    "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "xJMP L?0100", "LEAVE h"}},
        ModuleCase{
            "BelowLevelNineOnlyEntryProloguesAreMade",
            {{Join(Stores({Instr(MN_MOV, A, R(7))}), {Ret}), 8}, {Join(Stores({Instr(MN_MOV, A, R(6))}), {Ret}), 8}},
            {"ENTER f", "MOV A,R7", "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET", "LEAVE f", "ENTER g",
             "MOV A,R6", "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET", "LEAVE g"}},
        ModuleCase{"OnlyFunctionsAtTheModulesHighestLevelShare",
                   {{Join(Stores(), {Ret}), 9, 0}, {Join(Stores(), {Ret}), 10, 0}},
                   {"ENTER f", "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET", "LEAVE f", "ENTER g",
                    "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET", "LEAVE g"}},
        ModuleCase{"ASequenceShorterThanTheCodepackMinimumStays",
                   {{Join(Stores(), {Ret})}, {Join(Stores(), {Ret})}},
                   {"ENTER f", "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET", "LEAVE f", "ENTER g",
                    "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET", "LEAVE g"},
                   12},
        // Two sequences worth a piece each; OPTLIMIT(1) makes the longer one's alone.
        ModuleCase{"OptlimitOneMakesOnePiece",
                   {{Join(OtherStores(Stores({Instr(MN_MOV, A, R(7))})), {Ret})},
                    {Join(Stores(OtherStores({Instr(MN_MOV, A, R(6))})), {Ret})}},
                   {"ENTER Com0064", "LAB L?0101",    "USING 0",       "MOV 034H,#04H", "MOV 035H,#05H",
                    "MOV 036H,#06H", "MOV 037H,#07H", "RET",           "LEAVE Com0064", "ENTER f",
                    "MOV A,R7",      "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "LCALL L?0101",
                    "RET",           "LEAVE f",       "ENTER g",       "MOV A,R6",      "LCALL L?0101",
                    "MOV 030H,#01H", "MOV 031H,#02H", "MOV 032H,#03H", "RET",           "LEAVE g"},
                   6,
                   1}),
    [](const ::testing::TestParamInfo<ModuleCase> &p) { return std::string(p.param.name); });

// FIXXC800: a MOV between two special-function registers draws warning 253 naming the function,
// at the line of the LINE record before it; the moves of ACC or B into DPL or DPH, moves with an
// operand below 80H and deleted records do not.
struct MovDirDirCase {
    const char *name;
    // The record under test. It is placed between ordinary instructions, so the check has to find
    // it by walking the list.
    AsmRec mov;
    // True when exactly one warning is expected, false when there must be none.
    bool warned;
};

class MovDirDir : public ::testing::TestWithParam<MovDirDirCase> {};

// Names a special-function register by its operand kind alone, such as OK_DPL, where Dir gives a
// numeric address. The check must recognise both forms, and the cases mix them.
AsmOperand Sfr(uint8_t kind) { return Opnd(kind); }

TEST_P(MovDirDir, WarnsOfMovesBetweenSpecialFunctionRegisters) {
    const MovDirDirCase &c = GetParam();
    // Two LINE records with different numbers make sure the warning takes the nearest one before
    // the move, 12 and not 7. The MOV R7,080H between them has a single direct operand and must
    // draw no warning, or the count would be one too high.
    std::vector<AsmRec> body = {
        Instr(MN_ENTER), Instr(MN_LINE, Imm(7)), Instr(MN_MOV, R(7), Dir(0x80)), Instr(MN_LINE, Imm(12)), c.mov,
        Instr(MN_RET),   Instr(MN_LEAVE)};
    // Only the forward links are set here, so CheckMovDirDir has to manage without prev.
    for (std::size_t i = 0; i < body.size(); ++i) body[i].next = i + 1 < body.size() ? &body[i + 1] : nullptr;
    // A warning after an error (which other cases of this program may have counted) is not given.
    const uint16_t errors = ErrorCount;
    // Reporting is switched on for the check and restored afterwards, because another test may
    // have left it off, and then no warning would be given.
    const bool reporting = ReportingOn;
    ErrorCount = 0;
    ReportingOn = true;
    // The counter is not reset; the check below uses the difference, so warnings counted by
    // earlier tests do not matter.
    const uint16_t warnings = WarningCount;
    ::testing::internal::CaptureStdout();
    // Has to stand between the start of the capture and the fetching of its text, since the
    // message goes to standard output and the test reads it from there.
    CheckMovDirDir(&body[0], "f");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The real error count and reporting state go back before the checks, so the outcome of this
    // case cannot disturb later tests.
    ErrorCount = errors;
    ReportingOn = reporting;
    // The captured output is attached to a failure, which shows at once which message appeared
    // unexpectedly or that there was none.
    EXPECT_EQ(WarningCount - warnings, c.warned ? 1 : 0) << out;
    if (c.warned) {
        // Count and text are checked separately: the count catches a missing or repeated warning,
        // and these searches catch a wrong line or function name. They run only where a warning is
        // due, because otherwise there is no text to look into.
        EXPECT_NE(out.find("WARNING C253 IN LINE 12"), std::string::npos) << out;
        EXPECT_NE(out.find("'f': MOV dir,dir may cause incorrect values"), std::string::npos) << out;
    }
}

// Marks its own copy as deleted, so a row can hold such a record in one expression. The move
// inside is the one that warns in the first row, which leaves the mark as the only reason for
// silence.
AsmRec Deleted(AsmRec r) {
    MarkDeleted(r);
    return r;
}

// A direct operand given by a symbol, with the reference that tells whether the address is final.
// The rows use 0 for an absolute symbol and 0x8001 for one in a segment; only the absolute one can
// be judged by its address, as the other is placed later.
AsmOperand SymbolDirect(uint16_t address, uint16_t reference) {
    AsmOperand op = Opnd(OK_SYM_DIRECT, address);
    op.reference = reference;
    return op;
}

// The address bound is 80H: 90H and 80H together warn, but 30H with 80H does not. B draws a
// warning when moved into a port and none when moved into DPL or DPH, so the exemption hangs on
// source and target together; DPL into DPH still warns. The segment symbol has 90H as its number,
// which would warn if it were absolute. The XCH row carries the operands of the first row, so only
// its mnemonic keeps it silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovDirDir,
    ::testing::Values(
        MovDirDirCase{"TwoPortsByAddress", Instr(MN_MOV, Dir(0x90), Dir(0x80)), true},
        MovDirDirCase{"BIntoAPort", Instr(MN_MOV, Dir(0x90), Sfr(OK_B)), true},
        MovDirDirCase{"DplIntoDph", Instr(MN_MOV, Sfr(OK_DPH), Sfr(OK_DPL)), true},
        MovDirDirCase{"PswIntoAnAbsoluteSfr", Instr(MN_MOV, Dir(0xA8), Sfr(OK_PSW)), true},
        MovDirDirCase{"AnAbsoluteSymbolAt80HOrAbove", Instr(MN_MOV, SymbolDirect(0x98, 0), Sfr(OK_DPS)), true},
        MovDirDirCase{"DplFromB", Instr(MN_MOV, Sfr(OK_DPL), Sfr(OK_B)), false},
        MovDirDirCase{"DphFromB", Instr(MN_MOV, Sfr(OK_DPH), Sfr(OK_B)), false},
        MovDirDirCase{"DplFromAcc", Instr(MN_MOV, Sfr(OK_DPL), Sfr(OK_ACC)), false},
        MovDirDirCase{"DphFromAcc", Instr(MN_MOV, Sfr(OK_DPH), Sfr(OK_ACC)), false},
        MovDirDirCase{"ADataByteIsNoSfr", Instr(MN_MOV, Dir(0x30), Dir(0x80)), false},
        MovDirDirCase{"ASegmentSymbolIsNoSfr", Instr(MN_MOV, SymbolDirect(0x90, 0x8001), Dir(0x80)), false},
        MovDirDirCase{"ADeletedMove", Deleted(Instr(MN_MOV, Dir(0x90), Dir(0x80))), false},
        MovDirDirCase{"NoMove", Instr(MN_XCH, Dir(0x90), Dir(0x80)), false}),
    [](const ::testing::TestParamInfo<MovDirDirCase> &p) { return std::string(p.param.name); });

} // namespace
