/*
 * Drives the USB board's debug and flash-programming commands over HID and turns their outcomes
 * into 1 or 0. An operation takes a block from MakeUsbBlock, fills in address, counts and
 * parameters, hands it to Transfer and gives the transport result to CheckResult. Code reads and
 * writes add a layer on top: they run the writer-mode entry steps when the shared board state says
 * emulator mode, select the page and then send the block. Board state, chip record and messages
 * all come from the driver context, so Bind has to come before these operations.
 */
#include "emulink/jv_ice_usb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chipdb/ic_info.h"
#include "emulink/driver_records.h"

namespace {

// Splits a byte count into whole units and a remainder. With 64-byte units, 130 bytes give 2 units
// and remainder 2, and 2 bytes give 0 units and remainder 2.
void SetUnits16(UsbBlock &b, size_t length) {
    size_t units = length >> kUnitShift;
    b[kUsbUnitsHigh] = static_cast<uint8_t>(units >> 8);
    b[kUsbUnitsLow] = static_cast<uint8_t>(units);
    b[kUsbRemainder] = static_cast<uint8_t>(length & kUnitMask);
}

// Keeps the low 16 address bits and drops the rest silently, so callers check the range against
// kBlockAddressSpan or kIramBytes beforehand.
void SetAddress16(UsbBlock &b, uint32_t address) {
    b[kUsbAddrHigh] = static_cast<uint8_t>(address >> 8);
    b[kUsbAddrLow] = static_cast<uint8_t>(address);
}

size_t RoundUpToUnits(size_t length) { return (length + kUnitMask) & ~kUnitMask; }

// The writer-mode entry's name in the trace and in the error box.
constexpr const char *kEnterWriterModeName = "API_JV4410_EnterWriterMode";

} // namespace

UsbBlock MakeUsbBlock(UsbCommand code) {
    UsbBlock b{};
    std::memcpy(b.data(), kUsbSignature, sizeof kUsbSignature);
    b[kUsbCode] = code;
    return b;
}

// Types 0, 1, 2 and 6 use fixed control values and ignore c; the other types build theirs from c.
// The step order matters as listed: for the second area, types 0 and 1 set NVR after entering
// writer mode, while the default case sets it before.
std::vector<EntryStep> UsbReadEntry(uint32_t t, int area, uint8_t c) {
    const bool second = area == kAreaSecond;
    switch (t) {
    case 0: return second ? std::vector<EntryStep>{Ewm(0x00), Nvr(1)} : std::vector<EntryStep>{Ewm(0x00)};
    case 1: return second ? std::vector<EntryStep>{Ewm(0x10), Nvr(1)} : std::vector<EntryStep>{Ewm(0x00)};
    case 2: return second ? std::vector<EntryStep>{Ewm(0x00), Ewm(0x50)} : std::vector<EntryStep>{Ewm(0x00), Ewm(0x40)};
    case 6: return {Ewm(second ? 0x18 : 0x08)};
    default:
        // A zero c is replaced by 0x08, or 0x18 for the second area. Otherwise the second area
        // adds bit 0x10, so c = 0x48 becomes 0x58.
        if (second) return {Nvr(1), Ewm(c == 0 ? 0x18 : static_cast<uint8_t>(c | 0x10))};
        return {Ewm(c == 0 ? 0x08 : c)};
    }
}

// Differs from the read entry in more than its constants: types 0 and 1 set NVR before the
// writer-mode entry here, type 1 ends with an extra Be() step, and the default case passes c
// through even when it is 0, giving 0x10 for the second area.
std::vector<EntryStep> UsbWriteEntry(uint32_t t, int area, uint8_t c) {
    const bool second = area == kAreaSecond;
    switch (t) {
    case 0: return second ? std::vector<EntryStep>{Nvr(1), Ewm(0x10)} : std::vector<EntryStep>{Ewm(0x00)};
    case 1: return second ? std::vector<EntryStep>{Nvr(1), Ewm(0x1A), Be()} : std::vector<EntryStep>{Ewm(0x0A), Be()};
    case 2: return second ? std::vector<EntryStep>{Ewm(0x70), Ewm(0x0A)} : std::vector<EntryStep>{Ewm(0x60), Ewm(0x0A)};
    case 6: return {Ewm(second ? 0x18 : 0x08)};
    default:
        if (second) return {Nvr(1), Ewm(static_cast<uint8_t>(c | 0x10))};
        return {Ewm(c)};
    }
}

