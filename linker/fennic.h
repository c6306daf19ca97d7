// The linker's shared records: input files, modules, segments, symbols, messages, overlay edits and
// re-translation notes. Every record is taken from a pool (tables/core_tables.h) and never freed;
// a named record ends with its name as a length byte, the characters and a terminating zero.
#pragma once
#include <cstdint>

#include "omf51_format.h"

// Limits that several parts of the linker check.
constexpr int kMaxNameLength = 255;                 // names and file names, without the length byte
constexpr int kSegmentIdCount = omf51::kMaxId + 1;  // segment ids 0..8191 of one module
constexpr int kExternalIdCount = omf51::kMaxId + 1; // external ids 0..8191 of one module
constexpr int kBankIndexCount = 33;                 // 0 the common area, 1 + n code bank n (n = 0..31)
constexpr uint32_t kSegmentFullLength = 0x10000;    // a whole 64 KB space

struct ModuleRec;
struct SegmentRec;
struct SymbolRec;
struct CallNode; // call-tree node of the overlay analysis
struct RetranslationNote;
struct OverlayTarget;

// --- Input files and modules ---------------------------------------------------------------

struct InputFileRec {
    InputFileRec *next;
    ModuleRec *modules;    // modules requested in the invocation, then those pass 1 links
    uint8_t retranslation; // kRetranslationSuggested | kRetranslationRequired
    uint8_t bank;          // bank index of its brace group
    uint8_t isLibrary;     // the file starts with a library header
    uint8_t nameLength;
    char name[];
};

constexpr uint8_t kRetranslationSuggested = 0x01;
constexpr uint8_t kRetranslationRequired = 0x02;

enum ModuleState : uint8_t {
    kModuleRequested = 0, // named in the input list, not yet read
    kModuleIncluded = 1,  // part of the link
    kModuleLocated = 2,   // found in a library's index, waiting to be loaded
    kModuleMissing = 3,   // requested but not found (error 122)
};

struct ModuleRec {
    ModuleRec *next;
    uint8_t state;            // ModuleState
    RetranslationNote *notes; // newest first
    uint32_t libraryLocation; // where the module stands in its library; 0 in an object file
    uint32_t fileOffset;      // offset of its first record; pass 2 reads it again from there
    uint8_t nameLength;
    char name[];
};

// --- Segments ------------------------------------------------------------------------------

// Memory classes (bits 0-5 of SegmentRec::memClass).
enum MemoryClass : uint8_t {
    kClassAbsoluteData = 0, // absolute DATA, IDATA or BIT
    kClassPrecede = 1,
    kClassBitControl = 2,
    kClassBitAddressable = 3, // relocatable bit-addressable DATA
    kClassBit = 4,
    kClassDataControl = 5,
    kClassData = 6,
    kClassIdataControl = 7,
    kClassIdata = 8,
    kClassStackControl = 9,
    kClassStack = 10, // the IDATA segment "?STACK"
    kClassOverlaidData = 11,
    kClassOverlaidBit = 12,
    kClassOverlaidIdata = 13,
    kClassAbsoluteXdata = 16,
    kClassXdataControl = 17,
    kClassPdata = 18,
    kClassXdata = 19,
    kClassOverlaidXdata = 20,
    kClassOverlaidPdata = 21,
    kClassAbsoluteCode = 32,
    kClassCodeControl = 33, // CODE or a bank control
    kClassCode = 34,
    kClassErroneous = 63,
};
constexpr uint8_t kClassNumberMask = 0x3F;
constexpr uint8_t kClassSpaceGroupMask = 0x30; // 0 DATA/IDATA/BIT, 16 XDATA, 32 CODE
constexpr uint8_t kClassPlaceholder = 0x40;    // created by a locating control, not yet defined
constexpr uint8_t kClassAbsolute = 0x80;       // absolute, or a placeholder given an address

// Segment and symbol memory spaces (bits 0-2 of SegmentRec::type, SymbolRec::type).
enum MemorySpace : uint8_t {
    kSpaceCode = omf51::MT_CODE,
    kSpaceXdata = omf51::MT_XDATA,
    kSpaceData = omf51::MT_DATA,
    kSpaceIdata = omf51::MT_IDATA,
    kSpaceBit = omf51::MT_BIT,
    kSpaceNumber = omf51::MT_NUMBER, // symbols only: agrees with any space
};
// The space and the overlayable and empty marks are the segment type byte's (omf51_format.h).
constexpr uint8_t kTypeSpaceMask = omf51::kSegTypeMemoryMask;
constexpr uint8_t kTypeRoot = 0x10;
constexpr uint8_t kTypeOverlayable = omf51::kSegTypeOverlayable;
constexpr uint8_t kTypeCutByOverlay = 0x40;
constexpr uint8_t kTypeEmpty = omf51::kSegTypeEmpty; // a length of 0 means 0 bytes, not 65536

