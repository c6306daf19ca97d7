// The mode select page: the output mode, the supply voltage and the chip type's CTK mode
// attributes through drop-down lists, laid out by chip, and the tree of configuration attributes
// with its two pop-up editors. Every choice goes into the current chip type at once.
#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <string>

#include "app/attribute_editors.h"
#include "app/hint_wnd.h"
#include "app/pannel_base.h"

namespace palmora {

class CMainFrameWnd;

// The CTK mode attributes that have a list on the page.
constexpr size_t kCtkListCount = 10;

// The text of a clock divider value: "Fsys divided by %d %s", or "%d %s 分频" in Chinese.
std::string DividerText(int value, const std::string &unit, bool chinese);
// The text of value j of the CTK attribute `index`: "%d %s" of the value and the unit, with the
// page's own words for switches (Chinese under a Chinese (PRC) locale).
std::string CtkValueText(size_t index, int j, int value, const std::string &unit, const std::string &typeName,
                         bool chinese);

// The rows of the page (the output mode and the CTK lists in page order).
enum ModeRow {
    kRowOutput,
    kRowDebounce,
    kRowRelease,
    kRowHold,
    kRowPeriod,
    kRowPor,
    kRowNoise,
    kRowCrc,
    kRowClock,
    kRowCs3v,
    kRowMultiKey,
    kModeRowCount
};

// The page's layout for a chip: the frame's caption, the press debounce's label and which rows
// show.
struct ModeLayout {
    const char *frameCaptionId;
    const char *debounceLabelId;
    std::array<bool, kModeRowCount> shown;
    bool debounceFollowsCs3v; // the press debounce list is locked while CS3V is enabled
};
ModeLayout ModeLayoutOf(const std::string &deviceName);

class CPannelModeSelect : public CPannelBase {
  public:
    CPannelModeSelect(CViewMain *view, CMainFrameWnd &frame);

    void UpdateTexts();
    void RefreshFromProject();
    void HideEditors();
    void OnAttributeSelected();

    QComboBox &RowList(ModeRow row) { return *rows_[row].list; }
    QLabel &RowLabel(ModeRow row) { return *rows_[row].label; }
    QComboBox &VoltageList() { return *voltage_; }
    QGroupBox &Frame() { return *ctkFrame_; }
    CAttributeTreeCtrl &Tree() { return *tree_; }
    CDlgCheckBox &CheckEditor() { return *checkEditor_; }
    CDlgSlider &SliderEditor() { return *sliderEditor_; }
    QPushButton &BackButton() { return *back_; }
    QPushButton &NextButton() { return *next_; }

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    struct Row {
        QLabel *label = nullptr;
        QComboBox *list = nullptr;
    };
    void FillAttributeTree(QTreeWidgetItem *parent, touchtool::CfgAttribute &attribute);
    void OnRowChosen(ModeRow row, int index);
    QString Text(const char *id) const;

    CMainFrameWnd &frame_;
    QGroupBox *outer_, *ctkFrame_;
    QComboBox *voltage_;
    std::array<Row, kModeRowCount> rows_;
    CAttributeTreeCtrl *tree_;
    QPushButton *back_, *next_;
    CHintWnd *hint_;
    CDlgCheckBox *checkEditor_;
    CDlgSlider *sliderEditor_;
};

} // namespace palmora
