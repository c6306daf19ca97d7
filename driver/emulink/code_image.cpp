/*
 * Fills one program-memory buffer from binary, Intel HEX or burn files and keeps beside it the
 * address ranges covered and the end of code. Bind has to come first, because Allocate and the HEX
 * and burn readers take the chip's limits from the bound records. HEX and burn loads parse the
 * whole file into records before storing a byte, so an unreadable file leaves the buffer as it
 * was. Each range carries a raw pointer into the buffer, which holds only until the buffer is
 * reallocated.
 */
#include "emulink/code_image.h"

#include <algorithm>
#include <fstream>

#include "chipdb/file_utils.h"
#include "chipdb/ic_info.h"
#include "chipdb/text_format.h"
#include "emulink/burn_file.h"
#include "emulink/driver_records.h"
#include "emulink/intel_hex.h"
#include "paths.h"

void CCodeImage::Bind(DRIVER_RECORDS *records) {
    records_ = records;
    // The pointer is taken once, so a selection that later points at another chip record reaches
    // chip_ only through a new Bind.
    chip_ = records->selection.chip;
}

void CCodeImage::Allocate(size_t n) {
    blank = chip_->BlankByte();
    data.assign(n, blank);
    ranges.clear();
    // With a flash size of 0x4000 and n of 0x4100, bytes 0x4000 to 0x40FF become 0xFF whatever the
    // blank byte is.
    if (n > chip_->unFlashSize) std::fill(data.begin() + chip_->unFlashSize, data.end(), 0xFF);
}

int CCodeImage::LoadBinFile(const std::string &file, size_t n) {
    std::ifstream in(platform::ResolveCaseBlind(file), std::ios::binary);
    if (!in) {
        error_ = file + ":0: cannot be opened";
        return 1;
    }
    if (data.size() < n) data.resize(n, blank);
    in.read(reinterpret_cast<char *>(data.data()), static_cast<std::streamsize>(n));
    // codeEnd becomes one past the last non-zero byte below n: if index 4 holds it, the scan stops
    // at i = 5.
    for (size_t i = n; i > 0; --i)
        if (data[i - 1] != 0) {
            codeEnd = static_cast<uint32_t>(i);
            break;
        }
    return 0;
}

// Written beside the file and renamed: a write that fails (a full disk) leaves no cut file.
int CCodeImage::SaveBinFile(const std::string &file, size_t n) const {
    const std::string bytes(data.begin(), data.begin() + static_cast<long>(std::min(n, data.size())));
    // Success is 1 here, while LoadBinFile returns 0 for success.
    return WriteWholeFile(platform::NormalizeSeparators(file), bytes) ? 1 : 0;
}

void CCodeImage::MergeRanges(std::vector<AddressRange> &ranges) {
    // Ranges sorted by start join in one pass: each one that starts where the one before it ends.
    std::vector<AddressRange> sorted = ranges;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AddressRange &a, const AddressRange &b) { return a.start < b.start; });
    std::vector<AddressRange> out;
    for (const AddressRange &r : sorted) {
        // Ranges {0,16}, {32,16}, {16,16} end as one {0,48}. Overlapping ranges stay apart: {0,16}
        // ends at 16, which is not the start of {8,16}.
        if (!out.empty() && out.back().start + out.back().length == r.start)
            out.back().length += r.length;
        else
            out.push_back(r);
    }
    ranges = out;
}

bool CCodeImage::ReadRecords(const std::string &file, std::vector<HexRecord> &records, HexAfterEnd after) {
    return ReadIntelHexFile(file, records, error_, after);
}

// The ranges that the data records of a file fill, in the order they close.
static std::vector<AddressRange> RangesOf(const std::vector<HexRecord> &records, uint8_t *base) {
    std::vector<AddressRange> out;
    AddressRange cur;
    bool open = false;
    for (const HexRecord &r : records) {
        if (r.type != HEX_DATA || r.data.empty()) continue;
        uint32_t n = static_cast<uint32_t>(r.data.size());
        // Only neighbours in file order join here, so 16-byte records at 0x00, 0x10 and 0x40 give
        // {0x00,32} and {0x40,16}. Sorting is left to MergeRanges.
        if (open && r.address == cur.start + cur.length) {
            cur.length += n;
            continue;
        }
        if (open) out.push_back(cur);
        cur = {r.address, n, base};
        open = true;
    }
    // The last range has no later record to close it.
    if (open) out.push_back(cur);
    return out;
}

