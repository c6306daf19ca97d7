// Reading the chip database and the package list into the model, and refusing malformed files.
#include "core/chip_database.h"
#include "tests/chip_fixture.h"
#include "tests/test_support.h"

namespace touchtool {
namespace {

using test::SmallChipDatabase;
using test::TempFolder;
using test::WriteChipDatabase;

// Gives each test a program folder of its own and a model loaded from it. A failed ASSERT in SetUp
// keeps the test body from running, so the bodies use ftk and stk without a null check. Both point
// at objects owned by info and are valid as long as it keeps those types.
class ChipDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteChipDatabase(app.path(), SmallChipDatabase());
        std::string error;
        ASSERT_TRUE(LoadChipInfo(app.path(), info, error)) << error;
        ftk = info.FindType("TST 8-PIN FTK");
        stk = info.FindType("TST 6-PIN STK");
        ASSERT_NE(ftk, nullptr);
        ASSERT_NE(stk, nullptr);
    }
    TempFolder app;
    CChipInfo info;
    CChipType *ftk = nullptr;
    CChipType *stk = nullptr;
};

TEST_F(ChipDatabase, FamilyAndTypesAreReadInFileOrder) {
    EXPECT_EQ(info.hdMode, 1);
    ASSERT_EQ(info.families.size(), 1u);
    const ChipFamily &family = *info.families[0];
    EXPECT_EQ(family.icName, "TST");
    EXPECT_EQ(family.docs.dataSheetName, "new"); // the last data sheet entry counts
    ASSERT_EQ(family.docs.apNotes.size(), 1u);
    EXPECT_FLOAT_EQ(family.docs.apNotes[0].version, 1.5f);
    ASSERT_EQ(family.types.size(), 2u);
    EXPECT_EQ(ftk->projectKind, kProjectC);
    EXPECT_EQ(stk->projectKind, kProjectNone); // "asm" in lower case is no project kind
    EXPECT_EQ(ftk->PinCount(), 8);
    EXPECT_EQ(stk->PinCount(), 6); // two pins made with their defaults
    EXPECT_EQ(stk->pins[5].channel, kNone);
    EXPECT_EQ(ftk->initialThreshold, 40);
    int32_t code = 0;
    EXPECT_EQ(info.FindType("TST 6-PIN STK", &code), stk);
    // The code is 1 for the second entry of Types, so it comes from the place in the file.
    EXPECT_EQ(code, 1);
    // Names are matched with their case, so a lower-case spelling finds nothing and gives null.
    EXPECT_EQ(info.FindType("tst 6-pin stk"), nullptr);
}

// Bit r of a pin's ruleMask is set when rule r has a 1 for that pin in its mapping. KEY, OUT, CS
// and CLK are rules 0 to 3, so pin 6, which all but KEY accept, gets 2 + 4 + 8 = 0xE.
TEST_F(ChipDatabase, MappingsGiveRuleMasksAndModePinFlags) {
    // KEY "1,1,1,1,1,1,0,0" and OUT "0,0,1,1,1,1,1,0"
    const int32_t expectedMasks[] = {0x1, 0x1, 0x3, 0x3, 0xF, 0xF, 0xE, 0x0};
    for (size_t p = 0; p < 8; ++p) EXPECT_EQ(ftk->pins[p].ruleMask, expectedMasks[p]) << p;
    const RuleMode &multi = ftk->rules[0].modes[1];
    EXPECT_EQ(multi.pinFlags[0], 0);
    EXPECT_EQ(multi.pinFlags[1], 1);
    // The mapping is "0,1,,1": the empty field is skipped and does not count as a pin, so the last
    // 1 lands on pin 2 and pin 3 is left at 0.
    EXPECT_EQ(multi.pinFlags[2], 1);
    EXPECT_EQ(multi.pinFlags[3], 0);
    EXPECT_EQ(multi.tipKey, "TIP_M");
    EXPECT_EQ(ftk->rules[0].modes[0].tipKey, "TIP_SINGLE");
}

