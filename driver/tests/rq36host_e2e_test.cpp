// rq36host from the driver folder the build assembles, as a user runs it: the identification
// commands and the IDE's road into debugging and out of it, on rq36sim.
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace {

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

// A program for RQ36F16: a jump to 0x40 and a loop there.
constexpr const char *kProgramHex = ":03000000020040BB\n:0400400080FE00003E\n:00000001FF\n";

ToolResult Host(const TempDir &dir, const std::vector<std::string> &args, const std::string &answers = "") {
    ToolRun run;
    run.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36host";
    run.args = {"--chip", "RQ36F16", "--project", dir.File("prog")};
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

TEST(Rq36Host, ABadCommandLineShowsTheUsage) {
    TempDir dir;
    ToolResult r = Host(dir, {"--frobnicate"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("usage: rq36host"), std::string::npos) << r.output;
}

} // namespace
