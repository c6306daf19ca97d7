/*
 * Walks the input list and turns the records of each module into segments, publics, externals,
 * tasks and call references. A file leads either to SearchLibrary or straight to ReadModule, which
 * reads the header, decides whether the module is wanted, and sends each record through a table
 * indexed by record type. The handlers share P1 and the reader state in Rdr. Segment and external
 * ids hold only within one module: definitions must precede the fixups and tasks that use them,
 * and the module end record clears both tables. Externals still open after the last file make the
 * list grow, and the same loop reads the added files.
 */
#include "pass1/pass1.h"

#include <algorithm>
#include <cstring>

#include "base/controls.h"
#include "base/messages.h"
#include "objio/record_reader.h"
#include "objio/record_writer.h"
#include "omf51_format.h"
#include "pass1/call_refs.h"
#include "paths.h"
#include "tables/core_tables.h"
#include "tables/symbol_dictionary.h"

Pass1State P1;

namespace {

const char kNoModule[] = "-----";

// Stores a length byte followed by the text and its terminator, the layout ReadName also fills:
// "-----" gives 5 and then six bytes. The text must fit the name buffer, as no length is checked
// here.
void SetModuleName(const char *text) {
    size_t n = std::strlen(text);
    P1.moduleName[0] = static_cast<uint8_t>(n);
    std::memcpy(P1.moduleName + 1, text, n + 1);
}

const char *ModuleNameText() { return reinterpret_cast<const char *>(P1.moduleName + 1); }
size_t ModuleNameLength() { return P1.moduleName[0]; }

// --- Record handlers, by record type ---

void InvalidRecord() { FatalError(kFatalInvalidModule); }

void SkippedRecord() { SkipRecord(); }

// Make information of an object file goes to the absolute module and turns AMAKE on, unless
// NOAMAKE was given; its checksum is checked either way, so NOAMAKE does not pass a damaged file.
void TakeMakeInformation() {
    if (Ctl.noAmake) {
        DropRecord();
        return;
    }
    Ctl.amake = true;
    CopyRecord();
}

// --- Definitions ---

constexpr uint8_t kTypeKeptBits = 0xAF;                          // segment type bits 0-3, 5 and 7 are taken over
constexpr uint8_t kTypeInterruptCode = omf51::kSegTypeInterrupt; // a root of the call tree
constexpr uint16_t kVectorOffset = 3;                            // vector n sits at 3 + 8 * n
constexpr uint16_t kVectorSpacing = 8;
// 0xFB is 3 + 8 * 31, so vector numbers run from 0 to 31 and 1u << vector stays within 32 bits.
constexpr uint16_t kLastVectorDistance = 0xFB;
// An in-block fixup this near its segment's end belongs to the segment's last instruction.
constexpr uint16_t kInblockJumpTail = 3;

bool StartsWith(const uint8_t *name, const char *prefix) {
    size_t n = std::strlen(prefix);
    return name[0] >= n && std::memcmp(name + 1, prefix, n) == 0;
}
// The length test comes first, as a shorter name would put the compare before the text. For "X?PR"
// (length 4) and "?PR" it starts at name + 2.
bool EndsWith(const uint8_t *name, const char *suffix) {
    size_t n = std::strlen(suffix);
    return name[0] >= n && std::memcmp(name + 1 + name[0] - n, suffix, n) == 0;
}
bool NameEquals(const uint8_t *name, const char *text) {
    return name[0] == std::strlen(text) && std::memcmp(name + 1, text, name[0]) == 0;
}

// Code segments of a banked program take the bank of their file's brace group.
uint8_t CodeBankOf(uint16_t id, uint8_t type, const uint8_t *name) {
    uint8_t fileBank = P1.currentFile->bank;
    // Without IBANKING only segments named as functions, "?PR?..." or "?...?PR", take the file's
    // bank; the id and the memory space are not looked at.
    if (!Ctl.ibanking) {
        bool function = name[0] >= 4 && name[1] == '?' && (StartsWith(name, "?PR?") || EndsWith(name, "?PR"));
        return function ? fileBank : 0;
    }
    // With IBANKING the rule is reversed: every relocatable code segment is banked except those
    // the names below keep in bank 0.
    if (id == 0 || (type & kTypeSpaceMask) != kSpaceCode) return 0;
    if (StartsWith(name, "?CO?") || EndsWith(name, "?CO") || NameEquals(name, "?C_INITSEG")) return 0;
    return fileBank;
}

// The code segment a C module names after itself holds the module's common code.
bool IsCommonCodeSegment(uint8_t type, const uint8_t *name) {
    // Relies on ReadModuleHeader having stored the translator and model byte of this module; a
    // compiler module with model byte 0 is counted as PL/M there and has no common code segment.
    if (P1.translator != omf51::kTranslatorCompiler || P1.modelByte == 0) return false;
    if ((type & kTypeSpaceMask) != kSpaceCode || !StartsWith(name, "?PR?")) return false;
    const uint8_t *module = P1.moduleName;
    // Module "MAIN" matches "?PR?MAIN": length 4 + 4 = 8, text compared from name + 5, behind the
    // length byte and the prefix.
    return name[0] == module[0] + 4 && std::memcmp(name + 5, module + 1, module[0]) == 0;
}

// The limit is checked here because callers index SegmentIndexTable with the result. An id within
// range may still have no segment.
uint16_t ReadSegmentId(bool wide) {
    uint16_t id = ReadIndex(wide);
    if (id >= kSegmentIdCount) FatalError(kFatalInvalidModule);
    return id;
}

// Reads entries until the record is used up. Wide only selects how the index is read, here and in
// the other templates; the remaining fields are the same in both forms.
template <bool Wide> void Pass1SegmentDefs() {
    while (Rdr.remaining > 0) {
        uint16_t id = ReadSegmentId(Wide);
        uint8_t rawType = ReadRecordByte();
        SegmentDefinition def{};
        def.relocation = ReadRecordByte();
        def.segmentInfo = ReadRecordByte();
        def.base = ReadWord();
        def.length = ReadWord();
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        def.definer = P1.currentModule;
        def.type = rawType & kTypeKeptBits;
        if (rawType & kTypeInterruptCode) {
            def.type |= kTypeRoot;
            def.flags |= kSegNoCallers;
        }
        if (IsCommonCodeSegment(rawType, name)) def.flags |= kSegCommonCode;
        // Only absolute code, id 0, can occupy an interrupt vector; -1 stands for everything else
        // and must be excluded before any shift by it.
        int vector = id == 0 && (rawType & kTypeSpaceMask) == kSpaceCode ? VectorAt(def.base) : -1;
        def.bank = CodeBankOf(id, rawType, name);
        bool kernel = IsKernelModule();
        bool vectorTaken = vector >= 0 && (P1.vectorFlags >> vector & 1);
        // With RONDO a kernel module's vector segment is left out when an earlier module has
        // claimed that vector, so the input order matters.
        if (!(kernel && vectorTaken && Ctl.rondo))
            DefineSegment(id, def, reinterpret_cast<const char *>(name + 1), name[0]);
        // Kernel modules do not claim vectors, so their segments never displace one another.
        if (vector >= 0 && !kernel) P1.vectorFlags |= 1u << vector;
    }
}

template <bool Wide> void Pass1PublicDefs() {
    while (Rdr.remaining > 0) {
        uint16_t id = ReadSegmentId(Wide);
        PublicDefinition def{};
        def.type = ReadRecordByte() & kTypeSpaceMask;
        def.value = ReadWord();
        ReadZeroByte();
        def.fromLibrary = P1.libraryMode;
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        DefinePublic(id, def, reinterpret_cast<const char *>(name + 1), name[0]);
        // SymbolDictionary.current is read straight after DefinePublic; another dictionary call in
        // between could move it.
        if (NameEquals(name, "?C_PSCO_ISR")) P1.startCodePublic = SymbolDictionary.current;
    }
}

template <bool Wide> void Pass1ExternalDefs() {
    while (Rdr.remaining > 0) {
        ReadRecordByte(); // block id
        uint16_t id = ReadIndex(Wide);
        uint8_t type = ReadRecordByte() & kTypeSpaceMask;
        ReadZeroByte();
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        // Renamed before the definition, so the external is entered, and later searched for in
        // libraries, under its kernel name.
        RenameForKernel(name);
        if (id >= kExternalIdCount) FatalError(kFatalInvalidModule);
        P1.externalIds[id] = DefineExternal(type, reinterpret_cast<const char *>(name + 1), name[0]);
        // A high-water mark: id 7 raises it to 8, and the module end clears just that many
        // entries.
        if (id >= P1.externalIdsUsed) P1.externalIdsUsed = id + 1u;
    }
}

template <bool Wide> void Pass1Content() {
    // Segment and offset are kept for the fixup records that follow, which refer to the latest
    // content record.
    P1.lastContentSegment = ReadSegmentId(Wide);
    P1.lastContentOffset = ReadWord();
    // The bytes are needed only to find the opcode before a fixup. P1FixupRec tests the same two
    // options before it looks at lastContent, so bytes left from an earlier record are not used.
    if (!Ctl.overlay && !Ctl.banking) return SkipRecord();
    P1.lastContent.clear();
    while (Rdr.remaining > 0) P1.lastContent.push_back(ReadRecordByte());
}

// Fixups: only their references matter in pass 1, and only to the call-tree analysis.
template <bool Wide> void P1FixupRec() {
    while (Rdr.remaining > 0) {
        uint16_t location = ReadWord();
        uint8_t fixupType = ReadRecordByte();
        uint8_t kind = ReadRecordByte();
        uint16_t id = ReadIndex(Wide);
        ReadWord(); // offset
        bool hasTarget;
        if (kind == omf51::kRefSegment || kind == omf51::kRefSegmentPart) {
            if (id >= kSegmentIdCount) FatalError(kFatalInvalidModule);
            // Id 0 and ids without a segment leave nothing to refer to; the entry is then skipped,
            // not refused.
            hasTarget = id != 0 && SegmentIndexTable[id].segment;
        } else if (kind == omf51::kRefExternal) {
            if (id >= kExternalIdCount) FatalError(kFatalInvalidModule);
            hasTarget = P1.externalIds[id] != nullptr;
        } else {
            FatalError(kFatalInvalidModule);
        }
        // Comes after the whole entry has been read and its kind and id checked, so the reader
        // stands at the next entry and a bad id is fatal whatever the options are.
        if ((!Ctl.overlay && !Ctl.banking) || !hasTarget) continue;
        SegmentRec *referring = nullptr;
        if (P1.lastContentSegment != 0) {
            referring = SegmentIndexTable[P1.lastContentSegment].segment;
            // Content was given for a segment id that has no segment, so the reference would have
            // no owner.
            if (!referring) {
                MsgContext.locationTag = "P1FixupRec";
                FatalError(kFatalPhaseError);
            }
        }
        bool addressOnly = TakesAddressOnly(fixupType, P1.lastContent, location);
        // An external is recorded without comparing, since its segment is not known yet. A
        // segment's reference to itself is left out, as it adds no edge to the call tree.
        if (kind == omf51::kRefExternal)
            WriteCallRef(referring, kCallRefExternal, P1.externalIds[id], addressOnly);
        else if (SegmentIndexTable[id].segment != referring)
            WriteCallRef(referring, kCallRefSegment, SegmentIndexTable[id].segment, addressOnly);
        if (!referring) continue;
        // With length 20H and content offset 10H, a fixup at location 0EH gives 10H + 0EH + 3 =
        // 21H, which reaches the end and sets the flag; location 0CH gives 1FH and does not.
        if (fixupType == omf51::kFixupInBlock &&
            referring->Length() <= uint32_t(P1.lastContentOffset) + location + kInblockJumpTail)
            referring->flags |= kSegEndsWithInblockJump;
    }
}

void Pass1RegisterMasks() {
    while (Rdr.remaining > 0) {
        uint8_t kind = ReadRecordByte();
        uint16_t mask = ReadWord();
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        // Entries with the called bit are read but not stored; the reads are still needed to reach
        // the next entry.
        if (!(kind & omf51::kMaskCalled)) SetRegisterMask(mask, reinterpret_cast<const char *>(name + 1), name[0]);
    }
}

// A kernel task: a record whose segment id names no segment of the module is fatal (no table could
// name the task's code); a second record of a task number is an error naming both functions.
template <bool Wide> void Pass1Task() {
    uint16_t id = ReadIndex(Wide);
    uint16_t entry = ReadWord();
    uint8_t number = ReadRecordByte();
    uint8_t priority = ReadRecordByte();
    uint8_t bank = ReadRecordByte();
    SkipRecord();
    // The range test stands before the table access. Segment definitions must already have been
    // read, or a valid task would be fatal.
    SegmentRec *segment = id != 0 && id < kSegmentIdCount ? SegmentIndexTable[id].segment : nullptr;
    if (!segment) FatalError(kFatalInvalidModule);
    TaskRecord &task = P1.tasks[number];
    // The first record of a number stays in the table; a later one is only reported.
    if (task.used) {
        QueueMessage(kErrDuplicateTask, MessageText(task.segment->name), MessageText(segment->name),
                     MessageNumber(number));
        return;
    }
    task = TaskRecord{true, bank, priority, entry, segment};
    P1.taskFlag = true;
}

// Closes the module: the name must repeat the header's, then everything tied to module-local ids
// is dropped.
void Pass1ModuleEnd() {
    uint8_t name[kMaxNameLength + 2];
    ReadName(name, kMaxNameLength);
    if (name[0] != P1.moduleName[0] || std::memcmp(name + 1, P1.moduleName + 1, name[0]) != 0)
        FatalError(kFatalInvalidModule);
    ReadWord();
    // Collected over all modules; DefineRegisterBankSegments reads the sum after the last file.
    P1.registerBankMask |= ReadRecordByte();
    while (Rdr.remaining > 0) ReadZeroByte();
    EndModuleSegments();
    // Without this an id of the next module could resolve to an external of this one.
    std::fill(P1.externalIds, P1.externalIds + P1.externalIdsUsed, nullptr);
    P1.externalIdsUsed = 0;
    SetModuleName(kNoModule);
}

} // namespace

