// Fixups end to end: a module with one content record and one fixup against an external whose
// value another module defines as an absolute number; fennic links them, srec_cat reads the
// absolute module back, and the patched bytes are compared with bytes worked out by hand. Values
// that do not fit their field are error 121 naming the module, the segment and the offset, but for
// a PDATA address beyond an overflowing PDATA page, which warning 18 reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "absolute_image.h"
#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

struct FixupCase {
    const char *name;
    unsigned at;         // absolute address of the content
    const char *data;    // content bytes as written by the translator
    const char *fix;     // fixup type
    unsigned loc;        // patched byte's index in the content
    unsigned off;        // the fixup's offset
    const char *mtype;   // memory type of the external T
    unsigned value;      // T's value
    const char *control; // an extra control, or ""
    const char *patched; // the content after the link; nullptr: error 121
};
void PrintTo(const FixupCase &c, std::ostream *os) { *os << c.name; }

std::string Hex(unsigned v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

std::string Referring(const FixupCase &c) {
    size_t size = std::string(c.data).size() / 2;
    return "MODHDR name=\"M\" trn=0xFD\n"
           "SEGDEFS\n  id=0 type=0x00 reloc=ABS base=" +
           Hex(c.at) + " size=" + std::to_string(size) +
           " name=\"\"\n"
           "EXTDEFS\n  block=0 id=0 mtype=" +
           c.mtype + " name=\"T\"\nCONTENT seg=0 off=" + Hex(c.at) + " data=" + c.data +
           "\nFIXUPS\n  loc=" + Hex(c.loc) + " fix=" + c.fix + " ref=EXTERNAL id=0 off=" + Hex(c.off) +
           "\nMODEND name=\"M\"\n";
}
std::string Defining(const FixupCase &c) {
    return std::string("MODHDR name=\"N\" trn=0xFD\nPUBDEFS\n  seg=0 mtype=") + c.mtype + " off=" + Hex(c.value) +
           " name=\"T\"\nMODEND name=\"N\"\n";
}

void Make(const TempDir &dir, const std::string &name, const std::string &text) {
    dir.Write(name + ".desc", text);
    ToolResult r = RunTool(ToolRun{OMFMAKE_PATH, {name + ".desc", name}, "", dir.path(), {}, {}});
    ASSERT_EQ(r.exitCode, 0) << r.output << text;
}

class FixupKind : public ::testing::TestWithParam<FixupCase> {};

TEST_P(FixupKind, PatchedBytesOrImproperFixup) {
    const FixupCase &c = GetParam();
    TempDir dir, tmp;
    Make(dir, "m.obj", Referring(c));
    Make(dir, "n.obj", Defining(c));
    if (HasFatalFailure()) return;
    std::vector<std::string> args{"m.obj,n.obj", "TO", "prog", "NODEFAULTLIBRARY"};
    if (*c.control) args.push_back(c.control);
    ToolResult r = RunTool(ToolRun{FENNIC_PATH, args, "", dir.path(), {{"TAMSKTMP", tmp.path()}}, {}});
    if (!c.patched) {
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      "\n*** ERROR L121: IMPROPER FIXUP\n    MODULE:  m.obj (M)\n    SEGMENT: ABSOLUTE\n"
                      "    OFFSET:  %04XH\n",
                      c.at + c.loc);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(expected), std::string::npos) << r.output;
        EXPECT_EQ(dir.Read("prog"), "") << "a module with errors is not kept";
        return;
    }
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ToolResult hex = absimage::ToHex(dir.path(), "prog");
    ASSERT_EQ(hex.exitCode, 0) << hex.output;
    bool ok;
    absimage::Image image = absimage::ParseIntelHex(dir.Read("prog.hex"), ok);
    ASSERT_TRUE(ok) << dir.Read("prog.hex");
    std::string patched = c.patched;
    EXPECT_EQ(absimage::BytesAt(image, c.at, patched.size() / 2), patched);
    EXPECT_EQ(image.size(), patched.size() / 2) << "only the content's bytes";
}

