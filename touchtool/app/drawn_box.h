// The bevelled box element the channel bars are built from, and its button form with a selected
// state.
#pragma once
#include <QPainter>
#include <QString>

#include "app/draw_support.h"

namespace palmora {

// Colours of the drawn boxes (0x00BBGGRR).
constexpr uint32_t kDrawnBoxBackColour = 0xC8D0D4;
constexpr uint32_t kDrawnSelectedColour = 0x64D84C;
constexpr uint32_t kDrawnHoverTextColour = 0xFF0080;

class CDrawnBox {
  public:
    virtual ~CDrawnBox() = default;
    virtual void Draw(QPainter &p) const;
    void SetVisible(bool visible) { visible_ = visible; }
    bool Visible() const { return visible_; }

    Rect rect;
    bool hover = false;
    QString caption;
    uint32_t textColour = 0;
    uint32_t backColour = kDrawnBoxBackColour;

  private:
    bool visible_ = true;
};

class CDrawnButton : public CDrawnBox {
  public:
    void Draw(QPainter &p) const override;
    bool selected = false;
};

} // namespace palmora
