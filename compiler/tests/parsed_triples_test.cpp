// Triples of functions compiled through the real parser, read back from the intermediate work
// file with the test dump. A statement on the function's own line gets no LINE of its own; the
// function's block mark (BLOCK) comes first, at 000A.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/work_files.h"
#include "tests/parser_test_support.h"
#include "tripdump_format.h"

namespace {

std::string ParsedDump(const std::string &source, void (*setup)() = nullptr) {
    ParseResult r = ParseText(source, setup);
    EXPECT_EQ(r.errors(), 0) << r.output;
    std::fflush(IntermediateFile);
    std::rewind(IntermediateFile);
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, IntermediateFile)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return FormatIntermediate(bytes);
}

struct ParsedCase {
    const char *name;
    const char *source;
    const char *expected; // consecutive lines of the function's dump
};

class ParsedTriples : public testing::TestWithParam<ParsedCase> {};

TEST_P(ParsedTriples, FunctionGivesTheTriples) {
    const ParsedCase &c = GetParam();
    const std::string dump = ParsedDump(c.source);
    EXPECT_NE(dump.find(c.expected), std::string::npos) << dump;
}

INSTANTIATE_TEST_SUITE_P(
    Parser, ParsedTriples,
    testing::Values(
        // The member array's address and the index are summed as a 16-bit XDATA offset.
        ParsedCase{"MemberArrayOfAnXdataStructIsIndexedInOffs",
                   "xdata struct { int x; char y[4]; } s; char c; int i;\nvoid f(void) { c = s.y[i]; }\n",
                   "  000B LOAD      INT   L=8000 space=DATA\n"
                   "  000C ADD       OFFS  L=000B R=8001 space=XDATA\n"
                   "  000D LOAD      CHAR  L=000C space=XDATA\n"},
        // A generic pointer keeps its 3-byte arithmetic and generic load.
        ParsedCase{"GenericPointerStaysPtr", "char *p; char c; int i;\nvoid f(void) { c = p[i]; }\n",
                   "  000D ADD       PTR   L=000B R=000C\n"
                   "  000E LOAD      CHAR  L=000D\n"},
        // In a reentrant function the automatic array's address is a FRAMEADDR inside the sum.
        ParsedCase{"ReentrantArrayAddressIsAFrameAddress",
                   "void f(void) reentrant { char b[4]; int i; i = 1; b[i] = 0; }\n",
                   "  0010 CONV      UCHAR L=000F code=0403 space=IDATA\n"
                   "  0011 FRAMEADDR OFFS  L=8003 space=IDATA\n"
                   "  0012 ADD       OFFS  L=0010 R=0011 space=IDATA\n"
                   "  0013 STORE     CHAR  L=0012 R=8002 space=IDATA\n"},
        // bf.b (width 4 at bit 3) += 2, then k = bf.b++ stores the old field value.
        ParsedCase{"BitFieldCompoundAndPostfix",
                   "struct { unsigned a:3; unsigned b:4; } xdata bf; int k;\n"
                   "void f(void) { bf.b += 2; k = bf.b++; }\n",
                   "  000B LOAD      UINT  L=8001 space=XDATA\n"
                   "  000C SHR       UINT  L=000B R=8002\n"
                   "  000D AND       UINT  L=000C R=8003\n"
                   "  000E ADD       UINT  L=000D R=8000\n"
                   "  000F AND       UINT  L=000E R=8003\n"
                   "  0010 SHL       UINT  L=000F R=8002\n"
                   "  0011 AND       UINT  L=000B R=8004\n"
                   "  0012 OR        UINT  L=0011 R=0010\n"
                   "  0013 STORE     UINT  L=8001 R=0012 space=XDATA\n"
                   "  0014 LOAD      UINT  L=8001 space=XDATA\n"
                   "  0015 SHR       UINT  L=0014 R=8002\n"
                   "  0016 AND       UINT  L=0015 R=8003\n"
                   "  0017 ADD       UINT  L=0016 R=8005\n"
                   "  0018 AND       UINT  L=0017 R=8003\n"
                   "  0019 SHL       UINT  L=0018 R=8002\n"
                   "  001A AND       UINT  L=0014 R=8004\n"
                   "  001B OR        UINT  L=001A R=0019\n"
                   "  001C STORE     UINT  L=8001 R=001B space=XDATA\n"
                   "  001D STORE     INT   L=8006 R=0016 space=DATA\n"}),
    [](const testing::TestParamInfo<ParsedCase> &i) { return std::string(i.param.name); });

} // namespace