// X is the patched byte's address (content address + loc), V the external's value + offset.
INSTANTIATE_TEST_SUITE_P(
    Types, FixupKind,
    ::testing::Values(
        FixupCase{"LowByte", 0x100, "7400", "LOW", 1, 0x0001, "CODE", 0x1234, "", "7435"},
        FixupCase{"HighByte", 0x100, "7400", "HIGH", 1, 0x0100, "CODE", 0x1234, "", "7413"},
        FixupCase{"WordHighByteFirst", 0x100, "120000", "WORD", 1, 0, "CODE", 0x1234, "", "121234"},
        FixupCase{"DataByte", 0x100, "E500", "BYTE", 1, 0, "DATA", 0x30, "", "E530"},
        FixupCase{"DataByteAbove0FFH", 0x100, "E500", "BYTE", 1, 0, "DATA", 0x130, "", nullptr},
        // R = V - X, which must reach -128..127.
        FixupCase{"RelativeFarthestForward", 0x100, "00", "REL", 0, 0, "CODE", 0x17F, "", "7F"},
        FixupCase{"RelativeOneTooFarForward", 0x100, "00", "REL", 0, 0, "CODE", 0x180, "", nullptr},
        FixupCase{"RelativeFarthestBack", 0x100, "00", "REL", 0, 0, "CODE", 0x080, "", "80"},
        FixupCase{"RelativeOneTooFarBack", 0x100, "00", "REL", 0, 0, "CODE", 0x07F, "", nullptr},
        FixupCase{"RelativeWord", 0x100, "0000", "RELWORD", 0, 0, "CODE", 0x050, "", "FF50"},
        // AJMP/ACALL: address bits 8-10 go to the opcode's top bits; the 2 KB block is the one of
        // the next instruction (X + 2).
        FixupCase{"InBlockSameBlock", 0x7FC, "0100", "INBLOCK", 0, 0, "CODE", 0x700, "", "E100"},
        FixupCase{"InBlockOtherBlock", 0x7FC, "0100", "INBLOCK", 0, 0, "CODE", 0x812, "", nullptr},
        FixupCase{"InBlockNextInstructionInNextBlock", 0x7FE, "1100", "INBLOCK", 0, 0, "CODE", 0x812, "", "1112"},
        FixupCase{"BitAddress", 0x100, "D200", "BIT", 1, 0, "BIT", 0x21, "", "D221"},
        FixupCase{"BitAddressAbove0FFH", 0x100, "D200", "BIT", 1, 0, "DATA", 0x100, "", nullptr},
        // A byte of the bit area (20H-2FH) or a register at a multiple of 8 made a bit address.
        FixupCase{"ConvertedBitArea", 0x100, "D200", "CONVBIT", 1, 3, "DATA", 0x21, "", "D20B"},
        FixupCase{"ConvertedBitRegister", 0x100, "D200", "CONVBIT", 1, 2, "DATA", 0x88, "", "D28A"},
        FixupCase{"ConvertedBitNotBitAddressable", 0x100, "D200", "CONVBIT", 1, 0, "DATA", 0x30, "", nullptr},
        FixupCase{"SixBitKeepsTopBits", 0x100, "C5", "SIX", 0, 0, "5", 0x12, "", "D2"},
        FixupCase{"SixBitTooLarge", 0x100, "C5", "SIX", 0, 0, "5", 0x40, "", nullptr},
        FixupCase{"NegatedSixBit", 0x100, "C0", "NEGSIX", 0, 0, "5", 0x01, "", "FF"},
        FixupCase{"TypeAboveTenChangesNothing", 0x100, "AB", "11", 0, 0, "CODE", 0x1234, "", "AB"},
        // A PDATA address: with PDATA its high byte must be the page's; without, it must be a byte.
        FixupCase{"PdataInItsPage", 0x100, "7800", "BYTE", 1, 0, "XDATA", 0x234, "PDATA(200H)", "7834"},
        FixupCase{"PdataInAnotherPage", 0x100, "7800", "BYTE", 1, 0, "XDATA", 0x334, "PDATA(200H)", nullptr},
        FixupCase{"PdataWithoutThePdataControl", 0x100, "7800", "BYTE", 1, 0, "XDATA", 0x234, "", nullptr},
        // A fixup must lie inside its content record.
        FixupCase{"WordRunsPastTheContent", 0x100, "12", "WORD", 0, 0, "CODE", 0x1234, "", nullptr},
        FixupCase{"LocationBeyondTheContent", 0x100, "00", "LOW", 5, 0, "CODE", 0x1234, "", nullptr}),
    [](const ::testing::TestParamInfo<FixupCase> &p) { return std::string(p.param.name); });

