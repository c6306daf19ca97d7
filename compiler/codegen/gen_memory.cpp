// Loads from, stores to and in-place additions to variables in DATA, IDATA, XDATA, PDATA and
// CODE, plain or on the reentrant stacks, or reached through a generic pointer, as far (HDATA)
// variables are.
#include "base/diagnostics.h"
#include "codegen/codegen_dispatch.h"
#include "codegen/gen_generic_stores.h"
#include "codegen/gen_mx.h"
#include "codegen/gen_operands.h"
#include "codegen/gen_stepped_wide.h"
#include "codegen/handlers.h"
#include "codegen/memory_access.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

// The byte `k` of a variable leaf at a direct address.
void LoadDirect(const Triple *var, int k) {
    if (k == 0) return LoadByte(var);
    LoadLongByte(var, k);
}

// A VALUE of a constant or a variable at a direct address into the result registers.
void CopyValue(int width) {
    const Triple &t = Gen().current;
    const uint8_t code = RegCode(t);
    if (code == kCodeHeldByOperand) return;
    if (t.loc == 0 || t.loc >= kOperandCodes || !t.left) return ReportAsmGenError();
    const bool dptr = width == 2 && (t.loc == LOC_DPTR || t.loc == LOC_LAST_REGISTER);
    for (int k = 0; k < width; ++k) {
        const uint8_t to = dptr ? uint8_t{k == 0 ? OK_DPH : OK_DPL} : OperandCodeMap[t.loc + k];
        // A byte or word read through a pointer register (MOVX, MOVC through A) is moved by parts.
        if (width <= 2 && !dptr) {
            MovePartTo(to, t.left, width == 1 ? Part::Only : k == 0 ? Part::High : Part::Low);
            continue;
        }
        StartMov();
        SetOperand(to);
        if (width == 2)
            k == 0 ? LoadHighByte(t.left) : LoadLowByte(t.left);
        else
            LoadLongByte(t.left, k);
    }
}

// A load's checks; false (after the report) when this form is not built.
bool LoadForm(uint8_t &space) {
    const Triple &t = Gen().current;
    space = AccessSpace();
    if (space == MS_DATA && IsPointerInRegister(t.left, MS_IDATA)) space = MS_IDATA;
    const bool unused = t.loc == LOC_UNUSED; // a volatile read for its effect (LoadBytes)
    if (!IsVariable(t.left, space) || t.loc == 0 || (t.loc >= kOperandCodes && !unused)) {
        ReportAsmGenError();
        return false;
    }
    if (space == MS_DATA && IsFrameLeaf(t.left)) space = MS_IDATA;
    if (space != MS_DATA && space != MS_IDATA && space != MS_XDATA && space != MS_PDATA) {
        ReportAsmGenError();
        return false;
    }
    return true;
}

// Loads `width` bytes into the result registers, most significant first (a generic pointer:
// type byte, high, low into R3, R2, R1).
// The destination of loaded byte k: a result register, or the next triple's variable when the
// value goes straight into it (code 25, bytes and words only).
// The register of byte k of the value loaded (the second location when the first one names the
// pointer register that reaches the variable).
void SetLoadDestination(int width, int k) {
    const uint8_t code = RegCode(Gen().current);
    if (width <= 2) {
        LoadResultPart(width == 1 ? Part::Only : k == 0 ? Part::High : Part::Low);
        return;
    }
    if (code == kCodeNextTriple || code + k >= kOperandCodes) return ReportAsmGenError();
    SetOperand(code == kCodeFirstByteR3 ? PointerByteRegister(k) : OperandCodeMap[code + k]);
}

// The bytes of a value read through R0 into registers that include R0: from the last byte down.
void LoadIntoR0(int width) {
    const Triple &t = Gen().current;
    const uint8_t space = AccessSpace() == MS_PDATA ? uint8_t{MS_PDATA} : uint8_t{MS_IDATA};
    for (int k = 0; k < width - 1; ++k) StepAddress(t.left, space);
    for (int k = width - 1; k >= 0; --k) {
        ReadIndirect(space);
        StartMov();
        SetLoadDestination(width, k);
        SetOperandA();
        if (k == 0) break;
        if (IsPointerInRegister(t.left, space))
            MovePointer(t.left, OK_R0, k - 1);
        else
            EmitOp(MN_DEC, OK_R0);
    }
}

// An XDATA word loaded into DPTR, which reaches the word: the high byte waits in B until the low
// byte is read.
void LoadWordIntoDptr() {
    const Triple &t = Gen().current;
    ReadIndirect(MS_XDATA);
    EmitOp(MN_MOV, OK_B, OK_A);
    StepAddress(t.left, MS_XDATA);
    ReadIndirect(MS_XDATA);
    EmitOp(MN_MOV, OK_DPL, OK_A);
    EmitOp(MN_MOV, OK_DPH, OK_B);
}

void LoadBytes(int width) {
    uint8_t space;
    if (!LoadForm(space)) return;
    const Triple &t = Gen().current;
    if (!SetUpAddress(t.left, space)) return ReportAsmGenError();
    // A volatile read whose value nobody uses (`x;`): its bytes are read into A and left there.
    const bool unused = RegCode(t) == LOC_UNUSED;
    for (int k = 0; k < width; ++k) {
        if (space == MS_DATA) {
            StartMov();
            if (unused)
                SetOperandA();
            else
                SetLoadDestination(width, k);
            if (width == 1)
                LoadByte(t.left);
            else
                LoadLongByte(t.left, k);
            continue;
        }
        // A value loaded into R0..R3 through R0 is read last byte first, so that R0 is written last.
        if (space != MS_XDATA && RegCode(t) == LOC_R0TO3) return LoadIntoR0(width);
        if (space == MS_XDATA && width == 2 && (RegCode(t) == LOC_DPTR || RegCode(t) == LOC_LAST_REGISTER))
            return LoadWordIntoDptr();
        if (k) StepAddress(t.left, space);
        ReadIndirect(space);
        if (unused) continue;
        StartMov();
        SetLoadDestination(width, k);
        SetOperandA();
    }
}

// The value byte to store: k = 0 the only or high byte, 1 the low byte.
void LoadValueByte(const Triple *v, int width, int k) {
    if (width == 1) return LoadByte(v);
    if (k == 0) return LoadHighByte(v);
    LoadLowByte(v);
}

