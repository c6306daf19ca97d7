// The target session and the download road: open the board and allocate the target buffers,
// make the burn file, erase, program and verify (from the host's segments or from the code image),
// the final configuration write, and the end of the session.
#include <algorithm>
#include <chrono>
#include <thread>

#include "chipdb/text_format.h"
#include "context/jorv_info.h"
#include "emulink/driver_router.h"

namespace {

constexpr int kVerifyTries = 4; // a segment that mismatches four times fails
constexpr uint32_t kAddressMask = 0xFFFFFF;
constexpr int kEraseHalfway = 50;
constexpr int kProgramCrcStep = 20; // the percentage after the address checks of the CRC way
// A download without a connected board: none was found, or another host holds it (the notice of
// the board's opening names which).
constexpr const char *kNoBoardText = "No target board: none was found or another program uses it. Connect it and "
                                     "start the download again.";
// A download with the board connected but no target session: its start failed (the board, the LCD
// editor, a chip setting; its own messages said why) or the session has ended.
constexpr const char *kNoSessionText = "No debugging session: its start failed or it has ended (the messages before "
                                       "say why). Start debugging again, then download.";

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Failures that have no address of their own (or whose address is 0) still fail.
int FailureAt(uint32_t address) { return address != 0 ? static_cast<int>(address) : kTargetFailed; }

// The share of `done` bytes in `total`, 100 when there is nothing to count.
int Percent(uint64_t done, uint64_t total) {
    return total == 0 ? 100 : static_cast<int>(std::min<uint64_t>(done * 100 / total, 100));
}

} // namespace

int CJorvInfo::InitTarget() {
    if (host_.initFailed) return kTargetFailed;
    IC_INFO &chip = *selection_.chip;
    const bool crcActive = folder_.setting.OnChipCRC16 && selection_.switches.onChipCrc16;
    if (!work_.toolMode) {
        chip.ParseBootVector();
        const bool boot = chip.BootAreaSelected();
        if (crcActive && ((!boot && chip.unEnableDebug == 0) || (boot && chip.unBootEnableDebug == 0))) {
            ShowMessage(MessageText("OnChipCRC16_NoDebug"));
            return kTargetFailed;
        }
    }
    sharedState_.SetState(work_.toolMode ? QUELLIN_WRITER_OR_TOOL : QUELLIN_IDE_DEBUGGING);
    work_.targetReady = false;
    work_.romBuf.assign(kTargetBufferBytes, 0);
    work_.codeShadow.assign(kTargetBufferBytes, 0);
    if (!ConnectBoard()) {
        reporter_.Print("Initial target failed ! Please recheck target board. \n");
        if (router_) router_->SetMode(eNoMode);
        return kTargetFailed;
    }
    work_.nmiBuf.assign(kTargetBufferBytes, 0);
    work_.readBackBuf.assign(kTargetBufferBytes, 0);
    return kTargetDone;
}

bool CJorvInfo::ConnectBoard() {
    if (router_ && router_->API_JV4410_Init(!reopenBoard_) == 0) return true;
    // Without a way to open the links again, a missing router means they could not be opened at
    // the binding, whose notice said why.
    if (!reopenBoard_) return false;
    BindDriver(reopenBoard_());
    return router_ && router_->API_JV4410_Init(true) == 0;
}

bool CJorvInfo::PrepareImage() {
    IC_INFO &chip = *selection_.chip;
    bool ok = flashCtrl_.LoadHexAndNMI2K(project_.m_strMakeFromPath);
    if (ok) {
        const std::string burnFile = folder_.customization.enabled && folder_.customization.jorvNameChange
                                         ? project_.m_strMakeFromPath + folder_.customization.jorvExtension
                                         : project_.m_strMakeFromPath + ".jorv";
        IC_INFO *record = selection_.chip;
        if (work_.chipChanged) {
            std::copy(std::begin(chip.byCfg), std::end(chip.byCfg), std::begin(selection_.own.byCfg));
            record = &selection_.own;
        }
        work_.makeResult = burnFileMaker_.MakeBurnFile(*record, burnFile, project_.m_strMakeFromPath, 0);
        ok = work_.makeResult == kBurnMade;
    }
    if (!ok) {
        reporter_.StopProgress();
        StopTarget();
        reporter_.Notify(RQ36_MSG_CONNECTION_LOST, 1, true);
        return false;
    }
    if (!work_.toolMode && folder_.setting.OnChipCRC16 && selection_.switches.onChipCrc16 &&
        (chip.unEnableDebug == 1 || chip.unBootEnableDebug == 1))
        flashCtrl_.WriteOnChipCrc(burnFileMaker_);
    return true;
}

