// The start page: reading the project files' comment heads, choosing family and type, opening a
// solution, and the page in both languages.
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "app/main_frame_wnd.h"
#include "app/start_page.h"
#include "app/tests/ui_test_support.h"
#include "core/chip_database.h"
#include "core/solution_file.h"

namespace palmora {
namespace {

TEST(ProjectComments, ReadsDateAndDescriptionFromTheCommentHead) {
    struct Case {
        const char *text, *date, *description;
    };
    // The cases fix where the head ends and how values are cut. Blanks after the colon and a
    // carriage return at the line's end are dropped, and a later Date in an unbroken head replaces
    // an earlier one. A blank line or a line that is no comment ends the head, so a Date after it
    // is ignored. A missing or empty entry gives an empty string.
    const Case cases[] = {
        {"// Date: 2026-01-02 10:11:12\n// Description: keys\nTYPE=x\n", "2026-01-02 10:11:12", "keys"},
        {"//Date:2026-01-02\r\n//Description:  two blanks\r\n", "2026-01-02", "two blanks"},
        {"// Date: a\n//Date: b\n", "b", ""},
        {"// Date: a\n\n// Date: b\n", "a", ""},
        {"TYPE=x\n// Date: a\n", "", ""},
        {"// Version\n// Date:\n", "", ""},
    };
    for (const auto &c : cases) {
        const ProjectComments comments = ReadProjectComments(c.text);
        EXPECT_EQ(comments.date, c.date) << c.text;
        EXPECT_EQ(comments.description, c.description) << c.text;
    }
}

TEST(ProjectComments, NamesAndFolders) {
    EXPECT_EQ(ProjectNameOfFile("a.jvtkpro"), "a");
    // The extension is recognised in either case, while the name keeps its own spelling.
    EXPECT_EQ(ProjectNameOfFile("Keys.JVTKPRO"), "Keys");
    EXPECT_EQ(ProjectFolderOf("/p/", "RQ36K1139.zip"), "/p");
    // The data file's name may carry a folder written with a backslash. That folder is joined to
    // the program folder with a forward slash, and the file name itself is dropped.
    EXPECT_EQ(ProjectFolderOf("/p/", "media\\RQ36K1139.zip"), "/p/media");
    // The two blanks belong to the expected text, so tidying them here would make the check fail.
    EXPECT_EQ(ShellErrorText(2), "File not  found!");
    EXPECT_EQ(ShellErrorText(3), "Path not  found!");
    EXPECT_EQ(ShellErrorText(0), "Error: insufficient memory!");
    EXPECT_EQ(ShellErrorText(31), "Error code: 31");
}

// The main window on the shipped chip database whose program folder is a scratch folder (where
// the recent projects of both shipped types live).
class StartPage : public testing::Test {
  protected:
    void SetUp() override {
        // Both variables are set just around the construction of ProgramObjects and removed
        // straight after it, so the paths have to be picked up there. Moving the construction
        // outside this stretch would lose the recorded notices and the prepared dialog answers.
        setenv("PALMORA_NOTICES", notices.c_str(), 1);
        setenv("PALMORA_ANSWERS", answers.c_str(), 1);
        // An answer is one line holding the dialog's title, a tab and the file to be chosen. The
        // title must match the dialog that the Open button brings up.
        std::ofstream(answers) << "jorv touch key project\t" << scratch.File("b.jvtkpro") << "\n";
        objects = std::make_unique<ProgramObjects>();
        unsetenv("PALMORA_NOTICES");
        unsetenv("PALMORA_ANSWERS");
        std::string error;
        ASSERT_TRUE(test::LoadShippedData(*objects, language, error)) << error;
        // The folder is redirected after the shipped data has been loaded. The closing slash is
        // part of the form that appFolder takes.
        objects->appFolder = scratch.path() + "/";
        frame = test::ShowMainWindow(*objects);
        ASSERT_TRUE(frame);
        frame->ShowBaseSettingPage();
        page = static_cast<CPannelBaseSetting *>(frame->Page(kStartPage));
    }
    void TearDown() override {
        // The window is missing when an assertion in SetUp failed early, and TearDown still runs
        // then.
        if (frame) frame->close();
    }
    void Click(C3DListCtrl &list, int row, bool twice = false) {
        // The item's rectangle is in viewport coordinates, so the click has to go to the viewport
        // and not to the list widget around it.
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        if (twice)
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, r.center());
        else
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center());
    }
    // SetUp reads this value, so a derived fixture must change it in its constructor.
    int language = touchtool::kLangEnglish;
    // The order of these members matters. The scratch folder comes before the two paths built from
    // it, and the objects come before the window that uses them, so that the window is destroyed
    // first.
    test::ScratchFolder scratch;
    std::string notices = scratch.File("notices.txt");
    std::string answers = scratch.File("answers.txt");
    std::unique_ptr<ProgramObjects> objects;
    std::unique_ptr<CMainFrameWnd> frame;
    CPannelBaseSetting *page = nullptr;
};

