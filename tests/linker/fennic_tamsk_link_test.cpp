// Multi-module programs compiled by tamsk and linked by fennic: the map listing from the memory
// model line to its end compared with the expected text. The program's modules are C; the run-time
// library's start-up and initialisation modules (assembler in the real library) are stand-ins made
// by omfmake. Every module is compiled at OPTIMIZE(0), so that its code is what the expected sizes
// count: a function calling another is LCALL and RET (4 bytes), an empty one RET (1 byte), and
// "main" names "?C_STARTUP" as an external.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

struct Module {
    std::string file; // NAME.c (tamsk, the module is NAME) or NAME.desc (omfmake)
    std::string text;
};

const Module kMain{"main.c", "extern void func(void);\nvoid main(void) {\n    func();\n}\n"};
const Module kMainWithInitialisedData{
    "main.c", "extern void func(void);\nchar xdata c = 5;\nvoid main(void) {\n    func();\n}\n"};
const Module kMainUsingFloat{"main.c", "extern void func(void);\nfloat x;\nvoid main(void) {\n    x = x * 2;\n"
                                       "    func();\n}\n"};
const Module kFunc{"func.c", "void func(void) {\n}\n"};
const Module kFunc2{"func2.c", "void func(void) {\n}\n"};
const Module kFuncInCapitals{"func2.c", "void FUNC(void) {\n}\n"};
const Module kUnused{"unused.c", "void unused(void) {\n}\n"};
const Module kFuncCallsG{"funcg.c", "extern void g(void);\nvoid func(void) {\n    g();\n}\n"};
const Module kG{"gmod.c", "void g(void) {\n}\n"};
// The start-up module: LJMP ?C_START.
const Module kStartup{"startup.desc",
                      "MODHDR name=\"STARTUP\" trn=0xFD model=0\nSEGDEFS.W\n"
                      "  id=1 type=0x00 reloc=UNIT size=3 name=\"?C_TAMSKSTARTUP\"\n"
                      "EXTDEFS.W\n  id=0 mtype=CODE name=\"?C_START\"\n"
                      "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"?C_STARTUP\"\n"
                      "CONTENT.W seg=1 off=0 data=020000\nFIXUPS.W\n  loc=1 fix=WORD ref=EXTERNAL id=0\n"
                      "MODEND name=\"STARTUP\" banks=0\n"};
// The initialisation module: ?C_START walks ?C_INITSEG from ?C_INITSEGSTART (here LJMP MAIN) and
// ends the table with its own byte 00H.
const Module kInit{"init.desc",
                   "MODHDR name=\"INIT\" trn=0xFD model=0\nSEGDEFS.W\n"
                   "  id=1 type=0x00 reloc=UNIT size=3 name=\"?PR?INIT\"\n"
                   "  id=2 type=0x00 reloc=UNIT size=1 name=\"?C_INITSEG\"\n"
                   "EXTDEFS.W\n  id=0 mtype=CODE name=\"?C_INITSEGSTART\"\n  id=1 mtype=CODE name=\"MAIN\"\n"
                   "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"?C_START\"\n"
                   "CONTENT.W seg=1 off=0 data=020000\nFIXUPS.W\n  loc=1 fix=WORD ref=EXTERNAL id=1\n"
                   "MODEND name=\"INIT\" banks=0\n"};
// Floating-point and memory-access routines the LARGE main calls.
const Module kFloatRoutines{"fpmul.desc", "MODHDR name=\"FPMUL\" trn=0xFD model=0\nSEGDEFS.W\n"
                                          "  id=1 type=0x00 reloc=UNIT size=1 name=\"?C?LIB_CODE\"\n"
                                          "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"?C?FPMUL\"\n"
                                          "MODEND name=\"FPMUL\" banks=0\n"};
const Module kStoreRoutines{"lstxdata.desc", "MODHDR name=\"LSTXDATA\" trn=0xFD model=0\nSEGDEFS.W\n"
                                             "  id=1 type=0x00 reloc=UNIT size=1 name=\"?C?LIB_CODE\"\n"
                                             "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"?C?LSTXDATA\"\n"
                                             "  seg=1 mtype=CODE off=0 name=\"?C?LLDXDATA\"\n"
                                             "MODEND name=\"LSTXDATA\" banks=0\n"};

struct InputFile {
    std::string name;             // an object module (NAME.OBJ) or a library (NAME.LIB, NAME.lib)
    std::vector<Module> modules;  // the object module's source, or the library's modules
    bool inLibraryFolder = false; // written to the folder TAMSKLIB names
};

struct LinkCase {
    const char *name;
    std::vector<std::string> compile; // tamsk controls besides OPTIMIZE(0)
    std::vector<InputFile> files;
    std::vector<std::string> args; // the input list, then controls
    int exitCode;
    std::string map;           // from "MEMORY MODEL:" on, LF line ends; "$LIB/" is the library folder
    bool untilLinkMap = false; // compare only up to the link map (the code sizes are not the point)
};
void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

