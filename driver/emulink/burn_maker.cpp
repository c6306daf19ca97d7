// CBurnFileMaker: the program's image from the project's HEX file (its age, size and the chip's
// monitor file) and the code-range hint; the steps of MakeBurnFile are in burn_pipeline.cpp.
#include "emulink/burn_maker.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "chipdb/file_utils.h"
#include "chipdb/ic_info.h"
#include "chipdb/text_format.h"
#include "emulink/burn_file.h"
#include "emulink/code_image.h"
#include "emulink/driver_records.h"
#include "emulink/intel_hex.h"
#include "paths.h"

// Supplies the burn run with its program image and tells users which addresses a program may
// occupy. ConvertHexToBin is the entry: it sets the blank byte and the vector and monitor
// addresses, then fills the image from the driver's code image or, through CheckHexFileAge and
// ReadHexFile, from the project's HEX file. It then checks the code size and that the chip's
// monitor file can be read. The free functions work out the link range and put it into the
// code-range messages. Bind must come first, because the methods use records_ without a test.
LINK_RANGE ProgramLinkRange(const IC_INFO &chip) {
    LINK_RANGE r;
    // Rounds up to the next 16-byte line. With the vector area at 0x33 and eight marker bytes,
    // 0x33 + 8 + 15 = 0x4A, and the mask gives 0x40.
    r.first = (chip.unVECTOR + chip.unBootVector + kReservedMarkerBytes + kLinkLineBytes - 1) & ~(kLinkLineBytes - 1);
    r.last = chip.unCodeEndAddr;
    // The monitor's section (inclusive bounds) holds the emulator's own code while debugging.
    if (chip.unEADDR_ICE > chip.unSADDR_ICE && chip.unSADDR_ICE > r.first && chip.unSADDR_ICE <= r.last)
        r.last = chip.unSADDR_ICE - 1;
    return r;
}

// What a user of this tool chain does about code the emulator's areas refuse: link the program into
// the range ProgramLinkRange gives (fennic's CODE control).
std::string CodeRangeLinkHint(const DRIVER_RECORDS &ctx, const IC_INFO &chip) {
    const LINK_RANGE r = ProgramLinkRange(chip);
    return FormatChecked(ctx.folder.MessageTextOr("CodeRangeLinkHint", kCodeRangeLinkHintText), {r.first, r.last});
}

std::string VectorAreaRangeMessage(const DRIVER_RECORDS &ctx, const IC_INFO &chip) {
    const uint32_t first = chip.unVECTOR + chip.unBootVector, last = first + kReservedMarkerBytes - 1;
    // The fixed text carries the number 1 because the hint appended below continues with point 2.
    const std::string text = ctx.folder.setting.UseLanguageXml != 0
                                 ? ctx.MessageText("CodeRangeError")
                                 : "1.Code Range Error!! 0x%02X~0x%02X Can't Be Used!!";
    return FormatChecked(text, {first, last}) + CodeRangeLinkHint(ctx, chip);
}

void CBurnFileMaker::Bind(DRIVER_RECORDS *records) { records_ = records; }

