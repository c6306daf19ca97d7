// jvAsm end to end: its diagnostics with their lines, the modules it writes (checked by omfdump
// against dumps worked out by hand from the object format), and the invocation the build runner
// uses.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/omf_test_files.h"

using namespace omftest;
using testsupport::DiagnosticLines;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

ToolResult Assemble(const TempDir &dir, const std::string &source, const std::vector<std::string> &controls = {}) {
    std::vector<std::string> args{source};
    args.insert(args.end(), controls.begin(), controls.end());
    return RunTool({JVASM_PATH, args, "", dir.path(), {}, {}});
}

// A dump without the record offsets (they follow from the lengths the dump already shows).
std::string WithoutOffsets(const std::string &dump) {
    std::istringstream in(dump);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(": ");
        if (colon == 6 && line[0] != ' ') line = line.substr(colon + 2);
        out << line << "\n";
    }
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------------------------

struct DiagCase {
    const char *name;
    const char *body; // after the two lines that open the code segment C
    std::vector<std::string> expected;
};

constexpr char kOpenCode[] = "C SEGMENT CODE\n\tRSEG C\n";

const DiagCase kDiagCases[] = {
    {"UnknownMnemonic", "\tMOVE A,R0\n\tEND\n", {"*** ERROR A2 IN LINE 3 OF t.a51: 'MOVE': unknown mnemonic"}},
    {"NoFormForTheOperands",
     "\tMOV R0,R1\n\tEND\n",
     {"*** ERROR A3 IN LINE 3 OF t.a51: 'MOV': bad operand for this instruction"}},
    {"NoSuchIndirectRegister",
     "\tMOV @R2,A\n\tEND\n",
     {"*** ERROR A3 IN LINE 3 OF t.a51: 'MOV': bad operand for this instruction"}},
    {"ComplementedBitOutsideAnlOrl",
     "\tANL C,/B.7\n\tMOV C,/B.7\n\tEND\n",
     {"*** ERROR A3 IN LINE 4 OF t.a51: 'MOV': bad operand for this instruction"}},
    {"SingleFormWithAnotherOperand",
     "\tDIV AB\n\tDIV A\n\tEND\n",
     {"*** ERROR A3 IN LINE 4 OF t.a51: 'DIV': bad operand for this instruction"}},
    {"OperandCount",
     "\tRET A\n\tSJMP $,$\n\tEND\n",
     {"*** ERROR A3 IN LINE 3 OF t.a51: 'RET': bad operand for this instruction",
      "*** ERROR A3 IN LINE 4 OF t.a51: 'SJMP': bad operand for this instruction"}},
    {"UndefinedSymbol",
     "\tNOP\n\tLJMP NOWHERE\n\tEND\n",
     {"*** ERROR A4 IN LINE 4 OF t.a51: 'NOWHERE': undefined symbol"}},
    {"PublicNeverDefined",
     "\tPUBLIC GHOST\n\tRET\n\tEND\n",
     {"*** ERROR A4 IN LINE 3 OF t.a51: 'GHOST': undefined symbol"}},
    {"ImmediateTooWide",
     "\tMOV A,#256\n\tMOV A,#-257\n\tMOV A,#-1\n\tEND\n",
     {"*** ERROR A5 IN LINE 3 OF t.a51: value out of range", "*** ERROR A5 IN LINE 4 OF t.a51: value out of range"}},
    // A byte may be written as the 16-bit word of its negative value (tamsk writes #0FFFCH for #-4).
    {"NegativeByteAsItsWord",
     "\tADD A,#0FFFCH\n\tMOV A,#0FF00H\n\tMOV A,#0FEFFH\n\tEND\n",
     {"*** ERROR A5 IN LINE 5 OF t.a51: value out of range"}},
    {"ArithmeticWrapsAt32Bits", "\tMOV A,#LOW (10000H * 10000H + 5)\n\tMOV A,#-(80000000H) + 7FFFFFFFH\n\tEND\n", {}},
    {"DirectAddressTooWide", "\tMOV 100H,A\n\tEND\n", {"*** ERROR A5 IN LINE 3 OF t.a51: value out of range"}},
    {"NoSuchBank", "\tUSING 4\n\tEND\n", {"*** ERROR A5 IN LINE 3 OF t.a51: value out of range"}},
    {"BitOfAByteThatHasNone", "\tSETB 30H.1\n\tEND\n", {"*** ERROR A5 IN LINE 3 OF t.a51: value out of range"}},
    {"ForwardJumpOneTooFar",
     "\tSJMP FAR\n\tDS 128\nFAR:\tRET\n\tEND\n",
     {"*** ERROR A6 IN LINE 3 OF t.a51: jump target out of reach"}},
    {"ForwardJumpJustInReach", "\tSJMP NEAR\n\tDS 127\nNEAR:\tRET\n\tEND\n", {}},
    {"BackwardJumpOneTooFar",
     "BACK:\tDS 127\n\tJNZ BACK\n\tEND\n",
     {"*** ERROR A6 IN LINE 4 OF t.a51: jump target out of reach"}},
    {"BackwardJumpJustInReach", "BACK:\tDS 126\n\tJNZ BACK\n\tEND\n", {}},
    {"RelativeJumpToAnExternal",
     "\tEXTRN CODE (F)\n\tJC F\n\tEND\n",
     {"*** ERROR A6 IN LINE 4 OF t.a51: jump target out of reach"}},
    {"AjmpOutOfItsBlock",
     "\tCSEG AT 07FEH\n\tAJMP 0800H\n\tAJMP 07FEH\n\tEND\n",
     {"*** ERROR A6 IN LINE 5 OF t.a51: jump target out of reach"}},
    {"PredefinedSfrDeclaredBySource", "ACC\tDATA\t0E0H\n\tPUSH ACC\n\tEND\n", {}},
    // The register B of MOV B,A must not become a variable named b.
    {"CoreRegisterAsAVariable",
     "D SEGMENT DATA\n\tRSEG D\nb:\tDS 1\n\tEXTRN DATA (acc)\n\tEND\n",
     {"*** ERROR A7 IN LINE 5 OF t.a51: 'B': symbol defined twice",
      "*** ERROR A7 IN LINE 6 OF t.a51: 'ACC': symbol defined twice"}},
    // The registers of the larger cores' units that tamsk names stay under $NOMOD51, as ACC does.
    {"UnitRegistersAfterNomod51", "$NOMOD51\n\tMOV MD0,A\n\tMOV DPSEL,#1\n\tSETB EA\n\tPUSH ACC\n\tEND\n", {}},
    {"DefinedTwice", "L:\tNOP\nL:\tNOP\n\tEND\n", {"*** ERROR A7 IN LINE 4 OF t.a51: 'L': symbol defined twice"}},
    {"CodeInADataSegment",
     "D SEGMENT DATA\n\tRSEG D\n\tNOP\n\tDBIT 1\n\tEND\n",
     {"*** ERROR A11 IN LINE 5 OF t.a51: 'NOP': not allowed in a segment of this class",
      "*** ERROR A11 IN LINE 6 OF t.a51: 'DBIT': not allowed in a segment of this class"}},
    {"ProductOfAnAddress",
     "L:\tMOV DPTR,#L*2\n\tEND\n",
     {"*** ERROR A10 IN LINE 3 OF t.a51: invalid relocatable expression"}},
    {"DivisionByZero", "X\tEQU\t1/0\n\tEND\n", {"*** ERROR A13 IN LINE 3 OF t.a51: division by zero"}},
    {"BadDigit", "\tMOV A,#12AB\n\tEND\n", {"*** ERROR A14 IN LINE 3 OF t.a51: '12AB': bad number"}},
    {"DirectiveWithoutItsOperands",
     "\tDS\n\tRSEG\n\tEXTRN CODE (F\n\tEND\n",
     {"*** ERROR A1 IN LINE 3 OF t.a51: syntax error", "*** ERROR A1 IN LINE 4 OF t.a51: syntax error",
      "*** ERROR A1 IN LINE 5 OF t.a51: syntax error"}},
    {"Syntax", "\tMOV A,\n\tEND\n", {"*** ERROR A1 IN LINE 3 OF t.a51: syntax error"}},
    // $MODEL names one of the three memory models, optionally FLOAT, and nothing more.
    {"MalformedModel",
     "$MODEL(HUGE)\n$MODEL(SMALL\n$MODEL(SMALL,FIXED)\n$MODEL(LARGE) X\n\tEND\n",
     {"*** ERROR A1 IN LINE 3 OF t.a51: syntax error", "*** ERROR A1 IN LINE 4 OF t.a51: syntax error",
      "*** ERROR A1 IN LINE 5 OF t.a51: syntax error", "*** ERROR A1 IN LINE 6 OF t.a51: syntax error"}},
    {"NoEnd", "\tRET\n", {"*** WARNING A16 IN LINE 3 OF t.a51: missing END statement"}},
    // The END of a branch not taken is not read: its IF stays open to the end of the text.
    {"UnpairedConditions",
     "\tENDIF\n\tIF 1\n\tELSE\n\tELSE\n\tENDIF\n\tIF 0\n\tEND\n",
     {"*** ERROR A18 IN LINE 3 OF t.a51: 'ENDIF': IF, ELSE and ENDIF do not pair",
      "*** ERROR A18 IN LINE 6 OF t.a51: 'ELSE': IF, ELSE and ENDIF do not pair",
      "*** ERROR A18 IN LINE 8 OF t.a51: 'IF': IF, ELSE and ENDIF do not pair",
      "*** WARNING A16 IN LINE 9 OF t.a51: missing END statement"}},
    // The number of an IF is known where the IF stands: a name defined later is undefined there.
    {"ConditionDefinedLater",
     "\tIF LATER\n\tENDIF\nLATER\tEQU\t1\n\tEND\n",
     {"*** ERROR A4 IN LINE 3 OF t.a51: 'LATER': undefined symbol"}},
    {"ConditionOfAnAddress",
     "\tIF $\n\tENDIF\n\tEND\n",
     {"*** ERROR A9 IN LINE 3 OF t.a51: absolute expression expected"}},
    {"ConditionWithMoreOperands",
     "\tIF 1 2\n\tELSE 3\n\tENDIF\n\tEND\n",
     {"*** ERROR A1 IN LINE 3 OF t.a51: syntax error", "*** ERROR A1 IN LINE 4 OF t.a51: syntax error"}},
};

