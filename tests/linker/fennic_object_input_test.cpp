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
    // The cast wraps, so a last byte of FFH becomes 00H and the result differs from the input
    // whatever the checksum was. The parameter is a copy, so shared constants such as kHeader keep
    // their bytes. An empty argument is not allowed, since back() needs an element.
    b.back() = static_cast<uint8_t>(b.back() + 1);
    return b;
}
// The caller must keep n within b.size(): the end iterator is formed without a check.
Bytes Prefix(const Bytes &b, size_t n) {
    return Bytes(b.begin(), b.begin() + n);
}

// The dashes stand where a module name would, and they are expected even in the cases whose header
// record names BAD correctly.
const std::string kInvalidModule =
    "\n*** FATAL ERROR L220: INVALID INPUT MODULE\n    MODULE:  bad.obj (-----)\n";
const std::string kChecksum = "\n*** FATAL ERROR L215: CHECK SUM ERROR\n    MODULE:  bad.obj (-----)\n";

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores; expected is searched for within the console output, not
// compared with all of it.
struct MalformedCase {
    const char *name;
    Bytes input;
    std::string expected;
};
// GoogleTest finds this overload by argument type and prints the case by name instead of dumping
// the object's bytes.
void PrintTo(const MalformedCase &c, std::ostream *os) {
    *os << c.name;
}

class MalformedInput : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, FatalErrorNamingTheFileAndNothingWritten) {
    const MalformedCase &c = GetParam();
    // The second directory receives the linker's temporary files through TAMSKTMP, so leftovers
    // there can be told apart from files written beside the inputs.
    TempDir dir, tmp;
    dir.Write("good.obj", Text(Module("GOOD")));
    dir.Write("bad.obj", Text(c.input));
    // Taken after both inputs are written and before the run. Both listings are sorted, so the
    // comparison does not depend on the order in which List returns the names.
    std::vector<std::string> before = dir.List();
    std::sort(before.begin(), before.end());
    // The good module comes first, so the error is met when the linker already has a valid input
    // and an output name, and the message must still name bad.obj.
    ToolRun run{FENNIC_PATH, {"good.obj,bad.obj", "TO", "prog"}, "",
                dir.path(),  {{"TAMSKTMP", tmp.path()}},         {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    std::vector<std::string> after = dir.List();
    std::sort(after.begin(), after.end());
    // Equal listings mean that neither prog nor a map file was left behind, and that no input was
    // removed.
    EXPECT_EQ(after, before);
    EXPECT_EQ(dir.Read("bad.obj"), Text(c.input));
    EXPECT_TRUE(tmp.List().empty());
}

// Header and end record carry the same name, because a differing name is itself an error
// (ModuleEndNamesAnotherModule).
const Bytes kHeader = Header("BAD");
const Bytes kEnd = End("BAD");

// Apart from the truncated and corrupted ones, the cases build their records with Record, so the
// checksum holds and the linker reaches the intended fault instead of stopping with L215.
// RecordOfLengthZero is spelled out in raw bytes, since the length field counts the checksum and a
// regular record has at least 1 there. In NameRunsPastRecord the name claims 9 characters while
// only 5 bytes follow it. TruncatedHeader ends inside the length field, TruncatedRecord inside the
// content.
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
    // The 70H record stands before the module header and must be passed over without an error.
    dir.Write("c.obj", Text(Cat({Record(0x70, {0xFF, 0x00}), Module("C")})));
    // The translator byte is FDH here, followed by the zero that AssemblerHeaderReservedByteSet
    // replaces with 1. The 10H and 62H records lie inside the module.
    dir.Write("asm.obj",
              Text(Cat({Record(0x02, Cat({Name("ASM"), {0xFD, 0x00}})), Record(0x10, Cat({{0}, Name("ASM")})),
                        Record(0x62, {1, 2, 3}), Record(0x04, Cat({Name("ASM"), {0, 0, 0, 0}}))})));
    // A file of no bytes counts as sound: it adds no module and no warning, and the input after it
    // is still read.
    dir.Write("empty.obj", "");
    ToolRun run{FENNIC_PATH, {"c.obj,empty.obj,asm.obj", "TO", "prog"}, "", dir.path(), {}, {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)\n"), std::string::npos);
}

// A module of another memory model than the first: warning 14 with its model.
TEST(ObjectInput, IncompatibleMemoryModel) {
    TempDir dir;
    // The second argument of Header is the memory model. The first input sets the model for the
    // run, so the warning falls on C, whose model 2 is shown as COMPACT.
    dir.Write("s.obj", Text(Cat({Header("S", 1), End("S")})));
    dir.Write("c.obj", Text(Cat({Header("C", 2), End("C")})));
    ToolRun run{FENNIC_PATH, {"s.obj,c.obj"}, "", dir.path(), {}, {}};
    ToolResult r = RunTool(run);
    // Exit code 1 stands for a run that completed with warnings, against 0 for a clean run and 3
    // for a fatal error.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("\n*** WARNING L14: INCOMPATIBLE MEMORY MODEL\n    MODULE:  c.obj (C)\n"
                            "    MODEL:   COMPACT\n"),
              std::string::npos)
        << r.output;
}

} // namespace

