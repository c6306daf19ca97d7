// The property table that the triple generator reads, and the register masks of register codes.
#include "target/codegen_props.h"
#include "target/registers.h"
#include "tests/expr_test_support.h"
#include "triples/work_records.h"

namespace {

using CodegenPropsTest = ExprLayerTest;

// The first argument picks the operator's row and the second the type's column. The expected bytes
// are the raw table contents, so a deliberate change to one of these cells has to be repeated
// here.
TEST_F(CodegenPropsTest, SampleCellsOfOperatorsAndConversions) {
    struct Cell {
        uint8_t op, column, props;
    };
    const Cell cells[] = {{TO_LOAD, TC_INT, 0x23},   {TO_LOAD, TC_PTR, 0x00},  {TO_STORE, TC_CHAR, 0x43},
                          {TO_STORE, TC_PTR, 0x40},  {TO_ADD, TC_OFFS2, 0x61}, {TO_MOD, TC_CHAR, 0x23},
                          {TO_MUL, TC_OFFS, 0x41},   {TO_CMP, TC_BIT, 0x03},   {TO_ICALL, TC_OFFS, 0x00},
                          {TO_PARM1, TC_VOID, 0x40}, {TO_CALL, TC_INT, 0x00},  {TO_NOP, TC_VOID, 0x00}};
    // The message names the operator but not the column. Where an operator is sampled twice, as
    // TO_LOAD is, the expected value tells the two cells apart.
    for (const Cell &c : cells) EXPECT_EQ(CodegenProps(c.op, c.column), c.props) << TripleOpName[c.op];
    EXPECT_EQ(CastProps(TC_CHAR, TC_INT), 0x6b);
    EXPECT_EQ(CastProps(TC_UCHAR, TC_CHAR), 0x04);
    EXPECT_EQ(CastProps(TC_OFFS1, TC_OFFS2), 0x4b);
    EXPECT_EQ(CastProps(TC_FLOAT, TC_INT), 0x00);
    EXPECT_EQ(CastProps(TC_VOID, TC_CHAR), 0x00);
}

// Setting the option does not change the table by itself. SetLongProps rewrites the cells from
// Opt.mode251, so it has to run again after each change of the mode.
TEST_F(CodegenPropsTest, LongAddAndSubDependOnThe251Modes) {
    Opt.mode251 = 1;
    SetLongProps();
    EXPECT_EQ(CodegenProps(TO_ADD, TC_LONG), 0);
    EXPECT_EQ(CodegenProps(TO_SUB, TC_ULONG), 0);
    Opt.mode251 = 0;
    // The second call has to put the value back and not merely leave the cell alone, since the
    // first call has just set it to 0.
    SetLongProps();
    EXPECT_EQ(CodegenProps(TO_SUB, TC_LONG), 0x63);
}

// Under variable banking a float store goes from 0x41 to 0x40, losing its lowest bit, while the
// int store keeps 0x43.
TEST_F(CodegenPropsTest, ConstStoresOfWideValuesOffUnderVariableBanking) {
    ClearConstStoreProps();
    EXPECT_EQ(CodegenProps(TO_STORE, TC_FLOAT), 0x41);
    Opt.varBanking = 1;
    ClearConstStoreProps();
    EXPECT_EQ(CodegenProps(TO_STORE, TC_LONG), 0x40);
    EXPECT_EQ(CodegenProps(TO_STORE, TC_FLOAT), 0x40);
    EXPECT_EQ(CodegenProps(TO_STORE, TC_INT), 0x43);
}

// Bit 0 stands for R7 and the bits rise as the register number falls, up to 0x0080 for R0. A group
// is the union of its registers: code 20 is R4 and R5, 0x0008 | 0x0004 = 0x000C.
TEST(RegisterMasks, RegisterCodes) {
    EXPECT_EQ(RegisterCodeMask(7), 0x0001);
    EXPECT_EQ(RegisterCodeMask(22), 0x0003);
    EXPECT_EQ(RegisterCodeMask(20), 0x000C);
    EXPECT_EQ(RegisterCodeMask(36), 0x000F);
    EXPECT_EQ(RegisterCodeMask(9), 0x0070);
    EXPECT_EQ(RegisterCodeMask(16), 0x0300);
    EXPECT_EQ(RegisterCodeMask(17), 0x0080);
    // A code without registers in the mask yields 0, so it overlaps nothing when masks are ANDed.
    EXPECT_EQ(RegisterCodeMask(47), 0);
    // A long in R4..R7 overlaps an int in R4/R5; three chars in R7, R5, R3 do not.
    EXPECT_NE(RegisterCodeMask(36) & RegisterCodeMask(20), 0);
    EXPECT_EQ(RegisterCodeMask(7) & RegisterCodeMask(5), 0);
}

} // namespace
