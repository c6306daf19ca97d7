// rq36host from the driver folder the build assembles, as a user runs it: the identification
// commands and the IDE's road into debugging and out of it, on rq36sim.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>

#include "tool_runner.h"

namespace {

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

// A program for RQ36F16: a jump to 0x40 and a loop there.
constexpr const char *kProgramHex = ":03000000020040BB\n:0400400080FE00003E\n:00000001FF\n";

// rq36host with the chip (none: no --chip) and the project "prog" of the folder.
ToolResult Host(const TempDir &dir, const std::vector<std::string> &args, const std::string &answers = "",
                const char *chip = "RQ36F16") {
    ToolRun run;
    run.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36host";
    run.args = {"--project", dir.File("prog")};
    if (chip) run.args.insert(run.args.begin(), {"--chip", chip});
    run.args.insert(run.args.end(), args.begin(), args.end());
    run.workDir = dir.path();
    run.unsetEnv = {"RQ36_BOARD", "RQ36_DEBUG_OUTPUT"};
    run.env = {{"RQ36_UI", "none"}}; // headless: notices instead of dialogs
    if (!answers.empty()) run.env.push_back({"RQ36_NOTICE_ANSWERS", answers});
    return RunTool(run);
}

bool Has(const ToolResult &r, const std::string &line) { return r.output.find(line + "\n") != std::string::npos; }

TEST(Rq36Host, NamesTheChipsAndTheVersion) {
    TempDir dir;
    ToolResult r = Host(dir, {"chips", "version"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char *line :
         {"CHIP RQ36F16", "CHIP RQ36F64", "CHIP RQ36KA1100", "RESULT chips 1", "RESULT version 1.00"})
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
}

// The version is the driver folder's: no chip is needed to ask for it.
TEST(Rq36Host, TellsTheVersionWithoutAChip) {
    TempDir dir;
    ToolResult r = Host(dir, {"version"}, "", nullptr);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r, "RESULT version 1.00")) << r.output;
    EXPECT_EQ(r.output.find("NOTICE"), std::string::npos) << r.output;
}

TEST(Rq36Host, StartsAndEndsADebuggingSessionOnTheSimulatedBoard) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    ToolResult r = Host(dir, {"--sim", "init", "uninit"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char *line :
         {"PROGRESS START Initialize target board...", "HOSTCMD U $", "RESULT init 0", "LOST", "RESULT uninit 0"})
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
    EXPECT_LT(r.output.find("RESULT init 0"), r.output.find("LOST"));
}

// RQ36L16 is of the LCD-mirror family: on the simulated board its external data F02B-F03F reads
// 99 and F040-F06A the low two bits of the LCD RAM bytes there.
TEST(Rq36Host, TheLcdMirrorFamilyReadsItsLcdRamsLowBits) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    ToolResult r = Host(dir,
                        {"--sim", "init", "reset", "write x:F028 A1 A2 A3 A4", "write x:F03F 5C F1 F2 F3 F7 FE",
                         "read x:F028 4", "read x:F03E 7", "uninit"},
                        "", "RQ36L16");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char *line : {"MEM x:0xF028 A1 A2 A3 99", "MEM x:0xF03E 99 99 01 02 03 03 02"})
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
}

TEST(Rq36Host, AFailingCommandDoesNotEndTheScript) {
    TempDir dir; // no prog.hex: init fails
    dir.Write("script", "# a comment\ninit\nnosuchcommand\nversion\n");
    ToolResult r = Host(dir, {"--sim", "--script", dir.File("script")});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Has(r, "TEXT FAIL : nE != 0")) << r.output;
    EXPECT_TRUE(Has(r, "RESULT nosuchcommand -1")) << r.output;
    EXPECT_TRUE(Has(r, "RESULT version 1.00")) << r.output;
}

TEST(Rq36Host, HeadlessNoticesAreLinesOnStandardError) {
    TempDir dir; // a new project: the configuration-reset notice
    ToolResult r = Host(dir, {"version"}, "no");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("RQ36 NOTICE: "), std::string::npos) << r.output;
}

// The library exports the host interface's functions, all of them and nothing else.
TEST(Rq36Dll, ExportsOnlyTheHostInterface) {
    const std::set<std::string> allowed = {"DllLm3Cap", "EnumLm351", "AG_Init", "AG_MemAcc", "AG_MemAtt", "AG_AllReg",
                                           "AG_RegAcc", "AG_GoStep", "AG_BpInfo", "AG_BreakFunc", "AG_Serial",
                                           "AG_HistFunc", "GetDllVersion", "InitJorv", "InitJorv_2", "InitJorv_3",
                                           "GetChipList", "DownloadHex", "Load_Bin_File", "Jorv2Bin", "Load_Hex_File",
                                           "CheckJorvFileID", "Load_JorvFile", "Load_Jorv_Hex_File", "MakeJorv",
                                           "GenerateHexFile", "SetConfigWord", "SetConfig", "CalAppChecksum", "ReadROM",
                                           // InitJorv's signature form, SetParam and GetParam under their C++ names
                                           "_Z8InitJorvPKcS0_S0_S0_b", "_Z8SetParamPKhb", "_Z8GetParamRiPc"};
    ToolRun run;
    run.program = "/usr/bin/nm";
    run.args = {"-D", "--defined-only", std::string(RQ36_DRIVER_FOLDER) + "/RQ36Dll.so"};
    ToolResult r = RunTool(run);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    std::string line;
    std::set<std::string> exported;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string address, kind, name;
        words >> address >> kind >> name;
        if (kind != "T") continue;
        EXPECT_TRUE(allowed.count(name)) << name;
        exported.insert(name);
    }
    // Every one of them is there.
    for (const std::string &name : allowed) EXPECT_TRUE(exported.count(name)) << "missing: " << name;
}

