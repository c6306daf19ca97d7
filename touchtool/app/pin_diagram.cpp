/*
 * Draws a chip with pins down both sides, a legend of assignable rules to its left, mode labels
 * for one pin, and marks for hovering and dragging. Paint first runs Layout, which computes the
 * boxes from the area and the chip type, and then draws package, labels and overlay from them.
 * HitTest searches the same boxes, so a layout must have run for the current type. It stores its
 * result in hoverCode_, which the next Paint uses for highlights, the hover circle and link
 * arrows.
 */
#include "app/pin_diagram.h"

#include <QPainterPath>

#include <algorithm>

#include "core/checked_format.h"
#include "core/device_traits.h"

namespace palmora {

using touchtool::AttributeRule;
using touchtool::CChipType;
using touchtool::kNone;
using touchtool::PinInfo;

namespace {
// Colours (0xAARRGGBB).
constexpr QRgb kBodyFill = 0xFF9CCA36;
constexpr QRgb kOutline = 0xFF60960D;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF008000;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr int kHighlightStep = 30;
// Shapes.
constexpr double kPenWidth = 1.0;
constexpr double kBodyRadius = 12.0;
constexpr double kBoxRadius = 1.0;
constexpr double kFrameWidth = 2.0;
constexpr double kLinkWidth = 3.0;
constexpr double kLabelLineWidth = 2.0;
constexpr double kDotDiameter = 6.0;
constexpr double kStubShare = 0.15;   // of the body width
constexpr double kArrowShare = 0.02;  // of the body width
constexpr double kLabelOffset = 1.22; // label x in pin box widths from the pin box
// Small chips get flatter legend boxes.
constexpr int kSmallChipPins = 20;
constexpr double kSmallChipLegendCut = 40.0;
// Assignment box kinds.
constexpr int kLegendKind = 1;
constexpr int kPinKind = 2;

// Reads the model's colour with red in the high byte, so 0x0000FF is blue, and makes it fully
// opaque.
QColor Opaque(int32_t rgb) { return QColor::fromRgb(0xFF000000u | static_cast<uint32_t>(rgb)); }
QColor Brightened(QColor c) {
    return QColor(std::min(255, c.red() + kHighlightStep), std::min(255, c.green() + kHighlightStep),
                  std::min(255, c.blue() + kHighlightStep));
}
// Treats (x, y) as a whole pixel, which counts as inside if it overlaps the box at all. For a box
// from 10.5 to 15.5 the pixels 10 to 15 are inside and 16 is not.
bool Inside(const QRectF &box, int x, int y) {
    return x + 1 > box.x() && y + 1 > box.y() && x < box.x() + box.width() && y < box.y() + box.height();
}
void RoundBox(QPainter &p, const QRectF &box, double radius, QColor outline, QColor fill) {
    p.setPen(QPen(outline, kPenWidth));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
}
// Texts stand 3 pixels right of and below their rectangle's place and are not clipped.
constexpr double kTextOffset = 3.0;
void TextIn(QPainter &p, const QFont &font, const QRectF &box, const QString &text, QColor colour, int align) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box.translated(kTextOffset, kTextOffset), align | Qt::TextDontClip, text);
}
// A text that cannot be formatted with the value is shown unchanged.
std::string FormattedOrAsIs(const std::string &text, int value) {
    return touchtool::CheckedFormat(text, {value}).value_or(text);
}
} // namespace

// The comparisons are strict, so boxes that merely touch, such as 0 to 10 and 10 to 20, do not
// overlap.
bool RectsOverlap(const QRectF &a, const QRectF &b) {
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
           b.y() < a.y() + a.height();
}

// Gives the pin's position in the rule's list: for the list 5, 9, 2 pin 2 is at position 2. A pin
// not listed gives -1.
int PinIndexOf(const AttributeRule &rule, int32_t pin) {
    for (int i = 0; i < rule.indexCount && i < touchtool::kMaxPins; ++i)
        if (rule.indexList[static_cast<size_t>(i)] == pin) return i;
    return -1;
}

