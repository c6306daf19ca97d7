// Expressions end to end: small C fixtures compiled up to the end of the parse pass (tripkeep)
// give the intermediate code written by hand in tests/fixtures/expressions/*.dump; a function too
// large for the triple store ends the real tamsk with its fatal report and leaves no work file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tool_runner.h"

using testsupport::HasWorkFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

using testsupport::ReadFile;

class ExpressionTriples : public ::testing::TestWithParam<std::string> {};

TEST_P(ExpressionTriples, DumpMatchesHandWrittenTriples) {
    const std::string base = std::string(EXPRESSION_FIXTURES) + "/" + GetParam();
    TempDir dir;
    TempDir tmp;
    dir.Write("t.c", ReadFile(base + ".c"));
    ToolRun run{TRIPKEEP_PATH, {"t.dump", "t.c"}, "", dir.path(), {{"TMP", tmp.path()}}, {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(dir.Read("t.dump"), ReadFile(base + ".dump"));
    EXPECT_FALSE(HasWorkFile(tmp));
}

// Every NAME.c of the folder is a fixture; its NAME.dump holds the expected intermediate code.
INSTANTIATE_TEST_SUITE_P(Fixtures, ExpressionTriples,
                         ::testing::ValuesIn(testsupport::FixtureNames(EXPRESSION_FIXTURES, ".c")),
                         [](const ::testing::TestParamInfo<std::string> &p) { return p.param; });

TEST(ExpressionTriples, EveryFixtureHasItsExpectedDump) {
    EXPECT_FALSE(testsupport::FixtureNames(EXPRESSION_FIXTURES, ".c").empty());
    EXPECT_EQ(testsupport::FixtureNames(EXPRESSION_FIXTURES, ".c"),
              testsupport::FixtureNames(EXPRESSION_FIXTURES, ".dump"));
}

TEST(TripleLimits, FunctionOfMoreThan32000OperationsIsFatal) {
    // Each statement gives at least a LINE and a STORE: 16100 of them pass 32000 operations.
    std::string source = "int x;\nvoid big(void) {\n";
    for (int i = 0; i < 16100; ++i) source += "    x = " + std::to_string(i % 100) + ";\n";
    source += "}\n";
    TempDir dir;
    TempDir tmp;
    dir.Write("big.c", source);
    ToolResult r = RunTool({TAMSK_PATH, {"big.c"}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
    EXPECT_EQ(r.exitCode, 3) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find("FUNCTION 'big' (LINE "), std::string::npos) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find(", T=32000,L="), std::string::npos) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find("): TOO COMPLEX\n"), std::string::npos);
    EXPECT_FALSE(HasWorkFile(tmp));
    EXPECT_FALSE(HasWorkFile(dir));
}

} // namespace
