/*
 * Gives every usable segment its address in the data, xdata and code spaces, then moves the
 * publics along and checks the result. Each space is filled class by class in ascending class
 * number, starting with the absolute class, and a relocatable segment takes the first gap that
 * suits it. The three memory maps are the shared state: Place adds to them, and the searches, the
 * xdata extent and the overlap checks read them. Wildcard patterns have to be removed before
 * LocateSegments, while the public relocation, the xdata extent and the checks need its finished
 * addresses. A segment that fails gets a message and is marked erroneous, and the work goes on
 * with the next one.
 */
#include "placement/placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/controls.h"
#include "base/messages.h"
#include "pass1/pass1.h"
#include "tables/core_tables.h"

// DataMap covers DATA, IDATA and BIT together and counts in bits, so that bit segments can share
// it with byte segments; the other two maps count in bytes.
MemoryMap DataMap, XdataMap, CodeMap;

namespace {

constexpr uint32_t kPageSize = 256;
// The COMPACT reentrant stack's segment in the PDATA page (the run-time library's pbpstack.a51),
// and where its size is set, which warning 18 names beside it.
constexpr char kPdataStackSegment[] = "?PD?PBPSTACK";
constexpr char kPdataStackSizeNote[] = " (PBPSTACKSIZE IN LIB/PBPSTACK.A51)";
constexpr uint32_t kBlockSize = 2048;
constexpr uint32_t kStartCodeBlockLength = 0x40;
constexpr int kLastBank = kBankIndexCount - 1;

// These values are the message numbers handed to the queue, and ReportSegment compares them with
// kFirstError to decide whether the segment is still usable, so they cannot be renumbered freely.
enum Warning : int {
    kWarnAlignment = 3,
    kWarnDataOverlap = 4,
    kWarnCodeOverlap = 5,
    kWarnXdataOverlap = 6,
    kWarnPdataPage = 18,
    kWarnCommonInBankArea = 19,
};
enum Error : int {
    kErrAddressSpaceOverflow = 107,
    kErrCannotAllocate = 108,
    kErrEmptySegment = 109,
    kErrCannotFindSegment = 110,
    kErrNotOnByte = 111,
    kErrTypeNotLegal = 112,
    kErrDoesNotFit = 114,
    kErrInpageTooLong = 115,
    kErrInblockTooLong = 116,
    kErrBitAddressableTooLong = 117,
    kErrNoWildcardMatch = 130,
};

uint8_t SpaceOf(const SegmentRec *seg) { return seg->type & kTypeSpaceMask; }
bool IsErroneous(const SegmentRec *seg) { return seg->IsErroneous(); }

// Queues a segment's message: a base (for 107 and 18 how far the space or the PDATA page is over)
// and length (bit scale for data), the name, and the space or a length in bytes. An error makes the segment erroneous: it is placed no further.
void ReportSegment(int number, SegmentRec *seg, uint32_t base = 0, uint32_t length = 0) {
    bool byteLength =
        number == kErrInpageTooLong || number == kErrInblockTooLong || number == kErrBitAddressableTooLong;
    QueueMessage(number, MessageNumber(base), MessageNumber(length), MessageText(seg->name),
                 MessageNumber(byteLength ? seg->Length() : SpaceOf(seg)));
    Core.ignoredSegments = true;
    if (number >= kFirstError) seg->memClass = kClassErroneous;
}

// Records the occupied range and marks the segment absolute. The start is in the map's own unit
// (bits for DataMap); storing seg->base is left to the caller, since only a relocatable segment
// gets a new one.
void Place(SegmentRec *seg, MemoryMap &map, uint32_t start, uint32_t length, bool exempt = false) {
    map.Insert(MapEntry{seg, start, length, seg->relocation, seg->bank, exempt});
    seg->memClass |= kClassAbsolute;
}

// The segments of one class (and for code one bank) in list order, or by descending length.
std::vector<SegmentRec *> SegmentsOfClass(uint8_t cls, bool bySize, int bank = -1) {
    // The list is a snapshot, so a segment whose class changes while it is being placed does not
    // disturb the caller's loop.
    std::vector<SegmentRec *> list;
    for (SegmentRec *s = Core.segments; s; s = s->next)
        if (s->ClassNumber() == cls && (bank < 0 || s->bank == bank)) list.push_back(s);
    // Both the caller and the control must ask for sorting. The sort is stable, so segments of
    // equal length keep their list order and the layout stays reproducible.
    if (bySize && Ctl.sortBySize)
        std::stable_sort(list.begin(), list.end(),
                         [](const SegmentRec *a, const SegmentRec *b) { return a->Length() > b->Length(); });
    return list;
}

// An exact multiple stays as it is: with unit 256, 0x100 gives 0x100 and 0x101 gives 0x200.
uint32_t RoundUp(uint32_t a, uint32_t unit) { return (a + unit - 1) / unit * unit; }

// How far one memory space is over: the first segment that finds no room counts how far it would
// pass the space's end, each later one its whole length (the room left was counted once).
struct SpaceOverflow {
    uint32_t over = 0;
    uint32_t Add(uint32_t end, uint32_t limit, uint32_t length) {
        // Zero means that nothing has overflowed yet, which works because callers come here only
        // when end is above limit. With a limit of 128, a segment ending at 138 gives 10, and a
        // following one of length 5 gives 15.
        over = over == 0 ? end - limit : over + length;
        return over;
    }
};

// Error 107 for a segment that passes its space's end (`end` and `limit` in the unit of
// `length`); the message carries how far the space is over so far.
void ReportOverflow(SegmentRec *seg, SpaceOverflow &space, uint32_t end, uint32_t limit, uint32_t length) {
    ReportSegment(kErrAddressSpaceOverflow, seg, space.Add(end, limit, length), length);
}

// --- DATA, IDATA and BIT ---

struct DataPlacement {
    // In bits, like DataMap: where the search for the next segment begins.
    uint32_t cursor = 0;
    // End of the highest segment placed so far, in bits; the stack classes start from here.
    uint32_t highestEnd = 0;
    SpaceOverflow overflow[kSpaceBit + 1]; // by space: DATA, IDATA, BIT
};

// Byte segments are rounded up to a whole byte, so 13 becomes 16, while bit segments may start at
// any bit. Bit and bit-addressable segments are first lifted to the start of the bit area.
uint32_t AlignData(uint32_t a, bool bit, uint8_t relocation) {
    if (bit || relocation == kRelocBitAddressable) a = std::max(a, kBitAreaStart);
    return bit ? a : RoundUp(a, kBitsPerByte);
}

// Works in bits throughout and converts back only when it stores the base. An absolute segment is
// checked and entered where it is; a relocatable one goes into the first gap from the cursor on.
// Each error return leaves the cursor alone, so the next segment searches from the same point.
void PlaceDataSegment(SegmentRec *seg, uint8_t cls, DataPlacement &dp) {
    uint8_t space = SpaceOf(seg);
    if (space != kSpaceData && space != kSpaceIdata && space != kSpaceBit) {
        ReportSegment(kErrTypeNotLegal, seg);
        return;
    }
    bool bit = space == kSpaceBit;
    bool absolute = seg->memClass & kClassAbsolute;
    // From the IDATA control class upwards the limit is the configured RAM size; the classes below
    // it must stay within directly addressable data. Absolute IDATA is the exception and may use
    // the whole indirect range.
    uint32_t limit = cls >= kClassIdataControl ? uint32_t(Ctl.ramSize) * kBitsPerByte : kDirectDataLimit;
    if (absolute && space == kSpaceIdata) limit = kIndirectDataLimit;
    // A bit segment's base counts from the start of the bit area, a byte segment's base from
    // address 0. A byte base of 0x30 therefore starts at bit 384.
    uint32_t start = bit ? seg->base + kBitAreaStart : seg->base * kBitsPerByte;
    uint32_t length = bit ? seg->Length() : seg->Length() * kBitsPerByte;
    // A relocatable segment has no start yet, so only its length is tested here; the search below
    // tests the end.
    if (seg->Length() == kSpaceLimit || (absolute ? start : 0) + length > limit) {
        ReportSegment(kErrDoesNotFit, seg, start, length);
        return;
    }
    if (seg->relocation > kRelocBitAddressable) {
        ReportSegment(kErrCannotAllocate, seg);
        return;
    }
    if (absolute) {
        if (bit) {
            if (start >= kBitAreaEnd) return ReportSegment(kErrCannotAllocate, seg);
            if (seg->relocation == kRelocBitAddressable) FatalError(kFatalInvalidModule);
            if (start + length > kBitAreaEnd) return ReportSegment(kErrDoesNotFit, seg, start, length);
        } else {
            if (start % kBitsPerByte) return ReportSegment(kErrNotOnByte, seg);
            if (start + length > limit) return ReportSegment(kErrDoesNotFit, seg, start, length);
            // Only a warning: the segment keeps the address it asked for and is still entered in
            // the map.
            if (seg->relocation == kRelocBitAddressable && (start < kBitAreaStart || start + length > kBitAreaEnd))
                ReportSegment(kWarnAlignment, seg);
        }
    } else {
        if (seg->relocation == kRelocAbsolute) FatalError(kFatalInternal);
        if (bit && seg->relocation == kRelocBitAddressable) FatalError(kFatalInvalidModule);
        // First fit, which relies on the map being sorted by start. The candidate is aligned
        // before each comparison because the end of the previous entry may lie inside a byte. If
        // an entry leaves too little room before it, the candidate jumps to that entry's end.
        start = dp.cursor;
        for (const MapEntry &e : DataMap.entries) {
            start = AlignData(start, bit, seg->relocation);
            if (start + length <= e.start) break;
            if (start < e.End()) start = e.End();
        }
        // The loop may have ended just after a jump past the last entry, so the candidate must be
        // aligned once more.
        start = AlignData(start, bit, seg->relocation);
        if (seg->relocation == kRelocBitAddressable && start + length > kBitAreaEnd)
            return ReportSegment(kErrBitAddressableTooLong, seg);
        // Overflow of BIT is counted in bits, that of DATA and IDATA in bytes, each in the unit of
        // the length reported with it.
        if (bit && start + length > kBitAreaEnd)
            return ReportOverflow(seg, dp.overflow[space], start + length, kBitAreaEnd, length);
        if (start + length > limit)
            return ReportOverflow(seg, dp.overflow[space], (start + length) / kBitsPerByte, limit / kBitsPerByte,
                                  seg->Length());
    }
    Place(seg, DataMap, start, length);
    // The reverse of the conversion at the top: a bit number within the bit area, or a byte
    // address.
    seg->base = static_cast<uint16_t>(bit ? start - kBitAreaStart : start / kBitsPerByte);
    dp.cursor = start + length;
    dp.highestEnd = std::max(dp.highestEnd, dp.cursor);
}

// Classes placed one after another keep the cursor from segment to segment.
bool KeepsCursor(uint8_t cls) {
    return cls == kClassPrecede || cls == kClassBitControl || cls == kClassDataControl || cls == kClassIdataControl ||
           cls == kClassStackControl || cls == kClassStack;
}

// The class order matters: absolute segments claim their addresses first, and the relocatable
// classes then fill what is left.
void PlaceDataSpace() {
    DataPlacement dp;
    for (uint8_t cls = kClassAbsoluteData; cls <= kClassStack; ++cls) {
        // The stack classes begin above everything placed so far, so they are not put into gaps
        // lower down.
        dp.cursor = cls >= kClassStackControl ? dp.highestEnd : 0;
        bool bySize = cls == kClassBit || cls == kClassData || cls == kClassIdata;
        for (SegmentRec *seg : SegmentsOfClass(cls, bySize)) {
            // Resetting the cursor for each segment lets a later, smaller one fill a gap that an
            // earlier one had to skip. The next three lines replace the 0 with the start address
            // of the class.
            if (!KeepsCursor(cls)) dp.cursor = 0;
            if (cls == kClassData) dp.cursor = Ctl.dataStart;
            if (cls == kClassIdata) dp.cursor = Ctl.idataStart;
            if (cls == kClassBit) dp.cursor = Ctl.bitStart;
            PlaceDataSegment(seg, cls, dp);
        }
    }
}

// --- XDATA and CODE ---

struct LinearSpace {
    MemoryMap *map;
    const AddressRange *ranges; // ranges that apply to this segment, or none
    int rangeCount;
    // Turns on the bank area rules in AdjustCandidate, which apply only with banking.
    bool code;
    SpaceOverflow *overflow; // the space's, over its classes
};

// Compares the units of the first and the last byte: 0x20 bytes at 0x1F0 end at 0x20F and so cross
// a 256-byte page. An empty segment crosses nothing, and the test keeps the subtraction from going
// below its start.
bool CrossesUnit(uint32_t a, uint32_t length, uint32_t unit) {
    return length > 0 && a / unit != (a + length - 1) / unit;
}

// Moves a candidate address up until every rule holds; false when the segment became erroneous.
bool AdjustCandidate(SegmentRec *seg, uint32_t &a, uint32_t length, const LinearSpace &ls) {
    // Moving the address for one rule can break another, so all rules are tried again until a full
    // round changes nothing. The address never goes down. A rule that cannot be met sets it to
    // kSpaceLimit, and for a segment with any length the next round then reports the overflow.
    for (;;) {
        uint32_t before = a;
        switch (seg->relocation) {
        case kRelocUnit: break;
        case kRelocInpage:
            if (length > kPageSize) return ReportSegment(kErrInpageTooLong, seg), false;
            // Moves to the start of the next page: 0x20 bytes at 0x1F0 go to 0x200.
            if (CrossesUnit(a, length, kPageSize)) a = RoundUp(a + 1, kPageSize);
            break;
        case kRelocInblock:
            if (length > kBlockSize) return ReportSegment(kErrInblockTooLong, seg), false;
            if (CrossesUnit(a, length, kBlockSize)) a = RoundUp(a + 1, kBlockSize);
            break;
        case kRelocPage: a = RoundUp(a, kPageSize); break;
        case kRelocAbsolute: FatalError(kFatalInternal);
        default: FatalError(kFatalInvalidModule);
        }
        if (a + length > kSpaceLimit) return ReportOverflow(seg, *ls.overflow, a + length, kSpaceLimit, length), false;
        if (ls.rangeCount > 0) {
            bool accepted = false;
            bool moved = false;
            // The ranges must be in ascending order, as an address beyond one range is only tried
            // against those after it. Range ends are inclusive, and an end of 0 leaves the range
            // open. With ranges 0x1000-0x1FFF and 0x4000-0x5FFF, 0x200 bytes at 0x1F00 would end
            // at 0x20FF, so the address moves to 0x4000 and is accepted in the next round.
            for (int i = 0; i < ls.rangeCount && !accepted && !moved; ++i) {
                const AddressRange &r = ls.ranges[i];
                if (a < r.start) {
                    a = r.start;
                    moved = true;
                } else if (r.end == 0 || a + length - 1 <= r.end) {
                    accepted = true;
                }
            }
            if (moved) continue;
            if (!accepted) a = kSpaceLimit;
        }
        if (ls.code && Ctl.banking) {
            // Banked code has to end within the bank area; its lower bound is not tested here but
            // comes from the cursor set in PlaceCodeSpace. Common code that would touch the area
            // jumps behind it. If the area reaches 0xFFFF there is nothing behind it, so common
            // code may enter and CheckCommonCodeInBankArea warns.
            uint32_t areaEnd = uint32_t(Ctl.bankAreaHigh) + 1;
            if (seg->bank != 0 && a + length > areaEnd) {
                a = kSpaceLimit;
            } else if (seg->bank == 0 && Ctl.bankAreaHigh != 0xFFFF && a + length > Ctl.bankAreaLow &&
                       a <= Ctl.bankAreaHigh) {
                a = areaEnd;
            }
        }
        // Such a segment must lie within one 2048-byte block whatever its relocation type. One
        // longer than a block can never do so and is sent to the overflow error.
        if ((seg->flags & kSegEndsWithInblockJump) && CrossesUnit(a, length, kBlockSize))
            a = length <= kBlockSize ? RoundUp(a + 1, kBlockSize) : kSpaceLimit;
        if (a == before) return true;
    }
}

// Bank 0 is the common area, present beside every bank, so it conflicts with all of them; two
// different banks may use the same addresses.
bool SameBankGroup(uint8_t a, uint8_t b) { return a == b || a == 0 || b == 0; }

// Recognises the block by its exact length and by a public without a segment whose value equals
// the base. A match exempts the map entry from the overlap warnings.
bool AtStartCodeBlock(const SegmentRec *seg, uint32_t length) {
    const SymbolRec *p = P1.startCodePublic;
    return length == kStartCodeBlockLength && p && !p->segment && p->Value() == seg->base;
}

// An absolute segment cannot be moved, so a broken alignment rule only gives a warning. Being
// longer than the page or block is an error, and the caller must test for it afterwards.
void CheckAbsoluteAlignment(SegmentRec *seg, uint32_t start, uint32_t length) {
    switch (seg->relocation) {
    case kRelocAbsolute:
    case kRelocUnit: break;
    case kRelocInpage:
        if (length > kPageSize) return ReportSegment(kErrInpageTooLong, seg);
        if (CrossesUnit(start, length, kPageSize)) ReportSegment(kWarnAlignment, seg);
        break;
    case kRelocInblock:
        if (length > kBlockSize) return ReportSegment(kErrInblockTooLong, seg);
        if (CrossesUnit(start, length, kBlockSize)) ReportSegment(kWarnAlignment, seg);
        break;
    case kRelocPage:
        if (start % kPageSize) ReportSegment(kWarnAlignment, seg);
        break;
    default: FatalError(kFatalInvalidModule);
    }
}

// The counterpart of PlaceDataSegment for byte-addressed spaces. The cursor moves to the segment's
// end only on success; whether the next segment uses it is decided by the caller, which resets it
// for most classes.
void PlaceLinearSegment(SegmentRec *seg, uint32_t &cursor, const LinearSpace &ls) {
    uint32_t length = seg->Length();
    bool absolute = seg->memClass & kClassAbsolute;
    uint32_t start = absolute ? seg->base : cursor;
    if ((absolute ? start : 0) + length > kSpaceLimit) return ReportSegment(kErrDoesNotFit, seg, start, length);
    if (seg->relocation == kRelocBitAddressable) return ReportSegment(kErrCannotAllocate, seg);
    if (absolute) {
        CheckAbsoluteAlignment(seg, start, length);
        if (IsErroneous(seg)) return;
        Place(seg, *ls.map, start, length, AtStartCodeBlock(seg, length));
    } else {
        bool placed = false;
        if (!AdjustCandidate(seg, start, length, ls)) return;
        for (const MapEntry &e : ls.map->entries) {
            // Entries of another bank occupy the same addresses without conflict and are passed
            // over.
            if (!SameBankGroup(e.bank, seg->bank)) continue;
            // The candidate has to satisfy the rules before it is compared, since a jump past the
            // previous entry may have left it unaligned or outside the ranges.
            if (!AdjustCandidate(seg, start, length, ls)) return;
            if (start + length <= e.start) {
                placed = true;
                break;
            }
            if (start < e.End()) start = e.End();
        }
        // When no gap before an entry was found, the candidate lies behind the last one and has
        // not been checked since its last jump.
        if (!placed && !AdjustCandidate(seg, start, length, ls)) return;
        Place(seg, *ls.map, start, length);
        seg->base = static_cast<uint16_t>(start);
    }
    cursor = start + length;
}

// One overflow count serves all xdata classes, so the messages add up over the whole space.
void PlaceXdataSpace() {
    SpaceOverflow overflow;
    for (uint8_t cls = kClassAbsoluteXdata; cls <= kClassXdata; ++cls) {
        uint32_t cursor = 0;
        // A given PDATA page takes precedence over the XDATA ranges; without it PDATA segments
        // follow the ranges like ordinary XDATA.
        bool ranged = cls == kClassXdata || (cls == kClassPdata && !Ctl.pdataGiven);
        LinearSpace ls{&XdataMap, Ctl.xdataRanges, ranged ? Ctl.xdataRangeCount : 0, false, &overflow};
        for (SegmentRec *seg : SegmentsOfClass(cls, cls == kClassXdata)) {
            if (cls != kClassXdataControl) cursor = 0;
            if ((cls == kClassPdata || cls == kClassXdata) && Ctl.xdataRangeCount > 0)
                cursor = Ctl.xdataRanges[0].start;
            if (cls == kClassPdata && Ctl.pdataGiven) cursor = Ctl.pdataPage;
            if (SpaceOf(seg) != kSpaceXdata) {
                ReportSegment(kErrTypeNotLegal, seg);
                continue;
            }
            PlaceLinearSegment(seg, cursor, ls);
        }
    }
}

// Classes form the outer loop and banks the inner one, so the absolute code of all banks is in the
// map before any relocatable code looks for room. Each bank has its own overflow count.
void PlaceCodeSpace() {
    int lastBank = Ctl.banking ? kLastBank : 0;
    std::vector<SpaceOverflow> overflow(static_cast<size_t>(lastBank) + 1); // by bank
    for (uint8_t cls = kClassAbsoluteCode; cls <= kClassCode; ++cls) {
        for (int bank = 0; bank <= lastBank; ++bank) {
            uint32_t cursor = 0;
            // The code ranges apply to ordinary common code only; banked code starts at its bank's
            // own start address or at the low end of the bank area.
            bool ranged = cls == kClassCode && bank == 0;
            LinearSpace ls{&CodeMap, Ctl.codeRanges, ranged ? Ctl.codeRangeCount : 0, true, &overflow[bank]};
            for (SegmentRec *seg : SegmentsOfClass(cls, cls == kClassCode, bank)) {
                if (cls != kClassCodeControl) cursor = 0;
                if (cls == kClassCode && bank == 0 && Ctl.codeRangeCount > 0) cursor = Ctl.codeRanges[0].start;
                if (cls == kClassCode && bank != 0)
                    cursor = Ctl.bankStartGiven[bank] ? Ctl.bankStart[bank] : Ctl.bankAreaLow;
                if (SpaceOf(seg) != kSpaceCode) {
                    ReportSegment(kErrTypeNotLegal, seg);
                    continue;
                }
                PlaceLinearSegment(seg, cursor, ls);
            }
        }
    }
}

// --- Overlap checks ---

void CheckMapOverlaps(const MemoryMap &map, int warning, uint8_t passBank) {
    // Sweeps the entries in address order, remembering the highest end so far and the entry that
    // set it. An entry starting below that end overlaps: after 0x100-0x1FF, one at 0x180 is
    // reported with 0x180 and 0x200.
    uint32_t highest = 0;
    const MapEntry *setter = nullptr;
    for (const MapEntry &e : map.entries) {
        // Pass 0 reports pairs with at least one common entry, and the pass of a bank reports
        // pairs with at least one entry of that bank.
        if (setter && SameBankGroup(e.bank, setter->bank) && e.start < highest && !e.exempt && !setter->exempt &&
            (e.bank == passBank || setter->bank == passBank))
            QueueMessageOf(warning, e.start, highest, passBank);
        // In the pass of one bank, entries of other banks must not raise the mark.
        if (e.End() > highest && (e.bank == 0 || e.bank == passBank || passBank == 0)) {
            highest = e.End();
            setter = &e;
        }
    }
}

// One warning covers all such segments, so the search stops at the first. If the bank area spans
// the whole space, common code has nowhere else to go and the check is skipped.
void CheckCommonCodeInBankArea() {
    if (!Ctl.banking || (Ctl.bankAreaLow == 0 && Ctl.bankAreaHigh == 0xFFFF)) return;
    for (const MapEntry &e : CodeMap.entries) {
        if (e.bank == 0 && e.End() > Ctl.bankAreaLow && e.start <= Ctl.bankAreaHigh) {
            QueueMessage(kWarnCommonInBankArea);
            return;
        }
    }
}

// The name prefix also catches segments that are not in the PDATA class but carry a PDATA name.
bool IsPdataEntry(const MapEntry &e) {
    const SegmentRec *s = e.segment;
    return s->ClassNumber() == kClassPdata || (s->nameLength >= 4 && std::memcmp(s->name, "?PD?", 4) == 0);
}

// What the PDATA page holds, for warning 18: each PDATA segment's name and length in address order;
// the reentrant stack's names where its size is set. Returns the segments' total length.
uint32_t DescribePdataPage(std::string &holds) {
    uint32_t total = 0;
    for (const MapEntry &e : XdataMap.entries) {
        if (!IsPdataEntry(e)) continue;
        char length[sizeof "0000H"];
        // The mask keeps the number to four digits, which is all the buffer has room for beside
        // the H and the terminator.
        std::snprintf(length, sizeof length, "%04XH", e.length & 0xFFFF);
        if (!holds.empty()) holds += ", ";
        holds.append(e.segment->name, e.segment->nameLength).append(" ").append(length);
        if (e.segment->nameLength == sizeof kPdataStackSegment - 1 &&
            std::memcmp(e.segment->name, kPdataStackSegment, e.segment->nameLength) == 0)
            holds += kPdataStackSizeNote;
        total += e.length;
    }
    return total;
}

// Every PDATA segment must lie in the page (warning 18 for each that does not); the message says
// by how many bytes the page's segments are over its 256 (a segment pushed out by the alignment of
// others: its own length) and what the page holds. The byte fixups that address such a segment
// then follow from that warning and give no error 121 of their own.
void CheckPdataPage() {
    int page = -1;
    if (Ctl.pdataGiven) page = Ctl.pdataPage >> 8;
    uint32_t total = 0;
    for (const MapEntry &e : XdataMap.entries) {
        if (!IsPdataEntry(e)) continue;
        // Without a given page, the lowest PDATA entry decides which page the others must share.
        if (page < 0) page = static_cast<int>(e.start >> 8);
        // An empty segment has no last byte, so its start stands in for it.
        uint32_t last = e.length ? e.End() - 1 : e.start;
        if (int(e.start >> 8) == page && int(last >> 8) == page) continue;
        // The page is described once, at the first segment outside it; the total is then reused
        // for the later warnings.
        if (!Core.pdataPageOverflow) {
            Core.pdataPageOverflow = true;
            MsgContext.pdataPage = static_cast<uint8_t>(page);
            MsgContext.pdataHolds.clear();
            total = DescribePdataPage(MsgContext.pdataHolds);
        }
        // A total of 300 bytes is reported as 44 over. If the total would fit, the segment's own
        // length is given.
        ReportSegment(kWarnPdataPage, e.segment, total > kPageSize ? total - kPageSize : e.length, e.length);
    }
}

} // namespace

