/*
 * Gives the dialog tests a loaded driver context, automatic answers to message boxes, screenshots
 * and mouse clicks. A modal box holds up the test that opened it, but its event loop still fires
 * the answerer's timer, so Poll can record the text and press a button from there. A BoxAnswerer
 * therefore has to exist before the code that may open a box runs.
 */
#include "dialogs/tests/dialogs_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdlib>

DialogFixture::DialogFixture(const std::string &chip) {
    std::string error;
    EXPECT_EQ(ctx.LoadDriverFolder(DataDriverFolder(), error), LoadStatus::Loaded) << error;
    EXPECT_EQ(ctx.LoadChip(chip, error), LoadStatus::Loaded) << error;
    ctx.Project().m_strProjectBase = dir.File("proj");
    ctx.Files().projectFolder = dir.path() + "/";
    ctx.Project().m_strIdeProject = dir.File("proj");
    ctx.Project().m_strIdeProjectName = "proj.lmproj";
}

BoxAnswerer::BoxAnswerer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(20);
}

void BoxAnswerer::Poll() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->isVisible()) continue;
        texts.push_back(box->text().toStdString());
        QAbstractButton *button = box->defaultButton();
        if (!answers_.empty()) {
            // An armed answer is used up even when the box has no such button; the box then gets
            // its first button, as does one without a default.
            button = box->button(answers_.front());
            answers_.erase(answers_.begin());
        }
        if (!button) button = box->buttons().value(0);
        button->click();
    }
}

void SaveShot(QWidget &widget, const std::string &name) {
    widget.show();
    QApplication::processEvents();
    QImage image = widget.grab().toImage();
    QSet<QRgb> colours;
    // Samples every third pixel both ways and stops at the fifth colour, which is enough to pass.
    for (int y = 0; y < image.height() && colours.size() <= 4; y += 3)
        for (int x = 0; x < image.width() && colours.size() <= 4; x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4) << name << " is blank";
    const char *folder = std::getenv("RQ36UI_SHOTS");
    // Without the variable the blank check has still run; only the saving is skipped.
    if (!folder || !*folder) return;
    QDir().mkpath(folder);
    image.save(QString("%1/%2.png").arg(folder, QString::fromStdString(name)));
}

void Click(QWidget *button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
