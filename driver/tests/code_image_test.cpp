// The code image and its Intel HEX, binary and burn-file readers.
#include <gtest/gtest.h>

#include "chipdb/file_utils.h"
#include "emulink/intel_hex.h"
#include "tests/driver_test_support.h"

namespace {

class CodeImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("chip.tin", ChipText().Text());
        ASSERT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
        f.ctx.Folder().messages.SelectLanguage(1033);
        image.Allocate(0x4000);
    }
    int Hex(const std::string &text, size_t length = 0x4000) {
        dir.Write("p.hex", text);
        return image.LoadHexFile(dir.File("p.hex"), length);
    }
    std::string Ranges() {
        std::string out;
        for (const AddressRange &r : image.ranges)
            out += std::to_string(r.start) + "+" + std::to_string(r.length) + " ";
        return out;
    }
    testsupport::TempDir dir;
    ContextFixture f;
    CCodeImage &image = f.ctx.CodeImage();
};

TEST_F(CodeImageTest, RangesOfDataRecords) {
    std::vector<uint8_t> sixteen(16, 0xAA);
    struct Case {
        const char *name;
        std::string text;
        std::string ranges;
        uint32_t codeEnd;
    } cases[] = {
        {"touching records", HexLine(0, sixteen) + HexLine(0x10, sixteen) + kHexEnd, "0+32 ", 32},
        {"a gap", HexLine(0, sixteen) + HexLine(0x20, sixteen) + kHexEnd, "0+16 32+16 ", 48},
        {"out of order, merged", HexLine(0x10, sixteen) + HexLine(0, sixteen) + kHexEnd, "0+32 ", 32},
        {"records of types 2, 3 and 5 open no range",
         HexLine(0, sixteen) + HexLine(0, {0, 0}, 2) + HexLine(0, {1, 2, 3, 4}, 3) + HexLine(0, {1, 2, 3, 4}, 5) +
             HexLine(0x10, {1}) + kHexEnd,
         "0+17 ", 17},
        // A record given again with the same bytes is the same range, not a second one.
        {"a record repeated", HexLine(0, sixteen) + HexLine(0, sixteen) + kHexEnd, "0+16 ", 16},
        {"a record repeated after another",
         HexLine(0, sixteen) + HexLine(0x10, sixteen) + HexLine(0, sixteen) + kHexEnd, "0+32 ", 32},
        {"blank lines after the end record", HexLine(0, sixteen) + kHexEnd + "\n\r\n", "0+16 ", 16},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Hex(c.text), IMAGE_LOADED) << c.name << " " << image.ErrorText();
        EXPECT_EQ(Ranges(), c.ranges) << c.name;
        EXPECT_EQ(image.codeEnd, c.codeEnd) << c.name;
    }
}

TEST_F(CodeImageTest, ExtendedLinearAddress) {
    image.Allocate(0x10010);
    f.global.unCodeEndAddr = 0x1FFFF;
    EXPECT_EQ(Hex(":020000040001F9\n" + HexLine(0x0002, {0x12, 0x34}) + kHexEnd, 0x10010), IMAGE_LOADED);
    EXPECT_EQ(image.data[0x10002], 0x12);
    EXPECT_EQ(image.data[0x10003], 0x34);
    EXPECT_EQ(image.data[0], 0); // the record's own bytes are no data
    EXPECT_EQ(Ranges(), "65538+2 ");
}

// Extended segment addresses (type 2) as Intel's format gives them: the segment times 16 plus the
// record's offset, the offset wrapping inside the segment's 64 KB.
TEST_F(CodeImageTest, ExtendedSegmentAddress) {
    image.Allocate(0x10010);
    f.global.unCodeEndAddr = 0x1FFFF;
    struct Case {
        const char *name;
        std::string text;
        uint32_t at; // where the record's first byte 0x80 lands
        std::string ranges;
    } cases[] = {
        {"segment 0010H", ":020000020010EC\n:0200000080FE80\n" + std::string(kHexEnd), 0x100, "256+2 "},
        {"segment 1000H", HexLine(0, {0x10, 0x00}, 2) + HexLine(0x0002, {0x80, 0xFE}) + kHexEnd, 0x10002, "65538+2 "},
        {"a linear address after it",
         HexLine(0, {0x00, 0x10}, 2) + HexLine(0, {0x00, 0x01}, 4) + HexLine(0x0004, {0x80, 0xFE}) + kHexEnd, 0x10004,
         "65540+2 "},
        {"segment 0 again",
         HexLine(0, {0x00, 0x10}, 2) + HexLine(0, {0x00, 0x00}, 2) + HexLine(0x20, {0x80, 0xFE}) + kHexEnd, 0x20,
         "32+2 "},
    };
    for (const Case &c : cases) {
        image.Allocate(0x10010);
        EXPECT_EQ(Hex(c.text, 0x10010), IMAGE_LOADED) << c.name << " " << image.ErrorText();
        EXPECT_EQ(image.data[c.at], 0x80) << c.name;
        EXPECT_EQ(image.data[c.at + 1], 0xFE) << c.name;
        EXPECT_EQ(Ranges(), c.ranges) << c.name;
        EXPECT_EQ(image.data[0], 0) << c.name << ": nothing lands at the record's own offset";
    }
}

