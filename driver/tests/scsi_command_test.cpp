// The SCSI-class board's command set: the block and the data phase of every command, the
// writer-mode entries, and the mended faults (unit counts from the whole length, failing writer
// entries, blocks built whole).
#include <gtest/gtest.h>

#include <functional>

#include "tests/link_fixtures.h"

using namespace linktest;
using platform::ScsiDataDirection;

namespace {

// One hand chip whose context talks through a real router to a recording board, so a test can read
// every block the router sends. The members are declared in dependency order: the router is built
// from hid and board, so both must stand before it and are destroyed after it.
struct ScsiRig {
    HandChip hand;
    NoHid hid;
    RecordingScsiBoard board;
    CJvDriverRouter router{hid, board};
    ScsiRig() {
        hand.chip.szICE_NAME = kWriterInquiryName;
        hand.ctx.BindDriver(&router);
        EXPECT_EQ(router.API_JV4410_Init(false), 0);
        // With the entry off, EnterWriterMode reports success and sends nothing, so the rig starts
        // with it on. Tests that need it off switch it themselves.
        router.EnableWriterModeEntry(true);
    }
    // The router is destroyed before hand, because members go in reverse order. Unbinding here
    // keeps the context from holding a pointer to a dead router while it is torn down itself.
    ~ScsiRig() { hand.ctx.BindDriver(nullptr); }
};

// Builds an expected block: direction in byte 0, the four signature bytes in 1 to 4, the command
// code in byte 6, then the fields as pairs of position and value. Everything not named stays zero,
// so comparing whole blocks also catches a stray value in an unused byte.
ScsiCdb Cdb(uint8_t direction, uint8_t code, std::initializer_list<std::pair<size_t, uint8_t>> fields) {
    ScsiCdb c{};
    c[0] = direction;
    std::copy(kScsiVendorSignature, kScsiVendorSignature + 4, c.begin() + 1);
    c[6] = code;
    for (auto [at, v] : fields) c[at] = v;
    return c;
}

struct ScsiCommandCase {
    const char *name;
    // The result of the call is dropped; these cases judge only what reached the board.
    std::function<int(CJvDriverRouter &)> call;
    ScsiCdb cdb;
    ScsiDataDirection direction;
    // Bytes moved in the data phase, in whole 64-byte units: a 10-byte IRAM write moves 64 bytes
    // and a 100-byte XRAM write moves 128. It is 0 when the direction is None.
    size_t length;
    BoardMode mode = eIceMode; // the board mode before the call (writer: no writer-mode entry first)
};

constexpr uint8_t O = kScsiOutBlock, I = kScsiInBlock;
constexpr auto None = ScsiDataDirection::None, Out = ScsiDataDirection::Out, In = ScsiDataDirection::In;

} // namespace

