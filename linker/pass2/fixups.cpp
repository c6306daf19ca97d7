// Content relocation and fixups: a content record becomes pending with its absolute address, the
// fixup record after it patches the pending bytes, and the content is written as one record.
#include <cstring>

#include "banking/interbank.h"
#include "base/controls.h"
#include "base/messages.h"
#include "objio/record_reader.h"
#include "objio/record_writer.h"
#include "omf51_format.h"
#include "pass1/pass1.h"
#include "pass2/pass2.h"
#include "placement/placement.h"
#include "tables/core_tables.h"

namespace {

constexpr uint8_t kBankSegmentByteBase = 15; // bank index 1 (BANK0) gives 0x10
constexpr int kVectorCount = 32;
constexpr size_t kContentHeaderBytes = 3; // segment byte and u16 address before the data

constexpr uint16_t kRelativeForwardLimit = 0x007F;
constexpr uint16_t kRelativeBackwardLimit = 0xFF80;
constexpr uint16_t kByteLimit = 0xFF;
constexpr uint16_t kSixBitLimit = 0x3F;
constexpr uint8_t kSixBitMask = 0x3F;
constexpr uint8_t kSixBitKeep = 0xC0;
constexpr uint16_t kBlockMask = 0xF800;    // the 2 KB block of an address
constexpr uint16_t kInBlockNextOpcode = 2; // AJMP/ACALL are two bytes long
constexpr uint8_t kInBlockHighBits = 0xE0; // address bits 8-10 in the opcode's top three bits
constexpr int kInBlockShift = 3;
constexpr uint8_t kBitAreaLastByte = 0x2F;
constexpr uint16_t kSfrFirst = 0x80;
constexpr uint8_t kOpLjmp = 0x02;      // LJMP addr16
constexpr uint8_t kLongCallBit = 0x10; // LCALL addr16 is 0x12: LJMP with this bit

uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v); }
uint8_t High(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

// Bytes a fixup type patches.
uint32_t PatchWidth(uint8_t type) {
    return type == omf51::kFixupWord || type == omf51::kFixupInBlock || type == omf51::kFixupRelativeWord ? 2 : 1;
}

// A resolved reference: base, target segment, the page flag, or the message that stops the patch;
// `entry` is the interbank table entry of a banked target (none: not banked).
struct Reference {
    uint16_t base = 0;
    SegmentRec *target = nullptr;
    bool page = false;
    int message = 0;
    SymbolRec *symbol = nullptr;
    const SymbolRec *entry = nullptr;
};

// The public of a segment reference whose numbered entry a banked reference goes through: the first
// public of the target's list whose value is the referenced address, unless a public without an
// entry number comes before it.
const SymbolRec *BankedCandidate(const SegmentRec *target, uint16_t value) {
    for (const SymbolRec *p = target->publics; p; p = p->next)
        if (p->Value() == value || p->interbankNumber == 0) return p;
    return nullptr;
}

// With banking and the jump table: the numbered public the reference reaches, else none.
const SymbolRec *BankedEntry(uint8_t kind, const Reference &ref, uint16_t offset) {
    if (!Ctl.banking || !Ctl.jumpTable || !ref.target) return nullptr;
    const SymbolRec *candidate = ref.symbol;
    if (kind != omf51::kRefExternal)
        candidate =
            ref.target->bank != 0 ? BankedCandidate(ref.target, static_cast<uint16_t>(offset + ref.base)) : nullptr;
    return candidate && candidate->interbankNumber != 0 ? candidate : nullptr;
}

Reference ResolveReference(uint8_t kind, uint16_t id) {
    Reference ref;
    if (kind == omf51::kRefSegment || kind == omf51::kRefSegmentPart) {
        if (id == 0) return ref;
        if (id >= kSegmentIdCount) FatalError(kFatalInvalidModule);
        ref.target = MappedSegment(id, "FixupRec0");
        if (kind == omf51::kRefSegment && ref.target->IsErroneous()) ref.message = kErrReferenceToErroneousSegment;
        ref.base = kind == omf51::kRefSegment ? ref.target->base : SegmentIndexTable[id].partStart;
        ref.page = (ref.target->type & kTypeSpaceMask) == kSpaceXdata && ref.target->relocation == kRelocInpage;
        return ref;
    }
    if (kind != omf51::kRefExternal) FatalError(kFatalInvalidModule);
    if (id >= kExternalIdCount) FatalError(kFatalInvalidModule);
    SymbolRec *sym = id < P2.externalIdsUsed ? P2.externalIds[id] : nullptr;
    if (!sym) {
        MsgContext.locationTag = "FixupRec1";
        FatalError(kFatalPhaseError);
    }
    ref.symbol = sym;
    if (sym->type == kSymbolTypeIgnored) {
        ref.message = kErrReferenceToErroneousExternal;
        return ref;
    }
    if (sym->state != kSymbolPublic) {
        ref.message = kWarnReferenceToUnresolved;
        return ref;
    }
    ref.target = sym->segment;
    ref.base = sym->Value();
    ref.page = sym->type == kSpaceXdata;
    return ref;
}

// The converted bit address of a bit-area byte or a bit-addressable register; false when `base`
// is neither.
bool ConvertBitBase(uint16_t base, uint16_t &converted) {
    if (base >= kBitAreaByte && base <= kBitAreaLastByte) {
        converted = static_cast<uint16_t>((base - kBitAreaByte) * kBitsPerByte);
        return true;
    }
    converted = base;
    return base >= kSfrFirst && base % kBitsPerByte == 0;
}

// The address a word or in-block field receives: a banked reference goes through its table entry
// unless it is a direct call or jump (LCALL/LJMP for a word) that stays in the content's own bank or
// goes into the common area.
uint16_t WordValue(uint8_t type, const uint8_t *at, const Reference &ref, uint16_t v, uint16_t location) {
    if (!ref.entry) return v;
    const SegmentRec *content = P2.content.segment;
    bool reachable = ref.target->bank == 0 || (content && ref.target->bank == content->bank);
    bool direct = type == omf51::kFixupInBlock || (location != 0 && (at[-1] & ~kLongCallBit) == kOpLjmp);
    return reachable && direct ? v : InterbankEntryAddress(ref.entry);
}

// Writes the value of one fixup into the pending data at `at`; false when the value does not fit
// its field (then nothing is written: a wrapped value would be a wrong program).
bool Patch(uint8_t type, uint8_t *at, const Reference &ref, uint16_t offset, uint16_t location,
           uint16_t patchedAddress) {
    uint16_t v = static_cast<uint16_t>(offset + ref.base);
    uint16_t viaTable = ref.entry ? InterbankEntryAddress(ref.entry) : v; // low and high bytes
    switch (type) {
    case omf51::kFixupLow: at[0] = Low(viaTable); return true;
    case omf51::kFixupByte:
        if (ref.page && Ctl.pdataGiven ? High(v) != High(Ctl.pdataPage) : v > kByteLimit) return false;
        at[0] = Low(v);
        return true;
    case omf51::kFixupRelative: {
        uint16_t r = static_cast<uint16_t>(v - patchedAddress);
        if (r > kRelativeForwardLimit && r < kRelativeBackwardLimit) return false;
        at[0] = Low(r);
        return true;
    }
    case omf51::kFixupHigh: at[0] = High(viaTable); return true;
    case omf51::kFixupWord: {
        uint16_t w = WordValue(type, at, ref, v, location);
        at[0] = High(w);
        at[1] = Low(w);
        return true;
    }
    case omf51::kFixupInBlock: {
        uint16_t w = WordValue(type, at, ref, v, location);
        if ((static_cast<uint16_t>(patchedAddress + kInBlockNextOpcode) & kBlockMask) != (w & kBlockMask)) return false;
        at[0] = static_cast<uint8_t>(at[0] | ((w >> kInBlockShift) & kInBlockHighBits));
        at[1] = Low(w);
        return true;
    }
    case omf51::kFixupBit:
        if (v > kByteLimit) return false;
        at[0] = Low(v);
        return true;
    case omf51::kFixupConvertedBit: {
        uint16_t converted;
        bool ok = ConvertBitBase(ref.base, converted);
        uint16_t bit = static_cast<uint16_t>(offset + converted);
        if (!ok || bit > kByteLimit) return false;
        at[0] = Low(bit);
        return true;
    }
    case omf51::kFixupRelativeWord: {
        uint16_t r = static_cast<uint16_t>(v - patchedAddress);
        at[0] = High(r);
        at[1] = Low(r);
        return true;
    }
    case omf51::kFixupSixBit:
    case omf51::kFixupNegatedSixBit:
        if (v > kSixBitLimit) return false;
        at[0] = static_cast<uint8_t>((at[0] & kSixBitKeep) |
                                     ((type == omf51::kFixupSixBit ? v : static_cast<uint16_t>(0 - v)) & kSixBitMask));
        return true;
    default: return true; // types above 10 change nothing
    }
}

// A PDATA address byte that does not fit because the PDATA page overflowed: warning 18 has said
// which page, by how much and what it holds, so the byte gives no error 121 of its own (it stays
// unpatched, and the warning stands for it).
bool FollowsFromPdataOverflow(uint8_t type, const Reference &ref) {
    return type == omf51::kFixupByte && ref.page && Core.pdataPageOverflow;
}

// The segment detail of errors 119 and 121: "ABSOLUTE" or the content segment's name.
const char *ContentSegmentName() {
    if (P2.content.segmentId == 0) return "ABSOLUTE";
    return MappedSegment(P2.content.segmentId, "FixupRec2")->name;
}

void ReportFixup(const Reference &ref, uint16_t location, uint16_t patchedAddress) {
    MessageValue file = MessageText(P2.currentFile->name), module = MessageText(P2.currentModule->name);
    if (ref.message == kErrImproperFixup) {
        QueueMessage(ref.message, file, module, MessageText(ContentSegmentName()),
                     MessageNumber(static_cast<uint16_t>(P2.content.offsetAsRead + location)));
    } else {
        const char *name = ref.message == kErrReferenceToErroneousSegment ? ContentSegmentName() : ref.symbol->name;
        QueueMessage(ref.message, file, module, MessageText(name), MessageNumber(patchedAddress));
    }
}

} // namespace

