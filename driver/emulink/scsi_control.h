// CJV4410ICE_Control: the command set of the SCSI-class board (vendor command blocks of 16 bytes,
// data in 64-byte units) and its board firmware update. It is the base of the driver classes
// (jv_driver.h); with them it is the SCSI-class board's BoardLink, which the router holds
// (driver_router.h) and through which alone the driver reaches the board.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulink/board_constants.h"
#include "emulink/board_link.h"
#include "emulink/board_state.h"
#include "emulink/scsi_devices.h"

struct DRIVER_RECORDS;
class CDriverLog;
struct IC_INFO;

// Byte 0 of a block: commands that send data or none, commands that read data.
constexpr uint8_t kScsiOutBlock = 0xD2;
constexpr uint8_t kScsiInBlock = 0xD3;

enum ScsiOutCommand : uint8_t {
    kScsiFirmwareProgram = 0,
    kScsiEnterWriterMode = 1,
    kScsiEnterIceMode = 2,
    kScsiSetHwBreak = 3,
    kScsiSetBreakReturn = 4,
    kScsiSetChipReset = 5,
    kScsiWriteCode = 6,
    kScsiClearHwBreak = 7,
    kScsiSetClrBp = 8,
    kScsiSetRetroCode = 9,
    kScsiWriteIram = 10,
    kScsiWriteXram = 11,
    kScsiResetNoBreak = 13,
    kScsiSetNvr = 14,
    kScsiSetIceType = 15,
    kScsiBlockErase = 17,
    kScsiE2promToXram = 18,
    kScsiXramToE2prom = 19,
    kScsiWriteSfr = 20,
    kScsiPowerOnReset = 22,
    kScsiSetControl = 23,
    kScsiErasePage = 24,
};

enum ScsiInCommand : uint8_t {
    kScsiFirmwareRead = 0,
    kScsiReadPc = 1, // also the firmware update's board check
    kScsiReadAllSfr = 2,
    kScsiErrorByte = 3,
    kScsiStatus = 4, // also the firmware-version read, with the check value at 7-8
    kScsiReadIram = 5,
    kScsiReadCode = 6,
    kScsiReadXram = 7,
    kScsiReadE2prom = 8,
};

// Byte positions of the block.
constexpr size_t kCdbDirection = 0;
constexpr size_t kCdbSignature = 1;
constexpr size_t kCdbCode = 6;
constexpr size_t kCdbParam1 = 7; // or address high byte
constexpr size_t kCdbParam2 = 8; // or address low byte
constexpr size_t kCdbParam3 = 9; // or unit count high byte
constexpr size_t kCdbUnitsLow = 10;
constexpr size_t kCdbRemainder = 11;
constexpr size_t kCdbExtra = 12;
// ICE-type flags byte: bit 1 is always set on this board.
constexpr uint8_t kScsiIceTypeAlways = 0x02;
// A code read or write moves at most this much per command; longer ones take several.
constexpr size_t kScsiMaxCodeBytes = 0x10000;

using ScsiCdb = std::array<uint8_t, platform::kScsiCdbBytes>;

// A block of the direction and command code with the vendor signature, every other byte 0.
ScsiCdb MakeScsiCdb(uint8_t direction, uint8_t code);
// Whole units that carry a length (the last one padded).
size_t UnitsFor(size_t length);

class CJV4410ICE_Control : public EntryCommands, public BoardLink, protected PageControlCommand {
  public:
    explicit CJV4410ICE_Control(platform::ScsiTransport &transport) : table_(transport) {}
    virtual ~CJV4410ICE_Control() = default;
    CJV4410ICE_Control(const CJV4410ICE_Control &) = delete;
    CJV4410ICE_Control &operator=(const CJV4410ICE_Control &) = delete;

    // While clear, entering writer mode succeeds without any transfer, and so does setting the
    // NVR to the region the board is known to be in: the board stays in writer mode, but an access
    // of the other region must still reach that region.
    void EnableWriterModeEntry(bool on) { writerEntry_ = on; }
    bool WriterModeEntryEnabled() const { return writerEntry_; }