int CJorvInfo::InitDevFlash() {
    CDriverLog &log = logs_[kMainLog];
    log.Write("int CJorvInfo::InitDevFlash (void)\n");
    if (host_.ideLink.downloadText) *host_.ideLink.downloadText = 1;
    uint32_t &flags = OptionFlags();
    flags &= ~RQ36_OPT_ERASE;
    if (project_.settings.FORCE_ERASE) flags |= RQ36_OPT_ERASE;
    if (HasHostCallback() && !(flags & RQ36_OPT_ERASE)) return kTargetDone;
    if (!router_) {
        reporter_.Error(kNoBoardText);
        return kTargetFailed;
    }
    reporter_.StartProgress("Flash Erase...");
    reporter_.SetProgress(0);
    if (flashCtrl_.EraseFlash() != 0) {
        log.Write("Flash Erase failed.\n");
        reporter_.Error("Flash Erase failed.");
        if (log.IsEnabled()) flashCtrl_.LogSystemConfig(false);
        return kTargetFailed;
    }
    reporter_.SetProgress(kEraseHalfway);
    if (!flashCtrl_.WriteNMIsection(true)) {
        reporter_.StopProgress();
        return kTargetFailed;
    }
    SendIdeText("Flash Erase Done.\n");
    reporter_.SetProgress(100);
    reporter_.StopProgress();
    if (log.IsEnabled()) {
        log.Write("After Flash Erase");
        flashCtrl_.ReadRom();
        flashCtrl_.LogSystemConfig(false);
    }
    log.Write("int CJorvInfo::InitDevFlash (void) Exit\n");
    return kTargetDone;
}

// The host's first segment (null `current`) or the one after `current`; null when the host has no
// callback or gives no record.
static const RQ36Segment *RequestSegment(const IDE_LINK &link, const RQ36Segment *current) {
    RQ36HostCallback callback = link.Callback();
    if (!callback) return nullptr;
    return reinterpret_cast<const RQ36Segment *>(callback(RQ36_CB_SEGMENT, const_cast<RQ36Segment *>(current)));
}

namespace {

// The download's programming and verification, one of three ways: the code image's ranges, the
// on-chip CRC16 image, or the host's segments. Results: 0 done, else the failure value.
class DownloadRun {
  public:
    explicit DownloadRun(CJorvInfo &ctx)
        : ctx_(ctx), chip_(*ctx.Selection().chip), flash_(ctx.FlashCtrl()), log_(ctx.Log(kMainLog)),
          crcActive_(ctx.Folder().setting.OnChipCRC16 && ctx.Selection().switches.onChipCrc16) {}

    int Program();
    int Verify();
    int FinalConfig(bool program);

  private:
    enum class Way { Image, Crc, Segments };
    Way TheWay() const {
        if (ctx_.Work().wholeImageDownload) return Way::Image;
        return crcActive_ && !ctx_.Work().eraseRomBeforeDownload ? Way::Crc : Way::Segments;
    }
    uint32_t CrcImageLength() const {
        const uint32_t iap = ctx_.BurnFileMaker().iapSize;
        const uint32_t user = chip_.unUSER_FLASH_SIZE ? chip_.unUSER_FLASH_SIZE : chip_.unFlashSize;
        return iap < 1 ? chip_.unCodeEndAddr + 1 : user - iap;
    }
    int WriteFailed(uint32_t failing) {
        ctx_.Reporter().Error(FormatChecked("Flash Write Failed at %04X", {failing}));
        return kTargetFailed;
    }
    int VerifyFailed(uint32_t at, bool withAddress) {
        ctx_.Reporter().Error(
            withAddress ? FormatChecked("Flash Verify Failed!! Please download again!! ***(Addr:0x%04X)", {at})
                        : std::string("Flash Verify Failed!! Please download again!! ***"));
        ctx_.ShowMessage(ctx_.MessageText("SystemConfigVerifyFailed"));
        return FailureAt(at);
    }
    bool ReadBack();

