// Run-time routines and symbols of the library that the generated code names: one table indexed
// by a routine number, whose rows become operands of the current instruction (the name as an
// external of the module, declared on first use, and the routine's register-use mask).
#pragma once
#include <cstdint>

struct RuntimeHelper {
    uint16_t externalId; // 0 until first used; then the external id with bit 15 set
    uint8_t attrA;       // bit 0: the call carries kAsmRuntimeCall
    uint8_t kind;        // memory type of the external (RuntimeKind)
    uint8_t attrB;       // bit 0: the call carries kAsmRuntimeFlag2
    uint8_t maskKind;    // kind of the register-use operand, 0 for none
    uint16_t used;       // RegMask of the registers the routine reads
    uint16_t changed;    // RegMask of the registers it may change
    const char *name;
};

// RuntimeHelper::kind.
enum RuntimeKind : uint8_t {
    RK_CODE = 0,     // a routine
    RK_DATA = 2,     // a data symbol (frame pointers, special registers)
    RK_FLOAT = 6,    // a floating-point routine: the module is marked as using floating point
    RK_ABSOLUTE = 12 // an absolute value used as an immediate
};

constexpr int kRuntimeHelperCount = 351;
extern RuntimeHelper RuntimeHelperTable[kRuntimeHelperCount];

