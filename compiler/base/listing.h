// The listing file (.LST): buffered, paged output with headings, line splitting at the page
// width and tab expansion; texts listed before the file opens wait in a queue.
#pragma once
#include <cstddef>

// Called at the first token of the source: opens the listing (when PRINT is on), writes the
// first heading, the module header and the queued texts.
void StartListing();
// Lists a complete text (diagnostics, completion line); queued until the listing has started.
void ListingWrite(const char *text);
// The fatal reporter's end of the listing. With `keepListing` the listing so far and the report
// (unchanged) complete the file, which replaces the earlier listing; without it (the fatal error is
// a failed write or creation) the file is dropped and an earlier listing stays whole, as it does
// when completing it fails.
void CloseListingAfterFatal(const char *report, bool keepListing);
// Lists one source line with its prefix (line number, block level, include mark).
void ListSourceLine(const char *line);
// Writes a text, split at the page width, counting lines and breaking pages.
void ListText(const char *text);
void SkipListingLines(int n);
void PageBreak();
void NewPage();
// The heading of the generated-code section (CODE).
void StartCodeListing();
void StartSymbolListing();
void ListSymbolLine(const char *text);
void FlushListing();
void FlushListingFile();
// Completes the listing and renames it into place (written beside it until then).
void CloseListing();
// Switches the writer into its closing state: no further page breaks.
void SetListingClosing();

extern bool EjectRequest; // set by EJECT: the next listed source line starts a new page
extern bool ListingStarted;

// Listing state back to its start (for tests).
void ResetListing();