uint8_t BankSegmentByte(uint8_t bankIndex) {
    return bankIndex == 0 ? 0 : static_cast<uint8_t>(bankIndex + kBankSegmentByteBase);
}

SegmentRec *MappedSegment(uint16_t id, const char *tag) {
    SegmentRec *seg = SegmentIndexTable[id].segment;
    if (!seg) {
        MsgContext.locationTag = tag;
        FatalError(kFatalPhaseError);
    }
    return seg;
}

template <bool Wide> void ContentRec() {
    PendingContent &c = P2.content;
    bool kernel = IsKernelModule();
    uint16_t id = ReadIndex(Wide);
    if (id >= kSegmentIdCount) FatalError(kFatalInvalidModule);
    c.segmentId = id;
    c.offsetAsRead = ReadWord();
    c.count = 0;
    while (Rdr.remaining > 0) c.data[c.count++] = ReadRecordByte();
    c.segment = nullptr;
    c.address = c.offsetAsRead;
    c.segmentByte = 0;
    bool dropped = false;
    if (id == 0) {
        int vector = VectorAt(c.offsetAsRead);
        dropped = kernel && vector >= 0 && vector < kVectorCount && (P1.vectorFlags >> vector & 1) && P1.taskFlag;
    } else {
        c.segment = MappedSegment(id, "ContentRec");
        if (c.segment->IsErroneous()) {
            QueueMessage(kErrContentOfErroneousSegment, MessageText(P2.currentFile->name),
                         MessageText(P2.currentModule->name), MessageText(c.segment->name));
            c.segmentByte = static_cast<uint8_t>(id);
        } else {
            c.address = static_cast<uint16_t>(c.offsetAsRead + SegmentIndexTable[id].partStart);
            c.segmentByte = Ctl.banking ? BankSegmentByte(c.segment->bank) : 0;
        }
    }
    c.pending = !dropped;
}
template void ContentRec<false>();
template void ContentRec<true>();

