// OMF-51 record types and framing as the linker reads and writes them.
#pragma once
#include <cstdint>

enum RecordType : uint8_t {
    kRecModuleHeader = 0x02,
    kRecModuleEnd = 0x04,
    kRecContent = 0x06,
    kRecContentWide = 0x07,
    kRecFixups = 0x08,
    kRecFixupsWide = 0x09,
    kRecSegmentDefs = 0x0E,
    kRecSegmentDefsWide = 0x0F,
    kRecScope = 0x10,
    kRecDebugItems = 0x12,
    kRecDebugItemsWide = 0x13,
    kRecPublicDefs = 0x16,
    kRecPublicDefsWide = 0x17,
    kRecExternalDefs = 0x18,
    kRecExternalDefsWide = 0x19,
    kRecTypeDefs = 0x20,
    kRecExtDebugItems = 0x22,
    kRecExtDebugItemsWide = 0x23,
    kRecSourceName = 0x24,
    kRecLibModuleLocations = 0x26,
    kRecLibModuleNames = 0x28,
    kRecLibDictionary = 0x2A,
    kRecLibHeader = 0x2C,
    kRecTask = 0x30,
    kRecTaskWide = 0x33,
    kRecBrowseFirst = 0x60,
    kRecBrowseLast = 0x64,
    kRecMakeInfo = 0x70,
    kRecRegisterMasks = 0x72,
    kRecLibModuleNamesExtended = 0xA8,
};

// Translator ids of a module header.
constexpr uint8_t kTranslatorFirst8051 = 0xFD; // below: not an 8051 object module
constexpr uint8_t kTranslatorAssembler = 0xFD;
constexpr uint8_t kTranslatorCompiler = 0xFE;
constexpr uint8_t kTranslatorLinker = 0xFF;

// The escape byte of a type index above 255.
constexpr uint8_t kTypeIndexEscape = 0x1F;

// Fixup reference kinds: what a fixup's reference id names.
enum ReferenceKind : uint8_t {
    kRefSegment = 0,     // a segment id
    kRefSegmentPart = 1, // a segment id, the module's part of the segment
    kRefExternal = 2,    // an external id
};
// The fixup type of an in-block jump (AJMP/ACALL: 11 bits within the 2 KB block).
constexpr uint8_t kFixupInBlock = 5;
