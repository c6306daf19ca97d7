// The settings sheet's general page: the chip, its option list and option numbers, the option
// editor, Reset Option, burn files, the option files beside the project and the note switches.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include <string>
#include <vector>

class CJorvInfo;
enum class ProjectKey : uint8_t;
struct IC_INFO;

class CGeneralPage : public QWidget {
  public:
    CGeneralPage(CJorvInfo &context, QWidget *parent = nullptr);
    // False when the chip is missing from the chip list (the page keeps its first state).
    bool Opened() const { return opened_; }

    // Rebuilds the list (fill: new rows, else rows rewritten in place), writes the option files
    // and shows the option numbers.
    void RefreshOptionList(bool fill);

  private:
    bool Open();
    void DecodeSelections();
    void OnOption();
    void OnResetOption();
    void OnNoteSwitch(QCheckBox *box, ProjectKey key, bool &showFlag);
    void OnMakeVersionInfo();
    void OnMakeBurnFiles();
    void OnQtpForm();
    void OnCompileWithMakeJorv(bool on);
    bool LoadChipDefaults(const std::string &name, IC_INFO &chip);
    void ColourRows();
    bool DeviceMatches() const;

    CJorvInfo &context_;
    IC_INFO &chip_;
    std::string device_;
    bool opened_ = false;
    QComboBox *devices_;
    QPushButton *option_, *resetOption_, *makeBurn_, *qtpForm_, *makeVersion_;
    QLineEdit *optionNumber1_, *optionNumber2_, *unused_;
    QCheckBox *erase_, *program_, *verify_, *iceMsg_, *apMsg_, *idataMsg_, *frcf_, *atk_, *compileMake_;
    QTableWidget *list_;
};