    CJorvInfo &ctx_;
    IC_INFO &chip_;
    CFlashCtrl &flash_;
    CDriverLog &log_;
    const bool crcActive_;
    uint64_t bytes_ = 0;
    std::vector<uint8_t> readBack_;
    bool retried_ = false;
};

int DownloadRun::Program() {
    const RQ36Segment *seg = RequestSegment(ctx_.Host().ideLink, nullptr);
    bytes_ = 0;
    if (ctx_.Project().settings.SHOWMSGBOX_BEFOREDOWNLOAD) ctx_.ShowMessage("Downloading");
    if (ctx_.Host().m_bToolHost && !crcActive_) ctx_.Work().wholeImageDownload = true;
    CCodeImage &image = ctx_.CodeImage();
    uint32_t failing = 0;
    const Way way = TheWay();
    if (way == Way::Image) {
        const uint32_t unit = chip_.bWriteWord ? chip_.unWriteWordSize : 1;
        for (const AddressRange &r : image.ranges) {
            int rc;
            if (unit >= kWordUnitAligned) {
                const uint32_t lead = r.start % unit, rest = (r.length + lead) % unit;
                rc = flash_.WriteToFlash(r.start, lead, image.data.data(), r.length, rest ? unit - rest : 0, failing,
                                         kWriteCheckAndProgram);
            } else {
                rc =
                    flash_.WriteToFlash(r.start, image.data.data() + r.start, r.length, failing, kWriteCheckAndProgram);
            }
            if (rc != 0) return WriteFailed(failing);
            bytes_ += r.length;
            ctx_.Reporter().SetProgress(Percent(bytes_ + 1, image.recordByteTotal));
        }
    } else {
        // The host must answer with records; none at all fails without touching anything.
        if (!seg) return WriteFailed(0);
        const int mode = way == Way::Crc ? kWriteCheck : kWriteCheckAndProgram;
        for (; seg && seg->count != 0; seg = RequestSegment(ctx_.Host().ideLink, seg)) {
            if (flash_.WriteToFlash(seg->start, seg->bytes, seg->count, failing, mode) != 0)
                return WriteFailed(failing);
            if (way == Way::Segments) {
                bytes_ += seg->count;
                ctx_.Reporter().SetProgress(Percent(bytes_, seg->total));
            }
        }
        if (!seg) return WriteFailed(0);
        if (way == Way::Crc) {
            ctx_.Reporter().SetProgress(kProgramCrcStep);
            const uint32_t length = std::min<uint32_t>(CrcImageLength(), static_cast<uint32_t>(image.data.size()));
            if (flash_.WriteToFlash(0, image.data.data(), length, failing, kWriteProgram) != 0)
                return WriteFailed(failing);
            bytes_ = chip_.unCodeEndAddr + 1;
        }
        if (crcActive_ && chip_.bHasCrc16Addr) flash_.WriteOnChipCrc(ctx_.BurnFileMaker());
    }
    ctx_.Reporter().SetProgress(100);
    ctx_.SendIdeText(FormatChecked("Flash Write Done: %d bytes programmed.\n", {static_cast<int64_t>(bytes_)}));
    ctx_.Reporter().StopProgress();
    return kTargetDone;
}

// The whole flash into the read-back buffer, blank bytes first.
bool DownloadRun::ReadBack() {
    const uint8_t blank = TheWay() == Way::Image ? 0 : chip_.BlankByte();
    readBack_.assign(static_cast<size_t>(chip_.unFlashSize) + chip_.unINFO_SIZE, 0);
    std::fill(readBack_.begin(), readBack_.begin() + chip_.unFlashSize, blank);
    return ctx_.Router()->API_ICE_ReadCodeAnyLen(readBack_.data(), 0, chip_.unFlashSize, chip_.unICROM_TYPE,
                                                 kAreaMain) != 0;
}

int DownloadRun::Verify() {
    ctx_.Reporter().StartProgress("Prepare to verify...");
    ctx_.Reporter().SetProgress(50);
    const RQ36Segment *seg = RequestSegment(ctx_.Host().ideLink, nullptr);
    bytes_ = 0;
    ctx_.FlowControl().ApplyStep("Verify_FlashRom");
    const Way way = TheWay();
    const bool whole = ReadBack();
    ctx_.Reporter().SetProgress(100);
    ctx_.Reporter().StartProgress("Verifying...");
    CCodeImage &image = ctx_.CodeImage();
    uint32_t failing = 0;
    if (way == Way::Image) {
        for (const AddressRange &r : image.ranges) {
            if (!whole || r.start + r.length > readBack_.size() ||
                flash_.VerifyRegion(r.start, readBack_.data() + r.start, r.length, failing, image.data.data()) != 0)
                return VerifyFailed(r.start, false);
            bytes_ += r.length;
            ctx_.Reporter().SetProgress(Percent(bytes_ + 1, image.recordByteTotal));
        }
    } else if (!seg) {
        return VerifyFailed(0, false);
    } else if (way == Way::Crc) {
        const uint32_t length = std::min<uint32_t>(CrcImageLength(), static_cast<uint32_t>(image.data.size()));
        if (!whole || length > readBack_.size() ||
            !std::equal(image.data.begin(), image.data.begin() + length, readBack_.begin()))
            return VerifyFailed(seg->start & kAddressMask, false);
        bytes_ = chip_.unCodeEndAddr + 1;
    } else {
        for (; seg && seg->count != 0; seg = RequestSegment(ctx_.Host().ideLink, seg)) {
            const uint32_t start = seg->start & kAddressMask;
            int tries = 0;
            while (flash_.VerifyFlash(start, seg->bytes, seg->count, failing) != 0) {
                if (++tries == kVerifyTries) return VerifyFailed(start, true);
                log_.Printf("Verify Retry %d\n", tries - 1);
                retried_ = true;
            }
            bytes_ += seg->count;
            ctx_.Reporter().SetProgress(Percent(bytes_, seg->total));
        }
        if (!seg) return VerifyFailed(0, false);
    }
    // The bytes written beside the image (the emulator's marker, the on-chip CRC16 bytes) too.
    if (flash_.VerifyTrackedWrites(failing) != 0) return VerifyFailed(failing, true);
    return kTargetDone;
}

int DownloadRun::FinalConfig(bool program) {
    CJvDriverRouter &driver = *ctx_.Router();
    driver.SetMode(eIceMode);
    ctx_.FlowControl().ApplyStep("Write_ReadSystemConfig");
    driver.EnableWriteSystemConfig2Byte(true);
    log_.Write("Verify System config : the 4th time \n");
    if (retried_) ReadBack();
    const uint32_t count = chip_.unOptByteCount;
    if (count == 0 || count > kConfigByteCount || chip_.unOPT_SADDR + count > readBack_.size()) {
        ctx_.ShowMessage(FormatChecked("File error,please check the following files:\n%s\n",
                                       {ctx_.OptionFilePath(ctx_.Selection().name)}));
        driver.EnableWriteSystemConfig2Byte(false);
        return FailureAt(chip_.unOPT_SADDR);
    }
    const uint8_t *read = readBack_.data() + chip_.unOPT_SADDR;
    Notices notices;
    ctx_.Work().wdtReadBack = chip_.IsWdtEnabled(read, notices);
    ctx_.ShowNotices(notices);
    // The calibration bits come from the chip's bytes read before the erase: a read-back taken
    // after the writes would carry a bit the board lost into the word that is checked against it.
    uint8_t built[kConfigByteCount] = {};
    const bool builtOk = flash_.BuildFinalConfig(built, count);
    driver.EnableWriteSystemConfig2Byte(false);
    if (!builtOk) return FailureAt(chip_.unOPT_SADDR);
    if (!program) return kTargetDone;

    // A changed watchdog state needs both bytes written.
    const bool twoByte = flash_.ConfigWrittenWhole() || ctx_.Selection().switches.wdtEnabled != ctx_.Work().wdtReadBack;
    if (!flash_.WriteFinalConfig(built, count, twoByte)) {
        ctx_.ShowMessage(ctx_.MessageText("FIRCMaybeChanged"));
        Pause(kFinalWritePauseMs);
        return FailureAt(chip_.unOPT_SADDR);
    }
    ctx_.Reporter().SetProgress(100);
    ctx_.SendIdeText(FormatChecked("Flash Verify Done: %d bytes verified.\n", {static_cast<int64_t>(bytes_)}));
    if (crcActive_) ctx_.SendIdeText(FormatChecked("CRC16 checksum: 0x%04X.\n", {ctx_.BurnFileMaker().onChipCrc16}));
    ctx_.SendIdeText(FormatChecked("Code checksum: 0x%04X.\n", {ctx_.BurnFileMaker().imageChecksum}));
    return kTargetDone;
}

} // namespace

