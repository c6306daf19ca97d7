// The tool exports against the in-process simulated board: the InitJorv forms, refusals before
// initialisation and of bad input, the image loaders, the generated HEX file, the configuration
// words, the burn file round trip, the download and the flash read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "emulink/intel_hex.h"
#include "host/tool_session.h"
#include "paths.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"

namespace {

using linktest::kProgramHex;
using testsupport::TempDir;

constexpr uint32_t kF16Flash = 0x4000;   // RQ36F16's flash
constexpr uint32_t kF16CodeEnd = 0x3FEF; // and its code end

// A tool host of the driver over the in-process board, with a copy of the driver folder as the
// module folder and a state folder of its own (InitJorv_2 writes its logs and settings there).
struct ToolRig {
    explicit ToolRig(const std::string &chip = "RQ36F16") : rig(chip, SimKind::Hid) {
        std::filesystem::copy(DRIVER_DATA_DIR, dir.File("driver"), std::filesystem::copy_options::recursive);
        setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    }
    ~ToolRig() { unsetenv("XDG_STATE_HOME"); }
    int Init(const std::string &chip = "RQ36F16") { return tools.InitJorv2(chip.c_str()); }
    RecordingSink &Sink() { return rig.Sink(); }
    std::vector<uint8_t> &Flash() { return rig.board->MainFlash(); }

