// The mode select page's attribute controls: the tree that colours each attribute by kind and
// state, and the two pop-up editors of a check attribute and a slider attribute, which write into
// the current chip type at once.
#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QSlider>
#include <QTreeWidget>

#include <functional>

#include "core/chip_model.h"
#include "core/text_table.h"

namespace palmora {

// Text colours of the attribute tree (0x00BBGGRR).
constexpr uint32_t kTickedColour = 0xBE0000;
constexpr uint32_t kUntickedColour = 0x000080;
constexpr uint32_t kSliderColour = 0x008000;
constexpr uint32_t kDisabledColour = 0x787878;
constexpr uint32_t kSelectedTextColour = 0xFFFFFF;
constexpr uint32_t kSelectedBackColour = 0x780000;
// The colour of an attribute's text in the tree.
uint32_t AttributeTextColour(const touchtool::CfgAttribute &attribute);
// A slider position snapped to the nearest multiple of the tick count (which the chip database
// keeps positive).
int SnapSliderPosition(int position, int tickCount);

// A tree whose items each show one attribute.
class CAttributeTreeCtrl : public QTreeWidget {
  public:
    explicit CAttributeTreeCtrl(QWidget *parent);
    QTreeWidgetItem *AddAttribute(QTreeWidgetItem *parent, touchtool::CfgAttribute &attribute, const QString &text);
    static touchtool::CfgAttribute *AttributeOf(const QTreeWidgetItem *item);
};

// What the editors work on: the project model, the language table and the page that refreshes
// itself after a change (none: the editors change nothing).
struct EditorContext {
    touchtool::CChipInfo &chips;
    const touchtool::CTextTable &texts;
    std::function<void()> refreshPage;
};

class CDlgCheckBox : public QDialog {
  public:
    CDlgCheckBox(QWidget *parent, EditorContext context);
    void ShowFor(touchtool::CfgAttribute &attribute, int x, int y);
    QCheckBox &CheckBox() { return check_; }

  private:
    void OnCheck();

    EditorContext context_;
    touchtool::CfgAttribute *attribute_ = nullptr;
    QCheckBox check_;
};

class CDlgSlider : public QDialog {
  public:
    CDlgSlider(QWidget *parent, EditorContext context);
    void ShowFor(touchtool::CfgAttribute &attribute, int x, int y);
    QSlider &Slider() { return slider_; }
    QLabel &Caption() { return caption_; }

  private:
    void OnHScroll();
    QString CaptionFor(int value) const;

    EditorContext context_;
    touchtool::CfgAttribute *attribute_ = nullptr;
    QLabel caption_;
    QSlider slider_;
};

} // namespace palmora
