/*
 * Drives a target chip through a USB or SCSI board for the probe's hardware commands. A chip
 * command builds a BoardSession, calls Open to load the driver folder and chip and wire the
 * transports to a router, then Connect to start the target, and ends with Disconnect. The driver
 * context reaches the board through the router bound to it, so nothing may touch the router until
 * Open has returned kProbeDone. The firmware commands stop at Open and need no running target, and
 * RawReports bypasses the session and writes straight to the transport. RunBoardCommand picks the
 * command and returns its result code, or -1 when none fits.
 */
#include "probe/probe_board.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "board_select.h"
#include "chipdb/file_utils.h"
#include "context/jorv_info.h"
#include "emulink/break_context.h"
#include "emulink/driver_router.h"
#include "emulink/jv_ice_usb.h"

namespace {

// Run counts its waiting in sleeps of kRunPollMs, so 10000 ms at 2 ms a step is 5000 polls. Time
// spent inside the board calls is not counted, so the real wait can be longer.
constexpr int kRunTimeoutMs = 10000;
constexpr int kRunPollMs = 2;
// Lies above the 24-bit range of a chip ID, so it can't be mistaken for one that was read.
constexpr uint32_t kNoChipIdRead = 0xFFFFFFFF;

// Counts the reports (HID) and commands (SCSI) that pass, for --stats.
class CountingHid : public platform::HidTransport {
  public:
    // Both references must outlive this wrapper and the collections it opens, since those keep
    // counting into the same variable.
    CountingHid(platform::HidTransport &inner, uint64_t &count) : inner_(inner), count_(count) {}
    std::vector<platform::HidCollectionInfo> Enumerate() override { return inner_.Enumerate(); }
    std::unique_ptr<platform::HidCollection> Open(const std::string &path) override {
        auto c = inner_.Open(path);
        // A failed open stays null, so the caller sees the same result as without the wrapper.
        return c ? std::make_unique<Collection>(std::move(c), count_) : nullptr;
    }
    int PauseAfterTransferMs() const override { return inner_.PauseAfterTransferMs(); }

  private:
    class Collection : public platform::HidCollection {
      public:
        Collection(std::unique_ptr<platform::HidCollection> inner, uint64_t &count)
            : inner_(std::move(inner)), count_(count) {}
        int WriteReport(const uint8_t *r, size_t n, int t) override {
            // Counted before the transfer, so one that fails or times out is included.
            ++count_;
            return inner_->WriteReport(r, n, t);
        }
        int ReadReport(uint8_t *r, size_t n, int t) override {
            ++count_;
            return inner_->ReadReport(r, n, t);
        }

      private:
        std::unique_ptr<platform::HidCollection> inner_;
        uint64_t &count_;
    };
    platform::HidTransport &inner_;
    uint64_t &count_;
};

// The SCSI twin of CountingHid: one Execute adds one to the count, whichever way its data goes.
class CountingScsi : public platform::ScsiTransport {
  public:
    CountingScsi(platform::ScsiTransport &inner, uint64_t &count) : inner_(inner), count_(count) {}
    std::vector<std::string> ListDevices() override { return inner_.ListDevices(); }
    std::unique_ptr<platform::ScsiDevice> Open(const std::string &name) override {
        auto d = inner_.Open(name);
        return d ? std::make_unique<Device>(std::move(d), count_) : nullptr;
    }

  private:
    class Device : public platform::ScsiDevice {
      public:
        Device(std::unique_ptr<platform::ScsiDevice> inner, uint64_t &count)
            : inner_(std::move(inner)), count_(count) {}
        bool Execute(const uint8_t cdb[platform::kScsiCdbBytes], platform::ScsiDataDirection d, uint8_t *data, size_t n,
                     int t) override {
            ++count_;
            return inner_->Execute(cdb, d, data, n, t);
        }

      private:
        std::unique_ptr<platform::ScsiDevice> inner_;
        uint64_t &count_;
    };
    platform::ScsiTransport &inner_;
    uint64_t &count_;
};

// A driver context with the board transports and the router.
struct BoardSession {
    // Order matters here: ctx is built on global and sink, and the router on the two counting
    // wrappers, which refer to transports and reports. Members are destroyed in reverse, so each
    // user goes before what it refers to.
    StderrSink sink;
    IC_INFO global;
    CJorvInfo ctx;
    platform::BoardTransports transports;
    uint64_t reports = 0;
    std::unique_ptr<CountingHid> hid;
    std::unique_ptr<CountingScsi> scsi;
    std::unique_ptr<CJvDriverRouter> router;

