// The chip database's Customization and Setting elements and the option file's register groups.
#include <gtest/gtest.h>

#include "chipdb/numbers.h"
#include "tests/driver_test_support.h"

namespace {

// Every test gets a new object of this class from gtest, so the temporary folder, the driver
// context and the chip-database reader start fresh, and a db.xml written by one test is not there
// for the next.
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

// The rows show that the parts are independent: a name change leaves the version alone, and a
// version change leaves the extension at ".jorv". The extension comes back with its dot, so Des
// "abc" gives ".abc".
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
    // ReadDriverSetting returns a whole DRIVER_SETTING that replaces s, so this 9 must not survive
    // a file without that element.
    s.ReadIDRetryCount = 9;
    CNumberFields numbers;
    s = ReadDriverSetting(Db("<Setting><ShowIDWhileCheckID>2</ShowIDWhileCheckID><FirmwareFile>fw.hex</FirmwareFile>"
                             "<ReadIDRetryDelayTime_ms>150</ReadIDRetryDelayTime_ms><OnChipCRC16>1</OnChipCRC16>"
                             "<MultiLanguage><UseLanguageXml>1</UseLanguageXml></MultiLanguage></Setting>"),
                          numbers);
    // The file says 2 and the setting comes back as 1, so it is kept as a switch and not as the
    // number written.
    EXPECT_EQ(s.ShowIDWhileCheckID, 1);
    EXPECT_EQ(s.FirmwareFile, "fw.hex");
    EXPECT_EQ(s.ReadIDRetryCount, 0); // a missing child sets 0
    EXPECT_EQ(s.ReadIDRetryDelayTime_ms, 150);
    EXPECT_EQ(s.OnChipCRC16, 1);
    EXPECT_EQ(s.UseLanguageXml, 1);
    // The same s is filled again from an empty database: UseLanguageXml falls from 1 back to 0.
    // One collector serves both reads, so the last check of this test covers both.
    s = ReadDriverSetting(Db(""), numbers);
    EXPECT_EQ(s.UseLanguageXml, 0);
    EXPECT_EQ(s.FirmwareFile, "");
    EXPECT_FALSE(numbers.Failed()) << numbers.Error();
}

// The LCD-mirror family is a hexadecimal number read whole: a value of the chip ID's upper 16 bits
// names that family, any other value none; a text that is no number, an empty element among them,
// is an error of the chip database (which refuses the driver folder), and a missing element names
// no family.
TEST_F(CustomizationTest, TheLcdMirrorFamilyIsAFamilyValue) {
    // 36C1A0 is a number, but its low byte A0 is not zero, so it cannot equal a family. 1036C100
    // is longer than a chip ID and must not be cut down to 36C100. Upper and lower case read
    // alike.
    struct Case {
        const char *text;
        uint32_t family;   // when the text is a number
        const char *error; // after "FILE:1: ", or "" when the text is a number
    } cases[] = {{"36C100", 0x36C100, ""},
                 {"36c100", 0x36C100, ""},
                 {"36C1A0", kNoChipFamily, ""},
                 {"1036C100", kNoChipFamily, ""},
                 {"36C1x0", 0, "<Setting><LcdMirrorFamily> \"36C1x0\" is not a hexadecimal number"},
                 {"", 0, "<Setting><LcdMirrorFamily> \"\" is not a hexadecimal number"}};
    for (const Case &c : cases) {
        // A collector for this row alone, so that an error of the row before cannot show up here.
        CNumberFields numbers;
        // The name set here is what stands before the line number in the error text, hence
        // "db.xml:1: ".
        numbers.SetFile("db.xml");
        const DRIVER_SETTING s = ReadDriverSetting(
            Db(std::string("<Setting><LcdMirrorFamily>") + c.text + "</LcdMirrorFamily></Setting>"), numbers);
        EXPECT_EQ(numbers.Error(), *c.error ? std::string("db.xml:1: ") + c.error : "") << c.text;
        // In the error rows the family column holds a 0 that means nothing, so it is not compared.
        if (!*c.error) {
            EXPECT_EQ(s.LcdMirrorFamily, c.family) << c.text;
        }
    }
    CNumberFields numbers;
    EXPECT_EQ(ReadDriverSetting(Db(""), numbers).LcdMirrorFamily, kNoChipFamily);
    EXPECT_FALSE(numbers.Failed());
}

