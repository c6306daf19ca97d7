// CBurnFileMaker: the program's image from the project's HEX file (its age, size and the chip's
// monitor file) and the code-range hint; the steps of MakeBurnFile are in burn_pipeline.cpp.
#include "emulink/burn_maker.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "chipdb/file_utils.h"
#include "chipdb/ic_info.h"
#include "chipdb/text_format.h"
#include "emulink/burn_file.h"
#include "emulink/code_image.h"
#include "emulink/driver_records.h"
#include "emulink/intel_hex.h"
#include "paths.h"

// What a user of this tool chain does about code in the emulator's vector area: link the program
// from the first 16-byte line above it (fennic's CODE control) up to the chip's code end.
std::string CodeRangeLinkHint(const DRIVER_RECORDS &ctx, const IC_INFO &chip) {
    const uint32_t first =
        (chip.unVECTOR + chip.unBootVector + kReservedMarkerBytes + kLinkLineBytes - 1) & ~(kLinkLineBytes - 1);
    return FormatChecked(ctx.MessageText("CodeRangeLinkHint"), {first, chip.unCodeEndAddr});
}

std::string VectorAreaRangeMessage(const DRIVER_RECORDS &ctx, const IC_INFO &chip) {
    const uint32_t first = chip.unVECTOR + chip.unBootVector, last = first + kReservedMarkerBytes - 1;
    const std::string text = ctx.folder.setting.UseLanguageXml != 0
                                 ? ctx.MessageText("CodeRangeError")
                                 : "1.Code Range Error!! 0x%02X~0x%02X Can't Be Used!!\n\n2.Please Check "
                                   "Options->FENNIC Locate->Code Range";
    return FormatChecked(text, {first, last}) + CodeRangeLinkHint(ctx, chip);
}

void CBurnFileMaker::Bind(DRIVER_RECORDS *records) { records_ = records; }

void CBurnFileMaker::CheckHexFileAge(const std::string &hexFile) {
    struct stat st;
    if (::stat(platform::ResolveCaseBlind(hexFile).c_str(), &st) != 0) return;
    std::time_t fileTime = st.st_mtime;
    std::tm local{};
    localtime_r(&fileTime, &local);
    char date[64];
    std::snprintf(date, sizeof date, "%d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string expired = FormatChecked(records_->MessageText("HexFileExpired"), {hexFile + "\n" + date});
    if (std::time(nullptr) - fileTime >= kHexExpirySeconds && records_->work.hexAgeCheck)
        records_->services.ReportDriverMessage(expired);
    compileDateLine = FormatChecked(records_->MessageText("CompileDate"), {std::string(date)});
}

int CBurnFileMaker::ReadHexFile(std::vector<uint8_t> &image, const std::string &hexFile, const std::string &binFile,
                                uint32_t multiplier, uint32_t &size) {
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
            if (a >= kBurnImageBytes) continue;
            image[a] = r.data[i];
            highest = std::max(highest, a + 1);
        }
    }
    WriteWholeFile(binFile, std::string(image.begin(), image.begin() + highest));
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
        const std::vector<uint8_t> &ctx = records_->codeImage.data;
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
    std::ifstream in(monitor, std::ios::binary | std::ios::ate);
    if (!in) {
        records_->services.ReportDriverMessage("Fail to open file(.bin)");
        records_->services.ReportDriverMessage(monitor);
        return false;
    }
    std::streamsize length = in.tellg();
    in.seekg(0);
    std::vector<char> bytes(static_cast<size_t>(length > 0 ? length : 0));
    if (!in.read(bytes.data(), length)) {
        records_->services.ReportDriverMessage("Fail to read file");
        return false;
    }
    MONITOR_VECTORS &v = records_->work.monitorVectors;
    v.vectorAddress = vectorAddress;
    v.ispVector = ispVector;
    v.monitorStart = monitorStart;
    v.monitorEnd = monitorEnd;
    return true;
}