uint32_t UsbUnlockSize(uint32_t t) {
    switch (t) {
    case 3:
    case 4:
    case 15:
    case 16:
    case 23:
    case 24:
    case 25: return 0x4000;
    case 10:
    case 12:
    case 13:
    case 29:
    case 31: return 0x2000;
    case 14:
    case 30: return 0x8000;
    case 17: return 0x1000;
    default: return 0;
    }
}

// Keeps the pointer without owning the context, which must therefore outlive this object. The
// transport and the writer-mode entry trace into the same log.
void CJvIceUsb::Bind(DRIVER_RECORDS *context) {
    records_ = context;
    trace_.Bind(&context->logs[kTraceLog]);
    hid_.BindTrace(&context->logs[kTraceLog]);
}

const IC_INFO &CJvIceUsb::Chip() const { return *records_->selection.chip; }

BOARD_STATE &CJvIceUsb::State() const { return records_->work.board; }

void CJvIceUsb::Show(const std::string &text) { records_->services.ReportDriverMessage(text); }

bool CJvIceUsb::Open() {
    connected_ =
        hid_.Find(kBoardVendorId, kBoardProductId, kDataUsagePage, kDataUsage, kCommandUsagePage, kCommandUsage);
    return connected_;
}

// The buffers choose the data phase: in is tested first, then out, and with both null the command
// block goes alone. A caller therefore passes at most one of them.
int CJvIceUsb::Transfer(const UsbBlock &block, const uint8_t *out, size_t outLength, uint8_t *in, size_t inLength) {
    if (in) return hid_.SendCommandReadData(block.data(), in, inLength);
    if (out) return hid_.SendCommandWithData(block.data(), out, outLength);
    return hid_.SendCommand(block.data());
}

// Returns 0xFF for a failed transfer, but a reply byte can hold that value too; only result tells
// the two apart.
uint8_t CJvIceUsb::ReadStatusByte(UsbCommand code, int &result) {
    uint8_t reply[kDataUnitBytes];
    std::memset(reply, 0xFF, sizeof reply);
    result = Transfer(MakeUsbBlock(code), nullptr, 0, reply, sizeof reply);
    return result == platform::kHidTransferDone ? reply[0] : 0xFF;
}

// Must not go through CheckResult, which itself calls this method and would recurse without end. A
// failed read shows up only as 0xFF.
uint8_t CJvIceUsb::ErrorCode() {
    int result;
    return ReadStatusByte(kUsbErrorCode, result);
}

uint8_t CJvIceUsb::ControlStatus() {
    int result;
    uint8_t status = ReadStatusByte(kUsbStatus, result);
    CheckResult(result, ::API_ICE_GetICECtrlStatus.name);
    return status;
}

// Judges only the transport result: a board error code is put in the message but does not turn a
// completed transfer into 0. Operations that depend on a particular board error, such as the
// writer-mode entry and the code write, ask ErrorCode themselves afterwards.
int CJvIceUsb::CheckResult(int r, const char *name) {
    // Read before the result is tested, so successful commands are followed by an error-code read
    // as well.
    uint8_t error = ErrorCode();
    if (r == platform::kHidTransferDone) return 1;
    // After the first box, later failures still return 0 but say nothing, so one broken link does
    // not raise a box for each command that follows.
    if (errorBoxShown_) return 0;
    std::string cause;
    if (r == platform::kHidTransferTimeout) {
        cause = records_->MessageText("CmdTimeOut");
    } else if (r == platform::kHidTransferWaitFailed) {
        cause = records_->MessageText("UnknowPending");
    } else {
        char code[24];
        std::snprintf(code, sizeof code, "(0x%X)", static_cast<unsigned>(r));
        cause = records_->MessageText("UnknowWinErr") + code;
    }
    char tail[32];
    std::snprintf(tail, sizeof tail, "\nErrNum = 0x%02X", error);
    Show(std::string(name) + "\n" + cause + tail);
    errorBoxShown_ = true;
    return 0;
}

