// A small program end to end: two hand-made modules (tools/omfmake descriptions) and a data-only C
// module compiled by tamsk, linked by fennic (the tamsk module's make information turns AMAKE on). The absolute module is read back through srec_cat;
// the bytes at the addresses the map shows were worked out by hand from the instructions.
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

// GoogleTest makes a new fixture object for each test, so every test builds and links the program
// afresh in its own directories.
class SmallProgram : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on prog and
    // prog.M51 being there.
    void SetUp() override {
        for (const char *name : {"main", "f"}) {
            dir_.Write(std::string(name) + ".desc", ReadFile(kPrograms + "/" + name + ".desc"));
            ToolResult r = RunTool(ToolRun{
                OMFMAKE_PATH, {std::string(name) + ".desc", std::string(name) + ".obj"}, "", dir_.path(), {}, {}});
            ASSERT_EQ(r.exitCode, 0) << r.output;
        }
        dir_.Write("data.c", ReadFile(kPrograms + "/data.c"));
        // The compiler's output is data.OBJ with a capital extension, and the link below must
        // spell it so where file names are case sensitive.
        ToolResult c = RunTool(ToolRun{TAMSK_PATH, {"data.c"}, "", dir_.path(), {}, {}});
        ASSERT_EQ(c.exitCode, 0) << c.output;
        // The order of the inputs matters: MAIN's part of ?CO?TABLES comes before F's because
        // main.obj is named first, and the expected addresses depend on it.
        ToolResult r = RunTool(ToolRun{FENNIC_PATH,
                                       {"main.obj,f.obj,data.OBJ", "TO", "prog", "NODEFAULTLIBRARY", "NOOVERLAY"},
                                       "",
                                       dir_.path(),
                                       {{"TAMSKTMP", tmp_.path()}},
                                       {}});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    TempDir dir_, tmp_;
};

TEST_F(SmallProgram, MapPlacesTheSegments) {
    std::string listing = dir_.Read("prog.M51");
    // The six lines are searched for as one text, so their order counts too. They leave no gap:
    // 0003H + 1EH = 0021H, + 8 = 0029H, + 5 = 002EH, + 3 = 0031H.
    std::string code = "            CODE    0000H     0003H     ABSOLUTE     \r\n"
                       "            CODE    0003H     001EH     UNIT         ?PR?MAIN?MAIN\r\n"
                       "            CODE    0021H     0008H     UNIT         ?CO?TABLES\r\n"
                       "            CODE    0029H     0005H     UNIT         ?CO?DATA\r\n"
                       "            CODE    002EH     0003H     UNIT         ?C_INITSEG\r\n"
                       "            CODE    0031H     0001H     UNIT         ?PR?FUNC?F\r\n";
    EXPECT_NE(listing.find(code), std::string::npos) << listing;
    EXPECT_NE(listing.find("            DATA    0008H     0001H     UNIT         ?DT?DATA\r\n"), std::string::npos);
    // Bit segments are given as byte and bit: the start is bit 0 of byte 20H, the length 0 bytes
    // and 1 bit.
    EXPECT_NE(listing.find("            BIT     0020H.0   0000H.1   UNIT         ?BI?DATA\r\n"), std::string::npos);
    EXPECT_NE(listing.find("            XDATA   8000H     0001H     ABSOLUTE     \r\n"), std::string::npos);
    EXPECT_NE(listing.find("            DATA    0030H     0001H     ABSOLUTE     \r\n"), std::string::npos);
}

