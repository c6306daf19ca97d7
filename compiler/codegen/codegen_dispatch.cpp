#include "codegen/codegen_dispatch.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "codegen/asm_gen.h"
#include "codegen/gen_251.h"
#include "codegen/gen_generic_stores.h"
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

using Columns = std::initializer_list<uint8_t>;

constexpr Columns kAll = {TC_VOID,  TC_BIT,   TC_CHAR, TC_UCHAR, TC_INT,   TC_UINT, TC_LONG,
                          TC_ULONG, TC_FLOAT, TC_PTR,  TC_OFFS,  TC_OFFS1, TC_OFFS2}; // all but STRU
constexpr Columns kEvery = {TC_VOID,  TC_BIT,   TC_CHAR, TC_UCHAR, TC_INT,  TC_UINT,  TC_LONG,
                            TC_ULONG, TC_FLOAT, TC_PTR,  TC_OFFS,  TC_STRU, TC_OFFS1, TC_OFFS2};
constexpr Columns kBytes = {TC_CHAR, TC_UCHAR, TC_OFFS1};
constexpr Columns kWords = {TC_INT, TC_UINT, TC_OFFS2};
constexpr Columns kInts = {TC_INT, TC_UINT};
constexpr Columns kLongs = {TC_LONG, TC_ULONG};
constexpr Columns kChars = {TC_CHAR, TC_UCHAR};

constexpr uint8_t kReloadedMark = 0x20; // flags4: the operand was taken back from the stack

void Set(CodegenTable &t, uint8_t op, Columns columns, CodegenHandler h) {
    for (uint8_t c : columns) t.handlers[op * TC_COUNT + c] = h;
}

void SetCast(CodegenTable &t, Columns to, Columns from, CodegenHandler h) {
    for (uint8_t a : to)
        for (uint8_t b : from) t.casts[a * TC_COUNT + b] = h;
}

void FillDefault(CodegenTable &t) {
    for (CodegenHandler &h : t.handlers) h = DefaultCodegenHandler;
    for (CodegenHandler &h : t.casts) h = DefaultCodegenHandler;
}

