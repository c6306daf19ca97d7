// Emulation on the simulated board with the s51 CPU core: a hand-assembled program runs to a planted
// breakpoint, the break context and internal RAM at the stop, one step, external RAM and SFRs, and
// the program's registers and stack across a stop and a resume.
#include <gtest/gtest.h>

#include "emulink/break_context.h"
#include "sim/s51_core.h"
#include "tests/link_fixtures.h"

using namespace linktest;

namespace {

// 0000 MOV SP,#50h / MOV A,#0ABh / PUSH ACC / MOV 30h,#11h / MOV R0,#40h / MOV @R0,#5
// 000E MOV DPTR,#1234h / MOVX A,@DPTR / MOV 31h,A
// 0014 INC 30h / SJMP 0014h
const std::vector<uint8_t> kProgram = {0x75, 0x81, 0x50, 0x74, 0xAB, 0xC0, 0xE0, 0x75, 0x30, 0x11, 0x78, 0x40,
                                       0x76, 0x05, 0x90, 0x12, 0x34, 0xE0, 0xF5, 0x31, 0x05, 0x30, 0x80, 0xFC};
constexpr uint16_t kBreakAt = 0x0014;

struct EmulationRig : SimRig {
    explicit EmulationRig(SimKind kind)
        : SimRig("RQ36F16", kind, SimFaults(),
                 [](std::string &e) -> std::unique_ptr<CpuCore> { return S51Core::Start(e); }) {
        std::copy(kProgram.begin(), kProgram.end(), board->MainFlash().begin());
        EXPECT_EQ(Connect(), 0);
        Ctx().Work().toolMode = false;
    }

    // Reads the context and the internal RAM at a stop, as the debugger shows them.
    void ReadStop(uint8_t context[kBreakContextBytes], uint8_t iram[kIramBytes]) {
        ASSERT_TRUE(router->Call(API_JV4410_ReadPC, context));
        ASSERT_TRUE(router->Call(API_ICE_ReadIRAM, iram, 0, kIramBytes));
        iram[0x00] = context[kContextR0];
        iram[0x01] = context[kContextR1];
        std::memcpy(iram + 0x10, context + kContextIram10, kContextIram10Bytes);
    }

    // Polls until the chip stops; its program counter.
    uint16_t WaitForStop(uint8_t context[kBreakContextBytes]) {
        for (int poll = 0; poll < 200; ++poll) {
            EXPECT_TRUE(router->Call(API_JV4410_ReadPC, context));
            if (ContextPc(context) != kPcRunning) return ContextPc(context);
        }
        ADD_FAILURE() << "the chip did not stop";
        return kPcRunning;
    }
};

} // namespace

TEST(Emulation, RunsToAPlantedBreakpointAndStepsOn) {
    for (SimKind kind : {SimKind::Hid, SimKind::Scsi}) {
        SCOPED_TRACE(kind == SimKind::Hid ? "USB" : "SCSI");
        EmulationRig rig(kind);
        CJvDriverRouter &d = *rig.router;
        // Emulator mode, reset, hardware break: the chip stands at its reset address.
        d.SetMode(eWtriterMode);
        ASSERT_TRUE(d.StartIceMode());
        uint8_t context[kBreakContextBytes], iram[kIramBytes], record[kReturnRecordBytes];
        rig.ReadStop(context, iram);
        EXPECT_EQ(ContextPc(context), 0);

        const uint8_t seed = 0x77;
        ASSERT_TRUE(d.Call(API_ICE_WriteXRAM, &seed, 0x1234, 1));
        ASSERT_TRUE(d.API_ICE_SetClrBP(kBreakAt, kPlantedBreakOpcode));
        uint8_t code[3];
        ASSERT_TRUE(d.Call(API_ICE_ReadE2PROM, code, kBreakAt - 1, sizeof code));
        EXPECT_EQ(code[1], kPlantedBreakOpcode); // code reads show the planted opcode
        ASSERT_TRUE(d.Call(API_JV4410_ClearHWBreak));
        BuildReturnRecord(context, iram, record);
        ASSERT_TRUE(d.API_JV4410_SetBreakReturn(ContextPc(context), record));

        // Stopped on the planted opcode: the program counter is one beyond it.
        EXPECT_EQ(rig.WaitForStop(context), kBreakAt + 1);
        EXPECT_TRUE(d.Call(API_ICE_GetICECtrlStatus) & kStatusPlantedBreak);
        rig.ReadStop(context, iram);
        EXPECT_EQ(iram[0x30], 0x11);
        EXPECT_EQ(iram[0x31], seed);
        EXPECT_EQ(iram[0x40], 5);
        EXPECT_EQ(iram[0x00], 0x40); // R0 from the context
        EXPECT_EQ(context[kContextSp] - kContextSpOffset, 0x51);
        EXPECT_EQ(iram[0x51], 0xAB);
        EXPECT_EQ(context[kContextAcc], seed);
        EXPECT_EQ(context[kContextDptr0], 0x12);
        EXPECT_EQ(context[kContextDptr0 + 1], 0x34);

        // One step from the breakpoint: the replaced opcode runs, the registers and the stack
        // are those the program had.
        ASSERT_TRUE(d.Call(API_JV4410_SetHWBreak));
        ASSERT_TRUE(d.Call(API_ICE_SetRetroCode, kProgram[kBreakAt]));
        BuildReturnRecord(context, iram, record);
        ASSERT_TRUE(d.API_JV4410_SetBreakReturn(kBreakAt, record));
        EXPECT_EQ(rig.WaitForStop(context), kBreakAt + 2);
        EXPECT_FALSE(d.Call(API_ICE_GetICECtrlStatus) & kStatusPlantedBreak);
        rig.ReadStop(context, iram);
        EXPECT_EQ(iram[0x30], 0x12);
        EXPECT_EQ(iram[0x00], 0x40);
        EXPECT_EQ(context[kContextSp] - kContextSpOffset, 0x51);
        EXPECT_EQ(iram[0x51], 0xAB);
        EXPECT_EQ(context[kContextAcc], seed);
        EXPECT_EQ(context[kContextDptr0], 0x12);
        EXPECT_EQ(context[kContextDptr0 + 1], 0x34);

        // External RAM and SFRs read back what was written.
        std::vector<uint8_t> block(0x300), back(0x300);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 5);
        ASSERT_TRUE(d.Call(API_ICE_WriteXRAM, block.data(), 0x00F0, block.size()));
        ASSERT_TRUE(d.API_ICE_ReadXRAM(back.data(), 0x00F0, back.size()));
        EXPECT_EQ(back, block);
        if (kind == SimKind::Scsi) {
            ASSERT_TRUE(d.Call(API_ICE_WriteSFR, 0x90, 0x3C));
            uint8_t sfr[kAllSfrBytes];
            ASSERT_TRUE(d.Call(API_JV4410_ReadAllSFR, sfr));
            EXPECT_EQ(sfr[0x90 - 0x80], 0x3C);
        }
    }
}