static uint32_t RecordBytes(const std::vector<HexRecord> &records) {
    uint32_t total = 0;
    for (const HexRecord &r : records) total += static_cast<uint32_t>(r.data.size());
    return total;
}

// Bytes are stored while the checks run, so a result other than IMAGE_LOADED can still leave the
// file's data in the buffer. The buffer and code-end results come before a lock hit, which is
// reported only when both limits hold.
int CCodeImage::ReadHex(const std::string &file, size_t bufferLength, bool overlay) {
    std::vector<HexRecord> records;
    if (!ReadRecords(file, records, HexAfterEnd::BlankLines)) return IMAGE_NOT_READ;
    if (data.size() < bufferLength) data.resize(bufferLength, blank);
    const IC_INFO &global = *records_->selection.chip;
    const PROJECT_SETTINGS &project = records_->project;

    struct Window {
        bool selected;
        const CHECKSUM_RANGE &range;
        int result;
    } windows[] = {
        {global.byPageLockEnable && project.pageLock12K, global.checksum2, IMAGE_LOCKED},
        {global.byPageLockEnable && project.pageLockEnd4K, global.checksum1,
         overlay ? IMAGE_LOCKED_END_4K : IMAGE_LOCKED},
    };
    std::string lockText;
    int lockResult = IMAGE_LOADED;
    uint32_t highest = 0;
    for (const HexRecord &r : records) {
        if (r.type != HEX_DATA) continue;
        for (size_t i = 0; i < r.data.size(); ++i) {
            uint32_t a = r.address + static_cast<uint32_t>(i);
            for (const Window &w : windows) {
                // Only the low 16 bits are compared, so address 0x12345 is tested as 0x2345 and
                // the window repeats in each 64K bank.
                uint32_t low = a & 0xFFFF;
                // The first hit fixes the text and the result; later hits are skipped because
                // lockResult is no longer IMAGE_LOADED.
                if (!w.selected || lockResult != IMAGE_LOADED || low < w.range.CodeErrStart || low > w.range.CodeErrEnd)
                    continue;
                lockText = FormatChecked(records_->MessageText("AddressFobiddenRange"),
                                         {w.range.CodeErrStart, w.range.CodeErrEnd, a});
                lockResult = w.result;
            }
            // A byte past the buffer is dropped but still raises highest, which later yields
            // IMAGE_OVER_BUFFER.
            if (a < bufferLength) data[a] = r.data[i];
            highest = std::max(highest, a + 1);
        }
    }
    // Taken after the resize above, so the ranges point at the buffer's final storage.
    std::vector<AddressRange> found = RangesOf(records, data.data());
    if (project.INSERT_CODE_ENABLE) {
        if (project.insertCodeAddress > chip_->unCodeEndAddr) return IMAGE_OVER_CODE_END;
        const uint32_t start = project.insertCodeAddress, length = project.insertCodeLength;
        if (uint64_t{start} + length > bufferLength) return IMAGE_OVER_BUFFER; // its end computed without wrapping
        std::fill(data.begin() + start, data.begin() + start + length, project.insertCodeValue);
        if (length > 0) {
            found.push_back({start, length, data.data()});
            highest = std::max(highest, start + length);
        }
    }
    recordByteTotal = RecordBytes(records);
    if (overlay) {
        if (highest > bufferLength) return IMAGE_OVER_BUFFER;
        // An overlay can only raise the end: 0x2000 stays when the overlay ends at 0x1000.
        codeEnd = std::max(codeEnd, highest);
        ranges.insert(ranges.end(), found.begin(), found.end());
        // unCodeEndAddr is the last valid address, while highest is one past the data, hence the +
        // 1: an end of 0x3FFF accepts 0x4000.
        if (highest > chip_->unCodeEndAddr + 1) return IMAGE_OVER_CODE_END;
    } else {
        ranges = found;
        codeEnd = highest;
        if (codeEnd > bufferLength) return IMAGE_OVER_BUFFER;
        if (codeEnd > chip_->unCodeEndAddr + 1) return IMAGE_OVER_CODE_END;
    }
    if (lockResult != IMAGE_LOADED) {
        error_ = lockText;
        records_->sink.ShowMessage(lockText);
        return lockResult;
    }
    if (!overlay) MergeRanges(ranges);
    return IMAGE_LOADED;
}

int CCodeImage::LoadHexFile(const std::string &file, size_t bufferLength) { return ReadHex(file, bufferLength, false); }

int CCodeImage::OverlayHexFile(const std::string &file, size_t bufferLength) {
    return ReadHex(file, bufferLength, true);
}

