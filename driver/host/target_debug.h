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

// Host addresses: the space in the top byte, the bank in bits 16-23, the offset below.
constexpr uint8_t kSpaceXdata = 0x01, kSpacePdata = 0xFE, kSpaceData = 0xF0, kSpaceIdata = 0xF3, kSpaceCode = 0xFF;
constexpr uint32_t kNoTarget = 0xFFFFFFFF; // a go without a target address

// Results of the memory, register and run exports.
constexpr uint32_t kAgDone = 0, kAgBusy = 1, kAgReadFailed = 2, kAgInvalid = 3, kAgWriteFailed = 5;
// Codes of the memory access.
constexpr uint16_t kAgRead = 1, kAgWrite = 2, kAgWriteOpcode = 3, kAgReadOpcode = 4;

// The memory bank table: 256 code banks, 256 external-data banks, the SFRs and the internal RAM.
constexpr int kBankCount = 514, kBankXdata = 256, kBankSfr = 512, kBankIram = 513;
constexpr uint32_t kBankWords = 65540;
struct MEM_BANK {
    uint8_t *data;
    uint16_t *attr;
};
// Attribute word bits.
constexpr uint16_t kAttrValid = 0x8000, kAttrAccess = 0x0007, kAttrBreak = 0x0008, kAttrBreakOff = 0x0040;
constexpr uint16_t kAttrMapKeep = 0xA007; // bits a new mapping keeps before its own are ORed in

// The register image as the host reads it.
#pragma pack(push, 1)
struct REG51 {
    uint8_t Rn[8];
    uint8_t unused8[8];
    uint32_t nPC;
    uint8_t sp, psw, b, acc;
    uint8_t dptr0[2], dptr1[2]; // low, high
    uint8_t ports[4];
    uint8_t unused32[12];
    uint8_t sts, dps;
    uint8_t sfr91[6], sfr9A[3];
    uint8_t sfr[256];
};
#pragma pack(pop)
static_assert(sizeof(REG51) == 311, "the host's register image");
static_assert(offsetof(REG51, nPC) == 16 && offsetof(REG51, sts) == 44 && offsetof(REG51, sfr) == 55,
              "the host's register image");

// The host's breakpoint record (the fields the driver reads).
struct BREAK_RECORD {
    BREAK_RECORD *next;
    uint32_t flags; // bit 4 enabled, bits 0-3 kind
    uint32_t address;
    uint8_t hostFields[24];
    uint32_t passCount;
    uint8_t moreHostFields[12];
    const char *command;
};
static_assert(offsetof(BREAK_RECORD, flags) == 8 && offsetof(BREAK_RECORD, address) == 12 &&
                  offsetof(BREAK_RECORD, passCount) == 40 && offsetof(BREAK_RECORD, command) == 56,
              "the host's breakpoint record");
constexpr uint32_t kBreakEnabled = 0x10, kBreakKindMask = 0x0F;
constexpr uint32_t kBreakExec = 0, kBreakConditional = 1, kBreakAccess = 2;

// The 8051's special function registers the debugger keeps in its images.
namespace sfr {
constexpr uint8_t kP0 = 0x80, kSp = 0x81, kDpl = 0x82, kDph = 0x83, kP1 = 0x90, kP2 = 0xA0, kP3 = 0xB0;
constexpr uint8_t kPsw = 0xD0, kAcc = 0xE0, kB = 0xF0, kDps = 0xF8, kSts = 0xF9, k91 = 0x91, k9A = 0x9A;
} // namespace sfr

// Run states.
constexpr int kRunIdle = 0, kRunGoing = 3, kRunStopped = 4;

// Fixed rows of the register view: name, id and how the value is read.
struct REG_ROW {
    const char *name;
    uint16_t id;
};

class CTargetDebug {
  public:
    explicit CTargetDebug(CJorvInfo &ctx);
    ~CTargetDebug();
    CTargetDebug(const CTargetDebug &) = delete;
    CTargetDebug &operator=(const CTargetDebug &) = delete;

