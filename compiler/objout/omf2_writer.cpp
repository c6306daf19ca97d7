// The extended-format (OMF2) module writer: module name and information, translator, segment,
// external and public definitions when the object is opened; register masks and the module end
// when it is closed. Records go through the OMF-51 record buffer and FlushRecord51, so the
// framing, the checksum and the temporary-then-rename object file are the OMF-51 path's.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/run_info.h"
#include "module/global_symbols.h"
#include "module/segments.h"
#include "module/source_files.h"
#include "module/tasks.h"
#include "objout/code_intake.h"
#include "objout/object_file.h"
#include "objout/object_output.h"
#include "objout/omf2_debug.h"
#include "objout/omf2_records.h"
#include "objout/omf51_writer.h"
#include "paths.h"
#include "target/core.h"
#include "target/registers.h"

using namespace omf2;

namespace {

omf51::RecordBuffer Omf2Record;
// Variables at absolute addresses and the segments written for them.
std::unordered_map<const Symbol *, uint16_t> AbsoluteSegments;
uint16_t SegmentsWritten = 0; // segment definitions count from 1

// Symbol names keep their case unless NOCASE is in force; segment names are always upper case.

uint8_t TargetFlags() {
    uint8_t flags = 0;
    if (TargetCore().Mcs251Source()) flags |= kTarget251Source;
    if (Opt.intrFrame != 0) flags |= kTargetIntrFrame | (Opt.intrFrame == 4 ? kTargetIntrFrame4 : 0);
    bool huge = Opt.romModel == ROM_HUGE;
    if (Opt.contiguousRom != 0)
        flags |= kTargetContiguous;
    else if (TargetCore().Mx51p())
        flags |= huge ? kTargetMx51pHuge : kTargetMx51p;
    else if (TargetCore().Mx51Only())
        flags |= huge ? kTargetMxHuge : kTargetMx;
    else
        flags |= kTarget8051;
    return flags;
}

void WriteModuleName() {
    Omf2Record.Begin(kModuleName);
    Omf2Record.Name(ModuleName.data(), ModuleName.size(), false);
    FlushRecord51(Omf2Record);
}

void WriteModuleInfo(const ObjectModule51 &module) {
    Omf2Record.Begin(kModuleInfo);
    Omf2Record.Byte(static_cast<uint8_t>(kModelCodeBase + Opt.memoryModel));
    Omf2Record.Byte(0);
    Omf2Record.Byte(TargetFlags());
    Omf2Record.Byte((module.modelFlags & omf51::kModelFloat) ? kInfoFloatUsed : 0);
    Omf2Record.Byte(0);
    Omf2Record.Byte(module.bankMask);
    Omf2Record.Byte(kInfoLastByte);
    FlushRecord51(Omf2Record);
}

// One record per source file of the module (the object file's entry, number 0, has none): its
// number, folder and name as the file was named, and its modification time.
void WriteSourceFiles() {
    for (const SourceFileRec *f = SourceFiles; f; f = f->next) {
        if (f->id == 0) continue;
        std::string path = platform::NormalizeSeparators(std::string(f->name, f->nameLength));
        size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        Omf2Record.Begin(kSourceFile);
        Omf2Record.Word(static_cast<uint16_t>(f->id));
        Omf2Record.Byte(0);
        Omf2Record.Name(folder.data(), folder.size(), false);
        Omf2Record.Name(name.data(), name.size(), false);
        Omf2Record.Dword(f->timeStamp);
        FlushRecord51(Omf2Record);
    }
}

void WriteTranslator() {
    std::string name = std::string("TAMSK") + (Opt.tamskX ? "X" : "") + " V" + FileVersion;
    Omf2Record.Begin(kTranslator);
    Omf2Record.Byte(0);
    Omf2Record.Name(name.data(), name.size(), false);
    FlushRecord51(Omf2Record);
}

// One record per memory class the USERCLASS control renamed, in the format's order of the renamed
// classes: the class and the name "CLASS_NAME". The records take the user-class indexes from
// kFirstUserClass on, which the relocatable segments of a renamed class give as their class.
std::array<uint16_t, kUserClassCount> UserClassIndexes; // 0: the class keeps its name

void WriteUserClasses() {
    uint16_t next = kFirstUserClass;
    for (int i = 0; i < kUserClassCount; ++i) {
        UserClassIndexes[i] = 0;
        if (!UserClassNames[i]) continue;
        const RenamedClass &renamed = kRenamedClasses[i];
        const std::string name = std::string(renamed.name) + kUserClassSeparator + UserClassNames[i];
        Omf2Record.Begin(kUserClass);
        Omf2Record.Word(renamed.memoryClass);
        Omf2Record.Name(name.data(), name.size(), false);
        FlushRecord51(Omf2Record);
        UserClassIndexes[i] = next++;
    }
}

// The class a relocatable segment of the memory class is defined with: its user class, if any.
uint16_t UserClassOr(uint16_t memoryClass) {
    for (int i = 0; i < kUserClassCount; ++i)
        if (kRenamedClasses[i].memoryClass == memoryClass && UserClassIndexes[i] != 0) return UserClassIndexes[i];
    return memoryClass;
}

// Under ROM(HUGE) the extended variant's function code lies in ECODE (unless the function is
// near), and so does every function's code under the contiguous ROM modes.
constexpr size_t kSegPrefixLength = 4; // "?PR?", "?DT?", ...
bool IsFunctionCodeSegment(const SegRec *seg) { return std::strncmp(seg->name, "?PR?", kSegPrefixLength) == 0; }

uint16_t SegmentClass(const SegRec *seg) {
    switch (seg->type & kSegClassMask) {
    case ST_CODE:
        if (IsFunctionCodeSegment(seg) && Opt.contiguousRom != 0) return MC_ECODE;
        return MC_CODE;
    case ST_XDATA: return seg->reloc == REL_INPAGE && Opt.sdata ? MC_SDATA : MC_XDATA;
    case ST_DATA: return MC_DATA;
    case ST_IDATA: return MC_IDATA;
    case ST_BIT: return MC_BIT;
    case ST_CONST: return MC_CONST;
    case ST_EDATA: return MC_EDATA;
    case ST_HDATA: return MC_HDATA;
    case ST_XCONST: return MC_XCONST;
    case ST_FARCONST: return MC_HCONST;
    default: ReportInternalError("SEGMENT CLASS"); return MC_NONE;
    }
}

uint8_t SegmentAlignment(const SegRec *seg, uint16_t memoryClass) {
    switch (memoryClass) {
    case MC_CODE: return seg->reloc == REL_INBLOCK ? AL_INBLOCK : AL_UNIT;
    case MC_XDATA: return seg->reloc == REL_INPAGE ? AL_INPAGE : AL_UNIT;
    case MC_SDATA: return AL_INPAGE;
    case MC_DATA: return seg->reloc == REL_BITADDRESSABLE ? AL_BITADDRESSABLE : AL_UNIT;
    case MC_HDATA:
    case MC_HCONST:
    case MC_ECODE: return AL_FAR;
    default: return AL_UNIT;
    }
}

// Writes one segment definition; returns its number (definitions count from 1).
uint16_t SegmentDef(uint8_t attributes, uint8_t alignment, uint32_t base, uint32_t size, uint16_t memoryClass,
                    const char *name, size_t nameLength) {
    BitFlag flag = memoryClass == MC_BIT ? BF_BITS : BF_BYTES;
    Omf2Record.Begin(kSegmentDef);
    Omf2Record.Byte(attributes);
    Omf2Record.Byte(alignment);
    FlaggedDword(Omf2Record, base, flag);
    FlaggedDword(Omf2Record, size, flag);
    Omf2Record.Word(memoryClass);
    Omf2Record.Name(name, nameLength, true);
    FlushRecord51(Omf2Record);
    return ++SegmentsWritten;
}

// The number each segment of the module's table was written under (0: none, it is empty).
std::vector<uint16_t> SegmentNumbers;

// The rows of the PSOC vector table: absolute code of two bytes each, named after the module and
// the row under the OMF2 control, else without a name.
std::unordered_map<int, uint16_t> PsocSegments; // by row number

void WritePsocSegmentDefs() {
    PsocSegments.clear();
    for (const PsocRow &row : PsocTable()) {
        std::string name;
        if (Opt.omf2Control) name = "?" + ModuleName + "?PSOC_" + std::to_string(row.number);
        PsocSegments[row.number] = SegmentDef(kSegAttrPlain, AL_ABSOLUTE, PsocRowAddress(row.number), kPsocRowSize,
                                              MC_CODE, name.data(), name.size());
    }
}

void WriteSegmentDefs() {
    SegmentNumbers.assign(SegmentCount + 1u, 0);
    for (uint16_t i = 1; i <= SegmentCount; ++i) {
        const SegRec *seg = SegmentTable[i];
        if (!seg || seg->size == 0) continue;
        uint16_t memoryClass = SegmentClass(seg);
        uint8_t attributes = memoryClass == MC_BIT              ? kSegAttrBit
                             : (seg->type & kSegInterrupt) != 0 ? kSegAttrInterrupt
                                                                : kSegAttrPlain;
        const uint16_t defined = seg->reloc == omf51::kRelocAbsolute ? memoryClass : UserClassOr(memoryClass);
        SegmentNumbers[i] = SegmentDef(attributes, SegmentAlignment(seg, memoryClass), 0, seg->size, defined, seg->name,
                                       seg->nameLength);
    }
    WritePsocSegmentDefs();
}

// One group per function code segment ("?PR?NAME?MODULE") whose function has overlayable data
// segments (the same name after their own four-character prefix): the code segment's number and
// size, its name with the last '?' turned into '/', and the numbers of its partners.
void WriteOverlayGroups() {
    std::unordered_map<std::string, std::vector<uint16_t>> partners; // by the name after the prefix
    for (uint16_t i = 1; i <= SegmentCount; ++i) {
        const SegRec *seg = SegmentTable[i];
        if (seg && SegmentNumbers[i] && (seg->type & kSegOverlayable) && seg->nameLength > kSegPrefixLength)
            partners[std::string(seg->name + kSegPrefixLength, seg->nameLength - kSegPrefixLength)].push_back(
                SegmentNumbers[i]);
    }
    for (uint16_t i = 1; i <= SegmentCount; ++i) {
        const SegRec *seg = SegmentTable[i];
        if (!seg || !SegmentNumbers[i] || !IsFunctionCodeSegment(seg) || seg->nameLength <= kSegPrefixLength) continue;
        const auto group = partners.find(std::string(seg->name + kSegPrefixLength, seg->nameLength - kSegPrefixLength));
        if (group == partners.end()) continue;
        std::string name(seg->name, seg->nameLength);
        name[name.rfind('?')] = '/';
        Omf2Record.Begin(kOverlayGroup);
        Omf2Record.Word(SegmentNumbers[i]);
        FlaggedDword(Omf2Record, 0, BF_BYTES);
        FlaggedDword(Omf2Record, seg->size, BF_BYTES);
        Omf2Record.Name(name.data(), name.size(), true);
        Omf2Record.Word(static_cast<uint16_t>(group->second.size()));
        for (uint16_t partner : group->second) Omf2Record.Word(partner);
        FlushRecord51(Omf2Record);
    }
}

// The name prefix of an absolute variable's segment by its memory class.
const char *AbsolutePrefix(uint16_t memoryClass) {
    switch (memoryClass) {
    case MC_XDATA:
    case MC_PDATA:
    case MC_SDATA: return "?XD?";
    case MC_DATA: return "?DA?";
    case MC_IDATA: return "?ID?";
    case MC_CODE: return "?CO?";
    case MC_EDATA: return "?ED?";
    case MC_HDATA: return "?FD?";
    default: ReportInternalError("ABSOLUTE VARIABLE CLASS"); return "?";
    }
}

// Each variable at an absolute address occupies its memory through a segment of its own, named
// after its class, the module and a running number; its public definition refers to it.
void WriteAbsoluteSegmentDefs() {
    AbsoluteSegments.clear();
    unsigned running = 0;
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        if (!s->Has(SA_AT) || !s->type || IsFunctionKind(s->type->kind)) continue;
        uint16_t memoryClass = MemoryClassOmf2(s, MemTypeOfSymbol(s));
        std::string name = std::string(AbsolutePrefix(memoryClass)) + ModuleName + "?" + std::to_string(running++);
        AbsoluteSegments[s] = SegmentDef(kSegAttrPlain, AL_ABSOLUTE, static_cast<uint32_t>(s->absAddr),
                                         TypeStorageSize(s->type), memoryClass, name.data(), name.size());
    }
}

