#include "dialogs/qtp_generator_dlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "chipdb/file_utils.h"
#include "chipdb/text_format.h"
#include "context/jorv_info.h"
#include "dialogs/core/qtp_form.h"
#include "dialogs/dialog_support.h"
#include "emulink/burn_maker.h"
#include "paths.h"
#include "user_folders.h"

namespace {

constexpr int kQtpDialog = 5000;
constexpr int kEmptyRadio = 5063, kProgramRadio = 5064, kCustomerEdit = 5054, kPhoneEdit = 5055, kCodeEdit = 5056,
              kDiceEdit = 5057, kLabelEdit = 5066, kChipBox = 5044, kBurnFileEdit = 5067, kQtpBrowseButton = 5068,
              kVoltageEdit = 5069, kFrequencyEdit = 5071, kApplicationEdit = 5073, kRollEdit = 5070,
              kChecksumEdit = 5072, kProtectBox = 5074, kQtpOptionList = 5093, kTableVersionEdit = 5058,
              kApNoteVersionEdit = 5059, kOthersEdit = 5077;
constexpr int kChipTypeGroup = 5065, kCustomerGroup = 5154, kCompanyLabel = 5138, kPhoneLabel = 5139,
              kChipNameLabel = 5143, kFileNameLabel = 5144, kVoltageLabel = 5145, kFrequencyLabel = 5146,
              kApplicationLabel = 5147, kRollLabel = 5148, kChecksumLabel = 5149, kConfigurationLabel = 5150,
              kTableVersionLabel = 5151, kApNoteVersionLabel = 5152, kOthersLabel = 5153;
constexpr const char *kDefaultFrequency = "Default";
constexpr const char *kShowFormCaption = "Show QTP Form";

// The labels and groups whose texts come from the message table once a burn file matched.
struct KEYED_LABEL {
    int id;
    const char *key, *resource;
};
constexpr KEYED_LABEL kKeyedLabels[] = {
    {kChipTypeGroup, MessageKey("DlgQTPChipType"), "晶片種類"},
    {kEmptyRadio, MessageKey("DlgQTPEmptyChip"), "空片"},
    {kProgramRadio, MessageKey("DlgQTPProgramChip"), "程式片"},
    {kCustomerGroup, MessageKey("DlgQTPCustomer"), "客戶資料"},
    {kCompanyLabel, MessageKey("DlgQTPCompany"), "寶號"},
    {kPhoneLabel, MessageKey("DlgQTPPhone"), "電話"},
    {kChipNameLabel, MessageKey("DlgQTPChipName"), "Chip名稱"},
    {kFileNameLabel, MessageKey("DlgQTPFileName"), "檔名(jorv)"},
    {kVoltageLabel, MessageKey("DlgQTPVoltage"), "工作電壓"},
    {kFrequencyLabel, MessageKey("DlgQTPFrequency"), "工作頻率"},
    {kApplicationLabel, MessageKey("DlgQTPApplication"), "應用"},
    {kRollLabel, MessageKey("DlgQTPRollNumber"), "滾動碼"},
    {kChecksumLabel, MessageKey("DlgQTPChecksum"), "檢查和"},
    {kProtectBox, MessageKey("DlgQTPChkProtect"), "需要燒保護"},
    {kConfigurationLabel, MessageKey("DlgQTPConfiguration"), "系統組態"},
    {kTableVersionLabel, MessageKey("DlgQTPTableVersion"), "資料表版別"},
    {kApNoteVersionLabel, MessageKey("DlgQTPAPNoteVersion"), "AP Note版別"},
    {kOthersLabel, MessageKey("DlgQTPOthers"), "其它"},
};

const char *ResourceText(int id) {
    for (const KEYED_LABEL &label : kKeyedLabels)
        if (label.id == id) return label.resource;
    return "";
}

QLabel *Label(int id) { return Named(new QLabel(QString::fromUtf8(ResourceText(id))), id); }

QString Text(const QPlainTextEdit *edit) { return edit->toPlainText(); }

} // namespace

