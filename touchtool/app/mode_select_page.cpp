/*
 * Shows the current chip type's settings as drop-down lists and an attribute tree, and writes the
 * user's choices straight into that type. The device name selects captions and visible rows, and
 * CtkValueText words the list entries. A choice runs a touchtool setter and then
 * RefreshFromProject, which reads the page back from the type, so the type and not the widgets
 * holds the state. UpdateTexts fills the output-mode and voltage lists, so it must have run before
 * a refresh can select anything in them.
 */
#include "app/mode_select_page.h"

#include <QTreeWidgetItemIterator>

#include "app/main_frame_wnd.h"
#include "core/device_traits.h"
#include "core/files.h"
#include "core/page_values.h"

namespace palmora {

using touchtool::CChipType;
using touchtool::CfgAttribute;

namespace {
// The page's template size and its controls' design rectangles (template units); combo boxes are
// recorded with their drop-down lists.
constexpr QSize kModeTemplateSize(485, 266);
constexpr QRect kModeOuterBoxRect(3, 3, 479, 258);
constexpr QRect kVoltageRect(210, 12, 220, 14);
constexpr QRect kCtkFrameRect(15, 30, 455, 205);
// Row r's list starts at 44 + 17 * r: the last of the 11 rows spans 214 to 228, inside the frame
// that ends at 30 + 205 = 235. A twelfth row would need a taller frame.
constexpr int kModeFirstRowTop = 44;
constexpr int kModeRowPitch = 17;
constexpr int kModeLabelLeft = 30, kModeLabelWidth = 175, kModeLabelHeight = 12;
constexpr int kModeListLeft = 210, kModeListWidth = 220, kModeListHeight = 14;
constexpr int kModeDropDownHeight = 120;
constexpr QRect kTreeRect(120, 242, 250, 18);
constexpr QRect kModeBackRect(7, 242, 90, 18);
constexpr QRect kModeNextRect(388, 242, 90, 18);
// Where the editors open beside the selected attribute's text.
constexpr QPoint kCheckEditorOffset(30, -1);
constexpr QPoint kSliderEditorOffset(120, 20);
// The attribute whose choice empties the work folder.
constexpr const char *kCrcAttributeName = "PowerOn_CheckCRC16";
constexpr int32_t kRootParentTag = -1;

// Label and tip text ids of the rows, in row order.
struct ModeRowTexts {
    const char *label;
    const char *tip;
};
// Indexed by ModeRow, so changing the order here without the enum puts labels and tips on the
// wrong lists.
constexpr ModeRowTexts kModeRowTexts[kModeRowCount] = {
    {"T_STC_OUTPUT", "T_INFO_OUTPUT"},
    {"T_STC_DEBOUNCE", "T_INFO_PRESS_DEBOUNCE_TIME"},
    {"T_STC_RELEASE_DEBOUNCE", "T_INFO_RELEASE_DEBOUNCE_TIME"},
    {"T_STC_HOLDKEY", "T_INFO_FORCE_UPDATE_TIME"},
    {"T_STC_PERIOD", "T_INFO_UPDATE_BSLINE_TIME"},
    {"T_STC_POR", "T_INFO_GET_BSLINE_TIME"},
    {"T_STC_NOISE", "T_INFO_UPDATE_LOWER_LIMIT"},
    {"T_STC_CRC16", "T_INFO_CRC16"},
    {"T_STC_FSYSDIV_SEL", "T_INFO_FSYSDIV_SEL"},
    {"T_STC_CS3V", "T_INFO_CS3V"},
    {"T_STC_MULTI_KEY_UPDATE", "T_INFO_MULTIKEY_UPDATE"},
};
// The CTK attribute of a row (the output-mode row has none).
size_t CtkIndexOf(ModeRow row) { return static_cast<size_t>(row) - 1; }

// Each entry carries its number from items.values as item data, so values must be at least as long
// as items. A default selection past the end leaves nothing selected.
void FillLanguageList(QComboBox &list, const touchtool::LanguageList &items) {
    list.clear();
    for (size_t i = 0; i < items.items.size(); ++i)
        list.addItem(QString::fromStdString(items.items[i]), items.values[i]);
    list.setCurrentIndex(items.defaultSelection < list.count() ? items.defaultSelection : -1);
}
} // namespace

std::string DividerText(int value, const std::string &unit, bool chinese) {
    const std::string plain = std::to_string(value) + " " + unit;
    return chinese ? plain + " 分频" : "Fsys divided by " + plain;
}

// The tests run in order and the first match decides; a value without special wording falls
// through to number and unit. Index i belongs to ModeRow i + 1, so 6 is the CRC row and 8 the CS3V
// row. Those two run in opposite directions: j 0 is disable for CRC but enable for CS3V.
std::string CtkValueText(size_t index, int j, int value, const std::string &unit, const std::string &typeName,
                         bool chinese) {
    auto word = [chinese](const char *zh, const char *en) { return std::string(chinese ? zh : en); };
    const std::string plain = std::to_string(value) + " " + unit;
    if ((index == 0 || index == 1 || index == 2 || index == 6) && j == 0) return word("禁止", "disable");
    if (index == 4 && j == 0 && !touchtool::TypeTraitsOf(typeName).keepsPorTexts)
        return word("立即更新", "immediate updating ");
    if (index == 6 && j == 1) return word("使能", "enable");
    if (index == 7) return DividerText(value, unit, chinese);
    if (index == 8 && j == 0) return word("使能", "enable");
    if (index == 8 && j == 1) return word("禁止", "disable");
    if (index == 9 && j == 0) return word("不启用", "disable");
    return plain;
}

// Starts with all rows shown and lets the device's layout kind hide some. kFtk hides six of the
// 11, which leaves press debounce, release, hold, period and POR.
ModeLayout ModeLayoutOf(const std::string &deviceName) {
    ModeLayout layout{};
    layout.shown.fill(true);
    auto hide = [&layout](std::initializer_list<ModeRow> rows) {
        for (ModeRow r : rows) layout.shown[r] = false;
    };
    const touchtool::DeviceTraits &traits = touchtool::DeviceTraitsOf(deviceName);
    switch (traits.modeLayout) {
    case touchtool::ModeLayoutKind::kFtkWithCs3v:
        // Passing layout.shown back in carries the all-true array through the assignment of the
        // whole struct; left out, it would be zeroed and all rows would vanish.
        layout = {"T_STC_SETFTK", "T_STC_DEBOUNCE_FTK", layout.shown, traits.cs3vLocksDebounce};
        hide({kRowOutput, kRowRelease, kRowCrc});
        break;
    case touchtool::ModeLayoutKind::kFtk:
        layout = {"T_STC_SETFTK", "T_STC_DEBOUNCE", layout.shown, traits.cs3vLocksDebounce};
        hide({kRowCs3v, kRowMultiKey, kRowOutput, kRowCrc, kRowClock, kRowNoise});
        break;
    case touchtool::ModeLayoutKind::kCtk:
        layout = {"T_STC_SETCTK", "T_STC_DEBOUNCE_FTK", layout.shown, traits.cs3vLocksDebounce};
        hide({kRowCs3v, kRowMultiKey});
        break;
    }
    return layout;
}

CPannelModeSelect::CPannelModeSelect(CViewMain *view, CMainFrameWnd &frame)
    : CPannelBase(kModeTemplateSize, view), frame_(frame) {
    outer_ = new QGroupBox(this);
    outer_->setGeometry(kModeOuterBoxRect);
    voltage_ = new QComboBox(this);
    voltage_->setGeometry(kVoltageRect);
    voltage_->setProperty(kDesignHeightProperty, kModeDropDownHeight);
    ctkFrame_ = new QGroupBox(this);
    ctkFrame_->setGeometry(kCtkFrameRect);
    for (int r = 0; r < kModeRowCount; ++r) {
        const int top = kModeFirstRowTop + kModeRowPitch * r;
        rows_[r].label = new QLabel(this);
        rows_[r].label->setGeometry(kModeLabelLeft, top + 1, kModeLabelWidth, kModeLabelHeight);
        rows_[r].list = new QComboBox(this);
        rows_[r].list->setGeometry(kModeListLeft, top, kModeListWidth, kModeListHeight);
        rows_[r].list->setProperty(kDesignHeightProperty, kModeDropDownHeight);
        // Qt emits activated for the user's choices and not for setCurrentIndex, so a refresh can
        // set selections without coming back into OnRowChosen.
        connect(rows_[r].list, &QComboBox::activated, this,
                [this, r](int index) { OnRowChosen(static_cast<ModeRow>(r), index); });
    }
    connect(voltage_, &QComboBox::activated, this, [this](int index) {
        CChipType *type = frame_.Frame().CurrentType();
        std::string error;
        if (type) touchtool::SetVoltageSelection(*type, frame_.Frame().texts, index, error);
        RefreshFromProject();
    });
    tree_ = new CAttributeTreeCtrl(this);
    tree_->setGeometry(kTreeRect);
    tree_->hide();
    back_ = new QPushButton(this);
    back_->setGeometry(kModeBackRect);
    next_ = new QPushButton(this);
    next_->setGeometry(kModeNextRect);
    // Must follow the last placed control and precede the first ScaleLayout; whatever is created
    // below has no record of its own.
    RecordChildRects();

    EditorContext context{frame_.Objects().chips, frame_.Objects().texts, [this] { RefreshFromProject(); }};
    sliderEditor_ = new CDlgSlider(this, context);
    checkEditor_ = new CDlgCheckBox(this, context);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { OnAttributeSelected(); });
    connect(tree_, &QTreeWidget::itemClicked, this, [this] { HideEditors(); });
    frame_.ConnectModePageSteps(*this, *back_, *next_);
    hint_ = new CHintWnd(this);
    // The output-mode and voltage lists are still empty here, so this refresh can select nothing
    // in them; UpdateTexts then fills both and sets their selections.
    RefreshFromProject();
    UpdateTexts();
}

