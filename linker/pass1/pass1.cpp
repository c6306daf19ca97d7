#include "pass1.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "controls.h"
#include "core_tables.h"
#include "messages.h"
#include "omf_records.h"
#include "paths.h"
#include "record_reader.h"
#include "symbol_dictionary.h"

Pass1State P1;

namespace {

constexpr uint8_t kModelMask = 0x07;
constexpr uint8_t kModelFloatingPoint = 0x10;
const char kNoModule[] = "-----";

void SetModuleName(const char *text) {
    size_t n = std::strlen(text);
    P1.moduleName[0] = static_cast<uint8_t>(n);
    std::memcpy(P1.moduleName + 1, text, n + 1);
}

const char *ModuleNameText() {
    return reinterpret_cast<const char *>(P1.moduleName + 1);
}
size_t ModuleNameLength() {
    return P1.moduleName[0];
}

void QueueModuleMessage(int number, const char *file, const char *module, uint32_t value = 0) {
    MessageTemplate = MessageRec{};
    MessageTemplate.number = static_cast<uint8_t>(number);
    MessageTemplate.a.text = file;
    MessageTemplate.b.text = module;
    MessageTemplate.c.number = value;
    QueueMessage();
}

// --- Record handlers, by record type ---

void InvalidRecord() {
    FatalError(kFatalInvalidModule);
}

void SkippedRecord() {
    SkipRecord();
}

// --- Definitions ---

constexpr uint8_t kTypeKeptBits = 0xAF;      // segment type bits 0-3, 5 and 7 are taken over
constexpr uint8_t kTypeInterruptCode = 0x40; // an interrupt function: a root of the call tree
constexpr uint16_t kVectorOffset = 3;        // vector n sits at 3 + 8 * n
constexpr uint16_t kVectorSpacing = 8;
constexpr uint16_t kLastVectorDistance = 0xFB;
// An in-block fixup this near its segment's end belongs to the segment's last instruction.
constexpr uint16_t kInblockJumpTail = 3;
constexpr uint8_t kRegisterMaskCalled = 0x01; // the entry is a function the module calls

bool StartsWith(const uint8_t *name, const char *prefix) {
    size_t n = std::strlen(prefix);
    return name[0] >= n && std::memcmp(name + 1, prefix, n) == 0;
}
bool EndsWith(const uint8_t *name, const char *suffix) {
    size_t n = std::strlen(suffix);
    return name[0] >= n && std::memcmp(name + 1 + name[0] - n, suffix, n) == 0;
}
bool NameEquals(const uint8_t *name, const char *text) {
    return name[0] == std::strlen(text) && std::memcmp(name + 1, text, name[0]) == 0;
}

// A kernel module: its name has at least 5 characters and begins with "?RDO".
bool IsKernelModule() {
    return ModuleNameLength() >= 5 && std::memcmp(ModuleNameText(), "?RDO", 4) == 0;
}

// The interrupt vector an absolute code segment at `base` sits at, or -1.
int VectorAt(uint16_t base) {
    uint16_t d = static_cast<uint16_t>(base - Ctl.kernelIntBase);
    uint16_t fromFirst = static_cast<uint16_t>(d - kVectorOffset);
    if (fromFirst % kVectorSpacing != 0 || d > kLastVectorDistance) return -1;
    return fromFirst / kVectorSpacing;
}

// Code segments of a banked program take the bank of their file's brace group.
uint8_t CodeBankOf(uint16_t id, uint8_t type, const uint8_t *name) {
    uint8_t fileBank = P1.currentFile->bank;
    if (!Ctl.ibanking) {
        bool function = name[0] >= 4 && name[1] == '?' && (StartsWith(name, "?PR?") || EndsWith(name, "?PR"));
        return function ? fileBank : 0;
    }
    if (id == 0 || (type & kTypeSpaceMask) != kSpaceCode) return 0;
    if (StartsWith(name, "?CO?") || EndsWith(name, "?CO") || NameEquals(name, "?C_INITSEG")) return 0;
    return fileBank;
}

uint16_t ReadSegmentId(bool wide) {
    uint16_t id = ReadIndex(wide);
    if (id >= kSegmentIdCount) FatalError(kFatalInvalidModule);
    return id;
}

template <bool Wide> void Pass1SegmentDefs() {
    while (Rdr.remaining > 0) {
        uint16_t id = ReadSegmentId(Wide);
        uint8_t rawType = ReadRecordByte();
        SegTemplate = SegmentRec{};
        SegTemplate.relocation = ReadRecordByte();
        SegTemplate.segmentInfo = ReadRecordByte();
        SegTemplate.base = ReadWord();
        SegTemplate.length = ReadWord();
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        SegTemplate.definer = P1.currentModule;
        SegTemplate.type = rawType & kTypeKeptBits;
        if (rawType & kTypeInterruptCode) {
            SegTemplate.type |= kTypeRoot;
            SegTemplate.flags |= kSegNoCallers;
        }
        int vector = id == 0 && (rawType & kTypeSpaceMask) == kSpaceCode ? VectorAt(SegTemplate.base) : -1;
        SegTemplate.bank = CodeBankOf(id, rawType, name);
        bool kernel = IsKernelModule();
        bool vectorTaken = vector >= 0 && (P1.vectorFlags >> vector & 1);
        if (!(kernel && vectorTaken && Ctl.rondo))
            DefineSegment(id, reinterpret_cast<const char *>(name + 1), name[0]);
        if (vector >= 0 && !kernel) P1.vectorFlags |= 1u << vector;
    }
}

template <bool Wide> void Pass1PublicDefs() {
    while (Rdr.remaining > 0) {
        uint16_t id = ReadSegmentId(Wide);
        SymTemplate = SymbolRec{};
        SymTemplate.type = ReadRecordByte() & kTypeSpaceMask;
        SymTemplate.SetValue(ReadWord());
        ReadZeroByte();
        SymTemplate.fromLibrary = P1.libraryMode;
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        DefinePublic(id, reinterpret_cast<const char *>(name + 1), name[0]);
        if (NameEquals(name, "?C_PSCO_ISR")) P1.startCodePublic = SymbolDictionary.current;
    }
}

// Run-time routines that the real-time kernel replaces by its own ("?C_LPULL" -> "?X_LPULL").
void RenameForKernel(uint8_t *name) {
    static const char *const kReplaced[] = {"?C_LPULL", "?C_LPUSH", "?C_FPCMP", "?C_FPCMP517", "?C_LSTKDEC"};
    constexpr int kRenamedByte = 2; // the 'C' of "?C_", behind the length byte
    if (!Ctl.rondo && !Ctl.rondoTiny) return;
    for (const char *r : kReplaced)
        if (NameEquals(name, r)) name[kRenamedByte] = 'X';
}

template <bool Wide> void Pass1ExternalDefs() {
    while (Rdr.remaining > 0) {
        ReadRecordByte(); // block id
        uint16_t id = ReadIndex(Wide);
        SymTemplate = SymbolRec{};
        SymTemplate.type = ReadRecordByte() & kTypeSpaceMask;
        ReadZeroByte();
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        RenameForKernel(name);
        if (id >= kExternalIdCount) FatalError(kFatalInvalidModule);
        P1.externalIds[id] = DefineExternal(reinterpret_cast<const char *>(name + 1), name[0]);
        if (id >= P1.externalIdsUsed) P1.externalIdsUsed = id + 1u;
    }
}

template <bool Wide> void Pass1Content() {
    P1.lastContentSegment = ReadSegmentId(Wide);
    P1.lastContentOffset = ReadWord();
    SkipRecord();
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
        if (kind == kRefSegment || kind == kRefSegmentPart) {
            if (id >= kSegmentIdCount) FatalError(kFatalInvalidModule);
            hasTarget = id != 0 && SegmentIndexTable[id].segment;
        } else if (kind == kRefExternal) {
            if (id >= kExternalIdCount) FatalError(kFatalInvalidModule);
            hasTarget = P1.externalIds[id] != nullptr;
        } else {
            FatalError(kFatalInvalidModule);
        }
        if (!Ctl.overlay && !Ctl.banking) continue;
        if (P1.lastContentSegment == 0 || !hasTarget) continue;
        SegmentRec *referring = SegmentIndexTable[P1.lastContentSegment].segment;
        if (!referring) {
            MsgContext.locationTag = "P1FixupRec";
            FatalError(kFatalPhaseError);
        }
        if (fixupType == kFixupInBlock &&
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
        if (!(kind & kRegisterMaskCalled))
            SetRegisterMask(mask, reinterpret_cast<const char *>(name + 1), name[0]);
    }
}

// Kernel task records are read with the task tables; pass 1 notes that there are tasks.
void Pass1Task() {
    P1.taskFlag = true;
    SkipRecord();
}

void Pass1ModuleEnd() {
    uint8_t name[kMaxNameLength + 2];
    ReadName(name, kMaxNameLength);
    if (name[0] != P1.moduleName[0] || std::memcmp(name + 1, P1.moduleName + 1, name[0]) != 0)
        FatalError(kFatalInvalidModule);
    ReadWord();
    P1.registerBankMask |= ReadRecordByte();
    while (Rdr.remaining > 0)
        ReadZeroByte();
    EndModuleSegments();
    std::fill(P1.externalIds, P1.externalIds + P1.externalIdsUsed, nullptr);
    P1.externalIdsUsed = 0;
    SetModuleName(kNoModule);
}

using RecordHandler = void (*)();

struct HandlerTable {
    RecordHandler handler[256];
    constexpr HandlerTable() : handler{} {
        for (RecordHandler &h : handler)
            h = InvalidRecord;
        handler[kRecModuleEnd] = Pass1ModuleEnd;
        for (uint8_t t : {kRecScope, kRecDebugItems, kRecDebugItemsWide, kRecTypeDefs, kRecExtDebugItems,
                          kRecExtDebugItemsWide, kRecSourceName})
            handler[t] = SkippedRecord;
        for (int t = kRecBrowseFirst; t <= kRecBrowseLast; ++t)
            handler[t] = SkippedRecord;
        handler[kRecContent] = Pass1Content<false>;
        handler[kRecContentWide] = Pass1Content<true>;
        handler[kRecFixups] = P1FixupRec<false>;
        handler[kRecFixupsWide] = P1FixupRec<true>;
        handler[kRecSegmentDefs] = Pass1SegmentDefs<false>;
        handler[kRecSegmentDefsWide] = Pass1SegmentDefs<true>;
        handler[kRecPublicDefs] = Pass1PublicDefs<false>;
        handler[kRecPublicDefsWide] = Pass1PublicDefs<true>;
        handler[kRecExternalDefs] = Pass1ExternalDefs<false>;
        handler[kRecExternalDefsWide] = Pass1ExternalDefs<true>;
        handler[kRecTask] = Pass1Task;
        handler[kRecTaskWide] = Pass1Task;
        handler[kRecRegisterMasks] = Pass1RegisterMasks;
        // Make information goes to the absolute module, which pass 2 writes.
        handler[kRecMakeInfo] = SkippedRecord;
        // A module header inside a module and the library records stay invalid.
    }
};
constexpr HandlerTable Pass1Handlers;

} // namespace

