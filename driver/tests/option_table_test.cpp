// The option table and the configuration-word rules.
#include <gtest/gtest.h>

#include "tests/driver_test_support.h"

namespace {

class OptionTableTest : public ::testing::Test {
  protected:
    IC_INFO &Load(ChipText t) {
        dir.Write("chip.tin", t.Text());
        EXPECT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
        return f.global;
    }
    std::string Line(const IC_INFO &c, int row) {
        std::string out;
        c.FormatOptionLine(row, out);
        return out;
    }
    testsupport::TempDir dir;
    ContextFixture f;
};

TEST_F(OptionTableTest, CaptionsAreNumberedFromTwoRowsOn) {
    EXPECT_EQ(Load(ChipText()).optionTable[0].szCaption, "Oscillator");
    IC_INFO &c = Load(ChipText()
                          .Set("[MENU]", "Oscillator\nICE Mode\nAddress range of IAP\n.end\nnot a caption")
                          .Set("[ITEM]", "A\x01"
                                         "B\nC\x01"
                                         "D\nE\x01"
                                         "F")
                          .Set("[DIPSWITCH]", "00 01 00 01\n00 02 00 02\n00 04 00 04"));
    EXPECT_EQ(c.unOptionCount, 3u);
    EXPECT_EQ(c.optionTable[0].szCaption, "01. Oscillator");
    EXPECT_EQ(c.optionTable[1].szCaption, "02. ICE Mode");
    EXPECT_EQ(c.optionTable[2].szCaption, "03. Address range of IAP");
    EXPECT_EQ(c.optionTable[2].nCaptionLen, 24);
    EXPECT_EQ(c.optionTable[3].szCaption, "");
    EXPECT_EQ(c.bHasIceModeOption, 1);
    EXPECT_EQ(c.bHasIapRangeOption, 1);
}

TEST_F(OptionTableTest, FirstSelections) {
    f.global.nOptSel[3] = 7;
    IC_INFO &c = Load(ChipText()
                          .Set("[MENU]", "Aa\nBb\nCc\n.")
                          .Set("[ITEM]", "a\x01"
                                         "b\nc\x01"
                                         "d\ne\x01"
                                         "f")
                          .Set("[DIPSWITCH]", "00 01 00 01\n00 02 00 02\n00 04 00 04")
                          .Set("[FIRST]", "2A0"));
    EXPECT_EQ(c.nOptSel[1], 2);
    EXPECT_EQ(c.nOptSel[2], 10);
    EXPECT_EQ(c.nOptSel[3], 7); // '0' keeps the selection
}

TEST_F(OptionTableTest, DecodingBytesIntoChoices) {
    IC_INFO &c = Load(ChipText()
                          .Set("[MENU]", "Clock\nWhole byte\nSkipped\n.")
                          .Set("[ITEM]", "c0\x01"
                                         "c1\x01"
                                         "c2\x01"
                                         "c3\nw0\x01"
                                         "w1\ns0")
                          .Set("[DIPSWITCH]", "0 03 00 01 02 03\n01 FF 00 5A\nSW 00 00"));
    EXPECT_EQ(c.optionTable[0].nMask, 3);
    EXPECT_EQ(c.optionTable[2].nMask, -1); // the "SW" line takes the row's place and leaves it
    uint8_t bytes[8] = {0x06, 0x5A, 0x77, 0, 0, 0, 0, 0};
    int32_t sel[64] = {};
    EXPECT_EQ(c.DecodeOptionSelections(bytes, sel), 1);
    EXPECT_EQ(sel[1], 3); // 0x06 AND 0x03 = 2: the third choice
    EXPECT_EQ(sel[2], 2);
    EXPECT_EQ(sel[3], 0); // mask -1 over byte 0: 0x06 is no value of the row
    // Bits no row covers are cleared; the mask -1 row covers the whole of byte 0.
    EXPECT_EQ(bytes[0], 0x06);
    EXPECT_EQ(bytes[1], 0x5A);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(c.DecodeOptionSelections(nullptr, sel), -1);
}

TEST_F(OptionTableTest, FormattingRows) {
    IC_INFO &c = Load(ChipText()
                          .Set("[MENU]", "Clock\nEmpty\n.")
                          .Set("[ITEM]", "IRC\x01"
                                         "Crystal\x01"
                                         "External\n")
                          .Set("[DIPSWITCH]", "00 03 00 01 02\n00 04 00 04")
                          .Set("[OPT_MASK_A]", "FF FF")
                          .Set("[OPT_MASK_O]", "00 00"));
    struct Case {
        uint8_t byte0;
        std::string clock;
    } cases[] = {{0x00, "01. Clock:IRC\r\n"}, {0x02, "01. Clock:External\r\n"}, {0x03, "01. Clock:External\r\n"}};
    for (const Case &k : cases) {
        c.byCfg[0] = k.byte0;
        EXPECT_EQ(Line(c, 0), k.clock) << int(k.byte0);
    }
    EXPECT_EQ(Line(c, 1), "02. Empty\r\n"); // a row without choices: its caption alone
    EXPECT_EQ(Line(c, 2), "");
}

TEST_F(OptionTableTest, ImageModeAndInvertedChecksumBytes) {
    IC_INFO &c = Load(ChipText());
    c.byCfg[0] = 0x5A;
    c.byCfg[1] = 0x33;
    const uint8_t andMask[8] = {0xF0, 0xFF}, orMask[8] = {0x00, 0x01};
    std::vector<uint8_t> image(0x4000, 0xEE);
    ApplyConfigBytes(image.data(), image.size(), c, andMask, orMask, kConfigImageMode);
    EXPECT_EQ(image[0x3FFE], 0x50);
    EXPECT_EQ(image[0x3FFF], 0x33);
    c.nRomInfoEnable = 1;
    c.unConfigWordChecksumInvert = 1;
    ApplyConfigBytes(image.data(), image.size(), c, andMask, orMask, kConfigImageMode);
    EXPECT_EQ(image[0x3FFE], 0x5F); // the masked-out bits read as 1
    uint8_t buffer[8] = {};
    ApplyConfigBytes(buffer, 8, c, andMask, orMask, kConfigBufferMode);
    EXPECT_EQ(buffer[0], 0x50);
    image[0x3FFE] = 0x12;
    LoadConfigFromImage(image.data(), image.size(), c, kConfigImageMode);
    EXPECT_EQ(c.byCfg[0], 0x12);
}

TEST_F(OptionTableTest, RowsFoundByCaption) {
    IC_INFO &c = Load(ChipText()
                          .Set("[MENU]", "IAP data reserve range\nBOOTV\nAddress range of IAP\n.")
                          .Set("[ITEM]", "None\x01"
                                         "Area (3C00~3DFF)\x01"
                                         "Broken (3C00 3DFF)\n0000\x01"
                                         "3800\nx\x01"
                                         "y")
                          .Set("[DIPSWITCH]", "00 03 00 01 02\n00 08 00 08\n02 0F 00 01")
                          .Set("[OPT_SIZE]", "03")
                          .Set("[IAPADDR]", "02"));
    struct Case {
        int iapChoice, bootChoice;
        uint32_t start, end, bootVector;
        uint8_t hasBoot;
    } cases[] = {
        {2, 2, 0x3C00, 0x3DFF, 0x3800, 1},
        {3, 1, 0, 0, 0, 0}, // a choice without '~' gives 0, 0
        {9, 5, 0, 0, 0, 0}, // selections beyond the choices count as none
    };
    for (const Case &k : cases) {
        c.nOptSel[1] = k.iapChoice;
        c.nOptSel[2] = k.bootChoice;
        c.ParseIapReserveRange();
        c.ParseBootVector();
        EXPECT_EQ(c.unIapReserveStart, k.start) << k.iapChoice;
        EXPECT_EQ(c.unIapReserveEnd, k.end) << k.iapChoice;
        EXPECT_EQ(c.unBootVector, k.bootVector) << k.bootChoice;
        EXPECT_EQ(c.bBootVector, k.hasBoot) << k.bootChoice;
    }
    EXPECT_EQ(c.bHasIapReserveRange, 1);
    std::string text;
    c.GetIapRangeText(0x21, text);
    EXPECT_EQ(text, "Area (3C00~3DFF)");
    c.SetIapConfigByte(0x1F);
    EXPECT_EQ(c.byCfg[2], 0x1F);
    c.unOptByteCount = 8; // beyond the eighth byte: nothing is written
    c.SetIapConfigByte(0x2F);
    EXPECT_EQ(c.CfgByteAt(8), 0);
}

TEST_F(OptionTableTest, BytesAsText) {
    IC_INFO &c = Load(ChipText());
    const uint8_t bytes[8] = {0x0A, 0xF3, 0x77};
    std::string text;
    c.BytesToHexText(text, bytes);
    EXPECT_EQ(text, "0A F3 ");
    uint8_t back[8] = {};
    c.HexTextToBytes("1f 2E 3", back);
    EXPECT_EQ(back[0], 0x1F);
    EXPECT_EQ(back[1], 0x2E);
    EXPECT_EQ(back[2], 0x03);
    uint8_t untouched[8] = {9};
    c.HexTextToBytes("1", untouched);
    EXPECT_EQ(untouched[0], 9);
}

TEST_F(OptionTableTest, ChipNotes) {
    f.ctx.Folder().setting.families.entries = {{ChipRole::DelayMode, 0x36B100},
                                               {ChipRole::FrequencySuggestion, 0x36B3B0},
                                               {ChipRole::ProgramMemorySelect, 0x36D600}};
    IC_INFO &c = Load(ChipText().Set("[W_IRCF]", "00"));
    struct Case {
        uint32_t id;
        bool warned;
        bool expected;
    } cases[] = {
        {0x36B1A0, true, false}, // delay-mode family
        {0x36B3B0, true, false}, // one of the suggestion IDs
        {0x36B3C0, true, true},  // not listed, no delay-mode family
        {0x36B1A0, false, true}, // no warning colour shown
        {0x3616A0, true, true},
    };
    for (const Case &k : cases) {
        c.unCHIP_ID = k.id;
        Notices notices;
        EXPECT_EQ(c.CheckFrequencySuggestion(k.warned, notices), k.expected) << std::hex << k.id;
        EXPECT_EQ(notices.size(), k.expected ? 0u : 1u);
    }
    c.unCHIP_ID = 0x36D601;
    c.byCfg[0] = 0xF0;
    c.byCfg[1] = 0xE0;
    Notices notices;
    EXPECT_FALSE(c.CheckPromsgNote(notices));
    EXPECT_EQ(notices.size(), 1u);
    c.byCfg[1] = 0xE1;
    EXPECT_TRUE(c.CheckPromsgNote(notices));
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace
