// Run control: reset, step, go (to an address), stop, and the execution breakpoints of the host's
// list, planted as the breakpoint opcode while the chip runs. A run keeps the host's thread and
// polls the board; a stop request may come from another thread or from the host's handling of a
// text line the poll sends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "chipdb/text_format.h"
#include "emulink/break_context.h"
#include "emulink/driver_router.h"
#include "host/debug_output.h"
#include "host/iram_presets.h"
#include "host/lcd_view.h"
#include "host/target_debug.h"

namespace {

constexpr int kStopReads = 10;        // reads of a context that is not ready yet
constexpr int kRunningTextEvery = 16; // polls between two "Running....\n" texts
constexpr int kRunningTextsBeforeDead = 5;
// The wait between two polls of a running chip: the run loop waits for the board, it does not spin.
constexpr auto kPollPause = std::chrono::milliseconds(2);

constexpr uint8_t kStackFixLimit = 252; // above this no return address is saved on the stack
constexpr uint8_t kStackFixLowest = 2;  // below this the return address has no room

// A breakpoint's marks in its address's attribute word: enabled (bit 3) or disabled (bit 6).
uint16_t MarkedEnabled(uint16_t attr) { return static_cast<uint16_t>((attr & ~kAttrBreakOff) | kAttrBreak); }
uint16_t MarkedDisabled(uint16_t attr) { return static_cast<uint16_t>((attr & ~kAttrBreak) | kAttrBreakOff); }
uint16_t Unmarked(uint16_t attr) { return static_cast<uint16_t>(attr & ~(kAttrBreak | kAttrBreakOff)); }

constexpr uint32_t kBankWriteBytes = 14; // internal RAM 0x02-0x0F, 0x12-0x1F
constexpr uint32_t kTraceLineBytes = 16;

// The register-bank bytes that go to the chip before it resumes (R0 and R1 of bank 0 and
// 0x10-0x11 go with the return record), with the texts of a failed write.
struct BankWrite {
    uint8_t from;
    int preset;
    const char *stepFailed, *presetFailed, *goFailed;
};
const BankWrite kBankWrites[] = {
    {0x02, kIramPresetBank0, "Step : write to IRAM 02~0F failed!\n", "Step : write to IRAM 0~40 failed!\n",
     "Go API_ICE_WriteIRAM 02~0F Fail!\n"},
    {0x12, kIramPresetBank2, "Step : write to IRAM 12~1f failed!\n", "Step : write to IRAM 0~40 failed(2)!\n",
     "Go API_ICE_WriteIRAM 12~1f Fail!\n"},
};

void Pause1ms() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

[[noreturn]] void InternalError(const char *what) {
    std::fprintf(stderr, "RQ36Dll: internal error: %s\n", what);
    std::abort();
}

} // namespace

void CTargetDebug::ReportPc() {
    if (link_.pcSlot) *link_.pcSlot = reg.nPC;
}

bool CTargetDebug::EndSession(const std::string &text) {
    if (link_.disconnected) return false;
    link_.disconnected = 1;
    runState_ = kRunIdle;
    ctx_.SendIdeText(text);
    return false;
}

bool CTargetDebug::LoseBoard(const char *operation) {
    return EndSession(std::string("Board link lost: ") + operation + " failed. Debugging ends; start it again.\n");
}

bool CTargetDebug::BoardAnswers() {
    if (link_.disconnected) return false;
    CJvDriverRouter *driver = ctx_.Router();
    if (!driver) return LoseBoard("ReadIRAM");
    uint8_t byte = 0;
    return BoardDone(driver->Call(API_ICE_ReadIRAM, &byte, 0, 1), "ReadIRAM");
}

