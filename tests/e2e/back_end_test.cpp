// The back end end to end: small C fixtures compiled through jump optimisation, through the
// register assignment or through code generation (tripkeep --after=...) give the operations and
// instruction records written by hand in tests/fixtures/jumps, tests/fixtures/locations and
// tests/fixtures/codegen; the missing-return warnings of the flow graph and no work file left
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

std::string ReadFile(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool HasWorkFile(const TempDir &dir) {
    for (const std::string &name : dir.List())
        if (name.rfind("__TAMSK_", 0) == 0) return true;
    return false;
}

// The fixtures of a folder: every NAME.c beside a NAME.dump, by name.
std::vector<std::string> Fixtures(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0)
                names.push_back(name.substr(0, name.size() - 2));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Compiles the fixture with tripkeep up to the stage and compares the dump.
void ExpectStageDump(const std::string &folder, const std::string &name, const char *stage) {
    const std::string base = folder + "/" + name;
    TempDir dir;
    TempDir tmp;
    dir.Write("t.c", ReadFile(base + ".c"));
    ToolRun run{TRIPKEEP_PATH, {stage, "t.dump", "t.c"}, "", dir.path(), {{"TMP", tmp.path()}}, {}};
    ToolResult r = RunTool(run);
    EXPECT_LE(r.exitCode, 1) << r.output; // a fixture may draw a warning of the front end
    EXPECT_EQ(dir.Read("t.dump"), ReadFile(base + ".dump"));
    EXPECT_FALSE(HasWorkFile(tmp));
}

class JumpFixtures : public ::testing::TestWithParam<std::string> {};

TEST_P(JumpFixtures, OperationsAfterJumpOptimisation) {
    ExpectStageDump(JUMP_FIXTURES, GetParam(), "--after=jumps");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JumpFixtures, ::testing::ValuesIn(Fixtures(JUMP_FIXTURES)));

class LocationFixtures : public ::testing::TestWithParam<std::string> {};

TEST_P(LocationFixtures, LocationCodesAfterRegisterAssignment) {
    ExpectStageDump(LOCATION_FIXTURES, GetParam(), "--after=locations");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LocationFixtures, ::testing::ValuesIn(Fixtures(LOCATION_FIXTURES)));

class CodeFixtures : public ::testing::TestWithParam<std::string> {};

// Every function's instruction records as the object output receives them, the register mask
// stored in each function's type, and the module's externals.
TEST_P(CodeFixtures, InstructionRecordsHandedToTheObjectOutput) {
    ExpectStageDump(CODEGEN_FIXTURES, GetParam(), "--after=code");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CodeFixtures, ::testing::ValuesIn(Fixtures(CODEGEN_FIXTURES)));

TEST(BackEndFixtures, EveryFolderHasFixtures) {
    EXPECT_GE(Fixtures(JUMP_FIXTURES).size(), 6u);
    EXPECT_GE(Fixtures(LOCATION_FIXTURES).size(), 4u);
    EXPECT_GE(Fixtures(CODEGEN_FIXTURES).size(), 11u);
}

// The diagnostic lines of a tamsk run.
std::vector<std::string> WarningLines(const std::string &output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("*** ", 0) == 0) lines.push_back(line);
    return lines;
}

TEST(MissingReturn, WarningsByExitPaths) {
    struct Case {
        const char *what;
        const char *source;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"if/else returning in both branches",
         "int g;\nint f(char a)\n{\n    if (a) return 1;\n    else return 2;\n}\n",
         {}},
        {"a return in one branch",
         "int g;\nint f(char a)\n{\n    if (a) return 1;\n    g = 2;\n}\n",
         {"*** WARNING C291 IN LINE 5 OF t.c: not every exit path returns a value"}},
        {"no return",
         "int g;\nint f(void)\n{\n    g = 1;\n}\n",
         {"*** WARNING C290 IN LINE 4 OF t.c: missing return value"}},
        {"no statement at all",
         "int f(void)\n{\n}\n",
         {"*** WARNING C290 IN LINE 1 OF t.c: missing return value"}},
        {"no return under WARNINGLEVEL(0)",
         "#pragma WARNINGLEVEL(0)\nint g;\nint f(void)\n{\n    g = 1;\n}\n",
         {}},
        {"a void function", "int g;\nvoid f(void)\n{\n    g = 1;\n}\n", {}},
        {"a loop that never ends", "int g;\nint f(void)\n{\n    for (;;) g++;\n}\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir tmp;
        dir.Write("t.c", c.source);
        // The warnings come from the flow graph, before code generation: the stage tool shows them
        // for any operator, whether its code handler is built or not.
        ToolResult r = RunTool({TRIPKEEP_PATH, {"--after=locations", "t.dump", "t.c"}, "", dir.path(),
                                {{"TMP", tmp.path()}}, {}});
        EXPECT_EQ(WarningLines(r.output), c.warnings) << r.output;
        EXPECT_EQ(r.exitCode, c.warnings.empty() ? 0 : 1) << r.output;
        EXPECT_FALSE(HasWorkFile(tmp));
    }
}

} // namespace
