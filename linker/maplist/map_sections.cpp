/*
 * Turns the linker's finished tables (input files, segment list, memory maps, symbol dictionary)
 * into listing text. PrintLinkMap hands the map of each space to PrintMapRows, which picks the
 * entries of one bank and tracks the highest address reached so far to choose between a gap row,
 * an overlap mark and a plain row. The data map counts in bits, so that byte and bit segments
 * share one scale; the xdata and code maps count in bytes. Apart from the listing, the only state
 * changed here is the console echo, which PrintRunSummary turns on.
 */
#include "maplist/map_sections.h"

#include "base/controls.h"
#include "base/listing.h"
#include "base/messages.h"
#include "pass1/pass1.h"
#include "placement/placement.h"
#include "tables/core_tables.h"
#include "tables/symbol_dictionary.h"

namespace {

// A lower model number prints as SMALL, a higher one as LARGE.
constexpr int kModelCompact = 2;
constexpr int kFlagColumnWidth = 12;

// Indexed by the space bits of a segment's type. Every text is eight characters wide, as is
// "BANK%-4d", which takes its place for banked code.
const char *const kTypeColumn[] = {"CODE    ", "XDATA   ", "DATA    ", "IDATA   ",
                                   "BIT     ", "NUMBER  ", "REG     ", "ILLEGAL "};
constexpr int kTypeRegister = 6;
constexpr int kTypeIllegal = 7;
const char *const kRelocationColumn[] = {"ABSOLUTE     ", "UNIT         ", "BIT_ADDR     ", "INPAGE       ",
                                         "INBLOCK      ", "PAGE         ", "             ", "ILLEGAL      "};
constexpr int kRelocationIllegal = 7;

const char *Header() {
    return "            TYPE    BASE      LENGTH    RELOCATION   SEGMENT NAME\n"
           "            -----------------------------------------------------\n";
}

// The opening quote is part of the stored name. The length is tested first, so both characters
// read here exist.
bool IsRegisterBankSegment(const SegmentRec *seg) {
    return seg->nameLength >= 3 && seg->name[0] == '"' && seg->name[1] == 'R';
}

void PrintSegmentRow(const SegmentRec *seg) {
    uint8_t space = seg->type & kTypeSpaceMask;
    // The register bank test comes first, because such a segment would otherwise print under its
    // own space. A segment's bank is stored one higher than shown: 0 means no bank, 1 prints as
    // BANK0.
    if (IsRegisterBankSegment(seg))
        ListOut(kTypeColumn[kTypeRegister]);
    else if (space == kSpaceCode && seg->bank != 0)
        ListPrint("BANK%-4d", seg->bank - 1);
    else
        ListOut(kTypeColumn[space <= kSpaceBit ? space : kTypeIllegal]);
    uint32_t length = seg->Length();
    // Base and length of a bit segment are in bits. The base counts from the start of the bit area
    // and is moved to the data memory scale; the length is a plain count and is not moved.
    if (space == kSpaceBit) {
        ListBitAddress(static_cast<uint16_t>(seg->base + kBitAreaStart));
        ListSpaces(3);
        ListBitAddress(static_cast<uint16_t>(length));
        ListSpaces(3);
    } else {
        ListPrint("%04XH", seg->base);
        // A full 64 KB needs five hex digits, so this text has one blank less in front; both forms
        // are 15 characters wide.
        if (length == kSpaceLimit)
            ListOut("    10000H     ");
        else
            ListPrint("     %04XH     ", length);
    }
    ListOut(kRelocationColumn[seg->relocation < kRelocationIllegal ? seg->relocation : kRelocationIllegal]);
    ListPrint("%s\n", seg->name);
}

void PrintGapRow(uint32_t from, uint32_t to, bool dataScale) {
    ListSpaces(20);
    // The ends of a data gap are in bits. With eight bits to a byte, a gap from 256 to 272 prints
    // in bytes as 0020H with length 0002H, while 256 to 259 does not end on a byte boundary and
    // keeps the bit notation.
    if (dataScale && (from % kBitsPerByte || to % kBitsPerByte)) {
        ListBitAddress(static_cast<uint16_t>(from));
        ListSpaces(3);
        ListBitAddress(static_cast<uint16_t>(to - from));
    } else {
        if (dataScale) from /= kBitsPerByte, to /= kBitsPerByte;
        ListPrint("%04XH     %04XH  ", from, to - from);
    }
    ListOut("                *** GAP ***\n");
}

// Gaps come out right only with entries in ascending start order. For segments at 0-10, 5-8 and
// 20-30 (ends exclusive) the second is marked as overlap and leaves `highest` at 10, so a gap row
// for 10-20 precedes the third.
void PrintMapRows(const MemoryMap &map, int bank, bool dataScale) {
    uint32_t highest = 0;
    bool printed = false;
    for (const MapEntry &e : map.entries) {
        if (e.bank != bank || e.segment->ClassNumber() == kClassErroneous) continue;
        // The bank heading waits for the bank's first row, so a bank without segments leaves
        // nothing in the listing.
        if (!printed && bank != 0) {
            int k = bank - 1;
            if (k < 10)
                ListPrint("\n            * * * * * * *   C O D E   B A N K   %d   * * * * * * *\n", k);
            else
                ListPrint("\n            * * * * * * *  C O D E   B A N K   %d %d  * * * * * * *\n", k / 10, k % 10);
        }
        // `highest` starts at 0 on each call, so free space below the first segment is also shown
        // as a gap.
        if (highest < e.start) PrintGapRow(highest, e.start, dataScale);
        if (e.exempt)
            ListOut("*PScO IRQ * ");
        else if (e.start < highest && printed)
            ListOut("* OVERLAP * ");
        else
            ListSpaces(kFlagColumnWidth);
        // An exempt entry does not raise the limit, so later segments at the same addresses are
        // not marked as overlaps of it.
        if (!e.exempt && e.End() > highest) highest = e.End();
        PrintSegmentRow(e.segment);
        printed = true;
    }
}

// The first test takes a whole range of class numbers, so a class inserted into that range would
// also drop out of the program size.
bool IsOverlaidMember(uint8_t cls) {
    return (cls >= kClassOverlaidData && cls <= kClassOverlaidIdata) || cls == kClassOverlaidXdata ||
           cls == kClassOverlaidPdata;
}

} // namespace

