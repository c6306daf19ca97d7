// CFlashCtrl, first half: image loading, chip identity, board firmware, the configuration word,
// unlock, page erase and the emulator image.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>

#include "chipdb/chip_families.h"
#include "chipdb/file_utils.h"
#include "chipdb/text_format.h"
#include "emulink/burn_maker.h"
#include "emulink/code_image.h"
#include "emulink/driver_records.h"
#include "emulink/driver_router.h"
#include "emulink/flash_ctrl.h"
#include "emulink/flow_control.h"
#include "paths.h"

namespace {

constexpr const char *kStars = "**********************************";
constexpr const char *kIdMismatchText = "ID mismatch. Please recheck EV board or ZelkorC selected device.\n";

// A delay of 0 or less returns at once, so a delay taken from the settings or the chip data can be
// switched off with 0.
void Sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Formats the low 24 bits as six hex digits, for example 0x0A1B2C as "0A1B2C". Each byte is
// masked, so the text never exceeds six characters and its terminator fits the buffer of 8.
std::string IdText(uint32_t id) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF);
    return text;
}

} // namespace

bool CFlashCtrl::LoggingOn() const { return records_->logs[kMainLog].IsEnabled(); }

// message keeps the last text reported. A failure that reports nothing, such as a failed read in
// CheckChipIdOnce, leaves message as it was.
void CFlashCtrl::ShowText(const std::string &text) {
    message = text;
    records_->services.ReportDriverMessage(text);
}

// Both switches must be on: the folder's setting and the one of the current selection.
bool CFlashCtrl::OnChipCrc16() const {
    return records_->folder.setting.OnChipCRC16 && records_->selection.switches.onChipCrc16;
}

// Passes on the router's result, which the callers that check it take as failed when it is 0. The
// area picks the address space: the chip ID is read at address 0 of kAreaSecond.
int CFlashCtrl::ReadCode(uint8_t *buffer, uint32_t address, size_t length, int area) {
    const IC_INFO &chip = *records_->selection.chip;
    return records_->router->API_ICE_ReadCodeAnyLen(buffer, address, length, chip.unICROM_TYPE, area);
}

// Keeps the expected contents in tracked_ in step with a write. It updates addresses that are
// already tracked and adds none. Where a write can only clear bits, the new value is the AND of
// old and written: 0xF0 overwritten with 0x3C is expected as 0x30. Otherwise the written byte
// simply replaces the old one.
void CFlashCtrl::NoteWrite(const uint8_t *data, uint32_t address, size_t length) {
    const bool clearsOnly = WritesOnlyClearBits();
    for (auto at = tracked_.lower_bound(address); at != tracked_.end() && at->first < address + length; ++at) {
        const uint8_t written = data[at->first - address];
        at->second = clearsOnly ? static_cast<uint8_t>(at->second & written) : written;
    }
}

// The expectation in tracked_ is updated before the write is sent, so it has changed even when the
// driver then reports a failure. The result is the driver's, and callers treat 0 as failed.
int CFlashCtrl::WriteCode(const uint8_t *data, uint32_t address, size_t length) {
    const IC_INFO &chip = *records_->selection.chip;
    NoteWrite(data, address, length);
    return records_->router->API_ICE_WriteCodeAnyLen(data, address, length, chip.unFlashSize, chip.unICROM_TYPE,
                                                     kAreaMain, chip.bDelayMode);
}

// Loads the hex file into the shared code image. With complete set, file is the full name;
// otherwise ".hex" is appended to it. Each refusal shows its own text, so a caller has nothing to
// add when it gets false.
bool CFlashCtrl::PrepareDownloadImage(const std::string &file, size_t size, bool complete) {
    const IC_INFO &chip = *records_->selection.chip;
    const std::string name = complete ? file : file + ".hex";
    CCodeImage &image = records_->codeImage;
    image.Allocate(size);
    int r = image.LoadHexFile(name, size);
    // A file that is there but malformed is named with its line and what is wrong there.
    if (r == IMAGE_NOT_READ)
        ShowText(platform::PathExists(platform::ResolveCaseBlind(name))
                     ? image.ErrorText()
                     : FormatChecked(records_->MessageText("DownloadMissHex"), {name}));
    // An image larger than the buffer is refused in every case; the project's skip switch below
    // does not cover it.
    if (r == IMAGE_OVER_BUFFER)
        ShowText(FormatChecked(records_->MessageText("CodeSizeOverRange"), {chip.unFlashSize, image.codeEnd}));
    // Code beyond the code end is refused unless the project skips that check.
    const bool overEndAllowed = records_->project.SKIP_CODEEND_CHECK;
    if (r == IMAGE_OVER_CODE_END && !overEndAllowed)
        ShowText(FormatChecked(records_->MessageText("CodeRangeError_OverEnd"), {chip.unCodeEndAddr}));
    // An image that runs past the code end counts as loaded when the project skips that check, and
    // it then stays in codeImage for the later steps.
    return r == IMAGE_LOADED || (r == IMAGE_OVER_CODE_END && overEndAllowed);
}

bool CFlashCtrl::LoadBurnImage(const std::string &file, bool complete) {
    const IC_INFO &chip = *records_->selection.chip;
    // A non-zero EV memory size takes the place of the flash size as the size of the image buffer.
    size_t size = chip.unAllocateEVMemorySize != 0 ? chip.unAllocateEVMemorySize : chip.unFlashSize;
    if (!PrepareDownloadImage(file, size, complete)) return false;
    if (records_->project.INSERT_CODE_ENABLE) records_->work.wholeImageDownload = true;
    // Chips that write in units of more than 3 bytes always get the whole image. The five bytes
    // from kReservedMarkerStart are set to the first marker byte in the image itself; the size
    // test keeps the loop inside a buffer that ends before or within them.
    if (chip.bWriteWord && chip.unWriteWordSize > 3) {
        records_->work.wholeImageDownload = true;
        std::vector<uint8_t> &data = records_->codeImage.data;
        for (uint32_t a = kReservedMarkerStart; a < kReservedMarkerStart + 5 && a < data.size(); ++a)
            data[a] = kMarkerBytes[0];
    }
    return true;
}