int CJvIceUsb::Simple(UsbCommand code, const char *name) {
    return CheckResult(Transfer(MakeUsbBlock(code), nullptr, 0, nullptr, 0), name);
}

// Returns 1 only when the transfer completed and the board reports neither a control-value failure
// nor an entry failure. These two messages are not held back by errorBoxShown_.
int CJvIceUsb::API_JV4410_EnterWriterMode(uint8_t control) {
    trace_.Before(kEnterWriterModeName, TraceArgs().Number("SetCtrl", control), TraceEnd::RuleBeforeSend);
    UsbBlock b = MakeUsbBlock(kUsbEnterWriterMode);
    b[kUsbParam0] = control;
    if (!CheckResult(Transfer(b, nullptr, 0, nullptr, 0), kEnterWriterModeName)) return 0;
    if (ErrorCode() == kBoardErrSetControlFail) {
        Show("Set Control fail!!");
        return 0;
    }
    if (ErrorCode() == kBoardErrEnterWriterFail) {
        Show("Enter write mode fail!!");
        return 0;
    }
    // The reset's own result is not passed on; the entry has already succeeded at this point.
    if (resetAfterWriterEntry_) SetChipReset();
    return 1;
}

int CJvIceUsb::SetBreakReturn(uint16_t address, const uint8_t block[kBreakContextBytes]) {
    UsbBlock b = MakeUsbBlock(kUsbSetBreakReturn);
    SetAddress16(b, address);
    return CheckResult(Transfer(b, block, kBreakContextBytes, nullptr, 0), kSetBreakReturn.name);
}

int CJvIceUsb::SetClearBreakpoint(uint16_t address, uint8_t opcode) {
    UsbBlock b = MakeUsbBlock(kUsbSetClrBp);
    SetAddress16(b, address);
    b[kUsbParam0] = opcode;
    return CheckResult(Transfer(b, nullptr, 0, nullptr, 0), kSetClrBp.name);
}

int CJvIceUsb::SetRetroCode(uint8_t opcode) {
    UsbBlock b = MakeUsbBlock(kUsbSetRetroCode);
    b[kUsbParam0] = opcode;
    return CheckResult(Transfer(b, nullptr, 0, nullptr, 0), ::API_ICE_SetRetroCode.name);
}

int CJvIceUsb::WriteSfr(uint8_t address, uint8_t value) {
    UsbBlock b = MakeUsbBlock(kUsbWriteSfr);
    b[kUsbAddrLow] = address;
    b[kUsbParam0] = value;
    return CheckResult(Transfer(b, nullptr, 0, nullptr, 0), ::API_ICE_WriteSFR.name);
}

int CJvIceUsb::API_ICE_SetNVR(uint8_t value) {
    UsbBlock b = MakeUsbBlock(kUsbSetNvr);
    b[kUsbParam0] = value;
    return CheckResult(Transfer(b, nullptr, 0, nullptr, 0), "API_ICE_SetNVR");
}