// At least one character must follow "?RDO"; the bare prefix does not count.
bool IsKernelModule() { return ModuleNameLength() >= 5 && std::memcmp(ModuleNameText(), "?RDO", 4) == 0; }

// Returns the vector number of an address, or -1. With kernel base 0, address 0BH gives (11 - 3) /
// 8 = 1.
int VectorAt(uint16_t base) {
    uint16_t d = static_cast<uint16_t>(base - Ctl.kernelIntBase);
    uint16_t fromFirst = static_cast<uint16_t>(d - kVectorOffset);
    // The subtractions wrap at 16 bits. A distance of 0 becomes 65533, whose remainder by 8 is 5,
    // so it is refused; an address below the kernel base wraps to a large distance and fails the
    // second test.
    if (fromFirst % kVectorSpacing != 0 || d > kLastVectorDistance) return -1;
    return fromFirst / kVectorSpacing;
}

// Changes the name in place, "?C_LPULL" to "?X_LPULL". The length byte stays right because one
// character replaces another.
void RenameForKernel(uint8_t *name) {
    static const char *const kReplaced[] = {"?C_LPULL", "?C_LPUSH", "?C_FPCMP", "?C_FPCMP517", "?C_LSTKDEC"};
    constexpr int kRenamedByte = 2; // the 'C' of "?C_", behind the length byte
    if (!Ctl.rondo && !Ctl.rondoTiny) return;
    for (const char *r : kReplaced)
        if (NameEquals(name, r)) name[kRenamedByte] = 'X';
}

