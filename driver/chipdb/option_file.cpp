// IC_INFO::LoadOptionFile: the chip's option file read twice, as an XML document and as text
// sections. The load is all or nothing: a file that fails to load or is malformed leaves the
// record as it was, with "FILE:LINE: what" in loadError. Every number is read as its whole field
// (CNumberFields, chipdb/numbers.h).
#include <algorithm>
#include <iterator>

#include "chipdb/chip_check.h"
#include "chipdb/flow_steps.h"
#include "chipdb/ic_info.h"
#include "chipdb/numbers.h"
#include "chipdb/tin_text.h"

namespace {

// The option file's XML numbers, each element text or attribute read whole (CNumberFields): a
// value is read at its path below the root, or taken from a value read before (a repeated
// element's), named by its path.
struct XmlNumbers {
    CXmlReader &r;
    CNumberFields &numbers;

    // The one path serves twice: it finds the value, and through XmlField it names the element in
    // an error.
    uint32_t Hex(std::initializer_list<const char *> path, uint32_t most = CNumberFields::kAny) {
        return Hex(r.ValueAt(path), path, most);
    }
    int Dec(std::initializer_list<const char *> path) { return Dec(r.ValueAt(path), path); }
    uint32_t Hex(const CXmlValue &v, std::initializer_list<const char *> path, uint32_t most = CNumberFields::kAny) {
        return numbers.Hex(v.text, v.line, XmlField(path), most);
    }
    int Dec(const CXmlValue &v, std::initializer_list<const char *> path) {
        return numbers.Dec(v.text, v.line, XmlField(path));
    }
    uint32_t HexAttribute(const CXmlValue &v, std::initializer_list<const char *> path, const char *attribute) {
        // An attribute's error carries the line of its element, the only line a CXmlValue is asked
        // for here.
        return numbers.Hex(v.GetAttribute(attribute), v.line, XmlField(path, attribute));
    }
    int DecAttribute(const CXmlValue &v, std::initializer_list<const char *> path, const char *attribute) {
        return numbers.Dec(v.GetAttribute(attribute), v.line, XmlField(path, attribute));
    }
};

void ReadHiLo(XmlNumbers &x, const char *element, uint32_t &hi, uint32_t &lo) {
    hi = x.Hex({element, "HiAddr"});
    lo = x.Hex({element, "LoAddr"});
}

void ReadChecksumRange(XmlNumbers &x, const char *element, CHECKSUM_RANGE &c) {
    c.Start = x.Hex({element, "Start"});
    c.End = x.Hex({element, "End"});
    c.CodeErrStart = x.Hex({element, "CodeErrStart"});
    c.CodeErrEnd = x.Hex({element, "CodeErrEnd"});
    c.CodeEnd = x.Hex({element, "CodeEnd"});
}

// Text of one child of the n-th repeated element at `path`.
CXmlValue ChildAt(CXmlReader &r, std::initializer_list<const char *> path, const char *child, int n) {
    // The reader holds one current path, which these helpers share. It is cleared before use so
    // that no earlier element is left in front, and afterwards so that the next caller starts at
    // the root.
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
    // The depth handed over is the length of the path, so {"SystemConfig", "Node"} counts at level
    // 2.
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

void ReadSystemConfig(XmlNumbers &x, SYSCFG_INFO &s) {
    CXmlReader &r = x.r;
    s.nWDTForceDisable = x.Dec({"SystemConfig", "WDTForceDisable"});
    s.nNewIC =
        x.DecAttribute(r.ValueAt({"SystemConfig", "WDTForceDisable"}), {"SystemConfig", "WDTForceDisable"}, "newIC");
    s.nShowFRCFForTest = x.Dec({"SystemConfig", "ShowFRCFForTest"});
    s.nFinalWriteOneByte = x.Dec({"SystemConfig", "FinalWriteOneByte"});
    // Read once and used three times: the element's text and two of its attributes.
    CXmlValue atk = r.ValueAt({"SystemConfig", "ShowATKDisable"});
    s.nShowATKDisable = x.Dec(atk, {"SystemConfig", "ShowATKDisable"});
    s.nIsChangeCheckSum = x.DecAttribute(atk, {"SystemConfig", "ShowATKDisable"}, "IsChangeCheckSum");
    s.nIsChangeFlash = x.DecAttribute(atk, {"SystemConfig", "ShowATKDisable"}, "IsChangeFlash");
    s.nICEMode4WireForceDisable = x.Dec({"SystemConfig", "ICEMode4WireForceDisable"});
    s.nICEMode5WireForceDisable = x.Dec({"SystemConfig", "ICEMode5WireForceDisable"});
    s.nBOOTVAutoEnableOnChipCRC16 = x.Dec({"SystemConfig", "BOOTVAutoEnableOnChipCRC16"});
    s.nDisableOverwriteFIRC = x.Dec({"SystemConfig", "DisableOverwriteFIRC"});
    s.nForceleOverwriteFIRC = x.Dec({"SystemConfig", "ForceleOverwriteFIRC"});
    s.nSkipLVRWarning = x.Dec({"SystemConfig", "SkipLVRWarning"});
    s.nNoUseWDT = x.Dec({"SystemConfig", "NoUseWDT"});
    s.nPREADForceDisableShow = x.Dec({"SystemConfig", "PREADForceDisableShow"});
    s.nPREADForceEnable = x.Dec({"SystemConfig", "PREADForceEnable"});
    s.nFRCPSCForceDisableShow = x.Dec({"SystemConfig", "FRCPSCForceDisableShow"});
    s.nFRCPSCForceDiv1 = x.Dec({"SystemConfig", "FRCPSCForceDiv1"});

    // The record being filled starts as a copy of the one in use, so without this the nodes of an
    // earlier load would stay in front of the new ones. The other lists are cleared for the same
    // reason.
    s.nodes.clear();
    int nodes = Count(r, {"SystemConfig", "Node"});
    // The order is fixed by the numbers used below: dec(2) reads Location and byte(6) reads
    // Enable_Value. A name put in the middle shifts the later ones, so their indexes have to move
    // with it.
    static const char *const kChildren[] = {"Name",           "Description",    "Location",      "StartBit",
                                            "Length",         "Enable",         "Enable_Value",  "Disable_Value",
                                            "Disable_Value2", "OPT_ICE2_Byte1", "OPT_ICE2_Byte2"};
    for (int n = 0; n < nodes; ++n) {
        SYSCFG_NODE node;
        CXmlValue v[std::size(kChildren)];
        for (size_t c = 0; c < std::size(kChildren); ++c) v[c] = ChildAt(r, {"SystemConfig", "Node"}, kChildren[c], n);
        auto dec = [&](size_t c) { return x.Dec(v[c], {"SystemConfig", "Node", kChildren[c]}); };
        // The limit is checked before the cast, so 1FF is reported as too large instead of being
        // cut to FF.
        auto byte = [&](size_t c) {
            return static_cast<uint8_t>(x.Hex(v[c], {"SystemConfig", "Node", kChildren[c]}, CNumberFields::kByte));
        };
        node.strName = v[0].text;
        node.strDescription = v[1].text;
        node.nLocation = dec(2);
        node.nStartBit = dec(3);
        node.nLength = dec(4);
        node.byEnable = dec(5) != 0 ? 1 : 0;
        node.byEnableValue = byte(6);
        node.byDisableValue = byte(7);
        node.byDisableValue2 = byte(8);
        node.byIce2Cfg[0] = byte(9);
        node.byIce2Cfg[1] = byte(10);
        // The first child with a non-empty "enable" attribute decides and the rest are not asked.
        // This lower-case attribute is separate from the child element named Enable.
        for (size_t c = 0; c < std::size(kChildren); ++c) {
            if (v[c].GetAttribute("enable").empty()) continue;
            node.bIce2 = x.DecAttribute(v[c], {"SystemConfig", "Node", kChildren[c]}, "enable") != 0 ? 1 : 0;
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
        // Going through the attributes that are present is what lets a missing one keep its value.
        // After an item with byte 1, bit 3, value 1, an item that states only bit 4 is stored as
        // byte 1, bit 4, value 1.
        for (const CXmlAttr &a : v.attributes) {
            auto dec = [&] { return x.DecAttribute(v, {"SystemConfig", "ForceBit", "Item"}, a.name.c_str()); };
            if (a.name == "byte") bit.nByte = dec();
            if (a.name == "bit") bit.nBit = dec();
            if (a.name == "value") bit.nValue = dec();
            if (a.name == "offfunction") bit.nOffFunction = dec();
            if (a.name == "visible") bit.nVisible = dec();
            if (a.name == "name") bit.strName = a.value;
        }
        // Unlike the other fields, the line is set for each item and never carried over, so a
        // message about an item points at the item itself.
        bit.line = v.line;
        s.forceBits.push_back(bit);
    }
}

// The XML elements of the option file, in their reading order.
void ReadXmlElements(IC_INFO &c, OPTION_FILE_SWITCHES &sw, XmlNumbers &x) {
    CXmlReader &r = x.r;
    c.unAllocateEVMemorySize = x.Hex({"AllocateEVMemorySize"});
    sw.loadFlashWithNewHexFile = x.Dec({"LoadFlashWithNewHexFile"}) != 0;
    sw.eraseRomBeforeDownload = x.Dec({"EraseRomBeforeDownload"}) != 0;
    c.nSkipCheckID = x.Dec({"SkipCheckID"});
    const CXmlValue emulation = r.ValueAt({"EmulationType"});
    // Dec would turn a missing element into 0, which could not be told from a stated 0, so the
    // empty text is caught first and gets its own default.
    c.nEmulationType = emulation.text.empty() ? kEmulationTypeOfRom : x.Dec(emulation, {"EmulationType"});
    c.nCRC16EnableMsgSkip = x.Dec({"CRC16EnableMsgSkip"});
    c.nEnable4WireUse5V = x.Dec({"Enable4WireUse5V"});
    c.nV3b8PlusFinalReset = x.Dec({"V3b8PlusFinalReset"});
    CXmlValue fw = r.ValueAt({"MinFirmwareVersion"});
    c.strMinFirmwareVersion = fw.text;
    c.nMinFirmwareVersionEnable = x.DecAttribute(fw, {"MinFirmwareVersion"}, "Enable");
    c.nDownloadOnlyWriter = x.Dec({"DownloadOnlyWriter"});
    c.nDebugNotReady = x.Dec({"DebugNotReady"});
    c.unIapRomAddr = x.Hex({"IapRomAddr"});
    c.unUnLockProtectMode = x.Hex({"UnLockProtectMode"});
    c.unInfoPageEraseOrValue = x.Hex({"InfoPageEraseOrValue"});
    c.unRomChecksumType = x.Hex({"RomChecksumType"});
    c.message.enable = x.DecAttribute(r.ValueAt({"Message"}), {"Message"}, "Enable") != 0 ? 1 : 0;
    // The texts are read only for an enabled message. Otherwise these fields are not touched here,
    // so code that uses them has to look at `enable` first.
    if (c.message.enable) {
        c.message.chipGroup = r.ValueAt({"Message", "ChipGroup"}).text;
        c.message.frequency = r.ValueAt({"Message", "Frequency"}).text;
        c.message.codeRange = r.ValueAt({"Message", "CodeRange"}).text;
        c.message.iicPin = r.ValueAt({"Message", "IIC_PIN"}).text;
    }
    ReadSystemConfig(x, c.sysCfg);

    c.memCheckList.clear();
    int checks = Count(r, {"MemoryCheck", "Item"});
    for (int n = 0; n < checks; ++n) {
        MEMORY_CHECK m;
        const CXmlValue index = ChildAt(r, {"MemoryCheck", "Item"}, "RomIndex", n);
        // The index is decimal, unlike the hexadecimal address beside it, and must fit a byte; the
        // limit makes the cast lossless.
        m.romIndex = static_cast<uint8_t>(x.numbers.Unsigned(
            index.text, index.line, XmlField({"MemoryCheck", "Item", "RomIndex"}), 10, CNumberFields::kByte));
        m.addr = x.Hex(ChildAt(r, {"MemoryCheck", "Item"}, "Addr", n), {"MemoryCheck", "Item", "Addr"});
        c.memCheckList.push_back(m);
    }
    c.nVBGCheckEnable = x.Dec({"VBGCheck", "Enable"});
    c.vbgCheckList.clear();
    int vbg = Count(r, {"VBGCheck", "CheckItem"});
    for (int n = 0; n < vbg; ++n)
        c.vbgCheckList.push_back(x.Hex(ValueAtIndex(r, {"VBGCheck", "CheckItem"}, n), {"VBGCheck", "CheckItem"}));
    c.nMaybeSwitchDebugMode = x.Dec({"MaybeSwitchID", "DebugMode"});
    c.nMaybeSwitchDownloadMode = x.Dec({"MaybeSwitchID", "DownloadMode"});
    c.forceChipList.clear();
    int forced = Count(r, {"MaybeSwitchID", "ForceChip"});
    for (int n = 0; n < forced; ++n) {
        CXmlValue v = ValueAtIndex(r, {"MaybeSwitchID", "ForceChip"}, n);
        c.forceChipList.push_back(
            {x.HexAttribute(v, {"MaybeSwitchID", "ForceChip"}, "ID"),
             static_cast<uint8_t>(x.DecAttribute(v, {"MaybeSwitchID", "ForceChip"}, "UseNewVerBoard") != 0), v.text});
    }
    ReadHiLo(x, "OnChipCRC16", c.unCrc16HiAddr, c.unCrc16LoAddr);
    c.unBootCrc16HiAddr = x.Hex({"OnChipCRC16", "BootHiAddr"});
    c.unBootCrc16LoAddr = x.Hex({"OnChipCRC16", "BootLoAddr"});
    c.unAppCrc16HiAddr = x.Hex({"OnChipCRC16", "AppHiAddr"});
    c.unAppCrc16LoAddr = x.Hex({"OnChipCRC16", "AppLoAddr"});
    // Both fields start with the value from the file, the one ending in Cfg as a second copy
    // beside the other. The end address below is handled in the same way.
    c.unCRC16StartAddrCfg = c.unCRC16StartAddr = x.Hex({"OnChipCRC16", "StartAddr"});
    c.unCRC16EndAddrCfg = c.unCRC16EndAddr = x.Hex({"OnChipCRC16", "EndAddr"});
    c.unCompatibleIAP = x.Hex({"OnChipCRC16", "CompatibleIAP"});
    c.unEnableDebug = x.Hex({"OnChipCRC16", "EnableDebug"});
    c.unBootEnableDebug = x.Hex({"OnChipCRC16", "BootEnableDebug"});
    c.unShowCalRangeMsg = x.Hex({"OnChipCRC16", "ShowCalRangeMsg"});
    c.unCalType = x.Hex({"OnChipCRC16", "CalType"});
    c.unOptionShowRange = x.Hex({"OnChipCRC16", "OptionShowRange"});
    c.unUseMovecUnlock = x.Hex({"OnChipCRC16", "UseMovecUnlock"});
    // This has to be worked out here. ReadTextKeys later puts the flash size into either address
    // that is still 0, and after that the flag could no longer tell whether the file had stated
    // both.
    c.bHasCrc16Addr = c.unCrc16HiAddr != 0 && c.unCrc16LoAddr != 0 ? 1 : 0;
    c.byPageLockEnable = x.Dec({"PageLock", "Enable"}) != 0 ? 1 : 0;
    ReadChecksumRange(x, "Checksum1", c.checksum1);
    ReadChecksumRange(x, "Checksum2", c.checksum2);
    CXmlValue rom = r.ValueAt({"RomInfo"});
    c.nRomInfoEnable = x.DecAttribute(rom, {"RomInfo"}, "Enable");
    c.nRomInfoType = x.DecAttribute(rom, {"RomInfo"}, "Type");
    c.unMaiRomDefaultValue = x.Hex({"RomInfo", "MaiRomDefaultValue"});
    c.unConfigWordChecksumInvert = x.Hex({"RomInfo", "ConfigWordChecksumInvert"});
    c.unWrite1NeedErase = x.Hex({"RomInfo", "Write1NeedErase"});
    c.unMainRomPageSize = x.Hex({"RomInfo", "MainRomPageSize"});
    c.unInfoRomPageSize = x.Hex({"RomInfo", "InfoRomPageSize"});
    c.unUnlockProtectBitInvert = x.Hex({"RomInfo", "UnlockProtectBitInvert"});
    c.nBreakPointLimitEnable = x.DecAttribute(r.ValueAt({"BreakPointLimit"}), {"BreakPointLimit"}, "Enable");
    c.unBpInnerIndex = x.Hex({"BreakPointLimit", "InnerIndex"});
    c.unBpStartIndex = x.Hex({"BreakPointLimit", "StartIndex"});
    c.unBpCount = x.Hex({"BreakPointLimit", "Count"});
    ReadHiLo(x, "CodeEndAddr", c.unCodeEndHiAddr, c.unCodeEndLoAddr);
    ReadHiLo(x, "ChecksumAddr", c.unChecksumHiAddr, c.unChecksumLoAddr);
    ReadHiLo(x, "BootChecksumAddr", c.unBootChecksumHiAddr, c.unBootChecksumLoAddr);
    ReadHiLo(x, "AppChecksumAddr", c.unAppChecksumHiAddr, c.unAppChecksumLoAddr);
    ReadHiLo(x, "WriterCRC16", c.unWriterCrc16HiAddr, c.unWriterCrc16LoAddr);
}

// Tokens of the one line right after a section; empty when the section is absent (found = false).
std::vector<std::string> OneLine(CTinText &t, const std::string &section, bool &found, int &line) {
    int at = t.FindSection(section);
    found = at >= 0;
    // `line` is left as it was when the section is absent. That does no harm to callers, because
    // they use it only for tokens, and there are none then.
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
    // The present values go in first, so SectionBytes overwrites only what the line states. If the
    // line gives just the first byte, the second and third come back as they were. The copy back
    // to `values` happens only after the section was found.
    for (size_t i = 0; i < std::size(bytes); ++i) bytes[i] = static_cast<uint8_t>(values[i]);
    if (!t.SectionBytes(section, bytes, std::size(bytes))) return false;
    std::copy(std::begin(bytes), std::end(bytes), values);
    return true;
}

// The sections every chip's download, burn file or debugging reads that keep no default: without
// one the record would hold 0 there, unseen (a file without [OPT_SADDR] put the configuration
// bytes over the reset vector, one without [OPT_ICE] made them all 0). The other sections may be
// left out: each keeps its default (255 "none" for [W_IRCF], [W_LVR] and [IAPADDR], 2 for
// [IC_DPTR], 27 and 1 for [LCD_ON] and [LCD_TYPE], the flash size for [USER_FLASH_SIZE], a word of
// 1 byte for [WRITE_WORD]) or states what a chip without it lacks (0: no monitor, external RAM,
// LCD, IAP area, checksum skip, busy pin, second IIC, wait or erase size).
constexpr const char *kRequiredSections[] = {
    "[FLASHSIZE]",  "[CODE_END]",  "[OPT_SADDR]",  "[OPT_SIZE]",  "[OPT_ICE]",    "[OPT_MASK_O]",
    "[OPT_MASK_A]", "[OPT_HEX_O]", "[OPT_HEX_A]",  "[OPT_CKS_O]", "[OPT_CKS_A]",  "[OPT_ICE_O]",
    "[OPT_ICE_A]",  "[CHIP_ID]",   "[INFO_SADDR]", "[INFO_SIZE]", "[ICROM_TYPE]",
};

// After the reading: every section is one the reader knows, stands once, and the required ones
// are there. False with "FILE:LINE: what" in `error`.
bool CheckSections(const CTinText &t, std::string &error) {
    // Names are checked before presence, so a misspelt required section is reported as the name
    // that stands in the file rather than as a missing one.
    if (!t.CheckSectionNames(error)) return false;
    for (const char *section : kRequiredSections)
        if (!t.Found(section)) {
            // A missing section has no line of its own, so the error names the first line of the
            // file.
            error = t.Where(1) + "no " + section + " section";
            return false;
        }
    return true;
}

// The text keys of the option file, in their reading order. False with `error` for a malformed value
// (a number that is none, or too large for its field, is the text's Numbers() error).
bool ReadTextKeys(CTinText &t, IC_INFO &c, std::string &error) {
    // Number errors gather here while the reading goes on with 0 in the bad field. This function
    // does not test them; LoadOptionFile does after it returns.
    CNumberFields &n = t.Numbers();
    t.SectionValue("[OPT_SADDR]", c.unOPT_SADDR, 16);
    t.SectionValue("[CODE_END]", c.unCodeEndAddr, 16);
    t.SectionValue("[CODE_END_BOOTCRC16CAl]", c.unCODE_END_BOOTCRC16CAl, 16);
    t.SectionValue("[CODE_END_BOOTCODECAl]", c.unCODE_END_BOOTCODECAl, 16);
    t.SectionValue("[USER_FLASH_SIZE]", c.unUSER_FLASH_SIZE, 16);
    // Set to "none" ahead of its key, so that an index left from an earlier load cannot pass for
    // one this file states. The byte count below depends on it.
    c.unIAPADDR = kNoByteIndex;
    t.SectionValue("[OPT_SIZE]", c.unOPT_SIZE, 16);
    t.SectionValue("[W_IRCF]", c.unW_IRCF, 16);
    t.SectionValue("[W_APNOTE]", c.unW_APNOTE, 16);
    t.SectionValue("[W_ICENOTE]", c.unW_ICENOTE, 16);
    t.SectionValue("[IAPADDR]", c.unIAPADDR, 16);
    t.SectionValue("[OPT_SIZE_FORCE]", c.unOPT_SIZE_FORCE, 16);
    t.SectionValue("[IapAreaType]", c.unIapAreaType, 16);
    t.SectionValue("[IAP_BASE_VALUE]", c.unIAP_BASE_VALUE, 16);
    // The first source that is stated wins. [IAPADDR] of 0C gives 12 bytes whatever the sizes say;
    // without it, [OPT_SIZE_FORCE] of 8 gives 8; with neither, [OPT_SIZE] counts. All three keys
    // must have been read by now.
    c.unOptByteCount = c.unIAPADDR != kNoByteIndex ? c.unIAPADDR
                       : c.unOPT_SIZE_FORCE > 0    ? c.unOPT_SIZE_FORCE
                                                   : c.unOPT_SIZE;

    SectionByteTriple(t, "[W_LVR]", c.unW_LVR);
    c.bW_LKMOVC = SectionByteTriple(t, "[W_LKMOVC]", c.unW_LKMOVC) ? 1 : 0;

    // Each token overwrites the one before, so the last token of the section's last line is the
    // value kept. [ICROM_DLTIME] below works the same way, in decimal.
    for (const auto &line : t.SectionLines("[ICROM_TYPE]"))
        for (const std::string &tok : SplitTokens(line.first)) c.unICROM_TYPE = n.Hex(tok, line.second, "[ICROM_TYPE]");
    for (const auto &line : t.SectionLines("[ICROM_DLTIME]"))
        for (const std::string &tok : SplitTokens(line.first))
            c.unICROM_DLTIME = n.Unsigned(tok, line.second, "[ICROM_DLTIME]", 10);
    bool found = false;
    int line = 0;
    std::vector<std::string> tokens = OneLine(t, "[ICROM_DLTIME_RETRY]", found, line);
    for (size_t i = 0; i < tokens.size() && i < kDlTimeRetryCount; ++i)
        c.unDlTimeRetry[i] = n.Unsigned(tokens[i], line, "[ICROM_DLTIME_RETRY]", 10);
    // A first value of 1 makes the second one replace the download time: "1 50" sets it to 50,
    // while "0 50" leaves it alone. It must come after [ICROM_DLTIME], which would otherwise
    // overwrite it.
    if (!tokens.empty() && c.unDlTimeRetry[0] == 1) c.unICROM_DLTIME = c.unDlTimeRetry[1];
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
    // Needs [FLASHSIZE], read just above. An address that the XML part left at 0 falls back to the
    // flash size, while bHasCrc16Addr keeps the answer it got before.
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
    // Either value is enough, so external RAM that starts at address 0 still counts through its
    // size.
    c.bHasXram = c.unXRAM_SADDR != 0 || c.unXRAM_SIZE != 0 ? 1 : 0;

    c.xramPlusList.clear();
    tokens = OneLine(t, "[XRAM_SADDR_PLUS]", found, line);
    // The flag tells that the section stands in the file, even if its line holds no complete pair.
    c.bHasXramPlus = found ? 1 : 0;
    // Tokens are taken two at a time as start and end; an odd one at the end forms no pair and is
    // not read.
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        XRAM_BLOCK block;
        block.Invalidate();
        block.start = n.Hex(tokens[i], line, "[XRAM_SADDR_PLUS]");
        block.end = n.Hex(tokens[i + 1], line, "[XRAM_SADDR_PLUS]");
        // The order of the tests matters: the subtraction is unsigned and would wrap to a huge
        // number if the end lay before the start. The difference is one less than the size, hence
        // >=: 1000 to 1FFF differ by FFF and hold 1000 bytes.
        if (block.end < block.start || block.end - block.start >= kXramBlockBytes) {
            error = t.Where(line) + "[XRAM_SADDR_PLUS] range " + tokens[i] + " " + tokens[i + 1] +
                    " must end at or after its start and hold at most 64 KB";
            return false;
        }
        block.size = block.end - block.start + 1;
        c.xramPlusList.push_back(std::move(block));
    }
    tokens = OneLine(t, "[SETCTRL_VALUE]", found, line);
    // Every pair fills one entry, so tokens 4 and 5 go to setCtrl[2]. Pairs beyond kSetCtrlPairs
    // are ignored, which keeps the index inside the array.
    for (size_t i = 0; i + 1 < tokens.size() && i / 2 < kSetCtrlPairs; i += 2) {
        c.setCtrl[i / 2].enable = n.Hex(tokens[i], line, "[SETCTRL_VALUE]") != 0 ? 1 : 0;
        c.setCtrl[i / 2].value = n.Hex(tokens[i + 1], line, "[SETCTRL_VALUE]");
    }
    tokens = OneLine(t, "[WRITE_WORD]", found, line);
    // Both tokens are optional from the left: a line with one sets the flag and leaves the word
    // size at its default.
    if (tokens.size() >= 1) c.bWriteWord = n.Dec(tokens[0], line, "[WRITE_WORD]") != 0 ? 1 : 0;
    if (tokens.size() >= 2) c.unWriteWordSize = n.Unsigned(tokens[1], line, "[WRITE_WORD]", 10);
    for (const auto &l : t.SectionLines("[LCD_SEG]"))
        c.byLCD_SEG = static_cast<uint8_t>(n.Hex(l.first, l.second, "[LCD_SEG]", CNumberFields::kByte));
    for (const auto &l : t.SectionLines("[LCD_COM]"))
        c.byLCD_COM = static_cast<uint8_t>(n.Hex(l.first, l.second, "[LCD_COM]", CNumberFields::kByte));
    // SectionValue fills a 32-bit number while the field is a byte, so the value passes through
    // `v`. The field changes only when the key was read, and the limit keeps the cast from cutting
    // anything off.
    uint32_t v = c.byLCD_ON;
    if (t.SectionValue("[LCD_ON]", v, 16, CNumberFields::kByte)) c.byLCD_ON = static_cast<uint8_t>(v);
    v = c.byLCD_TYPE;
    if (t.SectionValue("[LCD_TYPE]", v, 16, CNumberFields::kByte)) c.byLCD_TYPE = static_cast<uint8_t>(v);
    t.SectionValue("[WRITE_ID_OR_VALUE]", c.unWRITE_ID_OR_VALUE, 16);
    t.SectionValue("[VECTOR]", c.unVECTOR, 16);
    t.SectionValue("[VECTOR_SIZE]", c.unVECTOR_SIZE, 16);
    t.SectionValue("[ISPVECTOR]", c.unISPVECTOR, 16);
    t.SectionValue("[ISPVECTOR_SIZE]", c.unISPVECTOR_SIZE, 16);
    for (const auto &l : t.SectionLines("[CANTEDIT_SFR]")) {
        std::vector<std::string> tok = SplitTokens(l.first);
        if (tok.empty()) continue;
        const uint8_t count = static_cast<uint8_t>(n.Hex(tok[0], l.second, "[CANTEDIT_SFR]", CNumberFields::kByte));
        c.byCantEditSfrCount = count;
        if (count == 0) continue;
        // One byte more than the count, all FF, so the list ends in FF however many values follow.
        // "03 A8 B8" gives A8 B8 FF FF: the value that is missing stays FF, and tokens beyond the
        // count are not stored.
        c.pCantEditSfr.assign(static_cast<size_t>(count) + 1, 0xFF);
        for (size_t i = 1; i < tok.size() && i <= count; ++i)
            c.pCantEditSfr[i - 1] =
                static_cast<uint8_t>(n.Hex(tok[i], l.second, "[CANTEDIT_SFR]", CNumberFields::kByte));
    }
    for (const char *key : {"[FILE_ID]", "[ICE_NAME]"}) {
        std::string &field = std::string(key) == "[FILE_ID]" ? c.szFILE_ID : c.szICE_NAME;
        // A line too long for the chip text size is passed over and the field keeps what it had;
        // of several lines that fit, the last one wins.
        for (const auto &l : t.SectionLines(key))
            if (l.first.size() < kChipTextSize - 1) field = l.first;
    }
    tokens = OneLine(t, "[IAP_SIZE]", found, line);
    c.bHasIAP_SIZE = found ? 1 : 0;
    // Reset first, then raised with each value stored, so it is 0 for an absent section and never
    // exceeds kIapSizeCount. Readers of unIAP_SIZE should go by this count, since entries past it
    // are not cleared here.
    c.unIAP_SIZE_COUNT = 0;
    for (size_t i = 0; i < tokens.size() && i < kIapSizeCount; ++i) {
        c.unIAP_SIZE[i] = n.Unsigned(tokens[i], line, "[IAP_SIZE]", 10);
        c.unIAP_SIZE_COUNT = static_cast<uint32_t>(i + 1);
    }
    tokens = OneLine(t, "[ChkSum_CFG_FILL_HI_BYTE]", found, line);
    if (tokens.size() >= 1) c.byCfgFillHiByte = n.Hex(tokens[0], line, "[ChkSum_CFG_FILL_HI_BYTE]") != 0 ? 1 : 0;
    if (tokens.size() >= 2) c.unCfgFillValue = n.Hex(tokens[1], line, "[ChkSum_CFG_FILL_HI_BYTE]");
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
    // Derived from the key read above, so it has to follow that reading.
    c.bChkSumSkip = c.unChkSum_SKIP != 0 ? 1 : 0;
    return true;
}

} // namespace

bool IC_INFO::LoadOptionFile(const std::string &file) {
    // Cleared before the copy below is taken, so an old message is not carried back into this
    // record when the copy replaces it. An empty file name returns false with no message.
    loadError.clear();
    if (file.empty()) return false;
    // Read into a copy so that a failed or malformed load leaves this record as it was.
    auto next = std::make_unique<IC_INFO>(*this);
    next->AllocOptionTable();
    if (next->xmlOption.Load(file) != XML_LOADED) {
        loadError = next->xmlOption.ErrorText();
        return false;
    }
    // One collector serves the SFR list, the XML elements and the flow steps. The error it keeps
    // is the first in reading order, which need not be the one nearest the top of the file.
    CNumberFields numbers;
    numbers.SetFile(file);
    XmlNumbers x{next->xmlOption, numbers};
    next->LoadSfrList(numbers);
    // Kept apart from the record until the load has succeeded, so that a failure leaves the
    // present switches in force.
    OPTION_FILE_SWITCHES switches;
    ReadXmlElements(*next, switches, x);
    // The chip's own flow steps, taken when the chip is selected (CFlowControl), are checked here.
    std::vector<FLOW_ITEM> steps;
    // The steps themselves are thrown away; the call is made for the number errors it leaves in
    // `numbers`.
    ReadFlowSteps(next->xmlOption, steps, numbers);
    // Tested before the text pass, which collects in a separate Numbers() of its own, so an XML
    // error is reported ahead of any text error.
    if (numbers.Failed()) {
        loadError = numbers.Error();
        return false;
    }

    CTinText text;
    std::string error;
    if (!text.Load(file, error)) {
        loadError = error;
        return false;
    }
    // The option table comes first, and when it fails the text keys are not read at all.
    const bool read = next->BuildOptionTable(text, error) && ReadTextKeys(text, *next, error);
    // A field that is no number comes before any fault the reading found after it (it read as 0).
    if (!read || text.Numbers().Failed()) {
        // With "1000 1FFG" in [XRAM_SADDR_PLUS] the end reads as 0 and the range test fails as
        // well; the message then names the bad number, which is the cause, and not the range.
        loadError = text.Numbers().Failed() ? text.Numbers().Error() : error;
        return false;
    }
    if (!CheckSections(text, error)) {
        loadError = error;
        return false;
    }
    // Done once both sizes are read and before CheckChipRecord, so that the check sees the size
    // the record will really hold. A stated 0 is replaced just like a missing key.
    if (next->unUSER_FLASH_SIZE == 0) next->unUSER_FLASH_SIZE = next->unFlashSize;
    if (!CheckChipRecord(*next, text, error)) {
        loadError = error;
        return false;
    }
    *this = std::move(*next);
    // Must follow the move, which replaces the whole record and would put the switches held by the
    // copy back in place of these.
    downloadSwitches = switches;
    return true;
}