int CJorvInfo::FlashLoad() {
    CDriverLog &log = logs_[kMainLog];
    log.Write("int CJorvInfo::FlashLoad()\n");
    const uint32_t flags = OptionFlags();
    const bool program = !HasHostCallback() || (flags & RQ36_OPT_PROGRAM);
    int result = kTargetDone;
    DownloadRun run(*this);
    // The target's start connects the board and leaves the NMI buffer: without them no board
    // takes the program, whatever the image's state. Only a missing board is the board's fault.
    if (!router_ || work_.nmiBuf.empty()) {
        reporter_.Error(router_ ? kNoSessionText : kNoBoardText);
        result = kTargetFailed;
    } else if (!flashCtrl_.CheckDownloadOnlyWriter()) {
        result = kTargetFailed;
    } else {
        if (program) {
            reporter_.StartProgress("Loading...");
            if (log.IsEnabled()) flashCtrl_.LogSystemConfig(false);
            if (work_.makeResult != kBurnMade) {
                reporter_.Error(work_.makeResult == kBurnIapRangeError ? "IAP area error!"
                                : work_.makeResult == kBurnCrc16Error  ? "On Chip CRC16 error!"
                                                                       : "File convert error!");
                result = kTargetFailed;
            } else {
                result = run.Program();
            }
        }
        if (result == kTargetDone && (flags & RQ36_OPT_VERIFY)) {
            result = run.Verify();
            if (result == kTargetDone) result = run.FinalConfig(program);
        }
        if (result == kTargetDone && HasHostCallback() && host_.ideLink.downloadText &&
            *host_.ideLink.downloadText == 0)
            return kTargetDone;
        if (result == kTargetDone && !flashCtrl_.FinalReset()) result = kTargetFailed;
    }
    reporter_.StopProgress();
    StopTarget();
    if (host_.ideLink.downloadText) *host_.ideLink.downloadText = 0;
    log.Write("int CJorvInfo::FlashLoad() Exit\n");
    FlushProjectState();
    return result;
}

