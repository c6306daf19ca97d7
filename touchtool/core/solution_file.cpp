/*
 * Turns the user's settings of one chip type into solution text and back. Saving formats the whole
 * text in memory and then writes it; loading finds the chip type by the first data line, reads and
 * checks the values into a separate SolutionData, and only then copies them into the selected
 * type. Position decides what a value means, so FormatSolution and ReadProjectData must change
 * together, line for line. Bad input travels as a SolutionError from DataLines up to LoadSolution,
 * which turns it into a result code and a message.
 */
#include "core/solution_file.h"

#include "core/checked_format.h"
#include "core/files.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace touchtool {

// The line that opens the state block and the line that ends the project data.
static const char kStateBlockHead[] = "[Project Data state]";
static const char kEndOfProjectData[] = "***End of Project Data***";
// ReadValue keeps at most this many digits and minus signs.
constexpr size_t kValueTextLimit = 255;

// Apart from the chip type name, the attribute names and the state block markers, loading goes by
// line order alone and ignores the labels. Blank lines and lines starting with // are skipped on
// loading, so only those can be moved freely.
std::string FormatSolution(const CChipType &type, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    std::string s;
    auto line = [&](const std::string &text) { s += text + "\n"; };
    line(StrFormat("// Date: %04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour, local.tm_min, local.tm_sec));
    line("// Description: A solution file of " + type.deviceName);
    line("// ");
    line("");
    line(type.typeName);
    line(StrFormat("Version = %d", kSolutionVersion103));
    line(StrFormat("PinCount = %d", type.PinCount()));
    line(StrFormat("Mode = %d", type.mode));
    // Seven lines follow whose values the loader reads and drops. The digits in a label such as
    // 0x101 do not disturb it, since a number is taken only from behind the first equals sign.
    line("(available: 0x101) PowerSave = 0");
    line("(available: 0x101) UpdateBL = 0");
    line("(deprecated 0x103: add in 0x100) Debounce Time = 0");
    line("(deprecated 0x103: add in 0x102) Update base-line time = 0");
    line("(deprecated 0x103: add in 0x102) Get base-line time when power on = 0");
    line("(deprecated 0x103: add in 0x102) Update base-line upper limit = 0");
    line("(deprecated 0x103: add in 0x102) Update base-line lower limit = 0");
    line("// ******** available in 0x103 ******** ");
    line(StrFormat("  cfgAttrCount = %d", static_cast<int>(type.attributes.size())));
    for (const CfgAttribute &a : type.attributes) {
        line("  " + a.name);
        line(StrFormat("  value = %d", a.value));
    }
    line(StrFormat(" cfgAttrCountCTK = %d", static_cast<int>(type.ctkAttributes.size())));
    for (const ModeAttribute &a : type.ctkAttributes) {
        line(" " + a.name);
        line(StrFormat(" value = %d", a.selection));
    }
    line(StrFormat(" cfgAttrCountSTK = %d", static_cast<int>(type.stkAttributes.size())));
    for (const ModeAttribute &a : type.stkAttributes) {
        line(" " + a.name);
        line(StrFormat(" value = %d", a.selection));
    }
    line("// ******** 0x103 ******** ");
    for (const PinInfo &p : type.pins) {
        line(StrFormat("  att index = %d", p.ruleIndex));
        line(StrFormat("  from = %d", p.linkedFrom));
        line(StrFormat("  to = %d", p.linkedTo));
        line(StrFormat("  mode = %d", p.modeIndex));
    }
    line(StrFormat("att count = %d", type.RuleCount()));
    for (const AttributeRule &r : type.rules) {
        line(StrFormat("  max count = %d", r.remainingCount));
        line(StrFormat("  index count = %d", r.indexCount));
        for (int32_t i = 0; i < r.indexCount; ++i)
            line(StrFormat("    index list = %d", r.indexList[static_cast<size_t>(i)]));
    }
    line(StrFormat("VoltageSel = %d", type.voltageSelection));
    static const char *const kTimingKeys[kTimingCount] = {"Debounce",      "Hold Key",   "High Sensitive",
                                                          "Update Period", "POR Period", "Noise Limit"};
    for (int i = 0; i < kTimingCount; ++i)
        line(StrFormat("%s = %d", kTimingKeys[i], type.timing[static_cast<size_t>(i)].selection));
    // With an empty state text this gives a blank line; the loader then meets the end marker
    // first, finds no state block and keeps the type's own text.
    line(type.stateText);
    line(kEndOfProjectData);
    line("");
    line("End Of Solution File");
    line("");
    return s;
}

// The type is tested first, so without a current type no file is touched.
int SaveSolution(const CChipInfo &info, const std::string &path, std::time_t now) {
    if (!info.currentType) return kSaveNoType;
    return WriteTextFileCrLf(path, FormatSolution(*info.currentType, now)) ? kSaveOk : kSaveCannotCreate;
}

namespace {

// A solution file that ends early or holds a value the chip type cannot take.
struct SolutionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The data lines of a solution file: lines that, trimmed, are neither empty nor comments.
class DataLines {
  public:
    DataLines(std::string text, std::string file) : text_(std::move(text)), file_(std::move(file)) {}

    // Reports the line read last, so a check must run before the next line is fetched or the
    // message names the wrong place.
    [[noreturn]] void Fail(const std::string &what) const {
        throw SolutionError(file_ + ":" + std::to_string(lineNumber_) + ": " + what);
    }

    // Skipped lines are counted too, so the number in an error matches a text editor. Carriage
    // returns fall to the trimming, so files with or without them load alike.
    std::optional<std::string> Next() {
        while (pos_ < text_.size()) {
            size_t end = text_.find('\n', pos_);
            if (end == std::string::npos) end = text_.size();
            std::string line = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            ++lineNumber_;
            size_t first = line.find_first_not_of(" \t\r\v\f");
            if (first == std::string::npos) continue;
            size_t last = line.find_last_not_of(" \t\r\v\f");
            line = line.substr(first, last - first + 1);
            if (line.compare(0, 2, "//") == 0) continue;
            return line;
        }
        return std::nullopt;
    }

    std::string TextLine(const char *what) {
        std::optional<std::string> line = Next();
        if (!line) Fail(std::string("the file ends before ") + what);
        return *line;
    }

    // The number after the first '=': its digits and minus signs, converted as a decimal number.
    int32_t Value(const char *what) {
        // Characters other than digits and minus signs are dropped and do not end the number: "= 1
        // 2" gives 12, and "= 0x10" keeps 010 and gives decimal 10. A line without an equals sign,
        // or without digits after it, gives 0.
        std::string line = TextLine(what);
        size_t eq = line.find('=');
        std::string kept;
        if (eq != std::string::npos)
            for (size_t i = eq + 1; i < line.size() && kept.size() < kValueTextLimit; ++i)
                if ((line[i] >= '0' && line[i] <= '9') || line[i] == '-') kept += line[i];
        // strtoll stops at a minus sign in the middle, so 12-5 gives 12. It saturates on overflow,
        // so a run of thirty nines still lands outside the 32-bit range and fails.
        long long v = std::strtoll(kept.c_str(), nullptr, 10);
        if (v > INT32_MAX || v < INT32_MIN) Fail(std::string("the number of ") + what + " is too large");
        return static_cast<int32_t>(v);
    }

    int32_t ValueIn(const char *what, int32_t low, int32_t high) {
        int32_t v = Value(what);
        if (v < low || v > high)
            Fail(StrFormat("%s %d is outside %d..%d", what, static_cast<int>(v), static_cast<int>(low),
                           static_cast<int>(high)));
        return v;
    }

    int lineNumber() const { return lineNumber_; }

  private:
    std::string text_;
    std::string file_;
    size_t pos_ = 0;
    int lineNumber_ = 0;
};

struct PinValues {
    int32_t rule, from, to, mode;
};
struct RuleValues {
    int32_t remaining;
    std::vector<int32_t> pins;
};

// Everything a solution file sets, read and checked before any of it is taken.
struct SolutionData {
    int32_t mode = 0;
    // Each pair is an index into the chip type's own table and the value for it. Names are already
    // resolved here, so the pairs fit only the type they were read against.
    std::vector<std::pair<size_t, int32_t>> attributeValues, ctkSelections, stkSelections;
    std::vector<PinValues> pins;
    std::vector<RuleValues> rules;
    int32_t voltage = 0;
    std::array<int32_t, kTimingCount> timing{};
    std::optional<std::string> stateText;
};

// Entries are matched by name, so their order in the file does not matter. An unknown name still
// has its value line read, to keep the following lines in step, and is then ignored.
void ReadModeSelections(DataLines &in, const std::vector<ModeAttribute> &table,
                        std::vector<std::pair<size_t, int32_t>> &out) {
    int32_t n = in.ValueIn("the mode attribute count", 0, INT32_MAX);
    for (int32_t i = 0; i < n; ++i) {
        std::string name = in.TextLine("a mode attribute name");
        int32_t value = in.Value("a mode attribute selection");
        for (size_t k = 0; k < table.size(); ++k) {
            if (table[k].name != name) continue;
            // A table entry of size 4 takes selections 0 to 3; one of size 0 takes only 0.
            int32_t last = table[k].size > 0 ? table[k].size - 1 : 0;
            if (value < 0 || value > last)
                in.Fail(StrFormat("selection %d of %s is outside 0..%d", static_cast<int>(value), name.c_str(),
                                  static_cast<int>(last)));
            out.emplace_back(k, value);
            break;
        }
    }
}

// Reads in the order FormatSolution writes, with limits taken from the chip type. It changes
// nothing in the type and leaves by SolutionError at the first bad value.
SolutionData ReadProjectData(DataLines &in, const CChipType &type) {
    SolutionData d;
    int32_t version = in.Value("the version");
    int32_t pinCount = in.ValueIn("the pin count", 0, type.PinCount());
    d.mode = in.Value("the mode");
    // Older files have fewer lines here: one dropped value in version 0x100, three in 0x101, seven
    // from 0x102 on. The numbers go unused, but the lines must be consumed or later values would
    // be read from the wrong line.
    if (version > kSolutionVersion100) in.Value("PowerSave"), in.Value("UpdateBL");
    in.Value("Debounce Time");
    if (version > kSolutionVersion101)
        for (int i = 0; i < 4; ++i) in.Value("the base-line times");
    if (version > kSolutionVersion102) {
        int32_t n = in.ValueIn("the attribute count", 0, INT32_MAX);
        for (int32_t i = 0; i < n; ++i) {
            std::string name = in.TextLine("an attribute name");
            int32_t value = in.Value("an attribute value");
            for (size_t k = 0; k < type.attributes.size(); ++k) {
                if (type.attributes[k].name != name) continue;
                d.attributeValues.emplace_back(k, value);
                break;
            }
        }
        ReadModeSelections(in, type.ctkAttributes, d.ctkSelections);
        ReadModeSelections(in, type.stkAttributes, d.stkSelections);
    }
    for (int32_t p = 0; p < pinCount; ++p) {
        PinValues v;
        v.rule = in.ValueIn("the rule index", kNone, type.RuleCount() - 1);
        v.from = in.ValueIn("the linked-from pin", kNone, type.PinCount() - 1);
        v.to = in.ValueIn("the linked-to pin", kNone, type.PinCount() - 1);
        // The mode index is limited by the rule just read. Without a rule there are 0 modes and
        // the upper limit becomes -1, so no real mode is accepted.
        int32_t modes =
            v.rule == kNone ? 0 : static_cast<int32_t>(type.rules[static_cast<size_t>(v.rule)].modes.size());
        v.mode = in.ValueIn("the mode index", kNone, modes - 1);
        d.pins.push_back(v);
    }
    int32_t ruleCount = in.ValueIn("the rule count", 0, type.RuleCount());
    for (int32_t r = 0; r < ruleCount; ++r) {
        RuleValues v;
        v.remaining = in.ValueIn("the remaining count", 0, type.rules[static_cast<size_t>(r)].count);
        // Limited before use, because TakeProjectData writes that many entries into indexList.
        int32_t count = in.ValueIn("the index count", 0, kMaxPins);
        for (int32_t i = 0; i < count; ++i) v.pins.push_back(in.ValueIn("an index list entry", 0, type.PinCount() - 1));
        d.rules.push_back(std::move(v));
    }
    d.voltage = in.Value("the voltage selection");
    for (int32_t &t : d.timing) t = in.Value("a timing selection");
    std::string head = in.TextLine("the state text");
    // Any other line, such as the end marker of a file without state text, ends the reading here
    // without an error.
    if (version >= kSolutionVersion100 && head.compare(0, sizeof kStateBlockHead - 1, kStateBlockHead) == 0) {
        std::string state;
        // Lines arrive trimmed and without blank or comment lines, and are joined by single line
        // feeds. The end marker must appear: running out of file is an error.
        for (std::string line = head; line.compare(0, sizeof kEndOfProjectData - 1, kEndOfProjectData) != 0;
             line = in.TextLine("the end of the state text")) {
            if (!state.empty()) state += '\n';
            state += line;
            if (state.size() > kMaxStateTextLength)
                in.Fail(
                    StrFormat("the state text is longer than %d characters", static_cast<int>(kMaxStateTextLength)));
        }
        d.stateText = state;
    }
    return d;
}

// Does no checking of its own. The indexes in the data hold only for the type they were read
// against, so that type must be the one passed here. Pins and rules beyond those in the file keep
// their values.
void TakeProjectData(CChipType &type, const SolutionData &d) {
    type.mode = d.mode;
    for (const auto &[k, v] : d.attributeValues) type.attributes[k].value = v;
    for (const auto &[k, v] : d.ctkSelections) type.ctkAttributes[k].selection = v;
    for (const auto &[k, v] : d.stkSelections) type.stkAttributes[k].selection = v;
    for (size_t p = 0; p < d.pins.size(); ++p) {
        PinInfo &pin = type.pins[p];
        pin.ruleIndex = d.pins[p].rule;
        pin.linkedFrom = d.pins[p].from;
        pin.linkedTo = d.pins[p].to;
        pin.modeIndex = d.pins[p].mode;
    }
    for (size_t r = 0; r < d.rules.size(); ++r) {
        AttributeRule &rule = type.rules[r];
        rule.remainingCount = d.rules[r].remaining;
        // Clears the whole list first, so a shorter new list leaves no old pins behind its end.
        rule.indexList.fill(kNone);
        rule.indexCount = static_cast<int32_t>(d.rules[r].pins.size());
        for (size_t i = 0; i < d.rules[r].pins.size(); ++i) rule.indexList[i] = d.rules[r].pins[i];
    }
    type.voltageSelection = d.voltage;
    for (size_t t = 0; t < d.timing.size(); ++t) type.timing[t].selection = d.timing[t];
    if (d.stateText) type.stateText = *d.stateText;
}

} // namespace

int LoadSolution(CChipInfo &info, const std::string &path, const std::function<void()> &promptSave,
                 std::string &error) {
    error.clear();
    std::string text;
    if (!ReadTextFile(path, text)) return kLoadCannotOpen;
    DataLines in(text, path);
    SolutionData data;
    int32_t code = 0;
    try {
        std::string typeName = in.TextLine("the chip type name");
        CChipType *type = info.FindType(typeName, &code);
        if (!type) return kLoadUnknownType;
        data = ReadProjectData(in, *type);
    } catch (const SolutionError &e) {
        error = e.what();
        return kLoadMalformed;
    }
    // Reached only with a fully checked file. The prompt must come before the reset, which would
    // otherwise discard the work the user is asked to save. A later kLoadCannotSelect does not
    // bring the old selection back.
    if (info.selectedFamily != kNone || info.selectedType != kNone) {
        if (promptSave) promptSave();
        if (info.currentType) info.currentType->ResetValues();
        info.selectedFamily = info.selectedType = kNone;
    }
    // The code packs two numbers in base 256: 515 is passed on as 2 and 3.
    if (info.SelectType(code / 256, code % 256, promptSave) != 1 || !info.currentType) return kLoadCannotSelect;
    TakeProjectData(*info.currentType, data);
    return kLoadOk;
}

} // namespace touchtool
