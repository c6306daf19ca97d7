// CJvDriverRouter: the one object through which the driver reaches the board. It finds a board
// (the USB board first, then the SCSI-class boards), chooses that kind's board link
// (emulink/board_link.h: the USB command set, the SCSI-class command set it is built on, or no
// board) and hands each operation to it, tracing every operation into the driver context's trace
// log (the driver log). Callers ask the link's capability questions (Board()).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "emulink/board_link.h"

#include "emulink/jv_driver.h"
#include "emulink/jv_ice_usb.h"

constexpr int kBreakPointSettleMs = 5; // the wait after a breakpoint change

class CJvDriverRouter : public CJvDriver {
  public:
    CJvDriverRouter(platform::HidTransport &hid, platform::ScsiTransport &scsi) : CJvDriver(scsi), usb_(hid, state) {}

    // Binds the USB set and the driver part to the driver context.
    void Bind(DRIVER_RECORDS *records);

    // Connect: 0 when a board is open, 1 otherwise.
    int API_JV4410_Init(bool showMessage);
    // The board link of a kind, chosen when a board is found (an unknown kind sends nothing).
    void SelectBoard(BoardKind kind);
    // The chosen board's capabilities.
    const BoardLink &Board() const { return *board_; }

    int API_JV4410_EnterICEMode();
    int API_JV4410_ResetNoBreak();
    int API_JV4410_SetChipReset();
    int API_JV4410_SetHWBreak();
    int API_JV4410_ClearHWBreak();
    int API_JV4410_ReadPC(uint8_t buffer[kBreakContextBytes]);
    // Resumes at the address with the return record's registers (the record goes to the board in
    // a zero-filled 64-byte block).
    int API_JV4410_SetBreakReturn(uint16_t address, const uint8_t record[kReturnRecordBytes]);
    int API_ICE_SetClrBP(uint16_t address, uint8_t opcode);
    int API_ICE_SetRetroCode(uint8_t opcode);
    int API_ICE_ReadIRAM(uint8_t *buffer, uint8_t address, size_t length);
    int API_ICE_WriteIRAM(const uint8_t *data, uint8_t address, size_t length);
    // One SFR of the stopped chip, on either board.
    int API_ICE_WriteSFR(uint8_t address, uint8_t value);
    // External RAM up to 64 KB; the read goes page by page (256 bytes).
    int API_ICE_ReadXRAM(uint8_t *buffer, uint16_t address, size_t length);
    int API_ICE_WriteXRAM(const uint8_t *data, uint16_t address, size_t length);
    uint8_t API_ICE_GetICECtrlStatus();
    uint8_t API_ICE_GetICEErrCode();
    int API_JV4410_ReadAllSFR(uint8_t buffer[kAllSfrBytes]);
    int API_JV4410_PowerOnReset();
    int API_ICE_ReadE2PROM(uint8_t *buffer, uint16_t address, size_t length);
    int API_ICE_SetICEType(uint8_t type, uint8_t powerOnWait, bool busyPin, bool iic2, uint8_t lowVdd, uint8_t delay,
                           uint8_t writeWord, uint8_t byteDelay);
    int API_ICE_UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill);
    int API_ICE_ReadCodeAnyLen(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area);
    int API_ICE_WriteCodeAnyLen(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t,
                                int area, uint8_t delayMode);
    int SelectFlashPage(uint8_t delayMode, int region, uint8_t page, bool force);
    // The page copies of page-rewrite chips between the code page of the address and the
    // external-RAM work area (the write erases the page first), on either board.
    int API_ICE_ReadE2PROM2XRAM(uint32_t address);
    int API_ICE_WriteXRam2E2ROM(uint32_t address);
    int ErasePage(uint8_t page);

    // Connects, reads the firmware version ("%x.%x") and disconnects; "No Device" and false when no
    // board answers.
    bool GetFWVersion(std::string &text);
    // Reads the connected board's version into `firmwareVersion` ("" when the read fails).
    bool GetFWVersion();
    bool StartIceMode();
    void SetResetAfterWriterEntry(bool on);

    CJvIceUsb &Usb() { return usb_; }

  private:
    CDriverLog &Trace() const;
    int Result(int r);
    // The control value of the chip's pair for an area and delay mode; none when disabled.
    std::optional<uint8_t> PairControl(int area, uint8_t delayMode) const;
    bool CheckProtectedData(uint32_t address, int area);
    void EnterForArea(int area);

    CJvIceUsb usb_;
    NoBoardLink noBoard_;
    BoardLink *board_ = this; // the SCSI-class board, the kind BOARD_STATE starts with
};
