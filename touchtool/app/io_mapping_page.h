// The IO mapping page: the package diagram driven by the mouse. A rule is dragged from the legend
// onto a pin, an assignment from one pin to another or off the chip, a link with Ctrl from a
// linked pin to its partner, and a pin's mode is chosen on the labels beside it; three drawn
// buttons lead back, on to the tuning page, and clear the project.
#pragma once
#include <QRectF>
#include <QTimer>

#include "app/pannel_base.h"
#include "app/pin_diagram.h"

namespace palmora {

class CMainFrameWnd;

// The page's own hit codes: its three buttons.
constexpr int kHitBack = 900;
constexpr int kHitNext = 901;
constexpr int kHitClear = 902;

// Where the three buttons stand in a page of width × height.
struct IoMappingButtons {
    QRectF back, next, clear;
};
IoMappingButtons LayoutIoMappingButtons(int width, int height);

class CPannelIOMapping : public CPannelBase {
  public:
    CPannelIOMapping(CViewMain *view, CMainFrameWnd &frame);

    void Redraw() override;
    CPinDiagram &Diagram() { return diagram_; }
    const IoMappingButtons &Buttons() const { return buttons_; }
    // The hit code at a point: the diagram's, else a button's.
    int HitCode(QPoint at);
    int HoverCode() const { return hoverCode_; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void UpdateStatus(int code, bool buttonUp);
    void OnButton(int code);
    QString Text(const char *id) const;

    CMainFrameWnd &frame_;
    CPinDiagram diagram_;
    IoMappingButtons buttons_;
    bool buttonDown_ = false;
    int pressedCode_ = kHitNothing;
    int hoverCode_ = kHitNothing;
    QTimer dragTimer_;
};

} // namespace palmora
