// The parser's fixture corpus, run through the real tamsk: good files (plain C89, which gcc
// also accepts, and 8051-dialect files) parse without errors; each bad file gives exactly the
// diagnostics that bad/expected.table lists for it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

const std::string kFixtures = PARSER_FIXTURES;

using testsupport::ReadFile;

std::vector<std::string> CFiles(const std::string &folder) {
    std::vector<std::string> names;
    for (const std::string &n : testsupport::FixtureNames(kFixtures + "/" + folder, ".c"))
        names.push_back(folder + "/" + n + ".c");
    return names;
}

// Runs tamsk on a copy of the fixture in a fresh folder.
testsupport::ToolResult Compile(const std::string &fixture, const testsupport::TempDir &dir) {
    std::string name = fixture.substr(fixture.find('/') + 1);
    dir.Write(name, ReadFile(kFixtures + "/" + fixture));
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {name, "NOPRINT"};
    run.workDir = dir.path();
    return testsupport::RunTool(run);
}

std::string Summary(const std::string &console) {
    return testsupport::DiagnosticSummary(testsupport::ParseDiagnostics(console));
}

std::string TestName(const testing::TestParamInfo<std::string> &p) { return testsupport::TestNameOf(p.param); }

class GoodFiles : public testing::TestWithParam<std::string> {};

TEST_P(GoodFiles, ParseWithoutErrors) {
    testsupport::TempDir dir;
    testsupport::ToolResult r = Compile(GetParam(), dir);
    if (testsupport::MeetsPendingCodegen(r)) GTEST_SKIP() << "an operator's code handler is still to come";
    EXPECT_NE(r.output.find("0 WARNING(S),  0 ERROR(S)"), std::string::npos) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Parser, GoodFiles, testing::ValuesIn([] {
                             std::vector<std::string> all = CFiles("good");
                             for (const std::string &f : CFiles("dialect")) all.push_back(f);
                             return all;
                         }()),
                         TestName);

class PlainC89 : public testing::TestWithParam<std::string> {};

// The plain fixtures are C89 as another compiler reads it, so they test the grammar and not our
// own idea of C.
TEST_P(PlainC89, GccAcceptsThem) {
    if (access("/usr/bin/gcc", X_OK) != 0) GTEST_SKIP() << "gcc not installed";
    testsupport::ToolRun run;
    run.program = "/usr/bin/gcc";
    run.args = {"-std=c89", "-pedantic", "-Werror", "-fsyntax-only", kFixtures + "/" + GetParam()};
    testsupport::ToolResult r = testsupport::RunTool(run);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Parser, PlainC89, testing::ValuesIn(CFiles("good")), TestName);

std::map<std::string, std::string> ExpectedTable() {
    std::map<std::string, std::string> table;
    std::ifstream in(kFixtures + "/bad/expected.table");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t bar = line.find(" | ");
        table["bad/" + line.substr(0, bar)] = line.substr(bar + 3);
    }
    return table;
}

class BadFiles : public testing::TestWithParam<std::string> {};

TEST_P(BadFiles, GiveTheListedDiagnostics) {
    static const std::map<std::string, std::string> table = ExpectedTable();
    auto it = table.find(GetParam());
    ASSERT_NE(it, table.end()) << "no expected line for " << GetParam();
    testsupport::TempDir dir;
    testsupport::ToolResult r = Compile(GetParam(), dir);
    EXPECT_EQ(Summary(r.output), it->second) << r.output;
    EXPECT_EQ(r.exitCode, 2) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Parser, BadFiles, testing::ValuesIn(CFiles("bad")), TestName);

} // namespace