CodegenTable BuildTable51() {
    CodegenTable t;
    FillDefault(t);
    Set(t, TO_RDBIT, {TC_BIT}, GenBitLoad);
    Set(t, TO_RDSFR, kBytes, GenLoadByte);
    Set(t, TO_RDSFR, kInts, GenLoadWord);
    Set(t, TO_LOAD, kBytes, GenLoadByte);
    Set(t, TO_LOAD, kWords, GenLoadWord);
    Set(t, TO_LOAD, kLongs, GenLoadLong);
    Set(t, TO_LOAD, {TC_FLOAT}, GenLoadFloat);
    Set(t, TO_LOAD, {TC_PTR}, GenLoadPtr);
    Set(t, TO_LOAD, {TC_OFFS}, GenOffsLoad);
    Set(t, TO_WRBIT, {TC_BIT}, GenBitAssign);
    Set(t, TO_WRSFR, kChars, GenStoreByte);
    Set(t, TO_WRSFR, kInts, GenIntAssign);
    Set(t, TO_STORE, kBytes, GenStoreByte);
    Set(t, TO_STORE, kWords, GenStoreWord);
    Set(t, TO_STORE, kLongs, GenStoreLong);
    Set(t, TO_STORE, {TC_FLOAT}, GenStoreFloat);
    Set(t, TO_STORE, {TC_PTR}, GenStorePtr);
    Set(t, TO_VALUE, {TC_BIT}, GenBitLoad);
    Set(t, TO_VALUE, kBytes, GenCharCopy);
    Set(t, TO_VALUE, kWords, GenIntCopy);
    Set(t, TO_VALUE, kLongs, GenLongCopy);
    Set(t, TO_VALUE, {TC_FLOAT}, GenFloatCopy);
    Set(t, TO_VALUE, {TC_PTR}, GenPtrMove);
    Set(t, TO_VALUE, {TC_OFFS}, GenOffsCopy);
    const Columns calls = {TC_VOID, TC_BIT,   TC_CHAR, TC_UCHAR, TC_INT,  TC_UINT,
                           TC_LONG, TC_ULONG, TC_PTR,  TC_OFFS1, TC_OFFS2};
    Set(t, TO_CALL, calls, GenCall);
    Set(t, TO_CALL, {TC_FLOAT}, GenCallFloat);
    Set(t, TO_ICALL, calls, GenICall);
    Set(t, TO_ICALL, {TC_FLOAT}, GenICallFloat);
    Set(t, TO_ADD, kBytes, GenCharAdd);
    Set(t, TO_ADD, kInts, GenIntAdd);
    Set(t, TO_ADD, kLongs, GenLongAdd);
    Set(t, TO_ADD, {TC_FLOAT}, GenFloatAdd);
    Set(t, TO_ADD, {TC_PTR}, GenAddPtr);
    Set(t, TO_ADD, {TC_OFFS}, GenAddOffset);
    Set(t, TO_ADD, {TC_OFFS2}, GenAddOffs2);
    Set(t, TO_SUB, kBytes, GenCharSub);
    Set(t, TO_SUB, kInts, GenIntSub);
    Set(t, TO_SUB, kLongs, GenLongSub);
    Set(t, TO_SUB, {TC_FLOAT}, GenFloatSub);
    Set(t, TO_SUB, {TC_PTR}, GenPtrSub);
    Set(t, TO_SUB, {TC_OFFS2}, GenSubOffs2);
    Set(t, TO_MOD, {TC_CHAR}, GenCharModSigned);
    Set(t, TO_MOD, {TC_UCHAR, TC_OFFS1}, GenCharModUnsigned);
    Set(t, TO_MOD, {TC_INT}, GenIntDivSigned);
    Set(t, TO_MOD, {TC_UINT}, GenIntDivUnsigned);
    Set(t, TO_MOD, {TC_LONG}, GenLongModSigned);
    Set(t, TO_MOD, {TC_ULONG}, GenLongModUnsigned);
    Set(t, TO_MOD, {TC_OFFS}, GenIndexAddress);
    Set(t, TO_MUL, kBytes, GenMulByte);
    Set(t, TO_MUL, kWords, GenMulWord);
    Set(t, TO_MUL, kLongs, GenLongMul);
    Set(t, TO_MUL, {TC_FLOAT}, GenFloatMul);
    Set(t, TO_MUL, {TC_OFFS}, GenScaleOffset);
    Set(t, TO_DIV, {TC_CHAR}, GenCharDivSigned);
    Set(t, TO_DIV, {TC_UCHAR, TC_OFFS1}, GenCharDivUnsigned);
    Set(t, TO_DIV, {TC_INT}, GenIntDivSigned);
    Set(t, TO_DIV, {TC_UINT}, GenIntDivUnsigned);
    Set(t, TO_DIV, {TC_LONG}, GenLongDivSigned);
    Set(t, TO_DIV, {TC_ULONG}, GenLongDivUnsigned);
    Set(t, TO_DIV, {TC_FLOAT}, GenFloatDiv);
    Set(t, TO_SHR, {TC_CHAR}, GenCharShrSigned);
    Set(t, TO_SHR, {TC_UCHAR}, GenCharShrUnsigned);
    Set(t, TO_SHR, {TC_INT}, GenIntShrSigned);
    Set(t, TO_SHR, {TC_UINT}, GenIntShrUnsigned);
    Set(t, TO_SHR, {TC_LONG}, GenLongShrSigned);
    Set(t, TO_SHR, {TC_ULONG}, GenLongShrUnsigned);
    Set(t, TO_SHL, kChars, GenCharShl);
    Set(t, TO_SHL, kInts, GenIntShl);
    Set(t, TO_SHL, kLongs, GenLongShl);
    Set(t, TO_AND, {TC_BIT}, GenBitAnd);
    Set(t, TO_AND, kBytes, GenCharAnd);
    Set(t, TO_AND, kWords, GenIntAnd);
    Set(t, TO_AND, kLongs, GenLongAnd);
    Set(t, TO_OR, {TC_BIT}, GenBitOr);
    Set(t, TO_OR, kBytes, GenCharOr);
    Set(t, TO_OR, kWords, GenIntOr);
    Set(t, TO_OR, kLongs, GenLongOr);
    Set(t, TO_XOR, {TC_BIT}, GenBitExor);
    Set(t, TO_XOR, kBytes, GenCharXor);
    Set(t, TO_XOR, kWords, GenIntExor);
    Set(t, TO_XOR, kLongs, GenLongXor);
    Set(t, TO_NEG, kBytes, GenCharNeg);
    Set(t, TO_NEG, kWords, GenIntNeg);
    Set(t, TO_NEG, kLongs, GenLongNeg);
    Set(t, TO_NEG, {TC_FLOAT}, GenFloatNeg);
    Set(t, TO_CPL, {TC_BIT}, GenBitNot);
    Set(t, TO_CPL, kBytes, GenCharCpl);
    Set(t, TO_CPL, kWords, GenIntCpl);
    Set(t, TO_CPL, kLongs, GenLongCpl);
    Set(t, TO_SWITCH, kAll, GenSwitch);
    Set(t, TO_CMP, {TC_BIT}, GenBitCompare);
    Set(t, TO_CMP, {TC_CHAR}, GenCharCompareSigned);
    Set(t, TO_CMP, {TC_UCHAR, TC_OFFS1}, GenCharCompareUnsigned);
    Set(t, TO_CMP, {TC_INT}, GenIntCompareSigned);
    Set(t, TO_CMP, {TC_UINT, TC_OFFS2}, GenIntCompareUnsigned);
    Set(t, TO_CMP, {TC_LONG}, GenLongCompareSigned);
    Set(t, TO_CMP, {TC_ULONG}, GenLongCompareUnsigned);
    Set(t, TO_CMP, {TC_FLOAT}, GenFloatCompare);
    Set(t, TO_CMP, {TC_PTR}, GenComparePtr);
    Set(t, TO_GOTO, kAll, GenJump);
    Set(t, TO_JEQ, kAll, GenJumpEq);
    Set(t, TO_JNE, kAll, GenJumpNe);
    for (uint8_t op : {TO_JLE, TO_JGE, TO_JGT, TO_JLT}) Set(t, op, kAll, GenJumpCond);
    Set(t, TO_LABEL, kAll, GenLabel);
    Set(t, TO_ULABEL, kAll, GenNamedLabel);
    Set(t, TO_CASE, kAll, GenNothing);
    Set(t, TO_BLOCK, kAll, GenBlock);
    Set(t, TO_LINE, kAll, GenLine);
    Set(t, TO_FENTRY, kAll, GenFunctionEntry);
    Set(t, TO_FEXIT, kAll, GenFunctionExit);
    Set(t, TO_RETV, {TC_VOID}, GenReturnVoid);
    Set(t, TO_RETV, {TC_BIT}, GenReturnBit);
    Set(t, TO_RETV, kBytes, GenReturnChar);
    Set(t, TO_RETV, kWords, GenReturnInt);
    Set(t, TO_RETV, kLongs, GenReturnLong);
    Set(t, TO_RETV, {TC_FLOAT}, GenReturnFloat);
    Set(t, TO_RETV, {TC_PTR}, GenReturnPtr);
    Set(t, TO_ADDTO, kBytes, GenAddToByte);
    Set(t, TO_ADDTO, kWords, GenAddToWord);
    Set(t, TO_ADDTO, {TC_PTR}, GenAddToPtr);
    Set(t, TO_INTRINSIC, kAll, GenIntrinsic);
    Set(t, TO_PARM1, kEvery, GenArgToParam);
    Set(t, TO_PARM2, kEvery, GenParm2);
    Set(t, TO_PARM3, kEvery, GenParm3);
    Set(t, TO_REGPARM,
        {TC_BIT, TC_CHAR, TC_UCHAR, TC_INT, TC_UINT, TC_LONG, TC_ULONG, TC_FLOAT, TC_PTR, TC_OFFS1, TC_OFFS2},
        GenRegBind);
    Set(t, TO_FRAME, {TC_VOID, TC_OFFS}, GenFrameAdjust);
    Set(t, TO_FRAMEADDR, {TC_PTR}, GenFramePtr);
    Set(t, TO_FRAMEADDR, {TC_OFFS}, GenFrameAddress);
    Set(t, TO_REGVAR, kEvery, GenRegNote);
    Set(t, TO_ASM, kEvery, GenInlineAsm);

    // Conversions: to x from.
    SetCast(t, kChars, {TC_BIT}, GenBitToChar);
    SetCast(t, kInts, {TC_BIT}, GenBitToInt);
    SetCast(t, kLongs, {TC_BIT}, GenBitToLong);
    SetCast(t, {TC_FLOAT}, {TC_BIT}, GenBitToFloat);
    SetCast(t, {TC_BIT}, kChars, GenCharToBit);
    SetCast(t, kBytes, kBytes, GenByteMove);
    SetCast(t, kWords, {TC_CHAR}, GenCharToInt);
    SetCast(t, kLongs, {TC_CHAR}, GenCharToLong);
    SetCast(t, {TC_FLOAT}, {TC_CHAR}, GenCharToFloat);
    SetCast(t, {TC_PTR}, kChars, GenCharToPtr);
    SetCast(t, {TC_OFFS}, kBytes, GenCharToOffs);
    SetCast(t, kWords, {TC_UCHAR, TC_OFFS1}, GenUcharToInt);
    SetCast(t, kLongs, {TC_UCHAR, TC_OFFS1}, GenUcharToLong);
    SetCast(t, {TC_FLOAT}, {TC_UCHAR}, GenUcharToFloat);
    SetCast(t, {TC_PTR}, {TC_OFFS1}, GenOffs1ToPtr);
    SetCast(t, {TC_BIT}, kInts, GenIntToBit);
    SetCast(t, kBytes, kInts, GenWordToByte);
    SetCast(t, {TC_OFFS1}, {TC_OFFS2}, GenWordToByte);
    SetCast(t, kWords, kWords, GenWordMove);
    SetCast(t, {TC_PTR}, kInts, GenIntToPtr);
    SetCast(t, {TC_OFFS}, kWords, GenIntToOffs);
    SetCast(t, kLongs, {TC_INT}, GenIntToLong);
    SetCast(t, kLongs, {TC_UINT, TC_OFFS2}, GenUintToLong);
    SetCast(t, {TC_FLOAT}, {TC_INT}, GenIntToFloat);
    SetCast(t, {TC_FLOAT}, {TC_UINT}, GenUintToFloat);
    SetCast(t, {TC_BIT}, {TC_LONG, TC_ULONG, TC_FLOAT}, GenLongToBit);
    SetCast(t, kBytes, kLongs, GenLongToByte);
    SetCast(t, kWords, kLongs, GenLongToWord);
    SetCast(t, kLongs, kLongs, GenLongMove);
    SetCast(t, {TC_PTR}, kLongs, GenLongToPtr);
    SetCast(t, {TC_OFFS}, kLongs, GenLongToOffs);
    SetCast(t, {TC_FLOAT}, {TC_LONG}, GenLongToFloat);
    SetCast(t, {TC_FLOAT}, {TC_ULONG}, GenUlongToFloat);
    SetCast(t, kChars, {TC_FLOAT}, GenFloatToChar);
    SetCast(t, kInts, {TC_FLOAT}, GenFloatToInt);
    SetCast(t, kLongs, {TC_FLOAT}, GenFloatToLong);
    SetCast(t, kBytes, {TC_PTR}, GenPtrToByte);
    SetCast(t, kWords, {TC_PTR}, GenPtrToWord);
    SetCast(t, kLongs, {TC_PTR}, GenPtrToLong);
    SetCast(t, {TC_OFFS}, {TC_PTR}, GenPtrToOffs);
    SetCast(t, kBytes, {TC_OFFS}, GenOffsToByte);
    SetCast(t, kWords, {TC_OFFS}, GenOffsToWord);
    SetCast(t, kLongs, {TC_OFFS}, GenOffsToLong);
    SetCast(t, {TC_PTR}, {TC_OFFS}, GenOffsToPtr);
    SetCast(t, kChars, {TC_OFFS2}, GenOffs2ToByte);
    SetCast(t, {TC_PTR}, {TC_OFFS2}, GenOffs2ToPtr);
    return t;
}

