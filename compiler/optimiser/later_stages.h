// Which stages of the global optimiser run at which OPTIMIZE level.
#pragma once
#include <cstdint>

#include "optimiser/global_opt.h"

// The stages between the two register assignment rounds, one bit each.
enum OptimiserStage : uint16_t {
    STAGE_VALUE_NUMBERS = 0x0001,        // value numbering (level 4)
    STAGE_REGISTER_VARIABLES = 0x0002,   // loop records and register variables (level 4)
    STAGE_COUNTING_LOOPS = 0x0004,       // counting loops become one block fill (level 4)
    STAGE_COMMON_SUBEXPR = 0x0008,       // common subexpressions and copy propagation (level 5)
    STAGE_LOOP_TEST_INVERSION = 0x0010,  // the loop test moves to the bottom (level 6)
    STAGE_SECOND_REGISTER_PASS = 0x0020, // register variables: a second pass over live bits (level 7)
};

// The stages that a function compiled at the OPTIMIZE level runs.
uint16_t StagesAtLevel(uint8_t level);
inline bool RunsStage(uint8_t level, OptimiserStage stage) { return (StagesAtLevel(level) & stage) != 0; }
