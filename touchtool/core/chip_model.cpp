/*
 * Keeps the assignment of pins to rules, modes and link partners consistent inside a chip type,
 * and switches which type is the open project. A pin stores the index of its rule, while a linked
 * rule also lists its pins, so AssignPin and UnassignPin update both sides. The pin tests further
 * down read the same indexes through RuleOfPin and change nothing. SelectType resets the type it
 * leaves and the type it enters, so a type is opened without earlier assignments.
 */
#include "core/chip_model.h"

#include "core/device_traits.h"

namespace touchtool {

int32_t ModeAttribute::Value() const {
    // A selection outside the array counts as list value 0, so the result is then offset × factor.
    // With list value 4, offset 1 and factor 0.5, 5 × 0.5 = 2.5 gives 2.
    int32_t listValue = selection >= 0 && selection < kMaxModeValues ? values[static_cast<size_t>(selection)] : 0;
    return static_cast<int32_t>(static_cast<double>(listValue + offset) * static_cast<double>(factor));
}

void AttributeRule::RemovePin(int32_t pin) {
    for (int32_t i = 0; i < indexCount; ++i) {
        if (indexList[static_cast<size_t>(i)] != pin) continue;
        // Closing the gap keeps the order of the remaining pins and leaves kNone behind the count:
        // removing 7 from 4, 7, 9 gives 4, 9, kNone with indexCount 2.
        for (int32_t j = i; j + 1 < indexCount; ++j)
            indexList[static_cast<size_t>(j)] = indexList[static_cast<size_t>(j + 1)];
        indexList[static_cast<size_t>(indexCount - 1)] = kNone;
        --indexCount;
        return;
    }
}

bool CChipType::IsStk() const { return TypeTraitsOf(typeName).kind == TouchKind::kStk; }
bool CChipType::IsFtk() const { return TypeTraitsOf(typeName).kind == TouchKind::kFtk; }

void CChipType::ResetValues() {
    for (CfgAttribute &a : attributes) a.value = a.defaultValue;
    mode = 0;
    voltageSelection = 0;
    modified = 0;
    // A reset type counts as unmodified, yet still needs a rebuild.
    rebuildNeeded = 1;
    stateText.clear();
    // Pins and rules must be cleared together: a pin that kept its ruleIndex would point at a rule
    // whose list is empty and whose full count is available again.
    for (PinInfo &p : pins) p.ruleIndex = p.modeIndex = p.linkedTo = p.linkedFrom = kNone;
    for (AttributeRule &r : rules) {
        r.indexCount = 0;
        r.indexList.fill(kNone);
        r.remainingCount = r.count;
    }
}

// kNone fails this test, so link fields can be passed in without a check of their own.
static bool ValidPin(const CChipType &type, int32_t pin) { return pin >= 0 && pin < type.PinCount(); }

bool CChipType::PinHasMode(int32_t pin) const {
    return ValidPin(*this, pin) && pins[static_cast<size_t>(pin)].ruleIndex != kNone &&
           pins[static_cast<size_t>(pin)].modeIndex != kNone;
}

void CChipType::UnassignPin(int32_t pin, bool giveBack) {
    MarkEdited();
    if (!ValidPin(*this, pin)) return;
    PinInfo &p = pins[static_cast<size_t>(pin)];
    if (p.ruleIndex >= 0 && p.ruleIndex < RuleCount()) {
        AttributeRule &rule = rules[static_cast<size_t>(p.ruleIndex)];
        // Only rules with a link list their pins; for other rules this finds nothing and changes
        // nothing.
        rule.RemovePin(pin);
        if (giveBack) ++rule.remainingCount;
    }
    p.ruleIndex = kNone;
    p.modeIndex = kNone;
    // The partners are released before this pin's own link fields are cleared, because those
    // fields are the way to find them. If pin 3 links to pin 8, unassigning 3 clears linkedFrom of
    // 8, but 8 keeps its rule and mode.
    if (ValidPin(*this, p.linkedTo)) pins[static_cast<size_t>(p.linkedTo)].linkedFrom = kNone;
    if (ValidPin(*this, p.linkedFrom)) pins[static_cast<size_t>(p.linkedFrom)].linkedTo = kNone;
    p.linkedTo = kNone;
    p.linkedFrom = kNone;
}

// Unassign a pin that already has a rule first: this overwrites ruleIndex without taking the pin
// out of the old rule's list. The rule's remainingCount is not lowered here.
void CChipType::AssignPin(int32_t pin, int32_t ruleIndex, bool sortByKey) {
    MarkEdited();
    if (!ValidPin(*this, pin) || ruleIndex < 0 || ruleIndex >= RuleCount()) return;
    PinInfo &p = pins[static_cast<size_t>(pin)];
    AttributeRule &rule = rules[static_cast<size_t>(ruleIndex)];
    p.ruleIndex = ruleIndex;
    if (rule.HasLink() && rule.indexCount < kMaxPins) {
        rule.indexList[static_cast<size_t>(rule.indexCount++)] = pin;
        if (sortByKey && rule.indexCount > 1) {
            // The list holds pin indexes but is ordered by their channels: pins with channels 5
            // and 2 swap places. A channel of kNone sorts to the front.
            for (int32_t i = 0; i < rule.indexCount; ++i) {
                for (int32_t j = i + 1; j < rule.indexCount; ++j) {
                    int32_t &a = rule.indexList[static_cast<size_t>(i)];
                    int32_t &b = rule.indexList[static_cast<size_t>(j)];
                    if (pins[static_cast<size_t>(a)].channel > pins[static_cast<size_t>(b)].channel) std::swap(a, b);
                }
            }
        }
    }
    if (!rule.modes.empty()) p.modeIndex = 0;
}

bool CChipType::SetPinMode(int32_t pin, int32_t modeIndex) {
    if (!ValidPin(*this, pin)) return false;
    PinInfo &p = pins[static_cast<size_t>(pin)];
    if (p.ruleIndex < 0 || p.ruleIndex >= RuleCount() || rules[static_cast<size_t>(p.ruleIndex)].modes.empty())
        return false;
    // The edit flags are set only after the pin and its rule have passed, so a refused call leaves
    // the project unmarked.
    MarkEdited();
    p.modeIndex = modeIndex;
    return true;
}

const CfgAttribute *CChipType::FindChildAttribute(int32_t tag, int n) const {
    for (const CfgAttribute &a : attributes)
        if (a.parentTag == tag && n-- == 0) return &a;
    return nullptr;
}

bool PinIsUsable(const CChipType &type, int32_t pin) {
    return ValidPin(type, pin) && type.pins[static_cast<size_t>(pin)].disabled == 0;
}

static const AttributeRule *RuleOfPin(const CChipType &type, int32_t pin) {
    if (!ValidPin(type, pin)) return nullptr;
    int32_t r = type.pins[static_cast<size_t>(pin)].ruleIndex;
    return r >= 0 && r < type.RuleCount() ? &type.rules[static_cast<size_t>(r)] : nullptr;
}

bool PinHasModes(const CChipType &type, int32_t pin) {
    const AttributeRule *rule = RuleOfPin(type, pin);
    return rule && !rule->modes.empty();
}

bool PinIsLinked(const CChipType &type, int32_t pin) {
    const AttributeRule *rule = RuleOfPin(type, pin);
    return rule && rule->HasLink();
}

bool PinIsLinkTarget(const CChipType &type, int32_t pin) {
    if (!PinIsLinked(type, pin)) return false;
    int32_t from = type.pins[static_cast<size_t>(pin)].linkedFrom;
    // Both ends must agree: pin 8 is a target only if its linkedFrom names pin 3, say, and pin 3's
    // linkedTo names 8.
    return ValidPin(type, from) && type.pins[static_cast<size_t>(from)].linkedTo == pin;
}

bool PinAllowsRule(const CChipType &type, int32_t pin, int32_t rule) {
    return PinIsUsable(type, pin) && rule >= 0 && rule < type.RuleCount() &&
           (type.pins[static_cast<size_t>(pin)].ruleMask & (1 << rule)) != 0;
}

bool ModeAllowedOnPin(const CChipType &type, int32_t pin, int32_t mode) {
    const AttributeRule *rule = RuleOfPin(type, pin);
    return rule && mode >= 0 && mode < static_cast<int32_t>(rule->modes.size()) &&
           rule->modes[static_cast<size_t>(mode)].pinFlags[static_cast<size_t>(pin)] != 0;
}

void CChipInfo::Clear() {
    selectedFamily = selectedType = kNone;
    // currentType points into families without owning the type, so it must not outlive them.
    currentType = nullptr;
    families.clear();
}

CChipType *CChipInfo::FindType(const std::string &typeName, int32_t *code) const {
    for (size_t f = 0; f < families.size(); ++f) {
        for (size_t t = 0; t < families[f]->types.size(); ++t) {
            if (families[f]->types[t]->typeName != typeName) continue;
            // Family 2, type 5 gives 517. Codes stay unique while a family has fewer than 256
            // types, which kMaxTypesPerFamily ensures.
            if (code) *code = static_cast<int32_t>(f * 256 + t);
            return families[f]->types[t].get();
        }
    }
    return nullptr;
}

int CChipInfo::SelectType(int32_t family, int32_t type, const std::function<void()> &promptSave) {
    if (family == selectedFamily && type == selectedType) return 0;
    // Must come before the reset and the new selection, so that the callback still finds the old
    // type's values and indexes in place.
    if (promptSave) promptSave();
    if (currentType) currentType->ResetValues();
    selectedFamily = family;
    selectedType = type;
    if (family < 0 || family >= static_cast<int32_t>(families.size())) return 1;
    // A family without one of its types closes the open type: it belongs to the family before.
    if (type < 0 || type >= static_cast<int32_t>(families[static_cast<size_t>(family)]->types.size())) {
        currentType = nullptr;
        return 1;
    }
    currentType = families[static_cast<size_t>(family)]->types[static_cast<size_t>(type)].get();
    currentType->ResetValues();
    return 1;
}

} // namespace touchtool
