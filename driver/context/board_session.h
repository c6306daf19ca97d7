// CBoardSession: the board as the settings dialogs and their engineering pages reach it, through
// the driver context's session with it (the router chosen when the board was found). Each
// operation takes the chip record's facts (ROM type, write mode) itself, so that the dialogs hold
// neither the router nor a board header. Every operation fails (false, or nothing done) when the
// driver has no board.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "emulink/board_constants.h"
#include "emulink/board_state.h"

class CJorvInfo;
class CJvDriverRouter;

class CBoardSession {
  public:
    explicit CBoardSession(CJorvInfo &context) : context_(context) {}

    // Whether the driver has a board link at all.
    bool Present() const;

    // The board's firmware: "%x.%x" of the board found (connected and disconnected again), and the
    // update of every board from a firmware file (true when the file was read).
    bool FirmwareVersion(std::string &text);
    bool UpdateFirmware(const std::string &file);

    // Opens the board (a missing board is shown); true when one is open.
    bool Connect();
    void Stop();
    // The end of an engineering action: emulator mode, a reset without break, the stop. False when
    // the board did not carry out the mode change or the reset (a board lost there): the action
    // then did not end as it should.
    bool End();
    // The board's mode as the driver last left it.
    bool InWriterMode() const;
    bool InEmulatorMode() const;
    // The next code access enters writer mode anew (the driver's mode goes back to emulator mode).
    void LeaveWriterMode();
    void EnableWriterModeEntry(bool on);
    // The ICE type of the chip record, with this byte delay.
    void SetChipIceType(uint8_t byteDelay);

    // Emulator control.
    bool EnterIceMode();
    bool SetChipReset();
    bool SetHwBreak();
    bool ClearHwBreak();
    bool ResetNoBreak();
    bool ReadPc(uint8_t context[kBreakContextBytes]);
    bool SetBreakReturn(uint16_t address, const uint8_t record[kReturnRecordBytes]);
    bool SetClearBreakpoint(uint16_t address, uint8_t opcode);
    bool SetRetroCode(uint8_t opcode);

    // Memories, with the chip's ROM type and write mode. `flashSize` is the size the board's write
    // entry takes. The unchecked writes skip the check of the driver's protected bytes (the ICE
    // test page's own writes); the check is on again afterwards whatever the outcome.
    bool ReadCode(uint8_t *buffer, uint32_t address, size_t length, int area);
    bool WriteCode(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, int area);
    bool WriteCodeUnchecked(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, int area);
    bool ReadIram(uint8_t *buffer, uint8_t address, size_t length);
    bool WriteIram(const uint8_t *data, uint8_t address, size_t length);
    bool ReadXram(uint8_t *buffer, uint16_t address, size_t length);
    bool WriteXramUnchecked(const uint8_t *data, uint16_t address, size_t length);
    bool ReadE2prom(uint8_t *buffer, uint16_t address, size_t length);
    // A page-select chip's erase in a region (kAreaMain, kAreaSecond): every page, or one page.
    void EraseAllPages(int region);
    void ErasePage(int region, uint8_t page);

  private:
    CJvDriverRouter *Router() const;

    CJorvInfo &context_;
};
