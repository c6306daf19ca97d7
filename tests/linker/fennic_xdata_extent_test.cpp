// The XDATA span that the start-up clears: a module refers to ?C?XDATASTART and ?C?XDATALEN (a
// word each, patched by fixups), other modules define XDATA and PDATA segments; fennic gives the
// two names the lowest address and the length to the end of the highest relocatable XDATA or PDATA
// segment it placed, leaving out absolute segments; srec_cat reads the patched words back. The
// expected spans follow from the placement rules by hand (largest first, first fit from the
// bottom of the XDATA range, PDATA first from the PDATA address).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "absolute_image.h"
#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

// MOV DPTR,#?C?XDATASTART and MOV DPTR,#?C?XDATALEN at code address 0.
const std::string kReferring = "MODHDR name=\"S\" trn=0xFD\n"
                               "SEGDEFS\n  id=0 type=0x00 reloc=ABS base=0 size=6 name=\"\"\n"
                               "EXTDEFS\n  block=0 id=0 mtype=5 name=\"?C?XDATASTART\"\n"
                               "  block=0 id=1 mtype=5 name=\"?C?XDATALEN\"\n"
                               "CONTENT seg=0 off=0 data=900000900000\n"
                               "FIXUPS\n  loc=1 fix=WORD ref=EXTERNAL id=0 off=0\n"
                               "  loc=4 fix=WORD ref=EXTERNAL id=1 off=0\nMODEND name=\"S\"\n";

struct ExtentCase {
    const char *name;
    std::string segments; // SEGDEFS entries of the module V (its segments, XDATA type 1)
    std::string publics;  // PUBDEFS entries of V, or ""
    std::vector<std::string> controls;
    const char *words; // the two patched words
};
void PrintTo(const ExtentCase &c, std::ostream *os) { *os << c.name; }

class XdataExtent : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(XdataExtent, SpanOfThePlacedSegments) {
    const ExtentCase &c = GetParam();
    TempDir dir, tmp;
    std::string variables = "MODHDR name=\"V\" trn=0xFD\n";
    if (!c.segments.empty()) variables += "SEGDEFS\n" + c.segments;
    if (!c.publics.empty()) variables += "PUBDEFS\n" + c.publics;
    variables += "MODEND name=\"V\"\n";
    for (const auto &[name, text] : {std::pair{"s.obj", kReferring}, std::pair{"v.obj", variables}}) {
        dir.Write(std::string(name) + ".desc", text);
        ToolResult made = RunTool(ToolRun{OMFMAKE_PATH, {std::string(name) + ".desc", name}, "", dir.path(), {}, {}});
        ASSERT_EQ(made.exitCode, 0) << made.output << text;
    }
    std::vector<std::string> args{"s.obj,v.obj", "TO", "prog", "NODEFAULTLIBRARY"};
    args.insert(args.end(), c.controls.begin(), c.controls.end());
    ToolResult r = RunTool(ToolRun{FENNIC_PATH, args, "", dir.path(), {{"TAMSKTMP", tmp.path()}}, {}});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(absimage::ToHex(dir.path(), "prog").exitCode, 0);
    bool ok;
    absimage::Image image = absimage::ParseIntelHex(dir.Read("prog.hex"), ok);
    ASSERT_TRUE(ok);
    const std::string words = c.words;
    EXPECT_EQ(absimage::BytesAt(image, 1, 2) + absimage::BytesAt(image, 4, 2), words);
}

INSTANTIATE_TEST_SUITE_P(
    Placed, XdataExtent,
    ::testing::Values(
        ExtentCase{"NoXdata", "", "", {}, "00000000"},
        // 30 bytes at 0, then 10 at 1EH: 0 and 28H.
        ExtentCase{"LargestFirstFromZero",
                   "  id=1 type=0x01 reloc=UNIT size=10 name=\"?XD?A\"\n"
                   "  id=2 type=0x01 reloc=UNIT size=30 name=\"?XD?B\"\n",
                   "",
                   {},
                   "00000028"},
        // The absolute segment at 1000H (a peripheral, say) is not cleared.
        ExtentCase{"AbsoluteLeftOut",
                   "  id=1 type=0x01 reloc=UNIT size=10 name=\"?XD?A\"\n"
                   "  id=0 type=0x01 reloc=ABS base=0x1000 size=4 name=\"\"\n",
                   "",
                   {},
                   "0000000A"},
        // With an XDATA range the variables start at its low end.
        ExtentCase{"XdataRange",
                   "  id=1 type=0x01 reloc=UNIT size=10 name=\"?XD?A\"\n",
                   "",
                   {"XDATA(2000H-2FFFH)"},
                   "2000000A"},
        // PDATA (an in-page "?PD?" segment) from its page's start, the XDATA variables behind it.
        ExtentCase{"PdataAndXdata",
                   "  id=1 type=0x01 reloc=INPAGE size=16 name=\"?PD?P\"\n"
                   "  id=2 type=0x01 reloc=UNIT size=10 name=\"?XD?A\"\n",
                   "",
                   {"PDATA(100H)", "XDATA(100H)"},
                   "0100001A"},
        // A module that defines the names itself keeps its values.
        ExtentCase{
            "DefinedByAModule",
            "  id=1 type=0x01 reloc=UNIT size=10 name=\"?XD?A\"\n",
            "  seg=0 mtype=5 off=0x4000 name=\"?C?XDATASTART\"\n  seg=0 mtype=5 off=0x0100 name=\"?C?XDATALEN\"\n",
            {},
            "40000100"}));

} // namespace
