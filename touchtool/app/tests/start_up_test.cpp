// The start-up's language choice and single-instance rule.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fstream>

#include "app/start_up.h"
#include "app/tests/ui_test_support.h"

namespace palmora {
namespace {

TEST(LocaleIdOfName, TheChineseLocalesByName) {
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
        test::ScratchFolder folder;
        std::string names;
        for (const char *marker : c.markers) {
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
        SingleInstanceLock first;
        ASSERT_TRUE(first.Acquire(folder.path()));
        SingleInstanceLock second;
        EXPECT_FALSE(second.Acquire(folder.path()));
    }
    SingleInstanceLock again;
    EXPECT_TRUE(again.Acquire(folder.path()));
}

TEST(SingleInstanceLock, ASecondPalmoraSaysSoAndEndsWithoutAWindow) {
    test::ScratchFolder runtime;
    SingleInstanceLock first;
    ASSERT_TRUE(first.Acquire(runtime.path()));
    const std::string notices = runtime.File("notices.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    env.insert("PALMORA_HOME", QString::fromStdString(test::ShippedDataFolder()));
    env.insert("PALMORA_NOTICES", QString::fromStdString(notices));
    env.insert("LANG", "en_US.UTF-8");
    env.insert("LC_ALL", "en_US.UTF-8");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess palmora;
    palmora.setProcessEnvironment(env);
    palmora.start(PALMORA_PROGRAM, {});
    ASSERT_TRUE(palmora.waitForFinished(30000));
    EXPECT_EQ(palmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(palmora.exitCode(), 0);
    EXPECT_EQ(test::ReadFile(notices), "notice\tT_ISEXIST\tPalmora is already running.\n");
}

} // namespace
} // namespace palmora
