// The emulator test panel's buttons against the in-process simulated board with the s51 core: the
// stepping sequence an engineer follows, the code write and its ROM-check bypass, and the lengths
// the panel refuses.
#include <gtest/gtest.h>

#include <cstdio>

#include "dialogs/core/ice_test_panel.h"
#include "sim/s51_core.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"

using namespace linktest;

namespace {

// 0000 MOV SP,#50h      (3 bytes)
// 0003 MOV 30h,#0       (3 bytes)
// 0006 INC 30h          (2 bytes)
// 0008 SJMP 0006h
const std::vector<uint8_t> kPanelProgram = {0x75, 0x81, 0x50, 0x75, 0x30, 0x00, 0x05, 0x30, 0x80, 0xFC};

struct PanelRig : SimRig {
    explicit PanelRig(const SimFaults &faults = SimFaults())
        : SimRig("RQ36F16", SimKind::Scsi, faults,
                 [](std::string &e) -> std::unique_ptr<CpuCore> { return S51Core::Start(e); }),
          panel(Ctx()) {
        std::copy(kPanelProgram.begin(), kPanelProgram.end(), board->MainFlash().begin());
    }
    // Presses the buttons in turn and gives each one's result line.
    std::vector<std::string> Press(std::initializer_list<int> ids) {
        std::vector<std::string> results;
        for (int id : ids) {
            EXPECT_TRUE(panel.Press(id)) << id;
            results.push_back(panel.fields.result);
        }
        return results;
    }
    CIceTestPanel panel;
};

constexpr int kInit = 5163, kEnter = 5161, kReset = 5164, kBreak = 5165, kReadPc = 5169, kStep = 5171,
              kWriteCode = 5170, kWriteXram = 5189, kReadEeprom = 5168, kReadXram = 5188;

TEST(IceTestPanel, TheStepSequenceWalksTheProgramOneInstructionAStep) {
    PanelRig rig;
    // 0 and 1 to 3: connected, in ICE mode, reset with the hardware break armed; 4 reads the reset
    // address; each 5 reports where the chip stands and lets it do one instruction.
    const std::vector<std::string> expected = {
        "Init OK", "EnterICEMode OK", "SetChipReset OK", "SetHWBreak OK", "0", "0", "3"};
    EXPECT_EQ(rig.Press({kInit, kEnter, kReset, kBreak, kReadPc, kStep, kStep}), expected);
    EXPECT_EQ(rig.panel.fields.modeText, "ICE mode");
}

TEST(IceTestPanel, AReadPcCopiesTheStatusIntoTheReturnRecordWithoutTheStackByte) {
    PanelRig rig;
    rig.Press({kInit, kEnter, kReset, kBreak, kReadPc});
    const uint8_t *status = rig.panel.Status();
    const uint8_t *record = rig.panel.ReturnRecord();
    // Record bytes by the table: 0-1 from 15-16, 2-3 from 13-14, 4 from 2, 5 from 3, 7 from 12,
    // 8 from 8, 9 from 1, 10 from 0, 11 from 11; byte 6 is only written by a step.
    const int from[12] = {15, 16, 13, 14, 2, 3, -1, 12, 8, 1, 0, 11};
    for (int i = 0; i < 12; ++i) {
        if (from[i] < 0) continue;
        EXPECT_EQ(record[i], status[from[i]]) << i;
    }
    EXPECT_EQ(record[6], 0);
}

TEST(IceTestPanel, WriteCodeWritesTheBytesGivenWhateverTheLengthField) {
    PanelRig rig;
    rig.Press({kInit});
    rig.panel.fields.codeAddress = "100";
    rig.panel.fields.codeLength = "1";
    rig.panel.fields.codeData = "01 1a 0b 1f";
    EXPECT_EQ(rig.Press({kWriteCode}), std::vector<std::string>{"WriteCodeAnyLen OK"});
    const std::vector<uint8_t> expected = {0x01, 0x1A, 0x0B, 0x1F};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rig.board->MainFlash().begin() + 0x100));
    EXPECT_FALSE(rig.router->m_bSkipRomDataCheck);
}

