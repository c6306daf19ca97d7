// The real-time touch data store: a ring of records of the channel reports that the acquisition
// worker reads from the link device, and the decoding of the touch-key hardware's three report
// layouts.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace touchtool {

class CMainFrame;

// Sizes of a record.
constexpr int kReportBytes = 64;
constexpr int kRecordChannels = 16;
// Records allocated on the first connected pass.
constexpr int kTouchRecordCount = 0x4000;

// Results of DecodeRecord besides the layout number.
constexpr int kDecodeNotYet = -1;   // all zero, or the layout is not yet stable
constexpr int kDecodeInvalid = -12; // the report cannot be decoded
// Reports of one layout in a row that are not decoded yet (the first six).
constexpr int kStableLayoutCount = 5;

// Layout 1: "LEN" at bytes 29-31, the channel count in the low half of byte 34, 13 values from
// byte 49.
constexpr int kLayout1MarkerOffset = 29;
constexpr char kLayout1Marker[] = "LEN";
constexpr int kLayout1CountOffset = 34;
constexpr int kLayout1ValueOffset = 49;
constexpr int kLayout1ValueCount = 13;
// Layout 2: "double" at bytes 58-63, the mode byte 2, 16 values from byte 35.
constexpr int kLayout2MarkerOffset = 58;
constexpr char kLayout2Marker[] = "double";
constexpr int kLayout2ValueOffset = 35;
// Layouts 2 and 3: the mode byte; bit 7 set is double-byte mode with a five-bit channel count,
// clear is single-byte mode with a four-bit count.
constexpr int kModeByteOffset = 2;
constexpr uint8_t kDoubleByteBit = 0x80;
constexpr uint8_t kDoubleByteCountMask = 0x1F;
constexpr uint8_t kSingleByteCountMask = 0x0F;
// Layout 3: the 16-bit readings from byte 3, the values behind them.
constexpr int kLayout3ReadingOffset = 3;
// Double-byte values carry this offset.
constexpr int kDoubleByteOffset = 0x8000;

// One report as read and decoded.
struct TouchSample {
    uint8_t report[kReportBytes];
    int channelValue[kRecordChannels];
};

class CTouchDataStore {
  public:
    // The channel value of a record; 0 for a record or channel outside the array.
    int GetChannelValue(int record, int channel) const;
    // A new array of `count` zeroed records; false when memory runs out.
    bool Allocate(int count);
    bool HasRecords() const;
    void ClearRecords();
    // Moves the newer half of the records to the front and continues there.
    void CompactRecords();
    // Copies a report read from the link device into the current record.
    void StoreReport(const uint8_t *report);
    // Decodes the current record: the layout (1, 2 or 3), kDecodeNotYet or kDecodeInvalid.
    int DecodeRecord(bool singleByte);
    // The channel values of the current record.
    void CurrentValues(int (&values)[kRecordChannels]) const;
    // The next record (compacting at the end of the array).
    void Advance();

    std::atomic<int> recordCount{0};
    std::atomic<int> mode{0};        // 1 once the tuning page allows acquisition
    std::atomic<int> stopRequest{0}; // set by the main frame to end the worker
    std::atomic<int> threadEnded{1};
    CMainFrame *owner = nullptr;
    std::atomic<int> current{0};
    // Worker only: the layout stability count.
    int lastLayout = -1;
    int sameLayoutCount = 0;
    std::atomic<int> channelCount{kRecordChannels};
    std::atomic<int> thresholdsLocked{1};
    std::atomic<int> showNoiseLines{1};
    // Reports read since start-up (tkcore waits for a number of them).
    std::atomic<int> reportsRead{0};

  private:
    // Under lock_: the layout of the current record's report and whether it is valid.
    int FindLayout(const TouchSample &s, bool &valid) const;

    mutable std::mutex lock_;
    std::vector<TouchSample> records_;
};

} // namespace touchtool
