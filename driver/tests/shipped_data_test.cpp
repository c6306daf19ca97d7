// The driver folder as shipped (data/driver) against the code that reads it: every message key the
// driver can show has its text in both languages, every chip of the chip list names the board to
// use, the option rows' choices carry the texts the Smart Option rules compare, the default
// configuration bytes survive the options dialog's OK, and the register view's rows show the
// registers their names say, each name once, at the address the chip's header gives it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "dialogs/core/option_list.h"
#include "dialogs/core/sheet_pages.h"
#include "dialogs/core/smart_option.h"
#include "emulink/burn_maker.h"
#include "host/target_debug.h"
#include "tests/link_fixtures.h"

using linktest::LoadedChip;

namespace {

constexpr int kChinese = 2052, kEnglish = 1033;

std::vector<std::string> ShippedChips() {
    LoadedChip any("RQ36F16");
    std::vector<std::string> names;
    for (const CHIP_ENTRY &e : any.chip.chipList) names.push_back(e.strName);
    return names;
}

// The message keys the driver's sources name literally: the first argument of the calls that look
// a key up (both branches of a conditional one), and the keys of the settings sheet's page table.
std::set<std::string> KeysNamedInTheSources() {
    const std::regex call(R"re(\b(?:MessageText|GetMessageText|report|Text|Localised)\(\s*"([A-Za-z]\w*)")re");
    const std::regex conditional(R"re(MessageText\([^;"]*\?\s*"(\w+)"\s*:\s*"(\w+)"\s*\))re");
    std::set<std::string> keys;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(RQ36_SOURCE_DIR)) {
        const std::string path = entry.path().string();
        if (path.find("/tests/") != std::string::npos || path.find("/fuzz/") != std::string::npos) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), call), end; m != end; ++m) keys.insert((*m)[1]);
        for (std::sregex_iterator m(source.begin(), source.end(), conditional), end; m != end; ++m) {
            keys.insert((*m)[1]);
            keys.insert((*m)[2]);
        }
    }
    return keys;
}

// The keys a chip's own data leads the driver to: its note keys, its LVR warning, its special-ID
// messages.
std::set<std::string> KeysOfTheChip(const IC_INFO &chip) {
    std::set<std::string> keys;
    for (const std::string &k : {chip.strFrequencyNoteKey, chip.strOptionNoteKey, chip.strIceModeNoteKey})
        if (!k.empty()) keys.insert(k);
    char key[40];
    bool hasLvrRow = false;
    for (uint32_t r = 0; r < chip.unOptionCount; ++r)
        hasLvrRow = hasLvrRow || chip.optionTable[r].szCaption.find("LVR") != std::string::npos;
    if (hasLvrRow && !chip.sysCfg.nSkipLVRWarning) {
        std::snprintf(key, sizeof key, "LVRWarning%05X", (chip.unCHIP_ID >> 8) & 0xFF);
        keys.insert(key);
    }
    for (uint32_t id : chip.curChip.specialMsgIdList) {
        std::snprintf(key, sizeof key, "%05X", (id >> 8) & 0xFF);
        keys.insert(std::string("IDSpeicalMsgDownload") + key);
        if (chip.curChip.nIDErrSpecialMsgType > 0) {
            std::snprintf(key, sizeof key, "IDErrSpecialMsgType%02d", chip.curChip.nIDErrSpecialMsgType);
            keys.insert(key);
        } else {
            keys.insert(std::string("IDSpeicalMsgDebug") + key);
        }
    }
    return keys;
}

} // namespace

TEST(ShippedData, EveryMessageTheDriverCanShowHasItsTextInBothLanguages) {
    const std::set<std::string> named = KeysNamedInTheSources();
    ASSERT_GT(named.size(), 50u); // the scan found the calls
    for (const std::string &name : ShippedChips()) {
        SCOPED_TRACE(name);
        LoadedChip loaded(name);
        std::set<std::string> keys = named;
        const std::set<std::string> own = KeysOfTheChip(loaded.chip);
        keys.insert(own.begin(), own.end());
        for (int language : {kChinese, kEnglish}) {
            loaded.ctx.Folder().messages.SelectLanguage(language);
            for (const std::string &key : keys) {
                std::string text;
                EXPECT_TRUE(loaded.ctx.Folder().messages.GetMessageText(key, text) && !text.empty())
                    << key << " in " << language;
            }
            const SHEET_CONDITIONS c = SheetConditions(loaded.ctx);
            for (int slot = 0; slot < kSheetSlotCount; ++slot) {
                EXPECT_FALSE(SheetTabTitle(loaded.ctx, static_cast<SheetSlot>(slot), c).empty()) << slot;
                EXPECT_FALSE(SheetCaption(loaded.ctx, static_cast<SheetSlot>(slot)).empty()) << slot;
            }
        }
    }
}

