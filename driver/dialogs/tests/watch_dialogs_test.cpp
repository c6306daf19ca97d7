// The touch-key watch and the emulator test panel offscreen: what their fields take and refuse as
// a user types, the watch's opening, closing and place, and the panel's page in the sheet.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "context/ui_abi.h"
#include "dialogs/ice_test_page.h"
#include "dialogs/more_dialogs.h"
#include "dialogs/setting_sheet.h"
#include "dialogs/tests/dialogs_test_support.h"
#include "dialogs/touch_watch_dlg.h"

namespace {

// Types into the field as a user does: the whole text selected, then the keys.
void Type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST(TouchWatchDialog, FieldsRefuseWhatTheyCannotHoldAndOkKeepsARefusedWatchOpen) {
    DialogFixture fx;
    void *active = nullptr, *hostWindow = nullptr;
    UI_VIEW_RECORD record{nullptr, -1, -1, -1, -1, &active, &hostWindow};
    ASSERT_TRUE(ToggleTouchWatch(fx.ctx, record));
    auto *dialog = static_cast<CTouchWatchDlg *>(record.window);
    EXPECT_EQ(hostWindow, record.window);
    SaveShot(*dialog, "touch_watch");
    auto *name = Control<QLineEdit>(*dialog, 39502);
    auto *channels = Control<QLineEdit>(*dialog, 5039);
    auto *bits = Control<QLineEdit>(*dialog, 5040);
    EXPECT_EQ(Control<QLineEdit>(*dialog, 5045)->text(), ""); // no settings file
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_EQ(active, dialog); // the host's active-window slot
    Type(channels, "1g");
    EXPECT_EQ(channels->text(), "1"); // "g" is no hex digit
    Type(name, QString(255, 'a'));
    QTest::keyClicks(name, "b");
    EXPECT_EQ(name->text().size(), 255); // the 256th byte is refused
    Type(name, "I:0x100");
    Type(bits, "9");
    Control<QPushButton>(*dialog, 1)->click();
    EXPECT_EQ(name->text(), "Find error! ");
    ASSERT_EQ(record.window, dialog); // still open
    // The notice empties itself when the field takes the focus.
    channels->setFocus();
    name->setFocus();
    EXPECT_EQ(name->text(), "");
    Type(name, "i:0x20");
    Control<QPushButton>(*dialog, 1)->click();
    EXPECT_EQ(bits->text(), "8");
    EXPECT_FALSE(fx.dir.Exists("proj_.tin")); // refusals change no file
    // Cancel closes it and keeps its place for the next opening.
    dialog->move(30, 40);
    const QPoint placed = dialog->geometry().topLeft();
    QPointer<CTouchWatchDlg> closing = dialog;
    Control<QPushButton>(*dialog, 2)->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull()); // closed and deleted
    EXPECT_EQ(record.window, nullptr);
    EXPECT_EQ(hostWindow, nullptr);
    ASSERT_TRUE(ToggleTouchWatch(fx.ctx, record));
    EXPECT_EQ(static_cast<CTouchWatchDlg *>(record.window)->geometry().topLeft(), placed);
    EXPECT_FALSE(ToggleTouchWatch(fx.ctx, record)); // the menu entry toggles
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(record.window, nullptr);
}

// Both views of the peripheral menu: once the menu entry has closed a view, the record is the
// host's again; what the host keeps there stays while the closed window goes away.
TEST(PeripheralViews, AClosedViewLeavesItsRecordAlone) {
    struct ViewCase {
        const char *name;
        bool (*toggle)(CJorvInfo &, UI_VIEW_RECORD &);
    } cases[] = {{"touch watch", ToggleTouchWatch}, {"XRAM view", ToggleXramView}};
    for (const ViewCase &k : cases) {
        DialogFixture fx;
        void *active = nullptr, *hostWindow = nullptr;
        UI_VIEW_RECORD record{nullptr, -1, -1, -1, -1, &active, &hostWindow};
        ASSERT_TRUE(k.toggle(fx.ctx, record)) << k.name;
        auto *view = static_cast<QWidget *>(record.window);
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view)) << k.name;
        EXPECT_EQ(active, view) << k.name;
        QPointer<QWidget> closing = view;
        EXPECT_FALSE(k.toggle(fx.ctx, record)) << k.name;
        EXPECT_EQ(record.window, nullptr) << k.name;
        EXPECT_EQ(hostWindow, nullptr) << k.name;
        EXPECT_EQ(active, nullptr) << k.name;
        // The host makes another window current and moves the record's place.
        int other = 0;
        active = &other;
        hostWindow = &other;
        record.left = 1;
        // A window system may report the deactivation after the window is gone from the screen
        // (X11's focus-out follows the unmap), while the closed object still lives.
        ASSERT_FALSE(closing.isNull()) << k.name;
        QEvent late(QEvent::ActivationChange);
        QApplication::sendEvent(closing, &late);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closing.isNull()) << k.name;
        EXPECT_EQ(active, &other) << k.name;
        EXPECT_EQ(hostWindow, &other) << k.name;
        EXPECT_EQ(record.left, 1) << k.name;
        EXPECT_EQ(record.window, nullptr) << k.name;
    }
}

TEST(IceTestPage, TheSheetShowsItUnderDebug3AndInfoRomFillsTheChipId) {
    DialogFixture fx;
    fx.ctx.Folder().m_bShowDbgDlg = true;
    BoxAnswerer boxes;
    CSettingSheet sheet(fx.ctx);
    QTabWidget *tabs = sheet.Tabs();
    ASSERT_EQ(tabs->tabText(tabs->count() - 1).toStdString(), "Debug3");
    tabs->setCurrentIndex(tabs->count() - 1);
    EXPECT_EQ(sheet.windowTitle().toStdString(), "Debug 2");
    SaveShot(sheet, "page_ice_test");
    QWidget &page = *sheet.Page(SheetSlot::Debug3);
    Click(Control<QCheckBox>(page, 5174));
    char id[16];
    const uint32_t chipId = fx.ctx.Selection().chip->unCHIP_ID;
    std::snprintf(id, sizeof id, "%02X %02X %02X", chipId >> 16 & 0xFF, chipId >> 8 & 0xFF, chipId & 0xFF);
    EXPECT_EQ(Control<QLineEdit>(page, 5089)->text().toStdString(), id);
    // Without a board a button says so and sends nothing.
    Control<QPushButton>(page, 5161)->click();
    EXPECT_EQ(Control<QLineEdit>(page, 5166)->text(), "No emulator board");
}

} // namespace
