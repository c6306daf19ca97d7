// The OMF-51 object module as tamsk writes it: record types, field codes and limits, and the
// record buffer that frames every record (type, u16 length, content, checksum) in one place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace omf51 {

// Record types. The compiler always writes the wide forms (odd types: u16 segment and external
// ids) of the records that carry ids.
enum RecordType : uint8_t {
    RT_MODULE_HEADER = 0x02,
    RT_MODULE_END = 0x04,
    RT_CONTENT = 0x07,
    RT_FIXUPS = 0x09,
    RT_SEGMENT_DEFS = 0x0F,
    RT_SCOPE = 0x10,
    RT_PUBLIC_DEFS = 0x17,
    RT_EXTERNAL_DEFS = 0x19,
    RT_TYPE_DEFS = 0x20,
    RT_DEBUG_ITEMS = 0x23,
    RT_SOURCE_NAME = 0x24,
    RT_TASK = 0x33,
    RT_MAKE_INFO = 0x70,
    RT_REGISTER_MASKS = 0x72
};

// Fixup types: how the linker patches the byte(s) at a fixup's location.
enum FixupType : uint8_t {
    FX_LOW_BYTE = 0,
    FX_BYTE = 1,
    FX_RELATIVE = 2,
    FX_HIGH_BYTE = 3,
    FX_WORD = 4,     // two bytes, high byte first
    FX_IN_BLOCK = 5, // AJMP/ACALL: opcode byte and low byte
    FX_BIT = 6,
    FX_CONVERTED_BIT = 7 // byte address and bit number into a bit address
};

// What a fixup's reference id names.
enum ReferenceKind : uint8_t {
    RK_WHOLE_SEGMENT = 0,  // the combined segment of all modules (interrupt vectors)
    RK_MODULE_SEGMENT = 1, // this module's part of the segment
    RK_EXTERNAL = 2
};

// Scope record block types.
enum BlockType : uint8_t {
    BT_BEGIN_MODULE = 0,
    BT_BEGIN_BLOCK = 1,
    BT_BEGIN_FUNCTION = 2,
    BT_END_MODULE = 3,
    BT_END_BLOCK = 4,
    BT_END_FUNCTION = 5
};

// Item kinds of debug-items records.
enum DebugItemKind : uint8_t { DK_LOCALS = 0, DK_PUBLICS = 1, DK_SEGMENTS = 2, DK_LINE_NUMBERS = 3 };

// Fixed type indexes of debug items and type descriptors; built descriptors number from
// kFirstDescriptorIndex in the order they stand in their type-definitions record.
enum FixedTypeIndex : uint16_t {
    TI_NONE = 0, // string constants and kinds without a descriptor
    TI_BIT = 1,
    TI_CHAR = 2,
    TI_UCHAR = 3,
    TI_INT = 4, // int, short, enum
    TI_UINT = 5,
    TI_LONG = 6,
    TI_ULONG = 7,
    TI_NO_TYPE = 10, // labels, a missing type
    TI_VOID = 11,
    TI_FLOAT = 12 // float, double
};
constexpr uint16_t kFirstDescriptorIndex = 0x20;
constexpr uint8_t kTypeIndexEscape = 0x1F; // an index above 255: this byte, high byte, low byte

// Codes of the descriptors in a type-definitions record.
enum DescriptorCode : uint8_t {
    TD_MEMBER_LIST = 0x20,
    TD_ARRAY = 0x22,
    TD_FUNCTION = 0x23,
    TD_TAG = 0x24,
    TD_STRUCT = 0x25,
    TD_BIT_FIELD = 0x26,
    TD_POINTER = 0x28
};

// Pointer descriptor fields: the pointer kind, and what the pointer points at.
enum PointerKind : uint8_t { PK_GENERIC = 1, PK_SPECIFIC = 2, PK_GENERIC_ATTRIBUTE = 3 };
enum PointerTarget : uint8_t { PT_DATA = 1, PT_FUNCTION = 2 };
constexpr uint8_t kGenericPointerSize = 3;

