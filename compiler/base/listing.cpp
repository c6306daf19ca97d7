/*
 * Writes the paged listing file. Texts enter through ListText, which splits them at the page
 * width; ListWrite expands tabs and tracks the column, WriteOut gathers the result in OutBuffer,
 * and FlushListing hands it to the file. CountLine counts the lines and starts a new page when its
 * counter wraps. Until StartListing has run, diagnostics and source lines wait in Pending and are
 * replayed behind the module header. CloseListing commits the finished file, while
 * CloseListingAfterFatal ends it without raising a second fatal error.
 */
#include "base/listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/records.h"
#include "base/run_info.h"
#include "base/source_position.h"
#include "base/work_files.h"

bool EjectRequest = false;
bool ListingStarted = false;

namespace {

constexpr size_t kOutBufferSize = 4096;
constexpr size_t kOutFlushLimit = 4094;
constexpr int kSourcePrefixWidth = 14;

FILE *ListingFile = nullptr;
char *OutBuffer = nullptr;
size_t OutFill = 0;
// Lines used on the current page, the heading included; wraps to 0 at Opt.pageLength. A page
// holding just its heading and two blank lines stands at 3, the value PageBreak and the eject
// tests compare with.
unsigned LineCounter = 0;
unsigned PageNumber = 1;
char Heading[134];
int PrefixWidth = 0;
int Column = 0;
int ContinuationIndent = kSourcePrefixWidth;
bool Closing = false;

struct PendingText {
    std::string text;
    bool pageBreak;
};
std::vector<PendingText> Pending;

void WriteOut(const char *data, size_t length) {
    // Flushing first keeps the order when a text over the limit then goes straight to the file.
    if (OutFill + length > kOutFlushLimit) FlushListing();
    if (length > kOutFlushLimit) {
        if (std::fwrite(data, 1, length, ListingFile) != length) ReportFatal(ListingName.c_str(), 0, FT_WRITE);
        return;
    }
    std::memcpy(OutBuffer + OutFill, data, length);
    OutFill += length;
}

// Copies the text with tabs expanded (stops counted from the prefix width on) and writes it.
void ListWrite(const char *text, size_t length) {
    char line[kOutFlushLimit];
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        // Keeps at least 16 places free for the next step, since a tab writes its blanks without a
        // further check.
        if (n + 16 >= sizeof line) {
            WriteOut(line, n);
            n = 0;
        }
        if (c == '\t') {
            // With a prefix of 14 and tabs of 8, a tab at column 17 counts from 3 and gives 5
            // blanks, ending at column 22, which is stop 8 of the source text.
            int from = Column >= PrefixWidth ? Column - PrefixWidth : Column;
            int spaces = Opt.tabWidth - from % Opt.tabWidth;
            for (int k = 0; k < spaces; ++k) line[n++] = ' ';
            Column += spaces;
            continue;
        }
        line[n++] = c;
        if (c == '\n' || c == '\f' || c == '\r')
            Column = 0;
        else
            ++Column;
    }
    WriteOut(line, n);
}

// With a page length of 65 the counter goes from 64 to 0, and PageBreak brings it to 3 again. The
// length must exceed 3, or the blank lines behind the heading would wrap it once more and recurse
// without end. While Closing is set, the counter wraps without a new page.
void CountLine() {
    LineCounter = (LineCounter + 1) % Opt.pageLength;
    if (LineCounter == 0 && !Closing) PageBreak();
}

// At the default width of 120 the left text is cut at 91 characters, the date starts at column 91,
// the time at 102 and PAGE at 111; NewPage fills the number into the last 4 columns.
void BuildHeading() {
    std::memset(Heading, ' ', sizeof Heading);
    std::string left = std::string(ProductLine) + " V" + FileVersion + "  " + ModuleName;
    int w = Opt.pageWidth;
    std::memcpy(Heading, left.data(), std::min<size_t>(left.size(), static_cast<size_t>(w - 29)));
    std::memcpy(Heading + w - 29, RunDate, std::min<size_t>(std::strlen(RunDate), 10));
    std::memcpy(Heading + w - 18, RunTime, std::min<size_t>(std::strlen(RunTime), 8));
    std::memcpy(Heading + w - 9, "PAGE", 4);
}