    int EnterWriterMode(uint8_t control);
    int API_ICE_SetNVR(uint8_t value);
    int SetCtrol(uint8_t control);
    int BlockErase(uint32_t count);
    int EntryEnterWriterMode(uint8_t control) override { return EnterWriterMode(control); }
    int EntrySetNvr(uint8_t value) override { return API_ICE_SetNVR(value); }
    int EntryBlockErase(uint32_t count) override { return BlockErase(count); }
    int ReadE2PROMBlock(uint8_t *buffer, uint16_t address, size_t length);
    // "%x.%x" of the board's firmware into `text`; 0 when the read fails or the board does not
    // know the check value (it is then asked to be updated).
    int GetFirmwareVersion(std::string &text);
    // Updates every board named "WriteICE" from the firmware file; 1 when the file was read.
    int UpdateFirmware(const std::string &path);

    // The SCSI-class board's link operations of this command set.
    bool ChecksMinimumFirmware() const final { return true; }
    bool HasOwnFlowSteps() const final { return false; }
    bool PowerCyclesAfterFinalReset() const final { return false; }
    bool EntersIceModeWhole() const final { return true; }
    bool WritesSecondConfigByteAlone() const final { return true; }
    int EnterIceMode() final;
    int ResetNoBreak() final { return SimpleOut(kScsiResetNoBreak); }
    int SetHwBreak() final;
    int ClearHwBreak() final;
    int ReadPc(uint8_t buffer[kBreakContextBytes]) final;
    int SetBreakReturn(uint16_t address, const uint8_t block[kBreakContextBytes]) final;
    int SetClearBreakpoint(uint16_t address, uint8_t opcode) final;
    int SetRetroCode(uint8_t opcode) final;
    int WriteIram(const uint8_t *data, uint8_t address, size_t length) final;
    int ReadIram(uint8_t *buffer, uint8_t address, size_t length) final;
    int WriteXram(const uint8_t *data, uint16_t address, size_t length) final;
    int ReadXramPage(uint8_t *buffer, uint16_t address, size_t length) final;
    int ReadAllSfr(uint8_t buffer[]) final;
    int PowerOnReset() final { return SimpleOut(kScsiPowerOnReset); }
    int EraseFlashPage(uint8_t page) final;
    int SendPageControl(uint8_t control) final { return SetCtrol(control); }
    int CopyPageToXram(uint32_t address) final;
    int CopyXramToPage(uint32_t address) final;
    int WriteSfr(uint8_t address, uint8_t value) final;
    // The board's error byte (kept as the last error), 0xFF when the read fails.
    uint8_t ErrorCode() final;
    uint8_t ControlStatus() final;
    bool FirmwareVersion(std::string &text) final { return GetFirmwareVersion(text) != 0; }
    // Emulator mode, chip reset and the hardware break armed; each failure is shown and the steps
    // run on. True when all three succeed.
    bool StartIceModeAtOnce() final;

  protected:
    int Out(const ScsiCdb &cdb, const uint8_t *data, size_t length);
    int In(const ScsiCdb &cdb, uint8_t *buffer, size_t length);
    int SimpleOut(uint8_t code);
    // The chip reset (out-command 5) under its one log line, wherever the set resets the chip.
    int SetChipResetBase();
    // IRAM, XRAM and E2PROM blocks count units in one byte: longer transfers take several blocks.
    int ShortCountOut(uint8_t code, uint32_t address, bool addressLowOnly, const uint8_t *data, size_t length);
    int ShortCountIn(uint8_t code, uint32_t address, bool addressLowOnly, uint8_t *buffer, size_t length);
    void Show(const std::string &text);
    std::string Text(const std::string &key, const char *english) const;
    CDriverLog &Log() const;
    const IC_INFO &Chip() const;
    // The board state of the driver context's session.
    BOARD_STATE &State() const;
    bool ReadFirmwareImage(platform::ScsiDevice *board, std::vector<uint8_t> &image);

    DRIVER_RECORDS *records_ = nullptr;
    CScsiDeviceTable table_;
    bool writerEntry_ = false;
    // The region the board's NVR was last set to; none while not known (a writer-mode entry's
    // control value may select the region too).
    std::optional<uint8_t> nvr_;
    bool resetAfterWriterEntry_ = false;
    uint8_t lastError_ = 0;
};
