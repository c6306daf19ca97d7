// Small multi-module programs linked end to end: modules written by omfmake, libraries by omflib,
// then fennic; the map listing from the memory model line to its end (input modules, link map,
// unresolved and ignored names, messages, summary) is compared with the expected text.
#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

// A compiler module (translator 0FEH) in the text form omfmake reads; entry lines as given.
std::string Mod(const std::string &name, int model, const std::vector<std::string> &segments,
                const std::vector<std::string> &publics, const std::vector<std::string> &externals,
                int banks = 0) {
    // The text is built in one pass: header line, record lists, closing line. Numbers go through
    // std::to_string, so they come out in decimal whatever base the caller wrote: Main(0x13)
    // yields "model=19". Names are put between quotes as they are, without escaping, so a name
    // must not contain a quote itself.
    std::string t = "MODHDR name=\"" + name + "\" trn=0xFE model=" + std::to_string(model) + "\n";
    // Captures t by reference, so each call appends to the module text under construction. An
    // empty list adds nothing at all, not even the record heading.
    auto list = [&t](const char *record, const std::vector<std::string> &lines) {
        if (lines.empty()) return;
        t += std::string(record) + "\n";
        for (const std::string &l : lines)
            t += "  " + l + "\n";
    };
    list("SEGDEFS.W", segments);
    // Externals are written ahead of publics although the parameters come in the other order; take
    // care which list is which when calling Mod, since both have the same type and a swap
    // compiles.
    list("EXTDEFS.W", externals);
    list("PUBDEFS.W", publics);
    return t + "MODEND name=\"" + name + "\" banks=" + std::to_string(banks) + "\n";
}
// The id is what Pub refers to through its seg argument, so it has to be unique within one module.
// The size is given in bytes: Code(1, 0x20, ...) writes "size=32", and the map then shows a length
// of 0020H.
std::string Code(int id, int size, const std::string &name) {
    return "id=" + std::to_string(id) + " type=0x00 reloc=UNIT size=" + std::to_string(size) + " name=\"" +
           name + "\"";
}
// seg must be the id of a Code line in the same module; off counts from the start of that segment.
std::string Pub(int seg, int offset, const std::string &name) {
    return "seg=" + std::to_string(seg) + " mtype=CODE off=" + std::to_string(offset) + " name=\"" + name +
           "\"";
}
// External ids count from 0 in these modules, unlike the segment ids, which start at 1.
std::string Ext(int id, const std::string &name) {
    return "id=" + std::to_string(id) + " mtype=CODE name=\"" + name + "\"";
}

// MAIN (SMALL model, register bank 0) calls FUNC; extra segments and externals as given.
std::string Main(int model = 1, std::vector<std::string> segments = {},
                 std::vector<std::string> externals = {}) {
    // The fixed entries go in front of the extra ones and take segment id 1 and external id 0.
    // Callers therefore number their own from Code(2, ...) and Ext(1, ...), as the start-up cases
    // do. Both vectors are parameters by value, so the inserts change only local copies.
    segments.insert(segments.begin(), Code(1, 0x10, "?PR?MAIN?MAIN"));
    externals.insert(externals.begin(), Ext(0, "FUNC"));
    return Mod("MAIN", model, segments, {Pub(1, 0, "MAIN")}, externals, 1);
}
// FUNC lies 4 bytes into its segment, so the symbol address and the segment base differ. The 0x20
// bytes are twice the size of MAIN's segment, which decides the order expected in kFuncThenMain.
const std::string kFunc = Mod("FUNC", 1, {Code(1, 0x20, "?PR?FUNC?FUNC")}, {Pub(1, 4, "FUNC")}, {});
// Same content as kFunc but model 3, for the cases where MAIN is built with model 0x13 and the
// listing is expected to say LARGE.
const std::string kFuncLarge = Mod("FUNC", 3, {Code(1, 0x20, "?PR?FUNC?FUNC")}, {Pub(1, 4, "FUNC")}, {});
const std::string kGLarge = Mod("GMOD", 3, {Code(1, 8, "?PR?GMOD")}, {Pub(1, 0, "G")}, {});
// The module is called FUNC2 but its public symbol is FUNC, so linking it beside kFunc gives the
// duplicate definition. Its 8 bytes are still expected in the map: 32 + 16 + 8 = 56.
const std::string kFunc2 = Mod("FUNC2", 1, {Code(1, 8, "?PR?FUNC2?FUNC2")}, {Pub(1, 0, "FUNC")}, {});
// No module refers to the symbol UNUSED, so this one should appear in a map only when the input
// list asks for it by name. In the libraries it stands before the module that is needed, which
// shows that position alone does not load it.
const std::string kUnused = Mod("UNUSED", 1, {Code(1, 6, "?PR?UNUSED")}, {Pub(1, 0, "UNUSED")}, {});
// Satisfies FUNC but brings a new open name, G, so loading it from a library makes a further
// search necessary.
const std::string kFuncCallsG =
    Mod("FUNCG", 1, {Code(1, 0x20, "?PR?FUNCG")}, {Pub(1, 0, "FUNC")}, {Ext(0, "G")});
