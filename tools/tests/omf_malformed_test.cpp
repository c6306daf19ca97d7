// omfdump on malformed and unusual object files: each violation stops the dump with a message
// naming its file offset and exit code 1; records the format allows are accepted.
#include <gtest/gtest.h>

#include "tests/omf_test_files.h"

using namespace omftest;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

// Records of a small sound module and their offsets in a file that starts with them.
const std::string kHeader = "MODHDR name=\"M\" trn=0xFE model=0x01\n";                     // 0x00, 8 bytes
// Defines segment 1, the id that the content and fixup cases refer to. The cases below write
// offsets as numbers, so a longer name here would move every record after it: 0x08 + 15 = 0x17 is
// where the next one starts. The entry itself starts 3 bytes into the record, at 0x0B, after type
// and length.
const std::string kSegment = "SEGDEFS.W\n  id=1 type=0x00 reloc=UNIT size=4 name=\"C\"\n"; // 0x08, 15 bytes
// The one external of the module has id 0, so a fixup to external 0 is sound after this record and
// undefined without it.
const std::string kExternal = "EXTDEFS.W\n  block=2 id=0 mtype=CODE name=\"E\"\n";         // 0x17, 11 bytes
// Four data bytes, at locations 0 to 3, are the range the fixup cases test against. The record
// takes 3 + 2 + 2 + 4 + 1 = 12 bytes: type and length, wide segment id, offset, data and checksum.
const std::string kContent = "CONTENT.W seg=1 off=0 data=12000022\n";                      // 0x22, 12 bytes
// The name must equal the header's. The bytes before the checksum sum to 0x5A, so the right
// checksum is 0xA6; the BadChecksum case writes 0xA7 and gets a sum of 0x01.
const std::string kEnd = "MODEND name=\"M\" banks=0x01\n";                                 // 0x2E, 10 bytes
// Takes 8 + 15 + 11 + 12 + 10 = 56 bytes, so whatever a case appends starts at 0x38.
const std::string kSound = kHeader + kSegment + kExternal + kContent + kEnd;

struct MalformedCase {
    const char *name;
    std::string description;
    std::string message; // omfdump's message after "omfdump: m.obj: "; empty when the file is sound
};
void PrintTo(const MalformedCase &c, std::ostream *os) { *os << c.name; }

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, MessageNamesTheOffset) {
    const MalformedCase &c = GetParam();
    TempDir dir;
    // omfmake must accept even the malformed descriptions, since it writes what they say. A
    // failure here means that the description is wrong, not that omfdump missed something.
    ToolResult made = Make(dir, "m.obj", c.description);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ToolResult r = Dump(dir, "m.obj");
    if (c.message.empty()) {
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // Exit code 0 is not enough for a sound file: the dump must not carry any message of the
        // tool either.
        EXPECT_EQ(r.output.find("omfdump:"), std::string::npos) << r.output;
        return;
    }
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // The output is searched rather than compared because the records before the fault may already
    // have been dumped. The closing newline keeps a longer message with the same beginning from
    // matching.
    EXPECT_NE(r.output.find("omfdump: m.obj: " + c.message + "\n"), std::string::npos) << r.output;
}

// Sound after kSegment and kContent: it patches location 0 and refers to segment 1.
// SecondFixupRecord needs that, since a fault in its first fixup record would stop the dump before
// the second one is reached.
const std::string kFixupEntry = "  loc=0 fix=LOW ref=PART id=1 off=0\n";

