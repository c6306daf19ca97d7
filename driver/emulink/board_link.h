// BoardLink: the operations the driver needs of a board. Each command set implements it directly:
// the USB board's (CJvIceUsb, jv_ice_usb.h), the SCSI-class board's (CJV4410ICE_Control and the
// driver classes over it, scsi_control.h and jv_driver.h), and NoBoardLink for a board kind the
// driver does not know, which sends nothing. CJvDriverRouter chooses one when it finds the board
// and is the one layer that traces the operations; callers ask the link's capability questions
// instead of testing the board kind. A board command is one declaration here (the operation, and
// its BoardCommand row below: how the driver log shows it), one implementation per command set
// and one front in the simulated board (sim/sim_fronts.cpp); callers run the row through the
// router (CJvDriverRouter::Call), which traces every row the same way.
// The writer-mode entry's steps and their one runner live here too: both command sets enter
// writer mode by the same three commands; so do the page select and the page-erase unlock of
// page-select chips, which differ by board only in the command that sends a control value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulink/board_constants.h"
#include "emulink/board_state.h"
#include "emulink/board_trace.h"

class BoardLink;
struct IC_INFO;

// One step of a writer-mode entry: enter writer mode with a control value, set the NVR, or erase
// the flash's blocks (done only while the board state asks for it, `blockEraseOnEntry`).
struct EntryStep {
    enum Kind : uint8_t { Ewm, Nvr, BlockErase } kind;
    uint8_t value;
    bool operator==(const EntryStep &o) const { return kind == o.kind && value == o.value; }
};

// The steps as the entry tables of the USB and SCSI-class boards write them (a control value of
// the chip record is taken to its low byte).
inline EntryStep Ewm(uint32_t control) { return {EntryStep::Ewm, static_cast<uint8_t>(control)}; }
inline EntryStep Nvr(uint8_t value) { return {EntryStep::Nvr, value}; }
inline EntryStep Be() { return {EntryStep::BlockErase, 0}; }

// The three commands a writer-mode entry is made of, as a command set sends them (1 when the
// board took the command).
class EntryCommands {
  public:
    virtual int EntryEnterWriterMode(uint8_t control) = 0;
    virtual int EntrySetNvr(uint8_t value) = 0;
    virtual int EntryBlockErase(uint32_t count) = 0;

  protected:
    ~EntryCommands() = default;
};

// Runs the steps in order until one is refused; the block erase (one count per 256 bytes of the
// flash) only while `state.blockEraseOnEntry` asks for it.
bool RunEntrySteps(EntryCommands &board, const BOARD_STATE &state, const std::vector<EntryStep> &steps,
                   uint32_t flashSize);

// ICROM types whose flash is written in whole words (two bytes), whatever the chip record says.
constexpr uint32_t kWordWriteIcromTypes[] = {14, 24};
// A code write of this ICROM type and chip goes in whole words: a write that starts or ends inside
// a word takes the flash's other byte of that word along.
bool WritesWholeWords(uint32_t t, const IC_INFO &chip);

// The command that sends a page's control value, as a command set sends it (1 when the board took it).
class PageControlCommand {
  public:
    virtual int SendPageControl(uint8_t control) = 0;

  protected:
    ~PageControlCommand() = default;
};

// The page select of both command sets (BoardLink::SelectPage), on page-select chips only: the
// control value of the delay mode's pair + page + 16 x region (the region is part of the value, so
// the same page of the other region is selected anew), sent when it differs from `last`, the last
// one sent, or when forced; 1 when it was sent.
int SelectPageBy(PageControlCommand &board, std::optional<uint8_t> &last, const IC_INFO &chip, uint8_t delayMode,
                 int region, uint8_t page, bool force);

// The unlock of a chip that unlocks by erasing pages (kUnlockByPageErase) instead of the zero-write
// sequence, on both boards: the whole main region and the information page erased. False, nothing
// sent, for every other chip.
bool UnlockByErasingPages(BoardLink &board, const IC_INFO &chip);

// The ICE-type setting as the router receives it; each command set packs it its own way.
struct ICE_TYPE_REQUEST {
    uint8_t type = 0;
    uint8_t powerOnWait = 0;
    bool busyPin = false;
    bool iic2 = false;
    uint8_t lowVdd = 0, delay = 0, writeWord = 0, byteDelay = 0;
    bool chipDelayMode = false; // the chip record's delay mode (the USB board's flags byte)
};

class BoardLink {
  public:
    virtual ~BoardLink() = default;

