// Warnings of the expression layer on whole source texts: pointers to different objects (182),
// implicit declaration of a called function (206), pointer/non-pointer arguments (214), enumeration
// constants of another enumeration and pointers given an address of another memory space (259,
// in assignments and static initialisers alike, from the value's space and from the spaces its
// pointer type names), and structure assignment by type compatibility.
#include <gtest/gtest.h>

#include "base/browse.h"
#include "tests/parser_test_support.h"

namespace {

// One source text and the diagnostic it must or must not give. The name becomes part of the test's
// name, so it has to be unique and made of letters and digits. Lines count from 1, and each \n in
// the source starts the next one.
struct WarningCase {
    const char *name;
    const char *source;
    int number; // the diagnostic expected at `line`, or absent anywhere when line is 0
    int line;
};
// GoogleTest finds this by argument type and uses it to print the parameter; without it, a failure
// would show the raw bytes of the struct.
void PrintTo(const WarningCase &c, std::ostream *os) { *os << c.name; }

class ExpressionWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(ExpressionWarnings, AreGivenWhereTheRulesSay) {
    const WarningCase &c = GetParam();
    ParseResult r = ParseText(c.source);
    if (c.line)
        EXPECT_TRUE(r.Has(c.number, c.line)) << r.Summary() << "\n" << r.output;
    else
        EXPECT_FALSE(r.Has(c.number)) << r.Summary() << "\n" << r.output;
}

// Many cases come in pairs that differ in one point, so that both sides of a rule are held. An
// idata address given to a data pointer draws 259, while a data address does not. B1 has the value
// 6 and belongs to enum b, so passing it as enum a is reported, while the plain constant 1 is
// accepted. A cast silences both 214 and 259. To count a line, take IntPointerGivenCharPointer:
// declarations on 1, the function head on 2, the assignment on 3. Structures with different tags
// give 193 even when their members agree.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionWarnings,
    ::testing::Values(
        WarningCase{"IntPointerGivenCharPointer", "char *c; int *i;\nvoid f(void) {\n i = c;\n}\n", 182, 3},
        WarningCase{"VoidPointerIsNeverReported", "void *v; int *i;\nvoid f(void) {\n i = v; v = i;\n}\n", 182, 0},
        WarningCase{"ArrayAgainstPointerComparesElements", "int a[4]; int *i;\nvoid f(void) {\n i = a;\n}\n", 182, 0},
        WarningCase{"ArrayOfCharAgainstIntPointer", "char a[4]; int *i;\nvoid f(void) {\n i = a;\n}\n", 182, 3},
        WarningCase{"MemorySpecificPointerComparesTargets", "int xdata *x; long *g;\nvoid f(void) {\n g = x;\n}\n", 182,
                    3},
        WarningCase{"FunctionPointerGivenOtherFunction",
                    "long h(void);\nint (*fp)(void);\nvoid f(void) {\n fp = h;\n}\n", 182, 4},
        WarningCase{"PointerArgumentToOtherObjects", "void g(int *p);\nchar c[2];\nvoid f(void) {\n g(c);\n}\n", 182,
                    4},
        WarningCase{"UndeclaredFunctionIsDeclaredWithAWarning", "void f(void) {\n undeclared();\n}\n", 206, 2},
        WarningCase{"DeclaredFunctionHasNoWarning", "void u(void);\nvoid f(void) {\n u();\n}\n", 206, 0},
        WarningCase{"IntGivenForPointerParameter", "void g(char *p);\nint i;\nvoid f(void) {\n g(i);\n}\n", 214, 4},
        WarningCase{"PointerGivenForIntParameter", "void g(int v);\nchar *p;\nvoid f(void) {\n g(p);\n}\n", 214, 4},
        WarningCase{"ExplicitCastIsTakenAtItsWord", "void g(int v);\nchar *p;\nvoid f(void) {\n g((int)p);\n}\n", 214,
                    0},
        WarningCase{"EnumeratorOfAnotherEnumeration",
                    "enum a { A0, A1 };\nenum b { B0 = 5, B1 };\nvoid g(enum a v);\nvoid f(void) {\n g(B1);\n}\n", 259,
                    5},
        WarningCase{"OwnEnumeratorHasNoWarning", "enum a { A0, A1 };\nvoid g(enum a v);\nvoid f(void) {\n g(A1);\n}\n",
                    259, 0},
        WarningCase{"SameValueAsOwnEnumerator", "enum a { A0, A1 };\nvoid g(enum a v);\nvoid f(void) {\n g(1);\n}\n",
                    259, 0},
        WarningCase{"AssignedEnumeratorOfAnotherEnumeration",
                    "enum a { A0, A1 } v;\nenum b { B0 = 5, B1 };\nvoid f(void) {\n v = B0;\n}\n", 259, 4},
        WarningCase{"AssignedAddressOfAnotherSpace", "int *dp;\nint *xdata *pp;\nvoid f(void) {\n pp = &dp;\n}\n", 259,
                    4},
        WarningCase{"StaticInitialiserAddressOfAnotherSpace", "int *dp;\nint *xdata *pp = &dp;\n", 259, 2},
        WarningCase{"StaticInitialiserAddressOfItsSpace", "int * xdata xp;\nint *xdata *pp = &xp;\n", 259, 0},
        WarningCase{"StaticInitialiserCastToItsSpace", "int *dp;\nint *xdata *pp = (int *xdata *)&dp;\n", 259, 0},
        WarningCase{"StaticInitialiserCodeConstant", "int xdata *xp = (int code *)0x100;\n", 259, 1},
        WarningCase{"StaticInitialiserStringInCode", "char xdata *xp = \"ab\";\n", 259, 1},
        WarningCase{"StaticInitialiserInFunctionBody", "int *dp;\nvoid f(void) {\n static int *xdata *pp = &dp;\n}\n",
                    259, 3},
        WarningCase{"AssignedIdataAddressToDataPointer",
                    "int idata iv;\nint data *dp;\nvoid f(void) {\n dp = &iv;\n}\n", 259, 4},
        WarningCase{"StaticInitialiserIdataAddressToDataPointer", "int idata iv;\nint data *dp = &iv;\n", 259, 2},
        WarningCase{"StaticAggregateIdataAddressToDataPointer",
                    "int idata iv;\nstruct s { int x; int data *p; } v = { 1, &iv };\n", 259, 2},
        WarningCase{"StaticArrayIdataAddressToDataPointer", "int idata iv[2];\nint data *a[2] = { 0, &iv[1] };\n", 259,
                    2},
        WarningCase{"StaticInitialiserDataAddressToDataPointer", "int data dv;\nint data *dp = &dv;\n", 259, 0},
        WarningCase{"StaticInitialiserAddressOfOtherObjects", "char c;\nint *ip = &c;\n", 182, 0},
        WarningCase{"StructsOfOneTagAreAssigned", "struct s { int a; } x, y;\nvoid f(void) {\n x = y;\n}\n", 213, 0},
        WarningCase{"StructsOfDifferentTagsAreNot",
                    "struct s { int a; } x; struct t { int a; } y;\nvoid f(void) {\n x = y;\n}\n", 193, 3}),
    [](const ::testing::TestParamInfo<WarningCase> &p) { return std::string(p.param.name); });

} // namespace

