// IC_INFO: everything the driver knows about one chip, filled from the chip database and the chip's
// option file: memory map, configuration bytes with their masks, the option table, the
// system-configuration rules, IAP, checksum and CRC ranges, external RAM, LCD and register lists,
// and the switches that tell the flash controller and the emulator link how to treat the chip.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chipdb/chip_families.h"
#include "chipdb/chip_list.h"
#include "chipdb/lcd_ram.h"
#include "chipdb/option_table.h"
#include "chipdb/sfr_list.h"
#include "chipdb/system_config.h"
#include "chipdb/xml_reader.h"

class CTinText;
struct DRIVER_FOLDER;

// The two download switches of an option file, which the record keeps from its last good load.
struct OPTION_FILE_SWITCHES {
    bool loadFlashWithNewHexFile = false;
    bool eraseRomBeforeDownload = false;
};

// What a chip rule wants the user told, in order; the caller hands the texts to its host sink.
using Notices = std::vector<std::string>;

// What the system-configuration rules found in the configuration bytes.
struct CHIP_SWITCHES {
    bool wdtEnabled = false;
    bool secondIceDefaults = false; // the watchdog node's second defaults are in force
    bool onChipCrc16 = false;
    bool movcLocked = false;
    bool wdtDisableNoteShown = false; // "WDTEDisable" is shown once while the driver is loaded
};

constexpr uint32_t kNoByteIndex = 255; // [W_IRCF], [W_LVR], [IAPADDR]: none
constexpr uint8_t kDefaultLcdOn = 27;
constexpr uint8_t kDefaultLcdType = 1;
constexpr uint32_t kDefaultIcDptr = 2;
constexpr size_t kChipTextSize = 64; // [FILE_ID], [ICE_NAME] with their terminator
constexpr int kIapSizeCount = 32;    // values of [IAP_SIZE]
constexpr int kDlTimeRetryCount = 5; // values of [ICROM_DLTIME_RETRY]
constexpr int kSetCtrlPairs = 4;     // pairs of [SETCTRL_VALUE]
constexpr uint32_t kXramBlockBytes = 0x10000;
constexpr uint32_t kXramPageBytes = 0x100; // an extra window is loaded in pages of this many bytes
constexpr uint32_t kXramPageFlags = kXramBlockBytes / kXramPageBytes; // one per page of the largest window
constexpr int kXramLineFlags = 256;
// The program buffers of the driver context and the maker's image hold this many code bytes.
constexpr uint32_t kProgramBufferBytes = 0x20000;
// The emulation type of chips whose debugger rewrites whole flash pages to plant breakpoints, and
// the mark of an option file without an EmulationType element (the type is then [ICROM_TYPE]).
constexpr uint32_t kEmulationPageRewrite = 1;
constexpr int32_t kEmulationTypeOfRom = -1;
// The two 256-byte pages of external data that the debugger of an emulation-type-0 chip reads at
// every request (0xFE00-0xFFFF).
constexpr uint32_t kEmulationTopPages = 0;
constexpr uint32_t kTopPagesStart = 0xFE00, kTopPagesEnd = 0xFFFF;
// With the breakpoint limit on, the board keeps execution breakpoints in numbered slots (the byte
// of its breakpoint command): the go-to target's breakpoint takes slot 0, the host's breakpoints
// the chip's slots from BreakPointLimit/StartIndex on.
constexpr uint32_t kBreakpointSlotLast = 0xFF;
constexpr uint8_t kTargetBreakpointSlot = 0;

// [XRAM_SPECIAL_CASE] 1: the bytes at odd offsets of an extra window at 0xEE00 read 0.
constexpr uint32_t kXramSpecialCaseOn = 1;
constexpr uint32_t kXramSpecialWindowStart = 0xEE00;

// A range of addresses, first to last.
struct ADDRESS_RANGE {
    uint32_t first = 0, last = 0;
};

// One further external-RAM range with the debugger's cache of it.
struct XRAM_BLOCK {
    uint8_t valid = 0;
    uint32_t start = 0, end = 0, size = 0;
    std::vector<uint8_t> content = std::vector<uint8_t>(kXramBlockBytes); // addressed by distance from start
    uint8_t pageValid[kXramPageFlags] = {};
    void Invalidate();
};

