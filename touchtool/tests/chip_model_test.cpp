// The project model: selection, reset and the pin operations of the IO mapping page.
#include "core/checked_format.h"
#include "core/chip_database.h"
#include "core/device_traits.h"
#include "core/page_values.h"
#include "tests/chip_fixture.h"
#include "tests/test_support.h"

namespace touchtool {
namespace {

// Opens the FTK type of the small database, so that each test starts from a type that was just
// selected and reset. The type pointer belongs to info. The prompts counter records how often
// SelectType ran its callback and stands at 1 after SetUp.
class Model : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteChipDatabase(app.path(), test::SmallChipDatabase());
        std::string error;
        ASSERT_TRUE(LoadChipInfo(app.path(), info, error)) << error;
        ASSERT_EQ(info.SelectType(0, 0, [&] { ++prompts; }), 1);
        type = info.currentType;
        ASSERT_NE(type, nullptr);
    }
    // The ASSERT leaves this helper and not the calling test: a refused assignment is reported,
    // but the test goes on with the pin unassigned.
    void Assign(int32_t pin, int32_t rule) {
        std::string error;
        ASSERT_TRUE(AssignRule(*type, pin, rule, error)) << error;
    }
    test::TempFolder app;
    CChipInfo info;
    CChipType *type = nullptr;
    int prompts = 0;
};

// The touch-key kind of a type: its row's column, whether the row names the whole type, a
// beginning or (for a type of no other row) the ending STK or FTK.
TEST(TouchKind, ByTheTypeRow) {
    struct Case {
        const char *typeName;
        TouchKind kind;
    };
    // The FTK-B and STK2 names do not end in plain FTK or STK, so they get their kind from a row.
    // The NEWCHIP names have no row and are judged by their ending, which is why STK at the start
    // counts for nothing.
    const Case cases[] = {
        {"RQ36K1139 20-SOP STK", TouchKind::kStk},
        {"RQ36KA1100 28-SOP FTK", TouchKind::kFtk},
        {"RQ36uK4069 28-SOP FTK-B", TouchKind::kFtk},
        {"RQ36K1100Y 28-SOP STK2", TouchKind::kStk},
        {"NEWCHIP 8-SOP STK", TouchKind::kStk},
        {"NEWCHIP 8-SOP FTK", TouchKind::kFtk},
        {"NEWCHIP 8-SOP CTK", TouchKind::kNeither},
        {"STK NEWCHIP", TouchKind::kNeither},
        {"", TouchKind::kNeither},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TypeTraitsOf(c.typeName).kind, c.kind) << c.typeName;
        // The type name is the one field set here, so it is enough for IsStk and IsFtk to answer.
        CChipType type;
        type.typeName = c.typeName;
        EXPECT_EQ(type.IsStk(), c.kind == TouchKind::kStk) << c.typeName;
        EXPECT_EQ(type.IsFtk(), c.kind == TouchKind::kFtk) << c.typeName;
    }
}

TEST_F(Model, SelectingTheSelectedTypeAsksNothing) {
    // The result is 0 when the selection stays as it was and 1 when it changes. The callback must
    // not run in the first case, so the counter keeps the 1 from SetUp.
    EXPECT_EQ(info.SelectType(0, 0, [&] { ++prompts; }), 0);
    EXPECT_EQ(prompts, 1);
}

TEST_F(Model, SelectingNoTypeResetsTheOldOneAndKeepsItCurrent) {
    Assign(0, 0);
    EXPECT_EQ(info.SelectType(-1, -1, [&] { ++prompts; }), 1);
    EXPECT_EQ(info.selectedFamily, -1);
    EXPECT_EQ(info.selectedType, -1);
    EXPECT_EQ(info.currentType, type);
    EXPECT_EQ(type->pins[0].ruleIndex, kNone);
    // KEY has a count of 4. The assignment took one and the reset gave it back.
    EXPECT_EQ(type->rules[0].remainingCount, 4);
}

// A family chosen without a type leaves no type open: the pages must not go on with the reset
// type of the family chosen before.
TEST_F(Model, ChoosingAFamilyWithoutATypeClosesTheOpenType) {
    Assign(0, 0);
    EXPECT_EQ(info.SelectType(0, -1, [&] { ++prompts; }), 1);
    EXPECT_EQ(info.currentType, nullptr);
    EXPECT_EQ(type->pins[0].ruleIndex, kNone);
    // Choosing the type again opens the same object, so pointers to it remain good across the gap.
    EXPECT_EQ(info.SelectType(0, 0, [&] { ++prompts; }), 1);
    EXPECT_EQ(info.currentType, type);
}

