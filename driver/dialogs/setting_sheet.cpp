/*
 * Builds the modal settings sheet, picks which pages get a tab, and keeps the window caption in
 * step with the current tab. One set of sheet conditions decides both the tab order and the tab
 * titles. Pages are stored by slot, while the order list is stored by tab position, so a tab index
 * must go through that list to reach its slot.
 */
#include "dialogs/setting_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "context/jorv_info.h"
#include "dialogs/debug2_page.h"
#include "dialogs/debug_settings_page.h"
#include "dialogs/dialog_support.h"
#include "dialogs/general_page.h"
#include "dialogs/ice_test_page.h"
#include "dialogs/small_pages.h"

namespace {
constexpr int kSettingSheet = 5111, kTabControl = 5109;
}

CSettingSheet::CSettingSheet(CJorvInfo &context, QWidget *parent) : QDialog(parent), context_(context) {
    NameDialog(this, kSettingSheet);
    const SHEET_CONDITIONS conditions = SheetConditions(context_);
    context_.SharedState().SetState(QUELLIN_SETTINGS_WINDOW);
    tabs_ = Named(new QTabWidget, kTabControl);
    // Every page is made, in the order of construction, whether it gets a tab or not.
    pages_.resize(kSheetSlotCount);
    pages_[static_cast<size_t>(SheetSlot::General)] = new CGeneralPage(context_);
    pages_[static_cast<size_t>(SheetSlot::Lcd)] = new CLcdPage(context_);
    pages_[static_cast<size_t>(SheetSlot::Version)] = new CVersionPage(context_);
    pages_[static_cast<size_t>(SheetSlot::Debug1)] = new CDebugSettingsPage(context_);
    pages_[static_cast<size_t>(SheetSlot::Debug2)] = new CDebug2Page(context_);
    pages_[static_cast<size_t>(SheetSlot::Debug3)] = new CIceTestPage(context_);
    pages_[static_cast<size_t>(SheetSlot::PageLock)] = new CPageLockPage(context_);
    pages_[static_cast<size_t>(SheetSlot::InsertCode)] = new CInsertCodePage(context_);
    order_ = SheetTabOrder(conditions);
    // Tabs are added in the order of order_ with none skipped, so tab index i is order_[i];
    // TabChanged relies on this.
    for (SheetSlot slot : order_) tabs_->addTab(Page(slot), Qs(SheetTabTitle(context_, slot, conditions)));
    // Pages without a tab are never shown; the sheet owns them.
    for (QWidget *page : pages_)
        if (tabs_->indexOf(page) < 0) {
            // addTab gave the other pages a parent; without this one these would stay parentless
            // and never be deleted with the sheet.
            page->setParent(this);
            page->hide();
        }
    auto *buttons = new QDialogButtonBox;
    Named(buttons->addButton(QDialogButtonBox::Ok), kOkButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });
    tabs_->setCurrentIndex(0);
    // The first addTab already made tab 0 current, before the signal was connected, so the first
    // caption must be set by hand.
    TabChanged(0);
    resize(820, 560);
}

void CSettingSheet::TabChanged(int index) {
    // Qt reports index -1 when no tab is current.
    if (index < 0 || static_cast<size_t>(index) >= order_.size()) return;
    setWindowTitle(Qs(SheetCaption(context_, order_[static_cast<size_t>(index)])));
}

void CSettingSheet::accept() {
    // Runs for OK only; closing the sheet otherwise ends in reject.
    SheetOkStep(context_);
    QDialog::accept();
}
