// The dialog library's loader: headless choices from the environment, a missing or unfit library
// named in the notice, and a fit one's table.
#include <gtest/gtest.h>

#include <cstdlib>

#include "context/ui_link.h"
#include "tool_runner.h"

namespace {

// Sets the three window-system variables and RQ36_UI for one test, restoring nothing: every test
// runs in its own process.
void SetEnvironment(const char *qpa, const char *display, const char *ui) {
    // A null value removes the variable, which differs from setting it to an empty string; the
    // table below has a row for each.
    auto set = [](const char *name, const char *value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    set("QT_QPA_PLATFORM", qpa);
    set("DISPLAY", display);
    set("WAYLAND_DISPLAY", nullptr);
    set("RQ36_UI", ui);
}

// A null pointer means the variable is unset, not empty.
struct HeadlessCase {
    const char *qpa, *display, *ui;
    bool wanted;
};

// Either a Qt platform or a display is enough. Empty strings count as neither, "none" overrides
// both, and another RQ36_UI value such as "qt" does not turn the dialogs off.
TEST(UiLink, DialogsWantedOnlyWithAPlatformAndWithoutRq36UiNone) {
    const HeadlessCase cases[] = {
        {nullptr, nullptr, nullptr, false}, {"offscreen", nullptr, nullptr, true},
        {nullptr, ":0", nullptr, true},     {"offscreen", ":0", "none", false},
        {"", "", nullptr, false},           {nullptr, ":0", "qt", true},
    };
    for (const HeadlessCase &c : cases) {
        SetEnvironment(c.qpa, c.display, c.ui);
        EXPECT_EQ(CUiLink::DialogsWanted(), c.wanted) << (c.qpa ? c.qpa : "-") << " " << (c.display ? c.display : "-");
    }
}

// The directory is the one from which LoadsTheTableOnce gets a table, so the null result here
// comes from RQ36_UI=none and not from a failed load.
TEST(UiLink, HeadlessGivesNoTableAndNoNotice) {
    SetEnvironment("offscreen", nullptr, "none");
    CUiLink link(RQ36UI_STUB_DIR);
    // The old text shows that Table empties the notice even when it has nothing to report.
    std::string notice = "old";
    EXPECT_EQ(link.Table(notice), nullptr);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(link.State(), UiState::Headless);
}

// The directory is empty, so the load fails. The second call passes a fresh string and must fill
// it with the same notice, because a caller may see only that later call.
TEST(UiLink, MissingLibraryIsNamedOnEveryCall) {
    SetEnvironment("offscreen", nullptr, nullptr);
    testsupport::TempDir dir;
    CUiLink link(dir.path());
    std::string notice;
    EXPECT_EQ(link.Table(notice), nullptr);
    EXPECT_EQ(link.State(), UiState::Missing);
    EXPECT_NE(notice.find(dir.path() + "/RQ36Ui.so"), std::string::npos) << notice;
    std::string again;
    EXPECT_EQ(link.Table(again), nullptr);
    EXPECT_EQ(again, notice);
}

TEST(UiLink, LoadsTheTableOnce) {
    SetEnvironment("offscreen", nullptr, nullptr);
    // The trailing slash checks that the directory may be given with or without one.
    CUiLink link(std::string(RQ36UI_STUB_DIR) + "/");
    std::string notice;
    const RQ36_UI_TABLE *table = link.Table(notice);
    // The test has to stop on a null table, as the lines below call through it.
    ASSERT_NE(table, nullptr) << notice;
    EXPECT_EQ(notice, "");
    EXPECT_EQ(link.State(), UiState::Loaded);
    // The stub ignores its argument, so null is fine here; the returned constant shows that the
    // call reached the stub through the right slot of the table.
    EXPECT_EQ(table->RunSelectModeDialog(nullptr), kSelectModeSettingsSheet);
    EXPECT_EQ(link.Table(notice), table);
}

// A library that loads but carries an unfit table ends in the same Missing state as an absent
// file, so only the notice tells the two apart.
TEST(UiLink, TableOfAnotherVersionIsRefused) {
    SetEnvironment("offscreen", nullptr, nullptr);
    CUiLink link(RQ36UI_OLD_STUB_DIR);
    std::string notice;
    EXPECT_EQ(link.Table(notice), nullptr);
    EXPECT_EQ(link.State(), UiState::Missing);
    EXPECT_NE(notice.find("another version"), std::string::npos) << notice;
}

} // namespace
