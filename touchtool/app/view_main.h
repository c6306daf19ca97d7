// The main view: hosts the step pages, shows the top one of its page stack scaled to the view's
// size and sets the main window's title; with no page shown, a background picture and two start
// buttons.
#pragma once
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <vector>

#include "app/draw_support.h"

namespace palmora {

class CPannelBase;

// Control ids of the start buttons.
constexpr int kStartButtonId = 2000;
constexpr int kOpenProjectButtonId = 2001;
// The background picture of the empty view.
constexpr int kBackgroundImageId = 182;

// Where the two start buttons stand in a view of width × height.
struct StartButtonRects {
    Rect start;
    Rect openProject;
};
StartButtonRects LayoutStartButtons(int width, int height);

class CViewMain : public QWidget {
  public:
    struct Actions {
        std::function<void()> start;       // the start button
        std::function<void()> openProject; // the open-project button
    };
    // `versionText` ends every title; `actions` are the start buttons' commands.
    CViewMain(QWidget *parent, QString versionText, Actions actions);

    // Makes the page the one on display.
    void ShowPage(CPannelBase *page);
    // Takes the page off the stack; the page below it (if any) shows.
    void RemovePage(CPannelBase *page);
    // Lays out every page on the stack and shows the top one, or the start buttons.
    void Relayout();
    void HideStartButtons();

    const std::vector<CPannelBase *> &Stack() const { return stack_; }
    QPushButton &StartButton() { return start_; }
    QPushButton &OpenProjectButton() { return openProject_; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void SetTitle(const QString &title);

    QString versionText_;
    QRect clientRect_;
    std::vector<CPannelBase *> stack_;
    QPushButton start_;
    QPushButton openProject_;
};

} // namespace palmora
