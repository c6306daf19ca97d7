// The instruction table: one row per mnemonic of the instruction records (AsmRec::mnemonic), in
// mnemonic-number order, with what the passes ask of an instruction by its mnemonic alone: its
// listing name, the 8051's base opcode and operand forms, the peephole's size estimate, its class
// on the extended encoder's path, its group, its jump, call and sequence flags, the registers it
// reads and modifies, how a jump relates to its short, long and inverted forms, and the larger
// cores' forms. Adding a mnemonic is a row here, and an encoder form when none of the operand forms
// below fits. What its operands add to the registers (peephole/instruction_masks) and how each of
// the larger cores' forms is encoded (objout/omf51_encoder_ext) are their owners'. The compiler's
// encoder (objout/omf51_encoder, SelectForm) and the assembler jvAsm (tools/asm) read the forms.
#pragma once
#include <cstdint>
#include <iterator>

#include "target/registers.h"

// Column 3, the base opcode: the 8051 instruction's opcode from which the opcodes of its operand
// forms follow (column 4); for a row of the larger cores the opcode that its form of column 15
// reads, 0 where the form takes its opcodes elsewhere.

// Column 4, the 8051 operand forms of the instruction: which operands it takes and how the encoder
// (objout/omf51_encoder, SelectForm) makes each form's opcode from the base opcode of column 3.
// The offsets are the 8051's opcode columns: +4 #data, +5 direct, +6 @Ri (+i), +8 Rn (+n).
enum OperandForms : uint8_t {
    kFormsNone,          // no 8051 form: bookkeeping, jump macros, the larger cores' instructions
    kFormsAlone,         // no operand: the opcode (NOP, RET, RETI; the 80C251's SYNC)
    kFormsOnA,           // A: the opcode (DA, RL, RLC, RR, RRC, SWAP)
    kFormsOnAB,          // AB: the opcode (MUL, DIV)
    kFormsByte,          // data: one byte, no opcode (DB)
    kFormsWord,          // data: one word, high byte first, no opcode (DW)
    kFormsRelative,      // rel: opcode, displacement (JC, JNC, JZ, JNZ, SJMP)
    kFormsBitRelative,   // bit,rel: opcode, bit, displacement (JB, JNB, JBC)
    kFormsInBlock,       // addr11: address bits 10..8 in the opcode (ACALL, AJMP)
    kFormsLong,          // addr16: opcode, address (LCALL, LJMP)
    kFormsCall,          // addr: LCALL's form, ACALL's in the SMALL ROM model (CALL)
    kFormsIndirectJump,  // @A+DPTR: the opcode (JMP; the assembler makes JMP addr an LJMP)
    kFormsAccumulator,   // A,Rn / A,@Ri / A,direct / A,#data (ADD, ADDC, SUBB)
    kFormsExchange,      // A,Rn / A,@Ri / A,direct (XCH)
    kFormsDigitExchange, // A,@Ri (XCHD)
    kFormsLogic,         // the accumulator forms, direct,A +2, direct,#data +3 (XRL)
    kFormsLogicWithBit,  // the same, and C,bit +32H, C,/bit +60H (ANL, ORL)
    kFormsStep,          // A +4, Rn, @Ri, direct (DEC)
    kFormsStepWithDptr,  // the same, and DPTR at the opcode of column 14 (INC)
    kFormsBit,           // bit at the opcode, C +1 (SETB)
    kFormsBitOrAcc,      // the same, and A at the opcode of column 14 (CLR, CPL)
    kFormsStack,         // direct: opcode, address (PUSH, POP)
    kFormsCompareJump,   // A,direct,rel / A,#data,rel / Rn,#data,rel / @Ri,#data,rel (CJNE)
    kFormsCountJump,     // Rn,rel / direct,rel (DJNZ)
    kFormsMove,          // MOV's forms, spread over the opcode map (kMoveRows; the accumulator row at the base)
    kFormsMoveCode,      // A,@A+PC at the opcode, A,@A+DPTR +10H (MOVC)
    kFormsMoveExternal,  // A,@DPTR, A,@Ri +2, and the stores +10H (MOVX)
    kFormsCount
};

// MOV's opcode rows besides the accumulator row at its base opcode: a form's opcode is its row plus
// the 8051's opcode column of its register or direct operand (as for the other families).
struct MoveRows {
    uint8_t fromA;      // Rn,A / @Ri,A / direct,A
    uint8_t fromDirect; // Rn,direct / @Ri,direct
    uint8_t immediate;  // A,#data / Rn,#data / @Ri,#data / direct,#data
    uint8_t toDirect;   // direct,Rn / direct,@Ri / direct,direct
    uint8_t carryFromBit;
    uint8_t bitFromCarry;
    uint8_t dptrImmediate; // DPTR,#data16
};
inline constexpr MoveRows kMoveRows{0xF0, 0xA0, 0x70, 0x80, 0xA2, 0x92, 0x90};