// The bypass of the protected-bytes check never outlives the write that set it.
TEST(IceTestPanel, TheRomCheckBypassIsClearedAfterAFailedWrite) {
    SimFaults faults;
    faults.busyTimeout = true;
    PanelRig rig(faults);
    rig.Press({kInit});
    rig.panel.fields.codeData = "12 34";
    EXPECT_EQ(rig.Press({kWriteCode}), std::vector<std::string>{"WriteCodeAnyLen Failed"});
    EXPECT_FALSE(rig.router->m_bSkipRomDataCheck);
    rig.Press({kWriteXram});
    EXPECT_FALSE(rig.router->m_bSkipRomDataCheck);
}

TEST(IceTestPanel, LengthsPastTheBufferOrTheFileAreRefusedInTheResultLine) {
    PanelRig rig;
    rig.Press({kInit});
    rig.panel.fields.codeLength = "20001";
    EXPECT_FALSE(rig.panel.ReadCode());
    EXPECT_EQ(rig.panel.fields.result, "Length 0x20001 refused: the read buffer holds 0x20000 bytes");
    rig.panel.fields.codeLength = "4";
    EXPECT_TRUE(rig.panel.ReadCode());
    EXPECT_EQ(rig.panel.fields.result, "75 81 50 75 ");

    testsupport::TempDir dir;
    const std::string bin = dir.File("three.bin");
    dir.Write("three.bin", "\x11\x22\x33");
    rig.panel.fields.codeAddress = "200";
    rig.panel.WriteBinFile(bin);
    EXPECT_EQ(rig.panel.fields.result, "Length 0x4 refused: the file holds 0x3 bytes");
    EXPECT_EQ(rig.board->MainFlash()[0x200], rig.board->Chip().blank);
    rig.panel.fields.codeLength = "3";
    rig.panel.WriteBinFile(bin);
    EXPECT_EQ(rig.panel.fields.result, "WriteCodeAnyLen OK");
    EXPECT_EQ(rig.board->MainFlash()[0x202], 0x33);
}

// The read bytes saved to a file: whole, or (a full disk) not at all, the old file kept and the
// notice naming the file and why.
TEST(IceTestPanel, SavedReadCodeIsWholeOrToldWithItsReason) {
    PanelRig rig;
    rig.Press({kInit});
    rig.panel.fields.codeLength = "4";
    ASSERT_TRUE(rig.panel.ReadCode());
    testsupport::TempDir dir;
    std::string notice;
    ASSERT_TRUE(rig.panel.SaveReadCode(dir.File("code.bin"), notice));
    EXPECT_EQ(dir.Read("code.bin"), "\x75\x81\x50\x75");
    dir.Write("code.bin", "old");
    bool saved = true;
    {
        testsupport::InProcessFileLimit full(2);
        saved = rig.panel.SaveReadCode(dir.File("code.bin"), notice);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(notice, dir.File("code.bin") + " cannot be written: File too large");
    EXPECT_EQ(dir.Read("code.bin"), "old");
    EXPECT_EQ(dir.List().size(), 1u) << "a temporary file is left";
}

// A read the board does not answer (a board lost) says so: the buffer's earlier bytes are not
// shown as the read's.
TEST(IceTestPanel, ReadsTheBoardDoesNotAnswerFail) {
    SimFaults faults;
    faults.noReply = true;
    PanelRig rig(faults);
    rig.panel.fields.e2Length = "4";
    rig.panel.fields.codeLength = "4";
    const struct {
        int button;
        const char *result;
    } cases[] = {{kReadEeprom, "ReadE2PROM Failed"}, {kReadXram, "ReadXRAM Failed"}};
    for (const auto &c : cases) {
        rig.panel.Press(c.button);
        EXPECT_EQ(rig.panel.fields.result, c.result) << c.button;
    }
}

TEST(IceTestPanel, InfoRomPutsTheChipIdIntoTheDataField) {
    PanelRig rig;
    rig.panel.SetInfoArea(true);
    char expected[16];
    const uint32_t id = rig.Chip().unCHIP_ID;
    std::snprintf(expected, sizeof expected, "%02X %02X %02X", id >> 16 & 0xFF, id >> 8 & 0xFF, id & 0xFF);
    EXPECT_EQ(rig.panel.fields.codeData, expected);
}

} // namespace
