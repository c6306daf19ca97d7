// Span-dependent jumps of the extended path: which long jump a jump macro falls back to, its size
// in each form, the short-range test, the sizing of a function's jumps until no jump changes size,
// and the displacement of an 8-bit relative jump, which is never wrapped.
#pragma once
#include <cstdint>
#include <vector>

#include "target/instructions.h"

// The jump macros' groups (JumpGroup) are a column of the instruction table.
namespace omf2 {

// The long jump a macro falls back to, in the order the controls are tested.
enum class LongJump : uint8_t {
    HugeLjmp,       // extended variant under ROM(HUGE): 3-byte LJMP, kept short
    ContiguousAjmp, // contiguous ROM modes: 3-byte AJMP (19-bit address)
    Mode2Relative,  // MODE2/MODE2PP, conditional group only: 3-byte relative jump
    PlainLjmp,      // ROM(LARGE)
    PlainAjmp       // ROM(COMPACT) and ROM(SMALL)
};

// The forms stored in a sized macro: 0 short, 1 and 2 long (by the long jump).
enum JumpForm : uint8_t { JF_SHORT = 0, JF_LONG1 = 1, JF_LONG2 = 2 };

struct JumpTarget {
    bool extendedHuge = false; // the extended variant with ROM(HUGE)
    bool contiguous = false;   // ROM(D512K) or ROM(D16M)
    bool mode2 = false;        // MODE2 or MODE2PP
    bool romLarge = true;      // ROM(LARGE)
    bool advanced = false;     // OBJECTADVANCED: sizes do not depend on distances
};

LongJump ChooseLongJump(const JumpTarget &target, JumpGroup group);
JumpForm LongForm(LongJump jump);
// Size of a macro whose short form has `shortSize` bytes, in range or not.
uint8_t JumpMacroSize(const JumpTarget &target, JumpGroup group, uint8_t shortSize, bool inRange);

// The reach of an 8-bit relative jump: bytes ahead of the next instruction, and behind it.
constexpr int32_t kForwardReach = 127;
constexpr int32_t kBackwardReach = 128;
// Address of a label that is not defined yet: always out of range.
constexpr uint32_t kUndefinedLabel = 0xFFFF;
// True when an 8-bit relative jump of `shortSize` bytes at `location` does not reach `target`.
bool IsOutOfShortRange(uint32_t target, uint32_t location, uint8_t shortSize);

// The displacement byte of an 8-bit relative jump ending at `end`. A target out of reach is
// error 253 naming the function, and the byte is 0: an offset is never wrapped.
uint8_t RelativeDisplacement8(uint32_t target, uint32_t end, const char *function);

} // namespace omf2
