/*
 * Keeps a bar of extremes, base, peak and threshold for each channel and derives thresholds from
 * incoming values while one bar is selected as the reference. TakeChipType supplies the starting
 * threshold, label text and key numbers, which SetChannelCount hands to the bars when the number
 * shown changes. ClickLabel chooses the reference, and TakeValues then adjusts the thresholds. One
 * mutex guards the bars and type data; the methods ending in Locked expect the caller to hold it,
 * as it must not be taken twice.
 */
#include "core/tuning_bars.h"

#include "core/checked_format.h"
#include "core/chip_model.h"
#include "core/device_traits.h"
#include "core/text_table.h"
#include "core/touch_data_store.h"

#include <cmath>

namespace touchtool {

// The reference channel's threshold lies this part of the way from its base to its peak.
constexpr double kReferenceThresholdShare = 0.6;
// Another channel's threshold moves this part of the way from its value towards its own peak.
constexpr double kAdjustedThresholdShare = -0.5;
// V_WARNING is given in units of 0.01 %.
constexpr double kWarningRatioUnit = 0.0001;

// Caption and key number are not set here; SetChannelCount assigns them after its reset.
void CChannelBar::Reset(int newThreshold) {
    adjustEnabled = 0;
    peakValue = 0;
    baseValue = 0;
    threshold = newThreshold;
    maxValue = 0;
    minValue = kBarMinimumReset;
    lineY = kBarInitialLineY;
    Deselect();
}

void TuningBars::TakeChipType(const CChipType *type, const CTextTable &texts) {
    // The new data is assembled before the lock is taken, so text lookups do not hold up other
    // threads. With a null type only the channel text and number are filled in.
    TuningTypeData data;
    data.channelText = GetLangText(texts, "VT_CH");
    data.channelNumberAdded = GetLangValue(texts, "VT_CHADDED");
    if (type) {
        data.typeName = type->typeName;
        data.initialThreshold = type->initialThreshold;
        data.oneChannelLess = DeviceTraitsOf(type->deviceName).oneChannelLess;
        if (!type->rules.empty()) {
            const AttributeRule &rule = type->rules[0];
            for (int i = 0; i < kChannelBarCount && i < kMaxPins; ++i) {
                int32_t pin = rule.indexList[static_cast<size_t>(i)];
                // The rule's list maps a bar to a pin index; an entry outside the pin table leaves
                // that bar's key number at its default.
                if (pin >= 0 && pin < type->PinCount())
                    data.keyNumbers[static_cast<size_t>(i)] = type->pins[static_cast<size_t>(pin)].channel;
            }
        }
    }
    std::lock_guard<std::mutex> hold(lock_);
    // Taking the same type again keeps the measured values and thresholds; only a change of name
    // resets them.
    const bool otherType = data.typeName != type_.typeName;
    type_ = data;
    if (otherType) ResetAllLocked();
}

int TuningBars::ShownChannels() const {
    std::lock_guard<std::mutex> hold(lock_);
    return shownChannels_;
}

bool TuningBars::OneChannelLess() const {
    std::lock_guard<std::mutex> hold(lock_);
    return type_.oneChannelLess;
}

void TuningBars::ResetAllLocked() {
    for (CChannelBar &bar : bars_) bar.Reset(type_.initialThreshold);
}

void TuningBars::ResetBars() {
    std::lock_guard<std::mutex> hold(lock_);
    ResetAllLocked();
}

void TuningBars::SetChannelCount(int count, bool thresholdsLocked) {
    if (count < 0) count = 0;
    if (count > kChannelBarCount) count = kChannelBarCount;
    std::lock_guard<std::mutex> hold(lock_);
    // An unchanged count must leave at once, or repeated calls would wipe the thresholds being
    // tuned.
    if (count == shownChannels_) return;
    shownChannels_ = count;
    ResetAllLocked();
    for (int i = 0; i < count; ++i) {
        CChannelBar &bar = bars_[static_cast<size_t>(i)];
        bar.labelVisible = thresholdsLocked ? 0 : 1;
        // With 1 as the added number, bar 0 is captioned as channel 1.
        bar.labelCaption = StrFormat("%s %d", type_.channelText.c_str(), i + type_.channelNumberAdded);
        bar.keyNumber = type_.keyNumbers[static_cast<size_t>(i)];
    }
}

void TuningBars::SetByteMode(int byteMode) {
    singleByteMode = byteMode == 0 ? 1 : 0;
    byteModeChoice = byteMode;
    // TakeValues subtracts a different offset in each mode, so bases and peaks from the old mode
    // would not be comparable. ResetBars takes the lock itself, so it must not be held here.
    ResetBars();
}

void TuningBars::SelectBarLocked(int index) {
    CChannelBar &bar = bars_[static_cast<size_t>(index)];
    if (bar.labelSelected) {
        // Deselecting the others leaves at most one reference among the shown bars. A bar that
        // stops being the reference gets adjustEnabled, which makes TakeValues check it against
        // the warning limit and move its threshold.
        for (int i = 0; i < shownChannels_; ++i) {
            CChannelBar &other = bars_[static_cast<size_t>(i)];
            if (i != index && other.selected) {
                other.Deselect();
                other.adjustEnabled = 1;
            }
        }
        bar.Select();
    } else {
        bar.Deselect();
        bar.adjustEnabled = 1;
    }
}

void TuningBars::ClickLabel(int index) {
    std::lock_guard<std::mutex> hold(lock_);
    // Labels are hidden while thresholds are locked, so clicks then change nothing.
    if (index < 0 || index >= shownChannels_ || !bars_[static_cast<size_t>(index)].labelVisible) return;
    CChannelBar &bar = bars_[static_cast<size_t>(index)];
    // The flag is flipped first because SelectBarLocked acts on the new state.
    bar.labelSelected = bar.labelSelected ? 0 : 1;
    SelectBarLocked(index);
}

void TuningBars::SetThreshold(int index, int threshold) {
    std::lock_guard<std::mutex> hold(lock_);
    // Bars that are not shown are accepted too, but the next change of the channel count resets
    // their thresholds.
    if (index >= 0 && index < kChannelBarCount) bars_[static_cast<size_t>(index)].threshold = threshold;
}

void TuningBars::SetLocked(bool locked) {
    std::lock_guard<std::mutex> hold(lock_);
    for (int i = 0; i < shownChannels_; ++i) bars_[static_cast<size_t>(i)].labelVisible = locked ? 0 : 1;
    // Locking keeps the thresholds but drops the reference, after which TakeValues only tracks
    // extremes. Unlocking resets every bar, so tuning starts afresh.
    if (locked) {
        for (CChannelBar &bar : bars_)
            if (bar.selected) bar.Deselect();
    } else {
        for (CChannelBar &bar : bars_) bar.Reset(type_.initialThreshold);
    }
}

std::vector<int> TuningBars::ShownThresholds() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<int> thresholds;
    for (int i = 0; i < shownChannels_; ++i) thresholds.push_back(bars_[static_cast<size_t>(i)].threshold);
    return thresholds;
}

