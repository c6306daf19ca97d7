// The run's outputs go in place together: all or none, earlier files restored when one cannot be
// placed, and no interrupt reported once they are in place.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "base/output_files.h"

namespace {

std::string Content(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Outputs : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/fennic_outputs_XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        folder_ = dir;
    }
    void TearDown() override {
        DiscardAllOutputs();
        std::filesystem::remove_all(folder_);
    }
    std::string File(const char *name) const { return folder_ + "/" + name; }
    // An earlier file of the final name, then the output's new text under its temporary name.
    void Pending(OutputKind kind, const char *name, const char *earlier, const char *text) {
        if (earlier) std::ofstream(File(name), std::ios::binary) << earlier;
        int fd = BeginOutput(kind, File(name));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
        ::close(fd);
    }
    size_t FilesInFolder() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(folder_)) ++n;
        return n;
    }
    std::string folder_;
};

TEST_F(Outputs, AllPutInPlace) {
    Pending(OutputKind::Absolute, "prog", "old module", "new module");
    Pending(OutputKind::Listing, "prog.M51", nullptr, "new map");
    EXPECT_EQ(CommitAllOutputs(), std::nullopt);
    EXPECT_EQ(Content(File("prog")), "new module");
    EXPECT_EQ(Content(File("prog.M51")), "new map");
    EXPECT_EQ(FilesInFolder(), 2u) << "no temporary or set-aside file stays";
}

// The map's name is a folder: the module is not replaced either, and nothing is left behind but
// the pending temporary files, which the run then discards.
TEST_F(Outputs, NoneWhenOneCannotBePlaced) {
    Pending(OutputKind::Absolute, "prog", "old module", "new module");
    std::filesystem::create_directory(File("prog.M51"));
    Pending(OutputKind::Listing, "prog.M51", nullptr, "new map");
    EXPECT_EQ(FirstBlockedOutput(), OutputKind::Listing);
    EXPECT_EQ(CommitAllOutputs(), OutputKind::Listing);
    EXPECT_EQ(Content(File("prog")), "old module");
    EXPECT_TRUE(std::filesystem::is_directory(File("prog.M51")));
    DiscardAllOutputs();
    EXPECT_EQ(FilesInFolder(), 2u);
}

// Once the outputs are in place an interrupt is no abort: the run ends as it would have.
TEST_F(Outputs, InterruptAfterCommitIgnored) {
    Pending(OutputKind::Absolute, "prog", nullptr, "new module");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool placed = CommitAllOutputs() == std::nullopt;
        ::raise(SIGINT);
        ::_exit(placed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    DiscardAllOutputs(); // the parent's copy of the pending name: the child has renamed the file
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Content(File("prog")), "new module");
}

} // namespace
