/*
 * Builds the tables of segments, externals, public names, string literals and labels that the
 * object module is made from. ResetSegments prepares them for a module; then NewFunctionSegments
 * gives a function its code segment and, in a second call, its data segments, while
 * GetClassSegment creates shared segments on first use. References are 16-bit numbers whose top
 * bits tell segments from externals. Once the sizes are final, NumberSegments drops empty
 * segments, and older references must go through MapSegmentRef.
 */
#include "module/segments.h"
#include "target/calling_convention.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/run_info.h"
#include "target/core.h"

ExtRec *Externals[kMaxExternals];
int ExternalCount = 0;
PubNode *PublicList = nullptr;
StringLit *StringList = nullptr;
SlotRec Slots[kSlotCount];
uint16_t NextLabel = 1;
uint16_t CurrentCodeSegment = 0;
uint16_t ConstSegment = 0;
uint16_t InitSegment = 0;
bool StringSharingOff = false;
uint16_t *LabelSegments = nullptr;

namespace {

// Final reference for each original segment number, 0 for an empty segment; NumberSegments fills
// it.
uint16_t SegmentMap[kMaxSegments];
StringLit *StringTail = nullptr;
// Holds just the literals that own their storage; ShareString and PlaceStrings find the owner of
// equal text here.
std::unordered_map<std::string, StringLit *> StringIndex;

struct SlotSetup {
    int slot;
    const char *prefix;
    uint32_t limit;
};

const SlotSetup SlotSetups[] = {
    {SLOT_CONST, "?CO?", 65536}, {SLOT_XDATA, "?XD?", 65536}, {SLOT_DATA, "?DT?", 128},
    {SLOT_IDATA, "?ID?", 256},   {SLOT_BIT, "?BI?", 128},     {SLOT_PDATA, "?PD?", 256},
    {SLOT_CODE, "?PR?", 0},      {SLOT_BDATA, "?BA?", 16},    {SLOT_FUNC_IDATA, "?ID?", 256},
    {SLOT_EDATA, "?ED?", 65535}, {SLOT_HDATA, "?FD?", 65535}, {SLOT_FAR_CONST, "?FC?", 0},
    {SLOT_XCONST, "?XC?", 0},    {SLOT_CT, "?CT?", 0},
};

// The length is kept in one byte, so a longer name is cut to 255 characters.
char *CopyName(const std::string &name, uint8_t *length) {
    size_t n = name.size() > 255 ? 255 : name.size();
    char *copy = static_cast<char *>(ArenaAlloc(n + 1, POOL_MODULE));
    std::memcpy(copy, name.data(), n);
    copy[n] = '\0';
    *length = static_cast<uint8_t>(n);
    return copy;
}

int ModelDataSlot(uint8_t model) {
    switch (model & 7) {
    case 1: return SLOT_PDATA;
    case 2: return SLOT_XDATA;
    default: return SLOT_DATA;
    }
}

const char *FnName(const Symbol *fn) { return FunctionSegmentName(fn); }

std::unordered_map<std::string, PubRec *> PublicIndex;

} // namespace

// Code space maps to the constant slot because this places data objects, not functions. An
// unlisted space falls back to XDATA.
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

bool IsBitObject(const Symbol *s) { return s->type && s->type->kind == TK_BIT; }

PubRec *FindPublic(const char *name) {
    auto it = PublicIndex.find(name);
    return it == PublicIndex.end() ? nullptr : it->second;
}

