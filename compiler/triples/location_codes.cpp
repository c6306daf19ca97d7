/*
 * Maps a location code to register masks by two switches, one for the registers a value occupies
 * and one for those released at its death, the second deferring to the first for codes it does not
 * treat itself.
 */
#include "triples/location_codes.h"

#include "base/records.h"
#include "target/core.h"

// Codes without a case reach the target's register table only up to 44 and never as REG_DPTR1, so
// LOC_UNUSED (47) gives 0.
RegMask LocationMask(uint8_t code) {
    switch (code) {
    case LOC_NONE: return 0;
    case LOC_R0_DPTR: return RegR(0) | kRegDPTR;
    case LOC_A_CARRY: return kRegA | kRegCY;
    case LOC_DPTR_CODE:
    case LOC_DPTR_XDATA: return kRegDPTR;
    case LOC_R2: return RegR(2);
    case LOC_R4: return RegR(4);
    case LOC_R6_OF_PAIR: return RegR(6);
    case LOC_R0_PDATA:
    case LOC_R0_DATA:
    case LOC_R0_PDATA_LOADED:
    case LOC_R0_DATA_LOADED: return RegR(0);
    case LOC_R1_PDATA:
    case LOC_R1_DATA:
    case LOC_R1_PDATA_LOADED:
    case LOC_R1_DATA_LOADED: return RegR(1);
    default: return code <= LOC_LAST_REGISTER && code != REG_DPTR1 ? RegisterCodeMask(code) : 0;
    }
}

// LOC_R0_DPTR occupies both pointers but releases one: MS_PDATA gives R0, MS_XDATA gives DPTR.
RegMask ReleasedRegisters(uint8_t code, uint8_t space) {
    switch (code) {
    case LOC_R0_DPTR: return space == MS_IDATA || space == MS_PDATA || space == MS_DATA ? RegR(0) : kRegDPTR;
    case LOC_POINTER_PAIR: return TargetCore().PointerInR1WR2() ? RegR(2) | RegR(3) : RegR(2) | RegR(1);
    case LOC_A_CARRY:
    case LOC_R2:
    case LOC_R4:
    case LOC_R6_OF_PAIR: return 0;
    default: return LocationMask(code);
    }
}
