// The host's memory spaces and the memory cache shared with the host: code through the program
// image or the board, external data through the chip's windows, internal RAM and SFRs through the
// images the register refresh fills.
#include <algorithm>
#include <cstring>

#include "chipdb/chip_families.h"
#include "chipdb/text_format.h"
#include "emulink/driver_router.h"
#include "host/target_debug.h"

namespace {

constexpr uint32_t kPieceBytes = 256;     // a request goes in pieces of at most this many bytes
constexpr uint32_t kXramLineBytes = 16;   // the external-RAM window loads whole lines
constexpr uint32_t kTopPageBytes = 0x100; // the top pages of a type-0 chip go a page a transfer
constexpr uint8_t kDataBeyond = 0x99, kIdataBeyond = 0x77, kXdataOutside = 0x88;
constexpr uint32_t kRegisterBanksEnd = 0x20; // internal RAM below this goes with the next run
constexpr uint32_t kPdataPageBytes = 0x100;
constexpr int kCodeWriteAttempts = 3; // a debugger code write is programmed and read back this often
// The LCD-mirror family's external data: a reserved range, then the LCD RAM's low two bits.
constexpr uint32_t kMirrorReservedFirst = 0xF02B, kMirrorReservedLast = 0xF03F;
constexpr uint32_t kMirrorFirst = 0xF040, kMirrorLast = 0xF06A;
constexpr uint8_t kMirrorReserved = 0x99, kMirrorBits = 0x03;

uint8_t Space(uint32_t address) { return static_cast<uint8_t>(address >> 24); }
uint32_t OffsetMask(uint8_t space) {
    return space == kSpaceData || space == kSpaceIdata || space == kSpacePdata ? 0xFF : 0xFFFF;
}
// Whether the byte lies inside its space: internal RAM, SFRs and paged data end at offset 0xFF.
bool InSpace(uint32_t address) { return (address & 0xFFFF) <= OffsetMask(Space(address)); }
bool IsCodeSpace(uint8_t space) {
    return space != kSpaceXdata && space != kSpacePdata && space != kSpaceData && space != kSpaceIdata;
}
uint32_t CodeError(uint32_t address) { return (address & 0xFFFFFF) | 0xFF000000; }

// The text a failed write of the external-RAM window sends, by emulation type; the write-through
// group's for the others of that group.
struct WINDOW_WRITE_TEXT {
    uint32_t type;
    const char *text;
};
constexpr WINDOW_WRITE_TEXT kWindowWriteTexts[] = {{kEmulationTopPages, "4410 Write XRam fail!\n"},
                                                   {kEmulationPageRewrite, "5846 Write XRam fail!\n"},
                                                   {2, "5849 Write XRam fail!\n"}};
constexpr const char *kWriteThroughFailure = "5862 Write XRam fail!\n";
constexpr const char *kLcdWriteFailure = "5862 Write LCD Ram fail!\n";

// Null for a chip whose type writes none of its external-RAM window.
const char *WindowWriteFailure(const IC_INFO &chip) {
    for (const WINDOW_WRITE_TEXT &t : kWindowWriteTexts)
        if (t.type == chip.EmulationType()) return t.text;
    return chip.InWriteThroughGroup() ? kWriteThroughFailure : nullptr;
}

} // namespace

CTargetDebug::CTargetDebug(CJorvInfo &ctx, HOST_LINK &link) : ctx_(ctx), link_(link) { FitXramWindow(); }

// The external-RAM window buffer follows the chip record: the loaded library's debugger exists
// before any chip is loaded, and a later session may debug another chip.
void CTargetDebug::FitXramWindow() {
    const uint32_t size = ctx_.Selection().chip->unXRAM_SIZE;
    if (xramWindow_.size() == size) return;
    xramWindow_.assign(size, 0);
    xramLoaded_.assign((size + kXramLineBytes - 1) / kXramLineBytes, 0);
}

CTargetDebug::~CTargetDebug() {
    for (RQ36MemoryBank &b : banks_) {
        delete[] b.data;
        delete[] b.attributes;
    }
}

int CTargetDebug::BankIndex(uint32_t address) {
    const uint8_t space = Space(address);
    const uint32_t bank = (address >> 16) & 0xFF;
    if (space == kSpaceXdata || space == kSpacePdata) return kBankXdata + static_cast<int>(bank);
    if (space == kSpaceData) return (address & 0xFF) >= 0x80 ? kBankSfr : kBankIram;
    if (space == kSpaceIdata) return kBankIram;
    return static_cast<int>(bank);
}