CodegenTable BuildTableMx() {
    CodegenTable t = BuildTable51();
    Set(t, TO_RDSFR, kInts, GenLoadWordMx);
    Set(t, TO_LOAD, kWords, GenLoadWordMx);
    Set(t, TO_LOAD, kLongs, GenLoadLongMx);
    Set(t, TO_LOAD, {TC_PTR}, GenLoadPtrMx);
    Set(t, TO_STORE, kWords, GenStoreWordMx);
    Set(t, TO_STORE, kLongs, GenStoreLongMx);
    Set(t, TO_STORE, {TC_FLOAT}, GenStoreFloatMx);
    Set(t, TO_ADD, {TC_PTR}, GenAddPtrMx);
    Set(t, TO_ADD, {TC_OFFS}, GenAddOffsetMx);
    Set(t, TO_CMP, {TC_INT}, GenCmpIntMx);
    Set(t, TO_CMP, {TC_UINT}, GenCmpUintMx);
    Set(t, TO_ADDTO, kWords, GenAddToWordMx);
    return t;
}

CodegenTable BuildTable251() {
    CodegenTable t = BuildTable51();
    Set(t, TO_LOAD, kWords, GenLoadWord251);
    Set(t, TO_LOAD, kLongs, GenLoadLong251);
    Set(t, TO_LOAD, {TC_FLOAT}, GenLoadFloat251);
    Set(t, TO_LOAD, {TC_PTR}, GenLoadPtr251);
    Set(t, TO_STORE, kWords, GenStoreWord251);
    Set(t, TO_STORE, kLongs, GenStoreLong251);
    Set(t, TO_STORE, {TC_FLOAT}, GenStoreFloat251);
    Set(t, TO_STORE, {TC_PTR}, GenStorePtr251);
    Set(t, TO_VALUE, kWords, GenValueWord251);
    Set(t, TO_VALUE, kLongs, GenValueLong251);
    Set(t, TO_VALUE, {TC_FLOAT}, GenValueFloat251);
    Set(t, TO_VALUE, {TC_PTR}, GenValuePtr251);
    Set(t, TO_ADD, kInts, GenAddWord251);
    Set(t, TO_ADD, kLongs, GenAddLong251);
    Set(t, TO_ADD, {TC_PTR}, GenAddPtr251);
    Set(t, TO_ADD, {TC_OFFS}, GenAddOffset251);
    Set(t, TO_ADD, {TC_OFFS2}, GenAddOffs2_251);
    Set(t, TO_SUB, kInts, GenSubWord251);
    Set(t, TO_SUB, kLongs, GenSubLong251);
    Set(t, TO_SUB, {TC_PTR}, GenSubPtr251);
    Set(t, TO_SUB, {TC_OFFS2}, GenSubOffs2_251);
    Set(t, TO_MOD, {TC_UINT}, GenDivWord251);
    Set(t, TO_DIV, {TC_UINT}, GenDivWord251);
    Set(t, TO_MUL, kWords, GenMulWord251);
    Set(t, TO_SHR, {TC_INT}, GenShrInt251);
    Set(t, TO_SHR, {TC_UINT}, GenShrUint251);
    Set(t, TO_SHL, kInts, GenShlWord251);
    Set(t, TO_AND, kWords, GenAndWord251);
    Set(t, TO_AND, kLongs, GenAndLong251);
    Set(t, TO_OR, kWords, GenOrWord251);
    Set(t, TO_OR, kLongs, GenOrLong251);
    Set(t, TO_XOR, kWords, GenXorWord251);
    Set(t, TO_XOR, kLongs, GenXorLong251);
    Set(t, TO_NEG, kWords, GenNegWord251);
    Set(t, TO_CPL, kWords, GenCplWord251);
    Set(t, TO_CMP, {TC_INT}, GenCmpWord251);
    Set(t, TO_CMP, {TC_UINT, TC_OFFS2}, GenCmpUword251);
    Set(t, TO_CMP, {TC_LONG}, GenCmpLong251);
    Set(t, TO_CMP, {TC_ULONG}, GenCmpUlong251);
    Set(t, TO_RETV, kWords, GenRetWord251);
    Set(t, TO_ADDTO, kWords, GenAddToWord251);
    Set(t, TO_ADDTO, {TC_PTR}, GenAddToPtr251);
    Set(t, TO_REGPARM,
        {TC_BIT, TC_CHAR, TC_UCHAR, TC_INT, TC_UINT, TC_LONG, TC_ULONG, TC_FLOAT, TC_PTR, TC_OFFS1, TC_OFFS2},
        GenRegParm251);
    SetCast(t, kChars, {TC_OFFS2}, GenWordToByte);
    SetCast(t, kWords, {TC_CHAR}, GenCharToWord251);
    SetCast(t, kInts, kLongs, GenLongToWord251);
    SetCast(t, kWords, {TC_PTR}, GenPtrToWord251);
    SetCast(t, kLongs, {TC_BIT}, GenBitToLong251);
    SetCast(t, kLongs, {TC_CHAR}, GenCharToLong251);
    SetCast(t, kLongs, {TC_INT}, GenWordToLong251);
    // Cells that table 1 leaves empty where table 3 has a handler.
    Set(t, TO_RDSFR, {TC_OFFS1}, DefaultCodegenHandler);
    SetCast(t, kChars, kChars, DefaultCodegenHandler);
    SetCast(t, kInts, kInts, DefaultCodegenHandler);
    SetCast(t, kLongs, {TC_LONG, TC_ULONG, TC_OFFS}, DefaultCodegenHandler);
    SetCast(t, {TC_OFFS}, {TC_CHAR, TC_UCHAR, TC_INT, TC_UINT, TC_LONG, TC_ULONG, TC_PTR}, DefaultCodegenHandler);
    SetCast(t, {TC_OFFS1, TC_OFFS2}, kLongs, DefaultCodegenHandler);
    return t;
}

