/*
 * Turns board operations into vendor command blocks and carries them over SCSI. A command builds
 * its block with MakeScsiCdb, fills in parameter bytes and hands it to Out or In, which move data
 * in whole units through the device handle kept in the board state. Longer memory transfers first
 * go through ShortCountOut or ShortCountIn, which split them. The commands share the emulator mode
 * and break state of that record, plus the last known NVR region and last error byte kept in the
 * object. records_ must be set before any command that logs, shows text or uses the board state.
 */
#include "emulink/scsi_control.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chipdb/ic_info.h"
#include "emulink/driver_log.h"
#include "emulink/driver_records.h"

// The signature has to fit in bytes 1 to 5, because the command code is stored at byte 6 right
// after it. Callers set only the parameters they need, since the rest of the block starts at zero.
ScsiCdb MakeScsiCdb(uint8_t direction, uint8_t code) {
    ScsiCdb cdb{};
    cdb[kCdbDirection] = direction;
    std::memcpy(cdb.data() + kCdbSignature, kScsiVendorSignature, sizeof kScsiVendorSignature);
    cdb[kCdbCode] = code;
    return cdb;
}

// Rounds up with 64-byte units: 0 gives 0, 64 gives 1 and 65 gives 2.
size_t UnitsFor(size_t length) { return (length + kUnitMask) >> kUnitShift; }

CDriverLog &CJV4410ICE_Control::Log() const { return records_->logs[kMainLog]; }

const IC_INFO &CJV4410ICE_Control::Chip() const { return *records_->selection.chip; }

BOARD_STATE &CJV4410ICE_Control::State() const { return records_->work.board; }

void CJV4410ICE_Control::Show(const std::string &text) { records_->services.ReportDriverMessage(text); }

// The English text serves only while the language file is switched off; otherwise the key alone
// decides the result.
std::string CJV4410ICE_Control::Text(const std::string &key, const char *english) const {
    if (!records_->folder.setting.UseLanguageXml) return english;
    return records_->MessageText(key);
}

// Data go out in whole units; the last one comes from a padded copy.
int CJV4410ICE_Control::Out(const ScsiCdb &cdb, const uint8_t *data, size_t length) {
    size_t units = UnitsFor(length);
    // A command without data goes out with no data phase, so data may be null only when length is
    // 0.
    if (units == 0) return CScsiDeviceTable::ScsiExecute(State().g_hDev, cdb.data(), nullptr, 0, kScsiDataOut);
    // The copy keeps the transfer from reading past the caller's buffer, and the tail of the last
    // unit goes out as zeros.
    std::vector<uint8_t> padded(units * kDataUnitBytes, 0);
    std::memcpy(padded.data(), data, length);
    return CScsiDeviceTable::ScsiWrite(State().g_hDev, cdb.data(), units, padded.data());
}

int CJV4410ICE_Control::In(const ScsiCdb &cdb, uint8_t *buffer, size_t length) {
    size_t units = UnitsFor(length);
    std::vector<uint8_t> reply(units * kDataUnitBytes, 0);
    int ok = CScsiDeviceTable::ScsiRead(State().g_hDev, cdb.data(), units, reply.data());
    // Only the requested bytes leave the whole-unit reply. After a failed read the caller's buffer
    // is untouched.
    if (ok) std::memcpy(buffer, reply.data(), length);
    return ok;
}

int CJV4410ICE_Control::SimpleOut(uint8_t code) { return Out(MakeScsiCdb(kScsiOutBlock, code), nullptr, 0); }

int CJV4410ICE_Control::SetChipResetBase() {
    Log().Write("BOOL CJvDriverBase::API_JV4410_SetChipReset()\n");
    return SimpleOut(kScsiSetChipReset);
}