void CBurnFileMaker::CheckHexFileAge(const std::string &hexFile) {
    struct stat st;
    // A missing file is passed over silently here; ConvertHexToBin tests for it right after this
    // call and reports it.
    if (::stat(platform::ResolveCaseBlind(hexFile).c_str(), &st) != 0) return;
    std::time_t fileTime = st.st_mtime;
    std::tm local{};
    localtime_r(&fileTime, &local);
    char date[64];
    std::snprintf(date, sizeof date, "%d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string expired = FormatChecked(records_->MessageText("HexFileExpired"), {hexFile + "\n" + date});
    // A file 180 seconds old passes and one of 181 is reported, provided hexAgeCheck is on. It is
    // a notice and does not stop the run.
    if (std::time(nullptr) - fileTime >= kHexExpirySeconds && records_->work.hexAgeCheck)
        records_->services.ReportDriverMessage(expired);
    compileDateLine = FormatChecked(records_->MessageText("CompileDate"), {std::string(date)});
}

int CBurnFileMaker::ReadHexFile(std::vector<uint8_t> &image, const std::string &hexFile, const std::string &binFile,
                                uint32_t multiplier, uint32_t &size) {
    // Uses the member `blank`, so ConvertHexToBin has to set that before calling.
    image.assign(kBurnImageBytes, blank);
    std::vector<HexRecord> records;
    std::string error;
    if (!ReadIntelHexFile(hexFile, records, error)) {
        records_->services.ReportDriverMessage(error);
        return 1;
    }
    uint32_t highest = 0;
    for (const HexRecord &r : records) {
        if (r.type != HEX_DATA) continue;
        for (size_t i = 0; i < r.data.size(); ++i) {
            uint32_t a = (r.address + static_cast<uint32_t>(i)) * multiplier;
            // Bytes beyond the 128 KB image are dropped and do not raise `highest`. Where records
            // overlap, the later one wins.
            if (a >= kBurnImageBytes) continue;
            image[a] = r.data[i];
            // One past the last byte written: a single byte at 0x1FF gives a size of 0x200, and a
            // file without data records gives 0.
            highest = std::max(highest, a + 1);
        }
    }
    // The binary copy is an output the user keeps: one that cannot be written fails the run.
    std::string reason;
    if (!WriteWholeFile(binFile, std::string(image.begin(), image.begin() + highest), &reason)) {
        records_->services.ReportDriverMessage(records_->folder.FileNotWrittenText(binFile, reason));
        return 1;
    }
    size = highest;
    return 0;
}

bool CBurnFileMaker::ConvertHexToBin(IC_INFO &chip, std::vector<uint8_t> &image, const std::string &projectBase,
                                     unsigned flags) {
    codeSize = 0;
    blank = chip.BlankByte();
    image.assign(kBurnImageBytes, blank);
    // These members are set before the blank-image return because the later steps of the run need
    // the vector address even without a program.
    vectorAddress = chip.unVECTOR + chip.unBootVector;
    ispVector = chip.unISPVECTOR;
    monitorStart = chip.unSADDR_ICE;
    monitorEnd = chip.unEADDR_ICE;
    if (flags & kBurnBlankImage) return true;

    if (useContextImage) {
        const std::vector<uint8_t> &ctx = records_->codeImage.data;
        // Limited by the source, the flash and the image, whichever is smallest; the rest of the
        // image stays blank.
        std::copy(ctx.begin(),
                  ctx.begin() + static_cast<long>(std::min<size_t>({ctx.size(), chip.unFlashSize, image.size()})),
                  image.begin());
        codeSize = records_->codeImage.codeEnd;
    } else {
        const std::string hexFile = projectBase + ".hex";
        CheckHexFileAge(hexFile);
        if (!platform::PathExists(platform::ResolveCaseBlind(hexFile))) {
            records_->services.ReportDriverMessage(FormatChecked(records_->MessageText("DownloadMissHex"), {hexFile}));
            return false;
        }
        if (ReadHexFile(image, hexFile, projectBase + "_bin.bin", 1, codeSize) != 0) return false;
    }
    // Code that fills the flash exactly is accepted: with 0x4000 bytes of flash, 0x4000 passes and
    // 0x4001 fails.
    if (codeSize > chip.unFlashSize) {
        char line[120];
        std::snprintf(line, sizeof line, "Code size over range : Chip size = 0x%X ; Code size = 0x%X; \n",
                      chip.unFlashSize, codeSize);
        records_->sink.IdeText(line);
        records_->services.ReportDriverMessage(
            FormatChecked(records_->MessageText("CodeSizeOverRange"), {chip.unFlashSize, codeSize}));
        return false;
    }
    const std::string monitor = platform::ResolveCaseBlind(records_->folder.MonitorFilePath(chip));
    // Read whole, up to the program buffer's size: no monitor is larger.
    std::string bytes, reason;
    // The bytes read are not used further. The read proves that the monitor file is there and
    // readable, and a failure ends the conversion.
    if (!platform::ReadWholeFileUpTo(monitor, kProgramBufferBytes, bytes, reason)) {
        const bool opened = reason != platform::kNotOpened;
        records_->services.ReportDriverMessage(opened ? "Fail to read file" : "Fail to open file(.bin)");
        records_->services.ReportDriverMessage(opened ? monitor + " " + reason : monitor);
        return false;
    }
    // Handed to the driver's records once the checks have passed, so a failed conversion leaves
    // the previous values there.
    MONITOR_VECTORS &v = records_->work.monitorVectors;
    v.vectorAddress = vectorAddress;
    v.ispVector = ispVector;
    v.monitorStart = monitorStart;
    v.monitorEnd = monitorEnd;
    return true;
}