    // Host link: the host's breakpoint list head and program counter slot.
    BREAK_RECORD **breakHead = nullptr;
    uint32_t *pcSlot = nullptr;
    // Set while a run is polled; the stop request comes from another thread or from the host's
    // handling of a text line the run sends.
    std::atomic<bool> running{false}, stopRequest{false};
    std::atomic<bool> disconnected{false};
    bool registerDirty = false;

    // Memory (memory_access.cpp).
    MEM_BANK *BankTable() { return banks_; }
    uint32_t MemAcc(uint16_t code, uint8_t *buffer, uint32_t address, uint32_t &errorAddress, uint32_t count);
    // AG_MEMMAP over [address, address + count) with the attribute (7 when 0).
    void MapMemory(uint32_t address, uint32_t count, uint16_t attribute);
    uint16_t *GetAttributePtr(uint32_t address);
    uint32_t ReadMemory(uint32_t address, uint8_t *buffer, uint32_t count);
    uint32_t WriteMemory(uint32_t address, const uint8_t *buffer, uint32_t count);
    void InvalidateDataCache();
    void InvalidateXramWindows();

    // Registers (register_access.cpp).
    REG51 reg{};
    void ReadRegisters();
    void WriteRegisters(const REG51 &image);
    uint32_t AllReg(uint16_t code);
    uint32_t RegAcc(uint16_t code, uint32_t number, void *value);
    // The fixed rows of the register view and the value text of a row ("" for an unknown id).
    static const std::vector<REG_ROW> &FixedRows();
    std::string RowValueText(uint16_t id) const;

    // Run control (run_control.cpp).
    void ResetTarget();
    uint32_t GoStep(uint16_t code, uint32_t count, uint32_t address);
    uint32_t BpInfo(uint16_t code, uint32_t address);
    int BrkWalk(uint32_t address);
    bool IsBreak(uint32_t address) const;
    uint16_t StopPc() const { return static_cast<uint16_t>(reg.nPC); }
    int RunState() const { return runState_; }

  private:
    // Memory spaces.
    static int BankIndex(uint32_t address);
    bool CacheLoad(uint8_t *buffer, uint32_t address, uint32_t count);
    void CacheMark(uint32_t address, const uint8_t *bytes, uint32_t count, bool valid);
    uint32_t ReadPiece(uint32_t address, uint8_t *buffer, uint32_t count);
    uint32_t WritePiece(uint32_t address, const uint8_t *buffer, uint32_t count);
    uint32_t ReadCode(uint8_t *buffer, uint32_t address, uint32_t count);
    uint32_t WriteCode(const uint8_t *buffer, uint32_t address, uint32_t count);
    void ReadXdata(uint8_t *buffer, uint32_t address, uint32_t count);
    void WriteXdata(const uint8_t *buffer, uint32_t address, uint32_t count);
    uint32_t WriteIram(const uint8_t *buffer, uint32_t offset, uint32_t count, uint8_t space);
    uint32_t WriteSfr(uint8_t *buffer, uint32_t offset, uint32_t count);
    uint8_t SfrValue(uint8_t address) const;

    // Run control.
    int BoardReadPC();
    void BoardReadSFR();
    void StopExec();
    void AfterRun() {
        registerDirty = false;
        InvalidateDataCache();
    }
    bool StepOne();
    bool Resume();
    void GoCmd();
    void GoUntil(uint32_t target);
    bool SaCBreaks(bool set);
    bool SetClearBreakpoint(bool set, uint32_t address);
    void CountBreakpoints(int &exec, int &other) const;
    void ReportPc();

    CJorvInfo &ctx_;
    MEM_BANK banks_[kBankCount] = {};
    uint8_t iram_[0x100] = {};
    uint8_t sfr_[0x100] = {};
    uint8_t context_[kBreakContextBytes] = {};
    std::vector<uint8_t> xramWindow_; // the chip's external-RAM window
    std::vector<uint8_t> xramLoaded_; // one flag per 16-byte line of the window
    uint8_t xramTop_[0x200] = {};     // 0xFE00-0xFFFF of type-0 chips
    int runState_ = kRunIdle;
    bool breakArmed_ = false;
    bool planted_ = false;
    bool stopArmed_ = false; // the hardware break is armed for the current stop request
    std::atomic<bool> readingPc_{false};
    std::thread::id runThread_; // the thread that polls the current run
};