// Routine numbers the code generator names.
enum RuntimeRoutine : uint16_t {
    RT_STARTUP = 0,
    RT_SCDIV = 1,
    RT_CLDPTR = 2,
    RT_CLDIPTR = 3,
    RT_CLDOPTR = 4,
    RT_CLDIOPTR = 5,
    RT_CILDPTR = 6,
    RT_CILDOPTR = 7,
    RT_CSTPTR = 8,
    RT_CSTOPTR = 9,
    RT_IMUL = 10,
    RT_UIDIV = 11,
    RT_SIDIV = 12,
    RT_IILDX = 13,
    RT_ILDIX = 14,
    RT_ILDPTR = 15,
    RT_ILDIPTR = 16,
    RT_ILDOPTR = 17,
    RT_ILDIOPTR = 18,
    RT_IILDPTR = 19,
    RT_IILDOPTR = 20,
    RT_ISTPTR = 21,
    RT_LADD = 23,
    RT_LSUB = 24,
    RT_LMUL = 25,
    RT_ULDIV = 26,
    RT_SLDIV = 27,
    RT_LAND = 28,
    RT_LOR = 29,
    RT_LXOR = 30,
    RT_LNOT = 32,
    RT_LNEG = 33,
    RT_SLCMP = 34,
    RT_ULCMP = 35,
    RT_ULSHR = 36,
    RT_SLSHR = 37,
    RT_LSHL = 38,
    RT_LLDPTR = 39,
    RT_LLDOPTR = 40,
    RT_LSTPTR = 41,
    RT_LSTOPTR = 42,
    RT_LLDCODE = 50,
    RT_LSTIDATA = 57,
    RT_LSTXDATA = 58,
    RT_LSTPDATA = 59,
    RT_LSTKIDATA = 60,
    RT_LSTKXDATA = 61,
    RT_LSTKPDATA = 62,
    RT_LSTKPTR = 63,
    RT_LSTKOPTR = 64,
    RT_LLDIDATA0 = 65,
    RT_LLDPDATA0 = 67,
    RT_FPADD = 69,
    RT_FPSUB = 70,
    RT_FPMUL = 71,
    RT_FPDIV = 72,
    RT_FPCMP = 73,
    RT_FPNEG = 74,
    RT_FCASTL = 75,
    RT_FCASTI = 76,
    RT_FCASTC = 77,
    RT_CASTF = 78,
    RT_OFFX256 = 80,
    RT_OFFXADD = 81,
    RT_OFFXADD1 = 82,
    RT_PLDIIDATA = 84,
    RT_PILDIDATA = 85,
    RT_PSTIDATA = 86,
    RT_PLDIXDATA = 88,
    RT_PILDXDATA = 89,
    RT_PSTXDATA = 90,
    RT_PLDIPDATA = 92,
    RT_PILDPDATA = 93,
    RT_PSTPDATA = 94,
    RT_PLDCODE = 95,
    RT_PLDPTR = 96,
    RT_PLDIPTR = 97,
    RT_PILDPTR = 98,
    RT_PSTPTR = 99,
    RT_PLDOPTR = 100,
    RT_PLDIOPTR = 101,
    RT_PILDOPTR = 102,
    RT_PSTOPTR = 103,
    RT_CHKFLOAT = 106,
    RT_LCASE = 108,
    RT_CCASE = 109,
    RT_ICASE = 110,
    RT_ICALL = 111,
    RT_FPCMP3 = 131,
    RT_COPY = 142,
    RT_IBP = 146,
    RT_PBP = 147,
    RT_ADDXBP = 148,
    RT_XBPOFF = 149,
    RT_XBP = 150,
    RT_MEMSET = 151,
    RT_MEMCHR = 152,
    RT_MEMMOVE = 153,
    RT_MEMCMP = 154,
    RT_STRCMP = 155,
    RT_STRCPY = 156,
    RT_LROR = 161,
    RT_LROL = 162,
    RT_COPY2 = 190,
    RT_MEMSET2 = 191,
    RT_MEMCHR2 = 192,
    RT_MEMMOVE2 = 193,
    RT_MEMCMP2 = 194,
    RT_STRCMP2 = 195,
    RT_STRCPY2 = 196,
    RT_ICALL2 = 197,
    RT_CODESEG = 202,
    RT_XDATASEG = 203,
    RT_GD_DEBUG = 226,
    RT_GD_PARMS = 227,
    RT_CALL_XBP = 228,
    RT_CALL_XBPV = 229,
    RT_RET_XBP = 230,
    RT_RET_XBPV = 231,
    RT_CALL_PBP = 232,
    RT_CALL_PBPV = 233,
    RT_RET_PBP = 234,
    RT_RET_PBPV = 235,
    RT_GD_JUMP0 = 236,
    RT_ICALL390 = 246,
    RT_XPAGE1SFR = 247,
    RT_XPAGE1RST = 248,
    RT_LMULDA = 251,
    RT_ULDIVDA = 252,
    RT_SLDIVDA = 253,
    RT_LSHLDA = 254,
    RT_ULSHRDA = 255,
    RT_SLSHRDA = 256,
    RT_FCASTLDA = 257,
    RT_FCASTIDA = 258,
    RT_FCASTCDA = 259,
    RT_LCASEX = 267,
    RT_CCASEX = 268,
    RT_ICASEX = 269,
    RT_LCASES = 270,
    RT_CCASES = 271,
    RT_ICASES = 272,
    RT_ICALLX = 273,
    RT_ICALLX2 = 275,
    RT_ICALL2_SECOND = 276, // the same routine as RT_ICALL2
    RT_LMULR515 = 325,
    RT_ULDIVR515 = 326,
    RT_SLDIVR515 = 327,
    RT_ULSHRR515 = 328,
    RT_LSHLR515 = 329,
    RT_IMUL_F120 = 330,
    RT_LMUL_F120 = 331,
    RT_LSHL_F120 = 332,
    RT_ULSHR_F120 = 333,
    RT_SLSHR_F120 = 334,
    RT_IR = 335,
    RT_DPSEL = 336,
    RT_FENTRY = 337,
    RT_FEXIT = 338
};

// The module's model byte flags that the object header carries.
constexpr uint8_t kModelFloatUsed = 0x10;
extern uint8_t ModuleModelFlags;

// The row as an operand of the current instruction under the cursor (operand kind 0: 224 for
// absolute values, 225 for the others), with its register-use operand in the next slot.
void CallRuntime(uint16_t routine, uint8_t kind);
void SetRuntimeOperand(uint16_t routine);
// CALL of the routine (MODE2PP names its generic-pointer forms instead).
void CallRuntimeRoutine(uint16_t routine);
// Marks the module as using floating point.
void MarkFloatUsed();
// Back to the table's first state (a new module, tests).
void ResetRuntimeHelpers();