TEST(ScsiCommandSet, EveryCommandBuildsItsBlockAndDataPhase) {
    // Both arrays must cover what a transfer rounds up to, not just the length asked for. The
    // largest read fills all 0x4000 bytes of buffer, and the largest write takes 128 bytes from
    // data.
    static uint8_t data[0x100], buffer[0x4000];
    const uint8_t record[kReturnRecordBytes] = {};
    // In the memory transfers, bytes 7 and 8 hold the address, high byte first, byte 10 the count
    // of whole 64-byte units and byte 11 the remainder: 100 bytes is 1 and 36. The 16 KB code read
    // needs 256 units, which overflows byte 10, so the count's high byte stands in byte 9 as 1.
    // The E2PROM page commands send a page number instead of an address: 0x1234 / 512 gives 9.
    const ScsiCommandCase cases[] = {
        {"enter writer mode", [](CJvDriverRouter &r) { return r.Scsi().EnterWriterMode(0x35); }, Cdb(O, 1, {{7, 0x35}}),
         None, 0},
        {"enter ICE mode", [](CJvDriverRouter &r) { return r.Call(API_JV4410_EnterICEMode); }, Cdb(O, 2, {}), None, 0},
        {"set hardware break", [](CJvDriverRouter &r) { return r.Call(API_JV4410_SetHWBreak); }, Cdb(O, 3, {}), None,
         0},
        {"break return", [&](CJvDriverRouter &r) { return r.API_JV4410_SetBreakReturn(0x1234, record); },
         Cdb(O, 4, {{7, 0x12}, {8, 0x34}}), Out, 64},
        {"chip reset", [](CJvDriverRouter &r) { return r.Call(API_JV4410_SetChipReset); }, Cdb(O, 5, {}), None, 0},
        // 0x41 bytes: one whole unit, a remainder of 1, two units sent.
        {"code write",
         [&](CJvDriverRouter &r) { return r.API_ICE_WriteCodeAnyLen(data, 0x0123, 0x41, 0x4000, 5, 0, 0); },
         Cdb(O, 6, {{7, 0x01}, {8, 0x23}, {10, 1}, {11, 1}}), Out, 128, eWtriterMode},
        {"clear hardware break", [](CJvDriverRouter &r) { return r.Call(API_JV4410_ClearHWBreak); }, Cdb(O, 7, {}),
         None, 0},
        {"breakpoint", [](CJvDriverRouter &r) { return r.API_ICE_SetClrBP(0x0456, 0xA5); },
         Cdb(O, 8, {{7, 0x04}, {8, 0x56}, {9, 0xA5}}), None, 0},
        {"retro code", [](CJvDriverRouter &r) { return r.Call(API_ICE_SetRetroCode, 0x12); }, Cdb(O, 9, {{9, 0x12}}),
         None, 0},
        {"IRAM write", [&](CJvDriverRouter &r) { return r.Call(API_ICE_WriteIRAM, data, 0x20, 10); },
         Cdb(O, 10, {{8, 0x20}, {11, 10}}), Out, 64},
        {"XRAM write", [&](CJvDriverRouter &r) { return r.Call(API_ICE_WriteXRAM, data, 0x1234, 100); },
         Cdb(O, 11, {{7, 0x12}, {8, 0x34}, {10, 1}, {11, 36}}), Out, 128},
        {"reset without break", [](CJvDriverRouter &r) { return r.Call(API_JV4410_ResetNoBreak); }, Cdb(O, 13, {}),
         None, 0},
        {"NVR", [](CJvDriverRouter &r) { return r.Scsi().API_ICE_SetNVR(1); }, Cdb(O, 14, {{7, 1}}), None, 0},
        {"ICE type", [](CJvDriverRouter &r) { return r.API_ICE_SetICEType(5, 7, true, false, 1, 1, 1, 9); },
         Cdb(O, 15, {{7, 5}, {8, 7}, {9, 0x1F}, {12, 9}}), None, 0},
        {"block erase", [](CJvDriverRouter &r) { return r.Scsi().BlockErase(16); }, Cdb(O, 17, {{7, 0}}), None, 0},
        {"E2PROM page to XRAM", [](CJvDriverRouter &r) { return r.Call(API_ICE_ReadE2PROM2XRAM, 0x1234); },
         Cdb(O, 18, {{7, 9}}), None, 0},
        {"XRAM to E2PROM page", [](CJvDriverRouter &r) { return r.Call(API_ICE_WriteXRam2E2ROM, 0x1234); },
         Cdb(O, 19, {{7, 9}}), None, 0},
        {"SFR write", [](CJvDriverRouter &r) { return r.Call(API_ICE_WriteSFR, 0x90, 0x55); },
         Cdb(O, 20, {{7, 0x90}, {8, 0x55}}), None, 0},
        {"power-on reset", [](CJvDriverRouter &r) { return r.Call(API_JV4410_PowerOnReset); }, Cdb(O, 22, {}), None, 0},
        {"control value", [](CJvDriverRouter &r) { return r.Scsi().SetCtrol(0xA3); }, Cdb(O, 23, {{7, 0xA3}}), None, 0},
        {"page erase", [](CJvDriverRouter &r) { return r.Call(::ErasePage, 0x3F); }, Cdb(O, 24, {{7, 0x3F}}), None, 0},
        {"read PC", [&](CJvDriverRouter &r) { return r.Call(API_JV4410_ReadPC, buffer); }, Cdb(I, 1, {}), In, 64},
        {"all SFRs", [&](CJvDriverRouter &r) { return r.Call(API_JV4410_ReadAllSFR, buffer); }, Cdb(I, 2, {}), In, 128},
        {"error byte", [](CJvDriverRouter &r) { return static_cast<int>(r.Call(API_ICE_GetICEErrCode)); },
         Cdb(I, 3, {}), In, 64},
        {"control status", [](CJvDriverRouter &r) { return static_cast<int>(r.Call(API_ICE_GetICECtrlStatus)); },
         Cdb(I, 4, {}), In, 64},
        {"firmware version",
         [](CJvDriverRouter &r) {
             // Scratch only: the version query shares its code with the control status read and
             // differs by the check value in bytes 7 and 8, which is what this row pins down.
             std::string text;
             return r.Scsi().GetFirmwareVersion(text);
         },
         Cdb(I, 4, {{7, kFirmwareCheckValue[0]}, {8, kFirmwareCheckValue[1]}}), In, 64},
        {"IRAM read", [&](CJvDriverRouter &r) { return r.Call(API_ICE_ReadIRAM, buffer, 0x10, 100); },
         Cdb(I, 5, {{8, 0x10}, {10, 1}, {11, 36}}), In, 128},
        // A 16 KB code read: 256 units, all of them read.
        {"code read", [&](CJvDriverRouter &r) { return r.API_ICE_ReadCodeAnyLen(buffer, 0, 0x4000, 5, 0); },
         Cdb(I, 6, {{9, 1}}), In, 0x4000, eWtriterMode},
        {"XRAM read", [&](CJvDriverRouter &r) { return r.API_ICE_ReadXRAM(buffer, 0x00F0, 0x10); },
         Cdb(I, 7, {{8, 0xF0}, {11, 0x10}}), In, 64},
        {"E2PROM read", [&](CJvDriverRouter &r) { return r.Call(API_ICE_ReadE2PROM, buffer, 0x0300, 0x40); },
         Cdb(I, 8, {{7, 0x03}, {10, 1}}), In, 64},
    };
    for (const ScsiCommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row, so that the log, the board mode and the region last set cannot
        // leak from one command into the next.
        ScsiRig rig;
        rig.router.SetMode(c.mode);
        c.call(rig.router);
        // Calling front() on an empty log would be undefined, so this must be an ASSERT. It ends
        // the whole test, and the rows after a silent command are then not run.
        ASSERT_FALSE(rig.board.log.empty());
        // Only the first transaction is compared; whatever a command sends after its own block is
        // not checked here.
        const ScsiTransaction &t = rig.board.log.front();
        EXPECT_EQ(t.cdb, c.cdb);
        EXPECT_EQ(t.direction, c.direction);
        EXPECT_EQ(t.length, c.length);
    }
}