    explicit BoardSession(const ProbeOptions &o) : sink(o.answerYes), ctx(global, sink) {
        ctx.Project().settings = o.project;
    }
    // The router is declared after ctx and so is destroyed first. Unbinding it here keeps ctx from
    // holding a dangling driver while its own destructor runs.
    ~BoardSession() { ctx.BindDriver(nullptr); }
};

// Prints the text and gives back kProbeFailed, so that a caller can report and leave in one return
// statement.
int Fail(const std::string &text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return kProbeFailed;
}

// Loads the driver folder (and the chip when `chip` is not empty) and opens the board transports.
int Open(BoardSession &s, const ProbeOptions &o, const std::string &chip, bool toolMode) {
    // A failure leaves the router null, which is why callers return at once on anything but
    // kProbeDone.
    const int rc = LoadProbeChip(s.ctx, o, chip);
    if (rc != kProbeDone) return rc;
    std::string error;
    if (!platform::OpenBoardTransports(std::getenv(platform::kBoardVariable), s.transports, error)) return Fail(error);
    // Both wrappers share one counter, so the total covers whichever kind of board is in use.
    s.hid = std::make_unique<CountingHid>(*s.transports.hid, s.reports);
    s.scsi = std::make_unique<CountingScsi>(*s.transports.scsi, s.reports);
    s.router = std::make_unique<CJvDriverRouter>(*s.hid, *s.scsi);
    // The context's flash and flow helpers work through the bound driver, so this has to come
    // before any of them is used.
    s.ctx.BindDriver(s.router.get());
    s.ctx.Work().toolMode = toolMode;
    return kProbeDone;
}

// Opens the board and the program buffers.
int Connect(BoardSession &s) {
    // The buffers are allocated before the target starts. Disconnect frees them, so it belongs on
    // every path that follows a successful Connect.
    s.ctx.Work().AllocateProgramBuffers();
    if (s.router->API_JV4410_Init(true) != 0) return Fail("Initial target failed ! Please recheck target board. ");
    return kProbeDone;
}

// Undoes Connect: the target is stopped first, then the program buffers are freed. Commands call
// it before printing their final result, on success and on failure alike.
void Disconnect(BoardSession &s) {
    s.router->API_JV4410_StopTarget();
    s.ctx.Work().FreeProgramBuffers();
}

// Base 0 lets the prefix choose the radix: "16", "0x10" and "020" all give 16. Text after the
// digits is refused, and value keeps its old content when the result is false.
bool ParseNumber(const std::string &text, uint32_t &value) {
    char *end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    // strtoul accepts an empty string as 0 with end at the terminator, so emptiness needs its own
    // test.
    if (text.empty() || *end != '\0' || v > 0xFFFFFFFFul) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

int ReadId(const ProbeOptions &o, const std::string &chip) {
    BoardSession s(o);
    int rc = Open(s, o, chip, true);
    if (rc == kProbeDone) rc = Connect(s);
    if (rc != kProbeDone) return rc;
    // Setting the marker first shows afterwards whether CheckChipId got as far as reading an ID.
    // The ID is printed even when it belongs to another chip.
    s.router->lastChipId = kNoChipIdRead;
    bool matched = s.ctx.FlashCtrl().CheckChipId();
    if (s.router->lastChipId != kNoChipIdRead) std::printf("id=0x%06X\n", s.router->lastChipId);
    if (!matched) {
        const std::string &named = s.ctx.FlashCtrl().connectedChip;
        std::printf("connected=%s\n", named.empty() ? "none" : named.c_str());
    }
    Disconnect(s);
    return matched ? kProbeDone : kProbeFailed;
}

// The erase section: the flash written with zeros and read back, then the configuration bytes.
bool EraseSection(BoardSession &s) {
    // EraseFlash reports success as 0, while WriteNMIsection returns true for it.
    if (s.ctx.FlashCtrl().EraseFlash() != 0) {
        std::fprintf(stderr, "Flash Erase failed.\n");
        return false;
    }
    return s.ctx.FlashCtrl().WriteNMIsection(true);
}

int Erase(const ProbeOptions &o, const std::string &chip) {
    BoardSession s(o);
    int rc = Open(s, o, chip, true);
    if (rc == kProbeDone) rc = Connect(s);
    if (rc != kProbeDone) return rc;
    IC_INFO &c = *s.ctx.Selection().chip;
    // The image buffer must exist before LoadNMI2K, which is handed a pointer into it. The chip's
    // own allocation size is used unless it is 0, in which case the flash size takes its place.
    s.ctx.CodeImage().Allocate(c.unAllocateEVMemorySize ? c.unAllocateEVMemorySize : c.unFlashSize);
    // The chain stops at the first failure, so nothing is erased when LoadNMI2K fails.
    bool ok = s.ctx.FlashCtrl().LoadNMI2K("", s.ctx.CodeImage().data.data(), false) && EraseSection(s);
    Disconnect(s);
    return ok ? kProbeDone : kProbeFailed;
}

// The configuration word at the end of a download: built from the chip's options and the chip's own
// bytes read before the erase, written and read back (CFlashCtrl::WriteFinalConfig).
bool FinalConfigWrite(BoardSession &s) {
    IC_INFO &c = *s.ctx.Selection().chip;
    CJvDriverRouter &d = *s.router;
    // Limited to the size of the array below, whatever the chip record says. A chip with no option
    // bytes has nothing to write and counts as a success.
    const uint32_t count = std::min<uint32_t>(c.unOptByteCount, kConfigByteCount);
    if (count == 0) return true;
    d.SetMode(eIceMode);
    s.ctx.FlowControl().ApplyStep("Write_ReadSystemConfig");
    d.EnableWriteSystemConfig2Byte(true);
    uint8_t built[kConfigByteCount] = {};
    // The result is kept rather than returned at once, so the two-byte mode is switched off again
    // even when the build fails.
    const bool builtOk = s.ctx.FlashCtrl().BuildFinalConfig(built, count);
    d.EnableWriteSystemConfig2Byte(false);
    return builtOk && s.ctx.FlashCtrl().WriteFinalConfig(built, count, s.ctx.FlashCtrl().ConfigWrittenWhole());
}

int Download(const ProbeOptions &o, const std::vector<std::string> &a) {
    // The two accepted forms are "download chip file" with 3 arguments and the same with "--stats"
    // with 4.
    if (a.size() < 3 || a.size() > 4 || (a.size() == 4 && a[3] != "--stats")) return kProbeBadInput;
    const bool stats = a.size() == 4;
    BoardSession s(o);
    int rc = Open(s, o, a[1], true);
    // The file is parsed before Connect, so a malformed one ends the command while the target is
    // still untouched.
    if (rc == kProbeDone) rc = CheckHexInput(a[2]);
    if (rc != kProbeDone) return rc;
    // The measured time includes starting and stopping the target but not loading the driver
    // folder or checking the file.
    const auto started = std::chrono::steady_clock::now();
    rc = Connect(s);
    if (rc != kProbeDone) return rc;
    CFlashCtrl &flash = s.ctx.FlashCtrl();
    IC_INFO &c = *s.ctx.Selection().chip;
    CCodeImage &image = s.ctx.CodeImage();
    uint64_t minimum = 0, bytes = 0;
    // Two reports for each data unit begun, with the division rounded up: 0 bytes cost 0 reports,
    // 1 byte costs 2, and kDataUnitBytes + 1 bytes cost 4. The sum is the lower bound that --stats
    // prints beside the real count.
    auto reportsFor = [](uint64_t n) { return 2 * ((n + kDataUnitBytes - 1) / kDataUnitBytes); };
    // Both loads come before the erase, because the final configuration needs the chip's own bytes
    // as they were.
    bool ok = flash.LoadBurnImage(a[2], true) && flash.LoadNMI2K(a[2], image.data.data(), false);
    if (ok && s.ctx.Work().eraseRomBeforeDownload) {
        ok = EraseSection(s);
        // unCodeEndAddr is the last address, not a size: 0x3FFF stands for 0x4000 bytes.
        minimum += reportsFor(c.unCodeEndAddr + 1);
    }
    ok = ok && flash.CheckDownloadOnlyWriter();
    for (const AddressRange &r : image.ranges) {
        if (!ok) break;
        uint32_t failing = 0;
        // A range is written from the same offset in the image as its address on the chip, so
        // image.data is indexed by flash address.
        if (flash.WriteToFlash(r.start, image.data.data() + r.start, r.length, failing, kWriteCheckAndProgram) != 0) {
            std::fprintf(stderr, "Flash Write Failed at %04X\n", failing);
            ok = false;
        }
        minimum += reportsFor(r.length);
        bytes += r.length;
    }
    // Verification starts after all ranges are written, so damage done to an early range by a
    // later write is found too.
    if (ok) s.ctx.FlowControl().ApplyStep("Verify_FlashRom");
    bool verified = ok;
    uint32_t failing = 0;
    for (const AddressRange &r : image.ranges) {
        if (!verified) break;
        std::vector<uint8_t> back(r.length, 0);
        failing = 0;
        verified = s.router->API_ICE_ReadCodeAnyLen(back.data(), r.start, r.length, c.unICROM_TYPE, kAreaMain) &&
                   flash.VerifyRegion(r.start, back.data(), r.length, failing, image.data.data()) == 0;
    }
    // The emulator's marker the range writes left beside the image, too.
    if (verified) verified = flash.VerifyTrackedWrites(failing) == 0;
    if (ok && !verified) {
        std::fprintf(stderr, "Flash Verify Failed!! Please download again!! ***\n");
        std::printf("failed at 0x%X\n", failing);
        ok = false;
    }
    // Comes after the verification, so a download that did not read back correctly never gets its
    // configuration word.
    if (ok && !FinalConfigWrite(s)) {
        s.ctx.ShowMessage(s.ctx.MessageText("FIRCMaybeChanged"));
        ok = false;
    }
    if (ok && !flash.FinalReset()) ok = false;
    Disconnect(s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (ok) std::printf("Flash Write Done: %llu bytes programmed.\n", static_cast<unsigned long long>(bytes));
    // Printed for failed downloads as well. The report count was started in Open and so includes
    // the traffic of Connect and Disconnect.
    if (stats)
        std::printf("reports=%llu minimum=%llu bytes=%llu seconds=%.3f\n", static_cast<unsigned long long>(s.reports),
                    static_cast<unsigned long long>(minimum), static_cast<unsigned long long>(bytes), seconds);
    return ok ? kProbeDone : kProbeFailed;
}

int Verify(const ProbeOptions &o, const std::string &chip, const std::string &file) {
    BoardSession s(o);
    int rc = Open(s, o, chip, true);
    if (rc == kProbeDone) rc = CheckHexInput(file);
    if (rc == kProbeDone) rc = Connect(s);
    if (rc != kProbeDone) return rc;
    CFlashCtrl &flash = s.ctx.FlashCtrl();
    IC_INFO &c = *s.ctx.Selection().chip;
    CCodeImage &image = s.ctx.CodeImage();
    // The image is loaded before the ID check, and both must succeed before any flash is compared.
    bool ok = flash.LoadBurnImage(file, true) && flash.CheckChipId();
    s.router->SetMode(eIceMode);
    if (ok) s.ctx.FlowControl().ApplyStep("Verify_FlashRom");
    for (const AddressRange &r : image.ranges) {
        if (!ok) break;
        std::vector<uint8_t> back(r.length, 0);
        // Starting at the range's first address gives a read that fails outright a place to
        // report, since VerifyRegion does not run then.
        uint32_t failing = r.start;
        if (!s.router->API_ICE_ReadCodeAnyLen(back.data(), r.start, r.length, c.unICROM_TYPE, kAreaMain) ||
            flash.VerifyRegion(r.start, back.data(), r.length, failing, image.data.data()) != 0) {
            std::printf("failed at 0x%X\n", failing);
            ok = false;
        }
    }
    Disconnect(s);
    if (ok) std::printf("verified\n");
    return ok ? kProbeDone : kProbeFailed;
}

int Read(const ProbeOptions &o, const std::vector<std::string> &a) {
    std::string out;
    uint32_t area = kAreaMain;
    // Options come in name and value pairs from the third argument on, in any order; a repeated
    // one replaces the earlier value.
    for (size_t i = 2; i + 1 < a.size(); i += 2) {
        if (a[i] == "--out")
            out = a[i + 1];
        else if (a[i] != "--area" || !ParseNumber(a[i + 1], area) || area > kAreaSecond)
            return kProbeBadInput;
    }
    // A whole number of pairs after the command and chip makes the count even, as in "read chip
    // --out file" with 4. An odd count means an option without its value, which the loop skipped.
    if (out.empty() || a.size() % 2 != 0) return kProbeBadInput;
    BoardSession s(o);
    int rc = Open(s, o, a[1], true);
    if (rc == kProbeDone) rc = Connect(s);
    if (rc != kProbeDone) return rc;
    IC_INFO &c = *s.ctx.Selection().chip;
    // The buffer's size is also the length of the read below, so it has to match the chosen area:
    // the whole flash for the main one, unINFO_SIZE for the other.
    std::vector<uint8_t> bytes(area == kAreaMain ? c.unFlashSize : c.unINFO_SIZE, 0);
    s.router->SetMode(eIceMode);
    s.ctx.FlowControl().ApplyStep("Test_ReadRom");
    bool ok = s.router->API_ICE_ReadCodeAnyLen(bytes.data(), 0, bytes.size(), c.unICROM_TYPE, static_cast<int>(area));
    // The target is released before the file is written, so a disk error can't leave it running.
    Disconnect(s);
    if (!ok) return Fail("reading the chip failed");
    std::string reason;
    if (!WriteWholeFile(out, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), &reason))
        return Fail(s.ctx.Folder().FileNotWrittenText(out, reason));
    return kProbeDone;
}

// Internal RAM as the debugger shows it at a stop: the monitor's registers from the break context.
bool ReadIram(CJvDriverRouter &d, const uint8_t context[kBreakContextBytes], uint8_t iram[kIramBytes]) {
    // Reads all of the RAM first; the bytes that the break context holds are then laid over it.
    // The caller must have filled context by a ReadPC call at the same stop.
    if (!d.Call(API_ICE_ReadIRAM, iram, 0, kIramBytes)) return false;
    iram[0x00] = context[kContextR0];
    iram[0x01] = context[kContextR1];
    std::memcpy(iram + 0x10, context + kContextIram10, kContextIram10Bytes);
    return true;
}

int Run(const ProbeOptions &o, const std::vector<std::string> &a) {
    uint32_t breakAt = 0, iramAt = 0;
    bool haveBreak = false, haveIram = false;
    for (size_t i = 2; i + 1 < a.size(); i += 2) {
        // A number that doesn't parse or is too large falls through to the error return: --break
        // takes up to 0xFFFF and --iram up to 0xFF.
        if (a[i] == "--break" && ParseNumber(a[i + 1], breakAt) && breakAt <= 0xFFFF)
            haveBreak = true;
        else if (a[i] == "--iram" && ParseNumber(a[i + 1], iramAt) && iramAt <= 0xFF)
            haveIram = true;
        else
            return kProbeBadInput;
    }
    if (!haveBreak || a.size() % 2 != 0) return kProbeBadInput;
    BoardSession s(o);
    int rc = Open(s, o, a[1], false);
    if (rc == kProbeDone) rc = Connect(s);
    if (rc != kProbeDone) return rc;
    CJvDriverRouter &d = *s.router;
    // Reset into emulator mode with the hardware break armed: the chip stops at its reset address.
    d.SetMode(eWtriterMode);
    d.StartIceMode();
    uint8_t context[kBreakContextBytes];
    uint8_t iram[kIramBytes] = {};
    // The stop's registers and RAM are saved before the planted break is set and the hardware
    // break cleared. The return record is built from them, and a failure in any step skips the
    // rest.
    bool ok = d.Call(API_JV4410_ReadPC, context) && ReadIram(d, context, iram) &&
              d.API_ICE_SetClrBP(static_cast<uint16_t>(breakAt), kPlantedBreakOpcode) &&
              d.Call(API_JV4410_ClearHWBreak);
    if (ok) {
        uint8_t record[kReturnRecordBytes];
        BuildReturnRecord(context, iram, record);
        // Lets the chip run on from the PC where it stopped, with the registers and RAM in the
        // record.
        ok = d.API_JV4410_SetBreakReturn(ContextPc(context), record);
    }
    // Starting as running makes the loop ask the chip at least once.
    uint16_t stopPc = kPcRunning;
    for (int waited = 0; ok && stopPc == kPcRunning; waited += kRunPollMs) {
        // Refills context as well as the PC, so after the loop it describes the new stop and not
        // the reset one.
        ok = d.Call(API_JV4410_ReadPC, context);
        stopPc = ContextPc(context);
        if (stopPc == kPcRunning && waited >= kRunTimeoutMs) {
            std::fprintf(stderr, "the chip did not stop within %d ms\n", kRunTimeoutMs);
            ok = false;
        }
        if (stopPc == kPcRunning) std::this_thread::sleep_for(std::chrono::milliseconds(kRunPollMs));
    }
    // At a planted break the PC read is one past the opcode, so 0x0124 is reported as 0x0123, the
    // address asked for.
    if (ok && (d.Call(API_ICE_GetICECtrlStatus) & kStatusPlantedBreak)) --stopPc;
    if (ok) std::printf("stopped pc=0x%04X\n", stopPc);
    if (ok && haveIram) {
        // RAM is read again, because the earlier copy dates from the reset stop.
        ok = ReadIram(d, context, iram);
        if (ok) std::printf("iram[0x%02X]=0x%02X\n", iramAt, iram[iramAt]);
    }
    Disconnect(s);
    return ok ? kProbeDone : kProbeFailed;
}

int FirmwareVersion(const ProbeOptions &o, const std::string &chip) {
    BoardSession s(o);
    int rc = Open(s, o, chip, true);
    if (rc != kProbeDone) return rc;
    std::string version;
    bool ok = s.router->GetFWVersion(version);
    std::printf("%s\n", version.c_str());
    return ok ? kProbeDone : kProbeFailed;
}

// Takes the options by value, so --yes changes this command's copy and must be set before the
// session hands it to the sink.
int FirmwareUpdate(ProbeOptions o, const std::vector<std::string> &a) {
    if (a.size() == 3 && a[2] == "--yes")
        o.answerYes = true;
    else if (a.size() != 2)
        return kProbeBadInput;
    BoardSession s(o);
    // No chip is named: the update concerns the board, so the driver folder is enough.
    int rc = Open(s, o, "", true);
    if (rc != kProbeDone) return rc;
    return s.router->UpdateFirmware(a[1]) ? kProbeDone : kProbeFailed;
}

// Writes the given number of command reports straight to the USB board's command collection:
// the transport's own limit, for the download benchmark.
int RawReports(const std::string &countText) {
    uint32_t count = 0;
    if (!ParseNumber(countText, count) || count == 0) return kProbeBadInput;
    platform::BoardTransports t;
    std::string error;
    if (!platform::OpenBoardTransports(std::getenv(platform::kBoardVariable), t, error)) return Fail(error);
    std::unique_ptr<platform::HidCollection> command;
    for (const auto &info : t.hid->Enumerate())
        if (info.vendorId == kBoardVendorId && info.usagePage == kCommandUsagePage && info.usage == kCommandUsage)
            command = t.hid->Open(info.path);
    if (!command) return Fail("no USB board");
    UsbBlock block = MakeUsbBlock(kUsbErrorCode);
    uint8_t report[kHidReportLength] = {};
    // The block starts at byte 1 because byte 0 of a HID report buffer is the report ID, left at 0
    // here. The block must fit in the remaining kHidReportLength - 1 bytes.
    std::memcpy(report + 1, block.data(), block.size());
    const auto started = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < count; ++i)
        if (command->WriteReport(report, sizeof report, kHidTransferTimeoutMs) != platform::kHidTransferDone)
            return Fail("report write failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("reports=%u seconds=%.3f\n", count, seconds);
    return kProbeDone;
}

} // namespace

// The list must hold at least the command name. A known name with the wrong number of arguments
// also gives -1, except for download, which checks its own and returns kProbeBadInput.
int RunBoardCommand(const ProbeOptions &o, const std::vector<std::string> &a) {
    const std::string &cmd = a[0];
    if (cmd == "readid" && a.size() == 2) return ReadId(o, a[1]);
    if (cmd == "erase" && a.size() == 2) return Erase(o, a[1]);
    if (cmd == "download") return Download(o, a);
    if (cmd == "verify" && a.size() == 3) return Verify(o, a[1], a[2]);
    if (cmd == "read" && a.size() >= 4) return Read(o, a);
    if (cmd == "run" && a.size() >= 4) return Run(o, a);
    if (cmd == "fwversion" && a.size() == 2) return FirmwareVersion(o, a[1]);
    if (cmd == "fwupdate" && (a.size() == 2 || a.size() == 3)) return FirmwareUpdate(o, a);
    if (cmd == "rawreports" && a.size() == 2) return RawReports(a[1]);
    return -1;
}
