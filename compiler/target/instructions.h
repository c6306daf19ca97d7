// The instruction table: one row per mnemonic of the instruction records (AsmRec::mnemonic), in
// mnemonic-number order, with what the passes ask of an instruction by its mnemonic alone: its
// listing name, the peephole's size estimate, its class on the extended encoder's path, its group
// and its jump, call and sequence flags. Adding a mnemonic is a row here and its encoder form.
// The registers an instruction reads and writes depend on its operands too (peephole/
// instruction_masks); the encoders choose the forms (objout/omf51_encoder*).
#pragma once
#include <cstdint>
#include <iterator>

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

constexpr int kMnemonicWidth = 6; // listing name: five characters padded with blanks, then NUL

// X(NAME, listing name, size estimate, dispatch class, group, flags): MN_NAME is the row's number.
// Names that the table holds twice get a suffix on their second row (DW_REL, JNE_X, ...).
#define TAMSK_INSTRUCTIONS(X)                                                                                          \
    X(ACALL, "ACALL", 2, DC_INSTRUCTION, kGroup8051, kInsCall | kInsFixed)                                             \
    X(ADD, "ADD  ", kSizeBySource, DC_INSTRUCTION, kGroup8051, 0)                                                      \
    X(ADDC, "ADDC ", kSizeBySource, DC_INSTRUCTION, kGroup8051, 0)                                                     \
    X(AJMP, "AJMP ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                       \
    X(ANL, "ANL  ", kSizeByLogic, DC_INSTRUCTION, kGroup8051, 0)                                                       \
    X(CALL, "CALL ", 3, DC_INSTRUCTION, kGroup8051, kInsCall | kInsFixed)                                              \
    X(CJNE, "CJNE ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                       \
    X(CLR, "CLR  ", 2, DC_INSTRUCTION, kGroup8051, 0)                                                                  \
    X(CPL, "CPL  ", kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0)                                                 \
    X(DA, "DA   ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                   \
    X(DEC, "DEC  ", kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0)                                                 \
    X(DIV, "DIV  ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                  \
    X(DJNZ, "DJNZ ", kSizeTwoOperands, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)        \
    X(INC, "INC  ", kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0)                                                 \
    X(JB, "JB   ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                         \
    X(JBC, "JBC  ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(JC, "JC   ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                         \
    X(JMP, "JMP  ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(JNB, "JNB  ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(JNC, "JNC  ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(JNZ, "JNZ  ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(JZ, "JZ   ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                         \
    X(LCALL, "LCALL", 3, DC_INSTRUCTION, kGroup8051, kInsCall | kInsFixed)                                             \
    X(LJMP, "LJMP ", 3, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                       \
    X(MOV, "MOV  ", kSizeMov, DC_INSTRUCTION, kGroup8051, 0)                                                           \
    X(MOVC, "MOVC ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                 \
    X(MOVX, "MOVX ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                 \
    X(MUL, "MUL  ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                  \
    X(NOP, "NOP  ", 1, DC_INSTRUCTION, kGroup8051, kInsFixed | kInsSequenceEnd)                                        \
    X(ORL, "ORL  ", kSizeByLogic, DC_INSTRUCTION, kGroup8051, 0)                                                       \
    X(POP, "POP  ", 2, DC_INSTRUCTION, kGroup8051, kInsFixed | kInsSequenceEnd)                                        \
    X(PUSH, "PUSH ", 2, DC_INSTRUCTION, kGroup8051, kInsFixed | kInsSequenceEnd)                                       \
    X(RET, "RET  ", 1, DC_INSTRUCTION, kGroup8051, kInsReturn | kInsFixed | kInsSequenceEnd)                           \
    X(RETI, "RETI ", 1, DC_INSTRUCTION, kGroup8051, kInsReturn | kInsFixed | kInsSequenceEnd)                          \
    X(RL, "RL   ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                   \
    X(RLC, "RLC  ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                  \
    X(RR, "RR   ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                   \
    X(RRC, "RRC  ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                  \
    X(SETB, "SETB ", kSizeByDestination, DC_INSTRUCTION, kGroup8051, 0)                                                \
    X(SJMP, "SJMP ", 2, DC_INSTRUCTION, kGroup8051, kInsLabelJump | kInsFixed | kInsSequenceEnd)                       \
    X(SUBB, "SUBB ", kSizeBySource, DC_INSTRUCTION, kGroup8051, 0)                                                     \
    X(SWAP, "SWAP ", 1, DC_INSTRUCTION, kGroup8051, 0)                                                                 \
    X(XCH, "XCH  ", kSizeBySource, DC_INSTRUCTION, kGroup8051, 0)                                                      \
    X(XCHD, "XCHD ", 2, DC_INSTRUCTION, kGroup8051, kInsFixed)                                                         \
    X(XRL, "XRL  ", kSizeByLogic, DC_INSTRUCTION, kGroup8051, 0)                                                       \
    X(DB, "DB   ", 1, DC_INSTRUCTION, kGroupData, kInsFixed | kInsSequenceEnd)                                         \
    X(DW, "DW   ", 2, DC_INSTRUCTION, kGroupData, kInsFixed | kInsSequenceEnd)                                         \
    X(INT, "INT  ", 0, DC_PSEUDO, kGroupData, kInsBookkeeping | kInsFixed | kInsSequenceEnd)                           \
    X(USING, "USING", 0, DC_PSEUDO, kGroupData, kInsBookkeeping | kInsFixed | kInsSequenceEnd)                         \
    X(BLOCK, "BLOCK", 0, DC_PSEUDO, kGroupData, kInsBookkeeping)                                                       \
    X(XDJNZ, "xDJNZ", 7, DC_INSTRUCTION, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                 \
    X(XJB, "xJB  ", 6, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                         \
    X(XJBC, "xJBC ", 6, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(XJC, "xJC  ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                         \
    X(XJNB, "xJNB ", 6, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(XJNC, "xJNC ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(XJNZ, "xJNZ ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(XJMP, "xJMP ", 3, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(XJZ, "xJZ  ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                         \
    X(XJNE, "xJNE ", 7, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(XJLE, "xJLE ", 7, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(XJGE, "xJGE ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(XJGT, "xJGT ", 7, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(XJLT, "xJLT ", 5, DC_MACRO, kGroupJumpMacro, kInsLabelJump | kInsFixed | kInsSequenceEnd)                        \
    X(LINE, "LINE ", 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping)                                                      \
    X(ENTER, "ENTER", 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping)                                                     \
    X(LEAVE, "LEAVE", 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping)                                                     \
    X(LAB, "LAB  ", 0, DC_PSEUDO, kGroupPseudo, kInsFixed | kInsSequenceEnd)                                           \
    X(ADD8, "ADD8 ", kSizeBySource, DC_PSEUDO, kGroupPseudo, 0)                                                        \
    X(RASN, "RASN ", 0, DC_PSEUDO, kGroupPseudo, kInsBookkeeping)                                                      \
    X(TASM, "TASM ", 0, DC_PSEUDO, kGroupPseudo, kInsFixed | kInsSequenceEnd)                                          \
    X(SUB, "SUB  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0)                                                           \
    X(SLL, "SLL  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0)                                                           \
    X(SRA, "SRA  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0)                                                           \
    X(SRL, "SRL  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0)                                                           \
    X(MOVH, "MOVH ", kSizeWide, DC_INSTRUCTION, kGroup251, 0)                                                          \
    X(MOVS, "MOVS ", kSizeWide, DC_INSTRUCTION, kGroup251, 0)                                                          \
    X(MOVZ, "MOVZ ", kSizeWide, DC_INSTRUCTION, kGroup251, 0)                                                          \
    X(JSLE, "JSLE ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                             \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd)                                                \
    X(JSG, "JSG  ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                              \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd)                                                \
    X(JLE, "JLE  ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                              \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd)                                                \
    X(JG, "JG   ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                               \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd)                                                \
    X(JSL, "JSL  ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                              \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd)                                                \
    X(JSGE, "JSGE ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                             \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd)                                                \
    X(JE, "JE   ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                               \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd)                                                \
    X(JNE, "JNE  ", kSizeWide, DC_INSTRUCTION, kGroup251,                                                              \
      kInsLabelJump | kInsCompareJump251 | kInsFixed | kInsSequenceEnd)                                                \
    X(BSLE, "BSLE ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd) \
    X(BSG, "BSG  ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd)  \
    X(BLE, "BLE  ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd)  \
    X(BG, "BG   ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd)   \
    X(BSL, "BSL  ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd)  \
    X(BSGE, "BSGE ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd) \
    X(BE, "BE   ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd)   \
    X(BNE, "BNE  ", kSizeWide, DC_MACRO, kGroup251, kInsLabelJump | kInsBranchMacro251 | kInsFixed | kInsSequenceEnd)  \
    X(TRAP, "TRAP ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsFixed | kInsSequenceEnd)                                \
    X(EJMP, "EJMP ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd)                \
    X(ECALL, "ECALL", kSizeWide, DC_INSTRUCTION, kGroup251, kInsCall | kInsFixed)                                      \
    X(ERET, "ERET ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsReturn | kInsFixed)                                     \
    X(CMP, "CMP  ", kSizeWide, DC_INSTRUCTION, kGroup251, 0)                                                           \
    X(RJZ, "RJZ  ", kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd)                      \
    X(RJNZ, "RJNZ ", kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd)                     \
    X(RJC, "RJC  ", kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd)                      \
    X(RJNC, "RJNC ", kSizeWide, DC_PSEUDO, kGroup251, kInsLabelJump | kInsFixed | kInsSequenceEnd)                     \
    X(MOVB, "MOVB ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsFixed | kInsSequenceEnd)                                \
    X(JMPI, "JMPI ", kSizeWide, DC_INSTRUCTION, kGroup251, kInsOtherBranch | kInsFixed | kInsSequenceEnd)              \
    X(SYNC, "SYNC ", kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd)                                     \
    X(PUSHA, "PUSHA", kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd)                                    \
    X(POPA, "POPA ", kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd)                                     \
    X(DW_REL, "DW   ", kSizeWide, DC_PSEUDO, kGroup251, kInsFixed | kInsSequenceEnd)                                   \
    X(EMOV, "EMOV ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0)                                                     \
    X(MOVXW, "MOVXW", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0)                                                    \
    X(INC2, "INC2 ", kSizeWide, DC_PSEUDO, kGroupExtended, 0)                                                          \
    X(JNE_X, "JNE  ", kSizeWide, DC_PSEUDO, kGroupExtended, kInsOtherBranch | kInsFixed | kInsSequenceEnd)             \
    X(DEC2, "DEC2 ", kSizeWide, DC_PSEUDO, kGroupExtended, 0)                                                          \
    X(CMPW, "CMPW ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0)                                                     \
    X(JE_X, "JE   ", kSizeWide, DC_PSEUDO, kGroupExtended, kInsOtherBranch | kInsFixed | kInsSequenceEnd)              \
    X(JMPI_X, "JMPI ", kSizeWide, DC_PSEUDO, kGroupExtended, kInsOtherBranch | kInsFixed | kInsSequenceEnd)            \
    X(ADDW, "ADDW ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0)                                                     \
    X(SUBW, "SUBW ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0)                                                     \
    X(MOVE, "MOVE ", kSizeWide, DC_PSEUDO, kGroupExtended, 0)                                                          \
    X(MOVX_X, "MOVX ", kSizeWide, DC_INSTRUCTION, kGroupExtended, 0)                                                   \
    X(BNE_X, "BNE  ", kSizeWide, DC_MACRO, kGroupExtended, kInsLabelJump | kInsFixed | kInsSequenceEnd)                \
    X(BE_X, "BE   ", kSizeWide, DC_MACRO, kGroupExtended, kInsLabelJump | kInsFixed | kInsSequenceEnd)                 \
    X(CMPWX, "CMPWX", 0, DC_INSTRUCTION, kGroupExtended, 0)

enum Mnemonic : uint8_t {
#define TAMSK_MNEMONIC_NUMBER(name, text, size, dispatch, group, flags) MN_##name,
    TAMSK_INSTRUCTIONS(TAMSK_MNEMONIC_NUMBER)
#undef TAMSK_MNEMONIC_NUMBER
};

struct InstructionRow {
    char name[kMnemonicWidth];
    uint8_t size;
    DispatchClass dispatch;
    InstructionGroup group;
    uint16_t flags;
};

inline constexpr InstructionRow kInstructionTable[] = {
#define TAMSK_INSTRUCTION_ROW(name, text, size, dispatch, group, flags) {text, size, dispatch, group, flags},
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

// False for a number outside the table (kMnemonicNone, a deleted record's).
inline bool HasInstructionFlag(uint8_t mnemonic, uint16_t flag) {
    return mnemonic < kMnemonicCount && (kInstructionTable[mnemonic].flags & flag) != 0;
}
inline bool InInstructionGroup(uint8_t mnemonic, InstructionGroup group) {
    return mnemonic < kMnemonicCount && kInstructionTable[mnemonic].group == group;
}

inline bool IsJumpMacro(uint8_t mnemonic) { return InInstructionGroup(mnemonic, kGroupJumpMacro); }
inline bool IsBookkeepingMnemonic(uint8_t mnemonic) { return HasInstructionFlag(mnemonic, kInsBookkeeping); }
