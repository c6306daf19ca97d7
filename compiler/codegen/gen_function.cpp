// Function entry and exit, returns, jumps, labels, line and block marks, register bindings and
// the reentrant-stack frame adjustments.
#include <strings.h>

#include "codegen/asm_gen.h"
#include "codegen/codegen_dispatch.h"
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "module/segments.h"
#include "peephole/reg_values.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

constexpr uint8_t kOwnBank = 0x10; // bank byte: the function selects its bank itself
constexpr uint8_t kBankBits = 0x03;
constexpr uint8_t kFnMultipleDptr = 0x01; // function flag byte: pointers selected through ?C?DPSEL
constexpr uint8_t kFnArithUnit517 = 0x02; // function flag byte: the 80C517 arithmetic unit
constexpr uint8_t kDptrSaveBits = 0x05;   // a flag byte above 3 is the DPTR-save mode
constexpr uint8_t kDptrSaveSecond = 4;    // save the second data pointer and DPS
constexpr uint8_t kEntryDebugHook = 0x01; // FENTRY flags4: call GD_DEBUG at the exit
constexpr uint16_t kDpselKeep = 0xFE;     // ANL DPSEL: the first data pointer selected
constexpr uint16_t kWmconKeep = 0xFB;     // ANL WMCON: the first data pointer selected
constexpr uint8_t kIntrFrame2 = 2;        // INTR2: the interrupt frame saves PSW1 too
constexpr uint16_t kGdJumpLast = 9;       // GD_JUMP1 .. GD_JUMP9; other values call GD_JUMP0

// Register masks carried by saved registers.
constexpr uint16_t kMaskAcc = 0x2000, kMaskB = 0x0400, kMaskDph = 0x0100, kMaskDpl = 0x0200, kMaskPsw = 0x1800,
                   kMaskPswBank = 0x18FF, kMaskBankRegisters = 0xFF;

bool OwnBank() { return (BuiltEntryState().bank & kOwnBank) != 0; }
uint8_t BankNumber() { return BuiltEntryState().bank & kBankBits; }

void PushUndo(const UndoStep &s) {
    EntryState &fn = BuiltEntryState();
    if (fn.undoCount >= kMaxUndo) return ReportAsmGenError();
    fn.undo[fn.undoCount++] = s;
}

void EmitStep(uint8_t mnemonic, uint8_t kind, uint16_t routine, uint16_t mask, int16_t imm) {
    StartOp(mnemonic);
    if (kind)
        SetOperand(kind);
    else
        SetRuntimeOperand(routine);
    if (imm >= 0) SetImmOperand(static_cast<uint16_t>(imm));
    if (mask) SetRegMaskOperand(mask);
}

// A saved register: PUSH now, POP in the epilogue.
void Save(uint8_t kind, uint16_t mask = 0) {
    EmitStep(MN_PUSH, kind, 0, mask, -1);
    PushUndo({MN_POP, kind, 0, mask, -1});
}
void SaveRuntime(uint16_t routine) {
    EmitStep(MN_PUSH, 0, routine, 0, -1);
    PushUndo({MN_POP, 0, routine, 0, -1});
}
// A step that is its own undo (toggling a selector bit).
void Toggle(uint8_t mnemonic, uint8_t kind, uint16_t routine, int16_t imm) {
    EmitStep(mnemonic, kind, routine, 0, imm);
    PushUndo({mnemonic, kind, routine, 0, imm});
}

void EmitUndo() {
    EntryState &fn = BuiltEntryState();
    while (fn.undoCount > 0) {
        const UndoStep &s = fn.undo[--fn.undoCount];
        EmitStep(s.mnemonic, s.kind, s.routine, s.mask, s.imm);
    }
}

void EmitMovImm(uint8_t kind, uint16_t value, uint16_t mask = 0) {
    StartMov();
    SetOperand(kind);
    SetImmOperand(value);
    if (mask) SetRegMaskOperand(mask);
}

