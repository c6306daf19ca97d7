#include "emulink/driver_router.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "chipdb/ic_info.h"
#include "emulink/driver_log.h"
#include "emulink/driver_records.h"

namespace {

constexpr uint32_t kPageBytes = 0x100; // the page-wise external-RAM read
constexpr uint8_t kBusyFromDelayType = 37;

} // namespace

void CJvDriverRouter::Bind(DRIVER_RECORDS *context) {
    usb_.Bind(context);
    CJvDriver::Bind(context);
}

CDriverLog &CJvDriverRouter::Trace() const { return records_->logs[kTraceLog]; }

int CJvDriverRouter::Result(int r) {
    Trace().Printf("return = %d\n", r);
    Trace().Write(kTraceRule);
    return r;
}

int CJvDriverRouter::API_JV4410_Init(bool showMessage) {
    if (usb_.Open()) {
        SelectBoard(kDevUsb);
        return 0;
    }
    // With no board free, a USB board that another session holds is named rather than none found.
    const std::string &usbInUse = usb_.InUse();
    int r = CJvDriver::API_JV4410_Init(showMessage && usbInUse.empty());
    if (r == 0)
        SelectBoard(kDevScsi);
    else if (showMessage && !usbInUse.empty())
        Show(usbInUse);
    return r;
}

void CJvDriverRouter::SelectBoard(BoardKind kind) {
    state._gDevType = kind;
    board_ = kind == kDevUsb    ? static_cast<BoardLink *>(&usb_)
             : kind == kDevScsi ? static_cast<BoardLink *>(this)
                                : static_cast<BoardLink *>(&noBoard_);
}

int CJvDriverRouter::API_JV4410_EnterICEMode() {
    Trace().Write("API_JV4410_EnterICEMode In\n");
    return Result(board_->EnterIceMode());
}

int CJvDriverRouter::API_JV4410_ResetNoBreak() {
    Trace().Write("API_JV4410_ResetNoBreak In\n");
    return Result(board_->ResetNoBreak());
}

int CJvDriverRouter::API_JV4410_SetChipReset() {
    Trace().Write("API_JV4410_SetChipReset In\n");
    return Result(board_->SetChipReset());
}

int CJvDriverRouter::API_JV4410_SetHWBreak() {
    Trace().Write("API_JV4410_SetHWBreak In\n");
    return Result(board_->SetHwBreak());
}

int CJvDriverRouter::API_JV4410_ClearHWBreak() {
    Trace().Write("API_JV4410_ClearHWBreak In\n");
    return Result(board_->ClearHwBreak());
}

int CJvDriverRouter::API_JV4410_ReadPC(uint8_t buffer[kBreakContextBytes]) {
    Trace().Write("API_JV4410_ReadPC In\n");
    int r = board_->ReadPc(buffer);
    Trace().HexDump(buffer, kBreakContextBytes);
    return Result(r);
}

int CJvDriverRouter::API_JV4410_SetBreakReturn(uint16_t address, const uint8_t record[kReturnRecordBytes]) {
    uint8_t block[kBreakContextBytes] = {};
    std::memcpy(block, record, kReturnRecordBytes);
    Trace().Write("API_JV4410_SetBreakReturn In\n");
    Trace().Printf("n_BKaddress = 0x%X\n", address);
    Trace().HexDump(block, sizeof block);
    return Result(board_->SetBreakReturn(address, block));
}

int CJvDriverRouter::API_ICE_SetClrBP(uint16_t address, uint8_t opcode) {
    Trace().Write("API_ICE_SetClrBP In\n");
    Trace().Printf("n_BKaddress = 0x%X\n", address);
    Trace().Printf("opcode = 0x%X\n", opcode);
    int r = board_->SetClearBreakpoint(address, opcode);
    std::this_thread::sleep_for(std::chrono::milliseconds(kBreakPointSettleMs));
    return Result(r);
}

int CJvDriverRouter::API_ICE_SetRetroCode(uint8_t opcode) {
    Trace().Write("API_ICE_SetRetroCode In\n");
    Trace().Printf("opcode = 0x%X\n", opcode);
    return Result(board_->SetRetroCode(opcode));
}

