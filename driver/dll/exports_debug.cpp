// The debugger's exports: memory and its attributes, registers and the register view, run control
// and breakpoints. They work on the one debugger of the loaded driver, which also gives the host
// link its memory bank table, register view and reset.
#include <vector>

#include "dll/driver_instance.h"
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

void GetRegisterValue(RQ36RegViewRow *row, uint32_t flags) {
    DriverInstance &d = TheDriver();
    CTargetDebug &debug = TheDebugger().debug;
    if (!row || d.link.disconnected) return;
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

uint32_t Finish(uint32_t result, const char *trace) {
    DriverInstance &d = TheDriver();
    CommonEpilogue(d.ctx, d.link, trace);
    return result;
}

} // namespace

extern "C" {

uint32_t AG_MemAcc(uint16_t code, uint8_t *buffer, RQ36Address *address, uint32_t count) {
    DriverInstance &d = TheDriver();
    if (IsBusy(d.link)) return Finish(RQ36_AG_BUSY, "AG_MemAcc :driver is disconnected\n");
    if (!d.link.window || !address) return RQ36_AG_OK;
    uint32_t error = 0;
    const uint32_t result = TheDebugger().debug.MemAcc(code, buffer, address->address, error, count);
    if (result != RQ36_AG_OK) address->errorAddress = error;
    return Finish(result, "AG_MemAcc :driver is disconnected\n");
}

uint32_t AG_MemAtt(uint16_t code, uint32_t attribute, RQ36MemRange *range) {
    DriverInstance &d = TheDriver();
    if (IsBusy(d.link)) return Finish(RQ36_AG_BUSY, "AG_MemAtt :driver is disconnected\n");
    if (!range) return RQ36_AG_OK;
    CTargetDebug &debug = TheDebugger().debug;
    if (code == RQ36_MEMATT_MAP) {
        debug.MapMemory(range->adr.address, range->length, static_cast<uint16_t>(attribute));
        range->second = 0;
    } else if (code == RQ36_MEMATT_GET) {
        range->adr.attribute = debug.GetAttributePtr(range->adr.address);
    }
    return Finish(RQ36_AG_OK, "AG_MemAtt :driver is disconnected\n");
}

uint32_t AG_AllReg(uint16_t code, void *) {
    DriverInstance &d = TheDriver();
    if (IsBusy(d.link)) return Finish(RQ36_AG_BUSY, "AG_AllReg : Driver is not conected\n");
    return Finish(TheDebugger().debug.AllReg(code), "AG_AllReg : Driver is not conected\n");
}

uint32_t AG_RegAcc(uint16_t code, uint32_t reg, RQ36RegValue *value) {
    DriverInstance &d = TheDriver();
    if (IsBusy(d.link)) return Finish(RQ36_AG_BUSY, "AG_RegAcc : Driver is not connected\n");
    return Finish(TheDebugger().debug.RegAcc(code, reg, value), "AG_RegAcc : Driver is not connected\n");
}

uint32_t AG_GoStep(uint16_t code, uint32_t steps, RQ36Address *address) {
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
    if (!address) return 0;
    return Finish(TheDebugger().debug.BpInfo(code, *address), "AG_BpInfo : Driver is not connected\n");
}

RQ36Breakpoint *AG_BreakFunc(uint16_t code, uint16_t, RQ36Address *address, RQ36Breakpoint *record) {
    DriverInstance &d = TheDriver();
    if (d.link.disconnected || !address) return nullptr;
    CTargetDebug &debug = TheDebugger().debug;
    if (code == RQ36_BRK_ACCEPT)
        return record && (record->flags & RQ36_BP_KIND_MASK) == RQ36_BP_ACCESS ? nullptr : record;
    if (!debug.MarkBreakpoint(code, address->address, record && (record->flags & RQ36_BP_ENABLED))) return nullptr;
    CommonEpilogue(d.ctx, d.link, "AG_BreakFunc : Driver is not connected\n");
    return record;
}

} // extern "C"
