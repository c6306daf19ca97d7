// omfmake: the bytes of edge-case descriptions, worked out by hand, and the message (with the
// line) for each fault in a description.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/omf_test_files.h"

using namespace omftest;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

// Reads one byte per blank-separated word in base 16, so uneven spacing does no harm and a word
// that does not start as a number makes std::stoi throw. Bytes of 00 are kept, where a plain C
// string literal would end at them.
std::string Hex(const std::string &text) {
    std::istringstream words(text);
    std::string word, bytes;
    while (words >> word) bytes.push_back(char(std::stoi(word, nullptr, 16)));
    return bytes;
}

struct BytesCase {
    const char *name;
    std::string description;
    std::string bytes;
};
void PrintTo(const BytesCase &c, std::ostream *os) { *os << c.name; }

class DescriptionBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(DescriptionBytes, AsWorkedOutByHand) {
    TempDir dir;
    ToolResult r = Make(dir, "m.obj", GetParam().description);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(dir.Read("m.obj"), GetParam().bytes);
}

// The two sides of the short form's limit: 255 is the largest length that one byte can hold.
const std::string k255(255, 'x'), k256(256, 'x');

// A record is its type, a 16-bit length with the low byte first, the content and a checksum that
// brings the sum to 0 modulo 256; the length counts content and checksum. For 255 characters that
// is 1 marker + 1 length byte + 255 + 1 = 258, or 02 01. The long form puts 00 and a 16-bit length
// before the text: 1 + 3 + 256 + 1 = 261, or 05 01. Type index 256 becomes 1F 01 00, an escape
// byte and then the high byte first. A !tail is included in length and checksum, while !len and
// !sum are written as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionBytes,
    ::testing::Values(
        // An empty content: length 1, checksum the two's complement of type + 1.
        BytesCase{"EmptyContent", "PUBDEFS.W\n", Hex("17 01 00 E8")},
        BytesCase{"TextOf255CharactersIsShort", "AMAKE marker=0xFF text=\"" + k255 + "\"\n",
                  Hex("70 02 01 FF FF") + k255 + Hex("07")},
        BytesCase{"TextOf256CharactersIsLong", "AMAKE marker=0xFF text=\"" + k256 + "\"\n",
                  Hex("70 05 01 FF 00 00 01") + k256 + Hex("8A")},
        BytesCase{"ShortTextInTheLongForm", "AMAKE marker=0xFF longtext=\"ab\"\n",
                  Hex("70 07 00 FF 00 02 00 61 62 C5")},
        BytesCase{"TypeIndex255IsOneByte", "XDEBUG kind=LOCALS\n  tidx=255\n", Hex("22 08 00 00 00 00 00 00 FF 00 D7")},
        BytesCase{"TypeIndex256IsEscaped", "XDEBUG kind=LOCALS\n  tidx=256\n",
                  Hex("22 0A 00 00 00 00 00 00 1F 01 00 00 B4")},
        BytesCase{"EscapesInNames", "SCOPE block=0 name=\"A\\\"\\\\\\x01\"\n", Hex("10 07 00 00 04 41 22 5C 01 25")},
        BytesCase{"CommentsLabelsAndSymbolsInAnyCase",
                  "# a comment\n\n000000: MODHDR name=\"M\" trn=0xFE model=1   # trailing comment\n"
                  "XDEBUG kind=lines\n",
                  Hex("02 05 00 01 4D FE 01 AC  22 02 00 03 D9")},
        BytesCase{"RawRecord", "RECORD type=0x55 data=ABCD\n", Hex("55 03 00 AB CD 30")},
        BytesCase{"LengthAndChecksumOverridden", "RECORD type=0x55 data=ABCD !len=0x1234 !sum=0x99\n",
                  Hex("55 34 12 AB CD 99")},
        BytesCase{"TailAppended", "PUBDEFS.W !tail=0102\n", Hex("17 03 00 01 02 E3")},
        BytesCase{"CutShort", "PUBDEFS.W !tail=0102\nPUBDEFS.W !cut=2\n", Hex("17 03 00 01 02 E3 17 01")}),
    [](const ::testing::TestParamInfo<BytesCase> &p) { return std::string(p.param.name); });

