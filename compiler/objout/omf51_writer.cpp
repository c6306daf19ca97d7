/*
 * Turns the module's tables and the emitters' byte stream into framed object records. The
 * definitions, scopes, line items, tasks and content are built in one shared buffer, Record, while
 * the fixups of the open content record gather in FixupRecord and are written right behind it.
 * Because Record is shared, open content has to be flushed before another kind of record begins,
 * and a content record has to be started again afterwards. OpenObject51 comes first, then
 * WriteModuleDefs51, then the content, and EndObject51 last, which commits or discards the file.
 */
#include "objout/omf51_writer.h"

#include <unistd.h>

#include <cstring>
#include <string>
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
#include "objout/omf2_records.h"
#include "paths.h"
#include "target/registers.h"

using namespace omf51;

namespace {

RecordBuffer Record;          // every record but the fixups
RecordBuffer FixupRecord;     // the fixups of the open content record
bool ExtendedContent = false; // content and fixups in the extended format's records

// FlushContent51 compares this type with Record's to tell whether the shared buffer holds content
// at the moment or some other record.
uint8_t ContentType() { return ExtendedContent ? uint8_t{omf2::kContent} : uint8_t{kContentWide}; }
size_t ContentHeaderLength() { return ExtendedContent ? omf2::kContentHeaderLength : omf51::kContentHeaderLength; }

// Appends the entry of a field's fixup to the fixup record; `location` is the field's position
// among the content record's data.
void AddFixup51(const FieldFixup51 &fixup, uint16_t location) {
    // An extended entry takes 12 bytes against 8 in the plain form: it adds a zero byte, a byte
    // that tells bit fields from byte fields, and widens the offset to 32 bits.
    if (ExtendedContent) {
        bool bit = fixup.type == kFixupBit || fixup.type == kFixupConvertedBit;
        FixupRecord.Word(location);
        FixupRecord.Byte(fixup.type);
        FixupRecord.Byte(fixup.refKind);
        FixupRecord.Word(fixup.refId & kIdMask);
        FixupRecord.Byte(0); // no word-register field in data
        FixupRecord.Byte(bit ? omf2::BF_BITS : omf2::BF_BYTES);
        FixupRecord.Dword(fixup.offset);
        return;
    }
    FixupRecord.Word(location);
    FixupRecord.Byte(fixup.type);
    FixupRecord.Byte(fixup.refKind);
    FixupRecord.Word(fixup.refId & kIdMask);
    FixupRecord.Word(fixup.offset);
}

// Writes a list record (segment, external, public definitions, register masks) once its content
// passes the limit after an entry; the next entries go into a new record of the same type.
// A file's full path for the make information: names from the invocation may be relative.
std::string FullPath(const char *name) {
    // Absolute paths pass unchanged and others get the working directory in front, so "src/a.c" in
    // /home/work becomes "/home/work/src/a.c". When getcwd fails, the relative path is used as it
    // is.
    std::string path = platform::NormalizeSeparators(name);
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// The program's own name without folder and extension.
std::string ProgramName() {
    std::string base = platform::BaseName(CompilerPath);
    size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

} // namespace

void WriteMakeInfo51() {
    SourceFileRec *objectEntry = SourceFiles;
    // The first entry of the file list describes the object file itself, so its time can be taken
    // only once that file is open; OpenObject51 therefore creates the file before it calls this
    // function.
    if (objectEntry && ObjectFileOpen()) objectEntry->timeStamp = ObjectFileTime();
    std::string text = ProgramName() + " \"" + SourceName + "\" " + InvocationArgs;
    Record.Begin(kMakeInfo);
    Record.Byte(kMakeMarker);
    // A text of 255 characters still fits the one-byte length of a name. From 256 on, a marker and
    // a 16-bit length precede the characters, as Name would cut them.
    if (text.size() < kMakeTextShortLimit) {
        Record.Name(text.data(), text.size(), false);
    } else {
        if (text.size() > kMakeTextMaxLength) text.resize(kMakeTextMaxLength);
        Record.Byte(kLongTextMarker);
        Record.Word(static_cast<uint16_t>(text.size()));
        Record.Bytes(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    }
    int position = 0;
    // The record has no continuation: files beyond the content limit are left out rather than
    // letting the record's length overflow.
    for (SourceFileRec *f = SourceFiles; f && !Record.PastLimit(); f = f->next, ++position) {
        // The role follows from the place in the list alone: entry 0 is the object, entry 1 the
        // main source, and the later ones are includes. The order of SourceFiles must therefore
        // stay as it is.
        Record.Byte(position == 0 ? MF_OBJECT : position == 1 ? MF_SOURCE : MF_INCLUDE);
        Record.Byte(0);
        Record.Dword(f->timeStamp);
        std::string path = FullPath(position == 0 ? ObjectName.c_str() : f->name);
        Record.Name(path.data(), path.size(), false);
    }
    FlushRecord51(Record);
}

namespace {

void WriteModuleHeader51(uint8_t modelFlags) {
    Record.Begin(kModuleHeader);
    Record.Name(ModuleName.data(), ModuleName.size(), false);
    Record.Byte(kTranslatorCompiler);
    Record.Byte(static_cast<uint8_t>(Opt.modelNumber | modelFlags));
    FlushRecord51(Record);
}

// The bank and flags byte of each function's code segment, by segment number: the register bank
// in use at the function's end, and whether it addresses registers by their absolute address.
std::vector<uint8_t> CodeSegmentFlags() {
    // Segment numbers start at 1, so the table has one element more than there are segments and
    // can be indexed by number. Segments without a function keep 0; a function that ends in bank 2
    // and uses absolute register addresses gives 0x06.
    std::vector<uint8_t> flags(SegmentCount + 1u, 0);
    for (const CodeFunction51 &fn : ModuleCode51()) {
        const uint16_t number = fn.segment & kIdMask;
        if (number < flags.size())
            flags[number] = static_cast<uint8_t>((fn.endBank & kBankMask) | (fn.absRegisters ? kSegAbsRegisters : 0));
    }
    return flags;
}

void WriteSegDefs51() {
    const std::vector<uint8_t> flags = CodeSegmentFlags();
    Record.Begin(kSegmentDefsWide);
    for (uint16_t i = 1; i <= SegmentCount; ++i) {
        const SegRec *seg = SegmentTable[i];
        // An empty segment gets no definition. Its id would be 0, which in these records marks
        // absolute memory.
        if (!seg || seg->size == 0) continue;
        Record.Word(SegmentId51(i | kSegRefBit));
        Record.Byte(seg->type);
        Record.Byte(seg->reloc);
        Record.Byte(flags[i]);
        Record.Word(0); // relocatable: no base
        // Empty segments were skipped above, so a 0 written here comes from a size that is a
        // multiple of 65536, such as a full 64 KB.
        Record.Word(static_cast<uint16_t>(seg->size & 0xFFFF));
        Record.Name(seg->name, seg->nameLength, true);
        // The test follows a complete entry, so an entry is never divided between two records.
        CloseListRecordAtLimit51(Record);
    }
    // The rows of the PSOC vector table: absolute code of two bytes each, without a name.
    for (const PsocRow &row : PsocTable()) {
        Record.Word(0);
        Record.Byte(ST_CODE);
        Record.Byte(kRelocAbsolute);
        Record.Byte(0);
        Record.Word(PsocRowAddress(row.number));
        Record.Word(kPsocRowSize);
        Record.Name("", 0, false);
        CloseListRecordAtLimit51(Record);
    }
    FlushListRecord51(Record);
}

// Each variable declared at an absolute address occupies its memory through a definition of its
// own: segment id 0, no name.
void WriteAbsVarSegDefs51() {
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        // Functions are passed over, as are symbols without a type, because the size written below
        // is computed from the type.
        if (!s->Has(SA_AT) || !s->type || IsFunctionKind(s->type->kind)) continue;
        Record.Begin(kSegmentDefsWide);
        Record.Word(0);
        Record.Byte(MemTypeOfSymbol(s));
        Record.Byte(kRelocAbsolute);
        Record.Byte(0);
        Record.Word(static_cast<uint16_t>(s->absAddr));
        Record.Word(static_cast<uint16_t>(TypeStorageSize(s->type)));
        Record.Name("", 0, false);
        FlushRecord51(Record);
    }
}

void WriteExterns51() {
    Record.Begin(kExternalDefsWide);
    for (int i = 0; i < ExternalCount; ++i) {
        const ExtRec *e = Externals[i];
        Record.Byte(kExternalBlockId);
        // The id loses its reference bits here, as it does in the fixups, so that both name the
        // external by the same number.
        Record.Word(e->id & kIdMask);
        Record.Byte(e->memType);
        Record.Byte(0);
        Record.Name(e->name, e->nameLength, true);
        CloseListRecordAtLimit51(Record);
    }
    FlushListRecord51(Record);
}

void WritePublics51() {
    Record.Begin(kPublicDefsWide);
    for (const PubNode *node : PublicsInOrder51()) {
        PublicPlace51 place;
        // Nothing has been appended yet at this point, so a public that is left out leaves no
        // partial entry in the record.
        if (!PlaceOfPublic51(node, &place)) continue;
        const PubRec *p = node->rec;
        Record.Word(place.segment);
        Record.Byte(p->memType);
        Record.Word(place.offset);
        Record.Byte(0);
        Record.Name(p->name, p->nameLength, true);
        CloseListRecordAtLimit51(Record);
    }
    FlushListRecord51(Record);
}

void WriteSourceName51() {
    Record.Begin(kSourceName);
    Record.Byte(0);
    Record.Word(0);
    std::string name = platform::BaseName(SourceName);
    Record.Name(name.data(), name.size(), false);
    FlushRecord51(Record);
}

void WriteModuleEnd51(uint8_t bankMask) {
    Record.Begin(omf51::kModuleEnd);
    Record.Name(ModuleName.data(), ModuleName.size(), false);
    Record.Word(0);
    Record.Byte(bankMask);
    Record.Byte(0);
    FlushRecord51(Record);
}

} // namespace

std::vector<const PubNode *> PublicsInOrder51() {
    // The list is built newest first; the records keep the order of declaration.
    std::vector<const PubNode *> order;
    for (const PubNode *n = PublicList; n; n = n->next) order.push_back(n);
    // PublicList is walked from its head, and the copy is then taken back to front.
    return std::vector<const PubNode *>(order.rbegin(), order.rend());
}

// An absolute public keeps segment 0 and its own offset. For any other public the segment must
// exist, and an id of 0 is accepted only if the segment has a size. On a false return the offset
// has not been set.
bool PlaceOfPublic51(const PubNode *node, PublicPlace51 *place) {
    const PubRec *p = node->rec;
    place->segment = 0;
    if (!p->absolute) {
        const SegRec *seg = SegmentTable[p->segRef & kIdMask];
        place->segment = SegmentId51(p->segRef);
        if (!seg || (place->segment == 0 && seg->size == 0)) return false;
    }
    place->offset = p->offset;
    // When the public belongs to a known global symbol, the address of that symbol replaces the
    // recorded offset.
    if (Symbol *sym = node->sym)
        if (const Symbol *global = FindGlobalSymbol(sym)) place->offset = SymbolAddress51(global);
    return true;
}

uint16_t SegmentId51(uint16_t reference) { return MapSegmentRef(reference) & kIdMask; }

// The absolute address is tested first, so a function that has one gives that address and not 0.
uint16_t SymbolAddress51(const Symbol *s) {
    if (s->Has(SA_AT)) return static_cast<uint16_t>(s->absAddr);
    if (s->type && IsFunctionKind(s->type->kind)) return 0;
    return s->offset;
}

// Finish leaves an empty record of the same type, so the caller simply appends its next entry
// after this call.
void CloseListRecordAtLimit51(RecordBuffer &buffer) {
    if (buffer.PastLimit()) FlushRecord51(buffer);
}

void FlushListRecord51(RecordBuffer &buffer) {
    if (buffer.ContentLength() > 0) FlushRecord51(buffer);
}

void FlushRecord51(RecordBuffer &buffer) {
    // The record is finished even without an object file. That empties the buffer, which would
    // otherwise grow with each record that is built.
    const std::vector<uint8_t> &bytes = buffer.Finish();
    if (ObjectFileOpen()) WriteObjectBytes(bytes.data(), bytes.size());
}

// Switch only while no content is pending. A content record begun in one format no longer matches
// ContentType in the other, and FlushContent51 would drop it.
void SetExtendedContent51(bool extended) { ExtendedContent = extended; }

// Begin empties both buffers, so bytes and fixups not yet written are lost; FlushContent51 is the
// call that saves them first.
void StartContent51(const ContentPlace51 &content) {
    if (ExtendedContent) {
        FixupRecord.Begin(omf2::kFixups);
        Record.Begin(omf2::kContent);
        // The fields up to the address must add up to ContentHeaderLength, since fixup locations
        // and the test for an empty record are computed from it.
        Record.Word(content.codeObject);
        Record.Word(content.segment & kIdMask);
        Record.Byte(0);
        Record.Byte(omf2::BF_BYTES);
        Record.Dword(content.address);
        return;
    }
    FixupRecord.Begin(kFixupsWide);
    Record.Begin(kContentWide);
    Record.Word(content.segment & kIdMask);
    Record.Word(static_cast<uint16_t>(content.address));
}

void FlushContent51(const ContentPlace51 &content) {
    // If another kind of record was built last, the type differs and nothing is written here. A
    // record with a header alone is dropped too, so repeated flushes leave no empty content
    // records.
    if (Record.Type() == ContentType() && Record.ContentLength() > ContentHeaderLength()) {
        // The content goes out before its fixups because their locations refer to the data of the
        // record in front of them.
        FlushRecord51(Record);
        if (FixupRecord.ContentLength() > 0) FlushRecord51(FixupRecord);
    }
    StartContent51(content);
}

void EmitByte51(ContentPlace51 &content, uint8_t value) {
    // The location counter moves before the limit test, so a record begun by the flush starts at
    // the address of the next byte.
    ++content.address;
    Record.Byte(value);
    if (Record.PastLimit()) FlushContent51(content);
}

void EmitCodeField51(ContentPlace51 &content, uint16_t value, const CodeFixup51 &fixup, uint16_t segmentId) {
    FieldFixup51 field{fixup.type, 0, 0, fixup.offset, true};
    if (fixup.reference & kExtRefBit) {
        field.refKind = omf51::kRefExternal;
        field.refId = fixup.reference & omf51::kIdMask;
    } else {
        field.refKind = fixup.wholeSegment ? omf51::kRefSegment : omf51::kRefSegmentPart;
        // A local target takes its id from the caller and not from the reference, which is used
        // only to recognise externals.
        field.refId = segmentId;
    }
    // The value goes into the content as given, and the fixup carries its own offset beside it.
    EmitFixedByte51(content, value, field);
}

void EmitFixedByte51(ContentPlace51 &content, uint16_t value, const FieldFixup51 &fixup) {
    // The location is taken before the bytes are added. With five data bytes present, the plain
    // record is 9 bytes long, and 9 - 4 gives location 5.
    const auto location = static_cast<uint16_t>(Record.ContentLength() - ContentHeaderLength());
    if (fixup.type == kFixupWord || fixup.type == kFixupInBlock) {
        Record.Byte(static_cast<uint8_t>(value >> 8));
        ++content.address;
    }
    Record.Byte(static_cast<uint8_t>(value & 0xFF));
    ++content.address;
    if (fixup.relocated) AddFixup51(fixup, location);
    // Both buffers are tested only after the whole field and its fixup are in. A flush in between
    // would split a two-byte field or part the fixup from its data.
    if (FixupRecord.PastLimit() || Record.PastLimit()) FlushContent51(content);
}

void EmitReference51(ContentPlace51 &content, uint8_t fixupType, uint16_t reference, uint16_t value) {
    FieldFixup51 field{fixupType, 0, 0, value, true};
    if (reference & kExtRefBit) {
        field.refKind = kRefExternal;
        field.refId = reference & kIdMask;
    } else if (reference & kSegRefBit) {
        field.refKind = kRefSegmentPart;
        field.refId = SegmentId51(reference);
    } else {
        field.relocated = false;
        return EmitFixedByte51(content, value, field);
    }
    // The field itself holds 0 because the value already travels as the offset of the fixup.
    EmitFixedByte51(content, 0, field);
}

void WriteScope51(const ContentPlace51 &content, const char *name, uint8_t blockType) {
    // Begin discards whatever Record holds, so callers flush pending content first, as EndObject51
    // does. The flush at the end finds a scope record and only starts new content.
    Record.Begin(kScope);
    Record.Byte(blockType);
    Record.Name(name ? name : "", name ? std::strlen(name) : 0, true);
    FlushRecord51(Record);
    FlushContent51(content);
}

void StartLineItems51(const ContentPlace51 &content) {
    FlushContent51(content);
    Record.Begin(kExtDebugItemsWide);
    // This byte makes the length of a record without items 1, which is what FlushLineItems51 tests
    // for.
    Record.Byte(DK_LINE_NUMBERS);
}

void AddLineItem51(const ContentPlace51 &content, uint16_t line, uint16_t address) {
    Record.Word(content.segment & kIdMask);
    Record.Word(address);
    Record.Word(line);
    if (Record.PastLimit()) FlushLineItems51(content);
}

void FlushLineItems51(const ContentPlace51 &content) {
    // The record without items stays open. The next FlushContent51 or Begin replaces it, so it
    // never reaches the file.
    if (Record.ContentLength() <= 1) return; // the item kind alone
    FlushRecord51(Record);
    // Record still has the type of a debug item here, so the content flush inside this call writes
    // nothing and new items can follow at once.
    StartLineItems51(content);
}

void WriteTaskRecord51(const ContentPlace51 &content, const Symbol *function, uint16_t segment) {
    const TaskRec *task = TaskOf(function);
    // For a function that is no task the open content record stays untouched; otherwise the record
    // below replaces it, so pending content must have been flushed.
    if (!task) return;
    Record.Begin(kTaskWide);
    Record.Word(segment & kIdMask);
    Record.Word(0); // the task function starts its segment
    Record.Byte(static_cast<uint8_t>(task->taskId));
    Record.Byte(static_cast<uint8_t>(task->priority));
    Record.Byte(static_cast<uint8_t>(task->registerBank));
    Record.Dword(0);
    FlushRecord51(Record);
    StartContent51(content);
}

void WriteVectorSegDef51(const ContentPlace51 &content, uint16_t address) {
    // An AJMP takes two bytes and an LJMP three.
    const uint16_t size = Opt.romModel == ROM_SMALL ? 2 : 3;
    Record.Begin(kSegmentDefsWide);
    Record.Word(0);
    Record.Byte(ST_CODE | kSegInterrupt);
    Record.Byte(kRelocAbsolute);
    Record.Byte(0);
    Record.Word(address);
    Record.Word(size);
    Record.Name("", 0, false);
    FlushRecord51(Record);
    ModuleCodeSize += size;
    StartContent51(content);
}

void OpenObject51(ObjectModule51 &module) {
    // The file must exist before the first record is flushed, as FlushRecord51 drops records while
    // none is open.
    if (Opt.objectFile) CreateObjectFile(ObjectName);
    if (Opt.amake) WriteMakeInfo51();
    WriteModuleHeader51(module.modelFlags);
    StartContent51(module.content);
}

void WriteModuleDefs51(const ContentPlace51 &content) {
    WriteSegDefs51();
    WriteAbsVarSegDefs51();
    WriteExterns51();
    WritePublics51();
    if (Opt.debug) {
        WriteScope51(content, ModuleName.c_str(), BT_BEGIN_MODULE);
        if (!Opt.plainObject) WriteSourceName51();
    }
    // The definitions were built in the shared buffer, so the content record begun by OpenObject51
    // is gone and has to be started again.
    StartContent51(content);
}

void EndObject51(ObjectModule51 &module) {
    // The last code or data bytes are still in Record at this point; the records that follow reuse
    // the buffer and would erase them.
    FlushContent51(module.content);
    if (Opt.debug) WriteScope51(module.content, ModuleName.c_str(), BT_END_MODULE);
    if (Opt.amake) WriteRegisterMasks51(Record, false, true);
    if (Opt.browse) {
        // The references get their numbers before the records that are built from them.
        NumberBrowseRefs();
        WriteBrowseRecords();
    }
    WriteModuleEnd51(module.bankMask);
    // A module of a compilation with errors is never completed; the main program then removes
    // the object file of this name.
    if (ErrorCount == 0 && ObjectFileOpen())
        CommitObjectFile();
    else
        DiscardObjectFile();
}

namespace {

// Which register-mask entry a global symbol gives: a function the module defines publicly, an
// external function it calls, or none (not a function, or its mask not known).
enum class RegMaskEntry { None, Defined, Called };

// A public function counts as defined whether it is referenced or not, while an external one must
// be referenced to count as called.
RegMaskEntry RegMaskEntryOf(const Symbol *s) {
    if (!s->type || !IsFunctionKind(s->type->kind) || !(s->type->regMask & kRegKnown)) return RegMaskEntry::None;
    if (s->sclass == SC_PUBLIC) return RegMaskEntry::Defined;
    if (s->sclass == SC_EXTERN && s->Has(SU_REFERENCED)) return RegMaskEntry::Called;
    return RegMaskEntry::None;
}

} // namespace

void WriteRegisterMasks51(RecordBuffer &record, bool extended, bool upperCaseNames) {
    record.Begin(omf51::kRegisterMasks);
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        const RegMaskEntry entry = RegMaskEntryOf(s);
        if (entry == RegMaskEntry::None) continue;
        const uint8_t kind = entry == RegMaskEntry::Defined ? kMaskDefined : kMaskCalled;
        const char *name = FunctionSegmentName(s);
        record.Byte(kind);
        if (extended)
            record.Dword(omf2::RegisterMask32(s->type->regMask));
        else
            record.Word(s->type->regMask);
        record.Name(name, std::strlen(name), upperCaseNames);
        // The buffer keeps its type after the flush, so the loop continues in a second
        // register-mask record without another Begin.
        if (record.PastLimit()) FlushRecord51(record);
    }
    if (record.ContentLength() > 0) FlushRecord51(record);
}
