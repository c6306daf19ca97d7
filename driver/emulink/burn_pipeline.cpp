// CBurnFileMaker::MakeBurnFile as a pipeline: named steps, in order, over one job record that holds
// the run's images and intermediate values. A step returns kNextStep to go on, or the run's result
// (a failure); the run is made when every step went on.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "chipdb/file_utils.h"
#include "chipdb/ic_info.h"
#include "chipdb/text_format.h"
#include "emulink/burn_file.h"
#include "emulink/burn_maker.h"
#include "emulink/code_image.h"
#include "emulink/driver_records.h"
#include "paths.h"

namespace {

// Turns a program image into a burn file, its side files and a summary. The program is copied to
// `work`, which the early steps check and patch with inserted code, configuration bytes, markers
// and the on-chip CRC. BuildChecksumBuffer then splits the data: `burn` keeps what the burn file
// holds, `work` goes through the checksum masks, and `cks` is rearranged so that a checksum runs
// over consecutive words. The results go into `burn`, `info` and the identification block. Each
// step relies on what earlier ones left in the job, so their order matters; results that outlive
// the run are kept in the maker.
constexpr int kNextStep = -1; // a step's "go on"; every result of MakeBurnFile is >= 0
// Bytes 2 and 3 in front of the text receive the block's CRC, high byte first.
constexpr size_t kIdTextAt = 4;
// The longest version text the identification block holds with its NUL; a longer one leaves the
// block zero.
constexpr size_t kMaxVersionText = kIdBlockBytes - kIdTextAt - 1;
constexpr size_t kIdChipAt = 32;
constexpr uint32_t kCrc16BinZeroed = 512; // bytes zeroed at the start of the "_crc16.bin" copy
// Applies when the chip has no configured CRC range: the CRC then stops this many bytes before the
// flash end, at 0x3F00 for 0x4000 bytes of flash.
constexpr uint32_t kCrc16TailSkipped = 256;
const char kFullWidthColon[] = "\xA1\x47";

uint32_t RoundUpEven(uint32_t v) { return (v + 1) & ~1u; }

// The side-file names of one run; empty names are not written.
struct SideFiles {
    std::string crc, crc2, crc16, writerVerify, bin, ttt, crc16Bin;
};

// One run of MakeBurnFile: its inputs, the chip's switches for it, and the images the steps build.
struct BurnJob {
    // The job keeps references to its arguments and to the maker, so it must not outlive the call
    // that made it. The flash and information sizes are copied once and stay fixed for the run.
    BurnJob(CBurnFileMaker &m, DRIVER_RECORDS &context, IC_INFO &c, const std::string &file, const std::string &base,
            unsigned runFlags)
        : maker(m), ctx(context), chip(c), burnFile(file), projectBase(base), flags(runFlags), project(context.project),
          f(c.unFlashSize), infoSize(c.unINFO_SIZE) {}

    CBurnFileMaker &maker;
    DRIVER_RECORDS &ctx;
    IC_INFO &chip;
    const std::string &burnFile, &projectBase;
    const unsigned flags;
    const PROJECT_SETTINGS &project;
    const uint32_t f, infoSize; // the flash size and the information area's
    SideFiles side;
    bool bootVector = false, crcOn = false, useXml = false;
    std::vector<uint8_t> info;    // the information area
    std::vector<uint8_t> program; // the program as read
    std::vector<uint8_t> work;    // the program with the run's changes
    std::vector<uint8_t> burn;    // the image the burn file holds
    std::vector<uint8_t> cks;     // the checksum buffer, the identification block behind it
    // The identification block's space begins behind these bytes, and a refill of the buffer must
    // stop there.
    size_t cksFill = 0;           // the bytes of `work` the checksum buffer starts with
    // runIap is this run's IAP size, 0 when the chip has no IAP byte. binSize is how many bytes of
    // the image the binary side file takes; several steps raise it.
    uint32_t runIap = 0, binSize = 0;
    uint16_t bootCrc = 0;
    size_t words = 0;     // the 16-bit words the image checksum covers
    uint32_t minWord = 0; // the identification block lies at least this many words in
    std::string trace;    // the checksum's trace file
    bool writeBin = true; // the ".bin" side file is written (not for a page-lock window)
    bool pageLock12K = false, pageLockEnd4K = false;
    std::string checksumLine;
    uint8_t block[kIdBlockBytes] = {};

    void Report(const std::string &key, std::initializer_list<FormatArg> args) const {
        ctx.services.ReportDriverMessage(FormatChecked(ctx.MessageText(key), args));
    }

    // The CRC-16 traces and the "_crc16.bin" copy are outputs of the run: an older trace left
    // beside a new burn file would describe another image. The first that cannot be written is
    // kept here, and the step that wrote it fails the run with it (OutputsWritten).
    std::string unwritten;
    // Keeps the first failure, since later ones often share its cause and the user gets one
    // message.
    void NoteUnwritten(const std::string &file, const std::string &reason) {
        if (unwritten.empty()) unwritten = ctx.folder.FileNotWrittenText(file, reason);
    }
    // A trace that cannot be written does not spoil the CRC: the value is still returned, and the
    // failure waits in `unwritten` until the step ends with OutputsWritten.
    uint16_t ByteCrc16(const uint8_t *data, size_t length, const std::string &traceFile) {
        std::string reason;
        const uint16_t crc = CalcByteCrc16(data, length, traceFile, &reason);
        if (!reason.empty()) NoteUnwritten(traceFile, reason);
        return crc;
    }
    uint16_t WordCrc16(const uint8_t *data, size_t count, const std::string &traceFile) {
        std::string reason;
        const uint16_t crc = CBurnFileMaker::CalcWordCrc16(data, count, traceFile, &reason);
        if (!reason.empty()) NoteUnwritten(traceFile, reason);
        return crc;
    }
    // A step's end: on, or the run's failure with the first file that could not be written.
    int OutputsWritten() const;
};

int BurnJob::OutputsWritten() const {
    if (unwritten.empty()) return kNextStep;
    ctx.services.ReportDriverMessage(unwritten);
    return kBurnFailed;
}

// The time of the identification block: SOURCE_DATE_EPOCH when it is set, else now.
std::time_t StampTime() {
    if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char *end = nullptr;
        long long v = std::strtoll(epoch, &end, 10);
        // The variable counts when the whole text is a number. An empty value or one with trailing
        // characters, such as 12x, falls through to the current time.
        if (end != epoch && *end == '\0') return static_cast<std::time_t>(v);
    }
    return std::time(nullptr);
}

