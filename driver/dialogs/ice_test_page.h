// The settings sheet's emulator test panel ("Debug3"): hexadecimal fields, one button per board
// operation in the order an engineer uses them, and the result line.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include "dialogs/core/ice_test_panel.h"

class CJorvInfo;

class CIceTestPage : public QWidget {
  public:
    CIceTestPage(CJorvInfo &context, QWidget *parent = nullptr);
    CIceTestPanel &Panel() { return panel_; }

  private:
    // The fields into the panel before an operation, and the panel's texts back after it.
    void TakeFields();
    void ShowFields();
    void Press(int id);
    void ReadCode();
    void WriteBinFile();
    void WriteHexFile();

    CIceTestPanel panel_;
    QLineEdit *result_, *e2Address_, *e2Length_, *codeAddress_, *codeLength_, *codeData_, *bpAddress_, *bpData_,
        *modeText_;
    QCheckBox *infoArea_, *saveFile_;
    QSpinBox *erasePage_;
};
