// Calls of functions by name, and the arguments of library routines placed into their
// parameter registers.
#include <algorithm>
#include <initializer_list>

#include "codegen/codegen_dispatch.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "symbols/intrinsics.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

constexpr uint8_t kCallRuntimeFlag = 0x02; // flags: the call record carries kAsmRuntimeCall
constexpr int kMaxReloadedArguments = 3;
constexpr RegMask kArgumentRegisters = 0x00FF; // R0..R7: the registers the parameter hook is told of
constexpr uint8_t kSystemCallRequest = 0x40;   // ?C?IR: requests the system call whose vector is in A
constexpr int kSystemCallSlots = 3;            // NOPs in the place of the call while it is taken

// The REGPARM chain of the call's arguments.
Triple *Arguments() {
    Triple *chain = Gen().current.right;
    return IsOperation(chain) && chain->op == TO_REGPARM ? chain : nullptr;
}

void SwapPtrParamOrder() {
    const bool differs =
        (Gen().current.flags2 & kFlags2CallAttribute) ? !TargetCore().PointerInR1WR2() : TargetCore().PointerInR1WR2();
    for (const Triple *p = Arguments(); p; p = IsOperation(p->right) ? p->right : nullptr) {
        if (p->column != TC_PTR || !differs) continue;
        EmitOp(MN_XCH, OK_A, OK_R0 + 1);
        EmitOp(MN_XCH, OK_A, OK_R0 + 3);
        EmitOp(MN_XCH, OK_A, OK_R0 + 1);
    }
}

void ReloadCallOperands() {
    // The stacked arguments, taken back the last pushed first: each comes off the top of the stack
    // straight into its parameter registers, and none is popped into its own registers out of the
    // way of another (where nothing would move it on).
    struct Stacked {
        Triple *value;     // the pushed value
        const Triple *src; // where it goes; null: into its own registers
    };
    Stacked stacked[kMaxReloadedArguments];
    int count = 0;
    for (Triple *p = Arguments(); p && count < kMaxReloadedArguments; p = IsOperation(p->right) ? p->right : nullptr) {
        // A transfer pushed itself (its registers were taken before the call) comes back into them.
        if (StackingMode(*p) == kStackPushed) {
            stacked[count++] = {p, nullptr};
            continue;
        }
        if (!TakesPushedValueAtCall(*p)) continue;
        Triple *v = p->left;
        const uint8_t mode = StackingMode(*v);
        if (mode != kStackPushed && mode != kStackPushedBit) continue;
        stacked[count++] = {v, ArgumentRegisters(*p)};
    }
    std::sort(stacked, stacked + count,
              [](const Stacked &a, const Stacked &b) { return a.value->index > b.value->index; });
    for (int k = 0; k < count; ++k) ReloadOperand(stacked[k].value, stacked[k].src);
}

// The debugger's parameter hook, for a callee whose type was made under GD_PARMS.
void EmitParmsHook() {
    if (!(Gen().current.flags3 & kFlags3DebugHook)) return;
    RegMask mask = 0;
    for (const Triple *p = Arguments(); p; p = IsOperation(p->right) ? p->right : nullptr) {
        const bool heldByValue = RegCode(*p) == kCodeHeldByOperand && IsOperation(p->left);
        mask |= LocationMask(heldByValue ? RegCode(*p->left) : RegCode(*p));
    }
    CallParmsHook(mask);
}

// A callee declared with _acc_ receives the value its declaration gives in A (the call reads
// every register, so the load stays).
void EmitBankedCallA(const Symbol *callee) {
    if (!callee || !callee->Has(SATTR_ACC)) return;
    StartMov();
    SetOperandA();
    SetImmOperand(static_cast<uint8_t>(callee->accValue));
}

// MODE2: a callee declared with _syscall_ runs through its system vector: the vector number in A,
// the request bit of ?C?IR set, and NOPs in the place of the call while the request is taken. The
// first NOP carries the register use of the function that runs there: it reads and changes
// everything. False for any other callee.
bool EmitIrCall(const Symbol *callee) {
    if (!callee || !callee->Has(SATTR_SYSCALL)) return false;
    StartMov();
    SetOperandA();
    SetImmOperand(static_cast<uint8_t>(callee->sysVector));
    BuiltRec().op[1].flags |= kOpndTripleBit1;
    StartOp(MN_ORL);
    SetRuntimeOperand(RT_IR);
    SetImmOperand(kSystemCallRequest);
    StartOp(MN_NOP);
    AsmOperand &use = CursorSlot();
    use.value = kRegEverything;
    use.offset = static_cast<int16_t>(kRegEverything);
    SetOperand(OK_REG_USE_GPTR);
    for (int k = 1; k < kSystemCallSlots; ++k) EmitOp(MN_NOP);
    return true;
}

// The result moves after a call: a value returned in A (direct calls only), a byte wanted in
// R1, a generic pointer in the other byte order.
void CallFixUps(bool resultInA) {
    const Triple &t = Gen().current;
    if (resultInA && t.space) EmitOp(MN_MOV, OK_R0 + 7, OK_A);
    if ((t.column == TC_CHAR || t.column == TC_UCHAR) && t.loc == LOC_R1) EmitOp(MN_MOV, OK_R0 + 1, OK_R0 + 7);
    const bool attribute = (t.flags2 & kFlags2CallAttribute) != 0;
    if (t.column == TC_PTR && attribute == !TargetCore().PointerInR1WR2()) {
        EmitOp(MN_XCH, OK_A, OK_R0 + 1);
        EmitOp(MN_XCH, OK_A, OK_R0 + 3);
        EmitOp(MN_XCH, OK_A, OK_R0 + 1);
    }
}