std::string WithoutTabs(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
    return text;
}

// Side files, results, the chip's CRC and boot-vector state.
int PrepareRun(BurnJob &j) {
    CBurnFileMaker &m = j.maker;
    // With side files suppressed the names stay empty, and the CRC functions then write no trace.
    if (!m.suppressSideFiles) {
        j.side.crc = j.burnFile + ".crc";
        j.side.crc2 = j.burnFile + ".crc2";
        j.side.crc16 = j.burnFile + ".crc16";
        j.side.writerVerify = j.burnFile + ".crc16_WriterVerify";
        j.side.ttt = platform::DirName(platform::NormalizeSeparators(j.burnFile)) + "crc16.ttt";
        if (!j.ctx.files.crc16BinBase.empty()) j.side.crc16Bin = j.ctx.files.crc16BinBase + "_crc16.bin";
    }
    // Set outside the condition above: the binary image is written even when the other side files
    // are suppressed. A page lock is what turns it off, through writeBin.
    j.side.bin = j.burnFile + ".bin";
    // The maker may serve several runs, so results of an earlier one must not show through when
    // this run skips a calculation.
    m.imageChecksum = m.idBlockCrc = m.onChipCrc16 = 0;
    std::fill(std::begin(m.crcBytes), std::end(m.crcBytes), 0);
    m.codeRangeWarning = false;
    // Both calls come before the chip's boot-vector fields are read, here and in ConvertHexToBin,
    // which adds unBootVector to the vector address.
    j.chip.ReadCrcAndMovcFlags(j.ctx.selection.switches);
    j.chip.ParseBootVector();
    // Narrower than the chip's own flag: a boot vector with another ISP mode still takes the
    // ordinary checksum and CRC paths.
    j.bootVector = j.chip.bBootVector && j.chip.unBOOTV_ISP_MODE == 0;
    // The folder's setting and the project's switch must both be on.
    j.crcOn = j.ctx.folder.setting.OnChipCRC16 && j.ctx.selection.switches.onChipCrc16;
    j.useXml = j.ctx.folder.setting.UseLanguageXml != 0;
    j.info.assign(j.infoSize, 0xFF);
    return kNextStep;
}

// The program image and the work image.
int LoadProgram(BurnJob &j) {
    CBurnFileMaker &m = j.maker;
    if (!m.ConvertHexToBin(j.chip, j.program, j.projectBase, j.flags)) return kBurnConvertError;
    // Added in 64 bits so that a huge address cannot wrap past the test. With eight marker bytes
    // and 0x4000 bytes of flash, the highest vector address accepted is 0x3FF7. CheckCode and
    // PlaceMarkers index `work` in this area without a test of their own.
    if (static_cast<uint64_t>(m.vectorAddress) + kReservedMarkerBytes + 1 > j.f) {
        j.ctx.services.ReportDriverMessage(
            FormatChecked("Vector area 0x%X lies beyond the flash of %s", {m.vectorAddress, j.chip.curChip.strName}));
        return kBurnFailed;
    }
    m.status = 1;
    // The space behind the flash gives configuration and CRC bytes with addresses above it a place
    // in the same buffer. The copy below needs a flash no larger than the 128 KB program image.
    j.work.assign(static_cast<size_t>(j.f) + 2 * j.infoSize + 2, m.blank);
    std::copy(j.program.begin(), j.program.begin() + j.f, j.work.begin());
    return kNextStep;
}

// The boot-vector checks.
int CheckBootVector(BurnJob &j) {
    CBurnFileMaker &m = j.maker;
    const IC_INFO &chip = j.chip;
    std::vector<uint8_t> &work = j.work;
    if (!chip.bBootVector || (j.flags & kBurnSkipBootVector)) return kNextStep;
    // The boot checksum is stored at these two addresses later, so the program must leave them
    // blank. An address past the flash goes to the information area, where no program byte can
    // lie.
    if (chip.unBOOTV_ISP_MODE == 0 && chip.unBootChecksumHiAddr < j.f &&
        (work[chip.unBootChecksumHiAddr] != m.blank || work[chip.unBootChecksumLoAddr] != m.blank)) {
        j.Report("BootChecksumAddrOverlap", {chip.unBootChecksumLoAddr, chip.unBootChecksumHiAddr});
        return kBurnBootChecksumOverlap;
    }
    // When the first byte is in use, the first three are blanked in `work`. `program` keeps them,
    // so a later test on that image still sees the bytes as read.
    if (work[0] != m.blank) std::fill(work.begin(), work.begin() + 3, m.blank);
    // FillInformationArea puts the boot CRC here. The bytes must be blank even in a run with the
    // on-chip CRC switched off.
    if (work[chip.unBootCrc16LoAddr] != m.blank || work[chip.unBootCrc16HiAddr] != m.blank) {
        j.Report("CodeRangeError_CRC16Checksum", {chip.unBootCrc16LoAddr, chip.unBootCrc16HiAddr});
        m.status = 11;
        m.codeRangeWarning = true;
        return kBurnCrc16Error;
    }
    return kNextStep;
}

// The project's insert-code range.
int InsertCode(BurnJob &j) {
    const PROJECT_SETTINGS &project = j.project;
    if (!project.INSERT_CODE_ENABLE) return kNextStep;
    // The start address alone is tested; the loop below cuts the range at the end of `work`.
    if ((j.flags & kBurnCheckRanges) && project.insertCodeAddress > j.chip.unCodeEndAddr) {
        j.Report("InsertCodeError_OverEnd", {j.chip.unCodeEndAddr});
        return kBurnFailed;
    }
    // Counted in 64 bits so that address plus length cannot wrap: 0xFFFFFFF0 plus 0x20 would
    // otherwise end at 0x10. Program bytes in the range are overwritten, and because this comes
    // before CheckCode the inserted bytes go through the code checks too.
    for (uint64_t a = project.insertCodeAddress;
         a < static_cast<uint64_t>(project.insertCodeAddress) + project.insertCodeLength && a < j.work.size(); ++a)
        j.work[a] = project.insertCodeValue;
    return kNextStep;
}

