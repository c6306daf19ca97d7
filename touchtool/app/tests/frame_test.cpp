// The main window on the shipped data: navigation captions in both languages, the chip guard, the
// faces drawing Chinese text, and screenshots of the empty main window.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/main_frame_wnd.h"
#include "app/tests/ui_test_support.h"
#include "core/chip_database.h"
#include "core/files.h"
#include "core/page_values.h"
#include "core/update_check.h"

namespace palmora {
namespace {

// The program-wide objects on the shipped data in one language; message boxes are recorded in
// `notices`.
std::unique_ptr<ProgramObjects> ShippedObjects(int32_t language, const std::string &notices) {
    setenv("PALMORA_NOTICES", notices.c_str(), 1);
    auto objects = std::make_unique<ProgramObjects>();
    unsetenv("PALMORA_NOTICES");
    objects->appFolder = test::ShippedDataFolder();
    objects->texts.SetLanguage(language);
    objects->texts.Load(objects->appFolder + "Palmora.xml");
    std::string error;
    EXPECT_TRUE(touchtool::LoadChipInfo(objects->appFolder, objects->chips, error)) << error;
    return objects;
}

struct NavigationCase {
    int32_t language;
    const char *shot;
    const char *firstItem;
    const char *lastItem;
};

// Before it is maximised the window has a size of its own, centred on its screen, so that a window
// manager that does not maximise shows it whole.
TEST(MainWindow, HasItsDefaultSizeCentredBeforeItIsMaximised) {
    test::ScratchFolder scratch;
    auto objects = ShippedObjects(touchtool::kLangEnglish, scratch.File("notices.txt"));
    CMainFrameWnd frame(*objects);
    EXPECT_EQ(frame.size(), QSize(1060, 640));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(frame.geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.geometry().center().y() - screen.center().y()), 1);
}

TEST(MainWindow, ShowsTheNavigationInTheChosenLanguage) {
    const NavigationCase cases[] = {
        {touchtool::kLangEnglish, "main-en", "Chip", "Update"},
        {touchtool::kLangChinese, "main-cn", "芯片选择", "更新"},
        // The language file offers no Traditional Chinese: English, never the ids.
        {touchtool::kLangTaiwan, "main-tw", "Chip", "Update"},
    };
    for (const auto &c : cases) {
        test::ScratchFolder scratch;
        auto objects = ShippedObjects(c.language, scratch.File("notices.txt"));
        CMainFrameWnd frame(*objects);
        frame.resize(1060, 640);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_EQ(frame.ViewNavi().Item(1)->Text(), QString::fromUtf8(c.firstItem));
        EXPECT_EQ(frame.ViewNavi().Item(7)->Text(), QString::fromUtf8(c.lastItem));
        EXPECT_EQ(frame.windowTitle().toStdString(), touchtool::ReadVersionText(objects->appFolder));
        EXPECT_TRUE(frame.ViewMain().StartButton().isVisible());
        test::SaveShot(frame, c.shot);
        frame.close();
    }
}

TEST(MainWindow, GuardedItemsWantAChipFirst) {
    test::ScratchFolder scratch;
    const std::string notices = scratch.File("notices.txt");
    auto objects = ShippedObjects(touchtool::kLangEnglish, notices);
    CMainFrameWnd frame(*objects);
    frame.resize(1060, 640);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CViewNavi &navi = frame.ViewNavi();
    auto click = [&navi](int id) {
        const QPoint at = navi.Item(id)->rect.ToQRect().center();
        QTest::mouseMove(&navi, at);
        QTest::mouseClick(&navi, Qt::LeftButton, {}, at);
    };
    click(6); // the package page needs no chip
    EXPECT_EQ(test::ReadFile(notices), "");
    click(2); // the mode select page does
    EXPECT_EQ(test::ReadFile(notices), "notice\tT_NEEDCHIP\tChoose a chip first.\n");
    EXPECT_FALSE(frame.ViewMain().StartButton().isVisible());
    frame.close();
}

// The version item of a modified project: the project is offered for saving (and saved) before
// the updater stand-in starts, and the window then closes without asking again.
TEST(MainWindow, VersionItemOffersToSaveBeforeTheUpdaterStarts) {
    test::ScratchFolder scratch;
    const std::string notices = scratch.File("notices.txt"), answers = scratch.File("answers.txt");
    const std::string log = scratch.File("standin.log"), solution = scratch.File("design.jvtkpro");
    std::ofstream(answers) << "T_QSAVESLN\tyes\nSAVE_SOLUTION\t" << solution << "\n";
    setenv("PALMORA_ANSWERS", answers.c_str(), 1);
    auto objects = ShippedObjects(touchtool::kLangEnglish, notices);
    unsetenv("PALMORA_ANSWERS");
    CMainFrameWnd frame(*objects);
    frame.resize(1060, 640);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.Frame().ChooseType(0, 0);
    std::string error;
    ASSERT_TRUE(touchtool::AssignRule(*frame.Frame().CurrentType(), 0, 0, error)) << error;

    // The updater kit goes into the test's own temporary folder.
    const std::string temp = scratch.File("tmp");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp)));
    const std::string keptTemp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", temp.c_str(), 1);
    setenv("PALMORA_STANDIN_LOG", log.c_str(), 1);
    CViewNavi &navi = frame.ViewNavi();
    const QPoint at = navi.Item(7)->rect.ToQRect().center();
    QTest::mouseMove(&navi, at);
    QTest::mouseClick(&navi, Qt::LeftButton, {}, at);
    const bool started =
        QTest::qWaitFor([&] { return test::ReadFile(log).find("gundra=") != std::string::npos; }, 10000);
    unsetenv("PALMORA_STANDIN_LOG");
    if (keptTemp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", keptTemp.c_str(), 1);

    ASSERT_TRUE(started);
    EXPECT_EQ(test::ReadFile(notices), "question\tT_QSAVESLN\t" + frame.Frame().Text("T_QSAVESLN") +
                                           "\ndialog\tSAVE_SOLUTION\t" + solution + "\nnotice\tT_SAVESLN_OK\t" +
                                           frame.Frame().Text("T_SAVESLN_OK") + "\n");
    EXPECT_TRUE(touchtool::IsRegularFile(solution));
    const std::string started_with = test::ReadFile(log);
    EXPECT_NE(started_with.find("argc=4\n"), std::string::npos) << started_with;
    EXPECT_NE(started_with.find("arg1=" + frame.Frame().Text("T_UPDATE_APURL") + "\n"), std::string::npos);
    EXPECT_FALSE(frame.isVisible());
}

// The count of dark pixels of a text drawn in black on white with the font.
QImage Drawn(const QFont &font, const QString &text) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

TEST(Faces, DrawChineseTextOfTheLanguageFileWithInk) {
    touchtool::CTextTable texts;
    texts.SetLanguage(touchtool::kLangChinese);
    texts.Load(test::ShippedDataFolder() + "Palmora.xml");
    const QString chinese = QString::fromStdString(touchtool::GetLangText(texts, "T_TAB_BASESETTING"));
    ASSERT_EQ(chinese, QString::fromUtf8("芯片选择"));
    // Characters no face has draw as the same empty boxes; real glyphs differ from them and
    // from one another.
    const QString missing = QString::fromUtf8("\uE000\uE000\uE000\uE000");
    for (const QFont &font : {SongFont(12), NarrowFont(16, false), DialogFont()}) {
        const QImage text = Drawn(font, chinese);
        EXPECT_NE(text, Drawn(font, missing)) << font.family().toStdString();
        EXPECT_NE(text, Drawn(font, QString())) << font.family().toStdString();
    }
}

} // namespace
} // namespace palmora
