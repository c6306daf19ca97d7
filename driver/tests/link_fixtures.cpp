/*
 * Backs driver tests with boards that log traffic instead of performing it, chip contexts made by
 * hand or loaded from a folder, and a simulated board wired to a router. The recording collections
 * and SCSI devices hold only a reference to their board, which keeps the log, the scripted replies
 * and the forced failures, so the board must outlive whatever it opened. On USB, a command write
 * opens a transaction, and later data writes and reads are booked on the newest one.
 */
#include "tests/link_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace linktest {

namespace {

class RecordingCollection : public platform::HidCollection {
  public:
    RecordingCollection(RecordingUsbBoard &board, bool command) : board_(board), command_(command) {}

    // The first byte of a report is skipped in both branches, so only the payload is recorded. A
    // forced writeResult returns before anything is logged.
    int WriteReport(const uint8_t *report, size_t length, int) override {
        if (board_.writeResult != platform::kHidTransferDone) return board_.writeResult;
        if (command_) {
            UsbTransaction t;
            std::memcpy(t.block.data(), report + 1, std::min(length - 1, t.block.size()));
            board_.log.push_back(t);
            // The reply is made once per command, and bytes left unread from the previous command
            // are dropped.
            board_.pendingReply = board_.reply ? board_.reply(t.block) : std::vector<uint8_t>();
            board_.replyAt = 0;
        } else if (!board_.log.empty()) {
            board_.log.back().out.insert(board_.log.back().out.end(), report + 1, report + length);
            ++board_.log.back().outReports;
        }
        return platform::kHidTransferDone;
    }

    // Hands out the pending reply in pieces, zero-padded: with a 65-byte report, a 100-byte reply
    // gives 64 bytes, then 36 and 28 zeros. Once it is used up, reads still succeed with zeros.
    int ReadReport(uint8_t *report, size_t length, int) override {
        std::memset(report, 0, length);
        if (command_ || board_.log.empty()) return platform::kHidTransferTimeout;
        ++board_.log.back().inReports;
        for (size_t i = 1; i < length && board_.replyAt < board_.pendingReply.size(); ++i)
            report[i] = board_.pendingReply[board_.replyAt++];
        return platform::kHidTransferDone;
    }

  private:
    RecordingUsbBoard &board_;
    bool command_;
};

class RecordingScsiDevice : public platform::ScsiDevice {
  public:
    explicit RecordingScsiDevice(RecordingScsiBoard &board) : board_(board) {}
    bool Execute(const uint8_t cdb[platform::kScsiCdbBytes], platform::ScsiDataDirection direction, uint8_t *data,
                 size_t length, int) override {
        // INQUIRY is answered before the log and the failure hook, so tests see neither in their
        // transactions.
        if (cdb[0] == kInquiryOpcode) {
            std::memset(data, 0, length);
            std::memcpy(data + kInquiryNameOffset, kWriterInquiryName, kInquiryNameBytes);
            return true;
        }
        ScsiTransaction t;
        std::memcpy(t.cdb.data(), cdb, platform::kScsiCdbBytes);
        t.direction = direction;
        t.length = length;
        if (direction == platform::ScsiDataDirection::Out) t.out.assign(data, data + length);
        board_.log.push_back(t);
        if (direction == platform::ScsiDataDirection::In) {
            std::memset(data, 0, length);
            if (board_.reply) board_.reply(t, data);
        }
        // Failure is decided last, so a failing command is still logged and its in-data filled.
        return !board_.fails || !board_.fails(t);
    }

  private:
    RecordingScsiBoard &board_;
};

} // namespace

std::vector<platform::HidCollectionInfo> RecordingUsbBoard::Enumerate() {
    if (!present) return {};
    return {{"rec:cmd", kBoardVendorId, kBoardProductId, kCommandUsagePage, kCommandUsage, "usb1"},
            {"rec:data", kBoardVendorId, kBoardProductId, kDataUsagePage, kDataUsage, "usb1"}};
}

std::unique_ptr<platform::HidCollection> RecordingUsbBoard::Open(const std::string &path) {
    return std::make_unique<RecordingCollection>(*this, path == "rec:cmd");
}

std::unique_ptr<platform::ScsiDevice> RecordingScsiBoard::Open(const std::string &) {
    return std::make_unique<RecordingScsiDevice>(*this);
}

HandChip::HandChip() {
    chip.unFlashSize = 0x4000;
    chip.unCodeEndAddr = 0x3FEF;
    // Two option bytes from 0x3FFE end exactly at the flash size, 0x4000.
    chip.unOPT_SADDR = 0x3FFE;
    chip.unOptByteCount = 2;
    for (SETCTRL_PAIR &p : chip.setCtrl) p.enable = 1;
    chip.setCtrl[2].value = chip.setCtrl[3].value = 0x10;
}

const char *const kDriverDataFolder = DRIVER_DATA_DIR;
const char *const kFixtureDriverFolder = DRIVER_FIXTURE_FOLDER;

LoadedChip::LoadedChip(const std::string &name, const std::string &folder) {
    std::string error;
    // A failed folder load skips the chip load. The failure is non-fatal, so the test body still
    // runs.
    if (ctx.LoadDriverFolder(folder, error) != LoadStatus::Loaded || ctx.LoadChip(name, error) != LoadStatus::Loaded)
        ADD_FAILURE() << "cannot load " << name << ": " << error;
}

SimRig::SimRig(const std::string &chipName, SimKind kind, const SimFaults &faults, CpuFactory cpu,
               const std::string &folder)
    : loaded(chipName, folder) {
    // Each object is built on earlier ones, in the order the members are declared, so destruction
    // runs from the router back to the board.
    board = std::make_unique<SimBoard>(SimChip::FromRecord(chipName, loaded.chip), kind, faults, std::move(cpu));
    endpoint = std::make_unique<SimEndpoint>(*board, loaded.chip.szICE_NAME);
    channel = std::make_unique<InProcessChannel>(*endpoint);
    hid = platform::MakeSimHidTransport(*channel);
    scsi = platform::MakeSimScsiTransport(*channel);
    router = std::make_unique<CJvDriverRouter>(*hid, *scsi);
    loaded.ctx.BindDriver(router.get());
    loaded.ctx.Work().toolMode = true;
}

int SimRig::Connect() {
    loaded.ctx.Work().AllocateProgramBuffers();
    return router->API_JV4410_Init(true);
}

std::string HexText(uint32_t address, const std::vector<uint8_t> &bytes) {
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += 16) {
        size_t n = std::min<size_t>(16, bytes.size() - at);
        uint32_t a = address + static_cast<uint32_t>(at);
        // The checksum covers count, address, type (0) and data. Only the low 16 address bits are
        // written.
        unsigned sum = static_cast<unsigned>(n) + ((a >> 8) & 0xFF) + (a & 0xFF);
        char text[16];
        std::snprintf(text, sizeof text, ":%02X%04X00", static_cast<unsigned>(n), a & 0xFFFF);
        out += text;
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(text, sizeof text, "%02X", bytes[at + i]);
            out += text;
            sum += bytes[at + i];
        }
        // Two's complement of the sum: 0x45 gives 0xBB. The outer mask turns 0x100 into 00 when
        // the low byte is zero.
        std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        out += text;
    }
    return out + ":00000001FF\n";
}

} // namespace linktest
