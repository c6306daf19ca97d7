// The flash controller against the simulated board in the same process: target preparation (chip
// identity, configuration word, unlock, monitor), erase, program and verify, and the board's
// faults, each ending in failure with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/link_fixtures.h"
#include "tool_runner.h"

using namespace linktest;

namespace {

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// A router on a recording USB board for a chip of the driver folder: the board answers the
// chip-ID read and the configuration reads from the test's list.
struct ScriptedBoard {
    LoadedChip loaded{"RQ36F16"};
    RecordingUsbBoard usb;
    NoScsi scsi;
    CJvDriverRouter router{usb, scsi};
    std::vector<std::pair<uint8_t, uint8_t>> configReads; // bytes 14 and 15 of each read
    size_t configReadCount = 0;

    ScriptedBoard() {
        usb.reply = [this](const UsbBlock &b) {
            std::vector<uint8_t> r(64, 0);
            if (b[15] != kUsbReadCode) return r;
            if (b[6] == 0 && b[7] == 0) { // the information area: the chip ID
                r[0] = 0x36, r[1] = 0x16, r[2] = 0xA0;
            } else if (b[6] == 0x3F && b[7] == 0xF0) {
                auto pair = configReads[std::min(configReadCount++, configReads.size() - 1)];
                r[14] = pair.first, r[15] = pair.second;
            }
            return r;
        };
        loaded.ctx.BindDriver(&router);
        loaded.ctx.Work().toolMode = true;
        EXPECT_EQ(router.API_JV4410_Init(false), 0);
    }
    ~ScriptedBoard() { loaded.ctx.BindDriver(nullptr); }
    bool Prepare() {
        loaded.ctx.Work().AllocateProgramBuffers();
        std::vector<uint8_t> image(0x4000, 0);
        return loaded.ctx.FlashCtrl().LoadNMI2K("", image.data(), false);
    }
};

} // namespace

TEST(FlashPreparation, TheConfigurationWordIsStableAfterThreeEqualReads) {
    using Reads = std::vector<std::pair<uint8_t, uint8_t>>;
    struct Case {
        const char *name;
        Reads reads;
        size_t readsMade;
        bool stable;
    } cases[] = {
        {"A A A", {{0x11, 0x22}, {0x11, 0x22}, {0x11, 0x22}}, 3, true},
        // B needs three equal reads after the change: A A B B B is not yet stable.
        {"A A B B B B", {{0x11, 0x22}, {0x11, 0x22}, {0x33, 0x44}, {0x33, 0x44}, {0x33, 0x44}, {0x33, 0x44}}, 6, true},
        {"never twice the same",
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}},
         10,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBoard s;
        s.configReads = c.reads;
        EXPECT_EQ(s.Prepare(), c.stable);
        EXPECT_EQ(s.configReadCount, c.readsMade);
        if (c.stable) {
            EXPECT_EQ(s.loaded.ctx.Work().storedCfgWord[0], c.reads.back().first);
            EXPECT_EQ(s.loaded.ctx.Work().storedCfgWord[1], c.reads.back().second);
        } else {
            EXPECT_EQ(s.loaded.sink.ideTexts, std::vector<std::string>{"CFG word read failed!\n"});
            EXPECT_FALSE(s.loaded.sink.messages.empty());
        }
    }
}

TEST(FlashPreparation, AChipOfMoreThanTwoConfigurationBytesBecomesStable) {
    SimRig rig("RQ36KA1100", SimKind::Hid);
    rig.Chip().unOptByteCount = 3; // all three bytes of the information area's configuration
    ASSERT_EQ(rig.Connect(), 0);
    std::vector<uint8_t> image(0x4000, 0xFF);
    EXPECT_TRUE(rig.Ctx().FlashCtrl().LoadNMI2K("", image.data(), false));
}

TEST(FlashPreparation, AProtectedChipIsUnlockedUnlessItsTypeForbidsIt) {
    for (uint32_t type : {0u, 2u, 6u}) {
        SCOPED_TRACE("ICROM type " + std::to_string(type));
        SimRig rig("RQ36F16", SimKind::Hid);
        rig.board->MainFlash()[0x3FFF] |= 0x80; // the protection bit of the last configuration byte
        rig.Chip().unICROM_TYPE = type;
        ASSERT_EQ(rig.Connect(), 0);
        std::vector<uint8_t> image(0x4000, 0);
        EXPECT_TRUE(rig.Ctx().FlashCtrl().LoadNMI2K("", image.data(), false));
        EXPECT_EQ(rig.Ctx().Work().wasProtected, type == 0);
        EXPECT_EQ(rig.board->Protected(), type != 0);
    }
}

