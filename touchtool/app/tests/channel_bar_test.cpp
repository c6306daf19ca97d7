// The channel bar's positions and hit tests, worked out by hand for a frame 102 pixels high
// (H = 100) at the top 10.
#include <QImage>

#include <gtest/gtest.h>

#include "app/channel_bar.h"
#include "app/tests/ui_test_support.h"
#include "core/touch_data_store.h"

namespace palmora {
namespace {

touchtool::CChannelBar Bar(int minimum, int maximum, int threshold) {
    touchtool::CChannelBar bar;
    bar.minValue = minimum;
    bar.maxValue = maximum;
    bar.threshold = threshold;
    return bar;
}

// The four numbers are edges, not sizes: left 20, top 10, right 40, bottom 112.
constexpr Rect kFrame{20, 10, 40, 112};

// The expected numbers follow from the bar's share of the range. Threshold 40 of 0 to 100 puts the
// line at 109 - 40 = 69, and value 40 starts the filling at 111 - 40 = 71. For the range 50 to
// 100, threshold 60 is 20 percent, so the line is at 109 - 20 = 89.
TEST(ChannelBar, PositionsWithinTheRangeSeen) {
    struct Case {
        const char *what;
        touchtool::CChannelBar bar;
        int value;
        bool singleByte;
        int lineY, fillTop;
        bool reached;
    };
    // The range and the value carry the offset but the threshold does not, so this case must give
    // the same positions as the first one.
    const int d = touchtool::kDoubleByteOffset;
    const Case cases[] = {
        {"a value at the threshold fills red", Bar(0, 100, 40), 40, true, 69, 71, true},
        {"one below stays green", Bar(0, 100, 40), 39, true, 69, 72, false},
        {"double-byte values lose their offset", Bar(d, d + 100, 40), d + 40, false, 69, 71, true},
        {"the maximum fills the whole bar", Bar(0, 100, 40), 100, true, 69, 11, true},
        {"values below the range keep the filling in the frame", Bar(50, 100, 60), 0, true, 89, 111, false},
        {"an empty range stands at the top", Bar(50, 50, 40), 50, true, 10, 11, true},
        {"a freshly reset bar draws its line near the top", Bar(touchtool::kBarMinimumReset, 0, 40), 0, true, 9, 11,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const BarPositions at = PositionsOf(c.bar, kFrame, c.value, c.singleByte);
        EXPECT_EQ(at.lineY, c.lineY);
        EXPECT_EQ(at.fillTop, c.fillTop);
        EXPECT_EQ(at.reached, c.reached);
    }
}

TEST(ChannelBar, HitsTheLabelAndTheThresholdLine) {
    CChannelBarView view;
    view.rect = kFrame;
    touchtool::CChannelBar bar = Bar(0, 100, 40);
    // The line position is set by hand to the 69 that the first case above expects for this bar.
    bar.lineY = 69;
    bar.labelVisible = 1;
    view.Take(bar);
    const Rect label = LabelRectOf(kFrame);
    // The label is centred under the frame: both have their middle at x = 30.
    EXPECT_EQ(label, (Rect{8, 158, 52, 182}));
    EXPECT_EQ(view.HitTest(8, 158), kBarHitLabel);
    EXPECT_TRUE(view.label.hover);
    EXPECT_EQ(view.HitTest(52, 158), kBarHitNothing);
    EXPECT_FALSE(view.label.hover);
    // Rows 67 and 70 still count as the line at 69, while 71 is already too low.
    EXPECT_EQ(view.HitTest(25, 67), kBarHitLine);
    EXPECT_EQ(view.HitTest(25, 70), kBarHitLine);
    EXPECT_EQ(view.HitTest(25, 71), kBarHitNothing);
    EXPECT_EQ(view.HitTest(40, 69), kBarHitNothing); // the right edge is outside
    bar.labelVisible = 0;
    view.Take(bar);
    EXPECT_EQ(view.HitTest(8, 158), kBarHitNothing);
    // An invalid view ignores even a point exactly on the line.
    view.valid = false;
    EXPECT_EQ(view.HitTest(25, 69), kBarHitNothing);
}

TEST(ChannelBar, Screenshot) {
    QImage image(220, 220, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x40, 0x40));
    QPainter p(&image);
    // One value at the threshold of 40, one below it and one above; the picture is for the eye, as
    // nothing is asserted.
    const int values[] = {40, 20, 90};
    for (int i = 0; i < 3; ++i) {
        CChannelBarView view;
        view.rect = {30 + 60 * i, 24, 60 + 60 * i, 126};
        touchtool::CChannelBar bar = Bar(0, 100, 40);
        bar.keyNumber = i;
        bar.peakValue = 80;
        bar.baseValue = 10;
        bar.labelVisible = 1;
        bar.labelSelected = i == 1;
        bar.labelCaption = "CH" + std::to_string(i);
        view.Take(bar);
        view.DrawBar(p, QPen(Qt::white), values[i], true, true, true);
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    test::SaveImage(image, "channelbars");
}

} // namespace
} // namespace palmora
