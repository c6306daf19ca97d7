// One bit of an AND tested: `if (x & 8)`, `if (!(x & 80H))`, `(x & m) == m` and `(bit)(c & 4)`;
// and a bit NOT read complemented by the AND or OR of bits that uses it, `c & !d`.
// The AND keeps no register: it loads only the byte that holds the bit into A, and the test reads
// that bit of A, JB/JNB ACC.k before a branch, RRC A (bit 0), RLC A (bit 7) or MOV C,ACC.k for a
// conversion to bit. An int's bit k lies in its high byte (the lower address, R6) for k from 8 on,
// as bit k - 8. Each case is a small function and the instructions of its generated-code listing
// (CODE), its jump targets written L; where the variable lives, the read of the byte differs.
#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

const char *const kGlobals = "unsigned char x, r; signed char s; unsigned int u; int i; bit b, c, d;\n"
                             "unsigned char idata xi; unsigned char xdata xx; unsigned int xdata ux;\n"
                             "sbit F0 = 0xD5;\n";

// The levels that change how the function is made: none (0), the peephole window and register
// tracking (3), the register variables (4), the default (8) and the most (11).
const char *const kAllLevels[] = {"OPTIMIZE(0)", "OPTIMIZE(3)", "OPTIMIZE(4)", "", "OPTIMIZE(11)"};

// The first of kAllLevels a case holds from: a parameter is in its register from level 4 (below
// it, stored to its home at entry and read from there); a byte read through R0 or DPTR is read
// into A alone from level 3, whose register tracking drops the copy into a register at level 0.
enum From { kEveryLevel, kFromLevel3, kFromLevel4, kFromDefault };

struct Case {
    const char *name;
    const char *function; // the function f, beside kGlobals
    From from;
    std::vector<std::string> expected; // the instructions of f, jump targets as L
};

// The instructions of the listing's code section: "MNEMONIC operands", labels and directives
// left out, every ?Cnnnn label written L.
std::vector<std::string> Instructions(const std::string &listing) {
    static const std::regex instruction(R"(^[0-9A-F]{4} [0-9A-F]{2,8} +R? +([A-Z][A-Z0-9]*) *(.*?) *$)");
    static const std::regex label(R"(\?C[0-9]{4})");
    std::vector<std::string> out;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        const std::string line = listing.substr(start, end - start);
        std::smatch m;
        if (std::regex_match(line, m, instruction)) {
            std::string text = m[1].str();
            if (m[2].length()) text += " " + std::regex_replace(m[2].str(), label, "L");
            out.push_back(text);
        }
        start = end + 1;
    }
    return out;
}

std::vector<std::string> Compile(const Case &c, const char *level) {
    TempDir dir;
    TempDir tmp;
    dir.Write("t.c", std::string(kGlobals) + c.function + "\n");
    std::vector<std::string> args{"t.c", "CODE", "PAGELENGTH(500)"};
    if (*level) args.push_back(level);
    const ToolResult r = RunTool({TAMSK_PATH, args, "", dir.path(), {{"TMP", tmp.path()}}, {}});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return Instructions(dir.Read("t.LST"));
}

class BitTestListing : public ::testing::TestWithParam<Case> {};

// The case's instructions at each level it holds from.
void ExpectAtEachLevel(const Case &c) {
    for (size_t k = c.from; k < std::size(kAllLevels); ++k) {
        SCOPED_TRACE(*kAllLevels[k] ? kAllLevels[k] : "default level");
        EXPECT_EQ(Compile(c, kAllLevels[k]), c.expected);
    }
}

TEST_P(BitTestListing, TestsTheBitInA) { ExpectAtEachLevel(GetParam()); }

