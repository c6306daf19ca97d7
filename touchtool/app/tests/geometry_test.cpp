// Geometry of the main view's start buttons, the navigation bar and the pages' proportional
// layout, worked out by hand from the layout rules.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app/pannel_base.h"
#include "app/view_main.h"
#include "app/view_navi.h"

namespace palmora {
namespace {

// Compares the layout functions with rectangles worked out by hand, mostly through tables of cases
// whose size or label is printed with a failure. A Rect holds left, top, right and bottom, with
// right and bottom just past the last pixel. The start button, single child and navigation tests
// call pure functions. One test lays out real widgets, where the recording of the children has to
// come before the scaling.
struct StartButtonCase {
    int width, height;
    Rect start, open;
};

// At width 1000 a button is 234 wide, so it runs from (1000 - 234) / 2 = 383 to 617. The second
// button starts 12 below the first in each case, as in 602 to 614.
TEST(StartButtons, StandInTheLowerMiddleOfTheEmptyView) {
    const StartButtonCase cases[] = {
        {900, 600, {345, 418, 555, 451}, {345, 463, 555, 496}},
        // 210.9 wide: truncated; (901 - 210) / 2 rounds toward zero.
        {901, 600, {345, 418, 555, 451}, {345, 463, 555, 496}},
        {1000, 800, {383, 558, 617, 602}, {383, 614, 617, 658}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const StartButtonRects r = LayoutStartButtons(c.width, c.height);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.openProject, c.open);
    }
}

struct ScaleCase {
    const char *what;
    Rect recorded;
    ChildKind kind;
    double fx, fy;
    Rect scaled;
};

// Plain children have each edge multiplied and truncated: 3 * 1.5 gives 4 and 7 * 1.5 gives 10. An
// edit keeps its height and is centred in the scaled band: 50 to 62 doubles to 100 to 124, leaving
// (24 - 12) / 2 = 6 above, so 106 to 118. In a shrunk band the offset turns negative: 10 to 20
// holds a 20 high edit at 10 - 5 = 5.
TEST(ScaleChildRect, ScalesEveryEdgeExceptForEditsAndToolBars) {
    const ScaleCase cases[] = {
        {"button doubles", {10, 20, 110, 44}, ChildKind::kPlain, 2, 2, {20, 40, 220, 88}},
        {"edges truncate", {3, 3, 7, 7}, ChildKind::kPlain, 1.5, 1.5, {4, 4, 10, 10}},
        {"edit keeps its height, centred", {10, 50, 110, 62}, ChildKind::kEdit, 2, 2, {20, 106, 220, 118}},
        {"edit centring rounds toward zero", {0, 0, 10, 10}, ChildKind::kEdit, 1.5, 1.5, {0, 2, 15, 12}},
        {"edit in a shrunk band", {0, 20, 10, 40}, ChildKind::kEdit, 1, 0.5, {0, 5, 10, 25}},
        {"tool bar stays", {5, 5, 100, 30}, ChildKind::kToolBar, 2, 2, {5, 5, 100, 30}},
        {"combo box scales with its drop-down", {200, 20, 300, 140}, ChildKind::kComboBox, 2, 2, {400, 40, 600, 280}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScaleChildRect(c.recorded, c.kind, c.fx, c.fy), c.scaled);
    }
}

TEST(ScaleLayout, DoublesAPageOfTheTemplateSize) {
    CViewMain view(nullptr, "v", {[] {}, [] {}});
    CPannelBase page(QSize(485, 265), &view);
    auto *button = new QPushButton(&page);
    button->setGeometry(10, 20, 100, 24);
    auto *edit = new QLineEdit(&page);
    edit->setGeometry(10, 50, 100, 12);
    auto *bar = new QToolBar(&page);
    bar->setGeometry(5, 5, 95, 25);
    auto *combo = new QComboBox(&page);
    combo->setGeometry(200, 20, 100, combo->sizeHint().height());
    // The combo box is recorded with this height instead of its closed one, so its record is 20 to
    // 140 and scales to 40 to 280. The widget itself keeps its size hint's height.
    combo->setProperty(CPannelBase::kDesignHeightProperty, 120);
    // Takes the geometries as they stand, so every child to be scaled by its own record must be
    // placed before this call.
    page.RecordChildRects();
    // A child made after the recording takes the place of the child before it.
    auto *late = new QLabel(&page);

    // 970 by 530 is twice the template's 485 by 265, so both factors are 2.
    page.ScaleLayout(0, 0, 970, 530);
    EXPECT_EQ(page.geometry(), QRect(0, 0, 970, 530));
    EXPECT_EQ(Rect::FromQRect(button->geometry()), (Rect{20, 40, 220, 88}));
    EXPECT_EQ(Rect::FromQRect(edit->geometry()), (Rect{20, 106, 220, 118}));
    EXPECT_EQ(Rect::FromQRect(bar->geometry()), (Rect{5, 5, 100, 30}));
    EXPECT_EQ(Rect::FromQRect(combo->geometry()), (Rect{400, 40, 600, 40 + combo->sizeHint().height()}));
    // The label gets the combo box's scaled record, drop-down height included, as it is no combo
    // box itself.
    EXPECT_EQ(Rect::FromQRect(late->geometry()), (Rect{400, 40, 600, 280}));

    // Scaling again starts from the record, so nothing drifts.
    page.ScaleLayout(0, 0, 485, 265);
    EXPECT_EQ(Rect::FromQRect(button->geometry()), (Rect{10, 20, 110, 44}));
    EXPECT_EQ(Rect::FromQRect(edit->geometry()), (Rect{10, 50, 110, 62}));
}

struct NaviCase {
    const char *what;
    int width, height, groups, current, items;
    std::vector<Rect> groupRects;
    std::vector<Rect> itemRects;
    bool marker;
    Rect markerRect;
};

// Headers are 28 high; items are 96 by 64 with 6 between them, so each takes 70. In the second
// case the current group is the second one: its items start at 56 + 6 = 62, the next at 132, and
// the last header sits at 400 - 28 = 372.
TEST(NaviLayout, StacksGroupsAndCentresTheCurrentGroupsItems) {
    const NaviCase cases[] = {
        {"seven items fit",
         160,
         600,
         1,
         0,
         7,
         {{0, 0, 160, 28}},
         {{32, 34, 128, 98},
          {32, 104, 128, 168},
          {32, 174, 128, 238},
          {32, 244, 128, 308},
          {32, 314, 128, 378},
          {32, 384, 128, 448},
          {32, 454, 128, 518}},
         false,
         {}},
        {"groups after the current one stack at the bottom",
         160,
         400,
         3,
         1,
         2,
         {{0, 0, 160, 28}, {0, 28, 160, 56}, {0, 372, 160, 400}},
         {{32, 62, 128, 126}, {32, 132, 128, 196}},
         false,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const NaviLayout layout = LayoutNavi(c.width, c.height, c.groups, c.current, c.items);
        EXPECT_EQ(layout.groups, c.groupRects);
        EXPECT_EQ(layout.items, c.itemRects);
        EXPECT_EQ(layout.markerVisible, c.marker);
    }
}

// Seven items at 70 each make the 490. The marker is an 18 wide strip at the right edge, 160 - 18
// = 142, from below the header to the bottom of the view.
TEST(NaviLayout, ShowsTheScrollMarkerWhenTheItemsDoNotFit) {
    // 372 free pixels below the header, 490 needed by seven items.
    const NaviLayout layout = LayoutNavi(160, 400, 1, 0, 7);
    EXPECT_TRUE(layout.markerVisible);
    EXPECT_EQ(layout.marker, (Rect{142, 28, 160, 400}));
}

} // namespace
} // namespace palmora
