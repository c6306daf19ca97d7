// Intrinsic functions expanded in line or called in the run-time library, and the second and
// third arguments of the library routines placed into their registers (PARM2, PARM3).
#include <initializer_list>

#include "codegen/codegen_dispatch.h"
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/memory_access.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "symbols/intrinsics.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

// The library routine numbers that PARM2 and PARM3 serve beyond the intrinsic ids.
constexpr uint16_t kParmStackedBlock = 24, kParmPointerToR6R7 = 25;

const Triple *Argument() { return Gen().current.left; }
bool IsStacked(const Triple *v) { return IsOperation(v) && StackingMode(*v) == kStackPushedBit; }

void Pops(std::initializer_list<uint8_t> kinds) {
    for (uint8_t k : kinds) EmitOp(MN_POP, k);
}

bool IsColumn(const Triple *v, std::initializer_list<uint8_t> columns) {
    for (uint8_t c : columns)
        if (v && v->column == c) return true;
    return false;
}

// An argument generated out of order is generated now (R0 kept around an IDATA or PDATA one).
void GenerateInPlace(const Triple *v) {
    if (!IsOperation(v) || !(v->stackMode & kStackGeneratedEarly)) return;
    const uint8_t space = SpaceOf(*v);
    const bool keepR0 = space == MS_IDATA || space == MS_PDATA;
    if (keepR0) EmitOp(MN_PUSH, OK_AR0);
    GenerateSubTriple(const_cast<Triple *>(v));
    if (keepR0) EmitOp(MN_POP, OK_AR0);
}

// A generic-pointer argument into R1..R3.
void PointerArgument(const Triple *v) {
    if (!IsColumn(v, {TC_PTR})) return ReportAsmGenError();
    if (IsStacked(v)) {
        if (TargetCore().PointerInR1WR2()) return Pops({OK_WR0 + 2, OK_R0 + 1});
        return Pops({OK_R0 + 1, OK_R0 + 2, OK_R0 + 3});
    }
    GenerateInPlace(v);
    if (IsOperation(v) && RegCode(*v) == kCodeFirstByteR3 && !v->mark) return;
    for (int which : {0, 1, 2}) {
        StartMov();
        SetOperand(which == 0 ? PtrTagReg() : which == 1 ? OK_R0 + 2 : PtrLowReg());
        LoadPtrByte(v, which);
    }
}

void ByteArgument(const Triple *v, uint8_t to) {
    if (IsStacked(v)) return Pops({to});
    if (IsOperation(v) && OperandCodeMap[RegCode(*v) < kOperandCodes ? RegCode(*v) : 0] == to) return;
    if (IsThroughPointer(v)) return MovePartTo(to, v, Part::Only); // MOVX and MOVC through A
    MoveTo(to, LoadByte, v);
}

// Rotations in line: the value in A (and R6 for ints), the count in R0, counted down by DJNZ.
void Rotate(uint8_t mnemonic, bool word, bool left) {
    const uint8_t code = RegCode(Gen().current);
    if (!word && (code == LOC_UNUSED || code == LOC_NO_VALUE)) return;
    const uint16_t loop = NewCodeLabel(), test = NewCodeLabel();
    EmitOp(MN_MOV, OK_A, OK_R0 + 7);
    EmitOp(MN_INC, OK_R0);
    JumpTo(MN_XJMP, test);
    DefineLabel(loop);
    if (!word) {
        EmitOp(mnemonic, OK_A);
    } else if (left) {
        EmitOp(MN_RLC, OK_A);
        EmitOp(MN_XCH, OK_A, OK_R0 + 6);
        EmitOp(MN_RLC, OK_A);
        EmitOp(MN_XCH, OK_A, OK_R0 + 6);
        EmitOp(MN_MOV, OK_ACC0, OK_C);
    } else {
        EmitOp(MN_MOV, OK_C, OK_ACC0);
        EmitOp(MN_XCH, OK_A, OK_R0 + 6);
        EmitOp(MN_RRC, OK_A);
        EmitOp(MN_XCH, OK_A, OK_R0 + 6);
        EmitOp(MN_RRC, OK_A);
    }
    DefineLabel(test);
    StartOp(MN_DJNZ);
    SetOperandR0();
    SetLabelOperand(loop);
    if (!word) return StoreAccPart(Part::Only);
    EmitOp(MN_MOV, OK_R0 + 7, OK_A);
    StorePair(LOC_R6R7);
}

