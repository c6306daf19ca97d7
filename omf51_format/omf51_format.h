// The OMF-51 object module format: record types, the framing of a record, segment and external
// ids, names, translator ids, the model byte, memory types, the segment type byte and relocation
// types, scope block types, debug item kinds, descriptor codes, make-file kinds, fixup types,
// reference kinds and register-mask kinds. The compiler's writer, the linker's reader and writer
// and the object-module tools take every record type and code from here; the extended format's
// are in omf2_format.h.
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
// The highest segment or external id of a module: readers index tables of kMaxId + 1 ids.
inline constexpr uint16_t kMaxId = 8191;
// A name is a length byte and at most this many characters.
inline constexpr size_t kMaxNameLength = 255;
// A type index above 255 is this byte followed by the index's high and low byte.
inline constexpr uint8_t kTypeIndexEscape = 0x1F;
// The make-information record begins with this byte, then the invocation text: a name, or the
// long form, kLongTextMarker, a u16 length and the characters.
inline constexpr uint8_t kMakeMarker = 0xFF;
inline constexpr uint8_t kLongTextMarker = 0;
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
// The memory models the low three bits name, by name: the compiler's controls, and the
// "$MODEL(name[,FLOAT])" line of its assembler source, from which the assembler writes the byte.
inline constexpr const char *kModelNames[] = {"SMALL", "COMPACT", "LARGE"};
inline constexpr uint8_t kFirstModel = 1;
inline constexpr uint8_t kModelCount = sizeof kModelNames / sizeof kModelNames[0];
// The name of model 1..3; nullptr for any other number.
inline constexpr const char *ModelName(uint8_t model) {
    return model >= kFirstModel && model < kFirstModel + kModelCount ? kModelNames[model - kFirstModel] : nullptr;
}

// Memory types: the space of a segment (the low bits of its type byte), of a public, an external
// or a debug item; a public or external may also be a number, which agrees with any type.
enum MemoryType : uint8_t { MT_CODE = 0, MT_XDATA = 1, MT_DATA = 2, MT_IDATA = 3, MT_BIT = 4, MT_NUMBER = 5 };

// Segment definitions: the type byte (the memory type and these marks) and the relocation type.
inline constexpr uint8_t kSegTypeMemoryMask = 0x07;
inline constexpr uint8_t kSegTypeOverlayable = 0x20;
inline constexpr uint8_t kSegTypeInterrupt = 0x40; // an interrupt function's code
inline constexpr uint8_t kSegTypeEmpty = 0x80;     // a size of 0 is no bytes, not 64 KB
enum RelocationType : uint8_t {
    kRelocAbsolute = 0,
    kRelocUnit = 1,
    kRelocBitAddressable = 2,
    kRelocInpage = 3,
    kRelocInblock = 4,
    kRelocPage = 5,
};

// Scope records: the block type byte; a reader keeps its low three bits.
enum BlockType : uint8_t {
    BT_BEGIN_MODULE = 0,
    BT_BEGIN_BLOCK = 1,
    BT_BEGIN_FUNCTION = 2,
    BT_END_MODULE = 3,
    BT_END_BLOCK = 4,
    BT_END_FUNCTION = 5
};
inline constexpr uint8_t kBlockTypeMask = 0x07;

// Debug-items records: the item kind byte that heads the record, of which a reader keeps the low
// two bits. Line-number items have their own layout (segment id, offset, line).
enum DebugItemKind : uint8_t { DK_LOCALS = 0, DK_PUBLICS = 1, DK_SEGMENTS = 2, DK_LINE_NUMBERS = 3 };
inline constexpr uint8_t kDebugKindMask = 0x03;

// Codes of the descriptors in a type-definitions record.
enum DescriptorCode : uint8_t {
    TD_MEMBER_LIST = 0x20, // followed by its members
    TD_ARRAY = 0x22,       // followed by its dimensions, then its element type
    TD_FUNCTION = 0x23,
    TD_TAG = 0x24,
    TD_STRUCT = 0x25,
    TD_BIT_FIELD = 0x26,
    TD_POINTER = 0x28
};

// Kinds of the files listed in the make-information record: the module's object file (a
// linker's output), its source and include files, a linker's command file and input files.
enum MakeFileKind : uint8_t { MF_OBJECT = 0, MF_SOURCE = 1, MF_INCLUDE = 2, MF_COMMAND = 3, MF_INPUT = 4 };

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
