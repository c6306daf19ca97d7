// FormatChecked: message texts used as formats only when their conversions fit the values.
#include <gtest/gtest.h>

#include "chipdb/text_format.h"

TEST(TextFormat, ConversionsCheckedAgainstTheValues) {
    struct Case {
        std::string format;
        std::string expected;
        std::initializer_list<FormatArg> args;
    } cases[] = {
        {"Checksum: 0x%04X (%s)", "Checksum: 0x00AB (RQ36F16)", {0xAB, "RQ36F16"}},
        {"%d%% done", "50% done", {50}},
        {"no conversions", "no conversions", {}},
        {"%s is not exist!", "%s is not exist! [5]", {5}}, // a number for %s
        {"0x%X~0x%X", "0x%X~0x%X [1, 2, 3]", {1, 2, 3}},   // too many values
        {"%s and %s", "%s and %s [x]", {"x"}},             // too few
        {"%n", "%n [1]", {1}},                             // never accepted
        {"%*d", "%*d [1, 2]", {1, 2}},                     // no '*' widths
        {"trailing %", "trailing % [1]", {1}},
        {"%-6s|", "ab    |", {"ab"}},
        {"%lu/%hx", "7/ff", {7, 255}},
        {"%c%c", "ok", {'o', 'k'}},
        {"%5.2f V", " 3.30 V", {3.3}},
        {"%.1f", "%.1f [2]", {2}},           // a number for a real
        {"%1000d", "%1000d [1]", {1}},       // fields of at most three digits
        {"%.1000s", "%.1000s [ab]", {"ab"}}, // precisions too
    };
    for (const Case &c : cases) EXPECT_EQ(FormatChecked(c.format, c.args), c.expected) << c.format;
}