// A byte or word stored through a generic pointer (value in A, or A high and B low); a far
// variable's address is set up once the value is in A and B. A store whose value is used
// (`copy`, registers other than the pointer's) also leaves it there: the byte routine keeps A,
// the word routine B (the high byte is copied before the call, while the pointer still needs
// R1..R3).
void StoreThroughGeneric(int width, const Triple *var, const Triple *v, uint8_t copy) {
    if (StoreThroughPr0(width)) return;
    const bool far = IsHdataVariable(var);
    if (width == 1) {
        LoadAccPart(v, Part::Only);
        if (far) PointAtHdata(var);
        CallRuntimeRoutine(RT_CSTPTR);
        if (copy) EmitOp(MN_MOV, OperandCodeMap[copy], OK_A);
        return;
    }
    AddendToAB(v);
    if (copy) {
        if (LocationMask(copy) & LocationMask(LOC_R1R2R3)) return ReportAsmGenError();
        EmitOp(MN_MOV, OperandCodeMap[copy], OK_A);
    }
    if (far) PointAtHdata(var);
    CallRuntimeRoutine(RT_ISTPTR);
    if (copy) EmitOp(MN_MOV, OperandCodeMap[copy + 1], OK_B);
}

// A word read through a pointer register (high byte into B, low byte into A) before the
// target's address takes a pointer register, then stored from B and A. A store whose value is
// used (`copy`, a register pair, perhaps the address's own, which is set up by then) also leaves
// it there.
void StoreWordThroughPointer(const Triple *var, const Triple *v, uint8_t space, uint8_t copy) {
    LoadAccPart(v, Part::High);
    EmitOp(MN_MOV, OK_B, OK_A);
    LoadAccPart(v, Part::Low);
    if (!SetUpAddress(var, space)) return ReportAsmGenError();
    if (copy) {
        EmitOp(MN_MOV, OperandCodeMap[copy], OK_B);
        EmitOp(MN_MOV, OperandCodeMap[copy + 1], OK_A);
    }
    if (space == MS_DATA) {
        StartMov();
        LoadDirect(var, 0);
        SetOperand(OK_B);
        StartMov();
        LoadDirect(var, 1);
        SetOperandA();
    } else if (space == MS_IDATA) {
        EmitOp(MN_MOV, OK_AT_R0, OK_B);
        StepAddress(var, space);
        EmitOp(MN_MOV, OK_AT_R0, OK_A);
    } else {
        EmitOp(MN_XCH, OK_A, OK_B);
        WriteIndirect(space);
        StepAddress(var, space);
        EmitOp(MN_MOV, OK_A, OK_B);
        WriteIndirect(space);
    }
    if (StackingMode(Gen().current) == kStackNone) Gen().resultPlaced = true;
}

void StoreBytes(int width) {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    uint8_t space = AccessSpace();
    const uint8_t own = RegCode(t);
    const bool copy =
        own != 0 && own != kCodeNoValue && own != LOC_DPTR && own < kOperandCodes && !IsPointerRegisterCode(own);
    if (IsGenericPointer(var) || IsHdataVariable(var)) return StoreThroughGeneric(width, var, v, copy ? own : 0);
    if (space == MS_CODE) return Unmodifiable();
    if (space == MS_DATA && (IsFrameLeaf(var) || IsPointerInRegister(var, MS_IDATA))) space = MS_IDATA;
    if (!(IsVariable(var, space) || IsRegisterVariable(var)) || !v ||
        (space != MS_DATA && space != MS_IDATA && space != MS_XDATA && space != MS_PDATA))
        return ReportAsmGenError();
    // A value pushed for this store comes off the stack into A byte by byte, high byte first; a
    // byte read through a pointer register is read into A before the address is set up, since
    // that may take the same pointer register.
    const bool pop = IsPushedForUse(v);
    bool fromA = false;
    if (IsThroughPointer(v)) {
        if (width == 2) return StoreWordThroughPointer(var, v, space, copy ? own : 0);
        LoadAccPart(v, Part::Only);
        fromA = true;
    }
    // A constant whose bytes are equal (a byte constant: 0) is brought to A once.
    if (Opt.optimizeLevel >= 3 && CodegenInterrupt() == kNoInterruptNumber && GetLeafConst(v)) {
        const uint8_t lo = static_cast<uint8_t>(Gen().smallConst), hi = static_cast<uint8_t>(Gen().smallConst >> 8);
        if (width == 1 && lo == 0) {
            EmitOp(MN_CLR, OK_A);
            fromA = true;
        } else if (width == 2 && lo == hi) {
            StartMov();
            SetOperandA();
            SetImmOperand(lo);
            fromA = true;
        }
    }
    if (!SetUpAddress(var, space)) return ReportAsmGenError();
    for (int k = 0; k < width; ++k) {
        const uint8_t copyReg = copy ? OperandCodeMap[own + k] : 0;
        if (pop) {
            if (k && space != MS_DATA) StepAddress(var, space);
            if (space == MS_DATA && !copyReg) {
                StartOp(MN_POP);
                LoadDirect(var, k);
                continue;
            }
            EmitOp(MN_POP, OK_ACC);
            if (copyReg) EmitOp(MN_MOV, copyReg, OK_A);
            if (space == MS_DATA) {
                StartMov();
                LoadDirect(var, k);
                SetOperandA();
            } else {
                WriteIndirect(space);
            }
            continue;
        }
        if (space == MS_DATA) {
            if (copyReg) {
                StartMov();
                SetOperand(copyReg);
                if (fromA)
                    SetOperandA();
                else
                    LoadValueByte(v, width, k);
            }
            StartMov();
            LoadDirect(var, k);
            if (copyReg)
                SetOperand(copyReg);
            else if (fromA)
                SetOperandA();
            else
                LoadValueByte(v, width, k);
            continue;
        }
        if (k) StepAddress(var, space);
        const bool direct = space == MS_IDATA && !fromA && !copyReg && Opt.aregs;
        if (direct) {
            StartMov();
            SetOperand(OK_AT_R0);
            LoadValueByte(v, width, k);
            continue;
        }
        if (!fromA) {
            StartMov();
            SetOperandA();
            LoadValueByte(v, width, k);
        }
        WriteIndirect(space);
        if (copyReg) EmitOp(MN_MOV, copyReg, OK_A);
    }
    if (StackingMode(t) == kStackNone) Gen().resultPlaced = true;
}

