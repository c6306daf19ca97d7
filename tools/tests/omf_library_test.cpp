// omflib builds libraries that omfdump reads back: the header, the members' bytes and the index
// are those worked out by hand; inputs that cannot go into a library leave no library behind.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/omf_test_files.h"

using namespace omftest;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

// A failed ASSERT_EQ leaves this helper but not the test that called it; the macro needs a
// function returning void.
void MakeMembers(const TempDir &dir) {
    ASSERT_EQ(Make(dir, "a.obj", Fixture("library_a.desc")).exitCode, 0);
    ASSERT_EQ(Make(dir, "b.obj", Fixture("library_b.desc")).exitCode, 0);
}

TEST(Librarian, HeaderMembersAndIndexAsLaidOut) {
    TempDir dir;
    MakeMembers(dir);
    ToolResult built = Library(dir, "t.lib", {"a.obj", "b.obj"});
    ASSERT_EQ(built.exitCode, 0) << built.output;
    EXPECT_EQ(built.output, "");
    // Members go into the library unchanged and in argument order, so the expected file is a plain
    // concatenation.
    EXPECT_EQ(dir.Read("t.lib"), HexFixture("library_header.hex") + dir.Read("a.obj") + dir.Read("b.obj") +
                                     HexFixture("library_index.hex"));
    ToolResult dumped = Dump(dir, "t.lib");
    EXPECT_EQ(dumped.exitCode, 0);
    EXPECT_EQ(dumped.output, Fixture("library.dump"));
}

struct RefusedCase {
    const char *name;
    std::string extraDescription; // a third member, "c.obj", or empty to name a missing file
    // 1 when omflib refuses what a member contains, 2 when the member's file cannot be opened.
    int exitCode;
    std::string message;
};
// googletest finds this function by argument-dependent lookup; without it a failure would print
// the raw bytes of the struct.
void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class RefusedMember : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedMember, MessageAndTheEarlierLibraryKept) {
    const RefusedCase &c = GetParam();
    TempDir dir;
    MakeMembers(dir);
    // Without a description c.obj is not made, yet its name is still passed below: that is the
    // missing-file case.
    if (!c.extraDescription.empty()) {
        ASSERT_EQ(Make(dir, "c.obj", c.extraDescription).exitCode, 0);
    }
    // Written before omflib runs, so a run that truncated or replaced the library before checking
    // its members would change these bytes.
    dir.Write("t.lib", "earlier library");
    ToolResult r = Library(dir, "t.lib", {"a.obj", "b.obj", "c.obj"});
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.output, c.message);
    EXPECT_EQ(dir.Read("t.lib"), "earlier library");
    for (const std::string &name : dir.List()) EXPECT_NE(name[0], '.') << "temporary file left: " << name;
}

// In MalformedMember the header record takes 8 bytes, so the module end starts at 0x08. Its bytes
// 04 07 00 01 43, followed by zeros and the forced checksum 0, sum to 0x4F, the number in the
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedMember,
    ::testing::Values(
        RefusedCase{"PublicAlreadyInTheLibrary",
                    "MODHDR name=\"C\" trn=0xFD model=0\nPUBDEFS.W\n  seg=0 mtype=CODE off=0 "
                    "name=\"PB\"\nMODEND name=\"C\"\n",
                    1, "omflib: c.obj: public \"PB\" of module \"C\" is already defined by module \"A\"\n"},
        RefusedCase{"ModuleNameAlreadyInTheLibrary", "MODHDR name=\"B\" trn=0xFD model=0\nMODEND name=\"B\"\n", 1,
                    "omflib: c.obj: module \"B\" is already in the library (from b.obj)\n"},
        RefusedCase{"MalformedMember", "MODHDR name=\"C\" trn=0xFD model=0\nMODEND name=\"C\" !sum=0\n", 1,
                    "omflib: c.obj: offset 0x000008: checksum error in record of type 0x04: its bytes sum to "
                    "0x4F, not 0\n"},
        RefusedCase{"LibraryAsMember", "LIBHDR modules=0 block=0 byte=10\n", 1,
                    "omflib: c.obj: a library, not an object module\n"},
        RefusedCase{"AbsoluteModuleAsMember", "MODHDR name=\"P\" trn=0xFF model=0\nMODEND name=\"P\"\n", 1,
                    "omflib: c.obj: module \"P\" is an absolute module, not a relocatable one\n"},
        RefusedCase{"MissingMember", "", 2, "omflib: c.obj: No such file or directory\n"}),
    [](const ::testing::TestParamInfo<RefusedCase> &p) { return std::string(p.param.name); });

// A dictionary that passes the list limit goes on in a second record, split after the entry that
// passed it: 2098 names of 30 characters (31 bytes each) make 65038 bytes, the first above 65023.
TEST(Librarian, LongDictionaryContinuesInASecondRecord) {
    // The names alone take 2600 * 31 = 80600 bytes, more than the 16-bit length of one record can
    // count, so the module spreads its publics over two PUBDEFS.W records.
    constexpr int kPublics = 2600, kPerRecord = 1300;
    std::string description = "MODHDR name=\"BIG\" trn=0xFD model=0\n";
    for (int i = 0; i < kPublics; ++i) {
        if (i % kPerRecord == 0) description += "PUBDEFS.W\n";
        char name[64];
        // Four digits hold every index up to 2599 and keep each name at 26 + 4 = 30 characters, on
        // which the expected split depends.
        std::snprintf(name, sizeof name, "  seg=0 off=%d name=\"PUBLIC_NAME_OF_THIRTY_CHS_%04d\"\n", i, i);
        description += name;
    }
    description += "MODEND name=\"BIG\"\n";
    TempDir dir;
    ASSERT_EQ(Make(dir, "big.obj", description).exitCode, 0);
    ASSERT_EQ(Library(dir, "big.lib", {"big.obj"}).exitCode, 0);
    ToolResult dumped = Dump(dir, "big.lib");
    ASSERT_EQ(dumped.exitCode, 0) << dumped.output.substr(dumped.output.size() - 300);

    std::istringstream lines(dumped.output);
    std::string line;
    std::vector<int> dictionaryEntries;
    bool inDictionary = false;
    while (std::getline(lines, line)) {
        // A record line starts in the first column and its entries are indented, so an unindented
        // line ends the previous record and an indented one counts for the latest LIBDICT.
        if (line[0] != ' ') {
            inDictionary = line.find(": LIBDICT") != std::string::npos;
            if (inDictionary) dictionaryEntries.push_back(0);
        } else if (inDictionary) {
            ++dictionaryEntries.back();
        }
    }
    // The 2600 names are followed by the empty name that ends the module's group: 2601 entries, of
    // which 2601 - 2098 = 503 are left for the second record.
    EXPECT_EQ(dictionaryEntries, (std::vector<int>{2098, kPublics + 1 - 2098}));
}

} // namespace