TEST_F(StartPage, ChoosingFamilyAndTypeFillsTheListsAndMarksTheChipKind) {
    // The file is written after the window is shown but before a type is chosen, so the recent
    // list has to read the folder at that choice. The text file beside it has a Date line too, yet
    // must not be listed because its extension differs.
    std::ofstream(scratch.File("a.jvtkpro")) << "//Date:2026-02-03 04:05:06\r\n// Description: mine\r\nTYPE=x\r\n";
    std::ofstream(scratch.File("notes.txt")) << "// Date: no project\n";
    EXPECT_EQ(frame->ViewMain().Stack(), std::vector<CPannelBase *>{page});
    EXPECT_FALSE(page->NextButton().isEnabled());
    EXPECT_FALSE(page->NextHint().isVisible());
    ASSERT_EQ(page->FamilyList().topLevelItemCount(), 2);
    Click(page->FamilyList(), 1);
    ASSERT_EQ(page->TypeList().topLevelItemCount(), 1);
    // A chip without a package: "Next Step" waits, and the line beside it says for what.
    EXPECT_FALSE(page->NextButton().isEnabled());
    EXPECT_TRUE(page->NextHint().isVisible());
    EXPECT_EQ(page->NextHint().text(), "Choose a package of the chip above to go on.");
    // Every column fits its list: no horizontal scroll bar, the remarks within the list.
    for (C3DListCtrl *list : {&page->FamilyList(), &page->TypeList(), &page->DocumentList()}) {
        // The widths are added up for each list, as a sum beyond the viewport's width would bring
        // up the horizontal scroll bar.
        int total = 0;
        for (int c = 0; c < list->columnCount(); ++c) total += list->columnWidth(c);
        EXPECT_LE(total, list->viewport()->width()) << list->Kind();
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << list->Kind();
    }
    test::SaveShot(*frame, "start-chip-en");
    EXPECT_EQ(page->TypeList().topLevelItem(0)->text(0), "RQ36K1139 20-SOP STK");
    EXPECT_FALSE(page->TypeList().topLevelItem(0)->text(2).isEmpty());
    ASSERT_GE(page->DocumentList().topLevelItemCount(), 1);
    EXPECT_EQ(page->DocumentList().topLevelItem(0)->text(0), "Data Sheet");

    Click(page->TypeList(), 0);
    EXPECT_TRUE(page->NextButton().isEnabled());
    EXPECT_FALSE(page->NextHint().isVisible());
    EXPECT_TRUE(page->IsStk());
    EXPECT_EQ(frame->Frame().isStkChip, 1);
    EXPECT_EQ(frame->Frame().isFtkChip, 0);
    ASSERT_EQ(page->RecentList().topLevelItemCount(), 1);
    EXPECT_EQ(page->RecentList().topLevelItem(0)->text(0), "a");
    EXPECT_EQ(page->RecentList().topLevelItem(0)->text(1), "2026-02-03 04:05:06");
    EXPECT_EQ(page->RecentList().topLevelItem(0)->text(2), "mine");

    // The same type again: the model reports no change and the lists stay.
    page->RecentList().clear();
    // The list was emptied by hand just before. The project file is still in the folder, so a
    // refill would show one row again, and zero rows prove that the click did nothing.
    Click(page->TypeList(), 0);
    EXPECT_EQ(page->RecentList().topLevelItemCount(), 0);

    Click(page->FamilyList(), 0);
    EXPECT_EQ(page->TypeList().topLevelItem(0)->text(0), "RQ36KA1100 28-SOP FTK");
    Click(page->TypeList(), 0);
    // Going from one family to the other must turn the chip kind round as well, not just refill
    // the type list.
    EXPECT_FALSE(page->IsStk());
    EXPECT_EQ(frame->Frame().isFtkChip, 1);
    test::SaveShot(*frame, "start-en");
}

