// Segment definitions: the memory class of a defined segment, combining the parts of different
// modules, and matching the names and wildcards of the locating controls.
#include <cstring>

#include "base/controls.h"
#include "base/messages.h"
#include "tables/core_tables.h"

namespace {

constexpr uint8_t kBitAddressableStart = 0x20; // byte of bit 0 on the bit-addressable area

bool NameIs(const char *name, size_t length, const char *text) {
    return length == std::strlen(text) && std::memcmp(name, text, length) == 0;
}
bool NameStartsWith(const char *name, size_t length, const char *prefix) {
    size_t n = std::strlen(prefix);
    // The comparison is strict: a name that is nothing but the prefix does not match.
    return length > n && std::memcmp(name, prefix, n) == 0;
}

// The class of a segment that a module defines with segment index 1 or more.
uint8_t RelocatableClass(const SegmentRec &defined, const char *name, size_t length) {
    switch (defined.type & kTypeSpaceMask) {
    case kSpaceCode: return kClassCode;
    case kSpaceXdata:
        // In-page relocation alone does not make a segment PDATA; it also needs one of these
        // names, and other in-page segments stay XDATA.
        if (defined.relocation == kRelocInpage &&
            (NameIs(name, length, "_PDATA_GROUP_") || NameStartsWith(name, length, "?PD?") ||
             NameStartsWith(name, length, "?C_")))
            return kClassPdata;
        return kClassXdata;
    case kSpaceData: return defined.relocation == kRelocBitAddressable ? kClassBitAddressable : kClassData;
    case kSpaceIdata: return NameIs(name, length, "?STACK") ? kClassStack : kClassIdata;
    case kSpaceBit: return kClassBit;
    default: FatalError(kFatalInvalidModule);
    }
}

uint8_t AbsoluteClass(const SegmentRec &defined) {
    switch (defined.type & kTypeSpaceMask) {
    case kSpaceCode: return kClassAbsoluteCode | kClassAbsolute;
    case kSpaceXdata: return kClassAbsoluteXdata | kClassAbsolute;
    case kSpaceData:
    case kSpaceIdata:
    case kSpaceBit: return kClassAbsoluteData | kClassAbsolute;
    default: FatalError(kFatalInvalidModule);
    }
}

// The record stays in the list and in the name index, so later parts of the same name still find
// it and DefineSegment skips combining them.
void MakeErroneous(int number, SegmentRec *seg) {
    QueueInModuleMessage(number, seg->name);
    seg->memClass = kClassErroneous;
    Core.ignoredSegments = true;
}

// A new segment record made from `defined`, linked in at `tail`.
SegmentRec *NewSegment(SegmentRec **tail, const SegmentRec &defined, const char *name, size_t length) {
    auto *seg = static_cast<SegmentRec *>(NewRecord(offsetof(SegmentRec, name), &defined, name, length));
    // Taking over the old link turns this into an insertion: at the list end it is null, at a
    // wildcard's link the pattern record becomes the successor.
    seg->next = *tail;
    seg->publics = nullptr;
    seg->moduleOffset = 0;
    seg->moduleIndex = 0;
    *tail = seg;
    // Core.lastSegment still names the old last record here; it moves only when the new one went
    // in at the very end.
    if (!seg->next && tail == (Core.lastSegment ? &Core.lastSegment->next : &Core.segments)) Core.lastSegment = seg;
    seg->SetPublicTail(&seg->publics);
    IndexSegment(seg);
    return seg;
}

SegmentRec **ListEnd() { return Core.lastSegment ? &Core.lastSegment->next : &Core.segments; }

void EnterIndex(uint16_t index, SegmentRec *seg, SymbolRec **publicTail) {
    SegmentIndexTable[index] = SegmentIndexEntry{seg, publicTail, 0};
    // The first id a module uses for a segment is kept, so a second id for the same name shows up
    // as a mismatch at the end of DefineSegment.
    if (seg->moduleIndex == 0) seg->moduleIndex = index;
}

// A locating control's BIT address given to a bit-addressable DATA segment: the byte that holds it.
void PlaceByBitAddress(SegmentRec *seg, uint16_t bitAddress) {
    // Bit address 24 lies on a byte boundary and gives 0x20 + 3 = 0x23; 26 leaves a remainder of 2
    // and makes the segment erroneous.
    if (bitAddress % 8 != 0) {
        MakeErroneous(kErrBitAddressNotOnByte, seg);
        return;
    }
    seg->base = static_cast<uint16_t>(kBitAddressableStart + bitAddress / 8);
}

// Whether a segment of `space` may take the class of a locating control.
bool SpaceFitsControl(uint8_t controlClass, uint8_t definedClass, uint8_t space) {
    if ((controlClass & kClassSpaceGroupMask) != (definedClass & kClassSpaceGroupMask)) return false;
    // A BIT segment fits only the BIT control, while that control also takes other segments of its
    // group, which PlaceByBitAddress then converts to a byte address.
    return controlClass == kClassBitControl || space != kSpaceBit;
}

// The first matching pattern in list order wins. Null means that no pattern applies and the caller
// has to create the segment itself.
SegmentRec *MatchWildcardSegment(uint16_t index, const SegmentRec &defined, const char *name, size_t length) {
    uint8_t definedClass = defined.memClass;
    if (!Core.wildcardPatterns) return nullptr;
    SegmentRec **link = &Core.segments;
    for (; *link; link = &(*link)->next) {
        SegmentRec *p = *link;
        if ((p->flags & kSegWildcard) && p->IsPlaceholder() && WildcardMatch(p->name, p->nameLength, name, length))
            break;
    }
    if (!*link) return nullptr;
    SegmentRec *placeholder = *link;
    // Inserting in front of the pattern record keeps matched segments in the order they were
    // defined and leaves the pattern in place for later names.
    SegmentRec *seg = NewSegment(link, defined, name, length);
    EnterIndex(index, seg, &seg->publics);
    uint8_t controlClass = placeholder->ClassNumber();
    uint8_t space = seg->type & kTypeSpaceMask;
    if (!SpaceFitsControl(controlClass, definedClass, space)) {
        MakeErroneous(kErrSegmentTypeForControl, seg);
    } else if (!(placeholder->flags & kSegWildcardMatched) && (placeholder->memClass & kClassAbsolute)) {
        // The first match alone takes the control's fixed address; later matches get just its
        // class, since they cannot all start at one address.
        seg->memClass = placeholder->memClass & ~kClassPlaceholder;
        seg->base = placeholder->base;
        if (controlClass == kClassBitControl && space != kSpaceBit) PlaceByBitAddress(seg, placeholder->base);
    } else {
        seg->memClass = controlClass;
    }
    // Set for a segment of the wrong type too, so that one also uses up the pattern's address.
    placeholder->flags |= kSegWildcardMatched;
    seg->bank = placeholder->bank;
    return seg;
}

// The fields of a new segment record that its definition gives.
SegmentRec DefinedFields(const SegmentDefinition &def) {
    SegmentRec defined{};
    defined.type = def.type;
    defined.relocation = def.relocation;
    defined.base = def.base;
    defined.length = def.length;
    defined.segmentInfo = def.segmentInfo;
    defined.flags = def.flags;
    defined.bank = def.bank;
    defined.definer = def.definer;
    return defined;
}

} // namespace

