// Select mode, Target Setup and the note box.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "chipdb/ini_file.h"
#include "context/ui_abi.h"
#include "dialogs/small_dialogs.h"
#include "dialogs/tests/dialogs_test_support.h"

namespace {

// Each dialog is built directly, without a modal loop, and its controls are clicked through their
// numeric ids. The outcome is then read from the dialog's accessors, from the variables handed to
// it, or from the project's settings file. Target Setup works on the caller's flags and writes its
// setting at the click, so no OK is needed before checking. Select mode and the note box keep
// their answer in a check box that is read through an accessor.
TEST(SelectMode, ResultFollowsTheCheckedBoxHoweverTheDialogCloses) {
    DialogFixture fx;
    {
        CSelectModeDlg dialog(fx.ctx);
        SaveShot(dialog, "select_mode");
        EXPECT_TRUE(Control<QCheckBox>(dialog, 5189)->isChecked());
        EXPECT_EQ(dialog.Result(), kSelectModeTargetSetup);
        Click(Control<QCheckBox>(dialog, 5190));
        EXPECT_FALSE(Control<QCheckBox>(dialog, 5189)->isChecked());
        // Escape closes the dialog; the checked box still decides.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Result(), kSelectModeSettingsSheet);
    }
    CSelectModeDlg dialog(fx.ctx);
    dialog.show();
    // A click on the checked box leaves it checked: exactly one box is checked.
    Click(Control<QCheckBox>(dialog, 5189));
    EXPECT_TRUE(Control<QCheckBox>(dialog, 5189)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dialog, 5190)->isChecked());
}

// The port and rate handed to the dialog, and the list indexes it must then show; -1 means that
// nothing is selected.
struct SetupCase {
    int port, baud;
    int portIndex, baudIndex;
};

TEST(TargetSetup, ListsSelectThePortAndTheRate) {
    DialogFixture fx;
    // Ports count from 1, so port 1 is index 0 and port 4 is index 3, while 0 and 5 lie outside
    // the list. A rate must match an entry exactly: 9600 is found at index 5, and 9601 selects
    // nothing.
    const SetupCase cases[] = {{1, 115200, 0, 16}, {0, 9600, -1, 5}, {4, 300, 3, 0}, {5, 9601, -1, -1}};
    for (const SetupCase &c : cases) {
        int port = c.port, baud = c.baud, flags = 0x700;
        CTargetSetupDlg dialog(fx.ctx, port, baud, flags);
        EXPECT_EQ(Control<QComboBox>(dialog, 1009)->currentIndex(), c.portIndex) << c.port;
        EXPECT_EQ(Control<QComboBox>(dialog, 1010)->currentIndex(), c.baudIndex) << c.baud;
        EXPECT_FALSE(Control<QComboBox>(dialog, 1009)->isEnabled());
    }
}

TEST(TargetSetup, CacheMemoryReachesTheFlagsAndANewProjectsSettingsFile) {
    DialogFixture fx;
    int port = 1, baud = 115200, flags = 0x700;
    CTargetSetupDlg dialog(fx.ctx, port, baud, flags);
    SaveShot(dialog, "target_setup");
    EXPECT_FALSE(Control<QCheckBox>(dialog, 11012)->isVisible());
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1014)->isVisible());
    // The file must be absent here, so that finding the key after the click proves the click
    // created it.
    ASSERT_FALSE(fx.dir.Exists("proj_.tin"));
    Click(Control<QCheckBox>(dialog, 1013));
    // Cache memory is bit 1 of the flags: 0x700 becomes 0x702, and the second click clears that
    // bit alone.
    EXPECT_EQ(flags, 0x702);
    std::string value;
    EXPECT_TRUE(ReadIniValue(fx.SettingsFile(), "Project Data state", "Cache_MEM", value));
    EXPECT_EQ(value, "1");
    Click(Control<QCheckBox>(dialog, 1013));
    EXPECT_EQ(flags, 0x700);
    // The variable still holds "1" from the first read, so the check passes only if this read
    // brings the new value.
    ReadIniValue(fx.SettingsFile(), "Project Data state", "Cache_MEM", value);
    EXPECT_EQ(value, "0");
}

TEST(NoteBox, CheckBoxShownOnlyWhenAsked) {
    for (int type : {kNoteTypeIceMode, kNoteTypeApplication}) {
        CNoteDlg note("AP Note : ", "1. Use a 6 MHz clock.\n", "Do not show next time", true, type);
        // The type decides the dialog's object name, while the check box and text behave alike for
        // both types.
        EXPECT_EQ(note.objectName(), type == kNoteTypeIceMode ? "dlg15126" : "dlg5002");
        if (type == kNoteTypeApplication) SaveShot(note, "note_box");
        note.show();
        auto *check = Control<QCheckBox>(note, 5034);
        EXPECT_TRUE(check->isVisible());
        EXPECT_FALSE(note.Checked());
        Click(check);
        EXPECT_TRUE(note.Checked());
        EXPECT_EQ(Control<QLabel>(note, 5035)->text(), "1. Use a 6 MHz clock.\n");
    }
    CNoteDlg bare("IData Note : ", "text", "Do not show next time", false, kNoteTypeInternalRam);
    bare.show();
    auto *check = Control<QCheckBox>(bare, 5034);
    EXPECT_FALSE(check->isVisible());
    EXPECT_FALSE(check->isEnabled());
    // When the box is not asked for, a single space replaces the caption passed in, besides the
    // control being hidden and disabled.
    EXPECT_EQ(check->text(), " ");
}

} // namespace