// Faults of a record as a whole give the offset of its type byte; faults in its content give the
// position reached. In TruncatedRecord 5 of 10 bytes are kept: 3 for type and length, 2 of the 7
// announced. In EntryRunsPastTheContent the entry fills 0x0B to 0x16, and the tail 01 00 is then
// read as the id of another entry, whose type would be at 0x18, where the content ends. In
// BytesAfterTheFields the block byte and the name end at 0x0E, leaving the tail over.
INSTANTIATE_TEST_SUITE_P(
    Framing, Malformed,
    ::testing::Values(
        MalformedCase{"EmptyFile", "", "offset 0x000000: the file is empty"},
        MalformedCase{"HeaderCutShort", "MODHDR name=\"M\" trn=0xFE model=1 !cut=2\n",
                      "offset 0x000000: record header cut short: 2 byte(s) left in the file"},
        MalformedCase{"TruncatedRecord", kHeader + kSegment + "MODEND name=\"M\" !cut=5\n",
                      "offset 0x000017: record of type 0x04 and length 7 runs past the end of the file (2 "
                      "byte(s) left)"},
        MalformedCase{"BadChecksum",
                      kHeader + kSegment + kExternal + kContent + "MODEND name=\"M\" banks=0x01 !sum=0xA7\n",
                      "offset 0x00002E: checksum error in record of type 0x04: its bytes sum to 0x01, not 0"},
        MalformedCase{"LengthZero", kHeader + "RECORD type=0x04 !len=0\n",
                      "offset 0x000008: record of type 0x04 has length 0 (no room for its checksum)"},
        MalformedCase{"EntryRunsPastTheContent", kHeader + "SEGDEFS.W !tail=0100\n  id=1 size=4 name=\"C\"\n",
                      "offset 0x000018: field 'type' runs past the end of the record content"},
        MalformedCase{"UnknownTypeDescriptor", kHeader + "RECORD type=0x20 data=27\n" + kEnd,
                      "offset 0x00000B: unknown entry code 0x27"},
        MalformedCase{"MemberListCutShort",
                      kHeader + "TYPES\n  MEMBERS count=2\n  MEMBER off=0 tidx=4 name=\"x\"\n" + kEnd,
                      "offset 0x000013: the record ends before its MEMBER entries"},
        MalformedCase{"BytesAfterTheFields", kHeader + "SCOPE block=BEGMOD name=\"M\" !tail=00\n" + kEnd,
                      "offset 0x00000E: 1 byte(s) after the fields of the record"}),
    [](const ::testing::TestParamInfo<MalformedCase> &p) { return std::string(p.param.name); });

// Make information may stand before, between or after modules, but not inside one. NoModuleEnd is
// noticed at the end of the file, so its offset is the file size, 8 + 15 = 0x17. A fixup record
// needs a content record immediately before it: in SecondFixupRecord the content ends at 0x2E, the
// first fixup record takes 3 + 8 + 1 = 12 bytes, and the second one at 0x3A follows a fixup
// record, so it is refused although its entry is the same.
INSTANTIATE_TEST_SUITE_P(
    RecordOrder, Malformed,
    ::testing::Values(MalformedCase{"SoundModule", kSound, ""},
                      MalformedCase{"TwoModulesAndMakeInformation",
                                    "AMAKE marker=0xFF text=\"TAMSK\"\n" + kSound +
                                        "AMAKE marker=0xFF text=\"TAMSK\"\n" +
                                        "MODHDR name=\"N\" trn=0xFD model=0\nMODEND name=\"N\"\n",
                                    ""},
                      MalformedCase{"FirstRecordNotAHeader", "CONTENT.W seg=0 off=0 data=00\n",
                                    "offset 0x000000: not an object module: the first record has type 0x07"},
                      MalformedCase{"UnknownRecordType", kHeader + "RECORD type=0x55 data=00\n" + kEnd,
                                    "offset 0x000008: unknown record type 0x55"},
                      MalformedCase{"NoModuleEnd", kHeader + kSegment,
                                    "offset 0x000017: the file ends inside module \"M\" (it has no module end record)"},
                      MalformedCase{"SecondModuleHeader", kHeader + kHeader + kEnd,
                                    "offset 0x000008: module header inside module \"M\" (it has no module end record)"},
                      MalformedCase{"LibraryRecordInsideAModule", kHeader + "LIBHDR modules=1 block=0 byte=0\n" + kEnd,
                                    "offset 0x000008: library record LIBHDR inside a module"},
                      MalformedCase{"LibraryRecordOutsideALibrary", kSound + "LIBNAMES\n  name=\"M\"\n",
                                    "offset 0x000038: library record 0x28 outside a library"},
                      MalformedCase{"MakeInformationInsideAModule", kHeader + "AMAKE marker=0xFF text=\"X\"\n" + kEnd,
                                    "offset 0x000008: record AMAKE inside a module"},
                      MalformedCase{"FixupsWithoutContent",
                                    kHeader + kSegment + kExternal + "FIXUPS.W\n" + kFixupEntry + kEnd,
                                    "offset 0x000022: fixup record does not directly follow a content record"},
                      MalformedCase{"SecondFixupRecord",
                                    kHeader + kSegment + kExternal + kContent + "FIXUPS.W\n" + kFixupEntry +
                                        "FIXUPS.W\n" + kFixupEntry + kEnd,
                                    "offset 0x00003A: fixup record does not directly follow a content record"}),
    [](const ::testing::TestParamInfo<MalformedCase> &p) { return std::string(p.param.name); });