TEST_F(CodeImageTest, MalformedFilesAreRefusedWhole) {
    Hex(HexLine(0, {0x11, 0x22}) + kHexEnd);
    struct Case {
        const char *name;
        std::string text;
        std::string error;
    } cases[] = {
        {"no colon first", "020000000102FB\n", ":1: not an Intel HEX file"},
        {"empty file", "", ":0: not an Intel HEX file"},
        {"checksum", HexLine(0, {9, 9}) + ":0200000001020A\n", ":2: checksum does not match the record"},
        {"digit", ":02000000010GFB\n", ":1: character that is no hexadecimal digit"},
        {"count", ":0300000001021A\n", ":1: byte count does not match the record"},
        {"odd length", ":0200000001021\n", ":1: record of a wrong length"},
        {"unknown type", HexLine(0, {1}, 6), ":1: unknown record type"},
        {"type 4 with one byte", HexLine(0, {1}, 4), ":1: byte count wrong for the record type"},
        {"text in between", HexLine(0, {1}) + "junk\n" + kHexEnd, ":2: not an Intel HEX record"},
        // Cut short at a record boundary: every record is whole, only the end record is missing.
        {"no end record", HexLine(0, {9, 9}) + HexLine(0x40, {1, 2}),
         ":3: the end-of-file record (:00000001FF) is missing: the file is cut short"},
        {"no end record, blank lines after", HexLine(0, {9, 9}) + "\n\n",
         ":2: the end-of-file record (:00000001FF) is missing: the file is cut short"},
        // Offsets wrap inside a segment: such a record's bytes would not lie one after the other.
        {"a record past its segment's end", HexLine(0, {0, 1}, 2) + HexLine(0xFFFE, {1, 2, 3}) + kHexEnd,
         ":2: record runs past the end of its 64 KB segment"},
        // Two records that give one address different bytes: which one the chip gets is no choice of
        // the reader's.
        {"overlapping records", HexLine(0, {1, 2}) + HexLine(1, {3}) + kHexEnd,
         ":2: the record writes 0x03 at 0x0001, where line 1 wrote 0x02"},
        {"the same address through a segment",
         HexLine(0x100, {0x80, 0xFE}) + ":020000020010EC\n" + HexLine(0, {0x80, 0xFF}) + kHexEnd,
         ":3: the record writes 0xFF at 0x0101, where line 1 wrote 0xFE"},
        // The end record ends the file: a record after it would be dropped unseen.
        {"a record after the end record", HexLine(0, {1}) + kHexEnd + HexLine(0x40, {2}) + kHexEnd,
         ":3: text after the end-of-file record of line 2"},
        {"an end record first", kHexEnd + HexLine(0, {1}) + kHexEnd, ":2: text after the end-of-file record of line 1"},
        {"text after the end record", HexLine(0, {1}) + kHexEnd + "\n" + "junk\n",
         ":4: text after the end-of-file record of line 2"},
        // An extended address record's address field is 0000.
        {"type 2 with an address field", HexLine(0, {1}) + HexLine(0x0010, {0x00, 0x10}, 2) + kHexEnd,
         ":2: extended address record whose address field is not 0000"},
        {"type 4 with an address field", HexLine(0x0001, {0x00, 0x00}, 4) + HexLine(0, {1}) + kHexEnd,
         ":1: extended address record whose address field is not 0000"},
        {"the first disagreement in the file's order",
         HexLine(8, {1}) + HexLine(4, {1}) + HexLine(4, {1}) + HexLine(8, {2}) + HexLine(4, {3}) + kHexEnd,
         ":4: the record writes 0x02 at 0x0008, where line 1 wrote 0x01"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Hex(c.text), IMAGE_NOT_READ) << c.name;
        EXPECT_EQ(image.ErrorText(), dir.File("p.hex") + c.error) << c.name;
        EXPECT_EQ(image.data[0], 0x11) << c.name << ": the image keeps what it held";
        EXPECT_EQ(Ranges(), "0+2 ") << c.name;
    }
    EXPECT_EQ(image.LoadHexFile(dir.File("none.hex"), 0x4000), IMAGE_NOT_READ);
    EXPECT_EQ(image.ErrorText(), dir.File("none.hex") + ":0: cannot be opened");
    // A record given twice with the same bytes is sound.
    EXPECT_EQ(Hex(HexLine(0, {0x11, 0x22}) + HexLine(0, {0x11, 0x22}) + kHexEnd), IMAGE_LOADED) << image.ErrorText();
    EXPECT_EQ(Ranges(), "0+2 ");
}

