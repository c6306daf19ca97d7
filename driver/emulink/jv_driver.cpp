#include "emulink/jv_driver.h"

#include <algorithm>
#include <cstring>

#include "chipdb/ic_info.h"
#include "emulink/driver_log.h"
#include "emulink/driver_records.h"

namespace {

bool OneOf(uint32_t t, std::initializer_list<uint32_t> set) {
    return std::find(set.begin(), set.end(), t) != set.end();
}

// The ICROM type whose code read ends by returning the board to emulator mode.
constexpr uint32_t kIcromTypeIceAfterRead = 1;

// ICROM types whose busy time-out, on a chip that reads at low VDD, asks for the 3 V operating
// voltage.
bool IsLowVddIcromType(uint32_t t) { return OneOf(t, {13, 14}); }

} // namespace

std::vector<EntryStep> ScsiReadEntry(uint32_t t, int area, uint8_t delayMode, const SETCTRL_PAIR pairs[]) {
    if (area == kAreaSecond) {
        if (delayMode == 1) return {Nvr(1), pairs[2].enable ? Ewm(pairs[2].value) : Ewm(0x18)};
        if (pairs[3].enable) return {Nvr(1), Ewm(pairs[3].value)};
        if (t == 0) return {Ewm(0x00), Nvr(1)};
        if (t == 1) return {Ewm(0x10), Nvr(1)};
        if (t == 2) return {Ewm(0x00), Ewm(0x50)};
        if (OneOf(t, {3, 4, 13, 14, 15})) return {Nvr(1), Ewm(0x10)};
        if (t == 6) return {Ewm(0x18)};
        if (OneOf(t, {10, 12, 16, 18, 23, 24})) return {Nvr(1), Ewm(0x38)};
        return {};
    }
    if (delayMode == 1) return {pairs[0].enable ? Ewm(pairs[0].value) : Ewm(0x08)};
    if (pairs[1].enable) return {Ewm(pairs[1].value)};
    std::vector<EntryStep> steps;
    if (t != 2) steps.push_back(Nvr(0));
    if (OneOf(t, {0, 1, 3, 4, 13, 14, 15})) steps.push_back(Ewm(0x00));
    if (t == 2) steps.insert(steps.end(), {Ewm(0x00), Ewm(0x40)});
    if (t == 6) steps.push_back(Ewm(0x08));
    if (OneOf(t, {10, 12, 16, 18, 23, 24})) steps.push_back(Ewm(0x28));
    return steps;
}

std::vector<EntryStep> ScsiWriteEntry(uint32_t t, int area, uint8_t delayMode, const SETCTRL_PAIR pairs[]) {
    if (area == kAreaSecond) {
        if (delayMode == 1) return {Nvr(1), pairs[2].enable ? Ewm(pairs[2].value) : Ewm(0x18)};
        if (pairs[3].enable) return {Nvr(1), Ewm(pairs[3].value)};
        if (OneOf(t, {0, 3, 4, 13, 14, 15})) return {Nvr(1), Ewm(0x10)};
        if (t == 1) return {Nvr(1), Ewm(0x1A), Be()};
        if (t == 2) return {Ewm(0x70), Ewm(0x0A)};
        if (t == 6) return {Ewm(0x18)};
        if (OneOf(t, {10, 12, 16, 18, 23, 24, 29, 32})) return {Nvr(1), Ewm(0x38)};
        return {};
    }
    if (delayMode == 1) return {pairs[0].enable ? Ewm(pairs[0].value) : Ewm(0x08)};
    std::vector<EntryStep> steps;
    if (t != 2) steps.push_back(Nvr(0));
    if (pairs[1].enable) {
        steps.push_back(Ewm(pairs[1].value));
    } else if (OneOf(t, {0, 3, 4, 13, 14, 15})) {
        steps.push_back(Ewm(0x00));
    } else if (t == 1) {
        steps.insert(steps.end(), {Ewm(0x0A), Be()});
    } else if (t == 2) {
        steps.insert(steps.end(), {Ewm(0x60), Ewm(0x0A)});
    } else if (t == 6) {
        steps.push_back(Ewm(0x08));
    } else if (OneOf(t, {10, 12, 16, 18, 23, 24, 29, 32})) {
        steps.push_back(Ewm(0x28));
    }
    return steps;
}

