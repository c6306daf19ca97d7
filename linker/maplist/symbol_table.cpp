/*
 * Prints the name sections of the listing and writes two text files from the same tables.
 * PrintSymbolRow is called once per row and keeps SymbolTableStarted between calls, so
 * ResetSymbolTable must come before the table of another run. The mask and cross-reference
 * sections walk SymbolDictionary, size their name column from its longest name, and set a
 * continuation indent that they clear again at the end. Both files go through SideFile, which
 * collects lines in a buffer and needs Finish to write out the rest and close.
 */
#include "maplist/symbol_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "base/controls.h"
#include "base/listing.h"
#include "base/messages.h"
#include "base/output_files.h"
#include "placement/placement.h"
#include "tables/core_tables.h"
#include "tables/symbol_dictionary.h"

namespace {

// Has 16 entries, one for each value that kTypeLetterMask lets through, so a masked type cannot
// index past the end.
const char kTypeLetters[] = "CXDIBN--Cxpi----";
constexpr uint8_t kTypeLetterMask = 0x0F;
// Only the low three bits decide whether a value is a bit address, so types 4 and 12 both count as
// bits.
constexpr uint8_t kBitValueMask = 0x07;
constexpr uint8_t kBitValue = 4;
constexpr int kSingleDigitBanks = 10;
// Index of the last entry of kRowKindText. Kinds 12 to 19 have no text and end in the internal
// fatal error.
constexpr uint8_t kLastRowKindText = 11;
const char *const kRowKindText[] = {"SYMBOL ", "PUBLIC ", "SEGMENT", "LINE#  ", "MODULE ", "DO     ",
                                    "PROC   ", "ENDMOD ", "ENDDO  ", "ENDPROC", "SCOPE  ", "SCOPE  "};

constexpr uint16_t kNoMask = 0;
constexpr int kMaskColumnMin = 13, kMaskColumnMax = 43, kMaskColumnExtra = 5;
const char kMaskTitle[] = "FUNCTION . . . . . . . . . . . . . . . . . ";
const char kDotLeader[] = " . . . . . . . . . . . . . . . . . . . . . ";
const char kNameTitle[] = "NAME . . . . . . . . . . . . . . . . . . . ";
constexpr int kXrefLongName = 40, kXrefColumnMin = 11, kXrefColumnMax = 43, kXrefColumnExtra = 3;
constexpr int kXrefUsageWidth = 9;
const char *const kUsageText[] = {"CODE;    ", "XDATA;   ", "DATA;    ", "IDATA;   ", "BIT;     ", "NUMB;    "};

bool SymbolTableStarted = false; // the symbol table's title is printed
constexpr uint8_t kUsageTypes = 6;

// The dot leader from column `from` up to column `to`.
void PrintDotLeader(int from, int to) {
    // The leader is cut at the offset equal to its column, so the dots of all rows stand under
    // each other whatever the name's length. A name of 4 characters in a column of 13 gets the 9
    // characters from offset 4. A name that fills the column gets none.
    if (from < to) ListPrint("%.*s", to - from, kDotLeader + from);
}

void PrintUsage(const SymbolRec *sym) {
    // A bank takes precedence over the memory type. The word is built first so that the padding
    // applies to all of it: "BANK3;" is followed by three blanks to fill nine columns.
    if (sym->segment && sym->segment->bank != 0) {
        char bank[16];
        std::snprintf(bank, sizeof bank, "BANK%d;", sym->segment->bank - 1);
        ListPrint("%-*s", kXrefUsageWidth, bank);
    } else {
        ListOut(sym->type < kUsageTypes ? kUsageText[sym->type] : "ILLEGAL  ");
    }
}

// Zero and the undetermined value both mean that there is no mask to report. The listing and the
// register file share this test and so name the same functions.
bool HasMask(const SymbolRec *sym) {
    return sym->registerMask != kNoMask && sym->registerMask != kRegisterMaskUndetermined;
}

// A side file written line by line through one bounded buffer; a line never exceeds it.
class SideFile {
  public:
    SideFile(OutputKind kind, const std::string &name) : name_(name) {
        fd_ = BeginOutput(kind, name);
        if (fd_ < 0) Fail(kIoCannotCreate);
    }
    // Appends one formatted line and CR LF; a line longer than the buffer is cut.
    void Line(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        char line[kLineLimit];
        va_list args;
        va_start(args, format);
        // The size passed leaves room for CR LF: at most 509 characters and a zero are stored.
        int n = std::vsnprintf(line, sizeof line - 2, format, args);
        va_end(args);
        // vsnprintf returns the length of the uncut text, so it is limited to the 509 characters
        // really stored. CR then overwrites the closing zero, and the longest line is 511 bytes. A
        // formatting error gives an empty line.
        size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - 3);
        line[length++] = '\r';
        line[length++] = '\n';
        Append(line, length);
    }
    // The file is complete; the main program puts it in place with the run's other outputs.
    void Finish() {
        // The flush must come first, as it still needs fd_. After that fd_ is cleared before the
        // close, so that Fail does not close the same descriptor a second time.
        Flush();
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) Fail(kIoWriteFailed);
    }

  private:
    static constexpr size_t kLineLimit = 512; // a 255-character name and its fields fit
    static constexpr size_t kBufferSize = 8192;

    void Append(const char *text, size_t n) {
        // A line is at most 511 bytes, so it fits once the buffer has been emptied.
        if (fill_ + n > kBufferSize) Flush();
        std::memcpy(buffer_ + fill_, text, n);
        fill_ += n;
    }
    void Flush() {
        size_t done = 0;
        // write may accept only part of the data, so the loop goes on from `done`. An interrupted
        // call is repeated; a result of 0 counts as failure, since the loop would otherwise never
        // end.
        while (done < fill_) {
            ssize_t w = ::write(fd_, buffer_ + done, fill_ - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) Fail(kIoWriteFailed);
            done += static_cast<size_t>(w);
        }
        fill_ = 0;
    }
    // Does not return, and callers depend on that: Flush adds w as an unsigned number right after
    // its check.
    [[noreturn]] void Fail(uint8_t ioError) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        MsgContext.ioError = ioError;
        MsgContext.currentName = name_;
        FatalError(kFatalWorkFileIo);
    }

    std::string name_;
    int fd_ = -1;
    char buffer_[kBufferSize];
    size_t fill_ = 0;
};

