// CFlashCtrl, second half: erase, the system-configuration section, program and verify.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "chipdb/option_table.h"
#include "chipdb/text_format.h"
#include "emulink/burn_maker.h"
#include "emulink/code_image.h"
#include "emulink/driver_records.h"
#include "emulink/driver_router.h"
#include "emulink/flash_ctrl.h"
#include "emulink/flow_control.h"

// The chip's own default byte when its ROM info is enabled, otherwise 0. Writing and verifying the
// first three bytes of a boot-vector chip both take the fill from here, so they agree.
uint8_t CFlashCtrl::BootFillByte() const {
    const IC_INFO &chip = *records_->selection.chip;
    return chip.nRomInfoEnable == 1 ? static_cast<uint8_t>(chip.unMaiRomDefaultValue) : 0;
}

// Writes zeros over 0 to unCodeEndAddr and reads the range back; one byte that is not 0 fails the
// erase. Returns 0 on success, the opposite sense of WriteCode and ReadCode.
int CFlashCtrl::EraseFlash() {
    const IC_INFO &chip = *records_->selection.chip;
    CDriverLog &log = records_->logs[kMainLog];
    records_->flow.ApplyStep("Erase_Write_0");
    log.Write("int EraseFlash (void)\n");
    records_->work.AllocateProgramBuffers();
    std::fill(records_->work.romBuf.begin(), records_->work.romBuf.end(), 0);

    // The IAP area's size, for the log.
    uint32_t iapSize = 0;
    if (chip.unICROM_TYPE != kNoUnlockType6 && chip.unICROM_TYPE != kNoUnlockType2 && chip.unOptByteCount > 0) {
        uint8_t cfg[kConfigByteCount] = {};
        ApplyConfigBytes(cfg, sizeof cfg, chip, chip.byOPT_HEX_A, chip.byOPT_HEX_O, kConfigBufferMode);
        const uint32_t last = std::min<uint32_t>(chip.unOptByteCount, kConfigByteCount) - 1;
        if (chip.unIAPADDR != kNoByteIndex && chip.unIAPADDR < kConfigByteCount && (cfg[last] & kProtectBit) == 0 &&
            chip.unIAP_BASE_VALUE != 0) {
            // With a base of 15 and a low nibble of 12, n is 3, and a chip without a size table
            // gets 2 << 2 = 8. A nibble above the base wraps n to a huge number that both bounds
            // reject, leaving 0.
            uint32_t n = chip.unIAP_BASE_VALUE - (cfg[chip.unIAPADDR] & 0x0F);
            if (chip.bHasIAP_SIZE && n < static_cast<uint32_t>(kIapSizeCount))
                iapSize = chip.unIAP_SIZE[n];
            else if (!chip.bHasIAP_SIZE && n > 1 && n < 32)
                iapSize = 2u << (n - 1);
        }
    }
    log.Write(
        "m_pJvDriver->API_ICE_WriteCodeAnyLen( (*_ppROMBuf)->OPCODE,0 & 0x00FFFFFF,m_pChipInfo->unFlashSize-nIAP_n,"
        "m_pChipInfo->unFlashSize,m_pChipInfo->unICROM_TYPE, 0, m_pChipInfo->bDelayMode)\n");
    if (LoggingOn()) {
        log.Write("Before Erase Rom\n");
        LogSystemConfig(false);
    }
    log.Printf("Write 0 to Flash , 0 ~ 0x%4X\n", chip.unCodeEndAddr);
    const size_t n = chip.unCodeEndAddr + 1;
    // This write's writer-mode entry may erase the whole flash (ROM type 1): the one erase of the
    // download.
    records_->router->EraseFlashOnEntry(true);
    const bool cleared = WriteCode(records_->work.romBuf.data(), 0, n) != 0;
    // Switched off before the result is tested, so a failed erase cannot leave a later writer-mode
    // entry free to erase the flash again.
    records_->router->EraseFlashOnEntry(false);
    if (!cleared) {
        log.Write("EraseFlash failed!\n");
        return 1;
    }
    if (LoggingOn()) {
        log.Write("After Erase Rom\n");
        LogSystemConfig(false);
    }
    // Starts as 0xFF so that a byte the read leaves untouched cannot pass for an erased one. The
    // dump comes before the read's result is tested, so a failed read is logged too.
    std::vector<uint8_t> back(n, 0xFF);
    bool read = ReadCode(back.data(), 0, n) != 0;
    log.Write("m_pJvDriver->API_ICE_ReadCodeAnyLen(Buf_cal,0 & 0x00FFFFFF,m_pChipInfo->unCodeEndAddr + 1,"
              "m_pChipInfo->unICROM_TYPE);\n");
    log.Printf("Buf_cal,size = %zu, 0x%4X\n", n, chip.unFlashSize - iapSize);
    log.HexDump(back.data(), n);
    if (!read) return 1;
    for (size_t i = 0; i < n; ++i) {
        if (back[i] == 0) continue;
        log.Printf("EraseFlash failed!\n if(Buf_cal[%zu] != 0) ", i);
        if (LoggingOn()) LogSystemConfig(false);
        return 1;
    }
    log.Write("int EraseFlash (void) Exit\n");
    return 0;
}

