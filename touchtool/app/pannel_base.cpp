/*
 * Gives pages a common look and scales their controls with the main view. A page places its
 * controls, calls RecordChildRects once, and ScaleLayout then derives the geometry from that
 * record. Closing a page goes through closeEvent, which takes it off the view.
 */
#include "app/pannel_base.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QVariant>

#include "app/view_main.h"

namespace palmora {

ChildKind KindOfChild(const QWidget &child) {
    if (qobject_cast<const QToolBar *>(&child)) return ChildKind::kToolBar;
    if (qobject_cast<const QComboBox *>(&child)) return ChildKind::kComboBox;
    if (qobject_cast<const QLineEdit *>(&child)) return ChildKind::kEdit;
    return ChildKind::kPlain;
}

Rect ScaleChildRect(const Rect &recorded, ChildKind kind, double fx, double fy) {
    if (kind == ChildKind::kToolBar) return recorded;
    Rect r{static_cast<int>(recorded.left * fx), static_cast<int>(recorded.top * fy),
           static_cast<int>(recorded.right * fx), static_cast<int>(recorded.bottom * fy)};
    // An edit recorded from 10 to 24 and scaled by 2 gets the band 20 to 48; its height stays 14
    // and it is centred at 27 to 41.
    if (kind == ChildKind::kEdit) {
        const int height = recorded.Height();
        r.top += (r.Height() - height) / 2;
        r.bottom = r.top + height;
    }
    return r;
}

CPannelBase::CPannelBase(QSize templateSize, CViewMain *view) : QWidget(view), view_(view) {
    resize(templateSize);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, FromColorRef(kPageBackColour));
    setPalette(p);
    setFont(DialogFont());
    hide();
}

// The direct child widgets in window (creation) order.
static QList<QWidget *> ChildWindows(const QWidget &page) {
    return page.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

void CPannelBase::RecordChildRects() {
    pageRect_ = Rect{0, 0, width(), height()};
    childRects_.clear();
    for (QWidget *child : ChildWindows(*this)) {
        Rect r = Rect::FromQRect(child->geometry());
        // A combo box is recorded with its dropped-down list.
        QVariant designHeight = child->property(kDesignHeightProperty);
        // A combo box at top 44 with a design height of 120 is recorded down to 164, whatever its
        // closed height is.
        if (KindOfChild(*child) == ChildKind::kComboBox && designHeight.isValid())
            r.bottom = r.top + designHeight.toInt();
        childRects_.emplace(child, r);
    }
}

// Scaling starts from the recorded rectangles and not from the current ones, so truncation does
// not add up over repeated resizes. The record must exist first, as its size is the divisor.
void CPannelBase::ScaleLayout(int left, int top, int right, int bottom) {
    const double fx = static_cast<double>(right - left) / pageRect_.right;
    const double fy = static_cast<double>(bottom - top) / pageRect_.bottom;
    setGeometry(left, top, right - left, bottom - top);
    Rect current = pageRect_;
    for (QWidget *child : ChildWindows(*this)) {
        // A child made after the recording takes the place of the child before it.
        auto it = childRects_.find(child);
        if (it != childRects_.end()) current = it->second;
        const ChildKind kind = KindOfChild(*child);
        Rect r = ScaleChildRect(current, kind, fx, fy);
        // A Qt combo box's geometry covers the closed box, so the scaled drop-down height is
        // dropped.
        if (kind == ChildKind::kComboBox) r.bottom = r.top + child->sizeHint().height();
        child->setGeometry(r.ToQRect());
    }
    Redraw();
}

void CPannelBase::Redraw() { repaint(); }

void CPannelBase::closeEvent(QCloseEvent *event) {
    view_->RemovePage(this);
    event->accept();
}

// The queued call runs from the event loop, and Qt discards it if the page is destroyed before
// then.
void CPannelBase::CloseLater() {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

} // namespace palmora
