// The navigation view: a drawn bar with group headers and one large button per step page; a
// press and release on the same item runs its callback.
#pragma once
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/draw_support.h"

namespace palmora {

// Sizes of the navigation bar's elements (pixels).
constexpr int kGroupHeaderHeight = 28;
constexpr int kNaviItemWidth = 96;
constexpr int kNaviItemHeight = 64;
constexpr int kNaviItemPitch = 70;
constexpr int kFirstItemGap = 6; // below the current group's header
constexpr int kScrollMarkerWidth = 18;
constexpr int kScrollMarkerMinHeight = 37;
constexpr int kNaviIconSize = 32;
// Ids: groups from 10000, items from 1; the scroll marker's id.
constexpr int kFirstGroupId = 10000;
constexpr int kScrollMarkerId = 4999;
// Colours (0x00BBGGRR).
constexpr uint32_t kNaviBackColour = 0x996633;
constexpr uint32_t kGroupBackColour = 0xC8D0D4;
constexpr uint32_t kHoverTextColour = 0xFF0080;
constexpr uint32_t kItemHoverTextColour = 0x00FF00;
constexpr uint32_t kItemTextColour = 0xEBEBEB;

// Where the elements of a navigation bar of width × height stand.
struct NaviLayout {
    std::vector<Rect> groups; // in id order
    std::vector<Rect> items;  // the current group's items, in id order
    bool markerVisible = false;
    Rect marker;
};
NaviLayout LayoutNavi(int width, int height, int groupCount, int currentGroup, int itemCount);

class CViewNavi;

// One group header, one item or the scroll marker.
class CNaviItem {
  public:
    void Init(int id, int groupId);
    void SetText(const QString &text, uint32_t backColour);
    // The item's 96 × 32 strip of three 32 × 32 states (normal, hover, pressed).
    void SetBitmap(int resourceId);
    // The id when the element is visible and the point lies inside it (it is then hovered), else 0.
    int HitTest(QPoint point);
    void SetVisible(bool visible) { visible_ = visible; }

    void PaintGroup(QPainter &view) const;
    void PaintItem(QPainter &view) const;
    void PaintMarker(QPainter &view) const;

    Rect rect;
    bool hover = false;
    bool pressed = false;
    uint32_t textColour = 0;
    std::function<void()> callback;

    int Id() const { return id_; }
    int GroupId() const { return groupId_; }
    bool Visible() const { return visible_; }
    const QString &Text() const { return text_; }

  private:
    void PaintBorder(QPainter &p, int w, int h, bool raised) const;
    void PaintCentredText(QPainter &p, const QRect &box, uint32_t colour, int alignment) const;

    int id_ = 0;
    int groupId_ = 0;
    bool visible_ = true;
    QString text_;
    uint32_t backColour_ = 0;
    int bitmapId_ = 0;
    QImage strip_;
};

class CViewNavi : public QWidget {
  public:
    explicit CViewNavi(QWidget *parent);

    // A new group; returns its id (10000 for the first).
    int AddGroup(const QString &caption);
    // A new item of the group; returns its id (1 for the first).
    int AddItem(int group, const QString &caption, int bitmapId, std::function<void()> callback);
    void Relayout();

    const CNaviItem *Item(int id) const;
    const CNaviItem *Group(int id) const;
    const CNaviItem &Marker() const { return marker_; }
    int CurrentGroup() const { return currentGroup_; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    int HitTest(QPoint point);
    void ClearFlags();
    std::vector<CNaviItem *> CurrentItems() const;

    QRect clientRect_;
    bool hot_ = false;
    int hotGroup_ = -1;
    CNaviItem *hotElement_ = nullptr;
    int pressedId_ = 0;
    std::map<int, std::unique_ptr<CNaviItem>> groups_;
    std::map<int, std::unique_ptr<CNaviItem>> items_;
    int currentGroup_ = 0;
    CNaviItem marker_;
};

} // namespace palmora