void CTargetDebug::MapMemory(uint32_t address, uint32_t count, uint16_t attribute) {
    RQ36MemoryBank &b = banks_[BankIndex(address)];
    if (!b.data) {
        b.data = new uint8_t[RQ36_BANK_WORDS]();
        b.attributes = new uint16_t[RQ36_BANK_WORDS]();
    }
    // The mapping stays inside the bank's arrays.
    const uint32_t from = address & 0xFFFF;
    const uint32_t to = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{from} + count, RQ36_BANK_WORDS));
    for (uint32_t i = from; i < to; ++i)
        b.attributes[i] =
            static_cast<uint16_t>((b.attributes[i] & kAttrMapKeep) | (attribute ? attribute : kAttrAccess));
}

uint16_t *CTargetDebug::GetAttributePtr(uint32_t address) {
    RQ36MemoryBank &b = banks_[BankIndex(address)];
    return b.attributes ? b.attributes + (address & OffsetMask(Space(address))) : nullptr;
}

bool CTargetDebug::CacheLoad(uint8_t *buffer, uint32_t address, uint32_t count) {
    const uint8_t space = Space(address);
    const uint32_t flags = ctx_.OptionFlags();
    if (!buffer || !(flags & (space == kSpaceCode ? RQ36_OPT_CACHE_CODE : RQ36_OPT_CACHE_MEMORY))) return false;
    if (space == kSpaceData && (address & 0xFF) >= 0x80) return false;
    const uint32_t mask = OffsetMask(space);
    for (uint32_t i = 0; i < count; ++i) {
        const RQ36MemoryBank &b = banks_[BankIndex(address + i)];
        if (!InSpace(address + i) || !b.attributes || !(b.attributes[(address + i) & mask] & kAttrValid)) return false;
    }
    for (uint32_t i = 0; i < count; ++i) buffer[i] = banks_[BankIndex(address + i)].data[(address + i) & mask];
    return true;
}

// CacheStore (valid, with the bytes) or CacheInvalidate (not valid) over a whole request. Bytes
// beyond the end of their space (read as filler) are no values of the space: the offset mask
// would fold them onto its first addresses.
void CTargetDebug::CacheMark(uint32_t address, const uint8_t *bytes, uint32_t count, bool valid) {
    const uint32_t mask = OffsetMask(Space(address));
    for (uint32_t i = 0; i < count; ++i) {
        RQ36MemoryBank &b = banks_[BankIndex(address + i)];
        if (!b.attributes || !InSpace(address + i)) continue;
        const uint32_t at = (address + i) & mask;
        if (valid) {
            b.data[at] = bytes[i];
            b.attributes[at] |= kAttrValid;
        } else {
            b.attributes[at] &= static_cast<uint16_t>(~kAttrValid);
        }
    }
}

void CTargetDebug::InvalidateDataCache() {
    for (int bank = kBankXdata; bank < kBankCount; ++bank) {
        if (!banks_[bank].attributes) continue;
        const uint32_t n = bank < kBankSfr ? RQ36_BANK_WORDS : 0x100;
        for (uint32_t i = 0; i < n; ++i) banks_[bank].attributes[i] &= static_cast<uint16_t>(~kAttrValid);
    }
}

void CTargetDebug::InvalidateXramWindows() {
    for (XRAM_BLOCK &w : ctx_.Selection().chip->xramPlusList) w.Invalidate();
    std::fill(xramLoaded_.begin(), xramLoaded_.end(), 0);
}

