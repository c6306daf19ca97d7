// Configuration checks and the header generator: template texts with markers between percent
// signs turned into C headers.
#include "core/main_frame.h"

#include "core/checked_format.h"
#include "core/device_traits.h"
#include "core/files.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace touchtool {

// A replacement fits the generator's 1,024-character buffer, a header its 64 KB buffer.
constexpr size_t kReplacementLimit = 1023;
constexpr size_t kHeaderLimit = 65535;
// At most this many marker arguments are used, each up to this many characters.
constexpr size_t kMaxMarkerArgs = 16;
// Longer arguments are cut to this length rather than refused.
constexpr size_t kMaxArgLength = 255;
// Rule 0 is the touch-key rule.
constexpr int32_t kTouchKeyRule = 0;
// The CTK mode attribute whose selection asks for multi-key pins.
constexpr size_t kMultiKeyCtkIndex = 9;

// Runs three checks in order and stops at the first that fails: some pin must be a touch key,
// touch keys must have a multi-key mode when the CTK attribute asks for it, and no pin category
// may be left partly assigned. Without a current chip type the answer is false and nothing is
// shown.
bool CMainFrame::CheckConfiguration() {
    CChipType *type = CurrentType();
    if (!type) return false;
    std::string caption = Text("ID_WIN_TITLE");
    bool anyTouchKey = false;
    for (const PinInfo &p : type->pins) anyTouchKey = anyTouchKey || p.ruleIndex == kTouchKeyRule;
    if (!anyTouchKey) {
        ui.Notify("MSG_NOTKSET", Text("MSG_NOTKSET"), caption, NoticeIcon::Warning);
        return false;
    }
    // The size test comes first because a chip type may have fewer CTK attributes than the index
    // needs; such a type skips this check.
    if (type->ctkAttributes.size() > kMultiKeyCtkIndex && type->ctkAttributes[kMultiKeyCtkIndex].selection > 0) {
        for (const PinInfo &p : type->pins) {
            if (p.ruleIndex == kTouchKeyRule && (p.modeIndex == 0 || p.modeIndex == kNone)) {
                ui.Notify("MSG_MUST_MULTIKEY", Text("MSG_MUST_MULTIKEY"), caption, NoticeIcon::Warning);
                return false;
            }
        }
    }
    // A category ties rules together: once one pin uses a rule of a category, each rule of that
    // category must have a remainingCount of zero or less. Pins without a valid rule, or whose
    // rule has an empty category, demand nothing.
    for (const PinInfo &p : type->pins) {
        if (p.ruleIndex < 0 || p.ruleIndex >= type->RuleCount()) continue;
        const std::string &category = type->rules[static_cast<size_t>(p.ruleIndex)].category;
        if (category.empty()) continue;
        for (const AttributeRule &rule : type->rules) {
            if (rule.category != category || rule.remainingCount <= 0) continue;
            for (const AlertInfo &alert : type->alerts) {
                if (alert.category != rule.category) continue;
                if (isStkChip)
                    ui.Notify("CS_CLK_DI", "CS,CLK,DI  MUST set or not together.", caption, NoticeIcon::Warning);
                else
                    ui.Notify(alert.message, Text(alert.message), caption, NoticeIcon::Warning);
                break;
            }
            // Reached for the first unfinished rule, whether or not an alert matched its category,
            // so at most one notice comes from this check.
            return false;
        }
    }
    return true;
}

// Prepares the answers that the marker expansions read later. The communication question is only
// armed here: commAnswer goes back to kNone, and CommAnswerNo asks when a marker first needs it.
// The key output question is asked at once.
void CMainFrame::AskKeyOutput() {
    commQuestion = 1;
    commAnswer = kNone;
    CChipType *type = CurrentType();
    bool anyKeyOutput = false;
    if (type)
        for (const PinInfo &p : type->pins) anyKeyOutput = anyKeyOutput || p.IsKeyOutput();
    // The dialog appears only if some pin is a key output; otherwise the answer is 0 without
    // asking.
    keyOutputAnswer = anyKeyOutput && ui.AskYesNo("T_TKOUTPUT", Text("T_TKOUTPUT"), Text("ID_WIN_TITLE")) ? 1 : 0;
}