// The image must be loaded first: LoadNMI2K takes its bytes as the user program, and PlaceMonitor
// checks its address ranges against the monitor section. If loading fails, the board is not
// touched.
bool CFlashCtrl::LoadHexAndNMI2K(const std::string &base) {
    if (!LoadBurnImage(base, false)) return false;
    return LoadNMI2K(base, records_->codeImage.data.data(), false);
}

// Reads the second area and builds the ID from its first three bytes, the first one highest: 12 34
// 56 gives 0x123456. Bytes beyond a shorter info size count as 0. When the read fails, id and info
// keep the values the caller passed in.
bool CFlashCtrl::ReadChipId(uint32_t &id, std::vector<uint8_t> &info) {
    const IC_INFO &chip = *records_->selection.chip;
    records_->flow.ApplyStep("InitialTarget_ReadID");
    size_t n = std::min<size_t>(chip.unINFO_SIZE, 0xFFFF);
    std::vector<uint8_t> bytes(std::max<size_t>(n, 3), 0);
    if (!ReadCode(bytes.data(), 0, n, kAreaSecond)) return false;
    bytes.resize(n);
    id = (static_cast<uint32_t>(bytes.size() > 0 ? bytes[0] : 0) << 16) |
         (static_cast<uint32_t>(bytes.size() > 1 ? bytes[1] : 0) << 8) | (bytes.size() > 2 ? bytes[2] : 0);
    info.swap(bytes);
    return true;
}

// Replaces the three ID bytes and puts their neighbours back as read. A page-select chip has its
// whole info page read, erased and rewritten, so the read must come before the erase or the rest
// of the page would be lost. Other chips get four bytes written, the fourth being the one just
// read.
bool CFlashCtrl::WriteChipId(uint32_t id) {
    const IC_INFO &chip = *records_->selection.chip;
    CJvDriverRouter &driver = *records_->router;
    driver.SetMode(eIceMode);
    const bool paged = chip.IsPageSelectChip();
    // At least 4 bytes, because the ID and the fourth byte are written from this buffer even when
    // the info size is smaller.
    std::vector<uint8_t> page(std::max<uint32_t>(paged ? chip.unInfoRomPageSize : chip.unINFO_SIZE, 4), 0);
    if (!ReadCode(page.data(), 0, paged ? chip.unInfoRomPageSize : chip.unINFO_SIZE, kAreaSecond)) return false;
    if (paged) ErasePageArea(kAreaSecond, 0, 2);
    records_->flow.ApplyStep("InitialTarget_ReadID");
    driver.SetMode(eIceMode);
    page[0] = static_cast<uint8_t>(id >> 16);
    page[1] = static_cast<uint8_t>(id >> 8);
    page[2] = static_cast<uint8_t>(id);
    size_t n = paged ? chip.unInfoRomPageSize : 4;
    return driver.API_ICE_WriteCodeAnyLen(page.data(), 0, n, chip.unFlashSize, chip.unICROM_TYPE, kAreaSecond,
                                          chip.bDelayMode) != 0;
}

// One pass of the identity check (read, match, the download-time retries); `retryable` tells
// whether a failure may be tried again after the chip-data's read-ID delay.
bool CFlashCtrl::CheckChipIdOnce(bool &retryable) {
    // The record is not const here: the retries below raise its download time, and a forced chip
    // may load another option file into it. Both changes stay for the rest of the session's use of
    // this record.
    IC_INFO &chip = *records_->selection.chip;
    CJvDriverRouter &driver = *records_->router;
    retryable = false;
    connectedChip.clear();
    // With nSkipCheckID at 1 nothing is read, so the forced-chip list below is compared with the
    // ID that an earlier read left in lastChipId.
    bool matched = chip.nSkipCheckID == 1;
    for (;;) {
        if (matched) break;
        records_->flow.ApplyStep("InitialTarget_ReadID");
        std::vector<uint8_t> info(std::max<size_t>(chip.unINFO_SIZE, 3), 0);
        // A failed read ends the pass with retryable still false, so CheckChipId gives up at once.
        // Its repeats are for a chip that answers with an ID that does not match.
        if (!ReadCode(info.data(), 0, chip.unINFO_SIZE, kAreaSecond)) return false;
        std::memcpy(infoArea, info.data(), std::min(info.size(), sizeof infoArea));
        // The ID is stored before it is matched, because the mismatch texts, the forced-chip list
        // and CheckBandGap all take it from here.
        driver.lastChipId = (static_cast<uint32_t>(info[0]) << 16) | (static_cast<uint32_t>(info[1]) << 8) | info[2];
        const uint8_t id[3] = {info[0], info[1], info[2]};
        CHIP_ENTRY entry;
        Notices notices;
        matched =
            chip.MatchChipId(records_->selection.name, id, records_->work.toolMode, connectedChip, entry, notices);
        records_->ShowNotices(notices);
        if (matched) {
            // A touch chip that matches can still be refused: its project is older than
            // kTouchProjectMinVersion and the third ID byte is kTouchThirdIdByte. Another read
            // would not change that, so retryable stays false.
            int version = 0;
            if (IsTouchKeyChip(records_->selection.name) && records_->services.CheckTouchProject(version) &&
                version < kTouchProjectMinVersion && id[2] == kTouchThirdIdByte) {
                ShowText(FormatChecked(records_->MessageText("KA1100UseEV_3"), {kTouchProjectMinVersion}));
                return false;
            }
            break;
        }
        // A slower download time may make the chip answer: raise it by the step while it lies in
        // the range (a step of 0 or an empty range tries nothing more).
        const uint32_t *r = chip.unDlTimeRetry; // enable, first, last, step, delay
        // For a range of 10 to 30, a step of 10 and a start at 10, the reads run at 10, 20 and 30,
        // and then 30 is no longer below the last value. The test looks at the time before it is
        // raised, so a step of 15 tries 10, 25 and 40, past the end of the range.
        if (r[0] && r[3] != 0 && r[1] < r[2] && chip.unICROM_DLTIME >= r[1] && chip.unICROM_DLTIME < r[2]) {
            chip.unICROM_DLTIME += r[3];
            // The raised time takes effect on the board only through this call, so it has to come
            // before the next read.
            driver.API_ICE_SetICEType(static_cast<uint8_t>(chip.unICROM_TYPE),
                                      static_cast<uint8_t>(chip.unICROM_DLTIME), chip.unICROM_BUSY != 0,
                                      chip.unICROM_IIC2 != 0, chip.bLowVDDRead, chip.bDelayMode2, chip.bWriteWord,
                                      static_cast<uint8_t>(chip.unICWriteByteDelayTime));
            Sleep(static_cast<int>(r[4]));
            continue;
        }
        break;
    }
    if (matched) {
        // The first entry with this ID decides and later ones are not looked at. An entry that
        // demands a new board refuses the chip, and without a retry.
        for (const FORCE_CHIP &force : chip.forceChipList) {
            if (force.id != driver.lastChipId) continue;
            if (force.useNewBoard) {
                ShowText(records_->MessageText("PleaseUseNewVersionEVBoard"));
                return false;
            }
            bool maySwitch = records_->work.toolMode ? chip.nMaybeSwitchDownloadMode : chip.nMaybeSwitchDebugMode;
            // The option file is loaded when the mode in use, tool or debug, allows a switch and
            // the name differs from the selected one. LoadOptionFile works on the very record
            // whose list is being walked, so the loop leaves right afterwards without touching the
            // list again.
            if (maySwitch && force.name != records_->selection.name) {
                if (chip.LoadOptionFile(records_->folder.OptionFilePath(force.name)))
                    records_->services.TakeDownloadSwitches(chip);
                records_->work.optionFileSwitched = true;
            }
            break;
        }
        return true;
    }

    // From here on the chip answered but did not match, so each failure below may be tried again.
    retryable = true;
    const uint32_t idValue = driver.lastChipId;
    std::string special;
    if (chip.GetIdSpecialMessage(idValue, records_->work.toolMode, special)) {
        // An empty special text accepts the chip in spite of the mismatch; a text that is not
        // empty is shown and refuses it.
        if (special.empty()) return true;
        ShowText(special);
        return false;
    }
    const bool keyed = records_->folder.setting.UseLanguageXml != 0;
    const std::string idText = IdText(idValue);
    std::string text;
    CHIP_ENTRY named;
    // Without a name for the connected chip, or without an entry for that name, the text can tell
    // no more than the ID. An ID of 0 or 0xFFFFFF is reported as no chip, provided the setting to
    // show IDs is on. With an entry found, the text names the board that is really connected.
    if (connectedChip.empty() || !chip.FindChip(connectedChip, named)) {
        if (records_->folder.setting.ShowIDWhileCheckID) {
            if (idValue == 0xFFFFFF || idValue == 0)
                text = FormatChecked(records_->MessageText("NoChip"), {idText});
            else if (keyed)
                text = records_->MessageText("IDMismatch_ErrCode") + idText + "\n" +
                       records_->MessageText("SignalUnstable");
            else
                text = std::string(kIdMismatchText) + "Error code: " + idText;
        } else {
            text = keyed ? records_->MessageText("IDMismatch") : kIdMismatchText;
        }
    } else if (keyed && !named.multiExternNames.empty()) {
        text = records_->MessageText("IDMismatch_MultiEVBoard") + " " + named.strName;
        for (const std::string &extern_ : named.multiExternNames) text += " / " + extern_;
        text += ".";
    } else if (keyed) {
        text = records_->MessageText("IDMismatch_EVBoard") + " " + named.strOriginalID;
    } else {
        text = std::string(kIdMismatchText) + "EV Board is " + named.strEvBoard;
    }
    ShowText(text);
    return false;
}

