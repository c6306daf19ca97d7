// The SRC file through the real tamsk: fixtures against files written by hand, source lines
// longer than the echo's pieces, no SRC file (nor a part of one) after errors, and the round
// trip: the SRC file assembled by jvAsm gives the segments and code of tamsk's own module, for
// the fixtures and for the programs of the simulator suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "test_matrix.h"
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

testsupport::ToolResult RunIn(const testsupport::TempDir &dir, const char *program, std::vector<std::string> args) {
    testsupport::ToolRun run;
    run.program = program;
    run.args = std::move(args);
    run.workDir = dir.path();
    return testsupport::RunTool(run);
}

// A segment definition as omfdump prints it, without what the assembler's source has no way to
// state and the linker does not need: the interrupt mark (0x40) of the type (an interrupt
// function is a root of the call tree either way, from the vector's jump into it) and the bank
// and flags byte of a function's code segment (which the linker ignores).
std::string WithoutCompilerMarks(const std::string &entry) {
    std::string text = entry;
    if (const size_t at = text.find("type=0x"); at != std::string::npos) {
        const unsigned type = static_cast<unsigned>(std::stoul(text.substr(at + 7, 2), nullptr, 16)) & ~0x40u;
        char hex[9];
        std::snprintf(hex, sizeof hex, "%02X", type);
        text.replace(at + 7, 2, hex);
    }
    if (const size_t at = text.find("info=0x"); at != std::string::npos) text.replace(at + 7, 2, "00");
    return text;
}

// The memory class of a segment definition's type (its low three bits): DATA or IDATA.
bool IsDirectDataSegment(const std::string &entry) {
    constexpr unsigned kClassMask = 0x07, kData = 2, kIdata = 3;
    const size_t at = entry.find("type=0x");
    if (at == std::string::npos) return false;
    const unsigned cls = static_cast<unsigned>(std::stoul(entry.substr(at + 7, 2), nullptr, 16)) & kClassMask;
    return cls == kData || cls == kIdata;
}

// The segment id of an entry ("id=N "), -1 for none.
long EntryId(const std::string &entry) {
    const size_t at = entry.find(" id=");
    return at == std::string::npos ? -1 : std::stol(entry.substr(at + 4));
}

// What the linker makes the program of, as omfdump prints it without file positions: the segment
// definitions in a sorted list (how they are grouped into records and ordered does not matter),
// then the content and fixup records in their order. A fixup against a whole segment is shown as
// one against the module's part: the source names the function's own code segment, of which this
// module holds the only part, so both address the same place. The address byte of a DATA or
// IDATA place (in the ?C_INITSEG table) is fixed up as the low byte of the address by tamsk and
// as a one-byte address by the assembler (DB name): below 100H the linker writes the same byte,
// so both are shown as the one-byte address.
std::vector<std::string> SegmentsAndCode(const testsupport::TempDir &dir, const std::string &object) {
    testsupport::ToolResult dump = RunIn(dir, OMFDUMP_BINARY, {object});
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    std::vector<std::string> segments, code;
    std::set<long> dataSegments;
    enum { OTHER, SEGMENTS, CODE } inside = OTHER;
    for (const std::string &line : Lines(dump.output)) {
        if (line.empty()) continue;
        if (line[0] != ' ') {
            const std::string record = line.substr(line.find(": ") + 2);
            inside = record.rfind("SEGDEFS", 0) == 0                                     ? SEGMENTS
                     : record.rfind("CONTENT", 0) == 0 || record.rfind("FIXUPS", 0) == 0 ? CODE
                                                                                         : OTHER;
            if (inside == CODE) code.push_back(record);
        } else if (inside == SEGMENTS) {
            segments.push_back(WithoutCompilerMarks(line));
            if (IsDirectDataSegment(line)) dataSegments.insert(EntryId(line));
        } else if (inside == CODE) {
            std::string entry = line;
            if (size_t at = entry.find("ref=SEGMENT"); at != std::string::npos) entry.replace(at, 11, "ref=PART");
            code.push_back(entry);
        }
    }
    for (std::string &entry : code)
        if (size_t at = entry.find("fix=LOW ref=PART"); at != std::string::npos && dataSegments.count(EntryId(entry)))
            entry.replace(at, 7, "fix=BYTE");
    std::sort(segments.begin(), segments.end());
    segments.insert(segments.end(), code.begin(), code.end());
    return segments;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SrcFixture, testing::ValuesIn(testsupport::FixtureNames(kFixtures, ".c")),
                         [](const testing::TestParamInfo<std::string> &i) { return testsupport::TestNameOf(i.param); });

