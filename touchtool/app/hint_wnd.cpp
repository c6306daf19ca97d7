/*
 * Shows one balloon window for many controls. Watch() puts an event filter on the page and its
 * children, RelayEvent() looks the control up in tools_, and Show() stores text and point and
 * restarts the delay timer. When that fires, Appear() sizes, shapes and places the window, and a
 * second timer hides it once the cursor has left anchor_. The mask and the painting both come from
 * Balloon(), so the visible shape and the drawn outline agree.
 */
#include "app/hint_wnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "app/draw_support.h"

namespace palmora {

namespace {
// The body's margins around the text, the corner ellipse, the tail and the icon gap.
constexpr int kMarginX = 12;
constexpr int kMarginY = 10;
constexpr int kTailHeight = 25;
constexpr int kTailBaseLeft = 37;
constexpr int kIconGap = 5;
constexpr int kLeavePollMs = 500;
constexpr int kOuterFrame = 3;
} // namespace

// Text of 100 x 16 without an icon gives a body of 124 x 36 and a window of 124 x 61. A 32 x 32
// icon widens both to 161 and leaves the body height at 36.
BalloonSize MeasureBalloon(QSize textSize, QSize iconSize) {
    int w = textSize.width() + 2 * kMarginX;
    int h = textSize.height() + 2 * kMarginY;
    if (!iconSize.isEmpty()) {
        w += iconSize.width() + kIconGap;
        h = std::max(h, iconSize.height());
    }
    return {w, h, QSize(w, h + kTailHeight)};
}

CHintWnd::CHintWnd(QWidget *parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(kShowDelayMs);
    connect(&showTimer_, &QTimer::timeout, this, [this] { Appear(); });
    leaveTimer_.setInterval(kLeavePollMs);
    // Polling also catches a cursor that has left the watched page, from which no move events
    // arrive.
    connect(&leaveTimer_, &QTimer::timeout, this, [this] {
        if (QCursor::pos() == anchor_) return;
        leaveTimer_.stop();
        hide();
    });
}

void CHintWnd::AddTool(QWidget *control, const QString &text, const QPixmap &icon) { tools_[control] = {text, icon}; }

QStringList CHintWnd::ToolTexts() const {
    QStringList texts;
    for (const auto &[control, entry] : tools_) texts.append(entry.text);
    return texts;
}

void CHintWnd::Watch(QWidget *page) {
    page->installEventFilter(this);
    for (QWidget *child : page->findChildren<QWidget *>()) {
        child->installEventFilter(this);
        child->setMouseTracking(true);
    }
    page->setMouseTracking(true);
}

bool CHintWnd::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        RelayEvent(type, mouse->globalPosition().toPoint(), qobject_cast<QWidget *>(watched));
    }
    // Returning false lets the event go on to the control; the hint only listens.
    return false;
}

void CHintWnd::RelayEvent(QEvent::Type type, QPoint globalPoint, QWidget *under) {
    if (type == QEvent::MouseButtonPress) {
        showTimer_.stop();
        hide();
        return;
    }
    if (type != QEvent::MouseMove) return;
    auto it = tools_.find(under);
    // Show() moves anchor_ to this point, so the hide below applies just to a move over a widget
    // without a hint. A repeated move at the same point does not restart the delay.
    if (globalPoint != anchor_ && it != tools_.end()) {
        SetIcon(it->second.icon);
        Show(it->second.text, globalPoint);
    }
    if (anchor_ != globalPoint) {
        showTimer_.stop();
        hide();
    }
}

void CHintWnd::SetIcon(const QPixmap &icon) {
    icon_ = icon;
    update();
}

void CHintWnd::Show(const QString &text, QPoint anchor) {
    anchor_ = anchor;
    text_ = text;
    showTimer_.start();
}

QPainterPath CHintWnd::Balloon() const {
    const QSize textSize = fontMetrics().size(0, text_);
    const BalloonSize size = MeasureBalloon(textSize, icon_.size());
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, size.width, size.height), kMarginX / 2.0, kMarginY / 2.0);
    QPainterPath tail;
    tail.addPolygon(QPolygonF({QPointF(size.width - kMarginX, size.height - kMarginY),
                               QPointF(size.width - kMarginX, size.height + kTailHeight - 10),
                               QPointF(size.width - kTailBaseLeft, size.height - kMarginY)}));
    return body.united(tail);
}

void CHintWnd::Appear() {
    const BalloonSize size = MeasureBalloon(fontMetrics().size(0, text_), icon_.size());
    resize(size.window);
    setMask(QRegion(Balloon().toFillPolygon().toPolygon()));
    // Puts the tail's tip on the anchor: in window coordinates the tip is at (width - 12, body
    // height + 15), and the window is body height + 25 high.
    move(anchor_.x() - size.window.width() + kMarginX, anchor_.y() - size.window.height() + kMarginY);
    show();
    raise();
    leaveTimer_.start();
}

void CHintWnd::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QPainterPath balloon = Balloon();
    p.fillPath(balloon, palette().base());
    p.strokePath(balloon, QPen(palette().button().color(), kOuterFrame));
    p.strokePath(balloon, QPen(palette().text().color(), 1));
    const int textLeft = icon_.isNull() ? kMarginX : kMarginX + kIconGap + icon_.width();
    if (!icon_.isNull()) p.drawPixmap(kMarginX, kMarginY, icon_);
    p.setPen(palette().text().color());
    p.drawText(QRect(textLeft, kMarginY, width(), height()), Qt::AlignLeft | Qt::AlignTop, text_);
}

} // namespace palmora
