// The router: which board a connect takes and where each operation goes, the page-wise external
// RAM read, the pair rules of the USB code access, the trace log, and the HID transport's pairing of
// a board's collections.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "emulink/ice_hid_device.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"

using namespace linktest;

namespace {

struct BothBoards {
    HandChip hand;
    RecordingUsbBoard usb;
    RecordingScsiBoard scsi;
    CJvDriverRouter router{usb, scsi};
    BothBoards() {
        hand.chip.szICE_NAME = kWriterInquiryName;
        hand.ctx.BindDriver(&router);
    }
    ~BothBoards() { hand.ctx.BindDriver(nullptr); }
};

std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Crlf(const std::string &text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

} // namespace

TEST(Router, TheUsbBoardWinsAndALaterConnectTakesWhatIsThere) {
    BothBoards b;
    ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
    EXPECT_EQ(b.router.Kind(), kDevUsb);
    b.router.Call(API_JV4410_EnterICEMode);
    EXPECT_FALSE(b.usb.log.empty());
    EXPECT_TRUE(b.scsi.log.empty());

    b.router.API_JV4410_StopTarget();
    EXPECT_EQ(b.router.Kind(), kDevUsb); // a disconnect keeps the kind
    EXPECT_EQ(b.router.Mode(), eIceMode);
    b.usb.present = false;
    b.usb.log.clear();
    ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
    EXPECT_EQ(b.router.Kind(), kDevScsi);
    b.router.Call(API_JV4410_EnterICEMode);
    EXPECT_TRUE(b.usb.log.empty());
    ASSERT_FALSE(b.scsi.log.empty());
    EXPECT_EQ(b.scsi.log.front().cdb[6], kScsiEnterIceMode);
}

TEST(Router, AnUnknownBoardKindSendsNothing) {
    BothBoards b;
    ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
    b.usb.log.clear();
    b.router.SelectBoard(kDevThird);
    uint8_t buffer[16];
    EXPECT_EQ(b.router.Call(API_JV4410_EnterICEMode), 0);
    EXPECT_EQ(b.router.API_ICE_ReadCodeAnyLen(buffer, 0, sizeof buffer, 5, 0), 0);
    EXPECT_EQ(b.router.API_ICE_ReadXRAM(buffer, 0, sizeof buffer), 0);
    EXPECT_TRUE(b.usb.log.empty());
    EXPECT_TRUE(b.scsi.log.empty());
}

// The board state is the session's: the router that a session binds again finds it as it left it,
// while another router, a new board link (a reopened board), starts from the board's first state.
TEST(Router, ANewRouterStartsTheSessionsBoardStateAnew) {
    BothBoards b;
    ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
    b.router.SetMode(eWtriterMode);
    b.hand.ctx.BindDriver(&b.router);
    EXPECT_EQ(b.hand.ctx.Work().board._gDevType, kDevUsb);
    EXPECT_EQ(b.hand.ctx.Work().board._gEVMode, eWtriterMode);

    RecordingUsbBoard usb;
    RecordingScsiBoard scsi;
    CJvDriverRouter reopened(usb, scsi);
    b.hand.ctx.BindDriver(&reopened);
    EXPECT_EQ(reopened.Kind(), kDevScsi);
    EXPECT_EQ(reopened.Mode(), eIceMode);
    b.hand.ctx.BindDriver(&b.router);
}

TEST(Router, NoBoardGivesNoDeviceAndTheCantFindText) {
    HandChip hand;
    NoHid hid;
    NoScsi scsi;
    CJvDriverRouter router(hid, scsi);
    hand.ctx.BindDriver(&router);
    std::string version;
    EXPECT_FALSE(router.GetFWVersion(version));
    EXPECT_EQ(version, "No Device");
    EXPECT_EQ(router.API_JV4410_Init(true), 1);
    EXPECT_EQ(hand.sink.messages.size(), 1u); // the "CantFindDevice" text
    hand.ctx.BindDriver(nullptr);
}

TEST(Router, ExternalRamIsReadPageByPageAndEveryPageMustArrive) {
    BothBoards b;
    ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
    b.usb.log.clear();
    uint8_t buffer[0x20];
    EXPECT_EQ(b.router.API_ICE_ReadXRAM(buffer, 0x00F0, sizeof buffer), 1);
    std::vector<std::pair<int, int>> reads;
    for (const UsbTransaction &t : b.usb.log)
        if (t.block[15] == kUsbReadXram) reads.push_back({t.block[6] << 8 | t.block[7], t.block[11]});
    EXPECT_EQ(reads, (std::vector<std::pair<int, int>>{{0x00F0, 0x10}, {0x0100, 0x10}}));

    // Nothing is sent for no bytes; a range past 0xFFFF is refused.
    b.usb.log.clear();
    EXPECT_EQ(b.router.API_ICE_ReadXRAM(buffer, 0x0100, 0), 1);
    EXPECT_EQ(b.router.API_ICE_ReadXRAM(buffer, 0xFFF0, sizeof buffer), 0);
    EXPECT_TRUE(b.usb.log.empty());

    // On the SCSI-class board the first of three pages fails: the read fails.
    b.usb.present = false;
    ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
    b.scsi.fails = [](const ScsiTransaction &t) { return t.cdb[6] == kScsiReadXram && t.cdb[8] == 0xF0; };
    uint8_t three[0x120];
    EXPECT_EQ(b.router.API_ICE_ReadXRAM(three, 0x00F0, sizeof three), 0);
}

TEST(Router, UsbCodeAccessNeedsTheChipsControlPair) {
    BothBoards b;
    ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
    b.usb.log.clear();
    b.hand.chip.setCtrl[1].enable = 0; // main area, delay mode 0
    uint8_t buffer[4];
    EXPECT_EQ(b.router.API_ICE_ReadCodeAnyLen(buffer, 0, sizeof buffer, 5, kAreaMain), 0);
    EXPECT_EQ(b.router.API_ICE_WriteCodeAnyLen(buffer, 0, sizeof buffer, 0x4000, 5, kAreaMain, 0), 0);
    EXPECT_EQ(b.router.API_ICE_ReadCodeAnyLen(buffer, 0, sizeof buffer, 5, 2), 0); // no such area
    EXPECT_TRUE(b.usb.log.empty());
    EXPECT_EQ(b.router.Mode(), eWtriterMode); // switched even after a refused access
}

// The page select and the page-erase unlock of page-select chips are one rule for both boards: each
// sends the same control values and erase pages, in its own command blocks.
TEST(Router, PageSelectAndThePageEraseUnlockAreOneRuleOnBothBoards) {
    constexpr int kPair0 = 0x10, kPair1 = 0x20, kInfoErase = 0x05;
    struct Step {
        const char *what;
        std::function<void(CJvDriverRouter &, IC_INFO &)> act;
        std::vector<std::pair<char, int>> sent; // ('c', control value) or ('e', erase page)
    } steps[] = {
        {"read page of the main region, delay mode 0: pair 1",
         [](CJvDriverRouter &r, IC_INFO &) { r.Call(::SelectFlashPage, 0, kAreaMain, kPageRead, false); },
         {{'c', kPair1 + kPageRead}}},
        {"the same page again",
         [](CJvDriverRouter &r, IC_INFO &) { r.Call(::SelectFlashPage, 0, kAreaMain, kPageRead, false); },
         {}},
        {"the same page of the second region",
         [](CJvDriverRouter &r, IC_INFO &) { r.Call(::SelectFlashPage, 0, kAreaSecond, kPageRead, false); },
         {{'c', kPair1 + kPageRegionStep + kPageRead}}},
        {"forced",
         [](CJvDriverRouter &r, IC_INFO &) { r.Call(::SelectFlashPage, 0, kAreaSecond, kPageRead, true); },
         {{'c', kPair1 + kPageRegionStep + kPageRead}}},
        {"write page, delay mode 1: pair 0",
         [](CJvDriverRouter &r, IC_INFO &) { r.Call(::SelectFlashPage, 1, kAreaMain, kPageWrite, false); },
         {{'c', kPair0 + kPageWrite}}},
        {"a disabled pair sends nothing",
         [](CJvDriverRouter &r, IC_INFO &chip) {
             chip.setCtrl[0].enable = 0;
             r.Call(::SelectFlashPage, 1, kAreaMain, kPageRead, true);
         },
         {}},
        {"unlock by erasing pages",
         [](CJvDriverRouter &r, IC_INFO &chip) {
             chip.setCtrl[0].enable = 1;
             chip.unUnLockProtectMode = kUnlockByPageErase;
             chip.unInfoPageEraseOrValue = kInfoErase;
             EXPECT_EQ(r.API_ICE_UnlockProtect(5, false, 0), 0);
         },
         {{'c', kPair1 + kPageEraseAll},
          {'e', kErasePageAll},
          {'c', kPair1 + kPageRegionStep + kPageErase},
          {'e', kInfoErase | kPageErase}}},
        {"a page-erase chip that is no page-select chip erases unselected",
         [](CJvDriverRouter &r, IC_INFO &chip) {
             chip.unWrite1NeedErase = 0;
             r.API_ICE_UnlockProtect(5, false, 0);
         },
         {{'e', kErasePageAll}, {'e', kInfoErase | kPageErase}}},
    };
    for (const bool usb : {true, false}) {
        SCOPED_TRACE(usb ? "USB board" : "SCSI-class board");
        BothBoards b;
        b.usb.present = usb;
        ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
        ASSERT_EQ(b.router.Kind(), usb ? kDevUsb : kDevScsi);
        IC_INFO &chip = b.hand.chip;
        chip.nRomInfoEnable = chip.nRomInfoType = 1;
        chip.unWrite1NeedErase = 1;
        chip.setCtrl[0] = {1, kPair0};
        chip.setCtrl[1] = {1, kPair1};
        for (const Step &step : steps) {
            b.usb.log.clear();
            b.scsi.log.clear();
            step.act(b.router, chip);
            std::vector<std::pair<char, int>> sent;
            for (const UsbTransaction &t : b.usb.log)
                if (t.block[kUsbCode] == kUsbSetControl || t.block[kUsbCode] == kUsbErasePage)
                    sent.push_back({t.block[kUsbCode] == kUsbSetControl ? 'c' : 'e',
                                    t.block[t.block[kUsbCode] == kUsbSetControl ? kUsbParam0 : kUsbAddrHigh]});
            for (const ScsiTransaction &t : b.scsi.log)
                if (t.cdb[kCdbDirection] == kScsiOutBlock &&
                    (t.cdb[kCdbCode] == kScsiSetControl || t.cdb[kCdbCode] == kScsiErasePage))
                    sent.push_back({t.cdb[kCdbCode] == kScsiSetControl ? 'c' : 'e', t.cdb[kCdbParam1]});
            EXPECT_EQ(sent, step.sent) << step.what;
        }
    }
}

// The unlock's control value is pair 0's: without it the USB board does nothing at all, while the
// SCSI-class board still unlocks a page-erase chip, which needs no control value.
TEST(Router, UsbUnlockWithoutItsControlPairDoesNothing) {
    for (const bool usb : {true, false}) {
        SCOPED_TRACE(usb ? "USB board" : "SCSI-class board");
        BothBoards b;
        b.usb.present = usb;
        ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
        IC_INFO &chip = b.hand.chip;
        chip.unUnLockProtectMode = kUnlockByPageErase;
        chip.setCtrl[0].enable = 0;
        b.usb.log.clear();
        b.scsi.log.clear();
        EXPECT_EQ(b.router.API_ICE_UnlockProtect(5, false, 0), 0);
        EXPECT_TRUE(b.usb.log.empty());
        EXPECT_EQ(b.scsi.log.empty(), usb);
    }
}

TEST(Router, TheTraceLogHoldsEachRoutedOperation) {
    BothBoards b;
    testsupport::TempDir dir;
    ASSERT_TRUE(b.hand.ctx.Log(kTraceLog).Open(dir.File("trace.log"), "w"));
    b.hand.ctx.Log(kTraceLog).Enable(true);
    ASSERT_EQ(b.router.API_JV4410_Init(false), 0);
    b.usb.reply = [](const UsbBlock &block) {
        return block[15] == kUsbReadIram ? std::vector<uint8_t>{1, 2, 3, 4} : std::vector<uint8_t>{};
    };
    uint8_t iram[4];
    b.router.Call(API_JV4410_EnterICEMode);
    b.router.API_ICE_SetClrBP(0x0123, 0xA5);
    b.router.Call(API_ICE_ReadIRAM, iram, 0x10, sizeof iram);
    b.router.Call(API_ICE_GetICEErrCode);
    b.hand.ctx.Log(kTraceLog).Close();
    const std::string rule = "=================================================\n";
    const std::string expected = "API_JV4410_EnterICEMode In\n"
                                 "Read FW Length = 0x40\n"
                                 "return = 1\n" +
                                 rule +
                                 "API_ICE_SetClrBP In\n"
                                 "n_BKaddress = 0x123\n"
                                 "opcode = 0xA5\n"
                                 "Read FW Length = 0x40\n"
                                 "return = 1\n" +
                                 rule +
                                 "API_ICE_ReadIRAM In\n"
                                 "nAdr = 0x10\n"
                                 "nLen = 0x4\n"
                                 "Read FW Length = 0x4\n"
                                 "Read FW Length = 0x40\n"
                                 "\n0000: 0x01 0x02 0x03 0x04\n"
                                 "return = 1\n" +
                                 rule +
                                 "API_ICE_GetICEErrCode In\n"
                                 "Read FW Length = 0x40\n"
                                 "return = 0x0\n" +
                                 rule;
    EXPECT_EQ(ReadText(dir.File("trace.log")), Crlf(expected));
}

// The USB set traces its writer-mode entry into the same trace, with the rule before the entry is
// sent, and names it the same way in its error box; the HID layer adds the length of each read.
TEST(Router, TheUsbWriterEntryIsTracedUnderTheNameItsErrorBoxShows) {
    BothBoards b;
    testsupport::TempDir dir;
    CJvIceUsb usb{b.usb};
    usb.Bind(&b.hand.ctx.Records());
    ASSERT_TRUE(usb.Open());
    ASSERT_TRUE(b.hand.ctx.Log(kTraceLog).Open(dir.File("trace.log"), "w"));
    b.hand.ctx.Log(kTraceLog).Enable(true);
    b.usb.writeResult = platform::kHidTransferTimeout;
    EXPECT_EQ(usb.API_JV4410_EnterWriterMode(0x35), 0);
    b.hand.ctx.Log(kTraceLog).Close();
    EXPECT_EQ(ReadText(dir.File("trace.log")), Crlf("API_JV4410_EnterWriterMode In\n"
                                                    "SetCtrl = 0x35\n"
                                                    "=================================================\n"
                                                    "Read FW Length = 0x40\n"));
    ASSERT_EQ(b.hand.sink.messages.size(), 1u);
    EXPECT_EQ(b.hand.sink.messages[0], "API_JV4410_EnterWriterMode\n\nErrNum = 0xFF");
}

// Every command row is traced the same way, whatever the command: its name with " In", its
// numbers, the bytes it sends, then the bytes it reads and its end. A board kind that sends nothing
// leaves the router's own lines alone in the log (every result 0, the buffers as they were).
TEST(Router, EachRowIsTracedByItsNameArgumentsAndEnd) {
    const std::string rule = "=================================================\n";
    uint8_t sent[] = {0xAA, 0xBB}, read[] = {0x11, 0x22}, one[] = {0x7E};
    // A row of the test's own: a new command needs nothing of the router.
    constexpr BoardCommand kOwnRow{
        "OwnCommand", &BoardLink::WriteSfr,
        [](TraceArgs &t, uint8_t address, uint8_t value) { t.Number("where", address).Number("what", value); }};
    struct TraceCase {
        const char *what;
        std::function<void(CJvDriverRouter &)> run;
        std::string expected;
    };
    const TraceCase cases[] = {
        {"numbers, bytes read after the command, the result",
         [&](CJvDriverRouter &r) { r.Call(API_ICE_ReadIRAM, read, 0x10, sizeof read); },
         "API_ICE_ReadIRAM In\nnAdr = 0x10\nnLen = 0x2\n\n0000: 0x11 0x22\nreturn = 0\n" + rule},
        {"bytes sent before the command",
         [&](CJvDriverRouter &r) { r.Call(API_ICE_WriteXRAM, one, 0x1234, sizeof one); },
         "API_ICE_WriteXRAM In\nnAdr = 0x1234\nnLen = 0x1\n\n0000: 0x7E\nreturn = 0\n" + rule},
        {"the rule before the command, no result line",
         [&](CJvDriverRouter &r) { r.Call(API_ICE_WriteIRAM, sent, 0x20, sizeof sent); },
         "API_ICE_WriteIRAM In\nnAdr = 0x20\nnLen = 0x2\n\n0000: 0xAA 0xBB\n" + rule},
        {"the result in hex", [](CJvDriverRouter &r) { r.Call(API_ICE_GetICEErrCode); },
         "API_ICE_GetICEErrCode In\nreturn = 0x0\n" + rule},
        {"no name: the result alone", [&](CJvDriverRouter &r) { r.Call(API_ICE_ReadE2PROM, read, 0x100, 1); },
         "return = 0\n" + rule},
        {"a command the log does not show", [](CJvDriverRouter &r) { r.Call(API_JV4410_PowerOnReset); }, ""},
        {"a row outside the router", [&](CJvDriverRouter &r) { r.Call(kOwnRow, 0x81, 7); },
         "OwnCommand In\nwhere = 0x81\nwhat = 0x7\nreturn = 0\n" + rule},
    };
    for (const TraceCase &c : cases) {
        BothBoards b;
        testsupport::TempDir dir;
        b.router.SelectBoard(kDevThird);
        ASSERT_TRUE(b.hand.ctx.Log(kTraceLog).Open(dir.File("trace.log"), "w"));
        b.hand.ctx.Log(kTraceLog).Enable(true);
        c.run(b.router);
        b.hand.ctx.Log(kTraceLog).Close();
        EXPECT_EQ(ReadText(dir.File("trace.log")), Crlf(c.expected)) << c.what;
    }
    EXPECT_EQ(read[0], 0x11); // nothing was read into the buffer
}

namespace {

// A system's HID collections; every open is recorded and every collection still open is known.
class ListedHid : public platform::HidTransport {
  public:
    explicit ListedHid(std::vector<platform::HidCollectionInfo> list) : list_(std::move(list)) {}
    std::vector<platform::HidCollectionInfo> Enumerate() override { return list_; }
    std::unique_ptr<platform::HidCollection> Open(const std::string &path) override {
        struct Opened : platform::HidCollection {
            Opened(ListedHid &h, std::string p) : hid(h), path(std::move(p)) { hid.open.push_back(path); }
            ~Opened() override { hid.open.erase(std::find(hid.open.begin(), hid.open.end(), path)); }
            int WriteReport(const uint8_t *, size_t, int) override { return hid.writeResult; }
            int ReadReport(uint8_t *r, size_t n, int) override {
                ++hid.reads;
                for (size_t i = 0; i < n; ++i) r[i] = static_cast<uint8_t>(i);
                return platform::kHidTransferDone;
            }
            ListedHid &hid;
            std::string path;
        };
        return std::make_unique<Opened>(*this, path);
    }
    int PauseAfterTransferMs() const override { return 0; }