// The configuration bytes through the HEX masks.
int PlaceConfigBytes(BurnJob &j) {
    // The HEX masks shape what the burn file will hold. The checksum masks are applied to `work`
    // later, once `burn` has been copied from it.
    ApplyConfigBytes(j.work.data(), j.work.size(), j.chip, j.chip.byOPT_HEX_A, j.chip.byOPT_HEX_O, kConfigImageMode);
    // Needed before SizeIap, which tests the reserve range and looks for code in it.
    j.chip.ParseIapReserveRange();
    return kNextStep;
}

// The IAP size the configuration bytes select, and the checks of its range.
int SizeIap(BurnJob &j) {
    CBurnFileMaker &m = j.maker;
    const IC_INFO &chip = j.chip;
    if (chip.unIAPADDR == kNoByteIndex) return kNextStep;
    // The low four bits select the size. With a base value they count downwards: base 8 and bits 3
    // give 5, while bits 9 give -1, which the table branch refuses and the other branch takes as
    // no IAP.
    int v = j.work[chip.unOPT_SADDR + chip.unIAPADDR] & 0x0F;
    if (chip.unIAP_BASE_VALUE != 0) v = static_cast<int>(chip.unIAP_BASE_VALUE) - v;
    uint32_t &runIap = j.runIap;
    if (chip.bHasIAP_SIZE) {
        if (v < 0 || static_cast<uint32_t>(v) >= chip.unIAP_SIZE_COUNT) {
            j.ctx.services.ReportDriverMessage(
                FormatChecked("IAP size index %d lies outside the [IAP_SIZE] table of %s", {v, chip.curChip.strName}));
            m.status = 11;
            return kBurnIapRangeError;
        }
        runIap = chip.unIAP_SIZE[v];
    } else {
        // Without a table the value is an exponent: 10 gives 1024 bytes. 0 and 1 stand for
        // themselves, and negative values or shifts of 32 and more give 0.
        runIap = v > 1 ? (v < 32 ? 1u << v : 0) : static_cast<uint32_t>(v < 0 ? 0 : v);
    }
    if (chip.bHasIAP_SIZE || v > 1) m.iapSize = runIap;
    // The CRC and checksum steps use these bounds as offsets when they close the gap the IAP area
    // leaves, so the range must be in order and end inside the flash.
    if (chip.unIapAreaType == 1 && runIap > 0 &&
        (chip.unIapReserveStart > chip.unIapReserveEnd || chip.unIapReserveEnd >= j.f)) {
        j.ctx.services.ReportDriverMessage(
            FormatChecked("IAP reserve range 0x%X~0x%X lies outside the flash of %s",
                          {chip.unIapReserveStart, chip.unIapReserveEnd, chip.curChip.strName}));
        m.status = 11;
        return kBurnIapRangeError;
    }
    // Here the IAP area takes the top of the user flash. Of 0x4000 bytes an IAP of 0x400 leaves
    // 0x3C00: code of that size passes, one byte more fails. The first comparison keeps the
    // subtraction from wrapping.
    if (chip.unIapAreaType == 0 && runIap > 0 &&
        (runIap > chip.unUSER_FLASH_SIZE || chip.unUSER_FLASH_SIZE - runIap < m.codeSize)) {
        j.Report("IAPCodeRangeError_Set", {chip.unUSER_FLASH_SIZE - std::min(runIap, chip.unUSER_FLASH_SIZE)});
        m.status = 11;
        return kBurnIapRangeError;
    }
    // A fixed reserve range must be blank throughout; the first occupied address is the one
    // reported.
    if (chip.unIapAreaType == 1 && runIap > 0)
        for (uint32_t a = chip.unIapReserveStart; a <= chip.unIapReserveEnd && a < j.work.size(); ++a)
            if (j.work[a] != m.blank) {
                j.Report("IAPOverlapError", {a, chip.unIapReserveStart, chip.unIapReserveEnd});
                return kBurnIapRangeError;
            }
    return kNextStep;
}

// The code checks: configuration-word overlap, the emulator's vector area, the code end, the
// on-chip CRC's bytes.
int CheckCode(BurnJob &j) {
    CBurnFileMaker &m = j.maker;
    const IC_INFO &chip = j.chip;
    const std::vector<uint8_t> &work = j.work;
    if (j.flags & kBurnBlankImage) return kNextStep;
    for (uint32_t k = 0; k < chip.unOPT_SIZE && j.useXml; ++k) {
        uint32_t a = chip.unOPT_SADDR + k;
        // Looks at `program`, because `work` already holds the configuration bytes themselves. An
        // overlap is reported once and the run goes on.
        if ((a < j.f && j.program[a] != m.blank) || a < m.codeSize) {
            j.ctx.services.ReportDriverMessage(j.ctx.MessageText("CFGWDataOverlap"));
            break;
        }
    }
    for (uint32_t i = 0; i < kReservedMarkerBytes; ++i) {
        uint8_t b = work[m.vectorAddress + i];
        // A byte that already equals its marker is no conflict, since PlaceMarkers would write the
        // same value.
        if (b == kMarkerBytes[i] || b == m.blank) continue;
        // The warning flag is raised even when the flags or the project silence the message.
        // Neither ends the run.
        m.codeRangeWarning = true;
        if (!(j.flags & kBurnCheckRanges) || j.project.SKIP_33TO3A_CHECK) continue;
        j.ctx.services.ReportDriverMessage(VectorAreaRangeMessage(j.ctx, chip));
    }
    if ((j.flags & kBurnCheckRanges) && !j.project.SKIP_CODEEND_CHECK) {
        // The scan stops below the configuration bytes or at the flash end. With the code end at
        // 0x3EFF and configuration at 0x3FFE, it covers 0x3F00 to 0x3FFD.
        uint32_t end = std::min(chip.unOPT_SADDR, j.f);
        for (uint32_t a = chip.unCodeEndAddr + 1; a < end; ++a)
            if (work[a] != m.blank) {
                j.Report("CodeRangeError_OverEnd", {chip.unCodeEndAddr});
                return kBurnFailed;
            }
    }
    // The CRC is written to these bytes later, so code there would be lost. Addresses above the
    // code end are not tested here, and a boot-vector run has its own test in CheckBootVector.
    if (j.crcOn && !j.bootVector && chip.unCodeEndAddr >= chip.unCrc16LoAddr &&
        chip.unCodeEndAddr >= chip.unCrc16HiAddr &&
        (work[chip.unCrc16LoAddr] != m.blank || work[chip.unCrc16HiAddr] != m.blank)) {
        j.Report("CodeRangeError_CRC16", {chip.unCrc16LoAddr, chip.unCrc16HiAddr});
        m.status = 11;
        m.codeRangeWarning = true;
        return kBurnCrc16Error;
    }
    return kNextStep;
}

