// Publics and externals: one symbol record per name, types reconciled between an external and its
// public, and the register masks that callers assumed checked against the published ones.
#include <cctype>
#include <cstring>
#include <string>

#include "base/controls.h"
#include "base/messages.h"
#include "tables/core_tables.h"
#include "tables/symbol_dictionary.h"

namespace {

constexpr uint16_t kMaskAllRegisters = 0x3FFF; // a caller's 0: it assumes every register changes
constexpr uint16_t kMaskNoRegisters = 0x8000;
constexpr uint16_t kMaskBankedRegisters = 0x3F80;

// An external of type NUMBER takes the public's type and a public of type NUMBER the external's.
bool TypesAgree(uint8_t &externalType, uint8_t &publicType) {
    // Both arguments are updated in place: NUMBER against CODE leaves CODE on both sides, so only
    // two different concrete types disagree.
    if (externalType == kSpaceNumber) externalType = publicType;
    if (publicType == kSpaceNumber) publicType = externalType;
    return externalType == publicType;
}

void AppendExternal(SymbolRec *sym) {
    sym->next = nullptr;
    sym->SetPreviousExternal(Core.lastExternal);
    if (Core.lastExternal)
        Core.lastExternal->next = sym;
    else
        Core.externals = sym;
    Core.lastExternal = sym;
}

// The back link allows removal from the middle without a search; the list head and
// Core.lastExternal are corrected when the record was first or last.
void UnlinkExternal(SymbolRec *sym) {
    SymbolRec *previous = sym->PreviousExternal();
    if (previous)
        previous->next = sym->next;
    else
        Core.externals = sym->next;
    if (sym->next)
        sym->next->SetPreviousExternal(previous);
    else
        Core.lastExternal = previous;
    sym->next = nullptr;
}

// The public's value and list: its segment's public list (through the segment index table), or
// the list of publics without a relocatable segment.
void PlacePublic(SymbolRec *sym, uint16_t segmentIndex, uint16_t value) {
    SegmentIndexEntry *entry = segmentIndex ? &SegmentIndexTable[segmentIndex] : nullptr;
    SegmentRec *seg = entry ? entry->segment : nullptr;
    sym->segment = seg;
    sym->next = nullptr;
    if (!seg) {
        sym->SetValue(value);
        (Core.lastAbsolutePublic ? Core.lastAbsolutePublic->next : Core.absolutePublics) = sym;
        Core.lastAbsolutePublic = sym;
        return;
    }
    uint16_t offset = seg->moduleOffset;
    // A bit inside a byte-sized segment counts in bits, so the part's byte offset is scaled:
    // offset 3 and value 2 give 3 * 8 + 2 = 26. In a BIT segment the offset is in bits already.
    if (sym->type == kSpaceBit && (seg->type & kTypeSpaceMask) != kSpaceBit) offset = static_cast<uint16_t>(offset * 8);
    sym->SetValue(static_cast<uint16_t>(value + offset));
    *entry->publicTail = sym;
    // The advanced tail lives in the table entry until EndModuleSegments saves it in the segment.
    entry->publicTail = &sym->next;
}

SymbolRec *ExistingSymbol(const char *name, size_t length) {
    SymbolRec *sym = FindSymbol(name, length);
    if (!sym) FatalError(kFatalInvalidModule);
    return sym;
}

} // namespace

void DefinePublic(uint16_t segmentIndex, const PublicDefinition &def, const char *name, size_t length) {
    // A module has to define a segment before it names publics in it; id 0 stands for no
    // relocatable segment.
    if (segmentIndex >= kSegmentIdCount || (segmentIndex != 0 && !SegmentIndexTable[segmentIndex].segment))
        FatalError(kFatalInvalidModule);
    uint16_t value = def.value;
    uint8_t publicType = def.type;
    uint8_t fromLibrary = def.fromLibrary;
    SymbolRec newRecord{};
    newRecord.state = kSymbolNewFromPublic;
    newRecord.registerMask = kRegisterMaskUndetermined;
    newRecord.type = publicType;
    newRecord.fromLibrary = fromLibrary;
    // For an unknown name the lookup enters newRecord, so the current record is valid in both
    // cases and the result tells whether it existed before.
    bool found = LookupSymbol(name, length, &newRecord);
    SymbolRec *sym = SymbolDictionary.current;
    if (!found) {
        sym->state = kSymbolPublic;
        PlacePublic(sym, segmentIndex, value);
    } else if (sym->state == kSymbolPublic) {
        QueueInModuleMessage(kErrMultiplePublics, sym->name);
        // The first definition keeps its value and its place in its list; the type alone marks the
        // symbol as ignored.
        sym->type = kSymbolTypeIgnored;
        Core.ignoredSymbols = true;
    } else {
        sym->fromLibrary = fromLibrary;
        if (!TypesAgree(sym->type, publicType)) {
            QueueInModuleMessage(kErrExternalDoesNotMatchPublic, sym->name);
            // The record stays in the externals list, but the ignored type keeps
            // IsUnresolvedExternal from counting it.
            sym->type = kSymbolTypeIgnored;
            return;
        }
        sym->registerMask = kRegisterMaskUndetermined;
        sym->state = kSymbolPublic;
        // Has to come before PlacePublic, which overwrites the next link that the unlinking still
        // needs.
        UnlinkExternal(sym);
        // TypesAgree may have replaced a NUMBER type by the external's, and PlacePublic reads the
        // type to decide on bit scaling.
        sym->type = publicType;
        PlacePublic(sym, segmentIndex, value);
    }
}

