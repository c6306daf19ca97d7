/*
 * Passes board operations on to the router held by the driver context and adds the chip record's
 * facts where an operation needs them. The router is fetched anew in each call and not kept here,
 * so a change of router in the context takes effect at the next call. The operations that use the
 * chip record need the selection's chip pointer to be set. An engineering action starts with
 * Connect and finishes with End or Stop.
 */
#include "context/board_session.h"

#include "context/jorv_info.h"
#include "emulink/driver_router.h"

CJvDriverRouter *CBoardSession::Router() const { return context_.Router(); }

bool CBoardSession::Present() const { return Router() != nullptr; }

bool CBoardSession::FirmwareVersion(std::string &text) {
    CJvDriverRouter *r = Router();
    return r && r->GetFWVersion(text);
}

bool CBoardSession::UpdateFirmware(const std::string &file) {
    CJvDriverRouter *r = Router();
    // The router's result codes differ by call: 1 is success here, while Connect takes 0 as
    // success.
    return r && r->UpdateFirmware(file) == 1;
}

bool CBoardSession::Connect() {
    CJvDriverRouter *r = Router();
    return r && r->API_JV4410_Init(true) == 0;
}

void CBoardSession::Stop() {
    if (CJvDriverRouter *r = Router()) r->API_JV4410_StopTarget();
}

bool CBoardSession::End() {
    CJvDriverRouter *r = Router();
    if (!r) return false;
    // Both results are stored before they are combined. Joining the calls with && would skip the
    // reset after a failed mode change; this way the reset is still tried and the stop still
    // follows.
    const bool iceMode = r->Call(API_JV4410_EnterICEMode);
    const bool reset = r->Call(API_JV4410_ResetNoBreak);
    r->API_JV4410_StopTarget();
    return iceMode && reset;
}

// False also when there is no board, so a false result here does not imply emulator mode; ask
// InEmulatorMode for that.
bool CBoardSession::InWriterMode() const {
    CJvDriverRouter *r = Router();
    return r && r->Mode() == eWtriterMode;
}

bool CBoardSession::InEmulatorMode() const {
    CJvDriverRouter *r = Router();
    return r && r->Mode() == eIceMode;
}

void CBoardSession::LeaveWriterMode() {
    if (CJvDriverRouter *r = Router()) r->SetMode(eIceMode);
}

void CBoardSession::EnableWriterModeEntry(bool on) {
    if (CJvDriverRouter *r = Router()) r->EnableWriterModeEntry(on);
}

void CBoardSession::SetChipIceType(uint8_t byteDelay) {
    CJvDriverRouter *r = Router();
    if (!r) return;
    const IC_INFO &chip = *context_.Selection().chip;
    r->API_ICE_SetICEType(static_cast<uint8_t>(chip.unICROM_TYPE), static_cast<uint8_t>(chip.unICROM_DLTIME),
                          chip.unICROM_BUSY != 0, chip.unICROM_IIC2 != 0, chip.bLowVDDRead, chip.bDelayMode2,
                          chip.bWriteWord, byteDelay);
}

bool CBoardSession::EnterIceMode() {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_JV4410_EnterICEMode);
}

bool CBoardSession::SetChipReset() {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_JV4410_SetChipReset);
}

bool CBoardSession::SetHwBreak() {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_JV4410_SetHWBreak);
}

bool CBoardSession::ClearHwBreak() {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_JV4410_ClearHWBreak);
}

bool CBoardSession::ResetNoBreak() {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_JV4410_ResetNoBreak);
}

// The array size in the parameter is not enforced by the compiler, which sees a plain pointer. The
// caller must supply at least kBreakContextBytes bytes.
bool CBoardSession::ReadPc(uint8_t context[kBreakContextBytes]) {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_JV4410_ReadPC, context);
}

bool CBoardSession::SetBreakReturn(uint16_t address, const uint8_t record[kReturnRecordBytes]) {
    CJvDriverRouter *r = Router();
    return r && r->API_JV4410_SetBreakReturn(address, record);
}

bool CBoardSession::SetClearBreakpoint(uint16_t address, uint8_t opcode) {
    CJvDriverRouter *r = Router();
    return r && r->API_ICE_SetClrBP(address, opcode);
}

bool CBoardSession::SetRetroCode(uint8_t opcode) {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_ICE_SetRetroCode, opcode);
}

bool CBoardSession::ReadCode(uint8_t *buffer, uint32_t address, size_t length, int area) {
    CJvDriverRouter *r = Router();
    return r && r->API_ICE_ReadCodeAnyLen(buffer, address, length, context_.Selection().chip->unICROM_TYPE, area);
}

bool CBoardSession::WriteCode(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, int area) {
    CJvDriverRouter *r = Router();
    const IC_INFO &chip = *context_.Selection().chip;
    // The test of r comes first in the && chain, so the chip's fields are read only when there is
    // a router.
    return r &&
           r->API_ICE_WriteCodeAnyLen(data, address, length, flashSize, chip.unICROM_TYPE, area, chip.WriteModeByte());
}

bool CBoardSession::WriteCodeUnchecked(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize,
                                       int area) {
    CJvDriverRouter *r = Router();
    if (!r) return false;
    // The flag is state of the router, not an argument of the call, so it has to be cleared on the
    // way out or later writes would skip the check too. It is set to false, not put back to an
    // earlier value, so a caller cannot keep the check off across this call.
    r->m_bSkipRomDataCheck = true;
    const bool ok = WriteCode(data, address, length, flashSize, area);
    r->m_bSkipRomDataCheck = false;
    return ok;
}

bool CBoardSession::ReadIram(uint8_t *buffer, uint8_t address, size_t length) {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_ICE_ReadIRAM, buffer, address, length);
}

bool CBoardSession::WriteIram(const uint8_t *data, uint8_t address, size_t length) {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_ICE_WriteIRAM, data, address, length);
}

bool CBoardSession::ReadXram(uint8_t *buffer, uint16_t address, size_t length) {
    CJvDriverRouter *r = Router();
    return r && r->API_ICE_ReadXRAM(buffer, address, length);
}

bool CBoardSession::WriteXramUnchecked(const uint8_t *data, uint16_t address, size_t length) {
    CJvDriverRouter *r = Router();
    if (!r) return false;
    r->m_bSkipRomDataCheck = true;
    // The result is held in a variable so that the flag is cleared before returning, after a
    // failed write as well.
    const bool ok = r->Call(API_ICE_WriteXRAM, data, address, length);
    r->m_bSkipRomDataCheck = false;
    return ok;
}

bool CBoardSession::ReadE2prom(uint8_t *buffer, uint16_t address, size_t length) {
    CJvDriverRouter *r = Router();
    return r && r->Call(API_ICE_ReadE2PROM, buffer, address, length);
}

// Takes two steps in a fixed order: the page selection passes the write mode, region and kind of
// erase, then the erase call passes only the page. The page call carries no region, so the
// selection must come before it.
void CBoardSession::EraseAllPages(int region) {
    CJvDriverRouter *r = Router();
    if (!r) return;
    r->Call(::SelectFlashPage, context_.Selection().chip->WriteModeByte(), region, kPageEraseAll, false);
    r->Call(::ErasePage, kErasePageAll);
}

void CBoardSession::ErasePage(int region, uint8_t page) {
    CJvDriverRouter *r = Router();
    if (!r) return;
    r->Call(::SelectFlashPage, context_.Selection().chip->WriteModeByte(), region, kPageErase, false);
    // The leading :: is needed: inside this class the plain name ErasePage finds this member, not
    // the board function of the same name.
    r->Call(::ErasePage, page);
}