struct CHECKSUM_RANGE {
    uint32_t Start = 0, End = 0, CodeErrStart = 0, CodeErrEnd = 0, CodeEnd = 0;
};

struct SETCTRL_PAIR {
    uint8_t enable = 0;
    uint32_t value = 0;
};

struct FORCE_CHIP {
    uint32_t id = 0;
    uint8_t useNewBoard = 0;
    std::string name;
};

struct MEMORY_CHECK {
    uint8_t romIndex = 0;
    uint32_t addr = 0;
};

struct CHIP_MESSAGE {
    uint8_t enable = 0;
    std::string chipGroup, frequency, codeRange, iicPin;
};

struct IC_INFO {
    IC_INFO();

    // Switches and derived flags.
    uint8_t byExtCfg[2] = {};
    uint8_t bLowVDDRead = 0;
    uint8_t bDelayMode = 0;
    uint8_t bDelayMode2 = 0;
    uint8_t bWriteWord = 0;
    uint32_t unWriteWordSize = 1;
    uint8_t bHasIceModeOption = 0;
    uint8_t bHasIapRangeOption = 0;
    CXmlReader xmlOption;

    // Identity and memory map.
    uint32_t unCHIP_ID = 0;
    uint32_t unOPT_SADDR = 0;
    uint32_t unOPT_SIZE = 0;
    uint32_t unOPT_SIZE_FORCE = 0;
    uint32_t unIAPADDR = kNoByteIndex;
    uint32_t unOptByteCount = 0;
    uint32_t unFlashSize = 0;
    uint32_t unERASERSIZE = 0;
    uint32_t unCodeEndAddr = 0;
    uint32_t unCODE_END_BOOTCRC16CAl = 0;
    uint32_t unCODE_END_BOOTCODECAl = 0;
    uint32_t unUSER_FLASH_SIZE = 0;
    uint32_t unSADDR_ICE = 0, unEADDR_ICE = 0;
    uint32_t unEEPROM_ADDR = 0, unEEPROM_SIZE = 0;
    uint32_t unINFO_SADDR = 0, unINFO_SADDR_HW = 0, unINFO_SIZE = 0;
    uint32_t unIAP_BASE_VALUE = 0, unIapAreaType = 0, unIapRomAddr = 0;
    uint32_t unVECTOR = 0, unVECTOR_SIZE = 0, unISPVECTOR = 0, unISPVECTOR_SIZE = 0;
    uint32_t unIC_DPTR = kDefaultIcDptr;
    std::string szFILE_ID;
    std::string szICE_NAME;

    // Configuration bytes and masks.
    uint8_t byCfg[kConfigByteCount] = {};
    uint8_t byOPT_ICE[kConfigByteCount] = {};
    uint8_t byOPT_MASK_O[kConfigByteCount] = {}, byOPT_MASK_A[kConfigByteCount] = {};
    uint8_t byOPT_HEX_O[kConfigByteCount] = {}, byOPT_HEX_A[kConfigByteCount] = {};
    uint8_t byOPT_ICE_O[kConfigByteCount] = {}, byOPT_ICE_A[kConfigByteCount] = {};
    uint8_t byOPT_CKS_O[kConfigByteCount] = {}, byOPT_CKS_A[kConfigByteCount] = {};
    int32_t nOptSel[kOptionTableRows] = {}; // row r's 1-based choice at r + 1; 0 no choice
    uint32_t unW_IRCF = kNoByteIndex;
    uint32_t unW_LVR[3] = {kNoByteIndex, kNoByteIndex, kNoByteIndex}; // byte index, mask, value
    uint32_t unW_LKMOVC[3] = {};                                      // byte index, mask, value
    uint8_t bW_LKMOVC = 0;                                            // [W_LKMOVC] present
    uint32_t unW_APNOTE = 0, unW_ICENOTE = 0;
    std::vector<OPTION_ROW> optionTable; // kOptionTableRows rows after AllocOptionTable
    uint32_t unOptionCount = 0;