// Each interrupt function's vector, and each system vector a function of the module is declared
// with, takes an absolute code segment at the vector's address, named after the module and the
// address, as long as the jump there.
std::unordered_map<int, uint16_t> VectorSegments;                  // by interrupt number
std::unordered_map<const Symbol *, uint16_t> SystemVectorSegments; // by function

uint16_t VectorSegmentDef(const CodeFunction51 &fn, uint16_t address) {
    char name[omf51::kMaxNameLength];
    std::snprintf(name, sizeof name, "?%s?0%04X", ModuleName.c_str(), address);
    const uint8_t size = ModuleEncoder51().VectorJump(fn).size;
    ModuleCodeSize += size;
    return SegmentDef(kSegAttrInterrupt, AL_ABSOLUTE, address, size, MC_CODE, name, std::strlen(name));
}

void WriteVectorSegDefs() {
    VectorSegments.clear();
    SystemVectorSegments.clear();
    if (Opt.intVectors && !Opt.psoc)
        for (const CodeFunction51 &fn : ModuleCode51()) {
            const int interrupt = InterruptOf(fn);
            if (interrupt == kNoInterrupt || VectorSegments.count(interrupt)) continue;
            VectorSegments[interrupt] = VectorSegmentDef(fn, VectorAddress(interrupt));
        }
    std::unordered_map<const Symbol *, const CodeFunction51 *> compiled;
    for (const CodeFunction51 &fn : ModuleCode51())
        if (fn.symbol) compiled.emplace(fn.symbol, &fn);
    for (int n = 0; n < kSystemVectors; ++n) {
        const auto fn = SysVectors[n].used ? compiled.find(SysVectors[n].function) : compiled.end();
        if (fn == compiled.end()) continue;
        SystemVectorSegments[fn->first] = VectorSegmentDef(*fn->second, SystemVectorAddress(n));
    }
}