bool CTargetDebug::ResetTarget() {
    CJvDriverRouter *driver = ctx_.Router();
    if (link_.disconnected) return false;
    if (!driver) return LoseBoard("reset");
    driver->state._gEVMode = eWtriterMode;
    if (!BoardDone(driver->StartIceMode(), "StartIceMode")) return false;
    pageCopy_.Forget(); // the flash may have been programmed since the last session
    runState_ = kRunStopped;
    breakArmed_ = true;
    Pause1ms();
    BoardReadPC();
    if (link_.disconnected) return false;
    link_.registerDirty = false;
    ReadRegisters();
    ReportPc();
    return true;
}

int CTargetDebug::BoardReadPC() {
    bool expected = false;
    if (!readingPc_.compare_exchange_strong(expected, true)) return 0;
    struct Release {
        std::atomic<bool> &flag;
        ~Release() { flag = false; }
    } release{readingPc_};
    InvalidateXramWindows();
    // The project's skip switches: without the PC read every query reports a stop and the
    // registers stay those of the previous stop; without the SFR read a stop refreshes neither the
    // SFR image nor the internal RAM image.
    if (ctx_.Project().settings.SKIP_READ_PC) return 1;
    if (link_.disconnected || !ctx_.Router()) return 0;
    CJvDriverRouter &driver = *ctx_.Router();
    uint8_t context[kBreakContextBytes] = {};
    bool read = driver.Call(API_JV4410_ReadPC, context);
    uint8_t status = driver.Call(API_ICE_GetICECtrlStatus);
    for (int n = 1; read && status == 0 && ContextPc(context) == kPcRunning && n < kStopReads; ++n) {
        read = driver.Call(API_JV4410_ReadPC, context);
        status = driver.Call(API_ICE_GetICECtrlStatus);
    }
    if (!BoardDone(read, "ReadPC") || ContextPc(context) == kPcRunning) return 0;
    std::memcpy(context_, context, sizeof context_);
    reg.nPC = ContextPc(context_) | 0xFF000000;
    if (!ctx_.Project().settings.SKIP_READ_SFR) BoardReadSFR();
    if (link_.disconnected) return 0;
    if (LcdViewOn(ctx_)) UpdateLcdEditorRam(ctx_, sfr_);
    return 1;
}

void CTargetDebug::BoardReadSFR() {
    CJvDriverRouter &driver = *ctx_.Router();
    uint8_t sfrs[kAllSfrBytes] = {};
    if (!BoardDone(driver.Call(API_JV4410_ReadAllSFR, sfrs), "ReadAllSFR")) return;
    std::memcpy(sfr_ + 0x80, sfrs, sizeof sfrs);
    reg.sts = driver.Call(API_ICE_GetICECtrlStatus);
    if (!BoardDone(driver.Call(API_ICE_ReadIRAM, iram_, 0, sizeof iram_), "ReadIRAM")) return;
    sfr_[sfr::kPsw] = context_[kContextPsw];
    sfr_[sfr::kAcc] = context_[kContextAcc];
    sfr_[sfr::kDps] = context_[kContextDps];
    const size_t pointer = (context_[kContextDps] & 1) ? kContextDptr1 : kContextDptr0;
    sfr_[sfr::kDpl] = context_[pointer + 1];
    sfr_[sfr::kDph] = context_[pointer];
    sfr_[sfr::kSp] = static_cast<uint8_t>(context_[kContextSp] - kContextSpOffset);
    iram_[0x00] = context_[kContextR0];
    iram_[0x01] = context_[kContextR1];
    std::memcpy(iram_ + 0x10, context_ + kContextIram10, kContextIram10Bytes);
}

void CTargetDebug::StopExec() {
    if (!link_.running) return;
    link_.stopRequest = true;
    if (stopArmed_) return;
    stopArmed_ = true;
    if (ctx_.Router() && ctx_.Router()->Call(API_JV4410_SetHWBreak)) {
        runState_ = kRunStopped;
    } else {
        breakArmed_ = false;
        ctx_.ShowMessage("Stop set hardware break failed!");
        runState_ = kRunIdle;
        LoseBoard("SetHWBreak");
    }
}

