/*
 * Decides in which segment, and at which offset, each object of the module lies, and keeps the
 * records of externals, publics and string literals. Memory classes are handled through Slots: a
 * slot collects a running size, and its segment is made on first use. During parsing, functions,
 * placed constants and strings are registered; AllocateSegments then places the strings, the
 * constants with values and the remaining globals, and writes the slot sizes into the segments.
 * NumberSegments follows once sizes are final, and MapSegmentRef relies on the map it fills.
 */
#include "parser/segments.h"
#include "target/calling_convention.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/run_info.h"
#include "base/work_files.h"
#include "expressions/intrinsics.h"
#include "parser/initialiser.h"
#include "parser/symbol_table.h"
#include "parser/types.h"

// Indexed by the external's id, which counts from 0; a reference to an entry is that id with
// kExtRefBit set.
ExtRec *Externals[kMaxExternals];
int ExternalCount = 0;
// Linked newest first, because NewPublic puts each node at the head.
PubNode *PublicList = nullptr;
// Kept in the order of interning through StringTail; PlaceStrings gives out offsets in this order.
StringLit *StringList = nullptr;
// One running size, segment number and symbol chain per memory class; a segment number of 0 means
// that no segment has been made yet.
SlotRec Slots[kSlotCount];
uint16_t NextLabel = 1;
uint16_t CurrentCodeSegment = 0;
uint16_t ConstSegment = 0;
uint16_t InitSegment = 0;
bool StringSharingOff = false;
uint16_t *LabelSegments = nullptr;
uint16_t *LabelAddresses = nullptr;

namespace {

// Old segment number to final reference, filled by NumberSegments; 0 stands for a segment that was
// empty.
uint16_t SegmentMap[kMaxSegments];
StringLit *StringTail = nullptr;
// Finds the literal that owns the bytes of a given text. The key carries its length, so texts with
// embedded zeros stay distinct.
std::unordered_map<std::string, StringLit *> StringIndex;

struct SlotSetup {
    int slot;
    const char *prefix;
    uint32_t limit;
};

// A limit of 0 turns the size check off. The far and xdata constant slots start that way and get
// 65536 when NewSegment makes their segment.
const SlotSetup SlotSetups[] = {
    {SLOT_CONST, "?CO?", 65536}, {SLOT_XDATA, "?XD?", 65536}, {SLOT_DATA, "?DT?", 128},
    {SLOT_IDATA, "?ID?", 256},   {SLOT_BIT, "?BI?", 128},     {SLOT_PDATA, "?PD?", 256},
    {SLOT_CODE, "?PR?", 0},      {SLOT_BDATA, "?BA?", 16},    {SLOT_FUNC_IDATA, "?ID?", 256},
    {SLOT_EDATA, "?ED?", 65535}, {SLOT_HDATA, "?FD?", 65535}, {SLOT_FAR_CONST, "?FC?", 0},
    {SLOT_XCONST, "?XC?", 0},    {SLOT_CT, "?CT?", 0},
};

// Copies a name into the module pool and cuts it at 255 characters, because its length is kept in
// one byte.
char *CopyName(const std::string &name, uint8_t *length) {
    size_t n = name.size() > 255 ? 255 : name.size();
    char *copy = static_cast<char *>(ArenaAlloc(n + 1, POOL_MODULE));
    std::memcpy(copy, name.data(), n);
    copy[n] = '\0';
    *length = static_cast<uint8_t>(n);
    return copy;
}

// Maps a variable's memory space to its slot. CODE space leads to SLOT_CONST and not SLOT_CODE,
// since a variable there is constant data, while SLOT_CODE holds function code.
int SlotOfSpace(uint8_t space) {
    switch (space) {
    case MS_IDATA: return SLOT_IDATA;
    case MS_XDATA: return SLOT_XDATA;
    case MS_PDATA: return SLOT_PDATA;
    case MS_DATA: return SLOT_DATA;
    case MS_CODE: return SLOT_CONST;
    case MS_EDATA: return SLOT_EDATA;
    case MS_HDATA: return SLOT_HDATA;
    default: return SLOT_XDATA;
    }
}

// Only the low three bits select the memory model; the same byte carries the reentrant flag 0x80,
// which must not disturb the choice.
int ModelDataSlot(uint8_t model) {
    switch (model & 7) {
    case 1: return SLOT_PDATA;
    case 2: return SLOT_XDATA;
    default: return SLOT_DATA;
    }
}

const char *FnName(const Symbol *fn) { return FunctionSegmentName(fn); }

bool IsBitObject(const Symbol *s) { return s->type && s->type->kind == TK_BIT; }

// Appends at the end, so the chain keeps the order of placement. The link lies in the symbol
// itself, so a symbol can be on one chain at a time.
void Chain(SlotRec &slot, Symbol *sym) {
    sym->constNext = nullptr;
    if (slot.last)
        slot.last->constNext = sym;
    else
        slot.first = sym;
    slot.last = sym;
}

std::unordered_map<std::string, PubRec *> PublicIndex;

PubRec *FindPublic(const char *name) {
    auto it = PublicIndex.find(name);
    return it == PublicIndex.end() ? nullptr : it->second;
}

// Only the low five bits of the type name the class, as flags are ORed into the same byte. PDATA
// and bit-addressable data share a type with XDATA and DATA, so the relocation kind tells them
// apart.
const char *ClassText(const SegRec *seg) {
    switch (seg->type & 0x1F) {
    case ST_CODE: return "CONSTANT";
    case ST_XDATA: return seg->reloc == REL_INPAGE ? "PDATA" : "XDATA";
    case ST_DATA: return seg->reloc == REL_BITADDRESSABLE ? "BITADDRESSABLE-DATA" : "DATA";
    case ST_IDATA: return "IDATA";
    case ST_BIT: return "BIT";
    case ST_CONST: return "CONST";
    case ST_EDATA: return "EDATA";
    case ST_HDATA: return "FDATA";
    case ST_XCONST: return "XDCONST";
    default: return "FCONST";
    }
}

} // namespace

