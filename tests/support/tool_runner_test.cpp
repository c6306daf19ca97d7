// The test runner never lets a sanitizer report pass as an ordinary exit: the child gets exit
// codes of its own for reports, and a child ending with one fails the test that ran it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tool_runner.h"

namespace {

testsupport::ToolRun Probe(const std::string &what) {
    testsupport::ToolRun run;
    run.program = SANITIZER_PROBE;
    if (!what.empty()) run.args = {what};
    return run;
}

TEST(ToolRunner, ChildGetsTheSanitizerExitCodesBesideItsOwnOptions) {
    testsupport::ToolRun run;
    run.program = "/usr/bin/env";
    run.env = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    testsupport::ToolResult r = testsupport::RunTool(run);
    EXPECT_NE(r.output.find("ASAN_OPTIONS=detect_leaks=0:exitcode=99\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("UBSAN_OPTIONS=halt_on_error=1:exitcode=98"), std::string::npos) << r.output;
}

TEST(ToolRunner, SanitizerExitCodesThrow) {
    for (int code : {testsupport::kAddressSanitizerExit, testsupport::kUndefinedSanitizerExit}) {
        testsupport::ToolRun run;
        run.program = "/bin/sh";
        run.args = {"-c", "exit " + std::to_string(code)};
        EXPECT_THROW(testsupport::RunTool(run), std::runtime_error) << code;
    }
}

TEST(ToolRunner, ReportsOfASanitizedChildThrow) {
    EXPECT_EQ(testsupport::RunTool(Probe("")).exitCode, 0);
    if (!SANITIZED_BUILD) GTEST_SKIP() << "not a sanitizer build";
    EXPECT_THROW(testsupport::RunTool(Probe("heap")), std::runtime_error);
    EXPECT_THROW(testsupport::RunTool(Probe("overflow")), std::runtime_error);
}

} // namespace