    // Writer and emulator parameters.
    uint32_t unICROM_TYPE = 0;
    int32_t nEmulationType = kEmulationTypeOfRom; // the option file's EmulationType element
    uint32_t unICROM_DLTIME = 0;
    uint32_t unDlTimeRetry[kDlTimeRetryCount] = {};
    uint32_t unICROM_BUSY = 0, unICROM_IIC2 = 0;
    uint32_t unICWriteByteDelayTime = 0;
    SETCTRL_PAIR setCtrl[kSetCtrlPairs];
    uint32_t unWRITE_ID_OR_VALUE = 0, unICE_MSG_NO_PWRSAV = 0, unEN_IAPWE = 0;
    uint32_t unBOOTV_ISP_MODE = 0;
    uint32_t unAllocateEVMemorySize = 0;
    int nSkipCheckID = 0, nEnable4WireUse5V = 0, nV3b8PlusFinalReset = 0, nDownloadOnlyWriter = 0;
    int nDebugNotReady = 0, nCRC16EnableMsgSkip = 0;
    std::string strMinFirmwareVersion;
    int nMinFirmwareVersionEnable = 0;
    uint32_t unUnLockProtectMode = 0, unInfoPageEraseOrValue = 0, unRomChecksumType = 0;
    int nMaybeSwitchDebugMode = 0, nMaybeSwitchDownloadMode = 0;
    std::vector<FORCE_CHIP> forceChipList;
    int nVBGCheckEnable = 0;
    std::vector<uint32_t> vbgCheckList;
    std::vector<MEMORY_CHECK> memCheckList;
    CHIP_MESSAGE message;

    // Checksum and CRC ranges.
    uint8_t bChkSumSkip = 0;
    uint32_t unChkSum_SKIP = 0, unChkSum_SKIP_NUM = 0, unChkSum_SKIP_IAP = 0, unChkSum_SKIP_NUM_IAP = 0;
    uint8_t byCfgFillHiByte = 0;
    uint32_t unCfgFillValue = 0;
    uint32_t unCrc16HiAddr = 0, unCrc16LoAddr = 0;
    uint32_t bHasCrc16Addr = 0;
    uint32_t unBootCrc16HiAddr = 0, unBootCrc16LoAddr = 0, unAppCrc16HiAddr = 0, unAppCrc16LoAddr = 0;
    uint32_t unCRC16StartAddrCfg = 0, unCRC16EndAddrCfg = 0;
    uint32_t unCompatibleIAP = 0, unEnableDebug = 0, unBootEnableDebug = 0, unShowCalRangeMsg = 0;
    uint32_t unCalType = 0, unOptionShowRange = 0, unUseMovecUnlock = 0;
    uint32_t unCRC16StartAddr = 0, unCRC16EndAddr = 0;
    uint32_t unCodeEndHiAddr = 0, unCodeEndLoAddr = 0;
    uint32_t unChecksumHiAddr = 0, unChecksumLoAddr = 0;
    uint32_t unBootChecksumHiAddr = 0, unBootChecksumLoAddr = 0;
    uint32_t unAppChecksumHiAddr = 0, unAppChecksumLoAddr = 0;
    uint32_t unWriterCrc16HiAddr = 0, unWriterCrc16LoAddr = 0;
    CHECKSUM_RANGE checksum1, checksum2;
    uint8_t byPageLockEnable = 0;
    int nRomInfoEnable = 0, nRomInfoType = 0;
    uint32_t unMaiRomDefaultValue = 0, unConfigWordChecksumInvert = 0, unWrite1NeedErase = 0;
    uint32_t unMainRomPageSize = 0, unInfoRomPageSize = 0, unUnlockProtectBitInvert = 0;
    int nBreakPointLimitEnable = 0;
    uint32_t unBpCount = 0, unBpInnerIndex = 0, unBpStartIndex = 0;

    // IAP and boot vector.
    uint8_t bHasIapReserveRange = 0;
    uint32_t unIapReserveStart = 0, unIapReserveEnd = 0, unIapReserveChoice = 0;
    uint8_t bBootVector = 0;
    uint32_t unBootVector = 0;
    std::string strBootVector;
    uint8_t bHasIAP_SIZE = 0;
    uint32_t unIAP_SIZE[kIapSizeCount] = {};
    uint32_t unIAP_SIZE_COUNT = 0; // values listed under [IAP_SIZE]

