// Object modules described by hand go through omfmake and omfdump: the bytes are those worked out
// by hand from the format, the dump is the expected text, and a dump read back by omfmake gives
// the same bytes again.
#include <gtest/gtest.h>

#include "omf_test_files.h"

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
                         ::testing::Values("compiler_module", "short_module", "absolute_module"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

} // namespace
