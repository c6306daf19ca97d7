// The register-usage round trip: tamsk compiles a caller of an external routine, fennic links it
// with the routine (whose module states the few registers it changes) and writes the REGFILE,
// tamsk compiles the caller again with that file. The second object module records the mask it
// assumed for the routine, and the values the caller needs after the call stay in registers: its
// code no longer stores them in its DATA segment. Linked again, the masks agree: no module is
// listed for re-translation.
#include <gtest/gtest.h>

#include <string>

#include "tool_runner.h"

using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

const std::string kPrograms = PROGRAM_FIXTURES;

class RegFileRoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.Write("caller.c", ReadFile(kPrograms + "/caller.c"));
        dir_.Write("twice.desc", ReadFile(kPrograms + "/twice.desc"));
        ToolResult r = Run(OMFMAKE_PATH, {"twice.desc", "twice.obj"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    ToolResult Run(const char *tool, const std::vector<std::string> &args) {
        return RunTool(ToolRun{tool, args, "", dir_.path(), {{"TAMSKTMP", dir_.path()}}, {}});
    }
    // The caller compiled (with `controls`) and dumped.
    std::string Compile(const std::vector<std::string> &controls) {
        std::vector<std::string> args{"caller.c"};
        args.insert(args.end(), controls.begin(), controls.end());
        ToolResult c = Run(TAMSK_PATH, args);
        EXPECT_EQ(c.exitCode, 0) << c.output;
        ToolResult d = Run(OMFDUMP_PATH, {"caller.OBJ"});
        EXPECT_EQ(d.exitCode, 0) << d.output;
        return d.output;
    }
    ToolResult Link() {
        return Run(FENNIC_PATH,
                   {"caller.OBJ,twice.obj", "TO", "prog", "NODEFAULTLIBRARY", "NOOVERLAY", "REGFILE(prog.reg)"});
    }
    TempDir dir_;
};

// How often `what` occurs in `text` (fixup lines of a dump: one per data reference, one per call).
int CountOf(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(RegFileRoundTrip, SecondCompileKeepsValuesInRegistersAcrossTheCall) {
    std::string first = Compile({});
    // Without the file the routine may change every register: t and b go to memory around the call.
    EXPECT_EQ(first.find("name=\"_TWICE\"\n", first.find("REGMASKS")), std::string::npos) << first;
    EXPECT_GT(CountOf(first, "fix=BYTE ref=PART"), 0) << first;

    ToolResult link = Link();
    ASSERT_EQ(link.exitCode, 0) << link.output;
    EXPECT_EQ(dir_.Read("prog.reg"), "F001  _TWICE\r\n");

    std::string second = Compile({"REGFILE(prog.reg)"});
    EXPECT_NE(second.find("  kind=1 mask=0xF001 name=\"_TWICE\"\n"), std::string::npos) << second;
    EXPECT_EQ(CountOf(second, "fix=BYTE ref=PART"), 0) << "t and b stay in registers\n" << second;
    EXPECT_EQ(CountOf(second, "fix=WORD ref=EXTERNAL"), 1) << second;

    link = Link();
    ASSERT_EQ(link.exitCode, 0) << link.output;
    EXPECT_EQ(dir_.Read("prog.M51").find("RE-TRANSLATION"), std::string::npos) << dir_.Read("prog.M51");
}

// A mask the caller assumed that the routine does not keep: the routine now changes R6 too, so the
// caller compiled with the old file is listed for re-translation.
TEST_F(RegFileRoundTrip, ChangedRoutineAsksForARetranslation) {
    Compile({});
    ASSERT_EQ(Link().exitCode, 0);
    Compile({"REGFILE(prog.reg)"});
    std::string desc = ReadFile(kPrograms + "/twice.desc");
    size_t at = desc.find("mask=0xF001");
    ASSERT_NE(at, std::string::npos);
    desc.replace(at, 11, "mask=0xF003");
    dir_.Write("twice.desc", desc);
    ASSERT_EQ(Run(OMFMAKE_PATH, {"twice.desc", "twice.obj"}).exitCode, 0);
    ToolResult r = Link();
    std::string map = dir_.Read("prog.M51");
    EXPECT_NE(map.find("RE-TRANSLATION"), std::string::npos) << r.output << map;
    EXPECT_NE(map.find("REG MASK (@0xf001) IS TOO OPTIMISTIC FOR FUNCTION '_TWICE'"), std::string::npos) << map;
}

} // namespace