TEST(FlashPreparation, ChipIdentityFailuresNameWhatWasFound) {
    struct Case {
        const char *name;
        const char *selected;
        uint32_t id; // written into the simulated chip (the RQ36F16 board)
        const char *shown;
        const char *connected;
    } cases[] = {
        {"no chip", "RQ36F16", 0xFFFFFF, "FFFFFF", ""},
        {"another chip", "RQ36F64", 0x3616A0, "ID mismatch", "RQ36F16"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimRig rig(c.selected, SimKind::Hid);
        rig.board->InfoArea()[0] = static_cast<uint8_t>(c.id >> 16);
        rig.board->InfoArea()[1] = static_cast<uint8_t>(c.id >> 8);
        rig.board->InfoArea()[2] = static_cast<uint8_t>(c.id);
        rig.Ctx().Folder().setting.ReadIDRetryDelayTime_ms = 0;
        ASSERT_EQ(rig.Connect(), 0);
        EXPECT_FALSE(rig.Ctx().FlashCtrl().CheckChipId());
        EXPECT_EQ(rig.router->lastChipId, c.id);
        EXPECT_EQ(rig.Ctx().FlashCtrl().connectedChip, c.connected);
        EXPECT_EQ(rig.Sink().messages.size(), 3u); // each of the three attempts shows its text
        EXPECT_TRUE(rig.Sink().Shown(c.shown)) << rig.Sink().messages.front();
    }
}

TEST(FlashPreparation, TheDownloadTimeRetryEnds) {
    struct Case {
        uint32_t retry[5]; // enable, first, last, step, delay
        uint32_t start, end;
    } cases[] = {
        {{1, 100, 130, 10, 0}, 100, 130}, // raised to the range's end, then given up
        {{1, 250, 300, 0, 0}, 260, 260},  // a step of 0 retries nothing
        {{1, 300, 250, 10, 0}, 260, 260}, // nor does an empty range
    };
    for (const Case &c : cases) {
        SimRig rig("RQ36F64", SimKind::Hid); // a RQ36F64 selected, a RQ36F16 chip ID on the board
        rig.board->InfoArea()[1] = 0x16;
        std::copy(c.retry, c.retry + 5, rig.Chip().unDlTimeRetry);
        rig.Chip().unICROM_DLTIME = c.start;
        rig.Ctx().Folder().setting.ReadIDRetryCount = 1;
        ASSERT_EQ(rig.Connect(), 0);
        EXPECT_FALSE(rig.Ctx().FlashCtrl().CheckChipId());
        EXPECT_EQ(rig.Chip().unICROM_DLTIME, c.end);
    }
}

TEST(FlashPreparation, AFailedChipIdReadLeavesBothOutputsAlone) {
    SimFaults faults;
    faults.noReply = true;
    SimRig rig("RQ36F16", SimKind::Hid, faults);
    ASSERT_EQ(rig.Connect(), 0);
    uint32_t id = 0x123456;
    std::vector<uint8_t> info{9, 9};
    EXPECT_FALSE(rig.Ctx().FlashCtrl().ReadChipId(id, info));
    EXPECT_EQ(id, 0x123456u);
    EXPECT_EQ(info, (std::vector<uint8_t>{9, 9}));
}

TEST(FlashPreparation, AMonitorThatCannotBePlacedOnlyMattersWhenDebugging) {
    testsupport::TempDir dir;
    for (bool tool : {true, false}) {
        SCOPED_TRACE(tool ? "tool mode" : "debugging");
        SimRig rig("RQ36F16", SimKind::Hid);
        rig.Ctx().Folder().folder = dir.path() + "/";
        std::filesystem::create_directories(dir.File("ChipData"));
        std::ofstream(dir.File("ChipData/RQ36ICE16.bin"), std::ios::binary) << std::string(0x10001, '\x55');
        rig.Ctx().Work().toolMode = tool;
        ASSERT_EQ(rig.Connect(), 0);
        std::vector<uint8_t> image(0x4000, 0);
        EXPECT_EQ(rig.Ctx().FlashCtrl().LoadNMI2K("", image.data(), false), tool);
        const uint32_t vector = rig.Chip().unVECTOR;
        EXPECT_EQ(rig.Ctx().Work().nmiBuf[kProgramBufferBytes + vector], 0); // nothing of it flagged
        EXPECT_EQ(rig.Sink().Shown(dir.File("ChipData/RQ36ICE16.bin")), !tool);
        // In tool mode the configuration steps ran.
        EXPECT_EQ(rig.Ctx().Work().storedCfgWord[0], tool ? rig.Chip().byOPT_ICE[0] : 0);
    }
}

TEST(FlashPreparation, TheMinimumFirmwareBindsOnlyTheScsiClassBoard) {
    for (SimKind kind : {SimKind::Hid, SimKind::Scsi}) {
        SimRig rig("RQ36F16", kind);
        rig.Chip().nMinFirmwareVersionEnable = 1;
        rig.Chip().strMinFirmwareVersion = "9.00";
        ASSERT_EQ(rig.Connect(), 0);
        EXPECT_EQ(rig.Ctx().FlashCtrl().CheckMinFirmwareVersion(), kind == SimKind::Hid);
        EXPECT_EQ(rig.router->firmwareVersion, "3.c0");
    }
}

TEST(FlashPreparation, PageEraseOnlyOnPageSelectChips) {
    SimRig plain("RQ36F16", SimKind::Hid);
    ASSERT_EQ(plain.Connect(), 0);
    uint64_t before = plain.board->reports;
    plain.Ctx().FlashCtrl().ErasePageArea(kAreaMain, 0x10, 2);
    EXPECT_EQ(plain.board->reports, before);

    SimRig paged("RQ36KA1100", SimKind::Hid);
    ASSERT_EQ(paged.Connect(), 0);
    std::fill(paged.board->MainFlash().begin(), paged.board->MainFlash().end(), 0);
    paged.Ctx().FlashCtrl().ErasePageArea(kAreaMain, 0x02, 2); // the page holding 0x0200
    EXPECT_EQ(paged.board->MainFlash()[0x01FF], 0);
    EXPECT_EQ(paged.board->MainFlash()[0x0200], 0xFF);
    EXPECT_EQ(paged.board->MainFlash()[0x03FF], 0xFF);
    EXPECT_EQ(paged.board->MainFlash()[0x0400], 0);
}

// A debugging preparation with the on-chip CRC16 on clears the CRC range of a flash that takes
// any byte over any other, and leaves a page-select flash as its page erase made it (blank 0xFF);
// either way a program written afterwards reads back as written.
TEST(FlashPreparation, DebuggingWithCrc16KeepsTheCrcRangeWritable) {
    struct Case {
        const char *chip;
        uint32_t crcEnd; // the CRC range runs from 0 up to this address
        uint8_t cleared; // a byte of the range after the preparation
    };
    const Case cases[] = {{"RQ36F16", 0x1000, 0x00}, {"RQ36KA1100", 0x3FF0, 0xFF}};
    const uint32_t at = 0x0100;
    const std::vector<uint8_t> program = Pattern(0x40, 0x81);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        SimRig rig(c.chip, SimKind::Hid);
        ASSERT_EQ(rig.Connect(), 0);
        rig.Ctx().Work().toolMode = false;
        rig.Ctx().Folder().setting.OnChipCRC16 = 1;
        rig.Ctx().Selection().switches.onChipCrc16 = true;
        rig.Chip().unEnableDebug = 1;
        rig.Chip().unCRC16StartAddr = 0;
        rig.Chip().unCRC16EndAddr = c.crcEnd;
        // The flash holds an earlier program.
        std::fill(rig.board->MainFlash().begin(), rig.board->MainFlash().end(), 0x5A);
        std::vector<uint8_t> image(0x4000, 0);
        ASSERT_TRUE(rig.Ctx().FlashCtrl().LoadNMI2K("", image.data(), false));
        EXPECT_EQ(rig.board->MainFlash()[at], c.cleared);
        EXPECT_EQ(rig.board->MainFlash()[0x0FFF], c.cleared);
        uint32_t failing = 0;
        ASSERT_EQ(rig.Ctx().FlashCtrl().WriteToFlash(at, program.data(), static_cast<uint32_t>(program.size()), failing,
                                                     kWriteCheckAndProgram),
                  0);
        EXPECT_TRUE(std::equal(program.begin(), program.end(), rig.board->MainFlash().begin() + at));
    }
}

