// #if expressions: C precedence and short-circuit, 32-bit values with the unsigned flag,
// character constants with C escapes, "defined", and the errors and warnings they raise (323 for
// a conditional nested without parentheses).
#include <gtest/gtest.h>

#include "preprocessor/preprocessor.h"
#include "preprocessor/preprocessor_state.h"

namespace {

struct Case {
    const char *text;
    int value;
    int diagnostic; // 0 none, else the number of the one queued diagnostic
};

class IfExpression : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        ResetPreprocessor();
        InitPreprocessor();
        DefineTextMacro("X", "1", PT_NONE);
    }
    void TearDown() override { ResetPreprocessor(); }
};

TEST_P(IfExpression, ValueAndDiagnostic) {
    const Case &c = GetParam();
    size_t stop = 0;
    EXPECT_EQ(EvalIfCondition(c.text, &stop), c.value);
    const auto &queued = QueuedMessages();
    if (c.diagnostic == 0) {
        EXPECT_TRUE(queued.empty()) << queued.front();
    } else {
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_NE(queued[0].find(" C" + std::to_string(c.diagnostic)), std::string::npos) << queued[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IfExpression,
    ::testing::Values(
        // C precedence: & above ||, relational above equality, ?: right-associative.
        Case{"1 || 2 & 0", 1, 0}, Case{"(1 || 2) & 0", 0, 0}, Case{"1 < 2 == 1", 1, 0}, Case{"2 == 2 > 1", 0, 0},
        Case{"(7 & 3) == 3 ? 2 : 0", 1, 0}, Case{"1 + 2 * 3 == 7 && 10 - 4 - 3 == 3", 1, 0},
        Case{"1 | 2 ^ 3 & 1", 1, 0}, Case{"(7 & 3) == 3 && (5 ^ 1) == 4 && (4 | 1) == 5", 1, 0},
        // A conditional nested in another's operand without parentheses: warning 323 (not the
        // dialect's form), the value C's; parenthesised it is the dialect's form.
        Case{"0 ? 1 : 0 ? 1 : 1", 1, 323}, Case{"0 ? 2 : 0 ? 4 : 0", 0, 323}, Case{"1 ? 0 ? 1 : 0 : 1", 0, 323},
        Case{"0 ? 1 : (0 ? 1 : 1)", 1, 0}, Case{"1 ? (0 ? 1 : 0) : 1", 0, 0}, Case{"(1 ? 0 : 1) ? 0 : 1", 1, 0},
        // Short-circuit: the operand not evaluated raises no error.
        Case{"0 && 100 / 0", 0, 0}, Case{"1 || 1 % 0", 1, 0}, Case{"1 ? 1 : 1 / 0", 1, 0}, Case{"0 ? 1 / 0 : 0", 0, 0},
        Case{"1 / 0", 0, 308}, Case{"5 % 0", 0, 308},
        // Unsigned comparisons and 32-bit arithmetic.
        Case{"-1 < 0u", 0, 0}, Case{"-1 < 0", 1, 0}, Case{"0x7fffffff + 1 < 0", 1, 0}, Case{"0xFFFFFFFF == -1", 1, 0},
        Case{"4294967295 > 0", 1, 0}, Case{"4294967296", 0, 308}, Case{"(-2147483647 - 1) / -1 < 0", 1, 0},
        Case{"(-2147483647 - 1) % -1 == 0", 1, 0}, Case{"-1 >> 1 == -1", 1, 0}, Case{"0xFFFFFFFFu >> 28 == 15", 1, 0},
        Case{"1 << 33 == 2", 1, 0}, Case{"~0u == 0xFFFFFFFF && !0 && -(-2147483647 - 1) < 0", 1, 0},
        Case{"10UL == 10 && 0x10L == 16", 1, 0}, Case{"017 == 15", 1, 0}, Case{"08", 0, 308}, Case{"0x", 0, 308},
        Case{"1.0", 0, 308}, Case{"1f", 0, 308},
        // Character constants with C escapes; plain char is signed.
        Case{"'n' == '\\n'", 0, 0}, Case{"'\\n' == 10 && '\\t' == 9 && '\\\\' == 92 && '\\'' == 39", 1, 0},
        Case{"'\\x41' == 65 && '\\101' == 65 && '\\0' == 0", 1, 0}, Case{"'\\377' < 0", 1, 0}, Case{"'ab'", 0, 308},
        Case{"''", 0, 308},
        // Names: defined, unknown names (warning 322, but not after "defined"), sizeof.
        Case{"defined X && defined(X) && !defined Y", 1, 0}, Case{"UNKNOWN", 0, 322},
        Case{"defined(Y) || UNKNOWN", 0, 0}, Case{"defined(X", 0, 308}, Case{"defined", 0, 308},
        Case{"sizeof(int)", 0, 308},
        // Malformed expressions.
        Case{"1 +", 0, 308}, Case{"1 = 1", 0, 308}, Case{"(1", 0, 308}, Case{"1 ? 2", 0, 308}, Case{"", 0, 308},
        Case{"1 @ 1", 0, 308}));

// Nesting is bounded: a deep but sane expression evaluates, a runaway one is an invalid
// expression and not a stack overflow.
TEST(IfExpressionNesting, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    ResetPreprocessor();
    InitPreprocessor();
    size_t stop = 0;
    EXPECT_EQ(EvalIfCondition(std::string(100, '(') + "1" + std::string(100, ')'), &stop), 1);
    EXPECT_EQ(EvalIfCondition(std::string(100, '-') + "1 == 1", &stop), 1);
    EXPECT_TRUE(QueuedMessages().empty());
    std::string conditionals;
    for (int i = 0; i < 5000; ++i) conditionals += "1?";
    conditionals += "1";
    for (int i = 0; i < 5000; ++i) conditionals += ":0";
    for (const std::string &text :
         {std::string(5000, '(') + "1" + std::string(5000, ')'), std::string(50000, '!') + "0", conditionals}) {
        ResetPreprocessor();
        InitPreprocessor();
        EXPECT_EQ(EvalIfCondition(text, &stop), 0);
        ASSERT_EQ(QueuedMessages().size(), 1u);
        EXPECT_NE(QueuedMessages()[0].find(" C308"), std::string::npos) << QueuedMessages()[0];
    }
    ResetPreprocessor();
}

TEST(IfExpressionStop, ExpressionEndingBeforeTheTextReportsWhere) {
    ResetPreprocessor();
    InitPreprocessor();
    size_t stop = 0;
    EXPECT_EQ(EvalIfCondition("1 2", &stop), 1);
    EXPECT_EQ(stop, 2u);
    EXPECT_EQ(EvalLineNumber("25 \"name.c\"", &stop), 25);
    EXPECT_EQ(stop, 3u);
    EXPECT_EQ(EvalLineNumber("2 *", &stop), -1);
    ResetPreprocessor();
}

} // namespace