namespace {

using RecordHandler = void (*)();

struct HandlerTable {
    RecordHandler handler[256];
    constexpr HandlerTable() : handler{} {
        // Every type starts as fatal, so a record type is accepted only if it is entered below.
        for (RecordHandler &h : handler) h = InvalidRecord;
        handler[omf51::kModuleEnd] = Pass1ModuleEnd;
        for (uint8_t t : {omf51::kScope, omf51::kDebugItems, omf51::kDebugItemsWide, omf51::kTypeDefs,
                          omf51::kExtDebugItems, omf51::kExtDebugItemsWide, omf51::kSourceName})
            handler[t] = SkippedRecord;
        // The last type is included. The counter is an int, so the loop would also end if that
        // type were 255.
        for (int t = omf51::kBrowseHeader; t <= omf51::kBrowseRefs; ++t) handler[t] = SkippedRecord;
        handler[omf51::kContent] = Pass1Content<false>;
        handler[omf51::kContentWide] = Pass1Content<true>;
        handler[omf51::kFixups] = P1FixupRec<false>;
        handler[omf51::kFixupsWide] = P1FixupRec<true>;
        handler[omf51::kSegmentDefs] = Pass1SegmentDefs<false>;
        handler[omf51::kSegmentDefsWide] = Pass1SegmentDefs<true>;
        handler[omf51::kPublicDefs] = Pass1PublicDefs<false>;
        handler[omf51::kPublicDefsWide] = Pass1PublicDefs<true>;
        handler[omf51::kExternalDefs] = Pass1ExternalDefs<false>;
        handler[omf51::kExternalDefsWide] = Pass1ExternalDefs<true>;
        handler[omf51::kTask] = Pass1Task<false>;
        handler[omf51::kTaskWide] = Pass1Task<true>;
        handler[omf51::kRegisterMasks] = Pass1RegisterMasks;
        handler[omf51::kMakeInfo] = TakeMakeInformation;
        // A module header inside a module and the library records stay invalid.
    }
};
constexpr HandlerTable Pass1Handlers;

} // namespace

