// The download road against the in-process simulated board: the host's segments programmed and
// verified, the retries of a flaky read-back, the failures a host or the image build can cause,
// and the progress a host sees.
#include <gtest/gtest.h>

#include "chipdb/text_format.h"
#include "emulink/burn_maker.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"

using namespace linktest;

namespace {

// The host's segments: a plain function pointer reaches them through this list.
std::vector<RQ36Segment> gSegments;
int gRequests = 0;

uintptr_t HostSegments(uint32_t code, void *current) {
    if (code != RQ36_CB_SEGMENT) return 0;
    ++gRequests;
    if (gSegments.empty()) return 0;
    if (!current) return reinterpret_cast<uintptr_t>(&gSegments[0]);
    const size_t next = static_cast<size_t>(static_cast<RQ36Segment *>(current) - gSegments.data()) + 1;
    return next < gSegments.size() ? reinterpret_cast<uintptr_t>(&gSegments[next]) : 0;
}

const std::vector<uint8_t> kLow = {0x02, 0x00, 0x40, 0x11, 0x22, 0x33, 0x44, 0x55,
                                   0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD}; // 0x0000
const std::vector<uint8_t> kHigh(40, 0x5A);                                         // 0x0100

struct DownloadRig : SimRig {
    explicit DownloadRig(const SimFaults &faults = SimFaults(), SimKind kind = SimKind::Hid,
                         const char *chip = "RQ36F16")
        : SimRig(chip, kind, faults) {
        callback = HostSegments;
        Ctx().Host().ideLink.callback = &callback;
        Ctx().Host().ideLink.downloadText = &downloadText;
        Ctx().Host().ideLink.options = &options;
        Ctx().Work().makeResult = kBurnMade;
        // The host's segments are programmed when the chip's option file does not ask for the
        // code image (LoadFlashWithNewHexFile 0).
        Ctx().Work().wholeImageDownload = false;
        gRequests = 0;
        SetSegments(static_cast<uint32_t>(kLow.size() + kHigh.size()));
    }
    void SetSegments(uint32_t total) {
        gSegments.assign(3, RQ36Segment{});
        gSegments[0] = {0x0000, static_cast<uint32_t>(kLow.size()), kLow.data(), total, {}};
        gSegments[1] = {0x0100, static_cast<uint32_t>(kHigh.size()), kHigh.data(), total, {}};
        gSegments[2].total = total;
    }
    // The target session and the preparation of PrepareImage that a download needs: the chip's
    // identity and its configuration word read before anything is written.
    bool Open() {
        if (Ctx().InitTarget() != kTargetDone) return false;
        Ctx().CodeImage().Allocate(Chip().unFlashSize);
        return Ctx().FlashCtrl().LoadNMI2K("", Ctx().CodeImage().data.data(), false);
    }
    // The erase and download items of a host.
    int Download() {
        if (!Open()) return -1;
        if (Ctx().InitDevFlash() != kTargetDone) return -2;
        return Ctx().FlashLoad();
    }
    bool Holds(uint32_t at, const std::vector<uint8_t> &bytes) {
        return std::equal(bytes.begin(), bytes.end(), board->MainFlash().begin() + at);
    }

    RQ36HostCallback callback;
    uint8_t downloadText = 0;
    RQ36TargetOptions &options = Ctx().Host().targetOptions; // the host's text, as the library links it
};

} // namespace

TEST(DownloadFlow, TheHostSegmentsAreProgrammedAndVerified) {
    DownloadRig rig;
    EXPECT_EQ(rig.Download(), 0);
    EXPECT_TRUE(rig.Holds(0x0000, kLow));
    EXPECT_TRUE(rig.Holds(0x0100, kHigh));
    EXPECT_TRUE(rig.Sink().Said("Flash Write Done: 56 bytes programmed.\n"));
    EXPECT_TRUE(rig.Sink().Said("Flash Verify Done: 56 bytes verified.\n"));
    // 16 of 56 bytes, then all; the verification the same way.
    ASSERT_FALSE(rig.Sink().percents.empty());
    EXPECT_NE(std::find(rig.Sink().percents.begin(), rig.Sink().percents.end(), 28), rig.Sink().percents.end());
    EXPECT_EQ(rig.Sink().percents.back(), 100);
    EXPECT_EQ(rig.downloadText, 0); // the end of the download
}

