// The object module format as data: for each record type (omf51_format.h) the layout of its
// content as a list of fields (once) and a list of entry fields (repeated to the end of the
// content). The dumper reads records through these layouts and the maker writes them through the
// same layouts, so both tools agree on every record by construction.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "omf2_format.h"
#include "omf51_format.h"

namespace omf {

// The OMF-51 record types, framing, ids, translator ids and field codes (omf51_format.h) are the
// tools' own names too; the extended format's record types and codes keep their namespace
// (omf2_format.h).
using namespace omf51;

// Segment and external tables of an extended module.
inline constexpr uint32_t kX2MaxSegments = 0x4000;
inline constexpr uint32_t kX2MaxExternals = 0x4000;

// The bits of a wide id outside omf51::kIdMask, always clear.
inline constexpr uint32_t kWideIdReservedBits = uint16_t(~kIdMask);

// Fixup types above this one are ignored by the linker.
inline constexpr uint8_t kFixupLastKnown = kFixupNegatedSixBit;

enum class FieldKind : uint8_t {
    U8,
    U16,
    U32,
    Id,        // one byte in the short form, u16 in the wide form
    Name,      // length byte and characters
    Text,      // a name, or byte 0 + u16 length + characters (the long form)
    TypeIndex, // one byte, or the escape byte and two bytes
    Reserved8, // eight bytes
    Bytes,     // every byte to the end of the content (last field only)
};

// How a number is shown: hexadecimal of the field's width, decimal, or by a symbolic name.
enum class Show : uint8_t { Hex, Dec };

// What a field means to the structure checks.
enum class Role : uint8_t {
    None,
    MustBeZero,    // reserved, the linker requires 0
    SegmentDef,    // defines a segment id (0: an absolute variable)
    SegmentRef,    // names a defined segment id, 0 for absolute
    ExternalDef,   // defines an external id
    ReferenceKind, // fixup reference kind: decides what the following reference id names
    ReferenceId,   // segment or external id by the reference kind
    FixupType,
    FixupLocation,
    BitFlag, // the flag byte before a 32-bit field: 0 or 1
};

// Symbolic names of a field's values, indexed by value.
using SymbolTable = std::span<const std::string_view>;

struct Field {
    std::string_view key;
    FieldKind kind;
    Show show = Show::Hex;
    Role role = Role::None;
    SymbolTable symbols = {};
};

using Fields = std::span<const Field>;

// One kind of entry of a record whose entries differ in kind (the descriptors of the type
// definitions record): written with its code byte first, when it has one, and named by a word at
// the start of its entry line.
struct Variant {
    std::string_view name;
    std::optional<uint8_t> code;
    Fields fields;
    const Variant *counted = nullptr; // entries of this kind follow, as many as the first field says
    const Variant *after = nullptr;   // then one entry of this kind
    uint32_t countMask = UINT32_MAX;  // the bits of the first field that count the entries
};
using Variants = std::span<const Variant *const>;

struct Layout {
    uint8_t type;
    std::string_view name; // the record's name in descriptions and dumps
    bool wide;             // ids are u16
    Fields head;           // fields once, at the start of the content
    Fields entry;          // fields of each entry, repeated to the end of the content
    Fields lineEntry;      // debug items: the entry when the item kind is line numbers
    Variants variants;     // entries of several kinds (then `entry` is empty)
};

// The layout of a record type, or null for a type the format does not define.
const Layout *FindLayout(uint8_t type);
// The layout of a record type inside an extended (OMF2) module, or null.
const Layout *FindOmf2Layout(uint8_t type);
// The layout of a record name (of either format; the extended format's names begin with X2), or null.
const Layout *FindLayout(std::string_view name);
// The entry fields of a record whose head values are known (debug items depend on their kind).
Fields EntryFields(const Layout &layout, uint32_t firstHeadValue);
// The variant of a record's entries by name, or null.
const Variant *FindVariant(const Layout &layout, std::string_view name);

// A record of any type given by its type byte and raw content: the form in which dumps and
// descriptions hold records of a type the format does not define.
inline constexpr std::string_view kRawRecordName = "RECORD";
extern const Fields kRawRecordFields; // type, data

} // namespace omf
