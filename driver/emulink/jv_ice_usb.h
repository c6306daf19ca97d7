// CJvIceUsb: the command set of the USB board, the USB board's BoardLink. Each operation sends one
// 64-byte "USBC" block on the board's command collection and, per command, a data phase out or in
// on its data collection, then reads the board's error code (CheckResult). The router traces the
// operations; the set traces its writer-mode entry, which no router operation names.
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
#include "emulink/ice_hid_device.h"

struct DRIVER_RECORDS;
struct IC_INFO;

// Command codes (byte 15 of the block).
enum UsbCommand : uint8_t {
    kUsbEnterWriterMode = 0x01,
    kUsbEnterIceMode = 0x02,
    kUsbSetHwBreak = 0x03,
    kUsbSetBreakReturn = 0x04,
    kUsbSetChipReset = 0x05,
    kUsbWriteCode = 0x06,
    kUsbClearHwBreak = 0x07,
    kUsbSetClrBp = 0x08,
    kUsbSetRetroCode = 0x09,
    kUsbWriteIram = 0x0A,
    kUsbWriteXram = 0x0B,
    kUsbResetNoBreak = 0x0D,
    kUsbSetNvr = 0x0E,
    kUsbSetIceType = 0x0F,
    kUsbBlockErase = 0x11,
    kUsbE2promToXram = 0x12, // the page at byte 16
    kUsbXramToE2prom = 0x13, // the page at byte 7
    kUsbWriteSfr = 0x14,     // the address at byte 7, the value at byte 16
    kUsbPowerOnReset = 0x16,
    kUsbSetControl = 0x17,
    kUsbErasePage = 0x18,
    kUsbReadPc = 0x81,
    kUsbReadAllSfr = 0x82,
    kUsbErrorCode = 0x83,
    kUsbStatus = 0x84, // also the firmware-version read, with the check value at 16-17
    kUsbReadIram = 0x85,
    kUsbReadCode = 0x86,
    kUsbReadXram = 0x87,
    kUsbReadE2prom = 0x88,
};

// Byte positions of the block.
constexpr size_t kUsbAddrHigh = 6; // or first parameter
constexpr size_t kUsbAddrLow = 7;  // or parameter
constexpr size_t kUsbUnitsHigh = 9;
constexpr size_t kUsbUnitsLow = 10;
constexpr size_t kUsbRemainder = 11;
constexpr size_t kUsbCode = 15;
constexpr size_t kUsbParam0 = 16;
constexpr size_t kUsbParam1 = 17;
constexpr size_t kUsbParam2 = 18;
constexpr uint8_t kUsbSignature[4] = {0x55, 0x53, 0x42, 0x43}; // "USBC"
// Bits of the ICE-type flags byte.
constexpr uint8_t kIceTypeBusyPin = 0x01, kIceTypeIic2 = 0x02, kIceTypeLowVdd = 0x04, kIceTypeDelay = 0x08,
                  kIceTypeWriteWord = 0x10;
// IRAM, XRAM and E2PROM blocks count units in one byte: longer transfers take several blocks.
constexpr size_t kShortCountBlockBytes = 255 * kDataUnitBytes;
// Block erase: one command per 8 units of 256 bytes.
constexpr uint32_t kBlockEraseStep = 8;
constexpr uint32_t kBlockEraseUnit = 256;
// An area-0 erase page of 255 erases the whole region.
constexpr uint8_t kErasePageAll = 255;
constexpr uint8_t kErasePageFill = 0xFF;
// Page numbers SelectFlashPage sends: read, write, page erase, whole-region erase.
enum FlashPageOp : uint8_t { kPageRead = 0, kPageWrite = 1, kPageErase = 2, kPageEraseAll = 3 };
constexpr uint8_t kPageRegionStep = 16;
// Chips that unlock by erasing pages instead of the zero-write sequence.
constexpr uint32_t kUnlockByPageErase = 0x3742;

using UsbBlock = std::array<uint8_t, kUsbBlockBytes>;

// The writer-mode entry of the USB board's code read and write for ICROM type t, area and control
// value c.
std::vector<EntryStep> UsbReadEntry(uint32_t t, int area, uint8_t c);
std::vector<EntryStep> UsbWriteEntry(uint32_t t, int area, uint8_t c);
// The flash size the unlock sequence clears for an ICROM type (0: the chip's own).
uint32_t UsbUnlockSize(uint32_t t);

class CJvIceUsb final : public BoardLink, public EntryCommands, public PageControlCommand {
  public:
    explicit CJvIceUsb(platform::HidTransport &transport) : hid_(transport) {}
    // The driver context: its message table, its chip record and its trace log (the driver log).
    void Bind(DRIVER_RECORDS *records);
    // Opens the board's two collections; the result is kept.
    bool Open();
    bool IsOpen() const { return connected_; }
    // "board in use: PATH" when the last Open met a board that another session holds.
    const std::string &InUse() const { return hid_.InUse(); }

    bool ChecksMinimumFirmware() const override { return false; }
    bool HasOwnFlowSteps() const override { return true; }
    bool PowerCyclesAfterFinalReset() const override { return true; }
    bool EntersIceModeWhole() const override { return false; }
    bool WritesSecondConfigByteAlone() const override { return false; }