// Sends parts of nmiBuf, which is indexed by flash address. The chip's own config bytes must have
// been read before this call, because WriteConfigVerified refuses to write without them.
bool CFlashCtrl::WriteNMIsection(bool onlyConfig) {
    const IC_INFO &chip = *records_->selection.chip;
    CDriverLog &log = records_->logs[kMainLog];
    log.Write("BOOL CFlashCtrl::WriteNMIsection()\n");
    records_->flow.ApplyStep("Erase_WriteSystemConfig");
    records_->router->SetMode(eIceMode);
    records_->work.AllocateProgramBuffers();
    const std::vector<uint8_t> &nmi = records_->work.nmiBuf;
    const MONITOR_VECTORS &v = records_->work.monitorVectors;
    if (!onlyConfig) {
        if (v.vectorAddress + kVectorJumpBytes <= kProgramBufferBytes)
            WriteCode(nmi.data() + v.vectorAddress, v.vectorAddress, kVectorJumpBytes);
        // monitorEnd is the last byte, not one past it: 0x100 to 0x1FF sends 0x100 bytes. That is
        // why this bound uses < where the jump's uses <=.
        if (v.monitorEnd > v.monitorStart && v.monitorEnd < kProgramBufferBytes)
            WriteCode(nmi.data() + v.monitorStart, v.monitorStart, v.monitorEnd - v.monitorStart + 1);
    }
    const uint32_t count = std::min<uint32_t>(chip.unOptByteCount, kConfigByteCount);
    bool ok =
        chip.unOPT_SADDR + count <= kProgramBufferBytes && WriteConfigVerified(nmi.data() + chip.unOPT_SADDR, count, 0);
    if (!ok) records_->sink.IdeText("Write ROM failed!\n");
    log.Write("BOOL CFlashCtrl::WriteNMIsection() Exit\n");
    return ok;
}

// The page-lock windows, tested for every address of the block. Addresses at or above the 12K
// lock's end are left alone: the block is cut there (nothing at all when it starts there).
int CFlashCtrl::CheckWindows(uint32_t start, uint32_t &length) {
    const IC_INFO &chip = *records_->selection.chip;
    // Result 0 lets the caller go on with what is left in `length`, 1 means a locked address was
    // hit and the user was told, 2 means no bytes are left.
    if (!chip.byPageLockEnable) return 0;
    const PROJECT_SETTINGS &project = records_->project;
    // With CodeEnd at 0x3000, 0x200 bytes at 0x2F00 are cut to 0x100, and a block at 0x3000 is cut
    // to 0. The caller's own length changes, so its later steps handle only that part.
    if (project.pageLock12K && start + length > chip.checksum2.CodeEnd)
        length = start >= chip.checksum2.CodeEnd ? 0 : chip.checksum2.CodeEnd - start;
    // Has to come before inside(), where start + length - 1 would wrap to 0xFFFFFFFF for an empty
    // block at 0.
    if (length == 0) return 2;
    // Gives the lowest address shared with the window: 0x2F00 to 0x30FF against 0x3000 to 0x30FF
    // gives 0x3000. The signed 64-bit result keeps -1 apart from every 32-bit address.
    auto inside = [&](const CHECKSUM_RANGE &w) -> int64_t {
        uint32_t from = std::max(start, w.CodeErrStart);
        uint32_t to = std::min(start + length - 1, w.CodeErrEnd);
        return from <= to ? static_cast<int64_t>(from) : -1;
    };
    int64_t hit = -1;
    if (project.pageLock12K) hit = inside(chip.checksum2);
    if (hit < 0 && project.pageLockEnd4K) hit = inside(chip.checksum1);
    if (hit < 0) return 0;
    ShowText(FormatChecked(records_->MessageText("AddressFobidden"), {static_cast<unsigned>(hit)}));
    return 1;
}