TEST_F(StartPage, OpeningASolutionSelectsItsTypeWithoutRemarks) {
    // The solution is saved with family 1 chosen, then family 0 is selected. Opening the file
    // therefore has to move the selection back, and the checks below cannot pass on a leftover
    // state.
    frame->Frame().ChooseType(1, 0);
    ASSERT_EQ(touchtool::SaveSolution(objects->chips, scratch.File("b.jvtkpro"), 0), touchtool::kSaveOk);
    frame->Frame().ChooseType(0, 0);
    QTest::mouseClick(&page->OpenButton(), Qt::LeftButton);
    // The whole record is compared, so opening the solution may not raise any further notice or
    // dialog.
    EXPECT_EQ(test::ReadFile(notices), "dialog\tjorv touch key project\t" + scratch.File("b.jvtkpro") + "\n");
    EXPECT_EQ(objects->chips.selectedFamily, 1);
    EXPECT_EQ(page->FamilyList().currentItem(), page->FamilyList().topLevelItem(1));
    ASSERT_EQ(page->TypeList().topLevelItemCount(), 1);
    EXPECT_EQ(page->TypeList().currentItem(), page->TypeList().topLevelItem(0));
    // Clicking the family fills this remarks column, as the first test shows, whereas opening a
    // solution leaves it empty.
    EXPECT_EQ(page->TypeList().topLevelItem(0)->text(2), "");
    EXPECT_TRUE(page->NextButton().isEnabled());
    EXPECT_TRUE(page->IsStk());
    ASSERT_EQ(page->RecentList().topLevelItemCount(), 1);
    EXPECT_EQ(page->RecentList().topLevelItem(0)->text(0), "b");
    // "Next Step" blinks twice and ends visible.
    QTest::qWait(1000);
    EXPECT_TRUE(page->NextButton().isVisible());
}

TEST_F(StartPage, ASolutionThatCannotBeOpenedIsReported) {
    EXPECT_EQ(page->OpenSolution(scratch.File("missing.jvtkpro")), 0);
    // This file exists and has a valid comment head, but its content names a type that the
    // database does not have.
    std::ofstream(scratch.File("alien.jvtkpro")) << "// Date: x\nRQ99 UNKNOWN\n";
    EXPECT_EQ(page->OpenSolution(scratch.File("alien.jvtkpro")), 0);
    const std::string recorded = test::ReadFile(notices);
    EXPECT_NE(recorded.find("notice\tT_NOFILEFOUND\t"), std::string::npos) << recorded;
    // Neither failed attempt may leave a type chosen, which is also why the next step stays
    // disabled.
    EXPECT_EQ(objects->chips.currentType, nullptr);
    EXPECT_FALSE(page->NextButton().isEnabled());
}

TEST_F(StartPage, NextStepLeadsByChipKind) {
    Click(page->FamilyList(), 1);
    Click(page->TypeList(), 0);
    QTest::mouseClick(&page->NextButton(), Qt::LeftButton);
    // Events still waiting in the queue are handled here, so that the page change is complete
    // before the stack is read.
    QCoreApplication::processEvents();
    // For this chip kind the new page replaces the start page, so it is alone on the stack. For
    // the other kind the check below looks at the top page alone and leaves open what lies
    // beneath.
    EXPECT_EQ(frame->ViewMain().Stack(), std::vector<CPannelBase *>{frame->Page(kStkModePage)});
    frame->ShowBaseSettingPage();
    Click(page->FamilyList(), 0);
    Click(page->TypeList(), 0);
    QTest::mouseClick(&page->NextButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ViewMain().Stack().back(), frame->Page(kModeSelectPage));
    EXPECT_EQ(test::ReadFile(notices), "");
}

class StartPageChinese : public StartPage {
  protected:
    // The test framework constructs the fixture before it calls SetUp, so the language is already
    // changed when the shipped data is loaded.
    StartPageChinese() { language = touchtool::kLangChinese; }
};

TEST_F(StartPageChinese, Screenshot) {
    Click(page->FamilyList(), 0);
    Click(page->TypeList(), 0);
    EXPECT_EQ(page->OpenButton().text(), QString::fromUtf8("打开方案"));
    test::SaveShot(*frame, "start-cn");
}

} // namespace
} // namespace palmora
