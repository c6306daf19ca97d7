/*
 * Gives a module's objects their segment and offset by appending each one to a slot whose running
 * size is the next free offset. Objects and locals are placed one at a time through the
 * single-object functions, and AllocateSegments then completes the module. It places what is left,
 * creates the segments of the per-function slots and copies the slot sizes into SegmentTable.
 * Slots, SegmentTable and the symbol flags are the shared state, and SATTR_ALLOCATED keeps an
 * object from being placed twice. Constants in ConstInitFile are placed in the order of their
 * blocks.
 */
#include "storage/allocation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/diagnostics.h"
#include "base/run_info.h"
#include "base/work_files.h"
#include "expressions/expr_semantics.h"
#include "module/segments.h"
#include "storage/initialiser.h"
#include "symbols/bit_symbols.h"
#include "symbols/intrinsics.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"

namespace {

// Appends at the tail, so the list keeps placement order. A symbol has one constNext link and can
// therefore be in one slot's list at a time.
void Chain(SlotRec &slot, Symbol *sym) {
    sym->constNext = nullptr;
    if (slot.last)
        slot.last->constNext = sym;
    else
        slot.first = sym;
    slot.last = sym;
}

// The low five bits of the type hold the class; higher bits, such as an overlay flag, are masked
// off. PDATA and bit-addressable DATA share a class with XDATA and DATA and differ by relocation
// only.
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

// The objects whose values ConstInitFile holds, in the order they were written (static locals
// and hidden copies of automatic aggregates among them); xdata and far constants are placed
// at their declaration.
void PlaceConstInitObjects() {
    if (!ConstInitFile) return;
    std::fflush(ConstInitFile);
    // The end position is kept because the file is read from the start here; the seek at the end
    // puts it back, so later writes append instead of overwriting blocks.
    const long end = std::ftell(ConstInitFile);
    std::rewind(ConstInitFile);
    Symbol *object = nullptr;
    while (ReadInitHeader(ConstInitFile, &object)) {
        InitRec rec{};
        bool ended = false;
        while (!ended && ReadInitRec(ConstInitFile, &rec)) ended = rec.kind == IR_END;
        if (!ended) break; // a block cut short by the end of the file
        // Tested only after the block's records are consumed, so that the next read starts at a
        // header.
        if (!object) continue;
        // This must come before AllocateVariable, which would treat an SC_EXTERN object as an
        // external and reserve no space for it.
        if (object->sclass == SC_EXTERN && object->HasDefinition()) object->sclass = SC_PUBLIC;
        if (!object->Has(SF_PLACED_CONST) && !object->Has(SATTR_ALLOCATED)) AllocateVariable(object);
    }
    std::fseek(ConstInitFile, end, SEEK_SET);
}

} // namespace

void PlaceConstObject(Symbol *sym) {
    int slot = sym->Has(SF_FAR_CONST) ? SLOT_FAR_CONST : SLOT_XCONST;
    uint32_t size = SizeOfType(sym->type);
    // While StringSharingOff is set, an object of size zero is left untouched, without offset or
    // SATTR_ALLOCATED, so a later call can still place it.
    if (size == 0 && StringSharingOff) return;
    SlotRec &s = Slots[slot];
    if (!s.segment)
        NewSegment(slot, true, (std::string(slot == SLOT_FAR_CONST ? "?FC?" : "?XC?") + ModuleName).c_str());
    Chain(s, sym);
    // The offset is the slot size before this object is added: objects of 4 and 2 bytes in an
    // empty slot get offsets 0 and 4 and leave the size at 6.
    sym->offset = static_cast<uint16_t>(s.size);
    s.size += size;
    SetSymbolSegment(sym, static_cast<uint16_t>(s.segment | kSegRefBit));
    sym->Set(SATTR_ALLOCATED);
}