QString CPannelModeSelect::Text(const char *id) const { return frame_.Text(id); }

// Filling a list again drops its selection, so the type's own is set afterwards; without a current
// type the language list's default stays. The CTK lists and the tree get their words from
// RefreshFromProject instead.
void CPannelModeSelect::UpdateTexts() {
    setWindowTitle(Text("ID_WIN_TITLE"));
    back_->setText(Text("T_BTBACK"));
    next_->setText(Text("T_BTBS"));
    const touchtool::CTextTable &texts = frame_.Objects().texts;
    const CChipType *type = frame_.Frame().CurrentType();
    FillLanguageList(RowList(kRowOutput), touchtool::ReadLanguageList(texts, touchtool::kOutputModePrefix));
    FillLanguageList(*voltage_, touchtool::ReadLanguageList(texts, touchtool::kVoltagePrefix));
    if (type) {
        RowList(kRowOutput).setCurrentIndex(type->mode < RowList(kRowOutput).count() ? type->mode : -1);
        voltage_->setCurrentIndex(type->voltageSelection < voltage_->count() ? type->voltageSelection : -1);
    }
    for (int r = 0; r < kModeRowCount; ++r) {
        rows_[r].label->setText(Text(kModeRowTexts[r].label));
        hint_->AddTool(rows_[r].list, Text(kModeRowTexts[r].tip));
    }
    ctkFrame_->setTitle(Text(type ? ModeLayoutOf(type->deviceName).frameCaptionId : "T_STC_SETCTK"));
    // Has to follow the loop, which has just given this row the general label from the table.
    if (type) RowLabel(kRowDebounce).setText(Text(ModeLayoutOf(type->deviceName).debounceLabelId));
    hint_->Watch(this);
}