const std::string kG = Mod("GMOD", 1, {Code(1, 8, "?PR?GMOD")}, {Pub(1, 0, "G")}, {});
// Defines "?C_START" and needs "?C_INITSEGSTART", which no module here declares as a public. The
// case that loads this module gives MAIN a "?C_INITSEG" segment and expects no unresolved names.
const std::string kStartup = Mod("?C_STARTUP", 1, {Code(1, 0x0C, "?C_C51STARTUP")}, {Pub(1, 0, "?C_START")},
                                 {Ext(0, "?C_INITSEGSTART")});

// Give a file that is not a library exactly one module, because Build writes each of its modules
// under the same file name. For a library the order of the modules is kept and matters to the scan
// cases.
struct InputFile {
    std::string name;
    std::vector<std::string> modules; // an object module, or a library's modules (name ending ".lib")
    bool inLibraryFolder = false;     // written to the folder TAMSKLIB names
};

struct LinkCase {
    const char *name;
    std::vector<InputFile> files;
    // Must not be empty: the test takes the first element as the input list and inserts the output
    // name right after it.
    std::vector<std::string> args; // the input list, then controls
    // The cases expect 0 even when symbols stay unresolved, and 2 when the listing carries an
    // ERROR message.
    int exitCode;
    // Starts with the line feed before "MEMORY MODEL:", since the test cuts the listing at that
    // character.
    std::string map; // from "MEMORY MODEL:" to the end, LF line ends; "$LIB/" is the library folder
};
// GoogleTest finds this overload through the namespace of LinkCase, so it must stay in the same
// one. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const LinkCase &c, std::ostream *os) {
    *os << c.name;
}

std::string Replace(std::string text, const std::string &from, const std::string &to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // string is not replaced again. from must not be empty, because an empty string matches
    // everywhere and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Case is ignored because the cases use both "fl.lib" and "TAMSKS.LIB". A bare ".lib" does not
// count, as something must stand before the extension.
bool IsLibraryName(const std::string &name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".lib") == 0;
}