void AllocateVariable(Symbol *sym) {
    // A public that already has a record takes over its place, and no further space is reserved.
    if (sym->sclass == SC_PUBLIC && sym->plainName)
        if (PubRec *p = FindPublic(sym->plainName)) {
            sym->offset = p->offset;
            SetSymbolSegment(sym, p->segRef);
            return;
        }
    // An object at a fixed address takes no room in a segment; AllocateSegments makes its public
    // record.
    if (sym->Has(SA_AT)) return;
    uint32_t size = SizeOfType(sym->type);
    bool isBit = IsBitObject(sym);
    int slot = isBit ? SLOT_BIT : SlotOfSpace(sym->mspace);
    uint8_t memType = MemTypeOfSymbol(sym);
    if (sym->sclass == SC_EXTERN) {
        // An external that is never referenced gets no record.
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
    // The bit slot counts in bits, the others in bytes, so a bit's offset is a bit number.
    s.size += isBit ? 1 : size;
    SetSymbolSegment(sym, static_cast<uint16_t>(seg | kSegRefBit));
    sym->Set(SATTR_ALLOCATED);
    if (sym->sclass == SC_PUBLIC) NewPublic(seg | kSegRefBit, memType, sym, sym->plainName);
}

// These are the spaces PlaceInClassSegment has a prefix for; a space added here needs a case
// there, or it ends in an internal error.
bool IsOverlayableSpace(uint8_t space) {
    return space == MS_DATA || space == MS_IDATA || space == MS_PDATA || space == MS_XDATA;
}

// Locals of one function and space share a slot, found by its segment name: function "main" in
// module "T" with a DATA local gives "?DT?main?T". Only the offset is final here; the local is
// chained so that AllocateSegments can set its segment reference once the segment exists.
uint32_t PlaceInClassSegment(Symbol *local, const char *function) {
    const char *prefix = "?DT?";
    switch (local->mspace) {
    case MS_IDATA: prefix = "?ID?"; break;
    case MS_XDATA: prefix = "?XD?"; break;
    case MS_PDATA: prefix = "?PD?"; break;
    case MS_DATA:
        if (local->Has(SK_BIT_ADDRESSABLE)) prefix = "?BA?";
        break;
    default: ReportInternalError("PlaceInClassSegment"); return 0;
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
        // The first empty slot is only remembered, since a later slot may still carry the name.
        if (!Slots[slot].prefix && free < 0) free = slot;
    }
    if (free < 0) ReportFatal(nullptr, 0, FT_TOO_MANY);
    SlotRec &s = Slots[free];
    if (!s.prefix) {
        // A non-null prefix marks the slot as taken.
        s.prefix = prefix;
        std::snprintf(s.name, sizeof s.name, "%s", name);
    }
    local->offset = static_cast<uint16_t>(s.size);
    s.size += SizeOfType(local->type);
    Chain(s, local);
    return local->offset;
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
    // AllocateVariable returns without this flag for an object at a fixed address; setting it here
    // makes a repeated call return at once.
    sym->Set(SATTR_ALLOCATED);
}

namespace {

// A bit over a variable (its bit base), numbered within it, placed in the variable's segment.
void PlaceBitInBase(Symbol *bit) {
    const Symbol *base = bit->BitBase();
    SetSymbolSegment(bit, base->segRef);
    // On entry the offset is the bit's number within its base, on return its number within the
    // segment: bit 3 of a variable at byte 5 becomes 5 * 8 + 3 = 43. A second call on the same bit
    // would add the base again.
    bit->offset = static_cast<uint16_t>(base->offset * 8 + bit->offset);
}

} // namespace

void AllocateSegments() {
    PlaceStrings();
    // The table that initialises RAM variables at start-up.
    if (InitRamObjects > 0) {
        InitSegment = NewSegment(SLOT_CODE, false, "?C_INITSEG");
        SegmentTable[InitSegment]->reloc = REL_UNIT;
        // InitSegSize was summed block by block as initialisers finished: 10 bytes for an XDATA
        // variable add 13, the values plus 3 bytes of overhead.
        SegmentTable[InitSegment]->size = InitSegSize;
    }
    // Constants in CODE space defined here without an initialiser are zeros.
    for (Symbol *s = GlobalSymbols; s; s = s->next)
        if (s->mspace == MS_CODE && (s->sclass == SC_PUBLIC || s->sclass == SC_STATIC) && s->type &&
            !IsFunctionKind(s->type->kind) && !s->Has(SA_AT))
            ZeroInitialise(s);
    // Runs after the loop above, whose zero blocks it has to find in the file, and before the
    // general loop, which then skips the objects placed here.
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
        if (s->Has(SATTR_ALLOCATED) || c == SC_ABSBIT) continue;
        if (t && IsFunctionKind(t->kind)) {
            bool hasBody = s->HasDefinition();
            // A static function without a body is turned into an external, so the next test can
            // give it one if it is referenced.
            if (c == SC_STATIC && !hasBody) s->sclass = SC_EXTERN;
            if ((s->sclass == SC_EXTERN || s->sclass == SC_ALIEN) && !hasBody && s->Has(SU_REFERENCED)) {
                int mark = MarkIntrinsic(s);
                if (mark == kNotIntrinsic || mark == kIntrinsicHasBody || mark == kIntrinsicMarkBody)
                    NewFunctionSegments(s, false);
            }
            continue;
        }
        if (c == SC_EXTERN && s->HasDefinition()) s->sclass = SC_PUBLIC;
        AllocateVariable(s);
        // AllocateVariable left this object without a segment, so its public record is made here
        // with -1 in place of a segment reference. The test reads s->sclass, not c, because the
        // class may just have changed to SC_PUBLIC.
        if (s->sclass == SC_PUBLIC && s->Has(SA_AT)) NewPublic(-1, MemTypeOfSymbol(s), s, s->plainName);
    }
    // A bit declared over a BDATA variable, and a one-bit field of a BDATA structure, lies in that
    // variable's segment, at the variable's place there: the variables are placed first (the symbol
    // list, in hash order, may hold the bit first).
    for (Symbol *s = GlobalSymbols; s; s = s->next)
        if (s->sclass == SC_ABSBIT && !s->Has(SATTR_ALLOCATED) && s->BitBase()) PlaceBitInBase(s);
    ForEachFieldBitOverVariable(PlaceBitInBase);
    uint8_t overlay = Opt.optimizeLevel >= 2 ? kSegOverlayable : 0;
    for (int slot = SLOT_CLASS_FIRST; slot <= SLOT_CLASS_LAST; ++slot) {
        SlotRec &s = Slots[slot];
        // Only slots filled by PlaceInClassSegment and still without a segment are handled here.
        if (slot == SLOT_FAR_CONST || !s.prefix || s.segment) continue;
        int kind = std::strncmp(s.prefix, "?ID?", 4) == 0   ? SLOT_IDATA
                   : std::strncmp(s.prefix, "?XD?", 4) == 0 ? SLOT_XDATA
                   : std::strncmp(s.prefix, "?PD?", 4) == 0 ? SLOT_PDATA
                   : std::strncmp(s.prefix, "?BA?", 4) == 0 ? SLOT_BDATA
                                                            : SLOT_DATA;
        uint16_t n = NewSegment(kind, false, s.name);
        SegmentTable[n]->type |= overlay;
        s.segment = n;
        // The locals' offsets were fixed when they were placed; only the segment number was still
        // open.
        for (Symbol *l = s.first; l; l = l->constNext) SetSymbolSegment(l, static_cast<uint16_t>(n | kSegRefBit));
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        SlotRec &s = Slots[slot];
        if (!s.segment) continue;
        // Sizes are copied last, when nothing more is added to the slots.
        SegmentTable[s.segment]->size = s.size;
        // A limit of zero means the slot is not checked. The first slot over its limit ends the
        // loop, so at most one such error is reported.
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