    TempDir dir;
    linktest::SimRig rig;
    HOST_LINK link;
    DriverSession session{rig.Ctx(), link, [this] { return rig.router.get(); }, {}};
    CToolSession tools{session, dir.File("driver") + "/"};
};

// The bytes of an Intel HEX file, or of a burn file (its identification block after the end
// record), by address (the file must read; the reader gives each data record its address with the
// extended linear address applied).
std::vector<uint8_t> HexBytes(const std::string &file, size_t size, uint8_t fill,
                              HexAfterEnd after = HexAfterEnd::BlankLines) {
    std::vector<HexRecord> records;
    std::string error;
    EXPECT_TRUE(ReadIntelHexFile(file, records, error, after)) << error;
    std::vector<uint8_t> bytes(size, fill);
    for (const HexRecord &r : records) {
        if (r.type != HEX_DATA) continue;
        for (size_t i = 0; i < r.data.size(); ++i)
            if (r.address + i < size) bytes[r.address + i] = r.data[i];
    }
    return bytes;
}

// ---- The InitJorv forms ----

struct InitCase {
    const char *name;
    std::function<int(CToolSession &, RQ36InitJorvBlock &, const std::string &folder)> call;
    int result;
};
void PrintTo(const InitCase &c, std::ostream *os) { *os << c.name; }

void Fill(char *field, size_t size, const std::string &text) { std::snprintf(field, size, "%s", text.c_str()); }

const InitCase kInitCases[] = {
    {"second form", [](CToolSession &t, RQ36InitJorvBlock &, const std::string &) { return t.InitJorv2("RQ36F16"); },
     1},
    {"third form",
     [](CToolSession &t, RQ36InitJorvBlock &, const std::string &) { return t.InitJorv3("RQ36F64", "RQ36Dll.so"); }, 1},
    {"signature form",
     [](CToolSession &t, RQ36InitJorvBlock &, const std::string &folder) {
         return t.InitJorv("RQ36F16", (folder + "prog").c_str(), folder.c_str(), "RQ36Dll", false);
     },
     1},
    {"block form",
     [](CToolSession &t, RQ36InitJorvBlock &b, const std::string &folder) {
         Fill(b.chipName, sizeof b.chipName, "RQ36F16");
         Fill(b.projectBase, sizeof b.projectBase, folder + "prog");
         Fill(b.projectFolder, sizeof b.projectFolder, folder);
         Fill(b.driverPath, sizeof b.driverPath, folder + "RQ36Dll.so");
         Fill(b.hexBase, sizeof b.hexBase, folder + "prog");
         return t.InitJorv(&b);
     },
     1},
    {"unknown chip", [](CToolSession &t, RQ36InitJorvBlock &, const std::string &) { return t.InitJorv2("RQ99X"); }, 0},
    {"no chip name", [](CToolSession &t, RQ36InitJorvBlock &, const std::string &) { return t.InitJorv2(nullptr); }, 0},
    {"no driver file",
     [](CToolSession &t, RQ36InitJorvBlock &, const std::string &) { return t.InitJorv3("RQ36F16", nullptr); }, 0},
    {"no block", [](CToolSession &t, RQ36InitJorvBlock &, const std::string &) { return t.InitJorv(nullptr); }, 0},
    {"block without terminators", // every field full: the chip name is 20 characters, no chip
     [](CToolSession &t, RQ36InitJorvBlock &b, const std::string &) {
         std::memset(&b, 'A', sizeof b);
         return t.InitJorv(&b);
     },
     0},
};

class InitForms : public testing::TestWithParam<InitCase> {};

TEST_P(InitForms, BindOnlyAKnownChip) {
    ToolRig r;
    RQ36InitJorvBlock block = {};
    const std::string folder = r.dir.File("driver") + "/";
    EXPECT_EQ(GetParam().call(r.tools, block, folder), GetParam().result);
    EXPECT_EQ(r.tools.Bound(), GetParam().result == 1);
}

INSTANTIATE_TEST_SUITE_P(Tools, InitForms, testing::ValuesIn(kInitCases),
                         [](const testing::TestParamInfo<InitCase> &i) {
                             std::string n = i.param.name;
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// ---- Refusals ----

// Each export with bad or missing input; none may touch memory it was not given.
struct RefusalCase {
    const char *name;
    std::function<int(CToolSession &, TempDir &)> call;
};
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

const RefusalCase kRefusals[] = {
    {"Load_Hex_File null", [](CToolSession &t, TempDir &) { return t.LoadHexFile(nullptr); }},
    {"Load_Bin_File null config",
     [](CToolSession &t, TempDir &d) {
         d.Write("p.bin", "abc");
         return t.LoadBinFile(d.File("p.bin").c_str(), nullptr);
     }},
    {"Load_Bin_File missing",
     [](CToolSession &t, TempDir &d) {
         const uint8_t config[RQ36_CONFIG_BLOCK_SIZE] = {};
         return t.LoadBinFile(d.File("none.bin").c_str(), config);
     }},
    {"Jorv2Bin without an image", [](CToolSession &t, TempDir &) { return t.Jorv2Bin(); }},
    {"CheckJorvFileID null", [](CToolSession &t, TempDir &) { return t.CheckJorvFileId(nullptr); }},
    {"Load_JorvFile null", [](CToolSession &t, TempDir &) { return t.LoadJorvFile(nullptr, nullptr, nullptr); }},
    {"Load_Jorv_Hex_File null", [](CToolSession &t, TempDir &) { return t.LoadJorvHexFile(nullptr, nullptr); }},
    {"MakeJorv null", [](CToolSession &t, TempDir &) { return t.MakeJorv(nullptr); }},
    {"GenerateHexFile null", [](CToolSession &t, TempDir &) { return t.GenerateHexFile(nullptr, 255); }},
    {"SetConfig null", [](CToolSession &t, TempDir &) { return t.SetConfig(nullptr, "On"); }},
    {"SetConfig no such option", [](CToolSession &t, TempDir &) { return t.SetConfig("Frobnicator", "On"); }},
    {"CalAppChecksum past the flash", [](CToolSession &t, TempDir &) { return t.CalAppChecksum(kF16Flash + 1); }},
    {"DownloadHex null", [](CToolSession &t, TempDir &) { return t.DownloadHex(nullptr, 1); }},
    {"DownloadHex nothing loaded",
     [](CToolSession &t, TempDir &d) { return t.DownloadHex(d.File("no.hex").c_str(), 0); }},
    {"ReadROM null", [](CToolSession &t, TempDir &) { return t.ReadRom(nullptr); }},
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, GiveZeroBeforeAndAfterInitialisation) {
    ToolRig r;
    EXPECT_EQ(GetParam().call(r.tools, r.dir), 0) << "before InitJorv";
    ASSERT_EQ(r.Init(), 1);
    EXPECT_EQ(GetParam().call(r.tools, r.dir), 0) << "after InitJorv";
}

TEST(Tools, EveryExportRefusesBeforeInitialisation) {
    ToolRig r;
    r.dir.Write("p.hex", kProgramHex);
    const std::string hex = r.dir.File("p.hex");
    char text[RQ36_MESSAGE_TEXT_MIN];
    std::vector<uint8_t> rom(RQ36_ROM_BUFFER_MIN);
    EXPECT_EQ(r.tools.LoadHexFile(hex.c_str()), 0);
    EXPECT_EQ(r.tools.MakeJorv(text), 0);
    EXPECT_EQ(r.tools.GenerateHexFile(r.dir.File("g.hex").c_str(), 255), 0);
    EXPECT_EQ(r.tools.SetConfigWord(1, 1, 2), 0);
    EXPECT_EQ(r.tools.CalAppChecksum(16), 0);
    EXPECT_EQ(r.tools.DownloadHex(hex.c_str(), 1), 0);
    EXPECT_EQ(r.tools.ReadRom(rom.data()), 0);
    EXPECT_FALSE(r.dir.Exists("g.hex"));
}

INSTANTIATE_TEST_SUITE_P(Tools, Refusals, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase> &i) {
                             std::string n = i.param.name;
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// ---- Load_Hex_File ----

struct HexLoadCase {
    const char *name;
    const char *content; // null: no file
    int result;
    const char *shown; // a notice containing this, or null
};
void PrintTo(const HexLoadCase &c, std::ostream *os) { *os << c.name; }

const HexLoadCase kHexLoads[] = {
    {"a program", kProgramHex, 1, nullptr},
    {"no file", nullptr, 0, "cannot be opened"},
    {"not Intel HEX", "hello\n", 0, "p.hex:1"},
    // 0x4001 lies past the image of the flash and one byte.
    {"past the flash", ":01400100AA14\n:00000001FF\n", 0, nullptr},
    // 0x3FF0 lies past the code end 0x3FEF.
    {"past the code end", ":013FF000AA26\n:00000001FF\n", 0, nullptr},
};

class HexLoads : public testing::TestWithParam<HexLoadCase> {};

TEST_P(HexLoads, LoadOnlyAProgramThatFits) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    r.Sink().messages.clear();
    if (GetParam().content) r.dir.Write("p.hex", GetParam().content);
    EXPECT_EQ(r.tools.LoadHexFile(r.dir.File("p.hex").c_str()), GetParam().result);
    if (GetParam().result == 1) {
        EXPECT_TRUE(r.Sink().messages.empty());
    } else {
        EXPECT_EQ(r.Sink().messages.size(), 1u);
        if (GetParam().shown) {
            EXPECT_TRUE(r.Sink().Shown(GetParam().shown)) << GetParam().shown;
        }
        EXPECT_EQ(r.tools.Jorv2Bin(), 0) << "a failed load leaves no image";
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, HexLoads, testing::ValuesIn(kHexLoads),
                         [](const testing::TestParamInfo<HexLoadCase> &i) {
                             std::string n = i.param.name;
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(Tools, TheLoadedImageIsWrittenAsBinary) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    r.dir.Write("p.hex", kProgramHex);
    ASSERT_EQ(r.tools.LoadHexFile(r.dir.File("p.hex").c_str()), 1);
    ASSERT_EQ(r.tools.Jorv2Bin(), 1);
    // The time-stamped base: "p_" and 14 digits.
    std::string bin;
    for (const std::string &name : r.dir.List())
        if (name.size() == 2 + 14 + 4 && name.rfind("p_", 0) == 0 && name.substr(16) == ".bin") bin = name;
    ASSERT_FALSE(bin.empty());
    const std::string bytes = r.dir.Read(bin);
    ASSERT_EQ(bytes.size(), kF16Flash);
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x02\x00\x40", 3));
    EXPECT_EQ(bytes.substr(0x40, 2), "\x80\xFE");
}

// ---- GenerateHexFile ----

struct GenerateCase {
    int fill;
    int other; // the value of every byte outside 0x33-0x3A, -1 when random
};
void PrintTo(const GenerateCase &c, std::ostream *os) { *os << "fill " << c.fill; }

class Generate : public testing::TestWithParam<GenerateCase> {};

TEST_P(Generate, WritesTheFlashUpToTheCodeEnd) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    const std::string file = r.dir.File("g.hex");
    ASSERT_EQ(r.tools.GenerateHexFile(file.c_str(), GetParam().fill), 1);
    // Code end 0x3FEF: 0x3FF0 bytes, even; a marker value 0x5A shows what the file leaves out.
    const std::vector<uint8_t> bytes = HexBytes(file, kF16Flash, 0x5A);
    size_t nonZero = 0;
    for (uint32_t a = 0; a <= kF16CodeEnd; ++a) {
        if (a >= 0x33 && a <= 0x3A) {
            EXPECT_EQ(bytes[a], 0) << a;
        } else if (GetParam().other >= 0) {
            EXPECT_EQ(bytes[a], GetParam().other) << a;
        }
        nonZero += bytes[a] != 0;
    }
    for (uint32_t a = kF16CodeEnd + 1; a < kF16Flash; ++a) EXPECT_EQ(bytes[a], 0x5A) << a;
    if (GetParam().other < 0) {
        EXPECT_GT(nonZero, 0x3000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, Generate,
                         testing::Values(GenerateCase{255, 0xFF}, GenerateCase{0, 0}, GenerateCase{7, -1}));

// ---- Configuration words ----

struct ConfigCase {
    const char *name;
    std::function<int(CToolSession &)> call;
    int result;
    uint8_t bytes[2]; // the first two configuration bytes after it
};
void PrintTo(const ConfigCase &c, std::ostream *os) { *os << c.name; }

const ConfigCase kConfigCases[] = {
    // Two configuration bytes: word 1 low and high first.
    {"word pair", [](CToolSession &t) { return t.SetConfigWord(1, 0x1234, 0xABCD); }, 1, {0x34, 0x12}},
    // Mode 0: the chip's defaults E4 7F.
    {"defaults",
     [](CToolSession &t) {
         t.SetConfigWord(1, 0x1234, 0xABCD);
         return t.SetConfigWord(0, 0, 0);
     },
     1,
     {0xE4, 0x7F}},
    // Watchdog (byte 0, mask 0x10) enabled on the defaults: E4 | 10 = F4.
    {"option by name", [](CToolSession &t) { return t.SetConfig("Watchdog", "Enabled"); }, 1, {0xF4, 0x7F}},
    // Code protect (byte 1, mask 0x80) off: 7F stays.
    {"choice already set", [](CToolSession &t) { return t.SetConfig("Code protect", "Off"); }, 1, {0xE4, 0x7F}},
    {"no such choice", [](CToolSession &t) { return t.SetConfig("Watchdog", "Sometimes"); }, 0, {0xE4, 0x7F}},
};

class ConfigWords : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigWords, SetTheChipsConfigurationBytes) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    r.tools.SetConfigWord(0, 0, 0);
    EXPECT_EQ(GetParam().call(r.tools), GetParam().result);
    EXPECT_EQ(r.rig.Chip().byCfg[0], GetParam().bytes[0]);
    EXPECT_EQ(r.rig.Chip().byCfg[1], GetParam().bytes[1]);
}

INSTANTIATE_TEST_SUITE_P(Tools, ConfigWords, testing::ValuesIn(kConfigCases),
                         [](const testing::TestParamInfo<ConfigCase> &i) {
                             std::string n = i.param.name;
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(Tools, AWordPairFillsFourBytesOnATwoByteChip) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    ASSERT_EQ(r.tools.SetConfigWord(1, 0x1234, 0xABCD), 1);
    const uint8_t expected[4] = {0x34, 0x12, 0xCD, 0xAB};
    EXPECT_EQ(std::memcmp(r.rig.Chip().byCfg, expected, 4), 0);
}

// InitJorv_2 keeps its logs and settings in the user's state folder, never in the driver's folder
// (installed read-only); a state folder that cannot be made is a notice, not a silent 0.
TEST(Tools, TheSecondFormWritesInTheUsersFolder) {
    ToolRig r;
    const auto names = [&r] {
        std::set<std::string> out;
        for (const auto &e : std::filesystem::recursive_directory_iterator(r.dir.File("driver")))
            out.insert(e.path().string());
        return out;
    };
    const std::set<std::string> before = names();
    ASSERT_EQ(r.Init(), 1);
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(std::filesystem::exists(r.dir.File("state") + "/Calvane/RQ36Dll/.log"));

    ToolRig blocked;
    blocked.dir.Write("state", "a file where the folder should be");
    blocked.Sink().messages.clear();
    EXPECT_EQ(blocked.Init(), 0);
    EXPECT_TRUE(blocked.Sink().Shown("cannot be made"));
}

// ---- Burn file ----

// Loads the test program and makes its burn file with MakeJorv: the burn file's path (empty after a
// failure, which is reported), and MakeJorv's text in *made when asked for.
std::string MakeBurnFileOfProgram(ToolRig &r, std::string *made = nullptr) {
    r.dir.Write("p.hex", kProgramHex);
    if (r.tools.LoadHexFile(r.dir.File("p.hex").c_str()) != 1) {
        ADD_FAILURE() << "LoadHexFile";
        return {};
    }
    std::vector<char> text(RQ36_MESSAGE_TEXT_MIN, '\x7E');
    if (r.tools.MakeJorv(text.data()) != 1) {
        ADD_FAILURE() << "MakeJorv: " << text.data();
        return {};
    }
    if (made) *made = text.data();
    for (const std::string &name : r.dir.List())
        if (name.size() > 5 && name.substr(name.size() - 5) == ".jorv") return r.dir.File(name);
    ADD_FAILURE() << "no burn file";
    return {};
}

TEST(Tools, ABurnFileMadeFromALoadedHexReadsBack) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    std::string made;
    const std::string burn = MakeBurnFileOfProgram(r, &made);
    ASSERT_FALSE(burn.empty());
    EXPECT_NE(made.find("IC: RQ36F16"), std::string::npos) << made;
    EXPECT_EQ(r.tools.CheckJorvFileId(burn.c_str()), 1);
    // The burn file comes alone: no trace files beside the user's.
    for (const std::string &name : r.dir.List())
        for (const char *side : {".jorv.crc", ".crc2", ".crc16", "crc16.ttt"})
            EXPECT_EQ(name.find(side), std::string::npos) << name;

    std::vector<uint8_t> image(RQ36_IMAGE_BUFFER_MIN + 1, 0xEE);
    std::vector<char> name(RQ36_NAME_TEXT_MIN + 1, '\x7E');
    ASSERT_EQ(r.tools.LoadJorvFile(burn.c_str(), image.data(), name.data()), 1);
    EXPECT_EQ(image[0], 0x02);
    EXPECT_EQ(image[0x41], 0xFE);
    // Flash and information area: 0x4040 bytes, nothing beyond.
    EXPECT_EQ(image[kF16Flash + 0x40], 0xEE);
    EXPECT_EQ(name.back(), '\x7E');
    EXPECT_NE(std::string(name.data()).find(".jorv"), std::string::npos);
    EXPECT_EQ(r.tools.LoadJorvHexFile(burn.c_str(), nullptr), 1);

    // A HEX file is no burn file of this chip.
    EXPECT_EQ(r.tools.CheckJorvFileId(r.dir.File("p.hex").c_str()), 0);
    int checksum = -1;
    r.tools.GetParam(checksum, nullptr);
    EXPECT_GE(checksum, 0);
}

// A burn file made by MakeJorv and loaded back with Load_JorvFile gives the image it holds, byte
// for byte, on every shipped chip (the chip ID and the bytes at 0033H-0037H included).
TEST(Tools, ABurnFileLoadsBackAsTheImageItHolds) {
    for (const char *chip : {"RQ36F16", "RQ36KA1100", "RQ36F64", "RQ36K1139", "RQ36L16", "RQ36P16"}) {
        SCOPED_TRACE(chip);
        ToolRig r(chip);
        ASSERT_EQ(r.Init(chip), 1);
        const std::string burn = MakeBurnFileOfProgram(r);
        ASSERT_FALSE(burn.empty());
        const IC_INFO &c = r.rig.Chip();
        const size_t size = static_cast<size_t>(c.unFlashSize) + c.unINFO_SIZE;
        std::vector<uint8_t> image(RQ36_IMAGE_BUFFER_MIN, 0xEE);
        ASSERT_EQ(r.tools.LoadJorvFile(burn.c_str(), image.data(), nullptr), 1);
        const std::vector<uint8_t> written = HexBytes(burn, size, c.BlankByte(), HexAfterEnd::BurnFileBlock);
        const auto differ = std::mismatch(written.begin(), written.end(), image.begin());
        EXPECT_TRUE(differ.first == written.end())
            << "first difference at 0x" << std::hex << (differ.first - written.begin());
    }
}

// With the disk full (a file-size limit stands for it) the burn file and the binary image fail
// whole: no success text before the failure, no cut .bin file.
TEST(Tools, AFullDiskLeavesNoSuccessAndNoCutFile) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    r.dir.Write("p.hex", kProgramHex);
    ASSERT_EQ(r.tools.LoadHexFile(r.dir.File("p.hex").c_str()), 1);
    std::vector<char> text(RQ36_MESSAGE_TEXT_MIN);
    int made = 0, bin = 0;
    {
        testsupport::InProcessFileLimit full(4096);
        made = r.tools.MakeJorv(text.data());
        bin = r.tools.Jorv2Bin();
    }
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(r.Sink().Said("Make burned file : OK"));
    EXPECT_EQ(bin, 0);
    for (const std::string &name : r.dir.List())
        EXPECT_FALSE(name.size() > 4 && name.substr(name.size() - 4) == ".bin" &&
                     name.find(".jorv") == std::string::npos)
            << name;
}

TEST(Tools, ABinaryImageBringsItsConfigurationBytes) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    r.dir.Write("p.bin", std::string("\x02\x00\x40", 3));
    const uint8_t config[RQ36_CONFIG_BLOCK_SIZE] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    ASSERT_EQ(r.tools.LoadBinFile(r.dir.File("p.bin").c_str(), config), 1);
    // [OPT_SIZE] 2: the first two bytes of the block, the rest unchanged.
    EXPECT_EQ(r.rig.Chip().byCfg[0], 0x11);
    EXPECT_EQ(r.rig.Chip().byCfg[1], 0x22);
    EXPECT_EQ(r.rig.Chip().byCfg[2], 0x00);
    ASSERT_EQ(r.tools.Jorv2Bin(), 1);
}

TEST(Tools, TheBlockFormsBurnFileSummaryNamesTheProject) {
    ToolRig r;
    const std::string folder = r.dir.File("driver") + "/";
    RQ36InitJorvBlock block = {};
    Fill(block.chipName, sizeof block.chipName, "RQ36F16");
    Fill(block.projectBase, sizeof block.projectBase, r.dir.File("prog"));
    Fill(block.projectFolder, sizeof block.projectFolder, r.dir.path());
    Fill(block.ideProjectFile, sizeof block.ideProjectFile, r.dir.File("prog.lmproj"));
    Fill(block.driverPath, sizeof block.driverPath, folder + "RQ36Dll.so");
    Fill(block.hexBase, sizeof block.hexBase, r.dir.File("prog"));
    ASSERT_EQ(r.tools.InitJorv(&block), 1);
    r.dir.Write("prog.hex", kProgramHex);
    std::vector<char> text(RQ36_MESSAGE_TEXT_MIN);
    ASSERT_EQ(r.tools.MakeJorv(text.data()), 1) << text.data();
    const std::string expected = "\n\n\n\n\nProjecFolder:" + r.dir.path() +
                                 "\nPrjectFile:" + r.dir.File("prog.lmproj") + "\nHexFile:" + r.dir.File("prog") +
                                 ".hex\nJovrFile:" + r.dir.File("prog") + ".jorv\n";
    const std::string got = text.data();
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(got.substr(got.size() - expected.size()), expected);
    EXPECT_TRUE(r.dir.Exists("prog.jorv"));
}

TEST(Tools, AHexFileGoesOverTheBurnFilesImage) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    const std::string burn = MakeBurnFileOfProgram(r);
    ASSERT_FALSE(burn.empty());
    // 0x40: 80 FE becomes 74 01 (MOV A,#1).
    r.dir.Write("over.hex", ":02004000740149\n:00000001FF\n");
    ASSERT_EQ(r.tools.LoadJorvHexFile(burn.c_str(), r.dir.File("over.hex").c_str()), 1);
    ASSERT_EQ(r.tools.Jorv2Bin(), 1);
    // The base of the burn file's load: the burn file's own base with a second time stamp.
    const std::string base = burn.substr(0, burn.size() - 5);
    std::string bin;
    for (const std::string &name : r.dir.List())
        if (name.size() == platform::BaseName(base).size() + 15 + 4 && name.rfind(platform::BaseName(base), 0) == 0 &&
            name.substr(name.size() - 4) == ".bin")
            bin = r.dir.Read(name);
    ASSERT_GE(bin.size(), 0x42u);
    EXPECT_EQ(bin.substr(0, 3), std::string("\x02\x00\x40", 3));
    EXPECT_EQ(bin.substr(0x40, 2), "\x74\x01");
}

// ---- The board ----

// A chip whose flash is read: where its code ends and how its configuration is left unprotected.
struct ReadRomCase {
    const char *chip;
    uint32_t flashSize;
    uint32_t patternEnd; // the flash below this gets a pattern (the configuration bytes lie above)
    std::function<void(SimBoard &)> unprotect;
};
void PrintTo(const ReadRomCase &c, std::ostream *os) { *os << c.chip; }

class ReadRom : public testing::TestWithParam<ReadRomCase> {};

TEST_P(ReadRom, ReadsTheWholeFlashAndNothingMore) {
    ToolRig r(GetParam().chip);
    ASSERT_EQ(r.Init(GetParam().chip), 1);
    GetParam().unprotect(*r.rig.board);
    for (uint32_t a = 0; a < GetParam().patternEnd; ++a) r.Flash()[a] = static_cast<uint8_t>(a * 7 + 3);
    std::vector<uint8_t> rom(RQ36_ROM_BUFFER_MIN, 0x11);
    ASSERT_EQ(r.tools.ReadRom(rom.data()), 1);
    for (uint32_t a = 0; a < GetParam().patternEnd; ++a) ASSERT_EQ(rom[a], static_cast<uint8_t>(a * 7 + 3)) << a;
    EXPECT_EQ(rom[GetParam().flashSize], 0x11) << "nothing past the chip's flash";
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ReadRom,
    testing::Values(
        // RQ36F16: configuration at 0x3FFE-0x3FFF of the flash, protected by bit 7 of the last.
        ReadRomCase{"RQ36F16", kF16Flash, 0x3FFE, [](SimBoard &b) { b.MainFlash()[0x3FFF] = 0x7F; }},
        // RQ36KA1100: configuration bytes at 0x10-0x11 of the information area (up to the IAP
        // byte), unprotected while bit 7 of the second is set.
        ReadRomCase{"RQ36KA1100", 0x4000, 0x4000, [](SimBoard &b) { b.InfoArea()[0x11] |= 0x80; }}),
    [](const testing::TestParamInfo<ReadRomCase> &i) { return std::string(i.param.chip); });

TEST(Tools, DownloadHexProgramsAndVerifiesTheWholeFlash) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    r.dir.Write("p.hex", kProgramHex);
    r.Sink().messages.clear();
    ASSERT_EQ(r.tools.DownloadHex(r.dir.File("p.hex").c_str(), 1), 1) << testing::PrintToString(r.Sink().messages);
    EXPECT_TRUE(r.Sink().Shown("Download + Verify Successful!"));
    const std::vector<uint8_t> &flash = r.Flash();
    EXPECT_EQ(flash[0], 0x02);
    EXPECT_EQ(flash[2], 0x40);
    EXPECT_EQ(flash[0x40], 0x80);
    // The download markers at 50: "22222" and three zeros.
    const uint8_t markers[8] = {0x32, 0x32, 0x32, 0x32, 0x32, 0, 0, 0};
    EXPECT_EQ(std::memcmp(flash.data() + 50, markers, 8), 0);