// What a source writes for each operand forms value: the number of operands, the one operand of a
// single-form instruction, the slot of a relative jump's target (-1: none) and whether the first
// operand is a code address.
enum FixedOperand : uint8_t { kAnyOperand, kOperandA, kOperandAB };
struct OperandShape {
    uint8_t count;
    FixedOperand only;
    int8_t relativeSlot;
    bool codeAddress;
};
inline constexpr OperandShape kOperandShapes[] = {
    {0, kAnyOperand, -1, false}, // None
    {0, kAnyOperand, -1, false}, // Alone
    {1, kOperandA, -1, false},   // OnA
    {1, kOperandAB, -1, false},  // OnAB
    {1, kAnyOperand, -1, false}, // Byte
    {1, kAnyOperand, -1, false}, // Word
    {1, kAnyOperand, 0, false},  // Relative
    {2, kAnyOperand, 1, false},  // BitRelative
    {1, kAnyOperand, -1, true},  // InBlock
    {1, kAnyOperand, -1, true},  // Long
    {1, kAnyOperand, -1, true},  // Call
    {1, kAnyOperand, -1, true},  // IndirectJump
    {2, kAnyOperand, -1, false}, // Accumulator
    {2, kAnyOperand, -1, false}, // Exchange
    {2, kAnyOperand, -1, false}, // DigitExchange
    {2, kAnyOperand, -1, false}, // Logic
    {2, kAnyOperand, -1, false}, // LogicWithBit
    {1, kAnyOperand, -1, false}, // Step
    {1, kAnyOperand, -1, false}, // StepWithDptr
    {1, kAnyOperand, -1, false}, // Bit
    {1, kAnyOperand, -1, false}, // BitOrAcc
    {1, kAnyOperand, -1, false}, // Stack
    {3, kAnyOperand, 2, false},  // CompareJump
    {2, kAnyOperand, 1, false},  // CountJump
    {2, kAnyOperand, -1, false}, // Move
    {2, kAnyOperand, -1, false}, // MoveCode
    {2, kAnyOperand, -1, false}, // MoveExternal
};
static_assert(std::size(kOperandShapes) == kFormsCount);

// Column 5, the peephole's upper estimate of the encoded size: a number of bytes, or a code for a
// size that depends on the operands (peephole/peephole_ring, EstimateRecordSize).
constexpr uint8_t kSizeMov = 251;
constexpr uint8_t kSizeTwoOperands = 252; // DJNZ, ANL, ORL, XRL
constexpr uint8_t kSizeByLogic = 253;
constexpr uint8_t kSizeBySource = 254;      // ADD, ADDC, SUBB, XCH, ADD8
constexpr uint8_t kSizeByDestination = 255; // CPL, DEC, INC, SETB
// Upper estimate for the 80C251 and extended instructions, which the encoder sizes itself.
constexpr uint8_t kSizeWide = 5;

// Column 6, the extended path's treatment of a record (objout/omf2_dispatch).
enum DispatchClass : uint8_t {
    DC_PSEUDO = 0,      // operands not classified; keeps sizing and debug state
    DC_INSTRUCTION = 1, // operands classified; encoded in pass 1 while appending and sizing
    DC_MACRO = 2        // a span-dependent jump macro; runs in the current pass
};

// Column 7, the group of the mnemonic.
enum InstructionGroup : uint8_t {
    kGroup8051,      // the 8051's own instructions, by their assembler names
    kGroupData,      // DB, DW and the function bookkeeping INT, USING, BLOCK
    kGroupJumpMacro, // span-dependent jumps: short when the target is in reach, else a longer form
    kGroupPseudo,    // pseudo-instructions of the passes (LINE, ENTER, LEAVE, LAB, ADD8, RASN, TASM)
    kGroup251,       // the 80C251's instructions and the relative table word
    kGroupExtended   // the extended variant's instructions
};

// Column 8, flags.
constexpr uint16_t kInsCall = 0x0001;   // a subroutine call
constexpr uint16_t kInsReturn = 0x0002; // a return
// A jump or branch to a label whose target the optimisers follow (a switch table's DW is one by
// its record flag, kAsmSwitchDispatch).
constexpr uint16_t kInsLabelJump = 0x0004;
// A branch whose target the dead-instruction pass does not follow (JMPI; the extended variant's
// prefixed JNE, JE and JMPI).
constexpr uint16_t kInsOtherBranch = 0x0008;
// Carries bookkeeping (function bounds, lines, blocks, register notes) and stands for no
// instruction; a label (LAB) is a place in the code and not one of them.
constexpr uint16_t kInsBookkeeping = 0x0020;
// Never moved by the register-mask passes, whatever its operands (kAsmNotMovable).
constexpr uint16_t kInsFixed = 0x0040;
// Ends a sequence that common-code factoring may take (kAsmSequenceBoundary).
constexpr uint16_t kInsSequenceEnd = 0x0080;

// Columns 9 and 10, the operand slots the instruction writes and reads: their registers are added to
// the masks of columns 11 and 12 (peephole/instruction_masks).
constexpr uint8_t kOpFirst = 1;
constexpr uint8_t kOpSecond = 2;
constexpr uint8_t kOpBoth = 3;

// Columns 11 and 12, the registers the instruction reads and modifies whatever its operands.
constexpr RegMask kModifyArith = kRegFlags | kRegCY;    // ADD, SUBB, CJNE, ...
constexpr RegMask kModifyArithA = kModifyArith | kRegA; // DA, RLC, RRC, ADD8
constexpr RegMask kModifyMulDiv = kModifyArithA | kRegB;
constexpr RegMask kModifyR0ToR7 = RegR(0) | RegR(1) | RegR(2) | RegR(3) | RegR(4) | RegR(5) | RegR(6) | RegR(7);