int CJV4410ICE_Control::EnterWriterMode(uint8_t control) {
    if (!writerEntry_) return 1;
    // The region is forgotten before sending, so it stays unknown even if the transfer fails. This
    // matters once writer entry is switched off, when API_ICE_SetNVR relies on it.
    nvr_.reset();
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiEnterWriterMode);
    cdb[kCdbParam1] = control;
    if (!Out(cdb, nullptr, 0)) {
        Log().Printf("Return = %d\n", 0);
        return 0;
    }
    // A board that could not set the control value or enter writer mode fails the entry, and the
    // user is told as on the USB board: the host otherwise sees only the failed step.
    lastError_ = ErrorCode();
    if (lastError_ == kBoardErrSetControlFail || lastError_ == kBoardErrEnterWriterFail) {
        const char *text = lastError_ == kBoardErrSetControlFail ? "Set Control fail!!" : "Enter write mode fail!!";
        Log().Printf("%s\n", text);
        Log().Printf("Return = %d\n", 0);
        Show(text);
        return 0;
    }
    if (resetAfterWriterEntry_) SetChipResetBase();
    Log().Printf("Return = %d\n", 1);
    return 1;
}

int CJV4410ICE_Control::API_ICE_SetNVR(uint8_t value) {
    // An unknown region equals no value, so the command is then sent even with writer entry off.
    if (!writerEntry_ && nvr_ == value) return 1;
    Log().Write("BOOL CJV4410ICE_Control::API_ICE_SetNVR()\n");
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiSetNvr);
    cdb[kCdbParam1] = value;
    const int sent = Out(cdb, nullptr, 0);
    // After a failed transfer the region counts as unknown, so the next call sends the command
    // again.
    nvr_ = sent ? std::optional<uint8_t>(value) : std::nullopt;
    return sent;
}

// Leaves _gEVMode as it was; a caller that changes mode records it, as SetHwBreak and ClearHwBreak
// do.
int CJV4410ICE_Control::EnterIceMode() {
    Log().Write("BOOL CJV4410ICE_Control::EnterIceMode()\n");
    return SimpleOut(kScsiEnterIceMode);
}

int CJV4410ICE_Control::SetHwBreak() {
    if (State()._gEVMode == eWtriterMode) {
        EnterIceMode();
        State()._gEVMode = eIceMode;
    }
    // Stored before the command goes out, so it tells what was last asked for (1 set, 2 cleared in
    // ClearHwBreak), not what the board confirmed.
    State().breakState = 1;
    return SimpleOut(kScsiSetHwBreak);
}

int CJV4410ICE_Control::ClearHwBreak() {
    if (State()._gEVMode == eWtriterMode) {
        EnterIceMode();
        State()._gEVMode = eIceMode;
    }
    State().breakState = 2;
    return SimpleOut(kScsiClearHwBreak);
}

int CJV4410ICE_Control::ReadPc(uint8_t buffer[kBreakContextBytes]) {
    // Arming the break also takes the board out of writer mode before the read.
    if (State()._gEVMode == eWtriterMode) SetHwBreak();
    std::memset(buffer, 0, kBreakContextBytes);
    return In(MakeScsiCdb(kScsiInBlock, kScsiReadPc), buffer, kBreakContextBytes);
}

// The address travels high byte first: 0x1234 puts 0x12 in parameter 1 and 0x34 in parameter 2.
// The block must hold at least one full data unit, as that much is read from it.
int CJV4410ICE_Control::SetBreakReturn(uint16_t address, const uint8_t block[kBreakContextBytes]) {
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiSetBreakReturn);
    cdb[kCdbParam1] = static_cast<uint8_t>(address >> 8);
    cdb[kCdbParam2] = static_cast<uint8_t>(address);
    return Out(cdb, block, kDataUnitBytes);
}

int CJV4410ICE_Control::SetClearBreakpoint(uint16_t address, uint8_t opcode) {
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiSetClrBp);
    cdb[kCdbParam1] = static_cast<uint8_t>(address >> 8);
    cdb[kCdbParam2] = static_cast<uint8_t>(address);
    cdb[kCdbParam3] = opcode;
    return Out(cdb, nullptr, 0);
}

int CJV4410ICE_Control::SetRetroCode(uint8_t opcode) {
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiSetRetroCode);
    cdb[kCdbParam3] = opcode;
    return Out(cdb, nullptr, 0);
}

