// The debugger's side against the in-process simulated board with the s51 core: runs to
// breakpoints with pass counts and command texts, go-to-address, steps, the stop request from a
// second thread and from the host's handling of "Running....", the memory spaces and their cache,
// and the register image.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "chipdb/shared_blocks.h"
#include "emulink/burn_maker.h"
#include "host/iram_presets.h"
#include "host/page_rewrite.h"
#include "host/target_debug.h"
#include "sim/s51_core.h"
#include "tests/fake_editor.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"

using namespace linktest;

namespace {

// 0000 MOV SP,#50h
// 0003 MOV 30h,#0 / MOV 31h,#0
// 0009 INC 30h / LCALL 0020h / SJMP 0009h        (loop)
// 0020 INC 31h / RET                               (bump)
// 0030 SJMP 0030h                                  (spin, for the stop request)
std::vector<uint8_t> Program() {
    std::vector<uint8_t> p(0x40, 0);
    const uint8_t head[] = {0x75, 0x81, 0x50, 0x75, 0x30, 0x00, 0x75, 0x31,
                            0x00, 0x05, 0x30, 0x12, 0x00, 0x20, 0x80, 0xF9};
    std::copy(std::begin(head), std::end(head), p.begin());
    p[0x20] = 0x05, p[0x21] = 0x31, p[0x22] = 0x22;
    p[0x30] = 0x80, p[0x31] = 0xFE;
    return p;
}
constexpr uint32_t kLoop = 0x0009, kAfterCall = 0x000E, kBump = 0x0020, kBumpRet = 0x0022, kSpin = 0x0030;
constexpr uint32_t kCode = 0xFF000000, kData = 0xF0000000, kIdata = 0xF3000000, kXdata = 0x01000000;
constexpr uint16_t kGoStop = RQ36_GO_STOP, kGoStep = RQ36_GO_STEP, kGoUntil = RQ36_GO_UNTIL, kGo = RQ36_GO_RUN;

std::vector<std::string> gCommands;
uintptr_t HostCommands(uint32_t code, void *text) {
    if (code == RQ36_CB_COMMAND) gCommands.push_back(static_cast<const char *>(text));
    return 0;
}

struct DebugRig : SimRig {
    explicit DebugRig(const std::vector<uint8_t> &program = Program(), SimKind kind = SimKind::Scsi,
                      const char *chip = "RQ36F16", const std::string &folder = kDriverDataFolder,
                      const SimFaults &faults = SimFaults())
        : SimRig(
              chip, kind, faults, [](std::string &e) -> std::unique_ptr<CpuCore> { return S51Core::Start(e); },
              folder) {
        std::copy(program.begin(), program.end(), board->MainFlash().begin());
        EXPECT_EQ(Connect(), 0);
        Ctx().Work().toolMode = false;
        Ctx().CodeImage().data.assign(Chip().unFlashSize, 0);
        std::copy(program.begin(), program.end(), Ctx().CodeImage().data.begin());
        Ctx().Work().makeResult = kBurnMade;
        link.callback = HostCommands;
        link.breakListHead = &head;
        link.pcSlot = &pc;
        Ctx().SetIdeLink(link.Link(&Ctx().Host().targetOptions));
        debug = std::make_unique<CTargetDebug>(Ctx(), link);
        debug->ResetTarget();
        gCommands.clear();
    }
    // Adds an enabled execution breakpoint.
    RQ36Breakpoint &Break(uint32_t address, uint32_t passCount = 1, const char *command = nullptr) {
        records.push_back(std::make_unique<RQ36Breakpoint>());
        RQ36Breakpoint &b = *records.back();
        b = RQ36Breakpoint{};
        b.flags = RQ36_BP_ENABLED | RQ36_BP_EXEC;
        b.address = kCode | address;
        b.passCount = passCount;
        b.command = command;
        b.next = head;
        head = &b;
        return b;
    }
    uint8_t Byte(uint32_t address) {
        uint8_t v = 0;
        EXPECT_EQ(debug->ReadMemory(address, &v, 1), 0u);
        return v;
    }

    HOST_LINK link;
    std::unique_ptr<CTargetDebug> debug;
    RQ36Breakpoint *head = nullptr;
    std::vector<std::unique_ptr<RQ36Breakpoint>> records;
    uint32_t pc = 0;
};

} // namespace

TEST(RunControl, BreakpointsStopAfterTheirPassCount) {
    DebugRig rig;
    EXPECT_EQ(rig.debug->StopPc(), 0);
    rig.Break(kBump);
    rig.debug->GoStep(kGo, 0, 0);
    EXPECT_EQ(rig.pc, kCode | kBump);
    EXPECT_EQ(rig.Byte(kData | 0x30), 1);
    EXPECT_EQ(rig.Byte(kData | 0x31), 0);
    // The breakpoint's opcode is the program's again while stopped.
    EXPECT_EQ(rig.Byte(kCode | kBump), 0x05);

    rig.head->passCount = 3;
    rig.debug->GoStep(kGo, 0, 0);
    EXPECT_EQ(rig.pc, kCode | kBump);
    EXPECT_EQ(rig.Byte(kData | 0x30), 4); // two arrivals counted down, the third stops
    EXPECT_EQ(rig.Byte(kData | 0x31), 3);
    EXPECT_EQ(rig.head->passCount, 1u);
}

TEST(RunControl, ACommandTextGoesToTheHostAndTheRunGoesOn) {
    DebugRig rig;
    rig.Break(kBump, 1, "print x");
    rig.Break(kAfterCall);
    rig.debug->GoStep(kGo, 0, 0);
    EXPECT_EQ(rig.pc, kCode | kAfterCall);
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0], "print x");
    EXPECT_EQ(rig.Byte(kData | 0x31), 1); // bump ran past its breakpoint
}

TEST(RunControl, ConditionalBreakpointsMakeTheRunGoBySingleSteps) {
    DebugRig rig;
    rig.Break(kBump, 2);
    RQ36Breakpoint &conditional = rig.Break(kSpin);
    conditional.flags = RQ36_BP_ENABLED | RQ36_BP_CONDITIONAL;
    rig.debug->GoStep(kGo, 0, 0);
    EXPECT_TRUE(rig.Sink().Said("Application does not run in real time because of conditional breakpoint(s) !\n"));
    EXPECT_EQ(rig.pc, kCode | kBump);
    EXPECT_EQ(rig.Byte(kData | 0x30), 2); // the second arrival
    // Nothing was planted: code reads show the program.
    uint8_t opcode = 0;
    ASSERT_TRUE(rig.router->Call(API_ICE_ReadE2PROM, &opcode, kBump, 1));
    EXPECT_EQ(opcode, 0x05);
}

TEST(RunControl, GoToAnAddressStopsThereAndRestoresItsOpcode) {
    DebugRig rig;
    rig.debug->GoStep(kGoUntil, 0, kCode | kBumpRet);
    EXPECT_EQ(rig.pc, kCode | kBumpRet);
    EXPECT_EQ(rig.Byte(kCode | kBumpRet), 0x22);
    // The next go-to passes the old target without stopping.
    rig.debug->GoStep(kGoUntil, 0, kCode | kAfterCall);
    EXPECT_EQ(rig.pc, kCode | kAfterCall);
    EXPECT_EQ(rig.Byte(kData | 0x31), 1);
}

TEST(RunControl, StepsRunOneInstructionEach) {
    DebugRig rig;
    rig.Break(kBump);
    rig.debug->GoStep(kGo, 0, 0);
    rig.debug->GoStep(kGoStep, 1, 0);
    EXPECT_EQ(rig.pc, kCode | kBumpRet);
    EXPECT_EQ(rig.Byte(kData | 0x31), 1);
    rig.debug->GoStep(kGoStep, 2, 0); // RET, then SJMP
    EXPECT_EQ(rig.pc, kCode | kLoop);
}

TEST(RunControl, AStopRequestEndsARunFromAnotherThreadOrTheTextHandler) {
    for (bool fromHandler : {false, true}) {
        SCOPED_TRACE(fromHandler ? "text handler" : "second thread");
        DebugRig rig;
        uint32_t spin = kCode | kSpin;
        ASSERT_EQ(rig.debug->RegAcc(RQ36_REG_WRITE, RQ36_REGNUM_PC, &spin), RQ36_AG_OK);
        std::thread stopper;
        if (fromHandler) {
            rig.Sink().onText = [&](const std::string &text) {
                if (text == "Running....\n") rig.debug->GoStep(kGoStop, 0, 0);
            };
        } else {
            stopper = std::thread([&] {
                while (!rig.debug->Running()) std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                rig.debug->GoStep(kGoStop, 0, 0);
            });
        }
        rig.debug->GoStep(kGo, 0, 0);
        if (stopper.joinable()) stopper.join();
        EXPECT_EQ(rig.pc & 0xFFFF, kSpin);
        EXPECT_EQ(rig.debug->RunState(), kRunStopped);
        EXPECT_FALSE(rig.debug->Running());
        EXPECT_FALSE(rig.link.stopRequest);
    }
}

