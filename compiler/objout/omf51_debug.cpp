/*
 * Describes symbols for a debugger as two kinds of record, type definitions and the items that
 * refer to them by index. Writing an item asks TypeIndex51 for its type, which may recursively
 * append descriptors to Types while the item itself grows in Items. Both buffers, the numbering
 * and the remembered types are file-level state, so only one group of symbols can be in progress
 * at a time. Whenever records are closed, Types goes out before Items, and the numbering then
 * starts afresh. Module publics and single code labels use the same item buffer but need no
 * descriptors.
 */
#include "objout/omf51_debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/diagnostics.h"
#include "base/run_info.h"
#include "base/shared_param_lists.h"
#include "base/work_files.h"
#include "module/global_symbols.h"
#include "objout/object_output.h"
#include "objout/omf51_writer.h"

using namespace omf51;

namespace {

constexpr size_t kMaxRememberedTypes = 4096;
constexpr size_t kMaxArrayDimensions = 255; // the dimension count is one byte
constexpr int kTypeRecordExitCode = 3;

// Pending type definitions: the descriptors not yet written, numbered from
// kFirstDescriptorIndex. Indexes in a debug-items record refer to the type-definitions record
// written just before it, so the numbering and the remembered types restart with each record.
RecordBuffer Types;
// Raised while a type is being described but acted on only between symbols in WriteBlockSymbols51,
// because a half-built type cannot be split over two records.
bool TypesFull = false;
uint16_t DescriptorCount = 0;

// Pointer, array and structure types described since the last type-definitions record, searched
// newest first; one list per kind keeps the search to types that can be equal.
struct RememberedType {
    const TypeRec *type;
    uint16_t index;
};
enum RememberedKind { REM_POINTER, REM_ARRAY, REM_STRUCTURE, REM_KINDS };
std::vector<RememberedType> Remembered[REM_KINDS];
size_t RememberedCount = 0;

// Structures whose descriptors are being built: a member that refers back to one (through a
// pointer) cannot name its index yet.
std::vector<const TypeRec *> StructuresInProgress;
bool ReferredToUnfinished = false;

// The debug-items record being built and the number of items it holds.
RecordBuffer Items;
uint8_t ItemKind = DK_LOCALS;
uint16_t ItemCount = 0;

// Does not return, so the work files are removed here; no caller gets a chance to do it.
[[noreturn]] void TypeRecordTooLarge() {
    std::printf("GENOMF FATAL-ERROR: TYPE-RECORD TOO LARGE (%d)\n", static_cast<int>(kContentLimit));
    std::fflush(stdout);
    RemoveWorkFiles();
    std::exit(kTypeRecordExitCode);
}

// Passing kContentLimit only asks for a flush before the next symbol, while passing
// kTypeRecordLimit ends the program. Every helper that appends to Types must end with this check,
// or the growth goes unnoticed.
void CheckTypesLength() {
    if (Types.ContentLength() > kContentLimit) TypesFull = true;
    if (Types.ContentLength() > kTypeRecordLimit) TypeRecordTooLarge();
}

void TypeByte51(uint8_t value) {
    Types.Byte(value);
    CheckTypesLength();
}

// Low byte first: 0x1234 is appended as 0x34, 0x12.
void TypeWord51(uint16_t value) {
    TypeByte51(static_cast<uint8_t>(value & 0xFF));
    TypeByte51(static_cast<uint8_t>(value >> 8));
}

// An index up to 0xFF takes one byte. A larger one takes three, high byte before low, unlike
// TypeWord51: 0x0123 becomes the escape, 0x01, 0x23.
void IndexBytes(RecordBuffer &buffer, uint16_t index) {
    if (index > 0xFF) {
        buffer.Byte(kTypeIndexEscape);
        buffer.Byte(static_cast<uint8_t>(index >> 8));
    }
    buffer.Byte(static_cast<uint8_t>(index & 0xFF));
}

void TypeIndexBytes51(uint16_t index) {
    IndexBytes(Types, index);
    CheckTypesLength();
}

// A name keeps its case; one longer than a length byte can state is cut to 255 characters.
void TypeName51(const char *name) {
    if (!name) return TypeByte51(0);
    Types.Name(name, std::strlen(name), false);
    CheckTypesLength();
}

// Appends a descriptor's code; the descriptor takes the next index.
uint16_t BeginDescriptor(uint8_t code) {
    TypeByte51(code);
    // Indexes follow the order in which descriptors are begun, and their bytes lie one after
    // another in Types. Whatever a descriptor refers to must therefore be described completely
    // before this is called for it.
    return static_cast<uint16_t>(kFirstDescriptorIndex + DescriptorCount++);
}

// These resets belong together: an index remembered from the previous record would name an
// unrelated descriptor in the new one. It must not run while a type is being described.
void RestartTypes() {
    Types.Begin(kTypeDefs);
    TypesFull = false;
    DescriptorCount = 0;
    for (std::vector<RememberedType> &list : Remembered) list.clear();
    RememberedCount = 0;
}

// A missing name matches nothing, not even another missing name, so untagged structures are equal
// only when they are the same TypeRec.
bool SameName(const char *a, const char *b) { return a && b && (a == b || std::strcmp(a, b) == 0); }

// Whether a type described before may stand for another.
bool SameType51(const TypeRec *a, const TypeRec *b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->kind != b->kind || a->isArray != b->isArray || a->qual != b->qual) return false;
    // For these kinds the kind and qualifiers, already compared, are enough.
    if (a->kind < TK_PROC || a->kind == TK_STRING) return true;
    // Function types match by identity only, so pointers to two separate function types get
    // separate descriptors even if the signatures agree.
    if (IsFunctionKind(a->kind)) return false;
    if (IsPointerKind(a->kind)) return a->size == b->size && a->space == b->space && SameType51(a->base, b->base);
    // Members are not compared; two structures with the same tag and size share one descriptor.
    if (IsStructOrUnion(a)) return SameName(a->tagName, b->tagName) && a->size == b->size;
    return true;
}