// A = byte k of the CODE object that DPTR addresses.
void ReadCodeByte(int k) {
    if (k == 0)
        EmitOp(MN_CLR, OK_A);
    else
        EmitImm(MN_MOV, OK_A, static_cast<uint16_t>(k));
    EmitOp(MN_MOVC, OK_A, OK_AT_A_DPTR);
}

// Loads through a generic pointer (R1..R3, with or without an offset in DPTR) or from CODE
// through DPTR; false when the load is of another form.
bool LoadByRoutineOrCode(int width) {
    const Triple &t = Gen().current;
    // A long wanted in R0..R3 comes from the routine's ...0 form.
    const bool intoR0 = width == 4 && RegCode(t) == LOC_R0TO3;
    if (IsGenericPointer(t.left) || IsHdataVariable(t.left)) {
        if (LoadThroughPr0(width)) return true;
        static constexpr uint16_t kRoutine[5] = {0, RT_CLDPTR, RT_ILDPTR, RT_PLDPTR, RT_LLDPTR};
        if (IsHdataVariable(t.left)) PointAtHdata(t.left);
        CallRuntimeRoutine(intoR0 ? uint16_t{RT_LLDPTR0} : kRoutine[width]);
        TakeRoutineResult(width);
        return true;
    }
    // A generic pointer in R1..R3 plus an offset in DPTR.
    if (AccessSpace() == MS_GENERIC && IsOffsetPointer(t.left)) {
        static constexpr uint16_t kRoutine[5] = {0, RT_CLDOPTR, RT_ILDOPTR, RT_PLDOPTR, RT_LLDOPTR};
        CallRuntimeRoutine(intoR0 ? uint16_t{RT_LLDOPTR0} : kRoutine[width]);
        TakeRoutineResult(width);
        return true;
    }
    if (AccessSpace() != MS_CODE) return false;
    // DPTR as an XDATA access sets it up: a constant address, or one computed into DPTR or into
    // a register pair (copied).
    if (!SetUpAddress(t.left, MS_XDATA)) {
        ReportAsmGenError();
        return true;
    }
    if (width > 2) {
        // A pointer comes in R1:WR2 in the 80C251 modes.
        const uint16_t pointerLoad = TargetCore().Uses251Routines() ? RT_PLDCODE2 : RT_PLDCODE;
        const uint16_t longLoad = intoR0 ? RT_LLDCODE0 : RT_LLDCODE;
        CallRuntimeRoutine(width == 4 ? longLoad : pointerLoad);
        TakeRoutineResult(width);
        return true;
    }
    // A word whose result is DPTR would move DPTR off the table with its first byte: the low byte
    // is then read first and waits in B while the high byte is read.
    if (width == 2 && IsDptrCode(RegCode(t))) {
        ReadCodeByte(1);
        EmitOp(MN_MOV, OK_B, OK_A);
        ReadCodeByte(0);
        StoreAccPart(Part::High);
        EmitOp(MN_MOV, OK_A, OK_B);
        StoreAccPart(Part::Low);
        return true;
    }
    for (int k = 0; k < width; ++k) {
        ReadCodeByte(k);
        StoreAccPart(width == 1 ? Part::Only : k == 0 ? Part::High : Part::Low);
    }
    return true;
}

// The register a variable is held in (a register variable), or 0.
uint8_t HeldRegister(const Triple *var) {
    if (!IsOperation(var)) return 0;
    const uint8_t code = RegCode(*var);
    return code >= 1 && code <= 7 ? OperandCodeMap[code] : 0;
}

// The result of an in-place addition is wanted (not only the variable changed); a pointer-register
// code says only through which register the variable is reached.
bool ResultWanted() {
    const uint8_t code = RegCode(Gen().current);
    return code != 0 && code != kCodeHeldByOperand && code != LOC_UNUSED && code != LOC_NO_VALUE &&
           !IsPointerRegisterCode(code);
}

// ADD A,v of the addend (a constant as its byte).
void AddValue(const Triple *v) { AccOpPart(MN_ADD, v, Part::Only); }

// The read-modify-write of one byte through A: read, add or step, write back.
void AddThroughA(uint8_t readMnemonic, uint8_t where, const Triple *v, int k, uint8_t step) {
    EmitOp(readMnemonic, OK_A, where);
    if (k == 1)
        EmitOp(step, OK_A);
    else
        AddValue(v);
    EmitOp(readMnemonic, where, OK_A);
}

void AddToByte() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    uint8_t space = AccessSpace();
    uint16_t c = 0;
    const bool constant = GetLeafConst(v);
    c = static_cast<uint8_t>(Gen().smallConst);
    uint8_t step = MN_INC;
    int k = constant ? c : -1;
    if (constant && (c & 0x80)) {
        step = MN_DEC;
        k = static_cast<uint8_t>(-c);
    }
    const bool wanted = ResultWanted();
    if (wanted) k = -1; // the sum must end in A
    if (IsGenericPointer(var) || IsHdataVariable(var) || (space == MS_GENERIC && IsOffsetPointer(var))) {
        if (AddToByteThroughPr0(step, k, wanted)) return;
        LoadAccPart(v, Part::Only);
        if (IsHdataVariable(var)) PointAtHdata(var);
        CallRuntimeRoutine(IsGenericPointer(var) || IsHdataVariable(var) ? RT_CILDPTR : RT_CILDOPTR);
        if (wanted) StoreAccPart(Part::Only);
        return;
    }
    if (space == MS_CODE) return Unmodifiable();
    if (space == MS_DATA && (IsFrameLeaf(var) || IsPointerInRegister(var, MS_IDATA))) space = MS_IDATA;
    if (space == MS_DATA) {
        const uint8_t reg = HeldRegister(var);
        if (!reg && !IsVariableLeaf(var)) return ReportAsmGenError();
        const int most = reg ? 3 : 2;
        if (k == 0) return;
        if (k > 0 && k <= most) {
            for (int i = 0; i < k; ++i) {
                StartOp(step);
                reg ? SetOperand(reg) : LoadByte(var);
            }
            return;
        }
        LoadAccPart(v, Part::Only);
        StartOp(MN_ADD);
        SetOperandA();
        reg ? SetOperand(reg) : LoadByte(var);
        StartMov();
        reg ? SetOperand(reg) : LoadByte(var);
        SetOperandA();
        if (wanted) StoreAccPart(Part::Only);
        return;
    }
    if (space != MS_IDATA && space != MS_XDATA && space != MS_PDATA) return ReportAsmGenError();
    // An addend read through the pointer register that the variable's address takes (R0, or
    // DPTR for XDATA) is read before the register is pointed at the variable; it waits in B.
    const bool addendInB = space == MS_XDATA ? IsThroughDptr(v) : IsThroughR0(v);
    if (addendInB) {
        LoadAccPart(v, Part::Only);
        EmitOp(MN_MOV, OK_B, OK_A);
    }
    if (!SetUpAddress(var, space)) return ReportAsmGenError();
    if (addendInB) {
        ReadIndirect(space);
        EmitOp(MN_ADD, OK_A, OK_B);
        WriteIndirect(space);
    } else if (space == MS_IDATA) {
        if (k == 0) return;
        if (k > 0 && k <= 3) {
            for (int i = 0; i < k; ++i) EmitOp(step, OK_AT_R0);
            return;
        }
        LoadAccPart(v, Part::Only);
        EmitOp(MN_ADD, OK_A, OK_AT_R0);
        EmitOp(MN_MOV, OK_AT_R0, OK_A);
    } else {
        AddThroughA(MN_MOVX, space == MS_XDATA ? OK_AT_DPTR : OK_AT_R0, v, k, step);
    }
    if (wanted) StoreAccPart(Part::Only);
}