// The program runs only after the final reset: a board lost there (after "Flash Verify Done") fails
// the download on both boards instead of passing as a finished one.
TEST(DownloadFlow, ABoardLostAtTheFinalResetFailsTheDownload) {
    for (SimKind kind : {SimKind::Hid, SimKind::Scsi}) {
        SCOPED_TRACE(kind == SimKind::Hid ? "USB" : "SCSI");
        SimFaults faults;
        ASSERT_TRUE(ParseSimFault("lost-at-reset", faults));
        DownloadRig rig(faults, kind);
        rig.downloadText = 1;
        EXPECT_EQ(rig.Download(), kTargetFailed);
        EXPECT_TRUE(rig.Sink().Said("Flash Verify Done: 56 bytes verified.\n"));
        EXPECT_TRUE(rig.Holds(0x0100, kHigh));
    }
}

TEST(DownloadFlow, VerifyRetriesAFlakyReadBackThreeTimes) {
    struct Case {
        uint32_t flaky;
        int result;
    } cases[] = {{3, 0}, {4, 0x0000 + 1}}; // the fourth mismatch of the segment at 0 fails with 1
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flaky);
        DownloadRig rig;
        rig.options.flags = RQ36_OPT_PROGRAM | RQ36_OPT_VERIFY;
        ASSERT_TRUE(rig.Open()); // the preparation's reads of the configuration word are good
        rig.board->ArmFlakyReads(c.flaky);
        ASSERT_EQ(rig.Ctx().InitDevFlash(), kTargetDone);
        EXPECT_EQ(rig.Ctx().FlashLoad(), c.result);
        EXPECT_EQ(rig.Sink().Said("Flash Verify Failed!! Please download again!! ***(Addr:0x0000)"), c.result != 0);
    }
}

TEST(DownloadFlow, AHostWithoutRecordsFailsWithoutTouchingTheFlash) {
    for (bool noCallback : {false, true}) {
        SCOPED_TRACE(noCallback ? "no callback function" : "no record");
        DownloadRig rig;
        gSegments.clear();
        if (noCallback) rig.callback = nullptr;
        const std::vector<uint8_t> before(rig.board->MainFlash().begin(), rig.board->MainFlash().begin() + 0x200);
        EXPECT_NE(rig.Download(), 0);
        EXPECT_TRUE(rig.Holds(0, before));
    }
}

TEST(DownloadFlow, ATotalOfZeroBytesShowsAllDone) {
    DownloadRig rig;
    rig.SetSegments(0);
    EXPECT_EQ(rig.Download(), 0);
    for (int p : rig.Sink().percents) EXPECT_LE(p, 100);
    EXPECT_EQ(rig.Sink().percents.back(), 100);
}

TEST(DownloadFlow, EveryFailedImageBuildFailsTheDownloadWithItsText) {
    struct Case {
        int make;
        const char *text;
    } cases[] = {{kBurnIapRangeError, "*** Error: IAP area error!\n"},
                 {kBurnConvertError, "*** Error: File convert error!\n"},
                 {kBurnCrc16Error, "*** Error: On Chip CRC16 error!\n"},
                 {kBurnFailed, "*** Error: File convert error!\n"},
                 {kBurnBootChecksumOverlap, "*** Error: File convert error!\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.make);
        DownloadRig rig;
        rig.Ctx().Work().makeResult = c.make;
        EXPECT_EQ(rig.Download(), kTargetFailed);
        EXPECT_TRUE(rig.Sink().Said(c.text));
        EXPECT_FALSE(rig.Holds(0x0100, kHigh));
    }
}

// While debugging the emulator's monitor takes its section (RQ36F16: 3C00H-3FEFH): a program that
// reaches into it is refused with the code range to link with, not silently replaced there,
// whatever its bytes there are (RQ36F16's blank byte is 00: a zeroed table is the program's too).
// A download in tool mode needs no monitor and takes the program whole.
TEST(DownloadFlow, AProgramInTheMonitorsSectionIsRefusedWhileDebugging) {
    const struct {
        uint32_t start, length;
        uint8_t byte;
        const char *first; // the address named, null for a program the monitor leaves alone
    } cases[] = {{0x3C01, 1, 0x80, "0x3C01"}, {0x3BF0, 0x20, 0x00, "0x3C00"}, {0x3BF0, 0x20, 0x5A, "0x3C00"},
                 {0x3FEF, 1, 0x00, "0x3FEF"}, {0x3BE0, 0x20, 0x00, nullptr},  {0x3FF0, 0x10, 0x00, nullptr}};
    for (const auto &c : cases) {
        for (bool toolMode : {false, true}) {
            SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length) + " of " + std::to_string(c.byte) +
                         (toolMode ? ", tool mode" : ", debugging"));
            DownloadRig rig;
            rig.Ctx().Folder().messages.SelectLanguage(1033);
            rig.Ctx().Work().toolMode = toolMode;
            ASSERT_EQ(rig.Ctx().InitTarget(), kTargetDone);
            CCodeImage &image = rig.Ctx().CodeImage();
            image.Allocate(rig.Chip().unFlashSize);
            ASSERT_EQ(image.blank, 0x00);
            std::fill_n(image.data.begin() + c.start, c.length, c.byte);
            image.ranges = {{0x0000, 3, image.data.data()}, {c.start, c.length, image.data.data()}};
            const bool refused = c.first && !toolMode;
            EXPECT_EQ(rig.Ctx().FlashCtrl().LoadNMI2K("", image.data.data(), false), !refused);
            EXPECT_EQ(rig.Sink().Shown("1.The program reaches into the emulator's monitor at " +
                                       std::string(c.first ? c.first : "") +
                                       " (its section is 0x3C00~0x3FEF).\n\n2.Link the program with fennic's "
                                       "CODE(0040H-3BFFH) control"),
                      refused);
        }
    }
}