namespace {

// Splits a marker at commas and blanks as the generator's tokenizer does: a token ends at a
// separator, at CR LF or at the end; the separators after it are skipped.
std::vector<std::string> TokenizeMarker(const std::string &text) {
    // Runs of separators count as one, so "_P_ 10,, 17" gives "_P_", "10" and "17". A separator at
    // the very start gives an empty first token, while one at the end adds no token.
    std::vector<std::string> tokens;
    auto separator = [](char c) { return c == ',' || c == ' '; };
    size_t pos = 0;
    while (pos < text.size()) {
        std::string token;
        while (pos < text.size() && !separator(text[pos]) &&
               !(text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n'))
            token += text[pos++];
        if (pos < text.size()) {
            while (pos < text.size() &&
                   (separator(text[pos]) || (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')))
                ++pos;
        } else if (token.empty()) {
            break;
        }
        tokens.push_back(token.size() > kMaxArgLength ? token.substr(0, kMaxArgLength) : token);
    }
    return tokens;
}

// Whether the chip type's timing value comes from the CTK mode attributes: all six, or also the
// hold time and the two update periods.
bool AllTimingFromCtk(const CChipType &type) { return TypeTraitsOf(type.typeName).ctkTiming == CtkTiming::kAll; }
// Holds for every setting except kLists, so it is also true wherever AllTimingFromCtk is.
bool HoldAndPeriodsFromCtk(const CChipType &type) { return TypeTraitsOf(type.typeName).ctkTiming != CtkTiming::kLists; }

// A marker that cannot be expanded for this chip type.
struct MarkerFailure {
    // Thrown from inside an expansion and caught in ExpandMarker, which hands the reason to
    // WriteHeaderFiles, where it stops the run. An expansion that returns nothing is milder: its
    // marker stays in the header as plain text.
    std::string reason;
};

// Expands one marker of the current chip type.
class MarkerExpander {
  public:
    // Keeps references to the frame, the chip type and the arguments, so all three must outlive
    // the expander. ShownThresholds is used only with a tuning page; without one thresholds_ stays
    // empty, which ThresholdLine takes as its sign to look elsewhere.
    MarkerExpander(CMainFrame &frame, CChipType &type, const std::vector<std::string> &args)
        : f_(frame), t_(type), a_(args) {
        if (TuningBars *page = frame.tuningPage) {
            thresholds_ = page->ShownThresholds();
            held_ = page->HeldThresholds();
        } else {
            // Without a tuning page the bars are as a type click leaves them.
            held_.fill(type.initialThreshold);
        }
    }

    size_t ArgCount() const { return a_.size(); }
    // An index past the end gives an empty string, so expansions that accept any number of
    // arguments can read a missing one. The static string keeps the returned reference valid.
    const std::string &Arg(size_t i) const {
        static const std::string kEmpty;
        return i < a_.size() ? a_[i] : kEmpty;
    }
    // Reads leading decimal digits only: "12ab" gives 12, while "0x10", plain text and a missing
    // argument give 0.
    int32_t Num(size_t i) const { return static_cast<int32_t>(std::strtol(Arg(i).c_str(), nullptr, 10)); }

    const AttributeRule *RuleNamed(const std::string &name) const {
        for (const AttributeRule &r : t_.rules)
            if (r.name == name) return &r;
        return nullptr;
    }
    const AttributeRule *RuleOf(const PinInfo &p) const {
        return p.ruleIndex >= 0 && p.ruleIndex < t_.RuleCount() ? &t_.rules[static_cast<size_t>(p.ruleIndex)] : nullptr;
    }
    // Returns the first pin with this flag that has a rule assigned, or null. Pins sharing a flag
    // are therefore told apart by ruleIndex, not by order alone.
    const PinInfo *PinOfFlag(int32_t flag) const {
        for (const PinInfo &p : t_.pins)
            if (p.portFlag == flag && p.ruleIndex != kNone) return &p;
        return nullptr;
    }
    // Reads a CTK attribute by position. A table that is too short is a failure with a reason,
    // because a made-up timing value would go unnoticed in the header.
    int32_t Mv(size_t i) const {
        if (i >= t_.ctkAttributes.size())
            throw MarkerFailure{StrFormat("the chip type has no CTK attribute %d", static_cast<int>(i))};
        return t_.ctkAttributes[i].Value();
    }
    // The third marker argument selects the base. Hexadecimal output goes through unsigned, so -1
    // is written as 0xFFFFFFFF.
    std::string Radix(int32_t value) const {
        int32_t radix = Num(2);
        if (radix == 10) return StrFormat("%d", value);
        if (radix == 16) return StrFormat("0x%X", static_cast<unsigned>(value));
        throw MarkerFailure{"radix " + Arg(2) + " is neither 10 nor 16"};
    }
    void NeedHex() const {
        if (Num(2) != 16) throw MarkerFailure{"radix " + Arg(2) + " is not 16"};
    }
    // Guards loops whose count comes from the template.
    static void Fits(const std::string &out) {
        // Exactly 1,023 characters still pass. ArrayLines calls this after each line, so a huge
        // count in a template ends early instead of filling memory.
        if (out.size() > kReplacementLimit)
            throw MarkerFailure{
                StrFormat("the replacement is longer than %d characters", static_cast<int>(kReplacementLimit))};
    }
    // A rule that was not found counts as having no pins, which turns each array entry into its
    // fallback.
    int32_t IndexCount(const AttributeRule *rule) const { return rule ? rule->indexCount : 0; }
    // The caller must first check that k is below IndexCount(rule), which also rules out a null
    // rule. Only the pin number found in the list is checked here.
    const PinInfo &IndexPin(const AttributeRule *rule, int32_t k) const {
        int32_t pin = rule->indexList[static_cast<size_t>(k)];
        if (pin < 0 || pin >= t_.PinCount()) throw MarkerFailure{"the index list names no pin"};
        return t_.pins[static_cast<size_t>(pin)];
    }
    // The bits of the pin's selected mode win. If modeIndex lies outside the rule's modes, the
    // rule's own bits are used, and a pin without a rule gives 0.
    uint8_t ModeBit(const PinInfo &p, bool first) const {
        const AttributeRule *rule = RuleOf(p);
        if (!rule) return 0;
        if (p.modeIndex >= 0 && p.modeIndex < static_cast<int32_t>(rule->modes.size())) {
            const RuleMode &m = rule->modes[static_cast<size_t>(p.modeIndex)];
            return first ? m.bit1Value : m.bit2Value;
        }
        return first ? rule->bit1Value : rule->bit2Value;
    }
    // The byte of `_P_` and `_FTK_P_` (`itk` for `_ITK_P_`'s selectors) over flags A0..A1.
    uint8_t PortModeByte(int32_t selector, bool itk) const {
        // Selector 1 packs one bit per flag, other selectors two bits per flag; with `itk` set,
        // only 1 and 2 contribute. For example, a bit2Value of 3 on flag A0+1 is shifted by 2 and
        // gives 0x0C.
        unsigned byte = 0;
        int32_t first = Num(0), last = Num(1);
        // Positions beyond bit 7 shift everything out, so at most eight flags matter.
        for (int32_t pos = 0; pos < 8 && first + pos <= last; ++pos) {
            const PinInfo *p = PinOfFlag(first + pos);
            if (!p) continue;
            if (selector == 1)
                byte |= static_cast<unsigned>(ModeBit(*p, true)) << pos;
            else if (!itk || selector == 2)
                byte |= static_cast<unsigned>(ModeBit(*p, false)) << (2 * pos);
        }
        // In the two-bit layout the fifth flag already starts at bit 8, so the mask leaves just
        // the first four flags.
        return static_cast<uint8_t>(byte & 0xFF);
    }
    // A byte whose bit f-A0 is set where `test` holds for some pin of flag f (f = A0..A1).
    template <class Test> uint8_t FlagByte(Test test) const {
        // Unlike PinOfFlag, this tests each pin that carries the flag, with or without a rule.
        // With A0 = 10 and A1 = 17, a matching pin of flag 12 sets bit 2, giving 0x04.
        unsigned byte = 0;
        int32_t first = Num(0), last = Num(1);
        for (int32_t pos = 0; pos < 8 && first + pos <= last; ++pos)
            for (const PinInfo &p : t_.pins)
                if (p.portFlag == first + pos && test(p)) byte |= 1u << pos;
        return static_cast<uint8_t>(byte);
    }
    bool AnyPinWithCategory(const std::string &category) const {
        for (const PinInfo &p : t_.pins)
            if (const AttributeRule *r = RuleOf(p); r && r->category == category) return true;
        return false;
    }
    // Asks at most once after AskKeyOutput: the reply is kept in the frame, so the other markers
    // and templates of the run share it. While commQuestion is 0 nothing is asked and the result
    // is false, meaning the user has not declined.
    bool CommAnswerNo() {
        if (!f_.commQuestion) return false;
        if (f_.commAnswer == kNone)
            f_.commAnswer = f_.ui.AskYesNo("T_COMM", f_.Text("T_COMM"), f_.Text("ID_WIN_TITLE")) ? 1 : 0;
        return f_.commAnswer == 0;
    }
    // Returns 0 for a channel outside the shown ones. Callers read 0 as "no threshold" and use
    // their fallback.
    int32_t TuningThreshold(int32_t channel) const {
        const std::vector<int> &th = thresholds_;
        return channel >= 0 && channel < static_cast<int32_t>(th.size()) ? th[static_cast<size_t>(channel)] : 0;
    }

    // The lines of an array marker: one for each entry k below A1, as `line` writes it.
    template <class Line> std::string ArrayLines(Line line) const {
        // A count of zero or less, or one that is not a number, yields an empty string.
        std::string out;
        for (int32_t k = 0; k < Num(1); ++k) {
            out += line(k);
            Fits(out);
        }
        return out;
    }
    // The `#define kCH<k>TKNo` lines of the rule named A0 (in hexadecimal), each entry as `entry`
    // writes it from the count of the rule's pins.
    template <class Entry> std::string TouchKeyNumberLines(Entry entry) const {
        // The base is checked before any line is built, so a wrong one fails the marker even when
        // the count is zero.
        NeedHex();
        const AttributeRule *rule = RuleNamed(Arg(0));
        const int32_t count = IndexCount(rule);
        return ArrayLines(
            [&](int32_t k) { return StrFormat("#define kCH%dTKNo\t%s\n", k, entry(rule, count, k).c_str()); });
    }

    std::string FtkArrayLines() const {
        return TouchKeyNumberLines([this](const AttributeRule *rule, int32_t count, int32_t k) {
            if (k < count) {
                const PinInfo &p = IndexPin(rule, k);
                return StrFormat("%d%s", p.channel, p.modeIndex == 1 ? "+kMULTIKEYEN" : "");
            }
            if (k == count) return std::string("kREFPIN    //参考脚");
            return StrFormat("0x%x", static_cast<unsigned>(Num(3)));
        });
    }

    // Picks the threshold from the first source that applies: the tuning page's shown channels,
    // the fallback for channels at or beyond keyCount, the device's STK table, or the value held
    // by the channel's bar.
    std::string ThresholdLine(bool stk) const {
        int32_t channel = Num(0), fallback = Num(1), value;
        int32_t shown = static_cast<int32_t>(thresholds_.size());
        if (shown > 0) {
            int32_t t = TuningThreshold(channel);
            // A shown threshold of 0 counts as unset, and channels the page does not show also
            // take the fallback.
            value = channel < shown && t != 0 ? t : fallback;
        } else if (channel >= f_.keyCount) {
            // ExpandCount stores keyCount in the frame, so a _COUNT_ marker expanded earlier
            // influences this choice.
            value = fallback;
        } else if (stk) {
            bool high = t_.timing[kTimingHighSensitive].selection == 1;
            const std::optional<StkThresholds> &known = DeviceTraitsOf(t_.deviceName).stkThresholds;
            // Devices without an STK entry use the template's fallback, whatever the sensitivity
            // selection is.
            value = known ? (high ? known->high : known->low) : fallback;
        } else {
            value = channel >= 0 && channel < kChannelBarCount ? held_[static_cast<size_t>(channel)] : 0;
        }
        return StrFormat("#define kCH%dTH\t0x%x", channel, static_cast<unsigned>(value));
    }

    std::string LinkEntry(const AttributeRule *rule, int32_t k) const {
        if (k < IndexCount(rule)) {
            const PinInfo &p = IndexPin(rule, k);
            if (p.linkedTo >= 0 && p.linkedTo < t_.PinCount()) {
                int32_t flag = t_.pins[static_cast<size_t>(p.linkedTo)].portFlag;
                // Turns the decimal port flag into one nibble per digit: flag 13 becomes 1 << 4 |
                // 3, written as 0x13 in base 16 or 19 in base 10.
                return Radix(((flag / 10) % 10) << 4 | (flag % 10));
            }
        }
        // Used for entries past the rule's pins and for pins whose link is not a valid pin index.
        return Radix(Num(3));
    }

    // Builds an inverted byte in which the pins found are 0 and all other bits 1: pins at bits 0
    // and 2 give 0x05, which is written as 0xFA.
    std::string BitOut() {
        uint8_t byte;
        const KeyOutputByte kind = TypeTraitsOf(t_.typeName).keyOutputByte;
        if (kind == KeyOutputByte::kIicPins) {
            // For these types the key output answer plays no part; the zeros mark IIC_COMM pins
            // that have no mode selected.
            byte = FlagByte([&](const PinInfo &p) {
                const AttributeRule *r = RuleOf(p);
                return r && StartsWith(r->category, "IIC_COMM") && p.modeIndex == kNone;
            });
            // The operator ~ works on int and sets the upper bits too; the cast back to uint8_t
            // keeps the output at two hex digits.
            return StrFormat("0x%02X", static_cast<unsigned>(static_cast<uint8_t>(~byte)));
        }
        byte = FlagByte([](const PinInfo &p) { return p.IsKeyOutput(); });
        // Any one of these conditions overrides the pins and writes 0xFF, including an answer of 0
        // from AskKeyOutput.
        bool allHigh = f_.keyOutputAnswer == 0 || kind == KeyOutputByte::kAllHigh || t_.mode == 0 || t_.mode == 2;
        return StrFormat("0x%02X", allHigh ? 0xFFu : static_cast<unsigned>(static_cast<uint8_t>(~byte)));
    }

    // Not const, because some expansions leave results here for later markers: keyCount,
    // voltageLevel, useIicModule and commAnswer. The order of markers in a template, and of the
    // templates themselves, therefore matters.
    CMainFrame &f_;
    CChipType &t_;
    const std::vector<std::string> &a_;
    std::vector<int> thresholds_;            // the tuning page's thresholds of its shown channels
    std::array<int, kChannelBarCount> held_; // the threshold every bar of the tuning page holds
};

// One row of the marker table: name, required argument count (-1 any, -2 an even count) and
// the expansion; an expansion that returns nothing leaves the marker unrecognised.
struct MarkerRow {
    const char *name;
    int args;
    std::optional<std::string> (*expand)(MarkerExpander &m);
};

constexpr int kAnyArgs = -1;
constexpr int kEvenArgs = -2;

using Exp = MarkerExpander;
using Out = std::optional<std::string>;

Out ExpandCount(Exp &m) {
    int n = 0;
    for (const PinInfo &p : m.t_.pins)
        if (const AttributeRule *r = m.RuleOf(p); r && r->name == m.Arg(0)) ++n;
    // Keeps the count for ThresholdLine. Each _COUNT_ marker overwrites it, whichever rule it
    // names, so the last one expanded decides.
    m.f_.keyCount = n;
    return StrFormat("%d", n);
}
Out ExpandName(Exp &m) {
    for (const PinInfo &p : m.t_.pins)
        if (const AttributeRule *r = m.RuleOf(p); r && r->name == m.Arg(0)) return p.name;
    // An empty string is still a result: the marker disappears from the header, whereas returning
    // nothing would leave its text there.
    return std::string();
}
Out ExpandArray(Exp &m) {
    const AttributeRule *rule = m.RuleNamed(m.Arg(0));
    // An unknown rule removes the whole array. The link arrays differ: they treat it as a rule
    // without pins and write A1 fallback entries.
    if (!rule) return std::string();
    return m.ArrayLines(
        [&](int32_t k) { return m.Radix(k < rule->indexCount ? m.IndexPin(rule, k).channel : m.Num(3)) + ",\n"; });
}
Out ExpandLinkArray(Exp &m) {
    const AttributeRule *rule = m.RuleNamed(m.Arg(0));
    return m.ArrayLines([&](int32_t k) { return m.LinkEntry(rule, k) + ",\n"; });
}
Out ExpandFtkLinkArray(Exp &m) {
    const AttributeRule *rule = m.RuleNamed(m.Arg(0));
    return m.ArrayLines(
        [&](int32_t k) { return StrFormat("#define kCH%dOUTPIN\t%s\n", k, m.LinkEntry(rule, k).c_str()); });
}
Out ExpandP(Exp &m) { return StrFormat("0x%02X", static_cast<unsigned>(m.PortModeByte(m.Num(2), false))); }
std::string PortModeDefine(Exp &m, uint8_t byte) {
    // The tens digit of the flag is the port number, so A0 = 13 belongs to port 1.
    int port = m.Num(0) / 10;
    switch (m.Num(3)) {
    case 0: return StrFormat("#define kP%dMODE   0x%02X", port, static_cast<unsigned>(byte));
    case 1: return StrFormat("#define kP%dMODEL  0x%02X", port, static_cast<unsigned>(byte));
    case 2: return StrFormat("#define kP%dMODEH  0x%02X", port, static_cast<unsigned>(byte));
    default: return std::string();
    }
}
Out ExpandFtkP(Exp &m) { return PortModeDefine(m, m.PortModeByte(m.Num(2), false)); }
Out ExpandItkP(Exp &m) {
    uint8_t byte = m.PortModeByte(m.Num(2), true);
    // Form 4 exists only for this marker and writes both flags, A0 and A1, into the name. The
    // remaining forms are shared with _FTK_P_.
    if (m.Num(3) == 4)
        return StrFormat("#define k_P%d_P%d_MODE  0x%02X", m.Num(0), m.Num(1), static_cast<unsigned>(byte));
    return PortModeDefine(m, byte);
}
Out ExpandBitOut(Exp &m) { return m.BitOut(); }
Out ExpandFtkBitOut(Exp &m) {
    // Pins whose rule has a tipKey starting with TIP_TK become 0 in the written byte, the others
    // 1. The table uses this expansion for _ITK_BITOUT_ as well.
    uint8_t byte = m.FlagByte([&](const PinInfo &p) {
        const AttributeRule *r = m.RuleOf(p);
        return r && StartsWith(r->tipKey, "TIP_TK");
    });
    return StrFormat("#define kP%dPorStatus\t0x%02X", m.Num(0) / 10,
                     static_cast<unsigned>(static_cast<uint8_t>(~byte)));
}
Out ExpandByte(Exp &m) {
    unsigned byte = 0, pos = 0;
    // Arguments come in pairs of flag and selector, packed from bit 0 upwards: selector 1 takes
    // one bit, any other takes two. For "10,1,11,2" with a bit1Value of 1 and a bit2Value of 2,
    // the byte is 1 | 2 << 1 = 0x05.
    for (size_t i = 0; i + 1 < m.ArgCount() && pos < 8; i += 2) {
        const PinInfo *p = m.PinOfFlag(m.Num(i));
        bool first = m.Num(i + 1) == 1;
        if (p) byte |= static_cast<unsigned>(m.ModeBit(*p, first)) << pos;
        // Advances even when no pin was found, so the later fields keep their places.
        pos += first ? 1 : 2;
    }
    return StrFormat("0x%02X", byte & 0xFF);
}
Out ExpandMarco(Exp &m) {
    bool used = m.AnyPinWithCategory(m.Arg(0));
    // The pin test comes first, so the user is not asked about a category that no pin uses.
    bool commentOut = !used || m.CommAnswerNo();
    return StrFormat(commentOut ? "// #define %s" : "#define %s", m.Arg(1).c_str());
}
Out ExpandIicComm(Exp &m) {
    bool on = m.AnyPinWithCategory("IIC_COMM") && !m.CommAnswerNo();
    // Leaves the outcome in the frame as well as in the header, so both agree on whether the IIC
    // module is used.
    m.f_.useIicModule = on ? 1 : 0;
    return std::string(on ? "1" : "0");
}
// Together with ExpandOutputIoStatus this splits the mode number into its upper bits and its
// lowest bit: mode 2 gives 0x01 here and 0x00 there.
Out ExpandOutputIoMode(Exp &m) { return StrFormat("0x%02X", static_cast<unsigned>(m.t_.mode >> 1)); }
Out ExpandOutputIoStatus(Exp &m) { return StrFormat("0x%02X", static_cast<unsigned>(m.t_.mode & 1)); }
Out ExpandThreshold(Exp &m) {
    int32_t t = m.TuningThreshold(m.Num(0));
    // Both a channel beyond the shown ones and a threshold of 0 lead to the fallback in A1.
    bool has = m.Num(0) < static_cast<int32_t>(m.thresholds_.size()) && t != 0;
    return StrFormat("%d", has ? t : m.Num(1));
}
Out ExpandMinThreshold(Exp &m) {
    int32_t t = m.TuningThreshold(m.Num(0));
    bool has = m.Num(0) < static_cast<int32_t>(m.thresholds_.size()) && t != 0;
    if (!has) return StrFormat("%d", m.Num(1));
    double bound = static_cast<double>(GetLangValue(m.f_.texts, "V_THBOUNDS"));
    // V_THBOUNDS counts in ten-thousandths, and adding 0.5 rounds to the nearest whole number. A
    // threshold of 200 with a bound of 5000 gives 100.5, cut to 100.
    return StrFormat("%d", static_cast<int>(t * bound * 0.0001 + 0.5));
}
Out ExpandTkOutput(Exp &m) { return std::string(m.f_.keyOutputAnswer == 1 ? "1" : "0"); }
Out ExpandVccVoltageLevel(Exp &m) {
    // ExpandTkIvCs reads this field, so a _VccVoltageLevel_ marker has to come before _TkIvCs_ for
    // the two values to match.
    m.f_.voltageLevel = m.t_.voltageSelection;
    return StrFormat("%d", m.t_.voltageSelection);
}
Out ExpandTkIvCs(Exp &m) {
    switch (m.f_.voltageLevel) {
    case 0: return std::string("2");
    case 1: return std::string("3");
    case 2: return std::string("1");
    // Another voltage level has no value here, so the marker stays in the header as written.
    default: return std::nullopt;
    }
}
Out ExpandZero(Exp &) { return std::string("0"); }
Out TimingValue(Exp &m, TimingIndex i) { return StrFormat("%d", m.t_.timing[i].value); }
Out ExpandDebounceLen(Exp &m) {
    // Types that take all their timing from the CTK attributes use attribute 0; the others use the
    // timing lists. The expansions below choose in the same way, each with its own attribute.
    return AllTimingFromCtk(m.t_) ? StrFormat("%d", m.Mv(0)) : TimingValue(m, kTimingDebounce);
}
Out ExpandPDebounceLen(Exp &m) { return StrFormat("%d", m.Mv(0)); }
Out ExpandReleaseDebounceLen(Exp &m) { return StrFormat("%d", m.Mv(1)); }
Out ExpandHighSensitive(Exp &m) { return TimingValue(m, kTimingHighSensitive); }
Out ExpandMaxHoldKeyTime(Exp &m) {
    return HoldAndPeriodsFromCtk(m.t_) ? StrFormat("%d", m.Mv(2)) : TimingValue(m, kTimingHoldKey);
}
Out ExpandUpdatePeriod(Exp &m) {
    return HoldAndPeriodsFromCtk(m.t_) ? StrFormat("%d", m.Mv(3)) : TimingValue(m, kTimingUpdatePeriod);
}
Out ExpandUpdatePorPeriod(Exp &m) {
    return HoldAndPeriodsFromCtk(m.t_) ? StrFormat("%d", m.Mv(4)) : TimingValue(m, kTimingPorPeriod);
}
Out ExpandUpdateNoiseLimit(Exp &m) {
    return AllTimingFromCtk(m.t_) ? StrFormat("%d", m.Mv(5)) : TimingValue(m, kTimingNoiseLimit);
}
Out ExpandStkArray(Exp &m) {
    return m.TouchKeyNumberLines([&m](const AttributeRule *rule, int32_t count, int32_t k) {
        // The digit b is written in front of the channel's hex digits: channel 3 gives 0xb3 and
        // channel 10 gives 0xba. Entries past the rule's pins hold the fallback A3 without that
        // digit.
        return k < count ? StrFormat("0xb%x", static_cast<unsigned>(m.IndexPin(rule, k).channel))
                         : StrFormat("0x%x", static_cast<unsigned>(m.Num(3)));
    });
}
Out ExpandFtkArray(Exp &m) { return m.FtkArrayLines(); }
Out ExpandStkThreshold(Exp &m) { return m.ThresholdLine(true); }
Out ExpandFtkThreshold(Exp &m) { return m.ThresholdLine(false); }
Out ExpandPressDebounce(Exp &m) { return std::string(m.t_.pressDebounceOn ? "1" : "0"); }
Out ExpandReleaseDebounce(Exp &m) { return std::string(m.t_.releaseDebounceOn ? "1" : "0"); }
Out ExpandForceUpdate(Exp &m) { return std::string(m.t_.forceUpdateOn ? "1" : "0"); }
Out ExpandPlugInGetBaseline(Exp &m) { return std::string(m.t_.plugInBaselineOn ? "1" : "0"); }
Out ExpandVersion(Exp &m) { return m.t_.version; }

// The markers in the order they are tried; the first whose name begins the marker decides.
const MarkerRow kMarkerTable[] = {
    {"_COUNT_", 1, ExpandCount},
    {"_NAME_", 1, ExpandName},
    {"_LIB_Firmware_VersionNo_", kAnyArgs, ExpandVersion},
    {"_ARRAY_", 4, ExpandArray},
    {"_LINK_ARRAY_", kAnyArgs, ExpandLinkArray},
    {"_FTK_LINK_ARRAY_", kAnyArgs, ExpandFtkLinkArray},
    {"_P_", 3, ExpandP},
    {"_FTK_P_", 4, ExpandFtkP},
    {"_ITK_P_", 4, ExpandItkP},
    {"_BITOUT_", kAnyArgs, ExpandBitOut},
    {"_FTK_BITOUT_", kAnyArgs, ExpandFtkBitOut},
    {"_ITK_BITOUT_", kAnyArgs, ExpandFtkBitOut},
    {"_BYTE_", kEvenArgs, ExpandByte},
    {"_MARCO_", kAnyArgs, ExpandMarco},
    {"_IIC_COMM_", kAnyArgs, ExpandIicComm},
    {"_OutputIOMode_", kAnyArgs, ExpandOutputIoMode},
    {"_OutputIOStatus_", kAnyArgs, ExpandOutputIoStatus},
    {"_THRESHOLD_", kAnyArgs, ExpandThreshold},
    {"_MIN_THRESHOLD_", kAnyArgs, ExpandMinThreshold},
    {"_TKOUTPUT_", kAnyArgs, ExpandTkOutput},
    {"_VccVoltageLevel_", kAnyArgs, ExpandVccVoltageLevel},
    {"_TkIvCs_", kAnyArgs, ExpandTkIvCs},
    {"_CRC_Start_Addr_", kAnyArgs, ExpandZero},
    {"_CRC_End_Addr_", kAnyArgs, ExpandZero},
    {"_kDebounceLen_", kAnyArgs, ExpandDebounceLen},
    {"_kPDebounceLen_", kAnyArgs, ExpandPDebounceLen},
    {"_kReleaseDebounceLen_", kAnyArgs, ExpandReleaseDebounceLen},
    {"_kHighSensitive_", kAnyArgs, ExpandHighSensitive},
    {"_kMaxHoldKeyTime_", kAnyArgs, ExpandMaxHoldKeyTime},
    {"_kUpdatePeriod_", kAnyArgs, ExpandUpdatePeriod},
    {"_kUpdatePORPeriod_", kAnyArgs, ExpandUpdatePorPeriod},
    {"_kUpdateNoiseDlimit_", kAnyArgs, ExpandUpdateNoiseLimit},
    {"_STK_ARRAY_", 4, ExpandStkArray},
    {"_FTK_ARRAY_", 4, ExpandFtkArray},
    {"_SORT_FTK_ARRAY_", kAnyArgs, ExpandFtkArray},
    {"_STK_THRESHOLD_", kAnyArgs, ExpandStkThreshold},
    {"_FTK_THRESHOLD_", kAnyArgs, ExpandFtkThreshold},
    {"_SORT_FTK_THRESHOLD_", kAnyArgs, ExpandFtkThreshold},
    {"_PressDebounce_", kAnyArgs, ExpandPressDebounce},
    {"_ReleaseDebounce_", kAnyArgs, ExpandReleaseDebounce},
    {"_ForceUpdate_", kAnyArgs, ExpandForceUpdate},
    {"_PlugInGetBaseline_", kAnyArgs, ExpandPlugInGetBaseline},
};

// The attribute lookup of a marker "_NAME_": the attribute, CTK and STK tables in turn, each
// match replacing what an earlier table wrote.
std::optional<std::string> AttributeLookup(const CChipType &type, const std::string &marker) {
    // The whole marker must be enclosed in underscores, so one followed by arguments is normally
    // no attribute. The size test also keeps size() - 2 below from wrapping around.
    if (marker.size() < 2 || marker.front() != '_' || marker.back() != '_') return std::nullopt;
    std::string name = marker.substr(1, marker.size() - 2);
    std::optional<std::string> out;
    for (const CfgAttribute &a : type.attributes) {
        if (a.name != name) continue;
        // The product is cut towards zero, not rounded.
        out = StrFormat("%d", static_cast<int>(static_cast<double>(a.value) * static_cast<double>(a.factor)));
        break;
    }
    for (const std::vector<ModeAttribute> *table : {&type.ctkAttributes, &type.stkAttributes}) {
        for (const ModeAttribute &a : *table) {
            if (a.name != name) continue;
            // FsysDivSel attributes are written as the selection counted from one, so selection 0
            // gives 1; the others give their own value.
            out = StrFormat("%d", StartsWith(a.name, "FsysDivSel") ? a.selection + 1 : a.Value());
            break;
        }
    }
    return out;
}

} // namespace

// Has three outcomes: true with the replacement in `out`, false with a reason in `failure` for a
// marker that must stop the run, and false with `failure` untouched for text that is no marker.
// The caller must pass an empty `failure`, since it is not cleared here.
bool CMainFrame::ExpandMarker(const std::string &marker, std::string &out, std::string &failure) {
    out.clear();
    CChipType *type = CurrentType();
    if (!type) return false;
    std::vector<std::string> tokens = TokenizeMarker(marker);
    std::vector<std::string> args;
    // Token 0 is the marker's own name and is skipped. Arguments beyond the limit are dropped
    // before the counts are compared with the table.
    for (size_t i = 1; i < tokens.size() && args.size() < kMaxMarkerArgs; ++i) args.push_back(tokens[i]);
    MarkerExpander expander(*this, *type, args);
    try {
        for (const MarkerRow &row : kMarkerTable) {
            if (!StartsWith(marker, row.name)) continue;
            // A wrong number of arguments ends the search without a reason, so the text is kept as
            // it stands and the attribute tables are not tried.
            if (row.args >= 0 && static_cast<int>(args.size()) != row.args) return false;
            if (row.args == kEvenArgs && args.size() % 2 != 0) return false;
            std::optional<std::string> text = row.expand(expander);
            if (!text) return false;
            MarkerExpander::Fits(*text);
            out = *text;
            return true;
        }
        // Reached only when no name in the table begins the marker.
        std::optional<std::string> text = AttributeLookup(*type, marker);
        if (!text) return false;
        out = *text;
        return true;
    } catch (const MarkerFailure &e) {
        failure = e.reason;
        return false;
    }
}

// Works through the templates in order and returns at the first failure. Headers finished before
// that stay on disk, and answers and counts stored in the frame carry over from one template to
// the next.
int CMainFrame::WriteHeaderFiles(const std::string &folderPath) {
    if (folderPath.empty()) return kHeadersNoFolder;
    CChipType *type = CurrentType();
    if (!type) return kHeadersNoFolder;
    // Applies only when no template is left at all; if some are present, the run goes on with
    // those.
    if (type->templates.empty() && !type->missingTemplates.empty()) {
        // Every template of the type is missing: nothing would be written.
        ui.Notify("HEADER_TEMPLATE_MISSING",
                  type->missingTemplates.front() + ": the template is missing; no header was written.",
                  Text("ID_WIN_TITLE"), NoticeIcon::Error);
        return kHeadersTemplateMissing;
    }
    std::string folder = WithSlash(folderPath);
    for (const TemplateFile &tpl : type->templates) {
        std::string output, marker;
        bool inMarker = false;
        for (char c : tpl.text) {
            if (c != '%') {
                (inMarker ? marker : output) += c;
            } else if (!inMarker) {
                marker.clear();
                inMarker = true;
            } else {
                // Both strings are new for each marker, so a reason from an earlier one cannot be
                // mistaken for a failure of this one.
                std::string replacement, failure;
                if (ExpandMarker(marker, replacement, failure)) {
                    output += replacement;
                    inMarker = false;
                } else if (!failure.empty()) {
                    ui.Notify("HEADER_MARKER_FAILED",
                              tpl.name + ": marker %" + marker + "%: " + failure + "; that header was not written.",
                              Text("ID_WIN_TITLE"), NoticeIcon::Error);
                    return kHeadersMarkerFailed;
                } else {
                    // Unrecognised text goes back with its opening percent sign, and inMarker
                    // stays true so that the closing sign opens the next marker. In "5% of
                    // %_TKOUTPUT_%" the text " of " is kept this way, and _TKOUTPUT_ is still
                    // expanded.
                    output += "%" + marker;
                }
                marker.clear();
            }
            if (output.size() > kHeaderLimit) {
                ui.Notify("HEADER_TOO_LONG",
                          StrFormat("%s: the header is longer than %d characters; that header was not written.",
                                    tpl.name.c_str(), static_cast<int>(kHeaderLimit)),
                          Text("ID_WIN_TITLE"), NoticeIcon::Error);
                return kHeadersMarkerFailed;
            }
        }
        // A percent sign that was never closed is ordinary text, so it is written back with all
        // that followed it.
        if (inMarker) output += "%" + marker;
        const std::string header = JoinPath(folder, tpl.outputName);
        // The file is written only once its whole text is complete, so a failed marker or an
        // overlong header leaves no half-written file.
        if (!WriteTextFileCrLf(header, output)) {
            // The box names the file and the system's reason after the tool's own text.
            ui.Notify("HEADER_CREATE_FAILED", "Failed to create .h file. " + header + ": " + std::strerror(errno), "",
                      NoticeIcon::Warning);
            return kHeadersCannotCreate;
        }
    }
    return kHeadersWritten;
}

} // namespace touchtool