void ResetSegments() {
    // Segment numbers start at 1, so the loop includes SegmentCount itself.
    for (int i = 0; i <= SegmentCount && i < kMaxSegments; ++i) SegmentTable[i] = nullptr;
    SegmentCount = 0;
    ExternalCount = 0;
    PublicList = nullptr;
    PublicIndex.clear();
    StringList = StringTail = nullptr;
    StringIndex.clear();
    // Clearing a slot also clears its prefix, so the setup table is applied afterwards.
    // GetClassSegment builds names from these prefixes and needs them in place.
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

uint8_t SegmentTypeOfSlot(int slot, bool variable) {
    switch (slot) {
    // The `variable` flag matters for this slot alone, and only with extended addressing;
    // otherwise constants have the plain code type.
    case SLOT_CONST: return (variable && TargetCore().ExtendedAddressing()) ? ST_CONST : ST_CODE;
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

uint16_t NewSegment(int slot, bool remember, const char *name, bool variable) {
    // Entry 0 stays unused because 0 means no segment, so the highest usable number is
    // kMaxSegments - 1.
    if (SegmentCount + 1 >= kMaxSegments) ReportFatal(nullptr, 0, FT_TOO_MANY);
    SegRec *seg = ArenaNew<SegRec>(POOL_MODULE);
    seg->number = ++SegmentCount;
    seg->reloc = REL_UNIT;
    seg->type = SegmentTypeOfSlot(slot, variable);
    switch (slot) {
    // Set even when `remember` is false, so the latest constant segment wins.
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
    // Makes this the slot's shared segment. Per-function segments pass false, otherwise later
    // module-wide objects would land in a function's segment.
    if (remember && slot < kSlotCount) Slots[slot].segment = seg->number;
    return seg->number;
}

int StringSlot() {
    // The placement option counts only on a core with far pointers; elsewhere literals stay in the
    // constant slot.
    if (TargetCore().HasFarPointers()) {
        if (Opt.stringPlacement == 1) return SLOT_FAR_CONST;
        if (Opt.stringPlacement == 2) return SLOT_XCONST;
    }
    return SLOT_CONST;
}

uint16_t GetClassSegment(int slot) {
    // 14 and 15 are the segment types ST_EDATA and ST_HDATA, accepted here in place of the slots 9
    // and 10.
    if (slot == 14) slot = SLOT_EDATA;
    if (slot == 15) slot = SLOT_HDATA;
    SlotRec &s = Slots[slot];
    if (!s.segment) NewSegment(slot, true, (std::string(s.prefix) + ModuleName).c_str(), true);
    return s.segment;
}

uint8_t MemTypeOfSymbol(const Symbol *sym) {
    // Bits are tested first because their type does not depend on the memory space.
    if (IsBitObject(sym)) return ST_BIT;
    if (TargetCore().HasFarPointers()) {
        if (sym->Has(SF_XCROM_CONST)) return ST_XCONST;
        if (sym->Has(SF_FAR_CONST)) return ST_FARCONST;
    }
    return SegmentTypeOfSlot(SlotOfSpace(sym->mspace), false);
}

// The id is the index in Externals and stays below 0x4000, leaving both reference flag bits free:
// id 5 becomes reference 0x8005. Equal names are not merged, so each call adds a record.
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

// A name already public returns its existing record and ignores the other arguments. A negative
// segRef makes an absolute record with segment 0. Either `name` or `sym` must be given.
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
    // New nodes go to the front, so the list runs from newest to oldest.
    node->next = PublicList;
    PublicList = node;
    PublicIndex.emplace(p->name, p);
    return p;
}

void SetSymbolSegment(Symbol *sym, uint16_t ref) {
    sym->segRef = ref;
    // Only a segment reference has a SegRec: 0x4003 selects entry 3, while 0x8003 is an external
    // and leaves the pointer null.
    sym->seg = (ref & kSegRefBit) && !(ref & kExtRefBit) ? SegmentTable[ref & 0x3FFF] : nullptr;
}

// A defined function needs two calls: with `atEnd` false for the code segment, and with it true
// once the sizes of its locals are known. An external function ignores `atEnd`, and every call
// adds its externals again.
void NewFunctionSegments(Symbol *fn, bool atEnd) {
    uint8_t overlay = Opt.optimizeLevel >= 2 ? kSegOverlayable : 0;
    uint8_t blocks = ParamBlockFlags(fn);
    bool hasBody = fn->HasDefinition() || fn->Has(SATTR_HAS_BODY);
    uint8_t sclass = fn->sclass;
    // A body overrides an external declaration, but only in this local copy; the symbol keeps its
    // class.
    if ((sclass == SC_ALIEN || sclass == SC_EXTERN) && hasBody) sclass = SC_PUBLIC;
    const char *name = FnName(fn);
    uint8_t model = fn->type ? fn->type->model : 0;
    char text[600];
    if (sclass == SC_STATIC || sclass == SC_PUBLIC) {
        if (!atEnd) {
            std::snprintf(text, sizeof text, "?PR?%s?%s", name, ModuleName.c_str());
            uint16_t n = NewSegment(SLOT_CODE, false, text);
            // Any value but 0xFF marks the code segment as an interrupt function's.
            if (fn->intOrArgs != 0xFF) SegmentTable[n]->type |= kSegInterrupt;
            CurrentCodeSegment = n;
            SetSymbolSegment(fn, static_cast<uint16_t>(n | kSegRefBit));
            if (sclass == SC_PUBLIC) NewPublic(n | kSegRefBit, ST_CODE, fn, name);
            return;
        }
        // This leaves before the bit block too, so such a function gets neither a byte nor a bit
        // segment here.
        if (model & 0x80) return; // reentrant: locals live on the reentrant stack
        if (fn->LocalsSize() > 0) {
            int slot = ModelDataSlot(model);
            // With the DATA slot, function foo of module M gets "?DT?foo?M", and its parameter
            // block is published as "?foo?BYTE".
            std::snprintf(text, sizeof text, "%s%s?%s", Slots[slot].prefix, name, ModuleName.c_str());
            uint16_t n = NewSegment(slot, false, text);
            SegmentTable[n]->type |= overlay;
            SegmentTable[n]->size = fn->LocalsSize();
            fn->dataSeg = SegmentTable[n];
            fn->SetLocalsSegRef(static_cast<uint16_t>(n | kSegRefBit));
            if (sclass == SC_PUBLIC && (blocks & 1)) {
                std::snprintf(text, sizeof text, "?%s?BYTE", name);
                // Parameters are addressed from the start of the block. The assignment also resets
                // the offset of a record that already had this name.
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

// Same test as in NewSegment, so a caller can hold back instead of running into the fatal error.
bool CanAddSegment() { return SegmentCount + 1 < kMaxSegments; }

void SetSegmentSize(uint16_t segmentRef, uint16_t size) {
    // The mask strips the reference flags, which works only while kMaxSegments is a power of two.
    SegRec *seg = SegmentTable[segmentRef & (kMaxSegments - 1)];
    if (!seg) return;
    seg->size = size;
    // The full size is added on every call, so a segment sized twice is counted twice.
    ModuleCodeSize += size;
}

uint16_t NewCodeSegment() {
    SlotRec &s = Slots[SLOT_CODE];
    if (!s.segment) NewSegment(SLOT_CODE, true, (std::string(s.prefix) + ModuleName).c_str());
    return s.segment;
}

StringLit *InternString(uint16_t length, const char *text) {
    // Built with the explicit length, so literals with embedded zeros stay distinct.
    std::string key(text, length);
    if (!StringSharingOff) {
        auto it = StringIndex.find(key);
        if (it != StringIndex.end()) return it->second;
    }
    StringLit *n = ArenaNew<StringLit>(POOL_NAMES);
    n->length = length;
    // With sharing off, the literal starts without storage of its own and outside the index;
    // ShareString settles that later.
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

// The first literal of a given text becomes the owner and enters the index; a later equal one
// refers to it. Owners return at once, so repeated calls do no harm.
void ShareString(StringLit *node) {
    if (node->ownCopy) return;
    std::string key(node->text, node->length);
    auto it = StringIndex.find(key);
    if (it != StringIndex.end() && it->second != node) {
        node->offset = it->second->offset;
        return;
    }
    node->ownCopy = 1;
    StringIndex.emplace(key, node);
}

// Puts the literals at the start of their slot and moves the objects already there up behind them.
// "ab" and "c" get offsets 0 and 3 and take 5 bytes, so an object at 4 moves to 9. Run it once: a
// second run would move the objects again.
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
    // Without literals no segment is created on their account.
    if (total == 0) return;
    const int slot = StringSlot();
    SlotRec &s = Slots[slot];
    for (Symbol *o = s.first; o; o = o->constNext) o->offset = static_cast<uint16_t>(o->offset + total);
    if (slot == SLOT_CONST)
        GetClassSegment(SLOT_CONST);
    else if (!s.segment)
        NewSegment(slot, true, (std::string(s.prefix) + ModuleName).c_str());
    s.size += total;
}

// Numbers the non-empty segments from 1 without moving table entries: sizes 10, 0 and 4 map to
// 0x4001, 0 and 0x4002. Sizes must be final, and afterwards a segment's number can differ from its
// table index.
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

uint16_t MapSegmentRef(uint16_t ref) {
    // Externals are not renumbered, and 0 has no segment to map.
    if (ref == 0 || (ref & kExtRefBit)) return ref;
    return SegmentMap[ref & 0x3FFF];
}

uint8_t MspacePtrTag(uint8_t space) {
    bool contiguous = Opt.contiguousRom != 0;
    // The extended instruction set takes precedence over contiguousRom: code space gives 0x80 with
    // it, and without it 0x81 when contiguous or 0xFF when not.
    bool extended = TargetCore().HasMxInstructions();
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

// Returned by reference, so a caller can also set the counter.
uint16_t &NextLabelNumber() { return NextLabel; }

uint16_t NewLabel() {
    if (NextLabel >= kMaxLabels) {
        char text[64];
        std::snprintf(text, sizeof text, "MORE THAN %d LABELS IN MODULE\n", kMaxLabels);
        ReportFatal(text, 0, FT_INTERMEDIATE);
    }
    // Records the segment current at this moment, so a function's code segment must be opened
    // before its labels are made. The table is optional and skipped while null.
    if (LabelSegments) LabelSegments[NextLabel] = CurrentCodeSegment;
    return NextLabel++;
}

// The plain name serves only when the symbol has no other name.
const char *FunctionSegmentName(const Symbol *fn) { return fn->name ? fn->name : fn->plainName; }