// The pin must have a rule, since its rule is looked up before anything else. A linked pin shows
// the rule's linkedText with the position of the pin it is linked from, or -1 if that pin has no
// rule. Otherwise showName gets the pin's own position, or its channel on devices with
// channelSuffix.
std::string AssignmentText(const CChipType &type, int32_t pin) {
    const PinInfo &info = type.pins[static_cast<size_t>(pin)];
    const AttributeRule &rule = type.rules[static_cast<size_t>(info.ruleIndex)];
    if (info.linkedFrom != kNone) {
        const PinInfo &from = type.pins[static_cast<size_t>(info.linkedFrom)];
        const int position =
            from.ruleIndex == kNone ? -1 : PinIndexOf(type.rules[static_cast<size_t>(from.ruleIndex)], info.linkedFrom);
        return FormattedOrAsIs(rule.linkedText, position);
    }
    const int position = PinIndexOf(rule, pin);
    if (!rule.withSuffix || position < 0) return rule.showName;
    const bool byChannel = touchtool::DeviceTraitsOf(type.deviceName).channelSuffix;
    return FormattedOrAsIs(rule.showName, byChannel ? info.channel : position);
}

bool CPinDiagram::SetName(const QString &text) {
    if (text == status_) return false;
    status_ = text;
    return true;
}

// Bit r of ruleMask stands for rule r, so a mask of 5 accepts rules 0 and 2. The test for rule >=
// 0 comes before the shift, which a negative count would make undefined.
bool CPinDiagram::Accepts(const CChipType &type, int pin, int rule) const {
    return touchtool::PinIsUsable(type, pin) && rule >= 0 &&
           (type.pins[static_cast<size_t>(pin)].ruleMask & (1 << rule)) != 0;
}

// A pin is a target if it accepts the dragged rule. In a link drag it is also one if it accepts
// the partner rule named by the source rule's link, and is either free or already has that
// partner. The source pin itself never qualifies as the end of its own link.
bool CPinDiagram::IsDropTarget(const CChipType &type, int pin) const {
    if (draggedRule >= 0 && Accepts(type, pin, draggedRule)) return true;
    if (!linkDrag || linkSource < 0 || pin == linkSource) return false;
    const int sourceRule = type.pins[static_cast<size_t>(linkSource)].ruleIndex;
    if (sourceRule == kNone) return false;
    const int partner = type.rules[static_cast<size_t>(sourceRule)].link;
    const int rule = type.pins[static_cast<size_t>(pin)].ruleIndex;
    return partner != kNone && (rule == kNone || rule == partner) && Accepts(type, pin, partner);
}

// Refuses a missing type and an empty or odd pin count, as the pins are split evenly between two
// sides. Numbering runs down the left and up the right: with 8 pins, 0 to 3 go down the left, 4 is
// bottom right and 7 top right.
bool CPinDiagram::Layout(const CChipType *type) {
    if (!type || type->PinCount() == 0 || type->PinCount() % 2 != 0) return false;
    bodyWidthRatio_ = type->bodyDrawSize;
    pinWidthRatio_ = type->pinDrawSize;
    const double w = area.width(), h = area.height();
    const int count = type->PinCount(), n = count / 2;
    body_ = QRectF(area.left() + w * (1 - bodyWidthRatio_) / 2, area.top() + h * (1 - bodyHeightRatio_) / 2,
                   w * bodyWidthRatio_, h * bodyHeightRatio_);
    // Dividing by n + 1 leaves a full pitch above the first and below the last pin centre. A body
    // 500 high with 4 pins a side has a pitch of 100 and centres at 100, 200, 300 and 400.
    pitch_ = body_.height() / (n + 1);
    pinBox_ = QSizeF(w * (1 - bodyWidthRatio_) * pinWidthRatio_ / 2, pitch_ * pinHeightRatio_);
    for (int i = 0; i < n; ++i) {
        const double y = body_.y() + (i + 1) * pitch_ - pinBox_.height() / 2;
        pinBoxes_[static_cast<size_t>(i)] = QRectF(QPointF(body_.x() - pinBox_.width(), y), pinBox_);
        pinBoxes_[static_cast<size_t>(count - 1 - i)] = QRectF(QPointF(body_.right(), y), pinBox_);
    }
    dropPin_ = -1;
    // Needs the pin boxes placed above. If boxes overlap under the mouse, the highest pin number
    // wins.
    for (int pin = 0; pin < count; ++pin)
        if (IsDropTarget(*type, pin) && Inside(PinBox(pin), mouseX, mouseY)) dropPin_ = pin;
    // Done after the pin boxes are placed, so those keep their height; legend, label and dragged
    // boxes use the reduced one. On a 16-pin chip a height of 60 becomes 20.
    if (count < kSmallChipPins) pinBox_.setHeight(pinBox_.height() - kSmallChipLegendCut);
    const int rules = type->RuleCount();
    // Legend boxes alternate with gaps of their own height, so 3 rules take 5 heights. They end at
    // the middle of the space left of the body, which leaves room for the counts at their right.
    const double legendX = area.left() + (body_.x() - area.left()) / 2 - pinBox_.width();
    const double legendY = area.top() + (body_.height() - (2 * rules - 1) * pinBox_.height()) / 2;
    for (int r = 0; r < rules; ++r)
        legendBoxes_[static_cast<size_t>(r)] = QRectF(QPointF(legendX, legendY + 2 * r * pinBox_.height()), pinBox_);
    LayoutLabels(*type);
    return true;
}