void Pass1Record(uint8_t type) {
    Pass1Handlers.handler[type]();
}

void ReadModuleHeader() {
    ReadName(P1.moduleName, kMaxNameLength);
    uint8_t translator = ReadRecordByte();
    if (translator < kTranslatorFirst8051) FatalError(kFatalNot8051File);
    if (translator == kTranslatorCompiler) {
        uint8_t modelByte = ReadRecordByte();
        if (modelByte == 0)
            P1.plmModule = true;
        else
            P1.cModule = true;
        if (modelByte & kModelFloatingPoint) P1.floatingPoint = true;
        uint8_t model = modelByte & kModelMask;
        if (model != 0) {
            if (P1.memoryModel == 0)
                P1.memoryModel = model;
            else if (P1.memoryModel != model)
                P1.modelMismatch = model;
        }
    }
    while (Rdr.remaining > 0)
        ReadZeroByte();
    EndInputRecord();
}

// The file's module list: in a library the first requested name that equals the module's links
// it; an object file holds one module, linked when its name is in the list. Requested names still
// unseen are reported missing once a module of their file has been read.
ModuleRec *MatchRequestedModule(InputFileRec *file, const char *name, size_t length) {
    ModuleRec *match = nullptr;
    for (ModuleRec *m = file->modules; m; m = m->next) {
        if (m->state == kModuleIncluded) continue;
        if (!match && m->nameLength == length && std::memcmp(m->name, name, length) == 0) {
            m->state = kModuleIncluded;
            m->fileOffset = P1.moduleOffset;
            match = m;
        } else if (m->state == kModuleRequested) {
            m->state = kModuleMissing;
            QueueModuleMessage(kErrCannotFindModule, file->name, m->name);
        }
        if (P1.libraryMode && match) break;
    }
    return match;
}