uint32_t CTargetDebug::MemAcc(uint16_t code, uint8_t *buffer, uint32_t address, uint32_t &errorAddress,
                              uint32_t count) {
    if (link_.running || link_.disconnected) return RQ36_AG_BUSY;
    if (code < RQ36_MEM_READ || code > RQ36_MEM_RDOPC) return RQ36_AG_INVALID;
    // Without a buffer nothing is transferred: the request fails at its address.
    if (!buffer && count != 0) {
        errorAddress = address;
        return code == RQ36_MEM_READ || code == RQ36_MEM_RDOPC ? RQ36_AG_READ_FAILED : RQ36_AG_WRITE_FAILED;
    }
    if (!BoardAnswers()) return RQ36_AG_BUSY;
    uint32_t rc = 0;
    switch (code) {
    case RQ36_MEM_READ:
        rc = ReadMemory(address, buffer, count);
        if (rc) errorAddress = rc;
        return rc ? RQ36_AG_READ_FAILED : RQ36_AG_OK;
    case RQ36_MEM_WRITE:
    case RQ36_MEM_WROPC:
        if (code == RQ36_MEM_WROPC) address = (address & 0xFFFFFF) | 0xFF000000;
        rc = WriteMemory(address, buffer, count, buffer);
        if (rc) errorAddress = rc;
        return rc ? RQ36_AG_WRITE_FAILED : RQ36_AG_OK;
    }
    // RQ36_MEM_RDOPC
    if ((address & 0xFFFFF) > ctx_.Selection().chip->CodeSize()) return RQ36_AG_OK;
    rc = ReadMemory((address & 0xFFFFFF) | 0xFF000000, buffer, count);
    if (rc) errorAddress = rc;
    return rc ? RQ36_AG_READ_FAILED : RQ36_AG_OK;
}

uint32_t CTargetDebug::ReadMemory(uint32_t address, uint8_t *buffer, uint32_t count) {
    // Paged external data reads leave the host's buffer as it is; its bytes are no values of the
    // chip, so they never go into the cache (its bank is external data's).
    if (Space(address) == kSpacePdata) return 0;
    uint32_t rc = 0;
    for (uint32_t done = 0; done < count && rc == 0;) {
        const uint32_t at = address + done;
        uint32_t n = std::min(count - done, kPieceBytes);
        const uint8_t space = Space(at);
        if (space == kSpaceData || space == kSpaceIdata) n = std::min(n, 0x100 - (at & 0xFF));
        rc = ReadPiece(at, buffer + done, n);
        if (rc && IsCodeSpace(space)) return rc;
        done += n;
    }
    CacheMark(address, buffer, count, rc == 0);
    return rc;
}

uint32_t CTargetDebug::ReadPiece(uint32_t address, uint8_t *buffer, uint32_t count) {
    const uint8_t space = Space(address);
    const uint32_t offset = address & 0xFFFF;
    if (space == kSpaceXdata) return ReadXdata(buffer, address, count);
    if (space == kSpaceData || space == kSpaceIdata) {
        if (CacheLoad(buffer, address, count)) return 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = offset + i;
            if (at > 0xFF)
                buffer[i] = space == kSpaceData ? kDataBeyond : kIdataBeyond;
            else
                buffer[i] = space == kSpaceData && at >= 0x80 ? SfrValue(static_cast<uint8_t>(at)) : iram_[at];
        }
        return 0;
    }
    return ReadCode(buffer, address, count);
}

uint8_t CTargetDebug::SfrValue(uint8_t address) const {
    if (address == sfr::kDpl || address == sfr::kDph) {
        const size_t pointer = (sfr_[sfr::kDps] & 1) ? kContextDptr1 : kContextDptr0;
        return context_[pointer + (address == sfr::kDpl ? 1 : 0)]; // high byte first
    }
    return sfr_[address];
}

uint32_t CTargetDebug::ReadCode(uint8_t *buffer, uint32_t address, uint32_t count) {
    const IC_INFO &chip = *ctx_.Selection().chip;
    const uint32_t offset = address & 0xFFFFFF;
    if (offset > chip.CodeSize()) return CodeError(address);
    if (CacheLoad(buffer, address, count)) return 0;
    std::memset(buffer, 0, count);
    CJvDriverRouter *driver = ctx_.Router();
    if (!driver) {
        LoseBoard("ReadE2PROM");
        return CodeError(address);
    }
    if (chip.IsPageRewriteChip()) {
        // The code copy in every mode: the flash as the debugger keeps it, 0x99 beyond the code.
        pageCopy_.Fit(chip);
        const uint32_t inFlash = std::min(count, chip.CodeSize() - offset);
        if (!pageCopy_.Read(*driver, buffer, offset, inFlash)) return CodeError(address);
        std::fill(buffer + inFlash, buffer + count, kDataBeyond);
        return 0;
    }
    // Only the board-breakpoint group's board shows the code: another chip's code reads fail, as
    // zeros would pass for its program.
    if (!chip.InBoardBreakpointGroup()) return CodeError(address);
    // The emulator shows code as the chip runs it, before the first stop too: the monitor area
    // reads 0, beyond the code 0x99.
    if (!BoardDone(driver->Call(API_ICE_ReadE2PROM, buffer, static_cast<uint16_t>(offset), count), "ReadE2PROM"))
        return CodeError(address);
    const uint32_t size = chip.CodeSize(), limit = chip.CodeLimit();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = offset + i;
        if (at >= size)
            buffer[i] = kDataBeyond;
        else if (at >= limit)
            buffer[i] = 0;
    }
    return 0;
}

