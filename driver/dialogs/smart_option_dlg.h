// The Smart Option window: one caption and one drop-down list per shown option row, coupled by the
// chip-family rules; OK validates and stores the configuration bytes.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include <vector>

class CJorvInfo;
struct OPTION_ACTION;
struct PENDING_ACTIONS;

class CSmartOptionDlg : public QDialog {
  public:
    CSmartOptionDlg(CJorvInfo &context, QWidget *parent = nullptr);
    void accept() override;

    // The list of an option-table row (null for a hidden row).
    QComboBox *RowList(size_t row) const { return row < lists_.size() ? lists_[row] : nullptr; }

  private:
    void ChoiceChanged(size_t row);
    void Apply(const PENDING_ACTIONS &pending);
    void Apply(const OPTION_ACTION &action);
    int RowValue(size_t row) const;

    CJorvInfo &context_;
    std::vector<QComboBox *> lists_;
};
