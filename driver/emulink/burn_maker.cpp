// CBurnFileMaker::MakeBurnFile: from the project's HEX file to the burn file, its side files and
// the summary shown to the user.
#include "emulink/burn_maker.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "chipdb/ic_info.h"
#include "chipdb/text_format.h"
#include "context/jorv_info.h"
#include "emulink/burn_file.h"
#include "emulink/intel_hex.h"
#include "paths.h"

namespace {

constexpr size_t kIdTextAt = 4;
// The longest version text the identification block holds with its NUL; a longer one leaves the
// block zero.
constexpr size_t kMaxVersionText = kIdBlockBytes - kIdTextAt - 1;
constexpr size_t kIdChipAt = 32;
constexpr uint32_t kCrc16BinZeroed = 512; // bytes zeroed at the start of the "_crc16.bin" copy
constexpr uint32_t kCrc16TailSkipped = 256;
const char kFullWidthColon[] = "\xA1\x47";

uint32_t RoundUpEven(uint32_t v) { return (v + 1) & ~1u; }

} // namespace

// What a user of this tool chain does about code in the emulator's vector area: link the program
// from the first 16-byte line above it (fennic's CODE control) up to the chip's code end.
std::string CodeRangeLinkHint(const CJorvInfo &ctx, const IC_INFO &chip) {
    const uint32_t first =
        (chip.unVECTOR + chip.unBootVector + kReservedMarkerBytes + kLinkLineBytes - 1) & ~(kLinkLineBytes - 1);
    return FormatChecked(ctx.MessageText("CodeRangeLinkHint"), {first, chip.unCodeEndAddr});
}

namespace {

// The side-file names of one run; empty names are not written.
struct SideFiles {
    std::string crc, crc2, crc16, writerVerify, bin, ttt, crc16Bin;
};

// The time of the identification block: SOURCE_DATE_EPOCH when it is set, else now.
std::time_t StampTime() {
    if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char *end = nullptr;
        long long v = std::strtoll(epoch, &end, 10);
        if (end != epoch && *end == '\0') return static_cast<std::time_t>(v);
    }
    return std::time(nullptr);
}

std::string WithoutTabs(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
    return text;
}

} // namespace

void CBurnFileMaker::Bind(CJorvInfo *context) { context_ = context; }

