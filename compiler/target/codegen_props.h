// CodegenPropsTable: one property byte per cell of the code generator's dispatch table, read by
// the triple generator (operand forms), register assignment and the code-generation loop.
#pragma once
#include <cstdint>

#include "base/records.h"

// Operand-form bits read by the triple generator.
constexpr uint8_t kPropConstLeaf = 0x01;  // a constant may stay a leaf
constexpr uint8_t kPropDataLeaf = 0x02;   // a DATA variable may stay a leaf
constexpr uint8_t kPropOwnConv = 0x04;    // the consumer converts itself
constexpr uint8_t kPropAddrLeaf = 0x08;   // an object address may stay a leaf
constexpr uint8_t kPropDefaultLoc = 0x20; // read by register assignment
constexpr uint8_t kPropGenLoop = 0x40;    // read by the code-generation loop

constexpr int kPropColumns = TC_COUNT;
constexpr int kPropOperatorCells = static_cast<int>(TO_COUNT) * kPropColumns;
constexpr int kPropCastCells = kPropColumns * kPropColumns;
extern uint8_t CodegenPropsTable[kPropOperatorCells + kPropCastCells];

inline uint8_t CodegenProps(uint8_t op, uint8_t column) { return CodegenPropsTable[op * kPropColumns + column]; }
inline uint8_t CastProps(uint8_t to, uint8_t from) {
    return CodegenPropsTable[kPropOperatorCells + to * kPropColumns + from];
}

// ADD and SUB of LONG and ULONG: 0 in an 80C251 mode, else 0x63.
void SetLongProps();
// Under variable banking or the extended variant, LONG, ULONG and FLOAT constants are never
// stored directly.
void ClearConstStoreProps();
// Back to the built-in values (for tests).
void ResetCodegenProps();