struct FaultCase {
    const char *name;
    std::string description;
    std::string message; // after "omfmake: m.obj.desc:"
};
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class DescriptionFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DescriptionFault, MessageNamesTheLineAndNothingIsWritten) {
    TempDir dir;
    ToolResult r = Make(dir, "m.obj", GetParam().description);
    EXPECT_EQ(r.exitCode, 1);
    // The output must match as a whole, so a second message after the first fault would fail the
    // test too.
    EXPECT_EQ(r.output, "omfmake: m.obj.desc:" + GetParam().message + "\n");
    EXPECT_FALSE(dir.Exists("m.obj"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionFault,
    ::testing::Values(
        FaultCase{"UnknownRecordName", "MODHDR\nFOO x=1\n", "2: unknown record name 'FOO'"},
        FaultCase{"UnknownField", "MODHDR nam=\"M\"\n", "1: no field 'nam' in MODHDR"},
        FaultCase{"UnknownEntryField", "SEGDEFS\n  id=1\n  seg=1\n", "3: no field 'seg' in an entry of SEGDEFS"},
        FaultCase{"NotANumber", "MODHDR trn=zz\n", "1: 'zz' is not a number for 'trn'"},
        FaultCase{"ByteTooLarge", "MODHDR trn=256\n", "1: value of 'trn' does not fit 1 byte(s)"},
        FaultCase{"ShortIdTooLarge", "SEGDEFS\n  id=255\n  id=256\n", "3: value of 'id' does not fit 1 byte(s)"},
        FaultCase{"FieldTwice", "MODHDR trn=1 trn=2\n", "1: field 'trn' given twice"},
        FaultCase{"EntryWithoutRecord", "  id=1\n", "1: an entry line (indented) must follow a record line"},
        FaultCase{"EntryOfARecordWithoutEntries", "MODHDR\n  name=\"M\"\n", "2: record MODHDR has no entries"},
        FaultCase{"TypeDescriptorWithoutKind", "TYPES\n  tidx=0 name=\"A\"\n",
                  "2: an entry of TYPES starts with its kind"},
        FaultCase{"TypeIndex31", "XDEBUG kind=LOCALS\n  tidx=31\n",
                  "2: value of 'tidx' cannot be written as a type index"},
        FaultCase{"NameOf256Characters", "MODHDR name=\"" + std::string(256, 'N') + "\"\n",
                  "1: value of 'name' is longer than 255 characters"},
        FaultCase{"UnterminatedQuote", "MODHDR name=\"M\n", "1: quoted text without its closing quote"},
        FaultCase{"OddHexDigits", "CONTENT data=123\n", "1: 'data' needs pairs of hex digits"},
        FaultCase{"NumberQuoted", "MODHDR trn=\"1\"\n", "1: 'trn' takes a number, not a quoted text"},
        FaultCase{"BareWordAmongFields", "MODHDR M\n", "1: 'M' is not key=value"},
        FaultCase{"RawRecordWithoutType", "RECORD data=00\n", "1: RECORD needs its type first (type=...)"},
        FaultCase{"ContentTooLong", "CONTENT data=" + std::string(2 * 0xFFFF, '0') + "\n",
                  "1: content of 65538 bytes does not fit one record"}),
    [](const ::testing::TestParamInfo<FaultCase> &p) { return std::string(p.param.name); });

TEST(DescriptionFile, MissingDescriptionIsExitCode2) {
    TempDir dir;
    // RunTool is called directly because Make takes the text of a description, while this case
    // needs a description file that does not exist. Exit code 2 keeps this apart from a faulty
    // description, which gives 1.
    ToolResult r = RunTool({OMFMAKE_PATH, {"none.desc", "m.obj"}, "", dir.path(), {}, {}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, "omfmake: none.desc: No such file or directory\n");
}

} // namespace