const Case kCases[] = {
    {"CharBit3", "void f(void) { if (x & 0x08) r = 1; }", kEveryLevel, {"MOV A,x", "JNB ACC.3,L", "MOV r,#01H", "RET"}},
    {"CharNotBit7",
     "void f(void) { if (!(x & 0x80)) r = 1; }",
     kEveryLevel,
     {"MOV A,x", "JB ACC.7,L", "MOV r,#01H", "RET"}},
    {"CharEqualsMask",
     "void f(void) { if ((x & 0x01) == 0x01) r = 1; }",
     kEveryLevel,
     {"MOV A,x", "JNB ACC.0,L", "MOV r,#01H", "RET"}},
    {"CharDiffersFromMask",
     "void f(void) { if ((x & 0x40) != 0x40) r = 1; }",
     kEveryLevel,
     {"MOV A,x", "JB ACC.6,L", "MOV r,#01H", "RET"}},
    {"CharEqualsZero",
     "void f(void) { if ((x & 0x04) == 0) r = 1; }",
     kEveryLevel,
     {"MOV A,x", "JB ACC.2,L", "MOV r,#01H", "RET"}},
    {"SignedCharBit6",
     "void f(void) { if ((s & 0x40) != 0) r = 1; }",
     kEveryLevel,
     {"MOV A,s", "JNB ACC.6,L", "MOV r,#01H", "RET"}},
    {"IdataCharBit5",
     "void f(void) { if (xi & 0x20) r = 1; }",
     kFromLevel3,
     {"MOV R0,#LOW xi", "MOV A,@R0", "JNB ACC.5,L", "MOV r,#01H", "RET"}},
    {"XdataCharBit1",
     "void f(void) { if (xx & 0x02) r = 1; }",
     kFromLevel3,
     {"MOV DPTR,#xx", "MOVX A,@DPTR", "JNB ACC.1,L", "MOV r,#01H", "RET"}},
    {"IntBit0",
     "void f(void) { if (u & 0x0001) r = 1; }",
     kEveryLevel,
     {"MOV A,u+01H", "JNB ACC.0,L", "MOV r,#01H", "RET"}},
    {"IntBit7",
     "void f(void) { if (i & 0x0080) r = 1; }",
     kEveryLevel,
     {"MOV A,i+01H", "JNB ACC.7,L", "MOV r,#01H", "RET"}},
    {"IntBit8",
     "void f(void) { if (u & 0x0100) r = 1; }",
     kEveryLevel,
     {"MOV A,u", "JNB ACC.0,L", "MOV r,#01H", "RET"}},
    {"IntNotBit15",
     "void f(void) { if (!(u & 0x8000)) r = 1; }",
     kEveryLevel,
     {"MOV A,u", "JB ACC.7,L", "MOV r,#01H", "RET"}},
    {"IntBit10",
     "void f(void) { if (i & 0x0400) r = 1; }",
     kEveryLevel,
     {"MOV A,i", "JNB ACC.2,L", "MOV r,#01H", "RET"}},
    {"CharToBit2", "void f(void) { b = (bit)(x & 4); }", kEveryLevel, {"MOV A,x", "MOV C,ACC.2", "MOV b,C", "RET"}},
    {"CharToBit0", "void f(void) { b = (bit)(x & 1); }", kEveryLevel, {"MOV A,x", "RRC A", "MOV b,C", "RET"}},
    {"CharToBit7", "void f(void) { b = (bit)(x & 0x80); }", kEveryLevel, {"MOV A,x", "RLC A", "MOV b,C", "RET"}},
    {"IntToBit8", "void f(void) { b = (bit)(u & 0x0100); }", kEveryLevel, {"MOV A,u", "RRC A", "MOV b,C", "RET"}},
    {"IntToBit14",
     "void f(void) { b = (bit)(u & 0x4000); }",
     kEveryLevel,
     {"MOV A,u", "MOV C,ACC.6", "MOV b,C", "RET"}},
    // A parameter in its register: a char in R7, an int in R6 (high) and R7 (low).
    {"CharParameterBit6",
     "void f(unsigned char p) { if (p & 0x40) r = 1; }",
     kFromLevel4,
     {"MOV A,R7", "JNB ACC.6,L", "MOV r,#01H", "RET"}},
    {"IntParameterBit10",
     "void f(int p) { if (p & 0x0400) r = 1; }",
     kFromLevel4,
     {"MOV A,R6", "JNB ACC.2,L", "MOV r,#01H", "RET"}},
    {"IntParameterNotBit8",
     "void f(unsigned int p) { if (!(p & 0x0100)) r = 1; }",
     kFromLevel4,
     {"MOV A,R6", "JB ACC.0,L", "MOV r,#01H", "RET"}},
    {"IntParameterBit1EqualsMask",
     "void f(unsigned int p) { if ((p & 0x0002) == 0x0002) r = 1; }",
     kFromLevel4,
     {"MOV A,R7", "JNB ACC.1,L", "MOV r,#01H", "RET"}},
    {"IntParameterToBit15",
     "void f(int p) { b = (bit)(p & 0x8000); }",
     kFromLevel4,
     {"MOV A,R6", "RLC A", "MOV b,C", "RET"}},
    // The sign bit of a signed char: the AND stays an int's (80H is no signed char), whose sign
    // fill the dead-instruction removal of the default level drops.
    {"SignedCharParameterBit7",
     "void f(signed char p) { if ((p & 0x80) != 0) r = 1; }",
     kFromDefault,
     {"MOV A,R7", "JNB ACC.7,L", "MOV r,#01H", "RET"}},
    // An int read through an XDATA pointer: only the byte that holds the bit, the high one at the
    // pointer, the low one after INC DPTR.
    {"XdataPointerIntBit9",
     "void f(unsigned int xdata *p) { if (*p & 0x0200) r = 1; }",
     kFromLevel4,
     {"MOV DPL,R7", "MOV DPH,R6", "MOVX A,@DPTR", "JNB ACC.1,L", "MOV r,#01H", "RET"}},
    {"XdataPointerIntBit1",
     "void f(unsigned int xdata *p) { if (*p & 0x0002) r = 1; }",
     kFromLevel4,
     {"MOV DPL,R7", "MOV DPH,R6", "INC DPTR", "MOVX A,@DPTR", "JNB ACC.1,L", "MOV r,#01H", "RET"}},
};

