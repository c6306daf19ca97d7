// The debugger's exports: memory and its attributes, registers and the register view, run control
// and breakpoints. They work on the one debugger of the loaded driver, which also gives the host
// link its memory bank table, register view and reset.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "dll/driver_instance.h"
#include "host/debug_output.h"
#include "host/target_debug.h"
#include "rq36_host_abi.h"

namespace {

struct Debugger {
    CTargetDebug debug{TheDriver().ctx, TheDriver().link};
    std::vector<RQ36RegViewRow> rows;
    RQ36RegViewGroup groups[2] = {{0, 1, "Regs"}, {0, 1, "Sys"}};
    RQ36RegisterView view = {};
};

Debugger &TheDebugger();

// Without a session (never started, ended, or its board lost) a row shows no value: the last
// stop's would pass for the chip's.
void GetRegisterValue(RQ36RegViewRow *row, uint32_t flags) {
    DriverInstance &d = TheDriver();
    CTargetDebug &debug = TheDebugger().debug;
    if (!row) return;
    if (d.link.disconnected) {
        row->value[0] = '\0';
        return;
    }
    if (flags >= RQ36_REG_FLAGS_IGNORE_FIRST && flags < RQ36_REG_FLAGS_IGNORE_END) return;
    if (flags >= RQ36_REG_FLAGS_REFRESH_FIRST && flags < RQ36_REG_FLAGS_REFRESH_END) {
        if (debug.RefreshRegisters() && d.link.pcSlot) *d.link.pcSlot = debug.reg.nPC;
        CommonEpilogue(d.ctx, d.link, "");
        return;
    }
    debug.FormatRow(*row);
}

int RegSet(RQ36RegViewRow *row, const RQ36RegValue *value) {
    DriverInstance &d = TheDriver();
    if (!row || !value) return 0;
    const int done = TheDebugger().debug.SetRow(row->id, value->address) ? 1 : 0;
    CommonEpilogue(d.ctx, d.link, "");
    return done;
}

void BuildRegisterView() {
    Debugger &g = TheDebugger();
    g.rows = g.debug.BuildRegisterRows();
    g.view = {
        RQ36_REG_VIEW_KIND, static_cast<int32_t>(g.rows.size()), g.groups, g.rows.data(), GetRegisterValue, RegSet};
    if (RQ36HostCallback callback = TheDriver().link.callback) callback(RQ36_CB_REGISTER_VIEW, &g.view);
}

Debugger &TheDebugger() {
    static Debugger debugger;
    return debugger;
}

// Joins the debugger to the host link when the library is loaded.
struct JoinDebugger {
    JoinDebugger() {
        DEBUGGER_PARTS &parts = TheDriver().session.parts;
        parts.bankTable = TheDebugger().debug.BankTable();
        parts.buildRegisterView = BuildRegisterView;
        parts.resetTarget = [] { return TheDebugger().debug.ResetTarget(); };
    }
} joinDebugger;

uint32_t Finish(uint32_t result, const std::string &trace) {
    DriverInstance &d = TheDriver();
    CommonEpilogue(d.ctx, d.link, trace);
    return result;
}

// The call trace names a pointer argument by what it points at where that is a number (the first
// byte of a buffer, the address of an address record, a register value) and by its own value
// where it is not (a record).
unsigned Word(const void *pointer) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer)); }
unsigned FirstByte(const uint8_t *buffer, uint32_t count) { return buffer && count ? buffer[0] : 0; }

// The name of a code in the trace lines of an export ("" for one it does not know).
const char *CodeName(uint16_t code, std::initializer_list<const char *> names) {
    return code >= 1 && code <= names.size() ? names.begin()[code - 1] : "";
}

} // namespace

