// Homes of a function's names, given through the real parser: labels in the code segment, autos in
// the function's data and bit segments, static locals and locals outside the model's data space,
// parameters arriving in registers, assembler-source names, and the prototype-style check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module/segments.h"
#include "parser/statement_actions.h"
#include "tests/parser_test_support.h"
#include "triples/function_entry.h"

namespace {

// A name of a function with parameters: its type's list holds them and all its locals.
Symbol *Param(const char *function, const char *name) {
    // The function must already be a parsed global with a type. The walk follows next from the
    // head of the list, passes over entries without a name, and the first match wins.
    for (Symbol *s = Global(function)->type->members; s; s = s->next)
        if (s->name && std::strcmp(s->name, name) == 0) return s;
    // Null tells the caller the name never joined the list, so tests assert on it before they read
    // the symbol.
    return nullptr;
}

// Turns a segment reference into the segment's name. A reference without kSegRefBit, or with
// kExtRefBit, gives an empty string, which fails the prefix checks below instead of indexing the
// table. The low 14 bits are the index into SegmentTable, and the name is copied by its stored
// length.
std::string SegmentName(uint16_t ref) {
    if (!(ref & kSegRefBit) || (ref & kExtRefBit)) return "";
    const SegRec *seg = SegmentTable[ref & 0x3FFF];
    return std::string(seg->name, seg->nameLength);
}

// These three are passed to ParseText as plain function pointers, so they take no arguments and
// change the global Opt.
void Optimize1() { Opt.optimizeLevel = 1; }
void Src() { Opt.src = 1; }
void NoRegparms() { Opt.regparms = 0; }

TEST(FunctionHomes, LabelsLiveInTheFunctionsCodeSegment) {
    ParseResult r = ParseText("void f(void) { L: goto L; }\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *label = Local("L");
    ASSERT_NE(label, nullptr);
    // rfind with start position 0 can match at the front alone, which makes it a prefix test; the
    // rest of the segment name is left open.
    EXPECT_EQ(SegmentName(label->segRef).rfind("?PR?f?", 0), 0u) << SegmentName(label->segRef);
    EXPECT_EQ(label->segRef, Global("f")->segRef);
}

// One function holds a parameter, an outer auto, an inner-block auto and a bit. The three
// byte-addressed names must share the segment that LocalsSegRef() gives, while the bit goes to a
// segment of its own. The expected names contain _f here, where f takes a parameter, but plain f
// in the tests where it takes none.
TEST(FunctionHomes, AutosTakeTheFunctionsDataAndBitSegments) {
    ParseResult r = ParseText("void f(int p) { int a; bit b; { char c; c = 1; } a = p; b = 0; }\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    const Symbol *f = Global("f");
    ASSERT_NE(Local("a"), nullptr);
    EXPECT_EQ(SegmentName(Local("a")->segRef).rfind("?DT?_f?", 0), 0u) << SegmentName(Local("a")->segRef);
    EXPECT_EQ(Local("a")->segRef, f->LocalsSegRef());
    ASSERT_NE(Param("f", "c"), nullptr); // the inner block joined the function's list
    EXPECT_EQ(Param("f", "c")->segRef, f->LocalsSegRef());
    EXPECT_EQ(Param("f", "p")->segRef, f->LocalsSegRef());
    EXPECT_EQ(SegmentName(Local("b")->segRef).rfind("?BI?_f?", 0), 0u);
    // The function symbol keeps the reference of its bit segment in bitOffset.
    EXPECT_EQ(Local("b")->segRef, f->bitOffset);
}

// A static local is placed at once, unlike the xdata auto further down. Its segment prefix carries
// no function name, and the 2 bytes counted in SLOT_DATA are the one int.
TEST(FunctionHomes, StaticLocalsArePlacedInTheirClassSegment) {
    ParseResult r = ParseText("void f(void) { static int s; s = 1; }\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *s = Local("s");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Has(SATTR_ALLOCATED));
    EXPECT_EQ(SegmentName(s->segRef).rfind("?DT?", 0), 0u) << SegmentName(s->segRef);
    EXPECT_EQ(Slots[SLOT_DATA].size, 2u);
}

// One source with a local x. A null setup keeps the default options, and an empty segmentPrefix
// selects the check for a local that has no segment yet.
struct OverlayCase {
    const char *name;
    const char *source;
    void (*setup)();
    const char *segmentPrefix; // of the local x
    const char *diagnostics;
};

class OverlayedLocals : public testing::TestWithParam<OverlayCase> {};

TEST_P(OverlayedLocals, MoveOnlyWhenOptimisingAndOutsideTheDefaultSpace) {
    const OverlayCase &c = GetParam();
    ParseResult r = ParseText(c.source, c.setup);
    // Summary() gives a severity letter, the message number and the line, as in W284@1; an empty
    // string means nothing was reported.
    EXPECT_EQ(r.Summary(), c.diagnostics) << r.output;
    Symbol *x = Local("x");
    ASSERT_NE(x, nullptr);
    if (c.segmentPrefix[0] == 0) {
        EXPECT_EQ(x->segRef, 0u); // placed in a per-function slot, its segment made at allocation
        // With no segment reference to look at, the local is searched for by identity in the
        // chains of the class slots. It counts as found when the slot's name starts with ?XD?.
        bool chained = false;
        for (int slot = SLOT_CLASS_FIRST; slot <= SLOT_CLASS_LAST; ++slot)
            for (Symbol *o = Slots[slot].first; o; o = o->constNext)
                chained = chained || (o == x && std::strncmp(Slots[slot].name, "?XD?", 4) == 0);
        EXPECT_TRUE(chained);
    } else {
        EXPECT_EQ(SegmentName(x->segRef).rfind(c.segmentPrefix, 0), 0u) << SegmentName(x->segRef);
    }
}

// The first case is the base and the others change one thing: the optimise level, the memory
// space, or the reentrant attribute. The lambda makes the case name part of the test name, so it
// must be unique and hold characters valid in an identifier.
INSTANTIATE_TEST_SUITE_P(
    Parser, OverlayedLocals,
    testing::Values(OverlayCase{"XdataLocalGetsItsOwnSegment", "void f(void) { xdata int x; x = 1; }\n", nullptr, "",
                                ""},
                    OverlayCase{"NotAtOptimize1", "void f(void) { xdata int x; x = 1; }\n", Optimize1, "?XD?", ""},
                    OverlayCase{"DefaultSpaceStays", "void f(void) { int x; x = 1; }\n", nullptr, "?DT?f?", ""},
                    OverlayCase{"ReentrantLosesReentrancy", "void f(void) reentrant { xdata int x; x = 1; }\n", nullptr,
                                "", "W284@1"}),
    [](const testing::TestParamInfo<OverlayCase> &i) { return std::string(i.param.name); });

TEST(FunctionHomes, RegisterParametersAreMarked) {
    ParseResult r = ParseText("void f(char a, char b, char c) { a = b = c; }\n"
                              "void g(long l, int i) { l = i; }\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    ASSERT_NE(Param("f", "a"), nullptr);
    EXPECT_TRUE(Param("f", "a")->Has(SF2_ARRIVES_IN_REGISTER));
    EXPECT_TRUE(Param("f", "b")->Has(SF2_ARRIVES_IN_REGISTER));
    EXPECT_TRUE(Param("f", "c")->Has(SF2_ARRIVES_IN_REGISTER));
    EXPECT_TRUE(Param("g", "l")->Has(SF2_ARRIVES_IN_REGISTER));
    // The int would take R6/R7, which the long already holds: register passing ends there.
    EXPECT_FALSE(Param("g", "i")->Has(SF2_ARRIVES_IN_REGISTER));
}

// Same kind of char parameter as in the test above, but with regparms cleared before the parse, so
// the mark must stay off.
TEST(FunctionHomes, NoRegisterParametersWithoutRegparms) {
    ParseResult r = ParseText("void f(char c) { c = 1; }\n", NoRegparms);
    ASSERT_EQ(r.errors(), 0) << r.output;
    EXPECT_FALSE(Param("f", "c")->Has(SF2_ARRIVES_IN_REGISTER));
}

TEST(FunctionHomes, UnreferencedParametersAreReported) {
    ParseResult r = ParseText("void f(int a,\n int b) { a = 1; }\n");
    EXPECT_EQ(r.Summary(), "W280@2") << r.output;
}

// The suffix of count?24 is 2 followed by 4: two functions (f1, f2) and four locals (a, b, c, d)
// come before count, and both counters start at zero. The running number therefore continues
// across functions.
TEST(FunctionHomes, SrcNamesCarryFunctionCounterAndRunningNumber) {
    ParseResult r = ParseText("void f1(void) { int a; int b; a = b = 0; }\n"
                              "void f2(void) { int c; int d; c = d = 0; }\n"
                              "void f3(void) { int count; count = 0; }\n",
                              Src);
    ASSERT_EQ(r.errors(), 0) << r.output;
    EXPECT_NE(Local("count?24"), nullptr);
}

struct StyleCase {
    const char *name;
    const char *source;
    void (*setup)();
    const char *diagnostics;
};

class PrototypeStyle : public testing::TestWithParam<StyleCase> {};

// The message text is compared only for cases that end in an error. The ASSERT keeps
// diagnostics[0] from being read in an empty list.
TEST_P(PrototypeStyle, OldStyleDefinitionsThatNeedAPrototype) {
    const StyleCase &c = GetParam();
    ParseResult r = ParseText(c.source, c.setup);
    EXPECT_EQ(r.Summary(), c.diagnostics) << r.output;
    if (r.errors()) {
        ASSERT_FALSE(r.diagnostics.empty());
        EXPECT_EQ(r.diagnostics[0].text, "'f': requires ANSI-style prototype");
    }
}

// The error needs both an old-style bit parameter and register passing: clearing regparms, using
// an int, or writing the ANSI form each removes it.
INSTANTIATE_TEST_SUITE_P(
    Parser, PrototypeStyle,
    testing::Values(StyleCase{"OnlyBitParameter", "void f(b) bit b; { b = 0; }\n", nullptr, "C267@1"},
                    StyleCase{"OnlyBitWithoutRegparms", "void f(b) bit b; { b = 0; }\n", NoRegparms, ""},
                    StyleCase{"IntParameter", "int f(a) int a; { return a; }\n", nullptr, ""},
                    StyleCase{"AnsiBitParameter", "void f(bit b) { b = 0; }\n", nullptr, ""}),
    [](const testing::TestParamInfo<StyleCase> &i) { return std::string(i.param.name); });

} // namespace
