// The settings sheet's debug settings page ("Debug1"): the logging, download and read-back
// switches, the chip's download flow steps with their editor, and board test actions.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

#include "dialogs/core/debug_pages.h"

class CJorvInfo;

class CDebugSettingsPage : public QWidget {
  public:
    CDebugSettingsPage(CJorvInfo &context, QWidget *parent = nullptr);

    // "Save": the edited steps become the active ones and go into the chip's option file.
    void SaveSteps();

  protected:
    // A close request sent to the page saves the steps; closing the sheet does not.
    void closeEvent(QCloseEvent *event) override;

  private:
    QCheckBox *SwitchBox(int id, const char *text, DebugSwitch which);
    void FillStepList();
    void ShowSelectedStep();
    void ResetSteps();
    void UpdateBoardFirmware();
    void ReadRom();
    void WriteRom();

    CJorvInfo &context_;
    QListWidget *steps_;
    QCheckBox *stepBoxes_[kFlowBoxCount] = {};
};
