// The burn-file maker's checks, side files and identification block, and the make package.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>

#include "emulink/burn_file.h"
#include "tests/driver_test_support.h"

namespace {

// Runs the burn-file maker and the make package against a small driver folder built in a temporary
// directory. SetUp lays out that folder with a monitor file and points the context at it; Chip
// writes and loads an option file; Make writes the HEX file and runs MakeBurnFile, leaving the
// messages of that run in the sink. A test therefore calls Chip before Make, then looks at the
// result code, the messages and the files left behind. The package tests call WritePackageSources
// first and then WriteMakePackage on the same maker.
class MakerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(dir.File("driver").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.File("driver/ChipData").c_str(), 0700), 0);
        // 0x3FF0 bytes reach from address 0 to 0x3FEF, the code end that Chip sets with
        // [EADDR_ICE].
        dir.Write("driver/ChipData/MON.bin", std::string(0x3FF0, '\0'));
        CJorvInfo &ctx = f.ctx;
        // The closing slash is part of the value: the package's DllFolderPath is expected with it.
        ctx.Folder().folder = dir.File("driver") + "/";
        ctx.Folder().chipDataFolder = "ChipData";
        ctx.Folder().version = "1.00";
        ASSERT_TRUE(ctx.Folder().messages.Load(DataDriverFolder() + "/ChipData/RQ36Dll.tic"));
        ctx.Folder().messages.SelectLanguage(1033);
        ctx.Folder().setting.UseLanguageXml = 1;
        ctx.Folder().setting.OnChipCRC16 = 1;
        ctx.Selection().name = "TEST";
        // Fixes the time stamp of the identification block, so that its text does not change from
        // run to run.
        setenv("SOURCE_DATE_EPOCH", "1767225600", 1); // 2026-01-01 00:00:00 UTC
        setenv("TZ", "UTC", 1);
        // The C library takes up the changed TZ when tzset is called.
        tzset();
    }
    // The environment belongs to the process, so without this the fixed time would reach the tests
    // that run afterwards.
    void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }
    // Takes the chip by value, so the additions here do not reach the caller's copy. A [FILE_ID]
    // that the caller set is kept, which is how the case with the missing monitor gets its NONE;
    // other chips get MON, the file from SetUp. The monitor's range 3C00 to 3FEF is the same for
    // each chip, and the expected addresses in the tests rest on it.
    void Chip(ChipText t) {
        bool named = false;
        for (const auto &s : t.sections) named = named || s.first == "[FILE_ID]";
        if (!named) t.Set("[FILE_ID]", "MON");
        t.Set("[SADDR_ICE]", "3C00").Set("[EADDR_ICE]", "3FEF");
        dir.Write("chip.tin", t.Text());
        ASSERT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
        f.global.curChip.strName = "TEST";
        f.global.LoadDefaultConfig();
    }
    // What the make package copies from the driver folder: the outside program's files, the
    // driver's version file and the chip's option file (of the chip TEST).
    void WritePackageSources() {
        // Each file holds its own name as its content, so a copy in the package can be told from
        // an older file or a changed one.
        for (const char *file : {"Dorrin.exe", "Dorrin.tic", "01.bmp"})
            dir.Write(std::string("driver/ChipData/") + file, file);
        dir.Write("driver/appCheck", "Current Version = 3\r\n");
        ASSERT_EQ(::mkdir(dir.File("driver/tin").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.File("driver/tin/Option").c_str(), 0700), 0);
        dir.Write("driver/tin/Option/TEST.tin", "the chip's options");
        // A package test may run without calling Chip, which otherwise sets this name.
        f.global.curChip.strName = "TEST";
    }
    // An empty hex text writes nothing and leaves a p.hex that is already there as it is; a test
    // that wants the file missing has to remove it first. The messages are cleared so that a
    // caller sees those of this run alone. The paths go in as p.jorv for the result and p, without
    // its extension, for the program.
    int Make(const std::string &hex, unsigned flags = kBurnCheckRanges) {
        if (!hex.empty()) dir.Write("p.hex", hex);
        f.sink.messages.clear();
        return f.ctx.BurnFileMaker().MakeBurnFile(f.global, dir.File("p.jorv"), dir.File("p"), flags);
    }
    // Declared before f and therefore destroyed after it, since the context in f holds paths into
    // this folder.
    testsupport::TempDir dir;
    ContextFixture f;
};