// The marker bytes in the vector area, and the code size of the run.
int PlaceMarkers(BurnJob &j) {
    const uint32_t vector = j.maker.vectorAddress;
    if (!j.project.SKIP_33TO3A_CHECK)
        std::copy(std::begin(kMarkerBytes), std::end(kMarkerBytes), j.work.begin() + vector);
    // The image reaches at least one byte past the marker area, even when the markers are skipped:
    // a vector address of 0x33 with eight marker bytes gives 0x3C, however short the program.
    j.binSize = std::max(j.maker.codeSize, vector + kReservedMarkerBytes + 1);
    return kNextStep;
}

// The driver log's lines of a CRC-16 of calculation type 1.
void LogCalType1(CDriverLog &log, uint16_t crc, uint32_t start, uint32_t length, const uint8_t *bytes,
                 bool blankFirst) {
    log.Printf("CRC16 checksum:0x%04X\n", crc);
    log.Printf("rIC_info->unCRC16StartAddr:0x%04X\n", start);
    log.Printf("Length:0x%04X\n", length);
    log.HexDump(bytes, length);
    // blankFirst changes nothing but the space at the start of this closing line.
    log.Write(blankFirst ? " CRC16 end ****************\n" : "CRC16 end ****************\n");
}

// The on-chip CRC-16 of the code (or of the boot code), placed in the work image.
int OnChipCrc16(BurnJob &j) {
    CBurnFileMaker &m = j.maker;
    const IC_INFO &chip = j.chip;
    std::vector<uint8_t> &work = j.work;
    const uint32_t f = j.f;
    CDriverLog &log = j.ctx.logs[kMainLog];
    if (j.crcOn && j.bootVector) {
        uint32_t start = chip.unBootVector, end = chip.unCODE_END_BOOTCRC16CAl;
        // The end address is exclusive: 0x3800 to 0x3FF0 covers 0x7F0 bytes. A range that is empty
        // or reversed counts as length 0.
        uint32_t length = end > start ? end - start : 0;
        // The boot CRC stays in the job for now; FillInformationArea places it in the burn image
        // or the information area.
        j.bootCrc = j.ByteCrc16(work.data() + start, length, j.side.crc16);
        LogCalType1(log, j.bootCrc, start, length, work.data() + start, false);
    }
    if (!j.crcOn || j.bootVector) return j.OutputsWritten();
    uint16_t crc = 0;
    if (chip.unCalType == 0) {
        uint32_t start = chip.bHasCrc16Addr ? chip.unCRC16StartAddrCfg : 0;
        // Also exclusive. Without a configured range a flash smaller than the skipped tail gives
        // 0, not a wrapped value; a configured range must not end before it starts.
        uint32_t end = chip.bHasCrc16Addr ? chip.unCRC16EndAddrCfg : f - std::min(f, kCrc16TailSkipped);
        crc = j.ByteCrc16(work.data() + start, end - start, j.side.crc16);
        std::vector<uint8_t> copy(work.begin(), work.begin() + end);
        // The CRC is already computed, so zeroing the start affects the written copy and nothing
        // else.
        if (chip.bHasCrc16Addr) std::fill(copy.begin(), copy.begin() + std::min(kCrc16BinZeroed, end), 0);
        std::string reason;
        if (!j.side.crc16Bin.empty() &&
            !WriteWholeFile(j.side.crc16Bin, std::string(copy.begin(), copy.end()), &reason))
            j.NoteUnwritten(j.side.crc16Bin, reason);
        log.Write(std::string("CRC16 Buffer Data") + kFullWidthColon + "\n");
        log.Printf("rIC_info->unCRC16StartAddr%s0x%04X\n", kFullWidthColon, start);
        log.Printf("rIC_info->unCRC16EndAddr%s0x%04X\n", kFullWidthColon, end);
        log.Printf("Length%s0x%04X\n", kFullWidthColon, end - start);
        // The dump shows two bytes beyond the CRC range, cut at the end of the buffer.
        log.HexDump(work.data() + start, std::min<size_t>(end - start + 2, work.size() - start));
        log.Write("\n");
    } else {
        uint32_t start = chip.unCRC16StartAddrCfg;
        if (j.runIap == 0) {
            // The code end is inclusive: start 0x100 and code end 0x3FFF give 0x3F00 bytes. The
            // minimum makes a start above the code end give 0.
            uint32_t length = chip.unCodeEndAddr + 1 - std::min(start, chip.unCodeEndAddr + 1);
            crc = j.ByteCrc16(work.data() + start, length, j.side.crc16);
            LogCalType1(log, crc, start, length, work.data() + start, false);
        } else if (chip.unIapAreaType == 0) {
            // The IAP area at the top of the user flash changes at run time in the chip's use as
            // data storage, so the CRC ends where that area begins.
            uint32_t top = chip.unUSER_FLASH_SIZE - j.runIap;
            uint32_t length = top > start ? top - start : 0;
            crc = j.ByteCrc16(work.data() + start, length, j.side.crc16);
            LogCalType1(log, crc, start, length, work.data() + start, true);
        } else {
            // Takes the reserve range out by moving the code above it down, in a copy so that
            // `work` keeps its layout. With a reserve of 0x2000 to 0x23FF and a code end of
            // 0x3FFF, 0x1C00 bytes move to 0x2000 and the CRC ends at 0x3C00.
            std::vector<uint8_t> copy = work;
            uint32_t from = chip.unIapReserveEnd + 1, to = chip.unCodeEndAddr + 1;
            uint32_t moved = to > from ? to - from : 0;
            std::copy(work.begin() + from, work.begin() + from + moved, copy.begin() + chip.unIapReserveStart);
            uint32_t end = chip.unIapReserveStart + moved;
            crc = j.ByteCrc16(copy.data() + start, end > start ? end - start : 0, j.side.crc16);
        }
    }
    // Stored after the calculation, so the CRC never covers its own value. Addresses past the
    // flash fall into the extra space of `work`, and FillInformationArea carries those bytes over.
    work[chip.unCrc16LoAddr] = static_cast<uint8_t>(crc);
    work[chip.unCrc16HiAddr] = static_cast<uint8_t>(crc >> 8);
    m.onChipCrc16 = crc;
    // The slot follows the address parity: an even address goes to index 6, an odd one to 7.
    m.crcBytes[kOnChipCrcBytes + chip.unCrc16LoAddr % 2] = static_cast<uint8_t>(crc);
    m.crcBytes[kOnChipCrcBytes + chip.unCrc16HiAddr % 2] = static_cast<uint8_t>(crc >> 8);
    if (chip.unCalType == 0) {
        // For calculation type 0 the driver's code image takes over the patched program, including
        // markers and CRC, as far as its own size allows.
        std::vector<uint8_t> &image = j.ctx.codeImage.data;
        std::copy(work.begin(), work.begin() + std::min(work.size(), image.size()), image.begin());
    }
    if (chip.unCrc16LoAddr < f && chip.unCrc16HiAddr < f)
        j.binSize = std::max({j.binSize, chip.unCrc16LoAddr, chip.unCrc16HiAddr});
    return j.OutputsWritten();
}

