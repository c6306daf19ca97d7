// What the register rounds (ChooseSwitchForm, optimiser/switch_forms.h) and GenSwitch
// (codegen/gen_switch.cpp) agree on: the byte a switch dispatches on, and what each dispatch form
// costs in code bytes as GenSwitch emits it.
#pragma once
#include <cstdint>

#include "triples/triple_sets.h"

// The byte of a case value that the dispatch compares: the high byte of an int whose cases share
// the low byte, else the low byte (a char's only byte).
inline uint8_t DispatchByte(uint32_t value, uint8_t form) {
    constexpr int kHighByteShift = 8;
    return static_cast<uint8_t>(form & kSwitchSharedLow ? value >> kHighByteShift : value);
}

// The code bytes of one case tested in a compare chain or before a jump table (ADD A,#k; JZ label),
// of the cases of a range tested at once (ADD A,#-first; ADD A,#~(last - first); JNC label) and of
// the chain's closing jump to the default label.
constexpr int kCaseTestBytes = 4, kRangeTestBytes = 6, kChainEndBytes = 2;

// The code bytes of the jump table over `entries` values: A brought to count from the first value
// when `subtracts`, the range check, the table's address, the entry's offset, JMP @A+DPTR and the
// entries.
int JumpTableBytes(int entries, bool subtracts);