bool CTargetDebug::LoadIramSaveFile(int preset) {
    const std::string file =
        ctx_.Project().m_strProjectBase.empty() ? "" : ctx_.Project().m_strProjectBase + kIramPresetSuffix;
    uint8_t bytes[kIramPresetBytes];
    std::string error;
    const IramPreset read = ReadIramPreset(file, preset, bytes, error);
    if (read == IramPreset::Malformed) ctx_.SendIdeText(error + "\n");
    if (read != IramPreset::Enabled) return false;
    std::memcpy(iram_, bytes, sizeof bytes);
    return true;
}

// The register banks' bytes go to the chip, each from its own address. Before a step an enabled
// preset first places internal RAM 0x00-0x3F in the image, and the write then covers all of it
// (the image is read back whole at the next stop, so a preset kept only there would be lost);
// `placed` tells that the step's traced preset is in the image already.
bool CTargetDebug::WriteRegisterBanks(bool step, bool placed) {
    if (link_.disconnected) return false;
    CJvDriverRouter &driver = *ctx_.Router();
    for (const BankWrite &w : kBankWrites) {
        const bool preset = step && (LoadIramSaveFile(w.preset) || placed);
        const uint8_t from = preset ? 0 : w.from;
        if (driver.Call(API_ICE_WriteIRAM, iram_ + from, from, preset ? kIramPresetBytes : kBankWriteBytes)) continue;
        if (step)
            ctx_.SendIdeText(preset ? w.presetFailed : w.stepFailed);
        else
            DebugOutput("%s", w.goFailed);
        return LoseBoard("WriteIRAM");
    }
    return true;
}

void CTargetDebug::TraceIram() {
    for (uint32_t line = 0; line < kIramPresetBytes; line += kTraceLineBytes) {
        std::string text = FormatChecked("IRAM %02X:", {line});
        for (uint32_t i = 0; i < kTraceLineBytes; ++i) text += FormatChecked(" %02X", {unsigned{iram_[line + i]}});
        ctx_.Log(kMainLog).Printf("%s\n", text.c_str());
    }
}

// The chip resumes at nPC with the return record.
bool CTargetDebug::Resume() {
    CJvDriverRouter &driver = *ctx_.Router();
    // The context carries the registers the host may have changed.
    context_[kContextPsw] = sfr_[sfr::kPsw];
    context_[kContextAcc] = sfr_[sfr::kAcc];
    context_[kContextDps] = sfr_[sfr::kDps];
    context_[kContextSp] = static_cast<uint8_t>(sfr_[sfr::kSp] + kContextSpOffset);
    uint8_t record[kReturnRecordBytes];
    BuildReturnRecord(context_, iram_, record);
    return BoardDone(driver.API_JV4410_SetBreakReturn(static_cast<uint16_t>(reg.nPC), record), "SetBreakReturn");
}

bool CTargetDebug::StepOne() {
    if (link_.disconnected) return false;
    CJvDriverRouter &driver = *ctx_.Router();
    const bool traced = LoadIramSaveFile(kIramPresetTraced);
    if (runState_ != kRunStopped) {
        if (!driver.Call(API_JV4410_SetHWBreak)) {
            breakArmed_ = false;
            ctx_.ShowMessage("Step set hardware break failed!");
            runState_ = kRunIdle;
            return LoseBoard("SetHWBreak");
        }
        runState_ = kRunStopped;
    }
    if (!WriteRegisterBanks(true, traced)) return false;
    if (!Resume()) {
        ctx_.SendIdeText("Step : set hardware break return failed!");
        return false;
    }
    BoardReadPC();
    if (link_.disconnected) return false;
    if (traced) TraceIram();
    ctx_.SendIdeText(FormatChecked("Step..PC=%04X..\n", {static_cast<unsigned>(ContextPc(context_))}));
    return true;
}