// The word addition at a set-up pointer to the low byte: @R0 (IDATA) or MOVX @R0 (PDATA).
void AddWordIndirect(bool external, const Triple *v) {
    const uint8_t m = external ? MN_MOVX : MN_MOV;
    if (external) {
        EmitOp(MN_MOVX, OK_A, OK_AT_R0);
        StartOp(MN_ADD);
        SetOperandA();
        LoadLowByte(v);
    } else {
        ValueByteToA(v, 2, 1);
        EmitOp(MN_ADD, OK_A, OK_AT_R0);
    }
    EmitOp(m, OK_AT_R0, OK_A);
    EmitOp(MN_DEC, OK_R0);
    if (external) {
        EmitOp(MN_MOVX, OK_A, OK_AT_R0);
        StartOp(MN_ADDC);
        SetOperandA();
        LoadHighByte(v);
    } else {
        ValueByteToA(v, 2, 0);
        EmitOp(MN_ADDC, OK_A, OK_AT_R0);
    }
    EmitOp(m, OK_AT_R0, OK_A);
}

// A word held in registers stepped by a small constant above level 5: a register pair by 1 as
// INC lo, CJNE lo,#0 past INC hi; DPTR (above level 6) by 1 to 4 as that many INC DPTR. False
// for any other step or place.
bool IncrementHeldWord(const Triple *var, uint16_t c) {
    const uint8_t code = RegCode(*var);
    if ((code == LOC_DPTR || code == LOC_LAST_REGISTER) && Opt.optimizeLevel > 6 && c >= 1 && c <= 4) {
        for (uint16_t k = 0; k < c; ++k) EmitOp(MN_INC, OK_DPTR);
        return true;
    }
    const bool registerPair = code == LOC_R2R3 || code == LOC_R4R5 || code == LOC_R6R7;
    if (!registerPair || Opt.optimizeLevel <= 5 || c != 1) return false;
    const uint8_t hi = OperandCodeMap[code], lo = static_cast<uint8_t>(hi + 1);
    const uint16_t skip = NewCodeLabel();
    EmitOp(MN_INC, lo);
    StartOp(MN_CJNE);
    SetOperand(lo);
    SetImmOperand(0);
    SetLabelOperand(skip);
    BuiltRec().op[2].kind = OK_LABEL_TRANSPARENT;
    EmitOp(MN_INC, hi);
    BuiltRec().flags |= kAsmOnePathOnly;
    StartOp(MN_LAB);
    BuiltRec().op[0].value = skip;
    SetOperand(OK_LABEL_TRANSPARENT);
    return true;
}

// A word variable at a direct address (or held in a register pair) plus v; byte `at` of var is
// its high byte (1 for the address bytes of a generic pointer).
void AddWordDirect(const Triple *var, const Triple *v, int at) {
    uint16_t c = 0;
    const bool constant = GetLeafConst(v);
    c = Gen().smallConst;
    const bool pair = IsOperation(var);
    if (constant && pair && IncrementHeldWord(var, c)) return;
    if (constant && !pair && at == 0 && Opt.optimizeLevel > 5 && (c == 1 || c == 0xFFFF)) {
        // The high byte is touched only when the low byte carries over (or borrows).
        const uint8_t step = c == 1 ? MN_INC : MN_DEC;
        const uint16_t skip = NewCodeLabel();
        if (c == 1) {
            StartOp(step);
            LoadLowByte(var);
        }
        StartMov();
        SetOperandA();
        LoadLowByte(var);
        if (c != 1) {
            StartOp(step);
            LoadLowByte(var);
        }
        StartOp(MN_JNZ);
        SetLabelOperand(skip);
        BuiltRec().op[0].kind = OK_LABEL_TRANSPARENT;
        StartOp(step);
        LoadHighByte(var);
        BuiltRec().flags |= kAsmOnePathOnly;
        StartOp(MN_LAB);
        BuiltRec().op[0].value = skip;
        SetOperand(OK_LABEL_TRANSPARENT);
        return;
    }
    for (int k = 1; k >= 0; --k) {
        ValueByteToA(v, 2, k);
        StartOp(k == 1 ? MN_ADD : MN_ADDC);
        SetOperandA();
        if (pair)
            k == 1 ? LoadLowByte(var) : LoadHighByte(var);
        else
            LoadLongByte(var, at + k);
        StartMov();
        if (pair)
            k == 1 ? LoadLowByte(var) : LoadHighByte(var);
        else
            LoadLongByte(var, at + k);
        SetOperandA();
    }
}