TEST_F(Model, ResetGivesDefaultsAndKeepsTimingAndSelections) {
    // These are the defaults from the file, put in place by the reset that selecting the type
    // brings. Right after loading, the values are still 0.
    EXPECT_EQ(type->attributes[0].value, 1);
    EXPECT_EQ(type->attributes[1].value, 30);
    type->timing[kTimingDebounce] = {1, 9};
    // The file's default selection is 1, so a 2 that is still there after the reset shows that the
    // user's choice is kept.
    type->ctkAttributes[0].selection = 2;
    type->mode = 3;
    type->stateText = "[Project Data state]";
    type->ResetValues();
    EXPECT_EQ(type->mode, 0);
    EXPECT_TRUE(type->stateText.empty());
    EXPECT_EQ(type->rebuildNeeded, 1);
    EXPECT_EQ(type->timing[kTimingDebounce].value, 9);
    EXPECT_EQ(type->ctkAttributes[0].selection, 2);
}

TEST_F(Model, ModeAttributeValue) {
    ModeAttribute a;
    a.size = 3;
    a.values[0] = 10;
    a.values[1] = 20;
    a.values[2] = 30;
    a.selection = 1;
    a.offset = 5;
    a.factor = 0.5f;
    // The offset is added before the factor is applied: (20 + 5) * 0.5 = 12.5, which becomes 12.
    // The other order would give 15.
    EXPECT_EQ(a.Value(), 12);
}

TEST_F(Model, DroppingARuleOnAnAssignedPinGivesTheOldRuleBack) {
    Assign(2, 0); // KEY on P1.2
    EXPECT_EQ(type->rules[0].remainingCount, 3);
    // KEY goes from 3 back to 4 and OUT from 2 to 1. The pin must also leave KEY's index list, or
    // the list and the count would disagree.
    Assign(2, 1); // OUT replaces it
    EXPECT_EQ(type->rules[0].remainingCount, 4);
    EXPECT_EQ(type->rules[1].remainingCount, 1);
    EXPECT_EQ(type->pins[2].ruleIndex, 1);
    EXPECT_EQ(type->rules[0].indexCount, 0);
    EXPECT_EQ(type->modified, 1);
}

TEST_F(Model, ReassigningTheSameRuleDropsLinksAndGivesModeZero) {
    Assign(0, 0);
    Assign(3, 1);
    std::string error;
    ASSERT_TRUE(LinkPins(*type, false, 0, 3, error)) << error;
    ASSERT_TRUE(ChoosePinMode(*type, 0, 0, error)) << error;
    Assign(0, 0);
    EXPECT_EQ(type->pins[0].ruleIndex, 0);
    EXPECT_EQ(type->pins[0].modeIndex, 0);
    // Both ends of the link have to be cleared, or pin 3 would still name pin 0 as its source.
    EXPECT_EQ(type->pins[0].linkedTo, kNone);
    EXPECT_EQ(type->pins[3].linkedFrom, kNone);
}

TEST_F(Model, RefusedAssignments) {
    std::string error;
    EXPECT_FALSE(AssignRule(*type, 6, 0, error)); // P3.0 does not take KEY
    EXPECT_FALSE(AssignRule(*type, 7, 1, error)); // VDD cannot be used
    Assign(4, 2);
    // Pin 5 accepts CS by its mask, so the refusal comes from the count, which pin 4 has used up.
    EXPECT_FALSE(AssignRule(*type, 5, 2, error)); // CS has no count left
    EXPECT_EQ(error, "CS has no count left");
    EXPECT_FALSE(AssignRule(*type, 0, 16, error));
}

TEST_F(Model, PinAllowsRuleFollowsTheMaskOfUsablePins) {
    EXPECT_TRUE(PinAllowsRule(*type, 0, 0));
    EXPECT_FALSE(PinAllowsRule(*type, 0, 1));
    // Pin 6 has the mask 0xE, in which bit 3 (CLK) is set. Pin 8 lies one past the last pin and
    // must give false.
    EXPECT_TRUE(PinAllowsRule(*type, 6, 3));
    EXPECT_FALSE(PinAllowsRule(*type, 7, 0));
    EXPECT_FALSE(PinAllowsRule(*type, 8, 0));
}