TEST(DownloadFlow, TheOptionFlagsChooseTheSteps) {
    // Program clear: only verification, which fails on an empty flash; both clear: nothing at all.
    DownloadRig verifyOnly;
    verifyOnly.options.flags = RQ36_OPT_VERIFY;
    EXPECT_NE(verifyOnly.Download(), 0);
    EXPECT_FALSE(verifyOnly.Holds(0x0100, kHigh));

    DownloadRig nothing;
    nothing.options.flags = 0;
    EXPECT_EQ(nothing.Download(), 0);
    EXPECT_EQ(gRequests, 0);
}

TEST(DownloadFlow, ADownloadWithoutTheEraseItemKeepsTheSession) {
    // The program item alone (download-text byte 0) returns at once after verifying.
    DownloadRig rig;
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.Ctx().FlashLoad(), 0);
    EXPECT_FALSE(rig.Ctx().Work().romBuf.empty()); // the target buffers of the session are still there
}

TEST(DownloadFlow, TheTargetRefusesAfterAFailedDriverInit) {
    DownloadRig rig;
    rig.Ctx().Host().initFailed = true;
    EXPECT_EQ(rig.Ctx().InitTarget(), kTargetFailed);
}

TEST(DownloadFlow, TheProjectsForceEraseKeyErasesBeforeAHostsDownload) {
    // A host's download leaves the erase out unless the project forces it.
    for (const char *value : {"0", "1"}) {
        DownloadRig rig;
        testsupport::TempDir dir;
        rig.Ctx().Project().m_strProjectBase = dir.File("proj");
        dir.Write("proj_.tin", std::string("[Project Data state]\r\nFORCE_ERASE = ") + value + "\r\n");
        ASSERT_TRUE(rig.Ctx().LoadProjectState());
        std::vector<uint8_t> &flash = rig.board->MainFlash();
        flash[0x2000] = 0x5A;
        ASSERT_TRUE(rig.Open());
        EXPECT_EQ(rig.Ctx().InitDevFlash(), kTargetDone);
        EXPECT_EQ(flash[0x2000] == 0x5A, *value == '0') << value;
        EXPECT_EQ((rig.options.flags & RQ36_OPT_ERASE) != 0, *value == '1') << value;
        rig.Ctx().StopTarget();
    }
}

