// The settings sheet's Debug 2 page ("Debug2"): a bare HEX download, chip-ID writing and reading,
// the debugger's read-back skip switches, and the test-image generator with its burn-file
// conversion.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "dialogs/core/debug_pages.h"

class CJorvInfo;

class CDebug2Page : public QWidget {
  public:
    CDebug2Page(CJorvInfo &context, QWidget *parent = nullptr);

    // The page rectangle's edges, shown by "Pos".
    void SetPosText(int left, int top, int right, int bottom);

  protected:
    // Whenever the page is shown the configuration values follow the general page again.
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    QCheckBox *SwitchBox(int id, const char *text, DebugSwitch which);
    void ApplySetConfigWord();
    void ChooseFill(QCheckBox *chosen);
    void DownloadHex();
    void WriteId();
    void ReadId();
    void CreateJorvHex();
    void Hex2Jorv();
    void ReadJorv();
    bool EndBoardSession();
    void UpdatePos();

    CJorvInfo &context_;
    QString posText_;
    QLineEdit *hexPath_, *chipId_, *codeEnd_, *config1_, *config2_;
    QCheckBox *eraseFlash_, *random_, *full0xFF_, *full0_, *setConfigWord_;
    QPushButton *writeId_, *readId_;
    QPlainTextEdit *idDump_;
    QLabel *pos_;
};