    std::vector<std::string> open;
    int reads = 0;
    int writeResult = platform::kHidTransferDone;

  private:
    std::vector<platform::HidCollectionInfo> list_;
};

platform::HidCollectionInfo Cmd(const std::string &path, const std::string &parent, uint16_t vendor = kBoardVendorId) {
    return {path, vendor, kBoardProductId, kCommandUsagePage, kCommandUsage, parent};
}
platform::HidCollectionInfo Data(const std::string &path, const std::string &parent, uint16_t vendor = kBoardVendorId) {
    return {path, vendor, kBoardProductId, kDataUsagePage, kDataUsage, parent};
}

} // namespace

TEST(HidTransport, CollectionsArePairedPerBoard) {
    struct Case {
        const char *name;
        std::vector<platform::HidCollectionInfo> list;
        std::vector<std::string> opened; // command first; empty: not connected
    } cases[] = {
        {"command collection first", {Cmd("c1", "A"), Data("d1", "A")}, {"c1", "d1"}},
        {"data collection first", {Data("d1", "A"), Cmd("c1", "A")}, {"c1", "d1"}},
        {"two boards interleaved", {Cmd("cA", "A"), Data("dB", "B"), Cmd("cB", "B"), Data("dA", "A")}, {"cA", "dA"}},
        {"one board's halves only", {Cmd("cA", "A"), Data("dB", "B")}, {}},
        {"a foreign vendor first",
         {Cmd("cX", "X", 0x1234), Data("dX", "X", 0x1234), Cmd("cA", "A"), Data("dA", "A")},
         {"cA", "dA"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListedHid hid(c.list);
        CIceHidDevice device(hid);
        EXPECT_EQ(
            device.Find(kBoardVendorId, kBoardProductId, kDataUsagePage, kDataUsage, kCommandUsagePage, kCommandUsage),
            !c.opened.empty());
        EXPECT_EQ(hid.open, c.opened);
    }
}

TEST(HidTransport, ReportsCarryTheirPayloadAndTheTransferResult) {
    ListedHid hid({Cmd("c", "A"), Data("d", "A")});
    CIceHidDevice device(hid);
    ASSERT_TRUE(
        device.Find(kBoardVendorId, kBoardProductId, kDataUsagePage, kDataUsage, kCommandUsagePage, kCommandUsage));
    // A read of 10 bytes takes one report and stores 10 bytes.
    uint8_t block[kUsbBlockBytes] = {}, buffer[12];
    std::fill(buffer, buffer + sizeof buffer, 0xEE);
    EXPECT_EQ(device.SendCommandReadData(block, buffer, 10), platform::kHidTransferDone);
    EXPECT_EQ(hid.reads, 1);
    EXPECT_EQ(buffer[0], 1); // the payload follows the report ID byte
    EXPECT_EQ(buffer[9], 10);
    EXPECT_EQ(buffer[10], 0xEE);
    // A write that never completes gives the time-out code; without a board nothing moves.
    hid.writeResult = platform::kHidTransferTimeout;
    EXPECT_EQ(device.SendCommand(block), platform::kHidTransferTimeout);
    device.Close();
    EXPECT_EQ(device.SendCommand(block), 0);
    EXPECT_TRUE(hid.open.empty());
}

namespace {

// A device node of the test's own that "another session" holds: locked through an open of its
// own, as another process's lock would be.
struct HeldNode {
    explicit HeldNode(const std::string &name) : path("/dev/shm/" + name + "." + std::to_string(::getpid())) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldNode() {
        if (fd >= 0) ::close(fd);
        ::unlink(path.c_str());
    }
    void Release() { ::flock(fd, LOCK_UN); }
    std::string path;
    int fd = -1;
    bool held = false;
};

// A system's SCSI devices: every open is recorded; none answers as a board.
class ListedScsi : public platform::ScsiTransport {
  public:
    explicit ListedScsi(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<std::string> ListDevices() override { return names_; }
    std::unique_ptr<platform::ScsiDevice> Open(const std::string &name) override {
        opened.push_back(name);
        return nullptr;
    }
    std::vector<std::string> opened;

  private:
    std::vector<std::string> names_;
};

} // namespace

// A board's node that another session holds is named ("board in use: PATH") instead of "no board
// found", and it is sent nothing; once that session ends, the board is taken.
TEST(Router, ABoardThatAnotherSessionHoldsIsNamedAndLeftAlone) {
    for (bool usb : {true, false}) {
        SCOPED_TRACE(usb ? "USB board" : "SCSI-class board");
        HeldNode node(usb ? "rq36-held-hidraw" : "rq36-held-sg");
        ASSERT_TRUE(node.held);
        ListedHid hid(usb ? std::vector<platform::HidCollectionInfo>{Cmd(node.path, "A"), Data(node.path, "A")}
                          : std::vector<platform::HidCollectionInfo>{});
        ListedScsi scsi(usb ? std::vector<std::string>{} : std::vector<std::string>{node.path});
        HandChip hand;
        CJvDriverRouter router(hid, scsi);
        hand.ctx.BindDriver(&router);
        EXPECT_EQ(router.API_JV4410_Init(true), 1);
        EXPECT_EQ(hand.sink.messages, std::vector<std::string>{std::string(platform::kBoardInUse) + ": " + node.path});
        EXPECT_TRUE(hid.open.empty());
        EXPECT_TRUE(scsi.opened.empty());
        node.Release();
        hand.sink.messages.clear();
        const int connected = router.API_JV4410_Init(true);
        if (usb) {
            EXPECT_EQ(connected, 0);
            EXPECT_EQ(hid.open, (std::vector<std::string>{node.path, node.path}));
        } else {
            EXPECT_EQ(scsi.opened, std::vector<std::string>{node.path}); // opened, but no board there
            EXPECT_EQ(hand.sink.messages.size(), 1u);                    // the "CantFindDevice" text
        }
        hand.ctx.BindDriver(nullptr);
    }
}
