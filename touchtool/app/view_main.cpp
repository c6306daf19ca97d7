/*
 * Keeps the pages as a stack of raw pointers whose last entry is the visible one. ShowPage and
 * RemovePage change the stack and hide pages, then both end in Relayout, which scales the stacked
 * pages to the view, shows and raises the last one and sets the window title. With an empty stack,
 * Relayout places the start buttons instead and paintEvent fills the view behind them.
 */
#include "app/view_main.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "app/image_cache.h"
#include "app/pannel_base.h"

namespace palmora {

namespace {
// The start buttons' size and the start button's top as parts of the view (70/299, 10/179 and
// 125/179 of the picture they stand on), and the gap between the two buttons.
constexpr double kButtonWidthRatio = 0.23411371237458195;
constexpr double kButtonHeightRatio = 0.055865921787709494;
constexpr double kStartButtonTopRatio = 0.6983240223463687;
constexpr int kButtonGap = 12;
} // namespace

// The products are cut to whole pixels. A view of 1000 × 800 gives buttons 234 wide and 44 high at
// x 383; the start button spans y 558 to 602, the other 614 to 658.
StartButtonRects LayoutStartButtons(int width, int height) {
    const int w = static_cast<int>(width * kButtonWidthRatio);
    const int h = static_cast<int>(height * kButtonHeightRatio);
    const int x = (width - w) / 2;
    const int top = static_cast<int>(height * kStartButtonTopRatio);
    const Rect start{x, top, x + w, top + h};
    const Rect open{x, start.bottom + kButtonGap, x + w, start.bottom + kButtonGap + h};
    return {start, open};
}

CViewMain::CViewMain(QWidget *parent, QString versionText, Actions actions)
    : QWidget(parent), versionText_(std::move(versionText)), start_(this), openProject_(this) {
    start_.setObjectName("IDC_BTSTART");
    openProject_.setObjectName("IDC_BTLOADSLN");
    start_.setGeometry(0, 0, 100, 40);
    openProject_.setGeometry(0, 0, 100, 40);
    connect(&start_, &QPushButton::clicked, this, [a = actions.start] { a(); });
    connect(&openProject_, &QPushButton::clicked, this, [a = actions.openProject] { a(); });
}

void CViewMain::HideStartButtons() {
    start_.hide();
    openProject_.hide();
}

// A page is on the stack at most once: showing A on the stack A, B, C gives B, C, A.
void CViewMain::ShowPage(CPannelBase *page) {
    if (!stack_.empty() && stack_.back() == page) return;
    std::erase(stack_, page);
    for (CPannelBase *p : stack_) p->hide();
    stack_.push_back(page);
    Relayout();
}

void CViewMain::RemovePage(CPannelBase *page) {
    std::erase(stack_, page);
    page->hide();
    for (CPannelBase *p : stack_) p->hide();
    Relayout();
}

void CViewMain::Relayout() {
    clientRect_ = rect();
    const int w = clientRect_.width(), h = clientRect_.height();
    for (CPannelBase *p : stack_) p->ScaleLayout(0, 0, w, h);
    if (!stack_.empty()) {
        stack_.back()->show();
        stack_.back()->raise();
        // The two-argument arg() fills both places in one pass, so a "%2" inside the caption stays
        // as it is.
        SetTitle(QString("%1 - %2").arg(stack_.back()->Caption(), versionText_));
        return;
    }
    const StartButtonRects buttons = LayoutStartButtons(w, h);
    start_.setGeometry(buttons.start.ToQRect());
    openProject_.setGeometry(buttons.openProject.ToQRect());
    SetTitle(versionText_);
}

void CViewMain::SetTitle(const QString &title) { window()->setWindowTitle(title); }

void CViewMain::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // clientRect_ holds the size of the last Relayout, so a size already laid out is skipped.
    if (isMinimized() || event->size() == clientRect_.size()) return;
    Relayout();
    update();
}

void CViewMain::paintEvent(QPaintEvent *) {
    if (!stack_.empty()) return;
    QPainter screen(this);
    CMemoryDC memory(screen, rect());
    if (const QImage *background = GetImageCache().Get(kBackgroundImageId))
        memory.painter().drawImage(rect(), *background);
    else
        memory.painter().fillRect(rect(), Qt::white);
}

} // namespace palmora