TEST(RunControl, BreakpointInfoRecordsWhatTheHostAsked) {
    DebugRig rig;
    const uint32_t at = kCode | kBump;
    EXPECT_EQ(rig.debug->BpInfo(11, at), 0x80000000u); // no attribute words yet
    rig.debug->MapMemory(kCode, 0x100, 0);
    EXPECT_EQ(rig.debug->BpInfo(11, at), 0u);
    EXPECT_EQ(rig.debug->BpInfo(1, at), kAttrBreak);
    rig.debug->BpInfo(9, at);
    EXPECT_EQ(rig.debug->BpInfo(1, at), kAttrBreakOff);
    rig.debug->BpInfo(8, at);
    EXPECT_EQ(rig.debug->BpInfo(1, at), kAttrBreak);
    rig.debug->BpInfo(10, at);
    EXPECT_EQ(rig.debug->BpInfo(1, at), 0u);
}

// AG_BreakFunc marks a breakpoint record as the host holds it, a disabled one included.
TEST(RunControl, BreakFuncMarksTheRecordEnabledOrDisabled) {
    DebugRig rig;
    const uint32_t at = kCode | kBump;
    EXPECT_FALSE(rig.debug->MarkBreakpoint(RQ36_BRK_SET, at, true)); // no attribute words yet
    rig.debug->MapMemory(kCode, 0x100, 0);
    uint16_t *attr = rig.debug->GetAttributePtr(at);
    ASSERT_NE(attr, nullptr);
    const uint16_t marks = kAttrBreak | kAttrBreakOff, others = *attr & ~marks;
    struct Case {
        const char *what;
        uint16_t before, code;
        bool enabled;
        uint16_t after;
    } cases[] = {
        {"set, enabled", 0, RQ36_BRK_SET, true, kAttrBreak},
        {"set, disabled", 0, RQ36_BRK_SET, false, kAttrBreakOff},
        {"changed to disabled", kAttrBreak, RQ36_BRK_CHANGE, false, kAttrBreakOff},
        {"changed to enabled", kAttrBreakOff, RQ36_BRK_CHANGE, true, kAttrBreak},
        {"killed, enabled", kAttrBreak, RQ36_BRK_KILL, true, 0},
        {"killed, disabled", kAttrBreakOff, RQ36_BRK_KILL, false, 0},
        {"nothing", kAttrBreakOff, RQ36_BRK_NOTHING, true, kAttrBreakOff},
    };
    for (const Case &c : cases) {
        *attr = others | c.before;
        EXPECT_TRUE(rig.debug->MarkBreakpoint(c.code, at, c.enabled)) << c.what;
        EXPECT_EQ(*attr, others | c.after) << c.what;
        EXPECT_EQ(rig.debug->BpInfo(RQ36_BPINFO_QUERY, at), c.after) << c.what;
    }
}

// A go with the LCD view on resumes after each breakpoint (the LCD editor gets the LCD RAM at every
// stop) until the partner program sets its hold byte in the shared state block; without the view,
// or with the hold byte set, it stops at the first breakpoint as any go does.
TEST(RunControl, AGoWithTheLcdViewRunsFromStopToStopUntilTheHoldByte) {
    testsupport::TempDir runtime;
    const char *runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtimeBefore ? runtimeBefore : "";
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    struct RuntimeBack {
        std::string value;
        ~RuntimeBack() { value.empty() ? unsetenv("XDG_RUNTIME_DIR") : setenv("XDG_RUNTIME_DIR", value.c_str(), 1); }
    } runtimeBack{savedRuntime};
    const std::string suffix = ".hold" + std::to_string(::getpid());
    auto rigOf = [&](bool view, uint8_t hold) {
        auto rig = std::make_unique<DebugRig>(Program(), SimKind::Scsi, "RQ36L16");
        rig->Ctx().SharedState().SetNameSuffix(suffix);
        EXPECT_TRUE(rig->Ctx().SharedState().CreateMappings("driver", "host"));
        rig->Ctx().SharedState().StateBlock()[kHoldByte] = hold;
        rig->Ctx().Project().m_bLcdView = view;
        rig->Break(kBump);
        return rig;
    };
    struct Case {
        const char *what;
        bool view;
        uint8_t hold;
    } cases[] = {{"the LCD view off", false, 0}, {"the hold byte set", true, kHoldOn}};
    for (const Case &c : cases) {
        auto rig = rigOf(c.view, c.hold);
        rig->debug->GoStep(kGo, 0, 0);
        EXPECT_EQ(rig->pc, kCode | kBump) << c.what;
        EXPECT_EQ(rig->Byte(kData | 0x31), 0) << c.what; // the first arrival
    }

    auto rig = rigOf(true, 0);
    FakeEditor editor(rig->Ctx().LcdLink().EditorFolder()); // the editor of this session
    auto ramNotices = [&] {
        size_t n = 0;
        for (const auto &m : editor.Messages()) n += m.first == kLcdRamWritten;
        return n;
    };
    const size_t before = ramNotices();
    std::atomic<bool> ended{false};
    std::thread run([&] {
        rig->debug->GoStep(kGo, 0, 0);
        ended = true;
    });
    constexpr size_t kStops = 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ramNotices() < before + kStops && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ended) << "the run stopped at its first breakpoint";
    rig->Ctx().SharedState().StateBlock()[kHoldByte] = kHoldOn;
    while (!ended && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended) {
        ADD_FAILURE() << "the hold byte did not end the run";
        rig->debug->GoStep(kGoStop, 0, 0);
    }
    run.join();
    EXPECT_EQ(rig->pc, kCode | kBump);
    EXPECT_GE(rig->Byte(kData | 0x31), kStops - 1); // bump ran between the stops
}

TEST(MemoryAccess, CodeReadsEndAtTheCodeSize) {
    DebugRig rig;
    uint8_t b = 0x11;
    uint32_t error = 0;
    const uint32_t size = rig.Chip().CodeSize();
    EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_READ, &b, kCode | size, error, 1), RQ36_AG_OK);
    EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_READ, &b, kCode | (size + 1), error, 1), RQ36_AG_READ_FAILED);
    EXPECT_EQ(error, kCode | (size + 1));
    b = 0x11;
    EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_RDOPC, &b, size + 1, error, 1), RQ36_AG_OK);
    EXPECT_EQ(b, 0x11);
    EXPECT_EQ(rig.debug->MemAcc(9, &b, kCode, error, 1), RQ36_AG_INVALID);
}

TEST(MemoryAccess, RegisterBanksWaitForTheNextRunOtherInternalRamGoesAtOnce) {
    DebugRig rig;
    const uint8_t bytes[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    EXPECT_EQ(rig.debug->WriteMemory(kIdata | 0x1E, bytes, 4), 0u);
    uint8_t chip[4] = {};
    ASSERT_TRUE(rig.router->Call(API_ICE_ReadIRAM, chip, 0x1E, 4));
    EXPECT_NE(chip[0], 0xA1);
    EXPECT_EQ(chip[2], 0xA3);
    EXPECT_EQ(chip[3], 0xA4);
    EXPECT_EQ(rig.Byte(kIdata | 0x1E), 0xA1);
    EXPECT_EQ(rig.Byte(kData | 0x1F), 0xA2);
    // A write past the end of internal RAM fails with its address.
    EXPECT_EQ(rig.debug->WriteMemory(kIdata | 0xFF, bytes, 2), kIdata | 0x100);
}

TEST(MemoryAccess, SfrsTheChipForbidsAreRefused) {
    DebugRig rig;
    uint8_t b = 0x12;
    uint32_t error = 0;
    EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_WRITE, &b, kData | 0xF7, error, 1), RQ36_AG_WRITE_FAILED);
    EXPECT_EQ(error, kData | 0xF7);
    EXPECT_TRUE(rig.Sink().Said("\nAddress F7 can't be edited\n"));
}