// memset and memchr: the 80C251 form, else the plain one.
void CallCopyRoutine(uint16_t plain, uint16_t form251) {
    CallRuntimeRoutine(TargetCore().Uses251Routines() ? form251 : plain);
}

// The block routines that have a form for every data-pointer variant, in the order of a family.
enum BlockRoutine : uint8_t { BR_COPY, BR_MEMMOVE, BR_MEMCMP, BR_STRCMP, BR_STRCPY, kBlockRoutines };

struct BlockFamily {
    uint16_t routine[kBlockRoutines];
};
constexpr BlockFamily Family(uint16_t first) {
    return {{first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
             static_cast<uint16_t>(first + 3), static_cast<uint16_t>(first + 4)}};
}
constexpr BlockFamily kPlainBlock = {{RT_COPY, RT_MEMMOVE, RT_MEMCMP, RT_STRCMP, RT_STRCPY}};
constexpr BlockFamily kBlock251 = {{RT_COPY2, RT_MEMMOVE2, RT_MEMCMP2, RT_STRCMP2, RT_STRCPY2}};
constexpr BlockFamily kBlock517 = {{RT_COPY517, RT_MEMMOVE517, RT_MEMCMP517, RT_STRCMP517, RT_STRCPY517}};

// memcpy, memmove, memcmp, strcmp and strcpy in the form of the target's data pointers: the
// 80C251 form; DPCON, WMCON, DPSEL, DPTC and AUXR1 dual pointers; the DPTR-save variants; the
// eight pointers selected through ?C?DPSEL (the BSE form or the 80C517 one); else the plain form.
void CallBlockRoutine(BlockRoutine which) {
    BlockFamily family = kPlainBlock;
    if (TargetCore().Uses251Routines())
        family = kBlock251;
    else if (TargetCore().HasDptrSwitch(DptrSwitch::Dpcon))
        family = Family(RT_COPYAB2);
    else if (TargetCore().HasDptrSwitch(DptrSwitch::Wmcon))
        family = Family(RT_COPYA2);
    else if (TargetCore().HasDptrSwitch(DptrSwitch::Dpsel))
        family = Family(RT_COPYE2);
    else if (TargetCore().HasDptrSwitch(DptrSwitch::Dptc))
        family = Family(RT_COPYH2);
    else if (TargetCore().HasDptrSwitch(DptrSwitch::Auxr1))
        family = Family(RT_COPYP2);
    else if (CodegenDptrSaveMode())
        family = Family(RT_COPYAMD);
    else if (CodegenMultipleDptr())
        family = TargetCore().EightDptrsBseForm() ? Family(RT_COPYX2) : kBlock517;
    CallRuntimeRoutine(family.routine[which]);
}

// memcmp and strcmp answer in R7.
void ResultFromR7() {
    const uint8_t code = RegCode(Gen().current);
    if (code == LOC_R7 || code == LOC_UNUSED || code == LOC_NO_VALUE) return;
    StartMov();
    if (!LoadResultPart(Part::Only)) {
        BuiltRec().mnemonic = kMnemonicNone;
        return;
    }
    SetOperand(OK_R0 + 7);
}

// C = the bit, which is cleared: SETB C; JBC bit,L; CLR C; L:.
void TestBit() {
    const Triple *arg = Argument();
    const Triple *bit = IsOperation(arg) && arg->op == TO_PARM1 ? arg->left : arg;
    if (!IsLeaf(bit)) return ReportAsmGenError();
    const uint16_t done = NewCodeLabel();
    EmitOp(MN_SETB, OK_C);
    StartOp(MN_JBC);
    LoadByte(bit);
    SetLabelOperand(done);
    BuiltRec().op[1].kind = OK_LABEL_TRANSPARENT;
    EmitOp(MN_CLR, OK_C);
    StartOp(MN_LAB);
    BuiltRec().op[0].value = done;
    SetOperand(OK_LABEL_TRANSPARENT);
}

