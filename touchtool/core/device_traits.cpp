/*
 * Finds the behaviour settings of a device or chip type by its name in two constant tables. Both
 * lookups scan from the top, return the first matching row and fall back to a default row, so
 * callers get a usable reference for any name. Device names must match exactly, while type rows go
 * through Matches and may also name a beginning or an ending. The rows have static storage, so the
 * references stay valid while the program runs.
 */
#include "core/device_traits.h"

#include <stdexcept>

namespace touchtool {

namespace {

// The later FTK devices: the output mode fixed, linked pins kept in channel order and labelled by
// channel, the FTK frame without CS3V.
constexpr DeviceTraits LaterFtk(const char *device) {
    // oneChannelLess keeps its default of false here. RQ36K4069Z has a row of its own because it
    // sets that flag, and keeps the output mode choice and labels by place in the rule.
    return {.device = device,
            .outputModeChoice = false,
            .sortsByKey = true,
            .channelSuffix = true,
            .modeLayout = ModeLayoutKind::kFtk};
}

// A row names only the members that differ; the rest take the defaults from the struct. The
// RQ36K7193 row, for instance, changes voltageChoice alone and keeps the CTK frame. Designated
// members must follow the order of their declaration.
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
// Holds the struct's defaults unchanged, so changing a default there also changes every device
// without a row.
constexpr DeviceTraits kOtherDevice;

// Whole names before beginnings, beginnings before endings: the first row that matches decides.
// A type of no other row is an STK or FTK type by the ending of its name.
const TypeTraits kTypeRows[] = {
    {"RQ36KA1100 28-SOP FTK", NameMatch::kWhole, TouchKind::kFtk, CtkTiming::kAll, KeyOutputByte::kKeyOutputPins, true},
    {"RQ36K1100 28-SOP STK", NameMatch::kWhole, TouchKind::kStk, CtkTiming::kLists, KeyOutputByte::kAllHigh, false},
    {"RQ36K1139 20-SOP STK", NameMatch::kWhole, TouchKind::kStk, CtkTiming::kLists, KeyOutputByte::kAllHigh, false},
    {"RQ36K1139 10-MSOP STK", NameMatch::kWhole, TouchKind::kStk, CtkTiming::kLists, KeyOutputByte::kAllHigh, false},
    {"RQ36KA1100 28-SOP FTK", NameMatch::kPrefix, TouchKind::kFtk, CtkTiming::kAll, KeyOutputByte::kKeyOutputPins,
     false},
    {"RQ36uK4069 28-SOP FTK", NameMatch::kPrefix, TouchKind::kFtk, CtkTiming::kHoldAndPeriods,
     KeyOutputByte::kKeyOutputPins, false},
    {"RQ36K7L44 28-SOP FTK", NameMatch::kPrefix, TouchKind::kFtk, CtkTiming::kHoldAndPeriods,
     KeyOutputByte::kKeyOutputPins, false},
    {"RQ36K7L46 28-SOP FTK", NameMatch::kPrefix, TouchKind::kFtk, CtkTiming::kHoldAndPeriods,
     KeyOutputByte::kKeyOutputPins, false},
    {"RQ36uK4069L 28-SOP FTK", NameMatch::kPrefix, TouchKind::kFtk, CtkTiming::kHoldAndPeriods,
     KeyOutputByte::kKeyOutputPins, false},
    {"RQ36uK9X43L 28-SOP FTK", NameMatch::kPrefix, TouchKind::kFtk, CtkTiming::kHoldAndPeriods,
     KeyOutputByte::kKeyOutputPins, false},
    {"RQ36K4379X 28-SOP FTK", NameMatch::kPrefix, TouchKind::kFtk, CtkTiming::kHoldAndPeriods,
     KeyOutputByte::kKeyOutputPins, false},
    {"RQ36K1100Y 28-SOP STK", NameMatch::kPrefix, TouchKind::kStk, CtkTiming::kLists, KeyOutputByte::kIicPins, false},
    {"STK", NameMatch::kSuffix, TouchKind::kStk, CtkTiming::kLists, KeyOutputByte::kKeyOutputPins, false},
    {"FTK", NameMatch::kSuffix, TouchKind::kFtk, CtkTiming::kLists, KeyOutputByte::kKeyOutputPins, false},
};
// With kNeither as its kind, both IsStk and IsFtk of the chip type are false. It stands outside
// kTypeRows, so the scan does not test it.
const TypeTraits kOtherType = {
    "", NameMatch::kWhole, TouchKind::kNeither, CtkTiming::kLists, KeyOutputByte::kKeyOutputPins, false};

// The comparison is case-sensitive and counts spaces. The space after the device name keeps
// "RQ36uK4069 28-SOP FTK" from matching a type that begins with "RQ36uK4069L".
bool Matches(const TypeTraits &row, const std::string &typeName) {
    switch (row.match) {
    case NameMatch::kWhole: return typeName == row.typeName;
    case NameMatch::kPrefix: return typeName.starts_with(row.typeName);
    case NameMatch::kSuffix: return typeName.ends_with(row.typeName);
    }
    // Each case above returns, so this is reached only when a row's match is none of the three
    // enumerators. A new NameMatch value needs its own case.
    throw std::logic_error("device traits: a type row of no name match");
}

} // namespace

const DeviceTraits &DeviceTraitsOf(const std::string &deviceName) {
    // Equality makes the order of the device rows irrelevant as long as no name appears twice:
    // "RQ36uK4069L" does not stop at the row of "RQ36uK4069".
    for (const DeviceTraits &row : kDeviceRows)
        if (deviceName == row.device) return row;
    return kOtherDevice;
}

// Row order decides when several rows match. The whole name "RQ36KA1100 28-SOP FTK" stops at the
// first row, with keepsPorTexts true; the same text with a suffix falls to the prefix row, where
// it is false. A type beginning with "RQ36K1100Y 28-SOP STK" gets kIicPins only because that row
// precedes the general "STK" ending.
const TypeTraits &TypeTraitsOf(const std::string &typeName) {
    for (const TypeTraits &row : kTypeRows)
        if (Matches(row, typeName)) return row;
    return kOtherType;
}

} // namespace touchtool
