// For fixtures in standard C, the tokens of the expanded text (line marks dropped) equal those
// of the system preprocessor's output ("cpp -P").
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tamsk_runner.h"

namespace {

// Splits C text into preprocessing tokens; whitespace only separates them.
std::vector<std::string> Tokens(const std::string &text) {
    // The first match wins, so the three-character forms stand first: "<<=" would otherwise split
    // into "<<" and "=".
    static const char *const punctuators[] = {"...", "<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=",
                                              "&&",  "||",  "*=",  "/=", "%=", "+=", "-=", "&=", "^=", "|=", "##"};
    std::vector<std::string> tokens;
    size_t i = 0;
    // Answers 0 past the end, which stops the loops below and makes looking ahead safe. The
    // unsigned value is what the <cctype> functions require.
    auto at = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
    while (i < text.size()) {
        unsigned char c = at(i);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        size_t start = i;
        if (std::isalpha(c) || c == '_') {
            while (std::isalnum(at(i)) || at(i) == '_') ++i;
        } else if (std::isdigit(c) || (c == '.' && std::isdigit(at(i + 1)))) {
            // A preprocessing number: digits, letters, '_', '.', and signs after e, E, p or P.
            ++i;
            // A sign belongs to the number only after an exponent letter: "1e+5" is one token,
            // "1+5" is three.
            while (std::isalnum(at(i)) || at(i) == '_' || at(i) == '.' ||
                   ((at(i) == '+' || at(i) == '-') && std::strchr("eEpP", at(i - 1))))
                ++i;
        } else if (c == '"' || c == '\'') {
            // A backslash skips two characters, so an escaped quote does not end the literal; a
            // line break ends an unclosed one.
            ++i;
            while (i < text.size() && at(i) != c && at(i) != '\n') i += at(i) == '\\' ? 2 : 1;
            ++i;
        } else {
            // A character outside the table is a token by itself, so every pass moves forward.
            size_t length = 1;
            for (const char *p : punctuators)
                if (text.compare(i, std::strlen(p), p) == 0) {
                    length = std::strlen(p);
                    break;
                }
            i += length;
        }
        // An unclosed literal can leave i beyond the end of the text; substr then cuts the length
        // to what is there.
        tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// "cpp -P" writes no line marks, so ours must go before the comparison. A last line without a line
// break is kept.
std::string WithoutLineMarks(const std::string &text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, 6, "#line ") != 0) out.append(text, start, end - start);
        start = end;
    }
    return out;
}

class CppCompare : public ::testing::TestWithParam<const char *> {};

TEST_P(CppCompare, SameTokensAsSystemCpp) {
    FixtureFolder folder;
    std::string name = GetParam();
    folder.Run({name + ".c", "PREPRINT", "NOPRINT", "NOOBJECT"});
    std::string ours = WithoutLineMarks(ReadFile(folder.File(name + ".I")));
    // Running inside the folder lets cpp find the fixture's quoted includes; its messages are
    // discarded, and only its exit status is checked.
    std::string command = "cd '" + folder.Path() + "' && cpp -P '" + name + ".c' -o '" + name + ".cpp.i' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "cpp failed";
    std::string theirs = ReadFile(folder.File(name + ".cpp.i"));
    EXPECT_EQ(Tokens(ours), Tokens(theirs)) << "ours:\n" << ours << "\ncpp:\n" << theirs;
}

// A fixture fits here only if the system's cpp accepts it, since a failing status stops the test.
INSTANTIATE_TEST_SUITE_P(StandardFixtures, CppCompare,
                         ::testing::Values("two_lines", "std_example3", "std_example4", "conditionals", "text",
                                           "includes"));

} // namespace
