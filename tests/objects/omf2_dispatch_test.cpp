// The extended path's dispatch rows: classes of sample rows and the guard at the table's edge.
#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "objout/omf2_dispatch.h"

namespace {

class Dispatch : public testing::Test {
  protected:
    void SetUp() override { ResetDiagnostics(); }
    void TearDown() override { ResetDiagnostics(); }
};

TEST_F(Dispatch, ClassesOfInstructionsPseudoOpsAndMacros) {
    struct Row {
        uint8_t mnemonic;
        omf2::DispatchClass expected;
    };
    for (Row r : {Row{MN_MOV, omf2::DC_INSTRUCTION}, Row{MN_LINE, omf2::DC_PSEUDO}, Row{MN_XJMP, omf2::DC_MACRO},
                  Row{MN_XDJNZ, omf2::DC_INSTRUCTION}, Row{MN_BSLE, omf2::DC_MACRO}, Row{99, omf2::DC_PSEUDO},
                  Row{121, omf2::DC_MACRO}}) {
        omf2::DispatchClass c{};
        EXPECT_TRUE(omf2::DispatchClassOf(r.mnemonic, &c)) << int(r.mnemonic);
        EXPECT_EQ(c, r.expected) << int(r.mnemonic);
    }
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(Dispatch, LastRowAcceptedFirstNumberPastTheTableRefused) {
    omf2::DispatchClass c{};
    EXPECT_TRUE(omf2::DispatchClassOf(123, &c)); // CMPWX
    EXPECT_EQ(c, omf2::DC_INSTRUCTION);
    EXPECT_EQ(ErrorCount, 0);
    EXPECT_FALSE(omf2::DispatchClassOf(124, &c));
    EXPECT_EQ(ErrorCount, 1); // INTERNAL ERROR (bad instruction)
    EXPECT_FALSE(omf2::DispatchClassOf(255, &c));
    EXPECT_EQ(ErrorCount, 2);
}

} // namespace