// The windows of a chip in the line-cache group are loaded from the board as a request touches
// them (then served from their buffers until the next stop); the type-0 top pages at every request.
// A chip outside the group has no way to load its extra and LCD RAM windows: a request touching
// them fails there, as zeros would pass for their bytes. Bytes outside every window read 0.
uint32_t CTargetDebug::ReadXdata(uint8_t *buffer, uint32_t address, uint32_t count) {
    if (CacheLoad(buffer, address, count)) return 0;
    FitXramWindow();
    const IC_INFO &chip = *ctx_.Selection().chip;
    CJvDriverRouter *driver = ctx_.Router();
    if (!driver) {
        LoseBoard("ReadXRAM");
        return address;
    }
    const uint32_t offset = address & 0xFFFF, last = offset + count - 1;
    // Each read the board fails ends the session: the buffer never shows bytes it did not send.
    const auto readXram = [&](uint8_t *to, uint32_t from, uint32_t n) {
        return BoardDone(driver->API_ICE_ReadXRAM(to, static_cast<uint16_t>(from), n), "ReadXRAM");
    };
    if (chip.EmulationType() == kEmulationTopPages && !readXram(xramTop_, kTopPagesStart, sizeof xramTop_))
        return address;
    const uint32_t start = chip.unXRAM_SADDR, size = static_cast<uint32_t>(xramWindow_.size());
    const uint32_t lcdStart = chip.unLCD_ADDR, lcdSize = chip.LcdWindowBytes();
    const bool touchesLcd = lcdSize && offset < lcdStart + lcdSize && last >= lcdStart;
    if (!chip.InLineCacheGroup()) {
        uint32_t first = UINT32_MAX;
        for (const XRAM_BLOCK &w : chip.xramPlusList)
            if (offset <= w.end && last >= w.start) first = std::min(first, std::max(offset, w.start));
        if (touchesLcd) first = std::min(first, std::max(offset, lcdStart));
        if (first != UINT32_MAX) return (address & 0xFFFF0000) | first;
    } else {
        // The window's 16-byte lines from the first to the last touched one, read in one transfer.
        if (offset >= start && offset < start + size) {
            const uint32_t firstLine = (offset - start) / kXramLineBytes;
            const uint32_t lastLine = std::min<uint32_t>(offset - start + count - 1, size - 1) / kXramLineBytes;
            bool missing = false;
            for (uint32_t l = firstLine; l <= lastLine; ++l) missing = missing || !xramLoaded_[l];
            const uint32_t from = firstLine * kXramLineBytes, to = std::min(size, (lastLine + 1) * kXramLineBytes);
            if (missing && !readXram(xramWindow_.data() + from, start + from, to - from)) return address;
            std::fill(xramLoaded_.begin() + firstLine, xramLoaded_.begin() + lastLine + 1, 1);
        }
        // Extra windows: whole 256-byte pages, one flag per page; the special case clears the odd
        // bytes of the window at 0xEE00 as they are loaded.
        const bool special = chip.unXRAM_SPECIAL_CASE == kXramSpecialCaseOn;
        for (XRAM_BLOCK &w : ctx_.Selection().chip->xramPlusList) {
            if (offset < w.start || offset > w.end) continue;
            const uint32_t firstPage = (offset - w.start) / kXramPageBytes;
            const uint32_t lastPage = std::min(offset - w.start + count - 1, w.end - w.start) / kXramPageBytes;
            for (uint32_t p = firstPage; p <= lastPage; ++p) {
                if (w.pageValid[p]) continue;
                const uint32_t from = p * kXramPageBytes, n = std::min(kXramPageBytes, w.end - w.start + 1 - from);
                if (!readXram(w.content.data() + from, w.start + from, n)) return address;
                if (special && w.start == kXramSpecialWindowStart)
                    for (uint32_t odd = from + 1; odd < from + n; odd += 2) w.content[odd] = 0;
                w.pageValid[p] = 1;
                w.valid = 1;
            }
        }
        // The LCD RAM window, read whole when a request touches it (the LCD editor hears of it
        // while its window is open).
        if (touchesLcd) {
            if (!readXram(lcdRam_, lcdStart, lcdSize)) return address;
            if (ctx_.LcdLink().EditorOpen()) ctx_.LcdLink().LCDUpdateRamNotice(lcdRam_, sfr_[chip.byLCD_ON]);
        }
    }
    const bool mirror = (chip.unCHIP_ID & kChipFamilyMask) == ctx_.Folder().setting.LcdMirrorFamily;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = (offset + i) & 0xFFFF;
        const bool inLcd = at >= lcdStart && at < lcdStart + lcdSize;
        uint8_t value = 0;
        if (mirror && at >= kMirrorReservedFirst && at <= kMirrorReservedLast) {
            value = kMirrorReserved;
        } else if (mirror && at >= kMirrorFirst && at <= kMirrorLast) {
            value = inLcd ? lcdRam_[at - lcdStart] & kMirrorBits : 0;
        } else {
            if (at >= start && at < start + size)
                value = xramWindow_[at - start];
            else if (chip.EmulationType() == kEmulationTopPages && at >= kTopPagesStart)
                value = xramTop_[at - kTopPagesStart];
            for (const XRAM_BLOCK &w : ctx_.Selection().chip->xramPlusList)
                if (at >= w.start && at <= w.end) value = w.content[at - w.start];
            if (inLcd) value = lcdRam_[at - lcdStart];
        }
        buffer[i] = value;
    }
    return 0;
}