int CJvIceUsb::SetIceType(const ICE_TYPE_REQUEST &q) {
    UsbBlock b = MakeUsbBlock(kUsbSetIceType);
    b[kUsbParam0] = q.type;
    b[kUsbParam1] = q.powerOnWait;
    // The numeric fields are reduced to set or not set, so their values do not reach the board. A
    // request with busyPin and a nonzero writeWord, for example, gives 0x01 | 0x10 = 0x11.
    b[kUsbParam2] = static_cast<uint8_t>((q.busyPin ? kIceTypeBusyPin : 0) | (q.iic2 ? kIceTypeIic2 : 0) |
                                         (q.lowVdd ? kIceTypeLowVdd : 0) | (q.chipDelayMode ? kIceTypeDelay : 0) |
                                         (q.writeWord ? kIceTypeWriteWord : 0));
    return CheckResult(Transfer(b, nullptr, 0, nullptr, 0), kSetIceType.name);
}

// The count is in 256-byte units and is rounded up to a whole step of 8: 64 sends offsets 0, 8, up
// to 56, and 12 sends 0 and 8. A count of 0 sends nothing and returns 1. The first failure stops
// the loop with the earlier blocks already erased.
int CJvIceUsb::API_BlcokErase(uint32_t count) {
    for (uint32_t offset = 0; offset < count; offset += kBlockEraseStep) {
        UsbBlock b = MakeUsbBlock(kUsbBlockErase);
        b[kUsbAddrLow] = static_cast<uint8_t>(offset);
        if (!CheckResult(Transfer(b, nullptr, 0, nullptr, 0), "API_BlcokErase")) return 0;
    }
    return 1;
}

int CJvIceUsb::API_SetCtrol(uint8_t control) {
    UsbBlock b = MakeUsbBlock(kUsbSetControl);
    b[kUsbParam0] = control;
    return CheckResult(Transfer(b, nullptr, 0, nullptr, 0), "API_SetCtrol");
}

int CJvIceUsb::EraseFlashPage(uint8_t page) {
    UsbBlock b = MakeUsbBlock(kUsbErasePage);
    b[kUsbAddrHigh] = page;
    b[kUsbAddrLow] = 0;
    b[kUsbParam0] = kErasePageFill;
    return CheckResult(Transfer(b, nullptr, 0, nullptr, 0), "API_ErasePage");
}

int CJvIceUsb::CopyPageToXram(uint32_t address) {
    UsbBlock b = MakeUsbBlock(kUsbE2promToXram);
    b[kUsbParam0] = E2promPage(address);
    return CheckResult(Transfer(b, nullptr, 0, nullptr, 0), ::API_ICE_ReadE2PROM2XRAM.name);
}

int CJvIceUsb::CopyXramToPage(uint32_t address) {
    UsbBlock b = MakeUsbBlock(kUsbXramToE2prom);
    // The page number goes in the low address byte here, whereas CopyPageToXram carries it in
    // parameter 0; the two layouts are not interchangeable.
    b[kUsbAddrLow] = E2promPage(address);
    return CheckResult(Transfer(b, nullptr, 0, nullptr, 0), ::API_ICE_WriteXRam2E2ROM.name);
}

// Exactly one of inData and outData is given. With 64-byte units, 20000 bytes become a block of
// 16320 (255 units, remainder 0) and one of 3680 (57 units, remainder 32). A failure returns 0 at
// once and leaves the earlier blocks transferred; length 0 returns 1 without a command.
int CJvIceUsb::ShortCountTransfer(UsbCommand code, const char *name, uint32_t address, uint8_t *inData,
                                  const uint8_t *outData, size_t length, bool padOut) {
    for (size_t done = 0; done < length; done += kShortCountBlockBytes) {
        size_t n = std::min(length - done, kShortCountBlockBytes);
        UsbBlock b = MakeUsbBlock(code);
        SetAddress16(b, address + done);
        b[kUsbUnitsLow] = static_cast<uint8_t>(n >> kUnitShift);
        b[kUsbRemainder] = static_cast<uint8_t>(n & kUnitMask);
        int r;
        if (inData) {
            r = Transfer(b, nullptr, 0, inData + done, n);
        } else if (padOut) {
            // The board takes whole units: the last one comes from a padded copy.
            std::vector<uint8_t> padded(RoundUpToUnits(n), 0);
            // The block's counts still describe n, not the padded size, so the zeros only fill out
            // the data phase.
            std::memcpy(padded.data(), outData + done, n);
            r = Transfer(b, padded.data(), padded.size(), nullptr, 0);
        } else {
            r = Transfer(b, outData + done, n, nullptr, 0);
        }
        if (!CheckResult(r, name)) return 0;
    }
    return 1;
}