// The block routines (memcpy, memmove, memcmp, strcmp, strcpy and the structure copy) take their
// first pointer in B (memory type), DPH and DPL, which the code of the later arguments may still
// use: it waits on the stack, low byte on top, and comes off right before the call, or before a
// later argument that was pushed when it was made (below it) comes off the stack.
bool FirstPointerPopped = false;

void PopFirstPointer() {
    if (FirstPointerPopped) return;
    Pops({OK_DPL, OK_DPH, OK_B});
    FirstPointerPopped = true;
}

// The first pointer is off the stack (GenIntrinsic).
void CallBlockWithFirstPointer(BlockRoutine which) {
    CallBlockRoutine(which);
    FirstPointerPopped = false; // the next block routine's first pointer waits on the stack again
}

// A later argument of a block routine that waits on the stack below the first pointer.
bool IsBlockRoutine(uint16_t intrinsic) {
    return intrinsic == INTR_MEMCPY || intrinsic == INTR_MEMMOVE || intrinsic == INTR_MEMCMP ||
           intrinsic == INTR_STRCMP || intrinsic == INTR_STRCPY;
}
void PopFirstPointerAbove(const Triple *v) {
    if (IsBlockRoutine(Gen().current.value) && IsStacked(v)) PopFirstPointer();
}

bool IsCopyIntrinsic(uint16_t id) { return id >= INTR_COPY_I2X && id <= INTR_COPY_S2I; }

// The copy intrinsic's argument that names the block (the first for the forms into IDATA or an
// SFR from XDATA and from IDATA into an SFR, else the second); null when the chain is short.
const Triple *CopyBlockArgument() {
    const uint16_t which = Gen().current.value;
    const Triple *count = Gen().current.left;
    const Triple *second = IsOperation(count) ? count->right : nullptr;
    const Triple *first = IsOperation(second) ? second->right : nullptr;
    if (!IsOperation(first)) return nullptr;
    const bool addressFirst = which == INTR_COPY_X2I || which == INTR_COPY_X2S || which == INTR_COPY_I2S;
    return addressFirst ? first : second;
}

// The registers among R0..R7 that an intrinsic's arguments are in where its code or routine begins:
// the block routines' second pointer in R1..R3 and length in R6/R7 (their first pointer lies in B,
// DPH and DPL), memset's and memchr's pointer in R1..R3 and byte in R5, a rotation's value in R7,
// R6/R7 or R4..R7 and its count in R0, _chkfloat_'s value in R4..R7, the SFR copies' IDATA address
// in R0 and a copy's block address where a register holds it. The other arguments are in A, DPTR
// or an instruction's operand.
RegMask IntrinsicArgumentRegisters(uint16_t id) {
    if (IsCopyIntrinsic(id)) {
        const Triple *block = CopyBlockArgument();
        const RegMask held = block ? BlockAddressRegister(block->left) : RegMask{0};
        return id == INTR_COPY_I2S || id == INTR_COPY_S2I ? static_cast<RegMask>(held | RegR(0)) : held;
    }
    switch (id) {
    case INTR_MEMCPY:
    case INTR_MEMMOVE:
    case INTR_MEMCMP: return kPointerRegisters | RegisterCodeMask(REG_R6R7);
    case INTR_STRCMP:
    case INTR_STRCPY: return kPointerRegisters;
    case INTR_MEMSET:
    case INTR_MEMCHR: return kPointerRegisters | RegR(kBlockByteRegister) | RegisterCodeMask(REG_R6R7);
    case INTR_CROL:
    case INTR_CROR: return RegR(7) | RegR(0);
    case INTR_IROL:
    case INTR_IROR: return RegisterCodeMask(REG_R6R7) | RegR(0);
    case INTR_LROL:
    case INTR_LROR: return RegisterCodeMask(REG_R4TO7) | RegR(0);
    case INTR_CHKFLOAT: return RegisterCodeMask(REG_R4TO7);
    default: return 0;
    }
}