// A fault in an entry gives the offset where the entry starts, not that of the wrong byte: in
// PublicReservedByteNotZero the record is at 0x17 and its entry at 0x1A. Id 8192 is 0x2000, with
// its top two bits clear, so it fails on the limit; 0x4001 is reported for its top bits instead. A
// WORD fixup patches two bytes: at location 2 it ends with the fourth data byte, at location 3 it
// would need a fifth. Type 11 is unknown, so even location 9 passes.
INSTANTIATE_TEST_SUITE_P(
    Fields, Malformed,
    ::testing::Values(
        MalformedCase{"TranslatorBelowFD", "MODHDR name=\"M\" trn=0x12 model=0\n" + kEnd,
                      "offset 0x000000: translator id 0x12 is not that of an 8051 object module"},
        MalformedCase{"AssemblerModelByteNotZero", "MODHDR name=\"M\" trn=0xFD model=0x01\n" + kEnd,
                      "offset 0x000000: model byte 0x01 of a translator 0xFD module is not 0"},
        MalformedCase{"HeaderPaddedWithZeros", "MODHDR name=\"M\" trn=0xFE model=0x01 !tail=0000\n" + kEnd, ""},
        MalformedCase{"ModuleEndNameDiffers", kHeader + "MODEND name=\"N\"\n",
                      "offset 0x000008: module end names \"N\", the header \"M\""},
        MalformedCase{"ModuleEndLastByteNotZero", kHeader + "MODEND name=\"M\" zero=1\n",
                      "offset 0x00000B: reserved field 'zero' is 0x01, not 0"},
        MalformedCase{"PublicReservedByteNotZero",
                      kHeader + kSegment + "PUBDEFS.W\n  seg=1 mtype=CODE off=0 zero=1 name=\"P\"\n" + kEnd,
                      "offset 0x00001A: reserved field 'zero' is 0x01, not 0"},
        MalformedCase{"WidePlainDebugItems",
                      kHeader + kSegment + "DEBUG.W kind=LOCALS\n  seg=1 mtype=CODE off=0 name=\"L\"\n" + kEnd, ""},
        MalformedCase{"SegmentId8191", kHeader + "SEGDEFS.W\n  id=8191 name=\"X\"\n" + kEnd, ""},
        MalformedCase{"SegmentId8192", kHeader + "SEGDEFS.W\n  id=8192 name=\"X\"\n" + kEnd,
                      "offset 0x00000B: id 8192 in 'id' is above 8191"},
        MalformedCase{"WideIdTopBitsSet", kHeader + "SEGDEFS.W\n  id=0x4001 name=\"X\"\n" + kEnd,
                      "offset 0x00000B: id 0x4001 in 'id' has its top two bits set"},
        MalformedCase{"ContentOfAnUndefinedSegment", kHeader + "CONTENT.W seg=2 off=0 data=00\n" + kEnd,
                      "offset 0x00000B: segment id 2 in 'seg' is not defined in this module"},
        MalformedCase{"FixupOfAnUndefinedExternal",
                      kHeader + kSegment +
                          "CONTENT.W seg=1 off=0 data=120000\nFIXUPS.W\n"
                          "  loc=1 fix=WORD ref=EXTERNAL id=0 off=0\n" +
                          kEnd,
                      "offset 0x000025: external id 0 is not defined in this module"},
        MalformedCase{"ReferenceKind3",
                      kHeader + kSegment + kExternal + kContent + "FIXUPS.W\n  loc=0 fix=LOW ref=3 id=0 off=0\n" + kEnd,
                      "offset 0x000031: reference kind 3 is not 0, 1 or 2"},
        MalformedCase{"FixupPastTheContent",
                      kHeader + kSegment + kExternal + kContent +
                          "FIXUPS.W\n  loc=3 fix=WORD ref=EXTERNAL id=0 off=0\n" + kEnd,
                      "offset 0x000031: fixup at location 0x0003 patches beyond the 4 data byte(s) of its "
                      "content record"},
        MalformedCase{"FixupAtTheLastByte",
                      kHeader + kSegment + kExternal + kContent +
                          "FIXUPS.W\n  loc=2 fix=WORD ref=EXTERNAL id=0 off=0\n" + kEnd,
                      ""},
        MalformedCase{"EmptyContentAndEmptyFixups", kHeader + kSegment + "CONTENT.W seg=1 off=0\nFIXUPS.W\n" + kEnd,
                      ""},
        MalformedCase{"UnknownFixupTypeIsNotChecked",
                      kHeader + kSegment + kExternal + kContent + "FIXUPS.W\n  loc=9 fix=11 ref=EXTERNAL id=0 off=0\n" +
                          kEnd,
                      ""}),
    [](const ::testing::TestParamInfo<MalformedCase> &p) { return std::string(p.param.name); });

