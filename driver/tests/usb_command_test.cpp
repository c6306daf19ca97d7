// The USB board's command set: the block and the data phase of every command, the writer-mode
// entries, the error box, and the mended faults (busy time-out, split blocks).
#include <gtest/gtest.h>

#include <functional>

#include "tests/link_fixtures.h"

using namespace linktest;

namespace {

// A USB link on a recording board, opened and ready for one command. The member order matters: usb
// is built on board, and state refers into hand, so both have to be constructed first.
struct UsbRig {
    HandChip hand;
    RecordingUsbBoard board;
    CJvIceUsb usb{board};
    BOARD_STATE &state = hand.ctx.Work().board;
    UsbRig() {
        usb.Bind(&hand.ctx.Records());
        // An expectation in a constructor only records the failure; the test body still runs
        // afterwards.
        EXPECT_TRUE(usb.Open());
        state._gEVMode = eWtriterMode; // no writer-mode entry unless a test asks for one
    }
};

// Builds the expected command block: the letters USBC, the command code in byte 15 and zeros
// elsewhere unless listed. Whole blocks are compared, so an unlisted byte that is not zero fails
// the test. In the memory transfers, bytes 6 and 7 hold the address, high byte first, byte 10 the
// number of whole 64-byte units and byte 11 the rest: 100 bytes give 1 and 36.
UsbBlock Block(uint8_t code, std::initializer_list<std::pair<size_t, uint8_t>> fields) {
    UsbBlock b{};
    b[0] = 'U', b[1] = 'S', b[2] = 'B', b[3] = 'C';
    b[15] = code;
    for (auto [at, v] : fields) b[at] = v;
    return b;
}

// A command call with the block it must send and the number of 64-byte reports in its data phase,
// out to the board or in from it.
struct CommandCase {
    const char *name;
    std::function<int(CJvIceUsb &)> call;
    UsbBlock block;
    int outReports;
    int inReports;
};

} // namespace