// Malformed libraries: every index position is checked against the file before it is used; each
// case is a fatal error naming the library, exit code 3.
namespace {

const std::string kInvalidLibrary =
    "\n*** FATAL ERROR L220: INVALID INPUT MODULE\n    MODULE:  bad.lib (-----)\n";

// Type byte, two length bytes, three words and the checksum: 3 + 6 + 1 = 10. The module offsets
// below are counted from this.
constexpr uint32_t kLibraryHeaderSize = 10; // the header record with its three words
// Low byte first. Bits above the sixteenth are dropped without notice.
Bytes Word(uint32_t w) {
    return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
}
// A module location record for file offsets.
Bytes Locations(std::initializer_list<uint32_t> offsets) {
    // A position is stored as a block of 128 bytes and an offset in it: 10 becomes the words 0 and
    // 10, 100000H becomes 2000H and 0. The largest offset that fits is 7FFFFFH.
    Bytes content;
    for (uint32_t o : offsets)
        content = Cat({content, Word(o / 128), Word(o % 128)});
    return Record(0x26, content);
}
Bytes Names(std::initializer_list<const char *> names) {
    Bytes content;
    for (const char *n : names)
        content = Cat({content, Name(n)});
    return Record(0x28, content);
}
// One group per module: its publics, then an empty name.
Bytes Dictionary(std::initializer_list<std::vector<const char *>> groups) {
    Bytes content;
    for (const auto &g : groups) {
        for (const char *n : g)
            content = Cat({content, Name(n)});
        // The empty name is a single zero length byte, so the group of LF is 02 'L' 'F' 00. A
        // module without publics still gets its zero, which keeps one group per module.
        content.push_back(0);
    }
    return Record(0x2A, content);
}
// Module LM with the public LF, which MAIN needs.
const Bytes kLibraryModule =
    Cat({Header("LM"), CodeSegment("?PR?LM"),
         Record(0x17, Cat({{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, Name("LF")})), End("LM")});
constexpr uint32_t kModuleAt = kLibraryHeaderSize;
// Computed at run time from kLibraryModule, so it must stay below that definition: constants of
// one file are initialised in the order they are written.
const uint32_t kIndexAt = kLibraryHeaderSize + static_cast<uint32_t>(kLibraryModule.size());

// A library of module LM: header (module count, index position), the module, the index records.
Bytes Library(uint16_t count, uint32_t indexAt, const Bytes &index) {
    // The count and the index position are written as given, without comparing them with the
    // index, so that a case can pass values that contradict the rest of the file.
    return Cat(
        {Record(0x2C, Cat({Word(count), Word(indexAt / 128), Word(indexAt % 128)})), kLibraryModule, index});
}
// Three records of 8, 7 and 8 bytes, 23 in all. Most cases below swap or drop one of them.
const Bytes kSoundIndex = Cat({Locations({kModuleAt}), Names({"LM"}), Dictionary({{"LF"}})});

struct LibraryCase {
    const char *name;
    const char *libraryArgument; // how the invocation names the library
    Bytes library;
};
void PrintTo(const LibraryCase &c, std::ostream *os) {
    *os << c.name;
}

class MalformedLibrary : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(MalformedLibrary, FatalErrorNamingTheLibrary) {
    const LibraryCase &c = GetParam();
    TempDir dir, tmp;
    // MAIN refers to LF and does not define it, so the linker has to look for it in the library.
    dir.Write("main.obj",
              Text(Cat({Header("MAIN"), Record(0x19, Cat({{0x00, 0x00, 0x00, 0x00, 0x00}, Name("LF")})),
                        End("MAIN")})));
    dir.Write("bad.lib", Text(c.library));
    // A plain bad.lib is searched for LF, while bad.lib(LM) asks for the module by name.
    // NODEFAULTLIBRARY keeps other libraries out of the run.
    ToolRun run{FENNIC_PATH,
                {std::string("main.obj,") + c.libraryArgument, "TO", "prog", "NODEFAULTLIBRARY"},
                "",
                dir.path(),
                {{"TAMSKTMP", tmp.path()}},
                {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find(kInvalidLibrary), std::string::npos) << r.output;
    EXPECT_EQ(dir.Read("bad.lib"), Text(c.library));
    EXPECT_FALSE(dir.Exists("prog"));
}

// The sound library links (the cases below differ from it in one point each).
TEST(Library, SoundLibraryLinks) {
    // This guards the malformed cases: if the builders above made a bad library by themselves,
    // those cases would still see L220, but for the wrong reason.
    TempDir dir;
    dir.Write("main.obj",
              Text(Cat({Header("MAIN"), Record(0x19, Cat({{0x00, 0x00, 0x00, 0x00, 0x00}, Name("LF")})),
                        End("MAIN")})));
    dir.Write("good.lib", Text(Library(1, kIndexAt, kSoundIndex)));
    ToolResult r =
        RunTool(ToolRun{FENNIC_PATH, {"main.obj,good.lib(LM)", "TO", "prog"}, "", dir.path(), {}, {}});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The map takes the output's name with .M51 and has CR LF line ends.
    EXPECT_NE(dir.Read("prog.M51").find("  good.lib (LM)\r\n"), std::string::npos);
}

// 7FFF80H is block FFFFH, offset 0, far past the end of the file. ModuleLocationNotAModuleHeader
// points at the index itself, where a 26H record stands. DictionaryCutShort loses the checksum,
// the closing zero and the F of LF, so the file ends inside a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedLibrary,
    ::testing::Values(
        LibraryCase{"IndexPositionOutsideTheFile", "bad.lib", Library(1, 0x7FFF80, kSoundIndex)},
        LibraryCase{"ModuleLocationOutsideTheFile", "bad.lib",
                    Library(1, kIndexAt, Cat({Locations({0x100000}), Names({"LM"}), Dictionary({{"LF"}})}))},
        // The index is 23 bytes long: a location 2 bytes before the end leaves no room for a record.
        LibraryCase{
            "ModuleLocationWithoutRoomForARecord", "bad.lib",
            Library(1, kIndexAt, Cat({Locations({kIndexAt + 21}), Names({"LM"}), Dictionary({{"LF"}})}))},
        LibraryCase{"ModuleLocationNotAModuleHeader", "bad.lib",
                    Library(1, kIndexAt, Cat({Locations({kIndexAt}), Names({"LM"}), Dictionary({{"LF"}})}))},
        LibraryCase{"MoreLocationsThanModules", "bad.lib",
                    Library(1, kIndexAt,
                            Cat({Locations({kModuleAt, kModuleAt}), Names({"LM"}), Dictionary({{"LF"}})}))},
        LibraryCase{"FewerLocationsThanModules", "bad.lib",
                    Library(2, kIndexAt,
                            Cat({Locations({kModuleAt}), Names({"LM", "X"}), Dictionary({{"LF"}, {}})}))},
        LibraryCase{
            "DictionaryNamesMoreModulesThanTheHeader", "bad.lib",
            Library(1, kIndexAt, Cat({Locations({kModuleAt}), Names({"LM"}), Dictionary({{"Q"}, {"LF"}})}))},
        LibraryCase{
            "MoreNamesThanModules", "bad.lib(LM)",
            Library(1, kIndexAt, Cat({Locations({kModuleAt}), Names({"LM", "X"}), Dictionary({{"LF"}})}))},
        LibraryCase{
            "UnknownIndexRecord", "bad.lib",
            Library(1, kIndexAt, Cat({Locations({kModuleAt}), Record(0x55, {0}), Dictionary({{"LF"}})}))},
        LibraryCase{"NoDictionary", "bad.lib",
                    Library(1, kIndexAt, Cat({Locations({kModuleAt}), Names({"LM"})}))},
        LibraryCase{"DictionaryCutShort", "bad.lib",
                    Prefix(Library(1, kIndexAt, kSoundIndex), Library(1, kIndexAt, kSoundIndex).size() - 3)},
        LibraryCase{"HeaderCutShort", "bad.lib",
                    Cat({Record(0x2C, {0x01, 0x00}), kLibraryModule, kSoundIndex})}),
    [](const ::testing::TestParamInfo<LibraryCase> &p) { return std::string(p.param.name); });

} // namespace
