// The general page's option list without a window: listed rows, option numbers, the summary file
// and the option description file.
#include <gtest/gtest.h>

#include "dialogs/core/option_list.h"
#include "tests/driver_test_support.h"

namespace {

class OptionListTest : public ::testing::Test {
  protected:
    // Three rows: a caption with XML's special characters, an LVR row over bits 7-6 of byte 1, and
    // a row hidden by an invisible ForceBit item.
    IC_INFO &Load() {
        ChipText t;
        t.Set("[MENU]", "Clock & <fast> (0:1-0)\nLVR (1:7-6)\nHIDEME (0:2)\n.")
            .Set("[ITEM]", "A<B\x01"
                           "C\nL0\x01L1\x01L2\x01L3\nh0\x01h1")
            .Set("[DIPSWITCH]", "00 03 00 01\n01 C0 00 40 80 C0\n00 04 00 04");
        t.xml = "<SystemConfig><ForceBit><Item byte=\"0\" bit=\"2\" value=\"1\" offfunction=\"0\" visible=\"0\" "
                "name=\"HIDEME\"/></ForceBit></SystemConfig>\n";
        dir.Write("chip.tin", t.Text());
        EXPECT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
        return f.global;
    }
    testsupport::TempDir dir;
    ContextFixture f;
};

TEST_F(OptionListTest, HiddenRowsAreLeftOutOfTheListAndTheSummary) {
    IC_INFO &c = Load();
    ASSERT_EQ(c.unOptionCount, 3u);
    std::fill(std::begin(c.byCfg), std::end(c.byCfg), 0);
    c.nOptSel[1] = 2;
    c.nOptSel[2] = 3;
    c.nOptSel[3] = 2;
    std::vector<OPTION_LIST_ROW> rows = BuildOptionRows(c);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].captionCell, "01. Clock & <fast> (0:1-0) : ");
    EXPECT_EQ(rows[0].choiceCell, "C");
    EXPECT_EQ(rows[1].tableRow, 1);
    EXPECT_EQ(rows[1].choiceCell, "L2");
    EXPECT_EQ(c.byCfg[0], 0x01); // the hidden row's bit is not set by the list
    EXPECT_EQ(c.byCfg[1], 0x80);
    ASSERT_TRUE(WriteOptionSummary(dir.File("p_CFGWText.txt"), c, rows));
    EXPECT_EQ(dir.Read("p_CFGWText.txt"), "01. Clock & <fast> (0:1-0)\tC\r\n02. LVR (1:7-6)\tL2\r\n");
}

TEST_F(OptionListTest, SelectionWithoutAChoiceListsTheCaptionAlone) {
    IC_INFO &c = Load();
    c.nOptSel[2] = 9; // the row has four choices
    std::vector<OPTION_LIST_ROW> rows = BuildOptionRows(c);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].captionCell, "02. LVR (1:7-6) : ");
    EXPECT_EQ(rows[1].choiceCell, "");
}

TEST_F(OptionListTest, DescriptionFileHoldsEveryRowEscaped) {
    IC_INFO &c = Load();
    ASSERT_TRUE(WriteConfigXml(dir.File("p_CFG.xml"), "RQ36X", c));
    EXPECT_EQ(dir.Read("p_CFG.xml"), "IC:RQ36X\n"
                                     "\t<Option>\n"
                                     "\t  <Name>Clock &amp; &lt;fast&gt;</Name>\n"
                                     "\t  <Location>0x03</Location>\n"
                                     "\t  <StartBit>0</StartBit>\n"
                                     "\t  <Length>2</Length>\n"
                                     "\t  <Option Value=\"0\">A&lt;B</Option>\n"
                                     "\t  <Option Value=\"1\">C</Option>\n"
                                     "\t</Option>\n\n"
                                     "\t<Option>\n"
                                     "\t  <Name>LVR</Name>\n"
                                     "\t  <Location>0xC0</Location>\n"
                                     "\t  <StartBit>6</StartBit>\n"
                                     "\t  <Length>2</Length>\n"
                                     "\t  <Option Value=\"0\">L0</Option>\n"
                                     "\t  <Option Value=\"1\">L1</Option>\n"
                                     "\t  <Option Value=\"2\">L2</Option>\n"
                                     "\t  <Option Value=\"3\">L3</Option>\n"
                                     "\t</Option>\n\n"
                                     "\t<Option>\n"
                                     "\t  <Name>HIDEME</Name>\n"
                                     "\t  <Location>0x04</Location>\n"
                                     "\t  <StartBit>2</StartBit>\n"
                                     "\t  <Length>1</Length>\n"
                                     "\t  <Option Value=\"0\">h0</Option>\n"
                                     "\t  <Option Value=\"1\">h1</Option>\n"
                                     "\t</Option>\n\n");
}

TEST_F(OptionListTest, DescriptionFileInAMissingFolderIsNotWritten) {
    IC_INFO &c = Load();
    EXPECT_FALSE(WriteConfigXml(dir.File("none/p_CFG.xml"), "RQ36X", c));
}

struct CaptionCase {
    const char *caption, *name;
    int startBit, length;
};

TEST(OptionCaption, NameAndBits) {
    const CaptionCase cases[] = {
        {"03. LVR (1:7-6)", "LVR", 6, 2},
        {"01. Oscillator (0:3)", "Oscillator", 3, 1},
        {"04. Reset pin (2:4-7)", "Reset pin", 4, 4},
        {"02. WDT", "WDT", 0, 0},       // no "(byte:bits)": the extraction rules alone
        {"Single", "Single", 0, 0},     // no blank
        {"05. Odd (0:x)", "Odd", 0, 0}, // a bit that is no digit
    };
    for (const CaptionCase &c : cases) {
        CAPTION_BITS bits = DescribeCaption(c.caption);
        EXPECT_EQ(bits.name, c.name) << c.caption;
        EXPECT_EQ(bits.startBit, c.startBit) << c.caption;
        EXPECT_EQ(bits.length, c.length) << c.caption;
    }
}

struct NumberCase {
    uint32_t optSize, iapByte;
    uint8_t bytes[8];
    const char *first, *second;
};

TEST(OptionNumbers, BoxesBySize) {
    const NumberCase cases[] = {
        {1, kNoByteIndex, {0xA5}, "A5", ""},
        {2, 1, {0x12, 0x34}, "0012", "34"},
        {2, kNoByteIndex, {0x12, 0x34}, "3412", ""},
        {4, kNoByteIndex, {0x12, 0x34, 0x56, 0x78}, "3412", "5678"},
        {8, kNoByteIndex, {1, 2, 3, 4, 5, 6, 7, 8}, "0201", "030405060708"},
        {9, kNoByteIndex, {1, 2}, "keep", ""},
        {0, kNoByteIndex, {1, 2}, "keep", ""},
    };
    for (const NumberCase &c : cases) {
        IC_INFO chip;
        chip.unOPT_SIZE = c.optSize;
        chip.unIAPADDR = c.iapByte;
        std::copy(std::begin(c.bytes), std::end(c.bytes), chip.byCfg);
        std::string first = "keep", second = "old";
        OptionNumberTexts(chip, first, second);
        EXPECT_EQ(first, c.first) << c.optSize;
        EXPECT_EQ(second, c.second) << c.optSize;
    }
}

} // namespace