void EmitLabelDef(uint16_t label, uint8_t kind) {
    StartOp(MN_LAB);
    BuiltRec().op[0].value = label;
    SetOperand(kind);
}

void EmitJumpTo(uint8_t mnemonic, uint16_t label) {
    StartOp(mnemonic);
    SetLabelOperand(label);
}

// PUSH DPH; PUSH DPL; XRL selector,#1: the interrupted code's pointer saved, the other one of a
// dual data pointer selected (AUXR1, DPTC).
void SaveDptrAndSwitch(uint8_t selector) {
    Save(OK_DPH, kMaskDph);
    Save(OK_DPL, kMaskDpl);
    Toggle(MN_XRL, selector, 0, 1);
}

// A selector register saved and its selection bit cleared by ANL (DPSEL, WMCON).
void SaveSelectorAndClear(uint8_t selector, uint16_t keep) {
    Save(selector);
    StartOp(MN_ANL);
    SetOperand(selector);
    SetImmOperand(keep);
}

// The interrupt prologue; every saving step records its undo for the epilogue, which so
// restores in exactly the reverse order whatever data-pointer options are combined.
void InterruptPrologue() {
    const EntryState &fn = BuiltEntryState();
    StartOp(MN_INT);
    SetImmOperand(fn.interrupt);
    if (Opt.disable) {
        EmitOp(MN_CLR, OK_EA);
        PushUndo({MN_SETB, OK_EA, 0, 0, -1});
    }
    Save(OK_ACC, kMaskAcc);
    Save(OK_B, kMaskB);
    if (TargetCore().HasDptrSwitch(DptrSwitch::Auxr1)) SaveDptrAndSwitch(OK_AUXR1);
    if (TargetCore().HasDptrSwitch(DptrSwitch::Dptc)) SaveDptrAndSwitch(OK_DPTC);
    const bool multiple = (fn.flags & kFnMultipleDptr) != 0;
    if (!(multiple && OwnBank())) {
        if (Opt.contiguousRom) Save(OK_DPX);
        Save(OK_DPH, kMaskDph);
        Save(OK_DPL, kMaskDpl);
    } else {
        SaveRuntime(RT_DPSEL);
        StartMov();
        SetRuntimeOperand(RT_DPSEL);
        SetImmOperand(static_cast<uint16_t>((BankNumber() * 2) & 7));
    }
    if (fn.dptrSaveMode == kDptrSaveSecond) {
        if (Opt.contiguousRom) Save(OK_DPX1);
        Save(OK_DPH1);
        Save(OK_DPL1);
        Save(OK_DPS);
        EmitMovImm(OK_DPS, 0);
    }
    if (TargetCore().HasDptrSwitch(DptrSwitch::Dpcon)) {
        Toggle(MN_INC, OK_DPCON, 0, -1);
        Save(OK_DPH, kMaskDph);
        Save(OK_DPL, kMaskDpl);
        Save(OK_DPCON);
        EmitMovImm(OK_DPCON, 0);
    }
    if (TargetCore().HasDptrSwitch(DptrSwitch::Dpsel)) SaveSelectorAndClear(OK_DPSEL, kDpselKeep);
    if (TargetCore().HasDptrSwitch(DptrSwitch::Wmcon)) SaveSelectorAndClear(OK_WMCON, kWmconKeep);
    if (TargetCore().HasWordRegisters() && Opt.intrFrame == kIntrFrame2) Save(OK_PSW1);
    Save(OK_PSW, kMaskPsw);
    if (!OwnBank()) {
        if (BankNumber() != 0 && !Opt.oneRegBank) EmitMovImm(OK_PSW, BankNumber() * 8u, kMaskPswBank);
        if (multiple) {
            Toggle(MN_XRL, 0, RT_DPSEL, 1);
            Save(OK_DPH, kMaskDph);
            Save(OK_DPL, kMaskDpl);
            Toggle(MN_XRL, 0, RT_DPSEL, 1);
        }
        for (int r = 0; r < 8; ++r) Save(static_cast<uint8_t>(OK_R0 + r), RegR(r));
    }
}

