// The settings sheet's small pages: insert code, page lock, version and LCD.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdint>

class CJorvInfo;
enum class ProjectKey : uint8_t;

// A byte pattern written into the code image whenever a HEX image is loaded.
class CInsertCodePage : public QWidget {
  public:
    CInsertCodePage(CJorvInfo &context, QWidget *parent = nullptr);

  private:
    CJorvInfo &context_;
    QCheckBox *enable_;
    QLineEdit *address_, *length_, *data_;
};

// One of the two page-lock modes of the chip's flash.
class CPageLockPage : public QWidget {
  public:
    CPageLockPage(CJorvInfo &context, QWidget *parent = nullptr);

  private:
    void Choose(bool end4K);
    CJorvInfo &context_;
    QCheckBox *end4K_, *mode12K_;
};

// The driver and board firmware versions; the board's firmware update.
class CVersionPage : public QWidget {
  public:
    CVersionPage(CJorvInfo &context, QWidget *parent = nullptr);

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    void ReadFirmwareVersion();
    void UpdateFirmware();
    CJorvInfo &context_;
    QLabel *firmware_;
};

// The project's LCD settings.
class CLcdPage : public QWidget {
  public:
    CLcdPage(CJorvInfo &context, QWidget *parent = nullptr);

  private:
    void Browse(QLineEdit *edit, ProjectKey key, const QString &filter);
    void EditLcdFile();
    CJorvInfo &context_;
    QLineEdit *lcdFile_, *patFile_, *timer_;
    QCheckBox *show_;
};