bool CFlashCtrl::CheckCodeRange(uint32_t address) {
    const IC_INFO &chip = *records_->selection.chip;
    const PROJECT_SETTINGS &project = records_->project;
    const bool keyed = records_->folder.setting.UseLanguageXml != 0;
    // This switch passes every address, so the code-end and CRC tests below are skipped too.
    if (project.SKIP_33TO3A_CHECK) return true;
    const uint32_t vector = chip.unVECTOR + chip.unBootVector;
    if (address >= vector && address <= vector + kVectorAreaBytes - 1) {
        ShowText(VectorAreaRangeMessage(*records_, chip));
        return false;
    }
    // With a code end of 0x3FEF and a flash of 0x4000 bytes, 0x3FF0 to 0x3FFF are refused.
    // Addresses from unFlashSize up are left to the bound test in StartWrite.
    if (address > chip.unCodeEndAddr && address < chip.unFlashSize && !project.SKIP_CODEEND_CHECK) {
        ShowText(keyed ? FormatChecked(records_->MessageText("CodeRangeError_OverEnd"), {chip.unCodeEndAddr})
                       : FormatChecked("1.Code Range Error!! 0x%04X~0x%04X Can't Be Used!!",
                                       {chip.unCodeEndAddr + 1, chip.unFlashSize - 1}) +
                             CodeRangeLinkHint(*records_, chip));
        return false;
    }
    if ((address == chip.unCrc16LoAddr || address == chip.unCrc16HiAddr) && OnChipCrc16()) {
        ShowText(
            FormatChecked(records_->MessageText("CodeRangeError_CRC16"), {chip.unCrc16LoAddr, chip.unCrc16HiAddr}));
        return false;
    }
    return true;
}

// The steps both forms of WriteToFlash begin with: the window checks, the log line, and with the
// check bit the code-range test of every address and the bound test (`refuseFullEnd`: a block
// ending exactly at the flash's end is refused too). Returns the result to end with, or kWriteGoesOn.
int CFlashCtrl::StartWrite(uint32_t start, uint32_t &length, uint32_t &failing, int mode, bool refuseFullEnd) {
    const IC_INFO &chip = *records_->selection.chip;
    int window = CheckWindows(start, length);
    // A block that was cut away whole counts as success: 2 becomes 0 and the caller programs
    // nothing.
    if (window) return window == 1 ? 1 : 0;
    records_->logs[kMainLog].Write("BOOL CFlashCtrl::WriteToFlash()\n");
    failing = 0;
    if (mode & kWriteCheck) {
        for (uint32_t i = 0; i < length; ++i) {
            // On a refusal `failing` gets the block's start; the message shown by CheckCodeRange
            // tells the user the reason.
            if (!CheckCodeRange((start + i) & 0xFFFFFF)) {
                failing = start;
                return 1;
            }
        }
        const uint32_t end = start + length;
        // With a flash of 0x4000 bytes, 0x100 bytes at 0x3F00 end at exactly 0x4000: accepted
        // without refuseFullEnd, refused with it, and `failing` is then 0x4000.
        if (start >= chip.unFlashSize || end > chip.unFlashSize || (refuseFullEnd && end == chip.unFlashSize)) {
            failing = end >= chip.unFlashSize ? end : start;
            return 1;
        }
    }
    return kWriteGoesOn;
}

