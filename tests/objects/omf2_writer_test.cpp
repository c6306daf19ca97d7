// The extended format's register masks: the function's 16-bit mask mapped to the 32-bit form.
#include <gtest/gtest.h>

#include "objout/omf2_records.h"

namespace {

struct MaskCase {
    uint16_t mask;
    uint32_t expected;
};

class RegisterMask32 : public testing::TestWithParam<MaskCase> {};

TEST_P(RegisterMask32, MapsEveryRegisterBit) { EXPECT_EQ(omf2::RegisterMask32(GetParam().mask), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Masks, RegisterMask32,
                         testing::Values(MaskCase{0x0001, 0x08000080}, // R0 is the highest of the low byte
                                         MaskCase{0x0080, 0x08000001}, MaskCase{0x0100, 0x0A000000},
                                         MaskCase{0x0200, 0x0C000000}, MaskCase{0x0400, 0x08000400},
                                         MaskCase{0x0800, 0x28000000}, MaskCase{0x1000, 0x18000000},
                                         MaskCase{0x2000, 0x08000800}, MaskCase{0x0000, 0xFFFFFFFF}, // not known
                                         MaskCase{0xFFFF, 0xFFFFFFFF},                               // every register
                                         MaskCase{0x8000, 0x80000000},   // known, no register changed
                                         MaskCase{0x4000, 0x80000000})); // bits above 13 map to nothing

} // namespace
