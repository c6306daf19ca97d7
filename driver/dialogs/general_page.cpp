/*
 * Builds the settings page for the selected chip's options and burn files and carries its clicks
 * into the driver context. The constructor creates and connects the widgets, then runs Open, which
 * fills them from the chip, project, folder and host data and leaves its result in opened_.
 * Configuration bytes in chip_.byCfg become selection numbers in DecodeSelections, and
 * RefreshOptionList then writes the option files and rebuilds the table cells. The handlers change
 * project settings at once, without a separate save step. Burn files are made from the selected
 * chip or from temporary chip records loaded with defaults.
 */
#include "dialogs/general_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <unistd.h>

#include "chipdb/chip_families.h"
#include "chipdb/file_utils.h"
#include "chipdb/text_format.h"
#include "context/jorv_info.h"
#include "context/ui_abi.h"
#include "dialogs/core/option_list.h"
#include "dialogs/core/project_keys.h"
#include "dialogs/core/qtp_form.h"
#include "dialogs/dialog_support.h"
#include "dialogs/more_dialogs.h"
#include "dialogs/qtp_generator_dlg.h"
#include "dialogs/smart_option_dlg.h"
#include "emulink/burn_maker.h"
#include "host/capability.h"
#include "paths.h"

namespace {

constexpr int kGeneralPage = 5113;
constexpr int kDeviceLabel = 5134, kDeviceList = 5115, kOptionButton = 5112, kResetOptionButton = 5119,
              kMakeBurnButton = 5031, kOptionNumLabel = 5135, kOptionNumber1 = 5116, kOptionNumber2 = 5118,
              kDownloadGroup = 5136, kEraseBox = 5106, kProgramBox = 5107, kVerifyBox = 5108, kQtpFormButton = 5076,
              kIceMsgBox = 5037, kApMsgBox = 5038, kIdataMsgBox = 5040, kFrcfBox = 5033, kAtkBox = 5034,
              kCompileMakeBox = 5039, kMakeVersionButton = 5032, kOptionList = 5117, kUnusedEdit = 5050;
// Bit positions in the host's targetOptions.flags. A value of 0x600 has bits 9 and 10 set and
// ticks both boxes; 0x200 ticks only the program box.
constexpr int kProgramFlagBit = 9, kVerifyFlagBit = 10;
constexpr int kCaptionColumn = 0, kChoiceColumn = 1;
constexpr int kExtraColumnWidth = 50, kChoiceColumnExtra = 200;
constexpr size_t kLongestDriverFolder = 480; // no rows are made for a longer driver folder path
constexpr unsigned kProjectBurnFile = kBurnShowSummary | kBurnCheckRanges; // the project's image
constexpr const char *kCompileMakePicture = "compile+make.jpg";            // in the chip-data folder

} // namespace

