// The touch-key project model: the chip database (families, chip types and their records) and the
// open project, which is the selected chip type itself; the software-package list.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace touchtool {

// Table sizes of the model; the loaders refuse input beyond them.
constexpr int kMaxFamilies = 64;
constexpr int kMaxTypesPerFamily = 64;
constexpr int kMaxPins = 64;
constexpr int kMaxRules = 16;
constexpr int kMaxAlerts = 16;
constexpr int kMaxTemplates = 8;
constexpr int kMaxAttributes = 256;
constexpr int kMaxModeAttributes = 16;
constexpr int kMaxRuleModes = 8;
constexpr int kMaxAliases = 64;
constexpr int kMaxModeValues = 64;
constexpr int kMaxApNotes = 16;
constexpr int kMaxHelpFiles = 16;
constexpr int kMaxPackageChips = 512;
constexpr int kMaxPackagesPerChip = 64;
// Longest "mapping" text of a rule, and longest template text.
constexpr size_t kMaxRuleMappingLength = 511;
constexpr size_t kMaxTemplateLength = 16383;
// The state text holds at most this many characters.
constexpr size_t kMaxStateTextLength = 4095;
// Index fields use this for "none".
constexpr int kNone = -1;
// Colour of a pin that is not marked unusable.
constexpr int32_t kDefaultPinColour = 0x808080;

// Widths of the model's text fields (the terminating zero included).
namespace width {
constexpr size_t kName = 128, kTypeName = 256, kDeviceName = 256, kVersion = 128, kSrcMedia = 256, kDate = 128,
                 kRemarks = 256, kDocType = 64, kDescription = 64, kUnit = 64, kAlertMessage = 256,
                 kPackageChipText = 64, kPackageName = 256, kPackagePath = 256;
} // namespace width

struct ApNoteInfo {
    std::string name;
    float version = 1.0f;
    std::string path;
    std::string description;
};

struct HelpFileInfo {
    std::string name, path, description;
};

struct ChipDocs {
    std::string dataSheetType, dataSheetName, dataSheetPath;
    std::vector<ApNoteInfo> apNotes;
    std::vector<HelpFileInfo> helpFiles;
};

struct PinInfo {
    int32_t ruleIndex = kNone;
    int32_t modeIndex = kNone;
    std::string name;
    int32_t linkedTo = kNone;
    int32_t linkedFrom = kNone;
    int32_t ruleMask = 0; // bit r: rule r may be assigned to this pin
    int32_t pinType = 0;
    std::string text;
    int32_t portFlag = kNone; // port number × 10 + bit number
    int32_t channel = kNone;  // "TKFlag"
    int32_t disabled = 1;
    std::string disableText;
    int32_t colour = kDefaultPinColour;

    bool IsKeyOutput() const { return linkedFrom != kNone; }
};

struct CfgAttribute {
    enum Kind { kCheckBox = 0, kSlider = 1 };
    int32_t enabled = 1;
    int32_t tag = 0;
    int32_t parentTag = 0;
    std::string name;
    int32_t defaultValue = 0;
    int32_t parentValueToShow = 0;
    int32_t kind = kCheckBox;
    int32_t maximum = 0;
    int32_t minimum = 0;
    float factor = 1.0f;
    int32_t tickCount = 0;
    std::string description;
    int32_t value = 0;
};

struct ModeAttribute {
    int32_t enabled = 1;
    std::string name;
    int32_t selection = 0;
    int32_t size = 0;
    std::array<int32_t, kMaxModeValues> values{};
    float factor = 1.0f;
    std::string description;
    std::string unit;
    int32_t offset = 0;

    // (value list[selection] + offset) × factor, truncated toward zero.
    int32_t Value() const;
};

struct TemplateFile {
    std::string name;
    std::string outputName;
    std::string text; // line ends as single line feeds
};

struct AlertInfo {
    std::string category;
    std::string message; // a text id
};

struct PinAlias {
    int32_t portFlag = kNone;
    std::string alias;
};

struct RuleMode {
    std::string name;
    std::string tipKey;
    int32_t colour1 = 0, colour2 = 0;
    std::array<int32_t, kMaxPins> pinFlags{}; // 1 where the mode is allowed on pin i
    uint8_t bit1Value = 0, bit2Value = 0;
    std::vector<PinAlias> aliases;
};

struct AttributeRule {
    int32_t remainingCount = 0;
    int32_t count = 0;
    std::string name;
    std::string text;
    std::string category;
    std::string tipKey;
    int32_t colour1 = 0, colour2 = 0;
    std::string showName;
    int32_t withSuffix = 0;
    int32_t indexCount = 0;
    std::array<int32_t, kMaxPins> indexList;
    int32_t link = kNone; // partner rule
    std::string linkedText;
    uint8_t bit1Value = 0, bit2Value = 0;
    std::vector<RuleMode> modes;

    AttributeRule() { indexList.fill(kNone); }
    // Removes the first occurrence of the pin from the index list.
    void RemovePin(int32_t pin);
    bool HasLink() const { return link != kNone; }
};