// Report counts round up: a 0x41-byte write needs two reports, and a 100-byte read brings in two,
// or 128 bytes.
TEST(UsbCommandSet, EveryCommandBuildsItsBlockAndDataPhase) {
    const uint8_t data[0x100] = {1, 2, 3};
    // Shared by the reading commands and larger than the data they ask for, because whole reports
    // arrive even for a short count.
    uint8_t buffer[0x200];
    std::string text;
    const CommandCase cases[] = {
        {"enter writer mode", [](CJvIceUsb &u) { return u.API_JV4410_EnterWriterMode(0x35); },
         Block(0x01, {{16, 0x35}}), 0, 0},
        {"enter ICE mode", [](CJvIceUsb &u) { return u.EnterIceMode(); }, Block(0x02, {}), 0, 0},
        {"set hardware break", [](CJvIceUsb &u) { return u.SetHwBreak(); }, Block(0x03, {}), 0, 0},
        {"break return", [&](CJvIceUsb &u) { return u.SetBreakReturn(0x1234, buffer); },
         Block(0x04, {{6, 0x12}, {7, 0x34}}), 1, 0},
        {"chip reset", [](CJvIceUsb &u) { return u.SetChipReset(); }, Block(0x05, {}), 0, 0},
        // 0x41 bytes: one whole unit and a remainder of 1, two reports of data.
        {"code write", [&](CJvIceUsb &u) { return u.WriteCode(data, 0x0123, 0x41, 0x4000, 5, 0, 0, 0x20); },
         Block(0x06, {{6, 0x01}, {7, 0x23}, {10, 1}, {11, 1}}), 2, 0},
        {"clear hardware break", [](CJvIceUsb &u) { return u.ClearHwBreak(); }, Block(0x07, {}), 0, 0},
        {"breakpoint", [](CJvIceUsb &u) { return u.SetClearBreakpoint(0x0456, 0xA5); },
         Block(0x08, {{6, 0x04}, {7, 0x56}, {16, 0xA5}}), 0, 0},
        {"retro code", [](CJvIceUsb &u) { return u.SetRetroCode(0x12); }, Block(0x09, {{16, 0x12}}), 0, 0},
        // 10 bytes go as one whole unit.
        {"IRAM write", [&](CJvIceUsb &u) { return u.WriteIram(data, 0x20, 10); }, Block(0x0A, {{7, 0x20}, {11, 10}}), 1,
         0},
        {"XRAM write", [&](CJvIceUsb &u) { return u.WriteXram(data, 0x1234, 100); },
         Block(0x0B, {{6, 0x12}, {7, 0x34}, {10, 1}, {11, 36}}), 2, 0},
        {"reset without break", [](CJvIceUsb &u) { return u.ResetNoBreak(); }, Block(0x0D, {}), 0, 0},
        {"NVR", [](CJvIceUsb &u) { return u.API_ICE_SetNVR(1); }, Block(0x0E, {{16, 1}}), 0, 0},
        {"ICE type",
         [](CJvIceUsb &u) {
             // The first two values land in bytes 16 and 17; the remaining ones are packed
             // together into byte 18, here as 0x1F.
             return u.SetIceType({5, 7, true, true, 1, 0, 1, 0, true});
         },
         Block(0x0F, {{16, 5}, {17, 7}, {18, 0x1F}}), 0, 0},
        {"block erase", [](CJvIceUsb &u) { return u.API_BlcokErase(16); }, Block(0x11, {{7, 0}}), 0, 0},
        {"power-on reset", [](CJvIceUsb &u) { return u.PowerOnReset(); }, Block(0x16, {}), 0, 0},
        {"control value", [](CJvIceUsb &u) { return u.API_SetCtrol(0xA3); }, Block(0x17, {{16, 0xA3}}), 0, 0},
        {"page erase", [](CJvIceUsb &u) { return u.EraseFlashPage(0x3F); }, Block(0x18, {{6, 0x3F}, {16, 0xFF}}), 0, 0},
        {"read PC", [&](CJvIceUsb &u) { return u.ReadPc(buffer); }, Block(0x81, {}), 0, 1},
        {"all SFRs", [&](CJvIceUsb &u) { return u.ReadAllSfr(buffer); }, Block(0x82, {}), 0, 2},
        {"error code", [](CJvIceUsb &u) { return static_cast<int>(u.ErrorCode()); }, Block(0x83, {}), 0, 1},
        {"control status", [](CJvIceUsb &u) { return static_cast<int>(u.ControlStatus()); }, Block(0x84, {}), 0, 1},
        {"firmware version", [&](CJvIceUsb &u) { return static_cast<int>(u.FirmwareVersion(text)); },
         Block(0x84, {{16, kFirmwareCheckValue[0]}, {17, kFirmwareCheckValue[1]}}), 0, 1},
        {"IRAM read", [&](CJvIceUsb &u) { return u.ReadIram(buffer, 0x10, 100); },
         Block(0x85, {{7, 0x10}, {10, 1}, {11, 36}}), 0, 2},
        // A 100-byte code read: one whole unit, remainder 36, and 128 bytes read.
        {"code read", [&](CJvIceUsb &u) { return u.ReadCode(buffer, 0x0200, 100, 5, 0, 0x20); },
         Block(0x86, {{6, 0x02}, {10, 1}, {11, 36}}), 0, 2},
        {"XRAM read", [&](CJvIceUsb &u) { return u.ReadXramPage(buffer, 0x00F0, 0x20); },
         Block(0x87, {{7, 0xF0}, {11, 0x20}}), 0, 1},
        {"E2PROM read", [&](CJvIceUsb &u) { return u.ReadE2prom(buffer, 0x0300, 0x40); },
         Block(0x88, {{6, 0x03}, {10, 1}}), 0, 1},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each command leaves its block first in the log and keeps an error in one
        // case from reaching the next.
        UsbRig rig;
        c.call(rig.usb);
        // Calling front on an empty log is undefined, so a command that sent nothing has to end
        // the test here.
        ASSERT_FALSE(rig.board.log.empty());
        // Only the first transaction is compared, because a command may send more; the block erase
        // of 16, for example, goes on with a second block at offset 8.
        const UsbTransaction &t = rig.board.log.front();
        EXPECT_EQ(t.block, c.block);
        EXPECT_EQ(t.outReports, c.outReports);
        EXPECT_EQ(t.inReports, c.inReports);
    }
}

// The first half checks the bytes behind the report count, the second that an erase goes in steps
// of 8: a count of 24 gives the offsets 0, 8 and 16.
TEST(UsbCommandSet, CodeWriteSendsItsDataAndBlockEraseCoversTheCount) {
    UsbRig rig;
    std::vector<uint8_t> data(0x41);
    // The values run from 1 to 0x41 and are never zero, so data cannot be mistaken for the zero
    // padding after it.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    rig.usb.WriteCode(data.data(), 0x0123, data.size(), 0x4000, 5, 0, 0, 0);
    const UsbTransaction &t = rig.board.log.front();
    // The size must hold before out[0x41], the first byte after the data, is read.
    ASSERT_EQ(t.out.size(), 128u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), t.out.begin()));
    EXPECT_EQ(t.out[0x41], 0); // the last report is padded with zeros

    UsbRig erase;
    erase.usb.API_BlcokErase(24);
    std::vector<int> offsets;
    for (const UsbTransaction &e : erase.board.log)
        if (e.block[15] == kUsbBlockErase) offsets.push_back(e.block[7]);
    EXPECT_EQ(offsets, (std::vector<int>{0, 8, 16}));
}

