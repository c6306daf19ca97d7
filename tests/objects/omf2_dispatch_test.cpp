// The extended path's dispatch rows: classes of sample rows and the guard at the table's edge.
#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "objout/omf2_dispatch.h"

namespace {

class Dispatch : public testing::Test {
  protected:
    // The tests compare ErrorCount with absolute values, so each must start from a reset count,
    // whatever ran before it.
    void SetUp() override { ResetDiagnostics(); }
    void TearDown() override { ResetDiagnostics(); }
};

TEST_F(Dispatch, ClassesOfInstructionsPseudoOpsAndMacros) {
    struct Row {
        uint8_t mnemonic;
        DispatchClass expected;
    };
    for (Row r : {Row{MN_MOV, DC_INSTRUCTION}, Row{MN_LINE, DC_PSEUDO}, Row{MN_XJMP, DC_MACRO},
                  Row{MN_XDJNZ, DC_INSTRUCTION}, Row{MN_BSLE, DC_MACRO}, Row{99, DC_PSEUDO}, Row{121, DC_MACRO}}) {
        // Fresh for each row, so a class left over from the previous row cannot satisfy the
        // comparison.
        DispatchClass c{};
        // The int cast makes a failure print the mnemonic as a number; a streamed uint8_t would
        // appear as a character.
        EXPECT_TRUE(omf2::DispatchClassOf(r.mnemonic, &c)) << int(r.mnemonic);
        EXPECT_EQ(c, r.expected) << int(r.mnemonic);
    }
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(Dispatch, LastRowAcceptedFirstNumberPastTheTableRefused) {
    DispatchClass c{};
    EXPECT_TRUE(omf2::DispatchClassOf(123, &c)); // CMPWX
    EXPECT_EQ(c, DC_INSTRUCTION);
    EXPECT_EQ(ErrorCount, 0);
    EXPECT_FALSE(omf2::DispatchClassOf(124, &c));
    EXPECT_EQ(ErrorCount, 1); // INTERNAL ERROR (bad instruction)
    // 255 is the largest uint8_t. The count is not reset after 124, so 2 means one error per
    // refusal.
    EXPECT_FALSE(omf2::DispatchClassOf(255, &c));
    EXPECT_EQ(ErrorCount, 2);
}

} // namespace