// A minimal 8051 program that raises no message: a jump at 0 to 0x0100 (02 01 00) and there a jump
// to itself (80 FE, two bytes back). It stays clear of 0x33 to 0x3A and of the monitor from
// 0x3C00.
const std::string kProgram = HexLine(0, {0x02, 0x01, 0x00}) + HexLine(0x100, {0x80, 0xFE}) + kHexEnd;

// What the maker refuses, and what it reports.
TEST_F(MakerTest, ChecksTable) {
    // The CRC16 node names location 0 and enable value 01, which the chips using this text meet
    // with option bytes "01 00". The CRC bytes then lie at 0x3F00 and 0x3F01, the addresses that
    // the overlap case expects in its message.
    const std::string crcXml =
        "<SystemConfig><NoUseWDT>1</NoUseWDT><Node><Name>On Chip CRC16</Name><Location>0</Location>"
        "<Enable_Value>01</Enable_Value></Node></SystemConfig>"
        "<OnChipCRC16><HiAddr>3F01</HiAddr><LoAddr>3F00</LoAddr><EndAddr>3000</EndAddr></OnChipCRC16>";
    // High and low address stand the other way round than in crcXml: here the low byte has the
    // higher address. The messages name the low byte's address first, hence "0x3E01 and 0x3E00"
    // but "0x3F00 and 0x3F01".
    const std::string bootXml = "<BootChecksumAddr><HiAddr>3E00</HiAddr><LoAddr>3E01</LoAddr></BootChecksumAddr>"
                                "<OnChipCRC16><BootHiAddr>3E10</BootHiAddr><BootLoAddr>3E11</BootLoAddr></OnChipCRC16>";
    // The [ITEM] text below is split after \x01 because a hex escape takes in the hex digits that
    // follow it: written in one piece, \x010100 would be a single character out of range.
    const std::string bootRows = "BOOTV\n.";
    // A chip with a boot checksum at 0x3E00/0x3E01 and a boot CRC16 behind it.
    ChipText bootChip = ChipText()
                            .Set("[MENU]", bootRows)
                            .Set("[ITEM]", "0000\x01"
                                           "0100")
                            .Set("[DIPSWITCH]", "00 02 00 02")
                            .Set("[OPT_ICE]", "02 00")
                            .Set("[FIRST]", "2");
    bootChip.xml = bootXml;
    // The messages must match in number, order and text. The codes lie just inside the refused
    // ranges: one byte at 0x4100 makes a size of 0x4101 on a 0x4000 chip; 0x3FF5 fits the chip but
    // lies past the code end 0x3FEF; with 0x3000 bytes usable, 0x3000 is the first address too
    // many. IAP index 1 of the table "0 512" gives 0x200 bytes, so the reserve runs from 0x3C00 to
    // 0x3DFF and 0x3C10 hits it. The marker area and the configuration word give a message, yet
    // the file is still made.
    struct Case {
        const char *name;
        ChipText chip;
        std::string hex; // "" = no HEX file
        int result;
        std::vector<std::string> messages;
    } cases[] = {
        {"HEX missing", ChipText(), "", kBurnConvertError, {"The HEX file " + dir.File("p") + ".hex is missing."}},
        {"HEX malformed",
         ChipText(),
         ":0200000001020A\n",
         kBurnConvertError,
         {dir.File("p") + ".hex:1: checksum does not match the record"}},
        {"code too large",
         ChipText(),
         HexLine(0x4100, {1}) + kHexEnd,
         kBurnConvertError,
         {"Code size over range: chip size 0x4000, code size 0x4101."}},
        {"monitor missing",
         ChipText().Set("[FILE_ID]", "NONE"),
         kProgram,
         kBurnConvertError,
         {"Fail to open file(.bin)", dir.File("driver") + "/ChipData/NONE.bin"}},
        {"code beyond the end",
         ChipText(),
         HexLine(0x3FF5, {1}) + kHexEnd,
         kBurnFailed,
         {"Code lies beyond the code end 0x3FEF."}},
        {"marker area",
         ChipText(),
         HexLine(0x34, {0x11, 0x32}) + kHexEnd,
         kBurnMade,
         {"1.Code Range Error!! 0x33~0x3A Can't Be Used!!\n\n2.Link the program with fennic's CODE(0040H-3BFFH) "
          "control: the emulator keeps the addresses outside it for its vector area and its monitor."}},
        {"configuration overlap",
         ChipText(),
         HexLine(0x3FFE, {1}) + kHexEnd,
         kBurnMade,
         {"The code overlaps the configuration word."}},
        {"IAP below the code",
         ChipText().Set("[IAPADDR]", "01").Set("[OPT_ICE]", "00 0C"),
         HexLine(0x3000, {1}) + kHexEnd,
         kBurnIapRangeError,
         {"The code does not fit below the IAP area (0x3000 bytes usable)."}},
        {"IAP index outside the table",
         ChipText().Set("[IAPADDR]", "01").Set("[OPT_ICE]", "00 0C").Set("[IAP_SIZE]", "0 512"),
         kProgram,
         kBurnIapRangeError,
         {"IAP size index 12 lies outside the [IAP_SIZE] table of TEST"}},
        {"IAP reserve holds code",
         ChipText()
             .Set("[IAPADDR]", "01")
             .Set("[OPT_ICE]", "00 01")
             .Set("[IapAreaType]", "01")
             .Set("[IAP_SIZE]", "0 512")
             .Set("[MENU]", "IAP data reserve range\n.")
             .Set("[ITEM]", "None\x01"
                            "Area (3C00~3DFF)")
             .Set("[DIPSWITCH]", "01 0F 00 01")
             .Set("[FIRST]", "2"),
         HexLine(0x3C10, {1}) + kHexEnd,
         kBurnIapRangeError,
         {"Code at 0x3C10 lies in the IAP data reserve range 0x3C00~0x3DFF."}},
        {"code at the CRC16 bytes",
         [&] {
             // The XML text is a field and not something Set can chain, so a lambda builds this
             // chip in place.
             ChipText t = ChipText().Set("[OPT_ICE]", "01 00");
             t.xml = crcXml;
             return t;
         }(),
         HexLine(0x3F00, {1}) + kHexEnd,
         kBurnCrc16Error,
         {"The code overlaps the CRC16 bytes 0x3F00 and 0x3F01."}},
        {"code at the boot checksum",
         bootChip,
         HexLine(0x3E01, {1}) + kHexEnd,
         kBurnBootChecksumOverlap,
         {"The code overlaps the boot checksum bytes 0x3E01 and 0x3E00."}},
        {"code at the boot CRC16",
         bootChip,
         HexLine(0x3E10, {1}) + kHexEnd,
         kBurnCrc16Error,
         {"The code overlaps the boot CRC16 bytes 0x3E11 and 0x3E10."}},
    };
    // One context serves the whole table, so Chip has to load each case's options anew before its
    // run.
    for (Case &c : cases) {
        Chip(c.chip);
        // An older burn file stands ready, so that a refused run can be seen to leave it as it
        // was. The HEX file of the case before has to go, or the case without one would find it.
        dir.Write("p.jorv", "older burn file");
        ::unlink(dir.File("p.hex").c_str());
        int result = Make(c.hex);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(f.sink.messages, c.messages) << c.name;
        if (result != kBurnMade) {
            EXPECT_EQ(dir.Read("p.jorv"), "older burn file") << c.name;
        }
    }
}

