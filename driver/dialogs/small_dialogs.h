// The small driver dialogs: select mode, Target Setup and the note box.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>

class CJorvInfo;
enum class ProjectKey : uint8_t;

// "Debug Dlg" or "Config Word Dlg": exactly one is checked; closing the dialog any way gives the
// checked box's value.
class CSelectModeDlg : public QDialog {
  public:
    CSelectModeDlg(const CJorvInfo &context, QWidget *parent = nullptr);
    int Result() const;

  private:
    QCheckBox *debug_, *configWord_;
};

// The host's communication and cache options on the target options record's three words.
class CTargetSetupDlg : public QDialog {
  public:
    CTargetSetupDlg(CJorvInfo &context, int &port, int &baud, int &flags, QWidget *parent = nullptr);

  private:
    void CacheClicked(int bit, ProjectKey key, bool checked);
    CJorvInfo &context_;
    int &port_, &baud_, &flags_;
};

// The baud rates of the Target Setup dialog, in list order.
constexpr int kTargetBaudRates[] = {300,   600,   1200,  2400,  4800,  9600,  10473, 11520, 12800,
                                    14400, 16457, 19200, 23040, 28800, 38400, 57600, 115200};
constexpr int kTargetPortCount = 4;

// The note box: a message, OK, and an optional "do not show" check box.
class CNoteDlg : public QDialog {
  public:
    CNoteDlg(const QString &title, const QString &message, const QString &checkText, bool showCheck, int type,
             QWidget *parent = nullptr);
    bool Checked() const { return check_->isChecked(); }

  private:
    QCheckBox *check_;
};
