// The finish page: output colours, a failed check, the header export and Save Solution through
// the test seams, and the page in both languages.
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "app/finish_page.h"
#include "app/main_frame_wnd.h"
#include "app/tests/ui_test_support.h"
#include "core/chip_database.h"
#include "core/files.h"
#include "core/page_values.h"
#include "tool_runner.h"

namespace palmora {
namespace {

// Checks how output lines are coloured, then drives the finish page with mouse clicks inside a
// real main window on the shipped data. The fixture queues the dialog answers in a file, builds
// the program objects and the window, and chooses a chip type. A test then assigns keys if it
// needs them, shows the page, picks an output and clicks Finish or Save. Results are read back
// from the scratch folder, from the type's modified flag and from the file of recorded notices and
// dialogs. The answers must be on disk and both environment variables set before the program
// objects are constructed.
TEST(OutputLevelColour, ByLevel) {
    const std::pair<int, QColor> cases[] = {
        {0, QColor(0, 0, 0)},   {1, QColor(180, 0, 180)}, {2, QColor(0, 130, 0)}, {3, QColor(0, 64, 64)},
        {4, QColor(160, 0, 0)}, {5, QColor(200, 0, 0)},   {6, QColor(0, 0, 200)},
    };
    for (const auto &[level, colour] : cases) EXPECT_EQ(FromColorRef(OutputLevelColour(level)), colour) << level;
}

TEST(OutputWindow, AppendsColouredLines) {
    QTextEdit edit;
    OutputWindow window(edit);
    window.AppendLine(0, "compiling a.c ...");
    window.AppendLine(4, "a.c(3): error C141");
    EXPECT_EQ(window.Text(), "compiling a.c ...\na.c(3): error C141");
    // Block 1 is the second line. charFormat() reports the character before the cursor, so one
    // step forward makes it describe the first letter of the level 4 line.
    QTextCursor cursor(edit.document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(160, 0, 0));
    window.Clear();
    EXPECT_EQ(window.Text(), "");
}

// Members are destroyed in reverse order, so the window goes before the program objects it was
// built on. The page and the type are plain pointers that the fixture does not own.
class FinishPage : public testing::Test {
  protected:
    void SetUp() override {
        // Each line pairs a dialog's key with the path to answer, split by a tab. SAVE_SOLUTION
        // stands twice because the no-room test clicks Save twice. The stream is a temporary, so
        // the file is flushed and closed by the end of this statement.
        std::ofstream(answers) << "Save Header File\t" << scratch.File("headers") << "\n"
                               << "SAVE_SOLUTION\t" << scratch.File("design.jvtkpro") << "\n"
                               << "SAVE_SOLUTION\t" << scratch.File("design.jvtkpro") << "\n"
                               << "Save Project\t" << scratch.File("new-project") << "/\n";
        // Both variables exist only while ProgramObjects is constructed, so objects built later in
        // the same process do not pick up this test's files.
        setenv("PALMORA_NOTICES", notices.c_str(), 1);
        setenv("PALMORA_ANSWERS", answers.c_str(), 1);
        objects = std::make_unique<ProgramObjects>();
        unsetenv("PALMORA_NOTICES");
        unsetenv("PALMORA_ANSWERS");
        std::string error;
        ASSERT_TRUE(test::LoadShippedData(*objects, language, error)) << error;
        frame = test::ShowMainWindow(*objects);
        ASSERT_TRUE(frame);
        // The choice has to come before CurrentType(), whose result the tests use for the rest of
        // their run.
        frame->Frame().ChooseType(0, 0);
        type = frame->Frame().CurrentType();
        page = static_cast<CPannelFinish *>(frame->Page(kFinishPage));
    }
    // Tests can end with unsaved changes; the no-room test does so on purpose. Clearing the flag
    // first lets the window close as an unmodified project.
    void TearDown() override {
        type->modified = 0;
        frame->close();
    }
    // Gives rule 0 to the first three pins, which the export and save tests do before showing the
    // page. A failed ASSERT leaves only this helper, not the test that called it.
    void AssignKeys() {
        std::string error;
        for (int pin : {0, 1, 2}) ASSERT_TRUE(touchtool::AssignRule(*type, pin, 0, error)) << error;
    }
    // A member rather than a constant, so that a derived fixture can change it in its constructor,
    // before SetUp() loads the data.
    int32_t language = touchtool::kLangEnglish;
    // Must stay above the two paths below, whose initialisers call it.
    test::ScratchFolder scratch;
    std::string notices = scratch.File("notices.txt");
    std::string answers = scratch.File("answers.txt");
    std::unique_ptr<ProgramObjects> objects;
    std::unique_ptr<CMainFrameWnd> frame;
    CPannelFinish *page = nullptr;
    touchtool::CChipType *type = nullptr;
};

// No keys are assigned here, which is what makes the check fail. The last entry of the view's
// stack is then the IO mapping page, nothing stands in the headers folder, and some notice has
// been recorded.
TEST_F(FinishPage, AFailedCheckGoesToTheIoMappingPage) {
    frame->ShowFinishPage();
    QTest::mouseClick(&page->FinishButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ViewMain().Stack().back(), frame->Page(kIoMappingPage));
    EXPECT_FALSE(touchtool::IsFolder(scratch.File("headers")));
    EXPECT_NE(test::ReadFile(notices), "");
}

TEST_F(FinishPage, ExportsTheHeadersIntoTheChosenFolder) {
    AssignKeys();
    ASSERT_TRUE(touchtool::IsFolder(scratch.path()));
    // The folder is made beforehand because this case exports into an existing one; the IDE
    // project test covers a folder that is still missing.
    QDir().mkpath(QString::fromStdString(scratch.File("headers")));
    frame->ShowFinishPage();
    page->OutputChoice(kOutputHeaders).setChecked(true);
    QTest::mouseClick(&page->FinishButton(), Qt::LeftButton);
    EXPECT_TRUE(touchtool::IsRegularFile(scratch.File("headers/setting.h")));
    const std::string recorded = test::ReadFile(notices);
    // A record is the kind, the key and the detail, split by tabs. Matching up to the second tab
    // ties the check to the whole key but not to the wording.
    EXPECT_NE(recorded.find("dialog\tSave Header File\t"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("notice\tT_EXPHEADEROK\t"), std::string::npos) << recorded;
}

// The project-folder dialog names a folder that does not exist yet: the export makes it.
TEST_F(FinishPage, ExportsTheIdeProjectIntoANewFolder) {
    // The chip types' source archives are made into the built program folder.
    frame->Frame().appFolder = touchtool::WithSlash(QFileInfo(PALMORA_PROGRAM).absolutePath().toStdString());
    AssignKeys();
    ASSERT_FALSE(touchtool::IsFolder(scratch.File("new-project")));
    frame->ShowFinishPage();
    page->OutputChoice(kOutputIdeProject).setChecked(true);
    QTest::mouseClick(&page->FinishButton(), Qt::LeftButton);
    EXPECT_TRUE(touchtool::IsRegularFile(scratch.File("new-project/setting.h")));
    const std::string recorded = test::ReadFile(notices);
    EXPECT_NE(recorded.find("notice\tT_EXPPROJECTOK\t"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("T_MEDIA_ERROR"), std::string::npos) << recorded;
}

TEST_F(FinishPage, SavesTheSolution) {
    AssignKeys();
    frame->ShowFinishPage();
    QTest::mouseClick(&page->SaveButton(), Qt::LeftButton);
    // Assigning the keys changed the project; a zero here shows that the successful save cleared
    // the flag.
    EXPECT_EQ(type->modified, 0);
    std::string text;
    ASSERT_TRUE(touchtool::ReadTextFile(scratch.File("design.jvtkpro"), text));
    EXPECT_NE(text.find("RQ36KA1100 28-SOP FTK"), std::string::npos);
    EXPECT_NE(test::ReadFile(notices).find("notice\tT_SAVESLN_OK\t"), std::string::npos);
    // These two lines only fill the output window for the screenshot; no expectation reads them.
    frame->Frame().LogOutput(0, "download successfully!");
    frame->Frame().LogOutput(4, "a.c(3): error C141");
    test::SaveShot(*frame, "finish-en");
}

// The standard error into a pipe while it lives: a file-size limit covers the file gtest would
// capture it in, not a pipe. (What it takes must fit the pipe's buffer.)
class StandardErrorPipe {
  public:
    // Flushing first sends text already buffered to the old standard error. Once the extra write
    // end is closed, descriptor 2 is the pipe's only writer in this object, which Take() relies on
    // to see the end of the data.
    StandardErrorPipe() {
        if (::pipe(ends_) != 0) throw std::runtime_error("pipe failed");
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(ends_[1], STDERR_FILENO);
        ::close(ends_[1]);
    }
    // Call it exactly once: it restores the standard error and closes the descriptors. Restoring
    // comes before reading because it closes the pipe's last write end; with a writer still open,
    // the loop would wait for more data instead of getting 0.
    std::string Take() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::string text;
        char chunk[4096];
        for (ssize_t n; (n = ::read(ends_[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
        ::close(ends_[0]);
        return text;
    }

  private:
    int ends_[2] = {-1, -1};
    int saved_ = -1;
};

// No room to write (a file-size limit stands for a full disk): Save Solution and the header export
// fail with their notice and leave the old files whole. The notices' own record cannot grow either,
// so each goes to the standard error with the reason, never lost unseen.
TEST_F(FinishPage, NoRoomToWriteKeepsTheOldFilesAndSaysWhy) {
    AssignKeys();
    frame->ShowFinishPage();
    // This first save, made while there is still room, takes the first SAVE_SOLUTION answer and
    // leaves the file that the failed save must not touch.
    QTest::mouseClick(&page->SaveButton(), Qt::LeftButton);
    const std::string oldSolution = test::ReadFile(scratch.File("design.jvtkpro"));
    ASSERT_NE(oldSolution, "");
    QDir().mkpath(QString::fromStdString(scratch.File("headers")));
    std::ofstream(scratch.File("headers/setting.h")) << "old header";
    const std::string recordedBefore = test::ReadFile(notices);
    // The first save cleared the flag, so it is set again to show that a failed save leaves the
    // project marked as modified.
    type->modified = 1;
    page->OutputChoice(kOutputHeaders).setChecked(true);
    StandardErrorPipe standardError;
    {
        // The limit holds only inside this block. It ends before the pipe is read and the files
        // are compared, so that later writes in the process work again.
        testsupport::InProcessFileLimit full(0);
        QTest::mouseClick(&page->SaveButton(), Qt::LeftButton);
        QTest::mouseClick(&page->FinishButton(), Qt::LeftButton);
    }
    const std::string said = standardError.Take();
    EXPECT_EQ(test::ReadFile(scratch.File("design.jvtkpro")), oldSolution);
    EXPECT_NE(type->modified, 0);
    EXPECT_EQ(test::ReadFile(scratch.File("headers/setting.h")), "old header");
    EXPECT_EQ(test::ReadFile(notices), recordedBefore);
    // The whole fallback line is matched: the record's path, the system's reason, then the notice
    // that could not be recorded.
    EXPECT_NE(said.find(notices + ": cannot be written: File too large; the record: notice\tT_NOFILEFOUND\t"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("design.jvtkpro: File too large"), std::string::npos) << said;
    EXPECT_NE(said.find("setting.h: File too large"), std::string::npos) << said;
    // A failed export must not announce success as well.
    EXPECT_EQ(said.find("T_EXPHEADEROK"), std::string::npos) << said;
}

// The base class is constructed with English first; this constructor then replaces the language
// before SetUp() runs.
class FinishPageChinese : public FinishPage {
  protected:
    FinishPageChinese() { language = touchtool::kLangChinese; }
};

TEST_F(FinishPageChinese, Screenshot) {
    frame->ShowFinishPage();
    EXPECT_EQ(page->FinishButton().text(), QString::fromUtf8("完成"));
    frame->Frame().LogOutput(2, "Done.");
    test::SaveShot(*frame, "finish-cn");
}

} // namespace
} // namespace palmora
