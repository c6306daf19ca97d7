/*
 * Loads the touch-key watch's fields from the project settings file and checks them when the user
 * confirms. AcceptTouchWatch first resolves the name to an address, from an I: or X: prefix or
 * through the host's callback, then checks the bits, the channel count and the block's end. The
 * first failed check puts a correction or a notice into the fields and stops, so one problem shows
 * at a time. The keys are written only after the last check has passed.
 */
#include "dialogs/core/touch_watch.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "chipdb/ini_file.h"
#include "context/jorv_info.h"
#include "dialogs/core/project_keys.h"
#include "rq36_host_abi.h"

namespace {

constexpr const char *kDefaultTouchValue = "240";
constexpr const char *kBits8 = "8", *kBits11 = "11";
constexpr const char *kChannelCorrection = "10";
constexpr uint32_t kChannelsMax = 0x10;
constexpr uint32_t kIramEnd = 0x100; // internal RAM addresses lie below
constexpr uint32_t kBits8Value = 8;  // the bits field read as hexadecimal
constexpr int kWidth8 = 1, kWidthWide = 2;
constexpr int kKindSymbol = 0, kKindIram = 1, kKindXram = 2;

// Parsing stops at the first character that is not a hex digit, and text without digits gives 0.
uint32_t HexNumber(const std::string &text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)); }

std::string Trimmed(const std::string &text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The host's symbol query (callback code 11) for the name as typed.
bool LookUpSymbol(const CJorvInfo &context, const std::string &name, uint32_t &address) {
    RQ36HostCallback callback = context.Host().ideLink.Callback();
    // The query is zeroed before the copy, so a name within the limit keeps a zero byte behind it.
    if (!callback || name.size() > kTouchNameMaxBytes) return false;
    RQ36SymbolQuery query = {};
    query.tag = RQ36_SYMBOL_QUERY_TAG;
    std::memcpy(query.name, name.data(), name.size());
    callback(RQ36_CB_SYMBOL, &query);
    address = query.valueLow;
    return query.found != 0;
}

} // namespace

TOUCH_WATCH_FIELDS LoadTouchWatchFields(const CJorvInfo &context) {
    TOUCH_WATCH_FIELDS fields;
    const std::string file = context.ProjectStateFile();
    if (!std::ifstream(file)) return fields;
    struct {
        ProjectKey key;
        std::string *field;
    } const keys[] = {{ProjectKey::TouchName, &fields.name},
                      {ProjectKey::TouchLength, &fields.channels},
                      {ProjectKey::TouchBits, &fields.bits}};
    for (const auto &k : keys) {
        std::string value;
        if (ReadSettingsKey(file, k.key, value) && !value.empty()) *k.field = value;
    }
    // The count is read as hexadecimal: "10" means 16 channels.
    fields.channelCount = static_cast<int>(HexNumber(fields.channels));
    std::string value;
    ReadSettingsKey(file, ProjectKey::TouchValue, value);
    // Empty or non-numeric text gives 0 and so ends at the default too; "12abc" is shown as 12.
    const int touchValue = std::atoi(value.c_str());
    fields.value = touchValue < 1 ? kDefaultTouchValue : std::to_string(touchValue);
    return fields;
}

bool IsTouchChannelText(const std::string &text) {
    // Empty text passes, so the field can be cleared while typing. The cast matters because
    // isxdigit is undefined for negative char values.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsTouchNameNotice(const std::string &name) {
    for (const char *notice : {kTouchNamePrompt, kTouchFindError, kTouchIdataRange, kTouchXdataRange})
        if (name == notice) return true;
    return false;
}

bool AcceptTouchWatch(CJorvInfo &context, TOUCH_WATCH_FIELDS &fields, TOUCH_WATCH_START &start) {
    const IC_INFO &chip = *context.Selection().chip;
    // The capitals serve the prefix test and the hex digits only; the symbol query gets the name
    // as typed, so its case is kept.
    std::string upper = fields.name;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const uint32_t xramEnd = chip.unXRAM_SADDR + chip.unXRAM_SIZE;
    bool found = false;
    if (upper.compare(0, 2, "I:") == 0) {
        start.kind = kKindIram;
        start.address = HexNumber(upper.substr(2));
        found = start.address < kIramEnd;
    } else if (upper.compare(0, 2, "X:") == 0) {
        start.kind = kKindXram;
        start.address = HexNumber(upper.substr(2));
        found = start.address >= chip.unXRAM_SADDR && start.address < xramEnd;
    } else {
        start.kind = kKindSymbol;
        found = LookUpSymbol(context, fields.name, start.address);
    }
    // start already holds a kind and an address at this point, so callers may use it only when the
    // result is true.
    if (!found) {
        fields.name = kTouchFindError;
        return false;
    }
    // The correction does not accept the watch: the field now shows 8 and the user has to confirm
    // again.
    if (fields.bits != kBits8 && fields.bits != kBits11) {
        fields.bits = kBits8;
        return false;
    }
    // 1 to 10 hexadecimal pass; 0 or 11 puts "10" into the field, which is the maximum of 16.
    const uint32_t channels = HexNumber(Trimmed(fields.channels));
    if (channels < 1 || channels > kChannelsMax) {
        fields.channels = kChannelCorrection;
        return false;
    }
    if (start.kind == kKindIram && start.address + channels > kIramEnd) {
        fields.name = kTouchIdataRange;
        return false;
    }
    if (start.kind == kKindXram && start.address + channels > xramEnd) {
        fields.name = kTouchXdataRange;
        return false;
    }
    WriteProjectKey(context, ProjectKey::TouchName, fields.name);
    WriteProjectKey(context, ProjectKey::TouchLength, fields.channels);
    WriteProjectKey(context, ProjectKey::TouchBits, fields.bits);
    WriteProjectKey(context, ProjectKey::TouchValue, fields.value);
    start.channels = static_cast<int>(channels);
    // Both sides are read as hexadecimal: "8" gives width 1, "11" gives 0x11 and so width 2.
    start.width = HexNumber(fields.bits) == kBits8Value ? kWidth8 : kWidthWide;
    return true;
}
