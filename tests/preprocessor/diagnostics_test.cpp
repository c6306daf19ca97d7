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

// Macros that double at each level: E<n> expands to 2^n copies of E0.
std::string DoublingMacros(const std::string &e0, int levels) {
    std::string text = "#define E0 " + e0 + "\n";
    for (int i = 1; i <= levels; ++i)
        text += "#define E" + std::to_string(i) + " E" + std::to_string(i - 1) + " E" + std::to_string(i - 1) + "\n";
    return text;
}

// A flood of errors (4096 names where one initialiser stands) ends the run at the 101st error
// instead of printing them all.
TEST(DiagnosticCases, RunEndsAfterAHundredErrors) {
    FixtureFolder folder;
    WriteFile(folder.File("flood.c"), DoublingMacros("x", 12) + "int y = E12;\nint z;\n");
    TamskRun run = folder.Run({"flood.c"});
    std::vector<std::string> lines = DiagnosticLines(run.console);
    ASSERT_EQ(lines.size(), 101u) << run.console.substr(0, 2000);
    EXPECT_EQ(lines.back(), "*** ERROR C141 IN LINE 14 OF flood.c: syntax error near 'x'");
    EXPECT_NE(run.console.find("  ERROR:    (LINE 14), MORE THAN 100 ERRORS IN SOURCE-FILE\nTAMSK TERMINATED.\n"),
              std::string::npos)
        << run.console.substr(run.console.size() - 500);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(FileExists(folder.File("flood.LST")));
}

// One macro use reads at most 200,000 characters of expansion text, nested rescans included:
// 2^30 copies would take hours. A large table expansion stays well inside.
TEST(DiagnosticCases, ExpansionTextIsBounded) {
    FixtureFolder folder;
    WriteFile(folder.File("double.c"), DoublingMacros("", 30) + "E30\n");
    TamskRun run = folder.Run({"double.c", "NOPRINT"});
    EXPECT_NE(run.console.find("  ACTION:  PREPROCESSING INPUT FILE\n  ERROR:   EXPANSION BUFFER OVERFLOW\n"),
              std::string::npos)
        << run.console;
    EXPECT_EQ(run.exitCode, 3);

    std::string table = "#define X(n) n,\n#define TABLE";
    for (int i = 0; i < 3000; ++i) table += " X(" + std::to_string(i) + ")";
    WriteFile(folder.File("table.c"), table + "\nint code t[] = { TABLE 0 };\n");
    run = folder.Run({"table.c", "NOPRINT"});
    EXPECT_TRUE(DiagnosticLines(run.console).empty()) << run.console.substr(0, 2000);
    EXPECT_EQ(run.exitCode, 0);
}

} // namespace
