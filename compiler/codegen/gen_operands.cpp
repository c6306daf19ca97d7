#include "codegen/gen_operands.h"

#include <optional>

#include "module/segments.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

// Byte offset of a part within its value.
int PartOffset(Part part) { return part == Part::Low ? 1 : 0; }

// The pointer register and the access of a pointer-register code.
struct PointerForm {
    uint8_t reg;      // OK_R0, OK_R0 + 1 or OK_DPTR
    uint8_t mnemonic; // MOV, MOVX or MOVC
    uint8_t indirect; // @R0, @R1, @DPTR or @A+DPTR
};

// The pointer register and access of a value read through a pointer register; none for any
// other value.
std::optional<PointerForm> FormOf(const Triple *v) {
    if (!IsOperation(v)) return std::nullopt;
    switch (RegCode(*v)) {
    case LOC_DPTR_CODE: return PointerForm{OK_DPTR, MN_MOVC, OK_AT_A_DPTR};
    case LOC_DPTR_XDATA:
    case LOC_DPTR_LOADED: return PointerForm{OK_DPTR, MN_MOVX, OK_AT_DPTR};
    case LOC_R0_PDATA:
    case LOC_R0_PDATA_LOADED: return PointerForm{OK_R0, MN_MOVX, OK_AT_R0};
    case LOC_R1_PDATA:
    case LOC_R1_PDATA_LOADED: return PointerForm{OK_R0 + 1, MN_MOVX, OK_AT_R1};
    case LOC_R0_DATA:
    case LOC_R0_DATA_LOADED: return PointerForm{OK_R0, MN_MOV, OK_AT_R0};
    case LOC_R1_DATA:
    case LOC_R1_DATA_LOADED: return PointerForm{OK_R0 + 1, MN_MOV, OK_AT_R1};
    default: return std::nullopt;
    }
}

// Points the register of a pointer-register value at byte `offset` of its variable (a load of a
// variable leaf); false, after the report, for any other form.
// Points the register of a pointer-register value at its variable: byte `offset` when the
// address is a variable leaf, byte 0 when the address is computed in the pointer register
// already (MOVC then reaches byte `offset` through A). Returns the offset that A must still
// add (MOVC only), or -1 after the report for any other form.
int SetUpPointer(const Triple *v, const PointerForm &f, int offset) {
    const Triple *var = v->left;
    if (v->op == TO_LOAD && IsOperation(var)) {
        const uint8_t code = RegCode(*var);
        const bool inDptr = code == LOC_DPTR || code == LOC_LAST_REGISTER || code == LOC_R0_DPTR;
        const bool inR0 = code == LOC_R0 || code == LOC_R0_DPTR;
        const bool pair = code == LOC_R2R3 || code == LOC_R4R5 || code == LOC_R6R7;
        const bool single = code >= LOC_R1 && code <= LOC_R7;
        const bool copied = f.reg == OK_DPTR ? pair : pair || single;
        if (copied) {
            // The address sits in other registers: a copy of it goes into the pointer register.
            StartMov();
            SetOperand(f.reg == OK_DPTR ? uint8_t{OK_DPL} : f.reg);
            if (single)
                LoadByte(var);
            else
                LoadLowByte(var);
            if (f.reg == OK_DPTR) {
                StartMov();
                SetOperand(OK_DPH);
                LoadHighByte(var);
            }
            const_cast<Triple *>(var)->ptrOffset = 0;
        }
        if ((f.reg == OK_DPTR && inDptr) || (f.reg == OK_R0 && inR0) || copied) {
            if (f.mnemonic == MN_MOVC) {
                MovePointer(var, f.reg, 0);
                return offset;
            }
            MovePointer(var, f.reg, offset);
            return 0;
        }
    }
    if (v->op != TO_LOAD || !IsLeaf(var) || var->op != LC_SYMADDR) {
        ReportAsmGenError();
        return -1;
    }
    StartMov();
    SetOperand(f.reg);
    LoadAddressImm(var, offset);
    return 0;
}

