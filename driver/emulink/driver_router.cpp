#include "emulink/driver_router.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "chipdb/ic_info.h"
#include "context/jorv_info.h"
#include "emulink/driver_log.h"

namespace {

constexpr uint32_t kPageBytes = 0x100; // the page-wise external-RAM read
constexpr uint8_t kBusyFromDelayType = 37;

} // namespace

void CJvDriverRouter::Bind(CJorvInfo *context) {
    usb_.Bind(context);
    CJvDriver::Bind(context);
}

CDriverLog &CJvDriverRouter::Trace() const { return context_->m_Logs[kTraceLog]; }

int CJvDriverRouter::Result(int r) {
    Trace().Printf("return = %d\n", r);
    Trace().Write(kTraceRule);
    return r;
}

int CJvDriverRouter::API_JV4410_Init(bool showMessage) {
    if (usb_.Open()) {
        state._gDevType = kDevUsb;
        return 0;
    }
    // With no board free, a USB board that another session holds is named rather than none found.
    const std::string &usbInUse = usb_.InUse();
    int r = CJvDriver::API_JV4410_Init(showMessage && usbInUse.empty());
    if (r == 0)
        state._gDevType = kDevScsi;
    else if (showMessage && !usbInUse.empty())
        Show(usbInUse);
    return r;
}

#define ROUTE(usbCall, scsiCall) (state._gDevType == kDevUsb ? (usbCall) : state._gDevType == kDevScsi ? (scsiCall) : 0)

int CJvDriverRouter::API_JV4410_EnterICEMode() {
    Trace().Write("API_JV4410_EnterICEMode In\n");
    return Result(ROUTE(usb_.API_JV4410_EnterICEMode(), CJvDriver::API_JV4410_EnterICEMode()));
}

int CJvDriverRouter::API_JV4410_ResetNoBreak() {
    Trace().Write("API_JV4410_ResetNoBreak In\n");
    return Result(ROUTE(usb_.API_JV4410_ResetNoBreak(), CJvDriver::API_JV4410_ResetNoBreak()));
}

int CJvDriverRouter::API_JV4410_SetChipReset() {
    Trace().Write("API_JV4410_SetChipReset In\n");
    return Result(ROUTE(usb_.API_JV4410_SetChipReset(), CJvDriver::API_JV4410_SetChipReset()));
}

int CJvDriverRouter::API_JV4410_SetHWBreak() {
    Trace().Write("API_JV4410_SetHWBreak In\n");
    return Result(ROUTE(usb_.API_JV4410_SetHWBreak(), CJvDriver::API_JV4410_SetHWBreak()));
}

int CJvDriverRouter::API_JV4410_ClearHWBreak() {
    Trace().Write("API_JV4410_ClearHWBreak In\n");
    return Result(ROUTE(usb_.API_JV4410_ClearHWBreak(), CJvDriver::API_JV4410_ClearHWBreak()));
}

int CJvDriverRouter::API_JV4410_ReadPC(uint8_t buffer[kBreakContextBytes]) {
    Trace().Write("API_JV4410_ReadPC In\n");
    int r = ROUTE(usb_.API_JV4410_ReadPC(buffer), CJvDriver::API_JV4410_ReadPC(buffer));
    Trace().HexDump(buffer, kBreakContextBytes);
    return Result(r);
}

int CJvDriverRouter::API_JV4410_SetBreakReturn(uint16_t address, const uint8_t record[kReturnRecordBytes]) {
    uint8_t block[kBreakContextBytes] = {};
    std::memcpy(block, record, kReturnRecordBytes);
    Trace().Write("API_JV4410_SetBreakReturn In\n");
    Trace().Printf("n_BKaddress = 0x%X\n", address);
    Trace().HexDump(block, sizeof block);
    return Result(
        ROUTE(usb_.API_JV4410_SetBreakReturn(address, block), CJvDriver::API_JV4410_SetBreakReturn(address, block)));
}

int CJvDriverRouter::API_ICE_SetClrBP(uint16_t address, uint8_t opcode) {
    Trace().Write("API_ICE_SetClrBP In\n");
    Trace().Printf("n_BKaddress = 0x%X\n", address);
    Trace().Printf("opcode = 0x%X\n", opcode);
    int r = ROUTE(usb_.API_ICE_SetClrBP(address, opcode), CJvDriver::API_ICE_SetClrBP(address, opcode));
    std::this_thread::sleep_for(std::chrono::milliseconds(kBreakPointSettleMs));
    return Result(r);
}

int CJvDriverRouter::API_ICE_SetRetroCode(uint8_t opcode) {
    Trace().Write("API_ICE_SetRetroCode In\n");
    Trace().Printf("opcode = 0x%X\n", opcode);
    return Result(ROUTE(usb_.API_ICE_SetRetroCode(opcode), CJvDriver::API_ICE_SetRetroCode(opcode)));
}

