// Location codes: the small number in an operation triple that says where its value lives
// (a register or group, DPTR, the carry, a pointer form, memory, straight into a store, not
// needed). Register assignment chooses them; the code generator reads them. The codes of single
// registers and register groups are the target's register codes.
#pragma once
#include <cstdint>

#include "target/registers.h"

enum LocationCode : uint8_t {
    LOC_NONE = 0,
    LOC_R1 = REG_R1,
    LOC_R6 = REG_R6,
    LOC_R7 = REG_R7,
    LOC_CARRY = REG_CY,
    LOC_R1R2R3 = REG_R1R2R3,
    LOC_R0_DPTR = REG_R0_DPTR,
    LOC_A_CARRY = 11, // A and the carry
    LOC_DPTR_CODE = 12,
    LOC_DPTR_XDATA = 13,
    LOC_POINTER_PAIR = 14, // the address pair of pointer arithmetic: R2 and R1 (R2, R3 on the 80C251)
    LOC_DPTR_LOADED = 15,  // the loaded form of LOC_DPTR_XDATA
    LOC_DPTR = REG_DPTR,
    LOC_R0 = REG_R0,
    LOC_R2R3 = REG_R2R3,
    LOC_R2 = 19,
    LOC_R4R5 = REG_R4R5,
    LOC_R4 = 21,
    LOC_R6R7 = REG_R6R7,
    LOC_R6_OF_PAIR = 23,
    LOC_MEMORY = 24,   // used from memory
    LOC_IN_PLACE = 25, // computed at its destination

    // R0 and R1 as pointers into PDATA and into IDATA/DATA, and their loaded forms.
    LOC_R0_PDATA = 26,
    LOC_R1_PDATA = 27,
    LOC_R0_DATA = 28,
    LOC_R1_DATA = 29,
    LOC_R0_PDATA_LOADED = 30,
    LOC_R1_PDATA_LOADED = 31,
    LOC_R0_DATA_LOADED = 32,
    LOC_R1_DATA_LOADED = 33,
    LOC_INTO_STORE = 34,         // computed straight into the STORE that uses it
    LOC_INTO_STORE_SWAPPED = 35, // the same with the operands exchanged
    LOC_R4TO7 = REG_R4TO7,
    LOC_R0TO3 = REG_R0TO3,
    LOC_LAST_REGISTER = 44,
    LOC_UNUSED = 47,       // the value is not needed
    LOC_REGISTER_VAR = 48, // the value lives in its register variable
    LOC_NO_VALUE = 49
};

// A result computed straight into the variable of the STORE that follows it (operands exchanged
// or not).
inline bool IsIntoStoreLocation(uint8_t code) { return code == LOC_INTO_STORE || code == LOC_INTO_STORE_SWAPPED; }

// The registers a location occupies: those of its register code, the pointer register of a
// pointer form, DPTR for its forms, R0 and DPTR, A and the carry; 0 for the codes that name no
// register (none, 14, memory, in place, into a store, not needed, ...).
RegMask LocationMask(uint8_t code);

// The registers the code generator's register release names by a location code when the value
// there dies (`MarkRegsLive`); `space` chooses R0 or DPTR for a pointer in LOC_R0_DPTR. Only the
// codes of whole register groups count: a part of a group (LOC_R2, LOC_R4, LOC_R6_OF_PAIR) and A
// with the carry name nothing.
RegMask ReleasedRegisters(uint8_t code, uint8_t space);

// Triple::mark of an operation: its register was taken by other code while the value was still
// needed (a spill); the code generator pushes the value when it is made and pops it before use.
constexpr uint8_t kMarkSpilled = 1;
