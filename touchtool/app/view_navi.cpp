/*
 * Paints the navigation pane and turns mouse events into group switches and callbacks. LayoutNavi
 * computes the rectangles from plain numbers, Relayout stores them in the elements, and painting
 * and hit-testing read them from there. A press on a header switches the group at once, while an
 * item's callback waits for the release. Ids tell the two kinds apart, so item ids must stay below
 * kFirstGroupId. AddGroup and AddItem don't lay out, so a Relayout has to follow before new
 * elements have their places.
 */
#include "app/view_navi.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/image_cache.h"

namespace palmora {

namespace {
// The items span the pane less this margin on each side when painted.
constexpr int kItemMargin = 8;
// The narrowest painted item width.
constexpr int kMinPaintedItemWidth = 32;
// Icon and text placement inside an item.
constexpr int kIconTop = 10;
constexpr int kTextBottomGap = 6;
// The bevels' colours are draw_support.h's.
constexpr uint32_t kNearBlack = 0x000001;
// The navigation texts' font height.
constexpr int kNaviFontPixels = 12;
} // namespace

// Headers up to the current group stack from the top and the rest from the bottom, leaving the
// space between for the items. With height 600, three groups and current group 1, the headers
// start at 0, 28 and 572 and the items at 62, 132 and so on.
NaviLayout LayoutNavi(int width, int height, int groupCount, int currentGroup, int itemCount) {
    NaviLayout layout;
    for (int i = 0; i < groupCount; ++i) {
        const int y = i <= currentGroup ? kGroupHeaderHeight * i : height - kGroupHeaderHeight * (groupCount - i);
        layout.groups.push_back({0, y, width, y + kGroupHeaderHeight});
    }
    const int x = (width - kNaviItemWidth) / 2;
    const int headerBottom = kGroupHeaderHeight * currentGroup + kGroupHeaderHeight;
    for (int i = 0; i < itemCount; ++i) {
        const int top = headerBottom + kFirstItemGap + kNaviItemPitch * i;
        layout.items.push_back({x, top, x + kNaviItemWidth, top + kNaviItemHeight});
    }
    const int lastBottom = layout.items.empty() ? headerBottom : layout.items.back().bottom;
    // With the first gap, n items take 70 × n pixels. A bar 600 high with three groups has 516
    // free, so seven items (490) fit and eight (560) bring up the marker. It runs from the current
    // header's bottom to the next header's top, or to the bar's bottom behind the last group.
    if (height - kGroupHeaderHeight * groupCount < lastBottom - headerBottom) {
        layout.markerVisible = true;
        layout.marker = {width - kScrollMarkerWidth, headerBottom, width,
                         kGroupHeaderHeight * (currentGroup - groupCount + 1) + height};
    }
    return layout;
}

void CNaviItem::Init(int id, int groupId) {
    id_ = id;
    groupId_ = groupId;
    visible_ = true;
}

void CNaviItem::SetText(const QString &text, uint32_t backColour) {
    text_ = text;
    backColour_ = backColour;
}

void CNaviItem::SetBitmap(int resourceId) {
    bitmapId_ = resourceId;
    // Without an image from the cache strip_ stays as it was; while it is null, PaintItem draws
    // the text without an icon.
    if (const QImage *strip = GetImageCache().Get(resourceId)) strip_ = *strip;
}

// Turns hover on but never off; clearing the other elements is left to the view. As 0 means no
// hit, an element that can be hit needs another id.
int CNaviItem::HitTest(QPoint point) {
    if (!visible_ || !rect.Contains(point.x(), point.y())) return 0;
    hover = true;
    return id_;
}

void CNaviItem::PaintBorder(QPainter &p, int w, int h, bool raised) const {
    auto line = [&p](uint32_t colour, int x1, int y1, int x2, int y2) {
        p.setPen(FromColorRef(colour));
        p.drawLine(x1, y1, x2, y2);
    };
    if (raised) {
        line(kBevelWhite, 0, 0, w - 1, 0);
        line(kBevelWhite, 0, 0, 0, h - 1);
        line(kBevelGrey, 1, h - 2, w - 2, h - 2);
        line(kBevelGrey, w - 2, 1, w - 2, h - 2);
        line(kBevelDarkGrey, 0, h - 1, w - 1, h - 1);
        line(kBevelDarkGrey, w - 1, 0, w - 1, h - 1);
        return;
    }
    p.setPen(FromColorRef(kNearBlack));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
    line(kBevelWhite, 1, 1, w - 2, 1);
    line(kBevelWhite, 1, 1, 1, h - 2);
    line(kBevelGrey, 1, h - 3, w - 3, h - 3);
    line(kBevelGrey, w - 3, 1, w - 3, h - 3);
    line(kBevelDarkGrey, 1, h - 2, w - 2, h - 2);
    line(kBevelDarkGrey, w - 2, 1, w - 2, h - 2);
}

void CNaviItem::PaintCentredText(QPainter &p, const QRect &box, uint32_t colour, int alignment) const {
    p.setFont(SongFont(kNaviFontPixels));
    p.setPen(FromColorRef(colour));
    p.drawText(box, alignment | Qt::TextSingleLine, text_);
}

void CNaviItem::PaintGroup(QPainter &view) const {
    CMemoryDC memory(view, rect.ToQRect());
    QPainter &p = memory.painter();
    p.translate(rect.left, rect.top);
    const int w = rect.Width(), h = rect.Height();
    p.fillRect(0, 0, w, h, FromColorRef(backColour_));
    PaintBorder(p, w, h, !pressed);
    PaintCentredText(p, QRect(0, 0, w, h), hover ? kHoverTextColour : textColour, Qt::AlignCenter);
}

void CNaviItem::PaintMarker(QPainter &view) const { PaintGroup(view); }

void CNaviItem::PaintItem(QPainter &view) const {
    CMemoryDC memory(view, rect.ToQRect());
    QPainter &p = memory.painter();
    p.translate(rect.left, rect.top);
    const int w = rect.Width(), h = rect.Height();
    p.fillRect(0, 0, w, h, FromColorRef(backColour_));
    if (pressed)
        PaintBorder(p, w, h, false);
    else if (hover)
        PaintBorder(p, w, h, true);
    if (!strip_.isNull()) {
        const int x = (w - kNaviIconSize) / 2;
        // Pressed outranks hover, because the hit test before a press has already set hover. The
        // pressed cell starts at x 64 of the strip, and icon and text move one pixel right and
        // down.
        const int cell = pressed ? 2 : hover ? 1 : 0;
        const QPoint at = pressed ? QPoint(x + 1, kIconTop + 1) : QPoint(x, kIconTop);
        p.drawImage(at, strip_, QRect(cell * kNaviIconSize, 0, kNaviIconSize, kNaviIconSize));
    }
    const QRect box = pressed ? QRect(1, 1, w, h - kTextBottomGap) : QRect(0, 0, w, h - kTextBottomGap);
    PaintCentredText(p, box, hover ? kItemHoverTextColour : kItemTextColour, Qt::AlignHCenter | Qt::AlignBottom);
}

CViewNavi::CViewNavi(QWidget *parent) : QWidget(parent) {
    // Without tracking, Qt reports moves only while a button is down, and hovering would have no
    // effect.
    setMouseTracking(true);
    // Qt then doesn't erase the widget first, so paintEvent has to cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    marker_.Init(kScrollMarkerId, 0);
    marker_.SetText(QString(), kNaviBackColour);
    // Init makes the element visible, so this must come after it.
    marker_.SetVisible(false);
}

int CViewNavi::AddGroup(const QString &caption) {
    // The id follows the size of the map, which only grows, so ids stay unique and the map's order
    // is the order of adding.
    const int id = static_cast<int>(groups_.size()) + kFirstGroupId;
    auto group = std::make_unique<CNaviItem>();
    group->Init(id, 0);
    group->SetText(caption, kGroupBackColour);
    groups_.emplace(id, std::move(group));
    return id;
}

int CViewNavi::AddItem(int group, const QString &caption, int bitmapId, std::function<void()> callback) {
    const int id = static_cast<int>(items_.size()) + 1;
    auto item = std::make_unique<CNaviItem>();
    item->Init(id, group);
    item->SetText(caption, kNaviBackColour);
    item->SetBitmap(bitmapId);
    item->callback = std::move(callback);
    items_.emplace(id, std::move(item));
    return id;
}

const CNaviItem *CViewNavi::Item(int id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second.get();
}

const CNaviItem *CViewNavi::Group(int id) const {
    auto it = groups_.find(id);
    return it == groups_.end() ? nullptr : it->second.get();
}

std::vector<CNaviItem *> CViewNavi::CurrentItems() const {
    std::vector<CNaviItem *> current;
    const int groupId = kFirstGroupId + currentGroup_;
    for (const auto &[id, item] : items_)
        if (item->GroupId() == groupId) current.push_back(item.get());
    return current;
}

void CViewNavi::Relayout() {
    clientRect_ = rect();
    const std::vector<CNaviItem *> items = CurrentItems();
    const NaviLayout layout =
        LayoutNavi(width(), height(), static_cast<int>(groups_.size()), currentGroup_, static_cast<int>(items.size()));
    size_t i = 0;
    for (auto &[id, group] : groups_) group->rect = layout.groups[i++];
    for (size_t k = 0; k < items.size(); ++k) items[k]->rect = layout.items[k];
    marker_.SetVisible(layout.markerVisible);
    if (layout.markerVisible) marker_.rect = layout.marker;
    update();
}

void CViewNavi::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (size() != clientRect_.size()) Relayout();
}

