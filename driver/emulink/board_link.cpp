// The board links: each operation of BoardLink on the USB board's and on the SCSI-class board's
// command set, and the one runner of writer-mode entries.
#include "emulink/board_link.h"

#include <cstdio>

#include "emulink/jv_driver.h"
#include "emulink/jv_ice_usb.h"

bool RunEntrySteps(EntryCommands &board, const BOARD_STATE &state, const std::vector<EntryStep> &steps,
                   uint32_t flashSize) {
    for (const EntryStep &s : steps) {
        if (s.kind == EntryStep::BlockErase && !state.blockEraseOnEntry) continue;
        int ok = s.kind == EntryStep::Ewm   ? board.EntryEnterWriterMode(s.value)
                 : s.kind == EntryStep::Nvr ? board.EntrySetNvr(s.value)
                                            : board.EntryBlockErase(flashSize / kBlockEraseUnit);
        if (!ok) return false;
    }
    return true;
}

// The USB board.

int UsbBoardLink::EnterIceMode() { return usb_.API_JV4410_EnterICEMode(); }
int UsbBoardLink::ResetNoBreak() { return usb_.API_JV4410_ResetNoBreak(); }
int UsbBoardLink::SetChipReset() { return usb_.API_JV4410_SetChipReset(); }
int UsbBoardLink::SetHwBreak() { return usb_.API_JV4410_SetHWBreak(); }
int UsbBoardLink::ClearHwBreak() { return usb_.API_JV4410_ClearHWBreak(); }
int UsbBoardLink::ReadPc(uint8_t buffer[kBreakContextBytes]) { return usb_.API_JV4410_ReadPC(buffer); }
int UsbBoardLink::SetBreakReturn(uint16_t address, const uint8_t block[kBreakContextBytes]) {
    return usb_.API_JV4410_SetBreakReturn(address, block);
}
int UsbBoardLink::SetClearBreakpoint(uint16_t address, uint8_t opcode) {
    return usb_.API_ICE_SetClrBP(address, opcode);
}
int UsbBoardLink::SetRetroCode(uint8_t opcode) { return usb_.API_ICE_SetRetroCode(opcode); }
int UsbBoardLink::ReadIram(uint8_t *buffer, uint8_t address, size_t length) {
    return usb_.API_ICE_ReadIRAM(buffer, address, length);
}
int UsbBoardLink::WriteIram(const uint8_t *data, uint8_t address, size_t length) {
    return usb_.API_ICE_WriteIRAM(data, address, length);
}
int UsbBoardLink::WriteSfr(uint8_t address, uint8_t value) { return usb_.API_ICE_WriteSFR(address, value); }
int UsbBoardLink::ReadXramPage(uint8_t *buffer, uint16_t address, size_t length) {
    return usb_.API_ICE_ReadXRAM(buffer, address, length);
}
int UsbBoardLink::WriteXram(const uint8_t *data, uint16_t address, size_t length) {
    return usb_.API_ICE_WriteXRAM(data, address, length);
}
uint8_t UsbBoardLink::ControlStatus() { return usb_.API_ICE_GetICECtrlStatus(); }
uint8_t UsbBoardLink::ErrorCode() { return usb_.API_ICE_GetICEErrCode(); }
int UsbBoardLink::ReadAllSfr(uint8_t *buffer) { return usb_.API_JV4410_ReadAllSFR(buffer); }
int UsbBoardLink::PowerOnReset() { return usb_.API_JV4410_PowerOnReset(); }
int UsbBoardLink::ReadE2prom(uint8_t *buffer, uint16_t address, size_t length) {
    return usb_.API_ICE_ReadE2PROM(buffer, address, length);
}

int UsbBoardLink::SetIceType(const ICE_TYPE_REQUEST &q) {
    uint8_t flags = static_cast<uint8_t>((q.busyPin ? kIceTypeBusyPin : 0) | (q.iic2 ? kIceTypeIic2 : 0) |
                                         (q.lowVdd ? kIceTypeLowVdd : 0) | (q.chipDelayMode ? kIceTypeDelay : 0) |
                                         (q.writeWord ? kIceTypeWriteWord : 0));
    return usb_.API_ICE_SetICEType(q.type, q.powerOnWait, flags);
}

int UsbBoardLink::UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill, std::optional<uint8_t> control) {
    if (!control) return 0;
    return usb_.API_ICE_UnlockProtect(t, eraseAfter, fill, *control);
}

void UsbBoardLink::AfterCodeAccess() {
    if (state_._gEVMode == eIceMode) state_._gEVMode = eWtriterMode;
}

int UsbBoardLink::ReadCode(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area,
                           std::optional<uint8_t> control) {
    int r = control ? usb_.ReadCode(buffer, address, length, t, *control, area) : 0;
    AfterCodeAccess();
    return r;
}

int UsbBoardLink::WriteCode(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t,
                            int area, uint8_t delayMode, std::optional<uint8_t> control) {
    int r = control ? usb_.WriteCode(data, address, length, flashSize, t, *control, area, delayMode) : 0;
    AfterCodeAccess();
    return r;
}

