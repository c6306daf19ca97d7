/*
 * Maps an OPTIMIZE level to a cumulative set of stage bits: level 5 gives 0x000F, below 4 none.
 */
#include "optimiser/later_stages.h"

uint16_t StagesAtLevel(uint8_t level) {
    uint16_t stages = 0;
    if (level >= 4) stages |= STAGE_VALUE_NUMBERS | STAGE_REGISTER_VARIABLES | STAGE_COUNTING_LOOPS;
    if (level >= 5) stages |= STAGE_COMMON_SUBEXPR;
    if (level >= 6) stages |= STAGE_LOOP_TEST_INVERSION;
    if (level >= 7) stages |= STAGE_SECOND_REGISTER_PASS;
    return stages;
}
