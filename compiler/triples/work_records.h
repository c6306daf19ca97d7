// Byte layout of the intermediate work file: the 44-byte function header and the 53-byte
// triple and leaf records, little-endian, with operand references written as indices.
#pragma once
#include <cstdint>

#include "base/records.h"

// Names of the triple operators and type columns as the code generator's tables print them.
extern const char *const TripleOpName[TO_COUNT];
extern const char *const TypeColumnName[TC_COUNT];

// How many operand references of an operation are written as indices (0, 1 or 2).
uint8_t TripleOperandCount(const Triple &t);

// The work-file image of a triple or leaf; operations get their references as indices and the
// count in byte 36.
void PackTriple(const Triple &t, uint8_t out[kTripleRecordSize]);
void PackFuncHeader(const FuncHeader &h, uint8_t out[kFuncHeaderSize]);
void UnpackFuncHeader(const uint8_t in[kFuncHeaderSize], FuncHeader &h);

// Little-endian field access in a record image.
inline uint16_t Get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void Put16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