namespace {

// Splits the length into full units and leftover bytes: 200 is sent as 3 units and remainder 8,
// 128 as 2 and 0. With addressLowOnly the high address byte stays 0.
void SetShortCount(ScsiCdb &cdb, uint32_t address, bool addressLowOnly, size_t length) {
    cdb[kCdbParam1] = addressLowOnly ? 0 : static_cast<uint8_t>(address >> 8);
    cdb[kCdbParam2] = static_cast<uint8_t>(address);
    cdb[kCdbUnitsLow] = static_cast<uint8_t>(length >> kUnitShift);
    cdb[kCdbRemainder] = static_cast<uint8_t>(length & kUnitMask);
}

// The largest whole-unit length whose count fits in one byte: 255 units of 64 bytes, or 16320
// bytes.
constexpr size_t kShortCountBytes = 255 * kDataUnitBytes;

} // namespace

// A length of 20000 goes out as 16320 bytes, then 3680 bytes at address + 16320 (57 units,
// remainder 32). Length 0 sends nothing and succeeds. On failure, the blocks sent earlier stay
// written.
int CJV4410ICE_Control::ShortCountOut(uint8_t code, uint32_t address, bool addressLowOnly, const uint8_t *data,
                                      size_t length) {
    for (size_t done = 0; done < length; done += kShortCountBytes) {
        size_t n = std::min(length - done, kShortCountBytes);
        ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, code);
        SetShortCount(cdb, address + done, addressLowOnly, n);
        if (!Out(cdb, data + done, n)) return 0;
    }
    return 1;
}

// Splits as ShortCountOut does; when a later block fails, the buffer already holds the data of the
// earlier ones.
int CJV4410ICE_Control::ShortCountIn(uint8_t code, uint32_t address, bool addressLowOnly, uint8_t *buffer,
                                     size_t length) {
    for (size_t done = 0; done < length; done += kShortCountBytes) {
        size_t n = std::min(length - done, kShortCountBytes);
        ScsiCdb cdb = MakeScsiCdb(kScsiInBlock, code);
        SetShortCount(cdb, address + done, addressLowOnly, n);
        if (!In(cdb, buffer + done, n)) return 0;
    }
    return 1;
}

int CJV4410ICE_Control::WriteIram(const uint8_t *data, uint8_t address, size_t length) {
    // The sum is formed in size_t, so it does not wrap at 8 bits: address 0xFF with length 2 gives
    // 257.
    if (address + length > kIramBytes) return 0;
    return ShortCountOut(kScsiWriteIram, address, true, data, length);
}

int CJV4410ICE_Control::ReadIram(uint8_t *buffer, uint8_t address, size_t length) {
    if (address + length > kIramBytes) return 0;
    return ShortCountIn(kScsiReadIram, address, true, buffer, length);
}

int CJV4410ICE_Control::WriteXram(const uint8_t *data, uint16_t address, size_t length) {
    // Checking the end here also keeps the addresses of later blocks inside the span when the
    // transfer is split.
    if (address + length > kBlockAddressSpan) return 0;
    return ShortCountOut(kScsiWriteXram, address, false, data, length);
}

int CJV4410ICE_Control::ReadXramPage(uint8_t *buffer, uint16_t address, size_t length) {
    if (address + length > kBlockAddressSpan) return 0;
    return ShortCountIn(kScsiReadXram, address, false, buffer, length);
}

int CJV4410ICE_Control::ReadE2PROMBlock(uint8_t *buffer, uint16_t address, size_t length) {
    if (address + length > kBlockAddressSpan) return 0;
    return ShortCountIn(kScsiReadE2prom, address, false, buffer, length);
}

// The buffer must have room for kAllSfrBytes; the parameter type does not enforce it.
int CJV4410ICE_Control::ReadAllSfr(uint8_t buffer[]) {
    return In(MakeScsiCdb(kScsiInBlock, kScsiReadAllSfr), buffer, kAllSfrBytes);
}

int CJV4410ICE_Control::SetCtrol(uint8_t control) {
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiSetControl);
    cdb[kCdbParam1] = control;
    return Out(cdb, nullptr, 0);
}

int CJV4410ICE_Control::EraseFlashPage(uint8_t page) {
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiErasePage);
    cdb[kCdbParam1] = page;
    cdb[kCdbParam2] = 0;
    return Out(cdb, nullptr, 0);
}

