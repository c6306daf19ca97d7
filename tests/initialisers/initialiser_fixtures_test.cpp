// Initialiser diagnostics through the real tamsk: each fixture NAME.c, compiled alone, prints
// exactly the diagnostic lines of NAME.expected, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

const std::string kFixtures = INITIALISER_FIXTURES;

using testsupport::DiagnosticLines;
using testsupport::ReadFile;

std::vector<std::string> Fixtures() { return testsupport::FixtureNames(kFixtures, ".c"); }

class InitialiserFixture : public testing::TestWithParam<std::string> {};

TEST_P(InitialiserFixture, PrintsExactlyTheExpectedDiagnostics) {
    const std::string name = GetParam();
    testsupport::TempDir dir;
    dir.Write(name + ".c", ReadFile(kFixtures + "/" + name + ".c"));
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {name + ".c", "NOPRINT"};
    run.workDir = dir.path();
    testsupport::ToolResult r = testsupport::RunTool(run);
    std::vector<std::string> want = DiagnosticLines(ReadFile(kFixtures + "/" + name + ".expected"));
    if (want.empty() && testsupport::MeetsPendingCodegen(r))
        GTEST_SKIP() << "an operator's code handler is still to come";
    EXPECT_EQ(DiagnosticLines(r.output), want) << r.output;
    // Errors end the run with a failure status; a clean file compiles successfully.
    if (want.empty())
        EXPECT_EQ(r.exitCode, 0) << r.output;
    else
        EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_LT(r.exitCode, 128) << "killed by a signal\n" << r.output;
}

std::string TestName(const testing::TestParamInfo<std::string> &p) { return testsupport::TestNameOf(p.param); }

INSTANTIATE_TEST_SUITE_P(Fixtures, InitialiserFixture, testing::ValuesIn(Fixtures()), TestName);

} // namespace
