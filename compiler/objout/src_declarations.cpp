// The declarations and data sections of the SRC file: controls line, SFR and bit declarations
// with the module name, segments, externals, publics, absolute variables, data segments with
// their variables, bit equates, absolute public bits, constants and the ?C_INITSEG table.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/record_store.h"
#include "base/run_info.h"
#include "base/type_sizes.h"
#include "base/work_files.h"
#include "module/global_symbols.h"
#include "module/init_records.h"
#include "module/segments.h"
#include "objout/omf2_records.h"
#include "objout/omf51_writer.h"
#include "objout/src_writer.h"
#include "omf51_format.h"
#include "symbols/bit_symbols.h"
#include "target/core.h"
#include "target/registers.h"

namespace {

constexpr const char *kSrcDataWhere = "SRC DATA"; // internal errors of the data sections
// Names up to this length are padded to 20 columns and longer ones to 40, so a 20-character name
// still gets the narrow layout and a 21-character name the wide one.
constexpr size_t kNarrowNameColumn = 20;          // relocatable segment names up to this length
constexpr unsigned kItemsPerLine = 10;            // items of a DB line of fills and strings

// Only the class bits of `type` count, so flags such as kSegOverlayable may be left in. An
// unlisted class gives an empty text, not an error. WriteSrcExterns passes memory types through
// here too, so both kinds of code have to keep the same numbering.
const char *SegmentTypeName(uint8_t type) {
    switch (type & kSegClassMask) {
    case 0: return "CODE";
    case 1: return "XDATA";
    case 2: return "DATA";
    case 3: return "IDATA";
    case 4: return "BIT";
    case 9: return "EDATA";
    case 10: return "HDATA";
    case 11: return "CONST";
    case 12: return "NUMBER";
    case 14: return "EDATA";
    case 15: return "HDATA";
    case 16: return "XCONST";
    case 17: return "HCONST";
    case 19: return "XDATA";
    default: return "";
    }
}

// The leading blank belongs to the text: callers print it directly behind the class name, and a
// segment without a special relocation then adds nothing.
const char *RelocationText(uint8_t reloc) {
    switch (reloc) {
    case 2: return " BITADDRESSABLE";
    case 3: return " INPAGE";
    case 4: return " INBLOCK";
    case 5: return " PAGE";
    default: return "";
    }
}

// Built from the stored length, so nothing here relies on a terminating zero behind the name.
std::string SegmentName(const SegRec *seg) { return std::string(seg->name, seg->nameLength); }

// Number 0 means no segment. The declarations, the data sections and the constants all ask this,
// so an empty segment gets neither a SEGMENT line nor an RSEG line; the callers should keep using
// the same test.
bool HasSize(uint16_t number) { return number && SegmentTable[number] && SegmentTable[number]->size; }

// The segment number a symbol lies in, 0 for none (absolute or external).
uint16_t SegmentOf(const Symbol *s) {
    // The segment flag must be set and the external flag clear before the low bits are a segment
    // number. The result 0 matches no segment in the loops below, which start at 1.
    return (s->segRef & kSegRefBit) && !(s->segRef & kExtRefBit) ? s->segRef & omf51::kIdMask : 0;
}

bool IsFunction(const Symbol *s) { return s->type && IsFunctionKind(s->type->kind); }
bool InContiguousRom() { return Opt.contiguousRom != 0; }

// Segments whose RSEG line has been written, and the segment of the last one.
std::vector<bool> SegmentWritten;
// WriteRseg sets it and WriteSrcDataSegments clears it before each segment. It lets variables that
// follow each other in one segment share a single RSEG line.
uint16_t CurrentSegment = 0;

// Reserves storage without giving a value. The count comes from DsCount, so a structure without
// known members reserves 0.
void StorageLine(const Symbol *s, const std::string &name) {
    WriteSrcText("%15s:   %s   %d\n", name.c_str(), IsBitTyped(s) ? "DBIT" : "DS", DsCount(s->type));
}

// Items of DB lines: up to ten a line, separated by ","; a last line of fewer than ten is
// followed by an empty line.
void WriteItemLines(const std::vector<std::string> &items) {
    // With 12 items, item 0 opens a DB line, item 9 closes it, items 10 and 11 form the second
    // line, and the remainder of 2 adds the empty line. An empty list writes nothing at all.
    for (size_t i = 0; i < items.size(); ++i) {
        WriteSrcText("%s%s", i % kItemsPerLine == 0 ? "\tDB  " : ",", items[i].c_str());
        if (i % kItemsPerLine == kItemsPerLine - 1 || i + 1 == items.size()) WriteSrcText("\n");
    }
    if (items.size() % kItemsPerLine != 0) WriteSrcText("\n");
}

// The leading 0 is needed because an assembler number must start with a digit: 0xFF becomes 0FFH,
// where FFH would read as a name.
std::string HexItem(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0%02XH", value);
    return text;
}

// A printable character is quoted and followed by a blank. The apostrophe would end its own
// literal, so it goes out as 027H, like control characters and bytes from 0x7F up.
std::string CharItem(uint8_t c) {
    if (c >= 0x20 && c < 0x7F && c != '\'') return std::string("'") + static_cast<char>(c) + "' ";
    return HexItem(c);
}

// The bytes of a string literal: its characters and its terminating zero.
void WriteSrcString(const StringLit *s, bool label) {
    // The label is formed from the string's offset, the same way WriteStringItem forms its
    // references; the two formats must stay equal.
    if (label) WriteSrcText("?SC_%d:\n", s->offset);
    std::vector<std::string> items;
    for (uint16_t i = 0; i < s->length; ++i) items.push_back(CharItem(static_cast<uint8_t>(s->text[i])));
    items.push_back(CharItem(0));
    WriteItemLines(items);
    // WriteItemLines leaves out the empty line when the last line is full. Nine characters and the
    // zero make exactly ten items, and this line then supplies the separator.
    if (items.size() % kItemsPerLine == 0) WriteSrcText("\n");
}

// ---------------------------------------------------------------------------------------------
// Initialiser records.
// ---------------------------------------------------------------------------------------------
void WriteValue(const InitRec &r, const Symbol *object) {
    // Writes one scalar, its width chosen by the record's column and its most significant byte
    // first. Bit objects are handled before the column is looked at, since their entry carries its
    // own code byte and address.
    const uint32_t v = r.value;
    if (IsBitTyped(object)) {
        // The low bit of the value becomes bit 7 of the last byte: a bit set to 1 gives `name +
        // 080H`, a cleared one `name + 000H`.
        WriteSrcText("\tDB\t0C1H, %s + 0%02XH\t; bit-init\n", SrcNameOf(object->name).c_str(), (v & 1) ? 0x80 : 0);
        return;
    }
    switch (r.column) {
    case TC_INT:
    case TC_UINT:
    case TC_OFFS2: WriteSrcText("\tDW\t0%04XH\n", v & 0xFFFF); break;
    case TC_LONG:
    case TC_ULONG:
        WriteSrcText("\tDB\t0%02XH,0%02XH,0%02XH,0%02XH\t; long\n", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF,
                     v & 0xFF);
        break;
    case TC_FLOAT: {
        float f;
        // The float is rebuilt from the same bits just for the comment; the bytes come from `v`.
        // 0x3F800000 prints 03FH,080H,000H,000H and the comment 1.000000.
        std::memcpy(&f, &v, sizeof f);
        WriteSrcText("\tDB\t0%02XH,0%02XH,0%02XH,0%02XH\t; %f\n", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF,
                     static_cast<double>(f));
        break;
    }
    case TC_PTR:
        // Bits 16 to 23 hold the compiler's memory space, which is translated to the pointer tag;
        // the low 16 bits are the offset, high byte first.
        WriteSrcText("\tDB\t0%02XH,0%02XH,0%02XH\t; ptr3\n", MspacePtrTag(static_cast<uint8_t>(v >> 16)),
                     (v >> 8) & 0xFF, v & 0xFF);
        break;
    case TC_OFFS:
    case TC_STRU: break;
    default: WriteSrcText("\tDB\t0%02XH\n", v & 0xFF); break;
    }
}

void WriteStringItem(const InitRec &r) {
    // A string record either refers to the string by its ?SC_ label, in one, two or three bytes,
    // or, for the remaining columns, holds the characters themselves.
    const StringLit *s = StringFromIndex(r.value);
    if (!s) return ReportInternalError(kSrcDataWhere);
    switch (r.column) {
    case TC_PTR:
        // Writes just the tag byte. The fall through to the two-byte case adds the offset and
        // completes the three-byte pointer, so these two cases must stay adjacent.
        WriteSrcText("\tDB\t0%02XH\t ; ptr3\n", MspacePtrTag(Opt.stringPlacement == 2 ? MS_XDATA : MS_CODE));
        [[fallthrough]];
    case TC_OFFS2: WriteSrcText("\tDW\t?SC_%d\t ; ptr2\n", s->offset); break;
    case TC_OFFS1: WriteSrcText("\tDB\t?SC_%d\t ; ptr1\n", s->offset); break;
    default: {
        std::vector<std::string> items;
        // The record's count decides the size, not the string: "abc" with count 5 gives three
        // characters and two zeros, while with count 2 the text is cut after "ab" and no zero
        // follows.
        for (uint32_t i = 0; i < r.count; ++i)
            items.push_back(CharItem(i < s->length ? static_cast<uint8_t>(s->text[i]) : 0));
        WriteItemLines(items);
        break;
    }
    }
}

// Writes the leading bytes a pointer or long needs, then the address itself. For these records
// `r.count` is the displacement added to the symbol, not a repeat count.
void WriteAddressItem(const InitRec &r) {
    const Symbol *target = SymbolFromIndex(r.value);
    if (!target) return ReportInternalError(kSrcDataWhere);
    const std::string name = SrcNameOf(target->name);
    switch (r.column) {
    case TC_PTR:
        // The contiguous ROM test comes first because there the third byte of an XDATA, CODE or
        // function address is resolved from the name through MBYTE, where otherwise a fixed tag
        // for the memory space is written.
        if (InContiguousRom() && (target->mspace == MS_XDATA || target->mspace == MS_CODE || IsFunction(target)))
            WriteSrcText("\tDB\tMBYTE %s\n", name.c_str());
        else if (target->mspace == MS_EDATA)
            WriteSrcText("\tDB\t0%02XH\n", 0);
        else if (target->mspace == MS_HDATA)
            WriteSrcText("\tDB\t%s %s\n", TargetCore().HasMxInstructions() ? "BYTE2" : "MBYTE", name.c_str());
        else
            WriteSrcText("\tDB\t0%02XH\n", MspacePtrTag(target->mspace));
        break;
    case TC_LONG:
    case TC_ULONG:
        // Two bytes precede the 16-bit address to fill the four bytes of a long: a zero, then the
        // third address byte or the memory space tag.
        WriteSrcText("\tDB\t0%02XH\n", 0);
        if (target->mspace == MS_HDATA)
            WriteSrcText("\tDB\tMBYTE %s\n", name.c_str());
        else
            WriteSrcText("\tDB\t0%02XH\n", MspacePtrTag(target->mspace));
        break;
    default: break;
    }
    // A one-byte column takes the low byte of the sum, any other column a word. A two-byte
    // reference to `buf` with count 4 becomes `DW buf + 4`.
    const bool oneByte = r.column == TC_CHAR || r.column == TC_UCHAR || r.column == TC_OFFS1;
    WriteSrcText(oneByte ? "\tDB\tLOW (%s + %d)\n" : "\tDW\t%s + %d\n", name.c_str(), r.count);
}

// One object's records up to its end record, with its label when asked.
void WriteSrcInitRecs(FILE *file, const Symbol *object, bool label) {
    // Reading starts at the object's first record, behind its header, and stops behind the end
    // record, which leaves the file at the next header for WriteSrcInitFile.
    if (label) WriteSrcText("%s:\n", SrcNameOf(object->name).c_str());
    InitRec r{};
    while (ReadInitRec(file, &r)) {
        switch (r.kind) {
        case IR_VALUE: WriteValue(r, object); break;
        case IR_STRING: WriteStringItem(r); break;
        case IR_ADDRESS: WriteAddressItem(r); break;
        case IR_FILL: {
            // A fill keeps its byte in bits 16 to 23 of the value: 0x00FF0000 with count 3 gives
            // 0FFH three times.
            std::vector<std::string> items(r.count, HexItem(static_cast<uint8_t>(r.value >> 16)));
            WriteItemLines(items);
            break;
        }
        case IR_END: WriteSrcText("\n"); return;
        default: return ReportInternalError(kSrcDataWhere);
        }
    }
}

// Headers and records lie one after another in the file, so an object that is not wanted still has
// to be read through its end record before the next header can be read.
void SkipInitRecs(FILE *file) {
    InitRec r{};
    while (ReadInitRec(file, &r) && r.kind != IR_END) {}
}

// Bytes an object's records give, for the count of its ?C_INITSEG entry.
uint32_t InitializedLength(FILE *file) {
    // The position is saved here and restored at the end, because WriteSrcRamInitEntry needs the
    // length before the data and then reads the same records again to write them.
    const long start = std::ftell(file);
    uint32_t total = 0;
    InitRec r{};
    while (ReadInitRec(file, &r) && r.kind != IR_END) {
        // Fills and strings stored as characters give `count` bytes; the other records give the
        // size of their column. A two-byte value followed by a fill of 10 makes 12.
        const bool counted = r.kind == IR_FILL || (r.kind == IR_STRING && r.column == TC_VOID);
        total += counted ? r.count : ColumnSize(r.column);
    }
    std::fseek(file, start, SEEK_SET);
    return total;
}

// Writes one entry of the start-up table: a code with the length, the destination address, then
// the data. A bit object gets no such head, since WriteValue writes code, address and value
// together.
void WriteSrcRamInitEntry(FILE *file, const Symbol *object) {
    if (!IsBitTyped(object)) {
        const uint32_t n = InitializedLength(file);
        const std::string name = SrcNameOf(object->name);
        // The top two bits tell the memory space of the destination: 0x40 for XDATA, 0x80 for
        // PDATA, 0x00 for the spaces left over. The lower bits are free for the length.
        uint8_t code = 0x00;
        if (object->mspace == MS_XDATA) code = 0x40;
        if (object->mspace == MS_PDATA) code = 0x80;
        if (object->mspace == MS_EDATA || object->mspace == MS_HDATA) {
            // This form spends two bytes on the length even when it is small: the low five bits of
            // the first byte hold bits 8 to 12. A length of 300 (0x12C) gives 0E1H, 02CH, followed
            // by a three-byte address.
            WriteSrcText("\tDB\t0%02XH\n", 0xE0 | ((n >> 8) & 0x1F));
            WriteSrcText("\tDB\t0%02XH\n", n & 0xFF);
            if (object->mspace == MS_EDATA)
                WriteSrcText("\tDB\t0%02XH\n", 0);
            else
                WriteSrcText("\tDB\t%s %s\n", TargetCore().HasMxInstructions() ? "BYTE2" : "MBYTE", name.c_str());
            WriteSrcText("\tDW\tWORD0 %s\n", name.c_str());
        } else {
            // Up to 31 the length fits in the low five bits of the code byte. Above that, bit 0x20
            // announces a second length byte: for XDATA, 10 bytes give 04AH, and 300 bytes give
            // 061H, 02CH.
            if (n > 31) {
                WriteSrcText("\tDB\t0%02XH\n", code | ((n >> 8) & 0x1F) | 0x20);
                WriteSrcText("\tDB\t0%02XH\n", n & 0xFF);
            } else {
                WriteSrcText("\tDB\t0%02XH\n", code | n);
            }
            // The address takes the width of its space: a word for XDATA, one byte for PDATA and
            // the internal spaces.
            if (object->mspace == MS_PDATA)
                WriteSrcText("\tDB\tLOW (%s)\n", name.c_str());
            else if (object->mspace == MS_XDATA)
                WriteSrcText("\tDW\t%s\n", name.c_str());
            else
                WriteSrcText("\tDB\t%s\n", name.c_str());
        }
    }
    // No label is written, because these bytes are the table's copy of the values; the name itself
    // labels the storage in RAM.
    WriteSrcInitRecs(file, object, false);
}

// Constants writes the labelled objects of one segment where they stay; Table writes ?C_INITSEG
// entries for objects that have their storage elsewhere.
enum class InitFileMode { Constants, Table };

void WriteSrcInitFile(FILE *file, InitFileMode mode, uint16_t constSegment) {
    std::fflush(file);
    std::rewind(file);
    Symbol *object = nullptr;
    while (ReadInitHeader(file, &object)) {
        if (!object) return ReportInternalError(kSrcDataWhere);
        // An object is passed over when it has been written already, when it lies in another
        // segment than the one being filled (Constants only), or when it is an SF_XCROM_CONST
        // object under extended addressing.
        const bool skip = object->Has(SF_WRITTEN) ||
                          (mode == InitFileMode::Constants && SegmentOf(object) != constSegment) ||
                          (TargetCore().ExtendedAddressing() && object->Has(SF_XCROM_CONST));
        if (skip) {
            SkipInitRecs(file);
            continue;
        }
        if (mode == InitFileMode::Constants)
            WriteSrcInitRecs(file, object, true);
        else
            WriteSrcRamInitEntry(file, object);
        // The mark stops a second definition: the slot lists in WriteSrcConstants and the variable
        // loop in WriteSrcDataSegment both leave out marked objects.
        object->Set(SF_WRITTEN);
    }
}

// Indexes SegmentWritten, so WriteSrcDataSegments must have sized the vector before. The two
// states set here have to change together with the RSEG line.
void WriteRseg(uint16_t number) {
    WriteSrcText("\n\tRSEG  %s\n", SegmentName(SegmentTable[number]).c_str());
    SegmentWritten[number] = true;
    CurrentSegment = number;
}

// ---------------------------------------------------------------------------------------------
// Absolute variables and segments.
// ---------------------------------------------------------------------------------------------
int AbsSegmentCounter = 0;

// Opens the absolute place for one variable; the caller's storage line must follow at once. The
// bit test precedes the memory space, so a bit goes to BSEG whatever its space says.
void WriteSrcAbsSegment(uint32_t address, uint8_t space, bool isBit) {
    const char *word = "DSEG";
    if (isBit)
        word = "BSEG";
    else if (space == MS_IDATA)
        word = "ISEG";
    else if (space == MS_XDATA || space == MS_PDATA)
        word = "XSEG";
    else if (space == MS_CODE)
        word = "CSEG";
    else if (space == MS_HDATA)
        word = "HDATA";
    // These spaces are reached through a named segment, declared with its address and then
    // selected by RSEG; the rest use a plain absolute directive.
    const bool named = !isBit && ((space == MS_PDATA && Opt.sdata) || space == MS_EDATA || space == MS_HDATA);
    if (!named) return WriteSrcText("\n\t%s  AT  0%XH\n", word, address);
    char name[300];
    if (space == MS_PDATA) {
        // The three named kinds share one counter, which keeps the names distinct within the
        // module: a first EDATA variable takes number 0, and an HDATA variable after it number 1.
        std::snprintf(name, sizeof name, "?SD?%s?%d", ModuleName.c_str(), AbsSegmentCounter++);
        WriteSrcText("\n\t%s  SEGMENT SDATA AT 0x%XH\n", name, address);
    } else if (space == MS_EDATA) {
        std::snprintf(name, sizeof name, "?ED?%s?%d", ModuleName.c_str(), AbsSegmentCounter++);
        WriteSrcText("%s  SEGMENT EDATA OFFS 0%XH\n", name, address);
    } else {
        std::snprintf(name, sizeof name, "?HD?%s?%d", ModuleName.c_str(), AbsSegmentCounter++);
        WriteSrcText("%s  SEGMENT HDATA AT 0%XH\n", name, address);
    }
    WriteSrcText("\n\tRSEG %s\n", name);
}

// An absolute public of memory type BIT without segment.
bool IsAbsolutePublicBit(const PubRec *p) { return p->absolute && p->memType == ST_BIT; }

// Such bits are defined by WriteSrcAbsBits. WriteSrcBitEquates asks this to leave them out, since
// otherwise the name would be defined twice.
bool IsAbsolutePublicBitSymbol(const Symbol *s) {
    for (const PubNode *n = PublicList; n; n = n->next)
        if (n->sym == s && IsAbsolutePublicBit(n->rec)) return true;
    return false;
}

// A bit over a BDATA variable: its byte and bit within the variable, so that it moves with it.
void WriteSrcBitEquate(Symbol *s) {
    if (const Symbol *base = s->BitBase()) {
        // The symbol's offset counts bits and the base's offset counts bytes. Bit 29 over a
        // variable at byte 2 gives 29 - 16 = 13, written as `(base+1).5`.
        const uint32_t bit = s->offset - base->offset * 8u;
        WriteSrcText("%s\tEQU\t(%s+%d).%d\n", SrcNameOf(s->name).c_str(), SrcNameOf(base->name).c_str(), bit / 8,
                     bit & 7);
    } else {
        WriteSrcText("%s\tBIT\t0%02XH\n", SrcNameOf(s->name).c_str(), s->offset);
    }
}

void WriteSrcBitEquates() {
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        if (s->sclass != SC_ABSBIT || !s->Has(SATTR_BIT_IN_BDATA) || IsAbsolutePublicBitSymbol(s)) continue;
        WriteSrcBitEquate(s);
    }
    // The bits of one-bit fields of BDATA structures, which SETB, CLR and the bit tests name.
    ForEachFieldBitOverVariable(WriteSrcBitEquate);
}

