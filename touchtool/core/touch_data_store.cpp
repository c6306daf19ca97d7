/*
 * Keeps an array of samples behind one mutex and turns the current sample's raw report into
 * channel values. Allocate has to come first, since storing and decoding do nothing without
 * records. StoreReport fills the current record, DecodeRecord decodes it in place, and Advance
 * moves on, folding the newer half to the front when the array is full.
 */
#include "core/touch_data_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace touchtool {

// Byte value of an invalid count or report.
constexpr uint8_t kInvalidByte = 0xFF;

int CTouchDataStore::GetChannelValue(int record, int channel) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (record < 0 || channel < 0 || channel >= kRecordChannels || record >= static_cast<int>(records_.size()))
        return 0;
    return records_[static_cast<size_t>(record)].channelValue[channel];
}

bool CTouchDataStore::Allocate(int count) {
    std::lock_guard<std::mutex> hold(lock_);
    // The old array is given up before the new one is requested, so the two need not fit in memory
    // together. On failure the store stays empty with recordCount 0.
    records_.clear();
    records_.shrink_to_fit();
    recordCount = 0;
    current = 0;
    try {
        records_.assign(static_cast<size_t>(count), TouchSample{});
    } catch (const std::bad_alloc &) {
        return false;
    }
    recordCount = count;
    return true;
}

bool CTouchDataStore::HasRecords() const {
    std::lock_guard<std::mutex> hold(lock_);
    return !records_.empty();
}

void CTouchDataStore::ClearRecords() {
    std::lock_guard<std::mutex> hold(lock_);
    // The array keeps its size and recordCount; only the contents and the position start over.
    std::fill(records_.begin(), records_.end(), TouchSample{});
    current = 0;
}

void CTouchDataStore::CompactRecords() {
    std::lock_guard<std::mutex> hold(lock_);
    size_t half = records_.size() / 2;
    // With 0x4000 records, 8192 to 16383 move to 0 to 8191 and writing goes on at 8192, the first
    // zeroed record. The older half is lost, and record numbers held elsewhere now mean other
    // samples.
    current = static_cast<int>(half);
    for (size_t j = 0; j < half; ++j) {
        records_[j] = records_[half + j];
        records_[half + j] = TouchSample{};
    }
}

void CTouchDataStore::Advance() {
    // No lock is taken here because CompactRecords locks the same non-recursive mutex; holding it
    // across that call would deadlock.
    if (current + 1 >= recordCount)
        CompactRecords();
    else
        ++current;
}

void CTouchDataStore::StoreReport(const uint8_t *report) {
    std::lock_guard<std::mutex> hold(lock_);
    if (records_.empty()) return;
    // The caller must supply a full 64 bytes.
    std::memcpy(records_[static_cast<size_t>(current)].report, report, kReportBytes);
}

void CTouchDataStore::CurrentValues(int (&values)[kRecordChannels]) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (records_.empty()) {
        std::fill(std::begin(values), std::end(values), 0);
        return;
    }
    std::memcpy(values, records_[static_cast<size_t>(current)].channelValue, sizeof values);
}

static bool HasMarker(const uint8_t *report, int offset, const char *marker) {
    return std::memcmp(report + offset, marker, std::strlen(marker)) == 0;
}

// The channel count of the mode byte of layouts 2 and 3.
static int ModeByteCount(uint8_t mode) {
    // 0x8A gives 10 double-byte channels and 0x0C gives 12 single-byte ones. Five bits can reach
    // 31, which is why FindLayout checks against the 16 channels of a record.
    return (mode & kDoubleByteBit) ? (mode & kDoubleByteCountMask) : (mode & kSingleByteCountMask);
}

// The offset of layout 3's double-byte value j for `count` channels.
static int Layout3DoubleOffset(int count, int j) { return kLayout3ReadingOffset + 2 * (count + j); }

int CTouchDataStore::FindLayout(const TouchSample &s, bool &valid) const {
    const uint8_t *r = s.report;
    if (HasMarker(r, kLayout1MarkerOffset, kLayout1Marker)) {
        valid = r[kLayout1CountOffset] != kInvalidByte;
        return 1;
    }
    if (HasMarker(r, kLayout2MarkerOffset, kLayout2Marker)) {
        valid = r[kModeByteOffset] != kInvalidByte && ModeByteCount(r[kModeByteOffset]) <= kRecordChannels;
        return 2;
    }
    // Layout 3 has no marker and is whatever the first two tests leave over, so a report filled
    // with 0xFF is ruled out here.
    valid = std::any_of(r, r + kReportBytes, [](uint8_t b) { return b != kInvalidByte; }) &&
            ModeByteCount(r[kModeByteOffset]) <= kRecordChannels;
    return 3;
}

int CTouchDataStore::DecodeRecord(bool singleByte) {
    std::lock_guard<std::mutex> hold(lock_);
    if (records_.empty()) return kDecodeNotYet;
    TouchSample &s = records_[static_cast<size_t>(current)];
    const uint8_t *r = s.report;
    if (std::all_of(r, r + kReportBytes, [](uint8_t b) { return b == 0; })) return kDecodeNotYet;
    bool valid = true;
    int layout = FindLayout(s, valid);
    int count = layout == 1 ? (r[kLayout1CountOffset] & kSingleByteCountMask) : ModeByteCount(r[kModeByteOffset]);
    // Layout 3's double-byte values of the last channel must lie inside the report.
    if (layout == 3 && !singleByte && count > 0 && Layout3DoubleOffset(count, count - 1) + 1 >= kReportBytes)
        valid = false;
    // With 15 channels the last double-byte value ends at byte 62 and passes; with 16 it would end
    // at byte 66, beyond the report. An invalid report leaves the stability count as it was.
    if (!valid) return kDecodeInvalid;
    // The first report of a layout sets the count to 0 and the sixth brings it to 5, which is
    // still held back; the seventh is the first to be decoded. One valid report of another layout
    // starts the count again.
    sameLayoutCount = layout == lastLayout ? sameLayoutCount + 1 : 0;
    lastLayout = layout;
    if (sameLayoutCount <= kStableLayoutCount) return kDecodeNotYet;
    channelCount = count;
    switch (layout) {
    case 1:
        // Channels 13 to 15 are not written and keep what the record already holds.
        for (int j = 0; j < kLayout1ValueCount; ++j) s.channelValue[j] = r[kLayout1ValueOffset + j];
        break;
    case 2:
        for (int j = 0; j < kRecordChannels; ++j) s.channelValue[j] = r[kLayout2ValueOffset + j];
        break;
    default:
        for (int j = 0; j < count; ++j) {
            if (singleByte) {
                // The values follow two bytes of reading per channel: with 12 channels they start
                // at byte 27.
                s.channelValue[j] = r[kLayout3ReadingOffset + 2 * count + j];
            } else {
                int at = Layout3DoubleOffset(count, j);
                // High byte first: 81 20 is 0x8120 and yields 288. A value below the offset wraps
                // within 16 bits, so 0x7FFF yields 65535.
                s.channelValue[j] = ((r[at] << 8 | r[at + 1]) - kDoubleByteOffset) & 0xFFFF;
            }
        }
        break;
    }
    return layout;
}

} // namespace touchtool