// An SFR written through the memory space or edited in the register view (a port, B) is the
// chip's value after the next step, on both boards.
TEST(MemoryAccess, SfrWritesReachTheChipOnBothBoards) {
    constexpr uint8_t kP1 = 0x90, kB = 0xF0;
    for (SimKind kind : {SimKind::Hid, SimKind::Scsi}) {
        SCOPED_TRACE(kind == SimKind::Hid ? "hid" : "scsi");
        DebugRig rig(Program(), kind);
        uint8_t port = 0x3C;
        uint32_t error = 0;
        ASSERT_EQ(rig.debug->MemAcc(RQ36_MEM_WRITE, &port, kData | kP1, error, 1), RQ36_AG_OK);
        rig.debug->ReadRegisters(); // the view shows the written port
        REG51 image = rig.debug->reg;
        image.b = 0x5A;
        rig.debug->WriteRegisters(image);
        rig.debug->GoStep(kGoStep, 1, 0);
        EXPECT_EQ(rig.Byte(kData | kP1), 0x3C);
        EXPECT_EQ(rig.Byte(kData | kB), 0x5A);
        rig.debug->ReadRegisters();
        EXPECT_EQ(rig.debug->reg.b, 0x5A);
    }
}

// An external-data write crossing the end of the external-RAM window (0000-00FF on RQ36F16)
// writes the bytes inside it and fails at the first byte outside every window, with a text; the
// host's buffer shows the bytes outside every window as 0x88.
TEST(MemoryAccess, AnExternalDataWriteAcrossTheWindowEndWritesItsPartInside) {
    DebugRig rig;
    const uint8_t before[4] = {0x11, 0x22, 0x33, 0x44};
    ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, before, 0x00FE, 4));
    uint8_t bytes[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    uint32_t error = 0;
    EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_WRITE, bytes, kXdata | 0x00FE, error, 4), RQ36_AG_WRITE_FAILED);
    EXPECT_EQ(error, kXdata | 0x0100);
    EXPECT_TRUE(rig.Sink().Said("Write XRam: 2 byte(s), the first at 0x0100, lie in no external RAM that this "
                                "chip's debugger writes (emulation type 0): they were not written.\n"));
    uint8_t board[4] = {};
    ASSERT_TRUE(rig.router->API_ICE_ReadXRAM(board, 0x00FE, 4));
    const uint8_t expected[4] = {0xA1, 0xA2, 0x33, 0x44};
    EXPECT_TRUE(std::equal(board, board + 4, expected));
    const uint8_t shown[4] = {0xA1, 0xA2, 0x88, 0x88};
    EXPECT_TRUE(std::equal(bytes, bytes + 4, shown));
    EXPECT_EQ(rig.Byte(kXdata | 0x00FF), 0xA2);
}

TEST(MemoryAccess, ExternalDataIsCachedUntilTheNextRun) {
    DebugRig rig;
    rig.Ctx().Host().targetOptions.flags |= RQ36_OPT_CACHE_MEMORY;
    rig.debug->MapMemory(kXdata, 0x100, 0);
    const uint8_t seed = 0x6C;
    ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, &seed, 0x10, 1));
    EXPECT_EQ(rig.Byte(kXdata | 0x10), seed);
    const uint8_t changed = 0x3D;
    ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, &changed, 0x10, 1));
    EXPECT_EQ(rig.Byte(kXdata | 0x10), seed); // served from the cache
    rig.debug->GoStep(kGoStep, 1, 0);
    EXPECT_EQ(rig.Byte(kXdata | 0x10), changed);
}

TEST(MemoryAccess, CodeWritesStayOutOfTheVectorAreaAndTheCode) {
    struct Case {
        uint32_t address, count;
        uint32_t result;
        bool disconnects;
        const char *message; // the message box, or nullptr
    } cases[] = {
        {0x0100, 2, RQ36_AG_OK, false, nullptr},
        {0x0032, 2, RQ36_AG_WRITE_FAILED, true, // touches 0x33
         "1.Code Range Error!! 0x33~0x3A Can't Be Used!!\n\n2.Link the program with fennic's CODE(0040H-3BFFH) "
         "control"},
        {0x3BFF, 2, RQ36_AG_WRITE_FAILED, true, // the monitor's section starts at 0x3C00
         "\nDebug section overlap! Please reference user manual.\n Debug vector is 0x0033 and error address is "
         "0x3C00. \n"},
        {0x3FEF, 1, RQ36_AG_WRITE_FAILED, true, nullptr},
        {0x3FF0, 2, RQ36_AG_OK, false, nullptr}, // past the section
        {0x3FFF, 2, RQ36_AG_WRITE_FAILED, false, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        DebugRig rig;
        const uint8_t bytes[2] = {0x12, 0x34};
        const uint8_t before = rig.board->MainFlash()[c.address];
        uint32_t error = 0;
        EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_WRITE, const_cast<uint8_t *>(bytes), kCode | c.address, error, c.count),
                  c.result);
        EXPECT_EQ(rig.link.disconnected != 0, c.disconnects);
        if (c.result != RQ36_AG_OK) {
            EXPECT_EQ(rig.board->MainFlash()[c.address], before);
        }
        if (c.message) {
            EXPECT_TRUE(rig.Sink().Shown(c.message));
        }
    }
}

// A page-select flash only clears bits until its page is erased: a code write that needs a bit set
// is read back, tried three times, and fails with the first address that differs.
TEST(MemoryAccess, ACodeWriteTheFlashCannotTakeFails) {
    DebugRig rig(Program(), SimKind::Hid, "RQ36KA1100");
    const uint8_t clears = 0x00, sets = 0xFF;
    uint32_t error = 0;
    const uint32_t at = 0x0010; // a 0x00 byte of the program
    ASSERT_EQ(rig.board->MainFlash()[at], 0x00);
    EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_WRITE, const_cast<uint8_t *>(&clears), kCode | at, error, 1), RQ36_AG_OK);
    EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_WRITE, const_cast<uint8_t *>(&sets), kCode | at, error, 1),
              RQ36_AG_WRITE_FAILED);
    EXPECT_EQ(error, kCode | at);
    EXPECT_EQ(rig.board->MainFlash()[at], 0x00);
    EXPECT_TRUE(rig.Sink().Shown(rig.Ctx().MessageText("DebugVerifyErr") + "(0x10)"));
    EXPECT_EQ(rig.Ctx().CodeImage().data[at], 0x00); // the image keeps what the flash holds
}

// A code write while debugging programs the flash; the board stays in emulator mode with the chip
// stopped where it was, so the next run starts from there and runs the written code.
TEST(MemoryAccess, ACodeWriteWhileDebuggingKeepsTheSessionRunnable) {
    for (SimKind kind : {SimKind::Hid, SimKind::Scsi}) {
        SCOPED_TRACE(kind == SimKind::Hid ? "hid" : "scsi");
        DebugRig rig(Program(), kind);
        rig.Break(kBump);
        rig.debug->GoStep(kGo, 0, 0);
        ASSERT_EQ(rig.debug->StopPc(), kBump);
        // bump becomes INC 31h / INC 31h / RET: the counter goes up by two per call from now on.
        const uint8_t twice[3] = {0x05, 0x31, 0x22};
        uint32_t error = 0;
        ASSERT_EQ(rig.debug->MemAcc(RQ36_MEM_WRITE, const_cast<uint8_t *>(twice), kCode | (kBump + 2), error, 3),
                  RQ36_AG_OK);
        EXPECT_EQ(rig.board->MainFlash()[kBump + 2], 0x05);
        rig.debug->GoStep(kGo, 0, 0);
        EXPECT_EQ(rig.debug->StopPc(), kBump);
        EXPECT_EQ(rig.Byte(kData | 0x31), 2);
        rig.debug->GoStep(kGo, 0, 0);
        EXPECT_EQ(rig.debug->StopPc(), kBump);
        EXPECT_EQ(rig.Byte(kData | 0x31), 4);
        EXPECT_EQ(rig.Byte(kData | 0x30), 3);
    }
}

TEST(Registers, RegistersFollowTheBankThePswSelects) {
    DebugRig rig;
    REG51 image = rig.debug->reg;
    image.psw = 0x10; // bank 2
    image.Rn[3] = 0x77;
    rig.debug->WriteRegisters(image);
    EXPECT_EQ(rig.Byte(kData | 0x13), 0x77);
    EXPECT_EQ(rig.debug->RowValueText(0x104), "2       "); // "rs"
    uint8_t acc = 0x42;
    EXPECT_EQ(rig.debug->RegAcc(RQ36_REG_WRITE, RQ36_REGNUM_ACC, &acc), RQ36_AG_OK);
    EXPECT_EQ(rig.debug->reg.acc, 0x42);
}

