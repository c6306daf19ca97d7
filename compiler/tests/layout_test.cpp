// Layout of declared objects: struct and union members, bit-fields, enum types, pointer sizes,
// storage of locals, decorated function names and parameter registers.
#include <gtest/gtest.h>

#include <cstring>

#include "base/arena.h"
#include "parser/statement_actions.h"
#include "parser/struct_enum.h"
#include "symbols/intrinsics.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "target/calling_convention.h"
#include "target/registers.h"
#include "tests/parser_test_support.h"

namespace {

// Walks the member chain of the tag's type and gives null both for an unknown tag and for a name
// not found. Tag takes no parse result, so the answer comes from the symbols left by the latest
// ParseText: parse first, then look up.
Symbol *Member(const char *tag, const char *name) {
    Symbol *t = Tag(tag);
    if (!t) return nullptr;
    // A member can have no name, as the filler made by a zero-width field does. The null test must
    // stand before strcmp, which may not be given a null pointer.
    for (Symbol *m = t->type->members; m; m = m->next)
        if (m->name && std::strcmp(m->name, name) == 0) return m;
    return nullptr;
}

// One source text and one member to look up in it. Several rows may share a source, so each row
// repeats the size expected of the whole struct or union.
struct MemberCase {
    const char *source;
    const char *tag;
    // Null checks the size alone, as the union w row does.
    const char *member;
    uint16_t offset;
    int unitBytes; // bit-fields: 1 or 2; 0 for ordinary members
    // First bit of the field within its unit; like width, it is compared only when unitBytes is
    // not 0.
    int pos;
    int width;
    uint16_t structSize;
};

class MemberLayout : public testing::TestWithParam<MemberCase> {};

TEST_P(MemberLayout, OffsetsAndFieldCodes) {
    const MemberCase &c = GetParam();
    ParseResult r = ParseText(c.source);
    ASSERT_EQ(r.errors(), 0) << r.output;
    ASSERT_NE(Tag(c.tag), nullptr);
    EXPECT_EQ(Tag(c.tag)->type->size, c.structSize) << c.source;
    // The tag symbol's offset carries the size of the struct as well, and the two must agree.
    EXPECT_EQ(Tag(c.tag)->offset, c.structSize);
    if (!c.member) return;
    Symbol *m = Member(c.tag, c.member);
    ASSERT_NE(m, nullptr) << c.member;
    EXPECT_EQ(m->offset, c.offset) << c.source << " " << c.member;
    if (c.unitBytes) {
        // The kind is asserted before decoding because a field's type->size is not a byte count:
        // it packs the unit's bytes, the position and the width, which the three Field functions
        // take apart.
        ASSERT_EQ(m->type->kind, TK_FIELD);
        EXPECT_EQ(FieldUnitBytes(m->type->size), static_cast<unsigned>(c.unitBytes)) << c.member;
        EXPECT_EQ(FieldPos(m->type->size), static_cast<unsigned>(c.pos)) << c.member;
        EXPECT_EQ(FieldWidth(m->type->size), static_cast<unsigned>(c.width)) << c.member;
    }
}

// Members follow one another without alignment padding: the int starts at 1, straight after the
// char, the long at 3, and the size is 1 + 2 + 4 = 7.
const char *const kMixed = "struct s { char a; int b; long c; };";
// a takes bits 0 to 2 and b bits 3 to 6 of the first 16-bit unit. With 7 bits used, the 10 bits of
// c do not fit in the 9 left, so c opens a second unit at offset 2 and the struct takes 4 bytes.
const char *const kFields = "struct f { int a:3; int b:4; int c:10; };";
// The zero-width field closes the first unit, so b starts at bit 0 of the unit at offset 2, though
// its 2 bits would have fitted beside a.
const char *const kFiller = "struct z { int a:3; int :0; int b:2; };";
// The declared type sets the unit: the char field gets a one-byte unit, and the int field does not
// continue it but opens a two-byte unit at 1. The plain char follows at 3.
const char *const kCharInt = "struct ci { char a:3; int b:4; char c; };";
// The inner struct takes 3 + 2 = 5 bytes, so the array of two at offset 1 ends at 11, where the
// long begins; the whole is 15 bytes.
const char *const kNested = "struct in { char x[3]; int y; }; struct out { char a; struct in b[2]; long c; };";

// In the unions each member lies at offset 0 and the largest sets the size: w takes 2 bytes
// because its 3-bit field still occupies a whole int unit. In struct p the pointers take 3, 2, 2
// and 1 bytes, which puts d at 7.
INSTANTIATE_TEST_SUITE_P(
    Layout, MemberLayout,
    testing::Values(MemberCase{kMixed, "s", "a", 0, 0, 0, 0, 7}, MemberCase{kMixed, "s", "b", 1, 0, 0, 0, 7},
                    MemberCase{kMixed, "s", "c", 3, 0, 0, 0, 7},
                    MemberCase{"union u { long a; char b; };", "u", "b", 0, 0, 0, 0, 4},
                    MemberCase{"union v { long a; int b:3; };", "v", "b", 0, 2, 0, 3, 4},
                    MemberCase{"union w { char a; int b:3; };", "w", nullptr, 0, 0, 0, 0, 2},
                    MemberCase{kFields, "f", "a", 0, 2, 0, 3, 4}, MemberCase{kFields, "f", "b", 0, 2, 3, 4, 4},
                    MemberCase{kFields, "f", "c", 2, 2, 0, 10, 4}, MemberCase{kFiller, "z", "b", 2, 2, 0, 2, 4},
                    MemberCase{kCharInt, "ci", "a", 0, 1, 0, 3, 4}, MemberCase{kCharInt, "ci", "b", 1, 2, 0, 4, 4},
                    MemberCase{kCharInt, "ci", "c", 3, 0, 0, 0, 4}, MemberCase{kNested, "out", "b", 1, 0, 0, 0, 15},
                    MemberCase{kNested, "out", "c", 11, 0, 0, 0, 15},
                    MemberCase{"struct p { char *a; char xdata *b; char code *c; char idata *d; };", "p", "d", 7, 0, 0,
                               0, 8}));

// The filler stays in the member chain as a nameless field. Its recorded width is not the 0 of the
// source but the rest of the unit: it starts at bit 3, after a, and covers 16 - 3 = 13 bits.
TEST(Layout, ZeroWidthFieldFillsTheUnit) {
    ParseResult r = ParseText(kFiller);
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *filler = Tag("z")->type->members->next;
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->name, nullptr);
    EXPECT_EQ(FieldPos(filler->type->size), 3u);
    EXPECT_EQ(FieldWidth(filler->type->size), 13u);
    EXPECT_EQ(filler->offset, 0);
}