// The code range the code-range messages tell the user to link with: above the vector area's line
// (0033H-003AH, so from 0040H) and below the emulator's monitor section ([SADDR_ICE] of each
// option file), never into it.
TEST(ShippedData, TheCodeRangeHintKeepsTheProgramOutOfTheMonitor) {
    const std::map<std::string, std::string> ranges = {
        {"RQ36F16", "CODE(0040H-3BFFH)"},    {"RQ36F64", "CODE(0040H-EFFFH)"}, {"RQ36K1139", "CODE(0040H-3BFFH)"},
        {"RQ36KA1100", "CODE(0040H-3BFFH)"}, {"RQ36L16", "CODE(0040H-3BFFH)"}, {"RQ36P16", "CODE(0040H-3BFFH)"},
    };
    const std::vector<std::string> chips = ShippedChips();
    EXPECT_EQ(chips.size(), ranges.size()) << "a shipped chip without its row";
    for (const std::string &name : chips) {
        LoadedChip loaded(name);
        loaded.ctx.Folder().messages.SelectLanguage(kEnglish);
        const std::string hint = CodeRangeLinkHint(loaded.ctx.Records(), loaded.chip);
        ASSERT_TRUE(ranges.count(name)) << name;
        EXPECT_EQ(hint,
                  "\n\n2.Link the program with fennic's " + ranges.at(name) +
                      " control: the emulator keeps the addresses outside it for its vector area and its monitor.")
            << name;
    }
}

TEST(ShippedData, EveryChipNamesTheBoardOfItsId) {
    for (const std::string &name : ShippedChips()) {
        LoadedChip loaded(name);
        EXPECT_EQ(loaded.chip.curChip.strOriginalID, name);
    }
}

namespace {

// The Smart Option window's lists without the window: each row's choice and whether its list is
// enabled, with the opening rules applied and a choice changed as the window's change rules do.
struct OptionSheet {
    CJorvInfo &ctx;
    const IC_INFO &chip;
    std::vector<bool> hasList, enabled;
    std::vector<int> chosen;

    explicit OptionSheet(CJorvInfo &context) : ctx(context), chip(*context.Selection().chip) {
        const size_t n = chip.unOptionCount;
        hasList.assign(n, false);
        enabled.assign(n, true);
        chosen.assign(n, 0);
        for (size_t r = 0; r < n; ++r) {
            const OPTION_ROW &row = chip.optionTable[r];
            hasList[r] = !HidingForceBit(chip, row) && !row.choices.empty();
            chosen[r] = std::max(chip.nOptSel[r + 1] - 1, 0);
        }
        PENDING_ACTIONS pending;
        std::vector<std::string> messages;
        for (size_t r = 0; r < n; ++r) {
            if (!hasList[r]) continue;
            if (RowStartsDisabled(chip, ctx.Selection().switches.wdtEnabled, chip.optionTable[r])) enabled[r] = false;
            ApplyRowRules(ctx, chip.optionTable[r], Text(r), Value(r), false, pending, messages);
        }
        Apply(pending);
    }
    std::string Text(size_t r) const { return chip.optionTable[r].choices[chosen[r]]; }
    int Value(size_t r) const { return chip.optionTable[r].nValue[chosen[r]]; }
    void Choose(size_t r, int k) {
        chosen[r] = k;
        PENDING_ACTIONS pending;
        std::vector<std::string> messages;
        ApplyRowRules(ctx, chip.optionTable[r], Text(r), Value(r), true, pending, messages);
        Apply(pending);
    }
    void Apply(const PENDING_ACTIONS &p) {
        for (const OPTION_ACTION *a : {&p.a, &p.b}) {
            if (a->caption.empty()) continue;
            for (size_t r = 0; r < hasList.size(); ++r) {
                if (!hasList[r] || chip.optionTable[r].szCaption.find(a->caption) == std::string::npos) continue;
                enabled[r] = a->enable;
                if (a->select >= 0) chosen[r] = a->select;
            }
        }
    }
};

} // namespace