// Repeats the whole pass while it fails in a retryable way. A count of 3 gives at most three
// passes with two waits between them, and a count of 0 or less still gives one. Each mismatching
// pass shows its text, so the user may see it more than once.
bool CFlashCtrl::CheckChipId() {
    if (records_->project.DBG_SKIP_READ_ID == 1) return true;
    const int attempts = std::max(1, records_->folder.setting.ReadIDRetryCount);
    for (int attempt = 1;; ++attempt) {
        bool retryable = false;
        if (CheckChipIdOnce(retryable)) return true;
        if (!retryable || attempt >= attempts) return false;
        Sleep(records_->folder.setting.ReadIDRetryDelayTime_ms);
    }
}

// The version is fetched from the board before the comparison, so it is not a value left from
// another board. The minimum counts only if both the board type and the chip data ask for it;
// otherwise the check passes.
bool CFlashCtrl::CheckMinFirmwareVersion() {
    CJvDriverRouter &driver = *records_->router;
    const IC_INFO &chip = *records_->selection.chip;
    driver.GetFWVersion();
    if (driver.Board().ChecksMinimumFirmware() && chip.nMinFirmwareVersionEnable &&
        driver.firmwareVersion < chip.strMinFirmwareVersion) {
        ShowText(FormatChecked(records_->MessageText("CheckMinFirmwareVersionFail"), {chip.strMinFirmwareVersion}));
        return false;
    }
    return true;
}

bool CFlashCtrl::CheckDownloadOnlyWriter() {
    if (records_->selection.chip->nDownloadOnlyWriter && records_->work.toolMode) {
        ShowText(records_->MessageText("DownloadOnlyWriter"));
        return false;
    }
    return true;
}

// Depends on the ID stored by CheckChipId, so that has to run first. hv is invalid from 0x60 to
// 0x9F, lv below 0x20 or at 0xFF. Both are tested before anything is shown: 0x7A and 0xFF give one
// message of two lines, ending in (0x7A) and (0xFF).
bool CFlashCtrl::CheckBandGap(uint8_t hv, uint8_t lv) {
    const IC_INFO &chip = *records_->selection.chip;
    if (!chip.nVBGCheckEnable) return true;
    const uint32_t id = records_->router->lastChipId;
    if (std::find(chip.vbgCheckList.begin(), chip.vbgCheckList.end(), id) == chip.vbgCheckList.end()) {
        ShowText(records_->MessageText("ChipUnSupportVBG"));
        return false;
    }
    char code[16];
    std::string text;
    if (hv >= 0x60 && hv <= 0x9F) {
        std::snprintf(code, sizeof code, "(0x%02X)", hv);
        text = records_->MessageText("HV_VBG_Invalid") + code;
    }
    if (lv < 0x20 || lv == 0xFF) {
        std::snprintf(code, sizeof code, "(0x%02X)", lv);
        text += (text.empty() ? "" : "\n") + records_->MessageText("LV_VBG_Invalid") + code;
    }
    if (text.empty()) return true;
    ShowText(text);
    return false;
}

