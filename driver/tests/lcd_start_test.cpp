// The LCD editor at the target start and at stops, with the Segmora stand-in in a driver folder
// whose chip (a copy of RQ36F16's option file with LCD RAM keys) has an LCD RAM window: the
// messages in order, the block contents the editor reads, the blocks made once per load, and the
// RAM block's [LCD_SIZE] byte carrying the [LCD_ON] register.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "chipdb/ini_file.h"
#include "context/lcd_link.h"
#include "dialogs/core/project_keys.h"
#include "host/ag_init.h"
#include "host/capability.h"
#include "host/target_debug.h"
#include "sim/s51_core.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"
#include "window_message.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr uint32_t kLcdAddress = 0xF200;
constexpr uint8_t kLcdOnSfr = 0x9B, kLcdOnValue = 0x5A;

// A driver folder of links to data/driver, with the stand-in editor in its chip-data folder and
// RQ36F16's option file copied with the LCD keys added.
std::string MakeDriverFolder(const TempDir &dir, const std::string &lcdSize) {
    const fs::path data = DRIVER_DATA_DIR, folder = dir.File("driver");
    fs::create_directories(folder / "ChipData");
    fs::create_directories(folder / "tin" / "Option");
    for (const fs::directory_entry &e : fs::directory_iterator(data))
        if (e.path().filename() != "ChipData" && e.path().filename() != "tin")
            fs::create_symlink(e.path(), folder / e.path().filename());
    for (const fs::directory_entry &e : fs::directory_iterator(data / "ChipData"))
        fs::create_symlink(e.path(), folder / "ChipData" / e.path().filename());
    fs::create_symlink(SEGMORA_PATH, folder / "ChipData" / kLcdEditorProgram);
    for (const fs::directory_entry &e : fs::directory_iterator(data / "tin" / "Option"))
        if (e.path().filename() != "RQ36F16.tin")
            fs::create_symlink(e.path(), folder / "tin" / "Option" / e.path().filename());
    std::ifstream in(data / "tin" / "Option" / "RQ36F16.tin");
    std::stringstream text;
    text << in.rdbuf();
    std::string option = text.str();
    const std::string keys =
        "[LCD_ADDR]\nF200\n[LCD_SIZE]\n" + lcdSize + "\n[LCD_SEG]\n28\n[LCD_COM]\n08\n[LCD_ON]\n9B\n";
    option.insert(option.find("[FLASHSIZE]"), keys);
    std::ofstream(folder / "tin" / "Option" / "RQ36F16.tin") << option;
    return folder.string() + "/";
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The stand-in's log, once it holds `count` lines (or after 20 s).
std::vector<std::string> WaitForLog(const TempDir &dir, size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) {
        lines = dir.Exists("segmora.log") ? Lines(dir.Read("segmora.log")) : std::vector<std::string>{};
        if (lines.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return lines;
}

std::string Hex(const std::vector<uint8_t> &bytes) {
    std::string text;
    char h[3];
    for (uint8_t b : bytes) {
        std::snprintf(h, sizeof h, "%02X", b);
        text += h;
    }
    return text;
}

struct LcdRig {
    explicit LcdRig(const std::string &lcdSize)
        : rig("RQ36F16", SimKind::Hid, SimFaults(),
              [](std::string &e) -> std::unique_ptr<CpuCore> { return S51Core::Start(e); }) {
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        setenv("RQ36_STANDIN_LOG", dir.File("segmora.log").c_str(), 1);
        driver = MakeDriverFolder(dir, lcdSize);
        const std::string path = driver + "RQ36Dll.so", base = dir.File("prog");
        std::snprintf(ide.driverPath, sizeof ide.driverPath, "%s", path.c_str());
        std::snprintf(ide.projectBase, sizeof ide.projectBase, "%s", base.c_str());
        std::snprintf(ide.device, sizeof ide.device, "RQ36F16");
        projectPath = base + ".lmproj";
        ide.projectPath = &projectPath[0];
        dir.Write("prog_.tin", "[Project LCD state]\r\nLCD_VIEW=1\r\n");
        dir.Write("prog.hex", ":03000000020040BB\n:0400400080FE00003E\n:00000001FF\n");
        // The LCD RAM's bytes on the board: 0x00, 0x01, ... 0xFF.
        std::vector<uint8_t> ram(kLcdRamBytes);
        for (size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<uint8_t>(i);
        EXPECT_TRUE(rig.board->WriteCpu(CpuSpace::Xram, kLcdAddress, ram.data(), ram.size()));
        EXPECT_TRUE(rig.board->WriteCpu(CpuSpace::Sfr, kLcdOnSfr, &kLcdOnValue, 1));
        window = {this, [](void *, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; },
                  [](void *, uint32_t, uintptr_t, intptr_t) { return 1; }};
    }
    ~LcdRig() {
        unsetenv("RQ36_STANDIN_LOG");
        // The stand-in ends on WM_CLOSE.
        platform::PostWindowMessage(Ctx().LcdLink().EditorFolder(), kLcdEditorTitle, {0x0010, 0, 0, 0});
    }
    CJorvInfo &Ctx() { return rig.Ctx(); }
    uint32_t Start() {
        if (EnumLm351Call(session, &ide, RQ36_ENUM_HAND_OVER) != RQ36_DEVICE_FAMILY_8051) return ~0u;
        AgInitCall(session, RQ36_AG_INITITEM | RQ36_ITEM_HOST_WINDOW, &window);
        RQ36MenuEntry *menu = nullptr; // the IDE's item: the driver debugs, it is no programming tool
        AgInitCall(session, RQ36_AG_INITITEM | RQ36_ITEM_MENU_TABLE, &menu);
        return AgInitCall(session, RQ36_AG_INITFEATURES, nullptr);
    }
    TempDir dir;
    linktest::SimRig rig;
    HOST_LINK link;
    DriverSession session{rig.Ctx(), link, [this] { return rig.router.get(); }, {}};
    RQ36HostWindow window = {};
    RQ36IdeBlock ide = {};
    std::string driver, projectPath;
};

} // namespace

TEST(LcdEditorAtTargetStart, TheEditorGetsItsBlocksOnceAndTheRamAtEachStart) {
    LcdRig r("C8"); // [LCD_SIZE] 200
    ASSERT_EQ(r.Start(), RQ36_AG_OK);
    std::vector<std::string> log = WaitForLog(r.dir, 13);
    ASSERT_GE(log.size(), 13u) << r.dir.Read("segmora.log");
    // Started from the chip-data folder with the project's LCD file.
    EXPECT_EQ(log[0], "ARGV " + r.driver + "ChipData/Segmora " + r.dir.File("prog.LCD"));
    int tick = 0;
    ASSERT_EQ(std::sscanf(log[1].c_str(), "MSG 0x408 %d 0", &tick), 1) << log[1];
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", static_cast<unsigned>(getpid()));
    const std::string chip = "RQ36F16;40;8;512;0;", folder = r.Ctx().Files().projectFolder;
    const std::string pattern = r.driver + "lib/Pat/ICEBM.PAT", lcd = r.dir.File("prog.LCD");
    std::vector<uint8_t> ram(kLcdRamBytes);
    for (size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<uint8_t>(i);
    ram[200] = kLcdOnValue; // [LCD_SIZE]
    auto Block = [tick](LcdBlock b) { return "BLOCK " + LcdBlockName(b, tick) + " "; };
    const std::vector<std::string> expected = {
        "MSG 0x409 " + std::to_string(std::strlen(handle)) + " 0",
        Block(kLcdHandleBlock) + handle,
        "MSG 0x405 " + std::to_string(chip.size()) + " 0",
        Block(kLcdChipBlock) + chip,
        "MSG 0x406 " + std::to_string(folder.size() + 1) + " 0",
        Block(kLcdProjectBlock) + folder,
        "MSG 0x40A " + std::to_string(pattern.size() + 1) + " 0",
        Block(kLcdPatBlock) + pattern,
        "MSG 0x401 0 0",
        "MSG 0x403 256 0",
        Block(kLcdRamBlock) + "256 " + Hex(ram),
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(log[2 + i], expected[i]) << i;

    // A second start while the driver stays loaded: the editor runs, its blocks stay; the texts
    // are written again and the LCD file is announced.
    ASSERT_EQ(AgInitCall(r.session, RQ36_AG_INITFEATURES, nullptr), RQ36_AG_OK);
    log = WaitForLog(r.dir, 13 + 13);
    const std::vector<std::string> again = {
        "MSG 0x405 " + std::to_string(chip.size()) + " 0",
        Block(kLcdChipBlock) + chip,
        "MSG 0x406 " + std::to_string(folder.size() + 1) + " 0",
        Block(kLcdProjectBlock) + folder,
        "MSG 0x40A " + std::to_string(pattern.size() + 1) + " 0",
        Block(kLcdPatBlock) + pattern,
        "MSG 0x404 " + std::to_string(lcd.size()) + " 0",
        Block(kLcdFileBlock) + lcd,
        "MSG 0x401 0 0",
        "MSG 0x403 256 0",
        Block(kLcdRamBlock) + "256 " + Hex(ram),
    };
    ASSERT_EQ(log.size(), 13u + again.size());
    for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(log[13 + i], again[i]) << i;

    // A stop reads the LCD RAM again.
    CTargetDebug debug(r.Ctx(), r.link);
    debug.ResetTarget();
    log = WaitForLog(r.dir, 13 + again.size() + 2);
    ASSERT_EQ(log.size(), 13u + again.size() + 2);
    EXPECT_EQ(log[13 + again.size()], "MSG 0x403 256 0");
}

// At [LCD_SIZE] 256 the RAM block has no room for the register: no RAM message. A marker posted
// after the start queues behind every message the start sent: it follows the start message.
TEST(LcdEditorAtTargetStart, NoRamMessageAtLcdSize256) {
    LcdRig r("100");
    ASSERT_EQ(r.Start(), RQ36_AG_OK);
    std::vector<std::string> log = WaitForLog(r.dir, 11);
    ASSERT_GE(log.size(), 11u);
    EXPECT_EQ(log[10], "MSG 0x401 0 0");
    constexpr uint32_t kQueueMarker = 0x7FF0; // a number the driver never sends
    ASSERT_TRUE(
        platform::PostWindowMessage(r.Ctx().LcdLink().EditorFolder(), kLcdEditorTitle, {kQueueMarker, 0, 0, 0}));
    log = WaitForLog(r.dir, 12);
    ASSERT_EQ(log.size(), 12u) << log.back();
    EXPECT_EQ(log[11], "MSG 0x7FF0 0 0");
}

// With the LCD view switched off the editor is not started. A start would have waited for the
// editor's window and saved its process in the project state before the start returned.
TEST(LcdEditorAtTargetStart, TheViewSwitchedOffStartsNoEditor) {
    LcdRig r("C8");
    r.dir.Write("prog_.tin", "[Project LCD state]\r\nLCD_VIEW=0\r\n");
    ASSERT_EQ(r.Start(), RQ36_AG_OK);
    std::string saved;
    EXPECT_FALSE(ReadIniValue(r.dir.File("prog_.tin"), kLcdStateSection, "LCD win hwnd", saved)) << saved;
    EXPECT_FALSE(r.Ctx().LcdLink().EditorOpen());
    EXPECT_FALSE(r.dir.Exists("segmora.log"));
}

// The editor the driver started is reaped as soon as it ends, while the driver stays loaded: no
// zombie is left behind for the rest of the debugging session.
TEST(LcdEditorAtTargetStart, TheEndedEditorLeavesNoZombie) {
    LcdRig r("C8");
    ASSERT_EQ(r.Start(), RQ36_AG_OK);
    ASSERT_GE(WaitForLog(r.dir, 13).size(), 13u);
    std::string saved;
    ASSERT_TRUE(ReadIniValue(r.dir.File("prog_.tin"), kLcdStateSection, "LCD win hwnd", saved));
    const int editor = static_cast<int>(std::strtol(saved.c_str(), nullptr, 16));
    ASSERT_GT(editor, 0);
    const fs::path entry = "/proc/" + std::to_string(editor);
    ASSERT_TRUE(fs::exists(entry));
    platform::PostWindowMessage(r.Ctx().LcdLink().EditorFolder(), kLcdEditorTitle,
                                {0x0010, 0, 0, 0}); // WM_CLOSE ends the stand-in
    for (int i = 0; i < 200 && fs::exists(entry); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(entry)) << "the ended editor is still a process (a zombie)";
}
