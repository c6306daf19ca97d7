// tamsk's invocation end to end: controls on the command line and in command files, the banner,
// the completion line, exit codes, and work files that never outlive the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tool_runner.h"

using testsupport::HasWorkFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

struct InvocationCase {
    const char *name;
    std::vector<std::string> args;
    const char *commandFile; // content of "cmd.txt" when not null
    int exitCode;
    std::vector<std::string> expected; // texts the console output contains
};
void PrintTo(const InvocationCase &c, std::ostream *os) { *os << c.name; }

class Invocation : public ::testing::TestWithParam<InvocationCase> {};

TEST_P(Invocation, ConsoleTextAndExitCode) {
    const InvocationCase &c = GetParam();
    TempDir dir;
    TempDir tmp;
    dir.Write("t.c", "");
    if (c.commandFile) dir.Write("cmd.txt", c.commandFile);
    ToolRun run{TAMSK_PATH, c.args, "", dir.path(), {{"TMP", tmp.path()}}, {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    for (const std::string &text : c.expected)
        EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
    EXPECT_FALSE(HasWorkFile(tmp));
    EXPECT_FALSE(HasWorkFile(dir));
}

const std::string kComplete = "\nTAMSK COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)\n";
const std::string kBanner = "\nTAMSK COMPILER V";

INSTANTIATE_TEST_SUITE_P(
    Cases, Invocation,
    ::testing::Values(
        InvocationCase{"EmptySource", {"t.c"}, nullptr, 0, {kBanner, "\nCOPYRIGHT ", kComplete}},
        InvocationCase{"ConflictingModels",
                       {"t.c", "SMALL", "LARGE"},
                       nullptr,
                       3,
                       {"TAMSK FATAL-ERROR -\n  ACTION:  PARSING INVOKE-/#PRAGMA-LINE\n",
                        "  ERROR:   RESPECIFIED OR CONFLICTING CONTROL\n  CONTROL: LARGE\nTAMSK TERMINATED.\n"}},
        InvocationCase{"OptimizeOutOfRange",
                       {"t.c", "OPTIMIZE(12)"},
                       nullptr,
                       3,
                       {"  ERROR:   OUT OF RANGE NUMBER\n  CONTROL: OPTIMIZE(12)\n"}},
        InvocationCase{"GeneralControlInInvocation",
                       {"t.c", "EJECT"},
                       nullptr,
                       3,
                       {"CAN'T HAVE GENERAL CONTROL IN INVOCATION-LINE"}},
        InvocationCase{
            "UnknownControl", {"t.c", "frobnicate"}, nullptr, 3, {"  LINE:    ", "FROBNICATE", "UNKNOWN CONTROL"}},
        InvocationCase{"DashedControlEchoedAsTyped",
                       {"t.c", "-O2", "LARGE"},
                       nullptr,
                       3,
                       {" t.c -O2 LARGE\n  ERROR:   NON-NULL ARGUMENT EXPECTED\n"}},
        InvocationCase{
            "CommaAfterArgument", {"t.c", "OBJECT(a.obj),", "DEBUG"}, nullptr, 3, {"NON-NULL ARGUMENT EXPECTED"}},
        InvocationCase{"ControlsInAnyCase", {"t.c", "optimize(9,size)", "db", "pw(0x50)"}, nullptr, 0, {kComplete}},
        InvocationCase{
            "DeviceAsSource", {"CON"}, nullptr, 3, {"  FILE:    CON\n", "SOURCE MUST COME FROM A DISK-FILE"}},
        InvocationCase{"MissingCommandFile", {"@nofile"}, nullptr, 4, {"*** ERROR: command file 'nofile' not found\n"}},
        InvocationCase{
            "EmptyCommandFileName", {"@"}, nullptr, 4, {"*** ERROR: name of command file should follow '@'\n"}},
        InvocationCase{"CommandFileLinesJoinedByAmpersand",
                       {"@cmd.txt", "LARGE"},
                       "t.c OPTIMIZE(9,SIZE) &\r\n DB\n",
                       0,
                       {kComplete}},
        InvocationCase{"CommandFileControlsAllApply",
                       {"@cmd.txt"},
                       "t.c SMALL &\nCOMPACT\n",
                       3,
                       {"RESPECIFIED OR CONFLICTING CONTROL"}}),
    [](const ::testing::TestParamInfo<InvocationCase> &p) { return std::string(p.param.name); });

// Without a source the compiler answers and makes no file: the usage for no argument, "-h" and
// "--help" (with the default include folder beside the program's folder), the banner alone for
// "--version".
TEST(Usage, AnsweredWithoutFiles) {
    const std::string inc = std::string(TAMSK_PATH).substr(0, std::string(TAMSK_PATH).rfind('/'));
    const std::string defaultInclude = inc.substr(0, inc.rfind('/') + 1) + "inc/";
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{}, {"-h"}, {"--help"}, {"--version"}}) {
        TempDir dir;
        ToolResult r = RunTool(ToolRun{TAMSK_PATH, args, "", dir.path(), {{"TMP", dir.path()}}, {}});
        const std::string shown = args.empty() ? "(none)" : args[0];
        EXPECT_EQ(r.exitCode, 0) << shown << r.output;
        EXPECT_NE(r.output.find(kBanner), std::string::npos) << r.output;
        const bool usage = args.empty() || args[0] != "--version";
        EXPECT_EQ(r.output.find("usage: tamsk SOURCE [CONTROL ...]\n       tamsk @COMMANDFILE\n") != std::string::npos,
                  usage)
            << r.output;
        if (usage) {
            EXPECT_NE(r.output.find(defaultInclude + "\n"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find("docs/compiler.md"), std::string::npos) << r.output;
        }
        EXPECT_TRUE(dir.List().empty()) << shown;
    }
}

// Outputs at the edges. A folder named like the listing or the object module is never removed
// (the compiler removes an earlier output file with unlink, not remove()): the listing cannot be
// made there, and a compilation with errors leaves the folder of the object's name as it was.
TEST(OutputEdges, FolderNamedLikeAnOutputStays) {
    {
        TempDir dir;
        dir.Write("t.c", "int x;\n");
        ASSERT_EQ(::mkdir(dir.File("t.LST").c_str(), 0700), 0);
        ToolResult r = RunTool(ToolRun{TAMSK_PATH, {"t.c"}, "", dir.path(), {{"TMP", dir.path()}}, {}});
        EXPECT_EQ(r.exitCode, 3) << r.output;
        EXPECT_NE(r.output.find("t.LST"), std::string::npos) << r.output;
        struct stat st;
        EXPECT_TRUE(::stat(dir.File("t.LST").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    }
    {
        TempDir dir;
        dir.Write("t.c", "int x = y;\n");
        ASSERT_EQ(::mkdir(dir.File("t.OBJ").c_str(), 0700), 0);
        ToolResult r = RunTool(ToolRun{TAMSK_PATH, {"t.c"}, "", dir.path(), {{"TMP", dir.path()}}, {}});
        EXPECT_EQ(r.exitCode, 2) << r.output;
        struct stat st;
        EXPECT_TRUE(::stat(dir.File("t.OBJ").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    }
}

// A source that cannot be read as a disk file is error 318 (missing) or 319 (a device, a folder, a
// FIFO), and no listing is written beside it: none for a missing source, none in the folder of a
// source folder, and none in /dev for /dev/null (a listing a fault made there is removed again).
// A FIFO is refused at once: should the compiler wait in open() for a writer, the test's own
// writer lets it go after a few seconds, and the compiled empty source fails the checks instead of
// hanging the suite.
TEST(OutputEdges, SourceThatIsNoDiskFile) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("folder.c").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.File("pipe.c").c_str(), 0600), 0);
    struct Case {
        std::string source, listing, error;
    };
    const Case cases[] = {
        {"folder.c", dir.File("folder.LST"), "*** ERROR C319 OF folder.c: 'folder.c': not a disk file"},
        {"/dev/null", "/dev/null.LST", "*** ERROR C319 OF /dev/null: '/dev/null': not a disk file"},
        {"pipe.c", dir.File("pipe.LST"), "*** ERROR C319 OF pipe.c: 'pipe.c': not a disk file"},
        {"nothere.c", dir.File("nothere.LST"), "*** ERROR C318 OF nothere.c: can't open file 'nothere.c'"},
    };
    for (const Case &c : cases) {
        std::atomic<bool> finished{false};
        std::thread releaser([&] {
            for (int i = 0; i < 100 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (finished) return;
            int fd = ::open(dir.File("pipe.c").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
        ToolResult r = RunTool(ToolRun{TAMSK_PATH, {c.source}, "", dir.path(), {{"TMP", dir.path()}}, {}});
        finished = true;
        releaser.join();
        const bool listed = ::access(c.listing.c_str(), F_OK) == 0;
        if (listed) ::unlink(c.listing.c_str());
        EXPECT_FALSE(listed) << c.source;
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.error), std::string::npos) << r.output;
    }
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"folder.c", "pipe.c"}));
}

TEST(InvocationLimits, OverlongCommandFileIsReportedNotCut) {
    TempDir dir;
    dir.Write("t.c", "");
    std::string content = "t.c";
    while (content.size() < 9000) content += " DEBUG";
    dir.Write("cmd.txt", content);
    ToolResult r = RunTool(ToolRun{TAMSK_PATH, {"@cmd.txt"}, "", dir.path(), {{"TMP", dir.path()}}, {}});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.output.find("ERROR: CONTROL LINE TOO LONG (8100)\n"), std::string::npos) << r.output;
    EXPECT_FALSE(HasWorkFile(dir));
}