bool FindRemembered(RememberedKind kind, const TypeRec *type, uint16_t *index) {
    const std::vector<RememberedType> &list = Remembered[kind];
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (SameType51(it->type, type)) {
            *index = it->index;
            return true;
        }
    return false;
}

void Remember(RememberedKind kind, const TypeRec *type, uint16_t index) {
    if (RememberedCount >= kMaxRememberedTypes) return; // described again on each use
    Remembered[kind].push_back(RememberedType{type, index});
    ++RememberedCount;
}

// NoProtoParams and VoidParams are markers recognised by address, and must not be walked as if
// they were parameters.
bool IsParameterList(const Symbol *list) { return list && list != NoProtoParams && list != VoidParams; }

// Appends the parameter types, the parameter list, the result type and last the function itself.
// Function descriptors are not remembered, so each call adds a new one. Unnamed parameters are
// left out, and with no named ones the list index is TI_NONE.
uint16_t FunctionDescriptor(TypeRec *type) {
    std::vector<Symbol *> named;
    std::vector<uint16_t> indexes;
    if (IsParameterList(type->members))
        for (Symbol *p = type->members; p && p->level == 0; p = p->next)
            if (p->name) {
                // Indexes are collected before the list is begun, because describing a parameter's
                // type may append whole descriptors that would otherwise land in the middle of the
                // list.
                indexes.push_back(TypeIndex51(p->type));
                named.push_back(p);
            }
    uint16_t list = TI_NONE;
    if (!named.empty()) {
        list = BeginDescriptor(omf51::TD_MEMBER_LIST);
        TypeWord51(static_cast<uint16_t>(named.size()));
        for (size_t i = 0; i < named.size(); ++i) {
            TypeWord51(named[i]->offset);
            TypeIndexBytes51(indexes[i]);
            TypeName51(named[i]->name);
        }
    }
    uint16_t result = TypeIndex51(type->base);
    uint16_t index = BeginDescriptor(omf51::TD_FUNCTION);
    TypeIndexBytes51(result);
    TypeIndexBytes51(list);
    return index;
}

