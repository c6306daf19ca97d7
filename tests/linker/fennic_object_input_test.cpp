// Malformed object modules end to end: each is a fatal error naming the file, exit code 3, nothing
// written and the input unchanged.
#include <gtest/gtest.h>

#include <algorithm>

#include "omf_bytes.h"
#include "tool_runner.h"

using namespace omfbytes;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

// Bytes with the last one changed (a wrong checksum).
Bytes Corrupt(Bytes b) {
    b.back() = static_cast<uint8_t>(b.back() + 1);
    return b;
}
Bytes Prefix(const Bytes &b, size_t n) {
    return Bytes(b.begin(), b.begin() + n);
}

const std::string kInvalidModule =
    "\n*** FATAL ERROR L220: INVALID INPUT MODULE\n    MODULE:  bad.obj (-----)\n";
const std::string kChecksum = "\n*** FATAL ERROR L215: CHECK SUM ERROR\n    MODULE:  bad.obj (-----)\n";

struct MalformedCase {
    const char *name;
    Bytes input;
    std::string expected;
};
void PrintTo(const MalformedCase &c, std::ostream *os) {
    *os << c.name;
}

class MalformedInput : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, FatalErrorNamingTheFileAndNothingWritten) {
    const MalformedCase &c = GetParam();
    TempDir dir, tmp;
    dir.Write("good.obj", Text(Module("GOOD")));
    dir.Write("bad.obj", Text(c.input));
    std::vector<std::string> before = dir.List();
    std::sort(before.begin(), before.end());
    ToolRun run{FENNIC_PATH, {"good.obj,bad.obj", "TO", "prog"}, "",
                dir.path(),  {{"TAMSKTMP", tmp.path()}},         {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    std::vector<std::string> after = dir.List();
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(dir.Read("bad.obj"), Text(c.input));
    EXPECT_TRUE(tmp.List().empty());
}

const Bytes kHeader = Header("BAD");
const Bytes kEnd = End("BAD");

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedInput,
    ::testing::Values(
        MalformedCase{"TruncatedRecord", Cat({kHeader, Prefix(kEnd, 5)}), kInvalidModule},
        MalformedCase{"TruncatedHeader", Prefix(kHeader, 2), kInvalidModule},
        MalformedCase{"BadChecksumInHeader", Corrupt(kHeader), kChecksum},
        MalformedCase{"BadChecksumInModuleEnd", Cat({kHeader, Corrupt(kEnd)}), kChecksum},
        MalformedCase{"UnknownRecordType", Cat({kHeader, Record(0x55, {}), kEnd}), kInvalidModule},
        MalformedCase{"RecordOfLengthZero", Cat({kHeader, Bytes{0x0F, 0x00, 0x00}, kEnd}), kInvalidModule},
        MalformedCase{"ModuleWithoutModuleEnd", Cat({kHeader, CodeSegment("?PR?BAD")}), kInvalidModule},
        MalformedCase{"LibraryRecordInsideModule",
                      Cat({kHeader, Record(0x2C, {0x00, 0x00, 0x00, 0x00}), kEnd}), kInvalidModule},
        MalformedCase{"LibraryIndexInsideModule", Cat({kHeader, Record(0x28, Name("X")), kEnd}),
                      kInvalidModule},
        MalformedCase{"SecondHeaderInsideModule", Cat({kHeader, kHeader, kEnd}), kInvalidModule},
        MalformedCase{"ModuleEndNamesAnotherModule", Cat({kHeader, End("OTHER")}), kInvalidModule},
        MalformedCase{"ModuleEndReservedByteSet",
                      Cat({kHeader, Record(0x04, Cat({Name("BAD"), {0, 0, 1, 7}}))}), kInvalidModule},
        MalformedCase{"NameRunsPastRecord", Cat({Record(0x02, {0x09, 'B', 'A', 'D', 0xFE, 0x01}), kEnd}),
                      kInvalidModule},
        MalformedCase{"AssemblerHeaderReservedByteSet",
                      Cat({Record(0x02, Cat({Name("BAD"), {0xFD, 0x01}})), kEnd}), kInvalidModule},
        MalformedCase{"NotAnObjectFile", Cat({Record(0x07, {0x01, 0x00, 0x00, 0x00, 0x22}), kEnd}),
                      "\n*** FATAL ERROR L218: NOT AN OBJECT FILE\n    FILE: bad.obj\n"},
        MalformedCase{"Not8051Translator", Cat({Record(0x02, Cat({Name("BAD"), {0xFC, 0x00}})), kEnd}),
                      "\n*** FATAL ERROR L219: NOT AN 8051 OBJECT FILE\n    FILE: bad.obj\n"}),
    [](const ::testing::TestParamInfo<MalformedCase> &p) { return std::string(p.param.name); });

// Sound modules of every translator, with skipped record kinds and make information before them.
TEST(ObjectInput, SoundModulesAreRead) {
    TempDir dir;
    dir.Write("c.obj", Text(Cat({Record(0x70, {0xFF, 0x00}), Module("C")})));
    dir.Write("asm.obj",
              Text(Cat({Record(0x02, Cat({Name("ASM"), {0xFD, 0x00}})), Record(0x10, Cat({{0}, Name("ASM")})),
                        Record(0x62, {1, 2, 3}), Record(0x04, Cat({Name("ASM"), {0, 0, 0, 0}}))})));
    dir.Write("empty.obj", "");
    ToolRun run{FENNIC_PATH, {"c.obj,empty.obj,asm.obj", "TO", "prog"}, "", dir.path(), {}, {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)\n"), std::string::npos);
}

// A module of another memory model than the first: warning 14 with its model.
TEST(ObjectInput, IncompatibleMemoryModel) {
    TempDir dir;
    dir.Write("s.obj", Text(Cat({Header("S", 1), End("S")})));
    dir.Write("c.obj", Text(Cat({Header("C", 2), End("C")})));
    ToolRun run{FENNIC_PATH, {"s.obj,c.obj"}, "", dir.path(), {}, {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("\n*** WARNING L14: INCOMPATIBLE MEMORY MODEL\n    MODULE:  c.obj (C)\n"
                            "    MODEL:   COMPACT\n"),
              std::string::npos)
        << r.output;
}

} // namespace
