// The registry key file, the shared-memory blocks and the file utilities.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "chipdb/file_utils.h"
#include "chipdb/registry.h"
#include "chipdb/shared_state.h"
#include "tool_runner.h"

namespace {

using testsupport::TempDir;

// Sets an environment variable for the scope of a test.
class ScopedEnv {
  public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid afterwards. had_ tells a variable that was unset from one that was
    // set but empty.
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again, not left behind as an empty one.
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests here pass string
    // literals.
    const char *name_;
    bool had_ = false;
    std::string old_;
};

TEST(FileUtils, NumbersAfterKeys) {
    struct Case {
        const char *text, *key;
        int expected;
    } cases[] = {
        {"Current Version = V12 build 3", "Current Version", 12},
        {"Current Version 12", "Current Version", 0},
        {"Version = 7", "Current Version", 0},
        {"x Current Version=004", "Current Version", 4},
    };
    // The key may stand anywhere in the text but needs an equals sign after it. Letters before the
    // digits are skipped, so V12 gives 12, and leading zeros do not make the number octal-looking
    // or invalid: 004 gives 4. A missing key or sign gives 0.
    for (const Case &c : cases) EXPECT_EQ(ReadNumberAfterKey(c.text, c.key), c.expected) << c.text;
}

TEST(FileUtils, AppCheckVersion) {
    TempDir dir;
    // With no appCheck file in the folder the version is 0, not an error.
    EXPECT_EQ(ReadAppCheckVersion(dir.path()), 0);
    dir.Write("appCheck", "Current Version = 5\r\nCurrent Version = 9\r\n");
    // The first matching line wins: 5, not the later 9.
    EXPECT_EQ(ReadAppCheckVersion(dir.path()), 5);
    EXPECT_EQ(ReadAppCheckVersion(dir.path() + "/"), 5);
}

TEST(FileUtils, PathsAndTexts) {
    EXPECT_EQ(GetFolderOfPath("C:\\proj\\a.lmproj"), "C:\\proj\\");
    EXPECT_EQ(GetFolderOfPath("/p/q/a.hex"), "/p/q/");
    EXPECT_EQ(GetFileTitleOfPath("/p/q/demo.hex", false), "demo");
    EXPECT_EQ(GetFileTitleOfPath("/p/q/demo.hex", true), "demo.hex");
    std::string text = "ab";
    PadWithSpaces(text, 5);
    EXPECT_EQ(text, "ab   ");
    // A text already longer than the width stays whole; padding never shortens it.
    PadWithSpaces(text, 2);
    EXPECT_EQ(text, "ab   ");
    std::vector<std::string> pieces = {"old"};
    // Each character of the last argument separates on its own, so "b c" splits at the space.
    // Empty pieces between separators are dropped, and the earlier content "old" is replaced, not
    // added to.
    SplitToStringArray(pieces, ",a,,b c,", ", ");
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(FileUtils, TemporaryNamesAreCreated) {
    TempDir dir;
    // Points temporary names into the test's own folder, so whatever is created goes there and not
    // into the system's.
    ScopedEnv tmp("TMPDIR", dir.path());
    std::string file = MakeTempFileName();
    std::string folder = MakeTempFolder();
    struct stat st;
    // The name comes back with its file already created, open to its owner alone, which leaves no
    // gap in which another process could take the name.
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(MakeTempFolder(), folder);
}

TEST(FileUtils, DeleteFolderTreeRefusesRootsAndKeepsLinkTargets) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("keep").c_str(), 0700), 0);
    dir.Write("keep/precious", "x");
    ASSERT_EQ(::mkdir(dir.File("tree").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("tree/sub").c_str(), 0700), 0);
    dir.Write("tree/sub/f", "y");
    // The link inside the tree points at a folder outside it. Deleting must remove the link itself
    // and not follow it, or keep/precious would be lost.
    ASSERT_EQ(::symlink(dir.File("keep").c_str(), dir.File("tree/link").c_str()), 0);
    // With false the folder is emptied but stays; the call with true below removes the folder too.
    EXPECT_TRUE(DeleteFolderTree(dir.File("tree"), false));
    EXPECT_TRUE(dir.Exists("tree"));
    EXPECT_FALSE(dir.Exists("tree/sub"));
    EXPECT_TRUE(dir.Exists("keep/precious"));
    EXPECT_TRUE(DeleteFolderTree(dir.File("tree"), true));
    EXPECT_FALSE(dir.Exists("tree"));
    EXPECT_FALSE(DeleteFolderTree("", true));
    EXPECT_FALSE(DeleteFolderTree("/", true));
    // The home folder is redirected to keep, so the refusal can be tried without risk to the real
    // one. The trailing slash checks that another spelling of the same path is refused as well.
    ScopedEnv home("HOME", dir.File("keep"));
    EXPECT_FALSE(DeleteFolderTree(dir.File("keep") + "/", true));
    EXPECT_TRUE(dir.Exists("keep/precious"));
}