// An XDATA word plus v in line (SPEED): the low byte first, the high byte with the carry; an
// increment by 1 touches the high byte only when the low byte wraps to 0.
void AddWordXdataInline(const Triple *var, const Triple *v) {
    auto pointAt = [&](int at) {
        StartMov();
        SetOperand(OK_DPTR);
        LoadAddressImm(var, at);
    };
    const bool one = GetLeafConst(v) && Gen().smallConst == 1;
    pointAt(1);
    EmitOp(MN_MOVX, OK_A, OK_AT_DPTR);
    if (one) {
        const uint16_t skip = NewCodeLabel();
        EmitOp(MN_INC, OK_A);
        EmitOp(MN_MOVX, OK_AT_DPTR, OK_A);
        StartOp(MN_JNZ);
        SetLabelOperand(skip);
        pointAt(0);
        EmitOp(MN_MOVX, OK_A, OK_AT_DPTR);
        EmitOp(MN_INC, OK_A);
        EmitOp(MN_MOVX, OK_AT_DPTR, OK_A);
        DefineLabel(skip);
        return;
    }
    AccOpPart(MN_ADD, v, Part::Low);
    EmitOp(MN_MOVX, OK_AT_DPTR, OK_A);
    pointAt(0);
    EmitOp(MN_MOVX, OK_A, OK_AT_DPTR);
    AccOpPart(MN_ADDC, v, Part::High);
    EmitOp(MN_MOVX, OK_AT_DPTR, OK_A);
}

// R0 := the address of byte `at` of an IDATA or PDATA variable.
bool PointR0At(const Triple *var, uint8_t space, int at) {
    if (IsPointerInRegister(var, space) || IsFrameLeaf(var)) {
        if (!SetUpAddress(var, space)) return false;
        if (IsOperation(var)) {
            MovePointer(var, OK_R0, at);
        } else {
            for (int i = 0; i < at; ++i) EmitOp(MN_INC, OK_R0);
        }
        return true;
    }
    if (!IsVariableLeaf(var)) return false;
    StartMov();
    SetOperandR0();
    LoadAddressImm(var, at);
    return true;
}

// A word addend read through R0, which must then point at the variable it is added to, is read
// first: its high byte waits on the stack and its low byte in B. POP B, between the two bytes'
// additions, keeps the carry.
void StackWordAddend(const Triple *v) {
    LoadAccPart(v, Part::High);
    EmitOp(MN_PUSH, OK_ACC);
    LoadAccPart(v, Part::Low);
    EmitOp(MN_MOV, OK_B, OK_A);
}

// A word addend read first (through R0, which the variable's address takes, or by MOVX or MOVC,
// which no ADD reaches) and added into the word of an IDATA or PDATA variable whose low byte is
// byte `low` (1 of an int, 2 of a generic pointer).
void AddWordReadFirst(const Triple *var, uint8_t space, const Triple *v, int low) {
    StackWordAddend(v);
    if (!PointR0At(var, space, low)) return ReportAsmGenError();
    const uint8_t m = space == MS_PDATA ? MN_MOVX : MN_MOV;
    EmitOp(m, OK_A, OK_AT_R0);
    EmitOp(MN_ADD, OK_A, OK_B);
    EmitOp(m, OK_AT_R0, OK_A);
    EmitOp(MN_DEC, OK_R0);
    EmitOp(MN_POP, OK_B);
    EmitOp(m, OK_A, OK_AT_R0);
    EmitOp(MN_ADDC, OK_A, OK_B);
    EmitOp(m, OK_AT_R0, OK_A);
}

void AddToWord() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    uint8_t space = AccessSpace();
    if (IsGenericPointer(var) || IsHdataVariable(var) || (space == MS_GENERIC && IsOffsetPointer(var))) {
        AddendToAB(v);
        if (IsHdataVariable(var)) PointAtHdata(var);
        return CallRuntimeRoutine(IsGenericPointer(var) || IsHdataVariable(var) ? RT_IILDPTR : RT_IILDOPTR);
    }
    if (space == MS_CODE) return Unmodifiable();
    if (space == MS_DATA && (IsFrameLeaf(var) || IsPointerInRegister(var, MS_IDATA))) space = MS_IDATA;
    switch (space) {
    case MS_DATA:
        if (!IsVariableLeaf(var) && !IsOperation(var)) return ReportAsmGenError();
        return AddWordDirect(var, v, 0);
    case MS_IDATA:
    case MS_PDATA:
        if (IsThroughR0(v) || IsThroughPointerIntoA(v)) return AddWordReadFirst(var, space, v, 1);
        if (!PointR0At(var, space, 1)) return ReportAsmGenError();
        return AddWordIndirect(space == MS_PDATA, v);
    case MS_XDATA:
        // In line the addend is read after DPTR is taken: not one read through DPTR.
        if (Opt.optimizeSpeed && IsVariableLeaf(var) && !IsFrameLeaf(var) && !IsThroughDptr(v))
            return AddWordXdataInline(var, v);
        if (!XdataAddressAndAddend(var, 0, v)) return ReportAsmGenError();
        return CallRuntimeRoutine(RT_IILDX);
    default: return ReportAsmGenError();
    }
}

// A generic pointer's two address bytes (1 and 2) plus a word.
void AddToPointer() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    uint8_t space = AccessSpace();
    if (space == MS_CODE) return Unmodifiable();
    if (space == MS_DATA && (IsFrameLeaf(var) || IsPointerInRegister(var, MS_IDATA))) space = MS_IDATA;
    switch (space) {
    case MS_DATA:
        // A DATA variable's address bytes, or those of a register variable in R1..R3 (R2, R1).
        if (!IsVariableLeaf(var) && !IsRegisterVariable(var)) return ReportAsmGenError();
        return AddWordDirect(var, v, 1);
    case MS_IDATA:
    case MS_PDATA:
        if (IsThroughR0(v) || IsThroughPointerIntoA(v)) return AddWordReadFirst(var, space, v, 2);
        if (!PointR0At(var, space, 2)) return ReportAsmGenError();
        return AddWordIndirect(space == MS_PDATA, v);
    case MS_XDATA:
        // An XDATA variable of its own has its address bytes stepped as an int (?C?IILDX).
        if (IsVariableLeaf(var) && !IsFrameLeaf(var)) {
            if (!XdataAddressAndAddend(var, 1, v)) return ReportAsmGenError();
            return CallRuntimeRoutine(RT_IILDX);
        }
        return StepPointerVariable();
    default: return StepPointerVariable();
    }
}

// The four bytes of a long constant after a call that reads them from the code.
void EmitConstantBytes(const Triple *v) {
    for (int k = 0; k < 4; ++k) {
        StartOp(MN_DB);
        SetImmOperand(static_cast<uint8_t>(v->ConstBits() >> (24 - 8 * k)));
    }
}

