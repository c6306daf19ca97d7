// The instruction table: one row per mnemonic of the instruction records (AsmRec::mnemonic), in
// mnemonic-number order, with what the passes ask of an instruction by its mnemonic alone: its
// listing name, the peephole's size estimate, its class on the extended encoder's path, its group,
// its jump, call and sequence flags, and the registers it reads and modifies. Adding a mnemonic is
// a row here and its encoder form. What its operands add to the registers (peephole/
// instruction_masks) and the forms (objout/omf51_encoder*) are their owners'.
#pragma once
#include <cstdint>
#include <iterator>

#include "target/registers.h"

// Column 3, the peephole's upper estimate of the encoded size: a number of bytes, or a code for a
// size that depends on the operands (peephole/peephole_ring, EstimateRecordSize).
constexpr uint8_t kSizeMov = 251;
constexpr uint8_t kSizeTwoOperands = 252; // DJNZ, ANL, ORL, XRL
constexpr uint8_t kSizeByLogic = 253;
constexpr uint8_t kSizeBySource = 254;      // ADD, ADDC, SUBB, XCH, ADD8
constexpr uint8_t kSizeByDestination = 255; // CPL, DEC, INC, SETB
// Upper estimate for the 80C251 and extended instructions, which the encoder sizes itself.
constexpr uint8_t kSizeWide = 5;

// Column 4, the extended path's treatment of a record (objout/omf2_dispatch).
enum DispatchClass : uint8_t {
    DC_PSEUDO = 0,      // operands not classified; keeps sizing and debug state
    DC_INSTRUCTION = 1, // operands classified; encoded in pass 1 while appending and sizing
    DC_MACRO = 2        // a span-dependent jump macro; runs in the current pass
};

// Column 5, the group of the mnemonic.
enum InstructionGroup : uint8_t {
    kGroup8051,      // the 8051's own instructions, by their assembler names
    kGroupData,      // DB, DW and the function bookkeeping INT, USING, BLOCK
    kGroupJumpMacro, // span-dependent jumps: short when the target is in reach, else a longer form
    kGroupPseudo,    // pseudo-instructions of the passes (LINE, ENTER, LEAVE, LAB, ADD8, RASN, TASM)
    kGroup251,       // the 80C251's instructions and the relative table word
    kGroupExtended   // the extended variant's instructions
};

// Column 6, flags.
constexpr uint16_t kInsCall = 0x0001;   // a subroutine call
constexpr uint16_t kInsReturn = 0x0002; // a return
// A jump or branch to a label whose target the optimisers follow (a switch table's DW is one by
// its record flag, kAsmSwitchDispatch).
constexpr uint16_t kInsLabelJump = 0x0004;
// A branch whose target the dead-instruction pass does not follow (JMPI; the extended variant's
// prefixed JNE, JE and JMPI).
constexpr uint16_t kInsOtherBranch = 0x0008;
constexpr uint16_t kInsCompareJump251 = 0x0010; // the 80C251's JSLE .. JNE, opcodes 08H + 10H x n
constexpr uint16_t kInsBranchMacro251 = 0x0020; // the 80C251's branch macros BSLE .. BNE, in that order
// Carries bookkeeping (function bounds, lines, blocks, register notes) and stands for no
// instruction; a label (LAB) is a place in the code and not one of them.
constexpr uint16_t kInsBookkeeping = 0x0040;
// Never moved by the register-mask passes, whatever its operands (kAsmNotMovable).
constexpr uint16_t kInsFixed = 0x0080;
// Ends a sequence that common-code factoring may take (kAsmSequenceBoundary).
constexpr uint16_t kInsSequenceEnd = 0x0100;

// Columns 7 and 8, the operand slots the instruction writes and reads: their registers are added to
// the masks of columns 9 and 10 (peephole/instruction_masks).
constexpr uint8_t kOpFirst = 1;
constexpr uint8_t kOpSecond = 2;
constexpr uint8_t kOpBoth = 3;