// From the map: MAIN 0003H, ?CO?TABLES 0021H (MAIN's part, then F's at 0025H), TAB 0029H,
// ?C_INITSEG 002EH, FUNC 0031H, COUNTER 08H, FLAG bit 0 (20H.0), PORT 8000H, REG 30H.
TEST_F(SmallProgram, BytesAtTheMappedAddresses) {
    ToolResult hex = absimage::ToHex(dir_.path(), "prog");
    ASSERT_EQ(hex.exitCode, 0) << hex.output;
    // Set by ParseIntelHex and checked before the image is used.
    bool ok;
    absimage::Image image = absimage::ParseIntelHex(dir_.Read("prog.hex"), ok);
    ASSERT_TRUE(ok);
    struct Expected {
        uint32_t address;
        const char *bytes;
        const char *what;
    };
    // The entries follow one another without overlap from 0000H to 0031H, 50 bytes in all; the
    // total below needs this. Addresses in code and tables are high byte first, so F's 00250021 is
    // 0025H, then 0021H. MOV REG,COUNTER holds its source before its destination: 85, 08
    // (COUNTER), 30 (REG).
    const Expected expected[] = {
        {0x0000, "020003", "LJMP MAIN at the reset vector"},
        {0x0003, "120031", "LCALL FUNC, a call across modules"},
        {0x0006, "1131", "ACALL FUNC: 0031H in the block of 0008H"},
        {0x0008, "90002993", "MOV DPTR,#TAB; MOVC A,@A+DPTR: the table read by index"},
        {0x000C, "D200", "SETB FLAG: bit address 00H"},
        {0x000E, "E508", "MOV A,COUNTER"},
        {0x0010, "90001673", "MOV DPTR,#JTAB (0003H + 13H); JMP @A+DPTR"},
        {0x0014, "80FE", "SJMP $: 0014H - (0015H + 1)"},
        {0x0016, "020031", "jump table: LJMP FUNC"},
        {0x0019, "0114", "jump table: AJMP 0014H"},
        {0x001B, "908000", "MOV DPTR,#PORT: the _at_ XDATA object"},
        {0x001E, "850830", "MOV REG,COUNTER: REG the _at_ DATA object"},
        {0x0021, "0A0B0C0D", "MAIN's part of ?CO?TABLES"},
        {0x0025, "00250021", "F's part: its own start, then the segment's"},
        {0x0029, "010203002A", "tab, then ptr = &tab[1]"},
        {0x002E, "010805", "?C_INITSEG: one byte at COUNTER (08H), value 5"},
        {0x0031, "22", "FUNC: RET"},
    };
    // Two hex digits make a byte. As the entries are disjoint, an image of exactly this size has
    // no byte outside them, for example none for the XDATA or DATA objects.
    size_t total = 0;
    for (const Expected &e : expected) {
        std::string bytes = e.bytes;
        EXPECT_EQ(absimage::BytesAt(image, e.address, bytes.size() / 2), bytes) << e.what;
        total += bytes.size() / 2;
    }
    EXPECT_EQ(image.size(), total) << "no byte beyond the program's";
}

// F taken from a library instead: pass 2 reads it again from its place in the library, and the
// program's bytes are the same.
TEST_F(SmallProgram, ModuleFromALibraryGivesTheSameBytes) {
    // The library gets the same f.obj that SetUp linked directly, so a difference in the result
    // can only come from the way the module is reached.
    ASSERT_EQ(RunTool(ToolRun{OMFLIB_PATH, {"fl.lib", "f.obj"}, "", dir_.path(), {}, {}}).exitCode, 0);
    // The output is named plib so that prog from SetUp remains as the reference. The module F is
    // not asked for by name: MAIN's call of FUNC brings it in.
    ToolResult r = RunTool(ToolRun{FENNIC_PATH,
                                   {"main.obj,data.OBJ,fl.lib", "TO", "plib", "NODEFAULTLIBRARY", "NOOVERLAY"},
                                   "",
                                   dir_.path(),
                                   {{"TAMSKTMP", tmp_.path()}},
                                   {}});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(absimage::ToHex(dir_.path(), "prog").exitCode, 0);
    ASSERT_EQ(absimage::ToHex(dir_.path(), "plib").exitCode, 0);
    bool ok1, ok2;
    absimage::Image direct = absimage::ParseIntelHex(dir_.Read("prog.hex"), ok1);
    absimage::Image fromLibrary = absimage::ParseIntelHex(dir_.Read("plib.hex"), ok2);
    ASSERT_TRUE(ok1 && ok2);
    // The images hold addresses as well as bytes, so F must also land in the same places although
    // it now comes after data.OBJ.
    EXPECT_EQ(fromLibrary, direct);
}

TEST_F(SmallProgram, SrecInfoShowsTheCodeRange) {
    // This has to come first, because srec_info then reads prog.aomf and not prog itself.
    ASSERT_TRUE(absimage::StripLeadingRecords(dir_.path(), "prog"));
    ToolResult r = RunTool(ToolRun{SREC_INFO_PATH, {"prog.aomf", "-aomf"}, "", dir_.path(), {}, {}});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The header shows the module name MAIN, not the file name prog.
    EXPECT_NE(r.output.find("Header: \"MAIN\""), std::string::npos) << r.output;
    // One unbroken range, ending with the RET of FUNC at 0031H.
    EXPECT_NE(r.output.find("Data:   0000 - 0031"), std::string::npos) << r.output;
}

} // namespace
