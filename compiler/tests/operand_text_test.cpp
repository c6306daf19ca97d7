// Operand texts of the generated-code listing and the SRC file: the forms the two share and the
// ones where they differ (names, C labels, the parts of an address).
#include <gtest/gtest.h>

#include <string>

#include "base/records.h"
#include "objout/operand_text.h"

namespace {

AsmOperand Operand(uint8_t kind, uint16_t value = 0, int16_t offset = 0, const char *name = nullptr) {
    AsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.offset = offset;
    op.name = name;
    return op;
}

std::string Text(const AsmOperand &op, OperandStyle style, uint8_t size = 2) {
    std::string out;
    AppendOperandText(out, op, size, style, "fn");
    return out;
}

struct TextCase {
    AsmOperand op;
    uint8_t size;
    const char *listing;
    const char *src;
};

TEST(OperandText, ListingAndSrcForms) {
    static Symbol label{};
    label.sclass = SC_LABEL;
    AsmOperand cLabel = Operand(OK_NAMED_LABEL, 0, 0, "top");
    cLabel.symbol = &label;
    AsmOperand wide = Operand(OK_ABS_DIRECT, 0x2345);
    wide.highWord = 1;
    AsmOperand allOnes = Operand(OK_IMMEDIATE, 0x1234);
    allOnes.mode = 1;
    const TextCase cases[] = {
        {Operand(OK_R0 + 7), 1, "R7", "R7"},
        {Operand(OK_IMMEDIATE, 0xFF, 0x12), 2, "#0111H", "#0111H"}, // the offset's low byte is added
        {allOnes, 3, "#0FFFF1234H", "#0FFFF1234H"},
        {Operand(OK_RELATIVE, 3), 2, "$ + 5H", "$ + 5H"}, // counted from the instruction's start
        {wide, 3, "0012345H", "0012345H"},                // "0%06XH" of the 24-bit address
        {Operand(OK_ABS_DIRECT, 0x2345), 3, "02345H", "02345H"},
        {Operand(OK_SYM_DIRECT, 0, 1, "i"), 2, "i+01H", "i+01H"},
        {Operand(OK_SYM_DIRECT, 0, -2, "mov"), 2, "mov-02H", "mov?-02H"}, // a reserved word in SRC
        {Operand(OK_SYM_IMMEDIATE, 0, 0, "tab"), 3, "#tab", "#tab"},
        {Operand(OK_HIGH, 0, 4, "tab"), 2, "#HIGH tab+04H", "#HIGH (tab+04H)"},
        {Operand(OK_LOW, 0, 0, "tab"), 2, "#LOW tab", "#LOW (tab)"},
        {Operand(OK_SYM_DIRECT, 4), 2, "?SC_4", "?SC_4"}, // a string constant's label
        {Operand(OK_LABEL, 12), 2, "?C0012", "?C0012"},
        {cLabel, 2, "top", "?fn?top"}, // a C label is qualified by its function in SRC
        {Operand(OK_AR0 + 5), 2, "AR5", "AR5"},
        {Operand(0xF9), 2, " *** Illegal Operand", " *** Illegal Operand"},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(Text(c.op, OperandStyle::Listing, c.size), c.listing) << c.listing;
        EXPECT_EQ(Text(c.op, OperandStyle::Src, c.size), c.src) << c.src;
    }
}

// The generic pointer's indirection is @PR0 in the 80C51MX names and @GP0 in the MODE2 core's.
TEST(OperandText, TheGenericPointersIndirectionByCore) {
    struct Case {
        uint8_t mode2, kind;
        uint16_t value;
        const char *text;
    };
    const Case cases[] = {
        {0, OK_AT_PR0, 0, "@PR0"},          {0, OK_AT_PR0_DISP, 2, "@PR0+02H"}, {2, OK_AT_PR0, 0, "@GP0"},
        {2, OK_AT_PR0_DISP, 2, "@GP0+02H"}, {1, OK_AT_PR0, 0, "@GP0"},
    };
    const OptionSettings saved = Opt;
    for (const Case &c : cases) {
        Opt.mode2 = c.mode2;
        EXPECT_EQ(Text(Operand(c.kind, c.value), OperandStyle::Src), c.text) << c.text;
    }
    Opt = saved;
}

TEST(OperandText, ListShowsNoRegisterUseOrMaskOperands) {
    AsmRec rec{};
    rec.mnemonic = MN_LCALL;
    rec.size = 3;
    rec.op[0] = Operand(OK_SYM_DIRECT, 0, 0, "ext");
    rec.op[1] = Operand(OK_REG_USE);
    rec.op[2] = Operand(OK_REG_MASK, 0xFF);
    std::string out;
    AppendOperandList(out, rec, OperandStyle::Listing, "");
    EXPECT_EQ(out, "ext");
    rec.mnemonic = MN_MOV;
    rec.op[1] = Operand(OK_IMMEDIATE, 1);
    rec.op[2] = Operand(OK_NONE);
    out.clear();
    AppendOperandList(out, rec, OperandStyle::Listing, "");
    EXPECT_EQ(out, "ext,#01H");
}

// EMOV is shown as MOVG under MODE2PP, and MOVX through R0 or R1 as MOVE under MOD_MX51P with SDATA.
TEST(OperandText, MnemonicsOfTheTargetsOwnNames) {
    struct Case {
        uint8_t mnemonic, first, second;
        uint8_t mode2, tamskX, sdata;
        const char *text;
    };
    const Case cases[] = {
        {MN_EMOV, OK_A, OK_AT_PR0, 2, 0, 0, "MOVG "},  {MN_EMOV, OK_A, OK_AT_PR0, 1, 0, 0, "EMOV "},
        {MN_MOVX, OK_A, OK_AT_R1, 0, 2, 1, "MOVE "},   {MN_MOVX, OK_AT_R0, OK_A, 0, 2, 1, "MOVE "},
        {MN_MOVX, OK_A, OK_AT_DPTR, 0, 2, 1, "MOVX "}, {MN_MOVX, OK_A, OK_AT_R0, 0, 2, 0, "MOVX "},
        {MN_MOVX, OK_A, OK_AT_R0, 0, 1, 1, "MOVX "},
    };
    const OptionSettings saved = Opt;
    for (const Case &c : cases) {
        Opt.mode2 = c.mode2;
        Opt.tamskX = c.tamskX;
        Opt.sdata = c.sdata;
        AsmRec rec{};
        rec.mnemonic = c.mnemonic;
        rec.op[0].kind = c.first;
        rec.op[1].kind = c.second;
        EXPECT_STREQ(MnemonicText(rec), c.text) << MnemonicName(c.mnemonic);
    }
    Opt = saved;
}

} // namespace