// A value of the symbol file: "%04X " or, on the bit scale, the byte and the bit.
void FormatValue(char *out, size_t size, uint16_t value, bool bit) {
    // The value counts bits from the start of the bit area. With eight bits to a byte, a scaled
    // value of 259 prints as 0020.3.
    if (bit) {
        unsigned scaled = value + kBitAreaStart;
        std::snprintf(out, size, "%04X.%u ", scaled / kBitsPerByte, scaled % kBitsPerByte);
    } else {
        std::snprintf(out, size, "%04X ", value);
    }
}

} // namespace

void PrintSymbolRow(const SymbolRow &row) {
    if (!SymbolTableStarted) {
        SymbolTableStarted = true;
        ListPrint("\n\n\nSYMBOL TABLE OF MODULE:  %s (%s)\n\n  VALUE           TYPE          NAME\n"
                  "  ----------------------------------\n",
                  Ctl.outputName.c_str(), Ctl.outputModuleName.c_str());
    }
    // Debug item rows show an address; module, block and procedure rows have none and get dashes
    // in that column.
    if (row.kind < kRowModule) {
        if (row.bankPrefix == 0) {
            ListPrint("  %c:", kTypeLetters[row.type & kTypeLetterMask]);
        } else {
            // A prefix of 18 means bank 2 and prints as " C2:", bank 12 prints as "C12:"; both are
            // as wide as the type letter form above.
            int bank = row.bankPrefix - kBankPrefixBase;
            ListPrint(bank < kSingleDigitBanks ? " C%d:" : "C%d:", bank);
        }
        if ((row.type & kBitValueMask) == kBitValue)
            ListBitAddress(static_cast<uint16_t>(row.value + kBitAreaStart));
        else
            ListPrint("%04XH  ", row.value);
    } else {
        if (row.kind == kRowModule || row.kind >= kRowBankedProcedure) ListOut("\n");
        ListOut("  -------  ");
    }
    // The bank is carried in the kind itself: kind 23 is a procedure in bank 3. This test must
    // precede the table lookup, which ends at kLastRowKindText.
    if (row.kind >= kRowBankedProcedure)
        ListPrint("       PROC BANK=%-2d  ", row.kind - kRowBankedProcedure);
    else if (row.kind <= kLastRowKindText)
        ListPrint("       %s       ", kRowKindText[row.kind]);
    else
        FatalError(kFatalInternal);
    // Line rows do not touch the name, so it may be null for them. For the others, name + 1 steps
    // over the length byte, and printing relies on the closing zero.
    if (row.kind == kRowLine)
        ListPrint("%d\n", row.line);
    else
        ListPrint("%s\n", reinterpret_cast<const char *>(row.name + 1));
}

