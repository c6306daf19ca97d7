// Instruction records: one AsmRec per 8051 instruction or pseudo-instruction, shared by the code
// generator, the peephole and block optimisers, the encoders and the generated-code listing.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "target/instructions.h"

// Mnemonic numbers (enum Mnemonic, kMnemonicNone) and what they mean: the instruction table,
// target/instructions.h.

// ---------------------------------------------------------------------------------------------
// Operand kinds. 48..214 are registers and special-function registers (the listing's name
// table); 216 and above are symbolic and special operands. 1..45 never stand in a real
// instruction: they are the register-location codes of triples.
// ---------------------------------------------------------------------------------------------
enum OperandKind : uint8_t {
    OK_NONE = 0,
    OK_A = 48,
    OK_C = 49,
    OK_AB = 50,
    OK_DPTR = 51,
    OK_PC = 52,
    OK_AT_R0 = 53,
    OK_AT_R1 = 54,
    OK_AT_DPTR = 55,
    OK_AT_A_DPTR = 56,
    OK_AT_A_PC = 57,
    OK_AT_DPTR8 = 58,
    OK_AT_DPTR16 = 59,
    OK_AT_EPTR = 60,
    OK_AT_A_EPTR = 61,
    OK_WR0 = 64,          // WR0 .. WR30 at 64..79
    OK_R0 = 80,           // R0 .. R15 at 80..95
    OK_AT_WR0 = 96,       // @WR0 .. @WR30 at 96..111
    OK_AT_WR0_DISP = 112, // the same with a displacement, 112..127
    OK_PR0 = 128,
    OK_PR1 = 129,
    OK_DR0 = 133,
    OK_DR4 = 134,
    OK_R21 = 135,
    OK_AT_PR0 = 144,      // pointer-indirect kinds 144..159
    OK_AT_PR0_DISP = 160, // with a displacement, 160..175
    OK_AT_DPTR_X = 174,   // the second @DPTR kind of the extended core
    OK_ACC = 178,
    OK_B = 179,
    OK_PSW = 180,
    OK_DPH = 181,
    OK_DPL = 182,
    OK_OV = 183,
    OK_F0 = 184,
    OK_B7 = 185,
    OK_NOT_B7 = 186,
    OK_ARCON = 187,
    OK_MD0 = 188, // MD0 .. MD5 at 188..193
    OK_DPSEL = 194,
    OK_ACC0 = 195, // ACC.0 .. ACC.7 at 195..202
    OK_EA = 203,
    OK_DPL1 = 204,
    OK_DPH1 = 205,
    OK_DPS = 206,
    OK_PSW1 = 207,
    OK_PDN = 208,
    OK_AUXR1 = 209,
    OK_WMCON = 210,
    OK_DPX = 211,
    OK_DPCON = 212,
    OK_DPX1 = 213,
    OK_DPTC = 214,
    OK_AR0 = 216,           // AR0 .. AR7: R0..R7 by absolute address in the current bank
    OK_SYM_IMMEDIATE = 224, // "#" and a symbol's address
    OK_SYM_DIRECT = 225,    // direct address given by a symbol
    OK_IMMEDIATE = 226,     // immediate constant: value + offset
    OK_ABS_DIRECT = 227,    // absolute direct (or bit) address
    OK_LABEL = 228,         // numbered code label
    OK_NAMED_LABEL = 229,   // named label or code symbol
    OK_NOT_BIT = 230,
    OK_NOT_BIT2 = 231, // complemented bit
    OK_HIGH = 232,
    OK_LOW = 233,      // high or low byte of a symbol's address
    OK_RELATIVE = 234, // position relative to the instruction ("$ + n")
    OK_WORD0 = 235,
    OK_WORD2 = 236,
    OK_BYTE2 = 237,
    OK_MBYTE = 238,
    OK_REG_USE = 240,           // register use of a call: value = read, offset = modified
    OK_LABEL_TRANSPARENT = 242, // numbered label that register tracking looks through
    OK_LABEL_IMMEDIATE = 243,   // "#" and a numbered label
    OK_REG_MASK = 244,          // explicit register mask of a return or entry sequence
    OK_REG_USE_XPTR = 245,
    OK_REG_USE_IPTR = 246,
    OK_REG_USE_GPTR = 247, // as 240, by argument
    OK_ASM_TEXT = 248      // inline-assembly text reference
};

// The 80C251 names A, B and DPTR by their places in its register file: R11, R10 and DR56.
constexpr uint8_t kOperandR10 = OK_R0 + 10;
constexpr uint8_t kOperandR11 = OK_R0 + 11;
constexpr uint8_t kOperandDr56 = OK_PR0 + 14;
constexpr uint8_t kOperandAtDr56 = OK_AT_PR0 + 14;
constexpr uint8_t kOperandAtDr56Disp = OK_AT_PR0_DISP + 14; // @DR56+d

// True when v lies in lo..hi, both included (a stretch of operand kinds or register codes).
inline bool InRange(uint8_t v, uint8_t lo, uint8_t hi) { return v >= lo && v <= hi; }
// R0 .. R7: one of the current bank's registers by its name.
inline bool IsPlainRegister(uint8_t kind) { return InRange(kind, OK_R0, OK_R0 + 7); }
// AR0 .. AR7: one of the current bank's registers named by its absolute address.
inline bool IsAbsoluteRegister(uint8_t kind) { return kind >= OK_AR0 && kind <= OK_AR0 + 7; }

inline bool IsRegisterUseKind(uint8_t kind) {
    return kind == OK_REG_USE || (kind >= OK_REG_USE_XPTR && kind <= OK_REG_USE_GPTR);
}

