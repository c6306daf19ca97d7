/*
 * Turns the debug type table and the symbol chains into records of the extended object format.
 * They are all built in one shared buffer, DebugRecord, so a record has to be flushed before the
 * next is begun. WriteTypeDefsOmf2 collects the functions' register banks and then writes one
 * descriptor per type node; symbol entries refer to types by the index that TypeIndexOmf2 returns.
 * Module symbols go out in two passes, SFRs and absolute bits before statics. Scope symbols come
 * between pieces of code, so their writers flush the content around themselves.
 */
#include "objout/omf2_debug.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "base/diagnostics.h"
#include "module/debug_type_table.h"
#include "module/global_symbols.h"
#include "module/segments.h"
#include "objout/omf2_records.h"
#include "objout/omf51_writer.h"
#include "target/registers.h"

using namespace omf2;

namespace {

omf51::RecordBuffer DebugRecord;

constexpr unsigned kBitsPerByte = 8;
constexpr uint16_t kNoUsing = 0xFF;         // a function declared without a body keeps this bank byte
constexpr unsigned kBitFieldCodeShift = 12; // bit-field code: base size code in bits 15..12,
constexpr unsigned kBitFieldHighShift = 5;  // then bits 11..5
constexpr uint8_t kBitFieldHighMask = 0x7F; // and bits 4..0
constexpr uint8_t kBitFieldLowMask = 0x1F;

// A missing name still takes up its field, as a single 0 byte, so that a descriptor keeps its
// layout for unnamed members and untagged structs.
void Name(const char *name) {
    if (!name) return DebugRecord.Byte(0);
    DebugRecord.Name(name, std::strlen(name), UpperCaseSymbolsOmf2());
}

// The memory class a pointer's target lies in; a generic pointer's has none.
uint16_t ClassOfSpace(uint8_t space) {
    if (space == MS_GENERIC) return MC_NONE;
    const uint16_t memoryClass = MemoryClassOfSpaceOmf2(space);
    if (memoryClass == MC_NONE) ReportInternalError("POINTER SPACE");
    return memoryClass;
}

// The flag byte gives the unit of the offset: a bit member writes bitOffset with BF_BITS and class
// MC_BIT, another member its byte offset with BF_BYTES and no class.
void MemberDescriptor(const Symbol *m) {
    const bool bit = IsBitTyped(m);
    FlaggedDword(DebugRecord, bit ? m->bitOffset : m->offset, bit ? BF_BITS : BF_BYTES);
    DebugRecord.Word(bit ? MC_BIT : MC_NONE);
    DebugRecord.Word(TypeIndexOmf2(m->type));
    Name(m->name);
}

// The first word holds the count under kListCountMask and is written unmasked, so its other bits
// reach the record too. The entries start at list[1]; a count of 0 writes the first word alone.
void ListDescriptor(const uint16_t *list) {
    const uint16_t count = list[0] & kListCountMask;
    DebugRecord.Word(list[0]);
    for (uint16_t i = 1; i <= count; ++i) DebugRecord.Word(list[i]);
}

// The size is converted from bytes to bits, so a 2-byte pointer writes 16. TK_VOIDPTR gets MC_NONE
// without its space being looked at.
void PointerDescriptor(const TypeRec *type, uint16_t target) {
    DebugRecord.Byte(static_cast<uint8_t>(type->size * kBitsPerByte));
    DebugRecord.Byte(0);
    DebugRecord.Word(0);
    DebugRecord.Word(type->kind == TK_VOIDPTR ? static_cast<uint16_t>(MC_NONE) : ClassOfSpace(type->space));
    DebugRecord.Word(0);
    DebugRecord.Word(target);
}

// Nested array types fold into one descriptor, outermost dimension first: int a[2][3] writes 2
// dimensions, the index of int, then the counts 2 and 3. An array's size field is its element
// count here, and 0 becomes kArrayCountOpen. The number of dimensions must fit in one byte.
void ArrayDescriptor(const TypeRec *type) {
    std::vector<uint32_t> counts;
    const TypeRec *element = type;
    for (; IsArrayType(element); element = element->base)
        counts.push_back(element->size ? element->size : kArrayCountOpen);
    if (counts.size() > 0xFF) ReportInternalError("ARRAY DIMENSIONS");
    DebugRecord.Byte(static_cast<uint8_t>(counts.size()));
    DebugRecord.Byte(0);
    DebugRecord.Word(TypeIndexOmf2(element));
    for (uint32_t count : counts) DebugRecord.Dword(count);
}

// The register bank of each function the module declares, by its type.
std::unordered_map<const TypeRec *, uint8_t> FunctionBanks;

void FunctionDescriptor(const TypeRec *type, uint16_t result, uint16_t parameters) {
    // A type with no entry in FunctionBanks counts as bank 0. The stored value is the bank plus
    // one, modulo 4: bank 0 gives 1, bank 2 gives 3 and bank 3 wraps to 0.
    const auto bank = FunctionBanks.find(type);
    const uint8_t registerBank = bank == FunctionBanks.end() ? 0 : bank->second;
    uint8_t attributes = static_cast<uint8_t>((registerBank + 1) & kFunctionBankMask) | kFunctionAlways;
    if (type->protoFlags & kProtoReentrant) attributes |= kFunctionReentrant;
    DebugRecord.Byte(0);
    DebugRecord.Byte(attributes);
    FlaggedDword(DebugRecord, 0, BF_BYTES);
    FlaggedDword(DebugRecord, 0, BF_BYTES);
    DebugRecord.Dword(0);
    DebugRecord.Word(kFunctionFixedWord);
    DebugRecord.Word(result);
    DebugRecord.Word(parameters);
}

void StructDescriptor(const TypeRec *type, uint16_t members) {
    DebugRecord.Byte(type->kind == TK_UNION ? kStructKindUnion : kStructKindStruct);
    DebugRecord.Dword(type->size);
    DebugRecord.Word(members);
    Name(type->tagName);
}

void BitFieldDescriptor(const TypeRec *type) {
    // For a bit field the size member is a packed code, not a byte count. Code 0x1043 splits into
    // base code 1 (base word 5), 2 from bits 11..5 and 3 from bits 4..0.
    const unsigned code = type->size >> kBitFieldCodeShift;
    if (code >= std::size(kBitFieldBase)) ReportInternalError("BIT FIELD BASE");
    // The clamp keeps the index inside the table if execution goes on after the error report.
    DebugRecord.Word(kBitFieldBase[std::min<size_t>(code, std::size(kBitFieldBase) - 1)]);
    DebugRecord.Byte(static_cast<uint8_t>((type->size >> kBitFieldHighShift) & kBitFieldHighMask));
    DebugRecord.Byte(static_cast<uint8_t>(type->size & kBitFieldLowMask));
}

void WriteDescriptor(const TypeNode &node) {
    DebugRecord.Begin(kTypeDef);
    DebugRecord.Byte(node.kind);
    // node.pointer carries no type of its own, so the kind alone decides the cast. A new kind
    // needs its case here to match what the table builder stores in pointer, ref1 and ref2.
    switch (node.kind) {
    case TN_MEMBER: MemberDescriptor(static_cast<const Symbol *>(node.pointer)); break;
    case TN_LIST: ListDescriptor(static_cast<const uint16_t *>(node.pointer)); break;
    case TN_POINTER: PointerDescriptor(static_cast<const TypeRec *>(node.pointer), node.ref1); break;
    case TN_ARRAY: ArrayDescriptor(static_cast<const TypeRec *>(node.pointer)); break;
    case TN_FUNCTION: FunctionDescriptor(static_cast<const TypeRec *>(node.pointer), node.ref1, node.ref2); break;
    case TN_STRUCT: StructDescriptor(static_cast<const TypeRec *>(node.pointer), node.ref1); break;
    case TN_FIELD: BitFieldDescriptor(static_cast<const TypeRec *>(node.pointer)); break;
    default: ReportInternalError("TYPE DESCRIPTOR");
    }
    FlushRecord51(DebugRecord);
}

// The address of an SFR, or of an absolute bit as its byte address times 8 plus its bit number.
uint32_t SfrSymbolAddress(const Symbol *s) {
    if (s->sclass == SC_SFR) return SymbolAddress51(s);
    // A bit with a bitBase is placed from that byte and bitPos; otherwise its bit number is in
    // offset. Numbers up to kLowBitLimit are packed eight to a byte from kBitAreaBase; above it
    // the number with its low three bits cleared is the byte address, so 0x97 is bit 7 of byte
    // 0x90 and gives 0x90 * 8 + 7 = 0x487.
    if (s->bitBase) return s->bitBase * kBitsPerByte + s->bitPos;
    const uint32_t b = s->offset;
    const uint32_t byte = b <= kLowBitLimit ? kBitAreaBase + b / kBitsPerByte : b & ~(kBitsPerByte - 1);
    return byte * kBitsPerByte + b % kBitsPerByte;
}

bool DebugWanted() { return Opt.objectFile && Opt.debug; }

// The limit is tested only after a whole entry, so no symbol is split between two records. After a
// flush a new kDebugSymbols record is begun, ready for the next entry.
void CloseAtLimit() {
    if (DebugRecord.PastLimit()) FlushRecord51(DebugRecord);
    if (DebugRecord.ContentLength() == 0) DebugRecord.Begin(kDebugSymbols);
}

void DebugSymbol(const Symbol *s) {
    uint16_t segment = SegmentId51(s->segRef);
    if (s->sclass == SC_ABSBIT && !s->HasDefinition()) segment = 0;
    const bool bit = IsBitTyped(s);
    const bool function = s->type && IsFunctionKind(s->type->kind);
    const bool label = s->sclass == SC_LABEL;
    DebugRecord.Word(segment);
    // A function is described as the start of its segment, hence offset 0 instead of its symbol
    // address.
    FlaggedDword(DebugRecord, function ? 0 : SymbolAddress51(s), bit ? BF_BITS : BF_BYTES);
    DebugRecord.Word(label ? static_cast<uint16_t>(MC_CODE) : MemoryClassOmf2(s, MemTypeOfSymbol(s)));
    DebugRecord.Word(label ? kTypeIndexCode : TypeIndexOmf2(s->type));
    Name(s->name);
    CloseAtLimit();
}

void FlushSymbols() {
    // A record without entries is not written. Setting the type to 0 afterwards makes a repeated
    // call do nothing.
    if (DebugRecord.Type() == kDebugSymbols && DebugRecord.ContentLength() > 0) FlushRecord51(DebugRecord);
    DebugRecord.Begin(0);
}

} // namespace