// Calls one cell of a table (a conversion cell when cast), telling the observer first. In the
// 80C251 table a cell it leaves empty where the plain table has a handler (a conversion between
// columns of one width, which the 80C251 forms need none for) runs the plain table's handler. An
// 80C251 triple that an operand left its code to (an address step, a long constant) takes it over
// in its own form or has it made first (GenPlainCell); a cell that holds the plain handler has it
// made before it runs.
void CallCell(const CodegenTable &table, bool cast, unsigned index) {
    const CodegenTable *in = &table;
    if (in == &CodegenTable251() && (cast ? in->casts : in->handlers)[index] == DefaultCodegenHandler)
        in = &CodegenTable51();
    if (ObserveDispatch) ObserveDispatch(*in, cast, static_cast<uint16_t>(index));
    const CodegenHandler handler = (cast ? in->casts : in->handlers)[index];
    const bool deferred = in == &CodegenTable251() && HasDeferredOperand251();
    if (deferred && handler == (cast ? CodegenTable51().casts : CodegenTable51().handlers)[index])
        MakeDeferredOperand251();
    handler();
    if (deferred && HasDeferredOperand251()) ReportAsmGenError(); // neither taken nor made
}

const Triple *const *LiveOps = nullptr; // the function being generated, for the reloads
uint16_t LiveOpCount = 0;

void EmitPop(uint8_t kind) { EmitOp(MN_POP, kind); }
void EmitPush(uint8_t kind) { EmitOp(MN_PUSH, kind); }

// The registers of a register code, in the order they are popped (the reverse of the pushes).
int PopOrder(uint8_t r, uint8_t space, uint8_t out[4]) {
    if (r >= 1 && r <= 7) {
        out[0] = OperandCodeMap[r];
        return 1;
    }
    switch (r) {
    case LOC_CARRY: out[0] = OK_PSW; return 1;
    case kCodeFirstByteR3:
        out[0] = OK_R0 + (TargetCore().PointerInR1WR2() ? 3 : 1);
        out[1] = OK_R0 + 2;
        out[2] = OK_R0 + (TargetCore().PointerInR1WR2() ? 1 : 3);
        return 3;
    case LOC_R0_DPTR:
        if (!IsDptrSpace(space)) {
            out[0] = OK_R0;
            return 1;
        }
        [[fallthrough]];
    case LOC_DPTR:
    case LOC_LAST_REGISTER:
        out[0] = OK_DPL;
        out[1] = OK_DPH;
        return 2;
    case LOC_R0: out[0] = OK_R0; return 1;
    case LOC_R2R3:
    case LOC_R4R5:
    case LOC_R6R7:
        out[0] = OperandCodeMap[r + 1];
        out[1] = OperandCodeMap[r];
        return 2;
    case LOC_R4TO7:
    case LOC_R0TO3:
        for (int k = 0; k < 4; ++k) out[k] = OperandCodeMap[r + 3 - k];
        return 4;
    default: return 0;
    }
}

// A popped value that is still needed goes back on the stack from the registers it came into.
void PushBack(const Triple &t, uint8_t code) {
    uint8_t regs[4];
    const int n = PopOrder(code, t.space, regs);
    for (int k = n - 1; k >= 0; --k) EmitPush(regs[k]);
}

// Pops a pushed value into its registers (`src`'s, when given) for a use after which `remaining`
// uses are left: then it goes back on the stack at once.
void ReloadOne(Triple *t, uint16_t remaining, const Triple *src) {
    const uint8_t r = RegCode(src ? *src : *t);
    if (t->flags4 & kReloadedMark) return;
    if (StackingMode(*t) == kStackPushedBit && t->column == TC_BIT) {
        if (remaining == 0) t->flags4 |= kReloadedMark;
        return EmitPop(OK_B);
    }
    if (StackingMode(*t) != kStackPushed) return;
    if (remaining == 0) {
        t->flags4 |= kReloadedMark;
        if (t->op == TO_VALUE && IsOperation(t->right)) t->right->flags4 |= kReloadedMark;
    } else if (t == Gen().lastGenerated) {
        return; // still in its registers
    }
    uint8_t regs[4];
    const int n = PopOrder(r, t->space, regs);
    if (n == 0) return ReportAsmGenError();
    if (r == LOC_DPTR && t->column == TC_OFFS && Opt.contiguousRom) {
        const uint8_t space = SpaceOf(*t);
        if (space == MS_XDATA || space == MS_CODE) {
            EmitOp(MN_MOV, OK_DPX);
            SetRuntimeOperand(space == MS_XDATA ? RT_XDATASEG : RT_CODESEG);
        }
    }
    for (int k = 0; k < n; ++k) EmitPop(regs[k]);
    t->ptrOffset = 0; // an address comes back as it was made
    if (remaining) PushBack(*t, r);
}

// The byte k of the current value for the result moves: its own register, or what its operand
// holds when the value stays there.
void LoadResultPart(const Triple &t, uint8_t code, int k, int width) {
    if (IsHeldByOperand(code)) {
        const Triple *v = t.left;
        if (width == 1) return LoadByte(v);
        if (width == 2) return k == 0 ? LoadHighByte(v) : LoadLowByte(v);
        return LoadLongByte(v, k);
    }
    SetOperandCode(static_cast<uint8_t>(code + k));
}

void PushResult(const Triple &t, uint8_t code) {
    const uint8_t mode = StackingMode(t);
    if (code >= 1 && code <= 7) return EmitPush(OperandCodeMap[code]);
    switch (code) {
    case LOC_CARRY: return EmitPush(OK_PSW);
    case kCodeHeldByOperand:
        if (t.column == TC_BIT) EmitPush(OK_PSW);
        return;
    case kCodeNoValue: return;
    default: break;
    }
    uint8_t regs[4];
    const int n = PopOrder(code, t.space, regs);
    if (n == 0) return ReportAsmGenError();
    const bool lowFirst = mode == 3 && n == 2;
    for (int k = 0; k < n; ++k) EmitPush(regs[lowFirst ? k : n - 1 - k]);
}

// A conditional's value, made by its first arm and joined by the other: when it is pushed, it
// goes on the stack behind the join label, where every way meets.
bool IsJoinValue(const Triple &t) { return t.op == TO_VALUE && IsOperation(t.right); }

// True when `o` is the value of one arm of a conditional expression, its last user the VALUE that
// joins the arms, and an unconditional jump (the end of o's arm) stands between o and `at`: `at`
// then lies in another arm, where o was never made.
bool IsOtherArmValue(const Triple *o, const Triple *at, uint16_t lastJumpBeforeAt) {
    return o->lastUser->op == TO_VALUE && o->lastUser->right == o && lastJumpBeforeAt > o->index &&
           lastJumpBeforeAt < at->index;
}

// Whether `user` is an operand of `at` read through its pointer register where `at` uses it: its
// address is still needed at `at`, whose pops come before that read.
bool IsReadInPlaceBy(const Triple *user, const Triple *at) {
    return (at->left == user || at->right == user) && IsThroughPointer(user);
}

