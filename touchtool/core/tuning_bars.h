// The tuning page without windows: its 64 channel bars (statistics, noise levels and threshold of
// each touch channel, and the reference-channel selection), the number of bars shown and the byte
// mode. The acquisition worker updates the bars while the main thread draws and selects them, so
// every access goes through the one lock.
#pragma once
#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace touchtool {

class CChipType;
class CTextTable;

// Bars of the tuning page.
constexpr int kChannelBarCount = 64;
// A reset bar's minimum, so that the first value is smaller.
constexpr int kBarMinimumReset = 999999;
// Threshold and threshold-line position of a newly made bar.
constexpr int kBarInitialThreshold = 40;
constexpr int kBarInitialLineY = 40;

// The numbers of one channel bar.
struct CChannelBar {
    int keyNumber = -1;    // touch-key number shown as "TK %d"; -1 none
    int adjustEnabled = 0; // follows the reference channel
    int minValue = kBarMinimumReset;
    int maxValue = 0;
    int peakValue = 0; // highest value while this is the reference channel
    int baseValue = 0; // highest value while another channel is the reference
    int threshold = kBarInitialThreshold;
    int selected = 0; // the reference channel
    int lineY = kBarInitialLineY;
    int labelSelected = 0;
    int labelVisible = 0;
    std::string labelCaption;

    void Reset(int newThreshold);
    void Select() { selected = labelSelected = 1; }
    void Deselect() { selected = labelSelected = 0; }
};

// What the acquisition worker needs of the chosen chip type, taken on the main thread.
struct TuningTypeData {
    std::string typeName; // the type the bars were last reset for
    int initialThreshold = 0;
    std::array<int, kChannelBarCount> keyNumbers; // per shown channel; -1 none
    bool oneChannelLess = false;                  // the hardware reports one channel more than it has
    std::string channelText;                      // VT_CH
    int channelNumberAdded = 0;                   // VT_CHADDED
    TuningTypeData() { keyNumbers.fill(-1); }
};

// The numbers that the acquisition worker reads once (V_MAX_VALUE, V_WARNING).
struct AcquisitionLimits {
    int maxValue = 0;
    int warningRatio = 0; // in 0.01 %
};

class TuningBars {
  public:
    // Takes what the bars need of the chosen chip type (none: no threshold, no key numbers); a
    // type other than the one taken before resets every bar to its initial threshold.
    void TakeChipType(const CChipType *type, const CTextTable &texts);
    int ShownChannels() const;
    bool OneChannelLess() const;
    // Shows `count` bars (nothing when unchanged): every bar reset to the initial threshold, the
    // shown ones with their label (visible unless the thresholds are locked) and key number.
    void SetChannelCount(int count, bool thresholdsLocked);
    // 0 single-byte, 1 double-byte; every bar reset to the initial threshold.
    void SetByteMode(int byteMode);
    void ResetBars();
    // A click on a bar's label: flips the label's selection; a newly selected bar becomes the
    // reference channel and the previous reference is enabled for adjustment, a deselected one
    // is enabled for adjustment. Indexes outside the bars are ignored.
    void ClickLabel(int index);
    // A threshold set by dragging its line.
    void SetThreshold(int index, int threshold);
    // Shows or hides the labels of the shown bars; locking deselects every bar, unlocking resets
    // them all.
    void SetLocked(bool locked);
    // The shown bars' thresholds (what the headers take).
    std::vector<int> ShownThresholds() const;
    // The threshold every bar holds, shown or not.
    std::array<int, kChannelBarCount> HeldThresholds() const;
    std::array<CChannelBar, kChannelBarCount> Bars() const;

    // One decoded report: minimum and maximum of the channels below `count`, then the threshold
    // adjustment around the reference channel. The channels enabled for adjustment whose value
    // reached the warning limit of their own peak are returned (their bars stay unchanged).
    std::vector<int> TakeValues(const int *values, int count, const AcquisitionLimits &limits);

    std::atomic<int> singleByteMode{1};
    std::atomic<int> byteModeChoice{0};

  private:
    void ResetAllLocked();
    void SelectBarLocked(int index);

    mutable std::mutex lock_;
    std::array<CChannelBar, kChannelBarCount> bars_;
    int shownChannels_ = 0;
    TuningTypeData type_;
};

} // namespace touchtool