// The context must already have a selected chip, because its pointer is dereferenced here without
// a test. The signals are connected before Open runs, but QCheckBox::clicked is not emitted by
// setChecked, so loading the stored states does not run the handlers.
CGeneralPage::CGeneralPage(CJorvInfo &context, QWidget *parent)
    : QWidget(parent), context_(context), chip_(*context.Selection().chip) {
    NameDialog(this, kGeneralPage);
    const std::string extension = context_.Folder().customization.jorvExtension;
    auto text = [this](const char *key, const char *resource) { return KeyText(context_, key, resource); };

    devices_ = Named(new QComboBox, kDeviceList);
    devices_->setEnabled(false);
    option_ = Named(new QPushButton(text("DlgPageGeneral_Option", "Option...")), kOptionButton);
    resetOption_ = Named(new QPushButton(text("DlgPageGeneral_ResetOption", "Reset Option")), kResetOptionButton);
    makeBurn_ = Named(
        new QPushButton(Qs(FormatChecked(text("DlgPageGeneral_MakeBurnFile", "Make *%s").toStdString(), {extension}))),
        kMakeBurnButton);
    optionNumber1_ = Named(new QLineEdit("0000"), kOptionNumber1);
    optionNumber2_ = Named(new QLineEdit, kOptionNumber2);
    optionNumber1_->setEnabled(false);
    optionNumber2_->setEnabled(false);
    auto *group = Named(new QGroupBox(text("DlgPageGeneral_DownloadFunction", "Download Function")), kDownloadGroup);
    erase_ = Named(new QCheckBox("Erase Flash"), kEraseBox);
    program_ = Named(new QCheckBox("Program Flash"), kProgramBox);
    verify_ = Named(new QCheckBox("Verify Flash"), kVerifyBox);
    erase_->hide();
    // These two boxes only display the host's flags, which Open reads; they stay disabled so that
    // a click cannot suggest a change.
    program_->setEnabled(false);
    verify_->setEnabled(false);
    qtpForm_ = Named(new QPushButton(text("DlgPageGeneral_QTPForm", "QTP Form Generator")), kQtpFormButton);
    iceMsg_ = Named(new QCheckBox(text("DlgPageGeneral_DoNotShowICEMsg", "Don't Show ICE Message")), kIceMsgBox);
    apMsg_ = Named(new QCheckBox(text("DlgPageGeneral_DoNotShowAPMsg", "Don't Show AP Message")), kApMsgBox);
    idataMsg_ = Named(new QCheckBox(text("DlgPageGeneral_DoNotShowIRAMMsg", "Don't Show IData Message")), kIdataMsgBox);
    frcf_ = Named(new QCheckBox(text("DlgPageGeneral_OverwriteFRCF", "Overwrite FRCF")), kFrcfBox);
    // The ATK box names the current chip.
    atk_ = Named(new QCheckBox(QString("ATK Disable only for %1").arg(Qs(context_.Selection().name))), kAtkBox);
    compileMake_ =
        Named(new QCheckBox(Qs(FormatChecked(
                  text("DlgPageGeneral_CompileWithMakeNote", "Compile + Make *%s").toStdString(), {extension}))),
              kCompileMakeBox);
    makeVersion_ =
        Named(new QPushButton(text("DlgPageGeneral_MakeVersionInfo", "Make Version Info")), kMakeVersionButton);
    list_ = Named(new QTableWidget(0, 3), kOptionList);
    unused_ = Named(new QLineEdit, kUnusedEdit);
    unused_->setEnabled(false);
    unused_->hide();

    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(erase_);
    groupLayout->addWidget(program_);
    groupLayout->addWidget(verify_);
    auto *grid = new QGridLayout(this);
    grid->addWidget(Named(new QLabel(text("DlgPageGeneral_Device", "Device :")), kDeviceLabel), 0, 0);
    grid->addWidget(devices_, 0, 1);
    grid->addWidget(option_, 0, 2);
    grid->addWidget(resetOption_, 0, 3);
    grid->addWidget(makeBurn_, 0, 4);
    grid->addWidget(Named(new QLabel(text("DlgPageGeneral_OptionNum", "Option Number(hex) : ")), kOptionNumLabel), 1,
                    0);
    grid->addWidget(optionNumber1_, 1, 1);
    grid->addWidget(optionNumber2_, 1, 2);
    grid->addWidget(qtpForm_, 1, 3);
    grid->addWidget(makeVersion_, 1, 4);
    grid->addWidget(group, 2, 0, 3, 1);
    grid->addWidget(iceMsg_, 2, 1);
    grid->addWidget(apMsg_, 3, 1);
    grid->addWidget(idataMsg_, 4, 1);
    grid->addWidget(frcf_, 2, 2);
    grid->addWidget(atk_, 3, 2);
    grid->addWidget(compileMake_, 4, 2, 1, 2);
    grid->addWidget(list_, 5, 0, 1, 5);
    grid->addWidget(unused_, 6, 0);
    grid->setRowStretch(5, 1);

    connect(option_, &QPushButton::clicked, this, [this] { OnOption(); });
    // A double click opens the option dialog only from the choice column; the caption and the
    // narrow last column ignore it.
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == kChoiceColumn) OnOption();
    });
    connect(resetOption_, &QPushButton::clicked, this, [this] { OnResetOption(); });
    connect(iceMsg_, &QCheckBox::clicked, this,
            [this] { OnNoteSwitch(iceMsg_, ProjectKey::IceModeNote, context_.Project().settings.ICE_MESS); });
    connect(apMsg_, &QCheckBox::clicked, this,
            [this] { OnNoteSwitch(apMsg_, ProjectKey::ApNote, context_.Project().m_bApNote); });
    connect(idataMsg_, &QCheckBox::clicked, this,
            [this] { OnNoteSwitch(idataMsg_, ProjectKey::IdataNote, context_.Project().m_bIdataNote); });
    connect(frcf_, &QCheckBox::clicked, this, [this](bool on) {
        if (DeviceMatches()) context_.Project().settings.IRCF_O = on;
    });
    // The box says "disable" while the setting says "enable", so the value is inverted. The
    // refresh follows so that the option files and the table are rebuilt after the change.
    connect(atk_, &QCheckBox::clicked, this, [this](bool on) {
        context_.Project().settings.SYSCFG_ATK_ENABLE = !on;
        RefreshOptionList(false);
    });
    connect(compileMake_, &QCheckBox::clicked, this, [this](bool on) { OnCompileWithMakeJorv(on); });
    connect(qtpForm_, &QPushButton::clicked, this, [this] { OnQtpForm(); });
    connect(makeVersion_, &QPushButton::clicked, this, [this] { OnMakeVersionInfo(); });
    connect(makeBurn_, &QPushButton::clicked, this, [this] { OnMakeBurnFiles(); });
    // Open comes last because it uses nearly all the widgets made above.
    opened_ = Open();
}