// True when no value made before `at` and still needed there (other than `except`, which is on
// the stack) holds a register of `code`. A spilled address that is made again where it is used
// holds no register until then.
bool GroupFreeAt(const Triple *at, uint8_t code, const Triple *except) {
    const RegMask wanted = LocationMask(code);
    uint16_t lastJump = 0;
    for (uint16_t i = 0; i < LiveOpCount && LiveOps[i]->index < at->index; ++i)
        if (LiveOps[i]->op == TO_GOTO) lastJump = LiveOps[i]->index;
    for (uint16_t i = 0; i < LiveOpCount; ++i) {
        const Triple *o = LiveOps[i];
        if (o == except || o->kind != kTripleKindOp || o->index >= at->index || !o->lastUser ||
            (o->lastUser->index < at->index && !IsReadInPlaceBy(o->lastUser, at)) || IsOtherArmValue(o, at, lastJump))
            continue;
        if (StackingMode(*o) != kStackNone && !(o->flags4 & kReloadedMark)) continue; // on the stack
        if (o->mark == kMarkSpilled && IsMadeAgainWhereUsed(*o)) continue;
        if (LocationMask(RegCode(*o)) & wanted) return false;
    }
    return true;
}

// The first register group of the pushed value's width that no value still needed at `at` holds
// and `taken` does not name; 0 when every one is held (the register rounds spill a value until
// one is free, so that is an internal error).
uint8_t FreeReloadGroup(const Triple *at, const Triple *pushed, RegMask taken) {
    for (const uint8_t c : ReloadGroups(RegCode(*pushed)))
        if (!(LocationMask(c) & taken) && GroupFreeAt(at, c, pushed)) return c;
    ReportAsmGenError();
    return 0;
}

// An operand pushed when it was made comes back, at each use, into a group of its width that no
// value still needed holds: its own registers may have been given to a later value.
void ReloadIntoFreeRegisters(const Triple *t, Triple *o) {
    if (!IsOperation(o) || StackingMode(*o) != kStackPushed || (o->flags4 & kReloadedMark)) return;
    const uint8_t code = RegCode(*o);
    if (ReloadGroups(code).empty() || GroupFreeAt(t, code, o)) return;
    if (const uint8_t alt = FreeReloadGroup(t, o, 0)) o->loc2 = alt;
}

// A generic-pointer value stored through a generic pointer stays on the stack for the routine;
// a pushed generic pointer whose user's other operand is an object's address in the same R1..R3
// comes back there, and the address is read as its immediates instead (LoadPtrByte).
void KeepPointerOperands(const Triple *t) {
    const bool throughGeneric =
        IsOperation(t->left) && !IsRegisterVariable(t->left) &&
        (t->left->column == TC_PTR || (t->left->column == TC_OFFS && SpaceOf(*t) == MS_GENERIC));
    if (t->op == TO_STORE && t->column == TC_PTR && throughGeneric && IsValueLeftOnStack(t->right) &&
        t->right->uses == 0) {
        t->right->flags4 |= kReloadedMark;
        return;
    }
    Triple *l = t->left, *r = t->right;
    if (!IsOperation(l) || !IsOperation(r) || l == r || RegCode(*l) != kCodeFirstByteR3 ||
        RegCode(*r) != kCodeFirstByteR3)
        return;
    Triple *stacked = StackingMode(*l) == kStackPushed ? l : StackingMode(*r) == kStackPushed ? r : nullptr;
    if (!stacked || (stacked->flags4 & kReloadedMark)) return;
    Triple *other = stacked == l ? r : l;
    if (other->op == TO_VALUE && IsLeaf(other->left)) other->mark = kMarkSpilled;
}

// Where a value lying above a pushed operand waits while the operand comes off the stack: a
// register group of its width that no value needed at `at` holds and `taken` does not name (added
// to `taken`), its own registers among them (a generic pointer's R1..R3, an address's DPTR, which
// have no other group of their width); else one byte each in B, A, DPL and DPH, which the pops in
// between leave alone, and in the single registers R0..R7 that no value needed at `at` holds (two
// words above one operand, while the operand's reload takes a register of the only free pair).
// The registers in pop order and their count; 0 when there is no room.
int SetAsideRegisters(const Triple *at, const Triple *above, RegMask &taken, uint8_t regs[4]) {
    const uint8_t own = RegCode(*above);
    auto fits = [&](uint8_t c) { return !(LocationMask(c) & taken) && GroupFreeAt(at, c, above); };
    for (const uint8_t c : ReloadGroups(own))
        if (fits(c)) {
            taken |= LocationMask(c);
            return PopOrder(c, above->space, regs);
        }
    const int n = PopOrder(own, above->space, regs);
    if (n > 0 && LocationMask(own) && fits(own)) {
        taken |= LocationMask(own);
        return n;
    }
    if (n == 0) return 0;
    struct Place {
        uint8_t kind;
        RegMask mask;
        uint8_t holder; // the location code whose values would hold it (0: none ever does)
    };
    static constexpr Place kPlaces[] = {{OK_B, kRegB, 0},
                                        {OK_ACC, kRegA, 0},
                                        {OK_DPL, kRegDPL, LOC_DPTR},
                                        {OK_DPH, kRegDPH, LOC_DPTR},
                                        {OK_R0, RegR(0), LOC_R0},
                                        {OK_R0 + 1, RegR(1), REG_R1},
                                        {OK_R0 + 2, RegR(2), REG_R2},
                                        {OK_R0 + 3, RegR(3), REG_R3},
                                        {OK_R0 + 4, RegR(4), REG_R4},
                                        {OK_R0 + 5, RegR(5), REG_R5},
                                        {OK_R0 + 6, RegR(6), REG_R6},
                                        {OK_R0 + 7, RegR(7), REG_R7}};
    RegMask chosen = 0;
    int k = 0;
    for (const Place &p : kPlaces) {
        if (k == n) break;
        if ((taken & p.mask) || (p.holder && !GroupFreeAt(at, p.holder, above))) continue;
        chosen |= p.mask;
        regs[k++] = p.kind;
    }
    if (k < n) return 0;
    taken |= chosen;
    return n;
}

void MoveResult(const Triple &t, uint8_t from, uint8_t to) {
    int width = 0;
    if (to >= 1 && to <= 7) width = 1;
    if (to == LOC_DPTR || to == LOC_R2R3 || to == LOC_R4R5 || to == LOC_R6R7) width = 2;
    if (to == LOC_R4TO7 || to == LOC_R0TO3) width = 4;
    // A generic pointer (a register variable's read wanted where a conversion takes it).
    if (to == LOC_R1R2R3 && t.column == TC_PTR) width = 3;
    // A byte given a register pair lives in the pair's first register.
    if (width == 2 && to != LOC_DPTR && IsByteColumn(t.column)) width = 1;
    if (width == 0) return ReportAsmGenError();
    for (int k = 0; k < width; ++k) {
        StartMov();
        if (to == LOC_DPTR)
            SetOperand(k == 0 ? OK_DPH : OK_DPL);
        else
            SetOperandCode(static_cast<uint8_t>(to + k));
        LoadResultPart(t, from, k, width);
        // A value held by its operand in the very register it is to end in needs no move.
        if (BuiltRec().op[0].kind == BuiltRec().op[1].kind) BuiltRec().mnemonic = kMnemonicNone;
    }
}

// A pushed operand comes back into registers that the consumer's other operand does not hold
// (a value pushed to free its registers may meet an operand that was given the same ones), and
// that no other value still needed holds.
void AvoidOperandClash(const Triple *at, Triple *pushed, const Triple *other) {
    if (!IsOperation(pushed) || !IsOperation(other) || StackingMode(*pushed) != kStackPushed ||
        (pushed->flags4 & kReloadedMark))
        return;
    const uint8_t code = RegCode(*pushed);
    const RegMask taken = LocationMask(RegCode(*other));
    if (!(LocationMask(code) & taken) || ReloadGroups(code).empty()) return;
    if (const uint8_t c = FreeReloadGroup(at, pushed, taken)) pushed->loc2 = pushed->loc == c ? 0 : c;
}

