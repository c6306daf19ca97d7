// The main view's page stack and the navigation view's clicks, driven through the real widgets.
#include <QTest>

#include <gtest/gtest.h>

#include "app/pannel_base.h"
#include "app/view_main.h"
#include "app/view_navi.h"

namespace palmora {
namespace {

// Drives two widgets through the calls and mouse events that the window uses. The first fixture
// puts three captioned pages into a main view and checks the order of the stack, which page is
// visible and the window title after showing, raising and closing them. The second fills a
// navigation view with three items that count their own runs, so a test can tell which command ran
// and how often.
class PageStack : public testing::Test {
  protected:
    void SetUp() override {
        window.resize(900, 600);
        for (int i = 0; i < 3; ++i) {
            pages[i] = new CPannelBase(QSize(485, 265), view);
            pages[i]->SetCaption(QString("page %1").arg(i));
            pages[i]->RecordChildRects();
        }
        window.show();
    }
    // Turns page indexes, bottom first, into the pointers that the view's stack is compared with.
    std::vector<CPannelBase *> Stack(std::initializer_list<int> indexes) {
        std::vector<CPannelBase *> stack;
        for (int i : indexes) stack.push_back(pages[i]);
        return stack;
    }
    QWidget window;
    // The window is the parent of the view and the view is the parent of the pages, so Qt deletes
    // them with the window and the fixture deletes nothing.
    CViewMain *view = new CViewMain(&window, "1.0", {[] {}, [] {}});
    CPannelBase *pages[3];
};

TEST_F(PageStack, EmptyViewPlacesTheStartButtons) {
    // The expected buttons are centred, (900 - 210) / 2 = 345, and the second stands 45 lower: a
    // height of 33 and a gap of 12.
    view->setGeometry(0, 0, 900, 600);
    EXPECT_EQ(view->StartButton().geometry(), QRect(345, 418, 210, 33));
    EXPECT_EQ(view->OpenProjectButton().geometry(), QRect(345, 463, 210, 33));
    EXPECT_EQ(window.windowTitle(), "1.0");
}

TEST_F(PageStack, ShowingThePageOnTopChangesNothing) {
    view->ShowPage(pages[0]);
    view->ShowPage(pages[1]);
    EXPECT_EQ(window.windowTitle(), "page 1 - 1.0");
    // A marker title: showing the page that is already on top must return without setting the
    // title again.
    window.setWindowTitle("untouched");
    view->ShowPage(pages[1]);
    EXPECT_EQ(view->Stack(), Stack({0, 1}));
    EXPECT_EQ(window.windowTitle(), "untouched");
}

TEST_F(PageStack, ALowerPageMovesToTheTopOnce) {
    view->ShowPage(pages[0]);
    view->ShowPage(pages[1]);
    // The stack goes from 0, 1 to 1, 0: the page is moved, not added a second time.
    view->ShowPage(pages[0]);
    EXPECT_EQ(view->Stack(), Stack({1, 0}));
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_FALSE(pages[1]->isVisible());
    // The page on top fills the whole view, whatever its template size.
    EXPECT_EQ(pages[0]->geometry(), view->rect());
}

TEST_F(PageStack, ClosingAPageShowsThePageBelow) {
    view->ShowPage(pages[0]);
    view->ShowPage(pages[2]);
    // Closing the page itself is enough: the view must notice, drop it from the stack and restore
    // the title of the page below.
    pages[2]->close();
    EXPECT_EQ(view->Stack(), Stack({0}));
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());
    EXPECT_EQ(window.windowTitle(), "page 0 - 1.0");
}

TEST_F(PageStack, EscapeOnAPageDoesNothing) {
    view->ShowPage(pages[0]);
    // Escape would close an ordinary dialog; a page has to stay on the stack for this key and for
    // Return.
    QTest::keyClick(pages[0], Qt::Key_Escape);
    QTest::keyClick(pages[0], Qt::Key_Return);
    EXPECT_EQ(view->Stack(), Stack({0}));
    EXPECT_TRUE(pages[0]->isVisible());
}

class Navigation : public testing::Test {
  protected:
    void SetUp() override {
        const int group = navi.AddGroup("Configuration");
        for (int i = 0; i < 3; ++i)
            ids[i] = navi.AddItem(group, QString("item %1").arg(i), 160, [this, i] { ++runs[i]; });
        navi.resize(160, 600);
        navi.show();
        // Places the items for the new size; Centre reads their rectangles, so this must come
        // before the first click.
        navi.Relayout();
    }
    // Aims at the rectangle the view itself has laid out, so the tests hold no item positions.
    QPoint Centre(int index) const { return navi.Item(ids[index])->rect.ToQRect().center(); }
    CViewNavi navi{nullptr};
    int ids[3] = {};
    int runs[3] = {};
};

TEST_F(Navigation, IdsCountFromTheirBases) {
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[2], 3);
    // Groups have a number range of their own, which keeps them apart from the items counted from
    // 1.
    EXPECT_NE(navi.Group(kFirstGroupId), nullptr);
}

TEST_F(Navigation, PressAndReleaseOnOneItemRunsIt) {
    // The move comes first, as with a real mouse, so the item is under the pointer before the
    // press.
    QTest::mouseMove(&navi, Centre(1));
    QTest::mousePress(&navi, Qt::LeftButton, {}, Centre(1));
    QTest::mouseRelease(&navi, Qt::LeftButton, {}, Centre(1));
    // The sum shows that one command ran once; the next line shows that it was the right one.
    EXPECT_EQ(runs[0] + runs[1] + runs[2], 1);
    EXPECT_EQ(runs[1], 1);
}

TEST_F(Navigation, PressAndReleaseOnDifferentItemsRunsNothing) {
    QTest::mouseMove(&navi, Centre(0));
    QTest::mousePress(&navi, Qt::LeftButton, {}, Centre(0));
    // The pointer leaves the pressed item before the release, which must cancel the click for both
    // items.
    QTest::mouseMove(&navi, Centre(2));
    QTest::mouseRelease(&navi, Qt::LeftButton, {}, Centre(2));
    EXPECT_EQ(runs[0] + runs[1] + runs[2], 0);
}

TEST_F(Navigation, ReleaseOnTheGroupHeaderRunsNothing) {
    // Halfway across the width of 160 and near the top, where the group's header lies.
    const QPoint header(80, 14);
    QTest::mouseMove(&navi, header);
    QTest::mousePress(&navi, Qt::LeftButton, {}, header);
    QTest::mouseRelease(&navi, Qt::LeftButton, {}, header);
    EXPECT_EQ(runs[0] + runs[1] + runs[2], 0);
}

} // namespace
} // namespace palmora