TEST_F(MakerTest, InsertCodeBeyondTheEnd) {
    Chip(ChipText());
    f.ctx.Project().settings.INSERT_CODE_ENABLE = true;
    // 0x3FF0 is the first address past the code end, the smallest start that is refused.
    f.ctx.Project().settings.insertCodeAddress = 0x3FF0;
    f.ctx.Project().settings.insertCodeLength = 2;
    EXPECT_EQ(Make(kProgram), kBurnFailed);
    EXPECT_EQ(f.sink.messages, std::vector<std::string>{"The insert-code range starts beyond the code end 0x3FEF."});
    EXPECT_EQ(Make(kProgram, 0), kBurnMade); // without the range checks the range is written
}

TEST_F(MakerTest, HexFileAge) {
    Chip(ChipText());
    // The age check is switched on here; the result stays kBurnMade, because an old HEX file gives
    // a message and no refusal.
    f.ctx.Work().hexAgeCheck = true;
    // Three minutes are 180 seconds: 181 is reported and 179 is not. The ages count from the real
    // clock, which the fixed SOURCE_DATE_EPOCH does not change.
    struct Case {
        int age;
        size_t messages;
    } cases[] = {{181, 1}, {179, 0}, {3600, 1}};
    for (const Case &c : cases) {
        dir.Write("p.hex", kProgram);
        std::time_t when = std::time(nullptr) - c.age;
        struct utimbuf times = {when, when};
        ASSERT_EQ(::utime(dir.File("p.hex").c_str(), &times), 0);
        // The empty text keeps Make from writing p.hex again, which would reset the time just
        // given to it.
        EXPECT_EQ(Make(""), kBurnMade) << c.age;
        EXPECT_EQ(f.sink.messages.size(), c.messages) << c.age;
        if (c.messages) {
            // rfind with position 0 tests the beginning alone, since the message goes on after the
            // file name.
            EXPECT_EQ(f.sink.messages[0].rfind(
                          "The HEX file was not rebuilt in the last 3 minutes:\n" + dir.File("p.hex") + "\n", 0),
                      0u);
        }
    }
}