// The debugger's parameter hook before an intrinsic whose function type was made under GD_PARMS,
// once its arguments are in their registers. The copy intrinsics count in A, which the hook's
// mask takes: A is kept around it.
void EmitIntrinsicHook(uint16_t id) {
    if (!(Gen().current.flags3 & kFlags3DebugHook)) return;
    const RegMask registers = IntrinsicArgumentRegisters(id);
    if (!registers) return;
    if (IsCopyIntrinsic(id)) EmitOp(MN_PUSH, OK_ACC);
    CallParmsHook(registers);
    if (IsCopyIntrinsic(id)) EmitOp(MN_POP, OK_ACC);
}

// _push_ and _pop_ of a variable at a direct address.
void PushPop(uint8_t mnemonic) {
    const Triple *arg = Argument();
    const Triple *v = IsOperation(arg) && arg->op == TO_PARM1 ? arg->left : arg;
    StartOp(mnemonic);
    LoadByte(v);
}

// A counting loop made a block fill (intrinsic 1, over PARM3 count, PARM2 address, PARM1 byte):
// the byte in A is stored into the count of consecutive bytes from the address (R0 for IDATA,
// DATA and PDATA, DPTR for XDATA), counted down in the loop variable's register, whose final
// value a STORE after the fill sets. A count of 256 or more takes a second, outer counter: the
// variable's high register, or another register (the fill destroys every register but the
// variable's).
void GenInlineFill() {
    const Triple *count = Gen().current.left;
    const Triple *address = IsOperation(count) ? count->right : nullptr;
    const Triple *fill = IsOperation(address) ? address->right : nullptr;
    const Triple *variable = Gen().current.right;
    uint16_t bytes = 0, value = 0;
    if (!IsOperation(fill) || !IsOperation(variable) || !ConstOf(count->left, bytes) || !ConstOf(fill->left, value) ||
        bytes == 0)
        return ReportAsmGenError();
    const uint8_t code = RegCode(*variable);
    const bool pair = code == LOC_R2R3 || code == LOC_R4R5 || code == LOC_R6R7;
    if (!pair && !(code >= LOC_R1 && code <= LOC_R7)) return ReportAsmGenError();
    const uint8_t inner = pair ? static_cast<uint8_t>(OperandCodeMap[code] + 1) : OperandCodeMap[code];
    const uint8_t outer =
        pair ? OperandCodeMap[code] : static_cast<uint8_t>(inner == OK_R0 + 7 ? OK_R0 + 6 : OK_R0 + 7);
    const uint8_t space = SpaceOf(*address->left);
    StartMov();
    if (space == MS_XDATA)
        SetOperand(OK_DPTR);
    else if (space == MS_IDATA || space == MS_DATA || space == MS_PDATA)
        SetOperandR0();
    else
        return ReportAsmGenError();
    LoadAddressImm(address->left, 0);
    EmitImm(MN_MOV, OK_A, static_cast<uint8_t>(value));
    EmitImm(MN_MOV, inner, static_cast<uint8_t>(bytes));
    const bool nested = bytes > 0xFF;
    if (nested) EmitImm(MN_MOV, outer, static_cast<uint8_t>((bytes >> 8) + ((bytes & 0xFF) != 0)));
    const uint16_t loop = NewCodeLabel();
    DefineLabel(loop);
    WriteIndirect(space == MS_DATA ? uint8_t{MS_IDATA} : space);
    EmitOp(MN_INC, space == MS_XDATA ? uint8_t{OK_DPTR} : uint8_t{OK_R0});
    auto countDown = [loop](uint8_t counter) {
        StartOp(MN_XDJNZ);
        SetOperand(counter);
        SetLabelOperand(loop);
    };
    countDown(inner);
    if (nested) countDown(outer);
}