uint16_t TypeIndexOmf2(const TypeRec *type) {
    // Enums are described as int and never reach the table lookup. Kinds from TK_PROC up count
    // only once marked kEmitted; without the mark the index is 0.
    if (type && type->kind == TK_ENUM) return static_cast<uint16_t>(ScalarTypeIndex(TK_INT));
    if (type && type->kind >= TK_PROC && !(type->walkFlags & kEmitted)) return 0;
    return DebugTypeIndex(type);
}

void WriteTypeDefsOmf2() {
    // The banks must be complete before the first descriptor is written, since FunctionDescriptor
    // reads them. When several functions share a type record, emplace keeps the bank of the first
    // in the chain.
    FunctionBanks.clear();
    for (const Symbol *s = GlobalSymbols; s; s = s->next)
        if (s->type && IsFunctionKind(s->type->kind) && s->usingOrIndex != kNoUsing)
            FunctionBanks.emplace(s->type, static_cast<uint8_t>(s->usingOrIndex & kFunctionBankMask));
    for (const TypeNode *node = TypeNodes; node; node = node->next) WriteDescriptor(*node);
}

void WriteModuleSymbolsOmf2() {
    if (!DebugWanted()) return;
    DebugRecord.Begin(kSfrSymbols);
    for (const Symbol *s = GlobalSymbols; s; s = s->next) {
        if ((s->sclass != SC_SFR && s->sclass != SC_ABSBIT) || !s->Has(SU_REFERENCED)) continue;
        if (s->sclass == SC_ABSBIT && s->HasDefinition()) continue; // a bit of a variable has its segment
        const bool bit = s->sclass == SC_ABSBIT;
        DebugRecord.Word(0);
        FlaggedDword(DebugRecord, SfrSymbolAddress(s), bit ? BF_BITS : BF_BYTES);
        DebugRecord.Word(kSfrSymbolKind);
        DebugRecord.Word(TypeIndexOmf2(s->type));
        DebugRecord.Name(s->name, std::min(std::strlen(s->name), kMaxSfrNameLength), UpperCaseSymbolsOmf2());
        if (DebugRecord.PastLimit()) {
            FlushRecord51(DebugRecord);
            DebugRecord.Begin(kSfrSymbols);
        }
    }
    // The loop may have just begun a new record at the limit, or found no symbol at all; either
    // way nothing empty is written.
    if (DebugRecord.ContentLength() > 0) FlushRecord51(DebugRecord);
    DebugRecord.Begin(kDebugSymbols);
    for (const Symbol *s = GlobalSymbols; s; s = s->next)
        if (s->sclass == SC_STATIC) DebugSymbol(s);
    FlushSymbols();
}

void WriteLocalSymbolsOmf2(const ContentPlace51 &content, Symbol *first, const Symbol *end) {
    if (!first || !DebugWanted()) return;
    // Pending content goes out before the buffer is filled, so the code emitted so far precedes
    // the symbols of its scope.
    FlushContent51(content);
    DebugRecord.Begin(kDebugSymbols);
    // The chain may run on into other scopes, so a change of level ends the walk even when end is
    // null.
    for (const Symbol *s = first; s && s != end && s->level == first->level; s = s->next)
        if (s->sclass == SC_STATIC || s->sclass == SC_AUTO || s->sclass == SC_PARAM || s->sclass == SC_LABEL)
            DebugSymbol(s);
    FlushSymbols();
    FlushContent51(content);
}

void WriteCommonCodeSymbolOmf2(const ContentPlace51 &content, const char *name, uint16_t segment) {
    if (!DebugWanted()) return;
    FlushContent51(content);
    DebugRecord.Begin(kDebugSymbols);
    DebugRecord.Word(segment);
    FlaggedDword(DebugRecord, 0, BF_BYTES);
    DebugRecord.Word(MC_CODE);
    DebugRecord.Word(kTypeIndexCode);
    Name(name);
    FlushSymbols();
    FlushContent51(content);
}
