// The base of every step page: a child window of the main view with a caption, the grey page
// background, the record of every child control's design rectangle and the proportional layout of
// those controls when the main view changes size. Closing a page takes it off the main view.
#pragma once
#include <QWidget>

#include <map>

#include "app/draw_support.h"

namespace palmora {

class CViewMain;

// How a child control follows the scaling of its page.
enum class ChildKind {
    kPlain,   // every edge scaled
    kEdit,    // keeps its height, centred in its scaled band
    kToolBar, // keeps its recorded rectangle
    kComboBox // recorded with its drop-down list; shown at its own closed height
};
ChildKind KindOfChild(const QWidget &child);
// The rectangle of a recorded child scaled by fx and fy (each edge truncated toward zero).
Rect ScaleChildRect(const Rect &recorded, ChildKind kind, double fx, double fy);

// The page background colour (0x00BBGGRR).
constexpr uint32_t kPageBackColour = 0xCDCDCD;

class CPannelBase : public QWidget {
  public:
    // A page of the template size (in the template's units), hosted by the main view.
    CPannelBase(QSize templateSize, CViewMain *view);

    const QString &Caption() const { return caption_; }
    void SetCaption(const QString &caption) { caption_ = caption; }

    // Records the page rectangle and every child's rectangle; pages call it once their controls
    // are placed at their design rectangles.
    void RecordChildRects();
    // Places the page at (left, top, right, bottom) and its children scaled from their records.
    void ScaleLayout(int left, int top, int right, int bottom);
    // Redraws the whole page at once.
    virtual void Redraw();
    // Closes the page once the event in hand is done: a button that leads to another page shows
    // that page first.
    void CloseLater();

    const Rect &RecordedPageRect() const { return pageRect_; }
    // The drop-down height a combo box is recorded with (its design rectangle's height).
    static constexpr const char *kDesignHeightProperty = "palmoraDesignHeight";

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    CViewMain *view_;
    QString caption_;
    Rect pageRect_;
    std::map<const QWidget *, Rect> childRects_;
};

} // namespace palmora
