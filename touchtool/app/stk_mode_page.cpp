/*
 * Shows the page's rows of labels and drop-down lists and keeps them in step with the current chip
 * type. The constructor builds the controls; UpdateTexts() then fills the timing lists from the
 * text table, and RefreshFromProject() selects what the type holds and fills the divider list. A
 * user's choice takes the way back: OnRowChosen() hands it to the core's setters and refreshes the
 * page from the type. The row number ties everything together: it indexes the widgets, the text
 * ids and, below the divider row, the timing values.
 */
#include "app/stk_mode_page.h"

#include "app/main_frame_wnd.h"
#include "app/mode_select_page.h"
#include "core/page_values.h"

namespace palmora {

using touchtool::CChipType;

namespace {
// The page's template size and its controls' design rectangles (template units); combo boxes are
// recorded with their drop-down lists.
constexpr QSize kStkTemplateSize(485, 265);
constexpr QRect kStkOuterBoxRect(3, 3, 479, 258);
constexpr QRect kSettingsBoxRect(15, 12, 455, 215);
constexpr int kStkFirstRowTop = 36;
// The seven rows start at 36, 62 and so on to 192; the last list ends at 206, inside the settings
// box, which ends at 227. An eighth would reach 232 and leave the box.
constexpr int kStkRowPitch = 26;
constexpr int kStkLabelLeft = 30, kStkLabelWidth = 170, kStkLabelHeight = 12;
constexpr int kStkListLeft = 210, kStkListWidth = 220, kStkListHeight = 14;
constexpr int kStkDropDownHeight = 120;
constexpr QRect kStkBackRect(7, 242, 90, 18);
constexpr QRect kStkNextRect(388, 242, 90, 18);
// The page's own face: 12 points of the Song face.
constexpr int kPageFontPixels = 16;

// Label and tip text ids of the rows, in row order.
struct StkRowTexts {
    const char *label;
    const char *tip;
};
// Entries up to the divider must keep the order of touchtool::kTimingPrefixes, since the same
// index picks the label here and the list there. An entry too few would leave null text ids.
constexpr StkRowTexts kStkRowTexts[CPannelStkMode::kRowCount] = {
    {"T_STC_DEBOUNCE", "T_INFO_PRESS_DEBOUNCE_TIME"}, {"T_STC_HOLDKEY", "T_INFO_FORCE_UPDATE_TIME"},
    {"T_STC_SENSITIVE", "T_INFO_SENSITIVE"},          {"T_STC_PERIOD", "T_INFO_UPDATE_BSLINE_TIME"},
    {"T_STC_POR", "T_INFO_GET_BSLINE_TIME"},          {"T_STC_NOISE", "T_INFO_UPDATE_LOWER_LIMIT"},
    {"T_STC_FSYSDIV_SEL", "T_INFO_FSYSDIV_SEL"},
};
} // namespace

CPannelStkMode::CPannelStkMode(CViewMain *view, CMainFrameWnd &frame)
    : CPannelBase(kStkTemplateSize, view), frame_(frame) {
    outer_ = new QGroupBox(this);
    outer_->setGeometry(kStkOuterBoxRect);
    settings_ = new QGroupBox(this);
    settings_->setGeometry(kSettingsBoxRect);
    settings_->setFont(SongFont(kPageFontPixels));
    for (int r = 0; r < kRowCount; ++r) {
        const int top = kStkFirstRowTop + kStkRowPitch * r;
        Row &row = rows_[static_cast<size_t>(r)];
        row.label = new QLabel(this);
        row.label->setGeometry(kStkLabelLeft, top + 1, kStkLabelWidth, kStkLabelHeight);
        row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.label->setFont(SongFont(kPageFontPixels));
        row.list = new QComboBox(this);
        row.list->setGeometry(kStkListLeft, top, kStkListWidth, kStkListHeight);
        // Holds the height with the open list, not the visible 14, and is set before
        // RecordChildRects() runs.
        row.list->setProperty(kDesignHeightProperty, kStkDropDownHeight);
        row.list->setFont(SongFont(kPageFontPixels));
        // Qt sends activated only for a user's choice, so the setCurrentIndex() calls of a refresh
        // do not come back here as new choices.
        connect(row.list, &QComboBox::activated, this, [this, r](int index) { OnRowChosen(r, index); });
    }
    back_ = new QPushButton(this);
    back_->setGeometry(kStkBackRect);
    next_ = new QPushButton(this);
    next_->setGeometry(kStkNextRect);
    RecordChildRects();
    frame_.ConnectModePageSteps(*this, *back_, *next_);
    hint_ = new CHintWnd(this);
    // The order matters: hint_ and the rows must exist before their texts are set, and the lists
    // need their items before a selection can be made.
    UpdateTexts();
    RefreshFromProject();
}

QString CPannelStkMode::Text(const char *id) const { return frame_.Text(id); }

// Leaves the timing lists at the language file's defaults, so RefreshFromProject() has to follow
// to show the type's own choices.
void CPannelStkMode::UpdateTexts() {
    setWindowTitle(Text("ID_WIN_TITLE"));
    back_->setText(Text("T_BTBACK"));
    next_->setText(Text("T_BTBS"));
    settings_->setTitle(Text("T_STC_SETTING"));
    for (int r = 0; r < kRowCount; ++r) {
        RowLabel(r).setText(Text(kStkRowTexts[r].label));
        hint_->AddTool(&RowList(r), Text(kStkRowTexts[r].tip));
    }
    for (int t = 0; t < touchtool::kTimingCount; ++t) {
        const touchtool::LanguageList items =
            touchtool::ReadLanguageList(frame_.Objects().texts, touchtool::kTimingPrefixes[t]);
        QComboBox &list = RowList(t);
        list.clear();
        for (size_t i = 0; i < items.items.size(); ++i)
            list.addItem(QString::fromStdString(items.items[i]), items.values[i]);
        // A default past the end shows no entry: with 4 items, a default of 4 becomes -1.
        list.setCurrentIndex(items.defaultSelection < list.count() ? items.defaultSelection : -1);
    }
    hint_->Watch(this);
}

void CPannelStkMode::RefreshFromProject() {
    CChipType *type = frame_.Frame().CurrentType();
    if (!type) return;
    // The six values follow the language file each time the page is shown.
    touchtool::ApplyPageValues(*type, frame_.Objects().texts);
    for (int t = 0; t < touchtool::kTimingCount; ++t) {
        const int32_t selection = type->timing[static_cast<size_t>(t)].selection;
        RowList(t).setCurrentIndex(selection < RowList(t).count() ? selection : -1);
    }
    // front() needs at least one attribute; the timing rows are already up to date here.
    if (type->stkAttributes.empty()) return;
    const touchtool::ModeAttribute &divider = type->stkAttributes.front();
    QComboBox &list = RowList(kDividerRow);
    // The entries belong to the chip type, so they are rebuilt at each refresh; list index j stays
    // the index into divider.values.
    list.clear();
    for (int j = 0; j < divider.size; ++j)
        list.addItem(QString::fromStdString(
            DividerText(divider.values[static_cast<size_t>(j)], divider.unit, frame_.Objects().chineseLocale)));
    list.setCurrentIndex(divider.selection < list.count() ? divider.selection : -1);
    list.setEnabled(divider.enabled != 0);
}

// Row 2 with index 3 sets timing value 2 to its entry 3; the divider row sets attribute 0, the one
// shown. The refresh afterwards makes the lists show what the type holds, whether or not the
// setter took the choice.
void CPannelStkMode::OnRowChosen(int row, int index) {
    CChipType *type = frame_.Frame().CurrentType();
    if (!type) return;
    std::string error;
    if (row == kDividerRow)
        touchtool::SetStkSelection(*type, 0, index, error);
    else
        touchtool::SetTimingSelection(*type, frame_.Objects().texts, row, index, error);
    RefreshFromProject();
}

// The current type can change while the page is hidden, so each showing reads it again.
void CPannelStkMode::showEvent(QShowEvent *event) {
    CPannelBase::showEvent(event);
    RefreshFromProject();
}

} // namespace palmora