// The segment number of a function's local data or bit segment, 0 when it has none.
uint16_t LocalSegmentNumber(const SegRec *seg) {
    // Finds the number by comparing record pointers. A null segment ends the loop at once and
    // gives 0, which WriteSrcFunctionLocals takes as nothing to write.
    for (uint16_t i = 1; seg && i <= SegmentCount; ++i)
        if (SegmentTable[i] == seg) return i;
    return 0;
}

// A function's locals that lie in its local data or bit segment, in list order, under the
// segment's label; automatics and parameters at their frame offsets.
void WriteSrcFunctionLocals(uint16_t number, const Symbol *fn, bool bit) {
    // WriteSrcDataSegment goes through the functions again for each data segment of the module;
    // this test makes a function's own segment appear just once.
    if (number == 0 || SegmentWritten[number]) return;
    bool first = true, placed = false;
    for (const Symbol *s = fn->type->members; s; s = s->next) {
        if (SegmentOf(s) != number || s->Has(SK_REGISTER_VAR)) continue;
        if (s->sclass == SC_TYPEDEF || s->sclass == SC_ECONST || s->sclass == SC_TAG) continue;
        // The RSEG line and the label wait for the first local that needs storage, so a segment
        // whose members are all filtered out stays unwritten and unmarked.
        if (first) {
            WriteRseg(number);
            WriteSrcText("?%s?%s:\n", fn->name, bit ? "BIT" : "BYTE");
            first = false;
        }
        // Locals of different blocks can share frame space, so offsets may go back. For offsets 0,
        // 2, 0 the first needs no ORG, the second gets ORG 2, and the third gets ORG 0 because
        // `placed` is then set.
        if ((s->sclass == SC_AUTO || s->sclass == SC_PARAM) && (s->offset != 0 || placed)) {
            WriteSrcText("\tORG  %d\n", s->offset);
            placed = true;
        }
        StorageLine(s, SrcNameOf(s->name));
    }
}