// `data` begins with the block's first byte. Returns 0 when the block is done or was cut away
// whole, 1 on failure; without kWriteProgram only the checks run.
int CFlashCtrl::WriteToFlash(uint32_t start, const uint8_t *data, uint32_t length, uint32_t &failing, int mode) {
    const IC_INFO &chip = *records_->selection.chip;
    CDriverLog &log = records_->logs[kMainLog];
    if (int result = StartWrite(start, length, failing, mode, false); result != kWriteGoesOn) return result;
    if (mode & kWriteProgram) {
        std::vector<uint8_t> copy(data, data + length);
        const uint8_t fill = BootFillByte();
        if (chip.bBootVector && start == 0 && length > 2 && (copy[0] == kLongJumpOpcode || copy[0] != fill))
            std::fill(copy.begin(), copy.begin() + 3, fill);
        if (!WriteCode(copy.data(), start, copy.size())) {
            failing = start;
            return 1;
        }
        // The emulator's marker over the debug vector, unless the project keeps its own bytes there.
        if (!records_->project.SKIP_33TO3A_CHECK)
            WriteTracked(kMarkerBytes, chip.unBootVector + kReservedMarkerStart, sizeof kMarkerBytes);
    }
    log.Write("BOOL CFlashCtrl::WriteToFlash() Exit\n");
    return 0;
}

// Here `image` is indexed by flash address, and the write is widened by `lead` bytes before the
// block and `trail` bytes after it: start 0x103, lead 3, length 10 and trail 3 send 16 bytes from
// 0x100. StartWrite checks the block without this widening.
int CFlashCtrl::WriteToFlash(uint32_t start, uint32_t lead, const uint8_t *image, uint32_t length, uint32_t trail,
                             uint32_t &failing, int mode) {
    const IC_INFO &chip = *records_->selection.chip;
    CDriverLog &log = records_->logs[kMainLog];
    if (int result = StartWrite(start, length, failing, mode, true); result != kWriteGoesOn) return result;
    if (mode & kWriteProgram) {
        if (start < lead || !WriteCode(image + start - lead, start - lead, lead + length + trail)) {
            failing = start;
            return 1;
        }
        const uint32_t unit = chip.unWriteWordSize == 0 ? 1 : chip.unWriteWordSize;
        // Widens the marker area to whole write units. If it began at 51 with 8 bytes and a unit
        // of 4, headLead would be 3, rest 11 % 4 = 3 and pad 1, so 12 bytes would go out from 48.
        const uint32_t headLead = kReservedMarkerStart % unit;
        const uint32_t rest = (headLead + kVectorAreaBytes) % unit;
        const uint32_t pad = rest != 0 ? unit - rest : 0;
        const uint32_t from = kReservedMarkerStart - headLead;
        // Going through WriteTracked puts these bytes on the list that VerifyTrackedWrites checks,
        // which matters because VerifyRegion passes over the marker area.
        WriteTracked(image + from, chip.unBootVector + from, headLead + kVectorAreaBytes + pad);
    }
    log.Write("BOOL CFlashCtrl::WriteToFlash() Exit\n");
    return 0;
}

// Compares bytes that were read earlier and does not read the chip. `readBack` begins at the block
// but `image` at address 0, hence the two indexes i and a. Stops at the first difference, with its
// address in `failing`.
int CFlashCtrl::VerifyRegion(uint32_t start, const uint8_t *readBack, uint32_t length, uint32_t &failing,
                             const uint8_t *image) {
    const IC_INFO &chip = *records_->selection.chip;
    CDriverLog &log = records_->logs[kMainLog];
    int window = CheckWindows(start, length);
    if (window) return window == 1 ? 1 : 0;
    failing = 0;
    // Both ends are inclusive. WriteToFlash puts marker bytes here that can differ from the image,
    // so a plain comparison would fail.
    const uint32_t skipFrom = chip.unBootVector + kReservedMarkerStart, skipTo = skipFrom + kVectorAreaBytes - 1;
    const bool boot = chip.bBootVector && start == 0 && length >= 3;
    const uint8_t fill = BootFillByte();
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t a = start + i;
        if (i % kVerifyLogBytesPerLine == 0) log.Write("\n");
        log.Printf("W:0x%02X R:0x%02X,", image[a], readBack[i]);
        if (a >= skipFrom && a <= skipTo) continue;
        const uint8_t expected = boot && a < 3 ? fill : image[a];
        if (readBack[i] != expected) {
            log.Write("Verify Failed\n");
            failing = a;
            return 1;
        }
    }
    return 0;
}