// The burn image; the checksum buffer from the image through the checksum masks.
int BuildChecksumBuffer(BurnJob &j) {
    j.binSize = RoundUpEven(j.binSize);
    // Must come before the checksum masks below, so that the burn file keeps the bytes as the HEX
    // masks left them.
    j.burn = j.work;
    ApplyConfigBytes(j.work.data(), j.work.size(), j.chip, j.chip.byOPT_CKS_A, j.chip.byOPT_CKS_O, kConfigImageMode);
    j.cksFill = static_cast<size_t>(j.f) + j.infoSize + 2;
    j.cks.assign(j.cksFill + kIdBlockBytes, 0);
    std::copy(j.work.begin(), j.work.begin() + j.cksFill, j.cks.begin());
    // The default is the whole flash; the checksum steps replace the count and the trace name
    // where they rearrange the buffer.
    j.words = j.f / 2;
    j.trace = j.side.ttt;
    j.pageLock12K = j.chip.byPageLockEnable && j.project.pageLock12K;
    j.pageLockEnd4K = j.chip.byPageLockEnable && j.project.pageLockEnd4K;
    return kNextStep;
}

// The configuration word at `at` of `buf`, from `from`'s configuration bytes.
void ConfigWordAt(const BurnJob &j, std::vector<uint8_t> &buf, uint32_t at, const std::vector<uint8_t> &from) {
    buf[at] = from[j.chip.unOPT_SADDR];
    // A chip with a one-byte configuration can have its high byte filled with a fixed value, so
    // the checksum still sees a full word.
    buf[at + 1] = j.chip.byCfgFillHiByte ? static_cast<uint8_t>(j.chip.unCfgFillValue) : from[j.chip.unOPT_SADDR + 1];
}

// The checksum buffer without the `c` bytes skipped at `s` (kept word-aligned).
void CutSkipped(BurnJob &j, uint32_t c, uint32_t s) {
    // An odd count removes one byte less, to keep words aligned: 4 bytes at 0x100 move 0x104 down
    // to 0x100, while 3 bytes move 0x102 there. The old bytes stay at the end of the flash part,
    // so the checksum length must come from WordsAfterCut.
    uint32_t src = c % 2 == 0 ? s + c : s + c - 1;
    uint32_t dst = s & ~1u;
    std::copy(j.cks.begin() + src, j.cks.begin() + j.f, j.cks.begin() + dst);
}

// Matches CutSkipped: for 0x4000 bytes of flash, a count of 4 leaves 0x1FFE words and a count of 3
// leaves 0x1FFF.
size_t WordsAfterCut(const BurnJob &j, uint32_t c) { return c % 2 == 0 ? (j.f - c) / 2 : (j.f - c - 1) / 2 + 1; }

// A page lock checks only the locked window.
int ChecksumOfLockWindow(BurnJob &j) {
    if (!j.pageLock12K && !j.pageLockEnd4K) return kNextStep;
    // Takes precedence when both locks are set. The words up to checksum2.End are followed by the
    // last word of the flash: an end of 0x2FFF gives 0x1800 words plus one.
    if (j.pageLock12K) {
        uint32_t n = (j.chip.checksum2.End + 1) / 2;
        j.cks[2 * n] = j.cks[j.f - 2];
        j.cks[2 * n + 1] = j.cks[j.f - 1];
        j.words = n + 1;
    } else {
        uint32_t s = j.chip.checksum1.Start, e = j.chip.checksum1.End;
        // The window moves to the front of the buffer, where the checksum starts: 0x3000 to 0x3FFF
        // becomes 0x800 words.
        std::copy(j.cks.begin() + s, j.cks.begin() + e + 1, j.cks.begin());
        j.words = (e - s + 1) / 2;
    }
    j.writeBin = false;
    j.maker.imageChecksum = j.WordCrc16(j.cks.data(), j.words, j.side.ttt);
    return j.OutputsWritten();
}