// The per-triple steps that bring pushed operands back and place the result: the 80C251 table's
// driver has forms of its own.
struct DriverSteps {
    void (*reload)(Triple *t, const Triple *src);
    void (*placeResult)(const Triple &t);
};
constexpr DriverSteps kPlainSteps{ReloadOperand, PlaceResult};
constexpr DriverSteps k251Steps{ReloadOperand251, PlaceResult251};

// One instruction of a stack trim: DEC SP (dropping a byte), or a POP or PUSH of `kind`.
struct TrimStep {
    uint8_t mnemonic, kind;
};

// How the stack is trimmed on a jump's way to `target` (a label triple): the values pushed before
// the jump and still on the stack whose last use lies between the jump and the target are never
// taken back on that way and are dropped. A value still needed at the target that lies above a
// dropped one (pushed after it: a value common to the test and the other arm) is set aside into
// registers that no value needed at the target holds while the bytes below it go, and pushed
// back after them.
std::vector<TrimStep> StackTrimJumpedPast(const Triple *jump, const Triple *target) {
    std::vector<TrimStep> steps;
    if (!jump || !LiveOps || !IsOperation(target)) return steps; // no function's operations to look through
    std::vector<const Triple *> stacked;                         // the first pushed first
    for (uint16_t i = 0; i < LiveOpCount; ++i) {
        const Triple *o = LiveOps[i];
        if (o->kind == kTripleKindOp && StackingMode(*o) == kStackPushed && !(o->flags4 & kReloadedMark) &&
            o->lastUser && o->index < jump->index && o->lastUser->index > jump->index)
            stacked.push_back(o);
    }
    auto dropped = [target](const Triple *o) {
        return !(target->index > o->index && target->index <= o->lastUser->index);
    };
    size_t lowest = 0;
    while (lowest < stacked.size() && !dropped(stacked[lowest])) ++lowest;
    RegMask taken = 0;
    std::vector<uint8_t> setAside; // in pop order
    for (size_t k = stacked.size(); k-- > lowest;) {
        const Triple *o = stacked[k];
        uint8_t regs[4];
        if (dropped(o)) {
            for (int n = PopOrder(RegCode(*o), o->space, regs); n > 0; --n) steps.push_back({MN_DEC, 0});
            continue;
        }
        const int n = SetAsideRegisters(target, o, taken, regs);
        if (n == 0) {
            ReportAsmGenError();
            return {};
        }
        for (int b = 0; b < n; ++b) {
            steps.push_back({MN_POP, regs[b]});
            setAside.push_back(regs[b]);
        }
    }
    for (auto r = setAside.rbegin(); r != setAside.rend(); ++r) steps.push_back({MN_PUSH, *r});
    // A value pushed after the jump and still on the stack at the target (a value of the second
    // operand of `||` kept for an arm that the first operand jumps to) lies there on the way that
    // made it; this way never made it, and holds its place with as many bytes, dropped or popped
    // in step with it wherever the ways meet again. (A conditional's value, which its first arm
    // makes, is pushed behind the join label, on every way; its other arm's value never is.)
    for (uint16_t i = 0; i < LiveOpCount; ++i) {
        const Triple *o = LiveOps[i];
        if (o->kind != kTripleKindOp || !o->lastUser || o->index <= jump->index || o->index >= target->index ||
            target->index > o->lastUser->index || IsJoinValue(*o) ||
            (o->lastUser->op == TO_VALUE && o->lastUser->right == o))
            continue;
        uint8_t regs[4];
        if (StackingMode(*o) == kStackPushed)
            for (int n = PopOrder(RegCode(*o), o->space, regs); n > 0; --n) steps.push_back({MN_PUSH, OK_A});
        if (StackingMode(*o) == kStackPushedBit) steps.push_back({MN_PUSH, OK_A});
    }
    return steps;
}

void EmitStackTrim(const std::vector<TrimStep> &steps) {
    for (const TrimStep &s : steps) {
        if (s.mnemonic != MN_DEC) {
            EmitOp(s.mnemonic, s.kind);
            continue;
        }
        StartOp(MN_DEC);
        BuiltRec().op[0].value = kStackPointerAddress;
        SetOperand(OK_ABS_DIRECT);
    }
}

// A conditional jump or a SWITCH past the last use of values pushed before it (a value common to
// the test and one arm) cannot drop them before it jumps, as another way still pops them: each
// such target is reached through a stub behind the jump that drops them and jumps on. The stubs
// are chosen when the jump, or the compare that generates the jump with it, comes first.
struct DropStub {
    uint16_t target, label;
    std::vector<TrimStep> trim;
};
struct DropStubs {
    const Triple *jump = nullptr;
    std::vector<DropStub> stubs;
} PendingDrops;

void PrepareDropStubs(const Triple *jump) {
    if (!jump || jump == PendingDrops.jump) return;
    PendingDrops = {jump, {}};
    auto add = [jump](const Triple *label) {
        std::vector<TrimStep> trim = StackTrimJumpedPast(jump, label);
        if (!trim.empty()) PendingDrops.stubs.push_back({label->value, NewCodeLabel(), std::move(trim)});
    };
    if (IsConditionalJump(jump->op)) add(jump->left);
    if (jump->op == TO_SWITCH)
        for (const Triple *c = jump->right; IsOperation(c) && c->op == TO_CASE; c = c->right)
            if (IsOperation(c->left)) add(c->left);
}

} // namespace

bool DropStubsPending() { return !PendingDrops.stubs.empty(); }

