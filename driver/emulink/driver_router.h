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
    CJvDriverRouter(platform::HidTransport &hid, platform::ScsiTransport &scsi) : CJvDriver(scsi), usb_(hid) {}

    // Binds the USB set and the driver part to the driver context. The first binding of a router
    // to a context starts the session's board state anew: a new router is a new board link.
    void Bind(DRIVER_RECORDS *records);

    // Connect: 0 when a board is open, 1 otherwise.
    int API_JV4410_Init(bool showMessage);
    // The board link of a kind, chosen when a board is found (an unknown kind sends nothing).
    void SelectBoard(BoardKind kind);
    // The chosen board's capabilities.
    const BoardLink &Board() const { return *board_; }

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
        TraceBefore(command.name, traced, command.end);
        auto r = (board_->*command.op)(args...);
        TraceAfter(traced, command.end, r);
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

    CJvIceUsb &Usb() { return usb_; }

  private:
    CDriverLog &Trace() const;
    int Result(int r);
    // The trace of a command before it is sent and after it is done.
    void TraceBefore(const char *name, const TraceArgs &traced, TraceEnd end);
    void TraceAfter(const TraceArgs &traced, TraceEnd end, int result);
    // The control value of the chip's pair for an area and delay mode; none when disabled.
    std::optional<uint8_t> PairControl(int area, uint8_t delayMode) const;
    bool CheckProtectedData(uint32_t address, int area);
    void EnterForArea(int area);

    CJvIceUsb usb_;
    NoBoardLink noBoard_;
    BoardLink *board_ = this; // the SCSI-class board, the kind BOARD_STATE starts with
};