TEST(Registry, KeyFileUnderTheConfigFolder) {
    TempDir dir;
    // The key's file is made under XDG_CONFIG_HOME, so the test does not touch the user's own
    // configuration.
    ScopedEnv config("XDG_CONFIG_HOME", dir.path());
    CRegistry key;
    EXPECT_TRUE(key.Create(kDriverRegistryKey));
    EXPECT_TRUE(key.IsOpen());
    EXPECT_TRUE(dir.Exists("Calvane/Zelkor_RQ36Dll"));
    EXPECT_TRUE(key.Create(kDriverRegistryKey)); // opened again: replaces the handle
    key.Close();
    EXPECT_FALSE(key.IsOpen());
}

TEST(SharedState, SecondInstanceOpensTheBlockAndOverwritesThePaths) {
    // The process number in the suffix keeps test processes that run at the same time from sharing
    // a block.
    const std::string suffix = ".test" + std::to_string(::getpid());
    // Linux shows POSIX shared memory as files under /dev/shm, which lets stat and access look at
    // the block from outside the class.
    const std::string shmFile = "/dev/shm" + platform::SharedBlock::SystemName(kQuellinStateBlock + suffix);
    {
        // Both objects live in one process but map the block separately. They are destroyed in
        // reverse order, so first, the creator, is the last to let go.
        CTargetSharedState first(suffix), second(suffix);
        ASSERT_TRUE(first.CreateMappings("/drv/RQ36Dll.so", "/usr/bin/ide"));
        first.SetState(QUELLIN_IDE_DEBUGGING);
        EXPECT_STREQ(reinterpret_cast<const char *>(first.StateBlock() + kDriverPathAt), "/drv/RQ36Dll.so");
        EXPECT_STREQ(reinterpret_cast<const char *>(first.StateBlock() + kHostPathAt), "/usr/bin/ide");
        ASSERT_TRUE(second.CreateMappings("/other/RQ36Dll.so", "/usr/bin/palmora"));
        // Read through the first object's view: the second one's paths replace those in the block,
        // while the state byte set earlier survives its CreateMappings.
        EXPECT_STREQ(reinterpret_cast<const char *>(first.StateBlock() + kHostPathAt), "/usr/bin/palmora");
        EXPECT_EQ(second.StateBlock()[kStateByte], QUELLIN_IDE_DEBUGGING);
        second.StateBlock()[kHoldByte] = 1;
        EXPECT_EQ(first.HoldByte(), 1);
        struct stat st;
        ASSERT_EQ(::stat(shmFile.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, static_cast<off_t>(kQuellinStateSize));
    }
    EXPECT_NE(::access(shmFile.c_str(), F_OK), 0); // the creator removes the block's name
}

// A block of the state's name made beforehand by someone else: the size, mode and owner given.
struct ForeignBlock {
    // Any leftover of the same name is unlinked first, since O_EXCL fails on an existing block.
    // Callers must check made before they rely on the size, mode or owner.
    ForeignBlock(const std::string &name, off_t size, mode_t mode, uid_t owner)
        : sysName(platform::SharedBlock::SystemName(name)) {
        ::shm_unlink(sysName.c_str());
        const int fd = ::shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        // The steps stop at the first failure. fchmod is needed because the mode given at creation
        // is reduced by the umask: under 022, 0666 would become 0644. The owner is changed only
        // when it differs, and a group of -1 leaves the group alone.
        made = fd >= 0 && ::ftruncate(fd, size) == 0 && ::fchmod(fd, mode) == 0 &&
               (owner == ::getuid() || ::fchown(fd, owner, static_cast<gid_t>(-1)) == 0);
        if (fd >= 0) ::close(fd);
    }
    ~ForeignBlock() { ::shm_unlink(sysName.c_str()); }
    // Gives -1 once the name is gone, which is how the tests see that a block was removed.
    off_t Size() const {
        struct stat st;
        return ::stat(("/dev/shm" + sysName).c_str(), &st) == 0 ? st.st_size : -1;
    }
    std::string sysName;
    bool made = false;
};

// The state block holds the driver's and the host's paths and takes the partner's hold byte: an
// existing block is used only when it is this user's and nobody else may open it.
TEST(SharedState, AnExistingBlockOfAnotherUserOrAWiderModeIsRefused) {
    const uid_t other = ::getuid() + 4242;
    struct Case {
        const char *what;
        mode_t mode;
        uid_t owner;
        const char *refusal; // "" when the block is taken
    } cases[] = {
        {"own, 0600", 0600, ::getuid(), ""},
        {"own, readable by the group", 0640, ::getuid(), "its mode is 640, not 600"},
        {"own, writable by all", 0666, ::getuid(), "its mode is 666, not 600"},
        {"another user's, 0600", 0600, other, "it belongs to user "},
        {"another user's, writable by all", 0666, other, "it belongs to user "},
    };
    // The last row is wrong in both owner and mode and expects the owner's message, so the owner
    // has to be checked before the mode.
    for (const Case &c : cases) {
        const std::string suffix = ".owner" + std::to_string(::getpid());
        if (c.owner != ::getuid() && ::geteuid() != 0) continue; // giving a block away needs root
        ForeignBlock block(kQuellinStateBlock + suffix, kQuellinStateSize, c.mode, c.owner);
        ASSERT_TRUE(block.made) << c.what;
        CTargetSharedState state(suffix);
        const bool taken = state.CreateMappings("/drv/RQ36Dll.so", "/usr/bin/ide");
        // An empty refusal text stands for success, so the block must be taken exactly when the
        // row names no reason.
        EXPECT_EQ(taken, !*c.refusal) << c.what;
        if (*c.refusal) {
            EXPECT_EQ(state.StateBlock(), nullptr) << c.what;
            // Searched for as a part of the text, since the owner rows give only the start of the
            // message, without the user's number.
            EXPECT_NE(state.Refusals().find(block.sysName + " cannot be used: " + c.refusal), std::string::npos)
                << c.what << ": " << state.Refusals();
            EXPECT_EQ(state.HoldByte(), 0) << c.what;
        } else {
            EXPECT_EQ(state.Refusals(), "") << c.what;
        }
    }
}

// A block whose creator was killed (nobody holds it) goes with the last of its later users, and
// not while another one still holds it: a killed run does not leave it behind every normal end.
TEST(SharedState, ABlockLeftByAKilledRunGoesWithItsLastUser) {
    const std::string suffix = ".killed" + std::to_string(::getpid());
    ForeignBlock block(kQuellinStateBlock + suffix, kQuellinStateSize, 0600, ::getuid());
    ASSERT_TRUE(block.made);
    {
        // Held by pointer so that it can be destroyed in the middle of the block, while the second
        // object is still alive.
        auto first = std::make_unique<CTargetSharedState>(suffix);
        CTargetSharedState second(suffix);
        ASSERT_TRUE(first->CreateMappings("/drv/RQ36Dll.so", "/usr/bin/ide"));
        ASSERT_TRUE(second.CreateMappings("/drv/RQ36Dll.so", "/usr/bin/palmora"));
        first.reset();
        EXPECT_EQ(block.Size(), static_cast<off_t>(kQuellinStateSize)) << "removed while the second holds it";
        // A user that comes now still finds the block the second one holds.
        CTargetSharedState third(suffix);
        ASSERT_TRUE(third.CreateMappings("/drv/RQ36Dll.so", "/usr/bin/third"));
        EXPECT_STREQ(reinterpret_cast<const char *>(second.StateBlock() + kHostPathAt), "/usr/bin/third");
    }
    // The third and then the second object have ended by now. The foreign block's own destructor
    // has not run yet, so the removal is the work of the state objects.
    EXPECT_EQ(block.Size(), -1) << "the block stayed after its last user";
}

TEST(SharedState, AShortBlockIsGrownBeforeItIsMapped) {
    const std::string suffix = ".short" + std::to_string(::getpid());
    // 100 bytes is less than the state needs, so CreateMappings has to enlarge the block; its
    // final size is checked below.
    ForeignBlock block(kQuellinStateBlock + suffix, 100, 0600, ::getuid());
    ASSERT_TRUE(block.made);
    CTargetSharedState state(suffix);
    // The host path ends the block: written through a view past a 100-byte block, it would fault.
    ASSERT_TRUE(state.CreateMappings("/drv/RQ36Dll.so", "/usr/bin/ide"));
    EXPECT_STREQ(reinterpret_cast<const char *>(state.StateBlock() + kHostPathAt), "/usr/bin/ide");
    EXPECT_EQ(block.Size(), static_cast<off_t>(kQuellinStateSize));
}

TEST(SharedState, LongPathsAreCutToFit) {
    const std::string suffix = ".long" + std::to_string(::getpid());
    CTargetSharedState state(suffix);
    ASSERT_TRUE(state.CreateMappings(std::string(2000, 'd'), "h"));
    // The 2000 characters are cut to one less than the field's size, which leaves room for the
    // terminating zero.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char *>(state.StateBlock() + kDriverPathAt)), kStatePathSize - 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(state.StateBlock() + kHostPathAt), "h");
}

} // namespace
