/*
 * Puts a trace around each board operation and passes it to the link that matches the board kind
 * in the session state. Bind has to run first, since the state, the chip record and the message
 * texts are all reached through the bound context. API_JV4410_Init then records the kind, and
 * Link() looks it up again on each call. Code reads and writes also go through EnterForArea, which
 * may set the recorded mode back so that writer mode is entered again for another area.
 */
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
constexpr const char *kVersionLabel = "version"; // the firmware-version reads' outcome in the trace

// The row of a command only the router's own methods run and no command set names (the others are
// in board_link.h).
constexpr BoardCommand kUnlockProtect{"", &BoardLink::UnlockProtect, NoTraceArgs{}, TraceEnd::None};

} // namespace

void CJvDriverRouter::Bind(DRIVER_RECORDS *context) {
    // Compared before records_ is overwritten: binding the same context again keeps the board kind
    // and mode, while another context starts with a fresh state.
    if (context != records_) context->work.board = BOARD_STATE{};
    records_ = context;
    trace_.Bind(&context->logs[kTraceLog]);
    usb_.Bind(context);
    scsi_.Bind(context);
}

BOARD_STATE &CJvDriverRouter::State() const { return records_->work.board; }

const IC_INFO &CJvDriverRouter::Chip() const { return *records_->selection.chip; }

void CJvDriverRouter::Show(const std::string &text) { records_->services.ReportDriverMessage(text); }

// Chosen on each call, so a new kind takes effect with the next command. kDevThird and unlisted
// values end at noBoard_.
BoardLink &CJvDriverRouter::Link() {
    switch (Kind()) {
    case kDevScsi: return scsi_;
    case kDevUsb: return usb_;
    case kDevThird: break;
    }
    return noBoard_;
}

int CJvDriverRouter::API_JV4410_Init(bool showMessage) {
    if (usb_.Open()) {
        SelectBoard(kDevUsb);
        return 0;
    }
    // With no board free, a USB board that another session holds is named rather than none found.
    const std::string &usbInUse = usb_.InUse();
    // The SCSI search stays silent when a held USB board is to be named, so that one message
    // appears, not two. If neither search succeeds, the recorded kind stays as it was.
    int r = scsi_.API_JV4410_Init(showMessage && usbInUse.empty());
    if (r == 0)
        SelectBoard(kDevScsi);
    else if (showMessage && !usbInUse.empty())
        Show(usbInUse);
    return r;
}

void CJvDriverRouter::SelectBoard(BoardKind kind) { State()._gDevType = kind; }

int CJvDriverRouter::API_JV4410_SetBreakReturn(uint16_t address, const uint8_t record[kReturnRecordBytes]) {
    uint8_t block[kBreakContextBytes] = {};
    std::memcpy(block, record, kReturnRecordBytes);
    // The cast makes Call deduce a const pointer for the argument. The block is local, so it is
    // valid only until Call returns.
    return Call(kSetBreakReturn, address, static_cast<const uint8_t *>(block));
}

int CJvDriverRouter::API_ICE_SetClrBP(uint16_t address, uint8_t opcode) {
    int r = Call(kSetClrBp, address, opcode);
    std::this_thread::sleep_for(std::chrono::milliseconds(kBreakPointSettleMs));
    return r;
}

int CJvDriverRouter::API_ICE_ReadXRAM(uint8_t *buffer, uint16_t address, size_t length) {
    TraceArgs traced;
    traced.Number("nAdr", address).Number("nLen", length);
    trace_.Before(kReadXramName, traced, TraceEnd::Result);
    // A range past the span is refused whole with 0 before anything is sent; it is not shortened.
    if (address + length > kBlockAddressSpan) return trace_.After(traced, TraceEnd::Result, 0);
    int r = 1;
    for (size_t done = 0; done < length && r;) {
        uint32_t at = address + static_cast<uint32_t>(done);
        // Each piece ends at a 256-byte boundary. Address 0x12F0 with length 0x120 reads 0x10
        // bytes, then 0x100 at 0x1300, then 0x10 at 0x1400. A length of 0 sends nothing and gives
        // 1.
        size_t n = std::min<size_t>(length - done, kPageBytes - (at % kPageBytes));
        uint16_t a = static_cast<uint16_t>(at);
        r = Link().ReadXramPage(buffer + done, a, n);
        done += n;
    }
    return trace_.After(traced.Read(buffer, length), TraceEnd::Result, r);
}

