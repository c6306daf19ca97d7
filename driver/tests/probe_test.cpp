// rq36probe on the driver folder data/driver, run as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/driver_test_support.h"

namespace {

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;

class ProbeTest : public ::testing::Test {
  protected:
    ToolResult Probe(std::vector<std::string> args, const std::string &driverDir = DataDriverFolder()) {
        return RunTool(ProbeRun(args, driverDir));
    }
    testsupport::ToolRun ProbeRun(std::vector<std::string> args, const std::string &driverDir = DataDriverFolder()) {
        testsupport::ToolRun run;
        run.program = RQ36PROBE_PATH;
        run.args = {"--driver-dir", driverDir};
        run.args.insert(run.args.end(), args.begin(), args.end());
        run.workDir = dir.path();
        run.env = {{"LC_ALL", "C"},
                   {"XDG_CONFIG_HOME", dir.File("config")},
                   {"SOURCE_DATE_EPOCH", "1767225600"},
                   {"TZ", "UTC"}};
        return run;
    }
    // A copy of data/driver to break files in.
    std::string CopyOfDriverFolder() {
        std::filesystem::copy(DataDriverFolder(), dir.File("driver"), std::filesystem::copy_options::recursive);
        return dir.File("driver");
    }
    void WriteProgram() {
        dir.Write("demo.hex", HexLine(0, {0x02, 0x01, 0x00}) + HexLine(0x100, {0x75, 0x81, 0x30, 0x80, 0xFE}) +
                                  HexLine(0x200, std::vector<uint8_t>(40, 0xA5)) + kHexEnd);
    }
    TempDir dir;
};

TEST_F(ProbeTest, Chips) {
    ToolResult r = Probe({"chips"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "RQ36F16 id=0x3616A0\nRQ36KA1100 id=0x36B1A0\nRQ36F64 id=0x3664A0\nRQ36K1139 "
                        "id=0x36B2A0\nRQ36L16 id=0x36C1A0\nRQ36P16 id=0x36D1A0\n");
}

TEST_F(ProbeTest, EveryChipLoads) {
    struct Case {
        const char *chip;
        std::vector<std::string> lines;
    } cases[] = {
        {"RQ36F16",
         {"unFlashSize = 0x4000", "unOPT_SADDR = 0x3FFE", "byCfg = 0xE4 0x7F 0x0 0x0 0x0 0x0 0x0 0x0",
          "01. Oscillator:IRC 16MHz", "02. LVR level:LVR 2.7V", "05. Code protect:Off"}},
        {"RQ36KA1100",
         {"unFlashSize = 0x4000", "unIAPADDR = 0x2", "unOptByteCount = 0x2", "bDelayMode = 0x1",
          // Byte 1's bit 7 is the inverted read protection: set, the code stays readable.
          "byCfg = 0x0 0xC3 0x0 0x0 0x0 0x0 0x0 0x0", "unICROM_DLTIME = 0xFA", "bHasXramPlus = 0x1",
          "06. On Chip CRC16:Enable", "07. Code protect:Off", "08. IAP data reserve range:No reserve range",
          "09. BOOTV:0x0000"}},
        {"RQ36F64", {"unFlashSize = 0x10000", "unOPT_SADDR = 0x10020", "unOPT_SIZE = 0x1", "03. Code protect:Off"}},
        {"RQ36K1139", {"unFlashSize = 0x4000", "unOPT_SADDR = 0x4010", "unOPT_SIZE = 0x3", "unIAPADDR = 0x2"}},
        {"RQ36P16",
         {"unFlashSize = 0x4000", "unICROM_TYPE = 0x0", "EmulationType = 0x1", "unERASERSIZE = 0x200",
          "unXRAM_SIZE = 0x200"}},
    };
    for (const Case &c : cases) {
        ToolResult r = Probe({"chip", c.chip});
        EXPECT_EQ(r.exitCode, 0) << c.chip << r.output;
        for (const std::string &line : c.lines)
            EXPECT_NE(r.output.find(line + "\n"), std::string::npos) << c.chip << ": " << line;
    }
    EXPECT_TRUE(dir.Exists("config/Calvane/Zelkor_RQ36Dll"));
}

TEST_F(ProbeTest, MatchNamesTheConnectedChip) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string output;
    } cases[] = {
        {{"match", "RQ36F16", "3616A3"}, 0, "match\n"},
        {{"match", "RQ36F16", "3664A0"}, 1, "mismatch connected=RQ36F64\n"},
        {{"match", "RQ36F16", "FFFFFF"}, 1, "mismatch connected=none\n"},
        {{"match", "RQ36KA1100", "36B1B0"}, 0, "match\n"},
        {{"match", "RQ36KA1100", "36B1B0", "--download"}, 0, "match\n"}, // B0 is A0 in its top three bits
        {{"match", "RQ36KA1100", "36B1C0", "--download"}, 1, "mismatch connected=none\n"},
        {{"match", "RQ36KA1100", "36B1EC"}, 1, "mismatch connected=RQ36KA1100\n"},
    };
    for (const Case &c : cases) {
        ToolResult r = Probe(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args[2] << r.output;
        EXPECT_EQ(r.output, c.output) << c.args[2];
    }
}

TEST_F(ProbeTest, MessagesSettingsAndCrcs) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string output;
    } cases[] = {
        {{"msg", "ChecksumIs"}, 0, "Checksum: 0x%04X (%s)\n"},
        {{"msg", "checksumis"}, 1, "rq36probe: no message checksumis\n"},
        {{"crc16", "--text", "123456789"}, 0, "0x4B37\n"},
        {{"crc16", "--word", "--text", "123456789"}, 0, "0xEBC8\n"},
        {{"ini", "get", DataDriverFolder() + "/RQ36Dll.ini", "setting", "path"}, 0, "ChipData\n"},
        {{"bogus"}, 2, ""},
        {{"--set", "NO_SUCH=1", "chips"}, 2, "rq36probe: unknown setting or value: NO_SUCH=1\n"},
    };
    for (const Case &c : cases) {
        ToolResult r = Probe(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args[0] << r.output;
        if (!c.output.empty()) {
            EXPECT_EQ(r.output, c.output) << c.args[0];
        }
    }
    dir.Write("p_.tin", "[Project Data state]\r\nSYSCFG = E4 7F \r\n");
    ToolResult set = Probe({"ini", "set", dir.File("p_.tin"), "Project Data state", "IRCF_O", "1"});
    EXPECT_EQ(set.exitCode, 0) << set.output;
    EXPECT_EQ(dir.Read("p_.tin"), "[Project Data state]\r\nSYSCFG = E4 7F \r\nIRCF_O = 1\r\n");
    EXPECT_EQ(Probe({"ini", "set", dir.File("none_.tin"), "S", "K", "1"}).exitCode, 1);
    EXPECT_FALSE(dir.Exists("none_.tin"));
}

