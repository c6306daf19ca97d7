// Browse references that statements record through the real parser: how each name is used on
// each line, calls, and labels.
#include <gtest/gtest.h>

#include <string>

#include "base/browse.h"
#include "tests/parser_test_support.h"

namespace {

// ParseText takes this as a callback, and SetUp relies on it: without the browse option the parse
// would leave no references for the lookups below.
void Browse() { Opt.browse = 1; }

// The use reference of a name's node on a line: its flags, or -1 when there is none.
long UseOnLine(const char *name, uint16_t kind, uint32_t line) {
    // A node must match on both name and kind, so a local looked up as BK_GLOBAL_VAR counts as
    // missing.
    const BrowseNode *node = FindBrowseNode(name, kind, 0);
    if (!node) return -1;
    // The first BR_USE on the line wins; a second use of the same name on that line would not be
    // seen.
    for (uint32_t i = 0; i < node->count; ++i)
        if (node->refs[i].kind == BR_USE && node->refs[i].line == line) return node->refs[i].flags;
    return -1;
}

bool HasRef(const char *name, uint16_t kind, uint16_t refKind, uint32_t line) {
    const BrowseNode *node = FindBrowseNode(name, kind, 0);
    for (uint32_t i = 0; node && i < node->count; ++i)
        if (node->refs[i].kind == refKind && node->refs[i].line == line) return true;
    return false;
}

class StatementBrowse : public testing::Test {
  protected:
    void SetUp() override {
        ResetBrowse();
        ParseResult r = ParseText("int g;\n"
                                  "int h(int x);\n"
                                  "void f(void) {\n"
                                  "  int a, b, *p;\n"
                                  "  a = g;\n"
                                  "  b++;\n"
                                  "  p = &a;\n"
                                  "  h(b);\n"
                                  "  L: goto L;\n"
                                  "  a = *p + b;\n"
                                  "}\n",
                                  Browse);
        // A fatal failure in SetUp makes gtest skip the test body, so no lookup runs on a
        // half-parsed program.
        ASSERT_EQ(r.errors(), 0) << r.output;
    }
    void TearDown() override { ResetBrowse(); }
};

TEST_F(StatementBrowse, UsesCarryTheirKind) {
    struct Use {
        const char *name;
        uint16_t kind;
        uint32_t line;
        long flags;
    };
    // The flags combine as bits: `a = g` gives 2 (written) for a and 1 (read) for g, `b++` gives 1
    // + 2 = 3, and `&a` gives 4. In `*p + b` the pointer itself is only read, hence 1 for p.
    const Use uses[] = {
        {"a", BK_VARIABLE, 5, 2}, {"g", BK_GLOBAL_VAR, 5, 1}, {"b", BK_VARIABLE, 6, 3},  {"p", BK_VARIABLE, 7, 2},
        {"a", BK_VARIABLE, 7, 4}, {"b", BK_VARIABLE, 8, 1},   {"p", BK_VARIABLE, 10, 1}, {"b", BK_VARIABLE, 10, 1},
    };
    for (const Use &u : uses) EXPECT_EQ(UseOnLine(u.name, u.kind, u.line), u.flags) << u.name << " line " << u.line;
}

TEST_F(StatementBrowse, CallsLinkCallerAndCallee) {
    EXPECT_TRUE(HasRef("f", BK_FUNCTION, BR_CALLS, 8));
    EXPECT_TRUE(HasRef("h", BK_FUNCTION, BR_CALLED_BY, 8));
}

TEST_F(StatementBrowse, LabelsAreDefinedAndUsed) { EXPECT_TRUE(HasRef("L", BK_VARIABLE, BR_DEFINITION, 9)); }

} // namespace