namespace {

// The 16 bytes of one preset key: first, first + 1, ...
std::string PresetLine(int preset, int part, int first) {
    std::string line = "IRAM_" + std::to_string(preset) + "_" + std::to_string(part) + " =";
    char byte[4];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(byte, sizeof byte, " %02X", (first + part * 16 + i) & 0xFF);
        line += byte;
    }
    return line + "\n";
}
std::string Preset(int preset, int first, const char *enable = "1") {
    std::string text = "Enable_" + std::to_string(preset) + " = " + enable + "\n";
    for (int part = 0; part < 4; ++part) text += PresetLine(preset, part, first);
    return text;
}

} // namespace

TEST(IramPresets, PresetValuesAreSixteenHexBytesPerKey) {
    struct Case {
        const char *name;
        std::string text;
        IramPreset result;
        uint8_t first; // byte 0 when enabled
    } cases[] = {
        {"enabled", Preset(0, 0x40), IramPreset::Enabled, 0x40},
        {"commas and one-digit bytes",
         "Enable_0=1\nIRAM_0_0=1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10\n" + PresetLine(0, 1, 0) + PresetLine(0, 2, 0) +
             PresetLine(0, 3, 0),
         IramPreset::Enabled, 0x01},
        {"switched off", Preset(0, 0x40, "0"), IramPreset::Disabled, 0},
        {"no enable key", PresetLine(0, 0, 0), IramPreset::Disabled, 0},
        {"fifteen bytes", "Enable_0=1\nIRAM_0_0=00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E\n", IramPreset::Malformed,
         0},
        {"seventeen bytes", "Enable_0=1\nIRAM_0_0=00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\n",
         IramPreset::Malformed, 0},
        {"not hexadecimal", "Enable_0=1\nIRAM_0_0=00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E GG\n",
         IramPreset::Malformed, 0},
        {"three digits", "Enable_0=1\nIRAM_0_0=000 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n",
         IramPreset::Malformed, 0},
        {"a key missing", "Enable_0=1\n" + PresetLine(0, 0, 0) + PresetLine(0, 1, 0) + PresetLine(0, 3, 0),
         IramPreset::Malformed, 0},
        {"another preset enabled", Preset(1, 0x40), IramPreset::Disabled, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        dir.Write("p.iram", c.text);
        uint8_t bytes[kIramPresetBytes];
        std::fill(std::begin(bytes), std::end(bytes), 0xEE);
        std::string error;
        EXPECT_EQ(ReadIramPreset(dir.File("p.iram"), 0, bytes, error), c.result);
        EXPECT_EQ(bytes[0], c.result == IramPreset::Enabled ? c.first : 0xEE);
        EXPECT_EQ(error.empty(), c.result != IramPreset::Malformed);
    }
    uint8_t bytes[kIramPresetBytes] = {};
    std::string error;
    EXPECT_EQ(ReadIramPreset("/nonexistent/p.iram", 0, bytes, error), IramPreset::Missing);
    EXPECT_EQ(ReadIramPreset("", 0, bytes, error), IramPreset::Missing);
}

// A step places an enabled preset at internal RAM 0x00-0x3F on the chip, each byte at its own
// address; the preset read last wins. Without one the chip keeps its bytes above the register banks.
TEST(IramPresets, AStepPlacesTheEnabledPresetOnTheChip) {
    struct Case {
        const char *name;
        std::string text;
        int first; // the preset's first byte, -1: no preset placed
        const char *said;
    } cases[] = {
        {"no file", "", -1, nullptr},
        {"first bank's preset", Preset(0, 0x40), 0x40, nullptr},
        {"third bank's preset", Preset(1, 0x80), 0x80, nullptr},
        {"traced preset", Preset(2, 0xA0), 0xA0, nullptr},
        {"both banks' presets: the later one wins", Preset(0, 0x40) + Preset(1, 0x80), 0x80, nullptr},
        {"switched off", Preset(0, 0x40, "0"), -1, nullptr},
        {"malformed", "Enable_0 = 1\nIRAM_0_0 = 01\n", -1, "IRAM_0_0 needs 16 hexadecimal bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        DebugRig rig;
        if (!c.text.empty()) dir.Write("proj.iram", c.text);
        rig.Ctx().Project().m_strProjectBase = dir.File("proj");
        uint8_t before[0x40] = {}, after[0x40] = {};
        for (uint8_t i = 0x20; i < 0x40; ++i) before[i] = static_cast<uint8_t>(0x11 + i);
        ASSERT_TRUE(rig.router->Call(API_ICE_WriteIRAM, before + 0x20, 0x20, 0x20));
        rig.debug->GoStep(kGoStep, 1, 0); // MOV SP,#50h leaves internal RAM alone
        EXPECT_EQ(rig.pc, kCode | 3);
        // As the debugger shows internal RAM at the stop (the board keeps R0, R1 and 0x10-0x14 in
        // the break context).
        for (uint32_t i = 0; i < sizeof after; ++i) {
            after[i] = rig.Byte(kIdata | i);
            if (c.first >= 0) {
                EXPECT_EQ(after[i], (c.first + i) & 0xFF) << i;
            } else if (i >= 0x20) {
                EXPECT_EQ(after[i], before[i]) << i;
            }
        }
        if (c.said) {
            EXPECT_TRUE(rig.Sink().Said(c.said));
        }
    }
}

// An extra external-RAM window keeps one loaded flag per 256-byte page, however large it is: every
// page is read from the board once between two stops.
TEST(MemoryAccess, ExtraWindowsLoadEachPageOnceBetweenStops) {
    const uint32_t kStart = 0x2000, kEnd = 0x3FFF; // 32 pages
    const uint32_t addresses[] = {kStart, kStart + 0x0FFF, kStart + 0x1000, kStart + 0x17FF, kEnd};
    for (uint32_t address : addresses) {
        SCOPED_TRACE(address);
        DebugRig rig;
        XRAM_BLOCK window;
        window.start = kStart, window.end = kEnd, window.size = kEnd - kStart + 1;
        rig.Chip().xramPlusList.push_back(window);
        const uint8_t first = 0x5A, second = 0xA5;
        ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, &first, static_cast<uint16_t>(address), 1));
        EXPECT_EQ(rig.Byte(kXdata | address), first);
        ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, &second, static_cast<uint16_t>(address), 1));
        EXPECT_EQ(rig.Byte(kXdata | address), first); // the page is loaded
        rig.debug->GoStep(kGoStep, 1, 0);
        EXPECT_EQ(rig.Byte(kXdata | address), second);
    }
}

// Paged external data: a write goes to the page of external data that P2 selects (never to code
// memory); a read leaves the host's buffer and the cache alone.
TEST(MemoryAccess, PagedDataWritesGoToThePageP2Selects) {
    constexpr uint32_t kPdata = 0xFE000000;
    struct Case {
        uint8_t p2;
        uint32_t offset, count;
        uint32_t result;
        uint32_t boardAddress; // where the bytes land when written
    } cases[] = {{0x00, 0x10, 2, RQ36_AG_OK, 0x0010},
                 {0x21, 0x10, 2, RQ36_AG_OK, 0x2110},
                 {0x21, 0xFE, 2, RQ36_AG_OK, 0x21FE},
                 {0x21, 0xFF, 2, RQ36_AG_WRITE_FAILED, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset + c.p2 * 0x100);
        DebugRig rig;
        XRAM_BLOCK window; // external RAM of the pages beyond the chip's window
        window.start = 0x2000, window.end = 0x2FFF, window.size = 0x1000;
        rig.Chip().xramPlusList.push_back(window);
        uint8_t p2 = c.p2;
        ASSERT_EQ(rig.debug->WriteMemory(kData | 0xA0, &p2, 1), 0u);
        const uint8_t code = rig.Byte(kCode | c.offset);
        uint8_t bytes[2] = {0x4B, 0x4C};
        uint32_t error = 0;
        EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_WRITE, bytes, kPdata | c.offset, error, c.count), c.result);
        if (c.result != RQ36_AG_OK) {
            EXPECT_EQ(error, kPdata | c.offset);
        } else {
            uint8_t board[2] = {};
            ASSERT_TRUE(rig.router->API_ICE_ReadXRAM(board, static_cast<uint16_t>(c.boardAddress), 2));
            EXPECT_EQ(board[0], 0x4B);
            EXPECT_EQ(board[1], 0x4C);
        }
        EXPECT_EQ(rig.Byte(kCode | c.offset), code);
    }
}