void CViewNavi::paintEvent(QPaintEvent *) {
    QPainter screen(this);
    CMemoryDC memory(screen, rect());
    QPainter &p = memory.painter();
    p.fillRect(rect(), FromColorRef(kNaviBackColour));
    const int span = width() - 2 * kItemMargin > 0 ? width() - 2 * kItemMargin : kMinPaintedItemWidth;
    for (CNaviItem *item : CurrentItems()) {
        // Painting widens the laid-out rectangle and stores it, so hit-testing follows the painted
        // width. In a pane 120 wide an item goes from 12..108 to 8..112.
        item->rect.left = kItemMargin;
        item->rect.right = span + kItemMargin;
        item->PaintItem(p);
    }
    // Headers are painted after the items and so cover an item that runs into them.
    for (const auto &[id, group] : groups_) group->PaintGroup(p);
    if (marker_.Visible() && marker_.rect.Height() >= kScrollMarkerMinHeight) marker_.PaintMarker(p);
}

void CViewNavi::ClearFlags() {
    for (auto &[id, group] : groups_) group->hover = group->pressed = false;
    for (auto &[id, item] : items_) item->hover = item->pressed = false;
}

// Headers are tried first, matching the paint order that puts them over the items. An item hit
// leaves hotGroup_ alone, which may still name an earlier header, so the press handler checks the
// element's id as well.
int CViewNavi::HitTest(QPoint point) {
    int groupIndex = 0;
    for (auto &[id, group] : groups_) {
        if (int hit = group->HitTest(point)) {
            hot_ = true;
            hotGroup_ = groupIndex;
            hotElement_ = group.get();
            return hit;
        }
        ++groupIndex;
    }
    for (CNaviItem *item : CurrentItems())
        if (int hit = item->HitTest(point)) {
            hot_ = true;
            hotElement_ = item;
            return hit;
        }
    return 0;
}

