// The STK mode page: six timing and sensitivity settings from the language file's lists and the
// clock divider of the chip type's first STK mode attribute; every choice goes into the current
// chip type at once.
#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <array>

#include "app/hint_wnd.h"
#include "app/pannel_base.h"
#include "core/chip_model.h"

namespace palmora {

class CMainFrameWnd;

class CPannelStkMode : public CPannelBase {
  public:
    // The rows: the six timing pairs in their order, then the clock divider.
    static constexpr int kDividerRow = touchtool::kTimingCount;
    static constexpr int kRowCount = kDividerRow + 1;

    CPannelStkMode(CViewMain *view, CMainFrameWnd &frame);

    void UpdateTexts();
    void RefreshFromProject();

    QComboBox &RowList(int row) { return *rows_[static_cast<size_t>(row)].list; }
    QLabel &RowLabel(int row) { return *rows_[static_cast<size_t>(row)].label; }
    QPushButton &BackButton() { return *back_; }
    QPushButton &NextButton() { return *next_; }

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    struct Row {
        QLabel *label = nullptr;
        QComboBox *list = nullptr;
    };
    void OnRowChosen(int row, int index);
    QString Text(const char *id) const;

    CMainFrameWnd &frame_;
    QGroupBox *outer_, *settings_;
    std::array<Row, kRowCount> rows_;
    QPushButton *back_, *next_;
    CHintWnd *hint_;
};

} // namespace palmora