// Empties the tables and gives the built-in slots their prefix and limit again. Clearing each slot
// first matters for the user class slots: a null prefix is what PlaceInClassSegment takes as free.
void ResetSegments() {
    for (int i = 0; i <= SegmentCount && i < kMaxSegments; ++i) SegmentTable[i] = nullptr;
    SegmentCount = 0;
    ExternalCount = 0;
    PublicList = nullptr;
    PublicIndex.clear();
    StringList = StringTail = nullptr;
    StringIndex.clear();
    for (SlotRec &s : Slots) s = SlotRec{};
    for (const SlotSetup &s : SlotSetups) {
        Slots[s.slot].prefix = s.prefix;
        Slots[s.slot].limit = s.limit;
    }
    NextLabel = 1;
    CurrentCodeSegment = 0;
    ConstSegment = InitSegment = 0;
    ModuleConstSize = 0;
    StringSharingOff = false;
}

// Several slots share one segment type: PDATA counts as XDATA and BDATA as DATA, and NewSegment
// adds the difference through the relocation kind. For the slots under default, the slot number is
// itself the type code.
uint8_t SegmentTypeOfSlot(int slot, bool variable) {
    switch (slot) {
    case SLOT_CONST: return (variable && Opt.extObject) ? ST_CONST : ST_CODE;
    case SLOT_PDATA: return ST_XDATA;
    case SLOT_CODE: return ST_CODE;
    case SLOT_BDATA: return ST_DATA;
    case SLOT_FUNC_IDATA: return ST_IDATA;
    case SLOT_EDATA: return ST_EDATA;
    case SLOT_HDATA: return ST_HDATA;
    case SLOT_FAR_CONST: return ST_FARCONST;
    case SLOT_XCONST: return ST_XCONST;
    default: return static_cast<uint8_t>(slot & 0xFF); // XDATA, DATA, IDATA, BIT and the user classes
    }
}

// Numbers start at 1, so that 0 can mean no segment; a full table ends the run with a fatal error.
// Pass remember as true only when later objects of the slot should share this segment.
// Per-function segments pass false and leave the slot's segment as it was.
uint16_t NewSegment(int slot, bool remember, const char *name, bool variable) {
    if (SegmentCount + 1 >= kMaxSegments) ReportFatal(nullptr, 0, FT_TOO_MANY);
    SegRec *seg = ArenaNew<SegRec>(POOL_MODULE);
    seg->number = ++SegmentCount;
    seg->reloc = REL_UNIT;
    seg->type = SegmentTypeOfSlot(slot, variable);
    switch (slot) {
    case SLOT_CONST: ConstSegment = seg->number; break;
    case SLOT_PDATA: seg->reloc = REL_INPAGE; break;
    case SLOT_CODE:
        if (Opt.romModel != 0) seg->reloc = REL_INBLOCK;
        break;
    case SLOT_BDATA: seg->reloc = REL_BITADDRESSABLE; break;
    case SLOT_FAR_CONST:
        Slots[slot].limit = 65536;
        Slots[slot].prefix = "?FC?";
        break;
    case SLOT_XCONST:
        Slots[slot].limit = 65536;
        Slots[slot].prefix = "?XC?";
        break;
    default: break;
    }
    seg->name = CopyName(name, &seg->nameLength);
    SegmentTable[seg->number] = seg;
    if (remember && slot < kSlotCount) Slots[slot].segment = seg->number;
    return seg->number;
}