// The image checksum by the chip's checksum type (no page lock).
int ChecksumByType(BurnJob &j) {
    if (j.pageLock12K || j.pageLockEnd4K) return kNextStep;
    CBurnFileMaker &m = j.maker;
    const IC_INFO &chip = j.chip;
    std::vector<uint8_t> &cks = j.cks;
    const uint32_t f = j.f;
    // An IAP area that starts at or above the code end takes nothing from the code, so it counts
    // as none.
    const bool noIap = chip.unIAPADDR == kNoByteIndex || j.runIap < 1 || chip.unIapReserveStart >= chip.unCodeEndAddr;
    const bool skip = chip.bChkSumSkip != 0;
    const bool cfgAbove = chip.unOPT_SADDR >= f;
    const uint32_t c = chip.unChkSum_SKIP_NUM, s = chip.unChkSum_SKIP;
    // The branches below overwrite `cks` while they still need its old contents, so they read from
    // this snapshot.
    const std::vector<uint8_t> before = cks;
    const uint32_t l1 =
        chip.unCODE_END_BOOTCODECAl > chip.unBootVector ? chip.unCODE_END_BOOTCODECAl - chip.unBootVector : 0;
    auto refillWithBootCode = [&]() {
        // Leaves the boot code at the front and blank bytes behind it, and does not touch the
        // identification block's space.
        std::fill(cks.begin(), cks.begin() + j.cksFill, m.blank);
        std::copy(before.begin() + chip.unBootVector, before.begin() + chip.unBootVector + l1, cks.begin());
    };
    if (chip.unRomChecksumType == 1) {
        if (noIap && skip) {
            CutSkipped(j, c, s);
            j.words = WordsAfterCut(j, c);
            j.trace = j.side.crc;
        } else if (noIap && cfgAbove && !j.bootVector) {
            // The configuration word follows the flash: with 0x4000 bytes it is word 0x2000 and
            // 0x2001 words are summed. minWord keeps the identification block from overwriting it.
            ConfigWordAt(j, cks, f & ~1u, before);
            j.words = f / 2 + 1;
            j.minWord = static_cast<uint32_t>(j.words);
            j.trace = j.side.crc;
        } else if (noIap && cfgAbove) {
            // The stored boot checksum cannot be part of its own sum, so the boot code is joined
            // to what follows the checksum bytes. With 0x700 and 0xE bytes the configuration word
            // lands at 0x70E, and 0x388 words are summed.
            uint32_t after = std::max(chip.unBootChecksumHiAddr, chip.unBootChecksumLoAddr) + 1;
            uint32_t l2 = f > after ? f - after : 0;
            refillWithBootCode();
            std::copy(before.begin() + after, before.begin() + after + l2, cks.begin() + l1);
            ConfigWordAt(j, cks, (l1 + l2) & ~1u, before);
            j.binSize = std::max({j.binSize, chip.unBootChecksumHiAddr, chip.unBootChecksumLoAddr});
            j.words = (l1 + l2) / 2 + 1;
            j.minWord = static_cast<uint32_t>(j.words);
            j.trace = j.side.crc;
        } else if (noIap) {
            j.trace = j.side.crc;
        } else if (chip.unIapAreaType == 1) {
            // Closes the reserve range and puts the configuration bytes behind the moved code.
            // With a reserve of 0x2000 to 0x23FF, a code end of 0x3FFF, no skip and two
            // configuration bytes, 0x1C00 bytes move and (0x2000 + 0x1C00 + 2) / 2 = 0x1E01 words
            // are summed.
            uint32_t dst = chip.unIapReserveStart & ~1u;
            uint32_t from = chip.unIapReserveEnd + 1, to = skip ? s : chip.unCodeEndAddr + 1;
            uint32_t moved = to > from ? to - from : 0;
            std::copy(before.begin() + from, before.begin() + from + moved, cks.begin() + dst);
            uint32_t n = RoundUpEven(chip.unOPT_SIZE);
            for (uint32_t k = 0; k < n; ++k) cks[dst + moved + k] = before[chip.unOPT_SADDR + k];
            if (chip.byCfgFillHiByte && n >= 2) cks[dst + moved + 1] = static_cast<uint8_t>(chip.unCfgFillValue);
            j.words = (dst + moved + n) / 2;
            j.trace = j.side.crc;
        }
    } else {
        if (noIap && skip && !j.bootVector) {
            CutSkipped(j, c, s);
            j.words = WordsAfterCut(j, c);
            if (c % 2 == 1) j.trace = j.side.crc;
        } else if (noIap && skip) {
            // Here the sum covers the boot code and the configuration word alone.
            refillWithBootCode();
            ConfigWordAt(j, cks, l1 & ~1u, before);
            j.words = l1 / 2 + 1;
            j.minWord = static_cast<uint32_t>(j.words);
            j.trace = j.side.crc;
        } else if (!noIap) {
            uint32_t n = RoundUpEven(chip.unOPT_SIZE);
            uint32_t base = chip.unChkSum_SKIP_IAP != 0 ? chip.unChkSum_SKIP_IAP : f;
            // The configuration bytes go where the IAP area would begin. With 0x4000 bytes of
            // flash, an IAP of 0x400, two configuration bytes and no IAP skip address, that is
            // 0x3C00, and 0x3C02 bytes or 0x1E01 words are summed. The minima keep a large IAP
            // size from wrapping below 0.
            uint32_t at = (base - std::min(base, j.runIap)) & ~1u;
            for (uint32_t k = 0; k < n; ++k) cks[at + k] = before[chip.unOPT_SADDR + k];
            uint32_t total = f + n - std::min(f + n, j.runIap);
            if (chip.unChkSum_SKIP_IAP != 0) total -= std::min(total, chip.unChkSum_SKIP_NUM_IAP);
            j.words = total / 2;
        }
    }
    if (j.bootVector && chip.unBootCrc16LoAddr < f && chip.unBootCrc16LoAddr < chip.unCODE_END_BOOTCODECAl)
        j.binSize = std::max(j.binSize, chip.unCODE_END_BOOTCODECAl);
    m.imageChecksum = j.WordCrc16(cks.data(), j.words, j.trace);
    // The identification block's CRC runs over this buffer next. With an IAP area it is taken over
    // the image in its flash layout, less the skipped bytes, and not over the arrangement made for
    // the checksum.
    if (!noIap) {
        std::copy(j.work.begin(), j.work.begin() + j.cksFill, cks.begin());
        if (skip) CutSkipped(j, c, s);
    }
    return j.OutputsWritten();
}

// The ".bin" side file, and the checksum line of the summary. The side file is the image a writer
// programs: one that cannot be written fails the run.
int WriteImageSideFile(BurnJob &j) {
    std::string reason;
    if (j.writeBin &&
        !WriteWholeFile(j.side.bin,
                        std::string(j.work.begin(), j.work.begin() + std::min<size_t>(j.binSize, j.work.size())),
                        &reason)) {
        j.ctx.services.ReportDriverMessage(j.ctx.folder.FileNotWrittenText(j.side.bin, reason));
        return kBurnFailed;
    }
    j.checksumLine = FormatChecked(j.ctx.MessageText("ChecksumIs"), {j.maker.imageChecksum, j.chip.curChip.strName});
    return kNextStep;
}

