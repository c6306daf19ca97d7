// Pass 2: every linked module is read again from its file offset, its segment ids mapped to the
// placed segments, its content relocated and fixed up (fixups.cpp), its debug and scope records
// made absolute (debug_records.cpp), and the absolute object module written.
#pragma once
#include <cstdint>
#include <vector>

#include "fennic.h"

constexpr uint32_t kContentDataLimit = 0x10000; // bytes of one content record's data

// The content record held until the fixup record that follows it has been applied.
struct PendingContent {
    bool pending = false;          // to be written
    uint8_t segmentByte = 0;       // 0, or 0x10 + bank number for code in a bank
    uint16_t address = 0;          // absolute address of the first data byte
    uint32_t count = 0;            // data bytes
    uint16_t segmentId = 0;        // as read, for messages
    uint16_t offsetAsRead = 0;     // likewise
    SegmentRec *segment = nullptr; // none for absolute content
    uint8_t data[kContentDataLimit];
};

struct Pass2State {
    InputFileRec *currentFile = nullptr;
    ModuleRec *currentModule = nullptr;
    SymbolRec *externalIds[kExternalIdCount] = {}; // the current module's externals by id
    uint32_t externalIdsUsed = 0;
    SegmentRec *kernelPlaceholder = nullptr; // kernel template segments map to address 0
    PendingContent content;
    // Publics of ignored segments that a module referred to: error 105 names each once.
    std::vector<const SymbolRec *> ignoredPublicsReported;
};
extern Pass2State P2;

void Pass2();
// Zero fill of the start-code interrupt block's gaps (the block starts at "?C_PSCO_ISR").
void FillCodeGaps();
void WriteZeroContent(uint16_t from, uint16_t to);
// Content records of absolute segment id 0 from `address` (none for no bytes; one per 65531
// bytes): the records the linker makes itself.
void WriteAbsoluteContent(uint16_t address, const std::vector<uint8_t> &bytes);
// Before the module header, with banking: the bank configuration record (0x2E).
void WriteBankConfigRecord();
// After the module header, with banking and the jump table: the interbank call table.
void WriteInterbankTable();
// With kernel tasks: the task tables and the interrupt descriptor.
void WriteTaskTables();
// The linker's own make-information record: the invocation and the output, command and input files.
void WriteAmakeRecord();

// Content and fixups (fixups.cpp).
template <bool Wide> void ContentRec();
template <bool Wide> void FixupRec();
void FlushPendingContent();
// The segment byte of content in a code bank: 0 for the common area (bank index 0), else
// 0x10 + bank number (bank index 1 + n is bank n).
uint8_t BankSegmentByte(uint8_t bankIndex);
// Placed segment of a segment id of the current module; none is fatal error 214 with `tag`.
SegmentRec *MappedSegment(uint16_t id, const char *tag);

// Debug items and scope records (debug_records.cpp).
void Pass2ScopeRec();
// Any of DEBUGLINES, DEBUGPUBLICS and DEBUGSYMBOLS: module scopes, types and source names are kept.
bool AnyDebugControl();
template <bool Extended, bool Wide> void DebugRec();

void ResetPass2();