void PrintInputModules() {
    if (P1.cModule || P1.plmModule) {
        ListOut("\nMEMORY MODEL: ");
        ListOut(P1.memoryModel < kModelCompact ? "SMALL" : P1.memoryModel == kModelCompact ? "COMPACT" : "LARGE");
        if (P1.plmModule) ListOut(" (PL/M-51)");
        if (P1.floatingPoint) ListOut(" WITH FLOATING POINT ARITHMETIC");
        ListOut("\n\n");
    }
    bool any = false;
    ListOut("\nINPUT MODULES INCLUDED:\n");
    for (const InputFileRec *f = Core.inputFiles; f; f = f->next)
        for (const ModuleRec *m = f->modules; m; m = m->next)
            if (m->state == kModuleIncluded) {
                ListPrint("  %s (%s)\n", f->name, m->name);
                any = true;
            }
    // Checked after the walk, so the heading is already in the listing when the error is raised.
    if (!any) FatalError(kFatalNoModule);
    ListOut("\n\n");
}

void PrintLinkMap() {
    if (!Ctl.map) return;
    ListPrint("LINK MAP OF MODULE:  %s (%s)\n\n\n", Ctl.outputName.c_str(), Ctl.outputModuleName.c_str());
    ListOut(Header());
    if (!DataMap.entries.empty()) {
        ListOut("\n            * * * * * * *   D A T A   M E M O R Y   * * * * * * *\n");
        PrintMapRows(DataMap, 0, true);
    }
    if (!XdataMap.entries.empty()) {
        ListOut("\n            * * * * * * *  X D A T A   M E M O R Y  * * * * * * *\n");
        PrintMapRows(XdataMap, 0, false);
    }
    if (!CodeMap.entries.empty()) {
        ListOut("\n            * * * * * * *   C O D E   M E M O R Y   * * * * * * *\n");
        PrintMapRows(CodeMap, 0, false);
        // Unbanked code has been printed just above as bank 0; the remaining indexes follow, each
        // one higher than the bank number in its heading.
        if (Ctl.banking)
            for (int bank = 1; bank < kBankIndexCount; ++bank) PrintMapRows(CodeMap, bank, false);
    }
}

void PrintUnresolvedExternals() {
    bool first = true;
    for (int i = 0; i < SymbolDictionary.count; ++i) {
        const SymbolRec *sym = SymbolDictionary.entries[i];
        // Symbols of the ignored type are left to PrintIgnoredNames, even while their state is
        // still external.
        if (sym->state != kSymbolExternal || sym->type == kSymbolTypeIgnored) continue;
        if (first) ListOut("\n\n\nUNRESOLVED EXTERNAL SYMBOLS:");
        first = false;
        ListPrint("\n   %s", sym->name);
    }
    if (!first) ListOut("\n");
}

void PrintIgnoredNames() {
    // The two Core fields only decide whether a heading appears; the names themselves are found by
    // walking the tables again.
    if (Core.ignoredSegments) {
        ListOut("\n\n\nIGNORED SEGMENTS:");
        for (const SegmentRec *s = Core.segments; s; s = s->next)
            if (s->ClassNumber() == kClassErroneous) ListPrint("\n   %s", s->name);
        ListOut("\n");
    }
    if (Core.ignoredSymbols) {
        ListOut("\n\n\nIGNORED SYMBOLS:");
        for (int i = 0; i < SymbolDictionary.count; ++i) {
            const SymbolRec *sym = SymbolDictionary.entries[i];
            if (sym->type == kSymbolTypeIgnored) ListPrint("\n   %s", sym->name);
        }
        ListOut("\n");
    }
}

void PrintRunSummary() {
    // Data is summed in bits so that bit segments can be added exactly: 3 bytes and 5 bits make 29
    // and print as 3.5.
    uint32_t dataBits = 0, xdata = 0, code = 0;
    for (const SegmentRec *s = Core.segments; s; s = s->next) {
        if (IsOverlaidMember(s->ClassNumber())) continue;
        uint32_t length = s->Length();
        switch (s->type & kTypeSpaceMask) {
        case kSpaceCode: code += length; break;
        case kSpaceXdata: xdata += length; break;
        case kSpaceData:
        case kSpaceIdata: dataBits += length * kBitsPerByte; break;
        case kSpaceBit: dataBits += length; break;
        default: break;
        }
    }
    // Echo goes on before the first summary line and stays on when the function returns.
    SetListingEcho(true);
    if (Core.retranslation & kRetranslationRequired) ListOut("\n*** APPLICATION REQUIRES RE-TRANSLATIONS! ***\n");
    ListPrint("\nProgram Size: data=%u.%u xdata=%u code=%u", dataBits / kBitsPerByte, dataBits % kBitsPerByte, xdata,
              code);
    ListPrint("\nLINK/LOCATE RUN COMPLETE.  %u WARNING(S),  %u ERROR(S)\n", WarningCount, ErrorCount);
}
