// The back end end to end: small C fixtures compiled through jump optimisation, through the
// register assignment or through code generation (tripkeep --after=...) give the operations and
// instruction records written by hand in tests/fixtures/jumps, tests/fixtures/locations and
// tests/fixtures/codegen, and the instruction lists after sizing (--after=sizing) those of
// tests/fixtures/sized; the missing-return warnings of the flow graph and no work file left
// behind; and the operator corpus of tests/fixtures/operators compiled in every model and at the
// optimisation levels that change the code generator's choices.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_matrix.h"
#include "tool_runner.h"

using testsupport::DiagnosticLines;
using testsupport::FixtureNames;
using testsupport::HasWorkFile;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

// The cases of a fixture folder: each NAME.dump, the expected dump of NAME.c; a source compiled
// under several controls has one NAME.CONTROL.dump per control instead (memory_spaces.LARGE.dump:
// memory_spaces.c compiled with LARGE).
std::vector<std::string> FixtureCases(const std::string &folder) { return FixtureNames(folder, ".dump"); }

// The source of a case: its name up to the control.
std::string CaseSource(const std::string &name) { return name.substr(0, name.find('.')); }

// Compiles the case's fixture with tripkeep up to the stage and compares the dump. A fixture whose
// name ends in "_mx" is compiled by the extended (80C51MX) variant: tripkeep through a link named
// tamskx.
void ExpectStageDump(const std::string &folder, const std::string &name, const char *stage) {
    const std::string source = CaseSource(name);
    TempDir dir;
    TempDir tmp;
    dir.Write("t.c", ReadFile(folder + "/" + source + ".c"));
    std::string program = TRIPKEEP_PATH;
    if (source.ends_with("_mx")) {
        program = dir.File("tamskx");
        EXPECT_EQ(::symlink(TRIPKEEP_PATH, program.c_str()), 0);
    }
    ToolRun run{program, {stage, "t.dump", "t.c"}, "", dir.path(), {{"TMP", tmp.path()}}, {}};
    if (source != name) run.args.push_back(name.substr(source.size() + 1));
    ToolResult r = RunTool(run);
    EXPECT_LE(r.exitCode, 1) << r.output; // a fixture may draw a warning of the front end
    EXPECT_EQ(dir.Read("t.dump"), ReadFile(folder + "/" + name + ".dump"));
    EXPECT_FALSE(HasWorkFile(tmp));
}

const auto kFixtureName = [](const ::testing::TestParamInfo<std::string> &p) {
    std::string name = p.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
};

class JumpFixtures : public ::testing::TestWithParam<std::string> {};

TEST_P(JumpFixtures, OperationsAfterJumpOptimisation) { ExpectStageDump(JUMP_FIXTURES, GetParam(), "--after=jumps"); }

// Every NAME.c of the folder is a fixture; its NAME.dump holds the expected operations.
INSTANTIATE_TEST_SUITE_P(Fixtures, JumpFixtures, ::testing::ValuesIn(FixtureCases(JUMP_FIXTURES)), kFixtureName);

class LocationFixtures : public ::testing::TestWithParam<std::string> {};

TEST_P(LocationFixtures, LocationCodesAfterRegisterAssignment) {
    ExpectStageDump(LOCATION_FIXTURES, GetParam(), "--after=locations");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LocationFixtures, ::testing::ValuesIn(FixtureCases(LOCATION_FIXTURES)),
                         kFixtureName);

class CodeFixtures : public ::testing::TestWithParam<std::string> {};

// Every function's instruction records as the object output receives them, the register mask
// stored in each function's type, and the module's externals.
TEST_P(CodeFixtures, InstructionRecordsHandedToTheObjectOutput) {
    ExpectStageDump(CODEGEN_FIXTURES, GetParam(), "--after=code");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CodeFixtures, ::testing::ValuesIn(FixtureCases(CODEGEN_FIXTURES)), kFixtureName);

class SizedFixtures : public ::testing::TestWithParam<std::string> {};

// Every function's instruction list as the object output's sizing leaves it: after the
// module-wide common-code factoring, the common-code function first.
TEST_P(SizedFixtures, InstructionListsAfterSizing) { ExpectStageDump(SIZED_FIXTURES, GetParam(), "--after=sizing"); }

INSTANTIATE_TEST_SUITE_P(Fixtures, SizedFixtures, ::testing::ValuesIn(FixtureCases(SIZED_FIXTURES)), kFixtureName);

