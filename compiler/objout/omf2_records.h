// The extended object format (OMF2) as tamsk writes it for the 80C251 modes, the extended
// variant and the controls that ask for it: the field values it writes; the record types, memory
// and user classes, bit flags and descriptor codes are the format's (omf2_format.h).
// Its records are framed like OMF-51 records (omf51::RecordBuffer); every 32-bit offset, address
// or size follows a flag byte that marks a bit address or bit size.
#pragma once
#include <cstddef>
#include <cstdint>

#include "objout/omf51_records.h"
#include "omf2_format.h"

namespace omf2 {

// Content record: u16 code-object number, u16 segment, a 0 byte, flag and u32 offset.
constexpr size_t kContentHeaderLength = 10;

// The user's name of a memory class (USERCLASS), or null when the class keeps its own.
const char *UserClassName(uint16_t memoryClass);

// Fixup types of the 12-byte fixup items; a field is one fixup byte and zero bytes up to its
// width, which the linker fills. Types 0..7 mean what they mean in OMF-51.
enum FixupType : uint8_t {
    FT_LOW_BYTE = 0,
    FT_IMM8 = 1,
    FT_HIGH_BYTE = 3,
    FT_IMM16 = 4,  // high byte first
    FT_PAGE11 = 5, // ACALL/AJMP: opcode byte and the next byte
    FT_BIT = 6,
    FT_CONVERTED_BIT = 7,
    FT_ADDR24 = 8,     // high byte first
    FT_DIR8 = 9,       // 8-bit direct data address
    FT_DIR16 = 10,     // 16-bit direct data address, high byte first
    FT_MBYTE = 12,     // byte selects of an address: its memory-type byte,
    FT_WORD0 = 13,     // its low word,
    FT_WORD2 = 14,     // its high word,
    FT_BYTE2 = 17,     // its byte 2
    FT_CODE16 = 19,    // LCALL/LJMP code address
    FT_DWORD_REG = 22, // register byte of MOV DRk,#data; the two immediate bytes follow as zeros
    FT_PAGE19 = 24,    // ACALL/AJMP of the contiguous ROM modes: opcode byte and two bytes
    FT_CODE24 = 25,    // far call and jump
    FT_IMM24 = 26      // MOV DPTR,#data of the contiguous ROM modes
};

// A 32-bit field with its flag byte.
inline void FlaggedDword(omf51::RecordBuffer &record, uint32_t value, BitFlag flag) {
    record.Byte(flag);
    record.Dword(value);
}

// Segment definition: attributes and alignment codes.
constexpr uint8_t kSegAttrPlain = 0x02;
constexpr uint8_t kSegAttrBit = 0x01;
constexpr uint8_t kSegAttrInterrupt = 0x42;
enum Alignment : uint8_t {
    AL_ABSOLUTE = 1,
    AL_INPAGE = 2,
    AL_INBLOCK = 3,
    AL_FAR = 4, // HDATA, far constants, ECODE
    AL_BITADDRESSABLE = 5,
    AL_UNIT = 6
};

// Type indexes an entry takes when its symbol has no type record.
constexpr uint16_t kTypeIndexNone = 0;
constexpr uint16_t kTypeIndexBit = 1;
constexpr uint16_t kTypeIndexCode = 10;
constexpr uint16_t kTypeIndexData = 14;
// Type index of a debug symbol without DEBUG.
constexpr uint16_t kTypeIndexUndescribed = 11;

// Fields of the type-definition descriptors (omf2::TypeDescriptor): the struct descriptor's kind.
constexpr uint8_t kStructKindStruct = 1;
constexpr uint8_t kStructKindUnion = 2;
constexpr uint32_t kArrayCountOpen = 0xFFFFFFFF; // a dimension declared without a count
// Function descriptor: its attribute byte holds (register bank + 1) & 3, the reentrant mark and a
// bit that is always set; the fixed word before the return type.
constexpr uint8_t kFunctionBankMask = 0x03;
constexpr uint8_t kFunctionReentrant = 0x04;
constexpr uint8_t kFunctionAlways = 0x08;
constexpr uint16_t kFunctionFixedWord = 5;
// Bit field descriptor: the base word by the base size code (bits 15..12 of the field's code).
constexpr uint16_t kBitFieldBase[] = {3, 5, 7};
// SFR and absolute-bit symbols: the kind word and the longest name.
constexpr uint16_t kSfrSymbolKind = 2;
constexpr size_t kMaxSfrNameLength = 40;

// Module information: memory model codes, target flags and fixed bytes.
constexpr uint8_t kModelCodeBase = 2; // SMALL 2, COMPACT 3, LARGE 4
constexpr uint8_t kTarget251Source = 0x02;
constexpr uint8_t kTargetIntrFrame = 0x04;
constexpr uint8_t kTargetIntrFrame4 = 0x08;
constexpr uint8_t kTarget8051 = 0x20;
constexpr uint8_t kTargetContiguous = 0x30;
constexpr uint8_t kTargetMx = 0x10;
constexpr uint8_t kTargetMxHuge = 0x50;
constexpr uint8_t kTargetMx51p = 0x60;
constexpr uint8_t kTargetMx51pHuge = 0x70;
constexpr uint8_t kInfoFloatUsed = 2;
constexpr uint8_t kInfoLastByte = 1;

// Register masks (make information): the mapping of the 16-bit function mask; the entry kinds
// are OMF-51's (omf51::RegisterMaskKind).
constexpr uint32_t kMaskUnknown = 0xFFFFFFFF; // from a mask of 0 or 0xFFFF
constexpr uint32_t kMaskEmpty = 0x80000000;
constexpr uint32_t kMaskValid = 0x08000000;
// The 32-bit register mask of a function's 16-bit mask.
uint32_t RegisterMask32(uint16_t mask);

} // namespace omf2
