// The start-up's language choice, single-instance rule and window platform.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/start_up.h"
#include "app/tests/ui_test_support.h"

namespace palmora {
namespace {

TEST(LocaleIdOfName, TheChineseLocalesByName) {
    // An encoding suffix makes no difference, and a name that is not one of the Chinese locales
    // falls back to 0x0409, even German or the plain C locale.
    const std::pair<const char *, uint32_t> cases[] = {
        {"zh_CN", 0x0804}, {"zh_CN.UTF-8", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
        {"en_US", 0x0409}, {"de_DE", 0x0409},       {"C", 0x0409},
    };
    for (const auto &[name, id] : cases) EXPECT_EQ(LocaleIdOfName(name), id) << name;
}

struct MarkerCase {
    std::vector<const char *> markers;
    const char *locale;
    int32_t language;
};

TEST(ChooseLanguage, MarkerFilesOverrideTheLocaleAndTheLastOneWins) {
    // The last two cases show that "last" means a fixed order of checking and not the order in
    // which the files were made: langtw.txt wins over either of the others, also when it was
    // created first.
    const MarkerCase cases[] = {
        {{}, "zh_CN", 2},
        {{}, "zh_HK", 3},
        {{}, "en_GB", 1},
        {{"langen.txt"}, "zh_CN", 1},
        {{"langcn.txt"}, "zh_TW", 2},
        {{"langen.txt", "langtw.txt"}, "en_US", 3},
        {{"langtw.txt", "langcn.txt"}, "en_US", 3},
    };
    for (const auto &c : cases) {
        // A fresh folder for each case keeps the markers of one case from deciding the next.
        test::ScratchFolder folder;
        std::string names;
        for (const char *marker : c.markers) {
            // The marker is an empty file, so its presence alone decides.
            std::ofstream(folder.File(marker)) << "";
            names += std::string(marker) + " ";
        }
        touchtool::CTextTable texts;
        ChooseLanguage(texts, folder.path() + "/", c.locale);
        EXPECT_EQ(texts.Language(), c.language) << names << c.locale;
    }
}

TEST(SingleInstanceLock, OneHolderPerFolder) {
    test::ScratchFolder folder;
    {
        // The inner block ends the first holder's life. Its destructor must give the lock up, or
        // the attempt after the block would fail.
        SingleInstanceLock first;
        ASSERT_TRUE(first.Acquire(folder.path()));
        SingleInstanceLock second;
        // The second attempt comes from the same process, so the lock has to exclude other holders
        // within one process as well as other processes.
        EXPECT_FALSE(second.Acquire(folder.path()));
    }
    SingleInstanceLock again;
    EXPECT_TRUE(again.Acquire(folder.path()));
}

TEST(SingleInstanceLock, ASecondPalmoraSaysSoAndEndsWithoutAWindow) {
    test::ScratchFolder runtime;
    SingleInstanceLock first;
    // The test itself plays the running instance. It holds the lock in the folder that the child
    // process gets as XDG_RUNTIME_DIR, so the child finds it taken.
    ASSERT_TRUE(first.Acquire(runtime.path()));
    const std::string notices = runtime.File("notices.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    env.insert("PALMORA_HOME", QString::fromStdString(test::ShippedDataFolder()));
    env.insert("PALMORA_NOTICES", QString::fromStdString(notices));
    // The locale is fixed because the expected notice is the English text, which would otherwise
    // depend on the machine running the test.
    env.insert("LANG", "en_US.UTF-8");
    env.insert("LC_ALL", "en_US.UTF-8");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess palmora;
    palmora.setProcessEnvironment(env);
    palmora.start(PALMORA_PROGRAM, {});
    ASSERT_TRUE(palmora.waitForFinished(30000));
    EXPECT_EQ(palmora.exitStatus(), QProcess::NormalExit);
    // Finding another instance counts as a regular end, so the exit code is 0 and not an error.
    EXPECT_EQ(palmora.exitCode(), 0);
    EXPECT_EQ(test::ReadFile(notices), "notice\tT_ISEXIST\tPalmora is already running.\n");
}

// The variables that tell Qt's platform, set as given (unset for nullopt) and restored at the end.
class PlatformVariables {
  public:
    PlatformVariables(std::optional<std::string> display, std::optional<std::string> wayland,
                      std::optional<std::string> platform) {
        for (auto [name, value] : {std::pair{"DISPLAY", display}, std::pair{"WAYLAND_DISPLAY", wayland},
                                   std::pair{"QT_QPA_PLATFORM", platform}}) {
            // The old value is copied into a string before the variable is changed, since the
            // pointer from getenv may not survive setenv. A variable that was unset is kept as
            // nullopt, so that it can be unset again instead of being left empty.
            if (const char *old = std::getenv(name))
                kept_.emplace_back(name, old);
            else
                kept_.emplace_back(name, std::nullopt);
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
    }
    ~PlatformVariables() {
        for (const auto &[name, value] : kept_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

  private:
    // The names are string literals, so keeping bare pointers to them is enough, while the values
    // are owned copies.
    std::vector<std::pair<const char *, std::optional<std::string>>> kept_;
};

TEST(HasWindowPlatform, ADisplayOrAPlatformThatNeedsNone) {
    const std::nullopt_t none = std::nullopt;
    // An empty variable counts as unset. xcb needs DISPLAY and the wayland platforms need
    // WAYLAND_DISPLAY, while offscreen and vnc need neither. Options after a colon are ignored,
    // and in a list split by semicolons one usable entry is enough. A -platform argument overrides
    // the variable in both directions, but without a value it changes nothing.
    const struct {
        std::optional<std::string> display, wayland, platform;
        std::vector<std::string> args;
        bool has;
    } cases[] = {
        {none, none, none, {}, false},
        {"", "", none, {}, false},
        {":0", none, none, {}, true},
        {none, "wayland-0", none, {}, true},
        {none, none, "offscreen", {}, true},
        {none, none, "vnc:size=800x600", {}, true},
        {none, none, "xcb", {}, false},
        {":0", none, "xcb", {}, true},
        {":0", none, "wayland", {}, false},
        {none, "wayland-0", "wayland-egl", {}, true},
        {none, none, "xcb;wayland", {}, false},
        {none, none, "xcb;offscreen", {}, true},
        {none, none, "", {}, false},
        {none, none, "xcb", {"-platform", "offscreen"}, true},
        {none, none, "offscreen", {"-platform", "xcb"}, false},
        {none, none, none, {"-platform"}, false},
    };
    for (const auto &c : cases) {
        // The object lives for one pass of the loop, so the environment is restored before the
        // next case saves and sets it again.
        PlatformVariables set(c.display, c.wayland, c.platform);
        std::vector<std::string> args = {"Palmora"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char *> argv;
        // The pointers lead into the strings of args, so that vector must be complete by now. A
        // later insertion could move the strings and leave argv dangling.
        for (std::string &arg : args) argv.push_back(arg.data());
        EXPECT_EQ(HasWindowPlatform(static_cast<int>(argv.size()), argv.data()), c.has)
            << c.display.value_or("-") << " " << c.wayland.value_or("-") << " " << c.platform.value_or("-") << " "
            << args.size();
    }
}

// Without a display, and with one that is named but does not answer (a stale DISPLAY, a Wayland
// socket that is not there, a platform Qt does not have), Palmora says so in one line and exits 1
// instead of Qt's abort; the line names Qt's reason where Qt gave one.
TEST(HasWindowPlatform, PalmoraWithoutADisplaySaysSoAndEnds) {
    // A null variable means that none is set. A null reason expects the bare message, while an
    // empty one expects a reason in brackets without fixing its wording.
    const struct {
        const char *variable, *value, *reason;
    } cases[] = {
        {nullptr, nullptr, nullptr},
        {"DISPLAY", ":9876", "could not connect to display :9876"},
        {"WAYLAND_DISPLAY", "nowhere", ""},
        {"QT_QPA_PLATFORM", "bogus", "bogus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "none");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child inherits the test's environment, so each variable that could point to a
        // display or platform is removed before the case's own is added.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
        if (c.variable) env.insert(c.variable, c.value);
        env.insert("PALMORA_HOME", QString::fromStdString(test::ShippedDataFolder()));
        QProcess palmora;
        palmora.setProcessEnvironment(env);
        palmora.start(PALMORA_PROGRAM, {});
        ASSERT_TRUE(palmora.waitForFinished(30000));
        EXPECT_EQ(palmora.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(palmora.exitCode(), kExitNoDisplay);
        const std::string error = palmora.readAllStandardError().toStdString();
        if (!c.reason) {
            EXPECT_EQ(error, std::string(kNoDisplayMessage) + "\n");
        } else {
            // Searching backwards from position 0 can match at the very start alone, so this tests
            // for a prefix.
            EXPECT_EQ(error.rfind(std::string(kNoDisplayMessage) + " (", 0), 0u) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // Exactly one line break, checked below to be the last character, means that the
            // message and its reason form a single line.
            EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
            EXPECT_EQ(error.back(), '\n') << error;
        }
        EXPECT_TRUE(palmora.readAllStandardOutput().isEmpty());
    }
}

} // namespace
} // namespace palmora