TEST(ScsiCommandSet, OneConfigurationByteGoesAloneWhenTheTwoByteWriteIsOff) {
    ScsiRig rig;
    rig.router.SetMode(eWtriterMode);
    const uint8_t bytes[2] = {0x11, 0x22};
    rig.router.EnableWriteSystemConfig2Byte(false);
    rig.router.API_ICE_WriteCodeAnyLen(bytes, 0x3FFE, 2, 0x4000, 5, 0, 0);
    // Writer mode was set above, so no entry block comes first and the front of the log is the
    // code write itself.
    const ScsiTransaction &t = rig.board.log.front();
    // Of the two bytes at 0x3FFE, only the second goes out: address 0x3FFF, no whole unit, a
    // remainder of 1. The data must move along with the address, so the first byte sent is 0x22
    // and not 0x11.
    EXPECT_EQ(t.cdb, Cdb(O, 6, {{7, 0x3F}, {8, 0xFF}, {11, 1}}));
    EXPECT_EQ(t.out[0], 0x22);
}

TEST(ScsiCommandSet, UnlockWritesItsZerosAtZeroWhateverCameBefore) {
    ScsiRig rig;
    rig.hand.chip.setCtrl[0] = {1, 0x40};
    uint8_t buffer[0x200];
    rig.router.Call(API_ICE_ReadIRAM, buffer, 0x80, 0x40); // leaves parameters behind in a shared block
    // Drops the read that was only there to leave an address of 0x80 and a unit count behind, so
    // the log holds the unlock's traffic alone.
    rig.board.log.clear();
    rig.router.API_ICE_UnlockProtect(5, false, 0);
    // The filter needs both direction and code, because out and in commands share numbers: 6 is a
    // code write in an out block and a code read in an in block.
    std::vector<ScsiCdb> writes;
    for (const ScsiTransaction &t : rig.board.log)
        if (t.cdb[0] == O && t.cdb[6] == kScsiWriteCode) writes.push_back(t.cdb);
    ASSERT_EQ(writes.size(), 2u);
    // Four units of 64 bytes. Bytes 7 and 8 must be zero; an address left over from the IRAM read
    // would show up as 0x80 in byte 8.
    EXPECT_EQ(writes[0], Cdb(O, 6, {{10, 4}}));                       // 256 zeros at 0
    EXPECT_EQ(writes[1], Cdb(O, 6, {{7, 0x3F}, {8, 0xFF}, {11, 1}})); // the configuration byte
}