// The program's binary copy, the ".bin" side file, the on-chip CRC-16's outputs (its trace, the
// writer-verify trace, the "_crc16.bin" copy) and the word CRC's traces (the image checksum's
// crc16.ttt, the identification block's ".crc2") are outputs of the run: one that cannot be written
// (here a folder holds its name) fails the run with its name and why, and no burn file is made
// (an older trace would be left beside a new burn file, describing another image).
TEST_F(MakerTest, AnOutputThatCannotBeWrittenFailsTheRun) {
    // Both the on-chip CRC16 and the writer's CRC16 are configured, because their trace and copy
    // files are among the outputs to be blocked.
    ChipText crcChip = ChipText().Set("[OPT_ICE]", "01 00");
    crcChip.xml = "<SystemConfig><NoUseWDT>1</NoUseWDT><Node><Name>On Chip CRC16</Name><Location>0</Location>"
                  "<Enable_Value>01</Enable_Value></Node></SystemConfig>"
                  "<OnChipCRC16><HiAddr>3F01</HiAddr><LoAddr>3F00</LoAddr><EndAddr>3000</EndAddr></OnChipCRC16>"
                  "<WriterCRC16><HiAddr>4010</HiAddr><LoAddr>4011</LoAddr></WriterCRC16>";
    Chip(crcChip);
    // The "_crc16.bin" copy has a base name of its own; q keeps it apart from the files named
    // after p.
    f.ctx.Files().crc16BinBase = dir.File("q");
    // The program's binary copy fails as a conversion error, the other outputs as a failed run.
    const struct {
        const char *blocked;
        int result;
    } cases[] = {{"p_bin.bin", kBurnConvertError}, {"p.jorv.bin", kBurnFailed},
                 {"p.jorv.crc16", kBurnFailed},    {"p.jorv.crc16_WriterVerify", kBurnFailed},
                 {"q_crc16.bin", kBurnFailed},     {"crc16.ttt", kBurnFailed},
                 {"p.jorv.crc2", kBurnFailed}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blocked);
        // Outputs that an earlier case wrote would stand in the way of mkdir. p_bin.bin is not in
        // this list, so its case has to stay first: the later runs write it as a file.
        for (const char *made : {"p.jorv", "p.jorv.bin", "p.jorv.crc2", "p.jorv.crc16", "p.jorv.crc16_WriterVerify",
                                 "q_crc16.bin", "crc16.ttt"})
            ::unlink(dir.File(made).c_str());
        ASSERT_EQ(::mkdir(dir.File(c.blocked).c_str(), 0700), 0);
        EXPECT_EQ(Make(kProgram), c.result);
        if (c.result == kBurnMade) {
            EXPECT_TRUE(dir.Exists("p.jorv"));
        } else {
            ASSERT_FALSE(f.sink.messages.empty());
            // The blocked output is the last thing reported, with the system's text for opening a
            // folder as a file.
            EXPECT_EQ(f.sink.messages.back(), dir.File(c.blocked) + " cannot be written: Is a directory");
            EXPECT_FALSE(dir.Exists("p.jorv"));
        }
        // The name is freed again for the next case, in which this output has to succeed.
        ASSERT_EQ(::rmdir(dir.File(c.blocked).c_str()), 0);
    }
}