// Sends one command per step of 8: a count of 20 sends offsets 0, 8 and 16. The offset travels in
// one byte, so offsets are distinct up to a count of 256. The handle comes from entry 0 of the
// device table, not from the board state as in Out.
int CJV4410ICE_Control::BlockErase(uint32_t count) {
    for (uint32_t offset = 0; offset < count; offset += 8) {
        ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiBlockErase);
        cdb[kCdbParam1] = static_cast<uint8_t>(offset);
        if (!CScsiDeviceTable::ScsiExecute(table_.ScsiGetHandle(0), cdb.data(), nullptr, 0, kScsiDataOut)) return 0;
    }
    return 1;
}

// No data travel with this command; the host reaches XRAM separately through WriteXram and
// ReadXramPage.
int CJV4410ICE_Control::CopyPageToXram(uint32_t address) {
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiE2promToXram);
    cdb[kCdbParam1] = E2promPage(address);
    cdb[kCdbParam2] = 0;
    return Out(cdb, nullptr, 0);
}

int CJV4410ICE_Control::CopyXramToPage(uint32_t address) {
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiXramToE2prom);
    cdb[kCdbParam1] = E2promPage(address);
    cdb[kCdbParam2] = 0;
    return Out(cdb, nullptr, 0);
}

int CJV4410ICE_Control::WriteSfr(uint8_t address, uint8_t value) {
    ScsiCdb cdb = MakeScsiCdb(kScsiOutBlock, kScsiWriteSfr);
    cdb[kCdbParam1] = address;
    cdb[kCdbParam2] = value;
    return Out(cdb, nullptr, 0);
}

uint8_t CJV4410ICE_Control::ErrorCode() {
    uint8_t reply[kDataUnitBytes];
    std::memset(reply, 0xFF, sizeof reply);
    // A failed read also replaces the previous last error, with 0xFF.
    lastError_ = In(MakeScsiCdb(kScsiInBlock, kScsiErrorByte), reply, sizeof reply) ? reply[0] : 0xFF;
    return lastError_;
}

// Unlike ErrorCode, leaves lastError_ alone. A caller cannot tell a failed read from a status of
// 0xFF.
uint8_t CJV4410ICE_Control::ControlStatus() {
    uint8_t reply[kDataUnitBytes];
    std::memset(reply, 0xFF, sizeof reply);
    return In(MakeScsiCdb(kScsiInBlock, kScsiStatus), reply, sizeof reply) ? reply[0] : 0xFF;
}

int CJV4410ICE_Control::GetFirmwareVersion(std::string &text) {
    ScsiCdb cdb = MakeScsiCdb(kScsiInBlock, kScsiStatus);
    cdb[kCdbParam1] = kFirmwareCheckValue[0];
    cdb[kCdbParam2] = kFirmwareCheckValue[1];
    uint8_t reply[kDataUnitBytes] = {};
    if (!In(cdb, reply, sizeof reply)) return 0;
    // A board that knows the check value returns it in reply bytes 2 and 3, behind the version in
    // bytes 0 and 1.
    if (reply[2] != kFirmwareCheckValue[0] || reply[3] != kFirmwareCheckValue[1]) {
        Show("There is a latest FW version, please update!!");
        State().versionText = "F/W Version:\n";
        return 0;
    }
    char buffer[32];
    // Both parts print in hexadecimal, byte 1 first: bytes 0x10, 0x02 give "V2.10" here and "2.10"
    // in text, which is written only on success.
    std::snprintf(buffer, sizeof buffer, "V%x.%x\n", reply[1], reply[0]);
    State().versionText = buffer;
    std::snprintf(buffer, sizeof buffer, "%x.%x", reply[1], reply[0]);
    text = buffer;
    return 1;
}

bool CJV4410ICE_Control::StartIceModeAtOnce() {
    bool entered = EnterIceMode();
    if (!entered) Show(records_->MessageText("ICEMsg_EnterICEModeFailed"));
    bool reset = SetChipResetBase();
    if (!reset) Show(records_->MessageText("ICEMsg_ChipResetFailed"));
    // If _gEVMode still says writer mode, SetHwBreak sends the emulator-mode command a second time
    // and then updates the mode.
    bool armed = SetHwBreak();
    if (!armed) Show(records_->MessageText("ICEMsg_SetHardwareBreakFailed"));
    return entered && reset && armed;
}