// The function's entry hooks: CALL ?C?FENTRY under STUBS, and the GD_JUMP call when GD_JUMP was
// given for this function (MOV A,#value; CALL GD_JUMPn for a value n of 1 to 9, else GD_JUMP0).
void EmitEntryHooks() {
    const EntryState &fn = BuiltEntryState();
    if (fn.hooks) CallRuntimeRoutine(RT_FENTRY);
    if (!fn.gdJumpGiven) return;
    StartMov();
    SetOperand(OK_A);
    SetImmOperand(static_cast<uint8_t>(fn.gdJump));
    const uint16_t n = fn.gdJump >= 1 && fn.gdJump <= kGdJumpLast ? fn.gdJump : 0;
    CallRuntimeRoutine(static_cast<uint16_t>(RT_GD_JUMP0 + n));
}

void EmitExitHooks() {
    const EntryState &fn = BuiltEntryState();
    if (fn.debugHook) CallRuntimeRoutine(RT_GD_DEBUG);
    if (fn.hooks) CallRuntimeRoutine(RT_FEXIT);
}

// The exit of a plain function, also where a jump to the exit is made the exit itself.
void PlainExit() {
    const EntryState &fn = BuiltEntryState();
    if (OwnBank()) EmitSavedRegister(MN_POP, OK_PSW, kMaskPsw);
    if (Opt.disable) {
        EmitSavedRegister(MN_POP, OK_PSW, kMaskPsw);
        EmitOp(MN_MOV, OK_EA, OK_C);
    }
    if (fn.exitTaken) return; // the FRAME before the exit has returned
    EmitExitHooks();
    if (!fn.isMain && fn.returnStack == RS_XSTK) {
        StartOp(MN_LJMP);
        SetRuntimeOperand(RT_RET_XBP);
    } else if (!fn.isMain && fn.returnStack == RS_PSTK) {
        StartOp(MN_LJMP);
        SetRuntimeOperand(RT_RET_PBP);
    } else {
        EmitOp(MN_RET);
    }
}

const Triple *ReturnValue() { return Gen().current.left; }

void MoveLongByte(uint8_t kind, const Triple *v, int k) {
    StartMov();
    SetOperand(kind);
    LoadLongByte(v, k);
}

bool PointerConventionDiffers() { return (Opt.parm251 != 0) != TargetCore().PointerInR1WR2(); }

void SwapR1R3() {
    EmitOp(MN_XCH, OK_A, OK_R0 + 1);
    EmitOp(MN_XCH, OK_A, OK_R0 + 3);
    EmitOp(MN_XCH, OK_A, OK_R0 + 1);
}

// The pseudo-mnemonic of a relation jump, by the compare handler's code, in the columns
// a < b, a <= b, a >= b, a > b.
enum Relation { REL_LT, REL_LE, REL_GE, REL_GT };
struct RelationJump {
    uint8_t mnemonic;
    uint8_t bit; // bit operand of xJB/xJNB, else 0
};
constexpr RelationJump kRelationJumps[7][4] = {
    {{MN_XJLT, 0}, {MN_XJLE, 0}, {MN_XJGE, 0}, {MN_XJGT, 0}},
    {{MN_XJLT, 0}, {MN_XJLT, 0}, {MN_XJGE, 0}, {MN_XJGE, 0}},
    {{MN_XJLT, 0}, {MN_XJB, OK_ACC0 + 7}, {MN_XJGE, 0}, {MN_XJNB, OK_ACC0 + 7}},
    {{MN_XJGT, 0}, {MN_XJGE, 0}, {MN_XJLE, 0}, {MN_XJLT, 0}},
    {{MN_XJGE, 0}, {MN_XJGT, 0}, {MN_XJLT, 0}, {MN_XJLE, 0}},
    {{MN_BSL, 0}, {MN_BSLE, 0}, {MN_BSGE, 0}, {MN_BSG, 0}},
    {{MN_XJLT, 0}, {MN_BLE, 0}, {MN_XJGE, 0}, {MN_BG, 0}},
};