TEST_F(Model, LinkingMovesOnlyTheLinkOntoAPartnerPinAndUsesACountOnAFreePin) {
    Assign(0, 0);
    Assign(3, 1);
    std::string error;
    ASSERT_TRUE(LinkPins(*type, false, 0, 3, error)) << error;
    EXPECT_EQ(type->rules[1].remainingCount, 1);
    // Pin 3 loses the link but keeps its OUT rule. So pins 3 and 4 now hold both counts of OUT,
    // and the link can go back to pin 3 below although none is left.
    ASSERT_TRUE(LinkPins(*type, false, 0, 4, error)) << error; // a free pin: one count of OUT
    EXPECT_EQ(type->rules[1].remainingCount, 0);
    EXPECT_EQ(type->pins[4].ruleIndex, 1);
    EXPECT_EQ(type->pins[4].linkedFrom, 0);
    EXPECT_EQ(type->pins[0].linkedTo, 4);
    EXPECT_EQ(type->pins[3].linkedFrom, kNone);
    EXPECT_TRUE(PinIsLinkTarget(*type, 0) == false);
    ASSERT_TRUE(LinkPins(*type, false, 0, 3, error)) << error; // back onto an OUT pin: no count
    EXPECT_EQ(type->rules[1].remainingCount, 0);
    EXPECT_FALSE(LinkPins(*type, true, 0, 5, error));  // never on an STK chip
    EXPECT_FALSE(LinkPins(*type, false, 3, 0, error)); // OUT has no partner
}

TEST_F(Model, RemovePinTakesTheFirstOccurrence) {
    AttributeRule rule;
    rule.indexCount = 4;
    rule.indexList[0] = 5;
    rule.indexList[1] = 2;
    rule.indexList[2] = 5;
    rule.indexList[3] = 7;
    // The list 5, 2, 5, 7 becomes 2, 5, 7 and the freed last place is set to kNone. Removing a pin
    // that is not listed changes nothing.
    rule.RemovePin(5);
    EXPECT_EQ(rule.indexCount, 3);
    EXPECT_EQ(rule.indexList[0], 2);
    EXPECT_EQ(rule.indexList[1], 5);
    EXPECT_EQ(rule.indexList[2], 7);
    EXPECT_EQ(rule.indexList[3], kNone);
    rule.RemovePin(9);
    EXPECT_EQ(rule.indexCount, 3);
}

TEST_F(Model, SortByKeyKeepsTheIndexListInChannelOrder) {
    type->deviceName = "RQ36K4069Z";
    // No sort call follows, so the order must come from the assignments themselves. By channel the
    // pins are 3 (0), 2 (1), 0 (3) and 1 (5).
    for (int32_t pin : {1, 0, 3, 2}) Assign(pin, 0); // channels 5, 3, 0, 1
    const AttributeRule &key = type->rules[0];
    ASSERT_EQ(key.indexCount, 4);
    EXPECT_EQ(key.indexList[0], 3);
    EXPECT_EQ(key.indexList[1], 2);
    EXPECT_EQ(key.indexList[2], 0);
    EXPECT_EQ(key.indexList[3], 1);
}

// A pin without a rule and a pin whose rule has no mode list, such as OUT, both refuse a mode.
// MULTI has its flag set for pin 1 and not for pin 0, so assigning KEY to pin 0 does not help.
TEST_F(Model, SetPinModeNeedsARuleWithModes) {
    EXPECT_FALSE(type->SetPinMode(0, 0));
    Assign(3, 1);
    EXPECT_FALSE(type->SetPinMode(3, 0));
    Assign(1, 0);
    std::string error;
    EXPECT_TRUE(ChoosePinMode(*type, 1, 1, error)) << error;
    EXPECT_FALSE(ChoosePinMode(*type, 0, 1, error)); // MULTI is not offered on P1.0 (not assigned either)
    Assign(0, 0);
    EXPECT_FALSE(ChoosePinMode(*type, 0, 1, error));
}

TEST_F(Model, ModePageRulesAndDerivedSwitches) {
    std::string error;
    // The two switches run in opposite directions: selection 0 of entry 4 turns the plug-in
    // baseline on, while selection 0 of entry 0 turns the press debounce off.
    EXPECT_TRUE(SetCtkSelection(*type, 4, 0, error)) << error;
    EXPECT_EQ(type->plugInBaselineOn, 1);
    EXPECT_TRUE(SetCtkSelection(*type, 0, 0, error));
    EXPECT_EQ(type->pressDebounceOn, 0);
    EXPECT_FALSE(SetCtkSelection(*type, 0, 3, error)); // outside its three values
    EXPECT_FALSE(SetCtkSelection(*type, 10, 0, error));
    // Writing the fields directly leaves the switches out of step with the selections.
    // ApplyPageValues must work them out again from the selections alone.
    type->pressDebounceOn = 0;
    type->ctkAttributes[0].selection = 1;
    type->ctkAttributes[4].selection = 1;
    CTextTable texts;
    ApplyPageValues(*type, texts);
    EXPECT_EQ(type->pressDebounceOn, 1);
    EXPECT_EQ(type->plugInBaselineOn, 0);
}