uint32_t CTargetDebug::WriteMemory(uint32_t address, const uint8_t *buffer, uint32_t count, uint8_t *shown) {
    const uint8_t space = Space(address);
    // Paged external data is the 256-byte page of external data that P2 selects, as MOVX @Ri
    // addresses it; a write running past the page fails with its address.
    if (space == kSpacePdata) {
        const uint32_t offset = address & 0xFFFF;
        if (offset + uint64_t{count} > kPdataPageBytes) return address;
        const uint32_t page = uint32_t{sfr_[sfr::kP2]} << 8;
        return WriteMemory((uint32_t{kSpaceXdata} << 24) | ((address >> 16 & 0xFF) << 16) | page | offset, buffer,
                           count, shown);
    }
    if ((space == kSpaceData || space == kSpaceIdata) && (address & 0xFF) < kRegisterBanksEnd)
        link_.registerDirty = false;
    std::vector<uint8_t> bytes(buffer, buffer + count);
    uint32_t rc = 0;
    for (uint32_t done = 0; done < count;) {
        const uint32_t at = address + done;
        uint32_t n = std::min(count - done, kPieceBytes);
        if (space == kSpaceXdata) n = std::min(n, 0x10000 - (at & 0xFFFF));
        if (space == kSpaceData || space == kSpaceIdata) n = std::min(n, std::max(0x100 - (at & 0xFF), 1u));
        rc = WritePiece(at, bytes.data() + done, n);
        done += n;
    }
    CacheMark(address, bytes.data(), count, rc == 0);
    if (shown) std::copy(bytes.begin(), bytes.end(), shown);
    return rc;
}

uint32_t CTargetDebug::WritePiece(uint32_t address, uint8_t *buffer, uint32_t count) {
    const uint8_t space = Space(address);
    const uint32_t offset = address & 0xFFFF;
    if (space == kSpaceXdata) return WriteXdata(buffer, address, count);
    if (space == kSpaceData && offset >= 0x80) return WriteSfr(buffer, offset, count);
    if (space == kSpaceData || space == kSpaceIdata) return WriteIram(buffer, offset, count, space);
    return WriteCode(buffer, address, count);
}

uint32_t CTargetDebug::WriteIram(const uint8_t *buffer, uint32_t offset, uint32_t count, uint8_t space) {
    if (offset + count > 0x100) return (uint32_t{space} << 24) | offset;
    uint8_t copy[0x100];
    std::memcpy(copy, iram_, sizeof copy);
    std::memcpy(copy + offset, buffer, count);
    if (offset + count <= kRegisterBanksEnd) {
        std::memcpy(iram_, copy, sizeof iram_);
        return 0;
    }
    const uint32_t from = std::max(offset, kRegisterBanksEnd);
    CJvDriverRouter *driver = ctx_.Router();
    const uint32_t failed = (uint32_t{space} << 24) | offset;
    if (!driver) {
        LoseBoard("WriteIRAM");
        return failed;
    }
    if (!BoardDone(driver->Call(API_ICE_WriteIRAM, copy + from, static_cast<uint8_t>(from), offset + count - from),
                   "WriteIRAM"))
        return failed;
    if (!BoardDone(driver->Call(API_ICE_ReadIRAM, iram_, 0, sizeof iram_), "ReadIRAM")) return failed;
    std::memcpy(iram_, copy, kRegisterBanksEnd);
    return 0;
}