Relation RelationOf(uint8_t op) {
    switch (op) {
    case TO_JLT: return REL_LT;
    case TO_JLE: return REL_LE;
    case TO_JGE: return REL_GE;
    default: return REL_GT;
    }
}

} // namespace

uint8_t CodegenInterrupt() { return BuiltEntryState().interrupt; }
bool CodegenArithUnit517() { return (BuiltEntryState().flags & kFnArithUnit517) != 0; }
bool CodegenMultipleDptr() { return (BuiltEntryState().flags & kFnMultipleDptr) != 0; }
uint8_t CodegenDptrSaveMode() { return BuiltEntryState().dptrSaveMode; }

void GenLine() {
    const uint16_t line = Gen().current.SourceLine();
    SetSourceLine(line);
    StartOp(MN_LINE);
    BuiltRec().op[0].value = line;
    BuiltRec().op[0].sclass = static_cast<uint8_t>(Gen().current.SourceFileNumber());
    SetOperand(OK_IMMEDIATE);
}

void GenFunctionEntry() {
    EntryState &fn = BuiltEntryState();
    fn = EntryState{};
    const Symbol *f = BuiltFunction();
    fn.name = f ? f->name : "";
    if (strcasecmp(fn.name, "MAIN") == 0) {
        SetRuntimeOperand(RT_STARTUP); // declared only: the record stays empty
        DropBuiltRec();
        fn.isMain = true;
    }
    StartOp(MN_ENTER);
    BuiltRec().op[0].name = fn.name;
    SetOperand(OK_SYM_IMMEDIATE);
    const Triple &t = Gen().current;
    fn.bank = static_cast<uint8_t>(t.rdata);
    fn.interrupt = static_cast<uint8_t>(t.rdata >> 16);
    fn.flags = static_cast<uint8_t>(t.value);
    if (fn.flags > 3) {
        fn.dptrSaveMode = fn.flags & kDptrSaveBits;
        fn.flags = 0;
    }
    fn.returnStack = ReturnStackOf(t);
    fn.debugHook = (t.flags4 & kEntryDebugHook) != 0;
    fn.hooks = Opt.stubs != 0;
    fn.gdJumpGiven = Opt.gdJumpGiven;
    fn.gdJump = Opt.gdJump;
    EmitEntryHooks();
    if (fn.interrupt != kNoInterruptNumber) {
        InterruptPrologue();
    } else if (Opt.disable) {
        const uint16_t skip = NewLabel();
        EmitOp(MN_SETB, OK_C);
        StartOp(MN_JBC);
        SetOperand(OK_EA);
        SetLabelOperand(skip);
        BuiltRec().op[1].kind = OK_LABEL_TRANSPARENT;
        EmitOp(MN_CLR, OK_C);
        EmitLabelDef(skip, OK_LABEL_TRANSPARENT);
        EmitSavedRegister(MN_PUSH, OK_PSW, kMaskPsw);
    }
    StartOp(MN_USING);
    SetImmOperand(BankNumber());
    SetRegMaskOperand(kMaskBankRegisters);
    if (OwnBank()) {
        if (fn.interrupt == kNoInterruptNumber) EmitSavedRegister(MN_PUSH, OK_PSW, kMaskPsw);
        EmitMovImm(TargetCore().HasWordRegisters() ? OK_PSW1 : OK_PSW, static_cast<uint16_t>((BankNumber() * 8) & 0x1F),
                   kMaskPswBank);
    }
    if (!fn.isMain && fn.returnStack != RS_ISTK)
        CallRuntimeRoutine(fn.returnStack == RS_XSTK ? RT_CALL_XBP : RT_CALL_PBP);
}

void GenFunctionExit() {
    const EntryState &fn = BuiltEntryState();
    if (fn.interrupt == kNoInterruptNumber) {
        PlainExit();
    } else {
        EmitUndo();
        EmitExitHooks();
        EmitOp(MN_RETI);
    }
    StartOp(MN_LEAVE);
    BuiltRec().op[0].name = fn.name;
    BuiltRec().op[0].value = static_cast<uint8_t>(Gen().current.value);
    SetOperand(OK_SYM_IMMEDIATE);
}