// A row that the coupling rules disable is enabled again by some choice of the row that disabled
// it: with the choices' texts as the rules compare them, no row stays out of reach.
TEST(ShippedData, EveryOptionRowCanBeReached) {
    for (const std::string &name : ShippedChips()) {
        SCOPED_TRACE(name);
        LoadedChip loaded(name);
        const OptionSheet opened(loaded.ctx);
        std::vector<bool> reached = opened.enabled;
        for (size_t r = 0; r < opened.hasList.size(); ++r) {
            if (!opened.hasList[r] || !opened.enabled[r]) continue;
            for (size_t k = 0; k < loaded.chip.optionTable[r].choices.size(); ++k) {
                OptionSheet sheet(loaded.ctx);
                sheet.Choose(r, static_cast<int>(k));
                for (size_t other = 0; other < reached.size(); ++other)
                    reached[other] = reached[other] || sheet.enabled[other];
            }
        }
        for (size_t r = 0; r < reached.size(); ++r) {
            if (!opened.hasList[r] ||
                RowStartsDisabled(loaded.chip, loaded.ctx.Selection().switches.wdtEnabled, loaded.chip.optionTable[r]))
                continue;
            EXPECT_TRUE(reached[r]) << loaded.chip.optionTable[r].szCaption;
        }
    }
}

// Opening the options on the chip's defaults and pressing OK keeps the configuration bytes: every
// default bit is either a row's choice or fixed by the OR mask.
TEST(ShippedData, TheDefaultConfigurationSurvivesTheOptionsDialog) {
    for (const std::string &name : ShippedChips()) {
        SCOPED_TRACE(name);
        LoadedChip loaded(name);
        IC_INFO &chip = loaded.chip;
        chip.LoadDefaultConfig();
        const std::vector<uint8_t> defaults(chip.byCfg, chip.byCfg + chip.unOptByteCount);
        uint8_t decoded[kConfigByteCount];
        std::copy(std::begin(chip.byCfg), std::end(chip.byCfg), decoded);
        chip.DecodeOptionSelections(decoded, chip.nOptSel);
        const OptionSheet sheet(loaded.ctx);
        std::vector<SMART_ROW> rows(chip.unOptionCount);
        for (size_t r = 0; r < rows.size(); ++r)
            if (sheet.hasList[r]) rows[r] = {true, sheet.chosen[r], sheet.Text(r)};
        SMART_VALIDATION v = ValidateOptions(loaded.ctx, rows);
        ASSERT_TRUE(v.accepted);
        AcceptOptions(loaded.ctx, v);
        EXPECT_EQ(std::vector<uint8_t>(chip.byCfg, chip.byCfg + chip.unOptByteCount), defaults);
    }
}

// Each row of the register view shows the byte at its group's address: an item that names a
// register (its Index) names its group's.
TEST(ShippedData, RegisterViewItemsNameTheirGroupsRegister) {
    for (const std::string &name : ShippedChips()) {
        SCOPED_TRACE(name);
        LoadedChip loaded(name);
        ASSERT_FALSE(loaded.chip.sfrList.empty());
        for (const SFR_GROUP &group : loaded.chip.sfrList)
            for (const SFR_ITEM &item : group.items)
                if (item.nIndex != 0) {
                    EXPECT_EQ(item.nIndex, group.nAddr) << group.name << "." << item.name;
                }
    }
}

// The register view names each row once, and a register group of a chip whose header the
// touch-key tool's chip library holds (touchtool/data/chiplib/NAME.h, "sfr NAME = 0xAA;") stands at
// the header's address of that name.
TEST(ShippedData, RegisterViewRowsNameEachRegisterOnceAtItsHeadersAddress) {
    const std::regex sfrLine(R"re(^sfr\s+(\w+)\s*=\s*0x([0-9A-Fa-f]+)\s*;)re");
    for (const std::string &name : ShippedChips()) {
        SCOPED_TRACE(name);
        LoadedChip loaded(name);
        HOST_LINK link;
        CTargetDebug debug(loaded.ctx, link);
        std::set<std::string> names;
        for (const RQ36RegViewRow &row : debug.BuildRegisterRows()) {
            if (!row.real) continue;
            const std::string rowName(row.name, strnlen(row.name, sizeof row.name));
            EXPECT_TRUE(names.insert(rowName).second) << "two rows named " << rowName;
        }
        std::ifstream header(std::string(TOUCH_CHIP_LIBRARY_DIR) + "/" + name + ".h");
        if (!header) continue;
        std::map<std::string, int> addresses;
        std::smatch m;
        for (std::string line; std::getline(header, line);)
            if (std::regex_search(line, m, sfrLine)) addresses[m[1]] = std::stoi(m[2], nullptr, 16);
        for (const SFR_GROUP &group : loaded.chip.sfrList) {
            ASSERT_TRUE(addresses.count(group.name)) << group.name << " is no register of the chip's header";
            EXPECT_EQ(group.nAddr, addresses[group.name]) << group.name;
        }
    }
}