TEST(ScsiCommandSet, AWriterEntryTheBoardRefusesFails) {
    for (uint8_t error : {kBoardErrSetControlFail, kBoardErrEnterWriterFail}) {
        ScsiRig rig;
        // Only the error byte read is answered with the error, so the refusal can reach the caller
        // by no other way than EnterWriterMode asking for that byte after its entry.
        rig.board.reply = [error](const ScsiTransaction &t, uint8_t *data) {
            if (t.cdb[6] == kScsiErrorByte) data[0] = error;
        };
        EXPECT_EQ(rig.router.Scsi().EnterWriterMode(0), 0) << int(error);
    }
    // With the entry switched off there is nothing to refuse: the call reports success, and the
    // empty log shows that not even the error byte was asked for.
    ScsiRig quiet;
    quiet.router.EnableWriterModeEntry(false);
    EXPECT_EQ(quiet.router.Scsi().EnterWriterMode(0), 1);
    EXPECT_TRUE(quiet.board.log.empty());
}

// With the writer-mode entry off (a flow step's), the board stays in writer mode, but the region
// still follows the access: the NVR goes out when it names another region than the board was
// last set to, and after an entry (whose control value may select the region too) once more.
TEST(ScsiCommandSet, TheNvrFollowsTheRegionWhileTheEntryIsOff) {
    ScsiRig rig;
    // Returns the region values sent since the last call, as a string of digits in sending order,
    // and clears the log so that each check sees only its own stretch.
    auto nvrs = [&rig] {
        std::string sent;
        for (const ScsiTransaction &t : rig.board.log)
            if (t.cdb[6] == kScsiSetNvr) sent += std::to_string(t.cdb[7]);
        rig.board.log.clear();
        return sent;
    };
    EXPECT_EQ(rig.router.Scsi().API_ICE_SetNVR(1), 1);
    EXPECT_EQ(nvrs(), "1");
    rig.router.EnableWriterModeEntry(false);
    // The board was last set to 1, so of 1, 1, 0, 0, 1 only the first 0 and the final 1 are sent,
    // giving "01". A skipped send still returns 1.
    for (uint8_t value : {1, 1, 0, 0, 1}) EXPECT_EQ(rig.router.Scsi().API_ICE_SetNVR(value), 1);
    EXPECT_EQ(nvrs(), "01");
    rig.router.EnableWriterModeEntry(true);
    // This entry makes the remembered region unreliable. The next request for 1 must therefore be
    // sent although 1 was also the last value sent.
    EXPECT_EQ(rig.router.Scsi().EnterWriterMode(0x10), 1);
    rig.router.EnableWriterModeEntry(false);
    EXPECT_EQ(rig.router.Scsi().API_ICE_SetNVR(1), 1);
    EXPECT_EQ(nvrs(), "1");
}