    // Capability questions.
    // The board's firmware must reach the chip's minimum version before a download.
    virtual bool ChecksMinimumFirmware() const = 0;
    // The flow steps have variants for this board (the step's name with kUsbStepSuffix).
    virtual bool HasOwnFlowSteps() const = 0;
    // The final reset of a download ends with a power-on reset.
    virtual bool PowerCyclesAfterFinalReset() const = 0;
    // Entering emulator mode (StartIceModeAtOnce) is one operation of the command set; otherwise the
    // router makes it of its three traced steps.
    virtual bool EntersIceModeWhole() const = 0;
    // With the two-byte configuration switch off (EnableWriteSystemConfig2Byte), a write or read of
    // two bytes at the configuration's start covers the second byte alone; otherwise both.
    virtual bool WritesSecondConfigByteAlone() const = 0;

    virtual int EnterIceMode() = 0;
    virtual int ResetNoBreak() = 0;
    virtual int SetChipReset() = 0;
    virtual int SetHwBreak() = 0;
    virtual int ClearHwBreak() = 0;
    virtual int ReadPc(uint8_t buffer[kBreakContextBytes]) = 0;
    virtual int SetBreakReturn(uint16_t address, const uint8_t block[kBreakContextBytes]) = 0;
    virtual int SetClearBreakpoint(uint16_t address, uint8_t opcode) = 0;
    virtual int SetRetroCode(uint8_t opcode) = 0;
    virtual int ReadIram(uint8_t *buffer, uint8_t address, size_t length) = 0;
    virtual int WriteIram(const uint8_t *data, uint8_t address, size_t length) = 0;
    virtual int WriteSfr(uint8_t address, uint8_t value) = 0;
    // At most one 256-byte page of external RAM.
    virtual int ReadXramPage(uint8_t *buffer, uint16_t address, size_t length) = 0;
    virtual int WriteXram(const uint8_t *data, uint16_t address, size_t length) = 0;
    virtual uint8_t ControlStatus() = 0;
    virtual uint8_t ErrorCode() = 0;
    virtual int ReadAllSfr(uint8_t *buffer) = 0;
    virtual int PowerOnReset() = 0;
    virtual int ReadE2prom(uint8_t *buffer, uint16_t address, size_t length) = 0;
    virtual int SetIceType(const ICE_TYPE_REQUEST &request) = 0;
    // `control` is the chip's unlock control value, absent when the chip's pair is disabled.
    virtual int UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill, std::optional<uint8_t> control) = 0;
    // Code of any length with the writer-mode entry; `control` is the chip's control value for
    // the area and delay mode, absent when that pair is disabled.
    virtual int ReadCode(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area,
                         std::optional<uint8_t> control) = 0;
    virtual int WriteCode(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t,
                          int area, uint8_t delayMode, std::optional<uint8_t> control) = 0;
    // Page select on page-select chips (the router's SelectFlashPage).
    virtual int SelectPage(uint8_t delayMode, int region, uint8_t page, bool force) = 0;
    virtual int CopyPageToXram(uint32_t address) = 0;
    virtual int CopyXramToPage(uint32_t address) = 0;
    virtual int EraseFlashPage(uint8_t page) = 0;
    // "%x.%x" of the board's firmware; false when the read fails.
    virtual bool FirmwareVersion(std::string &text) = 0;
    // Emulator mode, chip reset and the hardware break in one; false when any step failed.
    virtual bool StartIceModeAtOnce() = 0;
    // A chip reset after each writer-mode entry (a flow item's software reset).
    virtual void ResetChipAfterWriterEntry(bool on) = 0;
};

// A board kind the driver does not know: every operation sends nothing and fails.
class NoBoardLink final : public BoardLink {
  public:
    bool ChecksMinimumFirmware() const override { return false; }
    bool HasOwnFlowSteps() const override { return false; }
    bool PowerCyclesAfterFinalReset() const override { return false; }
    bool EntersIceModeWhole() const override { return true; }
    bool WritesSecondConfigByteAlone() const override { return false; }

