/*
 * Carries out the choices made on the settings pages for one chip type. The setters check first
 * and store afterwards, so a refused choice leaves the type as it was and explains itself in the
 * error text, while an accepted one marks the type as modified. ApplyPageValues derives the
 * dependent values and switches again from the stored selections. The pin functions keep a pin's
 * rule, the count left for that rule and the two ends of a link in step.
 */
#include "core/page_values.h"

#include "core/checked_format.h"
#include "core/device_traits.h"

namespace touchtool {

// Indexed by timing number, in step with the type's timing table: ApplyPageValues and
// SetTimingSelection use one index for both, so a new order here would give a setting another
// one's list.
const char *const kTimingPrefixes[kTimingCount] = {"DEBOUNCE", "MAXHOLDKEY", "SENSITIVE", "PERIOD", "POR", "NOISE"};

// CTK mode attributes with a list on the mode page, and those whose changes set switches.
constexpr size_t kShownCtkAttributes = 10;
// The values are positions in ctkAttributes and must follow that table's order. Positions left
// out, such as 3, set no switch here.
enum CtkRow : size_t {
    kCtkPressDebounce = 0,
    kCtkReleaseDebounce = 1,
    kCtkHoldKey = 2,
    kCtkPorUpdate = 4,
    kCtkCs3v = 8
};
// The press debounce selection that an enabled CS3V forces.
constexpr int32_t kCs3vPressDebounce = 3;

// The texts are found by built names: prefix "POR" with a count of 2 reads POR_STR0, POR_VAL0,
// POR_STR1 and POR_VAL1, then POR_SELDEF. Both vectors get one entry per item, so their lengths
// agree; a count of 0 or less leaves them empty.
LanguageList ReadLanguageList(const CTextTable &texts, const std::string &prefix) {
    LanguageList list;
    int32_t n = GetLangValue(texts, prefix + "_ITEMCOUNT");
    for (int32_t i = 0; i < n; ++i) {
        list.items.push_back(GetLangText(texts, StrFormat("%s_STR%d", prefix.c_str(), i)));
        list.values.push_back(GetLangValue(texts, StrFormat("%s_VAL%d", prefix.c_str(), i)));
    }
    list.defaultSelection = GetLangValue(texts, prefix + "_SELDEF");
    return list;
}

static int32_t CtkSelection(const CChipType &type, size_t index) {
    return index < type.ctkAttributes.size() ? type.ctkAttributes[index].selection : 0;
}

// The CS3V rule (an enabled CS3V fixes the press debounce at one value) holds only where the
// press debounce list has that value: no selection may leave its list.
static bool Cs3vRuleApplies(const CChipType &type) {
    // A size above 3 means that selection 3 exists, as selections count from 0.
    return type.ctkAttributes.size() > kCtkCs3v && type.ctkAttributes[kCtkPressDebounce].size > kCs3vPressDebounce;
}

bool Cs3vLocksPressDebounce(const CChipType &type) {
    // Selection 0 means that CS3V is enabled. CtkSelection also gives 0 for a missing row, so
    // Cs3vRuleApplies has to confirm the row before its selection counts.
    return DeviceTraitsOf(type.deviceName).cs3vLocksDebounce && Cs3vRuleApplies(type) &&
           CtkSelection(type, kCtkCs3v) == 0;
}

// Works from the stored selections and does not mark the type as modified. STK types take their
// timing values from the text table; other types take their switches from the CTK rows, and a
// switch whose row is missing keeps its value.
void ApplyPageValues(CChipType &type, const CTextTable &texts) {
    if (type.IsStk()) {
        for (int i = 0; i < kTimingCount; ++i) {
            LanguageList list = ReadLanguageList(texts, kTimingPrefixes[i]);
            TimingPair &pair = type.timing[static_cast<size_t>(i)];
            // A selection the list lacks keeps its value: -1 would reach the generated headers.
            if (pair.selection >= 0 && pair.selection < static_cast<int32_t>(list.values.size()))
                pair.value = list.values[static_cast<size_t>(pair.selection)];
        }
        return;
    }
    if (type.ctkAttributes.size() > kCtkPressDebounce)
        type.pressDebounceOn = CtkSelection(type, kCtkPressDebounce) != 0;
    if (type.ctkAttributes.size() > kCtkReleaseDebounce)
        type.releaseDebounceOn = CtkSelection(type, kCtkReleaseDebounce) != 0;
    if (type.ctkAttributes.size() > kCtkHoldKey) type.forceUpdateOn = CtkSelection(type, kCtkHoldKey) != 0;
    // The sense is reversed here: selection 0 turns the switch on, just as in SetCtkSelection.
    if (type.ctkAttributes.size() > kCtkPorUpdate) type.plugInBaselineOn = CtkSelection(type, kCtkPorUpdate) == 0;
}

// A count of 0 refuses any value, so an empty list makes a setter fail before it indexes the list.
static bool InRange(int32_t value, int32_t count, const char *what, std::string &error) {
    if (value >= 0 && value < count) return true;
    error = StrFormat("%s %d is outside 0..%d", what, static_cast<int>(value), static_cast<int>(count - 1));
    return false;
}

bool SetTimingSelection(CChipType &type, const CTextTable &texts, int timing, int32_t selection, std::string &error) {
    if (!type.IsStk()) {
        error = "the timing lists belong to STK chip types";
        return false;
    }
    if (timing < 0 || timing >= kTimingCount) {
        error = "no such timing setting";
        return false;
    }
    LanguageList list = ReadLanguageList(texts, kTimingPrefixes[timing]);
    if (!InRange(selection, static_cast<int32_t>(list.values.size()), "selection", error)) return false;
    type.modified = 1;
    type.timing[static_cast<size_t>(timing)] = {selection, list.values[static_cast<size_t>(selection)]};
    return true;
}

// The index is checked first because the later tests read that table entry; a disabled attribute
// is refused whatever the selection.
static bool CheckModeSelection(const std::vector<ModeAttribute> &table, size_t index, int32_t selection,
                               std::string &error) {
    if (index >= table.size()) {
        error = "no such mode attribute";
        return false;
    }
    if (!table[index].enabled) {
        error = table[index].name + " is disabled for this chip type";
        return false;
    }
    return InRange(selection, table[index].size, "selection", error);
}

bool SetCtkSelection(CChipType &type, size_t index, int32_t selection, std::string &error) {
    if (type.IsStk() || index >= kShownCtkAttributes) {
        error = "this chip type shows no list for that CTK attribute";
        return false;
    }
    if (!CheckModeSelection(type.ctkAttributes, index, selection, error)) return false;
    if (index == kCtkPressDebounce && Cs3vLocksPressDebounce(type)) {
        error = "the press debounce is fixed while CS3V is enabled";
        return false;
    }
    type.modified = 1;
    type.ctkAttributes[index].selection = selection;
    switch (index) {
    case kCtkPressDebounce:
        type.pressDebounceOn = selection != 0;
        if (DeviceTraitsOf(type.deviceName).releaseFollowsPress && type.ctkAttributes.size() > kCtkReleaseDebounce)
            type.ctkAttributes[kCtkReleaseDebounce].selection = selection;
        break;
    case kCtkReleaseDebounce: type.releaseDebounceOn = selection != 0; break;
    case kCtkHoldKey: type.forceUpdateOn = selection != 0; break;
    case kCtkPorUpdate: type.plugInBaselineOn = selection == 0; break;
    case kCtkCs3v:
        // Enabling CS3V moves the press debounce to selection 3, and as 3 is not 0 its switch goes
        // on. This happens whether or not the device locks the debounce; the lock decides if a
        // later change is refused. Disabling CS3V leaves the debounce at the forced selection.
        if (selection == 0 && Cs3vRuleApplies(type)) {
            type.ctkAttributes[kCtkPressDebounce].selection = kCs3vPressDebounce;
            type.pressDebounceOn = 1;
        }
        break;
    default: break;
    }
    return true;
}

bool SetStkSelection(CChipType &type, size_t index, int32_t selection, std::string &error) {
    if (!type.IsStk() || index != 0) {
        error = "only the first STK attribute of an STK chip type has a list";
        return false;
    }
    if (!CheckModeSelection(type.stkAttributes, index, selection, error)) return false;
    type.modified = 1;
    type.stkAttributes[index].selection = selection;
    return true;
}

bool SetAttributeValue(CChipType &type, size_t index, int32_t value, std::string &error) {
    if (index >= type.attributes.size()) {
        error = "no such attribute";
        return false;
    }
    CfgAttribute &a = type.attributes[index];
    if (!a.enabled) {
        error = a.name + " is disabled for this chip type";
        return false;
    }
    if (a.kind == CfgAttribute::kCheckBox) {
        if (value != 0 && value != 1) {
            error = a.name + " is a check box: 0 or 1";
            return false;
        }
    } else {
        if (value < a.minimum || value > a.maximum) {
            error =
                StrFormat("%s takes %d..%d", a.name.c_str(), static_cast<int>(a.minimum), static_cast<int>(a.maximum));
            return false;
        }
        int32_t step = a.tickCount;
        // Rounds to a multiple of the step counted from 0, not from the minimum. With a step of 5,
        // 12 gives 2.4 + 0.5, cut to 2, and is stored as 10; 13 gives 2.6 + 0.5, cut to 3, and is
        // stored as 15. The step must not be 0.
        value = step * static_cast<int32_t>(static_cast<double>(value) / step + 0.5);
    }
    type.modified = 1;
    a.value = value;
    return true;
}

bool HasOutputModeChoice(const CChipType &type) { return DeviceTraitsOf(type.deviceName).outputModeChoice; }

bool SetOutputMode(CChipType &type, const CTextTable &texts, int32_t mode, std::string &error) {
    if (!HasOutputModeChoice(type) || type.IsStk()) {
        error = "this chip type has no output-mode choice";
        return false;
    }
    // The number of items in the text table is the limit, so the modes on offer follow the loaded
    // texts.
    if (!InRange(mode, static_cast<int32_t>(ReadLanguageList(texts, kOutputModePrefix).items.size()), "output mode",
                 error))
        return false;
    type.modified = 1;
    type.mode = mode;
    return true;
}

bool HasVoltageChoice(const CChipType &type) { return DeviceTraitsOf(type.deviceName).voltageChoice; }

bool SetVoltageSelection(CChipType &type, const CTextTable &texts, int32_t selection, std::string &error) {
    if (!HasVoltageChoice(type)) {
        error = "this chip type has no voltage choice";
        return false;
    }
    if (!InRange(selection, static_cast<int32_t>(ReadLanguageList(texts, kVoltagePrefix).items.size()), "voltage",
                 error))
        return false;
    type.modified = 1;
    type.voltageSelection = selection;
    return true;
}

bool SortsByKey(const CChipType &type) { return DeviceTraitsOf(type.deviceName).sortsByKey; }

// The range test has to come first, as the usability test and its error text need a valid pin
// index.
static bool CheckPin(const CChipType &type, int32_t pin, std::string &error) {
    if (pin < 0 || pin >= type.PinCount()) {
        error = StrFormat("no pin %d", static_cast<int>(pin));
        return false;
    }
    if (!PinIsUsable(type, pin)) {
        error = type.pins[static_cast<size_t>(pin)].name + " cannot be used";
        return false;
    }
    return true;
}

// All checks come before the first change, so a refusal leaves counts and pins alone. A pin
// holding another rule is accepted and gives it up. A count must be left even if the pin already
// has this very rule.
bool AssignRule(CChipType &type, int32_t pin, int32_t rule, std::string &error) {
    if (!CheckPin(type, pin, error)) return false;
    // Rules from kDraggableRules on cannot be placed this way; LinkPins sets no such limit on the
    // partner rule it places.
    if (rule < 0 || rule >= type.RuleCount() || rule >= kDraggableRules) {
        error = StrFormat("no rule %d to drag", static_cast<int>(rule));
        return false;
    }
    AttributeRule &r = type.rules[static_cast<size_t>(rule)];
    if (r.remainingCount <= 0) {
        error = r.name + " has no count left";
        return false;
    }
    if (!PinAllowsRule(type, pin, rule)) {
        error = type.pins[static_cast<size_t>(pin)].name + " does not take " + r.name;
        return false;
    }
    --r.remainingCount;
    type.UnassignPin(pin, true);
    type.AssignPin(pin, rule, SortsByKey(type));
    return true;
}

bool UnassignRule(CChipType &type, int32_t pin, std::string &error) {
    if (!CheckPin(type, pin, error)) return false;
    if (type.pins[static_cast<size_t>(pin)].ruleIndex == kNone) {
        error = type.pins[static_cast<size_t>(pin)].name + " has no rule";
        return false;
    }
    type.UnassignPin(pin, true);
    return true;
}

bool ChoosePinMode(CChipType &type, int32_t pin, int32_t mode, std::string &error) {
    if (!CheckPin(type, pin, error)) return false;
    if (!ModeAllowedOnPin(type, pin, mode)) {
        error = StrFormat("mode %d is not offered on %s", static_cast<int>(mode),
                          type.pins[static_cast<size_t>(pin)].name.c_str());
        return false;
    }
    return type.SetPinMode(pin, mode);
}

// The target must hold the partner of the source's rule or be free to take it. If it holds it
// already, just the link changes; otherwise the partner rule is placed there and uses up one
// count. A link is stored at both ends, as linkedTo on the source and linkedFrom on the target,
// and both must change together.
bool LinkPins(CChipType &type, bool stkChip, int32_t source, int32_t target, std::string &error) {
    if (!CheckPin(type, source, error) || !CheckPin(type, target, error)) return false;
    if (stkChip || !PinIsLinked(type, source) || source == target) {
        error = "links are drawn from a pin whose rule has a partner, on chips that are not STK types";
        return false;
    }
    PinInfo &s = type.pins[static_cast<size_t>(source)];
    PinInfo &t = type.pins[static_cast<size_t>(target)];
    int32_t partner = type.rules[static_cast<size_t>(s.ruleIndex)].link;
    // Unlike AssignRule, a link does not displace another rule: a target that holds one is
    // refused.
    if ((t.ruleIndex != kNone && t.ruleIndex != partner) || !PinAllowsRule(type, target, partner)) {
        error = t.name + " does not take " + type.rules[static_cast<size_t>(partner)].name;
        return false;
    }
    // A pin has room for one link each way, so the pins at the old far ends must forget theirs.
    // With 1 linked to 4 and 2 to 5, linking 2 to 4 clears linkedTo of 1 and linkedFrom of 5.
    auto dropOldLinks = [&] {
        if (t.linkedFrom >= 0 && t.linkedFrom < type.PinCount())
            type.pins[static_cast<size_t>(t.linkedFrom)].linkedTo = kNone;
        if (s.linkedTo >= 0 && s.linkedTo < type.PinCount())
            type.pins[static_cast<size_t>(s.linkedTo)].linkedFrom = kNone;
    };
    if (t.ruleIndex == partner) {
        // The old ends are found through the two fields written next, so they must go first;
        // linking an already linked pair again then ends with the link intact.
        dropOldLinks();
        t.linkedFrom = source;
        s.linkedTo = target;
        type.MarkEdited();
        return true;
    }
    AttributeRule &q = type.rules[static_cast<size_t>(partner)];
    if (q.remainingCount <= 0) {
        error = q.name + " has no count left";
        return false;
    }
    --q.remainingCount;
    type.UnassignPin(target, true);
    // The target holds no rule on this path, since another rule was refused above, and it has just
    // been through UnassignPin, so the source's old link is the one dropped here.
    if (s.linkedTo >= 0 && s.linkedTo < type.PinCount()) type.pins[static_cast<size_t>(s.linkedTo)].linkedFrom = kNone;
    t.linkedFrom = source;
    s.linkedTo = target;
    type.AssignPin(target, partner, SortsByKey(type));
    return true;
}

} // namespace touchtool