// Records of a small sound extended module and their offsets in a file that starts with them.
const std::string kX2Name = "X2MODNAME name=\"M\"\n";                                 // 0x00, 6 bytes
// The record has no id field: segments are numbered by their order, from 1, so this one is what
// seg=1 and ref=SEGMENT id=1 refer to.
const std::string kX2Segment = "X2SEGDEF attr=2 align=6 size=4 class=5 name=\"C\"\n"; // 0x06, 20 bytes
// Externals are numbered by order too, but from 0. With this single one defined, id 0 is valid and
// id 1 is not.
const std::string kX2External = "X2EXTDEFS\n  class=5 tidx=10 name=\"E\"\n";          // 0x1A, 10 bytes
// Again four data bytes, so location 3 is the last that a fixup can patch. The record ends at 0x24
// + 18 = 0x36.
const std::string kX2Content = "X2CONTENT obj=1 seg=1 off=0 data=12000022\n";         // 0x24, 18 bytes
// Carries no module name, so unlike MODEND it has nothing to compare with the name at the start.
const std::string kX2End = "X2MODEND\n";                                              // 5 bytes
// Left open after the content record so that a case can add a fixup record directly behind it, at
// 0x36, or leave out the module end. Its 6 + 20 + 10 + 18 bytes make 54.
const std::string kX2Head = kX2Name + kX2Segment + kX2External + kX2Content;
// One relocation item: code 16, two expressions (a segment with a value; a register operand with
// an offset and a relocation name); 30 bytes.
const std::string kX2RelocItem = "1000000002"
                                 "00001100"
                                 "01000000"
                                 "00"
                                 "05000000"
                                 "03002000"
                                 "02000000"
                                 "01000000";
// Adds the indent that makes the text an entry line; callers pass just the fields. After kX2Head
// the entry starts at 0x36 + 3 = 0x39.
std::string X2Fixup(const std::string &entry) { return "X2FIXUPS\n  " + entry + "\n"; }