// Open sets device_. When the selected chip is not in the chip list, device_ holds the combo box's
// first entry instead, so this is false and the handlers that test it leave the project alone.
bool CGeneralPage::DeviceMatches() const { return device_ == context_.Selection().name; }

// Returns false when the selected chip is missing from the chip list. The user gets a message and
// the option table stays without rows, since everything after that test is passed over.
bool CGeneralPage::Open() {
    const SYSCFG_INFO &sys = chip_.sysCfg;
    frcf_->setVisible(chip_.HasRole(ChipRole::FrcfOption) || sys.nShowFRCFForTest);
    atk_->setVisible(sys.nShowATKDisable == 1);
    atk_->setChecked(!context_.Project().settings.SYSCFG_ATK_ENABLE);

    bool listed = false;
    for (const CHIP_ENTRY &entry : chip_.chipList) {
        devices_->addItem(Qs(entry.strName));
        listed = listed || entry.strName == context_.Selection().name;
    }
    // Sorting comes before an entry is chosen, so index 0 below means the first name in sorted
    // order, not the first in chipList.
    devices_->model()->sort(0);
    context_.ShowNotices(ChipIdNotices(context_.Folder().chipDb, context_.Folder()));
    if (!listed) {
        devices_->setCurrentIndex(0);
        device_ = devices_->currentText().toStdString();
        DriverMessage(this, QString("The Options are no match %1 %2!!\n Please check device name again.")
                                .arg(Qs(context_.Selection().name),
                                     chip_.chipList.empty() ? QString() : Qs(chip_.chipList.back().strName)));
        return false;
    }
    device_ = context_.Selection().name;
    devices_->setCurrentText(Qs(device_));

    list_->setHorizontalHeaderLabels({"Item Description", "Selected Function", ""});
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->setColumnWidth(kCaptionColumn, 300);
    list_->setColumnWidth(kChoiceColumn, 300 + kChoiceColumnExtra);
    list_->setColumnWidth(2, kExtraColumnWidth);
    if (context_.Folder().folder.size() < kLongestDriverFolder) {
        // Decoding must come first: the refresh builds its rows and files from chip_, whose
        // nOptSel this call brings into line with byCfg.
        DecodeSelections();
        RefreshOptionList(true);
    }
    if (DeviceMatches()) LoadProjectViewFlags(context_, context_.ProjectStateFile());
    // Without a project state file the page starts from the chip's default option bytes. This is
    // the same path as the reset button, so it can also ask the question about wdtEnabled, and a
    // "No" there leaves the options as they are.
    if (::access(context_.ProjectStateFile().c_str(), F_OK) != 0) OnResetOption();
    program_->setChecked(context_.Host().targetOptions.flags >> kProgramFlagBit & 1);
    verify_->setChecked(context_.Host().targetOptions.flags >> kVerifyFlagBit & 1);
    // kNoByteIndex marks a chip without this byte; the box is then disabled and the project's
    // setting is not shown.
    if (chip_.unW_IRCF == kNoByteIndex)
        frcf_->setEnabled(false);
    else
        frcf_->setChecked(context_.Project().settings.IRCF_O);
    // A chip with no ICE note also has the project's flag switched off. Otherwise the box shows
    // the inverse of the flag, because it is worded as "Don't Show".
    if (chip_.unW_ICENOTE == 0) {
        iceMsg_->setEnabled(false);
        context_.Project().settings.ICE_MESS = false;
    } else {
        iceMsg_->setChecked(!context_.Project().settings.ICE_MESS);
    }
    idataMsg_->setChecked(!context_.Project().m_bIdataNote);
    if (chip_.unW_APNOTE == 0)
        apMsg_->setEnabled(false);
    else
        apMsg_->setChecked(!context_.Project().m_bApNote);
    compileMake_->setVisible(context_.Folder().setting.CompileWithMakeJorv);
    compileMake_->setChecked(context_.Project().m_bCompileWithMakeJorv);
    qtpForm_->setVisible(!context_.Folder().customization.enabled);
    // This has to follow the setVisible calls above, which could otherwise bring the compile box
    // and the QTP button back into view.
    if (context_.Host().m_bToolHost)
        for (QWidget *w : {static_cast<QWidget *>(compileMake_), static_cast<QWidget *>(makeBurn_),
                           static_cast<QWidget *>(qtpForm_), static_cast<QWidget *>(makeVersion_)})
            w->hide();
    // With the feature off in the folder settings, the project's own flag is cleared too, so a
    // value stored as on cannot stay active behind a hidden box.
    if (!context_.Folder().setting.CompileWithMakeJorv) {
        compileMake_->hide();
        compileMake_->setChecked(false);
        context_.Project().m_bCompileWithMakeJorv = false;
    }
    return true;
}