namespace {

// Behind the jump (a JMP over them when the jump may fall through): the stubs.
void EmitDropStubs() {
    const uint16_t over = PendingDrops.jump->op == TO_SWITCH ? 0 : NewCodeLabel();
    if (over) JumpTo(MN_XJMP, over);
    for (const DropStub &d : PendingDrops.stubs) {
        DefineLabel(d.label);
        EmitStackTrim(d.trim);
        JumpTo(MN_XJMP, d.target);
    }
    if (over) DefineLabel(over);
    PendingDrops = {};
}

uint16_t Drive(const CodegenTable &table, Triple *t, Triple *next, const DriverSteps &steps = kPlainSteps) {
    if (t->stackMode & kStackGeneratedEarly) return 1;
    if (Gen().joinPush && !IsLabel(t->op) && t->op != TO_LINE && t->op != TO_BLOCK) {
        const Triple &joined = *Gen().joinPush;
        Gen().joinPush = nullptr;
        PushResult(joined, RegCode(joined));
        StartOp(kMnemonicNone);
    }
    Gen().generatedMark = 1;
    Gen().address = t;
    Gen().current = *t;
    Gen().next = *next;
    Gen().resultCount = 1;
    Gen().previousCompareCode = Gen().compareCode;
    Gen().compareCode = 0;
    Gen().resultPlaced = false;
    Gen().resultInSecondCode = false;
    BuiltRec().mnemonic = kMnemonicNone;
    const bool jumps = IsConditionalJump(t->op) || t->op == TO_SWITCH;
    const Triple *exitJump = jumps ? t : next != t && IsConditionalJump(next->op) ? next : nullptr;
    PrepareDropStubs(exitJump);
    if (IsConditionalJump(t->op)) Gen().current.value = JumpLabel(Gen().current.value);
    if (next != t && IsConditionalJump(next->op)) Gen().next.value = JumpLabel(Gen().next.value);

    uint8_t n = OperandCount(*t);
    if (t->op == TO_REGPARM && (t->flags & kRegParmTransfer)) {
        n = 0;
        if (IsOperation(t->left) && !TakesPushedValueAtCall(*t)) steps.reload(t->left, ArgumentRegisters(*t));
    }
    if (t->op == TO_CALL) n = 0;
    if (t->op == TO_ICALL) n = 1;
    const bool boundVariable = n == 2 && t->op == TO_REGPARM && (t->flags & kRegParmRegisterVariable);
    if (n == 1) {
        ReloadIntoFreeRegisters(t, t->left);
        steps.reload(t->left, nullptr);
    }
    if (n == 2 && !boundVariable) {
        KeepPointerOperands(t);
        ReloadIntoFreeRegisters(t, t->left);
        ReloadIntoFreeRegisters(t, t->right);
        Triple *first = t->right, *second = t->left;
        if (IsOperation(t->left) && IsOperation(t->right) && t->left->index < t->right->index) std::swap(first, second);
        AvoidOperandClash(t, first, second);
        AvoidOperandClash(t, second, first);
        steps.reload(first, nullptr);
        steps.reload(second, nullptr);
    }
    if (t->op == TO_CONV && !boundVariable) {
        const uint8_t to = static_cast<uint8_t>(t->rdata), from = static_cast<uint8_t>(t->rdata >> 8);
        if (!t->left || to >= TC_COUNT || from >= TC_COUNT) {
            ReportAsmGenError();
        } else {
            Gen().castOperand = *t->left;
            Gen().current.left = &Gen().castOperand;
            CallCell(table, true, to * TC_COUNT + from);
        }
    } else if (t->op < TO_COUNT && t->column < TC_COUNT) {
        CallCell(table, false, t->op * TC_COUNT + t->column);
    } else {
        ReportAsmGenError();
    }
    if (!Gen().resultPlaced) steps.placeResult(Gen().resultCount == 2 ? *next : *t);
    Gen().lastGenerated = Gen().resultCount == 2 ? next : t;
    if (!PendingDrops.stubs.empty() &&
        (PendingDrops.jump == t || (PendingDrops.jump == next && Gen().resultCount == 2)))
        EmitDropStubs();
    StartOp(kMnemonicNone);
    return Gen().resultCount;
}

// After a MOV DPH under a contiguous ROM mode: the address extension byte of an OFFS value.
void ReloadDpx() {
    Gen().dphLoaded = false;
    const Triple *last = Gen().lastGenerated;
    if (!last || last->column != TC_OFFS) return;
    const bool offsAdd =
        last->op == TO_ADD && last->lastUser && !(last->lastUser->op == TO_ADD && last->lastUser->column == TC_OFFS);
    if (last->op != TO_LOAD && last->op != TO_CONV && !offsAdd) return;
    const uint8_t space = SpaceOf(*last);
    if (space != MS_XDATA && space != MS_CODE) return;
    EmitOp(MN_MOV, OK_DPX);
    SetRuntimeOperand(space == MS_XDATA ? RT_XDATASEG : RT_CODESEG);
    StartOp(kMnemonicNone);
}

} // namespace

DispatchObserver ObserveDispatch = nullptr;

const CodegenTable &CodegenTable51() {
    static const CodegenTable table = BuildTable51();
    return table;
}
const CodegenTable &CodegenTableMx() {
    static const CodegenTable table = BuildTableMx();
    return table;
}
const CodegenTable &CodegenTable251() {
    static const CodegenTable table = BuildTable251();
    return table;
}

const Triple *OperationAfter(const Triple *t) {
    for (uint16_t i = 0; i + 1 < LiveOpCount; ++i) {
        if (LiveOps[i] != t) continue;
        for (uint16_t j = i + 1; j < LiveOpCount; ++j)
            if (LiveOps[j]->op != TO_LINE && LiveOps[j]->op != TO_BLOCK) return LiveOps[j];
        return nullptr;
    }
    return nullptr;
}

void SetCodegenFunction(const Triple *const *ops, uint16_t count) {
    LiveOps = ops;
    LiveOpCount = count;
    PendingDrops = {};
}

uint16_t AsmGenTriple(Triple *t, Triple *next) {
    const uint16_t count = Drive(CodegenTable51(), t, next);
    if (Gen().dphLoaded) ReloadDpx();
    return count;
}

uint16_t AsmGenTripleMx(Triple *t, Triple *next) { return Drive(CodegenTableMx(), t, next); }

uint16_t AsmGenTriple251(Triple *t, Triple *next) {
    CheckDeferredOperand251(*t);
    const uint16_t count = Drive(CodegenTable251(), t, next, k251Steps);
    if (Gen().dphLoaded) ReloadDpx();
    return count;
}

void GenPlainCell() {
    MakeDeferredOperand251();
    const Triple &t = Gen().current;
    if (t.op == TO_CONV) {
        const uint8_t to = static_cast<uint8_t>(t.rdata), from = static_cast<uint8_t>(t.rdata >> 8);
        return CallCell(CodegenTable51(), true, to * TC_COUNT + from);
    }
    CallCell(CodegenTable51(), false, t.op * TC_COUNT + t.column);
}

// The ports by CorePort. The 80C251 generates every triple, the nested ones too (the arguments a
// call or an intrinsic embeds), through its own table, whose handlers fall back to the plain
// table's where their forms do not apply.
constexpr CodegenPort kCodegenPorts[kCorePortCount] = {
    {AsmGenTriple, AsmGenTriple, CodegenTable51},
    {AsmGenTriple251, AsmGenTriple251, CodegenTable251},
    {AsmGenTripleMx, AsmGenTripleMx, CodegenTableMx},
};

const CodegenPort &CodegenPortOf(const CoreDescription &core) { return kCodegenPorts[static_cast<int>(core.Port())]; }

void GenerateSubTriple(Triple *t) {
    const CodegenTable &table = CodegenPortOf(TargetCore()).nestedTable();
    if (t->op == TO_REGPARM && IsOperation(t->left)) {
        if (t->left->loc != t->loc) t->left->loc = t->loc;
        t = t->left;
    }
    const Triple saved = Gen().current;
    Gen().current = *t;
    if (t->op == TO_CONV) {
        const uint8_t to = static_cast<uint8_t>(t->rdata), from = static_cast<uint8_t>(t->rdata >> 8);
        if (t->left && to < TC_COUNT && from < TC_COUNT) {
            Gen().castOperand = *t->left;
            Gen().current.left = &Gen().castOperand;
            CallCell(table, true, to * TC_COUNT + from);
        } else {
            ReportAsmGenError();
        }
    } else if (t->op < TO_COUNT && t->column < TC_COUNT) {
        CallCell(table, false, t->op * TC_COUNT + t->column);
    } else {
        ReportAsmGenError();
    }
    Gen().current = saved;
}