TEST(DownloadFlow, RomTypeOneErasesOnlyInTheEraseStep) {
    // The writer-mode entry of ROM type 1 block-erases the whole flash. The final system
    // configuration is written from emulator mode after the code: that entry must not wipe the
    // code, nor may a download without the erase item wipe what lies outside the host's segments.
    // The erase item's block erase reaches past the code end (0x3FEF), which its zero write does not.
    struct Case {
        SimKind kind;
        bool erase;
    } cases[] = {{SimKind::Hid, false}, {SimKind::Hid, true}, {SimKind::Scsi, false}, {SimKind::Scsi, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind == SimKind::Hid ? "USB" : "SCSI") + (c.erase ? ", erase" : ""));
        DownloadRig rig(SimFaults(), c.kind);
        rig.Chip().unICROM_TYPE = 1;
        rig.Chip().setCtrl[1].enable = c.kind == SimKind::Hid; // the SCSI entry's type rows need no pair
        rig.Ctx().Project().settings.FORCE_ERASE = c.erase;
        std::vector<uint8_t> &flash = rig.board->MainFlash();
        flash[0x2000] = 0x5A;
        flash[0x3FF4] = 0x5A;
        EXPECT_EQ(rig.Download(), 0);
        EXPECT_TRUE(rig.Holds(0x0000, kLow));
        EXPECT_TRUE(rig.Holds(0x0100, kHigh));
        EXPECT_EQ(flash[0x2000], c.erase ? 0x00 : 0x5A);
        EXPECT_EQ(flash[0x3FF4], c.erase ? 0x00 : 0x5A);
    }
}

TEST(DownloadFlow, TheFinalConfigurationVerifyCoversEveryByteTheBoardWrote) {
    // A chip that writes its last configuration byte alone (FinalWriteOneByte): the SCSI board
    // then writes byte 1 alone, the USB board both bytes. A board that loses the high bits of
    // byte 0 on a write fails the USB download: byte 0 was written and reads back wrong. The SCSI
    // board never writes it, and byte 0 keeps the chip's own value.
    struct Case {
        SimKind kind;
        const char *fault; // rq36sim's --inject text, "" for none
        bool passes;
    } cases[] = {
        {SimKind::Hid, "config-clear:E0", false}, {SimKind::Hid, "", true}, {SimKind::Scsi, "config-clear:E0", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind == SimKind::Hid ? "USB " : "SCSI ") + c.fault);
        SimFaults faults;
        ASSERT_TRUE(!*c.fault || ParseSimFault(c.fault, faults));
        DownloadRig rig(faults, c.kind);
        rig.Chip().sysCfg.nFinalWriteOneByte = 1;
        const uint32_t config = rig.Chip().unOPT_SADDR;
        const uint8_t factory = rig.board->MainFlash()[config];
        EXPECT_EQ(rig.Download(), c.passes ? 0 : static_cast<int>(config));
        EXPECT_EQ(rig.Sink().Said("Flash Verify Done: 56 bytes verified.\n"), c.passes);
        EXPECT_EQ(rig.Sink().Shown(rig.Ctx().MessageText("FIRCMaybeChanged")), !c.passes);
        if (c.kind == SimKind::Scsi) {
            EXPECT_EQ(rig.board->MainFlash()[config], factory);
        }
    }
}

