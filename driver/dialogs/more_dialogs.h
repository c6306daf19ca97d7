// The picture message dialog, the ParserTinXml dialog and the modeless XRAM view.
#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTableWidget>

class CJorvInfo;
struct UI_VIEW_RECORD;

// A picture fitted to its frame with its aspect kept, a message and an edit text.
class CPictureMsgDlg : public QDialog {
  public:
    CPictureMsgDlg(const QString &picturePath, const QString &message, const QString &editText,
                   QWidget *parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void FitPicture();
    QPixmap picture_;
    QLabel *frame_;
};

// Writes the driver context's download flow into a chip file.
class CParserTinXmlDlg : public QDialog {
  public:
    CParserTinXmlDlg(CJorvInfo &context, QWidget *parent = nullptr);

  private:
    void Browse();
    void Save();
    CJorvInfo &context_;
    QLineEdit *destination_;
    QRadioButton *saveFile_, *saveFolder_;
};

// The extra XRAM ranges of the chip read from the board, 16 bytes a row.
class CXramView : public QDialog {
  public:
    CXramView(CJorvInfo &context, UI_VIEW_RECORD &record, QWidget *parent = nullptr);
    void Refresh();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;

  private:
    CJorvInfo &context_;
    UI_VIEW_RECORD *record_; // null once the window is closed (the object dies later)
    QTableWidget *list_;
};

// Opens the XRAM view when it is closed, closes it when open; true when open afterwards.
bool ToggleXramView(CJorvInfo &context, UI_VIEW_RECORD &record);
