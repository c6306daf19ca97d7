// Byte layout of the intermediate work file: the 44-byte function header and the 53-byte
// triple and leaf records, little-endian, with operand references written as indices and
// records (Symbols, texts, symbol lists) as handles of the record store. The writer packs by
// these offsets and the reader (work_reader.h) unpacks by them.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "base/work_files.h"

// Offsets in a triple or leaf record.
namespace TripleAt {
constexpr unsigned kKind = 0, kOp = 1, kColumn = 2, kSpace = 3, kIndex = 4, kAux = 6, kAux2 = 8, kAux3 = 12,
                   kSymbol = 20, kLeft = 24, kRight = 28, kValue = 32, kReg = 34, kCount = 36, kFlags = 37, kFile = 42,
                   kSize = 46, kFlags2 = 49, kFlags3 = 50, kFlags4 = 51;
// Two 16-bit data words in the left and right fields.
constexpr unsigned kLeftHigh = 26, kRightHigh = 30;
} // namespace TripleAt

// Offsets in the function header.
namespace HeaderAt {
constexpr unsigned kFunction = 0, kTripleCount = 4, kLeafCount = 6, kBank = 8, kInterrupt = 9, kDptrMode = 10,
                   kReentrant = 11, kLocalSize = 12, kTypeSize = 14, kBitSize = 16, kOptionBytes = 18, kOptimize = 19,
                   kEepromFlags = 23, kGdJump = 32, kFlagWord = 36, kSymbolWord = 40;
} // namespace HeaderAt

// Bits of the function header's flag word (HeaderAt::kFlagWord): the function's own switches,
// which the back end restores for it, and whether the function is browsed.
namespace HeaderFlag {
constexpr uint32_t kModDa = 1u << 0, kModAb2 = 1u << 1, kNoLines = 1u << 2, kBrowsed = 1u << 3, kModC2 = 1u << 4,
                   kModH2 = 1u << 5, kMduF120 = 1u << 6, kMduR515 = 1u << 7, kStubs = 1u << 8, kBse = 1u << 9;
// The bits each function writes; the others keep what the function before left.
constexpr uint32_t kWritten = 0x3FF;
} // namespace HeaderFlag

// An operand index with this bit names a leaf (its number in the low 15 bits).
constexpr uint16_t kLeafIndexBit = 0x8000;

// Names of the triple operators and type columns as the code generator's tables print them.
extern const char *const TripleOpName[TO_COUNT];
extern const char *const TypeColumnName[TC_COUNT];

// Whether bytes 24-27 of the record hold a record handle (a Symbol, text or symbol list) rather
// than data or an operand: the symbol and string leaves, ULABEL, BLOCK and ASM.
bool LeftHoldsRecord(const Triple &t);

// The work-file image of a triple or leaf; operations get their operand links as indices and their
// count (OperandLinkCount, triples/triple_sets.h) in byte 36.
void PackTriple(const Triple &t, uint8_t out[kTripleRecordSize]);
void PackFuncHeader(const FuncHeader &h, uint8_t out[kFuncHeaderSize]);
void UnpackFuncHeader(const uint8_t in[kFuncHeaderSize], FuncHeader &h);