int UsbBoardLink::SelectFlashPage(uint8_t delayMode, int region, uint8_t page, bool force) {
    return usb_.SelectFlashPage(delayMode, region, page, force);
}
int UsbBoardLink::CopyPageToXram(uint32_t address) { return usb_.API_ICE_ReadE2PROM2XRAM(address); }
int UsbBoardLink::CopyXramToPage(uint32_t address) { return usb_.API_ICE_WriteXRam2E2ROM(address); }
int UsbBoardLink::ErasePage(uint8_t page) { return usb_.API_ErasePage(page); }

bool UsbBoardLink::FirmwareVersion(std::string &text) {
    uint8_t reply[kDataUnitBytes];
    if (!usb_.API_ICE_GetFWVer(reply)) return false;
    char line[16];
    std::snprintf(line, sizeof line, "%x.%x", reply[1], reply[0]);
    text = line;
    return true;
}

void UsbBoardLink::SetResetAfterWriterEntry(bool on) { usb_.SetResetAfterWriterEntry(on); }

// The SCSI-class board.

int ScsiBoardLink::EnterIceMode() { return scsi_.API_JV4410_EnterICEMode(); }
int ScsiBoardLink::ResetNoBreak() { return scsi_.API_JV4410_ResetNoBreak(); }
int ScsiBoardLink::SetChipReset() { return scsi_.API_JV4410_SetChipReset(); }
int ScsiBoardLink::SetHwBreak() { return scsi_.API_JV4410_SetHWBreak(); }
int ScsiBoardLink::ClearHwBreak() { return scsi_.API_JV4410_ClearHWBreak(); }
int ScsiBoardLink::ReadPc(uint8_t buffer[kBreakContextBytes]) { return scsi_.API_JV4410_ReadPC(buffer); }
int ScsiBoardLink::SetBreakReturn(uint16_t address, const uint8_t block[kBreakContextBytes]) {
    return scsi_.API_JV4410_SetBreakReturn(address, block);
}
int ScsiBoardLink::SetClearBreakpoint(uint16_t address, uint8_t opcode) {
    return scsi_.API_ICE_SetClrBP(address, opcode);
}
int ScsiBoardLink::SetRetroCode(uint8_t opcode) { return scsi_.API_ICE_SetRetroCode(opcode); }
int ScsiBoardLink::ReadIram(uint8_t *buffer, uint8_t address, size_t length) {
    return scsi_.API_ICE_ReadIRAM(buffer, address, length);
}
int ScsiBoardLink::WriteIram(const uint8_t *data, uint8_t address, size_t length) {
    return scsi_.API_ICE_WriteIRAM(data, address, length);
}
int ScsiBoardLink::WriteSfr(uint8_t address, uint8_t value) { return scsi_.API_ICE_WriteSFR(address, value); }
int ScsiBoardLink::ReadXramPage(uint8_t *buffer, uint16_t address, size_t length) {
    return scsi_.ReadXRamBlock(buffer, address, length);
}
int ScsiBoardLink::WriteXram(const uint8_t *data, uint16_t address, size_t length) {
    return scsi_.WriteXRamBlock(data, address, length);
}
uint8_t ScsiBoardLink::ControlStatus() { return scsi_.API_ICE_GetICECtrlStatus(); }
uint8_t ScsiBoardLink::ErrorCode() { return scsi_.ReadErrorByte(); }
int ScsiBoardLink::ReadAllSfr(uint8_t *buffer) { return scsi_.API_JV4410_ReadAllSFR(buffer); }
int ScsiBoardLink::PowerOnReset() { return scsi_.API_JV4410_PowerOnReset(); }
int ScsiBoardLink::ReadE2prom(uint8_t *buffer, uint16_t address, size_t length) {
    return scsi_.API_ICE_ReadE2PROM(buffer, address, length);
}

int ScsiBoardLink::SetIceType(const ICE_TYPE_REQUEST &q) {
    return scsi_.API_ICE_SetICEType(q.type, q.powerOnWait, q.busyPin, q.iic2, q.lowVdd, q.delay, q.writeWord,
                                    q.byteDelay);
}

int ScsiBoardLink::UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill, std::optional<uint8_t>) {
    return scsi_.API_ICE_UnlockProtect(t, eraseAfter, fill);
}

int ScsiBoardLink::ReadCode(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area,
                            std::optional<uint8_t>) {
    return scsi_.API_ICE_ReadCodeAnyLen(buffer, address, length, t, area);
}

int ScsiBoardLink::WriteCode(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t,
                             int area, uint8_t delayMode, std::optional<uint8_t>) {
    return scsi_.API_ICE_WriteCodeAnyLen(data, address, length, flashSize, t, area, delayMode);
}

int ScsiBoardLink::SelectFlashPage(uint8_t delayMode, int region, uint8_t page, bool force) {
    return scsi_.SelectFlashPage(delayMode, region, page, force);
}
int ScsiBoardLink::CopyPageToXram(uint32_t address) { return scsi_.API_ICE_ReadE2PROM2XRAM(address); }
int ScsiBoardLink::CopyXramToPage(uint32_t address) { return scsi_.API_ICE_WriteXRam2E2ROM(address); }
int ScsiBoardLink::ErasePage(uint8_t page) { return scsi_.ErasePage(page); }
bool ScsiBoardLink::FirmwareVersion(std::string &text) { return scsi_.GetFirmwareVersion(text) != 0; }
bool ScsiBoardLink::StartIceMode() { return scsi_.StartIceMode(); }
void ScsiBoardLink::SetResetAfterWriterEntry(bool on) { scsi_.SetResetAfterWriterEntryScsi(on); }
