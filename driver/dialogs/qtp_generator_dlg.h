// The production order form ("QTP Generator"): a burn file read back and checked against the
// chosen chip, its options and checksum shown, the customer's data typed, and on OK a filled copy
// of the form's template.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <string>
#include <vector>

#include "chipdb/ic_info.h"

class CJorvInfo;

class CQtpGeneratorDlg : public QDialog {
  public:
    // `chipName` is the chip of the general page's device box; `hostProgram` the program whose
    // folder the template is found beside.
    CQtpGeneratorDlg(CJorvInfo &context, const std::string &chipName, const std::string &hostProgram,
                     QWidget *parent = nullptr);
    // The copy that OK filled last (empty before).
    const std::string &Target() const { return target_; }

  private:
    bool Open();
    // Reads the burn file back and checks it against the chip box's chip; on success lists its
    // options and shows its checksum. `missingText` is the notice for a missing file.
    bool ShowBurnFile(const std::string &path, const char *missingText);
    void ChooseEmptyChips();
    void ChooseProgrammedChips();
    void Browse();
    void ChipChanged();
    void SetKeyTexts();
    void FillForm();

    CJorvInfo &context_;
    IC_INFO chip_; // decodes the options of the burn file shown
    std::string chipName_, hostProgram_, target_;
    bool programmedMode_ = false;
    std::vector<uint8_t> image_; // the burn file read back last
    QRadioButton *emptyChips_, *programmedChips_;
    QLineEdit *customer_, *phone_, *codeNumber_, *dicePackage_, *burnFile_, *voltage_, *frequency_, *application_,
        *rollNumber_, *checksum_, *tableVersion_, *apNoteVersion_;
    QPlainTextEdit *trayLabel_, *others_;
    QComboBox *chips_;
    QCheckBox *protect_;
    QListWidget *options_;
};