// INC DPL; DJNZ DPL,L; DEC DPH; L: DEC DPL (DEC DPH runs on one path only).
void EmitDecDptr() {
    const uint16_t label = NewCodeLabel();
    EmitOp(MN_INC, OK_DPL);
    StartOp(MN_DJNZ);
    SetOperand(OK_DPL);
    SetLabelOperand(label);
    EmitOp(MN_DEC, OK_DPH);
    BuiltRec().flags |= kAsmOnePathOnly;
    StartOp(MN_LAB);
    BuiltRec().op[0].value = label;
    SetOperand(OK_LABEL_TRANSPARENT);
    EmitOp(MN_DEC, OK_DPL);
}

} // namespace

void MovePointer(const Triple *address, uint8_t reg, int offset) {
    Triple *p = const_cast<Triple *>(address);
    const int d = offset - p->ptrOffset;
    p->ptrOffset = static_cast<uint8_t>(offset);
    if (d == 0) return;
    if (reg == OK_DPTR) {
        if (d >= 1 && d <= 9) {
            for (int k = 0; k < d; ++k) EmitOp(MN_INC, OK_DPTR);
            return;
        }
        if (d == -1) return EmitDecDptr();
        EmitOp(MN_XCH, OK_A, OK_DPL);
        EmitImm(MN_ADD, OK_A, static_cast<uint8_t>(d));
        EmitOp(MN_XCH, OK_A, OK_DPL);
        EmitOp(MN_XCH, OK_A, OK_DPH);
        EmitImm(MN_ADDC, OK_A, static_cast<uint8_t>(d >> 8));
        EmitOp(MN_XCH, OK_A, OK_DPH);
        return;
    }
    if (d >= -3 && d <= 3) {
        for (int k = 0; k < (d < 0 ? -d : d); ++k) EmitOp(d < 0 ? MN_DEC : MN_INC, reg);
        return;
    }
    EmitOp(MN_XCH, OK_A, reg);
    EmitImm(MN_ADD, OK_A, static_cast<uint8_t>(d));
    EmitOp(MN_XCH, OK_A, reg);
}

bool IsPushedForUse(const Triple *v) {
    if (!IsOperation(v)) return false;
    const uint8_t mode = StackingMode(*v);
    return mode == kStackPushedForUse || mode == kStackPushedForUseLow;
}

bool IsThroughPointer(const Triple *v) { return FormOf(v).has_value(); }

bool IsThroughR0(const Triple *v) {
    const std::optional<PointerForm> f = FormOf(v);
    return f && f->reg == OK_R0;
}

bool IsThroughDptr(const Triple *v) {
    const std::optional<PointerForm> f = FormOf(v);
    return f && f->reg == OK_DPTR;
}

bool IsThroughPointerIntoA(const Triple *v) {
    const std::optional<PointerForm> f = FormOf(v);
    return f && f->mnemonic != MN_MOV;
}

bool LoadPart(const Triple *v, Part part) {
    if (const std::optional<PointerForm> f = FormOf(v)) {
        if (f->mnemonic != MN_MOV) return false;
        SaveAsmRec();
        const bool ok = SetUpPointer(v, *f, PartOffset(part)) == 0;
        RestoreAsmRec();
        if (ok) SetOperand(f->indirect);
        return true;
    }
    switch (part) {
    case Part::Only: LoadByte(v); break;
    case Part::High: LoadHighByte(v); break;
    case Part::Low: LoadLowByte(v); break;
    }
    return true;
}