// The value into R4..R7 for the store routines (from R0..R3 or from its own place).
void LongValueToR4(const Triple *v) {
    if (IsOperation(v) && RegCode(*v) == LOC_R4TO7) return;
    for (int k = 0; k < 4; ++k) {
        StartMov();
        SetOperand(static_cast<uint8_t>(OK_R0 + 4 + k));
        LoadLongByte(v, k);
    }
}

void StoreLong() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    uint8_t space = AccessSpace();
    const bool constant = IsLeaf(v) && v->op == LC_CONST;
    if (space == MS_CODE) return Unmodifiable();
    if (IsGenericPointer(var) || IsHdataVariable(var) || (space == MS_GENERIC && IsOffsetPointer(var))) {
        const bool generic = IsGenericPointer(var) || IsHdataVariable(var);
        if (!constant) LongValueToR4(v);
        if (IsHdataVariable(var)) PointAtHdata(var);
        CallRuntimeRoutine(constant ? (generic ? RT_LSTKPTR : RT_LSTKOPTR) : (generic ? RT_LSTPTR : RT_LSTOPTR));
        if (constant) EmitConstantBytes(v);
        return;
    }
    if (space == MS_DATA && (IsFrameLeaf(var) || IsPointerInRegister(var, MS_IDATA))) space = MS_IDATA;
    if (space == MS_DATA) {
        if (!IsVariableLeaf(var) && !IsRegisterVariable(var)) return ReportAsmGenError();
        // A constant whose repeated byte is brought to A once.
        int fromA = -1;
        if (constant && Opt.optimizeLevel >= 3 && CodegenInterrupt() == kNoInterruptNumber) {
            uint8_t b[4];
            for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(v->ConstBits() >> (24 - 8 * k));
            for (int k = 0; k < 3 && fromA < 0; ++k)
                if (b[k] == 0 && b[k + 1] == 0) fromA = 0;
            for (int k = 0; k < 4 && fromA < 0; ++k) {
                int same = 0;
                for (int j = 0; j < 4; ++j) same += b[j] == b[k];
                if (same >= 3) fromA = b[k];
            }
            if (fromA >= 0) EmitImm(MN_MOV, OK_A, static_cast<uint16_t>(fromA));
        }
        const bool inR4 = IsOperation(v) && RegCode(*v) == LOC_R0TO3;
        for (int k = 3; k >= 0; --k) {
            StartMov();
            LoadLongByte(var, k);
            const uint8_t b = static_cast<uint8_t>(v->ConstBits() >> (24 - 8 * k));
            if (constant && fromA >= 0 && b == fromA)
                SetOperandA();
            else if (inR4)
                SetOperand(static_cast<uint8_t>(OK_R0 + k));
            else
                LoadLongByte(v, k);
        }
        return;
    }
    if (space != MS_IDATA && space != MS_XDATA && space != MS_PDATA) return ReportAsmGenError();
    if (!constant) LongValueToR4(v);
    if (!SetUpAddress(var, space)) return ReportAsmGenError();
    static constexpr uint16_t kStore[4] = {0, RT_LSTIDATA, RT_LSTXDATA, RT_LSTPDATA};
    static constexpr uint16_t kStoreConst[4] = {0, RT_LSTKIDATA, RT_LSTKXDATA, RT_LSTKPDATA};
    CallRuntimeRoutine(constant ? kStoreConst[space] : kStore[space]);
    if (constant) EmitConstantBytes(v);
}

// The generic pointer value into its registers unless it is there: R3 (type), R2 (high), R1
// (low); R1, R2, R3 in the 80C251 modes.
void PointerValueToRegisters(const Triple *v) {
    if (IsOperation(v) && RegCode(*v) == kCodeFirstByteR3) return;
    StartMov();
    SetOperand(PointerByteRegister(0));
    LoadAddrTag(v);
    StartMov();
    SetOperand(PointerByteRegister(1));
    LoadAddrHigh(v);
    StartMov();
    SetOperand(PointerByteRegister(2));
    LoadAddrLow(v);
}

void StorePointer() {
    const Triple &t = Gen().current;
    const Triple *var = t.left, *v = t.right;
    uint8_t space = AccessSpace();
    if (space == MS_CODE) return Unmodifiable();
    // A generic pointer register variable (l = q, l = l) takes the value into its R1..R3: the
    // variable is no address to store through.
    if (IsRegisterVariable(var)) {
        if (RegCode(*var) != kCodeFirstByteR3) return ReportAsmGenError();
        return PointerValueToRegisters(v);
    }
    if (IsGenericPointer(var) || IsHdataVariable(var)) return StorePointerThroughGeneric(false);
    if (space == MS_GENERIC && IsOffsetPointer(var)) return StorePointerThroughGeneric(true);
    if (space == MS_DATA && (IsFrameLeaf(var) || IsPointerInRegister(var, MS_IDATA))) space = MS_IDATA;
    if (space == MS_DATA) {
        if (!IsVariableLeaf(var)) return ReportAsmGenError();
        for (int k = 0; k < 3; ++k) {
            StartMov();
            LoadLongByte(var, k);
            if (k == 0)
                LoadAddrTag(v);
            else if (k == 1)
                LoadAddrHigh(v);
            else
                LoadAddrLow(v);
        }
        return;
    }
    if (space != MS_IDATA && space != MS_XDATA && space != MS_PDATA) return ReportAsmGenError();
    PointerValueToRegisters(v);
    if (!SetUpAddress(var, space)) return ReportAsmGenError();
    // The 80C251 modes' forms take the pointer from R1:WR2.
    static constexpr uint16_t kStore[4] = {0, RT_PSTIDATA, RT_PSTXDATA, RT_PSTPDATA};
    static constexpr uint16_t kStore251[4] = {0, RT_PSTIDATA2, RT_PSTXDATA2, RT_PSTPDATA2};
    CallRuntimeRoutine(TargetCore().Uses251Routines() ? kStore251[space] : kStore[space]);
}

// The decrement of a DATA byte or of a register variable (DJNZ Rn) whose only use is a compare
// with 0 that jumps while it is not zero: DJNZ. The compare then emits nothing and takes its jump
// along; A is not loaded, as nothing reads the decremented value there. The span-dependent DJNZ
// lets the object output pick the short or the long form by the real distance.
bool CompareSkipped = false;

