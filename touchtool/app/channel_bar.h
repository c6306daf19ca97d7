// One bar of the tuning page's chart: a framed vertical bar filled to the channel's latest value
// within the range seen so far, with the threshold line, the noise lines, the numbers at the
// ends, the touch-key number and the clickable channel label. The numbers come from the core's
// bar (touchtool::CChannelBar), which the acquisition worker keeps.
#pragma once
#include <QPainter>

#include "app/drawn_box.h"
#include "core/tuning_bars.h"

namespace palmora {

// Where a bar's lines and filling stand for one value.
struct BarPositions {
    int lineY;    // the threshold line
    int noiseY1;  // the peak line
    int noiseY2;  // the base line
    int fillTop;  // the filling's top
    bool reached; // the value reached the threshold (red filling)
};
// The positions in the frame `rect` for the value `value` (a raw channel value; double-byte values
// carry the 0x8000 offset); with an empty range everything stands at the frame's top.
BarPositions PositionsOf(const touchtool::CChannelBar &bar, const Rect &rect, int value, bool singleByte);

// The label's place below a bar's frame.
Rect LabelRectOf(const Rect &frame);

// Hit codes of a bar.
constexpr int kBarHitNothing = -1;
constexpr int kBarHitLabel = 1;
constexpr int kBarHitLine = 2;

class CChannelBarView : public CDrawnBox {
  public:
    // Takes the bar's numbers to draw and hit-test.
    void Take(const touchtool::CChannelBar &bar);
    // The hit code of a point; the label's hover flag follows the mouse.
    int HitTest(int x, int y);
    // Draws the frame with the pen, the value (`hasValue`: a record exists) and the labels.
    void DrawBar(QPainter &p, const QPen &pen, int value, bool hasValue, bool singleByte, bool showNoiseLines);

    bool valid = true;
    CDrawnButton label;

  private:
    void DrawValue(QPainter &p, int value, bool hasValue, bool singleByte, bool showNoiseLines);

    touchtool::CChannelBar bar_;
};

} // namespace palmora
