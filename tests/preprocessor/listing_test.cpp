// The listing file: paging, the source-line prefix, line splitting, tabs, NOPRINT, include and
// inactive lines, and diagnostics that come before the first line of C text.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tamsk_runner.h"

namespace {

// getline drops the '\n' and adds no empty entry for a final one, but a form feed stays at the
// front of the line behind it, so the paging test splits at '\f' before it compares a page's first
// line.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The listed source lines (line number, level, include mark, source) of a listing text.
std::vector<std::string> SourceLines(const std::string &text) {
    // The line must open with a number and two blanks, so "***" diagnostics, continuation lines
    // (blanks and a dash) and the numberless inactive lines drop out, while listed include lines
    // with their "=1" mark count.
    static const std::regex prefix("^ *[0-9]+  .*");
    std::vector<std::string> out;
    for (const std::string &line : Lines(text))
        if (std::regex_match(line, prefix)) out.push_back(line);
    return out;
}

std::string NumberedSource(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "int v" + std::to_string(i) + ";\n";
    return text;
}

TEST(Listing, PageLength18GivesSixteenSourceLinesAPage) {
    FixtureFolder folder;
    WriteFile(folder.File("p.c"), NumberedSource(60));
    folder.Run({"p.c", "PAGELENGTH(18)"});
    std::string listing = ReadFile(folder.File("p.LST"));
    std::vector<std::string> pages;
    std::stringstream in(listing);
    for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
    ASSERT_GE(pages.size(), 4u);
    // Page 1 holds the module header (heading, blank, three header lines, blank, column titles,
    // blank) and then 11 source lines; every following full page holds 16.
    EXPECT_EQ(SourceLines(pages[0]).size(), 11u);
    // Either way a full page has 19 lines: 8 + 11 on the first, 3 + 16 on the others. The 60 lines
    // leave 60 - 11 - 16 - 16 = 17 for page 4 onwards, so pages 2 and 3 are full.
    EXPECT_EQ(SourceLines(pages[1]).size(), 16u);
    EXPECT_EQ(SourceLines(pages[2]).size(), 16u);
    std::vector<std::string> page2 = Lines(pages[1]);
    EXPECT_NE(page2[0].find("PAGE 2"), std::string::npos);
    EXPECT_EQ(page2[1], "");
    EXPECT_EQ(page2[2], "");
    EXPECT_EQ(page2[3], "  12          int v12;");
}

TEST(Listing, DefaultPageLengthGivesSixtyTwoSourceLinesAPage) {
    FixtureFolder folder;
    WriteFile(folder.File("p.c"), NumberedSource(200));
    folder.Run({"p.c"});
    std::vector<std::string> pages;
    std::stringstream in(ReadFile(folder.File("p.LST")));
    for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
    ASSERT_GE(pages.size(), 3u);
    // Page 2 is measured because the module header shortens page 1 and the last page may be
    // part-filled; the three pages demanded above ensure that page 2 is not the last.
    EXPECT_EQ(SourceLines(pages[1]).size(), 62u);
}

TEST(Listing, SourceLinePrefixIsNumberInFourColumnsAndFourteenCharacters) {
    FixtureFolder folder;
    WriteFile(folder.File("n.c"), NumberedSource(9) + std::string(991, '\n') + "int last;\n");
    folder.Run({"n.c"});
    std::vector<std::string> lines = SourceLines(ReadFile(folder.File("n.LST")));
    ASSERT_GE(lines.size(), 1001u);
    EXPECT_EQ(lines[6], "   7          int v7;");
    EXPECT_EQ(lines[9], "  10          ");
    EXPECT_EQ(lines[1000], "1001          int last;");
}

TEST(Listing, NoprintLeavesAnExistingListingUntouched) {
    FixtureFolder folder;
    WriteFile(folder.File("q.c"), "int a;\n");
    WriteFile(folder.File("q.LST"), "an older listing\n");
    folder.Run({"q.c", "NOPRINT"});
    EXPECT_EQ(ReadFile(folder.File("q.LST")), "an older listing\n");
}

TEST(Listing, LongLinesContinueBehindThirteenBlanksAndADash) {
    FixtureFolder folder;
    std::string source = "int " + std::string(90, 'a') + ";"; // 95 characters
    WriteFile(folder.File("w.c"), source + "\n");
    folder.Run({"w.c", "PAGEWIDTH(72)"});
    std::vector<std::string> lines = Lines(ReadFile(folder.File("w.LST")));
    // The width of 72 less the 14-character prefix leaves 58 source characters; the other 95 - 58
    // = 37 start in the same column, behind 13 blanks and the dash.
    std::string first = "   1          " + source.substr(0, 58);
    auto it = std::find(lines.begin(), lines.end(), first);
    ASSERT_NE(it, lines.end()) << ReadFile(folder.File("w.LST"));
    ASSERT_NE(it + 1, lines.end());
    EXPECT_EQ(*(it + 1), std::string(13, ' ') + "-" + source.substr(58));
}

TEST(Listing, TabsCountFromTheStartOfTheSourceText) {
    FixtureFolder folder;
    // The leading tab gives four blanks and the one behind "ab" two. Counted from the start of the
    // listing line, the first would only reach from column 14 to 16, so the expected texts tell
    // the two ways apart.
    WriteFile(folder.File("t.c"), "\tint a;\nab\tc;\n");
    folder.Run({"t.c", "TABS(4)"});
    std::vector<std::string> lines = SourceLines(ReadFile(folder.File("t.LST")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "   1              int a;");
    EXPECT_EQ(lines[1], "   2          ab  c;");
}

TEST(Listing, IncludeLinesWithListincludeAndInactiveLinesWithCond) {
    FixtureFolder folder;
    WriteFile(folder.File("h.h"), "int in_header;\n");
    WriteFile(folder.File("c.c"), "#include \"h.h\"\n#if 0\nint skipped;\n#endif\nint after;\n");
    folder.Run({"c.c", "LISTINCLUDE"});
    std::vector<std::string> lines = Lines(ReadFile(folder.File("c.LST")));
    // Holds `lines` by reference, so once the second listing is assigned to it the same lambda
    // searches that one.
    auto has = [&](const std::string &l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("   1          #include \"h.h\""));
    EXPECT_TRUE(has("   1      =1  int in_header;"));
    EXPECT_TRUE(has("              int skipped;"));
    EXPECT_TRUE(has("   5          int after;"));

    // LISTINCLUDE is gone here too, so both lines vanish; `int after;` keeps number 5 because
    // unlisted lines still count.
    folder.Run({"c.c", "NOCOND"});
    lines = Lines(ReadFile(folder.File("c.LST")));
    EXPECT_FALSE(has("   1      =1  int in_header;"));
    EXPECT_FALSE(has("              int skipped;"));
    EXPECT_TRUE(has("   5          int after;"));
}

TEST(Listing, DiagnosticBeforeTheFirstLineFollowsTheModuleHeader) {
    FixtureFolder folder;
    WriteFile(folder.File("d.c"), "#pragma NOSUCHCONTROL\nint a;\n");
    folder.Run({"d.c"});
    std::vector<std::string> lines = Lines(ReadFile(folder.File("d.LST")));
    auto title = std::find(lines.begin(), lines.end(), "line level    source");
    ASSERT_NE(title, lines.end());
    // The header's blank line, the pragma's own line, then the diagnostic it raised.
    ASSERT_GE(lines.end() - title, 5);
    EXPECT_EQ(*(title + 2), "   1          #pragma NOSUCHCONTROL");
    EXPECT_EQ(*(title + 3), "*** WARNING C245 IN LINE 1 OF d.c: unknown #pragma, line ignored");
    EXPECT_EQ(*(title + 4), "   2          int a;");
}

} // namespace