// A function's locals that lie in the module's segment `number` (its static locals; every local
// there when the segment was not written before), each under its own RSEG line; an automatic or
// parameter at its frame offset.
void WriteSrcStaticLocals(uint16_t number, const Symbol *fn) {
    // Read before the loop, because WriteRseg sets this very flag at the first local and would
    // otherwise turn the remaining locals into a statics-only pass.
    const bool staticOnly = SegmentWritten[number];
    uint8_t level = 0;
    bool placed = false;
    for (const Symbol *s = fn->type->members; s; s = s->next) {
        if (SegmentOf(s) != number || (staticOnly && s->sclass != SC_STATIC)) continue;
        if (TargetCore().ExtendedAddressing() && s->mspace == MS_CODE && s->HasDefinition()) continue;
        WriteRseg(number);
        // An ORG is considered only where the block level changes; further locals of the same
        // level simply follow each other by their DS sizes.
        if (s->level != level) {
            level = s->level;
            if ((s->sclass == SC_AUTO || s->sclass == SC_PARAM) && (s->offset != 0 || placed)) {
                WriteSrcText("\tORG  %d\n", s->offset);
                placed = true;
            }
        }
        if (!s->Has(SF_PLACED_CONST)) StorageLine(s, SrcNameOf(s->name));
    }
}

