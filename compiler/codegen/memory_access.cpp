// What the memory-access handlers share (memory_access.h).
#include "codegen/memory_access.h"

#include "base/diagnostics.h"
#include "codegen/gen_operands.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {
constexpr int kUnmodifiableLvalue = 183;
} // namespace

bool IsFrameLeaf(const Triple *t) { return IsLeaf(t) && t->op == LC_FRAME; }

bool IsVariableLeaf(const Triple *t) {
    return IsLeaf(t) && (t->op == LC_SYMADDR || t->op == LC_SFR || t->op == LC_FRAME);
}

// An address already in the pointer register of its space (R0, or DPTR for XDATA).
bool IsAddressInPointer(const Triple *t, uint8_t space) {
    const uint8_t code = RegCode(*t);
    if (space == MS_XDATA) return code == LOC_DPTR || code == LOC_R0_DPTR;
    return code == LOC_R0 || code == LOC_R0_DPTR;
}

// A computed address (an OFFS, OFFS1 or OFFS2 operation): in the pointer register of its space,
// or in other registers (R1..R7, a pair), from which the access copies it into the pointer
// register. A register variable is no address: an access that names it reads or writes the
// variable itself, a pointer variable (p++, p = q) included.
bool IsPointerInRegister(const Triple *t, uint8_t space) {
    const bool address = t && (t->column == TC_OFFS || t->column == TC_OFFS1 || t->column == TC_OFFS2);
    if (!IsOperation(t) || IsRegisterVariable(t) || (!address && t->op != TO_FRAME)) return false;
    if (IsAddressInPointer(t, space)) return true;
    const uint8_t code = RegCode(*t);
    const bool pair = code == LOC_R2R3 || code == LOC_R4R5 || code == LOC_R6R7;
    return space == MS_XDATA ? pair : (code >= LOC_R1 && code <= LOC_R7) || pair;
}

bool IsVariable(const Triple *t, uint8_t space) { return IsVariableLeaf(t) || IsPointerInRegister(t, space); }

// Where the current triple's variable is reached; a register variable is read and written in its
// registers, and a special function register (RDSFR, WRSFR) at its address, as a DATA variable is.
uint8_t AccessSpace() {
    const Triple &t = Gen().current;
    if (IsRegisterVariable(t.left) || t.op == TO_RDSFR || t.op == TO_WRSFR) return MS_DATA;
    return GetPtrSpace(t);
}

// The address set-up before an access: R0 for IDATA and PDATA, DPTR for XDATA.
bool SetUpAddress(const Triple *var, uint8_t space) {
    if (IsPointerInRegister(var, space)) {
        if (space == MS_DATA) return false;
        if (!IsAddressInPointer(var, space)) {
            if (space == MS_XDATA) {
                StartMov();
                SetOperand(OK_DPL);
                LoadLowByte(var);
                StartMov();
                SetOperand(OK_DPH);
                LoadHighByte(var);
            } else {
                StartMov();
                SetOperandR0();
                if (var->column == TC_OFFS2)
                    LoadLowByte(var);
                else
                    LoadByte(var);
            }
            const_cast<Triple *>(var)->ptrOffset = 0; // a fresh copy of the address
            return true;
        }
        MovePointer(var, space == MS_XDATA ? OK_DPTR : OK_R0, 0);
        return true;
    }
    if (IsFrameLeaf(var)) return LoadFramePointer(var, space);
    if (space == MS_IDATA || space == MS_PDATA) {
        StartMov();
        SetOperandR0();
        LoadAddressImm(var, 0);
        return true;
    }
    if (space == MS_XDATA) {
        StartMov();
        SetOperand(OK_DPTR);
        LoadAddressImm(var, 0);
        return true;
    }
    return space == MS_DATA;
}

// Reads the byte at the set-up address into A.
void ReadIndirect(uint8_t space) {
    if (space == MS_IDATA)
        EmitOp(MN_MOV, OK_A, OK_AT_R0);
    else
        EmitOp(MN_MOVX, OK_A, space == MS_XDATA ? OK_AT_DPTR : OK_AT_R0);
}

void WriteIndirect(uint8_t space) {
    if (space == MS_IDATA)
        EmitOp(MN_MOV, OK_AT_R0, OK_A);
    else
        EmitOp(MN_MOVX, space == MS_XDATA ? OK_AT_DPTR : OK_AT_R0, OK_A);
}

// The set-up address one byte on; an address computed in the register keeps its new offset.
void StepAddress(const Triple *var, uint8_t space) {
    const uint8_t reg = space == MS_XDATA ? OK_DPTR : OK_R0;
    if (IsPointerInRegister(var, space)) return MovePointer(var, reg, var->ptrOffset + 1);
    EmitOp(MN_INC, reg);
}

// A left operand that is a generic pointer value in R1..R3.
bool IsGenericPointer(const Triple *t) { return IsOperation(t) && t->column == TC_PTR; }

