// The 80C251 handlers of table 1 that the code generator reaches: the stores of an incoming
// register parameter into its variable, with the word and double-word registers (WR2..WR6, DR0,
// DR4 in the 80C251 names), DPTR as the indirect double-word register DR56, B:A as WR10 and a far
// (HDATA) variable through the generic pointer R1:WR2 (@DR0) set up to point at it. Each
// falls back to the plain handler of its cell when its 80C251 form does not apply.
#include "codegen/gen_251.h"
#include "codegen/codegen_dispatch.h"
#include "codegen/gen_generic_stores.h"
#include "codegen/gen_mx.h"
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/memory_access.h"
#include "codegen/runtime_helpers.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

// The value as one word operand: its word register (a register variable's read: the variable's),
// a 16-bit constant or a variable's address; false for any other value.
bool IsWordOperand(const Triple *v) {
    if (IsLeaf(v)) return v->op == LC_CONST || IsFixedVariable(v);
    return WordRegOf251(v) != 0;
}

void LoadWord(const Triple *v) {
    if (IsOperation(v)) return SetOperand(WordRegOf251(v));
    if (GetLeafConst(v)) return SetImmOperand(Gen().smallConst);
    LoadByte(v);
}

// MOV destination,v with the destination given by one kind and an optional displacement.
void MoveWord(uint8_t kind, uint16_t displacement, const Triple *v) {
    StartMov();
    SetOperand(kind);
    SlotBeforeCursor().value = displacement;
    LoadWord(v);
}

void MoveKind(uint8_t to, uint16_t displacement, uint8_t from) {
    StartMov();
    SetOperand(to);
    SlotBeforeCursor().value = displacement;
    SetOperand(from);
}

// MOV var+k,word-register
void StoreDirect(const Triple *var, int k, uint8_t from) {
    StartMov();
    if (k == 0)
        LoadByte(var);
    else
        LoadLongByte(var, k);
    SetOperand(from);
}

// A far variable reached through R1:WR2 set up here: its left operand a symbol, or the address
// in R1:WR2 already.
bool IsHdataThroughDr0(const Triple &t) {
    if (SpaceOf(t) != MS_HDATA || Opt.contiguousRom) return false;
    if (IsOperation(t.left)) return RegCode(*t.left) == LOC_R1R2R3;
    return IsFixedVariable(t.left) && !IsRegisterVariable(t.left);
}

// The word register that keeps a copy of the stored value: the store's own register pair, unless
// the value is there already; 0 for none.
uint8_t CopyRegister(const Triple &t, const Triple *v) {
    const uint8_t own = WordRegister(RegCode(t));
    return own == WordRegOf251(v) ? uint8_t{0} : own;
}

// The DPTR set-up of an XDATA store (the address of a variable or of a reentrant-stack slot, or a
// computed address moved into DPTR and to the variable's first byte). False, with nothing
// emitted, for an address reached otherwise and for a value that DPTR holds or is read through.
bool PointDptrAtStored(const Triple *var, const Triple *v) {
    if (IsOperation(v) && (IsPointerRegisterCode(RegCode(*v)) || RegCode(*v) == LOC_DPTR)) return false;
    if (IsRegisterVariable(var) || (!IsVariableLeaf(var) && !IsPointerInRegister(var, MS_XDATA))) return false;
    return SetUpAddress(var, MS_XDATA);
}

bool StoreWord251() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    if (IsPushedForUse(v) || !IsWordOperand(v)) return false;
    const uint8_t copy = CopyRegister(t, v);
    // A leaf value goes through WR10: there is no store of an immediate through a pointer.
    auto storeThrough = [&](uint8_t kind, uint16_t displacement) {
        if (IsLeaf(v)) {
            MoveWord(kWr10Kind251, 0, v);
            MoveKind(kind, displacement, kWr10Kind251);
        } else if (copy) {
            MoveWord(copy, 0, v);
            MoveKind(kind, displacement, copy);
        } else {
            MoveWord(kind, displacement, v);
        }
    };
    if (IsThroughDr0(var)) {
        const uint16_t d = TakeDisplacement251();
        storeThrough(d ? kAtDr0DispKind251 : kAtDr0Kind251, d);
    } else if (IsHdataThroughDr0(t)) {
        // The address takes R1 and WR2: a value or copy there is left to the plain form.
        if (WordRegOf251(v) == kWr2Kind251 || copy == kWr2Kind251) return false;
        PointDr0AtHdata(var);
        storeThrough(kAtDr0Kind251, 0);
    } else if (SpaceOf(t) == MS_XDATA) {
        if (!PointDptrAtStored(var, v)) return false;
        storeThrough(kAtDr56Kind251, 0);
    } else if (!IsFixedVariable(var) || IsRegisterVariable(var)) {
        return false;
    } else if (SpaceOf(t) == MS_DATA || SpaceOf(t) == MS_EDATA) {
        const bool edata = SpaceOf(t) == MS_EDATA;
        if (copy) {
            MoveWord(copy, 0, v);
            StoreDirect(var, 0, copy);
        } else if (IsLeaf(v)) {
            if (!edata) return false;
            MoveWord(kWr10Kind251, 0, v);
            StoreDirect(var, 0, kWr10Kind251);
        } else if (edata || TargetCore().Mcs251Source()) {
            StoreDirect(var, 0, WordRegOf251(v));
        } else {
            return false;
        }
    } else {
        return false;
    }
    if (copy) Gen().resultPlaced = true;
    return true;
}