void WriteSrcDataSegment(uint16_t number) {
    const SegRec *seg = SegmentTable[number];
    // Functions come before the module's variables. Their locals can select other segments, which
    // is why the loop below compares CurrentSegment and does not rely on SegmentWritten alone.
    for (const Symbol *f = GlobalSymbols; f; f = f->next) {
        if (!IsFunction(f) || f->sclass == SC_EXTERN || !f->type) continue;
        WriteSrcFunctionLocals(LocalSegmentNumber(f->dataSeg), f, false);
        WriteSrcFunctionLocals(LocalSegmentNumber(f->bitSeg), f, true);
        WriteSrcStaticLocals(number, f);
    }
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        if (IsFunction(s) || s->sclass == SC_EXTERN || s->sclass == SC_TYPEDEF || s->sclass == SC_ABSBIT ||
            s->sclass == SC_SFR)
            continue;
        if (s->Has(SF_PLACED_CONST) || s->Has(SF_WRITTEN) || SegmentOf(s) != number) continue;
        const bool initialised = s->HasDefinition();
        // An object with initial values gets storage here only if it lives in RAM and its segment
        // is not of class CONST; its values then come from the ?C_INITSEG table.
        if (initialised && (!s->Has(SF_INITIALISED_RAM) || (seg->type & kSegClassMask) == ST_CONST)) continue;
        if (!SegmentWritten[number] || CurrentSegment != number) WriteRseg(number);
        StorageLine(s, SrcNameOf(s->name));
    }
}