// Works on a copy that starts with the present selections. Only a result of 1 is accepted and
// copied to both the chip and the context; after any other result both keep their earlier choices.
void CGeneralPage::DecodeSelections() {
    int32_t selections[kOptionTableRows] = {};
    std::copy(std::begin(chip_.nOptSel), std::end(chip_.nOptSel), selections);
    if (chip_.DecodeOptionSelections(chip_.byCfg, selections) != 1) return;
    std::copy(std::begin(selections), std::end(selections), chip_.nOptSel);
    std::copy(std::begin(selections), std::end(selections), context_.Selection().optionChoices);
}

// With fill set, the system configuration is run, the rows are created and the new texts become
// the baseline for colouring. Without it the row count stays, and the texts shown just before the
// refresh become the baseline, so ColourRows can mark what this refresh changed.
void CGeneralPage::RefreshOptionList(bool fill) {
    chip_.ParseBootVector();
    if (fill) context_.RunSystemConfig(chip_);
    // The option files take the project name without its last extension: "demo.prj" gives "demo".
    // A name without a dot is kept whole, since rfind then returns npos.
    OPTION_FILES files{context_.Files().projectFolder, context_.Project().m_strIdeProjectName.substr(
                                                           0, context_.Project().m_strIdeProjectName.rfind('.'))};
    // The option files are outputs the user takes elsewhere: one that cannot be written is told,
    // both in one box.
    std::string reason, unwritten;
    if (!WriteConfigXml(files.DescriptionPath(), context_.Selection().name, chip_, &reason))
        unwritten = context_.Folder().FileNotWrittenText(files.DescriptionPath(), reason);
    std::vector<OPTION_LIST_ROW> rows = BuildOptionRows(chip_);
    if (!WriteOptionSummary(files.SummaryPath(), chip_, rows, &reason))
        unwritten +=
            (unwritten.empty() ? "" : "\n") + context_.Folder().FileNotWrittenText(files.SummaryPath(), reason);
    if (!unwritten.empty()) DriverMessage(this, Qs(unwritten));
    // The shown texts must be saved before the loop below replaces the cells. A missing cell adds
    // an empty string, which keeps the index equal to the row number.
    std::vector<std::string> before;
    for (int r = 0; r < list_->rowCount(); ++r)
        before.push_back(list_->item(r, kChoiceColumn) ? list_->item(r, kChoiceColumn)->text().toStdString() : "");
    if (fill) {
        chip_.selectedTexts.clear();
        list_->setRowCount(static_cast<int>(rows.size()));
    }
    for (size_t n = 0; n < rows.size(); ++n) {
        const int row = static_cast<int>(n);
        list_->setItem(row, kCaptionColumn, new QTableWidgetItem(Qs(rows[n].captionCell)));
        // On a plain refresh, a row without a choice text keeps its old cell and baseline. On a
        // fill it must still add an entry, or the later indexes in selectedTexts would no longer
        // match the rows.
        if (rows[n].choiceCell.empty() && !fill) continue;
        if (fill)
            chip_.selectedTexts.push_back(rows[n].choiceCell);
        else if (n < chip_.selectedTexts.size() && n < before.size())
            chip_.selectedTexts[n] = before[n];
        list_->setItem(row, kChoiceColumn, new QTableWidgetItem(Qs(rows[n].choiceCell)));
    }
    std::string first = optionNumber1_->text().toStdString(), second;
    OptionNumberTexts(chip_, first, second);
    optionNumber1_->setText(Qs(first));
    optionNumber2_->setText(Qs(second));
    ColourRows();
}