void CJorvInfo::StopTarget() {
    CDriverLog &log = logs_[kMainLog];
    if (log.IsEnabled()) log.Write("void CJorvInfo::StopTarget()\nbefore API_JV4410_StopTarget()\n");
    if (!work_.romBuf.empty() && router_) router_->API_JV4410_StopTarget();
    work_.FreeProgramBuffers();
    std::vector<uint8_t>().swap(work_.codeShadow);
    reporter_.StopProgress();
    // An open LCD editor learns that the target stopped and gets the project's LCD file again.
    if (lcdLink_.EditorOpen()) lcdLink_.NotifyLcdEditorStop();
    sharedState_.SetState(QUELLIN_STOPPED);
}

bool CJorvInfo::Download() {
    work_.wholeImageDownload = true;
    return InitTarget() == kTargetDone && PrepareImage() && InitDevFlash() == kTargetDone && FlashLoad() == kTargetDone;
}

bool CJorvInfo::ReadID(uint32_t &id, std::vector<uint8_t> &info) {
    if (InitTarget() != kTargetDone) return false;
    router_->SetMode(eIceMode);
    return flashCtrl_.ReadChipId(id, info);
}

bool CJorvInfo::WriteID(uint32_t id) {
    if (InitTarget() != kTargetDone) return false;
    router_->SetMode(eIceMode);
    return flashCtrl_.WriteChipId(id);
}
