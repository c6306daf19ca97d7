// SimBoard: the emulator/writer board that rq36sim plays, for one chip of the chip database. It
// models the chip's main flash and information area, the board's writer and emulator modes with
// the region and page selection, erase, read protection, the error code, the board firmware and,
// in emulator mode, the chip's CPU (a CpuCore) with the hardware break, planted breakpoints and the
// monitor's break context. The USB and SCSI front ends (sim_fronts.h) decode the command blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chipdb/ic_info.h"
#include "emulink/board_constants.h"
#include "emulink/code_image.h"
#include "sim/cpu_core.h"

enum class SimKind { Hid, Scsi };

constexpr size_t kSimCrcBytes = 2; // the on-chip CRC16's low and high byte

// Faults the board can be told to show.
struct SimFaults {
    bool busyTimeout = false;    // every code write ends with the busy time-out error
    bool writerFail = false;     // entering writer mode fails (error 0xFF)
    bool setControlFail = false; // entering writer mode fails (error 8)
    bool noReply = false;        // commands get no answer
    bool lostAtReset = false;    // from the first reset without a break on, no answer (a board lost there)
    // The board carries out its N-th request of the request log (from 1; 0 none) but answers
    // neither it nor anything after: a board lost as it replied.
    uint32_t lostAtRequest = 0;
    bool noStop = false;             // a running chip does not stop for the hardware break
    bool xramWriteFail = false;      // external-RAM writes fail
    std::vector<uint32_t> stuckBits; // bit 0 of these main-flash bytes always reads 1
    uint32_t flakyReads = 0;         // the first N block read-backs of the main flash differ
    // A write of configuration byte N, marker byte N (at 0033H + N) or on-chip CRC16 byte N (0 at
    // LoAddr, 1 at HiAddr) loses the bits of configClear[N], markerClear[N] or crcClear[N].
    uint8_t configClear[kConfigByteCount] = {};
    uint8_t markerClear[kReservedMarkerBytes] = {};
    uint8_t crcClear[kSimCrcBytes] = {};
};
// A read of this many bytes or more, short of the whole flash, is a block's read-back
// (configuration words are shorter); a flaky one shows its first byte inverted.
constexpr size_t kFlakyBlockBytes = 16;

// Parses "busy-timeout", "writer-fail", "set-control-fail", "no-reply", "lost-at-reset", "no-stop",
// "xram-write-fail",
// "stuck-bit:ADDR"
// (ADDR hexadecimal), "flaky-read:N", "lost-at-request:N" (N decimal, from 1) or "config-clear:MASK", "marker-clear:MASK" or
// "crc-clear:MASK" (MASK hexadecimal, one byte: the first such byte) with an optional "@N" (byte N,
// decimal) into the faults; false for anything else.
bool ParseSimFault(const std::string &text, SimFaults &faults);

// The chip facts the board needs, taken from the chip record.
struct SimChip {
    std::string name;
    uint32_t chipId = 0;
    uint32_t flashSize = 0;
    uint32_t optAddress = 0; // unOPT_SADDR
    uint32_t optCount = 0;
    uint8_t optDefault[kConfigByteCount] = {}; // the factory configuration bytes
    bool hasCrc = false;                       // the chip gives both on-chip CRC16 addresses
    uint32_t crcAddress[kSimCrcBytes] = {};    // LoAddr, HiAddr
    uint8_t blank = 0;                         // erased flash
    bool pageSelect = false;
    bool protectBitInverted = false;
    uint8_t pageControlBase = 0; // control value of the page select's pair
    uint8_t regionBits = 0;      // code-write address bits that name the second region
    uint32_t mainPageSize = 0;
    bool breakpointSlots = false; // breakpoints go by slot number
    bool pageRewrite = false;     // a breakpoint opcode in the flash stops the chip
    uint16_t workArea = 0;        // external RAM of the page copies: the chip's window start
    static SimChip FromRecord(const std::string &name, const IC_INFO &chip);
};

constexpr size_t kSimInfoBytes = 0x100;
constexpr size_t kChipIdBytes = 3;
constexpr uint32_t kBlockEraseBytes = 8 * 256;                  // one block-erase command
constexpr uint8_t kFirmwareMajor = 0x03, kFirmwareMinor = 0xC0; // the firmware a new board carries
constexpr uint32_t kRunChunk = 20000;                           // instructions per run step

// The board's error codes beyond those the driver reacts to.
constexpr uint8_t kBoardErrNone = 0x00;
constexpr uint8_t kBoardErrCode = 0x03;   // read/write code failed
constexpr uint8_t kBoardErrReadPc = 0x04; // the CPU core cannot be reached
constexpr uint8_t kBoardErrXram = 0x05;   // external-RAM write failed
constexpr uint8_t kBoardErrResume = 0x07; // break return without a stop
constexpr uint8_t kMonitorScratch = 0x5A; // what the monitor leaves in the registers it uses

using CpuFactory = std::function<std::unique_ptr<CpuCore>(std::string &error)>;

class SimBoard {
  public:
    SimBoard(const SimChip &chip, SimKind kind, const SimFaults &faults, CpuFactory cpuFactory);