extern "C" {

uint32_t AG_MemAcc(uint16_t code, uint8_t *buffer, RQ36Address *address, uint32_t count) {
    DriverInstance &d = TheDriver();
    CallTrace &trace = d.link.trace;
    trace.Printf("AG_MemAcc :start nCode = %08X ;; *pB = %X ;; nMany = %X \n", code, FirstByte(buffer, count), count);
    const auto lost = [&] {
        return TraceLine("AG_MemAcc :driver is disconnected nCode = %08X ;; *pB = %X ;; nMany = %X \n", code,
                         FirstByte(buffer, count), count);
    };
    if (IsBusy(d.link)) return Finish(RQ36_AG_BUSY, lost());
    if (!d.link.window || !address) return RQ36_AG_OK;
    const char *name = CodeName(code, {"AG_READ", "AG_WRITE", "AG_WROPC", "AG_RDOPC"});
    if (*name)
        trace.Printf("AG_MemAcc :%s nCode = %08X ;; nA = %X ;; *pB = %X ;; nMany = %X \n", name, code, address->address,
                     FirstByte(buffer, count), count);
    uint32_t error = 0;
    const uint32_t result = TheDebugger().debug.MemAcc(code, buffer, address->address, error, count);
    if (result != RQ36_AG_OK) address->errorAddress = error;
    return Finish(result, lost());
}

uint32_t AG_MemAtt(uint16_t code, uint32_t attribute, RQ36MemRange *range) {
    DriverInstance &d = TheDriver();
    CallTrace &trace = d.link.trace;
    const unsigned adr = range ? range->adr.address : 0, length = range ? range->length : 0;
    trace.Printf("AG_MemAtt : start  (nCode = %08X ;; nAttr = %X ;; *pA = %X)\n", code, attribute, adr);
    const std::string lost = TraceLine(
        "AG_MemAtt :driver is disconnected nCode = %08X ;; pA->Adr = %X ;; pA->nLen = %X\n", code, adr, length);
    if (IsBusy(d.link)) return Finish(RQ36_AG_BUSY, lost);
    if (!range) return RQ36_AG_OK;
    const char *name = CodeName(code, {"AG_MEMMAP", "AG_GETMEMATT", "AG_SETMEMATT"});
    if (*name)
        trace.Printf("AG_MemAtt : %s  (nCode = %08X ;; pA->Adr = %X ;; pA->nLen = %X)\n", name, code, adr, length);
    CTargetDebug &debug = TheDebugger().debug;
    if (code == RQ36_MEMATT_MAP) {
        debug.MapMemory(range->adr.address, range->length, static_cast<uint16_t>(attribute));
        range->second = 0;
    } else if (code == RQ36_MEMATT_GET) {
        range->adr.attribute = debug.GetAttributePtr(range->adr.address);
    }
    return Finish(RQ36_AG_OK, lost);
}

uint32_t AG_AllReg(uint16_t code, void *vp) {
    DriverInstance &d = TheDriver();
    d.link.trace.Printf("AG_AllReg : start  (nCode = %08X ;; *vp = %X )\n", code, Word(vp));
    const std::string lost =
        TraceLine("AG_AllReg : Driver is not conected  (nCode = %08X ;; *vp = %X )\n", code, Word(vp));
    if (IsBusy(d.link)) return Finish(RQ36_AG_BUSY, lost);
    const char *name = CodeName(code, {"AG_READ", "AG_WRITE"});
    d.link.trace.Printf("AG_AllReg : %s  (nCode = %08X ;; *vp = %X )\n", *name ? name : "AG_INVALOP", code, Word(vp));
    return Finish(TheDebugger().debug.AllReg(code), lost);
}

uint32_t AG_RegAcc(uint16_t code, uint32_t reg, RQ36RegValue *value) {
    DriverInstance &d = TheDriver();
    // The value as wide as the register's (the host's variable may be a single byte).
    const auto valueWord = [value, reg] {
        uint32_t word = 0;
        if (value) std::memcpy(&word, value, CTargetDebug::RegisterValueBytes(reg));
        return word;
    };
    d.link.trace.Printf("AG_RegAcc : start  (nCode = %08X ;; *pV = %X ;; nReg = %X)\n", code, valueWord(), reg);
    const auto lost = [&] {
        return TraceLine("AG_RegAcc : Driver is not connected  nCode = %08X ;; *pV = %X ;; nReg = %X\n", code,
                         valueWord(), reg);
    };
    if (IsBusy(d.link)) return Finish(RQ36_AG_BUSY, lost());
    const char *name = CodeName(code, {"AG_READ", "AG_WRITE"});
    d.link.trace.Printf("AG_RegAcc : %s  (nCode = %08X ;; *pV = %X ;; nReg = %X)\n", *name ? name : "AG_INVALOP", code,
                        valueWord(), reg);
    const uint32_t result = TheDebugger().debug.RegAcc(code, reg, value);
    return Finish(result, lost());
}

uint32_t AG_GoStep(uint16_t code, uint32_t steps, RQ36Address *address) {
    DebugOutput("ADGI===AG_GoStep\n");
    if (code == RQ36_GO_STEP) DebugOutput("ADGI===AG_GoStep : step\n");
    if (code == RQ36_GO_UNTIL) DebugOutput("ADGI===AG_GoStep : GO pA->Adr\n");
    if (code == RQ36_GO_RUN) DebugOutput("ADGI===AG_GoStep : GO 0xFFFFFFFF\n");
    // A go to an address without its record has nowhere to stop: it would run until a stop
    // request, so nothing runs.
    if (code == RQ36_GO_UNTIL && !address) return 0;
    const uint32_t target = address ? address->address : RQ36_GO_NO_TARGET;
    const uint32_t result = TheDebugger().debug.GoStep(code, steps, target);
    DriverInstance &d = TheDriver();
    if (d.link.disconnected) return Finish(result, "AG_GoStep : driver is disconnected\n");
    return result;
}

uint32_t AG_BpInfo(uint16_t code, uint32_t *address) {
    TheDriver().link.trace.Printf("AG_BpInfo : start  (nCode = %08X ;;)\n", code);
    if (!address) return 0;
    return Finish(TheDebugger().debug.BpInfo(code, *address),
                  TraceLine("AG_BpInfo : Driver is not connected  nCode = %08X ;; \n", code));
}

RQ36Breakpoint *AG_BreakFunc(uint16_t code, uint16_t, RQ36Address *address, RQ36Breakpoint *record) {
    DriverInstance &d = TheDriver();
    DebugOutput("ADGI===AG_BreakFunc\n");
    d.link.trace.Printf("AG_BreakFunc : start  (nCode = %08X ;; )\n", code);
    if (!address) return nullptr;
    const std::string lost =
        TraceLine("AG_BreakFunc : Driver is not connected  nCode = %08X ;; *pA = %X ;; *pBp = %X\n", code,
                  address->address, Word(record));
    if (d.link.disconnected) {
        CommonEpilogue(d.ctx, d.link, lost);
        return nullptr;
    }
    CTargetDebug &debug = TheDebugger().debug;
    if (code == RQ36_BRK_ACCEPT)
        return record && (record->flags & RQ36_BP_KIND_MASK) == RQ36_BP_ACCESS ? nullptr : record;
    if (!debug.MarkBreakpoint(code, address->address, record && (record->flags & RQ36_BP_ENABLED))) return nullptr;
    CommonEpilogue(d.ctx, d.link, lost);
    return record;
}

} // extern "C"
