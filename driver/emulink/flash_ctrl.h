// CFlashCtrl: turns a loaded program image into the chip's flash. Target preparation (image load,
// chip identity, board firmware, configuration word, unlock, page erase, the emulator image) in
// flash_prepare.cpp; erase, program and verify in flash_program.cpp. Every board access goes
// through the driver context's router, every chip fact comes from its chip record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CBurnFileMaker;
struct DRIVER_RECORDS;
class CJvDriverRouter;
struct IC_INFO;

// Mode values of WriteToFlash: run the address checks, write; a download passes both.
constexpr int kWriteCheck = 1;
constexpr int kWriteProgram = 2;
constexpr int kWriteCheckAndProgram = 255;

constexpr size_t kInfoAreaCopyBytes = 512;
constexpr int kConfigReadTries = 10;
constexpr int kConfigReadPauseMs = 200;
constexpr int kConfigStableReads = 3;
constexpr uint32_t kMaxMonitorFileBytes = 0x10000;
constexpr uint32_t kVectorJumpBytes = 3; // LJMP to the monitor
constexpr uint8_t kLongJumpOpcode = 0x02;
constexpr size_t kMonitorHeadBytes = 8;  // file bytes at the vector copied to the vector address
constexpr uint32_t kVectorAreaBytes = 8; // the vector area after unBootVector + unVECTOR
constexpr uint8_t kProtectBit = 0x80;
constexpr uint8_t kAbsentConfigByte = 0xFF; // the second byte of a one-byte configuration word
constexpr int kVerifyLogBytesPerLine = 8;
constexpr int kFinalWriteTries = 3; // attempts of the final configuration write
constexpr int kFinalWritePauseMs = 100;
constexpr uint32_t kWordUnitAligned = 4; // word-write chips with this unit or more write whole units
// ICROM types that are never unlocked.
constexpr uint32_t kNoUnlockType2 = 2, kNoUnlockType6 = 6;
// A touch-key project older than this setting version cannot use the chip's third ID.
constexpr int kTouchProjectMinVersion = 226;
constexpr uint8_t kTouchThirdIdByte = 0xBF;

class CFlashCtrl {
  public:
    void Bind(DRIVER_RECORDS *records) { records_ = records; }

    // Image loading: the HEX file (name + ".hex" unless `complete`) into the code image.
    bool PrepareDownloadImage(const std::string &file, size_t size, bool complete);
    bool LoadBurnImage(const std::string &file, bool complete);
    bool LoadHexAndNMI2K(const std::string &base);
    // The target preparation: identity, configuration word, unlock, page erase and, outside tool
    // mode, the emulator image.
    bool LoadNMI2K(const std::string &base, const uint8_t *userImage, bool dump);
    bool CheckChipId();
    // Reads the information area: the chip ID (bytes 0-2, byte 0 highest) and the bytes; both
    // outputs are left untouched when the read fails.
    bool ReadChipId(uint32_t &id, std::vector<uint8_t> &info);
    bool WriteChipId(uint32_t id);
    bool CheckMinFirmwareVersion();
    bool CheckDownloadOnlyWriter();
    bool CheckBandGap(uint8_t hv, uint8_t lv);
    void LogSystemConfig(bool keepMode);
    void BuildSystemConfig(uint8_t *dst, const uint8_t *read, IC_INFO &chip);
    void ErasePageArea(int region, uint32_t page, int mode);
    void ReadRom();

