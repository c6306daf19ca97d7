/*
 * Paints bevelled buttons by laying a flat fill and then one-pixel edge lines, light on top and
 * left and darker on bottom and right when raised, the reverse when selected. The base box draws
 * nothing itself.
 */
#include "app/drawn_box.h"

namespace palmora {

namespace {
void Line(QPainter &p, uint32_t colour, int x1, int y1, int x2, int y2) {
    p.setPen(FromColorRef(colour));
    p.drawLine(x1, y1, x2, y2);
}
} // namespace

void CDrawnBox::Draw(QPainter &p) const {
    if (visible_) p.setBackgroundMode(Qt::TransparentMode);
}

void CDrawnButton::Draw(QPainter &p) const {
    if (!Visible()) return;
    p.setBackgroundMode(Qt::TransparentMode);
    // Right and bottom are pulled in by one so the edge lines fall inside the box: a right of 50
    // puts the last column at 49.
    const int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    p.fillRect(rect.ToQRect(), FromColorRef(backColour));
    if (selected) {
        p.fillRect(rect.ToQRect(), FromColorRef(kDrawnSelectedColour));
        Line(p, kBevelDarkGrey, l, t, r, t);
        Line(p, kBevelDarkGrey, l, t, l, b);
        Line(p, kBevelWhite, l, b, r, b);
        Line(p, kBevelWhite, r, t, r, b);
    } else {
        Line(p, kBevelWhite, l, t, r, t);
        Line(p, kBevelWhite, l, t, l, b);
        Line(p, kBevelGrey, l + 1, b - 1, r - 1, b - 1);
        Line(p, kBevelGrey, r - 1, t + 1, r - 1, b - 1);
        Line(p, kBevelDarkGrey, l, b, r, b);
        Line(p, kBevelDarkGrey, r, t, r, b);
    }
    p.setPen(FromColorRef(hover ? kDrawnHoverTextColour : textColour));
    p.drawText(rect.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, caption);
}

} // namespace palmora
