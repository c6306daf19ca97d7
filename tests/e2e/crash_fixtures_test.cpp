// Reduced modules that once crashed tamsk or drew a sanitizer report (tests/fixtures/crashes),
// each compiled by the real tamsk at the lowest, a middle, the default and the highest OPTIMIZE
// level. Whatever diagnostics a module draws, the run must end by itself with one of tamsk's exit
// codes, without a sanitizer report (the runner throws on one), without an internal error other
// than a code-generator handler still to come, and without a work file left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

using testsupport::FixtureNames;
using testsupport::HasWorkFile;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

constexpr int kFatalExit = 3; // the highest exit code of a compilation (fatal error)
const char *const kLevels[] = {"OPTIMIZE(0)", "OPTIMIZE(3)", "OPTIMIZE(8)", "OPTIMIZE(11)"};

class CrashFixtures : public ::testing::TestWithParam<std::string> {};

TEST_P(CrashFixtures, CompileWithoutCrashOrSanitizerReport) {
    const std::string source = ReadFile(std::string(CRASH_FIXTURES) + "/" + GetParam() + ".c");
    ASSERT_FALSE(source.empty());
    for (const char *level : kLevels) {
        SCOPED_TRACE(level);
        TempDir dir;
        TempDir tmp;
        dir.Write("t.c", source);
        const ToolRun run{TAMSK_PATH, {"t.c", level}, "", dir.path(), {{"TMP", tmp.path()}}, {}};
        ToolResult r;
        try {
            r = RunTool(run);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_GE(r.exitCode, 0) << r.output;
        EXPECT_LE(r.exitCode, kFatalExit) << r.output;
        if (!testsupport::MeetsPendingCodegen(r)) {
            EXPECT_EQ(r.output.find("INTERNAL ERROR"), std::string::npos) << r.output;
        }
        EXPECT_FALSE(HasWorkFile(tmp));
    }
}

// Every NAME.c of the folder is a fixture, listed when the tests run.
INSTANTIATE_TEST_SUITE_P(Fixtures, CrashFixtures, ::testing::ValuesIn(FixtureNames(CRASH_FIXTURES, ".c")),
                         [](const ::testing::TestParamInfo<std::string> &p) {
                             return testsupport::TestNameOf(p.param);
                         });

} // namespace