// Segment relocation types are the format's (SegmentRec::relocation).
using enum omf51::RelocationType;

// SegmentRec::flags
constexpr uint8_t kSegFunction = 0x01;
constexpr uint8_t kSegWildcard = 0x02;
constexpr uint8_t kSegWildcardMatched = 0x04;
constexpr uint8_t kSegBanking = 0x08;
constexpr uint8_t kSegEndsWithInblockJump = 0x10;
constexpr uint8_t kSegNoCallers = 0x20;
// The common code of a C module: the code segment the compiler names after the module ("?PR?" and
// the module's name), which holds pieces taken out of several of the module's functions.
constexpr uint8_t kSegCommonCode = 0x40;

struct SegmentRec {
    SegmentRec *next;
    // Where the next public of this segment is linked; during the call-tree analysis the slot holds
    // the segment's call-tree node instead (use the accessors).
    union {
        SymbolRec **publicTail;
        CallNode *callNode;
    } link;
    uint16_t moduleOffset; // start of the current module's part within the combined segment
    uint16_t base;         // data spaces: in bit units during placement
    uint16_t length;       // 0 means 65536 unless the type has kTypeEmpty
    SymbolRec *publics;
    ModuleRec *definer;
    uint8_t memClass;     // MemoryClass | kClassPlaceholder | kClassAbsolute
    uint8_t type;         // MemorySpace | kType* bits
    uint8_t relocation;   // RelocationType
    uint8_t bank;         // bank index
    uint8_t flags;        // kSeg* bits
    uint8_t segmentInfo;  // bank-and-flags byte of the definition
    uint16_t moduleIndex; // the segment id under which the module being read entered it; 0 none
    uint8_t nameLength;
    char name[];

    SymbolRec **PublicTail() const { return link.publicTail; }
    void SetPublicTail(SymbolRec **tail) { link.publicTail = tail; }
    CallNode *CallTreeNode() const { return link.callNode; }
    void SetCallTreeNode(CallNode *node) { link.callNode = node; }
    uint8_t ClassNumber() const { return memClass & kClassNumberMask; }
    // Refused by pass 1 or placement: its content, publics and references are refused too.
    bool IsErroneous() const { return ClassNumber() == kClassErroneous; }
    // The length in bytes (bits for BIT): a length field of 0 is 65536 unless the type says empty.
    uint32_t Length() const { return length == 0 && !(type & kTypeEmpty) ? kSegmentFullLength : length; }
    bool IsPlaceholder() const { return memClass & kClassPlaceholder; }
};

// --- Symbols -------------------------------------------------------------------------------

enum SymbolState : uint8_t {
    kSymbolExternal = 0,
    kSymbolNewFromPublic = 1,
    kSymbolNewFromExternal = 2,
    kSymbolPublic = 0xFF,
};
constexpr uint8_t kSymbolTypeIgnored = 0x0F;
constexpr uint16_t kRegisterMaskUndetermined = 0xFFFF;

struct SymbolRec {
    SymbolRec *next; // in whichever list holds the symbol
    // The value of a public; while the symbol is an unresolved external, the link back to the
    // previous external instead (use the accessors).
    union {
        uint16_t value;
        SymbolRec *previousExternal;
    } slot;
    uint8_t state; // SymbolState
    uint8_t type;  // MemorySpace or kSymbolTypeIgnored
    uint16_t referenceCount;
    uint16_t crossReferenceIndex; // first of its cross-reference slots
    uint16_t referringSlots;      // cross-reference slots for referring modules (sized after pass 1)
    uint16_t referringModules;    // how many of them are filled
    uint16_t registerMask;        // kRegisterMaskUndetermined until published
    SegmentRec *segment;          // none for an absolute public or a number
    uint16_t interbankNumber;
    uint8_t fromLibrary;
    uint8_t nameLength;
    char name[];

    uint16_t Value() const { return slot.value; }
    void SetValue(uint16_t v) { slot.value = v; }
    SymbolRec *PreviousExternal() const { return slot.previousExternal; }
    void SetPreviousExternal(SymbolRec *s) { slot.previousExternal = s; }
};

// --- Overlay edits and re-translation notes -------------------------------------------------

enum OverlayEditKind : uint8_t {
    kOverlayAdd = 1,    // written '!'
    kOverlayRemove = 2, // written '~'
};

struct OverlayItem {
    OverlayItem *next;
    OverlayTarget *targets;
    uint8_t kind; // OverlayEditKind
    uint8_t nameLength;
    char name[];
};

struct OverlayTarget {
    OverlayTarget *next;
    uint8_t nameLength;
    char name[];
};

enum RetranslationKind : uint8_t {
    kRetranslationKindSuggested = 1,
    kRetranslationKindRequired = 2,
};

struct RetranslationNote {
    RetranslationNote *next;
    SymbolRec *symbol;
    uint16_t assumedMask;
    uint8_t kind; // RetranslationKind
};
