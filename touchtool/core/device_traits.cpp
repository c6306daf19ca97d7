#include "core/device_traits.h"

namespace touchtool {

namespace {

// The later FTK devices: the output mode fixed, linked pins kept in channel order and labelled by
// channel, the FTK frame without CS3V.
constexpr DeviceTraits LaterFtk(const char *device) {
    return {.device = device,
            .outputModeChoice = false,
            .sortsByKey = true,
            .channelSuffix = true,
            .modeLayout = ModeLayoutKind::kFtk};
}

constexpr DeviceTraits kDeviceRows[] = {
    {.device = "RQ36KH1100", .outputModeChoice = false, .oneChannelLess = true, .releaseFollowsPress = true},
    {.device = "RQ36KA11046", .outputModeChoice = false, .oneChannelLess = true},
    {.device = "RQ36KA1100",
     .outputModeChoice = false,
     .oneChannelLess = true,
     .cs3vLocksDebounce = true,
     .modeLayout = ModeLayoutKind::kFtkWithCs3v},
    {.device = "RQ36K4319", .outputModeChoice = false, .oneChannelLess = true, .releaseFollowsPress = true},
    {.device = "RQ36K4379L", .outputModeChoice = false, .oneChannelLess = true, .releaseFollowsPress = true},
    {.device = "RQ36K7L19", .outputModeChoice = false, .oneChannelLess = true, .releaseFollowsPress = true},
    {.device = "RQ36K4069Z", .sortsByKey = true, .oneChannelLess = true, .modeLayout = ModeLayoutKind::kFtk},
    LaterFtk("RQ36uK4069"),
    LaterFtk("RQ36K7L44"),
    LaterFtk("RQ36K7L46"),
    LaterFtk("RQ36uK4069L"),
    LaterFtk("RQ36K4379X"),
    LaterFtk("RQ36uK9X43L"),
    {.device = "RQ36K7193", .voltageChoice = true},
    {.device = "RQ36K1100", .stkThresholds = StkThresholds{.low = 0x38, .high = 0x6B}},
    {.device = "RQ36K1139", .stkThresholds = StkThresholds{.low = 0x28, .high = 0x50}},
};
constexpr DeviceTraits kOtherDevice;

// Whole names before beginnings: the first row that matches decides.
const TypeTraits kTypeRows[] = {
    {"RQ36KA1100 28-SOP FTK", NameMatch::kWhole, CtkTiming::kAll, KeyOutputByte::kKeyOutputPins, true},
    {"RQ36K1100 28-SOP STK", NameMatch::kWhole, CtkTiming::kLists, KeyOutputByte::kAllHigh, false},
    {"RQ36K1139 20-SOP STK", NameMatch::kWhole, CtkTiming::kLists, KeyOutputByte::kAllHigh, false},
    {"RQ36K1139 10-MSOP STK", NameMatch::kWhole, CtkTiming::kLists, KeyOutputByte::kAllHigh, false},
    {"RQ36KA1100 28-SOP FTK", NameMatch::kPrefix, CtkTiming::kAll, KeyOutputByte::kKeyOutputPins, false},
    {"RQ36uK4069 28-SOP FTK", NameMatch::kPrefix, CtkTiming::kHoldAndPeriods, KeyOutputByte::kKeyOutputPins, false},
    {"RQ36K7L44 28-SOP FTK", NameMatch::kPrefix, CtkTiming::kHoldAndPeriods, KeyOutputByte::kKeyOutputPins, false},
    {"RQ36K7L46 28-SOP FTK", NameMatch::kPrefix, CtkTiming::kHoldAndPeriods, KeyOutputByte::kKeyOutputPins, false},
    {"RQ36uK4069L 28-SOP FTK", NameMatch::kPrefix, CtkTiming::kHoldAndPeriods, KeyOutputByte::kKeyOutputPins, false},
    {"RQ36uK9X43L 28-SOP FTK", NameMatch::kPrefix, CtkTiming::kHoldAndPeriods, KeyOutputByte::kKeyOutputPins, false},
    {"RQ36K4379X 28-SOP FTK", NameMatch::kPrefix, CtkTiming::kHoldAndPeriods, KeyOutputByte::kKeyOutputPins, false},
    {"RQ36K1100Y 28-SOP STK", NameMatch::kPrefix, CtkTiming::kLists, KeyOutputByte::kIicPins, false},
};
const TypeTraits kOtherType = {"", NameMatch::kWhole, CtkTiming::kLists, KeyOutputByte::kKeyOutputPins, false};

bool Matches(const TypeTraits &row, const std::string &typeName) {
    return row.match == NameMatch::kWhole ? typeName == row.typeName : typeName.starts_with(row.typeName);
}

} // namespace

const DeviceTraits &DeviceTraitsOf(const std::string &deviceName) {
    for (const DeviceTraits &row : kDeviceRows)
        if (deviceName == row.device) return row;
    return kOtherDevice;
}

const TypeTraits &TypeTraitsOf(const std::string &typeName) {
    for (const TypeTraits &row : kTypeRows)
        if (Matches(row, typeName)) return row;
    return kOtherType;
}

} // namespace touchtool