void PrintRegisterMasks() {
    if (Ctl.regFileName.empty()) return;
    ListOut("\n\n\nFUNCTION REGISTER MASKS\n\n\n");
    // The longest name is rounded down to an even number before the extra is added, then held
    // between 13 and 43: 20 and 21 both give 25, 60 gives 43.
    int w = (SymbolDictionary.longestName & ~1) + kMaskColumnExtra;
    w = std::max(kMaskColumnMin, std::min(kMaskColumnMax, w));
    SetContinuationIndent(w);
    ListPrint("%.*s", w, kMaskTitle);
    ListOut("REG MASK\n--------");
    ListDashes(w);
    ListOut("\n\n");
    for (int i = 0; i < SymbolDictionary.count; ++i) {
        const SymbolRec *sym = SymbolDictionary.entries[i];
        if (!HasMask(sym)) continue;
        ListPrint("%s", sym->name);
        PrintDotLeader(sym->nameLength, w);
        ListPrint("@%#06x\n", sym->registerMask);
    }
    bool first = true;
    for (InputFileRec *f = Core.inputFiles; f; f = f->next) {
        for (ModuleRec *m = f->modules; m; m = m->next) {
            // Only included modules with notes are listed, and the title waits for the first of
            // them.
            if (m->state != kModuleIncluded || !m->notes) continue;
            if (first)
                ListOut("\n\n\nRE-TRANSLATION LIST FOR OPTIMAL REGISTER MASKS\n\n\nMESSAGE                         "
                        "MODULE\n   INFORMATION\n--------------------------------------\n");
            first = false;
            // REQUIRED or SUGGESTED comes from the flags of the whole input file, whereas each
            // note below is worded by its own kind.
            ListPrint("\n** RE-TRANSLATION %s  %s (%s)\n",
                      f->retranslation & kRetranslationRequired ? "REQUIRED ** " : "SUGGESTED **", f->name, m->name);
            for (const RetranslationNote *n = m->notes; n; n = n->next)
                ListPrint("   REG MASK (@%#06x) IS TOO %s FOR FUNCTION '%s'\n", n->assumedMask,
                          n->kind == kRetranslationKindRequired ? "OPTIMISTIC" : "PESSIMISTIC", n->symbol->name);
        }
    }
    // Without this the indent would also apply to the sections printed afterwards.
    SetContinuationIndent(0);
}