void CPannelModeSelect::RefreshFromProject() {
    CChipType *type = frame_.Frame().CurrentType();
    if (!type) return;
    const bool chinese = frame_.Objects().chineseLocale;
    voltage_->setVisible(touchtool::HasVoltageChoice(*type));
    QComboBox &output = RowList(kRowOutput);
    output.setCurrentIndex(type->mode < output.count() ? type->mode : -1);
    output.setEnabled(touchtool::HasOutputModeChoice(*type));
    voltage_->setCurrentIndex(type->voltageSelection < voltage_->count() ? type->voltageSelection : -1);

    tree_->clear();
    for (CfgAttribute &attribute : type->attributes)
        if (attribute.parentTag == kRootParentTag) {
            QTreeWidgetItem *root = tree_->AddAttribute(nullptr, attribute, Text(attribute.description.c_str()));
            FillAttributeTree(root, attribute);
            break;
        }

    for (size_t i = 0; i < kCtkListCount; ++i) {
        QComboBox &list = RowList(static_cast<ModeRow>(i + 1));
        // Cleared before the size test, so a type with fewer CTK attributes does not keep entries
        // of the previous one. With 8 attributes, lists 8 and 9 stay empty.
        list.clear();
        if (i >= type->ctkAttributes.size()) continue;
        const touchtool::ModeAttribute &a = type->ctkAttributes[i];
        for (int j = 0; j < a.size; ++j)
            list.addItem(QString::fromStdString(
                CtkValueText(i, j, a.values[static_cast<size_t>(j)], a.unit, type->typeName, chinese)));
        list.setCurrentIndex(a.selection < list.count() ? a.selection : -1);
        list.setEnabled(a.enabled != 0);
    }

    const ModeLayout layout = ModeLayoutOf(type->deviceName);
    ctkFrame_->setTitle(Text(layout.frameCaptionId));
    RowLabel(kRowDebounce).setText(Text(layout.debounceLabelId));
    for (int r = 0; r < kModeRowCount; ++r) {
        rows_[r].label->setVisible(layout.shown[r]);
        rows_[r].list->setVisible(layout.shown[r]);
    }
    // Must come after the CTK loop, since it replaces the enabled state that loop gave the list.
    if (layout.debounceFollowsCs3v) RowList(kRowDebounce).setEnabled(!touchtool::Cs3vLocksPressDebounce(*type));
}