namespace {

// Whether a value pushed after an operand being reloaded at `at` is needed after `at`: it has uses
// left, or its call comes later. That is an argument's transfer that pushed itself, and a value
// that waits on the stack for the call that its transfer (its last user, already generated)
// hands it to (every transfer of a call's chain has the call as its last user).
bool IsNeededAfter(const Triple &later, const Triple &at) {
    if (later.uses > 0) return true;
    const Triple *transfer = later.op == TO_REGPARM && (later.flags & kRegParmTransfer)  ? &later
                             : later.lastUser && TakesPushedValueAtCall(*later.lastUser) ? later.lastUser
                                                                                         : nullptr;
    return transfer && transfer->lastUser && transfer->lastUser->index > at.index;
}

// Brings a pushed operand back: the values pushed after it first (see below), then the value
// itself by `reloadOne` (the 8051 pops, or the 80C251's word and double-word ones).
void ReloadOperandBy(Triple *t, const Triple *src, void (*reloadOne)(Triple *, uint16_t, const Triple *)) {
    if (!IsOperation(t)) return;
    if (t->flags4 & kReloadedMark) return;
    // Values pushed after this one lie above it on the stack, the last pushed on top. One whose
    // uses are over comes back into its registers; one still needed after the current operation
    // is set aside into registers that no value needed here holds, and pushed back once this one
    // is off.
    std::vector<uint8_t> setAside; // the registers popped into, in pop order
    if (StackingMode(*t) != kStackNone && LiveOps) {
        const uint16_t until = Gen().address ? Gen().address->index : 0xFFFF;
        RegMask taken = LocationMask(RegCode(src ? *src : *t));
        for (uint16_t i = LiveOpCount; i-- > 0;) {
            Triple *later = const_cast<Triple *>(LiveOps[i]);
            if (later->index <= t->index || later->index >= until) continue;
            const uint8_t mode = StackingMode(*later);
            if ((mode != kStackPushed && mode != kStackPushedBit) || (later->flags4 & kReloadedMark)) continue;
            if (mode == kStackPushedBit || !Gen().address || !IsNeededAfter(*later, *Gen().address)) {
                ReloadOne(later, later->uses ? static_cast<uint16_t>(later->uses - 1) : 0, nullptr);
                continue;
            }
            uint8_t regs[4];
            const int n = SetAsideRegisters(Gen().address, later, taken, regs);
            if (n == 0) return ReportAsmGenError();
            for (int k = 0; k < n; ++k) {
                EmitPop(regs[k]);
                setAside.push_back(regs[k]);
            }
        }
    }
    reloadOne(t, t->uses, src);
    for (auto k = setAside.rbegin(); k != setAside.rend(); ++k) EmitPush(*k);
}

// The 80C251 register a value of register code `code` is pushed and popped as: the word register
// of a pair, the double-word register of R4..R7 or R0..R3; 0 for any other code.
uint8_t StackRegister251(uint8_t code) {
    switch (code) {
    case LOC_R2R3: return OK_WR0 + 1;
    case LOC_R4R5: return OK_WR0 + 2;
    case LOC_R6R7: return OK_WR0 + 3;
    case LOC_R4TO7: return kDr4Kind251;
    case LOC_R0TO3: return kDr0Kind251;
    default: return 0;
    }
}

bool IsDwordRegister251(uint8_t kind) { return kind == kDr4Kind251 || kind == kDr0Kind251; }

// A pushed word, long or generic pointer popped as the 80C251's word and double-word registers (a
// generic pointer: its memory type in R1, its address in WR2, pushed in that order) and pushed
// again while uses remain; any other value the 8051 way.
void ReloadOne251(Triple *t, uint16_t remaining, const Triple *src) {
    const uint8_t code = RegCode(src ? *src : *t);
    const uint8_t reg = StackRegister251(code);
    if (StackingMode(*t) != kStackPushed || (code != LOC_R1R2R3 && !reg)) return ReloadOne(t, remaining, src);
    if (remaining == 0)
        t->flags4 |= kReloadedMark;
    else if (t == Gen().lastGenerated)
        return; // still in its registers
    if (code == LOC_R1R2R3) {
        EmitPop(OK_WR0 + 1);
        EmitPop(OK_R0 + 1);
        if (remaining) {
            EmitPush(OK_R0 + 1);
            EmitPush(OK_WR0 + 1);
        }
    } else {
        EmitPop(reg);
        if (remaining) EmitPush(reg);
    }
    t->ptrOffset = 0; // an address comes back as it was made
}

} // namespace

void ReloadOperand(Triple *t, const Triple *src) { ReloadOperandBy(t, src, ReloadOne); }

void ReloadOperand251(Triple *t, const Triple *src) { ReloadOperandBy(t, src, ReloadOne251); }

namespace {

// The code of the registers that the current operation's handler left its result in (see
// PlaceResult).
uint8_t MadeInCode(const Triple &t) {
    const bool moves = t.loc2 && t.loc2 != t.loc && !IsPointerRegisterCode(t.loc) && !Gen().resultInSecondCode;
    return moves ? t.loc : RegCode(t);
}

} // namespace

void PlaceResult251(const Triple &t) {
    const uint8_t mode = StackingMode(t);
    const uint8_t code = MadeInCode(t), reg = StackRegister251(code);
    // A pushed value joining a conditional's arms is pushed behind the join label.
    if (mode != kStackNone && IsJoinValue(t)) return PlaceResult(t);
    if (mode != kStackNone) {
        if (code == LOC_R1R2R3) {
            EmitPush(OK_R0 + 1);
            return EmitPush(OK_WR0 + 1);
        }
        // A word pushed for its consumer (mode 3) goes the 8051 way.
        if (reg && (IsDwordRegister251(reg) || mode != kStackPushedForUse)) return EmitPush(reg);
        return PlaceResult(t);
    }
    // A result moved from its first registers to its second: one word or double-word move.
    const uint8_t from = StackRegister251(t.loc), to = StackRegister251(t.loc2);
    if (t.loc2 && t.loc2 != t.loc && from && to && IsDwordRegister251(from) == IsDwordRegister251(to) &&
        !Gen().resultInSecondCode)
        return EmitOp(MN_MOV, to, from);
    PlaceResult(t);
}

void DropValuesJumpedPast(const Triple *jump) {
    if (jump) EmitStackTrim(StackTrimJumpedPast(jump, jump->left));
}

uint16_t JumpLabel(uint16_t label) {
    for (const DropStub &d : PendingDrops.stubs)
        if (d.target == label) return d.label;
    return label;
}

bool LabelReachesExit(uint16_t label) {
    uint16_t i = 0;
    while (i < LiveOpCount &&
           !(LiveOps[i]->kind == kTripleKindOp && LiveOps[i]->op == TO_LABEL && LiveOps[i]->value == label))
        ++i;
    for (++i; i < LiveOpCount; ++i) {
        const Triple &t = *LiveOps[i];
        if (t.kind != kTripleKindOp || t.op == TO_LABEL || t.op == TO_ULABEL || t.op == TO_LINE) continue;
        return t.op == TO_FEXIT;
    }
    return false;
}

// A value made in its first location (a call's return registers) moves to its second; pushed, it
// goes on the stack from the first and comes back into the second. A load whose first code is the
// pointer register that reaches its variable has no value there: the load put the value straight
// into the second code's registers. Nor has a value whose handler stored it into the second
// code's registers itself (a byte address *(p + 2) made in R1 for its write while its read wanted
// R0): its first location holds something else.
void PlaceResult(const Triple &t) {
    if (StackingMode(t) != kStackNone && IsJoinValue(t)) {
        Gen().joinPush = &t;
        return;
    }
    const uint8_t made = MadeInCode(t);
    if (StackingMode(t) != kStackNone) return PushResult(t, made);
    if (made != RegCode(t)) MoveResult(t, made, t.loc2);
}