bool FuseDjnz(const Triple *var, uint8_t step) {
    const Triple &t = Gen().current;
    const bool direct = (IsVariableLeaf(var) && !IsFrameLeaf(var)) || IsRegisterVariable(var);
    if (Opt.optimizeLevel <= 5 || step != 0xFF || !(t.space & kSpacePreAdd) || !direct || Gen().address->uses != 1 ||
        StackingMode(t) != kStackNone)
        return false;
    const Triple *cmp = OperationAfter(Gen().address);
    const Triple *jump = cmp ? OperationAfter(cmp) : nullptr;
    uint16_t zero = 0;
    if (!cmp || cmp->op != TO_CMP || (cmp->column != TC_CHAR && cmp->column != TC_UCHAR) ||
        cmp->left != Gen().address || !GetLeafConst(cmp->right) ||
        (zero = Gen().smallConst, static_cast<uint8_t>(zero) != 0) || !jump || jump->op != TO_JNE)
        return false;
    StartOp(MN_XDJNZ);
    LoadByte(var);
    SetLabelOperand(jump->value);
    CompareSkipped = true;
    Gen().resultPlaced = true;
    return true;
}

// Byte loads with a step, by space. A step that is not a constant (v = (x += y)) is added from
// its place, or from B where it was read before the variable's address took its pointer register.
void SteppedByteLoad(uint8_t space, bool addendInB) {
    const Triple &t = Gen().current;
    const Triple *var = t.left;
    const bool pre = (t.space & kSpacePreAdd) != 0;
    const bool constant = GetLeafConst(t.right);
    const uint8_t step = static_cast<uint8_t>(Gen().smallConst);
    if (constant && space == MS_DATA && FuseDjnz(var, step)) return;
    // A register variable whose range ends here may leave its register to the value: the old
    // value is the variable itself then, unstepped (nothing reads the stepped variable).
    if (space == MS_DATA && SharesSteppedVariable()) {
        if (var->value > Gen().address->index) return ReportAsmGenError();
        if (!pre) return;
    }
    const bool unit = constant && (step == 1 || step == 0xFF);
    const uint8_t stepOp = step == 1 ? MN_INC : MN_DEC;
    if ((space == MS_DATA || space == MS_IDATA) && unit) {
        // The variable is stepped in place; A reads it before or after.
        auto here = [&] {
            if (space == MS_IDATA)
                SetOperand(OK_AT_R0);
            else
                LoadByte(var);
        };
        if (pre) {
            StartOp(stepOp);
            here();
        }
        StartMov();
        SetOperandA();
        here();
        if (!pre) {
            StartOp(stepOp);
            here();
        }
        return StoreAccPart(Part::Only);
    }
    auto read = [&] {
        if (space == MS_DATA) {
            StartMov();
            SetOperandA();
            LoadByte(var);
        } else {
            ReadIndirect(space);
        }
    };
    auto write = [&] {
        if (space == MS_DATA) {
            StartMov();
            LoadByte(var);
            SetOperandA();
        } else {
            WriteIndirect(space);
        }
    };
    read();
    // The old value is the result before A is stepped.
    if (!pre) StoreAccPart(Part::Only);
    if (constant)
        EmitImm(MN_ADD8, OK_A, step);
    else if (addendInB)
        EmitOp(MN_ADD, OK_A, OK_B);
    else
        AddValue(t.right);
    if (pre) StoreAccPart(Part::Only);
    write();
}

// Word loads with a step at a direct address (the high byte carries the low byte's overflow). A
// register variable whose range ends here may leave its registers to the value: the old value is
// the variable itself then, unstepped (nothing reads the stepped variable).
void SteppedWordLoadDirect() {
    const Triple &t = Gen().current;
    const Triple *var = t.left;
    const bool pre = (t.space & kSpacePreAdd) != 0;
    if (IsRegisterVariable(var) && RegCode(t) == RegCode(*var)) {
        if (var->value > Gen().address->index) return ReportAsmGenError();
        if (!pre) return;
    }
    auto loadValue = [&] {
        for (int k = 0; k < 2; ++k) {
            StartMov();
            LoadResultPart(k == 0 ? Part::High : Part::Low);
            LoadLongByte(var, k);
        }
    };
    const bool shared = SharesSteppedVariable();
    if (shared && !pre) return;
    if (!pre) loadValue();
    AddWordDirect(var, t.right, 0);
    if (pre && !shared) loadValue();
}

// Word loads with a step through R0 (IDATA, PDATA): the old or new value into the result, the
// variable's bytes stepped low first. A step that is not a constant is added from its place.
// ADDSTACKED: the step was read through R0 before R0 pointed at the variable (StackWordAddend).
void SteppedWordLoadIndirect(uint8_t space, bool addStacked) {
    const Triple &t = Gen().current;
    const bool pre = (t.space & kSpacePreAdd) != 0;
    const bool constant = GetLeafConst(t.right);
    const uint16_t step = Gen().smallConst;
    EmitOp(MN_INC, OK_R0);
    for (int k = 1; k >= 0; --k) {
        const Part part = k == 1 ? Part::Low : Part::High;
        const uint8_t add = k == 1 ? MN_ADD : MN_ADDC;
        ReadIndirect(space);
        if (!pre) StoreAccPart(part);
        if (constant)
            EmitImm(add, OK_A, static_cast<uint8_t>(step >> (8 * (1 - k))));
        else if (addStacked)
            EmitOp(add, OK_A, OK_B);
        else
            AccOpPart(add, t.right, part);
        if (pre) StoreAccPart(part);
        WriteIndirect(space);
        if (k == 1) EmitOp(MN_DEC, OK_R0);
        if (k == 1 && addStacked) EmitOp(MN_POP, OK_B);
    }
}

// Loads with a step through a generic pointer: the routine takes the step in A (bytes), or A
// high and B low (words), and returns the old or new value there.
void SteppedGenericLoad(int width) {
    const Triple &t = Gen().current;
    const bool pre = (t.space & kSpacePreAdd) != 0;
    const bool far = IsHdataVariable(t.left);
    const bool offset = !IsGenericPointer(t.left) && !far;
    if (width == 1 && SteppedByteLoadThroughPr0()) return;
    if (width == 1) {
        StartMov();
        SetOperandA();
        LoadByte(t.right);
        if (far) PointAtHdata(t.left);
        CallRuntimeRoutine(offset ? (pre ? RT_CILDOPTR : RT_CLDIOPTR) : (pre ? RT_CILDPTR : RT_CLDIPTR));
        return StoreAccPart(Part::Only);
    }
    AddendToAB(t.right);
    if (far) PointAtHdata(t.left);
    CallRuntimeRoutine(offset ? (pre ? RT_IILDOPTR : RT_ILDIOPTR) : (pre ? RT_IILDPTR : RT_ILDIPTR));
    TakeRoutineResult(2);
}