int CJvIceUsb::WriteIram(const uint8_t *data, uint8_t address, size_t length) {
    // The sum is computed as size_t and cannot wrap in the 8-bit address. A range past the end is
    // refused before anything is sent, and no message is shown.
    if (address + length > kIramBytes) return 0;
    return ShortCountTransfer(kUsbWriteIram, ::API_ICE_WriteIRAM.name, address, nullptr, data, length, true);
}

int CJvIceUsb::ReadIram(uint8_t *buffer, uint8_t address, size_t length) {
    if (address + length > kIramBytes) return 0;
    return ShortCountTransfer(kUsbReadIram, ::API_ICE_ReadIRAM.name, address, buffer, nullptr, length, false);
}

int CJvIceUsb::WriteXram(const uint8_t *data, uint16_t address, size_t length) {
    if (address + length > kBlockAddressSpan) return 0;
    return ShortCountTransfer(kUsbWriteXram, ::API_ICE_WriteXRAM.name, address, nullptr, data, length, false);
}

int CJvIceUsb::ReadXramPage(uint8_t *buffer, uint16_t address, size_t length) {
    if (address + length > kBlockAddressSpan) return 0;
    return ShortCountTransfer(kUsbReadXram, kReadXramName, address, buffer, nullptr, length, false);
}

int CJvIceUsb::ReadE2prom(uint8_t *buffer, uint16_t address, size_t length) {
    if (address + length > kBlockAddressSpan) return 0;
    return ShortCountTransfer(kUsbReadE2prom, "API_ICE_ReadE2PROM", address, buffer, nullptr, length, false);
}

int CJvIceUsb::ReadPc(uint8_t buffer[kBreakContextBytes]) {
    // Cleared first so that a failed read does not leave the caller's earlier contents looking
    // like a fresh program counter.
    std::memset(buffer, 0, kBreakContextBytes);
    return CheckResult(Transfer(MakeUsbBlock(kUsbReadPc), nullptr, 0, buffer, kBreakContextBytes),
                       ::API_JV4410_ReadPC.name);
}

int CJvIceUsb::ReadAllSfr(uint8_t buffer[kAllSfrBytes]) {
    std::memset(buffer, 0, kAllSfrBytes);
    return CheckResult(Transfer(MakeUsbBlock(kUsbReadAllSfr), nullptr, 0, buffer, kAllSfrBytes),
                       ::API_JV4410_ReadAllSFR.name);
}

bool CJvIceUsb::FirmwareVersion(std::string &text) {
    uint8_t reply[kDataUnitBytes];
    std::memset(reply, 0xFF, sizeof reply);
    UsbBlock b = MakeUsbBlock(kUsbStatus);
    b[kUsbParam0] = kFirmwareCheckValue[0];
    b[kUsbParam1] = kFirmwareCheckValue[1];
    if (!CheckResult(Transfer(b, nullptr, 0, reply, sizeof reply), "API_ICE_GetFWVer")) return false;
    char line[16];
    // Both parts print in hexadecimal: reply[1] = 0x01 and reply[0] = 0x12 give "1.12". On failure
    // text keeps its old value.
    std::snprintf(line, sizeof line, "%x.%x", reply[1], reply[0]);
    text = line;
    return true;
}

