// The mode select page: value texts, layouts by chip, the chip rules of its lists, the attribute
// tree and its editors, and the page in both languages.
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "app/main_frame_wnd.h"
#include "app/mode_select_page.h"
#include "app/tests/ui_test_support.h"
#include "core/chip_database.h"

namespace palmora {
namespace {

using touchtool::CChipType;
using touchtool::CfgAttribute;

// A table of single calls, one row for each word the text can switch to. Zero reads as disable for
// indexes 0, 1, 2 and 6, but the sense is turned round for index 8, where 0 gives enable and 1
// gives disable. At index 4 the type name decides as well: the FTK type keeps "0 ms" where the
// other type reads "immediate updating ", whose trailing blank is part of the expected text.
TEST(CtkValueText, SwitchWordsByAttributeAndLanguage) {
    struct Case {
        size_t index;
        int j, value;
        const char *unit, *typeName;
        bool chinese;
        const char *text;
    };
    const char *other = "RQ36K7193 20-SOP";
    const Case cases[] = {
        {0, 0, 0, "times", other, false, "disable"},
        {0, 0, 0, "times", other, true, "禁止"},
        {0, 1, 2, "times", other, false, "2 times"},
        {1, 0, 0, "ms", other, false, "disable"},
        {2, 0, 0, "s", other, true, "禁止"},
        {3, 0, 0, "ms", other, false, "0 ms"},
        {4, 0, 0, "ms", other, false, "immediate updating "},
        {4, 0, 0, "ms", other, true, "立即更新"},
        {4, 0, 0, "ms", "RQ36KA1100 28-SOP FTK", false, "0 ms"},
        {6, 0, 0, "", other, false, "disable"},
        {6, 1, 1, "", other, false, "enable"},
        {6, 1, 1, "", other, true, "使能"},
        {7, 2, 4, "x", other, false, "Fsys divided by 4 x"},
        {7, 2, 4, "x", other, true, "4 x 分频"},
        {8, 0, 0, "", other, false, "enable"},
        {8, 1, 1, "", other, true, "禁止"},
        {9, 0, 0, "", other, true, "不启用"},
        {9, 1, 1, "keys", other, false, "1 keys"},
    };
    // The streamed label names the index, j and language of a failing row, since every row fails
    // at the same source line.
    for (const auto &c : cases)
        EXPECT_EQ(CtkValueText(c.index, c.j, c.value, c.unit, c.typeName, c.chinese), c.text)
            << c.index << "/" << c.j << (c.chinese ? " cn" : " en");
}

// Compares each layout's whole row array, so a row shown by mistake fails just as a missing one
// does.
TEST(ModeLayout, ThreeLayoutsByDevice) {
    const ModeLayout ftk = ModeLayoutOf("RQ36KA1100");
    EXPECT_STREQ(ftk.frameCaptionId, "T_STC_SETFTK");
    EXPECT_STREQ(ftk.debounceLabelId, "T_STC_DEBOUNCE_FTK");
    EXPECT_TRUE(ftk.debounceFollowsCs3v);
    // The flags stand in the order of the row indexes. Trailing flags left out of such a list
    // become false, so a row added at the end of the enum is expected to be hidden until a value
    // is written here.
    const std::array<bool, kModeRowCount> ftkRows = {false, true,  false, true, true, true,
                                                     true,  false, true,  true, true};
    EXPECT_EQ(ftk.shown, ftkRows);

    // This layout shares its frame caption with the FTK one but takes the plain debounce label, so
    // the two ids are checked apart.
    const ModeLayout second = ModeLayoutOf("RQ36uK4069");
    EXPECT_STREQ(second.frameCaptionId, "T_STC_SETFTK");
    EXPECT_STREQ(second.debounceLabelId, "T_STC_DEBOUNCE");
    const std::array<bool, kModeRowCount> secondRows = {false, true,  true,  true,  true, true,
                                                        false, false, false, false, false};
    EXPECT_EQ(second.shown, secondRows);

    const ModeLayout ctk = ModeLayoutOf("RQ36K7193");
    EXPECT_STREQ(ctk.frameCaptionId, "T_STC_SETCTK");
    EXPECT_FALSE(ctk.debounceFollowsCs3v);
    const std::array<bool, kModeRowCount> ctkRows = {true, true, true, true,  true, true,
                                                     true, true, true, false, false};
    EXPECT_EQ(ctk.shown, ctkRows);
}

// A chip type made here: `ctkCount` CTK attributes of four values each.
std::unique_ptr<CChipType> MadeType(const std::string &device, size_t ctkCount) {
    auto type = std::make_unique<CChipType>();
    type->deviceName = device;
    type->typeName = device + " 20-SOP";
    // Attributes are named A0, A1 and so on. The size repeats the number of values, so both have
    // to change together.
    for (size_t i = 0; i < ctkCount; ++i) {
        touchtool::ModeAttribute a;
        a.name = "A" + std::to_string(i);
        a.size = 4;
        a.values = {0, 1, 2, 3};
        a.unit = "ms";
        type->ctkAttributes.push_back(a);
    }
    return type;
}

// Fixture that opens the main window on the shipped chip data. The language, locale and language
// file are plain members, so that a derived fixture can change them in its constructor, which runs
// before SetUp reads them.
class ModeSelectPage : public testing::Test {
  protected:
    void SetUp() override {
        // The variable is set only while ProgramObjects is constructed, so its value does not leak
        // into whatever runs later.
        setenv("PALMORA_NOTICES", scratch.File("notices.txt").c_str(), 1);
        objects = std::make_unique<ProgramObjects>();
        unsetenv("PALMORA_NOTICES");
        objects->texts.SetLanguage(language);
        objects->texts.Load(languageFile);
        objects->chineseLocale = chineseLocale;
        std::string error;
        // A failed assertion here skips the test body, but TearDown still runs. That is why
        // TearDown tests the frame before closing it.
        ASSERT_TRUE(touchtool::LoadChipInfo(test::ShippedDataFolder(), objects->chips, error)) << error;
        objects->appFolder = test::ShippedDataFolder();
        frame = test::ShowMainWindow(*objects);
        ASSERT_TRUE(frame);
        page = static_cast<CPannelModeSelect *>(frame->Page(kModeSelectPage));
    }
    void TearDown() override {
        // A type passed to ShowMade belongs to the test body and is gone by now, so the pointer is
        // dropped before closing the window can reach it.
        objects->chips.currentType = nullptr;
        if (frame) frame->close();
    }
    // The shipped FTK type (RQ36KA1100), shown on the page.
    void ShowShippedFtk() {
        frame->Frame().ChooseType(0, 0);
        frame->ShowModeSelectPage();
    }
    // Only the address is stored, so the caller has to keep the type alive while the page is in
    // use.
    void ShowMade(CChipType &type) {
        objects->chips.currentType = &type;
        frame->ShowModeSelectPage();
        page->RefreshFromProject();
    }
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is emitted by hand to reach the page's handler.
    void Choose(ModeRow row, int index) {
        page->RowList(row).setCurrentIndex(index);
        emit page->RowList(row).activated(index);
    }
    int32_t Selection(size_t ctk) { return frame->Frame().CurrentType()->ctkAttributes[ctk].selection; }