// Unless keepMode is set, the read runs in writer mode and the mode found on entry is put back, so
// the caller can go on as before.
void CFlashCtrl::LogSystemConfig(bool keepMode) {
    const IC_INFO &chip = *records_->selection.chip;
    CJvDriverRouter &driver = *records_->router;
    CDriverLog &log = records_->logs[kMainLog];
    log.Printf("%s\n", kStars);
    log.Write("Read System Config from Chip:\n");
    const BoardMode mode = driver.Mode();
    if (!keepMode) driver.SetMode(eWtriterMode);
    std::vector<uint8_t> bytes(std::max<uint32_t>(chip.unOptByteCount, 1), 0);
    ReadCode(bytes.data(), chip.unOPT_SADDR, chip.unOptByteCount);
    if (!keepMode) driver.SetMode(mode);
    log.Write("\n");
    log.Printf("%s\n", kStars);
}

// Reads the whole flash in writer mode and then returns the board to the mode it was in.
void CFlashCtrl::ReadRom() {
    const IC_INFO &chip = *records_->selection.chip;
    CJvDriverRouter &driver = *records_->router;
    records_->logs[kMainLog].Write("\nCFlashCtrl::ReadRom()\n");
    const BoardMode mode = driver.Mode();
    driver.SetMode(eWtriterMode);
    std::vector<uint8_t> bytes(chip.unFlashSize, 0);
    ReadCode(bytes.data(), 0, bytes.size());
    driver.SetMode(mode);
}

// Does nothing on a chip without page select, so callers need not test for it. Mode 3 erases the
// whole region and ignores page; the other modes erase one page. The page number is the address
// divided by 256, so 0x1200 is page 0x12. The page is selected before each erase call, as the
// erase itself names no region.
void CFlashCtrl::ErasePageArea(int region, uint32_t page, int mode) {
    const IC_INFO &chip = *records_->selection.chip;
    if (!chip.IsPageSelectChip()) return;
    CJvDriverRouter &driver = *records_->router;
    if (mode == 3) {
        driver.Call(::SelectFlashPage, chip.bDelayMode, region, kPageEraseAll, false);
        driver.Call(::ErasePage, kErasePageAll);
        return;
    }
    if (region == kAreaSecond) page |= chip.unInfoPageEraseOrValue;
    driver.Call(::SelectFlashPage, chip.bDelayMode, region, kPageErase, false);
    driver.Call(::ErasePage, static_cast<uint8_t>(page));
}

// Builds the configuration bytes for the emulator: the first mask clears bits of the project's
// value and the second sets bits. With 0x5A, masks 0xF0 and 0x01, the result is 0x51. At most
// kConfigByteCount bytes are written to dst, and read must hold as many.
void CFlashCtrl::BuildSystemConfig(uint8_t *dst, const uint8_t *read, IC_INFO &chip) {
    const uint32_t count = std::min<uint32_t>(chip.unOptByteCount, kConfigByteCount);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t iceValue = static_cast<uint8_t>((chip.byCfg[i] & chip.byOPT_ICE_A[i]) | chip.byOPT_ICE_O[i]);
        if (i == chip.unW_IRCF) {
            if (records_->project.IRCF_O) {
                dst[i] = iceValue;
                records_->logs[kMainLog].Printf("Overwrtie IRCF 0x%04X\n", iceValue);
                if (!chip.HasRole(ChipRole::FrequencyNoteExempt)) {
                    Notices notices;
                    chip.CheckFrequencySuggestion(records_->selection.optionWarnShown, notices);
                    records_->ShowNotices(notices);
                }
            } else {
                // Keeps the chip's own low five bits and takes the upper three from the project:
                // 0xA3 built and 0x15 read give 0xB5. Taking all eight from the project would lose
                // the calibration in the chip.
                dst[i] = static_cast<uint8_t>((iceValue & 0xE0) | (read[i] & 0x1F));
            }
            // The merged value goes back into the chip record, so later builds start from it.
            // LoadNMI2K builds twice, and the second run gives the same byte.
            chip.byCfg[i] = dst[i];
        } else if (chip.nRomInfoEnable && chip.unConfigWordChecksumInvert == 1) {
            // Here the bits outside the first mask end as 1 instead of 0: 0x5A with masks 0xF0 and
            // 0x01 gives 0x5F, where the plain form gives 0x51.
            dst[i] = static_cast<uint8_t>(~(~chip.byCfg[i] & chip.byOPT_ICE_A[i]) | chip.byOPT_ICE_O[i]);
        } else {
            dst[i] = iceValue;
        }
    }
    if (chip.sysCfg.nShowATKDisable) {
        SYSCFG_NODE node;
        if (!chip.sysCfg.FindNode("ATDK", node)) {
            // The bit is changed only if its node lies within the bytes built here. It works the
            // inverted way: enabling ATK clears the bit, disabling sets it.
            records_->sink.ShowMessage("Failed to Load ATK Disable Info");
        } else if (chip.sysCfg.nIsChangeFlash && node.nLocation >= 0 && static_cast<uint32_t>(node.nLocation) < count &&
                   node.nStartBit >= 0 && node.nStartBit < 8) {
            const uint8_t bit = static_cast<uint8_t>(1u << node.nStartBit);
            if (records_->project.SYSCFG_ATK_ENABLE)
                dst[node.nLocation] &= static_cast<uint8_t>(~bit);
            else
                dst[node.nLocation] |= bit;
        }
    }
    if (!records_->work.toolMode) chip.ClearMovcLockBits(dst);
}