int CJvIceUsb::ReadCodeBlock(uint8_t *buffer, uint16_t address, size_t length) {
    UsbBlock b = MakeUsbBlock(kUsbReadCode);
    SetAddress16(b, address);
    SetUnits16(b, length);
    // The data phase is received in whole units while the caller's buffer may hold only length
    // bytes. A 2-byte read therefore takes a full unit here and copies 2 bytes out; on failure the
    // caller's buffer is left untouched.
    std::vector<uint8_t> reply(RoundUpToUnits(length), 0xFF);
    int r = CheckResult(Transfer(b, nullptr, 0, reply.data(), reply.size()), kReadCodeName);
    if (r) std::memcpy(buffer, reply.data(), length);
    return r;
}

int CJvIceUsb::WriteCodeBlock(const uint8_t *data, uint16_t address, uint8_t regionBits, size_t length) {
    UsbBlock b = MakeUsbBlock(kUsbWriteCode);
    SetAddress16(b, address);
    // The region bits share the high address byte: address 0x0100 with bits 0x80 sends 0x81. An
    // address that already has those bits set would hide the region.
    b[kUsbAddrHigh] |= regionBits;
    SetUnits16(b, length);
    return CheckResult(Transfer(b, data, length, nullptr, 0), kWriteCodeAnyLen.name);
}

int CJvIceUsb::SelectPage(uint8_t d, int region, uint8_t page, bool force) {
    return SelectPageBy(*this, lastPageControl_, Chip(), d, region, page, force);
}

// Makes the entry steps run once for a series of accesses, since the entered read and write run
// them only in eIceMode. It is called after failed accesses too, and also when no control value
// was given.
void CJvIceUsb::AfterCodeAccess() {
    if (State()._gEVMode == eIceMode) State()._gEVMode = eWtriterMode;
}

int CJvIceUsb::ReadCode(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area,
                        std::optional<uint8_t> control) {
    int r = control ? ReadCodeEntered(buffer, address, length, t, *control, area) : 0;
    AfterCodeAccess();
    return r;
}

int CJvIceUsb::WriteCode(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t, int area,
                         uint8_t delayMode, std::optional<uint8_t> control) {
    int r = control ? WriteCodeEntered(data, address, length, flashSize, t, *control, area, delayMode) : 0;
    AfterCodeAccess();
    return r;
}

int CJvIceUsb::ReadCodeEntered(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, uint8_t c, int area) {
    if (length == 0) return 1;
    const IC_INFO &chip = Chip();
    bool force = false;
    // Only the exact option address is redirected, unlike the write, which folds any address at or
    // past the flash size. With a flash size of 0x4000, option address 0x4100 becomes 0x0100 in
    // the second area. The test for a nonzero flash size guards the modulo.
    if (chip.unOPT_SADDR >= chip.unFlashSize && address == chip.unOPT_SADDR && chip.unFlashSize != 0) {
        address = chip.unOPT_SADDR % chip.unFlashSize;
        area = kAreaSecond;
        force = true;
        // Going back to emulator mode makes the entry below run again, this time with the second
        // area's steps, even if an earlier access left the board in writer mode.
        if (!chip.nRomInfoEnable) State()._gEVMode = eIceMode;
    }
    // The block carries 16 address bits: nothing beyond them is read.
    if (address + length > kBlockAddressSpan) return 0;
    if (State()._gEVMode == eIceMode && !RunEntrySteps(*this, State(), UsbReadEntry(t, area, c), chip.unFlashSize))
        return 0;
    SelectPage(chip.bDelayMode, area, kPageRead, force);
    return ReadCodeBlock(buffer, static_cast<uint16_t>(address), length);
}

