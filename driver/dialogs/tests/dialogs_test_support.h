// Helpers of the dialog tests: a driver context over data/driver with its project in a temporary
// folder, the answering of message boxes, and screenshots.
#pragma once
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "tests/driver_test_support.h"

// A driver context on a chip of data/driver whose project "<temp>/proj" has no settings file yet.
struct DialogFixture {
    explicit DialogFixture(const std::string &chip = "RQ36KA1100");
    std::string SettingsFile() const { return dir.File("proj_.tin"); }
    testsupport::TempDir dir;
    ContextFixture f;
    CJorvInfo &ctx = f.ctx;
};

// Answers every message box that opens while it lives: the armed answers in order, then the
// default button; records each box's text.
class BoxAnswerer {
  public:
    BoxAnswerer();
    void Arm(QMessageBox::StandardButton answer) { answers_.push_back(answer); }
    std::vector<std::string> texts;

  private:
    void Poll();
    QTimer timer_;
    std::vector<QMessageBox::StandardButton> answers_;
};

// Saves the widget as "<RQ36UI_SHOTS>/<name>.png" and checks that the picture is not blank (more
// than a few colours).
void SaveShot(QWidget &widget, const std::string &name);

// Clicks a button or check box the way a user does: on its left end, where a check box's mark is.
void Click(QWidget *button);

// The child control of that object name (its dialog id), searched in visible pages first.
template <typename W> W *Control(QWidget &parent, int id) {
    const QString name = QString::number(id);
    for (W *w : parent.findChildren<W *>(name))
        if (w->isVisibleTo(&parent)) return w;
    return parent.findChild<W *>(name);
}