TEST_F(ProbeTest, HexImage) {
    WriteProgram();
    ToolResult r = Probe({"hex", "RQ36F16", dir.File("demo.hex")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "result=0\ncodeend=0x228\nrange 0x0 0x3\nrange 0x100 0x5\nrange 0x200 0x28\n");
    dir.Write("bad.hex", HexLine(0, {1}) + ":0100000001FF\n");
    r = Probe({"hex", "RQ36F16", dir.File("bad.hex")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, dir.File("bad.hex") + ":2: checksum does not match the record\n");
    dir.Write("far.hex", HexLine(0x3FF8, {1}) + kHexEnd);
    r = Probe({"hex", "RQ36F16", dir.File("far.hex")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output.substr(0, 9), "result=3\n");
    // A record repeated as it was is one range.
    dir.Write("twice.hex", HexLine(0x40, {0x80, 0xFE}) + HexLine(0x40, {0x80, 0xFE}) + kHexEnd);
    r = Probe({"hex", "RQ36F16", dir.File("twice.hex")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "result=0\ncodeend=0x42\nrange 0x40 0x2\n");
}

// The burn files of the plain chips equal the ones an independent script writes from the layout,
// their checksums recompute from the files alone, and check-burn takes each chip's own file only.
TEST_F(ProbeTest, BurnFilesAgreeWithTheReferenceAndTheirChip) {
    WriteProgram();
    for (const char *chip : {"RQ36F16", "RQ36F64", "RQ36KA1100"}) {
        ToolResult r = Probe({"burn", chip, dir.File("demo")});
        ASSERT_EQ(r.exitCode, 0) << chip << r.output;
        EXPECT_NE(r.output.find("result=1\nfile=" + dir.File("demo.jorv") + "\n"), std::string::npos) << r.output;
        std::string made = dir.Read("demo.jorv");
        EXPECT_EQ(Probe({"check-burn", chip, dir.File("demo.jorv")}).output, "match\n") << chip;
        for (const char *other : {"RQ36F16", "RQ36F64", "RQ36KA1100"}) {
            if (std::string(other) == chip) continue;
            ToolResult o = Probe({"check-burn", other, dir.File("demo.jorv")});
            EXPECT_EQ(o.exitCode, 1) << chip << " as " << other;
            EXPECT_EQ(o.output, "mismatch\n") << chip << " as " << other;
        }
        if (std::string(chip) == "RQ36KA1100") continue;
        const std::string tin = DataDriverFolder() + "/tin/Option/" + chip + ".tin";
        testsupport::ToolRun script;
        script.program = "/usr/bin/env";
        script.args = {"python3", BURN_REFERENCE_SCRIPT, "make", tin, dir.File("demo.hex"),
                       "1.00",    dir.File("ref.jorv")};
        script.env = {{"SOURCE_DATE_EPOCH", "1767225600"}};
        ToolResult s = RunTool(script);
        ASSERT_EQ(s.exitCode, 0) << s.output;
        EXPECT_TRUE(made == dir.Read("ref.jorv")) << chip << ": the burn file differs from the reference";
        script.args = {"python3", BURN_REFERENCE_SCRIPT, "check", tin, dir.File("demo.jorv")};
        s = RunTool(script);
        EXPECT_EQ(s.exitCode, 0) << chip << s.output;
    }
}

// A touch-key chip's burn file carries the chip ID the driver's road gives the same kind of project
// (a touch-key tool's project before version 226 ends in 3F, any other in BF), and check-burn, as the
// driver's own check, takes it.
TEST_F(ProbeTest, ATouchKeyBurnFileCarriesTheIdOfTheDriversRoad) {
    struct Case {
        const char *version; // the touch-key tool's version in setting.h, nullptr for a plain project
        const char *id;
    } cases[] = {{nullptr, "36B1BF"}, {"225", "36B13F"}, {"226", "36B1BF"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version ? c.version : "plain project");
        const std::string folder = std::string("p") + (c.version ? c.version : "plain");
        std::filesystem::create_directory(dir.File(folder));
        dir.Write(folder + "/demo.hex", HexLine(0x100, {0x75, 0x81, 0x30, 0x80, 0xFE}) + kHexEnd);
        if (c.version) {
            dir.Write(folder + "/setting.h", std::string("#define VERSION_NO \"PALMORA_V") + c.version + "_1\"\n");
            dir.Write(folder + "/tkjudgement.c", "\n");
        }
        const std::string base = dir.File(folder + "/demo");
        ToolResult r = Probe({"burn", "RQ36KA1100", base});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // The information area's record at 4000H begins with the ID.
        const std::string burn = dir.Read(folder + "/demo.jorv");
        EXPECT_NE(burn.find("400000" + std::string(c.id)), std::string::npos) << burn;
        EXPECT_EQ(Probe({"check-burn", "RQ36KA1100", base + ".jorv"}).output, "match\n");
    }
}

TEST_F(ProbeTest, BurnFailuresKeepTheOlderFile) {
    dir.Write("demo.jorv", "older");
    dir.Write("demo.hex", HexLine(0x3FF4, {1}) + kHexEnd);
    ToolResult r = Probe({"burn", "RQ36F16", dir.File("demo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("notice: Code lies beyond the code end 0x3FEF.\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("result=0\n"), std::string::npos);
    EXPECT_EQ(dir.Read("demo.jorv"), "older");
    r = Probe({"--set", "SKIP_CODEEND_CHECK=1", "burn", "RQ36F16", dir.File("demo")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // A HEX file that cannot be read is bad input (docs/programs.md): nothing is made.
    r = Probe({"burn", "RQ36F16", dir.File("none")});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(dir.File("none.hex") + ":0: cannot be opened\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("result="), std::string::npos) << r.output;
    EXPECT_FALSE(dir.Exists("none.jorv"));
}

// RQ36X16: a chip copied from RQ36F16 behind its end tag (line 58 of the chip database) with a new ID
// in the chip list but its option file's old one (line 32 of RQ36F16.tin).
const std::string kChipOfAnotherId =
    "</RQ36F16><RQ36X16><TinFileName>RQ36F16</TinFileName><InsideID IsExist=\"1\"><Default>3617A0</Default>"
    "</InsideID><Check_InsideID UseDefault=\"1\" FinalAnd=\"FFFFFF\" IDByte0AndValue=\"E0\">"
    "<DownloadMode>Default_InsideID</DownloadMode></Check_InsideID></RQ36X16>";
const std::string kChipOfAnotherIdLine = "70", kRQ36F16IdLine = "32";
const std::string kChipOfAnotherIdText = ": the chip ID of RQ36X16 is 3617A0 here (InsideID Default) but 3616A0 at ";

TEST_F(ProbeTest, MalformedDriverFilesNameTheirLine) {
    const std::string driver = CopyOfDriverFolder();
    struct Case {
        const char *name;
        std::string file;     // relative to the driver folder
        std::string from, to; // the change
        std::vector<std::string> args;
        std::string error; // relative to the driver folder
    } cases[] = {
        {"option file",
         "tin/Option/RQ36F16.tin",
         "00 0C 00 04 08 0C",
         "09 0C 00 04 08 0C",
         {"chip", "RQ36F16"},
         "tin/Option/RQ36F16.tin:94: configuration byte index 09 is not below 8"},
        {"chip database",
         "ChipData/RQ36Dll.xml",
         "</RQ36F64>",
         "</RQ36F6>",
         {"chips"},
         "ChipData/RQ36Dll.xml:100: not well-formed XML (mismatched element)"},
        {"message file",
         "ChipData/RQ36Dll.tic",
         "</CompileDate>",
         "</Compile>",
         {"msg", "CompileDate"},
         "ChipData/RQ36Dll.tic:23: not well-formed XML (mismatched element)"},
        // A chip copied from RQ36F16 with a new ID in the chip list but its option file's old one.
        {"chip ID in two files",
         "ChipData/RQ36Dll.xml",
         "</RQ36F16>",
         kChipOfAnotherId,
         {"chip", "RQ36X16"},
         "ChipData/RQ36Dll.xml:" + kChipOfAnotherIdLine + kChipOfAnotherIdText + driver +
             "/tin/Option/RQ36F16.tin:" + kRQ36F16IdLine + " ([CHIP_ID])"},
        // A section the download reads, deleted: the configuration word went over the reset vector.
        {"option file without a section",
         "tin/Option/RQ36F16.tin",
         "[OPT_SADDR]\n3FFE\n",
         "",
         {"chip", "RQ36F16"},
         "tin/Option/RQ36F16.tin:1: no [OPT_SADDR] section"},
        {"option file with a misspelled section",
         "tin/Option/RQ36F16.tin",
         "[OPT_ICE]\n",
         "[OPT_IC]\n",
         {"chip", "RQ36F16"},
         "tin/Option/RQ36F16.tin:13: unknown section [OPT_IC]"},
        // A step the flow never applies (line 43 of the chip database).
        {"chip database with an unknown flow step",
         "ChipData/RQ36Dll.xml",
         "Name=\"Erase_Write_0\"",
         "Name=\"Er+5ase_Write_0\"",
         {"chips"},
         "ChipData/RQ36Dll.xml:43: <FlowControl><DownloadFlash><Item> attribute Name \"Er+5ase_Write_0\" is no step of "
         "the download flow"},
        {"chip database with a misspelled attribute",
         "ChipData/RQ36Dll.xml",
         "<CustomID OriginalID=\"RQ36F16\" Enable=",
         "<CustomID OriginalID=\"RQ36F16\" Enabel=",
         {"chips"},
         "ChipData/RQ36Dll.xml:56: <ChipList><RQ36F16><CustomID> has no attribute Enabel"},
        {"chip database with an element twice",
         "ChipData/RQ36Dll.xml",
         "<EvBoard>RQ36-EV16</EvBoard>\n",
         "<EvBoard>RQ36-EV16</EvBoard>\n<EvBoard>RQ36-EV64</EvBoard>\n",
         {"chips"},
         "ChipData/RQ36Dll.xml:56: <ChipList><RQ36F16><EvBoard> stands again (first at line 55)"},
        {"chip database with a chip twice",
         "ChipData/RQ36Dll.xml",
         "</RQ36F16>",
         "</RQ36F16><RQ36F16><EvBoard>RQ36-EV64</EvBoard></RQ36F16>",
         {"chips"},
         "ChipData/RQ36Dll.xml:70: <ChipList><RQ36F16> stands again (first at line 52)"},
        {"settings file",
         "RQ36Dll.ini",
         "[SETTING]",
         "[SETTING",
         {"chips"},
         "RQ36Dll.ini:1: section line without its closing bracket"},
    };
    for (const Case &c : cases) {
        const std::string path = driver + "/" + c.file;
        const std::string original = testsupport::ReadFile(path);
        std::string broken = original;
        ASSERT_NE(broken.find(c.from), std::string::npos) << c.name;
        broken.replace(broken.find(c.from), c.from.size(), c.to);
        dir.Write("driver/" + c.file, broken);
        ToolResult r = Probe(c.args, driver);
        EXPECT_EQ(r.exitCode, 2) << c.name << r.output;
        EXPECT_NE(r.output.find(driver + "/" + c.error + "\n"), std::string::npos) << c.name << ": " << r.output;
        dir.Write("driver/" + c.file, original);
    }
}

TEST_F(ProbeTest, MakePackage) {
    ToolResult r = Probe({"package", "RQ36F16", dir.File("demo.lmproj")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "result=0\nbatch=.\\_Make_demo\\run.bat\n");
    EXPECT_TRUE(dir.Exists("_Make_demo/Dorrin.xml"));
    EXPECT_TRUE(dir.Exists("_Make_demo/Dorrin.exe"));
    // The same project again: its package is up to date and left alone.
    r = Probe({"package", "RQ36F16", dir.File("demo.lmproj")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "result=3\nbatch=.\\_Make_demo\\run.bat\n");
}

// On a full disk the package is not made, and says so: no file of it is left, cut short or whole,
// and the settings file that marks a package as made is not written.
TEST_F(ProbeTest, APackageThatCannotBeWrittenFails) {
    ToolResult r = testsupport::RunToolWithFileLimit(ProbeRun({"package", "RQ36F16", dir.File("demo.lmproj")}), 0);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("result=4\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("notice: The make package " + dir.File("_Make_demo") + " is not complete: " +
                            dir.File("_Make_demo/Dorrin.exe") + " cannot be written: File too large\n"),
              std::string::npos)
        << r.output;
    // The run made the package's folder: it goes with the files (none of which is left).
    EXPECT_FALSE(std::filesystem::exists(dir.File("_Make_demo")));
}

// Exit codes as docs/programs.md gives them: 2 for an argument that names nothing and for a file
// that cannot be read or is malformed, before any board is asked.
TEST_F(ProbeTest, InputsThatDoNotReadAreBadInput) {
    dir.Write("bad.hex", HexLine(0, {1}) + HexLine(0, {2}) + kHexEnd);
    dir.Write("bad.jorv", ":0100");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"hex", "RQ36F16", dir.File("none.hex")}, dir.File("none.hex") + ":0: cannot be opened\n"},
        {{"hex", "RQ36F16", dir.File("bad.hex")},
         dir.File("bad.hex") + ":2: the record writes 0x02 at 0x0000, where line 1 wrote 0x01\n"},
        {{"crc16", "--file", dir.File("none")}, dir.File("none") + ":0: cannot be opened\n"},
        {{"check-burn", "RQ36F16", dir.File("none.jorv")}, dir.File("none.jorv") + ":0: cannot be opened\n"},
        {{"check-burn", "RQ36F16", dir.File("bad.jorv")}, dir.File("bad.jorv") + ":1: record of a wrong length\n"},
        {{"burn", "RQ36F16", dir.File("bad")},
         dir.File("bad.hex") + ":2: the record writes 0x02 at 0x0000, where line 1 wrote 0x01\n"},
        // The board commands look at their input before they look for a board (there is none).
        {{"download", "RQ36F16", dir.File("none.hex")}, dir.File("none.hex") + ":0: cannot be opened\n"},
        {{"verify", "RQ36F16", dir.File("bad.hex")},
         dir.File("bad.hex") + ":2: the record writes 0x02 at 0x0000, where line 1 wrote 0x01\n"},
        {{"download", "NOSUCH", dir.File("none.hex")},
         "rq36probe: no chip NOSUCH in " + DataDriverFolder() + "/ChipData/RQ36Dll.xml (rq36probe chips lists them)\n"},
        {{"chip", "NOSUCH"},
         "rq36probe: no chip NOSUCH in " + DataDriverFolder() + "/ChipData/RQ36Dll.xml (rq36probe chips lists them)\n"},
    };
    for (const Case &c : cases) {
        ToolResult r = Probe(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0] << " " << c.args.back() << "\n" << r.output;
        EXPECT_EQ(r.output, c.says) << c.args[0];
    }
}

// Wherever chips are listed, a chip whose two chip IDs differ is told: it would not load.
TEST_F(ProbeTest, AListedChipWhoseTwoChipIdsDifferIsTold) {
    const std::string driver = CopyOfDriverFolder();
    const std::string database = driver + "/ChipData/RQ36Dll.xml";
    std::string text = testsupport::ReadFile(database);
    text.replace(text.find("</RQ36F16>"), std::string("</RQ36F16>").size(), kChipOfAnotherId);
    dir.Write("driver/ChipData/RQ36Dll.xml", text);
    ToolResult r = Probe({"chips"}, driver);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("RQ36X16 id=0x3617A0\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("notice: " + database + ":" + kChipOfAnotherIdLine + kChipOfAnotherIdText + driver +
                            "/tin/Option/RQ36F16.tin:" + kRQ36F16IdLine + " ([CHIP_ID])\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("notice: ", r.output.find("notice: ") + 1), std::string::npos) << "one chip differs";
}

} // namespace