void LoadAccPart(const Triple *v, Part part) {
    if (IsPushedForUse(v)) return EmitOp(MN_POP, OK_ACC);
    if (const std::optional<PointerForm> f = FormOf(v)) {
        const int rest = SetUpPointer(v, *f, PartOffset(part));
        if (rest < 0) return;
        if (f->mnemonic == MN_MOVC) {
            if (rest == 0)
                EmitOp(MN_CLR, OK_A);
            else
                EmitImm(MN_MOV, OK_A, static_cast<uint16_t>(rest));
        }
        return EmitOp(f->mnemonic, OK_A, f->indirect);
    }
    StartMov();
    SetOperandA();
    LoadPart(v, part);
}

void MovePartTo(uint8_t kind, const Triple *v, Part part) {
    StartMov();
    SetOperand(kind);
    if (LoadPart(v, part)) return;
    BuiltRec().mnemonic = kMnemonicNone;
    LoadAccPart(v, part);
    if (kind != OK_A) EmitOp(MN_MOV, kind, OK_A);
}

void AccOpPart(uint8_t mnemonic, const Triple *v, Part part) {
    if (const std::optional<PointerForm> f = FormOf(v)) {
        if (f->mnemonic != MN_MOV) {
            // Through DPTR or MOVX the byte is read through A: A is parked in B meanwhile.
            EmitOp(MN_MOV, OK_B, OK_A);
            LoadAccPart(v, part);
            EmitOp(MN_XCH, OK_A, OK_B);
            return EmitOp(mnemonic, OK_A, OK_B);
        }
    }
    StartOp(mnemonic);
    SetOperandA();
    LoadPart(v, part);
}

bool LoadResultPart(Part part) {
    const Triple &t = Gen().current;
    const uint8_t code = RegCode(t);
    if (code == kCodeHeldByOperand || code == LOC_UNUSED || code == LOC_NO_VALUE) return false;
    if (code == kCodeNextTriple) {
        const Triple &n = Gen().next;
        const bool store = (n.op == TO_STORE || n.op == TO_WRSFR) && n.right == Gen().address;
        const bool direct = SpaceOf(n) == MS_DATA || IsOperation(n.left);
        if (!store || !direct) {
            ReportAsmGenError();
            return false;
        }
        Gen().resultCount = 2;
        LoadPart(n.left, part);
        return true;
    }
    if (code == 0 || code >= kOperandCodes || IsPointerRegisterCode(code)) {
        ReportAsmGenError();
        return false;
    }
    if (t.loc2 && t.loc2 != t.loc) Gen().resultInSecondCode = true;
    if (code == LOC_DPTR || code == LOC_LAST_REGISTER) {
        SetOperand(part == Part::High ? OK_DPH : OK_DPL);
        return true;
    }
    if (part == Part::Low) {
        SetOperandCode(static_cast<uint8_t>(code + 1));
        return true;
    }
    SetOperandCode(code);
    return true;
}

namespace {

// A from the current triple's result byte into the variable of the STORE that follows: its
// address set up afresh for each byte (the low byte of a word at offset 1), MOVX @DPTR,A for
// XDATA, MOV @R0,A for IDATA, MOVX @R0,A for PDATA.
void StoreAccIntoStore(Part part) {
    const Triple &n = Gen().next;
    const uint8_t space = GetPtrSpace(n);
    const bool variable = IsLeaf(n.left) && n.left->op == LC_SYMADDR;
    if (n.op != TO_STORE || n.right != Gen().address || !variable ||
        (space != MS_XDATA && space != MS_IDATA && space != MS_PDATA))
        return ReportAsmGenError();
    Gen().resultCount = 2;
    StartMov();
    SetOperand(space == MS_XDATA ? uint8_t{OK_DPTR} : uint8_t{OK_R0});
    LoadAddressImm(n.left, PartOffset(part));
    if (space == MS_IDATA)
        EmitOp(MN_MOV, OK_AT_R0, OK_A);
    else
        EmitOp(MN_MOVX, space == MS_XDATA ? OK_AT_DPTR : OK_AT_R0, OK_A);
}

} // namespace

