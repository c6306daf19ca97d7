// The software package page: the package list of a chip, the version text, and the web address a
// double click opens.
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "app/draw_support.h"
#include "app/main_frame_wnd.h"
#include "app/package_page.h"
#include "app/tests/ui_test_support.h"
#include "core/chip_database.h"
#include "core/files.h"
#include "core/package_list.h"
#include "tests/test_http_server.h"
#include "tests/test_support.h"

namespace palmora {
namespace {

// The blank at the end belongs to the text. 1.25 is exact in binary and so a true tie, which comes
// out as 1.2 and not 1.3, while 0.96 rounds up to 1.0.
TEST(PackageVersionText, OneDecimalAndABlank) {
    EXPECT_EQ(PackageVersionText(2.0f), "2.0 ");
    EXPECT_EQ(PackageVersionText(1.25f), "1.2 ");
    EXPECT_EQ(PackageVersionText(0.96f), "1.0 ");
}

// The path is escaped so that it can only extend the base: slashes stay, while the dots of a ".."
// step, the colon of a scheme, and the ? and # signs become percent codes. A single dot, as in
// "1.zip", is left as it is.
TEST(PackageWebAddress, StaysBelowTheBase) {
    const std::string base = "http://127.0.0.1/pages/";
    EXPECT_EQ(PackageWebAddress(base, "packages/demo 1.zip"), base + "packages/demo%201.zip");
    EXPECT_EQ(PackageWebAddress(base, "../../x?y#z"), base + "%2E%2E/%2E%2E/x%3Fy%23z");
    EXPECT_EQ(PackageWebAddress(base, "http://elsewhere/a"), base + "http%3A//elsewhere/a");
    // The base has 23 characters, so the full address would have 623; the result is cut to 511.
    EXPECT_EQ(PackageWebAddress(base, std::string(600, 'a')).size(), 511u);
}

// Fixture with a package list of two chips: A has one package and B has none, which gives the
// tests a filled list and an empty one.
class PackagePage : public testing::Test {
  protected:
    void SetUp() override {
        // The folder has to exist first, because a file stream creates no folders.
        QDir().mkpath(QString::fromStdString(scratch.File("data")));
        std::ofstream(scratch.File("data/SoftPackage.cfg"))
            << R"({"HD MODE": 1, "Chips": [)"
            << R"({"IC_Name": "A", "Gen_Date": "2026-01-15", "Soft_Package": [{"name": "demo", "version": 2.0,)"
            << R"( "Gen_Date": "2026-02-01", "path": "p/demo 1.zip", "desText": "first"}]},)"
            << R"({"IC_Name": "B", "Gen_Date": "2026-01-16", "Soft_Package": []}]})";
        setenv("PALMORA_NOTICES", notices.c_str(), 1);
        objects = std::make_unique<ProgramObjects>();
        unsetenv("PALMORA_NOTICES");
        std::string error;
        ASSERT_TRUE(test::LoadShippedData(*objects, language, error)) << error;
        // Set after the shipped data is loaded, so the texts and chips come from the shipped
        // folder while the package list is read from the scratch folder.
        objects->appFolder = scratch.path() + "/";
        // Unlike the notices variable, this one stays set for the whole test, and TearDown removes
        // it so that later tests do not inherit it.
        setenv("PALMORA_PACKAGE_WEB", "http://127.0.0.1/pages/", 1);
        frame = test::ShowMainWindow(*objects);
        ASSERT_TRUE(frame);
        frame->ShowPackagePage();
        page = static_cast<CPannelPackage *>(frame->Page(kPackagePage));
    }
    void TearDown() override {
        unsetenv("PALMORA_PACKAGE_WEB");
        frame->close();
    }
    void Click(C3DListCtrl &list, int row) {
        // In the first column: a row's rectangle spans every column, wider than the list.
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        // The click goes to the viewport because visualItemRect gives viewport coordinates.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
    }
    int32_t language = touchtool::kLangEnglish;
    test::ScratchFolder scratch;
    // Initialized from scratch, so it has to stay declared after it.
    std::string notices = scratch.File("notices.txt");
    std::unique_ptr<ProgramObjects> objects;
    std::unique_ptr<CMainFrameWnd> frame;
    CPannelPackage *page = nullptr;
};

TEST_F(PackagePage, ListsAChipsPackagesAndOpensTheirPage) {
    ASSERT_EQ(page->ChipList().topLevelItemCount(), 2);
    Click(page->ChipList(), 0);
    ASSERT_EQ(page->PackageList().topLevelItemCount(), 1);
    EXPECT_EQ(page->PackageList().topLevelItem(0)->text(1), "2.0 ");
    EXPECT_EQ(page->PackageList().topLevelItem(0)->text(2), "2026-02-01");
    Click(page->PackageList(), 0);
    // The handler is called directly. The click before it selects the row whose page is to open.
    page->OnPackageDblClick();
    // The whole file is compared, so any other recorded notice would fail the test too. The blank
    // in the package path arrives as %20.
    EXPECT_EQ(test::ReadFile(notices), "open\t\thttp://127.0.0.1/pages/p/demo%201.zip\n");
    test::SaveShot(*frame, language == touchtool::kLangEnglish ? "package-en" : "package-cn");
    // Chip B has no packages, so the row left from chip A has to disappear.
    Click(page->ChipList(), 1);
    EXPECT_EQ(page->PackageList().topLevelItemCount(), 0);
}

// Nothing is fetched or written when the window is made; the list the page shows is the one
// fetched from the update server when the page opened first in the run.
TEST(PackagePageServer, FetchesTheListWhenThePageOpens) {
    test::ScratchFolder scratch;
    // An older list already lies on disk, so finding NEW in the page later proves that the fetched
    // list was used.
    touchtool::test::WriteFile(scratch.File("data/SoftPackage.cfg"), R"({"Chips": [{"IC_Name": "OLD"}]})");
    const std::string archive = scratch.File("list.zip");
    touchtool::test::WriteZip(
        archive, {{"SoftPackage.cfg", R"({"Chips": [{"IC_Name": "NEW", "Gen_Date": "2026-03-01", )"
                                      R"("Soft_Package": [{"name": "demo", "version": 1.5, )"
                                      R"("Gen_Date": "2026-03-02", "path": "p/d.zip", "desText": "d"}]}]})"}});
    touchtool::test::TestHttpServer server({{touchtool::kPackageListAddressPath, {200, test::ReadFile(archive)}}});
    // Kept so that the address can be put back once the page has been opened.
    const QByteArray keptAddress = qgetenv("PALMORA_UPDATE_URL");
    qputenv("PALMORA_UPDATE_URL", QByteArray::fromStdString(server.Url()));
    setenv("PALMORA_NOTICES", scratch.File("notices.txt").c_str(), 1);
    ProgramObjects objects;
    unsetenv("PALMORA_NOTICES");
    objects.texts.Load(test::ShippedDataFolder() + "Palmora.xml");
    objects.appFolder = scratch.path() + "/";
    CMainFrameWnd frame(objects);
    frame.resize(1060, 640);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Showing the window alone must send no request and leave the old list as the only file in the
    // data folder.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(touchtool::ListFolder(scratch.File("data"), "*").size(), 1u);
    frame.ShowPackagePage();
    // Leaving the page and opening it again must not fetch a second time; the request list below
    // has exactly one entry.
    frame.ShowBaseSettingPage();
    frame.ShowPackagePage();
    qputenv("PALMORA_UPDATE_URL", keptAddress);
    auto *page = static_cast<CPannelPackage *>(frame.Page(kPackagePage));
    ASSERT_EQ(page->ChipList().topLevelItemCount(), 1);
    EXPECT_EQ(page->ChipList().topLevelItem(0)->text(0), "NEW");
    EXPECT_EQ(server.Requests(),
              std::vector<std::string>{std::string(touchtool::kPackageListAddressPath) + " TorWendle"});
    // Still a single file: the fetched archive leaves nothing beside the list.
    EXPECT_EQ(touchtool::ListFolder(scratch.File("data"), "*").size(), 1u);
    frame.close();
}

// In a 1060x640 window every column of both lists lies inside its list, none cut below its
// caption's width, and the dates stand whole.
TEST_F(PackagePage, ColumnsFitTheList) {
    // Fills the package list, as otherwise it would have no date row to measure.
    Click(page->ChipList(), 0);
    struct ListCase {
        C3DListCtrl &list;
        int dateColumn;
    };
    // The date stands in column 1 of the chip list and in column 2 of the package list.
    for (const ListCase &c : {ListCase{page->ChipList(), 1}, ListCase{page->PackageList(), 2}}) {
        C3DListCtrl &list = c.list;
        int total = 0;
        for (int column = 0; column < list.columnCount(); ++column) {
            total += list.columnWidth(column);
            EXPECT_GE(list.columnWidth(column),
                      QFontMetrics(list.header()->font()).horizontalAdvance(list.headerItem()->text(column)))
                << column;
        }
        // Columns wider in sum than the contents area would push the last one out of view.
        EXPECT_LE(total, list.contentsRect().width());
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            QTreeWidgetItem *item = list.topLevelItem(row);
            const QString date = item->text(c.dateColumn);
            const QFont face = NarrowFont(list.FontHeight(), list.Italic()); // the face the rows are drawn in
            EXPECT_GE(list.columnWidth(c.dateColumn), QFontMetrics(face).horizontalAdvance(date)) << date.toStdString();
        }
    }
}

class PackagePageChinese : public PackagePage {
  protected:
    // Set in the constructor, because SetUp loads the texts in this language.
    PackagePageChinese() { language = touchtool::kLangChinese; }
};

TEST_F(PackagePageChinese, ShowsChineseCaptions) {
    EXPECT_EQ(page->PackageList().headerItem()->text(0), QString::fromUtf8("软件包"));
    Click(page->ChipList(), 0);
    test::SaveShot(*frame, "package-cn");
}

} // namespace
} // namespace palmora