TEST_F(ChipDatabase, EmptyTipKeysTakeTheRuleName) {
    EXPECT_EQ(ftk->rules[0].tipKey, "TIP_KEY");
    // TK has no TIP_KEY entry at all, while KEY has an empty one; both end up as "TIP_" and the
    // rule's name.
    EXPECT_EQ(stk->rules[0].tipKey, "TIP_TK");
}

// Pin 7 is disabled because its "disable" text is not empty. Pin 0 has no colour in the file and
// shows the default grey.
TEST_F(ChipDatabase, PinsAttributesAndTemplates) {
    EXPECT_EQ(ftk->pins[7].disabled, 1);
    EXPECT_EQ(ftk->pins[7].colour, 0xC0C0C0);
    EXPECT_EQ(ftk->pins[0].disabled, 0);
    EXPECT_EQ(ftk->pins[0].colour, 0x808080);
    EXPECT_EQ(ftk->rules[0].colour1, 0xFF8000);
    EXPECT_EQ(ftk->attributes[1].kind, CfgAttribute::kSlider);
    EXPECT_EQ(ftk->attributes[1].value, 0);       // the default comes with the first reset
    EXPECT_EQ(ftk->ctkAttributes[0].Value(), 12); // (20 + 5) * 0.5
    ASSERT_EQ(ftk->templates.size(), 1u);         // the missing template is dropped
    EXPECT_EQ(ftk->templates[0].outputName, "setting.h");
    // The template file has CRLF line ends and the model holds bare line feeds. The percent tags
    // stay unexpanded at this stage.
    EXPECT_EQ(ftk->templates[0].text, "#define TK_COUNT %_COUNT_,KEY%\n#define V \"%_LIB_Firmware_VersionNo_%\"\n");
    EXPECT_EQ(stk->stkAttributes[0].selection, 1);
}

struct Malformed {
    const char *name;
    std::string from, to; // the change made to the good file
    std::string where;    // what the report must name
};

// Inherits the SetUp that loads the good file first, so each case has a filled model that a
// refused load could damage.
class MalformedDatabase : public ChipDatabase, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedDatabase, IsRefusedNamingThePlaceAndTheModelStays) {
    const Malformed &m = GetParam();
    std::string json = SmallChipDatabase();
    // The first match is the one replaced, so a case has to pick a piece of text whose first
    // occurrence is the place it means. The ASSERT below stops a case that no longer matches the
    // fixture from testing the good file unnoticed.
    size_t at = json.find(m.from);
    ASSERT_NE(at, std::string::npos) << m.from;
    json.replace(at, m.from.size(), m.to);
    WriteChipDatabase(app.path(), json);
    // This case leaves the JSON as it is and swaps the template for one of 16384 characters. It
    // must come after WriteChipDatabase, which writes the normal template to the same path.
    if (std::string(m.name) == "LongTemplate") test::WriteFile(app / "tpl/setting.tpl", std::string(16384, 'x'));
    std::string error;
    EXPECT_FALSE(LoadChipInfo(app.path(), info, error));
    EXPECT_EQ(error.rfind(kChipInfoFileError, 0), 0u) << error;
    EXPECT_NE(error.find(m.where), std::string::npos) << error;
    ASSERT_EQ(info.families.size(), 1u);
    // Comparing the pointer shows that the old type object itself survived, not an equal one built
    // by the second load.
    EXPECT_EQ(info.FindType("TST 8-PIN FTK"), ftk);
}