// Without type records, an entry's type index follows its memory class.
uint16_t ExternalTypeIndex(uint16_t memoryClass) {
    switch (memoryClass) {
    case MC_CODE: return kTypeIndexCode;
    case MC_BIT: return kTypeIndexBit;
    case MC_XDATA:
    case MC_DATA:
    case MC_IDATA:
    case MC_EDATA:
    case MC_HDATA:
    case MC_PDATA:
    case MC_SDATA: return kTypeIndexData;
    default: return kTypeIndexNone;
    }
}

void WriteExternals() {
    bool upper = UpperCaseSymbolsOmf2();
    Omf2Record.Begin(kExternalDefs);
    for (int i = 0; i < ExternalCount; ++i) {
        const ExtRec *e = Externals[i];
        uint16_t memoryClass = MemoryClassOmf2(e->sym, e->memType);
        const uint16_t typeIndex = e->sym ? TypeIndexOmf2(e->sym->type) : 0;
        Omf2Record.Word(memoryClass);
        Omf2Record.Word(typeIndex ? typeIndex : ExternalTypeIndex(memoryClass));
        Omf2Record.Name(e->name, e->nameLength, upper);
        CloseListRecordAtLimit51(Omf2Record);
    }
    FlushListRecord51(Omf2Record);
}