// Reads the flash itself, and `expected` begins at the block, so one index serves both buffers.
// The flow step is applied first because it sets the router up for that read.
int CFlashCtrl::VerifyFlash(uint32_t start, const uint8_t *expected, uint32_t length, uint32_t &failing) {
    const IC_INFO &chip = *records_->selection.chip;
    CDriverLog &log = records_->logs[kMainLog];
    log.Write("\nCFlashCtrl::VerifyFlash()\n");
    int window = CheckWindows(start, length);
    if (window) return window == 1 ? 1 : 0;
    failing = 0;
    records_->flow.ApplyStep("Verify_FlashRom");
    std::vector<uint8_t> back(length, 0);
    if (!ReadCode(back.data(), start, length)) {
        log.Write("Verify Failed\n");
        failing = start;
        return 1;
    }
    log.Write("Start Verify\n");
    const bool fillShown = records_->work.toolMode && chip.bBootVector;
    const bool boot = fillShown && start == 0 && length >= 3;
    const uint8_t fill = BootFillByte();
    for (uint32_t i = 0; i < length; ++i) {
        if (i % kVerifyLogBytesPerLine == 0) log.Write("\n");
        log.Printf("W:0x%02X R:0x%02X,", fillShown ? fill : expected[i], back[i]);
        const uint8_t want = boot && i < 3 ? fill : expected[i];
        if (back[i] != want) {
            log.Write("Verify Failed\n");
            failing = start + i;
            return 1;
        }
    }
    return 0;
}

// True when a cleared bit needs an erase to become 1 again, so a write leaves old AND new: 0x3C
// written over 0xF0 leaves 0x30. WriteTracked and WriteConfigVerified base their expected bytes on
// this.
bool CFlashCtrl::WritesOnlyClearBits() const {
    const IC_INFO &chip = *records_->selection.chip;
    return chip.nRomInfoEnable == 1 && chip.unWrite1NeedErase == 1;
}

int CFlashCtrl::WriteTracked(const uint8_t *data, uint32_t address, size_t length) {
    bool known = true;
    for (size_t i = 0; i < length && known; ++i) known = tracked_.count(address + static_cast<uint32_t>(i)) != 0;
    // What a byte new to the list holds before the write: on a flash that only clears bits, what
    // reads back now (the write ANDs the bytes in); otherwise, and when that read fails, nothing
    // that matters (the write puts its bytes in, and the verify compares with them).
    std::vector<uint8_t> held(data, data + length);
    if (!known && WritesOnlyClearBits()) {
        std::vector<uint8_t> before(length, 0);
        if (ReadWritten(before.data(), address, length)) held.swap(before);
    }
    // emplace leaves an address already on the list alone, so the outcome of earlier writes is
    // kept. The entries must exist before WriteCode runs, as it merges the new bytes into them.
    for (size_t i = 0; i < length; ++i) tracked_.emplace(address + static_cast<uint32_t>(i), held[i]);
    return WriteCode(data, address, length);
}

// Picks each byte by the parity of its address, so the first CRC byte lands on the even one: at
// 0x3FFE the order is 0, 1 and at 0x3FFF it is 1, 0.
bool CFlashCtrl::WriteOnChipCrc(const CBurnFileMaker &maker) {
    const IC_INFO &chip = *records_->selection.chip;
    const uint32_t at = chip.OnChipCrcAddress();
    const uint8_t *crc = maker.crcBytes;
    const uint8_t bytes[2] = {crc[kOnChipCrcBytes + at % 2], crc[kOnChipCrcBytes + (at + 1) % 2]};
    return WriteTracked(bytes, at, sizeof bytes) != 0;
}