CQtpGeneratorDlg::CQtpGeneratorDlg(CJorvInfo &context, const std::string &chipName, const std::string &hostProgram,
                                   QWidget *parent)
    : QDialog(parent), context_(context), chipName_(chipName), hostProgram_(hostProgram) {
    NameDialog(this, kQtpDialog);
    setWindowTitle("QTP Generator");
    auto line = [](int id) { return Named(new QLineEdit, id); };
    emptyChips_ = Named(new QRadioButton(QString::fromUtf8(ResourceText(kEmptyRadio))), kEmptyRadio);
    programmedChips_ = Named(new QRadioButton(QString::fromUtf8(ResourceText(kProgramRadio))), kProgramRadio);
    customer_ = line(kCustomerEdit);
    phone_ = line(kPhoneEdit);
    codeNumber_ = line(kCodeEdit);
    dicePackage_ = line(kDiceEdit);
    trayLabel_ = Named(new QPlainTextEdit, kLabelEdit);
    chips_ = Named(new QComboBox, kChipBox);
    chips_->setEnabled(false);
    burnFile_ = line(kBurnFileEdit);
    auto *browse = Named(new QPushButton("..."), kQtpBrowseButton);
    voltage_ = line(kVoltageEdit);
    frequency_ = line(kFrequencyEdit);
    application_ = line(kApplicationEdit);
    rollNumber_ = line(kRollEdit);
    checksum_ = line(kChecksumEdit);
    checksum_->setReadOnly(true);
    protect_ = Named(new QCheckBox(QString::fromUtf8(ResourceText(kProtectBox))), kProtectBox);
    protect_->setEnabled(false);
    options_ = Named(new QListWidget, kQtpOptionList);
    tableVersion_ = line(kTableVersionEdit);
    apNoteVersion_ = line(kApNoteVersionEdit);
    others_ = Named(new QPlainTextEdit, kOthersEdit);
    for (QPlainTextEdit *edit : {trayLabel_, others_}) edit->setFixedHeight(60);

    auto *chipType = Named(new QGroupBox(QString::fromUtf8(ResourceText(kChipTypeGroup))), kChipTypeGroup);
    auto *chipTypeLayout = new QHBoxLayout(chipType);
    chipTypeLayout->addWidget(emptyChips_);
    chipTypeLayout->addWidget(programmedChips_);
    auto *customer = Named(new QGroupBox(QString::fromUtf8(ResourceText(kCustomerGroup))), kCustomerGroup);
    auto *grid = new QGridLayout(customer);
    grid->addWidget(Label(kCompanyLabel), 0, 0);
    grid->addWidget(customer_, 0, 1);
    grid->addWidget(Label(kPhoneLabel), 0, 2);
    grid->addWidget(phone_, 0, 3);
    grid->addWidget(new QLabel("Code no"), 1, 0);
    grid->addWidget(codeNumber_, 1, 1);
    grid->addWidget(new QLabel("Dice/PKG"), 1, 2);
    grid->addWidget(dicePackage_, 1, 3);
    grid->addWidget(new QLabel("Lable on dice tray"), 2, 0);
    grid->addWidget(trayLabel_, 2, 1, 1, 3);
    grid->addWidget(Label(kChipNameLabel), 3, 0);
    grid->addWidget(chips_, 3, 1, 1, 3);
    grid->addWidget(Label(kFileNameLabel), 4, 0);
    grid->addWidget(burnFile_, 4, 1, 1, 2);
    grid->addWidget(browse, 4, 3);
    grid->addWidget(Label(kVoltageLabel), 5, 0);
    grid->addWidget(voltage_, 5, 1);
    grid->addWidget(Label(kFrequencyLabel), 5, 2);
    auto *frequencyRow = new QHBoxLayout;
    frequencyRow->addWidget(frequency_);
    frequencyRow->addWidget(new QLabel("MHz"));
    grid->addLayout(frequencyRow, 5, 3);
    grid->addWidget(Label(kApplicationLabel), 6, 0);
    grid->addWidget(application_, 6, 1);
    grid->addWidget(Label(kRollLabel), 6, 2);
    grid->addWidget(rollNumber_, 6, 3);
    grid->addWidget(Label(kChecksumLabel), 7, 0);
    grid->addWidget(checksum_, 7, 1);
    grid->addWidget(protect_, 7, 2, 1, 2);
    grid->addWidget(Label(kConfigurationLabel), 8, 0);
    grid->addWidget(options_, 8, 1, 1, 3);
    grid->addWidget(Label(kTableVersionLabel), 9, 0);
    grid->addWidget(tableVersion_, 9, 1);
    grid->addWidget(Label(kApNoteVersionLabel), 9, 2);
    grid->addWidget(apNoteVersion_, 9, 3);
    grid->addWidget(Label(kOthersLabel), 10, 0);
    grid->addWidget(others_, 10, 1, 1, 3);

    auto *buttons = new QDialogButtonBox;
    Named(buttons->addButton(QDialogButtonBox::Ok), kOkButton);
    Named(buttons->addButton(QDialogButtonBox::Cancel), kCancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chipType);
    layout->addWidget(customer);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] { FillForm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(emptyChips_, &QRadioButton::clicked, this, [this] { ChooseEmptyChips(); });
    connect(programmedChips_, &QRadioButton::clicked, this, [this] { ChooseProgrammedChips(); });
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    Open();
    connect(chips_, &QComboBox::currentIndexChanged, this, [this] { ChipChanged(); });
}