// Collects the indexes of the rule's modes that are flagged for labelPin, up to kMaxLabels. An
// empty labelModes_ means that no labels are shown, which DrawRuleLinks relies on.
void CPinDiagram::LayoutLabels(const CChipType &type) {
    labelModes_.clear();
    if (!showLabels || labelPin < 0 || labelPin >= type.PinCount()) return;
    const int rule = type.pins[static_cast<size_t>(labelPin)].ruleIndex;
    if (rule == kNone) return;
    const auto &modes = type.rules[static_cast<size_t>(rule)].modes;
    for (size_t m = 0; m < modes.size() && labelModes_.size() < kMaxLabels; ++m)
        if (modes[m].pinFlags[static_cast<size_t>(labelPin)]) labelModes_.push_back(static_cast<int>(m));
    const QRectF &pinBox = PinBox(labelPin);
    const double count = static_cast<double>(labelModes_.size());
    // Centres the label column on the pin. With 3 labels, a pitch of 100 and a height ratio of 0.8
    // the column is 300 - 20 = 280 high, so it starts 140 above the pin's centre.
    const double first = pinBox.center().y() - (count * pitch_ - (1 - pinHeightRatio_) * pitch_) / 2;
    for (size_t k = 0; k < labelModes_.size(); ++k)
        labelBoxes_[k] = QRectF(QPointF(pinBox.x() + kLabelOffset * pinBox.width(), first + k * pitch_), pinBox_);
}

// Pins are tested first, then legend, then labels, and the first hit wins. A pin's code is its
// index; legend and label codes are offsets from kHitLegend and kHitLabel. Unusable pins and rules
// with none remaining cannot be hit.
int CPinDiagram::HitTest(int x, int y, const CChipType *type) {
    hoverCode_ = kHitNothing;
    if (!type) return hoverCode_;
    for (int pin = 0; pin < type->PinCount(); ++pin)
        if (touchtool::PinIsUsable(*type, pin) && Inside(PinBox(pin), x, y)) return hoverCode_ = pin;
    for (int r = 0; r < type->RuleCount(); ++r)
        if (type->rules[static_cast<size_t>(r)].remainingCount > 0 && Inside(LegendBox(r), x, y))
            return hoverCode_ = kHitLegend + r;
    if (showLabels)
        for (int k = 0; k < LabelCount(); ++k)
            if (Inside(LabelBox(k), x, y)) return hoverCode_ = kHitLabel + k;
    return hoverCode_;
}

// Later steps paint over earlier ones, so labels cover the package and the overlay with the
// dragged box lies on top.
void CPinDiagram::Paint(QPainter &p, const QFont &font, const CChipType *type) {
    if (!Layout(type)) return;
    p.setRenderHint(QPainter::Antialiasing);
    DrawPackage(p, font, *type);
    DrawRuleLinks(p, font, *type);
    DrawOverlay(p, font, *type);
}