// Every reader stops at its bound: a device that never ends is refused, not read on.
TEST_F(CodeImageTest, AFileWithoutEndIsRefusedAtTheBound) {
    EXPECT_EQ(image.LoadHexFile("/dev/zero", 0x4000), IMAGE_NOT_READ);
    EXPECT_EQ(image.ErrorText(), "/dev/zero:0: holds more than " + std::to_string(kReadFileMaxBytes) + " bytes");
    EXPECT_EQ(image.LoadBurnFile("/dev/zero", 0x4000, false, false), IMAGE_NOT_READ);
    EXPECT_FALSE(image.CheckBurnFileId("/dev/zero"));
    EXPECT_EQ(image.LoadBinFile("/dev/zero", 0x100), 0); // reads its length and no more
}

TEST_F(CodeImageTest, LimitsAndInsertCode) {
    EXPECT_EQ(Hex(HexLine(0x0FFF, {1, 2}) + kHexEnd, 0x1000), IMAGE_OVER_BUFFER);
    EXPECT_EQ(Hex(HexLine(0x3FF0, {1}) + kHexEnd), IMAGE_OVER_CODE_END);
    EXPECT_EQ(Hex(HexLine(0x3FEF, {1}) + kHexEnd), IMAGE_LOADED);
    PROJECT_SETTINGS &p = f.ctx.Project().settings;
    p.INSERT_CODE_ENABLE = true;
    p.insertCodeAddress = 0x200;
    p.insertCodeLength = 4;
    p.insertCodeValue = 0x5A;
    EXPECT_EQ(Hex(HexLine(0, {1}) + kHexEnd), IMAGE_LOADED);
    EXPECT_EQ(image.data[0x203], 0x5A);
    EXPECT_EQ(Ranges(), "0+1 512+4 ");
    EXPECT_EQ(image.codeEnd, 0x204u);
    p.insertCodeAddress = 0x3FF0; // beyond the code end, inside the flash
    EXPECT_EQ(Hex(HexLine(0, {1}) + kHexEnd), IMAGE_OVER_CODE_END);
}

// An insert-code range whose end would wrap (a length of FFFFFF00) is refused where the settings
// are read, and a range beyond the buffer fails the load instead of loading as success.
TEST_F(CodeImageTest, AnInsertCodeRangeNeverWraps) {
    PROJECT_SETTINGS &p = f.ctx.Project().settings;
    EXPECT_TRUE(p.Set("INSERT_CODE_LENGTH", "20000"));
    EXPECT_FALSE(p.Set("INSERT_CODE_LENGTH", "FFFFFF00"));
    EXPECT_FALSE(p.Set("INSERT_CODE_ADDRESS", "20001"));
    EXPECT_EQ(p.insertCodeLength, 0x20000u);
    p.INSERT_CODE_ENABLE = true;
    p.insertCodeAddress = 0x100;
    p.insertCodeLength = 0xFFFFFF00;
    EXPECT_EQ(Hex(HexLine(0, {1}) + kHexEnd), IMAGE_OVER_BUFFER);
}

TEST_F(CodeImageTest, LockedWindows) {
    f.global.byPageLockEnable = 1;
    f.global.checksum2.CodeErrStart = 0x1000;
    f.global.checksum2.CodeErrEnd = 0x10FF;
    f.global.checksum1.CodeErrStart = 0x3000;
    f.global.checksum1.CodeErrEnd = 0x3FFF;
    const std::string text = HexLine(0x1000, {1, 2}) + HexLine(0x2000, {3}) + kHexEnd;
    EXPECT_EQ(Hex(text), IMAGE_LOCKED);
    EXPECT_EQ(f.sink.messages.size(), 1u);
    EXPECT_EQ(image.data[0x2000], 3); // the whole file was read
    f.ctx.Project().settings.pageLock12K = false;
    EXPECT_EQ(Hex(text), IMAGE_LOADED);
    f.ctx.Project().settings.pageLockEnd4K = true;
    dir.Write("o.hex", HexLine(0x3000, {7}) + kHexEnd);
    EXPECT_EQ(image.OverlayHexFile(dir.File("o.hex"), 0x4000), IMAGE_LOCKED_END_4K);
    EXPECT_EQ(image.LoadHexFile(dir.File("o.hex"), 0x4000), IMAGE_LOCKED);
    EXPECT_EQ(f.sink.messages.size(), 3u);
}