// Addresses from unFlashSize up mean the second area: with 0x4000 bytes of flash, 0x4010 reads
// 0x10 there. The first address alone picks the area, so a block must not cross that boundary.
int CFlashCtrl::ReadWritten(uint8_t *buffer, uint32_t address, size_t length) {
    const uint32_t flashSize = records_->selection.chip->unFlashSize;
    return flashSize != 0 && address >= flashSize ? ReadCode(buffer, address % flashSize, length, kAreaSecond)
                                                  : ReadCode(buffer, address, length);
}

// Relies on tracked_ being in address order to find its runs: 0x33, 0x34 and 0x80 take two reads.
// An empty list succeeds without reading.
int CFlashCtrl::VerifyTrackedWrites(uint32_t &failing) {
    CDriverLog &log = records_->logs[kMainLog];
    const uint32_t flashSize = records_->selection.chip->unFlashSize;
    failing = 0;
    // One read per run of consecutive addresses on one side of the flash's end.
    for (auto run = tracked_.begin(); run != tracked_.end();) {
        auto end = std::next(run);
        while (end != tracked_.end() && end->first == std::prev(end)->first + 1 && end->first != flashSize) ++end;
        std::vector<uint8_t> back(static_cast<size_t>(std::distance(run, end)), 0);
        if (!ReadWritten(back.data(), run->first, back.size())) {
            log.Printf("Verify Failed: 0x%04X not read back\n", run->first);
            failing = run->first;
            return 1;
        }
        // `run` moves on with each matching byte and so equals `end` afterwards, which is why the
        // outer loop has no step of its own.
        for (const uint8_t got : back) {
            if (got != run->second) {
                log.Printf("Verify Failed at 0x%04X: W:0x%02X R:0x%02X\n", run->first, run->second, got);
                failing = run->first;
                return 1;
            }
            ++run;
        }
    }
    return 0;
}

// Only nFinalWriteOneByte at 1 can make this false, and then nShowFRCFForTest at 1 together with
// IRCF_O makes it true again.
bool CFlashCtrl::ConfigWrittenWhole() const {
    const SYSCFG_INFO &rules = records_->selection.chip->sysCfg;
    return rules.nFinalWriteOneByte == 1 ? rules.nShowFRCFForTest == 1 && records_->project.IRCF_O : true;
}

// Succeeds when the chip reads back what it can hold after the write, which need not equal
// `bytes`. configOnChip_ carries that knowledge from call to call.
bool CFlashCtrl::WriteConfigVerified(const uint8_t *bytes, uint32_t count, int pauseMs) {
    const IC_INFO &chip = *records_->selection.chip;
    CJvDriverRouter &driver = *records_->router;
    CDriverLog &log = records_->logs[kMainLog];
    if (count == 0 || count > kConfigByteCount || configOnChip_.size() != kConfigByteCount) {
        ShowText("Internal error: the configuration bytes are written before the chip's own were read.");
        return false;
    }
    // With the switch off, a board whose command set writes the second of two bytes alone leaves
    // the first as it was (and reads the second alone).
    const uint32_t first =
        count == 2 && !driver.IsWriteSystemConfig2Byte() && driver.Board().WritesSecondConfigByteAlone() ? 1 : 0;
    const bool clearsOnly = WritesOnlyClearBits();
    uint8_t expected[kConfigByteCount] = {}, back[kConfigByteCount] = {};
    // Worked out while configOnChip_ still has the old bytes: 0x9F written over 0xF7 gives 0x97 on
    // a flash that only clears bits, and 0x9F on others.
    for (uint32_t i = 0; i < count; ++i)
        expected[i] = clearsOnly ? static_cast<uint8_t>(configOnChip_[i] & bytes[i]) : bytes[i];
    if (!WriteCode(bytes, chip.unOPT_SADDR, count)) return false;
    if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    if (!ReadCode(back, chip.unOPT_SADDR, count)) return false;
    // What the flash must hold from now on: a bit it lost does not come back by writing again.
    std::copy(expected + first, expected + count, configOnChip_.begin() + first);
    // A first byte left out by `first` is neither recorded nor compared. configOnChip_ is already
    // updated when a comparison fails, so a retry counts on the bits lost by this write.
    for (uint32_t i = first; i < count; ++i) {
        if (back[i] == expected[i]) continue;
        log.Printf("System config verify failed at 0x%04X: W:0x%02X R:0x%02X\n", chip.unOPT_SADDR + i, expected[i],
                   back[i]);
        return false;
    }
    return true;
}