void SelectModule() {
    InputFileRec *file = P1.currentFile;
    const char *name = ModuleNameText();
    size_t length = ModuleNameLength();
    P1.currentModule = nullptr;
    Core.currentModule = nullptr;
    bool requested = file->modules != nullptr && !P1.libraryMode;
    ModuleRec *match = MatchRequestedModule(file, name, length);
    if (!match && requested) return; // an object file whose module was not asked for
    if (!match) {
        if (ModuleRec *found = FindModule(name, length)) {
            QueueModuleMessage(found->state == kModuleRequested ? kWarnModuleFromOtherFile
                                                                : kWarnModuleNotUnique,
                               file->name, found->name);
            P1.libraryLoad = false;
            return;
        }
        Core.currentInputFile = file;
        match = AddModuleName(name, length);
        match->state = kModuleIncluded;
        match->fileOffset = P1.moduleOffset;
    }
    if (P1.libraryMode) match->libraryLocation = P1.moduleOffset;
    P1.currentModule = match;
    Core.currentModule = match;
    MsgContext.detailFile = file->name;
    MsgContext.detailModule = match->name;
    if (Ctl.outputModuleName.empty()) Ctl.outputModuleName.assign(name, length);
}

void ReadModule() {
    P1.modelMismatch = 0;
    ReadModuleHeader();
    SelectModule();
    if (!P1.currentModule) return;
    if (P1.modelMismatch)
        QueueModuleMessage(kWarnIncompatibleModel, P1.currentFile->name, P1.currentModule->name,
                           P1.modelMismatch);
    uint8_t type;
    do {
        Rdr.unchecked = false;
        ReadRecordHeader();
        type = Rdr.recordType;
        Pass1Record(type);
        EndInputRecord();
    } while (type != kRecModuleEnd);
}

