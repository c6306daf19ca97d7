// The system-configuration rules: bits that are forced before the configuration bytes reach the
// chip, and the watchdog, CRC and MOVC-lock switches they find.
#include "chipdb/system_config.h"

#include <cstring>

#include "chipdb/chip_families.h"
#include "chipdb/driver_folder.h"
#include "chipdb/ic_info.h"

namespace {

// One set bit of the mask is enough: with mask 0x30, a byte of 0x10 counts as set.
bool BitsSet(const uint8_t *bytes, const SYSCFG_NODE &n) { return (bytes[n.nLocation] & n.byEnableValue) != 0; }

// The node's bits switched to their off pattern.
void SwitchOff(uint8_t *bytes, const SYSCFG_NODE &n) {
    // Bits outside the mask are kept: byte 0xF5 with mask 0x30 and off pattern 0x10 becomes 0xC5,
    // then 0xD5.
    bytes[n.nLocation] = static_cast<uint8_t>((bytes[n.nLocation] & ~n.byEnableValue) | n.byDisableValue);
}

} // namespace

// Works on byCfg in place and in a fixed order: the named nodes first, then the forced bits, then
// the flags read from the result. A missing WDTE, ICEMode or ATDK node that the rules need ends it
// with a notice and false; changes made up to that point stay, and the later steps, forced bits
// included, are not done.
bool IC_INFO::SystemConfigParser(bool atkEnabled, CHIP_SWITCHES &switches, Notices &notices) {
    SYSCFG_NODE node;
    if (sysCfg.nNoUseWDT == 0) {
        if (!sysCfg.FindNode("WDTE", node)) {
            notices.push_back("Failed to Load WDTE Disable Info");
            return false;
        }
        if (BitsSet(byCfg, node)) {
            switches.wdtEnabled = true;
            // A node with bIce2 has a second off pattern that is not zero within the mask. With
            // mask 0x30 and byDisableValue2 0x20, a byte of 0x10 means the watchdog is on, while
            // 0x20 means it is off and the second set of default bytes is taken.
            if (node.bIce2 && (byCfg[node.nLocation] & node.byEnableValue) == node.byDisableValue2) {
                switches.wdtEnabled = false;
                switches.secondIceDefaults = true;
                std::memcpy(byOPT_ICE, node.byIce2Cfg, kConfigByteCount);
            }
        }
        // The flag lives in the caller's switches, so parsing again with the same object does not
        // repeat the note.
        if (switches.wdtEnabled && sysCfg.nWDTForceDisable == 1 && !switches.wdtDisableNoteShown) {
            notices.push_back(folder ? folder->MessageText("WDTEDisable") : "");
            switches.wdtDisableNoteShown = true;
        }
        // Comes after the note, which therefore still reports the watchdog as it was configured,
        // before its bits are switched off here.
        if (sysCfg.nNewIC != 0) {
            switches.wdtEnabled = false;
            SwitchOff(byCfg, node);
        }
    }
    if (sysCfg.nICEMode4WireForceDisable == 1) {
        if (!sysCfg.FindNode("ICEMode", node)) {
            notices.push_back("Failed to Load ICEMode Info");
            return false;
        }
        if (BitsSet(byCfg, node)) {
            std::string text = "After this version,we will force ICE Mode to use 5-wire.";
            if (folder && folder->setting.UseLanguageXml)
                folder->messages.GetMessageText("ICEMode4WireForceDisable", text);
            notices.push_back(text);
        }
        SwitchOff(byCfg, node);
    }
    // These two nodes are optional: when one is missing its rule is passed over, with no notice
    // and no failure.
    if (sysCfg.nPREADForceEnable == 1 && sysCfg.FindNode("PREAD", node)) byCfg[node.nLocation] |= node.byEnableValue;
    if (sysCfg.nFRCPSCForceDiv1 == 1 && sysCfg.FindNode("FRCPSC", node)) SwitchOff(byCfg, node);
    if (sysCfg.nShowATKDisable != 0) {
        if (!sysCfg.FindNode("ATDK", node)) {
            notices.push_back("Failed to Load ATK Disable Info");
            return false;
        }
        uint8_t m = static_cast<uint8_t>(1u << node.nStartBit);
        int i = node.nLocation;
        // The project's ATK setting (SYSCFG_ATK_ENABLE): clear sets the ATK-disable bit, set clears it.
        bool set = !atkEnabled;
        auto apply = [&](uint8_t &b) { b = set ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m); };
        apply(byCfg[i]);
        apply(byOPT_HEX_A[i]);
        // The checksum and flash copies of the byte follow only when the option file asks for it;
        // byCfg and byOPT_HEX_A change in either case.
        if (sysCfg.nIsChangeCheckSum != 0) apply(byOPT_CKS_A[i]);
        if (sysCfg.nIsChangeFlash != 0) apply(byOPT_ICE_A[i]);
        // The selection list holds choice numbers by row (entry row + 1), so the rows on the
        // changed byte take their choices from it; storing the byte itself into entry i would
        // hand row i - 1 a choice number it does not have.
        DecodeByteSelections(i, byCfg[i], nOptSel);
    }
    // Runs after the node rules, so a forced bit overrides what they set, and the last entry for a
    // bit wins. With nBit 3, a positive nValue sets 0x08, zero clears it and a negative one leaves
    // it alone. Entries with a positive nOffFunction are skipped.
    for (const FORCE_BIT &f : sysCfg.forceBits) {
        if (f.nOffFunction > 0) continue;
        uint8_t m = static_cast<uint8_t>(1u << f.nBit);
        if (f.nValue > 0)
            byCfg[f.nByte] |= m;
        else if (f.nValue == 0)
            byCfg[f.nByte] &= static_cast<uint8_t>(~m);
    }
    // Read after the forced bits, so the switch matches the final byte. With the setting off, the
    // switch keeps the value it had.
    if (folder && folder->setting.OnChipCRC16)
        switches.onChipCrc16 = sysCfg.FindNode("On Chip CRC16", node) && BitsSet(byCfg, node);
    byExtCfg[0] = CfgByteAt(unOptByteCount);
    byExtCfg[1] = CfgByteAt(unOptByteCount + 1);
    bLowVDDRead = byExtCfg[1] & 0x01;
    // The || binds before the ?:, so either bit 0x10 of the first extra byte or the chip's role
    // turns both delay flags on.
    bDelayMode = bDelayMode2 = (byExtCfg[0] & 0x10) || HasRole(ChipRole::DelayMode) ? 1 : 0;
    if (HasRole(ChipRole::WordWrite)) bWriteWord = 1;
    // Needs the watchdog step above, which is where secondIceDefaults gets set.
    UpdateWdtChoiceValues(switches.secondIceDefaults);
    return true;
}

