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
    RT_FPADD = 69,
    RT_PSTIDATA = 86,
    RT_PSTXDATA = 90,
    RT_PSTPDATA = 94,
    RT_PLDCODE = 95,
    RT_PLDPTR = 96,
    RT_PSTPTR = 99,
    RT_PLDOPTR = 100,
    RT_PSTOPTR = 103,
    RT_ICALL = 111,
    RT_IBP = 146,
    RT_PBP = 147,
    RT_ADDXBP = 148,
    RT_XBPOFF = 149,
    RT_XBP = 150,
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
    RT_XPAGE1SFR = 247,
    RT_XPAGE1RST = 248,
    RT_ICALL2_SECOND = 276, // the same routine as RT_ICALL2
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
