// Segment placement: addresses by memory class, the locating controls' addresses, orders and
// ranges, absolute segments (`_at_` objects among them), and the overlap and overflow messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "placement/placement.h"
#include "tables/core_tables.h"
#include "tests/linker_test_support.h"

namespace {

// Checks where the linker places segments, using one test body and a table of cases. A case
// supplies control text, segments and expected message texts; the body parses the controls,
// defines the segments, runs the three placement steps and then reads the results back from the
// segment table and the message queue. Segments are looked up by name afterwards, so the names
// within a case must differ. The order in which a case lists its segments is itself input, since
// placement may depend on it.
struct SegmentSpec {
    const char *name;
    // The space sets the limits. Even with RAMSIZE(256) a DATA segment cannot pass byte 7FH: 50H +
    // 40H = 90H bytes overflow. An IDATA segment can go to 80H and above, but only with that
    // control.
    uint8_t space;
    // How the address may be chosen. INPAGE must not cross a 256-byte page: 80H bytes at 1F90H
    // would end at 200FH, so the segment moves to 2000H. INBLOCK does the same for 2048-byte
    // blocks: 10H bytes at 7F8H would cross 800H and go there. PAGE starts on a page boundary, so
    // code after 13H bytes begins at 100H.
    uint8_t relocation;
    // In bytes, but in bits for the BIT space. It also decides the order of placement: 30, 20 and
    // 10 bytes go to 0, 30 and 50 although listed otherwise, while NOSORTSIZE keeps the listed
    // order.
    uint16_t length;
    // ABS segments have an address here. So does one BITADDR case, which makes it absolute too and
    // draws warning 3 for lying outside the bit area.
    int base;     // lt::kRelocatable, or the absolute segment's address
    int expected; // the address placement gives (a bit number for BIT), or -1: made erroneous
};

struct PlacementCase {
    // Also becomes the test's name, where GoogleTest accepts only letters, digits and underscores
    // and wants each name to be unique.
    const char *name;
    // Appended to the command line after the input file; empty for the default memory layout.
    const char *controls;
    std::vector<SegmentSpec> segments;
    std::vector<std::string> messages; // texts the queued messages contain
};
// GoogleTest finds this overload by the argument's type and uses it to show the case in its
// reports; without it the parameter would be printed as raw bytes.
void PrintTo(const PlacementCase &c, std::ostream *os) { *os << c.name; }

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// Each segment comes from a module of its own, in the order listed.
TEST_P(Placement, AddressesAndMessages) {
    const PlacementCase &c = GetParam();
    // A.OBJ only gives the command line its input file; the segments come from the calls below.
    // Parsing comes first so that the controls are known before segments are defined.
    ASSERT_EQ(lt::Parse(std::string("A.OBJ ") + c.controls), 0);
    // The listed order becomes the definition order, on which the NOSORTSIZE case relies. Any
    // nonzero result ends the test, because the addresses would then mean nothing.
    for (const SegmentSpec &s : c.segments)
        ASSERT_EQ(lt::DefineModuleSegment(s.name, s.space, s.relocation, s.length, s.base), 0);
    // Overflow and overlap are expected as queued messages, not as fatal errors, so this must give
    // 0 even for the cases in which a segment cannot be placed.
    ASSERT_EQ(lt::FatalOf([] {
                  RemovePatternSegments();
                  LocateSegments();
                  // Comes last because an overlap can be judged only when the addresses are final.
                  CheckMemoryOverlaps();
              }),
              0);
    for (const SegmentSpec &s : c.segments) {
        const SegmentRec *seg = FindSegment(s.name, std::strlen(s.name));
        ASSERT_NE(seg, nullptr) << s.name;
        // For a segment that could not be placed only the erroneous class is checked; its base is
        // not looked at.
        if (s.expected < 0) {
            EXPECT_EQ(seg->ClassNumber(), kClassErroneous) << s.name;
        } else {
            // Checked apart from the address, since an erroneous segment might happen to hold the
            // expected base. Overlapping absolute segments keep both their class and their address
            // and are only reported.
            EXPECT_NE(seg->ClassNumber(), kClassErroneous) << s.name;
            EXPECT_EQ(seg->base, s.expected) << s.name;
        }
    }
    std::string messages = lt::QueuedMessages();
    // Matching by substring lets a case quote just the header or the detail lines too. Further
    // messages beside the listed ones do not fail the case.
    for (const std::string &m : c.messages) EXPECT_NE(messages.find(m), std::string::npos) << m << " in\n" << messages;
    // A case that lists no message demands an empty queue, so an unexpected warning makes it fail.
    if (c.messages.empty()) {
        EXPECT_EQ(messages, "");
    }
}

using namespace lt::spaces;

// Some results worked out. Two bit-addressable bytes at 20H use bits 0 to 15, so the 5-bit segment
// gets bit 16 and the 3-bit one 21. The stack goes above the highest byte used, 20H, and so to
// 21H, although room is free at 17H. Below the object at 1000H, 1800H bytes do not fit, so BIG
// goes to 1002H and SMALL takes 0. In the first PDATA overflow, 80H + 90H = 110H, 10H over a page.
// CODE(?PR?B(1000H), ?PR?A) puts ?PR?A right behind ?PR?B, at 1010H.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        // DATA, IDATA and BIT.
        PlacementCase{"DataLargestFirst",
                      "",
                      {{"D10", DATA, UNIT, 10, lt::kRelocatable, 50},
                       {"D30", DATA, UNIT, 30, lt::kRelocatable, 0},
                       {"D20", DATA, UNIT, 20, lt::kRelocatable, 30}},
                      {}},
        PlacementCase{"DataInListOrderWithNoSortSize",
                      "NOSORTSIZE",
                      {{"D10", DATA, UNIT, 10, lt::kRelocatable, 0},
                       {"D30", DATA, UNIT, 30, lt::kRelocatable, 10},
                       {"D20", DATA, UNIT, 20, lt::kRelocatable, 40}},
                      {}},
        PlacementCase{"RegisterBankThenData",
                      "",
                      {{"\"REG BANK 0\"", DATA, ABS, 8, 0, 0}, {"D", DATA, UNIT, 4, lt::kRelocatable, 8}},
                      {}},
        PlacementCase{"DataStartControl", "DATA(30H)", {{"D", DATA, UNIT, 4, lt::kRelocatable, 0x30}}, {}},
        PlacementCase{"DataPastByte80EvenWithRamSize256",
                      "RAMSIZE(256)",
                      {{"D1", DATA, UNIT, 0x50, lt::kRelocatable, 0}, {"D2", DATA, UNIT, 0x40, lt::kRelocatable, -1}},
                      {"L107: ADDRESS SPACE OVERFLOW"}},
        PlacementCase{"IdataAbove80WithRamSize256",
                      "RAMSIZE(256)",
                      {{"D", DATA, UNIT, 0x80, lt::kRelocatable, 0}, {"I", IDATA, UNIT, 0x40, lt::kRelocatable, 0x80}},
                      {}},
        PlacementCase{"IdataAbove80WithRamSize128",
                      "",
                      {{"D", DATA, UNIT, 0x80, lt::kRelocatable, 0}, {"I", IDATA, UNIT, 0x40, lt::kRelocatable, -1}},
                      {"L107: ADDRESS SPACE OVERFLOW"}},
        PlacementCase{"BitAddressableInTheBitArea",
                      "",
                      {{"D", DATA, UNIT, 4, lt::kRelocatable, 0}, {"BA", DATA, BITADDR, 16, lt::kRelocatable, 0x20}},
                      {}},
        PlacementCase{"BitAddressableOf17Bytes",
                      "",
                      {{"BA", DATA, BITADDR, 17, lt::kRelocatable, -1}},
                      {"L117: BIT ADDRESSABLE SEGMENT IS GREATER THAN 16 BYTES"}},
        PlacementCase{"BitsLargestFirstAboveBitAddressableData",
                      "",
                      {{"B3", BIT, UNIT, 3, lt::kRelocatable, 21},
                       {"B5", BIT, UNIT, 5, lt::kRelocatable, 16},
                       {"BA", DATA, BITADDR, 2, lt::kRelocatable, 0x20}},
                      {}},
        PlacementCase{"StackAboveEverything",
                      "",
                      {{"?STACK", IDATA, UNIT, 1, lt::kRelocatable, 0x21},
                       {"D", DATA, UNIT, 0x10, lt::kRelocatable, 0},
                       {"BA", DATA, BITADDR, 1, lt::kRelocatable, 0x20},
                       {"I", IDATA, UNIT, 0x07, lt::kRelocatable, 0x10}},
                      {}},
        PlacementCase{
            "DataControlAddressAndOrder",
            "DATA(?DT?B(30H), ?DT?A)",
            {{"?DT?A", DATA, UNIT, 2, lt::kRelocatable, 0x34}, {"?DT?B", DATA, UNIT, 4, lt::kRelocatable, 0x30}},
            {}},
        PlacementCase{"PrecedeBeforeOtherData",
                      "PRECEDE(?DT?P)",
                      {{"D", DATA, UNIT, 0x10, lt::kRelocatable, 2}, {"?DT?P", DATA, UNIT, 2, lt::kRelocatable, 0}},
                      {}},
        PlacementCase{"AbsoluteDataOverlap",
                      "",
                      {{"A1", DATA, ABS, 8, 0x30, 0x30}, {"A2", DATA, ABS, 8, 0x34, 0x34}},
                      {"L4: DATA SPACE MEMORY OVERLAP\n    FROM:    0034H\n    TO:      0037H\n"}},
        PlacementCase{"AbsoluteBitAddressableOutsideTheBitArea",
                      "",
                      {{"A", DATA, BITADDR, 1, 0x10, 0x10}},
                      {"L3: ASSIGNED ADDRESS NOT COMPATIBLE WITH ALIGNMENT"}},
        PlacementCase{"AbsoluteIdataPastByteFF",
                      "RAMSIZE(256)",
                      {{"A", IDATA, ABS, 0x20, 0xF0, -1}},
                      {"L114: SEGMENT DOES NOT FIT"}},
        // XDATA.
        PlacementCase{
            "InpageMovesToTheNextPage",
            "",
            {{"X", XDATA, UNIT, 0x1F90, lt::kRelocatable, 0}, {"XP", XDATA, INPAGE, 0x80, lt::kRelocatable, 0x2000}},
            {}},
        PlacementCase{"AtObjectsAndFirstFit",
                      "",
                      {{"?XD?MAIN?_AT_", XDATA, ABS, 2, 0x1000, 0x1000},
                       {"BIG", XDATA, UNIT, 0x1800, lt::kRelocatable, 0x1002},
                       {"SMALL", XDATA, UNIT, 0x10, lt::kRelocatable, 0}},
                      {}},
        PlacementCase{
            "XdataRange",
            "XDATA(4000H-7FFFH)",
            {{"X", XDATA, UNIT, 0x100, lt::kRelocatable, 0x4000}, {"Y", XDATA, UNIT, 0x4001, lt::kRelocatable, -1}},
            {"L107: ADDRESS SPACE OVERFLOW"}},
        PlacementCase{
            "PdataInItsPage",
            "PDATA(8000H)",
            {{"?PD?A", XDATA, INPAGE, 0x20, lt::kRelocatable, 0x8000}, {"X", XDATA, UNIT, 0x10, lt::kRelocatable, 0}},
            {}},
        // The page's segments are 10H bytes over its 256: the one pushed out of it gets warning
        // 18 with the page and what it holds (the reentrant stack with where its size is set).
        PlacementCase{
            "PdataPageOverflow",
            "",
            {{"?PD?PBPSTACK", XDATA, ABS, 0x80, 0x80, 0x80}, {"?PD?A", XDATA, INPAGE, 0x90, lt::kRelocatable, 0x100}},
            {"L18: SEGMENT DOES NOT FIT IN PDATA PAGE\n    SPACE:   XDATA   \n    SEGMENT: ?PD?A\n"
             "    LENGTH:  0090H\n    PAGE:    0000H-00FFH, OVER BY 0010H BYTES\n"
             "    HOLDS:   ?PD?PBPSTACK 0080H (PBPSTACKSIZE IN LIB/PBPSTACK.A51), ?PD?A 0090H\n"}},
        // Two segments of 0C0H and 60H bytes, 20H over the page in all, in the PDATA page of the
        // PDATA control: the second, which an in-page segment cannot start at 0C0H, goes to 0300H.
        PlacementCase{"PdataPageOverflowWithThePdataControl",
                      "PDATA(200H)",
                      {{"?PD?A", XDATA, INPAGE, 0xC0, lt::kRelocatable, 0x200},
                       {"?PD?B", XDATA, INPAGE, 0x60, lt::kRelocatable, 0x300}},
                      {"L18: SEGMENT DOES NOT FIT IN PDATA PAGE\n    SPACE:   XDATA   \n    SEGMENT: ?PD?B\n"
                       "    LENGTH:  0060H\n    PAGE:    0200H-02FFH, OVER BY 0020H BYTES\n"
                       "    HOLDS:   ?PD?A 00C0H, ?PD?B 0060H\n"}},
        PlacementCase{"InpageLongerThanAPage",
                      "",
                      {{"?PD?A", XDATA, INPAGE, 0x101, lt::kRelocatable, -1}},
                      {"L115: INPAGE SEGMENT IS GREATER THAN 256 BYTES"}},
        PlacementCase{"AbsoluteXdataOverlap",
                      "",
                      {{"A1", XDATA, ABS, 0x10, 0x100, 0x100}, {"A2", XDATA, ABS, 0x10, 0x108, 0x108}},
                      {"L6: XDATA SPACE MEMORY OVERLAP\n    FROM:    0108H\n    TO:      010FH\n"}},
        // CODE.
        PlacementCase{"CodeAboveTheResetVector",
                      "",
                      {{"?C_STARTUP_VECTOR", CODE, ABS, 3, 0, 0}, {"C", CODE, UNIT, 0x10, lt::kRelocatable, 3}},
                      {}},
        PlacementCase{"InblockMovesToTheNextBlock",
                      "",
                      {{"A", CODE, ABS, 0x7F8, 0, 0}, {"C", CODE, INBLOCK, 0x10, lt::kRelocatable, 0x800}},
                      {}},
        PlacementCase{"PageAlignedCode",
                      "",
                      {{"A", CODE, ABS, 0x13, 0, 0}, {"C", CODE, PAGE, 0x10, lt::kRelocatable, 0x100}},
                      {}},
        PlacementCase{"CodeControlAddressAndOrder",
                      "CODE(?PR?B(1000H), ?PR?A)",
                      {{"?PR?A", CODE, UNIT, 0x20, lt::kRelocatable, 0x1010},
                       {"?PR?B", CODE, UNIT, 0x10, lt::kRelocatable, 0x1000},
                       {"C", CODE, UNIT, 0x40, lt::kRelocatable, 0}},
                      {}},
        PlacementCase{"CodeRange", "CODE(2000H-3FFFH)", {{"C", CODE, UNIT, 0x100, lt::kRelocatable, 0x2000}}, {}},
        PlacementCase{"CodeSpaceOverflow",
                      "",
                      {{"C1", CODE, UNIT, 0x8000, lt::kRelocatable, 0},
                       {"C2", CODE, UNIT, 0x8000, lt::kRelocatable, 0x8000},
                       {"C3", CODE, UNIT, 0x10, lt::kRelocatable, -1}},
                      {"L107: ADDRESS SPACE OVERFLOW"}},
        PlacementCase{"AbsoluteCodeOverlap",
                      "",
                      {{"A1", CODE, ABS, 0x10, 0, 0}, {"A2", CODE, ABS, 0x10, 8, 8}},
                      {"L5: CODE SPACE MEMORY OVERLAP\n    FROM:    0008H\n    TO:      000FH\n"}},
        PlacementCase{"SegmentNamedByControlNeverDefined",
                      "CODE(?PR?NONE)",
                      {},
                      {"L110: CANNOT FIND SEGMENT\n    SEGMENT: ?PR?NONE\n"}},
        PlacementCase{"WildcardWithoutMatch",
                      "CODE(?PR?Z*)",
                      {},
                      {"L130: NO MATCHING SEGMENT FOR WILDCARD SEGMENT NAME\n    SEGMENT: ?PR?Z*\n"}},
        PlacementCase{"WildcardWithAddress",
                      "CODE(?PR?W*(4000H))",
                      {{"?PR?W1", CODE, UNIT, 0x10, lt::kRelocatable, 0x4000}},
                      {}}),
    [](const ::testing::TestParamInfo<PlacementCase> &p) { return std::string(p.param.name); });

} // namespace