namespace {

struct ProgramRig : SimRig {
    explicit ProgramRig(const SimFaults &faults = SimFaults(), SimKind kind = SimKind::Hid)
        : SimRig("RQ36F16", kind, faults) {
        EXPECT_EQ(Connect(), 0);
        router->SetMode(eIceMode);
    }
    int Write(uint32_t start, const std::vector<uint8_t> &bytes, uint32_t &failing) {
        return Ctx().FlashCtrl().WriteToFlash(start, bytes.data(), static_cast<uint32_t>(bytes.size()), failing,
                                              kWriteCheckAndProgram);
    }
};

} // namespace

TEST(FlashProgramming, TheVectorAreaIsRefusedUnlessTheCheckIsOff) {
    ProgramRig rig;
    uint32_t failing = 0;
    EXPECT_EQ(rig.Write(0x0033, Pattern(4, 1), failing), 1);
    EXPECT_TRUE(rig.Sink().Shown("0x33~0x3A"));
    // The download road names the linker control as the burn-file and debugger roads do.
    EXPECT_TRUE(rig.Sink().Shown("Link the program with fennic's CODE(0040H-3BFFH) control"));
    // A block with a refused address in its middle fails at its start.
    EXPECT_EQ(rig.Write(0x0030, Pattern(16, 1), failing), 1);
    EXPECT_EQ(failing, 0x30u);

    ProgramRig skip;
    skip.Ctx().Project().settings.SKIP_33TO3A_CHECK = true;
    EXPECT_EQ(skip.Write(0x0030, Pattern(16, 1), failing), 0);
    EXPECT_EQ(skip.board->MainFlash()[0x003C], Pattern(16, 1)[0x0C]); // behind the marker bytes at 0x33
}