bool IsCodeSegmentOfFunction(const SegRec *seg) {
    return seg->nameLength >= 4 && std::strncmp(seg->name, "?PR?", 4) == 0;
}

// A function's code segment that lies anywhere in a large code space (ECODE, INSEG).
bool IsFarCodeSegment(const SegRec *seg) {
    return IsCodeSegmentOfFunction(seg) &&
           (InContiguousRom() || (TargetCore().HasMxInstructions() && Opt.romModel == ROM_HUGE));
}

// Class and alignment codes of the extended form.
enum ExtClass : uint8_t {
    EC_NONE = 0,
    EC_XDATA = 1,
    EC_DATA = 2,
    EC_IDATA = 3,
    EC_BIT = 4,
    EC_CODE = 5,
    EC_ECODE = 6,
    EC_EDATA = 7,
    EC_HDATA = 8,
    EC_CONST = 11,
    EC_HCONST = 12,
    EC_XCONST = 16,
    EC_SDATA = 17
};
enum ExtAlign : uint8_t {
    EA_NONE = 0,
    EA_INPAGE = 2,
    EA_INBLOCK = 3,
    EA_INSEG = 4,
    EA_BITADDRESSABLE = 5,
    EA_CONST = 6,
    EA_EBITADDRESSABLE = 7
};