TEST_F(CodeImageTest, OverlayAppendsAndOnlyRaisesTheCodeEnd) {
    EXPECT_EQ(Hex(HexLine(0x100, {1, 2, 3, 4}) + kHexEnd), IMAGE_LOADED);
    dir.Write("o.hex", HexLine(0x10, {9}) + kHexEnd);
    EXPECT_EQ(image.OverlayHexFile(dir.File("o.hex"), 0x4000), IMAGE_LOADED);
    EXPECT_EQ(image.codeEnd, 0x104u);
    EXPECT_EQ(Ranges(), "256+4 16+1 ");
    dir.Write("big.hex", HexLine(0x3FF0, {9}) + kHexEnd);
    EXPECT_EQ(image.OverlayHexFile(dir.File("big.hex"), 0x4000), IMAGE_OVER_CODE_END);
}

TEST_F(CodeImageTest, BinaryFiles) {
    std::string bin(0x200, '\0');
    bin[0] = 1;
    bin[0x19B] = '\xFF';
    dir.Write("p.bin", bin);
    ASSERT_EQ(image.LoadBinFile(dir.File("p.bin"), 0x200), 0);
    EXPECT_EQ(image.codeEnd, 0x19Cu); // the last 100 zero bytes lie beyond the code end
    ASSERT_EQ(image.SaveBinFile(dir.File("out.bin"), 0x10), 1);
    EXPECT_EQ(dir.Read("out.bin"), bin.substr(0, 0x10));
    EXPECT_EQ(image.LoadBinFile(dir.File("none.bin"), 0x10), 1);
}

TEST_F(CodeImageTest, BurnFiles) {
    // A burn file of this chip: flash at 0, information area at 0x4000 (ID, IAP byte, code end).
    std::string text = HexLine(0, {0x02, 0x01, 0x00}) + HexLine(0x33, {0x32, 0x32}) + HexLine(0x3FFE, {0xE4, 0x7F});
    std::vector<uint8_t> info(0x40, 0xFF);
    info[0] = 0x36, info[1] = 0x16, info[2] = 0xA0, info[7] = 0x3C, info[14] = 0x01, info[15] = 0x24;
    for (uint32_t a = 0; a < 0x40; a += 16)
        text += HexLine(0x4000 + a, std::vector<uint8_t>(info.begin() + a, info.begin() + a + 16));
    text += kHexEnd;
    text += HexLine(0, {0, 0}); // the identification block after the end record is never read
    dir.Write("p.jorv", text);

    image.Allocate(0x4040);
    ASSERT_EQ(image.LoadBurnFile(dir.File("p.jorv"), 0x4000, true, false), IMAGE_LOADED);
    EXPECT_EQ(image.codeEnd, 0x124u);
    EXPECT_EQ(image.data[0x4000], 0x0C); // the IAP byte's low four bits at p
    EXPECT_EQ(image.data[0x33], 0);      // the reserved marker bytes cleared
    EXPECT_EQ(image.configWord[0], 0x7FE4);
    EXPECT_EQ(image.configWord[1], 0);
    EXPECT_EQ(image.infoByte, 0x3C);
    EXPECT_TRUE(image.CheckBurnFileId(dir.File("p.jorv")));

    // p one past the buffer (as the burn-file export allocates it): nothing is stored outside.
    image.Allocate(0x4000);
    ASSERT_EQ(image.LoadBurnFile(dir.File("p.jorv"), 0x4000, false, true), IMAGE_LOADED);
    EXPECT_EQ(image.data.size(), 0x4000u);
    EXPECT_EQ(image.codeEnd, 0x4040u); // the highest address + 1

    f.global.unCHIP_ID = 0x3616A1;
    EXPECT_FALSE(image.CheckBurnFileId(dir.File("p.jorv")));
    f.global.unCHIP_ID = 0x3616A0;
    f.global.unINFO_SIZE = 0x80;
    EXPECT_FALSE(image.CheckBurnFileId(dir.File("p.jorv")));
}

TEST_F(CodeImageTest, MergeRanges) {
    std::vector<AddressRange> r = {{16, 16, nullptr}, {0, 16, nullptr}, {40, 4, nullptr}, {44, 1, nullptr}};
    CCodeImage::MergeRanges(r);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].start, 0u);
    EXPECT_EQ(r[0].length, 32u);
    EXPECT_EQ(r[1].start, 40u);
    EXPECT_EQ(r[1].length, 5u);
}

} // namespace