// The six timing settings of a chip type: the index chosen on the page and the value that goes
// into the headers.
struct TimingPair {
    int32_t selection;
    int32_t value;
};

// Indexes of the six timing pairs, in solution-file order.
enum TimingIndex {
    kTimingDebounce,
    kTimingHoldKey,
    kTimingHighSensitive,
    kTimingUpdatePeriod,
    kTimingPorPeriod,
    kTimingNoiseLimit,
    kTimingCount
};

// Project kinds from "Project".
enum ProjectKind { kProjectNone = 0, kProjectC = 1, kProjectAsm = 2 };

class CChipType {
  public:
    std::string typeName;
    std::string deviceName;
    std::string version;
    int32_t projectKind = kProjectNone;
    std::string srcMedia;
    std::string genDate;
    std::string remarks;
    float bodyDrawSize = 0.0f;
    float pinDrawSize = 0.0f;
    int32_t modified = 0;
    int32_t rebuildNeeded = 1;
    int32_t mode = 0;
    int32_t voltageSelection = 0;
    std::array<TimingPair, kTimingCount> timing{{{3, 5}, {3, 1500}, {1, 1}, {6, 100}, {5, 25}, {7, 10}}};
    int32_t initialThreshold = 0;
    int32_t pressDebounceOn = 1;
    int32_t releaseDebounceOn = 1;
    int32_t forceUpdateOn = 1;
    int32_t plugInBaselineOn = 0;
    std::string stateText;
    std::vector<AlertInfo> alerts;
    std::vector<AttributeRule> rules;
    std::vector<PinInfo> pins;
    std::vector<TemplateFile> templates;
    std::vector<std::string> missingTemplates; // "Files" names whose template file was not there
    std::vector<CfgAttribute> attributes;
    std::vector<ModeAttribute> ctkAttributes;
    std::vector<ModeAttribute> stkAttributes;

    int32_t PinCount() const { return static_cast<int32_t>(pins.size()); }
    int32_t RuleCount() const { return static_cast<int32_t>(rules.size()); }
    bool IsStk() const; // the type's touch-key kind (TypeTraitsOf) is STK
    bool IsFtk() const; // ... is FTK

    // The values back to the database's defaults (timing pairs, switches, initial threshold,
    // mode-attribute selections and templates stay).
    void ResetValues();
    bool PinHasMode(int32_t pin) const;
    // The pin loses its rule (given back to the rule's count with `giveBack`), its mode and links.
    void UnassignPin(int32_t pin, bool giveBack);
    // The pin takes the rule; linked rules keep the pin in their index list (sorted by channel
    // number with `sortByKey`); a rule with modes gives the pin mode 0.
    void AssignPin(int32_t pin, int32_t rule, bool sortByKey);
    // False when the pin has no rule or its rule has no modes.
    bool SetPinMode(int32_t pin, int32_t mode);
    // The n-th attribute (from 0) whose parent tag is `tag`, or null.
    const CfgAttribute *FindChildAttribute(int32_t tag, int n) const;
    void MarkEdited() {
        modified = 1;
        rebuildNeeded = 1;
    }
};

// Pin tests of the package diagram.
bool PinIsUsable(const CChipType &type, int32_t pin);
bool PinHasModes(const CChipType &type, int32_t pin);
bool PinIsLinked(const CChipType &type, int32_t pin);
bool PinIsLinkTarget(const CChipType &type, int32_t pin);
// The pin is usable and its rule mask allows the rule.
bool PinAllowsRule(const CChipType &type, int32_t pin, int32_t rule);
// Whether a mode of the pin's rule is offered on the pin.
bool ModeAllowedOnPin(const CChipType &type, int32_t pin, int32_t mode);

struct ChipFamily {
    std::string icName;
    std::string genDate;
    ChipDocs docs;
    std::vector<std::unique_ptr<CChipType>> types;
};

class UserInterface;

class CChipInfo {
  public:
    int32_t selectedFamily = kNone;
    int32_t selectedType = kNone;
    int32_t hdMode = 0;
    CChipType *currentType = nullptr;
    std::vector<std::unique_ptr<ChipFamily>> families;

    void Clear();
    // The first type of that exact name; `code` receives family × 256 + type.
    CChipType *FindType(const std::string &typeName, int32_t *code = nullptr) const;
    // Selects (and resets) a type; 1 when the selection changed, 0 when it was selected already.
    // A family of the database without one of its types closes the open type; a selection
    // outside the families keeps it open.
    // `promptSave` runs before the old type is reset.
    int SelectType(int32_t family, int32_t type, const std::function<void()> &promptSave);
};

struct SoftPackage {
    std::string name;
    float version = 1.0f;
    std::string genDate;
    std::string path;
    std::string description;
};

struct SoftPackageChip {
    std::string icName;
    std::string genDate;
    std::vector<SoftPackage> packages;
};

class CSoftPackageList {
  public:
    int32_t selected = kNone;
    int32_t hdMode = 0;
    std::vector<SoftPackageChip> chips;

    void Clear() {
        selected = kNone;
        hdMode = 0;
        chips.clear();
    }
};

} // namespace touchtool