// Three bytes at 0x0101 start on an odd address, so the write is widened to four bytes at 0x0100,
// and the byte in front must keep its old value.
TEST(UsbCommandSet, WordWriteWidensAnOddBlockWithTheBytesAround) {
    UsbRig rig;
    rig.hand.chip.bWriteWord = 1;
    rig.hand.chip.unWriteWordSize = 1;
    // Only code reads get an answer with data. Of its two bytes, 0xAB belongs to 0x0100 and is
    // kept, while 0xCD belongs to 0x0101 and gives way to the new data.
    rig.board.reply = [](const UsbBlock &b) {
        return b[15] == kUsbReadCode ? std::vector<uint8_t>{0xAB, 0xCD} : std::vector<uint8_t>{};
    };
    const uint8_t data[3] = {1, 2, 3};
    EXPECT_EQ(rig.usb.WriteCode(data, 0x0101, 3, 0x4000, 5, 0, 0, 0), 1);
    // The byte at 0x0100 is read first; 0x0100 + 4 is even, so nothing is read after.
    ASSERT_GE(rig.board.log.size(), 3u);
    // The read asks for a full word of 2 bytes although only the first is needed.
    EXPECT_EQ(rig.board.log[0].block, Block(0x86, {{6, 0x01}, {11, 2}}));
    // The write is searched for rather than taken at a fixed place, as other transactions may
    // stand between it and the read.
    size_t write = 0;
    while (rig.board.log[write].block[15] != kUsbWriteCode) ++write;
    EXPECT_EQ(rig.board.log[write].block, Block(0x06, {{6, 0x01}, {11, 4}}));
    EXPECT_EQ(std::vector<uint8_t>(rig.board.log[write].out.begin(), rig.board.log[write].out.begin() + 4),
              (std::vector<uint8_t>{0xAB, 1, 2, 3}));
}

// Byte 10 can count at most 255 units, so one block carries at most 255 * 64 = 16320 bytes. The
// 0xFF00 bytes here are exactly four such blocks, and each address is 0x3FC0 above the last:
// 0x0100, 0x40C0, 0x8080, 0xC040.
TEST(UsbCommandSet, ShortCountTransfersSplitIntoBlocksOneCountByteCarries) {
    UsbRig rig;
    std::vector<uint8_t> data(0x10000 - 0x100, 0x5A);
    // From 0x0100 these bytes end exactly at 0xFFFF, the last address two bytes can hold, so the
    // largest range that fits is accepted.
    EXPECT_EQ(rig.usb.WriteXram(data.data(), 0x0100, data.size()), 1);
    std::vector<std::pair<int, int>> blocks; // address, length
    // The address and length are put together again from the block bytes, leaving out transactions
    // of other commands.
    for (const UsbTransaction &t : rig.board.log)
        if (t.block[15] == kUsbWriteXram)
            blocks.push_back({t.block[6] << 8 | t.block[7], t.block[10] * 64 + t.block[11]});
    EXPECT_EQ(blocks,
              (std::vector<std::pair<int, int>>{{0x0100, 16320}, {0x40C0, 16320}, {0x8080, 16320}, {0xC040, 16320}}));
    // A range past 0xFFFF is refused without a transfer.
    UsbRig refused;
    // Starting at 0x0200, the same count would run to 0x100FF. The empty log shows that the range
    // is checked before the first block goes out, so nothing is half written.
    EXPECT_EQ(refused.usb.WriteXram(data.data(), 0x0200, data.size()), 0);
    EXPECT_TRUE(refused.board.log.empty());
}