TEST(MemoryAccess, PagedDataReadsLeaveTheBufferAndTheCacheAlone) {
    constexpr uint32_t kPdata = 0xFE000000;
    DebugRig rig;
    rig.Ctx().Host().targetOptions.flags |= RQ36_OPT_CACHE_MEMORY;
    rig.debug->MapMemory(kXdata, 0x100, 0);
    const uint8_t chip = 0x3C;
    ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, &chip, 0x20, 1));
    uint8_t buffer = 0xEE;
    uint32_t error = 0;
    EXPECT_EQ(rig.debug->MemAcc(RQ36_MEM_READ, &buffer, kPdata | 0x20, error, 1), RQ36_AG_OK);
    EXPECT_EQ(buffer, 0xEE);
    EXPECT_EQ(rig.Byte(kXdata | 0x20), chip); // not the paged read's buffer from the cache
}

// The chip's SFR groups follow the 25 fixed rows of the register view: a header row for the
// whole byte (group g from 2: id g * 256), a row per bit field, and a closing row; values and
// changes go through the SFR byte.
TEST(Registers, SfrGroupsAddRowsForTheByteAndItsBitFields) {
    DebugRig rig;
    SFR_GROUP ie, tmod;
    ie.name = "IE", ie.nAddr = 0xA8;
    for (auto [name, mask] : {std::pair{"EA", 0x80}, {"ES", 0x10}, {"ET0", 0x02}}) {
        SFR_ITEM item;
        item.name = name, item.nMask = mask;
        ie.items.push_back(item);
    }
    tmod.name = "TMOD", tmod.nAddr = 0x89;
    SFR_ITEM m0;
    m0.name = "T0M", m0.nMask = 0x03;
    tmod.items.push_back(m0);
    rig.Chip().sfrList = {ie, tmod};

    const std::vector<RQ36RegViewRow> rows = rig.debug->BuildRegisterRows();
    ASSERT_EQ(rows.size(), 25u + 5 + 3);
    struct Row {
        uint16_t id;
        const char *name;
        uint8_t real;
    } expected[] = {{0x200, "IE", 1}, {0x201, "EA", 1},   {0x202, "ES", 1},  {0x203, "ET0", 1},
                    {0x204, "", 0},   {0x300, "TMOD", 1}, {0x301, "T0M", 1}, {0x302, "", 0}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const RQ36RegViewRow &row = rows[25 + i];
        EXPECT_EQ(uint16_t{row.id}, expected[i].id) << i;
        EXPECT_STREQ(row.name, expected[i].name) << i;
        EXPECT_EQ(row.real, expected[i].real) << i;
        EXPECT_EQ(row.group, RQ36_REG_GROUP_SYS) << i;
    }

    uint8_t values[2] = {0x90, 0x21}; // IE: EA, ES; TMOD: T0M 1
    ASSERT_EQ(rig.debug->WriteMemory(kData | 0xA8, values, 1), 0u);
    ASSERT_EQ(rig.debug->WriteMemory(kData | 0x89, values + 1, 1), 0u);
    rig.debug->ReadRegisters();
    struct Text {
        uint16_t id;
        const char *text;
    } texts[] = {{0x200, "0x90"},     {0x201, "1       "}, {0x202, "1       "},
                 {0x203, "0       "}, {0x300, "0x21"},     {0x301, "1       "}};
    for (const Text &t : texts) EXPECT_EQ(rig.debug->RowValueText(t.id), t.text) << t.id;

    // A bit field changes only its bits, on the chip too.
    ASSERT_TRUE(rig.debug->SetRow(0x203, 1));
    ASSERT_TRUE(rig.debug->SetRow(0x301, 2));
    uint8_t sfrs[kAllSfrBytes] = {};
    ASSERT_TRUE(rig.router->Call(API_JV4410_ReadAllSFR, sfrs));
    EXPECT_EQ(sfrs[0xA8 - 0x80], 0x92);
    EXPECT_EQ(sfrs[0x89 - 0x80], 0x22);
    ASSERT_TRUE(rig.debug->SetRow(0x200, 0x11));
    ASSERT_TRUE(rig.router->Call(API_JV4410_ReadAllSFR, sfrs));
    EXPECT_EQ(sfrs[0xA8 - 0x80], 0x11);
}

// Bad requests of the host: no buffer, and reads running past the end of internal RAM, whose filler
// bytes must not reach the cache of the space's first addresses.
TEST(MemoryAccess, RequestsWithoutABufferFailAtTheirAddress) {
    struct Case {
        uint16_t code;
        uint32_t address, count, result;
    } cases[] = {{RQ36_MEM_READ, kXdata | 0x10, 4, RQ36_AG_READ_FAILED},
                 {RQ36_MEM_READ, kData | 0x10, 4, RQ36_AG_READ_FAILED},
                 {RQ36_MEM_RDOPC, 0x100, 4, RQ36_AG_READ_FAILED},
                 {RQ36_MEM_WRITE, kIdata | 0x30, 1, RQ36_AG_WRITE_FAILED},
                 {RQ36_MEM_WROPC, 0x100, 2, RQ36_AG_WRITE_FAILED},
                 {RQ36_MEM_READ, kXdata | 0x10, 0, RQ36_AG_OK},
                 {9, kXdata, 4, RQ36_AG_INVALID}};
    DebugRig rig;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code * 0x1000000 + c.count);
        uint32_t error = 0;
        EXPECT_EQ(rig.debug->MemAcc(c.code, nullptr, c.address, error, c.count), c.result);
        if (c.result == RQ36_AG_READ_FAILED || c.result == RQ36_AG_WRITE_FAILED) {
            EXPECT_EQ(error, c.address);
        }
    }
}

TEST(MemoryAccess, FillerPastTheEndOfInternalRamIsNotCached) {
    struct Case {
        uint32_t space;
        uint8_t filler;
    } cases[] = {{kData, 0x99}, {kIdata, 0x77}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.space);
        DebugRig rig;
        rig.Ctx().Host().targetOptions.flags |= RQ36_OPT_CACHE_MEMORY;
        rig.debug->MapMemory(c.space, 0x100, 0);
        const uint8_t r5 = 0x42;
        ASSERT_EQ(rig.debug->WriteMemory(kIdata | 0x05, &r5, 1), 0u); // register bank: the image only
        uint8_t bytes[0x10] = {};
        uint32_t error = 0;
        ASSERT_EQ(rig.debug->MemAcc(RQ36_MEM_READ, bytes, c.space | 0xF8, error, sizeof bytes), RQ36_AG_OK);
        EXPECT_EQ(bytes[0x0D], c.filler); // offset 0x105
        EXPECT_EQ(rig.Byte(c.space | 0x05), r5);
    }
}

// With the chip's breakpoint limit on, a run with more enabled execution breakpoints than the limit
// is refused (result 0, the limit named); disabled and conditional ones do not count.
TEST(RunControl, MoreExecutionBreakpointsThanTheLimitRefuseEveryRun) {
    struct Case {
        int limitOn, enabled, disabled, conditional;
        bool refused;
    } cases[] = {
        {1, 2, 0, 0, false}, {1, 3, 0, 0, true}, {1, 2, 3, 0, false}, {1, 2, 0, 3, false}, {0, 5, 0, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enabled * 100 + c.disabled * 10 + c.conditional + c.limitOn * 1000);
        for (uint16_t code : {kGoStep, kGo}) {
            // RQ36F16BP's board keeps its breakpoints in slots; here it takes two.
            DebugRig rig(Program(), SimKind::Scsi, c.limitOn ? "RQ36F16BP" : "RQ36F16",
                         c.limitOn ? kFixtureDriverFolder : kDriverDataFolder);
            rig.Chip().unBpCount = 2;
            for (int i = 0; i < c.enabled; ++i) rig.Break(kBump);
            for (int i = 0; i < c.disabled; ++i) rig.Break(kSpin + 8 + i).flags = RQ36_BP_EXEC;
            for (int i = 0; i < c.conditional; ++i)
                rig.Break(kSpin + 12 + i).flags = RQ36_BP_ENABLED | RQ36_BP_CONDITIONAL;
            rig.debug->GoStep(code, 1, kCode | kBump);
            EXPECT_EQ(rig.Sink().Shown("Too many breakpoints: this chip takes at most 2."), c.refused) << code;
            EXPECT_EQ(rig.pc == kCode, c.refused) << code; // a run reports where it stopped
        }
    }
}