// The fixtures with code, interrupt vectors and absolute variables, each under ROM(LARGE) and
// ROM(SMALL) (a far jump, a vector's jump and a call in their long and their in-block form). The
// assembler is given no ROM control: the SRC file alone says which form each takes.
class SrcRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(SrcRoundTrip, AssembledSrcGivesTheSegmentsAndCodeOfTheDirectModule) {
    for (const std::vector<std::string> &rom : {std::vector<std::string>{}, std::vector<std::string>{"ROM(SMALL)"}}) {
        testsupport::TempDir dir;
        const std::string base = kFixtures + "/" + GetParam();
        dir.Write("t.c", testsupport::ReadFile(base + ".c"));
        std::vector<std::string> controls = rom;
        std::istringstream extra(testsupport::ReadFile(base + ".controls"));
        for (std::string control; extra >> control;) controls.push_back(control);
        ASSERT_EQ(CompileSrc(dir, controls).exitCode, 0);
        std::vector<std::string> direct = {"t.c", "NOPRINT", "NOAMAKE", "OBJECT(direct.OBJ)"};
        direct.insert(direct.end(), controls.begin(), controls.end());
        testsupport::ToolResult compiled = RunIn(dir, TAMSK_BINARY, direct);
        ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
        const std::vector<std::string> assemble = {"t.SRC", "OBJECT(assembled.OBJ)", "NOPRINT"};
        testsupport::ToolResult assembled = RunIn(dir, JVASM_BINARY, assemble);
        ASSERT_EQ(assembled.exitCode, 0) << assembled.output << dir.Read("t.SRC");
        EXPECT_EQ(SegmentsAndCode(dir, "assembled.OBJ"), SegmentsAndCode(dir, "direct.OBJ")) << dir.Read("t.SRC");
    }
}

INSTANTIATE_TEST_SUITE_P(CodeFixtures, SrcRoundTrip,
                         testing::Values("calls", "far_jump", "interrupt", "abs_vars", "static_locals", "psoc"));