int CJvDriverBase::SetIceTypeBase(uint8_t type, uint8_t powerOnWait, bool busyPin, bool iic2, uint8_t lowVdd,
                                  uint8_t delay, uint8_t writeWord, uint8_t byteDelay) {
    Log().Write("BOOL CJvDriverBase::API_ICE_SetICEType()\n");
    iceType_.type = type;
    iceType_.powerOnWait = powerOnWait;
    if (powerOnWait > 0) iceType_.lastPositiveWait = powerOnWait;
    iceType_.busyPin = busyPin;
    iceType_.iic2 = iic2;
    iceType_.lowVdd = lowVdd;
    iceType_.delay = delay;
    iceType_.writeWord = writeWord;
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiSetIceType);
    cdb[kCdbParam1] = type;
    cdb[kCdbParam2] = powerOnWait;
    cdb[kCdbParam3] =
        static_cast<uint8_t>((busyPin ? kIceTypeBusyPin : 0) | kScsiIceTypeAlways | (lowVdd ? kIceTypeLowVdd : 0) |
                             (delay ? kIceTypeDelay : 0) | (writeWord ? kIceTypeWriteWord : 0));
    cdb[kCdbExtra] = byteDelay;
    return Out(cdb, nullptr, 0);
}

int CJvDriverBase::ReadCodeBlocks(uint8_t *buffer, uint32_t address, size_t length, bool secondRegion) {
    for (size_t done = 0; done < length; done += kScsiMaxCodeBytes) {
        size_t n = std::min(length - done, kScsiMaxCodeBytes);
        ScsiCdb cdb = MakeScsiCdb(kScsiInBlock, kScsiReadCode);
        uint32_t at = address + static_cast<uint32_t>(done);
        cdb[kCdbParam1] = static_cast<uint8_t>(at >> 8);
        cdb[kCdbParam2] = static_cast<uint8_t>(at);
        cdb[kCdbParam3] = static_cast<uint8_t>((n >> kUnitShift) >> 8);
        cdb[kCdbUnitsLow] = static_cast<uint8_t>(n >> kUnitShift);
        cdb[kCdbRemainder] = static_cast<uint8_t>(n & kUnitMask);
        // The second region answers the repeated command.
        if (secondRegion && !In(cdb, buffer + done, n)) return 0;
        if (!In(cdb, buffer + done, n)) return 0;
    }
    return 1;
}

int CJvDriverBase::WriteCodeBlocks(const uint8_t *data, uint32_t address, size_t length, bool secondRegion) {
    const uint8_t regionBits = secondRegion ? static_cast<uint8_t>(Chip().unWRITE_ID_OR_VALUE) : 0;
    for (size_t done = 0; done < length; done += kScsiMaxCodeBytes) {
        size_t n = std::min(length - done, kScsiMaxCodeBytes);
        ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiWriteCode);
        uint32_t at = address + static_cast<uint32_t>(done);
        cdb[kCdbParam1] = static_cast<uint8_t>((at >> 8) | regionBits);
        cdb[kCdbParam2] = static_cast<uint8_t>(at);
        cdb[kCdbParam3] = static_cast<uint8_t>((n >> kUnitShift) >> 8);
        cdb[kCdbUnitsLow] = static_cast<uint8_t>(n >> kUnitShift);
        cdb[kCdbRemainder] = static_cast<uint8_t>(n & kUnitMask);
        if (!Out(cdb, data + done, n)) return 0;
    }
    return 1;
}

int CJvDriverBase::UnlockProtectBase(uint32_t t, bool eraseAfter, uint8_t fill) {
    Log().Write("BOOL CJvDriverBase::API_ICE_UnlockProtect()\n");
    const IC_INFO &chip = Chip();
    if (UnlockByErasingPages(*this, chip)) return 0;
    uint32_t size = chip.unFlashSize;
    if (OneOf(t, {3, 4, 15, 16, 18, 23, 24, 32})) size = 0x4000;
    if (OneOf(t, {10, 12, 13, 29})) size = 0x2000;
    if (OneOf(t, {14, 30})) size = 0x8000;
    uint8_t control;
    if (OneOf(t, {3, 4, 13, 14, 15})) {
        control = 0x00;
    } else if (OneOf(t, {10, 12, 16, 18, 23, 24, 29, 32})) {
        control = 0x28;
    } else if (chip.setCtrl[0].enable) {
        control = static_cast<uint8_t>(chip.setCtrl[0].value);
    } else {
        Show("UP Not supported this device type!!");
        return 0;
    }
    if (!EnterWriterMode(control)) return 0;
    std::vector<uint8_t> zeros(4 * kDataUnitBytes, 0), back(zeros.size());
    int ok = WriteCodeBlocks(zeros.data(), 0, zeros.size(), false);
    Log().Write("Show Write buffer.");
    Log().HexDump(zeros.data(), zeros.size());
    ok &= ReadCodeBlocks(back.data(), 0, back.size(), false);
    Log().Write("Show Read buffer.");
    Log().HexDump(back.data(), back.size());
    Log().Write("Write System Config Only 1 byte\n");
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiWriteCode);
    cdb[kCdbParam1] = static_cast<uint8_t>((size >> 8) - 1);
    cdb[kCdbParam2] = chip.bWriteWord ? 0xFE : 0xFF;
    cdb[kCdbRemainder] = chip.bWriteWord ? 2 : 1;
    uint8_t unit[kDataUnitBytes] = {};
    ok &= Out(cdb, unit, sizeof unit);
    Log().Write("Software Rest Power On\n");
    SetChipResetBase();
    if (eraseAfter) {
        std::vector<uint8_t> filled(size, fill);
        filled.back() = 0;
        ok &= WriteCodeBlocks(filled.data(), 0, filled.size(), false);
    }
    Log().Write("BOOL CJvDriverBase::API_ICE_UnlockProtect() Exit\n");
    return ok ? 1 : 0;
}