TEST(Rq36Host, ABadCommandLineShowsTheUsage) {
    TempDir dir;
    ToolResult r = Host(dir, {"--frobnicate"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("usage: rq36host"), std::string::npos) << r.output;
}

} // namespace

namespace {

// Waits up to ten seconds for a file to hold the text.
bool WaitFor(const TempDir &dir, const std::string &file, const std::string &text) {
    for (int i = 0; i < 200; ++i) {
        if (dir.Exists(file) && dir.Read(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

// One session per board, whatever path reaches it: while host A holds the simulated board, host B
// is told "board in use" and sends it nothing, by the socket's own path, a symlink to the socket
// and a path through a symlinked folder; once A has ended, B's session starts through the symlink.
// When the board ends, nothing of it is left beside its socket.
TEST(Rq36Host, TwoHostsDoNotShareABoard) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    const std::string folder = RQ36_DRIVER_FOLDER, socket = dir.File("board");
    // The simulated board, a child of this process (it ends with its starter).
    const std::string simPath = folder + "/rq36sim", simOut = dir.File("sim.out");
    const std::vector<std::string> simArgs = {simPath, "--driver-dir", folder, "--chip", "RQ36F16", "--socket", socket};
    std::vector<char *> argv;
    for (const std::string &a : simArgs) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, simOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t simPid = 0;
    ASSERT_EQ(posix_spawn(&simPid, simPath.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(WaitFor(dir, "sim.out", "ready"));
    ASSERT_EQ(symlink(socket.c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(symlink(dir.path().c_str(), dir.File("alias").c_str()), 0);
    const std::string env = "RQ36_UI=none RQ36_BOARD='sim:" + socket + "' ";
    const std::string host = "'" + folder + "/rq36host' --chip RQ36F16 --project '" + dir.File("prog") + "' ";
    // A runs for twelve seconds (its time limit stops the run) and holds the board meanwhile.
    FILE *a = popen((env + host + "--time-limit 12 init go uninit >'" + dir.File("a.out") + "' 2>&1").c_str(), "r");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(WaitFor(dir, "a.out", "RESULT init 0"));

    ToolRun b;
    b.program = folder + "/rq36host";
    b.args = {"--chip", "RQ36F16", "--project", dir.File("prog"), "init"};
    b.workDir = dir.path();
    for (const std::string &path : {socket, dir.File("link"), dir.File("alias/board")}) {
        SCOPED_TRACE(path);
        b.env = {{"RQ36_UI", "none"}, {"RQ36_BOARD", "sim:" + path}};
        ToolResult refused = RunTool(b);
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_NE(refused.output.find("board in use"), std::string::npos) << refused.output;
    }

    pclose(a);
    EXPECT_TRUE(dir.Read("a.out").find("RESULT uninit 0") != std::string::npos) << dir.Read("a.out");
    b.env = {{"RQ36_UI", "none"}, {"RQ36_BOARD", "sim:" + dir.File("link")}};
    ToolResult later = RunTool(b);
    EXPECT_EQ(later.exitCode, 0) << later.output;
    kill(simPid, SIGTERM);
    waitpid(simPid, nullptr, 0);
    EXPECT_FALSE(dir.Exists("board"));
    EXPECT_FALSE(dir.Exists("board.lock"));
    EXPECT_FALSE(dir.Exists("link.lock"));
}

// rq36host tells its usage for no arguments and -h; a go that is never stopped ends on SIGINT
// with a stop request, the host exits and its private folder goes; after a failed download go
// and step refuse.
TEST(Rq36Host, UsageInterruptAndAFailedDownload) {
    TempDir dir;
    ToolRun usage;
    usage.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36host";
    usage.workDir = dir.path();
    ToolResult none = RunTool(usage);
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_NE(none.output.find("usage: rq36host"), std::string::npos) << none.output;
    usage.args = {"-h"};
    ToolResult help = RunTool(usage);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: rq36host"), std::string::npos) << help.output;

    dir.Write("prog.hex", kProgramHex);
    const std::string host = "RQ36_UI=none TMPDIR='" + dir.path() + "' '" + std::string(RQ36_DRIVER_FOLDER) +
                             "/rq36host' --chip RQ36F16 --project '" + dir.File("prog") + "' --sim init go";
    FILE *run = popen((host + " >'" + dir.File("run.out") + "' 2>&1 & echo $!").c_str(), "r");
    ASSERT_NE(run, nullptr);
    int pid = 0;
    ASSERT_EQ(std::fscanf(run, "%d", &pid), 1);
    pclose(run);
    ASSERT_TRUE(WaitFor(dir, "run.out", "RESULT init 0"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGINT);
    EXPECT_TRUE(WaitFor(dir, "run.out", "RESULT go"));
    for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(kill(pid, 0), 0) << "rq36host still runs";
    for (const std::string &name : dir.List()) EXPECT_EQ(name.rfind("rq36host-", 0), std::string::npos) << name;

    dir.Write("prog.hex", ":03000000020040BB\n:00000001FE\n"); // a bad end record: the download fails
    ToolResult refused = Host(dir, {"--sim", "init", "download", "go", "step"});
    EXPECT_TRUE(Has(refused, "RESULT go -1")) << refused.output;
    EXPECT_TRUE(Has(refused, "RESULT step -1")) << refused.output;
}