// Waits until the chip stops; a stop on a planted opcode moves the program counter back onto it.
// A board that fails a poll, or a chip that does not answer the stop request, ends the session.
void CTargetDebug::GoCmd() {
    if (link_.stopRequest) return;
    int texts = 0;
    for (int poll = 1; !BoardReadPC(); ++poll) {
        if (link_.disconnected) return;
        if (link_.stopRequest) StopExec(); // arms the hardware break once
        if (link_.disconnected) return;
        std::this_thread::sleep_for(kPollPause);
        if (poll % kRunningTextEvery != 0) continue;
        const bool requested = link_.stopRequest;
        ctx_.SendIdeText("Running....\n");
        if (requested && ++texts == kRunningTextsBeforeDead) {
            EndSession(ctx_.MessageText("ChipDead") + "\n");
            return;
        }
    }
    CJvDriverRouter &driver = *ctx_.Router();
    if (!(driver.Call(API_ICE_GetICECtrlStatus) & kStatusPlantedBreak)) return;
    const uint16_t pc = static_cast<uint16_t>(ContextPc(context_) - 1);
    const std::vector<uint8_t> &image = ctx_.CodeImage().data;
    if (!BoardDone(driver.Call(API_ICE_SetRetroCode, pc < image.size() ? image[pc] : 0), "SetRetroCode")) return;
    context_[kContextPc] = static_cast<uint8_t>(pc >> 8);
    context_[kContextPc + 1] = static_cast<uint8_t>(pc);
    reg.nPC = pc | 0xFF000000;
    const uint8_t s = context_[kContextSp];
    if (s <= kStackFixLimit && s >= kStackFixLowest) {
        iram_[s - 2] = static_cast<uint8_t>(pc);
        iram_[s - 1] = static_cast<uint8_t>(pc >> 8);
    }
}

void CTargetDebug::CountBreakpoints(int &exec, int &other) const {
    exec = other = 0;
    for (const RQ36Breakpoint *b = link_.breakListHead ? *link_.breakListHead : nullptr; b; b = b->next) {
        if (!(b->flags & RQ36_BP_ENABLED)) continue;
        if ((b->flags & RQ36_BP_KIND_MASK) == RQ36_BP_EXEC)
            ++exec;
        else
            ++other;
    }
}

// A chip with the breakpoint limit on keeps its breakpoints in the board's numbered slots: a set
// names the slot in place of the opcode, a clear names it at the clear address; the program's byte
// never goes to the board. Other chips get the breakpoint opcode, and the program's byte back.
bool CTargetDebug::SetClearBreakpoint(bool set, uint32_t address, uint8_t slot) {
    if (link_.disconnected) return false;
    const IC_INFO &chip = *ctx_.Selection().chip;
    CJvDriverRouter &driver = *ctx_.Router();
    const uint16_t at = static_cast<uint16_t>(address);
    const std::vector<uint8_t> &image = ctx_.CodeImage().data;
    const uint8_t opcode = set ? kPlantedBreakOpcode : (at < image.size() ? image[at] : 0);
    if (chip.IsPageRewriteChip()) {
        // Only the code copy changes here; the listed pages reach the flash together.
        pageCopy_.Fit(chip);
        return pageCopy_.SetByte(driver, at, opcode);
    }
    // A run that would plant breakpoints on a chip outside the group is refused before it starts.
    if (!chip.InBoardBreakpointGroup()) InternalError("a breakpoint planted on a chip without board breakpoints");
    if (!set && at >= chip.CodeSize()) {
        ctx_.ShowMessage("Address over range ! Please recheck target board and project set.");
        return false;
    }
    const bool slots = chip.UsesBreakpointSlots();
    const uint16_t boardAddress = slots && !set ? kClearSlotAddress : at;
    const uint8_t value = slots ? slot : opcode;
    const bool ok = BoardDone(driver.API_ICE_SetClrBP(boardAddress, value), "SetClrBP");
    ctx_.Log(kMainLog).Printf(
        set ? (ok ? " set Success : adr= %08x opc=%02X\n" : " set FAIL : adr= %08x opc=%02X\n")
            : (ok ? " CLR Success : adr= %08x opc=%02X  \n" : " CLR FAIL    : adr= %08x opc=%02X  \n"),
        address, value);
    uint8_t back = 0;
    return ok && BoardDone(driver.Call(API_ICE_ReadE2PROM, &back, at, 1), "ReadE2PROM");
}

