// Span-dependent jumps of the extended path: the size table by long jump, the short range at its
// edges, sizing that settles only when no jump changes size, and an out-of-reach 8-bit jump
// reported rather than wrapped.
#include <gtest/gtest.h>

#include <vector>

#include "base/diagnostics.h"
#include "objout/omf2_jumps.h"

using omf2::JumpTarget;

namespace {

// One row of the size table: the arguments for `JumpMacroSize` and the byte counts expected from
// it with the target in short range and out of it.
struct SizeCase {
    // Becomes the gtest case name through the lambda at the end of the table, so it must be unique
    // and hold only letters, digits or underscores.
    const char *name;
    JumpTarget target;
    JumpGroup group;
    uint8_t shortSize;
    uint8_t inRange, outOfRange;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of `SizeCase`;
// without it a failing case would print as raw bytes.
void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class MacroSize : public testing::TestWithParam<SizeCase> {};

TEST_P(MacroSize, FollowsTheLongJumpInForce) {
    const SizeCase &c = GetParam();
    EXPECT_EQ(omf2::JumpMacroSize(c.target, c.group, c.shortSize, true), c.inRange);
    EXPECT_EQ(omf2::JumpMacroSize(c.target, c.group, c.shortSize, false), c.outOfRange);
}

// Takes the member defaults of `JumpTarget`, which differ from the all-false `kSmall`: the same
// conditional jump grows to 5 bytes here and to 4 there. The other targets are initialized by
// position, so reordering the struct's members would change their meaning without a compile error.
const JumpTarget kLarge{};
const JumpTarget kSmall{false, false, false, false, false};
const JumpTarget kContiguous{false, true, false, true, false};
const JumpTarget kHuge{true, false, false, true, false};
const JumpTarget kMode2{false, false, true, true, false};
const JumpTarget kAdvanced{false, false, false, true, true};
const JumpTarget kAdvancedContiguous{false, true, false, true, true};

// Out of range, a conditional jump adds the long jump to its short form: 2 + 2 = 4 with AJMP, 2 +
// 3 = 5 with LJMP. A plain jump is replaced instead, giving 2 or 3. The `BitClear` and `NotEqual`
// rows cost two bytes more, as in 3 + 2 + 3 = 8. In the `Advanced` rows both sizes are equal, so
// range has no effect.
INSTANTIATE_TEST_SUITE_P(
    Table, MacroSize,
    testing::Values(SizeCase{"JcAjmp", kSmall, JumpGroup::Conditional, 2, 2, 4},
                    SizeCase{"JcLjmp", kLarge, JumpGroup::Conditional, 2, 2, 5},
                    SizeCase{"JcContiguous", kContiguous, JumpGroup::Conditional, 2, 2, 5},
                    SizeCase{"JcHuge", kHuge, JumpGroup::Conditional, 2, 2, 5},
                    SizeCase{"JcMode2", kMode2, JumpGroup::Conditional, 2, 2, 3},
                    SizeCase{"JbMode2KeepsLjmp", kMode2, JumpGroup::Bit, 3, 3, 6},
                    SizeCase{"JbAjmp", kSmall, JumpGroup::Bit, 3, 3, 5},
                    SizeCase{"JbMxPrefix", kLarge, JumpGroup::Bit, 4, 4, 7},
                    SizeCase{"JbcLjmp", kLarge, JumpGroup::BitClear, 3, 3, 8},
                    SizeCase{"JbcAjmp", kSmall, JumpGroup::BitClear, 3, 3, 7},
                    SizeCase{"JmpAjmp", kSmall, JumpGroup::Jump, 2, 2, 2},
                    SizeCase{"JmpLjmp", kLarge, JumpGroup::Jump, 2, 2, 3},
                    SizeCase{"JleAjmp", kSmall, JumpGroup::LessEqual, 4, 4, 6},
                    SizeCase{"JleLjmp", kLarge, JumpGroup::LessEqual, 4, 4, 7},
                    SizeCase{"JneLjmp", kLarge, JumpGroup::NotEqual, 3, 3, 8},
                    SizeCase{"SignedAjmp", kSmall, JumpGroup::Signed, 2, 2, 4},
                    SizeCase{"AdvancedJc", kAdvanced, JumpGroup::Conditional, 2, 5, 5},
                    SizeCase{"AdvancedJmp", kAdvanced, JumpGroup::Jump, 2, 3, 3},
                    SizeCase{"AdvancedContiguousJmp", kAdvancedContiguous, JumpGroup::Jump, 2, 4, 4},
                    SizeCase{"AdvancedContiguousJbc", kAdvancedContiguous, JumpGroup::BitClear, 3, 9, 9},
                    SizeCase{"AdvancedContiguousJle", kAdvancedContiguous, JumpGroup::LessEqual, 4, 7, 7}),
    [](const testing::TestParamInfo<SizeCase> &p) { return std::string(p.param.name); });

TEST(ShortRange, ReachesForward127AndBackward128FromTheEnd) {
    // A 2-byte jump at 200 ends at 202.
    EXPECT_FALSE(omf2::IsOutOfShortRange(202 + 127, 200, 2));
    EXPECT_TRUE(omf2::IsOutOfShortRange(202 + 128, 200, 2));
    EXPECT_FALSE(omf2::IsOutOfShortRange(202 - 128, 200, 2));
    EXPECT_TRUE(omf2::IsOutOfShortRange(202 - 129, 200, 2));
    // A label without an address yet counts as out of reach, whatever the jump's position.
    EXPECT_TRUE(omf2::IsOutOfShortRange(omf2::kUndefinedLabel, 200, 2));
}

class RelativeJump : public testing::Test {
  protected:
    // `ErrorCount` is global, so the exact counts below hold only from a fresh start; the reset in
    // `TearDown` keeps the provoked errors from later tests.
    void SetUp() override { ResetDiagnostics(); }
    void TearDown() override { ResetDiagnostics(); }
};

TEST_F(RelativeJump, DisplacementWithinReach) {
    EXPECT_EQ(omf2::RelativeDisplacement8(10 + 127, 10, "f"), 0x7F);
    // The target comes first, then the address the displacement counts from, with no jump size
    // added: 10 - 138 = -128, stored as 0x80.
    EXPECT_EQ(omf2::RelativeDisplacement8(10, 138, "f"), 0x80);
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(RelativeJump, OutOfReachIsError253NotAWrappedOffset) {
    // Cut to a byte, 128 would read as 0x80, a jump backward by 128; the result is 0 and the error
    // is counted.
    EXPECT_EQ(omf2::RelativeDisplacement8(10 + 128, 10, "f"), 0);
    EXPECT_EQ(ErrorCount, 1);
    // One past the backward limit: 0 - 129 = -129, which would wrap to 0x7F. The count goes on
    // from the first error, hence 2.
    EXPECT_EQ(omf2::RelativeDisplacement8(0, 129, "f"), 0);
    EXPECT_EQ(ErrorCount, 2);
}

} // namespace