uint16_t ArrayDescriptor(TypeRec *type) {
    uint16_t index;
    if (FindRemembered(REM_ARRAY, type, &index)) return index;
    std::vector<uint16_t> counts;
    TypeRec *element = type;
    // Nested arrays collapse into one descriptor, outermost dimension first: int a[2][3] gives the
    // counts 2, 3 and the element type int. For an array, size holds the element count and not
    // bytes.
    for (; IsArrayType(element); element = element->base) counts.push_back(element->size);
    if (counts.size() > kMaxArrayDimensions) ReportInternalError("ArrayDescriptor");
    uint16_t elementIndex = TypeIndex51(element);
    index = BeginDescriptor(omf51::TD_ARRAY);
    TypeByte51(static_cast<uint8_t>(counts.size()));
    for (uint16_t count : counts) TypeWord51(count);
    TypeIndexBytes51(elementIndex);
    Remember(REM_ARRAY, type, index);
    return index;
}

// The target must already have its index, since this begins the descriptor at once. It neither
// looks up nor remembers anything; PointerDescriptor does that around it.
uint16_t PointerDescriptorTo(const TypeRec *type, uint16_t target) {
    const bool generic = type->size == kGenericPointerSize && type->space == MS_GENERIC;
    const uint8_t attribute = type->qual;
    uint16_t index = BeginDescriptor(omf51::TD_POINTER);
    TypeByte51(generic ? (attribute ? PK_GENERIC_ATTRIBUTE : PK_GENERIC) : PK_SPECIFIC);
    TypeByte51(generic ? kGenericPointerSize : static_cast<uint8_t>(type->size));
    TypeByte51(generic ? static_cast<uint8_t>(MS_GENERIC) : type->space);
    // The base can be null, in which case the pointer counts as one to data.
    TypeByte51(type->base && IsFunctionKind(type->base->kind) ? PT_FUNCTION : PT_DATA);
    TypeByte51(attribute);
    TypeByte51(0);
    TypeByte51(0);
    TypeIndexBytes51(target);
    return index;
}

uint16_t PointerDescriptor(TypeRec *type) {
    uint16_t index;
    if (FindRemembered(REM_POINTER, type, &index)) return index;
    // The flag is cleared so that it reports only on this pointer's own base, and the earlier
    // value is merged back below. With struct node { struct node **p; }, the inner pointer meets
    // the open structure and sets the flag; it stays set on return, so the outer pointer is not
    // remembered either.
    const bool outer = ReferredToUnfinished;
    ReferredToUnfinished = false;
    index = PointerDescriptorTo(type, TypeIndex51(type->base));
    // A pointer to a structure still being described points at no type; it is not reused for
    // pointers declared once the structure is complete.
    if (!ReferredToUnfinished) Remember(REM_POINTER, type, index);
    ReferredToUnfinished = ReferredToUnfinished || outer;
    return index;
}

