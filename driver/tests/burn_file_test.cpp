// The burn file's records, layout and CRC-16 routines.
#include <gtest/gtest.h>

#include "emulink/burn_file.h"
#include "emulink/burn_maker.h"
#include "tests/driver_test_support.h"

namespace {

// Checks the parts of a burn file from the smallest up: the CRC-16 by bytes and by words with
// their trace files, one Intel HEX record, then the whole text that BurnFileText builds from a
// flash image, an information area and a 64-byte block. The CRC tests share these digits. The
// closing zero pads the nine digits to ten bytes, because the word CRC counts in words, low byte
// first: 31 32 is read as 3231, and five words take all ten bytes.
const uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0};

TEST(Crc16, CheckValues) {
    EXPECT_EQ(CalcByteCrc16(kDigits, 9, ""), 0x4B37);
    EXPECT_EQ(CBurnFileMaker::CalcWordCrc16(kDigits, 5, ""), 0xEBC8);
    // With no bytes to read the CRC stays at its start value.
    EXPECT_EQ(CalcByteCrc16(kDigits, 0, ""), 0xFFFF);
}

TEST(Crc16, Traces) {
    testsupport::TempDir dir;
    CalcByteCrc16(kDigits, 2, dir.File("b.trace"));
    EXPECT_EQ(dir.Read("b.trace"), "0000\t0031\t947E\r\n0001\t0032\tF595\r\n");
    CBurnFileMaker::CalcWordCrc16(kDigits, 2, dir.File("w.trace"));
    EXPECT_EQ(dir.Read("w.trace"), "0001-0000\t0000\t3231\t2CAB\r\n0003-0002\t0001\t3433\tD353\r\n");
    // A trace that cannot be written is told to the caller; the CRC is the same.
    std::string failure;
    EXPECT_EQ(CalcByteCrc16(kDigits, 9, dir.File("no/such/folder/t"), &failure), 0x4B37);
    EXPECT_EQ(failure, "No such file or directory");
    failure.clear();
    EXPECT_EQ(CBurnFileMaker::CalcWordCrc16(kDigits, 5, dir.File("no/such/folder/t"), &failure), 0xEBC8);
    EXPECT_EQ(failure, "No such file or directory");
}

TEST(HexRecords, DataRecord) {
    std::string out;
    const uint8_t bytes[] = {0x01, 0x02};
    CBurnFileMaker::WriteHexRecord(out, bytes, 0x0010, 2);
    // Count 02, address 0010, type 00, data 01 02: the bytes add up to 0x15 and the checksum is
    // the two's complement, 0xEB.
    EXPECT_EQ(out, ":020010000102EB\r\n");
}

// The three passes for a 16 KB chip and for one of 128 KB.
TEST(BurnLayout, PassesAndExtendedAddresses) {
    struct Case {
        uint32_t flash;
        std::vector<std::string> lines; // expected lines (without CR LF) at the given indexes
        std::vector<size_t> at;
        size_t count;
    } cases[] = {
        {0x4000,
         {":10000000" + std::string(32, '0') + "F0", ":10400000363616A0FFFFFFFFFFFFFFFFFFFFFFFF9A", ":00000001FF",
          ":020000000000FE"},
         {0, 1024, 1028, 1029},
         1024 + 4 + 1 + 32},
        {0x20000,
         {":020000040000FA", ":020000040001F9", ":10000000" + std::string(32, '0') + "F0", ":020000040002F8",
          ":10000000363616A0FFFFFFFFFFFFFFFFFFFFFFFFDA", ":00000001FF"},
         {0, 4097, 4098, 8194, 8195, 8199},
         8192 + 2 + 1 + 4 + 1 + 32},
    };
    for (const Case &c : cases) {
        IC_INFO chip;
        chip.unFlashSize = c.flash;
        chip.unINFO_SADDR = c.flash;
        chip.unINFO_SIZE = 0x40;
        std::vector<uint8_t> image(c.flash, 0), info(0x40, 0xFF), block(64, 0);
        info[0] = 0x36, info[1] = 0x36, info[2] = 0x16, info[3] = 0xA0;
        std::string text = BurnFileText(chip, image.data(), info.data(), block.data());
        std::vector<std::string> lines;
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        // A wrong count stops the test here, since the indexes below could run outside the vector.
        ASSERT_EQ(lines.size(), c.count) << c.flash;
        for (size_t i = 0; i < c.at.size(); ++i)
            EXPECT_EQ(lines[c.at[i]], c.lines[i]) << c.flash << " line " << c.at[i];
        EXPECT_EQ(lines.back(), ":02003E0000"
                                "00C0");
    }
}

} // namespace