// A uint8_t cannot pass the 256 entries, and each holds a handler, so no check is needed.
void Pass1Record(uint8_t type) { Pass1Handlers.handler[type](); }

void ClearModuleName() { SetModuleName(kNoModule); }

void ReadModuleHeader() {
    ReadName(P1.moduleName, kMaxNameLength);
    uint8_t translator = ReadRecordByte();
    if (translator < omf51::kTranslatorFirst8051) FatalError(kFatalNot8051File);
    P1.translator = translator;
    // Reset for each module; otherwise a module from another translator would keep the compiler
    // settings of the one before.
    P1.modelByte = 0;
    if (translator == omf51::kTranslatorCompiler) {
        uint8_t modelByte = ReadRecordByte();
        P1.modelByte = modelByte;
        if (modelByte == 0)
            P1.plmModule = true;
        else
            P1.cModule = true;
        if (modelByte & omf51::kModelFloat) P1.floatingPoint = true;
        uint8_t model = modelByte & omf51::kModelMask;
        if (model != 0) {
            // The first module that states a model sets it for the program. A different one later
            // is only noted here, because ReadModule can name the module in its warning only after
            // SelectModule.
            if (P1.memoryModel == 0)
                P1.memoryModel = model;
            else if (P1.memoryModel != model)
                P1.modelMismatch = model;
        }
    }
    while (Rdr.remaining > 0) ReadZeroByte();
    EndInputRecord();
}