void CBurnFileMaker::CheckHexFileAge(const std::string &hexFile) {
    struct stat st;
    if (::stat(platform::ResolveCaseBlind(hexFile).c_str(), &st) != 0) return;
    std::time_t fileTime = st.st_mtime;
    std::tm local{};
    localtime_r(&fileTime, &local);
    char date[64];
    std::snprintf(date, sizeof date, "%d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string expired = FormatChecked(context_->MessageText("HexFileExpired"), {hexFile + "\n" + date});
    if (std::time(nullptr) - fileTime >= kHexExpirySeconds && context_->m_bHexAgeCheck)
        context_->ReportDriverMessage(expired);
    compileDateLine = FormatChecked(context_->MessageText("CompileDate"), {std::string(date)});
}

int CBurnFileMaker::ReadHexFile(std::vector<uint8_t> &image, const std::string &hexFile, const std::string &binFile,
                                uint32_t multiplier, uint32_t &size) {
    image.assign(kBurnImageBytes, blank);
    std::vector<HexRecord> records;
    std::string error;
    if (!ReadIntelHexFile(hexFile, records, error)) {
        context_->ReportDriverMessage(error);
        return 1;
    }
    uint32_t highest = 0;
    for (const HexRecord &r : records) {
        if (r.type != HEX_DATA) continue;
        for (size_t i = 0; i < r.data.size(); ++i) {
            uint32_t a = (r.address + static_cast<uint32_t>(i)) * multiplier;
            if (a >= kBurnImageBytes) continue;
            image[a] = r.data[i];
            highest = std::max(highest, a + 1);
        }
    }
    WriteFileReplacing(binFile, std::string(image.begin(), image.begin() + highest));
    size = highest;
    return 0;
}

bool CBurnFileMaker::ConvertHexToBin(IC_INFO &chip, std::vector<uint8_t> &image, const std::string &projectBase,
                                     unsigned flags) {
    codeSize = 0;
    blank = chip.BlankByte();
    image.assign(kBurnImageBytes, blank);
    vectorAddress = chip.unVECTOR + chip.unBootVector;
    ispVector = chip.unISPVECTOR;
    monitorStart = chip.unSADDR_ICE;
    monitorEnd = chip.unEADDR_ICE;
    if (flags & kBurnBlankImage) return true;

    if (useContextImage) {
        const std::vector<uint8_t> &ctx = context_->m_CodeImage.data;
        std::copy(ctx.begin(),
                  ctx.begin() + static_cast<long>(std::min<size_t>({ctx.size(), chip.unFlashSize, image.size()})),
                  image.begin());
        codeSize = context_->m_CodeImage.codeEnd;
    } else {
        const std::string hexFile = projectBase + ".hex";
        CheckHexFileAge(hexFile);
        if (!platform::PathExists(platform::ResolveCaseBlind(hexFile))) {
            context_->ReportDriverMessage(FormatChecked(context_->MessageText("DownloadMissHex"), {hexFile}));
            return false;
        }
        if (ReadHexFile(image, hexFile, projectBase + "_bin.bin", 1, codeSize) != 0) return false;
    }
    if (codeSize > chip.unFlashSize) {
        char line[120];
        std::snprintf(line, sizeof line, "Code size over range : Chip size = 0x%X ; Code size = 0x%X; \n",
                      chip.unFlashSize, codeSize);
        context_->SendIdeText(line);
        context_->ReportDriverMessage(
            FormatChecked(context_->MessageText("CodeSizeOverRange"), {chip.unFlashSize, codeSize}));
        return false;
    }
    const std::string monitor = platform::ResolveCaseBlind(context_->MonitorFilePath(chip));
    std::ifstream in(monitor, std::ios::binary | std::ios::ate);
    if (!in) {
        context_->ReportDriverMessage("Fail to open file(.bin)");
        context_->ReportDriverMessage(monitor);
        return false;
    }
    std::streamsize length = in.tellg();
    in.seekg(0);
    std::vector<char> bytes(static_cast<size_t>(length > 0 ? length : 0));
    if (!in.read(bytes.data(), length)) {
        context_->ReportDriverMessage("Fail to read file");
        return false;
    }
    MONITOR_VECTORS &v = context_->m_MonitorVectors;
    v.vectorAddress = vectorAddress;
    v.ispVector = ispVector;
    v.monitorStart = monitorStart;
    v.monitorEnd = monitorEnd;
    return true;
}

int CBurnFileMaker::MakeBurnFile(IC_INFO &chip, const std::string &burnFile, const std::string &projectBase,
                                 unsigned flags) {
    CJorvInfo &ctx = *context_;
    const PROJECT_SETTINGS &project = ctx.m_Project;
    const uint32_t f = chip.unFlashSize, infoSize = chip.unINFO_SIZE;

    // 1. Side files, results, the chip's CRC and boot-vector state.
    SideFiles side;
    if (!suppressSideFiles) {
        side.crc = burnFile + ".crc";
        side.crc2 = burnFile + ".crc2";
        side.crc16 = burnFile + ".crc16";
        side.writerVerify = burnFile + ".crc16_WriterVerify";
        side.ttt = platform::DirName(platform::NormalizeSeparators(burnFile)) + "crc16.ttt";
        if (!ctx.m_strCrc16BinBase.empty()) side.crc16Bin = ctx.m_strCrc16BinBase + "_crc16.bin";
    }
    side.bin = burnFile + ".bin";
    imageChecksum = idBlockCrc = onChipCrc16 = 0;
    std::fill(std::begin(crcBytes), std::end(crcBytes), 0);
    codeRangeWarning = false;
    chip.ReadCrcAndMovcFlags();
    chip.ParseBootVector();
    const bool bootVector = chip.bBootVector && chip.unBOOTV_ISP_MODE == 0;
    const bool crcOn = ctx.m_Setting.OnChipCRC16 && ctx.m_bOnChipCrc16;
    const bool useXml = ctx.m_Setting.UseLanguageXml != 0;
    std::vector<uint8_t> info(infoSize, 0xFF);

    // 2. The program image and the work image.
    std::vector<uint8_t> program;
    if (!ConvertHexToBin(chip, program, projectBase, flags)) return kBurnConvertError;
    if (static_cast<uint64_t>(vectorAddress) + kReservedMarkerBytes + 1 > f) {
        ctx.ReportDriverMessage(
            FormatChecked("Vector area 0x%X lies beyond the flash of %s", {vectorAddress, chip.curChip.strName}));
        return kBurnFailed;
    }
    status = 1;
    std::vector<uint8_t> work(static_cast<size_t>(f) + 2 * infoSize + 2, blank);
    std::copy(program.begin(), program.begin() + f, work.begin());
    auto report = [&](const std::string &key, std::initializer_list<FormatArg> args) {
        ctx.ReportDriverMessage(FormatChecked(ctx.MessageText(key), args));
    };

    // 3. Boot-vector checks.
    if (chip.bBootVector && !(flags & kBurnSkipBootVector)) {
        if (chip.unBOOTV_ISP_MODE == 0 && chip.unBootChecksumHiAddr < f &&
            (work[chip.unBootChecksumHiAddr] != blank || work[chip.unBootChecksumLoAddr] != blank)) {
            report("BootChecksumAddrOverlap", {chip.unBootChecksumLoAddr, chip.unBootChecksumHiAddr});
            return kBurnBootChecksumOverlap;
        }
        if (work[0] != blank) std::fill(work.begin(), work.begin() + 3, blank);
        if (work[chip.unBootCrc16LoAddr] != blank || work[chip.unBootCrc16HiAddr] != blank) {
            report("CodeRangeError_CRC16Checksum", {chip.unBootCrc16LoAddr, chip.unBootCrc16HiAddr});
            status = 11;
            codeRangeWarning = true;
            return kBurnCrc16Error;
        }
    }

    // 4. The project's insert-code range.
    if (project.INSERT_CODE_ENABLE) {
        if ((flags & kBurnCheckRanges) && project.insertCodeAddress > chip.unCodeEndAddr) {
            report("InsertCodeError_OverEnd", {chip.unCodeEndAddr});
            return kBurnFailed;
        }
        for (uint64_t a = project.insertCodeAddress;
             a < static_cast<uint64_t>(project.insertCodeAddress) + project.insertCodeLength && a < work.size(); ++a)
            work[a] = project.insertCodeValue;
    }

    // 5. Configuration bytes through the HEX masks.
    ApplyConfigBytes(work.data(), work.size(), chip, chip.byOPT_HEX_A, chip.byOPT_HEX_O, kConfigImageMode);
    chip.ParseIapReserveRange();

    // 6. IAP size.
    uint32_t runIap = 0;
    if (chip.unIAPADDR != kNoByteIndex) {
        int v = work[chip.unOPT_SADDR + chip.unIAPADDR] & 0x0F;
        if (chip.unIAP_BASE_VALUE != 0) v = static_cast<int>(chip.unIAP_BASE_VALUE) - v;
        if (chip.bHasIAP_SIZE) {
            if (v < 0 || static_cast<uint32_t>(v) >= chip.unIAP_SIZE_COUNT) {
                ctx.ReportDriverMessage(FormatChecked("IAP size index %d lies outside the [IAP_SIZE] table of %s",
                                                      {v, chip.curChip.strName}));
                status = 11;
                return kBurnIapRangeError;
            }
            runIap = chip.unIAP_SIZE[v];
        } else {
            runIap = v > 1 ? (v < 32 ? 1u << v : 0) : static_cast<uint32_t>(v < 0 ? 0 : v);
        }
        if (chip.bHasIAP_SIZE || v > 1) iapSize = runIap;
        if (chip.unIapAreaType == 1 && runIap > 0 &&
            (chip.unIapReserveStart > chip.unIapReserveEnd || chip.unIapReserveEnd >= f)) {
            ctx.ReportDriverMessage(
                FormatChecked("IAP reserve range 0x%X~0x%X lies outside the flash of %s",
                              {chip.unIapReserveStart, chip.unIapReserveEnd, chip.curChip.strName}));
            status = 11;
            return kBurnIapRangeError;
        }
        if (chip.unIapAreaType == 0 && runIap > 0 &&
            (runIap > chip.unUSER_FLASH_SIZE || chip.unUSER_FLASH_SIZE - runIap < codeSize)) {
            report("IAPCodeRangeError_Set", {chip.unUSER_FLASH_SIZE - std::min(runIap, chip.unUSER_FLASH_SIZE)});
            status = 11;
            return kBurnIapRangeError;
        }
        if (chip.unIapAreaType == 1 && runIap > 0)
            for (uint32_t a = chip.unIapReserveStart; a <= chip.unIapReserveEnd && a < work.size(); ++a)
                if (work[a] != blank) {
                    report("IAPOverlapError", {a, chip.unIapReserveStart, chip.unIapReserveEnd});
                    return kBurnIapRangeError;
                }
    }

    // 7. Code checks.
    if (!(flags & kBurnBlankImage)) {
        for (uint32_t k = 0; k < chip.unOPT_SIZE && useXml; ++k) {
            uint32_t a = chip.unOPT_SADDR + k;
            if ((a < f && program[a] != blank) || a < codeSize) {
                ctx.ReportDriverMessage(ctx.MessageText("CFGWDataOverlap"));
                break;
            }
        }
        for (uint32_t i = 0; i < kReservedMarkerBytes; ++i) {
            uint8_t b = work[vectorAddress + i];
            if (b == kMarkerBytes[i] || b == blank) continue;
            codeRangeWarning = true;
            if (!(flags & kBurnCheckRanges) || project.SKIP_33TO3A_CHECK) continue;
            std::string text = useXml ? ctx.MessageText("CodeRangeError")
                                      : "1.Code Range Error!! 0x%02X~0x%02X Can't Be Used!!\n\n2.Please Check "
                                        "Options->FENNIC Locate->Code Range";
            ctx.ReportDriverMessage(FormatChecked(text, {vectorAddress, vectorAddress + kReservedMarkerBytes - 1}) +
                                    CodeRangeLinkHint(ctx, chip));
        }
        if ((flags & kBurnCheckRanges) && !project.SKIP_CODEEND_CHECK) {
            uint32_t end = std::min(chip.unOPT_SADDR, f);
            for (uint32_t a = chip.unCodeEndAddr + 1; a < end; ++a)
                if (work[a] != blank) {
                    report("CodeRangeError_OverEnd", {chip.unCodeEndAddr});
                    return kBurnFailed;
                }
        }
        if (crcOn && !bootVector && chip.unCodeEndAddr >= chip.unCrc16LoAddr &&
            chip.unCodeEndAddr >= chip.unCrc16HiAddr &&
            (work[chip.unCrc16LoAddr] != blank || work[chip.unCrc16HiAddr] != blank)) {
            report("CodeRangeError_CRC16", {chip.unCrc16LoAddr, chip.unCrc16HiAddr});
            status = 11;
            codeRangeWarning = true;
            return kBurnCrc16Error;
        }
    }

    // 8. Marker bytes.
    if (!project.SKIP_33TO3A_CHECK)
        std::copy(std::begin(kMarkerBytes), std::end(kMarkerBytes), work.begin() + vectorAddress);

    // 9. The code size of the run.
    uint32_t binSize = std::max(codeSize, vectorAddress + kReservedMarkerBytes + 1);

    // 10. On-chip CRC-16.
    CDriverLog &log = ctx.m_Logs[0];
    uint16_t bootCrc = 0;
    auto logCalType1 = [&](uint16_t crc, uint32_t start, uint32_t length, const uint8_t *bytes, bool blankFirst) {
        log.Printf("CRC16 checksum:0x%04X\n", crc);
        log.Printf("rIC_info->unCRC16StartAddr:0x%04X\n", start);
        log.Printf("Length:0x%04X\n", length);
        log.HexDump(bytes, length);
        log.Write(blankFirst ? " CRC16 end ****************\n" : "CRC16 end ****************\n");
    };
    if (crcOn && !bootVector) {
        uint16_t crc = 0;
        if (chip.unCalType == 0) {
            uint32_t start = chip.bHasCrc16Addr ? chip.unCRC16StartAddrCfg : 0;
            uint32_t end = chip.bHasCrc16Addr ? chip.unCRC16EndAddrCfg : f - std::min(f, kCrc16TailSkipped);
            crc = CalcByteCrc16(work.data() + start, end - start, side.crc16);
            std::vector<uint8_t> copy(work.begin(), work.begin() + end);
            if (chip.bHasCrc16Addr) std::fill(copy.begin(), copy.begin() + std::min(kCrc16BinZeroed, end), 0);
            if (!side.crc16Bin.empty()) WriteFileReplacing(side.crc16Bin, std::string(copy.begin(), copy.end()));
            log.Write(std::string("CRC16 Buffer Data") + kFullWidthColon + "\n");
            log.Printf("rIC_info->unCRC16StartAddr%s0x%04X\n", kFullWidthColon, start);
            log.Printf("rIC_info->unCRC16EndAddr%s0x%04X\n", kFullWidthColon, end);
            log.Printf("Length%s0x%04X\n", kFullWidthColon, end - start);
            log.HexDump(work.data() + start, std::min<size_t>(end - start + 2, work.size() - start));
            log.Write("\n");
        } else {
            uint32_t start = chip.unCRC16StartAddrCfg;
            if (runIap == 0) {
                uint32_t length = chip.unCodeEndAddr + 1 - std::min(start, chip.unCodeEndAddr + 1);
                crc = CalcByteCrc16(work.data() + start, length, side.crc16);
                logCalType1(crc, start, length, work.data() + start, false);
            } else if (chip.unIapAreaType == 0) {
                uint32_t top = chip.unUSER_FLASH_SIZE - runIap;
                uint32_t length = top > start ? top - start : 0;
                crc = CalcByteCrc16(work.data() + start, length, side.crc16);
                logCalType1(crc, start, length, work.data() + start, true);
            } else {
                std::vector<uint8_t> copy = work;
                uint32_t from = chip.unIapReserveEnd + 1, to = chip.unCodeEndAddr + 1;
                uint32_t moved = to > from ? to - from : 0;
                std::copy(work.begin() + from, work.begin() + from + moved, copy.begin() + chip.unIapReserveStart);
                uint32_t end = chip.unIapReserveStart + moved;
                crc = CalcByteCrc16(copy.data() + start, end > start ? end - start : 0, side.crc16);
            }
        }
        work[chip.unCrc16LoAddr] = static_cast<uint8_t>(crc);
        work[chip.unCrc16HiAddr] = static_cast<uint8_t>(crc >> 8);
        onChipCrc16 = crc;
        crcBytes[6 + chip.unCrc16LoAddr % 2] = static_cast<uint8_t>(crc);
        crcBytes[6 + chip.unCrc16HiAddr % 2] = static_cast<uint8_t>(crc >> 8);
        if (chip.unCalType == 0) {
            std::vector<uint8_t> &image = ctx.m_CodeImage.data;
            std::copy(work.begin(), work.begin() + std::min(work.size(), image.size()), image.begin());
        }
        if (chip.unCrc16LoAddr < f && chip.unCrc16HiAddr < f)
            binSize = std::max({binSize, chip.unCrc16LoAddr, chip.unCrc16HiAddr});
    } else if (crcOn && bootVector) {
        uint32_t start = chip.unBootVector, end = chip.unCODE_END_BOOTCRC16CAl;
        uint32_t length = end > start ? end - start : 0;
        bootCrc = CalcByteCrc16(work.data() + start, length, side.crc16);
        logCalType1(bootCrc, start, length, work.data() + start, false);
    }

    // 11. The burn image; the checksum buffer from the image through the checksum masks.
    binSize = RoundUpEven(binSize);
    std::vector<uint8_t> burn = work;
    ApplyConfigBytes(work.data(), work.size(), chip, chip.byOPT_CKS_A, chip.byOPT_CKS_O, kConfigImageMode);
    const size_t cksFill = static_cast<size_t>(f) + infoSize + 2;
    std::vector<uint8_t> cks(cksFill + kIdBlockBytes, 0);
    std::copy(work.begin(), work.begin() + cksFill, cks.begin());
    auto configWordAt = [&](std::vector<uint8_t> &buf, uint32_t at, const std::vector<uint8_t> &from) {
        buf[at] = from[chip.unOPT_SADDR];
        buf[at + 1] = chip.byCfgFillHiByte ? static_cast<uint8_t>(chip.unCfgFillValue) : from[chip.unOPT_SADDR + 1];
    };
    auto cut = [&](uint32_t c, uint32_t s) {
        uint32_t src = c % 2 == 0 ? s + c : s + c - 1;
        uint32_t dst = s & ~1u;
        std::copy(cks.begin() + src, cks.begin() + f, cks.begin() + dst);
    };
    auto cutWords = [&](uint32_t c) { return c % 2 == 0 ? (f - c) / 2 : (f - c - 1) / 2 + 1; };

    size_t words = f / 2;
    std::string trace = side.ttt;
    uint32_t minWord = 0;
    bool writeBin = true;
    const bool pageLock12K = chip.byPageLockEnable && project.pageLock12K;
    const bool pageLockEnd4K = chip.byPageLockEnable && project.pageLockEnd4K;
    if (pageLock12K) {
        // 12. Page lock: only the locked window is checked.
        uint32_t n = (chip.checksum2.End + 1) / 2;
        cks[2 * n] = cks[f - 2];
        cks[2 * n + 1] = cks[f - 1];
        words = n + 1;
        writeBin = false;
    } else if (pageLockEnd4K) {
        uint32_t s = chip.checksum1.Start, e = chip.checksum1.End;
        std::copy(cks.begin() + s, cks.begin() + e + 1, cks.begin());
        words = (e - s + 1) / 2;
        writeBin = false;
    } else {
        // 13. The image checksum by the chip's checksum type.
        const bool noIap = chip.unIAPADDR == kNoByteIndex || runIap < 1 || chip.unIapReserveStart >= chip.unCodeEndAddr;
        const bool skip = chip.bChkSumSkip != 0;
        const bool cfgAbove = chip.unOPT_SADDR >= f;
        const uint32_t c = chip.unChkSum_SKIP_NUM, s = chip.unChkSum_SKIP;
        const std::vector<uint8_t> before = cks;
        const uint32_t l1 =
            chip.unCODE_END_BOOTCODECAl > chip.unBootVector ? chip.unCODE_END_BOOTCODECAl - chip.unBootVector : 0;
        auto refillWithBootCode = [&]() {
            std::fill(cks.begin(), cks.begin() + cksFill, blank);
            std::copy(before.begin() + chip.unBootVector, before.begin() + chip.unBootVector + l1, cks.begin());
        };
        if (chip.unRomChecksumType == 1) {
            if (noIap && skip) {
                cut(c, s);
                words = cutWords(c);
                trace = side.crc;
            } else if (noIap && cfgAbove && !bootVector) {
                configWordAt(cks, f & ~1u, before);
                words = f / 2 + 1;
                minWord = static_cast<uint32_t>(words);
                trace = side.crc;
            } else if (noIap && cfgAbove) {
                uint32_t after = std::max(chip.unBootChecksumHiAddr, chip.unBootChecksumLoAddr) + 1;
                uint32_t l2 = f > after ? f - after : 0;
                refillWithBootCode();
                std::copy(before.begin() + after, before.begin() + after + l2, cks.begin() + l1);
                configWordAt(cks, (l1 + l2) & ~1u, before);
                binSize = std::max({binSize, chip.unBootChecksumHiAddr, chip.unBootChecksumLoAddr});
                words = (l1 + l2) / 2 + 1;
                minWord = static_cast<uint32_t>(words);
                trace = side.crc;
            } else if (noIap) {
                trace = side.crc;
            } else if (chip.unIapAreaType == 1) {
                uint32_t dst = chip.unIapReserveStart & ~1u;
                uint32_t from = chip.unIapReserveEnd + 1, to = skip ? s : chip.unCodeEndAddr + 1;
                uint32_t moved = to > from ? to - from : 0;
                std::copy(before.begin() + from, before.begin() + from + moved, cks.begin() + dst);
                uint32_t n = RoundUpEven(chip.unOPT_SIZE);
                for (uint32_t k = 0; k < n; ++k) cks[dst + moved + k] = before[chip.unOPT_SADDR + k];
                if (chip.byCfgFillHiByte && n >= 2) cks[dst + moved + 1] = static_cast<uint8_t>(chip.unCfgFillValue);
                words = (dst + moved + n) / 2;
                trace = side.crc;
            }
        } else {
            if (noIap && skip && !bootVector) {
                cut(c, s);
                words = cutWords(c);
                if (c % 2 == 1) trace = side.crc;
            } else if (noIap && skip) {
                refillWithBootCode();
                configWordAt(cks, l1 & ~1u, before);
                words = l1 / 2 + 1;
                minWord = static_cast<uint32_t>(words);
                trace = side.crc;
            } else if (!noIap) {
                uint32_t n = RoundUpEven(chip.unOPT_SIZE);
                uint32_t base = chip.unChkSum_SKIP_IAP != 0 ? chip.unChkSum_SKIP_IAP : f;
                uint32_t at = (base - std::min(base, runIap)) & ~1u;
                for (uint32_t k = 0; k < n; ++k) cks[at + k] = before[chip.unOPT_SADDR + k];
                uint32_t total = f + n - std::min(f + n, runIap);
                if (chip.unChkSum_SKIP_IAP != 0) total -= std::min(total, chip.unChkSum_SKIP_NUM_IAP);
                words = total / 2;
            }
        }
        if (bootVector && chip.unBootCrc16LoAddr < f && chip.unBootCrc16LoAddr < chip.unCODE_END_BOOTCODECAl)
            binSize = std::max(binSize, chip.unCODE_END_BOOTCODECAl);
        imageChecksum = CalcWordCrc16(cks.data(), words, trace);
        if (!noIap) {
            std::copy(work.begin(), work.begin() + cksFill, cks.begin());
            if (skip) cut(c, s);
        }
    }
    if (!writeBin) imageChecksum = CalcWordCrc16(cks.data(), words, side.ttt);
    if (writeBin)
        WriteFileReplacing(side.bin, std::string(work.begin(), work.begin() + std::min<size_t>(binSize, work.size())));

    // 14. The checksum line.
    std::string checksumLine = FormatChecked(ctx.MessageText("ChecksumIs"), {imageChecksum, chip.curChip.strName});

    // 15. The information area.
    auto infoAt = [&](uint32_t addr) -> uint8_t & { return info[addr % f]; };
    info[0] = static_cast<uint8_t>(chip.unCHIP_ID >> 16);
    info[1] = static_cast<uint8_t>(chip.unCHIP_ID >> 8);
    info[2] = static_cast<uint8_t>(chip.unCHIP_ID);
    uint32_t codeEndValue = binSize;
    if (project.INSERT_CODE_ENABLE)
        codeEndValue = std::max(codeEndValue, project.insertCodeAddress + project.insertCodeLength);
    codeEndValue = chip.bWriteWord && chip.unWriteWordSize == 4 ? (codeEndValue + 3) & ~3u : RoundUpEven(codeEndValue);
    if (bootVector) {
        for (auto [addr, byte] : {std::pair{chip.unBootChecksumHiAddr, imageChecksum >> 8},
                                  {chip.unBootChecksumLoAddr, imageChecksum & 0xFF}}) {
            if (addr < f)
                burn[addr] = static_cast<uint8_t>(byte);
            else
                infoAt(addr) = static_cast<uint8_t>(byte);
            crcBytes[8 + addr % 2] = static_cast<uint8_t>(byte);
        }
        if (crcOn)
            for (auto [addr, byte] :
                 {std::pair{chip.unBootCrc16HiAddr, bootCrc >> 8}, {chip.unBootCrc16LoAddr, bootCrc & 0xFF}}) {
                if (addr < f)
                    burn[addr] = static_cast<uint8_t>(byte);
                else
                    infoAt(addr) = static_cast<uint8_t>(byte);
            }
    } else {
        uint32_t hi = 5, lo = 6;
        if (chip.byPageLockEnable) {
            if (pageLockEnd4K && !pageLock12K) hi = 8, lo = 9;
        } else if (chip.unChecksumHiAddr != 0 && chip.unChecksumLoAddr != 0) {
            hi = chip.unChecksumHiAddr % f;
            lo = chip.unChecksumLoAddr % f;
        }
        info[hi] = static_cast<uint8_t>(imageChecksum >> 8);
        info[lo] = static_cast<uint8_t>(imageChecksum);
    }
    if (chip.unIAPADDR != kNoByteIndex && chip.bHasIapReserveRange)
        info[chip.unIapRomAddr != 0 ? chip.unIapRomAddr : kInfoIapByte] = burn[chip.unOPT_SADDR + chip.unIAPADDR];
    if (chip.unCodeEndHiAddr != 0 && chip.unCodeEndLoAddr != 0) {
        infoAt(chip.unCodeEndHiAddr) = static_cast<uint8_t>(codeEndValue >> 8);
        infoAt(chip.unCodeEndLoAddr) = static_cast<uint8_t>(codeEndValue);
    } else {
        info[kInfoCodeEndHi] = static_cast<uint8_t>(codeEndValue >> 8);
        info[kInfoCodeEndLo] = static_cast<uint8_t>(codeEndValue);
    }
    if (chip.unOPT_SADDR >= f) infoAt(chip.unOPT_SADDR) = burn[chip.unOPT_SADDR];
    if (crcOn && !bootVector && chip.unCrc16HiAddr >= f && chip.unCrc16LoAddr >= f) {
        infoAt(chip.unCrc16HiAddr) = static_cast<uint8_t>(onChipCrc16 >> 8);
        infoAt(chip.unCrc16LoAddr) = static_cast<uint8_t>(onChipCrc16);
    }
    if (chip.unWriterCrc16HiAddr != 0 && chip.unWriterCrc16LoAddr != 0) {
        uint16_t verify = CalcByteCrc16(work.data(), std::min<size_t>(codeEndValue, work.size()), side.writerVerify);
        infoAt(chip.unWriterCrc16HiAddr) = static_cast<uint8_t>(verify >> 8);
        infoAt(chip.unWriterCrc16LoAddr) = static_cast<uint8_t>(verify);
    }
    // 16. The application checksum and CRC-16, when requested.
    if (appChecksumRequest) {
        size_t length = std::min<size_t>(appChecksumLength, work.size());
        uint16_t sum = CalcWordCrc16(work.data(), length / 2, "");
        uint16_t crc = CalcByteCrc16(work.data(), length, "");
        infoAt(chip.unAppChecksumHiAddr) = static_cast<uint8_t>(sum >> 8);
        infoAt(chip.unAppChecksumLoAddr) = static_cast<uint8_t>(sum);
        infoAt(chip.unAppCrc16HiAddr) = static_cast<uint8_t>(crc >> 8);
        infoAt(chip.unAppCrc16LoAddr) = static_cast<uint8_t>(crc);
    }

    // 18. The identification block, its CRC over the checksum buffer with the block behind it.
    uint8_t block[kIdBlockBytes] = {};
    char stamp[32];
    std::time_t now = StampTime();
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string version = "v" + ctx.m_strDriverVersion + "0" + stamp;
    if (version.size() > kMaxVersionText)
        ctx.ReportDriverMessage(FormatChecked("The version text %s is longer than the %u characters the burn file's "
                                              "identification block holds: the block stays empty",
                                              {version, static_cast<unsigned>(kMaxVersionText)}));
    else {
        std::copy(version.begin(), version.end(), block + kIdTextAt);
        block[kIdChipAt] = static_cast<uint8_t>(chip.unCHIP_ID >> 16);
        block[kIdChipAt + 1] = static_cast<uint8_t>(chip.unCHIP_ID >> 8);
        block[kIdChipAt + 2] = static_cast<uint8_t>(chip.unCHIP_ID);
        uint32_t w = ((f - chip.unChkSum_SKIP_NUM) & ~1u) / 2;
        w = std::max(w, minWord);
        if (static_cast<size_t>(2 * w) + kIdBlockBytes > cks.size())
            cks.resize(static_cast<size_t>(2 * w) + kIdBlockBytes, 0);
        std::copy(block, block + kIdBlockBytes, cks.begin() + 2 * w);
        idBlockCrc = CalcWordCrc16(cks.data(), w + kIdBlockBytes / 2, side.crc2);
        block[2] = static_cast<uint8_t>(idBlockCrc >> 8);
        block[3] = static_cast<uint8_t>(idBlockCrc);
        block[kIdChipAt] = 0x00;
        block[kIdChipAt + 1] = 0x00;
        block[kIdChipAt + 2] = 0xFF;
    }

    // 17 and 18. The three passes, written whole and renamed into place.
    if (!WriteFileReplacing(burnFile, BurnFileText(chip, burn.data(), info.data(), block))) {
        ctx.ReportDriverMessage(FormatChecked("Cannot write the burn file %s", {burnFile}));
        return kBurnFailed;
    }
    // Said once the file is in place: a burn file that could not be written is no success.
    ctx.SendIdeText("Make burned file : OK\n");
    ctx.SendIdeText("Success!\n");

    // 20. The summary.
    std::string lvr;
    if (!chip.sysCfg.nSkipLVRWarning)
        for (uint32_t r = 0; r < chip.unOptionCount; ++r) {
            const OPTION_ROW &row = chip.optionTable[r];
            if (row.szCaption.find("LVR") == std::string::npos) continue;
            const IC_INFO &g = *ctx.m_pChipInfo;
            if ((g.byCfg[row.nByteIndex] & row.nMask) != (g.byOPT_ICE[row.nByteIndex] & row.nMask)) {
                char key[32];
                std::snprintf(key, sizeof key, "LVRWarning%05X", (chip.unCHIP_ID >> 8) & 0xFF);
                lvr = ctx.MessageText(key);
            }
        }
    std::string details;
    for (int type = 0; type <= 1; ++type) details += WithoutTabs(ctx.BuildNoteText(type)) + "\n\n";
    details += compileDateLine + "\n\n";
    char line[64];
    std::string crcLine = "CRC16:Off", iapLine = "IAP:NONE", cfgLine;
    if (crcOn) {
        std::snprintf(line, sizeof line, "CRC16:On(0x%04X)", onChipCrc16);
        crcLine = line;
    }
    if (iapSize >= 1) {
        std::snprintf(line, sizeof line, "IAP:0x%X-0x%X", chip.unIapReserveStart, chip.unIapReserveEnd);
        iapLine = line;
    }
    if (chip.unOPT_SIZE == 1) {
        std::snprintf(line, sizeof line, "ConfigWord:0x00%02X", burn[chip.unOPT_SADDR]);
        cfgLine = line;
    } else if (chip.unOPT_SIZE == 2) {
        std::snprintf(line, sizeof line, "ConfigWord:0x%02X%02X", burn[chip.unOPT_SADDR + 1], burn[chip.unOPT_SADDR]);
        cfgLine = line;
    }
    details += crcLine + "\n" + iapLine + "\n" + cfgLine + "\n" + "BOOTV:" + chip.strBootVector + "\n\n" + checksumLine;
    summary = "Version:" + ctx.m_strDriverVersion + "\n\nIC: " + chip.curChip.strName + "\n\n" +
              (lvr.empty() ? details : lvr + "\n\n" + details);
    if (flags & kBurnShowSummary) ctx.ReportDriverMessage(summary);
    return kBurnMade;
}
