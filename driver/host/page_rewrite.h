// The code copy of page-rewrite chips: the debugger's picture of the flash, fetched page by page
// through the external-RAM work area, in which breakpoints and code writes are made. Listed pages
// go back to the flash whole through the same work area; the work area's own contents are saved
// before each batch of transfers and put back after it.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

class CJvDriverRouter;
struct IC_INFO;

constexpr int kPageWriteSettleMs = 20; // the pause after each page written to the flash

// The pages that a range of bytes touches: `count` pages from `first` (none for no bytes).
struct PageSpan {
    uint32_t first = 0, count = 0;
    bool operator==(const PageSpan &o) const { return first == o.first && count == o.count; }
};
PageSpan PagesTouched(uint32_t offset, uint32_t count, uint32_t pageSize);

class CPageRewriteCopy {
  public:
    // Follows the chip's flash, page size and work area; a change forgets the copy.
    void Fit(const IC_INFO &chip);
    // Every page is fetched again from the flash on its next use (a new session, a write the copy
    // did not see).
    void Forget();
    // The copy's bytes [offset, offset + count) inside the flash, fetching the pages not copied yet.
    bool Read(CJvDriverRouter &driver, uint8_t *out, uint32_t offset, uint32_t count);
    // A code write: the bytes go into the copy and their pages to the flash at once.
    bool WriteThrough(CJvDriverRouter &driver, const uint8_t *bytes, uint32_t offset, uint32_t count);
    // A breakpoint's byte (the breakpoint opcode or the program's byte) into the copy; its page
    // joins the list of pages to rewrite. Offsets beyond the flash change nothing.
    bool SetByte(CJvDriverRouter &driver, uint32_t offset, uint8_t value);
    // Rewrites every listed page; a failing page ends the batch.
    bool RewriteListed(CJvDriverRouter &driver);
    // Rewrites the page of one offset alone (the run's target breakpoint).
    bool RewritePageOf(CJvDriverRouter &driver, uint32_t offset);
    void ClearList() { listed_.clear(); }
    const std::set<uint32_t> &Listed() const { return listed_; }

  private:
    bool Fetch(CJvDriverRouter &driver, PageSpan span);
    // Page transfers between the saving and the restoring of the work area.
    bool FetchPages(CJvDriverRouter &driver, PageSpan span);
    bool WritePage(CJvDriverRouter &driver, uint32_t page);
    bool SaveWorkArea(CJvDriverRouter &driver);
    bool RestoreWorkArea(CJvDriverRouter &driver);

    std::vector<uint8_t> copy_;   // the flash as the debugger shows and changes it
    std::vector<uint8_t> copied_; // one flag per page: fetched from the flash
    std::vector<uint8_t> saved_;  // the work area's contents during a batch
    std::set<uint32_t> listed_;   // pages to rewrite, in address order
    uint32_t pageSize_ = 0;
    uint16_t workArea_ = 0;
};