TEST_F(MakerTest, SideFilesAndTheIdentificationBlock) {
    Chip(ChipText());
    EXPECT_EQ(Make(kProgram), kBurnMade);
    // The plain checksum type traces its run to crc16.ttt beside the burn file.
    for (const char *side : {"p.jorv.bin", "crc16.ttt", "p.jorv.crc2"}) EXPECT_TRUE(dir.Exists(side)) << side;
    // The version text "v1.000" and the time stamp; the block CRC in bytes 2 and 3, 00 00 FF at 32.
    std::string text = dir.Read("p.jorv");
    size_t end = text.find(":00000001FF\r\n");
    ASSERT_NE(end, std::string::npos);
    // The end record with its CR LF is 13 characters long, so the block's records begin right
    // behind it. Each is 17 characters with CR LF and carries 2 bytes: record n starts at 17 * n
    // and holds the bytes at address 2 * n.
    std::string block = text.substr(end + 13);
    // Record 2 at character 34 holds bytes 4 and 5, where the text begins: 76 31 is "v1". The
    // checksum comes from 02 + 04 + 76 + 31 = AD, whose complement is 53.
    EXPECT_EQ(block.substr(34, 17), ":02000400"
                                    "7631"
                                    "53\r\n"); // "v1"
    EXPECT_EQ(block.substr(51, 17), ":02000600"
                                    "2E30"
                                    "9A\r\n"); // ".0"
    EXPECT_EQ(block.substr(16 * 17, 17), ":02002000"
                                         "0000"
                                         "DE\r\n");
    EXPECT_EQ(block.substr(17 * 17, 17), ":02002200"
                                         "FF00"
                                         "DD\r\n");

    // The traces of the first run are removed below, so that their absence shows that the second
    // run wrote none.
    f.ctx.BurnFileMaker().suppressSideFiles = true;
    ::unlink(dir.File("crc16.ttt").c_str());
    ::unlink(dir.File("p.jorv.crc2").c_str());
    f.ctx.Folder().version = std::string(42, '9'); // "v" + 42 + "0" + 14 digits = 58 characters: still a text
    EXPECT_EQ(Make(kProgram), kBurnMade);
    EXPECT_FALSE(dir.Exists("crc16.ttt"));
    EXPECT_FALSE(dir.Exists("p.jorv.crc2"));
    EXPECT_TRUE(dir.Exists("p.jorv.bin"));
    // The block holds 59 characters and the NUL; from 60 on the block stays zero and the user is
    // told (61 characters once ran past the block).
    f.ctx.Folder().version = std::string(43, '9'); // 59 characters: the last text that fits
    EXPECT_EQ(Make(kProgram), kBurnMade);
    // A text that fits gives a CRC other than 0; the rejected ones below leave it at 0, which is
    // how the two are told apart.
    EXPECT_NE(f.ctx.BurnFileMaker().idBlockCrc, 0);
    for (size_t length : {44u, 45u, 46u}) { // 60, 61 and 62 characters
        f.ctx.Folder().version = std::string(length, '9');
        // Cleared so that each length has to raise the message itself and not inherit it from the
        // one before.
        f.ctx.Host().lastMessage.clear();
        EXPECT_EQ(Make(kProgram), kBurnMade);
        text = dir.Read("p.jorv");
        block = text.substr(text.find(":00000001FF\r\n") + 13);
        // Skipping colon, count, address and type puts the 4 data digits at offset 9 of each of
        // the 32 records.
        for (int i = 0; i < 32; ++i) EXPECT_EQ(block.substr(i * 17 + 9, 4), "0000") << i;
        EXPECT_EQ(f.ctx.BurnFileMaker().idBlockCrc, 0);
        EXPECT_NE(f.ctx.Host().lastMessage.find("identification block"), std::string::npos);
    }
}