TEST(ScsiCommandSet, FirmwareThatDoesNotKnowTheCheckValueAsksForAnUpdate) {
    ScsiRig rig;
    std::string text = "unchanged";
    // The board's default reply does not echo the check value. That counts as failure: the
    // caller's text stays as it was and the user is told to update.
    EXPECT_EQ(rig.router.Scsi().GetFirmwareVersion(text), 0);
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(rig.hand.sink.Shown("There is a latest FW version, please update!!"));
    // Bytes 2 and 3 echo the check value, which marks the reply as a version. Byte 1 comes before
    // the dot and byte 0 after it in lower-case hex, so 3 and 0xB9 read "3.b9".
    rig.board.reply = [](const ScsiTransaction &, uint8_t *data) {
        data[0] = 0xB9, data[1] = 3, data[2] = kFirmwareCheckValue[0], data[3] = kFirmwareCheckValue[1];
    };
    EXPECT_EQ(rig.router.Scsi().GetFirmwareVersion(text), 1);
    EXPECT_EQ(text, "3.b9");
}

TEST(ScsiCommandSet, WriterModeEntriesFollowTheTypeAreaAndPairs) {
    using S = EntryStep;
    // Four different values, so that choosing the wrong pair shows. The rows expect index 1 + 2 *
    // area - delay: area 1 with delay 1 takes pairs[2], 0xB0, and area 1 with delay 0 takes
    // pairs[3], 0xD0. With all pairs zero, type 5 falls back to a plain NVR step or to 0x08.
    SETCTRL_PAIR none[4] = {}, pairs[4] = {{1, 0xA0}, {1, 0xC0}, {1, 0xB0}, {1, 0xD0}};
    struct Case {
        uint32_t t;
        int area;
        uint8_t delay;
        const SETCTRL_PAIR *p;
        // The expected steps in order, since the order is part of the result: type 0 in area 1
        // enters before setting the NVR for a read, but sets the NVR first for a write.
        std::vector<S> read, write;
    } cases[] = {
        {0, 1, 0, none, {{S::Ewm, 0}, {S::Nvr, 1}}, {{S::Nvr, 1}, {S::Ewm, 0x10}}},
        {0, 0, 0, none, {{S::Nvr, 0}, {S::Ewm, 0}}, {{S::Nvr, 0}, {S::Ewm, 0}}},
        {1, 0, 0, none, {{S::Nvr, 0}, {S::Ewm, 0}}, {{S::Nvr, 0}, {S::Ewm, 0x0A}, {S::BlockErase, 0}}},
        {2, 0, 0, none, {{S::Ewm, 0}, {S::Ewm, 0x40}}, {{S::Ewm, 0x60}, {S::Ewm, 0x0A}}},
        {12, 1, 0, none, {{S::Nvr, 1}, {S::Ewm, 0x38}}, {{S::Nvr, 1}, {S::Ewm, 0x38}}},
        {12, 0, 0, none, {{S::Nvr, 0}, {S::Ewm, 0x28}}, {{S::Nvr, 0}, {S::Ewm, 0x28}}},
        {5, 0, 0, none, {{S::Nvr, 0}}, {{S::Nvr, 0}}},
        {5, 0, 1, none, {{S::Ewm, 0x08}}, {{S::Ewm, 0x08}}},
        {5, 1, 1, pairs, {{S::Nvr, 1}, {S::Ewm, 0xB0}}, {{S::Nvr, 1}, {S::Ewm, 0xB0}}},
        {5, 1, 0, pairs, {{S::Nvr, 1}, {S::Ewm, 0xD0}}, {{S::Nvr, 1}, {S::Ewm, 0xD0}}},
        {5, 0, 0, pairs, {{S::Ewm, 0xC0}}, {{S::Nvr, 0}, {S::Ewm, 0xC0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("t=" + std::to_string(c.t) + " area=" + std::to_string(c.area) +
                     " delay=" + std::to_string(c.delay));
        // Both functions only return the list of steps, so no rig or board is needed. Read and
        // write are checked separately because they can differ for the same inputs: type 1 ends
        // its write with a block erase that its read lacks.
        EXPECT_EQ(ScsiReadEntry(c.t, c.area, c.delay, c.p), c.read);
        EXPECT_EQ(ScsiWriteEntry(c.t, c.area, c.delay, c.p), c.write);
    }
}
