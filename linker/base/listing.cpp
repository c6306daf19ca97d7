/*
 * Turns text into a paged listing file, console output, or both. ListPrint and the fill helpers
 * pass their text to ListOut, which chooses the destination; file text then runs character by
 * character through FileChar, which counts lines and columns in the shared Lst state, breaks pages
 * and long lines, and fills a buffer that WriteBuffer empties. OpenListing must come first, since
 * it resets Lst, and CloseListing last, or the buffered rest is lost.
 */
#include "base/listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "base/controls.h"
#include "base/messages.h"
#include "base/output_files.h"

std::string BannerText;

namespace {

struct ListingState {
    int fd = -1;                 // the temporary listing file while it is open
    bool consoleListing = false; // the listing name is "CON"
    bool echo = false;
    char buffer[kListingBufferSize];
    size_t fill = 0;
    int column = 0;
    uint16_t lineCount = 0; // lines on the current page
    uint16_t page = 0;
    int continuationIndent = 0;                        // blanks before a continued line; 0: ">> "
    char dateTime[28] = "15/02/1991  14:36:35  PAGE "; // filled when the listing is opened
};
ListingState Lst;

const std::string kBlanks(kFillLimit, ' ');
const std::string kDashes(kFillLimit, '-');

constexpr char kFormFeed = 0x0C;
const char *const kContinuation = ">> ";

// A write failure closes the file first, so that the report of fatal error 212 reaches the console.
void WriteBuffer() {
    if (Lst.fill == 0 || Lst.fd < 0) return;
    ssize_t n = ::write(Lst.fd, Lst.buffer, Lst.fill);
    // A short write counts as a failure too; nothing is retried.
    bool ok = n == static_cast<ssize_t>(Lst.fill);
    Lst.fill = 0;
    if (!ok) {
        ::close(Lst.fd);
        Lst.fd = -1;
        MsgContext.ioError = kIoWriteFailed;
        FatalError(kFatalListingIo);
    }
}

void PutFileByte(char c) {
    Lst.buffer[Lst.fill++] = c;
    if (Lst.fill == kListingBufferSize) WriteBuffer();
}

void PageHeader();

// One character into the listing file, with paging and wrapping.
void FileChar(char c) {
    // Must precede the page check: PageHeader sends its form feed through here, and a line count
    // still above the page length would call it again.
    if (c == kFormFeed) Lst.lineCount = 1;
    if (Lst.lineCount > Ctl.pageLength) PageHeader();
    // Ahead of the width check, so that a line of exactly PAGEWIDTH characters ends without an
    // empty continuation line.
    if (c == '\n') {
        ++Lst.lineCount;
        Lst.column = 0;
        PutFileByte('\r');
        PutFileByte('\n');
        return;
    }
    // A line holds at most PAGEWIDTH characters; the rest continues on the next line.
    if (Lst.column >= Ctl.pageWidth) {
        FileChar('\n');
        if (Lst.continuationIndent > 0)
            for (int i = 0; i < Lst.continuationIndent; ++i) FileChar(' ');
        else
            for (const char *p = kContinuation; *p; ++p) FileChar(*p);
        if (Lst.fd < 0) return;
    }
    PutFileByte(c);
    ++Lst.column;
}

void FileText(const char *text) {
    for (const char *p = text; *p && Lst.fd >= 0; ++p) FileChar(*p);
}

void PageHeader() {
    ++Lst.page;
    if (Lst.page > 1) FileChar(kFormFeed);
    FileText(BannerText.c_str());
    // The 32 columns are the 27 of dateTime and up to five page digits: at width 120, a
    // 40-character banner on page 1 gets 48 blanks.
    int blanks = Ctl.pageWidth - Lst.column - 32;
    for (int i = 0; i < blanks; ++i) FileChar(' ');
    char tail[64];
    std::snprintf(tail, sizeof tail, "%s%d\n\n\n", Lst.dateTime, Lst.page);
    FileText(tail);
}

void FillDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%m/%d/%Y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    // Overwrites 10 and 8 characters without a terminator, which keeps the blanks and "PAGE " of
    // the initial text.
    std::memcpy(Lst.dateTime, date, 10);
    std::memcpy(Lst.dateTime + 12, time, 8);
}

} // namespace

void ListOut(const char *text) {
    if (Lst.consoleListing || Lst.echo) {
        std::fputs(text, stdout);
        if (Lst.consoleListing) return;
    }
    if (Lst.fd >= 0 && !Ctl.noPrint) FileText(text);
}

void ListPrint(const char *format, ...) {
    char text[kListingBufferSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut at 2047 characters; ListOut itself has no such limit.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ListOut(text);
}

void ListSpaces(int n) {
    if (n < 0 || n > kFillLimit) n = n < 0 ? 0 : kFillLimit;
    // Points at the last n blanks of the string: n = 5 starts at offset 136.
    ListOut(kBlanks.c_str() + kFillLimit - n);
}

void ListDashes(int n) {
    if (n < 0 || n > kFillLimit) n = n < 0 ? 0 : kFillLimit;
    ListOut(kDashes.c_str() + kFillLimit - n);
}

// Must stay below PAGEWIDTH, as the blanks pass through the same wrapping check.
void SetContinuationIndent(int blanks) { Lst.continuationIndent = blanks; }

int ListTreeName(const char *name, uint32_t length) {
    if (length <= kTreeNameLimit) {
        ListPrint("%.*s", static_cast<int>(length), name);
        return static_cast<int>(length);
    }
    ListPrint("%.*s...", static_cast<int>(kTreeNameCut), name);
    return static_cast<int>(kTreeNameCut + 3);
}

void ListBitAddress(uint16_t v) {
    // 0x105 gives 0020H.5; from 0x180 on, the low byte is an SFR bit address, so 0x197 gives
    // 0090H.7.
    unsigned byte = v < 0x180 ? v / 8 : (v & 0xF8);
    ListPrint("%04XH.%01X", byte, v & 7);
}

void SetListingEcho(bool on) {
    if (!on) std::fflush(stdout);
    Lst.echo = on;
}

void OpenListing(const std::string &invocation) {
    Lst = ListingState{};
    if (IsConsoleName(Ctl.listingName)) {
        Lst.consoleListing = true;
        return;
    }
    if (Ctl.noPrint || IsNullName(Ctl.listingName)) return;
    Lst.fd = BeginOutput(OutputKind::Listing, Ctl.listingName);
    if (Lst.fd < 0) {
        MsgContext.ioError = kIoCannotCreate;
        FatalError(kFatalListingIo);
    }
    FillDateTime();
    bool echo = Lst.echo;
    Lst.echo = false;
    PageHeader();
    ListPrint("%s, INVOKED BY:\n", BannerText.c_str());
    ListOut(invocation.c_str());
    ListOut("\n\n");
    Lst.echo = echo;
}

void CloseListing() {
    std::fflush(stdout);
    if (Lst.fd < 0) return;
    WriteBuffer();
    if (Lst.fd >= 0 && ::close(Lst.fd) != 0) {
        // Cleared before the report, because FatalError calls CloseListing again.
        Lst.fd = -1;
        MsgContext.ioError = kIoWriteFailed;
        FatalError(kFatalListingIo);
    }
    Lst.fd = -1;
}
