// What the tool does differently by touch-key device and by chip type: one row per device or type
// that differs from the rest, one column per behaviour. The core and the windows read these rows;
// no other code tests a device or type name (the chip database and the templates name them).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace touchtool {

// The mode page's frame of CTK lists: the FTK frame with CS3V and multi-key rows, the FTK frame
// without them, or the CTK frame.
enum class ModeLayoutKind { kCtk, kFtkWithCs3v, kFtk };

// The threshold of an STK key that the tuning page did not set, by the chip's sensitivity.
struct StkThresholds {
    int32_t low;
    int32_t high;
};

// A device's row; the members' defaults are those of a device without a row.
struct DeviceTraits {
    const char *device = "";
    bool outputModeChoice = true;                     // the user chooses the output mode
    bool sortsByKey = false;                          // linked rules keep their pins in channel order
    bool channelSuffix = false;                       // pin labels are numbered by channel, not by place in the rule
    bool oneChannelLess = false;                      // the hardware reports one channel more than the chip has
    bool releaseFollowsPress = false;                 // the release debounce takes each press debounce selection
    bool cs3vLocksDebounce = false;                   // an enabled CS3V fixes the press debounce
    ModeLayoutKind modeLayout = ModeLayoutKind::kCtk; // the mode page's CTK frame
    bool voltageChoice = false;                       // the user chooses the supply voltage
    // An STK key's threshold without tuning; none: the template's fallback value.
    std::optional<StkThresholds> stkThresholds = std::nullopt;
};

// Where the generated headers take the timing values from: the timing lists (STK page) or the
// CTK mode attributes, for the hold time and the two update periods or for all six.
enum class CtkTiming { kLists, kHoldAndPeriods, kAll };

// The key-output port byte (`_BITOUT_`): from the key-output pins (all high when the user said no,
// or in output modes 0 and 2), always all high, or low at the IIC pins without a mode.
enum class KeyOutputByte { kKeyOutputPins, kAllHigh, kIicPins };

// A type row names the whole type, a beginning or an ending of type names.
enum class NameMatch { kWhole, kPrefix, kSuffix };

// The touch-key kind of a chip type: self-capacitance (STK), the FTK kind, or neither.
enum class TouchKind { kNeither, kStk, kFtk };

struct TypeTraits {
    const char *typeName;
    NameMatch match;
    TouchKind kind;
    CtkTiming ctkTiming;
    KeyOutputByte keyOutputByte;
    bool keepsPorTexts; // the power-on update's first value keeps its number text
};

// The row of a device or type; a name without a row gets the default row.
const DeviceTraits &DeviceTraitsOf(const std::string &deviceName);
const TypeTraits &TypeTraitsOf(const std::string &typeName);

} // namespace touchtool