int CJvDriver::API_JV4410_Init(bool showMessage) {
    Log().Write("CJvDriver::API_JV4410_Init()\n");
    int found = table_.ScsiFindDevices(Chip().szICE_NAME);
    State().g_hDev = found > 0 ? table_.ScsiGetHandle(found - 1) : nullptr;
    int result = 1;
    if (found > 0 && State().g_hDev) {
        State().breakState = 0;
        records_->work.runState = 0;
        connected = true;
        result = 0;
    } else if (showMessage) {
        Show(table_.InUse().empty() ? records_->MessageText("CantFindDevice") : table_.InUse());
    }
    Log().Write("CJvDriver::API_JV4410_Init() exit\n");
    return result;
}

void CJvDriver::API_JV4410_StopTarget() {
    Log().Write("CJvDriver::API_JV4410_StopTarget()\n");
    State().g_hDev = nullptr;
    records_->work.runState = 0;
    State()._gEVMode = eIceMode;
    connected = false;
    Log().Write("CJvDriver::API_JV4410_StopTarget() exit\n");
}

int CJvDriver::SetChipReset() {
    Log().Write("BOOL CJvDriver::API_JV4410_SetChipReset()\n");
    return SetChipResetBase();
}

int CJvDriver::SetIceType(const ICE_TYPE_REQUEST &q) {
    Log().Write("BOOL CJvDriver::API_ICE_SetICEType()\n");
    Log().Printf("waitPowerOn = %d\n", q.powerOnWait);
    return SetIceTypeBase(q.type, q.powerOnWait, q.busyPin, q.iic2, q.lowVdd, q.delay, q.writeWord, q.byteDelay);
}

int CJvDriver::UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill, std::optional<uint8_t>) {
    Log().Write("BOOL CJvDriver::API_ICE_UnlockProtect()\n");
    Log().Write(eraseAfter ? "Erase Data After Reset Power On\n" : "No Erase Data After Reset Power On\n");
    return UnlockProtectBase(t, eraseAfter, fill);
}

void CJvDriver::EnableWriteSystemConfig2Byte(bool on) {
    Log().Printf("CJvDriver::EnableWriteSystemConfig2Byte(%d)\n", on ? 1 : 0);
    writeConfig2Byte_ = on;
}

void CJvDriver::ReportIceError(uint8_t code) {
    static const char *const kTexts[] = {"ICE Error:Enter Writer Mode Fail", "ICE Error:Enter ICE Mode Fail",
                                         "ICE Error:read/write code fail",   "ICE Error:Read PC fail",
                                         "ICE Error:set HW break fail",      "ICE Error:clear HW break fail",
                                         "ICE Error:break return fail"};
    if (code >= 1 && code <= 7) Log().Printf("%s\n", kTexts[code - 1]);
}

int CJvDriverBase::SelectPage(uint8_t delayMode, int region, uint8_t page, bool force) {
    return SelectPageBy(*this, lastPageControl_, Chip(), delayMode, region, page, force);
}

static const char *ModeLine(int mode) {
    return mode == eIceMode ? "_gEVMode = eIceMode()\n" : "_gEVMode = eWtriterMode()\n";
}