// Members' types come first, then the member list, the tag and the structure. In a fresh record,
// struct point { int x; int y; } takes kFirstDescriptorIndex for the list, the next index for the
// tag and the one after for the structure, as int has a fixed index.
uint16_t StructDescriptor(TypeRec *type) {
    uint16_t index;
    if (FindRemembered(REM_STRUCTURE, type, &index)) return index;
    // Ends the recursion of a structure that reaches itself through a pointer. The test is by
    // identity, and the caller learns of it through the flag as well as TI_NONE.
    for (const TypeRec *open : StructuresInProgress)
        if (open == type) {
            ReferredToUnfinished = true;
            return TI_NONE;
        }
    StructuresInProgress.push_back(type);
    std::vector<uint16_t> indexes;
    // As with parameters, all member types are described before the list begins, so that their
    // descriptors do not fall inside it.
    for (Symbol *m = type->members; m; m = m->next) indexes.push_back(TypeIndex51(m->type));
    uint16_t list = BeginDescriptor(omf51::TD_MEMBER_LIST);
    TypeWord51(static_cast<uint16_t>(indexes.size()));
    size_t i = 0;
    for (Symbol *m = type->members; m; m = m->next, ++i) {
        TypeWord51(m->offset);
        TypeIndexBytes51(indexes[i]);
        TypeName51(m->name);
    }
    uint16_t tag = TI_NONE;
    if (type->tagName) {
        tag = BeginDescriptor(omf51::TD_TAG);
        TypeIndexBytes51(TI_NONE);
        TypeName51(type->tagName);
    }
    index = BeginDescriptor(omf51::TD_STRUCT);
    TypeWord51(type->size);
    TypeIndexBytes51(list);
    TypeIndexBytes51(tag);
    // Matches the push above; nested structures finish in reverse order, so the last entry is this
    // type.
    StructuresInProgress.pop_back();
    Remember(REM_STRUCTURE, type, index);
    return index;
}

// For a bit field, size is a packed value: bits 12 to 15, bits 5 to 11 and bits 0 to 4 each become
// one byte. For example 0x1085 gives 1, 4, 5.
uint16_t NewBitFieldDescriptor(const TypeRec *type) {
    uint16_t index = BeginDescriptor(omf51::TD_BIT_FIELD);
    TypeByte51(static_cast<uint8_t>((type->size >> 12) & 0x0F));
    TypeByte51(static_cast<uint8_t>((type->size >> 5) & 0x7F));
    TypeByte51(static_cast<uint8_t>(type->size & 0x1F));
    return index;
}

// ---------------------------------------------------------------------------------------------
// Debug-items records.
// ---------------------------------------------------------------------------------------------
bool DebugItemsWanted() { return Opt.objectFile && (Opt.debug || Opt.debugPublics); }

// Resets the item count, so items still waiting must be written before this is called.
void BeginDebugItems51(uint8_t kind) {
    Items.Begin(kExtDebugItemsWide);
    Items.Byte(kind);
    ItemKind = kind;
    ItemCount = 0;
}

// A plain object gets no type records; its items carry a zero type byte instead. Restarting
// straight after the flush keeps later items from using indexes of the record just written.
void WriteTypeDefs51() {
    if (!Opt.plainObject && Types.ContentLength() > 0) {
        FlushRecord51(Types);
        RestartTypes();
    }
}

// An empty record is not written. Afterwards a record of the same kind is open again, so a caller
// that changes kind has to call BeginDebugItems51 itself.
void WriteItemsRecord51() {
    if (ItemCount == 0) return;
    FlushRecord51(Items);
    BeginDebugItems51(ItemKind);
}

// The symbols of a chain that debug items describe: not declarations of something elsewhere,
// types, constants, members, label references or tags. The chain ends at `stop`.
Symbol *NextDebugSymbol(Symbol *s, const Symbol *stop = nullptr) {
    // The continue statements inside the switch belong to this loop and move on to the next
    // symbol; stop itself is not returned.
    for (; s && s != stop; s = s->next) switch (s->sclass) {
        case SC_EXTERN:
        case SC_ALIEN:
        case SC_TYPEDEF:
        case SC_ECONST:
        case SC_MEMBER:
        case SC_LABELREF:
        case SC_TAG: continue;
        default: return s;
        }
    return nullptr;
}

uint8_t ItemKindOf(const Symbol *s) {
    switch (s->sclass) {
    case SC_STATIC:
    case SC_AUTO:
    case SC_LABEL:
    case SC_PARAM: return DK_LOCALS;
    default: return DK_PUBLICS;
    }
}

