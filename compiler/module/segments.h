// Everything the object module names: segments with their memory classes, relocation types and
// sizes (SegmentTable, base/records.h); externals; public records; string literals of the constant segment;
// module-wide label numbers. The parser fills these tables (its allocation pass at the end of
// parsing is storage/allocation.h); the code generator, the peephole and the object output read them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/records.h"
#include "omf51_format.h"

constexpr int kSlotCount = 260;
constexpr int kMaxExternals = 0x4000;
constexpr int kMaxLabels = 8192;

// The next module-wide label number (1..8191); fatal at the 8192nd.
uint16_t NewLabel();
// The counter behind NewLabel (the next number to give).
uint16_t &NextLabelNumber();

// Label table: the code segment of each label number.
constexpr size_t kLabelTableBytes = 32 * 1024;
extern uint16_t *LabelSegments;
constexpr uint16_t kSegRefBit = 0x4000;
constexpr uint16_t kExtRefBit = 0x8000;

// Placement slots.
enum SegmentSlot : int {
    SLOT_CONST = 0,
    SLOT_XDATA = 1,
    SLOT_DATA = 2,
    SLOT_IDATA = 3,
    SLOT_BIT = 4,
    SLOT_PDATA = 5,
    SLOT_CODE = 6,
    SLOT_BDATA = 7,
    SLOT_FUNC_IDATA = 8,
    SLOT_EDATA = 9,
    SLOT_HDATA = 10,
    SLOT_CLASS_FIRST = 11,
    SLOT_CLASS_LAST = 255,
    SLOT_FAR_CONST = 246,
    SLOT_XCONST = 256,
    SLOT_CT = 259
};

// Memory classes (segment types): the OMF-51 memory types, and the classes only the extended
// format tells apart. SegRec::type is the OMF-51 segment type byte.
enum SegmentType : uint8_t {
    ST_CODE = omf51::MT_CODE,
    ST_XDATA = omf51::MT_XDATA,
    ST_DATA = omf51::MT_DATA,
    ST_IDATA = omf51::MT_IDATA,
    ST_BIT = omf51::MT_BIT,
    ST_CONST = 11,
    ST_NUMBER = 12, // an external that stands for a number (a run-time value used as an immediate)
    ST_EDATA = 14,
    ST_HDATA = 15,
    ST_XCONST = 16,
    ST_FARCONST = 17
};
constexpr uint8_t kSegClassMask = 0x1F; // the memory class bits of SegRec::type
constexpr uint8_t kSegOverlayable = omf51::kSegTypeOverlayable;
constexpr uint8_t kSegInterrupt = omf51::kSegTypeInterrupt;

enum Relocation : uint8_t {
    REL_UNIT = omf51::kRelocUnit,
    REL_BITADDRESSABLE = omf51::kRelocBitAddressable,
    REL_INPAGE = omf51::kRelocInpage,
    REL_INBLOCK = omf51::kRelocInblock
};

struct ExtRec {
    Symbol *sym;
    uint8_t kind; // 2
    uint16_t id;
    uint8_t memType;
    uint8_t nameLength;
    char *name;
};

struct PubRec {
    uint8_t absolute;
    uint16_t segRef;
    uint8_t memType;
    uint16_t offset;
    uint8_t nameLength;
    char *name;
};

struct PubNode {
    PubNode *next;
    PubRec *rec;
    Symbol *sym;
};

struct SlotRec {
    const char *prefix;
    uint16_t segment; // 0 until the segment exists
    uint32_t size;    // running size (next offset)
    uint32_t limit;   // 0: none
    Symbol *first;    // objects placed in the slot, in order
    Symbol *last;
    char name[64]; // per-function class segment name
};

extern ExtRec *Externals[kMaxExternals];
extern int ExternalCount;
extern PubNode *PublicList;
extern StringLit *StringList; // the module's string literals
extern SlotRec Slots[kSlotCount];
extern uint16_t NextLabel;
extern uint16_t CurrentCodeSegment;
extern uint16_t ConstSegment; // the module's constant-data segment
extern uint16_t InitSegment;  // "?C_INITSEG"
extern bool StringSharingOff;

uint16_t NewSegment(int slot, bool remember, const char *name, bool variable = false);
uint16_t GetClassSegment(int slot);
// The slot of the module's string literals (constant, far constant or xdata constant).
int StringSlot();
void NewFunctionSegments(Symbol *fn, bool atEnd);
// Whether one more segment fits the segment table.
bool CanAddSegment();
// The size of a segment (its reference); the module's code size grows by it.
void SetSegmentSize(uint16_t segmentRef, uint16_t size);
// The module's code segment "?PR?MODULE" of the common-code function, made on first use.
uint16_t NewCodeSegment();
// The placement slot of an object of the memory space (not a bit).
int SlotOfSpace(uint8_t space);
// Whether the object is a bit (it goes to the module's bit segment).
bool IsBitObject(const Symbol *sym);
// The module's public record of the name, or none.
PubRec *FindPublic(const char *name);
uint16_t NewExternal(uint8_t memType, Symbol *sym, const char *name);
uint16_t DeclareExternal(uint8_t memType, const char *name);
PubRec *NewPublic(int segRef, uint8_t memType, Symbol *sym, const char *name);
// The name a function's own segments carry.
const char *FunctionSegmentName(const Symbol *fn);
void PlaceStrings();
StringLit *InternString(uint16_t length, const char *text);
void ShareString(StringLit *node);
void SetSymbolSegment(Symbol *sym, uint16_t ref);
void NumberSegments();
uint16_t MapSegmentRef(uint16_t ref);
uint8_t MspacePtrTag(uint8_t space);
// The segment type (SegmentType) that a segment of the slot gets; `variable` for a constant
// segment that holds variables.
uint8_t SegmentTypeOfSlot(int slot, bool variable);
// The memory type of an object's external or public record, in the numbering of SegmentType.
uint8_t MemTypeOfSymbol(const Symbol *sym);

void ResetSegments();
