// RQ36Dll.so in a live debugging session on rq36sim, under bad host input: null records and
// buffers, unknown codes, and addresses outside their spaces, while the board session is open.
// Each call answers with its refusal result and changes nothing, and the session stays usable:
// memory reads and writes, a step and the end of the session work afterwards. The same session
// with the project's driver log on writes every export's lines into the call trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "hostapp/host_tool.h"
#include "rq36_host_abi.h"
#include "tool_runner.h"

namespace {

// A program for RQ36F16: a jump to 0x40 and a loop there.
constexpr const char *kProgramHex = ":03000000020040BB\n:0400400080FE00003E\n:00000001FF\n";
constexpr uint32_t kCode = RQ36_ADDRESS(RQ36_SPACE_CODE, 0), kXdata = RQ36_ADDRESS(RQ36_SPACE_XDATA, 0);
constexpr uint32_t kIdata = RQ36_ADDRESS(RQ36_SPACE_IDATA, 0), kData = RQ36_ADDRESS(RQ36_SPACE_DATA, 0);
constexpr uint32_t kBeyondCode = kCode | 0xFFF0;    // past the 16 KB of code
constexpr uint32_t kUnmappedCode = kCode | 0x50000; // a code bank the host never mapped
constexpr uint8_t kUntouched = 0x5A;

struct LiveSession {
    // `settings`: the project settings file's text ("" for none).
    explicit LiveSession(const std::string &settings = "") {
        setenv("RQ36_UI", "none", 1);
        unsetenv("RQ36_DEBUG_OUTPUT");
        dir.Write("prog.hex", kProgramHex);
        if (!settings.empty()) dir.Write("prog_.tin", settings);
        HostOptions options;
        options.driver = std::string(RQ36_DRIVER_FOLDER) + "/RQ36Dll.so";
        options.chip = "RQ36F16";
        options.project = dir.File("prog");
        options.map = dir.File("prog.M51");
        options.sim = true;
        tool = std::make_unique<HostTool>(options);
        started = tool->StartSimulator() && tool->LoadDriver();
        for (const char *command : {"init", "download", "init", "reset"}) started = started && tool->Run(command);
    }
    ~LiveSession() { unsetenv("RQ36_BOARD"); }
    template <typename T> T Fn(const char *name) { return tool->Fn<T>(name); }

    testsupport::TempDir dir;
    std::unique_ptr<HostTool> tool;
    bool started = false;
};

// The exports a test calls directly.
struct Exports {
    RQ36AgInit init;
    RQ36AgMemAcc memAcc;
    RQ36AgMemAtt memAtt;
    RQ36AgAllReg allReg;
    RQ36AgRegAcc regAcc;
    RQ36AgGoStep goStep;
    RQ36AgBpInfo bpInfo;
    RQ36AgBreakFunc breakFunc;
    RQ36AgSerial serial;
    bool All() const { return init && memAcc && memAtt && allReg && regAcc && goStep && bpInfo && breakFunc && serial; }
};
Exports ExportsOf(LiveSession &s) {
    return {s.Fn<RQ36AgInit>("AG_Init"),     s.Fn<RQ36AgMemAcc>("AG_MemAcc"),       s.Fn<RQ36AgMemAtt>("AG_MemAtt"),
            s.Fn<RQ36AgAllReg>("AG_AllReg"), s.Fn<RQ36AgRegAcc>("AG_RegAcc"),       s.Fn<RQ36AgGoStep>("AG_GoStep"),
            s.Fn<RQ36AgBpInfo>("AG_BpInfo"), s.Fn<RQ36AgBreakFunc>("AG_BreakFunc"), s.Fn<RQ36AgSerial>("AG_Serial")};
}

} // namespace