// The file's module list: in a library the first requested name that equals the module's links
// it; an object file holds one module, linked when its name is in the list. Requested names still
// unseen are reported missing once a module of their file has been read.
ModuleRec *MatchRequestedModule(InputFileRec *file, const char *name, size_t length) {
    ModuleRec *match = nullptr;
    for (ModuleRec *m = file->modules; m; m = m->next) {
        // A name already linked is passed over, so listing it twice needs two modules.
        if (m->state == kModuleIncluded) continue;
        if (!match && m->nameLength == length && std::memcmp(m->name, name, length) == 0) {
            m->state = kModuleIncluded;
            m->fileOffset = P1.moduleOffset;
            match = m;
        } else if (m->state == kModuleRequested) {
            // For a library, SearchLibrary has matched the whole index before it loads anything,
            // and names found there are already kModuleLocated. One still requested is therefore
            // not in the file.
            m->state = kModuleMissing;
            QueueMessageOf(kErrCannotFindModule, file->name, m->name);
        }
        // Later names of a library's list wait for the loads to come; an object file has no
        // further module, so its list is run to the end.
        if (P1.libraryMode && match) break;
    }
    return match;
}

void SelectModule() {
    InputFileRec *file = P1.currentFile;
    const char *name = ModuleNameText();
    size_t length = ModuleNameLength();
    // Cleared first, since a null current module is how the early returns tell ReadModule to pass
    // the module over.
    P1.currentModule = nullptr;
    Core.currentModule = nullptr;
    bool requested = file->modules != nullptr && !P1.libraryMode;
    ModuleRec *match = MatchRequestedModule(file, name, length);
    if (!match && requested) return; // an object file whose module was not asked for
    if (!match) {
        if (ModuleRec *found = FindModule(name, length)) {
            QueueMessageOf(found->state == kModuleRequested ? kWarnModuleFromOtherFile : kWarnModuleNotUnique,
                           file->name, found->name);
            // LoadLibraryModule set this flag, and AppendRescan starts another round while it is
            // set. A refused module brings nothing new, so the flag is taken back.
            P1.libraryLoad = false;
            return;
        }
        Core.currentInputFile = file;
        match = AddModuleName(name, length);
        match->state = kModuleIncluded;
        match->fileOffset = P1.moduleOffset;
    }
    // From here on the field holds a file offset; while the state was kModuleLocated it held the
    // module's number in the library index.
    if (P1.libraryMode) match->libraryLocation = P1.moduleOffset;
    P1.currentModule = match;
    Core.currentModule = match;
    MsgContext.detailFile = file->name;
    MsgContext.detailModule = match->name;
    // Without a name given, the first module linked names the output.
    if (Ctl.outputModuleName.empty()) Ctl.outputModuleName.assign(name, length);
}