bool OperandsExchanged() { return RegCode(Gen().current) == LOC_INTO_STORE_SWAPPED; }

void StoreAccPart(Part part) {
    if (IsIntoStoreLocation(RegCode(Gen().current))) return StoreAccIntoStore(part);
    StartMov();
    if (!LoadResultPart(part)) {
        BuiltRec().mnemonic = kMnemonicNone;
        return;
    }
    SetOperandA();
}

bool IsInPlaceLeft() {
    const Triple &t = Gen().current, &n = Gen().next;
    if (RegCode(t) != kCodeNextTriple) return false;
    if ((n.op != TO_STORE && n.op != TO_WRSFR) || n.right != Gen().address) return false;
    if (!(SpaceOf(n) == MS_DATA || IsOperation(n.left))) return false;
    const Triple *l = t.left;
    if (l == n.left) return true;
    // A load of the variable itself.
    return IsOperation(l) && l->op == TO_LOAD && RegCode(*l) == kCodeHeldByOperand && l->left == n.left;
}

bool IsInPlaceDirect() { return IsInPlaceLeft() && IsLeaf(Gen().next.left); }

bool ConstOf(const Triple *v, uint16_t &value) {
    if (!GetLeafConst(v)) return false;
    value = Gen().smallConst;
    return true;
}

void EmitImm(uint8_t mnemonic, uint8_t first, uint16_t value) {
    StartOp(mnemonic);
    SetOperand(first);
    SetImmOperand(value);
}

uint16_t NewCodeLabel() { return NewLabel(); }

void DefineLabel(uint16_t label) {
    StartOp(MN_LAB);
    BuiltRec().op[0].value = label;
    SetOperand(OK_LABEL);
}

void JumpTo(uint8_t mnemonic, uint16_t label) {
    StartOp(mnemonic);
    SetLabelOperand(label);
}

void CountedLoopOnR0(bool constantCount, const std::function<void()> &step) {
    const uint16_t loop = NewCodeLabel();
    uint16_t test = 0;
    if (!constantCount) {
        EmitOp(MN_INC, OK_R0);
        test = NewCodeLabel();
        JumpTo(MN_XJMP, test);
    }
    DefineLabel(loop);
    step();
    if (!constantCount) DefineLabel(test);
    StartOp(MN_XDJNZ);
    SetOperandR0();
    SetLabelOperand(loop);
}

void SetCompareCarry() {
    const uint8_t n = Gen().next.op;
    if (n == TO_JLE || n == TO_JGT) {
        EmitOp(MN_SETB, OK_C);
        Gen().compareCode = kCompareBorrowSet;
        return;
    }
    EmitOp(MN_CLR, OK_C);
    Gen().compareCode = kCompareBorrowClear;
}

void JumpIfAccDiffers(const Triple *v, Part part) {
    StartOp(MN_XJNE);
    SetOperandA();
    LoadPart(v, part);
    SetLabelOperand(Gen().next.value);
}

void ConsumeJump() {
    Gen().resultCount = 2;
    Gen().resultPlaced = true;
}

bool IsRegisterCompare(const Triple *l, const Triple *r) {
    if (Gen().next.op != TO_JNE || Opt.optimizeLevel <= 5 || !IsOperation(l) || l->op == TO_LOAD) return false;
    const uint8_t code = RegCode(*l);
    uint16_t c = 0;
    // CJNE compares a register Rn with an immediate; DPTR and the pointer forms are not registers.
    return code != 0 && code < kOperandCodes && !IsPointerRegisterCode(code) && OperandCodeMap[code] >= OK_R0 &&
           OperandCodeMap[code] <= OK_R0 + 7 && ConstOf(r, c) && c != 0;
}

void JumpIfDiffers(const Triple *l, Part part, uint8_t value) {
    StartOp(MN_XJNE);
    LoadPart(l, part);
    SetImmOperand(value);
    SetLabelOperand(Gen().next.value);
}
