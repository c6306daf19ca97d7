/*
 * Lets the user put rules on chip pins by dragging in a painted diagram, beside three buttons that
 * are drawn rather than built from widgets. HitCode() turns a mouse position into one integer
 * code; the move handler stores it in hoverCode_, and press and release act on that stored value.
 * A press may start a rule drag or a link drag in diagram_; the release applies it to the target
 * pin, or handles a plain click if nothing was dragged. Redraw() has to run before hit tests and
 * painting, because it sets the button rectangles and the diagram's area.
 */
#include "app/io_mapping_page.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/main_frame_wnd.h"
#include "core/acquisition.h"
#include "core/page_values.h"

namespace palmora {

using touchtool::CChipType;
using touchtool::kNone;

namespace {
// The page's template size (an empty template).
constexpr QSize kIoMappingTemplateSize(485, 265);
// The buttons as parts of the page.
constexpr double kBackX = 0.0451505016722408, kButtonsY = 0.88268156424581, kBackWidth = 0.13127090301003344;
constexpr double kButtonHeight = 0.051675977653631286;
constexpr double kNextX = 0.8776923076923077, kNextWidth = 0.11127090301003345;
constexpr double kClearY = 0.8100558659217877;
// The diagram's area starts this far in.
constexpr int kDiagramLeft = 40, kDiagramTop = 20;
// Drawing: background, the page's face, the buttons.
constexpr uint32_t kPageColour = 0xCDCDCD;
constexpr int kHeiPixels = 13;
constexpr double kButtonRadius = 5.0, kButtonPen = 2.0;
constexpr QRgb kButtonOutline = 0xFF60960D, kButtonFill = 0xFF9CCA36;
constexpr QRgb kHotOutline = 0xFFBADE4A, kHotFill = 0xFF7EB42B;
constexpr double kPressedShift = 2.0;
// The drag animation ticks every 40 ms.
constexpr int kDragTickMs = 40;

// A pin code is the pin's index itself, a legend code is the rule index plus kHitLegend, and a
// label code is the label's position plus kHitLabel. IsLabel() has no upper limit, so
// mouseReleaseEvent() also compares the offset with LabelCount().
bool IsPin(int code) { return code >= 0 && code < kHitLegend; }
bool IsLegend(int code) { return code >= kHitLegend && code < kHitLegend + touchtool::kDraggableRules; }
bool IsLabel(int code) { return code >= kHitLabel; }

QFont HeiFont() {
    QFont font;
    font.setFamilies({"SimHei", "WenQuanYi Zen Hei", "DejaVu Sans"});
    font.setPixelSize(kHeiPixels);
    font.setBold(true);
    return font;
}
} // namespace

// On a page of 1000 x 500 the back button lies at about (45, 441) with size 131 x 26; next and
// clear share the left edge 878, with clear higher up at 405.
IoMappingButtons LayoutIoMappingButtons(int width, int height) {
    const double w = width, h = height;
    return {QRectF(w * kBackX, h * kButtonsY, w * kBackWidth, h * kButtonHeight),
            QRectF(w * kNextX, h * kButtonsY, w * kNextWidth, h * kButtonHeight),
            QRectF(w * kNextX, h * kClearY, w * kNextWidth, h * kButtonHeight)};
}

CPannelIOMapping::CPannelIOMapping(CViewMain *view, CMainFrameWnd &frame)
    : CPannelBase(kIoMappingTemplateSize, view), frame_(frame) {
    // paintEvent() fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    RecordChildRects();
    dragTimer_.setInterval(kDragTickMs);
    // Repaints during a rule drag even when the mouse rests.
    connect(&dragTimer_, &QTimer::timeout, this, [this] { update(); });
}

QString CPannelIOMapping::Text(const char *id) const { return frame_.Text(id); }

void CPannelIOMapping::Redraw() {
    buttons_ = LayoutIoMappingButtons(width(), height());
    diagram_.area = QRect(kDiagramLeft, kDiagramTop, width() - kDiagramLeft, height() - kDiagramTop);
    update();
}

// The diagram is asked first, so it wins where it overlaps a button. The point becomes a 1 x 1
// rectangle because RectsOverlap() compares two rectangles.
int CPannelIOMapping::HitCode(QPoint at) {
    const int code = diagram_.HitTest(at.x(), at.y(), frame_.Frame().CurrentType());
    if (code != kHitNothing) return code;
    const QRectF point(at, QSizeF(1, 1));
    if (RectsOverlap(point, buttons_.back)) return kHitBack;
    if (RectsOverlap(point, buttons_.next)) return kHitNext;
    if (RectsOverlap(point, buttons_.clear)) return kHitClear;
    return kHitNothing;
}

void CPannelIOMapping::paintEvent(QPaintEvent *) {
    QPainter screen(this);
    CMemoryDC memory(screen, rect());
    QPainter &p = memory.painter();
    p.fillRect(rect(), FromColorRef(kPageColour));
    if (frame_.Objects().chips.hdMode) p.setRenderHint(QPainter::Antialiasing);
    const QFont font = HeiFont();
    diagram_.Paint(p, font, frame_.Frame().CurrentType());
    const struct {
        const QRectF &box;
        const char *text;
        int code;
    } buttons[] = {{buttons_.back, "T_BTBACK", kHitBack},
                   {buttons_.next, "T_BTIM", kHitNext},
                   {buttons_.clear, "T_BTCLEAR", kHitClear}};
    p.setFont(font);
    for (const auto &b : buttons) {
        const bool hot = hoverCode_ == b.code;
        // The drawn box moves by two pixels while the mouse button is held over it; the hit
        // rectangles stay where they are.
        const QRectF box = hot && buttonDown_ ? b.box.translated(kPressedShift, kPressedShift) : b.box;
        p.setPen(QPen(QColor::fromRgba(hot ? kHotOutline : kButtonOutline), kButtonPen));
        p.setBrush(QColor::fromRgba(hot ? kHotFill : kButtonFill));
        p.drawRoundedRect(box, kButtonRadius, kButtonRadius);
        p.setPen(hot ? Qt::white : Qt::black);
        p.drawText(box, Qt::AlignCenter, Text(b.text));
    }
}

// Builds the hint text and, as a side effect, sets what diagram_ shows for the pin: links, circle
// and mode labels. With the button held the text is not written and no link marks are turned on,
// but labels still are.
void CPannelIOMapping::UpdateStatus(int code, bool buttonUp) {
    CChipType *type = frame_.Frame().CurrentType();
    const touchtool::CTextTable &texts = frame_.Objects().texts;
    QString status;
    if (type && IsPin(code) && code < type->PinCount()) {
        const touchtool::PinInfo &pin = type->pins[static_cast<size_t>(code)];
        if (pin.ruleIndex == kNone) {
            QStringList names;
            for (int r = 0; r < type->RuleCount(); ++r)
                if (touchtool::PinAllowsRule(*type, code, r))
                    names << QString::fromStdString(type->rules[static_cast<size_t>(r)].name);
            if (!names.isEmpty()) status = Text("TIP_VALIDATTR") + names.join(",");
        } else {
            if (touchtool::PinIsLinked(*type, code)) {
                // linkedTo counts from 0 and is shown from 1: index 4 appears as 5.
                status = pin.linkedTo != kNone ? QString::fromStdString(touchtool::FormatLangText(
                                                     texts, "TIP_HASLINKCONFIG", {pin.linkedTo + 1}))
                                               : Text("TIP_LINKCONFIG");
                if (buttonUp) diagram_.showLinks = diagram_.hoverCircle = true;
            }
            if (touchtool::PinIsLinkTarget(*type, code) && buttonUp) diagram_.hoverCircle = true;
            if (touchtool::PinHasModes(*type, code)) {
                diagram_.showLabels = true;
                // Remembered so that a later hover or click on a label can find the pin whose
                // modes it lists.
                diagram_.labelPin = code;
            }
            if (status.isEmpty()) status = Text("TIP_MODCONFIG");
        }
    } else if (type && IsLegend(code)) {
        status = Text(type->rules[static_cast<size_t>(code - kHitLegend)].tipKey.c_str());
    } else if (type && IsLabel(code) && diagram_.labelPin >= 0) {
        const touchtool::PinInfo &pin = type->pins[static_cast<size_t>(diagram_.labelPin)];
        const auto &modes = type->rules[static_cast<size_t>(pin.ruleIndex)].modes;
        status = Text(modes[static_cast<size_t>(diagram_.LabelMode(code - kHitLabel))].tipKey.c_str());
    }
    if (buttonUp && diagram_.SetName(status)) update();
}

void CPannelIOMapping::mouseMoveEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    // Cleared on every move and set again by UpdateStatus() where they apply, so the marks do not
    // outlast the hover over a linked pin.
    diagram_.showLinks = diagram_.hoverCircle = false;
    diagram_.mouseX = at.x();
    diagram_.mouseY = at.y();
    const int last = hoverCode_;
    hoverCode_ = HitCode(at);
    const bool active = IsPin(hoverCode_) || IsLegend(hoverCode_) || IsLabel(hoverCode_);
    if (active && diagram_.draggedRule < 0) {
        setCursor(Qt::PointingHandCursor);
        // Labels stay open while the mouse is on one of them and close over a pin or legend entry;
        // UpdateStatus() reopens them if the pin has modes.
        if (hoverCode_ < kHitLabel && diagram_.showLabels) {
            diagram_.showLabels = false;
            update();
        }
        UpdateStatus(hoverCode_, !buttonDown_);
    } else {
        setCursor(Qt::ArrowCursor);
        if (!buttonDown_ && diagram_.SetName(QString())) update();
    }
    // A drag follows the mouse, so it needs a repaint even if the hit code is unchanged.
    if (hoverCode_ != last || diagram_.linkDrag || diagram_.draggedRule >= 0) update();
}

