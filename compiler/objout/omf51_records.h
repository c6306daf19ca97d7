// The OMF-51 object module as tamsk writes it: the field codes and limits it uses beyond the
// format's record types, fixup types, reference kinds, memory and relocation types, scope block
// types, debug item kinds, descriptor codes and make-file kinds (omf51_format.h), and the record
// buffer that frames every record (type, u16 length, content, checksum) in one place. Of the
// records that carry segment or external ids tamsk always writes the wide forms (u16 ids).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "omf51_format.h"

namespace omf51 {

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

// Pointer descriptor fields: the pointer kind, and what the pointer points at.
enum PointerKind : uint8_t { PK_GENERIC = 1, PK_SPECIFIC = 2, PK_GENERIC_ATTRIBUTE = 3 };
enum PointerTarget : uint8_t { PT_DATA = 1, PT_FUNCTION = 2 };
constexpr uint8_t kGenericPointerSize = 3;

// Bank and flags byte of a function's code segment: the register bank in use at its end, and
// whether it addresses registers by absolute address (AR0..AR7).
constexpr uint8_t kBankMask = 0x03;
constexpr uint8_t kSegAbsRegisters = 0x04;
constexpr uint8_t kExternalBlockId = 2;
constexpr size_t kTypeRecordLimit = 65485;                 // pending type definitions past this end the run
constexpr size_t kMakeTextShortLimit = kMaxNameLength + 1; // invocation texts from this length use the long form
constexpr size_t kMakeTextMaxLength = 4080;                // long invocation texts are cut here
constexpr size_t kContentHeaderLength = 4;                 // content record: u16 segment id, u16 offset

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