// The memory type byte of a symbol's memory space; spaces above CODE keep their own numbers.
uint8_t MemoryType51(const Symbol *s) {
    // Tested before the memory space, so that a bit is reported as MT_BIT wherever it lives.
    if (IsBitTyped(s)) return MT_BIT;
    switch (s->mspace) {
    case MS_GENERIC: return MT_CODE;
    case MS_IDATA: return MT_IDATA;
    case MS_XDATA:
    case MS_PDATA: return MT_XDATA;
    case MS_DATA: return MT_DATA;
    case MS_CODE: return MT_CODE;
    default: return s->mspace;
    }
}

void WriteSymbolItem51(Symbol *s) {
    uint16_t segment = SegmentId51(s->segRef);
    uint16_t address = SymbolAddress51(s);
    if (s->sclass != SC_LABEL) {
        if (s->sclass == SC_ABSBIT && !s->HasDefinition()) segment = 0;
        // A function's address is taken from the symbol FindGlobalSymbol returns rather than from
        // this one, and is 0 when there is none.
        if (s->type && IsFunctionKind(s->type->kind)) {
            const Symbol *global = FindGlobalSymbol(s);
            address = global ? SymbolAddress51(global) : 0;
        }
    }
    Items.Word(segment);
    Items.Byte(MemoryType51(s));
    Items.Word(address);
    // Describing the type here may append to Types while this item is half written; that works
    // because the two buffers are separate.
    if (Opt.plainObject)
        Items.Byte(0);
    else
        IndexBytes(Items, TypeIndex51(s->type));
    Items.Name(s->name, std::strlen(s->name), Opt.plainObject);
    ++ItemCount;
}

} // namespace

// Simple types return fixed indexes and append nothing. The others may add several descriptors,
// recursing through their parts, so call this before beginning a descriptor of your own. A
// descriptor's index holds only until the next RestartTypes.
uint16_t TypeIndex51(TypeRec *type) {
    if (!type) return TI_NO_TYPE;
    switch (type->kind) {
    case TK_VOID: return TI_VOID;
    case TK_BIT: return TI_BIT;
    case TK_CHAR: return TI_CHAR;
    case TK_UCHAR: return TI_UCHAR;
    case TK_INT:
    case TK_SHORT:
    case TK_ENUM: return TI_INT;
    case TK_UINT:
    case TK_USHORT: return TI_UINT;
    case TK_LONG: return TI_LONG;
    case TK_ULONG: return TI_ULONG;
    case TK_FLOAT:
    case TK_DOUBLE: return TI_FLOAT;
    case TK_STRING: return TI_NONE;
    case TK_PROC:
    case TK_PROC2: return FunctionDescriptor(type);
    case TK_PTR: return type->isArray ? ArrayDescriptor(type) : PointerDescriptor(type);
    // Not remembered, so each use of such a pointer adds a descriptor.
    case TK_VOIDPTR: return PointerDescriptorTo(type, TI_VOID);
    case TK_UNION:
    case TK_STRUCT: return StructDescriptor(type);
    case TK_FIELD: return NewBitFieldDescriptor(type);
    default: return TI_NONE; // SFR types and the listing's own kinds have no descriptor
    }
}

// The order matters: the items refer to the type record that precedes them.
void FlushDebugItems51() {
    WriteTypeDefs51();
    WriteItemsRecord51();
}

void WriteDebugSymbols51(const ContentPlace51 &content, Symbol *first) { WriteBlockSymbols51(content, first, nullptr); }

// The symbol lives on the stack for this call only. Its null type yields TI_NO_TYPE or, in a plain
// object, the zero byte, so no descriptor is made and no pointer to it is remembered.
void WriteIceDummy51(const ContentPlace51 &content) {
    static constexpr char kIceDummyName[] = "_ICE_DUMMY_";
    Symbol dummy{};
    dummy.sclass = SC_STATIC;
    dummy.name = dummy.plainName = kIceDummyName;
    WriteDebugSymbols51(content, &dummy);
}