TEST(FlashProgramming, PageLockWindowsRefuseOrSkipEveryAddressOfABlock) {
    ProgramRig rig;
    IC_INFO &c = rig.Chip();
    c.byPageLockEnable = 1;
    c.checksum2.CodeErrStart = 0x3000, c.checksum2.CodeErrEnd = 0x30FF, c.checksum2.CodeEnd = 0x3800;
    rig.Ctx().Project().settings.pageLock12K = true;
    uint32_t failing = 0;
    EXPECT_EQ(rig.Write(0x3010, Pattern(16, 1), failing), 1);
    EXPECT_TRUE(rig.Sink().Shown("The address lies in a range that may not be written."));
    // A block that begins before the window and reaches into it is refused as well.
    rig.Sink().messages.clear();
    EXPECT_EQ(rig.Write(0x2FF8, Pattern(16, 1), failing), 1);
    EXPECT_FALSE(rig.Sink().messages.empty());
    // At or above the lock's end: skipped, counted as written.
    EXPECT_EQ(rig.Write(0x3900, Pattern(16, 1), failing), 0);
    EXPECT_EQ(rig.board->MainFlash()[0x3900], 0);
}

TEST(FlashProgramming, ABlockMustEndInsideTheFlash) {
    ProgramRig rig;
    rig.Ctx().Project().settings.SKIP_CODEEND_CHECK = true;
    uint32_t failing = 0;
    // The plain form writes a block that ends at the last flash byte.
    EXPECT_EQ(rig.Write(0x3FF0, Pattern(16, 1), failing), 0);
    // The write-word form refuses it, failing at start + length.
    std::vector<uint8_t> image(0x4000, 0x44);
    EXPECT_EQ(rig.Ctx().FlashCtrl().WriteToFlash(0x3FF0, 0, image.data(), 16, 0, failing, kWriteCheckAndProgram), 1);
    EXPECT_EQ(failing, 0x4000u);
    EXPECT_EQ(rig.Write(0x3FF8, Pattern(16, 1), failing), 1);
    EXPECT_EQ(failing, 0x4008u);
}

TEST(FlashProgramming, ABootVectorChipGetsTheFillByteAtItsStart) {
    ProgramRig rig;
    rig.Chip().bBootVector = 1;
    std::vector<uint8_t> image(0x100, 0);
    image[0] = 0x02, image[1] = 0x01, image[2] = 0x00, image[3] = 0x77;
    uint32_t failing = 0;
    ASSERT_EQ(rig.Write(0, std::vector<uint8_t>(image.begin(), image.begin() + 0x20), failing), 0);
    EXPECT_EQ(rig.board->MainFlash()[0], 0); // the fill byte of a chip without RomInfo
    EXPECT_EQ(rig.board->MainFlash()[1], 0);
    EXPECT_EQ(rig.board->MainFlash()[3], 0x77);
    std::vector<uint8_t> back(0x20);
    ASSERT_TRUE(rig.router->API_ICE_ReadCodeAnyLen(back.data(), 0, back.size(), 0, kAreaMain));
    EXPECT_EQ(rig.Ctx().FlashCtrl().VerifyRegion(0, back.data(), 0x20, failing, image.data()), 0);
}