// The XDATA address of a copy intrinsic (a two-byte pointer) into DPTR.
void XdataAddressArgument(const Triple *v) {
    if (!IsColumn(v, {TC_OFFS2})) return ReportAsmGenError();
    if (IsStacked(v)) return Pops({OK_DPL, OK_DPH});
    MoveTo(OK_DPL, LoadLowByte, v);
    MoveTo(OK_DPH, LoadHighByte, v);
}

// The copy intrinsics move the count in A of bytes with MOVB, destination first, between XDATA
// at DPTR (IDATA at R0 for the SFR forms) and the block their one-byte address argument names.
// The plain 8051 has no MOVB: there they are refused like an unknown number.
void CopyBlock() {
    const uint16_t which = Gen().current.value;
    const Triple *address = CopyBlockArgument();
    if (!TargetCore().HasMode2() || !address) return ReportAsmGenError();
    const bool addressFirst = which == INTR_COPY_X2I || which == INTR_COPY_X2S || which == INTR_COPY_I2S;
    if (address->column != TC_OFFS1) return ReportAsmGenError();
    const uint8_t pointer = which == INTR_COPY_I2S || which == INTR_COPY_S2I ? uint8_t{OK_AT_R0} : uint8_t{OK_AT_DPTR};
    StartOp(MN_MOVB);
    if (addressFirst) LoadBlockAddress(address->left);
    SetOperand(pointer);
    if (!addressFirst) LoadBlockAddress(address->left);
    SetOperandA();
}

} // namespace

void GenIntrinsic() {
    const uint16_t id = Gen().current.value;
    // A block routine's first pointer comes off the stack first, so that the hook sees every
    // argument in its registers.
    if (IsBlockRoutine(id)) PopFirstPointer();
    EmitIntrinsicHook(id);
    switch (id) {
    case INTR_MEMCPY: return CallBlockWithFirstPointer(BR_COPY);
    case kIntrinsicBlockFill: return GenInlineFill();
    case INTR_MEMSET: return CallCopyRoutine(RT_MEMSET, RT_MEMSET2);
    case INTR_MEMMOVE: return CallBlockWithFirstPointer(BR_MEMMOVE);
    case INTR_MEMCMP: CallBlockWithFirstPointer(BR_MEMCMP); return ResultFromR7();
    case INTR_STRCMP: CallBlockWithFirstPointer(BR_STRCMP); return ResultFromR7();
    case INTR_STRCPY: return CallBlockWithFirstPointer(BR_STRCPY);
    case INTR_MEMCHR: return CallCopyRoutine(RT_MEMCHR, RT_MEMCHR2);
    case INTR_CROL: return Rotate(MN_RL, false, true);
    case INTR_CROR: return Rotate(MN_RR, false, false);
    case INTR_IROL: return Rotate(MN_RLC, true, true);
    case INTR_IROR: return Rotate(MN_RRC, true, false);
    case INTR_LROL:
    case INTR_LROR:
        CallRuntimeRoutine(Gen().current.value == INTR_LROL ? RT_LROL : RT_LROR);
        return FinishLongResult(kGroupR4);
    case INTR_NOP: return EmitOp(MN_NOP);
    case INTR_TESTBIT: return TestBit();
    case INTR_CHKFLOAT:
        MarkFloatUsed();
        CallRuntimeRoutine(RT_CHKFLOAT);
        return StoreAccPart(Part::Only);
    case INTR_SLEEPX: return EmitOp(MN_SYNC);
    case INTR_PUSH: return PushPop(MN_PUSH);
    case INTR_POP: return PushPop(MN_POP);
    case INTR_COPY_I2X:
    case INTR_COPY_S2X:
    case INTR_COPY_X2I:
    case INTR_COPY_X2S:
    case INTR_COPY_I2S:
    case INTR_COPY_S2I: return CopyBlock();
    default: return ReportAsmGenError();
    }
}

