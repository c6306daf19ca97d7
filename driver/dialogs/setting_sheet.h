// The modal "Setting..." sheet: a tab control over the pages the chip and the driver folder allow,
// and OK.
#pragma once
#include <QDialog>
#include <QTabWidget>

#include <vector>

#include "dialogs/core/sheet_pages.h"

class CJorvInfo;

class CSettingSheet : public QDialog {
  public:
    CSettingSheet(CJorvInfo &context, QWidget *parent = nullptr);
    void accept() override;

    QTabWidget *Tabs() const { return tabs_; }
    // The page of a slot (every slot has one, shown or not).
    QWidget *Page(SheetSlot slot) const { return pages_[static_cast<size_t>(slot)]; }

  private:
    void TabChanged(int index);
    CJorvInfo &context_;
    QTabWidget *tabs_;
    std::vector<QWidget *> pages_;
    std::vector<SheetSlot> order_;
};