// The ASSERT macros return from this function only, not from the test that called it, so the
// caller has to check for a fatal failure itself.
void Build(const TempDir &dir, const InputFile &f) {
    std::vector<std::string> objects;
    bool library = IsLibraryName(f.name);
    for (size_t i = 0; i < f.modules.size(); ++i) {
        std::string desc = f.name + "." + std::to_string(i) + ".desc";
        // Library members get numbered names, such as "fl.lib.0.o" and "fl.lib.1.o", so they
        // neither collide with each other nor with the library; a single object takes the final
        // name directly.
        std::string obj = library ? f.name + "." + std::to_string(i) + ".o" : f.name;
        dir.Write(desc, f.modules[i]);
        ToolResult r = RunTool(ToolRun{OMFMAKE_PATH, {desc, obj}, "", dir.path(), {}, {}});
        ASSERT_EQ(r.exitCode, 0) << r.output << f.modules[i];
        objects.push_back(obj);
    }
    if (library) {
        // The library name comes first, then the objects in the order of f.modules.
        // LibraryModulePullsInAnother depends on this order, with GMOD ahead of FUNCG.
        std::vector<std::string> args{f.name};
        args.insert(args.end(), objects.begin(), objects.end());
        ToolResult r = RunTool(ToolRun{OMFLIB_PATH, args, "", dir.path(), {}, {}});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
}

class LinkMap : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkMap, ListingFromTheModelLineOn) {
    const LinkCase &c = GetParam();
    // Fresh folders for each case, so a default library written for one cannot satisfy a symbol in
    // another.
    TempDir dir, libDir;
    for (const InputFile &f : c.files)
        Build(f.inLibraryFolder ? libDir : dir, f);
    // Stops here if a Build failed; otherwise the linker would run on missing input and hide the
    // real cause.
    if (::testing::Test::HasFatalFailure()) return;
    // The output name goes between the input list and the controls: {"main.obj",
    // "NODEFAULTLIBRARY"} becomes main.obj TO prog NODEFAULTLIBRARY. The name "prog" also fixes
    // the listing file read below and the title in kMapHead.
    std::vector<std::string> args{c.args[0], "TO", "prog"};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    // TAMSKLIB is set in every case, also with NODEFAULTLIBRARY, so in NoDefaultLibrary it is the
    // control and not a missing folder that leaves FUNC open.
    ToolResult r = RunTool(ToolRun{FENNIC_PATH, args, "", dir.path(), {{"TAMSKLIB", libDir.path()}}, {}});
    // Not fatal, so that the listing is still compared and both differences are reported.
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    std::string listing = Replace(dir.Read("prog.M51"), "\r\n", "\n");
    // The leading line feed ties the match to the start of a line. Everything before it is left
    // out of the comparison.
    size_t from = listing.find("\nMEMORY MODEL:");
    // Has to be fatal, since substr with npos would throw.
    ASSERT_NE(from, std::string::npos) << listing;
    // The temporary folder differs from run to run, so its path is put into the expected text
    // rather than removed from the listing.
    EXPECT_EQ(listing.substr(from), Replace(c.map, "$LIB/", libDir.path() + "/"));
}

// Ends right after the code memory heading, so each case appends its own segment lines. The 0008H
// bytes of the register bank are the "data=8.0" in every program size.
const std::string kMapHead = "\n\nLINK MAP OF MODULE:  prog (MAIN)\n\n\n"
                             "            TYPE    BASE      LENGTH    RELOCATION   SEGMENT NAME\n"
                             "            -----------------------------------------------------\n"
                             "\n            * * * * * * *   D A T A   M E M O R Y   * * * * * * *\n"
                             "            REG     0000H     0008H     ABSOLUTE     \"REG BANK 0\"\n"
                             "\n            * * * * * * *   C O D E   M E M O R Y   * * * * * * *\n";
const std::string kSmall = "\nMEMORY MODEL: SMALL\n\n\nINPUT MODULES INCLUDED:\n";
// MAIN is read first, yet FUNC is expected at 0000H: in these maps the larger segment comes first.
// 20H bytes put MAIN at 0020H, and the next free address is 0030H, where a third segment starts.
// Together they make code=48.
const std::string kFuncThenMain = "            CODE    0000H     0020H     UNIT         ?PR?FUNC?FUNC\n"
                                  "            CODE    0020H     0010H     UNIT         ?PR?MAIN?MAIN\n";
const std::string kMainOnly = "            CODE    0000H     0010H     UNIT         ?PR?MAIN?MAIN\n";
// Expected together with kCleanEnd: in these cases an open symbol is listed but counts as neither
// a warning nor an error.
const std::string kFuncUnresolved = "\n\n\nUNRESOLVED EXTERNAL SYMBOLS:\n   FUNC\n";
const std::string kCleanEnd = "\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)\n";