void WriteModuleHeader() {
    SkipListingLines(1);
    std::string text = std::string(ProductLine) + " V" + FileVersion + ", COMPILATION OF MODULE " + ModuleName + "\n";
    ListText(text.c_str());
    if (Opt.objectFile)
        text = std::string("OBJECT MODULE PLACED IN ") + ObjectName + "\n";
    else
        text = "NO OBJECT MODULE REQUESTED\n";
    ListText(text.c_str());
    // Aligns the continuation lines of a long invocation with the text behind "COMPILER INVOKED
    // BY: ", which is 21 characters long.
    ContinuationIndent = 21;
    text = std::string("COMPILER INVOKED BY: ") + InvocationRecord + "\n";
    ListText(text.c_str());
    SkipListingLines(1);
    ListText("line level    source\n");
    SkipListingLines(1);
    ContinuationIndent = kSourcePrefixWidth;
}

void ListPending(const char *text, bool pageBreak) {
    ListText(text);
    if (pageBreak && LineCounter > 3) PageBreak();
}

} // namespace

void NewPage() {
    if (!Opt.print) return;
    if (PageNumber >= 2) ListWrite("\f", 1);
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%u", PageNumber);
    std::memset(Heading + Opt.pageWidth - 4, ' ', 4);
    std::memcpy(Heading + Opt.pageWidth - 4, digits, static_cast<size_t>(n));
    ++PageNumber;
    ListWrite(Heading, Opt.pageWidth);
    ListWrite("\n", 1);
    LineCounter = 1;
}

void PageBreak() {
    // A page with nothing below its heading is reused, so page breaks in a row leave no empty
    // pages.
    if (LineCounter == 3) return;
    NewPage();
    SkipListingLines(2);
}

void SkipListingLines(int n) {
    if (!Opt.print || !ListingFile) return;
    for (int i = 0; i < n; ++i) {
        ListWrite("\n", 1);
        CountLine();
    }
}

void ListText(const char *text) {
    if (!Opt.print || !ListingFile) return;
    size_t len = std::strlen(text);
    size_t w = Opt.pageWidth;
    // The extra 1 is for the line break. At width 120 a line of 250 characters becomes pieces of
    // 120, 120 and 10, the last two behind the indent, which comes on top of the width.
    if (len <= w + 1) {
        ListWrite(text, len);
        for (size_t i = 0; i < len; ++i)
            if (text[i] == '\n') CountLine();
        return;
    }
    // Cut the content into pieces of the page width; each continues behind the indent and '-'.
    size_t content = (text[len - 1] == '\n') ? len - 1 : len;
    for (size_t pos = 0; pos < content; pos += w) {
        if (pos > 0) {
            std::string prefix(static_cast<size_t>(ContinuationIndent), ' ');
            prefix.back() = '-';
            Column = 0;
            ListWrite(prefix.data(), prefix.size());
        }
        ListWrite(text + pos, std::min(w, content - pos));
        ListWrite("\n", 1);
        CountLine();
    }
}

void StartListing() {
    // Set even without PRINT: queued and later texts then reach ListText, which drops them,
    // instead of piling up in Pending.
    ListingStarted = true;
    if (Opt.print) {
        OutBuffer = static_cast<char *>(AllocOrFail(kOutBufferSize));
        ListingFile = OpenOutputBeside(OUT_LISTING, ListingName, "w");
        if (!ListingFile) ReportFatal(ListingName.c_str(), 0, FT_CREATE);
        BuildHeading();
        NewPage();
        WriteModuleHeader();
    }
    std::vector<PendingText> queued;
    queued.swap(Pending);
    for (const PendingText &p : queued) ListPending(p.text.c_str(), p.pageBreak);
}

void ListingWrite(const char *text) {
    if (ListingStarted)
        ListText(text);
    else
        Pending.push_back({text, false});
}

// Writes the buffer directly, because FlushListing answers a failure with ReportFatal, which is
// the caller here.
void CloseListingAfterFatal(const char *report, bool keepListing) {
    if (!ListingFile) return;
    if (keepListing) {
        // What the buffer holds comes before the report; a failure keeps the earlier listing.
        bool written =
            std::fwrite(OutBuffer, 1, OutFill, ListingFile) == OutFill && std::fputs(report, ListingFile) >= 0;
        OutFill = 0;
        if (written && CommitOutput(OUT_LISTING, ListingFile, ListingName) == OutputCommit::Done) return;
    }
    DiscardOutput(OUT_LISTING, ListingFile);
}