void WritePublics() {
    bool upper = UpperCaseSymbolsOmf2();
    Omf2Record.Begin(kPublicDefs);
    for (const PubNode *node : PublicsInOrder51()) {
        PublicPlace51 place;
        if (!PlaceOfPublic51(node, &place)) continue;
        const PubRec *p = node->rec;
        const Symbol *global = node->sym ? FindGlobalSymbol(node->sym) : nullptr;
        auto absolute = AbsoluteSegments.find(global);
        if (absolute != AbsoluteSegments.end()) {
            place.segment = absolute->second;
            place.offset = 0; // the variable is its segment
        }
        uint16_t memoryClass = MemoryClassOmf2(node->sym, p->memType);
        bool bit = memoryClass == MC_BIT;
        Omf2Record.Word(place.segment);
        FlaggedDword(Omf2Record, place.offset, bit ? BF_BITS : BF_BYTES);
        Omf2Record.Word(memoryClass);
        const uint16_t typeIndex = node->sym ? TypeIndexOmf2(node->sym->type) : 0;
        Omf2Record.Word(typeIndex ? typeIndex : bit ? kTypeIndexBit : kTypeIndexData);
        Omf2Record.Name(p->name, p->nameLength, upper);
        CloseListRecordAtLimit51(Omf2Record);
    }
    FlushListRecord51(Omf2Record);
}

