// The extended object module format (OMF2): its record types, memory and user classes, the flag
// byte of its 32-bit fields, the codes of its type descriptors and the kind word of a relocation
// item's expressions. It shares the framing, the make information and the browse records of OMF-51
// (omf51_format.h), and its register-mask record has the OMF-51 type and entry kinds with u32
// masks. A module begins with its module name record. The compiler's extended writer and the
// object-module tools take every record type and code from here.
#pragma once
#include <cstdint>
#include <string_view>

#include "omf51_format.h"

namespace omf2 {

enum RecordType : uint8_t {
    kTask = 0x31,
    kRelocNames = 0x71,
    kRegisterMasks = omf51::kRegisterMasks,
    kRelocItems = 0x73,
    kTranslator = 0x80,
    kUserClass = 0x82,
    kSegmentDef = 0x84,
    kOverlayGroup = 0x86,
    kPublicDefs = 0x88,
    kExternalDefs = 0x8A,
    kDebugSymbols = 0x8C,
    kScopeBegin = 0x8E,
    kScopeEnd = 0x90,
    kLineNumbers = 0x92,
    kContent = 0x94,
    kFixups = 0x96,
    kTypeDef = 0x98,
    kSourceFile = 0x9A,
    kModuleName = 0xC0,
    kModuleEnd = 0xC6,
    kModuleInfo = 0xC8,
    kSfrSymbols = 0xD0,
};

// Memory classes of segments, publics, externals, pointer targets and members.
enum MemoryClass : uint16_t {
    MC_NONE = 0,
    MC_XDATA = 1,
    MC_DATA = 2,
    MC_IDATA = 3,
    MC_BIT = 4,
    MC_CODE = 5,
    MC_ECODE = 6,
    MC_EDATA = 7,
    MC_HDATA = 8,
    MC_PDATA = 9,
    MC_CONST = 0x0B,
    MC_HCONST = 0x0C,
    MC_XCONST = 0x10,
    MC_SDATA = 0x11 // INPAGE segments and PDATA symbols under the SDATA control
};

// User classes: a user-class record renames one of these memory classes, and its name is the
// class's name, kUserClassSeparator and the user's text. The records take the class indexes from
// kFirstUserClass on, in the order they are written; the relocatable segments of a renamed class
// give its index as their class.
struct RenamedClass {
    MemoryClass memoryClass;
    std::string_view name;
};
inline constexpr RenamedClass kRenamedClasses[] = {{MC_XDATA, "XDATA"}, {MC_XCONST, "XCONST"}, {MC_CODE, "CODE"},
                                                   {MC_CONST, "CONST"}, {MC_HDATA, "HDATA"},   {MC_HCONST, "HCONST"},
                                                   {MC_ECODE, "ECODE"}};
inline constexpr uint16_t kFirstUserClass = 0x80;
inline constexpr char kUserClassSeparator = '_';

// The flag byte before every 32-bit offset, address or size: it marks a bit address or bit size.
enum BitFlag : uint8_t { BF_BYTES = 0, BF_BITS = 1 };

// Type-definition descriptors, one per record: the code byte that begins the record.
enum TypeDescriptor : uint8_t {
    TD_MEMBER = 0x20,
    TD_LIST = 0x21, // a u16 count and as many u16 type indexes
    TD_POINTER = 0x22,
    TD_ARRAY = 0x23,
    TD_FUNCTION = 0x24,
    TD_STRUCT = 0x25,
    TD_BIT_FIELD = 0x26
};
// A list descriptor's count word: the number of its indexes, and a mark for a list of lists.
inline constexpr uint16_t kListOfLists = 0x8000;
inline constexpr uint16_t kListCountMask = uint16_t(~kListOfLists);

// Relocation items (kRelocItems): u16 code, u16 flags, a count of at most kMaxRelocExprs operand
// expressions, each a u32 kind word and the fields its bits announce.
inline constexpr int kMaxRelocExprs = 3;
inline constexpr uint32_t kExprClassShift = 16; // bits 16..19: the class; a u32 base follows
inline constexpr uint32_t kExprClassMask = 0xFu << kExprClassShift;
enum ExprClass : uint32_t { EC_ABSOLUTE = 0, EC_SEGMENT = 1, EC_EXTERNAL = 2, EC_CODE_OBJECT = 3 };
inline constexpr uint32_t kExprHasValue = 1u << 20; // a bit flag and a u32 value follow
inline constexpr uint32_t kExprHasName = 1u << 21;  // a u32 offset and a u32 relocation name index follow
inline constexpr uint32_t kExprExtSfr = 1u << 30;   // an extended SFR of the 80C51MX

} // namespace omf2