TEST(DownloadFlow, AMarkerOrCrcBitTheBoardLosesFailsTheDownload) {
    // Beside the host's segments the download writes the emulator's marker 32 32 32 32 32 00 00 00
    // at 0033H after each segment and, with the on-chip CRC16 on, the two CRC16 bytes (here 5A at
    // LoAddr 4018H and A5 at HiAddr 4019H). The board loses bits of one such byte on every write of
    // it: a lost bit that is 1 in the byte written fails the download with the byte's address, one
    // that is 0 anyway changes nothing. On RQ36KA1100 the emulator image's jump already holds
    // 0033H-0035H and a page-select flash only clears bits: the marker bytes from 0036H are its own.
    struct Case {
        const char *chip, *fault;
        bool wholeImage; // the code image's ranges instead of the host's segments
        int result;      // FlashLoad's: 0 done, else the failing address
        SimKind kind = SimKind::Hid;
    } cases[] = {
        {"RQ36F16", "", false, 0},
        {"RQ36F16", "marker-clear:02", false, 0x33},
        {"RQ36F16", "marker-clear:20@3", false, 0x36},
        {"RQ36F16", "marker-clear:20@3", true, 0x36},
        {"RQ36F16", "marker-clear:20@3", false, 0x36, SimKind::Scsi},
        {"RQ36F16", "marker-clear:FF@5", false, 0},
        {"RQ36F16", "marker-clear:CD", false, 0},
        {"RQ36F16", "crc-clear:FF", false, 0}, // no on-chip CRC16 on this chip
        {"RQ36KA1100", "", false, 0},
        {"RQ36KA1100", "", false, 0, SimKind::Scsi},
        {"RQ36KA1100", "marker-clear:10@4", false, 0x37},
        {"RQ36KA1100", "marker-clear:FF@7", false, 0},
        {"RQ36KA1100", "crc-clear:40", false, 0x4018},
        {"RQ36KA1100", "crc-clear:40", false, 0x4018, SimKind::Scsi},
        {"RQ36KA1100", "crc-clear:80@1", false, 0x4019},
        {"RQ36KA1100", "crc-clear:A5", false, 0},
        {"RQ36KA1100", "crc-clear:5A@1", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.fault + (c.wholeImage ? ", code image" : "") +
                     (c.kind == SimKind::Scsi ? ", SCSI" : ""));
        SimFaults faults;
        ASSERT_TRUE(!*c.fault || ParseSimFault(c.fault, faults));
        DownloadRig rig(faults, c.kind, c.chip);
        ASSERT_TRUE(rig.Open());
        if (c.wholeImage) {
            CCodeImage &image = rig.Ctx().CodeImage();
            image.Allocate(rig.Chip().unFlashSize);
            std::copy(kLow.begin(), kLow.end(), image.data.begin());
            image.ranges = {{0x0000, static_cast<uint32_t>(kLow.size())}};
            image.recordByteTotal = static_cast<uint32_t>(kLow.size());
            rig.Ctx().Work().wholeImageDownload = true;
        }
        if (rig.Chip().bHasCrc16Addr) {
            // The host's segments with the on-chip CRC16 on (the segment way writes the CRC16 bytes).
            rig.Ctx().Folder().setting.OnChipCRC16 = 1;
            rig.Ctx().Selection().switches.onChipCrc16 = true;
            rig.Ctx().Work().eraseRomBeforeDownload = true;
            uint8_t *crc = rig.Ctx().BurnFileMaker().crcBytes + kOnChipCrcBytes;
            crc[rig.Chip().unCrc16LoAddr % 2] = 0x5A;
            crc[rig.Chip().unCrc16HiAddr % 2] = 0xA5;
        }
        ASSERT_EQ(rig.Ctx().InitDevFlash(), kTargetDone);
        EXPECT_EQ(rig.Ctx().FlashLoad(), c.result);
        EXPECT_EQ(rig.Sink().Said("Flash Verify Done: " + std::to_string(c.wholeImage ? kLow.size() : 56) +
                                  " bytes verified.\n"),
                  c.result == 0);
        EXPECT_EQ(rig.Sink().Said(FormatChecked("Flash Verify Failed!! Please download again!! ***(Addr:0x%04X)",
                                                {static_cast<unsigned>(c.result)})),
                  c.result != 0);
    }
}

TEST(DownloadFlow, AConfigurationBitTheBoardLosesFailsTheDownload) {
    // The board loses bits of one configuration byte on every write of it. The download reads back
    // what it writes, the configuration section of the erase item included, and builds the final
    // word's calibration bits from the chip's bytes read before the erase: a lost bit that is 1 in
    // the written word E4 7F fails it (04 is a calibration bit of the chip's own E4), a bit that is
    // 0 anyway changes nothing.
    struct Case {
        const char *fault;
        bool passes;
    } cases[] = {{"config-clear:80", false},   {"config-clear:40", false},   {"config-clear:20", false},
                 {"config-clear:10", true},    {"config-clear:08", true},    {"config-clear:04", false},
                 {"config-clear:02", true},    {"config-clear:01", true},    {"config-clear:80@1", true},
                 {"config-clear:40@1", false}, {"config-clear:20@1", false}, {"config-clear:10@1", false},
                 {"config-clear:08@1", false}, {"config-clear:04@1", false}, {"config-clear:02@1", false},
                 {"config-clear:01@1", false}};
    for (const Case &c : cases) {
        for (bool erase : {false, true}) {
            SCOPED_TRACE(std::string(c.fault) + (erase ? ", erase item" : ""));
            SimFaults faults;
            ASSERT_TRUE(ParseSimFault(c.fault, faults));
            DownloadRig rig(faults);
            rig.Ctx().Project().settings.FORCE_ERASE = erase;
            EXPECT_EQ(rig.Download() == 0, c.passes);
            EXPECT_EQ(rig.Sink().Said("Flash Verify Done: 56 bytes verified.\n"), c.passes);
            if (c.passes) {
                EXPECT_EQ(rig.board->MainFlash()[0x3FFE], 0xE4);
                EXPECT_EQ(rig.board->MainFlash()[0x3FFF], 0x7F);
            }
        }
    }
}