void WriteModuleEnd() {
    Omf2Record.Begin(kModuleEnd);
    Omf2Record.Byte(0);
    FlushRecord51(Omf2Record);
}

} // namespace

// Symbol names keep their case unless NOCASE is in force; segment names are always upper case.
bool UpperCaseSymbolsOmf2() { return Opt.caseGiven && Opt.caseSetting == 0; }

// The memory class of an item's memory type or segment type (externals and publics without a
// symbol); a number has none.
static uint16_t ClassOfMemType(uint8_t memType) {
    switch (memType) {
    case omf51::MT_CODE: return MC_CODE;
    case omf51::MT_XDATA: return MC_XDATA;
    case omf51::MT_DATA: return MC_DATA;
    case omf51::MT_IDATA: return MC_IDATA;
    case omf51::MT_BIT: return MC_BIT;
    case ST_NUMBER: return MC_NONE;
    case ST_CONST: return MC_CONST;
    case ST_EDATA: return MC_EDATA;
    case ST_HDATA: return MC_HDATA;
    case ST_XCONST: return MC_XCONST;
    case ST_FARCONST: return MC_HCONST;
    default: ReportInternalError("MEMORY TYPE"); return MC_NONE;
    }
}

uint16_t MemoryClassOfSpaceOmf2(uint8_t space) {
    switch (space) {
    case MS_IDATA: return MC_IDATA;
    case MS_XDATA: return MC_XDATA;
    case MS_PDATA: return Opt.sdata ? MC_SDATA : MC_PDATA;
    case MS_DATA: return MC_DATA;
    case MS_CODE: return MC_CODE;
    case MS_EDATA: return MC_EDATA;
    case MS_HDATA: return MC_HDATA;
    default: return MC_NONE;
    }
}

// The memory class of a symbol: bits are BIT, functions CODE, variables by their memory space.
uint16_t MemoryClassOmf2(const Symbol *s, uint8_t memType) {
    if (!s || !s->type) return ClassOfMemType(memType);
    if (s->type->kind == TK_BIT) return MC_BIT;
    if (IsFunctionKind(s->type->kind)) return MC_CODE;
    const uint16_t memoryClass = MemoryClassOfSpaceOmf2(s->mspace);
    return memoryClass != MC_NONE ? memoryClass : ClassOfMemType(memType);
}

namespace omf2 {

const char *UserClassName(uint16_t memoryClass) {
    for (int i = 0; i < kUserClassCount; ++i)
        if (kRenamedClasses[i].memoryClass == memoryClass) return UserClassNames[i];
    return nullptr;
}

uint32_t RegisterMask32(uint16_t mask) {
    if (mask == 0 || mask == 0xFFFF) return kMaskUnknown;
    // Bits 8..13 of the function mask, in order, and the bit each becomes.
    static constexpr uint32_t kHighBits[] = {0x02000000, 0x04000000, 0x400, 0x20000000, 0x10000000, 0x800};
    uint32_t result = 0;
    for (unsigned bit = 0; bit < 8; ++bit)
        if (mask & (1u << bit)) result |= 0x80u >> bit;
    for (unsigned i = 0; i < std::size(kHighBits); ++i)
        if (mask & (1u << (8 + i))) result |= kHighBits[i];
    return result == 0 ? kMaskEmpty : result | kMaskValid;
}

} // namespace omf2

void OpenObjectOmf2(const ObjectModule51 &module) {
    SetExtendedContent51(true);
    if (ErrorCount != 0) Opt.objectFile = 0;
    if (!Opt.objectFile) return;
    CreateObjectFile(ObjectName);
    if (Opt.amake) WriteMakeInfo51();
    WriteModuleName();
    WriteModuleInfo(module);
    WriteSourceFiles();
    WriteTranslator();
    WriteUserClasses();
    SegmentsWritten = 0;
    WriteSegmentDefs();
    WriteAbsoluteSegmentDefs();
    WriteVectorSegDefs();
    WriteOverlayGroups();
    WriteTypeDefsOmf2();
    WriteExternals();
    WritePublics();
    WriteModuleSymbolsOmf2();
}

