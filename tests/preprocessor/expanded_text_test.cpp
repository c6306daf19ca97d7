// The expanded text (.I file of PREPRINT) of fixtures against hand-written expectations.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tamsk_runner.h"

namespace {

std::string WithFolder(std::string text, const std::string &folder) {
    for (size_t at; (at = text.find("@DIR@")) != std::string::npos;) text.replace(at, 5, folder);
    return text;
}

class ExpandedText : public ::testing::TestWithParam<const char *> {};

TEST_P(ExpandedText, MatchesExpectedFile) {
    FixtureFolder folder;
    std::string name = GetParam();
    folder.Run({name + ".c", "PREPRINT"});
    ASSERT_TRUE(FileExists(folder.File(name + ".I"))) << "no .I written";
    EXPECT_EQ(ReadFile(folder.File(name + ".I")),
              WithFolder(ReadFile(folder.File(name + ".I.expected")), folder.Path()));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExpandedText,
                         ::testing::Values("two_lines", "std_example3", "std_example4", "conditionals", "text",
                                           "splice", "includes", "line", "pragma"));

TEST(ExpandedTextCases, CrLfLineEndsAndSpliceBeforeCrLf) {
    FixtureFolder folder;
    WriteFile(folder.File("crlf.c"), "int a = 1 + \\\r\n 2;\r\n#define X 7\r\nint b = X;\r\n");
    folder.Run({"crlf.c", "PREPRINT"});
    EXPECT_EQ(ReadFile(folder.File("crlf.I")), "\n#line 1 \"crlf.c\" /0\n int a = 1 +  2;\n\n \n int b = 7;\n");
}

TEST(ExpandedTextCases, MissingMainSourceLeavesOnlyTheDiagnosticLine) {
    FixtureFolder folder;
    TamskRun run = folder.Run({"nofile.c", "PREPRINT"});
    EXPECT_EQ(ReadFile(folder.File("nofile.I")), "#error *** ERROR C318 OF nofile.c: can't open file 'nofile.c'\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.console.find("*** ERROR C318 OF nofile.c: can't open file 'nofile.c'\n"), std::string::npos);
}

TEST(ExpandedTextCases, FileWithoutFinalLineBreakGetsOne) {
    FixtureFolder folder;
    WriteFile(folder.File("nolf.c"), "int a;");
    folder.Run({"nolf.c", "PREPRINT"});
    EXPECT_EQ(ReadFile(folder.File("nolf.I")), "\n#line 1 \"nolf.c\" /0\n int a;\n");
}

// A line of any length stays one line: nothing is cut, and the lines after it keep their numbers.
TEST(ExpandedTextCases, LongLineStaysOneLine) {
    FixtureFolder folder;
    std::string longLine(65533 + 10, '1');
    WriteFile(folder.File("long.c"), longLine + "\r\nint after = __LINE__;\n");
    folder.Run({"long.c", "PREPRINT", "NOPRINT"});
    EXPECT_EQ(ReadFile(folder.File("long.I")), "\n#line 1 \"long.c\" /0\n " + longLine + "\n int after = 2;\n");
}

// The parse pass reads such a line whole too: a token across the old cut stays one token, and
// diagnostics and the listing name the right lines.
TEST(ExpandedTextCases, LongLineIsParsedWhole) {
    FixtureFolder folder;
    std::string longLine = "int a = " + std::string(65525, ' ') + "12345; char s[] = \"" + std::string(70000, 'x');
    WriteFile(folder.File("long.c"), longLine + "\";\nint b = ;\nint c;\n");
    TamskRun run = folder.Run({"long.c", "PRINT"});
    EXPECT_EQ(DiagnosticLines(run.console),
              std::vector<std::string>({"*** ERROR C102 IN LINE 1 OF long.c: '<string>': string too long",
                                        "*** ERROR C141 IN LINE 2 OF long.c: syntax error near ';'"}));
    std::string listing = ReadFile(folder.File("long.LST"));
    EXPECT_NE(listing.find("\n   3          int c;\n"), std::string::npos) << listing.substr(listing.size() - 400);
}

TEST(ExpandedTextCases, DefineControlAndPredefinedMacros) {
    FixtureFolder folder;
    WriteFile(folder.File("def.c"), "A B C __STDC__ __ZELKOR__ __TAMSK__ __MODEL__\n");
    folder.Run({"def.c", "PREPRINT", "COMPACT", "DEFINE(A,B=2,C=x y)"});
    EXPECT_EQ(ReadFile(folder.File("def.I")), "\n#line 1 \"def.c\" /0\n  2 x y 1 1 100 1\n");
}

TEST(ExpandedTextCases, DateAndTimeMacrosHaveTheirFormats) {
    FixtureFolder folder;
    WriteFile(folder.File("date.c"), "__DATE__ __TIME__ __DATE2__\n");
    folder.Run({"date.c", "PREPRINT"});
    std::string text = ReadFile(folder.File("date.I"));
    std::regex form(" \"[A-Z][a-z]{2} [0-9]{2} [0-9]{4}\" \"[0-9]{2}:[0-9]{2}:[0-9]{2}\" "
                    "\"[0-9]{2}/[0-9]{2}/[0-9]{2}\"\n");
    EXPECT_TRUE(std::regex_match(text.substr(text.find("/0\n") + 3), form)) << text;
}

TEST(ExpandedTextCases, EnvironmentNamesInDefinesAndIncludeNames) {
    FixtureFolder folder;
    WriteFile(folder.File("proj/cfg.h"), "int cfg;\n");
    WriteFile(folder.File("env.c"),
              "#define $ENVNAME$\n#define $$ENVNAME$$\n_2nd_board ENVNAME\n#include \"$PRJ$\\cfg.h\"\n");
    folder.Run({"env.c", "PREPRINT"}, "", {{"ENVNAME", "2nd-board"}, {"PRJ", folder.File("proj") + ";/elsewhere"}});
    EXPECT_EQ(ReadFile(folder.File("env.I")), "\n#line 1 \"env.c\" /0\n \n \n  2nd_board\n \n#line 1 \"" +
                                                  folder.File("proj/cfg.h") +
                                                  "\" /0\n int cfg;\n#line 4 \"env.c\" /0\n \n");
}

// Which of several candidate files an include picks, as candidates are removed one by one.
TEST(ExpandedTextCases, IncludeSearchOrder) {
    FixtureFolder folder;
    // main/m.c includes sub/i.h, which includes x.h; every folder of the search holds an x.h.
    WriteFile(folder.File("main/m.c"), "#include \"sub/i.h\"\n#include <x.h>\n");
    WriteFile(folder.File("main/sub/i.h"), "#include \"x.h\"\n");
    const char *const places[] = {"main/x.h", "main/sub/x.h", "incdir/x.h", "env/x.h"};
    for (int i = 0; i < 4; ++i) WriteFile(folder.File(places[i]), "int from_" + std::to_string(i) + ";\n");
    auto picked = [&]() {
        folder.Run({"m.c", "PREPRINT", "NOPRINT", "INCDIR(../incdir)"}, "main", {{"ZADERORE", "../env"}});
        std::string text = ReadFile(folder.File("main/m.I"));
        size_t at = text.find("int from_");
        return at == std::string::npos ? -1 : text[at + 9] - '0';
    };
    // Quoted form: the name as given (relative to the current folder, main/), the including
    // file's folder, INCDIR, ZADERORE (the default folder beside the compiler is not here).
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(picked(), i);
        std::remove(folder.File(places[i]).c_str());
    }
    EXPECT_EQ(picked(), -1);
}
} // namespace

namespace {

TEST(ExpandedTextCases, NopreprocessReadsTheSourceAsExpandedText) {
    FixtureFolder folder;
    WriteFile(folder.File("raw.c"), "#define X 1\nint a = X;\n");
    folder.Run({"raw.c", "NOPREPROCESS", "PREPRINT"});
    EXPECT_EQ(ReadFile(folder.File("raw.I")), "#define X 1\nint a = X;\n");
    std::string listing = ReadFile(folder.File("raw.LST"));
    // The parser then rejects the unprocessed directive; its diagnostics stand between the lines.
    EXPECT_NE(listing.find("   1          #define X 1\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("   2          int a = X;\n"), std::string::npos) << listing;
}

} // namespace