SegmentRec *DefineSegment(uint16_t index, const SegmentDefinition &def, const char *name, size_t length) {
    SegmentRec defined = DefinedFields(def);
    // Id 0 marks an absolute segment: it gets a record of its own, is never combined by name and
    // takes no entry in the index table.
    if (index == 0) {
        defined.memClass = AbsoluteClass(defined);
        uint8_t space = defined.type & kTypeSpaceMask;
        // The sum is formed in 32 bits so that it cannot wrap. The end is exclusive: base 0x70
        // with length 0x20 ends at 0x90, which is reported when ramSize is 128. The segment is
        // still created.
        uint32_t end = uint32_t(defined.base) + defined.length;
        if ((space == kSpaceData || space == kSpaceIdata) && end > Ctl.ramSize) {
            QueueMessage(kErrAbsoluteDataDoesNotFit, MessageNumber(defined.base), MessageNumber(end),
                         MessageText(MsgContext.detailFile), MessageText(MsgContext.detailModule));
        }
        SegmentRec *seg = NewSegment(ListEnd(), defined, name, length);
        // Publics with segment id 0 go to Core.absolutePublics, so this segment needs no tail.
        seg->SetPublicTail(nullptr);
        return seg;
    }
    uint8_t definedClass = RelocatableClass(defined, name, length);
    // Within one module an id may be defined once, and it must lie inside the table.
    if (index >= kSegmentIdCount || SegmentIndexTable[index].segment) FatalError(kFatalInvalidModule);
    defined.memClass = definedClass;

    // An exact name is looked up before the patterns, so a control that names the segment itself
    // takes precedence over a wildcard.
    SegmentRec *seg = FindSegment(name, length);
    if (!seg) {
        seg = MatchWildcardSegment(index, defined, name, length);
        if (!seg) {
            seg = NewSegment(ListEnd(), defined, name, length);
            EnterIndex(index, seg, &seg->publics);
        }
    } else {
        EnterIndex(index, seg, seg->PublicTail());
        // Must be taken before the length grows: it is where this module's part begins, and
        // PlacePublic adds it to the values of the module's publics. After a first part of 0x30
        // bytes, the second starts at 0x30.
        seg->moduleOffset = seg->length;
        seg->flags |= defined.flags & (kSegNoCallers | kSegCommonCode);
        if (seg->ClassNumber() != kClassErroneous) {
            // Read before kTypeEmpty is cleared below; an empty placeholder's length of 0 would
            // otherwise count as 65536.
            uint32_t existing = seg->Length();
            uint8_t space = defined.type & kTypeSpaceMask;
            if (seg->IsPlaceholder()) {
                seg->memClass &= ~kClassPlaceholder;
                seg->definer = defined.definer;
                uint8_t controlClass = seg->ClassNumber();
                if (!SpaceFitsControl(controlClass, definedClass, space))
                    MakeErroneous(kErrSegmentTypeForControl, seg);
                else if (controlClass == kClassBitControl && space != kSpaceBit)
                    PlaceByBitAddress(seg, seg->base);
                seg->relocation = defined.relocation;
                seg->type = defined.type & ~kTypeEmpty;
            } else {
                // Unit relocation is the weakest and gives way to the other part's, whichever came
                // first: unit combined with in-page becomes in-page. Absolute relocation is left
                // out of this and has to match exactly.
                if (defined.relocation == kRelocUnit && seg->relocation != kRelocAbsolute)
                    defined.relocation = seg->relocation;
                if (seg->relocation == kRelocUnit && defined.relocation != kRelocAbsolute)
                    seg->relocation = defined.relocation;
                // The empty bit is ignored, as a part without contents may combine with one that
                // has some.
                if (seg->relocation != defined.relocation || ((seg->type ^ defined.type) & ~kTypeEmpty))
                    MakeErroneous(kErrSegmentCombination, seg);
            }
            uint32_t total = existing + defined.Length();
            if (total > kSegmentFullLength) {
                MakeErroneous(kErrSegmentOverflow, seg);
            } else if (seg->ClassNumber() != kClassErroneous) {
                // A total of 65536 is stored as 0 with kTypeEmpty clear, a total of 0 as 0 with
                // the bit set; the type has to be updated with the length to keep the two apart.
                seg->length = static_cast<uint16_t>(total);
                seg->type = total == 0 ? (seg->type | kTypeEmpty) : (seg->type & ~kTypeEmpty);
            }
        }
    }
    // A mismatch means that this module already defined the same name under another id. The name
    // is put in the message context first because the error ends the link.
    if (index >= 2 && seg->moduleIndex != index) {
        MsgContext.currentSegment.assign(name, length);
        FatalError(kFatalDuplicateSegmentNames);
    }
    return seg;
}
