// The touch-key watch without windows: its four fields as the project settings file keeps them,
// the checks of OK with the corrections they put into the fields, and the start of the touch-key
// monitor that an accepted watch asks for.
#pragma once
#include <cstdint>
#include <string>

class CJorvInfo;

// The name field holds at most this many bytes (the symbol query's name ends with a zero byte).
constexpr size_t kTouchNameMaxBytes = 255;

// The texts the name field shows before and after a check; the field empties itself on focus
// while it shows one of them.
constexpr const char *kTouchNamePrompt = "Please key-in symbol name or address";
constexpr const char *kTouchFindError = "Find error! ";
constexpr const char *kTouchIdataRange = "Idata Out of Range! ";
constexpr const char *kTouchXdataRange = "Xdata Out of Range! ";

struct TOUCH_WATCH_FIELDS {
    std::string name = kTouchNamePrompt; // 39502, a symbol, "i:" or "x:" and a hex address
    std::string channels = "1";          // 5039, hexadecimal
    std::string bits = "11";             // 5040, "8" or "11"
    std::string value;                   // 5045, decimal
    int channelCount = 1;
};

// What an accepted watch starts the monitor with (`StartTouchMonitor`).
struct TOUCH_WATCH_START {
    uint32_t address = 0;
    int channels = 0;
    int width = 0; // 1 for 8-bit values, 2 otherwise
    int kind = 0;  // 1 internal RAM, 2 external RAM, 0 a symbol
};

// The fields at opening: the defaults, then the non-empty keys of the settings file; an absent or
// zero touch value in an existing file shows "240".
TOUCH_WATCH_FIELDS LoadTouchWatchFields(const CJorvInfo &context);

// Whether the channel field takes this text (hexadecimal digits only).
bool IsTouchChannelText(const std::string &text);
// Whether the name field shows one of the texts it empties on focus.
bool IsTouchNameNotice(const std::string &name);

// OK's checks in order: the name (a symbol through the host's symbol query, or an address in the
// chip's internal or external RAM), the bits, the channel count and the block's end. A failed
// check puts its correction into the fields and gives false; an accepted watch writes the four
// keys (creating the settings file first) and gives the monitor's start.
bool AcceptTouchWatch(CJorvInfo &context, TOUCH_WATCH_FIELDS &fields, TOUCH_WATCH_START &start);
