// The drawn controls: the list and its header, the hint window, the attribute editors and the
// drawn button, with the list set-up by kind.
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/attribute_editors.h"
#include "app/drawn_box.h"
#include "app/hint_wnd.h"
#include "app/list_setup.h"
#include "app/tests/ui_test_support.h"
#include "core/chip_database.h"

namespace palmora {
namespace {

using touchtool::CfgAttribute;

TEST(Header, HeightGrowsByItsFactor) {
    EXPECT_EQ(ScaledHeaderHeight(20, 1.5), 30);
    EXPECT_EQ(ScaledHeaderHeight(21, 1.5), 31); // 31.5 truncated
    C3DListCtrl plain(nullptr), styled(nullptr);
    plain.InsertColumn(0, "a", Qt::AlignLeft, 80);
    styled.InsertColumn(0, "a", Qt::AlignLeft, 80);
    styled.SetListStyle(0, 12, false);
    // The styled list's size 12 is matched by a font height of 16 here, just as the STK page takes
    // 12 points as 16 pixels. With equal fonts, the factor 1.5 is the one difference left between
    // the headers.
    plain.Header().SetFontHeight(16);
    EXPECT_EQ(styled.Header().sizeHint().height(), ScaledHeaderHeight(plain.Header().sizeHint().height(), 1.5));
}

// Each row takes the step off once more: 171 - 8 * 21 = 3, and one row later 171 - 176 would be
// negative, so it stops at 0 instead of wrapping round.
TEST(Header, GradientDarkensRowByRowDownToBlack) {
    EXPECT_EQ(GradientComponent(171, 8, 0), 171);
    EXPECT_EQ(GradientComponent(171, 8, 21), 3);
    EXPECT_EQ(GradientComponent(171, 8, 22), 0);
    EXPECT_EQ(GradientComponent(205, 1, 30), 175);
}

TEST(Header, ColumnFormatsGiveTheirAlignmentCharacters) {
    EXPECT_EQ(AlignmentOfFormat(Qt::AlignLeft), '0');
    EXPECT_EQ(AlignmentOfFormat(Qt::AlignHCenter), '1');
    EXPECT_EQ(AlignmentOfFormat(Qt::AlignRight), '2');
    // A format that is neither left, centre nor right gets the centre character.
    EXPECT_EQ(AlignmentOfFormat(Qt::AlignJustify), '1');
}

// The leftmost and rightmost columns with dark pixels in a band of rows.
std::pair<int, int> InkColumns(const QImage &image, int top, int bottom, int left, int right) {
    // Both stay -1 when the band holds no dark pixel, so a caller's lower limit on the first
    // column also catches a cell that was not drawn.
    int first = -1, last = -1;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                if (first < 0) first = x;
                last = x;
                // One dark pixel is enough for a column; going on from left to right leaves the
                // rightmost such column in last.
                break;
            }
    return {first, last};
}

TEST(List, RightAlignedColumnDrawsCellsAndCaptionAtTheRight) {
    C3DListCtrl list(nullptr);
    list.SetListStyle(20, 14, false);
    list.InsertColumn(0, "Value", Qt::AlignRight, 200);
    auto *row = new QTreeWidgetItem(&list);
    row->setText(0, "42");
    list.resize(260, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QImage shot = list.grab().toImage();
    const int headerHeight = list.Header().height();
    // visualItemRect() counts from the viewport, but the grabbed picture includes the frame and
    // the header, so the rectangle is moved down by both.
    const QRect cell = list.visualItemRect(row).translated(0, headerHeight + list.frameWidth());
    const auto [cellFirst, cellLast] = InkColumns(shot, cell.top(), cell.bottom(), 0, 200);
    EXPECT_GT(cellFirst, 150);
    EXPECT_LT(cellLast, 202);
    const auto [capFirst, capLast] = InkColumns(shot, 2, headerHeight - 2, 0, 200);
    EXPECT_GT(capFirst, 120);
    // The caption may end at most 3 pixels before the column's right edge and up to 4 further
    // left, which leaves room for the glyph's own blank margin. With a frame of 1 pixel that means
    // columns 194 to 198.
    EXPECT_LE(capLast, list.frameWidth() + 200 - 3);
    EXPECT_GE(capLast, list.frameWidth() + 200 - 3 - 4);
}

TEST(ListSetup, ColumnsAndRowsByKind) {
    touchtool::CTextTable texts;
    texts.Load(test::ShippedDataFolder() + "Palmora.xml");
    touchtool::CUiSettings settings;
    // Slots 32 and 33 come back below as the widths of the family list's two columns, and 128 to
    // 130 as those of the recent list's three. Different numbers show that no column reads
    // another's slot.
    settings[32] = 150;
    settings[33] = 90;
    settings[128] = 11;
    settings[129] = 12;
    settings[130] = 13;
    touchtool::CChipInfo chips;
    std::string error;
    ASSERT_TRUE(touchtool::LoadChipInfo(test::ShippedDataFolder(), chips, error)) << error;
    touchtool::CSoftPackageList packages;
    const ListSources sources{texts, settings, chips, packages};

    C3DListCtrl families(nullptr);
    SetupListColumns(&families, kListChipFamilies, sources);
    EXPECT_EQ(families.Kind(), kListChipFamilies);
    ASSERT_EQ(families.columnCount(), 2);
    EXPECT_EQ(families.headerItem()->text(0), "Chip");
    EXPECT_EQ(families.columnWidth(0), 150);
    EXPECT_EQ(families.columnWidth(1), 90);
    ASSERT_EQ(families.topLevelItemCount(), static_cast<int>(chips.families.size()));
    EXPECT_EQ(families.topLevelItem(0)->text(0).toStdString(), chips.families[0]->icName);

    C3DListCtrl recent(nullptr);
    SetupListColumns(&recent, kListRecentProjects, sources);
    ASSERT_EQ(recent.columnCount(), 3);
    EXPECT_EQ(recent.columnWidth(0), 11);
    EXPECT_EQ(recent.columnWidth(2), 13);
    // The set-up gives this list its columns but no rows, unlike the family list, which gets one
    // row for each family.
    EXPECT_EQ(recent.topLevelItemCount(), 0);

    C3DListCtrl other(nullptr);
    SetupListColumns(&other, 3, sources);
    EXPECT_EQ(other.columnCount(), 0);
    // A null list must be accepted; the check is that the call returns.
    SetupListColumns(nullptr, kListChipFamilies, sources);

    recent.setColumnWidth(1, 77);
    // The result is the number of widths stored. Column 1 of this list belongs to slot 128 + 1 =
    // 129, where the 77 must arrive.
    EXPECT_EQ(SaveColumnWidths(recent, kListRecentProjects, settings), 3);
    EXPECT_EQ(settings[129], 77);
    // A kind of -1 is refused with -1, and slot 0 still reads as the default width, so nothing was
    // written there.
    EXPECT_EQ(SaveColumnWidths(recent, -1, settings), -1);
    EXPECT_EQ(settings[0], touchtool::CUiSettings::kDefaultWidth);
}

// The text gets 24 pixels of width and 20 of height: 100 x 14 becomes 124 x 34, and the window is
// 25 higher. An icon 40 wide adds 45 to the width, and its height of 40 replaces the smaller 34.
TEST(Hint, MeasuresItsBalloon) {
    const BalloonSize plain = MeasureBalloon(QSize(100, 14), QSize());
    EXPECT_EQ(plain.width, 124);
    EXPECT_EQ(plain.height, 34);
    EXPECT_EQ(plain.window, QSize(124, 59));
    const BalloonSize withIcon = MeasureBalloon(QSize(100, 14), QSize(40, 40));
    EXPECT_EQ(withIcon.width, 169);
    EXPECT_EQ(withIcon.height, 40);
}

TEST(Hint, ShowsAfterTheDelayAndHidesWhenTheMouseMovesOnOrClicks) {
    QWidget page;
    auto *withHint = new QPushButton("a", &page);
    auto *withoutHint = new QPushButton("b", &page);
    withoutHint->move(0, 40);
    CHintWnd hint(&page);
    hint.AddTool(withHint, "explains a");
    page.show();
    // The hint shows for a point other than the one it showed for last.
    auto showFor = [&](QPoint at) {
        // Events are handed over directly, so the test does not depend on the real mouse; the 200
        // ms on top of the delay give the timer room to fire.
        hint.RelayEvent(QEvent::MouseMove, at, withHint);
        QTest::qWait(CHintWnd::kShowDelayMs + 200);
    };
    showFor(QPoint(10, 10));
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.HintText(), "explains a");
    hint.RelayEvent(QEvent::MouseMove, QPoint(10, 50), withoutHint);
    EXPECT_FALSE(hint.isVisible());
    showFor(QPoint(11, 11));
    ASSERT_TRUE(hint.isVisible());
    hint.RelayEvent(QEvent::MouseButtonPress, QPoint(10, 10), withHint);
    EXPECT_FALSE(hint.isVisible());
    // A move away before the delay keeps it hidden.
    hint.RelayEvent(QEvent::MouseMove, QPoint(14, 14), withHint);
    // The point before this one was new, so it could have brought the hint up. Waiting out the
    // full delay shows that moving on cancels the pending hint and does not merely hide a visible
    // one.
    hint.RelayEvent(QEvent::MouseMove, QPoint(10, 50), withoutHint);
    QTest::qWait(CHintWnd::kShowDelayMs + 200);
    EXPECT_FALSE(hint.isVisible());
}

TEST(AttributeTree, ColoursByKindAndState) {
    CfgAttribute ticked, unticked, slider, disabled;
    ticked.value = 1;
    slider.kind = CfgAttribute::kSlider;
    disabled.enabled = 0;
    // Ticked as well as disabled, to show that the disabled colour wins over the ticked one.
    disabled.value = 1;
    EXPECT_EQ(AttributeTextColour(ticked), 0xBE0000u);
    EXPECT_EQ(AttributeTextColour(unticked), 0x000080u);
    EXPECT_EQ(AttributeTextColour(slider), 0x008000u);
    EXPECT_EQ(AttributeTextColour(disabled), 0x787878u);
}

// The positions snap to multiples of 10, and a half goes up: 34 gives 30 but 35 gives 40, and 5
// gives 10.
TEST(SliderEditor, SnapsToTheNearestTick) {
    const std::pair<int, int> cases[] = {{34, 30}, {35, 40}, {0, 0}, {100, 100}, {4, 0}, {5, 10}};
    for (const auto &[position, snapped] : cases) EXPECT_EQ(SnapSliderPosition(position, 10), snapped) << position;
}

// A project with one current chip type and one attribute of each kind.
struct EditorProject {
    EditorProject() {
        // Points at the project's own member, so a copied project would still refer to the type of
        // the first one.
        chips.currentType = &type;
        slider.kind = CfgAttribute::kSlider;
        slider.minimum = 0;
        slider.maximum = 100;
        slider.tickCount = 10;
        slider.description = "Level";
        check.description = "Fast";
    }
    EditorContext Context() {
        // The callback keeps this, so the project must outlive its editors; the tests declare it
        // first, and it is therefore destroyed last.
        return {chips, texts, [this] { ++refreshes; }};
    }
    touchtool::CTextTable texts;
    touchtool::CChipInfo chips;
    touchtool::CChipType type;
    CfgAttribute slider, check;
    int refreshes = 0;
};

TEST(SliderEditor, WritesTheSnappedValueIntoTheChipType) {
    EditorProject project;
    CDlgSlider editor(nullptr, project.Context());
    editor.ShowFor(project.slider, 10, 10);
    EXPECT_EQ(editor.Caption().text(), "Level - 0");
    // Stands for a drag to 34: the editor has to snap to 30 in the attribute, in the slider itself
    // and in the caption.
    editor.Slider().setValue(34);
    EXPECT_EQ(project.slider.value, 30);
    EXPECT_EQ(editor.Slider().value(), 30);
    EXPECT_EQ(editor.Caption().text(), "Level - 30");
    EXPECT_EQ(project.type.modified, 1);
    editor.Slider().setValue(35);
    EXPECT_EQ(project.slider.value, 40);
    // Two moves count as two refreshes, so setting the slider back from 34 to 30 must not count as
    // a move of its own.
    EXPECT_EQ(project.refreshes, 2);
}

TEST(SliderEditor, ChangesNothingWithoutAChipTypeOrPage) {
    EditorProject project;
    project.chips.currentType = nullptr;
    CDlgSlider noType(nullptr, project.Context());
    noType.ShowFor(project.slider, 0, 0);
    noType.Slider().setValue(50);
    EXPECT_EQ(project.slider.value, 0);

    project.chips.currentType = &project.type;
    // The empty callback stands for an editor without a page to refresh.
    CDlgSlider noPage(nullptr, {project.chips, project.texts, {}});
    noPage.ShowFor(project.slider, 0, 0);
    noPage.Slider().setValue(50);
    EXPECT_EQ(project.slider.value, 0);
    // The type is marked as modified even though the attribute keeps its 0; without a current
    // type, neither would be touched.
    EXPECT_EQ(project.type.modified, 1);
    EXPECT_EQ(project.refreshes, 0);
}

TEST(CheckBoxEditor, WritesTheCheckStateAndCloses) {
    EditorProject project;
    CDlgCheckBox editor(nullptr, project.Context());
    editor.ShowFor(project.check, 5, 5);
    editor.show();
    EXPECT_FALSE(editor.CheckBox().isChecked());
    EXPECT_EQ(editor.CheckBox().text(), "Fast");
    // A real click runs the whole path at once: the value is written, the type marked, the page
    // refreshed once and the editor closed.
    QTest::mouseClick(&editor.CheckBox(), Qt::LeftButton);
    EXPECT_EQ(project.check.value, 1);
    EXPECT_EQ(project.type.modified, 1);
    EXPECT_EQ(project.refreshes, 1);
    EXPECT_FALSE(editor.isVisible());
}

TEST(DrawnButton, FillsByStateAndDrawsNothingHidden) {
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    CDrawnButton button;
    button.rect = {0, 0, 60, 30};
    {
        // The painter lives in its own block so that it is finished before the pixels are read.
        QPainter p(&image);
        button.Draw(p);
    }
    EXPECT_EQ(QColor(image.pixel(30, 2)), FromColorRef(kDrawnBoxBackColour));
    // Unselected, the top left edge is light and the bottom right one dark, which looks raised;
    // selecting turns the top left dark, so the button looks pressed in.
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(59, 29)), FromColorRef(0x404040));
    button.selected = true;
    {
        QPainter p(&image);
        button.Draw(p);
    }
    EXPECT_EQ(QColor(image.pixel(30, 2)), QColor(0x4C, 0xD8, 0x64));
    EXPECT_EQ(QColor(image.pixel(0, 0)), FromColorRef(0x404040));
    // Wiping out the earlier drawing makes the last check count: a hidden button that still drew
    // would leave a pixel that is not black.
    image.fill(Qt::black);
    button.SetVisible(false);
    {
        QPainter p(&image);
        button.Draw(p);
    }
    EXPECT_EQ(QColor(image.pixel(30, 2)), QColor(Qt::black));
}

