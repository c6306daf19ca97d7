// Debug items and scope records made absolute: segment ids become bank bytes, offsets absolute
// addresses; each item is written to the absolute module and listed by the controls that select it.
#include <cstring>
#include <string>

#include "base/controls.h"
#include "base/messages.h"
#include "maplist/symbol_table.h"
#include "objio/record_reader.h"
#include "objio/record_writer.h"
#include "omf51_format.h"
#include "pass1/pass1.h"
#include "pass2/pass2.h"
#include "placement/placement.h"
#include "tables/core_tables.h"

namespace {

constexpr uint8_t kCodeItemMask = 0x1F; // memory type bits that are all 0 for a code item
constexpr size_t kScopeFixedBytes = 3;  // length field of a scope record: name length + 3
constexpr size_t kProcedureSegmentNameLimit = 40;

bool AnyListed() { return Ctl.listSymbols || Ctl.listLines || Ctl.listPublics; }

// The block type of a procedure scope in a banked program: 0x10 + bank of its code segment.
uint8_t ProcedureBlockType(const uint8_t *procedure) {
    // The bank can be looked up only through the compiler's segment naming, so a procedure from
    // another translator keeps the plain function block type.
    if (P1.translator != omf51::kTranslatorCompiler) return omf51::BT_BEGIN_FUNCTION;
    std::string name;
    const char *module = reinterpret_cast<const char *>(P1.moduleName + 1);
    // With the model bits at 0 the whole module shares one code segment, so module DEMO gives
    // "?DEMO?PR". Otherwise each procedure has its own: MAIN in DEMO gives "?PR?MAIN?DEMO".
    if ((P1.modelByte & omf51::kModelMask) == 0)
        name = std::string("?") + module + "?PR";
    else
        name = std::string("?PR?") + reinterpret_cast<const char *>(procedure + 1) + "?" + module;
    // The lookup uses at most 40 characters, so a longer combined name loses its tail, which is
    // the end of the module name.
    if (name.size() > kProcedureSegmentNameLimit) name.resize(kProcedureSegmentNameLimit);
    SegmentRec *seg = FindSegment(name.data(), name.size());
    if (!seg || seg->bank == 0) return omf51::BT_BEGIN_FUNCTION;
    // BankSegmentByte adds 15 to a nonzero bank index, so index 1 gives 0x10 and index 3 gives
    // 0x12.
    return BankSegmentByte(seg->bank);
}

// ProcedureBlockType may have replaced the block type, so a procedure is recognised either by the
// plain type or by a bank byte.
bool IsProcedureBlock(uint8_t block) { return block == omf51::BT_BEGIN_FUNCTION || block >= kBankPrefixBase; }

} // namespace

bool AnyDebugControl() { return Ctl.debugSymbols || Ctl.debugLines || Ctl.debugPublics; }

// Copies one scope record to the output and to the listing, each under its own controls. Module
// scopes frame all kinds of debug items and are therefore kept when any control is on, while inner
// scopes need the symbol controls. Only a function's begin block is given a bank; other block
// types pass through as read.
void Pass2ScopeRec() {
    uint8_t block = ReadRecordByte() & omf51::kBlockTypeMask;
    uint8_t name[kMaxNameLength + 2];
    ReadName(name, kMaxNameLength);
    if (Ctl.banking && block == omf51::BT_BEGIN_FUNCTION) block = ProcedureBlockType(name);
    bool moduleScope = block == omf51::BT_BEGIN_MODULE || block == omf51::BT_END_MODULE;
    bool write = moduleScope ? AnyDebugControl() : Ctl.debugSymbols;
    bool list = moduleScope ? AnyListed() : Ctl.listSymbols;
    if (write) {
        PutByte(omf51::kScope);
        // The 3 fixed bytes are the block type, the name's length byte and the checksum: MAIN
        // gives 4 + 3 = 7.
        PutWord(static_cast<uint16_t>(name[0] + kScopeFixedBytes));
        PutByte(block);
        PutName(name);
        EndOutputRecord();
    }
    if (list) {
        SymbolRow row;
        row.kind = static_cast<uint8_t>(kRowModule + block);
        // The distance from kBankPrefixBase carries over to the row kind, so the listing can tell
        // the banks apart.
        if (IsProcedureBlock(block) && block != omf51::BT_BEGIN_FUNCTION)
            row.kind = static_cast<uint8_t>(kRowBankedProcedure + block - kBankPrefixBase);
        row.name = name;
        PrintSymbolRow(row);
    }
}

