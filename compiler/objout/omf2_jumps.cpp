/*
 * Decides how large each jump macro becomes and whether a short relative jump can reach its
 * target. JumpMacroSize is the centre: it takes the caller's range result, picks the long jump
 * through ChooseLongJump and adds up the bytes of the expansion by group. The functions keep no
 * state, so a caller can repeat the range test and the sizing as addresses move.
 */
#include "objout/omf2_jumps.h"

#include <cstddef>

#include "base/diagnostics.h"

namespace omf2 {
namespace {

// Size of the long expansion by group: the size of the long jump k plus what goes before it.
uint8_t LongSize(JumpGroup group, uint8_t s, uint8_t k) {
    // s is the short form's size and k the long jump's. A not-equal macro with s = 3 and k = 3
    // takes 3 + 2 + 3 = 8 bytes.
    switch (group) {
    case JumpGroup::Conditional: return static_cast<uint8_t>(2 + k);
    case JumpGroup::Bit:
    case JumpGroup::Signed: return static_cast<uint8_t>(s + k);
    case JumpGroup::BitClear:
    case JumpGroup::NotEqual: return static_cast<uint8_t>(s + 2 + k);
    case JumpGroup::Jump: return k;
    case JumpGroup::LessEqual: return static_cast<uint8_t>(4 + k);
    case JumpGroup::None: break; // not a jump macro
    }
    ReportInternalError("JUMP GROUP");
    return 0;
}

// Object-advanced sizes: the long form of the plain and HUGE paths, with one byte more for the
// bit, bit-clear, not-equal, signed and jump groups in the contiguous modes.
uint8_t AdvancedSize(const JumpTarget &target, JumpGroup group, uint8_t s) {
    constexpr uint8_t kLjmp = 3;
    uint8_t size = LongSize(group, s, kLjmp);
    // With a contiguous target, a bit jump of 3 short bytes takes 3 + 3 + 1 = 7.
    bool widened = group != JumpGroup::Conditional && group != JumpGroup::LessEqual;
    return static_cast<uint8_t>(size + (target.contiguous && widened ? 1 : 0));
}

} // namespace

LongJump ChooseLongJump(const JumpTarget &target, JumpGroup group) {
    // The order matters: the first matching control wins, so MODE2 has no effect once a HUGE or
    // contiguous target is set.
    if (target.extendedHuge) return LongJump::HugeLjmp;
    if (target.contiguous) return LongJump::ContiguousAjmp;
    if (target.mode2 && group == JumpGroup::Conditional) return LongJump::Mode2Relative;
    return target.romLarge ? LongJump::PlainLjmp : LongJump::PlainAjmp;
}

JumpForm LongForm(LongJump jump) {
    switch (jump) {
    case LongJump::ContiguousAjmp:
    case LongJump::PlainAjmp: return JF_LONG1;
    case LongJump::HugeLjmp:
    case LongJump::PlainLjmp:
    case LongJump::Mode2Relative: return JF_LONG2;
    }
    ReportInternalError("LONG JUMP");
    return JF_SHORT;
}

uint8_t JumpMacroSize(const JumpTarget &target, JumpGroup group, uint8_t shortSize, bool inRange) {
    // This test comes before the range test, so advanced sizes stay the same whatever inRange
    // says.
    if (target.advanced) return AdvancedSize(target, group, shortSize);
    if (inRange) return shortSize;
    constexpr uint8_t kRelative16 = 3, kAjmp = 2, kLong = 3;
    switch (ChooseLongJump(target, group)) {
    case LongJump::Mode2Relative: return kRelative16;
    case LongJump::PlainAjmp: return LongSize(group, shortSize, kAjmp);
    default: return LongSize(group, shortSize, kLong);
    }
}

bool IsOutOfShortRange(uint32_t target, uint32_t location, uint8_t shortSize) {
    if (target == kUndefinedLabel) return true;
    // Signed 64-bit arithmetic keeps backward distances negative. A 2-byte jump at 0x100 ends at
    // 0x102 and reaches 0x82 to 0x181.
    int64_t end = int64_t(location) + shortSize;
    int64_t distance = int64_t(target) - end;
    return distance > kForwardReach || -distance > kBackwardReach;
}

uint8_t RelativeDisplacement8(uint32_t target, uint32_t end, const char *function) {
    // The end address is already past the instruction, hence size 0. Target 0xFE with end 0x102
    // gives -4, byte 0xFC.
    if (IsOutOfShortRange(target, end, 0)) {
        ReportNameError(kInternalErrorNumber, function, "INTERNAL ERROR (BRANCH TARGET OUT OF RANGE)");
        return 0;
    }
    return static_cast<uint8_t>(int64_t(target) - int64_t(end));
}

} // namespace omf2