void KeepReturnRegisters(RegMask held) {
    if (Opt.optimizeLevel < kRegisterTrackingLevel) return;
    StartOp(kMnemonicNone);
    MarkRegsLive(BuiltPeephole(), held, true);
}

void GenReturnVoid() {}

void GenReturnBit() {
    // An operation's value is in C; a constant (the value of `return b = 1;`) is set there.
    if (!IsOperation(ReturnValue())) LoadCarry(ReturnValue());
    BuiltEntryState().returnsBit = true;
    KeepReturnRegisters(kRegCY);
}

void GenReturnChar() {
    const Triple *v = ReturnValue();
    if (!(IsOperation(v) && RegCode(*v) == LOC_R7)) MovePartTo(OK_R0 + 7, v, Part::Only);
    if (Gen().current.space) MovePartTo(OK_A, v, Part::Only);
    KeepReturnRegisters(RegR(7) | kRegA);
}

void GenReturnInt() {
    const Triple *v = ReturnValue();
    if (!(IsOperation(v) && RegCode(*v) == LOC_R6R7)) {
        MovePartTo(OK_R0 + 7, v, Part::Low);
        MovePartTo(OK_R0 + 6, v, Part::High);
    }
    KeepReturnRegisters(RegR(6) | RegR(7));
}

void GenReturnLong() {
    const Triple *v = ReturnValue();
    if (!(IsOperation(v) && RegCode(*v) == LOC_R4TO7))
        for (int k = 0; k < 4; ++k) MoveLongByte(static_cast<uint8_t>(OK_R0 + 4 + k), v, k);
    KeepReturnRegisters(RegR(4) | RegR(5) | RegR(6) | RegR(7));
}

void GenReturnFloat() {
    MarkFloatUsed();
    GenReturnLong();
}

void GenReturnPtr() {
    const Triple *v = ReturnValue();
    if (!(IsOperation(v) && RegCode(*v) == kCodeFirstByteR3)) {
        MoveTo(TargetCore().PointerInR1WR2() ? OK_R0 + 3 : OK_R0 + 1, LoadAddrLow, v);
        MoveTo(OK_R0 + 2, LoadAddrHigh, v);
        StartMov();
        SetOperand(TargetCore().PointerInR1WR2() ? OK_R0 + 1 : OK_R0 + 3);
        LoadAddrTag(v);
    }
    if (PointerConventionDiffers()) SwapR1R3();
    KeepReturnRegisters(RegR(1) | RegR(2) | RegR(3));
}

void GenJump() {
    const EntryState &fn = BuiltEntryState();
    // Up to level 7 a plain function's jump to its exit is the exit itself.
    constexpr uint8_t kLastLevelExitCopied = 7;
    DropValuesJumpedPast(Gen().address);
    const bool plain = fn.interrupt == kNoInterruptNumber && !OwnBank() && !Opt.disable && fn.returnStack == RS_ISTK;
    if (plain && Opt.optimizeLevel <= kLastLevelExitCopied && LabelReachesExit(Gen().current.value)) {
        EmitExitHooks();
        return EmitOp(MN_RET);
    }
    EmitJumpTo(MN_XJMP, Gen().current.value);
}

namespace {

// After the 80C251's word and double-word compares (compare codes 5 and 6) and the CMPW of the
// extended variant the flags, not A, tell equality: BE and BNE, of the extended set in the
// extended variant.
uint8_t EqualityJump(uint8_t testsA, uint8_t flags251, uint8_t flagsMx) {
    const uint8_t code = Gen().previousCompareCode;
    if (code != kCompareSigned251 && code != kCompareWordEqual) return testsA;
    return TargetCore().HasMxInstructions() ? flagsMx : flags251;
}

} // namespace