void SteppedLoad(int width) {
    const Triple &t = Gen().current;
    if (width > 2) return ReportAsmGenError();
    if (IsGenericPointer(t.left) || IsHdataVariable(t.left) || (AccessSpace() == MS_GENERIC && IsOffsetPointer(t.left)))
        return SteppedGenericLoad(width);
    uint8_t space = AccessSpace();
    if (space == MS_CODE) return Unmodifiable();
    if (space == MS_DATA && (IsFrameLeaf(t.left) || IsPointerInRegister(t.left, MS_IDATA))) space = MS_IDATA;
    if (space != MS_DATA && space != MS_IDATA && space != MS_XDATA && space != MS_PDATA) return ReportAsmGenError();
    if (space == MS_DATA && !IsVariableLeaf(t.left) && !IsRegisterVariable(t.left)) return ReportAsmGenError();
    if (width == 1) {
        // A step read through the pointer register the variable's address takes waits in B.
        const bool addendInB = !GetLeafConst(t.right) && space != MS_DATA &&
                               (space == MS_XDATA ? IsThroughDptr(t.right) : IsThroughR0(t.right));
        if (addendInB) {
            LoadAccPart(t.right, Part::Only);
            EmitOp(MN_MOV, OK_B, OK_A);
        }
        if (!SetUpAddress(t.left, space)) return ReportAsmGenError();
        return SteppedByteLoad(space, addendInB);
    }
    if (space == MS_DATA) return SteppedWordLoadDirect();
    // A word step read through R0, which the variable's address takes, is read first.
    const bool addStacked = space != MS_XDATA && !GetLeafConst(t.right) && IsThroughR0(t.right);
    if (addStacked) StackWordAddend(t.right);
    if (!SetUpAddress(t.left, space)) return ReportAsmGenError();
    if (space != MS_XDATA) return SteppedWordLoadIndirect(space, addStacked);
    AddendToAB(t.right);
    CallRuntimeRoutine((t.space & kSpacePreAdd) ? RT_IILDX : RT_ILDIX);
    TakeRoutineResult(2);
}

} // namespace

// A value reached through its pointer register is read where it is used.
void GenLoadByte() {
    if (IsHeldByOperand(Gen().current.loc) || IsThroughPointer(Gen().address)) return;
    if (IsSteppedLoad()) return SteppedLoad(1);
    if (!LoadByRoutineOrCode(1)) LoadBytes(1);
}

void GenLoadWord() {
    if (IsHeldByOperand(Gen().current.loc) || IsThroughPointer(Gen().address)) return;
    if (IsSteppedLoad()) return SteppedLoad(2);
    if (!LoadByRoutineOrCode(2)) LoadBytes(2);
}

// Stepped long, float and pointer loads go through their runtime routines (gen_stepped_wide).
void GenLoadLong() {
    if (IsHeldByOperand(Gen().current.loc)) return;
    if (IsSteppedLoad()) return GenSteppedLongLoad();
    if (!LoadByRoutineOrCode(4)) LoadBytes(4);
}

void GenLoadFloat() {
    MarkFloatUsed();
    if (IsSteppedLoad() && !IsHeldByOperand(Gen().current.loc)) return GenSteppedFloatLoad();
    GenLoadLong();
}

void GenLoadPtr() {
    if (IsHeldByOperand(Gen().current.loc)) return;
    if (Gen().current.loc != kCodeFirstByteR3 && Gen().current.loc != LOC_UNUSED) return ReportAsmGenError();
    if (IsSteppedLoad()) return GenSteppedPointerLoad();
    if (!LoadByRoutineOrCode(3)) LoadBytes(3);
}

void GenCharCopy() { CopyValue(1); }

void GenIntCopy() { CopyValue(2); }

void GenLongCopy() { CopyValue(4); }

void GenFloatCopy() {
    MarkFloatUsed();
    CopyValue(4);
}

void GenStoreByte() { StoreBytes(1); }

void GenStoreWord() { StoreBytes(2); }

void GenAddToByte() { AddToByte(); }

bool TakeSkippedCompare() {
    if (!CompareSkipped) return false;
    CompareSkipped = false;
    Gen().resultCount = 2;
    Gen().resultPlaced = true;
    return true;
}

void GenAddToWord() { AddToWord(); }

void GenAddToPtr() { AddToPointer(); }

void GenStoreLong() { StoreLong(); }

void GenStoreFloat() {
    MarkFloatUsed();
    StoreLong();
}

void GenStorePtr() { StorePointer(); }

void GenPtrMove() {
    const Triple &t = Gen().current;
    const Triple *l = t.left;
    if (IsLeaf(l) && l->op == LC_FRAME) return GenFramePtr();
    const uint8_t code = RegCode(t);
    if (code == kCodeHeldByOperand || (IsOperation(l) && RegCode(*l) == code)) return;
    // Wanted as a two- or one-byte pointer (a returned or stored int xdata *): the address alone.
    if (code == LOC_R2R3 || code == LOC_R4R5 || code == LOC_R6R7) {
        StartMov();
        SetOperand(OperandCodeMap[code]);
        LoadAddrHigh(l);
        StartMov();
        SetOperand(OperandCodeMap[code + 1]);
        return LoadAddrLow(l);
    }
    // Wanted in the pointer register a load reads through (an initialiser's array element,
    // a0[0], becomes the load of its address): the address alone, as for an offset.
    if (code == LOC_R0 || (code >= LOC_R1 && code <= LOC_R7)) {
        StartMov();
        SetOperand(OperandCodeMap[code]);
        return LoadAddrLow(l);
    }
    if (IsDptrCode(code) && IsLeaf(l) && IsDptrSpace(t.space)) {
        StartMov();
        SetOperand(OK_DPTR);
        return LoadAddressImm(l, 0);
    }
    if (code != kCodeFirstByteR3) return ReportAsmGenError();
    PointerValueToRegisters(l);
}