uint32_t CTargetDebug::WriteSfr(uint8_t *buffer, uint32_t offset, uint32_t count) {
    const uint32_t failed = (uint32_t{kSpaceData} << 24) | offset;
    if (offset + count > 0x100) return failed;
    const IC_INFO &chip = *ctx_.Selection().chip;
    if (std::find(chip.pCantEditSfr.begin(), chip.pCantEditSfr.end(), offset) != chip.pCantEditSfr.end()) {
        ctx_.SendIdeText(FormatChecked("\nAddress %02X can't be edited\n", {offset}));
        buffer[0] = sfr_[offset];
        return failed;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t at = static_cast<uint8_t>(offset + i), before = sfr_[at];
        sfr_[at] = buffer[i];
        if (at == sfr::kDpl || at == sfr::kDph) {
            const size_t pointer = (sfr_[sfr::kDps] & 1) ? kContextDptr1 : kContextDptr0;
            context_[pointer + (at == sfr::kDpl ? 1 : 0)] = buffer[i];
        } else if (at == sfr::kDps) {
            sfr_[sfr::kDpl] = SfrValue(sfr::kDpl);
            sfr_[sfr::kDph] = SfrValue(sfr::kDph);
        } else if (!WriteSfrToChip(at, buffer[i])) {
            sfr_[at] = before;
            return (uint32_t{kSpaceData} << 24) | at;
        }
    }
    return 0;
}

// An SFR the break context does not carry goes to the stopped chip at once; a write the board
// refuses is told to the host, so the value shown is never one the chip does not hold.
bool CTargetDebug::WriteSfrToChip(uint8_t address, uint8_t value) {
    CJvDriverRouter *driver = ctx_.Router();
    if (driver && driver->Call(API_ICE_WriteSFR, address, value)) return true;
    ctx_.SendIdeText(FormatChecked("\nWrite SFR %02X failed\n", {unsigned{address}}));
    return LoseBoard("WriteSFR");
}