// Memory type of a symbol in debug items, public and external definitions.
enum ItemMemoryType : uint8_t {
    MT_CODE = 0,
    MT_XDATA = 1,
    MT_DATA = 2,
    MT_IDATA = 3,
    MT_BIT = 4,
    MT_NUMBER = 12 // an external that stands for a number (a run-time value used as an immediate)
};

// Kinds of the files listed in the make-information record.
enum MakeFileKind : uint8_t { MF_OBJECT = 0, MF_SOURCE = 1, MF_INCLUDE = 2 };

// Kinds of register-mask entries.
enum RegisterMaskKind : uint8_t { RM_DEFINED = 0, RM_EXTERNAL = 1 };

// Relocation type of the definition of an absolute segment or variable.
constexpr uint8_t kRelocAbsolute = 0;
// Bank and flags byte of a function's code segment: the register bank in use at its end, and
// whether it addresses registers by absolute address (AR0..AR7).
constexpr uint8_t kBankMask = 0x03;
constexpr uint8_t kSegAbsRegisters = 0x04;
constexpr uint8_t kTranslatorCompiler = 0xFE; // module header: written by this compiler
constexpr uint8_t kModelFloat = 0x10;         // module header: the module uses floating point
constexpr uint8_t kExternalBlockId = 2;
constexpr uint8_t kMakeMarker = 0xFF;
constexpr uint16_t kIdMask = 0x3FFF;        // segment and external ids in the wide form
constexpr size_t kContentLimit = 65023;     // a record is closed once its content passes this
constexpr size_t kTypeRecordLimit = 65485;  // pending type definitions past this end the run
constexpr size_t kMaxNameLength = 255;      // a name's length is one byte
constexpr size_t kMakeTextShortLimit = 256; // invocation texts from this length use the long form
constexpr size_t kMakeTextMaxLength = 4080; // long invocation texts are cut here
constexpr size_t kContentHeaderLength = 4;  // content record: u16 segment id, u16 offset

// ?C_INITSEG entry headers: the memory code of the variable's space and the count forms.
constexpr uint8_t kInitSpaceData = 0x00; // IDATA and DATA
constexpr uint8_t kInitSpaceXdata = 0x40;
constexpr uint8_t kInitSpacePdata = 0x80;
constexpr uint8_t kInitBitEntry = 0xC1; // a bit variable's entry; its value in bit 7 of the address
constexpr uint8_t kInitBitValue = 0x80;
constexpr uint8_t kInitLongCount = 0x20; // two-byte header: count bits 12..8 and this mark
constexpr uint16_t kInitShortCountLimit = 32;

// One record being built: its type and content. Finish() frames it for the file.
class RecordBuffer {
  public:
    // Starts an empty record of the given type.
    void Begin(uint8_t type);
    uint8_t Type() const { return type_; }
    size_t ContentLength() const { return content_.size(); }
    bool PastLimit() const { return content_.size() > kContentLimit; }

    void Byte(uint8_t value) { content_.push_back(value); }
    void Word(uint16_t value); // low byte first
    void Dword(uint32_t value);
    void Bytes(const uint8_t *data, size_t count) { content_.insert(content_.end(), data, data + count); }
    // A name: length byte and characters, cut to 255, upper-cased when asked.
    void Name(const char *text, size_t length, bool upperCase);
    // Overwrites a u16 already in the content (low byte first).
    void PatchWord(size_t position, uint16_t value);

    // The complete record: type, u16 length (content + 1), content and the checksum that makes
    // the sum of all its bytes 0 modulo 256. The buffer then holds an empty record of the same type.
    const std::vector<uint8_t> &Finish();

  private:
    uint8_t type_ = 0;
    std::vector<uint8_t> content_;
    std::vector<uint8_t> framed_;
};

} // namespace omf51
