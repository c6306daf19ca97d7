// The STK mode page: the six values follow the language file, choices write selection and value,
// the clock divider in both languages.
#include <QTest>

#include <gtest/gtest.h>

#include "app/main_frame_wnd.h"
#include "app/stk_mode_page.h"
#include "app/tests/ui_test_support.h"
#include "core/chip_database.h"
#include "core/page_values.h"

namespace palmora {
namespace {

// Drives the STK mode page inside the real main window, with the shipped language file and chip
// database behind it. SetUp builds the program objects, then the window, and picks the STK chip
// type; each test adjusts that type, shows the page, and compares the combo boxes with the type's
// stored selections and values. The data must be changed before ShowStkModePage, because showing
// the page is what recomputes the values and fills the lists. The Chinese fixture reuses
// everything and differs just in two members that SetUp reads.
class StkModePage : public testing::Test {
  protected:
    void SetUp() override {
        // The variable is set around the construction of the program objects and removed again, so
        // that later code in this process does not inherit the path.
        setenv("PALMORA_NOTICES", scratch.File("notices.txt").c_str(), 1);
        objects = std::make_unique<ProgramObjects>();
        unsetenv("PALMORA_NOTICES");
        objects->chineseLocale = chineseLocale;
        std::string error;
        ASSERT_TRUE(test::LoadShippedData(*objects, language, error)) << error;
        frame = test::ShowMainWindow(*objects);
        ASSERT_TRUE(frame);
        page = static_cast<CPannelStkMode *>(frame->Page(kStkModePage));
        frame->Frame().ChooseType(1, 0); // RQ36K1139 20-SOP STK
        type = frame->Frame().CurrentType();
    }
    void TearDown() override { frame->close(); }
    // The expected number comes from the same language texts that the page reads, so the tests
    // hold when the shipped lists change.
    int32_t ListValue(int timing, int index) {
        return touchtool::ReadLanguageList(objects->texts, touchtool::kTimingPrefixes[timing]).values.at(index);
    }
    // SetUp reads these two, so a derived fixture must set them in its constructor; its own
    // members would come too late.
    int32_t language = touchtool::kLangEnglish;
    bool chineseLocale = false;
    // Members are destroyed from the bottom up: the window goes before the objects it refers to,
    // and the folder goes last. The two raw pointers below own nothing.
    test::ScratchFolder scratch;
    std::unique_ptr<ProgramObjects> objects;
    std::unique_ptr<CMainFrameWnd> frame;
    CPannelStkMode *page = nullptr;
    touchtool::CChipType *type = nullptr;
};

TEST_F(StkModePage, ShowingThePageRecomputesTheValuesFromTheLanguageFile) {
    // Selection 2 with a deliberately stale value: the test passes when the selection survives and
    // 9999 gives way to the list's entry 2.
    type->timing[touchtool::kTimingNoiseLimit] = {2, 9999};
    type->timing[touchtool::kTimingDebounce] = {1, -5};
    frame->ShowStkModePage();
    EXPECT_EQ(frame->ViewMain().Stack().back(), page);
    EXPECT_EQ(type->timing[touchtool::kTimingNoiseLimit].value, ListValue(touchtool::kTimingNoiseLimit, 2));
    EXPECT_EQ(type->timing[touchtool::kTimingDebounce].value, ListValue(touchtool::kTimingDebounce, 1));
    EXPECT_EQ(page->RowList(touchtool::kTimingNoiseLimit).currentIndex(), 2);
    // Recomputing is not an edit, so merely opening the page must not mark the type as modified.
    EXPECT_EQ(type->modified, 0);
}

TEST_F(StkModePage, ChoosingAnItemWritesSelectionAndValue) {
    frame->ShowStkModePage();
    QComboBox &period = page->RowList(touchtool::kTimingUpdatePeriod);
    period.setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // test sends the signal itself.
    emit period.activated(1);
    EXPECT_EQ(type->timing[touchtool::kTimingUpdatePeriod].selection, 1);
    EXPECT_EQ(type->timing[touchtool::kTimingUpdatePeriod].value, ListValue(touchtool::kTimingUpdatePeriod, 1));
    EXPECT_EQ(type->modified, 1);
    QComboBox &divider = page->RowList(CPannelStkMode::kDividerRow);
    // Index 1 is chosen below, so the list needs at least two entries; the assertion stops the
    // test otherwise.
    ASSERT_GT(divider.count(), 1);
    EXPECT_TRUE(divider.itemText(0).startsWith("Fsys divided by "));
    divider.setCurrentIndex(1);
    emit divider.activated(1);
    // The divider row writes to the STK attributes, not to the timing array that the other rows
    // use.
    EXPECT_EQ(type->stkAttributes[0].selection, 1);
    test::SaveShot(*frame, "stkmode-en");
}

TEST_F(StkModePage, ADisabledDividerShowsItsValuesLocked) {
    // Set before the page is shown, so that the page meets the locked state while it fills its
    // rows.
    type->stkAttributes[0].enabled = 0;
    frame->ShowStkModePage();
    EXPECT_FALSE(page->RowList(CPannelStkMode::kDividerRow).isEnabled());
    // A locked row must still be filled, so that its values can be read.
    EXPECT_GT(page->RowList(CPannelStkMode::kDividerRow).count(), 0);
}

class StkModeChinese : public StkModePage {
  protected:
    // The constructor runs before SetUp, so the texts are already loaded in Chinese when the
    // window is built.
    StkModeChinese() {
        language = touchtool::kLangChinese;
        chineseLocale = true;
    }
};

TEST_F(StkModeChinese, DividerTextsInChinese) {
    frame->ShowStkModePage();
    // The fixed words stand after the number here, while the English text has them in front; hence
    // the check of the end instead of the start.
    EXPECT_TRUE(page->RowList(CPannelStkMode::kDividerRow).itemText(0).endsWith(QString::fromUtf8(" 分频")));
    EXPECT_EQ(page->RowLabel(touchtool::kTimingNoiseLimit).text(), QString::fromUtf8("噪声限制"));
    test::SaveShot(*frame, "stkmode-cn");
}

} // namespace
} // namespace palmora