    int EnterIceMode() override { return Simple(kUsbEnterIceMode, ::API_JV4410_EnterICEMode.name); }
    int ResetNoBreak() override { return Simple(kUsbResetNoBreak, ::API_JV4410_ResetNoBreak.name); }
    int SetChipReset() override { return Simple(kUsbSetChipReset, ::API_JV4410_SetChipReset.name); }
    int SetHwBreak() override { return Simple(kUsbSetHwBreak, ::API_JV4410_SetHWBreak.name); }
    int ClearHwBreak() override { return Simple(kUsbClearHwBreak, ::API_JV4410_ClearHWBreak.name); }
    int ReadPc(uint8_t buffer[kBreakContextBytes]) override;
    int SetBreakReturn(uint16_t address, const uint8_t block[kBreakContextBytes]) override;
    int SetClearBreakpoint(uint16_t address, uint8_t opcode) override;
    int SetRetroCode(uint8_t opcode) override;
    int ReadIram(uint8_t *buffer, uint8_t address, size_t length) override;
    int WriteIram(const uint8_t *data, uint8_t address, size_t length) override;
    int WriteSfr(uint8_t address, uint8_t value) override;
    int ReadXramPage(uint8_t *buffer, uint16_t address, size_t length) override;
    int WriteXram(const uint8_t *data, uint16_t address, size_t length) override;
    // The control status and the error code: byte 0 of the reply, 0xFF when the read fails.
    uint8_t ControlStatus() override;
    uint8_t ErrorCode() override;
    int ReadAllSfr(uint8_t buffer[kAllSfrBytes]) override;
    int PowerOnReset() override { return Simple(kUsbPowerOnReset, "API_JV4410_PowerOnReset"); }
    int ReadE2prom(uint8_t *buffer, uint16_t address, size_t length) override;
    int SetIceType(const ICE_TYPE_REQUEST &request) override;
    int UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill, std::optional<uint8_t> control) override;
    // Code read and write of any length with the writer-mode entry (t the ICROM type, area 0 or 1,
    // the control value of the chip's pair); a code access from emulator mode leaves the board in
    // writer mode.
    int ReadCode(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area,
                 std::optional<uint8_t> control) override;
    int WriteCode(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t, int area,
                  uint8_t delayMode, std::optional<uint8_t> control) override;
    int SelectPage(uint8_t delayMode, int region, uint8_t page, bool force) override;
    // The page copies of page-rewrite chips: the code page of the address into the external-RAM
    // work area, and the work area into that page (the board erases the page first).
    int CopyPageToXram(uint32_t address) override;
    int CopyXramToPage(uint32_t address) override;
    int EraseFlashPage(uint8_t page) override;
    // "%x.%x" of the 64-byte firmware-version reply (bytes 1 major, 0 minor).
    bool FirmwareVersion(std::string &text) override;
    bool StartIceModeAtOnce() override { return false; } // the router's three traced steps
    void ResetChipAfterWriterEntry(bool on) override { resetAfterWriterEntry_ = on; }

    int API_JV4410_EnterWriterMode(uint8_t control);
    int API_ICE_SetNVR(uint8_t value);
    int API_BlcokErase(uint32_t count);
    int API_SetCtrol(uint8_t control);
    int EntryEnterWriterMode(uint8_t control) override { return API_JV4410_EnterWriterMode(control); }
    int EntrySetNvr(uint8_t value) override { return API_ICE_SetNVR(value); }
    int EntryBlockErase(uint32_t count) override { return API_BlcokErase(count); }
    int SendPageControl(uint8_t control) override { return API_SetCtrol(control); }

  private:
    int Simple(UsbCommand code, const char *name);
    int CheckResult(int r, const char *name);
    int Transfer(const UsbBlock &block, const uint8_t *out, size_t outLength, uint8_t *in, size_t inLength);
    uint8_t ReadStatusByte(UsbCommand code, int &result);
    int ReadCodeEntered(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, uint8_t c, int area);
    int WriteCodeEntered(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t,
                         uint8_t c, int area, uint8_t d);
    void AfterCodeAccess();
    int ReadCodeBlock(uint8_t *buffer, uint16_t address, size_t length);
    int WriteCodeBlock(const uint8_t *data, uint16_t address, uint8_t regionBits, size_t length);
    // IRAM, XRAM and E2PROM transfers, split into blocks that one count byte can carry.
    int ShortCountTransfer(UsbCommand code, const char *name, uint32_t address, uint8_t *inData, const uint8_t *outData,
                           size_t length, bool padOut);
    void Show(const std::string &text);
    const IC_INFO &Chip() const;
    // The board state of the driver context's session.
    BOARD_STATE &State() const;

    CIceHidDevice hid_;
    CBoardTrace trace_; // the writer-mode entry's
    DRIVER_RECORDS *records_ = nullptr;
    bool connected_ = false;
    bool resetAfterWriterEntry_ = false;
    std::optional<uint8_t> lastPageControl_; // the page select's last control value
    bool errorBoxShown_ = false;             // at most one error box while the driver is loaded
};

// A block with "USBC" and the command code, every other byte 0.
UsbBlock MakeUsbBlock(UsbCommand code);