// A choice that differs from the one listed before the last refresh is red.
void CGeneralPage::ColourRows() {
    for (int r = 0; r < list_->rowCount(); ++r) {
        QTableWidgetItem *item = list_->item(r, kChoiceColumn);
        if (!item) continue;
        bool changed = static_cast<size_t>(r) < chip_.selectedTexts.size() &&
                       item->text().toStdString() != chip_.selectedTexts[static_cast<size_t>(r)];
        item->setForeground(changed ? Qt::red : Qt::black);
        item->setBackground(Qt::white);
        // The flag is only ever raised here; a later refresh that turns the rows black again does
        // not lower it.
        if (changed) context_.Selection().optionWarnShown = true;
    }
}

// Copies the chip's current bytes and selections into the context first, because the dialog is
// given only the context. The table is refreshed however the dialog was closed.
void CGeneralPage::OnOption() {
    std::copy(std::begin(chip_.byCfg), std::end(chip_.byCfg), context_.Selection().sysCfgBytes);
    std::copy(std::begin(chip_.nOptSel), std::end(chip_.nOptSel), context_.Selection().optionChoices);
    CHIP_ENTRY entry;
    // The option file can have a different name from the chip, so the chip's own entry is asked
    // first and the selected name is the fallback. A missing file only brings a message; the
    // dialog still opens.
    std::string optionName = context_.Selection().own.FindChip(context_.Selection().name, entry)
                                 ? entry.OptionFileName()
                                 : context_.Selection().name;
    std::string path = context_.OptionFilePath(optionName);
    if (::access(path.c_str(), F_OK) != 0) DriverMessage(this, Qs("File does not exist!\n " + path));
    CSmartOptionDlg dialog(context_, this);
    dialog.exec();
    // The flag is read again in case it changed while the dialog was open.
    apMsg_->setChecked(!context_.Project().m_bApNote);
    RefreshOptionList(false);
}

// Puts the chip's byOPT_ICE defaults back into byCfg and applies them with the chip's two masks.
// If wdtEnabled is on and the chip has nWDTForceDisable, the user must agree to switch it off
// first; answering "No" returns before anything is changed.
void CGeneralPage::OnResetOption() {
    if (context_.Selection().switches.wdtEnabled && chip_.sysCfg.nWDTForceDisable) {
        if (!DriverQuestion(this, KeyText(context_, "DlgOptionViewWDTDisable", ""))) return;
        context_.Selection().switches.wdtEnabled = false;
    }
    std::copy(std::begin(chip_.byOPT_ICE), std::end(chip_.byOPT_ICE), chip_.byCfg);
    ApplyConfigBytes(chip_.byCfg, kConfigByteCount, chip_, chip_.byOPT_MASK_A, chip_.byOPT_MASK_O, kConfigBufferMode);
    // Copied after ApplyConfigBytes, so the context receives the bytes as that call leaves them.
    // Decoding and refreshing come next, in that order, because the rows depend on the decoded
    // selections.
    std::copy(std::begin(chip_.byCfg), std::end(chip_.byCfg), context_.Selection().sysCfgBytes);
    DecodeSelections();
    RefreshOptionList(false);
}

// Stores a "Don't Show" box as its opposite: a tick writes "0" to the project key and sets
// showFlag to false, and no tick writes "1" and sets it to true. The key and the flag in memory
// are changed together so that they agree.
void CGeneralPage::OnNoteSwitch(QCheckBox *box, ProjectKey key, bool &showFlag) {
    if (!DeviceMatches()) return;
    const bool checked = box->isChecked();
    WriteProjectKey(context_, key, checked ? "0" : "1");
    showFlag = !checked;
}

