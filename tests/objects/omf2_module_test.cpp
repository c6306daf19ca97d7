// The extended object format through the real tamsk: a module of declarations and data dumped
// by omfdump and compared with a dump written by hand, variables at absolute addresses, the module information of the 80C251
// source mode, the NOCASE rule for symbol names, no module after an error, and the code of the
// 80C251 and 80C51MX targets in the extended content and fixup records.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_matrix.h"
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

// Compiles a fixture as t.c with the controls and returns omfdump's output for its module; the
// extended variant is the compiler called through a link named tamskx.
std::string CompileAndDump(const testsupport::TempDir &dir, std::vector<std::string> controls,
                           const std::string &fixture = "omf2_data", bool variant = false) {
    dir.Write("t.c", testsupport::ReadFile(kFixtures + "/" + fixture + ".c"));
    utimbuf times{kSourceTime, kSourceTime};
    EXPECT_EQ(::utime(dir.File("t.c").c_str(), &times), 0);
    std::vector<std::string> args = {"t.c", "NOAMAKE", "NOPRINT"};
    args.insert(args.end(), controls.begin(), controls.end());
    std::string compiler = TAMSK_BINARY;
    if (variant) {
        compiler = dir.File("tamskx");
        EXPECT_EQ(::symlink(TAMSK_BINARY, compiler.c_str()), 0);
    }
    testsupport::ToolResult compiled = RunIn(compiler.c_str(), dir, args);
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

// Each class the USERCLASS control renamed has a user-class record, in the order of the class
// table whatever the order of the controls, and its relocatable segments name the record's index
// (from 80H) as their class; a segment at an absolute address and the public definitions keep
// the memory class.
TEST(ExtendedModuleUserClasses, RelocatableSegmentsTakeTheirClassesUserClass) {
    testsupport::TempDir dir;
    const std::string dump = CompileAndDump(dir, {"OMF2"}, "omf2_user_classes");
    const std::string expected = "000021: X2TRANSLATOR rsv=0x00 name=\"TAMSK V1.00\"\n"
                                 "000032: X2USERCLASS class=0x0001 name=\"XDATA_FAR\"\n"
                                 "000042: X2USERCLASS class=0x000B name=\"CONST_TABLES\"\n"
                                 "000055: X2USERCLASS class=0x0008 name=\"HDATA_SPARE\"\n"
                                 "000067: X2SEGDEF attr=0x02 align=6 bbit=0 base=0x00000000 sbit=0 size=0x00000002 "
                                 "class=0x0081 name=\"?CO?T\"\n"
                                 "00007F: X2SEGDEF attr=0x02 align=6 bbit=0 base=0x00000000 sbit=0 size=0x00000001 "
                                 "class=0x0002 name=\"?DT?T\"\n"
                                 "000097: X2SEGDEF attr=0x02 align=6 bbit=0 base=0x00000000 sbit=0 size=0x00000002 "
                                 "class=0x0080 name=\"?XD?T\"\n"
                                 "0000AF: X2SEGDEF attr=0x02 align=1 bbit=0 base=0x00000100 sbit=0 size=0x00000001 "
                                 "class=0x0001 name=\"?XD?T?0\"\n"
                                 "0000C9: X2TYPE\n";
    EXPECT_NE(dump.find(expected), std::string::npos) << dump;
    EXPECT_NE(dump.find("  seg=1 bit=0 off=0x00000000 class=0x0005 tidx=128 name=\"table\"\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("  seg=3 bit=0 off=0x00000000 class=0x0001 tidx=4 name=\"x\"\n"), std::string::npos) << dump;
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

// Whether each expected piece (one or more whole lines) occurs in the dump; the first missing one.
bool HasLines(const std::string &dump, const std::vector<std::string> &expected, std::string *missing) {
    for (const std::string &line : expected)
        if (dump.find(line) == std::string::npos) {
            *missing = line;
            return false;
        }
    return true;
}

// The content and fixup lines of omfdump's dump (without their file offsets), from the first
// content record to the register masks or the module end.
std::vector<std::string> CodeLines(const std::string &dump) {
    std::vector<std::string> lines;
    const size_t at = dump.find("X2CONTENT");
    if (at == std::string::npos) return lines;
    size_t end = dump.find("X2REGMASKS", at);
    if (end == std::string::npos) end = dump.find("X2MODEND", at);
    const std::string block = dump.substr(at, dump.rfind('\n', end) - at);
    for (size_t b = 0, e; b < block.size(); b = e + 1) {
        e = std::min(block.find('\n', b), block.size());
        std::string line = block.substr(b, e - b);
        for (const char *record : {"X2CONTENT", "X2FIXUPS"})
            if (size_t r = line.find(record); r != std::string::npos) line = line.substr(r);
        lines.push_back(line);
    }
    return lines;
}

struct CodeCase {
    const char *what;
    std::vector<std::string> controls;
    bool variant;
    std::vector<std::string> code; // omfdump's content and fixup lines, written from the encodings
    const char *fixture = "omf2_code";
};

TEST(ExtendedModuleCode, EachTargetsFormsInContentAndFixups) {
    const CodeCase cases[] = {
        {"MOD_MX51P: ADDW and SUBW on memory, MOV DR4,lg",
         {"MOD_MX51P"},
         true,
         {"X2CONTENT obj=1 seg=1 rsv=0x00 bit=0 off=0x00000000 data=900000A5F2A5EB0022", "X2FIXUPS",
          "  loc=0x0001 fix=4 ref=SEGMENT id=5 flags=0x00 bit=0 value=0x00000002",
          "  loc=0x0007 fix=9 ref=SEGMENT id=4 flags=0x00 bit=0 value=0x00000004",
          "X2CONTENT obj=2 seg=2 rsv=0x00 bit=0 off=0x00000000 data=A5FF0022", "X2FIXUPS",
          "  loc=0x0002 fix=9 ref=SEGMENT id=4 flags=0x00 bit=0 value=0x00000000"}},
        {"MOD_MX51P: an equality compare of an XDATA word read in place, CMPW and the prefixed JNE (the arms differ "
         "in their MOV R7 only: the else's runs before the branch)",
         {"MOD_MX51P"},
         true,
         {"X2CONTENT obj=3 seg=3 rsv=0x00 bit=0 off=0x00000000 data=900000A57900077F00A560027F0122", "X2FIXUPS",
          "  loc=0x0001 fix=4 ref=SEGMENT id=5 flags=0x00 bit=0 value=0x00000000"}},
        {"MOD_MX51P: CMPW @DPTR,WR6 (A5 7B 06) and CMPW WR4,WR6 (A5 7A 04 06); in the first function the "
         "else's MOV R7 runs before the JNC",
         {"MOD_MX51P"},
         true,
         {"X2CONTENT obj=1 seg=1 rsv=0x00 bit=0 off=0x00000000 data=900000A57B067F0050027F0122", "X2FIXUPS",
          "  loc=0x0001 fix=4 ref=SEGMENT id=4 flags=0x00 bit=0 value=0x00000000",
          "X2CONTENT obj=2 seg=2 rsv=0x00 bit=0 off=0x00000000 "
          "data=A57800012C40117800E6FC08E6FDA57A0406A580037F01227F0022",
          "X2FIXUPS", "  loc=0x0002 fix=9 ref=SEGMENT id=3 flags=0x00 bit=0 value=0x00000000",
          "  loc=0x0008 fix=0 ref=SEGMENT id=3 flags=0x00 bit=0 value=0x00000000"},
         "omf2_compare"},
        {"80C251 source mode: a long loaded by MOV DRk,dir8 as 7E, k/4 x 16 + 0DH (DR4: 1DH)",
         {"MODSRC"},
         false,
         {"X2CONTENT obj=2 seg=2 rsv=0x00 bit=0 off=0x00000000 data=7E1D0022", "X2FIXUPS",
          "  loc=0x0002 fix=9 ref=SEGMENT id=4 flags=0x00 bit=0 value=0x00000000"}},
        {"80C251 source mode: an XDATA word compared by MOV DPTR,#ux, MOV WR6,@DR56 (0B EA 30) and CMP "
         "WR6,#7 (BE 34 0007), then JNE (78)",
         {"MODSRC"},
         false,
         {"X2CONTENT obj=3 seg=3 rsv=0x00 bit=0 off=0x00000000 data=9000000BEA30BE34000778047E7001226C7722", "X2FIXUPS",
          "  loc=0x0001 fix=4 ref=SEGMENT id=5 flags=0x00 bit=0 value=0x00000000"}},
        {"MODE2PP: a byte stored through a generic pointer by EMOV @GP0,A (21H, 80H)",
         {"MODE2PP", "OMF2", "ORDER"},
         false,
         {"X2CONTENT obj=1 seg=1 rsv=0x00 bit=0 off=0x00000000 data=AB00AA00A900E500218022", "X2FIXUPS",
          "  loc=0x0001 fix=9 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000000",
          "  loc=0x0003 fix=9 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000001",
          "  loc=0x0005 fix=9 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000002",
          "  loc=0x0007 fix=9 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000003"},
         "omf2_mode2pp"},
        {"the extended variant: the 8051 forms of the long load",
         {},
         true,
         {"X2CONTENT obj=2 seg=2 rsv=0x00 bit=0 off=0x00000000 data=AC00AD00AE00AF0022", "X2FIXUPS",
          "  loc=0x0001 fix=9 ref=SEGMENT id=4 flags=0x00 bit=0 value=0x00000000",
          "  loc=0x0003 fix=9 ref=SEGMENT id=4 flags=0x00 bit=0 value=0x00000001",
          "  loc=0x0005 fix=9 ref=SEGMENT id=4 flags=0x00 bit=0 value=0x00000002",
          "  loc=0x0007 fix=9 ref=SEGMENT id=4 flags=0x00 bit=0 value=0x00000003"}},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::vector<std::string> lines = CodeLines(CompileAndDump(dir, c.controls, c.fixture, c.variant));
        // The cases name the functions whose forms they show: find the first expected line.
        auto first = std::find(lines.begin(), lines.end(), c.code.front());
        ASSERT_NE(first, lines.end()) << testing::PrintToString(lines);
        EXPECT_EQ(std::vector<std::string>(first, first + std::min<ptrdiff_t>(lines.end() - first, c.code.size())),
                  c.code);
    }
}

// An interrupt function's vector jump lies in an absolute code segment of its own at the vector's
// address: LJMP (a 16-bit code fixup) by default, AJMP under ROM(SMALL), the 80C51MX's far EJMP
// under ROM(HUGE).
TEST(ExtendedModuleCode, TheVectorJumpHasAnAbsoluteSegmentOfItsOwn) {
    struct Case {
        std::vector<std::string> controls;
        bool variant;
        std::string segment, content, fixup;
    };
    const Case cases[] = {
        {{"MODSRC"},
         false,
         "X2SEGDEF attr=0x42 align=1 bbit=0 base=0x0000000B sbit=0 size=0x00000003 class=0x0005 name=\"?T?0000B\"",
         "X2CONTENT obj=1 seg=3 rsv=0x00 bit=0 off=0x00000000 data=020000",
         "  loc=0x0001 fix=19 ref=SEGMENT id=1 flags=0x00 bit=0 value=0x00000000"},
        {{"OMF2", "ROM(SMALL)"},
         false,
         "X2SEGDEF attr=0x42 align=1 bbit=0 base=0x0000000B sbit=0 size=0x00000002 class=0x0005 name=\"?T?0000B\"",
         "X2CONTENT obj=1 seg=3 rsv=0x00 bit=0 off=0x00000000 data=0100",
         "  loc=0x0000 fix=5 ref=SEGMENT id=1 flags=0x00 bit=0 value=0x00000000"},
        {{"ROM(HUGE)"},
         true,
         "X2SEGDEF attr=0x42 align=1 bbit=0 base=0x0000000B sbit=0 size=0x00000005 class=0x0005 name=\"?T?0000B\"",
         "X2CONTENT obj=1 seg=3 rsv=0x00 bit=0 off=0x00000000 data=A502000000",
         "  loc=0x0002 fix=8 ref=SEGMENT id=1 flags=0x00 bit=0 value=0x00000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.controls.front());
        testsupport::TempDir dir;
        const std::string dump = CompileAndDump(dir, c.controls, "omf2_vector", c.variant);
        EXPECT_NE(dump.find(c.segment), std::string::npos) << dump;
        const std::vector<std::string> lines = CodeLines(dump);
        auto content = std::find(lines.begin(), lines.end(), c.content);
        ASSERT_NE(content, lines.end()) << dump;
        ASSERT_LT(content + 2, lines.end());
        EXPECT_EQ(*(content + 2), c.fixup);
    }
}

// With DEBUG each function's code lies between its scope records, and its line numbers name the
// compiled file and give each line's first code offset.
TEST(ExtendedModuleCode, DebugWritesScopesAndLineNumbers) {
    testsupport::TempDir dir;
    const std::string dump = CompileAndDump(dir, {"MODSRC", "DEBUG"}, "omf2_debug");
    const std::vector<std::string> expected = {
        "X2SCOPE obj=1 tidx=130 seg=1 bit=0 off=0x00000000 name=\"f\"",
        "X2LINES file=1 seg=1",
        "  line=2 bit=0 off=0x00000000",
        "  line=4 bit=0 off=0x00000000",
        "  line=5 bit=0 off=0x00000003", // after MOV g,WR6
        "  line=6 bit=0 off=0x0000000B", // the closing brace, at the RET
        "X2SCOPEEND bit=0 end=0x0000000B",
    };
    std::vector<std::string> found;
    for (size_t b = 0, e; b < dump.size(); b = e + 1) {
        e = std::min(dump.find('\n', b), dump.size());
        const std::string line = dump.substr(b, e - b);
        for (const char *record : {"X2SCOPE", "X2LINES"})
            if (size_t r = line.find(record); r != std::string::npos) found.push_back(line.substr(r));
        if (line.rfind("  line=", 0) == 0) found.push_back(line);
    }
    EXPECT_EQ(found, expected) << dump;
}

// With DEBUG the common-code function that factoring made has a debug symbol of its own, a CODE
// symbol at the start of its segment with the type of a code label (10), ahead of its scope; the
// calls of its piece are fixed up against that segment.
TEST(ExtendedModuleCode, CommonCodeFunctionHasItsDebugSymbol) {
    testsupport::TempDir dir;
    const std::string dump = CompileAndDump(dir, {"OMF2", "DEBUG"}, "common_code");
    const std::vector<std::string> expected = {
        "X2SYMBOLS",
        "  seg=4 bit=0 off=0x00000000 class=0x0005 tidx=10 name=\"Com0003\"",
        "X2SCOPE obj=1 tidx=10 seg=4 bit=0 off=0x00000000 name=\"Com0003\"",
    };
    std::vector<std::string> lines;
    for (size_t b = 0, e; b < dump.size(); b = e + 1) {
        e = std::min(dump.find('\n', b), dump.size());
        const std::string line = dump.substr(b, e - b);
        const size_t record = line.find(": X2");
        lines.push_back(record == std::string::npos ? line : line.substr(record + 2));
    }
    const auto symbol = std::find(lines.begin(), lines.end(), expected[1]);
    ASSERT_NE(symbol, lines.end()) << dump;
    ASSERT_LT(symbol + 1, lines.end());
    EXPECT_EQ((std::vector<std::string>{*(symbol - 1), *symbol, *(symbol + 1)}), expected) << dump;
    EXPECT_NE(dump.find("X2SEGDEF attr=0x02 align=6 bbit=0 base=0x00000000 sbit=0 size=0x0000000A class=0x0005 "
                        "name=\"?PR?T\""),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("  loc=0x0004 fix=19 ref=SEGMENT id=4 flags=0x00 bit=0 value=0x00000000"), std::string::npos)
        << dump;
}

// A far (HDATA) variable is read through a generic pointer set up to point at it: memory type,
// high and low byte of its address, each a fixup on the far segment (BYTE2 in the extended
// variant, MBYTE in the 80C251 modes). The extended variant reads the word through PR0 (EMOV);
// the 80C251 source mode points R1:WR2 at it (its memory type and its low word, a WORD0 fixup)
// and reads the word by MOV WR6,@DR0 (0B, pointer DR0 0 x 16 + 0AH, data register WR6 3 x 16).
TEST(ExtendedModuleCode, FarVariablesAreReachedThroughAGenericPointerToThem) {
    const CodeCase cases[] = {
        {"the extended variant",
         {},
         true,
         {"X2CONTENT obj=1 seg=1 rsv=0x00 bit=0 off=0x00000000 data=7B007A007900A548FEA549FF22", "X2FIXUPS",
          "  loc=0x0001 fix=17 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000000",
          "  loc=0x0003 fix=3 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000000",
          "  loc=0x0005 fix=0 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000000"}},
        {"80C251 source mode",
         {"MODSRC", "OMF2"},
         false,
         {"X2CONTENT obj=1 seg=1 rsv=0x00 bit=0 off=0x00000000 data=7E10007E1400000B0A3022", "X2FIXUPS",
          "  loc=0x0002 fix=12 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000000",
          "  loc=0x0005 fix=13 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000000"}},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        EXPECT_EQ(CodeLines(CompileAndDump(dir, c.controls, "omf2_far", c.variant)), c.code);
    }
}

// A far local is a static of the module's far data segment at every level: from OPTIMIZE(2) too,
// where the locals of other spaces move into per-function overlayable segments, which the far
// space has none of (it used to land in a second DATA segment named like the function's own).
TEST(ExtendedModuleSegments, AFarLocalLiesInTheFarDataSegment) {
    for (const char *level : {"OPTIMIZE(0)", "OPTIMIZE(2)", "OPTIMIZE(11)"}) {
        SCOPED_TRACE(level);
        testsupport::TempDir dir;
        const std::string dump = CompileAndDump(dir, {level}, "omf2_far_local", true);
        EXPECT_NE(dump.find("size=0x00000004 class=0x0008 name=\"?FD?T\""), std::string::npos) << dump;
        EXPECT_EQ(dump.find("size=0x00000004 class=0x0002"), std::string::npos) << dump;
    }
}

// MOD_MX51P with SDATA: PDATA lies in SDATA (the INPAGE segment and the PDATA symbols take the
// SDATA class), a move through R0 or R1 is MOVE (A5 C6+i to A, A5 B6+i from A), and the PDATA
// routines take their SDATA forms.
TEST(ExtendedModuleCode, SdataTakesItsClassMovesAndRoutines) {
    testsupport::TempDir dir;
    const std::string dump = CompileAndDump(dir, {"MOD_MX51P", "SDATA"}, "omf2_sdata", true);
    const std::vector<std::string> expected = {
        "X2SEGDEF attr=0x02 align=2 bbit=0 base=0x00000000 sbit=0 size=0x00000005 class=0x0011 name=\"?PD?T\"",
        "  seg=4 bit=0 off=0x00000000 class=0x0011 tidx=2 name=\"pc\"",
        "  class=0x0005 tidx=10 name=\"?C?LSTSDATA\"",
        "X2CONTENT obj=1 seg=1 rsv=0x00 bit=0 off=0x00000000 data=7800A5C6FF22",
        "X2CONTENT obj=2 seg=2 rsv=0x00 bit=0 off=0x00000000 data=7800EFA5B622",
    };
    std::string missing;
    EXPECT_TRUE(HasLines(dump, expected, &missing)) << missing << "\n" << dump;
}

// An external that stands for a number (the address extension of the XDATA frame in a contiguous
// ROM mode) has no memory class.
TEST(ExtendedModuleCode, ANumberExternalHasNoMemoryClass) {
    testsupport::TempDir dir;
    const std::string dump = CompileAndDump(dir, {"LARGE", "OMF2", "ROM(D512K)"}, "omf2_reentrant");
    EXPECT_NE(dump.find("  class=0x0000 tidx=0 name=\"?C?XDATASEG\""), std::string::npos) << dump;
}

} // namespace

namespace {

// The records beyond segments and code, each line written from the record layouts: a task's
// record ahead of its code; a system vector's absolute segment at 256 + 8 n with the jump to its
// function; the overlay group of a function's code and its local data; one type definition per
// descriptor; the SFR and absolute-bit symbols (a bit as byte address x 8 + bit); the module's
// static symbols; a function's parameters after its scope, and a block's scope at its offset
// with its own locals.
TEST(ExtendedModuleRecords, TasksVectorsGroupsTypesAndDebugSymbols) {
    testsupport::TempDir dir;
    const std::string dump = CompileAndDump(dir, {"MOD_MX51P", "RONDO", "DEBUG"}, "omf2_records", true);
    const std::vector<std::string> expected = {
        "X2SEGDEF attr=0x42 align=1 bbit=0 base=0x00000110 sbit=0 size=0x00000003 class=0x0005 name=\"?T?00110\"",
        "X2OVLGROUP seg=4 obit=0 zero=0x00000000 sbit=0 size=0x0000001B name=\"?PR?_SUM/T\" count=1\n  seg=5\n",
        "X2TYPE\n  BITFIELD base=5 b11_5=0x00 b4_0=0x03\n",
        "X2TYPE\n  MEMBER bit=0 off=0x00000002 class=0x0000 tidx=135 name=\"b\"\n",
        "X2TYPE\n  LIST count=0x0002\n  INDEX tidx=134\n  INDEX tidx=136\n",
        "X2TYPE\n  STRUCT kind=1 size=0x00000004 members=137 tag=\"pair\"\n",
        "X2TYPE\n  POINTER bits=24 rsv=0x00 rsv2=0x0000 class=0x0000 rsv3=0x0000 tidx=2\n",
        "X2TYPE\n  FUNCTION rsv=0x00 attr=0x09 bit=0 zero=0x00000000 bit2=0 zero2=0x00000000 zero3=0x00000000 five=5 "
        "ret=2 params=131\n",
        "X2SFRSYMS\n  zero=0x0000 bit=0 addr=0x00000090 kind=2 tidx=3 name=\"P1\"\n"
        "  zero=0x0000 bit=1 addr=0x00000483 kind=2 tidx=1 name=\"LED\"\n",
        "X2SYMBOLS\n  seg=6 bit=0 off=0x00000000 class=0x0002 tidx=133 name=\"q\"\n"
        "  seg=6 bit=0 off=0x00000003 class=0x0002 tidx=138 name=\"s\"\n",
        "X2TASK seg=1 rsv=0x00 rsv2=0x00000000 task=3 prio=2 bank=0 rsv3=0x00000000\n",
        "X2CONTENT obj=2 seg=8 rsv=0x00 bit=0 off=0x00000000 data=020000\n",
        "  loc=0x0001 fix=19 ref=SEGMENT id=2 flags=0x00 bit=0 value=0x00000000\n",
        "X2SCOPE obj=4 tidx=132 seg=4 bit=0 off=0x00000000 name=\"_sum\"\n",
        "X2SCOPE obj=4 tidx=10 seg=4 bit=0 off=0x00000003 name=\"\"\n",
        "X2SYMBOLS\n  seg=5 bit=0 off=0x00000000 class=0x0002 tidx=2 name=\"inner\"\n",
        "X2SCOPEEND bit=0 end=0x0000000A\n",
    };
    std::string missing;
    EXPECT_TRUE(HasLines(dump, expected, &missing)) << missing << "\n" << dump;
    // The task record comes before the task's code.
    EXPECT_LT(dump.find("X2TASK"), dump.find("X2CONTENT obj=1 seg=1")) << dump;
}

// With PSOC the vector table's rows take the place of the vector jumps: each an absolute code
// segment of two bytes at 3 + 2 n, named after the module and the row under the OMF2 control (else
// without a name), holding the low and the high byte of the function's start.
TEST(ExtendedModuleRecords, PsocRowsHaveSegmentsOfTheirOwn) {
    struct Case {
        const char *control;
        std::string segment;
    };
    const Case cases[] = {
        {"OMF2",
         "X2SEGDEF attr=0x02 align=1 bbit=0 base=0x00000005 sbit=0 size=0x00000002 class=0x0005 name=\"?T?PSOC_1\""},
        {"MODSRC", "X2SEGDEF attr=0x02 align=1 bbit=0 base=0x00000005 sbit=0 size=0x00000002 class=0x0005 name=\"\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        testsupport::TempDir dir;
        const std::string dump = CompileAndDump(dir, {c.control, "PSOC"}, "omf2_vector");
        const std::vector<std::string> expected = {
            c.segment,
            "X2CONTENT obj=0 seg=3 rsv=0x00 bit=0 off=0x00000000 data=0000\n",
            "  loc=0x0000 fix=0 ref=SEGMENT id=1 flags=0x00 bit=0 value=0x00000000\n"
            "  loc=0x0001 fix=3 ref=SEGMENT id=1 flags=0x00 bit=0 value=0x00000000\n",
        };
        std::string missing;
        EXPECT_TRUE(HasLines(dump, expected, &missing)) << missing << "\n" << dump;
        EXPECT_EQ(dump.find("name=\"?T?0000B\""), std::string::npos) << dump;
    }
}

// OBJECTADVANCED: the functions' names open the relocation name table; every record is an item
// in a relocation record of its own, numbered as a code object in module order (a task function
// counts one more first), with no content record for the code: the task item's three values, a
// return without expressions, an interrupt function's ENTER naming its interrupt, a bit operand
// with its bit flag, a read through a generic pointer (EMOV A,@PR0: two register operands), and
// after all functions the jumps at the system and the interrupt vector naming their functions'
// first records; a call of an external names the external.
TEST(ExtendedModuleRecords, ObjectAdvancedWritesEveryRecordAsARelocationItem) {
    testsupport::TempDir dir;
    const std::string dump = CompileAndDump(dir, {"MOD_MX51P", "RONDO", "OBJECTADVANCED"}, "omf2_records", true);
    const std::vector<std::string> expected = {
        "X2RELNAMES\n  name=\"job\"\n  name=\"service\"\n  name=\"tick\"\n  name=\"_sum\"\n",
        "X2RELOCS before=0 obj=1 seg=1 rsv=0x0000 rsv2=0x0000\n  code=127 flags=0x0000 exprs=3\n"
        "    EXPR kind=0x00100000 bit=0 value=0x00000003\n    EXPR kind=0x00100000 bit=0 value=0x00000002\n"
        "    EXPR kind=0x00100000 bit=0 value=0x00000000\n",
        "X2RELOCS before=4 obj=4 seg=1 rsv=0x0000 rsv2=0x0000\n  code=32 flags=0x0000 exprs=0\n",
        "  code=65 flags=0x0008 exprs=2\n    EXPR kind=0x00300000 bit=0 value=0x00000001 off=0x00000000 rname=3\n",
        "  code=38 flags=0x0000 exprs=1\n    EXPR kind=0x003000E1 bit=1 value=0x00000093 off=0x00000000 rname=5\n",
        "  code=109 flags=0x0000 exprs=2\n    EXPR kind=0x00000030\n    EXPR kind=0x00000090\n",
        "obj=6 seg=8 rsv=0x0000 rsv2=0x0000\n  code=57 flags=0x0000 exprs=1\n    EXPR kind=0x00030000 base=6\n",
        "obj=11 seg=7 rsv=0x0000 rsv2=0x0000\n  code=57 flags=0x0000 exprs=1\n    EXPR kind=0x00030000 base=11\n",
    };
    std::string missing;
    EXPECT_TRUE(HasLines(dump, expected, &missing)) << missing << "\n" << dump;
    EXPECT_EQ(dump.find("X2CONTENT"), std::string::npos) << dump;
    testsupport::TempDir callDir;
    const std::string call = CompileAndDump(callDir, {"MOD_MX51P", "OBJECTADVANCED"}, "omf2_external_call", true);
    EXPECT_NE(call.find("  code=5 flags=0x0000 exprs=1\n    EXPR kind=0x002200E1 base=0 off=0x00000000 rname="),
              std::string::npos)
        << call;
}

// The headers of the simulator programs' support folder (prog.h and the checks some programs
// share) beside a program copied into DIR.
void WriteSupportHeaders(testsupport::TempDir &dir, const std::string &programs) {
    const std::string support = programs + "/support";
    for (const std::string &name : testsupport::FixtureNames(support, ".h"))
        dir.Write(name + ".h", testsupport::ReadFile(support + "/" + name + ".h"));
}

// Every simulator program compiles in each extended mode (the 80C251 modes, the extended format
// with the debug items, object-advanced mode, the extended variant, MOD_MX51P and MODE2PP) into a
// module that omfdump reads without a fault: each program in one mode, rotating (every mode in
// scripts/test-full.sh).
TEST(ExtendedModulePrograms, EveryProgramWritesAModuleOmfdumpAccepts) {
    struct Mode {
        std::vector<std::string> controls;
        bool variant;
    };
    const Mode modes[] = {{{"MODSRC", "DEBUG"}, false},
                          {{"MODBIN", "OMF2", "DEBUG", "OBJECTEXTEND"}, false},
                          {{"OBJECTADVANCED", "DEBUG"}, false},
                          {{"DEBUG"}, true},
                          {{"MOD_MX51P", "OBJECTADVANCED"}, true},
                          {{"MODE2PP", "OMF2", "DEBUG"}, false}};
    const std::string programs = PROGRAMS_DIR;
    const std::vector<std::string> names = testsupport::FixtureNames(programs, ".c");
    for (size_t n = 0; n < names.size(); ++n) {
        const std::string &name = names[n];
        for (size_t cell : testsupport::SampledCells(n, std::size(modes))) {
            const Mode &m = modes[cell];
            SCOPED_TRACE(name + " " + testing::PrintToString(m.controls));
            testsupport::TempDir dir;
            WriteSupportHeaders(dir, programs);
            dir.Write("t.c", testsupport::ReadFile(programs + "/" + name + ".c"));
            std::string compiler = TAMSK_BINARY;
            if (m.variant) {
                compiler = dir.File("tamskx");
                ASSERT_EQ(::symlink(TAMSK_BINARY, compiler.c_str()), 0);
            }
            std::vector<std::string> args = {"t.c", "LARGE", "NOPRINT"};
            args.insert(args.end(), m.controls.begin(), m.controls.end());
            const testsupport::ToolResult compiled = RunIn(compiler.c_str(), dir, args);
            ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
            const testsupport::ToolResult dumped = RunIn(OMFDUMP_BINARY, dir, {dir.File("t.OBJ")});
            EXPECT_EQ(dumped.exitCode, 0) << dumped.output.substr(0, 2000);
        }
    }
}

// Every simulator program compiles in both 80C251 modes, whose every triple goes through the
// 80C251 table, at OPTIMIZE(0), (3), the default level and (11) without an error (an operand form
// that no handler covers ends in error 253): each program at one level and mode, rotating (every
// cell in scripts/test-full.sh).
TEST(ExtendedModulePrograms, EveryProgramCompilesInThe80C251ModesAtEachLevel) {
    const char *const modes[] = {"MODSRC", "MODBIN"};
    const char *const levels[] = {"OPTIMIZE(0)", "OPTIMIZE(3)", "", "OPTIMIZE(11)"};
    const std::string programs = PROGRAMS_DIR;
    const std::vector<std::string> names = testsupport::FixtureNames(programs, ".c");
    for (size_t n = 0; n < names.size(); ++n) {
        for (size_t cell : testsupport::SampledCells(n, std::size(modes) * std::size(levels))) {
            const char *mode = modes[cell / std::size(levels)], *level = levels[cell % std::size(levels)];
            SCOPED_TRACE(names[n] + " " + mode + " " + level);
            testsupport::TempDir dir;
            WriteSupportHeaders(dir, programs);
            dir.Write("t.c", testsupport::ReadFile(programs + "/" + names[n] + ".c"));
            std::vector<std::string> args = {"t.c", "LARGE", "NOPRINT", mode};
            if (*level) args.push_back(level);
            const testsupport::ToolResult compiled = RunIn(TAMSK_BINARY, dir, args);
            EXPECT_EQ(compiled.exitCode, 0) << compiled.output;
        }
    }
}

} // namespace
