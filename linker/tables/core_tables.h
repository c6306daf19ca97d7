// The linker's core tables: the lists of input files, modules,
// segments and overlay edits, the segment index table of the module being read, and the
// operations that fill them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "base/pools.h"
#include "fennic.h"

// Run-wide lists.
struct CoreLists {
    InputFileRec *inputFiles = nullptr;
    InputFileRec *lastInputFile = nullptr;
    InputFileRec *currentInputFile = nullptr; // the file AddModuleName adds to
    SegmentRec *segments = nullptr;
    SegmentRec *lastSegment = nullptr;
    SymbolRec *absolutePublics = nullptr; // publics without a relocatable segment
    SymbolRec *lastAbsolutePublic = nullptr;
    SymbolRec *externals = nullptr; // unresolved externals, doubly linked
    OverlayItem *overlayItems = nullptr;
    OverlayItem *lastOverlayItem = nullptr;
    OverlayTarget *lastOverlayTarget = nullptr;
    SymbolRec *lastExternal = nullptr;
    ModuleRec *currentModule = nullptr; // the module being read
    uint8_t retranslation = 0;          // kRetranslationSuggested | kRetranslationRequired
    bool ignoredSegments = false;       // a segment was made erroneous
    bool ignoredSymbols = false;        // a public was dropped
    bool pdataPageOverflow = false;     // PDATA segments lie beyond their page (warning 18)
    // Every module record by name (names are unique: AddModuleName refuses a second one).
    std::unordered_map<std::string_view, ModuleRec *> moduleIndex;
    // The first segment of each name in list order.
    std::unordered_map<std::string_view, SegmentRec *> segmentIndex;
    bool wildcardPatterns = false; // a locating control names segments by a pattern
};
extern CoreLists Core;

// The segment index table of the module being read: one entry per segment id.
struct SegmentIndexEntry {
    SegmentRec *segment;
    SymbolRec **publicTail;
    uint16_t partStart; // pass 2: start address of the module's part
};
extern SegmentIndexEntry SegmentIndexTable[kSegmentIdCount];

// A record of `size` bytes of fixed fields (copied from `templ` when given); with a name, the
// last fixed field is its length byte and the characters and a zero follow.
void *NewRecord(size_t size, const void *templ, const char *name, size_t nameLength);

InputFileRec *AddInputFile(const char *name, size_t length, uint8_t bank);
// A module requested in the input list; a name requested twice is fatal error 221.
ModuleRec *AddModuleName(const char *name, size_t length);

InputFileRec *FindInputFile(const char *name, size_t length);
ModuleRec *FindModule(const char *name, size_t length);
SegmentRec *FindSegment(const char *name, size_t length);
// Enters a new segment record in the name index (a name already there keeps its first record).
void IndexSegment(SegmentRec *seg);
void UnindexSegment(SegmentRec *seg);

// A segment record that a locating control creates before any module defines the segment.
SegmentRec *NewSegmentPlaceholder(const char *name, size_t length, uint8_t controlClass, uint16_t address,
                                  uint8_t bank);

// The segment a module defines, by its segment id, its definition and its name. Same-named
// segments of different modules combine; a segment named by a locating control takes the
// control's class and address.
struct SegmentDefinition {
    uint8_t type;       // MemorySpace | kType* bits
    uint8_t relocation; // RelocationType
    uint16_t base;
    uint16_t length;     // 0 means 65536 unless the type has kTypeEmpty
    uint8_t segmentInfo; // bank-and-flags byte of the definition
    uint8_t flags;       // kSeg* bits
    uint8_t bank;        // code bank index
    ModuleRec *definer;
};
SegmentRec *DefineSegment(uint16_t segmentIndex, const SegmentDefinition &def, const char *name, size_t length);

// Publics and externals of the module being read: a public's segment id, its type, value and
// library flag, and its name; an external's type and name.
struct PublicDefinition {
    uint8_t type;
    uint16_t value;
    uint8_t fromLibrary;
};
void DefinePublic(uint16_t segmentIndex, const PublicDefinition &def, const char *name, size_t length);
SymbolRec *DefineExternal(uint8_t type, const char *name, size_t length);
SymbolRec *FindSymbol(const char *name, size_t length);
bool IsUnresolvedExternal(const char *name, size_t length);
// A number the linker itself defines as an absolute public (marked as coming from a library).
void DefineAbsolutePublic(const char *name, uint16_t value);
// Register masks of functions, compared only when a register file is written (REGFILE).
void SetRegisterMask(uint16_t mask, const char *name, size_t length);
void CheckRegisterMask(uint16_t assumedMask, const char *name, size_t length);

void ClearSegmentIndexTable();
// Saves every segment's public-list tail and empties the table (end of a module).
void EndModuleSegments();

// The pattern (one '*') matches the name.
bool WildcardMatch(const char *pattern, size_t patternLength, const char *name, size_t nameLength);

void AddOverlayItem(const char *name, size_t length, uint8_t kind);
void AddOverlayTarget(const char *name, size_t length);

// Empties every list and frees the pools (a new run).
void ResetCoreTables();
