/*
 * Builds the linker's run-wide linked lists and keeps two name maps beside them for modules and
 * segments. Records come from the pools through NewRecord, which lays the name right behind the
 * fixed fields; the map keys are views into those names, so a record must outlive its entry. Call
 * order matters: AddInputFile selects the file that AddModuleName appends to, and AddOverlayItem
 * the item that AddOverlayTarget fills. While a module is read, SegmentIndexTable holds the tails
 * of the public lists, and EndModuleSegments hands them back to the segments before the next
 * module starts.
 */
#include "tables/core_tables.h"

#include <cstdlib>
#include <cstring>

#include "base/messages.h"

CoreLists Core;
SegmentIndexEntry SegmentIndexTable[kSegmentIdCount];

namespace {

bool SameName(const uint8_t length, const char *text, const char *name, size_t nameLength) {
    return length == nameLength && std::memcmp(text, name, nameLength) == 0;
}

} // namespace

void *NewRecord(size_t size, const void *templ, const char *name, size_t nameLength) {
    // The length is stored in a single byte below, so a name over the limit is refused before
    // anything is allocated.
    if (nameLength > kMaxNameLength) FatalError(kFatalInternal);
    size_t total = size + (name ? nameLength + 1 : 0);
    auto *rec = static_cast<unsigned char *>(PoolAlloc(total, kPoolRecords));
    if (templ) std::memcpy(rec, templ, size);
    if (name) {
        rec[size - 1] = static_cast<uint8_t>(nameLength); // the length byte ends the fixed fields
        std::memcpy(rec + size, name, nameLength);
    }
    return rec;
}

namespace {

// Named records have their length byte as the last fixed field and the characters behind it.
// The new record is linked behind the tail: the last record's next field, or the list head.
template <typename Rec> Rec *NewNamed(Rec **tail, const Rec *templ, const char *name, size_t length) {
    // Ties the record layout to NewRecord's arithmetic: with offsetof(name) as the size, rec[size
    // - 1] is the nameLength field and rec + size the name.
    static_assert(offsetof(Rec, name) == offsetof(Rec, nameLength) + 1);
    auto *rec = static_cast<Rec *>(NewRecord(offsetof(Rec, name), templ, name, length));
    *tail = rec;
    return rec;
}

} // namespace

InputFileRec *AddInputFile(const char *name, size_t length, uint8_t bank) {
    InputFileRec templ{};
    templ.bank = bank;
    InputFileRec **tail = Core.lastInputFile ? &Core.lastInputFile->next : &Core.inputFiles;
    Core.lastInputFile = NewNamed(tail, &templ, name, length);
    Core.currentInputFile = Core.lastInputFile;
    return Core.lastInputFile;
}

ModuleRec *AddModuleName(const char *name, size_t length) {
    if (FindModule(name, length)) FatalError(kFatalModuleTwice);
    // A file record keeps no tail pointer for its modules, so the list is walked to keep them in
    // the order requested.
    ModuleRec **tail = &Core.currentInputFile->modules;
    while (*tail) tail = &(*tail)->next;
    ModuleRec *module = NewNamed<ModuleRec>(tail, nullptr, name, length);
    Core.moduleIndex.emplace(std::string_view(module->name, length), module);
    return module;
}

InputFileRec *FindInputFile(const char *name, size_t length) {
    for (InputFileRec *f = Core.inputFiles; f; f = f->next)
        if (SameName(f->nameLength, f->name, name, length)) return f;
    return nullptr;
}

ModuleRec *FindModule(const char *name, size_t length) {
    auto found = Core.moduleIndex.find(std::string_view(name, length));
    return found == Core.moduleIndex.end() ? nullptr : found->second;
}

SegmentRec *FindSegment(const char *name, size_t length) {
    auto found = Core.segmentIndex.find(std::string_view(name, length));
    return found == Core.segmentIndex.end() ? nullptr : found->second;
}

void IndexSegment(SegmentRec *seg) { Core.segmentIndex.emplace(std::string_view(seg->name, seg->nameLength), seg); }

void UnindexSegment(SegmentRec *seg) {
    auto found = Core.segmentIndex.find(std::string_view(seg->name, seg->nameLength));
    // A later record of the same name was never entered, so removing it must leave the first
    // record's entry alone.
    if (found != Core.segmentIndex.end() && found->second == seg) Core.segmentIndex.erase(found);
}

SegmentRec *NewSegmentPlaceholder(const char *name, size_t length, uint8_t controlClass, uint16_t address,
                                  uint8_t bank) {
    SegmentRec templ{};
    templ.memClass = controlClass | kClassPlaceholder;
    templ.base = address;
    // A length of 0 counts as 65536 without this bit, so a placeholder has to be marked empty.
    templ.type = kTypeEmpty;
    templ.bank = bank;
    SegmentRec **tail = Core.lastSegment ? &Core.lastSegment->next : &Core.segments;
    SegmentRec *seg = NewNamed(tail, &templ, name, length);
    seg->SetPublicTail(&seg->publics);
    Core.lastSegment = seg;
    IndexSegment(seg);
    return seg;
}

void ClearSegmentIndexTable() { std::memset(SegmentIndexTable, 0, sizeof SegmentIndexTable); }

void EndModuleSegments() {
    for (SegmentIndexEntry &e : SegmentIndexTable) {
        if (e.segment) {
            e.segment->SetPublicTail(e.publicTail);
            // The next module may give the same segment another id; a stale one would make
            // DefineSegment report duplicate names.
            e.segment->moduleIndex = 0;
        }
        e = SegmentIndexEntry{};
    }
}

bool WildcardMatch(const char *pattern, size_t patternLength, const char *name, size_t nameLength) {
    const char *star = static_cast<const char *>(std::memchr(pattern, '*', patternLength));
    if (!star) return patternLength == nameLength && std::memcmp(pattern, name, nameLength) == 0;
    size_t head = static_cast<size_t>(star - pattern);
    size_t tail = patternLength - head - 1;
    // The length test keeps head and tail from sharing characters: "A*BA" matches "ABA" (1 + 2 <=
    // 3), "AB*BA" does not (2 + 2 > 3).
    return nameLength >= head + tail && std::memcmp(pattern, name, head) == 0 &&
           std::memcmp(star + 1, name + nameLength - tail, tail) == 0;
}

void AddOverlayItem(const char *name, size_t length, uint8_t kind) {
    OverlayItem templ{};
    templ.kind = kind;
    OverlayItem **tail = Core.lastOverlayItem ? &Core.lastOverlayItem->next : &Core.overlayItems;
    Core.lastOverlayItem = NewNamed(tail, &templ, name, length);
    // The next target must start the new item's own list, not continue the previous item's.
    Core.lastOverlayTarget = nullptr;
}

void AddOverlayTarget(const char *name, size_t length) {
    OverlayItem *item = Core.lastOverlayItem;
    OverlayTarget **tail = Core.lastOverlayTarget ? &Core.lastOverlayTarget->next : &item->targets;
    Core.lastOverlayTarget = NewNamed<OverlayTarget>(tail, nullptr, name, length);
}

void ResetCoreTables() {
    ResetPools();
    // The lists and maps point into the pools just freed, so they are dropped at once.
    Core = CoreLists{};
    ClearSegmentIndexTable();
}
