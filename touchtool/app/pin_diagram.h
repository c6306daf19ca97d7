// The package drawing of the IO mapping page: the chip body with the type's name, the pins on
// both sides with their numbers, names and assigned rules, the legend of the rules that can still
// be assigned, the mode labels of a pin and the links between pins; and the hit test behind the
// page's mouse handling. A plain object: the page gives it the area, the mouse and the drag state.
#pragma once
#include <QFont>
#include <QPainter>
#include <QRectF>

#include <array>
#include <string>
#include <vector>

#include "core/chip_model.h"

namespace palmora {

// Hit codes: a pin index (0-63), a legend box, a mode label, nothing.
constexpr int kHitLegend = 100;
constexpr int kHitLabel = 1000;
constexpr int kHitNothing = -1;
constexpr int kMaxLabels = 8;

// The overlap test of two rectangles.
bool RectsOverlap(const QRectF &a, const QRectF &b);
// The position of the pin in the rule's list of pins, -1 when absent.
int PinIndexOf(const touchtool::AttributeRule &rule, int32_t pin);
// The text of a pin's assignment box: the rule's ShowName (with the pin's position or channel
// when it carries a suffix), or its LinkedText for a key output; texts whose conversions do not
// fit one integer stand as they are.
std::string AssignmentText(const touchtool::CChipType &type, int32_t pin);

class CPinDiagram {
  public:
    // Area (page, before each paint).
    QRect area;
    // Mouse and drag state (page).
    int mouseX = 0, mouseY = 0;
    int draggedRule = -1;
    bool linkDrag = false;
    int linkSource = -1;
    bool hoverCircle = false;
    bool showLinks = false;
    bool showLabels = false;
    int labelPin = -1;

    // Computes the geometry and paints; nothing for no type or an odd pin count.
    void Paint(QPainter &p, const QFont &font, const touchtool::CChipType *type);
    // The geometry alone (Paint computes it too); false when nothing is drawn.
    bool Layout(const touchtool::CChipType *type);
    // The hit code of the point, remembered as the hover code.
    int HitTest(int x, int y, const touchtool::CChipType *type);
    // Replaces the status text; true when it changed.
    bool SetName(const QString &text);

    const QRectF &PinBox(int pin) const { return pinBoxes_[static_cast<size_t>(pin)]; }
    const QRectF &LegendBox(int rule) const { return legendBoxes_[static_cast<size_t>(rule)]; }
    const QRectF &LabelBox(int k) const { return labelBoxes_[static_cast<size_t>(k)]; }
    const QRectF &Body() const { return body_; }
    int DropPin() const { return dropPin_; }
    int HoverCode() const { return hoverCode_; }
    int LabelCount() const { return static_cast<int>(labelModes_.size()); }
    int LabelMode(int k) const { return labelModes_[static_cast<size_t>(k)]; }
    // The count the legend shows for a rule: its remaining count, less the one being dragged.
    int LegendCount(const touchtool::CChipType &type, int rule) const;

  private:
    bool Accepts(const touchtool::CChipType &type, int pin, int rule) const;
    // The pin takes the dragged rule or the dragged link (it gets a frame).
    bool IsDropTarget(const touchtool::CChipType &type, int pin) const;
    void DrawPackage(QPainter &p, const QFont &font, const touchtool::CChipType &type);
    void DrawAssignmentBox(QPainter &p, const QFont &font, const touchtool::CChipType &type, int kind, int pin,
                           int rule, QRectF box);
    void LayoutLabels(const touchtool::CChipType &type);
    void DrawRuleLinks(QPainter &p, const QFont &font, const touchtool::CChipType &type);
    void DrawOverlay(QPainter &p, const QFont &font, const touchtool::CChipType &type);
    void DrawLink(QPainter &p, const touchtool::CChipType &type, int from, int to);

    std::array<QRectF, touchtool::kMaxPins> pinBoxes_{};
    std::array<QRectF, touchtool::kMaxRules> legendBoxes_{};
    std::array<QRectF, kMaxLabels> labelBoxes_{};
    std::vector<int> labelModes_;
    QString status_;
    int dropPin_ = -1;
    int hoverCode_ = kHitNothing;
    QRectF body_;
    QSizeF pinBox_;
    double pitch_ = 1.0;
    double bodyWidthRatio_ = 0.4, bodyHeightRatio_ = 0.9;
    double pinWidthRatio_ = 0.22, pinHeightRatio_ = 0.75;
};

} // namespace palmora
