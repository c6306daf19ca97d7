// Operator sets of the back end over the intermediate code: jumps, labels, the operations that
// stay when their value is unused, and the operand counts.
#pragma once
#include <cstdint>

#include "base/records.h"

inline bool IsConditionalJump(uint8_t op) { return op >= TO_JEQ && op <= TO_JLT; }
inline bool IsEqualityJump(uint8_t op) { return op == TO_JEQ || op == TO_JNE; }
inline bool IsJump(uint8_t op) { return op >= TO_GOTO && op <= TO_JLT; }
inline bool IsLabel(uint8_t op) { return op == TO_LABEL || op == TO_ULABEL; }
inline bool IsRemoved(const Triple &t) { return t.kind == 0; }
inline bool IsOperation(const Triple *t) { return t && t->kind == kTripleKindOp; }
inline bool IsLeaf(const Triple *t) { return t && t->kind == kTripleKindLeaf; }
inline bool IsConstLeaf(const Triple *t) { return IsLeaf(t) && t->op == LC_CONST; }
inline bool IsByteColumn(uint8_t c) { return c == TC_CHAR || c == TC_UCHAR || c == TC_OFFS1; }
// The 16-bit offset and segment reference of a symbol leaf (its right field).
inline uint16_t LeafOffset(const Triple &t) { return static_cast<uint16_t>(t.rdata); }
inline uint16_t LeafSegmentRef(const Triple &t) { return static_cast<uint16_t>(t.rdata >> 16); }
// The value of a constant leaf as the code reads it: a byte constant's low byte, else its low 16
// bits, plus the leaf's offset. False for any other triple.
inline bool SmallConstOf(const Triple *t, uint16_t &value) {
    if (!IsConstLeaf(t)) return false;
    const bool byte = t->column == TC_CHAR || t->column == TC_UCHAR;
    value = static_cast<uint16_t>((byte ? t->ConstBits() & 0xFF : t->ConstBits() & 0xFFFF) + LeafOffset(*t));
    return true;
}
// The number of the one bit set in a mask of `width` bits, or -1 when the mask is not one bit.
inline int SingleBitOf(uint16_t mask, int width) {
    for (int k = 0; k < width; ++k)
        if (mask == (1u << k)) return k;
    return -1;
}
inline void Remove(Triple &t) { t.kind = 0; }
// A removed operand comes back as an operation or a leaf, by its index.
inline void Revive(Triple &t) { t.kind = (t.index & 0x8000) ? kTripleKindLeaf : kTripleKindOp; }

// A LOAD or RDSFR that also steps its variable (kSpacePostAdd, kSpacePreAdd: base/records.h).
inline bool AddsInPlace(const Triple &t) { return t.space >= kSpacePostAdd; }
// The memory space in a triple's space byte, and what an ADDTO keeps of a LOAD's.
constexpr uint8_t kSpaceBits = 0x1F, kAddToSpaceBits = 0x0F;
inline uint8_t SpaceOf(const Triple &t) { return t.space & kSpaceBits; }