void GenJumpEq() { EmitJumpTo(EqualityJump(MN_XJZ, MN_BE, MN_BE_X), Gen().current.value); }

void GenJumpNe() { EmitJumpTo(EqualityJump(MN_XJNZ, MN_BNE, MN_BNE_X), Gen().current.value); }

void GenJumpCond() {
    const uint8_t code = Gen().previousCompareCode;
    if (code >= 7) return ReportAsmGenError();
    const RelationJump &j = kRelationJumps[code][RelationOf(Gen().current.op)];
    StartOp(j.mnemonic);
    if (j.bit) SetOperand(j.bit);
    SetLabelOperand(Gen().current.value);
}

void GenLabel() { EmitLabelDef(Gen().current.value, OK_LABEL); }

void GenNamedLabel() {
    StartOp(MN_LAB);
    SetLabelOperand(Gen().current.value, static_cast<const Symbol *>(Gen().current.lref));
}

void GenNothing() {}

void GenBlock() { StartOp(MN_BLOCK); }

void GenRegNote() {
    if (StackingMode(Gen().current)) return ReportAsmGenError();
    const Triple *var = Gen().current.left;
    StartOp(MN_RASN);
    BuiltRec().op[0].kind = RegCode(Gen().current);
    if (var && var->sym) {
        BuiltRec().op[0].symbol = var->sym;
        BuiltRec().op[0].name = var->sym->name;
    }
}

void GenInlineAsm() {
    StartOp(MN_TASM);
    BuiltRec().op[0].name = static_cast<const char *>(Gen().current.lref);
    BuiltRec().op[0].value = Gen().current.value;
    SetOperand(OK_ASM_TEXT);
}