int CJvDriverRouter::API_ICE_SetICEType(uint8_t type, uint8_t powerOnWait, bool busyPin, bool iic2, uint8_t lowVdd,
                                        uint8_t delay, uint8_t writeWord, uint8_t byteDelay) {
    const IC_INFO &chip = Chip();
    // For this type the caller's busyPin is overridden: a chip with bDelayMode 0 gets true, any
    // other value gives false.
    if (type == kBusyFromDelayType) busyPin = !chip.bDelayMode;
    return Call(kSetIceType, ICE_TYPE_REQUEST{type, powerOnWait, busyPin, iic2, lowVdd, delay, writeWord, byteDelay,
                                              chip.bDelayMode != 0});
}

int CJvDriverRouter::API_ICE_UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill) {
    // Takes the first pair whatever the chip's delay mode; a disabled pair is passed on as no
    // value, not as 0.
    const SETCTRL_PAIR &pair = Chip().setCtrl[0];
    return Call(kUnlockProtect, t, eraseAfter, fill,
                pair.enable ? std::optional<uint8_t>(static_cast<uint8_t>(pair.value)) : std::nullopt);
}

std::optional<uint8_t> CJvDriverRouter::PairControl(int area, uint8_t delayMode) const {
    if (area != kAreaMain && area != kAreaSecond) return std::nullopt;
    // Each area owns two neighbouring pairs: the even index serves delay mode 1, the odd one every
    // other mode. The area test above keeps the index within those pairs.
    const SETCTRL_PAIR &pair = Chip().setCtrl[area * 2 + (delayMode == 1 ? 0 : 1)];
    if (!pair.enable) return std::nullopt;
    return static_cast<uint8_t>(pair.value);
}

int CJvDriverRouter::API_ICE_ReadCodeAnyLen(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area) {
    TraceArgs traced;
    traced.Number("nAdr", address).Number("nLen", length);
    trace_.Before(kReadCodeName, traced, TraceEnd::Result);
    const IC_INFO &chip = Chip();
    // Must come before the link's read, which acts on the recorded mode. An option address outside
    // the flash counts as the second area here, though the link still receives the area as the
    // caller gave it.
    EnterForArea(chip.unOPT_SADDR >= chip.unFlashSize && address == chip.unOPT_SADDR ? kAreaSecond : area);
    int r = Link().ReadCode(buffer, address, length, t, area, PairControl(area, chip.bDelayMode));
    // A failed read shows no bytes.
    if (r) traced.Read(buffer, length);
    return trace_.After(traced, TraceEnd::Result, r);
}

// The driver's protected bytes at the end of the flash must still read as at the configuration
// read before anything is written outside the second region.
bool CJvDriverRouter::CheckProtectedData(uint32_t address, int area) {
    const IC_INFO &chip = Chip();
    if (chip.memCheckList.empty() || area == kAreaSecond || address >= chip.unFlashSize || m_bSkipRomDataCheck)
        return true;
    // A smaller flash has no full window of 16 bytes, and the subtraction below would wrap around.
    if (chip.unFlashSize < kConfigReadBytes) return true;
    const uint32_t base = chip.unFlashSize - kConfigReadBytes;
    uint8_t now[kConfigReadBytes] = {};
    // This read passes through EnterForArea itself, so it can change the recorded mode and leaves
    // the main area as the last one used.
    int read = API_ICE_ReadCodeAnyLen(now, base, sizeof now, chip.unICROM_TYPE, kAreaMain);
    // A failed read counts as a mismatch and blocks the write. With a flash size of 0x10000 the
    // base is 0xFFF0, so a listed address 0xFFFE compares index 14; listed addresses outside the
    // window are passed over.
    bool same = read != 0;
    for (const MEMORY_CHECK &m : chip.memCheckList)
        if (same && m.addr >= base && m.addr < chip.unFlashSize)
            same = now[m.addr - base] == configReadBuffer[m.addr - base];
    if (same) return true;
    Show(records_->MessageText("CheckRomDataFailed"));
    scsi_.ReportIceError(Link().ErrorCode());
    return false;
}

