// What the memory-access handlers share: how the current triple's variable is reached (its
// space, the address set-up in R0 or DPTR), the byte moves through that address, and the
// runtime-routine forms of the generic-pointer accesses (their operands and results).
#pragma once
#include <cstdint>

#include "codegen/asm_builder.h"

// A reentrant-stack variable (frame-base leaf).
bool IsFrameLeaf(const Triple *t);
// A variable leaf: a symbol, a special function register or a reentrant-stack variable.
bool IsVariableLeaf(const Triple *t);
// An address already in the pointer register of its space (R0, or DPTR for XDATA).
bool IsAddressInPointer(const Triple *t, uint8_t space);
// A computed address in the pointer register of its space or in other registers.
bool IsPointerInRegister(const Triple *t, uint8_t space);
bool IsVariable(const Triple *t, uint8_t space);
// A left operand that is a generic pointer value in R1..R3.
bool IsGenericPointer(const Triple *t);
// A left operand that is an offset pointer already in DPTR or R0 (memory space 0).
bool IsOffsetPointer(const Triple *t);
// A far (HDATA) variable of the current triple, which is reached as a generic pointer that points
// at it does: its address is set up in the generic-pointer registers (`PointAtHdata`: memory
// type, high and low byte, unless the left operand is that address already) after the value
// the access needs is in place, then the generic-pointer form runs.
bool IsHdataVariable(const Triple *var);
// Byte k of a generic pointer in registers: memory type, high, low (R3, R2, R1; R1, R2, R3 in the
// 80C251 modes).
uint8_t PointerByteRegister(int k);
void PointAtHdata(const Triple *var);

// Where the current triple's variable is reached (a memory-space code).
uint8_t AccessSpace();
// The address set-up before an access: R0 for IDATA and PDATA, DPTR for XDATA; true for DATA.
// False for a variable this space cannot reach.
bool SetUpAddress(const Triple *var, uint8_t space);
// The byte at the set-up address into A, A into it, and the address stepped to the next byte.
void ReadIndirect(uint8_t space);
void WriteIndirect(uint8_t space);
void StepAddress(const Triple *var, uint8_t space);

// Error C183 for a store or step of a CODE variable.
void Unmodifiable();
// The value's byte k of `width` into A (k = 0 the most significant).
void ValueByteToA(const Triple *v, int width, int k);
// The word addend as the runtime routines take it: high byte in A, low byte in B.
void AddendToAB(const Triple *v);
// DPTR := the address of byte `at` of an XDATA variable, and the word addend into A and B; an
// addend read through DPTR is read first, before DPTR is taken. False for a variable that cannot
// be reached so (the caller reports it): byte `at` > 0 of anything but a variable leaf, or, with an
// addend read through DPTR, a reentrant-stack variable (whose address set-up takes A) or an
// address held in DPTR itself.
bool XdataAddressAndAddend(const Triple *var, int at, const Triple *v);
// Where the result of a load through a runtime routine arrives: A (byte), A high and B low
// (word), R4..R7 (long; R0..R3 from the routines' "0" forms), R3/R2/R1 (generic pointer); moved on
// into the result registers.
void TakeRoutineResult(int width);
// A load that also steps the variable by the right operand's constant: the old value
// (kSpacePostAdd) or the new one (kSpacePreAdd) is the result.
bool IsSteppedLoad();
// Whether the current stepped load's value takes the registers of the register variable it
// steps. The register rounds give them to it only where the variable dies, so a post-step's value
// is the variable as it stands (the step is dead) and a pre-step steps the registers in place;
// the value is then placed. Error 253 for a value that takes only some of them.
bool SharesSteppedVariable();
