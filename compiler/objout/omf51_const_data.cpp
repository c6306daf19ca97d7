// The module's data content on the OMF-51 path: the constant segment (string literals, then the
// constants' initial values), the xdata and far constant segments, and the ?C_INITSEG table from
// which the start-up code initialises RAM variables. Values come from the initialiser work files
// and are written most significant byte first.
#include <cstdio>
#include <vector>

#include "base/diagnostics.h"
#include "base/record_store.h"
#include "base/type_sizes.h"
#include "base/work_files.h"
#include "module/init_records.h"
#include "module/segments.h"
#include "objout/object_output.h"
#include "objout/omf51_writer.h"

using namespace omf51;

namespace {

constexpr const char *kInitRecordWhere = "INITIALIZER RECORD"; // internal errors of the initialiser records

bool IsBitVariable(const Symbol *s) { return s->type && s->type->kind == TK_BIT; }

// Emits `addend` bytes past a symbol's address with a fixup of the given type against the
// symbol's segment or external; an absolute symbol's address is written as it is.
void EmitSymbolReference(ContentPlace51 &content, const Symbol *s, uint16_t addend, uint8_t fixupType) {
    const bool external = (s->segRef & kExtRefBit) != 0;
    EmitReference51(content, fixupType, s->segRef,
                    static_cast<uint16_t>(external ? addend : SymbolAddress51(s) + addend));
}

// A value of `bytes` bytes, most significant first.
void EmitValueBytes(ContentPlace51 &content, uint32_t value, unsigned bytes) {
    for (unsigned i = bytes; i-- > 0;) EmitByte51(content, static_cast<uint8_t>(value >> (8 * i)));
}

// A bit variable's ?C_INITSEG entry: the entry mark, then its bit address with the value in bit 7.
void EmitBitEntry(ContentPlace51 &content, const Symbol *object, uint32_t value) {
    EmitByte51(content, kInitBitEntry);
    EmitSymbolReference(content, object, value ? kInitBitValue : 0, kFixupBit);
}

void EmitValue(ContentPlace51 &content, const InitRec &r) {
    switch (r.column) {
    case TC_VOID:
    case TC_BIT:
    case TC_CHAR:
    case TC_UCHAR:
    case TC_OFFS1: EmitValueBytes(content, r.value, 1); break;
    case TC_INT:
    case TC_UINT:
    case TC_OFFS2: EmitValueBytes(content, r.value, 2); break;
    case TC_LONG:
    case TC_ULONG:
    case TC_FLOAT: EmitValueBytes(content, r.value, 4); break;
    case TC_PTR: // memory space in the high half, address in the low half
        EmitByte51(content, MspacePtrTag(static_cast<uint8_t>(r.value >> 16)));
        EmitValueBytes(content, r.value & 0xFFFF, 2);
        break;
    default: ReportInternalError(kInitRecordWhere); break;
    }
}

// A pointer to a string literal of the constant segment, or the literal's characters.
void EmitString(ContentPlace51 &content, const InitRec &r) {
    const StringLit *s = StringFromIndex(r.value);
    if (!s) return ReportInternalError(kInitRecordWhere);
    const uint16_t segment = ConstSegment | kSegRefBit;
    switch (r.column) {
    case TC_PTR: EmitByte51(content, MspacePtrTag(MS_CODE)); [[fallthrough]];
    case TC_OFFS2: EmitReference51(content, kFixupWord, segment, s->offset); break;
    case TC_OFFS1: EmitReference51(content, kFixupLow, segment, s->offset); break;
    case TC_VOID: // the characters themselves; zeros beyond the text (its terminating zero)
        for (uint32_t i = 0; i < r.count; ++i)
            EmitByte51(content, i < s->length ? static_cast<uint8_t>(s->text[i]) : 0);
        break;
    default: ReportInternalError(kInitRecordWhere); break;
    }
}

void EmitAddress(ContentPlace51 &content, const InitRec &r) {
    const Symbol *target = SymbolFromIndex(r.value);
    if (!target) return ReportInternalError(kInitRecordWhere);
    switch (r.column) {
    case TC_LONG:
    case TC_ULONG: EmitByte51(content, 0); [[fallthrough]];
    case TC_PTR: EmitByte51(content, MspacePtrTag(target->mspace)); break;
    default: break;
    }
    bool oneByte = r.column == TC_CHAR || r.column == TC_UCHAR || r.column == TC_OFFS1;
    EmitSymbolReference(content, target, r.count, oneByte ? kFixupLow : kFixupWord);
}

void EmitInitRec(ContentPlace51 &content, const InitRec &r, const Symbol *object) {
    switch (r.kind) {
    case IR_VALUE:
        if (IsBitVariable(object))
            EmitBitEntry(content, object, r.value);
        else
            EmitValue(content, r);
        break;
    case IR_STRING: EmitString(content, r); break;
    case IR_ADDRESS: EmitAddress(content, r); break;
    case IR_FILL:
        for (uint32_t i = 0; i < r.count; ++i) EmitByte51(content, static_cast<uint8_t>(r.value >> 16));
        break;
    default: ReportInternalError(kInitRecordWhere); break;
    }
}

// Bytes the records of one object give (without the ?C_INITSEG entry's header and address).
uint32_t DataBytes(const std::vector<InitRec> &records) {
    uint32_t total = 0;
    for (const InitRec &r : records) {
        bool counted = r.kind == IR_FILL || (r.kind == IR_STRING && r.column == TC_VOID);
        total += counted ? r.count : ColumnSize(r.column);
    }
    return total;
}

// Reads one object's records up to its end record; false when the file ends first.
bool ReadObjectRecords(FILE *file, std::vector<InitRec> *records) {
    records->clear();
    InitRec r{};
    while (ReadInitRec(file, &r)) {
        if (r.kind == IR_END) return true;
        records->push_back(r);
    }
    return false;
}

// Starts content at `address` of the current segment unless the stream is already there.
void MoveContentTo(ContentPlace51 &content, uint16_t address) {
    if (content.address == address) return;
    content.address = address;
    FlushContent51(content);
}

void EmitStringLiterals(ContentPlace51 &content) {
    for (const StringLit *s = StringList; s; s = s->next) {
        if (!s->ownCopy) continue;
        for (uint16_t i = 0; i < s->length; ++i) EmitByte51(content, static_cast<uint8_t>(s->text[i]));
        EmitByte51(content, 0);
    }
}

// The constant segment: its string literals, then every constant of ConstInitFile that lives in
// it (xdata and far constants have segments of their own).
void EmitConstantSegment(ContentPlace51 &content, std::vector<InitRec> &records) {
    content.segment = SegmentId51(ConstSegment | kSegRefBit);
    content.address = 0;
    StartContent51(content);
    EmitStringLiterals(content);
    std::fflush(ConstInitFile);
    std::rewind(ConstInitFile);
    Symbol *object = nullptr;
    while (ReadInitHeader(ConstInitFile, &object)) {
        if (!ReadObjectRecords(ConstInitFile, &records) || !object) return ReportInternalError(kInitRecordWhere);
        if ((object->segRef & kExtRefBit) || (object->segRef & kIdMask) != ConstSegment) continue;
        MoveContentTo(content, object->offset);
        for (const InitRec &r : records) EmitInitRec(content, r, object);
    }
    FlushContent51(content);
}

// An xdata or far constant segment: each variable's values, or zeros when it has none.
void EmitPlacedConstants(ContentPlace51 &content, Symbol *first, uint16_t segment, std::vector<InitRec> &records) {
    content.segment = SegmentId51(segment | kSegRefBit);
    content.address = 0;
    StartContent51(content);
    for (Symbol *v = first; v; v = v->constNext) {
        MoveContentTo(content, v->offset);
        if (!v->HasDefinition()) {
            for (uint32_t i = TypeStorageSize(v->type); i > 0; --i) EmitByte51(content, 0);
            continue;
        }
        std::fseek(ConstInitFile, static_cast<long>(v->InitFilePosition()), SEEK_SET);
        if (!ReadObjectRecords(ConstInitFile, &records)) return ReportInternalError(kInitRecordWhere);
        for (const InitRec &r : records) EmitInitRec(content, r, v);
    }
    FlushContent51(content);
}

// One ?C_INITSEG entry: header with the byte count and the memory code, the variable's address,
// its values. A bit variable's entry is its bit address with the value.
void EmitInitSegEntry(ContentPlace51 &content, const Symbol *object, const std::vector<InitRec> &records) {
    if (IsBitVariable(object)) {
        for (const InitRec &r : records) EmitInitRec(content, r, object);
        return;
    }
    uint8_t space;
    switch (object->mspace) {
    case MS_IDATA:
    case MS_DATA: space = kInitSpaceData; break;
    case MS_XDATA: space = kInitSpaceXdata; break;
    case MS_PDATA: space = kInitSpacePdata; break;
    default: return ReportInternalError(kInitRecordWhere);
    }
    uint32_t count = DataBytes(records);
    if (count < kInitShortCountLimit) {
        EmitByte51(content, static_cast<uint8_t>(count | space));
    } else {
        EmitByte51(content, static_cast<uint8_t>(((count >> 8) & 0x1F) | space | kInitLongCount));
        EmitByte51(content, static_cast<uint8_t>(count & 0xFF));
    }
    EmitSymbolReference(content, object, 0, object->mspace == MS_XDATA ? kFixupWord : kFixupLow);
    for (const InitRec &r : records) EmitInitRec(content, r, object);
}

void EmitInitSegment(ContentPlace51 &content, std::vector<InitRec> &records) {
    content.segment = SegmentId51(InitSegment | kSegRefBit);
    content.address = 0;
    StartContent51(content);
    std::fflush(RamInitFile);
    std::rewind(RamInitFile);
    Symbol *object = nullptr;
    while (ReadInitHeader(RamInitFile, &object)) {
        if (!ReadObjectRecords(RamInitFile, &records) || !object) return ReportInternalError(kInitRecordWhere);
        EmitInitSegEntry(content, object, records);
    }
    FlushContent51(content);
}

bool HasContent(uint16_t segment) { return segment && SegmentTable[segment] && SegmentTable[segment]->size; }

} // namespace

void EmitConstSegs51(ContentPlace51 &content) {
    std::vector<InitRec> records;
    if (HasContent(ConstSegment) && ConstInitFile) EmitConstantSegment(content, records);
    for (int slot : {SLOT_XCONST, SLOT_FAR_CONST}) {
        const SlotRec &placed = Slots[slot];
        if (placed.first && HasContent(placed.segment))
            EmitPlacedConstants(content, placed.first, placed.segment, records);
    }
    if (HasContent(InitSegment) && RamInitFile) EmitInitSegment(content, records);
}
