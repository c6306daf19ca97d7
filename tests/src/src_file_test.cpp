// The SRC file through the real tamsk: fixtures against files written by hand, source lines
// longer than the echo's pieces, and no SRC file (nor a part of one) after errors.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

const std::string kFixtures = SRC_FIXTURES;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

testsupport::ToolResult CompileSrc(const testsupport::TempDir &dir, std::vector<std::string> extra = {}) {
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {"t.c", "SRC", "NOPRINT", "ORDER", "NOAMAKE"};
    run.args.insert(run.args.end(), extra.begin(), extra.end());
    run.workDir = dir.path();
    return testsupport::RunTool(run);
}

// The SRC file's lines, the program's own path in the invocation line shown as "tamsk".
std::vector<std::string> SrcLines(const testsupport::TempDir &dir) {
    std::vector<std::string> lines = Lines(dir.Read("t.SRC"));
    const std::string program = TAMSK_BINARY;
    for (std::string &line : lines)
        if (size_t at = line.find(program); at != std::string::npos) line.replace(at, program.size(), "tamsk");
    return lines;
}

class SrcFixture : public testing::TestWithParam<std::string> {};

TEST_P(SrcFixture, MatchesTheExpectedFile) {
    testsupport::TempDir dir;
    const std::string base = kFixtures + "/" + GetParam();
    dir.Write("t.c", testsupport::ReadFile(base + ".c"));
    // NAME.controls, when there is one, gives controls of the case besides the usual ones.
    std::vector<std::string> controls;
    std::istringstream extra(testsupport::ReadFile(base + ".controls"));
    for (std::string control; extra >> control;) controls.push_back(control);
    testsupport::ToolResult result = CompileSrc(dir, controls);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(dir.Exists("t.OBJ")) << "SRC writes no object module";
    EXPECT_EQ(SrcLines(dir), Lines(testsupport::ReadFile(base + ".expected")));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SrcFixture, testing::ValuesIn(testsupport::FixtureNames(kFixtures, ".c")),
                         [](const testing::TestParamInfo<std::string> &i) { return testsupport::TestNameOf(i.param); });

TEST(SrcEcho, LongSourceLinesAreEchoedInPiecesThatEachStayAComment) {
    struct Case {
        size_t length; // characters of the long comment line
        std::vector<size_t> pieces;
    };
    const Case cases[] = {{509, {509}}, {510, {509, 1}}, {1200, {509, 509, 182}}};
    for (const Case &c : cases) {
        testsupport::TempDir dir;
        const std::string text = "/*" + std::string(c.length - 4, 'x') + "*/";
        dir.Write("t.c", text + "\nchar a;\n");
        testsupport::ToolResult result = CompileSrc(dir);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::vector<std::string> want;
        for (size_t at = 0, i = 0; i < c.pieces.size(); at += c.pieces[i++])
            want.push_back("; " + text.substr(at, c.pieces[i]));
        want.push_back("; char a;");
        std::vector<std::string> lines = SrcLines(dir);
        ASSERT_GE(lines.size(), want.size() + 1) << c.length;
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(want.size()) - 1, lines.end() - 1), want)
            << c.length;
        EXPECT_EQ(lines.back(), "\tEND") << c.length;
    }
}

TEST(SrcEcho, LastLineWithoutALineEndIsEchoedWhole) {
    testsupport::TempDir dir;
    dir.Write("t.c", "char a;\nchar b;");
    testsupport::ToolResult result = CompileSrc(dir);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> lines = SrcLines(dir);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"; char a;", "; char b;", "\tEND"}));
}

TEST(SrcEcho, InlineAssemblerLinesAreCopiedAsAssemblerText) {
    testsupport::TempDir dir;
    dir.Write("t.c", "char a;\n#pragma asm\n  MOV A,#1\n  NOP\n#pragma endasm\nchar b;\n");
    testsupport::ToolResult result = CompileSrc(dir);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> lines = SrcLines(dir);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 7, lines.end()),
              (std::vector<std::string>{"; char a;", "; #pragma asm", "    MOV A,#1", "    NOP", "; #pragma endasm",
                                        "; char b;", "\tEND"}));
}

TEST(SrcFailures, ErrorsLeaveNoSrcFileAndNoPartOfOne) {
    testsupport::TempDir dir;
    dir.Write("t.c", "char a;\nint b = ;\n");
    testsupport::ToolResult result = CompileSrc(dir);
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_EQ(dir.List(), std::vector<std::string>{"t.c"});
}

TEST(SrcFailures, FullDiskIsFatalAndLeavesOnlyTheEarlierFile) {
    testsupport::TempDir dir;
    // The whole source is echoed: 400 lines of 60 characters pass the 8 KB file-size limit.
    std::string source;
    for (int i = 0; i < 400; ++i) source += "/* " + std::string(54, 'c') + " */\n";
    dir.Write("t.c", source + "char a;\n");
    dir.Write("t.SRC", "earlier\n");
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {"t.c", "SRC", "NOPRINT", "NOAMAKE"};
    run.workDir = dir.path();
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    int readFd = -1;
    pid_t pid = testsupport::StartTool(run, &readFd);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    testsupport::ToolResult result = testsupport::FinishTool(pid, readFd);
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("WRITING TO FILE"), std::string::npos) << result.output;
    EXPECT_EQ(dir.Read("t.SRC"), "earlier\n");
    std::vector<std::string> files = dir.List();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"t.SRC", "t.c"}));
}

} // namespace