    int EnterIceMode() override { return 0; }
    int ResetNoBreak() override { return 0; }
    int SetChipReset() override { return 0; }
    int SetHwBreak() override { return 0; }
    int ClearHwBreak() override { return 0; }
    int ReadPc(uint8_t *) override { return 0; }
    int SetBreakReturn(uint16_t, const uint8_t *) override { return 0; }
    int SetClearBreakpoint(uint16_t, uint8_t) override { return 0; }
    int SetRetroCode(uint8_t) override { return 0; }
    int ReadIram(uint8_t *, uint8_t, size_t) override { return 0; }
    int WriteIram(const uint8_t *, uint8_t, size_t) override { return 0; }
    int WriteSfr(uint8_t, uint8_t) override { return 0; }
    int ReadXramPage(uint8_t *, uint16_t, size_t) override { return 0; }
    int WriteXram(const uint8_t *, uint16_t, size_t) override { return 0; }
    uint8_t ControlStatus() override { return 0; }
    uint8_t ErrorCode() override { return 0; }
    int ReadAllSfr(uint8_t *) override { return 0; }
    int PowerOnReset() override { return 0; }
    int ReadE2prom(uint8_t *, uint16_t, size_t) override { return 0; }
    int SetIceType(const ICE_TYPE_REQUEST &) override { return 0; }
    int UnlockProtect(uint32_t, bool, uint8_t, std::optional<uint8_t>) override { return 0; }
    int ReadCode(uint8_t *, uint32_t, size_t, uint32_t, int, std::optional<uint8_t>) override { return 0; }
    int WriteCode(const uint8_t *, uint32_t, size_t, uint32_t, uint32_t, int, uint8_t,
                  std::optional<uint8_t>) override {
        return 0;
    }
    int SelectPage(uint8_t, int, uint8_t, bool) override { return 0; }
    int CopyPageToXram(uint32_t) override { return 0; }
    int CopyXramToPage(uint32_t) override { return 0; }
    int EraseFlashPage(uint8_t) override { return 0; }
    bool FirmwareVersion(std::string &) override { return false; }
    bool StartIceModeAtOnce() override { return false; }
    void ResetChipAfterWriterEntry(bool) override {}
};

// A command whose arguments the log does not show.
struct NoTraceArgs {
    template <class... A> void operator()(TraceArgs &, const A &...) const {}
};

// A board command as callers run it through the router: its name in the driver log ("NAME In"
// opens its trace; empty: no such line), its operation of BoardLink, what the log shows of its
// arguments and how the trace ends.
template <class Op, class Args = NoTraceArgs> struct BoardCommand {
    const char *name;
    Op op;
    Args args = {};
    TraceEnd end = TraceEnd::Result;
};
// A row's types come from its initialisers through these guides: clang before 17 deduces none for
// an aggregate by itself.
template <class Op> BoardCommand(const char *, Op) -> BoardCommand<Op>;
template <class Op, class Args> BoardCommand(const char *, Op, Args) -> BoardCommand<Op, Args>;
template <class Op, class Args> BoardCommand(const char *, Op, Args, TraceEnd) -> BoardCommand<Op, Args>;

// The commands callers run as they are; the router's own methods (driver_router.h) add what a
// command needs beyond its trace.
inline constexpr BoardCommand API_JV4410_EnterICEMode{"API_JV4410_EnterICEMode", &BoardLink::EnterIceMode};
inline constexpr BoardCommand API_JV4410_ResetNoBreak{"API_JV4410_ResetNoBreak", &BoardLink::ResetNoBreak};
inline constexpr BoardCommand API_JV4410_SetChipReset{"API_JV4410_SetChipReset", &BoardLink::SetChipReset};
inline constexpr BoardCommand API_JV4410_SetHWBreak{"API_JV4410_SetHWBreak", &BoardLink::SetHwBreak};
inline constexpr BoardCommand API_JV4410_ClearHWBreak{"API_JV4410_ClearHWBreak", &BoardLink::ClearHwBreak};
inline constexpr BoardCommand API_JV4410_PowerOnReset{"", &BoardLink::PowerOnReset, NoTraceArgs{}, TraceEnd::None};
inline constexpr BoardCommand API_JV4410_ReadPC{
    "API_JV4410_ReadPC", &BoardLink::ReadPc,
    [](TraceArgs &t, const uint8_t *context) { t.Read(context, kBreakContextBytes); }};
inline constexpr BoardCommand API_ICE_SetRetroCode{"API_ICE_SetRetroCode", &BoardLink::SetRetroCode,
                                                   [](TraceArgs &t, uint8_t opcode) { t.Number("opcode", opcode); }};
inline constexpr BoardCommand API_ICE_ReadIRAM{
    "API_ICE_ReadIRAM", &BoardLink::ReadIram, [](TraceArgs &t, const uint8_t *buffer, uint8_t address, size_t length) {
        t.Number("nAdr", address).Number("nLen", length).Read(buffer, length);
    }};
// Traced before it is sent, without a result line.
inline constexpr BoardCommand API_ICE_WriteIRAM{"API_ICE_WriteIRAM", &BoardLink::WriteIram,
                                                [](TraceArgs &t, const uint8_t *data, uint8_t address, size_t length) {
                                                    t.Number("nAdr", address).Number("nLen", length).Sent(data, length);
                                                },
                                                TraceEnd::RuleBeforeSend};
