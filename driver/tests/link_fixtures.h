// Test doubles of the board link: boards that record every command block and data phase the
// driver sends (USB and SCSI), a driver context over a chip record made by hand or loaded from
// the driver folder (reporting to a recording sink), and the in-process simulated board.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/jorv_info.h"
#include "emulink/driver_router.h"
#include "emulink/scsi_control.h"
#include "hid_transport.h"
#include "scsi_transport.h"
#include "sim/sim_endpoint.h"
#include "tests/recording_sink.h"

namespace linktest {

// A program for RQ36F16: a jump to 0x40 and a loop there.
inline constexpr const char *kProgramHex = ":03000000020040BB\n:0400400080FE00003E\n:00000001FF\n";

// One command block of the USB board with the data phase that followed it.
struct UsbTransaction {
    UsbBlock block{};
    std::vector<uint8_t> out; // payloads written to the data collection
    int outReports = 0;
    int inReports = 0;
};

// A USB board whose two collections record what the driver sends. Reads of the data collection
// answer with `reply` (called per command block; its bytes go out in reports).
class RecordingUsbBoard : public platform::HidTransport {
  public:
    std::vector<platform::HidCollectionInfo> Enumerate() override;
    std::unique_ptr<platform::HidCollection> Open(const std::string &path) override;
    int PauseAfterTransferMs() const override { return 0; }

    std::vector<UsbTransaction> log;
    std::function<std::vector<uint8_t>(const UsbBlock &)> reply;
    int writeResult = platform::kHidTransferDone; // what every report write returns
    bool present = true;                          // the board is plugged in
    std::vector<uint8_t> pendingReply;
    size_t replyAt = 0;
};

// One SCSI command block with its data phase.
struct ScsiTransaction {
    ScsiCdb cdb{};
    platform::ScsiDataDirection direction = platform::ScsiDataDirection::None;
    size_t length = 0;
    std::vector<uint8_t> out;
};

// A SCSI-class board named "WriteICE" that records every command block after the INQUIRY.
class RecordingScsiBoard : public platform::ScsiTransport {
  public:
    std::vector<std::string> ListDevices() override { return {"rec:0"}; }
    std::unique_ptr<platform::ScsiDevice> Open(const std::string &name) override;

    std::vector<ScsiTransaction> log;
    std::function<void(const ScsiTransaction &, uint8_t *data)> reply; // fills in-data
    std::function<bool(const ScsiTransaction &)> fails;                // commands that fail
};

// A HID transport without devices and a SCSI transport without devices.
class NoHid : public platform::HidTransport {
  public:
    std::vector<platform::HidCollectionInfo> Enumerate() override { return {}; }
    std::unique_ptr<platform::HidCollection> Open(const std::string &) override { return nullptr; }
    int PauseAfterTransferMs() const override { return 0; }
};
class NoScsi : public platform::ScsiTransport {
  public:
    std::vector<std::string> ListDevices() override { return {}; }
    std::unique_ptr<platform::ScsiDevice> Open(const std::string &) override { return nullptr; }
};

// A driver context over a chip record that the test fills.
struct HandChip {
    RecordingSink sink;
    IC_INFO chip;
    CJorvInfo ctx{chip, sink};
    HandChip();
};

// The driver folder of the repository (data/driver), and the tests' copy of it with the fixture
// chips (driver/tests/fixtures/chips) beside the shipped ones.
extern const char *const kDriverDataFolder;
extern const char *const kFixtureDriverFolder;

// A driver context over a chip of a driver folder (data/driver unless another is named).
struct LoadedChip {
    RecordingSink sink;
    IC_INFO chip;
    CJorvInfo ctx{chip, sink};
    explicit LoadedChip(const std::string &name, const std::string &folder = kDriverDataFolder);
};

// The in-process simulated board for a chip of the driver folder, with the driver context and the
// router connected to it.
struct SimRig {
    LoadedChip loaded;
    std::unique_ptr<SimBoard> board;
    std::unique_ptr<SimEndpoint> endpoint;
    std::unique_ptr<InProcessChannel> channel;
    std::unique_ptr<platform::HidTransport> hid;
    std::unique_ptr<platform::ScsiTransport> scsi;
    std::unique_ptr<CJvDriverRouter> router;

    SimRig(const std::string &chipName, SimKind kind, const SimFaults &faults = SimFaults(), CpuFactory cpu = nullptr,
           const std::string &folder = kDriverDataFolder);
    ~SimRig() { loaded.ctx.BindDriver(nullptr); }
    CJorvInfo &Ctx() { return loaded.ctx; }
    IC_INFO &Chip() { return loaded.chip; }
    RecordingSink &Sink() { return loaded.sink; }
    // Connects the router (0 when a board is open) with the program buffers allocated.
    int Connect();
};

// Intel HEX text of data records (16 bytes a line) for the bytes at the address.
std::string HexText(uint32_t address, const std::vector<uint8_t> &bytes);

} // namespace linktest