// Argument triples generated in place, then the stacked arguments reloaded.
void PrepareArguments() {
    for (Triple *p = Arguments(); p; p = IsOperation(p->right) ? p->right : nullptr)
        if (IsOperation(p->left) && (p->left->stackMode & kStackGeneratedEarly)) GenerateSubTriple(p->left);
    ReloadCallOperands();
}

// A generic pointer: a triple of the pointer column, or an operation held in R1..R3.
bool IsGenericPointerValue(const Triple *f) {
    return f->column == TC_PTR || (IsOperation(f) && RegCode(*f) == LOC_R1R2R3);
}

} // namespace

void CallParmsHook(RegMask argumentRegisters) {
    const RegMask mask = argumentRegisters & kArgumentRegisters;
    if (!mask) return;
    StartMov();
    SetOperandA();
    SetImmOperand(mask);
    CallRuntimeRoutine(RT_GD_PARMS);
}

void GenICall() {
    const Triple &t = Gen().current;
    const Triple *f = t.left;
    if (!f) return ReportAsmGenError();
    const uint8_t low = TargetCore().PointerInR1WR2() ? OK_R0 + 3 : OK_R0 + 1,
                  tag = TargetCore().PointerInR1WR2() ? OK_R0 + 1 : OK_R0 + 3;
    const bool generic = IsGenericPointerValue(f);
    if (Arguments() || t.value) {
        // The function's address goes to DPTR for ?C?ICALL2.
        if (generic) {
            EmitOp(MN_MOV, OK_DPL, low);
            EmitOp(MN_MOV, OK_DPH, OK_R0 + 2);
            if (Opt.contiguousRom) EmitOp(MN_MOV, OK_DPX, tag);
            if (Opt.romModel == ROM_HUGE) EmitOp(MN_MOV, OK_B, tag);
        } else {
            MoveTo(OK_DPL, LoadLowByte, f);
            MoveTo(OK_DPH, LoadHighByte, f);
        }
        PrepareArguments();
        SwapPtrParamOrder();
        CallRuntimeRoutine(Opt.romModel == ROM_HUGE || Opt.contiguousRom ? RT_ICALLX2 : RT_ICALL2);
    } else {
        ReloadCallOperands();
        SwapPtrParamOrder();
        if (IsLeaf(f)) {
            StartOp(MN_CALL);
            LoadCallTarget(f);
        } else {
            if (!generic) {
                MoveTo(OK_R0 + 2, LoadHighByte, f);
                MoveTo(low, LoadLowByte, f);
                if (Opt.contiguousRom) {
                    StartMov();
                    SetOperand(tag);
                    SetImmOperand(0);
                }
            }
            const uint16_t routine = Opt.contiguousRom                ? RT_ICALL390
                                     : Opt.romModel == ROM_HUGE       ? RT_ICALLX
                                     : TargetCore().Uses251Routines() ? RT_ICALL2
                                                                      : RT_ICALL;
            CallRuntimeRoutine(routine);
        }
    }
    BuiltRec().flags |= kAsmCalleeUnknown;
    CallFixUps(false);
}

void GenICallFloat() {
    MarkFloatUsed();
    GenICall();
}

void GenCall() {
    PrepareArguments();
    SwapPtrParamOrder();
    EmitParmsHook();
    const Symbol *callee = CallTargetSymbol(Gen().current.left);
    EmitBankedCallA(callee);
    if (!TargetCore().HasMode2() || !EmitIrCall(callee)) {
        StartOp(MN_CALL);
        LoadCallTarget(Gen().current.left);
        if (Gen().current.flags & kCallRuntimeFlag) BuiltRec().flags |= kAsmRuntimeCall;
    }
    CallFixUps(true);
}

void GenCallFloat() {
    MarkFloatUsed();
    GenCall();
}

void GenArgToParam() {
    const Triple &t = Gen().current;
    const Triple *v = t.left;
    const bool stacked = IsOperation(v) && StackingMode(*v) != kStackNone;
    auto pops = [](std::initializer_list<uint8_t> kinds) {
        for (uint8_t k : kinds) EmitOp(MN_POP, k);
    };
    auto move = [](uint8_t kind, void (*load)(const Triple *), const Triple *value) {
        StartMov();
        SetOperand(kind);
        load(value);
    };
    switch (t.value) {
    case INTR_MEMCPY:
    case INTR_MEMMOVE:
    case INTR_MEMCMP:
    case INTR_STRCMP:
    case INTR_STRCPY: return GenBlockFirstPointer();
    case INTR_COPY_I2X:
    case INTR_COPY_S2X: return GenCopyFirstXdataAddress();
    case 3:
    case 6:
        if (stacked) return pops({OK_R0 + 7});
        return move(OK_R0 + 7, LoadByte, v);
    case 4:
    case 7: move(OK_R0 + 7, LoadLowByte, v); return move(OK_R0 + 6, LoadHighByte, v);
    case 5:
    case 8:
    case 16:
    case 24:
        if (stacked) pops({OK_R0 + 7, OK_R0 + 6, OK_R0 + 5, OK_R0 + 4});
        return;
    case 2:
    case 15:
        if (stacked) pops({OK_R0 + 3, OK_R0 + 2, OK_R0 + 1});
        return;
    case 23: return move(OK_R0, LoadByte, v);
    case 1:
    case 10:
    case 20:
    case 21:
    case 22:
    case 29:
    case 30: return;
    default: return ReportAsmGenError();
    }
}