bool StoreLong251() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    const uint8_t dword = DwordRegOf251(v);
    if (!dword) return false;
    // Through the generic pointer R1:WR2, or a far variable set up there (a value in DR0 shares
    // its registers and is left to the plain form).
    const bool throughPointer = IsThroughDr0(var);
    if ((throughPointer || IsHdataThroughDr0(t)) && dword == kDr4Kind251) {
        PointDr0AtHdata(var);
        const uint16_t d = throughPointer ? TakeDisplacement251() : 0;
        MoveKind(d ? kAtDr0DispKind251 : kAtDr0Kind251, d, HighWord251(dword));
        MoveKind(kAtDr0DispKind251, static_cast<uint16_t>(d + kLowWordOffset251), LowWord251(dword));
        return true;
    }
    if (SpaceOf(t) == MS_XDATA) {
        if (!Opt.optimizeSpeed || !PointDptrAtStored(var, v)) return false;
        MoveKind(kAtDr56Kind251, 0, HighWord251(dword));
        MoveKind(kAtDr56DispKind251, kLowWordOffset251, LowWord251(dword));
        return true;
    }
    if (!IsFixedVariable(var) || IsRegisterVariable(var)) return false;
    switch (SpaceOf(t)) {
    case MS_DATA:
    case MS_EDATA: StoreDirect(var, 0, dword); return true;
    default: return false;
    }
}

// Whether the store's own value is wanted after it (a = (*p = q)): it stays in R1:WR2, where the
// forms through a pointer leave the target instead.
bool KeepsStoredPointer(const Triple &t) {
    const uint8_t code = RegCode(t);
    return code != 0 && code != LOC_UNUSED && code != LOC_NO_VALUE;
}

// A generic pointer stored through the generic pointer in R1:WR2, at displacement d: the value was
// pushed for the store (memory type, then the address word), the target stayed in R1:WR2.
void StorePushedPointerAtDr0(uint16_t d) {
    EmitOp(MN_POP, kWr10Kind251);
    MoveKind(kAtDr0DispKind251, static_cast<uint16_t>(d + kAddressWordOffset251), kWr10Kind251);
    EmitOp(MN_POP, OK_ACC);
    MoveKind(d ? kAtDr0DispKind251 : kAtDr0Kind251, d, OK_A); // the memory type from R11
}

// The value in R1:WR2 set aside in R0 and WR10 while R1:WR2 takes the target's address.
void SetPointerAside() {
    MoveKind(OK_R0, 0, OK_R0 + 1);
    MoveKind(kWr10Kind251, 0, kWr2Kind251);
}

bool StorePtr251() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    const bool intoXdata = SpaceOf(t) == MS_XDATA;
    const bool throughPointer =
        IsOperation(var) && var->op != TO_REGPARM && var->op != TO_REGVAR && !(intoXdata && !IsThroughDr0(var));
    if (throughPointer) {
        // The target in R1:WR2 (plus a displacement), the value left on the stack for the store by
        // its PUSH R1, PUSH WR2. A pushed target is back in R1:WR2 by now: the driver reloads it.
        if (!IsThroughDr0(var) || !IsValueLeftOnStack(v) || KeepsStoredPointer(t)) return false;
        StorePushedPointerAtDr0(TakeDisplacement251());
        return true;
    }
    if (!IsPointerInDr0(v)) return false;
    if (IsHdataThroughDr0(t) && !IsOperation(var)) {
        // R1:WR2 takes the far variable's address: the value waits in R0 and WR10.
        SetPointerAside();
        PointDr0AtHdata(var);
        MoveKind(kAtDr0Kind251, 0, OK_R0);
        MoveKind(kAtDr0DispKind251, kAddressWordOffset251, kWr10Kind251);
        if (KeepsStoredPointer(t)) { // the value again where the store's users read it
            MoveKind(kWr2Kind251, 0, kWr10Kind251);
            MoveKind(OK_R0 + 1, 0, OK_R0);
        }
        return true;
    }
    if (intoXdata) {
        // The binary mode's plain form reads a VALUE or a DATA LOAD in place more cheaply (a read
        // of a register variable is no read of memory: the value is in R1:WR2 already).
        const bool readInPlace =
            v->op == TO_VALUE || (v->op == TO_LOAD && v->space == MS_DATA && !IsRegisterVariable(v->left));
        if (!Opt.optimizeSpeed || (TargetCore().Mcs251Binary() && readInPlace) || !PointDptrAtStored(var, v))
            return false;
        EmitOp(MN_MOV, OK_A, OK_R0 + 1); // the memory type
        EmitOp(MN_MOVX, OK_AT_DPTR, OK_A);
        MoveKind(kAtDr56DispKind251, kAddressWordOffset251, kWr2Kind251);
        return true;
    }
    if (!IsFixedVariable(var) || IsRegisterVariable(var)) return false;
    switch (SpaceOf(t)) {
    case MS_DATA:
        if (!TargetCore().Mcs251Source()) return false;
        [[fallthrough]];
    case MS_EDATA:
        StoreDirect(var, 0, OK_R0 + 1);                       // the memory type
        StoreDirect(var, kAddressWordOffset251, kWr2Kind251); // the address in WR2
        return true;
    default: return false;
    }
}

} // namespace

void PointDr0AtHdata(const Triple *var) {
    if (IsOperation(var)) return;
    StartMov();
    SetOperand(OK_R0 + 1);
    LoadAddrTag(var);
    StartMov();
    SetOperand(kWr2Kind251);
    LoadAddrWord0(var);
}

void GenStoreWord251() {
    if (!StoreWord251()) GenPlainCell();
}

void GenStoreLong251() {
    if (!StoreLong251()) GenPlainCell();
}

void GenStoreFloat251() {
    MarkFloatUsed();
    if (!StoreLong251()) GenPlainCell();
}

void GenStorePtr251() {
    if (!StorePtr251()) GenPlainCell();
}
