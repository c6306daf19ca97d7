// Warnings of the expression layer on whole source texts: pointers to different objects (182),
// implicit declaration of a called function (206), pointer/non-pointer arguments (214), enumeration
// constants of another enumeration (259).
#include <gtest/gtest.h>

#include "parser_test_support.h"

namespace {

struct WarningCase {
    const char *name;
    const char *source;
    int number; // the diagnostic expected at `line`, or absent anywhere when line is 0
    int line;
};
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

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionWarnings,
    ::testing::Values(
        WarningCase{"IntPointerGivenCharPointer", "char *c; int *i;\nvoid f(void) {\n i = c;\n}\n", 182, 3},
        WarningCase{"VoidPointerIsNeverReported", "void *v; int *i;\nvoid f(void) {\n i = v; v = i;\n}\n", 182, 0},
        WarningCase{"ArrayAgainstPointerComparesElements", "int a[4]; int *i;\nvoid f(void) {\n i = a;\n}\n", 182, 0},
        WarningCase{"ArrayOfCharAgainstIntPointer", "char a[4]; int *i;\nvoid f(void) {\n i = a;\n}\n", 182, 3},
        WarningCase{"MemorySpecificPointerComparesTargets",
                    "int xdata *x; long *g;\nvoid f(void) {\n g = x;\n}\n", 182, 3},
        WarningCase{"FunctionPointerGivenOtherFunction",
                    "long h(void);\nint (*fp)(void);\nvoid f(void) {\n fp = h;\n}\n", 182, 4},
        WarningCase{"PointerArgumentToOtherObjects",
                    "void g(int *p);\nchar c[2];\nvoid f(void) {\n g(c);\n}\n", 182, 4},
        WarningCase{"UndeclaredFunctionIsDeclaredWithAWarning",
                    "void f(void) {\n undeclared();\n}\n", 206, 2},
        WarningCase{"DeclaredFunctionHasNoWarning", "void u(void);\nvoid f(void) {\n u();\n}\n", 206, 0},
        WarningCase{"IntGivenForPointerParameter",
                    "void g(char *p);\nint i;\nvoid f(void) {\n g(i);\n}\n", 214, 4},
        WarningCase{"PointerGivenForIntParameter",
                    "void g(int v);\nchar *p;\nvoid f(void) {\n g(p);\n}\n", 214, 4},
        WarningCase{"ExplicitCastIsTakenAtItsWord",
                    "void g(int v);\nchar *p;\nvoid f(void) {\n g((int)p);\n}\n", 214, 0},
        WarningCase{"EnumeratorOfAnotherEnumeration",
                    "enum a { A0, A1 };\nenum b { B0 = 5, B1 };\nvoid g(enum a v);\nvoid f(void) {\n g(B1);\n}\n",
                    259, 5},
        WarningCase{"OwnEnumeratorHasNoWarning",
                    "enum a { A0, A1 };\nvoid g(enum a v);\nvoid f(void) {\n g(A1);\n}\n", 259, 0},
        WarningCase{"SameValueAsOwnEnumerator",
                    "enum a { A0, A1 };\nvoid g(enum a v);\nvoid f(void) {\n g(1);\n}\n", 259, 0}),
    [](const ::testing::TestParamInfo<WarningCase> &info) { return std::string(info.param.name); });

} // namespace