    // External RAM, LCD and registers.
    uint32_t unXRAM_SADDR = 0, unXRAM_SIZE = 0;
    uint8_t bHasXram = 0;
    uint8_t bHasXramPlus = 0;
    std::vector<XRAM_BLOCK> xramPlusList;
    uint32_t unXRAM_SPECIAL_CASE = 0;
    int32_t nXramLineValid[kXramLineFlags] = {};
    uint32_t unXramLineCount = 0;
    uint32_t unLCD_ADDR = 0, unLCD_ADDR1 = 0, unLCD_SIZE = 0;
    uint8_t byLCD_SEG = 0, byLCD_COM = 0;
    uint8_t byLCD_ON = kDefaultLcdOn;
    uint8_t byLCD_TYPE = kDefaultLcdType;
    uint8_t byCantEditSfrCount = 0;
    std::vector<uint8_t> pCantEditSfr;
    std::vector<SFR_GROUP> sfrList;

    SYSCFG_INFO sysCfg;
    std::vector<CHIP_ENTRY> chipList;
    CHIP_ENTRY curChip;
    // The driver folder whose message table and settings the rules read (none: no texts).
    const DRIVER_FOLDER *folder = nullptr;
    OPTION_FILE_SWITCHES downloadSwitches; // from the last good option-file load

    // Fields the settings dialogs keep in the record (filled by them; empty until then).
    uint8_t bIceModeNote = 0;
    std::string strFrequencyNoteKey, strOptionNoteKey, strIceModeNoteKey, strFrequencyText;
    std::vector<std::string> selectedTexts;
    uint8_t bOptionsChanged = 0;
    uint32_t unImageSize = 0;

    // What the option-file load found wrong ("FILE:LINE: what"), empty after a good load.
    std::string loadError;

    void SetFolder(const DRIVER_FOLDER *driverFolder) { folder = driverFolder; }

    // Chip list and chip-ID matching. A chip name the list lacks (or that the list moves to another
    // chip) fails with a notice.
    bool LoadChipList(CXmlReader &db, const std::string &selected, Notices &notices);
    bool ReadChipList(CXmlReader &db, std::vector<CHIP_ENTRY> &out) const;
    bool FindChip(const std::string &name, CHIP_ENTRY &out) const;
    bool MatchChipId(const std::string &name, const uint8_t id[3], bool download, std::string &outName,
                     CHIP_ENTRY &outEntry, Notices &notices);
    bool CheckInsideId(const std::string &kind, const uint8_t id[3], const CHIP_ENTRY &entry) const;
    bool MatchIdMasked(CHIP_ENTRY entry, const uint8_t id[3], bool forceFull) const;
    bool MatchIdPrefix(const CHIP_ENTRY &entry, const uint8_t id[3]) const;
    bool GetIdSpecialMessage(uint32_t idValue, bool download, std::string &out) const;

    // The register list (into the record).
    void LoadSfrList();

    // Option file (its download switches into downloadSwitches).
    bool LoadOptionFile(const std::string &file);
    // The option table from the text sections "[MENU]", "[ITEM]", "[FIRST]" and "[DIPSWITCH]";
    // false with "FILE:LINE: what" for a file without "[MENU]" or with rows that do not fit.
    bool BuildOptionTable(CTinText &text, std::string &error);

    // Option table and configuration-word rules.
    void AllocOptionTable();
    uint32_t GetOptionCount() const { return unOptionCount; }
    void SetConfigBytes(const uint8_t bytes[kConfigByteCount]);
    void LoadDefaultConfig() { SetConfigBytes(byOPT_ICE); }
    int DecodeOptionSelections(uint8_t bytes[kConfigByteCount], int32_t *selections) const;
    // The selection entries of the rows on configuration byte `index` from `byte` alone.
    void DecodeByteSelections(int index, uint8_t byte, int32_t *selections) const;
    void FormatOptionLine(int row, std::string &out) const;
    void SetIapConfigByte(uint32_t value);
    void BytesToHexText(std::string &out, const uint8_t *bytes) const;
    void HexTextToBytes(const std::string &text, uint8_t bytes[kConfigByteCount]) const;
    void GetIapRangeText(uint32_t selection, std::string &out);
    void ParseIapReserveRange();
    void ParseBootVector();
    // False with a notice when the choices need the user's attention (the frequency suggestion only
    // while the option list shows a row in its warning colour).
    bool CheckFrequencySuggestion(bool warnShown, Notices &notices) const;
    bool CheckPromsgNote(Notices &notices) const;