TEST(Variant, CopyNamedTamskxIsTheExtendedCompiler) {
    TempDir dir;
    dir.Write("t.c", "");
    ToolResult r =
        RunTool(ToolRun{TAMSK_PATH, {"t.c"}, dir.path() + "/TamskX.exe", dir.path(), {{"TMP", dir.path()}}, {}});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\nTAMSKX COMPILER V"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nTAMSKX COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)\n"), std::string::npos);
}

TEST(Variant, NameThatOnlyContainsTamskxIsThePlainCompiler) {
    TempDir dir;
    dir.Write("t.c", "");
    ToolResult r =
        RunTool(ToolRun{TAMSK_PATH, {"t.c"}, dir.path() + "/.tamskx", dir.path(), {{"TMP", dir.path()}}, {}});
    EXPECT_NE(r.output.find("\nTAMSK COMPILER V"), std::string::npos) << r.output;
}

TEST(WorkFolder, WithoutTmpTheWorkFilesGoToTheCurrentFolderAndAreRemoved) {
    TempDir dir;
    dir.Write("t.c", "");
    ToolResult r = RunTool(ToolRun{TAMSK_PATH, {"t.c"}, "", dir.path(), {}, {"TMP"}});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(HasWorkFile(dir));
}

TEST(WorkFolder, TmpWithSeveralFoldersUsesTheFirst) {
    TempDir dir;
    TempDir first;
    dir.Write("t.c", "");
    ToolResult r = RunTool(ToolRun{TAMSK_PATH, {"t.c"}, "", dir.path(), {{"TMP", first.path() + ";/nonexistent"}}, {}});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(WorkFolder, UnusableWorkFolderIsAFatalError) {
    TempDir dir;
    dir.Write("t.c", "");
    ToolResult r = RunTool(ToolRun{TAMSK_PATH, {"t.c"}, "", dir.path(), {{"TMP", dir.path() + "/missing"}}, {}});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.output.find("  ACTION:  CREATING WORKFILE\n  ERROR:   CAN'T CREATE FILE\n"), std::string::npos)
        << r.output;
}