bool CQtpGeneratorDlg::Open() {
    chip_.SetFolder(&context_.Folder());
    for (const CHIP_ENTRY &entry : context_.Selection().chip->chipList) chips_->addItem(Qs(entry.strName));
    context_.ShowNotices(ChipIdNotices(context_.Folder().chipDb, context_.Folder()));
    chips_->setCurrentIndex(chips_->findText(Qs(chipName_), Qt::MatchFixedString)); // case-blind, whole text
    emptyChips_->setChecked(true);
    frequency_->setText(kDefaultFrequency);
    const std::string path =
        context_.Project().m_strProjectBase + kQtpEmptySuffix + context_.Folder().customization.jorvExtension;
    burnFile_->setText(Qs(path));
    if (!ShowBurnFile(path, "Can't find the file:\n%s")) return false;
    SetKeyTexts();
    return true;
}

bool CQtpGeneratorDlg::ShowBurnFile(const std::string &path, const char *missingText) {
    std::string error;
    if (!ReadBurnFileBack(path, image_, error)) {
        const bool there = platform::PathExists(platform::ResolveCaseBlind(path));
        DriverMessage(this, Qs(there ? error : FormatChecked(missingText, {path})));
        return false;
    }
    const std::string name = chips_->currentText().toStdString();
    QTP_IMAGE shown;
    if (!chip_.LoadOptionFile(context_.OptionFilePath(name))) {
        DriverMessage(this, Qs(chip_.loadError));
        return false;
    }
    context_.TakeDownloadSwitches(chip_);
    if (!CheckQtpImage(image_, context_.Selection().chip->chipList, name, chip_, shown)) {
        const char *key = programmedMode_ ? MessageKey("DlgQTPMakeBurnFileWarning") : MessageKey("ChipNotMatch");
        DriverMessage(this, Qs(FormatChecked(KeyText(context_, key, "%s").toStdString(),
                                             {context_.Folder().customization.jorvExtension})));
        return false;
    }
    options_->clear();
    for (const std::string &line : shown.optionLines) options_->addItem(Qs(line));
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%04X", shown.checksum);
    checksum_->setText(checksum);
    return true;
}

void CQtpGeneratorDlg::SetKeyTexts() {
    std::string word = context_.Folder().customization.jorvExtension;
    if (!word.empty() && word.front() == '.') word.erase(0, 1);
    for (const KEYED_LABEL &label : kKeyedLabels) {
        QWidget *w = findChild<QWidget *>(QString::number(label.id));
        QString text = KeyText(context_, label.key, label.resource);
        if (label.id == kFileNameLabel) text = Qs(FormatChecked(text.toStdString(), {word}));
        if (auto *l = qobject_cast<QLabel *>(w)) l->setText(text);
        if (auto *b = qobject_cast<QAbstractButton *>(w)) b->setText(text);
        if (auto *g = qobject_cast<QGroupBox *>(w)) g->setTitle(text);
    }
}

