// Code banking, end to end: the fixture's modules (tests/fixtures/banking/*.desc: a least bank
// switch module, MAIN in the common area calling F1 in BANK0 and F2 in BANK1; F1 calls G1 in its own
// bank and F2; F2 calls H3) are made by omfmake and linked in this process, so that the interbank
// table's content and the bank configuration record that pass 2 writes can be checked beside the map.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interbank.h"
#include "main_program.h"
#include "messages.h"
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

// Builds every module (`f1`: another description of F1) and runs fennic in this process on `inputs`
// ("%" stands for the folder).
std::string LinkInProcess(const TempDir &dir, std::string inputs, const std::string &switchModule, int exitCode = 0,
                          const std::string &f1 = std::string()) {
    for (const char *m : {"main", "f1", "g1", "f2", "h3"}) {
        bool replaced = std::string(m) == "f1" && !f1.empty();
        dir.Write(std::string(m) + ".desc", replaced ? f1 : ReadFixture(std::string(m) + ".desc"));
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
    uint32_t warnings = WarningCount;
    EXPECT_EQ(BankConfigPayload(), config);
    EXPECT_EQ(WarningCount, warnings);
}

TEST(Banking, TwoBanksAndTooFewInTheSwitchModule) {
    TempDir dir;
    std::string switchModule = ReadFixture("bankswitch.desc");
    size_t at = switchModule.find("off=3 name=\"?B_NBANKS\"");
    ASSERT_NE(at, std::string::npos);
    switchModule.replace(at, 5, "off=1");
    std::string map =
        LinkInProcess(dir, "%main.obj,%bankswitch.obj,%h3.obj,BANK0{%f1.obj,%g1.obj},BANK1{%f2.obj}", switchModule);
    // H3 lies in the common area: F2's call to it needs no entry.
    EXPECT_NE(map.find("\n 0020H     F1\n 0025H     F2\n"), std::string::npos) << map;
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
                      ReadFixture("bankswitch.desc"), 1, f1);
    EXPECT_NE(
        map.find("*** WARNING L17: INTERRUPT FUNCTION IN BANKS NOT ALLOWED\n    SYMBOL:  F1\n    SPACE:   BANK0   \n"),
        std::string::npos)
        << map;
}

} // namespace