int CCodeImage::LoadBurnFile(const std::string &file, uint32_t infoStart, bool clearReserved, bool takeHighest) {
    std::vector<HexRecord> records;
    if (!ReadRecords(file, records, HexAfterEnd::BurnFileBlock)) return IMAGE_NOT_READ;
    const IC_INFO &c = *chip_;
    const uint32_t f = c.unFlashSize;
    // The chip's own offset wins; zero selects the default offset 7. Both count from the flash
    // size.
    const uint32_t i7 = f + (c.unIapRomAddr != 0 ? c.unIapRomAddr : kInfoIapByte);
    const uint32_t i14 = f + kInfoCodeEndHi, i15 = f + kInfoCodeEndLo;
    // Reads past the buffer give 0, so a short buffer needs no checks below.
    auto at = [&](uint32_t a) -> uint8_t { return a < data.size() ? data[a] : 0; };

    uint32_t highest = 0;
    for (const HexRecord &r : records) {
        if (r.type != HEX_DATA) continue;
        for (size_t i = 0; i < r.data.size(); ++i) {
            uint32_t a = r.address + static_cast<uint32_t>(i);
            uint8_t b = r.data[i];
            if (a < data.size()) data[a] = b;
            highest = std::max(highest, a + 1);
            if (a < infoStart) continue;
            if (a == i7 && infoStart < data.size()) data[infoStart] = b & 0x0F;
            if (a == i14) codeEnd = static_cast<uint32_t>(b) * 256;
            if (a == i15) codeEnd += b;
        }
    }
    ranges = RangesOf(records, data.data());
    recordByteTotal = RecordBytes(records);
    if (takeHighest) {
        codeEnd = highest;
    } else {
        uint32_t hi = c.unCodeEndHiAddr, lo = c.unCodeEndLoAddr;
        if (hi == 0 && lo == 0) {
            hi = kInfoCodeEndHi;
            lo = kInfoCodeEndLo;
        }
        // A value below the flash size is an offset into the information area: with 0x4000 of
        // flash, 14 becomes 0x400E. Only hi is tested, and lo moves with it.
        if (hi < f) {
            hi += f;
            lo += f;
        }
        // Bytes 0x1F and 0xFF give 0x1FFF.
        codeEnd = static_cast<uint32_t>(at(hi)) << 8 | at(lo);
    }
    // Clearing changes only the bytes; the ranges found above still cover these addresses.
    if (clearReserved)
        for (uint32_t a = kReservedMarkerStart; a < kReservedMarkerStart + kReservedMarkerBytes && a < data.size(); ++a)
            data[a] = blank;
    if (c.unOPT_SADDR > f) {
        configWord[0] = at(c.unOPT_SADDR);
    } else {
        // Low byte first: 0x34 then 0x12 gives 0x1234.
        configWord[0] = static_cast<uint16_t>(at(c.unOPT_SADDR) | at(c.unOPT_SADDR + 1) << 8);
        configWord[1] = 0;
    }
    infoByte = at(i7);
    MergeRanges(ranges);
    return IMAGE_LOADED;
}

// Works on the parsed records alone, so the loaded image, its ranges and codeEnd stay untouched.
bool CCodeImage::CheckBurnFileId(const std::string &file) {
    std::vector<HexRecord> records;
    if (!ReadRecords(file, records, HexAfterEnd::BurnFileBlock)) return false;
    const IC_INFO &c = *chip_;
    // An identity byte the file does not supply counts as 0xFF.
    uint8_t id[3] = {0xFF, 0xFF, 0xFF};
    bool taken[3] = {};
    uint32_t end = 0;
    for (const HexRecord &r : records) {
        if (r.type != HEX_DATA) continue;
        for (size_t i = 0; i < r.data.size(); ++i) {
            uint32_t a = r.address + static_cast<uint32_t>(i);
            // The first record to supply an identity byte wins; the taken flags shut out later
            // duplicates.
            if (a >= c.unINFO_SADDR && a < c.unINFO_SADDR + 3 && !taken[a - c.unINFO_SADDR]) {
                id[a - c.unINFO_SADDR] = r.data[i];
                taken[a - c.unINFO_SADDR] = true;
            }
        }
        // This is the end of the last data record in file order, not the highest address.
        end = r.address + static_cast<uint32_t>(r.data.size());
    }
    // The file must also end exactly where the information area does: 0x4000 of flash and 0x100 of
    // information need an end of 0x4100.
    return IdValue(id) == c.unCHIP_ID && end == c.unFlashSize + c.unINFO_SIZE;
}
