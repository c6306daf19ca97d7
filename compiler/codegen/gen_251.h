// The 80C251's register and pointer names that the table-1 handlers share (gen_251, the stores;
// gen_251_ops, the operations), as operand kinds.
#pragma once
#include <cstdint>

#include "codegen/asm_builder.h"

inline constexpr uint8_t kWr2Kind251 = OK_WR0 + 1;           // R2:R3, a generic pointer's address
inline constexpr uint8_t kWr4Kind251 = OK_WR0 + 2;           // R4:R5
inline constexpr uint8_t kWr6Kind251 = OK_WR0 + 3;           // R6:R7
inline constexpr uint8_t kAtDr0Kind251 = OK_AT_PR0;          // through the generic pointer R1:WR2
inline constexpr uint8_t kAtDr0DispKind251 = OK_AT_PR0_DISP; // the same with a displacement
inline constexpr uint8_t kAtDr56Kind251 = OK_AT_PR0 + 14;    // through DPTR
inline constexpr uint8_t kAtDr56DispKind251 = OK_AT_PR0_DISP + 14;
inline constexpr uint16_t kLowWordOffset251 = 2;     // a long's low word, after its high word
inline constexpr uint16_t kAddressWordOffset251 = 1; // a generic pointer's address, after its memory type

// The double-word register of a long held in R4..R7 (DR4) or R0..R3 (DR0); 0 for any other code.
inline uint8_t DwordRegister251(uint8_t code) {
    return code == LOC_R4TO7 ? kDr4Kind251 : code == LOC_R0TO3 ? kDr0Kind251 : uint8_t{0};
}
// The high and low word registers of a double-word register.
inline uint8_t HighWord251(uint8_t dword) { return dword == kDr4Kind251 ? kWr4Kind251 : uint8_t{OK_WR0}; }
inline uint8_t LowWord251(uint8_t dword) { return dword == kDr4Kind251 ? kWr6Kind251 : kWr2Kind251; }
// The double-word register that holds a long (or float) value v kept in its registers; 0 when
// none does.
uint8_t DwordRegOf251(const Triple *v);
// The word register that holds v (a value made in a register pair, or a register variable's read
// of one); 0 when none does.
uint8_t WordRegOf251(const Triple *v);
// A far variable's address as a generic pointer in R1:WR2 (its memory type, then its low 16
// bits), unless the left operand is that address already.
void PointDr0AtHdata(const Triple *var);

// Operands that leave their code to their one user (TripleGenState::deferred): an address step (a
// generic pointer in R1:WR2 plus a constant d) whose access reads and writes @DR0+d, and a long
// constant's VALUE that a long operation reads as its immediate. IsThroughDr0: the variable of the
// current access is reached through R1:WR2 (a generic pointer held there, or such a step).
// TakeDisplacement251: the d the current access takes over (0 when none), the step then taken.
// HasDeferredOperand251: the current triple has an operand left to it, not yet taken.
// MakeDeferredOperand251: that operand made now, where the triple's form does not take it over
// (ADD WR2,#d, for an offset MOV DPTR,#d as the offset routines take it; the constant moved into
// its double-word register).
// IsPointerInDr0: a generic-pointer value held in R1:WR2 (made there, or a register variable's
// read there), not pushed.
bool IsPointerInDr0(const Triple *v);
bool IsThroughDr0(const Triple *var);
uint16_t TakeDisplacement251();
bool HasDeferredOperand251();
void MakeDeferredOperand251();
// Before triple t: the internal error for an operand left to a user that came before t and did
// not take it (generated as part of another triple).
void CheckDeferredOperand251(const Triple &t);
