// The names side of a link: the listing's symbol table rows chosen by SYMBOLS, PUBLICS and LINES,
// the debug records of the absolute module chosen by the DEBUG controls, the register masks with
// the re-translation list, the cross-reference, and the REGFILE and GD_FILE side files. Module S
// (tests/linker/programs/symbols.desc) is placed by the map as: ?PR?F?S 0000H, ?DT?S 0008H,
// ?BA?S 0020H (bit-addressable DATA), ?BI?S from bit 21H.0 (bit address 08H); GMOD's G at 0004H.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

const std::string kPrograms = PROGRAM_FIXTURES;

std::string Replace(std::string s, const std::string &from, const std::string &to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

class NamesOfALink : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char *name : {"symbols", "gmod"}) {
            dir_.Write(std::string(name) + ".desc", ReadFile(kPrograms + "/" + name + ".desc"));
            ToolResult r = RunTool(ToolRun{
                OMFMAKE_PATH, {std::string(name) + ".desc", std::string(name) + ".obj"}, "", dir_.path(), {}, {}});
            ASSERT_EQ(r.exitCode, 0) << r.output;
        }
    }
    // Links with the controls; the listing with LF line ends.
    std::string Link(std::vector<std::string> controls, int exitCode = 0) {
        std::vector<std::string> args{"symbols.obj,gmod.obj", "TO", "prog", "NODEFAULTLIBRARY", "NOOVERLAY"};
        args.insert(args.end(), controls.begin(), controls.end());
        ToolResult r = RunTool(ToolRun{FENNIC_PATH, args, "", dir_.path(), {{"TAMSKTMP", tmp_.path()}}, {}});
        EXPECT_EQ(r.exitCode, exitCode) << r.output;
        return Replace(dir_.Read("prog.M51"), "\r\n", "\n");
    }
    std::string Dump() {
        ToolResult r = RunTool(ToolRun{OMFDUMP_PATH, {"prog"}, "", dir_.path(), {}, {}});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
    TempDir dir_, tmp_;
};

const std::string kTitle = "\n\n\nSYMBOL TABLE OF MODULE:  prog (S)\n\n  VALUE           TYPE          NAME\n"
                           "  ----------------------------------\n\n";
const std::string kModule = "  -------         MODULE        S\n";
const std::string kSegment = "  D:0008H         SEGMENT       ?DT?S\n";
const std::string kPublics = "  C:0000H         PUBLIC        F\n"
                             "  B:0021H.1       PUBLIC        FLAG\n";
const std::string kProc = "  -------         PROC          F\n";
// I in ?DT?S; B at bit 3 of ?BI?S; BA, a bit of bit-addressable ?BA?S (20H * 8 - 100H + 2); BITS,
// a DATA item in the BIT segment (08H / 8 + 20H).
const std::string kLocals = "  D:0009H         SYMBOL        I\n"
                            "  B:0021H.3       SYMBOL        B\n"
                            "  B:0020H.2       SYMBOL        BA\n"
                            "  D:0021H         SYMBOL        BITS\n";
const std::string kLines = "  C:0000H         LINE#         12\n"
                           "  C:0003H         LINE#         13\n";
const std::string kEndProc = "  -------         ENDPROC       F\n";
const std::string kEndModule = "  -------         ENDMOD        S\n";

struct RowCase {
    const char *name;
    std::vector<std::string> controls;
    std::string rows; // empty: no symbol table at all
};
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }

class SymbolRows : public NamesOfALink, public ::testing::WithParamInterface<RowCase> {};