struct ExtSegClass {
    uint8_t cls;
    uint8_t align;
};

ExtSegClass SrcSegClass(const SegRec *seg) {
    // Tested before the class switch, because a function's far segment would otherwise be declared
    // as plain CODE.
    if (IsFarCodeSegment(seg)) return {EC_ECODE, EA_INSEG};
    switch (seg->type & kSegClassMask) {
    case ST_CODE: return {EC_CODE, seg->reloc == REL_INBLOCK ? EA_INBLOCK : EA_NONE};
    case ST_XDATA:
        if (seg->reloc == REL_INPAGE) return {Opt.sdata ? EC_SDATA : EC_XDATA, EA_INPAGE};
        return {EC_XDATA, EA_NONE};
    case ST_DATA: return {EC_DATA, seg->reloc == REL_BITADDRESSABLE ? EA_BITADDRESSABLE : EA_NONE};
    case ST_IDATA: return {EC_IDATA, EA_NONE};
    case ST_BIT: return {EC_BIT, EA_NONE};
    case ST_CONST: return {EC_CONST, EA_CONST};
    case ST_EDATA: return {EC_EDATA, EA_NONE};
    case ST_HDATA: return {EC_HDATA, EA_INSEG};
    case ST_XCONST: return {EC_XCONST, EA_NONE};
    case ST_FARCONST: return {EC_HCONST, EA_INSEG};
    default: return {EC_NONE, EA_NONE};
    }
}

const char *ExtClassName(uint8_t cls) {
    static const char *const names[] = {"",       "XDATA",  "DATA",   "IDATA", "BIT",    "CODE",
                                        "ECODE",  "EDATA",  "HDATA",  "PDATA", "EBIT",   "CONST",
                                        "HCONST", "NCONST", "NUMBER", "SROM",  "XCONST", "SDATA"};
    // A code beyond the table gives an empty name, so no read goes past its end.
    return cls < sizeof names / sizeof names[0] ? names[cls] : "";
}

const char *ExtAlignText(uint8_t align) {
    switch (align) {
    case EA_INPAGE: return " INPAGE";
    case EA_INBLOCK: return " INBLOCK";
    case EA_INSEG: return " INSEG";
    case EA_BITADDRESSABLE: return " BITADDRESSABLE";
    case EA_EBITADDRESSABLE: return " EBITADDRESSABLE";
    default: return "";
    }
}

void WriteExtendedSegDecl(const SegRec *seg) {
    const std::string name = SegmentName(seg);
    if (seg->reloc == omf51::kRelocAbsolute)
        return WriteSrcText("%-40s SEGMENT %s AT 0x%04X\n", name.c_str(), SegmentTypeName(seg->type), 0);
    const ExtSegClass c = SrcSegClass(seg);
    // A class the USERCLASS control renamed is written 'CLASS_NAME'.
    std::string cls = ExtClassName(c.cls);
    // A null result means the class was not renamed. With the user name FAST, class XDATA is
    // written as 'XDATA_FAST', quotes included.
    if (const char *user = omf2::UserClassName(c.cls)) cls = "'" + cls + "_" + user + "'";
    WriteSrcText("%-40s SEGMENT %s%s%s %s\n", name.c_str(), cls.c_str(), ExtAlignText(c.align), "",
                 (seg->type & kSegOverlayable) ? "OVERLAYABLE" : "");
}

} // namespace

