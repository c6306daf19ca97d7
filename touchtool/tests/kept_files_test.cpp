// Where the files a run changes (the package list, the window settings) are kept: in the program
// folder where it takes new files, else in the user's data folder, and read from there once they
// are there. A folder is read-only only for a user other than root, so as root each case runs in a
// child process as the user nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/files.h"
#include "tests/test_support.h"

namespace touchtool {
namespace {

constexpr uid_t kNobody = 65534;
constexpr const char *kKept = "data/~.setting";

// Runs `check` as a user who is not root, in a child when this process is root; true when it held.
bool HoldsForAnOrdinaryUser(const std::function<bool()> &check) {
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

enum class Where { kProgramFolder, kUserFolder, kNowhere };

struct KeptCase {
    const char *name;
    bool programFolderWritable;
    bool userHasAFolder;
    bool keptFileThere;
    Where written;
    Where read;
};

class KeptFiles : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptFiles, GoWhereTheUserCanWriteAndAreReadFromThere) {
    const KeptCase &c = GetParam();
    test::TempFolder work;
    const std::string app = work / "program", user = work / "user";
    test::WriteFile(JoinPath(app, kKept), "shipped");
    if (c.keptFileThere) test::WriteFile(JoinPath(JoinPath(user, kUserFilesFolder), "~.setting"), "kept");
    // The test's folders are written by this process; the ordinary user may read them all and
    // write only into a writable program folder.
    ::chmod(work.path().c_str(), 0755);
    ::chmod(JoinPath(app, "data").c_str(), c.programFolderWritable ? 0777 : 0755);

    auto place = [&](Where where) {
        switch (where) {
        case Where::kProgramFolder: return JoinPath(app, kKept);
        case Where::kUserFolder: return JoinPath(JoinPath(user, kUserFilesFolder), "~.setting");
        case Where::kNowhere: return std::string();
        }
        return std::string("?");
    };
    const std::string written = place(c.written), read = place(c.read);
    EXPECT_TRUE(HoldsForAnOrdinaryUser([&] {
        ::unsetenv("HOME");
        if (c.userHasAFolder)
            ::setenv("XDG_DATA_HOME", user.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        return KeptFilePath(app, kKept) == written && ReadFilePath(app, kKept) == read;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptFiles,
    ::testing::Values(KeptCase{"WritableInstall", true, true, true, Where::kProgramFolder, Where::kProgramFolder},
                      KeptCase{"ReadOnlyInstallFirstRun", false, true, false, Where::kUserFolder,
                               Where::kProgramFolder},
                      KeptCase{"ReadOnlyInstallLaterRuns", false, true, true, Where::kUserFolder, Where::kUserFolder},
                      KeptCase{"ReadOnlyInstallNoHome", false, false, false, Where::kNowhere, Where::kProgramFolder}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace touchtool
