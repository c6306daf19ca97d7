// The package drawing's geometry and hit tests, worked out by hand for a 1000 x 600 area with the
// body taking 0.4 of the width and the pin boxes 0.22 of the side margins.
#include <QImage>

#include <gtest/gtest.h>

#include "app/draw_support.h"
#include "app/pin_diagram.h"
#include "app/tests/ui_test_support.h"

namespace palmora {
namespace {

using touchtool::CChipType;

// A chip type of `pins` pins (all usable, all taking rule 0 "TK"), rule 1 "OUT" used up.
CChipType MadeChip(int pins) {
    CChipType type;
    type.typeName = "TEST 20-SOP";
    type.deviceName = "TEST";
    type.bodyDrawSize = 0.4f;
    type.pinDrawSize = 0.22f;
    for (int i = 0; i < pins; ++i) {
        touchtool::PinInfo pin;
        pin.name = "P" + std::to_string(i);
        pin.text = pin.name;
        pin.disabled = 0;
        // Bit n of the mask admits rule n, so 1 lets every pin take TK. The drag test sets pin 3
        // to 2, which leaves TK out, and the screenshot sets pin 5 to 0, which admits neither
        // rule.
        pin.ruleMask = 1;
        pin.channel = i;
        type.pins.push_back(pin);
    }
    touchtool::AttributeRule tk, out;
    tk.name = tk.text = "TK";
    tk.showName = "TK%d";
    tk.withSuffix = 1;
    tk.remainingCount = 2;
    tk.colour1 = 0x40C040;
    out.name = out.text = "OUT";
    out.showName = "OUT";
    out.linkedText = "OUT%d";
    // With nothing remaining, this rule's legend box must not react to the mouse. A test that
    // wants it available has to raise the count, as the screenshot does.
    out.remainingCount = 0;
    out.colour1 = 0xF0A040;
    type.rules = {tk, out};
    return type;
}

// The ratios are single floats, so positions are compared to a thousandth of a pixel.
constexpr double kTolerance = 1e-3;

class PinDiagram : public testing::Test {
  protected:
    // The area has to be in place before a test calls Layout, since the boxes are measured from
    // it.
    void SetUp() override { diagram.area = QRect(0, 0, 1000, 600); }
    CPinDiagram diagram;
};

TEST_F(PinDiagram, TwentyPinsRunDownTheLeftAndUpTheRight) {
    CChipType chip = MadeChip(20);
    ASSERT_TRUE(diagram.Layout(&chip));
    // The body takes 0.4 x 1000 = 400, which leaves 600 to share between two margins of 300. A pin
    // box is 0.22 x 300 = 66 wide and ends at the body, so it starts at 300 - 66 = 234.
    EXPECT_NEAR(diagram.Body().x(), 300, kTolerance);
    EXPECT_NEAR(diagram.Body().y(), 30, kTolerance);
    EXPECT_NEAR(diagram.Body().width(), 400, kTolerance);
    EXPECT_NEAR(diagram.PinBox(0).x(), 234, kTolerance);
    EXPECT_NEAR(diagram.PinBox(0).width(), 66, kTolerance);
    // Ten pins a side cut the body's height of 540 into 11 steps of about 49.09, and pin 1 is
    // centred one step below the body's top at 30. Its box is three quarters of a step high, about
    // 36.82, so its top lies at 30 + 49.09 - 18.41 = 60.68.
    EXPECT_NEAR(diagram.PinBox(0).y(), 30 + 540.0 / 11 - 0.75 * 540.0 / 11 / 2, kTolerance);
    // Pin 20 faces pin 1; pin 11 faces pin 10 at the bottom.
    EXPECT_NEAR(diagram.PinBox(19).x(), 700, kTolerance);
    // Facing pins share a row, so their tops are compared as equal doubles, without the pixel
    // tolerance used for the worked values.
    EXPECT_DOUBLE_EQ(diagram.PinBox(19).y(), diagram.PinBox(0).y());
    EXPECT_DOUBLE_EQ(diagram.PinBox(10).y(), diagram.PinBox(9).y());
    EXPECT_GT(diagram.PinBox(9).y(), diagram.PinBox(8).y());
}

TEST_F(PinDiagram, AnOddPinCountDrawsNothing) {
    // Nine pins cannot be split into two equal sides, so Layout refuses the chip and returns
    // false.
    CChipType chip = MadeChip(9);
    EXPECT_FALSE(diagram.Layout(&chip));
    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Paint must cope with a chip that cannot be laid out: it is called after the failed Layout
    // and has to leave every pixel white.
    diagram.Paint(p, SongFont(12), &chip);
    p.end();
    QImage blank(1000, 600, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(image, blank);
    // After a failed layout a null chip is accepted too, and the answer is the same as for a miss.
    EXPECT_EQ(diagram.HitTest(10, 10, nullptr), kHitNothing);
}

TEST_F(PinDiagram, HitTestsSkipUnusablePinsAndUsedUpRules) {
    CChipType chip = MadeChip(20);
    chip.pins[0].disabled = 1;
    chip.pins[0].disableText = "VDD";
    diagram.Layout(&chip);
    // HitTest takes whole pixels, so the fractional centre is rounded. The boxes are tens of
    // pixels wide, which keeps the rounded point well inside.
    auto centre = [](const QRectF &r) { return r.center().toPoint(); };
    EXPECT_EQ(diagram.HitTest(centre(diagram.PinBox(0)).x(), centre(diagram.PinBox(0)).y(), &chip), kHitNothing);
    EXPECT_EQ(diagram.HitTest(centre(diagram.PinBox(1)).x(), centre(diagram.PinBox(1)).y(), &chip), 1);
    EXPECT_EQ(diagram.HitTest(centre(diagram.PinBox(19)).x(), centre(diagram.PinBox(19)).y(), &chip), 19);
    // One integer carries the kind of hit: a pin gives its zero-based index, and a legend entry
    // gives kHitLegend plus the rule's index.
    EXPECT_EQ(diagram.HitTest(centre(diagram.LegendBox(0)).x(), centre(diagram.LegendBox(0)).y(), &chip),
              kHitLegend + 0);
    EXPECT_EQ(diagram.HitTest(centre(diagram.LegendBox(1)).x(), centre(diagram.LegendBox(1)).y(), &chip), kHitNothing);
    // A box's edges: one pixel before its left edge still hits, its right edge does not.
    const QRectF &box = diagram.PinBox(1);
    EXPECT_EQ(diagram.HitTest(static_cast<int>(box.x()), static_cast<int>(box.center().y()), &chip), 1);
    // The cast drops the fraction, and adding one then gives a column beyond the edge whatever
    // that fraction was: both 299.2 and 299.9 lead to 300.
    EXPECT_EQ(diagram.HitTest(static_cast<int>(box.x() + box.width()) + 1, static_cast<int>(box.center().y()), &chip),
              kHitNothing);
}

TEST_F(PinDiagram, ADraggedRuleDropsOnlyOnPinsThatTakeIt) {
    CChipType chip = MadeChip(20);
    chip.pins[3].ruleMask = 2;
    diagram.draggedRule = 0;
    // This first Layout supplies the boxes from which the mouse positions are taken. It is
    // repeated after each move, before the drop target is read.
    diagram.Layout(&chip);
    const QPoint onPin2 = diagram.PinBox(2).center().toPoint(), onPin3 = diagram.PinBox(3).center().toPoint();
    diagram.mouseX = onPin2.x();
    diagram.mouseY = onPin2.y();
    diagram.Layout(&chip);
    EXPECT_EQ(diagram.DropPin(), 2);
    diagram.mouseX = onPin3.x();
    diagram.mouseY = onPin3.y();
    diagram.Layout(&chip);
    // The mouse is over pin 3, but its mask lacks the dragged rule's bit, so there is no target,
    // reported as -1.
    EXPECT_EQ(diagram.DropPin(), -1);
}

TEST_F(PinDiagram, ModeLabelsOfAPinAreHit) {
    CChipType chip = MadeChip(20);
    touchtool::RuleMode single, multi, other;
    single.name = "SINGLE";
    multi.name = "MULTI";
    other.name = "OTHER";
    single.pinFlags[4] = multi.pinFlags[4] = 1;
    // The mode that does not apply to pin 4 stands in the middle on purpose. Labels are numbered
    // without gaps, so label 1 belongs to mode 2, and code that took a label number for a mode
    // index would pick OTHER.
    chip.rules[0].modes = {single, other, multi};
    chip.pins[4].ruleIndex = 0;
    diagram.showLabels = true;
    diagram.labelPin = 4;
    diagram.Layout(&chip);
    ASSERT_EQ(diagram.LabelCount(), 2);
    EXPECT_EQ(diagram.LabelMode(1), 2);
    const QPoint second = diagram.LabelBox(1).center().toPoint();
    // The hit code holds the label's number, not the mode's. A caller gets the mode by passing
    // that number to LabelMode.
    EXPECT_EQ(diagram.HitTest(second.x(), second.y(), &chip), kHitLabel + 1);
    // Labels start 1.22 box widths right of the pin box's left edge: 234 + 80.52 = 314.52.
    EXPECT_NEAR(diagram.LabelBox(0).x(), diagram.PinBox(4).x() + 1.22 * 66, kTolerance);
}

TEST_F(PinDiagram, Screenshot) {
    CChipType chip = MadeChip(20);
    chip.pins[0].disabled = 1;
    chip.pins[0].disableText = "VDD";
    chip.pins[0].colour = 0xC0C0C0;
    chip.rules[0].indexCount = 2;
    chip.rules[0].indexList[0] = 2;
    chip.rules[0].indexList[1] = 17;
    chip.rules[0].link = 1;
    chip.pins[2].ruleIndex = chip.pins[17].ruleIndex = 0;
    chip.pins[15].ruleIndex = 1;
    // A link is stored at both ends, so pin 15 names pin 2 as its source and pin 2 names pin 15 as
    // its target.
    chip.pins[15].linkedFrom = 2;
    chip.pins[2].linkedTo = 15;
    chip.rules[1].remainingCount = 3;
    chip.pins[5].ruleMask = 0;
    diagram.draggedRule = 0;
    diagram.Layout(&chip);
    const QPoint at = diagram.PinBox(4).center().toPoint();
    diagram.mouseX = at.x();
    diagram.mouseY = at.y();
    diagram.showLinks = true;
    diagram.HitTest(diagram.PinBox(2).center().x(), diagram.PinBox(2).center().y(), &chip);
    diagram.SetName("TK dragged");
    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(palmora::FromColorRef(0xCDCDCD));
    QPainter p(&image);
    diagram.Paint(p, SongFont(14), &chip);
    p.end();
    // The picture itself is saved without being compared, so this is the test's one check of the
    // result.
    EXPECT_EQ(diagram.DropPin(), 4);
    test::SaveImage(image, "pindiagram");
}

TEST(AssignmentText, FormatsOnlyWhenTheConversionsFit) {
    CChipType chip = MadeChip(20);
    chip.pins[5].ruleIndex = 0;
    chip.rules[0].indexCount = 2;
    chip.rules[0].indexList[0] = 7;
    chip.rules[0].indexList[1] = 5;
    // Pin 5 is second in the rule's list {7, 5}, so its zero-based position 1 fills the %d.
    EXPECT_EQ(AssignmentText(chip, 5), "TK1");
    // A %s does not fit the integer that is to be filled in, so the text must come back
    // unformatted.
    chip.rules[0].showName = "TK%s";
    EXPECT_EQ(AssignmentText(chip, 5), "TK%s");
    chip.rules[0].showName = "TK%d";
    // For this device name the number comes from the pin's channel instead of its place in the
    // list, hence 11 and not 1. The name stays set for the checks that follow.
    chip.deviceName = "RQ36uK4069";
    chip.pins[5].channel = 11;
    EXPECT_EQ(AssignmentText(chip, 5), "TK11");
    chip.pins[6].ruleIndex = 0; // not in the rule's list
    EXPECT_EQ(AssignmentText(chip, 6), "TK%d");
    // A key output shows its key's position in the key rule's list.
    chip.pins[8].ruleIndex = 1;
    // Pin 7, the source, is first in the list of rule 0, so the output shows 0. Neither its own
    // channel 8 nor the source's channel 7 is used, even with this device name.
    chip.pins[8].linkedFrom = 7;
    chip.pins[7].ruleIndex = 0;
    EXPECT_EQ(AssignmentText(chip, 8), "OUT0");
    // Two conversions but a single number: the text is again returned as it stands.
    chip.rules[1].linkedText = "OUT%d%d";
    EXPECT_EQ(AssignmentText(chip, 8), "OUT%d%d");
}

TEST(RectsOverlap, TouchingEdgesDoNotOverlap) {
    EXPECT_TRUE(RectsOverlap(QRectF(0, 0, 10, 10), QRectF(5, 5, 10, 10)));
    // The second rectangle starts at x = 10, just where the first ends, so they share an edge but
    // no area.
    EXPECT_FALSE(RectsOverlap(QRectF(0, 0, 10, 10), QRectF(10, 0, 10, 10)));
    EXPECT_FALSE(RectsOverlap(QRectF(0, 0, 10, 10), QRectF(0, 20, 10, 10)));
}

} // namespace
} // namespace palmora