// Reads the configuration word until three good reads in a row agree; the two kept bytes go to the
// driver context, all the bytes read to `stored`. A chip of more than two configuration bytes
// compares all of them.
bool CFlashCtrl::ReadConfigStable(std::vector<uint8_t> &stored) {
    const IC_INFO &chip = *records_->selection.chip;
    CJvDriverRouter &driver = *records_->router;
    // Configuration bytes above the flash are read from their own address. Otherwise the last
    // kConfigReadBytes of the flash are read, and the configuration bytes are the last ones in the
    // buffer. LoadNMI2K relies on that second layout when it takes the band-gap bytes from the
    // same buffer.
    const bool above = chip.unOPT_SADDR > chip.unFlashSize;
    const uint32_t count = chip.unOptByteCount;
    stored.clear();
    int equal = 0;
    for (int attempt = 1; attempt <= kConfigReadTries; ++attempt) {
        records_->logs[kMainLog].Printf("Read System config try : %d \n", attempt);
        uint8_t *buffer = driver.configReadBuffer;
        std::memset(buffer, 0, kConfigReadBytes);
        bool good = above ? ReadCode(buffer, chip.unOPT_SADDR, std::min<uint32_t>(count, kConfigReadBytes))
                          : ReadCode(buffer, chip.unFlashSize - kConfigReadBytes, kConfigReadBytes);
        if (good) {
            std::vector<uint8_t> now;
            if (count == 1) {
                // A chip with one configuration byte gets a filler as its second, so that stored
                // still has two entries; the filler takes no part in the comparison.
                now = {above ? buffer[0] : buffer[15], kAbsentConfigByte};
            } else if (count == 2) {
                now = above ? std::vector<uint8_t>{buffer[0], buffer[1]} : std::vector<uint8_t>{buffer[14], buffer[15]};
            } else {
                const uint32_t n = std::min<uint32_t>(count, kConfigReadBytes);
                const uint8_t *from = above ? buffer : buffer + kConfigReadBytes - n;
                now.assign(from, from + n);
            }
            const size_t compared = count == 1 ? 1 : now.size();
            if (stored.empty()) {
                stored = now;
                equal = 1;
            } else if (std::equal(now.begin(), now.begin() + compared, stored.begin())) {
                ++equal;
            } else {
                stored = now;
                // The first value starts the count at 1 but a changed one at 0, so after a change
                // kConfigStableReads further equal reads must follow. A failed read leaves the
                // count alone and just uses up one of the tries.
                equal = 0;
            }
            if (equal >= kConfigStableReads) {
                records_->work.storedCfgWord[0] = stored[0];
                records_->work.storedCfgWord[1] = stored.size() > 1 ? stored[1] : kAbsentConfigByte;
                return true;
            }
        }
        Sleep(kConfigReadPauseMs);
    }
    return false;
}

namespace {

// The first address from `start` on, of `length` addresses, that one of the ranges fills; false
// when none does.
bool FirstUsedAddress(const std::vector<AddressRange> &ranges, uint32_t start, uint32_t length, uint32_t &first) {
    bool found = false;
    for (const AddressRange &r : ranges) {
        const uint64_t from = std::max<uint64_t>(r.start, start);
        const uint64_t to = std::min<uint64_t>(uint64_t{r.start} + r.length, uint64_t{start} + length);
        if (from >= to || (found && from >= first)) continue;
        first = static_cast<uint32_t>(from);
        found = true;
    }
    return found;
}

} // namespace

// Places the monitor (the NMI section) and its jump vector in the program buffers. The program's
// image is the code image, whose buffer `userImage` is: its ranges are the addresses it uses.
bool CFlashCtrl::PlaceMonitor(const std::string &monitor, const uint8_t *userImage) {
    IC_INFO &chip = *records_->selection.chip;
    std::vector<uint8_t> &nmi = records_->work.nmiBuf, &rom = records_->work.romBuf;
    // Both buffers hold the program bytes first and then, from this offset, one flag per address;
    // a 1 marks an address that the monitor or a vector fills. AllocateProgramBuffers must have
    // run before.
    const uint32_t flags = kProgramBufferBytes;
    std::string bytes, reason;
    if (!platform::ReadWholeFileUpTo(monitor, kProgramBufferBytes, bytes, reason)) {
        ShowText("Fail to open file(NMI)");
        ShowText(reason == platform::kNotOpened ? monitor : monitor + " " + reason);
        records_->reporter.StopProgress();
        return false;
    }
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    records_->reporter.SetProgress(3);
    // Recorded before any of the checks, since WriteEmulatorImage takes the vector address from
    // here even when no monitor range exists.
    MONITOR_VECTORS &v = records_->work.monitorVectors;
    v.vectorAddress = chip.unVECTOR + chip.unBootVector;
    v.ispVector = chip.unISPVECTOR;
    v.monitorStart = chip.unSADDR_ICE;
    v.monitorEnd = chip.unEADDR_ICE;
    const bool hasRange = chip.unEADDR_ICE > chip.unSADDR_ICE;
    // The end address is inclusive and so must be below the file size. These tests guard the
    // copies below, which do no checking of their own.
    const bool fits = file.size() <= kMaxMonitorFileBytes && chip.unEADDR_ICE < file.size() &&
                      chip.unVECTOR + kMonitorHeadBytes <= file.size() && v.vectorAddress + kVectorJumpBytes <= flags;
    // An end that is not above the start means that the chip data names no monitor section; this
    // is a success with nothing placed.
    if (!hasRange) return true;
    if (!fits) {
        // In tool mode nothing of the monitor is needed; a debug session cannot do without it.
        if (records_->work.toolMode) return true;
        ShowText("The monitor file cannot be placed (larger than 64 KB or shorter than its monitor range):\n" +
                 monitor);
        records_->reporter.StopProgress();
        return false;
    }
    auto flag = [&](std::vector<uint8_t> &buffer, uint32_t from, uint32_t count) {
        std::fill(buffer.begin() + flags + from, buffer.begin() + flags + from + count, 1);
    };
    // Both ends belong to the section, so 0x3800 to 0x3FFF is a length of 0x800.
    const uint32_t start = chip.unSADDR_ICE, length = chip.unEADDR_ICE - chip.unSADDR_ICE + 1;
    // While debugging the monitor takes its section: a program that reaches into it would lose those
    // bytes to the monitor without a word, whatever their value (a table of blank bytes is the
    // program's as much as code is).
    uint32_t used = 0;
    if (!records_->work.toolMode && FirstUsedAddress(records_->codeImage.ranges, start, length, used)) {
        ShowText(FormatChecked(records_->folder.MessageTextOr("MonitorSectionOverlap", kMonitorOverlapText),
                               {used, start, chip.unEADDR_ICE}) +
                 CodeRangeLinkHint(*records_, chip));
        records_->reporter.StopProgress();
        return false;
    }
    if (chip.szFILE_ID.find("ICE52") != std::string::npos || chip.szFILE_ID.find("ICE51") != std::string::npos) {
        // For these chips the rom buffer first takes the whole file, and the user's bytes are then
        // laid over it up to the monitor's start, leaving out the vector jump. The order matters:
        // copying the file last would wipe out the user's program.
        std::copy(file.begin(), file.end(), rom.begin());
        std::copy(rom.begin() + start, rom.begin() + start + length, nmi.begin() + start);
        flag(nmi, start, length);
        // The jump to the monitor is built here rather than taken from the file, with the high
        // address byte first: a start of 0x3800 gives 38 00 after the opcode.
        nmi[v.vectorAddress] = kLongJumpOpcode;
        nmi[v.vectorAddress + 1] = static_cast<uint8_t>(start >> 8);
        nmi[v.vectorAddress + 2] = static_cast<uint8_t>(start);
        flag(nmi, v.vectorAddress, kVectorJumpBytes);
        flag(rom, v.vectorAddress, kVectorJumpBytes);
        flag(rom, start, length);
        std::copy(userImage, userImage + v.vectorAddress, rom.begin());
        // If the monitor starts at or before the end of the jump, there is nothing between them,
        // and the copy would run over a reversed range.
        if (start > v.vectorAddress + kVectorJumpBytes)
            std::copy(userImage + v.vectorAddress + kVectorJumpBytes, userImage + start,
                      rom.begin() + v.vectorAddress + kVectorJumpBytes);
    } else {
        // The head of the file goes to the plain vector address and to the one moved by the boot
        // vector. With a boot vector of 0 the two are the same.
        std::copy(file.begin() + chip.unVECTOR, file.begin() + chip.unVECTOR + kMonitorHeadBytes,
                  nmi.begin() + chip.unVECTOR);
        std::copy(file.begin() + chip.unVECTOR, file.begin() + chip.unVECTOR + kMonitorHeadBytes,
                  nmi.begin() + v.vectorAddress);
        std::copy(file.begin() + start, file.begin() + start + length, nmi.begin() + start);
        flag(nmi, v.vectorAddress, kVectorJumpBytes);
        flag(rom, v.vectorAddress, kVectorJumpBytes);
        flag(nmi, start, length);
        flag(rom, start, length);
    }
    // A second vector address, if there is one, gets a copy of the vector just placed, so this
    // must stay after both branches. An address of 0 means that there is none.
    if (chip.unISPVECTOR != 0 && chip.unISPVECTOR + chip.unISPVECTOR_SIZE <= flags &&
        v.vectorAddress + chip.unVECTOR_SIZE <= flags) {
        flag(nmi, chip.unISPVECTOR, chip.unISPVECTOR_SIZE);
        flag(rom, chip.unISPVECTOR, chip.unISPVECTOR_SIZE);
        std::copy(nmi.begin() + v.vectorAddress, nmi.begin() + v.vectorAddress + chip.unVECTOR_SIZE,
                  nmi.begin() + chip.unISPVECTOR);
    }
    return true;
}