TEST(FlashProgramming, EraseFailsAtTheFirstByteThatStaysSet) {
    SimFaults faults;
    faults.stuckBits = {5};
    ProgramRig rig(faults);
    testsupport::TempDir dir;
    ASSERT_TRUE(rig.Ctx().Log(kMainLog).Open(dir.File("flash.log"), "w"));
    rig.Ctx().Log(kMainLog).Enable(true);
    EXPECT_EQ(rig.Ctx().FlashCtrl().EraseFlash(), 1);
    rig.Ctx().Log(kMainLog).Close();
    EXPECT_NE(dir.Read("flash.log").find("if(Buf_cal[5] != 0)"), std::string::npos);

    ProgramRig good;
    EXPECT_EQ(good.Ctx().FlashCtrl().EraseFlash(), 0);
}

TEST(FlashProgramming, VerifyNamesTheFirstDifferentAddress) {
    SimFaults faults;
    faults.stuckBits = {0x0105};
    ProgramRig rig(faults);
    std::vector<uint8_t> image(0x200, 0x10); // bit 0 clear everywhere
    uint32_t failing = 0;
    ASSERT_EQ(rig.Write(0x0100, std::vector<uint8_t>(image.begin() + 0x100, image.begin() + 0x110), failing), 0);
    EXPECT_EQ(rig.Ctx().FlashCtrl().VerifyFlash(0x0100, image.data() + 0x100, 0x10, failing), 1);
    EXPECT_EQ(failing, 0x0105u);
    std::vector<uint8_t> back(0x10);
    ASSERT_TRUE(rig.router->API_ICE_ReadCodeAnyLen(back.data(), 0x0100, back.size(), 0, kAreaMain));
    EXPECT_EQ(rig.Ctx().FlashCtrl().VerifyRegion(0x0100, back.data(), 0x10, failing, image.data()), 1);
    EXPECT_EQ(failing, 0x0105u);
}

TEST(FlashProgramming, AWriteWordChipRewritesTheVectorAreaInWholeUnits) {
    LoadedChip loaded("RQ36F16");
    RecordingUsbBoard usb;
    NoScsi scsi;
    CJvDriverRouter router(usb, scsi);
    loaded.ctx.BindDriver(&router);
    ASSERT_EQ(router.API_JV4410_Init(false), 0);
    router.SetMode(eWtriterMode);
    loaded.chip.bWriteWord = 1;
    loaded.chip.unWriteWordSize = 4;
    std::vector<uint8_t> image(0x4000, 0x11);
    uint32_t failing = 0;
    usb.log.clear();
    ASSERT_EQ(loaded.ctx.FlashCtrl().WriteToFlash(0x0100, 0, image.data(), 0x40, 0, failing, kWriteCheckAndProgram), 0);
    std::vector<std::pair<int, int>> writes; // address, length
    for (const UsbTransaction &t : usb.log)
        if (t.block[15] == kUsbWriteCode)
            writes.push_back({t.block[6] << 8 | t.block[7], t.block[10] * 64 + t.block[11]});
    EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{{0x0100, 0x40}, {0x0030, 12}}));
    loaded.ctx.BindDriver(nullptr);
}

// A writer-mode entry serves one code area: after a program write (or a load-only download) the
// chip-ID read of the information area enters writer mode for it anew and reads the ID, not the
// program's first bytes, and the flash reads as written again after it.
TEST(FlashProgramming, EachCodeAreaIsReadWithItsOwnWriterModeEntry) {
    for (SimKind kind : {SimKind::Hid, SimKind::Scsi}) {
        SCOPED_TRACE(kind == SimKind::Hid ? "hid" : "scsi");
        SimRig rig("RQ36F16", kind);
        ASSERT_EQ(rig.Connect(), 0);
        rig.router->EnableWriterModeEntry(true); // as the download's flow steps leave it
        const IC_INFO &c = rig.Chip();
        const uint8_t program[3] = {0x02, 0x00, 0x40};
        ASSERT_TRUE(
            rig.router->API_ICE_WriteCodeAnyLen(program, 0, 3, c.unFlashSize, c.unICROM_TYPE, kAreaMain, c.bDelayMode));
        uint8_t id[3] = {};
        ASSERT_TRUE(rig.router->API_ICE_ReadCodeAnyLen(id, 0, 3, c.unICROM_TYPE, kAreaSecond));
        EXPECT_EQ(IdValue(id), c.unCHIP_ID);
        uint8_t back[3] = {};
        ASSERT_TRUE(rig.router->API_ICE_ReadCodeAnyLen(back, 0, 3, c.unICROM_TYPE, kAreaMain));
        EXPECT_TRUE(std::equal(back, back + 3, program));
    }
}