uint8_t PointerByteRegister(int k) {
    static constexpr uint8_t kBytes51[3] = {OK_R0 + 3, OK_R0 + 2, OK_R0 + 1};
    static constexpr uint8_t kBytes251[3] = {OK_R0 + 1, OK_R0 + 2, OK_R0 + 3};
    return TargetCore().PointerInR1WR2() ? kBytes251[k] : kBytes51[k];
}

bool IsHdataVariable(const Triple *var) {
    return var && !IsGenericPointer(var) && !IsRegisterVariable(var) && AccessSpace() == MS_HDATA;
}

void PointAtHdata(const Triple *var) {
    if (IsOperation(var) && RegCode(*var) == LOC_R1R2R3) return; // the address is there
    if (!IsVariableLeaf(var) || IsFrameLeaf(var)) return ReportAsmGenError();
    StartMov();
    SetOperand(PointerByteRegister(0));
    LoadAddrTag(var);
    StartMov();
    SetOperand(PointerByteRegister(1));
    LoadAddrHigh(var);
    StartMov();
    SetOperand(PointerByteRegister(2));
    LoadAddrLow(var);
}

// A left operand that is an offset pointer already in DPTR or R0 (memory space 0).
bool IsOffsetPointer(const Triple *t) { return IsOperation(t) && t->column == TC_OFFS; }

void Unmodifiable() { ReportError(kUnmodifiableLvalue, "unmodifiable lvalue"); }

// The value's byte k of `width` into A (k = 0 the most significant).
void ValueByteToA(const Triple *v, int width, int k) {
    if (width == 2) return LoadAccPart(v, k == 0 ? Part::High : Part::Low);
    StartMov();
    SetOperandA();
    LoadLongByte(v, k);
}

// The word addend as the runtime routines take it: high byte in A, low byte in B. An addend
// that comes only through A (read by MOVX or MOVC, or popped) comes high byte first, parked in B
// while the low byte is read.
void AddendToAB(const Triple *v) {
    if (IsThroughPointerIntoA(v) || IsPushedForUse(v)) {
        LoadAccPart(v, Part::High);
        EmitOp(MN_MOV, OK_B, OK_A);
        LoadAccPart(v, Part::Low);
        EmitOp(MN_XCH, OK_A, OK_B);
        return;
    }
    ValueByteToA(v, 2, 0);
    StartMov();
    SetOperand(OK_B);
    LoadPart(v, Part::Low);
}

bool XdataAddressAndAddend(const Triple *var, int at, const Triple *v) {
    const bool addendFirst = IsThroughDptr(v);
    if (at != 0 && (IsFrameLeaf(var) || !IsVariableLeaf(var))) return false;
    if (addendFirst && IsAddressInPointer(var, MS_XDATA)) return false;
    if (addendFirst) AddendToAB(v);
    // A frame variable's address may be computed through A (?C?XBPOFF): the addend's high byte
    // waits in R0, which the routine destroys anyway.
    const bool park = addendFirst && IsFrameLeaf(var);
    if (park) EmitOp(MN_MOV, OK_R0, OK_A);
    if (at == 0) {
        if (!SetUpAddress(var, MS_XDATA)) return false;
        if (park) EmitOp(MN_MOV, OK_A, OK_R0);
    } else {
        StartMov();
        SetOperand(OK_DPTR);
        LoadAddressImm(var, at);
    }
    if (!addendFirst) AddendToAB(v);
    return true;
}

// Where the result of a load through a runtime routine arrives: A (byte), A high and B low
// (word), R4..R7 (long), R3/R2/R1 (generic pointer); moved on into the result registers.
void TakeRoutineResult(int width) {
    const Triple &t = Gen().current;
    const uint8_t code = RegCode(t);
    if (code == LOC_UNUSED) return; // a volatile read for its effect
    if (width == 1) return StoreAccPart(Part::Only);
    if (width == 2) {
        StoreAccPart(Part::High);
        StartMov();
        if (!LoadResultPart(Part::Low)) {
            BuiltRec().mnemonic = kMnemonicNone;
            return;
        }
        return SetOperand(OK_B);
    }
    if ((width == 4 && (code == LOC_R4TO7 || code == LOC_R0TO3)) || (width == 3 && code == kCodeFirstByteR3)) {
        // The routine left the value where it finally belongs (a second location included).
        if (StackingMode(t) == kStackNone) Gen().resultPlaced = true;
        return;
    }
    ReportAsmGenError();
}

// A byte or word load that also steps the variable by the right operand's constant: the old
// value (kSpacePostAdd) or the new one (kSpacePreAdd) is the result.
bool IsSteppedLoad() { return (Gen().current.space & (kSpacePostAdd | kSpacePreAdd)) != 0; }

bool SharesSteppedVariable() {
    const Triple &t = Gen().current;
    if (!IsRegisterVariable(t.left)) return false;
    const uint8_t value = RegCode(t), variable = RegCode(*t.left);
    if (!(LocationMask(value) & LocationMask(variable))) return false;
    if (value != variable) {
        ReportAsmGenError();
        return true;
    }
    if (StackingMode(t) == kStackNone) Gen().resultPlaced = true;
    return true;
}