void ReadObjectFile() {
    P1.libraryMode = false;
    P1.moduleOffset = 0;
    ReadRecordHeader();
    while (Rdr.recordType == kRecMakeInfo) {
        SkipRecord();
        EndInputRecord();
        Rdr.unchecked = false;
        ReadRecordHeader();
    }
    if (Rdr.recordType == kRecLibHeader) {
        P1.currentFile->isLibrary = true;
        SearchLibrary();
        return;
    }
    if (Rdr.recordType != kRecModuleHeader) FatalError(kFatalNotObjectFile);
    ReadModule();
}

namespace {

void ReadInputFile(InputFileRec *f) {
    P1.currentFile = f;
    MsgContext.currentName = f->name;
    int fd = ::open(platform::ResolveCaseBlind(f->name).c_str(), O_RDONLY);
    if (fd < 0) {
        MsgContext.ioError = kIoNotFound;
        FatalError(kFatalInputIo);
    }
    try {
        if (ResetReader(fd)) ReadObjectFile();
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        MsgContext.ioError = kIoWriteFailed;
        FatalError(kFatalInputIo);
    }
}

constexpr int kRegisterBanks = 4;
constexpr uint16_t kRegisterBankSize = 8;

// The register banks the modules use, as absolute DATA segments "REG BANK n" (quotes included).
void DefineRegisterBankSegments() {
    for (int b = 0; b < kRegisterBanks; ++b) {
        if (!(P1.registerBankMask >> b & 1)) continue;
        char name[] = "\"REG BANK 0\"";
        name[10] = static_cast<char>('0' + b);
        SegTemplate = SegmentRec{};
        SegTemplate.type = kSpaceData;
        SegTemplate.relocation = kRelocAbsolute;
        SegTemplate.base = static_cast<uint16_t>(b * kRegisterBankSize);
        SegTemplate.length = kRegisterBankSize;
        DefineSegment(0, name, sizeof name - 1);
    }
}

} // namespace

void Pass1() {
    ClearSegmentIndexTable();
    SetModuleName(kNoModule);
    P1.rescanDone = Ctl.noLibScan;
    for (InputFileRec *f = Core.inputFiles; f; f = f->next) {
        ReadInputFile(f);
        if (!f->next && Core.externals) AddDefaultLibraries();
    }
    DefineRegisterBankSegments();
}

void ResetPass1() {
    P1 = Pass1State{};
}