namespace {

// Moves a value into the registers of code r by its column, unless it already sits there.
void MoveIntoRegisters(const Triple *v, uint8_t r, uint8_t column) {
    // A generic pointer whose registers a later value took, a constant address or one read from a
    // DATA variable, is made again from where it came: its code still names the registers it
    // lost (an argument in R1..R3 staged before one stored into the parameter block).
    if (column == TC_PTR && IsOperation(v) && v->mark == kMarkSpilled && StackingMode(*v) == kStackNone &&
        IsMadeAgainWhereUsed(*v)) {
        for (int which = 0; which < kGenericPtrBytes; ++which) {
            StartMov();
            SetOperand(OperandCodeMap[kCodeFirstByteR3 + which]);
            LoadPtrByte(v, which);
        }
        return;
    }
    if (IsOperation(v) && RegCode(*v) == r) return;
    if (r == 0 || r >= kOperandCodes) return ReportAsmGenError();
    const bool word = column == TC_INT || column == TC_UINT || column == TC_OFFS2;
    if (IsThroughPointer(v) && (word || column == TC_CHAR || column == TC_UCHAR || column == TC_OFFS1)) {
        // A value read where it is used: through A, byte by byte (no MOV Rn,@Ri or MOVC into Rn).
        for (int k = 0; k < (word ? 2 : 1); ++k) {
            LoadAccPart(v, !word ? Part::Only : k == 0 ? Part::High : Part::Low);
            EmitOp(MN_MOV, OperandCodeMap[r + k], OK_A);
        }
        return;
    }
    switch (column) {
    case TC_BIT: return;
    case TC_CHAR:
    case TC_UCHAR:
    case TC_OFFS1:
        if (Opt.optimizeLevel > 2 && GetLeafConst(v) && (Gen().smallConst & 0xFF) == 0) {
            EmitOp(MN_CLR, OK_A);
            return EmitOp(MN_MOV, OperandCodeMap[r], OK_A);
        }
        return MovePartTo(OperandCodeMap[r], v, Part::Only);
    case TC_INT:
    case TC_UINT:
    case TC_OFFS2:
        if (r == LOC_DPTR) {
            MovePartTo(OK_DPH, v, Part::High);
            return MovePartTo(OK_DPL, v, Part::Low);
        }
        if (Opt.optimizeLevel > 2 && GetLeafConst(v) && (Gen().smallConst >> 8) == (Gen().smallConst & 0xFF)) {
            EmitMovImm(OK_A, Gen().smallConst & 0xFF);
            EmitOp(MN_MOV, OperandCodeMap[r], OK_A);
            return EmitOp(MN_MOV, OperandCodeMap[r + 1], OK_A);
        }
        MovePartTo(OperandCodeMap[r], v, Part::High);
        return MovePartTo(OperandCodeMap[r + 1], v, Part::Low);
    case TC_LONG:
    case TC_ULONG:
    case TC_FLOAT:
        if (r + 3 >= kOperandCodes) return ReportAsmGenError(); // no group of four registers
        for (int k = 0; k < 4; ++k) MoveLongByte(OperandCodeMap[r + k], v, k);
        return;
    case TC_PTR:
        StartMov();
        SetOperand(TargetCore().PointerInR1WR2() ? OK_R0 + 1 : OK_R0 + 3);
        LoadAddrTag(v);
        MoveTo(OK_R0 + 2, LoadAddrHigh, v);
        return MoveTo(TargetCore().PointerInR1WR2() ? OK_R0 + 3 : OK_R0 + 1, LoadAddrLow, v);
    default: return ReportAsmGenError();
    }
}

// A register variable made from its first assignment: the note that names the variable's
// register, then its first value into that register: popped when it was pushed, else moved
// unless it was made there (a parameter that stays in the register it arrives in).
void BindRegisterVariable(const Triple &t) {
    const Triple *var = t.left, *v = t.right;
    const uint8_t r = RegCode(t);
    StartOp(MN_RASN);
    BuiltRec().op[0].kind = r;
    if (IsLeaf(var) && var->sym) {
        BuiltRec().op[0].symbol = var->sym;
        BuiltRec().op[0].name = var->sym->name;
    }
    if (!v || r == 0 || r >= kOperandCodes) return ReportAsmGenError();
    if (IsOperation(v) && StackingMode(*v) == kStackPushed) {
        int width = 0;
        switch (t.column) {
        case TC_CHAR:
        case TC_UCHAR:
        case TC_OFFS1: width = 1; break;
        case TC_INT:
        case TC_UINT:
        case TC_OFFS2: width = 2; break;
        case TC_LONG:
        case TC_ULONG:
        case TC_FLOAT: width = 4; break;
        default: return ReportAsmGenError();
        }
        for (int k = width - 1; k >= 0; --k) EmitPopCode(static_cast<uint8_t>(r + k));
        return;
    }
    MoveIntoRegisters(v, r, t.column);
}

} // namespace

void GenRegBind() {
    const Triple &t = Gen().current;
    const Triple *v = t.left;
    if (TakesPushedValueAtCall(*Gen().address)) {
        Gen().resultPlaced = true;
        return;
    }
    // A pushed value still needed after the argument came back into the argument's registers
    // (Drive), unless it was made right before and still sits in its own (ReloadOne).
    if ((t.flags & kRegParmTransfer) && IsOperation(v) && StackingMode(*v) != kStackNone && v != Gen().lastGenerated)
        return;
    if (t.flags & kRegParmRegisterVariable) return BindRegisterVariable(t);
    // An argument of a reentrant function passed on its stack: its STORE has put it there.
    if ((t.flags & kRegParmOnStack) == kRegParmOnStack) return;
    if (IsIncomingRegisterParam(t)) {
        if (t.column == TC_PTR && PointerConventionDiffers()) SwapR1R3();
        return;
    }
    // An argument passed on a reentrant stack has no register of its own: its value is stored
    // into the frame by the STORE that follows.
    if (t.loc == LOC_NO_VALUE || t.loc == LOC_UNUSED) return;
    MoveIntoRegisters(v, t.loc, t.column);
}

