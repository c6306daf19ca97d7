// The 80C251 register substitution at release: which instructions name the accumulator and B as
// R11 and R10 in each 80C251 mode, and that nothing changes outside them.
#include <gtest/gtest.h>

#include "base/records.h"
#include "peephole/rename_251.h"

namespace {

constexpr uint8_t kR7 = OK_R0 + 7, kR10 = OK_R0 + 10, kR11 = OK_R0 + 11;

struct RenameCase {
    uint8_t mode251;
    uint8_t mnemonic;
    uint8_t first, second;           // operand kinds before
    uint8_t firstAfter, secondAfter; // and after
};

TEST(Rename251, AccumulatorAndBBecomeR11AndR10WhereTheModeAsks) {
    static const RenameCase kCases[] = {
        // Source mode: beside a register in the register families.
        {1, MN_MOV, OK_A, kR7, kR11, kR7},
        {1, MN_MOV, kR7, OK_A, kR7, kR11},
        {1, MN_ADD, OK_A, OK_B, kR11, kR10},
        {1, MN_XRL, OK_ACC, kR7, kR11, kR7},
        {1, MN_SUB, OK_B, kR7, kR10, kR7},
        {1, MN_CMP, kR7, OK_A, kR7, kR11},
        {1, MN_MOV, OK_A, OK_IMMEDIATE, OK_A, OK_IMMEDIATE}, // an immediate keeps the 8051 form
        {1, MN_MOVX, OK_A, OK_AT_DPTR, OK_A, OK_AT_DPTR},    // not a register family
        {1, MN_SUBB, OK_A, kR7, OK_A, kR7},                  //
        // Binary mode: only the logic with A or B second.
        {2, MN_ANL, kR7, OK_A, kR7, kR11},
        {2, MN_MOV, OK_A, kR7, OK_A, kR7},
        {2, MN_ORL, OK_A, kR7, OK_A, kR7},
        {2, MN_XRL, kR7, OK_B, kR7, kR10},
        {2, MN_ADD, kR7, OK_A, kR7, OK_A},
        // Both modes: beside an indirect word or double-word register.
        {2, MN_MOV, OK_AT_WR0 + 2, OK_A, OK_AT_WR0 + 2, kR11},
        {1, MN_MOV, OK_B, OK_AT_PR0_DISP, kR10, OK_AT_PR0_DISP},
        // Plain 8051: nothing.
        {0, MN_MOV, OK_A, kR7, OK_A, kR7},
        {0, MN_MOV, OK_AT_WR0 + 2, OK_A, OK_AT_WR0 + 2, OK_A},
    };
    const OptionSettings saved = Opt;
    for (const RenameCase &c : kCases) {
        Opt.mode251 = c.mode251;
        AsmRec rec{};
        rec.mnemonic = c.mnemonic;
        rec.op[0].kind = c.first;
        rec.op[1].kind = c.second;
        RenameRegisters251(rec);
        EXPECT_EQ(rec.op[0].kind, c.firstAfter) << int(c.mode251) << " " << MnemonicName(c.mnemonic);
        EXPECT_EQ(rec.op[1].kind, c.secondAfter) << int(c.mode251) << " " << MnemonicName(c.mnemonic);
    }
    Opt = saved;
}

TEST(Rename251, AnOperandInEdataCountsAsIndirect) {
    const OptionSettings saved = Opt;
    Opt.mode251 = 2;
    AsmRec rec{};
    rec.mnemonic = MN_MOV;
    rec.op[0].kind = OK_SYM_DIRECT;
    rec.op[0].mspace = MS_EDATA;
    rec.op[1].kind = OK_B;
    RenameRegisters251(rec);
    EXPECT_EQ(rec.op[1].kind, kR10);
    Opt = saved;
}

} // namespace
