// The chip database's Customization and Setting elements and the option file's register groups.
#include <gtest/gtest.h>

#include "tests/driver_test_support.h"

namespace {

class CustomizationTest : public ::testing::Test {
  protected:
    CXmlReader &Db(const std::string &body) {
        dir.Write("db.xml", "<ChipInfo>" + body + "</ChipInfo>");
        EXPECT_EQ(db.Load(dir.File("db.xml")), XML_LOADED);
        return db;
    }
    testsupport::TempDir dir;
    ContextFixture f;
    CXmlReader db;
};

TEST_F(CustomizationTest, Customization) {
    struct Case {
        const char *name;
        std::string body;
        bool enabled, versionChange;
        std::string version, extension;
    } cases[] = {
        {"lower-case y is no Y", "<Customization Enable=\"y\"><JorvName IsChange=\"Y\" Des=\"abc\"/></Customization>",
         false, false, "", ".jorv"},
        {"name change", "<Customization Enable=\"Y\"><JorvName IsChange=\"Y\" Des=\"abc\"/></Customization>", true,
         false, "", ".abc"},
        {"version change",
         "<Customization Enable=\"Y\"><APPVersionChange Enable=\"Y\" Version=\"2.1\"/></Customization>", true, true,
         "2.1", ".jorv"},
        {"no element", "", false, false, "", ".jorv"},
    };
    for (const Case &c : cases) {
        const CUSTOMIZATION k = ReadCustomization(Db(c.body));
        EXPECT_EQ(k.enabled, c.enabled) << c.name;
        EXPECT_EQ(k.appVersionChange, c.versionChange) << c.name;
        EXPECT_EQ(k.appVersion, c.version) << c.name;
        EXPECT_EQ(k.jorvExtension, c.extension) << c.name;
    }
}

TEST_F(CustomizationTest, Settings) {
    DRIVER_SETTING s;
    s.ReadIDRetryCount = 9;
    s = ReadDriverSetting(Db("<Setting><ShowIDWhileCheckID>2</ShowIDWhileCheckID><FirmwareFile>fw.hex</FirmwareFile>"
                             "<ReadIDRetryDelayTime_ms>150</ReadIDRetryDelayTime_ms><OnChipCRC16>1</OnChipCRC16>"
                             "<MultiLanguage><UseLanguageXml>1</UseLanguageXml></MultiLanguage></Setting>"));
    EXPECT_EQ(s.ShowIDWhileCheckID, 1);
    EXPECT_EQ(s.FirmwareFile, "fw.hex");
    EXPECT_EQ(s.ReadIDRetryCount, 0); // a missing child sets 0
    EXPECT_EQ(s.ReadIDRetryDelayTime_ms, 150);
    EXPECT_EQ(s.OnChipCRC16, 1);
    EXPECT_EQ(s.UseLanguageXml, 1);
    s = ReadDriverSetting(Db(""));
    EXPECT_EQ(s.UseLanguageXml, 0);
    EXPECT_EQ(s.FirmwareFile, "");
}

// The LCD-mirror family is a value of the chip ID's upper 16 bits; anything else names no family.
TEST_F(CustomizationTest, TheLcdMirrorFamilyIsAFamilyValue) {
    struct Case {
        const char *text;
        uint32_t family;
    } cases[] = {{"36C100", 0x36C100},        {"36c100", 0x36C100},      {"36C1A0", kNoChipFamily},
                 {"1036C100", kNoChipFamily}, {"36C1x0", kNoChipFamily}, {"", kNoChipFamily}};
    for (const Case &c : cases) {
        EXPECT_EQ(
            ReadDriverSetting(Db(std::string("<Setting><LcdMirrorFamily>") + c.text + "</LcdMirrorFamily></Setting>"))
                .LcdMirrorFamily,
            c.family)
            << c.text;
    }
    EXPECT_EQ(ReadDriverSetting(Db("")).LcdMirrorFamily, kNoChipFamily);
}

TEST_F(CustomizationTest, RegisterGroups) {
    ChipText t;
    t.xml = "<Status><PORT Addr=\"80\"><Bit Name=\"P0\" Mask=\"FF\" Index=\"80\"/><Bit Index=\"90\" Name=\"P1\" "
            "Extra=\"x\"/>"
            "<Bit Name=\"P2\" Mask=\"0F\" Index=\"A0\"/></PORT><!-- between --><TIMER Addr=\"88\"/></Status>";
    dir.Write("chip.tin", t.Text());
    ASSERT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
    const std::vector<SFR_GROUP> &groups = f.global.sfrList;
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "PORT");
    EXPECT_EQ(groups[0].nAddr, 0x80);
    ASSERT_EQ(groups[0].items.size(), 3u);
    EXPECT_EQ(groups[0].items[1].name, "P1");
    EXPECT_EQ(groups[0].items[1].nMask, 0);
    EXPECT_EQ(groups[0].items[1].nIndex, 0x90);
    EXPECT_EQ(groups[0].items[2].nMask, 0x0F);
    EXPECT_EQ(groups[1].name, "TIMER");
    EXPECT_TRUE(groups[1].items.empty());
}

} // namespace
