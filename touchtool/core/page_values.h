// What the step pages write into the open chip type, as operations without windows: the mode
// page's and the STK page's selections with their rules, the attribute editors, and the values
// the pages derive from the kept selections when they are shown.
#pragma once
#include <string>
#include <vector>

#include "core/chip_model.h"
#include "core/text_table.h"

namespace touchtool {

// A list whose items come from the language file: the keys made of a prefix and "_ITEMCOUNT",
// "%s_STR%d", "%s_VAL%d" and "_SELDEF".
struct LanguageList {
    std::vector<std::string> items;
    std::vector<int32_t> values;
    int32_t defaultSelection = 0;
};
LanguageList ReadLanguageList(const CTextTable &texts, const std::string &prefix);

// Language prefixes of the six timing lists, in timing-pair order.
extern const char *const kTimingPrefixes[kTimingCount];
// Language prefixes of the output-mode and voltage lists.
constexpr const char *kOutputModePrefix = "OPTION";
constexpr const char *kVoltagePrefix = "VOLTAGE";

// The values the pages set from the kept selections whenever they are shown: for an STK type the
// six timing values from the language lists (a selection the list lacks keeps its value), for
// other types the four switches from the CTK selections.
void ApplyPageValues(CChipType &type, const CTextTable &texts);

// An edit refused: `error` says why. Every accepted edit marks the project modified.
bool SetTimingSelection(CChipType &type, const CTextTable &texts, int timing, int32_t selection, std::string &error);
bool SetCtkSelection(CChipType &type, size_t index, int32_t selection, std::string &error);
// On the devices so marked in the traits table an enabled CS3V fixes the press debounce at index 3, where its list has one: the
// mode page's list is then locked and SetCtkSelection refuses changes.
bool Cs3vLocksPressDebounce(const CChipType &type);
bool SetStkSelection(CChipType &type, size_t index, int32_t selection, std::string &error);
bool SetAttributeValue(CChipType &type, size_t index, int32_t value, std::string &error);
bool SetOutputMode(CChipType &type, const CTextTable &texts, int32_t mode, std::string &error);
// Whether the chip type lets the user choose the output mode (the mode page disables the list
// otherwise).
bool HasOutputModeChoice(const CChipType &type);
// Whether the chip type lets the user choose the supply voltage (the mode page shows the list).
bool HasVoltageChoice(const CChipType &type);
bool SetVoltageSelection(CChipType &type, const CTextTable &texts, int32_t selection, std::string &error);

// Only the first ten rules of the legend can be dragged onto pins.
constexpr int32_t kDraggableRules = 10;

// The IO mapping page's operations on pins: a rule from the legend dropped on a pin, an
// assignment dragged off the chip, a mode label clicked, a link drawn from pin to pin.
bool AssignRule(CChipType &type, int32_t pin, int32_t rule, std::string &error);
bool UnassignRule(CChipType &type, int32_t pin, std::string &error);
bool ChoosePinMode(CChipType &type, int32_t pin, int32_t mode, std::string &error);
bool LinkPins(CChipType &type, bool stkChip, int32_t source, int32_t target, std::string &error);
// Whether linked rules of this chip keep their pins in channel order.
bool SortsByKey(const CChipType &type);

} // namespace touchtool