void ReadModule() {
    P1.modelMismatch = 0;
    ReadModuleHeader();
    SelectModule();
    // The rest of the module stays unread. That is enough because an object file holds one module
    // and a library load seeks to its own offset.
    if (!P1.currentModule) return;
    if (P1.modelMismatch)
        QueueMessageOf(kWarnIncompatibleModel, P1.currentFile->name, P1.currentModule->name, P1.modelMismatch);
    uint8_t type;
    do {
        Rdr.unchecked = false;
        ReadRecordHeader();
        // Kept in a local, as the loop test runs after the record has been closed.
        type = Rdr.recordType;
        Pass1Record(type);
        EndInputRecord();
    } while (type != omf51::kModuleEnd);
}

void ReadObjectFile() {
    P1.libraryMode = false;
    P1.moduleOffset = 0;
    ReadHeaderPastMakeInformation(TakeMakeInformation);
    if (Rdr.recordType == omf51::kLibHeader) {
        // AppendRescan picks the files to read again by this mark.
        P1.currentFile->isLibrary = true;
        SearchLibrary();
        return;
    }
    if (Rdr.recordType != omf51::kModuleHeader) FatalError(kFatalNotObjectFile);
    ReadModule();
}

namespace {

void ReadInputFile(InputFileRec *f) {
    P1.currentFile = f;
    MsgContext.currentName = f->name;
    WithInputFile(f->name, [](int fd) {
        // A file for which ResetReader returns false is passed over without a message from here.
        if (ResetReader(fd)) ReadObjectFile();
    });
}

constexpr int kRegisterBanks = 4;
constexpr uint16_t kRegisterBankSize = 8;

// The register banks the modules use, as absolute DATA segments "REG BANK n" (quotes included).
void DefineRegisterBankSegments() {
    for (int b = 0; b < kRegisterBanks; ++b) {
        // Mask 05H gives banks 0 and 2, at addresses 00H and 10H.
        if (!(P1.registerBankMask >> b & 1)) continue;
        char name[] = "\"REG BANK 0\"";
        // Index 10 is the digit, behind the opening quote and "REG BANK ".
        name[10] = static_cast<char>('0' + b);
        SegmentDefinition def{};
        def.type = kSpaceData;
        def.relocation = kRelocAbsolute;
        def.base = static_cast<uint16_t>(b * kRegisterBankSize);
        def.length = kRegisterBankSize;
        DefineSegment(0, def, name, sizeof name - 1);
    }
}

} // namespace

void Pass1() {
    ClearSegmentIndexTable();
    SetModuleName(kNoModule);
    // With NOLIBSCAN the rescan counts as finished from the start, and only the default libraries
    // remain to be added.
    P1.rescanDone = Ctl.noLibScan;
    for (InputFileRec *f = Core.inputFiles; f; f = f->next) {
        ReadInputFile(f);
        // Appending gives f a successor, so the loop goes on with the new file and asks again
        // after it. It ends when no external is open or nothing was appended.
        if (!f->next && Core.externals) AddDefaultLibraries();
    }
    // Must follow the loop, as any module may still add a bank to the mask.
    DefineRegisterBankSegments();
}

// Both are reset together: the references hold pointers to records of the run that is being
// dropped.
void ResetPass1() {
    P1 = Pass1State{};
    ResetCallRefs();
}