namespace {

// A FRAME that makes or releases the function's own frame on the stack that its return-stack
// setting names: the V form of the routine keeps the link as well (the amount counts its
// bytes), and at the exit, reached by LJMP, it returns for the function.
void ReturnStackFrame(const Triple &t) {
    EntryState &fn = BuiltEntryState();
    const int16_t n = t.FrameAmount();
    const bool exit = t.value == kFrameExit;
    const bool xdata = SpaceOf(t) == MS_XDATA;
    if (exit) EmitExitHooks();
    const uint16_t amount = static_cast<uint16_t>(exit ? n + kReturnStackLinkBytes : n - kReturnStackLinkBytes);
    if (xdata)
        EmitMovImm(OK_DPTR, amount);
    else
        EmitMovImm(OK_A, static_cast<uint8_t>(amount));
    if (!exit) return CallRuntimeRoutine(xdata ? RT_CALL_XBPV : RT_CALL_PBPV);
    StartOp(MN_LJMP);
    SetRuntimeOperand(xdata ? RT_RET_XBPV : RT_RET_PBPV);
    fn.exitTaken = true;
}

} // namespace

void GenFrameAdjust() {
    const EntryState &fn = BuiltEntryState();
    const Triple &t = Gen().current;
    const int16_t n = t.FrameAmount();
    const bool atExit = Gen().next.op == TO_FEXIT;
    const bool keepCarry = atExit && fn.returnsBit;
    if (ReturnStackOf(t) != RS_ISTK) {
        ReturnStackFrame(t);
        Gen().resultPlaced = true;
        return;
    }
    if (keepCarry) EmitSavedRegister(MN_PUSH, OK_PSW, kMaskPsw);
    switch (SpaceOf(t)) {
    case MS_XDATA:
        EmitMovImm(OK_DPTR, static_cast<uint16_t>(n));
        CallRuntimeRoutine(RT_ADDXBP); // leaves the new frame base in DPTR
        break;
    default: {
        const uint16_t pointer = SpaceOf(t) == MS_PDATA ? RT_PBP : RT_IBP;
        if (n >= 1 && n <= 3) {
            for (int k = 0; k < n; ++k) {
                StartOp(MN_INC);
                SetRuntimeOperand(pointer);
            }
        } else if (n >= -3 && n <= -1) {
            for (int k = 0; k < -n; ++k) {
                StartOp(MN_DEC);
                SetRuntimeOperand(pointer);
            }
        } else if (n != 0) {
            StartMov();
            SetOperandA();
            SetRuntimeOperand(pointer);
            StartOp(MN_ADD8);
            SetOperandA();
            SetImmOperand(static_cast<uint16_t>(n));
            StartMov();
            SetRuntimeOperand(pointer);
            SetOperandA();
        }
        // The new frame base into the pointer register the frame's store takes (R0, or R1 where
        // the store reads its value through R0).
        const uint8_t result = RegCode(t);
        if (result != 0 && result != kCodeNoValue && result != LOC_NO_VALUE) {
            StartMov();
            SetOperandCode(result);
            SetRuntimeOperand(pointer);
        }
        break;
    }
    }
    if (keepCarry) EmitSavedRegister(MN_POP, OK_PSW, kMaskPsw);
    Gen().resultPlaced = true;
}

void GenFrameAddress() {
    if (!LoadFramePointer(Gen().current.left, Gen().current.space)) ReportAsmGenError();
}

void GenFramePtr() {
    const Triple *v = Gen().current.left;
    const uint8_t space = SpaceOf(Gen().current);
    StartMov();
    SetOperand(OK_R0 + 3);
    if (space == MS_XDATA && Opt.contiguousRom)
        SetRuntimeOperand(RT_XDATASEG);
    else
        SetImmOperand(MspacePtrTag(space));
    if (!LoadFramePointer(v, space)) return ReportAsmGenError();
    if (space == MS_XDATA) {
        EmitOp(MN_MOV, OK_R0 + 2, OK_DPH);
        EmitOp(MN_MOV, OK_R0 + 1, OK_DPL);
    } else {
        EmitOp(MN_MOV, OK_R0 + 1, OK_R0);
        EmitMovImm(OK_R0 + 2, 0);
    }
}
