// Register assignment: every operation gets a location code, the register or group that holds
// its value (or a mark that the value stays in memory, goes straight into a store or is not
// needed). A round simulates which register holds which value and chooses free ones; a round
// that cannot is followed by another with other defaults, and 30 failed rounds end the
// compilation with a report that names a lower OPTIMIZE level for the function.
#pragma once
#include <cstdint>

#include "optimiser/back_end.h"
#include "triples/location_codes.h"

constexpr int kMaxRounds = 30;
// A triple's preferred register: bit 7 forced, the code below.
constexpr uint8_t kPreferredForced = 0x80;
constexpr uint8_t kPreferredCode = 0x7F;

// The two register assignments: before the optimiser's stages and after them.
enum class RoundsMode : uint8_t { BeforeStages, AfterStages };
void RegisterRounds(BackEndFunction &fn, RoundsMode mode);

// The default location of a new round, by column.
uint8_t DefaultLocation(const Triple &t, int round);
// The first free register group for the value's column (none: 0), as register assignment picks
// it when nothing else decides.
uint8_t FreeRegisterByColumn(const Triple &t, uint16_t busy, uint8_t level);
// Where a function's value is returned, by column.
uint8_t ReturnLocation(uint8_t column);
// The registers the code of an operation destroys.
uint16_t RegistersClobbered(const Triple &t);
// The registers an indirect STORE fills with its value before it sets its address up (none: 0).
uint16_t RegistersLoadedBeforeAddress(const Triple &store);