void WriteBlockSymbols51(const ContentPlace51 &content, Symbol *first, const Symbol *end) {
    if (!first || !DebugItemsWanted()) return;
    // Taken from the first symbol even if that one gets no item; the loop stops at the first
    // describable symbol of another level.
    const uint8_t level = first->level;
    Symbol *s = NextDebugSymbol(first, end);
    if (!s) return;
    // Content bytes still open are written first: the debug records follow them in the file.
    FlushContent51(content);
    // Covers the first use, when the buffer has not been begun yet; later flushes leave it
    // restarted.
    if (Types.Type() != kTypeDefs) RestartTypes();
    BeginDebugItems51(ItemKindOf(s));
    for (; s && s->level == level; s = NextDebugSymbol(s->next, end)) {
        if ((s->sclass == SC_SFR || s->sclass == SC_ABSBIT) && !s->Has(SU_REFERENCED)) continue;
        const uint8_t kind = ItemKindOf(s);
        // Checked before each item, so the one that crossed a limit is still complete and the next
        // starts new records. A change of kind also flushes the types, as each items record
        // depends on the type record before it. BeginDebugItems51 comes last because
        // WriteItemsRecord51 reopens with the old kind.
        if (kind != ItemKind || Items.PastLimit() || TypesFull) {
            WriteTypeDefs51();
            WriteItemsRecord51();
            BeginDebugItems51(kind);
        }
        WriteSymbolItem51(s);
    }
    FlushDebugItems51();
    FlushContent51(content);
}

void WriteDebugPublics51(const ContentPlace51 &content) {
    WriteScope51(content, ModuleName.c_str(), BT_BEGIN_MODULE);
    if (DebugItemsWanted()) {
        BeginDebugItems51(DK_PUBLICS);
        for (const PubNode *node : PublicsInOrder51()) {
            PublicPlace51 place;
            // Publics without a place get no item.
            if (!PlaceOfPublic51(node, &place)) continue;
            const PubRec *p = node->rec;
            Items.Word(place.segment);
            Items.Byte(p->memType);
            Items.Word(place.offset);
            // Publics carry no type, so this path leaves Types alone and needs only
            // WriteItemsRecord51.
            Items.Byte(TI_NONE);
            Items.Name(p->name, p->nameLength, false);
            ++ItemCount;
            if (Items.PastLimit()) WriteItemsRecord51();
        }
        // Writes the remainder, or nothing if the loop has just flushed.
        WriteItemsRecord51();
    }
    FlushContent51(content);
    WriteScope51(content, ModuleName.c_str(), BT_END_MODULE);
}

namespace {

// One item of code in a debug-items record of its own: segment, memory type CODE, address, type
// index, name.
void WriteCodeItem(const ContentPlace51 &content, const char *name, uint16_t segment, uint16_t address,
                   uint16_t typeIndex) {
    if (!DebugItemsWanted()) return;
    FlushContent51(content);
    BeginDebugItems51(DK_LOCALS);
    // Only the identifier bits of the segment reference are written; the flag bits are masked off.
    Items.Word(segment & kIdMask);
    Items.Byte(MT_CODE);
    Items.Word(address);
    // The callers pass fixed indexes, so no descriptor has to be built for this record.
    IndexBytes(Items, typeIndex);
    Items.Name(name, std::strlen(name), Opt.plainObject);
    ++ItemCount;
    FlushDebugItems51();
    FlushContent51(content);
}

} // namespace

void WriteLabelItem51(const ContentPlace51 &content, const Symbol *label, uint16_t segment, uint16_t address) {
    WriteCodeItem(content, label->name, segment, address, Opt.plainObject ? 0 : TI_NO_TYPE);
}

// Address 0 places the item at the start of the segment.
void WriteCommonCodeItem51(const ContentPlace51 &content, const char *name, uint16_t segment) {
    WriteCodeItem(content, name, segment, 0, 0);
}
