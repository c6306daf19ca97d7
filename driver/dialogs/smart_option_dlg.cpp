/*
 * Shows the chip's option table as drop-down lists and stores the choices once they pass
 * validation. Each list sits at the index of its table row, so rows, lists and stored selections
 * can be matched by number. The coupling rules do not touch the lists themselves: they fill a set
 * of pending actions, which Apply then carries out, once on opening and after each choice. On OK
 * the choices are copied into plain rows, validated, and only then accepted.
 */
#include "dialogs/smart_option_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "context/jorv_info.h"
#include "dialogs/core/option_list.h"
#include "dialogs/core/smart_option.h"
#include "dialogs/dialog_support.h"

namespace {
constexpr int kSmartOptionDialog = 5110;
constexpr int kFirstRowList = 1280; // a row's list is 1280 + its index in the option table
} // namespace

CSmartOptionDlg::CSmartOptionDlg(CJorvInfo &context, QWidget *parent) : QDialog(parent), context_(context) {
    NameDialog(this, kSmartOptionDialog);
    setWindowTitle("Smart Option");
    IC_INFO &chip = *context_.Selection().chip;
    auto *rowsWidget = new QWidget;
    auto *grid = new QGridLayout(rowsWidget);
    // One entry per table row, null until a list is made. Hidden rows stay null, so every loop
    // over lists_ has to test for it.
    lists_.assign(chip.unOptionCount, nullptr);
    for (size_t r = 0; r < chip.unOptionCount; ++r) {
        const OPTION_ROW &row = chip.optionTable[r];
        if (HidingForceBit(chip, row)) continue;
        auto *caption = new QLabel(Qs(row.szCaption + " : "));
        // Rows that "[DIPSWITCH]" does not describe are captioned blue.
        caption->setStyleSheet(row.nMask < 0 ? "color: #0000FF" : "color: black");
        auto *list = Named(new QComboBox, kFirstRowList + static_cast<int>(r));
        for (const std::string &choice : row.choices) list->addItem(Qs(choice));
        // Stored selections count from 1 in both directions: row 0 is at index 1, and a value of 3
        // selects entry 2. A value below 1 selects the first choice, and a row without choices
        // selects none.
        const int selection = chip.nOptSel[r + 1];
        list->setCurrentIndex(row.choices.empty() ? -1 : selection < 1 ? 0 : selection - 1);
        // Taking the next free grid row, not r, leaves no gaps where rows are hidden.
        const int at = grid->rowCount();
        grid->addWidget(caption, at, 0);
        grid->addWidget(list, at, 1);
        lists_[r] = list;
    }
    grid->setRowStretch(grid->rowCount(), 1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(rowsWidget);
    scroll->setWidgetResizable(true);
    auto *buttons = new QDialogButtonBox;
    Named(buttons->addButton(QDialogButtonBox::Ok), kOkButton);
    Named(buttons->addButton(QDialogButtonBox::Cancel), kCancelButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    resize(640, 480);

    // Opening rules: the forced-read-only lists, then the coupling rules of every row.
    PENDING_ACTIONS pending;
    // Messages from the rules are dropped on opening; only a user's choice shows them.
    std::vector<std::string> ignored;
    for (size_t r = 0; r < lists_.size(); ++r) {
        if (!lists_[r]) continue;
        const OPTION_ROW &row = chip.optionTable[r];
        if (RowStartsDisabled(chip, context_.Selection().switches.wdtEnabled, row)) lists_[r]->setEnabled(false);
        // The actions of all rows gather in one set that is applied after the loop, so no list
        // changes while others are still being read.
        ApplyRowRules(context_, row, lists_[r]->currentText().toStdString(), RowValue(r), false, pending, ignored);
    }
    Apply(pending);
    // activated is emitted for the user's choice only, not for setCurrentIndex, so a selection
    // made by Apply does not start another round of rules.
    for (size_t r = 0; r < lists_.size(); ++r)
        if (lists_[r]) connect(lists_[r], &QComboBox::activated, this, [this, r] { ChoiceChanged(r); });
}

int CSmartOptionDlg::RowValue(size_t r) const {
    const OPTION_ROW &row = context_.Selection().chip->optionTable[r];
    int k = lists_[r] ? lists_[r]->currentIndex() : -1;
    // Gives 0 for a hidden row, for no selection and for an entry past the row's value table.
    return k >= 0 && k < kOptionValuesPerRow ? row.nValue[k] : 0;
}

void CSmartOptionDlg::ChoiceChanged(size_t r) {
    PENDING_ACTIONS pending;
    std::vector<std::string> messages;
    ApplyRowRules(context_, context_.Selection().chip->optionTable[r], lists_[r]->currentText().toStdString(),
                  RowValue(r), true, pending, messages);
    // The messages come before the coupled lists change, so the user is told first.
    for (const std::string &m : messages) DriverMessage(this, Qs(m));
    Apply(pending);
}

void CSmartOptionDlg::Apply(const PENDING_ACTIONS &pending) {
    // Where both actions match the same list, b is applied last and wins.
    Apply(pending.a);
    Apply(pending.b);
}

void CSmartOptionDlg::Apply(const OPTION_ACTION &action) {
    // An empty caption means no action. Without this test it would match every row, since find
    // locates an empty text in any string.
    if (action.caption.empty()) return;
    const IC_INFO &chip = *context_.Selection().chip;
    for (size_t r = 0; r < lists_.size(); ++r) {
        // A part of the caption is enough, so one action can reach several rows.
        if (!lists_[r] || chip.optionTable[r].szCaption.find(action.caption) == std::string::npos) continue;
        lists_[r]->setEnabled(action.enable);
        // A negative select changes only whether the list is enabled and keeps its choice.
        if (action.select >= 0) lists_[r]->setCurrentIndex(action.select);
    }
}

void CSmartOptionDlg::accept() {
    // Hidden rows keep a default entry, so the row numbers still agree with the option table.
    std::vector<SMART_ROW> rows(lists_.size());
    for (size_t r = 0; r < lists_.size(); ++r)
        if (lists_[r])
            rows[r] = {lists_[r]->count() > 0, lists_[r]->currentIndex(), lists_[r]->currentText().toStdString()};
    SMART_VALIDATION v = ValidateOptions(context_, rows);
    for (const std::string &m : v.messages) DriverMessage(this, Qs(m));
    // Already shown; cleared so that the loop after AcceptOptions does not repeat them.
    v.messages.clear();
    if (v.accepted && v.askWdt) {
        // Yes switches the setting off and goes on; no turns the result into a refusal.
        if (DriverQuestion(this, KeyText(context_, "DlgOptionViewWDTDisable", "")))
            context_.Selection().switches.wdtEnabled = false;
        else
            v.accepted = false;
    }
    // Returning without the base accept keeps the dialog open with the choices as they are, and
    // AcceptOptions is not reached.
    if (!v.accepted) return;
    AcceptOptions(context_, v);
    for (const std::string &m : v.messages) DriverMessage(this, Qs(m));
    QDialog::accept();
}