// Chooses where literals go. The placement option counts only with tamskX or extObject set;
// otherwise they lie with the ordinary constants.
int StringSlot() {
    if (Opt.tamskX || Opt.extObject) {
        if (Opt.stringPlacement == 1) return SLOT_FAR_CONST;
        if (Opt.stringPlacement == 2) return SLOT_XCONST;
    }
    return SLOT_CONST;
}

// Returns the module-wide segment of a slot, making it on the first request with the slot prefix
// followed by the module name, for example \"?XD?\" and \"M\" giving \"?XD?M\". Slots 14 and 15
// share the segments of EDATA and HDATA.
uint16_t GetClassSegment(int slot) {
    if (slot == 14) slot = SLOT_EDATA;
    if (slot == 15) slot = SLOT_HDATA;
    SlotRec &s = Slots[slot];
    if (!s.segment) NewSegment(slot, true, (std::string(s.prefix) + ModuleName).c_str(), true);
    return s.segment;
}

// The bit test comes first because a bit is known by its type, not by its memory space. The
// constant flags likewise override the space, but only with tamskX or extObject set.
uint8_t MemTypeOfSymbol(const Symbol *sym) {
    if (IsBitObject(sym)) return ST_BIT;
    if (Opt.tamskX || Opt.extObject) {
        if (sym->Has(SF_XCROM_CONST)) return ST_XCONST;
        if (sym->Has(SF_FAR_CONST)) return ST_FARCONST;
    }
    return SegmentTypeOfSlot(SlotOfSpace(sym->mspace), false);
}

// Adds a new record on each call without looking for an existing one, so a caller must ask once
// per object. The name falls back to that of the symbol, and to an empty one without a symbol.
uint16_t NewExternal(uint8_t memType, Symbol *sym, const char *name) {
    if (ExternalCount >= kMaxExternals) ReportFatal(nullptr, 0, FT_TOO_MANY);
    ExtRec *e = ArenaNew<ExtRec>(POOL_MODULE);
    e->sym = sym;
    e->kind = 2;
    e->id = static_cast<uint16_t>(ExternalCount);
    e->memType = memType;
    e->name = CopyName(name ? name : (sym ? FnName(sym) : ""), &e->nameLength);
    Externals[ExternalCount++] = e;
    return e->id;
}

uint16_t DeclareExternal(uint8_t memType, const char *name) { return NewExternal(memType, nullptr, name); }

// Names are unique here: a second call with a known name returns the first record unchanged and
// ignores the other arguments. A negative segRef marks an absolute public, which belongs to no
// segment.
PubRec *NewPublic(int segRef, uint8_t memType, Symbol *sym, const char *name) {
    const char *n = name ? name : FnName(sym);
    if (PubRec *old = FindPublic(n)) return old;
    PubRec *p = ArenaNew<PubRec>(POOL_MODULE);
    p->segRef = static_cast<uint16_t>(segRef < 0 ? 0 : segRef);
    p->absolute = segRef < 0 ? 1 : 0;
    p->memType = memType;
    p->offset = sym ? sym->offset : 0;
    p->name = CopyName(n, &p->nameLength);
    PubNode *node = ArenaNew<PubNode>(POOL_MODULE);
    node->rec = p;
    node->sym = sym;
    node->next = PublicList;
    PublicList = node;
    PublicIndex.emplace(p->name, p);
    return p;
}

// Keeps the reference and the direct pointer in step. The pointer is set only for a segment of
// this module; for an external or a reference of 0 it becomes null. The low 14 bits are the index
// into SegmentTable.
void SetSymbolSegment(Symbol *sym, uint16_t ref) {
    sym->segRef = ref;
    sym->seg = (ref & kSegRefBit) && !(ref & kExtRefBit) ? SegmentTable[ref & 0x3FFF] : nullptr;
}