TEST_F(MakerTest, BlankImageAndSummary) {
    Chip(ChipText());
    // No p.hex exists here. The blank image does without one, where the same call without that
    // flag ends in a conversion error.
    EXPECT_EQ(Make("", kBurnBlankImage | kBurnShowSummary), kBurnMade);
    const std::string &summary = f.ctx.BurnFileMaker().summary;
    EXPECT_EQ(summary.rfind("Version:1.00\n\nIC: TEST\n\n", 0), 0u) << summary;
    EXPECT_NE(summary.find("CRC16:Off\nIAP:NONE\nConfigWord:0x0000\nBOOTV:\n\nChecksum: 0x"), std::string::npos)
        << summary;
    ASSERT_EQ(f.sink.messages.size(), 1u);
    EXPECT_EQ(f.sink.messages[0], summary);
}

TEST_F(MakerTest, MakePackage) {
    Chip(ChipText());
    CJorvInfo &ctx = f.ctx;
    ctx.Files().projectFolder = dir.path() + "/";
    // The angle brackets test two treatments of one name: it stands unchanged in the folder name
    // and the batch file, and escaped in the XML.
    ctx.Files().projectFileName = "demo <1>.lmproj";
    ctx.Files().outFileName = "demo";
    ctx.Files().outFolderName = "out & more";
    WritePackageSources();
    CBurnFileMaker &maker = ctx.BurnFileMaker();
    maker.makePackage = false;
    EXPECT_EQ(maker.WriteMakePackage(), kPackageSwitchedOff);
    EXPECT_FALSE(dir.Exists("_Make_demo <1>"));
    maker.makePackage = true;
    EXPECT_EQ(maker.WriteMakePackage(), kPackageWritten);
    // The folder is named after the project file without its extension, and the path is relative
    // with backslashes, as a Windows batch file takes it.
    EXPECT_EQ(maker.packageBatchPath, ".\\_Make_demo <1>\\run.bat");
    const std::string pkg = "_Make_demo <1>/";
    EXPECT_EQ(dir.Read(pkg + "run.bat"), "\".\\_Make_demo <1>\\Dorrin.exe\"\r\n");
    EXPECT_EQ(dir.Read(pkg + "Dorrin.xml"),
              "<?xml version=\"1.0\"  encoding=\"UTF-8\"?>\r\n<Dorrin>\r\n"
              "\t<ProjectFileName>demo &lt;1&gt;.lmproj</ProjectFileName>\r\n\t<ChipName>TEST</ChipName>\r\n"
              "\t<DllName>RQ36Dll</DllName>\r\n\t<OutFileName>demo</OutFileName>\r\n"
              "\t<OutFolderName>out &amp; more</OutFolderName>\r\n\t<DllFolderPath>" +
                  dir.File("driver") + "/</DllFolderPath>\r\n\t<SkipSaveAll>0</SkipSaveAll>\r\n</Dorrin>\r\n");
    EXPECT_EQ(dir.Read(pkg + "01.bmp"), "01.bmp");
    // What a later call checks: the driver's version file and the chip's option file.
    EXPECT_EQ(dir.Read(pkg + "appCheck"), "Current Version = 3\r\n");
    EXPECT_EQ(dir.Read(pkg + "tin/Option/TEST.tin"), "the chip's options");
    // An unchanged project finds its package up to date and leaves it alone.
    dir.Write(pkg + "01.bmp", "kept");
    // The changed picture shows that nothing was copied again; the state of 01.bmp is not among
    // the things that make a package out of date.
    EXPECT_EQ(maker.WriteMakePackage(), kPackageUpToDate);
    EXPECT_EQ(dir.Read(pkg + "01.bmp"), "kept");
    dir.Write("driver/appCheck", "Current Version = 4\r\n");
    EXPECT_EQ(maker.WriteMakePackage(), kPackageWritten); // the driver is newer
    EXPECT_EQ(dir.Read(pkg + "appCheck"), "Current Version = 4\r\n");
    EXPECT_EQ(maker.WriteMakePackage(), kPackageUpToDate);
    ASSERT_EQ(::unlink(dir.File(pkg + "tin/Option/TEST.tin").c_str()), 0);
    EXPECT_EQ(maker.WriteMakePackage(), kPackageWritten); // the chip's option file is missing
    EXPECT_EQ(maker.WriteMakePackage(), kPackageUpToDate);
    ctx.Selection().name = "OTHER";
    EXPECT_EQ(maker.WriteMakePackage(), kPackageWritten);
    // The copy takes the name of the selected chip, while its content comes from TEST.tin, the one
    // option file in the driver folder.
    EXPECT_EQ(dir.Read(pkg + "tin/Option/OTHER.tin"), "the chip's options");
    EXPECT_EQ(maker.WriteMakePackage(), kPackageUpToDate);
}

