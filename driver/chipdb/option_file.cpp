// IC_INFO::LoadOptionFile: the chip's option file read twice, as an XML document and as text
// sections. The load is all or nothing: a file that fails to load or is malformed leaves the
// record as it was, with "FILE:LINE: what" in loadError.
#include <algorithm>
#include <iterator>

#include "chipdb/chip_check.h"
#include "chipdb/ic_info.h"
#include "chipdb/numbers.h"
#include "chipdb/tin_text.h"

namespace {

uint32_t Hex(CXmlReader &r, std::initializer_list<const char *> path) { return ParseHexText(r.ValueAt(path).text); }
int Dec(CXmlReader &r, std::initializer_list<const char *> path) { return ParseDecText(r.ValueAt(path).text); }

void ReadHiLo(CXmlReader &r, const char *element, uint32_t &hi, uint32_t &lo) {
    hi = Hex(r, {element, "HiAddr"});
    lo = Hex(r, {element, "LoAddr"});
}

void ReadChecksumRange(CXmlReader &r, const char *element, CHECKSUM_RANGE &c) {
    c.Start = Hex(r, {element, "Start"});
    c.End = Hex(r, {element, "End"});
    c.CodeErrStart = Hex(r, {element, "CodeErrStart"});
    c.CodeErrEnd = Hex(r, {element, "CodeErrEnd"});
    c.CodeEnd = Hex(r, {element, "CodeEnd"});
}

// Text of one child of the n-th repeated element at `path`.
CXmlValue ChildAt(CXmlReader &r, std::initializer_list<const char *> path, const char *child, int n) {
    r.ClearPath();
    for (const char *name : path) r.PushPath(name);
    r.PushPath(child);
    CXmlValue v;
    r.GetChildValueAt(n, v);
    r.ClearPath();
    return v;
}

int Count(CXmlReader &r, std::initializer_list<const char *> path) {
    r.ClearPath();
    for (const char *name : path) r.PushPath(name);
    int n = r.CountElements(static_cast<int>(r.PathSize()));
    r.ClearPath();
    return n;
}

CXmlValue ValueAtIndex(CXmlReader &r, std::initializer_list<const char *> path, int n) {
    r.ClearPath();
    for (const char *name : path) r.PushPath(name);
    CXmlValue v;
    r.GetValueAt(n, v);
    r.ClearPath();
    return v;
}

void ReadSystemConfig(CXmlReader &r, SYSCFG_INFO &s) {
    s.nWDTForceDisable = Dec(r, {"SystemConfig", "WDTForceDisable"});
    s.nNewIC = ParseDecText(r.ValueAt({"SystemConfig", "WDTForceDisable"}).GetAttribute("newIC"));
    s.nShowFRCFForTest = Dec(r, {"SystemConfig", "ShowFRCFForTest"});
    s.nFinalWriteOneByte = Dec(r, {"SystemConfig", "FinalWriteOneByte"});
    CXmlValue atk = r.ValueAt({"SystemConfig", "ShowATKDisable"});
    s.nShowATKDisable = ParseDecText(atk.text);
    s.nIsChangeCheckSum = ParseDecText(atk.GetAttribute("IsChangeCheckSum"));
    s.nIsChangeFlash = ParseDecText(atk.GetAttribute("IsChangeFlash"));
    s.nICEMode4WireForceDisable = Dec(r, {"SystemConfig", "ICEMode4WireForceDisable"});
    s.nICEMode5WireForceDisable = Dec(r, {"SystemConfig", "ICEMode5WireForceDisable"});
    s.nBOOTVAutoEnableOnChipCRC16 = Dec(r, {"SystemConfig", "BOOTVAutoEnableOnChipCRC16"});
    s.nDisableOverwriteFIRC = Dec(r, {"SystemConfig", "DisableOverwriteFIRC"});
    s.nForceleOverwriteFIRC = Dec(r, {"SystemConfig", "ForceleOverwriteFIRC"});
    s.nSkipLVRWarning = Dec(r, {"SystemConfig", "SkipLVRWarning"});
    s.nNoUseWDT = Dec(r, {"SystemConfig", "NoUseWDT"});
    s.nPREADForceDisableShow = Dec(r, {"SystemConfig", "PREADForceDisableShow"});
    s.nPREADForceEnable = Dec(r, {"SystemConfig", "PREADForceEnable"});
    s.nFRCPSCForceDisableShow = Dec(r, {"SystemConfig", "FRCPSCForceDisableShow"});
    s.nFRCPSCForceDiv1 = Dec(r, {"SystemConfig", "FRCPSCForceDiv1"});

    s.nodes.clear();
    int nodes = Count(r, {"SystemConfig", "Node"});
    static const char *const kChildren[] = {"Name",           "Description",    "Location",      "StartBit",
                                            "Length",         "Enable",         "Enable_Value",  "Disable_Value",
                                            "Disable_Value2", "OPT_ICE2_Byte1", "OPT_ICE2_Byte2"};
    for (int n = 0; n < nodes; ++n) {
        SYSCFG_NODE node;
        CXmlValue v[std::size(kChildren)];
        for (size_t c = 0; c < std::size(kChildren); ++c) v[c] = ChildAt(r, {"SystemConfig", "Node"}, kChildren[c], n);
        node.strName = v[0].text;
        node.strDescription = v[1].text;
        node.nLocation = ParseDecText(v[2].text);
        node.nStartBit = ParseDecText(v[3].text);
        node.nLength = ParseDecText(v[4].text);
        node.byEnable = ParseDecText(v[5].text) != 0 ? 1 : 0;
        node.byEnableValue = static_cast<uint8_t>(ParseHexText(v[6].text));
        node.byDisableValue = static_cast<uint8_t>(ParseHexText(v[7].text));
        node.byDisableValue2 = static_cast<uint8_t>(ParseHexText(v[8].text));
        node.byIce2Cfg[0] = static_cast<uint8_t>(ParseHexText(v[9].text));
        node.byIce2Cfg[1] = static_cast<uint8_t>(ParseHexText(v[10].text));
        for (const CXmlValue &child : v) {
            std::string enable = child.GetAttribute("enable");
            if (enable.empty()) continue;
            node.bIce2 = ParseDecText(enable) != 0 ? 1 : 0;
            break;
        }
        node.line = ValueAtIndex(r, {"SystemConfig", "Node"}, n).line;
        s.nodes.push_back(node);
    }

    s.forceBits.clear();
    int items = Count(r, {"SystemConfig", "ForceBit", "Item"});
    FORCE_BIT bit; // an attribute an item lacks keeps the previous item's value
    for (int n = 0; n < items; ++n) {
        CXmlValue v = ValueAtIndex(r, {"SystemConfig", "ForceBit", "Item"}, n);
        for (const CXmlAttr &a : v.attributes) {
            if (a.name == "byte") bit.nByte = ParseDecText(a.value);
            if (a.name == "bit") bit.nBit = ParseDecText(a.value);
            if (a.name == "value") bit.nValue = ParseDecText(a.value);
            if (a.name == "offfunction") bit.nOffFunction = ParseDecText(a.value);
            if (a.name == "visible") bit.nVisible = ParseDecText(a.value);
            if (a.name == "name") bit.strName = a.value;
        }
        bit.line = v.line;
        s.forceBits.push_back(bit);
    }
}

// The XML elements of the option file, in their reading order.
void ReadXmlElements(IC_INFO &c, OPTION_FILE_SWITCHES &sw) {
    CXmlReader &r = c.xmlOption;
    c.unAllocateEVMemorySize = Hex(r, {"AllocateEVMemorySize"});
    sw.loadFlashWithNewHexFile = Dec(r, {"LoadFlashWithNewHexFile"}) != 0;
    sw.eraseRomBeforeDownload = Dec(r, {"EraseRomBeforeDownload"}) != 0;
    c.nSkipCheckID = Dec(r, {"SkipCheckID"});
    const CXmlValue emulation = r.ValueAt({"EmulationType"});
    c.nEmulationType = emulation.text.empty() ? kEmulationTypeOfRom : ParseDecText(emulation.text);
    c.nCRC16EnableMsgSkip = Dec(r, {"CRC16EnableMsgSkip"});
    c.nEnable4WireUse5V = Dec(r, {"Enable4WireUse5V"});
    c.nV3b8PlusFinalReset = Dec(r, {"V3b8PlusFinalReset"});
    CXmlValue fw = r.ValueAt({"MinFirmwareVersion"});
    c.strMinFirmwareVersion = fw.text;
    c.nMinFirmwareVersionEnable = ParseDecText(fw.GetAttribute("Enable"));
    c.nDownloadOnlyWriter = Dec(r, {"DownloadOnlyWriter"});
    c.nDebugNotReady = Dec(r, {"DebugNotReady"});
    c.unIapRomAddr = Hex(r, {"IapRomAddr"});
    c.unUnLockProtectMode = Hex(r, {"UnLockProtectMode"});
    c.unInfoPageEraseOrValue = Hex(r, {"InfoPageEraseOrValue"});
    c.unRomChecksumType = Hex(r, {"RomChecksumType"});
    c.message.enable = ParseDecText(r.ValueAt({"Message"}).GetAttribute("Enable")) != 0 ? 1 : 0;
    if (c.message.enable) {
        c.message.chipGroup = r.ValueAt({"Message", "ChipGroup"}).text;
        c.message.frequency = r.ValueAt({"Message", "Frequency"}).text;
        c.message.codeRange = r.ValueAt({"Message", "CodeRange"}).text;
        c.message.iicPin = r.ValueAt({"Message", "IIC_PIN"}).text;
    }
    ReadSystemConfig(r, c.sysCfg);

    c.memCheckList.clear();
    int checks = Count(r, {"MemoryCheck", "Item"});
    for (int n = 0; n < checks; ++n) {
        MEMORY_CHECK m;
        m.romIndex = static_cast<uint8_t>(ParseDecText(ChildAt(r, {"MemoryCheck", "Item"}, "RomIndex", n).text));
        m.addr = ParseHexText(ChildAt(r, {"MemoryCheck", "Item"}, "Addr", n).text);
        c.memCheckList.push_back(m);
    }
    c.nVBGCheckEnable = Dec(r, {"VBGCheck", "Enable"});
    c.vbgCheckList.clear();
    int vbg = Count(r, {"VBGCheck", "CheckItem"});
    for (int n = 0; n < vbg; ++n)
        c.vbgCheckList.push_back(ParseHexText(ValueAtIndex(r, {"VBGCheck", "CheckItem"}, n).text));
    c.nMaybeSwitchDebugMode = Dec(r, {"MaybeSwitchID", "DebugMode"});
    c.nMaybeSwitchDownloadMode = Dec(r, {"MaybeSwitchID", "DownloadMode"});
    c.forceChipList.clear();
    int forced = Count(r, {"MaybeSwitchID", "ForceChip"});
    for (int n = 0; n < forced; ++n) {
        CXmlValue v = ValueAtIndex(r, {"MaybeSwitchID", "ForceChip"}, n);
        c.forceChipList.push_back({ParseHexText(v.GetAttribute("ID")),
                                   static_cast<uint8_t>(ParseDecText(v.GetAttribute("UseNewVerBoard")) != 0), v.text});
    }
    ReadHiLo(r, "OnChipCRC16", c.unCrc16HiAddr, c.unCrc16LoAddr);
    c.unBootCrc16HiAddr = Hex(r, {"OnChipCRC16", "BootHiAddr"});
    c.unBootCrc16LoAddr = Hex(r, {"OnChipCRC16", "BootLoAddr"});
    c.unAppCrc16HiAddr = Hex(r, {"OnChipCRC16", "AppHiAddr"});
    c.unAppCrc16LoAddr = Hex(r, {"OnChipCRC16", "AppLoAddr"});
    c.unCRC16StartAddrCfg = c.unCRC16StartAddr = Hex(r, {"OnChipCRC16", "StartAddr"});
    c.unCRC16EndAddrCfg = c.unCRC16EndAddr = Hex(r, {"OnChipCRC16", "EndAddr"});
    c.unCompatibleIAP = Hex(r, {"OnChipCRC16", "CompatibleIAP"});
    c.unEnableDebug = Hex(r, {"OnChipCRC16", "EnableDebug"});
    c.unBootEnableDebug = Hex(r, {"OnChipCRC16", "BootEnableDebug"});
    c.unShowCalRangeMsg = Hex(r, {"OnChipCRC16", "ShowCalRangeMsg"});
    c.unCalType = Hex(r, {"OnChipCRC16", "CalType"});
    c.unOptionShowRange = Hex(r, {"OnChipCRC16", "OptionShowRange"});
    c.unUseMovecUnlock = Hex(r, {"OnChipCRC16", "UseMovecUnlock"});
    c.bHasCrc16Addr = c.unCrc16HiAddr != 0 && c.unCrc16LoAddr != 0 ? 1 : 0;
    c.byPageLockEnable = Dec(r, {"PageLock", "Enable"}) != 0 ? 1 : 0;
    ReadChecksumRange(r, "Checksum1", c.checksum1);
    ReadChecksumRange(r, "Checksum2", c.checksum2);
    CXmlValue rom = r.ValueAt({"RomInfo"});
    c.nRomInfoEnable = ParseDecText(rom.GetAttribute("Enable"));
    c.nRomInfoType = ParseDecText(rom.GetAttribute("Type"));
    c.unMaiRomDefaultValue = Hex(r, {"RomInfo", "MaiRomDefaultValue"});
    c.unConfigWordChecksumInvert = Hex(r, {"RomInfo", "ConfigWordChecksumInvert"});
    c.unWrite1NeedErase = Hex(r, {"RomInfo", "Write1NeedErase"});
    c.unMainRomPageSize = Hex(r, {"RomInfo", "MainRomPageSize"});
    c.unInfoRomPageSize = Hex(r, {"RomInfo", "InfoRomPageSize"});
    c.unUnlockProtectBitInvert = Hex(r, {"RomInfo", "UnlockProtectBitInvert"});
    c.nBreakPointLimitEnable = ParseDecText(r.ValueAt({"BreakPointLimit"}).GetAttribute("Enable"));
    c.unBpInnerIndex = Hex(r, {"BreakPointLimit", "InnerIndex"});
    c.unBpStartIndex = Hex(r, {"BreakPointLimit", "StartIndex"});
    c.unBpCount = Hex(r, {"BreakPointLimit", "Count"});
    ReadHiLo(r, "CodeEndAddr", c.unCodeEndHiAddr, c.unCodeEndLoAddr);
    ReadHiLo(r, "ChecksumAddr", c.unChecksumHiAddr, c.unChecksumLoAddr);
    ReadHiLo(r, "BootChecksumAddr", c.unBootChecksumHiAddr, c.unBootChecksumLoAddr);
    ReadHiLo(r, "AppChecksumAddr", c.unAppChecksumHiAddr, c.unAppChecksumLoAddr);
    ReadHiLo(r, "WriterCRC16", c.unWriterCrc16HiAddr, c.unWriterCrc16LoAddr);
}

// Tokens of the one line right after a section; empty when the section is absent (found = false).
std::vector<std::string> OneLine(CTinText &t, const std::string &section, bool &found, int &line) {
    int at = t.FindSection(section);
    found = at >= 0;
    if (!found) return {};
    auto next = t.LineAfter(at);
    line = next.second;
    return SplitTokens(next.first);
}

// A key of three bytes (byte index, mask, value) into its record's three values: each value is a byte
// (kNoByteIndex among them), and one the key's line leaves out keeps what it held. False, the values
// untouched, when the key is absent.
bool SectionByteTriple(CTinText &t, const std::string &section, uint32_t (&values)[3]) {
    uint8_t bytes[3];
    for (size_t i = 0; i < std::size(bytes); ++i) bytes[i] = static_cast<uint8_t>(values[i]);
    if (!t.SectionBytes(section, bytes, std::size(bytes))) return false;
    std::copy(std::begin(bytes), std::end(bytes), values);
    return true;
}

// The text keys of the option file, in their reading order. False with `error` for a malformed value.
bool ReadTextKeys(CTinText &t, IC_INFO &c, std::string &error) {
    t.SectionValue("[OPT_SADDR]", c.unOPT_SADDR, 16);
    t.SectionValue("[CODE_END]", c.unCodeEndAddr, 16);
    t.SectionValue("[CODE_END_BOOTCRC16CAl]", c.unCODE_END_BOOTCRC16CAl, 16);
    t.SectionValue("[CODE_END_BOOTCODECAl]", c.unCODE_END_BOOTCODECAl, 16);
    t.SectionValue("[USER_FLASH_SIZE]", c.unUSER_FLASH_SIZE, 16);
    c.unIAPADDR = kNoByteIndex;
    t.SectionValue("[OPT_SIZE]", c.unOPT_SIZE, 16);
    t.SectionValue("[W_IRCF]", c.unW_IRCF, 16);
    t.SectionValue("[W_APNOTE]", c.unW_APNOTE, 16);
    t.SectionValue("[W_ICENOTE]", c.unW_ICENOTE, 16);
    t.SectionValue("[IAPADDR]", c.unIAPADDR, 16);
    t.SectionValue("[OPT_SIZE_FORCE]", c.unOPT_SIZE_FORCE, 16);
    t.SectionValue("[IapAreaType]", c.unIapAreaType, 16);
    t.SectionValue("[IAP_BASE_VALUE]", c.unIAP_BASE_VALUE, 16);
    c.unOptByteCount = c.unIAPADDR != kNoByteIndex ? c.unIAPADDR
                       : c.unOPT_SIZE_FORCE > 0    ? c.unOPT_SIZE_FORCE
                                                   : c.unOPT_SIZE;

    SectionByteTriple(t, "[W_LVR]", c.unW_LVR);
    c.bW_LKMOVC = SectionByteTriple(t, "[W_LKMOVC]", c.unW_LKMOVC) ? 1 : 0;

    int at = t.FindSection("[ICROM_TYPE]");
    if (at >= 0)
        for (const auto &line : t.ValueLines(at))
            for (const std::string &tok : SplitTokens(line.first)) c.unICROM_TYPE = ParseHexText(tok);
    at = t.FindSection("[ICROM_DLTIME]");
    if (at >= 0)
        for (const auto &line : t.ValueLines(at))
            for (const std::string &tok : SplitTokens(line.first))
                c.unICROM_DLTIME = static_cast<uint32_t>(ParseDecText(tok));
    bool found = false;
    int line = 0;
    std::vector<std::string> tokens = OneLine(t, "[ICROM_DLTIME_RETRY]", found, line);
    for (size_t i = 0; i < tokens.size() && i < kDlTimeRetryCount; ++i)
        c.unDlTimeRetry[i] = static_cast<uint32_t>(ParseDecText(tokens[i]));
    if (!tokens.empty() && ParseDecText(tokens[0]) == 1) c.unICROM_DLTIME = c.unDlTimeRetry[1];
    t.SectionValue("[ICROM_BUSY]", c.unICROM_BUSY, 10);
    t.SectionValue("[ICROM_IIC2]", c.unICROM_IIC2, 10);
    t.SectionBytes("[OPT_MASK_O]", c.byOPT_MASK_O, kConfigByteCount);
    t.SectionBytes("[OPT_MASK_A]", c.byOPT_MASK_A, kConfigByteCount);
    t.SectionBytes("[OPT_HEX_O]", c.byOPT_HEX_O, kConfigByteCount);
    t.SectionBytes("[OPT_HEX_A]", c.byOPT_HEX_A, kConfigByteCount);
    t.SectionBytes("[OPT_ICE_O]", c.byOPT_ICE_O, kConfigByteCount);
    t.SectionBytes("[OPT_ICE_A]", c.byOPT_ICE_A, kConfigByteCount);
    t.SectionBytes("[OPT_CKS_O]", c.byOPT_CKS_O, kConfigByteCount);
    t.SectionBytes("[OPT_CKS_A]", c.byOPT_CKS_A, kConfigByteCount);
    t.SectionValue("[SADDR_ICE]", c.unSADDR_ICE, 16);
    t.SectionValue("[EADDR_ICE]", c.unEADDR_ICE, 16);
    t.SectionBytes("[OPT_ICE]", c.byOPT_ICE, kConfigByteCount);
    t.SectionValue("[FLASHSIZE]", c.unFlashSize, 16);
    t.SectionValue("[ERASERSIZE]", c.unERASERSIZE, 10);
    t.SectionValue("[EEPROM_ADDR]", c.unEEPROM_ADDR, 16);
    t.SectionValue("[EEPROM_SIZE]", c.unEEPROM_SIZE, 10);
    if (c.unCrc16LoAddr == 0) c.unCrc16LoAddr = c.unFlashSize;
    if (c.unCrc16HiAddr == 0) c.unCrc16HiAddr = c.unFlashSize;
    StatedChipId(t, c.unCHIP_ID, line);
    t.SectionValue("[XRAM_SADDR]", c.unXRAM_SADDR, 16);
    t.SectionValue("[XRAM_SIZE]", c.unXRAM_SIZE, 16);
    c.unXramLineCount = c.unXRAM_SIZE;
    t.SectionValue("[INFO_SIZE]", c.unINFO_SIZE, 16);
    t.SectionValue("[INFO_SADDR]", c.unINFO_SADDR, 16);
    t.SectionValue("[INFO_SADDR_HW]", c.unINFO_SADDR_HW, 16);
    t.SectionValue("[LCD_ADDR]", c.unLCD_ADDR, 16);
    t.SectionValue("[LCD_ADDR1]", c.unLCD_ADDR1, 16);
    t.SectionValue("[LCD_SIZE]", c.unLCD_SIZE, 16);
    c.bHasXram = c.unXRAM_SADDR != 0 || c.unXRAM_SIZE != 0 ? 1 : 0;

    c.xramPlusList.clear();
    tokens = OneLine(t, "[XRAM_SADDR_PLUS]", found, line);
    c.bHasXramPlus = found ? 1 : 0;
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        XRAM_BLOCK block;
        block.Invalidate();
        block.start = ParseHexText(tokens[i]);
        block.end = ParseHexText(tokens[i + 1]);
        if (block.end < block.start || block.end - block.start >= kXramBlockBytes) {
            error = t.Where(line) + "[XRAM_SADDR_PLUS] range " + tokens[i] + " " + tokens[i + 1] +
                    " must end at or after its start and hold at most 64 KB";
            return false;
        }
        block.size = block.end - block.start + 1;
        c.xramPlusList.push_back(std::move(block));
    }
    tokens = OneLine(t, "[SETCTRL_VALUE]", found, line);
    for (size_t i = 0; i + 1 < tokens.size() && i / 2 < kSetCtrlPairs; i += 2) {
        c.setCtrl[i / 2].enable = ParseHexText(tokens[i]) != 0 ? 1 : 0;
        c.setCtrl[i / 2].value = ParseHexText(tokens[i + 1]);
    }
    tokens = OneLine(t, "[WRITE_WORD]", found, line);
    if (tokens.size() >= 1) c.bWriteWord = ParseDecText(tokens[0]) != 0 ? 1 : 0;
    if (tokens.size() >= 2) c.unWriteWordSize = static_cast<uint32_t>(ParseDecText(tokens[1]));
    at = t.FindSection("[LCD_SEG]");
    if (at >= 0)
        for (const auto &l : t.ValueLines(at)) c.byLCD_SEG = static_cast<uint8_t>(ParseHexText(l.first));
    at = t.FindSection("[LCD_COM]");
    if (at >= 0)
        for (const auto &l : t.ValueLines(at)) c.byLCD_COM = static_cast<uint8_t>(ParseHexText(l.first));
    uint32_t v = c.byLCD_ON;
    if (t.SectionValue("[LCD_ON]", v, 16)) c.byLCD_ON = static_cast<uint8_t>(v);
    v = c.byLCD_TYPE;
    if (t.SectionValue("[LCD_TYPE]", v, 16)) c.byLCD_TYPE = static_cast<uint8_t>(v);
    t.SectionValue("[WRITE_ID_OR_VALUE]", c.unWRITE_ID_OR_VALUE, 16);
    t.SectionValue("[VECTOR]", c.unVECTOR, 16);
    t.SectionValue("[VECTOR_SIZE]", c.unVECTOR_SIZE, 16);
    t.SectionValue("[ISPVECTOR]", c.unISPVECTOR, 16);
    t.SectionValue("[ISPVECTOR_SIZE]", c.unISPVECTOR_SIZE, 16);
    at = t.FindSection("[CANTEDIT_SFR]");
    if (at >= 0)
        for (const auto &l : t.ValueLines(at)) {
            std::vector<std::string> tok = SplitTokens(l.first);
            if (tok.empty()) continue;
            uint8_t n = static_cast<uint8_t>(ParseHexText(tok[0]));
            c.byCantEditSfrCount = n;
            if (n == 0) continue;
            c.pCantEditSfr.assign(static_cast<size_t>(n) + 1, 0xFF);
            for (size_t i = 1; i < tok.size() && i <= n; ++i)
                c.pCantEditSfr[i - 1] = static_cast<uint8_t>(ParseHexText(tok[i]));
        }
    for (const char *key : {"[FILE_ID]", "[ICE_NAME]"}) {
        at = t.FindSection(key);
        if (at < 0) continue;
        std::string &field = std::string(key) == "[FILE_ID]" ? c.szFILE_ID : c.szICE_NAME;
        for (const auto &l : t.ValueLines(at))
            if (l.first.size() < kChipTextSize - 1) field = l.first;
    }
    tokens = OneLine(t, "[IAP_SIZE]", found, line);
    c.bHasIAP_SIZE = found ? 1 : 0;
    c.unIAP_SIZE_COUNT = 0;
    for (size_t i = 0; i < tokens.size() && i < kIapSizeCount; ++i) {
        c.unIAP_SIZE[i] = static_cast<uint32_t>(ParseDecText(tokens[i]));
        c.unIAP_SIZE_COUNT = static_cast<uint32_t>(i + 1);
    }
    tokens = OneLine(t, "[ChkSum_CFG_FILL_HI_BYTE]", found, line);
    if (tokens.size() >= 1) c.byCfgFillHiByte = ParseHexText(tokens[0]) != 0 ? 1 : 0;
    if (tokens.size() >= 2) c.unCfgFillValue = ParseHexText(tokens[1]);
    t.SectionValue("[IC_DPTR]", c.unIC_DPTR, 16);
    t.SectionValue("[ICE_MSG_NO_PWRSAV]", c.unICE_MSG_NO_PWRSAV, 16);
    t.SectionValue("[EN_IAPWE]", c.unEN_IAPWE, 16);
    t.SectionValue("[ChkSum_SKIP]", c.unChkSum_SKIP, 16);
    t.SectionValue("[ChkSum_SKIP_NUM]", c.unChkSum_SKIP_NUM, 16);
    t.SectionValue("[ChkSum_SKIP_IAP]", c.unChkSum_SKIP_IAP, 16);
    t.SectionValue("[ChkSum_SKIP_NUM_IAP]", c.unChkSum_SKIP_NUM_IAP, 16);
    t.SectionValue("[ICWriteByteDelayTime]", c.unICWriteByteDelayTime, 10);
    t.SectionValue("[WRITE_ID_OR_VALUE]", c.unWRITE_ID_OR_VALUE, 16);
    t.SectionValue("[XRAM_SPECIAL_CASE]", c.unXRAM_SPECIAL_CASE, 16);
    t.SectionValue("[BOOTV_ISP_MODE]", c.unBOOTV_ISP_MODE, 10);
    c.bChkSumSkip = c.unChkSum_SKIP != 0 ? 1 : 0;
    return true;
}

} // namespace

bool IC_INFO::LoadOptionFile(const std::string &file) {
    loadError.clear();
    if (file.empty()) return false;
    // Read into a copy so that a failed or malformed load leaves this record as it was.
    auto next = std::make_unique<IC_INFO>(*this);
    next->AllocOptionTable();
    if (next->xmlOption.Load(file) != XML_LOADED) {
        loadError = next->xmlOption.ErrorText();
        return false;
    }
    next->LoadSfrList();
    OPTION_FILE_SWITCHES switches;
    ReadXmlElements(*next, switches);

    CTinText text;
    if (!text.Load(file)) {
        loadError = file + ":0: cannot be read";
        return false;
    }
    std::string error;
    if (!next->BuildOptionTable(text, error) || !ReadTextKeys(text, *next, error)) {
        loadError = error;
        return false;
    }
    if (next->unUSER_FLASH_SIZE == 0) next->unUSER_FLASH_SIZE = next->unFlashSize;
    if (!CheckChipRecord(*next, text, error)) {
        loadError = error;
        return false;
    }
    *this = std::move(*next);
    downloadSwitches = switches;
    return true;
}
