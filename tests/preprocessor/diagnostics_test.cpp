// The preprocessor's diagnostics: a table of fixture -> expected console lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tamsk_runner.h"

namespace {

// diag/diagnostics.table: "fixture.c | expected line"; a fixture's lines in the order printed.
std::map<std::string, std::vector<std::string>> ReadTable() {
    std::map<std::string, std::vector<std::string>> table;
    std::ifstream in(std::string(PREPROCESSOR_FIXTURES) + "/diag/diagnostics.table");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t bar = line.find(" | ");
        table[line.substr(0, bar)].push_back(line.substr(bar + 3));
    }
    return table;
}

// The preprocessor's own diagnostics (C300..C399); the fixtures are not meant to be valid C, so
// what the parser says about their expanded text is left out.
std::vector<std::string> PreprocessorLines(const std::string &console) {
    std::vector<std::string> lines;
    for (const std::string &line : DiagnosticLines(console)) {
        size_t c = line.find(" C");
        if (c != std::string::npos && line.compare(c + 2, 1, "3") == 0) lines.push_back(line);
    }
    return lines;
}

class Diagnostics : public ::testing::TestWithParam<std::string> {};

TEST_P(Diagnostics, ConsoleShowsTheExpectedLines) {
    static const auto table = ReadTable();
    auto expected = table.find(GetParam());
    ASSERT_NE(expected, table.end()) << "no line for " << GetParam() << " in diag/diagnostics.table";
    FixtureFolder folder;
    TamskRun run = folder.Run({GetParam(), "NOPRINT"}, "diag");
    EXPECT_EQ(PreprocessorLines(run.console), expected->second) << run.console;
}

// Every .c file of the folder is a fixture, so that one missing from the table fails.
std::vector<std::string> Fixtures() {
    std::vector<std::string> names;
    for (const std::string &n : testsupport::FixtureNames(std::string(PREPROCESSOR_FIXTURES) + "/diag", ".c"))
        names.push_back(n + ".c");
    return names;
}

TEST(DiagnosticTable, NamesOnlyFixturesThatExist) {
    const std::vector<std::string> files = Fixtures();
    for (const auto &entry : ReadTable())
        EXPECT_NE(std::find(files.begin(), files.end(), entry.first), files.end()) << entry.first;
}

INSTANTIATE_TEST_SUITE_P(Table, Diagnostics, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string> &p) {
                             return testsupport::TestNameOf(p.param);
                         });

TEST(DiagnosticCases, ConditionalsNestedBeyond127) {
    FixtureFolder folder;
    std::string text;
    for (int i = 0; i < 128; ++i) text += "#if 1\n";
    for (int i = 0; i < 128; ++i) text += "#endif\n";
    WriteFile(folder.File("deep.c"), text);
    TamskRun run = folder.Run({"deep.c", "NOPRINT"});
    EXPECT_EQ(DiagnosticLines(run.console),
              (std::vector<std::string>{"*** ERROR C310 IN LINE 128 OF deep.c: conditionals too nested (128)",
                                        "*** WARNING C312 IN LINE 256 OF deep.c: misplaced endif control"}));
}

TEST(DiagnosticCases, MainSourceThatIsNoDiskFile) {
    FixtureFolder folder;
    TamskRun run = folder.Run({"/dev/null", "NOPRINT", "NOOBJECT", "PREPRINT(null.I)"});
    EXPECT_EQ(DiagnosticLines(run.console),
              (std::vector<std::string>{"*** ERROR C319 OF /dev/null: '/dev/null': not a disk file"}));
    EXPECT_EQ(run.exitCode, 2);
}

TEST(DiagnosticCases, WarningLevelZeroDropsPreprocessorWarnings) {
    FixtureFolder folder;
    TamskRun run = folder.Run({"d311_312.c", "NOPRINT", "WARNINGLEVEL(0)"}, "diag");
    EXPECT_TRUE(DiagnosticLines(run.console).empty()) << run.console;
    EXPECT_EQ(run.exitCode, 0);
}

TEST(DiagnosticCases, NinthWarningOfALineIsDroppedButErrorsNeverAre) {
    FixtureFolder folder;
    // Ten calls with too many arguments (warnings) and two with too few (errors) on one line.
    std::string line = "#define g(a) a\n";
    for (int i = 0; i < 10; ++i) line += "g(1,2) ";
    line += "f(1) f(1)\n";
    WriteFile(folder.File("queue.c"), "#define f(a,b) a\n" + line);
    TamskRun run = folder.Run({"queue.c", "NOPRINT"});
    std::vector<std::string> lines = PreprocessorLines(run.console);
    ASSERT_EQ(lines.size(), 10u) << run.console;
    EXPECT_EQ(lines[7], "*** WARNING C307 IN LINE 3 OF queue.c: macro 'g': parameter count mismatch");
    EXPECT_EQ(lines[8], "*** ERROR C307 IN LINE 3 OF queue.c: macro 'f': parameter count mismatch");
    EXPECT_EQ(run.exitCode, 2);
}

} // namespace