template <bool Wide> void FixupRec() {
    PendingContent &c = P2.content;
    while (Rdr.remaining > 0) {
        uint16_t location = ReadWord();
        uint8_t type = ReadRecordByte();
        uint8_t kind = ReadRecordByte();
        uint16_t id = ReadIndex(Wide);
        uint16_t offset = ReadWord();
        Reference ref = ResolveReference(kind, id);
        if (!ref.message) ref.entry = BankedEntry(kind, ref, offset);
        uint16_t patchedAddress = static_cast<uint16_t>(c.address + location);
        if (!ref.message) {
            // A location outside the content's bytes has nothing to patch: an improper fixup.
            bool inside = uint32_t(location) + PatchWidth(type) <= c.count || type > omf51::kFixupNegatedSixBit;
            if ((!inside || !Patch(type, c.data + location, ref, offset, location, patchedAddress)) &&
                !FollowsFromPdataOverflow(type, ref))
                ref.message = kErrImproperFixup;
        }
        if (ref.message) ReportFixup(ref, location, patchedAddress);
    }
}
template void FixupRec<false>();
template void FixupRec<true>();

void FlushPendingContent() {
    PendingContent &c = P2.content;
    if (c.pending) {
        PutByte(omf51::kContent);
        PutWord(static_cast<uint16_t>(c.count + kContentHeaderBytes + 1));
        PutByte(c.segmentByte);
        PutWord(c.address);
        for (uint32_t i = 0; i < c.count; ++i) PutByte(c.data[i]);
        EndOutputRecord();
    }
    c.pending = false;
}