bool CFlashCtrl::BuildFinalConfig(uint8_t built[], uint32_t count) {
    IC_INFO &chip = *records_->selection.chip;
    if (count == 0 || count > kConfigByteCount || chipConfig.size() != kConfigByteCount) {
        ShowText("Internal error: the configuration word is built before the chip's own was read.");
        return false;
    }
    BuildSystemConfig(built, chipConfig.data(), chip);
    // unW_LKMOVC[0] is a byte index and [1] a mask whose bits must all be set in byCfg: with mask
    // 0x06, 0x04 adds nothing and 0x0E adds both bits.
    if (chip.LkMovcEnabled() && chip.unW_LKMOVC[0] < count &&
        (chip.byCfg[chip.unW_LKMOVC[0]] & chip.unW_LKMOVC[1]) == chip.unW_LKMOVC[1])
        built[chip.unW_LKMOVC[0]] |= static_cast<uint8_t>(chip.unW_LKMOVC[1]);
    // The protect bit sits in the last config byte, so the index follows `count`.
    if ((chip.byCfg[count - 1] & kProtectBit) && chip.unICROM_TYPE != kNoUnlockType6) built[count - 1] |= kProtectBit;
    return true;
}

// A reset skipped by the setting counts as success. The calls are chained, so a failed one stops
// the rest, and only some boards get the closing power-on reset.
bool CFlashCtrl::FinalReset() {
    if (records_->folder.setting.SkipFinalHardwareResetProc) return true;
    records_->flow.ApplyStep("Final_Reset_Chip");
    CJvDriverRouter &driver = *records_->router;
    return driver.Call(API_JV4410_EnterICEMode) && driver.Call(API_JV4410_ResetNoBreak) &&
           (!driver.Board().PowerCyclesAfterFinalReset() || driver.Call(API_JV4410_PowerOnReset));
}

// `twoByte` sets the router switch that WriteConfigVerified reads when it decides whether the
// first of two bytes counts.
bool CFlashCtrl::WriteFinalConfig(const uint8_t *built, uint32_t count, bool twoByte) {
    const IC_INFO &chip = *records_->selection.chip;
    CJvDriverRouter &driver = *records_->router;
    CDriverLog &log = records_->logs[kMainLog];
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(kFinalWritePauseMs)); };
    driver.EnableWriteSystemConfig2Byte(twoByte);
    bool done = false;
    // The unit starts two bytes before the config: with unOPT_SADDR at 0x3FFE it starts at 0x3FFC,
    // so index 3 is 0x3FFF, the place of built[1]. The >= 2 test keeps the subtraction from
    // wrapping.
    if (chip.bWriteWord && chip.unWriteWordSize == kWordUnitAligned && chip.unOPT_SADDR >= 2 && count >= 2) {
        log.Write("Final Write System config\n");
        const uint8_t unit[kWordUnitAligned] = {0, 0, 0, built[1]};
        uint8_t back[kWordUnitAligned] = {};
        done =
            driver.API_ICE_WriteCodeAnyLen(unit, chip.unOPT_SADDR - 2, kWordUnitAligned, chip.unFlashSize,
                                           chip.unICROM_TYPE, kAreaMain, chip.bDelayMode) &&
            driver.API_ICE_ReadCodeAnyLen(back, chip.unOPT_SADDR - 2, kWordUnitAligned, chip.unICROM_TYPE, kAreaMain) &&
            back[3] == built[1];
    } else {
        // Ends at the first good read-back. A failed try waits again before the next one, besides
        // the wait between write and read inside WriteConfigVerified.
        for (int attempt = 0; attempt < kFinalWriteTries && !done; ++attempt) {
            log.Printf("Final Write System config : %d\n", attempt);
            done = WriteConfigVerified(built, count, kFinalWritePauseMs);
            if (!done) pause();
        }
    }
    // Switched off after success and failure alike, so the two-byte setting lasts for this write
    // only.
    driver.EnableWriteSystemConfig2Byte(false);
    return done;
}