void CQtpGeneratorDlg::ChooseEmptyChips() {
    programmedMode_ = false;
    const std::string path =
        context_.Project().m_strProjectBase + kQtpEmptySuffix + context_.Folder().customization.jorvExtension;
    burnFile_->setText(Qs(path));
    ShowBurnFile(path, "Can't find the file:\n%s");
}

void CQtpGeneratorDlg::ChooseProgrammedChips() {
    programmedMode_ = true;
    const std::string path = context_.Project().m_strProjectBase + context_.Folder().customization.jorvExtension;
    burnFile_->setText(Qs(path));
    ShowBurnFile(path, "Can't Find the file:\n%s");
}

void CQtpGeneratorDlg::Browse() {
    const QString extension = Qs(context_.Folder().customization.jorvExtension);
    QString path =
        QFileDialog::getOpenFileName(this, QString(), QString(), QString("%1 (*%2)").arg(extension.mid(1), extension),
                                     nullptr, QFileDialog::ReadOnly);
    if (path.isEmpty()) return;
    burnFile_->setText(path);
    ShowBurnFile(path.toStdString(), "Can't find the file:\n%s");
}

// Only an enabled chip box reaches this: another chip's empty-chip burn file is made in the
// project's QTP_Form folder.
void CQtpGeneratorDlg::ChipChanged() {
    if (!emptyChips_->isChecked()) {
        ShowBurnFile(burnFile_->text().toStdString(), "Can't find the file:\n%s");
        return;
    }
    const std::string name = chips_->currentText().toStdString();
    const std::string file =
        QtpEmptyBurnFile(context_.Files().projectFolder, name, context_.Folder().customization.jorvExtension);
    platform::MakeFolders(platform::DirName(file));
    std::remove(file.c_str());
    if (!chip_.LoadOptionFile(context_.OptionFilePath(name))) {
        DriverMessage(this, Qs(chip_.loadError));
        return;
    }
    context_.TakeDownloadSwitches(chip_);
    chip_.LoadDefaultConfig();
    context_.BurnFileMaker().MakeBurnFile(chip_, file, context_.Project().m_strProjectBase, kBurnBlankImage);
    burnFile_->setText(Qs(file));
    ShowBurnFile(file, "Can't find the file:\n%s");
}

void CQtpGeneratorDlg::FillForm() {
    const std::string templatePath = QtpTemplatePath(hostProgram_, context_.Folder().chipDataFolder);
    target_ = QtpCopyPath(burnFile_->text().toStdString());
    QTP_FORM_DATA form;
    form.chipName = chips_->currentText().toStdString();
    form.customer = customer_->text().toStdString();
    form.phone = phone_->text().toStdString();
    form.codeNumber = codeNumber_->text().toStdString();
    form.dicePackage = dicePackage_->text().toStdString();
    form.trayLabel = Text(trayLabel_).toStdString();
    form.burnFile = burnFile_->text().toStdString();
    form.voltage = voltage_->text().toStdString();
    form.frequency = frequency_->text().toStdString();
    form.application = application_->text().toStdString();
    form.rollNumber = rollNumber_->text().toStdString();
    form.checksum = checksum_->text().toStdString();
    form.protect = protect_->isChecked();
    for (int i = 0; i < options_->count(); ++i) form.optionLines.push_back(options_->item(i)->text().toStdString());
    form.tableVersion = tableVersion_->text().toStdString();
    form.apNoteVersion = apNoteVersion_->text().toStdString();
    form.others = Text(others_).toStdString();
    std::string fault;
    if (!FillQtpForm(templatePath, target_, form, fault)) {
        DriverMessage(this, Qs(fault));
        accept();
        return;
    }
    QMessageBox ask(QMessageBox::Question, kShowFormCaption,
                    Qs(FormatChecked(KeyText(context_, "DlgQTPCheckShowAPP", "%s").toStdString(), {target_})),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::Yes);
    if (ask.exec() == QMessageBox::Yes && !OpenWithDesktop(target_, fault)) DriverMessage(this, Qs(fault));
    accept();
}