std::array<int, kChannelBarCount> TuningBars::HeldThresholds() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::array<int, kChannelBarCount> thresholds;
    for (size_t i = 0; i < bars_.size(); ++i) thresholds[i] = bars_[i].threshold;
    return thresholds;
}

std::array<CChannelBar, kChannelBarCount> TuningBars::Bars() const {
    std::lock_guard<std::mutex> hold(lock_);
    // The caller gets a copy and can read it without holding the lock.
    return bars_;
}

// Adds 0.5 and truncates toward zero.
static int Rounded(double value) { return static_cast<int>(value + 0.5); }

std::vector<int> TuningBars::TakeValues(const int *values, int count, const AcquisitionLimits &limits) {
    std::vector<int> warnings;
    std::lock_guard<std::mutex> hold(lock_);
    if (count > kRecordChannels) count = kRecordChannels;
    for (int j = 0; j < count; ++j) {
        CChannelBar &bar = bars_[static_cast<size_t>(j)];
        // The extremes use the values as passed in, before any offset is subtracted, and are
        // tracked even without a reference.
        if (values[j] > bar.maxValue) bar.maxValue = values[j];
        if (values[j] < bar.minValue) bar.minValue = values[j];
    }
    int reference = -1;
    for (int j = 0; j < count; ++j)
        if (bars_[static_cast<size_t>(j)].selected) reference = j;
    if (reference < 0) return warnings;
    const int offset = singleByteMode ? 0 : kDoubleByteOffset;
    for (int j = 0; j < count; ++j) {
        CChannelBar &bar = bars_[static_cast<size_t>(j)];
        int v = values[j] - offset;
        if (j == reference) {
            if (v > bar.peakValue) {
                bar.peakValue = v;
                // With base 100 and a new peak of 200 the threshold becomes 160. The base is the
                // one gathered before the bar became the reference, since this branch never
                // changes it.
                bar.threshold = Rounded(bar.baseValue + (v - bar.baseValue) * kReferenceThresholdShare);
            }
        } else if (v > bar.baseValue) {
            if (bar.adjustEnabled) {
                // With a reference-time peak of 1000 and a ratio of 8000 (80 %) the limit is 800.
                int limit = Rounded(bar.peakValue * static_cast<double>(limits.warningRatio) * kWarningRatioUnit);
                if (v >= limit) {
                    warnings.push_back(j);
                    // Threshold and base stay as they are, so the same value is reported again on
                    // the next call.
                    continue;
                }
                // The share is negative, so subtracting raises the threshold: peak 1000 and v 600
                // give 401 * -0.5, truncated to -200, and a threshold of 800.
                bar.threshold = v - static_cast<int>((bar.peakValue - v + 1) * kAdjustedThresholdShare);
            }
            // The base follows the highest value seen while another bar is the reference and does
            // not fall until a reset.
            bar.baseValue = v;
        }
    }
    return warnings;
}

} // namespace touchtool