void ListSourceLine(const char *line) {
    // Taken before the filter below, so a line that is not listed also uses up the request.
    bool eject = EjectRequest;
    EjectRequest = false;
    bool fromInclude = IncludeDepth >= 2;
    if (!Opt.list || !Opt.print || (fromInclude && !Opt.listInclude) || (!ActiveLine && !Opt.cond)) return;
    // Line number (at least 4 columns), block level (2), include mark "=n" (2), 2 blanks between.
    // A line of an inactive group shows only the include mark, at columns 11 and 12.
    std::string prefix(kSourcePrefixWidth, ' ');
    int markColumn = 11;
    if (ActiveLine) {
        char number[8];
        std::snprintf(number, sizeof number, "%4u", static_cast<unsigned>(CurLine));
        prefix.replace(0, 4, number);
        if (BlockLevel > 0) {
            char level[8];
            std::snprintf(level, sizeof level, "%2d", BlockLevel % 100);
            prefix.replace(prefix.size() - 8, 2, level);
        }
        markColumn = static_cast<int>(prefix.size()) - 4;
    }
    if (fromInclude) {
        prefix[static_cast<size_t>(markColumn)] = '=';
        prefix[static_cast<size_t>(markColumn) + 1] = static_cast<char>('0' + (IncludeDepth - 1) % 10);
    }
    // From the first listed source line on, tab stops are counted behind the prefix.
    if (PrefixWidth == 0) PrefixWidth = kSourcePrefixWidth;
    std::string text = prefix + line;
    if (ListingStarted) {
        if (eject && LineCounter > 3) PageBreak();
        ListText(text.c_str());
    } else {
        Pending.push_back({text, eject});
    }
}

static void SymbolHeadings() {
    ListText("NAME                                    CLASS   MSPACE  TYPE    OFFSET  SIZE\n");
    ListText("====                                    =====   ======  ====    ======  ====\n");
    SkipListingLines(2);
}

void StartCodeListing() {
    if (!Opt.print) return;
    if (LineCounter != 0) PageBreak();
    ListText("ASSEMBLY LISTING OF GENERATED OBJECT CODE\n");
    SkipListingLines(2);
}

void StartSymbolListing() {
    if (!Opt.print) return;
    if (LineCounter != 0) PageBreak();
    SymbolHeadings();
}

void ListSymbolLine(const char *text) {
    if (!Opt.print) return;
    // Breaks one line early: CountLine would also start a new page here, but only after the line
    // and without repeating the column headings.
    if ((LineCounter + 1) % Opt.pageLength == 0) {
        PageBreak();
        SymbolHeadings();
    }
    ListText(text);
}

void FlushListing() {
    if (!ListingFile || OutFill == 0) return;
    size_t n = std::fwrite(OutBuffer, 1, OutFill, ListingFile);
    bool shortWrite = n != OutFill;
    OutFill = 0;
    if (shortWrite || std::ferror(ListingFile)) ReportFatal(ListingName.c_str(), 0, FT_WRITE);
}

void FlushListingFile() {
    if (!ListingFile) return;
    FlushListing();
    // FlushListing only hands the buffer to the C stream; fflush passes it on to the system.
    if (std::fflush(ListingFile) != 0) ReportFatal(ListingName.c_str(), 0, FT_WRITE);
}

void SetListingClosing() { Closing = true; }

void CloseListing() {
    if (!Opt.print || !ListingFile) return;
    FlushListing();
    OutputCommit done = CommitOutput(OUT_LISTING, ListingFile, ListingName);
    // Freed before the result is judged, as ReportFatal does not return.
    FreeMem(OutBuffer);
    OutBuffer = nullptr;
    if (done == OutputCommit::WriteFailed) ReportFatal(ListingName.c_str(), 0, FT_WRITE);
    if (done == OutputCommit::RenameFailed) ReportFatal(ListingName.c_str(), 0, FT_CREATE);
}

void ResetListing() {
    DiscardOutput(OUT_LISTING, ListingFile);
    FreeMem(OutBuffer);
    OutBuffer = nullptr;
    OutFill = 0;
    LineCounter = 0;
    PageNumber = 1;
    PrefixWidth = 0;
    Column = 0;
    ContinuationIndent = kSourcePrefixWidth;
    Closing = false;
    EjectRequest = false;
    ListingStarted = false;
    Pending.clear();
}