// Keeps the entries sorted by start, with equal starts in order of insertion. The gap searches and
// the overlap sweep depend on this order.
void MemoryMap::Insert(const MapEntry &e) {
    auto at = std::upper_bound(entries.begin(), entries.end(), e.start,
                               [](uint32_t start, const MapEntry &x) { return start < x.start; });
    entries.insert(at, e);
}

// Has to run before LocateSegments, which would report each remaining placeholder as a segment
// that cannot be found. Walking by the address of the link lets the head of the list be removed
// like any other element.
void RemovePatternSegments() {
    SegmentRec **link = &Core.segments;
    SegmentRec *previous = nullptr;
    while (*link) {
        SegmentRec *seg = *link;
        if (!((seg->flags & kSegWildcard) && seg->IsPlaceholder())) {
            previous = seg;
            link = &seg->next;
            continue;
        }
        if (!(seg->flags & kSegWildcardMatched)) ReportSegment(kErrNoWildcardMatch, seg);
        UnindexSegment(seg);
        *link = seg->next;
        // Removing the tail moves the end of the list back to the last segment kept, or to null if
        // none was.
        if (Core.lastSegment == seg) Core.lastSegment = previous;
    }
}

// Needs the finished XdataMap. The extent runs from the lowest start to the highest end of the
// non-empty segments that are not of absolute relocation, gaps included: 0x100-0x17F and
// 0x200-0x20F give start 0x100 and length 0x110. Each symbol is defined only if it is still an
// unresolved external.
void DefineXdataExtent() {
    static constexpr char kStart[] = "?C?XDATASTART", kLength[] = "?C?XDATALEN";
    uint32_t low = kSpaceLimit, high = 0;
    for (const MapEntry &e : XdataMap.entries) {
        if (e.relocation == kRelocAbsolute || e.length == 0) continue;
        low = std::min(low, e.start);
        high = std::max(high, e.End());
    }
    // With nothing to count, both start and length become 0.
    if (high == 0) low = 0;
    if (IsUnresolvedExternal(kStart, sizeof kStart - 1)) DefineAbsolutePublic(kStart, static_cast<uint16_t>(low));
    if (IsUnresolvedExternal(kLength, sizeof kLength - 1))
        DefineAbsolutePublic(kLength, static_cast<uint16_t>(high - low));
}

