// IC_INFO::LoadOptionFile: the two readings of a chip's option file, the record's defaults and the
// checks a chip file must pass.
#include <gtest/gtest.h>

#include "chipdb/tin_text.h"
#include "tests/driver_test_support.h"

namespace {

// Feeds option-file texts to LoadOptionFile on one context's global record, then compares the
// record's fields or the exact loadError. Texts come from the ChipText builder, whose default
// loads as it stands, or from a shipped file; each case changes a section, adds XML or breaks a
// value. Load writes the text to one file name in a temporary folder, and Where rebuilds the
// matching "path:line: " prefix. googletest makes a new fixture for each test, so the record
// starts fresh there, but within a test all loads share it. Several tests depend on that: they
// load a good file first and check that a refused one leaves its values standing.
class OptionFileTest : public ::testing::Test {
  protected:
    // Loads the text as the global record's option file.
    bool Load(const std::string &text) {
        // The name is the same for each load, so Where can build the expected error prefix without
        // knowing which text was loaded last.
        dir.Write("chip.tin", text);
        return f.global.LoadOptionFile(dir.File("chip.tin"));
    }
    std::string Where(int line) { return dir.File("chip.tin") + ":" + std::to_string(line) + ": "; }
    // Loads a malformed text: refused with `what` at the line that holds `needle`.
    void ExpectRefused(const std::string &text, const std::string &needle, const std::string &what,
                       const std::string &name) {
        // A non-fatal expectation, so a table of cases runs on to its end and reports each failing
        // case by its name.
        EXPECT_FALSE(Load(text)) << name;
        // The whole message is compared, including path and line number. The needle must therefore
        // pick out the right line: text that also stands on an earlier line can make the expected
        // number wrong.
        EXPECT_EQ(f.global.loadError, Where(LineOf(text, needle)) + what) << name;
    }
    // Declared before the context, so it is destroyed after it and the folder object outlives the
    // record that loads from it.
    testsupport::TempDir dir;
    ContextFixture f;
};

TEST(ChipRecord, FreshRecordDefaults) {
    // Nothing is loaded here, so these are the values the record has from its construction alone.
    // A file that leaves a key out depends on them.
    IC_INFO c;
    EXPECT_EQ(c.byLCD_ON, 27);
    EXPECT_EQ(c.byLCD_TYPE, 1);
    EXPECT_EQ(c.unIC_DPTR, 2u);
    // 255 stands for "no configuration byte named". It cannot be mistaken for a real index,
    // because a file that names one must stay below 8.
    EXPECT_EQ(c.unW_IRCF, 255u);
    EXPECT_EQ(c.unIAPADDR, 255u);
    EXPECT_EQ(c.unWriteWordSize, 1u);
    for (uint32_t v : c.unW_LVR) EXPECT_EQ(v, 255u);
    EXPECT_EQ(c.optionTable.size(), 64u);
}

// Shows which section decides the number of configuration bytes: [IAPADDR] first, then
// [OPT_SIZE_FORCE], then the size the builder's text already states, 2. The last row sets both 01
// and 04 and expects 1, so [IAPADDR] wins even when it is the smaller.
TEST_F(OptionFileTest, ByteCountFromIapAddressForceOrSize) {
    struct Case {
        const char *iapaddr, *force;
        uint32_t expected;
    } cases[] = {{nullptr, nullptr, 2}, {"03", nullptr, 3}, {nullptr, "04", 4}, {"01", "04", 1}};
    // All four loads go into the same record. Row three expects 4 after row two loaded an
    // [IAPADDR] of 03, so it also shows that the earlier file's address does not carry over into
    // the next count.
    for (const Case &c : cases) {
        ChipText t;
        // A null entry leaves the builder's text untouched for that section, which is different
        // from writing it with an empty value: a section without a value is refused.
        if (c.iapaddr) t.Set("[IAPADDR]", c.iapaddr);
        if (c.force) t.Set("[OPT_SIZE_FORCE]", c.force);
        ASSERT_TRUE(Load(t.Text())) << f.global.loadError;
        EXPECT_EQ(f.global.unOptByteCount, c.expected);
    }
}

TEST_F(OptionFileTest, DefaultsTakenFromTheFlash) {
    ASSERT_TRUE(Load(ChipText().Text())) << f.global.loadError;
    // The builder's flash is 0x4000 bytes, and the user flash size takes that number when no
    // section states it.
    EXPECT_EQ(f.global.unUSER_FLASH_SIZE, 0x4000u);
    // Both CRC positions fall back to the flash size, which is the first address behind the flash
    // (0x3FFF is the last one inside).
    EXPECT_EQ(f.global.unCrc16HiAddr, 0x4000u);
    EXPECT_EQ(f.global.unCrc16LoAddr, 0x4000u);
    // The flag tells a fallback position from one the file names. It is 0 here although both
    // addresses hold a usable-looking 0x4000, so code must test the flag and not the addresses.
    EXPECT_EQ(f.global.bHasCrc16Addr, 0u);
    EXPECT_EQ(f.global.byLCD_ON, 27); // absent keys keep the defaults
    EXPECT_EQ(f.global.unW_IRCF, 255u);
}

TEST_F(OptionFileTest, ValueLines) {
    ChipText t;
    t.Set("[FLASHSIZE]", "4000\n8000")       // the last line wins
        .Set("[ERASERSIZE]", "5\n512\n5")    // single characters are no value
        .Set("[OPT_MASK_A]", "FF FF FF\n7F") // each line starts at byte 0
        .Set("[ISPVECTOR]", "0100")          // [VECTOR] is not found in it
        .Set("[ICROM_DLTIME]", "100")
        .Set("[ICROM_DLTIME_RETRY]", "1 250 300")
        .Set("[XRAM_SADDR_PLUS]", "8000 80FF")
        .Set("[CANTEDIT_SFR]", "03 F7 F8 D9")
        .Set("[W_LKMOVC]", "01 80 80")
        .Set("[FILE_ID]", "RQ36ICE16\n; comment\n*\nx")
        .Set("[IAP_SIZE]", "0 512 1024")
        .Set("[ITEM]", std::string("IRC\x01") + std::string(700, 'c'));
    // The two vector sections carry different numbers, 33 and 0100, so the checks below show that
    // each header received its own value and neither was matched inside the other.
    t.Remove("[VECTOR]").Set("[VECTOR]", "33");
    // Planted before the load in the fourth slot, which the three values of the retry line do not
    // reach. A loader that cleared the whole array first would lose it.
    f.global.unDlTimeRetry[3] = 77;
    ASSERT_TRUE(Load(t.Text())) << f.global.loadError;
    const IC_INFO &c = f.global;
    EXPECT_EQ(c.unFlashSize, 0x8000u);
    // The section is decimal: 512 is expected as five hundred and twelve, not as 0x512. The last
    // line, a lone 5, does not win here because it is passed over.
    EXPECT_EQ(c.unERASERSIZE, 512u);
    // The first line writes FF to bytes 0, 1 and 2; the second starts again at byte 0 and writes
    // just 7F, so bytes 1 and 2 keep their FF.
    EXPECT_EQ(std::vector<int>(c.byOPT_MASK_A, c.byOPT_MASK_A + 3), (std::vector<int>{0x7F, 0xFF, 0xFF}));
    EXPECT_EQ(c.unVECTOR, 0x33u);
    EXPECT_EQ(c.unISPVECTOR, 0x100u);
    EXPECT_EQ(c.unDlTimeRetry[0], 1u);
    EXPECT_EQ(c.unDlTimeRetry[1], 250u);
    EXPECT_EQ(c.unDlTimeRetry[2], 300u);
    EXPECT_EQ(c.unDlTimeRetry[3], 77u); // the values the line leaves out keep theirs
    // The text gives 100 under [ICROM_DLTIME], yet 250 is expected: the second value of the retry
    // line replaces it. Changing how either section is read can shift this field.
    EXPECT_EQ(c.unICROM_DLTIME, 250u);
    ASSERT_EQ(c.xramPlusList.size(), 1u);
    EXPECT_EQ(c.xramPlusList[0].start, 0x8000u);
    EXPECT_EQ(c.xramPlusList[0].end, 0x80FFu);
    // The end address belongs to the range, so the size is 0x80FF - 0x8000 + 1 = 0x100.
    EXPECT_EQ(c.xramPlusList[0].size, 0x100u);
    EXPECT_EQ(c.bHasXramPlus, 1);
    // The first value on the line is the count, 03, and the three after it are the register
    // addresses.
    EXPECT_EQ(c.byCantEditSfrCount, 3);
    // The stored list has one more element than the count: an FF closes it behind the three
    // addresses. Code that walks the list by its size would take that FF for an entry.
    EXPECT_EQ(c.pCantEditSfr, (std::vector<uint8_t>{0xF7, 0xF8, 0xD9, 0xFF}));
    EXPECT_TRUE(c.LkMovcEnabled());
    // The name comes from the section's first line; the comment, the star and the x below it must
    // not replace it, unlike number sections where the last line wins.
    EXPECT_EQ(c.szFILE_ID, "RQ36ICE16");
    EXPECT_EQ(c.bHasIAP_SIZE, 1);
    EXPECT_EQ(c.unIAP_SIZE[2], 1024u);
    // The byte 01 separates the choices of one item, so IRC is choice 0 and the run of 700 letters
    // is choice 1.
    EXPECT_EQ(c.optionTable[0].choices[1], std::string(700, 'c')); // long lines are read whole
}

TEST_F(OptionFileTest, LastLineWithoutLineFeedKeepsItsLastCharacter) {
    // Written directly instead of through Load, because the text must end without a line feed.
    // Losing the last character would turn 3616A5 into 0x3616A, which still reads as a number and
    // would pass unnoticed without the check on the value.
    dir.Write("tail.txt", "[FLASHSIZE]\n4000\n[CHIP_ID]\n3616A5");
    CTinText t;
    std::string error;
    ASSERT_TRUE(t.Load(dir.File("tail.txt"), error)) << error;
    uint32_t id = 0;
    EXPECT_TRUE(t.SectionValue("[CHIP_ID]", id, 16));
    EXPECT_EQ(id, 0x3616A5u);
    // The 9 is a marker: a lookup that finds no section returns false and must leave the caller's
    // variable as it was, so callers can preset a default.
    uint32_t none = 9;
    EXPECT_FALSE(t.SectionValue("[NONE]", none, 16));
    EXPECT_EQ(none, 9u);
}

TEST_F(OptionFileTest, ANumberSectionThatRunsIntoMarkupIsRefused) {
    // The last section before the comment's end reads the markup line "-->" as a value: no number,
    // where the reading used to take it as 0 and lose the section's own value.
    std::string text = ChipText().Text();
    // The 6 is the length of "[END]" with its line feed. With that header gone, nothing ends
    // [LCD_SIZE] before the markup line, which then follows 20 as a second value line; the last
    // line wins, so it is the one that gets parsed.
    text.replace(text.find("[END]\n"), 6, "[LCD_SIZE]\n20\n");
    EXPECT_FALSE(Load(text));
    EXPECT_EQ(f.global.loadError, Where(LineOf(text, "-->")) + "[LCD_SIZE] \"-->\" is not a hexadecimal number");
}

TEST_F(OptionFileTest, XmlElementsAndSwitches) {
    ChipText t;
    // Each element here departs from a missing one in some way: switches on, positions behind the
    // flash, a list item without its index, and a block turned off by its attribute. The literals
    // join into one line of XML.
    t.xml =
        "<LoadFlashWithNewHexFile>1</LoadFlashWithNewHexFile><EraseRomBeforeDownload>2</EraseRomBeforeDownload>"
        "<MinFirmwareVersion Enable=\"1\">3.b9</MinFirmwareVersion><RomChecksumType>1</RomChecksumType>"
        "<OnChipCRC16><HiAddr>4011</HiAddr><LoAddr>4010</LoAddr><StartAddr>100</StartAddr><EndAddr>3F00</EndAddr>"
        "</OnChipCRC16><MemoryCheck><Item><RomIndex>1</RomIndex><Addr>3FF0</Addr></Item><Item><Addr>10</Addr></Item>"
        "</MemoryCheck><MaybeSwitchID><ForceChip ID=\"36B1C0\" UseNewVerBoard=\"2\">KA</ForceChip></MaybeSwitchID>"
        "<Message Enable=\"0\"><ChipGroup>skipped</ChipGroup></Message>";
    ASSERT_TRUE(Load(t.Text())) << f.global.loadError;
    const IC_INFO &c = f.global;
    EXPECT_TRUE(c.downloadSwitches.loadFlashWithNewHexFile); // the download takes the code image's ranges
    // The element holds 2, not 1, and still counts as on.
    EXPECT_TRUE(c.downloadSwitches.eraseRomBeforeDownload);
    // Loading fills just the record. The work state that a download uses changes when the context
    // takes the switches from the record, so this call has to come between the load and the two
    // checks below.
    f.ctx.TakeDownloadSwitches(c);
    EXPECT_TRUE(f.ctx.Work().wholeImageDownload);
    EXPECT_TRUE(f.ctx.Work().eraseRomBeforeDownload);
    // Kept as text: "3.b9" is no plain number, and the check expects it letter for letter. Its
    // Enable attribute goes to a field of its own.
    EXPECT_EQ(c.strMinFirmwareVersion, "3.b9");
    EXPECT_EQ(c.nMinFirmwareVersionEnable, 1);
    EXPECT_EQ(c.unRomChecksumType, 1u);
    // Set because the file names the CRC positions, 4011 and 4010. Both lie in the 0x40-byte
    // information area behind the 0x4000-byte flash; a position past 0x403F would refuse the file.
    EXPECT_EQ(c.bHasCrc16Addr, 1u);
    EXPECT_EQ(c.unCRC16StartAddr, 0x100u);
    EXPECT_EQ(c.unCRC16EndAddrCfg, 0x3F00u);
    ASSERT_EQ(c.memCheckList.size(), 2u);
    EXPECT_EQ(c.memCheckList[0].romIndex, 1);
    EXPECT_EQ(c.memCheckList[0].addr, 0x3FF0u);
    // The second item has an address but no RomIndex, so the index reads as 0 and the item still
    // enters the list.
    EXPECT_EQ(c.memCheckList[1].romIndex, 0);
    ASSERT_EQ(c.forceChipList.size(), 1u);
    EXPECT_EQ(c.forceChipList[0].id, 0x36B1C0u);
    // The attribute says 2 and the field holds 1, so this is an on/off flag and not the number
    // from the file.
    EXPECT_EQ(c.forceChipList[0].useNewBoard, 1);
    EXPECT_EQ(c.forceChipList[0].name, "KA");
    // The block carries a chip group, but its Enable is 0, so the text inside must not reach the
    // record.
    EXPECT_EQ(c.message.chipGroup, "");
    // A later chip whose file leaves the switch 0 (or out) clears it: its download takes the
    // host's segments.
    ASSERT_TRUE(Load(ChipText().Text())) << f.global.loadError;
    EXPECT_FALSE(f.global.downloadSwitches.loadFlashWithNewHexFile);
    // The work state still holds the switches of the earlier chip until they are taken again;
    // loading the second file does not clear them by itself.
    f.ctx.TakeDownloadSwitches(f.global);
    EXPECT_FALSE(f.ctx.Work().wholeImageDownload);
}

TEST_F(OptionFileTest, FilesThatDoNotLoad) {
    EXPECT_FALSE(f.global.LoadOptionFile(""));
    EXPECT_FALSE(f.global.LoadOptionFile(dir.File("none.tin")));
    EXPECT_EQ(f.global.loadError, dir.File("none.tin") + ":0: cannot be opened");
    CTinText endless;
    std::string error;
    // The device delivers zero bytes without end, so Load can return only because it stops at its
    // limit, 8 * 1024 * 1024 = 8388608 bytes. Without a limit this test would not finish.
    EXPECT_FALSE(endless.Load("/dev/zero", error));
    EXPECT_EQ(error, "/dev/zero:0: holds more than 8388608 bytes");
    EXPECT_FALSE(Load("[MENU]\nA\n<ChipInfo>"));
    EXPECT_EQ(f.global.loadError.substr(0, Where(3).size()), Where(3));
    EXPECT_FALSE(Load(ChipText().Remove("[MENU]").Text()));
    EXPECT_EQ(f.global.loadError, Where(1) + "no [MENU] section");
}

// The debugger's method is the option file's EmulationType element, else its ROM type.
TEST_F(OptionFileTest, TheEmulationTypeIsTheRomTypeUnlessNamed) {
    // The fourth and fifth rows decide the order: a named type wins over the ROM type in both
    // directions. The fifth also shows that an element stating 0 is not the same as no element,
    // since ROM type 01 would otherwise give 1. Type 5 shows that a nonzero type alone does not
    // make a page-rewrite chip.
    struct Case {
        const char *romType, *xml;
        uint32_t type;
        bool pageRewrite;
    } cases[] = {{"00", "", 0, false},
                 {"05", "", 5, false},
                 {"01", "", 1, true},
                 {"00", "<EmulationType>1</EmulationType>\n", 1, true},
                 {"01", "<EmulationType>0</EmulationType>\n", 0, false}};
    for (const Case &c : cases) {
        // The 512-byte page and the external-RAM window of 0x200 = 512 bytes are set for all rows,
        // because the rows that end as page-rewrite chips are refused without them.
        ChipText t = ChipText().Set("[ICROM_TYPE]", c.romType).Set("[ERASERSIZE]", "512").Set("[XRAM_SIZE]", "0200");
        t.xml = c.xml;
        ASSERT_TRUE(Load(t.Text())) << f.global.loadError;
        EXPECT_EQ(f.global.EmulationType(), c.type) << c.romType << " " << c.xml;
        EXPECT_EQ(f.global.IsPageRewriteChip(), c.pageRewrite) << c.romType << " " << c.xml;
    }
}

// A malformed chip file is refused naming its line, and the record keeps what it held.
TEST_F(OptionFileTest, MalformedChipFiles) {
    ASSERT_TRUE(Load(ChipText().Set("[XRAM_SIZE]", "0100").Text())) << f.global.loadError;
    // Two texts just past a limit. The menu gets 64 names, Option 0 to Option 63, where 63 are
    // allowed, so the error falls on the line of Option 63. The option row gets 66 values behind
    // its first two numbers, where the limit is 65.
    std::string menu64, values66 = "00 FF";
    for (int i = 0; i < 64; ++i) menu64 += "Option " + std::to_string(i) + "\n";
    for (int i = 0; i < 66; ++i) values66 += " 01";
    // Kept on one line and without a MainRomPageSize, so the error about the missing page size has
    // to name the line of RomInfo.
    const std::string pageSelect = "<RomInfo Enable=\"1\" Type=\"1\"><Write1NeedErase>1</Write1NeedErase></RomInfo>";
    // A page-rewrite chip that fits the board's 512-byte page copies.
    auto pageRewrite = [] {
        // Holds the three settings that the page-rewrite cases need together; each of those cases
        // then spoils one thing, so the refusal can be traced to it.
        return ChipText().Set("[ICROM_TYPE]", "01").Set("[ERASERSIZE]", "512").Set("[XRAM_SIZE]", "0200");
    };
    // Proves that the unspoiled page-rewrite text loads. Otherwise the refusals below could come
    // from the base text instead of the changed section.
    ASSERT_TRUE(Load(pageRewrite().Text())) << f.global.loadError;
    ASSERT_TRUE(Load(ChipText().Set("[XRAM_SIZE]", "0100").Set("[ICROM_TYPE]", "00").Text())) << f.global.loadError;
    // The breakpoint limit on with slots 1 to FF, or off whatever its slots say.
    for (const char *limit :
         {"<BreakPointLimit Enable=\"1\"><StartIndex>1</StartIndex><Count>FF</Count></BreakPointLimit>",
          "<BreakPointLimit Enable=\"0\"><StartIndex>0</StartIndex><Count>0</Count></BreakPointLimit>"}) {
        ChipText t;
        // The first text is the widest range allowed: the last slot is 1 + 0xFF - 1 = 0xFF. The
        // second would be refused for slot 0 and for having no slots if its Enable were not 0.
        t.xml = limit;
        EXPECT_TRUE(Load(t.Text())) << limit << ": " << f.global.loadError;
    }
    // The loads above left other values in the record. This puts the window back to 0x100, the
    // marker that the loop below looks for after each refusal.
    ASSERT_TRUE(Load(ChipText().Set("[XRAM_SIZE]", "0100").Text())) << f.global.loadError;
    // Many cases sit on or just past a limit. Configuration bytes at 0x403F: there are two, and
    // the second, 0x4040, is behind the information area 0x4000..0x403F. Information area of
    // 0x1C001: 0x4000 + 0x1C001 = 0x20001, one byte over the buffer. Window 0xFF01 + 0x100 =
    // 0x10001, one over 64 KB. Flash of 0x10200: 129 pages of 512 bytes, one too many.
    struct Case {
        const char *name;
        ChipText text;
        // Where two sections clash, this fixes which one the error blames. The skip range 0x3F00 +
        // 0x200 = 0x4100 is reported at its length, and a work area at 0xFF00 that passes 64 KB is
        // reported at [XRAM_SIZE], although the case changed the start address.
        std::string needle; // the text on the line the error names
        std::string what;
    } cases[] = {
        {"byte index 8", ChipText().Set("[DIPSWITCH]", "08 01 00 01"), "08 01 00 01",
         "configuration byte index 08 is not below 8"},
        {"64 options", ChipText().Set("[MENU]", menu64 + "."), "Option 63", "more than 63 options under [MENU]"},
        {"66 values", ChipText().Set("[DIPSWITCH]", values66), values66, "more than 65 values in an option row"},
        {"range backwards", ChipText().Set("[XRAM_SADDR_PLUS]", "80FF 8000"), "80FF 8000",
         "[XRAM_SADDR_PLUS] range 80FF 8000 must end at or after its start and hold at most 64 KB"},
        {"range over 64 KB", ChipText().Set("[XRAM_SADDR_PLUS]", "0 10000"), "0 10000",
         "[XRAM_SADDR_PLUS] range 0 10000 must end at or after its start and hold at most 64 KB"},
        {"[W_IRCF] 8", ChipText().Set("[W_IRCF]", "08"), "[W_IRCF]",
         "[W_IRCF] names configuration byte 0x8, not below 8"},
        {"[W_LVR] 9", ChipText().Set("[W_LVR]", "09 0C 0C"), "[W_LVR]",
         "[W_LVR] names configuration byte 0x9, not below 8"},
        {"[W_LKMOVC] 8", ChipText().Set("[W_LKMOVC]", "08 80 80"), "[W_LKMOVC]",
         "[W_LKMOVC] names configuration byte 0x8, not below 8"},
        {"[OPT_SIZE] 9", ChipText().Set("[OPT_SIZE]", "09"), "[OPT_SIZE]", "more than 8 configuration bytes"},
        {"flash 0", ChipText().Set("[FLASHSIZE]", "00"), "[FLASHSIZE]", "flash size 0x0 must be 1 to 0x20000 bytes"},
        {"flash over 128 KB", ChipText().Set("[FLASHSIZE]", "20001"), "[FLASHSIZE]",
         "flash size 0x20001 must be 1 to 0x20000 bytes"},
        {"information area too short", ChipText().Set("[INFO_SIZE]", "0F"), "[INFO_SIZE]",
         "information area 0xF is shorter than 16 bytes"},
        {"configuration beyond the information area", ChipText().Set("[OPT_SADDR]", "403F"), "[OPT_SADDR]",
         "configuration bytes at 0x403F lie outside the flash and the information area"},
        {"code end beyond the flash", ChipText().Set("[CODE_END]", "4000"), "[CODE_END]",
         "code end 0x4000 lies beyond the flash"},
        {"vector beyond the flash", ChipText().Set("[VECTOR]", "3FF8"), "[VECTOR]",
         "vector area 0x3FF8 lies beyond the flash"},
        {"page-rewrite chip with 256-byte pages", pageRewrite().Set("[ERASERSIZE]", "256"), "[ERASERSIZE]",
         "a page-rewrite chip's flash page must be 512 bytes"},
        {"page-rewrite chip with a window short of a page", pageRewrite().Set("[XRAM_SIZE]", "01FF"), "[XRAM_SIZE]",
         "a page-rewrite chip needs an external-RAM window of one flash page"},
        {"page-rewrite chip whose work area passes 64 KB", pageRewrite().Set("[XRAM_SADDR]", "FF00"), "[XRAM_SIZE]",
         "a page-rewrite chip needs an external-RAM window of one flash page"},
        {"page-rewrite chip with a part page", pageRewrite().Set("[FLASHSIZE]", "4100"), "[FLASHSIZE]",
         "a page-rewrite chip's flash must be whole pages, at most 128"},
        {"page-rewrite chip over 128 pages", pageRewrite().Set("[FLASHSIZE]", "10200"), "[FLASHSIZE]",
         "a page-rewrite chip's flash must be whole pages, at most 128"},
        {"information area of 2 GB", ChipText().Set("[INFO_SIZE]", "80000000"), "[INFO_SIZE]",
         "information area 0x80000000 does not fit the 0x20000-byte program buffer behind the flash"},
        {"information area one byte past the buffer", ChipText().Set("[INFO_SIZE]", "1C001"), "[INFO_SIZE]",
         "information area 0x1C001 does not fit the 0x20000-byte program buffer behind the flash"},
        {"information area placed past the buffer", ChipText().Set("[INFO_SADDR]", "1FFF0"), "[INFO_SADDR]",
         "information area at 0x1FFF0 lies beyond the program buffer"},
        {"external-RAM window past 64 KB", ChipText().Set("[XRAM_SADDR]", "FF01").Set("[XRAM_SIZE]", "0100"),
         "[XRAM_SIZE]", "external-RAM window 0xFF01+0x100 lies beyond 64 KB"},
        {"LCD RAM past 64 KB", ChipText().Set("[LCD_ADDR]", "FFF0").Set("[LCD_SIZE]", "20"), "[LCD_SIZE]",
         "LCD RAM window 0xFFF0+0x20 lies beyond 64 KB"},
        {"monitor section that starts above its end", ChipText().Set("[SADDR_ICE]", "3C00").Set("[EADDR_ICE]", "3BFF"),
         "[SADDR_ICE]", "monitor section 0x3C00..0x3BFF starts above its end"},
        {"monitor section with a start only", ChipText().Set("[SADDR_ICE]", "3C00"), "[SADDR_ICE]",
         "monitor section 0x3C00..0x0 starts above its end"},
        {"monitor section beyond the flash", ChipText().Set("[SADDR_ICE]", "3C00").Set("[EADDR_ICE]", "4000"),
         "[EADDR_ICE]", "monitor section 0x3C00..0x4000 lies beyond the flash"},
        {"flash page of 0 bytes", ChipText().Set("[ERASERSIZE]", "00"), "[ERASERSIZE]", "a flash page of 0 bytes"},
        {"skip range beyond the flash", ChipText().Set("[ChkSum_SKIP]", "3F00").Set("[ChkSum_SKIP_NUM]", "200"),
         "[ChkSum_SKIP_NUM]", "checksum skip range beyond the flash"},
        // The code commands ORed these bits into their address: the flash's upper half would have
        // been written into the second region.
        {"second-region bits inside the flash", ChipText().Set("[WRITE_ID_OR_VALUE]", "20"), "[WRITE_ID_OR_VALUE]",
         "second-region bits 0x20 fall inside the flash's addresses (0..0x3FFF)"},
        {"second-region bits inside a 64 KB flash",
         ChipText().Set("[FLASHSIZE]", "10000").Set("[CODE_END]", "FFEF").Set("[WRITE_ID_OR_VALUE]", "80"),
         "[WRITE_ID_OR_VALUE]", "second-region bits 0x80 fall inside the flash's addresses (0..0xFFFF)"},
    };
    for (Case &c : cases) {
        // No reload is needed between the cases: all of them are refused, so the record must still
        // hold what the load before the table put there.
        ExpectRefused(c.text.Text(), c.needle, c.what, c.name);
        EXPECT_EQ(f.global.unXRAM_SIZE, 0x100u) << c.name << ": the record keeps its earlier state";
    }

    // The range ends follow two rules. The on-chip CRC end is the address after the last byte, so
    // 0x4000 fits and 0x4001 does not; the checksum lock end is the last byte itself, so 0x4000 is
    // already too far and 0x3FFF is the limit. For breakpoint slots the last one is start + count
    // - 1: 0xFD + 4 - 1 = 0x100, one past a byte.
    struct XmlCase {
        const char *name;
        // The XML is broken by line feeds so that the blamed element stands on a line apart from
        // its neighbours. Joined into one line, the cases could not tell a right line number from
        // its parent's.
        std::string xml, needle, what;
    } xmlCases[] = {
        {"node location 8", "<SystemConfig>\n<Node><Name>WDTE</Name><Location>8</Location></Node>\n</SystemConfig>",
         "<Node>", "SystemConfig node WDTE names a byte or bit outside the configuration bytes"},
        {"node start bit 8", "<SystemConfig>\n<Node><Name>ATDK</Name><StartBit>8</StartBit></Node>\n</SystemConfig>",
         "<Node>", "SystemConfig node ATDK names a byte or bit outside the configuration bytes"},
        {"force bit 8",
         "<SystemConfig><ForceBit>\n<Item byte=\"0\" bit=\"8\" value=\"1\" name=\"X\"/>\n</ForceBit></SystemConfig>",
         "<Item", "ForceBit X names a byte or bit outside the configuration bytes"},
        {"force byte 8",
         "<SystemConfig><ForceBit>\n<Item byte=\"8\" bit=\"0\" value=\"1\" name=\"Y\"/>\n</ForceBit></SystemConfig>",
         "<Item", "ForceBit Y names a byte or bit outside the configuration bytes"},
        // An element the file leaves out is named at the element it would be in.
        {"page-select chip without page size", "<Other/>\n" + pageSelect, "<RomInfo",
         "a page-select chip needs RomInfo/MainRomPageSize"},
        {"checksum position outside", "<ChecksumAddr>\n<HiAddr>4100</HiAddr>\n<LoAddr>4101</LoAddr>\n</ChecksumAddr>",
         "<HiAddr>", "ChecksumAddr 0x4100 lies outside the flash and the information area"},
        {"checksum low byte outside", "<ChecksumAddr>\n<HiAddr>4001</HiAddr>\n<LoAddr>4101</LoAddr>\n</ChecksumAddr>",
         "<LoAddr>", "ChecksumAddr 0x4101 lies outside the flash and the information area"},
        {"CRC position outside", "<OnChipCRC16>\n<HiAddr>4040</HiAddr><LoAddr>4041</LoAddr></OnChipCRC16>", "<HiAddr>",
         "OnChipCRC16/HiAddr 0x4040 lies outside the flash and the information area"},
        {"code end position inside the flash", "<CodeEndAddr>\n<HiAddr>100</HiAddr><LoAddr>101</LoAddr></CodeEndAddr>",
         "<HiAddr>", "CodeEndAddr 0x100 lies outside the flash and the information area"},
        {"IapRomAddr outside", "<Other/>\n<IapRomAddr>40</IapRomAddr>", "<IapRomAddr>",
         "IapRomAddr 0x40 lies outside the information area"},
        {"CRC range beyond the flash",
         "<OnChipCRC16>\n<StartAddr>0</StartAddr>\n<EndAddr>4001</EndAddr>\n</OnChipCRC16>", "<EndAddr>",
         "on-chip CRC16 range 0x0..0x4001 does not fit 0x4000"},
        {"CRC range backwards", "<OnChipCRC16>\n<StartAddr>200</StartAddr>\n<EndAddr>100</EndAddr>\n</OnChipCRC16>",
         "<StartAddr>", "on-chip CRC16 range 0x200..0x100 does not fit 0x4000"},
        {"second checksum lock range beyond the flash", "<Checksum2>\n<Start>0</Start>\n<End>4000</End>\n</Checksum2>",
         "<End>", "checksum lock range 0x0..0x4000 does not fit 0x3FFF"},
        // The breakpoint limit's slots: slot 0 is the go-to target's, a slot is a byte.
        {"breakpoint slots from 0",
         "<BreakPointLimit Enable=\"1\">\n<StartIndex>0</StartIndex>\n<Count>4</Count>\n</BreakPointLimit>",
         "<StartIndex>", "BreakPointLimit slots 0x0..0x3 must lie from 0x1 to 0xFF (slot 0 is the go-to target's)"},
        {"breakpoint slots past FF",
         "<BreakPointLimit Enable=\"1\">\n<StartIndex>FD</StartIndex>\n<Count>4</Count>\n</BreakPointLimit>",
         "<StartIndex>", "BreakPointLimit slots 0xFD..0x100 must lie from 0x1 to 0xFF (slot 0 is the go-to target's)"},
        {"breakpoint limit without slots",
         "<BreakPointLimit Enable=\"1\">\n<StartIndex>1</StartIndex>\n<Count>0</Count>\n</BreakPointLimit>", "<Count>",
         "BreakPointLimit is on without slots"},
    };
    for (XmlCase &c : xmlCases) {
        ChipText t;
        // The line feed keeps the text that follows the XML off the last element's line.
        t.xml = c.xml + "\n";
        ExpectRefused(t.Text(), c.needle, c.what, c.name);
    }
}

// Every number of the option file is its whole field: a field that is no number, or does not fit
// where it goes, refuses the file naming its line, the field and the text, and the record keeps
// what it held. An empty field states no number (0), as a missing element does.
TEST_F(OptionFileTest, NumbersAreReadWhole) {
    // The refused fields differ by kind: hexadecimal and decimal sections, byte lists, option
    // rows, and numbers inside the choice texts. For a list the message quotes the single bad
    // token, such as "1FF" out of "FF 1FF", not the whole line.
    struct Case {
        const char *name;
        // In the choice texts the literal is split right after the 01 separator. A C++ hex escape
        // takes in all hex digits that follow, so writing the next choice's 0 or 3 directly behind
        // it would change the escape.
        ChipText text;
        std::string needle; // the text on the line the error names; empty: the file loads
        std::string what;   // the error, or for a file that loads the field's value in hex
    } cases[] = {
        {"a letter after the digits", ChipText().Set("[INFO_SIZE]", "40Q"), "40Q",
         "[INFO_SIZE] \"40Q\" is not a hexadecimal number"},
        {"the flash size with a letter", ChipText().Set("[FLASHSIZE]", "1000Z"), "1000Z",
         "[FLASHSIZE] \"1000Z\" is not a hexadecimal number"},
        {"no number at all", ChipText().Set("[VECTOR]", "none"), "none",
         "[VECTOR] \"none\" is not a hexadecimal number"},
        {"a prefix without digits", ChipText().Set("[VECTOR]", "0x"), "0x",
         "[VECTOR] \"0x\" is not a hexadecimal number"},
        {"a sign", ChipText().Set("[VECTOR]", "-33"), "-33", "[VECTOR] \"-33\" is not a hexadecimal number"},
        {"more than 32 bits", ChipText().Set("[ChkSum_SKIP]", "100000000"), "100000000",
         "[ChkSum_SKIP] \"100000000\" is larger than 0xFFFFFFFF"},
        {"a decimal section", ChipText().Set("[ICROM_BUSY]", "1a"), "1a",
         "[ICROM_BUSY] \"1a\" is not a decimal number"},
        {"a byte of more than 8 bits", ChipText().Set("[OPT_MASK_A]", "FF 1FF"), "FF 1FF",
         "[OPT_MASK_A] \"1FF\" is larger than 0xFF"},
        {"a byte that is none", ChipText().Set("[OPT_MASK_A]", "FF F-"), "FF F-",
         "[OPT_MASK_A] \"F-\" is not a hexadecimal number"},
        {"a token of one line", ChipText().Set("[SETCTRL_VALUE]", "01 00 01 0O"), "01 00 01 0O",
         "[SETCTRL_VALUE] \"0O\" is not a hexadecimal number"},
        {"an option row's value", ChipText().Set("[DIPSWITCH]", "00 01 00 O1"), "00 01 00 O1",
         "[DIPSWITCH] \"O1\" is not a hexadecimal number"},
        {"the chip ID", ChipText().Set("[CHIP_ID]", "3616A0h"), "3616A0h",
         "[CHIP_ID] \"3616A0h\" is not a hexadecimal number"},
        {"a boot vector choice",
         ChipText()
             .Set("[MENU]", "BOOTV\n.")
             .Set("[ITEM]", "0x0000\x01"
                            "0x00Q0"),
         "0x00Q0", "[ITEM] BOOTV \"0x00Q0\" is not a hexadecimal number"},
        {"an IAP range choice's end",
         ChipText()
             .Set("[MENU]", "IAP data reserve range\n.")
             .Set("[ITEM]", "None\x01"
                            "Area (3C00~3DFG)"),
         "3DFG", "[ITEM] IAP data reserve range \"3DFG\" is not a hexadecimal number"},
        {"choice numbers with and without a prefix",
         ChipText()
             .Set("[MENU]", "BOOTV\nIAP data reserve range\n.")
             .Set("[ITEM]", "0x0000\x01"
                            "3800\nNone\x01"
                            "Area ( 0x3C00~3DFF )")
             .Set("[DIPSWITCH]", "00 01 00 01\n00 02 00 02")
             .Set("[XRAM_SIZE]", "0300"),
         "", "300"},
        {"with a prefix and blanks around", ChipText().Set("[XRAM_SIZE]", " 0x0200\t"), "", "200"},
        {"the largest number", ChipText().Set("[XRAM_SIZE]", "0100").Set("[EN_IAPWE]", "FFFFFFFF"), "", "100"},
    };
    for (Case &c : cases) {
        // Reloaded for each case, because the cases that load change the window, to 0x300 or 0x200
        // for instance, and the next refusal is checked against 0x100.
        ASSERT_TRUE(Load(ChipText().Set("[XRAM_SIZE]", "0100").Text())) << f.global.loadError;
        if (c.needle.empty()) {
            EXPECT_TRUE(Load(c.text.Text())) << c.name << ": " << f.global.loadError;
            // The expected text is read as hexadecimal, so "200" means 0x200. This is how the
            // prefix and the blanks around " 0x0200" are shown to be dropped without changing the
            // number.
            EXPECT_EQ(f.global.unXRAM_SIZE, std::stoul(c.what, nullptr, 16)) << c.name;
            continue;
        }
        ExpectRefused(c.text.Text(), c.needle, c.what, c.name);
        EXPECT_EQ(f.global.unXRAM_SIZE, 0x100u) << c.name << ": the record keeps its earlier state";
    }
    // Depends on the order of the table: the record holds the last case's file at this point, and
    // that case set [EN_IAPWE] to FFFFFFFF. A case appended behind it would break this check.
    EXPECT_EQ(f.global.unEN_IAPWE, 0xFFFFFFFFu);

    // Elements and attributes are told apart in the message, and nested ones are named with their
    // whole path. An empty element reads as 0, but an empty attribute, StopFlow here, is refused
    // as no number.
    struct XmlCase {
        const char *name;
        // SkipCheckID is signed: -1 loads, and 2147483648 is refused because the largest 32-bit
        // signed value is 2147483647. The flow step's flag is unsigned, so its limit is 4294967295
        // and 4294967296 is one over.
        std::string xml, needle, what; // needle empty: the file loads, `what` its SkipCheckID
    } xmlCases[] = {
        {"the emulator memory with letters", "<AllocateEVMemorySize>10040xyz</AllocateEVMemorySize>",
         "<AllocateEVMemorySize>", "<AllocateEVMemorySize> \"10040xyz\" is not a hexadecimal number"},
        {"an element below another", "<OnChipCRC16>\n<StartAddr>1OO</StartAddr>\n</OnChipCRC16>", "<StartAddr>",
         "<OnChipCRC16><StartAddr> \"1OO\" is not a hexadecimal number"},
        {"more than 32 bits", "<IapRomAddr>1FFFFFFFF</IapRomAddr>", "<IapRomAddr>",
         "<IapRomAddr> \"1FFFFFFFF\" is larger than 0xFFFFFFFF"},
        {"a decimal element", "<SkipCheckID>yes</SkipCheckID>", "<SkipCheckID>",
         "<SkipCheckID> \"yes\" is not a decimal number"},
        {"a decimal beyond 32 bits", "<SkipCheckID>2147483648</SkipCheckID>", "<SkipCheckID>",
         "<SkipCheckID> \"2147483648\" does not fit 32 bits"},
        {"an attribute", "<RomInfo Enable=\"Y\"/>", "<RomInfo",
         "<RomInfo> attribute Enable \"Y\" is not a decimal number"},
        {"a repeated element",
         "<MemoryCheck>\n<Item><Addr>3FF0</Addr></Item>\n<Item><Addr>3FG0</Addr></Item>\n</MemoryCheck>", "3FG0",
         "<MemoryCheck><Item><Addr> \"3FG0\" is not a hexadecimal number"},
        {"a configuration node's byte",
         "<SystemConfig><Node>\n<Enable_Value>100</Enable_Value>\n</Node></SystemConfig>", "<Enable_Value>",
         "<SystemConfig><Node><Enable_Value> \"100\" is larger than 0xFF"},
        {"a register group's address", "<Status><Port0 Addr=\"8O\"/></Status>", "<Port0",
         "<Status><Port0> attribute Addr \"8O\" is not a hexadecimal number"},
        {"a flow step's download time with junk",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Test_ReadRom\" "
         "ICROM_DLTIME=\"300ms\"/>\n</DownloadFlash></FlowControl>",
         "300ms", "<FlowControl><DownloadFlash><Item> attribute ICROM_DLTIME \"300ms\" is not a decimal number"},
        {"a flow step's switch as a word",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Test_ReadRom\" "
         "IsChangeICROM_DLTIME=\"Y\"/>\n</DownloadFlash></FlowControl>",
         "IsChangeICROM_DLTIME",
         "<FlowControl><DownloadFlash><Item> attribute IsChangeICROM_DLTIME \"Y\" is not a decimal number"},
        {"a flow step's flag beyond 32 bits",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Test_ReadRom\" ForceICE_MODE=\"4294967296\"/>\n</DownloadFlash>"
         "</FlowControl>",
         "4294967296",
         "<FlowControl><DownloadFlash><Item> attribute ForceICE_MODE \"4294967296\" is larger than 4294967295"},
        {"an empty stop switch", "<FlowControl>\n<DownloadFlash StopFlow=\"\"/>\n</FlowControl>", "StopFlow",
         "<FlowControl><DownloadFlash> attribute StopFlow \"\" is not a decimal number"},
        {"a negative decimal", "<SkipCheckID>-1</SkipCheckID>", "", "-1"},
        {"an empty element", "<SkipCheckID></SkipCheckID>", "", "0"},
    };
    for (XmlCase &c : xmlCases) {
        // The files with an empty needle load and overwrite the record, so the marker value has to
        // be set again before each case.
        ASSERT_TRUE(Load(ChipText().Set("[XRAM_SIZE]", "0100").Text())) << f.global.loadError;
        ChipText t;
        t.xml = c.xml + "\n";
        if (c.needle.empty()) {
            EXPECT_TRUE(Load(t.Text())) << c.name << ": " << f.global.loadError;
            // Read as decimal with a sign, in contrast to the table above, whose expected values
            // are hexadecimal.
            EXPECT_EQ(f.global.nSkipCheckID, std::stoi(c.what)) << c.name;
            continue;
        }
        ExpectRefused(t.Text(), c.needle, c.what, c.name);
        EXPECT_EQ(f.global.unXRAM_SIZE, 0x100u) << c.name << ": the record keeps its earlier state";
    }
}

// A shipped option file mutated as a user's copy might be: a section the download, burn file or
// debugging reads, deleted or misspelled, or left without its value, is refused naming its line (a
// missing one at line 1) instead of read as 0; a section the reader does not know, or one that
// stands twice, likewise. A section with a default keeps it when it is left out.
TEST_F(OptionFileTest, MutatedShippedFiles) {
    // Read once into memory; the mutations below work on copies of this string, and the shipped
    // file itself is not written.
    const std::string shipped = testsupport::ReadFile(DataDriverFolder() + "/tin/Option/RQ36F16.tin");
    ASSERT_TRUE(Load(shipped)) << f.global.loadError;
    // Replaces the first match in a copy. The search is checked twice on purpose: a fatal
    // assertion cannot be used in a function that returns a value, and calling replace with npos
    // would throw. If a shipped file changes, the case fails with the text it was looking for.
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string text = shipped;
        EXPECT_NE(text.find(from), std::string::npos) << from;
        if (text.find(from) != std::string::npos) text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Puts a second [XRAM_SIZE] in front of [MENU]. Its value 0200 is part of the case's needle,
    // which lets the line search pick this header and not the shipped one.
    const std::string twice = replaced("[MENU]\n", "[XRAM_SIZE]\n0200\n[MENU]\n");
    struct Case {
        const char *name;
        std::string text;
        std::string needle; // the text on the line the error names; empty: line 1
        std::string what;
    } cases[] = {
        {"[OPT_SADDR] deleted", replaced("[OPT_SADDR]\n3FFE\n", ""), "", "no [OPT_SADDR] section"},
        {"[INFO_SADDR] without its value", replaced("[INFO_SADDR]\n4000\n", "[INFO_SADDR]\n"), "[INFO_SADDR]\n",
         "[INFO_SADDR] has no value"},
        {"[OPT_ICE] misspelled", replaced("[OPT_ICE]\n", "[OPT_IC]\n"), "[OPT_IC]", "unknown section [OPT_IC]"},
        {"[ICROM_TYPE] deleted", replaced("[ICROM_TYPE]\n00\n", ""), "", "no [ICROM_TYPE] section"},
        {"[OPT_MASK_O] deleted", replaced("[OPT_MASK_O]\nE0 7C\n", ""), "", "no [OPT_MASK_O] section"},
        {"[OPT_ICE_A] deleted", replaced("[OPT_ICE_A]\nFF FF\n", ""), "", "no [OPT_ICE_A] section"},
        {"[CHIP_ID] without its value", replaced("[CHIP_ID]\n3616A0\n", "[CHIP_ID]\n"), "[CHIP_ID]",
         "[CHIP_ID] has no value"},
        {"[ICROM_TYPE] without its value", replaced("[ICROM_TYPE]\n00\n", "[ICROM_TYPE]\n"), "[ICROM_TYPE]",
         "[ICROM_TYPE] has no value"},
        {"an optional section misspelled", replaced("[VECTOR_SIZE]", "[VECTOR_SZIE]"), "[VECTOR_SZIE]",
         "unknown section [VECTOR_SZIE]"},
        {"an optional section without its value", replaced("[W_IRCF]\n00\n", "[W_IRCF]\n"), "[W_IRCF]",
         "[W_IRCF] has no value"},
        {"a section twice", twice, "[XRAM_SIZE]\n0200",
         "[XRAM_SIZE] stands again (first at line " + std::to_string(LineOf(twice, "[XRAM_SIZE]")) + ")"},
    };
    for (const Case &c : cases) {
        // The starting state for the check on unOPT_SADDR below: 0x3FFE is the shipped file's own
        // value, so it has to be in the record before the mutated text is tried.
        ASSERT_TRUE(Load(shipped)) << f.global.loadError;
        EXPECT_FALSE(Load(c.text)) << c.name;
        // An empty needle stands for a deleted section, which leaves no text to search for.
        const int line = c.needle.empty() ? 1 : LineOf(c.text, c.needle);
        EXPECT_EQ(f.global.loadError, Where(line) + c.what) << c.name;
        EXPECT_EQ(f.global.unOPT_SADDR, 0x3FFEu) << c.name << ": the record keeps its earlier state";
    }

    // Sections with a default keep it when they are left out (in a fresh record): none (255) for
    // [W_IRCF], [W_LVR] and [IAPADDR], 2 data pointers, the flash size as the user's flash.
    std::string defaults = shipped;
    // Each entry must match the shipped text exactly, value included; if one is not found, erase
    // throws and the test fails here. [IAPADDR] is not in the list although it is checked below.
    for (const std::string section :
         {"[W_IRCF]\n00\n", "[W_LVR]\n00 0C 0C\n", "[IC_DPTR]\n02\n", "[USER_FLASH_SIZE]\n4000\n"})
        defaults.erase(defaults.find(section), section.size());
    dir.Write("defaults.tin", defaults);
    // A record of its own, since the fixture's record has already loaded the shipped file and
    // could show values from it instead of the defaults. That is also why Load is not used here:
    // it works on the fixture's record.
    ContextFixture fresh;
    ASSERT_TRUE(fresh.global.LoadOptionFile(dir.File("defaults.tin"))) << fresh.global.loadError;
    EXPECT_EQ(fresh.global.unW_IRCF, 0xFFu);
    EXPECT_EQ(fresh.global.unW_LVR[0], 0xFFu);
    EXPECT_EQ(fresh.global.unIAPADDR, 0xFFu);
    EXPECT_EQ(fresh.global.unIC_DPTR, 2u);
    EXPECT_EQ(fresh.global.unUSER_FLASH_SIZE, 0x4000u);
}

// AllocateEVMemorySize sizes the emulator memory of the flash and the information area behind it,
// and restates their sum; a value that does not is refused at its line, naming both.
TEST_F(OptionFileTest, EmulatorMemoryRestatesTheFlashAndTheInformationArea) {
    // The information area is 0x40 bytes, so the accepted values are 0x4000 + 0x40 = 0x4040 and
    // 0x10000 + 0x40 = 0x10040. A 0 counts like a missing element. The sum must match exactly: the
    // bare flash size 0x4000 is refused as well, and 0x20001 gets the same message as other
    // mismatches even though it also exceeds the program buffer.
    struct Case {
        const char *name, *flash, *allocate; // allocate: nullptr leaves the element out
        const char *error;                   // nullptr: the file loads
    } cases[] = {
        {"flash and information area", "4000", "4040", nullptr},
        {"64 KB flash", "10000", "10040", nullptr},
        {"left out", "8000", nullptr, nullptr},
        {"zero names none", "8000", "0", nullptr},
        {"a 16 KB chip's value beside 32 KB flash", "8000", "4040",
         "AllocateEVMemorySize 0x4040 is not the flash 0x8000 plus the information area 0x40 (0x8040)"},
        {"smaller than the flash", "8000", "1000",
         "AllocateEVMemorySize 0x1000 is not the flash 0x8000 plus the information area 0x40 (0x8040)"},
        {"the flash without the information area", "4000", "4000",
         "AllocateEVMemorySize 0x4000 is not the flash 0x4000 plus the information area 0x40 (0x4040)"},
        {"past the program buffer", "4000", "20001",
         "AllocateEVMemorySize 0x20001 is not the flash 0x4000 plus the information area 0x40 (0x4040)"},
    };
    for (const Case &c : cases) {
        // The window of 0x100 differs on purpose from the 0x200 loaded before a refused case, so a
        // value leaking from the refused text would be seen.
        ChipText t = ChipText().Set("[FLASHSIZE]", c.flash).Set("[XRAM_SIZE]", "0100");
        // A null entry leaves the XML out altogether. Otherwise another element stands on the line
        // before, so the error has to find the line of AllocateEVMemorySize itself.
        if (c.allocate)
            t.xml = "<RomChecksumType>0</RomChecksumType>\n<AllocateEVMemorySize>" + std::string(c.allocate) +
                    "</AllocateEVMemorySize>\n";
        const std::string text = t.Text();
        if (!c.error) {
            EXPECT_TRUE(Load(text)) << c.name << ": " << f.global.loadError;
            continue;
        }
        // Done after the text is built but before it is loaded; the check on 0x200 below would
        // otherwise see what an earlier row left behind.
        ASSERT_TRUE(Load(ChipText().Set("[XRAM_SIZE]", "0200").Text())) << f.global.loadError;
        EXPECT_FALSE(Load(text)) << c.name;
        EXPECT_EQ(f.global.loadError, Where(LineOf(text, "<AllocateEVMemorySize>")) + c.error) << c.name;
        EXPECT_EQ(f.global.unXRAM_SIZE, 0x200u) << c.name << ": the record keeps its earlier state";
    }
}

} // namespace