std::string Replace(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Builds one module in `dir`; the object file's name.
std::string BuildModule(const TempDir &dir, const Module &m, const std::vector<std::string> &compile) {
    dir.Write(m.file, m.text);
    std::string base = m.file.substr(0, m.file.rfind('.'));
    if (m.file.size() > 2 && m.file.compare(m.file.size() - 2, 2, ".c") == 0) {
        std::vector<std::string> args{m.file, "OPTIMIZE(0)"};
        args.insert(args.end(), compile.begin(), compile.end());
        ToolResult r = RunTool(ToolRun{TAMSK_PATH, args, "", dir.path(), {{"TAMSKTMP", dir.path()}}, {}});
        EXPECT_EQ(r.exitCode, 0) << r.output << m.text;
        return base + ".OBJ";
    }
    ToolResult r = RunTool(ToolRun{OMFMAKE_PATH, {m.file, base + ".obj"}, "", dir.path(), {}, {}});
    EXPECT_EQ(r.exitCode, 0) << r.output << m.text;
    return base + ".obj";
}

void Build(const TempDir &dir, const InputFile &f, const std::vector<std::string> &compile) {
    bool library =
        f.name.size() > 4 && (f.name.substr(f.name.size() - 4) == ".LIB" || f.name.substr(f.name.size() - 4) == ".lib");
    std::vector<std::string> objects;
    for (const Module &m : f.modules) objects.push_back(BuildModule(dir, m, compile));
    if (!library) return;
    std::vector<std::string> args{f.name};
    args.insert(args.end(), objects.begin(), objects.end());
    ToolResult r = RunTool(ToolRun{OMFLIB_PATH, args, "", dir.path(), {}, {}});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

class TamskLinkMap : public ::testing::TestWithParam<LinkCase> {};

TEST_P(TamskLinkMap, ListingFromTheModelLineOn) {
    const LinkCase &c = GetParam();
    TempDir dir, libDir;
    for (const InputFile &f : c.files) Build(f.inLibraryFolder ? libDir : dir, f, c.compile);
    if (::testing::Test::HasFailure()) return;
    // No module here is entered from absolute code: the overlay analysis would find no root (it is
    // tested with the simulator runs and in fennic_overlay_test.cpp).
    std::vector<std::string> args{c.args[0], "TO", "prog", "NOOVERLAY"};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    ToolResult r = RunTool(
        ToolRun{FENNIC_PATH, args, "", dir.path(), {{"TAMSKLIB", libDir.path()}, {"TAMSKTMP", dir.path()}}, {}});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    std::string listing = Replace(dir.Read("prog.M51"), "\r\n", "\n");
    size_t from = listing.find("\nMEMORY MODEL:");
    ASSERT_NE(from, std::string::npos) << listing;
    size_t to = c.untilLinkMap ? listing.find("\n\nLINK MAP OF MODULE:") : std::string::npos;
    EXPECT_EQ(listing.substr(from, to == std::string::npos ? to : to - from),
              Replace(c.map, "$LIB/", libDir.path() + "/"));
}

const std::string kSmall = "\nMEMORY MODEL: SMALL\n\n\nINPUT MODULES INCLUDED:\n";
// Every function's code states register bank 0 in its module's register-bank mask.
const std::string kMapHead = "\n\nLINK MAP OF MODULE:  prog (MAIN)\n\n\n"
                             "            TYPE    BASE      LENGTH    RELOCATION   SEGMENT NAME\n"
                             "            -----------------------------------------------------\n"
                             "\n            * * * * * * *   D A T A   M E M O R Y   * * * * * * *\n"
                             "            REG     0000H     0008H     ABSOLUTE     \"REG BANK 0\"\n";
const std::string kCode = "\n            * * * * * * *   C O D E   M E M O R Y   * * * * * * *\n";
std::string Row(const char *base, const char *length, const char *name) {
    return std::string("            CODE    ") + base + "     " + length + "     UNIT         " + name + "\n";
}
// Largest first, in the order the modules were read: MAIN (4), the start-up (3), FUNC (1).
const std::string kMainStartupFunc = kMapHead + kCode + Row("0000H", "0004H", "?PR?MAIN?MAIN") +
                                     Row("0004H", "0003H", "?C_TAMSKSTARTUP") + Row("0007H", "0001H", "?PR?FUNC?FUNC");
const std::string kCleanEnd = "\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)\n";
const std::string kStartupLibrary = "  $LIB/TAMSKS.LIB (STARTUP)\n";
const InputFile kDefaultLibrary{"TAMSKS.LIB", {kStartup, kInit}, true};
std::string Unresolved(const char *name) {
    return std::string("\n*** WARNING L1: UNRESOLVED EXTERNAL SYMBOL\n    SYMBOL:  ") + name +
           "\n    MODULE:  main.OBJ (MAIN)\n";
}

// The map of main.OBJ, func.OBJ and func2.OBJ when func2.OBJ defines FUNC again: L104, and MAIN's
// LCALL FUNC refers to the ignored symbol.
std::string FuncDefinedTwice() {
    return kSmall + "  main.OBJ (MAIN)\n  func.OBJ (FUNC)\n  func2.OBJ (FUNC2)\n" + kStartupLibrary + kMainStartupFunc +
           Row("0008H", "0001H", "?PR?FUNC?FUNC2") + "\n\n\nIGNORED SYMBOLS:\n   FUNC\n" +
           "\n*** ERROR L104: MULTIPLE PUBLIC DEFINITIONS\n    SYMBOL:  FUNC\n"
           "    MODULE:  func2.OBJ (FUNC2)\n" +
           // MAIN's LCALL FUNC: the operand at 0001H refers to the ignored symbol.
           "\n*** ERROR L118: REFERENCE MADE TO ERRONEOUS EXTERNAL\n    SYMBOL:  FUNC\n"
           "    MODULE:  main.OBJ (MAIN)\n    ADDRESS: 0001H\n" +
           "\nProgram Size: data=8.0 xdata=0 code=9" + "\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  2 ERROR(S)\n";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TamskLinkMap,
    ::testing::Values(
        // The default library's start-up module comes in for "?C_STARTUP"; without initialised
        // data its "?C_START" is bound to MAIN and the initialisation module stays out.
        LinkCase{"PublicInOneModuleExternalInAnother",
                 {},
                 {{"main.OBJ", {kMain}}, {"func.OBJ", {kFunc}}, kDefaultLibrary},
                 {"main.OBJ,func.OBJ"},
                 0,
                 kSmall + "  main.OBJ (MAIN)\n  func.OBJ (FUNC)\n" + kStartupLibrary + kMainStartupFunc +
                     "\nProgram Size: data=8.0 xdata=0 code=8" + kCleanEnd},
        LinkCase{"SymbolDefinedTwice",
                 {},
                 {{"main.OBJ", {kMain}}, {"func.OBJ", {kFunc}}, {"func2.OBJ", {kFunc2}}, kDefaultLibrary},
                 {"main.OBJ,func.OBJ,func2.OBJ"},
                 2,
                 FuncDefinedTwice()},
        // Public names are case-blind: FUNC of func2.c is func of func.c.
        LinkCase{"PublicNamesDifferingInCaseOnly",
                 {},
                 {{"main.OBJ", {kMain}}, {"func.OBJ", {kFunc}}, {"func2.OBJ", {kFuncInCapitals}}, kDefaultLibrary},
                 {"main.OBJ,func.OBJ,func2.OBJ"},
                 2,
                 FuncDefinedTwice()},
        // Dictionary order: '?' sorts before the letters.
        LinkCase{"UnresolvedExternals",
                 {},
                 {{"main.OBJ", {kMain}}},
                 {"main.OBJ", "NODEFAULTLIBRARY"},
                 1,
                 kSmall + "  main.OBJ (MAIN)\n" + kMapHead + kCode + Row("0000H", "0004H", "?PR?MAIN?MAIN") +
                     "\n\n\nUNRESOLVED EXTERNAL SYMBOLS:\n   ?C_STARTUP\n   FUNC\n" + Unresolved("FUNC") +
                     Unresolved("?C_STARTUP") +
                     // MAIN's LCALL FUNC keeps the compiler's bytes.
                     "\n*** WARNING L2: REFERENCE MADE TO UNRESOLVED EXTERNAL\n    SYMBOL:  FUNC\n"
                     "    MODULE:  main.OBJ (MAIN)\n    ADDRESS: 0001H\n" +
                     "\nProgram Size: data=8.0 xdata=0 code=4" +
                     "\nLINK/LOCATE RUN COMPLETE.  3 WARNING(S),  0 ERROR(S)\n"},
        LinkCase{"LibraryModuleLoadedOnlyWhenNeeded",
                 {},
                 {{"main.OBJ", {kMain}}, {"fl.lib", {kUnused, kFunc}}, kDefaultLibrary},
                 {"main.OBJ,fl.lib"},
                 0,
                 kSmall + "  main.OBJ (MAIN)\n  fl.lib (FUNC)\n" + kStartupLibrary + kMainStartupFunc +
                     "\nProgram Size: data=8.0 xdata=0 code=8" + kCleanEnd},
        // GMOD stands before FUNCG in the library: FUNCG comes in the first scan, GMOD in the second.
        LinkCase{"LibraryModulePullsInAnother",
                 {},
                 {{"main.OBJ", {kMain}}, {"fl.lib", {kG, kFuncCallsG}}, kDefaultLibrary},
                 {"main.OBJ,fl.lib"},
                 0,
                 kSmall + "  main.OBJ (MAIN)\n  fl.lib (FUNCG)\n  fl.lib (GMOD)\n" + kStartupLibrary + kMapHead +
                     kCode + Row("0000H", "0004H", "?PR?MAIN?MAIN") + Row("0004H", "0004H", "?PR?FUNC?FUNCG") +
                     Row("0008H", "0003H", "?C_TAMSKSTARTUP") + Row("000BH", "0001H", "?PR?G?GMOD") +
                     "\nProgram Size: data=8.0 xdata=0 code=12" + kCleanEnd},
        // One scan of the default library loads FUNC and the start-up module, in library order.
        LinkCase{"DefaultLibraryBySmallModel",
                 {},
                 {{"main.OBJ", {kMain}}, {"TAMSKS.LIB", {kUnused, kFunc, kStartup, kInit}, true}},
                 {"main.OBJ"},
                 0,
                 kSmall + "  main.OBJ (MAIN)\n  $LIB/TAMSKS.LIB (FUNC)\n" + kStartupLibrary + kMainStartupFunc +
                     "\nProgram Size: data=8.0 xdata=0 code=8" + kCleanEnd},
        LinkCase{"NoDefaultLibrary",
                 {},
                 {{"main.OBJ", {kMain}}, {"func.OBJ", {kFunc}}, kDefaultLibrary},
                 {"main.OBJ,func.OBJ", "NODEFAULTLIBRARY"},
                 1,
                 kSmall + "  main.OBJ (MAIN)\n  func.OBJ (FUNC)\n" + kMapHead + kCode +
                     Row("0000H", "0004H", "?PR?MAIN?MAIN") + Row("0004H", "0001H", "?PR?FUNC?FUNC") +
                     "\n\n\nUNRESOLVED EXTERNAL SYMBOLS:\n   ?C_STARTUP\n" + Unresolved("?C_STARTUP") +
                     "\nProgram Size: data=8.0 xdata=0 code=5" +
                     "\nLINK/LOCATE RUN COMPLETE.  1 WARNING(S),  0 ERROR(S)\n"},
        // A float multiplication marks the module (model byte 13H): the floating-point library of
        // the LARGE model comes first, the plain one gives what it leaves open.
        LinkCase{"DefaultLibrariesByLargeModelWithFloatingPoint",
                 {"LARGE"},
                 {{"main.OBJ", {kMainUsingFloat}},
                  {"func.OBJ", {kFunc}},
                  {"TAMSKFPL.LIB", {kFloatRoutines}, true},
                  {"TAMSKL.LIB", {kStoreRoutines, kStartup, kInit}, true}},
                 {"main.OBJ,func.OBJ"},
                 0,
                 "\nMEMORY MODEL: LARGE WITH FLOATING POINT ARITHMETIC\n\n\nINPUT MODULES INCLUDED:\n"
                 "  main.OBJ (MAIN)\n  func.OBJ (FUNC)\n  $LIB/TAMSKFPL.LIB (FPMUL)\n  $LIB/TAMSKL.LIB (LSTXDATA)\n"
                 "  $LIB/TAMSKL.LIB (STARTUP)\n",
                 true},
        // "?C_INITSEG" exists: the initialisation module defines "?C_START" and its byte ends the
        // table (main's 4 bytes: 41H, the address of c, 05H); the start-up and initialisation code
        // follow largest first.
        LinkCase{"StartThroughTheLibraryWithInitialisedData",
                 {},
                 {{"main.OBJ", {kMainWithInitialisedData}}, {"func.OBJ", {kFunc}}, kDefaultLibrary},
                 {"main.OBJ,func.OBJ"},
                 0,
                 kSmall + "  main.OBJ (MAIN)\n  func.OBJ (FUNC)\n" + kStartupLibrary + "  $LIB/TAMSKS.LIB (INIT)\n" +
                     kMapHead + "\n            * * * * * * *  X D A T A   M E M O R Y  * * * * * * *\n" +
                     "            XDATA   0000H     0001H     UNIT         ?XD?MAIN\n" + kCode +
                     Row("0000H", "0005H", "?C_INITSEG") + Row("0005H", "0004H", "?PR?MAIN?MAIN") +
                     Row("0009H", "0003H", "?C_TAMSKSTARTUP") + Row("000CH", "0003H", "?PR?INIT") +
                     Row("000FH", "0001H", "?PR?FUNC?FUNC") + "\nProgram Size: data=8.0 xdata=1 code=16" + kCleanEnd}),
    [](const ::testing::TestParamInfo<LinkCase> &p) { return std::string(p.param.name); });

} // namespace