// An external nobody defines: warning 1 for the module, warning 2 for the reference, and the
// bytes stay as the translator wrote them.
TEST(FixupReference, UnresolvedExternalKeepsTheBytes) {
    FixupCase c{"", 0x100, "12ABCD", "WORD", 1, 0, "CODE", 0, "", nullptr};
    TempDir dir, tmp;
    Make(dir, "m.obj", Referring(c));
    if (HasFatalFailure()) return;
    ToolResult r = RunTool(ToolRun{
        FENNIC_PATH, {"m.obj", "TO", "prog", "NODEFAULTLIBRARY"}, "", dir.path(), {{"TAMSKTMP", tmp.path()}}, {}});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("\n*** WARNING L1: UNRESOLVED EXTERNAL SYMBOL\n    SYMBOL:  T\n    MODULE:  m.obj (M)\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("\n*** WARNING L2: REFERENCE MADE TO UNRESOLVED EXTERNAL\n    SYMBOL:  T\n"
                            "    MODULE:  m.obj (M)\n    ADDRESS: 0101H\n"),
              std::string::npos)
        << r.output;
    ASSERT_EQ(absimage::ToHex(dir.path(), "prog").exitCode, 0);
    bool ok;
    absimage::Image image = absimage::ParseIntelHex(dir.Read("prog.hex"), ok);
    EXPECT_EQ(absimage::BytesAt(image, 0x100, 3), "12ABCD");
}

// A PDATA page that overflows: the reentrant stack's 80H bytes at the top of page 0 and a PDATA
// segment of 90H bytes, which goes to 0100H. Warning 18 names the segment, the page, the 10H bytes
// the page is over and what it holds; the byte fixup that addresses the segment (MOV R0,#?PD?M)
// follows from it and gives no error 121 of its own.
TEST(FixupReference, PdataPageOverflowIsOneMessage) {
    TempDir dir, tmp;
    Make(dir, "m.obj",
         "MODHDR name=\"M\" trn=0xFD\n"
         "SEGDEFS\n  id=0 type=0x00 reloc=ABS base=0x0100 size=2 name=\"\"\n"
         "  id=1 type=0x01 reloc=INPAGE size=0x90 name=\"?PD?M\"\n"
         "CONTENT seg=0 off=0x0100 data=7800\n"
         "FIXUPS\n  loc=0x0001 fix=BYTE ref=SEGMENT id=1 off=0x0000\nMODEND name=\"M\"\n");
    Make(dir, "s.obj",
         "MODHDR name=\"S\" trn=0xFD\n"
         "SEGDEFS\n  id=0 type=0x01 reloc=ABS base=0x0080 size=0x80 name=\"?PD?PBPSTACK\"\n"
         "MODEND name=\"S\"\n");
    if (HasFatalFailure()) return;
    ToolResult r = RunTool(ToolRun{FENNIC_PATH,
                                   {"s.obj,m.obj", "TO", "prog", "NODEFAULTLIBRARY"},
                                   "",
                                   dir.path(),
                                   {{"TAMSKTMP", tmp.path()}},
                                   {}});
    // The page's overflow ends the run as an error would: no absolute module that cannot run.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()) / "prog")) << r.output;
    EXPECT_NE(r.output.find("\n*** WARNING L18: SEGMENT DOES NOT FIT IN PDATA PAGE\n    SPACE:   XDATA   \n"
                            "    SEGMENT: ?PD?M\n    LENGTH:  0090H\n    PAGE:    0000H-00FFH, OVER BY 0010H BYTES\n"
                            "    HOLDS:   ?PD?PBPSTACK 0080H (PBPSTACKSIZE IN LIB/PBPSTACK.A51), ?PD?M 0090H\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("L121"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 WARNING(S),  0 ERROR(S)"), std::string::npos) << r.output;
}

} // namespace
