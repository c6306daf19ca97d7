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

// Handlers that come with the operator handlers: until then their cells report the internal
// error (error 253) like an empty cell, so that no triple is silently left without code.
void GenPending();
using PendingHandler = void (*)();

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

// 80C251 handlers (table 1): the stores are reached (the look-ahead store of an incoming register
// parameter); the others are in the table for its completeness and are never selected.
void GenStoreWord251();
void GenStoreLong251();
void GenStoreFloat251();
void GenStorePtr251();
inline constexpr PendingHandler GenLoadWord251 = GenPending;
inline constexpr PendingHandler GenLoadLong251 = GenPending;
inline constexpr PendingHandler GenLoadFloat251 = GenPending;
inline constexpr PendingHandler GenLoadPtr251 = GenPending;
inline constexpr PendingHandler GenValueWord251 = GenPending;
inline constexpr PendingHandler GenValueLong251 = GenPending;
inline constexpr PendingHandler GenValueFloat251 = GenPending;
inline constexpr PendingHandler GenValuePtr251 = GenPending;
inline constexpr PendingHandler GenAddWord251 = GenPending;
inline constexpr PendingHandler GenAddLong251 = GenPending;
inline constexpr PendingHandler GenAddPtr251 = GenPending;
inline constexpr PendingHandler GenAddOffset251 = GenPending;
inline constexpr PendingHandler GenAddOffs2_251 = GenPending;
inline constexpr PendingHandler GenSubWord251 = GenPending;
inline constexpr PendingHandler GenSubLong251 = GenPending;
inline constexpr PendingHandler GenSubPtr251 = GenPending;
inline constexpr PendingHandler GenSubOffs2_251 = GenPending;
inline constexpr PendingHandler GenDivWord251 = GenPending;
inline constexpr PendingHandler GenMulWord251 = GenPending;
inline constexpr PendingHandler GenShrInt251 = GenPending;
inline constexpr PendingHandler GenShrUint251 = GenPending;
inline constexpr PendingHandler GenShlWord251 = GenPending;
inline constexpr PendingHandler GenAndWord251 = GenPending;
inline constexpr PendingHandler GenAndLong251 = GenPending;
inline constexpr PendingHandler GenOrWord251 = GenPending;
inline constexpr PendingHandler GenOrLong251 = GenPending;
inline constexpr PendingHandler GenXorWord251 = GenPending;
inline constexpr PendingHandler GenXorLong251 = GenPending;
inline constexpr PendingHandler GenNegWord251 = GenPending;
inline constexpr PendingHandler GenCplWord251 = GenPending;
inline constexpr PendingHandler GenCmpWord251 = GenPending;
inline constexpr PendingHandler GenCmpUword251 = GenPending;
inline constexpr PendingHandler GenCmpLong251 = GenPending;
inline constexpr PendingHandler GenCmpUlong251 = GenPending;
inline constexpr PendingHandler GenRetWord251 = GenPending;
inline constexpr PendingHandler GenAddToWord251 = GenPending;
inline constexpr PendingHandler GenAddToPtr251 = GenPending;
inline constexpr PendingHandler GenRegParm251 = GenPending;
inline constexpr PendingHandler GenCharToWord251 = GenPending;
inline constexpr PendingHandler GenLongToWord251 = GenPending;
inline constexpr PendingHandler GenPtrToWord251 = GenPending;
inline constexpr PendingHandler GenBitToLong251 = GenPending;
inline constexpr PendingHandler GenCharToLong251 = GenPending;
inline constexpr PendingHandler GenWordToLong251 = GenPending;
