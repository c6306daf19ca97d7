// Byte and word loads from and stores to variables in DATA, IDATA, XDATA and PDATA, plain or on
// the reentrant stacks.
#include "base/diagnostics.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "optimiser/location_codes.h"
#include "optimiser/triple_sets.h"

namespace {

constexpr int kUnmodifiableLvalue = 183;

bool IsFrameLeaf(const Triple *t) { return IsLeaf(t) && t->op == LC_FRAME; }

bool IsVariableLeaf(const Triple *t) {
    return IsLeaf(t) && (t->op == LC_SYMADDR || t->op == LC_SFR || t->op == LC_FRAME);
}

// An address already in the pointer register of its space (an OFFS operation in R0 or DPTR).
bool IsPointerInRegister(const Triple *t, uint8_t space) {
    if (!IsOperation(t) || (t->column != TC_OFFS && t->op != TO_FRAME)) return false;
    const uint8_t code = RegCode(*t);
    if (space == MS_XDATA) return code == LOC_DPTR || code == LOC_R0_DPTR;
    return code == LOC_R0 || code == LOC_R0_DPTR;
}

bool IsVariable(const Triple *t, uint8_t space) { return IsVariableLeaf(t) || IsPointerInRegister(t, space); }

// Where the current triple's variable is reached.
uint8_t AccessSpace() { return Gen.current.space & 0x0F; }

// The address set-up before an access: R0 for IDATA and PDATA, DPTR for XDATA.
bool SetUpAddress(const Triple *var, uint8_t space) {
    if (IsPointerInRegister(var, space)) return space != MS_DATA;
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

void StepAddress(uint8_t space) { EmitOp(MN_INC, space == MS_XDATA ? OK_DPTR : OK_R0); }

// The byte `k` of a variable leaf at a direct address.
void LoadDirect(const Triple *var, int k) {
    if (k == 0) return LoadByte(var);
    LoadLongByte(var, k);
}

// Byte k of a generic pointer in registers: type byte, high, low.
uint8_t PointerByteRegister(int k) {
    static constexpr uint8_t kBytes51[3] = {OK_R0 + 3, OK_R0 + 2, OK_R0 + 1};
    static constexpr uint8_t kBytes251[3] = {OK_R0 + 1, OK_R0 + 2, OK_R0 + 3};
    return Opt.mode251 ? kBytes251[k] : kBytes51[k];
}

// A VALUE of a constant or a variable at a direct address into the result registers.
void CopyValue(int width) {
    const Triple &t = Gen.current;
    const uint8_t code = RegCode(t);
    if (code == kCodeHeldByOperand) return;
    if (t.loc == 0 || t.loc >= kOperandCodes || !t.left) return ReportAsmGenError();
    for (int k = 0; k < width; ++k) {
        StartMov();
        SetOperand(OperandCodeMap[t.loc + k]);
        if (width == 1)
            LoadByte(t.left);
        else if (width == 2)
            k == 0 ? LoadHighByte(t.left) : LoadLowByte(t.left);
        else
            LoadLongByte(t.left, k);
    }
}
// A load's checks; false (after the report) when this form is not built.
bool LoadForm(uint8_t &space) {
    const Triple &t = Gen.current;
    space = AccessSpace();
    if (space == MS_DATA && IsPointerInRegister(t.left, MS_IDATA)) space = MS_IDATA;
    if (!IsVariable(t.left, space) || t.loc == 0 || t.loc >= kOperandCodes) {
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
void LoadBytes(int width) {
    uint8_t space;
    if (!LoadForm(space)) return;
    const Triple &t = Gen.current;
    if (!SetUpAddress(t.left, space)) return ReportAsmGenError();
    for (int k = 0; k < width; ++k) {
        const uint8_t reg = t.loc == kCodeFirstByteR3 ? PointerByteRegister(k) : OperandCodeMap[t.loc + k];
        if (space == MS_DATA) {
            StartMov();
            SetOperand(reg);
            if (width == 1)
                LoadByte(t.left);
            else
                LoadLongByte(t.left, k);
            continue;
        }
        if (k) StepAddress(space);
        ReadIndirect(space);
        EmitOp(MN_MOV, reg, OK_A);
    }
}

// The value byte to store: k = 0 the only or high byte, 1 the low byte.
void LoadValueByte(const Triple *v, int width, int k) {
    if (width == 1) return LoadByte(v);
    if (k == 0) return LoadHighByte(v);
    LoadLowByte(v);
}

void StoreBytes(int width) {
    const Triple &t = Gen.current;
    const Triple *var = t.left, *v = t.right;
    // A register variable is written in its registers, as a DATA variable is at its address.
    uint8_t space = IsRegisterVariable(var) ? uint8_t{MS_DATA} : AccessSpace();
    if (space == MS_CODE) return ReportError(kUnmodifiableLvalue, "unmodifiable lvalue");
    if (space == MS_DATA && (IsFrameLeaf(var) || IsPointerInRegister(var, MS_IDATA))) space = MS_IDATA;
    if (!(IsVariable(var, space) || IsRegisterVariable(var)) || !v ||
        (space != MS_DATA && space != MS_IDATA && space != MS_XDATA && space != MS_PDATA))
        return ReportAsmGenError();
    const uint8_t own = RegCode(t);
    const bool copy = own != 0 && own != kCodeNoValue && own != LOC_DPTR && own < kOperandCodes &&
                      !IsPointerRegisterCode(own) && !(IsOperation(var) && RegCode(*var) == own);
    // A constant whose bytes are equal (a byte constant: 0) is brought to A once.
    bool fromA = false;
    if (Opt.optimizeLevel >= 3 && CodegenInterrupt() == kNoInterruptNumber && GetLeafConst(v)) {
        const uint8_t lo = static_cast<uint8_t>(Gen.smallConst), hi = static_cast<uint8_t>(Gen.smallConst >> 8);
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
        if (k) StepAddress(space);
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
    if (StackingMode(t) == kStackNone) Gen.resultPlaced = true;
}

} // namespace

void GenLoadByte() {
    if (IsHeldByOperand(RegCode(Gen.current))) return;
    LoadBytes(1);
}

void GenLoadWord() {
    if (IsHeldByOperand(RegCode(Gen.current))) return;
    LoadBytes(2);
}

void GenLoadLong() {
    if (IsHeldByOperand(RegCode(Gen.current))) return;
    LoadBytes(4);
}

void GenLoadFloat() {
    MarkFloatUsed();
    GenLoadLong();
}

void GenLoadPtr() {
    if (IsHeldByOperand(RegCode(Gen.current))) return;
    if (Gen.current.loc != kCodeFirstByteR3) return ReportAsmGenError();
    LoadBytes(3);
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