// Ctrl-C while the compiler works on a long source (seconds of macro expansion in #if lines): the
// run ends with code 3 and removes its work files.
TEST(Interrupt, SigintRemovesTheWorkFiles) {
    TempDir dir;
    TempDir tmp;
    std::string slow;
    for (int i = 0; i < 20000; ++i)
        slow += "#define E0 1\n#define E1 (E0+E0+E0+E0+E0+E0+E0+E0)\n#define E2 (E1+E1+E1+E1+E1+E1+E1+E1)\n"
                "#if E2 + E2 + E2 + E2 > 0\n#endif\n#undef E0\n#undef E1\n#undef E2\n";
    dir.Write("t.c", slow);
    int fd;
    pid_t pid = testsupport::StartTool(ToolRun{TAMSK_PATH, {"t.c"}, "", dir.path(), {{"TMP", tmp.path()}}, {}}, &fd);
    bool sawWorkFiles = false;
    for (int i = 0; i < 3000 && !sawWorkFiles; ++i) {
        sawWorkFiles = HasWorkFile(tmp);
        if (!sawWorkFiles) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(sawWorkFiles);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGINT);
    ToolResult r = testsupport::FinishTool(pid, fd);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.output.find("\n*** COMPILATION ABORTED.\n"), std::string::npos) << r.output;
    EXPECT_FALSE(HasWorkFile(tmp));
}

} // namespace
