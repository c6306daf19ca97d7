// The splitter between the navigation view and the main view: it passes presses and moves to its
// handle only while dragging is enabled, and leaves the cursor alone over its own area.
#pragma once
#include <QSplitter>

namespace palmora {

class CFixedSplitterWnd : public QSplitter {
  public:
    explicit CFixedSplitterWnd(QWidget *parent) : QSplitter(Qt::Horizontal, parent) {
        setChildrenCollapsible(false);
        setHandleWidth(kHandleWidth);
    }
    bool DragEnabled() const { return dragEnabled_; }
    void SetDragEnabled(bool enabled);

  private:
    static constexpr int kHandleWidth = 4;
    bool dragEnabled_ = true;
};

} // namespace palmora