// Triple flags (byte 37).
constexpr uint8_t kTripleVolatile = 0x02;
constexpr uint8_t kLeafRegisterCandidate = 0x04;   // an automatic scalar that may live in a register
constexpr uint8_t kLeafArray = 0x08;               // the address of an array (of scalars)
constexpr uint8_t kRegParmRegisterVariable = 0x04; // REGPARM: a register variable
constexpr uint8_t kRegParmTransfer = 0x10;         // REGPARM: an outgoing parameter
constexpr uint8_t kRegParmIncoming = 0x20;         // REGPARM: an incoming register parameter
constexpr uint8_t kRegParmOnStack = 0x30;          // REGPARM: an argument on the reentrant stack
// A read of a volatile object or of a special function register: it stays where nobody uses its
// value (`x;`, `SBUF;`), as the read itself may be what the program wants (a flag cleared).
inline bool IsVolatileRead(const Triple &t) {
    return (t.op == TO_LOAD || t.op == TO_RDSFR) && (t.flags & kTripleVolatile) != 0;
}
// A register variable: a REGPARM made from a variable's first STORE, or an entry slot that holds
// the variable's value at function entry. Its value field is the end of the variable's range.
inline bool IsRegisterVariable(const Triple &t) {
    return t.kind == kTripleKindOp &&
           ((t.op == TO_REGPARM && (t.flags & kRegParmRegisterVariable)) || t.op == TO_REGVAR);
}
inline bool IsRegisterVariable(const Triple *t) { return t && IsRegisterVariable(*t); }
// An incoming register parameter: its left operand names the parameter's home and its right
// operand chains the parameter before it; neither is a read of a value.
inline bool IsIncomingRegisterParam(const Triple &t) {
    return t.kind == kTripleKindOp && t.op == TO_REGPARM && (t.flags & kRegParmOnStack) == kRegParmIncoming;
}
// The intrinsic code of the block fill that a counting loop becomes (INTRINSIC and its PARMs).
constexpr uint16_t kIntrinsicBlockFill = 1;
// SWITCH: the dispatch form that the register rounds chose (ChooseSwitchForm), in its space byte;
// none of them: the case-table routine (?C?CCASE, ?C?ICASE, ?C?LCASE).
constexpr uint8_t kSwitchSharedLow = 0x01;    // int cases share the low byte: tested once, the high byte dispatched
constexpr uint8_t kSwitchSharedHigh = 0x02;   // int cases share the high byte: tested once, the low byte dispatched
constexpr uint8_t kSwitchCompareChain = 0x04; // compare the cases one by one
constexpr uint8_t kSwitchJumpTable = 0x08;    // jump through a table
constexpr uint8_t kSwitchFormBits = 0x0F;
// CASE flags2: the case lies in a range that one test covers (its last value is the CASE's
// RangeLast); the case is tested on its own before the jump table.
constexpr uint8_t kCaseInRange = 0x01;
constexpr uint8_t kCaseTestedBefore = 0x02;
// flags2 (byte 49) marks of the back end.
constexpr uint8_t kFlags2Multiply16 = 0x04; // MUL of ULONG with two 16-bit operands (80C51MX: ADD..XOR)
constexpr uint8_t kFlags2Coalesced = 0x08;  // XDATA access stepped from its run's base
constexpr uint8_t kFlags2InRegister = 0x20; // REGPARM that arrived in its register: no location
constexpr uint8_t kFlags2UseDptr = 0x40;    // the value is to use DPTR
constexpr uint8_t kFlags2UseR0 = 0x80;      // the value is to use R0
// flags3 (byte 50) and flags4 (byte 51).
constexpr uint8_t kFlags3WideStored = 0x80; // a 32-bit value that a STORE takes
constexpr uint8_t kFlags4HadDptr = 0x01;    // had DPTR as a location before the final sweep
// flags3 bits 1..2 of FENTRY, FEXIT and the FRAMEs that make and release the function's own frame:
// the return-stack kind (ReturnStackKind) whose routines these take on (RET_XSTK, RET_PSTK).
constexpr uint8_t kFlags3ReturnStackShift = 1, kFlags3ReturnStackBits = 0x06;
inline uint8_t ReturnStackOf(const Triple &t) {
    return static_cast<uint8_t>((t.flags3 & kFlags3ReturnStackBits) >> kFlags3ReturnStackShift);
}
inline void SetReturnStack(Triple &t, uint8_t kind) {
    t.flags3 = static_cast<uint8_t>((t.flags3 & ~kFlags3ReturnStackBits) |
                                    ((kind << kFlags3ReturnStackShift) & kFlags3ReturnStackBits));
}
// The value of the FRAME that makes the function's own frame at its entry, and of the one that
// releases it at its exit (the back end fills in their amounts from the function header).
constexpr uint16_t kFrameEntry = 1, kFrameExit = 2;
// flags3 of a leaf whose operand is named by text (`lref` holds the name).
constexpr uint8_t kLeafNamedByText = 0x01;
inline const char *OperandName(const Triple &leaf) {
    return (leaf.flags3 & kLeafNamedByText) ? static_cast<const char *>(leaf.lref) : nullptr;
}

// JEQ<->JNE, JLE<->JGT, JGE<->JLT; GOTO stays.
uint8_t InverseJump(uint8_t op);
// Operations that stay even when their value is not used.
bool KeptWhenUnused(uint8_t op);
// How many of an operation's left and right fields link operands (0, 1 or 2): the links that the
// work file writes as indices (PackTriple) and the optimiser's use counts follow. A jump or CASE
// names its label by number and links none: the optimiser's jump resolution links the label later.
uint8_t OperandLinkCount(const Triple &t);

// How many operands an operation reads as values (value numbering, common subexpressions, the code
// generator). It is the link count but where a link only chains (the PARM before, the arm that a
// VALUE joins, an intrinsic's last PARM), where the value is already in place (computed into its
// STORE, an argument on the reentrant stack), and for the block fill, which also reads the control
// variable in its right field.
uint8_t OperandCount(const Triple &t);
