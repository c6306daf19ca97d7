// CTargetDebug: the debugger's side of the driver. The host's memory spaces and the memory cache
// that the driver shares with the host (memory_access.cpp), the register image and the register
// view (register_access.cpp), and run control with execution breakpoints (run_control.cpp). It
// works on the driver context's board and chip record; the exported entry points call it.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "context/jorv_info.h"
#include "emulink/board_constants.h"
#include "host/host_link.h"
#include "host/page_rewrite.h"
#include "rq36_host_abi.h"

// Host addresses: the space in the top byte, the bank in bits 16-23, the offset below.
constexpr uint8_t kSpaceXdata = RQ36_SPACE_XDATA, kSpacePdata = RQ36_SPACE_PDATA, kSpaceData = RQ36_SPACE_DATA,
                  kSpaceIdata = RQ36_SPACE_IDATA, kSpaceCode = RQ36_SPACE_CODE;
constexpr uint32_t kNoTarget = RQ36_GO_NO_TARGET;
constexpr int kBankCount = RQ36_BANK_COUNT, kBankXdata = RQ36_BANK_XDATA_FIRST, kBankSfr = RQ36_BANK_SFR,
              kBankIram = RQ36_BANK_IDATA;
constexpr uint16_t kAttrValid = RQ36_ATTR_VALID, kAttrAccess = RQ36_ATTR_ACCESS, kAttrBreak = RQ36_ATTR_EXEC_BREAK,
                   kAttrBreakOff = RQ36_ATTR_DISABLED_BREAK, kAttrMapKeep = RQ36_ATTR_KEPT;

// The 8051's special function registers the debugger keeps in its images.
namespace sfr {
constexpr uint8_t kP0 = 0x80, kSp = 0x81, kDpl = 0x82, kDph = 0x83, kP1 = 0x90, kP2 = 0xA0, kP3 = 0xB0;
constexpr uint8_t kPsw = 0xD0, kAcc = 0xE0, kB = 0xF0, kDps = 0xF8, kSts = 0xF9, k91 = 0x91, k9A = 0x9A;
} // namespace sfr

// Run states.
constexpr int kRunIdle = 0, kRunGoing = 3, kRunStopped = 4;

// Fixed rows of the register view: name and id.
struct REG_ROW {
    const char *name;
    uint16_t id;
};

class CTargetDebug {
  public:
    CTargetDebug(CJorvInfo &ctx, HOST_LINK &link);
    ~CTargetDebug();
    CTargetDebug(const CTargetDebug &) = delete;
    CTargetDebug &operator=(const CTargetDebug &) = delete;

    // Memory (memory_access.cpp).
    RQ36MemoryBank *BankTable() { return banks_; }
    uint32_t MemAcc(uint16_t code, uint8_t *buffer, uint32_t address, uint32_t &errorAddress, uint32_t count);
    // AG_MEMMAP over [address, address + count) with the attribute (7 when 0).
    void MapMemory(uint32_t address, uint32_t count, uint16_t attribute);
    uint16_t *GetAttributePtr(uint32_t address);
    uint32_t ReadMemory(uint32_t address, uint8_t *buffer, uint32_t count);
    // `shown` (may be the host's buffer) receives the bytes as the write left them: 0x88 for
    // external data outside every window, an SFR that may not be edited set back.
    uint32_t WriteMemory(uint32_t address, const uint8_t *buffer, uint32_t count, uint8_t *shown = nullptr);
    void InvalidateDataCache();
    void InvalidateXramWindows();

    // Registers (register_access.cpp).
    REG51 reg{};
    void ReadRegisters();
    // The register view's refresh: the registers of the stopped chip, once the board answered
    // (false, the session ended, when it did not). While running, the last stop's registers.
    bool RefreshRegisters();
    // False when a register the board writes at once did not reach the chip (the session ended).
    bool WriteRegisters(const REG51 &image);
    uint32_t AllReg(uint16_t code);
    uint32_t RegAcc(uint16_t code, uint32_t number, void *value);
    // The bytes of a register's value that AG_RegAcc moves: R0-R7 and ACC 1, the data pointer 2,
    // the program counter 4; 0 for a number it does not know.
    static size_t RegisterValueBytes(uint32_t number);
    // The fixed rows of the register view and the value text of a row ("" for an unknown id).
    static const std::vector<REG_ROW> &FixedRows();
    // The chip's SFR group of a row id, with the item (-1: the header row for the whole byte).
    const SFR_GROUP *SfrRow(uint16_t id, int &item) const;
    std::string RowValueText(uint16_t id) const;
    uint32_t RowValue(uint16_t id) const;
    // The register view: its rows, a row's value text (with its changed and redraw flags), and a
    // row's new value from the host (false while running or disconnected).
    std::vector<RQ36RegViewRow> BuildRegisterRows() const;
    void FormatRow(RQ36RegViewRow &row);
    bool SetRow(uint16_t id, uint32_t value);

