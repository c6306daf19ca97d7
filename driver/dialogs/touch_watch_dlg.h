// The touch-key watch, the first view of the debugger's peripheral menu: where the firmware keeps
// its touch-key values, how many and how wide; OK checks them, keeps them in the project settings
// file and starts the touch-key monitor. Modeless, in the host's event loop.
#pragma once
#include <QDialog>
#include <QLineEdit>

#include "dialogs/core/touch_watch.h"

class CJorvInfo;
struct UI_VIEW_RECORD;

class CTouchWatchDlg : public QDialog {
  public:
    CTouchWatchDlg(CJorvInfo &context, UI_VIEW_RECORD &record, QWidget *parent = nullptr);
    void accept() override;
    void reject() override;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void ShowFields();
    CJorvInfo &context_;
    UI_VIEW_RECORD *record_; // null once the window is closed (the object dies later)
    TOUCH_WATCH_FIELDS fields_;
    QLineEdit *name_, *channels_, *bits_, *value_;
};

// Opens the watch when it is closed, closes it when open; true when open afterwards.
bool ToggleTouchWatch(CJorvInfo &context, UI_VIEW_RECORD &record);