TEST(BackEndFixtures, EveryFixtureHasItsExpectedDump) {
    for (const char *folder : {JUMP_FIXTURES, LOCATION_FIXTURES, CODEGEN_FIXTURES, SIZED_FIXTURES}) {
        EXPECT_FALSE(FixtureNames(folder, ".c").empty()) << folder;
        std::vector<std::string> sources;
        for (const std::string &name : FixtureCases(folder)) sources.push_back(CaseSource(name));
        std::sort(sources.begin(), sources.end());
        sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
        EXPECT_EQ(FixtureNames(folder, ".c"), sources) << folder;
    }
}

// The warnings stand in the line of the last line mark before the function's end: its closing
// brace.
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
         {"*** WARNING C291 IN LINE 6 OF t.c: not every exit path returns a value"}},
        {"no return",
         "int g;\nint f(void)\n{\n    g = 1;\n}\n",
         {"*** WARNING C290 IN LINE 5 OF t.c: missing return value"}},
        {"no statement at all", "int f(void)\n{\n}\n", {"*** WARNING C290 IN LINE 3 OF t.c: missing return value"}},
        {"no return under WARNINGLEVEL(0)", "#pragma WARNINGLEVEL(0)\nint g;\nint f(void)\n{\n    g = 1;\n}\n", {}},
        {"a void function", "int g;\nvoid f(void)\n{\n    g = 1;\n}\n", {}},
        {"a loop that never ends", "int g;\nint f(void)\n{\n    for (;;) g++;\n}\n", {}},
        // OPTIMIZE(0) keeps the switch's unused end label after the default's return.
        {"a switch returning in every case and the default, at OPTIMIZE(0)",
         "#pragma OPTIMIZE(0)\nint f(char c)\n{\n    switch (c) {\n    case 1: return 10;\n    case 2: return 20;\n"
         "    default: return 0;\n    }\n}\n",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir tmp;
        dir.Write("t.c", c.source);
        // The warnings come from the flow graph, before code generation: the stage tool shows them
        // for any operator, whether its code handler is built or not.
        ToolResult r =
            RunTool({TRIPKEEP_PATH, {"--after=locations", "t.dump", "t.c"}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
        EXPECT_EQ(DiagnosticLines(r.output), c.warnings) << r.output;
        EXPECT_EQ(r.exitCode, c.warnings.empty() ? 0 : 1) << r.output;
        EXPECT_FALSE(HasWorkFile(tmp));
    }
}

// Which variables the register-variable passes keep in a register, by the RASN note of each in
// the code: level 7 gives a second chance to the variables that its live bits show assigned
// before every use, where the first pass's test sees a loop going back before their first store
// and would keep the register over the whole function (here across a call).
TEST(RegisterVariables, SecondPassByLiveBits) {
    // An inner loop's counter, assigned afresh in every round of the outer loop.
    const char *counter = "extern void report(void);\nunsigned char xdata buf[8];\n"
                          "void scale(unsigned char n)\n{\n    unsigned char i;\n    while (n--)\n"
                          "        for (i = 0; i < 8; ++i)\n            buf[i] += n;\n    report();\n}\n";
    // The same counter with a value stored after the inner loop that no round reads.
    const char *deadStore = "extern void report(void);\nunsigned char xdata buf[8];\n"
                            "void scale(unsigned char n)\n{\n    unsigned char i;\n    while (n--) {\n"
                            "        i = n;\n        do\n            buf[i & 7] += n;\n        while (--i);\n"
                            "        if (n == 4)\n            i = 1;\n    }\n    report();\n}\n";
    // A value assigned in both arms of an if/else (the first store lies in one arm only).
    const char *arms = "extern void report(void);\nunsigned char sum;\n"
                       "void scale(unsigned char n)\n{\n    unsigned char i;\n    while (n--) {\n"
                       "        if (n & 1)\n            i = n + 10;\n        else\n            i = n;\n"
                       "        sum += i;\n    }\n    report();\n}\n";
    // A counter whose value from the round before is read at the top of the outer loop.
    const char *carried = "extern void report(void);\nunsigned char xdata buf[8];\nunsigned char last;\n"
                          "void scale(unsigned char n)\n{\n    unsigned char i;\n    while (n--) {\n"
                          "        if (n == 2)\n            last = i;\n        for (i = 0; i < 8; ++i)\n"
                          "            buf[i] += n;\n    }\n    report();\n}\n";
    struct Case {
        const char *what;
        const char *source;
        const char *level;
        bool inRegister;
    };
    const Case cases[] = {
        {"a counter assigned in every round, level 6: one pass, in memory", counter, "OPTIMIZE(6)", false},
        {"a counter assigned in every round, level 7: in a register", counter, "OPTIMIZE(7)", true},
        {"a counter assigned in every round, level 11", counter, "OPTIMIZE(11)", true},
        {"a store that no round reads, level 6", deadStore, "OPTIMIZE(6)", false},
        {"a store that no round reads, level 7", deadStore, "OPTIMIZE(7)", true},
        {"a value of both arms of an if/else, level 6", arms, "OPTIMIZE(6)", false},
        {"a value of both arms of an if/else, level 7", arms, "OPTIMIZE(7)", true},
        {"a value carried into the next round, level 7: in memory", carried, "OPTIMIZE(7)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir tmp;
        dir.Write("t.c", c.source);
        ToolResult r = RunTool(
            {TRIPKEEP_PATH, {"--after=code", "t.dump", "t.c", c.level}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        const std::string code = dir.Read("t.dump");
        EXPECT_NE(code.find("RASN n\n"), std::string::npos) << code;
        EXPECT_EQ(code.find("RASN i\n") != std::string::npos, c.inRegister) << code;
    }
}

// The operator corpus: every file compiles in each memory model at the optimisation levels that
// switch the code generator's choices (0, 3, 8, 11) without an error, an internal one above all.
// Each file in each model at one of the levels, rotating (scripts/test-full.sh: at every level).
TEST(OperatorCorpus, CompilesInEveryModelAndLevel) {
    const std::vector<std::string> names = FixtureNames(OPERATOR_FIXTURES, ".c");
    ASSERT_FALSE(names.empty());
    const char *const models[] = {"SMALL", "COMPACT", "LARGE"};
    const char *const levels[] = {"OPTIMIZE(0)", "OPTIMIZE(3)", "OPTIMIZE(8)", "OPTIMIZE(11)"};
    for (size_t n = 0; n < names.size(); ++n) {
        const std::string &name = names[n];
        for (size_t m = 0; m < std::size(models); ++m) {
            const char *model = models[m];
            for (size_t l : testsupport::SampledCells(n * std::size(models) + m, std::size(levels))) {
                const char *level = levels[l];
                SCOPED_TRACE(name + " " + model + " " + level);
                TempDir dir;
                TempDir tmp;
                dir.Write("t.c", ReadFile(std::string(OPERATOR_FIXTURES) + "/" + name + ".c"));
                ToolResult r = RunTool({TAMSK_PATH, {"t.c", model, level}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
                EXPECT_EQ(r.exitCode, 0) << r.output;
                EXPECT_EQ(DiagnosticLines(r.output), std::vector<std::string>{}) << r.output;
            }
        }
    }
}

// The copy intrinsics move their block with MOVB, which the plain 8051 does not have: the
// intrinsic triple itself (operator 43, column VOID) ends in the internal error, and no module is
// written.
TEST(RefusedForms, CopyIntrinsicsEndInTheInternalError) {
    const struct {
        const char *name;
        const char *prototype;
    } cases[] = {
        {"_copy_i2x_", "unsigned char xdata *, unsigned char idata *, unsigned char"},
        {"_copy_x2i_", "unsigned char idata *, unsigned char xdata *, unsigned char"},
        {"_copy_i2s_", "unsigned char pdata *, unsigned char idata *, unsigned char"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir tmp;
        dir.Write("t.c", std::string("extern void ") + c.name + "(" + c.prototype + ");\nvoid f(void) { " + c.name +
                             "(0, 0, 4); }\n");
        ToolResult r = RunTool({TAMSK_PATH, {"t.c"}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
        EXPECT_EQ(r.exitCode, 2) << r.output;
        const std::vector<std::string> lines = DiagnosticLines(r.output);
        ASSERT_FALSE(lines.empty()) << r.output;
        EXPECT_NE(lines.back().find("ERROR C253 IN LINE 2 OF t.c: INTERNAL ERROR (ASMGEN - TRIPLE="), std::string::npos)
            << r.output;
        EXPECT_NE(lines.back().find("[2B000000])"), std::string::npos) << r.output;
        EXPECT_FALSE(dir.Exists("t.OBJ"));
    }
}

// On the MODE2 core the copy intrinsics are one MOVB each, destination first: F1 50 (@DPTR,dir),
// F1 40 (dir,@DPTR), F1 42 (dir,@R0), F1 52 (@R0,dir) and the address. P1 (90H) is the block
// itself; an IDATA address held in R6 is named by that register's address (06H in bank 0).
TEST(CopyIntrinsics, OneMovbEachOnTheMode2Core) {
    TempDir dir;
    TempDir tmp;
    dir.Write("t.c", ReadFile(std::string(CODEGEN_FIXTURES) + "/mode2_copy_intrinsics.c"));
    ToolResult r = RunTool({TAMSK_PATH, {"t.c"}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ToolResult dumped = RunTool({OMFDUMP_PATH, {"t.OBJ"}, "", dir.path(), {}, {}});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.output;
    const size_t at = dumped.output.find("CONTENT");
    ASSERT_NE(at, std::string::npos) << dumped.output;
    const std::string content = dumped.output.substr(at, dumped.output.find('\n', at) - at);
    size_t from = 0;
    for (const char *movb : {"F15006", "F15090", "F14006", "F14090", "F14290", "F15290"}) {
        SCOPED_TRACE(movb);
        const size_t found = content.find(movb, from);
        ASSERT_NE(found, std::string::npos) << content;
        from = found + 6;
    }
}

// Calls as the object module holds them, each case's texts in order in what omfdump prints:
// - a MODE2 system-vector callee is run through ?C?IR: MOV A,#vector (74 05), ORL ?C?IR,#40H
//   (43, the address byte fixed up to the external ?C?IR, 40) and three NOPs where the call
//   would stand, while an ordinary callee is called by LCALL (12);
// - an _acc_ callee (extended variant, MOD_MX51P) gets its value in A first: MOV A,#35H (74 35)
//   before the LCALL;
// - under OBJECTADVANCED a call of a function whose result type is volatile is the relocation
//   item of the CALL (code 5) with relocation flags 1, an ordinary call's flags stay 0.
TEST(CallForms, CallsInTheObjectModule) {
    struct Case {
        const char *what;
        bool extended;
        const char *control;
        std::string source;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"system vector",
         false,
         "MODE2",
         ReadFile(std::string(CODEGEN_FIXTURES) + "/syscall_call.c"),
         {"block=0x02 id=3 mtype=DATA zero=0x00 name=\"?C?IR\"",
          "data=7F0474054300400000008F0074C8430040000000120000750003", "loc=0x0005 fix=BYTE ref=EXTERNAL id=3",
          "loc=0x000F fix=BYTE ref=EXTERNAL id=3"}},
        {"accumulator value",
         true,
         "MOD_MX51P",
         ReadFile(std::string(CODEGEN_FIXTURES) + "/acc_call_mx.c"),
         {"data=7F04743512000", "8F0074A7120000"}},
        {"volatile result",
         false,
         "OBJECTADVANCED",
         "volatile char vf(void);\nchar pf(void);\nchar r;\nvoid f(void)\n{\n    r = vf();\n    r = pf();\n}\n",
         {"code=5 flags=0x0001", "code=5 flags=0x0000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir tmp;
        dir.Write("t.c", c.source);
        std::string program = TAMSK_PATH;
        if (c.extended) {
            program = dir.File("tamskx");
            ASSERT_EQ(::symlink(TAMSK_PATH, program.c_str()), 0);
        }
        ToolResult r = RunTool({program, {"t.c", c.control}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ToolResult dumped = RunTool({OMFDUMP_PATH, {"t.OBJ"}, "", dir.path(), {}, {}});
        ASSERT_EQ(dumped.exitCode, 0) << dumped.output;
        size_t from = 0;
        for (const std::string &text : c.texts) {
            const size_t found = dumped.output.find(text, from);
            ASSERT_NE(found, std::string::npos) << text << "\n" << dumped.output;
            from = found + text.size();
        }
    }
}

// The coverage tripkeep writes for an 80C251 compilation tells, for the STORE PTR cell (operator
// 6, column 9: 6 x 14 + 9 = 93), whether its own form ran, the plain handler ran, or both: with
// SPEED a parameter's store into XDATA takes the 80C251 form, with SIZE the run-time routine.
TEST(CoverageDump, TellsWhetherAn80C251CellRanItsOwnForm) {
    struct Case {
        const char *what;
        const char *source;
        bool own, plain;
    };
    const Case cases[] = {
        {"SPEED: own form", "char *keep(char *p) { f(); return p; }", true, false},
        {"SIZE: plain form", "#pragma OPTIMIZE(8, SIZE)\nchar *keep(char *p) { f(); return p; }", false, true},
        {"both",
         "char *keep(char *p) { f(); return p; }\n#pragma OPTIMIZE(8, SIZE)\n"
         "char *keeps(char *p) { f(); return p; }",
         true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir tmp;
        dir.Write("t.c", std::string("extern void f(void);\n") + c.source + "\n");
        ToolResult r = RunTool({TRIPKEEP_PATH,
                                {"--after=coverage", "t.cells", "t.c", "MODSRC", "LARGE"},
                                "",
                                dir.path(),
                                {{"TMP", tmp.path()}},
                                {}});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string cells = dir.Read("t.cells");
        EXPECT_NE(cells.find("HANDLER251 93\n"), std::string::npos) << cells;
        EXPECT_EQ(cells.find("OWN251 93\n") != std::string::npos, c.own) << cells;
        EXPECT_EQ(cells.find("PLAIN251 93\n") != std::string::npos, c.plain) << cells;
    }
}

// The operator corpus compiled by tripkeep under each set of controls at OPTIMIZE(0), (3), (8) and
// (11), the cells each compilation reached written beside it; the result is codegen_coverage's
// table over them all, which fails for a cell that holds a handler and is never reached (but for
// the cells the tool explains).
ToolResult CorpusCoverage(const std::vector<std::vector<std::string>> &controlSets) {
    const std::vector<std::string> names = FixtureNames(OPERATOR_FIXTURES, ".c");
    EXPECT_FALSE(names.empty());
    TempDir dir;
    TempDir tmp;
    std::vector<std::string> reached;
    for (const std::string &name : names) {
        dir.Write(name + ".c", ReadFile(std::string(OPERATOR_FIXTURES) + "/" + name + ".c"));
        for (const std::vector<std::string> &controls : controlSets) {
            for (const char *level : {"OPTIMIZE(0)", "OPTIMIZE(3)", "OPTIMIZE(8)", "OPTIMIZE(11)"}) {
                std::string out = name;
                for (const std::string &control : controls) out += "." + control;
                out += std::string(".") + level + ".cells";
                std::vector<std::string> args = {"--after=coverage", out, name + ".c"};
                args.insert(args.end(), controls.begin(), controls.end());
                args.push_back(level);
                ToolResult r = RunTool({TRIPKEEP_PATH, args, "", dir.path(), {{"TMP", tmp.path()}}, {}});
                EXPECT_EQ(r.exitCode, 0) << out << "\n" << r.output;
                reached.push_back(out);
            }
        }
    }
    return RunTool({CODEGEN_COVERAGE_PATH, reached, "", dir.path(), {}, {}});
}

// The same corpus in the same models and levels reaches every cell of the plain-8051 dispatch
// table that holds a handler, but for the cells the coverage tool explains (unreachable from C,
// no C input found, or a form that still ends in an internal error); a cell explained as
// unreachable from C that the corpus reaches fails too. It needs the whole corpus in every model
// and level: scripts/test-full.sh runs it.
TEST(OperatorCorpus, ReachesEveryDispatchCell) {
    if (!testsupport::FullMatrix()) GTEST_SKIP() << "the whole corpus at every level: scripts/test-full.sh";
    ToolResult table = CorpusCoverage({{"SMALL"}, {"COMPACT"}, {"LARGE"}});
    EXPECT_EQ(table.exitCode, 0) << table.output;
}

// The same corpus compiled in both 80C251 modes reaches every cell that holds an 80C251 handler
// of its own in the 80C251 table, but for the cells the coverage tool explains; the table tells
// for each cell how many compilations ran the plain handler in its place. scripts/test-full.sh
// runs it.
TEST(OperatorCorpus, ReachesEvery80C251Cell) {
    if (!testsupport::FullMatrix()) GTEST_SKIP() << "the whole corpus at every level: scripts/test-full.sh";
    ToolResult table = CorpusCoverage({{"LARGE", "MODSRC"}, {"LARGE", "MODBIN"}});
    EXPECT_EQ(table.exitCode, 0) << table.output;
    EXPECT_NE(table.output.find("80C251 TABLE"), std::string::npos) << table.output;
}

} // namespace