// kind is the type expected both of a variable of the enum and of its enumerator A, so each values
// list has to declare an A.
struct EnumCase {
    const char *values;
    bool enumInt;
    uint8_t kind;
};

class EnumTypes : public testing::TestWithParam<EnumCase> {};

TEST_P(EnumTypes, ChosenFromTheValues) {
    const EnumCase &c = GetParam();
    std::string source = std::string("enum e { ") + c.values + " } v;";
    void (*setup)() = [] { Opt.enumInt = 1; };
    ParseResult r = ParseText(source, c.enumInt ? setup : nullptr);
    ASSERT_EQ(r.errors(), 0) << r.output;
    ASSERT_NE(Global("v"), nullptr);
    EXPECT_EQ(Global("v")->type->kind, c.kind) << c.values;
    EXPECT_EQ(Global("A")->type->kind, c.kind);
}

// The smallest type that holds both ends of the values is taken: 0 to 200 needs unsigned char, -1
// to 100 fits char, and 300 or -129 needs int. In the last row B counts on to 128, one past the
// range of char, which makes it unsigned. With enumInt set, int is taken even where a byte would
// do.
INSTANTIATE_TEST_SUITE_P(Layout, EnumTypes,
                         testing::Values(EnumCase{"A, B = 200", false, TK_UCHAR},
                                         EnumCase{"A = -1, B = 100", false, TK_CHAR},
                                         EnumCase{"A = 300", false, TK_INT}, EnumCase{"A = -129", false, TK_INT},
                                         EnumCase{"A, B = 200", true, TK_INT},
                                         EnumCase{"A = 127, B,", false, TK_UCHAR}));