// AG_MEMMAP maps at most the bank's 65540 words from the offset, keeping the cache and host bits.
TEST(MemoryAccess, MappingStaysInsideTheBank) {
    struct Case {
        uint32_t address, count;
        int bank;
        uint32_t first, last; // the words mapped
    } cases[] = {{kCode | 0xFFF0, 0x100, 0, 0xFFF0, RQ36_BANK_WORDS - 1},
                 {0xFF020000, 0xFFFFFFFF, 2, 0, RQ36_BANK_WORDS - 1},
                 {kData | 0x80, 0x10, RQ36_BANK_SFR, 0x80, 0x8F},
                 {kIdata | 0xF8, 0x20, RQ36_BANK_IDATA, 0xF8, 0x117},
                 {kXdata | 0x30000, 4, RQ36_BANK_XDATA_FIRST + 3, 0, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        DebugRig rig;
        rig.debug->MapMemory(c.address, 0, 0);
        const RQ36MemoryBank &bank = rig.debug->BankTable()[c.bank];
        ASSERT_NE(bank.attributes, nullptr);
        bank.attributes[c.first] = RQ36_ATTR_VALID | RQ36_ATTR_HOST_13 | RQ36_ATTR_HOST_4 | 1;
        rig.debug->MapMemory(c.address, c.count, 2);
        EXPECT_EQ(bank.attributes[c.first], RQ36_ATTR_VALID | RQ36_ATTR_HOST_13 | 3);
        EXPECT_EQ(bank.attributes[c.last], 2);
        if (c.first > 0) {
            EXPECT_EQ(bank.attributes[c.first - 1], 0);
        }
        if (c.last + 1 < RQ36_BANK_WORDS) {
            EXPECT_EQ(bank.attributes[c.last + 1], 0);
        }
    }
}

// At a stop on a planted breakpoint the return address the board saved at S - 2 and S - 1 (S the
// context's stack byte) is moved back onto the breakpoint, unless it has no room there.
TEST(RunControl, TheSavedReturnAddressMovesBackOnlyWhereItHasRoom) {
    constexpr uint32_t kAt = 0x100, kBreak = 0x103;
    struct Case {
        uint8_t sp; // the program's; S = sp + 3
        bool moved; // internal RAM S - 2 and S - 1 hold the breakpoint's address
    } cases[] = {{0x50, true}, {0xF9, true}, {0xFA, false}, {0xFD, false}, {0xFE, false}, {0xFF, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sp);
        std::vector<uint8_t> program = Program();
        program.resize(kAt);
        for (uint8_t b : {uint8_t{0x75}, uint8_t{0x81}, c.sp, uint8_t{0x00}, uint8_t{0x80}, uint8_t{0xFE}})
            program.push_back(b); // MOV SP,#sp / NOP / SJMP $
        DebugRig rig(program);
        uint32_t pc = kCode | kAt;
        ASSERT_EQ(rig.debug->RegAcc(RQ36_REG_WRITE, RQ36_REGNUM_PC, &pc), RQ36_AG_OK);
        rig.Break(kBreak);
        rig.debug->GoStep(kGo, 0, 0);
        ASSERT_EQ(rig.pc, kCode | kBreak);
        const uint8_t s = static_cast<uint8_t>(c.sp + 3);
        const uint8_t low = static_cast<uint8_t>(s - 2), high = static_cast<uint8_t>(s - 1);
        uint8_t chip[2] = {};
        ASSERT_TRUE(rig.router->Call(API_ICE_ReadIRAM, chip, low, 1));
        ASSERT_TRUE(rig.router->Call(API_ICE_ReadIRAM, chip + 1, high, 1));
        if (c.moved) {
            EXPECT_EQ(rig.Byte(kIdata | low), kBreak & 0xFF);
            EXPECT_EQ(rig.Byte(kIdata | high), kBreak >> 8);
        } else if (low >= 0x20 && high >= 0x20) { // below 0x20 the context holds the registers
            EXPECT_EQ(rig.Byte(kIdata | low), chip[0]);
            EXPECT_EQ(rig.Byte(kIdata | high), chip[1]);
        }
    }
}

// The LCD RAM window is external data: reads come whole from the board (past its first 112 bytes
// too), writes go to the board; the byte after the window belongs to no window.
TEST(MemoryAccess, TheLcdWindowIsReadAndWrittenThroughTheBoard) {
    DebugRig rig;
    rig.Chip().unLCD_ADDR = 0xF200;
    rig.Chip().unLCD_SIZE = 0xC8;
    std::vector<uint8_t> ram(0x100);
    for (size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, ram.data(), 0xF200, static_cast<uint32_t>(ram.size())));
    struct Read {
        uint32_t address;
        uint8_t value;
    } reads[] = {{0xF200, 0x01}, {0xF26F, 0x70}, {0xF270, 0x71}, {0xF2C7, 0xC8}, {0xF2C8, 0x00}};
    for (const Read &r : reads) EXPECT_EQ(rig.Byte(kXdata | r.address), r.value) << r.address;

    const uint8_t bytes[3] = {0xA1, 0xA2, 0xA3}; // the last one is past the window
    ASSERT_EQ(rig.debug->WriteMemory(kXdata | 0xF2C6, bytes, 3), kXdata | 0xF2C8);
    uint8_t board[3] = {};
    ASSERT_TRUE(rig.router->API_ICE_ReadXRAM(board, 0xF2C6, 3));
    EXPECT_EQ(board[0], 0xA1);
    EXPECT_EQ(board[1], 0xA2);
    EXPECT_EQ(board[2], 0xC9); // unchanged
    EXPECT_EQ(rig.Byte(kXdata | 0xF2C7), 0xA2);
}

// Chips of the LCD-mirror family (RQ36L16: LCD RAM F000-F06A) read a reserved range as 99 and the
// LCD RAM's low two bits above it; another chip with the same window, or the family unnamed in
// the chip database, reads the window as it is.
TEST(MemoryAccess, TheLcdMirrorFamilyReadsTheLowBitsOfItsLcdRam) {
    struct Case {
        const char *name;
        const char *chip;
        bool family; // the chip database names the family
        uint8_t f02a, f02b, f03f, f040, f043, f06a, f06b;
    } cases[] = {{"mirror", "RQ36L16", true, 0xFA, 0x99, 0x99, 0x00, 0x03, 0x02, 0x00},
                 {"family unnamed", "RQ36L16", false, 0xFA, 0xFB, 0xFF, 0xF0, 0xF3, 0xFA, 0x00},
                 {"another chip", "RQ36F16", true, 0xFA, 0xFB, 0xFF, 0xF0, 0xF3, 0xFA, 0x00}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DebugRig rig(Program(), SimKind::Scsi, c.chip);
        rig.Chip().unLCD_ADDR = 0xF000;
        rig.Chip().unLCD_SIZE = 0x6B;
        if (!c.family) rig.Ctx().Folder().setting.LcdMirrorFamily = kNoChipFamily;
        std::vector<uint8_t> ram(0x100);
        for (size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<uint8_t>(0xF0 | (i & 0x0F));
        ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, ram.data(), 0xF000, static_cast<uint32_t>(ram.size())));
        const uint8_t expected[] = {c.f02a, c.f02b, c.f03f, c.f040, c.f043, c.f06a, c.f06b};
        const uint32_t at[] = {0xF02A, 0xF02B, 0xF03F, 0xF040, 0xF043, 0xF06A, 0xF06B};
        for (size_t i = 0; i < std::size(at); ++i) EXPECT_EQ(rig.Byte(kXdata | at[i]), expected[i]) << at[i];
        // One request across the whole range reads the same bytes.
        uint8_t bytes[0x42] = {};
        ASSERT_EQ(rig.debug->ReadMemory(kXdata | 0xF02A, bytes, sizeof bytes), 0u);
        for (size_t i = 0; i < std::size(at); ++i) EXPECT_EQ(bytes[at[i] - 0xF02A], expected[i]) << at[i];
    }
}

