// jvHexo end to end: the Intel HEX it writes for absolute modules made by omfmake (worked out by
// hand from the record layouts), the records of an absolute module it reads and passes over, its
// refusals with the file offset, its console and exit codes in the build runner's form, and the
// same image as srec_cat's for a program that tamsk compiled and fennic linked with and without
// make information.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/omf_test_files.h"

using namespace omftest;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

ToolResult Convert(const TempDir &dir, const std::vector<std::string> &args) {
    return RunTool({JVHEXO_PATH, args, "", dir.path(), {}, {}});
}

const std::string kHeader = "MODHDR name=\"P\" trn=0xFF model=0\n";
const std::string kEnd = "MODEND name=\"P\" banks=0x01\n";
constexpr char kComplete[] = "HEX FILE COMPLETE.  0 WARNING(S),  0 ERROR(S)\n";
constexpr char kEndRecord[] = ":00000001FF\n";

// ---------------------------------------------------------------------------------------------
// The image
// ---------------------------------------------------------------------------------------------

struct ImageCase {
    const char *name;
    std::string records; // between the header and the module end
    std::string hex;
};
void PrintTo(const ImageCase &c, std::ostream *os) { *os << c.name; }

class Image : public ::testing::TestWithParam<ImageCase> {};

TEST_P(Image, HexRecordsByAddress) {
    const ImageCase &c = GetParam();
    TempDir dir;
    ASSERT_EQ(Make(dir, "p", kHeader + c.records + kEnd).exitCode, 0);
    ToolResult r = Convert(dir, {"p"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(kComplete), std::string::npos) << r.output;
    EXPECT_EQ(dir.Read("p.hex"), c.hex);
}

INSTANTIATE_TEST_SUITE_P(
    Absolute, Image,
    ::testing::Values(
        // Records sorted by address, an extended linear address (type 04) first; checksums are
        // the two's complement of the sum of the record's bytes.
        ImageCase{"SortedByAddress", "CONTENT seg=0 off=0x0010 data=0102\nCONTENT seg=0 off=0x0000 data=02000F\n",
                  ":020000040000FA\n:0300000002000FEC\n:020010000102EB\n:00000001FF\n"},
        // Two records that touch make one run; a run is cut into records of 32 bytes.
        ImageCase{"RunsCutAt32Bytes",
                  "CONTENT seg=0 off=0x0100 data=000102030405060708090A0B0C0D0E0F1011121314\n"
                  "CONTENT seg=0 off=0x0115 data=15161718191A1B1C1D1E1F2021\n",
                  ":020000040000FA\n"
                  ":20010000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEF\n"
                  ":0201200020219C\n:00000001FF\n"},
        // A record ends at a multiple of 700H (where srec_cat's memory pages end).
        ImageCase{"RecordsEndAt700H",
                  "CONTENT seg=0 off=0x06F0 data=000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n",
                  ":020000040000FA\n:1006F000000102030405060708090A0B0C0D0E0F82\n"
                  ":10070000101112131415161718191A1B1C1D1E1F71\n:00000001FF\n"},
        // Code of bank 2 (segment byte 12H) at 120000H, of bank 0 (10H) at 100000H.
        ImageCase{"BanksAbove64K",
                  "CONTENT seg=0x12 off=0x8000 data=AA\nCONTENT seg=0 off=0x0000 data=02\n"
                  "CONTENT seg=0x10 off=0x8000 data=BB\n",
                  ":020000040000FA\n:0100000002FD\n:020000040010EA\n:01800000BBC4\n:020000040012E8\n"
                  ":01800000AAD5\n:00000001FF\n"},
        // The same byte twice with one value is one byte.
        ImageCase{"RepeatedEqualByte", "CONTENT seg=0 off=0x0010 data=0102\nCONTENT seg=0 off=0x0011 data=02\n",
                  ":020000040000FA\n:020010000102EB\n:00000001FF\n"}));

// Everything fennic writes into an absolute module besides its content: make information and the
// bank configuration before the header, scope, debug items, types, source name and browse data
// after it. They are read (their checksums checked) and add no byte.
TEST(Records, AbsoluteModuleReadWhole) {
    TempDir dir;
    const std::string before = "AMAKE marker=0xFF text=\"FENNIC P.OBJ \"\n  kind=OBJECT flags=0 time=0 name=\"p\"\n"
                               "BANKCFG mode=1 nbanks=2 zero=0000000000000000\n";
    const std::string inside = "SCOPE block=BEGMOD name=\"P\"\nCONTENT seg=0 off=0x0000 data=02\n"
                               "DEBUG kind=LINES\n  seg=0 off=0 line=3\nTYPES\n  TAG tidx=0x20 name=\"T\"\n"
                               "XDEBUG kind=LINES\n  seg=0 off=0 line=4\nSRCNAME name=\"p.c\"\n"
                               "BRHDR ver=1 rsv=0 nodes=0 spaces=0\nSCOPE block=ENDMOD name=\"P\"\n";
    ASSERT_EQ(Make(dir, "p", before + kHeader + inside + kEnd).exitCode, 0);
    ToolResult r = Convert(dir, {"p"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(dir.Read("p.hex"), ":020000040000FA\n:0100000002FD\n:00000001FF\n");
}

// ---------------------------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------------------------

struct RefusalCase {
    const char *name;
    std::string description;
    int exitCode;
    std::string line; // the message line after "*** "
};
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// A refused module leaves no HEX file: an earlier one is removed, so that nobody downloads it.
TEST_P(Refusal, NamesFileAndOffset) {
    const RefusalCase &c = GetParam();
    TempDir dir;
    ASSERT_EQ(Make(dir, "p", c.description).exitCode, 0);
    dir.Write("p.hex", "stale\n");
    ToolResult r = Convert(dir, {"p"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find("*** " + c.line + "\n"), std::string::npos) << r.output;
    EXPECT_FALSE(dir.Exists("p.hex"));
}

const std::string kContent = "CONTENT seg=0 off=0 data=02\n"; // at 0x08 behind the header

INSTANTIATE_TEST_SUITE_P(
    Input, Refusal,
    ::testing::Values(
        RefusalCase{
            "ContradictoryByte", kHeader + "CONTENT seg=0 off=0x10 data=0102\nCONTENT seg=0 off=0x11 data=03\n" + kEnd,
            2, "ERROR H100 AT OFFSET 0011H OF p: CONTENT CONTRADICTS EARLIER CONTENT: ADDRESS 000011H: 02H AND 03H"},
        RefusalCase{"RecordCut", kHeader + "CONTENT seg=0 off=0 data=02 !cut=4\n", 3,
                    "FATAL ERROR H201 AT OFFSET 0008H OF p: RECORD RUNS PAST THE END OF THE FILE"},
        RefusalCase{"Checksum", kHeader + "CONTENT seg=0 off=0 data=02 !sum=0x11\n" + kEnd, 3,
                    "FATAL ERROR H202 AT OFFSET 0008H OF p: CHECKSUM ERROR"},
        RefusalCase{
            "ObjectModule", "MODHDR name=\"P\" trn=0xFE model=1\n" + kEnd, 3,
            "FATAL ERROR H203 AT OFFSET 0000H OF p: NOT AN ABSOLUTE OBJECT MODULE: NOT A LINKED MODULE'S HEADER"},
        RefusalCase{"Library", "LIBHDR modules=0 block=0 byte=0\n", 3,
                    "FATAL ERROR H203 AT OFFSET 0000H OF p: NOT AN ABSOLUTE OBJECT MODULE: RECORD TYPE 2CH BEFORE THE "
                    "MODULE HEADER"},
        RefusalCase{"Fixups", kHeader + kContent + "FIXUPS\n  loc=0 fix=LOW ref=SEGMENT id=0 off=0\n" + kEnd, 3,
                    "FATAL ERROR H204 AT OFFSET 0010H OF p: RECORD TYPE NOT ALLOWED IN AN ABSOLUTE MODULE: TYPE 08H"},
        RefusalCase{"NoModuleEnd", kHeader + kContent, 3,
                    "FATAL ERROR H205 AT OFFSET 0010H OF p: MODULE END RECORD MISSING"},
        RefusalCase{"AfterModuleEnd", kHeader + kEnd + kContent, 3,
                    "FATAL ERROR H206 AT OFFSET 0012H OF p: DATA AFTER THE MODULE END RECORD"},
        RefusalCase{
            "SegmentByteOfNoBank", kHeader + "CONTENT seg=0x05 off=0 data=02\n" + kEnd, 3,
            "FATAL ERROR H207 AT OFFSET 0008H OF p: INVALID CONTENT RECORD: SEGMENT BYTE 05H NAMES NO CODE BANK"},
        RefusalCase{"PastTheSpace", kHeader + "CONTENT seg=0 off=0xFFFF data=0203\n" + kEnd, 3,
                    "FATAL ERROR H207 AT OFFSET 0008H OF p: INVALID CONTENT RECORD: BYTES PAST FFFFH"}));

// A module without content converts with a warning into a file of the end record alone.
TEST(Refusal, EmptyModuleWarns) {
    TempDir dir;
    ASSERT_EQ(Make(dir, "p", kHeader + kEnd).exitCode, 0);
    ToolResult r = Convert(dir, {"p"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("*** WARNING H1 OF p: MODULE PLACES NO BYTE\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("HEX FILE COMPLETE.  1 WARNING(S),  0 ERROR(S)\n"), std::string::npos) << r.output;
    EXPECT_EQ(dir.Read("p.hex"), kEndRecord);
}

TEST(Refusal, MissingFile) {
    TempDir dir;
    ToolResult r = Convert(dir, {"none"});
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("*** FATAL ERROR H200 OF none: CANNOT READ FILE: No such file or directory\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("JVHEXO TERMINATED.\n"), std::string::npos) << r.output;
}

// ---------------------------------------------------------------------------------------------
// Invocation
// ---------------------------------------------------------------------------------------------

// The build runner passes the module's name (with the output folder before it) and an empty
// argument text; the HEX file goes beside the module, named like it with ".hex" appended.
TEST(Invocation, BuildRunnerForm) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("Objects"));
    ASSERT_EQ(Make(dir, "Objects/prog", kHeader + kContent + kEnd).exitCode, 0);
    ToolResult r = Convert(dir, {"Objects\\prog", ""});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(kComplete), std::string::npos) << r.output;
    EXPECT_EQ(dir.Read("Objects/prog.hex"), ":020000040000FA\n:0100000002FD\n:00000001FF\n");
}

TEST(Invocation, UsageWritesNothing) {
    for (const char *arg : {"-h", "--help", "--version"}) {
        TempDir dir;
        ToolResult r = Convert(dir, {arg});
        EXPECT_EQ(r.exitCode, 0) << arg << r.output;
        EXPECT_NE(r.output.find("JVHEXO HEX FILE CONVERTER V"), std::string::npos) << r.output;
        EXPECT_TRUE(dir.List().empty()) << arg;
    }
    TempDir dir;
    ToolResult none = Convert(dir, {});
    EXPECT_EQ(none.exitCode, 0) << none.output;
    EXPECT_NE(none.output.find("usage: jvHexo MODULE"), std::string::npos) << none.output;
}

// A word that is no option, or a second module, ends the run naming it, with the usage after it.
TEST(Invocation, RefusedArgumentIsNamed) {
    struct Case {
        std::vector<std::string> args;
        const char *line;
    };
    const Case cases[] = {
        {{"-x"}, "*** FATAL ERROR H209: UNKNOWN OPTION: -x\n"},
        {{"--hex", "prog"}, "*** FATAL ERROR H209: UNKNOWN OPTION: --hex\n"},
        {{"prog", "other"}, "*** FATAL ERROR H210: ONE MODULE EXPECTED: other\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        ToolResult r = Convert(dir, c.args);
        EXPECT_EQ(r.exitCode, 3) << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("usage: jvHexo MODULE"), std::string::npos) << r.output;
        EXPECT_TRUE(dir.List().empty()) << r.output;
    }
}

// ---------------------------------------------------------------------------------------------
// A linked program, against srec_cat
// ---------------------------------------------------------------------------------------------

TEST(LinkedProgram, SameImageAsSrecCat) {
    if (std::string(SREC_CAT_PATH).empty()) GTEST_SKIP() << "srec_cat is not installed";
    TempDir dir;
    dir.Write("p.c", testsupport::ReadFile(EXAMPLE_PROGRAM));
    const std::vector<std::pair<std::string, std::string>> env{{"TMP", dir.path()}};
    ToolResult compiled = RunTool({TAMSK_PATH, {"p.c", "LARGE"}, "", dir.path(), env, {}});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
    // With make information (the default) for jvHexo, without it for srec_cat, which refuses it.
    ToolResult linked = RunTool({FENNIC_PATH, {"p.OBJ", "TO", "p"}, "", dir.path(), env, {}});
    ASSERT_EQ(linked.exitCode, 0) << linked.output;
    ToolResult plain = RunTool({FENNIC_PATH, {"p.OBJ", "TO", "q", "NOAMAKE"}, "", dir.path(), env, {}});
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ToolResult converted = Convert(dir, {"p"});
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    ToolResult reference = RunTool(
        {SREC_CAT_PATH, {"-disable-sequence-warnings", "q", "-aomf", "-o", "q.hex", "-intel"}, "", dir.path(), {}, {}});
    ASSERT_EQ(reference.exitCode, 0) << reference.output;
    EXPECT_EQ(dir.Read("p.hex"), dir.Read("q.hex"));
}

} // namespace