int CJvDriverRouter::API_ICE_WriteCodeAnyLen(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize,
                                             uint32_t t, int area, uint8_t delayMode) {
    // Runs before EnterForArea because its own read records the main area; in the other order a
    // write could go out with the wrong area recorded.
    if (!CheckProtectedData(address, area)) return 0;
    EnterForArea(address >= Chip().unFlashSize ? kAreaSecond : area);
    return Call(kWriteCodeAnyLen, data, address, length, flashSize, t, area, delayMode, PairControl(area, delayMode));
}

// A writer-mode entry serves the code area it was made for (the second area's entry sets the
// board's NVR): an access to the other area enters writer mode anew, or a chip-ID read after a
// download would read the program's first bytes. Page-select chips switch areas with their page
// select instead.
void CJvDriverRouter::EnterForArea(int area) {
    if (State()._gEVMode == eWtriterMode && area != State().lastCodeArea && !Chip().nRomInfoEnable)
        State()._gEVMode = eIceMode;
    // Recorded even when the mode is left alone, so that a later writer-mode entry is matched
    // against the area it was made for.
    State().lastCodeArea = area;
}

// False means only that no board was opened. When a board is open but its version can't be read,
// the result is true with an empty text.
bool CJvDriverRouter::GetFWVersion(std::string &text) {
    trace_.Before("GetFWVersion(CString &strVer)", TraceArgs(), TraceEnd::None);
    if (API_JV4410_Init(false) != 0) {
        text = "No Device";
        return false;
    }
    GetFWVersion();
    text = firmwareVersion;
    API_JV4410_StopTarget();
    trace_.EndWithText(kVersionLabel, text);
    return true;
}

bool CJvDriverRouter::GetFWVersion() {
    trace_.Before("GetFWVersion()", TraceArgs(), TraceEnd::None);
    // Cleared first so that a failed read can't leave the version of an earlier board. The result
    // is true either way, so callers have to look at the string.
    firmwareVersion.clear();
    std::string text;
    if (Link().FirmwareVersion(text)) firmwareVersion = text;
    trace_.EndWithText(kVersionLabel, firmwareVersion);
    return true;
}

bool CJvDriverRouter::StartIceMode() {
    // Such a link does the whole entry in one operation, and its result is returned without the
    // steps and the mode change below.
    if (Link().EntersIceModeWhole()) return Link().StartIceModeAtOnce();
    // The three steps run in order, and a failed one doesn't stop the next; each failure shows its
    // own message.
    bool entered = Call(API_JV4410_EnterICEMode);
    if (!entered) Show(records_->MessageText("ICEMsg_EnterICEModeFailed"));
    bool reset = Call(API_JV4410_SetChipReset);
    if (!reset) Show(records_->MessageText("ICEMsg_ChipResetFailed"));
    bool armed = Call(API_JV4410_SetHWBreak);
    if (!armed) Show(records_->MessageText("ICEMsg_SetHardwareBreakFailed"));
    // Set even after a failed step, so the return value, not the mode, tells whether the entry
    // worked.
    State()._gEVMode = eIceMode;
    return entered && reset && armed;
}

void CJvDriverRouter::SetResetAfterWriterEntry(bool on) { Link().ResetChipAfterWriterEntry(on); }