void GenCopyFirstXdataAddress() { XdataAddressArgument(Argument()); }

void GenBlockFirstPointer() {
    FirstPointerPopped = false;
    PointerArgument(Argument());
    for (uint8_t reg : {PtrTagReg(), uint8_t{OK_R0 + 2}, PtrLowReg()})
        EmitOp(MN_PUSH, static_cast<uint8_t>(OK_AR0 + (reg - OK_R0)));
}

void GenParm2() {
    const Triple *v = Argument();
    PopFirstPointerAbove(v);
    switch (Gen().current.value) {
    case INTR_MEMCPY:
    case INTR_MEMMOVE:
    case INTR_MEMCMP:
    case INTR_STRCMP:
    case INTR_STRCPY:
    case 26:
    case 27:
    case 28: return PointerArgument(v);
    case 1:
    case INTR_COPY_I2X:
    case INTR_COPY_S2X:
    case INTR_COPY_S2I: return;
    case INTR_MEMSET:
    case INTR_MEMCHR:
        if (!IsColumn(v, {TC_CHAR, TC_UCHAR})) return ReportAsmGenError();
        return ByteArgument(v, OK_R0 + kBlockByteRegister);
    case INTR_CROL:
    case INTR_IROL:
    case INTR_LROL:
    case INTR_CROR:
    case INTR_IROR:
    case INTR_LROR:
        if (!IsLeaf(v) && !IsColumn(v, {TC_CHAR, TC_UCHAR})) return ReportAsmGenError();
        return ByteArgument(v, OK_R0);
    case INTR_COPY_X2I:
    case INTR_COPY_X2S: return XdataAddressArgument(v);
    case INTR_COPY_I2S:
        if (!IsColumn(v, {TC_OFFS1})) return ReportAsmGenError();
        return ByteArgument(v, OK_R0);
    case kParmStackedBlock:
        if (IsStacked(v)) Pops({OK_R0 + 3, OK_R0 + 2, OK_R0 + 1, OK_R0});
        return;
    case kParmPointerToR6R7:
        if (!IsColumn(v, {TC_PTR})) return ReportAsmGenError();
        if (IsStacked(v)) return Pops({OK_R0 + 6, OK_R0 + 7, OK_B});
        GenerateInPlace(v);
        EmitOp(MN_MOV, OK_R0 + 6, PtrLowReg());
        EmitOp(MN_MOV, OK_R0 + 7, OK_R0 + 2);
        return EmitOp(MN_MOV, OK_B, PtrTagReg());
    default: return ReportAsmGenError();
    }
}

void GenParm3() {
    const Triple *v = Argument();
    PopFirstPointerAbove(v);
    switch (Gen().current.value) {
    case INTR_MEMCPY:
    case INTR_MEMSET:
    case INTR_MEMMOVE:
    case INTR_MEMCMP:
    case INTR_MEMCHR:
    case 27:
        if (!IsColumn(v, {TC_INT, TC_UINT, TC_OFFS2})) return ReportAsmGenError();
        if (IsStacked(v)) return Pops({OK_R0 + 7, OK_R0 + 6});
        return MoveToPair(v, LOC_R6R7);
    case 1: return;
    case INTR_COPY_I2X:
    case INTR_COPY_S2X:
    case INTR_COPY_X2I:
    case INTR_COPY_X2S:
    case INTR_COPY_I2S:
    case INTR_COPY_S2I:
        if (!IsColumn(v, {TC_CHAR, TC_UCHAR})) return ReportAsmGenError();
        if (IsStacked(v)) return Pops({OK_ACC});
        return MoveTo(OK_A, LoadByte, v);
    case kParmPointerToR6R7: return PointerArgument(v);
    case 28:
        if (!IsColumn(v, {TC_CHAR, TC_UCHAR, TC_OFFS1})) return ReportAsmGenError();
        return ByteArgument(v, OK_R0 + 7);
    default: return ReportAsmGenError();
    }
}