// For an array, `size` is the element count, so the product runs down through the dimensions:
// `int[3][4]` with two-byte elements gives 3 * (4 * 2) = 24. A missing type, a function and a
// structure without members give 0. The result is held in 16 bits.
uint16_t DsCount(const TypeRec *type) {
    if (!type) return 0;
    if (IsArrayType(type)) return static_cast<uint16_t>(type->size * DsCount(type->base));
    if (IsStructOrUnion(type)) return type->members ? type->size : 0;
    if (IsFunctionKind(type->kind)) return 0;
    return type->size;
}

void WriteSrcControls(uint8_t modelFlags) {
    const CoreDescription core = TargetCore();
    // Cores with word registers take one combined control line and return; the $MODEL line and the
    // mode controls below belong to the other cores.
    if (core.HasWordRegisters()) {
        WriteSrcText("$%s%s", core.Mcs251Source() ? "MODSRC " : "MODBIN ", Opt.caseSetting ? "CASE " : "");
        if (Opt.intrFrame) WriteSrcText("%s", Opt.intrFrame == 4 ? "INTR4 " : "INTR2 ");
        WriteSrcText("\n");
        return;
    }
    if (InContiguousRom()) WriteSrcText("$MOD_CONT\n");
    if (core.Mode2pp()) WriteSrcText("$MODE2PP\n");
    if (core.Mode2Only()) WriteSrcText("$MODE2\n");
    if (core.Mx51Only()) WriteSrcText("$MOD_MX51\n");
    if (core.Mx51p()) WriteSrcText("$MOD_MX51P\n");
    const char *model = omf51::ModelName(Opt.modelNumber);
    if (!model) return ReportInternalError("WriteSrcControls");
    WriteSrcText("$MODEL(%s%s)\n", model, (modelFlags & omf51::kModelFloat) ? ",FLOAT" : "");
}

// The counterpart of the test in WriteSrcBitEquates: an absolute bit inside a BDATA variable is
// excluded here because its equate needs that variable to be declared.
bool IsSfrDeclaration(const Symbol *s) {
    return s->sclass == SC_SFR || (s->sclass == SC_ABSBIT && !s->Has(SATTR_BIT_IN_BDATA));
}

void WriteSrcSfrDecls() {
    bool named = false;
    // Writes the NAME line once, in front of the first declaration. $NOMOD51 turns off the
    // assembler's predefined 8051 register names, which would clash with the source's own
    // declarations, and so it goes out only when there are such declarations.
    auto moduleName = [&named] {
        if (named) return;
        named = true;
        if (!TargetCore().HasWordRegisters() && !TargetCore().HasMode2()) WriteSrcText("$NOMOD51\n");
        WriteSrcText("\nNAME\t%s\n\n", SrcNameOf(ModuleName.c_str()).c_str());
    };
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        if (!IsSfrDeclaration(s)) continue;
        moduleName();
        // In its SRC form like every reference to it in the code.
        const std::string name = SrcNameOf(s->name);
        if (s->sclass == SC_SFR) {
            const uint32_t address = SymbolAddress51(s);
            if (TargetCore().HasExtendedSfrs() && address >= 0x180)
                WriteSrcText("ESFR\t%s = 0%03XH\n", name.c_str(), address);
            else
                WriteSrcText("%s\tDATA\t0%02XH\n", name.c_str(), address);
        } else if (s->bitBase) {
            WriteSrcText(TargetCore().HasExtendedSfrs() ? "%s\tBIT\t0%03XH.%d\n" : "%s\tEQU\tEBIT 0%02XH.%d\n",
                         name.c_str(), s->bitBase, s->bitPos);
        } else {
            const uint32_t b = s->offset;
            // Up to kLowBitLimit the bit number is divided by 8, so 0x0A becomes 001H.2; above it
            // the byte address is the bit address with its low three bits cleared, so 0xD7 becomes
            // 0D0H.7.
            WriteSrcText("%s\tBIT\t0%02XH.%d\n", name.c_str(), b <= kLowBitLimit ? b >> 3 : b & 0xF8, b & 7);
        }
    }
    // Without any SFR or bit declaration the lambda never ran, and the module still needs its NAME
    // line.
    if (!named) WriteSrcText("\nNAME\t%s\n\n", SrcNameOf(ModuleName.c_str()).c_str());
}

void WriteSrcSegDecls() {
    for (uint16_t i = 1; i <= SegmentCount; ++i) {
        if (!HasSize(i)) continue;
        if (TargetCore().ExtendedAddressing()) {
            WriteExtendedSegDecl(SegmentTable[i]);
            continue;
        }
        const SegRec *seg = SegmentTable[i];
        const std::string name = SegmentName(seg);
        const int width = seg->nameLength <= kNarrowNameColumn ? 20 : 40;
        if (IsFarCodeSegment(seg)) {
            // A far code segment is declared as ECODE INSEG whatever its own relocation says, so
            // this test comes before the absolute and the general form.
            WriteSrcText("%-*s SEGMENT %s%s%s %s\n", width, name.c_str(), "ECODE", "", "", "INSEG");
            continue;
        }
        if (seg->reloc == omf51::kRelocAbsolute) {
            WriteSrcText("%-40s SEGMENT %s AT 0x%04X\n", name.c_str(), SegmentTypeName(seg->type), 0);
            continue;
        }
        const uint8_t cls = seg->type & kSegClassMask;
        WriteSrcText("%-*s SEGMENT %s%s%s %s\n", width, name.c_str(), SegmentTypeName(seg->type),
                     RelocationText(seg->reloc), (seg->type & kSegOverlayable) ? " OVERLAYABLE" : "",
                     cls == ST_HDATA || cls == ST_FARCONST ? "INSEG" : "");
    }
}

