// Four-byte values and generic pointers in registers: where an operand sits, moving it into the
// argument registers of the long and float routines (first operand R4..R7, second R0..R3), the
// result moves, and the routine variant for the target's arithmetic unit.
#pragma once
#include <cstdint>

#include "codegen/asm_builder.h"
#include "target/core.h"

// Register groups of four-byte values (location codes).
constexpr uint8_t kGroupR4 = 36; // R4..R7
constexpr uint8_t kGroupR0 = 40; // R0..R3

// The register group a four-byte operand already sits in (kGroupR4, kGroupR0), else 0.
uint8_t LongGroupOf(const Triple *t);
// MOV R(first+3),byte 3 .. MOV R(first),byte 0 of v (group = kGroupR4 or kGroupR0).
void MoveLongTo(uint8_t group, const Triple *v);
// Copies one register group into the other, byte by byte.
void CopyLongGroup(uint8_t to, uint8_t from);
// Places the current triple's operands for a routine: left in R4..R7 and right in R0..R3, or,
// for a commutative operation, the other way round when that saves moves. True when the left
// operand ends in R4..R7.
bool PlaceLongArgs(bool commutative);
// The current triple's single operand into R4..R7.
void PlaceLongArg();
// A four-byte result that sits in `from` moved to the current triple's register group.
void FinishLongResult(uint8_t from);

// Variants of a routine for the arithmetic-unit controls and the function's MOD517 arithmetic
// unit; 0 where the routine has none.
struct RoutineVariants {
    uint16_t da = 0, f120 = 0, r515 = 0, m517 = 0;
    bool r515First = false; // the long shifts test MDU_R515 before MDU_F120
};
// CALL of the variant that the controls in force select (the first set control with a form, in
// the order MODDA, MDU_F120, MDU_R515, MOD517, or with MDU_R515 before MDU_F120).
void CallRoutineVariant(uint16_t plain, RoutineVariants variants = {});

// The registers of a generic pointer's low and memory-type bytes: R1 and R3 (the 80C251 modes
// exchange them); its high byte is R2.
inline uint8_t PtrLowReg() { return TargetCore().PointerInR1WR2() ? OK_R0 + 3 : OK_R0 + 1; }
inline uint8_t PtrTagReg() { return TargetCore().PointerInR1WR2() ? OK_R0 + 1 : OK_R0 + 3; }

// The memory-type byte of a generic pointer operand as the source of a MOV.
void LoadPtrTag(const Triple *p);
// The bytes of a generic pointer: the memory type, the high and the low byte of the address.
constexpr int kGenericPtrBytes = 3;
// Byte `which` of a generic pointer operand (0 the memory type, 1 high, 2 low) as a MOV source.
void LoadPtrByte(const Triple *p, int which);