// Segments that cannot be placed are reported first, which makes them erroneous before the spaces
// are filled.
void LocateSegments() {
    for (SegmentRec *seg = Core.segments; seg; seg = seg->next) {
        if (seg->IsPlaceholder())
            ReportSegment(kErrCannotFindSegment, seg);
        else if (!IsErroneous(seg) && seg->length == 0 && (seg->type & kTypeEmpty))
            ReportSegment(kErrEmptySegment, seg);
        seg->moduleOffset = 0;
    }
    PlaceDataSpace();
    PlaceXdataSpace();
    PlaceCodeSpace();
}

// Turns the offsets of the publics into addresses by adding the segment's base. It must run
// exactly once, after LocateSegments, because a second run would add the base again.
void RelocatePublics() {
    for (SegmentRec *seg = Core.segments; seg; seg = seg->next) {
        for (SymbolRec *p = seg->publics; p; p = p->next) {
            if (p->type == kSymbolTypeIgnored) continue;
            // A segment without a valid address cannot give its publics one, so they are marked as
            // ignored.
            if (IsErroneous(seg)) {
                p->type = kSymbolTypeIgnored;
                Core.ignoredSymbols = true;
                continue;
            }
            uint16_t offset = seg->base;
            if (SpaceOf(seg) == kSpaceBit) {
                if (p->type != kSpaceBit) FatalError(kFatalInternal);
            } else if (p->type == kSpaceBit) {
                // A bit public in a byte segment needs a bit address, so the base is counted in
                // bits from the start of the bit area. A base two bytes into the area adds 16, and
                // bit 3 of the segment becomes 19.
                offset = static_cast<uint16_t>((seg->base - kBitAreaByte) * kBitsPerByte);
            }
            p->SetValue(static_cast<uint16_t>(p->Value() + offset));
        }
    }
}

// Runs after all spaces are placed. Code is swept once for the common area and, with banking, once
// more for each bank.
void CheckMemoryOverlaps() {
    CheckMapOverlaps(DataMap, kWarnDataOverlap, 0);
    CheckCommonCodeInBankArea();
    CheckMapOverlaps(CodeMap, kWarnCodeOverlap, 0);
    if (Ctl.banking)
        for (int bank = 1; bank <= kLastBank; ++bank)
            CheckMapOverlaps(CodeMap, kWarnCodeOverlap, static_cast<uint8_t>(bank));
    CheckMapOverlaps(XdataMap, kWarnXdataOverlap, 0);
    CheckPdataPage();
}

// The entries point to segment records, so the maps must be emptied before those records are
// reused for another link.
void ResetPlacement() {
    DataMap.entries.clear();
    XdataMap.entries.clear();
    CodeMap.entries.clear();
}