    // Erase, program and verify: 0 success, 1 failure.
    int EraseFlash();
    bool WriteNMIsection(bool onlyConfig);
    int WriteToFlash(uint32_t start, const uint8_t *data, uint32_t length, uint32_t &failing, int mode);
    int WriteToFlash(uint32_t start, uint32_t lead, const uint8_t *image, uint32_t length, uint32_t trail,
                     uint32_t &failing, int mode);
    int VerifyRegion(uint32_t start, const uint8_t *readBack, uint32_t length, uint32_t &failing, const uint8_t *image);
    int VerifyFlash(uint32_t start, const uint8_t *expected, uint32_t length, uint32_t &failing);
    // The final write of the `count` built configuration bytes at the end of a download, with the
    // two-byte switch as given (off again afterwards), and its read-back: true when every byte the
    // board wrote reads back as built. A word-write chip of whole units writes one unit ending in
    // byte 1; other chips get up to kFinalWriteTries attempts.
    bool WriteFinalConfig(const uint8_t *built, uint32_t count, bool twoByte);
    // A download's final reset, unless the chip database skips it: the flow step
    // "Final_Reset_Chip", emulator mode, the reset without a break and, on a board that needs it,
    // the power cycle. False when the board did not carry one of them out (the program was not
    // started: a board lost after the verify must not pass as a finished download).
    bool FinalReset();
    // The configuration bytes a download ends with: built from the chip's options, keeping the
    // calibration bits of the chip's own bytes read before anything was written (`chipConfig`),
    // with the MOVC lock and the protection of the project's bytes. False (an internal error
    // shown) when the target preparation has not read the chip's bytes.
    bool BuildFinalConfig(uint8_t built[], uint32_t count);
    // Whether the configuration is written as two bytes: always, unless the chip writes its last
    // configuration byte alone (FinalWriteOneByte), where only the FRCF test with the project's
    // IRCF overwrite asks for both.
    bool ConfigWrittenWhole() const;
    bool CheckCodeRange(uint32_t address);
    // Writes the burn-file maker's two on-chip CRC16 bytes at the chip's CRC16 address, to be read
    // back by VerifyTrackedWrites.
    bool WriteOnChipCrc(const CBurnFileMaker &maker);
    // Reads back every byte written since the target preparation that no image range's
    // verification covers (the emulator image's vector and monitor, the clearing of the CRC range
    // or of an unlocked chip, the emulator's marker, the vector area's rewrite, the on-chip CRC16
    // bytes) and compares it with what the flash must hold there: 0 equal, 1 different or unread,
    // with the first such address in `failing`.
    int VerifyTrackedWrites(uint32_t &failing);
    // A flash write made around the controller (the debugger's code writes): what the bytes it
    // read back at the verification must hold follows the write.
    void NoteWrite(const uint8_t *data, uint32_t address, size_t length);

    uint8_t infoArea[kInfoAreaCopyBytes] = {}; // copy of the chip's information area
    std::string message;                       // the last composed error text
    std::string connectedChip;                 // the chip the last ID read belongs to ("" when none)
    // The chip's configuration bytes as the target preparation read them, before the erase and
    // every write of the session (kConfigByteCount bytes; empty until read).
    std::vector<uint8_t> chipConfig;

  private:
    // Window checks of a block: 0 go on, 1 forbidden (message shown), 2 skip (beyond the 12K lock).
    int CheckWindows(uint32_t start, uint32_t &length);
    // What StartWrite returns when the write goes on.
    static constexpr int kWriteGoesOn = -1;
    int StartWrite(uint32_t start, uint32_t &length, uint32_t &failing, int mode, bool refuseFullEnd);
    bool CheckChipIdOnce(bool &retryable);
    bool ReadConfigStable(std::vector<uint8_t> &stored);
    bool PlaceMonitor(const std::string &monitor, const uint8_t *userImage);
    bool WriteEmulatorImage(bool dump, const std::string &base);
    // Every flash write of the controller: what the tracked bytes it covers must hold from now on is
    // followed, then the bytes are written.
    int WriteCode(const uint8_t *data, uint32_t address, size_t length);
    // A write whose bytes VerifyTrackedWrites reads back (on a flash that only clears bits, the bytes
    // held before are read first: the flash must hold them AND the bytes written).
    int WriteTracked(const uint8_t *data, uint32_t address, size_t length);
    bool WritesOnlyClearBits() const;
    // Reads chip addresses where a code write puts them: from the flash size up, in the information
    // area.
    int ReadWritten(uint8_t *buffer, uint32_t address, size_t length);
    // Writes `count` configuration bytes at [OPT_SADDR] (the two-byte switch as it stands), waits
    // `pauseMs`, reads them back and compares every byte the board wrote with what the flash must
    // hold now: the bytes written, or on a flash that only clears bits until a page erase, those
    // bytes AND what it held. A board that writes the second of two bytes alone leaves the first.
    bool WriteConfigVerified(const uint8_t *bytes, uint32_t count, int pauseMs);
    int ReadCode(uint8_t *buffer, uint32_t address, size_t length, int area = 0);
    bool OnChipCrc16() const;
    uint8_t BootFillByte() const;
    bool LoggingOn() const;
    void ShowText(const std::string &text);

    DRIVER_RECORDS *records_ = nullptr;
    // What the configuration bytes of the flash hold after the session's erase and writes
    // (kConfigByteCount bytes; set by the target preparation).
    std::vector<uint8_t> configOnChip_;
    // What the flash must hold at each address WriteTracked wrote since the target preparation.
    std::map<uint32_t, uint8_t> tracked_;
};
