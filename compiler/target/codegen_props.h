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

// The operator property word of an operation: the operand choices register assignment may make
// for it and the peephole's per-triple flag. Its bits that the compiler reads:
constexpr uint16_t kOperandsExchangeable = 0x01; // the operation may take its operands swapped
constexpr uint16_t kResultIntoStore = 0x40;      // its result may go straight into its STORE's variable
constexpr uint16_t kAccTransferStore = 0x100;    // a stored word may pass through A exchanged
// By operator and the class of the triple's column (for CONV by target column and source class);
// 0 for the columns without a class (VOID, OFFS, STRU). Under the 80C251 modes a 16-bit shift has none.
uint16_t OperandProperties(const Triple &t);

// ADD and SUB of LONG and ULONG: 0 in an 80C251 mode, else 0x63.
void SetLongProps();
// Under variable banking or the extended variant, LONG, ULONG and FLOAT constants are never
// stored directly.
void ClearConstStoreProps();
// Back to the built-in values (for tests).
void ResetCodegenProps();
