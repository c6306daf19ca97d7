// Objects that their memory space cannot hold: an object of 64 KB or more, or one larger than its
// space (DATA 128 bytes, IDATA and PDATA 256, the bit-addressable bytes 16), is error C147
// "object too large" naming the object, and no object module is written; an array dimension of
// 64 KB or more is refused whole, never cut to its low 16 bits. Objects that fit one by one but
// not together are the segment's error C249.
#include <gtest/gtest.h>

#include <string>

#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

struct LimitCase {
    const char *name;
    const char *source; // followed by an empty main
    const char *model;
    int number;          // the one error the compilation ends with
    const char *message; // and its text
};
void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class ObjectLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ObjectLimits, RefusedWithTheObjectsNameAndNoObjectModule) {
    const LimitCase &c = GetParam();
    TempDir dir, tmp;
    dir.Write("t.c", std::string(c.source) + "\nvoid main(void) {}\n");
    ToolResult r = RunTool(ToolRun{TAMSK_PATH, {"t.c", c.model}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    const std::string error = "*** ERROR C" + std::to_string(c.number) + " IN LINE ";
    EXPECT_NE(r.output.find(error), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(std::string(" OF t.c: ") + c.message + "\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("0 WARNING(S),  1 ERROR(S)"), std::string::npos) << r.output;
    EXPECT_EQ(testsupport::ReadFile(dir.File("t.OBJ")), "") << "an object module was written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectLimits,
    ::testing::Values(
        // A dimension above 16 bits: in CODE and XDATA, in a typedef, inside sizeof, as a member.
        LimitCase{"CodeTableOf70000", "static const unsigned char code tab[70000] = {1};", "SMALL", 147,
                  "'tab': object too large"},
        LimitCase{"XdataOf65537", "unsigned char xdata big[65537];", "LARGE", 147, "'big': object too large"},
        LimitCase{"XdataOf65536", "unsigned char xdata big[65536];", "LARGE", 147, "'big': object too large"},
        LimitCase{"LocalXdataOf70000", "void f(void) { unsigned char xdata a[70000]; a[0] = 1; }", "SMALL", 147,
                  "'a': object too large"},
        LimitCase{"TypedefOf70000", "typedef char big[70000];", "SMALL", 147, "'big': object too large"},
        LimitCase{"TypeInSizeof", "unsigned n = sizeof(char[0x10000UL]);", "SMALL", 147, "'<type>': object too large"},
        LimitCase{"UnionMember", "union u { char x[70000]; };", "SMALL", 147, "'x': object too large"},
        // Products and sums beyond 64 KB: dimensions, arrays of structures, members.
        LimitCase{"DimensionsMultiplied", "unsigned char xdata m[300][300];", "LARGE", 147, "'m': object too large"},
        LimitCase{"ThreeDimensions", "unsigned char xdata m[2][200][200];", "LARGE", 147, "'m': object too large"},
        LimitCase{"ArrayOfStructures", "struct t { char x[30000]; };\nstruct t xdata a[3];", "LARGE", 147,
                  "'a': object too large"},
        LimitCase{"MembersAddedUp", "struct s { char x[40000]; char y[40000]; };", "LARGE", 147,
                  "'s': object too large"},
        LimitCase{"InitialisedOnce", "unsigned char code m[300][300] = {1};", "LARGE", 147, "'m': object too large"},
        // Larger than its own space.
        LimitCase{"Data", "unsigned char data a[200];", "SMALL", 147, "'a': object too large"},
        LimitCase{"DataInLarge", "unsigned char data a[129];", "LARGE", 147, "'a': object too large"},
        LimitCase{"Idata", "unsigned char idata a[257];", "SMALL", 147, "'a': object too large"},
        LimitCase{"Pdata", "unsigned char pdata a[300];", "COMPACT", 147, "'a': object too large"},
        LimitCase{"Bdata", "unsigned char bdata a[17];", "SMALL", 147, "'a': object too large"},
        LimitCase{"StructureInData", "struct r { char x[200]; };\nstruct r data s;", "SMALL", 147,
                  "'s': object too large"},
        LimitCase{"ExternInData", "extern unsigned char data a[200];\nvoid g(void) { a[0] = 1; }", "SMALL", 147,
                  "'a': object too large"},
        LimitCase{"StaticLocalInData", "void f(void) { static unsigned char data a[200]; a[0] = 1; }", "LARGE", 147,
                  "'a': object too large"},
        LimitCase{"LocalInIdata", "void f(void) { unsigned char idata a[300]; a[0] = 1; }", "SMALL", 147,
                  "'a': object too large"},
        LimitCase{"LocalInPdata", "void f(void) { unsigned char pdata a[300]; a[0] = 1; }", "SMALL", 147,
                  "'a': object too large"},
        // Each fits, together they do not: the segment's error.
        LimitCase{"LocalsTogether",
                  "void f(void) { unsigned char xdata a[40000]; unsigned char xdata b[40000]; a[0] = b[0]; }", "SMALL",
                  249, "'XDATA': SEGMENT TOO LARGE"},
        LimitCase{"ModuleDataTogether", "unsigned char data a[100];\nunsigned char data b[100];", "SMALL", 249,
                  "'DATA': SEGMENT TOO LARGE"}),
    [](const ::testing::TestParamInfo<LimitCase> &p) { return std::string(p.param.name); });

// A CODE table of 70000 bytes and an XDATA array of 65537 in one module: each is named, and the
// module is not written (it was: 4464 bytes and one byte, with warning C219 only).
TEST(ObjectLimits, TwoObjectsOver64KBothNamed) {
    TempDir dir, tmp;
    dir.Write("t.c", "static const unsigned char code tab[70000] = { 1 };\nunsigned char xdata big[65537];\n"
                     "void main(void) { big[0] = tab[0]; }\n");
    for (const char *model : {"SMALL", "COMPACT", "LARGE"}) {
        ToolResult r = RunTool(ToolRun{TAMSK_PATH, {"t.c", model}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find("*** ERROR C147 IN LINE 1 OF t.c: 'tab': object too large\n"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("*** ERROR C147 IN LINE 2 OF t.c: 'big': object too large\n"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("0 WARNING(S),  2 ERROR(S)"), std::string::npos) << r.output;
        EXPECT_EQ(testsupport::ReadFile(dir.File("t.OBJ")), "") << model << ": an object module was written";
    }
}

// The largest objects that fit stay objects: 65535 bytes of XDATA, 128 of DATA, 16 bit-addressable.
TEST(ObjectLimits, ObjectsThatFitAreKept) {
    TempDir dir, tmp;
    dir.Write("t.c", "unsigned char xdata x[65535];\nunsigned char data d[100];\nunsigned char bdata b[16];\n"
                     "void main(void) { x[0] = d[0] = b[0]; }\n");
    ToolResult r = RunTool(ToolRun{TAMSK_PATH, {"t.c", "LARGE"}, "", dir.path(), {{"TMP", tmp.path()}}, {}});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(testsupport::ReadFile(dir.File("t.OBJ")), "");
}

} // namespace
