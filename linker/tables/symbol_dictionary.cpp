/*
 * Keeps symbol records reachable by name through a sorted array of pointers and shares out
 * cross-reference slots from their reference counts. LookupSymbol searches by halving and, on a
 * miss with a template record, inserts at the place where the search ended. The symbol it leaves
 * in `current` is the one RecordDefiningModule and RecordReferringModule then act on, so a lookup
 * has to come first. AllocateCrossReference turns the counts gathered so far into fixed slot
 * ranges.
 */
#include "tables/symbol_dictionary.h"

#include <cstdlib>
#include <cstring>

#include "base/controls.h"
#include "base/messages.h"
#include "tables/core_tables.h"

SymbolDictionaryState SymbolDictionary;
ModuleRec **CrossReferenceSlots = nullptr;

namespace {

// Byte order of unsigned characters; a name that is a prefix of the other comes first.
int CompareNames(const char *a, size_t aLength, const SymbolRec *b) {
    size_t n = aLength < b->nameLength ? aLength : b->nameLength;
    int c = std::memcmp(a, b->name, n);
    if (c != 0) return c;
    return aLength < b->nameLength ? -1 : aLength > b->nameLength ? 1 : 0;
}

void InsertSymbol(const char *name, size_t length, const SymbolRec &newRecord) {
    SymbolDictionaryState &d = SymbolDictionary;
    if (d.count == kDictionarySize) FatalError(kFatalNoMemory);
    auto *sym = static_cast<SymbolRec *>(NewRecord(offsetof(SymbolRec, name), &newRecord, name, length));
    if (static_cast<int>(length) > d.longestName) d.longestName = static_cast<int>(length);
    // The ranges overlap, so memcpy would not do. With count 5 and insertion index 2, entries 2 to
    // 4 move to 3 to 5.
    std::memmove(d.entries + d.insertionIndex + 1, d.entries + d.insertionIndex,
                 sizeof(SymbolRec *) * static_cast<size_t>(d.count - d.insertionIndex));
    d.entries[d.insertionIndex] = sym;
    ++d.count;
    d.current = sym;
}

} // namespace

void InitSymbolDictionary() {
    // The array outlives a reset. Old pointers stay in it, but a count of 0 puts them out of the
    // search's reach.
    SymbolRec **entries = SymbolDictionary.entries;
    SymbolDictionary = SymbolDictionaryState{};
    if (!entries) entries = static_cast<SymbolRec **>(std::calloc(kDictionarySize, sizeof(SymbolRec *)));
    if (!entries) FatalError(kFatalNoMemory);
    SymbolDictionary.entries = entries;
    std::free(CrossReferenceSlots);
    CrossReferenceSlots = nullptr;
}

bool LookupSymbol(const char *name, size_t length, const SymbolRec *newRecord) {
    SymbolDictionaryState &d = SymbolDictionary;
    bool found = false;
    int low = 0, high = d.count - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        int c = CompareNames(name, length, d.entries[middle]);
        if (c == 0) {
            d.current = d.entries[middle];
            found = true;
            break;
        }
        if (c > 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    if (!found) {
        // After a miss `low` is the first entry that sorts after the name, or `count` if none
        // does, so inserting there keeps the order.
        d.insertionIndex = low;
        d.current = nullptr;
        if (!newRecord) return false;
        InsertSymbol(name, length, *newRecord);
    }
    ++d.current->referenceCount;
    return found;
}

void AllocateCrossReference() {
    if (!Ctl.ixref) return;
    SymbolDictionaryState &d = SymbolDictionary;
    uint32_t total = 0;
    for (int i = 0; i < d.count && total < kCrossReferenceSlotLimit; ++i) {
        SymbolRec *sym = d.entries[i];
        sym->crossReferenceIndex = static_cast<uint16_t>(total);
        // A frozen copy: later lookups go on raising referenceCount, but the range handed out here
        // does not grow.
        sym->referringSlots = sym->referenceCount;
        sym->referringModules = 0;
        // Reference counts 2 and 1 give start indexes 0 and 3 and a total of 5.
        total += sym->referenceCount + 1u;
    }
    if (d.count == 0 || total == 0 || total >= kCrossReferenceSlotLimit) {
        Ctl.ixref = false;
        return;
    }
    // Zeroed, because RecordDefiningModule takes a null first slot to mean that no definer is
    // known yet.
    CrossReferenceSlots = static_cast<ModuleRec **>(std::calloc(total, sizeof(ModuleRec *)));
    if (!CrossReferenceSlots) FatalError(kFatalNoMemory);
}

void RecordDefiningModule(ModuleRec *module) {
    SymbolRec *sym = SymbolDictionary.current;
    if (!sym || !CrossReferenceSlots) FatalError(kFatalInternal);
    ModuleRec *&slot = CrossReferenceSlots[sym->crossReferenceIndex];
    if (!slot) slot = module;
}

void RecordReferringModule(ModuleRec *module) {
    SymbolRec *sym = SymbolDictionary.current;
    if (!sym || !CrossReferenceSlots) FatalError(kFatalInternal);
    if (sym->referringModules >= sym->referringSlots) FatalError(kFatalNoMemory);
    CrossReferenceSlots[sym->crossReferenceIndex + 1u + sym->referringModules++] = module;
}