// Both functions return a list of steps and send nothing, so no rig is needed. The lists are
// compared in order: for t 1, area 1, the read entry sets the mode before the NVR step, and the
// write entry does it the other way round.
TEST(UsbCommandSet, WriterModeEntriesFollowTheTypeAndArea) {
    using S = EntryStep;
    // Short names for the steps that recur in the table, to keep each row on one line.
    const S e00{S::Ewm, 0x00}, n1{S::Nvr, 1}, be{S::BlockErase, 0};
    // The c value varies only in the rows for t 5: in area 1, 0xA0 gives mode 0xB0 for both
    // directions, while 0 gives 0x18 for reading and 0x10 for writing. The other rows pass 0.
    struct Case {
        uint32_t t;
        int area;
        uint8_t c;
        std::vector<S> read, write;
    } cases[] = {
        {0, 1, 0, {e00, n1}, {n1, {S::Ewm, 0x10}}},
        {0, 0, 0, {e00}, {e00}},
        {1, 1, 0, {{S::Ewm, 0x10}, n1}, {n1, {S::Ewm, 0x1A}, be}},
        {1, 0, 0, {e00}, {{S::Ewm, 0x0A}, be}},
        {2, 1, 0, {e00, {S::Ewm, 0x50}}, {{S::Ewm, 0x70}, {S::Ewm, 0x0A}}},
        {2, 0, 0, {e00, {S::Ewm, 0x40}}, {{S::Ewm, 0x60}, {S::Ewm, 0x0A}}},
        {6, 1, 0, {{S::Ewm, 0x18}}, {{S::Ewm, 0x18}}},
        {6, 0, 0, {{S::Ewm, 0x08}}, {{S::Ewm, 0x08}}},
        {5, 1, 0xA0, {n1, {S::Ewm, 0xB0}}, {n1, {S::Ewm, 0xB0}}},
        {5, 1, 0, {n1, {S::Ewm, 0x18}}, {n1, {S::Ewm, 0x10}}},
        {5, 0, 0xA0, {{S::Ewm, 0xA0}}, {{S::Ewm, 0xA0}}},
        {5, 0, 0, {{S::Ewm, 0x08}}, {{S::Ewm, 0x00}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("t=" + std::to_string(c.t) + " area=" + std::to_string(c.area));
        EXPECT_EQ(UsbReadEntry(c.t, c.area, c.c), c.read);
        EXPECT_EQ(UsbWriteEntry(c.t, c.area, c.c), c.write);
    }
}

// Both commands return 0, yet only the first failure shows a box. Its text names the failed
// command and gives the error number, 0xFF for a transfer that timed out.
TEST(UsbCommandSet, FailingCommandsShowOneErrorBoxPerLoad) {
    UsbRig rig;
    // Set after the rig's constructor has opened the board, so the opening itself is not affected.
    rig.board.writeResult = platform::kHidTransferTimeout;
    EXPECT_EQ(rig.usb.SetHwBreak(), 0);
    EXPECT_EQ(rig.usb.EnterIceMode(), 0);
    // The count has to be right before the first message is read.
    ASSERT_EQ(rig.hand.sink.messages.size(), 1u);
    EXPECT_EQ(rig.hand.sink.messages[0], "API_JV4410_SetHWBreak\n\nErrNum = 0xFF");
}

// Here the transfers succeed and the failure comes only from the code that the board returns to
// the error-code read, so the command has to ask for it and act on it.
TEST(UsbCommandSet, BoardErrorCodesEndTheWriterEntryAndTheCodeWrite) {
    struct Case {
        uint8_t error;
        const char *message;
    } cases[] = {{kBoardErrSetControlFail, "Set Control fail!!"},
                 {kBoardErrEnterWriterFail, "Enter write mode fail!!"}};
    for (const Case &c : cases) {
        UsbRig rig;
        // The lambda holds c by reference; that works because the rig is gone before the loop
        // moves to the next case.
        rig.board.reply = [&](const UsbBlock &b) {
            return b[15] == kUsbErrorCode ? std::vector<uint8_t>{c.error} : std::vector<uint8_t>{};
        };
        // The result and the message are both checked, since a caller acts on the 0 while the user
        // sees only the text.
        EXPECT_EQ(rig.usb.API_JV4410_EnterWriterMode(0), 0) << c.message;
        EXPECT_TRUE(rig.hand.sink.Shown(c.message));
    }
    // A busy time-out after a code write fails the write after its message.
    UsbRig busy;
    // Only the error-code read is answered, so the write goes out normally and fails afterwards,
    // when the board reports its time-out.
    busy.board.reply = [](const UsbBlock &b) {
        return b[15] == kUsbErrorCode ? std::vector<uint8_t>{kBoardErrBusyTimeout} : std::vector<uint8_t>{};
    };
    const uint8_t data[4] = {};
    EXPECT_EQ(busy.usb.WriteCode(data, 0, sizeof data, 0x4000, 5, 0, 0, 0), 0);
    EXPECT_TRUE(busy.hand.sink.Shown("Waiting BUSY Timeout!!"));
}