TEST(Controls, Screenshot) {
    touchtool::CTextTable texts;
    texts.Load(test::ShippedDataFolder() + "Palmora.xml");
    touchtool::CUiSettings settings;
    touchtool::CChipInfo chips;
    std::string error;
    ASSERT_TRUE(touchtool::LoadChipInfo(test::ShippedDataFolder(), chips, error)) << error;
    touchtool::CSoftPackageList packages;
    QWidget window;
    window.resize(640, 240);
    auto *layout = new QHBoxLayout(&window);
    auto *list = new C3DListCtrl(&window);
    list->SetListStyle(22, 14, false);
    SetupListColumns(list, kListChipFamilies, {texts, settings, chips, packages});
    list->setCurrentItem(list->topLevelItem(0));
    layout->addWidget(list);
    auto *tree = new CAttributeTreeCtrl(&window);
    // One attribute for each colour case of the tree; off keeps its default values and so stands
    // for the unticked one.
    CfgAttribute on, off, level, grey;
    on.value = 1;
    level.kind = CfgAttribute::kSlider;
    grey.enabled = 0;
    tree->AddAttribute(nullptr, on, "ticked");
    tree->AddAttribute(nullptr, off, "not ticked");
    tree->AddAttribute(nullptr, level, "slider");
    tree->AddAttribute(nullptr, grey, "disabled");
    layout->addWidget(tree);
    window.show();
    // Besides the chip data load, this is the only check; the look itself is judged from the saved
    // picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::SaveShot(window, "controls");
}

} // namespace
} // namespace palmora
