/*
 * Runs the lexer over short texts and checks the tokens, values and diagnostics that come back.
 * Lex hands LexText a callback that copies the shared TokenValue into one Lexed record per token,
 * and the tests compare those records. Constants and extension keywords run as parameterised
 * tables, while operators, strings, comments and token names have tests of their own. Options are
 * changed through the setup function passed to Lex.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "parser/expression_actions.h"
#include "parser/lexer.h"
#include "symbols/types.h"
#include "tests/parser_test_support.h"

namespace {

// One delivered token. The type stays null unless it is a constant; value holds a constant's bits
// or a string's length, and name an identifier or the string's characters.
struct Lexed {
    int token;
    TypeRec *type;
    uint32_t value;
    std::string name;
};

// Runs the lexer alone over a text (through the parser's reset and keyword set-up).
std::vector<Lexed> Lex(const std::string &text, void (*setup)() = nullptr, ParseResult *diag = nullptr) {
    std::vector<Lexed> out;
    // The callback captures nothing, so it reaches the result through this static. It is aimed
    // anew on each call, because the vector of the previous call is no longer valid.
    static std::vector<Lexed> *sink;
    sink = &out;
    ParseResult got = LexText(text, setup, [](int token) {
        Lexed l{token, nullptr, 0, ""};
        if (token == TOK_CONSTANT) {
            l.type = TokenValue.expr->type;
            l.value = TokenValue.expr->value;
        } else if (token == TOK_IDENTIFIER) {
            l.name = TokenValue.name;
        } else if (token == TOK_STRING) {
            l.value = static_cast<uint32_t>(StringLiteralLength(TokenValue.string));
            // Copied by length, not up to a zero byte, so value must be set first.
            l.name.assign(StringLiteralChars(TokenValue.string), l.value);
        }
        sink->push_back(l);
    });
    if (diag) *diag = got;
    return out;
}

// Reads the bits of a float constant as a number by copying them, which avoids an aliasing cast:
// 0x3F000000 gives 0.5.
float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

struct ConstantCase {
    const char *text;
    uint8_t kind;
    uint32_t value;
    int error; // expected diagnostic number, 0 none
};

class IntegerConstants : public testing::TestWithParam<ConstantCase> {};

// Looks at the first token alone, so a malformed constant may leave others behind it. A case with
// error 0 demands no diagnostics at all; otherwise the number must be among those reported.
TEST_P(IntegerConstants, TypeValueAndDiagnostic) {
    const ConstantCase &c = GetParam();
    ParseResult d;
    std::vector<Lexed> t = Lex(c.text, nullptr, &d);
    ASSERT_GE(t.size(), 1u) << c.text;
    EXPECT_EQ(t[0].token, TOK_CONSTANT) << c.text;
    ASSERT_NE(t[0].type, nullptr);
    EXPECT_EQ(t[0].type->kind, c.kind) << c.text;
    EXPECT_EQ(t[0].value, c.value) << c.text;
    if (c.error)
        EXPECT_TRUE(d.Has(c.error)) << c.text << ": " << d.output;
    else
        EXPECT_TRUE(d.diagnostics.empty()) << c.text << ": " << d.output;
}

// Hex and octal constants beyond 0x7FFF turn unsigned int, while decimal 32768 goes to long.
// 4294967297 is 2^32 + 1 and wraps to 1 without a diagnostic. '\777' is 7*64 + 7*8 + 7 = 511, too
// large for a byte, and so becomes an int.
INSTANTIATE_TEST_SUITE_P(
    Lexer, IntegerConstants,
    testing::Values(ConstantCase{"0x7FFF", TK_INT, 0x7FFF, 0}, ConstantCase{"0x8000", TK_UINT, 0x8000, 0},
                    ConstantCase{"32767", TK_INT, 32767, 0}, ConstantCase{"32768", TK_LONG, 32768, 0},
                    ConstantCase{"0xFFFFFFFF", TK_ULONG, 0xFFFFFFFF, 0},
                    ConstantCase{"3000000000", TK_ULONG, 3000000000u, 0}, ConstantCase{"65535U", TK_UINT, 65535, 0},
                    ConstantCase{"65536u", TK_ULONG, 65536, 0}, ConstantCase{"5L", TK_LONG, 5, 0},
                    ConstantCase{"5ul", TK_ULONG, 5, 0}, ConstantCase{"5LU", TK_ULONG, 5, 0},
                    ConstantCase{"0177", TK_INT, 127, 0}, ConstantCase{"0177777", TK_UINT, 0xFFFF, 0},
                    ConstantCase{"09", TK_INT, 9, 251}, ConstantCase{"0x", TK_INT, 0, 281},
                    ConstantCase{"4294967297", TK_INT, 1, 0}, ConstantCase{"'A'", TK_UCHAR, 65, 0},
                    ConstantCase{"'\\x41'", TK_UCHAR, 65, 0}, ConstantCase{"'\\101'", TK_UCHAR, 65, 0},
                    ConstantCase{"'\\q'", TK_UCHAR, 'q', 0}, ConstantCase{"'\\777'", TK_INT, 511, 0},
                    ConstantCase{"'\\n'", TK_UCHAR, 10, 0}, ConstantCase{"'\\0'", TK_UCHAR, 0, 0},
                    ConstantCase{"'ab'", TK_UCHAR, 0, 101}, ConstantCase{"'\\8'", TK_UCHAR, 0, 101}));

struct FloatCase {
    const char *text;
    float value;
    int error;
};

class FloatConstants : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatConstants, ValueAndDiagnostic) {
    const FloatCase &c = GetParam();
    ParseResult d;
    std::vector<Lexed> t = Lex(c.text, nullptr, &d);
    ASSERT_GE(t.size(), 1u);
    EXPECT_EQ(t[0].token, TOK_CONSTANT);
    ASSERT_NE(t[0].type, nullptr);
    EXPECT_EQ(t[0].type->kind, TK_FLOAT) << c.text;
    EXPECT_EQ(AsFloat(t[0].value), c.value) << c.text;
    if (c.error)
        EXPECT_TRUE(d.Has(c.error)) << c.text << ": " << d.output;
    else
        EXPECT_TRUE(d.diagnostics.empty()) << c.text << ": " << d.output;
}

// 1e39 is beyond a float but not a double and gives infinity silently; 1e400 is beyond both, is
// reported and yields 1. A missing exponent also yields 1, even for 0.5e+, whose mantissa is
// dropped.
INSTANTIATE_TEST_SUITE_P(Lexer, FloatConstants,
                         testing::Values(FloatCase{".5", 0.5f, 0}, FloatCase{"5.", 5.0f, 0},
                                         FloatCase{"1.5e2", 150.0f, 0}, FloatCase{"2E-1f", 0.2f, 0},
                                         FloatCase{"0.25L", 0.25f, 0}, FloatCase{"1e39", INFINITY, 0},
                                         FloatCase{"1e400", 1.0f, 278}, FloatCase{"1e", 1.0f, 281},
                                         FloatCase{"0.5e+", 1.0f, 281}));

// Six identifiers enclose five operators, so an operator split too early shows up as an extra
// token.
TEST(Lexer, OperatorsTakeTheLongestMatch) {
    std::vector<Lexed> t = Lex("a<<=b>>c->d...e!=f");
    std::vector<int> tokens;
    for (const Lexed &l : t) tokens.push_back(l.token);
    EXPECT_EQ(tokens, (std::vector<int>{TOK_IDENTIFIER, 274, TOK_IDENTIFIER, 263, TOK_IDENTIFIER, 261, TOK_IDENTIFIER,
                                        TOK_ELLIPSIS, TOK_IDENTIFIER, 267, TOK_IDENTIFIER}));
}

// The second literal begins with c, itself a hex digit: escapes must be decoded before the join,
// or \x41 would run on into it.
TEST(Lexer, AdjacentStringsJoinAcrossLines) {
    std::vector<Lexed> t = Lex("\"ab\\x41\"\n   \"c\\n\" x");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].token, TOK_STRING);
    EXPECT_EQ(t[0].name, "abAc\n");
    EXPECT_EQ(t[1].token, TOK_IDENTIFIER);
}

TEST(Lexer, StringDiagnostics) {
    ParseResult d;
    std::vector<Lexed> t = Lex("\"abc\n", nullptr, &d);
    EXPECT_TRUE(d.Has(103, 1)) << d.output;
    // 0x1FF does not fit a byte: it is reported and its low eight bits, 0xFF, are kept.
    t = Lex("\"\\x1FF\"", nullptr, &d);
    EXPECT_TRUE(d.Has(250)) << d.output;
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].name, std::string(1, '\xFF'));
    // 65,531 characters in two adjacent literals: one character too many.
    std::string longText = "\"" + std::string(40000, 'x') + "\"\n\"" + std::string(25531, 'y') + "\"";
    t = Lex(longText, nullptr, &d);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].value, 65530u);
    // Counted by hand because the message must come exactly once, which Has would not show.
    int count = 0;
    for (const Diagnostic &x : d.diagnostics) count += x.number == 102;
    EXPECT_EQ(count, 1) << d.output;
}

// The same byte stands once outside and once inside a string; just the first is dropped and
// reported.
TEST(Lexer, UnprintableBytesOutsideStringsAreDropped) {
    ParseResult d;
    std::vector<Lexed> t = Lex("a\x80 \"\x80\"", nullptr, &d);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].name, "a");
    EXPECT_EQ(t[1].name, std::string(1, '\x80'));
    ASSERT_EQ(d.diagnostics.size(), 1u);
    EXPECT_EQ(d.diagnostics[0].number, 100);
    EXPECT_EQ(d.diagnostics[0].text, "unprintable character 0x80 skipped");
}

// The comment swallows b and c but ends at the newline, so d is still read. The backslash and
// newline after d produce no token.
TEST(Lexer, LineCommentsAndContinuations) {
    std::vector<Lexed> t = Lex("a // b c\nd \\\ne");
    std::vector<std::string> names;
    for (const Lexed &l : t) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "d", "e"}));
}

struct KeywordCase {
    const char *word;
    void (*setup)();
    int token;
};

class ExtensionKeywords : public testing::TestWithParam<KeywordCase> {};

TEST_P(ExtensionKeywords, AvailabilityFollowsTheSettings) {
    const KeywordCase &c = GetParam();
    std::vector<Lexed> t = Lex(c.word, c.setup);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].token, c.token) << c.word;
}

// A null setup keeps the default options. Clearing extend turns xdata into an identifier but
// leaves int a keyword; far needs extObject.
INSTANTIATE_TEST_SUITE_P(
    Lexer, ExtensionKeywords,
    testing::Values(KeywordCase{"xdata", nullptr, 321}, KeywordCase{"xdata", [] { Opt.extend = 0; }, TOK_IDENTIFIER},
                    KeywordCase{"int", [] { Opt.extend = 0; }, 282}, KeywordCase{"far", nullptr, TOK_IDENTIFIER},
                    KeywordCase{"far", [] { Opt.extObject = 1; }, TOK_FAR},
                    KeywordCase{"_syscall_", nullptr, TOK_IDENTIFIER},
                    KeywordCase{"_system_", [] { Opt.mode2 = 1; }, TOK_SYSCALL},
                    KeywordCase{"_acc_", nullptr, TOK_IDENTIFIER},
                    KeywordCase{"_acc_", [] { Opt.tamskX = 2; }, TOK_ACC}, KeywordCase{"_at_", nullptr, 334}));

// A printable character names itself, while 7, a control character, and 339, one past the last
// named token here, fall back to their number.
TEST(Lexer, TokenNames) {
    EXPECT_STREQ(TokenName(0), "<EOF>");
    EXPECT_STREQ(TokenName(257), "const");
    EXPECT_STREQ(TokenName(259), "<id>");
    EXPECT_STREQ(TokenName(261), "->");
    EXPECT_STREQ(TokenName(274), "<<=");
    EXPECT_STREQ(TokenName(282), "int");
    EXPECT_STREQ(TokenName(313), "...");
    EXPECT_STREQ(TokenName(335), "__asm");
    EXPECT_STREQ(TokenName(337), "hdata");
    EXPECT_STREQ(TokenName(338), "-");
    EXPECT_STREQ(TokenName(339), "<token 339>");
    EXPECT_STREQ(TokenName(';'), ";");
    EXPECT_STREQ(TokenName(7), "<token 7>");
}

} // namespace