// The chip families of the chip rules are the chip database's Setting/ChipFamilies: a role's
// element (which may stand twice) lists families, FrequencySuggestion whole IDs. A malformed one is
// refused at its line, and the families read before stay.
TEST_F(CustomizationTest, ChipFamiliesAreReadByRoleAndRefusedAtTheirLine) {
    CHIP_FAMILIES families;
    std::string error;
    // The list covers two separators in a row, lower-case digits and a role standing twice. Both
    // Lvr1 elements must count, since the second adds to the first.
    ASSERT_TRUE(ReadChipFamilies(Db("<Setting>\n<ChipFamilies>\n<DelayMode>36B100  36b200</DelayMode>\n"
                                    "<Lvr1>36C800</Lvr1><Lvr1>36D600</Lvr1>\n"
                                    "<FrequencySuggestion>36B1A0</FrequencySuggestion>\n</ChipFamilies></Setting>"),
                                 families, error))
        << error;
    // For a family role the low byte of the ID is dropped: 36B1A5 AND FFFF00 is 36B100, which
    // DelayMode lists, while 36B300 is not listed. FrequencySuggestion compares the whole ID, so
    // 36B1A1 misses the entry 36B1A0.
    struct Has {
        uint32_t id;
        ChipRole role;
        bool has;
    } roles[] = {{0x36B1A5, ChipRole::DelayMode, true},
                 {0x36B2FF, ChipRole::DelayMode, true},
                 {0x36B300, ChipRole::DelayMode, false},
                 {0x36D6A0, ChipRole::Lvr1, true},
                 {0x36C8A0, ChipRole::Lvr1, true},
                 {0x36C8A0, ChipRole::WordWrite, false},
                 {0x36B1A0, ChipRole::FrequencySuggestion, true},
                 {0x36B1A1, ChipRole::FrequencySuggestion, false}};
    for (const Has &h : roles) EXPECT_EQ(families.Has(h.id, h.role), h.has) << std::hex << h.id;

    struct Case {
        const char *element, *says;
    } cases[] = {
        {"<Bogus>36B100</Bogus>", "ChipFamilies: Bogus is no role of the chip rules"},
        {"<WordWrite>36C8XX</WordWrite>", "ChipFamilies: WordWrite value 36C8XX is no hexadecimal number"},
        {"<WordWrite>-36C800</WordWrite>", "ChipFamilies: WordWrite value -36C800 is no hexadecimal number"},
        {"<WordWrite>36C801</WordWrite>", "ChipFamilies: WordWrite value 36C801 is no family (a chip ID AND FFFF00)"},
        {"<FrequencySuggestion>1000000</FrequencySuggestion>",
         "ChipFamilies: FrequencySuggestion value 1000000 is no chip ID (at most FFFFFF)"},
    };
    for (const Case &c : cases) {
        error.clear();
        // Every row works on a copy, so the families of the good read above are there again for
        // the next one.
        CHIP_FAMILIES kept = families;
        EXPECT_FALSE(ReadChipFamilies(Db(std::string("<Setting>\n<ChipFamilies>\n<Lvr1>36C800</Lvr1>\n") + c.element +
                                         "</ChipFamilies></Setting>"),
                                      kept, error));
        EXPECT_EQ(error, dir.File("db.xml") + ":4: " + c.says);
        // This document names no DelayMode, so the entry can only come from the families read
        // before.
        EXPECT_TRUE(kept.Has(0x36B1A0, ChipRole::DelayMode)) << c.element << ": the families before stay";
    }
    // A database without the element is no error. The read succeeds and empties the list instead
    // of keeping the old entries.
    ASSERT_TRUE(ReadChipFamilies(Db(""), families, error));
    EXPECT_TRUE(families.entries.empty());
}

// The shipped chip database names the families the rules used to have built in.
TEST_F(CustomizationTest, TheShippedChipDatabaseNamesTheFamilies) {
    // Loads the shipped file itself and not a body through Db, so changing a family in that file
    // can fail this test.
    ASSERT_EQ(db.Load(std::string(RQ36_DATA_DIR) + "/driver/ChipData/RQ36Dll.xml"), XML_LOADED);
    CHIP_FAMILIES families;
    std::string error;
    ASSERT_TRUE(ReadChipFamilies(db, families, error)) << error;
    EXPECT_TRUE(families.Has(0x36B1A0, ChipRole::DelayMode));  // RQ36KA1100
    EXPECT_TRUE(families.Has(0x36B2A0, ChipRole::FrcfOption)); // RQ36K1139
    EXPECT_TRUE(families.Has(0x36B5B0, ChipRole::FrequencySuggestion));
    EXPECT_FALSE(families.Has(0x3616A0, ChipRole::DelayMode)); // RQ36F16
}

TEST_F(CustomizationTest, RegisterGroups) {
    // The second Bit has its attributes in another order, one unknown attribute and no Mask, to
    // show that attributes are found by name.
    ChipText t;
    t.xml = "<Status><PORT Addr=\"80\"><Bit Name=\"P0\" Mask=\"FF\" Index=\"80\"/><Bit Index=\"90\" Name=\"P1\" "
            "Extra=\"x\"/>"
            "<Bit Name=\"P2\" Mask=\"0F\" Index=\"A0\"/></PORT><!-- between --><TIMER Addr=\"88\"/></Status>";
    dir.Write("chip.tin", t.Text());
    ASSERT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
    const std::vector<SFR_GROUP> &groups = f.global.sfrList;
    // The XML comment between the two elements makes no group. This is an ASSERT because the lines
    // below index both groups.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "PORT");
    EXPECT_EQ(groups[0].nAddr, 0x80);
    ASSERT_EQ(groups[0].items.size(), 3u);
    EXPECT_EQ(groups[0].items[1].name, "P1");
    // A missing Mask reads as 0 and does not drop the item.
    EXPECT_EQ(groups[0].items[1].nMask, 0);
    EXPECT_EQ(groups[0].items[1].nIndex, 0x90);
    EXPECT_EQ(groups[0].items[2].nMask, 0x0F);
    EXPECT_EQ(groups[1].name, "TIMER");
    // An element without children is still a group, with an empty item list.
    EXPECT_TRUE(groups[1].items.empty());
}

} // namespace