// Register numbers, row ids and run codes the driver does not know change nothing and answer
// with their refusal results.
TEST(Registers, UnknownNumbersIdsAndCodesChangeNothing) {
    DebugRig rig;
    const REG51 before = rig.debug->reg;
    uint8_t value[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    struct Case {
        uint16_t code;
        uint32_t number, result;
    } cases[] = {{RQ36_REG_READ, 8, RQ36_AG_OK},
                 {RQ36_REG_READ, 0x4FF, RQ36_AG_OK},
                 {RQ36_REG_WRITE, 8, RQ36_AG_OK},
                 {RQ36_REG_WRITE, 0xFFFFFFFF, RQ36_AG_OK},
                 {9, RQ36_REGNUM_ACC, RQ36_AG_INVALID}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(rig.debug->RegAcc(c.code, c.number, value), c.result);
        EXPECT_EQ(value[0], 0xEE);
        EXPECT_EQ(std::memcmp(&rig.debug->reg, &before, sizeof before), 0);
    }
    const uint16_t pastTheGroups = static_cast<uint16_t>((2 + rig.Chip().sfrList.size()) << 8);
    for (uint16_t id : {uint16_t{0x0008}, uint16_t{0x0020}, uint16_t{0x0108}, pastTheGroups, uint16_t{0xFFFF}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(rig.debug->RowValueText(id), "");
        rig.debug->SetRow(id, 0x55);
        EXPECT_EQ(std::memcmp(&rig.debug->reg, &before, sizeof before), 0);
    }
    for (uint16_t code : {uint16_t{0}, uint16_t{5}, uint16_t{0xFFFF}}) {
        EXPECT_EQ(rig.debug->GoStep(code, 1, kCode | kBump), 0u) << code;
        EXPECT_EQ(rig.pc, kCode) << code; // no run
    }
}

// The pages a code range touches (the debugger's pages) and the page the boards' page copies take
// (address bits 9-15).
TEST(PageRewrite, PageArithmetic) {
    struct Case {
        uint32_t offset, count, pageSize;
        PageSpan span;
    } cases[] = {
        {0x0000, 0, 512, {0, 0}},            // no bytes, no page
        {0x0000, 1, 512, {0, 1}},            //
        {0x01FF, 1, 512, {0, 1}},            // the last byte of page 0
        {0x01FF, 2, 512, {0, 2}},            // across the boundary
        {0x0200, 512, 512, {1, 1}},          // exactly page 1
        {0x0064, 1024, 512, {0, 3}},         // two pages long, three touched
        {0x3FFF, 1, 512, {31, 1}},           // the last byte of a 16 KB flash
        {0x0300, 0x100, 256, {3, 1}},        // another page size
        {0xFFFFFFFF, 1, 512, {0x7FFFFF, 1}}, // the highest offset does not wrap
        {0x0200, 1, 0, {0, 0}},              // no page size, no page
    };
    for (const Case &c : cases) EXPECT_EQ(PagesTouched(c.offset, c.count, c.pageSize), c.span) << c.offset;

    struct BoardCase {
        uint32_t address;
        uint8_t page;
    } boardCases[] = {{0x0000, 0}, {0x01FF, 0}, {0x0200, 1}, {0x3E00, 31}, {0x3FFF, 31}, {0xFE00, 127}, {0x10200, 1}};
    for (const BoardCase &c : boardCases) EXPECT_EQ(E2promPage(c.address), c.page) << c.address;
}

// RQ36P16 plants breakpoints by rewriting flash pages through the work area at the start of its
// external RAM, and stops where it meets the breakpoint opcode. Between runs the flash holds the
// program, the work area keeps what the program left there, and code reads show the program.
TEST(PageRewrite, BreakpointsGoThroughTheFlashAndLeaveTheProgram) {
    for (SimKind kind : {SimKind::Hid, SimKind::Scsi}) {
        SCOPED_TRACE(kind == SimKind::Hid ? "hid" : "scsi");
        DebugRig rig(Program(), kind, "RQ36P16");
        const std::vector<uint8_t> flash = rig.board->MainFlash();
        std::vector<uint8_t> work(kE2promPageBytes);
        for (size_t i = 0; i < work.size(); ++i) work[i] = static_cast<uint8_t>(i * 3 + 1);
        ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, work.data(), 0, work.size()));

        uint8_t code[0x40] = {};
        ASSERT_EQ(rig.debug->ReadMemory(kCode, code, sizeof code), 0u);
        const std::vector<uint8_t> program = Program();
        EXPECT_TRUE(std::equal(program.begin(), program.end(), code));

        rig.Break(kBump);
        rig.debug->GoStep(kGo, 0, 0);
        EXPECT_EQ(rig.pc, kCode | kBump);
        EXPECT_EQ(rig.Byte(kData | 0x30), 1);
        EXPECT_EQ(rig.Byte(kData | 0x31), 0);
        EXPECT_EQ(rig.Byte(kCode | kBump), 0x05);
        EXPECT_TRUE(rig.board->MainFlash() == flash) << "the breakpoint's page holds the program again";

        rig.debug->GoStep(kGoStep, 1, 0);
        EXPECT_EQ(rig.pc, kCode | kBumpRet);
        EXPECT_EQ(rig.Byte(kData | 0x31), 1);

        // The host's breakpoint gone, a go-to-address run stops at its target.
        rig.head = nullptr;
        rig.debug->GoStep(kGoUntil, 0, kCode | kAfterCall);
        EXPECT_EQ(rig.pc, kCode | kAfterCall);
        EXPECT_EQ(rig.Byte(kData | 0x31), 1);
        EXPECT_TRUE(rig.board->MainFlash() == flash);

        std::vector<uint8_t> after(work.size());
        ASSERT_TRUE(rig.router->API_ICE_ReadXRAM(after.data(), 0, after.size()));
        EXPECT_TRUE(after == work) << "the work area is restored";
    }
}

// A code write while debugging goes into the flash at once, page by page, and the program image
// follows it (a breakpoint later cleared there gives the written byte back).
TEST(PageRewrite, CodeWritesReachTheFlashAtOnce) {
    DebugRig rig(Program(), SimKind::Hid, "RQ36P16");
    const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
    ASSERT_EQ(rig.debug->WriteMemory(kCode | 0x01FE, bytes, sizeof bytes), 0u);
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), rig.board->MainFlash().begin() + 0x01FE));
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), rig.Ctx().CodeImage().data.begin() + 0x01FE));
    uint8_t back[sizeof bytes] = {};
    ASSERT_EQ(rig.debug->ReadMemory(kCode | 0x01FE, back, sizeof back), 0u);
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), back));
    // The program around the written bytes stays.
    EXPECT_EQ(rig.board->MainFlash()[kBump], 0x05);

    rig.Break(0x01FF);
    rig.Break(kBump);
    rig.debug->GoStep(kGo, 0, 0);
    EXPECT_EQ(rig.pc, kCode | kBump);
    EXPECT_EQ(rig.board->MainFlash()[0x01FF], 0x22);
}

namespace {

// The lines of the board's request log that begin with `prefix`.
std::vector<std::string> LoggedRequests(std::FILE *log, const std::string &prefix) {
    std::rewind(log);
    std::vector<std::string> lines;
    char line[256];
    while (std::fgets(line, sizeof line, log)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.compare(0, prefix.size(), prefix) == 0) lines.push_back(text);
    }
    return lines;
}

} // namespace

// RQ36F16BP (a fixture chip) has the breakpoint limit on: its board keeps breakpoints in slots.
// A run sets each enabled execution breakpoint by its slot (from StartIndex 1, in list order) and
// clears it with the slot at the clear address FFFFH, never with the program's byte; a go-to target
// takes slot 0. A breakpoint killed between two runs stops the chip no more.
TEST(RunControl, BreakpointSlotsAreSetAndClearedByNumber) {
    DebugRig rig(Program(), SimKind::Scsi, "RQ36F16BP", kFixtureDriverFolder);
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> log(std::tmpfile(), std::fclose);
    ASSERT_TRUE(log);
    rig.board->LogRequestsTo(log.get());
    rig.Break(kBump);
    rig.debug->GoStep(kGo, 0, 0);
    EXPECT_EQ(rig.pc, kCode | kBump);
    rig.head = nullptr;                        // the host killed it
    rig.Break(kSpin + 1).flags = RQ36_BP_EXEC; // a disabled one takes no slot
    rig.Break(kAfterCall);
    rig.debug->GoStep(kGo, 0, 0);
    EXPECT_EQ(rig.pc, kCode | kAfterCall);
    rig.head = nullptr;
    rig.debug->GoStep(kGoUntil, 0, kCode | kLoop);
    EXPECT_EQ(rig.pc, kCode | kLoop);
    const std::vector<std::string> expected = {"SetClrBp 0x0020 0x01", "SetClrBp 0xFFFF 0x01", "SetClrBp 0x000E 0x01",
                                               "SetClrBp 0xFFFF 0x01", "SetClrBp 0x0009 0x00", "SetClrBp 0xFFFF 0x00"};
    EXPECT_EQ(LoggedRequests(log.get(), "SetClrBp"), expected);
    rig.board->LogRequestsTo(nullptr);
    // Nothing stays planted: the board shows the program's code.
    for (uint32_t at : {kBump, kAfterCall, kLoop}) {
        uint8_t opcode = 0;
        ASSERT_TRUE(rig.router->Call(API_ICE_ReadE2PROM, &opcode, static_cast<uint16_t>(at), 1));
        EXPECT_EQ(opcode, Program()[at]) << at;
    }
}