// The code size in each summary is the sum of the segment lengths above it, for instance 32 + 16 +
// 12 + 4 = 64 with start-up and initialised data; change both together. The lambda at the end
// turns the case name into the test name, so names must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Programs, LinkMap,
    ::testing::Values(
        LinkCase{"PublicInOneModuleExternalInAnother",
                 {{"main.obj", {Main()}}, {"func.obj", {kFunc}}},
                 {"main.obj,func.obj"},
                 0,
                 kSmall + "  main.obj (MAIN)\n  func.obj (FUNC)\n" + kMapHead + kFuncThenMain +
                     "\nProgram Size: data=8.0 xdata=0 code=48" + kCleanEnd},
        LinkCase{"SymbolDefinedTwice",
                 {{"main.obj", {Main()}}, {"func.obj", {kFunc}}, {"func2.obj", {kFunc2}}},
                 {"main.obj,func.obj,func2.obj"},
                 2,
                 kSmall + "  main.obj (MAIN)\n  func.obj (FUNC)\n  func2.obj (FUNC2)\n" + kMapHead +
                     kFuncThenMain +
                     "            CODE    0030H     0008H     UNIT         ?PR?FUNC2?FUNC2\n" +
                     "\n\n\nIGNORED SYMBOLS:\n   FUNC\n" +
                     "\n*** ERROR L104: MULTIPLE PUBLIC DEFINITIONS\n    SYMBOL:  FUNC\n"
                     "    MODULE:  func2.obj (FUNC2)\n" +
                     "\nProgram Size: data=8.0 xdata=0 code=56" +
                     "\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  1 ERROR(S)\n"},
        LinkCase{"UnresolvedExternal",
                 {{"main.obj", {Main()}}},
                 {"main.obj", "NODEFAULTLIBRARY"},
                 0,
                 kSmall + "  main.obj (MAIN)\n" + kMapHead + kMainOnly + kFuncUnresolved +
                     "\nProgram Size: data=8.0 xdata=0 code=16" + kCleanEnd},
        LinkCase{"LibraryModuleLoadedOnlyWhenNeeded",
                 {{"main.obj", {Main()}}, {"fl.lib", {kUnused, kFunc}}},
                 {"main.obj,fl.lib"},
                 0,
                 kSmall + "  main.obj (MAIN)\n  fl.lib (FUNC)\n" + kMapHead + kFuncThenMain +
                     "\nProgram Size: data=8.0 xdata=0 code=48" + kCleanEnd},
        // GMOD stands before FUNCG in the library: FUNCG comes in the first scan, GMOD in the second.
        LinkCase{"LibraryModulePullsInAnother",
                 {{"main.obj", {Main()}}, {"fl.lib", {kG, kFuncCallsG}}},
                 {"main.obj,fl.lib"},
                 0,
                 kSmall + "  main.obj (MAIN)\n  fl.lib (FUNCG)\n  fl.lib (GMOD)\n" + kMapHead +
                     "            CODE    0000H     0020H     UNIT         ?PR?FUNCG\n"
                     "            CODE    0020H     0010H     UNIT         ?PR?MAIN?MAIN\n"
                     "            CODE    0030H     0008H     UNIT         ?PR?GMOD\n" +
                     "\nProgram Size: data=8.0 xdata=0 code=56" + kCleanEnd},
        // The library stands before its caller: it is read again after the last input file.
        LinkCase{"LibraryRescannedAfterTheLastFile",
                 {{"main.obj", {Main()}}, {"fl.lib", {kUnused, kFunc}}},
                 {"fl.lib,main.obj"},
                 0,
                 kSmall + "  main.obj (MAIN)\n  fl.lib (FUNC)\n" + kMapHead + kFuncThenMain +
                     "\nProgram Size: data=8.0 xdata=0 code=48" + kCleanEnd},
        LinkCase{"NoLibraryScan",
                 {{"main.obj", {Main()}}, {"fl.lib", {kUnused, kFunc}}},
                 {"fl.lib,main.obj", "NOLIBSCAN", "NODEFAULTLIBRARY"},
                 0,
                 kSmall + "  main.obj (MAIN)\n" + kMapHead + kMainOnly + kFuncUnresolved +
                     "\nProgram Size: data=8.0 xdata=0 code=16" + kCleanEnd},
        LinkCase{"LibraryModuleRequestedByName",
                 {{"main.obj", {Main()}}, {"fl.lib", {kUnused, kFunc}}},
                 {"main.obj,fl.lib(UNUSED)"},
                 0,
                 kSmall + "  main.obj (MAIN)\n  fl.lib (UNUSED)\n  fl.lib (FUNC)\n" + kMapHead +
                     kFuncThenMain + "            CODE    0030H     0006H     UNIT         ?PR?UNUSED\n" +
                     "\nProgram Size: data=8.0 xdata=0 code=54" + kCleanEnd},
        LinkCase{"RequestedModuleNotInLibrary",
                 {{"main.obj", {Main()}}, {"fl.lib", {kUnused, kFunc}}},
                 {"main.obj,fl.lib(NOSUCH)"},
                 2,
                 kSmall + "  main.obj (MAIN)\n  fl.lib (FUNC)\n" + kMapHead + kFuncThenMain +
                     "\n*** ERROR L122: CANNOT FIND MODULE\n    MODULE:  fl.lib (NOSUCH)\n" +
                     "\nProgram Size: data=8.0 xdata=0 code=48" +
                     "\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  1 ERROR(S)\n"},
        LinkCase{"DefaultLibraryBySmallModel",
                 {{"main.obj", {Main()}}, {"TAMSKS.LIB", {kUnused, kFunc}, true}},
                 {"main.obj"},
                 0,
                 kSmall + "  main.obj (MAIN)\n  $LIB/TAMSKS.LIB (FUNC)\n" + kMapHead + kFuncThenMain +
                     "\nProgram Size: data=8.0 xdata=0 code=48" + kCleanEnd},
        LinkCase{"DefaultLibraryByLargeModelWithFloatingPoint",
                 {{"main.obj", {Main(0x13)}},
                  {"TAMSKFPL.LIB", {kUnused, kFuncLarge}, true},
                  {"TAMSKL.LIB", {kUnused, kFuncLarge}, true}},
                 {"main.obj"},
                 0,
                 "\nMEMORY MODEL: LARGE WITH FLOATING POINT ARITHMETIC\n\n\nINPUT MODULES INCLUDED:\n"
                 "  main.obj (MAIN)\n  $LIB/TAMSKFPL.LIB (FUNC)\n" +
                     kMapHead + kFuncThenMain + "\nProgram Size: data=8.0 xdata=0 code=48" + kCleanEnd},
        // What the floating-point library leaves open comes from the plain one of the model.
        LinkCase{"FloatingPointThenPlainRunTimeLibrary",
                 {{"main.obj", {Main(0x13, {}, {Ext(1, "G")})}},
                  {"TAMSKFPL.LIB", {kUnused, kFuncLarge}, true},
                  {"TAMSKL.LIB", {kGLarge}, true}},
                 {"main.obj"},
                 0,
                 "\nMEMORY MODEL: LARGE WITH FLOATING POINT ARITHMETIC\n\n\nINPUT MODULES INCLUDED:\n"
                 "  main.obj (MAIN)\n  $LIB/TAMSKFPL.LIB (FUNC)\n  $LIB/TAMSKL.LIB (GMOD)\n" +
                     kMapHead + kFuncThenMain +
                     "            CODE    0030H     0008H     UNIT         ?PR?GMOD\n" +
                     "\nProgram Size: data=8.0 xdata=0 code=56" + kCleanEnd},
        LinkCase{"NoDefaultLibrary",
                 {{"main.obj", {Main()}}, {"TAMSKS.LIB", {kUnused, kFunc}, true}},
                 {"main.obj", "NODEFAULTLIBRARY"},
                 0,
                 kSmall + "  main.obj (MAIN)\n" + kMapHead + kMainOnly + kFuncUnresolved +
                     "\nProgram Size: data=8.0 xdata=0 code=16" + kCleanEnd},
        // No initialised data: "?C_START" becomes "MAIN" and the start-up module stays out.
        LinkCase{"StartBoundToMain",
                 {{"main.obj", {Main(1, {}, {Ext(1, "?C_START")})}}, {"TAMSKS.LIB", {kStartup, kFunc}, true}},
                 {"main.obj"},
                 0,
                 kSmall + "  main.obj (MAIN)\n  $LIB/TAMSKS.LIB (FUNC)\n" + kMapHead + kFuncThenMain +
                     "\nProgram Size: data=8.0 xdata=0 code=48" + kCleanEnd},
        // With "?C_INITSEG" the start-up module comes from the library and finds "?C_INITSEGSTART".
        LinkCase{"StartThroughTheLibraryWithInitialisedData",
                 {{"main.obj", {Main(1, {Code(2, 4, "?C_INITSEG")}, {Ext(1, "?C_START")})}},
                  {"TAMSKS.LIB", {kStartup, kFunc}, true}},
                 {"main.obj"},
                 0,
                 kSmall + "  main.obj (MAIN)\n  $LIB/TAMSKS.LIB (?C_STARTUP)\n  $LIB/TAMSKS.LIB (FUNC)\n" +
                     kMapHead + kFuncThenMain +
                     "            CODE    0030H     000CH     UNIT         ?C_C51STARTUP\n"
                     "            CODE    003CH     0004H     UNIT         ?C_INITSEG\n" +
                     "\nProgram Size: data=8.0 xdata=0 code=64" + kCleanEnd}),
    [](const ::testing::TestParamInfo<LinkCase> &p) { return std::string(p.param.name); });

} // namespace