    // Without a file the image loaded before goes again.
    std::fill(r.Flash().begin(), r.Flash().end(), 0);
    ASSERT_EQ(r.tools.DownloadHex(r.dir.File("gone.hex").c_str(), 0), 1);
    EXPECT_EQ(r.Flash()[0x41], 0xFE);
}

// Without a board DownloadHex says so and stops: no erase is tried, no success is shown.
TEST(Tools, DownloadHexWithoutABoardStopsAtTheBoard) {
    ToolRig r;
    ASSERT_EQ(r.Init(), 1);
    r.dir.Write("p.hex", kProgramHex);
    linktest::NoHid hid;
    linktest::NoScsi scsi;
    CJvDriverRouter none(hid, scsi);
    r.rig.Ctx().BindDriver(&none);
    r.Sink().messages.clear();
    EXPECT_EQ(r.tools.DownloadHex(r.dir.File("p.hex").c_str(), 1), 0);
    const std::vector<std::string> &shown = r.Sink().messages;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), r.rig.Ctx().MessageText("CantFindDevice"));
    EXPECT_FALSE(r.Sink().Shown("Erase Failed!"));
    EXPECT_FALSE(r.Sink().Shown("Successful"));
    r.rig.Ctx().BindDriver(r.rig.router.get());
}

