// The balloon hint window: explains the control under the mouse after a short delay, its tail
// pointing at the cursor; it hides when the mouse moves on or a button is pressed.
#pragma once
#include <QEvent>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <map>

namespace palmora {

// The balloon's body size for a text of `textSize` (and an icon), and the window size with its
// tail.
struct BalloonSize {
    int width, height; // the rounded body
    QSize window;      // body and tail
};
BalloonSize MeasureBalloon(QSize textSize, QSize iconSize);

class CHintWnd : public QWidget {
  public:
    explicit CHintWnd(QWidget *parent);

    // Enters or replaces the hint of a control.
    void AddTool(QWidget *control, const QString &text, const QPixmap &icon = {});
    // Watches the mouse over the page and its controls (the relay of every message).
    void Watch(QWidget *page);
    // A mouse event at the global point over `under` (the widget under the cursor, or null).
    void RelayEvent(QEvent::Type type, QPoint globalPoint, QWidget *under);
    void SetIcon(const QPixmap &icon);
    // Shows the text after the delay, pointing at `anchor`.
    void Show(const QString &text, QPoint anchor);

    const QString &HintText() const { return text_; }
    // The hint texts of every control (what the walk checks for ids and placeholders).
    QStringList ToolTexts() const;
    static constexpr int kShowDelayMs = 500;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    struct Entry {
        QString text;
        QPixmap icon;
    };
    void Appear();
    QPainterPath Balloon() const;

    QPoint anchor_{-1, -1};
    QString text_;
    QPixmap icon_;
    std::map<const QWidget *, Entry> tools_;
    QTimer showTimer_;  // the delay before the hint shows
    QTimer leaveTimer_; // hides the hint once the cursor left its point
};

} // namespace palmora