SymbolRec *DefineExternal(uint8_t externalType, const char *name, size_t length) {
    SymbolRec newRecord{};
    newRecord.state = kSymbolNewFromExternal;
    newRecord.registerMask = kRegisterMaskUndetermined;
    newRecord.type = externalType;
    bool found = LookupSymbol(name, length, &newRecord);
    SymbolRec *sym = SymbolDictionary.current;
    if (!found) {
        sym->state = kSymbolExternal;
        AppendExternal(sym);
    } else if (sym->type != kSymbolTypeIgnored && !TypesAgree(externalType, sym->type)) {
        QueueInModuleMessage(kErrExternalMismatch, sym->name);
        sym->type = kSymbolTypeIgnored;
        Core.ignoredSymbols = true;
    }
    return sym;
}

SymbolRec *FindSymbol(const char *name, size_t length) {
    // Without a record to enter, this is a pure lookup; the current record is null when the name
    // is unknown.
    LookupSymbol(name, length, nullptr);
    return SymbolDictionary.current;
}

bool IsUnresolvedExternal(const char *name, size_t length) {
    SymbolRec *sym = FindSymbol(name, length);
    return sym && sym->type != kSymbolTypeIgnored && sym->state == kSymbolExternal;
}

void DefineAbsolutePublic(const char *name, uint16_t value) {
    // Going through DefinePublic resolves an external that waits for the name, and the NUMBER type
    // adapts to whatever type that external has.
    DefinePublic(0, PublicDefinition{kSpaceNumber, value, 1}, name, std::strlen(name));
}

void SetRegisterMask(uint16_t mask, const char *name, size_t length) {
    if (Ctl.regFileName.empty()) return;
    // This value is reserved for "no mask published", so it is replaced by 0, which NormalisedMask
    // reads as all registers.
    if (mask == kRegisterMaskUndetermined) mask = 0;
    std::string upper(name, length);
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SymbolRec *sym = ExistingSymbol(upper.c_str(), upper.size());
    // The mask must follow the public's definition, since DefinePublic resets it to undetermined.
    if (sym->state != kSymbolPublic) FatalError(kFatalInvalidModule);
    // A mask of 0 already means all registers; adding the banked ones would narrow it to 0x3F80. A
    // mask of 0x8000 becomes 0xBF80, which normalises to 0x3F80.
    if (sym->segment && sym->segment->bank != 0 && mask != 0) mask |= kMaskBankedRegisters;
    sym->registerMask = mask;
}

namespace {
// Brings both sides to plain bit sets, so that 0 means no registers afterwards, the reverse of its
// meaning in the input.
uint16_t NormalisedMask(uint16_t mask) {
    if (mask == 0) return kMaskAllRegisters;
    if (mask == kMaskNoRegisters) return 0;
    return mask & kMaskAllRegisters;
}
} // namespace

void CheckRegisterMask(uint16_t assumedMask, const char *name, size_t length) {
    if (Ctl.regFileName.empty()) return;
    if (assumedMask == kRegisterMaskUndetermined) assumedMask = 0;
    SymbolRec *sym = ExistingSymbol(name, length);
    // No mask has been set for the function yet, so there is nothing to compare.
    if (sym->registerMask == kRegisterMaskUndetermined) return;
    uint16_t published = NormalisedMask(sym->registerMask);
    uint16_t assumed = NormalisedMask(assumedMask);
    ModuleRec *module = Core.currentModule;
    if (!module) FatalError(kFatalInternal);
    uint8_t kind = 0;
    uint8_t flags = 0;
    // The caller allowed for more changes than happen, which costs nothing but efficiency: assumed
    // 0x00FF against published 0x000F leaves 0x00F0. This is noted only when libraryLocation is 0.
    if (assumed & ~published && module->libraryLocation == 0) {
        flags |= kRetranslationSuggested;
        kind = kRetranslationKindSuggested;
    }
    // A function that changes registers its caller assumed kept needs the caller re-translated;
    // that note wins over a suggestion for the same call.
    if (published & ~assumed) {
        flags |= kRetranslationRequired;
        kind = kRetranslationKindRequired;
    }
    if (!kind) return;
    // Both flags can be set by one call although the note carries a single kind; they accumulate
    // for the run and for the input file.
    Core.retranslation |= flags;
    if (Core.currentInputFile) Core.currentInputFile->retranslation |= flags;
    auto *note = static_cast<RetranslationNote *>(PoolAlloc(sizeof(RetranslationNote), kPoolRecords));
    *note = RetranslationNote{module->notes, sym, assumedMask, kind};
    // Notes are pushed in front, so a module's list runs from the newest to the oldest.
    module->notes = note;
}