// Prepares the target in a fixed order: identity, monitor placement, stable configuration read,
// unlock, erase, then the emulator image. In tool mode it normally ends after the erase, as no
// emulator image is needed. The chip's configuration has to be read before the erase, which
// destroys it. userImage must reach at least to the monitor's start.
bool CFlashCtrl::LoadNMI2K(const std::string &base, const uint8_t *userImage, bool dump) {
    IC_INFO &chip = *records_->selection.chip;
    CJvDriverRouter &driver = *records_->router;
    CDriverLog &log = records_->logs[kMainLog];
    CIdeReporter &progress = records_->reporter;
    log.Write("BOOL CFlashCtrl::LoadNMI2K(CString strOutFilePath)\n");
    records_->services.ShowApNote();
    progress.StartProgress("Initialize target board...");
    if (chip.unICROM_TYPE == kNoUnlockType6) records_->project.ICE_MESS = false;
    // Has to come before PlaceMonitor, which adds the boot vector to the vector address.
    chip.ParseBootVector();
    chipConfig.clear();
    // Records of an earlier run must go before the first write, or bytes expected on another chip
    // would be mixed with this one's.
    configOnChip_.clear();
    tracked_.clear();
    if (!CheckChipId()) return false;
    progress.SetProgress(1);
    progress.SetProgress(2);
    const std::string monitor = records_->folder.MonitorFilePath(chip);
    log.Printf("[FILE_ID]\n%s\n", monitor.c_str());
    records_->work.AllocateProgramBuffers();
    if (!PlaceMonitor(monitor, userImage)) return false;
    records_->services.ShowIceModeNote();
    records_->services.ShowIDataNote();
    progress.SetProgress(5);
    std::vector<uint8_t> &nmi = records_->work.nmiBuf, &rom = records_->work.romBuf;
    const uint32_t count = std::min<uint32_t>(chip.unOptByteCount, kConfigByteCount);
    if (chip.unOPT_SADDR + count <= kProgramBufferBytes)
        std::copy(chip.byOPT_ICE, chip.byOPT_ICE + count, nmi.begin() + chip.unOPT_SADDR);

    // A chip with more than kConfigByteCount configuration bytes skips this whole block, and with
    // it the firmware check, the unlock and the erase.
    if (chip.unOptByteCount <= kConfigByteCount) {
        if (!CheckMinFirmwareVersion()) return false;
        driver.SetMode(eIceMode);
        records_->flow.ApplyStep("InitialTarget_ReadSystemConfig");
        driver.EnableWriteSystemConfig2Byte(true);
        std::vector<uint8_t> stored;
        bool stable = ReadConfigStable(stored);
        // Bytes 12 and 13 of the last raw read are band-gap values only when that read covered the
        // end of the flash, hence the address test.
        if (chip.unOPT_SADDR < chip.unFlashSize &&
            !CheckBandGap(driver.configReadBuffer[12], driver.configReadBuffer[13]))
            return false;
        if (!stable) {
            driver.EnableWriteSystemConfig2Byte(false);
            records_->sink.IdeText("CFG word read failed!\n");
            ShowText(records_->MessageText("SystemConfigVerifyFailed"));
            return false;
        }
        log.Write("Read System Config from Chip:\n");
        log.HexDump(stored.data(), stored.size());
        // The chip's own bytes: the source of the calibration bits every later build keeps, and
        // what the flash holds until it is erased or written.
        chipConfig.assign(kConfigByteCount, kAbsentConfigByte);
        std::copy(stored.begin(), stored.begin() + std::min<size_t>(stored.size(), kConfigByteCount),
                  chipConfig.begin());
        configOnChip_ = chipConfig;
        // The protect bit sits in the last configuration byte. With a single byte, back() would
        // return the filler that ReadConfigStable added, so the first one is taken.
        const uint8_t last = count == 1 ? stored[0] : stored.back();
        const bool inverted = chip.nRomInfoEnable == 1 && chip.nRomInfoType == 1 && chip.unUnlockProtectBitInvert == 1;
        // On inverted chips a cleared bit means protected, on the others a set one.
        const bool protectedChip = inverted ? (last & kProtectBit) == 0 : (last & kProtectBit) != 0;
        if (protectedChip && chip.unICROM_TYPE != kNoUnlockType6 && chip.unICROM_TYPE != kNoUnlockType2) {
            records_->work.wasProtected = true;
            records_->flow.ApplyStep("InitialTarget_Before_UnlockProtected");
            driver.API_ICE_UnlockProtect(chip.unICROM_TYPE, false, 0);
            driver.SetMode(eIceMode);
            records_->flow.ApplyStep("InitialTarget_After_UnlockProtected");
            // The clearing is read back with the download's verification, unless the page erase
            // below sets the flash blank again.
            if (records_->project.UNLOCK_PROTECT_PLUS_ERASE) {
                // The code end is inclusive, so an end of 0x3FFF needs 0x4000 zeros.
                std::vector<uint8_t> zeros(chip.unCodeEndAddr + 1, 0);
                if (chip.IsPageSelectChip())
                    WriteCode(zeros.data(), 0, zeros.size());
                else
                    WriteTracked(zeros.data(), 0, zeros.size());
            }
        }
        driver.EnableWriteSystemConfig2Byte(false);
        // Must run before the erase, which reads the reserve choice and its limits from the
        // record.
        chip.ParseIapReserveRange();
        if (chip.IsPageSelectChip()) {
            if (chip.unIapReserveChoice == 0) {
                ErasePageArea(kAreaMain, kErasePageAll, 3);
            } else if (chip.unMainRomPageSize != 0) {
                // Erases page by page and spares those that start within the reserve, both limits
                // included. With pages of 0x200 and a reserve from 0x3000 to 0x37FF, the pages at
                // 0x3000 to 0x3600 stay and the one at 0x3800 is erased as page 0x38.
                for (uint32_t i = 0; i < chip.unFlashSize / chip.unMainRomPageSize; ++i) {
                    uint32_t p = i * chip.unMainRomPageSize;
                    if (p < chip.unIapReserveStart || p > chip.unIapReserveEnd) ErasePageArea(kAreaMain, p >> 8, 2);
                }
            }
            // Addresses from the flash size upward lie in the second area, at the remainder: with
            // a flash of 0x4000, address 0x4100 becomes 0x100, which is page 1.
            if (chip.unOPT_SADDR >= chip.unFlashSize)
                ErasePageArea(kAreaSecond, (chip.unOPT_SADDR % chip.unFlashSize) >> 8, 2);
            if ((chip.unCrc16HiAddr >= chip.unFlashSize || chip.unCrc16LoAddr >= chip.unFlashSize) && OnChipCrc16())
                ErasePageArea(kAreaSecond, (chip.unCrc16LoAddr % chip.unFlashSize) >> 8, 2);
            // After the erase the chip holds blank configuration bytes, while chipConfig keeps
            // those read before it for their calibration bits. The two must not be merged.
            configOnChip_.assign(kConfigByteCount, chip.BlankByte());
        }
        if (records_->work.wasProtected && chip.IsPageSelectChip()) {
            records_->flow.ApplyStep("InitialTarget_ReadID");
            uint8_t tail[kConfigReadBytes];
            ReadCode(tail, chip.unFlashSize - kConfigReadBytes, sizeof tail);
        }
        records_->flow.ApplyStep("InitialTarget_After_ReadSystemConfig");
        progress.SetProgress(10);
        // The unlock and the erase above are all that a tool-mode download needs from here; the
        // rest serves debugging.
        if (records_->work.toolMode) {
            progress.SetProgress(100);
            progress.StopProgress();
            progress.StartProgress("Loading...");
            return true;
        }
        if (chip.nDebugNotReady) {
            ShowText(records_->MessageText("DebugNotReady"));
            return false;
        }
        // Debugging with the on-chip CRC16 on clears the CRC range. Not on a page-select flash: a
        // cleared bit there becomes 1 again only by a page erase, which neither a later download nor
        // a code write of the session does, so the program could no longer be written. The page
        // erase above has left that range at the chip's blank byte, the value the burn file's CRC
        // counts free bytes with.
        const bool debugWithCrc = chip.bBootVector ? chip.unBootEnableDebug == 1 : chip.unEnableDebug == 1;
        if (OnChipCrc16() && debugWithCrc && !chip.IsPageSelectChip()) {
            // Chips with a boot vector clear from it up to the end of the boot CRC, the others the
            // plain CRC range. The end address is exclusive in both, and the tests keep the
            // unsigned difference from wrapping into a huge size.
            if (chip.bBootVector && chip.unBOOTV_ISP_MODE == 0 && chip.unCODE_END_BOOTCRC16CAl > chip.unBootVector) {
                std::vector<uint8_t> zeros(chip.unCODE_END_BOOTCRC16CAl - chip.unBootVector, 0);
                WriteTracked(zeros.data(), chip.unBootVector, zeros.size());
            } else if (!chip.bBootVector && chip.unCRC16EndAddr > chip.unCRC16StartAddr) {
                std::vector<uint8_t> zeros(chip.unCRC16EndAddr - chip.unCRC16StartAddr, 0);
                WriteTracked(zeros.data(), chip.unCRC16StartAddr, zeros.size());
            }
        }
        if (chip.unOPT_SADDR + count <= kProgramBufferBytes) {
            std::vector<uint8_t> read(kConfigByteCount, 0);
            std::copy(stored.begin(), stored.begin() + std::min<size_t>(stored.size(), read.size()), read.begin());
            BuildSystemConfig(nmi.data() + chip.unOPT_SADDR, read.data(), chip);
            BuildSystemConfig(rom.data() + chip.unOPT_SADDR, read.data(), chip);
            // With the inverted meaning a set bit is the unprotected state, so the emulator image
            // is not written as protected.
            if (chip.unUnlockProtectBitInvert == 1 && chip.nRomInfoEnable == 1 && count > 0)
                nmi[chip.unOPT_SADDR + count - 1] |= kProtectBit;
        }
    }
    log.Write("After UnProtected\n");
    log.Write("Show Buffer about System Config\n");
    log.Write("_pNMIBuf->OPCODE System Config:");
    // The offset is held down so that the dump stays within the program half of the buffer, even
    // for configuration bytes that lie beyond it.
    log.HexDump(nmi.data() + std::min(chip.unOPT_SADDR, kProgramBufferBytes - count), count);
    log.Write("_pROMBuf->OPCODE System Config:");
    log.HexDump(rom.data() + std::min(chip.unOPT_SADDR, kProgramBufferBytes - count), count);
    progress.SetProgress(15);
    if (LoggingOn()) {
        LogSystemConfig(false);
        ReadRom();
    }
    return WriteEmulatorImage(dump, base);
}