void WriteSrcExterns() {
    for (int i = 0; i < ExternalCount; ++i) {
        const ExtRec *e = Externals[i];
        WriteSrcText("\tEXTRN\t%s (%s)\n", SegmentTypeName(e->memType), SrcNameOf(e->name, e->nameLength).c_str());
    }
}

void WriteSrcPublics() {
    for (const PubNode *node : PublicsInOrder51()) {
        PublicPlace51 place;
        // A public for which no place is found gets no PUBLIC line.
        if (!PlaceOfPublic51(node, &place)) continue;
        WriteSrcText("\tPUBLIC\t%s\n", SrcNameOf(node->rec->name, node->rec->nameLength).c_str());
    }
}

void WriteSrcAbsVars() {
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        if (!s->Has(SA_AT) || IsFunction(s) || s->sclass == SC_EXTERN) continue;
        // Each variable opens its own absolute segment, since the addresses given in the source
        // need not follow one another.
        WriteSrcAbsSegment(static_cast<uint32_t>(s->absAddr), s->mspace, IsBitTyped(s));
        // In its SRC form like every reference to it (its PUBLIC line, the code).
        StorageLine(s, SrcNameOf(s->name));
    }
}

void WriteSrcDataSegments() {
    // Segment numbers start at 1, hence the extra element. WriteSrcConstants uses this vector too,
    // so this function has to run before it.
    SegmentWritten.assign(SegmentCount + 1u, false);
    for (uint16_t i = 1; i <= SegmentCount; ++i) {
        if (!HasSize(i) || (SegmentTable[i]->type & kSegClassMask) == ST_CODE) continue;
        CurrentSegment = 0;
        WriteSrcDataSegment(i);
        const SegRec *seg = SegmentTable[i];
        // The equates are written as positions within BDATA variables, so they follow the segment
        // that holds those variables.
        if ((seg->type & kSegClassMask) == ST_DATA && seg->reloc == REL_BITADDRESSABLE) WriteSrcBitEquates();
    }
}

void WriteSrcAbsBits() {
    for (const PubNode *node : PublicsInOrder51()) {
        const PubRec *p = node->rec;
        if (!IsAbsolutePublicBit(p)) continue;
        // The offset counts bits. Offset 13 gives byte 1 and bit 5; without extended addressing
        // kBitAreaBase is added to reach the byte's address in DATA.
        const uint32_t byte = p->offset / 8u + (TargetCore().ExtendedAddressing() ? 0 : kBitAreaBase);
        WriteSrcText("%s\tEQU\t0%02XH.%d\n", SrcNameOf(p->name, p->nameLength).c_str(), byte, p->offset & 7);
    }
}

void WriteSrcConstants() {
    if (HasSize(ConstSegment) && ConstInitFile) {
        SegmentWritten[ConstSegment] = true;
        WriteSrcText("\n\tRSEG  %s\n", SegmentName(SegmentTable[ConstSegment]).c_str());
        for (const StringLit *s = StringList; s; s = s->next)
            if (s->ownCopy) WriteSrcString(s, true);
        WriteSrcInitFile(ConstInitFile, InitFileMode::Constants, ConstSegment);
    }
    for (int slot : {SLOT_XCONST, SLOT_FAR_CONST}) {
        const SlotRec &placed = Slots[slot];
        if (!placed.first || !HasSize(placed.segment)) continue;
        // The far constant segment may have been opened already by the data sections; it is then
        // not written a second time.
        if (slot == SLOT_FAR_CONST && SegmentWritten[placed.segment]) continue;
        WriteSrcText("\n\tRSEG %s\n", SegmentName(SegmentTable[placed.segment]).c_str());
        for (Symbol *v = placed.first; v; v = v->constNext) {
            if (v->Has(SF_WRITTEN) || (slot == SLOT_FAR_CONST && v->Has(SF_INITIALISED_RAM))) continue;
            v->Set(SF_WRITTEN);
            if (v->HasDefinition()) {
                // These lists have their own order, so each object's records are reached by their
                // stored position and not by scanning the file from its start.
                std::fseek(ConstInitFile, static_cast<long>(v->InitFilePosition()), SEEK_SET);
                WriteSrcInitRecs(ConstInitFile, v, true);
            } else {
                WriteSrcText("%s:\n", SrcNameOf(v->name).c_str());
                // A constant without initial values still needs its space in ROM, which is filled
                // with one zero for each byte that DsCount reports.
                WriteItemLines(std::vector<std::string>(DsCount(v->type), "0"));
            }
        }
    }
    if (HasSize(InitSegment) && RamInitFile) {
        WriteSrcText("\n\tRSEG  %s\n", SegmentName(SegmentTable[InitSegment]).c_str());
        // The segment argument is not looked at in Table mode, so 0 serves as a filler.
        WriteSrcInitFile(RamInitFile, InitFileMode::Table, 0);
    }
}