// Called in two phases for a function defined here: with atEnd false for its code segment, and
// with atEnd true for its locals, whose sizes it then reads from the symbol. For an external
// function atEnd has no effect, and each call adds new externals.
void NewFunctionSegments(Symbol *fn, bool atEnd) {
    uint8_t overlay = Opt.optimizeLevel >= 2 ? kSegOverlayable : 0;
    uint8_t blocks = ParamBlockFlags(fn);
    bool hasBody = fn->HasDefinition() || fn->Has(SATTR_HAS_BODY);
    uint8_t sclass = fn->sclass;
    // A function declared extern but given a body here is handled as a public; only the local copy
    // of the class changes, not the symbol.
    if ((sclass == SC_ALIEN || sclass == SC_EXTERN) && hasBody) sclass = SC_PUBLIC;
    const char *name = FnName(fn);
    uint8_t model = fn->type ? fn->type->model : 0;
    char text[600];
    if (sclass == SC_STATIC || sclass == SC_PUBLIC) {
        if (!atEnd) {
            std::snprintf(text, sizeof text, "?PR?%s?%s", name, ModuleName.c_str());
            uint16_t n = NewSegment(SLOT_CODE, false, text);
            // An intOrArgs other than 0xFF marks an interrupt function, and its segment carries
            // that in the type.
            if (fn->intOrArgs != 0xFF) SegmentTable[n]->type |= kSegInterrupt;
            // From here on NewLabel files its labels under this function's code segment.
            CurrentCodeSegment = n;
            SetSymbolSegment(fn, static_cast<uint16_t>(n | kSegRefBit));
            if (sclass == SC_PUBLIC) NewPublic(n | kSegRefBit, ST_CODE, fn, name);
            return;
        }
        // Returning here also skips the bit segment below.
        if (model & 0x80) return; // reentrant: locals live on the reentrant stack
        if (fn->LocalsSize() > 0) {
            int slot = ModelDataSlot(model);
            // For a function \"f\" in module \"M\" whose model selects DATA, the segment is
            // \"?DT?f?M\" and the public for its parameters is \"?f?BYTE\".
            std::snprintf(text, sizeof text, "%s%s?%s", Slots[slot].prefix, name, ModuleName.c_str());
            uint16_t n = NewSegment(slot, false, text);
            SegmentTable[n]->type |= overlay;
            SegmentTable[n]->size = fn->LocalsSize();
            fn->dataSeg = SegmentTable[n];
            fn->SetLocalsSegRef(static_cast<uint16_t>(n | kSegRefBit));
            // Bit 0 of the block flags stands for byte parameters and bit 1 for bit parameters.
            // Callers in other modules reach them by these public names, so a static function gets
            // none.
            if (sclass == SC_PUBLIC && (blocks & 1)) {
                std::snprintf(text, sizeof text, "?%s?BYTE", name);
                NewPublic(n | kSegRefBit, SegmentTypeOfSlot(slot, false), nullptr, text)->offset = 0;
            }
        }
        if (fn->LocalBitsSize() > 0) {
            std::snprintf(text, sizeof text, "?BI?%s?%s", name, ModuleName.c_str());
            uint16_t n = NewSegment(SLOT_BIT, false, text);
            SegmentTable[n]->type |= overlay;
            SegmentTable[n]->size = fn->LocalBitsSize();
            fn->bitSeg = SegmentTable[n];
            fn->SetLocalBitsSegRef(static_cast<uint16_t>(n | kSegRefBit));
            if (sclass == SC_PUBLIC && (blocks & 2)) {
                std::snprintf(text, sizeof text, "?%s?BIT", name);
                NewPublic(n | kSegRefBit, ST_BIT, nullptr, text)->offset = 0;
            }
        }
        return;
    }
    if (sclass == SC_EXTERN || sclass == SC_ALIEN) {
        uint16_t id = NewExternal(ST_CODE, fn, name);
        fn->segRef = static_cast<uint16_t>(id | kExtRefBit);
        // The callee's parameter blocks are reached through these externals.
        if (blocks & 1) {
            int slot = ModelDataSlot(model);
            std::snprintf(text, sizeof text, "?%s?BYTE", name);
            fn->SetLocalsSegRef(
                static_cast<uint16_t>(DeclareExternal(SegmentTypeOfSlot(slot, false), text) | kExtRefBit));
        }
        if (blocks & 2) {
            std::snprintf(text, sizeof text, "?%s?BIT", name);
            fn->SetLocalBitsSegRef(static_cast<uint16_t>(DeclareExternal(ST_BIT, text) | kExtRefBit));
        }
    }
}

