// The debugger's groups of emulation types, and the external data a chip's debugger shows.
#include <algorithm>
#include <iterator>

#include "chipdb/ic_info.h"

namespace {

// The emulation types of each group. The touch-key chips' type 5 joins the board-breakpoint
// group: their boards plant and clear breakpoints as type 0's do, and without it their
// breakpoints would never stop the chip and their code would read as zeros.
constexpr uint32_t kBoardBreakpointTypes[] = {0, 2, 3, 4, 5, 6, 10, 12, 13, 14, 15, 16, 18, 23, 24, 29, 30, 32, 37, 41};
constexpr uint32_t kLineCacheTypes[] = {1, 2, 3, 4, 10, 13, 14, 15, 16};
constexpr uint32_t kWriteThroughTypes[] = {3, 4, 10, 13, 14, 15, 16};

template <size_t N> bool Listed(const uint32_t (&types)[N], uint32_t type) {
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

} // namespace

bool IC_INFO::InBoardBreakpointGroup() const { return Listed(kBoardBreakpointTypes, EmulationType()); }

bool IC_INFO::InLineCacheGroup() const { return bHasXram || Listed(kLineCacheTypes, EmulationType()); }

bool IC_INFO::InWriteThroughGroup() const { return bHasXram || Listed(kWriteThroughTypes, EmulationType()); }

uint32_t IC_INFO::LcdWindowBytes() const {
    if (unLCD_ADDR >= kXramBlockBytes) return 0;
    return std::min({unLCD_SIZE, static_cast<uint32_t>(kLcdRamBytes), kXramBlockBytes - unLCD_ADDR});
}

std::vector<ADDRESS_RANGE> IC_INFO::ExternalDataRanges() const {
    std::vector<ADDRESS_RANGE> ranges;
    const auto add = [&ranges](uint32_t first, uint32_t bytes) {
        if (bytes != 0 && first < kXramBlockBytes)
            ranges.push_back({first, std::min(first + bytes, kXramBlockBytes) - 1});
    };
    add(unXRAM_SADDR, unXRAM_SIZE);
    for (const XRAM_BLOCK &w : xramPlusList) add(w.start, w.end - w.start + 1);
    add(unLCD_ADDR, LcdWindowBytes());
    if (EmulationType() == kEmulationTopPages) add(kTopPagesStart, kTopPagesEnd - kTopPagesStart + 1);
    std::sort(ranges.begin(), ranges.end(),
              [](const ADDRESS_RANGE &a, const ADDRESS_RANGE &b) { return a.first < b.first; });
    std::vector<ADDRESS_RANGE> joined;
    for (const ADDRESS_RANGE &r : ranges) {
        if (!joined.empty() && r.first <= joined.back().last + 1)
            joined.back().last = std::max(joined.back().last, r.last);
        else
            joined.push_back(r);
    }
    return joined;
}