bool CTargetDebug::SaCBreaks(bool set) {
    int exec = 0, other = 0;
    CountBreakpoints(exec, other);
    if (planted_ == set) return true;
    planted_ = set;
    if (other > 0) return true;
    // Each enabled execution breakpoint has its slot by its place among them: the run's refusal of
    // more breakpoints than the limit keeps every slot on the board.
    uint32_t slot = ctx_.Selection().chip->unBpStartIndex;
    for (const RQ36Breakpoint *b = link_.breakListHead ? *link_.breakListHead : nullptr; b; b = b->next)
        if ((b->flags & RQ36_BP_ENABLED) && (b->flags & RQ36_BP_KIND_MASK) == RQ36_BP_EXEC &&
            !SetClearBreakpoint(set, b->address, static_cast<uint8_t>(slot++)))
            return false;
    return !ctx_.Selection().chip->IsPageRewriteChip() || RewritePages();
}

bool CTargetDebug::RewritePages() {
    if (pageCopy_.RewriteListed(*ctx_.Router())) return true;
    ctx_.SendIdeText("Rewrite code page failed!\n");
    return false;
}

// The run's target on a page-rewrite chip: the breakpoint opcode in the copy, its page listed and
// written to the flash at once.
bool CTargetDebug::PlantPageBreakpoint(uint32_t address) {
    if (SetClearBreakpoint(true, address, kTargetBreakpointSlot) &&
        pageCopy_.RewritePageOf(*ctx_.Router(), address & 0xFFFF))
        return true;
    ctx_.SendIdeText("Rewrite code page failed!\n");
    return false;
}

int CTargetDebug::BrkWalk(uint32_t address) {
    for (RQ36Breakpoint *b = link_.breakListHead ? *link_.breakListHead : nullptr; b; b = b->next) {
        if (!(b->flags & RQ36_BP_ENABLED) || (b->flags & RQ36_BP_KIND_MASK) != RQ36_BP_EXEC ||
            (b->address & 0xFFFF) != (address & 0xFFFF))
            continue;
        if (b->passCount > 1) {
            --b->passCount;
            return 0;
        }
        if (b->command) {
            if (RQ36HostCallback callback = ctx_.Host().ideLink.Callback())
                callback(RQ36_CB_COMMAND, const_cast<char *>(b->command));
            return 0;
        }
        return 1;
    }
    return 2;
}