// Names of the source that the code also prints as registers (B of MUL AB, the bit OV): a
// variable and a function of such a name are written with "?" behind, declaration and uses alike,
// so that the assembler keeps the register and the symbol apart, while an sfr or sbit of such a
// name is the register's own declaration and keeps it; a function named like a reserved word is
// entered under its SRC form too.
TEST(SrcRegisterNames, SourceNamesEqualToRegistersStayApartFromTheRegisters) {
    testsupport::TempDir dir;
    dir.Write("t.c", "sfr ACC = 0xE0;\nsbit OV = 0xD2;\nchar b, dpl;\n"
                     "char ar0(void) { if (OV) dpl = ACC; b = b * dpl; return b / dpl; }\n"
                     "void xrl(void) { b = ar0(); }\n");
    ASSERT_EQ(CompileSrc(dir).exitCode, 0);
    const std::vector<std::string> lines = SrcLines(dir);
    for (const char *line :
         {"ACC\tDATA\t0E0H", "OV\tBIT\t0D0H.2", "\tPUBLIC\tb?", "\tPUBLIC\tdpl?", "             b?:   DS   1",
          "           dpl?:   DS   1", "\tPUBLIC\tar0?", "ar0?:", "\tCALL \tar0?", "xrl?:"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    testsupport::ToolResult compiled =
        RunIn(dir, TAMSK_BINARY, {"t.c", "NOPRINT", "ORDER", "NOAMAKE", "OBJECT(direct.OBJ)"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
    testsupport::ToolResult assembled = RunIn(dir, JVASM_BINARY, {"t.SRC", "OBJECT(assembled.OBJ)", "NOPRINT"});
    ASSERT_EQ(assembled.exitCode, 0) << assembled.output << dir.Read("t.SRC");
    EXPECT_EQ(SegmentsAndCode(dir, "assembled.OBJ"), SegmentsAndCode(dir, "direct.OBJ")) << dir.Read("t.SRC");
}

// The register-assignment notes name a variable's registers as the core names them: the plain
// 8051 by its byte registers, the 80C251 modes by their word and double-word registers (a local
// carries its SRC name: the name, "?", its function's and its own number).
TEST(SrcRegisterNames, VariablesInRegistersAreNamedAsTheCoreNamesTheRegisters) {
    struct Case {
        const char *core;
        const char *longNote, *pointerNote;
    } const cases[] = {
        {"", ";---- Variable 'a?00' assigned to Register 'R4/R5/R6/R7' ----",
         ";---- Variable 'p?11' assigned to Register 'R1/R2/R3' ----"},
        {"MODSRC", ";---- Variable 'a?00' assigned to Register 'DR4' ----",
         ";---- Variable 'p?11' assigned to Register 'R1/WR2' ----"},
        {"MODBIN", ";---- Variable 'a?00' assigned to Register 'DR4' ----",
         ";---- Variable 'p?11' assigned to Register 'R1/WR2' ----"},
    };
    for (const Case &c : cases) {
        testsupport::TempDir dir;
        dir.Write("t.c", "long g;\nvoid sl(long a) { g = a; }\nchar *q;\nvoid sp(char *p) { q = p; }\n");
        std::vector<std::string> controls;
        if (*c.core) controls.push_back(c.core);
        ASSERT_EQ(CompileSrc(dir, controls).exitCode, 0) << c.core;
        const std::vector<std::string> lines = SrcLines(dir);
        for (const char *note : {c.longNote, c.pointerNote})
            EXPECT_NE(std::find(lines.begin(), lines.end(), note), lines.end()) << c.core << ": " << note;
    }
}

// In the 80C251 modes an instruction line whose first or second operand names A (A, ACC, R11), B,
// or DPTR by DR56, @DR56, DPL or DPH ends in a comment that gives the register's place in the
// register file, unless the line is 42 characters or longer; DPTR by its own name takes none. The
// plain 8051 writes no such comment.
TEST(SrcRegisterNames, The80C251NamesItsRegisterFileBesideAnInstructionThatUsesAOrBOrDptr) {
    const std::string source = "sfr B = 0xF0;\nunsigned char data v;\nunsigned char xdata *p;\nint xdata xi;\n"
                               "unsigned char data name_of_thirty_two_characters_xx;\n"
                               "unsigned char data name_of_thirty_three_characters_x;\n"
                               "void sb(void) { B = 5; }\nvoid sx(unsigned char x) { *p = x; }\n"
                               "void si(int w) { xi = w; }\n"
                               "void sn(void) { name_of_thirty_two_characters_xx = v + 1;\n"
                               "                name_of_thirty_three_characters_x = v + 2; }\n";
    const char *const commented[] = {
        "\tMOV  \tB,#05H\t; B=R10",
        "\tMOV  \tDPL,R7\t; WORD0(DR56)=DPTR",
        "\tMOVX \t@DPTR,A\t; A=R11",
        "\tMOV  \t@DR56,WR6\t; WORD0(DR56)=DPTR",
        "\tMOV  \tDPTR,#xi",
        "\tMOV  \tname_of_thirty_two_characters_xx,A\t; A=R11", // 41 characters before the comment
        "\tMOV  \tname_of_thirty_three_characters_x,A",         // 42: none
    };
    for (const char *core : {"MODSRC", "MODBIN"}) {
        testsupport::TempDir dir;
        dir.Write("t.c", source);
        ASSERT_EQ(CompileSrc(dir, {core}).exitCode, 0) << core;
        const std::vector<std::string> lines = SrcLines(dir);
        for (const char *line : commented)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << core << ": " << line;
    }
    testsupport::TempDir dir;
    dir.Write("t.c", source);
    ASSERT_EQ(CompileSrc(dir).exitCode, 0);
    for (const std::string &line : SrcLines(dir)) EXPECT_EQ(line.find("=R1"), std::string::npos) << line;
}

// Every program of the simulator suite in the memory models and at the OPTIMIZE levels of the
// program road, compiled as that road compiles it: its SRC file assembled by jvAsm gives the
// segments and code of the module tamsk writes directly, and linked with the support library made
// the same way (the support modules' SRC files assembled too, so that no module of the link comes
// straight from tamsk) both give the same HEX bytes (or the same link errors, where the program's
// data does not fit): the assembled modules tell fennic the memory model, the floating point and
// that their local data is overlaid, as the direct ones do.
using ProgramCase = std::tuple<std::string, std::string, std::string>; // program, model, OPTIMIZE level
class ProgramRoundTrip : public testing::TestWithParam<ProgramCase> {};

struct Linked {
    testsupport::ToolResult link;
    std::string hex; // empty when the link failed
};

// The support modules of the simulator programs, which the program road makes into PROGIO.LIB.
const std::vector<std::string> kSupportModules = {"progio", "progfloat", "progcycles"};

// The link controls the program road adds for the program: the lines of PROGRAM.link (other than
// comments).
std::vector<std::string> ProgramLinkControls(const std::string &program) {
    std::vector<std::string> controls;
    std::istringstream link(testsupport::ReadFile(std::string(PROGRAM_SOURCES) + "/" + program + ".link"));
    for (std::string line; std::getline(link, line);)
        if (!line.empty() && line[0] != '#') controls.push_back(line);
    return controls;
}

// The program's module linked with the support library as the program road links it, and its HEX.
Linked LinkWithSupport(const testsupport::TempDir &dir, const std::string &module,
                       const std::vector<std::string> &controls) {
    testsupport::ToolRun run;
    run.program = FENNIC_BINARY;
    run.args = {module + ".OBJ,PROGIO.LIB", "TO", module, "NOAMAKE", "RAMSIZE(256)"};
    run.args.insert(run.args.end(), controls.begin(), controls.end());
    run.workDir = dir.path();
    run.env = {{"TAMSKLIB", TAMSKLIB_FOLDER}};
    Linked linked{testsupport::RunTool(run), {}};
    // Warnings (uncalled functions of the support modules, a function called through a pointer) are the
    // program road's too.
    if (linked.link.exitCode > 1) return linked;
    testsupport::ToolResult hex = RunIn(dir, SREC_CAT_BINARY, {module, "-aomf", "-o", module + ".hex", "-intel"});
    EXPECT_EQ(hex.exitCode, 0) << hex.output;
    linked.hex = dir.Read(module + ".hex");
    EXPECT_FALSE(linked.hex.empty());
    return linked;
}

// How a module reaches its object file: tamsk writes it, or jvAsm assembles tamsk's SRC file.
enum class Road { Direct, Assembled };

// Into `library`, PROGIO.LIB of the support modules compiled with `controls` by the road, made once
// per test process for each set of controls and road: the modules compile alike for every program.
void SupportLibrary(const std::vector<std::string> &controls, Road road, std::string &library) {
    static std::map<std::pair<std::vector<std::string>, Road>, std::string> made;
    if (auto found = made.find({controls, road}); found != made.end()) {
        library = found->second;
        return;
    }
    testsupport::TempDir dir;
    std::vector<std::string> members = {"PROGIO.LIB"};
    for (const std::string &m : kSupportModules) {
        dir.Write(m + ".c", testsupport::ReadFile(std::string(PROGRAM_SOURCES) + "/support/" + m + ".c"));
        std::vector<std::string> args = {m + ".c"};
        args.insert(args.end(), controls.begin(), controls.end());
        if (road == Road::Assembled) args.push_back("SRC");
        testsupport::ToolResult io = RunIn(dir, TAMSK_BINARY, args);
        ASSERT_LE(io.exitCode, 1) << io.output;
        if (road == Road::Assembled) {
            testsupport::ToolResult assembled = RunIn(dir, JVASM_BINARY, {m + ".SRC", "NOPRINT"});
            ASSERT_EQ(assembled.exitCode, 0) << assembled.output;
        }
        members.push_back(m + ".OBJ");
    }
    testsupport::ToolResult lib = RunIn(dir, OMFLIB_BINARY, members);
    ASSERT_EQ(lib.exitCode, 0) << lib.output;
    library = made[{controls, road}] = dir.Read("PROGIO.LIB");
}

// "arith_char_SMALL_o0", "arith_char_SMALL_odefault".
std::string ProgramCaseName(const ProgramCase &c) {
    const std::string &level = std::get<2>(c);
    return testsupport::TestNameOf(std::get<0>(c) + "_" + std::get<1>(c) + "_o" + (level.empty() ? "default" : level));
}

TEST_P(ProgramRoundTrip, AssembledSrcLinksIntoTheHexOfTheDirectModule) {
    const auto &[program, model, level] = GetParam();
    testsupport::TempDir dir;
    dir.Write("t.c", testsupport::ReadFile(std::string(PROGRAM_SOURCES) + "/" + program + ".c"));
    std::vector<std::string> controls = {model, "NOPRINT", "NOAMAKE",
                                         std::string("INCDIR(") + PROGRAM_SOURCES + "/support)"};
    if (!level.empty()) controls.push_back("OPTIMIZE(" + level + ")");
    auto compile = [&](const std::string &source, std::vector<std::string> extra) {
        extra.insert(extra.begin(), source);
        extra.insert(extra.end(), controls.begin(), controls.end());
        return RunIn(dir, TAMSK_BINARY, extra);
    };
    testsupport::ToolResult compiled = compile("t.c", {"OBJECT(direct.OBJ)"});
    if (compiled.exitCode >= 2) GTEST_SKIP() << "tamsk does not compile it yet:\n" << compiled.output;
    testsupport::ToolResult src = compile("t.c", {"SRC"});
    ASSERT_LE(src.exitCode, 1) << src.output;
    testsupport::ToolResult assembled = RunIn(dir, JVASM_BINARY, {"t.SRC", "OBJECT(assembled.OBJ)", "NOPRINT"});
    ASSERT_EQ(assembled.exitCode, 0) << assembled.output;
    EXPECT_EQ(SegmentsAndCode(dir, "assembled.OBJ"), SegmentsAndCode(dir, "direct.OBJ"));
    const std::vector<std::string> linkControls = ProgramLinkControls(program);
    std::string library;
    ASSERT_NO_FATAL_FAILURE(SupportLibrary(controls, Road::Direct, library));
    dir.Write("PROGIO.LIB", library);
    const Linked direct = LinkWithSupport(dir, "direct", linkControls);
    ASSERT_NO_FATAL_FAILURE(SupportLibrary(controls, Road::Assembled, library));
    dir.Write("PROGIO.LIB", library);
    const Linked fromSrc = LinkWithSupport(dir, "assembled", linkControls);
    EXPECT_EQ(fromSrc.link.exitCode, direct.link.exitCode) << fromSrc.link.output << direct.link.output;
    EXPECT_EQ(testsupport::DiagnosticLines(fromSrc.link.output), testsupport::DiagnosticLines(direct.link.output));
    EXPECT_EQ(fromSrc.hex, direct.hex);
}

// Every program in one model at OPTIMIZE(0), (3) or the default level, both rotating with the
// model varying fastest: every program in every model within three days, at every level within
// nine (every model and level at once in scripts/test-full.sh).
std::vector<ProgramCase> ProgramCases() {
    static const char *const models[] = {"SMALL", "COMPACT", "LARGE"}, *const levels[] = {"0", "3", ""};
    const std::vector<std::string> names = testsupport::FixtureNames(PROGRAM_SOURCES, ".c");
    std::vector<ProgramCase> cases;
    for (size_t n = 0; n < names.size(); ++n)
        for (size_t cell : testsupport::SampledCells(n, std::size(models) * std::size(levels)))
            cases.emplace_back(names[n], models[cell % std::size(models)], levels[cell / std::size(models)]);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramRoundTrip, testing::ValuesIn(ProgramCases()),
                         [](const testing::TestParamInfo<ProgramCase> &i) { return ProgramCaseName(i.param); });

// The number of lines of a text that hold both `kind` and `name` (EXTRN lines of the SRC file, or
// external definitions as omfdump prints them, of one name).
int LinesWith(const std::string &text, const std::string &kind, const std::string &name) {
    int n = 0;
    for (const std::string &line : Lines(text))
        n += line.find(kind) != std::string::npos && line.find(name) != std::string::npos;
    return n;
}

// The debugger's parameter hook is called as GD_PARMS; a module that has a function of that name
// itself (defined before or after the calls, or declared and called) names it once: no EXTRN beside
// its PUBLIC, no second EXTRN, on either road, and the assembled SRC file gives the direct module.
TEST(SrcDebugHook, AModuleWithItsOwnParameterHookNamesItOnce) {
    struct Case {
        const char *what, *before, *after; // the source around the hooked function and its call
        int externals;                     // EXTRN lines, and external definitions of the object module, of GD_PARMS
    };
    const std::string hooked = "#pragma GD_PARMS\nchar add(char a, char b) { return a + b; }\n"
                               "char use(void) { return add(1, 2); }\n";
    const char *const definition = "void GD_PARMS(void) {}\n";
    const Case cases[] = {
        {"defined before the calls", definition, "", 0},
        {"defined after the calls", "", definition, 0},
        {"declared and called", "extern void GD_PARMS(void);\nvoid direct(void) { GD_PARMS(); }\n", "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        dir.Write("t.c", c.before + hooked + c.after);
        ASSERT_EQ(CompileSrc(dir).exitCode, 0);
        const std::string src = dir.Read("t.SRC");
        EXPECT_EQ(LinesWith(src, "EXTRN", "(GD_PARMS)"), c.externals) << src;
        ASSERT_EQ(RunIn(dir, TAMSK_BINARY, {"t.c", "NOPRINT", "NOAMAKE", "ORDER", "OBJECT(direct.OBJ)"}).exitCode, 0);
        EXPECT_EQ(LinesWith(RunIn(dir, OMFDUMP_BINARY, {"direct.OBJ"}).output, "block=", "name=\"GD_PARMS\""),
                  c.externals);
        testsupport::ToolResult assembled = RunIn(dir, JVASM_BINARY, {"t.SRC", "OBJECT(assembled.OBJ)", "NOPRINT"});
        ASSERT_EQ(assembled.exitCode, 0) << assembled.output << src;
        EXPECT_EQ(SegmentsAndCode(dir, "assembled.OBJ"), SegmentsAndCode(dir, "direct.OBJ"));
    }
}

// The operator corpus in the models at OPTIMIZE(0) and (11): the SRC file of each operator form
// the code generator writes, assembled by jvAsm, gives the segments and code of the module tamsk
// writes directly. Left out, with the reason:
const std::map<std::string, std::string> kOperatorRoundTripGaps = {
    {"frames_and_asm", "#pragma SRC: the source asks for the SRC file itself, no module to compare with"},
};

using OperatorCase = std::tuple<std::string, std::string, std::string>; // fixture, model, OPTIMIZE level
class OperatorRoundTrip : public testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorRoundTrip, AssembledSrcGivesTheSegmentsAndCodeOfTheDirectModule) {
    const std::string &name = std::get<0>(GetParam());
    if (auto gap = kOperatorRoundTripGaps.find(name); gap != kOperatorRoundTripGaps.end()) GTEST_SKIP() << gap->second;
    testsupport::TempDir dir;
    dir.Write("t.c", testsupport::ReadFile(std::string(OPERATOR_FIXTURES) + "/" + name + ".c"));
    const std::string model = std::get<1>(GetParam()), level = "OPTIMIZE(" + std::get<2>(GetParam()) + ")";
    testsupport::ToolResult compiled =
        RunIn(dir, TAMSK_BINARY, {"t.c", model, level, "NOPRINT", "NOAMAKE", "OBJECT(direct.OBJ)"});
    ASSERT_LE(compiled.exitCode, 1) << compiled.output;
    testsupport::ToolResult src = RunIn(dir, TAMSK_BINARY, {"t.c", model, level, "SRC", "NOPRINT", "NOAMAKE"});
    ASSERT_LE(src.exitCode, 1) << src.output;
    testsupport::ToolResult assembled = RunIn(dir, JVASM_BINARY, {"t.SRC", "OBJECT(assembled.OBJ)", "NOPRINT"});
    ASSERT_EQ(assembled.exitCode, 0) << assembled.output;
    EXPECT_EQ(SegmentsAndCode(dir, "assembled.OBJ"), SegmentsAndCode(dir, "direct.OBJ"));
}

// Every fixture in one model at OPTIMIZE(0) or (11), both rotating with the model varying fastest:
// every fixture in every model within three days, at both levels within six (every model and level
// at once in scripts/test-full.sh).
std::vector<OperatorCase> OperatorCases() {
    static const char *const models[] = {"SMALL", "COMPACT", "LARGE"}, *const levels[] = {"0", "11"};
    const std::vector<std::string> names = testsupport::FixtureNames(OPERATOR_FIXTURES, ".c");
    std::vector<OperatorCase> cases;
    for (size_t n = 0; n < names.size(); ++n)
        for (size_t cell : testsupport::SampledCells(n, std::size(models) * std::size(levels)))
            cases.emplace_back(names[n], models[cell % std::size(models)], levels[cell / std::size(models)]);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Operators, OperatorRoundTrip, testing::ValuesIn(OperatorCases()),
                         [](const testing::TestParamInfo<OperatorCase> &i) {
                             return testsupport::TestNameOf(std::get<0>(i.param) + "_" + std::get<1>(i.param) + "_o" +
                                                            std::get<2>(i.param));
                         });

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
    testsupport::ToolResult result = testsupport::RunToolWithFileLimit(run, testsupport::kFullDiskBytes);
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("WRITING TO FILE"), std::string::npos) << result.output;
    EXPECT_EQ(dir.Read("t.SRC"), "earlier\n");
    std::vector<std::string> files = dir.List();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"t.SRC", "t.c"}));
}

} // namespace
