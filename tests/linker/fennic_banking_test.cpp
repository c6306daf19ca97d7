// Code banking, end to end: the fixture's modules (tests/fixtures/banking/*.desc: a least bank
// switch module, MAIN in the common area calling F1 in BANK0 and F2 in BANK1; F1 calls G1 in its own
// bank and F2; F2 calls H3) are made by omfmake and linked in this process, so that the interbank
// table's content and the bank configuration record can be checked beside the map, and in the
// absolute module as srec_cat reads it (code of bank k at (0x10 + k) << 16).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "absolute_image.h"
#include "banking/interbank.h"
#include "base/messages.h"
#include "driver/main_program.h"
#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

std::string ReadFixture(const std::string &name) {
    std::ifstream in(std::string(BANKING_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Unix(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    return text;
}

// Builds every module (`replaced`: other descriptions by module) and runs fennic in this process on
// `inputs` ("%" stands for the folder) with the fixture's controls and `controls`.
std::string LinkInProcess(const TempDir &dir, std::string inputs, const std::string &switchModule, int exitCode = 0,
                          const std::map<std::string, std::string> &replaced = {},
                          const std::vector<std::string> &controls = {}) {
    for (const char *m : {"main", "f1", "g1", "f2", "h3"}) {
        auto other = replaced.find(m);
        dir.Write(std::string(m) + ".desc",
                  other != replaced.end() ? other->second : ReadFixture(std::string(m) + ".desc"));
        ToolResult r =
            RunTool(ToolRun{OMFMAKE_PATH, {std::string(m) + ".desc", std::string(m) + ".obj"}, "", dir.path(), {}, {}});
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
    dir.Write("bankswitch.desc", switchModule);
    ToolResult r = RunTool(ToolRun{OMFMAKE_PATH, {"bankswitch.desc", "bankswitch.obj"}, "", dir.path(), {}, {}});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (size_t at = inputs.find('%'); at != std::string::npos; at = inputs.find('%'))
        inputs.replace(at, 1, dir.path() + "/");
    std::string out = dir.path() + "/prog";
    std::vector<std::string> args{
        "fennic", inputs, "TO", out, "NODEFAULTLIBRARY", "NOOVERLAY", "BANKAREA(8000H,0FFFFH)", "PAGELENGTH(1000)"};
    args.insert(args.end(), controls.begin(), controls.end());
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    int code = FennicMain(static_cast<int>(argv.size()), argv.data());
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, exitCode) << console;
    return Unix(dir.Read("prog.M51"));
}

std::string Section(const std::string &map, const std::string &from) {
    size_t a = map.find(from);
    if (a == std::string::npos) return "<none>";
    size_t b = map.find("\nProgram Size", a);
    return map.substr(a, b - a);
}

// Entry n: MOV DPTR,#f ; AJMP s (s = ?B_BANKk), then one 00H.
std::vector<uint8_t> AjmpEntry(uint16_t f, uint16_t s) {
    return {0x90, uint8_t(f >> 8), uint8_t(f), uint8_t(((s >> 8) & 7) << 5 | 0x01), uint8_t(s)};
}

// The absolute module `prog` as srec_cat reads it.
absimage::Image ReadBack(const TempDir &dir) {
    testsupport::ToolResult hex = absimage::ToHex(dir.path(), "prog");
    EXPECT_EQ(hex.exitCode, 0) << hex.output;
    bool ok = false;
    absimage::Image image = absimage::ParseIntelHex(dir.Read("prog.hex"), ok);
    EXPECT_TRUE(ok);
    return image;
}

// The payload of the record of `type` among those before the module header (0x02).
std::vector<uint8_t> LeadingRecord(const TempDir &dir, uint8_t type) {
    std::string bytes = dir.Read("prog");
    for (size_t pos = 0; pos + 3 <= bytes.size() && uint8_t(bytes[pos]) != 0x02;) {
        size_t length = uint8_t(bytes[pos + 1]) | uint8_t(bytes[pos + 2]) << 8;
        if (uint8_t(bytes[pos]) == type)
            return std::vector<uint8_t>(bytes.begin() + pos + 3, bytes.begin() + pos + 2 + length);
        pos += 3 + length;
    }
    return {};
}

struct Placed {
    int bank; // -1: common code
    uint16_t address;
    const char *bytes;
    const char *what;
};

void ExpectBytes(const absimage::Image &image, const std::vector<Placed> &expected) {
    for (const Placed &e : expected) {
        uint32_t at = e.bank < 0 ? e.address : absimage::BankedAddress(e.bank, e.address);
        EXPECT_EQ(absimage::BytesAt(image, at, std::string(e.bytes).size() / 2), e.bytes) << e.what;
    }
}

TEST(Banking, ThreeBanks) {
    TempDir dir;
    std::string map =
        LinkInProcess(dir, "%main.obj,%bankswitch.obj,BANK0{%f1.obj,%g1.obj},BANK1{%f2.obj},BANK2{%h3.obj}",
                      ReadFixture("bankswitch.desc"));
    // ?BANK?SELECT: 20H bytes of switch routines + 3 entries of 5 + 1 = 30H at 0; MAIN behind it;
    // each bank's code from the BANKAREA start. Entries in the order of first need: F1, F2 (MAIN), H3 (F2);
    // F1's call to G1 stays in BANK0.
    std::string path = dir.path() + "/prog";
    EXPECT_EQ(Section(map, "\n\n\nINTERBANK"), "\n\n\nINTERBANK CALL TABLE OF MODULE:  " + path +
                                                   " (MAIN)\n\nADDRESS    FUNCTION NAME\n------------------------"
                                                   "\n 0020H     F1\n 0025H     F2\n 002AH     H3\n")
        << map;
    EXPECT_NE(map.find("            CODE    0000H     0030H     INBLOCK      ?BANK?SELECT\n"), std::string::npos)
        << map;
    std::vector<uint8_t> table;
    for (auto e : {AjmpEntry(0x8000, 0x0000), AjmpEntry(0x8000, 0x0008), AjmpEntry(0x8000, 0x0010)})
        table.insert(table.end(), e.begin(), e.end());
    table.push_back(0x00);
    EXPECT_EQ(InterbankTableBytes(), table);
    EXPECT_EQ(Interbank.tableAddress, 0x20u);

    std::vector<uint8_t> config = {0x00, 0x03, 0x03, 0x90, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x20, 0x00,
                                   0x03, 0x00, 0x05, 0x00, 0,    0,    0,    0,    0,    0,    0,    0};
    for (int k = 0; k < 16; ++k) {
        uint8_t used = k < 3, sw = k < 3 ? uint8_t(0x11 + k) : 0, routine = k < 3 ? uint8_t(8 * k) : 0;
        config.insert(config.end(), {used, sw, routine, 0x00, 0x00, 0x80});
    }
    EXPECT_EQ(LeadingRecord(dir, kBankConfigRecord), config);
    uint32_t warnings = WarningCount;
    EXPECT_EQ(BankConfigPayload(), config);
    EXPECT_EQ(WarningCount, warnings);

    // MAIN (behind ?BANK?SELECT at 0030H) reaches F1 and F2 through their entries; F1's call to G1
    // (8008H, its own bank) stays direct, its call to F2 in BANK1 takes F2's entry; F2 calls H3's.
    ExpectBytes(ReadBack(dir), {{-1, 0x0020,
                                 "908000010090800001089080000110"
                                 "00",
                                 "the table and its 00H"},
                                {-1, 0x0030, "12002012002522", "MAIN: LCALL 0020H, LCALL 0025H"},
                                {0, 0x8000, "12800812002522", "F1: LCALL G1 direct, LCALL 0025H"},
                                {1, 0x8000, "12002A22", "F2: LCALL 002AH"}});
}

// NOAJMP: 6-byte entries (MOV DPTR,#f ; LJMP s) at 0020H, 0026H and 002CH; ?BANK?SELECT grows by 18
// bytes to 32H and MAIN follows it.
TEST(Banking, LongJumpEntries) {
    TempDir dir;
    std::string map =
        LinkInProcess(dir, "%main.obj,%bankswitch.obj,BANK0{%f1.obj,%g1.obj},BANK1{%f2.obj},BANK2{%h3.obj}",
                      ReadFixture("bankswitch.desc"), 0, {}, {"NOAJMP"});
    EXPECT_NE(map.find("\n 0020H     F1\n 0026H     F2\n 002CH     H3\n"), std::string::npos) << map;
    ExpectBytes(ReadBack(dir), {{-1, 0x0020,
                                 "908000020000"
                                 "908000020008"
                                 "908000020010",
                                 "the table"},
                                {-1, 0x0032, "12002012002622", "MAIN"},
                                {0, 0x8000, "12800812002622", "F1"},
                                {1, 0x8000, "12002C22", "F2"}});
    std::vector<uint8_t> config = LeadingRecord(dir, kBankConfigRecord);
    ASSERT_EQ(config.size(), 24u + 16u * 6u);
    EXPECT_EQ(config[14], 6) << "entry size";
}

// IBANKING: no switch module's segment; the linker makes ?BANK?SELECT of 3 entries of 6 bytes
// (MOV 0A0H,#bank ; LJMP f), placed first as the largest common segment, and MAIN follows at 12H.
TEST(Banking, EntriesThatSwitchThroughARegister) {
    TempDir dir;
    const std::string switchModule = "MODHDR name=\"?BANK?SWITCHING\" trn=0xFD model=0\nPUBDEFS.W\n"
                                     "  seg=0 mtype=5 off=0 name=\"?BANK?SWITCHING\"\n"
                                     "  seg=0 mtype=5 off=3 name=\"?B_NBANKS\"\n"
                                     "MODEND name=\"?BANK?SWITCHING\" banks=1\n";
    std::string map =
        LinkInProcess(dir, "%main.obj,%bankswitch.obj,BANK0{%f1.obj,%g1.obj},BANK1{%f2.obj},BANK2{%h3.obj}",
                      switchModule, 0, {}, {"IBANKING(0A0H)"});
    EXPECT_NE(map.find("            CODE    0000H     0012H     UNIT         ?BANK?SELECT\n"), std::string::npos)
        << map;
    ExpectBytes(ReadBack(dir), {{-1, 0x0000,
                                 "75A000028000"
                                 "75A001028000"
                                 "75A002028000",
                                 "the table"},
                                {-1, 0x0012, "12000012000622", "MAIN"},
                                {0, 0x8000, "12800812000622", "F1"},
                                {1, 0x8000, "12000C22", "F2"}});
    std::vector<uint8_t> config = LeadingRecord(dir, kBankConfigRecord);
    ASSERT_FALSE(config.empty());
    EXPECT_EQ(config[0], 8) << "the mode of IBANKING";
}

// A banked target's address that is not the operand of a direct call or jump goes through the table:
// MAIN takes G1's address (MOV DPTR,#G1), which numbers G1; F1 in G1's own bank then still calls G1
// directly (LCALL) and jumps to it directly (LJMP), but loads its address as the entry's (MOV DPTR,
// and the low and high bytes of MOV R6/R7,#). A call from the common area to an unnumbered common
// routine keeps its address.
TEST(Banking, DirectCallsInTheSameBankAndAddressesThroughTheTable) {
    TempDir dir;
    const std::string main = "MODHDR name=\"MAIN\" trn=0xFE model=1\nSEGDEFS.W\n"
                             "  id=1 type=0x00 reloc=UNIT size=0x10 name=\"?PR?MAIN?MAIN\"\n"
                             "EXTDEFS.W\n  id=0 mtype=CODE name=\"F1\"\n  id=1 mtype=CODE name=\"G1\"\n"
                             "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"MAIN\"\n"
                             "CONTENT.W seg=1 off=0 data=12000090000022\n"
                             "FIXUPS.W\n  loc=1 fix=WORD ref=EXTERNAL id=0\n  loc=4 fix=WORD ref=EXTERNAL id=1\n"
                             "MODEND name=\"MAIN\" banks=1\n";
    const std::string f1 = "MODHDR name=\"F1\" trn=0xFE model=1\nSEGDEFS.W\n"
                           "  id=1 type=0x00 reloc=UNIT size=0x10 name=\"?PR?F1?F1\"\n"
                           "EXTDEFS.W\n  id=0 mtype=CODE name=\"G1\"\n"
                           "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"F1\"\n"
                           "CONTENT.W seg=1 off=0 data=120000020000900000"
                           "7E007F0022\n"
                           "FIXUPS.W\n  loc=1 fix=WORD ref=EXTERNAL id=0\n  loc=4 fix=WORD ref=EXTERNAL id=0\n"
                           "  loc=7 fix=WORD ref=EXTERNAL id=0\n  loc=10 fix=HIGH ref=EXTERNAL id=0\n"
                           "  loc=12 fix=LOW ref=EXTERNAL id=0\n"
                           "MODEND name=\"F1\" banks=1\n";
    std::string map = LinkInProcess(dir, "%main.obj,%bankswitch.obj,%f2.obj,%h3.obj,BANK0{%f1.obj,%g1.obj}",
                                    ReadFixture("bankswitch.desc"), 0, {{"main", main}, {"f1", f1}});
    // Entries: F1 (MAIN's call), G1 (MAIN's address load). ?BANK?SELECT 20H + 2 * 5 + 1 = 2BH.
    EXPECT_NE(map.find("\n 0020H     F1\n 0025H     G1\n"), std::string::npos) << map;
    // F1 at 8000H (10H bytes), G1 at 8010H.
    ExpectBytes(ReadBack(dir), {{-1, 0x002B, "12002090002522", "MAIN: LCALL F1's entry, MOV DPTR,#G1's entry"},
                                {0, 0x8000,
                                 "128010028010900025"
                                 "7E007F2522",
                                 "F1: LCALL and LJMP G1 direct; MOV DPTR and the bytes of G1's entry"}});
}

TEST(Banking, TwoBanksAndTooFewInTheSwitchModule) {
    TempDir dir;
    std::string switchModule = ReadFixture("bankswitch.desc");
    size_t at = switchModule.find("off=3 name=\"?B_NBANKS\"");
    ASSERT_NE(at, std::string::npos);
    switchModule.replace(at, 5, "off=1");
    std::string map =
        LinkInProcess(dir, "%main.obj,%bankswitch.obj,%h3.obj,BANK0{%f1.obj,%g1.obj},BANK1{%f2.obj}", switchModule, 1);
    // H3 lies in the common area: F2's call to it needs no entry.
    EXPECT_NE(map.find("\n 0020H     F1\n 0025H     F2\n"), std::string::npos) << map;
    EXPECT_NE(map.find("*** WARNING L20: FEN_BANK.OMBRA: NBANKS < NUMBER OF CODE BANKS\n    NBANKS:  1\n"
                       "    ACTUAL:  2\n"),
              std::string::npos)
        << map;
    std::vector<uint8_t> table = AjmpEntry(0x8000, 0x0000);
    std::vector<uint8_t> second = AjmpEntry(0x8000, 0x0008);
    table.insert(table.end(), second.begin(), second.end());
    table.push_back(0x00);
    EXPECT_EQ(InterbankTableBytes(), table);
    // NBANKS 1 with code in BANK1: warning 20.
    uint32_t warnings = WarningCount;
    EXPECT_EQ(BankConfigPayload().size(), 24u + 16u * 6u);
    EXPECT_EQ(WarningCount, warnings + 1);
}

TEST(Banking, InterruptFunctionInABankWarns) {
    TempDir dir;
    std::string f1 = ReadFixture("f1.desc");
    size_t at = f1.find("type=0x00");
    ASSERT_NE(at, std::string::npos);
    f1.replace(at, 9, "type=0x40");
    std::string map =
        LinkInProcess(dir, "%main.obj,%bankswitch.obj,BANK0{%f1.obj,%g1.obj},BANK1{%f2.obj},BANK2{%h3.obj}",
                      ReadFixture("bankswitch.desc"), 1, {{"f1", f1}});
    EXPECT_NE(
        map.find("*** WARNING L17: INTERRUPT FUNCTION IN BANKS NOT ALLOWED\n    SYMBOL:  F1\n    SPACE:   BANK0   \n"),
        std::string::npos)
        << map;
}

} // namespace