// Runs until a breakpoint of the host's list reaches its pass count, the target or a stop request.
// A breakpoint that lets the run go on is stepped over by the board's retro code; with conditional
// or access breakpoints the run goes by single steps, each judged.
bool CTargetDebug::GoUntil(uint32_t target) {
    const bool pageRewrite = ctx_.Selection().chip->IsPageRewriteChip();
    if (pageRewrite) pageCopy_.ClearList();
    if (link_.stopRequest) {
        link_.stopRequest = false;
        return false;
    }
    CJvDriverRouter &driver = *ctx_.Router();
    int exec = 0, other = 0;
    CountBreakpoints(exec, other);
    const uint16_t to = static_cast<uint16_t>(target);
    if (other == 0) {
        if (!SaCBreaks(true)) {
            link_.stopRequest = false;
            return false;
        }
    } else {
        ctx_.SendIdeText("Application does not run in real time because of conditional breakpoint(s) !\n");
    }
    const bool temporary = target != kNoTarget && other == 0 && !IsBreak(to);
    if (temporary && pageRewrite)
        PlantPageBreakpoint(to);
    else if (temporary)
        SetClearBreakpoint(true, to, kTargetBreakpointSlot);
    bool done = false;
    while (!done && !link_.stopRequest && !link_.disconnected) {
        if (other > 0) {
            if (!StepOne()) break;
        } else {
            if (!driver.Call(API_JV4410_ClearHWBreak)) {
                breakArmed_ = false;
                ctx_.SendIdeText("Clear Hardware break Fail!");
                ctx_.ShowMessage("Clear Hardware break Fail!!");
                runState_ = kRunIdle;
                LoseBoard("ClearHWBreak");
                break;
            }
            runState_ = kRunGoing;
            if (!WriteRegisterBanks(false, false)) break;
            if (!Resume()) {
                ctx_.SendIdeText("in GoUntil Set HW Return FAIL! \n");
                break;
            }
            Pause1ms();
            GoCmd();
            if (link_.stopRequest) break;
        }
        const uint16_t pc = static_cast<uint16_t>(reg.nPC);
        if (target != kNoTarget && pc == to && (temporary || other > 0))
            done = true;
        else if (other == 0)
            done = BrkWalk(pc) != 0; // 0: the board's retro code steps over it when the run goes on
        else
            done = IsBreak(pc) && BrkWalk(pc) == 1;
    }
    if (temporary) SetClearBreakpoint(false, to, kTargetBreakpointSlot);
    // The run state stays "going" unless a stop request armed the hardware break: the next step
    // arms it first.
    SaCBreaks(false);
    return done;
}

bool CTargetDebug::IsBreak(uint32_t address) const {
    for (const RQ36Breakpoint *b = link_.breakListHead ? *link_.breakListHead : nullptr; b; b = b->next)
        if ((b->flags & RQ36_BP_ENABLED) && (b->flags & RQ36_BP_KIND_MASK) == RQ36_BP_EXEC &&
            (b->address & 0xFFFF) == (address & 0xFFFF))
            return true;
    return false;
}

uint32_t CTargetDebug::GoStep(uint16_t code, uint32_t count, uint32_t address) {
    if (link_.disconnected || !ctx_.Router()) return 0;
    const IC_INFO &chip = *ctx_.Selection().chip;
    int exec = 0, other = 0;
    CountBreakpoints(exec, other);
    if (chip.UsesBreakpointSlots() && static_cast<uint32_t>(exec) > chip.unBpCount) {
        ctx_.ShowMessage(FormatChecked(ctx_.MessageText("TooManyBreakPoint"), {chip.unBpCount}));
        return 0;
    }
    // A chip whose debugger plants no breakpoints runs in real time only to a stop request: its
    // breakpoints and a go-to target would never stop it (with conditional breakpoints the run
    // goes by single steps and needs none).
    const bool wantsPlanted = (code == RQ36_GO_RUN && exec > 0) || code == RQ36_GO_UNTIL;
    if (wantsPlanted && other == 0 && !chip.InBoardBreakpointGroup() && !chip.IsPageRewriteChip()) {
        ctx_.ShowMessage(FormatChecked(ctx_.MessageText("NoBoardBreakpoints"), {chip.EmulationType()}));
        return 0;
    }
    uint32_t result = 0;
    switch (code) {
    case RQ36_GO_STOP:
        if (link_.running && std::this_thread::get_id() != runThread_) {
            // Another thread asks while a run polls: the polling thread arms the stop itself, so
            // the board is only ever used by one thread.
            link_.stopRequest = true;
            autoContinue_ = false;
            return 1;
        }
        link_.stopRequest = true;
        autoContinue_ = false;
        if (link_.running) {
            // Asked from the host's handling of a text line the run sent: the run ends itself.
            StopExec();
            return 1;
        }
        StopExec();
        AfterRun();
        runState_ = kRunStopped;
        return 1;
    case RQ36_GO_STEP:
        runThread_ = std::this_thread::get_id();
        link_.running = true;
        stopArmed_ = false;
        for (uint32_t i = 0; i < count && !link_.stopRequest; ++i)
            if (!StepOne()) break;
        runState_ = kRunStopped;
        link_.stopRequest = false;
        AfterRun();
        link_.running = false;
        break;
    case RQ36_GO_UNTIL:
    case RQ36_GO_RUN:
        runThread_ = std::this_thread::get_id();
        link_.running = true;
        stopArmed_ = false;
        autoContinue_ = code == RQ36_GO_RUN;
        // With the LCD view on, a go resumes after each breakpoint, so that the LCD editor follows
        // the program from stop to stop, until a stop request or the partner program's hold byte.
        // The first resume of a go says why, once: the breakpoint was reached, yet the run goes on.
        for (bool again = true, told = false; again;) {
            runState_ = kRunGoing;
            again = GoUntil(code == RQ36_GO_UNTIL ? address : kNoTarget) && autoContinue_ && LcdViewOn(ctx_) &&
                    ctx_.SharedState().HoldByte() != kHoldOn;
            if (!again || told) continue;
            told = true;
            ctx_.SendIdeText(FormatChecked("The LCD view is on (\"show LCD in debug\"): the go resumes after the stop "
                                           "at %04X until a stop request or the LCD editor's hold.\n",
                                           {static_cast<unsigned>(StopPc())}));
        }
        link_.stopRequest = false;
        AfterRun();
        link_.running = false;
        break;
    default: break;
    }
    if (link_.disconnected) {
        ctx_.StopTarget();
        return result;
    }
    ReadRegisters();
    ReportPc();
    return result;
}