// Uses the same bound as NewSegment, so a caller can find out beforehand whether the next segment
// would end the run.
bool CanAddSegment() { return SegmentCount + 1 < kMaxSegments; }

// The one code segment named after the module rather than a function; made on first use and then
// shared. It leaves CurrentCodeSegment alone.
uint16_t NewCodeSegment() {
    SlotRec &s = Slots[SLOT_CODE];
    if (!s.segment) NewSegment(SLOT_CODE, true, (std::string(s.prefix) + ModuleName).c_str());
    return s.segment;
}

// Places a far or xdata constant at its declaration, at the current end of its slot. The symbol is
// chained because PlaceStrings may later put the literals in front of it and must then move its
// offset.
void PlaceConstObject(Symbol *sym) {
    int slot = sym->Has(SF_FAR_CONST) ? SLOT_FAR_CONST : SLOT_XCONST;
    uint32_t size = SizeOfType(sym->type);
    if (size == 0 && StringSharingOff) return;
    SlotRec &s = Slots[slot];
    if (!s.segment)
        NewSegment(slot, true, (std::string(slot == SLOT_FAR_CONST ? "?FC?" : "?XC?") + ModuleName).c_str());
    Chain(s, sym);
    sym->offset = static_cast<uint16_t>(s.size);
    s.size += size;
    SetSymbolSegment(sym, static_cast<uint16_t>(s.segment | kSegRefBit));
    sym->Set(SATTR_ALLOCATED);
}

// Gives a variable the next offset in the slot of its memory space. An extern gets an external
// record only if it is referenced, and a variable with SA_AT gets no place in a segment at all.
void AllocateVariable(Symbol *sym) {
    // A public name that is already recorded has its place, so this symbol takes that place over
    // instead of using up new space.
    if (sym->sclass == SC_PUBLIC && sym->plainName)
        if (PubRec *p = FindPublic(sym->plainName)) {
            sym->offset = p->offset;
            SetSymbolSegment(sym, p->segRef);
            return;
        }
    if (sym->Has(SA_AT)) return;
    uint32_t size = SizeOfType(sym->type);
    bool isBit = IsBitObject(sym);
    int slot = isBit ? SLOT_BIT : SlotOfSpace(sym->mspace);
    uint8_t memType = MemTypeOfSymbol(sym);
    if (sym->sclass == SC_EXTERN) {
        if (sym->Has(SU_REFERENCED))
            SetSymbolSegment(sym, static_cast<uint16_t>(NewExternal(memType, sym, sym->plainName) | kExtRefBit));
        return;
    }
    if (!isBit && sym->mspace == MS_DATA && sym->Has(SK_BIT_ADDRESSABLE)) slot = SLOT_BDATA;
    if (sym->Has(SF_PLACED_CONST)) {
        PlaceConstObject(sym);
        return;
    }
    uint16_t seg = GetClassSegment(slot);
    SlotRec &s = Slots[slot];
    sym->offset = static_cast<uint16_t>(s.size);
    // The BIT slot counts in bits, one per object, while the other slots count in bytes.
    s.size += isBit ? 1 : size;
    SetSymbolSegment(sym, static_cast<uint16_t>(seg | kSegRefBit));
    sym->Set(SATTR_ALLOCATED);
    if (sym->sclass == SC_PUBLIC) NewPublic(seg | kSegRefBit, memType, sym, sym->plainName);
}

void AllocateStaticLocal(Symbol *sym) {
    // Placed already, or an xdata or far constant that PlaceConstObject placed at its declaration.
    if (sym->Has(SATTR_ALLOCATED) || sym->Has(SF_PLACED_CONST)) return;
    if (sym->mspace == MS_CODE && !sym->Has(SA_AT)) {
        // Its values (zeros without an initialiser) go to ConstInitFile, where allocation finds it.
        ZeroInitialise(sym);
        return;
    }
    AllocateVariable(sym);
    // Needed for a variable with SA_AT, where AllocateVariable returns before it sets the flag.
    sym->Set(SATTR_ALLOCATED);
}