    // Run control (run_control.cpp).
    // Emulator mode, chip reset and the first stop; false when the board did not take it (the
    // session has then ended, see LoseBoard).
    bool ResetTarget();
    uint32_t GoStep(uint16_t code, uint32_t count, uint32_t address);
    uint32_t BpInfo(uint16_t code, uint32_t address);
    // AG_BreakFunc's marks for a host breakpoint record at the address: set or change (1, 4) marks
    // it enabled or disabled as the record is, kill (2) clears both marks, other codes leave them.
    // False when the address has no attribute word.
    bool MarkBreakpoint(uint16_t code, uint32_t address, bool enabled);
    int BrkWalk(uint32_t address);
    bool IsBreak(uint32_t address) const;
    bool Running() const { return link_.running != 0; }
    uint16_t StopPc() const { return static_cast<uint16_t>(reg.nPC); }
    int RunState() const { return runState_; }

  private:
    // The board did not carry out an operation (there is no board, or it died or does not
    // answer): the session ends as a lost connection, so that every later call fails at once
    // instead of reporting stops or bytes the board never sent, and the host is told once, with
    // the operation's name. False, for the caller's result.
    bool LoseBoard(const char *operation);
    // The session ends with the text (once; later calls send nothing). False.
    bool EndSession(const std::string &text);
    // The result of a board operation: true when the board took it, else the board is lost.
    bool BoardDone(int done, const char *operation) { return done != 0 || LoseBoard(operation); }
    // Asks the stopped chip's board for one byte of internal RAM before a memory or register
    // call that the images of the last stop or the cache could answer alone: after the board is
    // lost no call answers, and no write is kept where only a later run would find it gone.
    // False (the session ended) when the board does not answer.
    bool BoardAnswers();

    // Memory spaces.
    static int BankIndex(uint32_t address);
    bool CacheLoad(uint8_t *buffer, uint32_t address, uint32_t count);
    void CacheMark(uint32_t address, const uint8_t *bytes, uint32_t count, bool valid);
    uint32_t ReadPiece(uint32_t address, uint8_t *buffer, uint32_t count);
    uint32_t WritePiece(uint32_t address, uint8_t *buffer, uint32_t count);
    uint32_t ReadCode(uint8_t *buffer, uint32_t address, uint32_t count);
    uint32_t WriteCode(const uint8_t *buffer, uint32_t address, uint32_t count);
    uint32_t WritePageCode(const uint8_t *buffer, uint32_t address, uint32_t count);
    void ReturnToEmulatorMode();
    void FitXramWindow();
    // 0, or the address of the first byte that was not read or written.
    uint32_t ReadXdata(uint8_t *buffer, uint32_t address, uint32_t count);
    uint32_t WriteXdata(uint8_t *buffer, uint32_t address, uint32_t count);
    uint32_t WriteIram(const uint8_t *buffer, uint32_t offset, uint32_t count, uint8_t space);
    uint32_t WriteSfr(uint8_t *buffer, uint32_t offset, uint32_t count);
    bool WriteSfrToChip(uint8_t address, uint8_t value);
    static constexpr uint32_t kCodeWriteFailed = 1, kCodeVerifyFailed = 2;
    uint32_t ProgramCode(const uint8_t *buffer, uint32_t offset, uint32_t count);
    uint8_t SfrValue(uint8_t address) const;

    // Run control.
    int BoardReadPC();
    void BoardReadSFR();
    void StopExec();
    void AfterRun() {
        link_.registerDirty = 0;
        InvalidateDataCache();
    }
    bool StepOne();
    bool LoadIramSaveFile(int preset);
    bool WriteRegisterBanks(bool step, bool placed);
    void TraceIram();
    bool Resume();
    void GoCmd();
    // Runs until a breakpoint of the host's list, the target or a stop request; true when the
    // chip stopped at a breakpoint or the target, false after a stop request or a failure.
    bool GoUntil(uint32_t target);
    bool SaCBreaks(bool set);
    // The slot counts only on a chip with the breakpoint limit on.
    bool SetClearBreakpoint(bool set, uint32_t address, uint8_t slot);
    // Page-rewrite chips: the listed pages to the flash; the run's target planted alone.
    bool RewritePages();
    bool PlantPageBreakpoint(uint32_t address);
    void CountBreakpoints(int &exec, int &other) const;
    void ReportPc();

    CJorvInfo &ctx_;
    HOST_LINK &link_; // the host's breakpoint list, program counter slot and the run bytes
    RQ36MemoryBank banks_[kBankCount] = {};
    uint8_t iram_[0x100] = {};
    uint8_t sfr_[0x100] = {};
    uint8_t context_[kBreakContextBytes] = {};
    std::vector<uint8_t> xramWindow_;                         // the chip's external-RAM window
    std::vector<uint8_t> xramLoaded_;                         // one flag per 16-byte line of the window
    uint8_t xramTop_[kTopPagesEnd - kTopPagesStart + 1] = {}; // of a type-0 chip
    uint8_t lcdRam_[kLcdRamBytes] = {};                       // the chip's LCD RAM window
    CPageRewriteCopy pageCopy_;                               // the code of page-rewrite chips
    int runState_ = kRunIdle;
    bool breakArmed_ = false;
    bool planted_ = false;
    bool stopArmed_ = false;                // the hardware break is armed for the current stop request
    std::atomic<bool> autoContinue_{false}; // a go resumes after its stops while the LCD view is on
    std::atomic<bool> readingPc_{false};
    std::thread::id runThread_; // the thread that polls the current run
};
