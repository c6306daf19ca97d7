/*
 * Couples a chip's option rows while the user edits them, then turns the chosen rows into
 * configuration bytes. ApplyRowRules reacts to one row's text and leaves up to two pending actions
 * for its caller to carry out on other rows. On OK, ValidateOptions clears the chip record's
 * byCfg, rebuilds it row by row and collects the selections. AcceptOptions must come second,
 * because it copies those selections and works on the rebuilt bytes. Captions are matched by
 * substring, so the wording in the option table decides which rules fire.
 */
#include "dialogs/core/smart_option.h"

#include <cstdio>

#include "chipdb/chip_families.h"
#include "chipdb/option_table.h"
#include "chipdb/text_format.h"
#include "context/jorv_info.h"

namespace {

constexpr const char *kCrc16Caption = "On Chip CRC16";
constexpr const char *kVoltageCaption = "Operating Voltage";
constexpr const char *kNoReserve = "No reserve range";
constexpr const char *kWdtChoice = "Set SFR 0xF7 to enable/disable WDT";
constexpr uint8_t kFourWireBit = 0x10;
constexpr uint8_t kPromsgByte0 = 0xF0, kPromsgByte1 = 0xE0, kPromsgByte1Fixed = 0xFE;

bool Has(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

// The key's text when the chip database asks for message keys, else the literal.
std::string Localised(const CJorvInfo &context, const char *key, const char *literal) {
    return context.Folder().setting.UseLanguageXml ? context.MessageText(key) : literal;
}

// Sets pending action A only. 4-Wire disables the voltage list and puts it on choice 1; 5-Wire
// enables it and keeps its choice (-1). Chips without the WireMode role and other texts leave A as
// it was.
void WireRule(const CJorvInfo &context, const std::string &text, PENDING_ACTIONS &pending) {
    if (!context.Selection().chip->HasRole(ChipRole::WireMode)) return;
    if (text == "4-Wire") pending.a = {kVoltageCaption, false, 1};
    if (text == "5-Wire") pending.a = {kVoltageCaption, true, -1};
}

// A boot vector other than 0x0000 locks the IAP range row at choice 0 and, on chips that ask for
// it, the CRC16 row at choice 1. 0x0000 unlocks them and puts CRC16 back to choice 0. It
// overwrites action A, so it runs after the other rules and wins over them.
void BootVectorRule(const IC_INFO &chip, const OPTION_ROW &row, const std::string &text, PENDING_ACTIONS &pending) {
    if (!Has(row.szCaption, "BOOTV")) return;
    const bool crcToo = chip.sysCfg.nBOOTVAutoEnableOnChipCRC16 != 0;
    if (text != "0x0000") {
        pending.a = {kIapRangeCaption, false, 0};
        if (crcToo) pending.b = {kCrc16Caption, false, 1};
    } else {
        pending.a = {kIapRangeCaption, true, -1};
        if (crcToo) pending.b = {kCrc16Caption, true, 0};
    }
}

} // namespace

const FORCE_BIT *ForcingItem(const IC_INFO &chip, const OPTION_ROW &row) {
    // Items with an empty name are skipped because an empty string is found in every caption and
    // would match whatever row is asked about.
    for (const FORCE_BIT &item : chip.sysCfg.forceBits)
        if (item.nVisible == 0 && item.nOffFunction == 0 && !item.strName.empty() &&
            Has(row.szCaption, item.strName.c_str()))
            return &item;
    return nullptr;
}

bool RowStartsDisabled(const IC_INFO &chip, bool wdtConfigured, const OPTION_ROW &row) {
    const SYSCFG_INFO &s = chip.sysCfg;
    // Stands before the wdtConfigured exit, so ICE Mode rows are disabled in either case; the
    // rules after it count only while wdtConfigured is false.
    if (s.nICEMode4WireForceDisable && Has(row.szCaption, "ICE Mode")) return true;
    if (wdtConfigured) return false;
    for (const FORCE_BIT &item : s.forceBits)
        if (item.nOffFunction == 0 && !item.strName.empty() && Has(row.szCaption, item.strName.c_str())) return true;
    return (s.nPREADForceDisableShow && Has(row.szCaption, "PREAD")) ||
           (s.nFRCPSCForceDisableShow && Has(row.szCaption, "FRCPSC")) ||
           (s.nWDTForceDisable && Has(row.szCaption, "WDT"));
}

void ApplyRowRules(const CJorvInfo &context, const OPTION_ROW &row, const std::string &text, int value, bool changed,
                   PENDING_ACTIONS &pending, std::vector<std::string> &messages) {
    const IC_INFO &chip = *context.Selection().chip;
    const bool compatibleIap = chip.unCompatibleIAP != 0;
    if (!changed) {
        WireRule(context, text, pending);
        // At opening, a reserved IAP range disables CRC16 and an enabled CRC16 disables the IAP
        // range. The -1 leaves the other row's choice alone.
        if (!compatibleIap && Has(row.szCaption, kIapRangeCaption) && text != kNoReserve)
            pending.a = {kCrc16Caption, false, -1};
        if (!compatibleIap && Has(row.szCaption, kCrc16Caption) && text == "Enable")
            pending.a = {kIapRangeCaption, false, -1};
        BootVectorRule(chip, row, text, pending);
        return;
    }
    if (text == "MOVC Lock") {
        messages.push_back(Localised(context, "MOVCLock",
                                     "Setting \"MOVC Lock\" configuration may disable the \"MOVC\" instruction for "
                                     "[0000~01ffh] code area."));
    } else {
        WireRule(context, text, pending);
    }
    // After a change the coupling also works backwards: choosing "No reserve range" enables the
    // CRC16 row again.
    if (Has(row.szCaption, kIapRangeCaption) && !compatibleIap) pending.a = {kCrc16Caption, text == kNoReserve, -1};
    if (Has(row.szCaption, kCrc16Caption)) {
        if (text == "Enable") {
            if (!compatibleIap) pending.a = {kIapRangeCaption, false, -1};
            if (!chip.nCRC16EnableMsgSkip)
                messages.push_back(FormatChecked(context.MessageText("CodeRangeLimit_CRC16"),
                                                 {chip.unCrc16LoAddr, chip.unCrc16HiAddr}));
        } else if (text == "Disable" && !compatibleIap) {
            pending.a = {kIapRangeCaption, true, -1};
        }
    }
    BootVectorRule(chip, row, text, pending);
    // The warning is held back when the new value equals the chip's byOPT_ICE bits under this
    // row's mask, so going back to that setting is silent.
    if (Has(row.szCaption, "LVR") && !chip.sysCfg.nSkipLVRWarning &&
        value != (chip.byOPT_ICE[row.nByteIndex] & row.nMask)) {
        char key[32];
        // The shift binds tighter than &, so this takes bits 8 to 15 of the ID: 0x123456 gives
        // 0x34 and the key LVRWarning00034.
        std::snprintf(key, sizeof key, "LVRWarning%05X", chip.unCHIP_ID >> 8 & 0xFF);
        messages.push_back(context.MessageText(key));
    }
}

SMART_VALIDATION ValidateOptions(CJorvInfo &context, std::vector<SMART_ROW> &rows) {
    SMART_VALIDATION v;
    IC_INFO &chip = *context.Selection().chip;
    if (chip.unOptionCount == 0 || rows.empty() || !rows[0].hasList) return v;
    // The bytes must start from zero because the rows below only OR bits in; bits of an earlier
    // choice would otherwise survive.
    std::fill(std::begin(chip.byCfg), std::end(chip.byCfg), 0);
    const bool lvr1 = chip.HasRole(ChipRole::Lvr1);
    for (size_t r = 0; r < chip.unOptionCount && r < rows.size(); ++r) {
        const OPTION_ROW &row = chip.optionTable[r];
        const int b = row.nByteIndex;
        // A forced row ignores the list: value 1 at bit 3 ORs 0x08 into the item's byte, and the
        // row's selection entry stays 0.
        if (const FORCE_BIT *item = ForcingItem(chip, row)) {
            chip.byCfg[item->nByte] |=
                static_cast<uint8_t>(item->nValue << item->nBit) | chip.byOPT_MASK_O[item->nByte];
            continue;
        }
        SMART_ROW &shown = rows[r];
        if (!shown.hasList) continue;
        int k = shown.chosen;
        const std::string &t = shown.text;
        if (t == "Low Voltage Reset Disable") {
            v.messages.push_back(context.Folder().setting.UseLanguageXml
                                     ? context.MessageText(lvr1 ? "LVR1Enable" : "LVREnable")
                                     : (lvr1 ? "LVR1 must be Enable!!" : "LVR must be Enable!!"));
            // The refusal does not stop the loop; choice 0 replaces the refused one both in the
            // local copy used below and in the caller's row.
            k = 0;
            shown.chosen = 0;
        }
        // A 5V choice needs the 5-wire mode of the row before it; the rule needs that row's list.
        if (chip.nEnable4WireUse5V == 0 && t == "5V mode" && r > 0 && rows[r - 1].hasList &&
            rows[r - 1].text == "4-Wire") {
            const OPTION_ROW &previous = chip.optionTable[r - 1];
            v.messages.push_back(Localised(context, "Use5V5Wire_0013", "In 5V mode, must use 5-Wire!!"));
            // The previous row has already added its bits, and ORing cannot remove one, so 0x10 is
            // cleared here: 0x30 becomes 0x20 with a zero mask. The mask is ORed in again because
            // it may hold that bit.
            chip.byCfg[previous.nByteIndex] = static_cast<uint8_t>((chip.byCfg[previous.nByteIndex] & ~kFourWireBit) |
                                                                   chip.byOPT_MASK_O[previous.nByteIndex]);
            // Entry r belongs to row r - 1 and counts choices from 1, so 2 is the same choice as
            // chosen = 1.
            v.selections[r] = 2;
            rows[r - 1].chosen = 1;
        }
        if (context.Selection().switches.wdtEnabled && chip.sysCfg.nWDTForceDisable && t == kWdtChoice) v.askWdt = true;
        // Entries are shifted by one row and one choice: row 3 with choice 2 stores 3 in entry 4.
        v.selections[r + 1] = k + 1;
        // A negative choice or one past the table has no value to read, so it adds no bits.
        if (k >= 0 && k < kOptionValuesPerRow)
            chip.byCfg[b] |= static_cast<uint8_t>(row.nValue[k]) | chip.byOPT_MASK_O[b];
    }
    v.accepted = true;
    return v;
}

void AcceptOptions(CJorvInfo &context, SMART_VALIDATION &v) {
    IC_INFO &chip = *context.Selection().chip;
    std::copy(std::begin(v.selections), std::end(v.selections), chip.nOptSel);
    ApplyConfigBytes(chip.byCfg, kConfigByteCount, chip, chip.byOPT_MASK_A, chip.byOPT_MASK_O, kConfigBufferMode);
    if (chip.HasRole(ChipRole::ProgramMemorySelect) && chip.byCfg[0] == kPromsgByte0 && chip.byCfg[1] == kPromsgByte1) {
        v.messages.push_back("Important note : \nAuto change select to \"PROMSG : 16K/8K 1st\". ");
        chip.byCfg[1] = kPromsgByte1Fixed;
        // Entry 2 is row 1's, set to its first choice to match the changed byte.
        chip.nOptSel[2] = 1;
    }
}