// Several cases sit right at a limit: Link 4 with rules 0 to 3, a default of 4 with four values,
// 128 characters where 127 fit. LoopingParents makes tags 1 and 2 each other's parent. In
// NestedTooDeep the first bracket stands in column 22 and the outer object is already one level,
// so the 256th bracket, in column 277, opens level 257. The lambda turns the name into part of the
// test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDatabase,
    ::testing::Values(
        Malformed{"Syntax", "\"HD MODE\": 1,", "\"HD MODE\": 1", "Missing ','"},
        Malformed{"WrongKind", "\"PinCount\": 8", "\"PinCount\": \"8\"", "$.Chips[0].Types[0].PinCount: an integer"},
        Malformed{"TextTooWide", "\"IC_Name\": \"TST\"", "\"IC_Name\": \"" + std::string(128, 'N') + "\"",
                  "$.Chips[0].IC_Name: text longer than 127"},
        Malformed{"TooManyPins", "\"PinCount\": 8", "\"PinCount\": 65", "Types[0].PinCount"},
        Malformed{"PinArrayBeyondCount", "\"PinCount\": 8", "\"PinCount\": 7", "Types[0].PinArray[7]: more pins"},
        Malformed{"LinkOutsideRules", "\"Link\": 1", "\"Link\": 4", "Attributes[0].Link: no such rule"},
        Malformed{"SliderWithoutTicks", "\"tickCount\": 10", "\"tickCount\": 0", "attributeList[1].tickCount"},
        Malformed{"LoopingParents", "\"parentTag\": -1", "\"parentTag\": 2", "attributeList: the parent tags"},
        Malformed{"TemplateOutsideProgram", "\"name\": \"tpl\\\\setting.tpl\"",
                  "\"name\": \"..\\\\..\\\\..\\\\etc\\\\hostname\"", "Files[0].name: the template lies outside"},
        Malformed{"NestedTooDeep", "\"HD MODE\": 1",
                  "\"HD MODE\": 1, \"x\": " + std::string(1200, '[') + std::string(1200, ']'),
                  "line 2, column 277\n  arrays and objects nested deeper than 256 levels"},
        Malformed{"TemplateLeavesFolder", "\"to\": \"setting.h\"", "\"to\": \"..\\\\setting.h\"", "Files[0].to"},
        Malformed{"LongMapping", "\"mapping\": \"0,0,1,1,1,1,1,0\"", "\"mapping\": \"" + std::string(512, '1') + "\"",
                  "Attributes[1].mapping"},
        Malformed{"LongTemplate", "\"HD MODE\": 1", "\"HD MODE\": 1", "Files[0].name: tpl\\setting.tpl is longer"},
        Malformed{"NotAnArray", "\"Alert\": [ {\"category\": \"IIC_COMM\", \"message\": \"T_IIC_ALERT\"} ]",
                  "\"Alert\": \"none\"", "Types[0].Alert: an array"},
        Malformed{"SelectionOutsideValues", "\"defaultValue\": 2, \"size\": 4", "\"defaultValue\": 4, \"size\": 4",
                  "attributeList_CTK[7].defaultValue"},
        Malformed{"BadHex", "\"color1\": \"FF8000\"", "\"color1\": \"FF80GG\"", "Attributes[0].color1"}),
    [](const auto &param) { return param.param.name; });

// A false result with an empty error is how a caller tells an absent file from a malformed one.
TEST(ChipDatabaseFile, MissingFileIsNoErrorAndChangesNothing) {
    TempFolder app;
    CChipInfo info;
    std::string error;
    EXPECT_FALSE(LoadChipInfo(app.path(), info, error));
    EXPECT_TRUE(error.empty());
}

TEST(SoftPackageList, ReadsChipsAndPackages) {
    TempFolder app;
    test::WriteFile(app / "data/SoftPackage.cfg",
                    R"({"HD MODE": 0, "Chips": [ {"IC_Name": "RQ36KA1100", "Gen_Date": "2026", "Soft_Package": [
                       {"name": "Demo", "version": 1.2, "Gen_Date": "2026", "path": "/demo.zip", "desText": "d"} ] } ] })");
    CSoftPackageList list;
    std::string error;
    ASSERT_TRUE(LoadSoftPackageList(app.path(), list, error)) << error;
    ASSERT_EQ(list.chips.size(), 1u);
    ASSERT_EQ(list.chips[0].packages.size(), 1u);
    EXPECT_EQ(list.chips[0].packages[0].name, "Demo");
    EXPECT_FLOAT_EQ(list.chips[0].packages[0].version, 1.2f);
    // A number where the chip name should be text makes the load fail, and the error names the
    // path of that value.
    test::WriteFile(app / "data/SoftPackage.cfg", R"({"Chips": [ {"IC_Name": 5} ]})");
    EXPECT_FALSE(LoadSoftPackageList(app.path(), list, error));
    EXPECT_NE(error.find("$.Chips[0].IC_Name"), std::string::npos) << error;
    EXPECT_EQ(list.chips.size(), 1u);
}

} // namespace
} // namespace touchtool