// The information area: chip ID, checksums, IAP byte, code end, CRCs.
int FillInformationArea(BurnJob &j) {
    CBurnFileMaker &m = j.maker;
    const IC_INFO &chip = j.chip;
    const PROJECT_SETTINGS &project = j.project;
    std::vector<uint8_t> &info = j.info;
    const uint32_t f = j.f;
    // Addresses above the flash wrap into the information area: with 0x4000 bytes of flash, 0x4005
    // is byte 5. It returns a reference so that the result can be assigned to.
    auto infoAt = [&](uint32_t addr) -> uint8_t & { return info[addr % f]; };
    info[0] = static_cast<uint8_t>(chip.unCHIP_ID >> 16);
    info[1] = static_cast<uint8_t>(chip.unCHIP_ID >> 8);
    info[2] = static_cast<uint8_t>(chip.unCHIP_ID);
    uint32_t codeEndValue = j.binSize;
    if (project.INSERT_CODE_ENABLE)
        codeEndValue = std::max(codeEndValue, project.insertCodeAddress + project.insertCodeLength);
    // The end is rounded to the unit the chip writes: 0x1235 becomes 0x1238 for four-byte words
    // and 0x1236 otherwise.
    codeEndValue = chip.bWriteWord && chip.unWriteWordSize == 4 ? (codeEndValue + 3) & ~3u : RoundUpEven(codeEndValue);
    if (j.bootVector) {
        // Each byte goes to the burn image when its address is in the flash, else to the
        // information area. The copy in crcBytes sits at 8 or 9 by address parity.
        for (auto [addr, byte] : {std::pair{chip.unBootChecksumHiAddr, m.imageChecksum >> 8},
                                  {chip.unBootChecksumLoAddr, m.imageChecksum & 0xFF}}) {
            if (addr < f)
                j.burn[addr] = static_cast<uint8_t>(byte);
            else
                infoAt(addr) = static_cast<uint8_t>(byte);
            m.crcBytes[8 + addr % 2] = static_cast<uint8_t>(byte);
        }
        if (j.crcOn)
            for (auto [addr, byte] :
                 {std::pair{chip.unBootCrc16HiAddr, j.bootCrc >> 8}, {chip.unBootCrc16LoAddr, j.bootCrc & 0xFF}}) {
                if (addr < f)
                    j.burn[addr] = static_cast<uint8_t>(byte);
                else
                    infoAt(addr) = static_cast<uint8_t>(byte);
            }
    } else {
        // Bytes 5 and 6 are the default place. A lock of the end window alone uses 8 and 9, and a
        // chip without page lock may name its own addresses, which count when both are nonzero.
        uint32_t hi = 5, lo = 6;
        if (chip.byPageLockEnable) {
            if (j.pageLockEnd4K && !j.pageLock12K) hi = 8, lo = 9;
        } else if (chip.unChecksumHiAddr != 0 && chip.unChecksumLoAddr != 0) {
            hi = chip.unChecksumHiAddr % f;
            lo = chip.unChecksumLoAddr % f;
        }
        info[hi] = static_cast<uint8_t>(m.imageChecksum >> 8);
        info[lo] = static_cast<uint8_t>(m.imageChecksum);
    }
    // Read from `burn`, so the information area agrees with the configuration byte the burn file
    // holds.
    if (chip.unIAPADDR != kNoByteIndex && chip.bHasIapReserveRange)
        info[chip.unIapRomAddr != 0 ? chip.unIapRomAddr : kInfoIapByte] = j.burn[chip.unOPT_SADDR + chip.unIAPADDR];
    if (chip.unCodeEndHiAddr != 0 && chip.unCodeEndLoAddr != 0) {
        infoAt(chip.unCodeEndHiAddr) = static_cast<uint8_t>(codeEndValue >> 8);
        infoAt(chip.unCodeEndLoAddr) = static_cast<uint8_t>(codeEndValue);
    } else {
        info[kInfoCodeEndHi] = static_cast<uint8_t>(codeEndValue >> 8);
        info[kInfoCodeEndLo] = static_cast<uint8_t>(codeEndValue);
    }
    if (chip.unOPT_SADDR >= f) infoAt(chip.unOPT_SADDR) = j.burn[chip.unOPT_SADDR];
    // A CRC inside the flash needs no copy here, because `burn` was taken from `work` after
    // OnChipCrc16 had stored it.
    if (j.crcOn && !j.bootVector && chip.unCrc16HiAddr >= f && chip.unCrc16LoAddr >= f) {
        infoAt(chip.unCrc16HiAddr) = static_cast<uint8_t>(m.onChipCrc16 >> 8);
        infoAt(chip.unCrc16LoAddr) = static_cast<uint8_t>(m.onChipCrc16);
    }
    if (chip.unWriterCrc16HiAddr != 0 && chip.unWriterCrc16LoAddr != 0) {
        uint16_t verify =
            j.ByteCrc16(j.work.data(), std::min<size_t>(codeEndValue, j.work.size()), j.side.writerVerify);
        infoAt(chip.unWriterCrc16HiAddr) = static_cast<uint8_t>(verify >> 8);
        infoAt(chip.unWriterCrc16LoAddr) = static_cast<uint8_t>(verify);
    }
    // The application checksum and CRC-16, when requested.
    if (m.appChecksumRequest) {
        size_t length = std::min<size_t>(m.appChecksumLength, j.work.size());
        // The checksum works on whole words and drops an odd last byte, which the CRC includes: a
        // length of 5 gives 2 words and 5 bytes. The empty names mean no trace.
        uint16_t sum = CBurnFileMaker::CalcWordCrc16(j.work.data(), length / 2, "");
        uint16_t crc = CalcByteCrc16(j.work.data(), length, "");
        infoAt(chip.unAppChecksumHiAddr) = static_cast<uint8_t>(sum >> 8);
        infoAt(chip.unAppChecksumLoAddr) = static_cast<uint8_t>(sum);
        infoAt(chip.unAppCrc16HiAddr) = static_cast<uint8_t>(crc >> 8);
        infoAt(chip.unAppCrc16LoAddr) = static_cast<uint8_t>(crc);
    }
    return j.OutputsWritten();
}

