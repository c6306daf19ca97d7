/*
 * Checks how a text file of register masks ends up in the regMask of function types. A table tests
 * the bit conversion alone; the fixture then writes a small file to a temporary stream, builds
 * function symbols by hand and has the readers look them up by name. Options and the symbol list
 * are globals, so SetUp restores default options, and the test that fills GlobalSymbols empties it
 * again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "base/arena.h"
#include "base/records.h"
#include "driver/regfile.h"
#include "symbols/symbol_table.h"

namespace {

struct MaskCase {
    uint32_t fileValue;
    uint16_t compilerMask;
};
void PrintTo(const MaskCase &c, std::ostream *os) { *os << std::hex << c.fileValue << " -> " << c.compilerMask; }

class ConvertRegMaskTable : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ConvertRegMaskTable, MapsFileBitsToCompilerBits) {
    EXPECT_EQ(ConvertRegMask(GetParam().fileValue), GetParam().compilerMask);
}

// The low byte is mirrored, so 0x0F becomes 0xF0. The conversion is not a plain OR of separate
// bits: the single-bit rows together would give 0x3FFF, but all ones give 0x24FF.
INSTANTIATE_TEST_SUITE_P(Bits, ConvertRegMaskTable,
                         ::testing::Values(MaskCase{0x0F, 0x00F0}, MaskCase{0x01, 0x0080}, MaskCase{0x80, 0x0001},
                                           MaskCase{1u << 26, 0x0100}, MaskCase{1u << 25, 0x0200},
                                           MaskCase{1u << 10, 0x0400}, MaskCase{1u << 29, 0x0800},
                                           MaskCase{1u << 28, 0x1000}, MaskCase{1u << 11, 0x2000},
                                           MaskCase{1u << 8, 0x0000}, // unmapped bits are dropped
                                           MaskCase{0xFFFFFFFFu, 0x24FF}));

class RegFile : public ::testing::Test {
  protected:
    void SetUp() override {
        Opt = OptionSettings{};
        file_ = std::tmpfile();
        // The stream is left at its end after writing, so a reader has to reposition it before the
        // first line can be found.
        std::fputs("  $0F  other\n"
                   "$0F Func_A\n"
                   "00FF  plain?fn\n"
                   "$FF func_a\n"
                   "8007  reg_fn\n"
                   "8003  _REG_FN\n",
                   file_);
    }
    void TearDown() override { std::fclose(file_); }

    Symbol *Function(const char *name) {
        Symbol *s = NewSymbol();
        s->name = s->plainName = InternName(name, std::strlen(name));
        s->type = NewType(TK_PROC, 0, nullptr);
        s->sclass = SC_EXTERN;
        s->Set(SU_REFERENCED);
        return s;
    }

    FILE *file_ = nullptr;
};

TEST_F(RegFile, FirstLineWithTheNameInAnyCaseGivesTheMask) {
    Symbol *f = Function("FUNC_A");
    ReadRegFileFor(f, file_);
    // $0F converts to 0x00F0 and 0x8000 is added; the later $FF line would have given 0x80FF.
    EXPECT_EQ(f->type->regMask, 0x80F0);
}

TEST_F(RegFile, MaskWithoutDollarIsTakenAsRead) {
    Symbol *f = Function("plain?fn");
    ReadRegFileFor(f, file_);
    EXPECT_EQ(f->type->regMask, 0x00FF);
}

TEST_F(RegFile, Mode2ppAddsTheCarryBit) {
    Opt.mode2 = 2;
    Symbol *f = Function("func_a");
    ReadRegFileFor(f, file_);
    EXPECT_EQ(f->type->regMask, 0x90F0);
}

// The file names functions as the object modules do: a function with register parameters by its
// decorated name.
TEST_F(RegFile, FunctionWithRegisterParametersByItsModuleName) {
    Symbol *f = Function("_REG_FN");
    // Makes the two names differ, because a lookup by plainName would take the 8007 line instead.
    f->plainName = InternName("REG_FN", 6);
    ReadRegFileFor(f, file_);
    EXPECT_EQ(f->type->regMask, 0x8003);
}

TEST_F(RegFile, OnlyReferencedExternalFunctionsAreRead) {
    Symbol *called = Function("func_a");
    Symbol *unused = Function("other");
    unused->Clear(SU_REFERENCED);
    Symbol *local = Function("plain?fn");
    local->sclass = SC_PUBLIC;
    called->next = unused;
    unused->next = local;
    GlobalSymbols = called;
    ReadRegFile(file_);
    GlobalSymbols = nullptr;
    EXPECT_EQ(called->type->regMask, 0x80F0);
    // Both skipped names do have a line in the file, so a zero mask here means the symbol was
    // passed over, not that its name was missing.
    EXPECT_EQ(unused->type->regMask, 0);
    EXPECT_EQ(local->type->regMask, 0);
}

} // namespace
