// Registers read and modified by instructions, and the movable/boundary classification.
#include <gtest/gtest.h>

#include "peephole/instruction_masks.h"
#include "tests/asm_operands.h"

namespace {

using namespace asmtest;

// Checks the register-effect model that decides whether a peephole step may move an instruction.
// Table rows pair a built AsmRec with the registers it modifies and reads, as bit masks, and with
// the two flags that classification sets on it. Further tests cover the operand level beneath
// this, where masks depend on the global Opt and aliases reduce to one register, and the level
// above, where CanMoveBefore judges a candidate against a branch. Label7 is the jump or call
// target shared by the tables.
const AsmOperand Label7 = Lab(7);

// One expected result. In the masks Rn is 0x80 >> n, so R0 is 0x0080 and R7 is 0x0001; DPTR is
// 0x0300, B 0x0400, the carry 0x1000 and A 0x2000. MOV A,R7 thus modifies 0x2000 and reads 0x0001.
struct MaskCase {
    const char *text;
    AsmRec rec;
    // Comes before read in the positional initializers. Both have the same type, so swapped values
    // in a row still compile.
    RegMask modify;
    RegMask read;
    bool notMovable;
    // In the table a boundary row is also not movable, but not the reverse: LCALL and stores to
    // memory are pinned without ending a sequence.
    bool boundary;
};

TEST(InstructionMasks, ReadModifiedAndClassifiedByInstruction) {
    // A direct address means a bit or a byte depending on the instruction: SETB 0D3H touches PSW
    // and gives 0x1800, while MOV 0D3H,A writes a byte that is no tracked register and gives 0. A
    // register-use operand carries the read mask first and the modify mask second, and its 0x8000
    // bit is not reported: 0x8001, 0x2003 yields read 0x0001 and modify 0x2003. An LCALL without
    // one counts as touching everything, 0x7FFF both ways.
    const MaskCase cases[] = {
        {"MOV A,R7", Instr(MN_MOV, A, R(7)), 0x2000, 0x0001, false, false},
        {"MOV R7,A", Instr(MN_MOV, R(7), A), 0x0001, 0x2000, false, false},
        {"ADD A,#5", Instr(MN_ADD, A, Imm(5)), 0x7000, 0x2000, false, false},
        {"ADDC A,PSW by address", Instr(MN_ADDC, A, Dir(0xD0)), 0x7000, 0x3000, false, false},
        {"LCALL with register use", Instr(MN_LCALL, Label7, Opnd(OK_REG_USE, 0x8001, 0x2003)), 0x2003, 0x0001, true,
         false},
        {"LCALL without register use", Instr(MN_LCALL, Label7), 0x7FFF, 0x7FFF, true, false},
        {"PUSH AR7", Instr(MN_PUSH, Opnd(OK_AR0 + 7)), 0x0000, 0x0001, true, true},
        {"MOVX A,@DPTR", Instr(MN_MOVX, A, Opnd(OK_AT_DPTR)), 0x2000, 0x0300, false, false},
        {"MOVX @R1,A", Instr(MN_MOVX, Opnd(OK_AT_R1), A), 0x0000, 0x2040, true, false},
        {"MOVC A,@A+DPTR", Instr(MN_MOVC, A, Opnd(OK_AT_A_DPTR)), 0x2000, 0x2300, false, false},
        {"MUL AB", Instr(MN_MUL, Opnd(OK_AB)), 0x7400, 0x6400, false, false},
        {"DJNZ R5,label", Instr(MN_DJNZ, R(5), Label7), 0x4004, 0x0004, true, true},
        {"XCH A,R0", Instr(MN_XCH, A, R(0)), 0x2080, 0x2080, false, false},
        {"XCH A,@R0", Instr(MN_XCH, A, Opnd(OK_AT_R0)), 0x2000, 0x2080, true, false},
        {"MOV 30H,A", Instr(MN_MOV, Dir(0x30), A), 0x0000, 0x2000, true, false},
        {"MOV PSW,A", Instr(MN_MOV, Opnd(OK_PSW), A), 0x1800, 0x2000, true, false},
        {"SETB C", Instr(MN_SETB, Opnd(OK_C)), 0x1000, 0x0000, false, false},
        {"CLR bit", Instr(MN_CLR, Dir(0x20)), 0x4000, 0x0000, true, false},
        {"ANL C,/B.7", Instr(MN_ANL, Opnd(OK_C), Opnd(OK_NOT_B7)), 0x5000, 0x1400, true, false},
        {"INC DPSEL", Instr(MN_INC, Opnd(OK_DPSEL)), 0x4000, 0x0300, true, false},
        {"JC label", Instr(MN_JC, Label7), 0x0000, 0x1000, true, true},
        {"xJLE label", Instr(MN_XJLE, Label7), 0x0000, 0x7000, true, true},
        {"xJNE A,#3,label", Instr(MN_XJNE, A, Imm(3), Label7), 0x5000, 0x2000, true, true},
        {"RET with explicit mask", Instr(MN_RET, {}, {}, Opnd(OK_REG_MASK, 0x00C0)), 0x00C0, 0x0000, true, true},
        // The mask of USING names the registers that need its bank; USING itself changes none.
        {"USING with its register mask", Instr(MN_USING, Imm(0), {}, Opnd(OK_REG_MASK, 0x00FF)), 0x0000, 0x0000, true,
         true},
        // A register save changes nothing: what its POP restores is what its PUSH saved. The
        // MOV selecting a bank changes what its mark names.
        {"PUSH AR7 saving R7", Instr(MN_PUSH, Opnd(OK_AR0 + 7), {}, Opnd(OK_REG_MASK, 0x0001)), 0x0000, 0x0001, true,
         true},
        {"POP PSW restoring PSW", Instr(MN_POP, Opnd(OK_PSW), {}, Opnd(OK_REG_MASK, 0x1800)), 0x0000, 0x0000, true,
         true},
        {"MOV PSW,#08H selecting bank 1", Instr(MN_MOV, Opnd(OK_PSW), Imm(8), Opnd(OK_REG_MASK, 0x18FF)), 0x18FF,
         0x0000, true, false},
        // PSW, and bits of PSW, A and B, named by their addresses (an sfr or sbit of the program).
        {"MOV PSW by address,A", Instr(MN_MOV, Dir(0xD0), A), 0x1800, 0x2000, true, false},
        {"SETB RS0 by bit address 0D3H", Instr(MN_SETB, Dir(0xD3)), 0x1800, 0x0000, true, false},
        {"CLR ACC.3 by bit address 0E3H", Instr(MN_CLR, Dir(0xE3)), 0x6000, 0x0000, true, false},
        {"CPL B.0 by bit address 0F0H", Instr(MN_CPL, Dir(0xF0)), 0x4400, 0x0000, true, false},
        {"MOV 0F7H,C: bit 7 of B", Instr(MN_MOV, Dir(0xF7), C), 0x0400, 0x1000, true, false},
        {"MOV P,C: bit 0D0H of PSW", Instr(MN_MOV, Dir(0xD0), C), 0x1800, 0x3000, true, false},
        {"MOV byte 0D3H,A is no PSW", Instr(MN_MOV, Dir(0xD3), A), 0x0000, 0x2000, true, false},
        {"LCALL is no boundary, LJMP is", Instr(MN_LJMP, Label7), 0x0000, 0x0000, true, true},
        {"NOP standing for a routine's use", Instr(MN_NOP, Opnd(OK_REG_USE_GPTR, 0x8070, 0x2001)), 0x2001, 0x0070, true,
         true},
        {"DA A", Instr(MN_DA, A), 0x7000, 0x7000, false, false},
        {"TASM", Instr(MN_TASM, Opnd(OK_ASM_TEXT)), 0x7FFF, 0x0000, true, true},
    };
    for (const MaskCase &c : cases) {
        // The table is const and classification writes to the flags of its record, so each row
        // works on a copy.
        AsmRec rec = c.rec;
        EXPECT_EQ(InstrModifyMask(rec), c.modify) << c.text;
        EXPECT_EQ(InstrReadMask(rec), c.read) << c.text;
        // Must run before the two flag checks, which read what it stores in rec.flags.
        ClassifyInstruction(rec);
        EXPECT_EQ((rec.flags & kAsmNotMovable) != 0, c.notMovable) << c.text;
        EXPECT_EQ((rec.flags & kAsmSequenceBoundary) != 0, c.boundary) << c.text;
    }
}

// Opt is global state that outlives the test, and the first three checks expect mode2 and tamskX
// to be zero on entry.
TEST(InstructionMasks, PointerRegistersFollowTheTargetMode) {
    // Three registers without mode2: 0x0070 is R1 to R3, and 0x0007 is R5 to R7. With mode2 set
    // the pointers widen to four, adding R0 and R4.
    EXPECT_EQ(OperandRegMask(OK_PR0), 0x0070);
    EXPECT_EQ(OperandRegMask(OK_PR1), 0x0007);
    EXPECT_EQ(OperandRegMask(OK_DR0), 0);
    Opt.mode2 = 1;
    EXPECT_EQ(OperandRegMask(OK_PR0), 0x00F0);
    EXPECT_EQ(OperandRegMask(OK_PR1), 0x000F);
    // Cleared before tamskX is set, so that the DR masks below come from tamskX alone.
    Opt.mode2 = 0;
    Opt.tamskX = 2;
    EXPECT_EQ(OperandRegMask(OK_DR0), 0x00F0);
    EXPECT_EQ(OperandRegMask(OK_DR4), 0x000F);
    // EXPECT_EQ does not leave the function on a mismatch, so this reset is reached even after a
    // failed check; an ASSERT_EQ above would return early and leak the setting into later tests.
    Opt.tamskX = 0;
}

TEST(InstructionMasks, CanonicalOperandsCompareAsTheirRegister) {
    EXPECT_EQ(CanonicalOperand(OK_AR0 + 3), OK_R0 + 3);
    EXPECT_EQ(CanonicalOperand(OK_ACC), OK_A);
    // An indirect operand maps to the register holding its address, so equal canonical values mean
    // the same register is involved, not the same kind of access.
    EXPECT_EQ(CanonicalOperand(OK_AT_R1), OK_R0 + 1);
    // An operand that is no alias of a register comes back unchanged.
    EXPECT_EQ(CanonicalOperand(OK_DPTR), OK_DPTR);
}

// The candidate runs right after the branch on one of its ways: may it run before the branch?
TEST(InstructionMasks, MovingBeforeABranchNeedsNoConflictingRegister) {
    struct MoveCase {
        const char *text;
        AsmRec branch, candidate;
        bool movable;
    };
    // A move is refused when the candidate modifies what the branch reads, or reads or modifies
    // what the branch modifies. MOV A,R5 reads 0x0004 and DJNZ R5 modifies 0x4004; the overlap
    // 0x0004 forbids it. Memory has no bit in the masks, so the JBC row needs a refusal that
    // register overlap alone would not give.
    const MoveCase cases[] = {
        {"MOV R7,A over JZ", Instr(MN_JZ, Label7), Instr(MN_MOV, R(7), A), true},
        {"MOV A,R7 over JZ, which reads A", Instr(MN_JZ, Label7), Instr(MN_MOV, A, R(7)), false},
        {"MOV R7,A over DJNZ R7, which reads R7", Instr(MN_DJNZ, R(7), Label7), Instr(MN_MOV, R(7), A), false},
        {"DJNZ modifies R5 itself", Instr(MN_DJNZ, R(5), Label7), Instr(MN_MOV, R(5), A), false},
        {"MOV A,R5 reads R5, which DJNZ decrements", Instr(MN_DJNZ, R(5), Label7), Instr(MN_MOV, A, R(5)), false},
        {"PUSH is never moved", Instr(MN_JZ, Label7), Instr(MN_PUSH, Dir(0xE0)), false},
        {"a store to memory is never moved", Instr(MN_JZ, Label7), Instr(MN_MOV, Dir(0x30), R(6)), false},
        {"MOV A,30H over JBC of a bit of 20H, which writes memory", Instr(MN_JBC, Dir(0x00), Label7),
         Instr(MN_MOV, A, Dir(0x30)), false},
        {"MOV R6,A over CJNE R7,#3, which sets the carry only", Instr(MN_CJNE, R(7), Imm(3), Label7),
         Instr(MN_MOV, R(6), A), true},
        {"MOV A,R7 over JNC, which reads the carry only", Instr(MN_JNC, Label7), Instr(MN_MOV, A, R(7)), true},
        {"SETB C over JNC, which reads the carry", Instr(MN_JNC, Label7), Instr(MN_SETB, C), false},
    };
    // The call takes the candidate first, whereas the rows list the branch first.
    for (MoveCase c : cases) EXPECT_EQ(CanMoveBefore(c.candidate, c.branch), c.movable) << c.text;
}

} // namespace