// AsmOperand::flags.
constexpr uint8_t kOpndSfrByAddress = 0x01; // special-function register given by address
constexpr uint8_t kOpndTripleBit1 = 0x02;   // bit 1 of the source triple's flag byte
constexpr uint8_t kOpndNoMatch = 0x80;      // the encoder matched no pattern
// Set by the encoder: a word register that the instruction encodes as its byte address (CMPW,
// CMPWX); the SRC file then shows that address.
constexpr uint8_t kOpndWordRegByAddress = 0x04;

// AsmOperand::mode of a MOVB address: the block itself, listed without "@" (else the block the
// byte at the address points to).
constexpr uint8_t kOpndModeDirect = 1;

// AsmOperand::flags2.
constexpr uint8_t kOpnd2CommonLabel = 0x01; // common-code label "L?%04d"
constexpr uint8_t kOpnd2LeafFlag5 = 0x04;   // bit 5 of the leaf's last flag byte
constexpr uint8_t kOpnd2HighBit = 0x08;     // the bit address is above 383

// One operand slot of an instruction record.
struct AsmOperand {
    uint8_t kind;
    uint8_t indexReg;   // extended variant: kind of an index register appended ("@DPTR+R5")
    uint8_t flags;      // kOpnd* above
    uint8_t encClass;   // 0 from the code generator; the encoders' own
    uint8_t mspace;     // memory space of the addressed object (MemSpace)
    uint8_t sclass;     // storage class set by the OMF-51 encoder; a source byte on LINE, ENTER
    uint8_t mode;       // 1: direct MOVB operand, or an immediate printed "0FFFF%04XH"
    uint16_t value;     // constant, address, bit address, label number, mask or line, by kind
    uint16_t reference; // 0 absolute; kSegRefBit + segment; kExtRefBit + external id
    int16_t offset;
    const char *name;
    Symbol *symbol;
    uint16_t encWords[2]; // kept by the encoders
    uint8_t flags2;       // kOpnd2* above
    uint16_t highWord;    // bits 16..23 of a 24-bit absolute address (kind 227)
    uint16_t encWord;     // kept by the encoders
};

// AsmRec::encFlags.
constexpr uint8_t kEncEscaped = 0x08; // preceded by the 80C251 escape byte 0xA5
constexpr uint8_t kEncNoMatch = 0x80; // no encoding matched

// AsmRec::jumpForm of a span-dependent jump.
constexpr uint8_t kJumpShort = 0;
constexpr uint8_t kJumpFarAjmp = 1; // ends in AJMP
constexpr uint8_t kJumpFarLjmp = 2; // ends in LJMP

// AsmRec::flags. Some bits mean different things to different owners: each meaning has its name.
constexpr uint32_t kAsmEncoderScratch = 0x0001; // OMF-51 path
constexpr uint32_t kAsmSwitchDispatch = 0x0008; // test, jump or table of a switch dispatch
constexpr uint32_t kAsmNearOnly = 0x0008;       // extended encoder: a call or jump keeps its 16-bit form
constexpr uint32_t kAsmNotMovable = 0x0010;     // register masks: may not be moved
constexpr uint32_t kAsmFactorMark = 0x0010;     // block optimiser and factoring: their mark
constexpr uint32_t kAsmModuleCall = 0x0020;     // call of a function defined in this module
constexpr uint32_t kAsmFactorPlus = 0x0040;
constexpr uint32_t kAsmFactorOwn = 0x0080;
constexpr uint32_t kAsmSequenceBoundary = 0x0200; // register masks: ends a factorable sequence
constexpr uint32_t kAsmRuntimeCall = 0x0200;      // call of a runtime routine (extended writer)
constexpr uint32_t kAsmCalleeUnknown = 0x0400;    // callee's register use not available
constexpr uint32_t kAsmRuntimeFlag2 = 0x0800;     // extended writer's call flag value 2
constexpr uint32_t kAsmOnePathOnly = 0x1000;      // runs on one path of a local branch only
constexpr uint32_t kAsmFactorMarks = 0xE000;
// Dead-instruction removal: the instruction reads DPTR, which is not live after it.
constexpr uint32_t kAsmDptrDeadAfter = 0x4000;
constexpr uint32_t kAsmAccByAddress = 0x8000; // peephole: an operand named A by direct address 0E0H

// One instruction or pseudo-instruction.
struct AsmRec {
    AsmRec *next;
    AsmRec *prev;
    uint8_t size;     // encoded length; 0 for pseudo-instructions
    uint8_t mnemonic; // Mnemonic; kMnemonicNone
    bool deleted;     // a listed record that an optimiser deleted: it stays in its list, and nothing
                      // encodes, lists or matches it (MarkDeleted, IsDeleted)
    uint32_t address; // code offset in its segment
    AsmOperand op[3]; // destination first
    uint8_t opcode;   // first code byte chosen by the encoder
    uint8_t encFlags; // kEnc* above
    uint8_t relocCount;
    uint8_t jumpForm; // kJump* above
    uint32_t flags;   // kAsm* above
    // Owned by the instruction-level optimisers; the code generator clears them.
    AsmRec *optLinks[3];
    uint16_t serial;
    uint16_t optWords[2];
    uint32_t optLongs[2];
    uint16_t line; // source line current when the record was started
};

inline bool IsDeleted(const AsmRec &rec) { return rec.deleted; }
inline void ClearOperand(AsmOperand &op) { op = AsmOperand{}; }
inline void MarkDeleted(AsmRec &rec) { rec.deleted = true; }