// Each window the request touches takes its part of the bytes when the chip's type writes it (the
// extra windows and the LCD RAM: the write-through group; the external-RAM window: by type; the
// top pages of a type-0 chip, a page a transfer); a transfer the board refuses is told to the host
// and loses the board. Bytes that no window took were not written, and the write fails at the first
// of them, with a text: the host's buffer shows those outside every window as 0x88 and those of a
// window its type does not write as the window holds them.
uint32_t CTargetDebug::WriteXdata(uint8_t *buffer, uint32_t address, uint32_t count) {
    FitXramWindow();
    const IC_INFO &chip = *ctx_.Selection().chip;
    CJvDriverRouter *driver = ctx_.Router();
    if (!driver) {
        LoseBoard("WriteXRAM");
        return address;
    }
    enum class Fate : uint8_t { Outside, Dropped, Written };
    std::vector<Fate> fate(count, Fate::Outside);
    std::vector<uint8_t> held(count); // what a window its type does not write holds
    bool linked = true;
    const uint32_t offset = address & 0xFFFF;
    // The part of the request inside [first, last] into `store` (indexed from `first`): in
    // transfers cut at multiples of `piece` when `failure` names the text of a failed one, else
    // dropped. True when a transfer wrote bytes.
    const auto writePart = [&](uint32_t first, uint32_t last, uint8_t *store, const char *failure, uint32_t piece) {
        const uint32_t from = std::max(offset, first), to = std::min(offset + count - 1, last);
        bool wrote = false;
        for (uint32_t at = from; count != 0 && at <= to && linked;) {
            const uint32_t end = std::min(to, (at / piece + 1) * piece - 1), n = end - at + 1;
            const auto fates = fate.begin() + (at - offset);
            if (!failure) {
                for (uint32_t i = 0; i < n; ++i) {
                    if (fates[i] == Fate::Written) continue;
                    fates[i] = Fate::Dropped;
                    held[at - offset + i] = store[at - first + i];
                }
            } else if (driver->Call(API_ICE_WriteXRAM, buffer + (at - offset), static_cast<uint16_t>(at), n)) {
                std::memcpy(store + (at - first), buffer + (at - offset), n);
                std::fill(fates, fates + n, Fate::Written);
                wrote = true;
            } else {
                ctx_.SendIdeText(failure);
                linked = LoseBoard("WriteXRAM");
            }
            at = end + 1;
        }
        return wrote;
    };
    const char *windowFailure = chip.InWriteThroughGroup() ? kWriteThroughFailure : nullptr;
    for (XRAM_BLOCK &w : ctx_.Selection().chip->xramPlusList)
        if (writePart(w.start, w.end, w.content.data(), windowFailure, kXramBlockBytes)) {
            // The board holds the bytes now: the touched pages are loaded from it again.
            const uint32_t from = std::max(offset, w.start) - w.start,
                           to = std::min(offset + count - 1, w.end) - w.start;
            std::fill(w.pageValid + from / kXramPageBytes, w.pageValid + to / kXramPageBytes + 1, 0);
        }
    if (const uint32_t lcdSize = chip.LcdWindowBytes())
        writePart(chip.unLCD_ADDR, chip.unLCD_ADDR + lcdSize - 1, lcdRam_,
                  chip.InWriteThroughGroup() ? kLcdWriteFailure : nullptr, kXramBlockBytes);
    if (!xramWindow_.empty())
        writePart(chip.unXRAM_SADDR, chip.unXRAM_SADDR + static_cast<uint32_t>(xramWindow_.size()) - 1,
                  xramWindow_.data(), WindowWriteFailure(chip), kXramBlockBytes);
    if (chip.EmulationType() == kEmulationTopPages)
        writePart(kTopPagesStart, kTopPagesEnd, xramTop_, WindowWriteFailure(chip), kTopPageBytes);
    if (!linked) return address;
    uint32_t first = count, unwritten = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (fate[i] == Fate::Written) continue;
        buffer[i] = fate[i] == Fate::Outside ? kXdataOutside : held[i];
        first = std::min(first, i);
        ++unwritten;
    }
    if (unwritten == 0) return 0;
    ctx_.SendIdeText(FormatChecked("Write XRam: %u byte(s), the first at 0x%04X, lie in no external RAM that this "
                                   "chip's debugger writes (emulation type %u): they were not written.\n",
                                   {unwritten, offset + first, chip.EmulationType()}));
    return (address & 0xFFFF0000) | (offset + first);
}

uint32_t CTargetDebug::WriteCode(const uint8_t *buffer, uint32_t address, uint32_t count) {
    const IC_INFO &chip = *ctx_.Selection().chip;
    const uint32_t offset = address & 0xFFFFFF;
    // A failed image build disconnects code writes.
    if (ctx_.Work().makeResult != kBurnMade) {
        link_.disconnected = true;
        return CodeError(address);
    }
    std::vector<uint8_t> &image = ctx_.CodeImage().data;
    if (uint64_t{offset} + count > chip.CodeSize() || uint64_t{offset} + count > image.size())
        return CodeError(address);
    const uint32_t vector = chip.unVECTOR;
    if (!ctx_.Project().settings.SKIP_33TO3A_CHECK && offset < vector + kVectorAreaBytes && offset + count > vector) {
        ctx_.SendIdeText(
            FormatChecked("WriteCode NMI overlap : pB = %08X ; nAdr = %08X nMany = %08X; \n", {0u, address, count}));
        ctx_.ShowMessage(VectorAreaRangeMessage(ctx_.Records(), chip));
        link_.disconnected = true;
        return CodeError(address);
    }
    // The debug monitor's own section (inclusive bounds) stays as the session placed it.
    if (chip.unEADDR_ICE > chip.unSADDR_ICE && offset <= chip.unEADDR_ICE && offset + count > chip.unSADDR_ICE) {
        ctx_.SendIdeText(
            FormatChecked("WriteCode NMI overlap : pB = %08X ; nAdr = %08X nMany = %08X; \n", {0u, address, count}));
        ctx_.ShowMessage(FormatChecked("\nDebug section overlap! Please reference user manual.\n Debug vector is "
                                       "0x%04X and error address is 0x%04X. \n",
                                       {vector, std::max(offset, chip.unSADDR_ICE)}));
        link_.disconnected = true;
        return CodeError(address);
    }
    CJvDriverRouter *driver = ctx_.Router();
    const bool emulating = driver && driver->state._gEVMode == eIceMode;
    if (emulating && chip.IsPageRewriteChip()) return WritePageCode(buffer, address, count);
    const uint32_t rc = ProgramCode(buffer, offset, count);
    if (rc == 0) std::memcpy(image.data() + offset, buffer, count);
    if (rc != kCodeWriteFailed && chip.IsPageRewriteChip()) pageCopy_.Forget(); // the copy did not see the write
    if (emulating) ReturnToEmulatorMode();
    if (rc == kCodeWriteFailed) ctx_.ShowMessage("Write failed!");
    return rc == 0 ? 0 : CodeError(address);
}