TEST_P(SymbolRows, ListedByTheirControls) {
    const RowCase &c = GetParam();
    std::string listing = Link(c.controls);
    size_t from = listing.find("\n\n\nSYMBOL TABLE");
    if (c.rows.empty()) {
        EXPECT_EQ(from, std::string::npos) << listing;
        return;
    }
    ASSERT_NE(from, std::string::npos) << listing;
    size_t to = listing.find("\nProgram Size:", from);
    EXPECT_EQ(listing.substr(from, to - from), kTitle + c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SymbolRows,
    ::testing::Values(
        RowCase{"Default", {}, kModule + kSegment + kPublics + kProc + kLocals + kLines + kEndProc + kEndModule},
        RowCase{"LinesOnly", {"NOSYMBOLS", "NOPUBLICS"}, kModule + kLines + kEndModule},
        RowCase{"NoLines", {"NOLINES"}, kModule + kSegment + kPublics + kProc + kLocals + kEndProc + kEndModule},
        RowCase{"NoSymbols", {"NOSYMBOLS"}, kModule + kSegment + kPublics + kLines + kEndModule},
        RowCase{"NoPublics", {"NOPUBLICS"}, kModule + kSegment + kProc + kLocals + kLines + kEndProc + kEndModule},
        RowCase{"Nothing", {"NOSYMBOLS", "NOPUBLICS", "NOLINES"}, ""}),
    [](const ::testing::TestParamInfo<RowCase> &p) { return std::string(p.param.name); });

// The debug records of the absolute module: absolute addresses with segment byte 0; NODEBUGLINES
// leaves the line items out while LINES still lists them.
TEST_F(NamesOfALink, DebugRecordsMadeAbsolute) {
    std::string listing = Link({"NODEBUGLINES"});
    EXPECT_NE(listing.find(kLines), std::string::npos) << listing;
    std::string dump = Dump();
    EXPECT_EQ(dump.find("kind=LINES"), std::string::npos) << dump;
    EXPECT_NE(dump.find("SCOPE block=BEGMOD name=\"S\"\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("DEBUG kind=LOCALS\n"
                        "  seg=0 mtype=DATA off=0x0009 zero=0x00 name=\"I\"\n"
                        "  seg=0 mtype=BIT off=0x000B zero=0x00 name=\"B\"\n"
                        "  seg=0 mtype=BIT off=0x0002 zero=0x00 name=\"BA\"\n"
                        "  seg=0 mtype=DATA off=0x0021 zero=0x00 name=\"BITS\"\n"),
              std::string::npos)
        << dump;
}

TEST_F(NamesOfALink, NoDebugControlLeavesOnlyContent) {
    Link({"NODEBUGLINES", "NODEBUGSYMBOLS", "NODEBUGPUBLICS"});
    std::string dump = Dump();
    EXPECT_EQ(dump.find("SCOPE"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("DEBUG"), std::string::npos) << dump;
    EXPECT_NE(dump.find("CONTENT seg=0 off=0x0000 data=02000422\n"), std::string::npos) << dump;
}

// G uses registers F assumed kept (0107H against 0003H): S must be translated again.
TEST_F(NamesOfALink, RegisterMasksAndRegFile) {
    std::string listing = Link({"REGFILE(prog.reg)", "AMAKE", "PAGELENGTH(200)"});
    EXPECT_EQ(dir_.Read("prog.reg"), "00FF  F\r\n0107  G\r\n");
    const std::string masks = "\n\n\nFUNCTION REGISTER MASKS\n\n\n"
                              "FUNCTION . . . REG MASK\n-----------------------\n\n"
                              "F. . . . . . . @0x00ff\n"
                              "G. . . . . . . @0x0107\n"
                              "\n\n\nRE-TRANSLATION LIST FOR OPTIMAL REGISTER MASKS\n\n\n"
                              "MESSAGE                         MODULE\n   INFORMATION\n"
                              "--------------------------------------\n"
                              "\n** RE-TRANSLATION REQUIRED **   symbols.obj (S)\n"
                              "   REG MASK (@0x0003) IS TOO OPTIMISTIC FOR FUNCTION 'G'\n";
    EXPECT_NE(listing.find(masks), std::string::npos) << listing;
}

// The make information names the invocation and the files; S's file must be translated again, so
// the record is written over in place with its flags (the dump checks every checksum).
TEST_F(NamesOfALink, MakeInformationRewrittenWithTheFlags) {
    Link({"REGFILE(prog.reg)", "AMAKE"});
    std::string dump = Dump();
    size_t at = dump.find("000000: AMAKE marker=0xFF text=\"FENNIC symbols.obj,gmod.obj TO prog NODEFAULTLIBRARY "
                          "NOOVERLAY REGFILE(prog.reg) "
                          "AMAKE \"\n  kind=OBJECT flags=0x00 time=");
    EXPECT_EQ(at, 0u) << dump;
    EXPECT_NE(dump.find("  kind=INPUT flags=0x02 time="), std::string::npos) << dump;
    EXPECT_NE(dump.find(" name=\"symbols.obj\"\n  kind=INPUT flags=0x00 time="), std::string::npos) << dump;
    EXPECT_NE(dump.find(" name=\"gmod.obj\"\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(": MODHDR name=\"S\" trn=0xFF"), std::string::npos) << dump;
}

TEST_F(NamesOfALink, RegFileWithoutAmakeHasNoMaskSection) {
    std::string listing = Link({"REGFILE(prog.reg)"});
    EXPECT_EQ(dir_.Read("prog.reg"), "00FF  F\r\n0107  G\r\n");
    EXPECT_EQ(listing.find("FUNCTION REGISTER MASKS"), std::string::npos);
}

TEST_F(NamesOfALink, CrossReferenceListsDefinerThenReferrers) {
    std::string listing = Link({"IXREF", "PAGELENGTH(200)"});
    const std::string xref = "\n\n\nINTER-MODULE CROSS-REFERENCE LISTING\n------------------------------------\n\n\n"
                             "NAME . . . . USAGE    MODULE NAMES\n----------------------------------\n\n"
                             "F. . . . . . CODE;    S  \n"
                             "FLAG . . . . BIT;     S  GMOD  \n"
                             "G. . . . . . CODE;    GMOD  S  \n";
    EXPECT_NE(listing.find(xref), std::string::npos) << listing;
}

TEST_F(NamesOfALink, DebuggerSymbolFile) {
    Link({"GD_FILE(prog.gd)"});
    EXPECT_EQ(dir_.Read("prog.gd"), "M symbols.obj(S)\r\n"
                                    "S ?PR?F?S 0 0000 0004 \r\n"
                                    "0 F 0000 \r\n"
                                    "S ?DT?S 2 0008 0002 \r\n"
                                    "S ?BI?S 4 0021.0 0004 \r\n"
                                    "4 FLAG 0021.1 \r\n"
                                    "S ?BA?S 2 0020 0001 \r\n"
                                    "M gmod.obj(GMOD)\r\n"
                                    "S ?PR?G?GMOD 0 0004 0001 \r\n"
                                    "0 G 0004 \r\n");
}

// The side files are made beside their final names and renamed: an earlier file of the name
// stays when the run ends in a fatal error.
TEST_F(NamesOfALink, SideFilesKeptWhenTheRunFails) {
    dir_.Write("prog.reg", "old");
    dir_.Write("bad.obj", "not a module");
    std::vector<std::string> args{"symbols.obj,gmod.obj,bad.obj", "TO", "prog", "REGFILE(prog.reg)"};
    ToolResult r = RunTool(ToolRun{FENNIC_PATH, args, "", dir_.path(), {{"TAMSKTMP", tmp_.path()}}, {}});
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_EQ(dir_.Read("prog.reg"), "old");
}

} // namespace