// Column 13, the jump relations: for a jump macro its short form, the single jump it becomes when
// the target is in reach (xJLE and xJGT take two), and its group, how it expands when the target is
// not (objout/omf2_jumps sizes each group); for a conditional jump the jump on the opposite
// condition, which skips a macro's long form, the span-dependent macro that the optimisers put in
// its place when they retarget it, and MODE2's 16-bit relative jump on the same condition. Unrelated
// mnemonics are kMnemonicNone and JumpGroup::None.
constexpr uint8_t kMnemonicNone = 255; // no mnemonic; for a record, the work record between instructions
enum class JumpGroup : uint8_t {
    None,        // not a jump macro
    Conditional, // xJC, xJNC, xJNZ, xJZ, xJGE, xJLT: reversed short jump over the long jump
    Bit,         // xJB, xJNB: the reversed bit jump over the long jump
    BitClear,    // xJBC: JBC over SJMP over the long jump
    Jump,        // xJMP: the long jump alone
    LessEqual,   // xJLE, xJGT: two short jumps over the long jump
    NotEqual,    // xJNE, xDJNZ: CJNE or DJNZ over SJMP over the long jump
    Signed       // the 80C251's BSLE .. BNE, the extended variant's BNE, BE: reversed jump over the long jump
};
struct JumpRelations {
    uint8_t shortJump;
    uint8_t inverse;
    uint8_t spanMacro;
    uint8_t relative16;
    JumpGroup group;
};
constexpr JumpRelations kNoJumps{kMnemonicNone, kMnemonicNone, kMnemonicNone, kMnemonicNone, JumpGroup::None};
constexpr JumpRelations JumpMacro(uint8_t shortJump, JumpGroup group) {
    return {shortJump, kMnemonicNone, kMnemonicNone, kMnemonicNone, group};
}
// A jump without a condition to reverse (SJMP, LJMP, AJMP) or whose jump has an effect (JBC, CJNE, DJNZ).
constexpr JumpRelations SpanJump(uint8_t spanMacro) {
    return {kMnemonicNone, kMnemonicNone, spanMacro, kMnemonicNone, JumpGroup::None};
}
constexpr JumpRelations ConditionalJump(uint8_t inverse, uint8_t spanMacro = kMnemonicNone,
                                        uint8_t relative16 = kMnemonicNone) {
    return {kMnemonicNone, inverse, spanMacro, relative16, JumpGroup::None};
}

// Column 14, the opcode of the one 8051 form outside the family's opcode columns: A of CLR and CPL,
// DPTR of INC; 0 for the others.

// Column 15, the larger cores' forms (objout/omf51_encoder_ext, SelectExtended): which of the
// extended encoder's forms takes the instruction, with the 80C251 opcode of its register forms and
// MODE2's form behind an escape byte. The forms that take no opcode here read column 3.
enum WideForm : uint8_t {
    kWideNone,             // the 8051 forms alone
    kWideMove,             // MOV's forms
    kWideAccumulator,      // MODE2's form on @DPTR+offset alone (ADDC, SUBB, INC, DEC, CJNE)
    kWideRegister,         // the same, and the 80C251's register family at the opcode (ADD, SUB, CMP, ANL, ORL, XRL)
    kWideShift,            // Rm / WRj: the opcode, register byte (SLL, SRA, SRL)
    kWideMultiply,         // Rm,Rm at the opcode, WRj,WRj +1 (MUL, DIV)
    kWideWord,             // the word compares and adds of MOD_MX51P (CMPW, CMPWX, ADDW, SUBW)
    kWideStack,            // Rm / WRj / DRk: the 80C251's at the opcode, MODE2's behind the escape (PUSH, POP)
    kWideExtend,           // WRj,Rm: the opcode, register byte (MOVS, MOVZ)
    kWideMemory,           // the external and pointer moves, each its own forms (MOVX, EMOV, MOVB, MOVH)
    kWideEscaped,          // no operand: the escape byte and the byte after it (PUSHA, POPA, JMPI)
    kWideRelative,         // rel: the opcode of column 3, displacement (JSLE .. JNE)
    kWidePrefixedRelative, // rel: prefix 0A5H, the opcode of column 3, displacement (the extended JNE, JE)
    kWideRelative16,       // rel16: the opcode of column 3, 16-bit displacement (RJZ, RJNZ, RJC, RJNC)
    kWideAlone,            // no operand: the opcode of column 3 (TRAP)
    kWidePrefixedLong,     // addr16: prefix 0A5H, the opcode of column 3, address (the extended JMPI)
    kWideJump              // the larger cores' calls, jumps and returns (far, page, indirect)
};
// MODE2's escape bytes, each opening a page of its forms.
constexpr uint8_t kEscF1 = 0xF1, kEscC1 = 0xC1, kEscD1 = 0xD1, kEscE1 = 0xE1;
struct WideForms {
    WideForm form;
    uint8_t opcode;  // the 80C251 opcode of the register forms (kWideRegister .. kWideExtend)
    uint8_t escape;  // MODE2's escape byte of the form, 0 none
    uint8_t escaped; // the byte after it, to which the form adds an offset or a register's number
};
constexpr WideForms kNoWide{kWideNone, 0, 0, 0};
constexpr WideForms Wide(WideForm form, uint8_t opcode = 0, uint8_t escape = 0, uint8_t escaped = 0) {
    return {form, opcode, escape, escaped};
}

constexpr int kMnemonicWidth = 6; // listing name: five characters padded with blanks, then NUL

