// The symbol listing and the module information of a module that declares every storage class,
// memory space and type kind, compiled by the real tamsk with SYMBOLS (and ORDER, so that the
// symbols follow declaration order; one long page). The code size is left out: it is the code
// generator's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tool_runner.h"

namespace {

const std::string kFixtures = SYMBOL_FIXTURES;

using testsupport::ReadFile;

// The lines from the symbol heading to the end of the module information, without the code
// size line.
std::string Sections(const std::string &listing) {
    std::istringstream in(listing);
    std::string out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("NAME    ", 0) == 0) inside = true;
        if (!inside || line.rfind("   CODE SIZE ", 0) == 0) continue;
        out += line + "\n";
        if (line == "END OF MODULE INFORMATION.") break;
    }
    return out;
}

TEST(SymbolListing, ListsEveryKindOfSymbolAndTheModuleSizes) {
    testsupport::TempDir dir;
    dir.Write("symbols.c", ReadFile(kFixtures + "/symbols.c"));
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {"symbols.c", "SYMBOLS", "ORDER", "PAGELENGTH(200)"};
    run.workDir = dir.path();
    testsupport::ToolResult r = testsupport::RunTool(run);
    if (testsupport::MeetsPendingCodegen(r)) GTEST_SKIP() << "an operator's code handler is still to come";
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(dir.Exists("symbols.LST")) << r.output;
    const std::string want = Sections(ReadFile(kFixtures + "/symbols.expected"));
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Sections(dir.Read("symbols.LST")), want);
}

TEST(SymbolListing, NoSymbolSectionWithoutTheControl) {
    testsupport::TempDir dir;
    dir.Write("symbols.c", ReadFile(kFixtures + "/symbols.c"));
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {"symbols.c"};
    run.workDir = dir.path();
    testsupport::ToolResult r = testsupport::RunTool(run);
    if (testsupport::MeetsPendingCodegen(r)) GTEST_SKIP() << "an operator's code handler is still to come";
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string listing = dir.Read("symbols.LST");
    EXPECT_EQ(listing.find("NAME                                    CLASS"), std::string::npos);
    EXPECT_NE(listing.find("MODULE INFORMATION:   STATIC OVERLAYABLE"), std::string::npos);
}

// A function with a parameter block beside its register parameters: the parameters that arrive
// in registers are held there (the listing names no frame offset for them, as for a function
// without a block); the fourth, which has no register, keeps its place in the block.
TEST(SymbolListing, RegisterParametersBesideAParameterBlockAreRegisters) {
    testsupport::TempDir dir;
    dir.Write("block.c", "char h(char a, char b, char c, char d) { return a + b + c + d; }\n");
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {"block.c", "SYMBOLS"};
    run.workDir = dir.path();
    testsupport::ToolResult r = testsupport::RunTool(run);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string listing = dir.Read("block.LST");
    for (const char *line : {"  a. . . . . . . . . . . . . . . . . .  * REG *  DATA   CHAR     -----  1\n",
                             "  b. . . . . . . . . . . . . . . . . .  * REG *  DATA   CHAR     -----  1\n",
                             "  c. . . . . . . . . . . . . . . . . .  * REG *  DATA   CHAR     -----  1\n",
                             "  d. . . . . . . . . . . . . . . . . .  AUTO     DATA   CHAR     0003H  1\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
}

// A defined function's member list holds its parameters and locals; calls after the definition
// still see the parameter list it was declared with.
TEST(SymbolListing, CallsAfterADefinitionKeepTheDeclaredParameterList) {
    testsupport::TempDir dir;
    dir.Write("calls.c", "void v(void) { char k; k = 1; }\n"
                         "int two(int a, int b) { int r; r = a + b; return r; }\n"
                         "void main(void) { v(); two(1, 2); v(3); }\n");
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {"calls.c", "NOPRINT"};
    run.workDir = dir.path();
    testsupport::ToolResult r = testsupport::RunTool(run);
    EXPECT_NE(r.output.find("*** ERROR C207 IN LINE 3 OF calls.c: 'v': declared with 'void' parameter list"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("0 WARNING(S),  1 ERROR(S)"), std::string::npos) << r.output;
}

} // namespace
