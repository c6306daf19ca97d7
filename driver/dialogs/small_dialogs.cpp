/*
 * Builds three small modal dialogs and gives their controls the fixed ids that Named attaches. The
 * mode choice is read from its check boxes through Result, and the note box reports its check box
 * through Checked. Target Setup works differently: it holds references to the caller's port, baud
 * and flags words and changes them while it is open, and cache clicks also go to the project keys
 * at once.
 */
#include "dialogs/small_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "context/jorv_info.h"
#include "context/ui_abi.h"
#include "dialogs/core/project_keys.h"
#include "dialogs/dialog_support.h"

namespace {

constexpr int kSelectModeDialog = 5159, kDebugBox = 5189, kConfigWordBox = 5190;
constexpr int kTargetSetupDialog = 5100, kPortList = 1009, kBaudList = 1010, kCacheMemory = 1013, kCacheCode = 11012,
              kCacheSfr = 1014;
constexpr int kNoteDialog = 15126, kNoteDialogApp = 5002, kNoteCheck = 5034, kNoteText = 5035;
// Bit positions in the flags word, not masks: flags 5 means code and SFR on, memory off.
constexpr int kCacheCodeBit = 0, kCacheMemoryBit = 1, kCacheSfrBit = 2;

// OK (id 1) and, when asked, Cancel (id 2) under the dialog's controls.
QDialogButtonBox *OkCancel(QDialog *dialog, bool cancel) {
    // The box is a child of the dialog but in no layout yet; each constructor adds it as its last
    // row.
    auto *buttons = new QDialogButtonBox(dialog);
    Named(buttons->addButton(QDialogButtonBox::Ok), kOkButton);
    if (cancel) Named(buttons->addButton(QDialogButtonBox::Cancel), kCancelButton);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

CSelectModeDlg::CSelectModeDlg(const CJorvInfo &context, QWidget *parent) : QDialog(parent) {
    NameDialog(this, kSelectModeDialog);
    setWindowTitle("Select Mode");
    debug_ = Named(new QCheckBox(KeyText(context, "DlgSelectMode_DebugSetting", "Debug Dlg")), kDebugBox);
    configWord_ =
        Named(new QCheckBox(KeyText(context, "DlgSelectMode_ConfigWordSetting", "Config Word Dlg")), kConfigWordBox);
    // Sets the starting state of exactly one checked box, so Result is valid even if nothing is
    // clicked.
    debug_->setChecked(true);
    // A click checks the clicked box and clears the other.
    connect(debug_, &QCheckBox::clicked, this, [this] {
        // Clicking a checked box would clear it, so it is set again here. clicked is not emitted
        // by setChecked, so the two handlers do not trigger each other.
        debug_->setChecked(true);
        configWord_->setChecked(false);
    });
    connect(configWord_, &QCheckBox::clicked, this, [this] {
        configWord_->setChecked(true);
        debug_->setChecked(false);
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(debug_);
    layout->addWidget(configWord_);
    layout->addWidget(OkCancel(this, false));
}

// Looking at one box is enough, because the handlers keep the two opposite.
int CSelectModeDlg::Result() const { return debug_->isChecked() ? kSelectModeTargetSetup : kSelectModeSettingsSheet; }

// The three references must outlive the dialog. Changes reach them as they are made, not at OK.
CTargetSetupDlg::CTargetSetupDlg(CJorvInfo &context, int &port, int &baud, int &flags, QWidget *parent)
    : QDialog(parent), context_(context), port_(port), baud_(baud), flags_(flags) {
    NameDialog(this, kTargetSetupDialog);
    setWindowTitle("Target Setup");
    auto *ports = Named(new QComboBox, kPortList);
    for (int i = 1; i <= kTargetPortCount; ++i) ports->addItem(QString("Com %1").arg(i));
    // Ports count from 1 and list entries from 0: port 3 selects index 2, while port 0 or 5
    // selects nothing.
    ports->setCurrentIndex(port_ >= 1 && port_ <= kTargetPortCount ? port_ - 1 : -1);
    auto *bauds = Named(new QComboBox, kBaudList);
    int baudIndex = -1;
    for (int rate : kTargetBaudRates) {
        // The count before addItem is the index the new entry will get, so 9600 gives 5. A rate
        // that is not in the table leaves the list without a selection.
        if (rate == baud_) baudIndex = bauds->count();
        bauds->addItem(QString::number(rate));
    }
    bauds->setCurrentIndex(baudIndex);
    ports->setEnabled(false);
    bauds->setEnabled(false);
    // Connected after the initial selection, so opening the dialog never writes port_ or baud_.
    // The index check ignores a cleared selection.
    connect(ports, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) port_ = i + 1;
    });
    connect(bauds, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(std::size(kTargetBaudRates))) baud_ = kTargetBaudRates[i];
    });
    auto *memory = Named(new QCheckBox("&Cache Memory"), kCacheMemory);
    auto *code = Named(new QCheckBox("&Cache Code"), kCacheCode);
    auto *sfr = Named(new QCheckBox("Cache SFR Space"), kCacheSfr);
    // The shift binds tighter than the &, so each line tests a single bit: flags 2 checks only the
    // memory box.
    code->setChecked(flags_ >> kCacheCodeBit & 1);
    memory->setChecked(flags_ >> kCacheMemoryBit & 1);
    sfr->setChecked(flags_ >> kCacheSfrBit & 1);
    // Hidden boxes still show their bits, but the SFR box has no click handler, so its bit passes
    // through the dialog unchanged.
    code->hide();
    sfr->hide();
    connect(memory, &QCheckBox::clicked, this,
            [this](bool on) { CacheClicked(kCacheMemoryBit, ProjectKey::CacheMemory, on); });
    connect(code, &QCheckBox::clicked, this,
            [this](bool on) { CacheClicked(kCacheCodeBit, ProjectKey::CacheCode, on); });
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Port:"), 0, 0);
    grid->addWidget(ports, 0, 1);
    grid->addWidget(new QLabel("Baudrate:"), 1, 0);
    grid->addWidget(bauds, 1, 1);
    grid->addWidget(memory, 2, 0, 1, 2);
    grid->addWidget(code, 3, 0, 1, 2);
    grid->addWidget(sfr, 4, 0, 1, 2);
    grid->addWidget(OkCancel(this, true), 5, 0, 1, 2);
}

void CTargetSetupDlg::CacheClicked(int bit, ProjectKey key, bool checked) {
    // Only the given bit changes: with flags 1 and bit 1, checking gives 3 and clearing gives 1
    // again.
    flags_ = checked ? flags_ | 1 << bit : flags_ & ~(1 << bit);
    WriteProjectKey(context_, key, checked ? "1" : "0");
}

CNoteDlg::CNoteDlg(const QString &title, const QString &message, const QString &checkText, bool showCheck, int type,
                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    // The type selects only the dialog's id; the contents are the same for both.
    NameDialog(this, type == kNoteTypeIceMode ? kNoteDialog : kNoteDialogApp);
    setWindowTitle(title);
    auto *text = Named(new QLabel(message), kNoteText);
    text->setWordWrap(true);
    // The box is made even when it is not wanted, so that Checked can always read it; hidden and
    // disabled, it stays unchecked and gives false.
    check_ = Named(new QCheckBox(showCheck ? checkText : " "), kNoteCheck);
    check_->setEnabled(showCheck);
    check_->setHidden(!showCheck);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(check_);
    layout->addWidget(OkCancel(this, false));
}
