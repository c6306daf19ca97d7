/*
 * Parses one text of mixed declarations, expecting no errors and a size of 10 for char b[10].
 */
#include <gtest/gtest.h>

#include "tests/parser_test_support.h"

TEST(ParserSmoke, ParsesDeclarations) {
    ParseResult r =
        ParseText("int a;\nchar *p, b[10];\nstruct s { int x; long y; } v;\nint f(int q) { return q + 1; }\n");
    EXPECT_EQ(r.errors(), 0) << r.output;
    ASSERT_NE(Global("b"), nullptr);
    EXPECT_EQ(Global("b")->type->size, 10);
}
