// The system-configuration rules.
#include <gtest/gtest.h>

#include "tests/driver_test_support.h"

namespace {

// Location is the index into byCfg, and both values are hex text already in place within that
// byte, not shifted by StartBit: a switch at bit 7 is written as 80, not 1. The extra text goes
// inside the node, before its closing tag.
std::string Node(const std::string &name, int location, int startBit, const std::string &enable,
                 const std::string &disable, const std::string &extra = "") {
    return "<Node><Name>" + name + "</Name><Location>" + std::to_string(location) + "</Location><StartBit>" +
           std::to_string(startBit) + "</StartBit><Enable_Value>" + enable + "</Enable_Value><Disable_Value>" +
           disable + "</Disable_Value>" + extra + "</Node>";
}

// Each test writes a small chip file, loads it, sets configuration bytes by hand, runs the rules
// through f.ctx and then checks the bytes, switches and messages. The context and the sink last
// for the whole test, so loops over cases must reset whatever they compare.
class SystemConfigTest : public ::testing::Test {
  protected:
    // The result is always a reference to f.global, so a second Load in a test refills the object
    // that earlier references still name. Bytes a case needs are set after the call. The more text
    // goes beside the SystemConfig element, not into it.
    IC_INFO &Load(const std::string &systemConfig, const std::string &more = "") {
        ChipText t;
        t.xml = "<SystemConfig>" + systemConfig + "</SystemConfig>" + more;
        // The \x01 bytes part the row's three choices. A \x escape takes every hex digit that
        // follows it, so a choice starting with a digit or with A to F would need the literal
        // split at that point.
        t.Set("[OPT_SIZE]", "02")
            .Set("[MENU]", "Watchdog\n.")
            .Set("[ITEM]", "Off\x01On\x01Set SFR 0xF7 to enable/disable WDT");
        // The second and third choices share the value 80, so a choice read back from the byte can
        // only be told as the first of them; ForcedBitsAndAtk counts on this.
        t.Set("[DIPSWITCH]", "01 80 00 80 80");
        dir.Write("chip.tin", t.Text());
        EXPECT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
        return f.global;
    }
    testsupport::TempDir dir;
    ContextFixture f;
};

TEST_F(SystemConfigTest, WatchdogNode) {
    struct Case {
        const char *newIc;
        uint8_t byte1, expectedByte1;
        // Only newIC 1 changes the byte: 0xC3 loses bit 7 and becomes 0x43. With newIC 0 the byte
        // stays and the switch follows its bit 7.
        bool enabled;
    } cases[] = {{"0", 0xC3, 0xC3, true}, {"1", 0xC3, 0x43, false}, {"0", 0x43, 0x43, false}};
    for (const Case &k : cases) {
        IC_INFO &c = Load(std::string("<WDTForceDisable newIC=\"") + k.newIc + "\">1</WDTForceDisable>" +
                          Node("WDTE", 1, 7, "80", "00"));
        // Starts at false so that the true expected in the first case has to come from the rules.
        f.ctx.Selection().switches.wdtEnabled = false;
        c.byCfg[1] = k.byte1;
        EXPECT_TRUE(f.ctx.RunSystemConfig(c));
        EXPECT_EQ(c.byCfg[1], k.expectedByte1) << k.newIc;
        EXPECT_EQ(f.ctx.Selection().switches.wdtEnabled, k.enabled) << k.newIc;
    }
    // "WDTEDisable" was shown once, for the first case only (the switch stays set once shown).
    EXPECT_EQ(f.sink.messages.size(), 1u);
    EXPECT_TRUE(f.ctx.Selection().switches.wdtDisableNoteShown);
}

TEST_F(SystemConfigTest, SecondIceDefaults) {
    // Enable_Value and Disable_Value2 are both 80, so a byte of 0x80 fits either; the result
    // expected here is disabled. The OPT_ICE2 texts are hex: 12 becomes 0x12.
    IC_INFO &c = Load(Node("WDTE", 1, 7, "80", "00",
                           "<Disable_Value2>80</Disable_Value2><OPT_ICE2_Byte1 enable=\"1\">12</OPT_ICE2_Byte1>"
                           "<OPT_ICE2_Byte2>34</OPT_ICE2_Byte2>"));
    c.byCfg[1] = 0x80;
    EXPECT_TRUE(f.ctx.RunSystemConfig(c));
    EXPECT_FALSE(f.ctx.Selection().switches.wdtEnabled);
    EXPECT_TRUE(f.ctx.Selection().switches.secondIceDefaults);
    EXPECT_EQ(c.byOPT_ICE[0], 0x12);
    EXPECT_EQ(c.byOPT_ICE[1], 0x34);
    EXPECT_EQ(c.optionTable[0].nValue[2], 0x80); // the "Set SFR 0xF7" choice takes Disable_Value2
    // IsWdtEnabled judges the bytes handed to it, not byCfg, and must reach the same answer
    // without a notice.
    uint8_t bytes[2] = {0, 0x80};
    Notices notices;
    EXPECT_FALSE(c.IsWdtEnabled(bytes, notices));
    EXPECT_TRUE(notices.empty());
}

TEST_F(SystemConfigTest, MissingNodesStopTheRules) {
    struct Case {
        const char *name;
        // NoUseWDT gets a case past the watchdog rule without a WDTE node, so the run reaches the
        // rule whose node is absent.
        std::string systemConfig;
        std::string message;
    } cases[] = {
        {"no WDTE", "", "Failed to Load WDTE Disable Info"},
        {"no ICEMode", "<NoUseWDT>1</NoUseWDT><ICEMode4WireForceDisable>1</ICEMode4WireForceDisable>",
         "Failed to Load ICEMode Info"},
        {"no ATDK", "<NoUseWDT>1</NoUseWDT><ShowATKDisable>1</ShowATKDisable>", "Failed to Load ATK Disable Info"},
    };
    for (const Case &k : cases) {
        // This forced bit would turn byte 0 into 1, so a byte still at 0 proves that the run
        // stopped before it.
        IC_INFO &c = Load(k.systemConfig + "<ForceBit><Item byte=\"0\" bit=\"0\" value=\"1\"/></ForceBit>");
        c.byCfg[0] = 0;
        f.sink.messages.clear();
        EXPECT_FALSE(f.ctx.RunSystemConfig(c)) << k.name;
        EXPECT_EQ(f.sink.messages, std::vector<std::string>{k.message}) << k.name;
        EXPECT_EQ(c.byCfg[0], 0) << k.name << ": the later rules are not applied";
    }
    IC_INFO &c = Load("<NoUseWDT>1</NoUseWDT>");
    EXPECT_TRUE(f.ctx.RunSystemConfig(c));
    uint8_t bytes[2] = {0xFF, 0xFF};
    Notices notices;
    EXPECT_FALSE(c.IsWdtEnabled(bytes, notices));
}

TEST_F(SystemConfigTest, IceModeIsForcedToFiveWire) {
    const std::string sc = "<NoUseWDT>1</NoUseWDT><ICEMode4WireForceDisable>1</ICEMode4WireForceDisable>" +
                           Node("ICEMode", 0, 5, "30", "10");
    struct Case {
        uint8_t byte0, expected;
        // The field is the two bits 0x30, and the other bits survive: 0x0F becomes 0x1F. The
        // message depends on the old field being non-zero, so 0x10 gives one although the byte
        // does not change, while 0x00 is changed silently.
        size_t messages;
    } cases[] = {{0x20, 0x10, 1}, {0x10, 0x10, 1}, {0x00, 0x10, 0}, {0x0F, 0x1F, 0}};
    for (const Case &k : cases) {
        IC_INFO &c = Load(sc);
        f.ctx.Folder().setting.UseLanguageXml = 0;
        c.byCfg[0] = k.byte0;
        f.sink.messages.clear();
        EXPECT_TRUE(f.ctx.RunSystemConfig(c));
        EXPECT_EQ(c.byCfg[0], k.expected) << int(k.byte0);
        EXPECT_EQ(f.sink.messages.size(), k.messages) << int(k.byte0);
        if (k.messages) {
            EXPECT_EQ(f.sink.messages[0], "After this version,we will force ICE Mode to use 5-wire.");
        }
    }
}

TEST_F(SystemConfigTest, ForcedBitsAndAtk) {
    const std::string sc = "<NoUseWDT>1</NoUseWDT><PREADForceEnable>1</PREADForceEnable>"
                           "<FRCPSCForceDiv1>1</FRCPSCForceDiv1>"
                           "<ShowATKDisable IsChangeCheckSum=\"1\" IsChangeFlash=\"0\">1</ShowATKDisable>" +
                           Node("PREAD", 0, 7, "80", "00") + Node("FRCPSC", 0, 4, "30", "10") +
                           Node("ATDK", 1, 2, "04", "00") +
                           "<ForceBit><Item byte=\"0\" bit=\"0\" value=\"1\" name=\"A\"/>"
                           "<Item bit=\"1\" value=\"0\" name=\"B\"/>"  // byte 0 kept from the item before
                           "<Item bit=\"2\" value=\"-1\" name=\"C\"/>" // negative: left alone
                           "<Item bit=\"3\" value=\"1\" offfunction=\"1\" name=\"D\"/>" // switched off
                           "</ForceBit>";
    for (bool atkSetting : {false, true}) {
        IC_INFO &c = Load(sc);
        f.ctx.Project().settings.SYSCFG_ATK_ENABLE = atkSetting;
        // The running value is 0x26, 0xA6, 0x96, 0x97, 0x95. Bit 3 starts clear so that applying D
        // by mistake would show.
        c.byCfg[0] = 0x26;
        c.byCfg[1] = 0xF0;
        c.byOPT_HEX_A[1] = 0xF0;
        c.byOPT_CKS_A[1] = 0xF0;
        c.byOPT_ICE_A[1] = 0xF0;
        // nOptSel counts rows and choices from 1, while optionTable counts from 0: this is the row
        // SecondIceDefaults reads as optionTable[0]. Starting at the third choice means the 2
        // expected below must come from the byte.
        c.nOptSel[1] = 3; // the watchdog row, on the ATK byte
        EXPECT_TRUE(f.ctx.RunSystemConfig(c));
        // 0x26: PREAD sets 0x80, FRCPSC 0x20 -> 0x10, A sets bit 0, B clears bit 1, C and D change nothing.
        EXPECT_EQ(c.byCfg[0], 0x95);
        // The setting runs opposite to the node's value names: false puts in Enable_Value 04,
        // giving 0xF4, and true ends with that bit clear. Only the false pass can therefore show
        // which copies were changed.
        uint8_t atk = atkSetting ? 0xF0 : 0xF4;
        EXPECT_EQ(c.byCfg[1], atk);
        EXPECT_EQ(c.byOPT_HEX_A[1], atk);
        EXPECT_EQ(c.byOPT_CKS_A[1], atk);
        EXPECT_EQ(c.byOPT_ICE_A[1], 0xF0); // IsChangeFlash 0
        // The rows on the ATK byte take their choice from it: 0x80 under the watchdog's mask is its
        // second choice "On" (the first of the two choices of that value).
        EXPECT_EQ(c.nOptSel[1], 2);
    }
}

TEST_F(SystemConfigTest, ExtendedBytesAndFamilies) {
    f.ctx.Folder().setting.families.entries = {{ChipRole::DelayMode, 0x36B100}, {ChipRole::WordWrite, 0x36C800}};
    IC_INFO &c = Load("<NoUseWDT>1</NoUseWDT>");
    // The extended bytes start right after the option bytes, so with a count of 2 byCfg[2] lands
    // in byExtCfg[0].
    c.unOptByteCount = 2;
    c.byCfg[2] = 0x10;
    c.byCfg[3] = 0x01;
    EXPECT_TRUE(f.ctx.RunSystemConfig(c));
    EXPECT_EQ(c.byExtCfg[0], 0x10);
    EXPECT_EQ(c.bLowVDDRead, 1);
    EXPECT_EQ(c.bDelayMode, 1);
    EXPECT_EQ(c.bDelayMode2, 1);

    IC_INFO &d = Load("<NoUseWDT>1</NoUseWDT>");
    d.unOptByteCount = 8;   // beyond the eighth byte: read as 0
    // The low byte of the ID does not count in the match: 0x36B1A5 belongs to the family entered
    // as 0x36B100.
    d.unCHIP_ID = 0x36B1A5; // delay-mode family
    EXPECT_TRUE(f.ctx.RunSystemConfig(d));
    EXPECT_EQ(d.byExtCfg[0], 0);
    EXPECT_EQ(d.byExtCfg[1], 0);
    EXPECT_EQ(d.bDelayMode, 1);
    d.unCHIP_ID = 0x36C8A0; // word-write family
    EXPECT_TRUE(f.ctx.RunSystemConfig(d));
    EXPECT_EQ(d.bWriteWord, 1);
}

TEST_F(SystemConfigTest, CrcAndMovcSwitches) {
    IC_INFO &c =
        Load("<NoUseWDT>1</NoUseWDT>" + Node("On Chip CRC16", 1, 6, "40", "00") + Node("MVCLOCK", 0, 7, "80", "00"),
             "<OnChipCRC16><StartAddr>100</StartAddr><EndAddr>3F00</EndAddr><UseMovecUnlock>1</UseMovecUnlock></"
             "OnChipCRC16>");
    f.ctx.Folder().setting.OnChipCRC16 = 1;
    c.byCfg[0] = 0x80;
    c.byCfg[1] = 0x40;
    c.ReadCrcAndMovcFlags(f.ctx.Selection().switches);
    EXPECT_TRUE(f.ctx.Selection().switches.onChipCrc16);
    EXPECT_TRUE(f.ctx.Selection().switches.movcLocked);
    EXPECT_EQ(c.unCRC16StartAddr, 0x100u);
    c.byCfg[0] = 0x00;
    // The CRC bit in byte 1 is still set; only the MOVC lock has gone. With UseMovecUnlock at 1
    // the unlocked chip gets start address 0 instead of the file's 100 hex.
    c.ReadCrcAndMovcFlags(f.ctx.Selection().switches);
    EXPECT_FALSE(f.ctx.Selection().switches.movcLocked);
    EXPECT_EQ(c.unCRC16StartAddr, 0u);
    uint8_t bytes[2] = {0xFF, 0xFF};
    // Works on the caller's buffer and takes out just the MVCLOCK bit: 0xFF without 0x80 is 0x7F.
    c.ClearMovcLockBits(bytes);
    EXPECT_EQ(bytes[0], 0x7F);
    f.ctx.Folder().setting.OnChipCRC16 = 0; // the setting off: the switches stay as they are
    // Clearing the CRC bit would switch onChipCrc16 off if the byte were read, so the true below
    // shows it was not.
    c.byCfg[1] = 0;
    c.ReadCrcAndMovcFlags(f.ctx.Selection().switches);
    EXPECT_TRUE(f.ctx.Selection().switches.onChipCrc16);
}

} // namespace