TEST(FlashProgramming, EachBoardFaultEndsTheDownloadWithItsMessage) {
    struct Case {
        const char *fault;
        SimKind kind;
        const char *shown; // "" for a failure without a message box
    } cases[] = {
        {"busy-timeout", SimKind::Hid, "Waiting BUSY Timeout!!"},
        {"busy-timeout", SimKind::Scsi, "Time-out while the chip was busy."},
        {"writer-fail", SimKind::Hid, "Enter write mode fail!!"},
        {"set-control-fail", SimKind::Hid, "Set Control fail!!"},
        {"writer-fail", SimKind::Scsi, "Enter write mode fail!!"},
        {"set-control-fail", SimKind::Scsi, "Set Control fail!!"},
        {"no-reply", SimKind::Hid, "Command time-out."},
        {"no-reply", SimKind::Scsi, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.kind == SimKind::Hid ? " USB" : " SCSI"));
        SimFaults faults;
        ASSERT_TRUE(ParseSimFault(c.fault, faults));
        SimRig rig("RQ36F16", c.kind, faults);
        ASSERT_EQ(rig.Connect(), 0);
        rig.Ctx().Folder().setting.ReadIDRetryCount = 1;
        CFlashCtrl &flash = rig.Ctx().FlashCtrl();
        std::vector<uint8_t> image = Pattern(0x4000, 3);
        uint32_t failing = 0;
        bool done = flash.LoadNMI2K("", image.data(), false) && flash.EraseFlash() == 0 &&
                    flash.WriteToFlash(0x0100, image.data() + 0x100, 0x100, failing, kWriteCheckAndProgram) == 0;
        EXPECT_FALSE(done);
        if (*c.shown) {
            EXPECT_TRUE(rig.Sink().Shown(c.shown));
        }
    }
}

// The simulated board's byte faults: a hexadecimal one-byte mask of the first byte, or of byte N
// with "@N"; a zero mask, a mask beyond a byte or a byte the group does not have is refused.
TEST(SimulatedBoard, AByteFaultNamesItsMaskAndByte) {
    struct Case {
        const char *text;
        bool accepted;
        int group; // 0 configuration, 1 marker, 2 on-chip CRC16
        size_t byte;
        uint8_t mask;
    } cases[] = {{"config-clear:04", true, 0, 0, 0x04},   {"config-clear:80@1", true, 0, 1, 0x80},
                 {"marker-clear:20@3", true, 1, 3, 0x20}, {"marker-clear:ff@7", true, 1, 7, 0xFF},
                 {"crc-clear:5A", true, 2, 0, 0x5A},      {"crc-clear:01@1", true, 2, 1, 0x01},
                 {"marker-clear:01@8", false, 0, 0, 0},   {"crc-clear:01@2", false, 0, 0, 0},
                 {"crc-clear:100", false, 0, 0, 0},       {"marker-clear:0", false, 0, 0, 0},
                 {"marker-clear:", false, 0, 0, 0},       {"crc-clear:01@", false, 0, 0, 0},
                 {"crc-clear:1G", false, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SimFaults faults;
        EXPECT_EQ(ParseSimFault(c.text, faults), c.accepted);
        if (!c.accepted) continue;
        const uint8_t *groups[] = {faults.configClear, faults.markerClear, faults.crcClear};
        EXPECT_EQ(groups[c.group][c.byte], c.mask);
    }
}

// "lost-at-request:N" names the request of the request log the board is lost at, from 1.
TEST(SimulatedBoard, ALostAtRequestFaultNamesItsRequest) {
    const struct {
        const char *text;
        bool accepted;
        uint32_t request;
    } cases[] = {{"lost-at-request:1", true, 1},  {"lost-at-request:42", true, 42}, {"lost-at-request:0", false, 0},
                 {"lost-at-request:", false, 0},  {"lost-at-request:-1", false, 0}, {"lost-at-request:+1", false, 0},
                 {"lost-at-request:3x", false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SimFaults faults;
        EXPECT_EQ(ParseSimFault(c.text, faults), c.accepted);
        EXPECT_EQ(faults.lostAtRequest, c.request);
    }
}