// False means only that the option table is empty. A missing WDTE node leaves the local node at
// its defaults, where bIce2 is 0, so the method returns true with the table untouched.
bool IC_INFO::UpdateWdtChoiceValues(bool secondIceDefaults) {
    if (unOptionCount == 0) return false;
    SYSCFG_NODE node;
    sysCfg.FindNode("WDTE", node);
    if (!node.bIce2 || !secondIceDefaults) return true;
    for (size_t r = 0; r < unOptionCount; ++r) {
        OPTION_ROW &row = optionTable[r];
        if (row.szCaption.find("WDT") == std::string::npos) continue;
        // Bounded by both sizes, since choices can grow while nValue is a fixed array.
        for (size_t j = 0; j < row.choices.size() && j < static_cast<size_t>(kOptionValuesPerRow); ++j)
            if (row.choices[j] == "Set SFR 0xF7 to enable/disable WDT") row.nValue[j] = node.byDisableValue2;
    }
    return true;
}

// Applies the parser's watchdog test to a caller's buffer without changing it. With mask 0x30 and
// byDisableValue2 0x20 on a bIce2 node, 0x10 gives true, while 0x00 and 0x20 give false. A missing
// node adds a notice and counts as off.
bool IC_INFO::IsWdtEnabled(const uint8_t *bytes, Notices &notices) const {
    if (sysCfg.nNoUseWDT == 1) return false;
    SYSCFG_NODE node;
    if (!sysCfg.FindNode("WDTE", node)) {
        notices.push_back("Failed to Load WDTE Disable Info");
        return false;
    }
    uint8_t v = bytes[node.nLocation] & node.byEnableValue;
    if (v == 0) return false;
    return !(node.bIce2 && v == node.byDisableValue2);
}

// Clears the node's whole mask and does not write byDisableValue as SwitchOff does; without the
// node the bytes stay as they are.
void IC_INFO::ClearMovcLockBits(uint8_t *bytes) const {
    SYSCFG_NODE node;
    if (sysCfg.FindNode("MVCLOCK", node)) bytes[node.nLocation] &= static_cast<uint8_t>(~node.byEnableValue);
}

// Refreshes the switches from the current byCfg. Without a folder, or with the CRC setting off,
// neither the switches nor the CRC start address change.
void IC_INFO::ReadCrcAndMovcFlags(CHIP_SWITCHES &switches) {
    if (!folder || !folder->setting.OnChipCRC16) return;
    SYSCFG_NODE node;
    switches.onChipCrc16 = sysCfg.FindNode("On Chip CRC16", node) && BitsSet(byCfg, node);
    switches.movcLocked = sysCfg.FindNode("MVCLOCK", node) && BitsSet(byCfg, node);
    // The start address follows the lock: the configured one while locked, 0 otherwise. Other
    // records keep theirs.
    if (unUseMovecUnlock != 0) unCRC16StartAddr = switches.movcLocked ? unCRC16StartAddrCfg : 0;
}