    int32_t language = touchtool::kLangEnglish;
    bool chineseLocale = false;
    test::ScratchFolder scratch;
    std::string languageFile = test::ShippedDataFolder() + "Palmora.xml";
    // Declared before the frame, which is built on a reference to these objects: members are
    // destroyed in reverse order, so the window goes first.
    std::unique_ptr<ProgramObjects> objects;
    std::unique_ptr<CMainFrameWnd> frame;
    CPannelModeSelect *page = nullptr;
};

// With the CS3V row at 1 the debounce can be chosen freely, here 1. Setting CS3V to 0 forces the
// debounce to 3 and disables its list. Going back to 1 frees the list again but leaves 3 selected;
// the earlier 1 does not return.
TEST_F(ModeSelectPage, Cs3vLocksThePressDebounceAtIndexThree) {
    ShowShippedFtk();
    EXPECT_EQ(frame->ViewMain().Stack().back(), page);
    EXPECT_FALSE(page->RowList(kRowOutput).isVisible());
    EXPECT_TRUE(page->RowList(kRowCs3v).isVisible());
    Choose(kRowCs3v, 1);
    Choose(kRowDebounce, 1);
    EXPECT_EQ(Selection(0), 1);
    Choose(kRowCs3v, 0);
    EXPECT_EQ(Selection(0), 3);
    EXPECT_EQ(frame->Frame().CurrentType()->pressDebounceOn, 1);
    EXPECT_EQ(page->RowList(kRowDebounce).currentIndex(), 3);
    EXPECT_FALSE(page->RowList(kRowDebounce).isEnabled());
    Choose(kRowCs3v, 1);
    EXPECT_TRUE(page->RowList(kRowDebounce).isEnabled());
    EXPECT_EQ(Selection(0), 3);
    EXPECT_EQ(frame->Frame().CurrentType()->modified, 1);
}

// One choice of 2 in the debounce row has to set both attribute 0 and attribute 1 to 2 on this
// chip, and move the release list with them.
TEST_F(ModeSelectPage, ReleaseDebounceFollowsThePressDebounceOnSomeChips) {
    auto kh = MadeType("RQ36KH1100", 3);
    ShowMade(*kh);
    // Cleared after the page is shown, so the 0 checked below proves that the choice sets the
    // press flag alone, although the release selection follows.
    kh->releaseDebounceOn = 0;
    Choose(kRowDebounce, 2);
    EXPECT_EQ(kh->ctkAttributes[0].selection, 2);
    EXPECT_EQ(kh->ctkAttributes[1].selection, 2);
    EXPECT_EQ(page->RowList(kRowRelease).currentIndex(), 2);
    EXPECT_EQ(kh->pressDebounceOn, 1);
    EXPECT_EQ(kh->releaseDebounceOn, 0);
    EXPECT_FALSE(page->RowList(kRowOutput).isEnabled());
}

// The FTK layout comes first because it hides the output row; a page that only ever hid rows would
// fail here.
TEST_F(ModeSelectPage, TheThirdLayoutShowsItsRowsAgain) {
    ShowShippedFtk();
    auto ctk = MadeType("RQ36K7193", 10);
    ShowMade(*ctk);
    for (ModeRow row : {kRowOutput, kRowRelease, kRowCrc, kRowNoise, kRowClock})
        EXPECT_TRUE(page->RowList(row).isVisible()) << row;
    EXPECT_FALSE(page->RowList(kRowCs3v).isVisible());
    EXPECT_TRUE(page->RowList(kRowOutput).isEnabled());
    EXPECT_TRUE(page->VoltageList().isVisible());
    Choose(kRowOutput, 2);
    EXPECT_EQ(ctk->mode, 2);
    EXPECT_EQ(page->Frame().title(), "CTK settings");
}

TEST_F(ModeSelectPage, DisabledAttributesOpenNoEditor) {
    auto type = MadeType("RQ36K7193", 1);
    CfgAttribute root, check, slider;
    root.tag = 1;
    root.parentTag = -1;
    // Both children name 1 as the parent value that shows them, so the root has to hold 1 for the
    // tree to list them.
    root.value = 1;
    check.tag = 2;
    check.parentTag = 1;
    check.parentValueToShow = 1;
    check.description = "Check";
    slider.tag = 3;
    slider.parentTag = 1;
    slider.parentValueToShow = 1;
    slider.kind = CfgAttribute::kSlider;
    slider.enabled = 0;
    slider.maximum = 100;
    slider.tickCount = 10;
    // The list holds copies, so the checks below read type->attributes and not the local
    // variables.
    type->attributes = {root, check, slider};
    ShowMade(*type);
    QTreeWidgetItem *rootItem = page->Tree().topLevelItem(0);
    ASSERT_NE(rootItem, nullptr);
    ASSERT_EQ(rootItem->childCount(), 2);
    EXPECT_EQ(rootItem->child(0)->text(0), " [0] - Check");
    // The disabled slider is still listed in the tree, but selecting it must open neither editor.
    page->Tree().setCurrentItem(rootItem->child(1));
    EXPECT_FALSE(page->SliderEditor().isVisible());
    EXPECT_FALSE(page->CheckEditor().isVisible());
    page->Tree().setCurrentItem(rootItem->child(0));
    ASSERT_TRUE(page->CheckEditor().isVisible());
    // The click turns the value from 0 to 1, marks the type as modified and closes the editor.
    QTest::mouseClick(&page->CheckEditor().CheckBox(), Qt::LeftButton);
    EXPECT_EQ(type->attributes[1].value, 1);
    EXPECT_EQ(type->modified, 1);
    EXPECT_FALSE(page->CheckEditor().isVisible());
    // The item is fetched from the tree again instead of through rootItem, so the check holds even
    // if the edit rebuilt the items.
    EXPECT_EQ(page->Tree().topLevelItem(0)->child(0)->text(0), " [1] - Check");
}

TEST_F(ModeSelectPage, ShippedAttributeThroughItsSlider) {
    ShowShippedFtk();
    QTreeWidgetItem *root = page->Tree().topLevelItem(0);
    ASSERT_NE(root, nullptr);
    QTreeWidgetItem *sensitivity = nullptr;
    // The attribute is looked up by name, so its position in the shipped data may change.
    for (int i = 0; i < root->childCount(); ++i)
        if (CAttributeTreeCtrl::AttributeOf(root->child(i))->name == "Sensitivity") sensitivity = root->child(i);
    ASSERT_NE(sensitivity, nullptr);
    page->Tree().setCurrentItem(sensitivity);
    ASSERT_TRUE(page->SliderEditor().isVisible());
    // A reference into the live attribute, so a.value below shows what the slider wrote.
    const CfgAttribute &a = *CAttributeTreeCtrl::AttributeOf(sensitivity);
    const int target = a.minimum + a.tickCount;
    page->SliderEditor().Slider().setValue(target);
    EXPECT_EQ(a.value, target);
    // Moving the window hides the editors.
    frame->move(frame->pos() + QPoint(5, 5));
    // Lets pending window events reach the frame before the editor is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->SliderEditor().isVisible());
}

TEST_F(ModeSelectPage, ScreenshotEnglish) {
    ShowShippedFtk();
    test::SaveShot(*frame, "modeselect-en");
}

class ModeSelectChinese : public ModeSelectPage {
  protected:
    ModeSelectChinese() {
        language = touchtool::kLangChinese;
        chineseLocale = true;
    }
};

TEST_F(ModeSelectChinese, ValueTextsUseTheChineseWords) {
    ShowShippedFtk();
    EXPECT_EQ(page->RowList(kRowDebounce).itemText(0), QString::fromUtf8("禁止"));
    EXPECT_EQ(page->RowLabel(kRowHold).text(), QString::fromUtf8("最长按键时间"));
    test::SaveShot(*frame, "modeselect-cn");
}

class ModeSelectWithoutOptions : public ModeSelectPage {
  protected:
    // The base fixture's scratch folder is already constructed here, so its path can be used.
    ModeSelectWithoutOptions() {
        languageFile = scratch.File("short.xml");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // SetUp loads it.
        std::ofstream(languageFile)
            << "<text><SENTENSE id=\"T_BTBS\"><VALUE Lang=\"en\">Next</VALUE></SENTENSE></text>\n";
    }
};

// The short file holds one text only. The Next caption proves that it was loaded, and the output
// list, left without option texts, must stay at index -1.
TEST_F(ModeSelectWithoutOptions, AnEmptyOptionListSelectsNothing) {
    auto ctk = MadeType("RQ36K7193", 2);
    ShowMade(*ctk);
    EXPECT_EQ(page->RowList(kRowOutput).count(), 0);
    EXPECT_EQ(page->RowList(kRowOutput).currentIndex(), -1);
    EXPECT_EQ(page->NextButton().text(), "Next");
}

} // namespace
} // namespace palmora