class Diagnostics : public ::testing::TestWithParam<DiagCase> {};

TEST_P(Diagnostics, AreReportedWithTheirLines) {
    const DiagCase &c = GetParam();
    TempDir dir;
    dir.Write("t.a51", std::string(kOpenCode) + c.body);
    ToolResult r = Assemble(dir, "t.a51");
    EXPECT_EQ(DiagnosticLines(r.output), c.expected) << r.output;
    const bool errors = !c.expected.empty() && c.expected[0].find("*** ERROR") == 0;
    EXPECT_EQ(r.exitCode, errors ? 2 : c.expected.empty() ? 0 : 1) << r.output;
    // A module with errors leaves no object file.
    EXPECT_EQ(dir.Exists("t.OBJ"), !errors);
}

INSTANTIATE_TEST_SUITE_P(Table, Diagnostics, ::testing::ValuesIn(kDiagCases),
                         [](const ::testing::TestParamInfo<DiagCase> &p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Modules
// ---------------------------------------------------------------------------------------------

class Modules : public ::testing::TestWithParam<std::string> {};

TEST_P(Modules, DumpAsWorkedOutByHand) {
    const std::string name = GetParam();
    TempDir dir;
    dir.Write("m.a51", Fixture("asm/" + name + ".a51"));
    ToolResult r = Assemble(dir, "m.a51");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ToolResult dumped = Dump(dir, "m.OBJ");
    ASSERT_EQ(dumped.exitCode, 0) << dumped.output;
    EXPECT_EQ(WithoutOffsets(dumped.output), Fixture("asm/" + name + ".dump"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Modules,
                         ::testing::ValuesIn(testsupport::FixtureNames(std::string(OMF_FIXTURES) + "/asm", ".a51")),
                         [](const ::testing::TestParamInfo<std::string> &p) {
                             return testsupport::TestNameOf(p.param);
                         });

// The run-time sources (runtime/src and its family folders, a module per file) assemble without a
// diagnostic into modules omfdump accepts.
class RuntimeSources : public ::testing::TestWithParam<std::string> {};

// The sources' paths below runtime/src without ".a51": the files there and in its folders (every
// entry is tried as a folder; a file has no entries).
std::vector<std::string> RuntimeSourceNames() {
    std::vector<std::string> names = testsupport::FixtureNames(RUNTIME_SOURCES, ".a51");
    for (const std::string &entry : testsupport::FixtureNames(RUNTIME_SOURCES, ""))
        for (const std::string &module : testsupport::FixtureNames(std::string(RUNTIME_SOURCES) + "/" + entry, ".a51"))
            names.push_back(entry + "/" + module);
    return names;
}

TEST_P(RuntimeSources, AssembleCleanly) {
    TempDir dir;
    const std::string source = std::string(RUNTIME_SOURCES) + "/" + GetParam() + ".a51";
    ToolResult r = Assemble(dir, source, {"OBJECT(m.obj)", "NOPRINT"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(DiagnosticLines(r.output).empty()) << r.output;
    ToolResult dumped = Dump(dir, "m.obj");
    EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
}

INSTANTIATE_TEST_SUITE_P(Sources, RuntimeSources, ::testing::ValuesIn(RuntimeSourceNames()),
                         [](const ::testing::TestParamInfo<std::string> &p) {
                             return testsupport::TestNameOf(p.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RuntimeSources); // before the run-time sources exist

// ---------------------------------------------------------------------------------------------
// Invocation
// ---------------------------------------------------------------------------------------------

// The build runner passes the bare file name and "SET (model) DEBUG EP", runs the assembler in
// the source's folder and reads the closing count line.
TEST(Invocation, AsTheBuildRunnerStartsIt) {
    TempDir dir;
    dir.Write("key.ombra", std::string(kOpenCode) + "\tRET\n\tEND\n");
    ToolResult r = Assemble(dir, "key.ombra", {"SET", "(SMALL)", "DEBUG", "EP"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("ASSEMBLY COMPLETE.  0 WARNING(S),  0 ERROR(S)"), std::string::npos) << r.output;
    EXPECT_TRUE(dir.Exists("key.OBJ"));
}

// The listing shows each line's location and bytes, and each diagnostic below its line.
TEST(Invocation, ListingBesideTheObject) {
    TempDir dir;
    dir.Write("t.a51", std::string(kOpenCode) + "\tCLR A\n\tDB 'AB'\n\tEND\n");
    ASSERT_EQ(Assemble(dir, "t.a51").exitCode, 0);
    const std::string listing = dir.Read("t.LST");
    EXPECT_NE(listing.find("0000 E4                    3  \tCLR A\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("0001 4142                  4  \tDB 'AB'\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ASSEMBLY COMPLETE.  0 WARNING(S),  0 ERROR(S)"), std::string::npos) << listing;

    dir.Write("e.a51", std::string(kOpenCode) + "\tCLR R0\n\tNOP\n\tEND\n");
    ASSERT_EQ(Assemble(dir, "e.a51", {"PRINT(e.list)"}).exitCode, 2);
    EXPECT_NE(dir.Read("e.list").find("3  \tCLR R0\n*** ERROR A3 IN LINE 3 OF e.a51: 'CLR': bad operand for this "
                                      "instruction\n"),
              std::string::npos)
        << dir.Read("e.list");
    EXPECT_FALSE(dir.Exists("e.LST"));
    dir.Write("n.a51", std::string(kOpenCode) + "\tNOP\n\tEND\n");
    ASSERT_EQ(Assemble(dir, "n.a51", {"NOPRINT"}).exitCode, 0);
    EXPECT_FALSE(dir.Exists("n.LST"));
}

// The module end names every register bank the code uses: those of USING, and the bank in force
// (0 before any USING) wherever a register is an operand, so that the linker keeps them free.
TEST(Invocation, RegisterBanksInTheModuleEnd) {
    TempDir dir;
    dir.Write("t.a51", std::string(kOpenCode) + "\tMOV A,R0\n\tUSING 2\n\tMOV @R1,A\n\tEND\n");
    ASSERT_EQ(Assemble(dir, "t.a51").exitCode, 0);
    EXPECT_NE(Dump(dir, "t.OBJ").output.find("MODEND name=\"T\" rsv=0x0000 banks=0x05 zero=0x00"), std::string::npos)
        << Dump(dir, "t.OBJ").output;
    dir.Write("u.a51", std::string(kOpenCode) + "\tUSING 3\n\tNOP\n\tEND\n");
    ASSERT_EQ(Assemble(dir, "u.a51").exitCode, 0);
    EXPECT_NE(Dump(dir, "u.OBJ").output.find("banks=0x08"), std::string::npos) << Dump(dir, "u.OBJ").output;
}

TEST(Invocation, ErrorsKeepAnEarlierObjectFile) {
    TempDir dir;
    dir.Write("t.OBJ", "earlier");
    dir.Write("t.a51", std::string(kOpenCode) + "\tMOV A,#300H\n\tEND\n");
    ToolResult r = Assemble(dir, "t.a51");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("0 WARNING(S),  1 ERROR(S)"), std::string::npos) << r.output;
    EXPECT_EQ(dir.Read("t.OBJ"), "earlier");
}

TEST(Invocation, FatalErrors) {
    TempDir dir;
    ToolResult missing = Assemble(dir, "none.a51");
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.output.find("*** FATAL ERROR"), std::string::npos) << missing.output;
    dir.Write("t.a51", "\tEND\n");
    for (const char *control : {"OBJECT(t.a51)", "PRINT(./t.a51)"}) {
        ToolResult replace = Assemble(dir, "t.a51", {control});
        EXPECT_EQ(replace.exitCode, 3) << control;
        EXPECT_NE(replace.output.find("*** FATAL ERROR"), std::string::npos) << replace.output;
        EXPECT_EQ(dir.Read("t.a51"), "\tEND\n");
    }
    ToolResult control = Assemble(dir, "t.a51", {"NOSUCH"});
    EXPECT_EQ(control.exitCode, 3);
    EXPECT_NE(control.output.find("*** FATAL ERROR"), std::string::npos) << control.output;
}

// Under ROM(SMALL) a CALL to a relocatable address takes the two-byte form, an absolute one the
// long form.
TEST(Invocation, RomSmallCallsInTheBlock) {
    TempDir dir;
    dir.Write("t.a51", std::string(kOpenCode) + "F:\tCALL F\n\tCALL 1234H\n\tEND\n");
    ToolResult r = Assemble(dir, "t.a51", {"ROM(SMALL)"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ToolResult dumped = Dump(dir, "t.OBJ");
    EXPECT_NE(dumped.output.find("CONTENT.W seg=1 off=0x0000 data=1100121234"), std::string::npos) << dumped.output;
}

} // namespace