// The download markers behind a boot vector: inside the flash they are written, a vector whose
// eight bytes at +50 would leave the 16 KB flash refuses the download.
struct BootVectorCase {
    const char *vector; // the BOOTV choice selected
    int result;
};
void PrintTo(const BootVectorCase &c, std::ostream *os) { *os << c.vector; }

class BootVectors : public testing::TestWithParam<BootVectorCase> {};

TEST_P(BootVectors, MarkersStayInsideTheFlash) {
    ToolRig r("RQ36KA1100");
    ASSERT_EQ(r.Init("RQ36KA1100"), 1);
    r.dir.Write("p.hex", kProgramHex);
    IC_INFO &chip = r.rig.Chip();
    size_t row = chip.unOptionCount;
    for (size_t i = 0; i < chip.unOptionCount; ++i)
        if (chip.optionTable[i].szCaption.find("BOOTV") != std::string::npos) row = i;
    ASSERT_LT(row, chip.unOptionCount);
    ASSERT_GE(chip.optionTable[row].choices.size(), 2u);
    chip.optionTable[row].choices[1] = GetParam().vector;
    chip.nOptSel[row + 1] = 2;
    r.Sink().messages.clear();
    EXPECT_EQ(r.tools.DownloadHex(r.dir.File("p.hex").c_str(), 0), GetParam().result)
        << testing::PrintToString(r.Sink().messages);
    const uint32_t vector = static_cast<uint32_t>(std::stoul(GetParam().vector, nullptr, 16));
    if (GetParam().result == 1) {
        const uint8_t markers[8] = {0x32, 0x32, 0x32, 0x32, 0x32, 0, 0, 0};
        EXPECT_EQ(std::memcmp(r.Flash().data() + vector + 50, markers, 8), 0);
    } else {
        EXPECT_TRUE(r.Sink().Shown("boot vector")) << testing::PrintToString(r.Sink().messages);
    }
}

// 0x3FC6 + 50 + 8 = 0x4000: the last fit; 0x3FC7 is one byte over.
INSTANTIATE_TEST_SUITE_P(Tools, BootVectors,
                         testing::Values(BootVectorCase{"3800", 1}, BootVectorCase{"3FC6", 1},
                                         BootVectorCase{"3FC7", 0}, BootVectorCase{"FFFF", 0}));

} // namespace