int CJvIceUsb::WriteCodeEntered(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t,
                                uint8_t c, int area, uint8_t d) {
    if (length == 0) return 1;
    const IC_INFO &chip = Chip();
    bool force = false;
    // Addresses past the flash select the second area whatever area the caller passed; with a
    // flash size of 0x4000, 0x4002 becomes offset 2 there.
    if (address >= chip.unFlashSize && chip.unFlashSize != 0) {
        address %= chip.unFlashSize;
        area = kAreaSecond;
        force = true;
        if (!chip.nRomInfoEnable) State()._gEVMode = eIceMode;
    }
    if (State()._gEVMode == eIceMode && !RunEntrySteps(*this, State(), UsbWriteEntry(t, area, c), flashSize)) return 0;
    SelectPage(d, area, kPageWrite, force);

    std::vector<uint8_t> bytes(data, data + length);
    // Word-writing chips need an even start and an even count, so the missing neighbours are read
    // back and written again unchanged. Writing 2 bytes at 0x101 reads the pair at 0x100 for its
    // first byte, then the pair at 0x102 for its second, and sends 4 bytes from 0x100. The reads
    // use ReadCodeBlock directly because entry and page select are already done.
    if (WritesWholeWords(t, chip)) {
        uint8_t pair[2];
        if (address & 1) {
            --address;
            if (!ReadCodeBlock(pair, static_cast<uint16_t>(address), sizeof pair)) return 0;
            bytes.insert(bytes.begin(), pair[0]);
        }
        if (bytes.size() & 1) {
            if (!ReadCodeBlock(pair, static_cast<uint16_t>(address + bytes.size() - 1), sizeof pair)) return 0;
            bytes.push_back(pair[1]);
        }
    }
    // The block carries 16 address bits: nothing beyond them is written.
    if (address + bytes.size() > kBlockAddressSpan) return 0;
    uint8_t regionBits = area == kAreaSecond ? static_cast<uint8_t>(chip.unWRITE_ID_OR_VALUE) : 0;
    int r = WriteCodeBlock(bytes.data(), static_cast<uint16_t>(address), regionBits, bytes.size());
    // A busy timeout is a board error on a transfer that may have completed, so r alone could
    // still be 1.
    if (ErrorCode() == kBoardErrBusyTimeout) {
        Show("Waiting BUSY Timeout!!");
        return 0;
    }
    return r;
}

int CJvIceUsb::UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill, std::optional<uint8_t> control) {
    // The USB board unlocks nothing, not even by erasing pages, without the chip's control pair 0.
    if (!control) return 0;
    const IC_INFO &chip = Chip();
    if (UnlockByErasingPages(*this, chip)) return 0;
    const uint8_t c = *control;
    uint32_t size = UsbUnlockSize(t);
    if (size == 0) size = chip.unFlashSize;
    // Only this first entry ends the sequence early. The later steps run even after a failure, and
    // ok gathers their 0 or 1 results.
    if (!API_JV4410_EnterWriterMode(c)) return 0;
    std::vector<uint8_t> zeros(4 * kDataUnitBytes, 0), back(zeros.size());
    int ok = WriteCodeBlock(zeros.data(), 0, 0, zeros.size());
    ok &= ReadCodeBlock(back.data(), 0, back.size());
    // The configuration byte at the end of the flash: one unit whose first two bytes are 0.
    UsbBlock b = MakeUsbBlock(kUsbWriteCode);
    // Addresses the last byte of the flash: size 0x4000 gives 0x3F and 0xFF, that is 0x3FFF.
    // Word-writing chips start one byte lower, at 0x3FFE, and write 2 bytes. The remainder limits
    // the write although a whole unit is sent.
    b[kUsbAddrHigh] = static_cast<uint8_t>((size >> 8) - 1);
    b[kUsbAddrLow] = chip.bWriteWord ? 0xFE : 0xFF;
    b[kUsbRemainder] = chip.bWriteWord ? 2 : 1;
    uint8_t unit[kDataUnitBytes] = {};
    ok &= CheckResult(Transfer(b, unit, sizeof unit, nullptr, 0), "API_ICE_UnlockProtect");
    ok &= API_JV4410_EnterWriterMode(c);
    if (eraseAfter) {
        std::vector<uint8_t> filled(size, fill);
        // Keeps the last byte 0, as the configuration write above left it, instead of overwriting
        // it with the fill value.
        filled.back() = 0;
        ok &= WriteCodeBlock(filled.data(), 0, 0, filled.size());
    }
    return ok ? 1 : 0;
}