int CJvDriverRouter::API_ICE_ReadIRAM(uint8_t *buffer, uint8_t address, size_t length) {
    Trace().Write("API_ICE_ReadIRAM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    int r = board_->ReadIram(buffer, address, length);
    Trace().HexDump(buffer, length);
    return Result(r);
}

int CJvDriverRouter::API_ICE_WriteIRAM(const uint8_t *data, uint8_t address, size_t length) {
    Trace().Write("API_ICE_WriteIRAM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    Trace().HexDump(data, length);
    Trace().Write(kTraceRule);
    return board_->WriteIram(data, address, length);
}

int CJvDriverRouter::API_ICE_WriteSFR(uint8_t address, uint8_t value) {
    Trace().Write("API_ICE_WriteSFR In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("value = 0x%X\n", value);
    return Result(board_->WriteSfr(address, value));
}

int CJvDriverRouter::API_ICE_ReadXRAM(uint8_t *buffer, uint16_t address, size_t length) {
    Trace().Write("API_ICE_ReadXRAM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    if (address + length > kBlockAddressSpan) return Result(0);
    int r = 1;
    for (size_t done = 0; done < length && r;) {
        uint32_t at = address + static_cast<uint32_t>(done);
        size_t n = std::min<size_t>(length - done, kPageBytes - (at % kPageBytes));
        uint16_t a = static_cast<uint16_t>(at);
        r = board_->ReadXramPage(buffer + done, a, n);
        done += n;
    }
    Trace().HexDump(buffer, length);
    return Result(r);
}

int CJvDriverRouter::API_ICE_WriteXRAM(const uint8_t *data, uint16_t address, size_t length) {
    Trace().Write("API_ICE_WriteXRAM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    Trace().HexDump(data, length);
    return Result(board_->WriteXram(data, address, length));
}

uint8_t CJvDriverRouter::API_ICE_GetICECtrlStatus() {
    Trace().Write("API_ICE_GetICECtrlStatus In\n");
    uint8_t r = board_->ControlStatus();
    return static_cast<uint8_t>(Result(r));
}

uint8_t CJvDriverRouter::API_ICE_GetICEErrCode() {
    Trace().Write("API_ICE_GetICEErrCode In\n");
    uint8_t r = board_->ErrorCode();
    Trace().Printf("return = 0x%X\n", r);
    Trace().Write(kTraceRule);
    return r;
}

int CJvDriverRouter::API_JV4410_ReadAllSFR(uint8_t buffer[kAllSfrBytes]) {
    Trace().Write("API_JV4410_ReadAllSFR In\n");
    int r = board_->ReadAllSfr(buffer);
    Trace().HexDump(buffer, kAllSfrBytes);
    return Result(r);
}

int CJvDriverRouter::API_JV4410_PowerOnReset() { return board_->PowerOnReset(); }

int CJvDriverRouter::API_ICE_ReadE2PROM(uint8_t *buffer, uint16_t address, size_t length) {
    return Result(board_->ReadE2prom(buffer, address, length));
}

int CJvDriverRouter::API_ICE_SetICEType(uint8_t type, uint8_t powerOnWait, bool busyPin, bool iic2, uint8_t lowVdd,
                                        uint8_t delay, uint8_t writeWord, uint8_t byteDelay) {
    const IC_INFO &chip = Chip();
    if (type == kBusyFromDelayType) busyPin = !chip.bDelayMode;
    Trace().Write("API_ICE_SetICEType In\n");
    Trace().Printf("nType = 0x%X\n", type);
    Trace().Printf("waitPowerOn = 0x%X\n", powerOnWait);
    Trace().Printf("UseBusyPin = 0x%X\n", busyPin ? 1 : 0);
    Trace().Printf("bDelayMode = 0x%X\n", delay);
    Trace().Printf("WriteWord = 0x%X\n", writeWord);
    Trace().Printf("ChangeIIC2 = 0x%X\n", iic2 ? 1 : 0);
    Trace().Printf("LowVDDRead = 0x%X\n", lowVdd);
    return Result(board_->SetIceType(
        {type, powerOnWait, busyPin, iic2, lowVdd, delay, writeWord, byteDelay, chip.bDelayMode != 0}));
}

int CJvDriverRouter::API_ICE_UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill) {
    const SETCTRL_PAIR &pair = Chip().setCtrl[0];
    return board_->UnlockProtect(t, eraseAfter, fill,
                                 pair.enable ? std::optional<uint8_t>(static_cast<uint8_t>(pair.value)) : std::nullopt);
}

std::optional<uint8_t> CJvDriverRouter::PairControl(int area, uint8_t delayMode) const {
    if (area != kAreaMain && area != kAreaSecond) return std::nullopt;
    const SETCTRL_PAIR &pair = Chip().setCtrl[area * 2 + (delayMode == 1 ? 0 : 1)];
    if (!pair.enable) return std::nullopt;
    return static_cast<uint8_t>(pair.value);
}

int CJvDriverRouter::API_ICE_ReadCodeAnyLen(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area) {
    Trace().Write("API_ICE_ReadCodeAnyLen In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    const IC_INFO &chip = Chip();
    EnterForArea(chip.unOPT_SADDR >= chip.unFlashSize && address == chip.unOPT_SADDR ? kAreaSecond : area);
    int r = board_->ReadCode(buffer, address, length, t, area, PairControl(area, chip.bDelayMode));
    if (r) Trace().HexDump(buffer, length);
    return Result(r);
}

// The driver's protected bytes at the end of the flash must still read as at the configuration
// read before anything is written outside the second region.
bool CJvDriverRouter::CheckProtectedData(uint32_t address, int area) {
    const IC_INFO &chip = Chip();
    if (chip.memCheckList.empty() || area == kAreaSecond || address >= chip.unFlashSize || m_bSkipRomDataCheck)
        return true;
    if (chip.unFlashSize < kConfigReadBytes) return true;
    const uint32_t base = chip.unFlashSize - kConfigReadBytes;
    uint8_t now[kConfigReadBytes] = {};
    int read = API_ICE_ReadCodeAnyLen(now, base, sizeof now, chip.unICROM_TYPE, kAreaMain);
    bool same = read != 0;
    for (const MEMORY_CHECK &m : chip.memCheckList)
        if (same && m.addr >= base && m.addr < chip.unFlashSize)
            same = now[m.addr - base] == configReadBuffer[m.addr - base];
    if (same) return true;
    Show(records_->MessageText("CheckRomDataFailed"));
    ReportIceError(board_->ErrorCode());
    return false;
}

int CJvDriverRouter::API_ICE_WriteCodeAnyLen(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize,
                                             uint32_t t, int area, uint8_t delayMode) {
    if (!CheckProtectedData(address, area)) return 0;
    Trace().Write("API_ICE_WriteCodeAnyLen In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    Trace().HexDump(data, length);
    EnterForArea(address >= Chip().unFlashSize ? kAreaSecond : area);
    return Result(
        board_->WriteCode(data, address, length, flashSize, t, area, delayMode, PairControl(area, delayMode)));
}

// A writer-mode entry serves the code area it was made for (the second area's entry sets the
// board's NVR): an access to the other area enters writer mode anew, or a chip-ID read after a
// download would read the program's first bytes. Page-select chips switch areas with their page
// select instead.
void CJvDriverRouter::EnterForArea(int area) {
    if (state._gEVMode == eWtriterMode && area != state.lastCodeArea && !Chip().nRomInfoEnable)
        state._gEVMode = eIceMode;
    state.lastCodeArea = area;
}

int CJvDriverRouter::SelectFlashPage(uint8_t delayMode, int region, uint8_t page, bool force) {
    return board_->SelectPage(delayMode, region, page, force);
}

int CJvDriverRouter::API_ICE_ReadE2PROM2XRAM(uint32_t address) {
    Trace().Write("API_ICE_ReadE2PROM2XRAM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    return Result(board_->CopyPageToXram(address));
}

int CJvDriverRouter::API_ICE_WriteXRam2E2ROM(uint32_t address) {
    Trace().Write("API_ICE_WriteXRam2E2ROM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    return Result(board_->CopyXramToPage(address));
}

int CJvDriverRouter::ErasePage(uint8_t page) { return board_->EraseFlashPage(page); }

bool CJvDriverRouter::GetFWVersion(std::string &text) {
    Trace().Write("GetFWVersion(CString &strVer) In\n");
    if (API_JV4410_Init(false) != 0) {
        text = "No Device";
        return false;
    }
    GetFWVersion();
    text = firmwareVersion;
    API_JV4410_StopTarget();
    Trace().Printf("version = %s\n", text.c_str());
    Trace().Write(kTraceRule);
    return true;
}

bool CJvDriverRouter::GetFWVersion() {
    Trace().Write("GetFWVersion() In\n");
    firmwareVersion.clear();
    std::string text;
    if (board_->FirmwareVersion(text)) firmwareVersion = text;
    Trace().Printf("version = %s\n", firmwareVersion.c_str());
    Trace().Write(kTraceRule);
    return true;
}

bool CJvDriverRouter::StartIceMode() {
    if (board_->EntersIceModeWhole()) return board_->StartIceModeAtOnce();
    bool entered = API_JV4410_EnterICEMode();
    if (!entered) Show(records_->MessageText("ICEMsg_EnterICEModeFailed"));
    bool reset = API_JV4410_SetChipReset();
    if (!reset) Show(records_->MessageText("ICEMsg_ChipResetFailed"));
    bool armed = API_JV4410_SetHWBreak();
    if (!armed) Show(records_->MessageText("ICEMsg_SetHardwareBreakFailed"));
    state._gEVMode = eIceMode;
    return entered && reset && armed;
}

void CJvDriverRouter::SetResetAfterWriterEntry(bool on) { board_->ResetChipAfterWriterEntry(on); }