TEST(LiveBadHostInput, RefusedCallsLeaveTheSessionUsable) {
    LiveSession s;
    ASSERT_TRUE(s.started);
    const Exports exports = ExportsOf(s);
    ASSERT_TRUE(exports.All());
    const auto [init, memAcc, memAtt, allReg, regAcc, goStep, bpInfo, breakFunc, serial] = exports;
    const uint32_t pcBefore = s.tool->pc;

    uint8_t buffer[8] = {}, opcodes[4];
    std::memset(opcodes, kUntouched, sizeof opcodes);
    auto at = [](uint32_t address) { return RQ36Address{address, 0}; };
    RQ36Address code0 = at(kCode), beyond = at(kBeyondCode), idataEnd = at(kIdata | 0xFE);
    RQ36Address xdataEnd = at(kXdata | 0xFFFE), lockedSfr = at(kData | 0xF7), unmapped = at(kUnmappedCode);
    RQ36MemRange endless = {};
    endless.adr.address = kBeyondCode;
    endless.length = 0xFFFFFFFF;
    RQ36MemRange range = {};
    range.adr.address = kCode;
    range.length = 4;
    uint32_t unmappedWord = kUnmappedCode, code0Word = kCode;
    uint8_t value = kUntouched;
    uint8_t sfrByte = kUntouched; // a locked SFR's write gives the host its value back
    struct Case {
        const char *call;
        uint32_t result, expected;
    } cases[] = {
        {"AG_MemAcc unknown code", memAcc(77, buffer, &code0, 1), RQ36_AG_INVALID},
        {"AG_MemAcc read, null buffer", memAcc(RQ36_MEM_READ, nullptr, &code0, 4), RQ36_AG_READ_FAILED},
        {"AG_MemAcc write, null buffer", memAcc(RQ36_MEM_WRITE, nullptr, &code0, 4), RQ36_AG_WRITE_FAILED},
        {"AG_MemAcc null address", memAcc(RQ36_MEM_READ, buffer, nullptr, 4), RQ36_AG_OK},
        {"AG_MemAcc code read past the code", memAcc(RQ36_MEM_READ, buffer, &beyond, 4), RQ36_AG_READ_FAILED},
        {"AG_MemAcc opcode read past the code", memAcc(RQ36_MEM_RDOPC, opcodes, &beyond, 4), RQ36_AG_OK},
        {"AG_MemAcc code write past the code", memAcc(RQ36_MEM_WRITE, buffer, &beyond, 2), RQ36_AG_WRITE_FAILED},
        {"AG_MemAcc internal RAM write past 0xFF", memAcc(RQ36_MEM_WRITE, buffer, &idataEnd, 4), RQ36_AG_WRITE_FAILED},
        {"AG_MemAcc external data read past 0xFFFF", memAcc(RQ36_MEM_READ, buffer, &xdataEnd, 4), RQ36_AG_OK},
        {"AG_MemAcc write of a locked SFR", memAcc(RQ36_MEM_WRITE, &sfrByte, &lockedSfr, 1), RQ36_AG_WRITE_FAILED},
        {"AG_MemAtt null range", memAtt(RQ36_MEMATT_MAP, 0, nullptr), RQ36_AG_OK},
        {"AG_MemAtt unknown code", memAtt(77, 0, &range), RQ36_AG_OK},
        {"AG_MemAtt map past the bank", memAtt(RQ36_MEMATT_MAP, 7, &endless), RQ36_AG_OK},
        {"AG_AllReg unknown code", allReg(77, nullptr), RQ36_AG_INVALID},
        {"AG_RegAcc unknown code", regAcc(77, 0, reinterpret_cast<RQ36RegValue *>(&value)), RQ36_AG_INVALID},
        {"AG_RegAcc null value", regAcc(RQ36_REG_READ, 0, nullptr), RQ36_AG_OK},
        {"AG_RegAcc unknown register", regAcc(RQ36_REG_READ, 0x77, reinterpret_cast<RQ36RegValue *>(&value)),
         RQ36_AG_OK},
        {"AG_GoStep unknown code", goStep(77, 1, nullptr), 0},
        {"AG_GoStep go-to without its address", goStep(RQ36_GO_UNTIL, 1, nullptr), 0},
        {"AG_BpInfo null address", bpInfo(RQ36_BPINFO_QUERY, nullptr), 0},
        {"AG_BpInfo unmapped address", bpInfo(RQ36_BPINFO_QUERY, &unmappedWord), RQ36_BPINFO_NO_ATTRIBUTE},
        {"AG_BpInfo unknown code", bpInfo(77, &code0Word), 0},
        {"AG_Init unknown group", init(0x0900, nullptr), RQ36_AG_OK},
        {"AG_Init unknown feature", init(RQ36_AG_GETFEATURE | 0x08, nullptr), RQ36_AG_OK},
        {"AG_Init unknown item", init(RQ36_AG_EXECITEM | 0x77, nullptr), RQ36_AG_OK},
        {"AG_Serial unknown code", serial(77, 1, 2, 3), RQ36_AG_OK},
    };
    for (const Case &c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
    EXPECT_EQ(code0.errorAddress, kCode) << "the null buffer's request fails at its address";
    EXPECT_EQ(opcodes[0], kUntouched) << "an opcode read past the code leaves the buffer";
    EXPECT_EQ(value, kUntouched) << "an unknown register is not read";
    RQ36Breakpoint record = {};
    EXPECT_EQ(breakFunc(RQ36_BRK_SET, 0, nullptr, &record), nullptr);
    EXPECT_EQ(breakFunc(RQ36_BRK_SET, 0, &unmapped, &record), nullptr);
    EXPECT_EQ(breakFunc(77, 0, &code0, &record), &record);
    EXPECT_EQ(s.tool->pc, pcBefore) << "nothing ran";

    // The session goes on: the program reads back, external data takes a write, the chip steps
    // from its reset address onto the loop, and the session ends normally.
    uint8_t program[3] = {};
    ASSERT_EQ(memAcc(RQ36_MEM_READ, program, &code0, 3), RQ36_AG_OK);
    EXPECT_EQ(program[0], 0x02);
    EXPECT_EQ(program[1], 0x00);
    EXPECT_EQ(program[2], 0x40);
    uint8_t bytes[2] = {0xAB, 0xCD}, back[2] = {};
    RQ36Address xdata = at(kXdata | 0x20);
    ASSERT_EQ(memAcc(RQ36_MEM_WRITE, bytes, &xdata, 2), RQ36_AG_OK);
    ASSERT_EQ(memAcc(RQ36_MEM_READ, back, &xdata, 2), RQ36_AG_OK);
    EXPECT_EQ(back[0], 0xAB);
    EXPECT_EQ(back[1], 0xCD);
    EXPECT_TRUE(s.tool->Run("step"));
    EXPECT_EQ(s.tool->pc & 0xFFFF, 0x40u);
    EXPECT_TRUE(s.tool->Run("regs"));
    EXPECT_TRUE(s.tool->Run("uninit"));
}

// With the project's driver log on (DBG_LOG), the call trace TargetDllMess.txt in the project
// folder gets each export's start line and the line of its operation, in the order of the calls,
// and the disconnection line of the session's end, which closes it.
TEST(CallTrace, EveryExportWritesItsStartAndOperationLines) {
    LiveSession s("[Project Debug state]\r\nDBG_LOG=1\r\n");
    ASSERT_TRUE(s.started);
    const Exports exports = ExportsOf(s);
    ASSERT_TRUE(exports.All());
    [[maybe_unused]] const auto [init, memAcc, memAtt, allReg, regAcc, goStep, bpInfo, breakFunc, serial] = exports;
    uint8_t code[2] = {}, byte = 0x5A;
    RQ36Address loop = {kCode | 0x40, 0}, xdata = {kXdata | 0x10, 0};
    EXPECT_EQ(memAcc(RQ36_MEM_READ, code, &loop, 2), RQ36_AG_OK);
    EXPECT_EQ(memAcc(RQ36_MEM_WRITE, &byte, &xdata, 1), RQ36_AG_OK);
    RQ36MemRange range = {};
    range.adr.address = kCode | 0x40;
    range.length = 4;
    EXPECT_EQ(memAtt(RQ36_MEMATT_GET, 0, &range), RQ36_AG_OK);
    EXPECT_EQ(allReg(RQ36_REG_READ, nullptr), RQ36_AG_OK);
    EXPECT_EQ(allReg(77, nullptr), RQ36_AG_INVALID);
    RQ36RegValue pc = {};
    pc.address = kCode | 0x40;
    EXPECT_EQ(regAcc(RQ36_REG_WRITE, RQ36_REGNUM_PC, &pc), RQ36_AG_OK);
    uint32_t word = kCode | 0x40;
    bpInfo(RQ36_BPINFO_QUERY, &word);
    RQ36Breakpoint record = {};
    breakFunc(RQ36_BRK_SET, 0, &loop, &record);
    EXPECT_EQ(init(RQ36_AG_UNINIT, nullptr), RQ36_AG_OK);
    EXPECT_EQ(memAcc(RQ36_MEM_READ, code, &loop, 2), RQ36_AG_BUSY); // after the trace's end

    const std::string trace = s.dir.Read("TargetDllMess.txt");
    const char *lines[] = {
        "AG_MemAcc :start nCode = 00000001 ;; *pB = 0 ;; nMany = 2 \n",
        "AG_MemAcc :AG_READ nCode = 00000001 ;; nA = FF000040 ;; *pB = 0 ;; nMany = 2 \n",
        "AG_MemAcc :start nCode = 00000002 ;; *pB = 5A ;; nMany = 1 \n",
        "AG_MemAcc :AG_WRITE nCode = 00000002 ;; nA = 1000010 ;; *pB = 5A ;; nMany = 1 \n",
        "AG_MemAtt : start  (nCode = 00000002 ;; nAttr = 0 ;; *pA = FF000040)\n",
        "AG_MemAtt : AG_GETMEMATT  (nCode = 00000002 ;; pA->Adr = FF000040 ;; pA->nLen = 4)\n",
        "AG_AllReg : start  (nCode = 00000001 ;; *vp = 0 )\n",
        "AG_AllReg : AG_READ  (nCode = 00000001 ;; *vp = 0 )\n",
        "AG_AllReg : start  (nCode = 0000004D ;; *vp = 0 )\n",
        "AG_AllReg : AG_INVALOP  (nCode = 0000004D ;; *vp = 0 )\n",
        "AG_RegAcc : start  (nCode = 00000002 ;; *pV = FF000040 ;; nReg = 500)\n",
        "AG_RegAcc : AG_WRITE  (nCode = 00000002 ;; *pV = FF000040 ;; nReg = 500)\n",
        "AG_BpInfo : start  (nCode = 00000001 ;;)\n",
        "AG_BreakFunc : start  (nCode = 00000001 ;; )\n",
        "AG_Init : start AG_EXECITEM AG_UNINIT(nCode = 0000040C ;; *vp = 0 )\n",
        "AG_Init :driver is disconnected nCode = 0000040C ;; *vp = 0 \n",
    };
    size_t at = 0;
    for (const char *line : lines) {
        const size_t found = trace.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n" << trace;
        at = found + std::strlen(line);
    }
    EXPECT_EQ(at, trace.size()) << "the disconnection closes the trace";
}