void EmitConstSegsOmf2(ContentPlace51 &content) { EmitConstSegs51(content); }

void WriteScopeBeginOmf2(const ContentPlace51 &content, const Symbol *function, const char *name, uint16_t codeObject,
                         uint16_t segment, uint32_t offset) {
    FlushContent51(content);
    const uint16_t typeIndex = function ? TypeIndexOmf2(function->type) : 0;
    Omf2Record.Begin(kScopeBegin);
    Omf2Record.Word(codeObject);
    Omf2Record.Word(typeIndex ? typeIndex : kTypeIndexCode);
    Omf2Record.Word(segment);
    FlaggedDword(Omf2Record, offset, BF_BYTES);
    if (name)
        Omf2Record.Name(name, std::strlen(name), UpperCaseSymbolsOmf2());
    else
        Omf2Record.Byte(0);
    FlushRecord51(Omf2Record);
}

void WriteScopeEndOmf2(const ContentPlace51 &content, uint32_t endOffset) {
    FlushContent51(content);
    Omf2Record.Begin(kScopeEnd);
    FlaggedDword(Omf2Record, endOffset, BF_BYTES);
    FlushRecord51(Omf2Record);
}

namespace {

constexpr size_t kLineHeadLength = 4; // u16 file, u16 segment
uint16_t LineFile = 0, LineSegment = 0;

bool LineRecordOpen() { return Omf2Record.Type() == kLineNumbers && Omf2Record.ContentLength() > kLineHeadLength; }

} // namespace

uint16_t PrimarySourceFileOmf2() {
    for (const SourceFileRec *f = SourceFiles; f; f = f->next)
        if (f->id != 0) return static_cast<uint16_t>(f->id);
    return 0;
}

void AddLineItemOmf2(uint16_t file, uint16_t segment, uint16_t line, uint32_t offset) {
    const bool open = Omf2Record.Type() == kLineNumbers;
    if (!open || file != LineFile || segment != LineSegment || Omf2Record.PastLimit()) {
        FlushLineItemsOmf2();
        Omf2Record.Begin(kLineNumbers);
        Omf2Record.Word(file);
        Omf2Record.Word(segment);
        LineFile = file;
        LineSegment = segment;
    }
    Omf2Record.Word(line);
    FlaggedDword(Omf2Record, offset, BF_BYTES);
}

void FlushLineItemsOmf2() {
    if (LineRecordOpen()) FlushRecord51(Omf2Record);
    Omf2Record.Begin(0);
}

uint16_t VectorSegmentOmf2(int interrupt) {
    const auto it = VectorSegments.find(interrupt);
    return it == VectorSegments.end() ? 0 : it->second;
}

uint16_t SystemVectorSegmentOmf2(const Symbol *function) {
    const auto it = SystemVectorSegments.find(function);
    return it == SystemVectorSegments.end() ? 0 : it->second;
}

uint16_t PsocSegmentOmf2(int row) {
    const auto it = PsocSegments.find(row);
    return it == PsocSegments.end() ? 0 : it->second;
}

void WriteTaskRecordOmf2(const ContentPlace51 &content, const Symbol *function, uint16_t segment) {
    const TaskRec *task = TaskOf(function);
    if (!task) return;
    FlushContent51(content);
    Omf2Record.Begin(kTask);
    Omf2Record.Word(segment);
    Omf2Record.Byte(0);
    Omf2Record.Dword(0);
    Omf2Record.Byte(static_cast<uint8_t>(task->taskId));
    Omf2Record.Byte(static_cast<uint8_t>(task->priority));
    Omf2Record.Byte(static_cast<uint8_t>(task->registerBank));
    Omf2Record.Dword(0);
    FlushRecord51(Omf2Record);
    StartContent51(content);
}

void EndObjectOmf2(const ContentPlace51 &content) {
    if (ErrorCount != 0) Opt.objectFile = 0;
    if (!Opt.objectFile || !ObjectFileOpen()) {
        DiscardObjectFile();
        return;
    }
    if (Opt.amake) WriteRegisterMasks51(Omf2Record, true, UpperCaseSymbolsOmf2());
    if (Opt.browse) {
        NumberBrowseRefs();
        WriteBrowseRecords();
    }
    FlushContent51(content);
    WriteModuleEnd();
    CommitObjectFile();
}
