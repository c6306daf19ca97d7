// The OMF-51 object module format: record types, the framing of a record, segment and external
// ids, names, translator ids, the model byte, fixup types, reference kinds and register-mask kinds.
// The compiler's writer, the linker's reader and writer and the object-module tools take every
// record type and code from here; the extended format's record types are in omf2_format.h.
#pragma once
#include <cstddef>
#include <cstdint>

namespace omf51 {

// Record types. Records that carry segment or external ids come in a short form (one-byte ids) and
// a wide form (u16 ids, the odd type).
enum RecordType : uint8_t {
    kModuleHeader = 0x02,
    kModuleEnd = 0x04,
    kContent = 0x06,
    kContentWide = 0x07,
    kFixups = 0x08,
    kFixupsWide = 0x09,
    kSegmentDefs = 0x0E,
    kSegmentDefsWide = 0x0F,
    kScope = 0x10,
    kDebugItems = 0x12,
    kDebugItemsWide = 0x13,
    kPublicDefs = 0x16,
    kPublicDefsWide = 0x17,
    kExternalDefs = 0x18,
    kExternalDefsWide = 0x19,
    kTypeDefs = 0x20,
    kExtDebugItems = 0x22,
    kExtDebugItemsWide = 0x23,
    kSourceName = 0x24,
    kLibModuleLocations = 0x26,
    kLibModuleNames = 0x28,
    kLibDictionary = 0x2A,
    kLibHeader = 0x2C,
    kBankConfig = 0x2E,
    kTask = 0x30,
    kTaskWide = 0x33,
    kBrowseHeader = 0x60, // the browse records: 0x60 to 0x64
    kBrowseFile = 0x61,
    kBrowseName = 0x62,
    kBrowseNode = 0x63,
    kBrowseRefs = 0x64,
    kMakeInfo = 0x70,
    kRegisterMasks = 0x72,
    kLibExtModuleNames = 0xA8,
};

// Framing: type byte, u16 length (content + 1), content, checksum that makes the sum of all the
// record's bytes 0 modulo 256.
inline constexpr size_t kFrameHeaderSize = 3;
inline constexpr size_t kChecksumSize = 1;
inline constexpr uint32_t kMaxRecordLength = UINT16_MAX;
// A record of a list (definitions, debug items, content) is closed once its content passes this.
inline constexpr size_t kContentLimit = 65023;
// Segment and external ids in the wide form; the top two bits are always clear.
inline constexpr uint16_t kIdMask = 0x3FFF;
// A name is a length byte and at most this many characters.
inline constexpr size_t kMaxNameLength = 255;
// A type index above 255 is this byte followed by the index's high and low byte.
inline constexpr uint8_t kTypeIndexEscape = 0x1F;
// The make-information record begins with this byte.
inline constexpr uint8_t kMakeMarker = 0xFF;
// Library positions: file offset = block * kLibraryBlockSize + byte.
inline constexpr uint32_t kLibraryBlockSize = 128;

// Translator ids of a module header; an id below the assembler's is not an 8051 object module.
inline constexpr uint8_t kTranslatorAssembler = 0xFD;
inline constexpr uint8_t kTranslatorCompiler = 0xFE;
inline constexpr uint8_t kTranslatorLinker = 0xFF;
inline constexpr uint8_t kTranslatorFirst8051 = kTranslatorAssembler;
// The model byte of a compiler module's header: the memory model in its low three bits, and a
// mark for a module that uses floating point.
inline constexpr uint8_t kModelMask = 0x07;
inline constexpr uint8_t kModelFloat = 0x10;

// Fixup types: how a fixup's value is written into the content bytes at its location.
enum FixupType : uint8_t {
    kFixupLow = 0,           // low byte of the value
    kFixupByte = 1,          // an 8-bit address (DATA, or PDATA within its page)
    kFixupRelative = 2,      // a relative jump's displacement byte
    kFixupHigh = 3,          // high byte of the value
    kFixupWord = 4,          // a 16-bit address, high byte first
    kFixupInBlock = 5,       // AJMP/ACALL: opcode byte and low byte, 11 bits within the 2 KB block
    kFixupBit = 6,           // a bit address
    kFixupConvertedBit = 7,  // a byte address of the bit area and a bit number made a bit address
    kFixupRelativeWord = 8,  // a 16-bit displacement, high byte first
    kFixupSixBit = 9,        // the low six bits of the byte
    kFixupNegatedSixBit = 10 // the low six bits, negated
};

// What a fixup's reference id names.
enum ReferenceKind : uint8_t {
    kRefSegment = 0,     // a segment id: the combined segment of all modules (interrupt vectors)
    kRefSegmentPart = 1, // a segment id: this module's part of the segment
    kRefExternal = 2,    // an external id
};

// Register-mask entries: a function the module defines, or one it calls.
enum RegisterMaskKind : uint8_t { kMaskDefined = 0, kMaskCalled = 1 };

} // namespace omf51