// Gives a function's local a place in a segment of its own class, using one of the user class
// slots. Locals of the same function and class build the same name and so share a slot: with sizes
// 2 and 4 they get offsets 0 and 2, and the slot grows to 6. The segment itself is made later by
// AllocateSegments, which walks the chain to set the references.
uint32_t PlaceInClassSegment(Symbol *local, const char *function) {
    const char *prefix = "?DT?";
    switch (local->mspace) {
    case MS_IDATA: prefix = "?ID?"; break;
    case MS_XDATA: prefix = "?XD?"; break;
    case MS_PDATA: prefix = "?PD?"; break;
    default:
        if (local->Has(SK_BIT_ADDRESSABLE)) prefix = "?BA?";
        break;
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s%s?%s", prefix, function, ModuleName.c_str());
    int free = -1;
    for (int slot = SLOT_CLASS_FIRST; slot <= SLOT_CLASS_LAST; ++slot) {
        if (slot == SLOT_FAR_CONST) continue; // "?FC?" keeps its own slot
        if (Slots[slot].prefix && std::strcmp(Slots[slot].name, name) == 0) {
            free = slot;
            break;
        }
        // The first free slot is only remembered; the search goes on, as a slot with the same name
        // may still follow.
        if (!Slots[slot].prefix && free < 0) free = slot;
    }
    if (free < 0) ReportFatal(nullptr, 0, FT_TOO_MANY);
    SlotRec &s = Slots[free];
    if (!s.prefix) {
        s.prefix = prefix;
        std::snprintf(s.name, sizeof s.name, "%s", name);
    }
    local->offset = static_cast<uint16_t>(s.size);
    s.size += SizeOfType(local->type);
    Chain(s, local);
    return local->offset;
}

// With sharing on, equal texts return the same node. With sharing off, each call makes a new node
// with ownCopy 0, which takes no room in the segment until ShareString makes it an owner.
StringLit *InternString(uint16_t length, const char *text) {
    std::string key(text, length);
    if (!StringSharingOff) {
        auto it = StringIndex.find(key);
        if (it != StringIndex.end()) return it->second;
    }
    StringLit *n = ArenaNew<StringLit>(POOL_NAMES);
    n->length = length;
    n->ownCopy = StringSharingOff ? 0 : 1;
    char *copy = static_cast<char *>(ArenaAlloc(length + 1u, POOL_NAMES));
    std::memcpy(copy, text, length);
    n->text = copy;
    if (StringTail)
        StringTail->next = n;
    else
        StringList = n;
    StringTail = n;
    if (n->ownCopy) StringIndex.emplace(key, n);
    return n;
}

// Settles a literal that was interned with sharing off: if an owner of the same text exists, the
// node becomes a reference to it, otherwise it becomes the owner itself.
void ShareString(StringLit *node) {
    if (node->ownCopy) return;
    std::string key(node->text, node->length);
    auto it = StringIndex.find(key);
    if (it != StringIndex.end() && it->second != node) {
        // PlaceStrings sets this offset again, since the owner may not have its final place yet.
        node->offset = it->second->offset;
        return;
    }
    node->ownCopy = 1;
    StringIndex.emplace(key, node);
}

// Lays the literals out from offset 0 of their slot. Two owned literals of lengths 2 and 1 get
// offsets 0 and 3, and the total is 5.
void PlaceStrings() {
    uint32_t total = 0;
    for (StringLit *n = StringList; n; n = n->next)
        if (n->ownCopy) {
            n->offset = static_cast<uint16_t>(total);
            total += n->length + 1u; // with the terminating zero
        }
    // A literal that ShareString made a reference takes the offset of the copy it refers to, now
    // that the copies are placed.
    for (StringLit *n = StringList; n; n = n->next)
        if (!n->ownCopy) {
            auto it = StringIndex.find(std::string(n->text, n->length));
            if (it != StringIndex.end()) n->offset = it->second->offset;
        }
    if (total == 0) return;
    const int slot = StringSlot();
    SlotRec &s = Slots[slot];
    // Constants placed during parsing started at offset 0 too, so they move up by the length of
    // the strings.
    for (Symbol *o = s.first; o; o = o->constNext) o->offset = static_cast<uint16_t>(o->offset + total);
    if (slot == SLOT_CONST)
        GetClassSegment(SLOT_CONST);
    else if (!s.segment)
        NewSegment(slot, true, (std::string(s.prefix) + ModuleName).c_str());
    s.size += total;
}

namespace {

// The objects whose values ConstInitFile holds, in the order they were written (static locals
// and hidden copies of automatic aggregates among them); xdata and far constants are placed
// at their declaration.
void PlaceConstInitObjects() {
    if (!ConstInitFile) return;
    // A stream that was being written must be flushed or repositioned before it is read.
    std::fflush(ConstInitFile);
    const long end = std::ftell(ConstInitFile);
    std::rewind(ConstInitFile);
    Symbol *object = nullptr;
    while (ReadInitHeader(ConstInitFile, &object)) {
        InitRec rec{};
        bool ended = false;
        while (!ended && ReadInitRec(ConstInitFile, &rec)) ended = rec.kind == IR_END;
        if (!ended) break; // a block cut short by the end of the file
        // The records of the block have been read by now, so skipping a block without an object
        // leaves the file at the next header.
        if (!object) continue;
        // Without this change AllocateVariable would treat the object as an external and give it
        // no room.
        if (object->sclass == SC_EXTERN && object->HasDefinition()) object->sclass = SC_PUBLIC;
        if (!object->Has(SF_PLACED_CONST) && !object->Has(SATTR_ALLOCATED)) AllocateVariable(object);
    }
    // Back to the old end, so that anything written later is appended and does not overwrite the
    // values.
    std::fseek(ConstInitFile, end, SEEK_SET);
}

} // namespace

// The order of the steps matters. Strings go first because PlaceStrings numbers them from 0, and
// variables placed afterwards start behind them. Objects found in ConstInitFile come before the
// other globals, so their offsets follow the order of their values in the file. Sizes are stored
// last, when the slots no longer grow.
void AllocateSegments() {
    PlaceStrings();
    // The table that initialises RAM variables at start-up.
    if (InitRamObjects > 0) {
        InitSegment = NewSegment(SLOT_CODE, false, "?C_INITSEG");
        SegmentTable[InitSegment]->reloc = REL_UNIT;
        SegmentTable[InitSegment]->size = InitSegSize;
    }
    // Constants in CODE space defined here without an initialiser are zeros.
    for (Symbol *s = GlobalSymbols; s; s = s->next)
        if (s->mspace == MS_CODE && (s->sclass == SC_PUBLIC || s->sclass == SC_STATIC) && s->type &&
            !IsFunctionKind(s->type->kind) && !s->Has(SA_AT))
            ZeroInitialise(s);
    PlaceConstInitObjects();
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        uint8_t c = s->sclass;
        if (c == SC_TYPEDEF || c == SC_TAG || c == SC_ECONST || c == SC_SFR || c == SC_MEMBER) continue;
        TypeRec *t = s->type;
        if (IsStructOrUnion(t) && t->size == 0 && !t->members) {
            char text[300];
            std::snprintf(text, sizeof text, "uses undefined struct/union tag '%s'", t->tagName ? t->tagName : "???");
            ReportNameWarning(230, s->plainName, text, 1);
        }
        // Objects placed from ConstInitFile or at their declaration carry the flag and must not
        // take room twice. Bits over a variable wait for the loop below.
        if (s->Has(SATTR_ALLOCATED) || c == SC_ABSBIT) continue;
        if (t && IsFunctionKind(t->kind)) {
            bool hasBody = s->HasDefinition();
            // A static function that was declared but has no body here can only be resolved as an
            // external.
            if (c == SC_STATIC && !hasBody) s->sclass = SC_EXTERN;
            if ((s->sclass == SC_EXTERN || s->sclass == SC_ALIEN) && !hasBody && s->Has(SU_REFERENCED)) {
                // A function that MarkIntrinsic handles fully needs no external; just the three
                // results tested below still call for one.
                int mark = MarkIntrinsic(s);
                if (mark == kNotIntrinsic || mark == kIntrinsicHasBody || mark == kIntrinsicMarkBody)
                    NewFunctionSegments(s, false);
            }
            continue;
        }
        if (c == SC_EXTERN && s->HasDefinition()) s->sclass = SC_PUBLIC;
        AllocateVariable(s);
        // AllocateVariable leaves a variable with SA_AT without a segment, so its public is
        // recorded here as absolute.
        if (s->sclass == SC_PUBLIC && s->Has(SA_AT)) NewPublic(-1, MemTypeOfSymbol(s), s, s->plainName);
    }
    // A bit declared over a BDATA variable lies in that variable's segment, at the variable's place
    // there: the variables are placed first (the symbol list, in hash order, may hold the bit first).
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        if (s->sclass != SC_ABSBIT || s->Has(SATTR_ALLOCATED)) continue;
        if (Symbol *base = s->BitBase()) {
            SetSymbolSegment(s, base->segRef);
            // Turns the byte offset into a bit offset: bit 5 of a variable at byte 3 becomes 3 * 8
            // + 5 = 29.
            s->offset = static_cast<uint16_t>(base->offset * 8 + s->offset);
        }
    }
    uint8_t overlay = Opt.optimizeLevel >= 2 ? kSegOverlayable : 0;
    // Makes the segments for the locals that PlaceInClassSegment collected. The kind comes back
    // from the name prefix, as the slot number says nothing about the memory class.
    for (int slot = SLOT_CLASS_FIRST; slot <= SLOT_CLASS_LAST; ++slot) {
        SlotRec &s = Slots[slot];
        if (slot == SLOT_FAR_CONST || !s.prefix || s.segment) continue;
        int kind = std::strncmp(s.prefix, "?ID?", 4) == 0   ? SLOT_IDATA
                   : std::strncmp(s.prefix, "?XD?", 4) == 0 ? SLOT_XDATA
                   : std::strncmp(s.prefix, "?PD?", 4) == 0 ? SLOT_PDATA
                   : std::strncmp(s.prefix, "?BA?", 4) == 0 ? SLOT_BDATA
                                                            : SLOT_DATA;
        // Passing false keeps the module-wide segment of this kind in its slot; the number is
        // stored in the user class slot by hand instead.
        uint16_t n = NewSegment(kind, false, s.name);
        SegmentTable[n]->type |= overlay;
        s.segment = n;
        for (Symbol *l = s.first; l; l = l->constNext) SetSymbolSegment(l, static_cast<uint16_t>(n | kSegRefBit));
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        SlotRec &s = Slots[slot];
        if (!s.segment) continue;
        SegmentTable[s.segment]->size = s.size;
        // A size equal to the limit still fits: DATA accepts 128 bytes and fails at 129. The first
        // slot that is too large ends the loop, so one error is reported.
        if (s.limit && s.size > s.limit) {
            SegRec *seg = SegmentTable[s.segment];
            char text[64];
            std::snprintf(text, sizeof text, "%s", ClassText(seg));
            ReportNameError(249, text, "SEGMENT TOO LARGE");
            break;
        }
    }
    if (ConstSegment) ModuleConstSize = SegmentTable[ConstSegment]->size;
}