void CPannelIOMapping::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    buttonDown_ = true;
    diagram_.linkSource = -1;
    CChipType *type = frame_.Frame().CurrentType();
    std::string error;
    if (type && IsLegend(hoverCode_)) {
        diagram_.draggedRule = hoverCode_ - kHitLegend;
        dragTimer_.start();
    } else {
        pressedCode_ = hoverCode_;
        if (type && IsPin(pressedCode_) && pressedCode_ < type->PinCount() &&
            type->pins[static_cast<size_t>(pressedCode_)].ruleIndex != kNone) {
            // Without Ctrl the rule is lifted off its pin, so dropping it where DropPin() finds no
            // pin removes the assignment. With Ctrl a linked pin starts a link drag, unless
            // isStkChip is set.
            if (!(event->modifiers() & Qt::ControlModifier)) {
                // The assignment travels with the drag: its count is back in the legend until it is dropped.
                diagram_.draggedRule = type->pins[static_cast<size_t>(pressedCode_)].ruleIndex;
                touchtool::UnassignRule(*type, pressedCode_, error);
                dragTimer_.start();
            } else if (!frame_.Frame().isStkChip && touchtool::PinIsLinked(*type, pressedCode_)) {
                diagram_.linkSource = pressedCode_;
                diagram_.linkDrag = true;
            }
        }
    }
    // Keeps moves and the release coming to this page when the mouse leaves it;
    // mouseReleaseEvent() gives the grab back.
    grabMouse();
    update();
}