// On RQ36KA1100 an enabled CS3V (selection 0) fixes the press debounce at index 3 and locks it,
// but only where the press debounce list has an index 3.
TEST_F(Model, Cs3vFixesThePressDebounceOnlyWhereItHasIndexThree) {
    struct Case {
        int32_t debounceValues;
        int32_t debounceAfter; // press debounce selection after CS3V was enabled (it was 1)
        bool locked;           // choosing press debounce 2 is then refused
    };
    const Case cases[] = {{3, 1, false}, {4, 3, true}};
    for (const Case &c : cases) {
        std::string error;
        type->deviceName = "RQ36KA1100";
        type->ctkAttributes[0].size = c.debounceValues;
        type->ctkAttributes[0].values = {10, 20, 30, 40};
        // CS3V has to be switched off first. With four values it would otherwise hold the lock,
        // and setting the press debounce back to 1 would be refused.
        ASSERT_TRUE(SetCtkSelection(*type, 8, 1, error)) << error;
        ASSERT_TRUE(SetCtkSelection(*type, 0, 1, error)) << error;
        ASSERT_TRUE(SetCtkSelection(*type, 8, 0, error)) << error;
        EXPECT_EQ(type->ctkAttributes[0].selection, c.debounceAfter) << c.debounceValues;
        // Selection 2 exists in both lists, so a refusal here can come from the lock but not from
        // the range.
        EXPECT_EQ(SetCtkSelection(*type, 0, 2, error), !c.locked) << c.debounceValues;
    }
}

// An STK type's kept timing selection that its language list lacks keeps the pair's value.
TEST(PageValues, StkTimingSelectionOutsideItsListKeepsItsValue) {
    test::TempFolder app;
    test::WriteChipDatabase(app.path(), test::SmallChipDatabase());
    CChipInfo info;
    std::string error;
    ASSERT_TRUE(LoadChipInfo(app.path(), info, error)) << error;
    CChipType *stk = nullptr;
    // The STK type is looked up without being selected, so it has not been through a reset.
    for (size_t t = 0; t < info.families[0]->types.size() && !stk; ++t)
        if (info.families[0]->types[t]->IsStk()) stk = info.families[0]->types[t].get();
    ASSERT_NE(stk, nullptr);
    std::string language = "<text>";
    // The first element spells out std::pair and thereby fixes the element type for the two plain
    // braces after it.
    for (const auto &[id, text] :
         {std::pair{"DEBOUNCE_ITEMCOUNT", "2"}, {"DEBOUNCE_VAL0", "5"}, {"DEBOUNCE_VAL1", "9"}})
        language += StrFormat("<SENTENSE id=\"%s\"><VALUE Lang=\"en\">%s</VALUE></SENTENSE>", id, text);
    test::WriteFile(app / "Palmora.xml", language + "</text>");
    CTextTable texts;
    texts.Load(app / "Palmora.xml");
    // The list has two items, 5 and 9. Selection 1 gives 9, while 2 and -1 lie outside it and
    // leave the 77 that each round puts in beforehand.
    const std::pair<int32_t, int32_t> cases[] = {{1, 9}, {2, 77}, {-1, 77}}; // selection, value after
    for (const auto &[selection, value] : cases) {
        stk->timing[0] = {selection, 77};
        ApplyPageValues(*stk, texts);
        EXPECT_EQ(stk->timing[0].value, value) << selection;
    }
}

// The slider runs from 0 to 100 with ticks 10 apart, so 34 goes down to 30 and the halfway value
// 35 goes up to 40. Values out of range are refused and not moved to the nearest end, also for the
// check attribute with its range 0 to 1.
TEST_F(Model, SliderValuesSnapToTheirTicks) {
    std::string error;
    ASSERT_TRUE(SetAttributeValue(*type, 1, 34, error));
    EXPECT_EQ(type->attributes[1].value, 30);
    ASSERT_TRUE(SetAttributeValue(*type, 1, 35, error));
    EXPECT_EQ(type->attributes[1].value, 40);
    EXPECT_FALSE(SetAttributeValue(*type, 1, 101, error));
    EXPECT_FALSE(SetAttributeValue(*type, 0, 2, error));
}

} // namespace
} // namespace touchtool
