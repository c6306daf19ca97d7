// Accumulator steps shared by the byte and word operator handlers: an operand's byte into A or
// into an instruction, the result byte out of A, and the tests that pick the in-place forms.
#pragma once
#include <cstdint>
#include <functional>

#include "codegen/asm_builder.h"

// Which byte of a value: the only byte of a char, or the high or low byte of a word.
enum class Part : uint8_t { Only, High, Low };
// The shift operators: left, right (unsigned) and right keeping the sign.
enum class Shift { Left, Right, RightSigned };
// The bits of a byte and of a word; the sign bit, which XRL flips so that a signed compare runs
// unsigned.
constexpr int kByteBits = 8;
constexpr int kWordBits = 16;
constexpr uint8_t kSignFlip = 0x80;

// True for a value pushed for its consumer, which pops it itself (high byte first).
bool IsPushedForUse(const Triple *v);
// True for a value reached through a pointer register (it is read from memory at each use).
bool IsThroughPointer(const Triple *v);
// A value read through R0 (a DATA or PDATA byte at the address R0 holds).
bool IsThroughR0(const Triple *v);
// A value read through DPTR (an XDATA or CODE byte at the address DPTR holds).
bool IsThroughDptr(const Triple *v);
// A value read through a pointer register by MOVX or MOVC, which read into A only.
bool IsThroughPointerIntoA(const Triple *v);
// The byte of v as the operand under the cursor; a value reached through a pointer register
// has its register set up first and is read as @R0, @R1 (false for @DPTR, which needs A).
bool LoadPart(const Triple *v, Part part);
// Points the register `reg` (DPTR, R0 or R1) that holds the address computed by `address` at
// byte `offset` of its object: INC steps, the DPTR decrement, or an addition through A (A kept).
void MovePointer(const Triple *address, uint8_t reg, int offset);
// MOV A,byte of v; POP ACC for a value pushed for this use; MOVX/MOVC through a pointer.
void LoadAccPart(const Triple *v, Part part);
// MOV kind,byte of v; a value reached through a pointer register that an instruction cannot
// name (@DPTR, MOVX) comes through A.
void MovePartTo(uint8_t kind, const Triple *v, Part part);
// m A,byte of v (the value brought to B first when it is reached through DPTR).
void AccOpPart(uint8_t mnemonic, const Triple *v, Part part);
// The current triple's result byte as the operand under the cursor: its register, or, when the
// value is computed into the next triple's variable (code 25), that variable (the next triple is
// then consumed). False when the value is not needed (codes 24 and 47).
bool LoadResultPart(Part part);
// MOV result byte,A; a result computed straight into the STORE that follows (codes 34 and 35)
// goes from A into its variable through R0 or DPTR, and the STORE is consumed.
void StoreAccPart(Part part);
// The current triple takes its operands exchanged (code 35): its handler reads them swapped.
bool OperandsExchanged();
// The operands as the handler reads them: exchanged when register assignment chose so.
inline const Triple *LeftOperand() { return OperandsExchanged() ? Gen().current.right : Gen().current.left; }
inline const Triple *RightOperand() { return OperandsExchanged() ? Gen().current.left : Gen().current.right; }
// x = x op y: the current triple's value goes straight into the variable that is its left operand.
bool IsInPlaceLeft();
// The same into a directly addressed variable (ANL x,#c and the like need a direct operand).
bool IsInPlaceDirect();
// The constant of a leaf, as a byte or word; false for other operands.
bool ConstOf(const Triple *v, uint16_t &value);
// A word whose high byte is zero: a constant below 256 or an unsigned char widened to int. A
// signed char widened to int is not: its high byte is the sign.
bool IsByteSizedOperand(const Triple *v);
// One instruction `m first,#value`.
void EmitImm(uint8_t mnemonic, uint8_t first, uint16_t value);
// A new numbered label, its definition, and a jump to it.
uint16_t NewCodeLabel();
void DefineLabel(uint16_t label);
void JumpTo(uint8_t mnemonic, uint16_t label);
// The loop on R0, which holds the count: `label: step; DJNZ R0,label`. A count that is not a
// constant is incremented first and the loop entered at its DJNZ, so that a count of 0 runs the
// step no time.
void CountedLoopOnR0(bool constantCount, const std::function<void()> &step);
// Compare codes left for the conditional jump (kept by the jump handler).
constexpr uint8_t kCompareBorrowClear = 0;  // CLR C before SUBB
constexpr uint8_t kCompareBorrowSet = 1;    // SETB C before SUBB
constexpr uint8_t kCompareSwappedClear = 3; // the long compare routine given its operands swapped, C clear
constexpr uint8_t kCompareSwappedSet = 4;   // the same with C set
constexpr uint8_t kCompareSigned251 = 5;    // the 80C251's CMP: signed relations in the flags
constexpr uint8_t kCompareWordEqual = 6;    // the 80C251's unsigned CMP, the extended variant's CMPW
// The carry before an ordered subtraction: SETB C for JLE and JGT, else CLR C.
void SetCompareCarry();
// An and-operation that only feeds a bit test (result code 24): its handler loads the byte that
// holds the bit into A and keeps no value of its own.
bool IsBitTestAnd(const Triple *v);
// The bit of A that such an and tests (its single-bit mask of `width` bits, taken within the byte
// loaded), or -1 for any other operand.
int TestedAccBit(const Triple *v, int width);
// A compare of an and-operation that only tests one bit of A (x & 8) == 0, fused with its
// equality jump into JB/JNB ACC.k; false when the compare is not of that form.
bool GenBitTestJump(int width);
// C := the value of a bit operand: an operation's value (in C already), a constant, a bit
// variable or parameter.
void LoadCarry(const Triple *t);
// A compare whose test a DJNZ before it has taken over: clears the mark and consumes the jump.
bool TakeSkippedCompare();
// A word into the pair R(first), R(first + 1) (a location code), unless it is there.
void MoveToPair(const Triple *v, uint8_t first);
// The first word operand into R6/R7 and the second into R4/R5, as the int routines take them.
void PlaceIntArgs(const Triple *first, const Triple *second);
// The word in the pair R(first) into the current triple's result, unless it is there.
void StorePair(uint8_t first);
// xJNE A,byte of v to the next triple's label (span-dependent: the object output picks CJNE
// with or without a long jump by the distance).
void JumpIfAccDiffers(const Triple *v, Part part);
// The next triple (the jump) is generated with this one.
void ConsumeJump();
// A compare with a nonzero constant, followed by a jump on not equal, of a value computed into
// registers (above level 5): the register itself is compared (CJNE Rn,#c).
bool IsRegisterCompare(const Triple *l, const Triple *r);
// xJNE byte of l,#value to the next triple's label.
void JumpIfDiffers(const Triple *l, Part part, uint8_t value);