// Writes the vector, the monitor and the configuration bytes of the emulator image.
bool CFlashCtrl::WriteEmulatorImage(bool dump, const std::string &base) {
    IC_INFO &chip = *records_->selection.chip;
    CJvDriverRouter &driver = *records_->router;
    CDriverLog &log = records_->logs[kMainLog];
    CIdeReporter &progress = records_->reporter;
    const std::vector<uint8_t> &nmi = records_->work.nmiBuf;
    const MONITOR_VECTORS &v = records_->work.monitorVectors;
    const bool words = chip.bWriteWord && chip.unWriteWordSize > 3;
    // On write-word chips each write starts at the unit boundary below and covers whole units.
    // The vector and the monitor are read back with the download's verification (WriteTracked);
    // the configuration bytes are read back here.
    auto write = [&](uint32_t from, uint32_t count, bool tracked) {
        if (words) {
            // With a unit of 4, three bytes from 0x3B become eight bytes from 0x38. The added
            // bytes are taken from the nmi buffer as they stand there.
            const uint32_t unit = chip.unWriteWordSize;
            const uint32_t aligned = from - from % unit;
            count = ((from + count - aligned + unit - 1) / unit) * unit;
            from = aligned;
        }
        // A range past the buffer returns 0, which the checked callers treat like a failed write.
        if (from + count > kProgramBufferBytes) return 0;
        return tracked ? WriteTracked(nmi.data() + from, from, count) : WriteCode(nmi.data() + from, from, count);
    };
    auto failed = [&]() {
        records_->sink.IdeText("Write ROM failed!\n");
        return false;
    };
    write(chip.unVECTOR, kVectorJumpBytes, true);
    if (!write(v.vectorAddress, kVectorJumpBytes, true)) return failed();
    progress.SetProgress(20);
    log.Printf("After Write Address 0x%04X\n", v.vectorAddress);
    if (chip.unEADDR_ICE > chip.unSADDR_ICE && !write(chip.unSADDR_ICE, chip.unEADDR_ICE - chip.unSADDR_ICE + 1, true))
        return failed();
    progress.SetProgress(90);
    log.Printf("After Write Address 0x%04X\n", chip.unSADDR_ICE);
    if (!records_->work.toolMode) driver.EnableWriteSystemConfig2Byte(ConfigWrittenWhole());
    const uint32_t count = std::min<uint32_t>(chip.unOptByteCount, kConfigByteCount);
    bool ok;
    if (words) {
        // Whole units around the configuration bytes, read back as written.
        const uint32_t unit = chip.unWriteWordSize, from = chip.unOPT_SADDR - chip.unOPT_SADDR % unit;
        const uint32_t length = ((chip.unOPT_SADDR + count - from + unit - 1) / unit) * unit;
        std::vector<uint8_t> back(length, 0);
        // The order of the conditions matters: the chip is read back only after a successful
        // write, and the comparison runs only on a range that lies within the buffer. The range is
        // rounded just as in write, so it covers exactly the bytes written.
        ok = write(chip.unOPT_SADDR, count, false) != 0 && from + length <= kProgramBufferBytes &&
             ReadCode(back.data(), from, length) != 0 && std::equal(back.begin(), back.end(), nmi.begin() + from);
    } else {
        ok = chip.unOPT_SADDR + count <= kProgramBufferBytes &&
             WriteConfigVerified(nmi.data() + chip.unOPT_SADDR, count, 0);
    }
    if (!ok) return failed();
    driver.EnableWriteSystemConfig2Byte(false);
    if (dump) {
        log.Write("After Write System Config\n");
        std::vector<uint8_t> flash(chip.unFlashSize, 0);
        ReadCode(flash.data(), 0, flash.size());
        // In the dump the configuration bytes are those meant to be written, not those read,
        // provided they lie within the flash.
        if (chip.unOPT_SADDR + count <= flash.size())
            std::copy(nmi.begin() + chip.unOPT_SADDR, nmi.begin() + chip.unOPT_SADDR + count,
                      flash.begin() + chip.unOPT_SADDR);
        const std::string readName = base + "_NMIread.bin", romName = base + "_ROM.bin";
        // Dumps for the log's reader: one that cannot be written is said there, and the download
        // goes on.
        const std::pair<const std::string &, std::string_view> dumps[] = {
            {readName, {reinterpret_cast<const char *>(flash.data()), flash.size()}},
            {romName, {reinterpret_cast<const char *>(records_->work.romBuf.data()), chip.unFlashSize}}};
        for (const auto &[name, bytes] : dumps) {
            std::string reason;
            if (!WriteWholeFile(name, bytes, &reason))
                log.Write(records_->folder.FileNotWrittenText(name, reason) + "\n");
        }
        log.Printf("Read Flash Data:%s\n", readName.c_str());
        log.HexDump(flash.data(), flash.size());
        log.Printf("_pROMBuf Data:%s\n", romName.c_str());
        log.HexDump(records_->work.romBuf.data(), chip.unFlashSize);
    }
    progress.SetProgress(100);
    progress.StopProgress();
    progress.StartProgress("Loading...");
    return true;
}