void PrintCrossReference() {
    ListOut("\n\n\nINTER-MODULE CROSS-REFERENCE LISTING\n------------------------------------\n\n\n");
    int longest = SymbolDictionary.longestName;
    // A longest name of 5 gives the minimum of 11, one of 21 gives 23, and from 40 on the column
    // stays at 43.
    int w = longest < kXrefLongName ? std::max(kXrefColumnMin, (longest & ~1) + kXrefColumnExtra) : kXrefColumnMax;
    // Continued lines start below the module names, past both the name and the usage columns.
    SetContinuationIndent(w + kXrefUsageWidth);
    ListPrint("%.*s", w, kNameTitle);
    ListOut("USAGE    MODULE NAMES\n---------------------");
    ListDashes(w);
    ListOut("\n\n");
    std::vector<const ModuleRec *> referring;
    for (int i = 0; i < SymbolDictionary.count; ++i) {
        const SymbolRec *sym = SymbolDictionary.entries[i];
        // Names that begin with '?' appear only when generated symbols are asked for. The length
        // is tested before the first character is read.
        if (!Ctl.xrefGenerated && (sym->nameLength == 0 || sym->name[0] == '?')) continue;
        if (!Ctl.xrefLibraries && sym->fromLibrary) continue;
        PrintDotLeader(ListTreeName(sym->name, sym->nameLength), w);
        PrintUsage(sym);
        // The symbol's slots start with the defining module, followed by referringModules entries
        // for the modules that refer to it. An empty first slot means unresolved, unless the
        // symbol is public and so was defined without a module.
        ModuleRec *const *slots = CrossReferenceSlots + sym->crossReferenceIndex;
        if (slots[0])
            ListPrint("%s  ", slots[0]->name);
        else if (sym->state != kSymbolPublic)
            ListOut("** UNRESOLVED **  ");
        else
            ListOut("** FEN GENERATED **  ");
        // The slots are copied because sorting them in place would reorder the shared table. One
        // module can occur repeatedly, hence the removal of equal neighbours after the sort.
        referring.assign(slots + 1, slots + 1 + sym->referringModules);
        std::sort(referring.begin(), referring.end(),
                  [](const ModuleRec *a, const ModuleRec *b) { return std::strcmp(a->name, b->name) < 0; });
        referring.erase(std::unique(referring.begin(), referring.end()), referring.end());
        for (const ModuleRec *m : referring) ListPrint("%s  ", m->name);
        ListOut("\n");
    }
    SetContinuationIndent(0);
}

void WriteRegFile() {
    SideFile file(OutputKind::RegFile, Ctl.regFileName);
    for (int i = 0; i < SymbolDictionary.count; ++i) {
        const SymbolRec *sym = SymbolDictionary.entries[i];
        if (HasMask(sym)) file.Line("%04X  %s", sym->registerMask, sym->name);
    }
    file.Finish();
}

void WriteGdFile() {
    SideFile file(OutputKind::SymbolFile, Ctl.gdFileName);
    // Each module's segments, in segment-list order, found in one walk.
    std::unordered_map<const ModuleRec *, std::vector<const SegmentRec *>> byModule;
    // Segments without a defining module are left out of the file. Grouping them once avoids
    // walking the whole segment list again for each module.
    for (const SegmentRec *s = Core.segments; s; s = s->next)
        if (s->definer) byModule[s->definer].push_back(s);
    // Each of these texts ends in a blank of its own, so the formats below join them without one.
    char address[32], length[32], value[32];
    for (InputFileRec *f = Core.inputFiles; f; f = f->next) {
        for (ModuleRec *m = f->modules; m; m = m->next) {
            file.Line("M %s(%s)", f->name, m->name);
            auto it = byModule.find(m);
            // A module without segments still has its M line, written just before.
            if (it == byModule.end()) continue;
            for (const SegmentRec *s : it->second) {
                bool bit = (s->type & kTypeSpaceMask) == kSpaceBit;
                bool banked = s->bank != 0;
                // This is -1 for a segment outside the banks and is used only where `banked`
                // holds.
                int bank = s->bank - 1;
                FormatValue(address, sizeof address, s->base, bit);
                // Only four hex digits are kept, so a segment of 10000H bytes shows a length of
                // 0000.
                std::snprintf(length, sizeof length, "%04X ", static_cast<unsigned>(s->Length() & 0xFFFF));
                const char *name = s->relocation == kRelocAbsolute ? "<ABS>" : s->name;
                if (banked)
                    file.Line("S %s %d %s%s%d", name, s->type & kTypeLetterMask, address, length, bank);
                else
                    file.Line("S %s %d %s%s", name, s->type & kTypeLetterMask, address, length);
                for (const SymbolRec *p = s->publics; p; p = p->next) {
                    if (p->type == kSymbolTypeIgnored) continue;
                    // The public's own type chooses the notation, not the type of the segment it
                    // belongs to.
                    FormatValue(value, sizeof value, p->Value(), p->type == kSpaceBit);
                    if (banked)
                        file.Line("%d %s %d%s%d", p->type, p->name, bank, value, bank);
                    else
                        file.Line("%d %s %s", p->type, p->name, value);
                }
            }
        }
    }
    file.Finish();
}

void ResetSymbolTable() { SymbolTableStarted = false; }