// User classes are numbered from 0x80 in the order of their records, so with one defined 0x80 is
// valid and 0x81 is not. The 'before' field counts the items of the module's earlier relocation
// records: after two items the next record says 2. Relocation items start at 0x29, behind 12 bytes
// of fixed fields. RelocationItemCutShort gives 5 bytes of item header and a 4-byte kind, then
// ends at 0x32 where a field announced by the kind should follow. The top bit in LIST count=0x8001
// is a mark, leaving a count of 1.
INSTANTIATE_TEST_SUITE_P(
    Extended, Malformed,
    ::testing::Values(
        MalformedCase{"SoundModule", kX2Head + X2Fixup("loc=3 fix=9 ref=SEGMENT id=1 value=2") + kX2End, ""},
        MalformedCase{"AfterAnOmf51Module", kSound + kX2Head + kX2End, ""},
        MalformedCase{"FlagNotZeroOrOne", kX2Name + "X2SEGDEF bbit=2 name=\"C\"\n" + kX2End,
                      "offset 0x000009: flag 'bbit' is 2, not 0 or 1"},
        MalformedCase{"FixupPastTheContent", kX2Head + X2Fixup("loc=4 fix=1 ref=EXTERNAL id=0") + kX2End,
                      "offset 0x000039: fixup at location 0x0004 patches beyond the 4 data byte(s) of its "
                      "content record"},
        MalformedCase{"FixupsWithoutContent",
                      kX2Name + kX2Segment + kX2External + X2Fixup("loc=0 fix=1 ref=EXTERNAL id=0") + kX2End,
                      "offset 0x000024: fixup record does not directly follow a content record"},
        MalformedCase{"UndefinedExternal", kX2Head + X2Fixup("loc=0 fix=1 ref=EXTERNAL id=1") + kX2End,
                      "offset 0x000039: external id 1 is not defined in this module"},
        MalformedCase{"ContentOfAnUndefinedSegment", kX2Name + kX2Segment + "X2CONTENT seg=2\n" + kX2End,
                      "offset 0x00001D: segment id 2 in 'seg' is not defined in this module"},
        MalformedCase{"OverlayGroupCountDiffers",
                      kX2Name + kX2Segment + "X2OVLGROUP seg=1 name=\"X\" count=2\n  seg=1\n" + kX2End,
                      "offset 0x00001A: overlay group counts 2 partner(s) but lists 1"},
        MalformedCase{"SegmentOfAUserClass",
                      kX2Name + "X2USERCLASS class=1 name=\"XDATA_FAR\"\n" +
                          "X2SEGDEF attr=2 align=6 size=4 class=0x80 name=\"X\"\n" + kX2End,
                      ""},
        MalformedCase{"SegmentOfAnUndefinedUserClass",
                      kX2Name + "X2USERCLASS class=1 name=\"XDATA_FAR\"\n" +
                          "X2SEGDEF attr=2 align=6 size=4 class=0x81 name=\"X\"\n" + kX2End,
                      "offset 0x000016: segment class 0x81 names no user class defined before it (1 defined)"},
        MalformedCase{"UserClassOfAClassThatKeepsItsName", kX2Name + "X2USERCLASS class=2 name=\"DATA_X\"\n" + kX2End,
                      "offset 0x000006: user class of memory class 0x02, which no user class may rename"},
        MalformedCase{"UserClassNamedAfterAnotherClass", kX2Name + "X2USERCLASS class=0x10 name=\"XDATA_X\"\n" + kX2End,
                      "offset 0x000006: user class name \"XDATA_X\" is not \"XCONST_\" and a name of its own"},
        MalformedCase{"UserClassWithoutANameOfItsOwn", kX2Name + "X2USERCLASS class=5 name=\"CODE_\"\n" + kX2End,
                      "offset 0x000006: user class name \"CODE_\" is not \"CODE_\" and a name of its own"},
        MalformedCase{"ListCountWithItsMark", kX2Name + "X2TYPE\n  LIST count=0x8001\n  INDEX tidx=3\n" + kX2End, ""},
        MalformedCase{"SecondModuleName", kX2Name + kX2Name + kX2End,
                      "offset 0x000006: module name record inside module \"M\" (it has no module end record)"},
        MalformedCase{"NoModuleEnd", kX2Head,
                      "offset 0x000036: the file ends inside module \"M\" (it has no module end record)"},
        MalformedCase{"ModuleEndNotZero", kX2Name + "X2MODEND zero=1\n",
                      "offset 0x000009: reserved field 'zero' is 0x01, not 0"},
        MalformedCase{"RelocationTotals",
                      kX2Name + kX2Segment + "X2RELOCS before=0 obj=1 seg=1 !tail=" + kX2RelocItem + kX2RelocItem +
                          "\nX2RELOCS before=2 obj=1 seg=1 !tail=" + kX2RelocItem + "\n" + kX2End,
                      ""},
        MalformedCase{"RelocationTotalDiffers",
                      kX2Name + kX2Segment + "X2RELOCS before=0 obj=1 seg=1 !tail=" + kX2RelocItem +
                          "\nX2RELOCS before=0 obj=1 seg=1 !tail=" + kX2RelocItem + "\n" + kX2End,
                      "offset 0x00004B: relocation record counts 0 earlier item(s), the module has 1"},
        MalformedCase{"RelocationItemWithFourExpressions",
                      kX2Name + kX2Segment + "X2RELOCS !tail=100000000400000000\n" + kX2End,
                      "offset 0x000029: relocation item with 4 expressions (0 to 3 allowed)"},
        MalformedCase{"RelocationItemCutShort", kX2Name + kX2Segment + "X2RELOCS !tail=100000000100000100\n" + kX2End,
                      "offset 0x000032: relocation item cut short at the end of the record"}),
    [](const ::testing::TestParamInfo<MalformedCase> &p) { return std::string(p.param.name); });

// A library of one module and its offsets: header 0x00, module 0x0A to 0x1C, locations 0x1C,
// names 0x24, dictionary 0x2A to 0x31.
std::string LibraryText(const std::string &header, const std::string &locations, const std::string &names,
                        const std::string &dictionary) {
    // The module takes 8 + 10 = 18 bytes, from 0x0A to 0x1C. Each argument is whole description
    // lines ending in a newline, and an empty one leaves its record out, as NoDictionary does.
    return header + "MODHDR name=\"M\" trn=0xFD model=0\nMODEND name=\"M\"\n" + locations + names + dictionary;
}
// Says where the index starts, as block * 128 + byte: here 0 * 128 + 0x1C. This must be the offset
// of the first index record, so a change to the module's length has to be repeated here.
const std::string kLibHeader = "LIBHDR modules=1 block=0 byte=0x1C\n";
// One entry per module, pointing at its header record: 0x0A, directly after the 10 bytes of the
// library header.
const std::string kLocations = "LIBLOC\n  block=0 byte=0x0A\n";
// Names are matched to modules by position and must equal the name in the module's own header.
const std::string kNames = "LIBNAMES\n  name=\"M\"\n";
// Lists the publics of each module in turn, an empty name closing each group. The module here has
// no public records, and the sound case still passes, so "P" serves just to fill the group.
const std::string kDictionary = "LIBDICT\n  name=\"P\"\n  name=\"\"\n";