void CPannelIOMapping::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    buttonDown_ = false;
    CChipType *type = frame_.Frame().CurrentType();
    diagram_.mouseX = event->position().toPoint().x();
    diagram_.mouseY = event->position().toPoint().y();
    diagram_.Layout(type);
    const int target = diagram_.DropPin();
    std::string error;
    if (type && target >= 0 && !diagram_.linkDrag && diagram_.draggedRule >= 0)
        touchtool::AssignRule(*type, target, diagram_.draggedRule, error);
    else if (type && target >= 0 && diagram_.linkDrag)
        touchtool::LinkPins(*type, frame_.Frame().isStkChip != 0, diagram_.linkSource, target, error);
    // Taken before the drag state is cleared below, otherwise the end of a drag would look like a
    // plain click.
    const bool nothingDragged = diagram_.draggedRule < 0 && !diagram_.linkDrag;
    const int code = hoverCode_;
    diagram_.showLabels = false;
    diagram_.draggedRule = -1;
    diagram_.linkSource = -1;
    diagram_.linkDrag = false;
    dragTimer_.stop();
    releaseMouse();
    // update() only queues a paint, so a mode chosen below is already in the picture when it is
    // drawn.
    update();
    if (type && target < 0 && nothingDragged) {
        if (IsLabel(code) && diagram_.labelPin >= 0 && code - kHitLabel < diagram_.LabelCount())
            touchtool::ChoosePinMode(*type, diagram_.labelPin, diagram_.LabelMode(code - kHitLabel), error);
        else
            OnButton(code);
    }
}

// The clear command needs a current chip type, which mouseReleaseEvent() checks before it calls.
// Codes other than the three buttons do nothing.
void CPannelIOMapping::OnButton(int code) {
    touchtool::CMainFrame &core = frame_.Frame();
    if (code == kHitBack) {
        CloseLater();
        if (core.isStkChip)
            frame_.ShowStkModePage();
        else
            frame_.ShowModeSelectPage();
    } else if (code == kHitNext) {
        if (!core.CheckConfiguration()) return;
        CloseLater();
        touchtool::ResumeLinkStream(core, frame_.LinkDevice());
        frame_.ShowTuningPage();
    } else if (code == kHitClear) {
        if (!core.ui.AskYesNo("T_CLEAR", core.Text("T_CLEAR"), core.Text("ID_WIN_TITLE"))) return;
        core.CurrentType()->ResetValues();
        update();
    }
}

} // namespace palmora
