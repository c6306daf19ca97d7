/*
 * Keeps a page-by-page copy of the chip's flash and moves pages between the two through one
 * page-sized window of external RAM. Reads and changes go through Fetch, which brings in only
 * pages whose flag in copied_ is still 0, so a page sent back whole carries the flash's own bytes
 * around the changed ones. SaveWorkArea and RestoreWorkArea bracket each batch and share the
 * buffer saved_, so one batch must end before the next begins. Fit has to come first, because it
 * sizes the copy and its flags.
 */
#include "host/page_rewrite.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "chipdb/ic_info.h"
#include "emulink/driver_router.h"

PageSpan PagesTouched(uint32_t offset, uint32_t count, uint32_t pageSize) {
    if (count == 0 || pageSize == 0) return {};
    const uint32_t first = offset / pageSize;
    // The sum is made in 64 bits so that a range near the top of the address space does not wrap.
    // Offset 500 with count 20 and 512-byte pages gives first 0 and last 519 / 512 = 1, so two
    // pages.
    const uint32_t last = static_cast<uint32_t>((uint64_t{offset} + count - 1) / pageSize);
    return {first, last - first + 1};
}

void CPageRewriteCopy::Fit(const IC_INFO &chip) {
    const uint32_t size = chip.CodeSize(), pageSize = chip.FlashPageSize();
    const uint16_t workArea = static_cast<uint16_t>(chip.unXRAM_SADDR);
    // An unchanged geometry returns early and keeps both the fetched pages and the list.
    if (copy_.size() == size && pageSize_ == pageSize && workArea_ == workArea) return;
    pageSize_ = pageSize;
    workArea_ = workArea;
    copy_.assign(size, 0);
    copied_.assign(pageSize ? size / pageSize : 0, 0);
    listed_.clear();
}

void CPageRewriteCopy::Forget() {
    std::fill(copied_.begin(), copied_.end(), 0);
    listed_.clear();
}

bool CPageRewriteCopy::SaveWorkArea(CJvDriverRouter &driver) {
    saved_.assign(pageSize_, 0);
    return driver.API_ICE_ReadXRAM(saved_.data(), workArea_, saved_.size()) != 0;
}

bool CPageRewriteCopy::RestoreWorkArea(CJvDriverRouter &driver) {
    return driver.Call(API_ICE_WriteXRAM, saved_.data(), workArea_, saved_.size()) != 0;
}

bool CPageRewriteCopy::FetchPages(CJvDriverRouter &driver, PageSpan span) {
    for (uint32_t page = span.first; page < span.first + span.count; ++page) {
        if (copied_[page]) continue;
        const uint32_t at = page * pageSize_;
        if (!driver.Call(API_ICE_ReadE2PROM2XRAM, at) ||
            !driver.API_ICE_ReadXRAM(copy_.data() + at, workArea_, pageSize_))
            return false;
        // Set only after both transfers succeed, so a page that failed is fetched again on its
        // next use.
        copied_[page] = 1;
    }
    return true;
}

bool CPageRewriteCopy::Fetch(CJvDriverRouter &driver, PageSpan span) {
    bool missing = false;
    for (uint32_t page = span.first; page < span.first + span.count; ++page) missing = missing || !copied_[page];
    if (!missing) return true;
    if (!SaveWorkArea(driver)) return false;
    const bool fetched = FetchPages(driver, span);
    // The restore stands first in the condition so that it runs even when the fetch failed.
    return RestoreWorkArea(driver) && fetched;
}

bool CPageRewriteCopy::Read(CJvDriverRouter &driver, uint8_t *out, uint32_t offset, uint32_t count) {
    if (uint64_t{offset} + count > copy_.size()) return false;
    if (!Fetch(driver, PagesTouched(offset, count, pageSize_))) return false;
    std::memcpy(out, copy_.data() + offset, count);
    return true;
}

bool CPageRewriteCopy::WritePage(CJvDriverRouter &driver, uint32_t page) {
    const uint32_t at = page * pageSize_;
    if (!driver.Call(API_ICE_WriteXRAM, copy_.data() + at, workArea_, pageSize_) ||
        !driver.Call(API_ICE_WriteXRam2E2ROM, at))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPageWriteSettleMs));
    return true;
}

bool CPageRewriteCopy::WriteThrough(CJvDriverRouter &driver, const uint8_t *bytes, uint32_t offset, uint32_t count) {
    if (uint64_t{offset} + count > copy_.size()) return false;
    const PageSpan span = PagesTouched(offset, count, pageSize_);
    // Whole pages are written back, so the bytes around the new ones must be in the copy first.
    // Fetch also fills and uses saved_, which is why this batch saves the work area only
    // afterwards.
    if (!Fetch(driver, span)) return false;
    std::memcpy(copy_.data() + offset, bytes, count);
    if (!SaveWorkArea(driver)) return false;
    bool written = true;
    for (uint32_t page = span.first; written && page < span.first + span.count; ++page)
        written = WritePage(driver, page);
    return RestoreWorkArea(driver) && written;
}

bool CPageRewriteCopy::SetByte(CJvDriverRouter &driver, uint32_t offset, uint8_t value) {
    if (offset >= copy_.size()) return true;
    if (!Fetch(driver, PagesTouched(offset, 1, pageSize_))) return false;
    copy_[offset] = value;
    // A set holds each page once, so several breakpoints in one page cost one rewrite.
    listed_.insert(offset / pageSize_);
    return true;
}

bool CPageRewriteCopy::RewriteListed(CJvDriverRouter &driver) {
    if (listed_.empty()) return true;
    if (!SaveWorkArea(driver)) return false;
    bool written = true;
    for (auto page = listed_.begin(); written && page != listed_.end(); ++page) written = WritePage(driver, *page);
    return RestoreWorkArea(driver) && written;
}

bool CPageRewriteCopy::RewritePageOf(CJvDriverRouter &driver, uint32_t offset) {
    if (offset >= copy_.size()) return true;
    if (!SaveWorkArea(driver)) return false;
    // The page is sent as the copy holds it, without a fetch, so it must have been fetched before,
    // as SetByte does.
    const bool written = WritePage(driver, offset / pageSize_);
    return RestoreWorkArea(driver) && written;
}
