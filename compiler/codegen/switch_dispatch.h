// What the register rounds (ChooseSwitchForm, optimiser/switch_forms.h) and GenSwitch
// (codegen/gen_switch.cpp) agree on: the byte a switch dispatches on, and what each dispatch form
// costs as GenSwitch emits it, in code bytes and machine cycles.
#pragma once
#include <cstdint>

#include "triples/triple_sets.h"

// The byte of a case value that the dispatch compares: the high byte of an int whose cases share
// the low byte, else the low byte (a char's only byte).
inline uint8_t DispatchByte(uint32_t value, uint8_t form) {
    constexpr int kHighByteShift = 8;
    return static_cast<uint8_t>(form & kSwitchSharedLow ? value >> kHighByteShift : value);
}

// A dispatch form's code bytes and machine cycles.
struct SwitchCost {
    int bytes;
    int cycles;
};

// One case tested in a compare chain or before a jump table (ADD A,#k; JZ label), the cases of a
// range tested at once (ADD A,#-first; ADD A,#~(last - first); JNC label) and the chain's closing
// jump to the default label.
constexpr SwitchCost kCaseTestCost{4, 3}, kRangeTestCost{6, 4}, kChainEndCost{2, 2};

// The jump table over `entries` values: A brought to count from the first value when `subtracts`,
// the range check, the table's address, the entry's offset, JMP @A+DPTR, the entry's own jump and
// the entries.
SwitchCost JumpTableCost(int entries, bool subtracts);
