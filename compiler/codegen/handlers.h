// The handlers of the dispatch tables. Each reads the code generator's current triple (Gen(), in
// the function's CodegenWork) and emits instruction records through the builder; none takes
// arguments or returns a result.
#pragma once

#include "codegen/asm_builder.h"

// The interrupt number of the function being generated (kNoInterruptNumber for a plain one).
uint8_t CodegenInterrupt();
// The data-pointer variant of the function being generated (the value of its entry triple):
// MOD517 with its arithmetic unit, with its eight data pointers selected through ?C?DPSEL, and
// the DPTR-save mode (0, or the saving variant's bits) of the other variants.
bool CodegenArithUnit517();
bool CodegenMultipleDptr();
uint8_t CodegenDptrSaveMode();
// The return value's registers are read by the caller: the register tracking keeps their loads.
void KeepReturnRegisters(RegMask held);
// The debugger's parameter hook: the argument registers among R0..R7 (R0 80H .. R7 01H) in A, then
// CALL GD_PARMS; nothing when no argument is in one of them.
void CallParmsHook(RegMask argumentRegisters);

// Handlers built so far.
void GenLine();
void GenFunctionEntry();
void GenFunctionExit();
void GenReturnVoid();
void GenReturnBit();
void GenReturnChar();
void GenReturnInt();
void GenReturnPtr();
void GenReturnLong();
void GenReturnFloat();
void GenJump();
void GenJumpEq();
void GenJumpNe();
void GenJumpCond();
void GenLabel();
void GenNamedLabel();
void GenNothing();
void GenBlock();
void GenRegBind();
void GenFrameAdjust();
void GenFrameAddress();
void GenFramePtr();
void GenRegNote();
void GenInlineAsm();
void GenArgToParam();
void GenLoadLong();
void GenLoadFloat();
void GenLoadPtr();
void GenCharCopy();
void GenIntCopy();
void GenLongCopy();
void GenFloatCopy();
void GenCall();
void GenCallFloat();
void GenLoadByte();
void GenLoadWord();
void GenStoreByte();
void GenStoreWord();

// Memory, arithmetic, compare and switch handlers (table 3).
void GenBitLoad();
void GenOffsLoad();
void GenBitAssign();
void GenIntAssign();
void GenStoreLong();
void GenStoreFloat();
void GenStorePtr();
void GenPtrMove();
void GenOffsCopy();
void GenICall();
void GenICallFloat();
void GenCharAdd();
void GenIntAdd();
void GenLongAdd();
void GenFloatAdd();
void GenAddPtr();
void GenAddOffset();
void GenAddOffs2();
void GenCharSub();
void GenIntSub();
void GenLongSub();
void GenFloatSub();
void GenPtrSub();
void GenSubOffs2();
void GenCharModSigned();
void GenCharModUnsigned();
void GenIntDivSigned();
void GenIntDivUnsigned();
void GenLongModSigned();
void GenLongModUnsigned();
void GenIndexAddress();
void GenMulByte();
void GenMulWord();
void GenLongMul();
void GenFloatMul();
void GenScaleOffset();
void GenCharDivSigned();
void GenCharDivUnsigned();
void GenLongDivSigned();
void GenLongDivUnsigned();
void GenFloatDiv();
void GenCharShrSigned();
void GenCharShrUnsigned();
void GenIntShrSigned();
void GenIntShrUnsigned();
void GenLongShrSigned();
void GenLongShrUnsigned();
void GenCharShl();
void GenIntShl();
void GenLongShl();
void GenBitAnd();
void GenCharAnd();
void GenIntAnd();
void GenLongAnd();
void GenBitOr();
void GenCharOr();
void GenIntOr();
void GenLongOr();
void GenBitExor();
void GenCharXor();
void GenIntExor();
void GenLongXor();
void GenCharNeg();
void GenIntNeg();
void GenLongNeg();
void GenFloatNeg();
void GenBitNot();
void GenCharCpl();
void GenIntCpl();
void GenLongCpl();
void GenSwitch();
void GenBitCompare();
void GenCharCompareSigned();
void GenCharCompareUnsigned();
void GenIntCompareSigned();
void GenIntCompareUnsigned();
void GenLongCompareSigned();
void GenLongCompareUnsigned();
void GenFloatCompare();
void GenComparePtr();
void GenAddToByte();
void GenAddToWord();
void GenAddToPtr();
void GenIntrinsic();
void GenParm2();
void GenParm3();
// PARM1 of _copy_i2x_ and _copy_s2x_: the XDATA destination into DPTR.
void GenCopyFirstXdataAddress();
// PARM1 of memcpy, memmove, memcmp, strcmp and strcpy (the first pointer, pushed for the call).
void GenBlockFirstPointer();