// Adds an attribute's children and, by recursion, theirs. A child appears while the parent's value
// equals its parentValueToShow: with the parent at 2, a child asking for 1 is left out with its
// whole branch.
void CPannelModeSelect::FillAttributeTree(QTreeWidgetItem *parent, CfgAttribute &attribute) {
    CChipType *type = frame_.Frame().CurrentType();
    if (!type) return;
    for (CfgAttribute &child : type->attributes) {
        // The address test keeps an attribute that names itself as parent from recursing without
        // end.
        if (child.parentTag != attribute.tag || &child == &attribute) continue;
        if (child.parentValueToShow != attribute.value) continue;
        QTreeWidgetItem *item = tree_->AddAttribute(
            parent, child, QString(" [%1] - %2").arg(child.value).arg(Text(child.description.c_str())));
        FillAttributeTree(item, child);
    }
    parent->setExpanded(true);
}

// The output mode has its own setter; other rows map to a CTK index one lower, so kRowDebounce
// sets attribute 0. The refresh then shows what the type holds, whether or not the index was
// accepted.
void CPannelModeSelect::OnRowChosen(ModeRow row, int index) {
    CChipType *type = frame_.Frame().CurrentType();
    if (!type) return;
    std::string error;
    if (row == kRowOutput)
        touchtool::SetOutputMode(*type, frame_.Objects().texts, index, error);
    else
        touchtool::SetCtkSelection(*type, CtkIndexOf(row), index, error);
    RefreshFromProject();
}

// The editors are placed at screen coordinates, so the page's handlers call this when it is
// hidden, moved, resized or clicked and their spot may no longer fit.
void CPannelModeSelect::HideEditors() {
    checkEditor_->hide();
    sliderEditor_->hide();
}

// Opens the editor that suits the selected attribute. An empty selection, the tree's root and a
// disabled attribute open none, but still close the previous editor.
void CPannelModeSelect::OnAttributeSelected() {
    HideEditors();
    const QList<QTreeWidgetItem *> selected = tree_->selectedItems();
    if (selected.isEmpty() || selected.first() == tree_->topLevelItem(0)) return;
    QTreeWidgetItem *item = selected.first();
    CfgAttribute *attribute = CAttributeTreeCtrl::AttributeOf(item);
    if (!attribute || !attribute->enabled) return;
    // Item rectangles are in viewport coordinates and are turned into screen ones here. An item at
    // (400, 300) gets the check box editor at (430, 299) or the slider at (520, 320).
    const QPoint at = tree_->viewport()->mapToGlobal(tree_->visualItemRect(item).topLeft());
    if (attribute->kind == CfgAttribute::kCheckBox) {
        checkEditor_->ShowFor(*attribute, at.x() + kCheckEditorOffset.x(), at.y() + kCheckEditorOffset.y());
        checkEditor_->show();
    } else {
        sliderEditor_->ShowFor(*attribute, at.x() + kSliderEditorOffset.x(), at.y() + kSliderEditorOffset.y());
        sliderEditor_->show();
    }
    // Runs on selection alone, whether or not the value is changed afterwards.
    if (attribute->name == kCrcAttributeName) frame_.RenewWorkFolder();
}

// The current type may have changed while the page was hidden, so its values are read again.
void CPannelModeSelect::showEvent(QShowEvent *event) {
    CPannelBase::showEvent(event);
    RefreshFromProject();
}

void CPannelModeSelect::hideEvent(QHideEvent *event) {
    CPannelBase::hideEvent(event);
    HideEditors();
}

void CPannelModeSelect::mousePressEvent(QMouseEvent *event) {
    HideEditors();
    CPannelBase::mousePressEvent(event);
}

void CPannelModeSelect::moveEvent(QMoveEvent *event) {
    HideEditors();
    CPannelBase::moveEvent(event);
}

void CPannelModeSelect::resizeEvent(QResizeEvent *event) {
    HideEditors();
    CPannelBase::resizeEvent(event);
}

} // namespace palmora