// Programs the bytes and reads them back: a flash that cannot take them (a page-select chip only
// clears bits until its page is erased) must not pass as written. Up to three attempts; the third
// mismatch names the first differing address. 0, kCodeWriteFailed, or kCodeVerifyFailed.
uint32_t CTargetDebug::ProgramCode(const uint8_t *buffer, uint32_t offset, uint32_t count) {
    const IC_INFO &chip = *ctx_.Selection().chip;
    CJvDriverRouter *driver = ctx_.Router();
    uint32_t failing = offset;
    // The download's verification of a later load reads back what this write leaves.
    ctx_.FlashCtrl().NoteWrite(buffer, offset, count);
    for (int attempt = 0; attempt < kCodeWriteAttempts; ++attempt) {
        if (!driver || !driver->API_ICE_WriteCodeAnyLen(buffer, offset, count, chip.CodeSize(), chip.unICROM_TYPE,
                                                        kAreaMain, chip.WriteModeByte()))
            return kCodeWriteFailed;
        if (ctx_.Work().toolMode) return 0; // the tool's download verifies what it programs
        if (ctx_.FlashCtrl().VerifyFlash(offset, buffer, count, failing) == 0) {
            ctx_.Log(kMainLog).Printf("Verify OK at 0x%X\n", offset);
            return 0;
        }
        ctx_.Log(kMainLog).Printf("Verify Failed at 0x%X\n", failing);
    }
    ctx_.ShowMessage(ctx_.MessageText("DebugVerifyErr") + FormatChecked("(0x%X)", {failing}));
    return kCodeVerifyFailed;
}

// A page-rewrite chip in emulator mode takes code writes into its code copy and rewrites the
// touched pages at once; the program image follows, so that a breakpoint cleared there and the
// retro code of a stop there give the written byte.
uint32_t CTargetDebug::WritePageCode(const uint8_t *buffer, uint32_t address, uint32_t count) {
    const uint32_t offset = address & 0xFFFFFF;
    pageCopy_.Fit(*ctx_.Selection().chip);
    ctx_.FlashCtrl().NoteWrite(buffer, offset, count);
    if (!pageCopy_.WriteThrough(*ctx_.Router(), buffer, offset, count)) {
        ctx_.ShowMessage("Write failed!");
        return CodeError(address);
    }
    std::memcpy(ctx_.CodeImage().data.data() + offset, buffer, count);
    return 0;
}

// Programming holds the chip in writer mode. The board takes it back into emulator mode and stops
// it with the hardware break; the next run resumes at the last stop's address with that stop's
// registers (the return record carries them), so a debugging session goes on after a code write.
// That stop forgets the retro code: the opcode at the resume address is given again, in case the
// run plants a breakpoint there.
void CTargetDebug::ReturnToEmulatorMode() {
    CJvDriverRouter &driver = *ctx_.Router();
    const bool entered = driver.Call(API_JV4410_EnterICEMode) != 0;
    driver.state._gEVMode = eIceMode;
    const std::vector<uint8_t> &image = ctx_.CodeImage().data;
    const uint16_t pc = static_cast<uint16_t>(reg.nPC);
    if (entered && driver.Call(API_JV4410_SetHWBreak) &&
        driver.Call(API_ICE_SetRetroCode, pc < image.size() ? image[pc] : 0))
        return;
    breakArmed_ = false;
    runState_ = kRunIdle; // the next step arms the hardware break again
    ctx_.SendIdeText("Write code : enter ICE mode failed!\n");
}
