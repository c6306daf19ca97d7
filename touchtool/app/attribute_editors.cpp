/*
 * Shows chip attributes in a coloured tree and edits them through two frameless pop-ups. Tree
 * items carry a raw pointer to their attribute, which the delegate reads for colours and
 * AttributeOf hands back. An editor is pointed at an attribute with ShowFor; user input is then
 * written straight into it, the current chip type is marked modified and refreshPage is called.
 * Attributes are not owned here, so they must outlive the items and editors that point to them.
 */
#include "app/attribute_editors.h"

#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/draw_support.h"

namespace palmora {

using touchtool::CfgAttribute;

namespace {
// The check box editor is this much wider than its caption.
constexpr int kCheckBoxExtraWidth = 30;
constexpr Qt::ItemDataRole kAttributeRole = Qt::UserRole;

class AttributeDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        // The base call comes first because it may set the text colour from the model; the
        // attribute's colours then replace it. Items without an attribute keep the standard look.
        QStyledItemDelegate::initStyleOption(option, index);
        auto *attribute = static_cast<CfgAttribute *>(index.data(kAttributeRole).value<void *>());
        if (!attribute) return;
        option->palette.setColor(QPalette::Text, FromColorRef(AttributeTextColour(*attribute)));
        option->palette.setColor(QPalette::HighlightedText, FromColorRef(kSelectedTextColour));
        option->palette.setColor(QPalette::Highlight, FromColorRef(kSelectedBackColour));
    }
};
} // namespace

// Disabled wins over the kind, and an enabled slider has one colour whatever its value.
uint32_t AttributeTextColour(const CfgAttribute &attribute) {
    if (!attribute.enabled) return kDisabledColour;
    if (attribute.kind == CfgAttribute::kSlider) return kSliderColour;
    return attribute.value == 1 ? kTickedColour : kUntickedColour;
}

int SnapSliderPosition(int position, int tickCount) {
    if (tickCount <= 0) qFatal("internal error: a slider attribute without ticks");
    // From 0 upwards, halves round up: with tickCount 8, position 11 gives int(1.375 + 0.5) = 1
    // and so 8, while 12 gives int(1.5 + 0.5) = 2 and so 16.
    return tickCount * static_cast<int>(static_cast<double>(position) / tickCount + 0.5);
}

CAttributeTreeCtrl::CAttributeTreeCtrl(QWidget *parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setItemDelegate(new AttributeDelegate(this));
}

QTreeWidgetItem *CAttributeTreeCtrl::AddAttribute(QTreeWidgetItem *parent, CfgAttribute &attribute,
                                                  const QString &text) {
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, kAttributeRole, QVariant::fromValue(static_cast<void *>(&attribute)));
    return item;
}

CfgAttribute *CAttributeTreeCtrl::AttributeOf(const QTreeWidgetItem *item) {
    return item ? static_cast<CfgAttribute *>(item->data(0, kAttributeRole).value<void *>()) : nullptr;
}

CDlgCheckBox::CDlgCheckBox(QWidget *parent, EditorContext context)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), context_(std::move(context)), check_(this) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(&check_);
    // clicked is not emitted by setChecked, so ShowFor can fill the box without OnCheck writing
    // the value back.
    connect(&check_, &QCheckBox::clicked, this, [this] { OnCheck(); });
}

void CDlgCheckBox::ShowFor(CfgAttribute &attribute, int x, int y) {
    check_.setChecked(attribute.value != 0);
    const QString caption = QString::fromStdString(touchtool::GetLangText(context_.texts, attribute.description));
    check_.setText(caption);
    const int width = fontMetrics().horizontalAdvance(caption) + kCheckBoxExtraWidth;
    setGeometry(x, y, width, height());
    attribute_ = &attribute;
}

void CDlgCheckBox::OnCheck() {
    touchtool::CChipType *type = context_.chips.currentType;
    if (!type) return;
    // The value is stored before refreshPage runs, so the page sees the new state. Without a page
    // or an attribute the click changes nothing, yet the dialog still closes.
    if (context_.refreshPage && attribute_) {
        type->modified = 1;
        attribute_->value = check_.isChecked() ? 1 : 0;
        context_.refreshPage();
    }
    accept();
}

CDlgSlider::CDlgSlider(QWidget *parent, EditorContext context)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), context_(std::move(context)), caption_(this),
      slider_(Qt::Horizontal, this) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(&caption_);
    layout->addWidget(&slider_);
    slider_.setTickPosition(QSlider::TicksBelow);
    connect(&slider_, &QSlider::valueChanged, this, [this] { OnHScroll(); });
}

// Dereferences attribute_, so ShowFor must set that before it asks for the caption.
QString CDlgSlider::CaptionFor(int value) const {
    return QString("%1 - %2")
        .arg(QString::fromStdString(touchtool::GetLangText(context_.texts, attribute_->description)))
        .arg(value);
}

void CDlgSlider::ShowFor(CfgAttribute &attribute, int x, int y) {
    attribute_ = nullptr; // no write while the slider is filled
    // setRange and setValue can emit valueChanged, which OnHScroll ignores as long as attribute_
    // is null.
    slider_.setRange(attribute.minimum, attribute.maximum);
    slider_.setTickInterval(attribute.tickCount > 0 ? (attribute.maximum - attribute.minimum) / attribute.tickCount
                                                    : 0);
    slider_.setPageStep(attribute.tickCount);
    slider_.setValue(attribute.value);
    attribute_ = &attribute;
    caption_.setText(CaptionFor(attribute.value));
    move(x, y);
}

void CDlgSlider::OnHScroll() {
    touchtool::CChipType *type = context_.chips.currentType;
    if (!type || !attribute_) return;
    type->modified = 1;
    if (!context_.refreshPage) return;
    const int snapped = SnapSliderPosition(slider_.value(), attribute_->tickCount);
    if (snapped != slider_.value()) {
        // Without the blocker, setValue would emit valueChanged and enter OnHScroll again from
        // within itself.
        const QSignalBlocker quiet(slider_);
        slider_.setValue(snapped);
    }
    // A move that snaps back to the stored value leaves caption and page alone: with tickCount 5
    // and a stored 15, a drag to 13 gives int(2.6 + 0.5) = 3, again 15.
    if (snapped == attribute_->value) return;
    caption_.setText(CaptionFor(snapped));
    attribute_->value = snapped;
    context_.refreshPage();
}

} // namespace palmora
