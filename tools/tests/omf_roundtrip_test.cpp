// Object modules described by hand go through omfmake and omfdump: the bytes are those worked out
// by hand from the format, the dump is the expected text, and a dump read back by omfmake gives
// the same bytes again.
#include <gtest/gtest.h>

#include "tests/omf_test_files.h"

using namespace omftest;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

class RoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(RoundTrip, BytesAndDumpMatchTheHandWrittenOnes) {
    std::string name = GetParam();
    TempDir dir;
    ToolResult made = Make(dir, "m.obj", Fixture(name + ".desc"));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(dir.Read("m.obj"), HexFixture(name + ".hex"));

    ToolResult dumped = Dump(dir, "m.obj");
    EXPECT_EQ(dumped.exitCode, 0);
    EXPECT_EQ(dumped.output, Fixture(name + ".dump"));

    ToolResult again = Make(dir, "again.obj", dumped.output);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(dir.Read("again.obj"), dir.Read("m.obj"));
}

INSTANTIATE_TEST_SUITE_P(Modules, RoundTrip,
                         ::testing::Values("compiler_module", "short_module", "absolute_module", "extended_module"),
                         [](const ::testing::TestParamInfo<const char *> &p) { return std::string(p.param); });

// Relocation items have no fixed layout: each is printed on a line of its own with a line per
// expression, showing the fields its kind word announces.
TEST(ExtendedRelocationItems, PrintedWithTheFieldsTheirKindAnnounces) {
    TempDir dir;
    ToolResult made = Make(dir, "m.obj",
                           "X2MODNAME name=\"M\"\nX2SEGDEF name=\"C\"\n"
                           "X2RELOCS before=0 obj=1 seg=1 !tail=1000000002"
                           "00001100"
                           "01000000"
                           "00"
                           "05000000"
                           "03002000"
                           "02000000"
                           "01000000"
                           "7F00000001"
                           "05000000\n"
                           "X2MODEND\n");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ToolResult dumped = Dump(dir, "m.obj");
    EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
    EXPECT_NE(dumped.output.find("00001A: X2RELOCS before=0 obj=1 seg=1 rsv=0x0000 rsv2=0x0000\n"
                                 "  code=16 flags=0x0000 exprs=2\n"
                                 "    EXPR kind=0x00110000 base=1 bit=0 value=0x00000005\n"
                                 "    EXPR kind=0x00200003 off=0x00000002 rname=1\n"
                                 "  code=127 flags=0x0000 exprs=1\n"
                                 "    EXPR kind=0x00000005\n"
                                 "000051: X2MODEND zero=0x00\n"),
              std::string::npos)
        << dumped.output;
}

} // namespace

namespace {

// An absolute module written by omfmake, converted to Intel HEX by srec_cat, which checks every
// record's framing and checksum on its own: the content lands at its addresses, and a record
// with a wrong checksum is refused by both readers.
const std::string kAbsolute = "MODHDR name=\"P\" trn=0xFF model=0x00\n"
                              "CONTENT seg=0 off=0x0000 data=020100\n"
                              "CONTENT seg=0 off=0x0100 data=80FE\n"
                              "SCOPE block=BEGMOD name=\"P\"\n"
                              "DEBUG kind=LINES\n  seg=0 off=0x0100 line=5\n"
                              "MODEND name=\"P\" rsv=0x0000 banks=0x01 zero=0x00\n";

ToolResult ToIntelHex(const TempDir &dir, const std::string &name) {
    return testsupport::RunTool({SREC_CAT_PATH, {name, "-aomf", "-o", "-", "-intel"}, "", dir.path(), {}, {}});
}

TEST(IndependentReader, SrecCatReadsTheAbsoluteModule) {
    if (std::string(SREC_CAT_PATH).empty()) GTEST_SKIP() << "srec_cat not installed";
    TempDir dir;
    ASSERT_EQ(Make(dir, "p.abs", kAbsolute).exitCode, 0);
    EXPECT_EQ(Dump(dir, "p.abs").exitCode, 0);
    ToolResult hex = ToIntelHex(dir, "p.abs");
    EXPECT_EQ(hex.exitCode, 0) << hex.output;
    EXPECT_EQ(hex.output, ":020000040000FA\n"
                          ":03000000020100FA\n"
                          ":0201000080FE7F\n"
                          ":00000001FF\n");
}

TEST(IndependentReader, BothReadersRefuseAWrongChecksum) {
    if (std::string(SREC_CAT_PATH).empty()) GTEST_SKIP() << "srec_cat not installed";
    TempDir dir;
    std::string description = kAbsolute;
    description.replace(description.find("data=80FE"), 9, "data=80FE !sum=0x00");
    ASSERT_EQ(Make(dir, "p.abs", description).exitCode, 0);
    EXPECT_EQ(Dump(dir, "p.abs").exitCode, 1);
    ToolResult hex = ToIntelHex(dir, "p.abs");
    EXPECT_NE(hex.exitCode, 0);
    EXPECT_NE(hex.output.find("checksum"), std::string::npos) << hex.output;
}

} // namespace
