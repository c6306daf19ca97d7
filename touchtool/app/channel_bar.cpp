/*
 * Draws one channel's bar and tells which part of it a point hits. Take copies the channel's
 * numbers, PositionsOf turns them and the latest value into pixel rows, and DrawValue paints from
 * those rows. DrawValue also stores the threshold row in bar_.lineY, which HitTest reads, so the
 * bar should be drawn after Take before its line is tested. In double-byte mode the value, minimum
 * and maximum carry an offset that is taken off first, whereas threshold, peak and base are used
 * as they are.
 */
#include "app/channel_bar.h"

#include <QLinearGradient>

#include <algorithm>

#include "core/touch_data_store.h"

namespace palmora {

namespace {
// Colours.
const QColor kKeyNumberColour(128, 0, 255);
const QColor kReachedColour(200, 0, 0);
const QColor kBelowColour(0, 128, 0);
const QColor kGradientBottom(128, 200, 128);
const QColor kNoiseColour(0, 255, 0);
// Places around the frame (pixels).
constexpr int kLabelMargin = 12;
constexpr int kKeyNumberTop = 20, kKeyNumberBottom = 44;
constexpr int kLabelTop = 46, kLabelBottom = 70;
constexpr int kNoiseLineLeft = 8;
constexpr int kNumberRise = 7;
constexpr int kMaximumRise = 16;
constexpr int kMinimumLeft = 4, kMinimumDrop = 2;
constexpr int kNoiseNumberLeft = 16;
constexpr int kLineHalfHeight = 2;

// H × (T − v) / D + 0.5, truncated.
int Scaled(int height, int top, int value, int range) {
    return static_cast<int>(static_cast<double>(height) * (top - value) / range + 0.5);
}
} // namespace

BarPositions PositionsOf(const touchtool::CChannelBar &bar, const Rect &rect, int value, bool singleByte) {
    const int offset = singleByte ? 0 : touchtool::kDoubleByteOffset;
    const int maximum = bar.maxValue - offset, minimum = bar.minValue - offset, v = value - offset;
    const int range = maximum - minimum;
    const bool reached = v >= bar.threshold;
    // An empty range would make Scaled divide by zero.
    if (range == 0) return {rect.top, rect.top, rect.top, rect.top + 1, reached};
    // Example: rect.top 100 and rect.bottom 202 give h = 100; with a range from 0 to 200,
    // threshold 50 gives int(75.5) = 75 and lineY 174, and value 100 gives 50 and fillTop 151.
    const int h = rect.bottom - rect.top - 2;
    // A value outside the range is held within the frame, and std::clamp needs a frame at least 2
    // pixels high for that. The three lines are not clamped.
    const int fill = std::clamp(rect.top + 1 + Scaled(h, maximum, v, range), rect.top + 1, rect.bottom - 1);
    return {rect.top - 1 + Scaled(h, maximum, bar.threshold, range),
            rect.top + Scaled(h, maximum, bar.peakValue, range), rect.top + Scaled(h, maximum, bar.baseValue, range),
            fill, reached};
}

Rect LabelRectOf(const Rect &frame) {
    return {frame.left - kLabelMargin, frame.bottom + kLabelTop, frame.right + kLabelMargin,
            frame.bottom + kLabelBottom};
}

void CChannelBarView::Take(const touchtool::CChannelBar &bar) {
    bar_ = bar;
    label.caption = QString::fromStdString(bar.labelCaption);
    label.selected = bar.labelSelected != 0;
    label.SetVisible(bar.labelVisible != 0);
    label.rect = LabelRectOf(rect);
}

int CChannelBarView::HitTest(int x, int y) {
    if (!valid) return kBarHitNothing;
    // Worked out again here because the frame may have moved since the last drawing.
    label.rect = LabelRectOf(rect);
    label.hover = label.Visible() && label.rect.Contains(x, y);
    if (label.hover) return kBarHitLabel;
    if (!rect.Contains(x, y)) return kBarHitNothing;
    // The band is half-open: lineY 174 accepts rows 172 to 175.
    return y >= bar_.lineY - kLineHalfHeight && y < bar_.lineY + kLineHalfHeight ? kBarHitLine : kBarHitNothing;
}

void CChannelBarView::DrawBar(QPainter &p, const QPen &pen, int value, bool hasValue, bool singleByte,
                              bool showNoiseLines) {
    CDrawnBox::Draw(p);
    if (!valid) return;
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
    DrawValue(p, value, hasValue, singleByte, showNoiseLines);
    if (bar_.keyNumber != -1) {
        p.setPen(kKeyNumberColour);
        // QRect counts both corner points as inside, hence the 1 taken off the right and bottom
        // edges.
        p.drawText(QRect(QPoint(rect.left - kLabelMargin, rect.bottom + kKeyNumberTop),
                         QPoint(rect.right + kLabelMargin - 1, rect.bottom + kKeyNumberBottom - 1)),
                   Qt::AlignCenter | Qt::TextSingleLine, QString("TK %1").arg(bar_.keyNumber));
    }
    label.rect = LabelRectOf(rect);
    label.Draw(p);
}

void CChannelBarView::DrawValue(QPainter &p, int value, bool hasValue, bool singleByte, bool showNoiseLines) {
    const BarPositions at = PositionsOf(bar_, rect, value, singleByte);
    bar_.lineY = at.lineY;
    if (hasValue) {
        QLinearGradient gradient(0, at.fillTop, 0, rect.bottom - 1);
        gradient.setColorAt(0, at.reached ? kReachedColour : kBelowColour);
        gradient.setColorAt(1, kGradientBottom);
        // At the minimum, fillTop is rect.bottom - 1, one row below the last row to fill, so the
        // rectangle is empty and nothing is painted.
        p.fillRect(QRect(QPoint(rect.left + 1, at.fillTop), QPoint(rect.right - 2, rect.bottom - 2)), gradient);
    }
    p.setPen(Qt::white);
    p.drawLine(rect.left + 1, at.lineY, rect.right - 2, at.lineY);
    p.drawLine(rect.left + 1, at.lineY + 1, rect.right - 2, at.lineY + 1);
    if (showNoiseLines) {
        p.setPen(kNoiseColour);
        p.drawLine(rect.left + kNoiseLineLeft, at.noiseY1, rect.right - 2, at.noiseY1);
        p.drawLine(rect.left + kNoiseLineLeft, at.noiseY2, rect.right - 2, at.noiseY2);
    }
    const int offset = singleByte ? 0 : touchtool::kDoubleByteOffset;
    const QFontMetrics metrics(p.font());
    // drawText places the baseline; adding the ascent makes y the top of the text.
    auto number = [&](int x, int y, int n) { p.drawText(x, y + metrics.ascent(), QString::number(n)); };
    p.setPen(Qt::white);
    number(rect.right + 1, at.lineY - kNumberRise, bar_.threshold);
    number(rect.left, rect.top - kMaximumRise, bar_.maxValue - offset);
    number(rect.left + kMinimumLeft, rect.bottom + kMinimumDrop, bar_.minValue - offset);
    if (showNoiseLines) {
        p.setPen(kNoiseColour);
        number(rect.left - kNoiseNumberLeft, at.noiseY1 - kNumberRise, bar_.peakValue);
        number(rect.left - kNoiseNumberLeft, at.noiseY2 - kNumberRise, bar_.baseValue);
    }
}

} // namespace palmora
