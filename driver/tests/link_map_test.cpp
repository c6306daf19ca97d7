// The map listing reader: the stack numbers of the DATA memory map, on fennic's own map of a test
// program and on listings written here row by row.
#include <gtest/gtest.h>

#include "context/link_map_info.h"
#include "tool_runner.h"

namespace {

using testsupport::TempDir;

// A listing in the linker's order, with the given rows in its DATA map and its XDATA map.
std::string Listing(const std::string &dataRows, const std::string &xdataRows = "",
                    const std::string &banner = "FENNIC BANKED LINKER/LOCATER V1.00, INVOKED BY:") {
    return "FENNIC BANKED LINKER/LOCATER V1.00      PAGE 1\r\n\r\n\r\n" + banner +
           "\r\nfennic a.OBJ TO a\r\n>> PRINT(a.M51)\r\n\r\n\r\nMEMORY MODEL: SMALL\r\n\r\n\r\n"
           "INPUT MODULES INCLUDED:\r\n  a.OBJ (A)\r\n\r\n\r\nLINK MAP OF MODULE:  a (A)\r\n\r\n\r\n"
           "            TYPE    BASE      LENGTH    RELOCATION   SEGMENT NAME\r\n"
           "            -----------------------------------------------------\r\n\r\n"
           "            * * * * * * *   D A T A   M E M O R Y   * * * * * * *\r\n" +
           dataRows + "\r\n            * * * * * * *  X D A T A   M E M O R Y  * * * * * * *\r\n" + xdataRows +
           "\r\nSYMBOL TABLE OF MODULE:  a (A)\r\n";
}

std::string StackRow(const std::string &base) {
    return "            IDATA   " + base + "     0001H     UNIT         ?STACK\r\n";
}

constexpr const char *kRegisterBank = "            REG     0000H     0008H     ABSOLUTE     \"REG BANK 0\"\r\n";
constexpr const char *kGap = "                    *** GAP ***\r\n";

struct StackCase {
    const char *name;
    std::string listing;
    int32_t freeBytes;
    int32_t stackStart;
};

class StackNumbers : public testing::TestWithParam<StackCase> {};

TEST_P(StackNumbers, ComeFromTheDataMapsStackRow) {
    TempDir dir;
    dir.Write("a.M51", GetParam().listing);
    CLinkMapInfo map;
    EXPECT_EQ(map.ParseMapFile(dir.File("a.M51")), 0);
    EXPECT_EQ(map.freeStackBytes, GetParam().freeBytes);
    EXPECT_EQ(map.stackStart, GetParam().stackStart);
}

// Free bytes are 255 minus the base, the stack starts one above it; anything that is not the DATA
// map's ?STACK row leaves the numbers as they were built (256 free, start 0).
INSTANTIATE_TEST_SUITE_P(
    Rows, StackNumbers,
    testing::Values(
        StackCase{"Base21", Listing(kRegisterBank + StackRow("0021H")), 222, 0x22},
        StackCase{"BaseE5", Listing(StackRow("00E5H")), 26, 0xE6},
        StackCase{"BaseE4", Listing(StackRow("00E4H")), 27, 0xE5},
        StackCase{"AfterGapAndBank", Listing(std::string(kGap) + kRegisterBank + StackRow("0030H")), 207, 0x31},
        StackCase{"XdataStackIgnored", Listing("", StackRow("0021H")), 256, 0},
        StackCase{"BannerWithoutInvokedBy", Listing(StackRow("0021H"), "", "FENNIC BANKED LINKER/LOCATER"), 256, 0},
        StackCase{"BaseNotHex", Listing(StackRow("00G5H")), 256, 0},
        StackCase{"BaseTooShort", Listing(StackRow("21H")), 256, 0},
        StackCase{"RowWithFourColumns", Listing("            IDATA   0021H     0001H     ?STACK\r\n"), 256, 0},
        StackCase{"Empty", "", 256, 0}),
    [](const testing::TestParamInfo<StackCase> &param) { return param.param.name; });

TEST(MapReader, ReadsFennicsOwnMapOfATestProgram) {
    // counter.c linked by fennic: its DATA map ends with "IDATA 0014H 0001H UNIT ?STACK".
    CLinkMapInfo map;
    map.ParseMapFile(std::string(DRIVER_FIXTURE_DIR) + "/counter.M51");
    EXPECT_EQ(map.freeStackBytes, 0xFF - 0x14);
    EXPECT_EQ(map.stackStart, 0x15);
    EXPECT_EQ(map.problem, "");
}

TEST(MapReader, ASecondListingWithoutAStackRowKeepsTheFirstNumbers) {
    TempDir dir;
    dir.Write("first.M51", Listing(StackRow("0021H")));
    dir.Write("second.M51", Listing(kRegisterBank));
    CLinkMapInfo map;
    map.ParseMapFile(dir.File("first.M51"));
    map.ParseMapFile(dir.File("second.M51"));
    map.ParseMapFile(dir.File("missing.M51"));
    EXPECT_EQ(map.freeStackBytes, 222);
    EXPECT_EQ(map.stackStart, 0x22);
}

TEST(MapReader, AStackRowItCannotReadIsNamedWithItsLine) {
    TempDir dir;
    dir.Write("a.M51", Listing(StackRow("00G5H")));
    CLinkMapInfo map;
    map.ParseMapFile(dir.File("a.M51"));
    EXPECT_NE(map.problem.find("a.M51:23: the ?STACK row's base"), std::string::npos) << map.problem;
}

TEST(MapReader, AnEndlessListingIsRefusedAtTheReadLimit) {
    CLinkMapInfo map;
    map.ParseMapFile("/dev/zero");
    EXPECT_EQ(map.problem, "/dev/zero:0: holds more than 8388608 bytes");
    EXPECT_EQ(map.freeStackBytes, 256);
    map.ParseMapFile("/nonexistent/a.M51");
    EXPECT_EQ(map.problem, "");
}

TEST(MapReader, BinaryGarbageEndsWithoutNumbers) {
    TempDir dir;
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 37) & 0xFF);
    dir.Write("a.M51", junk);
    CLinkMapInfo map;
    map.ParseMapFile(dir.File("a.M51"));
    EXPECT_EQ(map.freeStackBytes, 256);
}

} // namespace