    SimKind Kind() const { return kind_; }
    const SimChip &Chip() const { return chip_; }
    const SimFaults &Faults() const { return faults_; }
    // Whether the board answers a command (`resetNoBreak`: the chip's reset without a break); a
    // board lost at that reset answers it and every later command no more.
    bool Answers(bool resetNoBreak) {
        if (resetNoBreak && faults_.lostAtReset) faults_.noReply = true;
        return !faults_.noReply && !lost_;
    }
    // Lost at the request lost-at-request names: it answers nothing more.
    bool Lost() const { return lost_; }
    // Counts the flaky read-backs from now on (a test that lets the target preparation read first).
    void ArmFlakyReads(uint32_t count) { flakyLeft_ = count; }

    // Writer side.
    void EnterWriterMode(uint8_t control);
    void SetNvr(uint8_t value);
    void SetControl(uint8_t control);
    void ErasePage(uint8_t page);
    void BlockErase(uint8_t offset);
    // A code write; the address's high byte may carry the second-region bits.
    bool WriteCode(uint16_t address, const uint8_t *data, size_t count);
    void ReadCode(uint16_t address, uint8_t *out, size_t count) const;
    void SetIceType(uint8_t type, uint8_t powerOnWait, uint8_t flags);
    uint8_t ErrorCode() const { return error_; }
    void ClearError() { error_ = kBoardErrNone; }
    bool Protected() const;

    // Firmware.
    void FirmwareReply(uint8_t reply[kDataUnitBytes]) const;
    std::vector<uint8_t> &Firmware() { return firmware_; }

    // Emulator side.
    void EnterIceMode();
    // A chip reset keeps a chip that emulator-mode entry holds at its reset address; a power-on
    // reset and a reset without break let it run (the last also disarms the hardware break).
    enum class ResetKind { Chip, PowerOn, NoBreak };
    void ChipReset(ResetKind kind);
    void SetHwBreak();
    void ClearHwBreak();
    bool BreakReturn(uint16_t address, const uint8_t record[kReturnRecordBytes]);
    void ReadPc(uint8_t context[kBreakContextBytes]);
    uint8_t Status();
    bool SetClrBp(uint16_t address, uint8_t value);
    void SetRetroCode(uint8_t opcode);
    bool ReadCpu(CpuSpace space, uint32_t address, uint8_t *out, size_t count);
    bool WriteCpu(CpuSpace space, uint32_t address, const uint8_t *bytes, size_t count);
    // The debugger's page copies between a flash page and the external-RAM work area; the write
    // erases the page first (it takes the work area whole).
    bool CopyPageToXram(uint8_t page);
    bool CopyXramToPage(uint8_t page);
    // Code memory as the emulator shows it: planted breakpoints read 0xA5.
    void ReadEmulatorCode(uint16_t address, uint8_t *out, size_t count) const;
    // Runs the chip a while when it is running; true when it is running.
    bool Advance();
    bool Running() const { return running_; }

    // What tests and the front ends inspect.
    std::vector<uint8_t> &MainFlash() { return main_; }
    std::vector<uint8_t> &InfoArea() { return info_; }
    int Region() const { return region_; }
    bool WriterMode() const { return writer_; }
    uint64_t reports = 0; // reports (HID) or commands (SCSI) received and sent
    // Writes one line for each emulator-side request, code write and code read the board gets (not
    // the status polls), so that a test sees what the driver asked of the board (and counts the
    // requests a command makes, for lost-at-request); null writes nothing.
    void LogRequestsTo(std::FILE *log) { log_ = log; }

  private:
    // Page-rewrite chips: every breakpoint opcode of the flash range is a breakpoint of the core.
    void FollowFlashBreaks(size_t from, size_t count);
    bool IsBreakAt(uint16_t address) const { return planted_.count(address) || flashBreaks_.count(address); }
    std::vector<uint8_t> &RegionBytes(int region) { return region == 0 ? main_ : info_; }
    uint8_t *ConfigBytes();
    const uint8_t *ConfigBytes() const;
    // The stored bytes of `count` chip addresses from `address`: in the main flash, or from the
    // flash size up in the information area; null when they lie in neither.
    const uint8_t *ChipBytes(uint32_t address, uint32_t count) const;
    // The bits a write of this stored byte loses by the faults.
    uint8_t LostBits(const uint8_t *byte) const;
    bool Cpu();
    void Stop(bool planted);
    void Log(const char *format, ...) const __attribute__((format(printf, 2, 3)));

    SimChip chip_;
    SimKind kind_;
    SimFaults faults_;
    mutable uint32_t flakyLeft_ = 0; // flaky main-flash reads still to come
    mutable uint32_t requests_ = 0;  // the requests of the request log so far
    mutable bool lost_ = false;      // lost at the request lost-at-request names
    CpuFactory cpuFactory_;
    std::unique_ptr<CpuCore> cpu_;
    bool cpuFailed_ = false;
    bool cpuLoaded_ = false;

    std::vector<uint8_t> main_, info_, firmware_;
    bool writer_ = false;
    int region_ = 0;
    uint8_t pageOp_ = 0;
    uint8_t error_ = kBoardErrNone;

    bool running_ = false;
    bool stopped_ = false;
    bool held_ = false; // stopped at the reset address by the emulator-mode entry
    bool armed_ = false;
    bool plantedStop_ = false;
    uint8_t context_[kBreakContextBytes] = {};
    std::set<uint16_t> planted_;
    std::set<uint16_t> flashBreaks_; // breakpoint opcodes in the flash of a page-rewrite chip
    std::map<uint8_t, uint16_t> slots_;
    bool retroValid_ = false;
    uint8_t retro_ = 0;
    uint8_t dptr1_[2] = {};
    uint8_t dps_ = 0;
    std::FILE *log_ = nullptr;
};