// Positions count from the start of the file: a 7-byte make record in front moves the index from
// 0x1C to 0x23 and the module from 0x0A to 0x11. Block 1, byte 0 means 1 * 128 = 0x80. Totals that
// fall short show up at the end of the file, so FewerNamesThanModules reports 0x24 + 4 + 7 = 0x2F,
// while a surplus is reported at the record that has it. A location that hits no module also gives
// the file's end, 0x31, but a differing name gives the module's own offset, 0x0A.
INSTANTIATE_TEST_SUITE_P(
    LibraryIndex, Malformed,
    ::testing::Values(
        MalformedCase{"SoundLibrary", LibraryText(kLibHeader, kLocations, kNames, kDictionary), ""},
        MalformedCase{"ExtendedNamesRecord",
                      LibraryText(kLibHeader, kLocations, "LIBXNAMES\n  name=\"M\"\n", kDictionary), ""},
        MalformedCase{"MakeInformationBeforeTheHeader",
                      "AMAKE marker=0xFF text=\"T\"\n" + LibraryText("LIBHDR modules=1 block=0 byte=0x23\n",
                                                                     "LIBLOC\n  block=0 byte=0x11\n", kNames,
                                                                     kDictionary),
                      ""},
        MalformedCase{"IndexElsewhere",
                      LibraryText("LIBHDR modules=1 block=0 byte=0x1D\n", kLocations, kNames, kDictionary),
                      "offset 0x00001C: the library index begins here, the library header says at 0x00001D"},
        MalformedCase{"IndexInBlockOne",
                      LibraryText("LIBHDR modules=1 block=1 byte=0\n", kLocations, kNames, kDictionary),
                      "offset 0x00001C: the library index begins here, the library header says at 0x000080"},
        MalformedCase{"LocationWithoutModule",
                      LibraryText(kLibHeader, "LIBLOC\n  block=0 byte=0x0B\n", kNames, kDictionary),
                      "offset 0x000031: module 0 is located at 0x00000B, where no module starts"},
        MalformedCase{"NameDiffersFromTheHeader",
                      LibraryText(kLibHeader, kLocations, "LIBNAMES\n  name=\"N\"\n", kDictionary),
                      "offset 0x00000A: module 0 is named \"N\" in the index but \"M\" in its header"},
        MalformedCase{
            "MoreLocationsThanModules",
            LibraryText(kLibHeader, "LIBLOC\n  block=0 byte=0x0A\n  block=0 byte=0x0A\n", kNames, kDictionary),
            "offset 0x00001C: more module locations than the library's 1 module(s)"},
        MalformedCase{"FewerNamesThanModules", LibraryText(kLibHeader, kLocations, "LIBNAMES\n", kDictionary),
                      "offset 0x00002F: the index names 0 of 1 module(s)"},
        MalformedCase{"MoreDictionaryGroupsThanModules",
                      LibraryText(kLibHeader, kLocations, kNames, "LIBDICT\n  name=\"\"\n  name=\"\"\n"),
                      "offset 0x00002A: the dictionary has more module groups than the library's 1 module(s)"},
        MalformedCase{"DictionaryWithoutItsEnd", LibraryText(kLibHeader, kLocations, kNames, "LIBDICT\n  name=\"P\"\n"),
                      "offset 0x000030: the dictionary covers 0 of 1 module(s)"},
        MalformedCase{"NoDictionary", LibraryText(kLibHeader, kLocations, kNames, ""),
                      "offset 0x00002A: the library has no dictionary"},
        MalformedCase{"IndexRecordAfterTheDictionary",
                      LibraryText(kLibHeader, kLocations, kNames, kDictionary) + kNames,
                      "offset 0x000031: library index record after the dictionary"},
        MalformedCase{"LibraryHeaderAfterAModule", kSound + kLibHeader,
                      "offset 0x000038: library header not at the start of the file"}),
    [](const ::testing::TestParamInfo<MalformedCase> &p) { return std::string(p.param.name); });

} // namespace