uint32_t CTargetDebug::BpInfo(uint16_t code, uint32_t address) {
    if (link_.disconnected) return 0;
    if (code == RQ36_BPINFO_DISABLE_ALL || code == RQ36_BPINFO_KILL_ALL) {
        uint32_t n = 0;
        for (RQ36Breakpoint *b = link_.breakListHead ? *link_.breakListHead : nullptr; b; b = b->next) {
            if ((b->flags & RQ36_BP_KIND_MASK) != RQ36_BP_EXEC) continue;
            uint16_t *attr = GetAttributePtr(b->address);
            if (code == RQ36_BPINFO_DISABLE_ALL) {
                if (!(b->flags & RQ36_BP_ENABLED) || !attr || !(*attr & kAttrBreak)) continue;
                *attr = MarkedDisabled(*attr);
            } else if (attr) {
                *attr = Unmarked(*attr);
            }
            ++n;
        }
        return n;
    }
    uint16_t *attr = GetAttributePtr(address);
    if (!attr) return RQ36_BPINFO_NO_ATTRIBUTE;
    switch (code) {
    case RQ36_BPINFO_QUERY:
    case RQ36_BPINFO_QUERY_7: return *attr & RQ36_BPINFO_QUERY_MASK;
    case RQ36_BPINFO_ENABLE:
        if (*attr & kAttrBreakOff) *attr = MarkedEnabled(*attr);
        return 0;
    case RQ36_BPINFO_DISABLE:
        if (*attr & kAttrBreak) *attr = MarkedDisabled(*attr);
        return 0;
    case RQ36_BPINFO_KILL: *attr = Unmarked(*attr); return 0;
    case RQ36_BPINFO_SET_ENABLED: *attr = MarkedEnabled(*attr); return 0;
    default: return 0;
    }
}

bool CTargetDebug::MarkBreakpoint(uint16_t code, uint32_t address, bool enabled) {
    uint16_t *attr = GetAttributePtr(address);
    if (!attr) return false;
    if (code == RQ36_BRK_SET || code == RQ36_BRK_CHANGE)
        *attr = enabled ? MarkedEnabled(*attr) : MarkedDisabled(*attr);
    else if (code == RQ36_BRK_KILL)
        *attr = Unmarked(*attr);
    return true;
}
