#include "dialogs/ice_test_page.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <iterator>

#include "dialogs/dialog_support.h"

namespace {

constexpr int kIceTestPage = 5147, kResult = 5166, kE2Address = 5085, kE2Length = 5086, kCodeAddress = 5087,
              kCodeLength = 5088, kCodeData = 5089, kInfoArea = 5174, kBpAddress = 5090, kBpData = 5091,
              kModeText = 5178, kErasePage = 5093, kSaveFile = 5185, kIceReadRom = 5187, kButton1 = 5183;
constexpr int kWriteCodeButton = 5170, kEraseRomButton = 5182;
constexpr int kButtonColumns = 4;
constexpr int kErasePageMax = 0xFF;

const char *const kNotes[] = {
    "First Step : 0 to Init",
    "Step(F11): 1 + 2 + 3 + 4 + 5 + 5 + 5 + 5(keep going)",
    "ReadE2PRom (read rom code) : 1 + 2 + 4 + 7 + 7 + 7 (keep going)",
    "WriteCode/ReadCode: 8/9",
};

QLineEdit *Field(const std::string &text, int id) { return Named(new QLineEdit(Qs(text)), id); }

} // namespace

CIceTestPage::CIceTestPage(CJorvInfo &context, QWidget *parent) : QWidget(parent), panel_(context) {
    NameDialog(this, kIceTestPage);
    const ICE_TEST_FIELDS &f = panel_.fields;
    result_ = Field(f.result, kResult);
    result_->setReadOnly(true);
    e2Address_ = Field(f.e2Address, kE2Address);
    e2Length_ = Field(f.e2Length, kE2Length);
    codeAddress_ = Field(f.codeAddress, kCodeAddress);
    codeLength_ = Field(f.codeLength, kCodeLength);
    codeData_ = Field(f.codeData, kCodeData);
    codeData_->setPlaceholderText("example : 01 1a 0b 1f");
    bpAddress_ = Field(f.bpAddress, kBpAddress);
    bpData_ = Field(f.bpData, kBpData);
    modeText_ = Field(f.modeText, kModeText);
    modeText_->setEnabled(false);
    infoArea_ = Named(new QCheckBox("InfoRom"), kInfoArea);
    saveFile_ = Named(new QCheckBox("SaveFile"), kSaveFile);
    erasePage_ = Named(new QSpinBox, kErasePage);
    erasePage_->setRange(0, kErasePageMax);

    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    int row = 0;
    for (const char *note : kNotes) grid->addWidget(new QLabel(note), row++, 0, 1, kButtonColumns);
    const struct {
        const char *label;
        QWidget *field;
    } kFields[] = {{"Result", result_},       {"Mode", modeText_},        {"E2 Address", e2Address_},
                   {"E2 Length", e2Length_},  {"Address", codeAddress_},  {"Length", codeLength_},
                   {"Data", codeData_},       {"BP Address", bpAddress_}, {"BP Data", bpData_},
                   {"Erase Page", erasePage_}};
    // Two fields a row.
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const int column = static_cast<int>(i % 2) * 2;
        grid->addWidget(new QLabel(kFields[i].label), row, column);
        grid->addWidget(kFields[i].field, row, column + 1);
        if (column != 0) ++row;
    }
    grid->addWidget(infoArea_, row, 0);
    grid->addWidget(saveFile_, row++, 1);
    // The buttons in the order of their numbers; 9, 16 and 17 ask for a file first.
    std::vector<std::pair<int, const char *>> buttons;
    for (const ICE_BUTTON &b : IceTestButtons()) {
        buttons.emplace_back(b.id, b.text);
        if (b.id == kWriteCodeButton) buttons.emplace_back(kIceReadCodeButton, "9.ReadCode");
        if (b.id == kEraseRomButton) {
            buttons.emplace_back(kIceWriteBinButton, "16.Write BinFile");
            buttons.emplace_back(kIceWriteHexButton, "17.Write HexFile");
            buttons.emplace_back(kIceReadRom, "18.Read Rom");
        }
    }
    buttons.emplace_back(kButton1, "Button1");
    int column = 0;
    for (const auto &b : buttons) {
        auto *button = Named(new QPushButton(b.second), b.first);
        grid->addWidget(button, row, column);
        if (++column == kButtonColumns) column = 0, ++row;
        const int id = b.first;
        if (id == kIceReadCodeButton)
            connect(button, &QPushButton::clicked, this, [this] { ReadCode(); });
        else if (id == kIceWriteBinButton)
            connect(button, &QPushButton::clicked, this, [this] { WriteBinFile(); });
        else if (id == kIceWriteHexButton)
            connect(button, &QPushButton::clicked, this, [this] { WriteHexFile(); });
        else if (id != kIceReadRom && id != kButton1) // these two do nothing
            connect(button, &QPushButton::clicked, this, [this, id] { Press(id); });
    }
    connect(infoArea_, &QCheckBox::clicked, this, [this](bool on) {
        TakeFields();
        panel_.SetInfoArea(on);
        ShowFields();
    });
    auto *scroll = new QScrollArea;
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void CIceTestPage::TakeFields() {
    ICE_TEST_FIELDS &f = panel_.fields;
    f.e2Address = e2Address_->text().toStdString();
    f.e2Length = e2Length_->text().toStdString();
    f.codeAddress = codeAddress_->text().toStdString();
    f.codeLength = codeLength_->text().toStdString();
    f.codeData = codeData_->text().toStdString();
    f.bpAddress = bpAddress_->text().toStdString();
    f.bpData = bpData_->text().toStdString();
    f.infoArea = infoArea_->isChecked();
    f.saveFile = saveFile_->isChecked();
    f.erasePage = erasePage_->value();
}

void CIceTestPage::ShowFields() {
    const ICE_TEST_FIELDS &f = panel_.fields;
    result_->setText(Qs(f.result));
    modeText_->setText(Qs(f.modeText));
    codeData_->setText(Qs(f.codeData));
}

void CIceTestPage::Press(int id) {
    TakeFields();
    panel_.Press(id);
    ShowFields();
}

void CIceTestPage::ReadCode() {
    TakeFields();
    // With "SaveFile" the buffer is saved whatever the read's outcome.
    if (panel_.ReadCode() && panel_.fields.saveFile) {
        ShowFields();
        const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), "All Files (*.*)");
        std::string notice;
        if (!path.isEmpty() && !panel_.SaveReadCode(path.toStdString(), notice)) DriverMessage(this, Qs(notice));
    }
    ShowFields();
}

void CIceTestPage::WriteBinFile() {
    TakeFields();
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), "(*.bin)");
    if (path.isEmpty()) return;
    panel_.WriteBinFile(path.toStdString());
    ShowFields();
}

void CIceTestPage::WriteHexFile() {
    TakeFields();
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), "(*.hex)");
    if (path.isEmpty()) return;
    panel_.WriteHexFile(path.toStdString());
    ShowFields();
}