    // System-configuration rules: the forced bits into the configuration bytes, what they found into
    // `switches` (`atkEnabled` is the project's SYSCFG_ATK_ENABLE), texts for the user into `notices`.
    bool SystemConfigParser(bool atkEnabled, CHIP_SWITCHES &switches, Notices &notices);
    bool IsWdtEnabled(const uint8_t *bytes, Notices &notices) const;
    void ClearMovcLockBits(uint8_t *bytes) const;
    void ReadCrcAndMovcFlags(CHIP_SWITCHES &switches);
    bool UpdateWdtChoiceValues(bool secondIceDefaults);

    // What the upper layers read under their own names.
    // The debugger's method: the EmulationType element, else the ROM type.
    uint32_t EmulationType() const {
        return nEmulationType == kEmulationTypeOfRom ? unICROM_TYPE : static_cast<uint32_t>(nEmulationType);
    }
    bool IsPageRewriteChip() const { return EmulationType() == kEmulationPageRewrite; }
    // Whether the chip is of the role's family (or one of its IDs), as the driver folder's chip
    // database names them (chip_families.cpp); false for a record without a folder.
    bool HasRole(ChipRole role) const;
    // The debugger's groups of emulation types (emulation_groups.cpp): the board-breakpoint group
    // plants execution breakpoints on the board and reads code from it; the line-cache group loads
    // the external-data windows from the board; the write-through group writes them to it. A chip
    // with an external-RAM window belongs to the last two whatever its type.
    bool InBoardBreakpointGroup() const;
    bool InLineCacheGroup() const;
    bool InWriteThroughGroup() const;
    // Breakpoints go to the board by slot number (the option BreakPointLimit is on).
    bool UsesBreakpointSlots() const { return nBreakPointLimitEnable != 0; }
    // The LCD RAM window: [LCD_SIZE] bytes from [LCD_ADDR], at most the LCD RAM, inside 64 KB.
    uint32_t LcdWindowBytes() const;
    // The external data the debugger shows: the external-RAM window, the extra windows, the LCD RAM
    // window and, on a type-0 chip, the two top pages; in address order, joined where they meet.
    std::vector<ADDRESS_RANGE> ExternalDataRanges() const;
    // The flash page a page-rewrite chip's debugger rewrites: [ERASERSIZE] bytes.
    uint32_t FlashPageSize() const { return unERASERSIZE; }
    uint32_t CodeSize() const { return unFlashSize; }
    // The offset from which the board's code reads return 0: the monitor start when the chip has a
    // monitor range, else the flash size.
    uint32_t CodeLimit() const { return unEADDR_ICE > unSADDR_ICE ? unSADDR_ICE : unFlashSize; }
    uint8_t WriteModeByte() const { return bDelayMode; }
    // The MOVC-lock rule is in force when "[W_LKMOVC]" is present with a mask of 1 to 255.
    bool LkMovcEnabled() const { return bW_LKMOVC && unW_LKMOVC[1] >= 1 && unW_LKMOVC[1] <= 255; }
    const int32_t *ChoiceTable() const { return nOptSel; }
    // Chips whose flash is written page by page after a page select.
    bool IsPageSelectChip() const { return nRomInfoEnable == 1 && nRomInfoType == 1 && unWrite1NeedErase == 1; }
    // The blank value of program memory that no file fills.
    uint8_t BlankByte() const { return nRomInfoEnable == 1 ? static_cast<uint8_t>(unMaiRomDefaultValue) : 0; }
    // The boot area is selected when the chip has a boot vector and its ISP mode value is 0.
    bool BootAreaSelected() const { return bBootVector && unBOOTV_ISP_MODE == 0; }
    // Where the two on-chip CRC16 bytes go: the lower of the two CRC16 addresses (the boot area's
    // when it is selected).
    uint32_t OnChipCrcAddress() const {
        return BootAreaSelected() ? std::min(unBootCrc16HiAddr, unBootCrc16LoAddr)
                                  : std::min(unCrc16HiAddr, unCrc16LoAddr);
    }
    // The configuration byte at an index, 0 beyond the record's eight.
    uint8_t CfgByteAt(uint32_t index) const { return index < kConfigByteCount ? byCfg[index] : 0; }
};
