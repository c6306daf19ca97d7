// The listing printer: everything fennic prints about a run goes through ListOut, which writes the
// paged listing file (CR LF line ends, a header on every page, long lines wrapped with ">> ") and,
// while the echo is on, the console.
#pragma once
#include <cstdint>
#include <string>

constexpr size_t kListingBufferSize = 2048;
constexpr int kFillLimit = 141; // longest blank or dash fill

// The title line shown in the page headers, "FENNIC BANKED LINKER/LOCATER V<version>".
extern std::string BannerText;

void ListPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
void ListOut(const char *text);
void ListSpaces(int n);
void ListDashes(int n);
// An address of the DATA/BIT bit scale as "%04XH.%01X".
void ListBitAddress(uint16_t bitAddress);
// A name in the call tree and the symbol table: up to kTreeNameLimit characters whole, a longer one
// cut to kTreeNameCut and "..."; returns the characters printed.
constexpr uint32_t kTreeNameLimit = 40, kTreeNameCut = 37;
int ListTreeName(const char *name, uint32_t length);

// Blanks that begin a wrapped line (0, the default: ">> ").
void SetContinuationIndent(int blanks);

// While on, ListOut also writes to the console.
void SetListingEcho(bool on);

// Opens the listing (a temporary file beside its final name; none with NOPRINT, the console for
// "CON") and writes the first page header and the invocation text.
void OpenListing(const std::string &invocation);
// Writes what is buffered and closes the file; safe to call again.
void CloseListing();
