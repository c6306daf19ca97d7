// The OMF-51 module writer: the object file's records in their order (make information, module
// header, segment, external and public definitions, scopes, content with fixups, register masks,
// module end), and the content stream that the code and data emitters feed byte by byte.
//
// Every operation also runs when OBJECT is off: records are then built and dropped, so the
// emitters need no second path. The back-end driver's calls (OpenObject51, WriteModuleDefs51,
// EmitConstSegs51, EndObject51) are declared in object_output.h.
#pragma once
#include <cstdint>
#include <vector>

#include "base/records.h"
#include "module/segments.h"
#include "objout/object_sink51.h"
#include "objout/omf51_records.h"

// The fixup of a relocatable field: its type sizes the field (two bytes for word and in-block
// fixups, else one); `relocated` false leaves an absolute value, which gets no fixup entry.
struct FieldFixup51 {
    uint8_t type;    // omf51::FixupType
    uint8_t refKind; // omf51::ReferenceKind
    uint16_t refId;  // segment object number or external id
    uint16_t offset; // added to the reference's address
    bool relocated;
};

// Where the content stream writes: the object number of the segment being emitted (0: absolute),
// its location counter, and the number of the function whose code the extended format's content
// records carry (0 for data). The object module owns it (ObjectModule51::content); the emitters
// move the location counter and every content record begins at the place.
struct ContentPlace51 {
    uint16_t segment = 0;
    uint32_t address = 0;
    uint16_t codeObject = 0;
};

// The id of a segment reference (bit 0x4000 and the segment number) in the records: the
// segment's object number, 0 for a segment without content.
uint16_t SegmentId51(uint16_t reference);
// The address of a symbol as the records give it: its absolute address, or its offset within its
// segment; a function starts its own code segment (address 0).
uint16_t SymbolAddress51(const Symbol *s);
// The module's publics in the order of their declaration.
std::vector<const PubNode *> PublicsInOrder51();
// Where a public lies as the records give it: segment id (0 absolute) and offset. False for a
// public in a segment without content, which the records leave out.
struct PublicPlace51 {
    uint16_t segment;
    uint16_t offset;
};
bool PlaceOfPublic51(const PubNode *node, PublicPlace51 *place);
// Completes the record in `buffer` and writes it when OBJECT is on; the buffer is reused clean.
void FlushRecord51(omf51::RecordBuffer &buffer);
// A list record (names, segments, symbols) written once it is past its limit, or at its end when
// it holds anything.
void CloseListRecordAtLimit51(omf51::RecordBuffer &buffer);
void FlushListRecord51(omf51::RecordBuffer &buffer);
// Switches the content stream between OMF-51 records and the extended format's content and
// fixup records (same bytes, wider headers and fixup items).
void SetExtendedContent51(bool extended);
// Empties the fixup record and begins a content record at the place.
void StartContent51(const ContentPlace51 &content);
// Writes the content record when it holds data, then its fixups when there are any; then
// StartContent51.
void FlushContent51(const ContentPlace51 &content);
// One byte of code or data at the place; its location counter moves past it.
void EmitByte51(ContentPlace51 &content, uint8_t value);
// A value with its fixup: two bytes (high first) for word and in-block fixups, else its low byte;
// the fixup entry goes behind the content record.
void EmitFixedByte51(ContentPlace51 &content, uint16_t value, const FieldFixup51 &fixup);
// The register-mask record of either object format into `record`: the functions the module
// defines publicly (kind 0) and the external functions it calls (kind 1), each with the registers
// it changes (a word; the extended format's 32-bit mask when `extended`) and its name. A mask that
// is not known (no code yet, no register-usage entry) states nothing and is left out: a mask of 0
// would claim that no register changes.
void WriteRegisterMasks51(omf51::RecordBuffer &record, bool extended, bool upperCaseNames);
// A relocatable field of the encoder's code (ObjectSink51::EmitFixed): an external by its id, else
// this module's segment `segmentId` (0: an absolute target whose block the linker still checks).
void EmitCodeField51(ContentPlace51 &content, uint16_t value, const CodeFixup51 &fixup, uint16_t segmentId);
// A relocatable field of the given fixup type: against a segment (kSegRefBit + segment number;
// this module's part of it) or an external (kExtRefBit + id) it emits 0 with a fixup whose offset
// is `value`; with reference 0 it emits `value` itself (an absolute address), with no fixup.
void EmitReference51(ContentPlace51 &content, uint8_t fixupType, uint16_t reference, uint16_t value);
// A scope record of the block type with the name upper-cased (an empty name when null).
void WriteScope51(const ContentPlace51 &content, const char *name, uint8_t blockType);

// Line-number records of a function (DEBUG): StartLineItems51 closes the content record and
// begins a debug-items record of line numbers; AddLineItem51 adds one line's first address in the
// place's segment; FlushLineItems51 writes the record when it holds items and begins another.
void StartLineItems51(const ContentPlace51 &content);
void AddLineItem51(const ContentPlace51 &content, uint16_t line, uint16_t address);
void FlushLineItems51(const ContentPlace51 &content);
// The real-time kernel task record of a function, when it is a task; `segment` is the object
// number of its code segment.
void WriteTaskRecord51(const ContentPlace51 &content, const Symbol *function, uint16_t segment);
// An absolute code segment definition for the jump at an interrupt vector (2 bytes under
// ROM(SMALL), else 3), counted in the module's code size.
void WriteVectorSegDef51(const ContentPlace51 &content, uint16_t address);

// The make-information record (AMAKE): the invocation and the module's files with their times;
// the extended format writes it too.
void WriteMakeInfo51();

// The browse records of the numbered browse database (BROWSE).
void WriteBrowseRecords();
