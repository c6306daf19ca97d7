// The instruction table's mnemonic numbering, listing names, operand forms, jump relations and the
// larger cores' forms, and the deleted mark of a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "target/asm_rec.h"

namespace {

struct NamedRow {
    int number;
    const char *name;
};

// Row boundaries of every group, and each name the table holds twice.
const NamedRow kRows[] = {
    {0, "ACALL"},   {5, "CALL "},   {24, "MOV  "},  {44, "XRL  "},  {45, "DB   "},  {46, "DW   "},  {47, "INT  "},
    {48, "USING"},  {49, "BLOCK"},  {50, "xDJNZ"},  {57, "xJMP "},  {59, "xJNE "},  {63, "xJLT "},  {64, "LINE "},
    {65, "ENTER"},  {66, "LEAVE"},  {67, "LAB  "},  {68, "ADD8 "},  {69, "RASN "},  {70, "TASM "},  {71, "SUB  "},
    {84, "JE   "},  {85, "JNE  "},  {86, "BSLE "},  {92, "BE   "},  {93, "BNE  "},  {94, "TRAP "},  {98, "CMP  "},
    {101, "RJC  "}, {104, "JMPI "}, {105, "SYNC "}, {107, "POPA "}, {108, "DW   "}, {109, "EMOV "}, {112, "JNE  "},
    {115, "JE   "}, {116, "JMPI "}, {120, "MOVX "}, {121, "BNE  "}, {122, "BE   "}, {123, "CMPWX"}, {26, "MOVX "},
};

TEST(InstructionTable, NumbersNameTheRowsOfEveryGroup) {
    for (const NamedRow &row : kRows) EXPECT_STREQ(MnemonicName(row.number), row.name) << row.number;
}

TEST(InstructionTable, EveryRowIsFiveCharactersAndNul) {
    static_assert(std::size(kInstructionTable) == 124);
    for (int i = 0; i < kMnemonicCount; ++i) {
        EXPECT_EQ(std::strlen(MnemonicName(i)), 5u) << i;
        EXPECT_NE(MnemonicName(i)[0], ' ') << i;
    }
}

TEST(InstructionTable, SecondRowsOfTwiceNamedMnemonicsHaveTheirOwnNumbers) {
    const std::pair<Mnemonic, Mnemonic> twins[] = {{MN_DW, MN_DW_REL},   {MN_JNE, MN_JNE_X},   {MN_JE, MN_JE_X},
                                                   {MN_JMPI, MN_JMPI_X}, {MN_MOVX, MN_MOVX_X}, {MN_BNE, MN_BNE_X},
                                                   {MN_BE, MN_BE_X}};
    for (auto [first, second] : twins) {
        EXPECT_NE(first, second);
        EXPECT_STREQ(MnemonicName(first), MnemonicName(second)) << int(first);
    }
}

// An 8051 row without operand forms would encode to nothing and be refused by jvAsm.
TEST(InstructionTable, EveryInstructionOfThe8051HasOperandForms) {
    for (int i = 0; i < kMnemonicCount; ++i) {
        if (InInstructionGroup(i, kGroup8051)) {
            EXPECT_NE(FormsOf(i), kFormsNone) << MnemonicName(i);
        }
    }
    EXPECT_EQ(FormsOf(kMnemonicNone), kFormsNone);
}

// A jump's relations lead back: the opposite of the opposite condition, the short form of a
// conditional jump's macro, and MODE2's relative jump on the opposite condition.
TEST(InstructionTable, JumpRelationsLeadBackToTheJump) {
    int inverses = 0, macros = 0;
    for (int m = 0; m < kMnemonicCount; ++m) {
        if (const uint8_t inverse = InverseJumpOf(m); inverse != kMnemonicNone) {
            ++inverses;
            EXPECT_EQ(InverseJumpOf(inverse), m) << MnemonicName(m);
            EXPECT_EQ(InInstructionGroup(inverse, kGroup8051), InInstructionGroup(m, kGroup8051)) << MnemonicName(m);
            if (Relative16JumpOf(m) != kMnemonicNone) {
                EXPECT_EQ(Relative16JumpOf(inverse), InverseJumpOf(Relative16JumpOf(m))) << MnemonicName(m);
            }
        }
        const uint8_t macro = SpanMacroOf(m);
        if (macro == kMnemonicNone) continue;
        ++macros;
        EXPECT_TRUE(IsJumpMacro(macro)) << MnemonicName(m);
        EXPECT_TRUE(HasInstructionFlag(m, kInsLabelJump)) << MnemonicName(m);
        // SJMP stands for the unconditional jumps: AJMP and LJMP are the macro's long forms.
        if (macro != MN_XJMP) {
            EXPECT_EQ(ShortJumpOf(macro), m) << MnemonicName(m);
        }
    }
    EXPECT_EQ(inverses, 20);
    EXPECT_EQ(macros, 12);
}

// Every macro with a short form is a jump to a label, and so is its short form, which takes its
// target where the macro does.
TEST(InstructionTable, MacrosJumpWhereTheirShortFormsJump) {
    for (int m = 0; m < kMnemonicCount; ++m) {
        const uint8_t shortJump = ShortJumpOf(m);
        if (shortJump == kMnemonicNone) continue;
        EXPECT_TRUE(HasInstructionFlag(m, kInsLabelJump)) << MnemonicName(m);
        EXPECT_TRUE(HasInstructionFlag(shortJump, kInsLabelJump | kInsOtherBranch)) << MnemonicName(m);
    }
    EXPECT_EQ(JumpTargetSlot(MN_XJNE), 2);
    EXPECT_EQ(JumpTargetSlot(MN_XJBC), 1);
    EXPECT_EQ(JumpTargetSlot(MN_DJNZ), 1);
    EXPECT_EQ(JumpTargetSlot(MN_BSLE), 0);
    EXPECT_EQ(JumpTargetSlot(MN_XJLE), 0);
}

// Every jump macro, and every other row with a short form (the larger cores' branches), has a group,
// and no other row: the group says what stands before the long jump, so it must agree with the short
// form. A reversed short jump needs an opposite condition; a short jump with an effect (JBC, CJNE,
// DJNZ) is its own macro's and is skipped over by SJMP; xJMP falls back to the long jump alone.
TEST(InstructionTable, JumpGroupsAgreeWithTheShortForms) {
    for (int m = 0; m < kMnemonicCount; ++m) {
        const JumpGroup group = JumpGroupOf(m);
        const uint8_t shortJump = ShortJumpOf(m);
        EXPECT_EQ(group != JumpGroup::None, IsJumpMacro(m) || shortJump != kMnemonicNone) << MnemonicName(m);
        if (group == JumpGroup::None) continue;
        // The larger cores' branches are the signed group, the 8051's macros the others.
        EXPECT_EQ(group == JumpGroup::Signed, !IsJumpMacro(m)) << MnemonicName(m);
        switch (group) {
        case JumpGroup::Conditional:
        case JumpGroup::Signed:
        case JumpGroup::Bit:
            EXPECT_NE(InverseJumpOf(shortJump), kMnemonicNone) << MnemonicName(m);
            EXPECT_EQ(group == JumpGroup::Bit, FormsOf(shortJump) == kFormsBitRelative) << MnemonicName(m);
            break;
        case JumpGroup::BitClear:
        case JumpGroup::NotEqual:
        case JumpGroup::Jump:
            EXPECT_EQ(InverseJumpOf(shortJump), kMnemonicNone) << MnemonicName(m);
            EXPECT_EQ(SpanMacroOf(shortJump), m) << MnemonicName(m);
            EXPECT_EQ(group == JumpGroup::Jump, JumpTargetSlot(shortJump) == 0) << MnemonicName(m);
            break;
        case JumpGroup::LessEqual: EXPECT_EQ(shortJump, kMnemonicNone) << MnemonicName(m); break;
        case JumpGroup::None: break;
        }
    }
}

// The larger cores' forms find their opcodes in the row: the 80C251 register forms in their own
// column, the jump and single forms in column 3, which no 8051 form of theirs needs; MODE2's forms
// open with one of its escape bytes. A relative form is a conditional jump whose opposite jump has
// the same form.
TEST(InstructionTable, WideFormsFindTheirOpcodesInTheRow) {
    const uint8_t escapes[] = {kEscF1, kEscC1, kEscD1, kEscE1};
    for (int m = 0; m < kMnemonicCount; ++m) {
        const WideForms &w = WideFormsOf(m);
        const bool registerForm = w.form == kWideRegister || w.form == kWideShift || w.form == kWideMultiply ||
                                  w.form == kWideStack || w.form == kWideExtend;
        EXPECT_EQ(w.opcode != 0, registerForm) << MnemonicName(m);
        const bool escaped = w.form == kWideEscaped || w.form == kWideStack || w.form == kWideAccumulator;
        if (escaped) {
            EXPECT_NE(w.escape, 0) << MnemonicName(m);
        }
        if (w.escape != 0) {
            EXPECT_TRUE(escaped || w.form == kWideRegister) << MnemonicName(m);
            EXPECT_NE(std::find(std::begin(escapes), std::end(escapes), w.escape), std::end(escapes))
                << MnemonicName(m);
        } else {
            EXPECT_EQ(w.escaped, 0) << MnemonicName(m);
        }
        const bool relative = w.form == kWideRelative || w.form == kWidePrefixedRelative || w.form == kWideRelative16;
        if (relative || w.form == kWideAlone || w.form == kWidePrefixedLong) {
            EXPECT_NE(BaseOpcode(m), 0) << MnemonicName(m);
            EXPECT_EQ(FormsOf(m), kFormsNone) << MnemonicName(m);
        }
        if (relative) {
            ASSERT_NE(InverseJumpOf(m), kMnemonicNone) << MnemonicName(m);
            EXPECT_EQ(WideFormsOf(InverseJumpOf(m)).form, w.form) << MnemonicName(m);
        }
    }
}

TEST(AsmRec, DeletionKeepsTheMnemonic) {
    AsmRec rec{};
    rec.mnemonic = MN_MOV;
    EXPECT_FALSE(IsDeleted(rec));
    MarkDeleted(rec);
    EXPECT_TRUE(IsDeleted(rec));
    EXPECT_EQ(rec.mnemonic, MN_MOV);
    AsmRec work{};
    work.mnemonic = kMnemonicNone; // the empty work record is not a deleted one
    EXPECT_FALSE(IsDeleted(work));
}

} // namespace
