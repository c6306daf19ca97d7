// Calls of functions by name, and the arguments of library routines placed into their
// parameter registers.
#include <initializer_list>

#include "codegen/codegen_dispatch.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "optimiser/location_codes.h"
#include "optimiser/triple_sets.h"

namespace {

constexpr uint8_t kCallAttribute = 0x01;   // flags2: the pointer-parameter convention of the call
constexpr uint8_t kCallRuntimeFlag = 0x02; // flags: the call record carries kAsmRuntimeCall
constexpr int kMaxReloadedArguments = 3;

// The REGPARM chain of the call's arguments.
Triple *Arguments() {
    Triple *chain = Gen.current.right;
    return IsOperation(chain) && chain->op == TO_REGPARM ? chain : nullptr;
}

void SwapPtrParamOrder() {
    const bool differs = (Gen.current.flags2 & kCallAttribute) ? Opt.mode251 == 0 : Opt.mode251 != 0;
    for (const Triple *p = Arguments(); p; p = IsOperation(p->right) ? p->right : nullptr) {
        if (p->column != TC_PTR || !differs) continue;
        EmitOp(MN_XCH, OK_A, OK_R0 + 1);
        EmitOp(MN_XCH, OK_A, OK_R0 + 3);
        EmitOp(MN_XCH, OK_A, OK_R0 + 1);
    }
}

void ReloadCallOperands() {
    int reloaded = 0;
    for (Triple *p = Arguments(); p && reloaded < kMaxReloadedArguments;
         p = IsOperation(p->right) ? p->right : nullptr) {
        Triple *v = p->left;
        if (!IsOperation(v)) continue;
        const uint8_t mode = StackingMode(*v);
        if (mode != kStackPushed && mode != kStackPushedBit) continue;
        ReloadOperand(v, RegCode(*p) == kCodeHeldByOperand || RegCode(*p) == RegCode(*v) ? nullptr : p);
        ++reloaded;
    }
}

void CallFixUps() {
    const Triple &t = Gen.current;
    if (t.space) EmitOp(MN_MOV, OK_R0 + 7, OK_A);
    if ((t.column == TC_CHAR || t.column == TC_UCHAR) && t.loc == LOC_R1) EmitOp(MN_MOV, OK_R0 + 1, OK_R0 + 7);
    const bool attribute = (t.flags2 & kCallAttribute) != 0;
    if (t.column == TC_PTR && attribute == (Opt.mode251 == 0)) {
        EmitOp(MN_XCH, OK_A, OK_R0 + 1);
        EmitOp(MN_XCH, OK_A, OK_R0 + 3);
        EmitOp(MN_XCH, OK_A, OK_R0 + 1);
    }
}

} // namespace

void GenCall() {
    for (Triple *p = Arguments(); p; p = IsOperation(p->right) ? p->right : nullptr)
        if (IsOperation(p->left) && (p->left->stackMode & kStackGeneratedEarly)) GenerateSubTriple(p->left);
    ReloadCallOperands();
    SwapPtrParamOrder();
    StartOp(MN_CALL);
    LoadCallTarget(Gen.current.left);
    if (Gen.current.flags & kCallRuntimeFlag) CurAsm.flags |= kAsmRuntimeCall;
    CallFixUps();
}

void GenCallFloat() {
    MarkFloatUsed();
    GenCall();
}

void GenArgToParam() {
    const Triple &t = Gen.current;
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