inline constexpr BoardCommand API_ICE_WriteSFR{
    "API_ICE_WriteSFR", &BoardLink::WriteSfr,
    [](TraceArgs &t, uint8_t address, uint8_t value) { t.Number("nAdr", address).Number("value", value); }};
inline constexpr BoardCommand API_ICE_WriteXRAM{"API_ICE_WriteXRAM", &BoardLink::WriteXram,
                                                [](TraceArgs &t, const uint8_t *data, uint16_t address, size_t length) {
                                                    t.Number("nAdr", address).Number("nLen", length).Sent(data, length);
                                                }};
// The status and the error code: byte 0 of the board's reply, 0xFF when the read fails.
inline constexpr BoardCommand API_ICE_GetICECtrlStatus{"API_ICE_GetICECtrlStatus", &BoardLink::ControlStatus};
inline constexpr BoardCommand API_ICE_GetICEErrCode{"API_ICE_GetICEErrCode", &BoardLink::ErrorCode, NoTraceArgs{},
                                                    TraceEnd::HexResult};
inline constexpr BoardCommand API_JV4410_ReadAllSFR{
    "API_JV4410_ReadAllSFR", &BoardLink::ReadAllSfr,
    [](TraceArgs &t, const uint8_t *sfrs) { t.Read(sfrs, kAllSfrBytes); }};
// Code in emulator mode (the one-byte read-back after a breakpoint change): the result alone.
inline constexpr BoardCommand API_ICE_ReadE2PROM{"", &BoardLink::ReadE2prom};
// The page copies of page-rewrite chips between the code page of the address and the external-RAM
// work area (the write erases the page first).
inline constexpr BoardCommand API_ICE_ReadE2PROM2XRAM{
    "API_ICE_ReadE2PROM2XRAM", &BoardLink::CopyPageToXram,
    [](TraceArgs &t, uint32_t address) { t.Number("nAdr", address); }};
inline constexpr BoardCommand API_ICE_WriteXRam2E2ROM{
    "API_ICE_WriteXRam2E2ROM", &BoardLink::CopyXramToPage,
    [](TraceArgs &t, uint32_t address) { t.Number("nAdr", address); }};
// Run by the router's own methods (driver_router.h), under their names; the USB set names them in
// its error texts.
// The return record goes to the board in a zero-filled 64-byte block.
inline constexpr BoardCommand kSetBreakReturn{"API_JV4410_SetBreakReturn", &BoardLink::SetBreakReturn,
                                              [](TraceArgs &t, uint16_t address, const uint8_t *block) {
                                                  t.Number("n_BKaddress", address).Sent(block, kBreakContextBytes);
                                              }};
inline constexpr BoardCommand kSetClrBp{
    "API_ICE_SetClrBP", &BoardLink::SetClearBreakpoint,
    [](TraceArgs &t, uint16_t address, uint8_t opcode) { t.Number("n_BKaddress", address).Number("opcode", opcode); }};
inline constexpr BoardCommand kSetIceType{"API_ICE_SetICEType", &BoardLink::SetIceType,
                                          [](TraceArgs &t, const ICE_TYPE_REQUEST &r) {
                                              t.Number("nType", r.type)
                                                  .Number("waitPowerOn", r.powerOnWait)
                                                  .Number("UseBusyPin", r.busyPin)
                                                  .Number("bDelayMode", r.delay)
                                                  .Number("WriteWord", r.writeWord)
                                                  .Number("ChangeIIC2", r.iic2)
                                                  .Number("LowVDDRead", r.lowVdd);
                                          }};
inline constexpr BoardCommand kWriteCodeAnyLen{
    "API_ICE_WriteCodeAnyLen", &BoardLink::WriteCode,
    [](TraceArgs &t, const uint8_t *data, uint32_t address, size_t length, uint32_t, uint32_t, int, uint8_t,
       std::optional<uint8_t>) { t.Number("nAdr", address).Number("nLen", length).Sent(data, length); }};
// The names of two reads the router traces itself.
inline constexpr const char *kReadXramName = "API_ICE_ReadXRAM";
inline constexpr const char *kReadCodeName = "API_ICE_ReadCodeAnyLen";
// Page select and page erase on page-select chips, not shown in the log.
inline constexpr BoardCommand SelectFlashPage{"", &BoardLink::SelectPage, NoTraceArgs{}, TraceEnd::None};
inline constexpr BoardCommand ErasePage{"", &BoardLink::EraseFlashPage, NoTraceArgs{}, TraceEnd::None};