// An enumerator without a value is one more than the one before it: A is 0, C is 11 and E is -1.
// The values are kept in the symbol's offset, read here as a signed 16-bit number for E. The array
// shows that C also serves as a constant dimension.
TEST(Layout, EnumeratorValuesCountOn) {
    ParseResult r = ParseText("enum e { A, B = 10, C, D = -2, E };\nint a[C];\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    EXPECT_EQ(Global("C")->offset, 11);
    EXPECT_EQ(static_cast<int16_t>(Global("E")->offset), -1);
    EXPECT_EQ(Global("a")->type->size, 11);
}

// targetSpace is the space pointed into, kept in the pointer's type, and sets the size;
// objectSpace is where the pointer variable itself lies, kept in its symbol.
struct PointerCase {
    const char *declaration;
    uint8_t targetSpace;
    uint16_t size;
    uint8_t objectSpace;
};

class PointerSizes : public testing::TestWithParam<PointerCase> {};

TEST_P(PointerSizes, BySpacePointedInto) {
    const PointerCase &c = GetParam();
    ParseResult r = ParseText(c.declaration, [] { Opt.extObject = 1; });
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *p = Global("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type->kind, TK_PTR) << c.declaration;
    EXPECT_EQ(p->type->space, c.targetSpace) << c.declaration;
    EXPECT_EQ(p->type->size, c.size) << c.declaration;
    EXPECT_EQ(p->mspace, c.objectSpace) << c.declaration;
}

// A space written before the star belongs to the target, one after it to the pointer: "int xdata *
// code p" is a 2-byte pointer into XDATA that lies in CODE. With no space before the star the
// pointer is generic and takes 3 bytes.
INSTANTIATE_TEST_SUITE_P(Layout, PointerSizes,
                         testing::Values(PointerCase{"int *p;", MS_GENERIC, 3, MS_DATA},
                                         PointerCase{"int idata *p;", MS_IDATA, 1, MS_DATA},
                                         PointerCase{"int xdata *p;", MS_XDATA, 2, MS_DATA},
                                         PointerCase{"int pdata *p;", MS_PDATA, 1, MS_DATA},
                                         PointerCase{"int data *p;", MS_DATA, 1, MS_DATA},
                                         PointerCase{"int code *p;", MS_CODE, 2, MS_DATA},
                                         PointerCase{"int far *p;", MS_HDATA, 3, MS_DATA},
                                         PointerCase{"int xdata * code p;", MS_XDATA, 2, MS_CODE},
                                         PointerCase{"char * xdata p;", MS_GENERIC, 3, MS_XDATA}));

TEST(Layout, PointerSizeOfEverySpace) {
    // Indexed by the numeric space code, so the order of the entries must follow the numbering of
    // the spaces.
    const uint8_t expected[8] = {3, 1, 2, 1, 1, 2, 2, 3};
    for (uint8_t space = 0; space < 8; ++space) EXPECT_EQ(PointerSizeForSpace(space), expected[space]) << int(space);
}

// An array type's size field counts elements, while SizeOfType gives bytes: a has 2 elements of 3
// ints, 2 * 3 * 2 = 12 bytes. The 12 bytes of b are four generic pointers of 3. Open dimensions
// come from the initialiser, where "abc" counts its terminating zero and gives 4.
TEST(Layout, ArraysOfArraysAndPointers) {
    ParseResult r = ParseText("int a[2][3];\nint *b[4];\nint (*c)[5];\nchar d[] = \"abc\";\nint e[] = {1, 2, 3};\n"
                              "typedef int T[3];\nT f[2];\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    EXPECT_EQ(SizeOfType(Global("a")->type), 12u);
    EXPECT_EQ(Global("a")->type->size, 2);
    EXPECT_EQ(Global("a")->type->base->size, 3);
    EXPECT_EQ(SizeOfType(Global("b")->type), 12u);
    EXPECT_TRUE(IsPlainPointer(Global("c")->type));
    EXPECT_EQ(SizeOfType(Global("c")->type->base), 10u);
    EXPECT_EQ(Global("d")->type->size, 4);
    EXPECT_EQ(Global("e")->type->size, 3);
    EXPECT_EQ(SizeOfType(Global("f")->type), 12u);
    EXPECT_EQ(Global("f")->type->size, 2);
}

struct LocalCase {
    void (*setup)();
    const char *declaration;
    uint8_t sclass;
    uint8_t space;
    // Tells a local that the compiler turned static from one declared static: both have class
    // SC_STATIC, but only the first carries SK_MADE_STATIC.
    bool madeStatic;
};

class LocalStorage : public testing::TestWithParam<LocalCase> {};

TEST_P(LocalStorage, ClassAndSpaceByModel) {
    const LocalCase &c = GetParam();
    std::string source = std::string("void f(void) {\n  ") + c.declaration + "\n}\n";
    ParseResult r = ParseText(source, c.setup);
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *x = Local("x");
    ASSERT_NE(x, nullptr) << c.declaration;
    EXPECT_EQ(x->sclass, c.sclass) << c.declaration;
    EXPECT_EQ(x->mspace, c.space) << c.declaration;
    EXPECT_EQ(x->Has(SK_MADE_STATIC), c.madeStatic) << c.declaration;
}

void Large() { Opt.memoryModel = 2; }
void Compact() { Opt.memoryModel = 1; }

// The memory model chooses the space of a plain local. A local put explicitly into XDATA stays
// automatic only under the large model, whose own space that is; under the default model the same
// declaration becomes static.
INSTANTIATE_TEST_SUITE_P(Layout, LocalStorage,
                         testing::Values(LocalCase{nullptr, "int x;", SC_AUTO, MS_DATA, false},
                                         LocalCase{Compact, "int x;", SC_AUTO, MS_PDATA, false},
                                         LocalCase{Large, "int x;", SC_AUTO, MS_XDATA, false},
                                         LocalCase{nullptr, "int xdata x[4];", SC_STATIC, MS_XDATA, true},
                                         LocalCase{Large, "int xdata x[4];", SC_AUTO, MS_XDATA, false},
                                         LocalCase{nullptr, "bit x;", SC_AUTO, MS_DATA, false},
                                         LocalCase{Large, "bit data x;", SC_AUTO, MS_DATA, false},
                                         LocalCase{nullptr, "static int x;", SC_STATIC, MS_DATA, false}));

TEST(Layout, SiblingBlocksShareOffsets) {
    ParseResult r = ParseText("void f(char p) {\n char a;\n { long b; }\n { int c; char d; }\n}\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *f = Global("f");
    ASSERT_NE(f, nullptr);
    // Parameter (1) + a (1) + the larger sibling block (4): the function's data segment.
    ASSERT_NE(f->dataSeg, nullptr);
    // Only one sibling block is live at a time, so the 4 bytes of b and the 3 of c and d overlap.
    // Without sharing the segment would take 9 bytes.
    EXPECT_EQ(f->dataSeg->size, 6u);
}

// lookup is the name as written in the source, which the symbol keeps as plainName; name is the
// decorated form.
struct NameCase {
    void (*setup)();
    const char *declaration;
    const char *lookup;
    const char *name;
};

class DecoratedNames : public testing::TestWithParam<NameCase> {};

TEST_P(DecoratedNames, ByReentrancyAndRegisterParameters) {
    const NameCase &c = GetParam();
    ParseResult r = ParseText(c.declaration, c.setup);
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *f = Global(c.lookup);
    ASSERT_NE(f, nullptr) << c.declaration;
    EXPECT_STREQ(f->name, c.name) << c.declaration;
    EXPECT_STREQ(f->plainName, c.lookup);
}

// A reentrant function gets "_?", one with parameters passed in registers "_". The name stays
// plain when nothing travels in registers: no parameters, a struct, a leading bit even with a char
// after it, or regparms off. A definition is decorated like its prototype, so that calls and code
// meet under one name.
INSTANTIATE_TEST_SUITE_P(Layout, DecoratedNames,
                         testing::Values(NameCase{nullptr, "int f(int a) reentrant;", "f", "_?f"},
                                         NameCase{nullptr, "void f(void) small reentrant;", "f", "_?f"},
                                         NameCase{nullptr, "void f(char c);", "f", "_f"},
                                         NameCase{nullptr, "struct s { int a; }; void f(struct s v);", "f", "f"},
                                         NameCase{nullptr, "void f(bit b, char c);", "f", "f"},
                                         NameCase{[] { Opt.regparms = 0; }, "void f(char c);", "f", "f"},
                                         NameCase{nullptr, "void f(void);", "f", "f"},
                                         NameCase{nullptr, "void _nop_(void);", "_nop_", "__nop_"},
                                         NameCase{nullptr, "void f(char c) { }", "f", "_f"}));

TEST(Layout, ReentrantModelAndParameterSpace) {
    ParseResult r = ParseText("void f(int a, char b) large reentrant;\nvoid g(int a) compact;\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    TypeRec *f = Global("f")->type;
    // The low bits hold 2, the number Large() sets for the same model, and the top bit marks the
    // function reentrant.
    EXPECT_EQ(f->model, 0x82);
    EXPECT_EQ(f->protoFlags & 0x80, 0x80);
    EXPECT_EQ(f->protoFlags & 0x1F, 2);
    // The bytes of all parameters, 2 for the int and 1 for the char; the char therefore lies at
    // offset 2.
    EXPECT_EQ(f->size, 3);
    EXPECT_EQ(f->members->mspace, MS_XDATA);
    EXPECT_EQ(f->members->next->offset, 2);
    EXPECT_EQ(Global("g")->type->members->mspace, MS_PDATA);
}

struct RegisterCase {
    int n;
    TypeRec *(*type)();
    uint16_t reg;
};

// The target is int in every case, since only the pointer's size is varied. IntType must already
// be set up when this is called.
TypeRec *Ptr(uint16_t size) {
    TypeRec *t = NewType(TK_PTR, size, IntType);
    return t;
}

TEST(Layout, RegisterForParam) {
    // Has to run before the table below, whose initialisers copy the predefined type pointers and
    // call Ptr.
    ParseText(""); // predefined types
    // n counts parameters from 0. Bytes go to R7, R5, R3 and words to the pairs ending there; a
    // fourth finds no register and gives 0. Longs, floats and 3-byte pointers have one fixed place
    // whatever n is, so the function does not see clashes between parameters. 0xFFFF, unlike 0, is
    // the answer for bit and void.
    struct Row {
        int n;
        TypeRec *type;
        uint16_t reg;
    } rows[] = {
        {0, CharType, REG_R7},    {1, UCharType, REG_R5},    {2, CharType, REG_R3},  {3, CharType, 0},
        {0, IntType, REG_R6R7},   {1, UIntType, REG_R4R5},   {2, IntType, REG_R2R3}, {3, IntType, 0},
        {0, LongType, REG_R4TO7}, {2, FloatType, REG_R4TO7}, {0, Ptr(1), REG_R7},    {1, Ptr(2), REG_R4R5},
        {0, Ptr(3), REG_R1R2R3},  {1, Ptr(3), REG_R1R2R3},   {0, Ptr(4), 0},         {0, BitType, 0xFFFF},
        {0, VoidType, 0xFFFF},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RegisterForParam(row.n, row.type), row.reg) << row.n << " " << int(row.type->kind);
}

struct BlockCase {
    const char *declaration;
    // Bit 0 stands for a block of parameters in memory, bit 1 for a block of bit parameters; 3
    // means both.
    uint8_t flags;
};

class ParamBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(ParamBlocks, MemoryAndBitBlocks) {
    const BlockCase &c = GetParam();
    ParseResult r = ParseText(c.declaration);
    ASSERT_EQ(r.errors(), 0) << r.output;
    EXPECT_EQ(ParamBlockFlags(Global("f")), c.flags) << c.declaration;
}

// A memory block is needed once a parameter finds its registers taken: in the first row the int
// holds R4/R5, which the long would need, and two longs both want R4 to R7. Three chars fit, a
// fourth does not. A char after a bit goes to memory too, and an ellipsis forces the block. A
// reentrant function has neither block, even where its int and long would clash.
INSTANTIATE_TEST_SUITE_P(Layout, ParamBlocks,
                         testing::Values(BlockCase{"void f(char a, int b, long c);", 1},
                                         BlockCase{"void f(char a, char b, char c);", 0},
                                         BlockCase{"void f(char a, char b, char c, char d);", 1},
                                         BlockCase{"void f(bit a);", 2}, BlockCase{"void f(bit a, char b);", 3},
                                         BlockCase{"void f(char a, ...);", 1}, BlockCase{"void f(long a, long b);", 1},
                                         BlockCase{"void f(int a, long b) reentrant;", 0},
                                         BlockCase{"void f(void);", 0}, BlockCase{"void f(char *p, int i);", 0}));

} // namespace