int CJvDriver::ReadCode(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area,
                        std::optional<uint8_t>) {
    Log().Write("CJvDriver::API_ICE_ReadCodeAnyLen() Block In ==============>\n");
    const IC_INFO &chip = Chip();
    uint8_t *target = buffer;
    // A read of the configuration bytes (also of the second alone, below) above the flash goes to
    // the second area, where the write puts them.
    const bool configRead = address == chip.unOPT_SADDR;
    if (!writeConfig2Byte_ && address == chip.unOPT_SADDR && length == 2) {
        // Only the second configuration byte is read; it goes to its own place.
        ++address;
        ++target;
        length = 1;
    }
    Log().Write("CJvDriver::API_ICE_ReadCodeAnyLen()\n");
    Log().Write(ModeLine(State()._gEVMode));
    if (length == 0) return 1;
    bool second = area == kAreaSecond;
    if (chip.unOPT_SADDR >= chip.unFlashSize && configRead && chip.unFlashSize != 0) {
        second = true;
        address %= chip.unFlashSize;
        if (!chip.nRomInfoEnable) State()._gEVMode = eIceMode;
    }
    if (address + length > kBlockAddressSpan) return 0;
    if (State()._gEVMode == eIceMode) {
        if (!RunEntrySteps(*this, State(),
                           ScsiReadEntry(t, second ? kAreaSecond : kAreaMain, chip.bDelayMode, chip.setCtrl),
                           chip.unFlashSize))
            return 0;
        State()._gEVMode = eWtriterMode;
    }
    SelectPage(chip.bDelayMode, second ? kAreaSecond : kAreaMain, kPageRead, second);
    if (!ReadCodeBlocks(target, address, length, second)) return 0;
    if (t == kIcromTypeIceAfterRead && !EnterIceMode()) return 0;
    Log().Printf("Start Address :0x%04X\n", address);
    Log().Printf("Length        :0x%04zX\n", length);
    Log().Write("Read Data");
    Log().HexDump(target, length);
    Log().Write("\n");
    Log().Write("CJvDriver::API_ICE_ReadCodeAnyLen() Block Out <==============\n");
    ReportIceError(ErrorCode());
    return 1;
}

int CJvDriver::WriteCode(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t, int area,
                         uint8_t delayMode, std::optional<uint8_t>) {
    const IC_INFO &chip = Chip();
    if (!writeConfig2Byte_ && address == chip.unOPT_SADDR && length == 2) {
        ++address;
        ++data;
        length = 1;
    }
    bool second = area == kAreaSecond;
    if (address >= chip.unFlashSize && chip.unFlashSize != 0) {
        second = true;
        address %= chip.unFlashSize;
        if (!chip.nRomInfoEnable) State()._gEVMode = eIceMode;
    }
    Log().Write("CJvDriver::API_ICE_WriteCodeAnyLen() Block In ==============>\n");
    Log().Write("CJvDriver::API_ICE_WriteCodeAnyLen()\n");
    Log().Write(ModeLine(State()._gEVMode));
    if (length == 0 || records_->work.runState != 0) return 0;
    if (State()._gEVMode == eIceMode) {
        if (!RunEntrySteps(*this, State(), ScsiWriteEntry(t, second ? kAreaSecond : kAreaMain, delayMode, chip.setCtrl),
                           flashSize))
            return 0;
        State()._gEVMode = eWtriterMode;
    }
    SelectPage(delayMode != 0 ? 1 : 0, second ? kAreaSecond : kAreaMain, kPageWrite, second);

    std::vector<uint8_t> bytes(data, data + length);
    if (WritesWholeWords(t, chip)) {
        uint8_t pair[2];
        if (address & 1) {
            --address;
            if (!ReadCodeBlocks(pair, address, sizeof pair, second)) return 0;
            bytes.insert(bytes.begin(), pair[0]);
        }
        if (bytes.size() & 1) {
            if (!ReadCodeBlocks(pair, static_cast<uint32_t>(address + bytes.size() - 1), sizeof pair, second)) return 0;
            bytes.push_back(pair[1]);
        }
    }
    if (address + bytes.size() > kBlockAddressSpan) return 0;
    int ok = 1;
    if (records_->project.WRITE_ONE_BYTE) {
        for (size_t i = 0; i < bytes.size() && ok; ++i)
            ok = WriteCodeBlocks(&bytes[i], static_cast<uint32_t>(address + i), 1, second);
    } else {
        ok = WriteCodeBlocks(bytes.data(), address, bytes.size(), second);
    }
    if (ErrorCode() == kBoardErrBusyTimeout) {
        if (IsLowVddIcromType(t) && chip.bLowVDDRead)
            Show(Text("OperateVoltage3V", "Please change operating voltage to 3V mode by option window!!"));
        else
            Show(
                Text("WaitBusyTimeout", "Wait busy timeout!! Please check ICE Mode Option or Try to Download again!!"));
        return 0;
    }
    Log().Printf("Start Address :0x%04X\n", address);
    Log().Printf("Length        :0x%04zX\n", bytes.size());
    Log().Write("Write Data");
    Log().HexDump(bytes.data(), bytes.size());
    Log().Write("\n");
    Log().Write("CJvDriver::API_ICE_WriteCodeAnyLen() Block Out <==============\n");
    ReportIceError(ErrorCode());
    return ok;
}

int CJvDriver::ReadE2prom(uint8_t *buffer, uint16_t address, size_t length) {
    SelectPage(Chip().bDelayMode, kAreaMain, kPageRead, false);
    return ReadE2PROMBlock(buffer, address, length);
}