void CViewNavi::mouseMoveEvent(QMouseEvent *event) {
    const bool wasHot = hot_;
    hotElement_ = nullptr;
    hot_ = false;
    if (HitTest(event->position().toPoint())) {
        // HitTest sets hover only on the element it hits, so the one left behind is cleared here.
        // pressedId_ stays, so a press that leaves its item and returns still counts on release.
        for (auto &[id, group] : groups_)
            if (group.get() != hotElement_) group->hover = group->pressed = false;
        for (auto &[id, item] : items_)
            if (item.get() != hotElement_) item->hover = item->pressed = false;
        setCursor(Qt::PointingHandCursor);
        update();
        return;
    }
    if (wasHot) {
        ClearFlags();
        hotGroup_ = -1;
        update();
    }
    setCursor(Qt::ArrowCursor);
}

void CViewNavi::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    pressedId_ = HitTest(event->position().toPoint());
    if (!hot_ || !hotElement_) return;
    hotElement_->pressed = true;
    // The chosen header can move away from the pointer: in a bar 600 high with three groups, going
    // from the first to the last moves the last header from 572 to 56.
    if (hotGroup_ >= 0 && hotElement_->Id() >= kFirstGroupId) {
        currentGroup_ = hotGroup_;
        Relayout();
    }
    update();
}

void CViewNavi::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    if (hot_ && hotElement_) {
        hotElement_->pressed = false;
        update();
    }
    const int id = HitTest(event->position().toPoint());
    // The id must match the press, because a group switch may have put an item under the pointer
    // in the meantime.
    if (id > 0 && id == pressedId_ && hotElement_ && hotElement_->Id() < kFirstGroupId && hotElement_->callback)
        hotElement_->callback();
}

// No moves arrive for a pointer outside the pane, so the hover state has to be dropped here.
void CViewNavi::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    ClearFlags();
    hot_ = false;
    hotGroup_ = -1;
    hotElement_ = nullptr;
    update();
}

} // namespace palmora