// The external-RAM window's writes go to the board by the chip's emulation type, each with its text
// when the board refuses one (the session then ends): type 0 (RQ36F16) "4410", type 1 (RQ36P16)
// "5846", type 2 (the fixture RQ36F16T2) "5849", and the write-through group, which a chip with an
// external-RAM window joins whatever its type (RQ36KA1100, type 5), "5862".
TEST(MemoryAccess, ExternalRamWindowWritesFailWithTheTextOfTheirType) {
    struct Case {
        const char *chip;
        bool fixture;
        const char *text;
    } cases[] = {{"RQ36F16", false, "4410 Write XRam fail!\n"},
                 {"RQ36P16", false, "5846 Write XRam fail!\n"},
                 {"RQ36F16T2", true, "5849 Write XRam fail!\n"},
                 {"RQ36KA1100", false, "5862 Write XRam fail!\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        for (bool refused : {false, true}) {
            SimFaults faults;
            faults.xramWriteFail = refused;
            DebugRig rig(Program(), SimKind::Scsi, c.chip, c.fixture ? kFixtureDriverFolder : kDriverDataFolder,
                         faults);
            uint8_t bytes[2] = {0x5A, 0xA5};
            EXPECT_EQ(rig.debug->WriteMemory(kXdata | 0x0010, bytes, 2), refused ? kXdata | 0x0010 : 0u);
            EXPECT_EQ(rig.Sink().Said(c.text), refused);
            EXPECT_EQ(rig.link.disconnected, refused ? 1 : 0);
            if (refused) continue;
            uint8_t board[2] = {};
            ASSERT_TRUE(rig.router->API_ICE_ReadXRAM(board, 0x0010, 2));
            EXPECT_EQ(board[0], 0x5A);
            EXPECT_EQ(board[1], 0xA5);
        }
    }
}

// A type-0 chip's top pages (FE00-FFFF) are written a page a transfer.
TEST(MemoryAccess, TheTopPagesOfATypeZeroChipAreWrittenAPageATransfer) {
    DebugRig rig;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> log(std::tmpfile(), std::fclose);
    ASSERT_TRUE(log);
    rig.board->LogRequestsTo(log.get());
    const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(rig.debug->WriteMemory(kXdata | 0xFEFE, bytes, 4), 0u);
    const std::vector<std::string> expected = {"WriteCpu XRAM 0xFEFE 2", "WriteCpu XRAM 0xFF00 2"};
    EXPECT_EQ(LoggedRequests(log.get(), "WriteCpu XRAM"), expected);
    rig.board->LogRequestsTo(nullptr);
    uint8_t back[4] = {};
    ASSERT_EQ(rig.debug->ReadMemory(kXdata | 0xFEFE, back, 4), 0u);
    EXPECT_TRUE(std::equal(back, back + 4, bytes));
}

// An extra window is loaded from the board by the line-cache group and written to it by the
// write-through group: the fixture RQ36F16T3 (type 3, no external-RAM window) is in both by its
// type; RQ36F16T7 (type 7, no window) in neither: its reads and writes of the window fail at the
// window's first byte they touch (with a text for the write), and the board keeps its bytes.
TEST(MemoryAccess, ExtraWindowsAreReadAndWrittenByTheChipsGroups) {
    struct Case {
        const char *chip;
        bool inGroups;
    } cases[] = {{"RQ36F16T3", true}, {"RQ36F16T7", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        DebugRig rig(Program(), SimKind::Scsi, c.chip, kFixtureDriverFolder);
        const uint8_t seed[2] = {0x12, 0x34};
        ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, seed, 0x8010, 2));
        uint8_t read[3] = {};
        EXPECT_EQ(rig.debug->ReadMemory(kXdata | 0x800F, read, 3), c.inGroups ? 0u : kXdata | 0x800F);
        EXPECT_EQ(read[1], c.inGroups ? 0x12 : 0x00);
        uint8_t bytes[2] = {0xAB, 0xCD};
        EXPECT_EQ(rig.debug->WriteMemory(kXdata | 0x8010, bytes, 2), c.inGroups ? 0u : kXdata | 0x8010);
        EXPECT_EQ(rig.Sink().Said("Write XRam: 2 byte(s), the first at 0x8010, lie in no external RAM that this "
                                  "chip's debugger writes (emulation type 7): they were not written.\n"),
                  !c.inGroups);
        uint8_t board[2] = {};
        ASSERT_TRUE(rig.router->API_ICE_ReadXRAM(board, 0x8010, 2));
        EXPECT_EQ(board[0], c.inGroups ? 0xAB : 0x12);
        EXPECT_EQ(board[1], c.inGroups ? 0xCD : 0x34);
        EXPECT_EQ(rig.link.disconnected, 0);
    }
}

// [XRAM_SPECIAL_CASE] 1 (the fixture RQ36F16T2): the bytes at odd offsets of the extra window at
// EE00 read 0 as it is loaded, also just after a write of them; the even ones read as the board has
// them.
TEST(MemoryAccess, TheSpecialCaseWindowReadsItsOddBytesAsZero) {
    DebugRig rig(Program(), SimKind::Scsi, "RQ36F16T2", kFixtureDriverFolder);
    const uint8_t seed[4] = {0x11, 0x22, 0x33, 0x44};
    ASSERT_TRUE(rig.router->Call(API_ICE_WriteXRAM, seed, 0xEE00, 4));
    uint8_t read[4] = {};
    ASSERT_EQ(rig.debug->ReadMemory(kXdata | 0xEE00, read, 4), 0u);
    const uint8_t shown[4] = {0x11, 0x00, 0x33, 0x00};
    EXPECT_TRUE(std::equal(read, read + 4, shown));
    uint8_t bytes[2] = {0x55, 0x66};
    ASSERT_EQ(rig.debug->WriteMemory(kXdata | 0xEE02, bytes, 2), 0u);
    uint8_t board[2] = {};
    ASSERT_TRUE(rig.router->API_ICE_ReadXRAM(board, 0xEE02, 2));
    EXPECT_EQ(board[1], 0x66);
    EXPECT_EQ(rig.Byte(kXdata | 0xEE02), 0x55);
    EXPECT_EQ(rig.Byte(kXdata | 0xEE03), 0x00);
}

// A chip in no group that plants breakpoints (the fixture RQ36F16T7, type 7) shows no code: its
// code reads fail; a go with an execution breakpoint, or to an address, is refused with the
// chip's type named and does not run; steps run.
TEST(RunControl, AChipWithoutBoardBreakpointsRefusesRunsThatNeedThem) {
    DebugRig rig(Program(), SimKind::Scsi, "RQ36F16T7", kFixtureDriverFolder);
    uint8_t code[4] = {};
    EXPECT_EQ(rig.debug->ReadMemory(kCode, code, sizeof code), kCode);
    const std::string refusal = "This chip's emulation type 7 plants no breakpoints: remove the breakpoints and the "
                                "go-to address, and stop the program with the stop request.";
    rig.Break(kBump);
    rig.pc = 0x1234;
    EXPECT_EQ(rig.debug->GoStep(kGo, 0, 0), 0u);
    EXPECT_TRUE(rig.Sink().Shown(refusal));
    EXPECT_EQ(rig.pc, 0x1234u); // it did not run
    rig.head = nullptr;
    rig.Sink().messages.clear();
    EXPECT_EQ(rig.debug->GoStep(kGoUntil, 0, kCode | kLoop), 0u);
    EXPECT_TRUE(rig.Sink().Shown(refusal));
    rig.debug->GoStep(kGoStep, 1, 0);
    EXPECT_EQ(rig.pc, kCode | 0x0003); // MOV SP,#50h ran
}