// The identification block, its CRC over the checksum buffer with the block behind it.
int BuildIdentificationBlock(BurnJob &j) {
    CBurnFileMaker &m = j.maker;
    const IC_INFO &chip = j.chip;
    uint8_t *block = j.block;
    char stamp[32];
    std::time_t now = StampTime();
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Adds 16 characters to the folder's version, so a version of up to 43 characters fits the
    // limit of 59.
    std::string version = "v" + j.ctx.folder.version + "0" + stamp;
    if (version.size() > kMaxVersionText) {
        j.ctx.services.ReportDriverMessage(
            FormatChecked("The version text %s is longer than the %u characters the burn "
                          "file's identification block holds: the block stays empty",
                          {version, static_cast<unsigned>(kMaxVersionText)}));
        // The run still succeeds: the block stays zero, idBlockCrc stays 0 and no .crc2 trace is
        // written.
        return kNextStep;
    }
    // No terminator is copied; the block starts out zeroed, which ends the text.
    std::copy(version.begin(), version.end(), block + kIdTextAt);
    block[kIdChipAt] = static_cast<uint8_t>(chip.unCHIP_ID >> 16);
    block[kIdChipAt + 1] = static_cast<uint8_t>(chip.unCHIP_ID >> 8);
    block[kIdChipAt + 2] = static_cast<uint8_t>(chip.unCHIP_ID);
    // The block goes right behind the flash less its skipped bytes: 0x4000 with 2 skipped gives
    // word 0x1FFF. minWord moves it further back when a configuration word was appended for the
    // checksum.
    uint32_t w = ((j.f - chip.unChkSum_SKIP_NUM) & ~1u) / 2;
    w = std::max(w, j.minWord);
    if (static_cast<size_t>(2 * w) + kIdBlockBytes > j.cks.size())
        j.cks.resize(static_cast<size_t>(2 * w) + kIdBlockBytes, 0);
    std::copy(block, block + kIdBlockBytes, j.cks.begin() + 2 * w);
    // The CRC covers the buffer up to the block and the 32 words of the block, whose bytes 2 and 3
    // are still zero and whose chip ID is the real one.
    m.idBlockCrc = j.WordCrc16(j.cks.data(), w + kIdBlockBytes / 2, j.side.crc2);
    block[2] = static_cast<uint8_t>(m.idBlockCrc >> 8);
    block[3] = static_cast<uint8_t>(m.idBlockCrc);
    // Replaces the chip ID after the CRC was taken. Whoever recomputes the CRC from a burn file
    // must put the real ID back and zero bytes 2 and 3 first.
    block[kIdChipAt] = 0x00;
    block[kIdChipAt + 1] = 0x00;
    block[kIdChipAt + 2] = 0xFF;
    return j.OutputsWritten();
}

// The three passes, written whole and renamed into place.
int WriteBurnFile(BurnJob &j) {
    std::string reason;
    if (!WriteWholeFile(j.burnFile, BurnFileText(j.chip, j.burn.data(), j.info.data(), j.block), &reason)) {
        j.ctx.services.ReportDriverMessage(j.ctx.folder.FileNotWrittenText(j.burnFile, reason));
        return kBurnFailed;
    }
    // Said once the file is in place: a burn file that could not be written is no success.
    j.ctx.sink.IdeText("Make burned file : OK\n");
    j.ctx.sink.IdeText("Success!\n");
    return kNextStep;
}

// The summary, shown when the flags ask for it.
int Summarize(BurnJob &j) {
    CBurnFileMaker &m = j.maker;
    DRIVER_RECORDS &ctx = j.ctx;
    const IC_INFO &chip = j.chip;
    std::string lvr;
    if (!chip.sysCfg.nSkipLVRWarning)
        for (uint32_t r = 0; r < chip.unOptionCount; ++r) {
            const OPTION_ROW &row = chip.optionTable[r];
            if (row.szCaption.find("LVR") == std::string::npos) continue;
            const IC_INFO &g = *ctx.selection.chip;
            // Compares the bits the option row covers in the selected chip's configuration with
            // the emulator's own setting; a difference adds the warning.
            if ((g.byCfg[row.nByteIndex] & row.nMask) != (g.byOPT_ICE[row.nByteIndex] & row.nMask)) {
                char key[32];
                // The key uses the middle byte of the chip ID: 0x123456 gives LVRWarning00034.
                std::snprintf(key, sizeof key, "LVRWarning%05X", (chip.unCHIP_ID >> 8) & 0xFF);
                lvr = ctx.MessageText(key);
            }
        }
    std::string details;
    for (int type = 0; type <= 1; ++type) details += WithoutTabs(ctx.services.BuildNoteText(type)) + "\n\n";
    details += m.compileDateLine + "\n\n";
    char line[64];
    std::string crcLine = "CRC16:Off", iapLine = "IAP:NONE", cfgLine;
    if (j.crcOn) {
        std::snprintf(line, sizeof line, "CRC16:On(0x%04X)", m.onChipCrc16);
        crcLine = line;
    }
    if (m.iapSize >= 1) {
        std::snprintf(line, sizeof line, "IAP:0x%X-0x%X", chip.unIapReserveStart, chip.unIapReserveEnd);
        iapLine = line;
    }
    if (chip.unOPT_SIZE == 1) {
        std::snprintf(line, sizeof line, "ConfigWord:0x00%02X", j.burn[chip.unOPT_SADDR]);
        cfgLine = line;
    } else if (chip.unOPT_SIZE == 2) {
        // The second byte is the high one and is printed first. With any size other than 1 or 2
        // the line stays empty.
        std::snprintf(line, sizeof line, "ConfigWord:0x%02X%02X", j.burn[chip.unOPT_SADDR + 1],
                      j.burn[chip.unOPT_SADDR]);
        cfgLine = line;
    }
    details +=
        crcLine + "\n" + iapLine + "\n" + cfgLine + "\n" + "BOOTV:" + chip.strBootVector + "\n\n" + j.checksumLine;
    // Kept in the maker whether or not it is shown, with an LVR warning placed ahead of the
    // details.
    m.summary = "Version:" + ctx.folder.version + "\n\nIC: " + chip.curChip.strName + "\n\n" +
                (lvr.empty() ? details : lvr + "\n\n" + details);
    if (j.flags & kBurnShowSummary) ctx.services.ReportDriverMessage(m.summary);
    return kNextStep;
}

// The steps of a run, in order.
int (*const kBurnSteps[])(BurnJob &) = {
    PrepareRun,
    LoadProgram,
    CheckBootVector,
    InsertCode,
    PlaceConfigBytes,
    SizeIap,
    CheckCode,
    PlaceMarkers,
    OnChipCrc16,
    BuildChecksumBuffer,
    ChecksumOfLockWindow,
    ChecksumByType,
    WriteImageSideFile,
    FillInformationArea,
    BuildIdentificationBlock,
    WriteBurnFile,
    Summarize,
};

} // namespace

int CBurnFileMaker::MakeBurnFile(IC_INFO &chip, const std::string &burnFile, const std::string &projectBase,
                                 unsigned flags) {
    // The job lives for this one call, so no image carries over to the next run. Bind must have
    // set records_ before.
    BurnJob job(*this, *records_, chip, burnFile, projectBase, flags);
    for (auto step : kBurnSteps) {
        int result = step(job);
        // The first step that does not go on decides the result. Side files written by earlier
        // steps stay on disk, and the maker keeps the values set so far.
        if (result != kNextStep) return result;
    }
    return kBurnMade;
}