// The package's folders are made as the user's other folders are: 0777 less the umask.
TEST_F(MakerTest, APackageFolderFollowsTheUmask) {
    Chip(ChipText());
    CJorvInfo &ctx = f.ctx;
    ctx.Files().projectFolder = dir.path() + "/";
    WritePackageSources();
    CBurnFileMaker &maker = ctx.BurnFileMaker();
    maker.makePackage = true;
    // Each case has its own project name and so a new package folder, since a folder that exists
    // would keep its mode. For example 0777 less 027 is 0750.
    const struct {
        const char *project;
        mode_t umask, mode;
    } cases[] = {{"a.lmproj", 022, 0755}, {"b.lmproj", 027, 0750}, {"c.lmproj", 077, 0700}};
    for (const auto &c : cases) {
        ctx.Files().projectFileName = c.project;
        // The umask holds for the whole process, so it is put back right after the call and before
        // a check could leave the test.
        const mode_t old = ::umask(c.umask);
        const int made = maker.WriteMakePackage();
        ::umask(old);
        EXPECT_EQ(made, kPackageWritten) << c.project;
        // The outer folder and both nested ones are checked, since a mode could be right for one
        // level alone.
        for (const std::string sub : {"", "/tin", "/tin/Option"}) {
            struct stat st {};
            ASSERT_EQ(::stat((maker.packageFolder + sub).c_str(), &st), 0) << c.project << sub;
            // The mask drops the file type, which st_mode carries beside the permission bits.
            EXPECT_EQ(st.st_mode & 07777, c.mode) << c.project << sub;
        }
    }
}

// A package that stops half-way (here a folder holds the batch file's name, as a full disk would
// stop it after the copies) removes the files it made and leaves those that were there before.
TEST_F(MakerTest, APackageThatStopsRemovesWhatItMade) {
    CJorvInfo &ctx = f.ctx;
    ctx.Files().projectFolder = dir.path() + "/";
    ctx.Files().projectFileName = "demo.lmproj";
    // Chip is not called in this test; the sources and the chip name set in this helper are enough
    // for a package.
    WritePackageSources();
    ASSERT_EQ(::mkdir(dir.File("_Make_demo").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("_Make_demo/run.bat").c_str(), 0700), 0);
    // A file of the package that was there before the run. It is expected to stay but with the new
    // content, unlike the files that the run creates.
    dir.Write("_Make_demo/Dorrin.tic", "older");
    CBurnFileMaker &maker = ctx.BurnFileMaker();
    maker.makePackage = true;
    EXPECT_EQ(maker.WriteMakePackage(), kPackageNotWritten);
    EXPECT_EQ(maker.packageFault, dir.File("_Make_demo/run.bat") + " cannot be written: Is a directory");
    EXPECT_FALSE(dir.Exists("_Make_demo/Dorrin.exe"));
    EXPECT_FALSE(dir.Exists("_Make_demo/01.bmp"));
    EXPECT_FALSE(dir.Exists("_Make_demo/Dorrin.xml"));
    EXPECT_FALSE(dir.Exists("_Make_demo/appCheck"));
    EXPECT_FALSE(dir.Exists("_Make_demo/tin"));                 // the folders it made go too
    EXPECT_EQ(dir.Read("_Make_demo/Dorrin.tic"), "Dorrin.tic"); // replaced whole before the stop
}

} // namespace
