// CJvDriverRouter: the one object through which the driver reaches the board. It holds both
// command sets, the USB board's (CJvIceUsb) and the SCSI-class board's (CJvDriver over
// CJV4410ICE_Control), finds a board (the USB board first, then the SCSI-class boards), and hands
// each operation to the board link (emulink/board_link.h) of the kind found, or to no board,
// tracing every operation into the driver context's trace log (the driver log). The kind found is
// the session's board state (`_gDevType`), which the router keeps in the context's records.
// Callers ask the link's capability questions (Board()).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "emulink/board_link.h"

#include "emulink/jv_driver.h"
#include "emulink/jv_ice_usb.h"

constexpr int kBreakPointSettleMs = 5; // the wait after a breakpoint change

constexpr size_t kConfigReadBytes = 16; // the configuration read buffer: the last 16 bytes of the flash

class CJvDriverRouter {
  public:
    CJvDriverRouter(platform::HidTransport &hid, platform::ScsiTransport &scsi) : scsi_(scsi), usb_(hid) {}
    CJvDriverRouter(const CJvDriverRouter &) = delete;
    CJvDriverRouter &operator=(const CJvDriverRouter &) = delete;

    // Binds both command sets to the driver context. The first binding of a router to a context
    // starts the session's board state anew: a new router is a new board link.
    void Bind(DRIVER_RECORDS *records);

    // Connect: 0 when a board is open, 1 otherwise.
    int API_JV4410_Init(bool showMessage);
    // The board link of a kind, chosen when a board is found (an unknown kind sends nothing).
    void SelectBoard(BoardKind kind);
    // Disconnect: the SCSI-class board's handle is given up and the board goes back to emulator
    // mode (the USB board's collections stay open until the router goes).
    void API_JV4410_StopTarget() { scsi_.API_JV4410_StopTarget(); }
    // The chosen board's capabilities.
    const BoardLink &Board() { return Link(); }

    // The session's board state: the kind of board in use, its mode (`_gEVMode`: the code reads
    // and writes enter writer mode from emulator mode), and the block erase that only the
    // download's erase step lets a writer-mode entry do.
    BoardKind Kind() const { return State()._gDevType; }
    BoardMode Mode() const { return State()._gEVMode; }
    void SetMode(BoardMode mode) { State()._gEVMode = mode; }
    void EraseFlashOnEntry(bool on) { State().blockEraseOnEntry = on; }

    // A board command (emulink/board_link.h) on the chosen board, traced as its row says: "NAME In",
    // the arguments and the bytes sent, the command, the bytes read, the end.
    template <class Op, class Args, class... A> auto Call(const BoardCommand<Op, Args> &command, A... args) {
        TraceArgs traced;
        command.args(traced, args...);
        trace_.Before(command.name, traced, command.end);
        auto r = (Link().*command.op)(args...);
        trace_.After(traced, command.end, r);
        return r;
    }

    // The commands that need more than their trace.
    // Resumes at the address with the return record's registers (the record goes to the board in
    // a zero-filled 64-byte block).
    int API_JV4410_SetBreakReturn(uint16_t address, const uint8_t record[kReturnRecordBytes]);
    // Waits for the breakpoint change to settle before the result.
    int API_ICE_SetClrBP(uint16_t address, uint8_t opcode);
    // External RAM up to 64 KB; the read goes page by page (256 bytes).
    int API_ICE_ReadXRAM(uint8_t *buffer, uint16_t address, size_t length);
    int API_ICE_SetICEType(uint8_t type, uint8_t powerOnWait, bool busyPin, bool iic2, uint8_t lowVdd, uint8_t delay,
                           uint8_t writeWord, uint8_t byteDelay);
    int API_ICE_UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill);
    int API_ICE_ReadCodeAnyLen(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area);
    int API_ICE_WriteCodeAnyLen(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t,
                                int area, uint8_t delayMode);

    // Connects, reads the firmware version ("%x.%x") and disconnects; "No Device" and false when no
    // board answers.
    bool GetFWVersion(std::string &text);
    // Reads the connected board's version into `firmwareVersion` ("" when the read fails).
    bool GetFWVersion();
    bool StartIceMode();
    void SetResetAfterWriterEntry(bool on);

    // The SCSI-class board's own switches, which the USB board does not have: the writer-mode entry
    // (CJV4410ICE_Control::EnableWriterModeEntry), the two-byte configuration write, and its
    // firmware update (1 when the file was read).
    void EnableWriterModeEntry(bool on) { scsi_.EnableWriterModeEntry(on); }
    void EnableWriteSystemConfig2Byte(bool on) { scsi_.EnableWriteSystemConfig2Byte(on); }
    bool IsWriteSystemConfig2Byte() const { return scsi_.IsWriteSystemConfig2Byte(); }
    int UpdateFirmware(const std::string &path) { return scsi_.UpdateFirmware(path); }
    // The SCSI-class command set itself, for its commands outside the board link (the writer-mode
    // entry's commands, the firmware-version read); the board's operations go through Call.
    CJvDriver &Scsi() { return scsi_; }

    uint32_t lastChipId = 0;                         // the last chip ID read (24 bits)
    uint8_t configReadBuffer[kConfigReadBytes] = {}; // the configuration read of the target preparation
    bool m_bSkipRomDataCheck = false;                // the code writes skip the check of the protected bytes
    std::string firmwareVersion;                     // the connected board's version, "%x.%x"

  private:
    // The board link of the kind in use (`_gDevType`); no board for a kind the driver does not know.
    BoardLink &Link();
    BOARD_STATE &State() const;
    const IC_INFO &Chip() const;
    void Show(const std::string &text);
    // The control value of the chip's pair for an area and delay mode; none when disabled.
    std::optional<uint8_t> PairControl(int area, uint8_t delayMode) const;
    bool CheckProtectedData(uint32_t address, int area);
    void EnterForArea(int area);

    CJvDriver scsi_;
    CJvIceUsb usb_;
    NoBoardLink noBoard_;
    CBoardTrace trace_;
    DRIVER_RECORDS *records_ = nullptr;
};
