// Pass 2 behaviours beyond single fixups: zero fill of the start-code interrupt block's gaps, only
// the first fixup record after a content record counting, debug-only records left out without the
// debug controls while browse records stay, and the errors of erroneous segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "absolute_image.h"
#include "tool_runner.h"

using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

const std::string kPrograms = PROGRAM_FIXTURES;

class Pass2 : public ::testing::Test {
  protected:
    void Make(const std::string &name, const std::string &folder = kPrograms) {
        dir_.Write(name + ".desc", ReadFile(folder + "/" + name + ".desc"));
        ToolResult r = RunTool(ToolRun{OMFMAKE_PATH, {name + ".desc", name + ".obj"}, "", dir_.path(), {}, {}});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    ToolResult Link(const std::string &inputs, std::vector<std::string> controls) {
        std::vector<std::string> args{inputs, "TO", "prog", "NODEFAULTLIBRARY", "NOOVERLAY"};
        args.insert(args.end(), controls.begin(), controls.end());
        return RunTool(ToolRun{FENNIC_PATH, args, "", dir_.path(), {{"TAMSKTMP", tmp_.path()}}, {}});
    }
    std::string Dump() {
        ToolResult r = RunTool(ToolRun{OMFDUMP_PATH, {"prog"}, "", dir_.path(), {}, {}});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
    TempDir dir_, tmp_;
};

// The block 0100H-013FH holds segments at 0100H (5 bytes) and 0108H (3 bytes); a segment at 0200H
// follows. Its gaps 0105H-0107H and 010BH-013FH are zero filled; 0108H gets only the first fixup
// record's change (11H), not the second's (22H at 0109H).
TEST_F(Pass2, StartCodeBlockGapsZeroFilledAndOneFixupRecord) {
    Make("isr");
    if (HasFatalFailure()) return;
    ToolResult r = Link("isr.obj", {});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(absimage::ToHex(dir_.path(), "prog").exitCode, 0);
    bool ok;
    absimage::Image image = absimage::ParseIntelHex(dir_.Read("prog.hex"), ok);
    ASSERT_TRUE(ok);
    std::string block = "0102030405"
                        "000000"
                        "110708" +
                        std::string(2 * (0x140 - 0x10B), '0');
    EXPECT_EQ(absimage::BytesAt(image, 0x100, 0x40), block);
    EXPECT_EQ(absimage::BytesAt(image, 0x200, 1), "09");
    EXPECT_EQ(image.size(), 0x41u);
}

// Without a segment after the block the walk ends with the map: the gap after the block's last
// segment (010BH-013FH) stays unwritten.
TEST_F(Pass2, GapAfterTheLastSegmentOfTheMapStaysUnwritten) {
    std::string desc = ReadFile(kPrograms + "/isr.desc");
    std::string kept;
    for (size_t pos = 0; pos < desc.size();) {
        size_t end = desc.find('\n', pos);
        std::string line = desc.substr(pos, end - pos + 1);
        pos = end + 1;
        if (line.find("0x0200") == std::string::npos) kept += line;
    }
    dir_.Write("isr.desc", kept);
    ASSERT_EQ(RunTool(ToolRun{OMFMAKE_PATH, {"isr.desc", "isr.obj"}, "", dir_.path(), {}, {}}).exitCode, 0) << kept;
    ASSERT_EQ(Link("isr.obj", {}).exitCode, 0);
    ASSERT_EQ(absimage::ToHex(dir_.path(), "prog").exitCode, 0);
    bool ok;
    absimage::Image image = absimage::ParseIntelHex(dir_.Read("prog.hex"), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(absimage::BytesAt(image, 0x100, 0x0B), "0102030405000000110708");
    EXPECT_EQ(image.size(), 0x0Bu);
}

TEST_F(Pass2, DebugOnlyRecordsFollowTheDebugControls) {
    Make("isr");
    if (HasFatalFailure()) return;
    ASSERT_EQ(Link("isr.obj", {}).exitCode, 0);
    std::string dump = Dump();
    EXPECT_NE(dump.find("TYPES\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("SRCNAME "), std::string::npos) << dump;
    EXPECT_NE(dump.find("BRFILE "), std::string::npos) << dump;
    ASSERT_EQ(Link("isr.obj", {"NODEBUGLINES", "NODEBUGSYMBOLS", "NODEBUGPUBLICS"}).exitCode, 0);
    dump = Dump();
    EXPECT_EQ(dump.find("TYPES"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("SRCNAME"), std::string::npos) << dump;
    EXPECT_NE(dump.find("BRFILE "), std::string::npos) << dump;
}

// SEGX is CODE in A and DATA in B: error 101 makes it erroneous; pass 2 then refuses A's public in
// it (105), its content (120), A's reference to it from ?PR?A at 0000H (119, at 0001H) and the
// reference to its public PX (118, at 0002H). The module is not kept.
TEST_F(Pass2, ErroneousSegmentRefused) {
    Make("segx_code");
    Make("segx_data");
    if (HasFatalFailure()) return;
    ToolResult r = Link("segx_code.obj,segx_data.obj", {});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    const char *expected = "\n*** ERROR L105: PUBLIC REFERS TO IGNORED SEGMENT\n    SYMBOL:  PX\n    SEGMENT: SEGX\n"
                           "\n*** ERROR L120: CONTENT BELONGS TO ERRONEOUS SEGMENT\n    SEGMENT: SEGX\n"
                           "    MODULE:  segx_code.obj (A)\n"
                           "\n*** ERROR L119: REFERENCE MADE TO ERRONEOUS SEGMENT\n    SEGMENT: ?PR?A\n"
                           "    MODULE:  segx_code.obj (A)\n    ADDRESS: 0001H\n"
                           "\n*** ERROR L118: REFERENCE MADE TO ERRONEOUS EXTERNAL\n    SYMBOL:  PX\n"
                           "    MODULE:  segx_code.obj (A)\n    ADDRESS: 0002H\n";
    EXPECT_NE(r.output.find(expected), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  5 ERROR(S)"), std::string::npos);
    EXPECT_EQ(dir_.Read("prog"), "");
}

// DATA is full with register bank 0 and U's two segments (largest first): ?DT?S finds no room and
// is 4 bytes over; the stack, in IDATA above DATA (RAMSIZE(128)), is 1 byte over; the second XDATA
// segment ends 2000H bytes past 64 KB. Only XBP, which U refers to, is error 105; IBP, of the same
// ignored segment, draws none of its own.
TEST_F(Pass2, OverflowNamesHowFarEachSpaceIsOver) {
    Make("ovf_user");
    Make("ovf_start");
    if (HasFatalFailure()) return;
    ToolResult r = Link("ovf_user.obj,ovf_start.obj", {});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    const char *expected[] = {
        "\n*** ERROR L107: ADDRESS SPACE OVERFLOW\n    SPACE:   DATA    \n    SEGMENT: ?DT?S\n"
        "    LENGTH:  0004H\n    OVER:    0004H BYTES\n",
        "\n*** ERROR L107: ADDRESS SPACE OVERFLOW\n    SPACE:   IDATA   \n    SEGMENT: ?STACK\n"
        "    LENGTH:  0001H\n    OVER:    0001H BYTES\n",
        "\n*** ERROR L107: ADDRESS SPACE OVERFLOW\n    SPACE:   XDATA   \n    SEGMENT: ?XD?U2\n"
        "    LENGTH:  9000H\n    OVER:    2000H BYTES\n",
        "\n*** ERROR L105: PUBLIC REFERS TO IGNORED SEGMENT\n    SYMBOL:  XBP\n    SEGMENT: ?DT?S\n",
    };
    for (const char *message : expected) EXPECT_NE(r.output.find(message), std::string::npos) << message << r.output;
    EXPECT_EQ(r.output.find("SYMBOL:  IBP"), std::string::npos) << r.output;
}

// In code bank 2 (BANKAREA 8000H-0FFFFH) content and code items carry the bank byte 10H + 2, the
// procedure scope the block type 12H; the symbol table shows the bank. Banked code needs the bank
// switch module.
TEST_F(Pass2, BankedCodeCarriesItsBank) {
    Make("banked");
    Make("bankswitch", BANKING_FIXTURES);
    if (HasFatalFailure()) return;
    ToolResult r = Link("bankswitch.obj,BANK2 {banked.obj}", {"BANKAREA(8000H,0FFFFH)", "PAGELENGTH(200)"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string dump = Dump();
    EXPECT_NE(dump.find("CONTENT seg=18 off=0x8000 data=0022\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("SCOPE block=0x12 name=\"BFUNC\"\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("DEBUG kind=LINES\n  seg=18 off=0x8001 line=5\n"), std::string::npos) << dump;
    std::string listing = dir_.Read("prog.M51");
    EXPECT_NE(listing.find("  -------         MODULE        BF\r\n\r\n"
                           "  -------         PROC BANK=2   BFUNC\r\n"
                           " C2:8001H         LINE#         5\r\n"
                           "  -------         ENDPROC       BFUNC\r\n"),
              std::string::npos)
        << listing;
}

} // namespace
