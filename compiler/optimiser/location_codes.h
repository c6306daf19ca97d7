// Location codes: the small number in an operation triple that says where its value lives
// (a register or group, DPTR, the carry, a pointer form, memory, straight into a store, not
// needed). Register assignment chooses them; the code generator reads them.
#pragma once
#include <cstdint>

// Location codes with a meaning of their own.
enum LocationCode : uint8_t {
    LOC_NONE = 0,
    LOC_R1 = 1,
    LOC_R6 = 6,
    LOC_R7 = 7,
    LOC_CARRY = 8,
    LOC_R1R2R3 = 9,
    LOC_R0_DPTR = 10,
    LOC_DPTR_CODE = 12,
    LOC_DPTR_XDATA = 13,
    LOC_DPTR = 16,
    LOC_R0 = 17,
    LOC_R2R3 = 18,
    LOC_R4R5 = 20,
    LOC_R6R7 = 22,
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
    LOC_R4TO7 = 36,
    LOC_R0TO3 = 40,
    LOC_LAST_REGISTER = 44,
    LOC_UNUSED = 47,       // the value is not needed
    LOC_REGISTER_VAR = 48, // the value lives in its register variable
    LOC_NO_VALUE = 49
};