// With BROWSE, member accesses and calls read in function bodies are recorded.
namespace {

// Passed to ParseText to turn recording on for that parse. The reset drops earlier nodes, so that
// a lookup by name cannot find one from another test.
void BrowseOn() {
    ResetBrowse();
    Opt.browse = 1;
}

// Returns the first reference of the kind, or null. A null node also gives null, so the result of
// FindBrowseNode can be passed in unchecked. The pointer leads into the node's own array and must
// not be used after the browse data is reset.
const BrowseRef *RefOfKind(const BrowseNode *node, uint16_t kind) {
    for (uint32_t i = 0; node && i < node->count; ++i)
        if (node->refs[i].kind == kind) return &node->refs[i];
    return nullptr;
}

TEST(ExpressionBrowse, MemberUseIsLinkedToTheTag) {
    ParseResult r = ParseText("struct pt { int x; int y; } p;\nvoid f(void) {\n p.y = 1;\n}\n", BrowseOn);
    ASSERT_EQ(r.errors(), 0) << r.output;
    const BrowseRef *use = RefOfKind(FindBrowseNode("y", BK_MEMBER, 0), BR_MEMBER_USE);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->line, 3u);
    // The use is stored at the member but linked to the node of its structure tag, which tells
    // apart members of the same name in different structures.
    EXPECT_EQ(use->linkNode, FindBrowseNode("pt", BK_TAG, 0));
    // Only y is accessed, so x must show no use. A missing node for x would satisfy this check as
    // well.
    EXPECT_EQ(RefOfKind(FindBrowseNode("x", BK_MEMBER, 0), BR_MEMBER_USE), nullptr);
    // These tests have no fixture to restore the options, and Opt is global, so the switch is
    // turned off by hand for the tests that follow.
    Opt.browse = 0;
}

TEST(ExpressionBrowse, CallIsRecordedInCallerAndCallee) {
    ParseResult r = ParseText("void g(void);\nvoid f(void) {\n g();\n}\n", BrowseOn);
    ASSERT_EQ(r.errors(), 0) << r.output;
    BrowseNode *f = FindBrowseNode("f", BK_FUNCTION, MS_CODE);
    BrowseNode *g = FindBrowseNode("g", BK_FUNCTION, MS_CODE);
    // The space is part of the lookup, so a function not found under MS_CODE is looked up again
    // under 0.
    if (!f) f = FindBrowseNode("f", BK_FUNCTION, 0);
    if (!g) g = FindBrowseNode("g", BK_FUNCTION, 0);
    const BrowseRef *calls = RefOfKind(f, BR_CALLS);
    const BrowseRef *calledBy = RefOfKind(g, BR_CALLED_BY);
    ASSERT_NE(calls, nullptr);
    ASSERT_NE(calledBy, nullptr);
    // One call leaves two references that point at each other: the caller's BR_CALLS leads to g,
    // and the callee's BR_CALLED_BY leads back to f. Checking both catches a link made in one
    // direction only.
    EXPECT_EQ(calls->linkNode, g);
    EXPECT_EQ(calledBy->linkNode, f);
    EXPECT_EQ(calls->line, 3u);
    Opt.browse = 0;
}

} // namespace
