// Everyday C forms that once stopped tamsk with an internal error (253) or the fatal "CANNOT
// OPTIMIZE FUNCTION" (tests/fixtures/everyday_forms, one file per cause): each compiles in every
// memory model at every level that switches the optimiser's or the code generator's choices,
// with its object module written and no diagnostic but a warning (`*p++;` draws "expression with
// possibly no effect").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

using testsupport::DiagnosticLines;
using testsupport::FixtureNames;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

const char *const kModels[] = {"SMALL", "COMPACT", "LARGE"};
// OPTIMIZE(4) adds the register variables, the default level (8) the block optimisations, (9)
// the common-code factoring; an empty control is the default level.
const char *const kLevels[] = {"OPTIMIZE(0)", "OPTIMIZE(3)", "OPTIMIZE(4)", "", "OPTIMIZE(9,SIZE)", "OPTIMIZE(11)"};

class EverydayForms : public ::testing::TestWithParam<std::string> {};

TEST_P(EverydayForms, CompileInEveryModelAndLevel) {
    const std::string source = ReadFile(std::string(EVERYDAY_FIXTURES) + "/" + GetParam() + ".c");
    ASSERT_FALSE(source.empty());
    for (const char *model : kModels) {
        for (const char *level : kLevels) {
            SCOPED_TRACE(std::string(model) + " " + level);
            TempDir dir;
            TempDir tmp;
            dir.Write("t.c", source);
            std::vector<std::string> args{"t.c", model};
            if (*level) args.push_back(level);
            const ToolResult r = RunTool({TAMSK_PATH, args, "", dir.path(), {{"TMP", tmp.path()}}, {}});
            EXPECT_LE(r.exitCode, 1) << r.output;
            for (const std::string &line : DiagnosticLines(r.output))
                EXPECT_EQ(line.rfind("*** WARNING", 0), 0u) << r.output;
            EXPECT_TRUE(dir.Exists("t.OBJ"));
        }
    }
}

// Every NAME.c of the folder is a fixture, listed when the tests run.
INSTANTIATE_TEST_SUITE_P(Fixtures, EverydayForms, ::testing::ValuesIn(FixtureNames(EVERYDAY_FIXTURES, ".c")),
                         [](const ::testing::TestParamInfo<std::string> &p) {
                             return testsupport::TestNameOf(p.param);
                         });

} // namespace
