#include "chipdb/chip_check.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "chipdb/ic_info.h"
#include "chipdb/rewrite_page.h"
#include "chipdb/tin_text.h"

namespace {

// The code commands' address field and where the second region's bits go in it (its high byte).
constexpr uint32_t kCodeAddressBits = 0xFFFF;
constexpr int kRegionBitsShift = 8;

std::string HexValue(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

struct Checker {
    const IC_INFO &c;
    const CTinText &t;
    std::string &error;

    // The text sections and the XML elements are two readings of the one file.
    bool Fail(int line, const std::string &what) {
        error = t.FileName() + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    bool FailAt(const char *section, const std::string &what) { return Fail(t.Line(section), what); }
    // At the line of an XML element, or for one the file leaves out, of the element it would be in.
    bool FailXml(std::initializer_list<const char *> path, const std::string &what) {
        return Fail(c.xmlOption.LineAt(path), what);
    }

    // A configuration-byte index of a text key ("none" = 255 allowed).
    bool ByteIndex(const char *section, uint32_t index) {
        if (index == kNoByteIndex || index < static_cast<uint32_t>(kConfigByteCount)) return true;
        return FailAt(section, std::string(section) + " names configuration byte " + HexValue(index) + ", not below 8");
    }

    // A position (the XML element `element`/`child`) that the information area takes modulo the
    // flash size (or, where `inFlash`, the image itself when it lies inside the flash); 0 means unset.
    bool Position(const char *what, const char *element, const char *child, uint32_t addr, bool inFlash) {
        if (addr == 0) return true;
        uint32_t f = c.unFlashSize, info = c.unINFO_SIZE;
        bool ok = addr < f ? (inFlash || addr < info) : addr - f < info;
        if (ok) return true;
        return FailXml({element, child},
                       std::string(what) + " " + HexValue(addr) + " lies outside the flash and the information area");
    }

    // A range of the XML element's children Start/End (named by `startName`, `endName`), named at
    // the end when it passes the limit, else at the start.
    bool Range(const char *what, const char *element, const char *startName, const char *endName, uint32_t start,
               uint32_t end, uint32_t limit) {
        if (start <= end && end <= limit) return true;
        return FailXml({element, end > limit ? endName : startName}, std::string(what) + " " + HexValue(start) + ".." +
                                                                         HexValue(end) + " does not fit " +
                                                                         HexValue(limit));
    }

    // The debugger of a page-rewrite chip moves whole flash pages through a work area at the start
    // of the external-RAM window with the board's page copies: the page is the board's, the window
    // holds one, and the board's page numbers reach every page.
    bool PageRewriteFits() {
        if (c.FlashPageSize() != kE2promPageBytes)
            return FailAt("[ERASERSIZE]",
                          "a page-rewrite chip's flash page must be " + std::to_string(kE2promPageBytes) + " bytes");
        if (c.unXRAM_SIZE < kE2promPageBytes || c.unXRAM_SADDR + kE2promPageBytes > kXramBlockBytes)
            return FailAt("[XRAM_SIZE]", "a page-rewrite chip needs an external-RAM window of one flash page");
        if (c.unFlashSize % kE2promPageBytes != 0 || c.unFlashSize > (uint32_t{kE2promPageMask} + 1) * kE2promPageBytes)
            return FailAt("[FLASHSIZE]", "a page-rewrite chip's flash must be whole pages, at most " +
                                             std::to_string(uint32_t{kE2promPageMask} + 1));
        return true;
    }

    // With the breakpoint limit on, the host's breakpoints take the board's slots from StartIndex
    // on, numbered in the byte of its breakpoint command, and slot 0 is the go-to target's.
    bool BreakpointSlotsFit() {
        if (c.unBpCount == 0) return FailXml({"BreakPointLimit", "Count"}, "BreakPointLimit is on without slots");
        const uint64_t last = uint64_t{c.unBpStartIndex} + c.unBpCount - 1;
        if (c.unBpStartIndex > kTargetBreakpointSlot && last <= kBreakpointSlotLast) return true;
        return FailXml({"BreakPointLimit", "StartIndex"}, "BreakPointLimit slots " + HexValue(c.unBpStartIndex) + ".." +
                                                              HexValue(static_cast<uint32_t>(last)) +
                                                              " must lie from 0x1 to " + HexValue(kBreakpointSlotLast) +
                                                              " (slot 0 is the go-to target's)");
    }

    bool Run() {
        uint32_t f = c.unFlashSize;
        if (f == 0 || f > kProgramBufferBytes)
            return FailAt("[FLASHSIZE]", "flash size " + HexValue(f) + " must be 1 to 0x20000 bytes");
        if (c.unINFO_SIZE < kInfoAreaFixedBytes)
            return FailAt("[INFO_SIZE]", "information area " + HexValue(c.unINFO_SIZE) + " is shorter than 16 bytes");
        // The flash and the information area behind it share the program buffers and the burn
        // image; the information area is written at [INFO_SADDR] of the burn file.
        if (static_cast<uint64_t>(f) + c.unINFO_SIZE > kProgramBufferBytes)
            return FailAt("[INFO_SIZE]", "information area " + HexValue(c.unINFO_SIZE) + " does not fit the " +
                                             HexValue(kProgramBufferBytes) + "-byte program buffer behind the flash");
        if (static_cast<uint64_t>(c.unINFO_SADDR) + c.unINFO_SIZE > kProgramBufferBytes)
            return FailAt("[INFO_SADDR]",
                          "information area at " + HexValue(c.unINFO_SADDR) + " lies beyond the program buffer");
        // The emulator memory that AllocateEVMemorySize sizes holds the flash and the information
        // area behind it: the element restates their sum (0: the file names none).
        const uint32_t image = f + c.unINFO_SIZE;
        if (c.unAllocateEVMemorySize != 0 && c.unAllocateEVMemorySize != image)
            return FailXml({"AllocateEVMemorySize"}, "AllocateEVMemorySize " + HexValue(c.unAllocateEVMemorySize) +
                                                         " is not the flash " + HexValue(f) +
                                                         " plus the information area " + HexValue(c.unINFO_SIZE) +
                                                         " (" + HexValue(image) + ")");
        if (c.unMainRomPageSize > f)
            return FailXml({"RomInfo", "MainRomPageSize"}, "RomInfo/MainRomPageSize is larger than the flash");
        if (c.unOPT_SIZE > static_cast<uint32_t>(kConfigByteCount))
            return FailAt("[OPT_SIZE]", "more than 8 configuration bytes");
        uint64_t optEnd = static_cast<uint64_t>(c.unOPT_SADDR) + c.unOPT_SIZE;
        if (optEnd > static_cast<uint64_t>(f) + c.unINFO_SIZE || optEnd > kProgramBufferBytes)
            return FailAt("[OPT_SADDR]", "configuration bytes at " + HexValue(c.unOPT_SADDR) +
                                             " lie outside the flash and the information area");
        if (c.unOPT_SADDR >= f && c.unOPT_SADDR - f >= c.unINFO_SIZE)
            return FailAt("[OPT_SADDR]", "configuration bytes outside the information area");
        if (!ByteIndex("[W_IRCF]", c.unW_IRCF) || !ByteIndex("[W_LVR]", c.unW_LVR[0]) ||
            !(c.bW_LKMOVC == 0 || ByteIndex("[W_LKMOVC]", c.unW_LKMOVC[0])) || !ByteIndex("[IAPADDR]", c.unIAPADDR))
            return false;
        if (c.unCodeEndAddr >= f)
            return FailAt("[CODE_END]", "code end " + HexValue(c.unCodeEndAddr) + " lies beyond the flash");
        if (c.unUSER_FLASH_SIZE > f) return FailAt("[USER_FLASH_SIZE]", "user flash larger than the flash");
        if (static_cast<uint64_t>(c.unVECTOR) + 9 > f)
            return FailAt("[VECTOR]", "vector area " + HexValue(c.unVECTOR) + " lies beyond the flash");
        // The boards' code commands carry 16 address bits; the second region's bits are ORed into
        // the high byte, so they must lie above every main-flash address (the main flash's own
        // upper bytes would otherwise be written into the second region).
        if ((c.unWRITE_ID_OR_VALUE << kRegionBitsShift) & (f - 1) & kCodeAddressBits)
            return FailAt("[WRITE_ID_OR_VALUE]", "second-region bits " + HexValue(c.unWRITE_ID_OR_VALUE) +
                                                     " fall inside the flash's addresses (0.." + HexValue(f - 1) + ")");
        // The monitor's section (inclusive bounds, none when both are 0) lies in the flash.
        if (c.unSADDR_ICE > c.unEADDR_ICE)
            return FailAt("[SADDR_ICE]", "monitor section " + HexValue(c.unSADDR_ICE) + ".." + HexValue(c.unEADDR_ICE) +
                                             " starts above its end");
        if (c.unEADDR_ICE > c.unSADDR_ICE && c.unEADDR_ICE >= f)
            return FailAt("[EADDR_ICE]", "monitor section " + HexValue(c.unSADDR_ICE) + ".." + HexValue(c.unEADDR_ICE) +
                                             " lies beyond the flash");
        if (t.Found("[ERASERSIZE]") && c.FlashPageSize() == 0) return FailAt("[ERASERSIZE]", "a flash page of 0 bytes");
        if (static_cast<uint64_t>(c.unISPVECTOR) + c.unISPVECTOR_SIZE > kProgramBufferBytes)
            return FailAt("[ISPVECTOR]", "ISP vector area beyond the program buffer");
        if (static_cast<uint64_t>(c.unChkSum_SKIP) + c.unChkSum_SKIP_NUM > f)
            return FailAt("[ChkSum_SKIP_NUM]", "checksum skip range beyond the flash");
        if (c.unChkSum_SKIP_IAP > f || c.unChkSum_SKIP_NUM_IAP > f)
            return FailAt("[ChkSum_SKIP_IAP]", "IAP checksum skip beyond the flash");
        if (c.unCODE_END_BOOTCRC16CAl > f || c.unCODE_END_BOOTCODECAl > f)
            return FailAt("[CODE_END_BOOTCODECAl]", "boot code end beyond the flash");
        if (c.unIapRomAddr != 0 && c.unIapRomAddr >= c.unINFO_SIZE)
            return FailXml({"IapRomAddr"},
                           "IapRomAddr " + HexValue(c.unIapRomAddr) + " lies outside the information area");
        if (c.IsPageSelectChip() && c.unMainRomPageSize == 0)
            return FailXml({"RomInfo", "MainRomPageSize"}, "a page-select chip needs RomInfo/MainRomPageSize");
        if (c.IsPageRewriteChip() && !PageRewriteFits()) return false;
        if (c.UsesBreakpointSlots() && !BreakpointSlotsFit()) return false;
        if (static_cast<uint64_t>(c.unXRAM_SADDR) + c.unXRAM_SIZE > kXramBlockBytes)
            return FailAt("[XRAM_SIZE]", "external-RAM window " + HexValue(c.unXRAM_SADDR) + "+" +
                                             HexValue(c.unXRAM_SIZE) + " lies beyond 64 KB");
        if (c.unLCD_SIZE != 0 && static_cast<uint64_t>(c.unLCD_ADDR) + c.unLCD_SIZE > kXramBlockBytes)
            return FailAt("[LCD_SIZE]", "LCD RAM window " + HexValue(c.unLCD_ADDR) + "+" + HexValue(c.unLCD_SIZE) +
                                            " lies beyond 64 KB");
        if (!Range("on-chip CRC16 range", "OnChipCRC16", "StartAddr", "EndAddr", c.unCRC16StartAddrCfg,
                   c.unCRC16EndAddrCfg, f))
            return false;
        for (const auto &[element, r] : {std::pair{"Checksum1", &c.checksum1}, std::pair{"Checksum2", &c.checksum2}})
            if ((r->Start || r->End) && !Range("checksum lock range", element, "Start", "End", r->Start, r->End, f - 1))
                return false;
        struct {
            const char *what, *element, *child;
            uint32_t addr;
            bool inFlash;
        } positions[] = {
            {"CodeEndAddr", "CodeEndAddr", "HiAddr", c.unCodeEndHiAddr, false},
            {"CodeEndAddr", "CodeEndAddr", "LoAddr", c.unCodeEndLoAddr, false},
            {"ChecksumAddr", "ChecksumAddr", "HiAddr", c.unChecksumHiAddr, false},
            {"ChecksumAddr", "ChecksumAddr", "LoAddr", c.unChecksumLoAddr, false},
            {"AppChecksumAddr", "AppChecksumAddr", "HiAddr", c.unAppChecksumHiAddr, false},
            {"AppChecksumAddr", "AppChecksumAddr", "LoAddr", c.unAppChecksumLoAddr, false},
            {"WriterCRC16", "WriterCRC16", "HiAddr", c.unWriterCrc16HiAddr, false},
            {"WriterCRC16", "WriterCRC16", "LoAddr", c.unWriterCrc16LoAddr, false},
            {"OnChipCRC16/AppHiAddr", "OnChipCRC16", "AppHiAddr", c.unAppCrc16HiAddr, false},
            {"OnChipCRC16/AppLoAddr", "OnChipCRC16", "AppLoAddr", c.unAppCrc16LoAddr, false},
            {"BootChecksumAddr", "BootChecksumAddr", "HiAddr", c.unBootChecksumHiAddr, true},
            {"BootChecksumAddr", "BootChecksumAddr", "LoAddr", c.unBootChecksumLoAddr, true},
            {"OnChipCRC16/BootHiAddr", "OnChipCRC16", "BootHiAddr", c.unBootCrc16HiAddr, true},
            {"OnChipCRC16/BootLoAddr", "OnChipCRC16", "BootLoAddr", c.unBootCrc16LoAddr, true},
            {"OnChipCRC16/HiAddr", "OnChipCRC16", "HiAddr", c.unCrc16HiAddr, true},
            {"OnChipCRC16/LoAddr", "OnChipCRC16", "LoAddr", c.unCrc16LoAddr, true},
        };
        for (const auto &p : positions)
            if (!Position(p.what, p.element, p.child, p.addr, p.inFlash)) return false;
        for (const SYSCFG_NODE &n : c.sysCfg.nodes)
            if (n.nLocation < 0 || n.nLocation >= kConfigByteCount || n.nStartBit < 0 || n.nStartBit >= 8)
                return Fail(n.line,
                            "SystemConfig node " + n.strName + " names a byte or bit outside the configuration bytes");
        for (const FORCE_BIT &b : c.sysCfg.forceBits)
            if (b.nByte < 0 || b.nByte >= kConfigByteCount || b.nBit < 0 || b.nBit >= 8)
                return Fail(b.line, "ForceBit " + b.strName + " names a byte or bit outside the configuration bytes");
        return true;
    }
};

} // namespace

bool CheckChipRecord(const IC_INFO &rec, const CTinText &text, std::string &error) {
    Checker checker{rec, text, error};
    return checker.Run();
}
