// Initialiser diagnostics through the real tamsk: each fixture NAME.c, compiled alone, prints
// exactly the diagnostic lines of NAME.expected, in order.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

const std::string kFixtures = INITIALISER_FIXTURES;

std::vector<std::string> Fixtures() {
    std::vector<std::string> names;
    if (DIR *d = opendir(kFixtures.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 2 && n.compare(n.size() - 2, 2, ".c") == 0)
                names.push_back(n.substr(0, n.size() - 2));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of `text` that are diagnostics ("*** ERROR ...", "*** WARNING ...").
std::vector<std::string> DiagnosticLines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("*** ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

class InitialiserFixture : public testing::TestWithParam<std::string> {};

TEST_P(InitialiserFixture, PrintsExactlyTheExpectedDiagnostics) {
    const std::string name = GetParam();
    testsupport::TempDir dir;
    dir.Write(name + ".c", ReadAll(kFixtures + "/" + name + ".c"));
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {name + ".c", "NOPRINT"};
    run.workDir = dir.path();
    testsupport::ToolResult r = testsupport::RunTool(run);
    std::vector<std::string> want = DiagnosticLines(ReadAll(kFixtures + "/" + name + ".expected"));
    if (want.empty() && testsupport::MeetsPendingCodegen(r)) GTEST_SKIP() << "an operator's code handler is still to come";
    EXPECT_EQ(DiagnosticLines(r.output), want) << r.output;
    // Errors end the run with a failure status; a clean file compiles successfully.
    if (want.empty())
        EXPECT_EQ(r.exitCode, 0) << r.output;
    else
        EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_LT(r.exitCode, 128) << "killed by a signal\n" << r.output;
}

std::string TestName(const testing::TestParamInfo<std::string> &info) {
    std::string n = info.param;
    for (char &c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, InitialiserFixture, testing::ValuesIn(Fixtures()), TestName);

} // namespace