// Reads a record of debug items and makes each address absolute through SegmentIndexTable, which
// the module's segment definitions must have filled before. Wide changes just how the segment id
// is read: the output always uses the narrow record type with a one-byte bank field. Extended
// keeps a type index where the plain form has a zero byte.
template <bool Extended, bool Wide> void DebugRec() {
    uint8_t kind = ReadRecordByte() & omf51::kDebugKindMask;
    bool write, list;
    switch (kind) {
    case omf51::DK_LOCALS:
        write = Ctl.debugSymbols;
        list = Ctl.listSymbols;
        break;
    case omf51::DK_PUBLICS:
        write = Ctl.debugPublics;
        list = Ctl.listPublics;
        break;
    // Segment items serve both symbols and publics, so either control keeps them.
    case omf51::DK_SEGMENTS:
        write = Ctl.debugPublics || Ctl.debugSymbols;
        list = Ctl.listPublics || Ctl.listSymbols;
        break;
    default:
        write = Ctl.debugLines;
        list = Ctl.listLines;
        break;
    }
    if (!write && !list) {
        SkipRecord();
        return;
    }
    if (write) {
        // The items are converted while they are read, so unlike a scope record this one is
        // started without a length computed here.
        StartAssembledRecord(Extended ? omf51::kExtDebugItems : omf51::kDebugItems);
        PutByte(kind);
    }
    // Line-number items carry no name; the zeroed buffer gives their listing rows an empty one.
    uint8_t name[kMaxNameLength + 2] = {};
    while (Rdr.remaining > 0) {
        uint8_t segmentByte = 0;
        uint16_t id = ReadIndex(Wide);
        // A line-number item has no memory type byte. The 0 used instead counts as code in the
        // mask test below, so lines in a banked segment get their bank byte too.
        uint8_t memoryType = kind == omf51::DK_LINE_NUMBERS ? 0 : ReadRecordByte();
        uint16_t offset = ReadWord();
        uint16_t line = 0;
        uint16_t typeIndex = 0;
        if (kind == omf51::DK_LINE_NUMBERS) {
            line = ReadWord();
        } else {
            if (Extended)
                typeIndex = ReadTypeIndex();
            else
                ReadZeroByte();
            ReadName(name, kMaxNameLength);
        }
        // Id 0 marks an absolute item: its offset is already the address, and its bank byte stays
        // 0.
        if (id != 0) {
            // The id comes from the input and indexes SegmentIndexTable, so the range test must
            // precede MappedSegment.
            if (id >= kSegmentIdCount) FatalError(kFatalInvalidModule);
            SegmentRec *seg = MappedSegment(id, "DebugRec");
            if (Ctl.banking && (memoryType & kCodeItemMask) == 0) segmentByte = BankSegmentByte(seg->bank);
            // A segment item describes the whole combined segment, the others this module's part
            // of it. With a segment at 0x1000 and 0x40 bytes from earlier modules, the part starts
            // at 0x1040, and a public at offset 5 lands at 0x1045.
            uint16_t base = kind == omf51::DK_SEGMENTS ? seg->base : SegmentIndexTable[id].partStart;
            // The base of a bit segment counts bits, but an item in it may be addressed as a byte,
            // and the reverse. The base is converted to the item's unit before the offset is
            // added: with the 8051 bit area at byte 0x20, bit base 0x18 becomes byte 0x23.
            bool bitSegment = (seg->type & kTypeSpaceMask) == kSpaceBit;
            bool bitItem = memoryType == kSpaceBit;
            if (bitSegment && !bitItem)
                base = static_cast<uint16_t>(base / kBitsPerByte + kBitAreaByte);
            else if (bitItem && !bitSegment)
                base = static_cast<uint16_t>(base * kBitsPerByte - kBitAreaStart);
            offset = static_cast<uint16_t>(offset + base);
        }
        if (write) {
            PutByte(segmentByte);
            if (kind != omf51::DK_LINE_NUMBERS) PutByte(memoryType);
            PutWord(offset);
            if (kind == omf51::DK_LINE_NUMBERS) {
                PutWord(line);
            } else {
                if (Extended)
                    PutTypeIndex(typeIndex);
                else
                    PutByte(0);
                PutName(name);
            }
        }
        if (list) {
            SymbolRow row;
            row.bankPrefix = segmentByte;
            row.kind = kind;
            row.type = memoryType;
            row.value = offset;
            row.line = line;
            row.name = name;
            PrintSymbolRow(row);
        }
    }
    if (write) EndOutputRecord();
}
// The handler table in pass2.cpp takes the addresses of these four forms, and the template body is
// visible here alone, so they must be instantiated here.
template void DebugRec<false, false>();
template void DebugRec<false, true>();
template void DebugRec<true, false>();
template void DebugRec<true, true>();