// After a "Yes", writes the folder's version and a line end to the project base plus ".ver", so a
// base of "/work/demo" gives "/work/demo.ver". A failed write is reported with its reason.
void CGeneralPage::OnMakeVersionInfo() {
    const std::string path = context_.Project().m_strProjectBase + ".ver";
    if (!DriverQuestion(
            this, Qs(FormatChecked(KeyText(context_, "DlgPageGeneral_IsMakeVersionInfo", "%s").toStdString(), {path}))))
        return;
    std::string reason;
    if (!WriteWholeFile(path, context_.Folder().version + "\n", &reason))
        DriverMessage(this, Qs(context_.Folder().FileNotWrittenText(path, reason)));
}

// A chip record of the named chip with its default configuration, owned by the driver context;
// false after a notice when its option file does not load.
bool CGeneralPage::LoadChipDefaults(const std::string &name, IC_INFO &chip) {
    chip.SetFolder(&context_.Folder());
    if (!chip.LoadOptionFile(context_.OptionFilePath(name))) {
        DriverMessage(this, Qs(chip.loadError));
        return false;
    }
    context_.TakeDownloadSwitches(chip);
    chip.LoadDefaultConfig();
    return true;
}

// Makes the burn files in up to two stages: a pair for each listed chip when the project asks for
// all chips, then the selected chip's own file. The first stage uses default configurations, the
// second the selected chip's live record.
void CGeneralPage::OnMakeBurnFiles() {
    const std::string &extension = context_.Folder().customization.jorvExtension;
    CBurnFileMaker &maker = context_.BurnFileMaker();
    if (context_.Project().m_bMakeAllChips)
        for (const CHIP_ENTRY &entry : chip_.chipList) {
            // A new record in each pass keeps one chip's data out of the next. A chip whose option
            // file does not load is reported and skipped, and the loop goes on.
            IC_INFO chip;
            if (!LoadChipDefaults(entry.strName, chip)) continue;
            chip.SetIapConfigByte(0);
            // The folder and the chip name are joined without a separator, so projectFolder must
            // already end with one. The second file differs from the first by kQtpEmptySuffix
            // before the extension and by its blank-image mode.
            const std::string base = context_.Files().projectFolder + entry.strName;
            maker.MakeBurnFile(chip, base + extension, context_.Project().m_strProjectBase, kProjectBurnFile);
            maker.MakeBurnFile(chip, base + kQtpEmptySuffix + extension, context_.Project().m_strProjectBase,
                               kBurnBlankImage);
        }
    // The selected chip's file is made only if the project's burn image loads.
    if (context_.FlashCtrl().LoadBurnImage(context_.Project().m_strProjectBase, false))
        maker.MakeBurnFile(*context_.Selection().chip, context_.Project().m_strProjectBase + extension,
                           context_.Project().m_strProjectBase, kProjectBurnFile);
}

// Makes the blank image before the generator dialog opens. It comes from a temporary record with
// the chip's defaults, so options edited on this page do not enter it. If the defaults do not
// load, neither the image nor the dialog follows.
void CGeneralPage::OnQtpForm() {
    IC_INFO chip;
    if (!LoadChipDefaults(context_.Selection().name, chip)) return;
    context_.BurnFileMaker().MakeBurnFile(
        chip, context_.Project().m_strProjectBase + kQtpEmptySuffix + context_.Folder().customization.jorvExtension,
        context_.Project().m_strProjectBase, kBurnBlankImage);
    CQtpGeneratorDlg dialog(context_, device_, platform::OwnExecutablePath(""), this);
    dialog.exec();
}

// The project flag is stored in every case, but the package is written only when the box is ticked
// and the folder setting allows it.
void CGeneralPage::OnCompileWithMakeJorv(bool on) {
    context_.Project().m_bCompileWithMakeJorv = on;
    if (!on || !context_.Folder().setting.CompileWithMakeJorv) return;
    CBurnFileMaker &maker = context_.BurnFileMaker();
    const int made = maker.WriteMakePackage();
    if (made == kPackageNoFolder)
        DriverMessage(this, Qs("Can't write the make package beside the project:\n" + context_.Files().projectFolder));
    if (made == kPackageNotWritten) DriverMessage(this, Qs(maker.PackageFaultText()));
    // Both failures end here after their own message. A package just written and one already up to
    // date go on alike, so the user sees the picture note with the batch path either way.
    if (made != kPackageWritten && made != kPackageUpToDate) return;
    CPictureMsgDlg dialog(Qs(context_.ChipDataPath() + kCompileMakePicture),
                          KeyText(context_, "CompileWithMakeBurnFileNote", ""), Qs(maker.packageBatchPath), this);
    dialog.exec();
}