// Conversion handlers (table 3).
void GenBitToChar();
void GenBitToInt();
void GenBitToLong();
void GenBitToFloat();
void GenCharToBit();
void GenByteMove();
void GenCharToInt();
void GenCharToLong();
void GenCharToFloat();
void GenCharToPtr();
void GenCharToOffs();
void GenUcharToInt();
void GenUcharToLong();
void GenUcharToFloat();
void GenOffs1ToPtr();
void GenIntToBit();
void GenWordToByte();
void GenWordMove();
void GenIntToPtr();
void GenIntToOffs();
void GenIntToLong();
void GenUintToLong();
void GenIntToFloat();
void GenUintToFloat();
void GenLongToBit();
void GenLongToByte();
void GenLongToWord();
void GenLongMove();
void GenLongToPtr();
void GenLongToOffs();
void GenLongToFloat();
void GenUlongToFloat();
void GenFloatToChar();
void GenFloatToInt();
void GenFloatToLong();
void GenPtrToByte();
void GenPtrToWord();
void GenPtrToLong();
void GenPtrToOffs();
void GenOffsToByte();
void GenOffsToWord();
void GenOffsToLong();
void GenOffsToPtr();
void GenOffs2ToByte();
void GenOffs2ToPtr();

// 80C51MX handlers (table 2).
void GenLoadWordMx();
void GenLoadLongMx();
void GenLoadPtrMx();
void GenStoreWordMx();
void GenStoreLongMx();
void GenStoreFloatMx();
void GenAddPtrMx();
void GenAddOffsetMx();
void GenCmpIntMx();
void GenCmpUintMx();
void GenAddToWordMx();

// 80C251 handlers (table 1). Each generates its cell's 80C251 form (word and double-word registers,
// the 24-bit indirect addressing through R1:WR2 and DPTR) where it applies, and the plain table's
// handler of its cell otherwise.
void GenStoreWord251();
void GenStoreLong251();
void GenStoreFloat251();
void GenStorePtr251();
void GenLoadWord251();
void GenLoadLong251();
void GenLoadFloat251();
void GenLoadPtr251();
void GenValueWord251();
void GenValueLong251();
void GenValueFloat251();
void GenValuePtr251();
void GenAddWord251();
void GenAddLong251();
void GenAddPtr251();
void GenAddOffset251();
void GenAddOffs2_251();
void GenSubWord251();
void GenSubLong251();
void GenSubPtr251();
void GenSubOffs2_251();
void GenDivWord251();
void GenMulWord251();
void GenShrInt251();
void GenShrUint251();
void GenShlWord251();
void GenAndWord251();
void GenAndLong251();
void GenOrWord251();
void GenOrLong251();
void GenXorWord251();
void GenXorLong251();
void GenNegWord251();
void GenCplWord251();
void GenCmpWord251();
void GenCmpUword251();
void GenCmpLong251();
void GenCmpUlong251();
void GenRetWord251();
void GenAddToWord251();
void GenAddToPtr251();
void GenRegParm251();
void GenCharToWord251();
void GenLongToWord251();
void GenPtrToWord251();
void GenBitToLong251();
void GenCharToLong251();
void GenWordToLong251();