// Gives consecutive final numbers to the segments that have a size. With sizes 10, 0 and 4,
// segments 1 and 3 become 1 and 2, and the map holds 0 for segment 2. SegmentTable keeps its old
// indexes, so references stored earlier must go through MapSegmentRef.
void NumberSegments() {
    uint16_t next = 1;
    for (int i = 1; i <= SegmentCount; ++i) {
        SegRec *seg = SegmentTable[i];
        if (seg && seg->size) {
            seg->number = next;
            SegmentMap[i] = static_cast<uint16_t>(next++ | kSegRefBit);
        } else {
            SegmentMap[i] = 0;
        }
    }
}

// Externals and the empty reference pass unchanged, as renumbering concerns only the module's own
// segments.
uint16_t MapSegmentRef(uint16_t ref) {
    if (ref == 0 || (ref & kExtRefBit)) return ref;
    return SegmentMap[ref & 0x3FFF];
}

// With tamskX set, contiguousRom has no influence on the tag; without it, the option changes the
// tags of PDATA and CODE only. A space not listed is returned as its own tag.
uint8_t MspacePtrTag(uint8_t space) {
    bool contiguous = Opt.contiguousRom != 0;
    bool extended = Opt.tamskX != 0;
    switch (space) {
    case MS_IDATA:
    case MS_DATA:
    case MS_EDATA: return extended ? 0x7F : 0x00;
    case MS_XDATA: return extended ? 0x00 : 0x01;
    case MS_PDATA: return extended ? 0x00 : (contiguous ? 0x01 : 0xFE);
    case MS_CODE: return extended ? 0x80 : (contiguous ? 0x81 : 0xFF);
    default: return space;
    }
}

// Returns a reference, so a caller can set the counter as well as read it.
uint16_t &NextLabelNumber() { return NextLabel; }

// Hands out labels from 1 upwards and stops the run at kMaxLabels, before the index could leave
// the range of labels. When the label table exists, the label is tied to the code segment current
// at this moment.
uint16_t NewLabel() {
    if (NextLabel >= kMaxLabels) {
        char text[64];
        std::snprintf(text, sizeof text, "MORE THAN %d LABELS IN MODULE\n", kMaxLabels);
        ReportFatal(text, 0, FT_INTERMEDIATE);
    }
    if (LabelSegments) LabelSegments[NextLabel] = CurrentCodeSegment;
    return NextLabel++;
}

// The name used in segment, public and external names: the symbol's name field if it is set, else
// the plain name.
const char *FunctionSegmentName(const Symbol *fn) { return fn->name ? fn->name : fn->plainName; }