// X(NAME, listing name, base opcode, operand forms, size estimate, dispatch class, group, flags,
//   written slots, read slots, read registers, modified registers, jump relations, other opcode,
//   larger cores' forms):
//   MN_NAME is the row's number.
// Names that the table holds twice get a suffix on their second row (DW_REL, JNE_X, ...).
#define TAMSK_INSTRUCTIONS(X)                                                                                          \
    X(ACALL, "ACALL", 0x11, kFormsInBlock, 2, DC_INSTRUCTION, kGroup8051, kInsCall | kInsFixed, 0, 0, 0, 0, kNoJumps,  \
      0, Wide(kWideJump))                                                                                              \
    X(ADD, "ADD  ", 0x20, kFormsAccumulator, kSizeBySource, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0,       \
      kModifyArith, kNoJumps, 0, Wide(kWideRegister, 0x2E, kEscC1, 0x80))                                              \
    X(ADDC, "ADDC ", 0x30, kFormsAccumulator, kSizeBySource, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, kRegCY, \
      kModifyArith, kNoJumps, 0, Wide(kWideAccumulator, 0, kEscC1, 0xC0))                                              \
    X(AJMP, "AJMP ", 0x01, kFormsInBlock, 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd,  \
      0, 0, 0, 0, SpanJump(MN_XJMP), 0, Wide(kWideJump))                                                               \
    X(ANL, "ANL  ", 0x50, kFormsLogicWithBit, kSizeByLogic, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0,       \
      kRegFlags, kNoJumps, 0, Wide(kWideRegister, 0x5E, kEscD1, 0x40))                                                 \
    X(CALL, "CALL ", 0x12, kFormsCall, 3, DC_INSTRUCTION, kGroup8051, kInsCall | kInsFixed, 0, 0, 0, 0, kNoJumps, 0,   \
      Wide(kWideJump))                                                                                                 \
    X(CJNE, "CJNE ", 0xB0, kFormsCompareJump, 3, DC_INSTRUCTION, kGroup8051,                                           \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpBoth, 0, kModifyArith, SpanJump(MN_XJNE), 0,                  \
      Wide(kWideAccumulator, 0, kEscE1, 0xC0))                                                                         \
    X(CLR, "CLR  ", 0xC2, kFormsBitOrAcc, 2, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, 0, 0, kRegFlags, kNoJumps, 0xE4, \
      kNoWide)                                                                                                         \
    X(CPL, "CPL  ", 0xB2, kFormsBitOrAcc, kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpFirst, 0,    \
      kRegFlags, kNoJumps, 0xF4, kNoWide)                                                                              \
    X(DA, "DA   ", 0xD4, kFormsOnA, 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, kRegFlags | kRegCY, kModifyArithA,  \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(DEC, "DEC  ", 0x10, kFormsStep, kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpFirst, 0,        \
      kRegFlags, kNoJumps, 0, Wide(kWideAccumulator, 0, kEscC1, 0x40))                                                 \
    X(DIV, "DIV  ", 0x84, kFormsOnAB, 1, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0, kModifyMulDiv, kNoJumps, \
      0, Wide(kWideMultiply, 0x8C))                                                                                    \
    X(DJNZ, "DJNZ ", 0xD0, kFormsCountJump, kSizeTwoOperands, DC_INSTRUCTION, kGroup8051,                              \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, kOpFirst, kOpFirst, 0, kRegFlags, SpanJump(MN_XDJNZ), 0, kNoWide)   \
    X(INC, "INC  ", 0x00, kFormsStepWithDptr, kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpFirst,   \
      0, kRegFlags, kNoJumps, 0xA3, Wide(kWideAccumulator, 0, kEscC1, 0x00))                                           \
    X(JB, "JB   ", 0x20, kFormsBitRelative, 3, DC_INSTRUCTION, kGroup8051,                                             \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0, ConditionalJump(MN_JNB, MN_XJB), 0, kNoWide)     \
    X(JBC, "JBC  ", 0x10, kFormsBitRelative, 3, DC_INSTRUCTION, kGroup8051,                                            \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, kOpFirst, kOpFirst, 0, 0, SpanJump(MN_XJBC), 0, kNoWide)            \
    X(JC, "JC   ", 0x40, kFormsRelative, 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd,   \
      0, 0, kRegCY, 0, ConditionalJump(MN_JNC, MN_XJC, MN_RJC), 0, kNoWide)                                            \
    X(JMP, "JMP  ", 0x73, kFormsIndirectJump, 3, DC_INSTRUCTION, kGroup8051,                                           \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0, kNoJumps, 0, Wide(kWideJump))                    \
    X(JNB, "JNB  ", 0x30, kFormsBitRelative, 3, DC_INSTRUCTION, kGroup8051,                                            \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0, ConditionalJump(MN_JB, MN_XJNB), 0, kNoWide)     \
    X(JNC, "JNC  ", 0x50, kFormsRelative, 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd,  \
      0, 0, kRegCY, 0, ConditionalJump(MN_JC, MN_XJNC, MN_RJNC), 0, kNoWide)                                           \
    X(JNZ, "JNZ  ", 0x70, kFormsRelative, 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd,  \
      0, 0, kRegA, 0, ConditionalJump(MN_JZ, MN_XJNZ, MN_RJNZ), 0, kNoWide)                                            \
    X(JZ, "JZ   ", 0x60, kFormsRelative, 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd,   \
      0, 0, kRegA, 0, ConditionalJump(MN_JNZ, MN_XJZ, MN_RJZ), 0, kNoWide)                                             \
    X(LCALL, "LCALL", 0x12, kFormsLong, 3, DC_INSTRUCTION, kGroup8051, kInsCall | kInsFixed, 0, kOpFirst, 0, 0,        \
      kNoJumps, 0, Wide(kWideJump))                                                                                    \
    X(LJMP, "LJMP ", 0x02, kFormsLong, 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0,  \
      kOpFirst, 0, 0, SpanJump(MN_XJMP), 0, Wide(kWideJump))                                                           \
    X(MOV, "MOV  ", 0xE0, kFormsMove, kSizeMov, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpSecond, 0, 0, kNoJumps, 0, \
      Wide(kWideMove))                                                                                                 \
    X(MOVC, "MOVC ", 0x83, kFormsMoveCode, 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpSecond, kRegA, kRegA, kNoJumps, 0,  \
      kNoWide)                                                                                                         \
    X(MOVX, "MOVX ", 0xE0, kFormsMoveExternal, 1, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpSecond, 0, 0, kNoJumps,  \
      0, Wide(kWideMemory))                                                                                            \
    X(MUL, "MUL  ", 0xA4, kFormsOnAB, 1, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0, kModifyMulDiv, kNoJumps, \
      0, Wide(kWideMultiply, 0xAC))                                                                                    \
    X(NOP, "NOP  ", 0x00, kFormsAlone, 1, DC_INSTRUCTION, kGroup8051, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0,         \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(ORL, "ORL  ", 0x40, kFormsLogicWithBit, kSizeByLogic, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0,       \
      kRegFlags, kNoJumps, 0, Wide(kWideRegister, 0x4E, kEscD1, 0x00))                                                 \
    X(POP, "POP  ", 0xD0, kFormsStack, 2, DC_INSTRUCTION, kGroup8051, kInsFixed | kInsSequenceEnd, kOpFirst, 0, 0, 0,  \
      kNoJumps, 0, Wide(kWideStack, 0xDA, kEscF1, 0x58))                                                               \
    X(PUSH, "PUSH ", 0xC0, kFormsStack, 2, DC_INSTRUCTION, kGroup8051, kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0, \
      kNoJumps, 0, Wide(kWideStack, 0xCA, kEscF1, 0x48))                                                               \
    X(RET, "RET  ", 0x22, kFormsAlone, 1, DC_INSTRUCTION, kGroup8051, kInsReturn | kInsFixed | kInsSequenceEnd, 0, 0,  \
      0, 0, kNoJumps, 0, Wide(kWideJump))                                                                              \
    X(RETI, "RETI ", 0x32, kFormsAlone, 1, DC_INSTRUCTION, kGroup8051, kInsReturn | kInsFixed | kInsSequenceEnd, 0, 0, \
      0, 0, kNoJumps, 0, kNoWide)                                                                                      \
    X(RL, "RL   ", 0x23, kFormsOnA, 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, 0, kRegA | kRegFlags, kNoJumps, 0,  \
      kNoWide)                                                                                                         \
    X(RLC, "RLC  ", 0x33, kFormsOnA, 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, kRegCY, kModifyArithA, kNoJumps,   \
      0, kNoWide)                                                                                                      \
    X(RR, "RR   ", 0x03, kFormsOnA, 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, 0, kRegA | kRegFlags, kNoJumps, 0,  \
      kNoWide)                                                                                                         \
    X(RRC, "RRC  ", 0x13, kFormsOnA, 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, kRegCY, kModifyArithA, kNoJumps,   \
      0, kNoWide)                                                                                                      \
    X(SETB, "SETB ", 0xD2, kFormsBit, kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, 0, 0, 0, kNoJumps,  \
      0, kNoWide)                                                                                                      \
    X(SJMP, "SJMP ", 0x80, kFormsRelative, 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, \
      0, kOpFirst, 0, 0, SpanJump(MN_XJMP), 0, kNoWide)                                                                \
    X(SUBB, "SUBB ", 0x90, kFormsAccumulator, kSizeBySource, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, kRegCY, \
      kModifyArith, kNoJumps, 0, Wide(kWideAccumulator, 0, kEscE1, 0x40))                                              \
    X(SWAP, "SWAP ", 0xC4, kFormsOnA, 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, 0, kRegA | kRegFlags, kNoJumps,   \
      0, kNoWide)                                                                                                      \
    X(XCH, "XCH  ", 0xC0, kFormsExchange, kSizeBySource, DC_INSTRUCTION, kGroup8051, 0, kOpBoth, kOpBoth, 0, 0,        \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(XCHD, "XCHD ", 0xD0, kFormsDigitExchange, 2, DC_INSTRUCTION, kGroup8051, kInsFixed, kOpBoth, kOpBoth, 0, 0,      \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(XRL, "XRL  ", 0x60, kFormsLogic, kSizeByLogic, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0, kRegFlags,   \
      kNoJumps, 0, Wide(kWideRegister, 0x6E, kEscD1, 0x80))                                                            \
    X(DB, "DB   ", 0, kFormsByte, 1, DC_INSTRUCTION, kGroupData, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0, kNoJumps, 0, \
      kNoWide)                                                                                                         \
    X(DW, "DW   ", 0, kFormsWord, 2, DC_INSTRUCTION, kGroupData, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0, kNoJumps, 0, \
      kNoWide)                                                                                                         \
    X(INT, "INT  ", 0, kFormsNone, 0, DC_PSEUDO, kGroupData, kInsBookkeeping | kInsFixed | kInsSequenceEnd, 0, 0, 0,   \
      0, kNoJumps, 0, kNoWide)                                                                                         \
    X(USING, "USING", 0, kFormsNone, 0, DC_PSEUDO, kGroupData, kInsBookkeeping | kInsFixed | kInsSequenceEnd, 0, 0, 0, \
      0, kNoJumps, 0, kNoWide)                                                                                         \
    X(BLOCK, "BLOCK", 0, kFormsNone, 0, DC_PSEUDO, kGroupData, kInsBookkeeping, 0, 0, 0, 0, kNoJumps, 0, kNoWide)      \
    X(XDJNZ, "xDJNZ", 0, kFormsNone, 7, DC_INSTRUCTION, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd,  \
      kOpFirst, kOpFirst, kRegFlags, kRegFlags, JumpMacro(MN_DJNZ, JumpGroup::NotEqual), 0, kNoWide)                   \
    X(XJB, "xJB  ", 0, kFormsNone, 6, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0,       \
      kOpFirst, 0, 0, JumpMacro(MN_JB, JumpGroup::Bit), 0, kNoWide)                                                    \
    X(XJBC, "xJBC ", 0, kFormsNone, 6, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd,         \
      kOpFirst, kOpFirst, 0, 0, JumpMacro(MN_JBC, JumpGroup::BitClear), 0, kNoWide)                                    \
    X(XJC, "xJC  ", 0, kFormsNone, 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,    \
      kRegCY, 0, JumpMacro(MN_JC, JumpGroup::Conditional), 0, kNoWide)                                                 \
    X(XJNB, "xJNB ", 0, kFormsNone, 6, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0,      \
      kOpFirst, 0, 0, JumpMacro(MN_JNB, JumpGroup::Bit), 0, kNoWide)                                                   \
    X(XJNC, "xJNC ", 0, kFormsNone, 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,   \
      kRegCY, 0, JumpMacro(MN_JNC, JumpGroup::Conditional), 0, kNoWide)                                                \
    X(XJNZ, "xJNZ ", 0, kFormsNone, 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,   \
      kRegA, 0, JumpMacro(MN_JNZ, JumpGroup::Conditional), 0, kNoWide)                                                 \
    X(XJMP, "xJMP ", 0, kFormsNone, 3, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,   \
      0, 0, JumpMacro(MN_SJMP, JumpGroup::Jump), 0, kNoWide)                                                           \
    X(XJZ, "xJZ  ", 0, kFormsNone, 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,    \
      kRegA, 0, JumpMacro(MN_JZ, JumpGroup::Conditional), 0, kNoWide)                                                  \
    X(XJNE, "xJNE ", 0, kFormsNone, 7, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0,      \
      kOpBoth, 0, kModifyArith, JumpMacro(MN_CJNE, JumpGroup::NotEqual), 0, kNoWide)                                   \
    X(XJLE, "xJLE ", 0, kFormsNone, 7, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,   \
      kRegFlags | kRegCY | kRegA, 0, JumpMacro(kMnemonicNone, JumpGroup::LessEqual), 0, kNoWide)                       \
    X(XJGE, "xJGE ", 0, kFormsNone, 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,   \
      kRegFlags | kRegCY, 0, JumpMacro(MN_JNC, JumpGroup::Conditional), 0, kNoWide)                                    \
    X(XJGT, "xJGT ", 0, kFormsNone, 7, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,   \
      kRegFlags | kRegCY | kRegA, 0, JumpMacro(kMnemonicNone, JumpGroup::LessEqual), 0, kNoWide)                       \
    X(XJLT, "xJLT ", 0, kFormsNone, 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,   \
      kRegFlags | kRegCY, 0, JumpMacro(MN_JC, JumpGroup::Conditional), 0, kNoWide)                                     \
    X(LINE, "LINE ", 0, kFormsNone, 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping, 0, 0, 0, 0, kNoJumps, 0, kNoWide)     \
    X(ENTER, "ENTER", 0, kFormsNone, 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping, 0, 0, 0, 0, kNoJumps, 0, kNoWide)    \
    X(LEAVE, "LEAVE", 0, kFormsNone, 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping, 0, 0, 0, 0, kNoJumps, 0, kNoWide)    \
    X(LAB, "LAB  ", 0, kFormsNone, 0, DC_PSEUDO, kGroupPseudo, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0, kNoJumps, 0,   \
      kNoWide)                                                                                                         \
    X(ADD8, "ADD8 ", 0, kFormsNone, kSizeBySource, DC_PSEUDO, kGroupPseudo, 0, kOpFirst, kOpBoth, 0, kModifyArithA,    \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(RASN, "RASN ", 0, kFormsNone, 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping, 0, 0, 0, 0, kNoJumps, 0, kNoWide)     \
    X(TASM, "TASM ", 0, kFormsNone, 0, DC_PSEUDO, kGroupPseudo, kInsFixed | kInsSequenceEnd, 0, 0, 0, kRegEverything,  \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(SUB, "SUB  ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpBoth, 0, kModifyArith,        \
      kNoJumps, 0, Wide(kWideRegister, 0x9E))                                                                          \
    X(SLL, "SLL  ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpFirst, 0, kModifyArith,       \
      kNoJumps, 0, Wide(kWideShift, 0x3E))                                                                             \
    X(SRA, "SRA  ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpFirst, 0, kModifyArith,       \
      kNoJumps, 0, Wide(kWideShift, 0x0E))                                                                             \
    X(SRL, "SRL  ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpFirst, 0, kModifyArith,       \
      kNoJumps, 0, Wide(kWideShift, 0x1E))                                                                             \
    X(MOVH, "MOVH ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpSecond, 0, 0, kNoJumps, 0,   \
      Wide(kWideMemory))                                                                                               \
    X(MOVS, "MOVS ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpSecond, 0, 0, kNoJumps, 0,   \
      Wide(kWideExtend, 0x1A))                                                                                         \
    X(MOVZ, "MOVZ ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpSecond, 0, 0, kNoJumps, 0,   \
      Wide(kWideExtend, 0x0A))                                                                                         \
    X(JSLE, "JSLE ", 0x08, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251,                                           \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0, ConditionalJump(MN_JSG), 0,            \
      Wide(kWideRelative))                                                                                             \
    X(JSG, "JSG  ", 0x18, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251,                                            \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0, ConditionalJump(MN_JSLE), 0,           \
      Wide(kWideRelative))                                                                                             \
    X(JLE, "JLE  ", 0x28, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251,                                            \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0, ConditionalJump(MN_JG), 0,             \
      Wide(kWideRelative))                                                                                             \
    X(JG, "JG   ", 0x38, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251,                                             \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0, ConditionalJump(MN_JLE), 0,            \
      Wide(kWideRelative))                                                                                             \
    X(JSL, "JSL  ", 0x48, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251,                                            \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0, ConditionalJump(MN_JSGE), 0,           \
      Wide(kWideRelative))                                                                                             \
    X(JSGE, "JSGE ", 0x58, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251,                                           \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0, ConditionalJump(MN_JSL), 0,            \
      Wide(kWideRelative))                                                                                             \
    X(JE, "JE   ", 0x68, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251,                                             \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags, 0, ConditionalJump(MN_JNE), 0,                     \
      Wide(kWideRelative))                                                                                             \
    X(JNE, "JNE  ", 0x78, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251,                                            \
      kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags, 0, ConditionalJump(MN_JE), 0, Wide(kWideRelative)) \
    X(BSLE, "BSLE ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, \
      kRegFlags | kRegCY, 0, JumpMacro(MN_JSLE, JumpGroup::Signed), 0, kNoWide)                                        \
    X(BSG, "BSG  ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,  \
      kRegFlags | kRegCY, 0, JumpMacro(MN_JSG, JumpGroup::Signed), 0, kNoWide)                                         \
    X(BLE, "BLE  ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,  \
      kRegFlags | kRegCY, 0, JumpMacro(MN_JLE, JumpGroup::Signed), 0, kNoWide)                                         \
    X(BG, "BG   ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,   \
      kRegFlags | kRegCY, 0, JumpMacro(MN_JG, JumpGroup::Signed), 0, kNoWide)                                          \
    X(BSL, "BSL  ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,  \
      kRegFlags | kRegCY, 0, JumpMacro(MN_JSL, JumpGroup::Signed), 0, kNoWide)                                         \
    X(BSGE, "BSGE ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, \
      kRegFlags | kRegCY, 0, JumpMacro(MN_JSGE, JumpGroup::Signed), 0, kNoWide)                                        \
    X(BE, "BE   ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,   \
      kRegFlags, 0, JumpMacro(MN_JE, JumpGroup::Signed), 0, kNoWide)                                                   \
    X(BNE, "BNE  ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,  \
      kRegFlags, 0, JumpMacro(MN_JNE, JumpGroup::Signed), 0, kNoWide)                                                  \
    X(TRAP, "TRAP ", 0xB9, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0,  \
      kNoJumps, 0, Wide(kWideAlone))                                                                                   \
    X(EJMP, "EJMP ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, \
      0, 0, 0, 0, kNoJumps, 0, Wide(kWideJump))                                                                        \
    X(ECALL, "ECALL", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, kInsCall | kInsFixed, 0, 0, 0, 0, kNoJumps, \
      0, Wide(kWideJump))                                                                                              \
    X(ERET, "ERET ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, kInsReturn | kInsFixed, 0, 0, 0, 0,          \
      kNoJumps, 0, Wide(kWideJump))                                                                                    \
    X(CMP, "CMP  ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, 0, 0, kOpBoth, kRegFlags | kRegCY,            \
      kModifyArith, kNoJumps, 0, Wide(kWideRegister, 0xBE))                                                            \
    X(RJZ, "RJZ  ", 0x61, kFormsNone, kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, \
      0, kRegFlags, 0, ConditionalJump(MN_RJNZ), 0, Wide(kWideRelative16))                                             \
    X(RJNZ, "RJNZ ", 0x71, kFormsNone, kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd,   \
      0, 0, kRegFlags, 0, ConditionalJump(MN_RJZ), 0, Wide(kWideRelative16))                                           \
    X(RJC, "RJC  ", 0x41, kFormsNone, kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, \
      0, kRegCY, 0, ConditionalJump(MN_RJNC), 0, Wide(kWideRelative16))                                                \
    X(RJNC, "RJNC ", 0x51, kFormsNone, kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd,   \
      0, 0, kRegCY, 0, ConditionalJump(MN_RJC), 0, Wide(kWideRelative16))                                              \
    X(MOVB, "MOVB ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251, kInsFixed | kInsSequenceEnd, kOpFirst,       \
      kOpBoth, kRegA, 0, kNoJumps, 0, Wide(kWideMemory))                                                               \
    X(JMPI, "JMPI ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroup251,                                              \
      kInsOtherBranch | kInsFixed | kInsSequenceEnd, 0, 0, 0, 0, kNoJumps, 0, Wide(kWideEscaped, 0, kEscF1, 0x51))     \
    X(SYNC, "SYNC ", 0xA5, kFormsAlone, kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0,      \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(PUSHA, "PUSHA", 0, kFormsNone, kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0,         \
      kNoJumps, 0, Wide(kWideEscaped, 0, kEscF1, 0x6B))                                                                \
    X(POPA, "POPA ", 0, kFormsNone, kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0,             \
      kModifyR0ToR7, kNoJumps, 0, Wide(kWideEscaped, 0, kEscF1, 0x7B))                                                 \
    X(DW_REL, "DW   ", 0, kFormsNone, kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0,        \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(EMOV, "EMOV ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpFirst, kOpSecond, 0, 0, kNoJumps, \
      0, Wide(kWideMemory))                                                                                            \
    X(MOVXW, "MOVXW", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpFirst, kOpSecond, 0, 0,          \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(INC2, "INC2 ", 0, kFormsNone, kSizeWide, DC_PSEUDO, kGroupExtended, 0, kOpFirst, kOpFirst, 0, kRegFlags,         \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(JNE_X, "JNE  ", 0x60, kFormsNone, kSizeWide, DC_PSEUDO, kGroupExtended,                                          \
      kInsOtherBranch | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags, 0, ConditionalJump(MN_JE_X), 0,                  \
      Wide(kWidePrefixedRelative))                                                                                     \
    X(DEC2, "DEC2 ", 0, kFormsNone, kSizeWide, DC_PSEUDO, kGroupExtended, 0, kOpFirst, kOpFirst, 0, kRegFlags,         \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(CMPW, "CMPW ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, 0, kOpBoth, 0, kModifyArith,         \
      kNoJumps, 0, Wide(kWideWord))                                                                                    \
    X(JE_X, "JE   ", 0x80, kFormsNone, kSizeWide, DC_PSEUDO, kGroupExtended,                                           \
      kInsOtherBranch | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags, 0, ConditionalJump(MN_JNE_X), 0,                 \
      Wide(kWidePrefixedRelative))                                                                                     \
    X(JMPI_X, "JMPI ", 0x83, kFormsNone, kSizeWide, DC_PSEUDO, kGroupExtended,                                         \
      kInsOtherBranch | kInsFixed | kInsSequenceEnd, 0, 0, kRegA, 0, kNoJumps, 0, Wide(kWidePrefixedLong))             \
    X(ADDW, "ADDW ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpFirst, kOpBoth, 0, kModifyArith,  \
      kNoJumps, 0, Wide(kWideWord))                                                                                    \
    X(SUBW, "SUBW ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpFirst, kOpBoth, 0, kModifyArith,  \
      kNoJumps, 0, Wide(kWideWord))                                                                                    \
    X(MOVE, "MOVE ", 0, kFormsNone, kSizeWide, DC_PSEUDO, kGroupExtended, 0, kOpFirst, kOpSecond, 0, kRegFlags,        \
      kNoJumps, 0, kNoWide)                                                                                            \
    X(MOVX_X, "MOVX ", 0, kFormsNone, kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpBoth, kOpBoth, kRegDPTR,        \
      kRegFlags, kNoJumps, 0, Wide(kWideMemory))                                                                       \
    X(BNE_X, "BNE  ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroupExtended, kInsLabelJump | kInsFixed | kInsSequenceEnd, \
      0, 0, kRegFlags, 0, JumpMacro(MN_JNE_X, JumpGroup::Signed), 0, kNoWide)                                          \
    X(BE_X, "BE   ", 0, kFormsNone, kSizeWide, DC_MACRO, kGroupExtended, kInsLabelJump | kInsFixed | kInsSequenceEnd,  \
      0, 0, kRegFlags, 0, JumpMacro(MN_JE_X, JumpGroup::Signed), 0, kNoWide)                                           \
    X(CMPWX, "CMPWX", 0, kFormsNone, 0, DC_INSTRUCTION, kGroupExtended, 0, 0, kOpBoth, 0, kModifyArith, kNoJumps, 0,   \
      Wide(kWideWord))

enum Mnemonic : uint8_t {
#define TAMSK_MNEMONIC_NUMBER(name, text, opcode, forms, size, dispatch, group, flags, written, readOps, read, modify, \
                              jumps, otherOpcode, wide)                                                                \
    MN_##name,
    TAMSK_INSTRUCTIONS(TAMSK_MNEMONIC_NUMBER)
#undef TAMSK_MNEMONIC_NUMBER
};

struct InstructionRow {
    char name[kMnemonicWidth];
    uint8_t opcode;
    OperandForms forms;
    uint8_t size;
    DispatchClass dispatch;
    InstructionGroup group;
    uint16_t flags;
    uint8_t written;
    uint8_t readOps;
    RegMask read;
    RegMask modify;
    JumpRelations jumps;
    uint8_t otherOpcode;
    WideForms wide;
};

inline constexpr InstructionRow kInstructionTable[] = {
#define TAMSK_INSTRUCTION_ROW(name, text, opcode, forms, size, dispatch, group, flags, written, readOps, read, modify, \
                              jumps, otherOpcode, wide)                                                                \
    {text, opcode, forms, size, dispatch, group, flags, written, readOps, read, modify, jumps, otherOpcode, wide},
    TAMSK_INSTRUCTIONS(TAMSK_INSTRUCTION_ROW)
#undef TAMSK_INSTRUCTION_ROW
};

constexpr int kMnemonicCount = static_cast<int>(std::size(kInstructionTable));
static_assert(kMnemonicCount < kMnemonicNone, "the work record's number lies outside the instruction table");

// The groups keep their places: the extended encoder's internal error names a mnemonic by its number.
static_assert(MN_XRL == 44 && MN_BLOCK == 49 && MN_XJLT == 63 && MN_TASM == 70 && MN_JNE == 85 && MN_BNE == 93 &&
              MN_DW_REL == 108 && MN_CMPWX == 123 && kMnemonicCount == 124);

// The listing name of a mnemonic number below kMnemonicCount.
inline const char *MnemonicName(uint8_t mnemonic) { return kInstructionTable[mnemonic].name; }

// False for a number outside the table (kMnemonicNone).
inline bool HasInstructionFlag(uint8_t mnemonic, uint16_t flag) {
    return mnemonic < kMnemonicCount && (kInstructionTable[mnemonic].flags & flag) != 0;
}
inline bool InInstructionGroup(uint8_t mnemonic, InstructionGroup group) {
    return mnemonic < kMnemonicCount && kInstructionTable[mnemonic].group == group;
}

// The 8051 operand forms and base opcode of a mnemonic; no forms outside the table.
inline OperandForms FormsOf(uint8_t mnemonic) {
    return mnemonic < kMnemonicCount ? kInstructionTable[mnemonic].forms : kFormsNone;
}
// The logic instructions ANL, ORL and XRL, by their 8051 forms.
inline bool IsLogicMnemonic(uint8_t mnemonic) {
    const OperandForms forms = FormsOf(mnemonic);
    return forms == kFormsLogic || forms == kFormsLogicWithBit;
}
inline uint8_t BaseOpcode(uint8_t mnemonic) { return kInstructionTable[mnemonic].opcode; }
inline uint8_t OtherOpcode(uint8_t mnemonic) { return kInstructionTable[mnemonic].otherOpcode; }
inline const OperandShape &ShapeOf(uint8_t mnemonic) { return kOperandShapes[FormsOf(mnemonic)]; }
// The larger cores' forms of a mnemonic number below kMnemonicCount.
inline const WideForms &WideFormsOf(uint8_t mnemonic) { return kInstructionTable[mnemonic].wide; }

// The jump relations of column 13; kMnemonicNone for a number outside the table.
inline const JumpRelations &JumpsOf(uint8_t mnemonic) {
    return mnemonic < kMnemonicCount ? kInstructionTable[mnemonic].jumps : kNoJumps;
}
inline uint8_t ShortJumpOf(uint8_t macro) { return JumpsOf(macro).shortJump; }
inline uint8_t InverseJumpOf(uint8_t jump) { return JumpsOf(jump).inverse; }
inline uint8_t SpanMacroOf(uint8_t jump) { return JumpsOf(jump).spanMacro; }
inline uint8_t Relative16JumpOf(uint8_t jump) { return JumpsOf(jump).relative16; }
inline JumpGroup JumpGroupOf(uint8_t macro) { return JumpsOf(macro).group; }

// The operand slot of a jump's target: that of a relative jump or of a macro's short form, the first
// for the others.
inline int JumpTargetSlot(uint8_t mnemonic) {
    const uint8_t shortJump = ShortJumpOf(mnemonic);
    const int slot = ShapeOf(shortJump != kMnemonicNone ? shortJump : mnemonic).relativeSlot;
    return slot > 0 ? slot : 0;
}

inline bool IsJumpMacro(uint8_t mnemonic) { return InInstructionGroup(mnemonic, kGroupJumpMacro); }
inline bool IsBookkeepingMnemonic(uint8_t mnemonic) { return HasInstructionFlag(mnemonic, kInsBookkeeping); }
