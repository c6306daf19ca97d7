// RQ36Ui.so as the driver loads it: its table through the driver's loader, each entry run modally
// and answered the way a user would.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "chipdb/ini_file.h"
#include "context/ui_link.h"
#include "dialogs/tests/dialogs_test_support.h"

namespace {

// Runs `act` on the modal dialog once it is open.
void WhenModal(std::function<void(QWidget &)> act) {
    // The timer is on the heap because this function returns before the dialog opens; it deletes
    // itself after its one use.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget *modal = QApplication::activeModalWidget();
        // Message boxes are modal too, but they are left to BoxAnswerer.
        if (!modal || qobject_cast<QMessageBox *>(modal)) return;
        // Stopped before `act` runs: a click in `act` may start another event loop, in which the
        // timer would fire again.
        timer->stop();
        timer->deleteLater();
        act(*modal);
    });
    timer->start(20);
}

const RQ36_UI_TABLE &Table() {
    // Static, so the tests share one loaded module and the returned reference stays valid between
    // them.
    static CUiLink link(QFileInfo(RQ36UI_MODULE).absolutePath().toStdString());
    std::string notice;
    const RQ36_UI_TABLE *table = link.Table(notice);
    EXPECT_EQ(notice, "");
    // EXPECT does not stop the test, and there is no table to refer to, so the run ends here.
    if (!table) std::abort();
    return *table;
}

TEST(UiModule, MessageBoxAndQuestionAreTheHostSinksDialogs) {
    BoxAnswerer boxes;
    // One answer for three boxes: the first gets No, the others fall back to their default button.
    boxes.Arm(QMessageBox::No);
    EXPECT_EQ(Table().AskYesNo("Erase the flash?"), 0);
    Table().ShowMessage("Download done.");
    EXPECT_EQ(Table().AskYesNo("Erase the flash?"), 1); // the default button
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[0], "Erase the flash?");
    EXPECT_EQ(boxes.texts[1], "Download done.");
}

TEST(UiModule, SelectModeClosedByEscapeOpensTheCheckedChoice) {
    DialogFixture fx;
    // Armed first, because the call below does not return until the dialog closes.
    WhenModal([](QWidget &dialog) {
        Click(Control<QCheckBox>(dialog, 5190));
        // Escape carries no choice of its own, so the result must come from the box checked before
        // it.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(Table().RunSelectModeDialog(&fx.ctx), kSelectModeSettingsSheet);
}

TEST(UiModule, NoteBoxReportsItsCheckBox) {
    WhenModal([](QWidget &note) {
        Click(Control<QCheckBox>(note, 5034));
        // Id 1 is the button that accepts; the cancel test below uses 2.
        Click(Control<QPushButton>(note, 1));
    });
    EXPECT_EQ(Table().ShowNoteDialog("AP Note : ", "1. text\n", "Do not show next time", 1, kNoteTypeApplication), 1);
}

TEST(UiModule, SheetOkStoresTheConfigurationBytesInANewProject) {
    DialogFixture fx;
    BoxAnswerer boxes;
    WhenModal([](QWidget &sheet) { Click(Control<QPushButton>(sheet, 1)); });
    EXPECT_EQ(Table().RunSettingsSheet(&fx.ctx), kDialogOk);
    const IC_INFO &chip = *fx.ctx.Selection().chip;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02X %02X %02X ", chip.byCfg[0], chip.byCfg[1], chip.byCfg[2]);
    std::string value;
    EXPECT_TRUE(ReadIniValue(fx.SettingsFile(), "Project Data state", "SYSCFG", value));
    EXPECT_EQ(value + " ", expected); // the reader drops the trailing blank
}

TEST(UiModule, TargetSetupCancelKeepsTheResultButNotTheHostText) {
    DialogFixture fx;
    int port = 2, baud = 9600, flags = 0x700;
    WhenModal([](QWidget &dialog) { Click(Control<QPushButton>(dialog, 2)); });
    EXPECT_EQ(Table().RunTargetSetupDialog(&fx.ctx, &port, &baud, &flags), kDialogCancel);
    // The numbers go in and out through the pointers, and after Cancel port and baud hold what was
    // passed in.
    EXPECT_EQ(port, 2);
    EXPECT_EQ(baud, 9600);
}

} // namespace
