/*
 * Reads the included modules of the input files again, in list order, and writes the absolute
 * object module. Each record goes by its type byte through a table of handlers, which copy, skip,
 * check or relocate it. Segment and external definitions fill per-module id tables, through which
 * later content, fixup and debug records find their addresses, so definitions must come before
 * uses. Content is held back in P2 until a following fixup record has patched it. Around the
 * modules the linker adds records of its own: make information, bank configuration, module header
 * and end, jump table, task tables and zero fill.
 */
#include "pass2/pass2.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "banking/interbank.h"
#include "base/controls.h"
#include "base/messages.h"
#include "base/run_info.h"
#include "kernel/tasks.h"
#include "objio/record_reader.h"
#include "objio/record_writer.h"
#include "omf51_format.h"
#include "pass1/pass1.h"
#include "paths.h"
#include "placement/placement.h"
#include "tables/core_tables.h"
#include "tables/symbol_dictionary.h"

// Shared with fixups.cpp, which keeps the pending content here and resolves external references
// through externalIds.
Pass2State P2;

namespace {

constexpr uint8_t kHeaderTrailer = 0xFF; // module header: after the name, 0xFF and 0
// The four bytes are the name's length byte, the two trailer bytes and the checksum.
constexpr size_t kHeaderFixedBytes = 4;  // length field of the header: name length + 4
// Name length byte, a zero word, the register bank mask, a zero byte and the checksum.
constexpr size_t kEndFixedBytes = 6;     // of the module end: name length + 6
// Segment byte, two address bytes and the checksum.
constexpr size_t kContentFixedBytes = 4; // of the linker's own content records: count + 4

// The linker's make-information record: marker, invocation text, then one entry per file.
constexpr size_t kMakeShortTextLimit = omf51::kMaxNameLength; // from this length a text takes the long form
constexpr size_t kMakeEntryRoom = 20;                         // an entry's fixed fields, with room to spare
constexpr size_t kMakeTextLimit = kRecordContentLimit - 2 * kMakeEntryRoom;
constexpr uint8_t kRetranslationFlags = kRetranslationSuggested | kRetranslationRequired;

// Default entry of the handler table: a record type without a handler of its own ends the link.
void InvalidRecord() { FatalError(kFatalInvalidModule); }

void SkippedRecord() { SkipRecord(); }

// Types and source names go to the absolute module only when debug information is kept.
void CopyDebugRecord() {
    if (AnyDebugControl())
        CopyRecord();
    else
        SkipRecord();
}

// The input modules' end records are not copied, because the output is a single module whose end
// WriteModuleEnd writes.
void Pass2ModuleEnd() {
    SkipRecord();
    ClearModuleName();
}

// A kernel template segment, replaced by per-task copies: "?RDO?...?N" or "?RDO?...?U".
bool IsKernelTemplate(const uint8_t *name) {
    // name[0] is the length, so name[n] is the last character and name[n - 1] the one before it.
    // The minimum of 8 leaves at least one character between the prefix and the final "?":
    // "?RDO?A?N" is the shortest form that matches.
    uint8_t n = name[0];
    return n >= 8 && std::memcmp(name + 1, "?RDO?", 5) == 0 && name[n - 1] == '?' && (name[n] == 'N' || name[n] == 'U');
}

// Maps the module's segment ids to the combined segments and works out where this module's part of
// each begins. Type, relocation, flags and base are read just to reach the size and name; the
// values used come from the core tables.
template <bool Wide> void Pass2SegmentDefs() {
    while (Rdr.remaining > 0) {
        uint16_t id = ReadIndex(Wide);
        ReadRecordByte(); // type
        ReadRecordByte(); // relocation type
        ReadRecordByte(); // bank and flags
        ReadWord();       // base
        uint16_t size = ReadWord();
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        if (id >= kSegmentIdCount) FatalError(kFatalInvalidModule);
        SegmentRec *seg;
        if (P1.taskFlag && IsKernelTemplate(name)) {
            // All template segments share one empty record, made when the first is met. Their ids
            // thus stay mapped, and MappedSegment does not take them for a phase error.
            if (!P2.kernelPlaceholder)
                P2.kernelPlaceholder = static_cast<SegmentRec *>(NewRecord(sizeof(SegmentRec), nullptr, "", 0));
            seg = P2.kernelPlaceholder;
        } else {
            seg = FindSegment(reinterpret_cast<const char *>(name + 1), name[0]);
        }
        if (!seg) {
            // Pass 1 entered every segment of a linked module: the input changed between the passes.
            MsgContext.locationTag = "Pass2SegDef";
            FatalError(kFatalPhaseError);
        }
        SegmentIndexEntry &e = SegmentIndexTable[id];
        e.segment = seg;
        // moduleOffset counts the bytes that earlier modules put into the segment. From 0, with a
        // base of 0x0800 and parts of 0x20 and 0x30 bytes, the parts start at 0x0800 and 0x0820.
        // The result therefore depends on the order in which modules are visited.
        e.partStart = static_cast<uint16_t>(seg->base + seg->moduleOffset);
        // The placeholder stands for many unrelated segments, so their sizes must not add up in
        // it.
        if (seg != P2.kernelPlaceholder) seg->moduleOffset = static_cast<uint16_t>(seg->moduleOffset + size);
    }
}

// Finds a symbol that must already be in the dictionary; a missing one is a phase error under the
// caller's tag. The lookup leaves its result in SymbolDictionary.current, which the next lookup
// may replace.
SymbolRec *ExistingSymbol(const uint8_t *name, const char *tag) {
    if (!LookupSymbol(reinterpret_cast<const char *>(name + 1), name[0], nullptr)) {
        MsgContext.locationTag = tag;
        FatalError(kFatalPhaseError);
    }
    return SymbolDictionary.current;
}

// A reference to a public whose segment found no room (placement reported it) cannot be
// resolved: error 105 names the public and its segment, once. A public of such a segment that no
// module refers to (a start-up variable of a program that never uses it) draws no error of its own.
void ReportIgnoredPublic(const SymbolRec *sym) {
    const SegmentRec *seg = sym->segment;
    // Unresolved symbols and publics without a segment have no failed placement to report.
    if (sym->state != kSymbolPublic || !seg || !seg->IsErroneous()) return;
    std::vector<const SymbolRec *> &reported = P2.ignoredPublicsReported;
    // Several modules may refer to the same public; comparing record pointers is enough to report
    // it once.
    if (std::find(reported.begin(), reported.end(), sym) != reported.end()) return;
    reported.push_back(sym);
    QueueMessage(kErrPublicInIgnoredSegment, MessageText(nullptr), MessageText(nullptr), MessageText(seg->name),
                 MessageText(sym->name));
}

// Writes nothing: it confirms that the public and its segment id are known, and feeds the
// cross-reference. The public's value is already in its symbol record.
template <bool Wide> void Pass2Pub() {
    while (Rdr.remaining > 0) {
        uint16_t id = ReadIndex(Wide);
        ReadRecordByte(); // memory type
        ReadWord();       // offset
        ReadZeroByte();
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        ExistingSymbol(name, "Pass2Pub0"); // known from pass 1, else the input changed
        if (id >= kSegmentIdCount) FatalError(kFatalInvalidModule);
        if (id != 0) MappedSegment(id, "Pass2Pub1");
        if (Ctl.ixref) RecordDefiningModule(P2.currentModule);
    }
}

// Fills P2.externalIds, the table by which fixup records of this module find their symbols, and
// warns about externals that stayed unresolved.
template <bool Wide> void Pass2Ext() {
    while (Rdr.remaining > 0) {
        ReadRecordByte(); // block id
        uint16_t id = ReadIndex(Wide);
        ReadRecordByte(); // memory type
        ReadZeroByte();
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        // The rename has to come before the lookup, so that the reference binds to the kernel's
        // routine instead of the one named in the record.
        RenameForKernel(name);
        SymbolRec *sym = ExistingSymbol(name, "Pass2Ext");
        if (Ctl.ixref) RecordReferringModule(P2.currentModule);
        // An ignored symbol draws no warning here; ResolveReference reports it at each fixup that
        // uses it.
        if (sym->state != kSymbolPublic && sym->type != kSymbolTypeIgnored) {
            QueueMessage(kWarnUnresolvedExternal, MessageText(P2.currentFile->name),
                         MessageText(P2.currentModule->name), MessageText(sym->name));
        }
        ReportIgnoredPublic(sym);
        if (id >= kExternalIdCount) FatalError(kFatalInvalidModule);
        P2.externalIds[id] = sym;
        // Keeps the count one above the highest id: id 7 makes it 8. ResolveReference treats ids
        // from there on as empty, and Pass2Module clears just the entries below it.
        if (id >= P2.externalIdsUsed) P2.externalIdsUsed = id + 1u;
    }
}

// Entries for called functions are checked against the mask the caller assumed; other entries are
// read to get past them.
void Pass2RegisterMasks() {
    while (Rdr.remaining > 0) {
        uint8_t kind = ReadRecordByte();
        uint16_t mask = ReadWord();
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        if (kind & omf51::kMaskCalled) CheckRegisterMask(mask, reinterpret_cast<const char *>(name + 1), name[0]);
    }
}

using RecordHandler = void (*)();

// One entry for each value of the type byte, so dispatch needs no range test. The constructor
// first points all of them at InvalidRecord and then sets the known types, narrow and wide forms
// sharing one template.
struct HandlerTable {
    RecordHandler handler[256];
    constexpr HandlerTable() : handler{} {
        for (RecordHandler &h : handler) h = InvalidRecord;
        handler[omf51::kModuleEnd] = Pass2ModuleEnd;
        handler[omf51::kContent] = ContentRec<false>;
        handler[omf51::kContentWide] = ContentRec<true>;
        handler[omf51::kFixups] = FixupRec<false>;
        handler[omf51::kFixupsWide] = FixupRec<true>;
        handler[omf51::kSegmentDefs] = Pass2SegmentDefs<false>;
        handler[omf51::kSegmentDefsWide] = Pass2SegmentDefs<true>;
        handler[omf51::kScope] = Pass2ScopeRec;
        handler[omf51::kDebugItems] = DebugRec<false, false>;
        handler[omf51::kDebugItemsWide] = DebugRec<false, true>;
        handler[omf51::kPublicDefs] = Pass2Pub<false>;
        handler[omf51::kPublicDefsWide] = Pass2Pub<true>;
        handler[omf51::kExternalDefs] = Pass2Ext<false>;
        handler[omf51::kExternalDefsWide] = Pass2Ext<true>;
        handler[omf51::kTypeDefs] = CopyDebugRecord;
        handler[omf51::kExtDebugItems] = DebugRec<true, false>;
        handler[omf51::kExtDebugItemsWide] = DebugRec<true, true>;
        handler[omf51::kSourceName] = CopyDebugRecord;
        // Task records are input for the linker itself and have no place in the absolute module;
        // the tables made for them come from WriteTaskTables.
        handler[omf51::kTask] = SkippedRecord;
        handler[omf51::kTaskWide] = SkippedRecord;
        // Browse records are copied whatever the debug controls say, unlike type and source name
        // records.
        for (int t = omf51::kBrowseHeader; t <= omf51::kBrowseRefs; ++t) handler[t] = CopyRecord;
        handler[omf51::kRegisterMasks] = Pass2RegisterMasks;
    }
};
constexpr HandlerTable Pass2Handlers;

bool IsFixupRecord(uint8_t type) { return type == omf51::kFixups || type == omf51::kFixupsWide; }
bool IsContentRecord(uint8_t type) { return type == omf51::kContent || type == omf51::kContentWide; }

// Processes one module from its header to its end record; the reader must already stand at the
// module's file offset.
void Pass2Module(ModuleRec *module) {
    ReadHeaderPastMakeInformation(SkipRecord);
    if (Rdr.recordType != omf51::kModuleHeader) FatalError(kFatalInvalidModule);
    // Segment and external ids are local to a module. An entry left from the previous one would
    // send a reference to the wrong segment or symbol instead of stopping the link.
    ClearSegmentIndexTable();
    std::fill(P2.externalIds, P2.externalIds + P2.externalIdsUsed, nullptr);
    P2.externalIdsUsed = 0;
    P2.currentModule = module;
    Core.currentModule = module;
    // A fixup record before the module's first content record has nothing to patch.
    P2.content.count = 0;
    P2.content.segmentId = 0;
    // Sets the module name that ProcedureBlockType builds segment names from, so it must run
    // before any scope record is handled.
    ReadModuleHeader();
    uint8_t type;
    do {
        Rdr.unchecked = false;
        ReadRecordHeader();
        type = Rdr.recordType;
        // Content stays pending just while the next record is a fixup. Any other type writes it
        // out first, before its handler can start an output record of its own.
        if (!IsFixupRecord(type)) FlushPendingContent();
        Pass2Handlers.handler[type]();
        EndInputRecord();
        // After a fixup record the patched bytes are final and are written at once. After a
        // content record they must wait, since the next record may be its fixups.
        if (!IsContentRecord(type)) FlushPendingContent();
    } while (type != omf51::kModuleEnd);
}

void Pass2File(InputFileRec *f) {
    P2.currentFile = f;
    Core.currentInputFile = f;
    MsgContext.currentName = f->name;
    WithInputFile(f->name, [f](int fd) {
        ResetReader(fd);
        for (ModuleRec *m = f->modules; m; m = m->next) {
            // Modules that pass 1 left out, such as unused library members, contribute nothing;
            // the seek below jumps over them.
            if (m->state != kModuleIncluded) continue;
            MsgContext.detailFile = f->name;
            MsgContext.detailModule = m->name;
            SeekInput(m->fileOffset);
            Pass2Module(m);
        }
    });
}

void WriteModuleHeader() {
    const std::string &name = Ctl.outputModuleName;
    PutByte(omf51::kModuleHeader);
    // For the name DEMO the length is 4 + 4 = 8.
    PutWord(static_cast<uint16_t>(name.size() + kHeaderFixedBytes));
    PutByte(static_cast<uint8_t>(name.size()));
    for (char ch : name) PutByte(static_cast<uint8_t>(ch));
    PutByte(kHeaderTrailer);
    PutByte(0);
    EndOutputRecord();
}

void WriteModuleEnd() {
    const std::string &name = Ctl.outputModuleName;
    PutByte(omf51::kModuleEnd);
    PutWord(static_cast<uint16_t>(name.size() + kEndFixedBytes));
    PutByte(static_cast<uint8_t>(name.size()));
    for (char ch : name) PutByte(static_cast<uint8_t>(ch));
    PutWord(0);
    // The mask belongs to the whole program, not to one module, so it can be written once here.
    PutByte(P1.registerBankMask);
    PutByte(0);
    EndOutputRecord();
}

// Gives 0 when the file cannot be examined, so a missing file still gets an entry. The time is cut
// to 32 bits.
uint32_t FileTime(const char *name) {
    struct stat st;
    if (::stat(platform::ResolveCaseBlind(name).c_str(), &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_mtime);
}

void PutMakeEntry(uint8_t kind, uint8_t flags, const char *name, size_t length) {
    // Room is requested for the whole entry before its first byte: the name plus 20, of which the
    // fixed fields use 7.
    ReserveAssembly(length + kMakeEntryRoom);
    uint32_t time = FileTime(name);
    PutByte(kind);
    PutByte(flags);
    // The time goes out low word first: 0x12345678 is put as 0x5678, then 0x1234.
    PutWord(static_cast<uint16_t>(time));
    PutWord(static_cast<uint16_t>(time >> 16));
    PutByte(static_cast<uint8_t>(length));
    for (size_t i = 0; i < length; ++i) PutByte(static_cast<uint8_t>(name[i]));
}

std::string LowerCase(const char *name, size_t length) {
    std::string lower(name, length);
    // tolower is undefined for negative values, which a plain char above 0x7F may have, hence the
    // cast to unsigned char.
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

// Pass2 may call this a second time to overwrite the first record in place. Text, names and order
// must therefore not change between the two calls; flags and times may, as their fields have a
// fixed width.
void WriteAmakeRecord() {
    StartAssembledRecord(omf51::kMakeInfo);
    std::string text = ProgramName + " " + ArgumentText;
    // The invocation text is cut where it would no longer fit one record.
    if (text.size() > kMakeTextLimit) text.resize(kMakeTextLimit);
    ReserveAssembly(text.size() + kMakeEntryRoom);
    PutByte(omf51::kMakeMarker);
    // A short text has a one-byte length. From kMaxNameLength characters on, a marker takes that
    // byte's place and a 16-bit length follows.
    if (text.size() < kMakeShortTextLimit) {
        PutByte(static_cast<uint8_t>(text.size()));
    } else {
        PutByte(omf51::kLongTextMarker);
        PutWord(static_cast<uint16_t>(text.size()));
    }
    for (char c : text) PutByte(static_cast<uint8_t>(c));
    PutMakeEntry(omf51::MF_OBJECT, 0, Ctl.outputName.c_str(), Ctl.outputName.size());
    if (!CommandFileName.empty()) PutMakeEntry(omf51::MF_COMMAND, 0, CommandFileName.c_str(), CommandFileName.size());
    // A file named again (a library read again) is listed once, with the flags of all its reads.
    std::unordered_map<std::string, uint8_t> flags;
    // The flags of all reads are joined before any entry is written, because a later read of the
    // same file may add one. A library marked once as suggested and once as required gets both.
    for (const InputFileRec *f = Core.inputFiles; f; f = f->next)
        flags[LowerCase(f->name, f->nameLength)] |= f->retranslation & kRetranslationFlags;
    std::unordered_set<std::string> listed;
    for (const InputFileRec *f = Core.inputFiles; f; f = f->next) {
        std::string key = LowerCase(f->name, f->nameLength);
        // The first appearance decides an entry's place and spelling, so the list keeps input
        // order, which the unordered containers could not supply. Names that differ in case alone
        // count as one file.
        if (!listed.insert(key).second) continue;
        PutMakeEntry(omf51::MF_INPUT, flags[key], f->name, f->nameLength);
    }
    EndOutputRecord();
}

// Writes bytes at a fixed address with segment byte 0, that is, without a bank. Empty input
// produces no record.
void WriteAbsoluteContent(uint16_t address, const std::vector<uint8_t> &bytes) {
    // The length field holds count + 4: longer content goes into several records.
    constexpr size_t kMaxCount = kRecordContentLimit - kContentFixedBytes;
    for (size_t at = 0; at < bytes.size(); at += kMaxCount) {
        size_t count = std::min(kMaxCount, bytes.size() - at);
        PutByte(omf51::kContent);
        PutWord(static_cast<uint16_t>(count + kContentFixedBytes));
        PutByte(0);
        // Each further record starts where the one before it ended, so the pieces join without a
        // gap.
        PutWord(static_cast<uint16_t>(address + at));
        for (size_t i = 0; i < count; ++i) PutByte(bytes[at + i]);
        EndOutputRecord();
    }
}

// The end is exclusive: from 0x0100 to 0x0110 writes 16 zero bytes.
void WriteZeroContent(uint16_t from, uint16_t to) {
    // Overlapping or touching map entries give an empty or reversed range. Without this test a
    // negative difference would turn into a huge vector size.
    if (from >= to) return;
    WriteAbsoluteContent(from, std::vector<uint8_t>(to - from, 0));
}

void WriteBankConfigRecord() {
    std::vector<uint8_t> payload = BankConfigPayload();
    PutByte(kBankConfigRecord);
    // The extra 1 is the checksum; this record has no segment byte or address.
    PutWord(static_cast<uint16_t>(payload.size() + 1));
    for (uint8_t b : payload) PutByte(b);
    EndOutputRecord();
}

void WriteInterbankTable() {
    WriteAbsoluteContent(static_cast<uint16_t>(Interbank.tableAddress), InterbankTableBytes());
}

void WriteTaskTables() {
    for (const TaskTableWrite &w : TaskTableWrites()) WriteAbsoluteContent(w.address, w.bytes);
}

// Writes zeros into the parts of an exempt map entry that the entries after it leave free. With an
// exempt entry from 0x0100 to 0x0200, followed by entries at 0x0120 to 0x0140 and at 0x0300, it
// fills 0x0100 to 0x0120 and 0x0140 to 0x0200. This relies on the map being in address order.
void FillCodeGaps() {
    bool open = false;
    uint32_t fillStart = 0, regionEnd = 0;
    for (const MapEntry &e : CodeMap.entries) {
        if (open) {
            // The smaller bound keeps the fill inside the exempt region when the next entry begins
            // beyond it.
            WriteZeroContent(static_cast<uint16_t>(fillStart), static_cast<uint16_t>(std::min(regionEnd, e.start)));
            fillStart = e.End();
            // An entry past the region's end means the last gap has just been filled.
            if (e.start > regionEnd) break;
        }
        if (e.exempt) {
            open = true;
            fillStart = e.start;
            regionEnd = e.End();
        }
    }
}

void Pass2() {
    // Taken before anything is written here, so that the make information can later be overwritten
    // at the same place.
    uint32_t makeInformationPosition = OutputPosition();
    if (Ctl.amake) WriteAmakeRecord();
    if (Ctl.banking) WriteBankConfigRecord();
    WriteModuleHeader();
    // The table's content (DPTR or IBANKING form), before the modules whose calls go through it.
    if (Ctl.banking && Ctl.jumpTable) WriteInterbankTable();
    if (P1.taskFlag) WriteTaskTables();
    // The list order matters: Pass2SegmentDefs adds up the part offsets as the modules go by.
    for (InputFileRec *f = Core.inputFiles; f; f = f->next) Pass2File(f);
    if (P1.startCodePublic) FillCodeGaps(); // a module defines "?C_PSCO_ISR"
    WriteModuleEnd();
    CloseAbsoluteOutput();
    // A module to translate again: the make information gets the files' flags, in place (the
    // same files and names, so the same length).
    if (Ctl.amake && Core.retranslation && ReopenAbsoluteOutput(makeInformationPosition)) {
        WriteAmakeRecord();
        CloseAbsoluteOutput();
    }
}

void ResetPass2() {
    P2.currentFile = nullptr;
    P2.currentModule = nullptr;
    // Clears the whole table, not just the used part, so the result does not depend on the count
    // left by an earlier run.
    std::fill(P2.externalIds, P2.externalIds + kExternalIdCount, nullptr);
    P2.externalIdsUsed = 0;
    P2.content.pending = false;
    // The next run's first template segment then allocates a new placeholder.
    P2.kernelPlaceholder = nullptr;
}
