// The extended object format through the real tamsk: a module of declarations and data dumped
// by omfdump and compared with a dump written by hand, variables at absolute addresses, the module information of the 80C251
// source mode, the NOCASE rule for symbol names, and no module after an error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

const std::string kFixtures = OBJECT_FIXTURES;

testsupport::ToolResult RunIn(const char *program, const testsupport::TempDir &dir,
                              const std::vector<std::string> &args) {
    testsupport::ToolRun run;
    run.program = program;
    run.args = args;
    run.workDir = dir.path();
    return testsupport::RunTool(run);
}

// The source file's time in the module's source-file record.
constexpr time_t kSourceTime = 0x01020304;

// Compiles a fixture as t.c with the controls and returns omfdump's output for its module.
std::string CompileAndDump(const testsupport::TempDir &dir, std::vector<std::string> controls,
                           const std::string &fixture = "omf2_data") {
    dir.Write("t.c", testsupport::ReadFile(kFixtures + "/" + fixture + ".c"));
    utimbuf times{kSourceTime, kSourceTime};
    EXPECT_EQ(::utime(dir.File("t.c").c_str(), &times), 0);
    std::vector<std::string> args = {"t.c", "NOAMAKE", "NOPRINT"};
    args.insert(args.end(), controls.begin(), controls.end());
    testsupport::ToolResult compiled = RunIn(TAMSK_BINARY, dir, args);
    EXPECT_EQ(compiled.exitCode, 0) << compiled.output;
    if (!dir.Exists("t.OBJ")) return "";
    testsupport::ToolResult dumped = RunIn(OMFDUMP_BINARY, dir, {dir.File("t.OBJ")});
    EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
    return dumped.output;
}

// Every control that selects the extended format writes the same module for plain 8051 code.
class ExtendedModule : public testing::TestWithParam<const char *> {};

TEST_P(ExtendedModule, MatchesTheDumpWrittenByHand) {
    testsupport::TempDir dir;
    EXPECT_EQ(CompileAndDump(dir, {GetParam()}), testsupport::ReadFile(kFixtures + "/omf2_data.dump"));
}

INSTANTIATE_TEST_SUITE_P(Controls, ExtendedModule, testing::Values("OMF2", "O2", "OMF251"));

// A variable at an absolute address takes a segment of its own at that address, which its public
// definition names.
TEST(ExtendedModuleAbsolute, VariablesAtAnAddressHaveTheirOwnSegments) {
    testsupport::TempDir dir;
    EXPECT_EQ(CompileAndDump(dir, {"OMF2"}, "omf2_absolute"), testsupport::ReadFile(kFixtures + "/omf2_absolute.dump"));
}

TEST(ExtendedModuleInfo, SourceModeOf80C251SetsItsTargetFlag) {
    testsupport::TempDir dir;
    std::string dump = CompileAndDump(dir, {"MODSRC"});
    EXPECT_NE(dump.find("X2MODINFO model=2 rsv=0x00 target=0x22 "), std::string::npos) << dump;
}

TEST(ExtendedModuleNames, NocaseUpperCasesSymbolsButNotTheModuleName) {
    testsupport::TempDir dir;
    std::string dump = CompileAndDump(dir, {"OMF2", "NOCASE"});
    EXPECT_NE(dump.find("X2MODNAME name=\"T\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("name=\"OTHER\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("name=\"COUNTER\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("name=\"counter\""), std::string::npos) << dump;
}

TEST(ExtendedModuleErrors, NoObjectFileAfterAnError) {
    testsupport::TempDir dir;
    dir.Write("t.c", "int x = ;\n");
    testsupport::ToolResult compiled = RunIn(TAMSK_BINARY, dir, {"t.c", "OMF2", "NOPRINT"});
    EXPECT_EQ(compiled.exitCode, 2) << compiled.output;
    EXPECT_FALSE(dir.Exists("t.OBJ"));
}

} // namespace