INSTANTIATE_TEST_SUITE_P(Forms, BitTestListing, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

// A NOT of a bit that only feeds an AND or OR of bits: the AND or OR reads the bit complemented,
// ANL C,/bit or ORL C,/bit, after the other operand is brought to C; with a NOT on both sides one
// of them is still made in C (CPL C).
class BitNotListing : public ::testing::TestWithParam<Case> {};

TEST_P(BitNotListing, ReadsTheBitComplemented) { ExpectAtEachLevel(GetParam()); }

const Case kNotCases[] = {
    {"GlobalAndNot", "void f(void) { b = c & !d; }", kEveryLevel, {"MOV C,c", "ANL C,/d", "MOV b,C", "RET"}},
    {"NotGlobalAnd", "void f(void) { b = !d & c; }", kEveryLevel, {"MOV C,c", "ANL C,/d", "MOV b,C", "RET"}},
    {"GlobalOrNot", "void f(void) { b = c | !d; }", kEveryLevel, {"MOV C,c", "ORL C,/d", "MOV b,C", "RET"}},
    {"NotGlobalOr", "void f(void) { b = !c | d; }", kEveryLevel, {"MOV C,d", "ORL C,/c", "MOV b,C", "RET"}},
    {"GlobalAndNotSbit", "void f(void) { b = c & !F0; }", kEveryLevel, {"MOV C,c", "ANL C,/F0", "MOV b,C", "RET"}},
    {"NotSbitOrGlobal", "void f(void) { b = !F0 | d; }", kEveryLevel, {"MOV C,d", "ORL C,/F0", "MOV b,C", "RET"}},
    {"SbitAndNotGlobal", "void f(void) { b = F0 & !c; }", kEveryLevel, {"MOV C,F0", "ANL C,/c", "MOV b,C", "RET"}},
    {"ParameterAndNot", "void f(bit p, bit q) { b = p & !q; }", kEveryLevel, {"MOV C,p", "ANL C,/q", "MOV b,C", "RET"}},
    {"NotParameterOr", "void f(bit p, bit q) { b = !p | q; }", kEveryLevel, {"MOV C,q", "ORL C,/p", "MOV b,C", "RET"}},
    {"NotOnBothSides",
     "void f(void) { b = !c & !d; }",
     kEveryLevel,
     {"MOV C,c", "CPL C", "ANL C,/d", "MOV b,C", "RET"}},
    {"IfAndNot",
     "void f(void) { if (c & !d) r = 1; }",
     kEveryLevel,
     {"MOV C,c", "ANL C,/d", "JNC L", "MOV r,#01H", "RET"}},
};

INSTANTIATE_TEST_SUITE_P(Forms, BitNotListing, ::testing::ValuesIn(kNotCases),
                         [](const ::testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

// What is not a test of one bit keeps its AND: a mask of two bits, and the masked value used as a
// value.
TEST(BitTestListing, OtherAndsKeepTheirAnd) {
    const struct {
        const char *function;
        std::vector<std::string> expected;
    } cases[] = {
        {"void f(void) { if (x & 0x0C) r = 1; }", {"MOV A,x", "ANL A,#0CH", "JZ L", "MOV r,#01H", "RET"}},
        {"void f(void) { r = x & 0x08; }", {"MOV A,x", "ANL A,#08H", "MOV r,A", "RET"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(Compile({"", c.function, kEveryLevel, {}}, ""), c.expected);
    }
}

} // namespace