void CPinDiagram::DrawPackage(QPainter &p, const QFont &font, const CChipType &type) {
    // Pulled in by the pen width so that the outline stays within the body rectangle.
    RoundBox(p, body_.adjusted(kPenWidth, kPenWidth, -kPenWidth, -kPenWidth), kBodyRadius, QColor::fromRgba(kOutline),
             QColor::fromRgba(kBodyFill));
    TextIn(p, font, body_, QString::fromStdString(type.typeName), Qt::black, Qt::AlignCenter);
    const int count = type.PinCount(), n = count / 2;
    for (int pin = 0; pin < count; ++pin) {
        const PinInfo &info = type.pins[static_cast<size_t>(pin)];
        const QRectF &box = PinBox(pin);
        // Without a rule, an unusable pin shows its own colour and disableText, while a usable one
        // shows an empty box.
        if (info.ruleIndex == kNone && !touchtool::PinIsUsable(type, pin)) {
            RoundBox(p, box, kBoxRadius, Opaque(info.colour), Opaque(info.colour));
            TextIn(p, font, box, QString::fromStdString(info.disableText), Qt::black, Qt::AlignCenter);
        } else if (info.ruleIndex == kNone) {
            RoundBox(p, box, kBoxRadius, QColor::fromRgba(kOutline), QColor::fromRgba(kBodyFill));
        } else {
            DrawAssignmentBox(p, font, type, kPinKind, pin, info.ruleIndex, box);
        }
        const bool left = pin < n;
        // The pin's text stands in the half of the body next to it, with the number on the outer
        // side: "1  text" on the left, "text  8" on the right.
        const QRectF label(left ? body_.x() : body_.center().x(), box.y(), body_.width() / 2, box.height());
        const QString number = QString::number(pin + 1), text = QString::fromStdString(info.text);
        TextIn(p, font, label, left ? QString("%1  %2").arg(number, text) : QString("%1  %2").arg(text, number),
               Qt::black, (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        if (IsDropTarget(type, pin)) {
            p.setPen(QPen(QColor::fromRgba(Inside(box, mouseX, mouseY) ? kRed : kBlue), kFrameWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
        }
    }
    for (int r = 0; r < type.RuleCount(); ++r)
        if (LegendCount(type, r) > 0) DrawAssignmentBox(p, font, type, kLegendKind, -1, r, LegendBox(r));
}

// With one left, dragging that rule gives 0 and its legend box disappears while the drag lasts.
int CPinDiagram::LegendCount(const CChipType &type, int rule) const {
    // The rule being dragged is out of the legend from the press on (a pin's rule came back to the
    // model's count when its drag started; a legend rule is taken from it only at the drop).
    return type.rules[static_cast<size_t>(rule)].remainingCount - (!linkDrag && draggedRule == rule ? 1 : 0);
}

void CPinDiagram::DrawAssignmentBox(QPainter &p, const QFont &font, const CChipType &type, int kind, int pin, int rule,
                                    QRectF box) {
    const AttributeRule &r = type.rules[static_cast<size_t>(rule)];
    const bool highlight =
        (kind == kLegendKind && hoverCode_ == kHitLegend + rule) || (kind == kPinKind && hoverCode_ == pin);
    QColor colour = Opaque(r.colour1);
    // A pin takes the colour of its selected mode; without a valid mode index it keeps the rule's
    // colour. The legend passes pin -1, so pins may be indexed for kPinKind only.
    if (kind == kPinKind) {
        const int mode = type.pins[static_cast<size_t>(pin)].modeIndex;
        if (mode != kNone && mode < static_cast<int>(r.modes.size()))
            colour = Opaque(r.modes[static_cast<size_t>(mode)].colour1);
    }
    QColor outline = QColor::fromRgba(kOutline);
    if (highlight) {
        colour = Brightened(colour);
        outline = Brightened(outline);
    }
    RoundBox(p, box, kBoxRadius, outline, colour);
    const std::string text = kind == kPinKind ? AssignmentText(type, pin) : r.text;
    TextIn(p, font, box, QString::fromStdString(text), Qt::black, Qt::AlignCenter);
    if (kind == kLegendKind)
        TextIn(p, font, box.translated(box.width(), 0), QString::number(LegendCount(type, rule)),
               QColor::fromRgba(kGreen), Qt::AlignLeft | Qt::AlignVCenter);
}

// Labels exist only if LayoutLabels found a valid labelPin with a rule, so both indexes are used
// here without another check.
void CPinDiagram::DrawRuleLinks(QPainter &p, const QFont &font, const CChipType &type) {
    if (labelModes_.empty()) return;
    const PinInfo &info = type.pins[static_cast<size_t>(labelPin)];
    const AttributeRule &rule = type.rules[static_cast<size_t>(info.ruleIndex)];
    const QRectF &pinBox = PinBox(labelPin);
    for (int k = 0; k < LabelCount(); ++k) {
        const touchtool::RuleMode &mode = rule.modes[static_cast<size_t>(labelModes_[static_cast<size_t>(k)])];
        const QRectF &box = LabelBox(k);
        p.setPen(QPen(QColor::fromRgba(kBlue), kLabelLineWidth));
        p.drawLine(QPointF(pinBox.right(), pinBox.center().y()), QPointF(box.left(), box.center().y()));
        const bool hovered = hoverCode_ == kHitLabel + k;
        QColor colour = Opaque(mode.colour1);
        RoundBox(p, box, kBoxRadius, QColor::fromRgba(kOutline), hovered ? Brightened(colour) : colour);
        std::string text = mode.name;
        // An alias for the pin's port flag replaces the mode's name; if several match, the last
        // one counts.
        for (const touchtool::PinAlias &alias : mode.aliases)
            if (alias.portFlag == info.portFlag) text = alias.alias;
        TextIn(p, font, box, QString::fromStdString(text), hovered ? Qt::white : Qt::black, Qt::AlignCenter);
    }
}

void CPinDiagram::DrawOverlay(QPainter &p, const QFont &font, const CChipType &type) {
    if (draggedRule >= 0 && draggedRule < type.RuleCount()) {
        const AttributeRule &r = type.rules[static_cast<size_t>(draggedRule)];
        QRectF box(QPointF(0, 0), pinBox_);
        box.moveCenter(QPointF(mouseX, mouseY));
        RoundBox(p, box, kBoxRadius, QColor::fromRgba(kOutline), Opaque(r.colour1));
        TextIn(p, font, box, QString::fromStdString(r.text), Qt::black, Qt::AlignCenter);
    }
    const bool pinHovered = hoverCode_ >= 0 && hoverCode_ < type.PinCount();
    if (hoverCircle && pinHovered) {
        const QRectF &box = PinBox(hoverCode_);
        p.setPen(QPen(QColor::fromRgba(kYellow), kFrameWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.center(), box.height(), box.height());
    }
    // Hovering either end draws the same arrow, from the source pin to the linked one.
    if (showLinks && pinHovered) {
        const PinInfo &info = type.pins[static_cast<size_t>(hoverCode_)];
        if (info.linkedTo != kNone)
            DrawLink(p, type, hoverCode_, info.linkedTo);
        else if (info.linkedFrom != kNone)
            DrawLink(p, type, info.linkedFrom, hoverCode_);
    }
    if (linkDrag && linkSource >= 0) {
        const QPointF mouse(mouseX, mouseY), source = PinBox(linkSource).center();
        p.setPen(QPen(QColor::fromRgba(kBlue), kFrameWidth));
        p.drawLine(mouse, source);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kBlue));
        p.drawEllipse(mouse, kDotDiameter / 2, kDotDiameter / 2);
        p.drawEllipse(source, kDotDiameter / 2, kDotDiameter / 2);
    }
    if (!status_.isEmpty())
        TextIn(p, font, QRectF(area.left(), area.top(), area.width(), QFontMetricsF(font).height()), status_,
               QColor::fromRgba(kGreen), Qt::AlignHCenter | Qt::AlignTop);
}

// Routes the link through the body in straight segments. With a body 400 wide from x 300 to 700,
// the stub is 60 and the arrow 8: from a left pin the line runs to 360, turns to the target's row,
// crosses to 640 and ends at the right pin's edge at 700. Between two pins of one side both stubs
// end at the same x and the crossing has no length.
void CPinDiagram::DrawLink(QPainter &p, const CChipType &type, int from, int to) {
    const int n = type.PinCount() / 2;
    const double r = body_.width();
    const double stub = kStubShare * r, arrow = kArrowShare * r;
    // The edge of the pin box that touches the body: the right one for pins on the left side, the
    // left one for the others.
    auto inner = [&](int pin) { return pin < n ? PinBox(pin).right() : PinBox(pin).left(); };
    auto inward = [&](int pin) { return pin < n ? 1.0 : -1.0; };
    const double fromY = PinBox(from).center().y(), toY = PinBox(to).center().y();
    const double fromEdge = inner(from), toEdge = inner(to);
    const double fromStubEnd = fromEdge + inward(from) * stub;
    const double toStubStart = toEdge + inward(to) * stub;
    p.setPen(QPen(QColor::fromRgba(kRed), kLinkWidth));
    p.drawLine(QPointF(fromEdge, fromY), QPointF(fromStubEnd, fromY));
    p.drawLine(QPointF(fromStubEnd, fromY), QPointF(fromStubEnd, toY));
    p.drawLine(QPointF(fromStubEnd, toY), QPointF(toStubStart, toY));
    p.drawLine(QPointF(toStubStart, toY), QPointF(toEdge, toY));
    const double back = inward(to) * arrow; // the arrowhead opens toward the stub
    p.drawLine(QPointF(toEdge, toY), QPointF(toEdge + back, toY - arrow));
    p.drawLine(QPointF(toEdge, toY), QPointF(toEdge + back, toY + arrow));
}

} // namespace palmora