// Columns 9 and 10, the registers the instruction reads and modifies whatever its operands.
constexpr RegMask kModifyArith = kRegFlags | kRegCY;    // ADD, SUBB, CJNE, ...
constexpr RegMask kModifyArithA = kModifyArith | kRegA; // DA, RLC, RRC, ADD8
constexpr RegMask kModifyMulDiv = kModifyArithA | kRegB;
constexpr RegMask kModifyR0ToR7 = RegR(0) | RegR(1) | RegR(2) | RegR(3) | RegR(4) | RegR(5) | RegR(6) | RegR(7);

constexpr int kMnemonicWidth = 6; // listing name: five characters padded with blanks, then NUL

// X(NAME, listing name, size estimate, dispatch class, group, flags, written slots, read slots,
//   read registers, modified registers): MN_NAME is the row's number.
// Names that the table holds twice get a suffix on their second row (DW_REL, JNE_X, ...).
#define TAMSK_INSTRUCTIONS(X)                                                                                          \
    X(ACALL, "ACALL", 2, DC_INSTRUCTION, kGroup8051, kInsCall | kInsFixed, 0, 0, 0, 0)                                 \
    X(ADD, "ADD  ", kSizeBySource, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0, kModifyArith)                  \
    X(ADDC, "ADDC ", kSizeBySource, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, kRegCY, kModifyArith)            \
    X(AJMP, "AJMP ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)           \
    X(ANL, "ANL  ", kSizeByLogic, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0, kRegFlags)                      \
    X(CALL, "CALL ", 3, DC_INSTRUCTION, kGroup8051, kInsCall | kInsFixed, 0, 0, 0, 0)                                  \
    X(CJNE, "CJNE ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpBoth, 0,        \
      kModifyArith)                                                                                                    \
    X(CLR, "CLR  ", 2, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, 0, 0, kRegFlags)                                       \
    X(CPL, "CPL  ", kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpFirst, 0, kRegFlags)               \
    X(DA, "DA   ", 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, kRegFlags | kRegCY, kModifyArithA)                   \
    X(DEC, "DEC  ", kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpFirst, 0, kRegFlags)               \
    X(DIV, "DIV  ", 1, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0, kModifyMulDiv)                             \
    X(DJNZ, "DJNZ ", kSizeTwoOperands, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd,        \
      kOpFirst, kOpFirst, 0, kRegFlags)                                                                                \
    X(INC, "INC  ", kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpFirst, 0, kRegFlags)               \
    X(JB, "JB   ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0)      \
    X(JBC, "JBC  ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, kOpFirst, kOpFirst, 0, \
      0)                                                                                                               \
    X(JC, "JC   ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegCY, 0)        \
    X(JMP, "JMP  ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0)     \
    X(JNB, "JNB  ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0)     \
    X(JNC, "JNC  ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegCY, 0)       \
    X(JNZ, "JNZ  ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegA, 0)        \
    X(JZ, "JZ   ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegA, 0)         \
    X(LCALL, "LCALL", 3, DC_INSTRUCTION, kGroup8051, kInsCall | kInsFixed, 0, kOpFirst, 0, 0)                          \
    X(LJMP, "LJMP ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0)    \
    X(MOV, "MOV  ", kSizeMov, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpSecond, 0, 0)                                \
    X(MOVC, "MOVC ", 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpSecond, kRegA, kRegA)                                     \
    X(MOVX, "MOVX ", 1, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpSecond, 0, 0)                                      \
    X(MUL, "MUL  ", 1, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0, kModifyMulDiv)                             \
    X(NOP, "NOP  ", 1, DC_INSTRUCTION, kGroup8051, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)                            \
    X(ORL, "ORL  ", kSizeByLogic, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0, kRegFlags)                      \
    X(POP, "POP  ", 2, DC_INSTRUCTION, kGroup8051, kInsFixed | kInsSequenceEnd, kOpFirst, 0, 0, 0)                     \
    X(PUSH, "PUSH ", 2, DC_INSTRUCTION, kGroup8051, kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0)                    \
    X(RET, "RET  ", 1, DC_INSTRUCTION, kGroup8051, kInsReturn | kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)               \
    X(RETI, "RETI ", 1, DC_INSTRUCTION, kGroup8051, kInsReturn | kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)              \
    X(RL, "RL   ", 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, 0, kRegA | kRegFlags)                                \
    X(RLC, "RLC  ", 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, kRegCY, kModifyArithA)                              \
    X(RR, "RR   ", 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, 0, kRegA | kRegFlags)                                \
    X(RRC, "RRC  ", 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, kRegCY, kModifyArithA)                              \
    X(SETB, "SETB ", kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, 0, 0, 0)                             \
    X(SJMP, "SJMP ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0)    \
    X(SUBB, "SUBB ", kSizeBySource, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, kRegCY, kModifyArith)            \
    X(SWAP, "SWAP ", 1, DC_INSTRUCTION, kGroup8051, 0, 0, kOpFirst, 0, kRegA | kRegFlags)                              \
    X(XCH, "XCH  ", kSizeBySource, DC_INSTRUCTION, kGroup8051, 0, kOpBoth, kOpBoth, 0, 0)                              \
    X(XCHD, "XCHD ", 2, DC_INSTRUCTION, kGroup8051, kInsFixed, kOpBoth, kOpBoth, 0, 0)                                 \
    X(XRL, "XRL  ", kSizeByLogic, DC_INSTRUCTION, kGroup8051, 0, kOpFirst, kOpBoth, 0, kRegFlags)                      \
    X(DB, "DB   ", 1, DC_INSTRUCTION, kGroupData, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)                             \
    X(DW, "DW   ", 2, DC_INSTRUCTION, kGroupData, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)                             \
    X(INT, "INT  ", 0, DC_PSEUDO, kGroupData, kInsBookkeeping | kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)               \
    X(USING, "USING", 0, DC_PSEUDO, kGroupData, kInsBookkeeping | kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)             \
    X(BLOCK, "BLOCK", 0, DC_PSEUDO, kGroupData, kInsBookkeeping, 0, 0, 0, 0)                                           \
    X(XDJNZ, "xDJNZ", 7, DC_INSTRUCTION, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, kOpFirst,       \
      kOpFirst, kRegFlags, kRegFlags)                                                                                  \
    X(XJB, "xJB  ", 6, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0)      \
    X(XJBC, "xJBC ", 6, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, kOpFirst, kOpFirst, 0, \
      0)                                                                                                               \
    X(XJC, "xJC  ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegCY, 0)        \
    X(XJNB, "xJNB ", 6, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpFirst, 0, 0)     \
    X(XJNC, "xJNC ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegCY, 0)       \
    X(XJNZ, "xJNZ ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegA, 0)        \
    X(XJMP, "xJMP ", 3, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)            \
    X(XJZ, "xJZ  ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegA, 0)         \
    X(XJNE, "xJNE ", 7, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, kOpBoth, 0,         \
      kModifyArith)                                                                                                    \
    X(XJLE, "xJLE ", 7, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,                  \
      kRegFlags | kRegCY | kRegA, 0)                                                                                   \
    X(XJGE, "xJGE ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,                  \
      kRegFlags | kRegCY, 0)                                                                                           \
    X(XJGT, "xJGT ", 7, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,                  \
      kRegFlags | kRegCY | kRegA, 0)                                                                                   \
    X(XJLT, "xJLT ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,                  \
      kRegFlags | kRegCY, 0)                                                                                           \
    X(LINE, "LINE ", 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping, 0, 0, 0, 0)                                          \
    X(ENTER, "ENTER", 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping, 0, 0, 0, 0)                                         \
    X(LEAVE, "LEAVE", 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping, 0, 0, 0, 0)                                         \
    X(LAB, "LAB  ", 0, DC_PSEUDO, kGroupPseudo, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)                               \
    X(ADD8, "ADD8 ", kSizeBySource, DC_PSEUDO, kGroupPseudo, 0, kOpFirst, kOpBoth, 0, kModifyArithA)                   \
    X(RASN, "RASN ", 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping, 0, 0, 0, 0)                                          \
    X(TASM, "TASM ", 0, DC_PSEUDO, kGroupPseudo, kInsFixed | kInsSequenceEnd, 0, 0, 0, kRegEverything)                 \
    X(SUB, "SUB  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpBoth, 0, kModifyArith)                       \
    X(SLL, "SLL  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpFirst, 0, kModifyArith)                      \
    X(SRA, "SRA  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpFirst, 0, kModifyArith)                      \
    X(SRL, "SRL  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpFirst, 0, kModifyArith)                      \
    X(MOVH, "MOVH ", kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpSecond, 0, 0)                               \
    X(MOVS, "MOVS ", kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpSecond, 0, 0)                               \
    X(MOVZ, "MOVZ ", kSizeWide, DC_INSTRUCTION, kGroup251, 0, kOpFirst, kOpSecond, 0, 0)                               \
    X(JSLE, "JSLE ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                             \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0)                   \
    X(JSG, "JSG  ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                              \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0)                   \
    X(JLE, "JLE  ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                              \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0)                   \
    X(JG, "JG   ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                               \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0)                   \
    X(JSL, "JSL  ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                              \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0)                   \
    X(JSGE, "JSGE ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                             \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags | kRegCY, 0)                   \
    X(JE, "JE   ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                               \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags, 0)                            \
    X(JNE, "JNE  ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                              \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags, 0)                            \
    X(BSLE, "BSLE ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd, \
      0, 0, kRegFlags | kRegCY, 0)                                                                                     \
    X(BSG, "BSG  ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd,  \
      0, 0, kRegFlags | kRegCY, 0)                                                                                     \
    X(BLE, "BLE  ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd,  \
      0, 0, kRegFlags | kRegCY, 0)                                                                                     \
    X(BG, "BG   ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd,   \
      0, 0, kRegFlags | kRegCY, 0)                                                                                     \
    X(BSL, "BSL  ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd,  \
      0, 0, kRegFlags | kRegCY, 0)                                                                                     \
    X(BSGE, "BSGE ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd, \
      0, 0, kRegFlags | kRegCY, 0)                                                                                     \
    X(BE, "BE   ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd,   \
      0, 0, kRegFlags, 0)                                                                                              \
    X(BNE, "BNE  ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd,  \
      0, 0, kRegFlags, 0)                                                                                              \
    X(TRAP, "TRAP ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)                    \
    X(EJMP, "EJMP ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)    \
    X(ECALL, "ECALL", kSizeWide, DC_INSTRUCTION, kGroup251, kInsCall | kInsFixed, 0, 0, 0, 0)                          \
    X(ERET, "ERET ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsReturn | kInsFixed, 0, 0, 0, 0)                         \
    X(CMP, "CMP  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0, 0, kOpBoth, kRegFlags | kRegCY, kModifyArith)             \
    X(RJZ, "RJZ  ", kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags, 0)  \
    X(RJNZ, "RJNZ ", kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegFlags, 0) \
    X(RJC, "RJC  ", kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegCY, 0)     \
    X(RJNC, "RJNC ", kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0, kRegCY, 0)    \
    X(MOVB, "MOVB ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsFixed | kInsSequenceEnd, kOpFirst, kOpBoth, kRegA, 0)   \
    X(JMPI, "JMPI ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsOtherBranch | kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)  \
    X(SYNC, "SYNC ", kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)                         \
    X(PUSHA, "PUSHA", kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)                        \
    X(POPA, "POPA ", kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0, kModifyR0ToR7)             \
    X(DW_REL, "DW   ", kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd, 0, 0, 0, 0)                       \
    X(EMOV, "EMOV ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpFirst, kOpSecond, 0, 0)                          \
    X(MOVXW, "MOVXW", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpFirst, kOpSecond, 0, 0)                         \
    X(INC2, "INC2 ", kSizeWide, DC_PSEUDO, kGroupExtended, 0, kOpFirst, kOpFirst, 0, kRegFlags)                        \
    X(JNE_X, "JNE  ", kSizeWide, DC_PSEUDO, kGroupExtended, kInsOtherBranch | kInsFixed | kInsSequenceEnd, 0, 0,       \
      kRegFlags, 0)                                                                                                    \
    X(DEC2, "DEC2 ", kSizeWide, DC_PSEUDO, kGroupExtended, 0, kOpFirst, kOpFirst, 0, kRegFlags)                        \
    X(CMPW, "CMPW ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, 0, kOpBoth, 0, kModifyArith)                        \
    X(JE_X, "JE   ", kSizeWide, DC_PSEUDO, kGroupExtended, kInsOtherBranch | kInsFixed | kInsSequenceEnd, 0, 0,        \
      kRegFlags, 0)                                                                                                    \
    X(JMPI_X, "JMPI ", kSizeWide, DC_PSEUDO, kGroupExtended, kInsOtherBranch | kInsFixed | kInsSequenceEnd, 0, 0,      \
      kRegA, 0)                                                                                                        \
    X(ADDW, "ADDW ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpFirst, kOpBoth, 0, kModifyArith)                 \
    X(SUBW, "SUBW ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpFirst, kOpBoth, 0, kModifyArith)                 \
    X(MOVE, "MOVE ", kSizeWide, DC_PSEUDO, kGroupExtended, 0, kOpFirst, kOpSecond, 0, kRegFlags)                       \
    X(MOVX_X, "MOVX ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0, kOpBoth, kOpBoth, kRegDPTR, kRegFlags)            \
    X(BNE_X, "BNE  ", kSizeWide, DC_MACRO, kGroupExtended, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,          \
      kRegFlags, 0)                                                                                                    \
    X(BE_X, "BE   ", kSizeWide, DC_MACRO, kGroupExtended, kInsLabelJump | kInsFixed | kInsSequenceEnd, 0, 0,           \
      kRegFlags, 0)                                                                                                    \
    X(CMPWX, "CMPWX", 0, DC_INSTRUCTION, kGroupExtended, 0, 0, kOpBoth, 0, kModifyArith)

enum Mnemonic : uint8_t {
#define TAMSK_MNEMONIC_NUMBER(name, text, size, dispatch, group, flags, written, readOps, read, modify) MN_##name,
    TAMSK_INSTRUCTIONS(TAMSK_MNEMONIC_NUMBER)
#undef TAMSK_MNEMONIC_NUMBER
};

struct InstructionRow {
    char name[kMnemonicWidth];
    uint8_t size;
    DispatchClass dispatch;
    InstructionGroup group;
    uint16_t flags;
    uint8_t written;
    uint8_t readOps;
    RegMask read;
    RegMask modify;
};

inline constexpr InstructionRow kInstructionTable[] = {
#define TAMSK_INSTRUCTION_ROW(name, text, size, dispatch, group, flags, written, readOps, read, modify)                \
    {text, size, dispatch, group, flags, written, readOps, read, modify},
    TAMSK_INSTRUCTIONS(TAMSK_INSTRUCTION_ROW)
#undef TAMSK_INSTRUCTION_ROW
};

constexpr int kMnemonicCount = static_cast<int>(std::size(kInstructionTable));

// The groups keep their places: the 80C251's compare jumps and branch macros are computed from
// their distance to JSLE and BSLE.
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

inline bool IsJumpMacro(uint8_t mnemonic) { return InInstructionGroup(mnemonic, kGroupJumpMacro); }
inline bool IsBookkeepingMnemonic(uint8_t mnemonic) { return HasInstructionFlag(mnemonic, kInsBookkeeping); }