int CJvDriverRouter::API_ICE_ReadIRAM(uint8_t *buffer, uint8_t address, size_t length) {
    Trace().Write("API_ICE_ReadIRAM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    int r = ROUTE(usb_.API_ICE_ReadIRAM(buffer, address, length), CJvDriver::API_ICE_ReadIRAM(buffer, address, length));
    Trace().HexDump(buffer, length);
    return Result(r);
}

int CJvDriverRouter::API_ICE_WriteIRAM(const uint8_t *data, uint8_t address, size_t length) {
    Trace().Write("API_ICE_WriteIRAM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    Trace().HexDump(data, length);
    Trace().Write(kTraceRule);
    return ROUTE(usb_.API_ICE_WriteIRAM(data, address, length), CJvDriver::API_ICE_WriteIRAM(data, address, length));
}

int CJvDriverRouter::API_ICE_WriteSFR(uint8_t address, uint8_t value) {
    Trace().Write("API_ICE_WriteSFR In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("value = 0x%X\n", value);
    return Result(ROUTE(usb_.API_ICE_WriteSFR(address, value), CJV4410ICE_Control::API_ICE_WriteSFR(address, value)));
}

int CJvDriverRouter::API_ICE_ReadXRAM(uint8_t *buffer, uint16_t address, size_t length) {
    Trace().Write("API_ICE_ReadXRAM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    if (address + length > 0x10000) return Result(0);
    int r = 1;
    for (size_t done = 0; done < length && r;) {
        uint32_t at = address + static_cast<uint32_t>(done);
        size_t n = std::min<size_t>(length - done, kPageBytes - (at % kPageBytes));
        uint16_t a = static_cast<uint16_t>(at);
        r = ROUTE(usb_.API_ICE_ReadXRAM(buffer + done, a, n), CJvDriver::ReadXRamBlock(buffer + done, a, n));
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
    return Result(
        ROUTE(usb_.API_ICE_WriteXRAM(data, address, length), CJvDriver::WriteXRamBlock(data, address, length)));
}

uint8_t CJvDriverRouter::API_ICE_GetICECtrlStatus() {
    Trace().Write("API_ICE_GetICECtrlStatus In\n");
    uint8_t r = static_cast<uint8_t>(ROUTE(usb_.API_ICE_GetICECtrlStatus(), CJvDriver::API_ICE_GetICECtrlStatus()));
    return static_cast<uint8_t>(Result(r));
}

uint8_t CJvDriverRouter::API_ICE_GetICEErrCode() {
    Trace().Write("API_ICE_GetICEErrCode In\n");
    uint8_t r = static_cast<uint8_t>(ROUTE(usb_.API_ICE_GetICEErrCode(), CJvDriver::ReadErrorByte()));
    Trace().Printf("return = 0x%X\n", r);
    Trace().Write(kTraceRule);
    return r;
}

int CJvDriverRouter::API_JV4410_ReadAllSFR(uint8_t buffer[kAllSfrBytes]) {
    Trace().Write("API_JV4410_ReadAllSFR In\n");
    int r = ROUTE(usb_.API_JV4410_ReadAllSFR(buffer), CJvDriver::API_JV4410_ReadAllSFR(buffer));
    Trace().HexDump(buffer, kAllSfrBytes);
    return Result(r);
}

int CJvDriverRouter::API_JV4410_PowerOnReset() {
    return ROUTE(usb_.API_JV4410_PowerOnReset(), CJvDriver::API_JV4410_PowerOnReset());
}

int CJvDriverRouter::API_ICE_ReadE2PROM(uint8_t *buffer, uint16_t address, size_t length) {
    return Result(ROUTE(usb_.API_ICE_ReadE2PROM(buffer, address, length),
                        CJvDriver::API_ICE_ReadE2PROM(buffer, address, length)));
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
    uint8_t flags = static_cast<uint8_t>((busyPin ? kIceTypeBusyPin : 0) | (iic2 ? kIceTypeIic2 : 0) |
                                         (lowVdd ? kIceTypeLowVdd : 0) | (chip.bDelayMode ? kIceTypeDelay : 0) |
                                         (writeWord ? kIceTypeWriteWord : 0));
    return Result(
        ROUTE(usb_.API_ICE_SetICEType(type, powerOnWait, flags),
              CJvDriver::API_ICE_SetICEType(type, powerOnWait, busyPin, iic2, lowVdd, delay, writeWord, byteDelay)));
}

int CJvDriverRouter::API_ICE_UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill) {
    if (state._gDevType == kDevUsb) {
        const SETCTRL_PAIR &pair = Chip().setCtrl[0];
        if (!pair.enable) return 0;
        return usb_.API_ICE_UnlockProtect(t, eraseAfter, fill, static_cast<uint8_t>(pair.value));
    }
    if (state._gDevType == kDevScsi) return CJvDriver::API_ICE_UnlockProtect(t, eraseAfter, fill);
    return 0;
}

bool CJvDriverRouter::PairControl(int area, uint8_t delayMode, uint8_t &control) const {
    if (area != kAreaMain && area != kAreaSecond) return false;
    const SETCTRL_PAIR &pair = Chip().setCtrl[area * 2 + (delayMode == 1 ? 0 : 1)];
    if (!pair.enable) return false;
    control = static_cast<uint8_t>(pair.value);
    return true;
}

int CJvDriverRouter::API_ICE_ReadCodeAnyLen(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area) {
    Trace().Write("API_ICE_ReadCodeAnyLen In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    int r = 0;
    const IC_INFO &chip = Chip();
    EnterForArea(chip.unOPT_SADDR >= chip.unFlashSize && address == chip.unOPT_SADDR ? kAreaSecond : area);
    if (state._gDevType == kDevUsb) {
        uint8_t control;
        if (PairControl(area, Chip().bDelayMode, control)) r = usb_.ReadCode(buffer, address, length, t, control, area);
        if (state._gEVMode == eIceMode) state._gEVMode = eWtriterMode;
    } else if (state._gDevType == kDevScsi) {
        r = CJvDriver::API_ICE_ReadCodeAnyLen(buffer, address, length, t, area);
    }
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
    Show(context_->MessageText("CheckRomDataFailed"));
    ReportIceError(state._gDevType == kDevUsb ? usb_.API_ICE_GetICEErrCode() : ReadErrorByte());
    return false;
}

int CJvDriverRouter::API_ICE_WriteCodeAnyLen(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize,
                                             uint32_t t, int area, uint8_t delayMode) {
    if (!CheckProtectedData(address, area)) return 0;
    Trace().Write("API_ICE_WriteCodeAnyLen In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    Trace().Printf("nLen = 0x%zX\n", length);
    Trace().HexDump(data, length);
    int r = 0;
    EnterForArea(address >= Chip().unFlashSize ? kAreaSecond : area);
    if (state._gDevType == kDevUsb) {
        uint8_t control;
        if (PairControl(area, delayMode, control))
            r = usb_.WriteCode(data, address, length, flashSize, t, control, area, delayMode);
        if (state._gEVMode == eIceMode) state._gEVMode = eWtriterMode;
    } else if (state._gDevType == kDevScsi) {
        r = CJvDriver::API_ICE_WriteCodeAnyLen(data, address, length, flashSize, t, area, delayMode);
    }
    return Result(r);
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
    return ROUTE(usb_.SelectFlashPage(delayMode, region, page, force),
                 CJvDriver::SelectFlashPage(delayMode, region, page, force));
}

int CJvDriverRouter::API_ICE_ReadE2PROM2XRAM(uint32_t address) {
    Trace().Write("API_ICE_ReadE2PROM2XRAM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    return Result(ROUTE(usb_.API_ICE_ReadE2PROM2XRAM(address), CJV4410ICE_Control::API_ICE_ReadE2PROM2XRAM(address)));
}

int CJvDriverRouter::API_ICE_WriteXRam2E2ROM(uint32_t address) {
    Trace().Write("API_ICE_WriteXRam2E2ROM In\n");
    Trace().Printf("nAdr = 0x%X\n", address);
    return Result(ROUTE(usb_.API_ICE_WriteXRam2E2ROM(address), CJV4410ICE_Control::API_ICE_WriteXRam2E2ROM(address)));
}

int CJvDriverRouter::ErasePage(uint8_t page) { return ROUTE(usb_.API_ErasePage(page), CJvDriver::ErasePage(page)); }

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
    if (state._gDevType == kDevUsb) {
        uint8_t reply[kDataUnitBytes];
        if (usb_.API_ICE_GetFWVer(reply)) {
            char text[16];
            std::snprintf(text, sizeof text, "%x.%x", reply[1], reply[0]);
            firmwareVersion = text;
        }
    } else if (state._gDevType == kDevScsi) {
        std::string text;
        if (GetFirmwareVersion(text)) firmwareVersion = text;
    }
    Trace().Printf("version = %s\n", firmwareVersion.c_str());
    Trace().Write(kTraceRule);
    return true;
}

bool CJvDriverRouter::StartIceMode() {
    if (state._gDevType == kDevScsi) return CJV4410ICE_Control::StartIceMode();
    if (state._gDevType != kDevUsb) return false;
    bool entered = API_JV4410_EnterICEMode();
    if (!entered) Show(context_->MessageText("ICEMsg_EnterICEModeFailed"));
    bool reset = API_JV4410_SetChipReset();
    if (!reset) Show(context_->MessageText("ICEMsg_ChipResetFailed"));
    bool armed = API_JV4410_SetHWBreak();
    if (!armed) Show(context_->MessageText("ICEMsg_SetHardwareBreakFailed"));
    state._gEVMode = eIceMode;
    return entered && reset && armed;
}

void CJvDriverRouter::SetResetAfterWriterEntry(bool on) {
    if (state._gDevType == kDevUsb)
        usb_.SetResetAfterWriterEntry(on);
    else
        SetResetAfterWriterEntryScsi(on);
}

#undef ROUTE
